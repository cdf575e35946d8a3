// Each hit's flash starts from the level the entry set: one level shared by all the
// targets' flashes would go on falling below 0 after the first, and the later flashes'
// red would wrap to nearly full.
#include "effects/enemy/punch.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

render_object *punch_set;
// Both the number of steps a fist takes and the timeline frame of the hit, so the two stay
// together when it is changed.
int16_t punch_hit_frame = 6;
int16_t punch_both_fists;
int32_t punch_flash_level = 8;

namespace {

constexpr int32_t MAIN_LAST = 29, IMAGE_LAST = 3, FLASH_LAST = 3;
constexpr int32_t PUNCH_SOUND = 355, HIT_SOUND = 20;
constexpr int16_t FLASH_JOLT[4] = {80, -60, 40, -20};
const psx_svector TURN = {0, 2048, 0, 0};
effect_model_draw fist_record{};
// One drawing cursor for each fist, chosen by the model row.
void *punch_cursor[2];

struct main_task {
    int16_t pad[4];     // 2-5
    psx_svector target; // 6-9
    int16_t pad2[4];    // 10-13
    int16_t victim;     // 14
    int16_t actor;      // 15
};
struct fist_task {
    psx_svector position; // 2-5
    psx_svector velocity; // 6-9
    int16_t pad;          // 10
    int16_t row;          // 11
};
struct flash_task {
    int16_t level; // 2
};

// An image stays where the fist left it and fades over four frames. Its velocity serves only to
// aim the model, which the half turn in TURN swings round first.
void fx_punch_image(int32_t) {
    task_slot &s = fx_running_slot();
    const fist_task &f = fx_own<fist_task>();
    psx_matrix look{}, turn{}, local{}, m{};
    look_matrix(&f.velocity, &look);
    psx_rot_matrix_yxz(&TURN, &turn);
    psx_mul_matrix0(&look, &turn, &local);
    local.t[0] = f.position.x;
    local.t[1] = f.position.y;
    local.t[2] = f.position.z;
    psx_comp_matrix(fx_camera(), &local, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_set_far_color(0, 0, 0);
    fist_record.model = render_object_get_model(f.row, punch_set);
    // Only the mirror word's bits 0-2 are read: the module's 0x80 and 0x88 leave it plain.
    fist_record.mirror = s.word1 == 0 ? 0x80 : 0x88;
    // 0, 768, 1536 and 2304 on the four frames, taking the model toward the black far colour.
    fist_record.fade = int16_t(768 * s.word1);
    punch_cursor[f.row & 1] = draw_effect_model(&fist_record, nullptr, 12, punch_cursor[f.row & 1]);
    fx_draw_advance(s, IMAGE_LAST + 1);
}

// The fist itself draws nothing: on each step it leaves an image that copies its place, velocity
// and row. It moves before the copy, so the first image is already one step out.
void fx_punch_fist(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    fist_task &f = fx_own<fist_task>();
    f.position = {int16_t(f.position.x + f.velocity.x), int16_t(f.position.y + f.velocity.y),
                  int16_t(f.position.z + f.velocity.z), 0};
    if (fist_task *image = fx_add<fist_task>(fx_punch_image)) *image = f;
    if (++s.word1 >= punch_hit_frame) fx_end(s);
}

void fx_punch_flash(int32_t) {
    task_slot &s = fx_running_slot();
    flash_task &f = fx_own<flash_task>();
    // Levels 8, 6, 4 and 2 give reds of 128, 96, 64 and 32. The fill comes before the pause check,
    // so the colour stays up during a pause.
    fill_screen_colour(uint8_t(punch_flash_red(f.level)), 0, 0);
    if (fx_paused()) return;
    // The camera focus may be null. The frame test keeps the index within the four jolts.
    if (camera_script_out.focus && s.word1 < 4)
        camera_script_out.focus->y = int16_t(camera_script_out.focus->y + FLASH_JOLT[s.word1]);
    f.level = int16_t(f.level - 2);
    if (++s.word1 > FLASH_LAST) fx_end(s);
}

void launch_fist(const main_task &t, int32_t slot, int16_t row) {
    psx_svector at{};
    actor_joint_position(t.actor, fx_world.actor_joint(t.actor, slot), &at);
    // Guards the division against a hit frame of 0 or less. With 6 frames a gap of 1000 gives
    // steps of 166, ending 4 short of the target.
    const int32_t n = punch_hit_frame > 0 ? punch_hit_frame : 1;
    const psx_svector step = {int16_t((t.target.x - at.x) / n), int16_t((t.target.y - at.y) / n),
                              int16_t((t.target.z - at.z) / n), 0};
    if (fist_task *f = fx_add<fist_task>(fx_punch_fist)) *f = {at, step, 0, row};
    show_hit_mark_at_point(&at, 39, 0);
}

void fx_punch_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_task &t = fx_own<main_task>();
    // The fists start on frame 0 and take six steps, so they have arrived when the hit comes on
    // frame 6.
    if (s.word1 == 0) {
        launch_fist(t, 6, 0);
        if (punch_both_fists == 1) launch_fist(t, 7, 1);
    }
    if (s.word1 == punch_hit_frame) {
        // Only the level depends on the flash being added: the mark, the hit and the sound follow
        // even with no free slot.
        if (flash_task *f = fx_add<flash_task>(fx_punch_flash))
            f->level = int16_t(punch_flash_level);
        show_hit_mark_at_actor(t.victim, 58, 4096);
        queue_hit_event(t.victim);
        fx_actor_sound(HIT_SOUND, t.victim, 0);
    }
    if (++s.word1 > MAIN_LAST) fx_end(s);
}

void fx_punch_launch(int16_t target, int16_t actor) {
    main_task *t = fx_add<main_task>(fx_punch_main);
    if (!t) return;
    *t = {};
    // The aim point is read once, so a target that moves afterwards is not followed.
    actor_joint_position(target, fx_world.actor_joint(target, 0), &t->target);
    t->victim = target;
    t->actor = actor;
}

void begin_fx_punch(uint16_t mask, int32_t actor) {
    load_fx_punch();
    for_each_target_timed(mask, int16_t(actor), 4, fx_punch_launch);
    fx_actor_sound(PUNCH_SOUND, actor, 0);
}

} // namespace

int32_t punch_flash_red(int32_t level) {
    // The mask keeps the result to a byte: level 8 gives 128, while 16 would come round to 0.
    return (level * 16) & 255;
}

void load_fx_punch(void) {
    fx_load_module(&punch_set, "SPECIAL/PUNCH");
}

// Sends both fists. The hit frame and the fist choice are globals read when the timelines run, so
// they hold for all targets of the attack.
int32_t start_fx_punch_1(uint16_t targets, int32_t actor) {
    punch_cursor[0] = punch_cursor[1] = psx_get_prim_buffer();
    punch_hit_frame = 6;
    punch_both_fists = 1;
    load_fx_punch();
    punch_flash_level = 8;
    begin_fx_punch(targets, actor);
    return 0;
}

// The same attack with one fist, from joint slot 6 only.
int32_t start_fx_punch_2(uint16_t targets, int32_t actor) {
    punch_cursor[0] = punch_cursor[1] = psx_get_prim_buffer();
    punch_both_fists = 0;
    punch_flash_level = 8;
    punch_hit_frame = 6;
    begin_fx_punch(targets, actor);
    load_fx_punch();
    return 0;
}
