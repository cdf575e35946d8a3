// The strikes of limit id 6. One timeline drives everything: the wall and the two auras
// on the acting actor, the dash, fifteen strikes from the strike table, each placing the
// actor beside the actor of its damage entry and counting down to that entry's hit, and
// the light, the fill and the stage's return. Sounds go to the effect channels directly:
// channel 1 and 2 replace what they play, so each strike cuts off the last one's sound.
#include "effects/limit/orlek.h"

#include <utility>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_trail.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "sound/sound.h"

render_object *orlek_handle;
// state is 0 for a free record, 1 for a live one and -1 between a particle's last run and its
// release in the same pass. A free record keeps its counter at 0, which orlek_particle_alloc
// relies on, as it resets the counter just when it has to reuse a live record.
orlek_particle_record orlek_particles[ORLEK_PARTICLES];

namespace {

constexpr int32_t ROW_RING = 0, ROW_RING_2 = 1, ROW_STREAK = 3, ROW_FLASH = 4, ROW_AURA = 6,
                  ROW_AURA_STREAK = 7, ROW_SWIRL = 8, ROW_SHOCK = 9, ROW_AURA_2_STREAK = 10,
                  ROW_PARTICLE = 11, ROW_SPARK = 12, ROW_PUFF = 13, ROW_LIGHT = 14, ROW_WALL = 15;
constexpr int32_t STRIKE_BASE = 42;
constexpr int16_t UPRIGHT = -1; // a ring tilt that stands the ring up
// The actor script leaves the actor's animation where it is while this draw flag is set.
constexpr uint32_t HOLD_ANIMATION = 0x0002;
constexpr uint32_t FULL_POOL_SOUND = 6;
constexpr uint8_t NO_ENTRY = 255;

// Times are in ascending order, and each hit comes before the next strike. That order matters: the
// countdown, the target and the strike index are single globals, the index moves on in hit(), and
// a strike starts on one exact run, so a later hit would make the next strike be missed.
struct strike_row {
    int16_t strike, hit; // main counter - 42
    int16_t ring_scale, ring_tilt;
    int16_t spark_scale, sparks;
    int16_t streak_pairs;
    int16_t shock_scale;
    uint8_t colour[3];
};
// Entry 15 is read only as the end of strike 14's trail; the colours of 13 and 14, the
// tilt and shock of 14 are never used.
constexpr strike_row STRIKES[16] = {
    {32, 34, 6144, 1024, 8192, 3, 0, 0, {32, 96, 96}},
    {37, 39, 6400, 512, 8448, 3, 0, 0, {96, 96, 16}},
    {43, 45, 6656, UPRIGHT, 8704, 3, 4, 0, {96, 16, 96}},
    {49, 54, 6912, 1024, 8960, 3, 5, 0, {96, 64, 8}},
    {57, 60, 7168, 0, 9216, 4, 6, 16384, {32, 32, 96}},
    {63, 66, 7424, 512, 9472, 4, 7, 24576, {32, 96, 32}},
    {70, 74, 7680, UPRIGHT, 9728, 4, 8, 32512, {64, 16, 32}},
    {78, 80, 7936, 1024, 9984, 4, 9, 32512, {32, 64, 16}},
    {83, 85, 8192, -512, 10240, 5, 10, 32512, {32, 16, 64}},
    {89, 91, 8448, UPRIGHT, 10496, 5, 11, 32512, {32, 16, 8}},
    {95, 100, 8704, 0, 10752, 5, 12, 32512, {8, 32, 16}},
    {103, 106, 8960, 1024, 11008, 5, 12, 32512, {8, 16, 32}},
    {109, 112, 9216, 512, 11264, 5, 12, 32512, {16, 0, 8}},
    {116, 120, 9472, -512, 11520, 5, 12, 32512, {8, 16, 0}},
    {127, 202, 12288, 0, 12288, 7, 30, 32512, {0, 0, 0}},
    {219, 219, 0, 0, 0, 0, 0, 0, {0, 0, 0}},
};

int16_t orlek_actor;
int16_t orlek_strike;
// Runs left until the hit of the strike in progress; 0 when none is pending.
int16_t orlek_countdown;
int16_t orlek_target;
psx_svector orlek_target_position;
int16_t orlek_facing;
int32_t orlek_wall_intensity;
// y is the wall's current height scale and grows from 0; x and z are overwritten for each of the
// two cylinders.
psx_vector orlek_wall_scale;
int16_t orlek_light_level;
int16_t orlek_fill_level;
int16_t orlek_aura_2_fade;
int16_t orlek_particles_stop;
int16_t orlek_particle_index;
void *orlek_cursor;

// The draw records are shared by the tasks of a kind, so per-task values such as fade are written
// in just before each draw; draw_model and draw_sprite fill in the model or table.
effect_model_draw orlek_ring_draw = {};
effect_model_draw orlek_ring_2_draw = {};
effect_model_draw orlek_streak_draw = {};
effect_model_draw orlek_aura_streak_draw = {};
effect_model_draw orlek_aura_2_streak_draw = {};
effect_model_draw orlek_particle_draw = {};
effect_model_draw orlek_aura_draw = {nullptr, 0, 0, 128, 0, 0};
effect_model_draw orlek_aura_2_draw = {};
effect_model_draw orlek_flash_draw = {};
effect_model_draw orlek_swirl_draw = {};
effect_model_draw orlek_shock_draw = {};
effect_sprite_draw orlek_light_draw = {nullptr, nullptr, 0, 0, 0, 0, 0, nullptr};
effect_sprite_draw orlek_puff_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw orlek_spark_draw = {nullptr, nullptr, 64, 64, 64, 0, 0, nullptr};

// The tasks' own bytes, from byte 4 of the slot.
struct main_data {
    psx_svector start; // the acting actor's position at the begin
    int16_t step_x;
    int16_t pad; // the first target's height, which nothing reads
    int16_t step_z;
};
// divisor must not be 0, since draw_ring divides by it. base_scale is the size at 100 percent
// growth and not the starting size, which is 0.
struct ring_data {
    psx_svector point;
    psx_svector tilt;
    int16_t divisor, pad;
    int16_t base_scale, growth; // growth in percent
};
struct streak_data {
    psx_svector point;
    psx_svector velocity;
    int16_t pad[2];
    int16_t length;
};
struct point_data {
    psx_svector point;
    int16_t pad[6];
    int16_t scale, fade;
};
struct aura_data {
    int16_t pad[10];
    int16_t scale;
};
struct aura_streak_data {
    psx_svector point;
    int16_t pad[4];
    int16_t angle, pad2;
    int16_t length;
};
struct puff_data {
    psx_svector point;
    psx_svector velocity;
    int16_t pad[2];
    int16_t scale;
};
struct spawner_data {
    int16_t pad[8];
    int16_t runs, pad2;
    int16_t scale, pad3;
    int16_t target;
};

// ---- small helpers

psx_svector acting_position(void) {
    const fx_actor *a = fx_actor_of(orlek_actor);
    return a ? psx_svector{a->x, a->y, a->z, 0} : psx_svector{};
}

psx_svector joint_entry_point(int32_t actor, int32_t entry) {
    psx_svector p = {};
    actor_joint_position(actor, fx_world.actor_joint(actor, entry), &p);
    return p;
}

psx_svector on_floor(psx_svector p) {
    p.y = 0;
    p.pad = 0;
    return p;
}

// An effect sound on channel 1 (code 40) or 2 (41), panned where the acting actor stands.
void channel_sound(int32_t code, int32_t id) {
    const psx_svector at = acting_position();
    SoundAccessSection(code, pan_of_point(&at), id, 0, 0, 0);
}
constexpr int32_t CHANNEL_1 = SOUND_PLAY_CH, CHANNEL_2 = SOUND_PLAY_CH + 1;

void draw_model(int32_t row, effect_model_draw *record, int32_t depth = 12) {
    record->model = render_object_get_model(row, orlek_handle);
    orlek_cursor = draw_effect_model(record, nullptr, depth, orlek_cursor);
}

void draw_sprite(int32_t row, effect_sprite_draw *record, int32_t frame, int32_t depth = 12) {
    record->table = static_cast<spt_record *>(render_object_get_sprite(row, orlek_handle));
    record->page_batch = render_object_get_batch(row, orlek_handle);
    record->frame = uint16_t(frame);
    orlek_cursor = draw_effect_sprite(record, nullptr, depth, orlek_cursor);
}

// The rotation, its columns scaled, at a world point under the camera, made current.
void load_world(psx_matrix *m, const psx_vector &scale, const psx_svector &point) {
    // Scaling touches just the rotation columns, so the point set after it is in plain world
    // units.
    psx_scale_matrix(m, &scale);
    m->t[0] = point.x, m->t[1] = point.y, m->t[2] = point.z;
    psx_matrix work;
    fx_local_current(m, &work);
    psx_update_transform();
}

// A view-space matrix: rotation of the angles, every column scaled, at the point.
void orlek_screen_matrix(const psx_svector &point, const psx_svector &angles, int32_t scale) {
    psx_matrix m = {};
    psx_rot_matrix_yxz(&angles, &m);
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix(&m, &s);
    m.t[0] = point.x, m.t[1] = point.y, m.t[2] = point.z;
    // The camera isn't applied here, so what is drawn stays fixed to the view however the camera
    // moves.
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

// ---- puffs and sparks

void fx_orlek_puff(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    effect_matrix_at(&d.point, d.scale, 0);
    draw_sprite(ROW_PUFF, &orlek_puff_draw, s.word1);
    if (fx_paused()) return;
    d.point.x = int16_t(d.point.x + d.velocity.x);
    d.point.y = int16_t(d.point.y + d.velocity.y);
    d.point.z = int16_t(d.point.z + d.velocity.z);
    // Three quarters of the speed is kept each run, 200 then 150 then 112, so a puff bursts out
    // and soon hangs still. Division, unlike a right shift, lets a negative speed settle at 0 too.
    d.velocity.x = int16_t(d.velocity.x * 192 / 256);
    d.velocity.y = int16_t(d.velocity.y * 192 / 256);
    d.velocity.z = int16_t(d.velocity.z * 192 / 256);
    // The table is the one draw_sprite stored just above, so the draw has to come first.
    fx_sprite_advance(s, orlek_puff_draw.table);
}

// Sends each puff off in a random level direction at speed spread, with rise as its speed on y,
// where negative is up. A puff that finds no slot is left out and rolls no random numbers.
void orlek_spawn_puffs(const psx_svector &point, int32_t spread, int32_t rise, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
        puff_data *d = fx_add<puff_data>(fx_orlek_puff);
        if (!d) continue;
        const int32_t a = host_rand() % 4096;
        d->point = point;
        d->velocity = {int16_t(psx_rsin(a) * spread >> 12), int16_t(rise),
                       int16_t(psx_rcos(a) * spread >> 12), 0};
        d->scale = int16_t(host_rand() % 6144 + 4096);
    }
}

void fx_orlek_spark(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    effect_matrix_at(&d.point, d.scale, 0);
    draw_sprite(ROW_SPARK, &orlek_spark_draw, s.word1);
    fx_sprite_advance(s, orlek_spark_draw.table);
}

// Adds one spark a run until runs is reached, each time round the target's present hit point, so
// the burst follows a moving target. A spark that finds no slot still uses up its run.
void fx_orlek_spark_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const spawner_data &d = slot_data<spawner_data>(s);
    psx_svector at;
    limit_hit_point(d.target, &at);
    // The spread is the target's size, which may be 0.
    const int32_t size = fx_world.actor_size(d.target);
    if (point_data *k = fx_add<point_data>(fx_orlek_spark)) {
        const int32_t dx = 2 * fx_rand_mod(size) - size;
        const int32_t dy = 2 * fx_rand_mod(size) - size;
        const int32_t dz = 2 * fx_rand_mod(size) - size;
        k->point = {int16_t(at.x + dx), int16_t(at.y + dy), int16_t(at.z + dz), 0};
        k->scale = d.scale;
    }
    if (++s.word1 >= d.runs) fx_end(s);
}

