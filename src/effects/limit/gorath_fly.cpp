// limit2/gorath's flying shapes, its twin glints over the risen block and its camera.
// Every point here is in the effect's frame: turned with the block and moved to the
// targets' centre.
#include <iterator>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "dbg/dbg.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/gorath.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

// Entry n goes with ring n and point row n. The launcher takes n from gorath_flyer_count and the
// flyer's task keeps it in its slot, so the three arrays must be indexed alike.
gorath_flyer gorath_flyers[8];
// Also the next free entry. Nothing here lowers it when a flyer ends, so entries are not reused
// until gorath_clear_flyers.
int32_t gorath_flyer_count;

namespace {

constexpr int32_t ROW_SMOKE = 0, ROW_GLINT = 1, ROW_FLYER = 2;
// Scales are in 4096ths, so a flyer is drawn at about 1.72 times its size. ARRIVAL is both the
// radius that counts as reaching a target and the distance at which the second target is set.
constexpr int32_t FLYER_SCALE = 7045, GLINT_GROWTH = 3657, ARRIVAL = 1200;
// The fade covers the 12 runs from FADE_FROM to FLYER_RUNS. The steps of 341 and 5 in the flyer's
// task are fitted to that length, so change them together.
constexpr int32_t LAUNCH_RUNS = 12, FLYER_RUNS = 55, FADE_FROM = 43;
constexpr int32_t TRAIL = 8;

// Points and direction are in the effect's frame and are turned into the world at launch, except
// turn_point, which is turned when the flyer first arrives. start_direction need not be a unit
// vector, since the launcher normalises it.
struct launch {
    int32_t run;
    psx_svector start, first_target, turn_point;
    psx_vector start_direction;
    int32_t turn_limit, speed, turn_limit_after;
};

constexpr launch LAUNCHES[8] = {
    {0,
     {0, -200, -2200, 0},
     {-400, -2000, 1800, 0},
     {100, 0, 1100, 0},
     {-800, -200, -2300},
     174,
     500,
     98},
    {1,
     {400, -220, -2200, 0},
     {1000, -2300, 2400, 0},
     {-120, 0, 1400, 0},
     {800, -220, -2400},
     184,
     520,
     104},
    {5,
     {-300, -210, -2400, 0},
     {-600, -1100, 3500, 0},
     {-300, 0, 1700, 0},
     {-1200, -180, -2600},
     160,
     540,
     92},
    {7,
     {100, -230, -2260, 0},
     {-1600, -2610, 2420, 0},
     {1800, 0, -3000, 0},
     {860, -350, -3200},
     228,
     595,
     138},
    {9,
     {0, -234, -2400, 0},
     {2000, -1750, 2100, 0},
     {800, 0, 1300, 0},
     {1500, -340, -4300},
     204,
     550,
     114},
    // Never launched: no launcher run matches.
    {-1,
     {0, -200, -2200, 0},
     {-400, -2200, 3600, 0},
     {0, 0, 1000, 0},
     {-800, -200, -2000},
     128,
     280,
     68},
    {-1,
     {0, -200, -2200, 0},
     {-400, -2200, 3600, 0},
     {0, 0, 1000, 0},
     {-800, -200, -2000},
     128,
     280,
     68},
    {-1,
     {0, -200, -2200, 0},
     {-400, -2200, 3600, 0},
     {0, 0, 1000, 0},
     {-800, -200, -2000},
     128,
     280,
     68},
};
// Working copy of the launch runs. The launcher overwrites an entry with -1 once used, so
// gorath_reset_launches has to run before each new launcher.
int32_t gorath_launch_runs[8];

// The direction from which a flyer's orientation is measured. The launcher turns it with the block
// and keeps the result in the flyer's axis.
const psx_vector REFERENCE_AXIS = {0, 0, -4096};

// head is the next place to write and tail the oldest entry. Equal head and tail mean empty, so a
// ring of eight holds at most seven points.
struct trail_ring {
    int32_t head, tail, count;
    int32_t refs[TRAIL];
};
trail_ring gorath_trail_rings[8];
psx_svector gorath_trail_points[8][TRAIL];

effect_sprite_draw gorath_smoke_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *gorath_cursor;

struct glint_data {
    int16_t spare[4];
    int16_t scale;  // word 6
    int16_t growth; // word 7
};
struct flyer_data {
    int16_t spare[4];
    int16_t scale;  // word 6
    int16_t record; // word 7
    int16_t spare2[2];
    int16_t phase; // word 10
    int16_t n;     // word 11
};

// The camera: in the effect's frame, focus word first at each step; the effect's end ends
// it where it stands.
const int16_t gorath_camera_script[] = {
    0x0081, 0,    0,      0,             // focus set
    0x0041, 3000, -500,   -7000,         // eye set
    0x0082, 50,   0,      0,      -1000, // focus linear
    0x0043, 45,   -6000,  -12000, -6000, // eye arc
    0x0082, 30,   0,      0,      -1000, // focus linear
    0x0043, 30,   10000,  -4000,  -3000, // eye arc
    0x0082, 50,   0,      0,      0,     // focus linear
    0x0042, 70,   8000,   -3000,  -8000, // eye linear
    0x0082, 70,   0,      -3000,  0,     // focus linear
    0x0042, 70,   6000,   -2000,  -8000, // eye linear
    0x0080, 1300, 0x0040, 1300,          // wait
    -1,
};
// Two set rows of 4 words, eight moves of 5, the wait of 4 and the end word: 8 + 40 + 4 + 1 = 53.
// A word dropped from a row would shift the rows after it.
static_assert(std::size(gorath_camera_script) == 53);

int32_t camera_finished(void) {
    return (gorath_flags & GORATH_DONE) != 0;
}
camera_script_player gorath_camera = {
    &CAMERA_FORM_LIMIT_GORATH, {}, {}, nullptr, 0, camera_finished};

// A point of the effect's frame in the world.
psx_svector in_frame(const psx_svector &p) {
    // The matrix call only rotates, so the translation is added by hand. The sum is cut to 16
    // bits, so the point must stay within that range.
    psx_svector out;
    psx_apply_matrix_sv(&gorath_matrix, &p, &out);
    return {int16_t(out.x + gorath_matrix.t[0]), int16_t(out.y + gorath_matrix.t[1]),
            int16_t(out.z + gorath_matrix.t[2]), 0};
}

void gorath_trail_push(trail_ring &r, int32_t slot) {
    r.refs[r.head] = slot;
    if (r.count < TRAIL) r.count++;
    r.head = (r.head + 1) % TRAIL;
    // Full: the oldest point is dropped. On the eighth push count reaches 8 and head wraps to 0,
    // the tail, so count goes back to 7 and tail moves to 1.
    if (r.head == r.tail) {
        if (r.count > 0) r.count--;
        r.tail = (r.tail + 1) % TRAIL;
    }
}

// Draws with the transform already loaded, so load must come first. The far colour is black, the
// colour the fade runs towards.
void draw_model(int32_t row, int32_t fade) {
    effect_model_draw record = {
        render_object_get_model(row, gorath_handle), 0x88, 0, int16_t(fade), 0, 0};
    psx_set_far_color(0, 0, 0);
    gorath_cursor = draw_effect_model(&record, nullptr, 12, gorath_cursor);
}

void load(const psx_matrix &m) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

// Each run steers, records the point, then draws the model and its trail. During a pause the
// drawing goes on but position, trail and run counter stand still.
void fx_gorath_flyer(int32_t) {
    task_slot &s = fx_running_slot();
    flyer_data &d = slot_data<flyer_data>(s);
    gorath_flyer &f = gorath_flyers[d.n & 7];
    trail_ring &ring = gorath_trail_rings[d.n & 7];
    const launch &l = LAUNCHES[d.record & 7];
    const int32_t run = s.word1;
    const bool paused = fx_paused() != 0;
    gorath_smoke_draw.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SMOKE, gorath_handle));
    gorath_smoke_draw.page_batch = render_object_get_batch(ROW_SMOKE, gorath_handle);
    if (!paused) {
        gorath_steer_flyer(&f);
        // The point must be stored before the push, which moves head on. The push records the same
        // index, so the ring's references lead back to this row.
        gorath_trail_points[d.n & 7][ring.head] = f.position;
        gorath_trail_push(ring, ring.head);
        if (d.phase == 0) {
            // The first target is reached. The next one lies 1200 units away on the level, towards
            // the turn point and at the flyer's present height, so the shape swings round instead
            // of stopping.
            if (f.flags & GORATH_FLYER_ARRIVED) {
                const psx_svector w = in_frame(l.turn_point);
                const psx_vector across = {w.x - f.position.x, 0, w.z - f.position.z};
                psx_vector u;
                psx_vector_normal(&across, &u);
                f.target = {int16_t(f.position.x + ARRIVAL * u.x / 4096), f.position.y,
                            int16_t(f.position.z + ARRIVAL * u.z / 4096), 0};
                f.turn_limit = l.turn_limit_after;
                // The new target starts about one arrival radius away. This bit stops the steering
                // from reporting a second arrival there, until the distance grows past the radius
                // and clears it.
                f.flags |= GORATH_FLYER_TURNED;
                d.phase = 1;
            }
        } else {
            // Up is negative y, so the target climbs 5 units a run and draws the flyer upwards
            // with it.
            f.target.y = int16_t(f.target.y - 5);
        }
    }
    // The block's turn applies first and the flyer's orientation after it. This order matches the
    // axis, which was itself turned by the block's matrix before the orientation was worked out
    // from it.
    psx_matrix m = gorath_matrix;
    psx_mul_matrix2(&f.orientation, &m);
    m.t[0] = f.position.x, m.t[1] = f.position.y, m.t[2] = f.position.z;
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&m, &scale);
    psx_matrix placed;
    psx_comp_matrix(fx_camera(), &m, &placed);
    load(placed);
    // On run 55 the fade is 12 x 341 = 4092, just short of the full 4096.
    draw_model(ROW_FLYER, run >= FADE_FROM ? (run - FADE_FROM) * 341 : 0);
    // The smoke dims along with the model, from 64 down to 64 - 12 x 5 = 4, so the value cannot go
    // below zero before the task ends.
    const int32_t c = run >= FADE_FROM ? 64 - (run - FADE_FROM) * 5 : 64;
    gorath_smoke_draw.r = gorath_smoke_draw.g = gorath_smoke_draw.b = uint8_t(c);
    // Goes from the oldest point to the newest with sprite frame 2 x i, so a full trail shows
    // frames 0 to 12 and the newest puff has the highest frame.
    for (int32_t i = 0, k = ring.tail; i < ring.count; i++, k = (k + 1) % TRAIL) {
        effect_matrix_at(&gorath_trail_points[d.n & 7][ring.refs[k]], 8000, -500);
        gorath_smoke_draw.frame = uint16_t(2 * i);
        gorath_cursor = draw_effect_sprite(&gorath_smoke_draw, nullptr, 12, gorath_cursor);
    }
    if (run >= FLYER_RUNS) {
        fx_end(s);
        return;
    }
    if (!paused) s.word1++;
}

} // namespace

