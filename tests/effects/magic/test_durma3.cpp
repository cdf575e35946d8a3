// magic/durma3 over the frame-log harness: the stage tint by hand, the flare's two pulses
// with their flashes, three sparks a frame, the bowl of 192 faces and the floor ring, every
// target struck at frame 57; the bowl's mesh against its rules; the ring's scale past what
// 16 bits hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/task_pool.h"
#include "bytes/bytes.h"
#include "effects/frame/mesh.h"
#include "effects/magic/durma3.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

// Steps the durma3 effect frame by frame and boils each frame down to a frame_log, drawn from
// three places: the stage globals, the event queue and the harness's recorded draw lines. Tests
// load data if they want drawing, start the effect, call run() and then index the result by frame
// number. Sounds go to this file-level list through a callback. The mesh test at the end needs no
// battle and checks the bowl's bytes directly against tables of radii, depths and colours.
std::vector<int> g_sounds;

// One frame of the effect as the tests read it.
struct frame_log {
    int level = 0;
    int red = 0;
    std::vector<int> hits;
    std::vector<double> models; // first element of each model's matrix, in draw order
    int flash = 0;              // a flash task runs
    int bowl = 0;               // the bowl's packets: 0x26, 0x2e, 0x32, 0x3a
    int fan = 0;                // of them the shaded fan's
    std::string fan_colour;     // the first colour of the frame's first shaded fan triangle
};

class Durma3 : public testing::Test {
  protected:
    fx_harness::fake_model models[2];
    // Counts on across several run() calls, because frame_lines() is asked for a frame by its
    // number since the harness began. The pause test calls run() three times and would otherwise
    // read old frames again.
    int frames_run = 0;
    void SetUp() override {
        frames_run = 0;
        fx_harness::begin();
        clear_effect_events();
        host_srand(1);
        g_sounds.clear();
        // The lambda captures nothing and keeps only the sound's id, its second argument.
        effect_sound_out = [](int32_t, int32_t id, int32_t, int32_t, int32_t) {
            g_sounds.push_back(id);
        };
        // Actors 0 to 3 stand at z -1500 and 4 to 9 at z 2500, spread along x in steps of 400, so
        // actor 4 is at x -400.
        for (int a = 0; a < 10; a++)
            fx_harness::actor(a).position = {int16_t(-2000 + 400 * a), 0,
                                             int16_t(a < 4 ? -1500 : 2500), 0};
        durma3_handle = nullptr;
    }
    void TearDown() override {
        effect_sound_out = nullptr;
        durma3_handle = nullptr;
        fx_harness::end();
    }
    // The folder's rows: the two textures of the bowl, the flare and the ring.
    void give_data() {
        // The order of rows matters: rows 0 and 1 also receive the texture batches below. The
        // first three rows share one fake model and only the fourth has its own.
        durma3_handle = fx_harness::file_set(
            {}, {&models[0].model, &models[0].model, &models[0].model, &models[1].model});
        durma3_handle->items[0].primary = fx_harness::batch(1);
        durma3_handle->items[1].primary = fx_harness::batch(2);
    }
    std::vector<frame_log> run(int n) {
        std::vector<frame_log> out;
        for (int f = 0; f < n; f++) {
            fx_harness::frame();
            frames_run++;
            frame_log l;
            l.level = stage_fade_level;
            l.red = stage_colour[0];
            l.flash = flash_task_slot >= 0;
            effect_event *e = nullptr;
            // Empties the queue every frame, so a hit is counted in the frame that raised it and
            // not in a later one.
            while (uint32_t code = pop_effect_event(&e))
                if (code == FX_EVENT_HIT) l.hits.push_back(e->word[0]);
            for (const std::string &line : fx_harness::frame_lines(frames_run)) {
                double m00 = 0;
                // Model lines without a readable first matrix row are left out, so the length of
                // models is the number of models parsed.
                const size_t at = line.find("row0 (");
                if (line.rfind("model", 0) == 0 && at != std::string::npos &&
                    std::sscanf(line.c_str() + at, "row0 (%lf", &m00) == 1)
                    l.models.push_back(m00);
                unsigned code = 0;
                if (std::sscanf(line.c_str(), "packet %x", &code) == 1) {
                    if (code == 0x26 || code == 0x2e || code == 0x32 || code == 0x3a) l.bowl++;
                    // The post-increment counts every fan triangle but lets only the first one set
                    // the colour. The search from character 12 starts beyond "packet 32 ", and the
                    // six characters after the next space are the colour.
                    if (code == 0x32 && l.fan++ == 0)
                        l.fan_colour = line.substr(line.find(' ', 12) + 1, 6);
                }
            }
            out.push_back(l);
        }
        return out;
    }
};

