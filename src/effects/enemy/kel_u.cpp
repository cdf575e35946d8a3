// A 90-frame timeline spawns every piece; the pieces are model and sprite tasks of their
// own. The blasts live in the sequence pool so that the action need not wait for them.
#include "effects/enemy/kel_u.h"

#include <algorithm>
#include <climits>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "sound/sound.h"

// Plays one enemy attack as a frame-counting timeline task that adds short-lived piece tasks, each
// of which draws itself and ends on its own counter. start_fx_kel_u clears the push flag and calls
// begin_fx_kel_u, which stores the source point, aim and target mask in globals for the timeline
// and the pieces to read. From frame 60 the raised push flag makes the smoke fade and drift off
// through kel_u_push_away. The globals hold a single play, so a second start overwrites the source
// and aim of pieces still running.
render_object *kel_u_handle;
psx_svector kel_u_source;
psx_matrix kel_u_aim;
psx_svector kel_u_push_point;
int16_t kel_u_push;

namespace {

constexpr int32_t ROW_SHOCK = 0, ROW_MOTE = 1, ROW_CHARGE = 2, ROW_STREAK = 3, ROW_ROCK = 4,
                  ROW_BALL = 10, ROW_WAVE = 13, ROW_TRAIL = 15, ROW_SMOKE = 16, ROW_BLAST = 18,
                  ROW_GLOW = 19;
constexpr int32_t SOURCE_JOINT = 9;
constexpr int32_t HIT_FRAME = 80, LAST_FRAME = 89;
constexpr int32_t PUSH_RANGE = 2000;

uint16_t kel_u_mask;
int32_t kel_u_actor;
// Write position for primitives, passed into each draw call and replaced by what it returns.
// Dropping a returned value would make the next draw start where the last one did.
void *kel_u_cursor;

// These two requests are shared by all the pieces, so the draw helpers refill the varying fields
// before each draw and nothing in them may be relied on across tasks.
effect_model_draw model_draw = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw sprite_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct main_data {
    psx_svector centre; // 2-4
    int16_t pad[9];
    int16_t actor; // 15
};

// One layout serves all the pieces that carry data, which lets add_piece wipe and place any of
// them the same way. Each task reads just the fields it needs.
struct piece {
    psx_svector position; // 2-4
    int16_t v[3];         // 6-8: a vector or the streak's angles
    int16_t pad;
    int16_t angle;    // 10
    int16_t variant;  // 11
    int16_t count;    // 12: the smoke's brightness count
    int16_t distance; // 13
};

// With far_black false the far colour stays as an earlier draw left it, so the fade then blends
// toward that colour rather than toward a black set here.
void draw_model(int32_t row, int32_t fade, bool far_black = true) {
    model_draw.model = render_object_get_model(row, kel_u_handle);
    model_draw.fade = int16_t(fade);
    if (far_black) psx_set_far_color(0, 0, 0);
    kel_u_cursor = draw_effect_model(&model_draw, nullptr, 12, kel_u_cursor);
}

// Leaves the row's table in sprite_draw.table, which the blast and the smoke hand to
// fx_sprite_advance afterwards; the draw must therefore come first in the same task run.
void draw_sprite(int32_t row, uint16_t frame, int16_t palette, uint8_t grey) {
    sprite_draw.table = static_cast<spt_record *>(render_object_get_sprite(row, kel_u_handle));
    sprite_draw.page_batch = render_object_get_batch(row, kel_u_handle);
    sprite_draw.frame = frame;
    sprite_draw.palette = palette;
    sprite_draw.r = sprite_draw.g = sprite_draw.b = grey;
    kel_u_cursor = draw_effect_sprite(&sprite_draw, nullptr, 12, kel_u_cursor);
}

// The rotation scaled per axis and moved to the point, made current under the camera.
void place_world(psx_matrix m, const psx_vector &scale, const psx_svector &at) {
    psx_scale_matrix(&m, &scale);
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    psx_matrix work;
    fx_local_current(&m, &work);
}

// The aim turned a quarter back about x: the ball, wave and trail lie across the aim.
psx_matrix aim_across(void) {
    const psx_svector back = {-1024, 0, 0, 0};
    psx_matrix r{}, out{};
    psx_rot_matrix_yxz(&back, &r);
    // The tilt is the right-hand factor, so it turns within the aim's own frame; swapping the two
    // would tilt about the world's x axis instead.
    psx_mul_matrix0(&kel_u_aim, &r, &out);
    return out;
}

psx_vector uniform(int32_t s) {
    return {s, s, s};
}

// Gives null when no slot is free, and callers that fill more fields must test for it. The wipe
// has to precede the position, or it would erase it.
piece *add_piece(task_routine routine, const psx_svector &at, fx_pool pool = FX_EFFECT_POOL) {
    piece *p = fx_add<piece>(routine, pool);
    if (p) {
        *p = {};
        p->position = at;
    }
    return p;
}

// ---- the pieces

// The point moved by a vector of three words.
void step(psx_svector &p, const int16_t *v) {
    p.x = int16_t(p.x + v[0]);
    p.y = int16_t(p.y + v[1]);
    p.z = int16_t(p.z + v[2]);
}

void fx_kel_u_charge(int32_t) {
    task_slot &s = fx_running_slot();
    const piece &d = slot_data<piece>(s);
    const int32_t c = s.word1;
    // Angles count 4096 to a turn and sines reach 4096. The scale's angle ends at 12 * 79 = 948,
    // just short of a quarter turn, so the model grows throughout to nearly six times. The fade's
    // angle runs to 1975, almost a half turn, so the fade falls from 4096 to about 0 near frame 41
    // and climbs back.
    effect_matrix_at(&d.position, psx_rsin(12 * c) * 6, -1000);
    draw_model(ROW_CHARGE, 4096 - psx_rsin(25 * c));
    fx_draw_advance(s, 80);
}

void fx_kel_u_mote(int32_t) {
    task_slot &s = fx_running_slot();
    piece &d = slot_data<piece>(s);
    const int32_t c = s.word1;
    const psx_svector across = {-1024, 0, 0, 0};
    effect_matrix_scaled(&d.position, &across, psx_rsin(68 * c) / 2, -1000);
    draw_model(ROW_MOTE, 0);
    // Drawing precedes the pause test and movement follows it, so a paused frame shows the piece
    // again in the same place.
    if (fx_paused()) return;
    step(d.position, d.v);
    fx_draw_advance(s, 15);
}

// Keeps no position of its own: v holds the angles of a line through kel_u_source, and the place
// is worked out anew each frame from the distance along that line.
void fx_kel_u_streak(int32_t) {
    task_slot &s = fx_running_slot();
    piece &d = slot_data<piece>(s);
    const int32_t c = s.word1;
    const psx_svector angles = {d.v[0], d.v[1], d.v[2], 0};
    const psx_svector turn = {1024, 0, 0, 0};
    psx_matrix r{}, up{}, m{};
    psx_rot_matrix_zyx(&angles, &r);
    const psx_svector out = {0, 0, d.distance, 0};
    psx_vector o{};
    psx_apply_matrix(&r, &out, &o);
    const psx_svector at = {int16_t(kel_u_source.x + o.x), int16_t(kel_u_source.y + o.y),
                            int16_t(kel_u_source.z + o.z), 0};
    psx_rot_matrix(&turn, &up);
    psx_mul_matrix0(&r, &up, &m);
    place_world(m, {24576, 12288, 12288}, at);
    draw_model(ROW_STREAK, psx_rcos(68 * c));
    if (fx_paused()) return;
    // 15 steps of 533 make 7995, so a streak that starts 8000 away closes to within 5 units of the
    // source over its life.
    d.distance = int16_t(d.distance - 533);
    fx_draw_advance(s, 15);
}

void fx_kel_u_rock(int32_t) {
    task_slot &s = fx_running_slot();
    piece &d = slot_data<piece>(s);
    const int32_t c = s.word1;
    const psx_svector dir = {d.v[0], d.v[1], d.v[2], 0};
    psx_matrix m{};
    look_matrix(&dir, &m);
    // The length along the flight grows from 4096 toward twice that: at frame 4 the angle is 512
    // and the scale about 6992.
    place_world(m, {4096, 4096, psx_rsin(128 * c) + 4096}, d.position);
    // An even variant draws rows 4 to 6 and an odd one rows 7 to 9, three models making up one
    // rock.
    const int32_t first = ROW_ROCK + 3 * (d.variant & 1);
    for (int32_t i = 0; i < 3; i++)
        draw_model(first + i, 0);
    if (fx_paused()) return;
    step(d.position, d.v);
    // Height is negative y, so a positive y means the rock has passed the floor at 0. It ends here
    // and must return, because the advance below would work on a slot already given up.
    if (d.position.y > 0) return fx_end(s);
    fx_draw_advance(s, 8);
}

void fx_kel_u_blast(int32_t) {
    // The pool named here must match the one the timeline passes to add_burst for the blasts,
    // since the lookup is per pool.
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    piece &d = slot_data<piece>(s);
    const int32_t c = s.word1;
    effect_matrix_at(&d.position, 10240, 0);
    const bool mirrored = d.variant == 1;
    draw_sprite(ROW_BLAST, uint16_t(mirrored ? c | 0x8000 : c), int16_t(mirrored ? 64 : 0), 128);
    if (fx_paused()) return;
    // The stored vector is not reduced, so the blast moves at a steady seven eighths of it: 80
    // gives 70 in each frame. The smoke, by contrast, slows down.
    d.position.x = int16_t(d.position.x + d.v[0] - d.v[0] / 8);
    d.position.y = int16_t(d.position.y + d.v[1] - d.v[1] / 8);
    d.position.z = int16_t(d.position.z + d.v[2] - d.v[2] / 8);
    fx_sprite_advance(s, sprite_draw.table);
}

void fx_kel_u_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    piece &d = slot_data<piece>(s);
    const int32_t c = s.word1;
    effect_matrix_at(&d.position, 16384, 0);
    // Each picture is held for two frames, and the count of 12 given by the timeline makes the
    // starting grey 120.
    draw_sprite(ROW_SMOKE + (d.variant & 1), uint16_t(c / 2), 0, uint8_t(10 * d.count));
    if (fx_paused()) return;
    // Drag takes an eighth off each component: 80 becomes 70, then 62. Integer division makes the
    // loss 0 below 8, so a small drift carries on at constant speed.
    for (int32_t i = 0; i < 3; i++)
        d.v[i] = int16_t(d.v[i] - d.v[i] / 8);
    step(d.position, d.v);
    // The count drops by one a frame from 12, so the grey goes 110, 100 and on down to 10, and the
    // puff ends when the count reaches 0. A puff lying exactly on the push point in x and y has no
    // direction to go and ends early.
    if (kel_u_push) {
        // Once the ball leaves the smoke fades out by its count, whether or not it loaded.
        if (--d.count <= 0) return fx_end(s);
        if (!kel_u_push_away(&d.position, &kel_u_push_point)) return fx_end(s);
    }
    fx_sprite_advance(s, sprite_draw.table);
}

