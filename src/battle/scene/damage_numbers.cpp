// Damage numbers and the target pointer: screen sprites of the battle window textures.
#include "battle/scene/damage_numbers.h"

#include <cstring>

#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "battle/rules/gauges.h"
#include "battle/scene/actor.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/stage_draw.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_spr.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"
#include "host/host_device.h"
#include "menu/btlmenu/btlmenu.h"

// Draws flat sprites from the window textures in view coordinates. spawn_damage_number only fills
// a sequence pool slot; step_damage_number then projects the actor's point, damage_number_place
// adds the bounce and keeps it in the view, and damage_sprites splits the value into cells for
// draw_screen_sprite. The target pointer shares just that last stage. Projection frames are kept
// per actor, not per slot, so a second number over the same actor also moves the first one's
// frame.
const int16_t damage_bounce[DAMAGE_FRAMES] = {0, 2, 4, 6, 7, 8, 8, 7, 6, 4, 2};
uint8_t cursor_suppressed;

namespace {

constexpr int32_t SCENE_RUNNING = 4;
constexpr int32_t WINDOW_B = 5, WINDOW_C = 6, WINDOW_D = 7;

// The frame each actor's numbers are projected from, hung on the world frame.
actor_coord g_frames[SCENE_ACTORS];

// w must be at least 2: word 2 is bytes[0] and word 8, the actor, is bytes[12]. Words 0 and 1 are
// the named fields and would index before the array.
int16_t &word(task_slot &s, int32_t w) {
    // Words 1 on live in the slot's own bytes after word 1.
    return *reinterpret_cast<int16_t *>(s.bytes + 2 * (w - 2));
}

int32_t display_scale() {
    return fx_view.scale == 2 ? 2 : 1;
}

} // namespace

// Doubles before testing, so the 256 limits apply to the doubled cell; x and y stay as they are.
// The suffix cell at u 128, v 147 stays in window 5 at scale 1, but at scale 2 becomes 256, 294
// and ends as 0, 38 in window 7.
int32_t screen_sprite_window(int32_t scale, screen_sprite *sprite) {
    screen_sprite &s = *sprite;
    if (scale == 2) {
        s.u *= 2;
        s.v *= 2;
        s.width *= 2;
        s.height *= 2;
    }
    int32_t window = WINDOW_B;
    if (s.u >= 256) {
        s.u -= 256;
        if (s.v >= 256) {
            window = WINDOW_D;
            s.v -= 256;
        }
    } else if (s.v >= 256) {
        window = WINDOW_C;
        s.v -= 256;
    }
    return window;
}

void put_screen_sprite(prim_batch *batch, const screen_sprite &s, uint32_t flags) {
    if (!batch || !batch->vertex_cursor) return;
    const float su = batch->u_scale, sv = batch->v_scale;
    const float x0 = float(s.x), y0 = float(s.y);
    const float x1 = float(s.x + s.width), y1 = float(s.y + s.height);
    const float u0 = float(s.u) * su, v0 = float(s.v) * sv;
    const float u1 = float(s.u + s.width) * su, v1 = float(s.v + s.height) * sv;
    // Corners in the window layer's order (top left, bottom left, top right): the other
    // winding faces away under the window batches' culling and nothing is drawn.
    const host_d3d_tlvertex q[4] = {{x0, y0, 0.1f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, u0, v0},
                                    {x0, y1, 0.1f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, u0, v1},
                                    {x1, y0, 0.1f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, u1, v0},
                                    {x1, y1, 0.1f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, u1, v1}};
    // The copy has to come before prim_batch_advance_page, which moves the batch past this
    // primitive.
    memcpy(batch->vertex_cursor, q, sizeof q);
    // The mode value rides in the primitive's page byte where the batch keeps one.
    const uint8_t mode = (flags & 1) ? 4 : 7;
    if (batch->page_cursor) *batch->page_cursor = mode;
    prim_batch_advance_page(batch);
}

