// The four bio spells over the frame-log harness: sounds, hits, the frame they end and what
// they draw, for one target and for several; the bubbles' fade; the fume sheets against
// their grids; the orb's and blob's key shapes patched into a loaded model frame by frame,
// paused or not; a model whose source indices run past the shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effect_log.h"
#include "effects/magic/bio.h"
#include "effects/magic/bio2.h"
#include "effects/magic/bio3.h"
#include "effects/magic/bio4.h"
#include "effects/magic/bio_kit.h"
#include "battle/fx/dispatch.h"
#include "effects/effect_modules.h"
#include "effects/frame/fx_frame.h"
#include "key_shape_model.h"

namespace {

using effect_log::frame_actor;

// Drives the bio spells frame by frame and compares what they log with exact expectations. A spell
// test calls restart(), builds a form's rows with give(), starts the form with a target mask and
// runs frames into a run_log. Other tests wrap a single piece routine in a task of their own, or
// read the shape and sheet tables directly. The set pointers are globals that outlive a test, so
// the fixture clears them both before and after.
class Bio : public effect_log::fixture {
  protected:
    // The model give() falls back on when a test passes null. It belongs to the fixture, so a set
    // pointer left in place after the test would lead to a destroyed model.
    fx_harness::fake_model plain;
    void SetUp() override {
        fixture::SetUp();
        // Puts actor 8 in place for the 0x150 mask, whose bits 4, 6 and 8 name three targets.
        effect_log::place_target(8, 2000, 3000);
        bio_set = bio2_set = bio3_set = bio4_set = nullptr;
    }
    void TearDown() override {
        bio_set = bio2_set = bio3_set = bio4_set = nullptr;
        fixture::TearDown();
    }
    // Sprite rows of 8 one-cell frames; texture rows; the model row's model.
    render_object *rows(const char *kinds, rsd_resource *model) {
        // One letter makes one row, in order, so "mss" gives a model row followed by two sprite
        // rows. A letter other than m, s or t adds nothing.
        for (const char *k = kinds; *k; k++) {
            if (*k == 'm') set.model(model);
            if (*k == 's') set.sprite(fx_harness::batch(1), effect_log::sprite_table(8));
            if (*k == 't') set.sprite(fx_harness::batch(2), nullptr);
        }
        return set.done();
    }
    // Fills the global set that the chosen form reads, so it has to come after restart() and
    // before the form's entry is called. The row order in each string is the order in which the
    // form looks its rows up.
    void give(int module, rsd_resource *model) {
        if (!model) model = &plain.model;
        if (module == 1) bio_set = rows("ss", model);
        if (module == 2) bio2_set = rows("sstttttttt", model);
        if (module == 3) bio3_set = rows("mstttttttt", model);
        if (module == 4) bio4_set = rows("mss", model);
    }
};

using entry = int32_t (*)(uint16_t, int32_t);
// Slot 0 is a null filler so that the module numbers 1 to 4 index the table directly.
constexpr entry ENTRIES[] = {nullptr, start_fx_bio, start_fx_bio2, start_fx_bio3,
                             start_fx_bio4_all};

// Counts the lines that begin with "packet"; rfind with position 0 matches at the start of the
// line and nowhere else.
int packets_in(const std::vector<std::string> &lines) {
    int n = 0;
    for (const std::string &l : lines)
        n += l.rfind("packet", 0) == 0;
    return n;
}

// Expected hits that fall together on one frame. The order of the actors matters, because the
// result is compared with the log as a vector.
std::vector<frame_actor> at(int frame, std::vector<int> actors) {
    std::vector<frame_actor> out;
    for (int a : actors)
        out.push_back({frame, a});
    return out;
}

TEST_F(Bio, EachFormSoundsStrikesDrawsAndEndsOnItsFrames) {
    // Bubbles live 20 frames (25 in the fourth form), puffs 6, the orb 40, sheets 30 (35)
    // frames of 64 + 66 + 65 + 62 quads, the blob 30.
    struct the_case {
        // Bit n of the mask names actor n: 0x10 is actor 4, and 0x70 is actors 4, 5 and 6.
        int module, mask;
        // Sounds are (frame, sound id) pairs and hits are (frame, actor) pairs.
        std::vector<frame_actor> sounds, hits;
        // The end frame, then totals over the whole run. One target of the first form draws 4 * 20
        // + 8 * 6 = 128 quads, and three draw 384. In the fourth form the bubbles and the blob are
        // shared by all targets, so just the puffs multiply: 200 + 78 quads for one target, 200 +
        // 234 for three.
        int end, quads, models, packets;
    } cases[] = {
        {1, 0x10, {{0, 63}}, at(15, {4}), 32, 4 * 20 + 8 * 6, 0, 0},
        {1, 0x70, {{0, 63}}, at(15, {4, 5, 6}), 32, 3 * 128, 0, 0},
        {2, 0x10, {{0, 90}}, at(20, {4}), 36, 5 * 20 + 10 * 6, 0, 30 * 257},
        // Targets four frames apart, each with its sound.
        {2,
         0x150,
         {{0, 90}, {4, 90}, {8, 90}},
         {{20, 4}, {24, 6}, {28, 8}},
         44,
         3 * 160,
         0,
         3 * 30 * 257},
        {3, 0x10, {{0, 90}}, at(30, {4}), 49, 30 * 20, 40, 35 * 257},
        {3, 0x70, {{0, 90}}, at(30, {4, 5, 6}), 49, 3 * 600, 3 * 40, 3 * 35 * 257},
        {4, 0x10, {{5, 82}}, at(25, {4}), 44, 8 * 25 + 13 * 6, 30, 0},
        {4, 0x70, {{5, 82}}, at(25, {4, 5, 6}), 44, 8 * 25 + 3 * 13 * 6, 30, 0},
    };
    for (const the_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.module) + " mask " + std::to_string(c.mask));
        restart();
        give(c.module, nullptr);
        EXPECT_EQ(ENTRIES[c.module](uint16_t(c.mask), 0), 0);
        effect_log::run_log r;
        // Sixty frames reach well past the latest end, 49, so leftover drawing would show in the
        // totals and the reads at frame 50 below stay inside the log.
        effect_log::run(60, &r);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.sum_quads(), c.quads);
        int models = 0;
        for (int m : r.models)
            models += m;
        EXPECT_EQ(models, c.models);
        EXPECT_EQ(packets_in(fx_harness::lines()), c.packets);
        if (c.module == 4) {
            // Dimmed toward dark green by frame 5, back from frame 35 by 40; the colour stays.
            EXPECT_NEAR(r.stage[5], 2048, 1);
            EXPECT_NEAR(r.stage[34], 2048, 1);
            EXPECT_EQ(r.stage[40], 0);
            // The colour is already set on frame 0, before the dimming is complete, and is still
            // set at frame 50; what fades in and out is the level.
            EXPECT_EQ(r.colour[0], (std::array<int, 3>{0, 80, 0}));
            EXPECT_EQ(r.colour[50], (std::array<int, 3>{0, 80, 0}));
        } else {
            EXPECT_EQ(r.stage[20], 0) << "the other forms leave the stage alone";
        }
    }
}

