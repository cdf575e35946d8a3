// A per-target timeline pushes its launch point 500 units toward the target once, fires
// three bullets a frame for fifteen frames along that target's own aim and carries the hit
// (a timeline that cannot be added strikes its target at once). The muzzle and the hit
// sprites end at once without their tables.
#include "effects/enemy/mgbeam.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/aim_volley.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *mgbeam_handle;
psx_matrix mgbeam_aim[10];

namespace {

constexpr int32_t FIRE_SOUND = 101, LAUNCH_JOINT = 6, PUSH = 500;
// Frames of one target's timeline: it fires in 0 to 14, queues the hit in 15, the frame after the
// volley ends, and scatters hit sprites in 9 to 27, so some show before the hit counts.
constexpr int16_t MAIN_FRAMES = 40, VOLLEY_LAST = 14, HIT_AT = 15, HITS_FIRST = 9, HITS_LAST = 27;
constexpr int16_t BULLET_FRAMES = 7;
constexpr int32_t ROW_BULLET = 0, ROW_HIT = 1, ROW_MUZZLE = 2;
const psx_svector MUZZLE_ANGLES = {0, -1024, 0, 0};
const psx_svector BULLET_ANGLES = {-1024, 0, 0, 0};

void *mgbeam_cursor;
effect_sprite_draw muzzle_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw hit_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw bullet_model = {nullptr, 0, 0, 0, 0, 0};

struct shot_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t pad[4];       // words 10-13
    int16_t target;       // word 14: whose aim it follows
};

// An index outside 0 to 9 falls back to aim 0, so an odd target does not read past the table.
const psx_matrix &aim_of(int32_t target) {
    return mgbeam_aim[target >= 0 && target < 10 ? target : 0];
}

// The velocity was fixed when the bullet was added, but the model's direction is read from the
// target's aim at each draw, so a change to that aim turns bullets already in flight. Paused, a
// bullet is drawn without moving or ageing; otherwise it ends after seven frames.
void fx_mgbeam_bullet(int32_t) {
    task_slot &s = fx_running_slot();
    shot_data &d = fx_own<shot_data>();
    const psx_matrix local = volley_along_aim(aim_of(d.target), BULLET_ANGLES, 1280, d.position);
    limit_draw_model(&bullet_model, mgbeam_handle, ROW_BULLET, local, 0, &mgbeam_cursor);
    if (fx_paused()) return;
    d.position = {int16_t(d.position.x + d.velocity.x), int16_t(d.position.y + d.velocity.y),
                  int16_t(d.position.z + d.velocity.z), 0};
    fx_draw_advance(s, BULLET_FRAMES);
}

void fx_mgbeam_muzzle(int32_t) {
    task_slot &s = fx_running_slot();
    const shot_data &d = fx_own<shot_data>();
    const auto *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_MUZZLE, mgbeam_handle));
    // The frame number is taken modulo the table's length, so the table has to be there before it
    // is asked for its frames. fx_sprite_advance runs either way, and without a table it ends the
    // task.
    if (table) {
        psx_matrix m{};
        const psx_matrix local =
            volley_along_aim(aim_of(d.target), MUZZLE_ANGLES, 8192, d.position);
        psx_comp_matrix(fx_camera(), &local, &m);
        psx_set_rot_matrix(&m);
        psx_set_trans_matrix(&m);
        limit_draw_sprite(&muzzle_sprite, mgbeam_handle, ROW_MUZZLE,
                          fx_safe_mod(s.word1, fx_sprite_frames(table)), &mgbeam_cursor);
    }
    fx_sprite_advance(s, table);
}

// Pushed toward the camera by the target's size.
void fx_mgbeam_hit(int32_t) {
    task_slot &s = fx_running_slot();
    const shot_data &d = fx_own<shot_data>();
    effect_matrix_at(&d.position, 4096, -fx_world.actor_size(d.target));
    const spt_record *table =
        limit_draw_sprite(&hit_sprite, mgbeam_handle, ROW_HIT, s.word1, &mgbeam_cursor);
    fx_sprite_advance(s, table);
}

void add_shot(task_routine routine, const psx_svector &at, const psx_svector &velocity,
              int16_t target) {
    // A shot that gets no slot is just not seen; the hit is queued by the timeline and does not
    // depend on it.
    if (shot_data *p = fx_add<shot_data>(routine)) {
        p->position = at;
        p->velocity = velocity;
        p->target = target;
    }
}

void fx_mgbeam_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    hari_main_data &d = fx_own<hari_main_data>();
    // actor is the one that takes the hit here: it picks the aim, goes along with each hit sprite
    // as its target and is passed to queue_hit_event. target gives the place the hit sprites are
    // scattered about.
    psx_matrix &aim = mgbeam_aim[d.actor % 10];
    const int16_t f = s.word1;
    volley_frame(aim, d, f, PUSH, VOLLEY_LAST, fx_mgbeam_muzzle, fx_mgbeam_bullet, add_shot);
    if (f >= HITS_FIRST && f <= HITS_LAST)
        add_shot(fx_mgbeam_hit, blast_scatter(d.target, 400), {}, d.actor);
    if (f == HIT_AT) queue_hit_event(d.actor);
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_mgbeam_launch(int16_t target, int16_t actor) {
    volley_launch(fx_mgbeam_main, mgbeam_aim, target, actor, LAUNCH_JOINT);
}

void begin_fx_mgbeam(uint16_t targets, int32_t actor) {
    // The set is loaded before the timelines that draw from it are asked for. The sound is played
    // once for the attack, not once per target.
    load_fx_mgbeam();
    limit_for_each_target(targets, int16_t(actor), 4, fx_mgbeam_launch);
    fx_actor_sound(FIRE_SOUND, actor, 0);
}

} // namespace

void load_fx_mgbeam(void) {
    fx_load_module(&mgbeam_handle, "SPECIAL/MGBEAM");
}

int32_t start_fx_mgbeam(uint16_t targets, int32_t actor) {
    begin_fx_mgbeam(targets, actor);
    return 0;
}
