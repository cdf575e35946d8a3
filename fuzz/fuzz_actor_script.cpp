// A model header block of any bytes as the actor scripts' table: the first byte picks the
// actors, the idle script and the frame counts of the fake model's animations, and every
// actor runs its scripts with the task pools for a stretch of frames.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "battle/fx/task_pool.h"
#include "battle/init/battle_records.h"
#include "battle/models/battle_model.h"
#include "battle/scene/actor.h"
#include "battle/scene/actor_script.h"
#include "battle/scene/playback.h"
#include "polygon/anm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const uint8_t pick = data[0];
    std::vector<uint8_t> block(data + 1, data + size);
    anim anims[6] = {};
    anim *table[6];
    for (int i = 0; i < 6; i++) {
        anims[i].frame_count = 1 + (pick >> (i % 4) & 3) * 3;
        table[i] = i == 5 ? nullptr : &anims[i];
    }
    battle_model model{};
    model.header = block.data();
    model.header_size = int32_t(block.size());
    model.anim_count = 6;
    model.anims = table;
    model.limit_anim_count = 2;
    model.limit_anims = table;

    clear_battle_actors();
    reset_task_pools();
    reset_actor_script_state();
    reset_playback();
    memset(combatant_views, 0, sizeof combatant_views);
    battle_running = 1;
    acting_actor = 0;
    action_target = look_at_actor = uint8_t(pick & 1 ? ACTOR_TARGETS : 4);
    multi_target_flag = pick & 1;
    target_mask = 0x30;
    const actor_script_table scripts = actor_scripts_of(&model);
    for (int32_t a = 0; a < SCENE_ACTORS; a++) {
        actor_start_defaults(a, a < 3, 5);
        battle_actors[a].model = &model;
        battle_actors[a].script_id = int16_t(a == 0 ? pick >> 2 : a);
        combatant_views[a].pose = uint8_t(pick >> 4);
        actor_idle_script[a] = combatant_views[a].pose;
    }
    for (int frame = 0; frame < 120; frame++) {
        for (int32_t a = 0; a < SCENE_ACTORS; a++)
            run_actor_script(a, scripts);
        run_actor_tasks();
        run_sequence_tasks();
        run_effect_tasks();
    }
    reset_task_pools();
    clear_battle_actors();
    return 0;
}
