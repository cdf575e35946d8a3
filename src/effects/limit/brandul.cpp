/*
 * Plays one scripted beam attack as a group of frame-counted tasks. start_fx_brandul clears the
 * statics, loads the module and calls begin_fx_brandul, which adds the timeline, the actor's lift,
 * the camera script and a watch task. The timeline refreshes brandul_origin, adds the drawing
 * tasks at fixed frames and strikes the ordered results. The beam task moves brandul_spot over the
 * floor and builds brandul_beam_matrix from origin to spot; the streaks draw in that same matrix,
 * so they depend on the beam still running. The watch clears effect_busy once it is the last task
 * alive.
 */
#include "effects/limit/brandul.h"

#include <iterator>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/targeting.h"
#include "dbg/dbg.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *brandul_handle;

namespace {

constexpr int32_t ROW_BEAM = 0, ROW_MUZZLE = 1, ROW_RING = 2, ROW_SMOKE = 3, ROW_IMPACT = 4,
                  ROW_SPARK = 5;
constexpr int32_t CHARGE_SOUND = 396, BEAM_SOUND = 386, LANDING_SOUND = 56;
// Ten is both the room in brandul_hits and the number of strike frames on the timeline (102, 111
// .. 183), so a full list is used up by the last of them.
constexpr int32_t HITS = 10, LIST_LOOKED_AT = 10;
// Shared out among the targets as whole frames: 4 targets get 90 / 4 = 22 each, 88 in all. The
// beam steps its spot 100 times (runs 15 to 114), which leaves at least 10 steps to run on past
// the last target.
constexpr int32_t SWEEP_FRAMES = 90;
constexpr int32_t BEAM_WIDTH = 3328, BEAM_MODEL_LENGTH = 12500;
constexpr int32_t CHARGE_RUNS = 35, IDLE_RUNS = 138, MUZZLE_RUNS = 8, RING_RUNS = 10,
                  STREAK_RUNS = 6, SHAKE_RUNS = 100, DUST_RUNS = 4;
// Counted in runs of the beam task: it opens before 15, sweeps up to 114 and ends at 115. Streaks
// live 6 runs and are no longer added once the counter reaches 109, so the last are gone before
// the beam stops writing the matrix they draw in.
constexpr int32_t BEAM_OPEN = 15, BEAM_END = 115, LAST_STREAKS = 109;
// The actor's animation holds while it hangs in the air.
constexpr uint32_t ANIM_HELD = 0x0002;
constexpr uint8_t STAGE_STILL = 8;
constexpr uint8_t NO_ENTRY = 255;

const psx_svector brandul_origin_offset = {0, 0, -150, 0};
const psx_matrix brandul_ring_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, -150}};
// Lays the model's long y axis along the actor's -z: the middle column is (0, 0, -4096). The beam
// therefore opens straight out from a point 150 along that same axis.
const psx_matrix brandul_beam_open_matrix = {{{4096, 0, 0}, {0, 0, 4096}, {0, -4096, 0}},
                                             {0, 0, -150}};

// The camera's path, focus word first at each step; in the effect frame, or from the
// acting actor's base while attached.
const int16_t brandul_camera_script[] = {
    0x86,  0,    -1,    0x46,  0,     -1,                                        // attach
    0x81,  0,    -800,  0,     0x41,  0,      -800,   1000,                      // set
    0x80,  10,   0x40,  10,                                                      // wait
    0x85,  43,   0x4ff, 0,     0,     0,      0x45,   43,                        // ease
    0x4ff, 0,    -800,  8000,                                                    //
    0x82,  24,   0,     -700,  0,     0x42,   24,     300,   -1200, 1000,        // linear
    0x80,  5,    0x40,  5,                                                       // wait
    0x82,  15,   0,     0,     0,     0x45,   15,     0x1ff, 8000,  -2000, 8000, // linear, ease
    0x87,  0x47,                                                                 // detach
    0x81,  0,    0,     -1000, 0x41,  -5000,  -8000,  -8000,                     // set
    0x80,  100,  0x43,  100,   0,     -15000, -10000,                            // wait, arc
    0x86,  0,    -1,    0x46,  0,     -1,                                        // attach
    0x81,  0,    0,     0,     0x41,  -3000,  -500,   3000,                      // set
    0x80,  20,   0x42,  20,    -3000, -2000,  3000,                              // wait, linear
    -1,
};
// The script is one flat run of words, so a word dropped or added would shift every step after it;
// the count stops that at compile time.
static_assert(std::size(brandul_camera_script) == 94);

