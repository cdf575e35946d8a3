// The played action as the scene sees it: the target list of the record being played,
// its masks and damage display entries, the hits that effects report, and the scene frame
// that runs the actors' scripts, the task pools, the effect events and the camera.
#pragma once

#include <cstdint>

constexpr int32_t TARGET_LIST_SIZE = 78;
constexpr uint8_t NO_DAMAGE_ENTRY = 255;

struct target_entry {
    uint8_t target;
    uint16_t result_flags;
    uint32_t result_word;
};

struct damage_entry {
    int16_t shown_value;
    int16_t show_flags;
    int16_t sound;
    int16_t hit_mark;
    int16_t value_index;
    int16_t result_index;
};

extern int8_t target_count;
extern target_entry target_list[TARGET_LIST_SIZE];
extern uint8_t damage_list[TARGET_LIST_SIZE];
extern damage_entry damage_entries[TARGET_LIST_SIZE];
extern int8_t effect_start_pending;

// One step of the scene's battle tick: stage, scripts, tasks, effect events, end checks,
// camera, idle scripts.
void battle_tick(void);
void run_effect_events(void);
void show_damage(int32_t actor);
void show_damage_indexed(int32_t actor, int32_t entry);
void actor_action_done(int32_t actor);
void build_target_masks(void);
// The first entry of the actor in damage_list, or -1.
int32_t damage_list_find(int32_t actor);
// The actors' scripts of one acting frame.
void run_party_scripts(void);
void run_enemy_scripts(void);
