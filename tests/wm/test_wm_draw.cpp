// The world map's model drawing: the pose matrices, the model slots with the party model
// loaded on first use, the animation an actor shows and its frame steps, and the update
// that places the actors' models.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <cstring>

#include "anim_writer.h"
#include "graphics/dx_mat.h"
#include "hrc_writer.h"
#include "polygon/anm.h"
#include "support/back_ends.h"
#include "support/capture.h"
#include "wm/draw/wm_actor_draw.h"
#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_models.h"
#include "wm/draw/wm_pose.h"
#include "wm/draw/wm_sprites.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_encounter.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"
#include "wm_writer.h"
#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_pass.h"
#include "wm_fixture.h"

namespace {

void apply(const float m[3][3], const float v[3], float out[3]) {
    for (int i = 0; i < 3; i++)
        out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
}

void expect_vector(const float m[3][3], const float v[3], float x, float y, float z) {
    float out[3];
    apply(m, v, out);
    EXPECT_NEAR(out[0], x, 1e-5f);
    EXPECT_NEAR(out[1], y, 1e-5f);
    EXPECT_NEAR(out[2], z, 1e-5f);
}

// The terrain pass's view of the origin from the yaw, on the 640 x 480 screen.
void look_at_origin(int32_t yaw) {
    wm_view_origin_x = wm_view_origin_z = 0;
    wm_screen_x = wm_screen_y = 0;
    wm_screen_width = 640;
    wm_screen_height = 480;
    wm_scale_f = 2.0f;
    wm_fixed_view(0, 0, 0, yaw, WM_VIEW_ELEVATION, WM_VIEW_DISTANCE);
}

constexpr float IDENTITY[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

TEST(WorldMapPose, TheQuarterTurnStandsTheModelUpAndTheYawTurnsIt) {
    float q[4][4];
    wm_quarter_turn_matrix(q);
    const float p[4] = {1, 2, 3, 1};
    float out[3];
    for (int i = 0; i < 3; i++)
        out[i] = q[i][0] * p[0] + q[i][1] * p[1] + q[i][2] * p[2] + q[i][3] * p[3];
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 3.0f);
    EXPECT_EQ(out[2], -2.0f);

    // Models keep y down: with the placement's x rotation of -64, the model's -y is the
    // world's up, and its +z points back, against the facing.
    const float up[3] = {0, -1, 0}, back[3] = {0, 0, 1};
    float m[3][3];
    const int32_t still[3] = {-64, 0, 0};
    wm_pose_matrix(IDENTITY, still, m);
    expect_vector(m, up, 0, 1, 0);
    expect_vector(m, back, 0, 0, -1);
    // A quarter turn of facing (1,024 of 4,096, shifted to 256ths) faces +x.
    const int32_t turned[3] = {-64, 1024 >> 4, 0};
    wm_pose_matrix(IDENTITY, turned, m);
    expect_vector(m, up, 0, 1, 0);
    expect_vector(m, back, -1, 0, 0);
    // Without the x rotation the model lies on its back.
    const int32_t flat[3] = {0, 0, 0};
    wm_pose_matrix(IDENTITY, flat, m);
    expect_vector(m, up, 0, 0, 1);
}

TEST(WorldMapPose, ThePoseGoesThroughTheCameraAndIsPlacedInTheView) {
    look_at_origin(512);
    float camera[3][3];
    wm_camera_rotation(camera);
    const int32_t rotation[3] = {-64, 40, 0};
    float alone[3][3], through[3][3];
    wm_pose_matrix(IDENTITY, rotation, alone);
    wm_pose_matrix(camera, rotation, through);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            float expected = 0.0f;
            for (int k = 0; k < 3; k++)
                expected += camera[i][k] * alone[k][j];
            EXPECT_NEAR(through[i][j], expected, 1e-4f);
        }
    // The camera's rows: right, down and ahead, of unit length (to the matrix's 4.12).
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(camera[i][0] * camera[i][0] + camera[i][1] * camera[i][1] +
                        camera[i][2] * camera[i][2],
                    1.0f, 1e-3f);
    EXPECT_LT(camera[1][1], 0.0f);

