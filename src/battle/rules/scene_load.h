// The battle scene: enemy kinds, the chosen formation's set-up, camera block and
// placements, the scene's attack records and the AI scripts, loaded from the scene archive
// "demo.bin". The archive is 8192-byte blocks, each starting with a table of u32 word
// offsets of its scenes; each scene is one gzip member of SCENE_SIZE bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/init/battle_records.h"

constexpr int32_t SCENE_BLOCK_SIZE = 8192;
constexpr int32_t SCENE_SIZE = 7808;
constexpr int32_t SCENE_KINDS = 3;
constexpr int32_t SCENE_FORMATIONS = 4;
constexpr int32_t SCENE_ATTACKS = 32;
constexpr int32_t SCENE_ATTACK_SIZE = 28;
constexpr int32_t SCENE_ATTACK_NAME_SIZE = 32;
constexpr int32_t SCENE_ENEMY_SIZE = 184;
constexpr int32_t SCENE_SETUP_SIZE = 20;
constexpr int32_t SCENE_CAMERA_SIZE = 48;
constexpr int32_t SCENE_PLACEMENT_SIZE = 16;
constexpr int32_t SCENE_FORMATION_AI_SIZE = 512;
constexpr int32_t SCENE_ENEMY_AI_SIZE = 4096;
constexpr int32_t SCENE_BLOCK_TABLE_SIZE = 64;
constexpr int32_t BATTLE_ID_FIRST = 492;
constexpr int32_t BATTLE_ID_LAST = 515;

// Byte offsets within an unpacked scene.
constexpr int32_t SCENE_AT_ENEMY_IDS = 0;
constexpr int32_t SCENE_AT_SETUP = 8;
constexpr int32_t SCENE_AT_CAMERA = 88;
constexpr int32_t SCENE_AT_FORMATIONS = 280;
constexpr int32_t SCENE_AT_ENEMIES = 664;
constexpr int32_t SCENE_AT_ATTACKS = 1216;
constexpr int32_t SCENE_AT_ATTACK_IDS = 2112;
constexpr int32_t SCENE_AT_ATTACK_NAMES = 2176;
constexpr int32_t SCENE_AT_FORMATION_AI = 3200;
constexpr int32_t SCENE_AT_ENEMY_AI = 3712;
static_assert(SCENE_AT_ENEMY_AI + SCENE_ENEMY_AI_SIZE == SCENE_SIZE);

// Byte offsets within an enemy record (the first 32 bytes are its name).
constexpr int32_t ENEMY_LEVEL = 32;
constexpr int32_t ENEMY_SPEED = 33;
constexpr int32_t ENEMY_LUCK = 34;
constexpr int32_t ENEMY_EVADE = 35;
constexpr int32_t ENEMY_ATTACK = 36;
constexpr int32_t ENEMY_DEFENSE = 37;
constexpr int32_t ENEMY_MAGIC_ATTACK = 38;
constexpr int32_t ENEMY_MAGIC_DEFENSE = 39;
constexpr int32_t ENEMY_ELEMENTS = 40;   // 8 element ids, 255 none
constexpr int32_t ENEMY_AFFINITIES = 48; // their 8 affinity kinds
constexpr int32_t ENEMY_ANIMATIONS = 56; // 16 bytes
constexpr int32_t ENEMY_ACTIONS = 72;    // 16 attack ids (u16)
constexpr int32_t ENEMY_CAMERAS = 104;   // 16 camera words (u16)
constexpr int32_t ENEMY_ITEM_RATES = 136;
constexpr int32_t ENEMY_ITEM_CODES = 140;
constexpr int32_t ENEMY_ATTACK_IDS = 148; // 3 u16, the first is the forced attack
constexpr int32_t ENEMY_AI_FLAGS = 154;
constexpr int32_t ENEMY_MP = 156;
constexpr int32_t ENEMY_AP = 158;
constexpr int32_t ENEMY_MORPH_ITEM = 160;
constexpr int32_t ENEMY_RESIST_CLASS = 162;
constexpr int32_t ENEMY_HP = 164;
constexpr int32_t ENEMY_EXP = 168;
constexpr int32_t ENEMY_MONEY = 172;
constexpr int32_t ENEMY_IMMUNITY = 176;
constexpr int32_t ENEMY_ACTION_COUNT = 16;
constexpr int32_t ENEMY_DROP_COUNT = 4;

