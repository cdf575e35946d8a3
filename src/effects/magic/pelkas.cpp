// Enemy skill 14. The first copy's task also drives the stage tint; it runs one frame past
// its twin so that its last frame puts the stage back (ending with the twin would leave
// the stage tinted).
#include "effects/magic/pelkas.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"

// Runs one effect as a short chain of tasks: a setup task finds the centre point and starts two
// copies, and each copy draws and then advances its own model_data once a frame. The target mask
// is global so that setup, and later the hit, can read it. Both copies use one draw record and one
// draw cursor, so the record is refilled before each draw and the cursor is passed on from one
// draw to the next.
render_object *pelkas_handle;
uint16_t pelkas_targets;

namespace {

constexpr int32_t OPENING_SOUND = 160;
constexpr int32_t ROW_MODEL = 0;
constexpr int16_t CENTRE_HEIGHT = -896;
// The quotient is 9437 and an eighteenth of it is 524, so eighteen steps take the scale from 0 to
// 9432; the divisor must stay in step with the f <= 17 test in advance_copy.
constexpr int16_t GROWTH = ((1728 * 4096) / 750) / 18;
constexpr int32_t HIT_FRAME = 49, LAST_DRAWN = 59, STAGE_BACK = 60;

struct model_data {
    psx_svector position;
    int16_t angles[3], spins[3];
    int16_t growth;
    int16_t scale;
};

effect_model_draw pelkas_model_draw = {nullptr, 8, 0, 128, 32, 0};
void *pelkas_cursor;

void draw_copy(model_data &d, int32_t f) {
    psx_matrix m = {};
    const psx_svector angles = {d.angles[0], d.angles[1], d.angles[2], 0};
    psx_rot_matrix(&angles, &m);
    skill_model_at(&m, d.scale, &d.position);
    // Full up to frame 44, then down 10 a frame: 118 at 45, 8 at 56, and the clamp below holds 0
    // from 57 on.
    const int32_t fade = f < 44 ? 128 : 128 - (f - 44) * 10;
    pelkas_model_draw.model = render_object_get_model(ROW_MODEL, pelkas_handle);
    pelkas_model_draw.mirror = 8;
    pelkas_model_draw.fade = int16_t(fade > 0 ? fade : 0);
    pelkas_model_draw.texture_variant = 32;
    pelkas_cursor = draw_effect_model(&pelkas_model_draw, nullptr, 12, pelkas_cursor);
}

void advance_copy(model_data &d, int32_t f) {
    for (int32_t i = 0; i < 3; i++)
        d.angles[i] = int16_t(d.angles[i] + d.spins[i]);
    if (f <= 17) d.scale = int16_t(d.scale + d.growth);
}

void tint_stage(int32_t f) {
    if (f <= 7) {
        stage_colour[0] = stage_colour[1] = 48;
        stage_colour[2] = 0;
        stage_fade_level = int16_t(f * 384);
    } else if (f <= 51) {
        stage_fade_level = 3072;
    } else {
        // Falls as fast as it rose, 384 a frame, from 3072 at frame 52 to 384 at 59; the closing
        // branch of fx_pelkas_main writes the final 0.
        const int32_t level = 3072 - (f - 52) * 384;
        stage_fade_level = int16_t(level > 0 ? level : 0);
    }
}

void fx_pelkas_twin(int32_t) {
    task_slot &s = fx_running_slot();
    model_data &d = slot_data<model_data>(s);
    draw_copy(d, s.word1);
    if (fx_paused()) return;
    advance_copy(d, s.word1);
    fx_draw_advance(s, LAST_DRAWN + 1);
}

void fx_pelkas_main(int32_t) {
    task_slot &s = fx_running_slot();
    model_data &d = slot_data<model_data>(s);
    const int16_t f = s.word1;
    if (f >= STAGE_BACK) {
        stage_fade_level = 0;
        stage_colour[0] = stage_colour[1] = 0;
        fx_end(s);
        return;
    }
    draw_copy(d, f);
    // Drawing comes before this check so that the model stays visible during a pause, while tint,
    // hit, spin and counter stand still; a pause on the hit frame therefore cannot queue the hit
    // twice.
    if (fx_paused()) return;
    tint_stage(f);
    if (f == HIT_FRAME) skill_hit_all(pelkas_targets);
    advance_copy(d, f);
    s.word1++;
}

void start_copy(task_routine routine, const psx_svector &centre, int16_t sign) {
    if (model_data *d = fx_add<model_data>(routine)) {
        d->position = centre;
        d->angles[0] = d->angles[1] = d->angles[2] = 0;
        d->spins[0] = int16_t(-40 * sign), d->spins[1] = int16_t(8 * sign);
        d->spins[2] = int16_t(-40 * sign);
        d->growth = GROWTH;
        d->scale = 0;
    }
}

void fx_pelkas_setup(int32_t) {
    fx_end(fx_running_slot());
    psx_svector centre = {};
    targets_centre(pelkas_targets, &centre);
    centre.y = CENTRE_HEIGHT;
    start_copy(fx_pelkas_main, centre, 1);
    start_copy(fx_pelkas_twin, centre, -1);
}

void begin_fx_pelkas(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    load_fx_pelkas();
    fx_add_task(fx_pelkas_setup);
    pelkas_targets = targets;
    fx_opening_sound(targets, OPENING_SOUND);
}

} // namespace

void load_fx_pelkas(void) {
    fx_load_module(&pelkas_handle, "BLUE/PELKAS");
}

int32_t start_fx_pelkas(uint16_t targets, int32_t actor) {
    begin_fx_pelkas(targets, actor);
    return 0;
}
