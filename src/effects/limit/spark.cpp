// The timeline spawns crackles and glows at the hit joint all through, swells the power
// model at 39-55 while beams and slivers reach out at 40-55, bursts spark models and
// shakes the targets at 42-60, keeps the stage dark, strikes at 75 and ends at 80 with the
// targets back in their places.
#include "effects/limit/spark.h"

#include <algorithm>
#include <cstring>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *spark_handle;

namespace {

// Rows of the loaded module: the beam, crackle and glow rows are fetched as sprites, the power and
// spark rows as models.
constexpr int32_t ROW_BEAM = 0, ROW_BEAM_2 = 1, ROW_CRACKLE = 2, ROW_GLOW = 3, ROW_POWER = 4,
                  ROW_SPARK = 5;
// One packet is a 4-byte header word plus the six words its length byte announces: 4 + 6 * 4 = 28.
constexpr int32_t SLIVER_BYTES = 28;
constexpr int16_t RUN_HIT = 75, RUN_END = 80;

// Beams measure their heading from this axis and their roll from the one below; 4096 stands for
// one.
const psx_vector reference_axis = {0, 0, -4096};
const psx_vector up_axis = {0, -4096, 0};
// Size of a spark model by age, 4096 being full size: it starts at an eighth, is full at the third
// step and ends at a sixteenth.
const int32_t model_scales[5] = {512, 1280, 4096, 1024, 256};

uint16_t spark_targets;
int32_t spark_actor;
psx_svector spark_origin; // the hit joint; its pad word the acting actor's size
// The low bit of the random word picks the side of the first jolt; the count then flips the side
// on each run.
struct shake_record {
    int32_t random;
    int16_t count;
};
shake_record spark_shake[FX_ACTORS];
// Where each target stood at setup. Shakes are offsets from this place and not from the current
// one, so they cannot add up to a drift.
psx_svector spark_saved[FX_ACTORS];

effect_model_draw model_draw = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw beam_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw beam_draw_2 = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw crackle_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw glow_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct main_data {
    psx_svector centre; // y -864
    int16_t pad[4];
    int16_t spread_xz, spread_y; // words 12, 13
};
struct power_data {
    psx_svector point;
    int16_t pad[4];
    int16_t scale, growth; // words 12, 13
};
struct beam_data {
    psx_svector end;
    int16_t pad[4];
    int16_t width; // word 12
};
struct sliver_data {
    int16_t x, y, z;
    int16_t step;         // word 5
    int16_t direction[3]; // words 6-8
    int16_t pad[3];
    int16_t length, grow; // words 12, 13
    int16_t life;         // word 14
};
struct spark_data {
    psx_svector point;
    int16_t pad[4];
    int16_t scale; // word 12
    int16_t pad2;
    int16_t index; // word 14
};
struct sprite_data {
    psx_svector point;
    int16_t turn; // Y angle (crackles)
    int16_t pad[3];
    int16_t scale, grey; // words 12, 13
};

void *cursor(void *next) {
    effect_cursor_cell = static_cast<uint8_t *>(next);
    return next;
}

// Saturates instead of wrapping, so a point pushed too far stays at the edge of the 16-bit range
// and does not jump to the opposite side.
int16_t clamp16(int32_t v) {
    return int16_t(std::clamp(v, -32768, 32767));
}

psx_vector diff(const psx_svector &a, const psx_svector &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Points a draw record at a row and frame just before it is drawn. Tasks of one kind share a
// record, so whatever differs between them has to be set again on each draw.
void sprite_of(effect_sprite_draw *d, int32_t row, int32_t frame, int32_t grey) {
    d->table = static_cast<spt_record *>(render_object_get_sprite(row, spark_handle));
    d->page_batch = render_object_get_batch(row, spark_handle);
    d->frame = uint16_t(frame);
    d->r = d->g = d->b = uint8_t(grey);
}

void draw_model(int32_t row, int16_t fade) {
    model_draw.model = render_object_get_model(row, spark_handle);
    model_draw.mirror = 0x88;
    model_draw.fade = fade;
    cursor(draw_effect_model(&model_draw, nullptr, 12, effect_cursor_cell));
}

// Swells fast, then slower: the growth loses a third each frame, so a first step of 4096 is
// followed by 2731 and the scale runs 0, 4096, 6827. The end test comes after the draw, so f 8 is
// still shown.
void fx_spark_power(int32_t) {
    task_slot &s = fx_running_slot();
    power_data &d = slot_data<power_data>(s);
    const int32_t f = s.word1;
    effect_matrix_at(&d.point, d.scale, -(d.scale >> 2));
    psx_set_far_color(0, 0, 0);
    // No fade up to f 4, then 1024 more each frame: f 5 gives 1024 and f 8 gives 4096.
    draw_model(ROW_POWER, int16_t(f >= 4 ? (f - 4) * 1024 : 0));
    if (f >= 8) return fx_end(s);
    if (fx_paused()) return;
    d.scale = clamp16(d.scale + d.growth);
    d.growth = int16_t(d.growth - d.growth / 3);
    s.word1++;
}

// Lays one sprite from the hit joint toward the end point: turn to the ground heading, tilt to the
// true direction, roll, then stretch. The joint is read again on each draw, so a living beam
// follows spark_origin when a spawn refreshes it.
void fx_spark_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const beam_data &d = slot_data<beam_data>(s);
    const int32_t f = s.word1;
    const psx_svector &j = spark_origin;
    psx_vector h = {d.end.x - j.x, 0, d.end.z - j.z}, axis{};
    // Has to be taken before the next line, which overwrites h with its unit vector.
    const int32_t q = h.x * h.x + h.z * h.z;
    psx_vector_normal(&h, &h);
    psx_matrix r1{}, r2{};
    axis_angle_matrix(vector_angle(&reference_axis, &h, &axis), &r1, &axis);
    const psx_vector along = diff(d.end, j);
    psx_vector u{};
    psx_vector_normal(&along, &u);
    axis_angle_matrix(vector_angle(&h, &u, &axis), &r2, &axis);
    // The tilt is applied after the heading, with the product left in r1. The order matters
    // because the tilt's axis was measured from the already turned heading h.
    psx_mul_matrix2(&r2, &r1);
    // Roll the stretched sprite about its own line so that its face turns to the eye.
    const psx_svector eye = skill_camera_eye();
    const psx_vector to_eye = diff(eye, j);
    const int32_t k = int32_t(
        (int64_t(along.x) * to_eye.x + int64_t(along.y) * to_eye.y + int64_t(along.z) * to_eye.z) >>
        12);
    const psx_vector from_line = {eye.x - (j.x + (k * u.x >> 12)), eye.y - (j.y + (k * u.y >> 12)),
                                  eye.z - (j.z + (k * u.z >> 12))};
    psx_vector w{}, side{};
    psx_vector_normal(&from_line, &w);
    int32_t roll = vector_angle(&up_axis, &w, &axis);
    psx_outer_product12(&u, &w, &side);
    if (side.y > 0) roll = -roll;
    // 1024 is a quarter turn (4096 to the circle). It brings the sprite's y axis, the one
    // stretched below, onto the line of the beam.
    const psx_svector turn = {1024, 0, int16_t(roll), 0};
    psx_matrix m{};
    psx_rot_matrix_zyx(&turn, &m);
    psx_mul_matrix2(&r1, &m);
    // q holds x and z alone, so the length follows the ground distance: 3000 gives 6000 + 2000 =
    // 8000.
    const int32_t dist = psx_sqrt(q);
    const psx_vector scale = {d.width, 2 * dist + 2 * dist / 3, d.width};
    psx_scale_matrix(&m, &scale);
    m.t[0] = j.x, m.t[1] = j.y, m.t[2] = j.z;
    psx_matrix work;
    fx_local_current(&m, &work);
    // Frames 0-3 come from the first row, 4-8 from the second as its frames 0-4. Handing the
    // record's own r back in keeps its grey at 128.
    effect_sprite_draw *draw = f <= 3 ? &beam_draw : &beam_draw_2;
    sprite_of(draw, f <= 3 ? ROW_BEAM : ROW_BEAM_2, f <= 3 ? f : f - 4, draw->r);
    cursor(draw_effect_sprite(draw, nullptr, 12, effect_cursor_cell));
    if (f >= 8) return fx_end(s);
    if (!fx_paused()) s.word1++;
}

// Draws a thin triangle from the hit joint to p and q, where q lies d.length away from p along the
// direction. The base then drifts along that direction while the direction turns about the line
// from the joint, so the sliver curls.
void fx_spark_lightning(int32_t) {
    task_slot &s = fx_running_slot();
    sliver_data &d = slot_data<sliver_data>(s);
    const int32_t f = s.word1;
    const psx_svector p = {d.x, d.y, d.z, 0};
    const psx_svector q = {clamp16(d.x + (d.direction[0] * d.length >> 12)),
                           clamp16(d.y + (d.direction[1] * d.length >> 12)),
                           clamp16(d.z + (d.direction[2] * d.length >> 12)), 0};
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
    int32_t screen = 0, flag = 0;
    // A triangle that fails the projection is left out for this frame only; the sliver still ages
    // and moves.
    if (psx_rot_trans_pers3(&spark_origin, &q, &p, &screen, &flag) > 0) {
        uint8_t *pk = spark_sliver_packet();
        std::memset(pk, 0, SLIVER_BYTES);
        pk[3] = 6;
        // The first vertex, the hit joint, is bright; the two far ones get 4 and are almost black,
        // so the sliver fades outward.
        pk[4] = pk[5] = pk[6] = 160;
        pk[7] = 0x32;
        pk[12] = pk[13] = pk[14] = 4;
        pk[20] = pk[21] = pk[22] = 4;
        fx_draw_prim(reinterpret_cast<psx_prim_packet *>(pk));
    }
    if (f >= d.life) return fx_end(s);
    if (fx_paused()) return;
    // A life of 10 grows on frames 0-4 and shrinks on 5-9, back to the starting 8. An odd life
    // shrinks one frame more than it grows.
    d.length = clamp16(f < d.life >> 1 ? d.length + d.grow : d.length - d.grow);
    const psx_vector out = diff(p, spark_origin);
    psx_vector u{};
    psx_vector_normal(&out, &u);
    d.x = clamp16(d.x + (d.direction[0] * d.step >> 12));
    d.y = clamp16(d.y + (d.direction[1] * d.step >> 12));
    d.z = clamp16(d.z + (d.direction[2] * d.step >> 12));
    psx_matrix curl{};
    // 24 to 73 units of 4096, roughly 2 to 6 degrees a frame.
    axis_angle_matrix(host_rand() % 50 + 24, &curl, &u);
    const psx_svector dir = {d.direction[0], d.direction[1], d.direction[2], 0};
    psx_svector turned{};
    psx_apply_matrix_sv(&curl, &dir, &turned);
    d.direction[0] = turned.x, d.direction[1] = turned.y, d.direction[2] = turned.z;
    s.word1++;
}

void fx_spark_model(int32_t) {
    task_slot &s = fx_running_slot();
    spark_data &d = slot_data<spark_data>(s);
    const int32_t f = s.word1;
    // Both factors are in 4096ths, so >> 12 yields the drawn scale and >> 16 a sixteenth of it.
    // The clamp keeps the index inside the table.
    const int32_t b = d.scale * model_scales[std::clamp<int32_t>(d.index, 0, 4)];
    effect_matrix_at(&d.point, b >> 12, -(b >> 16));
    draw_model(ROW_SPARK, 0);
    if (f >= 4) return fx_end(s);
    if (fx_paused()) return;
    d.index++;
    s.word1++;
}

void fx_spark_crackle(int32_t) {
    task_slot &s = fx_running_slot();
    const sprite_data &d = slot_data<sprite_data>(s);
    const int32_t f = s.word1;
    sprite_of(&crackle_draw, ROW_CRACKLE, f, d.grey & 0xff);
    const psx_svector turn = {0, d.turn, 0, 0};
    psx_matrix m{};
    psx_rot_matrix(&turn, &m);
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&m, &scale);
    effect_matrix_into(&d.point, -(d.scale >> 1), &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    cursor(draw_effect_sprite(&crackle_draw, nullptr, 12, effect_cursor_cell));
    if (f >= 3) return fx_end(s);
    if (!fx_paused()) s.word1++;
}

void fx_spark_glow(int32_t) {
    task_slot &s = fx_running_slot();
    const sprite_data &d = slot_data<sprite_data>(s);
    const int32_t f = s.word1;
    sprite_of(&glow_draw, ROW_GLOW, f, d.grey & 0xff);
    effect_matrix_at(&d.point, d.scale, -(d.scale >> 2));
    cursor(draw_effect_sprite(&glow_draw, nullptr, 12, effect_cursor_cell));
    if (f >= 7) return fx_end(s);
    if (!fx_paused()) s.word1++;
}

// Runs at setup and again on each spawn. Living beams and slivers read the same variable, so their
// near ends move with it.
void take_origin(void) {
    limit_hit_point(spark_actor, &spark_origin);
    spark_origin.pad = int16_t(fx_world.actor_size(spark_actor));
}

// Crackles spread by the actor's size alone (none for a size of 0); glows keep 144 more.
void spark_spawn_sparks(int32_t n) {
    take_origin();
    const psx_svector j = spark_origin;
    const int32_t size = j.pad;
    for (int32_t i = 0; i < n; i++) {
        sprite_data *d = fx_add<sprite_data>(fx_spark_crackle);
        if (!d) continue;
        d->point.x = clamp16(j.x + fx_rand_mod(2 * size) - size);
        d->point.y = clamp16(j.y + fx_rand_mod(2 * size) - size);
        d->point.z = clamp16(j.z + fx_rand_mod(2 * size) - size);
        d->turn = int16_t(host_rand() % 2 * 2048);
        // For a size of 430 the first factor is 4096, which leaves the random part itself as the
        // scale: 1280 to 4863.
        d->scale = clamp16((size * 4096 / 430) * (host_rand() % 3584 + 1280) >> 12);
        d->grey = int16_t(host_rand() % 64 + 80);
    }
    // Halving rounds down, so a spawn of 1 makes a crackle and no glow.
    for (int32_t i = 0; i < n / 2; i++) {
        sprite_data *d = fx_add<sprite_data>(fx_spark_glow);
        if (!d) continue;
        // half is exactly half of spread, which keeps the box centred on the joint: size 430 gives
        // 1148 and 574.
        const int32_t spread = 2 * size + 288, half = size + 144;
        d->point.x = clamp16(j.x + fx_rand_mod(spread) - half);
        d->point.y = clamp16(j.y + fx_rand_mod(spread) - half);
        d->point.z = clamp16(j.z + fx_rand_mod(spread) - half);
        d->scale = clamp16((size * 4096 / 350) * (host_rand() % 3072 + 1280) >> 12);
        d->grey = int16_t(host_rand() % 80 + 64);
    }
}

// A point of the box about the targets' centre that the main task spans: the spreads
// either side in x and y, depth in all along z.
psx_svector about(const main_data &m, int32_t depth) {
    psx_svector p{};
    // A spread of 3456 turns a random 0 to 6911 into an offset of -3456 to 3455. The spreads and
    // the depth are divisors here and must not be 0.
    p.x = clamp16(m.centre.x + host_rand() % (2 * m.spread_xz) - m.spread_xz);
    p.y = clamp16(m.centre.y + host_rand() % (2 * m.spread_y) - m.spread_y);
    p.z = clamp16(m.centre.z + host_rand() % depth - depth / 2);
    return p;
}

// The random numbers are drawn before a slot is asked for, so a full pool does not change how many
// are used up. The width comes out between 5376 and 12286.
void add_beam(const main_data &m) {
    const psx_svector p = about(m, 4608);
    const int16_t width = int16_t(6144 * (host_rand() % 4608 + 3584) >> 12);
    if (beam_data *d = fx_add<beam_data>(fx_spark_beam)) {
        *d = {};
        d->end = p;
        d->width = width;
    }
}

void add_sliver(const main_data &m) {
    psx_svector p = about(m, 4608);
    const int16_t step = int16_t(host_rand() % 32 + 16);
    const psx_vector out = diff(p, spark_origin);
    psx_vector u{};
    // psx_vector_normal returns the squared length. Adding a third of the distance moves a point
    // 3000 from the joint out to 4000.
    const int32_t third = psx_sqrt(psx_vector_normal(&out, &u)) / 3;
    p.x = clamp16(p.x + (third * u.x >> 12));
    p.y = clamp16(p.y + (third * u.y >> 12));
    p.z = clamp16(p.z + (third * u.z >> 12));
    // Total growth, 480 to 1318, divided by the life below. 1000 over a life of 10 is 100 a frame,
    // and as growth stops at half the life the length peaks at 8 + 500.
    int32_t grow = host_rand() % 420 * 2 + 480;
    // At right angles to p taken as a vector: (1, 2, 3) gives (-5, -2, 3), whose products with p
    // sum to -5 - 4 + 9 = 0. The random twist about u then varies the direction from sliver to
    // sliver.
    const psx_vector across = {-p.y - p.z, p.x - p.z, p.x + p.y};
    psx_vector v{}, turned{};
    psx_vector_normal(&across, &v);
    psx_matrix twist{};
    axis_angle_matrix(host_rand() % 4096, &twist, &u);
    psx_apply_matrix_lv(&twist, &v, &turned);
    const int16_t life = int16_t(host_rand() % 8 + 10);
    grow /= life;
    if (sliver_data *d = fx_add<sliver_data>(fx_spark_lightning)) {
        *d = {};
        d->x = p.x, d->y = p.y, d->z = p.z;
        d->step = step;
        d->direction[0] = clamp16(turned.x);
        d->direction[1] = clamp16(turned.y);
        d->direction[2] = clamp16(turned.z);
        d->length = 8;
        d->grow = int16_t(grow);
        d->life = life;
    }
}

void add_spark_models(const main_data &m) {
    for (int32_t i = 0; i < 2; i++) {
        const psx_svector p = about(m, 6912);
        const int16_t base = int16_t(7372 * (host_rand() % 4096 + 512) >> 12);
        if (spark_data *d = fx_add<spark_data>(fx_spark_model)) {
            *d = {};
            d->point = p;
            d->scale = base;
        }
    }
}

// Places each target 32 to one side of its saved x, changing sides each run. Nothing moves it back
// after the last jolt until restore_targets runs.
void shake_targets(void) {
    for (int32_t i = 0; i < FX_ACTORS; i++) {
        if (!(spark_targets >> i & 1)) continue;
        shake_record &k = spark_shake[i];
        int32_t offset = k.count & 1 ? 32 : -32;
        if (k.random & 1) offset = -offset;
        if (fx_actor *a = fx_actor_of(i)) a->x = clamp16(spark_saved[i].x + offset);
        k.count++;
    }
}

void restore_targets(void) {
    for (int32_t i = 0; i < FX_ACTORS; i++)
        if (spark_targets >> i & 1)
            if (fx_actor *a = fx_actor_of(i)) {
                a->x = spark_saved[i].x;
                a->y = spark_saved[i].y;
                a->z = spark_saved[i].z;
            }
}

// Number of crackles for frame t: 1 at 1, 4, 7, 10 and 13, then on odd frames to 23, each frame
// from 25, 2 each from 38 to 62, and thinning out again. Because glows come at half the count,
// they appear only during 38-62.
int32_t spawn_count(int32_t t) {
    if (t <= 15) return t % 3 == 1;
    if (t <= 24) return t & 1;
    if (t <= 37) return 1;
    if (t <= 62) return 2;
    if (t <= 64) return 1;
    if (t <= 79) return t & 1;
    return 0;
}

// While the timeline is held the frame number stands still, so no step is skipped or repeated.
// Spawning comes first because it refreshes spark_origin, which the sounds and the power model
// then use.
void fx_spark_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int32_t t = s.word1;
    if (const int32_t n = spawn_count(t)) spark_spawn_sparks(n);
    if (t == 6) play_effect_sound(32, pan_of_point(&spark_origin), 387);
    if (t == 38) play_effect_sound(32, 64, 374);
    if (t == 65) play_effect_sound(32, pan_of_point(&spark_origin), 0);
    // True at 39, 43, 47, 51 and 55. A size of 900 gives a first growth of 4096.
    if (t >= 39 && t <= 55 && (t - 39) % 4 == 0)
        if (power_data *p = fx_add<power_data>(fx_spark_power)) {
            *p = {};
            p->point = spark_origin;
            p->growth = int16_t(spark_origin.pad * 4096 / 900);
        }
    if (t >= 40 && t <= 55) {
        add_beam(d);
        add_sliver(d);
    }
    if (t >= 42 && t <= 60) {
        add_spark_models(d);
        shake_targets();
    }
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    // Rises by 320 a frame to 2560 at 8, holds, then falls from 72: 73 gives 2240 and 80 gives 0.
    stage_fade_level = int16_t(t <= 7    ? t * 320
                               : t <= 71 ? 2560
                                         : std::max(0, 2560 - (t - 72) * 320));
    if (t == RUN_HIT) limit_strike_all(spark_targets);
    if (t >= RUN_END) {
        restore_targets();
        stage_fade_level = 0;
        return fx_end(s);
    }
    s.word1++;
}