// ---- the strike's bursts

void draw_ring(int32_t row, effect_model_draw *record, int32_t fade_step, int32_t target,
               int32_t life) {
    task_slot &s = fx_running_slot();
    ring_data &d = slot_data<ring_data>(s);
    const int16_t c = s.word1;
    psx_matrix m = {};
    psx_rot_matrix(&d.tilt, &m);
    // growth starts at 0 and closes in on target by a divisor's share of what is left: with target
    // 100 and divisor 4 it goes 0, 25, 43, 57, fast at first and slower later.
    const int32_t k = d.base_scale * d.growth / 100;
    load_world(&m, {k, k, k}, d.point);
    psx_set_far_color(0, 0, 0);
    record->fade = int16_t(fade_step * c);
    draw_model(row, record);
    if (fx_paused()) return;
    d.growth = int16_t(d.growth + (target - d.growth) / d.divisor);
    fx_draw_advance(s, life);
}

void fx_orlek_ring(int32_t) {
    draw_ring(ROW_RING, &orlek_ring_draw, 409, 100, 10);
}
void fx_orlek_ring_2(int32_t) {
    draw_ring(ROW_RING_2, &orlek_ring_2_draw, 273, 150, 15);
}

void fx_orlek_streak(int32_t) {
    task_slot &s = fx_running_slot();
    streak_data &d = slot_data<streak_data>(s);
    const int16_t c = s.word1;
    psx_matrix m = {};
    look_matrix(&d.velocity, &m);
    // The streak lies along its velocity, with its length on z following half a sine wave: the
    // angle is 1020 at run 5, close to the peak at 1024, and would be 2040 at run 10, close to 0.
    // It grows out of the point and shrinks away.
    load_world(&m, {8192, 0, psx_rsin(204 * c) * d.length >> 12}, d.point);
    psx_set_far_color(0, 0, 0);
    draw_model(ROW_STREAK, &orlek_streak_draw);
    if (fx_paused()) return;
    d.point.x = int16_t(d.point.x + d.velocity.x);
    d.point.y = int16_t(d.point.y + d.velocity.y);
    d.point.z = int16_t(d.point.z + d.velocity.z);
    fx_draw_advance(s, 10);
}

