// A per-target timeline pushes its launch point 500 units toward the target once, fires
// three bullets a frame for fifteen frames along that target's own aim and carries the hit
// (a timeline that cannot be added strikes its target at once). The muzzle and the hit
// sprites end at once without their tables.
#include "effects/enemy/mgbeam.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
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
constexpr int16_t MAIN_FRAMES = 40, VOLLEY_LAST = 14, HIT_AT = 15, HITS_FIRST = 9, HITS_LAST = 27;
constexpr int16_t BULLET_FRAMES = 7, FLIGHT_STEPS = 8;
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

const psx_matrix &aim_of(int32_t target) {
    return mgbeam_aim[target >= 0 && target < 10 ? target : 0];
}

// A point of the aim's frame in the world.
psx_svector on_aim(const psx_matrix &aim, int32_t x, int32_t y, int32_t z) {
    const psx_svector local = {int16_t(x), int16_t(y), int16_t(z), 0};
    psx_svector turned{};
    psx_apply_matrix_sv(&aim, &local, &turned);
    return {int16_t(turned.x + aim.t[0]), int16_t(turned.y + aim.t[1]),
            int16_t(turned.z + aim.t[2]), 0};
}

// The aim turned by the angles, scaled, at the point.
psx_matrix along_aim(const psx_matrix &aim, const psx_svector &angles, int32_t scale,
                     const psx_svector &at) {
    psx_matrix turn{}, local{};
    psx_rot_matrix_yxz(&angles, &turn);
    psx_mul_matrix0(&aim, &turn, &local);
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix(&local, &s);
    local.t[0] = at.x, local.t[1] = at.y, local.t[2] = at.z;
    return local;
}

void fx_mgbeam_bullet(int32_t) {
    task_slot &s = fx_running_slot();
    shot_data &d = fx_own<shot_data>();
    const psx_matrix local = along_aim(aim_of(d.target), BULLET_ANGLES, 1280, d.position);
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
    if (table) {
        psx_matrix m{};
        const psx_matrix local = along_aim(aim_of(d.target), MUZZLE_ANGLES, 8192, d.position);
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
    psx_matrix &aim = mgbeam_aim[d.actor % 10];
    const int16_t f = s.word1;
    if (f == 0) {
        aim.t[0] = d.start.x, aim.t[1] = d.start.y, aim.t[2] = d.start.z;
        d.start = on_aim(aim, 0, 0, PUSH);
        add_shot(fx_mgbeam_muzzle, d.start, {}, d.actor);
    }
    if (f <= VOLLEY_LAST) {
        aim.t[0] = d.start.x, aim.t[1] = d.start.y, aim.t[2] = d.start.z;
        const psx_svector step = {int16_t((d.target.x - d.start.x) / FLIGHT_STEPS),
                                  int16_t((d.target.y - d.start.y) / FLIGHT_STEPS),
                                  int16_t((d.target.z - d.start.z) / FLIGHT_STEPS), 0};
        // Three 120 degrees apart on a circle of 128 about the launch line, turning 45
        // degrees a frame.
        for (int32_t i = 0; i < 3; i++) {
            const int32_t a = 512 * f + 1365 * i;
            const int32_t lag = host_rand() % 100 - 50;
            add_shot(fx_mgbeam_bullet, on_aim(aim, psx_rcos(a) >> 5, psx_rsin(a) >> 5, lag), step,
                     d.actor);
        }
    }
    if (f >= HITS_FIRST && f <= HITS_LAST)
        add_shot(fx_mgbeam_hit, blast_scatter(d.target, 400), {}, d.actor);
    if (f == HIT_AT) queue_hit_event(d.actor);
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_mgbeam_launch(int16_t target, int16_t actor) {
    hari_launch(fx_mgbeam_main, target, actor, LAUNCH_JOINT);
    // The aim along an eighth of the way, built whether or not the timeline could start.
    const psx_svector start = blast_joint_slot(actor, LAUNCH_JOINT);
    const psx_svector aim_point = blast_joint_slot(target, 0);
    const psx_svector toward = {int16_t((aim_point.x - start.x) / 8),
                                int16_t((aim_point.y - start.y) / 8),
                                int16_t((aim_point.z - start.z) / 8), 0};
    look_matrix(&toward, &mgbeam_aim[target % 10]);
}

void begin_fx_mgbeam(uint16_t targets, int32_t actor) {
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
