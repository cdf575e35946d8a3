// The funnel mesh is one module-wide set of rings, spokes and ring colours that the swell
// reshapes and the funnel and swirl draw, every cell a textured gouraud quad built in the
// packet work buffer. Heights are asked in battle space; a grain's point, held in the
// effect frame, is taken there first, so that it starts on the ring beneath it.
#include "effects/enemy/weapon2.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *weapon2_set;
// -1 while no floor capture is held; layer_texture then gives null.
int32_t weapon2_layer = -1;
// How far the funnel is open, in 4096ths. It scales the drawn mesh, the funnel's texture reach and
// the distance at which grains start, and weapon2_funnel_height divides it out again.
int32_t weapon2_depth_scale;
psx_svector weapon2_vertices[WEAPON2_RINGS][WEAPON2_SPOKES];
uint32_t weapon2_ring_colours[WEAPON2_RINGS];

const int16_t WEAPON2_CAMERA_SCRIPT[] = {
    0x0089, 4,      0x0049, 4,      0x0041, -3000,  -7000,  10000, 0x0081, 0,      0,
    1000,   0x0040, 30,     0x0080, 30,     0x0042, 60,     -8000, -3000,  -2000,  0x0082,
    60,     0,      1000,   0,      0x0042, 35,     -10000, -5000, -2000,  0x0082, 35,
    0,      0,      0,      0x0040, 10,     0x0080, 10,     -1};
const int32_t WEAPON2_CAMERA_WORDS = int32_t(sizeof WEAPON2_CAMERA_SCRIPT / sizeof(int16_t));

