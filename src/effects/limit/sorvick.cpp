// Per target: slashes start on runs 5, 15 and 26 of its timeline, each zooming in over
// four runs and holding until run 37, the hit; then each sends out eight afterimages on
// eight successive runs, k x 22.5 degrees turned and growing as they fade.
#include "effects/limit/sorvick.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"

render_object *sorvick_handle;

namespace {

constexpr int16_t RUN_HIT = 37;
constexpr int16_t AFTERIMAGES = 8;
constexpr int16_t AFTERIMAGE_RUNS = 8;
constexpr int16_t ZOOM_RUNS = 4;
constexpr int32_t SLASH_SOUND = 18;
constexpr int32_t LAST_SLASH_SOUND = 27;
constexpr int32_t HIT_SOUND = 33;

// The point and push are found once when the effect is spawned and passed on by copy, so the
// slashes do not follow a target that moves.
struct main_data {
    int16_t target; // slot byte 4
    int16_t pad;
    psx_svector point; // 8-15
    int16_t pad2[4];
    int16_t push; // 24
};
// The slash's and the afterimage's own bytes; their table and batch sit in the slot's
// pointer cells, word 0 holds the main run a slash began on or an afterimage's number.
struct slash_data {
    int16_t pad[2];
    psx_svector point; // 8-15
    int16_t pad2[4];
    int16_t push; // 24
};

void *sorvick_cursor;

// Draws frame 0 from the table and batch in the slot's pointer cells, which have to be filled in
// before the task first runs.
void draw_frame0(task_slot &s, uint8_t shade) {
    effect_sprite_draw d = {static_cast<spt_record *>(s.pointer[0]),
                            static_cast<prim_batch *>(s.pointer[1]),
                            shade,
                            shade,
                            shade,
                            0,
                            0,
                            nullptr};
    sorvick_cursor = draw_effect_sprite(&d, nullptr, 12, sorvick_cursor);
}

void fx_sorvick_afterimage(int32_t) {
    task_slot &s = fx_running_slot();
    const slash_data &d = slot_data<slash_data>(s);
    const int32_t k = s.word0;
    const int32_t c = s.word1;
    // Grows with the afterimage's number, not its age: number 0 is full size, 4 gives 18431 and 7
    // gives 29183, about seven times.
    const int32_t scale = 4096 + ((28671 * k) >> 3);
    const psx_svector turn = {0, 0, int16_t(256 * k), 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&turn, &m);
    const psx_vector columns = {scale, scale, scale};
    psx_scale_matrix(&m, &columns);
    effect_matrix_into(&d.point, d.push, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    // Drops by 16 each run. Number 0 starts at 128 and lasts eight runs; number 7 starts with a
    // count of 5, so it begins at 48 and lasts three.
    draw_frame0(s, uint8_t(128 - 16 * c));
    if (fx_paused()) return;
    s.word1++;
    if (s.word1 >= AFTERIMAGE_RUNS) fx_end(s);
}

void fx_sorvick_slash(int32_t) {
    task_slot &s = fx_running_slot();
    const slash_data d = slot_data<slash_data>(s);
    const int32_t start = s.word0;
    const int32_t a = s.word1;
    render_object_get_sprite(0, sorvick_handle);
    // Rebuilt from the starting run because the main task is gone after the hit. The third slash,
    // begun on 26, reaches run 37 at its own count of 11.
    const int32_t run = a + start; // the main task's run
    if (a < ZOOM_RUNS) {
        // The scale goes 16384, 13312, 10240, 7168 and then settles at 4096, while the shade
        // climbs 0, 32, 64, 96 to 128.
        effect_matrix_at(&d.point, 16384 - 3072 * a, d.push);
        draw_frame0(s, uint8_t(32 * a));
    } else if (run < RUN_HIT) {
        effect_matrix_at(&d.point, 4096, d.push);
        draw_frame0(s, 128);
    } else if (run < RUN_HIT + AFTERIMAGES) {
        // The slash itself is no longer drawn from here on. The run stands still during a pause,
        // so without this test the same afterimage would be added again every frame.
        if (!fx_paused()) {
            const int16_t k = int16_t(run - RUN_HIT);
            if (task_slot *t = fx_add_task(fx_sorvick_afterimage)) {
                slot_data<slash_data>(*t) = d;
                t->pointer[0] = s.pointer[0];
                t->pointer[1] = s.pointer[1];
                // The later, larger afterimages begin part-way through their fade: 3 * 4 / 4 = 3
                // for number 4.
                t->word0 = k;
                t->word1 = int16_t(3 * k / 4);
            }
        }
    } else {
        fx_end(s);
        return;
    }
    if (!fx_paused()) s.word1++;
}

// The run passed in must be the main task's current one, since the slash works out its hold and
// its afterimages from it. With no free task this slash is left out and the hit still comes.
void add_slash(const main_data &d, int32_t row, int16_t run) {
    task_slot *t = fx_add_task(fx_sorvick_slash);
    if (!t) return;
    slash_data &sd = slot_data<slash_data>(*t);
    sd.point = d.point;
    sd.push = d.push;
    t->pointer[0] = render_object_get_sprite(row, sorvick_handle);
    t->pointer[1] = render_object_get_batch(row, sorvick_handle);
    t->word0 = run;
}

void fx_sorvick_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data d = slot_data<main_data>(s);
    switch (s.word1) {
    case 5:
        add_slash(d, 0, 5);
        break;
    // The sounds on 9, 19 and 30 fall four runs after the slashes begun on 5, 15 and 26, as each
    // finishes its zoom.
    case 9:
    case 19:
        limit_sound_at(SLASH_SOUND, &d.point);
        break;
    case 15:
        add_slash(d, 1, 15);
        break;
    case 26:
        add_slash(d, 2, 26);
        break;
    case 30:
        limit_sound_at(LAST_SLASH_SOUND, &d.point);
        break;
    case RUN_HIT:
        queue_hit_event(d.target);
        limit_sound_at(HIT_SOUND, &d.point);
        // Ending here does not cut the slashes short; they go on by their own counts to send out
        // the afterimages.
        fx_end(s);
        return;
    default:
        break;
    }
    s.word1++;
}

void fx_sorvick_spawn(int16_t target, int16_t) {
    main_data *d = fx_add<main_data>(fx_sorvick_main);
    if (!d) {
        // With no timeline to queue the hit on run 37, the target is struck straight away.
        limit_strike_now(target);
        return;
    }
    d->target = target;
    limit_hit_point(target, &d->point);
    d->push = limit_hit_push(target);
}

} // namespace

void load_fx_sorvick(void) {
    fx_load_module(&sorvick_handle, "LIMIT/SORVICK");
}

int32_t start_fx_sorvick(uint16_t targets, int32_t actor) {
    load_fx_sorvick();
    limit_for_each_target(targets, int16_t(actor), 0, fx_sorvick_spawn);
    return 0;
}
