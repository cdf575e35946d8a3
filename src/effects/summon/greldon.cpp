// The creature's descent and breath. The timeline keeps the view x effect matrix for every
// draw task and adds them at fixed frames; the creature task moves the extra-model actor
// down the effect's y axis; spawners add the short-lived flashes, sparks, explosions and
// the fireball groups.
#include "effects/summon/greldon.h"

#include <array>
#include <cstring>
#include <iterator>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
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

// A cast enters through start_fx_greldon, which clears what an earlier cast left, loads the models
// and calls begin_fx_greldon to place the effect and start the camera, the creature task and the
// timeline. Those two tasks count frames separately but both stop while the timeline is held, so
// they stay in step. Draw tasks keep drawing during a pause with their counters and motion
// stopped, and for that the timeline refreshes view_effect even then. Flashes and explosions are
// stored in battle coordinates when spawned, while fireballs, shock rings and bursts keep effect
// coordinates and go through view_effect at draw time.
render_object *greldon_set;
psx_matrix greldon_effect_matrix;
int32_t greldon_morph_factor;

namespace {

constexpr int32_t FIRST_SOUND = 636, LAST_SOUND = 647;
// Rows index the models and pictures of greldon_set. Flashes use rows 0 and 1, and an explosion
// steps through rows 10 to 25, one per frame, which is why the sky starts at 2 and the shock ring
// at 26.
constexpr int32_t ROW_FLASH = 0, ROW_SKY = 2, ROW_WIND_INNER = 3, ROW_WIND_OUTER = 4;
constexpr int32_t ROW_CIRCLE = 5, ROW_BEAM_HEAD = 6, ROW_BEAM_SHAFT = 7, ROW_RING = 8;
constexpr int32_t ROW_FIREBALL = 9, ROW_EXPLOSION = 10, ROW_SHOCK = 26, ROW_BURST = 27;

constexpr int16_t HIT_FRAME = 330, LAST_FRAME = 360;
// Counted by the creature task's own frame counter, not the timeline's. The wind starts at
// timeline frame 85, one frame after the creature is placed, because it reads the creature's
// position.
constexpr int16_t ENTER_FRAME = 84, LEAVE_FRAME = 313;
constexpr int32_t EFFECT_DISTANCE = 10000;
constexpr int32_t BEAM_REACH = 15000;

constexpr uint8_t STAGE_NO_RAIN = 0x08, STAGE_HIDDEN = 0x07;

// The sky's bulged shape: one point per source vertex of its 17 x 17 grid, lowest (-750)
// under the middle and level with the grid's edge at its corners.
constexpr int32_t SKY_SIDE = 17, SKY_POINTS = SKY_SIDE * SKY_SIDE;
// The height grows with the squared distance from the middle: -750 at x = z = 0, -375 halfway
// along an edge (x = 2000, z = 0) and 0 at a corner. The product needs 64 bits, since 750 *
// 8000000 at a corner is 6000000000.
constexpr std::array<psx_svector, SKY_POINTS> sky_target_shape() {
    std::array<psx_svector, SKY_POINTS> out{};
    for (int32_t i = 0; i < SKY_POINTS; i++) {
        const int32_t x = -2000 + 250 * (i % SKY_SIDE), z = -2000 + 250 * (i / SKY_SIDE);
        const int32_t y = int32_t(-750 + int64_t(750) * (x * x + z * z) / (2 * 2000 * 2000));
        out[size_t(i)] = {int16_t(x), int16_t(y), int16_t(z), 0};
    }
    return out;
}
constexpr std::array<psx_svector, SKY_POINTS> SKY_TARGET = sky_target_shape();

// Spawners fill these structs through fx_add and the task reads the same slot back through
// slot_data, so both sides must name the same type.
struct point_data { // flashes, bursts, explosions
    int16_t position[3];
    int16_t pad[3];
    int16_t scale;
};
struct ball_data { // fireballs and shock rings
    int16_t position[3];
    int16_t pad;
    psx_svector angles;
    int16_t scale, growth;
};
struct spark_data {
    int16_t distance, speed;
    int16_t pad[2];
    psx_svector angles;
};
struct beam_data {
    int16_t pad[4];
    psx_svector angles;
};
struct ring_data {
    int16_t pad[2];
    int16_t place;
};

psx_svector effect_angles;
psx_matrix view_effect;
// Held from the start of the cast until the strike at HIT_FRAME.
uint16_t kept_targets;
// Where the next model's primitives go. draw_model passes it in and stores the advanced value, so
// successive models don't overwrite one another.
void *cursor;

// Keeps its last value after a cast, so start_fx_greldon must put it back at -27500. The creature
// task copies it to the actor even before the creature enters.
psx_svector creature_offset = {0, -27500, 0, 0};
const int16_t BREATH_SOURCE[3] = {0, -8750, 1700};
// Only the translation here is final. The beam task writes the tilt into the rotation on its first
// frame, and the beam rings then build on the same record.
psx_matrix beam_record = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, -8300, 2000}};
psx_matrix beam_head_record = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
// A uniform scale of 1.75 (7168 / 4096). The wind task keeps turning this matrix in place, so its
// angle carries on from one frame, and one cast, to the next.
psx_matrix wind_layer = {{{7168, 0, 0}, {0, 7168, 0}, {0, 0, 7168}}, {0, 0, 0}};
int32_t wind_flicker;
psx_matrix point_matrix;