void draw_screen_sprite(int32_t x, int32_t y, int32_t u, int32_t v, int32_t width, int32_t height,
                        uint32_t flags) {
    if (!psx_layers_enabled()) return;
    screen_sprite s = {x, y, u, v, width, height};
    const int32_t window = screen_sprite_window(display_scale(), &s);
    prim_batch *batch = common_effect_texture(window, b3d);
    if (!batch || !prim_batch_begin(1, batch)) return;
    put_screen_sprite(batch, s, flags);
}

// Each glyph is 8 units wide from u 152. 305 gives 152, 176, 152, 192; only the leading zero is
// blanked, so the inner one stays and 3 is returned.
int32_t damage_digits(int32_t value, int16_t out[4]) {
    // A negative value shows as its magnitude; negating in 64 bits keeps INT32_MIN from
    // overflowing.
    uint32_t v = uint32_t(value < 0 ? -int64_t(value) : value) % 10000;
    for (int32_t i = 3; i >= 0; i--) {
        out[i] = int16_t(152 + 8 * (v % 10));
        v /= 10;
    }
    int32_t zeros = 0;
    // Stopping at three zeros keeps the ones digit, so 0 still draws one glyph.
    while (zeros < 3 && out[zeros] == 152) {
        out[zeros] = 0;
        zeros++;
    }
    return 4 - zeros;
}

int32_t damage_sprites(int32_t value, int32_t x, int32_t y, uint32_t flags, int32_t scale,
                       screen_sprite out[5]) {
    // Offsets are multiplied by k here because draw_screen_sprite doubles the cell but not the
    // position.
    const int32_t k = scale == 2 ? 2 : 1;
    int32_t n = 0;
    auto cell = [&](int32_t cx, int32_t cy, int32_t u, int32_t v, int32_t w, int32_t h) {
        out[n++] = {cx, cy, u, v, w, h};
    };
    switch (value) {
    case -3:
        cell(x - 24 * k, y, 32, 234, 32, 10);
        cell(x + 8 * k, y, 32, 244, 18, 10);
        return n;
    case -2:
        cell(x - 16 * k, y, 32, 224, 32, 10);
        return n;
    case -1:
        cell(x - 12 * k, y, 128, 136, 24, 11);
        return n;
    default:
        break;
    }
    int16_t glyphs[4];
    const int32_t digits = damage_digits(value, glyphs);
    // Half the digits' width at 8 units each. With three digits, x 100 and k 1 it is 12: the ones
    // go to 104, the tens to 95 and the hundreds to 86, a spacing of 9 that leaves a gap of one.
    const int32_t half = 4 * digits * k;
    // One unit right of the ones digit; 6 down plus the height of 5 lines its bottom up with the
    // 11-high digits.
    if (flags & 4) cell(x + half + k, y + 6 * k, 128, 147, 15, 5);
    for (int32_t i = 0; i < digits; i++)
        cell(x - 8 * k + half - 9 * k * i, y, glyphs[3 - i], 136, 8, 11);
    return n;
}

void draw_damage_value(int32_t x, int32_t y, int32_t value, uint32_t flags) {
    screen_sprite s[5];
    const int32_t n = damage_sprites(value, x, y, flags, display_scale(), s);
    for (int32_t i = 0; i < n; i++)
        draw_screen_sprite(s[i].x, s[i].y, s[i].u, s[i].v, s[i].width, s[i].height, flags);
}

void damage_number_place(int32_t px, int32_t py, int32_t step, const fx_view_record *view,
                         int32_t out[3]) {
    const bool wide = view->scale == 2;
    const int32_t mx = wide ? 48 : 24, my = wide ? 32 : 16;
    if (step < 0) step = 0;
    if (step >= DAMAGE_FRAMES) step = DAMAGE_FRAMES - 1;
    // The bounce is applied before the limits, so a number near the top edge rests on the margin.
    // With py 100, step 5 gives 100 - 2 * 8 = 84.
    int32_t x = px, y = py - 2 * damage_bounce[step];
    if (x < view->x + mx) x = view->x + mx;
    if (x > view->right - mx) x = view->right - mx;
    if (y < view->y + my) y = view->y + my;
    if (y > view->bottom - my) y = view->bottom - my;
    out[0] = x;
    out[1] = y;
    out[2] = py;
}

