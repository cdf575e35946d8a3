// The timeline, the gathering drops and the water sphere with its fragments, the burst's
// falling drops, the pulsing surface, the swell, the wave and its morph, the splashes at
// the targets. The wave's key shapes and the sphere are the module's own tables.
#include "effects/summon/selm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_prims.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "edge/polygon_model.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "graphics/dx_rend.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "graphics/vertex_op.h"
#include "host/host_rand.h"
#include "polygon/rsd.h"

// Filled by load_fx_selm from SUMMON/selm. Models, sprite batches and the splash are all fetched
// from it by ROW_ number at the moment of drawing, so it must be loaded before the first task
// runs.
render_object *selm_set;
// Places the effect in the world. It is set once in begin_fx_selm: x and y are 0, z lies 5000
// short of the targets' centre, and the yaw is 0 or a half turn. In the effect's own space the
// targets' centre is therefore at z 5000 in either case.
psx_matrix selm_effect_matrix;
psx_matrix selm_view_effect;
selm_drop selm_drops[SELM_DROPS];
int32_t selm_key_index;

namespace {

constexpr int32_t ROW_SPHERE = 0, ROW_SWELL_UP = 1, ROW_SWELL_LOW = 2, ROW_SURFACE = 3;
constexpr int32_t ROW_WAVE = 4, ROW_WAVE_END = 5, ROW_SPLASH = 6, ROW_DROP = 7, ROW_FRAGMENTS = 8;
// The frames are counted in the timeline's word1, which stands still while the timeline is held,
// so these are frames played and not time passed.
constexpr int16_t HIT_FRAME = 222, LAST_FRAME = 257;
constexpr int32_t SOUNDS[3] = {14, 17, 19};
constexpr uint8_t STAGE_FLAG = 0x08;

// ---- the wave's key shapes: a grid of 24 by 20 points whose crest rises and leans
// forward from shape to shape, read once from the carried table.
#include "effects/summon/selm_wave.inc"
// Each point takes 8 bytes, of which the first 6 are read: 8 shapes of 480 points make 30720
// bytes. A table of another size would send make_key_shapes past its end or leave points out.
static_assert(sizeof SELM_WAVE_KEYS == SELM_KEY_SHAPES * SELM_WAVE_POINTS * 8);
psx_svector key_shapes[SELM_KEY_SHAPES][SELM_WAVE_POINTS];
// One set of deltas serves both wave models. They are measured on ROW_WAVE and added to
// ROW_WAVE_END as well, so the two models must keep their vertices in the same order.
psx_svector wave_delta[SELM_WAVE_POINTS];

// Runs during static initialisation through tables_made, so the shapes are ready before an effect
// can start. The table is little-endian, shape after shape: point 2 of shape 1 starts at byte (480
// + 2) * 8 = 3856.
void make_key_shapes(void) {
    for (int32_t k = 0; k < SELM_KEY_SHAPES; k++)
        for (int32_t i = 0; i < SELM_WAVE_POINTS; i++) {
            const uint8_t *p = SELM_WAVE_KEYS + (k * SELM_WAVE_POINTS + i) * 8;
            key_shapes[k][i] = {int16_t(le16(p)), int16_t(le16(p + 2)), int16_t(le16(p + 4)), 0};
        }
}

// ---- the sphere (146 vertices, 160 textured quads) and its fragments' motion.
#include "effects/summon/selm_sphere.inc"
// With 146 vertices and 160 quads this is 4 + 1168 + 16 + 3200 = 4388 bytes. The walker and the
// drawer are both given this size as the bound of the list.
static_assert(sizeof SELM_SPHERE_BYTES ==
              4 + SELM_SPHERE_VERTICES * 8 + 4 * 4 + SELM_SPHERE_QUADS * 20);
psx_svector fragment_velocity[SELM_SPHERE_QUADS];
psx_svector fragment_offset[SELM_SPHERE_QUADS];
int32_t fragment_count;

// Carries the list found by the first walk into the callback of the second, which needs it to look
// up vertices by reference.
struct fragment_walk {
    effect_prim_list list;
};

// A textured triangle or quad flies off at half its centroid a frame; the gouraud groups
// stay whole. Past the tables' room a primitive does not move.
void add_fragment(const effect_prim_entry *e, void *context) {
    if (e->group > 1 || fragment_count >= SELM_SPHERE_QUADS) return;
    const effect_prim_list &list = static_cast<fragment_walk *>(context)->list;
    int32_t sum[3] = {0, 0, 0};
    for (int32_t c = 0; c < e->vertex_count; c++) {
        psx_svector v{};
        effect_prim_vertex(&list, e->refs[c], &v);
        sum[0] += v.x, sum[1] += v.y, sum[2] += v.z;
    }
    // Dividing the sum by the count gives the centroid, and by twice the count gives half of it. A
    // quad whose four x values add up to 1600 gets 1600 / 8 = 200 a frame. The sphere is modelled
    // around its own origin, so this points outward.
    const int32_t half = e->vertex_count * 2;
    fragment_velocity[fragment_count] = {int16_t(sum[0] / half), int16_t(sum[1] / half),
                                         int16_t(sum[2] / half), 0};
    fragment_offset[fragment_count] = {0, 0, 0, 0};
    fragment_count++;
}

// Walks the list twice: first to fill walk.list, then to visit the primitives with it. The count
// has to be cleared first, because add_fragment uses it as the write index, and each visit also
// zeroes the offset so that a new play starts from a whole sphere.
void fx_selm_init_fragments(void) {
    fragment_walk walk{};
    fragment_count = 0;
    effect_prim_walk(SELM_SPHERE_BYTES, sizeof SELM_SPHERE_BYTES, &walk.list, nullptr, nullptr);
    effect_prim_walk(SELM_SPHERE_BYTES, sizeof SELM_SPHERE_BYTES, nullptr, add_fragment, &walk);
}

// ---- module state

psx_svector effect_angles;
// One bit for each target. The same mask goes to summon_strike and chooses who gets splashes, for
// bits 0 to 9.
uint16_t kept_mask;
int32_t caster;
// Angles have 4096 units to a turn. spread_angles is shared by the gathering and the burst and is
// not reset at the start, so the scatter goes on from where the last play left it.
psx_svector spin_a, spin_b, spread_angles, swell_a, swell_b;
// Entry 0 is for the gathering drops and entry 1 for the burst's. Only the x and y scale and the
// translation are rewritten for each drop; the other terms keep the identity, where 4096 is 1.0.
psx_matrix drop_matrix[2] = {{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}},
                             {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}}};