namespace {

constexpr int32_t CELLS = (WEAPON2_RINGS - 1) * WEAPON2_SPOKES;
// Tasks added at main frame 5 count to 120 on their own, and MAIN_LAST is 5 + 120, so the floor
// layer is given back as the funnel finishes closing. Change the three together.
constexpr int32_t OPEN_FRAMES = 30, CLOSE_FROM = 90, SHUT = 120, MAIN_START = 5, MAIN_LAST = 125;
constexpr uint32_t REST_COLOUR = 0x3c808080;
constexpr uint16_t GROUND_PAGE = 302, SWIRL_PAGE = 172, SWIRL_PALETTE = 0x3ff0;
constexpr uint32_t GRIT_COLOUR = 0x28408080; // r 0x80, g 0x80, b 0x40, flat quad
constexpr uint32_t PRESENT = 0x80, HIDE_MODEL = 0x02, OWN_DRAW = 0x04, MOVED = 0x10;
constexpr int32_t PARTY_MASK = 7;

psx_svector effect_angles;
psx_matrix effect_matrix;
// Camera times effect_matrix, remade whenever fx_weapon2_main runs; the drawing tasks take it from
// here.
psx_matrix draw_matrix;
uint16_t weapon2_mask;
const psx_matrix LAYER_VIEW = {{{1024, 0, 0}, {0, 0, -2048}, {0, 1024, 0}}, {0, 0, 8192}};
psx_matrix layer_placement = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
psx_matrix layer_matrix;
psx_svector swirl_angles[2], drag_spin;
uint16_t swirl_uv[CELLS][4];
effect_model_draw shadow_record{};
void *weapon2_cursor;
camera_script_player weapon2_camera = {&CAMERA_FORM_ENEMY_JOINT, {}, {}, nullptr, 0, nullptr};

camera_ease_form ease_form(void) {
    return CAMERA_FORM_ENEMY_JOINT.ease;
}

// fx_weapon2_seize fills in just the actor; start_actor fills the rest on the task's frame 0.
struct actor_task {
    int16_t actor;     // 2 (the slot's word 0 ends the task)
    int16_t saved[4];  // 3-6: x, y, z and the word after
    int16_t turned[4]; // 7-10: x, facing, z and the word after
    int16_t flags;     // 11: the draw-flag byte at the start
};
struct grain_task {
    psx_svector position; // 2-5, in the effect frame
    int16_t pad;          // 6
    int16_t speed;        // 7
};

// The top byte 0x3c is the packet code of an opaque textured gouraud quad. The grey is masked, not
// clamped, so a value outside 0 to 255 would wrap.
uint32_t grey_word(int32_t v) {
    const uint32_t g = uint32_t(v) & 0xFF;
    return g | g << 8 | g << 16 | 0x3c000000;
}

// Texture radius of ring i's inner (0) or outer (1) edge.
int32_t texture_radius(int32_t i, int32_t outer) {
    // The outermost edge stops at 63 because 64 would not fit a byte: 128 + (64 * 4096 >> 11) is
    // 256 and wraps to 0, while 63 gives 254.
    if (!outer) return 4 * i;
    return i == WEAPON2_RINGS - 2 ? 63 : 4 * i + 4;
}

void put_colour(uint8_t *at, uint32_t word, uint8_t code) {
    at[0] = uint8_t(word);
    at[1] = uint8_t(word >> 8);
    at[2] = uint8_t(word >> 16);
    at[3] = code;
}

// The cell's corners, in packet order: (i, j), (i, j + 1), (i + 1, j), (i + 1, j + 1).
void cell_corners(int32_t i, int32_t j, const psx_svector **out) {
    const int32_t k = (j + 1) % WEAPON2_SPOKES;
    out[0] = &weapon2_vertices[i][j];
    out[1] = &weapon2_vertices[i][k];
    out[2] = &weapon2_vertices[i + 1][j];
    out[3] = &weapon2_vertices[i + 1][k];
}

// False when the GTE flags a saturated depth or an overflowing perspective divide, as with a
// corner too close to the eye; the whole cell is then left out. draw_cell leaves the packet's
// positions zero, so this projection has to come before it for the same cell.
int32_t project_cell(int32_t i, int32_t j) {
    const psx_svector *c[4];
    cell_corners(i, j, c);
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers4(c[0], c[1], c[2], c[3], &screen, &flag);
    return (flag & 0x60000) == 0;
}

// Works on a copy, so the caller's matrix stays as it was. The scale changes the rotation part and
// not the translation, so the mesh grows about its own centre.
void make_scaled_current(const psx_matrix &m) {
    psx_matrix s = m;
    const psx_vector k = {weapon2_depth_scale, weapon2_depth_scale, weapon2_depth_scale};
    psx_scale_matrix(&s, &k);
    psx_set_rot_matrix(&s);
    psx_set_trans_matrix(&s);
    psx_update_transform();
}

prim_batch *layer_texture(void) {
    return weapon2_layer >= 0 && fx_world.layer_object ? fx_world.layer_object(weapon2_layer)
                                                       : nullptr;
}

void draw_cell(const uint32_t *colours, const uint8_t *codes, const uint16_t *uv, uint16_t palette,
               uint16_t page) {
    uint8_t *p = psx_get_prim_buffer();
    std::memset(p, 0, 52);
    // Twelve words follow the tag, 52 bytes in all: colour, position and texture word for each
    // corner. Palette and page take the upper halves of the first two texture words.
    put_le32(p, 0x0c000000);
    for (int32_t v = 0; v < 4; v++) {
        put_colour(p + 4 + 12 * v, colours[v], codes[v]);
        put_le16(p + 12 + 12 * v, uv[v]);
    }
    put_le16(p + 14, palette);
    put_le16(p + 26, page);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
}

// Draws the captured floor on the mesh. The texture radius is scaled along with the mesh, so an
// opening funnel uncovers more of the picture instead of stretching it.
void fx_weapon2_draw_funnel(const psx_matrix &m) {
    make_scaled_current(m);
    const int32_t depth = weapon2_depth_scale;
    const bool halve = fx_view.scale != 2;
    prim_batch *ground = layer_texture();
    for (int32_t i = 0; i + 1 < WEAPON2_RINGS; i++)
        for (int32_t j = 0; j < WEAPON2_SPOKES; j++) {
            if (!project_cell(i, j)) continue;
            uint16_t uv[4];
            for (int32_t v = 0; v < 4; v++) {
                const int32_t r = texture_radius(i, v >= 2);
                const int32_t a = (j + (v & 1)) * 256;
                // At full scale and radius 63, u reaches 127 and w 254, which fits the 128 by 255
                // capture. The 64 by 128 capture taken at other view scales needs both halved.
                int32_t u = 64 + ((r * psx_rsin(a) >> 12) * depth >> 12);
                int32_t w = 128 + ((r * psx_rcos(a) >> 11) * depth >> 12);
                if (halve) u >>= 1, w >>= 1;
                uv[v] = uint16_t((u & 0xFF) | (w & 0xFF) << 8);
            }
            const uint32_t colours[4] = {weapon2_ring_colours[i], weapon2_ring_colours[i],
                                         weapon2_ring_colours[i + 1], weapon2_ring_colours[i + 1]};
            const uint8_t codes[4] = {uint8_t(weapon2_ring_colours[i] >> 24), 0, 0, 0};
            psx_bind_texture(15, 4, ground);
            psx_bind_texture(15, 1, ground);
            draw_cell(colours, codes, uv, 0, GROUND_PAGE);
        }
    weapon2_cursor = psx_get_prim_buffer();
}

// Draws the same mesh with weapon2_set's texture, the ring colours pulled toward black by cue: 0
// leaves them, 4096 gives black. Inner corners take ring i's colour and outer ones ring i + 1's,
// so the shade runs on across neighbouring rings.
void fx_weapon2_draw_swirl(const psx_matrix &m, int32_t cue) {
    make_scaled_current(m);
    for (int32_t i = 0; i + 1 < WEAPON2_RINGS; i++)
        for (int32_t j = 0; j < WEAPON2_SPOKES; j++) {
            if (!project_cell(i, j)) continue;
            psx_set_far_color(0, 0, 0);
            uint8_t inner[3], outer[3];
            const uint8_t ci[3] = {uint8_t(weapon2_ring_colours[i]),
                                   uint8_t(weapon2_ring_colours[i] >> 8),
                                   uint8_t(weapon2_ring_colours[i] >> 16)};
            const uint8_t co[3] = {uint8_t(weapon2_ring_colours[i + 1]),
                                   uint8_t(weapon2_ring_colours[i + 1] >> 8),
                                   uint8_t(weapon2_ring_colours[i + 1] >> 16)};
            psx_depth_cue(ci, cue, inner);
            psx_depth_cue(co, cue, outer);
            const uint32_t a =
                uint32_t(inner[0]) | uint32_t(inner[1]) << 8 | uint32_t(inner[2]) << 16;
            const uint32_t b =
                uint32_t(outer[0]) | uint32_t(outer[1]) << 8 | uint32_t(outer[2]) << 16;
            const uint32_t colours[4] = {a, a, b, b};
            const uint8_t codes[4] = {0x3e, 0, 0, 0};
            psx_bind_texture(15, 4, render_object_get_batch(0, weapon2_set));
            psx_bind_texture(15, 1, render_object_get_batch(1, weapon2_set));
            draw_cell(colours, codes, swirl_uv[i * WEAPON2_SPOKES + j], SWIRL_PALETTE, SWIRL_PAGE);
        }
    weapon2_cursor = psx_get_prim_buffer();
}

void fx_weapon2_request_layer(const psx_matrix &m, int32_t x, int32_t y, int32_t w, int32_t h) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    if (!fx_world.capture_floor) return;
    const fx_floor_capture request = {&m, x, y, w, h, {0, 12}, 4};
    weapon2_layer = fx_world.capture_floor(&request);
}

