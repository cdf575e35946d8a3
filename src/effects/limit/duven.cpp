/*
 * Fires a growing blast from the actor towards the targets' centre, driven by one timeline task.
 * At frame 40 the timeline fixes the muzzle point, adds the blast and dims the stage; floor waves,
 * a screen flash and the strike follow by frame count. The blast task scales its model and
 * reshapes the model's vertices between two computed shapes. Scale, morph step and flash levels
 * are file-wide, so start_fx_duven resets them before begin_fx_duven adds the timeline, and only
 * one blast can use them at a time.
 */
#include "effects/limit/duven.h"

#include <algorithm>
#include <cmath>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "graphics/vertex_op.h"
#include "host/host_display.h"
#include "polygon/rsd.h"

render_object *duven_handle;
int32_t duven_morph_step;
int32_t duven_blast_scale[3];
int16_t duven_flash_red, duven_flash_level;

namespace {

constexpr int32_t ROW_WAVE = 0, ROW_BLAST = 1;
constexpr int32_t BLAST_AT = 40, FLASH_AT = 85, STRIKE_AT = 155, LAST = 184;
constexpr int32_t BLAST_SOUND = 310, FLASH_SOUND = 374;
constexpr int32_t WAVE_RUNS = 20, BLAST_RUNS = 90, FLASH_RUNS = 86;

uint16_t duven_mask;
psx_svector duven_centre;
void *duven_cursor;
effect_model_draw duven_wave_draw = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw duven_blast_draw = {nullptr, 0, 0, 0, 0, 0};

// A shape's rings about the y axis (12 vertices each, up to the summit), then the floor.
struct ring {
    int16_t radius, height;
};
constexpr ring LOW[6] = {{0, 2078},    {448, 2078},  {808, 1913},
                         {1278, 1669}, {1693, 1231}, {2077, 612}};
constexpr ring HIGH[6] = {{0, 15612},   {1003, 15185}, {2006, 12991},
                          {2361, 8663}, {2361, 4607},  {2361, 2303}};

struct shapes {
    psx_svector low[DUVEN_SHAPE_VERTICES], high[DUVEN_SHAPE_VERTICES];
};

// Vertex k of a ring split into equal parts, with k = 0 on positive z and the height negated
// because up is negative y. For radius 448, height 2078 and k = 3 of 12 the result is (448, -2078,
// 0).
psx_svector around(int32_t radius, int32_t height, int32_t k, int32_t of) {
    const double a = 2 * M_PI * k / of;
    return {int16_t(std::lround(radius * std::sin(a))), int16_t(-height),
            int16_t(std::lround(radius * std::cos(a))), 0};
}

// The order of the vertices is the contract: duven_morph_vertex looks them up by the model's
// source index. The summit and five rings of 12 fill 0 to 60, then the floor adds 1 + 24 + 24 +
// 12, for 122 in all, which the arrays must hold.
shapes build_shapes(void) {
    shapes s{};
    int32_t n = 0;
    for (int32_t r = 0; r < 6; r++)
        for (int32_t k = 0; k < (r ? 12 : 1); k++, n++) {
            s.low[n] = around(LOW[r].radius, LOW[r].height, k, 12);
            s.high[n] = around(HIGH[r].radius, HIGH[r].height, k, 12);
        }
    // The floor: the centre, the column's foot, a wider ring and the rim.
    s.low[n++] = {0, 0, 0, 0};
    for (int32_t k = 0; k < 24; k++)
        s.low[n++] = around(2361, 0, k, 24);
    for (int32_t k = 0; k < 24; k++)
        s.low[n++] = around(3009 + 13 * (k % 2), 0, k, 24);
    for (int32_t k = 0; k < 12; k++)
        s.low[n++] = around(4484, 0, k, 12);
    // The floor is the same in both shapes, so it stays still while the rings above it morph.
    std::copy(s.low + 61, s.low + DUVEN_SHAPE_VERTICES, s.high + 61);
    return s;
}

const shapes &the_shapes(void) {
    // Built on the first call and kept for the rest of the program, so pointers into the tables
    // stay valid.
    static const shapes s = build_shapes();
    return s;
}

rsd_resource *blast_model(void) {
    return static_cast<rsd_resource *>(render_object_get_model(ROW_BLAST, duven_handle));
}

// The blast's vertices to the current step's shape; nothing without the model.
void apply_morph(void) {
    rsd_resource *model = blast_model();
    // A model that did not load, or one with no group, leaves nothing to reshape.
    if (!model || !model->group) return;
    render_group_for_each_vertex_src_within(duven_morph_vertex, DUVEN_SHAPE_VERTICES, model->group);
}

void draw_placed(effect_model_draw &record, int32_t row, const psx_matrix &local,
                 const psx_svector &point, int32_t fade) {
    psx_matrix m = local;
    m.t[0] = point.x, m.t[1] = point.y, m.t[2] = point.z;
    limit_draw_model(&record, duven_handle, row, m, int16_t(fade), &duven_cursor);
}

struct wave_data {
    psx_svector point;
};
struct blast_data {
    psx_svector point;
    int16_t angle;
};
struct main_data {
    psx_svector point;
    int16_t actor;
};

// Lying flat on the floor, shrinking in and fading.
void fx_duven_wave(int32_t) {
    task_slot &s = fx_running_slot();
    const wave_data &d = slot_data<wave_data>(s);
    const int32_t f = s.word1;
    psx_matrix m{};
    const psx_svector flat = {-1024, 0, 0, 0};
    psx_rot_matrix(&flat, &m);
    // Both ramps stay positive over the 20 runs: at frame 19 the scale is 1776 and the fade 296.
    // By frame 21 both would be negative, so a longer run needs gentler steps.
    const int32_t k = 24576 - 1200 * f;
    const psx_vector scale = {k, k, k};
    psx_scale_matrix(&m, &scale);
    draw_placed(duven_wave_draw, ROW_WAVE, m, d.point, 4096 - 200 * f);
    fx_draw_advance(s, WAVE_RUNS);
}

void fx_duven_blast(int32_t) {
    task_slot &s = fx_running_slot();
    const blast_data &d = slot_data<blast_data>(s);
    const int32_t f = s.word1;
    psx_matrix m{};
    // The model spins about its own y axis, and the quarter turn about x then lays its summit
    // towards positive z. The later y turn swings that onto the heading, which is measured from
    // positive z as well.
    const psx_svector angles = {-1024, int16_t(64 * f), 0, 0};
    psx_rot_matrix(&angles, &m);
    psx_rot_matrix_y(d.angle, &m);
    const psx_vector scale = {duven_blast_scale[0], duven_blast_scale[1], duven_blast_scale[2]};
    psx_scale_matrix(&m, &scale);
    draw_placed(duven_blast_draw, ROW_BLAST, m, d.point, 0);
    if (fx_paused()) return;
    // The phases depend on each other. The sine brings the scale to about 3589 by frame 39, frames
    // 45 to 48 morph through steps 1 to 4, and 21 frames of 800 stretch the length to about 20389.
    // From frame 70 the width loses 180 a frame, so frame 89 draws it at about 169.
    if (f <= 39) {
        const int32_t grow = psx_rsin(25 * f) * 3600 >> 12;
        duven_blast_scale[0] = duven_blast_scale[1] = duven_blast_scale[2] = grow;
    } else if (f >= 45 && f <= 48) {
        duven_morph_step = f - 44;
        apply_morph();
    } else if (f >= 49 && f <= 69) {
        duven_blast_scale[1] += 800;
    } else if (f >= 70) {
        duven_blast_scale[0] = duven_blast_scale[2] = duven_blast_scale[2] - 180;
    }
    fx_draw_advance(s, BLAST_RUNS);
}

void fx_duven_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    const int32_t level = duven_flash_level;
    // The red part is added on top and capped at 240, so the first fade turns red: frame 10 fills
    // (240, 160, 160) and frame 30 fills (60, 0, 0).
    fill_screen_colour(uint8_t(std::min(duven_flash_red + level, 240)), uint8_t(level),
                       uint8_t(level));
    if (fx_paused()) return;
    // The level falls from 240 to 0 in 30 frames, returns to 240 in 10, holds, and falls again
    // from frame 55 to reach 0 at frame 85. A further frame would draw -8, which the byte cast
    // turns into 248, a sudden bright screen; FLASH_RUNS stops before that.
    if (f < 30)
        duven_flash_level = int16_t(duven_flash_level - 8);
    else if (f < 40)
        duven_flash_level = int16_t(duven_flash_level + 24);
    else if (f > 54)
        duven_flash_level = int16_t(duven_flash_level - 8);
    if (duven_flash_red > 0) duven_flash_red = int16_t(duven_flash_red - 6);
    fx_draw_advance(s, FLASH_RUNS);
}

