// magic/klomet over the frame-log harness: the hits, sounds, stage and end for one target
// and for several; the radius of a large target in the shell's scale; the shell's pieces
// coming loose from the top down; the ribbons of the several-target form. The shell's
// static model: the table the module holds is the writer's, a closed shell of 66 vertices
// whose 128 faces come twice, turned both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "bytes/bytes.h"
#include "effect_log.h"
#include "effects/magic/klomet.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Klomet : public effect_log::fixture {
  protected:
    fx_harness::fake_model flyer, shell;
    void TearDown() override {
        klomet_set = nullptr;
        fixture::TearDown();
    }
    void give_data() { klomet_set = set.model(&flyer.model).model(&shell.model).done(); }
};

int packets(const std::vector<std::string> &lines, const char *code) {
    int n = 0;
    for (const std::string &line : lines)
        if (line.rfind(std::string("packet ") + code, 0) == 0) n++;
    return n;
}

// Runs n frames keeping the packet lines too (effect_log keeps quads and models).
struct packet_run {
    run_log log;
    std::vector<std::vector<std::string>> packets;
};
void run_packets(int n, packet_run *r) {
    for (int f = 0; f < n; f++) {
        effect_log::run(1, &r->log);
        std::vector<std::string> kept;
        for (const std::string &line : fx_harness::frame_lines(effect_log::g_ran))
            if (line.rfind("packet", 0) == 0) kept.push_back(line);
        r->packets.push_back(kept);
    }
}

TEST_F(Klomet, OneTargetAndAGroupAreStruckFromTheShell) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> sounds;
        int hit, end;
    } cases[] = {
        {0x10, {{0, 121}}, 41, 60},
        {0x70, {{0, 163}, {20, 121}}, 54, 80},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        EXPECT_EQ(start_fx_klomet(c.mask, 0), 0);
        run_log r;
        effect_log::run(90, &r);
        std::vector<frame_actor> hits;
        for (int a = 4; a < 7; a++)
            if (c.mask >> a & 1) hits.push_back({c.hit, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.stage[5], 204 * 5);
        EXPECT_EQ(r.stage[20], 2048);
        EXPECT_EQ(r.stage[size_t(c.end - 1)], 0);
        // Thirty-six flyers in six waves, every one gone by the meeting at frame 24.
        const int flyer_frame = c.mask == 0x10 ? 10 : 30;
        EXPECT_EQ(r.models[size_t(flyer_frame)], 36);
    }
}

TEST_F(Klomet, ALargeTargetGivesTheLargestShell) {
    struct {
        int size;
        float scale;
    } cases[] = {{300, 556 * 4096 / 1000 / 4096.0f}, {1400, 6733 / 4096.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        restart();
        give_data();
        fx_harness::actor(4).size = c.size;
        start_fx_klomet(0x10, 0);
        run_log r;
        effect_log::run(27, &r);
        ASSERT_EQ(r.lines[26].size(), 1u) << "the loaded shell alone at its first frame";
        float d = 0;
        std::sscanf(r.lines[26][0].c_str() + r.lines[26][0].find("row0 (") + 6, "%f", &d);
        EXPECT_NEAR(d, c.scale, 1e-3f);
    }
}

TEST_F(Klomet, TheShellComesLooseFromTheTopDown) {
    give_data();
    start_fx_klomet(0x10, 0);
    packet_run r;
    run_packets(60, &r);
    // The shell's frame 11 (frame 37) draws every piece; the first released (the top)
    // are gone ten frames later; the last ones at the bottom are still drawn at the end.
    EXPECT_EQ(packets(r.packets[37], "32"), 256);
    const int later = packets(r.packets[48], "32");
    EXPECT_LT(later, 256);
    EXPECT_GT(later, 0);
    EXPECT_GT(packets(r.packets[59], "32"), 0);
}

TEST_F(Klomet, TheGroupsRibbonsCircleBeforeTheBurst) {
    give_data();
    start_fx_klomet(0x70, 0);
    packet_run r;
    run_packets(80, &r);
    // Frame 0: the five ribbons of trigger 0, two segments each, two quads a segment.
    EXPECT_EQ(packets(r.packets[0], "3a"), 5 * 2 * 2);
    EXPECT_GT(packets(r.packets[20], "3a"), 100);
    EXPECT_EQ(packets(r.packets[45], "3a"), 0) << "every ribbon ended by 42";
    // The burst: every piece of the shell from its frame 2 (frame 48).
    EXPECT_EQ(packets(r.packets[48], "32"), 256);
}

TEST(KlometShell, TheModulesTableIsTheWritersAndAClosedShell) {
    klomet_shell_view v;
    ASSERT_EQ(klomet_shell(&v), 1);
    EXPECT_EQ(v.vertex_count, 66);
    EXPECT_EQ(v.triangle_count, 256);
    const int16_t first[6][3] = {{-1, -1369, 22}, {1, 5, -1137},  {1137, 5, -1},
                                 {1, 5, 1133},    {-1133, 5, -1}, {1, 1140, -1}};
    for (int i = 0; i < 66; i++) {
        const int x = int16_t(le16(v.vertices + 8 * i)), y = int16_t(le16(v.vertices + 8 * i + 2)),
                  z = int16_t(le16(v.vertices + 8 * i + 4));
        if (i < 6) {
            EXPECT_EQ((std::array<int, 3>{x, y, z}),
                      (std::array<int, 3>{first[i][0], first[i][1], first[i][2]}));
        }
        const double r = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
        EXPECT_GE(r, 760.0) << i;
        EXPECT_LE(r, 1369.5) << i;
    }
    // Each directed edge of the outward half once, its reverse once: closed; the inward
    // half is the outward half turned.
    std::map<std::pair<int, int>, int> edges;
    for (int t = 0; t < 256; t++) {
        const uint8_t *p = v.triangles + 20 * t;
        const int a = le16(p) / 8, b = le16(p + 2) / 8, c = le16(p + 4) / 8;
        EXPECT_EQ(p[11], 0x32);
        if (t >= 128) {
            edges[{a, b}]++, edges[{b, c}]++, edges[{c, a}]++;
            const uint8_t *q = v.triangles + 20 * (t - 128);
            EXPECT_EQ(le16(q), le16(p));
            EXPECT_EQ(le16(q + 2), le16(p + 4));
            EXPECT_EQ(le16(q + 4), le16(p + 2));
        }
    }
    EXPECT_EQ(edges.size(), 384u);
    for (const auto &e : edges) {
        EXPECT_EQ(e.second, 1);
        EXPECT_EQ(edges.count({e.first.second, e.first.first}), 1u);
    }
}

} // namespace