psx_matrix surface_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, -200, 0}};
const psx_svector WAVE_ANGLES = {0, 2048, 0, 0};
// Only x is ever set. Turning this one-axis vector by a spread rotation gives a point on a sphere
// of that radius.
psx_svector gather_radius = {0, 0, 0, 0};

effect_model_draw sphere_record = {nullptr, 0, 0, 0, 0, 0};
effect_prim_draw fragments_record = {SELM_SPHERE_BYTES, sizeof SELM_SPHERE_BYTES, 0x28, 255, 0x20,
                                     fragment_offset,   SELM_SPHERE_QUADS};
// The gathering drops rewrite this record's colour while they fade in. The burst's drops have a
// record of their own so that they stay at 128.
effect_cell_draw gather_record = {-24, -24, 128, 0, 48, 48, 128, 128, 128, 0x002e, 0x78c8, nullptr};
effect_cell_draw splash_drop_record = {-24, -24, 128, 0,      48,     48,
                                       128, 128, 128, 0x002e, 0x78c8, nullptr};
effect_model_draw surface_record = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw swell_record[2] = {{nullptr, 0, 0, 0, 0, 0}, {nullptr, 0, 0, 0, 0, 0}};
effect_model_draw wave_record[2] = {{nullptr, 0, 0, 0, 0, 0}, {nullptr, 0, 0, 0, 0, 0}};
effect_sprite_draw splash_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// The player reads one of the two scripts below. On the eye track and on the focus track, either
// script adds up to 256 frames, one less than LAST_FRAME, so the choice does not shift the
// timeline.
camera_script_player camera = {&CAMERA_FORM_SUMMON, {}, {}, nullptr, 0, nullptr};

// Opcodes of the common form: eye 0x40, focus 0x80 ORed onto WAIT 0, SET 1, LINE 2,
// SWING 3, ATTACH 6, DETACH 7. Both fasten the camera to the creature's head, joint 8 of
// actor 3, for 45 frames.
const int16_t SCRIPT_A[] = {
    129,    0,      -1000, 0,      65,    -2000, -500,  15000, 128,    74,  64,  74,    129,
    0,      -2400,  1500,  65,     -1000, -2500, 4500,  128,   20,     64,  20,  129,   0,
    -1000,  2500,   65,    -10000, -2000, -2000, 128,   10,    64,     10,  134, 3,     8,
    70,     3,      8,     129,    0,     300,   0,     65,    -10000, 300, 0,   128,   45,
    67,     30,     -1000, 300,    3000,  64,    15,    135,   71,     129, 0,   -1000, -5000,
    65,     0,      -400,  15000,  130,   45,    0,     -2000, 0,      66,  45,  0,     -400,
    15000,  129,    -1000, 0,      3000,  65,    -3000, -3000, -2000,  128, 27,  66,    27,
    -15000, -10000, 0,     128,    35,    64,    35,    -1};