void fx_weapon2_capture_ground(void) {
    const bool large = fx_view.scale == 2;
    layer_placement.m[0][0] = effect_matrix.m[0][0];
    layer_placement.m[2][2] = effect_matrix.m[0][0];
    // With the zero angles and the -2000 set at the start, this gives 2000.
    layer_placement.t[2] = effect_angles.y == 0 ? -effect_matrix.t[2] : effect_matrix.t[2];
    psx_comp_matrix(&LAYER_VIEW, &layer_placement, &layer_matrix);
    fx_weapon2_request_layer(layer_matrix, fx_view.x, fx_view.y, large ? 128 : 64,
                             large ? 255 : 128);
}

void fx_weapon2_swell(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t n = s.word1;
    // Setup frame. It counts up even while paused, or the capture and the build would be repeated
    // on each paused frame.
    if (n == 0) {
        fx_weapon2_capture_ground();
        weapon2_build_funnel();
        s.word1++;
        return;
    }
    if (n >= SHUT) {
        fx_end(s);
        return;
    }
    if (n < OPEN_FRAMES) {
        // The open share: 2048 at n = 15. Eased, it takes the height from 0 toward 1000 and the
        // inner grey from 128 toward 48, while the outer grey stays 128.
        const int32_t t = n * 4096 / OPEN_FRAMES;
        weapon2_depth_scale = t;
        const int32_t e = ease_curve(t, 0x03FF, ease_form());
        weapon2_shape_funnel(e * 1000 >> 12, (e * -80 >> 12) + 128, 128);
    } else if (n < CLOSE_FROM) {
        // The mesh keeps the shape of the last opening frame; just the scale is set to full.
        weapon2_depth_scale = 4096;
    } else {
        // Closing runs the ramp backwards without the ease: at n = 105, t is 2048, the height 500
        // and the inner grey 88.
        const int32_t t = (SHUT - n) * 4096 / OPEN_FRAMES;
        weapon2_depth_scale = t;
        weapon2_shape_funnel(t * 1000 >> 12, (t * -80 >> 12) + 128, 128);
    }
    if (!fx_paused()) s.word1++;
}

