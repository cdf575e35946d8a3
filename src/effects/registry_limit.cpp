// The limit family's modules, by limit id. Each module lists its folder, its file rows in
// the order its tasks address them, its entries and where the battle reaches it (the start
// table's limit rows, the hit entries the actor script drives, the preload windows).
// Where the data names a module's preload windows but not its row of the preload table,
// the module takes a row no other module uses; the row number changes nothing in play.
#include "effects/limit/boltem.h"
#include "effects/limit/brandul.h"
#include "effects/limit/brolek.h"
#include "effects/limit/c_m.h"
#include "effects/limit/curiobox.h"
#include "effects/limit/d_m.h"
#include "effects/limit/dise.h"
#include "effects/limit/dravune.h"
#include "effects/limit/durblow.h"
#include "effects/limit/duven.h"
#include "effects/limit/e_r.h"
#include "effects/limit/eva.h"
#include "effects/limit/fendra.h"
#include "effects/limit/fevoska.h"
#include "effects/limit/fortn.h"
#include "effects/limit/g_rask.h"
#include "effects/limit/gorath.h"
#include "effects/limit/kandre.h"
#include "effects/limit/korvasse.h"
#include "effects/limit/mrk_toln.h"
#include "effects/limit/nervus.h"
#include "effects/limit/night.h"
#include "effects/limit/orlek.h"
#include "effects/limit/orsk.h"
#include "effects/limit/ostra_r.h"
#include "effects/limit/pelovan.h"
#include "effects/limit/pirsk.h"
#include "effects/limit/queld.h"
#include "effects/limit/r_vant.h"
#include "effects/limit/rova1.h"
#include "effects/limit/s_d.h"
#include "effects/limit/s_guard.h"
#include "effects/limit/solbreck.h"
#include "effects/limit/solvane.h"
#include "effects/limit/sorvick.h"
#include "effects/limit/spark.h"
#include "effects/limit/sulvinor.h"
#include "effects/limit/t_lance.h"
#include "effects/limit/tarniv.h"
#include "effects/limit/temlor.h"
#include "effects/limit/teskade.h"
#include "effects/limit/treval.h"
#include "effects/limit/v_korn.h"
#include "effects/limit/vaunt.h"
#include "effects/limit/velshot.h"
#include "effects/limit/voskel.h"
#include "effects/limit/w_lune.h"
#include "effects/limit/w_tarn.h"
#include "effects/limit/wolp.h"
#include "effects/registry_rows.h"

namespace {

// LIMIT/QUELD
constexpr render_file_entry queld_rows[] = {
    {0x00b1, 40, "CUTTER.RSD", nullptr, 0, 0},
    {0x2a39, 25, "QUELD.TIM", "LINE.SPT", 0, 0},
    {0x2a39, 25, "QUELD.TIM", "EXPLD.SPT", 0, 0},
    {0x2a39, 25, "QUELD.TIM", "HITMARK.SPT", 0, 0},
};
// Entries are addressed by their position in this array, counted from 0, and the last number of a
// start or hit reach row is that position. Here start_fx_queld is entry 0 and start_fx_queld_2 is
// entry 1. Putting a new entry in front, or swapping the two, would compile cleanly and make the
// reach rows point at the wrong function, so add new ones at the end.
constexpr fx_entry queld_entries[] = {{"start_fx_queld", start_fx_queld},
                                      {"start_fx_queld_2", start_fx_queld_2}};
// One module serves two limits. The start row for limit 2 picks entry 0 and the row for limit 79
// picks entry 1, so the two limits run different start functions over the same four file rows.
// Both ids also need a preload row of their own; that row ends in 0 for limit 79 as well, so the
// last number of a preload row does not pick the entry as it does in a start row.
constexpr fx_reach queld_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 2, 0},
    {FX_AT_START, LIMIT_TYPE, 79, 1},
    {FX_AT_PRELOAD, LIMIT_TYPE, 2, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 79, 0},
};
// This is the module's row of the preload table, held as an array although there is one value.
// Both limits of the module, 2 and 79, share row 224. Row numbers must stay unique across the
// modules of this table, so check the other preload arrays before choosing a new one.
constexpr int16_t queld_preload[] = {224};

// limit2/sulvinor
constexpr render_file_entry sulvinor_rows[] = {
    {0xb839, 1, "typhoon2.tim", nullptr, 0, 0},  {0xaa39, 25, "smoke_2.TIM", "SMOKE_1.SPT", 0, 0},
    {0x80b1, 100, "FLASH_1.RSD", nullptr, 0, 0}, {0x80b1, 100, "KIRA_1.RSD", nullptr, 0, 0},
    {0x80b4, 50, "ROCK_1.RSD", nullptr, 0, 0},   {0x80b4, 50, "ROCK_2.RSD", nullptr, 0, 0},
    {0x80b4, 50, "ROCK_3.RSD", nullptr, 0, 0},   {0x80b1, 50, "ROCK_1.RSD", nullptr, 0, 0},
    {0x80b1, 50, "ROCK_2.RSD", nullptr, 0, 0},   {0x80b1, 50, "ROCK_3.RSD", nullptr, 0, 0},
};
// The tasks of both entries draw on the same ten file rows. Rows 4 to 6 and rows 7 to 9 name the
// same three rock models but differ in the leading value, 0x80b4 against 0x80b1. They are separate
// rows, not duplicates: merging them would drop one variant and shift the position of what
// follows.
constexpr fx_entry sulvinor_entries[] = {{"start_fx_sulvinor", start_fx_sulvinor},
                                         {"start_fx_sulvinor_2", start_fx_sulvinor_2}};
// Limit 5 starts entry 0 and limit 77 starts entry 1. As with queld, the second id is far from the
// first, so a search for a limit's module has to go through the reach rows and can't assume that a
// module owns a run of neighbouring ids.
constexpr fx_reach sulvinor_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 5, 0},
    {FX_AT_START, LIMIT_TYPE, 77, 1},
    {FX_AT_PRELOAD, LIMIT_TYPE, 5, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 77, 0},
};
// Limits 5 and 77 both preload through row 225, since the row belongs to the module and not to the
// limit.
constexpr int16_t sulvinor_preload[] = {225};

// limit2/ostra_r
constexpr render_file_entry ostra_r_rows[] = {
    {0xaa39, 25, "BOMB_A.TIM", "BOMB_A.SPT", 0, 0}, {0x80b1, 100, "EXP_1.rsd", nullptr, 0, 0},
    {0x80b1, 100, "EXP_2.rsd", nullptr, 0, 0},      {0x80b1, 100, "EXP_3.rsd", nullptr, 0, 0},
    {0x80b1, 100, "FLASH_1.rsd", nullptr, 0, 0},    {0x00b4, 100, "METEO_1.rsd", nullptr, 0, 0},
    {0xc0b1, 100, "METEO_2.rsd", nullptr, 0, 0},    {0x7c3c, 25, "air_1.TIM", nullptr, 0, 0},
    {0x7c39, 25, "air_1.TIM", nullptr, 0, 0},       {0x783c, 25, "air_1.TIM", nullptr, 0, 0},
    {0x7839, 25, "air_1.TIM", nullptr, 0, 0},
};
// With a single entry, the start row below can only name position 0. Rows 7 to 10 of the file list
// all name air_1.TIM without a sprite file and differ only in the leading value, so the tasks can
// choose a variant by row position. Keep all four, and keep their order.
constexpr fx_entry ostra_r_entries[] = {{"start_fx_ostra_r", start_fx_ostra_r}};
// Limit 4 has the plain form most of the early modules share: one start row and one preload row
// for the same id. A limit that is started through this table needs both, and the two ids have to
// be changed together.
constexpr fx_reach ostra_r_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 4, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 4, 0},
};
constexpr int16_t ostra_r_preload[] = {226};

// LIMIT/KANDRE
constexpr render_file_entry kandre_rows[] = {
    {0xaa39, 1, "KANDRE00.TIM", "KANDRE.SPT", 0, 0},
    {0xaa39, 1, "KANDRE01.TIM", "SHINING.SPT", 0, 0},
    {0x3839, 1, "KANDRE01.TIM", nullptr, 0, 0},
};
// File rows 1 and 2 use the same texture, KANDRE01.TIM, once with a sprite file and once with
// nullptr in its place. The leading values differ too, 0xaa39 against 0x3839, so the second row is
// a different use of the texture and must keep its own position.
constexpr fx_entry kandre_entries[] = {{"start_fx_kandre", start_fx_kandre}};
// Limit 0 is a real id here and not a marker for "no limit", so code that walks the reach rows
// must not skip a row because its id is zero.
constexpr fx_reach kandre_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 0, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 0, 0},
};
constexpr int16_t kandre_preload[] = {227};

