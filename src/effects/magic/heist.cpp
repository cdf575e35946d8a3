// The clocks' circling, the body's two shape steps at frames 7 and 13 of the morph, and the
// flights toward the camera; the body's vertices are rewritten in the loaded model.
#include "effects/magic/heist.h"

#include <cmath>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "graphics/vertex_op.h"
#include "polygon/rsd.h"

// Shows four copies of a two-part model that circle a target or a group, grow, change shape and
// fly toward the camera. start_fx_heist puts the model back to its first shape and queues a setup
// task, which starts one morph task and four clock tasks. The morph task rewrites the vertices of
// the loaded body model, so the clocks change shape together, and it queues the hits at its frame
// 20. The clock tasks place and draw both parts and pick their own flight from the camera's
// direction. Deltas, target mask and packet cursor are shared globals.
render_object *heist_handle;
int32_t heist_targets;
// The difference between two shapes, which the morph adds to the body. start_fx_heist clears it,
// so the blend on frame 0, before the first delta is computed, changes nothing.
psx_svector heist_deltas[HEIST_VERTICES];

namespace {

constexpr int32_t HEIST_SOUND = 83;
constexpr int32_t ROW_HAND = 0, ROW_BODY = 1;
constexpr int32_t TARGET_BITS = 10;
constexpr int16_t CLOCKS = 4;
constexpr int16_t GROW_FRAMES = 20, LAST_FRAME = 41;
constexpr int16_t MORPH_FIRST = 1, MORPH_SECOND = 7, MORPH_HIT = 20;
constexpr int16_t FIRST_STEP = 682, SECOND_STEP = 819, FULL_WEIGHT = 4096;
constexpr int16_t GROUP_HEIGHT = -896, GROUP_RADIUS = 1344;

// ---- the shapes: half an outline from the top middle round to the bottom middle (33
// points: given points first, the rest spread evenly along the polyline through the
// remaining corners), mirrored for the other half, at the front and back.

constexpr int32_t HALF = 33, OUTLINE = 2 * (HALF - 1);
constexpr int16_t FACE_Z = 25, CENTRE_Z = 61;

struct corner {
    int16_t x, y;
};
struct shape_rule {
    corner given[6];
    int32_t given_count;
    corner rest[4];
    int32_t rest_count;
};
constexpr shape_rule SHAPE_RULES[3] = {
    {{{0, 176}, {95, 176}, {176, 176}, {156, 126}, {125, 51}, {88, -36}},
     6,
     {{132, -150}, {184, -220}, {120, -260}, {0, -260}},
     4},
    {{{0, 230}, {47, 183}, {115, 115}, {183, 47}, {230, 0}},
     5,
     {{240, 0}, {115, -125}, {0, -240}},
     3},
    {{{0, 230}, {95, 230}, {163, 163}, {230, 95}, {230, 0}},
     5,
     {{240, -95}, {163, -163}, {95, -241}, {0, -241}},
     4},
};

psx_svector shape_tables[3][HEIST_VERTICES];

// Builds a shape on the first call and returns the same table afterwards. Vertices 0 to 63 are the
// outline at z = 25, 64 to 127 the same outline at -25, and 128 and 129 the centres. The shapes
// share this numbering, which lets them be blended index by index.
const psx_svector *build_shape(int32_t i) {
    psx_svector *out = shape_tables[i];
    // The last vertex is written last and its z is 61, so a nonzero value means the table is
    // complete; static storage starts at zero.
    if (out[HEIST_VERTICES - 1].z != 0) return out;
    const shape_rule &r = SHAPE_RULES[i];
    corner half[HALF];
    for (int32_t k = 0; k < r.given_count; k++)
        half[k] = r.given[k];
    corner path[5] = {r.given[r.given_count - 1]};
    for (int32_t k = 0; k < r.rest_count; k++)
        path[k + 1] = r.rest[k];
    double total = 0, lengths[4] = {};
    for (int32_t k = 0; k < r.rest_count; k++) {
        lengths[k] = std::hypot(path[k + 1].x - path[k].x, path[k + 1].y - path[k].y);
        total += lengths[k];
    }
    const int32_t spread = HALF - r.given_count;
    for (int32_t n = 1; n <= spread; n++) {
        double at = total * n / spread;
        int32_t k = 0;
        // Walks to the segment holding this distance; the bound on k keeps a rounding error from
        // running past the last one. In shape 1 the step is 349.4 / 28 = 12.48, so n = 1 passes
        // the first segment of 10 with 2.48 over and lands on (238, -2).
        while (k < r.rest_count - 1 && at > lengths[k])
            at -= lengths[k++];
        const double t = lengths[k] > 0 ? at / lengths[k] : 0;
        half[r.given_count + n - 1] = {
            int16_t(std::lround(path[k].x + (path[k + 1].x - path[k].x) * t)),
            int16_t(std::lround(path[k].y + (path[k + 1].y - path[k].y) * t))};
    }
    for (int32_t k = 0; k < OUTLINE; k++) {
        // The second half reads backwards: k = 33 mirrors half[31] and k = 63 mirrors half[1], so
        // the two points on the middle line are not doubled.
        const corner c =
            k < HALF ? half[k] : corner{int16_t(-half[OUTLINE - k].x), half[OUTLINE - k].y};
        out[k] = {c.x, c.y, FACE_Z, 0};
        out[OUTLINE + k] = {c.x, c.y, int16_t(-FACE_Z), 0};
    }
    out[2 * OUTLINE] = {0, 0, int16_t(-CENTRE_Z), 0};
    out[2 * OUTLINE + 1] = {0, 0, CENTRE_Z, 0};
    return out;
}
static_assert(2 * OUTLINE + 2 == HEIST_VERTICES);

const psx_svector *shape(int32_t i) {
    return build_shape(i);
}

// The blend the vertex callback applies.
float blend_a, blend_b;
// heist_blend_body sets this and the two factors just before the vertices are visited, because the
// callback has no parameter for them.
const psx_svector *blend_source;

void heist_vertex(int32_t index, polygon_vector *, host_d3d_lvertex *v) {
    const psx_svector &s = blend_source[index];
    v->x = v->x * blend_a + float(s.x) * blend_b;
    v->y = v->y * blend_a + float(s.y) * blend_b;
    v->z = v->z * blend_a + float(s.z) * blend_b;
}

void reset_body(const psx_svector *to) {
    heist_blend_body(0.0f, 1.0f, to);
}

// ---- tasks

struct clock_data {
    psx_svector position; // words 2-5
    int16_t spin, orbit, start, hand, tilt, radius, scale, growth, mode;
};
struct morph_data {
    int16_t spare[10];
    int16_t weight, step; // words 12-13
};

effect_model_draw heist_draw = {};
psx_matrix heist_work;
void *heist_cursor;

struct flight {
    int16_t ax, ay, k;
};
// Entry 0 stands for no flight yet. k divides the way to the target: a flight runs to step 21, so
// k = 21 ends about there, while k = 10 goes about twice as far.
constexpr flight FLIGHTS[5] = {
    {0, 0, 1}, {-80, 96, 21}, {64, -80, 16}, {32, 64, 12}, {-64, -96, 10}};

// The live camera's eye and focus; without a scene camera, from the view matrix (the
// focus a fixed way ahead of the eye).
void camera_points(psx_vector *eye, psx_vector *focus) {
    if (camera_script_out.eye && camera_script_out.focus) {
        *eye = {camera_script_out.eye->x, camera_script_out.eye->y, camera_script_out.eye->z};
        *focus = {camera_script_out.focus->x, camera_script_out.focus->y,
                  camera_script_out.focus->z};
        return;
    }
    // Inverts the view matrix: the eye is minus the transposed rotation times the translation. The
    // third row is the viewing direction, 4096 long, and places the focus.
    const psx_matrix &v = *fx_camera();
    for (int32_t a = 0; a < 3; a++) {
        int64_t e = 0;
        for (int32_t r = 0; r < 3; r++)
            e -= int64_t(v.m[r][a]) * v.t[r];
        (&eye->x)[a] = int32_t(e >> 12);
        (&focus->x)[a] = (&eye->x)[a] + v.m[2][a];
    }
}

psx_vector ry_of(int16_t angle, int32_t length) {
    const psx_svector turn = {0, angle, 0, 0};
    psx_matrix ry = {};
    psx_rot_matrix_yxz(&turn, &ry);
    const psx_svector out = {int16_t(length), 0, 0, 0};
    psx_vector v = {};
    psx_apply_matrix(&ry, &out, &v);
    return v;
}

psx_vector horizontal_unit(int32_t x, int32_t z) {
    psx_vector v = {x, 0, z}, n = {};
    psx_vector_normal(&v, &n);
    return n;
}

int16_t choose_mode(const psx_vector &offset) {
    psx_vector eye, focus;
    camera_points(&eye, &focus);
    // Compares the look direction with the way from the clock to the middle, both flat on the
    // ground. A small angle means the clock is on the camera's side of the middle; one near 2048
    // puts it beyond.
    const psx_vector c = horizontal_unit(focus.x - eye.x, focus.z - eye.z);
    const psx_vector to_middle = horizontal_unit(-offset.x, -offset.z);
    psx_vector cross = {};
    const int32_t angle = vector_angle(&c, &to_middle, &cross);
    return int16_t(heist_flight_mode(angle, cross.y));
}

// The point near the camera: the eye seen from the focus, turned in the camera's own
// frame by the mode's two angles.
psx_vector flight_target(int16_t mode) {
    psx_vector eye, focus;
    camera_points(&eye, &focus);
    const psx_matrix &view = *fx_camera();
    psx_matrix rot = {}, back = {}, turned = {};
    const psx_svector angles = {FLIGHTS[mode].ax, FLIGHTS[mode].ay, 0, 0};
    psx_rot_matrix(&angles, &rot);
    psx_transpose_matrix(&view, &back);
    // back x rot x view, rotation only.
    psx_mul_matrix0(&back, &rot, &turned);
    // With both angles 0 the product would be the identity and the result the eye itself. The
    // small angles turn the eye about the focus at the same distance, which gives the flights
    // different end points.
    psx_mul_matrix(&turned, &view);
    const psx_svector arm = {int16_t(eye.x - focus.x), int16_t(eye.y - focus.y),
                             int16_t(eye.z - focus.z), 0};
    psx_vector out = {};
    psx_apply_matrix(&turned, &arm, &out);
    return {focus.x + out.x, focus.y + out.y, focus.z + out.z};
}

void fly(psx_vector &p, const psx_vector &t, int32_t k, int32_t steps) {
    // The division comes first and cuts off: a way of 1000 with k = 16 is 62 a step, 992 after 16
    // steps and 1302 after 21, beyond the target.
    p.x += (t.x - p.x) / k * steps;
    p.y += (t.y - p.y) / k * steps;
    p.z += (t.z - p.z) / k * steps;
}

void draw_clock_part(int32_t row, const psx_svector &angles, const psx_vector &at, int32_t scale,
                     int32_t lower) {
    psx_matrix local = {};
    psx_rot_matrix_yxz(&angles, &local);
    const psx_svector point = {int16_t(at.x), int16_t(at.y), int16_t(at.z), 0};
    fx_turned_current(&local, scale, &point, &heist_work);
    if (lower) {
        // Takes depth off the finished matrix, so the hand is drawn nearer than the body; just the
        // translation has to be loaded again.
        heist_work.t[2] -= lower;
        psx_set_trans_matrix(&heist_work);
    }
    heist_draw.model = render_object_get_model(row, heist_handle);
    heist_draw.mirror = 0x80;
    heist_cursor = draw_effect_model(&heist_draw, nullptr, 12, heist_cursor);
}

void fx_heist_clock(int32_t) {
    task_slot &s = fx_running_slot();
    clock_data &d = slot_data<clock_data>(s);
    const int16_t f = s.word1;
    const int16_t around = int16_t(d.orbit + d.start);
    const psx_vector offset = ry_of(around, d.radius);
    const psx_vector reach = ry_of(around, d.radius + (3 * f < 60 ? 3 * f : 60));
    psx_vector body = {d.position.x + offset.x, d.position.y + offset.y, d.position.z + offset.z};
    psx_vector hand = {d.position.x + reach.x, d.position.y + reach.y, d.position.z + reach.z};
    // Frame 20 is held until a mode is found, with the clock still circling. The flight then
    // begins with f - 20 = 0 steps, so there is no jump.
    if (d.mode == 0 && f > GROW_FRAMES - 1) d.mode = choose_mode(offset);
    if (d.mode) {
        const psx_vector t = flight_target(d.mode);
        fly(body, t, FLIGHTS[d.mode].k, f - GROW_FRAMES);
        fly(hand, t, FLIGHTS[d.mode].k, f - GROW_FRAMES);
    }
    const int16_t yaw = int16_t(d.spin + d.start - 1024);
    draw_clock_part(ROW_BODY, {d.tilt, yaw, 0, 0}, body, d.scale, 0);
    draw_clock_part(ROW_HAND, {d.tilt, yaw, d.hand, 0}, hand, d.scale, 2 * f);
    if (f >= LAST_FRAME) return fx_end(s);
    if (fx_paused()) return;
    d.spin = int16_t(d.spin - 256);
    d.hand = int16_t(d.hand + 384);
    // In flight the orbit stands still, so the path keeps its starting point and just the step
    // count grows. The spin changes from -256 to +128 a frame.
    if (d.mode) {
        d.spin = int16_t(d.spin + 384);
        d.tilt = int16_t(d.tilt + 64);
    } else {
        d.orbit = int16_t(d.orbit - 256);
    }
    if (f < GROW_FRAMES) d.scale = int16_t(d.scale + d.growth);
    if (f < GROW_FRAMES || d.mode) s.word1++;
}

void fx_heist_morph(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    morph_data &d = slot_data<morph_data>(s);
    const int16_t f = s.word1;
    // Six steps of 682 make 4092, so this weight never counts as 1; the change to shape 1 comes
    // from the overwrite at frame 7.
    if (f == MORPH_FIRST) {
        d.weight = 0;
        d.step = FIRST_STEP;
        heist_shape_delta(shape(0), shape(1), heist_deltas);
    }
    // Steps of 819 reach 4095 at frame 12 and the cap of 4096 at frame 13, where the body takes
    // shape 2.
    if (f == MORPH_SECOND) {
        d.weight = 0;
        d.step = SECOND_STEP;
        heist_shape_delta(shape(1), shape(2), heist_deltas);
    }
    // Whole steps only: the weight counts in 4096ths but is taken as 0 or 1.
    const float w = float(d.weight / FULL_WEIGHT);
    // Writes shape 1 afresh before the delta is added; otherwise the full delta would be added
    // again on frames 14 to 20.
    if (f >= MORPH_SECOND) reset_body(shape(1));
    heist_blend_body(1.0f, w, heist_deltas);
    if (f == MORPH_HIT) {
        for (int32_t a = 0; a < TARGET_BITS; a++)
            if (heist_targets >> a & 1) queue_hit_event(int16_t(a));
        return fx_end(s);
    }
    const int32_t weight = d.weight + d.step;
    d.weight = int16_t(weight < FULL_WEIGHT ? weight : FULL_WEIGHT);
    s.word1++;
}

void fx_heist_setup(int32_t) {
    fx_end(fx_running_slot());
    const int32_t count = count_targets(uint32_t(heist_targets));
    const int32_t first = fx_first_target(uint32_t(heist_targets));
    fx_add_task(fx_heist_morph);
    clock_data c = {};
    c.scale = 1024;
    c.growth = 256;
    if (count == 1) {
        actor_joint_position(first, fx_world.actor_joint(first, 0), &c.position);
        const int32_t r = fx_world.actor_size(first) + 224;
        c.radius = int16_t(r < 1900 ? r : 1900);
    } else {
        targets_centre(uint32_t(heist_targets), &c.position);
        c.position.y = GROUP_HEIGHT;
        c.radius = GROUP_RADIUS;
    }
    for (int16_t k = 0; k < CLOCKS; k++) {
        c.start = int16_t(k * 1024);
        if (clock_data *d = fx_add<clock_data>(fx_heist_clock)) *d = c;
    }
    reset_body(shape(0));
}

void begin_fx_heist(uint16_t targets, int32_t actor) {
    (void)actor;
    fx_begin_draw_list();
    fx_add_task(fx_heist_setup);
    heist_targets = targets;
    fx_opening_sound(targets, HEIST_SOUND);
}

} // namespace

