// SPECIAL/NONOSI over the frame-log harness: each target's hit at its frame 50, targets 4
// frames apart; five letters leaving 3 frames apart and vanishing together when the glyph
// bursts at frame 52; the glyph's 116 triangles darkening over 20 frames while its pieces
// bounce on the floor; a full pool, a missing fifth letter and missing data still strike
// and end.
#include <gtest/gtest.h>

#include <string>

#include "letter_attack_fixture.h"
#include "effects/enemy/nonosi.h"
#include "effects/frame/poly_parts.h"

namespace {

using letter_attack::frame_actor;
using letter_attack::run_log;

class Nonosi : public letter_attack::fixture {
  protected:
    void give_data() {
        handle = &nonosi_handle;
        nonosi_handle = give_rows(6, 8, 8, 4);
    }
    static int glyph_packets(int f) { return count(f, "packet 32"); }
};

TEST_F(Nonosi, EachTargetIsStruckAtFrameFifty) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{50, 4}}, 79},
        {0x70, {{50, 4}, {54, 5}, {58, 6}}, 87},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_nonosi(c.mask, 0);
        expect_opening(289);
        run_log r;
        effect_log::run(100, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(played(100), (std::vector<frame_actor>{}));
        // One glyph for the module, however many targets: it bursts with the first
        // target's fifth letter and lives 20 frames.
        for (int f = 0; f < 100; f++)
            EXPECT_EQ(glyph_packets(f), f >= 52 && f < 72 ? 116 : 0) << "frame " << f;
    }
}

// Letters leave in frames 0, 3, 6, 9 and 12 and all are gone once the glyph has burst; the
// ring is drawn in frames 50-69.
TEST_F(Nonosi, TheLettersLeaveAndVanishTogether) {
    give_data();
    start_fx_nonosi(0x10, 0);
    run_log r;
    effect_log::run(80, &r);
    for (int f = 0; f < 50; f++)
        EXPECT_EQ(r.models[size_t(f)], std::min(f / 3 + 1, 5)) << "frame " << f;
    EXPECT_EQ(r.models[51], 6);
    for (int f = 54; f < 80; f++)
        EXPECT_EQ(r.models[size_t(f)], f < 70 ? 1 : 0) << "frame " << f;
}

// The glyph's own colours at its first frame, cued toward black by 200 a frame after.
TEST_F(Nonosi, TheGlyphDarkensAsItBursts) {
    give_data();
    start_fx_nonosi(0x10, 0);
    run_log r;
    effect_log::run(72, &r);
    EXPECT_EQ(count(52, "packet 32", "aa0000"), 56);
    EXPECT_EQ(count(52, "packet 32", "2b0000"), 60);
    EXPECT_EQ(count(71, "packet 32", "aa0000"), 0);
    EXPECT_EQ(count(71, "packet 32", "0c0000"), 56); // 170 cued by 3800: 12
}

// Every piece flies up, falls back and bounces at the burst's floor with its speed reversed.
TEST_F(Nonosi, ThePiecesBounceOnTheFloor) {
    give_data();
    start_fx_nonosi(0x10, 0);
    psx_svector v0[NONOSI_PIECES];
    for (int i = 0; i < NONOSI_PIECES; i++) {
        v0[i] = nonosi_piece_velocities[i];
        EXPECT_LT(v0[i].y, 0) << i; // 102 to 200 up, tilted
        EXPECT_GE(v0[i].y, -200) << i;
    }
    run_log r;
    effect_log::run(72, &r);
    int bounced = 0;
    for (int i = 0; i < NONOSI_PIECES; i++) {
        int y = 0, vy = v0[i].y, bounces = 0;
        for (int k = 0; k < 20; k++) {
            y += vy;
            vy += 20;
            if (y > 0) y = 0, vy = -vy, bounces++;
        }
        bounced += bounces > 0;
        EXPECT_EQ(nonosi_piece_offsets[i].y, y) << i;
        EXPECT_EQ(nonosi_piece_velocities[i].y, vy) << i;
        EXPECT_EQ(nonosi_piece_offsets[i].x, 20 * v0[i].x) << i;
    }
    EXPECT_GT(bounced, NONOSI_PIECES / 2);
}

TEST_F(Nonosi, APauseHoldsEverything) {
    give_data();
    const run_log r = expect_paused_run(start_fx_nonosi, 20, 100);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{60, 4}}));
    EXPECT_EQ(glyph_packets(62), 116);
    EXPECT_EQ(r.end, 89);
}

TEST_F(Nonosi, AFullPoolStillStrikes) {
    give_data();
    expect_full_pool_strikes(start_fx_nonosi);
}

// The pool is full when the fifth letter is due: the timeline bursts the glyph in its
// place, so the letters still vanish and the effect ends.
TEST_F(Nonosi, AMissingFifthLetterStillEndsTheLetters) {
    give_data();
    start_fx_nonosi(0x10, 0);
    run_log r;
    effect_log::run(12, &r);
    fill_pool_briefly();
    effect_log::run(88, &r);
    EXPECT_EQ(r.models[13], 4);
    EXPECT_EQ(glyph_packets(52), 116);
    EXPECT_EQ(r.models[54], 1);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{50, 4}}));
    EXPECT_EQ(r.end, 79);
}

// Nothing loaded: the flashes and sparks end at once rather than wait for a table; the
// timelines still strike and end on their frames.
TEST_F(Nonosi, WithoutItsDataItStillStrikesAndEnds) {
    expect_bare_run(start_fx_nonosi, 100, {{50, 4}, {54, 5}, {58, 6}}, 87);
}

TEST(NonosiGlyph, TheCarriedGlyphIsWhole) {
    prim_model_view v{};
    ASSERT_EQ(prim_model_parse(nonosi_glyph, nonosi_glyph_size, &v), 1);
    EXPECT_EQ(nonosi_glyph_size, 2816u);
    EXPECT_EQ(v.size, 2816u);
    EXPECT_EQ(v.vertex_bytes, 480u);
    EXPECT_EQ(v.textured, 0);
    EXPECT_EQ(v.page, 0x20);
    EXPECT_EQ(v.gouraud, 116);
    int lo[3] = {99999, 99999, 99999}, hi[3] = {-99999, -99999, -99999};
    for (size_t at = 0; at < v.vertex_bytes; at += 8)
        for (int c = 0; c < 3; c++) {
            const int x = int16_t(v.vertices[at + 2 * c] | v.vertices[at + 2 * c + 1] << 8);
            lo[c] = std::min(lo[c], x), hi[c] = std::max(hi[c], x);
        }
    EXPECT_EQ((std::vector<int>{lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]}),
              (std::vector<int>{-351, 276, -309, 233, -37, 37}));
    int reds[256] = {};
    for (int t = 0; t < v.gouraud; t++)
        reds[v.gouraud_triangles[20 * t + 8]]++;
    EXPECT_EQ(reds[43], 60);
    EXPECT_EQ(reds[170], 56);
}

} // namespace