// The script is a flat run of opcodes and operands, so one value too many or too few would make
// operands be read as opcodes. For example 129 is 0x80 | 1, a focus SET followed by x, y, z, and
// 128, 74 is a focus WAIT of 74 frames.
static_assert(std::size(SCRIPT_A) == 99);
const int16_t SCRIPT_B[] = {
    129,    0,     -1000, 0,     65,    2000,  -1000,  5000, 128,   74,   66,    74,    4000, -500,
    15000,  129,   0,     -2400, 1500,  65,    3000,   -600, 2500,  128,  20,    64,    20,   129,
    0,      -1000, 2500,  65,    -5000, -500,  -10000, 128,  10,    64,   10,    134,   3,    8,
    70,     3,     8,     129,   0,     300,   0,      65,   10000, 300,  0,     128,   45,   67,
    30,     3000,  300,   2000,  64,    15,    135,    71,   129,   0,    -1000, -5000, 65,   -1000,
    -400,   15000, 130,   45,    0,     -2000, 0,      66,   45,    1000, -400,  15000, 129,  0,
    -1000,  2000,  65,    2000,  -1500, 8000,  130,    27,   0,     -500, 6000,  66,    27,   -2000,
    -15000, 19000, 128,   35,    64,    35,    -1};
static_assert(std::size(SCRIPT_B) == 105);

// ---- helpers

const bool tables_made = (make_key_shapes(), true);

// Draws with whatever matrix was loaded last, so callers load theirs first. The cursor returned by
// the drawer is kept, which lets the next draw carry on behind this one's packets.
void draw_model(effect_model_draw &record, int32_t row) {
    record.model = render_object_get_model(row, selm_set);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&record, nullptr, 12, effect_cursor_cell));
}

// Composes view x effect x own, so a task states its place in the effect's space and needs to know
// nothing of the half turn or the camera.
void set_work(const psx_matrix &own) {
    psx_matrix work;
    psx_comp_matrix(&selm_view_effect, &own, &work);
    summon_load_matrix(&work);
}

// Scales the 3x3 part only and leaves the translation alone; 4096 is 1.0. The scale multiplies
// what is there already, so the matrix must be freshly built each frame or it would compound.
void uniform_scale(psx_matrix &m, int32_t s) {
    const psx_vector v = {s, s, s};
    psx_scale_matrix(&m, &v);
}

// Sums wrap to 16 bits. That does no harm to angles, since 65536 is a whole number of turns, but a
// position that wrapped would jump to the other side.
void advance(psx_svector &a, const psx_svector &by, int32_t sign) {
    a.x = int16_t(a.x + sign * by.x);
    a.y = int16_t(a.y + sign * by.y);
    a.z = int16_t(a.z + sign * by.z);
}

// The point through view x effect into the matrix's translation, moved push units along
// the ray from the eye.
void fx_selm_point_matrix(const psx_svector &point, int32_t push, psx_matrix &m) {
    // psx_rot_trans works with the loaded matrix, so this load has to come first. Only the
    // translation of m is written; its 3x3 part stays as the caller made it.
    summon_load_matrix(&selm_view_effect);
    psx_vector t;
    int32_t flag = 0;
    psx_rot_trans(&point, &t, &flag);
    m.t[0] = t.x, m.t[1] = t.y, m.t[2] = t.z;
    if (push) {
        // The unit vector has length 4096, hence the shift by 12: a push of 1000 on a point
        // straight ahead adds 1000 to z. A positive push moves away from the eye.
        psx_vector unit;
        psx_vector_normal(&t, &unit);
        for (int32_t k = 0; k < 3; k++)
            m.t[k] += push * (&unit.x)[k] >> 12;
    }
}

// The matrix holds only a scale and the point's position in view space, without the view's
// rotation, so the sprite faces the screen wherever the camera stands.
void draw_drop(effect_cell_draw &record, const psx_svector &point, psx_matrix &m) {
    fx_selm_point_matrix(point, 0, m);
    summon_load_matrix(&m);
    record.batch = render_object_get_batch(ROW_DROP, selm_set);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_common_sprite(&record, nullptr, 12, effect_cursor_cell));
}