// Gives the actors in rising order, the order in which the hits are expected: 0x3F0 becomes 4 to
// 9, and 0 an empty list.
std::vector<int> bits_of(int mask) {
    std::vector<int> out;
    for (int a = 0; a < 10; a++)
        if (mask & (1 << a)) out.push_back(a);
    return out;
}

TEST_F(Durma3, OneTargetOrAllAreStruckTogetherAtFrame57UnderTheTint) {
    struct the_case {
        int mask;
        bool data;
    };
    // An empty mask is a real case here: sound, tint and all models are still expected, only
    // without hits. The 0x07 case has no data and must strike and tint all the same.
    for (const the_case c :
         {the_case{0x10, true}, the_case{0x3F0, true}, the_case{0x07, false}, the_case{0, true}}) {
        SCOPED_TRACE(c.mask);
        // Each case gets a fresh battle by hand. The framework's own SetUp and TearDown pair up
        // with the first and last of these calls.
        TearDown();
        SetUp();
        if (c.data) give_data();
        EXPECT_EQ(start_fx_durma3_entry(uint16_t(c.mask), 0), 0);
        // Checked before any frame has run, so the sound has to come from the start call itself.
        EXPECT_EQ(g_sounds, std::vector<int>{169});
        const std::vector<frame_log> r = run(70);
        for (int f = 0; f < 70; f++)
            EXPECT_EQ(r[size_t(f)].hits, f == 57 ? bits_of(c.mask) : std::vector<int>{}) << f;
        // The tint rises 448 a frame, holds at 3584 to the hit, falls 597 a frame from 58.
        const int want[][2] = {{0, 0},     {1, 448},   {7, 3136}, {8, 3584}, {40, 3584}, {57, 3584},
                               {58, 3584}, {59, 2987}, {64, 2},   {65, 0},   {66, 0},    {69, 0}};
        for (const auto &w : want)
            EXPECT_EQ(r[size_t(w[0])].level, w[1]) << "frame " << w[0];
        // The tint's colour is in place from the first frame, while its level is still 0, and
        // stays one frame after the level has returned to 0 at 65.
        EXPECT_EQ(r[0].red, 32);
        EXPECT_EQ(r[65].red, 32);
        EXPECT_EQ(r[66].red, 0) << "the stage's own colour back at the end";
        EXPECT_EQ(effect_tasks.live, 0) << "every part has ended";
        // Adds up drawn models over all 70 frames; with data that is 13 + 576 + 25 = 614.
        int models = 0;
        for (const frame_log &l : r)
            models += int(l.models.size());
        // Flare 13 frames, 96 sparks of 6 frames, ring 25 frames.
        EXPECT_EQ(models, c.data ? 13 + 96 * 6 + 25 : 0);
    }
}

TEST_F(Durma3, TheFlarePulsesTwiceWithAFlashEachAndSparksThreeAFrame) {
    give_data();
    start_fx_durma3_entry(0x30, 0);
    const std::vector<frame_log> r = run(60);
    // Each step is 1367. The first pulse lasts five frames, down to 5473; the second starts over
    // at 10941 and lasts eight, down to 1372.
    const int scales[] = {10941, 9574, 8207, 6840, 5473, 10941, 9574,
                          8207,  6840, 5473, 4106, 2739, 1372};
    for (int f = 0; f < 13; f++) {
        // The flare is drawn before the sparks, so models[0] is the flare for as long as it lives.
        ASSERT_FALSE(r[size_t(f)].models.empty()) << f;
        EXPECT_NEAR(r[size_t(f)].models[0] * 4096, scales[f], 1.0) << "flare at frame " << f;
    }
    EXPECT_FALSE(r[1].flash);
    EXPECT_TRUE(r[2].flash) << "a flash in over one frame at frame 2";
    EXPECT_FALSE(r[5].flash) << "and out over two";
    EXPECT_TRUE(r[6].flash) << "again at frame 6";
    EXPECT_FALSE(r[12].flash) << "out over four";
    // Sparks: three a frame from frame 3 to 34, each drawn six frames.
    for (int f = 0; f < 60; f++) {
        int sparks = 0;
        // Counts the starts still alive at frame f. At frame 10 these are starts 5 to 10, so 18
        // sparks; at frame 36 only 31 to 34 remain, 12 sparks plus the ring.
        for (int s = 3; s <= 34; s++)
            if (f >= s && f < s + 6) sparks += 3;
        const int flare = f <= 12, ring = f >= 32 && f <= 56;
        EXPECT_EQ(int(r[size_t(f)].models.size()), flare + sparks + ring) << f;
    }
}