void fx_weapon2_funnel(int32_t) {
    task_slot &s = fx_running_slot();
    if (s.word1 >= SHUT) {
        fx_end(s);
        return;
    }
    fx_weapon2_draw_funnel(draw_matrix);
    if (!fx_paused()) s.word1++;
}

void fx_weapon2_swirl(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t n = s.word1;
    if (n >= SHUT) {
        fx_end(s);
        return;
    }
    // Falls from 4096 to 0, holds, then climbs back. The cue follows it between 4096 and 2048, so
    // the swirl comes out of black to half brightness and sinks again: at n = 15, g is 2048 and
    // cue 3072.
    const int32_t g = n < OPEN_FRAMES  ? 4096 - n * 4096 / OPEN_FRAMES
                      : n < CLOSE_FROM ? 0
                                       : (n - CLOSE_FROM) * 4096 / OPEN_FRAMES;
    const int32_t cue = 4096 + ((g - 4096) * 2048 >> 12);
    for (int32_t k = 0; k < 2; k++) {
        psx_matrix r{}, m{};
        psx_rot_matrix(&swirl_angles[k], &r);
        r.t[0] = r.t[1] = r.t[2] = 0;
        psx_comp_matrix(&draw_matrix, &r, &m);
        fx_weapon2_draw_swirl(m, cue);
        // A turn is 4096, so the two copies go round in 16 and 32 frames.
        swirl_angles[k].y = int16_t(swirl_angles[k].y + (k == 0 ? 256 : 128));
    }
    if (!fx_paused()) s.word1++;
}

// A grain lives 15 frames: a plain opaque square for 10, then for 5 a semi-transparent one (code
// 0x2a) cued toward the far colour. A pause still draws it but stops its motion and age.
void fx_weapon2_grain(int32_t) {
    task_slot &s = fx_running_slot();
    grain_task &g = fx_own<grain_task>();
    const int32_t n = s.word1;
    if (n >= 15) {
        fx_end(s);
        return;
    }
    uint32_t colour = GRIT_COLOUR & 0xFFFFFF;
    uint8_t code = 0x28;
    if (n >= 10) {
        const uint8_t grit[3] = {0x80, 0x80, 0x40};
        uint8_t out[3];
        psx_depth_cue(grit, (n - 10) * 4096 / 5, out);
        colour = uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16;
        code = 0x2a;
    }
    psx_set_rot_matrix(&draw_matrix);
    psx_set_trans_matrix(&draw_matrix);
    psx_update_transform();
    uint32_t xy[3];
    int32_t screen = 0, flag = 0;
    // One point is wanted, so it is passed three times and vertex 0 is read back. h[3] becomes a
    // divisor below, hence the test that it is above zero.
    psx_rot_trans_pers3_sxy(&g.position, &g.position, &g.position, &xy[0], &xy[1], &xy[2], &screen,
                            &flag);
    float h[4];
    psx_gte_get_vertex(0, h);
    if (!(flag & 0x60000) && h[3] > 0.0f) {
        const int16_t x = int16_t(xy[0]), y = int16_t(xy[0] >> 16);
        const int16_t xs[4] = {x, int16_t(x + 2), x, int16_t(x + 2)};
        const int16_t ys[4] = {y, y, int16_t(y + 2), int16_t(y + 2)};
        // The square is 2 by 2 pixels on the screen, so its four corners share the point's depth.
        const float z = psx_gte_screen_vertex(0)->z, rhw = 1.0f / h[3];
        fx_fill_flat_quad(&fx_shared_packet, code, colour, xs, ys);
        reinterpret_cast<uint8_t *>(&fx_shared_packet)[3] = 5;
        psx_set_2d_quad(z, rhw, z, rhw, z, rhw, z, rhw);
        fx_draw_prim(&fx_shared_packet.head);
    }
    if (fx_paused()) return;
    s.word1++;
    const psx_svector turn = {0, 128, 0, 0};
    psx_matrix r{};
    psx_rot_matrix(&turn, &r);
    // The rotation writes back into position, so the lifted point is a copy. A grain circles the
    // effect frame's origin by 1/32 of a turn a frame, and its upward (negative) speed loses an
    // eighth each time: -200, -175, -154.
    const psx_svector up = {g.position.x, int16_t(g.position.y + g.speed), g.position.z, 0};
    psx_apply_matrix_sv(&r, &up, &g.position);
    g.speed = int16_t(g.speed * 3584 >> 12);
}