// Each call steps three unequal angles, so successive drops land far apart without using random
// numbers. Every call moves the shared angles, so an extra call changes the directions of all
// later drops.
void next_spread(psx_matrix &rotation) {
    advance(spread_angles, {0x456, 0x567, 0x678, 0}, 1);
    psx_rot_matrix_yxz(&spread_angles, &rotation);
}

// ---- the wave's morph: a quarter of the way from the source toward the key shape.

void fx_selm_morph_delta(int32_t i, polygon_vector *v, host_d3d_lvertex *) {
    const psx_svector &k = key_shapes[selm_key_index][i];
    // The cast truncates toward zero: a gap of 10 gives 2, and a gap under 4 gives no movement on
    // that axis.
    wave_delta[i] = {int16_t(int32_t((float(k.x) - v->x) * 0.25f)),
                     int16_t(int32_t((float(k.y) - v->y) * 0.25f)),
                     int16_t(int32_t((float(k.z) - v->z) * 0.25f)), 0};
}

// Adds the stored delta to the source vertex and writes the sum to the output vertex. Only x, y
// and z are touched there, so colour and texture coordinates stay.
void fx_selm_morph_apply(int32_t i, polygon_vector *v, host_d3d_lvertex *out) {
    out->x = v->x + float(wave_delta[i].x);
    out->y = v->y + float(wave_delta[i].y);
    out->z = v->z + float(wave_delta[i].z);
}

// Only the vertices the tables cover are moved: the model is outside data.
void morph_row(vertex_src_proc routine, int32_t row) {
    // A row without a model is passed over silently, so the effect goes on without that morph.
    if (rsd_resource *m = render_object_get_model(row, selm_set))
        render_group_for_each_vertex_src_within(routine, SELM_WAVE_POINTS, m->group);
}

// ---- task data

struct point_data {
    psx_svector point;
};
// A position and its movement per frame, both in the effect's space.
struct gather_data {
    int16_t x, y, z, vx, vy, vz;
};
// Shared by the swell and the wave, which both travel along z by step each frame.
struct mover_data {
    int16_t x, y, z, step;
};

// ---- the gathering drops and the sphere

void fx_selm_gather_drop(int32_t) {
    task_slot &s = fx_running_slot();
    gather_data &d = slot_data<gather_data>(s);
    if (!fx_paused()) {
        // The drop moves 14 times and goes on the 15th run. Its velocity is a fifteenth of the
        // way, so it vanishes just short of the centre: from 4500 away it moves 300 a frame and is
        // last drawn 300 away.
        if (++s.word1 > 14) {
            fx_end(s);
            return;
        }
        d.x = int16_t(d.x + d.vx);
        d.y = int16_t(d.y + d.vy);
        d.z = int16_t(d.z + d.vz);
    }
    const int32_t t = s.word1;
    const psx_vector velocity = {d.vx, d.vy, d.vz}, axis = {0, 0, 4096};
    psx_vector u, unit;
    // The cross product with the z axis gives a direction at right angles to the flight, lying in
    // the xy plane. The drop is pushed sideways along it.
    psx_outer_product0(&velocity, &axis, &u);
    // The product is not scaled down and can pass a million. Halving keeps its direction while
    // bringing each part to 0x4000 at most, so the sum of three squares, about 805 million, fits
    // in 32 bits when it is normalised.
    while (std::abs(u.x) > 0x4000 || std::abs(u.y) > 0x4000 || std::abs(u.z) > 0x4000)
        u.x /= 2, u.y /= 2, u.z /= 2;
    psx_vector_normal(&u, &unit);
    // From t 1 to 14 the angle runs from 136 to 1904, not quite half a turn, so the path bows out
    // once and comes back. At the peak the shift by 14 gives at most 4096 * 4096 >> 14 = 1024
    // units. The bow is added only to the drawn point and never to d, so it does not build up.
    const int32_t wobble = psx_rsin(t * 136);
    const psx_svector point = {int16_t(d.x + (wobble * unit.x >> 14)),
                               int16_t(d.y + (wobble * unit.y >> 14)),
                               int16_t(d.z + (wobble * unit.z >> 14)), 0};
    const uint8_t c = uint8_t(t <= 6 ? t * 18 : 128);
    gather_record.r = gather_record.g = gather_record.b = c;
    // Width and height swing between 1792 and 2304 a quarter turn apart, so the drop stretches one
    // way as it shrinks the other. A step of 500 repeats about every 8 frames.
    drop_matrix[0].m[0][0] = int16_t(psx_rsin((t * 500) & 0xfff) / 16 + 2048);
    drop_matrix[0].m[1][1] = int16_t(psx_rcos((t * 500) & 0xfff) / 16 + 2048);
    draw_drop(gather_record, point, drop_matrix[0]);
}