// There is one record per kind of model, not per live effect. Several rings or fireballs can be
// alive at once and share theirs, so a task must write the fade before it draws.
effect_model_draw sky_record = {nullptr, 136, 0, 0, 32, 0};
effect_model_draw wind_inner_record = {nullptr, 136, 0, 0, 32, 0};
effect_model_draw wind_outer_record = {nullptr, 168, 0, 0, 32, 0};
effect_model_draw circle_record = {nullptr, 168, 0, 0, 32, 0};
effect_model_draw beam_head_draw = {nullptr, 168, 0, 0, 32, 0};
effect_model_draw beam_shaft_draw = {nullptr, 168, 0, 0, 32, 0};
effect_model_draw ring_record = {nullptr, 168, 0, 0, 32, 0};
effect_model_draw burst_record = {nullptr, 168, 0, 0, 32, 0};
effect_model_draw fireball_record = {nullptr, 136, 0, 0, 32, 0};
effect_model_draw shock_record = {nullptr, 168, 0, 0, 32, 0};
effect_sprite_draw explosion_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

camera_script_player camera = {&CAMERA_FORM_SUMMON, {}, {}, nullptr, 0, nullptr};

// Two films of the descent, 359 frames each over the same phases: the flashes from below,
// the creature followed down, the breath from the side, the blast from behind.
const int16_t SCRIPT_A[] = {
    // 0-8
    129, 0, -1000, 0, 130, 9, 0, -5000, 0, 65, -5000, -1000, 0, 66, 9, -5000, -2000, 0,
    // 9-83: looking up at the sky
    129, 0, -19500, 0, 128, 75, 65, -7000, -16000, 0, 66, 75, -9000, -14000, 0,
    // 84-93
    128, 10, 64, 10,
    // 94-153: following the descent, then round to the front
    72, 256, 129, 0, -20000, -300, 130, 40, 0, -5000, -400, 65, 0, -5000, -200, 66, 40, 0, 0, -100,
    130, 20, 0, -4500, 0, 67, 20, 0, -6000, 5000,
    // 154-208
    130, 55, 0, -8800, 0, 67, 55, 0, -9000, 2000,
    // 209-243
    72, 512, 129, 0, -2500, 5000, 130, 35, 0, -9000, 1500, 65, 2000, -15000, -2000, 67, 35, -3000,
    -8500, 2000,
    // 244-293
    129, 0, -9000, 1500, 128, 50, 65, -3000, -8500, 2000, 64, 50,
    // 294-303
    130, 10, 0, -3500, 6000, 66, 10, -10000, -4000, 10000,
    // 304-313
    129, 0, -1800, 10000, 128, 10, 65, 0, 1000, 14000, 64, 10,
    // 314-328
    129, 0, 0, 10000, 128, 15, 65, -1000, -2000, -1000, 66, 15, -11000, -10000, -5000,
    // 329-358
    128, 30, 64, 30, -1};