// The shock ring and the swirl: a ring turning about y that swells and falls back over 16
// runs, drawn flat on the floor at its point.
void draw_turning_ring(int32_t row, effect_model_draw *record, int32_t scale, int32_t fade) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int16_t c = s.word1;
    psx_matrix m = {};
    const psx_svector turn = {0, int16_t(128 * c), 0, 0};
    psx_rot_matrix(&turn, &m);
    // 64 a run brings the angle to 512 at run 8, where k is 2896 / 4096 of scale, and to 960 at
    // run 15, where it is close to the whole of it.
    const int32_t k = psx_rsin(64 * c) * scale >> 12;
    load_world(&m, {k, 16384, k}, d.point);
    record->fade = int16_t(fade);
    draw_model(row, record);
}

void fx_orlek_shock(int32_t) {
    task_slot &s = fx_running_slot();
    psx_set_far_color(0, 0, 0);
    draw_turning_ring(ROW_SHOCK, &orlek_shock_draw, slot_data<point_data>(s).scale, 256 * s.word1);
    fx_draw_advance(s, 16);
}

void fx_orlek_swirl(int32_t) {
    task_slot &s = fx_running_slot();
    draw_turning_ring(ROW_SWIRL, &orlek_swirl_draw, 32512, psx_rsin(128 * s.word1) >> 5);
    if (fx_paused()) return;
    orlek_spawn_puffs(slot_data<point_data>(s).point, 600, -100, 1);
    fx_draw_advance(s, 16);
}

