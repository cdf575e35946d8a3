// Effect dispatch: the tables that turn a played action (its kind and id) into an effect
// module's loader and start entry, and the routines the actor scripts call to preload and
// start the action's effect. The effect modules fill the tables at start-up.
#pragma once

#include <cstdint>

// action_kind values.
enum : uint8_t {
    MAGIC_TYPE = 2,
    SUMMON_TYPE = 3,
    ITEM_TYPE = 4,
    FIXED_THROW_TYPE = 7,
    WEAPON_THROW_TYPE = 8,
    BLUE_TYPE = 13,
    LIMIT_TYPE = 20,
    MONSTERMAG_TYPE = 32,
};

// A loader fills its module's handle; a start entry starts its module's tasks.
using effect_loader = void (*)(void);
using effect_start = int32_t (*)(uint16_t targets, int32_t actor);

constexpr int32_t EFFECT_START_ROWS = 436;
constexpr int32_t EXTRA_EFFECT_START_ROWS = 152;
constexpr int32_t EFFECT_PRELOAD_ROWS = 322;
constexpr int32_t EFFECT_PRELOAD_INDEX = 540;
constexpr int32_t LIMIT_MODELS = 80;
constexpr int32_t FIXED_THROW_LOADER_ROW = 221;

extern effect_start effect_start_table[EFFECT_START_ROWS];
extern effect_start extra_effect_start_table[EXTRA_EFFECT_START_ROWS];
extern effect_loader effect_preload_table[EFFECT_PRELOAD_ROWS];
extern int16_t effect_preload_index[EFFECT_PRELOAD_INDEX];
// The limit-break animation set each limit id loads onto its actor, or null.
extern const char *limit_model_table[LIMIT_MODELS];
// The all-target forms of magic 29, 32, 35, 41 and 44.
extern effect_start start_fx_durma3, start_fx_klomet2, start_fx_thunder4, start_fx_bio4,
    start_fx_grav5;
extern effect_start start_fx_lastboss;
// Hits 1-7 of the limit effect that the actor script drives hit by hit.
constexpr int32_t LIMIT_HIT_STARTS = 7;
extern effect_start start_fx_rova1_hit[LIMIT_HIT_STARTS];
// Set before limit id 2's entry runs, for its module: 0 when the acting actor is the
// target of the action's third result, else 1.
extern uint8_t limit_variant_byte;
// The summon sequence keeps the result of the summon module's entry here. Every summon
// entry gives 0 and nothing reads it: it is kept because the sequence stores it.
extern int32_t summon_result;
// 1: the scripts preload on the thread; 0: no preloading, every start flushes first.
extern int32_t preload_enabled;

// A target whose task cannot be added is struck at once, with one debug line each.
void fx_strike_now(int32_t target);
void fx_strike_mask_now(uint16_t mask);

// Every start of an effect entry goes through here. When the first task the entry asks of
// the effect or the sequence pool is refused, and the entry itself struck no one at once,
// each target of bits 0-9 of the mask is named in the debug line and, unless the start
// gave it a hit already, struck at once: the battle would otherwise wait for hits that
// never come. A start whose tasks run is left alone (their hits come as the entry's own),
// and so is an empty mask.
int32_t start_effect_entry(effect_start entry, uint16_t targets, int32_t actor);
// How many strikes at once the last guarded start made (the entry's own or the guard's).
int32_t effect_entry_struck_at_once(void);

// Empties every table (the effect modules then fill theirs).
void clear_effect_tables(void);

// Where a kind's ids sit in the start table and the preload index; -1 when it has none.
int32_t effect_start_row(uint8_t kind, uint8_t id);
int32_t effect_preload_entry(uint8_t kind, uint8_t id);
// The loader row a preload of this action takes (0 none).
int32_t action_loader_row(uint8_t kind, uint8_t id, int32_t multi_target);

void preload_action_effect(int32_t actor);
void start_action_effect(int32_t actor);
void start_item_effect(int32_t actor);
void start_boss_death_effect(uint16_t targets);
