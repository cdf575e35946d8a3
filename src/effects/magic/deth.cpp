// The stage darkens for 100 frames. Smoke falls in toward the effect point, swirls down
// onto it and spreads out from it; at frame 30 the figure steps in there and swings its
// blade: a narrow ribbon behind its bone over one target, a wide band that sweeps around
// the point over several (or in a limit break). Every target is struck at the figure's
// frame 40.
#include "effects/magic/deth.h"

#include "battle/fx/dispatch.h"
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/band.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs a darkened scene around one point, deth_point, worked out once by fx_deth_setup from the
// targets and the caster. That task hands the path to fx_deth_main, which sets the stage level,
// feeds the three kinds of smoke and adds the figure at count 30. The figure's own count then
// brings the creature in, builds and shortens the blade's trail, strikes and leaves. Gathering and
// spreading smoke live in a ring of positions that the main task writes and the smoke tasks move.
// The trail is a second ring, emptied when a figure enters.
render_object *deth_set;
deth_trail_ring deth_trail;
psx_svector deth_point;

namespace {

constexpr int32_t POINT_SOUND = 421, ENTER_SOUND = 420, SWING_SOUND = 419, STRIKE_SOUND = 424;
constexpr int32_t MAX_RADIUS = 1900;
// Smoke tasks hold an index into this ring, not a copy, so they must finish before the writer
// comes round. At five entries a frame, the fastest rate, a slot lasts at least 28 frames.
constexpr int32_t SMOKE_RING = 144;
constexpr int32_t SMOKE_SCALE = 4778;
constexpr int32_t FIGURE_BONE = 6;
constexpr int16_t STAGE_DIM = 2048;
// Points in the bone's own space. The narrow ribbon is drawn between the two; the wide band uses
// the inner one, and just for its direction from the effect point.
constexpr psx_svector RIBBON_INNER = {0, 0, 0, 0}, RIBBON_OUTER = {0, 50, -470, 0};

uint16_t deth_mask;
int32_t deth_actor;
int32_t smoke_write;
int16_t smoke_ring[SMOKE_RING][4]; // x, y, z, scale

effect_sprite_draw gather_sprite = {nullptr, nullptr, 48, 48, 48, 0, 0, nullptr};
effect_sprite_draw swirl_sprite = {nullptr, nullptr, 48, 48, 48, 0, 0, nullptr};
effect_sprite_draw spread_sprite = {nullptr, nullptr, 48, 48, 48, 0, 0, nullptr};

// Worked out once in setup and copied from task to task. The point is where the figure stands,
// already moved out by the radius; sweep picks the wide band.
struct deth_path {
    psx_svector point;
    int16_t angle;
    int16_t radius;
    int16_t sweep;
};

// Unlike the other smoke, a swirl carries its whole state here and does not touch the ring. Speed,
// fall and growth are changes per frame to angle, height and radius.
struct swirl_data {
    psx_svector point;
    int16_t angle, speed;
    int16_t scale;
    int16_t radius, fall, growth;
};

// Stores the advanced cursor in the shared cell, so that the next smoke sprite continues from
// there.
void *cursor(void *next) {
    effect_cursor_cell = static_cast<uint8_t *>(next);
    return next;
}

void draw_smoke(effect_sprite_draw &record, const psx_svector &at, int32_t scale, int32_t frame) {
    record.table = static_cast<spt_record *>(render_object_get_sprite(0, deth_set));
    record.page_batch = render_object_get_batch(0, deth_set);
    record.frame = uint16_t(frame);
    effect_matrix_at(&at, scale, 0);
    cursor(draw_effect_sprite(&record, nullptr, 12, effect_cursor_cell));
}

int16_t *write_smoke(int32_t x, int32_t y, int32_t z, int32_t scale) {
    int16_t *e = smoke_ring[smoke_write];
    e[0] = int16_t(x), e[1] = int16_t(y), e[2] = int16_t(z), e[3] = int16_t(scale);
    smoke_write = (smoke_write + 1) % SMOKE_RING;
    return e;
}

// The four ring entries from the task's start index move toward the point (gathering) or
// away from it (spreading) by a share of their distance, and are drawn.
void smoke_step(int32_t outward, effect_sprite_draw &record) {
    task_slot &s = fx_running_slot();
    const int32_t first = slot_data<int32_t>(s);
    for (int32_t i = 0; i < 4; i++) {
        int16_t *e = smoke_ring[(first + i) % SMOKE_RING];
        // A pause stops the movement but not the drawing, so the smoke stays in view.
        if (!fx_paused()) {
            const int32_t sign = outward ? -1 : 1;
            const psx_vector d = {sign * (deth_point.x - e[0]), sign * (deth_point.y - e[1]),
                                  sign * (deth_point.z - e[2])};
            psx_vector n;
            const int32_t squared = psx_vector_normal(&d, &n);
            // The normal call returns the squared length. The shift makes the step 1/64 of the
            // distance inward or 1/32 outward: at 2650 units that is 41 or 82. Gathering smoke
            // thus slows as it nears the point and stops within 64 units, while spreading smoke
            // speeds up.
            const int32_t step = psx_sqrt(squared) >> (outward ? 5 : 6);
            e[0] = int16_t(e[0] + n.x * step / 4096);
            e[1] = int16_t(e[1] + n.y * step / 4096);
            e[2] = int16_t(e[2] + n.z * step / 4096);
        }
        const psx_svector at = {e[0], e[1], e[2], 0};
        draw_smoke(record, at, e[3], s.word1);
    }
    fx_draw_advance(s, 12);
}

void fx_deth_smoke_in(int32_t) {
    smoke_step(0, gather_sprite);
}
void fx_deth_smoke_out(int32_t) {
    smoke_step(1, spread_sprite);
}

void fx_deth_smoke_swirl(int32_t) {
    task_slot &s = fx_running_slot();
    swirl_data &d = slot_data<swirl_data>(s);
    const int32_t c = s.word1;
    const psx_svector turn = {0, d.angle, 0, 0}, arm = {d.radius, 0, 0, 0};
    psx_matrix m;
    psx_rot_matrix(&turn, &m);
    psx_svector off;
    psx_apply_matrix_sv(&m, &arm, &off);
    const psx_svector at = {int16_t(d.point.x + off.x), int16_t(d.point.y + off.y),
                            int16_t(d.point.z + off.z), 0};
    // Darkens from 48 by 4 a frame. The count must not pass 12, where the colour is 0, or the
    // 8-bit value would wrap to bright. The record is shared, so the colour is set right before
    // the draw.
    swirl_sprite.r = swirl_sprite.g = swirl_sprite.b = uint8_t(48 - 4 * c);
    draw_smoke(swirl_sprite, at, d.scale, c);
    // The values below change just when the advance step reports that the task moved on.
    if (!fx_draw_advance(s, 12)) return;
    d.point.y = int16_t(d.point.y + d.fall);
    d.angle = int16_t(d.angle - d.speed);
    d.scale = int16_t(d.scale + d.scale / 256);
    d.radius = int16_t(d.radius + d.growth);
}

// ---- the trails

// A point of the figure's bone in world space: the bone's view-space matrix taken back
// through the camera.
psx_svector bone_point(const psx_svector &local) {
    const psx_matrix *bone = summon_bone_matrix(SUMMON_CREATURE, FIGURE_BONE);
    // With no bone to follow, the trail falls back to the effect point.
    if (!bone) return deth_point;
    const psx_matrix *view = fx_camera();
    psx_matrix back, turn;
    // The transpose undoes the camera because its matrix is a pure rotation; a scaled camera would
    // need a true inverse. The camera's translation is taken off first, then the rotation is
    // undone.
    psx_transpose_matrix(view, &back);
    const psx_vector moved = {bone->t[0] - view->t[0], bone->t[1] - view->t[1],
                              bone->t[2] - view->t[2]};
    psx_vector base;
    psx_apply_matrix_lv(&back, &moved, &base);
    psx_mul_matrix0(&back, bone, &turn);
    psx_svector off;
    psx_apply_matrix_sv(&turn, &local, &off);
    return {int16_t(base.x + off.x), int16_t(base.y + off.y), int16_t(base.z + off.z), 0};
}

void trail_empty(void) {
    deth_trail = {};
}

void trail_add(const psx_svector &inner, const psx_svector &outer, const psx_vector &d) {
    deth_trail_ring &t = deth_trail;
    t.segment[t.head] = {inner, outer, 1, d};
    t.head = (t.head + 1) % DETH_SEGMENTS;
    t.count = t.count + 1 > DETH_SEGMENTS ? DETH_SEGMENTS : t.count + 1;
    // Head meeting tail would look like an empty ring, so the oldest segment is given up and one
    // slot stays free. The ring therefore holds at most DETH_SEGMENTS - 1 live segments.
    if (t.head == t.tail) {
        t.segment[t.tail].live = 0;
        t.tail = (t.tail + 1) % DETH_SEGMENTS;
        t.count = t.count > 0 ? t.count - 1 : 0;
    }
}

void trail_drop(void) {
    deth_trail_ring &t = deth_trail;
    // Equal indices mean an empty ring, so a drop after the last segment does nothing. The count
    // is left alone, and cue_share keeps the step it had at the last add.
    if (t.tail == t.head) return;
    t.segment[t.tail].live = 0;
    t.tail = (t.tail + 1) % DETH_SEGMENTS;
}

int32_t cue_share(void) {
    // Splits the full 4096 of the colour blend over the segments: with 6 of them a step is 682. An
    // empty trail gives 4096 and avoids a division by zero.
    return deth_trail.count > 0 ? 4096 / deth_trail.count : 4096;
}

void cue(const uint8_t *base, int32_t p, uint8_t *out) {
    psx_depth_cue(base, p, out);
}

void fx_deth_trail(int32_t add) {
    if (add)
        trail_add(bone_point(RIBBON_INNER), bone_point(RIBBON_OUTER), {0, 0, 0});
    else
        trail_drop();
    // The cue below blends toward this colour, so it has to be set first. Going from the oldest
    // segment to the newest, the ribbon brightens from (16, 0, 0) toward it.
    psx_set_far_color(104, 40, 40);
    const uint8_t base[3] = {16, 0, 0};
    uint8_t previous[3] = {16, 0, 0};
    fx_band_begin();
    int32_t i = deth_trail.tail;
    for (int32_t n = 1; n < DETH_SEGMENTS; n++) {
        const int32_t j = (i + 1) % DETH_SEGMENTS;
        // The first slot that is not live marks the end of the trail. A single segment has no
        // partner yet and draws nothing.
        if (!deth_trail.segment[j].live) break;
        uint8_t now[3];
        cue(base, n * cue_share(), now);
        const deth_segment &a = deth_trail.segment[j], &b = deth_trail.segment[i];
        const psx_svector corners[4] = {a.inner, a.outer, b.inner, b.outer};
        const uint32_t rgb[4] = {fx_band_rgb(now), fx_band_rgb(now), fx_band_rgb(previous),
                                 fx_band_rgb(previous)};
        fx_band_quad(corners, rgb);
        for (int k = 0; k < 3; k++)
            previous[k] = now[k];
        i = j;
    }
}

// An edge of the band: its inner and outer points (at the inner one's height).
struct band_edge {
    psx_svector inner, outer;
};

// Distance from the effect point over the ground, with height left out, so that edges are compared
// by their reach alone.
int32_t flat_length(const psx_svector &p) {
    const psx_vector d = {p.x - deth_point.x, 0, p.z - deth_point.z};
    psx_vector n;
    return psx_sqrt(psx_vector_normal(&d, &n));
}

// Edge k between segment a and the next: a's edge pulled in by k steps of the change
// in distance and turned by k x 128 about the axis.
band_edge between_edge(const deth_segment &a, int32_t k, int32_t inner_step, int32_t outer_step,
                       const psx_vector &axis) {
    psx_matrix turn{};
    axis_angle_matrix(k * 128, &turn, &axis);
    band_edge e;
    const psx_svector *from[2] = {&a.inner, &a.outer};
    const int32_t steps[2] = {inner_step, outer_step};
    psx_svector *to[2] = {&e.inner, &e.outer};
    for (int32_t w = 0; w < 2; w++) {
        // The points are taken relative to the effect point, pulled along a's direction and then
        // turned, because the turn has to go round that point. A negative step pushes outward, for
        // when the next edge reaches farther.
        const int32_t pull = k * steps[w];
        const psx_svector rel = {int16_t(from[w]->x - deth_point.x - a.direction.x * pull / 4096),
                                 int16_t(from[w]->y - deth_point.y),
                                 int16_t(from[w]->z - deth_point.z - a.direction.z * pull / 4096),
                                 0};
        psx_svector turned;
        psx_apply_matrix_sv(&turn, &rel, &turned);
        *to[w] = {int16_t(turned.x + deth_point.x), a.inner.y, int16_t(turned.z + deth_point.z), 0};
    }
    return e;
}

// The strip of 8 quads between two edges, each cut in 8 at the newer edge's height.
void draw_strip(const band_edge &older, const band_edge &newer, const uint8_t *old_rgb,
                const uint8_t *new_rgb) {
    psx_svector a[9], b[9];
    for (int32_t t = 0; t <= 8; t++) {
        // Division after the multiplication makes step 8 land exactly on the outer point.
        // Neighbouring quads use the same corners, which leaves no gap between them.
        a[t] = {int16_t(newer.inner.x + (newer.outer.x - newer.inner.x) * t / 8), newer.inner.y,
                int16_t(newer.inner.z + (newer.outer.z - newer.inner.z) * t / 8), 0};
        b[t] = {int16_t(older.inner.x + (older.outer.x - older.inner.x) * t / 8), older.inner.y,
                int16_t(older.inner.z + (older.outer.z - older.inner.z) * t / 8), 0};
    }
    const uint32_t rgb[4] = {fx_band_rgb(new_rgb), fx_band_rgb(new_rgb), fx_band_rgb(old_rgb),
                             fx_band_rgb(old_rgb)};
    for (int32_t t = 0; t < 8; t++) {
        const psx_svector corners[4] = {a[t], a[t + 1], b[t], b[t + 1]};
        fx_band_quad(corners, rgb);
    }
}

void fx_deth_sweep_trail(int32_t add) {
    const psx_svector bone = bone_point(RIBBON_INNER);
    const psx_vector flat = {bone.x - deth_point.x, 0, bone.z - deth_point.z};
    psx_vector d;
    psx_vector_normal(&flat, &d);
    // The band lies flat 700 units above the effect point and reaches from 300 to 4400 units out.
    // The bone gives its direction but not its height or length.
    const int16_t y = int16_t(deth_point.y - 700);
    const psx_svector inner = {int16_t(deth_point.x + d.x * 300 / 4096), y,
                               int16_t(deth_point.z + d.z * 300 / 4096), 0};
    const psx_svector outer = {int16_t(deth_point.x + d.x * 4400 / 4096), y,
                               int16_t(deth_point.z + d.z * 4400 / 4096), 0};
    if (add) {
        if (!fx_paused()) trail_add(inner, outer, d);
    } else {
        trail_drop();
    }
    const uint8_t base[3] = {16, 0, 0};
    uint8_t from_rgb[3] = {16, 0, 0};
    fx_band_begin();
    int32_t i = deth_trail.tail;
    for (int32_t m = 1; m < DETH_SEGMENTS && deth_trail.segment[i].live; m++) {
        const int32_t j = (i + 1) % DETH_SEGMENTS;
        deth_segment &a = deth_trail.segment[i];
        const deth_segment &b = deth_trail.segment[j];
        if (!b.live) break;
        // Set again for each segment, because the inner loop replaces the far colour with the
        // segment's own end colour.
        psx_set_far_color(120, 26, 26);
        uint8_t to_rgb[3];
        cue(base, cue_share() * m, to_rgb);
        psx_vector axis;
        const int32_t angle = vector_angle(&a.direction, &b.direction, &axis);
        // Wide gaps are cut into pieces of 128 so that the band follows an arc. An angle of 600
        // gives 4 pieces: three turned by 128, and a last one covering the remaining 216. Below
        // 256 one straight strip is enough.
        const int32_t s = angle >= 256 ? angle / 128 : 1;
        const int32_t inner_step = (flat_length(a.inner) - flat_length(b.inner)) / s;
        const int32_t outer_step = (flat_length(a.outer) - flat_length(b.outer)) / s;
        band_edge older = {a.inner, a.outer};
        uint8_t older_rgb[3] = {from_rgb[0], from_rgb[1], from_rgb[2]};
        for (int32_t k = 1; k <= s; k++) {
            // The last piece ends on the real next edge instead of a computed one, so rounding in
            // the turns and steps cannot open a gap.
            const band_edge newer = k < s ? between_edge(a, k, inner_step, outer_step, axis)
                                          : band_edge{b.inner, b.outer};
            uint8_t newer_rgb[3];
            psx_set_far_color(to_rgb[0], to_rgb[1], to_rgb[2]);
            cue(from_rgb, k * (4096 / s), newer_rgb);
            draw_strip(older, newer, older_rgb, newer_rgb);
            older = newer;
            for (int c = 0; c < 3; c++)
                older_rgb[c] = newer_rgb[c];
        }
        // The band widens every frame.
        a.inner.x = int16_t(a.inner.x + a.direction.x * 800 / 4096);
        a.inner.z = int16_t(a.inner.z + a.direction.z * 800 / 4096);
        a.outer.x = int16_t(a.outer.x + a.direction.x * 1600 / 4096);
        a.outer.z = int16_t(a.outer.z + a.direction.z * 1600 / 4096);
        for (int c = 0; c < 3; c++)
            from_rgb[c] = to_rgb[c];
        i = j;
    }
}

// The figure's timeline runs on through the pause.
void figure_step(int32_t sweep) {
    task_slot &s = fx_running_slot();
    const deth_path &d = slot_data<deth_path>(s);
    const int32_t c = s.word1;
    const int32_t pan = pan_of_point(&d.point);
    if (c == 1) {
        // Over one target the angle is that target's facing, and the figure is turned half round
        // from it: 1024 becomes 3072. In a sweep the angle already points at the targets and is
        // used as it is.
        const int16_t facing = int16_t(sweep ? d.angle : (d.angle + 2048) & 4095);
        summon_creature_enters(d.point.x, d.point.y, d.point.z, facing);
        play_effect_sound(' ', pan, ENTER_SOUND);
        trail_empty();
    }
    if (c == 24) play_effect_sound(' ', pan, SWING_SOUND);
    // Until count 30 segments are added; after that one is dropped a frame, so the trail shrinks
    // from its oldest end. The sweep starts a frame later and is given four frames more.
    if (sweep ? c >= 25 && c <= 43 : c >= 24 && c <= 39) {
        if (sweep)
            fx_deth_sweep_trail(c < 31);
        else
            fx_deth_trail(c < 31);
    }
    if (c == 40) {
        summon_strike(deth_mask);
        // The sweep plays the strike sound in any case. Over one target it depends on the target's
        // bit in the result mask.
        if (sweep || (result_flag0_mask() & deth_mask)) play_effect_sound(' ', pan, STRIKE_SOUND);
    }
    if (c == 55) summon_creature_leaves();
    // The task stays for ten counts after the creature is told to leave.
    if (c >= 65) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_deth_figure(int32_t) {
    figure_step(0);
}
void fx_deth_figure_sweep(int32_t) {
    figure_step(1);
}

void fx_deth_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const deth_path &d = slot_data<deth_path>(s);
    const int32_t c = s.word1;
    const psx_svector &p = d.point;
    // The level climbs by 204 a frame to 1836, holds 2048 from count 10, and from 95 falls by 256
    // a frame: 2048 at 95, 256 at 102 and 0 at 103, when the task ends.
    if (c < 10) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t(204 * c);
    } else if (c < 95) {
        stage_fade_level = STAGE_DIM;
    } else {
        const int32_t level = 26368 - 256 * c;
        stage_fade_level = int16_t(c >= 103 || level < 0 ? 0 : level);
    }
    if (c >= 1 && c <= 16) {
        // The index is taken before the four writes below, so the new task starts at the first of
        // them. The writes go ahead even if no task could be added.
        if (int32_t *first = fx_add<int32_t>(fx_deth_smoke_in)) *first = smoke_write;
        for (int32_t i = 0; i < 4; i++) {
            const int32_t x = p.x + host_rand() % 1800 - 900;
            const int32_t z = p.z + host_rand() % 1800 - 900;
            write_smoke(x, p.y - 2650, z, (2048 + host_rand() % 4096) * SMOKE_SCALE / 4096);
        }
    }
    if (c >= 6 && c <= 26)
        for (int32_t i = 0; i < 5; i++) {
            swirl_data w;
            w.point = {p.x, int16_t(p.y - 2550), p.z, 0};
            // The start angle follows the ring's write index, which turns the swirl as smoke is
            // written. At count 6 the index is 24, so the five start at 1536 to 1792, 64 apart.
            w.angle = int16_t((smoke_write + i) * 64);
            w.speed = int16_t(32 + host_rand() % 28);
            w.scale = int16_t((1792 + host_rand() % 2048) * SMOKE_SCALE / 4096);
            w.radius = int16_t(28 + host_rand() % 30);
            w.fall = int16_t(220 + host_rand() % 60);
            w.growth = int16_t(20 + host_rand() % 15);
            if (swirl_data *t = fx_add<swirl_data>(fx_deth_smoke_swirl)) *t = w;
        }
    if (c >= 21 && c <= 95) {
        if (int32_t *first = fx_add<int32_t>(fx_deth_smoke_out)) *first = smoke_write;
        // Builds up from one entry at count 21 to five from count 25 on.
        const int32_t n = c - 20 < 5 ? c - 20 : 5;
        for (int32_t i = 0; i < n; i++) {
            const int32_t x = p.x + host_rand() % 1100 - 550;
            const int32_t z = p.z + host_rand() % 1100 - 550;
            write_smoke(x, p.y, z, (1792 + host_rand() % 3072) * SMOKE_SCALE / 4096);
        }
    }
    // Unpaused, the figure's strike at its own count 40 falls near count 70 here, and its end near
    // 95, where the stage starts to brighten.
    if (c == 30)
        if (deth_path *f = fx_add<deth_path>(d.sweep ? fx_deth_figure_sweep : fx_deth_figure))
            *f = d;
    if (c >= 103) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Keeps the figure's distance in proportion to the actor's size, but no more than 1900 units out
// for a huge one.
int32_t size_radius(int32_t actor, int32_t extra) {
    const int32_t r = fx_world.actor_size(actor) + extra;
    return r > MAX_RADIUS ? MAX_RADIUS : r;
}

void fx_deth_setup(int32_t) {
    // Setup runs once and keeps nothing in its slot, so it can end before doing its work.
    fx_end(fx_running_slot());
    const int32_t first = fx_first_target(deth_mask);
    uint8_t kind = 0, id = 0;
    fx_played.actor_action(deth_actor, &kind, &id);
    deth_path path{};
    // A limit break takes the sweep even with a single target. The sweep is placed from the
    // caster, the other form from the target.
    if (count_targets(deth_mask) == 1 && kind != LIMIT_TYPE) {
        actor_joint_position(first, fx_world.actor_joint(first, 10), &path.point);
        path.radius = int16_t(size_radius(first, 224));
        const fx_actor *t = fx_actor_of(first);
        path.angle = t ? t->facing : 0;
        path.sweep = 0;
    } else {
        actor_joint_position(deth_actor, fx_world.actor_joint(deth_actor, 10), &path.point);
        path.radius = int16_t(size_radius(deth_actor, 448));
        path.sweep = 1;
        psx_svector centre;
        targets_centre(deth_mask, &centre);
        const psx_vector flat = {centre.x - path.point.x, 0, centre.z - path.point.z};
        psx_vector d, cross;
        psx_vector_normal(&flat, &d);
        const psx_vector reference = {0, 0, -4096};
        // The angle between two vectors has no sign, so the height part of the cross axis tells
        // which way to turn. It is measured from -z, the direction of the reach vector below, and
        // the point ends up on the caster's side facing the targets' centre.
        int32_t angle = vector_angle(&reference, &d, &cross);
        if (cross.y < 0) angle = -angle;
        path.angle = int16_t(angle);
    }
    const psx_svector turn = {0, path.angle, 0, 0}, reach = {0, 0, int16_t(-path.radius), 0};
    psx_matrix m;
    psx_rot_matrix(&turn, &m);
    psx_svector off;
    psx_apply_matrix_sv(&m, &reach, &off);
    path.point.x = int16_t(path.point.x + off.x);
    // Positive y is down, so this lowers the point by 300. A joint at -200 would end at 100, below
    // the floor, and is brought back to 0.
    path.point.y = int16_t(path.point.y + off.y + 300);
    path.point.z = int16_t(path.point.z + off.z);
    if (path.point.y > 0) path.point.y = 0;
    // Smoke and trails read this global while the figure reads its copy of the path, so both must
    // hold the final point.
    deth_point = path.point;
    if (deth_path *m2 = fx_add<deth_path>(fx_deth_main)) *m2 = path;
    play_effect_sound(' ', pan_of_point(&deth_point), POINT_SOUND);
}

} // namespace

void load_fx_deth(void) {
    fx_load_module(&deth_set, "magic/deth");
}

void begin_fx_deth(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    fx_add_task(fx_deth_setup);
    // Setup reads the mask and the actor when it runs, and the strike uses the mask again much
    // later, so they must stay unchanged during the effect.
    deth_mask = targets;
    deth_actor = actor;
    smoke_write = 0;
}

int32_t start_fx_deth(uint16_t targets, int32_t actor) {
    load_fx_deth();
    if (fx_has_targets(targets)) begin_fx_deth(targets, actor);
    return 0;
}
