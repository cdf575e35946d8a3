/*
 * Plays the attack from one timeline task that adds short-lived drawing tasks. start_fx_dravune
 * loads the models and resets the shared scale and levels before begin_fx_dravune fixes the
 * targets' centre and adds the timeline. The timeline counts frames in its slot's word1, and that
 * count sets off the sounds, the lines, the two models, the stage dimming and the strike. The
 * drawing tasks keep their points in their own slots, but the core scale and both levels are
 * file-wide, so they serve one halo and one core at a time.
 */
#include "effects/limit/dravune.h"

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/limit/speed_line.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *dravune_handle;

namespace {

constexpr int32_t ROW_CORE = 0, ROW_HALO = 1;
constexpr int32_t SOUND_AT = 20, HALO_AT = 30, CORE_AT = 40, STRIKE_AT = 80, LAST = 99;
constexpr int32_t ROAR_SOUND = 304, WIND_SOUND = 325;
constexpr speed_line_form LINE = {8000, {128, 128, 128}};

uint16_t dravune_mask;
psx_svector dravune_centre;
int16_t dravune_core_scale, dravune_core_level, dravune_halo_level;
void *dravune_cursor;
effect_model_draw dravune_model = {nullptr, 0, 0, 0, 0, 0};

struct line_data {
    psx_svector point;
    psx_svector angles;
};
struct model_data {
    psx_svector point;
};

void fx_dravune_line(int32_t) {
    task_slot &s = fx_running_slot();
    const line_data &d = slot_data<line_data>(s);
    draw_speed_line(LINE, d.point, d.angles, s.word1);
    fx_draw_advance(s, SPEED_LINE_AGES);
}

// The model of the row turned about y, scaled, at the point, behind the camera's view.
void draw_turned(int32_t row, const psx_svector &point, int32_t turn, int32_t scale, int32_t fade) {
    psx_matrix m{};
    const psx_svector angles = {0, int16_t(turn), 0, 0};
    psx_rot_matrix(&angles, &m);
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix(&m, &s);
    m.t[0] = point.x, m.t[1] = point.y, m.t[2] = point.z;
    limit_draw_model(&dravune_model, dravune_handle, row, m, int16_t(fade), &dravune_cursor);
}

// Over frames 0 to 7 the level climbs by 2 to reach 16, which takes the fade from 4096 to 0 (4096
// - 256 * 16). Past frame 43 it drops by 1 a frame, so sixteen such frames bring it back to 0.
// While paused the model is still drawn, but nothing steps.
void fx_dravune_halo(int32_t) {
    task_slot &s = fx_running_slot();
    const model_data &d = slot_data<model_data>(s);
    const int32_t f = s.word1;
    draw_turned(ROW_HALO, d.point, 32 * f, 2048 + 200 * f, 4096 - 256 * dravune_halo_level);
    if (fx_paused()) return;
    if (f < 8) dravune_halo_level = int16_t(dravune_halo_level + 2);
    if (f > 43) dravune_halo_level = int16_t(dravune_halo_level - 1);
    fx_draw_advance(s, 60);
}

// Thirty growing frames take the scale from 2048 to 20048; after that the point itself climbs by
// 300 a frame. The level peaks at 8, where the fade is 4096 - 512 * 8 = 0.
void fx_dravune_core(int32_t) {
    task_slot &s = fx_running_slot();
    model_data &d = slot_data<model_data>(s);
    const int32_t f = s.word1;
    draw_turned(ROW_CORE, d.point, 128 * f, dravune_core_scale, 4096 - 512 * dravune_core_level);
    if (fx_paused()) return;
    if (f <= 29)
        dravune_core_scale = int16_t(dravune_core_scale + 600);
    else
        d.point.y = int16_t(d.point.y - 300);
    if (f < 8) dravune_core_level = int16_t(dravune_core_level + 1);
    if (f > 42) dravune_core_level = int16_t(dravune_core_level - 1);
    fx_draw_advance(s, 50);
}

void fx_dravune_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f == SOUND_AT) play_effect_sound(33, pan_of_targets(dravune_mask), ROAR_SOUND, WIND_SOUND);
    if (f == HALO_AT) {
        if (model_data *d = fx_add<model_data>(fx_dravune_halo)) d->point = dravune_centre;
        stage_colour[0] = 0, stage_colour[1] = 0, stage_colour[2] = 64;
        start_stage_dim(4096, 10);
    }
    // The lines thin out with time: 6 at frame 20, 5 at frame 21, 1 at frame 70 and, by integer
    // division, none from frame 71 on.
    if (f >= 20 && f <= 79)
        for (int32_t i = 0; i < (80 - f) / 10; i++) {
            const psx_svector angles = {0, int16_t(host_rand() % 4096), 0, 0};
            if (line_data *d = fx_add<line_data>(fx_dravune_line)) *d = {dravune_centre, angles};
        }
    if (f == CORE_AT)
        if (model_data *d = fx_add<model_data>(fx_dravune_core)) d->point = dravune_centre;
    if (f == STRIKE_AT) limit_strike_all(dravune_mask);
    if (f == LAST) {
        fx_end(s);
        start_stage_dim(0, 10);
        return;
    }
    s.word1++;
}

} // namespace

void load_fx_dravune(void) {
    fx_load_module(&dravune_handle, "LIMIT2/DRAVUNE");
}

void begin_fx_dravune(uint16_t targets, int32_t) {
    dravune_mask = targets;
    targets_centre(targets, &dravune_centre);
    // Without the timeline the strike frame would never come, so the targets are struck at once.
    if (!fx_add_task(fx_dravune_main)) fx_strike_mask_now(targets);
}

int32_t start_fx_dravune(uint16_t targets, int32_t actor) {
    load_fx_dravune();
    dravune_cursor = psx_get_prim_buffer();
    dravune_core_level = 0;
    dravune_core_scale = 2048;
    dravune_halo_level = 0;
    if (fx_has_targets(targets)) begin_fx_dravune(targets, actor);
    return 0;
}