void add_gather_drops(const psx_svector &sphere, int32_t f) {
    for (int32_t n = 0; n < 2; n++) {
        psx_matrix rotation;
        next_spread(rotation);
        // The starting distance grows with the sphere: 375 + 3000 = 3375 at frame 0, and 4841 at
        // frame 44.
        gather_radius.x = int16_t((((f * 0x1800) / 45 + 0x600) * 1000 >> 12) + 3000);
        psx_svector offset;
        psx_apply_matrix_sv(&rotation, &gather_radius, &offset);
        // When no task slot is free the drop is simply left out. The divisor 15 belongs with the
        // 14 moves in fx_selm_gather_drop; change them together.
        if (gather_data *d = fx_add<gather_data>(fx_selm_gather_drop))
            *d = {int16_t(sphere.x + offset.x), int16_t(sphere.y + offset.y),
                  int16_t(sphere.z + offset.z), int16_t(-offset.x / 15),
                  int16_t(-offset.y / 15),      int16_t(-offset.z / 15)};
    }
}

// Two copies of the sphere turn against each other about one centre. For 45 frames they are drawn
// as whole models that grow; for the next 20 the same two copies are drawn as separate primitives
// that drift apart and fade. While paused it still draws but changes nothing.
void fx_selm_water_sphere(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int32_t t = s.word1;
    const bool held = fx_paused();
    psx_matrix one, two, work_one, work_two;
    psx_rot_matrix_yxz(&spin_a, &one);
    psx_rot_matrix_yxz(&spin_b, &two);
    one.t[0] = d.point.x, one.t[1] = d.point.y, one.t[2] = d.point.z;
    if (t < 45) {
        // Runs from 0 at t 0 to 234 at t 44, which takes the fade from 4080 down to 336: the
        // sphere comes in gradually.
        const int32_t intensity = std::clamp(t * 240 / 45, 0, 255);
        sphere_record.fade = int16_t((255 - intensity) * 16);
        // Grows from 1536 to 6024, that is from 0.375 to about 1.47, and the second copy from 2048
        // to 8032. The burst's fixed 0x1800 and 0x2000 are close to the next step of each, so
        // there is no visible jump at the change.
        uniform_scale(one, t * 102 + 1536);
        psx_comp_matrix(&selm_view_effect, &one, &work_one);
        summon_load_matrix(&work_one);
        draw_model(sphere_record, ROW_SPHERE);
        uniform_scale(two, t * 136 + 2048);
        psx_comp_matrix(&selm_view_effect, &two, &work_two);
        // Sets the rotation alone. The translation loaded for the first copy stays, which is what
        // puts the second copy on the same centre.
        psx_set_rot_matrix(&work_two);
        draw_model(sphere_record, ROW_SPHERE);
    } else {
        if (!held)
            for (int32_t k = 0; k < fragment_count; k++)
                advance(fragment_offset[k], fragment_velocity[k], 1);
        // Falls from 255 at t 45 to 0 at t 64, the last frame drawn.
        fragments_record.shade = uint16_t(255 - ((t - 45) * 255) / 19);
        uniform_scale(one, 0x1800);
        psx_comp_matrix(&selm_view_effect, &one, &work_one);
        uniform_scale(two, 0x2000);
        psx_comp_matrix(&selm_view_effect, &two, &work_two);
        // The drawer takes a whole matrix here, so the shared centre has to be copied over by
        // hand.
        for (int32_t k = 0; k < 3; k++)
            work_two.t[k] = work_one.t[k];
        prim_batch *texture = render_object_get_batch(ROW_FRAGMENTS, selm_set);
        // Each copy's packets go to the work buffer from its start: the drawer wraps within
        // the buffer's size only when it is handed the buffer itself, not a cursor into it.
        for (const psx_matrix *m : {&work_one, &work_two})
            draw_effect_primitives(&fragments_record, m, 12, psx_get_prim_buffer(), nullptr,
                                   nullptr, texture, nullptr);
    }
    if (held) return;
    s.word1++;
    if (s.word1 < 65) {
        advance(spin_a, {16, 32, 64, 0}, 1);
        advance(spin_b, {16, 32, 64, 0}, -1);
    }
    // Done after this frame's draw and before the first frame of the burst, so the offsets are
    // zero when the fragments begin to move.
    if (s.word1 == 45) fx_selm_init_fragments();
    if (s.word1 >= 65) fx_end(s);
}