// LIMIT/SORVICK
constexpr render_file_entry sorvick_rows[] = {
    {0x2a39, 25, "SORVICK.TIM", "ONE.SPT", 0, 0},
    {0x2a39, 25, "SORVICK.TIM", "TWO.SPT", 0, 0},
    {0x2a39, 25, "SORVICK.TIM", "THREE.SPT", 0, 0},
};
// One texture, SORVICK.TIM, is paired with three sprite files in rows 0, 1 and 2. The row position
// is what tells them apart, so the texture name alone can't be used to find a row.
constexpr fx_entry sorvick_entries[] = {{"start_fx_sorvick", start_fx_sorvick}};
// The id pairs this module with limit 1, although the module stands fifth in the module table. The
// link between a limit and its module lies in these rows and not in the table position.
constexpr fx_reach sorvick_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 1, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 1, 0},
};
constexpr int16_t sorvick_preload[] = {228};

// LIMIT/VAUNT
constexpr render_file_entry vaunt_rows[] = {
    {0x2a39, 25, "RISE.TIM", "VAUNT.SPT", 0, 0},
};
// The file list has one row, so 0 is its only valid row position. The texture and the sprite file
// have different base names, RISE and VAUNT, so one can't be derived from the other.
constexpr fx_entry vaunt_entries[] = {{"start_fx_vaunt", start_fx_vaunt}};
// Limit 3 is started and preloaded here, and both rows use position 0 because the entry array
// holds nothing else.
constexpr fx_reach vaunt_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 3, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 3, 0},
};
constexpr int16_t vaunt_preload[] = {229};

// LIMIT/ORLEK
constexpr render_file_entry orlek_rows[] = {
    {0x00b1, 100, "RING_1.RSD", nullptr, 0, 0},
    {0x00b1, 50, "RING_2.RSD", nullptr, 0, 0},
    {0x00b1, 50, "RING_3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "LINE_1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "FLASH_1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "AIR_1.RSD", nullptr, 0, 0},
    {0x00b1, 100, "FLASH_2.RSD", nullptr, 0, 0},
    {0x00b1, 200, "LINE_2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "AIR_2.RSD", nullptr, 0, 0},
    {0x00b1, 50, "SONIC_1.RSD", nullptr, 0, 0},
    {0x00b1, 200, "LINE_3.RSD", nullptr, 0, 0},
    {0x00b1, 200, "LINE_4.RSD", nullptr, 0, 0},
    {0x2a39, 25, "ORLEKA00.TIM", "HIT_1.SPT", 0, 0},
    {0x2a39, 25, "ORLEKA01.TIM", "SMOKE_1.SPT", 0, 0},
    {0xaa39, 25, "LIGHT_1.TIM", "LIGHT_1.SPT", 0, 0},
    {0x3a39, 25, "ORLEKA01.TIM", nullptr, 0, 0},
};
// The sixteen file rows put the twelve models first, in rows 0 to 11, and the textures after them,
// in rows 12 to 15. ORLEKA01.TIM appears twice, in row 13 with SMOKE_1.SPT and in row 15 without a
// sprite file. A model added after row 11 would move all four texture rows, so a new file belongs
// at the end.
constexpr fx_entry orlek_entries[] = {{"start_fx_orlek", start_fx_orlek}};
// Limit 6 has a preload row and no start row, so this table does not tie start_fx_orlek to a limit
// id through FX_AT_START. The entry is still listed above, which keeps it available by name and
// position. Don't take the preload row's closing 0 as the missing start link.
constexpr fx_reach orlek_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 6, 0},
};
constexpr int16_t orlek_preload[] = {230};

// limit2/dise
constexpr render_file_entry dise_rows[] = {
    {0x80b4, 25, "dise.rsd", nullptr, 0, 0},
    {0x80b1, 25, "dise.rsd", nullptr, 0, 0},
};
// Both file rows load dise.rsd and differ only in the leading value, 0x80b4 in row 0 and 0x80b1 in
// row 1. Swapping them would leave the same files loaded but hand each task the other variant.
constexpr fx_entry dise_entries[] = {{"start_fx_dise", start_fx_dise}};
// Limit 42 is known here by its preload row alone; no start row names the entry.
constexpr fx_reach dise_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 42, 0},
};
// Row 231 ends the run that began with queld at 224 and rose by one for each module in table
// order. The next module, brandul, jumps to 295, so a row number can't be worked out from a
// module's position.
constexpr int16_t dise_preload[] = {231};

// LIMIT/BRANDUL
constexpr render_file_entry brandul_rows[] = {
    {0x00b1, 200, "BEAM_1.RSD", nullptr, 0, 0},   {0x00b1, 200, "BEAM_2.RSD", nullptr, 0, 0},
    {0x00b1, 200, "BEAM_3A.RSD", nullptr, 0, 0},  {0x2a39, 25, "SMOKE_1.TIM", "SMOKE_1.SPT", 0, 0},
    {0x2a39, 25, "HIT_1.TIM", "HIT_1.SPT", 0, 0}, {0x2a39, 25, "SMOKE_1.TIM", "SMOKE_2.SPT", 0, 0},
};
// SMOKE_1.TIM is used by rows 3 and 5 with two sprite files, and HIT_1.TIM sits between them in
// row 4. Grouping the smoke rows together would look tidier but would exchange what positions 4
// and 5 stand for.
constexpr fx_entry brandul_entries[] = {{"start_fx_brandul", start_fx_brandul}};
// Limit 13 has a preload row only, although its neighbours 12 and 14 have start rows as well. An
// unbroken run of start rows over the low ids must therefore not be assumed.
constexpr fx_reach brandul_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 13, 0},
};
constexpr int16_t brandul_preload[] = {295};

// LIMIT/EVA
constexpr render_file_entry eva_rows[] = {
    {0x00b6, 200, "01.RSD", nullptr, 0, 0},
    {0x00b1, 200, "LINE_1.RSD", nullptr, 0, 0},
    {0x00b1, 200, "PUDDLE_1.RSD", nullptr, 0, 0},
    {0x00b1, 200, "SKY_A.RSD", nullptr, 0, 0},
    {0x00b1, 200, "SUNSHINE.RSD", nullptr, 0, 0},
    {0x2a39, 25, "HYMN01.TIM", "KIRA_1.SPT", 0, 0},
    {0x6a39, 25, "HYMN01.TIM", "RIPPLE_1.SPT", 0, 0},
};
// Rows 5 and 6 share HYMN01.TIM but differ in the sprite file and in the leading value, 0x2a39
// against 0x6a39. Both parts of the pair matter, so copying one row to make another means checking
// the leading value too.
constexpr fx_entry eva_entries[] = {{"start_fx_eva", start_fx_eva}};
// Limit 20 is reached for preloading only, with no start row in this module.
constexpr fx_reach eva_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 20, 0},
};
constexpr int16_t eva_preload[] = {287};

// LIMIT/VELSHOT
constexpr render_file_entry velshot_rows[] = {
    {0x00b4, 25, "HS.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HS.RSD", nullptr, 0, 0},
    {0x2a39, 25, "VELSHOT.TIM", "LINE.SPT", 0, 0},
};
// The model HS.RSD fills rows 0 and 1 under the leading values 0x00b4 and 0x00b1, the same kind of
// pair as in dise. The sprite row that follows is at position 2 only as long as both model rows
// stay.
constexpr fx_entry velshot_entries[] = {{"start_fx_velshot", start_fx_velshot}};
// Limit 7 takes up the start rows again after limit 6, which has none.
constexpr fx_reach velshot_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 7, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 7, 0},
};
// Row 20 lies well outside the 200s and 300s that most modules here use. It is a valid row number
// like the others, so a range check on preload rows must not start at 224.
constexpr int16_t velshot_preload[] = {20};

