// The scene's formation copy, the party's place tables and the party model order.
#include "battle/scene/scene_places.h"

#include <cstring>

#include "battle/rules/scene_load.h"

// Turns the loaded scene's formation, the battle layout and the party's characters into model
// slots, positions, facings and a model loading order. The formation copy packs the enemy kinds in
// use to the front and numbers their models from slot 3. The party's places live in working tables
// that place_party shifts in place, so restore_party_places has to refill them before a new battle
// places its party, or the shifts of both battles add up. The model order sorts empty party slots
// to the end, where the loader stops.
int8_t enemy_kind_count;
int32_t enemy_kind_ids[3];
int8_t enemy_count;
formation_copy_entry formation_copy[6];
party_model_entry party_model_order[3];

party_place party_places3[9][3];
party_place party_places2[9][2];
int16_t party_facings3[9][3];
int16_t party_facings2[9][2];

namespace {

constexpr party_place FRONT3[3] = {{-1600, 0, 1700}, {0, 0, 1700}, {1600, 0, 1700}};
constexpr party_place FRONT2[2] = {{-1000, 0, 1700}, {1000, 0, 1700}};
// The row is the battle layout, the column the party slot. In layouts 3, 5, 6 and 7 slot 1 stands
// on the other side of z = 0 from slots 0 and 2, so its facing is the opposite one too.
constexpr party_place PLACES3[9][3] = {
    {FRONT3[0], FRONT3[1], FRONT3[2]},
    {FRONT3[0], FRONT3[1], FRONT3[2]},
    {{-1600, 0, -1700}, {0, 0, -1700}, {1600, 0, -1700}},
    {{-1000, 0, 2500}, {0, 0, -2500}, {1000, 0, 2500}},
    {{-1600, 0, -200}, {0, 0, 200}, {1600, 0, -200}},
    {{-1000, 0, 3500}, {0, 0, -3500}, {1000, 0, 3500}},
    {{-1000, 0, 4500}, {0, 0, -4500}, {1000, 0, 4500}},
    {{-1000, 0, -2500}, {0, 0, 2500}, {1000, 0, -2500}},
    {FRONT3[0], FRONT3[1], FRONT3[2]},
};
// The columns count the members present, not the party slots: place_party fills them in slot order
// when exactly two are there.
constexpr party_place PLACES2[9][2] = {
    {FRONT2[0], FRONT2[1]},
    {FRONT2[0], FRONT2[1]},
    {{-1000, 0, -1700}, {1000, 0, -1700}},
    {{0, 0, 2500}, {0, 0, -2500}},
    {{-1000, 0, -200}, {1000, 0, 200}},
    {{0, 0, 3500}, {0, 0, -3500}},
    {{0, 0, 4500}, {0, 0, -4500}},
    {{0, 0, 2500}, {0, 0, -2500}},
    {FRONT2[0], FRONT2[1]},
};
constexpr int16_t FACINGS3[9][3] = {{0, 0, 0},    {0, 0, 0},       {2048, 2048, 2048},
                                    {0, 2048, 0}, {0, 2048, 0},    {0, 2048, 0},
                                    {0, 2048, 0}, {2048, 0, 2048}, {0, 0, 0}};
constexpr int16_t FACINGS2[9][2] = {{0, 0},    {0, 0},    {2048, 2048}, {0, 2048}, {0, 2048},
                                    {0, 2048}, {0, 2048}, {0, 2048},    {0, 0}};

const char *const PARTY_FILES[17] = {
    "BRENK.DAT",    "DASKORN.DAT",  "ROVA.DAT",     "ILVERA.DAT",   "QUORV.DAT",   "URVA.DAT",
    "GASKU.DAT",    "HALVRIN.DAT",  "ZEB1.DAT",     "BRENK.DAT",    "ULMARIS.DAT", "DASKORN2.DAT",
    "DASKORN3.DAT", "DASKORN4.DAT", "HALVRIN2.DAT", "HALVRIN3.DAT", "HIBRENK.DAT"};

// The step leads backwards from where the member looks: with facing 0 from z 1700 to 2216, with
// facing 2048 from -1700 to -2216.
void back_row_step(party_place &p, int16_t facing) {
    p.z = int16_t(p.z + (facing == 0 ? BACK_ROW_STEP : -BACK_ROW_STEP));
}

} // namespace

// The working tables start as zeros and keep each back-row step taken, so this has to run before
// the party of a new battle is placed.
void restore_party_places(void) {
    memcpy(party_places3, PLACES3, sizeof party_places3);
    memcpy(party_places2, PLACES2, sizeof party_places2);
    memcpy(party_facings3, FACINGS3, sizeof party_facings3);
    memcpy(party_facings2, FACINGS2, sizeof party_facings2);
}

