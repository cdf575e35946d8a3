// The whirlwind of limit ids 5 and 77. The timeline and the pieces that must stop with the
// hold (the lifts) run in the sequence pool; each half keeps one wait task in the effect
// pool until six frames after its part is done, so that the effect pool empties then.
// The actors' poses are saved at the start and put back by the landings (and by a finish
// without second hits, or the battle's end during the hold).
#include "effects/limit/sulvinor.h"

#include <iterator>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/actor_pose.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *sulvinor_handle;
// The two halves meet in these bits. The timeline sets HELD and FIRST_HITS at frame 95 and stops;
// the second half clears HELD to let it go on; FINISH_NOW cuts the rest short and ENDED marks the
// timeline as over. The wait tasks poll them.
uint32_t sulvinor_flags;

namespace {

constexpr int32_t ROW_WHIRL = 0, ROW_DUST = 1, ROW_FLASH = 2, ROW_SPARKLE = 3;
// The whirl is a stack of 16 rings; each of the 15 bands joins two neighbouring rings with 16
// quads.
constexpr int32_t ACTORS = 10, RINGS = 16, BANDS = RINGS - 1, SEGMENTS = 16;
constexpr int32_t DUST_PUFFS = 140, LANDING_PUFFS = 48;
constexpr uint32_t LIFTED_BITS = 0x11;
constexpr int16_t ROOT = -1;

struct puff {
    int16_t live, age, x, y, z, speed_x, speed_z, scale;
};
// Targets standing on the same spot rise as one. The entry belongs to the leader, whose own index
// is not among the members; a delay of -1 marks an actor that leads no group.
struct group {
    int16_t delay, count;
    int32_t members[ACTORS];
};
struct ring {
    int16_t x, y, z;
    int16_t tilt[3];
    int32_t radius;
};

void *sulvinor_cursor;
int32_t sulvinor_mask, sulvinor_actor;
psx_svector sulvinor_origin;      // its fourth word the acting actor's size
psx_svector sulvinor_dust_centre; // its fourth word the ring's radius
actor_pose sulvinor_saved[ACTORS];
group sulvinor_groups[ACTORS];
ring sulvinor_rings[RINGS];
// Carried from frame to frame: a random walk that tilts the lowest ring and from there spreads up
// the stack.
int16_t sulvinor_wander[3], sulvinor_wander_speed[3];
// Two full sets used in turn, so a draw does not rewrite the packets of the draw before it. Each
// packet is a header word and nine more, 40 bytes.
uint8_t sulvinor_packets[2][BANDS][SEGMENTS][40];
int32_t sulvinor_packet_parity;
puff sulvinor_puffs[DUST_PUFFS];
// One bank for each actor, so landings that overlap in time do not take each other's puffs.
puff sulvinor_landing_puffs[ACTORS][LANDING_PUFFS];
int32_t sulvinor_whirl_radius; // the radius of the last shape, for held runs
psx_matrix sulvinor_whirl_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
constexpr int32_t sulvinor_rock_rows[3] = {4, 5, 6};
constexpr int32_t sulvinor_rock_fading_rows[3] = {7, 8, 9};
// Size of the flash by frame in 4096ths: 0.875, 2.125, 1 and 0.3125 of its base.
constexpr int32_t sulvinor_flash_scales[4] = {3584, 8704, 4096, 1280};
effect_sprite_draw sulvinor_dust_draw = {nullptr, nullptr, 80, 80, 80, 0, 0, nullptr};
effect_sprite_draw sulvinor_landing_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct main_data {
    psx_svector centre;
};
struct wait_data {
    int16_t spare[12];
    int16_t bit; // byte 28
};
struct flash_data {
    psx_svector point;
    int16_t spare[4];
    int16_t base; // byte 20
};
struct sparkle_data {
    psx_svector point;
    int16_t angle, step;
    int16_t spare[2];
    int16_t scale, growth;
    int16_t spare2;
    int16_t shrink; // byte 26
};
struct whirl_data {
    psx_svector position;
    int16_t step_x, spare, step_z;
};
struct rock_data {
    psx_svector position;
    int16_t spare;
    int16_t speed_y; // byte 14
    int16_t spare2[2];
    int16_t angle_x, step_x, angle_z, step_z; // bytes 20-27
    int16_t scale, kind;                      // bytes 28, 30
};
struct lift_data {
    int16_t rise; // byte 6 (word 0 of the slot keeps its own value as well)
    int16_t spare;
    int16_t fall_step; // byte 10
    int16_t spin, spin_change;
    int16_t spare2[2];
    int16_t actor, delay, height, stay_up, delay_count; // bytes 20-29
};
struct landing_data {
    psx_svector point;
    int16_t base_speed, speed_range, size;
    int16_t spare;
    int16_t radius, radius_range, spawn_runs, per_run, actor; // bytes 20-29
};
// The lift's own bytes start at byte 6: byte 4 is not its.
struct lift_slot {
    int16_t spare;
    lift_data d;
};

int32_t draw_cursor_word(void) {
    return (fx_draw_buffer_index() & 1) ? 0xe000 : 0;
}

psx_svector hit_joint(int32_t actor) {
    psx_svector p = {};
    actor_joint_position(actor, fx_world.actor_joint(actor, 0), &p);
    return p;
}

// The world point at an offset in a bone's frame (bone -1: the actor's root).
psx_svector actor_point(int32_t actor, int32_t bone, psx_svector offset) {
    const psx_matrix *b = fx_world.actor_bone_matrix(actor, bone);
    if (!b) {
        // Without a bone matrix the actor's own position serves, and the offset is dropped.
        const fx_actor *a = fx_actor_of(actor);
        return a ? psx_svector{a->x, a->y, a->z, 0} : psx_svector{};
    }
    psx_matrix world;
    // The bone matrix includes the camera; taking the camera out leaves a world position that
    // stays right when the view moves.
    relative_matrix(fx_camera(), b, &world);
    psx_vector v = {};
    psx_apply_matrix(&world, &offset, &v);
    return {int16_t(v.x + world.t[0]), int16_t(v.y + world.t[1]), int16_t(v.z + world.t[2]), 0};
}

void draw_model(int32_t row, effect_model_draw *record) {
    record->model = render_object_get_model(row, sulvinor_handle);
    // Each draw hands back the advanced cursor. It has to be stored, or the next draw would start
    // at the same place.
    sulvinor_cursor = draw_effect_model(record, nullptr, 12, sulvinor_cursor);
}

// ---- the whirlwind

void fx_sulvinor_whirl_init(void) {
    // Fills in what stays the same in each packet, so that a draw has only the brightness and code
    // byte to write.
    for (auto &copy : sulvinor_packets)
        for (int32_t b = 0; b < BANDS; b++)
            for (int32_t s = 0; s < SEGMENTS; s++) {
                uint8_t *p = copy[b][s];
                for (int32_t i = 0; i < 40; i++)
                    p[i] = 0;
                p[3] = 9;
                p[4] = p[5] = p[6] = 128;
                p[7] = 0x2e;
                // The texture runs forward over four segments and backward over the next four,
                // twice around the ring: segment 3 covers u 48-63 and segment 4 covers 63-48, so
                // neighbours meet on the same texel and no seam shows.
                const int32_t a = s % 8;
                const int32_t u0 = a < 4 ? a * 16 : (8 - a) * 16 - 1;
                const int32_t u1 = a < 4 ? a * 16 + 15 : (8 - a) * 16 - 16;
                // v falls as the bands rise: band 0 spans 254 to 239. The top of one band equals
                // the bottom of the next, so the texture runs on through the stack.
                const int32_t top = 254 - (((b + 1) * 256 * 254) >> 12);
                const int32_t bottom = 254 - ((b * 256 * 254) >> 12);
                const int32_t uv[4][2] = {{u0, top}, {u1, top}, {u0, bottom}, {u1, bottom}};
                for (int32_t v = 0; v < 4; v++) {
                    p[12 + 8 * v] = uint8_t(uv[v][0]);
                    p[13 + 8 * v] = uint8_t(uv[v][1]);
                }
                put_le16(p + 14, 0x3ff0);
                put_le16(p + 22, 0xac);
            }
    for (ring &r : sulvinor_rings)
        r.x = r.y = r.z = 0, r.radius = 0;
}

void fx_sulvinor_whirl_shape(int32_t height, int32_t radius, int32_t lean, int32_t waist) {
    // Works from the top down because each ring takes the tilt its lower neighbour had on the last
    // run. Going upward would pass one tilt through the whole stack in a single run, and the sway
    // would no longer travel.
    for (int32_t i = RINGS - 1; i >= 0; i--) {
        ring &r = sulvinor_rings[i];
        const int32_t l = i * 4096 / 15;
        if (i > 0) {
            for (int32_t k = 0; k < 3; k++)
                r.tilt[k] = int16_t(sulvinor_rings[i - 1].tilt[k] + (host_rand() & 31) - 16);
        } else {
            for (int32_t k = 0; k < 3; k++)
                r.tilt[k] = sulvinor_wander[k];
            // The speed is itself a random walk, and its sine moves the wander by at most 512 a
            // run, so the sway changes direction smoothly.
            for (int32_t k = 0; k < 3; k++) {
                sulvinor_wander_speed[k] =
                    int16_t(sulvinor_wander_speed[k] + (host_rand() & 255) - 128);
                sulvinor_wander[k] =
                    int16_t(sulvinor_wander[k] + (psx_rsin(sulvinor_wander_speed[k]) >> 3));
            }
        }
        // The sine over 8 keeps each angle within 512, an eighth of a circle, however far the tilt
        // has wandered.
        const psx_svector angles = {int16_t(psx_rsin(r.tilt[0]) / 8),
                                    int16_t(psx_rsin(r.tilt[1]) / 8),
                                    int16_t(psx_rsin(r.tilt[2]) / 8), 0};
        psx_matrix m = {};
        psx_rot_matrix_yxz(&angles, &m);
        // The sideways offset grows with height, from an eighth of the lean at the bottom to all
        // of it at the top: a lean of 200 gives 25 and then 200.
        const psx_svector out = {int16_t((lean * (512 + ((l * 3584) >> 12))) >> 12), 0, 0, 0};
        psx_vector v = {};
        psx_apply_matrix(&m, &out, &v);
        r.x = int16_t(v.x);
        r.y = int16_t((v.y >> 4) - ((height * l) >> 12));
        r.z = int16_t(v.z);
        // k is 0 at both ends and close to 4096 at mid-height, so the stack narrows toward its
        // middle. There a radius of 4000 with a waist of 2304 shrinks to about 2250.
        const int32_t k = psx_rsin(psx_rsin((l * 2048) >> 12) / 4);
        r.radius = (radius * (4096 - (((4096 - waist) * k) >> 12))) >> 12;
    }
}

void ring_points(const ring &r, int32_t spin, psx_svector *out) {
    for (int32_t k = 0; k < SEGMENTS; k++) {
        // 16 points 256 units apart make the full circle of 4096.
        const int32_t a = k * 256 + spin;
        out[k] = {int16_t(r.x + ((psx_rsin(a) * r.radius) >> 12)), r.y,
                  int16_t(r.z + ((psx_rcos(a) * r.radius) >> 12)), 0};
    }
}

void fx_sulvinor_whirl_draw(int32_t spin, int32_t brightness) {
    // Keeps two rings of points at a time: once a band is drawn its upper ring becomes the lower
    // ring of the next, so neighbouring bands share their edge exactly.
    psx_svector below[SEGMENTS], above[SEGMENTS];
    ring_points(sulvinor_rings[0], spin, below);
    psx_bind_texture(11, 1, render_object_get_batch(ROW_WHIRL, sulvinor_handle));
    for (int32_t i = 1; i < RINGS; i++) {
        // Each ring lags the one below by 64 units, 960 over the whole stack, which winds the
        // texture into a twist of almost a quarter turn.
        spin -= 64;
        ring_points(sulvinor_rings[i], spin, above);
        for (int32_t k = 0; k < SEGMENTS; k++) {
            // The last segment wraps to point 0 and closes the ring.
            const int32_t n = (k + 1) % SEGMENTS;
            int32_t screen = 0, flag = 0;
            psx_rot_trans_pers4(&above[k], &above[n], &below[k], &below[n], &screen, &flag);
            // Leaves out this one quad when the projection raises either flag bit; the rest of the
            // band is still drawn.
            if (flag & 0x60000) continue;
            uint8_t *p = sulvinor_packets[sulvinor_packet_parity][i - 1][k];
            p[4] = p[5] = p[6] = uint8_t(brightness);
            p[7] = 0x2e;
            fx_draw_prim(reinterpret_cast<psx_prim_packet *>(p));
        }
        for (int32_t k = 0; k < SEGMENTS; k++)
            below[k] = above[k];
    }
    sulvinor_packet_parity = 1 - sulvinor_packet_parity;
}

void fx_sulvinor_rock(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    rock_data &d = slot_data<rock_data>(s);
    const int16_t c = s.word1;
    psx_matrix m = {}, work;
    const psx_svector angles = {d.angle_x, 0, d.angle_z, 0};
    psx_rot_matrix(&angles, &m);
    fx_turned_current(&m, d.scale, &d.position, &work);
    effect_model_draw record = {nullptr, 0, 0, 128, 0, 0};
    int32_t row = sulvinor_rock_rows[d.kind];
    // The last seven draws use the fading rows, with the fade going from 128 at 14 down to 2 at
    // 20.
    if (c >= 14) {
        row = sulvinor_rock_fading_rows[d.kind];
        record.fade = int16_t(128 - (c - 14) * 21);
    }
    draw_model(row, &record);
    if (c >= 20) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.position.y = int16_t(d.position.y + d.speed_y);
    // The speed is negative, so the rock climbs faster and faster: -40 becomes -45. The shift
    // rounds down, so even a speed of -1 would grow.
    d.speed_y = int16_t(d.speed_y + (d.speed_y >> 3));
    d.angle_x = int16_t(d.angle_x + d.step_x);
    d.angle_z = int16_t(d.angle_z + d.step_z);
    s.word1++;
}

// One stretch of the whirl's life. Each pair is a starting value and the change over the whole
// stretch, for height, radius, lean and waist in turn.
struct phase {
    int32_t first, runs;
    int32_t h, dh, r, dr, l, dl, w, dw;
};
// The stretches join without a gap, and each start equals the previous start plus its change
// (height 10 + 790 = 800, then 800 + 1800 = 2600). Change one entry and its neighbour must follow,
// or the whirl jumps.
constexpr phase PHASES[] = {
    {0, 17, 10, 790, 600, 500, 50, 200, 3584, 0},
    {17, 10, 800, 1800, 1100, 1000, 250, 250, 3584, -1280},
    {27, 22, 2600, 6400, 2100, 2000, 500, 1200, 2304, -992},
    {49, 17, 9000, -4000, 4100, -2300, 1700, -800, 1312, 1024},
};

void fx_sulvinor_whirl(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    whirl_data &d = slot_data<whirl_data>(s);
    const int32_t f = s.word1;
    if (f >= 66) {
        fx_end(s);
        return;
    }
    const int32_t paused = fx_paused();
    // The packets have to be filled before the first draw uses them.
    if (f == 0 && !paused) fx_sulvinor_whirl_init();
    // Fades in over ten frames and out over the last twelve: f 5 gives 64 and f 65 gives 11.
    const int32_t brightness = f < 10 ? f * 128 / 10 : f < 54 ? 128 : 128 - (f - 54) * 128 / 12;
    if (!paused) {
        const phase *p = PHASES;
        while (p + 1 < std::end(PHASES) && f >= p[1].first)
            p++;
        // Progress through the stretch in 4096ths: f 38 is 11 of 22 runs, so t is 2048, the height
        // 5800 and the radius 3100.
        const int32_t t = (f - p->first) * 4096 / p->runs;
        auto at = [t](int32_t a, int32_t k) { return a + ((t * k) >> 12); };
        // The whirl slides across the ground only during the second stretch, each step losing an
        // eighth: 800, 700, 613.
        if (p->first == 17) {
            d.position.x = int16_t(d.position.x + d.step_x);
            d.position.z = int16_t(d.position.z + d.step_z);
            d.step_x = int16_t(d.step_x - (d.step_x >> 3));
            d.step_z = int16_t(d.step_z - (d.step_z >> 3));
        }
        sulvinor_whirl_radius = at(p->r, p->dr);
        fx_sulvinor_whirl_shape(at(p->h, p->dh), sulvinor_whirl_radius, at(p->l, p->dl),
                                at(p->w, p->dw));
    }
    psx_matrix work;
    sulvinor_whirl_matrix.t[0] = d.position.x;
    sulvinor_whirl_matrix.t[1] = 0;
    sulvinor_whirl_matrix.t[2] = d.position.z;
    fx_local_current(&sulvinor_whirl_matrix, &work);
    psx_update_transform();
    fx_sulvinor_whirl_draw(f * 128, brightness);
    // Published on each run for the dust ring, which takes both its centre and its radius from
    // here.
    sulvinor_dust_centre = d.position;
    sulvinor_dust_centre.pad = int16_t(sulvinor_whirl_radius);
    if (paused) return;
    const int32_t r = sulvinor_whirl_radius;
    // Up to three rocks a run, and none while more than 50 sequence tasks are live. The count is
    // tested again before each one, which leaves room in the pool the timeline and lifts also use.
    for (int32_t n = 0; f >= 32 && f <= 54 && n < 3 && sequence_tasks.live <= 50; n++) {
        rock_data *k = fx_add<rock_data>(fx_sulvinor_rock, FX_SEQUENCE_POOL);
        if (!k) break;
        const int32_t a = host_rand() & 4095;
        k->position = {int16_t(d.position.x + ((psx_rcos(a) * r) >> 12)), d.position.y,
                       int16_t(d.position.z - ((psx_rsin(a) * r) >> 12)), 0};
        k->speed_y = int16_t(-(38 + host_rand() % 108));
        k->angle_x = k->angle_z = 0;
        k->step_x = int16_t(64 + host_rand() % 230);
        k->step_z = int16_t(48 + host_rand() % 180);
        k->scale = int16_t(608 + host_rand() % 1408);
        // Reuses the random scale to choose one of three models; the remainder stays within 0 to
        // 2, as the row tables require.
        k->kind = int16_t(k->scale % 3);
    }
    s.word1++;
}

// ---- dust

// Draws and moves the live puffs (frame = age x frame_step), each dying after its draw at
// age `last`; 1 when paused.
int32_t run_puffs(puff *puffs, int32_t n, effect_sprite_draw *record, int32_t frame_step,
                  int32_t last) {
    const int32_t paused = fx_paused();
    record->table = static_cast<spt_record *>(render_object_get_sprite(ROW_DUST, sulvinor_handle));
    record->page_batch = render_object_get_batch(ROW_DUST, sulvinor_handle);
    for (int32_t i = 0; i < n; i++) {
        puff &p = puffs[i];
        if (!p.live) continue;
        // The dust ring steps by 2 up to age 7 and shows frames 0 to 14; landing dust steps by 1
        // up to age 15.
        record->frame = uint16_t(p.age * frame_step);
        const psx_svector at = {p.x, p.y, p.z, 0};
        effect_matrix_at(&at, p.scale, -(p.scale >> 3));
        sulvinor_cursor = draw_effect_sprite(record, nullptr, 12, sulvinor_cursor);
        // A paused puff is still drawn, but neither moves nor ages.
        if (paused) continue;
        p.x = int16_t(p.x + p.speed_x);
        p.z = int16_t(p.z + p.speed_z);
        p.speed_x = int16_t(p.speed_x - (p.speed_x >> 3));
        p.speed_z = int16_t(p.speed_z - (p.speed_z >> 3));
        if (p.age >= last) p.live = 0;
        p.age++;
    }
    return paused;
}

puff *free_puff(puff *puffs, int32_t n) {
    for (int32_t i = 0; i < n; i++)
        if (!puffs[i].live) return &puffs[i];
    return nullptr;
}

// A new puff at distance d from the centre, thrown outward at speed u.
void throw_puff(puff &p, const psx_svector &centre, int32_t a, int32_t d, int32_t u,
                int32_t scale) {
    // Position and speed use the same angle, which makes the puff fly straight away from the
    // centre. It starts on the ground at y 0 with age 0.
    p.live = 1;
    p.age = 0;
    p.x = int16_t(centre.x + ((psx_rcos(a) * d) >> 12));
    p.y = 0;
    p.z = int16_t(centre.z - ((psx_rsin(a) * d) >> 12));
    p.speed_x = int16_t((psx_rcos(a) * u) >> 12);
    p.speed_z = int16_t(-((psx_rsin(a) * u) >> 12));
    p.scale = int16_t(scale);
}

void fx_sulvinor_dust_ring(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const int32_t c = s.word1;
    // Old puffs are drawn before new ones are thrown, so a new puff first shows on the next run.
    if (run_puffs(sulvinor_puffs, DUST_PUFFS, &sulvinor_dust_draw, 2, 7)) return;
    if (c >= 75) {
        fx_end(s);
        return;
    }
    // Throwing stops at 65 while the task runs on to 75. A puff lasts eight runs, so the last
    // ones, thrown at 64, are gone by 72. At nine a run no more than 72 are live, well within the
    // 140.
    if (c < 65) {
        const int32_t radius = sulvinor_dust_centre.pad;
        const int32_t size = 16 * (radius / 3);
        for (int32_t n = 0; n < 9; n++) {
            puff *p = free_puff(sulvinor_puffs, DUST_PUFFS);
            if (!p) break;
            const int32_t a = host_rand() & 4095;
            const int32_t d = radius + fx_rand_mod(radius >> 2);
            // The outward speed climbs by 8 a run, from 60-109 at the start to 572-621 at the end.
            const int32_t u = 60 + 8 * c + host_rand() % 50;
            throw_puff(*p, sulvinor_dust_centre, a, d, u,
                       (size * (2048 + 8 * c + host_rand() % 2560)) >> 12);
        }
    }
    s.word1++;
}

void fx_sulvinor_landing_dust(int32_t) {
    task_slot &s = fx_running_slot();
    landing_data &d = slot_data<landing_data>(s);
    const int32_t c = s.word1;
    puff *puffs = sulvinor_landing_puffs[d.actor];
    if (run_puffs(puffs, LANDING_PUFFS, &sulvinor_landing_draw, 1, 15)) return;
    if (c >= 20) {
        fx_end(s);
        return;
    }
    for (int32_t n = 0; c < d.spawn_runs && n < d.per_run; n++) {
        puff *p = free_puff(puffs, LANDING_PUFFS);
        if (!p) break;
        const int32_t a = host_rand() & 4095;
        const int32_t dist = d.radius + fx_rand_mod(d.radius_range);
        const int32_t u = d.base_speed + fx_rand_mod(d.speed_range) + (d.radius >> 4);
        throw_puff(*p, d.point, a, dist, u, (16 * d.size * (1536 + host_rand() % 2816)) >> 12);
    }
    s.word1++;
}

// ---- the lifts

// The actor and its group back on the ground as they stood at the start.
void land_group(int32_t actor) {
    // Puts the leader down first and then its members, each from its own saved pose and not from
    // the leader's.
    actor_pose_land(actor, &sulvinor_saved[actor], LIFTED_BITS);
    const group &g = sulvinor_groups[actor];
    for (int32_t m = 0; m < g.count; m++)
        actor_pose_land(g.members[m], &sulvinor_saved[g.members[m]], LIFTED_BITS);
}

void fx_sulvinor_lift(int32_t) {
    // Tested before anything is counted, so neither the delay nor the lift moves on while the
    // timeline is held.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    lift_data &d = slot_data<lift_slot>(s).d;
    const int32_t i = d.actor;
    group &g = sulvinor_groups[i];
    // Only a group's leader moves: the others of its group follow it.
    const int32_t leads = g.delay >= 0;
    fx_actor *a = fx_actor_of(i);
    // The lifted bits are set on the run that completes the delay; the movement itself starts one
    // run later.
    if (d.delay_count < d.delay) {
        d.delay_count++;
        if (d.delay_count == d.delay && leads) {
            a->state_flags |= LIFTED_BITS;
            for (int32_t m = 0; m < g.count; m++)
                if (fx_actor *b = fx_actor_of(g.members[m])) b->state_flags |= LIFTED_BITS;
        }
        return;
    }
    // Has to come before the HELD test, so that a finish is carried out even if the hold bit is
    // also set.
    if (sulvinor_flags & SULVINOR_FINISH_NOW) {
        // Ended without the second half's landing: the group is put down all the same.
        if (leads) land_group(i);
        fx_end(s);
        return;
    }
    if (sulvinor_flags & SULVINOR_HELD) return;
    const int32_t c = s.word1;
    if (leads) {
        // The climb gains a sixth each run (-60, -70, -81) and stops once y is at -10000 or
        // beyond, since y falls with height.
        if (c < 35 && a->y > -10000) {
            a->y = int16_t(a->y + d.rise);
            d.rise = int16_t(d.rise + d.rise / 6);
            a->facing = int16_t(a->facing + d.spin);
            d.spin = int16_t(d.spin + d.spin_change);
            d.spin_change = int16_t(d.spin_change + (d.spin_change >> 4));
        } else if (c >= 35 && !d.stay_up) {
            // From here rise no longer means a speed but the height left to fall. A tenth goes on
            // each of the ten runs 35-44: from -10400 the step is -1040, and run 44 reaches 0.
            if (c == 35) {
                d.rise = a->y;
                d.fall_step = int16_t(a->y / 10);
            }
            d.rise = int16_t(d.rise - d.fall_step);
            // Adds the joint height noted at setup, as the actor comes down turned over by the
            // half turn on the next line.
            a->y = int16_t(d.rise + d.height);
            a->rot_z = 2048;
            a->facing = int16_t(a->facing + d.spin);
            d.spin = int16_t(d.spin + d.spin_change);
            d.spin_change = int16_t(d.spin_change - (d.spin_change >> 3));
        }
        // Runs after the leader has moved, so members match it in the same run; it also goes on
        // for a leader that stays up.
        for (int32_t m = 0; m < g.count; m++)
            actor_pose_copy(i, g.members[m]);
    }
    if (c >= 45) {
        if (!d.stay_up && leads) {
            if (landing_data *l = fx_add<landing_data>(fx_sulvinor_landing_dust)) {
                l->point = {sulvinor_saved[i].x, 0, sulvinor_saved[i].z, 0};
                // Two thirds of the actor's size: 600 gives a radius of 400, a range of 50 and a
                // dust size of 624, which is capped at 1266.
                l->radius = int16_t(2 * (fx_world.actor_size(i) / 3));
                l->radius_range = int16_t(l->radius >> 3);
                l->size = int16_t(l->radius + 224 < 1266 ? l->radius + 224 : 1266);
                l->base_speed = 90, l->speed_range = 70;
                l->spawn_runs = 2, l->per_run = 10;
                l->actor = int16_t(i);
            }
            // Puffs left over from an earlier landing of this actor are dropped before the new
            // task first runs.
            for (puff &p : sulvinor_landing_puffs[i])
                p.live = 0;
            // Stands outside the dust task's test, so the group is put down even when no slot was
            // free for the dust.
            land_group(i);
            const psx_svector at = {sulvinor_saved[i].x, 0, sulvinor_saved[i].z, 0};
            play_effect_sound(32, pan_of_point(&at), 166);
        }
        fx_end(s);
        return;
    }
    s.word1++;
}

// Gives each target a lift task and sorts them into groups. The lowest-numbered target on a spot
// that gets a task becomes leader; later ones find its delay and only wait alongside. Relies on
// setup having reset the delays to -1.
void set_up_lifts(void) {
    const uint16_t stay_up = result_flag4_mask();
    for (int32_t i = 0; i < ACTORS; i++) {
        if (!(sulvinor_mask & (1 << i))) continue;
        const fx_actor *a = fx_actor_of(i);
        int32_t members[ACTORS], count = 0, joined = -1;
        // Searches all ten actors, not just the targets, so anyone standing exactly where a target
        // stands is carried up with it.
        for (int32_t j = 0; j < ACTORS; j++) {
            const fx_actor *b = fx_actor_of(j);
            if (j == i || b->x != a->x || b->z != a->z) continue;
            members[count++] = j;
            if (joined < 0 && sulvinor_groups[j].delay >= 0) joined = sulvinor_groups[j].delay;
        }
        task_slot *s = fx_add_task(fx_sulvinor_lift, FX_SEQUENCE_POOL);
        // With no slot free the actor gets no group, and a later target on the same spot may lead
        // instead.
        if (!s) continue;
        lift_data &d = slot_data<lift_slot>(*s).d;
        d.actor = int16_t(i);
        d.stay_up = int16_t((stay_up >> i) & 1);
        d.delay_count = 0;
        if (joined >= 0) {
            // Lifted by the leader of its group: this task only waits out the same time.
            d.delay = int16_t(joined);
            continue;
        }
        s->word0 = int16_t(-(40 + host_rand() % 30));
        d.rise = s->word0;
        d.spin = 0;
        d.spin_change = int16_t(28 + host_rand() % 34);
        // An odd starting speed reverses the spin, so the groups do not all turn the same way.
        if (s->word0 & 1) d.spin_change = int16_t(-d.spin_change);
        d.delay = int16_t(1 + host_rand() % 7);
        psx_svector joint = {};
        actor_joint_position(i, fx_world.actor_joint(i, 10), &joint);
        // Measured while the actor still stands on the ground; the fall adds it back later.
        d.height = joint.y;
        group &g = sulvinor_groups[i];
        g.delay = d.delay;
        g.count = int16_t(count);
        for (int32_t m = 0; m < count; m++)
            g.members[m] = members[m];
    }
}

// ---- flash, sparkle

void fx_sulvinor_flash(int32_t) {
    task_slot &s = fx_running_slot();
    flash_data &d = slot_data<flash_data>(s);
    const int16_t c = s.word1;
    // With a base of 7372 the flash is drawn at 6450, 15665, 7372 and 2303.
    const int32_t k = (d.base * sulvinor_flash_scales[c < 3 ? c : 3]) >> 12;
    psx_matrix m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = int16_t(k);
    effect_matrix_into(&d.point, -(d.base >> 3), &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    effect_model_draw record = {};
    draw_model(ROW_FLASH, &record);
    if (c >= 3) {
        fx_end(s);
        return;
    }
    if (!fx_paused()) s.word1++;
}

void fx_sulvinor_sparkle(int32_t) {
    task_slot &s = fx_running_slot();
    sparkle_data &d = slot_data<sparkle_data>(s);
    const int16_t c = s.word1;
    psx_matrix m = {};
    const psx_svector turn = {0, 0, d.angle, 0};
    psx_rot_matrix(&turn, &m);
    const psx_vector k = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&m, &k);
    // Read again on each run, so the sparkle stays with the moving actor; the flash keeps the
    // point it was given.
    d.point = actor_point(sulvinor_actor, ROOT, {0, 0, -555, 0});
    effect_matrix_into(&d.point, -(d.scale >> 3), &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    effect_model_draw record = {};
    draw_model(ROW_SPARKLE, &record);
    if (c >= 12) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.angle = int16_t(d.angle + d.step);
    // Five steps of 983 take the scale from 983 to 5898, one run holds it, and six steps of 819
    // bring it back to 984.
    if (c < 5) d.scale = int16_t(d.scale + d.growth);
    if (c >= 6) d.scale = int16_t(d.scale - d.shrink);
    s.word1++;
}

// ---- the timeline

void hit_all(uint32_t mask) {
    for (int16_t a = 0; a < ACTORS; a++)
        if (mask & (1u << a)) queue_hit_event(a);
}

void fx_sulvinor_main(int32_t) {
    // Leaves before the frame count is touched. Frame 95 still counts on to 96, which is where the
    // second half resumes.
    if ((sulvinor_flags & SULVINOR_HELD) || fx_paused()) return;
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 24) {
        if (sparkle_data *k = fx_add<sparkle_data>(fx_sulvinor_sparkle)) {
            k->scale = 983, k->growth = 983, k->shrink = 819;
            k->angle = 0, k->step = 300;
        }
        play_effect_sound(32, pan_of_point(&d.centre), 304);
    }
    if (f == 30)
        if (flash_data *k = fx_add<flash_data>(fx_sulvinor_flash)) {
            k->point = actor_point(sulvinor_actor, ROOT, {0, 0, -555, 0});
            k->base = 7372;
        }
    if (f == 37) {
        // actor_point returns 0 in the fourth word, so the size kept there is saved and put back.
        const int16_t size = sulvinor_origin.pad;
        sulvinor_origin = actor_point(sulvinor_actor, ROOT, {0, 0, 0, 0});
        sulvinor_origin.pad = size;
        if (whirl_data *w = fx_add<whirl_data>(fx_sulvinor_whirl, FX_SEQUENCE_POOL)) {
            w->position = sulvinor_origin;
            w->step_x = int16_t(2 * ((d.centre.x - sulvinor_origin.x) / 10));
            w->step_z = int16_t(2 * ((d.centre.z - sulvinor_origin.z) / 10));
        }
        fx_add_task(fx_sulvinor_dust_ring, FX_SEQUENCE_POOL);
        // Gives the dust ring a centre and radius in case it runs before the whirl has written
        // them; 600 is also the whirl's first radius.
        sulvinor_dust_centre = sulvinor_origin;
        sulvinor_dust_centre.pad = 600;
    }
    if (f == 53) play_effect_sound(32, 64, 386);
    if (f == 60) set_up_lifts();
    if (f == 95) {
        hit_all(uint32_t(sulvinor_mask));
        // Assigned rather than added, so bits left from before are dropped. FIRST_HITS releases
        // the first half's wait task, while HELD stops this timeline and the lifts.
        sulvinor_flags = SULVINOR_HELD | SULVINOR_FIRST_HITS;
    }
    // Read after frame 95 has rewritten the flags. A finish plays the closing sound at once, skips
    // the second hits and ends the timeline on this run.
    const int32_t finish = (sulvinor_flags & SULVINOR_FINISH_NOW) != 0;
    if (f == 105 || finish) play_effect_sound(32, 64, 0);
    if (f == 110 && !finish) hit_all(uint32_t(sulvinor_mask));
    if (f >= 120 || finish) {
        sulvinor_flags |= SULVINOR_ENDED;
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_sulvinor_wait(int32_t) {
    task_slot &s = fx_running_slot();
    const wait_data &d = slot_data<wait_data>(s);
    // The detour through uint16_t prevents sign extension: a bit 15 kept in the int16_t would
    // otherwise match all the upper flags too.
    if (!(sulvinor_flags & uint32_t(uint16_t(d.bit)))) return;
    s.word1++;
    if (s.word1 >= 6) fx_end(s);
}

void fx_sulvinor_cursor(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    // The cursor starts over on each run according to the draw buffer in use; the models and puffs
    // then push it forward.
    sulvinor_cursor = reinterpret_cast<void *>(uintptr_t(draw_cursor_word()));
    if (sulvinor_flags & 0x80000000u) s.word0 = s.word1 = -1;
}

void fx_sulvinor_setup(int32_t) {
    fx_end(fx_running_slot());
    sulvinor_origin = hit_joint(sulvinor_actor);
    sulvinor_origin.pad = int16_t(fx_world.actor_size(sulvinor_actor));
    if (main_data *m = fx_add<main_data>(fx_sulvinor_main, FX_SEQUENCE_POOL))
        targets_centre(uint32_t(sulvinor_mask), &m->centre);
    for (int32_t a = 0; a < ACTORS; a++) {
        // Saves all ten actors and not only the targets, because a lift can carry along someone
        // who is not one.
        actor_pose_save(a, &sulvinor_saved[a]);
        sulvinor_groups[a].delay = -1;
        sulvinor_groups[a].count = 0;
    }
}

void add_wait(uint32_t bit) {
    if (wait_data *w = fx_add<wait_data>(fx_sulvinor_wait)) w->bit = int16_t(bit);
}

// The mask, actor and flags are stored after the tasks are added, which works because the tasks
// read them only when they run. Clearing the flags removes what an earlier use left behind.
void begin_fx_sulvinor(uint16_t targets, int32_t actor) {
    fx_add_task(fx_sulvinor_cursor, FX_SEQUENCE_POOL);
    add_wait(SULVINOR_FIRST_HITS);
    fx_add_task(fx_sulvinor_setup);
    sulvinor_mask = targets;
    sulvinor_actor = actor;
    sulvinor_flags = 0;
}

// Adds no timeline of its own: clearing HELD lets the first half's timeline and lifts go on, now
// with these targets for the second hits. The lift groups stay as they were formed.
void begin_fx_sulvinor_2(uint16_t targets, int32_t actor) {
    add_wait(0x80);
    sulvinor_flags &= ~uint32_t(SULVINOR_HELD);
    // When the actor is the only target there is nobody to hit a second time, so the lifted groups
    // are just put down.
    if (targets == (1u << actor)) sulvinor_flags |= SULVINOR_FINISH_NOW;
    sulvinor_mask = targets;
    sulvinor_actor = actor;
}

} // namespace

void end_fx_sulvinor_hold(void) {
    // Outside a hold this does nothing, so it may be called whatever state the effect is in.
    if (!(sulvinor_flags & SULVINOR_HELD)) return;
    // Puts the groups down here and now, without waiting for the lift tasks to run again.
    for (int32_t a = 0; a < ACTORS; a++)
        if (sulvinor_groups[a].delay >= 0) land_group(a);
    // Dropping HELD and setting FINISH_NOW makes a timeline or lift that does run again end
    // itself; ENDED is kept set alongside.
    sulvinor_flags = SULVINOR_ENDED | SULVINOR_FINISH_NOW;
}

void load_fx_sulvinor(void) {
    fx_load_module(&sulvinor_handle, "limit2/sulvinor");
}

int32_t start_fx_sulvinor(uint16_t targets, int32_t actor) {
    load_fx_sulvinor();
    begin_fx_sulvinor(targets, actor);
    return 0;
}

int32_t start_fx_sulvinor_2(uint16_t targets, int32_t actor) {
    load_fx_sulvinor();
    begin_fx_sulvinor_2(targets, actor);
    return 0;
}