// Swells for two runs, from 12288 to 28672, then stays that size and fades by 680 a run, reaching
// 3400 when it is drawn at counter 7.
void fx_orlek_flash(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    const int16_t c = s.word1;
    effect_matrix_at(&d.point, d.scale, 0);
    psx_set_far_color(0, 0, 0);
    orlek_flash_draw.fade = d.fade;
    draw_model(ROW_FLASH, &orlek_flash_draw);
    if (fx_paused()) return;
    if (c < 2)
        d.scale = int16_t(d.scale + 8192);
    else
        d.fade = int16_t(d.fade + 680);
    fx_draw_advance(s, 8);
}

// ---- the wall of light and the auras

void fx_orlek_wall(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    const int16_t c = s.word1;
    // Two cylinders turning at different rates, 128 and 196 a run, slide over each other. The
    // radius of 100 in orlek_draw_wall, at scales of 6 and 7, gives them radii of 600 and 700.
    for (const auto &cylinder : {std::pair<int32_t, int32_t>{128, 24576}, {196, 28672}}) {
        psx_matrix m = {};
        const psx_svector turn = {0, int16_t(cylinder.first * c), 0, 0};
        psx_rot_matrix(&turn, &m);
        orlek_wall_scale.x = orlek_wall_scale.z = cylinder.second;
        load_world(&m, orlek_wall_scale, d.point);
        orlek_draw_wall(orlek_wall_intensity);
    }
    if (fx_paused()) return;
    // The steps shrink from 2000 to 100 and add up to 21000, so the wall shoots up and eases to
    // its full height at run 20.
    if (c < 20) orlek_wall_scale.y += (20 - c) * 100;
    if (c < 48) orlek_spawn_puffs(d.point, 600, -100, 4);
    // Eight steps of 16 take the starting 128 down: run 59 is drawn at 16, and the level is 0 when
    // the wall ends.
    if (c >= 52) orlek_wall_intensity -= 16;
    fx_draw_advance(s, 60);
}