// LIMIT/TESKADE
constexpr render_file_entry teskade_rows[] = {
    {0x00b1, 200, "TESKADE.RSD", nullptr, 0, 0},    {0x00b1, 200, "CBOMBER.RSD", nullptr, 0, 0},
    {0x00b1, 200, "IMPULSE.RSD", nullptr, 0, 0},    {0x2a39, 25, "GRENAD01.TIM", "HAHEN.SPT", 0, 0},
    {0x2a39, 25, "GRENAD00.TIM", "SMOG.SPT", 0, 0}, {0x00b1, 200, "SHOUGEKI.RSD", nullptr, 0, 0},
    {0x00b1, 200, "NETSU.RSD", nullptr, 0, 0},
};
// The two sprite rows, 3 and 4, stand between models: rows 0 to 2 come before them and rows 5 and
// 6 after. Code must go by position here, as the list is not sorted into models first and textures
// last.
constexpr fx_entry teskade_entries[] = {{"start_fx_teskade", start_fx_teskade}};
// The same limit id, 8, stands in both rows, so the module's files can be preloaded for the limit
// that starts its entry 0.
constexpr fx_reach teskade_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 8, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 8, 0},
};
constexpr int16_t teskade_preload[] = {289};

// LIMIT/ORSK
constexpr render_file_entry orsk_rows[] = {
    {0x00b4, 200, "ORSK.RSD", nullptr, 0, 0},
    {0x00b1, 200, "ORSK.RSD", nullptr, 0, 0},
    {0x2a39, 25, "M_BREAK.TIM", "M_BRAKE.SPT", 0, 0},
};
// ORSK.RSD takes rows 0 and 1 with different leading values. In row 2 the texture is M_BREAK and
// the sprite file M_BRAKE; the spelling differs between the two names, and each is a file name in
// its own right, so don't bring them into line.
constexpr fx_entry orsk_entries[] = {{"start_fx_orsk", start_fx_orsk}};
// Limit 9 starts entry 0. If a second entry is ever added for this limit family, the start row's
// last number is what must change to select it.
constexpr fx_reach orsk_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 9, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 9, 0},
};
constexpr int16_t orsk_preload[] = {249};

// LIMIT/DURBLOW
constexpr render_file_entry durblow_rows[] = {
    {0x40b1, 200, "BLOW.RSD", nullptr, 0, 0},
    {0x40b1, 200, "HABSONIC.RSD", nullptr, 0, 0},
    {0x6a39, 25, "H_BLOW01.TIM", "ANG_M2.SPT", 0, 0},
};
// The sprite row carries 0x6a39 where many others carry 0x2a39, and the model rows carry 0x40b1
// rather than 0x00b1. These values are set per row, so take them from the row itself and not from
// a neighbouring module.
constexpr fx_entry durblow_entries[] = {{"start_fx_durblow", start_fx_durblow}};
// Limit 10 uses the usual pair of a start row and a preload row.
constexpr fx_reach durblow_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 10, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 10, 0},
};
constexpr int16_t durblow_preload[] = {296};

// LIMIT/T_LANCE
constexpr render_file_entry t_lance_rows[] = {
    {0x40b4, 100, "SITE.RSD", nullptr, 0, 0},
    {0x00b1, 100, "SBEAM.RSD", nullptr, 0, 0},
    {0x00b1, 100, "IMPULSE1.RSD", nullptr, 0, 0},
    {0x00b1, 100, "IMPULSE2.RSD", nullptr, 0, 0},
    {0x6a39, 25, "S_BEAM00.TIM", "LOCK_ON.SPT", 0, 0},
    {0x2a39, 25, "S_BEAM00.TIM", "ROCKS.SPT", 0, 0},
    {0x00b1, 100, "T_LANCE.RSD", nullptr, 0, 0},
    {0x00b1, 100, "CSBOMBER.RSD", nullptr, 0, 0},
    {0x00b1, 100, "NEKKOU.RSD", nullptr, 0, 0},
};
// Nine file rows, with the textures in the middle: rows 4 and 5 share S_BEAM00.TIM, under 0x6a39
// and 0x2a39, and the last three models follow in rows 6 to 8. Removing either sprite row would
// shift T_LANCE.RSD away from position 6.
constexpr fx_entry t_lance_entries[] = {{"start_fx_t_lance", start_fx_t_lance}};
// Limit 11 starts entry 0 and preloads through the row given below.
constexpr fx_reach t_lance_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 11, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 11, 0},
};
constexpr int16_t t_lance_preload[] = {290};

// LIMIT/R_VANT
constexpr render_file_entry r_vant_rows[] = {
    {0x00b1, 200, "R_VANT.RSD", nullptr, 0, 0},
    {0x80b1, 200, "OITA.RSD", nullptr, 0, 0},
    {0x00b1, 25, "JO_FIR.RSD", nullptr, 0, 0},
    {0x2a39, 25, "R_VANT.TIM", "R_VANT.SPT", 0, 0},
};
// The three model rows do not share one leading value: row 1, OITA.RSD, has 0x80b1 where rows 0
// and 2 have 0x00b1. The second value varies as well, 200 for the first two and 25 for the third,
// so each row has to be kept as a unit when it is moved or copied.
constexpr fx_entry r_vant_entries[] = {{"start_fx_r_vant", start_fx_r_vant}};
// Limit 12 is the last id before the gap at 13, which has no start row.
constexpr fx_reach r_vant_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 12, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 12, 0},
};
constexpr int16_t r_vant_preload[] = {298};

// LIMIT/TEMLOR
constexpr render_file_entry temlor_rows[] = {
    {0x00b1, 25, "AURA.RSD", nullptr, 0, 0},
    {0x2a39, 25, "TEMLOR00.TIM", "TEMLOR.SPT", 0, 0},
    {0x2a39, 25, "TEMLOR01.TIM", "TEMLOR2.SPT", 0, 0},
};
// TEMLOR00.TIM goes with TEMLOR.SPT and TEMLOR01.TIM with TEMLOR2.SPT. The numbers in the names
// don't match, so the pairs must be read from the rows and not built from a pattern.
constexpr fx_entry temlor_entries[] = {{"start_fx_temlor", start_fx_temlor}};
// Limit 14 starts this module's single entry, at position 0.
constexpr fx_reach temlor_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 14, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 14, 0},
};
// Row 17 is the lowest preload row in this table. Together with velshot's 20 it is one of two
// values below 224.
constexpr int16_t temlor_preload[] = {17};

// LIMIT/WOLP
constexpr render_file_entry wolp_rows[] = {
    {0x2a39, 25, "WOLP.TIM", "KOUKASEN.SPT", 0, 0},
    {0x2a39, 25, "WOLP.TIM", "RYUUSHI.SPT", 0, 0},
};
// Both rows use WOLP.TIM, and only the sprite file tells them apart: row 0 is KOUKASEN.SPT and row
// 1 is RYUUSHI.SPT.
constexpr fx_entry wolp_entries[] = {{"start_fx_wolp", start_fx_wolp}};
// Limit 15 starts and preloads this module, and no other module in the table claims the id.
constexpr fx_reach wolp_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 15, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 15, 0},
};
constexpr int16_t wolp_preload[] = {288};

// LIMIT/NERVUS
constexpr render_file_entry nervus_rows[] = {
    {0x2a39, 25, "NERVUS.TIM", "NERVUS.SPT", 0, 0},
    {0x7a39, 25, "hl_wind.TIM", nullptr, 0, 0},
};
// Row 1 has a texture and nullptr for the sprite file, so code that reads the rows must accept a
// missing sprite name. Its leading value, 0x7a39, also differs from the 0x2a39 of row 0.
constexpr fx_entry nervus_entries[] = {{"start_fx_nervus", start_fx_nervus}};
// Limit 16 follows the pair form, a start row for entry 0 and a preload row.
constexpr fx_reach nervus_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 16, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 16, 0},
};
constexpr int16_t nervus_preload[] = {305};

// LIMIT/BOLTEM
constexpr render_file_entry boltem_rows[] = {
    {0x00b1, 200, "IKARI1.RSD", nullptr, 0, 0},
    {0x00b1, 200, "IKARI2.RSD", nullptr, 0, 0},
    {0x2a39, 25, "PLAZMA.TIM", "THUNDER.SPT", 0, 0},
    {0x2a39, 25, "PLAZMA.TIM", "DENGEKI1.SPT", 0, 0},
    {0x2a39, 25, "PLAZMA.TIM", "DENGEKI2.SPT", 0, 0},
};
// PLAZMA.TIM serves rows 2, 3 and 4, each with its own sprite file. The two models before them fix
// those positions, so dropping IKARI2.RSD would turn row 2 from THUNDER.SPT into DENGEKI1.SPT.
constexpr fx_entry boltem_entries[] = {{"start_fx_boltem", start_fx_boltem}};
// Limit 17 starts entry 0 of this module.
constexpr fx_reach boltem_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 17, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 17, 0},
};
constexpr int16_t boltem_preload[] = {259};