TEST_F(Bio, WithoutDataOrTargetsTheyStillStrikeOrStartNothing) {
    for (int module = 1; module <= 4; module++) {
        SCOPED_TRACE(module);
        restart();
        // Mask 0x20 is actor 5 alone, hence the single hit expected below.
        ENTRIES[module](0x20, 0);
        effect_log::run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits.size(), 1u) << "the hit without the data";
        EXPECT_EQ(r.sum_quads(), 0);
        // The end is set on the first frame that leaves no live task, so a value of 0 or more
        // shows that the tasks finished without their data.
        EXPECT_GE(r.end, 0);
        restart();
        give(module, nullptr);
        // 0xFC00 sets bits 10 to 15 and no lower one, so it names no target. The data is given
        // here, so that its absence can't be the reason nothing starts.
        EXPECT_EQ(ENTRIES[module](0xFC00, 0), 0);
        EXPECT_EQ(effect_tasks.live, 0);
        EXPECT_TRUE(sounds.empty());
    }
}

// The bubble routine on its own: grey 128 to t 10, then down to 13 at t 19 (9 at t 24 in
// the fourth form's 15-frame fade), gone the frame after.
render_object *no_set;
// The bubble writes its draw settings here, and the test reads the grey back from the red
// component.
effect_sprite_draw bubble_record;
void *bubble_cursor;
// A task routine receives just an int32_t, so the fade length reaches test_bubble through this
// global, which must be set before the frames run.
int g_fade;
void test_bubble(int32_t) {
    bio_bubble_run({&no_set, 0, &bubble_record, &bubble_cursor}, g_fade);
}