void fx_kel_u_shock(int32_t) {
    task_slot &s = fx_running_slot();
    const piece &d = slot_data<piece>(s);
    const int32_t c = s.word1;
    const psx_svector across = {-1024, 0, 0, 0};
    // Size and fade follow the same sine, so the shock dims as it spreads, nearing six times scale
    // and full fade in its last frame.
    effect_matrix_scaled(&d.position, &across, psx_rsin(51 * c) * 6, -1000);
    draw_model(ROW_SHOCK, psx_rsin(51 * c));
    fx_draw_advance(s, 20);
}

void fx_kel_u_wave(int32_t) {
    task_slot &s = fx_running_slot();
    const piece &d = slot_data<piece>(s);
    const int32_t c = s.word1;
    // The wave narrows while it rises: the width falls from 24576 to 16026 at frame 19, and the
    // height climbs from 0 by 1800 a frame until it stays at 10800 from frame 6.
    const int32_t wide = 24576 - 450 * c;
    place_world(aim_across(), {wide, std::min(c, 6) * 1800, wide}, d.position);
    draw_model(ROW_WAVE, psx_rsin(51 * c) / 2);
    draw_model(ROW_WAVE + 1, psx_rsin(51 * c) / 2);
    fx_draw_advance(s, 20);
}

void fx_kel_u_trail(int32_t) {
    task_slot &s = fx_running_slot();
    const piece &d = slot_data<piece>(s);
    const int32_t c = s.word1;
    // Nothing is drawn in the first three frames, which gives the ball time to leave the point
    // where it dropped this piece. The counter still advances, so the first scale shown is 22776.
    if (c >= 3) {
        place_world(aim_across(), uniform(24576 - 600 * c), d.position);
        draw_model(ROW_TRAIL, psx_rsin(51 * c));
    }
    fx_draw_advance(s, 20);
}

