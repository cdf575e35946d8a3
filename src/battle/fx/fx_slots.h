// One accessor per slot kind: an effect task's own data lives in the 28 bytes after
// words 0 and 1 of its pool slot, the addresses it keeps in the slot's pointer cells.
#pragma once

#include <type_traits>

#include "battle/fx/task_pool.h"

template <class T> T &slot_data(task_slot &slot) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof slot.bytes &&
                  alignof(T) <= 4);
    return *reinterpret_cast<T *>(slot.bytes);
}

template <class T> T &effect_slot(int32_t slot) {
    return slot_data<T>(effect_tasks.slot[slot]);
}
template <class T> T &sequence_slot(int32_t slot) {
    return slot_data<T>(sequence_tasks.slot[slot]);
}
template <class T> T &actor_slot(int32_t slot) {
    return slot_data<T>(actor_tasks.slot[slot]);
}

// Ends the task of a slot of the effect or sequence pool.
inline void end_effect_task(int32_t slot) {
    effect_tasks.slot[slot].word0 = -1;
}
inline void end_sequence_task(int32_t slot) {
    sequence_tasks.slot[slot].word0 = -1;
}