const int16_t SCRIPT_B[] = {
    // 0-8
    129, 0, -1000, 0, 130, 9, 0, -5000, 0, 65, -5000, -1000, 0, 66, 9, -5000, -2000, 0,
    // 9-83
    129, 0, -19500, 0, 128, 75, 65, 9000, -15000, 0, 64, 75,
    // 84-93
    128, 10, 64, 10,
    // 94-153
    72, 256, 129, 0, -20000, 0, 130, 40, 0, -4000, 1000, 65, 0, -8000, 5000, 66, 40, -4000, -4000,
    5000, 128, 20, 67, 20, -3000, -3500, 4000,
    // 154-208
    130, 55, 0, -8800, 1000, 67, 55, -2000, -9000, 2300,
    // 209-243
    72, 512, 129, 0, -7500, 5000, 128, 35, 65, -4000, -6000, 15000, 66, 35, 4000, -6000, 15000,
    // 244-293
    129, 0, -8500, 1500, 128, 50, 65, 1500, -8500, 1500, 66, 50, 3000, -8000, 5000,
    // 294-303
    130, 10, 0, -3500, 6000, 66, 10, 4000, -4000, 10000,
    // 304-313
    130, 10, 0, 0, 10000, 66, 10, 4500, -2000, -1000,
    // 314-328
    128, 15, 66, 15, 5000, -6000, -6000,
    // 329-358
    128, 30, 64, 30, -1};

// ---- drawing

void load_work(const psx_matrix &own) {
    psx_matrix work;
    psx_comp_matrix(&view_effect, &own, &work);
    summon_load_matrix(&work);
}

void draw_model(effect_model_draw &record, int32_t row) {
    record.model = render_object_get_model(row, greldon_set);
    cursor = draw_effect_model(&record, nullptr, 12, cursor);
}

// A local matrix of the angles (Y, X, Z), translation and uniform scale.
psx_matrix local_matrix(const psx_svector &angles, int32_t x, int32_t y, int32_t z, int32_t scale) {
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    m.t[0] = x;
    m.t[1] = y;
    m.t[2] = z;
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix(&m, &s);
    return m;
}

// The scale is cut to 16 bits. The largest one passed here is the beam's burst, 6144 * 8192 >> 12
// = 12288, which fits.
void greldon_point_matrix(const int16_t *point, int32_t scale) {
    summon_point_matrix(&view_effect, point, int16_t(scale), &point_matrix);
}

// About y, then turned about x, then about z.
void greldon_rotation(const psx_svector &angles, psx_matrix *out) {
    const psx_svector y = {0, angles.y, 0, 0};
    psx_rot_matrix_yxz(&y, out);
    psx_rot_matrix_x(angles.x, out);
    psx_rot_matrix_z(angles.z, out);
}

// Leaves greldon_effect_matrix loaded as the current transform. The spawners that call it draw
// nothing themselves; a draw task would have to load its own matrix again afterwards.
psx_svector in_battle(int32_t x, int32_t y, int32_t z) {
    summon_load_matrix(&greldon_effect_matrix);
    return summon_transform({int16_t(x), int16_t(y), int16_t(z), 0});
}

int32_t greldon_ease(int32_t t, int32_t w) {
    return ease_curve(t, w, CAMERA_EASE_BLEND);
}

// ---- the sky

void greldon_morph_vertex(int32_t i, polygon_vector *source, host_d3d_lvertex *out) {
    const float k = float(greldon_morph_factor) / 40.0f;
    const psx_svector &t = SKY_TARGET[size_t(i)];
    out->x = source->x + (float(t.x) - source->x) * k;
    out->y = source->y + (float(t.y) - source->y) * k;
    out->z = source->z + (float(t.z) - source->z) * k;
}

// The morph walks only the vertices the target table covers: the model is outside data.
void morph_sky(rsd_resource *sky) {
    if (sky) render_group_for_each_vertex_src_within(greldon_morph_vertex, SKY_POINTS, sky->group);
}

void fx_greldon_sky(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    int32_t fade = 4096;
    // The fade falls from 4096 at frame 10 to 164 at frame 34, stays 0 up to frame 84, then climbs
    // again to 4027 at frame 144.
    if (f >= 10 && f < 35)
        fade = (f - 10) * -4096 / 25 + 4096;
    else if (f >= 35 && f < 85)
        fade = 0;
    else if (f >= 85)
        fade = (f - 85) * 4096 / 60;
    sky_record.fade = int16_t(fade);
    // Two copies of the sky, 100 units apart in height and doubled in size, turn in opposite
    // directions by 16 angle units a frame.
    const psx_matrix upper = local_matrix({0, int16_t(16 * f), 0, 0}, 0, -20100, 0, 8192);
    const psx_matrix lower = local_matrix({0, int16_t(-16 * f), 0, 0}, 0, -20000, 0, 8192);
    load_work(upper);
    draw_model(sky_record, ROW_SKY);
    load_work(lower);
    draw_model(sky_record, ROW_SKY);
    // The factor runs from 1 at frame 35 to 30 at frame 64, so the sky stops three quarters of the
    // way to its target shape (30 / 40). Both layers draw the same model, so one morph serves
    // them, and coming after the draws it shows from the next frame.
    if (!fx_paused() && f >= 35 && f < 65) {
        greldon_morph_factor = f - 34;
        morph_sky(render_object_get_model(ROW_SKY, greldon_set));
    }
    fx_draw_advance(s, 145);
}