camera_script_player brandul_camera = {&CAMERA_FORM_LIMIT, {}, {}, nullptr, 0, nullptr};

void *brandul_cursor;
uint32_t brandul_targets;
int32_t brandul_actor;
psx_svector brandul_angles;
psx_matrix brandul_matrix;
int32_t brandul_hop, brandul_hop_in, brandul_hop_out;
brandul_hit brandul_hits[HITS];
int32_t brandul_hit_count;
// Index of the next pair to strike. It is raised in strike_next and set back to 0 in
// start_fx_brandul, so no pair is struck twice in one play.
int32_t brandul_hits_sent;
psx_svector brandul_origin;
psx_matrix brandul_beam_matrix;
psx_matrix brandul_beam_frame;
psx_svector brandul_spot;
// Counts down from brandul_hop: above brandul_hop_out the spot heads straight for its target, from
// there on it turns toward the one after.
int32_t brandul_spot_frames;
// During a hop brandul_spot_prev is the target being run to and brandul_spot_next the one after
// it, or -1 when there is none.
int32_t brandul_spot_next, brandul_spot_prev, brandul_spot_started;
psx_vector brandul_dir_in, brandul_dir_out;
int32_t brandul_speed_in, brandul_speed_out;
psx_svector brandul_spark_prev;

effect_model_draw beam_model = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw muzzle_model = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw ring_model = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_sprite_draw impact_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw smoke_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct point_data {
    psx_svector point; // words 2-4
};

struct smoke_data {
    psx_svector point;
    int16_t spare[2];
    int16_t rise; // word 7
    int16_t spare2[2];
    int16_t scale; // word 10
};

struct spark_data {
    psx_svector point;
    int16_t velocity[3]; // words 6-8
    int16_t spare;
    int16_t scale; // word 10
};

struct streak_data {
    psx_svector a, b; // in the beam's frame
};

// The acting actor's root matrix as drawn this frame (the camera in it); the camera alone
// when it has none.
const psx_matrix *actor_root(void) {
    const psx_matrix *root = fx_world.actor_bone_matrix(brandul_actor, -1);
    return root ? root : fx_camera();
}

void load(const psx_matrix &m) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
}

void draw_model(effect_model_draw &record, int32_t row) {
    record.model = render_object_get_model(row, brandul_handle);
    brandul_cursor = draw_effect_model(&record, nullptr, 12, brandul_cursor);
}

spt_record *draw_sprite(effect_sprite_draw &record, int32_t row, int32_t frame) {
    return limit_draw_sprite(&record, brandul_handle, row, frame, &brandul_cursor);
}

// The value is copied out in the return itself, while the local handed to limit_hit_point still
// exists.
psx_svector hit_point(int32_t actor) {
    psx_svector p;
    return *limit_hit_point(actor, &p);
}

// The next actor of the mask after `from`, -1 past the last.
int32_t next_target(int32_t from) {
    // Starting from -1 gives the lowest target. A call made after -1 has come back would therefore
    // begin again at the first one, which brandul_path_step has to avoid.
    for (int32_t a = from + 1; a < 10; a++)
        if (brandul_targets >> a & 1) return a;
    return -1;
}

// The direction (x, 0, z) from the spot to the point, normalised; its length.
int32_t leg_toward(const psx_svector &to, psx_vector *dir) {
    // The y part is left out, so the leg lies flat and a joint high above the floor does not
    // lengthen it. psx_vector_normal hands back the squared length, hence the root.
    const psx_vector d = {to.x - brandul_spot.x, 0, to.z - brandul_spot.z};
    return psx_sqrt(psx_vector_normal(&d, dir));
}

} // namespace

// For a list naming actors 3, 1, 3 and then the end mark, the pairs come out as (1, 1), (3, 0),
// (3, 2): grouped by actor, in list order within one actor. An entry that names nobody from 0 to 9
// matches no pass and is dropped.
int32_t brandul_order_hits(brandul_hit *out) {
    int32_t listed = 0;
    while (listed < LIST_LOOKED_AT && played_damage_entry(listed) != NO_ENTRY)
        listed++;
    int32_t n = 0;
    for (int32_t a = 0; a < 10; a++)
        for (int32_t k = 0; k < listed; k++)
            if (played_damage_entry(k) == a && n < HITS) out[n++] = {int16_t(a), int16_t(k)};
    return n;
}

