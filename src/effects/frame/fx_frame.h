// What every effect module stands on: its task slots (one typed view of a slot's own bytes
// per task kind), the one safe task add, the loader of its file set, the begin's targets
// and placement, the two pause conventions of timelines and draw tasks, sprite tasks that
// play their table once, and the guarded rand remainder.
#pragma once

#include <cstdint>

// fx_strike_now and fx_strike_mask_now: the strike at once of a target whose task cannot
// be added, shared with the guarded start of every entry.
#include "battle/fx/dispatch.h"
#include "battle/fx/fx_slots.h"
#include "graphics/psx.h"

struct render_object;
struct spt_record;

// The two pools a module's tasks run in.
enum fx_pool : uint8_t {
    FX_EFFECT_POOL,
    FX_SEQUENCE_POOL,
};

// The slot of the task the pool is running: how a task finds its own record.
task_slot &fx_running_slot(fx_pool pool = FX_EFFECT_POOL);

// The one task add of the modules: the new task's slot with its counter and its own bytes
// and pointers cleared, or null (with a debug line) when the pool is full. A set-up writes
// through the result only when it is not null.
task_slot *fx_add_task(task_routine routine, fx_pool pool = FX_EFFECT_POOL);
// The same, handing back the task's own state of kind T.
template <class T> T *fx_add(task_routine routine, fx_pool pool = FX_EFFECT_POOL) {
    task_slot *s = fx_add_task(routine, pool);
    return s ? &slot_data<T>(*s) : nullptr;
}
// The running task's own state of kind T.
template <class T> T &fx_own(fx_pool pool = FX_EFFECT_POOL) {
    return slot_data<T>(fx_running_slot(pool));
}
// Ends the task of the slot.
inline void fx_end(task_slot &s) {
    s.word0 = -1;
}

// The module's loader: unless the battle's 3-D data is missing or the handle is set,
// loads the file rows of the module's registry row (key 0, life 1500) from its folder,
// through the loading thread's hand-over when it runs there. A folder the registry does
// not list loads nothing, with a debug line.
void fx_load_module(render_object **handle, const char *folder);

// The targets as a begin reads them.
constexpr int32_t FX_NO_TARGET = 10;
// The lowest set bit among bits 0-9; FX_NO_TARGET when none is set.
int32_t fx_first_target(uint32_t mask);
// 1 when the mask names an actor 0-9: an entry given none returns at once.
int32_t fx_has_targets(uint32_t mask);

// What the begin keeps: the mask and actor, the first target, the count, the targets'
// centre at height 0, the facing and the standard effect matrix.
struct fx_begin_state {
    uint16_t mask;
    int32_t actor;
    int32_t first;
    int32_t count;
    psx_svector centre;
    psx_svector angles; // (0, facing, 0)
    psx_matrix matrix;  // rotation of the angles, translation (0, 0, centre z)
};
// Fills the record; 0 (the record's mask and actor set, nothing else) when the mask names
// no actor 0-9.
int32_t fx_begin_targets(uint16_t mask, int32_t actor, fx_begin_state *out);
// 2048 (a half turn) when the point lies at a smaller z than the acting actor, else 0.
int16_t fx_facing_y(const psx_svector *centre, int32_t actor);
// The matrix turned by (0, facing, 0) about the point's height 0 and moved to (x, y, z).
void fx_place_matrix(int16_t facing, int32_t x, int32_t y, int32_t z, psx_matrix *out);
// The summons' placement: facing as above; the origin the centre's z moved by distance
// toward the far side of the caster's line (+distance when facing 2048, else -distance),
// x and y 0 or the centre's by keep_xy.
void fx_summon_origin(const psx_svector *centre, int32_t actor, int32_t distance, int32_t keep_xy,
                      psx_svector *angles, psx_matrix *out);
// The enemy attacks' facing: the angle of the x and z differences from a point to another.
int16_t fx_facing_toward(const psx_svector *from, const psx_svector *to);
// The draw-list task the packet drawers need first; -1 when the pool is full.
int16_t fx_begin_draw_list(void);
// The opening sound: one id with the pan of the targets (mask 0: the centre pan 64).
void fx_opening_sound(uint16_t mask, int32_t id);

// Timelines test the pause first: 1 while held, and the task returns before it acts.
int32_t fx_timeline_held(void);
// Draw tasks draw first, then advance: 0 while held (nothing counted); else counts the
// frame and ends the task once its counter reaches life. 1 when it advanced.
int32_t fx_draw_advance(task_slot &s, int32_t life);
// A sprite task that plays its table once: a missing table ends the task at once (it
// would wait for ever for a frame count it never gets); else as fx_draw_advance with the
// table's frame count as life.
int32_t fx_sprite_advance(task_slot &s, const spt_record *table);
// Frames of a sprite table, 0 for none.
int32_t fx_sprite_frames(const spt_record *table);

// value % n with n from data: n 0 gives 0 (no division by zero).
int32_t fx_safe_mod(int32_t value, int32_t n);
// rand() % n of the run-time generator with n from data: n 0 gives 0 (the number is drawn
// all the same, so that the sequence stays the same).
int32_t fx_rand_mod(int32_t n);
// The summons' choice between two scripts: bit 0x100 of rand set picks the first.
const void *fx_rand_pick(const void *first, const void *second);