// ---- flashes falling from the sky

void fx_greldon_flash(int32_t) {
    static const uint8_t GREY[8] = {0, 32, 64, 96, 128, 96, 64, 32};
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const psx_svector at = {d.position[0], d.position[1], d.position[2], 0};
    effect_matrix_at(&at, d.scale, 0);
    effect_sprite_draw record = {nullptr, nullptr, 0, 0, 0, 0, 0, nullptr};
    // The brightness rises and falls once over the flash's eight frames. The mask keeps the index
    // inside the table.
    record.r = record.g = record.b = GREY[s.word1 & 7];
    // The spawner's slot picks the picture.
    summon_draw_sprite(&record, s.word0 == 0 ? ROW_FLASH : ROW_FLASH + 1, greldon_set);
    fx_draw_advance(s, 8);
}

void fx_greldon_flash_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t k = 0; k < 2; k++) {
        point_data *p = fx_add<point_data>(fx_greldon_flash);
        // With no free slot the rest of this frame's flashes are dropped, but the spawner still
        // counts the frame, so it ends on time.
        if (!p) break;
        const int32_t x = host_rand() % 2000 - 1000;
        const int32_t z = host_rand() % 2000 - 1000;
        // The point is chosen 20000 above the effect's origin, the height of the sky layers, and
        // converted at once because the flash draws from battle coordinates.
        const psx_svector at = in_battle(x, -20000, z);
        p->position[0] = at.x;
        p->position[1] = at.y;
        p->position[2] = at.z;
        p->scale = int16_t((host_rand() & 0xfff) + 4096);
    }
    if (++s.word1 >= 41) fx_end(s);
}

// ---- the creature

void fx_greldon_creature(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    fx_actor &creature = fx_actors[SUMMON_CREATURE];
    if (f >= ENTER_FRAME && f < 144)
        creature_offset.y =
            int16_t((greldon_ease((f - ENTER_FRAME) * 4096 / 60, 640) * 23500 >> 12) - 27500);
    else if (f >= 144 && f < 209)
        creature_offset.y =
            int16_t((greldon_ease((f - 144) * 4096 / 65, -511) * -3000 >> 12) - 4000);
    else if (f == 209)
        creature_offset.y = -7000;
    summon_load_matrix(&greldon_effect_matrix);
    const psx_svector at = summon_transform(creature_offset);
    if (f == ENTER_FRAME) {
        // Faces the creature half a turn (2048 of 4096) from the effect's own direction.
        summon_creature_enters(at.x, at.y, at.z, int16_t(effect_angles.y + 2048));
        creature.scale = 3072;
    }
    if (f == LEAVE_FRAME) {
        summon_creature_leaves();
        fx_end(s);
    }
    creature.x = at.x;
    creature.y = at.y;
    creature.z = at.z;
    s.word1++;
}

// ---- the wind column round the creature

void fx_greldon_wind(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    const fx_actor &creature = fx_actors[SUMMON_CREATURE];
    const int32_t t = f * 4096 / 55;
    // The column lengthens as the creature drops: nothing at y = -27500, and 2000 units further
    // down a scale of 1.0. From about y = -11500 on it is capped at 32767 so that the scaled
    // matrix element still fits 16 bits.
    int32_t stretch = (creature.y + 27500) * 4096 / 2000;
    if (stretch > 32767) stretch = 32767;
    // Built from the actor's battle position, so it is combined with the camera matrix alone and
    // not with view_effect, which would apply the effect's placement twice.
    psx_matrix inner =
        local_matrix({0, int16_t(128 * f), 0, 0}, creature.x, creature.y + 2000, creature.z, 4096);
    const psx_vector scale = {7168, stretch, 7168};
    psx_scale_matrix(&inner, &scale);
    psx_matrix work;
    psx_comp_matrix(fx_camera(), &inner, &work);
    summon_load_matrix(&work);
    psx_set_far_color(0, 0, 0);
    wind_inner_record.fade = int16_t(t);
    draw_model(wind_inner_record, ROW_WIND_INNER);
    // The outer layer turns on its own, at the inner one's place.
    psx_mul_matrix0(&view_effect, &wind_layer, &work);
    summon_load_matrix(&work);
    // On alternate frames the fade is pushed a sixteenth of the way towards 4096, for example from
    // 0 to 256 at the start, which makes the outer layer flicker.
    wind_outer_record.fade = int16_t(wind_flicker ? t + ((4096 - t) * 256 >> 12) : t);
    draw_model(wind_outer_record, ROW_WIND_OUTER);
    if (fx_paused()) return;
    wind_flicker ^= 1;
    psx_rot_matrix_y(-160, &wind_layer);
    fx_draw_advance(s, 55);
}