void fx_duven_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int32_t f = s.word1;
    if (f == BLAST_AT) {
        // The point is kept in the slot because the waves of frames 50 and 60 start from it too.
        // It must be set before the wave check further down, which already uses it in this same
        // frame.
        limit_hit_point(d.actor, &d.point);
        d.point.y = int16_t(d.point.y - 200);
        const int16_t a =
            int16_t(psx_ratan2(duven_centre.x - d.point.x, duven_centre.z - d.point.z));
        // Three steps of 120 put the blast 360 units ahead of the muzzle along the heading; a
        // heading of 1024 moves it by 360 in x alone.
        const int32_t sx = psx_rsin(a) * 120 >> 12, sz = psx_rcos(a) * 120 >> 12;
        if (blast_data *b = fx_add<blast_data>(fx_duven_blast))
            *b = {{int16_t(d.point.x + 3 * sx), d.point.y, int16_t(d.point.z + 3 * sz), 0}, a};
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 24;
        start_stage_dim(4096, 40);
        fx_actor_sound(BLAST_SOUND, d.actor, 0);
    }
    if (f == BLAST_AT || f == BLAST_AT + 10 || f == BLAST_AT + 20)
        if (wave_data *w = fx_add<wave_data>(fx_duven_wave)) *w = {{d.point.x, 0, d.point.z, 0}};
    if (f == FLASH_AT) {
        fx_add_task(fx_duven_flash);
        fx_actor_sound(FLASH_SOUND, d.actor, 0);
    }
    if (f == STRIKE_AT) limit_strike_all(duven_mask);
    if (f == LAST) {
        start_stage_dim(0, 10);
        effect_busy = 0;
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

const psx_svector *duven_shape_low(void) {
    return the_shapes().low;
}

const psx_svector *duven_shape_high(void) {
    return the_shapes().high;
}

// Writes positions from the two tables and never from the vertex's present place, so repeated
// calls do not build up an error and step 0 gives the low shape again. At step 1, vertex 1 lies a
// quarter of the way: y is -2078 - 13107 / 4 = -5354.75 and z is 448 + 555 / 4 = 586.75.
void duven_morph_vertex(int32_t source, polygon_vector *, host_d3d_lvertex *vertex) {
    if (source < 0 || source >= DUVEN_SHAPE_VERTICES || !vertex) return;
    const psx_svector &lo = duven_shape_low()[source], &hi = duven_shape_high()[source];
    const float t = float(duven_morph_step) / 4.0f;
    vertex->x = float(lo.x) + float(hi.x - lo.x) * t;
    vertex->y = float(lo.y) + float(hi.y - lo.y) * t;
    vertex->z = float(lo.z) + float(hi.z - lo.z) * t;
}

void load_fx_duven(void) {
    fx_load_module(&duven_handle, "LIMIT3/DUVEN");
}

void begin_fx_duven(uint16_t targets, int32_t actor) {
    duven_mask = targets;
    targets_centre(targets, &duven_centre);
    if (main_data *d = fx_add<main_data>(fx_duven_main)) d->actor = int16_t(actor);
    effect_busy = 1;
}

int32_t start_fx_duven(uint16_t targets, int32_t actor) {
    load_fx_duven();
    if (blast_model()) {
        // An earlier play leaves the loaded vertices at step 4, so the low shape is written back
        // before the blast is drawn.
        duven_morph_step = 0;
        apply_morph();
    }
    duven_blast_scale[0] = duven_blast_scale[1] = duven_blast_scale[2] = 0;
    duven_flash_red = duven_flash_level = 240;
    if (fx_has_targets(targets)) begin_fx_duven(targets, actor);
    return 0;
}
