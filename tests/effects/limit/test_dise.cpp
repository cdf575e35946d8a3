// limit2/dise over the frame-log harness: the throw at frame 9 with sound 21, one die a
// rolled field (15 throws none, the dice indexes stay consecutive), each die landing with
// its rolled face on top, a bounce on an odd landing angle and a roll with sound 550 on an
// even one, the first target hit at frame 55 and the end with the dice.
#include "battle/fx/fx_matrix.h"
#include "battle/rules/damage.h"
#include "effects/limit/dise.h"
#include "limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int HAND = 6;

class Dise : public limit_fixture {
  protected:
    fx_harness::fake_model die;
    void SetUp() override {
        limit_fixture::SetUp();
        dise_handle = set({}, {&die.model, &die.model});
        fx_harness::actor(0).joints[HAND] = HAND; // the hand at (-1000, -700, -2000)
        fx_harness::camera().t[2] = 0;            // the camera's rotation is the world's
        for (int j = 0; j < DISE_DICE; j++)
            dise_die_points[j] = {0, 0, 0, 1}, dise_dice[j] = {};
    }
    void TearDown() override {
        dise_handle = nullptr;
        limit_fixture::TearDown();
    }
    static void roll(uint32_t word) {
        for (int i = 0; i < DAMAGE_DIE_BYTES; i++)
            die_bytes[i] = uint8_t(word >> (8 * i));
    }
    // Runs until die 0 has run once (its absent flag cleared).
    void until_thrown() {
        for (int f = 0; f < 20 && dise_die_points[0].absent; f++)
            run(1);
        ASSERT_EQ(dise_die_points[0].absent, 0);
    }
    // The angle of die 0's rolled face from the top, as it was last drawn (the die's
    // matrix is the last one made current, the camera adding no turn).
    static int face_from_top() {
        static const psx_vector faces[6] = {{0, -4096, 0}, {0, 0, -4096}, {4096, 0, 0},
                                            {-4096, 0, 0}, {0, 0, 4096},  {0, 4096, 0}};
        psx_matrix m{};
        psx_read_rot_matrix(&m);
        psx_vector u, unit, axis;
        psx_apply_matrix_lv(&m, &faces[dise_dice[0].face], &u);
        psx_vector_normal(&u, &unit);
        const psx_vector up = {0, -4096, 0};
        return vector_angle(&unit, &up, &axis);
    }
};

TEST_F(Dise, TheThrowAndTheHitFallOnTheTimelineForOneTargetOrAll) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
        SCOPED_TRACE(mask);
        SetUp();
        roll(0xFFFFFF1F); // one die, face 1
        EXPECT_EQ(start_fx_dise(mask, 0), 0);
        const run_log r = run(70);
        EXPECT_EQ(r.hits, (std::vector<at>{{55, 4}})) << "the first target alone";
        ASSERT_FALSE(r.sounds.empty());
        EXPECT_EQ(r.sounds[0], (at{9, 21}));
        const std::vector<int> dice = r.per_frame("model");
        EXPECT_EQ(r.first(dice), 9);
        EXPECT_EQ(r.total(dice), 51) << "one die drawn for its 51 runs";
        EXPECT_EQ(r.end, 61);
        TearDown();
    }
    EXPECT_EQ(start_fx_dise(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0) << "no target, no effect";
}

TEST_F(Dise, EachRolledFieldThrowsADieOnConsecutiveIndexes) {
    struct row {
        uint32_t word;
        std::vector<int> faces; // of dice 0, 1, ...
    };
    for (const row &c : {row{0xFF543210, {0, 1, 2, 3, 4, 5}}, row{0xFF3FFF2F, {2, 3}},
                         row{0xFF0F5FFF, {5, 0}}, row{0xFFFFFFFF, {}}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        SetUp();
        roll(c.word);
        start_fx_dise(0x10, 0);
        const run_log r = run(12);
        for (size_t j = 0; j < c.faces.size(); j++)
            EXPECT_EQ(dise_dice[j].face, c.faces[j]) << j;
        for (size_t j = 0; j < DISE_DICE; j++)
            EXPECT_EQ(dise_die_points[j].absent, j < c.faces.size() ? 0 : 1) << j;
        EXPECT_EQ(r.per_frame("model")[11], int(c.faces.size()));
        EXPECT_EQ(r.sounds[0], (at{9, 21})) << "the throw sounds with no die too";
        TearDown();
    }
}

TEST_F(Dise, EveryDieEndsWithItsRolledFaceOnTop) {
    for (int face = 0; face < 6; face++)
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "face " << face << " seed " << seed);
            SetUp();
            host_srand(seed);
            roll(0xFFFFFFF0 | uint32_t(face));
            start_fx_dise(0x10, 0);
            run(9 + 50); // to the die's last run
            EXPECT_LE(face_from_top(), 16);
            TearDown();
        }
}