void fx_weapon2_grit(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t n = s.word1;
    if (n >= SHUT) {
        fx_end(s);
        return;
    }
    // A grain costs 256, and a remainder below that is dropped, not carried over. At n = 10 the
    // rate is 255 and none starts; at n = 11 it is 281 and one does. The open funnel gives three a
    // frame.
    int32_t rate = n < OPEN_FRAMES  ? (n * 4096 / OPEN_FRAMES * 768) >> 12
                   : n < CLOSE_FROM ? 768
                                    : ((4096 - (n - CLOSE_FROM) * 4096 / OPEN_FRAMES) * 768) >> 12;
    while (rate >= 256) {
        grain_task *g = fx_add<grain_task>(fx_weapon2_grain);
        const int32_t angle = host_rand() & 0xFFF;
        const int32_t distance = weapon2_depth_scale * (host_rand() & 0xFFF) >> 12;
        const int16_t x = int16_t(psx_rsin(angle) * distance >> 12);
        const int16_t z = int16_t(psx_rcos(angle) * distance >> 12);
        // The point is the effect frame's: its battle z is moved by the effect's translation.
        const int16_t y = int16_t(weapon2_funnel_height(x, z + effect_matrix.t[2]));
        const int16_t speed = int16_t(-(host_rand() % 100 + 200));
        // The null test waits until here, so the loop uses up its random numbers and its rate even
        // when no task could be added.
        if (g) *g = {{x, y, z, 0}, 0, speed};
        rate -= 256;
    }
    s.word1++;
}

void draw_shadow(int32_t actor, int16_t saved_y) {
    rsd_resource *model = fx_world.shadow_model ? fx_world.shadow_model(1) : nullptr;
    psx_matrix placed{};
    if (!model || !fx_actor_shadow_matrix(actor, saved_y, &placed)) return;
    psx_set_rot_matrix(&placed);
    psx_set_trans_matrix(&placed);
    shadow_record.model = model;
    weapon2_cursor = draw_effect_model(&shadow_record, nullptr, 12, weapon2_cursor);
}

// The height goes onto the saved y, not the current one, so it does not pile up from frame to
// frame. t.flags dates from before start_actor raised MOVED, so an actor that already had the bit
// gets no shadow here.
void fx_weapon2_follow_ground(fx_actor &a, int32_t actor, const actor_task &t) {
    a.y = int16_t(t.saved[1] + weapon2_funnel_height(a.x, a.z));
    if (!(uint32_t(t.flags) & MOVED)) draw_shadow(actor, t.saved[1]);
}

actor_task *start_actor(fx_actor &a) {
    actor_task &t = fx_own<actor_task>();
    t.saved[0] = a.x, t.saved[1] = a.y, t.saved[2] = a.z, t.saved[3] = 0;
    t.turned[0] = a.rot_x, t.turned[1] = a.facing, t.turned[2] = a.rot_z, t.turned[3] = 0;
    t.flags = int16_t(a.state_flags & 0xFF);
    a.state_flags |= MOVED;
    return &t;
}

// Carries an untargeted actor on the mesh. Frame 119 puts back y and the saved OWN_DRAW and MOVED
// bits; the ride leaves x and z alone, so they need no restoring. If the actor is gone, the task
// just ends.
void fx_weapon2_ride(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    actor_task &t = fx_own<actor_task>();
    fx_actor *a = fx_actor_of(t.actor);
    const int32_t n = s.word1;
    if (!a || n >= SHUT) {
        fx_end(s);
        return;
    }
    if (n == 0) {
        start_actor(*a);
    } else {
        fx_weapon2_follow_ground(*a, t.actor, t);
        if (n == SHUT - 1) {
            a->y = t.saved[1];
            a->state_flags =
                (a->state_flags & ~(OWN_DRAW | MOVED)) | (uint32_t(t.flags) & (OWN_DRAW | MOVED));
        }
    }
    s.word1++;
}