void gorath_reset_launches(void) {
    for (int32_t i = 0; i < 8; i++)
        gorath_launch_runs[i] = LAUNCHES[i].run;
}

// Flags must be cleared because the launcher only adds its bit to them. The points can stay, since
// an empty ring refers to none of them.
void gorath_clear_flyers(void) {
    gorath_flyer_count = 0;
    for (gorath_flyer &f : gorath_flyers)
        f.flags = 0;
    for (trail_ring &r : gorath_trail_rings)
        r = {};
}

// One step of flight: measure the target, turn the direction towards it by no more than the limit,
// move along the new direction, then rebuild the orientation from it.
void gorath_steer_flyer(gorath_flyer *f) {
    const psx_vector to = {f->target.x - f->position.x, f->target.y - f->position.y,
                           f->target.z - f->position.z};
    // The normalising call returns the squared length, so its root is the distance.
    f->distance = psx_sqrt(psx_vector_normal(&to, &f->to_target));
    if (f->distance <= f->arrival) {
        if (!(f->flags & GORATH_FLYER_TURNED)) f->flags |= GORATH_FLYER_ARRIVED;
    } else {
        f->flags &= ~(GORATH_FLYER_ARRIVED | GORATH_FLYER_TURNED);
    }
    f->step = f->speed;
    psx_vector cross;
    int32_t angle = vector_angle(&f->direction, &f->to_target, &cross);
    // With a limit of 174, a needed turn of 500 becomes 174 this run and the rest is left for
    // later runs, which gives the curved path.
    if ((f->flags & GORATH_FLYER_LIMITED) && angle > f->turn_limit) angle = f->turn_limit;
    f->turn_used = angle;
    f->angle = angle;
    psx_matrix turn{};
    axis_angle_matrix(f->turn_used, &turn, &cross);
    psx_vector turned;
    psx_apply_matrix_lv(&turn, &f->direction, &turned);
    f->direction = turned;
    f->previous = f->position;
    // Directions are in 4096ths: speed 500 with a direction part of 2048 moves the flyer 250 units
    // on that axis.
    f->position = {int16_t(f->position.x + (f->step * f->direction.x >> 12)),
                   int16_t(f->position.y + (f->step * f->direction.y >> 12)),
                   int16_t(f->position.z + (f->step * f->direction.z >> 12)), 0};
    // The orientation is made of two turns, first from the axis to the level heading and then from
    // the heading up or down to the direction, so that a steep climb does not roll the shape
    // sideways.
    const psx_vector flat = {f->direction.x, 0, f->direction.z};
    psx_vector h, c1, c2;
    psx_vector_normal(&flat, &h);
    psx_matrix r1{}, r2{};
    axis_angle_matrix(vector_angle(&f->axis, &h, &c1), &r1, &c1);
    axis_angle_matrix(vector_angle(&h, &f->direction, &c2), &r2, &c2);
    psx_mul_matrix0(&r2, &r1, &f->orientation);
}