    // The view centre lies straight ahead, at the camera's distance; a point above it is
    // higher on the screen (smaller y in the view's down axis).
    wm_pose pose = {};
    pose.rotation[0] = -64;
    pose.rotation[1] = 40;
    wm_pose_model(&pose, nullptr, 1, 3);
    // (Within the camera matrix's 4.12 steps over its distance.)
    EXPECT_NEAR(pose.view_position[0], 0.0f, 2.0f);
    EXPECT_NEAR(pose.view_position[1], 0.0f, 2.0f);
    EXPECT_NEAR(pose.view_position[2], float(WM_VIEW_DISTANCE), 1.0f);
    EXPECT_EQ(pose.animation, 1);
    EXPECT_EQ(pose.frame, 3);
    EXPECT_EQ(pose.visible, 1);
    EXPECT_EQ(pose.rotation[0], 0);
    EXPECT_EQ(pose.rotation[1], 0);
    wm_pose above = {};
    above.position[1] = 500.0f;
    wm_pose_model(&above, nullptr, 0, 0);
    EXPECT_LT(above.view_position[1], -100.0f);
}

TEST(WorldMapPose, DistantLargeModelsFadeTowardTheFarColour) {
    look_at_origin(0);
    wm_actor a = {};
    const struct {
        int32_t model;
        float z;
        uint8_t op;
        int32_t fade;
    } cases[] = {
        {18, 0.0f, 11, 255},     // at the view centre, 11,000 ahead: full strength
        {18, -7040.0f, 11, 219}, // 17,160 deep, seen from above (ahead is -z)
        {26, -20000.0f, 9, 0},   // far: faded out
        {0, -20000.0f, 0, 0},    // the party does not fade
    };
    for (const auto &c : cases) {
        a.model = c.model;
        wm_pose pose = {};
        pose.position[2] = c.z;
        wm_pose_model(&pose, &a, 0, 0);
        EXPECT_EQ(pose.fade_op, c.op) << c.model << " " << c.z;
        EXPECT_NEAR(pose.fade, c.fade, 1) << c.model << " " << c.z;
    }
}

TEST(WorldMapPose, TheActorsTerrainChoosesTheDrawMode) {
    wm_actor a = {};
    a.model = 0;
    a.terrain = 1;
    wm_pose pose = {};
    wm_pose_model(&pose, &a, 0, 0);
    EXPECT_EQ(pose.draw_mode, 14);
    a.model = 3;
    wm_pose_model(&pose, &a, 0, 0);
    EXPECT_EQ(pose.draw_mode, 0);
    a.model = 0;
    a.terrain = 0;
    wm_pose_model(&pose, &a, 0, 0);
    EXPECT_EQ(pose.draw_mode, 0);
}

TEST(WorldMapAnimation, TheScriptsAnimationOrTheMoveChoosesItWithinTheModels) {
    wm_actor a = {};
    const struct {
        uint8_t script;
        int32_t moved, last, expected;
    } cases[] = {
        {0, 99, 5, 0},  // standing: a step of under 10 units
        {0, 100, 5, 1}, // moving
        {3, 0, 5, 3},   // the script's animation, moving or not
        {9, 400, 5, 5}, // no further than the model's last
        {0, 400, 0, 0}, // a model of one animation stands
    };
    for (const auto &c : cases) {
        a.animation = c.script;
        EXPECT_EQ(wm_choose_animation(&a, c.moved, c.last), c.expected)
            << int(c.script) << " " << c.moved;
    }
}

