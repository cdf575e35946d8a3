// The stop flag is module-wide: the first target's hit ends every drop, also those the
// later targets' spurts go on adding (each lives one move).
#include "effects/enemy/magend.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *magend_set;
int16_t magend_stop;

namespace {

constexpr int32_t SPURT_FRAMES = 56;
const psx_svector SPURT = {0, 0, 100, 0};
effect_sprite_draw drop_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *magend_cursor;

struct spurt_task {
    int16_t pad[12]; // 2-13
    int16_t target;  // 14
    int16_t actor;   // 15
};
struct drop_task {
    psx_svector position; // 2-5
    psx_svector velocity; // 6-9
};

// Draws, then moves, so a drop added after the stop flag is set is still seen for one frame. The
// pull adds 3 to y each frame, positive y being down: a drop that leaves at -60 stops rising after
// 20 moves. One that passes below y = 0 ends.
void fx_magend_drop(int32_t) {
    task_slot &s = fx_running_slot();
    drop_task &d = fx_own<drop_task>();
    drop_record.table = static_cast<spt_record *>(render_object_get_sprite(0, magend_set));
    drop_record.page_batch = render_object_get_batch(0, magend_set);
    effect_matrix_at(&d.position, 512, 0);
    magend_cursor = draw_effect_sprite(&drop_record, nullptr, 12, magend_cursor);
    if (fx_paused()) return;
    d.velocity.y = int16_t(d.velocity.y + 3);
    d.position = {int16_t(d.position.x + d.velocity.x), int16_t(d.position.y + d.velocity.y),
                  int16_t(d.position.z + d.velocity.z), 0};
    if (d.position.y > 0 || magend_stop == 1) fx_end(s);
    s.word1++;
}

// Reads the joint afresh each frame, so the spurt follows its target.
void fx_magend_spurt(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const spurt_task &t = fx_own<spurt_task>();
    psx_svector joint{};
    actor_joint_position(t.target, fx_world.actor_joint(t.target, 0), &joint);
    const int16_t x = int16_t(joint.x + host_rand() % 200 - 100);
    const int16_t y = int16_t(joint.y + host_rand() % 200 - 100);
    const int16_t z = int16_t(joint.z + host_rand() % 200 - 100);
    // The turn about x, 350 to 849 or about 31 to 75 degrees, tips SPURT upward, giving a y speed
    // of roughly -51 to -96; the turn about y spreads the drops up to 22 degrees either way.
    const psx_svector angles = {int16_t(host_rand() % 500 + 350), int16_t(host_rand() % 500 - 250),
                                0, 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    psx_svector velocity{};
    psx_apply_matrix_sv(&m, &SPURT, &velocity);
    if (drop_task *d = fx_add<drop_task>(fx_magend_drop)) *d = {{x, y, z, 0}, velocity};
    // The hit hangs on the frame count and not on the drops, so it is queued even when no drop
    // could be added.
    if (++s.word1 >= SPURT_FRAMES) {
        queue_hit_event(t.target);
        magend_stop = 1;
        fx_end(s);
    }
}

void fx_magend_launch(int16_t target, int16_t actor) {
    if (spurt_task *t = fx_add<spurt_task>(fx_magend_spurt)) {
        *t = {};
        t->target = target;
        t->actor = actor;
    }
}

void begin_fx_magend(uint16_t mask, int32_t actor) {
    load_fx_magend();
    for_each_target_timed(mask, int16_t(actor), 4, fx_magend_launch);
}

} // namespace

void load_fx_magend(void) {
    fx_load_module(&magend_set, "SPECIAL/MAGEND");
}

int32_t start_fx_magend(uint16_t targets, int32_t actor) {
    magend_cursor = psx_get_prim_buffer();
    // Must be cleared before the first spurt: the last play leaves it at 1, which would end each
    // new drop after its first move.
    magend_stop = 0;
    begin_fx_magend(targets, actor);
    return 0;
}