namespace {

// The spot where the beam meets the floor, one step: it runs to each target's hit joint
// in half a hop and turns, eased, onto the leg toward the next over the other half; past
// the last target it runs on as it was going.
void brandul_path_step(void) {
    psx_svector &p = brandul_spot;
    if (!brandul_spot_started) {
        brandul_spot_next = next_target(-1);
        const psx_svector j = hit_point(brandul_spot_next);
        // The spot starts up to 1000 units off the first joint on each axis, so the first half hop
        // has some way to cover.
        const int16_t dx = int16_t(host_rand() % 2000 - 1000);
        const int16_t dz = int16_t(host_rand() % 2000 - 1000);
        p = {int16_t(j.x + dx), 0, int16_t(j.z + dz), 0};
        brandul_spot_frames = 0;
        brandul_spot_started = 1;
    }
    // A new hop, measured from where the spot really stands, so what integer division lost on the
    // last one is made up here. With 3 targets the hop is 30: counts 30 to 16 are the 15 straight
    // steps, 15 to 1 the 15 turning ones.
    if (brandul_spot_frames == 0) {
        brandul_spot_prev = brandul_spot_next;
        brandul_spot_next = next_target(brandul_spot_next);
        const int32_t length = leg_toward(hit_point(brandul_spot_prev), &brandul_dir_in);
        brandul_speed_in = length / brandul_hop_in;
        brandul_spot_frames = brandul_hop;
    }
    if (brandul_spot_frames > brandul_hop_out || brandul_spot_next < 0) {
        p.x = int16_t(p.x + brandul_dir_in.x * brandul_speed_in / 4096);
        p.z = int16_t(p.z + brandul_dir_in.z * brandul_speed_in / 4096);
        // Returning before the decrement holds the count at brandul_hop_out. If it reached 0,
        // next_target(-1) would pick the first target again and the beam would swing back.
        if (brandul_spot_frames <= brandul_hop_out) return; // runs on past the last
    } else {
        // The spot moves during the turn, so the leg out is measured afresh on each step.
        const int32_t length = leg_toward(hit_point(brandul_spot_next), &brandul_dir_out);
        brandul_speed_out = length / brandul_hop_out;
        // The weight of the old leg. With a half hop of 15 its input falls from 4096 (15 of 15) to
        // 273 (1 of 15), so the old direction and speed give way to the new ones bit by bit.
        const int32_t e = ease_curve(brandul_spot_frames * 4096 / brandul_hop_out, 0x0130,
                                     CAMERA_EASE_BLEND_AS_STORED);
        const int32_t speed = (brandul_speed_in * e + brandul_speed_out * (4096 - e)) / 4096;
        const int32_t dx = (brandul_dir_in.x * e + brandul_dir_out.x * (4096 - e)) / 4096;
        const int32_t dz = (brandul_dir_in.z * e + brandul_dir_out.z * (4096 - e)) / 4096;
        p.x = int16_t(p.x + dx * speed / 4096);
        p.z = int16_t(p.z + dz * speed / 4096);
    }
    brandul_spot_frames--;
}

} // namespace