// LIMIT/S_GUARD
constexpr render_file_entry s_guard_rows[] = {
    {0x2a39, 25, "S_GUARD.TIM", "STARS.SPT", 0, 0},
};
// A single sprite row feeds the single entry, so there is no ordering to keep here until a second
// row is added.
constexpr fx_entry s_guard_entries[] = {{"start_fx_s_guard", start_fx_s_guard}};
// Limit 18 has both the start and the preload row.
constexpr fx_reach s_guard_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 18, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 18, 0},
};
constexpr int16_t s_guard_preload[] = {306};

// LIMIT/PIRSK
constexpr render_file_entry pirsk_rows[] = {
    {0x00b1, 100, "GL_LIGHT.RSD", nullptr, 0, 0},
    {0x2a39, 25, "PIRSK.TIM", "PIRSK.SPT", 0, 0},
    {0x2a39, 100, "HL_LIGHT.TIM", "HL_LIGHT.SPT", 0, 0},
    {0x2a39, 25, "STARDUST.TIM", "STARDUST.SPT", 0, 0},
    {0x2a39, 25, "STARDST2.TIM", "STARDST2.SPT", 0, 0},
};
// One model is followed by four textures, each with a sprite file of its own. Row 2 has 100 as its
// second value where the other three sprite rows have 25, so the value is not fixed by the kind of
// file.
constexpr fx_entry pirsk_entries[] = {{"start_fx_pirsk", start_fx_pirsk}};
// Limit 19 is the last of the low ids with a start row. Past it, the start rows of this table name
// only 77 and 79, which belong to sulvinor and queld.
constexpr fx_reach pirsk_reach[] = {
    {FX_AT_START, LIMIT_TYPE, 19, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 19, 0},
};
constexpr int16_t pirsk_preload[] = {250};

// limit2/rova1
constexpr render_file_entry rova1_rows[] = {
    {0xaa39, 0, "hit_1.tim", "hit_1.spt", 0, 0},     {0xaa39, 0, "hit_2.tim", "hit_2.spt", 0, 0},
    {0xaa39, 0, "water_2.tim", "water_2.spt", 0, 0}, {0x00b0, 25, "01.rsd", nullptr, 0, 0},
    {0x00b1, 100, "exp_1.rsd", nullptr, 0, 0},       {0x00b1, 100, "hit_3.rsd", nullptr, 0, 0},
    {0x00b1, 100, "meteo_1.rsd", nullptr, 0, 0},     {0x00b1, 100, "ring_2.rsd", nullptr, 0, 0},
    {0x00b1, 100, "sonic_1.rsd", nullptr, 0, 0},     {0x00b1, 25, "water_1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "water_2.rsd", nullptr, 0, 0},      {0x00b1, 100, "EXP_2.RSD", nullptr, 0, 0},
    {0x00b1, 50, "EXP_3.RSD", nullptr, 0, 0},        {0x00b4, 50, "ROCK_1.RSD", nullptr, 0, 0},
    {0x00b4, 25, "ROCK_2.RSD", nullptr, 0, 0},       {0x00b4, 50, "ROCK_3.RSD", nullptr, 0, 0},
};
// Entry 0 is the effect's own start function and entries 1 to 7 are its seven hits, in order. The
// hit rows below rely on this: hit entry n must stay at position n. An entry placed between them
// would make later hits run the function meant for the one before.
constexpr fx_entry rova1_entries[] = {{"start_fx_rova1", start_fx_rova1},
                                      {"start_fx_rova1_hit_1", start_fx_rova1_hit_1},
                                      {"start_fx_rova1_hit_2", start_fx_rova1_hit_2},
                                      {"start_fx_rova1_hit_3", start_fx_rova1_hit_3},
                                      {"start_fx_rova1_hit_4", start_fx_rova1_hit_4},
                                      {"start_fx_rova1_hit_5", start_fx_rova1_hit_5},
                                      {"start_fx_rova1_hit_6", start_fx_rova1_hit_6},
                                      {"start_fx_rova1_hit_7", start_fx_rova1_hit_7}};
// The hit rows count from 0 while the entry positions for hits begin at 1, because position 0 is
// start_fx_rova1. Hit 0 goes to entry 1, start_fx_rova1_hit_1, and hit 6 goes to entry 7,
// start_fx_rova1_hit_7. Their second value is 0 and not LIMIT_TYPE, unlike the start and preload
// rows. No row names entry 0 as a start. The seven preload rows cover limits 21 to 27 without a
// gap.
constexpr fx_reach rova1_reach[] = {
    {FX_AT_LIMIT_HIT, 0, 0, 1},         {FX_AT_LIMIT_HIT, 0, 1, 2},
    {FX_AT_LIMIT_HIT, 0, 2, 3},         {FX_AT_LIMIT_HIT, 0, 3, 4},
    {FX_AT_LIMIT_HIT, 0, 4, 5},         {FX_AT_LIMIT_HIT, 0, 5, 6},
    {FX_AT_LIMIT_HIT, 0, 6, 7},         {FX_AT_PRELOAD, LIMIT_TYPE, 21, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 22, 0}, {FX_AT_PRELOAD, LIMIT_TYPE, 23, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 24, 0}, {FX_AT_PRELOAD, LIMIT_TYPE, 25, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 26, 0}, {FX_AT_PRELOAD, LIMIT_TYPE, 27, 0},
};
// All seven limits, 21 to 27, preload through row 232, so the module's files are described once
// and not once per limit.
constexpr int16_t rova1_preload[] = {232};

// LIMIT3/FEVOSKA
constexpr render_file_entry fevoska_rows[] = {
    {0xaa39, 25, "KEMURI.TIM", "KEMURI.SPT", 0, 0},
};
// From this module to the end of the table, the reach rows are all preload rows. Each start
// function is still listed as an entry, but no start or hit row picks it.
constexpr fx_entry fevoska_entries[] = {{"start_fx_fevoska", start_fx_fevoska}};
// Limit 33 comes before 32 here, as the modules in this part of the table are not sorted by id.
constexpr fx_reach fevoska_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 33, 0},
};
constexpr int16_t fevoska_preload[] = {244};

// LIMIT3/W_TARN
constexpr render_file_entry w_tarn_rows[] = {
    {0x00b6, 400, "EXPLO_1.RSD", nullptr, 0, 0},
    {0x2a39, 25, nullptr, "JO_A.SPT", 0, 0},
};
// Row 1 has nullptr for the texture and names only a sprite file, JO_A.SPT. It is the reverse of
// the texture-only rows in nervus and kandre, so a reader of these rows has to allow for either
// name being absent.
constexpr fx_entry w_tarn_entries[] = {{"start_fx_w_tarn", start_fx_w_tarn}};
// Limit 32 is reached for preloading only.
constexpr fx_reach w_tarn_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 32, 0},
};
constexpr int16_t w_tarn_preload[] = {243};

// LIMIT3/G_RASK
constexpr render_file_entry g_rask_rows[] = {
    {0x2a39, 25, "TELVO00.TIM", "V_KORN.SPT", 0, 0},
    {0x2a39, 25, "TELVO01.TIM", "WM_HIT.SPT", 0, 0},
};
// The sprite files are named V_KORN.SPT and WM_HIT.SPT, the same names the v_korn module uses, but
// they go with this module's own TELVO textures. Here they are rows 0 and 1; in v_korn they are
// rows 8 and 9, so row positions can't be carried from one module to the other.
constexpr fx_entry g_rask_entries[] = {{"start_fx_g_rask", start_fx_g_rask}};
// Limit 28 follows directly on the ids 21 to 27 that rova1 holds.
constexpr fx_reach g_rask_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 28, 0},
};
constexpr int16_t g_rask_preload[] = {240};

// LIMIT3/V_KORN
constexpr render_file_entry v_korn_rows[] = {
    {0x00b1, 25, "FORCE.RSD", nullptr, 0, 0},
    {0x00b1, 200, "KOU.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0x00b1, 25, "WA.RSD", nullptr, 0, 0},
    {0x00b1, 25, "WA1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "DOMU1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "DOMU3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "DOMU5.RSD", nullptr, 0, 0},
    {0x2a39, 25, "MALDO00.TIM", "V_KORN.SPT", 0, 0},
    {0x2a39, 25, "MALDO01.TIM", "WM_HIT.SPT", 0, 0},
};
// Eight models fill rows 0 to 7 and push the two sprite rows to 8 and 9. The model names skip
// numbers, DOMU1, DOMU3 and DOMU5, so a loop that builds the names by counting would ask for files
// the list does not hold.
constexpr fx_entry v_korn_entries[] = {{"start_fx_v_korn", start_fx_v_korn}};
// Limit 30 has its preload row here and no start row.
constexpr fx_reach v_korn_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 30, 0},
};
constexpr int16_t v_korn_preload[] = {242};