void fx_spark_setup(int32_t) {
    // Runs once: the slot is given back first, so it is free again before the main task asks for
    // one.
    fx_end(fx_running_slot());
    take_origin();
    psx_svector centre{};
    targets_centre(spark_targets, &centre);
    centre.y = -864;
    if (main_data *d = fx_add<main_data>(fx_spark_main)) {
        *d = {};
        d->centre = centre;
        d->spread_xz = 3456;
        d->spread_y = 1440;
    } else {
        // Without a main task nothing would reach the strike frame, so the targets are struck at
        // once.
        limit_strike_all(spark_targets);
    }
    for (int32_t i = 0; i < FX_ACTORS; i++) {
        if (!(spark_targets >> i & 1)) continue;
        if (const fx_actor *a = fx_actor_of(i)) spark_saved[i] = {a->x, a->y, a->z, 0};
        spark_shake[i] = {host_rand(), 0};
    }
}

void begin_fx_spark(uint16_t mask, int32_t actor) {
    fx_begin_draw_list();
    load_fx_spark();
    // The setup task reads the mask and actor when it runs, not when it is added, so they may be
    // stored afterwards. If it cannot be added, the hits are still dealt.
    if (!fx_add_task(fx_spark_setup)) limit_strike_all(mask);
    spark_targets = mask;
    spark_actor = actor;
}