// ---- sparks gathering at the breath's source

void fx_greldon_spark(int32_t) {
    task_slot &s = fx_running_slot();
    spark_data &d = slot_data<spark_data>(s);
    // Moves before drawing, and stands still in a pause while the line goes on being drawn.
    if (!fx_paused()) d.distance = int16_t(d.distance + d.speed);
    psx_matrix local{};
    psx_rot_matrix_yxz(&d.angles, &local);
    local.t[0] = BREATH_SOURCE[0];
    local.t[1] = BREATH_SOURCE[1];
    local.t[2] = BREATH_SOURCE[2];
    load_work(local);
    psx_update_transform();
    const int32_t e = greldon_ease(s.word1 * 4096 / 10, 0x1ff);
    const psx_svector head = {d.distance, 0, 0, 0};
    // The tail trails outward from the head by up to 500 units, shrinking to nothing as the ease
    // nears 4096, so the streak closes up as it reaches the source.
    const psx_svector tail = {int16_t(d.distance + ((4096 - e) * 500 >> 12)), 0, 0, 0};
    int32_t screen = 0, flag = 0;
    // The transform takes three points but a line needs two, so the tail is given twice. The flag
    // test then skips a line whose projection was out of range.
    psx_rot_average3(&head, &tail, &tail, &screen, &flag);
    if (!(flag & 0x60000)) {
        // A semi-transparent line, yellow at its head.
        const uint32_t colours[2] = {0x00ffff, 0x008080};
        summon_draw_gouraud(0x52, colours, 2);
    }
    fx_draw_advance(s, 10);
}

void fx_greldon_spark_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t k = 0; k < 4; k++) {
        spark_data *p = fx_add<spark_data>(fx_greldon_spark);
        if (!p) break;
        const int32_t d = host_rand() % 500 + 1000;
        p->distance = int16_t(d);
        // A tenth of the distance per frame brings the spark to the source in its ten frames.
        // Division drops the remainder: 1499 gives -149, leaving 9 units at the end.
        p->speed = int16_t(-d / 10);
        p->angles.x = int16_t(host_rand() & 0xfff);
        p->angles.y = -1024;
        p->angles.z = int16_t((host_rand() & 0x7ff) - 1024);
    }
    if (++s.word1 >= 30) fx_end(s);
}

void fx_greldon_glow_circle(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    // Grows to 384 over 25 frames, holds for five, then swells quickly while fading: at frame 34
    // the size is 3353 and the fade 3276.
    int32_t size = 384, fade = 0;
    if (f < 25)
        size = f * 384 / 25;
    else if (f >= 30) {
        size = (f - 30) * 3712 / 5 + 384;
        fade = (f - 30) * 4096 / 5;
    }
    circle_record.fade = int16_t(fade);
    greldon_point_matrix(BREATH_SOURCE, size);
    psx_set_far_color(0, 0, 0);
    draw_model(circle_record, ROW_CIRCLE);
    fx_draw_advance(s, 35);
}

// ---- the flash burst

void fx_greldon_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int32_t f = s.word1;
    // Opens from 512 to 6144 in four frames and then fades at full size, by 1024 a frame. The
    // caller's scale multiplies this, with 4096 meaning unchanged.
    const int32_t size = f < 4 ? f * 5632 / 4 + 512 : 6144;
    burst_record.fade = int16_t(f < 4 ? 0 : (f - 4) * 1024);
    greldon_point_matrix(d.position, size * d.scale >> 12);
    psx_set_far_color(0, 0, 0);
    draw_model(burst_record, ROW_BURST);
    fx_draw_advance(s, 8);
}