TEST_F(Bio, ABubbleFadesOverItsLastFramesAndRises) {
    for (int fade : {10, 15}) {
        SCOPED_TRACE(fade);
        restart();
        g_fade = fade;
        bio_piece_data *d = bio_add_piece(test_bubble, 100, 0, 200, 4096, 60);
        ASSERT_NE(d, nullptr);
        std::vector<int> grey;
        // The limit of 40 frames stops the loop if the bubble fails to end; the size check below
        // then fails.
        for (int f = 0; f < 40 && effect_tasks.live; f++) {
            fx_harness::frame();
            // On the frame in which the task ends, the record still holds the previous grey, so
            // reading it then would add an extra entry.
            if (effect_tasks.live) grey.push_back(bubble_record.r);
        }
        // Ten frames at full grey plus the fade: 20 entries for a fade of 10 and 25 for a fade of
        // 15.
        ASSERT_EQ(int(grey.size()), 10 + fade);
        EXPECT_EQ(grey[9], 128);
        EXPECT_EQ(grey[10], 128);
        // The last frame is one fade step above black: 128 / 10 is 12.8, checked as 13, and 128 /
        // 15 is about 8.5, checked as 9.
        EXPECT_EQ(grey.back(), fade == 10 ? 13 : 9);
    }
}

TEST_F(Bio, TheFumeSheetsAreTheirGridsAndRippleOnlyAcross) {
    bio_sheet_set sheets{};
    for (int k = 0; k < BIO_SHEETS; k++) {
        SCOPED_TRACE(k);
        const mesh_blob *m = bio_sheet_rest(&sheets, k);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(mesh_vertex_count(m), BIO_SHEET_VERTICES[k]);
        // All of a sheet's faces sit in section 1; the other three sections must be empty.
        EXPECT_EQ(m->sections[0].count, 0);
        EXPECT_EQ(m->sections[1].count, BIO_SHEET_QUADS[k]);
        EXPECT_EQ(m->sections[2].count + m->sections[3].count, 0);
        EXPECT_EQ(m->sections[0].word, BIO_SHEET_PAGES[k]);
        int lo = 0, hi = 0;
        for (int i = 0; i < mesh_vertex_count(m); i++) {
            psx_svector v;
            mesh_get_vertex(m, i, &v);
            EXPECT_EQ(v.z, 0);
            // Vertices lie on columns 64 units apart, so the 1280 limit below allows at most 20
            // cells across.
            EXPECT_EQ(v.x % 64, 0);
            lo = std::min<int>(lo, v.x), hi = std::max<int>(hi, v.x);
        }
        EXPECT_LE(hi - lo, 1280);
    }
    // An index one past the last sheet, or below 0, gives null rather than a neighbouring sheet.
    EXPECT_EQ(bio_sheet_rest(&sheets, 4), nullptr);
    EXPECT_EQ(bio_sheet_work(&sheets, -1), nullptr);
}

// A sheet task of the test's own: the working copy ripples in x by at most 50 about the
// untouched one; the sheet grows in over 5 frames and shrinks over the last 5 (10 in the
// third form, where the target's scale counts too, up to 32767).
bio_sheet_set g_sheets;
// Set before the task is added, because test_fume reads it on each frame it runs.
bio_fume_form g_form;
void *fume_cursor;
void test_fume(int32_t) {
    bio_fume_run(g_form, &fume_cursor);
}