const psx_svector *const heist_shapes[3] = {build_shape(0), build_shape(1), build_shape(2)};

void heist_shape_delta(const psx_svector *a, const psx_svector *b, psx_svector *out) {
    for (int32_t i = 0; i < HEIST_VERTICES; i++)
        out[i] = {int16_t(b[i].x - a[i].x), int16_t(b[i].y - a[i].y), int16_t(b[i].z - a[i].z), 0};
}

void heist_blend_body(float a, float b, const psx_svector *source) {
    rsd_resource *body = render_object_get_model(ROW_BODY, heist_handle);
    if (!body || !body->group) return;
    blend_a = a;
    blend_b = b;
    blend_source = source;
    render_group_for_each_vertex_src_within(heist_vertex, HEIST_VERTICES, body->group);
}

// Turns an angle in 4096ths of a turn into a flight; 0 means keep circling. Counting both sides,
// the windows are about 256 wide, the size of one orbit step. Clocks a quarter turn apart can
// leave together: angles 100, 1124, 1948 and 924 give 4, then 1 or 3, then 2, then 1 or 3, where
// cross_y picks the side.
int32_t heist_flight_mode(int32_t angle, int32_t cross_y) {
    if (angle <= 128) return 4;
    if (angle > 1920 && angle <= 2176) return 2;
    if (angle > 896 && angle <= 1152) return cross_y < 1 ? 1 : 3;
    return 0;
}

void load_fx_heist(void) {
    fx_load_module(&heist_handle, "magic/heist");
}

int32_t start_fx_heist(uint16_t targets, int32_t actor) {
    for (psx_svector &d : heist_deltas)
        d = {};
    heist_cursor = psx_get_prim_buffer();
    load_fx_heist();
    // The loaded model keeps the shape that the last cast left in it, so it is set back here, even
    // when there turn out to be no targets.
    reset_body(shape(0));
    if (!fx_has_targets(targets)) return 0;
    begin_fx_heist(targets, actor);
    return 0;
}