void fx_kel_u_ball(int32_t) {
    task_slot &s = fx_running_slot();
    piece &d = slot_data<piece>(s);
    const int32_t c = s.word1;
    place_world(aim_across(), uniform(18432), d.position);
    for (int32_t i = 0; i < 3; i++)
        draw_model(ROW_BALL + i, psx_rcos(51 * c) >> 5, false);
    // This replaces the current matrix, so the three ball models have to be drawn before it. The
    // glow then brightens from 0 to about 48 over the ball's six frames, switching between two
    // pictures.
    effect_matrix_at(&d.position, 16384, 0);
    draw_sprite(ROW_GLOW, uint16_t(c % 2), 0, uint8_t(psx_rsin(51 * c) >> 5));
    if (fx_paused()) return;
    step(d.position, d.v);
    // Added after the step, so the trail sits where the ball is drawn next. One is dropped for
    // each frame the ball is not paused.
    add_piece(fx_kel_u_trail, d.position);
    fx_draw_advance(s, 6);
}

void fx_kel_u_white(int32_t) {
    task_slot &s = fx_running_slot();
    // The angle reaches 1020 at frame 15 and 1972 at frame 29, so the white climbs to nearly 255
    // and sinks back to a faint level.
    const int32_t k = psx_rsin(68 * s.word1) * 255 >> 12;
    kel_u_cursor = fill_screen_colour(uint8_t(k), uint8_t(k), uint8_t(k));
    fx_draw_advance(s, 30);
}