// ---- the burst's drops

void fx_selm_step_drop(selm_drop &drop) {
    // Gravity and drag wait with the rest while paused: a pause must not change the fall.
    if (!fx_paused()) {
        advance(drop.position, drop.velocity, 1);
        // y grows downward and the ground is y 0, so a drop dies when it reaches the surface, and
        // it is not drawn on that frame.
        if (drop.position.y >= 0) {
            drop.state = -1;
            return;
        }
        drop.velocity.y = int16_t(drop.velocity.y + 12);
        // Drag takes an eighth of the sideways speed each frame: 375 becomes 375 - 46 = 329. The
        // fall has no drag, only the steady gain of 12.
        drop.velocity.x = int16_t(drop.velocity.x - (drop.velocity.x >> 3));
        drop.velocity.z = int16_t(drop.velocity.z - (drop.velocity.z >> 3));
    }
    drop_matrix[1].m[0][0] = int16_t(psx_rsin(drop.wobble & 0xfff) / 16 + 1536);
    drop_matrix[1].m[1][1] = int16_t(psx_rcos(drop.wobble & 0xfff) / 16 + 1536);
    draw_drop(splash_drop_record, drop.position, drop_matrix[1]);
}

// One task steps the whole table instead of one task for each drop. A drop that lands in this pass
// is still counted, so the task ends one pass after the last landing.
void fx_selm_splash_runner(int32_t) {
    task_slot &s = fx_running_slot();
    int32_t live = 0;
    for (selm_drop &drop : selm_drops)
        if (drop.state != -1) {
            fx_selm_step_drop(drop);
            live++;
        }
    if (!live) fx_end(s);
}

// Rewrites every entry, so nothing of an earlier play is left. The drops start 1500 from the
// centre with a quarter of that offset as velocity, up to 375 a frame straight outward.
void burst_drops(const psx_svector &sphere) {
    const psx_svector reach = {1500, 0, 0, 0};
    for (selm_drop &drop : selm_drops) {
        psx_matrix rotation;
        next_spread(rotation);
        psx_svector offset;
        psx_apply_matrix_sv(&rotation, &reach, &offset);
        drop.state = 0;
        drop.wobble = 0;
        drop.position = {int16_t(sphere.x + offset.x), int16_t(sphere.y + offset.y),
                         int16_t(sphere.z + offset.z), 0};
        drop.velocity = {int16_t(offset.x >> 2), int16_t(offset.y >> 2), int16_t(offset.z >> 2), 0};
    }
}

// ---- the surface, the swell and the wave

void fx_selm_pulse(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 182) {
        fx_end(s);
        return;
    }
    // The sine adds at most 128 either way to 4096, a pulse of about 3 percent, and 64 angle units
    // a frame make it repeat every 64 frames.
    const int32_t scale = (psx_rsin((t << 6) & 0xfff) >> 5) + 4096;
    surface_matrix.m[0][0] = surface_matrix.m[1][1] = surface_matrix.m[2][2] = int16_t(scale);
    set_work(surface_matrix);
    surface_record.fade = 128;
    draw_model(surface_record, ROW_SURFACE);
    if (!fx_paused()) s.word1++;
}

void fx_selm_swell(int32_t) {
    task_slot &s = fx_running_slot();
    mover_data &d = slot_data<mover_data>(s);
    const int32_t t = s.word1;
    psx_matrix m;
    psx_rot_matrix_yxz(&swell_a, &m);
    // The height depends on t alone: 4096 below the ground at first and 4 at t 44, so the swell
    // has just come level when its task ends.
    m.t[0] = d.x, m.t[1] = 4096 - 93 * t, m.t[2] = d.z;
    set_work(m);
    draw_model(swell_record[0], ROW_SWELL_UP);
    psx_rot_matrix_yxz(&swell_b, &m);
    // The second piece keeps the position in m and rises a little faster, ending 97 units higher.
    // This relies on the rotation call above leaving the translation as it was.
    m.t[1] -= t * 100 / 45;
    set_work(m);
    draw_model(swell_record[1], ROW_SWELL_LOW);
    if (fx_paused()) return;
    swell_a.x = int16_t(swell_a.x - 64);
    d.z = int16_t(d.z + d.step);
    if (++s.word1 > 44) fx_end(s);
}