void add_burst(const int16_t *position, int16_t scale) {
    if (point_data *p = fx_add<point_data>(fx_greldon_burst)) {
        std::memcpy(p->position, position, sizeof p->position);
        p->scale = scale;
    }
}

// ---- the breath beam

void fx_greldon_beam_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    const ring_data &d = slot_data<ring_data>(s);
    ring_record.fade = int16_t(f < 5 ? 0 : (f - 5) * 4096 / 5);
    const int32_t size = greldon_ease(f * 4096 / 10, 0x3ff) * 4608 >> 12;
    psx_matrix along = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, -d.place}};
    const psx_vector scale = {size, size, size};
    psx_scale_matrix(&along, &scale);
    psx_matrix beam, work;
    psx_comp_matrix(&view_effect, &beam_record, &beam);
    psx_comp_matrix(&beam, &along, &work);
    summon_load_matrix(&work);
    psx_set_far_color(0, 0, 0);
    draw_model(ring_record, ROW_RING);
    fx_draw_advance(s, 10);
}

void fx_greldon_beam(int32_t) {
    task_slot &s = fx_running_slot();
    beam_data &d = slot_data<beam_data>(s);
    const int32_t f = s.word1;
    const bool held = fx_paused();
    if (f == 0) {
        const psx_svector tilt = {1584, 0, 0, 0};
        psx_rot_matrix_yxz(&tilt, &beam_record);
    }
    psx_matrix beam_view;
    psx_comp_matrix(&view_effect, &beam_record, &beam_view);
    int32_t reach, length, fade = 0;
    if (f < 30) {
        reach = length = ((f * 4096 / 30) * BEAM_REACH) >> 12;
        // Adds six rings, at frames 0, 5, 10, 15, 20 and 25; the one at frame 10 sits at 4998.
        // Without the check for a pause, a beam stopped on such a frame would add another ring
        // each time it was drawn.
        if (!held && f % 5 == 0)
            if (ring_data *r = fx_add<ring_data>(fx_greldon_beam_ring)) r->place = int16_t(reach);
    } else {
        // After frame 30 the reach stays at 15000 while the length shrinks with the fade: at frame
        // 31 the fade is 819 and the length 12000.
        fade = (f - 30) * 4096 / 5;
        reach = BEAM_REACH;
        length = (fade * -BEAM_REACH >> 12) + BEAM_REACH;
        // The burst takes its point in the effect's frame, as the fireball groups give
        // theirs: the beam's far end through the beam record alone.
        if (!held && f == 30) {
            summon_load_matrix(&beam_record);
            const psx_svector end = summon_transform({0, 0, -BEAM_REACH, 0});
            const int16_t at[3] = {end.x, end.y, end.z};
            add_burst(at, 8192);
        }
    }
    beam_head_draw.fade = beam_shaft_draw.fade = int16_t(fade);
    // The head keeps the camera's orientation at its place along the beam.
    beam_head_record.t[2] = 1000 - reach;
    psx_matrix head;
    psx_comp_matrix(&beam_view, &beam_head_record, &head);
    // The composed translation is kept and only the rotation is replaced, so this must follow the
    // composition and come before the load.
    head.m[0][0] = head.m[1][1] = head.m[2][2] = 4096;
    head.m[0][1] = head.m[0][2] = head.m[1][0] = head.m[1][2] = head.m[2][0] = head.m[2][1] = 0;
    summon_load_matrix(&head);
    psx_set_far_color(0, 0, 0);
    draw_model(beam_head_draw, ROW_BEAM_HEAD);
    // A length of 1800 means a scale of 1.0. The full 15000 would need 34133, beyond a 16-bit
    // matrix element, so the shaft is capped from a length of about 14400.
    int32_t stretch = length * 4096 / 1800;
    if (stretch > 32767) stretch = 32767;
    psx_matrix shaft = local_matrix(d.angles, 0, 0, -reach, 4096);
    const psx_vector scale = {1792, stretch, 1792};
    psx_scale_matrix(&shaft, &scale);
    psx_matrix work;
    psx_comp_matrix(&beam_view, &shaft, &work);
    summon_load_matrix(&work);
    draw_model(beam_shaft_draw, ROW_BEAM_SHAFT);
    if (held) return;
    d.angles.z = int16_t(d.angles.z + 128);
    fx_draw_advance(s, 35);
}