TEST_F(Durma3, TheBowlDraws192SemiTransparentFacesAFrameFadingToBlack) {
    give_data();
    start_fx_durma3_entry(0x10, 0);
    const std::vector<frame_log> r = run(60);
    for (int f = 0; f < 60; f++) {
        // The bowl and the ring share these 25 frames, so bowl frame 0 is effect frame 32 and bowl
        // frame 24 is 56.
        const bool shown = f >= 32 && f <= 56;
        EXPECT_EQ(r[size_t(f)].bowl, shown ? 192 : 0) << f;
        EXPECT_EQ(r[size_t(f)].fan, shown ? 16 : 0) << f;
    }
    EXPECT_EQ(r[32].fan_colour, "ffffff") << "white-hot at first";
    EXPECT_EQ(r[43].fan_colour, "ffffff") << "not cued before the bowl's frame 12";
    EXPECT_EQ(r[56].fan_colour, "000000") << "cued to black by its frame 24";
}

TEST_F(Durma3, TheRingGoesOnGrowingPastSixteenBits) {
    give_data();
    start_fx_durma3_entry(0x10, 0);
    const std::vector<frame_log> r = run(60);
    // From frame 40 the ring is the only model; its scale grows 2169 a frame and passes
    // 32767 at its frame 16 (frame 48), where a 16-bit word would turn negative.
    double before = 0;
    // The last sparks start at frame 34 and are drawn through 39, and the flare is long over, so
    // exactly one model is left.
    for (int f = 40; f <= 56; f++) {
        ASSERT_EQ(r[size_t(f)].models.size(), 1u) << f;
        const double m00 = r[size_t(f)].models[0];
        EXPECT_GT(m00, 0.0) << "never mirrored, frame " << f;
        EXPECT_GE(m00, before) << "never shrinking, frame " << f;
        before = m00;
    }
    // Frame 47 is 15 steps after the ring's start: 15 * 2169 is 32535, the last value within 16
    // signed bits. One more step makes 34704.
    EXPECT_NEAR(r[47].models[0] * 4096, 15 * 2169, 2.0);
}

TEST_F(Durma3, WhilePausedEverythingStaysDrawnAndTheHitWaits) {
    give_data();
    start_fx_durma3_entry(0x10, 0);
    std::vector<frame_log> r = run(20);
    const size_t drawn = r[19].models.size();
    const int level = r[19].level;
    // The pause byte as the tasks read it, with the pool still running them (the pool's
    // own guard would hide the tasks' conventions).
    fx_harness::set_paused(1);
    battle_running = 1;
    const std::vector<frame_log> held = run(5);
    fx_harness::set_paused(0);
    ASSERT_FALSE(held[0].models.empty());
    EXPECT_LE(held[0].models.size(), drawn) << "no spark is added";
    // Compared with the first held frame, so the check covers both the number of sparks and their
    // sizes standing still.
    for (const frame_log &l : held) {
        EXPECT_EQ(l.models, held[0].models) << "the same sparks at the same sizes";
        EXPECT_EQ(l.level, level);
    }
    // Index 0 here is the 26th step overall. Five held steps push the hit from 57 to 62, which is
    // index 37 of this run.
    const std::vector<frame_log> rest = run(50);
    for (size_t f = 0; f < rest.size(); f++)
        EXPECT_EQ(rest[f].hits, 20 + 5 + f == 57 + 5 ? std::vector<int>{4} : std::vector<int>{})
            << f;
}