// ---- the timeline

psx_svector plus(const psx_svector &a, const psx_vector &o) {
    return {int16_t(a.x + o.x), int16_t(a.y + o.y), int16_t(a.z + o.z), 0};
}

// Starts a mote 4000 units out, in a direction up to about 70 degrees either way from the z axis
// on two angles. A fifteenth of the offset, negated, is its step, which brings it back to the
// source in 15 frames apart from rounding.
void add_mote(void) {
    psx_svector angles{};
    angles.x = int16_t(host_rand() % 1600 - 800);
    angles.y = int16_t(host_rand() % 1600 - 800);
    psx_matrix r{};
    psx_rot_matrix(&angles, &r);
    const psx_svector far = {0, 0, 4000, 0};
    psx_vector o{};
    psx_apply_matrix(&r, &far, &o);
    if (piece *p = add_piece(fx_kel_u_mote, plus(kel_u_source, o)))
        p->v[0] = int16_t(-o.x / 15), p->v[1] = int16_t(-o.y / 15), p->v[2] = int16_t(-o.z / 15);
}

void add_streak(void) {
    const int16_t x = int16_t(host_rand() % 1600 - 800);
    const int16_t z = int16_t(host_rand() % 4096);
    if (piece *p = add_piece(fx_kel_u_streak, kel_u_source)) {
        p->v[0] = x, p->v[1] = 0, p->v[2] = z;
        p->distance = 8000;
    }
}

