// The sample world map's vehicle and random battles.
#include "sample_wm_life.h"

#include <cstdio>

#include "bytes/bytes.h"
#include "sample.h"

uint16_t sample_wm_region_bits(int32_t x, int32_t z) {
    if (x >= SAMPLE_WM_BATTLES_X0 && x < SAMPLE_WM_BATTLES_X1 && z >= SAMPLE_WM_BATTLES_Z0 &&
        z < SAMPLE_WM_BATTLES_Z1)
        return uint16_t(SAMPLE_WM_BATTLE_REGION << 9);
    return 0;
}

std::vector<uint8_t> sample_wm_encounters(void) {
    // Region 1 lists no kind but grass (0) in slot 0: its record is 4.
    std::vector<uint8_t> out = wm_encounter_build({{SAMPLE_WM_BATTLE_REGION * 4, 0x0001}});
    uint8_t *record = &out[160 + SAMPLE_WM_BATTLE_REGION * 4 * 32];
    // Three normal battles of even weight (the weight above the id's ten bits); their
    // words together pass any roll.
    for (int i = 0; i < 3; i++)
        put_le16(record + 2 + 2 * i, uint16_t(22 << 10 | (SAMPLE_HALL_BATTLE + i)));
    return out;
}

std::string sample_wm_life_script(void) {
    char text[1024];
    snprintf(text, sizeof text,
             "# The vehicle stands south of the start; touched with confirm held it is\n"
             "# boarded, and once left it stays where it was left.\n"
             "script model %d 0\n"
             "  reset\n  push %d\n  push %d\n  cmd block\n"
             "  reset\n  push %d\n  push %d\n  cmd offset\n"
             "  return\n"
             "script model %d 4\n  cmd board\n  return\n",
             SAMPLE_WM_VEHICLE_MODEL, SAMPLE_WM_VEHICLE_X >> 13, SAMPLE_WM_VEHICLE_Z >> 13,
             SAMPLE_WM_VEHICLE_X & 0x1FFF, SAMPLE_WM_VEHICLE_Z & 0x1FFF, SAMPLE_WM_VEHICLE_MODEL);
    return text;
}