// ---- the blast over the targets

void fx_greldon_explosion(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const psx_svector at = {d.position[0], d.position[1], d.position[2], 0};
    effect_matrix_at(&at, d.scale, -256);
    explosion_record.frame = 0;
    // Each of the sixteen frames has its own row, so the record's frame stays 0. Capping at 15
    // keeps the index out of the shock ring's row.
    summon_draw_sprite(&explosion_record, ROW_EXPLOSION + (s.word1 < 16 ? s.word1 : 15),
                       greldon_set);
    fx_draw_advance(s, 16);
}

void fx_greldon_explosion_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t k = 0; k < 2; k++) {
        point_data *p = fx_add<point_data>(fx_greldon_explosion);
        if (!p) break;
        const int32_t x = host_rand() % 8000 - 4000;
        const int32_t y = host_rand() % 4000 - 4000;
        // z runs from 5000 to 14999, centred on EFFECT_DISTANCE, and y lies between -4000 and -1,
        // above the effect's origin.
        const int32_t z = host_rand() % 10000 + 5000;
        const psx_svector at = in_battle(x, y, z);
        p->position[0] = at.x;
        p->position[1] = at.y;
        p->position[2] = at.z;
        p->scale = int16_t(host_rand() % 14336 + 12288);
    }
    if (++s.word1 >= 15) fx_end(s);
}

void draw_ball(effect_model_draw &record, int32_t row, const ball_data &d) {
    psx_matrix local{};
    greldon_rotation(d.angles, &local);
    local.t[0] = d.position[0];
    local.t[1] = d.position[1];
    local.t[2] = d.position[2];
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&local, &scale);
    load_work(local);
    draw_model(record, row);
}

// Growth loses a sixteenth each frame, so the ball expands fast and then slows: 256 becomes 512,
// then 752, then 977. The total stays below 17 times the starting value, at most 26095 for the
// largest shock ring, which fits 16 bits.
void grow(ball_data &d) {
    d.scale = int16_t(d.scale + d.growth);
    d.growth = int16_t(d.growth * 3840 >> 12);
}

void fx_greldon_fireball(int32_t) {
    task_slot &s = fx_running_slot();
    ball_data &d = slot_data<ball_data>(s);
    const int32_t f = s.word1;
    if (f < 15) {
        // The fireball starts fully in the orange far colour and clears to its own colours over 15
        // frames, then fades towards black over the last ten. The far colour is shared between
        // tasks, so it is set here on each draw.
        psx_set_far_color(255, 128, 0);
        fireball_record.fade = int16_t(f * -4096 / 15 + 4096);
    } else {
        psx_set_far_color(0, 0, 0);
        fireball_record.fade = int16_t((f - 15) * 4096 / 10);
    }
    draw_ball(fireball_record, ROW_FIREBALL, d);
    // Growth comes after the draw, so the first frame shows the starting size. It is skipped when
    // the frame was not advanced or the slot's word0 is -1.
    if (!fx_draw_advance(s, 25) || s.word0 == -1) return;
    grow(d);
    d.angles.y = int16_t(d.angles.y + 64);
}

void fx_greldon_shockwave(int32_t) {
    task_slot &s = fx_running_slot();
    ball_data &d = slot_data<ball_data>(s);
    const int32_t f = s.word1;
    shock_record.fade = int16_t(f < 10 ? 0 : (f - 10) * 4096 / 5);
    psx_set_far_color(0, 0, 0);
    draw_ball(shock_record, ROW_SHOCK, d);
    if (fx_draw_advance(s, 15) && s.word0 != -1) grow(d);
}

// A fireball, a shock ring round it and a flash burst at a random point over the targets.
void add_fireball_group(void) {
    ball_data ball{};
    ball.position[0] = int16_t(host_rand() % 6000 - 3000);
    ball.position[1] = int16_t(host_rand() % 5000 - 5000);
    ball.position[2] = int16_t(host_rand() % 6000 + 7000);
    ball.angles.x = int16_t(host_rand() & 0xfff);
    ball.angles.y = int16_t(host_rand() & 0xfff);
    ball.angles.z = int16_t(host_rand() & 0xfff);
    // Scale and growth start equal, so the size doubles on the first step. The shock ring reuses
    // the position and angles but draws its own, larger value, 1024 to 1535 against the ball's 256
    // to 383.
    ball.scale = ball.growth = int16_t((host_rand() & 0x7f) + 256);
    if (ball_data *p = fx_add<ball_data>(fx_greldon_fireball)) *p = ball;
    ball.scale = ball.growth = int16_t((host_rand() & 0x1ff) + 1024);
    if (ball_data *p = fx_add<ball_data>(fx_greldon_shockwave)) *p = ball;
    add_burst(ball.position, 4096);
}