// Vertices are numbered spoke * 7 + ring. Sixteen spokes of seven rings take up 0 to 111, and the
// apex follows as 112.
TEST(Durma3Mesh, TheBowlFollowsItsRingTable) {
    const mesh_blob *m = durma3_mesh();
    ASSERT_NE(m->vertices, nullptr);
    ASSERT_EQ(mesh_vertex_count(m), DURMA3_VERTICES);
    // Radius and depth, one entry per ring from the innermost out.
    const int r[] = {227, 668, 1071, 1411, 1669, 1830, 2394};
    const int z[] = {-909, -800, -589, -288, 85, 83, 85};
    // Distance from the texture's centre, for rings 0 to 4 only. The textured quads must not go
    // beyond ring 4, or check_uv() would have no entry to read.
    const int t[] = {17, 53, 82, 108, 125};
    const unsigned rgb[] = {0xffffff, 0x80ffff, 0x0000ff, 0x0000ff, 0x000080, 0x000040, 0};
    for (int s = 0; s < DURMA3_SPOKES; s++)
        for (int k = 0; k < DURMA3_RINGS; k++) {
            psx_svector v;
            ASSERT_TRUE(mesh_get_vertex(m, s * 7 + k, &v));
            // Spoke 0 points along y and spoke 4 along x: ring 1 of spoke 4 lies at about (668,
            // 0). The tolerance of 1 allows for rounding to whole coordinates.
            const double a = s * 2 * M_PI / 16;
            EXPECT_NEAR(v.x, r[k] * std::sin(a), 1.0) << s << "," << k;
            EXPECT_NEAR(v.y, r[k] * std::cos(a), 1.0) << s << "," << k;
            EXPECT_EQ(v.z, z[k]);
        }
    psx_svector apex;
    mesh_get_vertex(m, 112, &apex);
    EXPECT_EQ(apex.z, -909);
    // The textured part is a fan of 16 and 4 bands of 16 quads; the shaded part is a fan of 16 and
    // 6 bands of 16 quads. Together they make the 192 faces drawn each frame.
    const int counts[] = {16, 64, 16, 96};
    for (int g = 0; g < 4; g++)
        EXPECT_EQ(m->sections[g].count, counts[g]);
    EXPECT_EQ(m->sections[0].word, 0xac) << "the textured faces' page";
    // Vertex (spoke, ring) of a reference, and the texture rule at it.
    auto at = [&](const uint8_t *rec, int i, int *s, int *k) {
        // A reference is the vertex index times 8, so 56 means vertex 7: spoke 1, ring 0. For the
        // apex the split gives spoke 16, which is no real spoke, so fans compare its index
        // instead.
        const int index = le16(rec + 2 * i) / 8;
        *s = index / 7;
        *k = index % 7;
        return index;
    };
    // The low byte is u and the high byte v, around a centre of (128, 127) where the apex sits.
    // Spoke 4 of ring 0 expects (145, 127).
    auto check_uv = [&](uint16_t uv, int index) {
        const int s = index / 7, k = index % 7;
        const double a = s * 2 * M_PI / 16, tt = index == 112 ? 0 : t[k];
        EXPECT_NEAR(uv & 0xff, 128 + tt * std::sin(a), 3.0) << index;
        EXPECT_NEAR(uv >> 8, 127 + tt * std::cos(a), 3.0) << index;
    };
    for (int g = 0; g < 4; g++) {
        // Sections 0 and 2 are the triangle fans, 1 and 3 the quad bands. This also decides how
        // many references a record holds and where its fields lie.
        const bool quad = g == 1 || g == 3;
        for (int f = 0; f < counts[g]; f++) {
            const uint8_t *rec = m->sections[g].records + f * MESH_RECORD_SIZE[g];
            int s[4], k[4], index[4];
            for (int i = 0; i < (quad ? 4 : 3); i++)
                index[i] = at(rec, i, &s[i], &k[i]);
            if (!quad) {
                EXPECT_EQ(index[2], 112) << "a fan about the apex";
                EXPECT_EQ(k[0], 0);
                EXPECT_EQ(k[1], 0);
                // The modulo closes the circle: the face that begins at spoke 15 ends at spoke 0.
                EXPECT_EQ(s[0], (s[1] + 1) % 16);
            } else {
                // (s, k+1), (s, k), (s+1, k+1), (s+1, k)
                EXPECT_EQ(k[0], k[1] + 1);
                EXPECT_EQ(s[0], s[1]);
                EXPECT_EQ(s[2], (s[0] + 1) % 16);
                EXPECT_EQ(k[2], k[0]);
                EXPECT_EQ(s[3], s[2]);
                EXPECT_EQ(k[3], k[1]);
                if (g == 1) EXPECT_LE(k[0], 4) << "textured quads up to ring 4";
            }
            if (g < 2) {
                EXPECT_EQ(rec[quad ? 18 : 6], 128) << "grey";
                EXPECT_EQ(le16(rec + 10), 0x3ff0) << "palette";
                // The palette word sits between the first and second texture coordinates, so the
                // offsets go 8, 12, 14 and, for quads, 16.
                check_uv(le16(rec + 8), index[0]);
                check_uv(le16(rec + 12), index[1]);
                check_uv(le16(rec + 14), index[2]);
                if (quad) check_uv(le16(rec + 16), index[3]);
            } else {
                for (int i = 0; i < (quad ? 4 : 3); i++) {
                    // Each corner has its own 4-byte colour from offset 8 on. The top byte is
                    // masked off because only the lower three hold the colour compared here.
                    const unsigned c = le32(rec + 8 + 4 * i) & 0xffffff;
                    EXPECT_EQ(c, g == 2 ? 0xffffffu : rgb[k[i]]) << g << " face " << f;
                }
            }
        }
    }
}

} // namespace