// Starts a rock on an upright ring of radius 600 around the source and sends it toward the floor.
void add_rock(void) {
    const int32_t a = host_rand() % 4096;
    const psx_svector at = {int16_t(kel_u_source.x + (psx_rcos(a) * 600 >> 12)),
                            int16_t(kel_u_source.y + (psx_rsin(a) * 600 >> 12)), kel_u_source.z, 0};
    // The y part cancels the rock's own height, so the line meets y = 0 after 2000 units sideways.
    // At angle 0 from a height of -1500 it is (2000, 1500, 0), which becomes a step of about (800,
    // 600, 0) once set to length 1000.
    const psx_svector out = {int16_t(psx_rcos(a) * 2000 >> 12), int16_t(-at.y),
                             int16_t(-(psx_rsin(a) * 2000 >> 12)), 0};
    psx_svector unit{};
    psx_vector_normal_ss(&out, &unit);
    // Drawn before the slot is asked for, so a full pool does not change how many random numbers
    // are used up.
    const int16_t variant = int16_t(host_rand() % 2);
    if (piece *p = add_piece(fx_kel_u_rock, at)) {
        p->v[0] = int16_t(unit.x * 1000 >> 12);
        p->v[1] = int16_t(unit.y * 1000 >> 12);
        p->v[2] = int16_t(unit.z * 1000 >> 12);
        p->variant = variant;
        p->angle = int16_t(a);
    }
}

// The blasts' and the smoke's burst: a random height turned by random angles.
psx_vector burst_offset(int32_t height_range) {
    const int16_t h = int16_t(host_rand() % height_range);
    psx_svector angles{};
    // The tilt stays within a quarter turn of straight up, so the offset does not point below the
    // source. The range must be positive, as it is a divisor above.
    angles.x = int16_t(host_rand() % 2048 - 1024);
    angles.y = int16_t(host_rand() % 4096);
    psx_matrix r{};
    psx_rot_matrix_yxz(&angles, &r);
    const psx_svector up = {0, int16_t(-h), 0, 0};
    psx_vector o{};
    psx_apply_matrix(&r, &up, &o);
    return o;
}

void add_burst(task_routine routine, fx_pool pool, int32_t height_range, int16_t count) {
    // The result is dropped, but the call still moves the random sequence on; removing it would
    // change the offsets and variants that follow.
    host_rand();
    const psx_vector o = burst_offset(height_range);
    const int16_t variant = int16_t(host_rand() % 2);
    if (piece *p = add_piece(routine, plus(kel_u_source, o), pool)) {
        // The velocity is a quarter of the starting offset, so pieces fly outward and those that
        // start farther out go faster.
        p->v[0] = int16_t(o.x / 4), p->v[1] = int16_t(o.y / 4), p->v[2] = int16_t(o.z / 4);
        p->variant = variant;
        p->count = count;
    }
}

void sound(int32_t code, int32_t id, int32_t actor) {
    psx_svector at{}, angles{};
    fx_world.actor_place(actor, &at, &angles);
    SoundAccessSection(code, pan_of_point(&at), id, 0, 0, 0);
}

