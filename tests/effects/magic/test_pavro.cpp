// magic/pavro over the frame-log harness: the beams, ring and hit of one target and of
// several, the mound's mesh and its two shapes, the morph into the spike, the fragments'
// delays and spins from the generator, and their fade cut-off and pause.
#include <gtest/gtest.h>

#include "bytes/bytes.h"
#include "effects/frame/mesh.h"
#include "effects/magic/pavro.h"
#include "rock_log.h"

namespace {

using effect_log::frame_actor;

class Pavro : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[5];
    void TearDown() override {
        pavro_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        // The dust, crack and rock textures.
        for (int row = 5; row < 12; row++)
            set.sprite(fx_harness::batch(row), nullptr);
        pavro_handle = set.done();
    }
    // Every id of a sound call, not only the first.
    void SetUp() override {
        fixture::SetUp();
        effect_sound_out = [](int32_t, int32_t a, int32_t b, int32_t, int32_t) {
            for (int32_t id : {a, b})
                if (id) effect_log::g_sounds->push_back({effect_log::g_frame, id});
        };
    }
};

int beams_alive(int f, const std::vector<int> &starts) {
    int n = 0;
    for (int s : starts)
        n += f >= s && f <= s + 16;
    return n;
}

TEST_F(Pavro, OneTargetOrSeveralAreHitWhenTheRockBreaks) {
    const std::vector<int> all = {1, 2, 4, 5, 7, 8, 9, 11, 12, 15, 17, 19};
    const std::vector<int> one = {1, 3, 5, 8, 11, 13, 16, 18};
    struct {
        uint16_t mask;
        std::vector<frame_actor> sounds, hits;
        int end;
        const std::vector<int> *beams;
        int ring; // the ring wave draws from frame 12 for 13 frames
    } cases[] = {
        {0x10, {{0, 88}}, {{32, 4}}, 52, &one, 0},
        {0x70, {{0, 88}, {0, 89}}, {{38, 4}, {38, 5}, {38, 6}}, 58, &all, 1},
        // No target among bits 0-9: the all-target path at the centre, no hit.
        {0x400, {{0, 88}, {0, 89}}, {}, 58, &all, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        EXPECT_EQ(start_fx_pavro(c.mask, 0), 0);
        rock_log::frames r;
        rock_log::run(70, &r);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(r.log.hits, c.hits);
        EXPECT_EQ(r.log.end, c.end);
        for (int f = 0; f < 60; f++) {
            const int ring = c.ring && f >= 12 && f <= 24;
            EXPECT_EQ(r.log.models[size_t(f)], beams_alive(f, *c.beams) + ring) << f;
        }
        // The cracks flash one frame each at 5-9, 13 and 15 (all-target only).
        for (int f = 0; f < 20; f++) {
            const bool crack =
                c.ring && (f == 5 || f == 6 || f == 7 || f == 8 || f == 9 || f == 13 || f == 15);
            EXPECT_EQ(r.count(size_t(f), {0x2e}) > 0, crack) << f;
        }
    }
}

TEST(PavroMesh, TheMoundFollowsItsRules) {
    const mesh_blob *m = pavro_mesh();
    ASSERT_NE(m->vertices, nullptr);
    EXPECT_EQ(mesh_vertex_count(m), 97);
    EXPECT_EQ(m->sections[0].count, 8);
    EXPECT_EQ(m->sections[1].count, 88);
    EXPECT_EQ(m->sections[2].count + m->sections[3].count, 0);
    EXPECT_EQ(m->sections[0].word, 0x2c);
    const psx_svector *a = pavro_shape_a(), *b = pavro_shape_b();
    // Spoke 1 (45 degrees from -z toward +x), ring 2: radius / sqrt 2 truncated.
    EXPECT_EQ(a[5].x, 907);
    EXPECT_EQ(a[5].z, -907);
    EXPECT_EQ(a[5].y, 0);
    EXPECT_EQ(a[6].x, 645) << "spoke 2 points at +x";
    EXPECT_EQ(a[6].y, -661);
    EXPECT_EQ(a[88].x, 645) << "the octagon starts at +x";
    EXPECT_EQ(a[90].z, -645) << "and turns toward -z";
    for (int i = 0; i < 24; i++)
        EXPECT_EQ(a[i].y, b[i].y) << "the base stays";
    for (int i = 88; i <= 96; i++) {
        EXPECT_EQ(a[i].y, -732);
        EXPECT_EQ(b[i].y, -3261);
    }
    EXPECT_EQ(b[24].x - a[24].x, -356);
    EXPECT_EQ(b[87].y - a[87].y, -1398);
    EXPECT_EQ(b[87].z - a[87].z, 395);
    // Every face grey 128.
    for (int f = 0; f < 8; f++)
        EXPECT_EQ(m->sections[0].records[16 * f + 6], 128);
    for (int f = 0; f < 88; f++)
        EXPECT_EQ(m->sections[1].records[20 * f + 18], 128);
}

TEST_F(Pavro, TheRockMorphsIntoItsSpikeOverFiveFrames) {
    give_data();
    start_fx_pavro(0x70, 0);
    rock_log::frames r;
    rock_log::run(27, &r);
    // The rock's counter is the frame less 12; it morphs on its counts 15-19.
    const int tops[] = {-732, -1365, -1997, -2629, -3261};
    for (int k = 0; k < 5; k++) {
        rock_log::run(1, &r);
        psx_svector v;
        mesh_get_vertex(pavro_mesh(), 96, &v);
        EXPECT_EQ(v.y, tops[k]) << "count " << 15 + k;
    }
    // Setting up again starts from shape A.
    start_fx_pavro(0x70, 0);
    rock_log::run(1, &r);
    psx_svector v;
    mesh_get_vertex(pavro_mesh(), 96, &v);
    EXPECT_EQ(v.y, -732);
}

TEST_F(Pavro, FragmentsTakeTheirDelaysFromTheirHeightAndTheirSpinsFromTheGenerator) {
    for (uint16_t mask : {0x10, 0x70}) {
        SCOPED_TRACE(mask);
        restart();
        start_fx_pavro(mask, 0);
        rock_log::frames r;
        rock_log::run(1, &r);
        host_srand(1);
        const psx_svector *b = pavro_shape_b();
        const mesh_blob *m = pavro_mesh();
        const int bias = mask == 0x10 ? 8 : 16;
        for (int i = 0; i < 96; i++) {
            const bool tri = i < 8;
            const uint8_t *rec =
                tri ? m->sections[0].records + 16 * i : m->sections[1].records + 20 * (i - 8);
            const int n = tri ? 3 : 4;
            int y = 0;
            for (int k = 0; k < n; k++)
                y += b[le16(rec + 2 * k) / 8].y;
            const int cy = y / n;
            const rock_fragment &f = pavro_fragments[i];
            EXPECT_EQ(f.cy, cy) << i;
            EXPECT_EQ(f.delay, cy * cy / (tri ? 4454545 : 960227)) << i;
            const int rr = host_rand();
            const int sx = (rr & 7) * 16, sz = ((rr >> 3) & 7) * 16;
            EXPECT_EQ(f.spin_x, rr & 0x800 ? sx : -sx) << i;
            EXPECT_EQ(f.spin_z, rr & 0x204080 ? sz : -sz) << i;
            EXPECT_EQ(f.speed, (f.delay + bias) * (3 + (rr & 1))) << i;
            EXPECT_EQ(f.age, 0);
        }
    }
}

TEST_F(Pavro, FragmentsFadeOutAndHoldStillWhilePaused) {
    give_data();
    start_fx_pavro(0x70, 0);
    rock_log::frames r;
    rock_log::run(38, &r);
    int delay[96];
    for (int i = 0; i < 96; i++)
        delay[i] = pavro_fragments[i].delay;
    rock_log::run(21, &r);
    // The shatter's elapsed frame e is the frame less 38; a fragment has aged
    // max(0, e - delay - 1) when drawn and is gone once (age - 3) x 10 passes 128.
    for (int e = 0; e < 20; e++) {
        int shown = 0, solid = 0;
        for (int d : delay) {
            const int age = e - d - 1 > 0 ? e - d - 1 : 0;
            shown += age <= 15;
            solid += age < 3;
        }
        EXPECT_EQ(r.count(size_t(38 + e), {0x24, 0x26, 0x2c, 0x2e}), shown) << e;
        EXPECT_EQ(r.count(size_t(38 + e), {0x24, 0x2c}), solid) << e;
    }
    EXPECT_EQ(r.log.end, 58);
    // Paused in the shatter: the same fragments at the same places, and the end waits.
    restart();
    give_data();
    start_fx_pavro(0x70, 0);
    rock_log::frames p;
    rock_log::run(44, &p);
    rock_log::run(3, &p, 1);
    EXPECT_EQ(p.lines[44], p.lines[45]);
    EXPECT_EQ(p.lines[45], p.lines[46]);
    EXPECT_FALSE(p.lines[44].empty());
    rock_log::run(20, &p);
    EXPECT_EQ(p.log.end, 61);
}

} // namespace