namespace {

// The beam's frame from the origin to the point: local y along the beam, x across it in
// the horizontal, z their cross product. Its length.
int32_t brandul_make_beam_frame(const psx_svector &o, const psx_svector &t, psx_matrix *out) {
    const psx_vector d = {t.x - o.x, t.y - o.y, t.z - o.z};
    psx_vector y, x, z;
    const int32_t length = psx_sqrt(psx_vector_normal(&d, &y));
    // Square to the beam, with no z part: the dot product is y.x * y.y - y.y * y.x = 0. For a beam
    // straight along +y, x comes out as (4096, 0, 0) and z as (0, 0, 4096).
    const psx_vector across = {y.y, -y.x, 0};
    psx_vector_normal(&across, &x);
    psx_vector w;
    psx_outer_product12(&x, &y, &w);
    psx_vector_normal(&w, &z);
    // The axes go in as columns, so a point at local (0, n, 0) lands n units along the beam from
    // the origin.
    const psx_vector *columns[3] = {&x, &y, &z};
    for (int32_t c = 0; c < 3; c++) {
        out->m[0][c] = int16_t(columns[c]->x);
        out->m[1][c] = int16_t(columns[c]->y);
        out->m[2][c] = int16_t(columns[c]->z);
    }
    out->t[0] = o.x, out->t[1] = o.y, out->t[2] = o.z;
    return length;
}

void fx_brandul_spark(int32_t) {
    task_slot &s = fx_running_slot();
    spark_data &d = slot_data<spark_data>(s);
    effect_matrix_at(&d.point, d.scale, 0);
    spt_record *table = draw_sprite(spark_sprite, ROW_SPARK, s.word1);
    // The drift follows only a sprite step that went through and left word0 other than -1; on
    // other runs the spark keeps its place.
    if (fx_sprite_advance(s, table) && s.word0 != -1) limit_drift(&d.point, d.velocity, 2560, -10);
}

// Four sparks a frame, filling the way from the origin back to where it was last frame.
void fx_brandul_charge(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    psx_svector last = brandul_origin;
    for (int32_t i = 0; i < 4; i++) {
        psx_svector at = brandul_origin;
        // The first run has no earlier position to fill from, so all four sparks start on the
        // origin itself.
        if (s.word1 > 0) {
            const int32_t k = i * 1024;
            at.x = int16_t((brandul_spark_prev.x * k + brandul_origin.x * (4096 - k)) / 4096);
            at.y = int16_t((brandul_spark_prev.y * k + brandul_origin.y * (4096 - k)) / 4096);
            at.z = int16_t((brandul_spark_prev.z * k + brandul_origin.z * (4096 - k)) / 4096);
        }
        // Drawn before a slot is asked for, so the random sequence moves on by the same amount
        // whether or not one is free.
        const int32_t r = host_rand() % 100 + 50;
        const int32_t a = host_rand() & 0xfff;
        const int16_t scale = int16_t(host_rand() % 2048 + 2048);
        if (spark_data *d = fx_add<spark_data>(fx_brandul_spark))
            *d = {at,
                  {int16_t(r * psx_rsin(a) / 4096), 0, int16_t(r * psx_rcos(a) / 4096)},
                  0,
                  scale};
        last = at;
    }
    // Keeps the fourth spark's place, three quarters of the way back, and not the origin. With the
    // kept point at 0 and the origin at 400 the sparks sit at 400, 300, 200 and 100, and the next
    // run measures from 100.
    brandul_spark_prev = last;
    if (++s.word1 >= CHARGE_RUNS) fx_end(s);
}

// Draws nothing and touches nothing but its own slot, though while it lives it counts among the
// tasks the watch waits for.
void fx_brandul_idle(int32_t) {
    fx_draw_advance(fx_running_slot(), IDLE_RUNS);
}

void fx_brandul_muzzle(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int32_t m = s.word1;
    // Grows over runs 0 to 2 (0, 2730, 5461), then stays at 8192 while the fade climbs from 0 at
    // run 3 to 3276 at run 7.
    effect_matrix_at(&d.point, m < 3 ? m * 8192 / 3 : 8192, 0);
    muzzle_model.fade = int16_t(m < 3 ? 0 : (m - 3) * 4096 / 5);
    draw_model(muzzle_model, ROW_MUZZLE);
    fx_draw_advance(s, MUZZLE_RUNS);
}

void fx_brandul_ring(int32_t) {
    task_slot &s = fx_running_slot();
    // Goes from 0 to 3686 over the ten runs and serves twice: tripled as the scale, up to 11058 or
    // 2.7 times full size, and as the fade toward the black far colour.
    const int32_t c = s.word1 * 4096 / RING_RUNS;
    const psx_vector scale = {3 * c, 3 * c, 3 * c};
    psx_matrix m;
    psx_comp_matrix(actor_root(), &brandul_ring_matrix, &m);
    psx_scale_matrix(&m, &scale);
    load(m);
    psx_set_far_color(0, 0, 0);
    ring_model.fade = int16_t(c);
    draw_model(ring_model, ROW_RING);
    fx_draw_advance(s, RING_RUNS);
}

// A white line running along the beam: it grows from A to B, then shrinks into B.
void fx_brandul_streak(int32_t) {
    task_slot &s = fx_running_slot();
    const streak_data &d = slot_data<streak_data>(s);
    const int32_t run = s.word1;
    const int32_t k = run < 3 ? run * 4096 / 3 : 4096 - (run - 3) * 4096 / 3;
    const psx_svector mid = {int16_t(d.a.x + (d.b.x - d.a.x) * k / 4096),
                             int16_t(d.a.y + (d.b.y - d.a.y) * k / 4096),
                             int16_t(d.a.z + (d.b.z - d.a.z) * k / 4096), 0};
    const psx_svector &from = run < 3 ? d.a : mid;
    const psx_svector &to = run < 3 ? mid : d.b;
    load(brandul_beam_matrix);
    psx_update_transform();
    int32_t flag = 0;
    // The transform takes three vertices and a line has two, so the end point is passed twice. The
    // packet is then a three-word flat line, code 0x40.
    psx_rot_average3(&from, &to, &to, nullptr, &flag);
    uint8_t *p = psx_get_prim_buffer();
    psx_prim_packet *head = reinterpret_cast<psx_prim_packet *>(p);
    head->tag = 0x03000000;
    head->r = head->g = head->b = 0xff;
    head->code = 0x40;
    fx_draw_prim(head);
    fx_draw_advance(s, STREAK_RUNS);
}

void fx_brandul_impact(int32_t) {
    task_slot &s = fx_running_slot();
    effect_matrix_at(&slot_data<point_data>(s).point, 20480, 0);
    fx_sprite_advance(s, draw_sprite(impact_sprite, ROW_IMPACT, s.word1));
}

void fx_brandul_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    smoke_data &d = slot_data<smoke_data>(s);
    const psx_matrix *m = effect_matrix_at(&d.point, d.scale, 0);
    spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SMOKE, brandul_handle));
    // A puff at or behind the eye is not drawn but still ages and rises, which is why the table is
    // fetched by itself above and not taken from draw_sprite.
    if (m->t[2] > 0) draw_sprite(smoke_sprite, ROW_SMOKE, s.word1);
    if (fx_sprite_advance(s, table) && s.word0 != -1) d.point.y = int16_t(d.point.y - d.rise);
}