// The streaks of both auras: turned about the view's z at the point's place in view
// space, swelling and shrinking over 8 runs; the second aura's carry a length, fade and
// keep turning.
void draw_aura_streak(int32_t second) {
    task_slot &s = fx_running_slot();
    aura_streak_data &d = slot_data<aura_streak_data>(s);
    const int16_t c = s.word1;
    psx_matrix m = {};
    const psx_svector turn = {0, 0, d.angle, 0};
    psx_rot_matrix_yxz(&turn, &m);
    // The sine goes from 0 at run 0 to its peak at run 4 and would be back at 0 at run 8, so the
    // streak has thinned away when its life ends.
    const psx_vector k = {psx_rsin(256 * c) * 32512 >> 12, second ? d.length : 8192, 8192};
    psx_scale_matrix(&m, &k);
    effect_matrix_into(&d.point, 0, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
    psx_set_far_color(0, 0, 0);
    if (second) {
        // The fade is the same sine upside down: none at the widest, full at either end.
        orlek_aura_2_streak_draw.fade = int16_t(4096 - psx_rsin(256 * c));
        draw_model(ROW_AURA_2_STREAK, &orlek_aura_2_streak_draw);
    } else {
        draw_model(ROW_AURA_STREAK, &orlek_aura_streak_draw);
    }
    if (fx_paused()) return;
    if (second) d.angle = int16_t(d.angle + 96);
    fx_draw_advance(s, 8);
}

void fx_orlek_aura_streak(int32_t) {
    draw_aura_streak(0);
}
void fx_orlek_aura_2_streak(int32_t) {
    draw_aura_streak(1);
}

void add_aura_streak(const psx_svector &point, int32_t second) {
    aura_streak_data *d =
        fx_add<aura_streak_data>(second ? fx_orlek_aura_2_streak : fx_orlek_aura_streak);
    if (!d) return;
    *d = {};
    d->point = point;
    d->angle = int16_t(host_rand() % 4096);
    if (second) d->length = int16_t(host_rand() % 4096 + 8192);
}

void fx_orlek_aura(int32_t) {
    task_slot &s = fx_running_slot();
    aura_data &d = slot_data<aura_data>(s);
    const int16_t c = s.word1;
    psx_svector point = joint_entry_point(orlek_actor, 6);
    point.y = int16_t(point.y - 700);
    effect_matrix_at(&point, d.scale, 200);
    psx_set_far_color(0, 0, 0);
    draw_model(ROW_AURA, &orlek_aura_draw);
    if (fx_paused()) return;
    // Shrinks by a quarter a run, from 24576 to 1383 over ten runs, holds while the streaks come,
    // then loses an eighth a run from run 32.
    if (c < 10) d.scale = int16_t(d.scale * 192 / 256);
    if (c >= 10 && c <= 27) add_aura_streak(point, 0);
    if (c >= 32) d.scale = int16_t(d.scale * 224 / 256);
    fx_draw_advance(s, 40);
}

void fx_orlek_aura_2(int32_t) {
    task_slot &s = fx_running_slot();
    aura_data &d = slot_data<aura_data>(s);
    const int16_t c = s.word1;
    psx_svector point = joint_entry_point(orlek_actor, 6);
    const fx_actor *a = fx_actor_of(orlek_actor);
    point.y = int16_t(point.y + 700);
    // Facing 0 means strike() stood the actor at a larger z than the target, so +500 puts this
    // aura behind the actor, away from the target, and -500 does the same on the other side.
    point.z = int16_t(point.z + (a && a->facing == 0 ? 500 : -500));
    effect_matrix_at(&point, d.scale, 200);
    psx_set_far_color(0, 0, 0);
    orlek_aura_2_draw.fade = orlek_aura_2_fade;
    draw_model(ROW_AURA, &orlek_aura_2_draw);
    if (fx_paused()) return;
    // Rises from 128 by 200, 180 and so on to 1228. From run 32 it swells again, by 1600 at first
    // and 200 at the end, while the fade climbs by 512 a run, so it bursts as it goes out.
    if (c < 10) d.scale = int16_t(d.scale + (10 - c) * 20);
    if (c <= 27) add_aura_streak(point, 1);
    if (c >= 32) {
        d.scale = int16_t(d.scale + (40 - c) * 200);
        orlek_aura_2_fade = int16_t(orlek_aura_2_fade + 512);
    }
    fx_draw_advance(s, 40);
}

// ---- the light, its streaks and the fill

void orlek_particle(orlek_particle_record &p) {
    psx_matrix look = {}, m = {};
    const psx_svector direction = {p.vx, p.vy, p.vz, 0};
    look_matrix(&direction, &look);
    psx_matrix turn = {};
    // The quarter turn about x lays the model's y along the direction of travel, so p.length on y
    // stretches the streak that way; p.angle rolls it about that line.
    const psx_svector angles = {-1024, int16_t(p.angle + 1024), 0, 0};
    psx_rot_matrix(&angles, &turn);
    psx_mul_matrix0(&look, &turn, &m);
    const psx_vector k = {256, p.length, 1024};
    psx_scale_matrix(&m, &k);
    m.t[0] = p.x, m.t[1] = p.y, m.t[2] = p.z;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
    psx_set_far_color(0, 0, 0);
    draw_model(ROW_PARTICLE, &orlek_particle_draw, 1);
    if (fx_paused()) return;
    // Twelve runs suit the depth given by fx_orlek_light: from 14000 at -1200 a run, the particle
    // is last drawn at 800 and would be behind the eye, at -400, on the next.
    p.y = int16_t(p.y + p.vy);
    p.z = int16_t(p.z + p.vz);
    if (++p.counter >= 12) p.state = -1;
}

void fx_orlek_particle_task(int32_t) {
    task_slot &s = fx_running_slot();
    // Finished records are put back to 0 here, after their last draw, and the task walks the whole
    // pool before it heeds the stop flag.
    for (orlek_particle_index = 0; orlek_particle_index < ORLEK_PARTICLES; orlek_particle_index++) {
        orlek_particle_record &p = orlek_particles[orlek_particle_index];
        if (p.state != 1) continue;
        orlek_particle(p);
        if (p.state == -1) p.state = p.counter = 0;
    }
    if (orlek_particles_stop == 1) fx_end(s);
}

void fx_orlek_light(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int16_t c = s.word1;
    const uint8_t grey = uint8_t(8 * orlek_light_level);
    orlek_light_draw.r = orlek_light_draw.g = orlek_light_draw.b = grey;
    orlek_screen_matrix(d.point, {0, 0, int16_t(-32 * c), 0}, 16384);
    draw_sprite(ROW_LIGHT, &orlek_light_draw, 0, 1);
    orlek_screen_matrix(d.point, {0, 0, int16_t(32 * c), 0}, 12288);
    draw_sprite(ROW_LIGHT, &orlek_light_draw, 0, 1);
    if (fx_paused()) return;
    // The number added grows as the sine falls: 0 at run 0, 1 at run 1, 8 at run 73, and 10 in the
    // last few runs, once the sine is negative. With a life of 12 runs, over a hundred records are
    // wanted at once near the end.
    const int32_t n = 8 - (psx_rsin(14 * c + 1024) >> 9);
    for (int32_t i = 0; i < n; i++) {
        orlek_particle_record &p = orlek_particles[orlek_particle_alloc()];
        const int32_t a = host_rand() % 4096;
        const int32_t r = host_rand() % 500 + 500;
        p.x = int16_t(psx_rcos(a) * r >> 12);
        p.y = int16_t(-1000 + (psx_rsin(a) * r >> 12));
        p.z = 14000;
        p.vy = 80;
        p.vz = -1200;
        p.angle = int16_t(a);
        p.length = int16_t(120 * c + 2048);
    }
    if (c < 16) orlek_light_level++;
    fx_draw_advance(s, 85);
}

void fx_orlek_fill(int32_t) {
    task_slot &s = fx_running_slot();
    const int16_t c = s.word1;
    const uint8_t f = uint8_t(orlek_fill_level);
    fill_screen_colour(f, f, f);
    if (fx_paused()) return;
    // The sine peaks at 4096 * 3 >> 5 = 384, and the clamp at 255 matters because the level is cut
    // to a byte when drawn, where 384 would turn into 128. It also keeps the level full through
    // the middle runs, from 5 to 15.
    const int32_t level = psx_rsin(102 * c) * 3 >> 5;
    orlek_fill_level = int16_t(level < 255 ? level : 255);
    fx_draw_advance(s, 20);
}

// ---- the timeline

// Strike k: the acting actor beside its damage entry's actor, turned to it, its trail on.
// 0 when the list holds no actor for it: the strike and its hit are left out.
int32_t strike(int32_t k, const main_data &d) {
    const uint8_t target = played_damage_entry(k);
    if (target == NO_ENTRY) return 0;
    orlek_target = target;
    limit_actor_point(target, &orlek_target_position);
    const psx_svector &p = orlek_target_position;
    // Compares with the position at the begin, not the present one, so that the actor keeps
    // striking from the side it came from. Facing 0 puts it at p.z + r and 2048 at p.z - r.
    orlek_facing = int16_t(p.z < d.start.z ? 0 : 2048);
    const int32_t r = fx_world.actor_size(target) + 1500;
    if (fx_actor *a = fx_actor_of(orlek_actor)) {
        a->x = int16_t(p.x + (psx_rsin(orlek_facing) * r >> 12));
        a->y = 0;
        a->z = int16_t(p.z + (psx_rcos(orlek_facing) * r >> 12));
        a->rot_x = 0, a->facing = orlek_facing, a->rot_z = 0;
    }
    // For strike 0 this is 34 - 32 = 2, and the trail below is given 37 - 32 = 5, up to the next
    // strike.
    orlek_countdown = int16_t(STRIKES[k].hit - STRIKES[k].strike);
    start_trail_effect(orlek_actor, -1, 800, 0x208020, 4,
                       int16_t(STRIKES[k + 1].strike - STRIKES[k].strike));
    orlek_spawn_puffs(joint_entry_point(orlek_actor, 11), 200, -100, 4);
    return 1;
}

void add_ring(task_routine routine, const psx_svector &point, const psx_svector &tilt,
              int16_t scale, int16_t divisor) {
    if (ring_data *r = fx_add<ring_data>(routine)) *r = {point, tilt, divisor, 0, scale, 0};
}

void add_streak(const psx_svector &point, const psx_svector &velocity, int32_t base,
                int32_t spread) {
    streak_data *d = fx_add<streak_data>(fx_orlek_streak);
    if (!d) return;
    *d = {};
    d->point = point;
    d->velocity = velocity;
    // base and spread together must not pass 32768: the calls here use 8192 with 24576 and 24576
    // with 8192, so the longest streak is 32767, the most that length can hold.
    d->length = int16_t(host_rand() % spread + base);
}

void hit(int32_t k) {
    const strike_row &row = STRIKES[k];
    effect_event *e = push_effect_event(FX_EVENT_HIT_INDEXED);
    e->word[0] = orlek_target;
    e->word[8] = int16_t(k);
    if (spawner_data *sp = fx_add<spawner_data>(fx_orlek_spark_spawner)) {
        *sp = {};
        sp->target = orlek_target;
        sp->scale = row.spark_scale;
        sp->runs = row.sparks;
    }
    psx_svector at;
    limit_hit_point(orlek_target, &at);
    if (k < 14) {
        // UPRIGHT is a marker and not an angle, so it becomes a quarter turn about x here; other
        // tilts turn the ring to the strike's facing and lean it about z.
        const psx_svector tilt = row.ring_tilt == UPRIGHT
                                     ? psx_svector{1024, 0, 0, 0}
                                     : psx_svector{0, orlek_facing, row.ring_tilt, 0};
        add_ring(fx_orlek_ring, at, tilt, row.ring_scale, 4);
        const int32_t n = 2 * row.streak_pairs;
        // Strikes 0 and 1 have no pairs, and the test keeps 4096 / n from dividing by zero.
        if (n > 0) {
            psx_matrix m = {};
            psx_rot_matrix(&tilt, &m);
            const int32_t step = 4096 / n;
            for (int32_t i = 0; i < n; i++) {
                const int32_t sp = host_rand() % 200 + 200;
                // The velocities are evenly spaced in direction on a level plane and then take the
                // ring's tilt, so that the streaks fly out along the ring.
                const psx_svector flat = {int16_t(psx_rsin(i * step) * sp >> 12), 0,
                                          int16_t(psx_rcos(i * step) * sp >> 12), 0};
                psx_svector v;
                psx_apply_matrix_sv(&m, &flat, &v);
                add_streak(at, v, 8192, 24576);
            }
        }
        if (row.shock_scale > 0)
            if (point_data *d = fx_add<point_data>(fx_orlek_shock)) {
                *d = {};
                d->point = on_floor(at);
                d->scale = row.shock_scale;
            }
        if (k <= 12) {
            stage_colour[0] = row.colour[0];
            stage_colour[1] = row.colour[1];
            stage_colour[2] = row.colour[2];
        } else {
            stage_hide_flags |= 7;
        }
        channel_sound(CHANNEL_1, 316);
        channel_sound(CHANNEL_2, 27);
    } else {
        for (int16_t i = 0; i < 4; i++)
            add_ring(fx_orlek_ring_2, at, {0, 0, int16_t(512 * i), 0}, 12288, 6);
        for (int32_t i = 0; i < 30; i++) {
            const int32_t sp = host_rand() % 200 + 400;
            const int16_t ax = int16_t(host_rand() % 4096);
            const int16_t ay = int16_t(host_rand() % 4096);
            psx_matrix m = {};
            const psx_svector angles = {ax, ay, 0, 0};
            psx_rot_matrix(&angles, &m);
            const psx_svector ahead = {0, 0, int16_t(sp), 0};
            psx_svector v;
            psx_apply_matrix_sv(&m, &ahead, &v);
            add_streak(at, v, 24576, 8192);
        }
        channel_sound(CHANNEL_1, 645);
        channel_sound(CHANNEL_2, 554);
    }
    if (k >= 5)
        if (point_data *d = fx_add<point_data>(fx_orlek_flash)) {
            *d = {};
            d->point = at;
            d->scale = 12288;
        }
    // Moving the index on here, and not when the strike starts, keeps hit() on the right row while
    // the countdown runs.
    orlek_strike = int16_t(k + 1);
}

void add_at(task_routine routine, const psx_svector &point, int16_t scale = 0) {
    if (point_data *d = fx_add<point_data>(routine)) {
        *d = {};
        d->point = point;
        d->scale = scale;
    }
}

void hold_animation(int32_t on) {
    fx_actor *a = fx_actor_of(orlek_actor);
    if (!a) return;
    if (on)
        a->draw_flags |= HOLD_ANIMATION;
    else
        a->draw_flags &= ~(HOLD_ANIMATION | 1u);
}

void fx_orlek_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t c = s.word1;
    psx_svector hit_joint = {};
    if (c == 0 || c == 171) limit_hit_point(orlek_actor, &hit_joint);
    // Three steps of a quarter of the way each leave the actor three quarters along the dash;
    // strike 0, at run 32 + 42 = 74, then sets it down in its place.
    if (c >= 69 && c <= 71) {
        if (fx_actor *a = fx_actor_of(orlek_actor)) {
            a->x = int16_t(a->x + d.step_x);
            a->z = int16_t(a->z + d.step_z);
        }
        orlek_spawn_puffs(acting_position(), 200, -100, 2);
    }
    if (c == 69) channel_sound(CHANNEL_1, 26);
    if (c == 18 || c == 185 || c == 245) hold_animation(1);
    if (c == 60 || c == 235 || c == 270) hold_animation(0);
    if (c == 0) {
        add_at(fx_orlek_wall, on_floor(hit_joint));
        channel_sound(CHANNEL_1, 654);
    }
    if (c == 20) {
        if (aura_data *a = fx_add<aura_data>(fx_orlek_aura)) a->scale = 24576;
        channel_sound(CHANNEL_2, 392);
    }
    if (c == 30) channel_sound(CHANNEL_1, 0);
    if (c == 185) {
        if (aura_data *a = fx_add<aura_data>(fx_orlek_aura_2)) a->scale = 128;
        channel_sound(CHANNEL_1, 577);
    }
    if (c == 219) channel_sound(CHANNEL_1, 393);
    if (c == 171) {
        add_at(fx_orlek_swirl, on_floor(hit_joint));
        channel_sound(CHANNEL_1, 48);
    }
    if (c >= 171 && c <= 180) orlek_spawn_puffs(joint_entry_point(orlek_actor, 11), 100, 100, 1);
    if (c == 169) add_at(fx_orlek_light, {0, -1000, 16000, 0});
    if (c == 250) fx_add_task(fx_orlek_fill);
    const int32_t k = orlek_strike;
    // An exact match on the counter starts a strike. One with no actor is stepped over here with
    // no countdown set, so neither hit() nor its event follows.
    if (k < ORLEK_STRIKES && c == STRIKES[k].strike + STRIKE_BASE && !strike(k, d))
        orlek_strike = int16_t(k + 1);
    // A countdown set on this run is also stepped on it: strike 0 sets 2 at run 74, leaves 1, and
    // lands at run 75. This must stay below the strike test to keep that timing.
    if (orlek_countdown > 0 && --orlek_countdown == 0) hit(orlek_strike);
    if (c == 265) {
        // The stage comes back while the fill begun at run 250 is at its full 255, so the change
        // is hidden behind it.
        stage_hide_flags &= ~7;
        stage_fade_level = 0;
    }
    if (++s.word1 >= ORLEK_FRAMES) {
        effect_busy = 0;
        // The particle task isn't ended from here; the flag lets it finish its own pass and end
        // itself.
        orlek_particles_stop = 1;
        fx_end(s);
    }
}

} // namespace