// LIMIT3/D_M
constexpr render_file_entry d_m_rows[] = {
    {0x00b1, 25, "HEAD.RSD", nullptr, 0, 0},     {0x00b1, 25, "CHEST_1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "CHEST_2.RSD", nullptr, 0, 0},  {0x00b1, 25, "CHEST_3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "CHEST_4.RSD", nullptr, 0, 0},  {0x00b1, 25, "HIP_1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HIP_2.RSD", nullptr, 0, 0},    {0x00b1, 25, "HIP_3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAIL_1.RSD", nullptr, 0, 0},   {0x00b1, 25, "TAIL_2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAIL_3.RSD", nullptr, 0, 0},   {0x00b1, 25, "TAIL_4.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAIL_5.RSD", nullptr, 0, 0},   {0x00b1, 25, "TOP.RSD", nullptr, 0, 0},
    {0x00b1, 25, "L_FIN.RSD", nullptr, 0, 0},    {0x00b1, 25, "R_FIN.RSD", nullptr, 0, 0},
    {0x00b1, 25, "UPPER.RSD", nullptr, 0, 0},    {0x00b1, 25, "TONGUE1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TONGUE2.RSD", nullptr, 0, 0},  {0x00b1, 25, "TONGUE3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},   {0x2a39, 25, "MOD.TIM", "BIMU11.SPT", 0, 0},
    {0x2a39, 25, "MOD.TIM", "BIMU22.SPT", 0, 0}, {0x2a39, 25, nullptr, "JO_1.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_2.SPT", 0, 0},     {0x2a39, 25, nullptr, "JO_A.SPT", 0, 0},
};
// The 26 file rows hold 21 models in rows 0 to 20 and five sprite rows after them. Rows 21 and 22
// share MOD.TIM, while rows 23 to 25 have no texture name at all. As the models are separate body
// parts, one row out of place would put the wrong part at every later position.
constexpr fx_entry d_m_entries[] = {{"start_fx_d_m", start_fx_d_m}};
// A single limit id, 29, covers the whole set of 26 files.
constexpr fx_reach d_m_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 29, 0},
};
constexpr int16_t d_m_preload[] = {241};

// LIMIT3/SOLBRECK
constexpr render_file_entry solbreck_rows[] = {
    {0x00b4, 25, "KAYAKU.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOLBRECK.RSD", nullptr, 0, 0},
    {0x2a39, 25, "B_PIECE.TIM", "B_PIECE.SPT", 0, 0},
};
// The two models have different leading values, 0x00b4 for KAYAKU.RSD in row 0 and 0x00b1 for
// SOLBRECK.RSD in row 1, and the sprite row comes last at position 2.
constexpr fx_entry solbreck_entries[] = {{"start_fx_solbreck", start_fx_solbreck}};
// Limit 31 is served here; the ids on both sides, 30 and 32, belong to v_korn and w_tarn.
constexpr fx_reach solbreck_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 31, 0},
};
constexpr int16_t solbreck_preload[] = {236};

// LIMIT3/TREVAL
constexpr render_file_entry treval_rows[] = {
    {0x00b4, 25, "MISSO.RSD", nullptr, 0, 0},        {0x40b1, 50, "LEAZER.RSD", nullptr, 0, 0},
    {0xaa39, 25, "WIND00.TIM", "FIR_1.SPT", 0, 0},   {0xaa39, 25, "WIND00.TIM", "FIR_2.SPT", 0, 0},
    {0xaa3c, 25, "WIND02.TIM", "EXPLO_1.SPT", 0, 0},
};
// WIND00.TIM is shared by rows 2 and 3. Row 4 uses WIND02.TIM and has 0xaa3c where those two have
// 0xaa39, a difference of one digit that is easy to lose when a row is copied.
constexpr fx_entry treval_entries[] = {{"start_fx_treval", start_fx_treval}};
// Limit 34 is preloaded with these five files.
constexpr fx_reach treval_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 34, 0},
};
constexpr int16_t treval_preload[] = {238};

// limit3/mrk_toln
constexpr render_file_entry mrk_toln_rows[] = {
    {0xaa39, 200, "slmoke_1.tim", "smoke_1.spt", 0, 0},
    {0xaa39, 200, "mrk_toln.tim", "mrk_toln.spt", 0, 0},
};
// Two entries share the two file rows. No reach row selects either one by position, so this file
// alone does not say which of them goes with limit 35 and which with limit 37.
constexpr fx_entry mrk_toln_entries[] = {{"start_fx_mrk_toln", start_fx_mrk_toln},
                                         {"start_fx_mrk_toln_2", start_fx_mrk_toln_2}};
// The ids are not neighbours: 36, between them, belongs to w_lune. Widening the pair into a range
// from 35 to 37 would claim another module's limit.
constexpr fx_reach mrk_toln_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 35, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 37, 0},
};
// Row 233 is used for limits 35 and 37 alike.
constexpr int16_t mrk_toln_preload[] = {233};

// LIMIT3/C_M
constexpr render_file_entry c_m_rows[] = {
    {0x80b1, 25, "STER.RSD", nullptr, 0, 0},       {0x00b1, 25, "P_N1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "P_N2.RSD", nullptr, 0, 0},       {0x00b1, 25, "KOU1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SENKOU1.RSD", nullptr, 0, 0},    {0x00b1, 25, "HADO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HADO1.RSD", nullptr, 0, 0},      {0x00b1, 25, "HADO2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HADO3.RSD", nullptr, 0, 0},      {0x00b1, 25, "HADO4.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HADO5.RSD", nullptr, 0, 0},      {0x00b1, 25, "HADO6.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HADO7.RSD", nullptr, 0, 0},      {0x00b1, 25, "HADO8.RSD", nullptr, 0, 0},
    {0x00b1, 100, "WA.RSD", nullptr, 0, 0},        {0x00b1, 25, "IWA1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "IWA2.RSD", nullptr, 0, 0},       {0x00b1, 25, "ISI1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "ISI4.RSD", nullptr, 0, 0},       {0x00b1, 25, "BAKU1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "BAKU2.RSD", nullptr, 0, 0},      {0x00b1, 25, "BAKU3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "BAKU4.RSD", nullptr, 0, 0},      {0x00b1, 25, "BAKU5.RSD", nullptr, 0, 0},
    {0x00b1, 25, "BAKU6.RSD", nullptr, 0, 0},      {0x00b1, 25, "BAKU7.RSD", nullptr, 0, 0},
    {0x00b1, 25, "BAKU8.RSD", nullptr, 0, 0},      {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0xaa39, 25, "VELDA02.TIM", "TAMA.SPT", 0, 0}, {0xaa39, 25, nullptr, "JO_A.SPT", 0, 0},
    {0xaa39, 25, "VELDA02.TIM", "KOU.SPT", 0, 0},  {0xaa39, 25, "VELDA02.TIM", "KEMU.SPT", 0, 0},
};
// The longest file list in the table, with 32 rows: models in rows 0 to 27 and sprite rows in 28
// to 31. Row 29, JO_A.SPT, has no texture and stands between rows that use VELDA02.TIM, so those
// three are not one unbroken block. Row 0 is also the one model with 0x80b1 instead of 0x00b1.
constexpr fx_entry c_m_entries[] = {{"start_fx_c_m", start_fx_c_m}};
// Limit 41 is the single id that brings in all 32 files.
constexpr fx_reach c_m_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 41, 0},
};
constexpr int16_t c_m_preload[] = {234};