// A buffer the cursor may lie in, and its size.
struct area {
    uint8_t *start;
    int32_t size;
};

} // namespace

uint8_t *spark_sliver_packet(void) {
    const area areas[] = {{effect_packet_area(0), EFFECT_PACKET_BUFFER_SIZE},
                          {effect_packet_area(1), EFFECT_PACKET_BUFFER_SIZE},
                          {psx_get_prim_buffer(), PSX_PRIM_BUFFER_SIZE}};
    uint8_t *at = effect_cursor_cell;
    const area *home = &areas[2];
    for (const area &a : areas)
        if (at && at >= a.start && at < a.start + a.size) home = &a;
    // The whole packet has to fit: with 28 bytes left it is still placed there, with 27 it goes to
    // the buffer's start.
    if (!at || at < home->start || at + SLIVER_BYTES > home->start + home->size) at = home->start;
    effect_cursor_cell = at + SLIVER_BYTES;
    return at;
}

void load_fx_spark(void) {
    fx_load_module(&spark_handle, "LIMIT2/SPARK");
}

// An empty target mask loads and starts nothing; the result is 0 either way.
int32_t start_fx_spark(uint16_t targets, int32_t actor) {
    if (!fx_has_targets(targets)) return 0;
    begin_fx_spark(targets, actor);
    return 0;
}