void orlek_particles_clear(void) {
    for (orlek_particle_record &p : orlek_particles)
        p.state = p.counter = 0;
    fx_add_task(fx_orlek_particle_task);
}

// Takes the first free record. When none is free it plays a sound and takes over record 0,
// resetting its counter so that the new particle gets a whole life; the old one is cut off. The
// caller fills in position and motion.
int32_t orlek_particle_alloc(void) {
    for (int32_t i = 0; i < ORLEK_PARTICLES; i++)
        if (orlek_particles[i].state == 0) {
            orlek_particles[i].state = 1;
            return i;
        }
    fx_world.play_sound(FULL_POOL_SOUND, 64);
    orlek_particles[0].state = 1;
    orlek_particles[0].counter = 0;
    return 0;
}

void orlek_draw_wall(int32_t grey) {
    // 32 segments of 128 make the full turn of 4096. One packet is rebuilt in the same buffer for
    // each segment that is drawn, and a segment is skipped when its projection gives no positive
    // result.
    uint8_t *b = psx_get_prim_buffer();
    prim_batch *texture = render_object_get_batch(ROW_WALL, orlek_handle);
    for (int32_t i = 0; i < 32; i++) {
        const int32_t a0 = 128 * i, a1 = 128 * (i + 1);
        const psx_svector top0 = {int16_t(psx_rsin(a0) * 100 >> 12), -400,
                                  int16_t(psx_rcos(a0) * 100 >> 12), 0};
        const psx_svector top1 = {int16_t(psx_rsin(a1) * 100 >> 12), -400,
                                  int16_t(psx_rcos(a1) * 100 >> 12), 0};
        const psx_svector bottom0 = {top0.x, 0, top0.z, 0}, bottom1 = {top1.x, 0, top1.z, 0};
        int32_t screen = 0, flag = 0;
        if (psx_rot_average4(&top0, &top1, &bottom0, &bottom1, &screen, &flag) <= 0) continue;
        for (int32_t n = 0; n < 40; n++)
            b[n] = 0;
        put_le32(b, 0x09000000);
        b[4] = b[5] = b[6] = uint8_t(grey);
        b[7] = 0x2e;
        // The last segment would end at 256, which wraps to 0 in a byte and would run the texture
        // backwards, so it stops at 255.
        const uint8_t u0 = uint8_t(8 * i), u1 = uint8_t(8 * i + 8 > 255 ? 255 : 8 * i + 8);
        const uint8_t uv[4][2] = {{u0, 128}, {u1, 128}, {u0, 255}, {u1, 255}};
        for (int32_t v = 0; v < 4; v++) {
            b[12 + 8 * v] = uv[v][0];
            b[13 + 8 * v] = uv[v][1];
        }
        put_le16(b + 14, 0x7948);
        put_le16(b + 22, 0);
        if (texture) psx_bind_texture(11, 1, texture);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(b));
    }
    orlek_cursor = b;
}