TEST_F(Bio, ASheetRipplesAcrossAndBreathesInItsEnvelope) {
    struct the_case {
        bio_fume_form form;
        // The life is the sum of the form's 25 and the number after it: 25 + 5 = 30, or 25 + 10 =
        // 35. A scale of 4096 stands for 1.0, so 16384 is four times the size.
        int scale, life;
    } cases[] = {{{&g_sheets, &no_set, 4096, 80, 25, 5, 0}, 4096, 30},
                 {{&g_sheets, &no_set, 4608, 512, 25, 10, 1}, 4096, 35},
                 {{&g_sheets, &no_set, 4608, 512, 25, 10, 1}, 16384, 35}};
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.life * 100000 + c.scale);
        restart();
        g_form = c.form;
        ASSERT_NE(bio_add_fume(test_fume, 2, {0, -500, 3000, 0}, c.scale), nullptr);
        std::vector<int> sx;
        int moved = 0;
        for (int f = 0; f < 40 && effect_tasks.live; f++) {
            fx_harness::frame();
            // Once the task has ended the matrix is left over from the frame before, and recording
            // it would make the life one frame too long.
            if (!effect_tasks.live) break;
            // The x scale of the sheet's matrix carries the envelope; the z scale checked next
            // must stay at 1.0.
            sx.push_back(g_sheets.matrix.m[0][0]);
            EXPECT_EQ(g_sheets.matrix.m[2][2], 4096);
            for (int i = 0; i < BIO_SHEET_VERTICES[2]; i++) {
                psx_svector w, u;
                mesh_get_vertex(&g_sheets.work[2], i, &w);
                mesh_get_vertex(&g_sheets.rest[2], i, &u);
                EXPECT_LE(std::abs(w.x - u.x), 50);
                EXPECT_EQ(w.y, u.y);
                EXPECT_EQ(w.z, u.z);
                moved += w.x != u.x;
            }
        }
        // Without this, a working copy that did not ripple at all would pass the bounds above.
        EXPECT_GT(moved, 0);
        ASSERT_EQ(int(sx.size()), c.life);
        EXPECT_EQ(sx[0], 0) << "grows in from nothing";
        // The expected x scale on frame 10, in 4096ths. The angle 16 * 273 = 4368 is a full turn
        // of 4096 plus 272, whose sine is about 1660. A depth of 80 adds 32 to the base 4096,
        // giving 4128; a depth of 512 adds about 207 to 4608, giving about 4815, or about 19260 at
        // the target scale 16384.
        const int full = c.form.base + (psx_rsin((10 + 6) * 273) * c.form.depth >> 12);
        EXPECT_EQ(sx[10], std::min(full * c.scale >> 12, 32767));
        // Frame 24 is the last one before the shrinking starts, whichever life the case has.
        EXPECT_GT(sx[24], sx.back());
        EXPECT_GT(packets_in(fx_harness::lines()), 0);
    }
}