// Set-up block: setup_flags bits and the layout bytes.
constexpr uint16_t SETUP_CAN_ESCAPE = 0x0004;
constexpr uint16_t SETUP_VICTORY_POSE = 0x0008;
constexpr uint16_t SETUP_PREEMPTIVE = 0x0010;

struct scene_setup_block {
    uint16_t stage_id;
    uint16_t next_battle; // 0xFFFF none
    uint16_t escape_start;
    uint16_t unused_6;
    uint16_t arena_battles[4]; // 0xFFFF none
    uint16_t setup_flags;
    uint8_t layout_byte;
    uint8_t scene_byte;
};

struct formation_placement {
    int16_t enemy_id; // -1 none; replaced by the kind 0-2 at set-up
    int16_t x, y, z;
    uint8_t row;
    uint8_t unused_9;
    uint16_t cover;
    uint32_t placement_flags;
};

// The loaded scene. The enemy records go into scene_enemy_records and the attack names
// into scene_name_table (the game texts read both).
struct battle_scene_data {
    uint16_t enemy_ids[SCENE_KINDS]; // 0xFFFF none
    scene_setup_block setup;
    uint8_t camera[SCENE_CAMERA_SIZE];
    formation_placement formation[BATTLE_FORMATION_SIZE];
    uint8_t attacks[SCENE_ATTACKS][SCENE_ATTACK_SIZE];
    uint16_t attack_ids[SCENE_ATTACKS];
    uint8_t formation_ai[SCENE_FORMATION_AI_SIZE];
    uint8_t enemy_ai[SCENE_ENEMY_AI_SIZE];
};
extern battle_scene_data battle_scene;

// The battle layout 0-5 mapped from the set-up block's layout byte.
extern uint8_t battle_layout;
extern uint16_t escape_counter;
extern uint16_t escape_counter_seen;
// 0 idle, 1 archive read and waiting for the callback, 2 copy.
extern int32_t scene_load_state;
extern int32_t scene_loaded;
// 1 when the last load failed (no archive, a bad block or member): the formation is then
// empty and the battle ends with an error outcome.
extern int32_t scene_load_failed;

// The enemy record of kind 0-2 (inside scene_enemy_records), null otherwise.
uint8_t *scene_enemy_record(int32_t kind);

// Loads the scene of `battle_id` (clamped into 492-515 with an error line). With no
// callback the load completes in one call and returns 1. With one, the archive is read in
// the first call and the callback is called once per call until it raises the action
// queue's done flag; its value is returned meanwhile, and the copy happens in the call
// after that (returning 1).
int32_t load_battle_scene(int32_t battle_id, int32_t (*callback)(void));
// The same load from an archive already in memory, in one call; 0 when it failed (the
// scene is then empty).
int32_t load_battle_scene_from(const uint8_t *archive, int32_t size, int32_t battle_id);
int32_t find_scene_block(int32_t scene);
int32_t scale_arena_stat(int32_t value);
// The layout of a set-up block's layout byte.
int32_t layout_of_byte(int32_t layout_byte);
// Reads one unpacked scene of `size` bytes into battle_scene, the enemy records and the
// attack names for `formation` 0-3; 1 on success, 0 (and nothing changed) when short.
int32_t copy_scene(const uint8_t *scene, int32_t size, int32_t formation);
// An empty scene: no enemies, no attacks, a zero set-up block.
void clear_battle_scene(void);
