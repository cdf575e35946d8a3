// Walkmesh and encounter sections made of any bytes: the first half of the input is the
// walkmesh, the rest the encounter sets. A walkmesh that passes its check has actors
// walking on it for some steps, the player by the pad and a scripted actor to a target,
// with the encounter roll after the player's steps.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "field/field_file.h"
#include "field/walkmesh.h"
#include "main/orbs.h"
#include "menu/game_state.h"
#include "field_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 18)) return 0;
    size_t half = size / 2;
    std::vector<std::vector<uint8_t>> sections(9);
    sections[4].assign(data, data + half);
    sections[6].assign(data + half, data + size);
    std::vector<uint8_t> file;
    std::string error;
    if (!field_file_build(sections, &file, &error) ||
        !field_file_adopt(file.data(), uint32_t(file.size())))
        return 0;
    game_state_clear();
    field_request = {};
    memset(field_actors, 0, sizeof field_actors);
    field_request.map_scale = 512;
    field_request.actor_count = 3;
    field_request.dest_x = 0x7FFF;
    field_request.dest_triangle = uint16_t(half > 8 ? data[4] : 0);
    party_modifiers[1] = 32;
    field_encounter_counters[ENCOUNTER_ACCUMULATOR] = 0xF000;
    place_player();
    for (int i = 1; i < 3; i++) {
        field_actors[i] = field_actors[0];
        field_actors[i].move_mode = uint8_t(i == 1 ? 1 : 3);
        field_actors[i].target_x = field_actors[0].x + 200 * 4096;
        field_actors[i].target_y = field_actors[0].y - 100 * 4096;
        field_actors[i].path_steps = 5;
    }
    const uint16_t pads[] = {0x1000, 0x3000, 0x2000, 0x6040, 0x4000, 0xC000, 0x8000, 0x9008};
    for (int frame = 0; frame < 64; frame++)
        move_entities(pads[(frame / 8) % 8]);
    walkmesh_set(nullptr, 0);
    free_field_file();
    return 0;
}
