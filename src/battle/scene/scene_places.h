// Where the scene puts its actors: the copy of the scene's formation with its enemy kinds
// compacted into model slots, the party's place tables by battle layout with the back-row
// step, the enemies' facings, and the order in which the party's models are loaded.
#pragma once

#include <cstdint>

constexpr int32_t SCENE_MODEL_SLOTS = 7;
constexpr int32_t FROG_MODEL_SLOT = 6;
constexpr int16_t NO_PARTY_MODEL = 200;
constexpr int32_t BACK_ROW_STEP = 516;

struct formation_copy_entry {
    int16_t model_slot; // kind index + 3 after compaction, -1 none
    int16_t x, y, z;
    int32_t flags;
};

struct party_place {
    int16_t x, y, z;
};

struct party_model_entry {
    int16_t model;
    int16_t slot;
};

extern int8_t enemy_kind_count;
extern int32_t enemy_kind_ids[3];
extern int8_t enemy_count;
extern formation_copy_entry formation_copy[6];
extern party_model_entry party_model_order[3];

// The working place tables (the back-row step changes them in place).
extern party_place party_places3[9][3];
extern party_place party_places2[9][2];
extern int16_t party_facings3[9][3];
extern int16_t party_facings2[9][2];
void restore_party_places(void);

// The scene copy from the loaded battle scene: kinds, counts and the formation.
void copy_scene_formation(void);
// Home positions and facings of the party slots; present[s] says whether slot s has a
// member and back_row[s] whether it stands in the back row.
struct party_placing {
    int16_t x, y, z;
    int16_t home_facing;
    int16_t facing;
};
void place_party(const int present[3], const int back_row[3], int32_t layout, int32_t request_id,
                 party_placing out[3]);
// The facing (home facing and facing) of an enemy standing at z.
void enemy_facing(int32_t layout, int32_t z, int16_t *home_facing, int16_t *facing);
// The party's model numbers in loading order (200 for an empty slot, loaded never).
void build_party_model_order(const uint8_t character_id[3], const uint8_t variant[3],
                             int32_t stage_id);
// The model file of a party model number 0-16, null otherwise.
const char *party_model_file(int32_t model);