// The floor effects where the beam touches: three impacts and two smoke puffs around the
// spot.
void burst_at_spot(void) {
    for (int32_t i = 0; i < 3; i++) {
        // One impact in each third of the circle: 0, 1365 or 2730 plus up to 1364, with 4096 to
        // the full turn.
        const int32_t a = i * 4096 / 3 + host_rand() % 1365;
        if (point_data *d = fx_add<point_data>(fx_brandul_impact))
            d->point = {int16_t(brandul_spot.x + 1000 * psx_rsin(a) / 4096), 0,
                        int16_t(brandul_spot.z + 1000 * psx_rcos(a) / 4096), 0};
    }
    for (int32_t i = 0; i < 2; i++) {
        const int32_t a = i * 2048 + host_rand() % 2048;
        const int32_t r = host_rand() % 700 + 500;
        const int16_t scale = int16_t(host_rand() % 8192 + 16384);
        const int16_t rise = int16_t(host_rand() % 50 + 50);
        if (smoke_data *d = fx_add<smoke_data>(fx_brandul_smoke)) {
            *d = {};
            d->point = {int16_t(brandul_spot.x + r * psx_rsin(a) / 4096), 0,
                        int16_t(brandul_spot.z + r * psx_rcos(a) / 4096), 0};
            d->rise = rise;
            d->scale = scale;
        }
    }
}

void add_streaks(void) {
    for (int32_t i = 0; i < 5; i++) {
        const int16_t x = int16_t(host_rand() % 3000 - 1500);
        const int32_t l = host_rand() % 1500 + 500;
        // The range leaves room for the length, so h + l is at most 12499 and no streak runs past
        // the end of the beam model.
        const int32_t h = host_rand() % (BEAM_MODEL_LENGTH - l - 1000) + 1000;
        if (streak_data *d = fx_add<streak_data>(fx_brandul_streak))
            *d = {{x, int16_t(h), 0, 0}, {x, int16_t(h + l), 0, 0}};
    }
}