// A die made to land at once with face 0 turned by angle about x: within 512 it only
// settles, above it bounces on an odd angle and rolls (sound 550) on an even one.
TEST_F(Dise, TheLandingAngleChoosesSettleBounceOrRoll) {
    int seen = 0; // the branches the angles reached: 1 settle, 2 bounce, 4 roll
    for (int angle : {300, 512, 900, 901, 1500, 1501}) {
        SCOPED_TRACE(angle);
        SetUp();
        roll(0xFFFFFFF0);
        start_fx_dise(0x10, 0);
        until_thrown();
        dise_die &d = dise_dice[0];
        d.velocity = {0, 2000, 0, 0}; // down to the floor in one run
        d.x_spin = d.z_spin = 0;
        d.x_angle = int16_t(angle);
        d.z_angle = 0;
        run(1);
        // What the die measures as it lands.
        const psx_svector turn = {int16_t(angle), 0, 0, 0};
        psx_matrix m{};
        psx_rot_matrix(&turn, &m);
        const psx_vector face = {0, -4096, 0}, up = {0, -4096, 0};
        psx_vector u, axis;
        psx_apply_matrix_lv(&m, &face, &u);
        const int a = vector_angle(&u, &up, &axis);
        const run_log r = run(1);
        const bool rolled = !r.sounds.empty();
        seen |= a <= 512 ? 1 : a & 1 ? 2 : 4;
        if (a <= 512) {
            EXPECT_EQ(d.settle_angle, a);
            EXPECT_EQ(d.settle_count, 1);
            EXPECT_FALSE(rolled);
        } else if (a & 1) {
            EXPECT_LT(d.velocity.y, 0) << "thrown up again";
            EXPECT_GE(d.settle_count, 1);
            EXPECT_NEAR(d.settle_step * d.settle_count, std::min(a, 1024) + 4096, d.settle_count)
                << "a turn and the landing angle while in the air";
            EXPECT_FALSE(rolled);
        } else {
            EXPECT_EQ(r.sounds, (std::vector<at>{{0, 550}}));
            EXPECT_EQ(d.velocity.y, 0);
            EXPECT_EQ(d.gravity, 0);
            EXPECT_GE(d.settle_count, 6);
            EXPECT_LE(d.settle_count, 9);
        }
        // However it landed, the face comes up.
        run(45);
        EXPECT_LE(face_from_top(), 16);
        TearDown();
    }
    EXPECT_EQ(seen, 7);
}

TEST_F(Dise, AStartWithAFullPoolStillStrikes) {
    roll(0xFFFFFFF0);
    crowd_pool(1); // room for the draw list alone
    start_fx_dise(0x20, 0);
    const run_log r = run(1);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 5}}));
}

TEST(DiseBounce, ADieStaysUpUntilItFallsBackToTheFloor) {
    struct row {
        int h, v, g, steps;
    };
    // Thrown up at 100 with gravity 50 (less a sixteenth a step): heights -100, -150,
    // -150, -103, -11, then 124 and falling at step 4. Falling at once: step 0. Never
    // coming down: 99.
    for (const row &c : {row{0, -100, 50, 4}, row{0, 10, 0, 0}, row{0, -10, 0, 99}}) {
        SCOPED_TRACE(testing::Message() << c.v << " " << c.g);
        EXPECT_EQ(dise_bounce_steps(c.h, c.v, c.g, 0), c.steps);
    }
}

} // namespace