void load_fx_orlek(void) {
    fx_load_module(&orlek_handle, "LIMIT/ORLEK");
}

void begin_fx_orlek(uint16_t, int32_t actor) {
    // Set first, because acting_position below reads it.
    orlek_actor = int16_t(actor);
    if (main_data *m = fx_add<main_data>(fx_orlek_main)) {
        *m = {};
        m->start = acting_position();
        // The dash ends short of the first damage entry's actor, on the acting actor's side.
        const uint8_t first = played_damage_entry(0);
        // With no first entry both steps stay 0 from the clearing above, and the dash leaves the
        // actor where it is.
        if (first != NO_ENTRY) {
            psx_svector t;
            limit_actor_point(first, &t);
            const int32_t gap = fx_world.actor_size(first) + 1500;
            const int32_t tz = m->start.z > t.z ? t.z + gap : t.z - gap;
            m->step_x = int16_t((t.x - m->start.x) / 4);
            m->step_z = int16_t((tz - m->start.z) / 4);
        }
    }
    stage_colour[0] = 96, stage_colour[1] = 0, stage_colour[2] = 0;
    start_stage_dim(4096, 10);
    effect_busy = 1;
    orlek_particles_clear();
}

int32_t start_fx_orlek(uint16_t targets, int32_t actor) {
    load_fx_orlek();
    // These globals outlive a run of the effect, so each start puts them back before
    // begin_fx_orlek adds the tasks that read them.
    orlek_strike = 0;
    orlek_countdown = 0;
    orlek_wall_intensity = 128;
    orlek_wall_scale = {0, 0, 0};
    orlek_light_level = 0;
    orlek_fill_level = 0;
    orlek_aura_2_fade = 0;
    orlek_particles_stop = 0;
    orlek_cursor = psx_get_prim_buffer();
    begin_fx_orlek(targets, actor);
    return 0;
}