void gorath_start_camera(int16_t actor) {
    start_camera_script(&gorath_camera, gorath_camera_script, std::size(gorath_camera_script),
                        &gorath_matrix, actor);
}

void fx_gorath_twin_flash(int32_t) {
    task_slot &s = fx_running_slot();
    glint_data &d = slot_data<glint_data>(s);
    // Scale gains 3657 on runs 0 to 3 and peaks at 14628. It is then halved on runs 4 to 11, down
    // to 57, and run 12 draws once more and ends.
    if (d.growth == 0) d.growth = GLINT_GROWTH; // a new slot starts at scale 0
    const psx_svector sides[2] = {{-870, -1370, -970, 0}, {870, -1370, -970, 0}};
    psx_matrix m{};
    const psx_svector none = {0, 0, 0, 0};
    // Zero angles give a plain unit matrix. As the position is worked out in view space, the glint
    // faces the screen whatever the camera does.
    psx_rot_matrix(&none, &m);
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&m, &scale);
    const psx_matrix *view = fx_camera();
    for (const psx_svector &side : sides) {
        const psx_svector w = in_frame(side);
        psx_vector v;
        psx_apply_matrix(view, &w, &v);
        v = {v.x + view->t[0], v.y + view->t[1], v.z + view->t[2]};
        psx_vector u;
        psx_vector_normal(&v, &u);
        // Moves the glint back along the line of sight towards the camera by an eighth of its
        // scale, 1828 units at the peak, so a larger glint stands further in front of the block.
        const int32_t pull = -(d.scale >> 3);
        m.t[0] = v.x + (pull * u.x >> 12);
        m.t[1] = v.y + (pull * u.y >> 12);
        m.t[2] = v.z + (pull * u.z >> 12);
        load(m);
        draw_model(ROW_GLINT, 0);
    }
    if (s.word1 >= 12) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    if (s.word1 < 4)
        d.scale = int16_t(d.scale + d.growth);
    else
        d.scale = int16_t(d.scale >> 1);
    s.word1++;
}

