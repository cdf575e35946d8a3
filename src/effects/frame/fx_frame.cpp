/*
 * Gives effect modules a common base over the task pools and the battle world. A begin turns the
 * target mask into a centre, facing and matrix; tasks are added with a cleared slot, find that
 * slot again through the pool's running index, and end by way of fx_end. Counting lives in the
 * slot's word1: fx_sprite_advance hands the table's frame count to fx_draw_advance, which stops
 * the task at that life.
 */
#include "effects/frame/fx_frame.h"

#include <cstring>

#include "battle/fx/effect_thread.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "dbg/dbg.h"
#include "effects/registry.h"
#include "graphics/shp.h"
#include "host/host_rand.h"

namespace {

constexpr int16_t HALF_TURN = 2048;
constexpr int32_t CENTRE_PAN = 64;
constexpr int32_t ONE_SOUND = 32;

} // namespace

task_slot &fx_running_slot(fx_pool pool) {
    return pool == FX_SEQUENCE_POOL ? sequence_tasks.slot[sequence_tasks.running]
                                    : effect_tasks.slot[effect_tasks.running];
}

task_slot *fx_add_task(task_routine routine, fx_pool pool) {
    const bool sequence = pool == FX_SEQUENCE_POOL;
    const int16_t i = sequence ? add_sequence_task(routine) : add_effect_task(routine);
    if (i < 0) {
        debug_print(sequence ? "EFFECT: SEQUENCE POOL FULL, TASK NOT STARTED \n"
                             : "EFFECT: EFFECT POOL FULL, TASK NOT STARTED \n");
        return nullptr;
    }
    task_slot &s = sequence ? sequence_tasks.slot[i] : effect_tasks.slot[i];
    // word1 is the counter fx_draw_advance compares with life, so a new task has to start it at 0.
    s.word1 = 0;
    memset(s.bytes, 0, sizeof s.bytes);
    s.pointer[0] = s.pointer[1] = nullptr;
    return &s;
}

void fx_load_module(render_object **handle, const char *folder) {
    if (!handle || *handle) return;
    const fx_module *m = fx_find_module(folder);
    if (!m) {
        debug_printf("EFFECT: NO MODULE FOR FOLDER %s \n", folder ? folder : "(null)");
        return;
    }
    load_effect_module(handle, m->folder, m->row_count, m->rows);
}

int32_t fx_first_target(uint32_t mask) {
    // Mask 0x28 has bits 3 and 5 set and gives 3; 0x400 has bit 10 alone and gives FX_NO_TARGET.
    for (int32_t i = 0; i < FX_NO_TARGET; i++)
        if (mask >> i & 1) return i;
    return FX_NO_TARGET;
}

int32_t fx_has_targets(uint32_t mask) {
    return (mask & 0x3FF) ? 1 : 0;
}

int16_t fx_facing_y(const psx_svector *centre, int32_t actor) {
    psx_svector pos{}, angles{};
    fx_world.actor_place(actor, &pos, &angles);
    return centre->z < pos.z ? HALF_TURN : 0;
}

void fx_place_matrix(int16_t facing, int32_t x, int32_t y, int32_t z, psx_matrix *out) {
    const psx_svector angles = {0, facing, 0, 0};
    psx_rot_matrix_yxz(&angles, out);
    out->t[0] = x;
    out->t[1] = y;
    out->t[2] = z;
}

int32_t fx_begin_targets(uint16_t mask, int32_t actor, fx_begin_state *out) {
    *out = {};
    out->mask = mask;
    out->actor = actor;
    // Set before the mask is tested, so a begin without targets still leaves FX_NO_TARGET here.
    out->first = fx_first_target(mask);
    if (!fx_has_targets(mask)) return 0;
    out->count = count_targets(mask);
    targets_centre(mask, &out->centre);
    out->angles = {0, fx_facing_y(&out->centre, actor), 0, 0};
    fx_place_matrix(out->angles.y, 0, 0, out->centre.z, &out->matrix);
    return 1;
}

void fx_summon_origin(const psx_svector *centre, int32_t actor, int32_t distance, int32_t keep_xy,
                      psx_svector *angles, psx_matrix *out) {
    const int16_t facing = fx_facing_y(centre, actor);
    *angles = {0, facing, 0, 0};
    // With the centre at z 1000 and distance 300, facing 2048 gives 1300 and facing 0 gives 700.
    const int32_t z = facing ? centre->z + distance : centre->z - distance;
    fx_place_matrix(facing, keep_xy ? centre->x : 0, keep_xy ? centre->y : 0, z, out);
}

int16_t fx_facing_toward(const psx_svector *from, const psx_svector *to) {
    // With x passed first, angle 0 points along +z and 1024, a quarter turn, along +x.
    return int16_t(psx_ratan2(to->x - from->x, to->z - from->z));
}

int16_t fx_begin_draw_list(void) {
    const int16_t slot = start_effect_draw_list();
    if (slot < 0) debug_print("EFFECT: EFFECT POOL FULL, NO DRAW LIST \n");
    return slot;
}

void fx_opening_sound(uint16_t mask, int32_t id) {
    play_effect_sound(ONE_SOUND, fx_has_targets(mask) ? pan_of_targets(mask) : CENTRE_PAN, id);
}

int32_t fx_timeline_held(void) {
    return fx_paused();
}

int32_t fx_draw_advance(task_slot &s, int32_t life) {
    if (fx_paused()) return 0;
    s.word1++;
    // Life 3 ends the task on its third unpaused frame, and life 0 on its first; both still return
    // 1.
    if (s.word1 >= life) fx_end(s);
    return 1;
}

int32_t fx_sprite_frames(const spt_record *table) {
    return table && table->header ? int32_t(shp_frame_count(table->header)) : 0;
}

int32_t fx_sprite_advance(task_slot &s, const spt_record *table) {
    if (!table) {
        fx_end(s);
        return 0;
    }
    // A table without a header counts 0 frames, so its task ends on the first unpaused call.
    return fx_draw_advance(s, fx_sprite_frames(table));
}

int32_t fx_safe_mod(int32_t value, int32_t n) {
    // The remainder keeps the sign of value: -7 with n 4 gives -3.
    return n == 0 ? 0 : value % n;
}

int32_t fx_rand_mod(int32_t n) {
    return fx_safe_mod(host_rand(), n);
}

const void *fx_rand_pick(const void *first, const void *second) {
    return (host_rand() & 0x100) ? first : second;
}
