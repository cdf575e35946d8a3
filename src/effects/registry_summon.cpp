// The summon modules: one a summon id, each with its data folder, its file rows and the
// places the battle reaches it from. The summon sequence reaches every module by its own
// id: a summon id without one would hide the party and wait for a creature that never
// comes.
#include <iterator>

#include "effects/registry.h"
#include "effects/summon/bristam.h"
#include "effects/summon/gorven.h"
#include "effects/summon/greldon.h"
#include "effects/summon/greldon2.h"
#include "effects/summon/greldon3.h"
#include "effects/summon/hardeath.h"
#include "effects/summon/kesp.h"
#include "effects/summon/morv1.h"
#include "effects/summon/morv2.h"
#include "effects/summon/oxu.h"
#include "effects/summon/pelo.h"
#include "effects/summon/selm.h"
#include "effects/summon/solka.h"
#include "effects/summon/velun.h"
#include "effects/summon/velun2.h"
#include "effects/summon/vorne.h"
#include "effects/summon/wardens.h"
#include "effects/summon/wirbo.h"

namespace {

// SUMMON/VELUN
const render_file_entry fx_summon_velun_rows[] = {
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_X1.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_X2.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_X3.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_X4.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_X5.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_X6.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_X7.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_X8.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_X9.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_10.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_11.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_12.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_13.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_14.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_15.SPT", 0, 0},
    {0x2a39, 25, "VELUNB00.TIM", "SMOKE_16.SPT", 0, 0},
    {0x2a39, 25, "VELUNB01.TIM", "STARS.SPT", 0, 0},
    {0x2a3c, 25, "VELUNB03.TIM", "EYE_1.SPT", 0, 0},
    {0x2a3c, 25, "BOOM_A.TIM", "SMOKE_X1.SPT", 0, 0},
};
// An entry pairs the start function's name, as text, with its address. The two are written
// separately, so a rename has to change both. SMOKE_X1.SPT stands twice in the rows above, at row
// 0 with VELUNB00.TIM and at row 18 with BOOM_A.TIM, so a picture name alone does not identify a
// row.
const fx_entry fx_summon_velun_entries[] = {{"start_fx_velun", start_fx_velun}};
// Two ways in: the summon sequence and the preload, both with the summon id, here 0, in the third
// column. The preload line also has SUMMON_TYPE in the second column. The id has to agree in both
// lines, so that what is preloaded is the module that the summon starts.
const fx_reach fx_summon_velun_reach[] = {
    {FX_AT_SUMMON, 0, 0, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 0, 0},
};
// A list of one number is still an array, because the module table takes its length with
// std::size. C++ has no arrays of length zero, so an empty list could not be written this way.
const int16_t fx_summon_velun_preload[] = {189};

// SUMMON/PELO
const render_file_entry fx_summon_pelo_rows[] = {
    {0x00b1, 50, "ICE_1.RSD", nullptr, 0, 0},        {0x00b1, 50, "ICE_2.RSD", nullptr, 0, 0},
    {0x00b1, 50, "ICE_3.RSD", nullptr, 0, 0},        {0x00b1, 50, "ISE_4.RSD", nullptr, 0, 0},
    {0x00b1, 200, "PARTIC_1.RSD", nullptr, 0, 0},    {0x00b1, 200, "PARTIC_2.RSD", nullptr, 0, 0},
    {0x00b1, 200, "SPOT_1.RSD", nullptr, 0, 0},      {0x40b1, 200, "STOME_1.RSD", nullptr, 0, 0},
    {0x40b1, 200, "STOME_2.RSD", nullptr, 0, 0},     {0x2a39, 25, "PELO02.TIM", "KIRA_1.SPT", 0, 0},
    {0x2a39, 25, "PELO03.TIM", "SMOKE_1.SPT", 0, 0}, {0x2a39, 25, "PELO02.TIM", "SNOW_1.SPT", 0, 0},
    {0x7c3c, 25, "WATER1.TIM", nullptr, 0, 0},       {0x7c39, 25, "WATER1.TIM", nullptr, 0, 0},
};
// The rows above stand two to a line and count from left to right: ICE_1 is 0, ICE_2 is 1, ICE_3
// is 2, and so on to WATER1.TIM at 12 and 13. Those last two name the same file under two codes,
// and each takes a row number of its own.
const fx_entry fx_summon_pelo_entries[] = {{"start_fx_pelo", start_fx_pelo}};
// Id 1 is written out in both lines and not taken from the module's position in fx_summon_modules,
// so moving the module in that table leaves these ids as they are.
const fx_reach fx_summon_pelo_reach[] = {
    {FX_AT_SUMMON, 0, 1, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 1, 0},
};
// The number does not follow from the summon id. Ids 1 to 4 have 42, 41, 40 and 39, falling while
// the id rises, so it has to be listed for each module.
const int16_t fx_summon_pelo_preload[] = {42};

// SUMMON/OXU
const render_file_entry fx_summon_oxu_rows[] = {
    {0x00b1, 75, "CIRCLE.RSD", nullptr, 0, 0},
    {0x00b1, 75, "FLAME_2.RSD", nullptr, 0, 0},
    {0x00b1, 100, "FLAME_1.RSD", nullptr, 0, 0},
    {0x00b1, 500, "RING_1.RSD", nullptr, 0, 0},
    {0x6a39, 25, "OXULAN00.TIM", "FLAME_A.SPT", 0, 0},
    {0x6a39, 25, "OXULAN00.TIM", "FLAME_B.SPT", 0, 0},
    {0x6a39, 25, "OXULAN00.TIM", "FLAME_C.SPT", 0, 0},
    {0x6a39, 25, "OXULAN00.TIM", "FLAME_D.SPT", 0, 0},
    {0x6a39, 25, "OXULAN00.TIM", "FLAME_E.SPT", 0, 0},
    {0x6a39, 25, "OXULAN01.TIM", "FLAME_F.SPT", 0, 0},
    {0x6a39, 25, "OXULAN01.TIM", "FLAME_G.SPT", 0, 0},
    {0x6a39, 25, "OXULAN01.TIM", "FLAME_H.SPT", 0, 0},
    {0x6a39, 25, "OXULAN01.TIM", "FLAME_I.SPT", 0, 0},
    {0x00b1, 200, "EXP_2.RSD", nullptr, 0, 0},
    {0x2a39, 25, "OXULAN03.TIM", "SMOKE_1.SPT", 0, 0},
    {0xfc3c, 25, "FLAME_1.TIM", nullptr, 0, 0},
    {0xfc39, 25, "FLAME_1.TIM", nullptr, 0, 0},
    {0xf83c, 25, "FLAME_1.TIM", nullptr, 0, 0},
    {0xf839, 25, "FLAME_1.TIM", nullptr, 0, 0},
    {0x7c3c, 25, "GRAUND.TIM", nullptr, 0, 0},
    {0x7c39, 25, "GRAUND.TIM", nullptr, 0, 0},
    {0x783c, 25, "GRAUND.TIM", nullptr, 0, 0},
    {0x7839, 25, "GRAUND.TIM", nullptr, 0, 0},
};
const fx_entry fx_summon_oxu_entries[] = {{"start_fx_oxu", start_fx_oxu}};
// The first column tells the two places apart. A line with the wrong place but the right id would
// still compile.
const fx_reach fx_summon_oxu_reach[] = {
    {FX_AT_SUMMON, 0, 2, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 2, 0},
};
// The number sits in a named array because the module row stores a pointer and a count. The array
// has static storage, so that pointer stays valid for the whole run.
const int16_t fx_summon_oxu_preload[] = {41};

// SUMMON/KESP
const render_file_entry fx_summon_kesp_rows[] = {
    {0xf83c, 25, "KESP00.TIM", nullptr, 0, 0},
    {0xf839, 25, "KESP00.TIM", nullptr, 0, 0},
    {0x00b4, 25, "STONE_1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "STONE_1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "STONE_2.RSD", nullptr, 0, 0},
    {0x2a39, 25, "KESP01.TIM", "SMOKE_1.SPT", 0, 0},
    {0xf83c, 25, "KESP02.TIM", nullptr, 0, 0},
    {0xf839, 25, "KESP02.TIM", nullptr, 0, 0},
    {0xf83c, 25, "KESP03.TIM", nullptr, 0, 0},
    {0xf839, 25, "KESP03.TIM", nullptr, 0, 0},
    {0xaa39, 25, "KESP00.TIM", "HOUDEN_2.SPT", 0, 0},
    {0xf83c, 25, "KESP00.TIM", nullptr, 0, 0},
    {0xf839, 25, "KESP00.TIM", nullptr, 0, 0},
    {0x2a39, 25, nullptr, "JO_C04.SPT", 0, 0},
    {0x7c3c, 25, "ROCK.TIM", nullptr, 0, 0},
    {0x7c39, 25, "ROCK.TIM", nullptr, 0, 0},
    {0x783c, 25, "ROCK.TIM", nullptr, 0, 0},
    {0x7839, 25, "ROCK.TIM", nullptr, 0, 0},
};
// Rows 11 and 12 repeat rows 0 and 1 exactly. Taking the repeats out would move every later row up
// by two, JO_C04.SPT from 13 to 11 and the four ROCK.TIM rows from 14-17 to 12-15, so any code
// that counts rows would have to change with them.
const fx_entry fx_summon_kesp_entries[] = {{"start_fx_kesp", start_fx_kesp}};
// A block copied for a new module brings its old id along in two lines. Both need the new id,
// since the compiler accepts two modules that claim the same one.
const fx_reach fx_summon_kesp_reach[] = {
    {FX_AT_SUMMON, 0, 3, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 3, 0},
};
// int16_t is also the element type that fx_module_of in registry_rows.h asks for, so a list like
// this one fits either way of building a module row.
const int16_t fx_summon_kesp_preload[] = {40};

// SUMMON/GORVEN
const render_file_entry fx_summon_gorven_rows[] = {
    {0x00b1, 200, "GROUND_3.RSD", nullptr, 0, 0},
    {0x2a39, 25, nullptr, "KEMU_1.SPT", 0, 0},
    {0x2a39, 25, "GORVE.TIM", "SMOKE_1.SPT", 0, 0},
};
// The shortest file list of the summons, with three rows. Row 1, KEMU_1.SPT, has a null picture
// file, so code that walks the rows cannot take the third column for granted, nor the fourth,
// which is null for GROUND_3.RSD at row 0.
const fx_entry fx_summon_gorven_entries[] = {{"start_fx_gorven", start_fx_gorven}};
// The count is taken from the array, so a further place could be added here without touching
// fx_summon_modules.
const fx_reach fx_summon_gorven_reach[] = {
    {FX_AT_SUMMON, 0, 4, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 4, 0},
};
const int16_t fx_summon_gorven_preload[] = {39};

// SUMMON/morv2
const render_file_entry fx_summon_morv2_rows[] = {
    {0x00b6, 200, "iwa.rsd", nullptr, 0, 0},
    {0xaa39, 200, "sky_2.tim", "sky_2.spt", 0, 0},
    {0xaa39, 200, "moon_1.tim", "moon_1.spt", 0, 0},
    {0xaa39, 200, "kiri_2.tim", "kiri_2.spt", 0, 0},
    {0xaa39, 200, nullptr, "smoke.spt", 0, 0},
};
// The four picture rows, 1 to 4, share one code and one number in the second column although
// smoke.spt at row 4 names no TIM. The missing file shows in the null pointer and not in the code.
const fx_entry fx_summon_morv2_entries[] = {{"start_fx_morv2", start_fx_morv2}};
// morv2 has id 5 and morv1 has id 17, so the digit in the name gives neither the id nor the order
// in the table.
const fx_reach fx_summon_morv2_reach[] = {
    {FX_AT_SUMMON, 0, 5, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 5, 0},
};
// morv2 has 252 and morv1 has 253. The numbers are neighbours although the ids are twelve apart.
const int16_t fx_summon_morv2_preload[] = {252};

// SUMMON/selm
const render_file_entry fx_summon_selm_rows[] = {
    {0x00b1, 100, "water_1.rsd", nullptr, 0, 0},       {0x00b4, 100, "wave_1.rsd", nullptr, 0, 0},
    {0x00b1, 100, "wave_22.rsd", nullptr, 0, 0},       {0x00b4, 500, "test.rsd", nullptr, 0, 0},
    {0x00b4, 100, "108.rsd", nullptr, 0, 0},           {0x00b1, 100, "108.rsd", nullptr, 0, 0},
    {0xaa39, 100, "wavehit.tim", "wavehit.spt", 0, 0}, {0xaa39, 1, "water.TIM", nullptr, 0, 0},
    {0xf839, 1, "WATER_1.TIM", nullptr, 0, 0},
};
// 108.rsd fills rows 4 and 5, once under 0x00b4 and once under 0x00b1. water.TIM at row 7 has the
// same code as wavehit.tim at row 6 but no SPT beside it, so 0xaa39 does not promise that the
// fourth column is set.
const fx_entry fx_summon_selm_entries[] = {{"start_fx_selm", start_fx_selm}};
// These lines know the module by id alone. Its folder, loader and start function come from the row
// in fx_summon_modules that points here, which is at index 6 as well.
const fx_reach fx_summon_selm_reach[] = {
    {FX_AT_SUMMON, 0, 6, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 6, 0},
};
// 15 is the lowest number in the preload lists of the summons; the others start at 39.
const int16_t fx_summon_selm_preload[] = {15};

// SUMMON/GRELDON
const render_file_entry fx_summon_greldon_rows[] = {
    {0xaa39, 200, "flash_1.tim", "flash_1.spt", 0, 0},
    {0xaa39, 200, "flash_2.tim", "flash_2.spt", 0, 0},
    {0x00b1, 200, "sky_a.rsd", nullptr, 0, 0},
    {0x00b1, 200, "wind_1.rsd", nullptr, 0, 0},
    {0x00b1, 200, "wind_2.rsd", nullptr, 0, 0},
    {0x00b1, 200, "circle_1.rsd", nullptr, 0, 0},
    {0x00b1, 200, "bress_1.rsd", nullptr, 0, 0},
    {0x00b1, 200, "bress_2.rsd", nullptr, 0, 0},
    {0x00b1, 200, "ring_1.rsd", nullptr, 0, 0},
    {0x00b1, 200, "exp_1.rsd", nullptr, 0, 0},
    {0xaa39, 200, "bomb_1.tim", "bomb_1.spt", 0, 0},
    {0xaa39, 200, "bomb_2.tim", "bomb_2.spt", 0, 0},
    {0xaa39, 200, "bomb_3.tim", "bomb_3.spt", 0, 0},
    {0xaa39, 200, "bomb_4.tim", "bomb_4.spt", 0, 0},
    {0xaa39, 200, "bomb_5.tim", "bomb_5.spt", 0, 0},
    {0xaa39, 200, "bomb_6.tim", "bomb_6.spt", 0, 0},
    {0xaa39, 200, "bomb_7.tim", "bomb_7.spt", 0, 0},
    {0xaa39, 200, "bomb_8.tim", "bomb_8.spt", 0, 0},
    {0xaa39, 200, "bomb_9.tim", "bomb_9.spt", 0, 0},
    {0xaa39, 200, "bomb_10.tim", "bomb_10.spt", 0, 0},
    {0xaa39, 200, "bomb_11.tim", "bomb_11.spt", 0, 0},
    {0xaa39, 200, "bomb_12.tim", "bomb_12.spt", 0, 0},
    {0xaa39, 200, "bomb_13.tim", "bomb_13.spt", 0, 0},
    {0xaa39, 200, "bomb_14.tim", "bomb_14.spt", 0, 0},
    {0xaa39, 200, "bomb_15.tim", "bomb_15.spt", 0, 0},
    {0xaa39, 200, "bomb_16.tim", "bomb_16.spt", 0, 0},
    {0x00b1, 200, "ring_2.rsd", nullptr, 0, 0},
    {0x00b1, 200, "light_1.rsd", nullptr, 0, 0},
};
// Sixteen bomb pictures stand in number order from row 10, so bomb_n is at row n + 9: bomb_1 at
// 10, bomb_5 at 14, bomb_16 at 25. Unlike the smoke of SUMMON/VELUN, which shares one TIM, each of
// them has a TIM of its own.
const fx_entry fx_summon_greldon_entries[] = {{"start_fx_greldon", start_fx_greldon}};
const fx_reach fx_summon_greldon_reach[] = {
    {FX_AT_SUMMON, 0, 7, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 7, 0},
};
// 257 is more than eight bits can hold, so the elements of these lists have to be wider than a
// byte.
const int16_t fx_summon_greldon_preload[] = {257};

// SUMMON/VORNE
const render_file_entry fx_summon_vorne_rows[] = {
    {0x80b1, 200, "BOMB_1.RSD", nullptr, 0, 0},
    {0x80b1, 200, "FIRE_1.RSD", nullptr, 0, 0},
    {0x80b1, 200, "FIRE_2.RSD", nullptr, 0, 0},
    {0x00b1, 200, "FLASH_1.RSD", nullptr, 0, 0},
    {0x00b1, 200, "LINE_1.RSD", nullptr, 0, 0},
    {0x00b1, 200, "LINE_2.RSD", nullptr, 0, 0},
    {0x80b1, 200, "SONIC_1.RSD", nullptr, 0, 0},
    {0x2a39, 25, "VORNEL00.TIM", "EXP1.SPT", 0, 0},
    {0x2a39, 25, "VORNEL01.TIM", "EXP10.SPT", 0, 0},
    {0x2a39, 25, "VORNEL01.TIM", "EXP11.SPT", 0, 0},
    {0x2a39, 25, "VORNEL01.TIM", "EXP12.SPT", 0, 0},
    {0x2a39, 25, "VORNEL01.TIM", "EXP13.SPT", 0, 0},
    {0x2a39, 25, "VORNEL01.TIM", "EXP14.SPT", 0, 0},
    {0x2a39, 25, "VORNEL01.TIM", "EXP15.SPT", 0, 0},
    {0x2a39, 25, "VORNEL01.TIM", "EXP16.SPT", 0, 0},
    {0x2a39, 25, "VORNEL00.TIM", "EXP2.SPT", 0, 0},
    {0x2a39, 25, "VORNEL00.TIM", "EXP3.SPT", 0, 0},
    {0x2a39, 25, "VORNEL00.TIM", "EXP4.SPT", 0, 0},
    {0x2a39, 25, "VORNEL00.TIM", "EXP5.SPT", 0, 0},
    {0x2a39, 25, "VORNEL00.TIM", "EXP6.SPT", 0, 0},
    {0x2a39, 25, "VORNEL00.TIM", "EXP7.SPT", 0, 0},
    {0x2a39, 25, "VORNEL00.TIM", "EXP8.SPT", 0, 0},
    {0x2a39, 25, "VORNEL01.TIM", "EXP9.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_C01.SPT", 0, 0},
    {0x7c3c, 25, "ICE_1.TIM", nullptr, 0, 0},
    {0x7c39, 25, "ICE_1.TIM", nullptr, 0, 0},
    {0x783c, 25, "ICE_1.TIM", nullptr, 0, 0},
    {0x7839, 25, "ICE_1.TIM", nullptr, 0, 0},
    {0x7839, 25, "VORNEL00.TIM", nullptr, 0, 0},
    {0x7c3c, 25, "VORNEL00.TIM", nullptr, 0, 0},
    {0x7c39, 25, "VORNEL00.TIM", nullptr, 0, 0},
};
// The explosion pictures are sorted by name and not by number: EXP1 is at row 7, EXP10 to EXP16
// follow at 8 to 14, then EXP2 to EXP8 at 15 to 21 and EXP9 at 22. Adding the picture number to a
// first row therefore goes wrong from EXP2 on, which is at 15 and not at 8.
const fx_entry fx_summon_vorne_entries[] = {{"start_fx_vorne", start_fx_vorne}};
// Ids count from 0, so id 8 belongs to the ninth module of the table.
const fx_reach fx_summon_vorne_reach[] = {
    {FX_AT_SUMMON, 0, 8, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 8, 0},
};
const int16_t fx_summon_vorne_preload[] = {193};

// SUMMON/BRISTAM
const render_file_entry fx_summon_bristam_rows[] = {
    {0x00b1, 400, "FLASH_1.RSD", nullptr, 0, 0},
    {0x80b1, 200, "EXP_1.RSD", nullptr, 0, 0},
    {0x2a39, 25, "BRIS1.TIM", "SMOKE_1.SPT", 0, 0},
    {0x2a39, 25, "BRIS2_00.TIM", "EXP_1A.SPT", 0, 0},
    {0x2a39, 25, "BRIS2_00.TIM", "EXP_2.SPT", 0, 0},
    {0x2a39, 25, "BRIS2_00.TIM", "EXP_3.SPT", 0, 0},
    {0x2a39, 25, "BRIS2_00.TIM", "EXP_4.SPT", 0, 0},
    {0x2a39, 25, "BRIS2_01.TIM", "EXP_5.SPT", 0, 0},
    {0x2a39, 25, "BRIS2_01.TIM", "EXP_6.SPT", 0, 0},
    {0x2a39, 25, "BRIS2_01.TIM", "EXP_7.SPT", 0, 0},
    {0x2a39, 25, "BRIS2_01.TIM", "EXP_8.SPT", 0, 0},
    {0x2a39, 25, "BRIS2_02.TIM", "EXP_9.SPT", 0, 0},
    {0x2a39, 25, "BRIS2_02.TIM", "EXP_10.SPT", 0, 0},
    {0x2a39, 25, "BRIS2_02.TIM", "EXP_11.SPT", 0, 0},
    {0x2a39, 25, "BRIS2_02.TIM", "EXP_12.SPT", 0, 0},
};
// bristam.cpp takes its files by row number, so the order above is part of the effect. ROW_FLASH
// is 0, ROW_DOME is 1, and the explosion draws row 3 + c for c from 0 to 11, which is EXP_1A at 3
// up to EXP_12 at 14. A row put in or removed before these would make it draw the wrong file.
const fx_entry fx_summon_bristam_entries[] = {{"start_fx_bristam", start_fx_bristam}};
// The start function of the module under id 9 returns as soon as its tasks are added. The effect
// then plays from frame 0 to frame 291 of its own timeline.
const fx_reach fx_summon_bristam_reach[] = {
    {FX_AT_SUMMON, 0, 9, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 9, 0},
};
// 191 follows the 189 of VELUN and the 190 of VELUN2, while the ids of the three are 9, 0 and 16.
// Neighbours in these lists need not be neighbours by id.
const int16_t fx_summon_bristam_preload[] = {191};

// SUMMON/SOLKA
const render_file_entry fx_summon_solka_rows[] = {
    {0x80b1, 200, "fire_1.rsd", nullptr, 0, 0},
    {0x80b1, 200, "fire_2.rsd", nullptr, 0, 0},
    {0x00b1, 200, "shine_1.rsd", nullptr, 0, 0},
    {0x00b1, 200, "rainbow.rsd", nullptr, 0, 0},
    {0x00b1, 200, "flame1.rsd", nullptr, 0, 0},
    {0x00b1, 200, "flame2.rsd", nullptr, 0, 0},
    {0xaa39, 200, "tama_1.tim", "tama_1.spt", 0, 0},
    {0xaa39, 200, "kira_1.tim", "kira_1.spt", 0, 0},
    {0xaa39, 200, "tama_2.tim", "tama_2.spt", 0, 0},
};
// kira_1 at row 7 stands between tama_1 at 6 and tama_2 at 8, so the second tama picture is two
// rows after the first, not one.
const fx_entry fx_summon_solka_entries[] = {{"start_fx_solka", start_fx_solka}};
// The last column is 0 here as in the other reach lines of this file, so it does not help to tell
// one module from another.
const fx_reach fx_summon_solka_reach[] = {
    {FX_AT_SUMMON, 0, 10, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 10, 0},
};
// The count in the module row follows this array, so a second number could be appended here with
// no other edit.
const int16_t fx_summon_solka_preload[] = {179};

// SUMMON/GRELDON2
const render_file_entry fx_summon_greldon2_rows[] = {
    {0x40b1, 200, "BRESS_1.RSD", nullptr, 0, 0},
    {0x40b1, 200, "FLASH_1.RSD", nullptr, 0, 0},
    {0x40b1, 200, "FLASH_2.RSD", nullptr, 0, 0},
    {0x40b1, 500, "LINE_1.RSD", nullptr, 0, 0},
    {0x40b4, 250, "MASK.RSD", nullptr, 0, 0},
    {0x00b4, 200, "ROCK_1.RSD", nullptr, 0, 0},
    {0x00b1, 200, "ROCK_1.RSD", nullptr, 0, 0},
    {0x00b4, 200, "ROCK_2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "ROCK_2.RSD", nullptr, 0, 0},
    {0x00b4, 200, "ROCK_3.RSD", nullptr, 0, 0},
    {0x00b1, 200, "ROCK_3.RSD", nullptr, 0, 0},
    {0x00b4, 500, "SKY_A.RSD", nullptr, 0, 0},
    {0x00b1, 500, "SKY_A.RSD", nullptr, 0, 0},
    {0x00b4, 500, "SKY_B.RSD", nullptr, 0, 0},
    {0x40b1, 500, "SKY_C.RSD", nullptr, 0, 0},
    {0x00b1, 200, "SONIC_1.RSD", nullptr, 0, 0},
    {0x2a38, 25, "GREL2_1.TIM", "ELEC_1.SPT", 0, 0},
    {0x2a39, 25, "GREL2_00.TIM", "TAMA1.SPT", 0, 0},
    {0x2a39, 25, nullptr, "SMOKE.SPT", 0, 0},
};
// The three rocks and SKY_A stand in pairs, first under 0x00b4 and then under 0x00b1: ROCK_1 at 5
// and 6, ROCK_2 at 7 and 8, ROCK_3 at 9 and 10, SKY_A at 11 and 12. The second column belongs to
// the row and not to the file, as ROCK_2 has 200 in one row and 25 in the other.
const fx_entry fx_summon_greldon2_entries[] = {{"start_fx_greldon2", start_fx_greldon2}};
const fx_reach fx_summon_greldon2_reach[] = {
    {FX_AT_SUMMON, 0, 11, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 11, 0},
};
const int16_t fx_summon_greldon2_preload[] = {262};

// summon/hardeath
const render_file_entry fx_summon_hardeath_rows[] = {
    {0xbc3c, 1, "MAGIC_A.TIM", nullptr, 0, 0},
    {0xb83c, 1, "MAGIC_A.TIM", nullptr, 0, 0},
    {0x3c3c, 1, "STONE.TIM", nullptr, 0, 0},
    {0x383c, 1, "STONE.TIM", nullptr, 0, 0},
    {0xaa39, 25, "FIRE_1.TIM", "FIRE_1.SPT", 0, 0},
    {0xaa39, 25, "FIRE_2.TIM", "FIRE_2.SPT", 0, 0},
    {0xaa39, 25, "SMOKE_1.TIM", "SMOKE_1.SPT", 0, 0},
    {0x80b1, 25, "erupt_2.rsd", nullptr, 0, 0},
    {0x80b4, 25, "light_1.rsd", nullptr, 0, 0},
    {0x80b1, 25, "light_1.rsd", nullptr, 0, 0},
    {0x80b1, 25, "light_2.rsd", nullptr, 0, 0},
    {0x80b4, 25, "ROPE_1.rsd", nullptr, 0, 0},
};
// MAGIC_A.TIM and STONE.TIM have two rows each, and within both pairs the codes differ by the
// single bit 0x0400: 0xbc3c and 0xb83c, 0x3c3c and 0x383c. They are easily misread as repeats, but
// each is a separate row.
const fx_entry fx_summon_hardeath_entries[] = {{"start_fx_hardeath", start_fx_hardeath}};
// The summon line has 0 in the column where the preload line has SUMMON_TYPE, and the id comes
// after it. Both columns take plain numbers, so a swap of the two could compile unnoticed.
const fx_reach fx_summon_hardeath_reach[] = {
    {FX_AT_SUMMON, 0, 12, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 12, 0},
};
const int16_t fx_summon_hardeath_preload[] = {235};

// SUMMON/wirbo
const render_file_entry fx_summon_wirbo_rows[] = {
    {0x00b1, 200, "eye_1.rsd", nullptr, 0, 0},
    {0x40b6, 200, "sky_1.rsd", nullptr, 0, 0},
    {0x40b1, 200, "wind_1.rsd", nullptr, 0, 0},
    {0x40b1, 200, "wind_2.rsd", nullptr, 0, 0},
    {0xaa39, 200, "smoke_1.tim", "smoke_1.spt", 0, 0},
    {0xaa39, 200, "smoke_2.tim", "smoke_2.spt", 0, 0},
    {0xaa39, 200, "smoke_3.tim", "smoke_3.spt", 0, 0},
    {0xaa39, 200, "smoke_4.tim", "smoke_4.spt", 0, 0},
    {0xaa39, 200, "smoke_5.tim", "smoke_5.spt", 0, 0},
    {0xaa39, 200, "smoke_6.tim", "smoke_6.spt", 0, 0},
    {0xaa39, 200, "smoke_7.tim", "smoke_7.spt", 0, 0},
    {0xaa39, 200, "smoke_8.tim", "smoke_8.spt", 0, 0},
    {0xaa39, 200, "smoke_9.tim", "smoke_9.spt", 0, 0},
    {0xaa39, 200, "smoke_10.tim", "smoke_10.spt", 0, 0},
    {0xaa39, 200, "smoke_11.tim", "smoke_11.spt", 0, 0},
    {0xaa39, 200, "smoke_12.tim", "smoke_12.spt", 0, 0},
    {0xaa39, 200, "smoke_13.tim", "smoke_13.spt", 0, 0},
    {0xaa39, 200, "smoke_14.tim", "smoke_14.spt", 0, 0},
    {0xaa39, 200, "smoke_15.tim", "smoke_15.spt", 0, 0},
    {0xaa39, 200, "smoke_16.tim", "smoke_16.spt", 0, 0},
    {0xaa39, 200, "smoke_a.tim", "smoke_a.spt", 0, 0},
    {0x783c, 25, "SKARVIN1.TIM", nullptr, 0, 0},
    {0x7839, 25, "SKARVIN1.TIM", nullptr, 0, 0},
    {0x783c, 25, "SKARVIN2.TIM", nullptr, 0, 0},
    {0x7839, 25, "SKARVIN2.TIM", nullptr, 0, 0},
};
// Here smoke_n is at row n + 3, so smoke_1 is at 4, smoke_10 at 13 and smoke_16 at 19. smoke_a
// comes after them at row 20 and is outside the numbered run.
const fx_entry fx_summon_wirbo_entries[] = {{"start_fx_wirbo", start_fx_wirbo}};
const fx_reach fx_summon_wirbo_reach[] = {
    {FX_AT_SUMMON, 0, 13, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 13, 0},
};
const int16_t fx_summon_wirbo_preload[] = {213};

// SUMMON/GRELDON3
const render_file_entry fx_summon_greldon3_rows[] = {
    {0x2a39, 25, "LENS02.TIM", "LENS_1.SPT", 0, 0}, {0x2a39, 25, "LENS01.TIM", "LENS_2.SPT", 0, 0},
    {0x2a39, 25, "LENS02.TIM", "LENS_3.SPT", 0, 0}, {0x2a39, 25, "LENS02.TIM", "LENS_4.SPT", 0, 0},
    {0x00b4, 200, "EARTH_1.RSD", nullptr, 0, 0},    {0x00b1, 200, "EARTH_2.RSD", nullptr, 0, 0},
    {0x40b1, 200, "SUN_1.RSD", nullptr, 0, 0},      {0x40b1, 200, "SUN_2.RSD", nullptr, 0, 0},
    {0x40b1, 200, "BRESS_1.RSD", nullptr, 0, 0},    {0x40b1, 200, "BRESS_2.RSD", nullptr, 0, 0},
    {0x40b1, 200, "BRESS_3.RSD", nullptr, 0, 0},    {0x40b1, 200, "BRESS_4.RSD", nullptr, 0, 0},
    {0x40b1, 200, "BRESS_5.RSD", nullptr, 0, 0},    {0x40b1, 200, "BRESS_6.RSD", nullptr, 0, 0},
    {0x40b1, 200, "BRESS_7.RSD", nullptr, 0, 0},    {0x40b1, 200, "BRESS_8.RSD", nullptr, 0, 0},
    {0x40b1, 3000, "TERA_1.RSD", nullptr, 0, 0},    {0x80b1, 4000, "STER.RSD", nullptr, 0, 0},
    {0x00b1, 205, "KIRA_1.RSD", nullptr, 0, 0},     {0x00b1, 50000, "K01.RSD", nullptr, 0, 0},
    {0x40b1, 200, "SONIC_2.RSD", nullptr, 0, 0},    {0x40b1, 200, "LINE_1.RSD", nullptr, 0, 0},
    {0x40b1, 200, "TERA_2.RSD", nullptr, 0, 0},     {0xf83c, 25, "SKY_A.TIM", nullptr, 0, 0},
    {0xf839, 25, "SKY_A.TIM", nullptr, 0, 0},       {0x783c, 25, "SKY_B.TIM", nullptr, 0, 0},
    {0x7839, 25, "SKY_B.TIM", nullptr, 0, 0},       {0xf83c, 25, "BOMB_1.TIM", nullptr, 0, 0},
    {0xf839, 25, "BOMB_1.TIM", nullptr, 0, 0},      {0xf839, 25, "COSMO_2.TIM", nullptr, 0, 0},
    {0xf839, 25, "NEBULA_1.TIM", nullptr, 0, 0},    {0xf839, 25, "NEBULA_2.TIM", nullptr, 0, 0},
    {0xf839, 25, "NEBULA_3.TIM", nullptr, 0, 0},    {0xf839, 25, "EXP2.TIM", nullptr, 0, 0},
};
// The longest list of the summons, with 34 rows, numbered across the two columns. K01.RSD at row
// 19 has 50000 in the second column, which is past the 32767 of a signed 16-bit field. LENS_2 uses
// LENS01.TIM while the other three lens pictures use LENS02.TIM, so the digits of the two names do
// not go together.
const fx_entry fx_summon_greldon3_entries[] = {{"start_fx_greldon3", start_fx_greldon3}};
// The three GRELDON modules have nothing in common in this table but the family: their ids are 7,
// 11 and 14, and each has its own rows, loader and start function.
const fx_reach fx_summon_greldon3_reach[] = {
    {FX_AT_SUMMON, 0, 14, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 14, 0},
};
// The GRELDON modules have 257, 262 and 265. The gaps mean that the number of one cannot be worked
// out from another.
const int16_t fx_summon_greldon3_preload[] = {265};

// SUMMON/WARDENS
const render_file_entry fx_summon_wardens_rows[] = {
    {0x40b1, 200, "BEAM_1.RSD", nullptr, 0, 0},     {0x40b1, 200, "CIRCLE_1.RSD", nullptr, 0, 0},
    {0x00b1, 200, "CYLINDER.RSD", nullptr, 0, 0},   {0x00b1, 200, "EXP_1.RSD", nullptr, 0, 0},
    {0x40b1, 200, "HIT1.RSD", nullptr, 0, 0},       {0x40b1, 200, "HIT2.RSD", nullptr, 0, 0},
    {0x40b1, 200, "HIT3.RSD", nullptr, 0, 0},       {0x00b4, 200, "ICE_1.RSD", nullptr, 0, 0},
    {0x00b1, 200, "ICE_1.RSD", nullptr, 0, 0},      {0x00b4, 200, "METEO_A.RSD", nullptr, 0, 0},
    {0x00b1, 200, "RING1.RSD", nullptr, 0, 0},      {0x00b1, 200, "SENKOU.RSD", nullptr, 0, 0},
    {0x00b1, 200, "SPHERE_1.RSD", nullptr, 0, 0},   {0x00b1, 500, "SHPERE_2.RSD", nullptr, 0, 0},
    {0x00b1, 200, "SPHERE_3.RSD", nullptr, 0, 0},   {0x40b1, 200, "TUBE_1.RSD", nullptr, 0, 0},
    {0x2a39, 25, "BOMB_A.TIM", "BOMB_A.SPT", 0, 0}, {0x2a39, 25, "HIT_1.TIM", "HIT_1.SPT", 0, 0},
    {0x3839, 25, "BG_1.TIM", nullptr, 0, 0},
};
// HIT1.RSD at row 4 and HIT_1.TIM with HIT_1.SPT at row 17 differ by an underscore and are
// separate files. ICE_1.RSD has two rows, 7 and 8, under 0x00b4 and 0x00b1.
const fx_entry fx_summon_wardens_entries[] = {{"start_fx_wardens", start_fx_wardens}};
const fx_reach fx_summon_wardens_reach[] = {
    {FX_AT_SUMMON, 0, 15, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 15, 0},
};
// 271 is the highest number in the preload lists of the summons.
const int16_t fx_summon_wardens_preload[] = {271};

// SUMMON/VELUN2
const render_file_entry fx_summon_velun2_rows[] = {
    {0x00b1, 200, "RING_1.RSD", nullptr, 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_X1.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_X2.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_X3.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_X4.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_X5.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_X6.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_X7.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_X8.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_X9.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_10.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_11.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_12.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_13.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_14.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_15.SPT", 0, 0},
    {0x2a39, 25, "DEBUVEL.TIM", "SMOKE_16.SPT", 0, 0},
};
// The sixteen smoke pictures have the same SPT names as in SUMMON/VELUN, but RING_1.RSD comes
// first, so they are one row later: SMOKE_X1 is at 1 here and at 0 there, SMOKE_16 at 16 and at
// 15. Row numbers cannot be carried over between the two modules.
const fx_entry fx_summon_velun2_entries[] = {{"start_fx_velun2", start_fx_velun2}};
// VELUN2 has id 16 and VELUN has id 0, so a shared name does not mean ids that lie together.
const fx_reach fx_summon_velun2_reach[] = {
    {FX_AT_SUMMON, 0, 16, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 16, 0},
};
const int16_t fx_summon_velun2_preload[] = {190};

// SUMMON/morv1
const render_file_entry fx_summon_morv1_rows[] = {
    {0x40b6, 200, "sky_a.rsd", nullptr, 0, 0},
    {0x40b1, 200, "sky_c.rsd", nullptr, 0, 0},
    {0x00b6, 200, "wind_1.rsd", nullptr, 0, 0},
    {0x00b1, 200, "flash_1.rsd", nullptr, 0, 0},
    {0x00b1, 200, "ring_2.rsd", nullptr, 0, 0},
    {0xaa39, 200, "smoke_x.tim", "smoke_x.spt", 0, 0},
    {0xaa39, 200, "smoke_x.tim", "smoke_x2.spt", 0, 0},
    {0xaa39, 200, "smoke_x.tim", "kemu_1.spt", 0, 0},
    {0x00b6, 200, "01.rsd", nullptr, 0, 0},
    {0x00b6, 50, "TOLP.rsd", nullptr, 0, 0},
    {0x6a39, 25, "ripple_1.tim", "ripple_1.spt", 0, 0},
    {0x00b6, 50, "yari_1.rsd", nullptr, 0, 0},
};
// Rows 5 to 7 draw on one picture file, smoke_x.tim, through three SPT files: smoke_x, smoke_x2
// and kemu_1. Replacing that TIM touches all three rows.
const fx_entry fx_summon_morv1_entries[] = {{"start_fx_morv1", start_fx_morv1}};
// 17 is the highest id. With it the ids run from 0 to 17 without a gap or a repeat, so the next
// new summon would take 18.
const fx_reach fx_summon_morv1_reach[] = {
    {FX_AT_SUMMON, 0, 17, 0},
    {FX_AT_PRELOAD, SUMMON_TYPE, 17, 0},
};
// No number occurs in two of the summons' preload lists.
const int16_t fx_summon_morv1_preload[] = {253};

} // namespace

// The modules stand in id order, from VELUN at index 0 to morv1 at index 17, the same ids as in
// their reach lines. The fields go by position: folder, family, file rows, loader, entries, reach
// and preload, each array followed by its own length. The arrays of all modules have the same
// element types, so naming a neighbour's array by mistake compiles, and so does pairing a pointer
// with another array's size. The folder text is repeated by the loader, as load_fx_bristam passes
// "SUMMON/BRISTAM" itself, so both places have to change together.
const fx_module fx_summon_modules[] = {
    {"SUMMON/VELUN", FX_SUMMON, fx_summon_velun_rows, std::size(fx_summon_velun_rows),
     load_fx_velun, fx_summon_velun_entries, std::size(fx_summon_velun_entries),
     fx_summon_velun_reach, std::size(fx_summon_velun_reach), fx_summon_velun_preload,
     std::size(fx_summon_velun_preload)},
    {"SUMMON/PELO", FX_SUMMON, fx_summon_pelo_rows, std::size(fx_summon_pelo_rows), load_fx_pelo,
     fx_summon_pelo_entries, std::size(fx_summon_pelo_entries), fx_summon_pelo_reach,
     std::size(fx_summon_pelo_reach), fx_summon_pelo_preload, std::size(fx_summon_pelo_preload)},
    {"SUMMON/OXU", FX_SUMMON, fx_summon_oxu_rows, std::size(fx_summon_oxu_rows), load_fx_oxu,
     fx_summon_oxu_entries, std::size(fx_summon_oxu_entries), fx_summon_oxu_reach,
     std::size(fx_summon_oxu_reach), fx_summon_oxu_preload, std::size(fx_summon_oxu_preload)},
    {"SUMMON/KESP", FX_SUMMON, fx_summon_kesp_rows, std::size(fx_summon_kesp_rows), load_fx_kesp,
     fx_summon_kesp_entries, std::size(fx_summon_kesp_entries), fx_summon_kesp_reach,
     std::size(fx_summon_kesp_reach), fx_summon_kesp_preload, std::size(fx_summon_kesp_preload)},
    {"SUMMON/GORVEN", FX_SUMMON, fx_summon_gorven_rows, std::size(fx_summon_gorven_rows),
     load_fx_gorven, fx_summon_gorven_entries, std::size(fx_summon_gorven_entries),
     fx_summon_gorven_reach, std::size(fx_summon_gorven_reach), fx_summon_gorven_preload,
     std::size(fx_summon_gorven_preload)},
    {"SUMMON/morv2", FX_SUMMON, fx_summon_morv2_rows, std::size(fx_summon_morv2_rows),
     load_fx_morv2, fx_summon_morv2_entries, std::size(fx_summon_morv2_entries),
     fx_summon_morv2_reach, std::size(fx_summon_morv2_reach), fx_summon_morv2_preload,
     std::size(fx_summon_morv2_preload)},
    {"SUMMON/selm", FX_SUMMON, fx_summon_selm_rows, std::size(fx_summon_selm_rows), load_fx_selm,
     fx_summon_selm_entries, std::size(fx_summon_selm_entries), fx_summon_selm_reach,
     std::size(fx_summon_selm_reach), fx_summon_selm_preload, std::size(fx_summon_selm_preload)},
    {"SUMMON/GRELDON", FX_SUMMON, fx_summon_greldon_rows, std::size(fx_summon_greldon_rows),
     load_fx_greldon, fx_summon_greldon_entries, std::size(fx_summon_greldon_entries),
     fx_summon_greldon_reach, std::size(fx_summon_greldon_reach), fx_summon_greldon_preload,
     std::size(fx_summon_greldon_preload)},
    {"SUMMON/VORNE", FX_SUMMON, fx_summon_vorne_rows, std::size(fx_summon_vorne_rows),
     load_fx_vorne, fx_summon_vorne_entries, std::size(fx_summon_vorne_entries),
     fx_summon_vorne_reach, std::size(fx_summon_vorne_reach), fx_summon_vorne_preload,
     std::size(fx_summon_vorne_preload)},
    {"SUMMON/BRISTAM", FX_SUMMON, fx_summon_bristam_rows, std::size(fx_summon_bristam_rows),
     load_fx_bristam, fx_summon_bristam_entries, std::size(fx_summon_bristam_entries),
     fx_summon_bristam_reach, std::size(fx_summon_bristam_reach), fx_summon_bristam_preload,
     std::size(fx_summon_bristam_preload)},
    {"SUMMON/SOLKA", FX_SUMMON, fx_summon_solka_rows, std::size(fx_summon_solka_rows),
     load_fx_solka, fx_summon_solka_entries, std::size(fx_summon_solka_entries),
     fx_summon_solka_reach, std::size(fx_summon_solka_reach), fx_summon_solka_preload,
     std::size(fx_summon_solka_preload)},
    {"SUMMON/GRELDON2", FX_SUMMON, fx_summon_greldon2_rows, std::size(fx_summon_greldon2_rows),
     load_fx_greldon2, fx_summon_greldon2_entries, std::size(fx_summon_greldon2_entries),
     fx_summon_greldon2_reach, std::size(fx_summon_greldon2_reach), fx_summon_greldon2_preload,
     std::size(fx_summon_greldon2_preload)},
    {"summon/hardeath", FX_SUMMON, fx_summon_hardeath_rows, std::size(fx_summon_hardeath_rows),
     load_fx_hardeath, fx_summon_hardeath_entries, std::size(fx_summon_hardeath_entries),
     fx_summon_hardeath_reach, std::size(fx_summon_hardeath_reach), fx_summon_hardeath_preload,
     std::size(fx_summon_hardeath_preload)},
    {"SUMMON/wirbo", FX_SUMMON, fx_summon_wirbo_rows, std::size(fx_summon_wirbo_rows),
     load_fx_wirbo, fx_summon_wirbo_entries, std::size(fx_summon_wirbo_entries),
     fx_summon_wirbo_reach, std::size(fx_summon_wirbo_reach), fx_summon_wirbo_preload,
     std::size(fx_summon_wirbo_preload)},
    {"SUMMON/GRELDON3", FX_SUMMON, fx_summon_greldon3_rows, std::size(fx_summon_greldon3_rows),
     load_fx_greldon3, fx_summon_greldon3_entries, std::size(fx_summon_greldon3_entries),
     fx_summon_greldon3_reach, std::size(fx_summon_greldon3_reach), fx_summon_greldon3_preload,
     std::size(fx_summon_greldon3_preload)},
    {"SUMMON/WARDENS", FX_SUMMON, fx_summon_wardens_rows, std::size(fx_summon_wardens_rows),
     load_fx_wardens, fx_summon_wardens_entries, std::size(fx_summon_wardens_entries),
     fx_summon_wardens_reach, std::size(fx_summon_wardens_reach), fx_summon_wardens_preload,
     std::size(fx_summon_wardens_preload)},
    {"SUMMON/VELUN2", FX_SUMMON, fx_summon_velun2_rows, std::size(fx_summon_velun2_rows),
     load_fx_velun2, fx_summon_velun2_entries, std::size(fx_summon_velun2_entries),
     fx_summon_velun2_reach, std::size(fx_summon_velun2_reach), fx_summon_velun2_preload,
     std::size(fx_summon_velun2_preload)},
    {"SUMMON/morv1", FX_SUMMON, fx_summon_morv1_rows, std::size(fx_summon_morv1_rows),
     load_fx_morv1, fx_summon_morv1_entries, std::size(fx_summon_morv1_entries),
     fx_summon_morv1_reach, std::size(fx_summon_morv1_reach), fx_summon_morv1_preload,
     std::size(fx_summon_morv1_preload)},
};
// 18 at present, and taken from the table so that it follows when a module is added. A const at
// namespace scope is private to its file unless an earlier declaration says extern, so the table
// and this count depend on such a declaration to be seen from other files.
const int32_t fx_summon_module_count = std::size(fx_summon_modules);
