// The burst pieces over the frame-log harness: debris bouncing off the ground at the speed
// it struck it and fading over its last eight frames, the twelve-shard fan over three
// quarters of a turn, the ring trio around the burst point, and a spark whose table is
// missing ending at once rather than holding the pool.
#include <cmath>

#include "effects/enemy/blast_pieces.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

// The field of a draw line after `key` ("argb 80ffffff ..." -> "80ffffff").
std::string field_of(const std::string &line, const std::string &key) {
    const size_t at = line.find(key + " ");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 1;
    return line.substr(from, line.find(' ', from) - from);
}

class BlastPieces : public limit_fixture {
  protected:
    fx_harness::fake_model ring_model;
    render_object *pieces = nullptr;
    void *cursor = nullptr;
    const int16_t spark_rows[1] = {1};
    blast_kit kit{};
    void SetUp() override {
        limit_fixture::SetUp();
        // Row 0 the ring, 1 the spark, 2 the smoke, 3 the debris, 4 the shard.
        pieces = set({table(4), table(8), table(20), table(1)}, {&ring_model.model});
        kit = {.set = &pieces,
               .cursor = &cursor,
               .spark_rows = spark_rows,
               .spark_row_count = 1,
               .common_row = -1,
               .smoke_row = 2,
               .debris_row = 3,
               .shard_row = 4,
               .ring_row = 0,
               .debris_small = 8192,
               .debris_large = 10240,
               .debris_life = 15,
               .burst_num = 25,
               .burst_den = 512,
               .trio_radius = 1200,
               .spark_pool = FX_EFFECT_POOL,
               .debris_pool = FX_SEQUENCE_POOL};
        blast_kit_reset(&kit);
    }
    // The y of the view-space translation of each quad of the batch, frame by frame.
    static std::vector<double> heights(const run_log &r, int batch) {
        std::vector<double> out;
        const std::string key = "quad batch " + std::to_string(batch) + " ";
        for (const std::vector<std::string> &frame : r.draws)
            for (const std::string &line : frame)
                if (line.rfind(key, 0) == 0) {
                    double x = 0, y = 0, z = 0;
                    sscanf(line.c_str() + line.rfind(" at ("), " at (%lf,%lf,%lf)", &x, &y, &z);
                    out.push_back(y);
                }
        return out;
    }
};

TEST_F(BlastPieces, DebrisBouncesAtTheSpeedItStruckTheGroundAndFadesOut) {
    // 60 up, falling at 100: it passes the ground in its first step.
    blast_debris(&kit, {0, -60, 0, 0}, {0, 100, 0, 0}, 2);
    const run_log r = run(20);
    const std::vector<double> y = heights(r, 12);
    ASSERT_EQ(y.size(), 15u) << "drawn 15 frames";
    EXPECT_NEAR(y[0], -60, 1);
    EXPECT_NEAR(y[1], 0, 1) << "held at the ground";
    // Reversed (-100) then slowed by 20: up 80 in the next step.
    EXPECT_NEAR(y[2], -80, 1);
    EXPECT_EQ(r.end, 14);
    const std::vector<int> shown = r.per_frame("quad batch 12");
    EXPECT_EQ(r.last(shown), 14);
    // Colour 8 x 16 through frame 7, then one sixteenth less a frame.
    auto colour = [&](int f) { return field_of(r.draws[size_t(f)][0], "argb"); };
    EXPECT_EQ(colour(7), colour(0));
    EXPECT_NE(colour(8), colour(7));
}

TEST_F(BlastPieces, TwelveShardsFanOverThreeQuartersOfATurn) {
    host_srand(3);
    blast_burst(&kit, {100, 0, 200, 0});
    EXPECT_EQ(sequence_tasks.live, 12);
    double min_heading = 1e9, max_heading = -1e9;
    for (int i = 0; i < SEQUENCE_TASK_SLOTS; i++) {
        if (!sequence_tasks.routine[i]) continue;
        const int16_t *w = reinterpret_cast<const int16_t *>(sequence_tasks.slot[i].bytes);
        // Words 2-4 the ground point, 6-8 the velocity, 10 the tilt, 11 the heading.
        EXPECT_EQ(w[0], 100);
        EXPECT_EQ(w[1], 0);
        EXPECT_EQ(w[2], 200);
        EXPECT_LE(w[8], 0) << "tilted upward";
        EXPECT_GT(w[8], -1024);
        const double speed =
            std::sqrt(double(w[4]) * w[4] + double(w[5]) * w[5] + double(w[6]) * w[6]);
        EXPECT_NEAR(speed, 4096.0 * 25 / 512, 3) << "k = 25/512 of a sine";
        min_heading = std::min(min_heading, double(w[9]));
        max_heading = std::max(max_heading, double(w[9]));
    }
    EXPECT_EQ(min_heading, 0);
    EXPECT_EQ(max_heading, 256 * 11);
    const run_log r = run(10);
    EXPECT_EQ(r.per_frame("quad batch 13")[0], 12);
    EXPECT_EQ(r.end, 7) << "the streaks end after frame 7";
}

TEST_F(BlastPieces, TheRingTrioStandsAroundTheBurstPoint) {
    for (int i = 0; i < 3; i++)
        blast_trio_ring(&kit, {0, 0, 0, 0}, i);
    blast_trio_ring(&kit, {0, 0, 0, 0}, 3); // no fourth ring
    EXPECT_EQ(effect_tasks.live, 3);
    const run_log r = run(31);
    EXPECT_EQ(r.per_frame("model")[0], 3);
    EXPECT_EQ(r.end, 29);
    // Ring 0 straight ahead (+z) of the point at the radius.
    double x = 0, y = 0, z = 0;
    const std::string &line = r.draws[0][0];
    sscanf(line.c_str() + line.rfind(" at ("), " at (%lf,%lf,%lf)", &x, &y, &z);
    EXPECT_NEAR(x, 0, 1);
    EXPECT_NEAR(z, 1200 + CAMERA_Z, 1);
}

TEST_F(BlastPieces, ASparkWithoutItsTableEndsAtOnce) {
    pieces = nullptr;
    blast_spark(&kit, {0, -500, 0, 0}, {0, 0, 0, 0}, 0);
    blast_smoke(&kit, {0, -500, 0, 0});
    const run_log r = run(30);
    EXPECT_EQ(r.total(r.per_frame("quad")), 0);
    EXPECT_EQ(r.end, 23) << "the smoke keeps its own 24 frames; the spark does not hold it";
    pieces = set({table(4)});
    blast_spark(&kit, {0, -500, 0, 0}, {0, 0, 0, 0}, 7); // a variant without a row
    EXPECT_EQ(run(2).end, 0);
}

} // namespace