void fx_brandul_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t b = s.word1;
    if (b >= BEAM_END) {
        fx_end(s);
        return;
    }
    const int32_t paused = fx_paused();
    if (b < BEAM_OPEN) {
        // Rings come at runs 0, 5 and 10. The run count stands still in a pause, so without the
        // test each paused frame at such a run would add another ring.
        if (!paused && b % 5 == 0) fx_add_task(fx_brandul_ring);
        psx_comp_matrix(actor_root(), &brandul_beam_open_matrix, &brandul_beam_matrix);
        // Has to come before the scale, which it would otherwise take out again. Only the x width
        // opens: 0 at run 0, 3106 at run 14, then the full 3328.
        orthonormalize(&brandul_beam_matrix);
        const psx_vector scale = {b * BEAM_WIDTH / BEAM_OPEN, BEAM_WIDTH, BEAM_WIDTH};
        psx_scale_matrix(&brandul_beam_matrix, &scale);
    } else {
        if (!paused) {
            // The spot is stepped first, so the floor burst and the beam's end use the same place
            // within a frame. In a pause the spot rests, yet the beam is still rebuilt from the
            // current origin and camera.
            brandul_path_step();
            burst_at_spot();
        }
        const int32_t length =
            brandul_make_beam_frame(brandul_origin, brandul_spot, &brandul_beam_frame);
        // Stretches the 12500-unit model to reach the spot: a length of 6250 gives 2048, half
        // size.
        const psx_vector scale = {BEAM_WIDTH, length * 4096 / BEAM_MODEL_LENGTH, BEAM_WIDTH};
        psx_comp_matrix(fx_camera(), &brandul_beam_frame, &brandul_beam_matrix);
        orthonormalize(&brandul_beam_matrix);
        psx_scale_matrix(&brandul_beam_matrix, &scale);
    }
    load(brandul_beam_matrix);
    draw_model(beam_model, ROW_BEAM);
    if (paused) return;
    if (++s.word1 < LAST_STREAKS) add_streaks();
}

void fx_brandul_shake(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 >= SHAKE_RUNS) {
        // camera_shake keeps the last value written, so ending without this would leave the
        // picture shifted by 100.
        camera_shake = 0;
        fx_end(s);
        return;
    }
    camera_shake = int16_t(s.word1 & 1 ? 100 : -100);
    s.word1++;
}

void fx_brandul_flash(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    switch (s.word1) {
    case 0:
        screen_flash_in(4);
        break;
    case 4:
        // Drops the dimming that the timeline began on its first frame, while the flash is up to
        // cover the jump.
        stage_fade_level = 0;
        break;
    case 5:
        screen_flash_out(5);
        fx_end(s);
        return;
    default:
        break;
    }
    s.word1++;
}

void fx_brandul_dust(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    psx_svector at;
    limit_actor_point(brandul_actor, &at);
    for (int32_t i = 0; i < 2; i++) {
        const int16_t dx = int16_t(host_rand() % 1000 - 500);
        const int16_t dz = int16_t(host_rand() % 1000 - 500);
        const psx_svector p = {int16_t(at.x + dx), int16_t(at.y + 100), int16_t(at.z + dz), 0};
        const int32_t w = host_rand() % 2048 + 4096;
        const int32_t h = host_rand() % 2048 + 4096;
        sparkle_at_point(&p, w, h);
    }
    if (++s.word1 >= DUST_RUNS) fx_end(s);
}