TEST(WorldMapAnimation, FramesStepByTheRateAndEndHeldOrFromTheStart) {
    // Rate 128 steps once every fourth update.
    wm_actor_look l = {};
    l.rate = 128;
    std::vector<int32_t> frames;
    for (int i = 0; i < 8; i++) {
        wm_advance_frame(&l, 10, 0);
        frames.push_back(l.frame);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 0, 1, 1, 1, 1, 2}));
    // Rate 32 and no rate both step every update.
    for (int32_t rate : {0, 32}) {
        l = {};
        l.rate = rate;
        wm_advance_frame(&l, 10, 0);
        wm_advance_frame(&l, 10, 0);
        EXPECT_EQ(l.frame, 2) << rate;
    }
    // Past the end: from the start, or the last frame held.
    l = {};
    l.frame = 9;
    wm_advance_frame(&l, 10, 0);
    EXPECT_EQ(l.frame, 0);
    l.frame = 9;
    wm_advance_frame(&l, 10, 1);
    EXPECT_EQ(l.frame, 9);
    // No frames at all.
    l.frame = 0;
    wm_advance_frame(&l, 0, 1);
    EXPECT_EQ(l.frame, 0);
}

TEST(WorldMapAnimation, TheRidersStateMachine) {
    const struct {
        int32_t state, frame, kind, expected;
    } cases[] = {
        {1, 0, 11, 2}, {1, 0, 4, 1}, {2, 5, 0, 2}, {2, 6, 0, 3}, {3, 0, 4, 3},  {3, 0, 11, 3},
        {3, 0, 0, 4},  {4, 5, 0, 4}, {4, 6, 0, 1}, {0, 0, 0, 1}, {7, 0, 11, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wm_model6_state(c.state, c.frame, c.kind), c.expected)
            << c.state << " " << c.frame << " " << c.kind;
}

TEST(WorldMapModelSlots, TheFileNumbersTableFillsIds3To31) {
    wm_free_player_model();
    wm_model_slots_reset(0);
    for (int32_t id = 0; id < 3; id++)
        EXPECT_EQ(wm_model_slots[id], WM_NO_MODEL) << id;
    EXPECT_EQ(wm_model_slots[3], 3);
    EXPECT_EQ(wm_model_slots[6], 1);
    // Set 0 has ten models: an id whose entry names an eleventh shows nothing.
    EXPECT_EQ(wm_model_slots[13], WM_NO_MODEL);
    EXPECT_EQ(wm_model_slots[20], WM_NO_MODEL);
    for (int32_t id = WM_FIRST_EXTRA_MODEL; id < WM_MODEL_IDS; id++)
        EXPECT_EQ(wm_model_slots[id], WM_NO_MODEL) << id;
    wm_model_slots_reset(1);
    EXPECT_EQ(wm_model_slots[13], 11);
}

class WorldMapModelRecords : public wm_data_test {
  protected:
    void TearDown() override {
        wm_free_model_set();
        wm_free_player_model();
        wm_actors_reset();
        lgp_close(WM_ARCHIVE_SLOT);
        wm_data_test::TearDown();
    }
    static std::vector<uint8_t> text(const std::string &t) {
        return std::vector<uint8_t>(t.begin(), t.end());
    }
    static std::vector<uint8_t> frames(int count) {
        anim_writer_binary a;
        a.frame_count = count;
        a.bone_count = 2;
        for (int f = 0; f < count; f++) {
            anim_writer_frame frame{};
            frame.bones.assign(6, float(f));
            a.frames.push_back(frame);
        }
        return anim_write_binary(a);
    }
    // The party's model "bbe" with a standing and a walking animation, and the rider's
    // skeleton "aja" with one; no parts.
    void open_models(bool party) {
        const std::string hrc =
            hrc_write_text("x", {{"body", "root", 0.0f, {}}, {"head", "body", -4.0f, {}}});
        std::vector<lgp_writer_file> files = {{"aja.hrc", text(hrc)}, {"ASC.A", frames(6)}};
        if (party) {
            files.push_back({"bbe.hrc", text(hrc)});
            files.push_back({"BID.A", frames(4)});
            files.push_back({"BIE.A", frames(8)});
        }
        open_archive(files);
        wm_levels_reset();
        wm_load_model_set(0, nullptr);
    }
};

TEST_F(WorldMapModelRecords, ThePartyModelLoadsOnFirstUseAndIdsOutsideCountAsItsOwn) {
    open_models(true);
    EXPECT_EQ(wm_player_model.skel, nullptr);
    wm_model *party = wm_model_record(0);
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(party, &wm_player_model);
    EXPECT_EQ(wm_model_slots[0], 0);
    EXPECT_EQ(wm_model_slots[1], WM_NO_MODEL);
    // The load level is given back.
    EXPECT_EQ(wm_claim_level(2), 1);
    wm_release_level(2);
    // Id 50 counts as id 0: the party model already loaded shows it.
    EXPECT_EQ(wm_model_record(50), party);
    EXPECT_EQ(wm_model_record(-1), party);
    // The rider shows the set's first model; an id of byte 255 shows nothing.
    EXPECT_EQ(wm_model_record(6), &wm_model_set[0]);
    EXPECT_EQ(wm_model_record(20), nullptr);
    // A model whose skeleton is missing shows nothing either.
    EXPECT_EQ(wm_model_record(3), nullptr);
}

TEST_F(WorldMapModelRecords, AMissingPartyModelIsReportedOnceAndNotReadAgain) {
    open_models(false);
    const std::string first = capture_debug([] { EXPECT_EQ(wm_model_record(0), nullptr); });
    EXPECT_NE(first.find("PARTY MODEL 0"), std::string::npos) << first;
    const std::string again = capture_debug([] { EXPECT_EQ(wm_model_record(0), nullptr); });
    EXPECT_EQ(again.find("PARTY MODEL"), std::string::npos) << again;
    EXPECT_EQ(wm_model_slots[0], WM_NO_MODEL);
}

TEST_F(WorldMapModelRecords, ExtraIdsAreWantedAndReleasedWhenNoActorUsesThem) {
    open_models(false);
    EXPECT_EQ(wm_model_record(35), nullptr);
    EXPECT_EQ(wm_extra_models_wanted, 1u << 3);
    wm_actors_reset();
    wm_actor *a = wm_actor_create(35);
    ASSERT_NE(a, nullptr);
    wm_extra_models_loaded = 1;
    wm_model_slots[35] = 2;
    wm_model_slots_release_step();
    EXPECT_EQ(wm_model_slots[35], 2);
    wm_actor_remove(a);
    wm_stream.streaming = 0;
    wm_model_slots_release_step();
    EXPECT_EQ(wm_model_slots[35], WM_NO_MODEL);
    EXPECT_EQ(wm_extra_models_wanted, 0u);
    // Streaming waits three frames.
    wm_model_slots_release_step();
    wm_model_slots_release_step();
    EXPECT_EQ(wm_stream.streaming, 0);
    wm_model_slots_release_step();
    EXPECT_EQ(wm_stream.streaming, 1);
}

// The update after a terrain pass that found every actor of the list on ready blocks.
void update_placed(void) {
    for (int32_t i = 0; i < wm_actor_count; i++)
        wm_actors[wm_actor_list[i]].flags |= WM_ACTOR_ON_READY;
    wm_actors_update_models(nullptr);
}

TEST_F(WorldMapModelRecords, TheUpdatePlacesPosesAndAnimatesTheActorsWithModels) {
    open_models(true);
    look_at_origin(0);
    wm_actors_reset();
    wm_actor *party = wm_actor_create(0);
    wm_actor *rider = wm_actor_create(6);
    wm_actor *none = wm_actor_create(20);
    ASSERT_TRUE(party && rider && none);
    wm_player = int32_t(party - wm_actors);
    // The party walks 20 units a frame; the rider stands far ahead, where it sinks.
    rider->z = rider->prev_z = -30000;
    party->x = 20;
    update_placed();
    const wm_actor_look *p = wm_look_of(party), *r = wm_look_of(rider), *n = wm_look_of(none);
    ASSERT_TRUE(p && r && n);
    EXPECT_EQ(p->placed, 1);
    EXPECT_EQ(p->model, &wm_player_model);
    EXPECT_EQ(p->pose.animation, 1);
    EXPECT_EQ(p->frame, 1);
    EXPECT_EQ(p->shadow, 1);
    EXPECT_EQ(n->placed, 0);
    EXPECT_EQ(n->model, nullptr);
    // The player is never lowered; the distant rider is.
    EXPECT_EQ(p->draw_height, party->y);
    EXPECT_LT(r->draw_height, rider->y);
    EXPECT_EQ(r->pose.animation, 0);
    // The walk goes on frame by frame and wraps after its eight; standing starts over.
    for (int i = 0; i < 7; i++) {
        wm_actor_frame_start(party);
        party->x += 20;
        update_placed();
    }
    EXPECT_EQ(wm_look_of(party)->frame, 0);
    EXPECT_EQ(wm_look_of(party)->pose.frame, 7);
    wm_actor_frame_start(party);
    update_placed();
    EXPECT_EQ(wm_look_of(party)->pose.animation, 0);
    EXPECT_EQ(wm_look_of(party)->pose.frame, 0);
    // Flying, the player's shadow lies on the ground the pass found under it.
    party->fixed_height = 1;
    party->y = 9000;
    party->ground_height = 100;
    update_placed();
    EXPECT_EQ(wm_look_of(party)->draw_height, 100);
    EXPECT_NEAR(wm_look_of(party)->pose.position[1], 9000.0f, 1e-3f);
    party->ground_height = 0;
    // A hidden actor is not placed.
    party->hidden = 1;
    update_placed();
    EXPECT_EQ(wm_look_of(party)->placed, 0);
    EXPECT_EQ(wm_look_of(party)->shadow, 0);
}

TEST_F(WorldMapModelRecords, OnlyPlacedActorsShowAndTheirShadowsLieOnTheSunkGround) {
    open_models(true);
    look_at_origin(0);
    wm_actors_reset();
    wm_actor *party = wm_actor_create(0);
    wm_actor *rider = wm_actor_create(6);
    ASSERT_TRUE(party && rider);
    wm_player = int32_t(party - wm_actors);
    // The rider stands far ahead on a block that is not ready: the pass did not place it.
    rider->z = rider->prev_z = -30000;
    rider->ground_height = 200;
    rider->y = 500;
    party->flags |= WM_ACTOR_ON_READY;
    wm_actors_update_models(nullptr);
    EXPECT_EQ(wm_look_of(party)->placed, 1);
    EXPECT_EQ(wm_look_of(rider)->placed, 0);
    EXPECT_EQ(wm_look_of(rider)->model, nullptr);
    // Placed, the figure and its shadow sink by the same drop: the shadow from the ground
    // under it, not from its own height.
    update_placed();
    const wm_actor_look *r = wm_look_of(rider);
    ASSERT_EQ(r->placed, 1);
    const int32_t drop = rider->y - int32_t(std::lround(r->pose.position[1]));
    EXPECT_GT(drop, 0);
    EXPECT_EQ(r->draw_height, rider->ground_height - drop);
    // The player easing over a shoreline casts no shadow until the step ends.
    wm_shoreline_step = 2;
    update_placed();
    EXPECT_EQ(wm_look_of(party)->shadow, 0);
    wm_shoreline_step = 0;
    update_placed();
    EXPECT_EQ(wm_look_of(party)->shadow, 1);
}

// The party at the camera's focus stands on the terrain drawn under it: the renderer's
// projection for the models is centred where the terrain's is, with the camera centre of
// the load (160), the first mode's 120 and a shaken centre.
TEST_F(WorldMapModelRecords, AModelAtTheFocusLandsOnTheTerrainUnderIt) {
    app_record *app = back_ends::sw_app();
    ASSERT_NE(app, nullptr);
    open_models(true);
    wm_use_full_screen();
    wm_actors_reset();
    wm_actor *party = wm_actor_create(0);
    ASSERT_NE(party, nullptr);
    wm_player = int32_t(party - wm_actors);
    // One terrain vertex under the party's feet.
    wm_block_vertex focus = {};
    wm_block block = {};
    block.vertices = &focus;
    block.vertex_count = 1;
    const struct {
        int32_t centre_y;
        int shake;
    } cases[] = {{160, 0}, {120, 0}, {160, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre_y << (c.shake ? " shaken" : ""));
        wm_fixed_view(0, 0, 0, 0, WM_VIEW_ELEVATION, WM_VIEW_DISTANCE);
        wm_view_follow.fog_distance = 5000; // the load's: the focus lies nearer
        wm_view_follow.centre_y = c.centre_y;
        wm_camera.shake = c.shake;
        wm_set_projection();
        wm_camera_view(0, 0);
        wm_block_vertices(&block, 0.0f, 0.0f, wm_view_follow.fog_distance);
        wm_block_project(&block);
        const float ground_x = wm_vertices.screen_x[0], ground_y = wm_vertices.screen_y[0];
        if (!c.shake) {
            EXPECT_NEAR(ground_x, 320.0f, 0.5f);
            EXPECT_NEAR(ground_y, 240.0f + 2.0f * float(c.centre_y - 120), 0.5f);
        }
        party->flags |= WM_ACTOR_ON_READY;
        wm_actors_update_models(app);
        const wm_actor_look *l = wm_look_of(party);
        ASSERT_TRUE(l && l->placed);
        float_matrix identity;
        mat_identity(&identity);
        const float_vector3 root = {l->pose.view_position[0], l->pose.view_position[1],
                                    l->pose.view_position[2]};
        float_vector4 clip, screen;
        ASSERT_EQ(mat_project_point(&identity, &root, &clip, &screen), 1);
        EXPECT_NEAR(screen.x, ground_x, 1.0f);
        EXPECT_NEAR(screen.y, ground_y, 1.0f);
    }
    wm_camera.shake = 0;
}

TEST(WorldMapLean, TheGroundsSlopeIsTakenAboutEachAxisAndEasedTowards) {
    const std::vector<uint8_t> atn = wm_atn_build();
    memcpy(wm_atn_table, atn.data(), atn.size());
    const struct {
        wm_block_vertex corners[3];
        int32_t about_x, about_z;
    } cases[] = {
        {{{0, 0, 0, 0}, {1000, 0, 0, 0}, {0, 0, 1000, 0}}, 0, 0},
        // Rising by 1,000 over 1,000 towards +z: an eighth of a turn about x only.
        {{{0, 0, 0, 0}, {1000, 0, 0, 0}, {0, 1000, 1000, 0}}, 512, 0},
        // Rising towards +x: about z only.
        {{{0, 0, 0, 0}, {1000, 1000, 0, 0}, {0, 0, 1000, 0}}, 0, 512},
    };
    for (const auto &c : cases) {
        int32_t slope[2];
        wm_ground_slope(c.corners, slope);
        EXPECT_EQ(slope[0], c.about_x);
        EXPECT_EQ(slope[1], c.about_z);
    }
    // Each step takes three quarters of the old angle less a quarter of the slope's.
    EXPECT_EQ(wm_lean_step(0, 512), -128);
    EXPECT_EQ(wm_lean_step(-128, 512), -224);
    EXPECT_EQ(wm_lean_step(-512, 512), -512);
}

TEST_F(WorldMapModelRecords, TheRiderLeansAndRaisesDustAndTheFlyerTilts) {
    open_models(true);
    const std::vector<uint8_t> atn = wm_atn_build();
    memcpy(wm_atn_table, atn.data(), atn.size());
    look_at_origin(0);
    wm_actors_reset();
    wm_sprites_reset();
    wm_actor *rider = wm_actor_create(6);
    ASSERT_NE(rider, nullptr);
    wm_player = int32_t(rider - wm_actors);
    // The ground under it rises towards +z.
    wm_block_vertex corners[3] = {{0, 0, 0, 0}, {1000, 0, 0, 0}, {0, 1000, 1000, 0}};
    wm_block_triangle triangle = {};
    triangle.vertex[1] = 1;
    triangle.vertex[2] = 2;
    wm_block block = {};
    block.triangles = &triangle;
    block.vertices = corners;
    block.vertex_count = 3;
    wm_pass.ground_block = &block;
    wm_pass.ground_triangle = &triangle;
    // Standing, it neither leans nor raises dust.
    update_placed();
    EXPECT_EQ(wm_lean[0], 0);
    EXPECT_EQ(wm_look_of(rider)->pose.root_offset[0], 0);
    EXPECT_EQ(wm_sprites_active(), 0);
    // Moving over grass it leans a step at a time and, on the steps its walk gives, throws
    // dust from its two sides.
    for (int i = 0; i < 6; i++) {
        wm_actor_frame_start(rider);
        rider->x += 50;
        rider->flags |= WM_ACTOR_MOVED;
        update_placed();
    }
    EXPECT_LT(wm_lean[0], -128);
    EXPECT_EQ(wm_lean[1], 0);
    const wm_pose &leaning = wm_look_of(rider)->pose;
    EXPECT_TRUE(leaning.has_root_offset);
    EXPECT_EQ(leaning.root_offset[0], wm_lean[0]);
    EXPECT_GE(wm_sprites_active(), 2);
    EXPECT_EQ(wm_sprites_active() % 2, 0);
    // Flying, the player is held at the view's centre, tilted by the flight and turned by
    // its root.
    wm_actor *party = wm_actor_create(0);
    ASSERT_NE(party, nullptr);
    wm_player = int32_t(party - wm_actors);
    party->x = party->prev_x = 3000;
    party->facing = 1024;
    party->fixed_height = 1;
    wm_player_tilt[0] = 14;
    wm_player_tilt[1] = 40;
    wm_player_tilt[2] = -20;
    update_placed();
    const wm_pose &flying = wm_look_of(party)->pose;
    EXPECT_EQ(flying.position[0], 0.0f);
    EXPECT_EQ(flying.position[2], 0.0f);
    EXPECT_TRUE(flying.has_root_offset);
    EXPECT_EQ(flying.root_offset[0], 0);
    EXPECT_EQ(flying.root_offset[1], 40 + 1024);
    EXPECT_EQ(flying.root_offset[2], -20);
    wm_pass.ground_block = nullptr;
    wm_pass.ground_triangle = nullptr;
}

TEST_F(WorldMapModelRecords, ARefusedBattleJoltsThePlayersModelForThirtyPoses) {
    open_models(true);
    look_at_origin(0);
    wm_actors_reset();
    wm_actor *party = wm_actor_create(0);
    ASSERT_NE(party, nullptr);
    wm_player = int32_t(party - wm_actors);
    update_placed();
    const float depth = wm_look_of(party)->pose.view_position[2];
    // With the field's battle lock on, the battle is refused and the encounters start over.
    wm_field_battle_lock = 1;
    wm_phase = 1;
    wm_encounter_counter = 20;
    wm_leave_to_battle(0x12);
    EXPECT_EQ(wm_phase, 1);
    EXPECT_EQ(wm_refused_battle_counter, 30);
    EXPECT_EQ(wm_encounter_counter, -140);
    // The player's model is drawn at half the camera's distance while the counter runs.
    update_placed();
    EXPECT_LT(wm_look_of(party)->pose.view_position[2], depth - 1000.0f);
    EXPECT_EQ(wm_refused_battle_counter, 29);
    for (int i = 0; i < 29; i++)
        update_placed();
    EXPECT_EQ(wm_refused_battle_counter, 0);
    update_placed();
    EXPECT_FLOAT_EQ(wm_look_of(party)->pose.view_position[2], depth);
    // Without the lock the world map leaves for the battle.
    wm_field_battle_lock = 0;
    wm_leave_to_battle(0x12);
    EXPECT_EQ(wm_phase, 3);
    wm_phase = 0;
    wm_unlock_control(0);
}

} // namespace
