// The models placed at their actors each frame: the depth limit, the on-screen window, the
// facing turned into the model's rotation, the model list's order, blinking, the pad
// word's latches and the player marker's geometry at the display's limits.
#include <gtest/gtest.h>

#include <cstring>

#include "field/background.h"
#include "field/event.h"
#include "field/field_camera.h"
#include "field/field_file.h"
#include "field/field_models.h"
#include "field/field_module.h"
#include "field/field_random.h"
#include "field/map_settings.h"
#include "field/model_list.h"
#include "field/rain.h"
#include "field_model_list_writer.h"
#include "graphics/dx_mat.h"
#include "graphics/light.h"
#include "graphics/psx.h"
#include "polygon/anm.h"
#include "polygon/anm_model.h"

namespace {

// Actor positions are fixed point with 4096 to one world unit, so whole units are multiplied by
// this before they are stored.
constexpr int32_t UNIT = 4096;

anim *fake_anim(render_setup *, const char *) {
    uint8_t order[4] = {0, 1, 2, 0};
    return anim_create(5, 1, order);
}
anim_model *fake_model(const char *, anim *, render_setup *, app_record *, const char *,
                       const char *) {
    return new anim_model{};
}
void fake_free(anim_model *m) {
    delete m;
}
void quiet(const char *) {}

class Placement : public testing::Test {
  protected:
    // Builds three models for actors 0 to 2 without running a script, so the state that placement
    // reads is set by hand. A fatal check that fails here keeps the test body from running.
    void SetUp() override {
        field_model_loader = {fake_anim, fake_model, fake_free, quiet};
        set_field_display_mode(0, 0);
        field_map_settings = {};
        // The map has a switch of its own for each model; one left at 0 would hide its model
        // whatever the actor says.
        for (uint8_t &s : field_map_settings.model_shown)
            s = 1;
        field_camera = {};
        // There are two cameras to keep in step. The depth checks rest on field_camera_matrix,
        // which alone gets the 1000 units here; a test that looks at the model's position has to
        // fill the view matrix as well.
        mat_identity(&field_camera.view_matrix);
        // The camera looks down z from 1000 units away.
        field_camera_matrix = {};
        // In this matrix 4096 stands for 1.0, so the diagonal makes it an identity rotation.
        for (int i = 0; i < 3; i++)
            field_camera_matrix.m[i][i] = 4096;
        field_camera_matrix.t[2] = 1000;
        event_vars.actors = nullptr;
        for (field_actor_state &a : field_actors)
            a = {};
        bg_tint = 0x80FFFFFFu;
        field_model_list_input in;
        for (int k = 0; k < 3; k++) {
            field_model_list_model m;
            m.name = "m" + std::to_string(k);
            m.skeleton = "aaaa.hrc";
            m.anims.push_back({"stand.a", 1});
            in.models.push_back(m);
        }
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(field_model_list_write(in, 0, &bytes, &error)) << error;
        ASSERT_TRUE(parse_model_list(bytes.data(), bytes.size(), 0));
        ASSERT_TRUE(create_field_models(nullptr, nullptr));
        for (int k = 0; k < 3; k++) {
            // The actor's flag and the model's shown state are separate, and both have to be set
            // for a model to be placed.
            field_actors[k].visible = 1;
            field_model_set_shown(k, 1);
        }
    }
    void TearDown() override {
        // The fake free function must still be installed here, since it deletes what fake_model
        // allocated.
        free_field_models();
        model_list_free();
        field_model_loader = field_default_model_loaders();
    }
    // An actor straight in front of the camera at the given height.
    static void at(int k, int32_t z) {
        field_actors[k].x = 0;
        field_actors[k].y = 0;
        field_actors[k].z = z * UNIT;
    }
};

TEST_F(Placement, DepthLimitAndTheListDeepestFirst) {
    // Depth is a quarter of the camera z: z - 10 + 1000 at 4 x 3840 is the first depth
    // past the limit.
    at(0, 200);
    // This gives 15360 - 990 - 10 + 1000 = 15360, and a quarter of that is exactly 3840. The limit
    // itself is already too deep, so the model is neither listed nor posed.
    at(1, 4 * FIELD_MODEL_DEPTH_LIMIT - 990);
    at(2, 1200);
    place_field_models(nullptr);
    // Actor 2 at 1200 has depth 2190 / 4 = 547.5 and actor 0 at 200 has 1190 / 4 = 297.5, so 2
    // comes before 0.
    ASSERT_EQ(field_model_list_count, 2);
    EXPECT_EQ(field_model_list[0].actor, 2);
    EXPECT_EQ(field_model_list[1].actor, 0);
    EXPECT_GT(field_model_list[0].depth, field_model_list[1].depth);
    EXPECT_EQ(field_models[1].posed, 0);
    EXPECT_EQ(field_models[0].posed, 1);

    at(1, 4 * FIELD_MODEL_DEPTH_LIMIT - 991); // depth 3839.75 rounds to the limit
    place_field_models(nullptr);
    // Whether 3839.75 ends up below the limit depends on rounding, so the expected count follows
    // the stored depth. What is checked is that the list and that depth agree.
    const int32_t d = field_models[1].depth;
    EXPECT_EQ(field_model_list_count, d < FIELD_MODEL_DEPTH_LIMIT ? 3 : 2);
    // Now 15350 / 4 = 3837.5 is clearly inside, and actor 1 becomes the deepest and so the first.
    at(1, 4 * FIELD_MODEL_DEPTH_LIMIT - 1000);
    place_field_models(nullptr);
    EXPECT_EQ(field_model_list_count, 3);
    EXPECT_EQ(field_model_list[0].actor, 1);
}

TEST_F(Placement, HiddenActorsAndMapsLeaveTheirModelsOut) {
    for (int k = 0; k < 3; k++)
        at(k, 100 * (k + 1));
    field_actors[0].visible = 0;
    field_actors[1].visible = 2; // only 1 shows
    // A changed actor flag does not reach the model by itself in this test, so it is passed on
    // before the models are placed.
    for (int k = 0; k < 3; k++)
        field_model_set_shown(k, field_actors[k].visible);
    place_field_models(nullptr);
    ASSERT_EQ(field_model_list_count, 1);
    EXPECT_EQ(field_model_list[0].actor, 2);
    // Actor 2 is still visible, so the empty list that follows is the work of the map's switch
    // alone.
    field_map_settings.model_shown[2] = 0;
    place_field_models(nullptr);
    EXPECT_EQ(field_model_list_count, 0);
}

TEST(PlacementWindow, OnScreenIsStrictlyInsideTheWindow) {
    set_field_display_mode(0, 1); // origin 160, 120
    field_camera.scripted = 0;
    const struct {
        // With the origin at 160, 120 the window runs from 120 to 530 across and from 80 to 500
        // down. Each border value itself is outside, and the value one step further in is on
        // screen.
        int32_t x, y, on;
    } cases[] = {
        {160, 120, 1}, {121, 120, 1}, {120, 120, 0}, {529, 120, 1}, {530, 120, 0},
        {160, 81, 1},  {160, 80, 0},  {160, 499, 1}, {160, 500, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(model_on_screen(c.x, c.y), c.on) << c.x << "," << c.y;
    // With a scripted camera the window is not applied, and even a point far outside counts as on
    // screen.
    field_camera.scripted = 1;
    EXPECT_EQ(model_on_screen(-1000, 5000), 1);
    field_camera.scripted = 0;
    // This test has no fixture to restore the display mode, which is global and would carry over
    // to later tests.
    set_field_display_mode(0, 0);
}

TEST_F(Placement, FacingTurnsTheModelByItsStepsOfAByte) {
    at(0, 200);
    float_matrix axes;
    mat_identity(&axes);
    // These four entries turn the axes by a quarter circle about x, on top of the turn that comes
    // from the facing.
    axes.m[1][1] = 0.0f;
    axes.m[1][2] = 1.0f;
    axes.m[2][1] = -1.0f;
    axes.m[2][2] = 0.0f;
    // A full circle has 256 steps, so 64 is 90 degrees and a single step is 360 / 256 = 1.40625.
    for (auto [facing, degrees] : {std::pair{0, 0.0f}, {64, 90.0f}, {128, 180.0f}, {1, 1.40625f}}) {
        field_actors[0].facing = uint8_t(facing);
        place_field_models(nullptr);
        float_matrix turn, step, want;
        mat_rotation_z_t(degrees, &turn);
        mat_mul33(&turn, &axes, &step);
        // The model holds the transpose of turn times axes. The fixture's view rotation is the
        // identity, so nothing from the camera enters the comparison.
        mat_transpose33(&step, &want);
        const float_matrix &got = field_models[0].model->transform.matrix;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-5) << facing << " " << i << j;
        EXPECT_EQ(field_models[0].facing, facing);
    }
    // A tinted fade colours the model's light.
    bg_tint = 0x80402010u;
    place_field_models(nullptr);
    EXPECT_EQ(field_light_slots[0]->tint_color, 0x80402010u);
}

TEST_F(Placement, TheModelStandsAtItsPositionThroughTheCamerasRotationAndTranslation) {
    // A camera looking down at 45 degrees, its translation in the view's last column.
    const int16_t s = 2896;
    const int16_t rotation[3][3] = {
        {-4096, 0, 0}, {0, s, int16_t(-s)}, {0, int16_t(-s), int16_t(-s)}};
    psx_matrix camera = {};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            camera.m[i][j] = rotation[i][j];
    camera.t[0] = 7;
    camera.t[1] = 339;
    camera.t[2] = 860;
    field_camera_matrix = camera;
    // Both cameras get the same rotation and translation, so the depth test and the position work
    // from one view.
    psx_matrix_to_float_tcol(&camera, &field_camera.view_matrix);
    field_actors[0].x = 121 * UNIT;
    field_actors[0].y = -611 * UNIT;
    field_actors[0].z = 0;
    place_field_models(nullptr);
    // A model left out by the depth limit is not posed, and its position would then say nothing.
    ASSERT_EQ(field_models[0].posed, 1);
    const float_vector3 &at = field_models[0].model->transform.position;
    const float got[3] = {at.x, at.y, at.z};
    const double p[3] = {121, -611, -10}; // the model stands 10 below its actor
    for (int i = 0; i < 3; i++) {
        double want = camera.t[i];
        // Row by row: x is 7 - 121 = -114; y is 339 + 0.70703 x (-611 + 10), about -85.93; z is
        // 860 + 0.70703 x (611 + 10), about 1299.07.
        for (int j = 0; j < 3; j++)
            want += rotation[i][j] / 4096.0 * p[j];
        EXPECT_NEAR(got[i], want, 0.01) << i;
    }
}

TEST_F(Placement, BlinksRestartFromTheRandomTable) {
    // The index starts close to the end of the table, so that later restarts have to wrap.
    field_blink_index = 250;
    field_actors[3].blink_off = 1;
    field_actors[4].blink_countdown = 2;
    place_field_models(nullptr);
    // Actors 0-2 took three entries of the table in order, actor 3 none, actor 4 counted.
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(field_actors[k].blink_countdown, (field_random_table[250 + k] & 0x1F) | 0x40);
    EXPECT_EQ(field_actors[3].blink_countdown, 0);
    EXPECT_EQ(field_actors[4].blink_countdown, 1);
    // The shared index wraps past 255.
    for (int f = 0; f < 200; f++)
        place_field_models(nullptr);
    for (const field_actor_state &a : field_actors) {
        // An actor with blinking off takes no entry from the table and is not part of the range
        // check.
        if (a.blink_off == 1) continue;
        EXPECT_GE(a.blink_countdown, 0);
        EXPECT_LE(a.blink_countdown, 95);
    }
}

TEST(MarkerGeometry, MirrorsPastTheLimits) {
    set_field_display_mode(0, 2); // limits 580, 34; size 32, edge 31
    const field_display_values &d = field_display;
    // Exactly on both limits the marker is still drawn the normal way: it reaches 31 to the right
    // of its point, 580 to 611, with u and v rising.
    player_marker_quad q = player_marker_geometry(d.marker_limit_x, d.marker_limit_y);
    EXPECT_EQ(q.x0, 580.0f);
    EXPECT_EQ(q.x1, 611.0f);
    EXPECT_EQ(q.u0, 0.0f);
    EXPECT_EQ(q.u1, 0.125f);
    EXPECT_EQ(q.y0, 34.0f - 31 + 32);
    EXPECT_EQ(q.y1, 66.0f);
    EXPECT_EQ(q.v0, 0.0f);
    EXPECT_FLOAT_EQ(q.v1, 0.969f);
    // One past the right limit turns to the left and mirrors; one above the top flips.
    q = player_marker_geometry(d.marker_limit_x + 1, d.marker_limit_y - 1);
    EXPECT_EQ(q.x0, 581.0f - 31);
    EXPECT_EQ(q.x1, 581.0f);
    EXPECT_EQ(q.u0, 0.125f);
    EXPECT_EQ(q.u1, 0.0f);
    EXPECT_EQ(q.y0, 33.0f + 32);
    EXPECT_EQ(q.y1, 33.0f + 32 + 31);
    EXPECT_FLOAT_EQ(q.v0, 0.969f);
    EXPECT_EQ(q.v1, 0.0f);
    // The display mode is global and there is no fixture here, so the test puts it back itself.
    set_field_display_mode(0, 0);
}

} // namespace