void copy_scene_formation(void) {
    enemy_kind_count = 0;
    enemy_count = 0;
    for (int32_t k = 0; k < 3; k++) {
        bool used = false;
        for (const formation_placement &f : battle_scene.formation)
            used = used || f.enemy_id == k;
        if (used) {
            enemy_kind_count++;
            // The stored id is the scene's enemy number plus 20; load_enemy_models takes the 20
            // off again.
            enemy_kind_ids[k] = battle_scene.enemy_ids[k] + 20;
        } else {
            enemy_kind_ids[k] = -1;
        }
    }
    for (int32_t i = 0; i < 6; i++) {
        const formation_placement &f = battle_scene.formation[i];
        // Only kinds 0-2 stand on the field; anything else is an empty entry.
        const int16_t kind = f.enemy_id >= 0 && f.enemy_id < 3 ? f.enemy_id : -1;
        if (kind >= 0) enemy_count++;
        formation_copy[i] = {kind, f.x, f.y, f.z, int32_t(f.placement_flags)};
    }
    // Compaction: the present kinds take the first model slots in their order.
    const bool missing0 = enemy_kind_ids[0] == -1, missing1 = enemy_kind_ids[1] == -1;
    // With kinds 0 and 2 in use, slot 2 drops to 1; with kind 2 alone both tests apply and it
    // drops to 0. The test for a slot above 0 spares kind 0, which stands before the gap.
    for (formation_copy_entry &e : formation_copy) {
        if (e.model_slot < 0) continue;
        if (missing0) e.model_slot--;
        if (missing1 && e.model_slot > 0) e.model_slot--;
    }
    // The ids are packed the same way as the slots, so that the first enemy_kind_count entries are
    // the ones to load and the rest are -1.
    int32_t ids[3] = {-1, -1, -1}, n = 0;
    for (int32_t k = 0; k < 3; k++)
        if (enemy_kind_ids[k] != -1) ids[n++] = enemy_kind_ids[k];
    memcpy(enemy_kind_ids, ids, sizeof ids);
    // Model slots 0 to 2 belong to the party, so packed kinds 0, 1 and 2 become slots 3, 4 and 5.
    for (formation_copy_entry &e : formation_copy)
        if (e.model_slot >= 0) e.model_slot = int16_t(e.model_slot + 3);
}

void place_party(const int present[3], const int back_row[3], int32_t layout, int32_t request_id,
                 party_placing out[3]) {
    if (layout < 0 || layout > 8) layout = 0;
    int32_t count = 0;
    for (int32_t s = 0; s < 3; s++)
        count += present[s] ? 1 : 0;
    // This changes the working table itself: a second call without a restore moves the same member
    // another 516.
    for (int32_t s = 0; s < 3; s++)
        if (present[s] && back_row[s])
            back_row_step(party_places3[layout][s], party_facings3[layout][s]);
    memset(out, 0, 3 * sizeof *out);
    if (count == 2) {
        // n counts members while s counts slots: with slots 0 and 2 present, slot 2 takes column
        // 1. The absent slot keeps the zeros of the memset.
        int32_t n = 0;
        for (int32_t s = 0; s < 3; s++) {
            if (!present[s]) continue;
            party_place &p = party_places2[layout][n];
            if (back_row[s]) back_row_step(p, party_facings2[layout][n]);
            out[s] = {p.x, p.y, p.z, party_facings2[layout][n],
                      int16_t(layout == 2 ? 0 : party_facings2[layout][n])};
            n++;
        }
        return;
    }
    for (int32_t s = 0; s < 3; s++) {
        const party_place &p = party_places3[layout][s];
        // A lone member stands in the middle, at x 0, but keeps the z and facing of its own slot.
        out[s] = {count == 1 ? int16_t(0) : p.x, p.y, p.z, party_facings3[layout][s],
                  party_facings3[layout][s]};
        // In layout 2 the party starts with facing 0 while its home facing stays 2048.
        if (layout == 2) {
            out[s].facing = 0;
        } else if (request_id == 982) {
            out[s].facing = 0;
            out[s].home_facing = 0;
        }
    }
}

void enemy_facing(int32_t layout, int32_t z, int16_t *home_facing, int16_t *facing) {
    int16_t f;
    if (layout == 1) {
        *home_facing = 2048;
        *facing = 0;
        return;
    }
    // In these layouts the enemies stand between the party's two sides and look outwards;
    // elsewhere they look towards z = 0. An enemy at z 1000 gets 2048 in layout 3 and 0 in layout
    // 0.
    if (layout == 3 || layout == 5 || layout == 6 || layout == 7)
        f = z >= 0 ? 2048 : 0;
    else
        f = z < 0 ? 2048 : 0;
    *home_facing = f;
    *facing = f;
}

void build_party_model_order(const uint8_t character_id[3], const uint8_t variant[3],
                             int32_t stage_id) {
    for (int16_t s = 0; s < 3; s++) {
        const uint8_t c = character_id[s];
        const uint8_t nibble = variant[s] & 0xF0;
        int16_t m;
        // The numbers index PARTY_FILES. Only characters 1 and 7 have variants by the high four
        // bits: character 1 with 0x20 gives 12, with an unlisted value plain 1.
        if (c == 255)
            m = NO_PARTY_MODEL;
        else if (c == 1)
            m = nibble == 0x10 ? 11 : nibble == 0x20 ? 12 : nibble == 0x30 ? 13 : 1;
        else if (c == 7)
            m = nibble == 0x10 ? 14 : nibble == 0x20 ? 15 : 7;
        else
            m = stage_id == 78 && c == 0 ? 16 : c;
        party_model_order[s] = {m, s};
    }
    // Two passes are enough to sort three entries, and 200 for an empty slot ends up behind the
    // file numbers. Models 3, 200, 12 in slots 0 to 2 become 3, 12, 200 with slots 0, 2, 1.
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < 2; i++)
            if (party_model_order[i + 1].model < party_model_order[i].model) {
                const party_model_entry t = party_model_order[i];
                party_model_order[i] = party_model_order[i + 1];
                party_model_order[i + 1] = t;
            }
}

const char *party_model_file(int32_t model) {
    return model >= 0 && model < 17 ? PARTY_FILES[model] : nullptr;
}
