// Currents, the roamer and the wander.
#include "wm/module/wm_movers.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "input/pad.h"
#include "wm/draw/wm_actor_draw.h"
#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_pose.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_sound.h"
#include "wm/module/wm_world.h"
#include "wm/script/wm_script.h"
#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_ground.h"
#include "wm/terrain/wm_pass.h"
#include "wm/wm_random.h"

// Runs three moving elements of the world map that share the player actor: water currents, a
// roamer that leaves a trail, and a spell of forced wandering. Currents gain strength while the
// player swims in their block; that strength then tilts the block's vertices and yields a push
// that wm_apply_push adds to a position. The roamer writes each step into a ring of trail points,
// from which its ground quads are drawn, while its ground check reports back whether the next
// frame must turn it round. State lives in file-level globals, so the reset functions come before
// the frame functions.
wm_current wm_currents[WM_CURRENTS];
int32_t wm_push_x, wm_push_z;
wm_roamer_state wm_roamer;
wm_wander_record wm_wander_state;

namespace {

constexpr wm_current CURRENTS[WM_CURRENTS] = {
    {5, 18, 5220, 4250, 400, 0, {92, 91, 96, 95, 94, 93, 86, 85, 89, 90, 87, 88}},
    {4, 17, 4011, 3005, 1000, 0, {100, 99, 103, 104, 102, 101, 94, 93, 97, 98, 95, 96}},
    {4, 14, 3731, 3742, 100, 0, {102, 101, 104, 103, 97, 98, 96, 95, 99, 100, 105, 106}},
};
// Swaying points hang this far below the pivot, so a small tilt moves them almost purely sideways:
// at height 0, a tilt of 3 shifts a vertex by about 92 units and barely changes its height.
constexpr int32_t PIVOT_HEIGHT = 20000;
constexpr int32_t SWIM_KIND = 14;
constexpr int32_t WHIRL_EFFECT = 203;
constexpr uint32_t PAD_DIRECTIONS = 0xF000;

// Sway clock shared by the currents. One step is 64 angle units, so a sway takes 64 steps, and the
// byte's wrap at 256 falls on a whole number of sways without a jump.
uint8_t phase;

double radians(int32_t angle) {
    return double(angle) * (2.0 * 3.14159265358979323846 / 4096.0);
}

// sin and cos of a 4096-a-turn angle in 4.12.
int32_t fixed_sin(int32_t angle) {
    return int32_t(std::lround(std::sin(radians(angle & 4095)) * 4096.0));
}
int32_t fixed_cos(int32_t angle) {
    return int32_t(std::lround(std::cos(radians(angle & 4095)) * 4096.0));
}

// (0, h, 0) tilted by `tilt` about z and then turned by `spin` about the vertical.
void swirl(int32_t h, int32_t spin, int32_t tilt, double *x, double *y, double *z) {
    const double t = radians(tilt), s = radians(spin);
    const double tx = -double(h) * std::sin(t), ty = double(h) * std::cos(t);
    *x = tx * std::cos(s);
    *z = -tx * std::sin(s);
    *y = ty;
}

wm_current *current_of_block(int32_t column, int32_t row) {
    for (wm_current &c : wm_currents)
        if (c.column == column && c.row == row) return &c;
    return nullptr;
}

// The player's model and vehicles the roamer meets.
bool meets_roamer(int32_t model) {
    return (model >= 0 && model <= 2) || model == 4 || model == 19 || model == 41 || model == 42;
}

int32_t manhattan(int32_t ax, int32_t az, int32_t bx, int32_t bz) {
    return std::abs(ax - bx) + std::abs(az - bz);
}

wm_roamer_point &head_point(void) {
    return wm_roamer.trail[wm_roamer.head];
}

// The bounds are whole blocks of 8192 units: columns 24 to 31 and rows 14 to 21.
bool in_roamer_area(const wm_actor *p) {
    return p->x >= 196608 && p->x <= 262143 && p->z >= 114688 && p->z <= 180223;
}

} // namespace

void wm_currents_reset(void) {
    for (int32_t i = 0; i < WM_CURRENTS; i++)
        wm_currents[i] = CURRENTS[i];
    phase = 0;
    wm_push_x = wm_push_z = 0;
}