void fx_selm_wave(int32_t) {
    task_slot &s = fx_running_slot();
    mover_data &d = slot_data<mover_data>(s);
    const int32_t t = s.word1;
    const bool held = fx_paused();
    // The limit of 27 also guards the table: t 24 selects shape 7, the last one, and t 28 would
    // select shape 8.
    if (!held && t < 27) {
        // A new target shape is taken every fourth frame, and its delta is then applied on each
        // frame until the next. Applying to both models keeps the end model in step, so the change
        // at t 47 does not alter the shape.
        if (t % 4 == 0) {
            selm_key_index = t / 4 + 1;
            morph_row(fx_selm_morph_delta, ROW_WAVE);
        }
        morph_row(fx_selm_morph_apply, ROW_WAVE);
        morph_row(fx_selm_morph_apply, ROW_WAVE_END);
    }
    psx_matrix m;
    psx_rot_matrix_yxz(&WAVE_ANGLES, &m);
    m.t[0] = d.x, m.t[1] = d.y, m.t[2] = d.z;
    set_work(m);
    if (t < 47) {
        wave_record[0].fade = 0;
        draw_model(wave_record[0], ROW_WAVE);
    } else {
        // The fade blends toward the far colour, so it must be black before this draw. The value
        // runs from 0 at t 47 to 3822 of 4096 at t 61, the last frame.
        psx_set_far_color(0, 0, 0);
        wave_record[1].fade = int16_t(((t - 47) << 12) / 15);
        draw_model(wave_record[1], ROW_WAVE_END);
    }
    if (held) return;
    d.z = int16_t(d.z + d.step);
    if (++s.word1 >= 62) fx_end(s);
}

void fx_selm_hit_splash(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    // All splashes share this record, so each writes its own frame number right before it draws.
    splash_record.frame = uint16_t(s.word1);
    effect_matrix_at(&d.point, 8192, -500);
    summon_draw_sprite(&splash_record, ROW_SPLASH, selm_set);
    // A missing table ends the splash (it would wait for ever for its frame count).
    fx_sprite_advance(s, splash_record.table);
}

void add_splash(int32_t target) {
    psx_svector point{};
    actor_joint_position(target, fx_world.actor_joint(target, 0), &point);
    psx_svector at{}, angles{};
    fx_world.actor_place(caster, &at, &angles);
    // The random part covers 0x400 units, so the angle falls in a quarter turn centred on the
    // caster's yaw plus a half turn.
    const int32_t a = (angles.y + (host_rand() & 0x3ff) + 0x600) & 0xfff;
    // Without the size callback the radius is 0 and the splash sits at the joint itself. At angle
    // 0x800 a size of 600 moves it 600 along z and not at all along x.
    const int32_t size = fx_world.actor_size ? fx_world.actor_size(target) : 0;
    point.x = int16_t(point.x + (psx_rsin(a) * size >> 12));
    point.y = -800;
    point.z = int16_t(point.z - (psx_rcos(a) * size >> 12));
    if (point_data *p = fx_add<point_data>(fx_selm_hit_splash)) p->point = point;
}

// ---- the timeline

void fx_selm_main(int32_t) {
    // Comes before the held test because the other tasks keep drawing during a pause and compose
    // with this matrix.
    psx_comp_matrix(fx_camera(), &selm_effect_matrix, &selm_view_effect);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int16_t f = s.word1;
    // The last frame clears all the stage's hide flags, not just the one set at the start, and
    // gives back the sounds loaded at frame 0.
    if (f >= LAST_FRAME) {
        stage_hide_flags = 0;
        fx_end(s);
        for (int32_t id : SOUNDS)
            summon_free_sounds(id, id);
        return;
    }
    if (f < 45) add_gather_drops(d.point, f);
    switch (f) {
    case 0:
        for (int32_t id : SOUNDS)
            summon_load_sounds(id, id);
        play_effect_sound(0x2a, 64, 19);
        break;
    case 15:
        // The sphere bursts 45 frames after this, at frame 60, where the drops are launched.
        // Moving either one means moving the other.
        if (point_data *p = fx_add<point_data>(fx_selm_water_sphere)) p->point = d.point;
        break;
    case 60:
        burst_drops(d.point);
        fx_add_task(fx_selm_splash_runner);
        fx_add_task(fx_selm_pulse);
        // The creature stands at the effect's origin, turned half a turn from the effect's own
        // yaw.
        summon_creature_enters(0, 0, int16_t(selm_effect_matrix.t[2]),
                               int16_t(effect_angles.y + 0x800));
        break;
    case 105:
        play_effect_sound(0x28, 64, 14);
        play_effect_sound(0x29, 64, 17);
        break;
    case 150:
        if (mover_data *m = fx_add<mover_data>(fx_selm_swell)) *m = {0, 0, -5000, 80};
        break;
    case 193:
        summon_creature_leaves();
        break;
    case 195:
        // At 500 a frame from z -15000 the wave reaches the targets' centre, z 5000, after 40
        // steps. It rides at the same height as the surface, y -200.
        if (mover_data *m = fx_add<mover_data>(fx_selm_wave)) *m = {0, -200, -15000, 500};
        break;
    case HIT_FRAME:
        summon_strike(kept_mask);
        break;
    default:
        break;
    }
    // For 20 frames, 222 to 241, each target gets one new splash a frame; three targets make up to
    // 60.
    if (f >= HIT_FRAME && f < HIT_FRAME + 20)
        for (int32_t i = 0; i < 10; i++)
            if (kept_mask & (1u << i)) add_splash(i);
    s.word1++;
}