int16_t spawn_damage_number(int32_t actor, int32_t value, uint32_t flags) {
    if (actor < 0 || actor >= SCENE_ACTORS) return -1;
    const int16_t slot = add_sequence_task(step_damage_number);
    if (slot < 0) return -1;
    task_slot &s = sequence_tasks.slot[slot];
    s.word1 = 0; // the state
    word(s, DAMAGE_VALUE) = int16_t(value);
    word(s, DAMAGE_ACTOR) = int16_t(actor);
    word(s, DAMAGE_ACTOR + 1) = 0;
    word(s, DAMAGE_FLAGS) = int16_t(flags);
    return slot;
}

void step_damage_number(int32_t slot) {
    if (slot < 0 || slot >= SEQUENCE_TASK_SLOTS) return;
    task_slot &s = sequence_tasks.slot[slot];
    const int32_t actor = word(s, DAMAGE_ACTOR);
    if (actor < 0 || actor >= SCENE_ACTORS) {
        s.word0 = -1;
        return;
    }
    actor_coord &f = g_frames[actor];
    // The first run samples the actor's joint 0 once; later runs reuse that point, so the number
    // does not follow an actor that moves away.
    if (s.word1 == 0) {
        s.word1 = 1;
        word(s, DAMAGE_FRAMES_LEFT) = DAMAGE_FRAMES;
        word(s, DAMAGE_BOUNCE) = 0;
        psx_vector p;
        actor_joint_point(actor, 0, &p);
        f.rot_x = f.rot_y = f.rot_z = 0;
        f.tx = int16_t(p.x);
        f.ty = int16_t(p.y);
        f.tz = int16_t(p.z);
        f.parent = &scene_frames[0];
    }
    // Eleven runs count this down to zero and the twelfth ends the task.
    if (word(s, DAMAGE_FRAMES_LEFT) == 0) {
        s.word0 = -1;
        return;
    }
    compose_frame(&f);
    float_matrix m;
    psx_matrix_to_float_transposed(psx_get_matrix(), &m);
    const float_vector3 origin = {0.0f, 0.0f, 0.0f};
    float_vector4 h, p;
    // A point that fails to project or lies behind the view draws nothing and holds the bounce
    // step, while the frames left below still count down.
    if (mat_project_point(&m, &origin, &h, &p) && h.w > 0.0f) {
        const int32_t step = word(s, DAMAGE_BOUNCE);
        int32_t at[3];
        damage_number_place(int32_t(p.x), int32_t(p.y), step, &fx_view, at);
        const int32_t x = at[0], y = at[1], base = at[2];
        word(s, DAMAGE_X) = int16_t(x);
        word(s, DAMAGE_Y) = int16_t(y);
        word(s, DAMAGE_BASE_Y) = int16_t(base);
        word(s, DAMAGE_BOUNCE) = int16_t(step + 1);
        // Going through uint16_t keeps bit 15 of the stored flags from being sign-extended.
        draw_damage_value(x, y, word(s, DAMAGE_VALUE), uint16_t(word(s, DAMAGE_FLAGS)));
    }
    word(s, DAMAGE_FRAMES_LEFT) = int16_t(word(s, DAMAGE_FRAMES_LEFT) - 1);
}

int32_t target_cursor_sprite(int32_t actor, screen_sprite *out) {
    if (scene_state != SCENE_RUNNING || cursor_hidden || cursor_suppressed) return 0;
    if (actor < 0 || actor >= SCENE_ACTORS) return 0;
    const int16_t x = actor_screen_pos[actor][0], y = actor_screen_pos[actor][1];
    // Both coordinates must be -1 to mean no screen position; a single -1 is an ordinary place.
    if (x == -1 && y == -1) return 0;
    *out = {x + 3, y - 14, 0, 208, 48, 16};
    return 1;
}

void draw_target_cursor(int32_t actor) {
    screen_sprite s;
    if (target_cursor_sprite(actor, &s))
        draw_screen_sprite(s.x, s.y, s.u, s.v, s.width, s.height, 0);
}