// Frames 1 to 14 ride the mesh, 15 to 74 circle the centre after a hit event on frame 15, 75 to 89
// fade, and frame 90 puts position and angles back and ends the task.
void fx_weapon2_drag(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    actor_task &t = fx_own<actor_task>();
    fx_actor *a = fx_actor_of(t.actor);
    const int32_t n = s.word1;
    if (!a) {
        fx_end(s);
        return;
    }
    if (n == 0) {
        start_actor(*a);
    } else if (n < 90) {
        fx_weapon2_follow_ground(*a, t.actor, t);
        if (n >= 15 && n < 75) {
            const int32_t g = n - 15;
            if (g == 0) queue_hit_event(t.actor);
            const int32_t tt = g * 4096 / 60;
            const int32_t e = ease_curve(tt, -0x02FF, ease_form());
            // The spin speeds up as the drag goes on: at g = 30, tt is 2048 and the step 128; at g
            // = 59 it is 251.
            drag_spin.y = int16_t(drag_spin.y + (tt * 256 >> 12));
            psx_matrix r{};
            psx_rot_matrix(&drag_spin, &r);
            const int32_t ez = effect_matrix.t[2];
            // Worked out afresh from the saved position each frame, so rounding does not build up.
            // The whirl's centre lies at z = ez, so ez comes off before the turn and goes back on
            // after it.
            const psx_svector in = {int16_t(t.saved[0] * (4096 - e) >> 12), 0,
                                    int16_t((t.saved[2] - ez) * (4096 - e) >> 12), 0};
            psx_svector out{};
            psx_apply_matrix_sv(&r, &in, &out);
            a->x = out.x;
            a->z = int16_t(out.z + ez);
            a->facing = int16_t(a->facing + 256);
        } else if (n >= 75) {
            const int32_t h = n - 75;
            a->colour[0] = a->colour[1] = a->colour[2] = 0;
            a->pulse = h * 4096 / 15;
            if (fx_world.mark_fading) fx_world.mark_fading(t.actor);
            a->facing = int16_t(a->facing + 256);
        }
    } else {
        a->x = t.saved[0], a->y = t.saved[1], a->z = t.saved[2];
        a->rot_x = t.turned[0], a->facing = t.turned[1], a->rot_z = t.turned[2];
        // The target is back in place but keeps these bits after the effect; fx_weapon2_seize
        // passes over an actor that has either one.
        a->state_flags |= HIDE_MODEL | OWN_DRAW;
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_weapon2_seize(int16_t actor, int16_t) {
    const fx_actor *a = fx_actor_of(actor);
    if (!a || !(a->state_flags & PRESENT) || (a->state_flags & (HIDE_MODEL | OWN_DRAW))) return;
    // A mask of 5 drags actors 0 and 2 and lets actor 1 ride.
    actor_task *t =
        fx_add<actor_task>(weapon2_mask >> actor & 1 ? fx_weapon2_drag : fx_weapon2_ride);
    if (t) t->actor = actor;
}

void fx_weapon2_main(int32_t) {
    // Done before the held test, so the drawing tasks keep following the camera while the timeline
    // stands still.
    psx_comp_matrix(fx_camera(), &effect_matrix, &draw_matrix);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f == MAIN_START) {
        fx_add_task(fx_weapon2_swell);
        fx_add_task(fx_weapon2_swirl);
        fx_add_task(fx_weapon2_funnel);
        // The whole party mask is offered, not just the targets; fx_weapon2_seize looks at the
        // target mask itself.
        for_each_target_timed(PARTY_MASK, 0, 0, fx_weapon2_seize);
        fx_add_task(fx_weapon2_grit);
        play_effect_sound('"', 64, 261, 383, 638);
    }
    if (f == MAIN_LAST) {
        cursor_hidden = 0;
        fx_end(s);
        play_effect_sound('"', 64, 0, 0, 0);
        if (weapon2_layer >= 0 && fx_world.free_layer) fx_world.free_layer(weapon2_layer);
        // Back to -1, so layer_texture cannot ask for a layer already given back.
        weapon2_layer = -1;
        return;
    }
    s.word1++;
}

void begin_fx_weapon2(uint16_t mask, int32_t actor) {
    weapon2_mask = mask;
    // Just the z translation is set here; x and y rely on start_fx_weapon2 having cleared the
    // matrix first.
    effect_matrix.t[2] = -2000;
    psx_rot_matrix_yxz(&effect_angles, &effect_matrix);
    psx_comp_matrix(fx_camera(), &effect_matrix, &draw_matrix);
    start_camera_script(&weapon2_camera, WEAPON2_CAMERA_SCRIPT, size_t(WEAPON2_CAMERA_WORDS),
                        &effect_matrix, int16_t(actor));
    fx_add_task(fx_weapon2_main);
    cursor_hidden = 1;
}

} // namespace