// limit3/s_d
constexpr render_file_entry s_d_rows[] = {
    {0xb839, 1, "STER1.TIM", nullptr, 0, 0},      {0xaa39, 25, "HOSI.TIM", "HOSI.SPT", 0, 0},
    {0xaa39, 25, "HOSI1.TIM", "HOSI1.SPT", 0, 0}, {0xaa39, 25, "SNOW.TIM", "SNOW.SPT", 0, 0},
    {0x80b1, 25, "KOU1.rsd", nullptr, 0, 0},      {0x80b1, 50, "WA.rsd", nullptr, 0, 0},
    {0xaa39, 25, nullptr, "jo_c04.spt", 0, 0},
};
// The rows mix kinds: a texture without a sprite file in row 0, sprite pairs in 1 to 3, models in
// 4 and 5, and a sprite file without a texture in row 6. This short list shows each combination of
// names a row may have.
constexpr fx_entry s_d_entries[] = {{"start_fx_s_d", start_fx_s_d}};
// Limit 38 is preloaded here, just after mrk_toln's 37.
constexpr fx_reach s_d_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 38, 0},
};
constexpr int16_t s_d_preload[] = {237};

// limit3/e_r
constexpr render_file_entry e_r_rows[] = {
    {0xaa39, 25, "KEMU1.TIM", "KEMU1.SPT", 0, 0}, {0xaa39, 25, "MAGMA.TIM", "MAGUMA.SPT", 0, 0},
    {0x80b4, 100, "ISI1.RSD", nullptr, 0, 0},     {0x80b4, 100, "ISI2.RSD", nullptr, 0, 0},
    {0x80b4, 100, "ISI3.RSD", nullptr, 0, 0},     {0x80b4, 100, "ISI4.RSD", nullptr, 0, 0},
    {0x80b1, 100, "ISI1.RSD", nullptr, 0, 0},     {0x80b1, 100, "ISI2.RSD", nullptr, 0, 0},
    {0x80b1, 100, "ISI3.RSD", nullptr, 0, 0},     {0x80b1, 100, "ISI4.RSD", nullptr, 0, 0},
    {0x80b1, 100, "YOUGAN1.RSD", nullptr, 0, 0},
};
// The four ISI models appear twice, in rows 2 to 5 with 0x80b4 and in rows 6 to 9 with 0x80b1. The
// two sets run in the same order, so the second form of a model lies four rows after the first:
// ISI3.RSD is row 4 and row 8. Keep both sets the same length and order.
constexpr fx_entry e_r_entries[] = {{"start_fx_e_r", start_fx_e_r}};
// Limit 40 has a preload row only.
constexpr fx_reach e_r_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 40, 0},
};
constexpr int16_t e_r_preload[] = {239};

// limit3/w_lune
constexpr render_file_entry w_lune_rows[] = {
    {0x383c, 1, "moon.tim", nullptr, 0, 0},
    {0xb839, 1, "moon.tim", nullptr, 0, 0},
    {0xaa39, 25, "MOON.TIM", "MOON.SPT", 0, 0},
    {0xaa39, 25, "SMOKE_1.TIM", "SMOKE_1.SPT", 0, 0},
};
// Rows 0 to 2 all name the moon texture, twice as moon.tim and once as MOON.TIM with a sprite
// file. Their leading values are 0x383c, 0xb839 and 0xaa39, so the three rows are separate uses
// and none can stand in for another.
constexpr fx_entry w_lune_entries[] = {{"start_fx_w_lune", start_fx_w_lune}};
// Limit 36 falls between the two ids of mrk_toln, which is why that module lists its ids one by
// one.
constexpr fx_reach w_lune_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 36, 0},
};
constexpr int16_t w_lune_preload[] = {245};

// limit2/solvane
constexpr render_file_entry solvane_rows[] = {
    {0xaa39, 25, "SMOKE_1.TIM", "SMOKE_1.SPT", 0, 0},
    {0x80b1, 50, "POWER_1.RSD", nullptr, 0, 0},
    {0x80b1, 25, "POWER_2.RSD", nullptr, 0, 0},
};
// Here the sprite row comes first and the models follow at 1 and 2, the opposite of many other
// modules, so the first row can't be taken for a model.
constexpr fx_entry solvane_entries[] = {{"start_fx_solvane", start_fx_solvane}};
// Limit 39 is preloaded through this module, between s_d at 38 and e_r at 40.
constexpr fx_reach solvane_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 39, 0},
};
constexpr int16_t solvane_preload[] = {246};

// LIMIT2/BROLEK
constexpr render_file_entry brolek_rows[] = {
    {0x00b1, 100, "BAKUHA.RSD", nullptr, 0, 0},
    {0x00b1, 100, "RING.RSD", nullptr, 0, 0},
    {0x2a39, 25, "BROLEK00.TIM", "B_EXPLD.SPT", 0, 0},
    {0x2a39, 25, "BROLEK00.TIM", "SMOKE_1.SPT", 0, 0},
    {0x2a39, 25, "BROLEK00.TIM", "IWA.SPT", 0, 0},
};
// BROLEK00.TIM is shared by rows 2, 3 and 4, one for each sprite file, after the two models in
// rows 0 and 1.
constexpr fx_entry brolek_entries[] = {{"start_fx_brolek", start_fx_brolek}};
// Limit 51 is the first id in table order after the gap that follows 42; no module here claims 43
// to 48.
constexpr fx_reach brolek_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 51, 0},
};
constexpr int16_t brolek_preload[] = {247};

// LIMIT2/PELOVAN
constexpr render_file_entry pelovan_rows[] = {
    {0x2a39, 25, "CHI.TIM", "CHI_1.SPT", 0, 0},
};
// A single texture and sprite pair is all this module lists, so its tasks have row 0 to work with
// and nothing else.
constexpr fx_entry pelovan_entries[] = {{"start_fx_pelovan", start_fx_pelovan}};
// Limit 52 is reached for preloading only.
constexpr fx_reach pelovan_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 52, 0},
};
constexpr int16_t pelovan_preload[] = {248};

// LIMIT2/KORVASSE
constexpr render_file_entry korvasse_rows[] = {
    {0x00b1, 50, "hit.rsd", nullptr, 0, 0},       {0x00b1, 50, "hikari.rsd", nullptr, 0, 0},
    {0xaa39, 25, "chi_1.tim", "chi_1.spt", 0, 0}, {0xaa39, 25, "chi_2.tim", "chi_2.spt", 0, 0},
    {0xaa39, 25, "chi_3.tim", "chi_3.spt", 0, 0}, {0xaa39, 25, "chi_4.tim", "chi_4.spt", 0, 0},
    {0xaa39, 25, "tama.tim", "tama1.spt", 0, 0},  {0xaa39, 25, "tama.tim", "tama2.spt", 0, 0},
    {0xaa39, 25, "snow.tim", "snow1.spt", 0, 0},  {0xaa39, 25, "snow.tim", "snow2.spt", 0, 0},
};
constexpr fx_entry korvasse_entries[] = {{"start_fx_korvasse", start_fx_korvasse}};
// Limit 54 stands apart from brolek's 51 and pelovan's 52 because 53 belongs to dravune.
constexpr fx_reach korvasse_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 54, 0},
};
constexpr int16_t korvasse_preload[] = {251};

// LIMIT2/VOSKEL
constexpr render_file_entry voskel_rows[] = {
    {0x2a39, 25, "VOSKEL.TIM", "VOSKEL.SPT", 0, 0},
};
// The one file row pairs a texture and a sprite file of the same base name.
constexpr fx_entry voskel_entries[] = {{"start_fx_voskel", start_fx_voskel}};
// Limit 49 is the lowest id after the gap from 43 to 48.
constexpr fx_reach voskel_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 49, 0},
};
// Row 254 leaves 252 and 253 unused in this table. A number missing here may still be in use by
// another table, so a gap is not proof that a row is free.
constexpr int16_t voskel_preload[] = {254};

// LIMIT2/DRAVUNE
constexpr render_file_entry dravune_rows[] = {
    {0x40b1, 25, "DRAVUNE.RSD", nullptr, 0, 0},
    {0x40b1, 25, "DRAVUNE2.RSD", nullptr, 0, 0},
};
// Both rows are models and there is no texture row, so code that handles a module's files must
// cope with a list that has no sprite pair.
constexpr fx_entry dravune_entries[] = {{"start_fx_dravune", start_fx_dravune}};
// Limit 53 is preloaded with the two models.
constexpr fx_reach dravune_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 53, 0},
};
constexpr int16_t dravune_preload[] = {256};