void fx_kel_u_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &m = slot_data<main_data>(s);
    const int32_t c = s.word1;
    // Stages test the counter as it stood on entry, and their ranges overlap on purpose of the
    // conditions: frames 40 to 49 add rocks, blasts and smoke together.
    if (c == 0) {
        add_piece(fx_kel_u_charge, kel_u_source);
        sound(40, 680, m.actor);
    }
    if (c < 20) add_mote();
    if (c >= 10 && c <= 24)
        for (int32_t i = 0; i < 4; i++)
            add_streak();
    if (c == 30) sound(41, 302, m.actor);
    if (c >= 30 && c <= 59)
        for (int32_t i = 0; i < 4; i++)
            add_rock();
    if (c >= 35 && c <= 49)
        for (int32_t i = 0; i < 3; i++)
            add_burst(fx_kel_u_blast, FX_SEQUENCE_POOL, 1200, 0);
    if (c >= 40 && c <= 54)
        for (int32_t i = 0; i < 3; i++)
            add_burst(fx_kel_u_smoke, FX_EFFECT_POOL, 1500, 12);
    if (c == 60 || c == 65 || c == 70) add_piece(fx_kel_u_shock, kel_u_source);
    if (c == 60) {
        add_piece(fx_kel_u_wave, kel_u_source);
        const psx_svector ahead = {0, 0, 1200, 0};
        psx_svector v{};
        psx_apply_matrix_sv(&kel_u_aim, &ahead, &v);
        if (piece *p = add_piece(fx_kel_u_ball, kel_u_source))
            p->v[0] = v.x, p->v[1] = v.y, p->v[2] = v.z;
        // Point and flag are set in the same run, so no puff is pushed from an old point. The last
        // smoke is added at frame 54, before this happens.
        kel_u_push_point = {kel_u_source.x, -1000, kel_u_source.z, 0};
        kel_u_push = 1;
    }
    if (c == 70) {
        fx_add_task(fx_kel_u_white);
        sound(40, 374, m.actor);
    }
    if (c == HIT_FRAME) {
        SoundAccessSection(41, 0, 0, 0, 0, 0);
        for (int16_t a = 0; a < 10; a++)
            if (kel_u_mask >> a & 1) queue_hit_event(a);
    }
    // Raised after all the stage tests; the check below uses the old value, so frame 89 is still
    // played in full.
    s.word1++;
    if (c == LAST_FRAME) {
        start_stage_dim(0, 10);
        fx_end(s);
    }
}

void begin_fx_kel_u(uint16_t mask, int32_t actor) {
    kel_u_cursor = psx_get_prim_buffer();
    load_fx_kel_u();
    kel_u_actor = actor;
    kel_u_mask = mask;
    task_slot *t = fx_add_task(fx_kel_u_main);
    kel_u_source = skill_joint(actor, SOURCE_JOINT);
    psx_svector centre{};
    targets_centre(mask, &centre);
    if (t) {
        main_data &m = slot_data<main_data>(*t);
        m.centre = centre;
        m.actor = int16_t(actor);
    } else {
        // Without its timeline the attack still lands.
        for (int16_t a = 0; a < 10; a++)
            if (mask >> a & 1) queue_hit_event(a);
    }
    // Aims 800 above the centre of the targets, since up is negative y. look_matrix makes this the
    // z axis along which the ball is sent.
    const psx_svector aim = {int16_t(centre.x - kel_u_source.x),
                             int16_t(centre.y - kel_u_source.y - 800),
                             int16_t(centre.z - kel_u_source.z), 0};
    kel_u_aim = {};
    look_matrix(&aim, &kel_u_aim);
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(3584, 20);
}

} // namespace

// Moves the point outward by an amount that falls evenly from 400 at the centre to 0 at the edge.
// At offsets 600 and 800 the distance is 1000, k is 200 and the move is about 120 and 160.
int32_t kel_u_push_away(psx_svector *position, const psx_svector *p) {
    const int32_t dx = position->x - p->x, dy = position->y - p->y;
    // Far apart (beyond what a square root of 32 bits takes) is simply out of reach.
    const int64_t q = int64_t(dx) * dx + int64_t(dy) * dy;
    const int32_t r = q > INT32_MAX ? PUSH_RANGE : psx_sqrt(int32_t(q));
    if (r == 0) return 0;
    if (r < PUSH_RANGE) {
        const psx_vector d = {dx, dy, 0};
        psx_vector n{};
        psx_vector_normal(&d, &n);
        const int32_t k = (800000 - 400 * r) / 2000;
        position->x = int16_t(position->x + (n.x * k >> 12));
        position->y = int16_t(position->y + (n.y * k >> 12));
    }
    return 1;
}

void load_fx_kel_u(void) {
    fx_load_module(&kel_u_handle, "weapon/kel_u");
}

int32_t start_fx_kel_u(uint16_t targets, int32_t actor) {
    // Cleared before the play begins, because the flag is still up from the last one and would
    // make new smoke fade from its first frame.
    kel_u_push = 0;
    begin_fx_kel_u(targets, actor);
    return 0;
}
