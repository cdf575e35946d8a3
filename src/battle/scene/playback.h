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
// The target of the played action's first result (15 none), set with its masks.
extern uint8_t primary_target;

// The end checks' markers (victory, defeat, escape): each holds END_MARKER_DONE once its
// check has run in this battle. The live camera reads the victory one.
constexpr uint8_t END_MARKER_DONE = 100;
extern uint8_t end_markers[3];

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

// The scene's copy of the rules' active mask, taken each tick.
extern uint16_t scene_active_mask;

// What the playback reaches of the effect side and the drawing: the event ring, the
// effect-loading thread's poll, the extra model's enter/leave (words: x, y, z at 1-3,
// facing at 8), the barrier's hit, and the scene's drawing of a tick. By default
// the effect ring, the effect-loading thread, the own effects and the scene drawing; tests
// put fakes in.
struct scene_playback_hooks {
    // 1 with the next event's code and its ten words, 0 when the ring is empty.
    int32_t (*pop_effect_event)(int32_t *code, int16_t words[10]);
    void (*poll_magic_thread)(void);
    void (*extra_model_event)(int32_t enter, const int16_t *words);
    void (*barrier_hit)(int32_t actor);
    // The stage and, by scene state, the actors' draw passes.
    void (*draw_actors)(void);
};
extern scene_playback_hooks playback_hooks;
void reset_playback_hooks(void);
// The played list's state for a new battle.
void reset_playback(void);