// LIMIT2/TARNIV
constexpr render_file_entry tarniv_rows[] = {
    {0x00b1, 25, "SUIKYU.RSD", nullptr, 0, 0},
    {0x00b1, 25, "JIMEN.RSD", nullptr, 0, 0},
    {0x2a39, 25, "QUOMEL.TIM", "QUOMEL.SPT", 0, 0},
};
// The two models come first, and the sprite row at position 2 uses file names that differ from the
// module's own name, so the folder name is no guide to the files inside.
constexpr fx_entry tarniv_entries[] = {{"start_fx_tarniv", start_fx_tarniv}};
// Limit 50 completes the run from 49 to 55, which is spread over seven modules in a mixed order.
constexpr fx_reach tarniv_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 50, 0},
};
constexpr int16_t tarniv_preload[] = {258};

// LIMIT3/DUVEN
constexpr render_file_entry duven_rows[] = {
    {0x00b1, 400, "SONIC.RSD", nullptr, 0, 0},
    {0x00b6, 400, "EXPLO_1.RSD", nullptr, 0, 0},
};
// EXPLO_1.RSD in row 1 has the same values as row 0 of w_tarn, but each module lists the file for
// itself. A change to one row does not carry over to the other.
constexpr fx_entry duven_entries[] = {{"start_fx_duven", start_fx_duven}};
// Limit 55 is the end of that run; the next id claimed here is 59.
constexpr fx_reach duven_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 55, 0},
};
constexpr int16_t duven_preload[] = {260};

// limit2/gorath
constexpr render_file_entry gorath_rows[] = {
    {0xaa39, 25, "smoke_x.TIM", "smoke_x.SPT", 0, 0},
    {0x80b1, 400, "flash_1.rsd", nullptr, 0, 0},
    {0x80b1, 100, "gorath_2.rsd", nullptr, 0, 0},
};
// Two start functions share three file rows. As in mrk_toln, the reach rows below don't say which
// function goes with which limit.
constexpr fx_entry gorath_entries[] = {{"start_fx_gorath", start_fx_gorath},
                                       {"start_fx_gorath_2", start_fx_gorath_2}};
// Limits 69 and 78 both belong here. The second lies between sulvinor's 77 and queld's 79, but
// unlike those two it has no start row.
constexpr fx_reach gorath_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 69, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 78, 0},
};
// One preload row, 303, stands for both limits, 69 and 78.
constexpr int16_t gorath_preload[] = {303};

// limit2/night
constexpr render_file_entry night_rows[] = {
    {0xaa39, 25, "SPARK_1.TIM", "SPARK_1.SPT", 0, 0},
    {0xaa39, 25, "SMOKE_X.TIM", "SMOKE_X.SPT", 0, 0},
    {0x80b1, 100, "gorath_2.rsd", nullptr, 0, 0},
    {0x80b1, 75, "air_1.rsd", nullptr, 0, 0},
    {0x7c3c, 25, "air_1.TIM", nullptr, 0, 0},
    {0x7c39, 25, "air_1.TIM", nullptr, 0, 0},
    {0x783c, 25, "air_1.TIM", nullptr, 0, 0},
    {0x7839, 25, "air_1.TIM", nullptr, 0, 0},
};
// Rows 4 to 7 repeat air_1.TIM with the same four leading values, in the same order, as rows 7 to
// 10 of ostra_r. The positions differ by three, so code shared between the two needs its own base
// row for each. Row 3 is air_1.rsd, a model with the same base name and not a fifth form of the
// texture.
constexpr fx_entry night_entries[] = {{"start_fx_night", start_fx_night}};
// Limit 67 stands between two ids of fendra, 66 and 68.
constexpr fx_reach night_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 67, 0},
};
constexpr int16_t night_preload[] = {261};

// LIMIT2/SPARK
constexpr render_file_entry spark_rows[] = {
    {0x2a39, 25, "elec_1.tim", "elec_1.spt", 0, 0}, {0x2a39, 25, "elec_2.tim", "elec_2.spt", 0, 0},
    {0x2a39, 25, "elec_3.tim", "elec_3.spt", 0, 0}, {0x2a39, 25, "hit_1.tim", "hit_1.spt", 0, 0},
    {0x00b1, 100, "power_1.rsd", nullptr, 0, 0},    {0x00b1, 100, "spark_1.rsd", nullptr, 0, 0},
};
// Four sprite pairs fill rows 0 to 3 and two models follow in rows 4 and 5.
constexpr fx_entry spark_entries[] = {{"start_fx_spark", start_fx_spark}};
// Limit 65 cuts into the ids of fendra, which holds 64 and 66 on either side.
constexpr fx_reach spark_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 65, 0},
};
constexpr int16_t spark_preload[] = {263};

// limit2/fendra
constexpr render_file_entry fendra_rows[] = {
    {0x3c39, 1, "exp_1.TIM", nullptr, 0, 0},
    {0x80b1, 100, "exp_2.rsd", nullptr, 0, 0},
};
// One start function is the sole entry for all five limits below, so the module offers no separate
// function per limit.
constexpr fx_entry fendra_entries[] = {{"start_fx_fendra", start_fx_fendra}};
// The five ids are 62, 63, 64, 66 and 68. The missing 65 and 67 belong to spark and night, so
// these rows must stay a list; a range from 62 to 68 would make two modules answer for the same
// limit.
constexpr fx_reach fendra_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 62, 0}, {FX_AT_PRELOAD, LIMIT_TYPE, 63, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 64, 0}, {FX_AT_PRELOAD, LIMIT_TYPE, 66, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 68, 0},
};
// All five limits share row 264.
constexpr int16_t fendra_preload[] = {264};

// limit/fortn
constexpr render_file_entry fortn_rows[] = {
    {0xaa39, 25, "lucky00.tim", "fortn.SPT", 0, 0},
    {0xaa39, 25, "heart01.tim", "heart.SPT", 0, 0},
};
// The textures and sprite files have different base names, lucky00 with fortn and heart01 with
// heart, so both names are written out in each row.
constexpr fx_entry fortn_entries[] = {{"start_fx_fortn", start_fx_fortn}};
// Limit 59 stands alone: the table claims neither 56 to 58 nor 60 and 61.
constexpr fx_reach fortn_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 59, 0},
};
constexpr int16_t fortn_preload[] = {266};

// LIMIT2/CURIOBOX
constexpr render_file_entry curiobox_rows[] = {
    {0x2a39, 25, "hatena_1.tim", "hatena1.spt", 0, 0}, {0x00b4, 50, "hanmer.rsd", nullptr, 0, 0},
    {0x00b4, 75, "hatena_2.rsd", nullptr, 0, 0},       {0x00b4, 25, "debuv.rsd", nullptr, 0, 0},
    {0x00b4, 25, "grusk.rsd", nullptr, 0, 0},
};
// Four start functions share five file rows, one sprite pair in row 0 and four models after it.
// The number of entries matches the number of limits below, but no row ties one to the other.
constexpr fx_entry curiobox_entries[] = {{"start_fx_curiobox", start_fx_curiobox},
                                         {"start_fx_curiobox_2", start_fx_curiobox_2},
                                         {"start_fx_curiobox_3", start_fx_curiobox_3},
                                         {"start_fx_curiobox_4", start_fx_curiobox_4}};
// Limits 72 to 75 each have a preload row, and each ends in 0. That 0 does not mean that all four
// limits start entry 0, since only start and hit rows use the number to pick an entry.
constexpr fx_reach curiobox_reach[] = {
    {FX_AT_PRELOAD, LIMIT_TYPE, 72, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 73, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 74, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 75, 0},
};
// Row 267 serves all four limits, 72 to 75.
constexpr int16_t curiobox_preload[] = {267};

} // namespace