// ---- the timeline

void fx_greldon_main(int32_t) {
    // Must come before the held check: models are still drawn in a pause, and with a stale matrix
    // they would not follow the camera.
    summon_view_matrix(&greldon_effect_matrix, &view_effect);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t f = s.word1;
    if (f >= LAST_FRAME) {
        start_stage_dim(0, 5);
        // Clears the whole set of flags, including the rain bit that begin_fx_greldon raised.
        stage_hide_flags = 0;
        fx_end(s);
        summon_free_sounds(FIRST_SOUND, LAST_SOUND);
        return;
    }
    switch (f) {
    case 0:
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(4096, 5);
        // Loads the twelve sounds that the four cues below use three at a time, so it has to
        // precede the first cue at frame 10. They are released at the end of the timeline.
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    case 9:
        stage_hide_flags |= STAGE_HIDDEN;
        break;
    case 10:
        fx_add_task(fx_greldon_flash_spawner);
        fx_add_task(fx_greldon_sky);
        play_effect_sound(0x22, 64, 636, 637, 638);
        break;
    case 85:
        fx_add_task(fx_greldon_wind);
        break;
    case 145:
        play_effect_sound(0x22, 64, 639, 640, 641);
        break;
    case 155:
        // Shows the stage again but leaves the rain bit set until the timeline ends.
        stage_hide_flags &= uint8_t(~STAGE_HIDDEN);
        start_stage_dim(2048, 55);
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        break;
    case 250:
        fx_add_task(fx_greldon_spark_spawner);
        break;
    case 255:
        fx_add_task(fx_greldon_glow_circle);
        play_effect_sound(0x22, 64, 642, 643, 644);
        break;
    case 285:
        fx_add_task(fx_greldon_beam);
        break;
    case 315:
        fx_add_task(fx_greldon_explosion_spawner);
        summon_start_shake(&camera_shake, 100, 0, 15, 30);
        play_effect_sound(0x22, 64, 645, 646, 647);
        break;
    case HIT_FRAME:
        summon_strike(kept_targets);
        break;
    default:
        break;
    }
    // Adds five groups, at frames 315, 317, 319, 321 and 323, all before the strike at 330.
    if (f >= 315 && f <= 323 && f % 2 == 1) add_fireball_group();
    s.word1++;
}

void begin_fx_greldon(uint16_t targets, int32_t actor) {
    kept_targets = targets;
    psx_svector centre;
    targets_centre(targets, &centre);
    // Fills the effect's angles and matrix, which the creature task and the camera script both
    // use, so it has to run before either starts.
    fx_summon_origin(&centre, actor, EFFECT_DISTANCE, 0, &effect_angles, &greldon_effect_matrix);
    fx_add_task(fx_greldon_creature);
    fx_add_task(fx_greldon_main);
    // The pick returns a bare pointer without the array's length, so the choice is remembered and
    // the matching size is passed with it.
    const bool first = fx_rand_pick(SCRIPT_A, SCRIPT_B) == SCRIPT_A;
    start_camera_script(&camera, first ? SCRIPT_A : SCRIPT_B,
                        first ? std::size(SCRIPT_A) : std::size(SCRIPT_B), &greldon_effect_matrix,
                        int16_t(actor));
    stage_hide_flags |= STAGE_NO_RAIN;
}

} // namespace

void load_fx_greldon(void) {
    fx_load_module(&greldon_set, "SUMMON/GRELDON");
}

int32_t start_fx_greldon(uint16_t targets, int32_t actor) {
    cursor = psx_get_prim_buffer();
    creature_offset = {0, -27500, 0, 0};
    load_fx_greldon();
    if (rsd_resource *sky = render_object_get_model(ROW_SKY, greldon_set)) {
        // The loaded sky may still hold the bulge of an earlier cast, and a pass with factor 0
        // flattens it before it is first drawn. If the set has no such model, the step is skipped.
        greldon_morph_factor = 0;
        morph_sky(sky);
    }
    begin_fx_greldon(targets, actor);
    return 0;
}