void begin_fx_selm(uint16_t targets, int32_t actor) {
    selm_effect_matrix.t[0] = selm_effect_matrix.t[1] = 0;
    kept_mask = targets;
    psx_svector centre{};
    targets_centre(targets, &centre);
    psx_svector at{}, angles{};
    fx_world.actor_place(actor, &at, &angles);
    // Only a caster nearer than the centre leaves the effect unturned.
    if (at.z < centre.z) {
        selm_effect_matrix.t[2] = centre.z - 5000;
    } else {
        effect_angles.y = 2048;
        selm_effect_matrix.t[2] = centre.z + 5000;
    }
    // The translation is already set above, so this call must fill in the rotation only.
    psx_rot_matrix_yxz(&effect_angles, &selm_effect_matrix);
    caster = actor;
    if (point_data *p = fx_add<point_data>(fx_selm_main)) p->point = {0, -2000, 0, 0};
    // The scripts differ in length, so the choice is kept as a flag and the matching size is
    // passed along with the script.
    const bool first = fx_rand_pick(SCRIPT_A, SCRIPT_B) == SCRIPT_A;
    start_camera_script(&camera, first ? SCRIPT_A : SCRIPT_B,
                        first ? std::size(SCRIPT_A) : std::size(SCRIPT_B), &selm_effect_matrix,
                        int16_t(actor));
    stage_hide_flags |= STAGE_FLAG;
}

} // namespace

// The indices are not checked: key must be 0 to 7 and vertex 0 to 479.
const psx_svector &selm_key_point(int32_t key, int32_t vertex) {
    return key_shapes[key][vertex];
}
const psx_svector &selm_wave_delta(int32_t vertex) {
    return wave_delta[vertex];
}
const uint8_t *selm_sphere_list(size_t *size) {
    (void)tables_made;
    if (size) *size = sizeof SELM_SPHERE_BYTES;
    return SELM_SPHERE_BYTES;
}
// The count is 0 until the first burst has filled the table; entries from the count onward mean
// nothing.
const psx_svector *selm_fragment_velocities(int32_t *count) {
    if (count) *count = fragment_count;
    return fragment_velocity;
}
const psx_svector *selm_fragment_offsets(void) {
    return fragment_offset;
}

void load_fx_selm(void) {
    fx_load_module(&selm_set, "SUMMON/selm");
}

int32_t start_fx_selm(uint16_t targets, int32_t actor) {
    effect_cursor_cell = psx_get_prim_buffer();
    // begin_fx_selm writes the yaw only when the effect is turned, so the half turn of an earlier
    // play has to be cleared here.
    effect_angles = {0, 0, 0, 0};
    load_fx_selm();
    if (render_object_get_model(ROW_WAVE, selm_set)) {
        // Brings the model a quarter of the way to shape 0 before the wave is first drawn; the
        // wave task itself starts from shape 1.
        selm_key_index = 0;
        morph_row(fx_selm_morph_delta, ROW_WAVE);
        morph_row(fx_selm_morph_apply, ROW_WAVE);
    }
    if (render_object_get_model(ROW_WAVE_END, selm_set)) {
        selm_key_index = 0;
        // Uses the deltas just measured on ROW_WAVE, so this block must stay after the one above.
        morph_row(fx_selm_morph_apply, ROW_WAVE_END);
    }
    begin_fx_selm(targets, actor);
    return 0;
}