void fx_gorath_launcher(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t run = s.word1;
    for (int32_t i = 0; i < 8 && run < 10; i++) {
        if (gorath_launch_runs[i] != run) continue;
        // Marked as used before a slot is asked for, so a launch that finds no slot is not tried
        // again.
        gorath_launch_runs[i] = -1;
        const int32_t n = gorath_flyer_count;
        if (n >= 8) break;
        flyer_data *d = fx_add<flyer_data>(fx_gorath_flyer);
        if (!d) continue; // that flyer is lost
        d->scale = FLYER_SCALE, d->record = int16_t(i), d->phase = 0, d->n = int16_t(n);
        const launch &l = LAUNCHES[i];
        gorath_flyer &f = gorath_flyers[n];
        f.flags |= GORATH_FLYER_LIMITED;
        f.position = in_frame(l.start);
        f.target = in_frame(l.first_target);
        psx_vector unit;
        psx_vector_normal(&l.start_direction, &unit);
        // A direction is only turned. Adding the frame's translation, as in_frame does for points,
        // would spoil it.
        psx_apply_matrix_lv(&gorath_matrix, &unit, &f.direction);
        f.turn_limit = l.turn_limit;
        f.speed = l.speed;
        f.arrival = ARRIVAL;
        psx_apply_matrix_lv(&gorath_matrix, &REFERENCE_AXIS, &f.axis);
        // Seeds the trail with the launch point. Index 0 is right only for an empty ring, which is
        // why gorath_clear_flyers must have run before.
        gorath_trail_points[n][0] = f.position;
        gorath_trail_push(gorath_trail_rings[n], 0);
        gorath_flyer_count++;
    }
    if (run >= LAUNCH_RUNS) {
        fx_end(s);
        return;
    }
    s.word1++;
}