// The acting actor's height: up over frames 53-62, held (its animation stopped from 131),
// down over 197-206, on the floor at 207.
void fx_brandul_lift(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    fx_actor *a = fx_actor_of(brandul_actor);
    const int32_t g = s.word1;
    if (g == 53 || g == 207) fx_add_task(fx_brandul_dust);
    if (a) {
        // With n = g - 53 this is 100 * n * n - 2000 * n: 0 at first and -9900 at run 62, where
        // the actor stays, since y is not written again here until run 197. Negative y is up.
        if (g >= 53 && g <= 62) a->y = int16_t(100 * (g - 53) * (g - 53) - 2000 * (g - 53));
        if (g == 131) a->draw_flags |= ANIM_HELD;
        // Takes back the flag set at run 131; without it the animation would stay held after the
        // effect.
        if (g == 196) a->draw_flags &= ~ANIM_HELD;
        // Falls from -10000 at run 197 to -1900 at 206; run 207 then sets the floor height
        // outright.
        if (g >= 197 && g <= 206) a->y = int16_t(100 * (g - 197) * (g - 197) - 10000);
        if (g == 207) a->y = 0;
    }
    // Outside the actor test, so the task still ends when there is no actor to move, and the watch
    // is not kept waiting.
    if (g >= 207) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Does nothing once the list is used up, so the timeline can call it on all ten strike frames even
// when there are fewer pairs.
void strike_next(void) {
    if (brandul_hits_sent >= brandul_hit_count) return;
    const brandul_hit &h = brandul_hits[brandul_hits_sent++];
    limit_strike_entry(h.actor, h.entry);
}

void fx_brandul_main(int32_t) {
    limit_load_blade_frame(brandul_actor);
    // Worked out before the hold check, because the beam is also redrawn on frames when nothing
    // advances and its origin has to follow the body.
    brandul_origin = limit_blade_point(&brandul_origin_offset);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    switch (f) {
    case 0:
        stage_colour[0] = 64, stage_colour[1] = 16, stage_colour[2] = 0;
        start_stage_dim(1280, 10);
        break;
    case 30:
        fx_add_task(fx_brandul_charge);
        limit_sound_at_actor(CHARGE_SOUND, brandul_actor);
        break;
    case 64:
        fx_add_task(fx_brandul_idle);
        break;
    case 83:
        fx_add_task(fx_brandul_beam);
        // The muzzle gets a copy of this frame's origin and stays there, while the beam goes on
        // following the actor.
        if (point_data *d = fx_add<point_data>(fx_brandul_muzzle)) d->point = brandul_origin;
        limit_sound_at(BEAM_SOUND, &brandul_origin);
        break;
    case 98:
        fx_add_task(fx_brandul_shake);
        break;
    case 198:
        fx_add_task(fx_brandul_flash);
        break;
    case 208:
        limit_sound_at_actor(LANDING_SOUND, brandul_actor);
        break;
    case 218:
        stage_hide_flags = 0;
        fx_end(s);
        return;
    default:
        break;
    }
    if (f >= 102 && f <= 183 && (f - 102) % 9 == 0) strike_next();
    s.word1++;
}

void fx_brandul_watch(int32_t) {
    // The watch counts itself, so one task left means that the others have all ended.
    if (effect_tasks.live > 1) return;
    effect_busy = 0;
    fx_end(fx_running_slot());
}

} // namespace

void load_fx_brandul(void) {
    fx_load_module(&brandul_handle, "LIMIT/BRANDUL");
}

void begin_fx_brandul(uint16_t targets, int32_t actor) {
    const int32_t watched = fx_add_task(fx_brandul_watch) != nullptr;
    fx_begin_state b;
    fx_begin_targets(targets, actor, &b);
    brandul_targets = targets;
    brandul_actor = actor;
    brandul_angles = b.angles;
    brandul_matrix = b.matrix;
    // Needs a count of at least 1, which start_fx_brandul sees to by asking fx_has_targets first.
    // An odd hop gives its spare frame to the way out: 10 targets make 9, split into 4 and 5.
    brandul_hop = SWEEP_FRAMES / b.count;
    brandul_hop_in = brandul_hop / 2;
    brandul_hop_out = brandul_hop - brandul_hop_in;
    brandul_hit_count = brandul_order_hits(brandul_hits);
    if (!fx_add_task(fx_brandul_main)) {
        // The timeline carries the strikes: without it every result lands now.
        debug_printf("EFFECT: BRANDUL NOT STARTED, STRUCK AT ONCE \n");
        while (brandul_hits_sent < brandul_hit_count)
            strike_next();
        return;
    }
    fx_add_task(fx_brandul_lift);
    start_camera_script(&brandul_camera, brandul_camera_script, std::size(brandul_camera_script),
                        &brandul_matrix, int16_t(actor));
    // The watch gives the battle back its menu; without it nothing would.
    if (watched) effect_busy = 1;
    // Set past the early return, because the timeline's last frame is what clears it again.
    stage_hide_flags |= STAGE_STILL;
}

int32_t start_fx_brandul(uint16_t targets, int32_t actor) {
    brandul_cursor = psx_get_prim_buffer();
    // These statics outlive a play and begin_fx_brandul does not reset the spot or the strike
    // index, so they have to be cleared before it is called. A spot left as started would pick up
    // at the old place and count.
    brandul_spot_started = 0;
    brandul_spot_prev = -1;
    brandul_spot_next = 0;
    brandul_spark_prev = {0, 0, 0, 0};
    brandul_hits_sent = 0;
    brandul_angles = {0, 0, 0, 0};
    load_fx_brandul();
    if (fx_has_targets(targets)) begin_fx_brandul(targets, actor);
    return 0;
}
