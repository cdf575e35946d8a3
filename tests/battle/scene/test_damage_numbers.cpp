// Damage numbers: the digits and their glyph cells, the special values, the bounce and the
// view margins, the window texture a cell lives in, the sprite's quad and the target
// pointer's conditions.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "battle/rules/gauges.h"
#include "battle/scene/damage_numbers.h"
#include "battle/scene/stage_draw.h"
#include "graphics/dx_graph.h"
#include "host/host_device.h"
#include "menu/btlmenu/btlmenu.h"
#include "menu/menu_layer.h"

namespace {

// Checks how a damage value becomes sprites on the screen, one stage at a time. A value is split
// into glyph cells, the cells are laid out around a centre, and each cell is mapped to a window
// texture and written as a quad into a primitive batch. The sprite tests pass plain values and
// local buffers, while the task and pointer tests work through shared globals, which they set up
// first and partly put back at the end. The small position-and-cell pair below lets a whole number
// be compared in one expectation.
struct placed {
    int32_t x, u;
};

std::vector<placed> digits_of(int32_t value, int32_t x, int32_t scale) {
    // Five slots hold the longest result, four digits and a suffix.
    screen_sprite s[5];
    // The zero before the scale is the flag word, so no suffix sprite comes back and each entry is
    // a digit.
    const int32_t n = damage_sprites(value, x, 100, 0, scale, s);
    std::vector<placed> out;
    for (int32_t i = 0; i < n; i++) {
        EXPECT_EQ(s[i].v, 136);
        EXPECT_EQ(s[i].y, 100);
        out.push_back({s[i].x, s[i].u});
    }
    return out;
}

bool operator==(const placed &a, const placed &b) {
    return a.x == b.x && a.u == b.u;
}

// A glyph cell starts at 152 + 8 * digit, so 7 gives 208. Only the last four digits count: 12345
// shows 2345 and 10000 shows a single 0. Digits are right-aligned in the array, and unused leading
// entries are 0, which differs from 152, the cell of a real zero as in 1005.
TEST(DamageNumbers, DigitsAndLeadingZeros) {
    struct row {
        int32_t value;
        int32_t count;
        int16_t glyphs[4];
    } rows[] = {
        {0, 1, {0, 0, 0, 152}},           {7, 1, {0, 0, 0, 208}},
        {1234, 4, {160, 168, 176, 184}},  {1005, 4, {160, 152, 152, 192}},
        {12345, 4, {168, 176, 184, 192}}, {10000, 1, {0, 0, 0, 152}},
        {90, 2, {0, 0, 224, 152}},
    };
    for (const row &r : rows) {
        int16_t g[4];
        EXPECT_EQ(damage_digits(r.value, g), r.count) << r.value;
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(g[i], r.glyphs[i]) << r.value << " glyph " << i;
    }
}

// The ones digit stands at x + 4 * count - 8 and each further digit 9 to its left. For 1234 at 100
// that is 100 + 16 - 8 = 108, then 99, 90 and 81. At scale 2 the offsets double, so 42 at 200 puts
// the tens at 200 - 18 = 182.
TEST(DamageNumbers, DigitsCentredOnesFirst) {
    EXPECT_EQ(digits_of(7, 100, 1), (std::vector<placed>{{96, 208}}));
    EXPECT_EQ(digits_of(0, 100, 1), (std::vector<placed>{{96, 152}}));
    EXPECT_EQ(digits_of(1234, 100, 1),
              (std::vector<placed>{{108, 184}, {99, 176}, {90, 168}, {81, 160}}));
    // The 640x480 layout doubles every offset.
    EXPECT_EQ(digits_of(42, 200, 2), (std::vector<placed>{{200, 168}, {182, 184}}));
}

TEST(DamageNumbers, SpecialValuesAndTheSuffix) {
    screen_sprite s[5];
    // Negative values pick whole-word cells instead of digits. This one is 24 wide and centred, so
    // it starts at 100 - 12 = 88.
    ASSERT_EQ(damage_sprites(-1, 100, 50, 0, 1, s), 1);
    EXPECT_EQ(s[0].x, 88);
    EXPECT_EQ(s[0].u, 128);
    EXPECT_EQ(s[0].width, 24);
    // At scale 2 the left offset of 16 becomes 32, which gives 68.
    ASSERT_EQ(damage_sprites(-2, 100, 50, 0, 2, s), 1);
    EXPECT_EQ(s[0].x, 68);
    EXPECT_EQ(s[0].v, 224);
    // This value takes two cells: the first starts at 100 - 24 = 76 and the second 32 further on,
    // at 108.
    ASSERT_EQ(damage_sprites(-3, 100, 50, 0, 1, s), 2);
    EXPECT_EQ(s[0].x, 76);
    EXPECT_EQ(s[0].v, 234);
    EXPECT_EQ(s[1].x, 108);
    EXPECT_EQ(s[1].v, 244);
    EXPECT_EQ(s[1].width, 18);
    // Two digits with the suffix: half 8, suffix at x + 9, y + 6, before the digits.
    ASSERT_EQ(damage_sprites(25, 100, 50, 4, 1, s), 3);
    EXPECT_EQ(s[0].x, 109);
    EXPECT_EQ(s[0].y, 56);
    EXPECT_EQ(s[0].u, 128);
    EXPECT_EQ(s[0].v, 147);
    EXPECT_EQ(s[1].x, 100);
    EXPECT_EQ(s[2].x, 91);
}

// Cell coordinates are multiplied by the scale, and a result past 256 moves to another window
// texture with 256 taken off. At scale 2, u 152 and v 136 become 304 and 272, so texture 7 is read
// at 48, 16.
TEST(DamageNumbers, WindowTextureOfACell) {
    struct row {
        int32_t scale, u, v, window, u_out, v_out, w_out;
    } rows[] = {
        {1, 0, 208, 5, 0, 208, 48}, // the pointer in 320x240
        {2, 0, 208, 6, 0, 160, 96}, // 416 - 256 on the third texture
        {1, 200, 136, 5, 200, 136, 8},  {2, 152, 136, 7, 48, 16, 16}, // both past 256: the fourth
        {2, 100, 100, 5, 200, 200, 16},
    };
    for (const row &r : rows) {
        // The width goes in unscaled, because the call rewrites u, v and width in place with
        // scaled values.
        screen_sprite s = {0, 0, r.u, r.v, r.w_out / r.scale, 10};
        EXPECT_EQ(screen_sprite_window(r.scale, &s), r.window) << r.u << "," << r.v;
        EXPECT_EQ(s.u, r.u_out);
        EXPECT_EQ(s.v, r.v_out);
        EXPECT_EQ(s.width, r.w_out);
    }
}

TEST(DamageNumbers, BounceAndViewMargins) {
    const fx_view_record low = {0, 0, 320, 166, 319, 165, 1};
    const fx_view_record high = {0, 0, 640, 332, 639, 331, 2};
    int32_t at[3];
    std::vector<int32_t> heights;
    for (int32_t step = 0; step < DAMAGE_FRAMES; step++) {
        damage_number_place(160, 100, step, &low, at);
        // The difference between the two y values is the height of the bounce at this step,
        // whatever the base position is.
        heights.push_back(at[2] - at[1]);
    }
    EXPECT_EQ(heights, (std::vector<int32_t>{0, 4, 8, 12, 14, 16, 16, 14, 12, 8, 4}));
    damage_number_place(2, 100, 0, &low, at);
    EXPECT_EQ(at[0], 24) << "pushed inside at the left edge";
    // The margins follow the view's scale, its last field: 24 at the sides becomes 48, and the
    // bottom margin here is 32.
    damage_number_place(2, 100, 0, &high, at);
    EXPECT_EQ(at[0], 48);
    damage_number_place(700, 400, 0, &high, at);
    EXPECT_EQ(at[0], 639 - 48);
    EXPECT_EQ(at[1], 331 - 32);
    damage_number_place(100, 5, 5, &low, at);
    EXPECT_EQ(at[1], 16) << "the top margin holds the bounce";
}

TEST(DamageNumbers, TaskLivesElevenFramesAndEnds) {
    reset_task_pools();
    battle_running = 1;
    // Actor number 10 is refused with -1 and no task is made.
    EXPECT_EQ(spawn_damage_number(10, 5, 0), -1);
    const int16_t slot = spawn_damage_number(4, 321, 0);
    ASSERT_GE(slot, 0);
    int32_t runs = 0;
    // The cap of 20 keeps the loop finite should the task not end.
    while (sequence_tasks.live > 0 && runs < 20) {
        run_sequence_tasks();
        runs++;
    }
    EXPECT_EQ(runs, 12) << "eleven drawn frames and the call that ends it";
    reset_task_pools();
}

// Twice the signed area of a quad's first triangle: its winding on the screen.
float first_winding(const host_d3d_tlvertex q[4]) {
    // A cross product of the two edges leaving vertex 0. Its sign tells the winding, so two quads
    // wound alike give a positive product when their results are multiplied.
    return (q[1].sx - q[0].sx) * (q[2].sy - q[0].sy) - (q[1].sy - q[0].sy) * (q[2].sx - q[0].sx);
}

TEST(DamageNumbers, SpriteQuadWindsLikeTheWindowLayersQuads) {
    // The window batches cull the other winding: a sprite wound against the text bars'
    // quads is never seen.
    host_d3d_tlvertex sprite[4], bar[4];
    uint8_t page = 0;
    prim_batch batch = {};
    // Texel coordinates are divided by 256 to reach the 0 to 1 range of the vertices.
    batch.u_scale = batch.v_scale = 1.0f / 256.0f;
    batch.vertex_bytes = int32_t(sizeof sprite);
    batch.vertex_cursor = sprite;
    batch.page_cursor = &page;
    put_screen_sprite(&batch, {100, 50, 48, 16, 16, 22}, 0);
    EXPECT_EQ(batch.vertex_cursor, static_cast<void *>(sprite + 4)) << "passes its primitive";
    EXPECT_EQ(page, 7);
    EXPECT_EQ(batch.page_cursor, &page + 1);
    // The same batch now writes into the second array, so both quads come from identical settings.
    batch.vertex_cursor = bar;
    batch.page_cursor = nullptr;
    menu_put_uv_quad(&batch, 100, 50, 116, 72, 0, 0, 1, 1, -1, 0.1f);
    EXPECT_GT(first_winding(sprite) * first_winding(bar), 0.0f);
    // The four corners and their texels, whatever the order.
    float min_x = 1e9f, max_x = -1e9f, min_v = 1e9f, max_v = -1e9f;
    for (const host_d3d_tlvertex &v : sprite) {
        min_x = std::min(min_x, v.sx);
        max_x = std::max(max_x, v.sx);
        min_v = std::min(min_v, v.tv);
        max_v = std::max(max_v, v.tv);
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(min_x, 100.0f);
    EXPECT_EQ(max_x, 116.0f);
    // The cell starts at v 16 and is 22 high, so its lower edge is 38.
    EXPECT_FLOAT_EQ(min_v, 16.0f / 256.0f);
    EXPECT_FLOAT_EQ(max_v, 38.0f / 256.0f);
    // The first call moved both cursors past their storage, so they are rewound before another
    // sprite is written.
    batch.vertex_cursor = sprite;
    batch.page_cursor = &page;
    put_screen_sprite(&batch, {0, 0, 0, 0, 8, 8}, 1);
    EXPECT_EQ(page, 4) << "flag bit 0 picks mode 4";
}

// The pointer sits 3 right of and 14 above the actor's screen position: 120, 80 gives 123, 66.
// Each refusal below changes one condition and puts it back before the next, so each zero has a
// single cause.
TEST(TargetCursor, DrawnOnlyWhileRunningAndShown) {
    screen_sprite s;
    scene_state = 4;
    cursor_hidden = cursor_suppressed = 0;
    actor_screen_pos[5][0] = 120;
    actor_screen_pos[5][1] = 80;
    ASSERT_EQ(target_cursor_sprite(5, &s), 1);
    EXPECT_EQ(s.x, 123);
    EXPECT_EQ(s.y, 66);
    EXPECT_EQ(s.u, 0);
    EXPECT_EQ(s.v, 208);
    EXPECT_EQ(s.width, 48);
    EXPECT_EQ(s.height, 16);
    actor_screen_pos[6][0] = actor_screen_pos[6][1] = -1;
    EXPECT_EQ(target_cursor_sprite(6, &s), 0) << "no pointer position";
    EXPECT_EQ(target_cursor_sprite(12, &s), 0);
    cursor_hidden = 1;
    EXPECT_EQ(target_cursor_sprite(5, &s), 0);
    cursor_hidden = 0;
    cursor_suppressed = 1;
    EXPECT_EQ(target_cursor_sprite(5, &s), 0);
    cursor_suppressed = 0;
    scene_state = 3;
    EXPECT_EQ(target_cursor_sprite(5, &s), 0);
    scene_state = 0;
}

} // namespace