// Lays the rings out flat, 256 apart with the last at 4032. The swirl's coordinates are worked out
// once at full size, so its picture stretches with the mesh, unlike the funnel's. The scale is
// left at 0 until the swell's next frame sets it.
void weapon2_build_funnel(void) {
    for (int32_t i = 0; i < WEAPON2_RINGS; i++) {
        const int32_t radius = i < WEAPON2_RINGS - 1 ? 256 * i : 4032;
        for (int32_t j = 0; j < WEAPON2_SPOKES; j++) {
            const int32_t a = j * 256;
            weapon2_vertices[i][j] = {int16_t(radius * psx_rsin(a) >> 12), 0,
                                      int16_t(-(radius * psx_rcos(a)) >> 12), 0};
        }
        weapon2_ring_colours[i] = REST_COLOUR;
    }
    for (int32_t i = 0; i + 1 < WEAPON2_RINGS; i++)
        for (int32_t j = 0; j < WEAPON2_SPOKES; j++)
            for (int32_t v = 0; v < 4; v++) {
                const int32_t r = texture_radius(i, v >= 2);
                const int32_t a = (j + (v & 1)) * 256;
                const int32_t u = 128 + (r * psx_rsin(a) >> 11);
                const int32_t w = 128 + (r * psx_rcos(a) >> 11);
                swirl_uv[i * WEAPON2_SPOKES + j][v] = uint16_t((u & 0xFF) | (w & 0xFF) << 8);
            }
    weapon2_depth_scale = 0;
}

// Here a is the height, b the inner grey and c the outer grey. The last ring is skipped and keeps
// y 0 and REST_COLOUR, so the rim stays level with the floor.
void weapon2_shape_funnel(int32_t a, int32_t b, int32_t c) {
    const int32_t k = a * 4096 / 1000;
    for (int32_t i = 0; i < WEAPON2_RINGS - 1; i++) {
        const int32_t d = ease_curve(i * 4096 / 15, -0x03FF, ease_form());
        for (psx_svector &v : weapon2_vertices[i])
            v.y = int16_t(a * (4096 - d) >> 12);
        // k is a as a share of 1000, in 4096ths. With a 1000, b 48, c 128 and d 2048 the grey is
        // 48 + 40 = 88.
        weapon2_ring_colours[i] = grey_word(b + (((c - b) * (k * d >> 12)) >> 12));
    }
}

// Rings lie 256 apart, so distance / 64 makes 4 units a ring once the scale is divided out. At
// full scale 640 gives r = 10: ring 2, halfway to ring 3. At scale 2048 a distance of 320 gives
// the same. Spoke 0 is enough, as a ring is level.
int32_t weapon2_funnel_height(int32_t x, int32_t z) {
    // A closed funnel has no height, and the division below needs a scale other than 0.
    if (weapon2_depth_scale == 0) return 0;
    const int32_t dz = z - effect_matrix.t[2];
    int32_t r = psx_sqrt(x * x + dz * dz) / 64;
    r = r * 4096 / weapon2_depth_scale;
    const int32_t k = r / 4;
    // Past the last pair of rings the floor is flat; the test also keeps k + 1 inside the mesh.
    if (k >= WEAPON2_RINGS - 1) return 0;
    const int32_t y0 = weapon2_vertices[k][0].y, y1 = weapon2_vertices[k + 1][0].y;
    const int32_t f = (r % 4) * 4096 / 4;
    return y0 + ((y1 - y0) * f >> 12);
}

void load_fx_weapon2(void) {
    fx_load_module(&weapon2_set, "WEAPON/WEAPON2");
}

int32_t start_fx_weapon2(uint16_t targets, int32_t actor) {
    weapon2_cursor = psx_get_prim_buffer();
    effect_angles = {0, 0, 0, 0};
    std::memset(&effect_matrix, 0, sizeof effect_matrix);
    load_fx_weapon2();
    begin_fx_weapon2(targets, actor);
    return 0;
}