TEST_F(Bio, TheKeyShapesKeepTheirBounds) {
    double smallest = 1e9, largest = 0;
    for (int i = 0; i < BIO3_VERTICES; i++) {
        const psx_svector &v = bio3_shape(0)[i];
        const double r = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
        smallest = std::min(smallest, r), largest = std::max(largest, r);
    }
    // Smallest and largest both near 662 make shape 0 a sphere about the origin; the tolerance
    // leaves room for whole-number coordinates.
    EXPECT_NEAR(smallest, 662, 1.5);
    EXPECT_NEAR(largest, 662, 1.5);
    largest = 0;
    for (int k = 1; k < BIO3_SHAPES; k++)
        for (int i = 0; i < BIO3_VERTICES; i++) {
            const psx_svector &v = bio3_shape(k)[i];
            largest = std::max(
                largest, std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
        }
    EXPECT_LE(largest, 1604);
    // A lower limit as well as an upper one, so that shapes which failed to grow would not pass.
    EXPECT_GT(largest, 1400);
    EXPECT_EQ(bio3_shape(16), nullptr);
    EXPECT_EQ(bio3_shape(-1), nullptr);

    // The blob: a mound on the ground (up is -y), 1600 by 1250 at first, at most about
    // 3800 by 2000.
    struct box {
        // The bottom starts far above any vertex (up is negative). Starting at 0, a blob floating
        // clear of the ground would still report a bottom of 0.
        int width = 0, top = 0, bottom = -99999;
    };
    auto box_of = [](int k) {
        box b;
        for (int i = 0; i < BIO4_VERTICES; i++) {
            const psx_svector &v = bio4_shape(k)[i];
            // Twice the furthest reach from x = 0, so a vertex at 800 or -800 gives a width of
            // 1600.
            b.width = std::max(b.width, 2 * std::abs(int(v.x)));
            b.top = std::min<int>(b.top, v.y);
            b.bottom = std::max<int>(b.bottom, v.y);
        }
        return b;
    };
    const box first = box_of(0);
    EXPECT_NEAR(first.width, 1600, 2);
    EXPECT_EQ(first.top, -1250);
    EXPECT_EQ(first.bottom, 0);
    for (int k = 1; k < BIO4_SHAPES; k++) {
        const box b = box_of(k);
        EXPECT_LE(b.width, 3850) << k;
        EXPECT_GE(b.top, -2050) << k;
        EXPECT_EQ(b.bottom, 0) << k;
    }
    EXPECT_GT(box_of(14).width, 3500);
    EXPECT_EQ(bio4_shape(15), nullptr);
}

TEST_F(Bio, TheOrbAndBlobTakeTheirKeyShapeEachFrameAndHoldItWhilePaused) {
    struct the_case {
        int module;
        int first_frame; // the frame the reshaped model's counter is 0
        int shapes, vertices;
        const psx_svector *(*shape)(int32_t);
    } cases[] = {{3, 0, BIO3_SHAPES, BIO3_VERTICES, bio3_shape},
                 {4, 5, BIO4_SHAPES, BIO4_VERTICES, bio4_shape}};
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.module);
        restart();
        // The last vertex names a source past the shapes: it keeps its place.
        key_shape_model model({0, 7, c.vertices - 1, c.vertices, 40000});
        give(c.module, &model.model);
        ENTRIES[c.module](0x10, 0);
        // No frame has run yet: starting the form must itself put shape 0 into the model.
        for (size_t j = 0; j < 3; j++)
            EXPECT_TRUE(model.at(j, c.shape(0)[model.sources[j]])) << "shape 0 at the start";
        effect_log::run_log r;
        for (int f = 0; f < c.first_frame + 12; f++) {
            effect_log::run(1, &r);
            const int t = f - c.first_frame;
            // The blob's counter starts on frame 5, so frames 0 to 4 of the fourth form are
            // skipped.
            if (t < 0) continue;
            for (size_t j = 0; j < 3; j++)
                EXPECT_TRUE(model.at(j, c.shape(t % c.shapes)[model.sources[j]])) << f;
            // Vertices 3 and 4 name sources past the table and must stay at their rest x, which
            // key_shape_model sets to the vertex's own index.
            for (size_t j = 3; j < 5; j++)
                EXPECT_EQ(model.vertices[j].x, float(j)) << "source past the shapes";
        }
        // Paused: the same shape, the same draw, every frame; the blob puts its shape back
        // even over a change made meanwhile.
        const int t = 12;
        // The pause byte as the tasks read it, the pool still running them.
        fx_harness::set_paused(1);
        battle_running = 1;
        std::vector<std::string> lines;
        for (int f = 0; f < 3; f++) {
            // Spoils the vertex so that the check for the blob can tell a shape written again on
            // this frame from one merely left in place.
            model.vertices[0].x = 12345;
            effect_log::run(1, &r);
            // Keeps the frame's last drawn line, or an empty string when nothing was drawn. Two
            // empty strings would compare equal, which is why the first is also checked for
            // content.
            lines.push_back(r.lines.back().empty() ? "" : r.lines.back().back());
            if (c.module == 4) EXPECT_TRUE(model.at(0, c.shape(t % c.shapes)[0]));
        }
        EXPECT_EQ(lines[0], lines[2]);
        EXPECT_FALSE(lines[0].empty()) << "it keeps drawing";
        fx_harness::set_paused(0);
        effect_log::run(60, &r);
        // The log's frame count runs on through the pause, so the hit comes at 30 + 3 = 33 for the
        // orb and 25 + 3 = 28 for the blob.
        EXPECT_EQ(r.hits.back().first, (c.module == 3 ? 30 : 25) + 3) << "three frames late";
    }
}