// Each line ties one module's four arrays to its folder, family and load function. The arrays
// share their element types across modules, so passing another module's array by mistake would
// still compile; check that the prefix is the same throughout the line. Position is not the limit
// id: position 0 is queld, which holds limits 2 and 79, while limit 0 belongs to kandre at
// position 3. To find a limit, search the reach rows. A new module needs its header, its arrays
// and a line here.
const fx_module fx_limit_modules[] = {
    fx_module_of("LIMIT/QUELD", FX_LIMIT, queld_rows, queld_entries, queld_reach, queld_preload,
                 load_fx_queld),
    fx_module_of("limit2/sulvinor", FX_LIMIT, sulvinor_rows, sulvinor_entries, sulvinor_reach,
                 sulvinor_preload, load_fx_sulvinor),
    fx_module_of("limit2/ostra_r", FX_LIMIT, ostra_r_rows, ostra_r_entries, ostra_r_reach,
                 ostra_r_preload, load_fx_ostra_r),
    fx_module_of("LIMIT/KANDRE", FX_LIMIT, kandre_rows, kandre_entries, kandre_reach,
                 kandre_preload, load_fx_kandre),
    fx_module_of("LIMIT/SORVICK", FX_LIMIT, sorvick_rows, sorvick_entries, sorvick_reach,
                 sorvick_preload, load_fx_sorvick),
    fx_module_of("LIMIT/VAUNT", FX_LIMIT, vaunt_rows, vaunt_entries, vaunt_reach, vaunt_preload,
                 load_fx_vaunt),
    fx_module_of("LIMIT/ORLEK", FX_LIMIT, orlek_rows, orlek_entries, orlek_reach, orlek_preload,
                 load_fx_orlek),
    fx_module_of("limit2/dise", FX_LIMIT, dise_rows, dise_entries, dise_reach, dise_preload,
                 load_fx_dise),
    fx_module_of("LIMIT/BRANDUL", FX_LIMIT, brandul_rows, brandul_entries, brandul_reach,
                 brandul_preload, load_fx_brandul),
    fx_module_of("LIMIT/EVA", FX_LIMIT, eva_rows, eva_entries, eva_reach, eva_preload, load_fx_eva),
    fx_module_of("LIMIT/VELSHOT", FX_LIMIT, velshot_rows, velshot_entries, velshot_reach,
                 velshot_preload, load_fx_velshot),
    fx_module_of("LIMIT/TESKADE", FX_LIMIT, teskade_rows, teskade_entries, teskade_reach,
                 teskade_preload, load_fx_teskade),
    fx_module_of("LIMIT/ORSK", FX_LIMIT, orsk_rows, orsk_entries, orsk_reach, orsk_preload,
                 load_fx_orsk),
    fx_module_of("LIMIT/DURBLOW", FX_LIMIT, durblow_rows, durblow_entries, durblow_reach,
                 durblow_preload, load_fx_durblow),
    fx_module_of("LIMIT/T_LANCE", FX_LIMIT, t_lance_rows, t_lance_entries, t_lance_reach,
                 t_lance_preload, load_fx_t_lance),
    fx_module_of("LIMIT/R_VANT", FX_LIMIT, r_vant_rows, r_vant_entries, r_vant_reach,
                 r_vant_preload, load_fx_r_vant),
    fx_module_of("LIMIT/TEMLOR", FX_LIMIT, temlor_rows, temlor_entries, temlor_reach,
                 temlor_preload, load_fx_temlor),
    fx_module_of("LIMIT/WOLP", FX_LIMIT, wolp_rows, wolp_entries, wolp_reach, wolp_preload,
                 load_fx_wolp),
    fx_module_of("LIMIT/NERVUS", FX_LIMIT, nervus_rows, nervus_entries, nervus_reach,
                 nervus_preload, load_fx_nervus),
    fx_module_of("LIMIT/BOLTEM", FX_LIMIT, boltem_rows, boltem_entries, boltem_reach,
                 boltem_preload, load_fx_boltem),
    fx_module_of("LIMIT/S_GUARD", FX_LIMIT, s_guard_rows, s_guard_entries, s_guard_reach,
                 s_guard_preload, load_fx_s_guard),
    fx_module_of("LIMIT/PIRSK", FX_LIMIT, pirsk_rows, pirsk_entries, pirsk_reach, pirsk_preload,
                 load_fx_pirsk),
    fx_module_of("limit2/rova1", FX_LIMIT, rova1_rows, rova1_entries, rova1_reach, rova1_preload,
                 load_fx_rova1),
    fx_module_of("LIMIT3/FEVOSKA", FX_LIMIT, fevoska_rows, fevoska_entries, fevoska_reach,
                 fevoska_preload, load_fx_fevoska),
    fx_module_of("LIMIT3/W_TARN", FX_LIMIT, w_tarn_rows, w_tarn_entries, w_tarn_reach,
                 w_tarn_preload, load_fx_w_tarn),
    fx_module_of("LIMIT3/G_RASK", FX_LIMIT, g_rask_rows, g_rask_entries, g_rask_reach,
                 g_rask_preload, load_fx_g_rask),
    fx_module_of("LIMIT3/V_KORN", FX_LIMIT, v_korn_rows, v_korn_entries, v_korn_reach,
                 v_korn_preload, load_fx_v_korn),
    fx_module_of("LIMIT3/D_M", FX_LIMIT, d_m_rows, d_m_entries, d_m_reach, d_m_preload,
                 load_fx_d_m),
    fx_module_of("LIMIT3/SOLBRECK", FX_LIMIT, solbreck_rows, solbreck_entries, solbreck_reach,
                 solbreck_preload, load_fx_solbreck),
    fx_module_of("LIMIT3/TREVAL", FX_LIMIT, treval_rows, treval_entries, treval_reach,
                 treval_preload, load_fx_treval),
    fx_module_of("limit3/mrk_toln", FX_LIMIT, mrk_toln_rows, mrk_toln_entries, mrk_toln_reach,
                 mrk_toln_preload, load_fx_mrk_toln),
    fx_module_of("LIMIT3/C_M", FX_LIMIT, c_m_rows, c_m_entries, c_m_reach, c_m_preload,
                 load_fx_c_m),
    fx_module_of("limit3/s_d", FX_LIMIT, s_d_rows, s_d_entries, s_d_reach, s_d_preload,
                 load_fx_s_d),
    fx_module_of("limit3/e_r", FX_LIMIT, e_r_rows, e_r_entries, e_r_reach, e_r_preload,
                 load_fx_e_r),
    fx_module_of("limit3/w_lune", FX_LIMIT, w_lune_rows, w_lune_entries, w_lune_reach,
                 w_lune_preload, load_fx_w_lune),
    fx_module_of("limit2/solvane", FX_LIMIT, solvane_rows, solvane_entries, solvane_reach,
                 solvane_preload, load_fx_solvane),
    fx_module_of("LIMIT2/BROLEK", FX_LIMIT, brolek_rows, brolek_entries, brolek_reach,
                 brolek_preload, load_fx_brolek),
    fx_module_of("LIMIT2/PELOVAN", FX_LIMIT, pelovan_rows, pelovan_entries, pelovan_reach,
                 pelovan_preload, load_fx_pelovan),
    fx_module_of("LIMIT2/KORVASSE", FX_LIMIT, korvasse_rows, korvasse_entries, korvasse_reach,
                 korvasse_preload, load_fx_korvasse),
    fx_module_of("LIMIT2/VOSKEL", FX_LIMIT, voskel_rows, voskel_entries, voskel_reach,
                 voskel_preload, load_fx_voskel),
    fx_module_of("LIMIT2/DRAVUNE", FX_LIMIT, dravune_rows, dravune_entries, dravune_reach,
                 dravune_preload, load_fx_dravune),
    fx_module_of("LIMIT2/TARNIV", FX_LIMIT, tarniv_rows, tarniv_entries, tarniv_reach,
                 tarniv_preload, load_fx_tarniv),
    fx_module_of("LIMIT3/DUVEN", FX_LIMIT, duven_rows, duven_entries, duven_reach, duven_preload,
                 load_fx_duven),
    fx_module_of("limit2/gorath", FX_LIMIT, gorath_rows, gorath_entries, gorath_reach,
                 gorath_preload, load_fx_gorath),
    fx_module_of("limit2/night", FX_LIMIT, night_rows, night_entries, night_reach, night_preload,
                 load_fx_night),
    fx_module_of("LIMIT2/SPARK", FX_LIMIT, spark_rows, spark_entries, spark_reach, spark_preload,
                 load_fx_spark),
    fx_module_of("limit2/fendra", FX_LIMIT, fendra_rows, fendra_entries, fendra_reach,
                 fendra_preload, load_fx_fendra),
    fx_module_of("limit/fortn", FX_LIMIT, fortn_rows, fortn_entries, fortn_reach, fortn_preload,
                 load_fx_fortn),
    fx_module_of("LIMIT2/CURIOBOX", FX_LIMIT, curiobox_rows, curiobox_entries, curiobox_reach,
                 curiobox_preload, load_fx_curiobox),
};
// The count is worked out from the array itself, total size divided by the size of one element, so
// it follows when a module is added or removed; it is 49 now. The division works because the full
// array is defined just above. Code that sees the table only as a pointer, or as an array declared
// without a size, can't do the same and needs this value as its loop bound.
const int32_t fx_limit_module_count = int32_t(sizeof fx_limit_modules / sizeof fx_limit_modules[0]);
