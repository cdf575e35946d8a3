// Enemy skill 6. Only the first target of the mask is shown and struck.
#include "effects/magic/dragonn.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

render_object *dragonn_handle;
// Set once at the start and read twice later, by the setup to find the joint and by the main task
// for the hit, so it has to keep its value until frame 55.
int32_t dragonn_target;

namespace {

constexpr int32_t OPENING_SOUND = 304;
constexpr int32_t ROW_LIGHT = 5;
constexpr int32_t HIT_FRAME = 55, LAST_FRAME = 60;
constexpr int16_t PART_ROWS[4] = {1, 2, 3, 4};
// Counted on the main task's counter: parts 0-3 shrink from frames 1, 5, 9 and 13, parts 4-7 grow
// from 18, 22, 26 and 30. Keep the frames rising, since only the next entry is ever compared.
constexpr int16_t PART_FRAMES[8] = {1, 5, 9, 13, 18, 22, 26, 30};
constexpr int16_t SPIN = -288, FULL = 4096, STEP = 4096 / 12;
constexpr int16_t LIGHT_SPIN = 32, LIGHT_HOLD = 4915, LIGHT_STEP = 4915 / 12;

struct main_data {
    psx_svector position;
    int16_t spin, full, step, part;
};
struct model_data {
    psx_svector position;
    int16_t angle, spin, scale, step, row;
};

void *dragonn_cursor;

void draw_row(int32_t row, uint32_t flags, int16_t fade, int16_t variant) {
    psx_set_far_color(0, 0, 0);
    skill_draw_model(dragonn_handle, row, flags, fade, variant, &dragonn_cursor);
}

void draw_part(const model_data &d, int16_t fade) {
    psx_matrix m = {};
    const psx_svector angles = {0, d.angle, 0, 0};
    psx_rot_matrix(&angles, &m);
    skill_model_at(&m, d.scale, &d.position);
    draw_row(d.row, 136, fade, 0);
}

// Drawing comes before the pause check, so a paused part stays visible but stops turning. The fade
// value falls 4096, 3584 and so on to 0 at frame 8, while the scale loses 341 a frame, from 4096
// to 4 at frame 12.
void fx_dragonn_part_shrink(int32_t) {
    task_slot &s = fx_running_slot();
    model_data &d = slot_data<model_data>(s);
    draw_part(d, int16_t(s.word1 < 8 ? 4096 - 512 * s.word1 : 0));
    if (fx_paused()) return;
    d.angle = int16_t(d.angle + d.spin);
    d.scale = int16_t(d.scale > d.step ? d.scale - d.step : 0);
    fx_draw_advance(s, 13);
}

// The scale climbs from 0 by 341 a frame to 4092 at frame 12. The fade value stays 0 through frame
// 4, then rises by 512 a frame and meets 4096 exactly at frame 12.
void fx_dragonn_part_grow(int32_t) {
    task_slot &s = fx_running_slot();
    model_data &d = slot_data<model_data>(s);
    const int32_t fade = s.word1 <= 3 ? 0 : (s.word1 - 4) * 512;
    draw_part(d, int16_t(fade < 4096 ? fade : 4096));
    if (fx_paused()) return;
    d.angle = int16_t(d.angle + d.spin);
    d.scale = int16_t(d.scale + d.step);
    fx_draw_advance(s, 13);
}

// The light is placed in view space, facing the camera, pushed toward it by a quarter of
// its scale.
void fx_dragonn_light(int32_t) {
    task_slot &s = fx_running_slot();
    model_data &d = slot_data<model_data>(s);
    psx_matrix m = {};
    const psx_svector angles = {0, d.angle, 0, 0};
    psx_rot_matrix(&angles, &m);
    const psx_vector k = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&m, &k);
    effect_matrix_into(&d.position, -(d.scale / 4), &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    draw_row(ROW_LIGHT, 8, 128, 32);
    if (fx_paused()) return;
    const int16_t f = s.word1;
    d.angle = int16_t(d.angle + d.spin);
    // Twelve steps of 409 reach 4908, and frame 12 then sets the exact 4915. From frame 40 twelve
    // steps down leave 7 at frame 52.
    if (f <= 11)
        d.scale = int16_t(d.scale + d.step);
    else if (f <= 39)
        d.scale = LIGHT_HOLD;
    else
        d.scale = int16_t(d.scale > d.step ? d.scale - d.step : 0);
    fx_draw_advance(s, 53);
}

// The last four parts reuse the first four's rows through index & 3: index 5 grows, takes row 2
// and starts an eighth of a turn round (512 of 4096).
void add_part(const main_data &d, int32_t index) {
    const bool grow = index >= 4;
    if (model_data *p = fx_add<model_data>(grow ? fx_dragonn_part_grow : fx_dragonn_part_shrink)) {
        p->position = d.position;
        p->angle = int16_t(grow ? 512 : 0);
        p->spin = d.spin;
        p->scale = grow ? 0 : d.full;
        p->step = d.step;
        p->row = PART_ROWS[index & 3];
    }
}

void fx_dragonn_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    // The bound is tested first, so PART_FRAMES is not read past its end once all eight parts are
    // out.
    if (d.part < 8 && f == PART_FRAMES[d.part]) add_part(d, d.part++);
    if (f == HIT_FRAME) queue_hit_event(int16_t(dragonn_target));
    if (f >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Ends its own slot so that it runs once. The joint is read only here, so the light and parts stay
// at that spot even if the target moves.
void fx_dragonn_setup(int32_t) {
    fx_end(fx_running_slot());
    const psx_svector at = skill_joint(dragonn_target);
    if (main_data *m = fx_add<main_data>(fx_dragonn_main)) {
        m->position = at;
        m->spin = SPIN;
        m->full = FULL;
        m->step = STEP;
        m->part = 0;
    }
    if (model_data *l = fx_add<model_data>(fx_dragonn_light)) {
        l->position = at;
        l->angle = 0;
        l->spin = LIGHT_SPIN;
        l->scale = 0;
        l->step = LIGHT_STEP;
    }
}

void begin_fx_dragonn(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    dragonn_target = fx_first_target(targets);
    fx_add_task(fx_dragonn_setup);
    fx_opening_sound(targets, OPENING_SOUND);
}

} // namespace

void load_fx_dragonn(void) {
    fx_load_module(&dragonn_handle, "blue/dragonn");
}

int32_t start_fx_dragonn(uint16_t targets, int32_t actor) {
    load_fx_dragonn();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_dragonn(targets, actor);
    return 0;
}