TEST_F(Bio, TheThirdFormGrowsWithItsTarget) {
    // Sizes 256 and 512 give target scales 4096 and 8192.
    std::vector<double> orb;
    for (int size : {256, 512}) {
        restart();
        effect_log::place_target(4, 0, 3000, 8, size);
        give(3, nullptr);
        start_fx_bio3(0x10, 0);
        effect_log::run_log r;
        effect_log::run(16, &r);
        double m00 = 0;
        // Reads the first number of the model's matrix from frame 15's lines; the 6 skips the text
        // "row0 (". With no model line, m00 stays 0.
        for (const std::string &l : r.lines[15])
            if (l.rfind("model", 0) == 0) m00 = std::stod(l.substr(l.find("row0 (") + 6));
        orb.push_back(m00);
    }
    // Rules out zeros, for which the doubling check below would hold without proving anything.
    EXPECT_GT(orb[0], 0.5);
    EXPECT_NEAR(orb[1], 2 * orb[0], 0.01);
}

TEST_F(Bio, APatchOutsideTheShapesLeavesTheVertex) {
    // A key index past the shapes, no shape yet, a source index past them or below 0.
    const host_d3d_lvertex start = {1, 2, 3, 0, 0, 0, 0, 0};
    struct the_case {
        vertex_src_proc patch;
        int key, source;
        bool changes;
    } cases[] = {{fx_bio3_patch_vertex, 5, BIO3_VERTICES - 1, true},
                 {fx_bio3_patch_vertex, 16, 0, false},
                 {fx_bio3_patch_vertex, -1, 0, false},
                 {fx_bio3_patch_vertex, 5, BIO3_VERTICES, false},
                 {fx_bio3_patch_vertex, 5, -1, false},
                 {fx_bio4_patch_vertex, 3, BIO4_VERTICES - 1, true},
                 {fx_bio4_patch_vertex, -1, 0, false},
                 {fx_bio4_patch_vertex, 3, BIO4_VERTICES, false}};
    for (const the_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.source));
        // The orb's callback finds its shape by index and the blob's through a pointer, so a
        // negative key means a bad index for one and a null shape for the other.
        bio3_key_index = c.key;
        bio4_key_shape = c.key < 0 ? nullptr : bio4_shape(c.key);
        host_d3d_lvertex v = start;
        polygon_vector rest = {0, 0, 0};
        c.patch(c.source, &rest, &v);
        EXPECT_EQ(v.x != start.x || v.y != start.y || v.z != start.z, c.changes);
    }
    // Puts both globals back, so that the last case's key does not carry over into another test.
    bio3_key_index = 0;
    bio4_key_shape = nullptr;
}

TEST_F(Bio, TheRegistryStartsTheAllTargetFormAndPreloadsEachForm) {
    // Must come first, since the checks below read what it installs.
    install_effect_modules();
    EXPECT_EQ(start_fx_bio4, start_fx_bio4_all) << "magic 41 on all targets";
    struct the_case {
        uint8_t kind, id;
        effect_loader load;
    } cases[] = {{MAGIC_TYPE, 39, load_fx_bio},
                 {MAGIC_TYPE, 40, load_fx_bio2},
                 {ITEM_TYPE, 38, load_fx_bio2},
                 {MAGIC_TYPE, 41, load_fx_bio3},
                 {ITEM_TYPE, 39, load_fx_bio4}};
    for (const the_case &c : cases) {
        SCOPED_TRACE(int(c.kind) * 1000 + c.id);
        const int32_t row = action_loader_row(c.kind, c.id, 0);
        // Stops the test before a row of 0 or less could be used to index the preload table.
        ASSERT_GT(row, 0);
        EXPECT_EQ(effect_preload_table[row], c.load);
    }
    // The last argument separates the forms that share magic 41: 0 gave the third form's loader
    // above, and 1 gives the fourth's.
    EXPECT_EQ(effect_preload_table[action_loader_row(MAGIC_TYPE, 41, 1)], load_fx_bio4)
        << "the all-target form preloads the blob";
}

} // namespace