void wm_currents_frame(void) {
    const wm_actor *p = wm_player_actor();
    if (p && (p->terrain & 31) == SWIM_KIND && pad_held(PAD_DIRECTIONS)) {
        int32_t column, row;
        wm_block_of_position(p->x, p->z, nullptr, nullptr, &column, &row);
        if (wm_current *c = current_of_block(column, row)) {
            // The decay below runs in the same frame, so a swimming frame gains 9 net: 0 becomes
            // 9, then 18, up to 99. From 99 it reaches 109 and ends at 108, which still fits the
            // byte used by wm_get_currents.
            if (c->strength < 100) c->strength = int16_t(c->strength + 10);
            wm_loop_effect(WHIRL_EFFECT);
        }
    }
    for (wm_current &c : wm_currents) {
        if (c.strength <= 0) continue;
        // Tested before the decrement, so the negated effect number is sent on the frame that
        // takes the strength from 1 to 0.
        if (c.strength == 1) wm_loop_effect(-WHIRL_EFFECT);
        c.strength--;
    }
}

// Changes wm_vertices.local in place, so it needs that block's unswayed vertices loaded; a second
// call on the same data would add to the sway. The push is cleared first, so a block without an
// active current leaves none behind.
void wm_current_push(int32_t column, int32_t row) {
    wm_current *c = current_of_block(column, row);
    wm_push_x = wm_push_z = 0;
    if (!c || c->strength == 0) return;
    phase++;
    const int32_t angle = 64 * phase;
    // Strength 100 at the sine's peak gives 409600 >> 17, a tilt of 3 units out of 4096 a turn.
    const int32_t tilt = c->strength * fixed_sin(angle) >> 17;
    for (int8_t v : c->vertices) {
        // A negative entry ends the list early, while an index past the block's vertices is only
        // skipped.
        if (v < 0) break;
        if (v >= WM_BLOCK_VERTICES) continue;
        wm_float_vertex &q = wm_vertices.local[v];
        double x, y, z;
        swirl(int32_t(q.y) - PIVOT_HEIGHT, c->spin, tilt, &x, &y, &z);
        q.y = float(y + PIVOT_HEIGHT);
        q.x += float(x);
        q.z += float(z);
    }
    const wm_actor *p = wm_player_actor();
    if (!p) return;
    const int32_t dx = c->centre_x - (p->x & 0x1FFF), dz = c->centre_z - (p->z & 0x1FFF);
    // With wide turns the sway is left out: the push is a fixed 40-unit vector turned to the angle
    // of the offset to the centre.
    if (wm_pass.wide_turns > 0) {
        int32_t x = 0, z = 40;
        wm_turn(wm_angle_of(dx, dz), &x, &z);
        wm_push_x = x;
        wm_push_z = z;
        return;
    }
    // The push fades with distance and is zero from 3500 units (x plus z) outwards. The cosine
    // runs a quarter sway ahead of the vertices' sine, so the push follows the speed of the sway,
    // not its position.
    int32_t k = 3500 - std::abs(dx) - std::abs(dz);
    if (k < 0) k = 0;
    const int32_t s = c->strength * k >> 12;
    double x, y, z;
    swirl(p->y - PIVOT_HEIGHT, c->spin, fixed_cos(angle) * s >> 16, &x, &y, &z);
    wm_push_x = int32_t(x / 16.0);
    wm_push_z = int32_t(z / 16.0);
}

void wm_apply_push(int32_t *x, int32_t *z) {
    *x += wm_push_x;
    *z += wm_push_z;
}

void wm_set_currents(uint32_t packed) {
    for (int32_t i = 0; i < WM_CURRENTS; i++)
        wm_currents[i].strength = int16_t((packed >> (8 * i)) & 0xFF);
    phase = uint8_t(packed >> 24);
    wm_push_x = wm_push_z = 0;
}

// Packs the strengths into the low three bytes and the sway clock into the top one, the layout
// wm_set_currents reads: strengths 9, 0, 0 with phase 2 give 0x02000009.
uint32_t wm_get_currents(void) {
    uint32_t v = uint32_t(phase) << 24;
    for (int32_t i = 0; i < WM_CURRENTS; i++)
        v |= uint32_t(uint8_t(wm_currents[i].strength)) << (8 * i);
    return v;
}

void wm_roamer_reset(void) {
    wm_roamer = {};
}

