// The magic family's modules (spells, enemy skills, items, thrown weapons).
#include "battle/fx/dispatch.h"
#include "effects/magic/magic.h"
#include "effects/registry.h"

namespace {

const render_file_entry FIRE_ROWS[] = {{0x2a39, 25, "FIRE00.TIM", "FI_A01.SPT", 0, 0},
                                       {0x2a39, 25, "FIRE01.TIM", nullptr, 0, 0}};
const fx_entry FIRE_ENTRIES[] = {{"start_fx_fire", start_fx_fire}};
const fx_reach FIRE_REACH[] = {
    {FX_AT_START, ITEM_TYPE, 53, 0},         {FX_AT_START, MAGIC_TYPE, 27, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 20, 0},       {FX_AT_PRELOAD, ITEM_TYPE, 53, 0},
    {FX_AT_PRELOAD, MAGIC_TYPE, 27, 0},      {FX_AT_PRELOAD, MONSTERMAG_TYPE, 30, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 41, 0}, {FX_AT_PRELOAD, MONSTERMAG_TYPE, 45, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 43, 0},      {FX_AT_PRELOAD, LIMIT_TYPE, 44, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 45, 0},      {FX_AT_PRELOAD, LIMIT_TYPE, 46, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 47, 0},      {FX_AT_PRELOAD, LIMIT_TYPE, 48, 0},
};
const int16_t FIRE_PRELOAD[] = {1};

template <class T, int N> constexpr int32_t count_of(const T (&)[N]) {
    return N;
}

} // namespace

const fx_module fx_magic_modules[] = {
    {"MAGIC/FIRE", FX_MAGIC, FIRE_ROWS, count_of(FIRE_ROWS), load_fx_fire, FIRE_ENTRIES,
     count_of(FIRE_ENTRIES), FIRE_REACH, count_of(FIRE_REACH), FIRE_PRELOAD,
     count_of(FIRE_PRELOAD)},
};
const int32_t fx_magic_module_count = count_of(fx_magic_modules);