// Works once until wm_roamer_reset, because activated stays set after contact clears active.
// Filling the whole trail with the start point keeps the quads from being drawn at stale places
// before the roamer has moved.
void wm_roamer_activate(void) {
    if (wm_roamer.activated) return;
    const wm_actor *p = wm_player_actor();
    const bool north = p && p->z > 146071;
    for (wm_roamer_point &t : wm_roamer.trail)
        t = {north ? 7500 : 8200, north ? 4600 : 25400, 1024, 0};
    wm_roamer.heading = 1024;
    wm_roamer.head = 0;
    wm_roamer.on_ground = 1;
    wm_roamer.active = wm_roamer.activated = 1;
}

void wm_roamer_frame(void) {
    wm_roamer_state &r = wm_roamer;
    wm_actor *p = wm_player_actor();
    if (!p) return;
    const int32_t kind = p->terrain & 31;
    // Updated only on stepping onto kind 7, and before the active test, so the flag is kept even
    // without a roamer. The limit is the start of column 27.
    if (kind == 7 && !r.on_kind7) r.flag = p->x > 221184;
    r.on_kind7 = kind == 7;
    if (!r.active || !in_roamer_area(p)) return;
    wm_roamer_point &h = head_point();
    // Off the ground, the head is pulled 1/64 of the way to (10000, 15000), so x 3600 moves by
    // 100, and it turns back against the heading stored with its last step.
    if (!r.on_ground) {
        h.x += (10000 - h.x) / 64;
        h.z += (15000 - h.z) / 64;
        r.heading = (h.heading + 2048) & 4095;
    }
    const int32_t px = p->x - WM_ROAMER_ORIGIN_X, pz = p->z - WM_ROAMER_ORIGIN_Z;
    const bool meets = meets_roamer(p->model);
    if (meets && manhattan(h.x, h.z, px, pz) <= 200) {
        int32_t column, row;
        wm_block_of_position(p->x, p->z, nullptr, nullptr, &column, &row);
        wm_request_block_event(column, row, 7);
        r.active = 0;
        return;
    }
    const wm_roamer_point from = h;
    int32_t sx = 0, sz = 100;
    wm_turn(r.heading, &sx, &sz);
    r.head = (r.head + 1) % WM_ROAMER_POINTS;
    // The new point inherits the old height until wm_roamer_ground finds the real one.
    head_point() = {from.x + sx, from.z + sz, int16_t(r.heading), from.height};
    const wm_roamer_point &n = head_point();
    if (meets && kind == 7) {
        const int32_t d = manhattan(n.x, n.z, px, pz);
        // The turn tried grows as the player gets nearer: 100 at distance 3000, 300 at 1000.
        // Within 300 it is zero, which also keeps d from being a zero divisor.
        const int32_t t = d <= 300 ? 0 : 300000 / d;
        const int32_t now = r.heading;
        for (int32_t sign : {1, -1}) {
            const int32_t heading = (now + sign * t) & 4095;
            int32_t tx = 0, tz = 100;
            wm_turn(heading, &tx, &tz);
            // Both tries are measured against the present distance, so when both shorten it the
            // second, negative turn stands; when neither does, the heading is kept.
            if (manhattan(n.x + tx, n.z + tz, px, pz) < d) r.heading = heading;
        }
        return;
    }
    if (--r.turn_timer <= 0) {
        // With random bytes of 0 to 255, a turn lasts 16 to 79 frames at -32 to 31 angle units a
        // frame.
        r.turn_timer = (wm_random_byte() + 64) / 4;
        r.turn_rate = (int32_t(wm_random_byte()) - 128) / 4;
    }
    r.heading = (r.heading + r.turn_rate) & 4095;
}

void wm_roamer_ground(const wm_block *block) {
    wm_roamer_state &r = wm_roamer;
    if (!r.active || !block) return;
    wm_roamer_point &h = head_point();
    const int32_t column = 26 + h.x / WM_BLOCK_SIZE, row = 16 + h.z / WM_BLOCK_SIZE;
    // Only the block under the head is searched, since wm_vertices.local must hold the vertices of
    // the block passed in.
    if (block->column != column || block->row != row) return;
    static wm_triangle_cache cache;
    int32_t height = h.height;
    const int found = wm_find_ground(block, wm_vertices.local, h.x & 0x1FFF, h.z & 0x1FFF, &cache,
                                     &height, nullptr, nullptr, 100);
    r.on_ground = found;
    h.height = int16_t(found ? height : 0);
}

int32_t wm_roamer_flag(void) {
    return wm_roamer.flag;
}

const wm_roamer_point *wm_roamer_quad_point(int32_t quad) {
    if (quad < 0 || quad >= WM_ROAMER_QUADS) return nullptr;
    // Quad 0 lies 45 points behind the head and each next quad 4 points nearer, about 400 units at
    // 100 a step. Adding two ring lengths keeps the remainder from going negative.
    const int32_t i = (wm_roamer.head - (45 - 4 * quad) + 2 * WM_ROAMER_POINTS) % WM_ROAMER_POINTS;
    return &wm_roamer.trail[i];
}

int32_t wm_draw_roamer(void) {
    const wm_roamer_state &r = wm_roamer;
    if (!r.active) return 0;
    int32_t drawn = 0;
    for (int32_t i = 0; i < WM_ROAMER_QUADS; i++) {
        const wm_roamer_point &t = *wm_roamer_quad_point(i);
        const int32_t x = WM_ROAMER_ORIGIN_X + t.x, z = WM_ROAMER_ORIGIN_Z + t.z;
        if (!wm_block_ready(x >> 13, z >> 13)) continue;
        const int32_t dx = wm_wrapped_offset(x - wm_view_origin_x, WM_WORLD_X);
        const int32_t dz = wm_wrapped_offset(z - wm_view_origin_z, WM_WORLD_Z);
        if (std::abs(dx) > 30000 || std::abs(dz) > 30000) continue;
        // The plate's rows of the city texture darken towards both ends of the chain.
        const int32_t row = i <= 3 ? 7 - i : i <= 7 ? 3 : 11 - i;
        wm_ground_quad q = {};
        // The row picks both texture and palette: quads 0 to 3 use 7 down to 4, quads 4 to 8 use
        // 3, and later ones count down from 2.
        wm_set_quad_texture(&q, 16 * row, 0, 15, 15);
        q.palette = uint8_t(row);
        q.colour = 0x80808080u;
        q.batch = wm_specials.city_plate;
        q.x = dx;
        q.z = dz;
        drawn += wm_draw_ground_quad(300, 300, t.height - 4 * wm_distance_drop(dx, dz),
                                     t.heading + 2048, &q, 0);
    }
    return drawn;
}

void wm_wander_reset(int32_t model) {
    wm_wander_state = {};
    wm_wander_state.model = model % 3;
}

// The countdown falls only while a direction is held, until it drops below the threshold; from
// there it runs by itself, steers the player and returns the drift. With 200 and 70, that is 130
// held frames of calm before the forced part. After a reset both are zero, so the first call
// pulses the overlays and draws new values.
int32_t wm_wander(uint32_t held, int32_t spawn, int32_t a) {
    wm_wander_record &w = wm_wander_state;
    wm_actor *p = wm_player_actor();
    if (w.countdown == w.threshold) {
        w.target = (p ? p->facing : 0) + a;
        wm_overlay_pulse(1);
        wm_overlay_pulse(2);
    }
    if (w.countdown < w.threshold && p) p->direction = int16_t((w.target - a) & 4095);
    if ((held & PAD_DIRECTIONS) || w.countdown < w.threshold) w.countdown--;
    if (w.countdown <= 0) {
        w.countdown = wm_random_byte() + 128;
        w.threshold = (wm_random_byte() >> 3) + 64;
        w.drift = (wm_random_byte() & 2) ? 16 : -16;
    }
    if (w.countdown >= w.threshold && spawn && p) {
        const int32_t model = 21 + w.model;
        wm_actor *other = wm_actor_of_model(model);
        if (!other) other = wm_actor_create(model);
        // Advances even if no actor could be made, so successive calls cycle through models 21, 22
        // and 23.
        w.model = (w.model + 1) % 3;
        if (other) {
            int32_t x = 0, z = 300;
            wm_turn(-a, &x, &z);
            other->x = wm_wrap_x(p->x + x);
            other->z = wm_wrap_z(p->z + z);
            other->y = p->y;
            other->direction = int16_t(-a & 4095);
            other->move_direction = other->direction;
        }
    }
    return w.countdown < w.threshold ? w.drift : 0;
}

// No caller: the wander's model index is set at load and not asked for.
int32_t wm_wander_model(void) {
    return wm_wander_state.model;
}
