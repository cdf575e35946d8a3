// The magic family's modules: spells, enemy skills, item uses and thrown weapons. Each
// module lists its folder, its file rows in the order its tasks address them, its entries
// and where the battle reaches it.
// Where the data names a module's preload windows but not its row of the preload table,
// the module takes a row no other module uses; the row number changes nothing in play.
#include "effects/enemy/hitmark.h"
#include "effects/magic/aqua.h"
#include "effects/magic/baria.h"
#include "effects/magic/barno.h"
#include "effects/magic/bio.h"
#include "effects/magic/bio2.h"
#include "effects/magic/bio3.h"
#include "effects/magic/bio4.h"
#include "effects/magic/break.h"
#include "effects/magic/comet.h"
#include "effects/magic/deth.h"
#include "effects/magic/dragonn.h"
#include "effects/magic/drosk.h"
#include "effects/magic/durla.h"
#include "effects/magic/durma.h"
#include "effects/magic/durma3.h"
#include "effects/magic/falim.h"
#include "effects/magic/freeze.h"
#include "effects/magic/full.h"
#include "effects/magic/grav.h"
#include "effects/magic/gurnel.h"
#include "effects/magic/hanmmer.h"
#include "effects/magic/harlumb.h"
#include "effects/magic/hatena.h"
#include "effects/magic/heist.h"
#include "effects/magic/kaenn_2.h"
#include "effects/magic/kaeru.h"
#include "effects/magic/karlu.h"
#include "effects/magic/kemuri.h"
#include "effects/magic/klomed.h"
#include "effects/magic/klomer2.h"
#include "effects/magic/klomet.h"
#include "effects/magic/klomet2.h"
#include "effects/magic/kroa.h"
#include "effects/magic/kusai.h"
#include "effects/magic/magic.h"
#include "effects/magic/magikal.h"
#include "effects/magic/mestrol.h"
#include "effects/magic/morlask.h"
#include "effects/magic/nanntoka.h"
#include "effects/magic/nolvert.h"
#include "effects/magic/ormly.h"
#include "effects/magic/ostrel.h"
#include "effects/magic/pavra.h"
#include "effects/magic/pavri.h"
#include "effects/magic/pavro.h"
#include "effects/magic/pelkas.h"
#include "effects/magic/quenlar.h"
#include "effects/magic/reazer.h"
#include "effects/magic/reverbia.h"
#include "effects/magic/rifrek.h"
#include "effects/magic/ruretto.h"
#include "effects/magic/ruvik.h"
#include "effects/magic/seald.h"
#include "effects/magic/slou.h"
#include "effects/magic/sparkle.h"
#include "effects/magic/stop.h"
#include "effects/magic/streak.h"
#include "effects/magic/tambrix.h"
#include "effects/magic/tavrel.h"
#include "effects/magic/thunder.h"
#include "effects/magic/tolmirak.h"
#include "effects/magic/tornado.h"
#include "effects/magic/toskel.h"
#include "effects/magic/veget.h"
#include "effects/magic/vellor.h"
#include "effects/magic/vesto.h"
#include "effects/magic/wall.h"
#include "effects/magic/wessoth.h"
#include "effects/magic/wp_da.h"
#include "effects/magic/wp_ga.h"
#include "effects/magic/wp_ha.h"
#include "effects/magic/wp_il.h"
#include "effects/magic/wp_ko.h"
#include "effects/magic/wp_ur.h"
#include "effects/magic/wp_ze.h"
#include "effects/magic/zint.h"
#include "effects/registry_rows.h"

namespace {

// The sparkle entries of item uses draw from the battle's common effect texture: no
// folder, no files, no loader.
constexpr fx_entry sparkle_entries[] = {
    {"start_fx_sparkle_item0", start_fx_sparkle_item0},
    {"start_fx_sparkle_magic1", start_fx_sparkle_magic1},
    {"start_fx_sparkle_item1", start_fx_sparkle_item1},
    {"start_fx_sparkle_item3", start_fx_sparkle_item3},
    {"start_fx_sparkle_item4", start_fx_sparkle_item4},
    {"start_fx_sparkle_item5", start_fx_sparkle_item5},
    {"start_fx_sparkle_item7", start_fx_sparkle_item7},
    {"start_fx_sparkle_item8", start_fx_sparkle_item8},
    {"start_fx_sparkle_spare1", start_fx_sparkle_spare1},
    {"start_fx_sparkle_spare2", start_fx_sparkle_spare2},
    {"start_fx_fall_item14", start_fx_fall_item14},
};
// The last field is an index into sparkle_entries, not an action number, and the two drift apart:
// item 3 maps to index 3, but item 7 maps to index 6 and item 14 to index 10. Inserting or moving
// an entry means renumbering these rows by hand. The type field matters as much as the number:
// item 0 and magic 0 share entry 0, while magic 1 goes to entry 1 and item 1 to entry 2.
constexpr fx_reach sparkle_reach[] = {
    {FX_AT_START, ITEM_TYPE, 0, 0},  {FX_AT_START, MAGIC_TYPE, 0, 0},
    {FX_AT_START, MAGIC_TYPE, 1, 1}, {FX_AT_START, ITEM_TYPE, 1, 2},
    {FX_AT_START, ITEM_TYPE, 3, 3},  {FX_AT_START, ITEM_TYPE, 4, 4},
    {FX_AT_START, ITEM_TYPE, 5, 5},  {FX_AT_START, ITEM_TYPE, 7, 6},
    {FX_AT_START, ITEM_TYPE, 8, 7},  {FX_AT_START, ITEM_TYPE, 14, 10},
};

// MAGIC/FIRE
constexpr render_file_entry fire_rows[] = {
    {0x2a39, 25, "FIRE00.TIM", "FI_A01.SPT", 0, 0},
    {0x2a39, 25, "FIRE01.TIM", nullptr, 0, 0},
};
// An entry pairs a name string with the function itself, and reach rows refer to it by position,
// so a one-element table like this one has index 0 as its single valid target. In the rows above,
// FIRE01.TIM has null for its second name: a row may name two files or just one.
constexpr fx_entry fire_entries[] = {{"start_fx_fire", start_fx_fire}};
// An action takes one row for each point at which the battle reaches the module. Item 53 and magic
// 27 therefore appear twice, once to start and once to preload, while item 20 and the monster
// magic and limit numbers have a preload row alone. A preload row does not imply a start row.
constexpr fx_reach fire_reach[] = {
    {FX_AT_START, ITEM_TYPE, 53, 0},         {FX_AT_START, MAGIC_TYPE, 27, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 20, 0},       {FX_AT_PRELOAD, ITEM_TYPE, 53, 0},
    {FX_AT_PRELOAD, MAGIC_TYPE, 27, 0},      {FX_AT_PRELOAD, MONSTERMAG_TYPE, 30, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 41, 0}, {FX_AT_PRELOAD, MONSTERMAG_TYPE, 45, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 43, 0},      {FX_AT_PRELOAD, LIMIT_TYPE, 44, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 45, 0},      {FX_AT_PRELOAD, LIMIT_TYPE, 46, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 47, 0},      {FX_AT_PRELOAD, LIMIT_TYPE, 48, 0},
};
// Kept as an array, even for one number, so that the module record can hold a pointer and a count
// as it does for the other tables. No number is repeated between the modules of this file; a new
// module must keep to that.
constexpr int16_t fire_preload[] = {1};

// MAGIC/FULL
constexpr render_file_entry full_rows[] = {
    {0x40b1, 200, "SONIC.RSD", nullptr, 0, 0},
    {0x00b1, 200, "FULL_1.RSD", nullptr, 0, 0},
    {0xaa39, 25, "LIGHT.TIM", nullptr, 0, 0},
};
// LIGHT.TIM is at index 2, behind the two RSD rows. The tasks find files by that position, so a
// file put in front of it would shift it to 3 and make them pick up the wrong one.
constexpr fx_entry full_entries[] = {{"start_fx_full", start_fx_full}};
// Magic 51 has a preload row and no start row, so the reach data ties the files to the action but
// does not say what launches entry 0. Many modules below have the same shape.
constexpr fx_reach full_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 51, 0},
};
// This is a position in the preload table, not in this file: 215 stands here between the 1 of
// MAGIC/FIRE and the 3 of MAGIC/THUNDER. Moving a module within the file must leave its number
// alone.
constexpr int16_t full_preload[] = {215};

// MAGIC/THUNDER
constexpr render_file_entry thunder_rows[] = {
    {0xaa39, 25, "THUNDE00.TIM", "KAMI_1.SPT", 0, 0},
    {0xaa39, 25, "THUNDE01.TIM", "SPARK_1.SPT", 0, 0},
    {0x80b1, 25, "THUND_3.RSD", nullptr, 0, 0},
};
// The two TIM rows each bring an SPT with them, while the RSD row has none. MAGIC/KESTRAVO lists
// the same two TIM names with other SPT files, so a row is identified by both names and the
// folder, not by the TIM.
constexpr fx_entry thunder_entries[] = {{"start_fx_thunder", start_fx_thunder}};
// The two rows for magic 33 are independent. The first ties the action to entry 0 and the second
// names it for preloading, so removing or renumbering one leaves the other in force.
constexpr fx_reach thunder_reach[] = {
    {FX_AT_START, MAGIC_TYPE, 33, 0},
    {FX_AT_PRELOAD, MAGIC_TYPE, 33, 0},
};
constexpr int16_t thunder_preload[] = {3};

// MAGIC/KESTRAVO
constexpr render_file_entry kestravo_rows[] = {
    {0xaa39, 25, "THUNDE00.TIM", "KAMI_2.SPT", 0, 0},
    {0xaa39, 25, "THUNDE01.TIM", "SPARK_2.SPT", 0, 0},
    {0xaa39, 25, "THUNDE02.TIM", "SPARK_3.SPT", 0, 0},
    {0xaa39, 25, "THUNDE01.TIM", "ELEC_1.SPT", 0, 0},
    {0x80b1, 25, "THUND_4.RSD", nullptr, 0, 0},
};
// THUNDE01.TIM fills two rows, index 1 with SPARK_2.SPT and index 3 with ELEC_1.SPT. They are
// separate slots to the tasks, so they can't be merged although the first name is the same.
constexpr fx_entry kestravo_entries[] = {{"start_fx_kestravo", start_fx_kestravo}};
// Item 34 and magic 34 have the same number by coincidence of two separate numberings, and the
// type field keeps them apart. Both start entry 0 here. Monster magic 136 shares the preload but
// has no start row.
constexpr fx_reach kestravo_reach[] = {
    {FX_AT_START, ITEM_TYPE, 34, 0},          {FX_AT_START, MAGIC_TYPE, 34, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 34, 0},        {FX_AT_PRELOAD, MAGIC_TYPE, 34, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 136, 0},
};
// One number serves the three actions that preload this module, because the files belong to the
// module and not to the action.
constexpr int16_t kestravo_preload[] = {4};

// MAGIC/THUNDER3
constexpr render_file_entry thunder3_rows[] = {
    {0x2a39, 25, "VOLKAR02.TIM", "KAMI_7.SPT", 0, 0},
    {0x00b4, 25, "STONE.RSD", nullptr, 0, 0},
    {0x00b1, 25, "STONE.RSD", nullptr, 0, 0},
    {0x2a39, 25, "VOLKAR03.TIM", "SPARK_4.SPT", 0, 0},
    {0x01b1, 100, "VOLKAR_2.RSD", "VOLKAR01.TIM", 0, 0},
    {0x80b1, 25, "THUND_3.RSD", nullptr, 0, 0},
};
// STONE.RSD takes indexes 1 and 2, first with 0x00b4 and then with 0x00b1, so one file is listed
// once for each leading value it is wanted with. Swapping the pair would hand each task the other
// variant. VOLKAR_2.RSD at index 4 shows that an RSD row can carry a second file too, here a TIM.
constexpr fx_entry thunder3_entries[] = {{"start_fx_thunder3", start_fx_thunder3}};
// Magic 35 leads here, but item 35 leads to MAGIC/THUNDER4. An equal number under another type can
// belong to a different module, so search by type and number together.
constexpr fx_reach thunder3_reach[] = {
    {FX_AT_START, MAGIC_TYPE, 35, 0},
    {FX_AT_PRELOAD, MAGIC_TYPE, 35, 0},
};
constexpr int16_t thunder3_preload[] = {5};

// MAGIC/THUNDER4
constexpr render_file_entry thunder4_rows[] = {
    {0x2a39, 25, "VOLKAR02.TIM", "KAMI_7.SPT", 0, 0},
    {0x00b4, 25, "STONE.RSD", nullptr, 0, 0},
    {0x00b1, 25, "STONE.RSD", nullptr, 0, 0},
    {0x2a39, 25, "VOLKAR03.TIM", "SPARK_4.SPT", 0, 0},
    {0x2a39, 25, "VOLKAR00.TIM", "ELEC_Y1.SPT", 0, 0},
    {0x2a39, 25, "VOLKAR01.TIM", "ELEC_Y2.SPT", 0, 0},
    {0x80b1, 25, "THUND_3.RSD", nullptr, 0, 0},
};
// The string lacks the _all that the function name carries, so a search for one form misses the
// other. Row positions can't be copied from thunder3 either: two TIM rows stand where it has
// VOLKAR_2.RSD at index 4, which moves THUND_3.RSD from index 5 to index 6.
constexpr fx_entry thunder4_entries[] = {{"start_fx_thunder4", start_fx_thunder4_all}};
// An all-target row has a plain 0 where other rows name a type. Its 35 is the number that thunder3
// carries as magic 35, so the single-cast and all-target forms of that number live in two modules.
// Item 35 starts this one directly and also preloads it.
constexpr fx_reach thunder4_reach[] = {
    {FX_AT_START, ITEM_TYPE, 35, 0},
    {FX_AT_ALL_TARGET, 0, 35, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 35, 0},
};
// The number differs from thunder3's 5 because the two modules have their own folders and rows,
// even though several file names are the same.
constexpr int16_t thunder4_preload[] = {6};

// magic/durma
constexpr render_file_entry durma_rows[] = {
    {0xaa39, 25, "DURMA_3.TIM", "DURMA_3.SPT", 0, 0},
    {0xaa39, 25, "DURMA_4.TIM", "DURMA_1.SPT", 0, 0},
    {0x80b1, 75, "DURMA_1.RSD", nullptr, 0, 0},
    {0x80b1, 75, "DURMA_2.RSD", nullptr, 0, 0},
};
// A file's number says nothing about its position: DURMA_3.TIM is at index 0 and DURMA_4.TIM,
// paired with DURMA_1.SPT, is at index 1. Sorting the rows by name would break the order the tasks
// count on.
constexpr fx_entry durma_entries[] = {{"start_fx_durma", start_fx_durma}};
// Magic 29 is the start handled here. The all-target row with the same number 29 is in
// durma3_reach, so a change to this number has to be checked against that table as well.
constexpr fx_reach durma_reach[] = {
    {FX_AT_START, MAGIC_TYPE, 29, 0},
    {FX_AT_PRELOAD, MAGIC_TYPE, 29, 0},
};
// The related module magic/durma3 has number 77, so the two are preloaded separately.
constexpr int16_t durma_preload[] = {57};

// MAGIC/DURLA
constexpr render_file_entry durla_rows[] = {
    {0x01b1, 25, "1.RSD", "DURLA01.TIM", 0, 0},
};
// The single row names both an RSD and a TIM, so this module's two files share index 0 and there
// is no index 1.
constexpr fx_entry durla_entries[] = {{"start_fx_durla", start_fx_durla}};
// Item 30 preloads these files without a start row, unlike magic 28, which has both. The two
// numbers are unrelated; magic 30 belongs to MAGIC/KLOMED.
constexpr fx_reach durla_reach[] = {
    {FX_AT_START, MAGIC_TYPE, 28, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 30, 0},
    {FX_AT_PRELOAD, MAGIC_TYPE, 28, 0},
};
// Not the module's place in the table: 2 is used here, after modules that use numbers as high as
// 215.
constexpr int16_t durla_preload[] = {2};

// MAGIC/KLOMED
constexpr render_file_entry klomed_rows[] = {
    {0x00b1, 25, "KLOMED.RSD", nullptr, 0, 0},
};
constexpr fx_entry klomed_entries[] = {{"start_fx_klomed", start_fx_klomed}};
// Both rows have to name the same number. If the start row moved to another magic number and the
// preload row stayed at 30, the files would be readied for one action and the effect started by
// another.
constexpr fx_reach klomed_reach[] = {
    {FX_AT_START, MAGIC_TYPE, 30, 0},
    {FX_AT_PRELOAD, MAGIC_TYPE, 30, 0},
};
constexpr int16_t klomed_preload[] = {7};

// MAGIC/KLOMER2
constexpr render_file_entry klomer2_rows[] = {
    {0x00b1, 25, "KLOMER.RSD", nullptr, 0, 0},
};
constexpr fx_entry klomer2_entries[] = {{"start_fx_klomer2", start_fx_klomer2}};
// The item and the magic differ by one here, item 32 against magic 31. Magic 32 is a neighbouring
// module's, MAGIC/KLOMET in its lower-case spelling, so the item number can't be used to look up
// the magic.
constexpr fx_reach klomer2_reach[] = {
    {FX_AT_START, MAGIC_TYPE, 31, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 32, 0},
    {FX_AT_PRELOAD, MAGIC_TYPE, 31, 0},
};
constexpr int16_t klomer2_preload[] = {8};

// magic/klomet
constexpr render_file_entry klomet_rows[] = {
    {0x80b1, 25, "klomet_1.rsd", nullptr, 0, 0},
    {0x80b1, 50, "klomet_2.rsd", nullptr, 0, 0},
};
// Both rows are RSD files with no second name, and the file numbers run one ahead of the index:
// klomet_1.rsd is index 0 and klomet_2.rsd is index 1.
constexpr fx_entry klomet_entries[] = {{"start_fx_klomet", start_fx_klomet}};
// This covers magic 32 as an ordinary start. The all-target row numbered 32 points to the separate
// module magic/klomet2, which has its own files.
constexpr fx_reach klomet_reach[] = {
    {FX_AT_START, MAGIC_TYPE, 32, 0},
    {FX_AT_PRELOAD, MAGIC_TYPE, 32, 0},
};
constexpr int16_t klomet_preload[] = {58};

// magic/wessoth
constexpr render_file_entry wessoth_rows[] = {
    {0xaa39, 25, "MINI_1.TIM", "MINI_1.SPT", 0, 0},
};
// The three actions listed below all go through this one function, so a change to it shows up for
// two items and a spell alike.
constexpr fx_entry wessoth_entries[] = {{"start_fx_wessoth", start_fx_wessoth}};
// Three actions with two rows each: items 11 and 51 and magic 9 are all started and all preloaded.
// The start half and the preload half must name the same three, so adding an action means adding a
// row to both.
constexpr fx_reach wessoth_reach[] = {
    {FX_AT_START, ITEM_TYPE, 11, 0},   {FX_AT_START, ITEM_TYPE, 51, 0},
    {FX_AT_START, MAGIC_TYPE, 9, 0},   {FX_AT_PRELOAD, ITEM_TYPE, 11, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 51, 0}, {FX_AT_PRELOAD, MAGIC_TYPE, 9, 0},
};
constexpr int16_t wessoth_preload[] = {64};

// MAGIC/KROA
constexpr render_file_entry kroa_rows[] = {
    {0x2a39, 25, "kroa_1.tim", "kroa_3.spt", 0, 0},
};
constexpr fx_entry kroa_entries[] = {{"start_fx_kroa", start_fx_kroa}};
// The same arrangement as for wessoth, with items 10 and 50 and magic 10. Magic 10 and item 10 are
// still two separate actions that happen to share a number, and each needs its own pair of rows.
constexpr fx_reach kroa_reach[] = {
    {FX_AT_START, ITEM_TYPE, 10, 0},   {FX_AT_START, ITEM_TYPE, 50, 0},
    {FX_AT_START, MAGIC_TYPE, 10, 0},  {FX_AT_PRELOAD, ITEM_TYPE, 10, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 50, 0}, {FX_AT_PRELOAD, MAGIC_TYPE, 10, 0},
};
// Follows wessoth's 64, but the two are loaded as separate modules with separate folders.
constexpr int16_t kroa_preload[] = {65};

// blue/morlask
constexpr render_file_entry morlask_rows[] = {
    {0xaa39, 25, "MORLASK.TIM", "MORLASK.SPT", 0, 0},
    {0x80b1, 25, "LIGHT_1.RSD", nullptr, 0, 0},
};
// LIGHT_1.RSD is also a row name in magic/quenlar, magic/durma3 and MAGIC/FREEZE. File names are
// distinct only within a module's folder, so the folder is needed to tell which file is meant.
constexpr fx_entry morlask_entries[] = {{"start_fx_morlask", start_fx_morlask}};
// A blue number and a limit number share the files. Neither has a start row, so both rows leave
// the entry field at 0.
constexpr fx_reach morlask_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 19, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 60, 0},
};
constexpr int16_t morlask_preload[] = {76};

// MAGIC/TAMBRIX
constexpr render_file_entry tambrix_rows[] = {
    {0x00b4, 100, "COMET_1.RSD", nullptr, 0, 0},   {0x00b1, 100, "COMET_2.RSD", nullptr, 0, 0},
    {0x00b1, 100, "EXP_1.RSD", nullptr, 0, 0},     {0x80b1, 100, "SONIC_1.RSD", nullptr, 0, 0},
    {0x00b4, 100, "STONE_1.RSD", nullptr, 0, 0},   {0x00b4, 100, "STONE_2.RSD", nullptr, 0, 0},
    {0x00b1, 100, "STONE_1.RSD", nullptr, 0, 0},   {0x00b1, 100, "STONE_2.RSD", nullptr, 0, 0},
    {0xaa39, 1, "BOMB_A.TIM", "BOMB_A.SPT", 0, 0},
};
// These nine rows list the same files in the same order as MAGIC/COMET, and only two leading
// values differ: SONIC_1.RSD has 0x80b1 here and 0x00b1 there, and BOMB_A.TIM has 0xaa39 here and
// 0x2a39 there. The tables look interchangeable but are not.
constexpr fx_entry tambrix_entries[] = {{"start_fx_tambrix", start_fx_tambrix}};
// Item 40, magic 46 and limit 76 preload one set of files. The comet module, which has the same
// file names, is tied to magic 45 alone.
constexpr fx_reach tambrix_reach[] = {
    {FX_AT_PRELOAD, ITEM_TYPE, 40, 0},
    {FX_AT_PRELOAD, MAGIC_TYPE, 46, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 76, 0},
};
// Its own number, apart from comet's 75, since the matching file names sit in two different
// folders.
constexpr int16_t tambrix_preload[] = {30};

// magic/ormly
constexpr render_file_entry ormly_rows[] = {
    {0xaa39, 25, "hikari.TIM", "hikari.SPT", 0, 0},
    {0x80b1, 100, "light_1.RSD", nullptr, 0, 0},
};
// Four entries registered under one module share its folder, its two file rows and its loader.
// Their order is fixed by the reach rows, which pick them by index, so a new entry belongs at the
// end.
constexpr fx_entry ormly_entries[] = {{"start_fx_ormly_0", start_fx_ormly_0},
                                      {"start_fx_ormly_1", start_fx_ormly_1},
                                      {"start_fx_ormly_2", start_fx_ormly_2},
                                      {"start_fx_ormly_3", start_fx_ormly_3}};
// Here the entry field does real work: magic 7 goes to index 0 and magic 8 to index 1, both at the
// extra-model point instead of the ordinary start. The preload rows carry 0 for both spells, so
// that field does not show which entry a preloaded spell will use.
constexpr fx_reach ormly_reach[] = {
    {FX_AT_EXTRA_MODEL, MAGIC_TYPE, 7, 0}, {FX_AT_EXTRA_MODEL, MAGIC_TYPE, 8, 1},
    {FX_AT_PRELOAD, MAGIC_TYPE, 7, 0},     {FX_AT_PRELOAD, MAGIC_TYPE, 8, 0},
    {FX_AT_PRELOAD, BLUE_TYPE, 5, 0},      {FX_AT_PRELOAD, MONSTERMAG_TYPE, 144, 0},
};
// One number is enough for four entries, because the preload concerns the module's files and not
// its start functions.
constexpr int16_t ormly_preload[] = {84};

// blue/ruretto
constexpr render_file_entry ruretto_rows[] = {
    {0x383c, 1, "YUBI.TIM", nullptr, 0, 0},
    {0x3838, 1, "YUBI.TIM", nullptr, 0, 0},
};
// Both entries work from the one file YUBI.TIM, which is listed twice with different leading
// values, 0x383c at index 0 and 0x3838 at index 1.
constexpr fx_entry ruretto_entries[] = {{"start_fx_ruretto_0", start_fx_ruretto_0},
                                        {"start_fx_ruretto_1", start_fx_ruretto_1}};
// Blue 20 has two rows, one for the extra-model point and one for preloading. Blue 21 preloads the
// same files, which makes this the one module here that covers two blue numbers.
constexpr fx_reach ruretto_reach[] = {
    {FX_AT_EXTRA_MODEL, BLUE_TYPE, 20, 0},
    {FX_AT_PRELOAD, BLUE_TYPE, 20, 0},
    {FX_AT_PRELOAD, BLUE_TYPE, 21, 0},
};
constexpr int16_t ruretto_preload[] = {83};

// magic/deth
constexpr render_file_entry deth_rows[] = {
    {0xaa39, 25, "SMOKE.TIM", "SMOKE_1.SPT", 0, 0},
};
// The one row pairs SMOKE.TIM with SMOKE_1.SPT. The same pair is at index 1 in blue/vellor, so the
// index for it is not the same in both modules.
constexpr fx_entry deth_entries[] = {{"start_fx_deth", start_fx_deth}};
// The three actions, item 24, magic 24 and limit 61, are reached at the extra-model point and have
// no ordinary start row. Each is repeated as a preload row, so the halves must be edited together.
constexpr fx_reach deth_reach[] = {
    {FX_AT_EXTRA_MODEL, ITEM_TYPE, 24, 0},  {FX_AT_EXTRA_MODEL, MAGIC_TYPE, 24, 0},
    {FX_AT_EXTRA_MODEL, LIMIT_TYPE, 61, 0}, {FX_AT_PRELOAD, ITEM_TYPE, 24, 0},
    {FX_AT_PRELOAD, MAGIC_TYPE, 24, 0},     {FX_AT_PRELOAD, LIMIT_TYPE, 61, 0},
};
// Both the extra-model and the preload actions above depend on this one number; nothing about it
// varies with the point of reach.
constexpr int16_t deth_preload[] = {85};

// magic/klomet2
constexpr render_file_entry klomet2_rows[] = {
    {0x3c39, 1, "ice.TIM", nullptr, 0, 0},
    {0x3839, 1, "ice.TIM", nullptr, 0, 0},
    {0x2839, 1, "klomet1.TIM", nullptr, 0, 0},
    {0x2839, 1, "klomet2.TIM", nullptr, 0, 0},
    {0xaa39, 25, "smoke_1.TIM", "smoke1.SPT", 0, 0},
    {0xaa39, 25, "smoke_2.TIM", "smoke2.SPT", 0, 0},
    {0x80b1, 25, "klomet_1.RSD", nullptr, 0, 0},
    {0x80b1, 100, "SONIC.RSD", nullptr, 0, 0},
};
// The registered name again lacks the function's _all. The file klomet_1.RSD is at index 6 here
// but klomet_1.rsd is at index 0 in magic/klomet, so an index is meaningful only together with its
// module.
constexpr fx_entry klomet2_entries[] = {{"start_fx_klomet2", start_fx_klomet2_all}};
// All-target 32 matches the magic number that magic/klomet handles for the ordinary cast. The
// files are preloaded under item 33, not under magic 32, whose preload row brings in the other
// module.
constexpr fx_reach klomet2_reach[] = {
    {FX_AT_ALL_TARGET, 0, 32, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 33, 0},
};
// Far from the 58 of magic/klomet, though the two deal with the same magic number.
constexpr int16_t klomet2_preload[] = {255};

// blue/nanntoka
constexpr render_file_entry nanntoka_rows[] = {
    {0x00b6, 75, "hatena.rsd", nullptr, 0, 0},    {0x00b6, 100, "inseki_1.rsd", nullptr, 0, 0},
    {0x00b6, 100, "inseki_2.rsd", nullptr, 0, 0}, {0x00b6, 100, "inseki_3.rsd", nullptr, 0, 0},
    {0x00b1, 25, "light.rsd", nullptr, 0, 0},     {0x00b6, 1000, "ster.rsd", nullptr, 0, 0},
};
// All six rows are single RSD files. The three inseki files sit at indexes 1 to 3, so their file
// numbers match their positions only because hatena.rsd occupies index 0; removing that row would
// break the match.
constexpr fx_entry nanntoka_entries[] = {{"start_fx_nanntoka", start_fx_nanntoka}};
// Blue numbers run from 0 to 23 in this file, and each has exactly one preload row across all
// modules. This is the highest one.
constexpr fx_reach nanntoka_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 23, 0},
};
constexpr int16_t nanntoka_preload[] = {82};

// MAGIC/WALL
constexpr render_file_entry wall_rows[] = {
    {0x00b1, 25, "WOLL.RSD", nullptr, 0, 0},
};
constexpr fx_entry wall_entries[] = {{"start_fx_wall", start_fx_wall}};
// Magic 18 has no item beside it here, whereas its neighbours 16, 17 and 19 each share their
// module with an item.
constexpr fx_reach wall_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 18, 0},
};
// The highest preload number in the file. It does not fit in 8 bits, whose unsigned limit is 255,
// so the element type can't be narrowed.
constexpr int16_t wall_preload[] = {308};

// magic/seald
constexpr render_file_entry seald_rows[] = {
    {0x3c39, 1, "SEALD.TIM", nullptr, 0, 0},
    {0x3839, 1, "SEALD.TIM", nullptr, 0, 0},
    {0x80b1, 25, "SEALD.rsd", nullptr, 0, 0},
    {0x80b1, 25, "SEALD2.rsd", nullptr, 0, 0},
};
// SEALD.TIM takes two rows and SEALD.rsd a third, so the extension is part of telling these rows
// apart. SEALD2.rsd closes the list at index 3.
constexpr fx_entry seald_entries[] = {{"start_fx_seald", start_fx_seald}};
// Magic 53 is the highest magic number with a preload row in this file. It has no start row, so
// entry 0 is not tied to it by this table.
constexpr fx_reach seald_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 53, 0},
};
constexpr int16_t seald_preload[] = {149};

// ITEM/KEMURI
constexpr render_file_entry kemuri_rows[] = {
    {0x2a39, 25, "SMKBALL.TIM", "KEMURI.SPT", 0, 0},
};
// One row means the files can be addressed only at index 0. The TIM is named SMKBALL while its SPT
// carries the module's name, so a search by module name finds only half of the row.
constexpr fx_entry kemuri_entries[] = {{"start_fx_kemuri", start_fx_kemuri}};
// Item 16 only. The KEMURI.SPT name turns up in ITEM/REVERBIA too, but that module is preloaded by
// item 12 and has its own folder.
constexpr fx_reach kemuri_reach[] = {
    {FX_AT_PRELOAD, ITEM_TYPE, 16, 0},
};
constexpr int16_t kemuri_preload[] = {300};

// ITEM/REVERBIA
constexpr render_file_entry reverbia_rows[] = {
    {0x2a39, 25, "ECHOES.TIM", "KEMURI.SPT", 0, 0},
};
// The SPT is called KEMURI.SPT as in the module before, yet the folder is ITEM/REVERBIA. Renaming
// the file for one module would not carry over to the other.
constexpr fx_entry reverbia_entries[] = {{"start_fx_reverbia", start_fx_reverbia}};
constexpr fx_reach reverbia_reach[] = {
    {FX_AT_PRELOAD, ITEM_TYPE, 12, 0},
};
// One less than the 300 of ITEM/KEMURI, although this module comes after it: the numbers follow no
// order within the file.
constexpr int16_t reverbia_preload[] = {299};

// ITEM/VEGET
constexpr render_file_entry veget_rows[] = {
    {0x00b6, 10, "YASAI_1.RSD", nullptr, 0, 0}, {0x00b6, 10, "YASAI_2.RSD", nullptr, 0, 0},
    {0x00b6, 6, "YASAI_3.RSD", nullptr, 0, 0},  {0x00b6, 5, "YASAI_4.RSD", nullptr, 0, 0},
    {0x00b6, 5, "YASAI_5.RSD", nullptr, 0, 0},  {0x00b6, 5, "YASAI_6.RSD", nullptr, 0, 0},
    {0x00b6, 10, "YASAI_7.RSD", nullptr, 0, 0}, {0x00b6, 15, "YASAI_8.RSD", nullptr, 0, 0},
    {0x00b1, 10, "YASAI_1.RSD", nullptr, 0, 0}, {0x00b1, 10, "YASAI_2.RSD", nullptr, 0, 0},
    {0x00b1, 6, "YASAI_3.RSD", nullptr, 0, 0},  {0x00b1, 5, "YASAI_4.RSD", nullptr, 0, 0},
    {0x00b1, 5, "YASAI_5.RSD", nullptr, 0, 0},  {0x00b1, 5, "YASAI_6.RSD", nullptr, 0, 0},
    {0x00b1, 10, "YASAI_7.RSD", nullptr, 0, 0}, {0x00b1, 15, "YASAI_8.RSD", nullptr, 0, 0},
};
// The sixteen rows are two runs of the same eight files, first with 0x00b6 and then with 0x00b1.
// The second variant of a file is therefore eight rows on: YASAI_3.RSD is at index 2 and again at
// index 10. A ninth file would have to go into both runs, which changes that distance for every
// file.
constexpr fx_entry veget_entries[] = {
    {"start_fx_veget_0", start_fx_veget_0}, {"start_fx_veget_1", start_fx_veget_1},
    {"start_fx_veget_2", start_fx_veget_2}, {"start_fx_veget_3", start_fx_veget_3},
    {"start_fx_veget_4", start_fx_veget_4}, {"start_fx_veget_5", start_fx_veget_5},
    {"start_fx_veget_6", start_fx_veget_6}, {"start_fx_veget_7", start_fx_veget_7}};
// Eight items, 62 to 69, beside eight entries, but each row has 0 in the entry field. The match
// between an item and its entry is not stated here, so don't read these zeros as a choice of
// start_fx_veget_0.
constexpr fx_reach veget_reach[] = {
    {FX_AT_PRELOAD, ITEM_TYPE, 62, 0}, {FX_AT_PRELOAD, ITEM_TYPE, 63, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 64, 0}, {FX_AT_PRELOAD, ITEM_TYPE, 65, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 66, 0}, {FX_AT_PRELOAD, ITEM_TYPE, 67, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 68, 0}, {FX_AT_PRELOAD, ITEM_TYPE, 69, 0},
};
// Any of the eight items brings in the whole module under this one number, not just its own model.
constexpr int16_t veget_preload[] = {180};

// item/wp_ko
constexpr render_file_entry wp_ko_rows[] = {
    {0x80b6, 25, "h_sword01.rsd", nullptr, 0, 0}, {0x80b6, 25, "h_sword02.rsd", nullptr, 0, 0},
    {0x80b6, 25, "h_sword03.rsd", nullptr, 0, 0}, {0x80b6, 25, "h_sword04.rsd", nullptr, 0, 0},
    {0x80b6, 25, "h_sword05.rsd", nullptr, 0, 0}, {0x80b6, 25, "h_sword06.rsd", nullptr, 0, 0},
    {0x80b6, 25, "h_sword07.rsd", nullptr, 0, 0}, {0x80b6, 25, "h_sword08.rsd", nullptr, 0, 0},
    {0x80b6, 25, "h_sword09.rsd", nullptr, 0, 0}, {0x80b6, 25, "h_sword10.rsd", nullptr, 0, 0},
    {0x80b6, 25, "h_sword11.rsd", nullptr, 0, 0}, {0x80b6, 25, "h_sword12.rsd", nullptr, 0, 0},
    {0x80b6, 25, "h_sword13.rsd", nullptr, 0, 0}, {0x80b6, 25, "h_sword14.rsd", nullptr, 0, 0},
    {0x80b6, 25, "h_sword15.rsd", nullptr, 0, 0}, {0x80b1, 25, "h_sword01.rsd", nullptr, 0, 0},
    {0x80b1, 25, "h_sword02.rsd", nullptr, 0, 0}, {0x80b1, 25, "h_sword03.rsd", nullptr, 0, 0},
    {0x80b1, 25, "h_sword04.rsd", nullptr, 0, 0}, {0x80b1, 25, "h_sword05.rsd", nullptr, 0, 0},
    {0x80b1, 25, "h_sword06.rsd", nullptr, 0, 0}, {0x80b1, 25, "h_sword07.rsd", nullptr, 0, 0},
    {0x80b1, 25, "h_sword08.rsd", nullptr, 0, 0}, {0x80b1, 25, "h_sword09.rsd", nullptr, 0, 0},
    {0x80b1, 25, "h_sword10.rsd", nullptr, 0, 0}, {0x80b1, 25, "h_sword11.rsd", nullptr, 0, 0},
    {0x80b1, 25, "h_sword12.rsd", nullptr, 0, 0}, {0x80b1, 25, "h_sword13.rsd", nullptr, 0, 0},
    {0x80b1, 25, "h_sword14.rsd", nullptr, 0, 0}, {0x80b1, 25, "h_sword15.rsd", nullptr, 0, 0},
};
// Fifteen entries against thirty file rows, since each sword is listed with 0x80b6 and again with
// 0x80b1. The second run begins at index 15, so h_sword01.rsd is at 0 and 15 and h_sword15.rsd at
// 14 and 29. The two runs must keep the same order and length.
constexpr fx_entry wp_ko_entries[] = {
    {"start_fx_wp_ko_0", start_fx_wp_ko_0},   {"start_fx_wp_ko_1", start_fx_wp_ko_1},
    {"start_fx_wp_ko_2", start_fx_wp_ko_2},   {"start_fx_wp_ko_3", start_fx_wp_ko_3},
    {"start_fx_wp_ko_4", start_fx_wp_ko_4},   {"start_fx_wp_ko_5", start_fx_wp_ko_5},
    {"start_fx_wp_ko_6", start_fx_wp_ko_6},   {"start_fx_wp_ko_7", start_fx_wp_ko_7},
    {"start_fx_wp_ko_8", start_fx_wp_ko_8},   {"start_fx_wp_ko_9", start_fx_wp_ko_9},
    {"start_fx_wp_ko_10", start_fx_wp_ko_10}, {"start_fx_wp_ko_11", start_fx_wp_ko_11},
    {"start_fx_wp_ko_12", start_fx_wp_ko_12}, {"start_fx_wp_ko_13", start_fx_wp_ko_13},
    {"start_fx_wp_ko_14", start_fx_wp_ko_14}};
// Throw numbers 1 to 15 are preloaded as a block. They start at 1 while the entries start at 0,
// and the zeros in the last field do not link them, so for instance throw 5 is not tied to any
// particular entry here.
constexpr fx_reach wp_ko_reach[] = {
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 1, 0},  {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 2, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 3, 0},  {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 4, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 5, 0},  {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 6, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 7, 0},  {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 8, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 9, 0},  {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 10, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 11, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 12, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 13, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 14, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 15, 0},
};
// The first of seven consecutive numbers, 217 to 223, held by the thrown-weapon modules in the
// order they appear in this file.
constexpr int16_t wp_ko_preload[] = {217};

// item/wp_da
constexpr render_file_entry wp_da_rows[] = {
    {0x80b6, 25, "dkhand01.rsd", nullptr, 0, 0}, {0x80b6, 25, "dkhand02.rsd", nullptr, 0, 0},
    {0x80b6, 25, "dkhand03.rsd", nullptr, 0, 0}, {0x80b6, 25, "dkhand04.rsd", nullptr, 0, 0},
    {0x80b6, 25, "dkhand05.rsd", nullptr, 0, 0}, {0x80b6, 25, "dkhand06.rsd", nullptr, 0, 0},
    {0x80b6, 25, "dkhand07.rsd", nullptr, 0, 0}, {0x80b6, 25, "dkhand08.rsd", nullptr, 0, 0},
    {0x80b6, 25, "dkhand09.rsd", nullptr, 0, 0}, {0x80b6, 25, "dkhand10.rsd", nullptr, 0, 0},
    {0x80b6, 25, "dkhand11.rsd", nullptr, 0, 0}, {0x80b6, 25, "dkhand12.rsd", nullptr, 0, 0},
    {0x80b6, 25, "dkhand13.rsd", nullptr, 0, 0}, {0x80b6, 25, "dkhand14.rsd", nullptr, 0, 0},
    {0x80b6, 25, "dkhand15.rsd", nullptr, 0, 0}, {0x80b1, 25, "dkhand01.rsd", nullptr, 0, 0},
    {0x80b1, 25, "dkhand02.rsd", nullptr, 0, 0}, {0x80b1, 25, "dkhand03.rsd", nullptr, 0, 0},
    {0x80b1, 25, "dkhand04.rsd", nullptr, 0, 0}, {0x80b1, 25, "dkhand05.rsd", nullptr, 0, 0},
    {0x80b1, 25, "dkhand06.rsd", nullptr, 0, 0}, {0x80b1, 25, "dkhand07.rsd", nullptr, 0, 0},
    {0x80b1, 25, "dkhand08.rsd", nullptr, 0, 0}, {0x80b1, 25, "dkhand09.rsd", nullptr, 0, 0},
    {0x80b1, 25, "dkhand10.rsd", nullptr, 0, 0}, {0x80b1, 25, "dkhand11.rsd", nullptr, 0, 0},
    {0x80b1, 25, "dkhand12.rsd", nullptr, 0, 0}, {0x80b1, 25, "dkhand13.rsd", nullptr, 0, 0},
    {0x80b1, 25, "dkhand14.rsd", nullptr, 0, 0}, {0x80b1, 25, "dkhand15.rsd", nullptr, 0, 0},
};
// Laid out like wp_ko: fifteen files in two runs, so the 0x80b1 variant is fifteen rows after the
// 0x80b6 one. dkhand04.rsd, for example, is at index 3 and at index 18.
constexpr fx_entry wp_da_entries[] = {
    {"start_fx_wp_da_0", start_fx_wp_da_0},   {"start_fx_wp_da_1", start_fx_wp_da_1},
    {"start_fx_wp_da_2", start_fx_wp_da_2},   {"start_fx_wp_da_3", start_fx_wp_da_3},
    {"start_fx_wp_da_4", start_fx_wp_da_4},   {"start_fx_wp_da_5", start_fx_wp_da_5},
    {"start_fx_wp_da_6", start_fx_wp_da_6},   {"start_fx_wp_da_7", start_fx_wp_da_7},
    {"start_fx_wp_da_8", start_fx_wp_da_8},   {"start_fx_wp_da_9", start_fx_wp_da_9},
    {"start_fx_wp_da_10", start_fx_wp_da_10}, {"start_fx_wp_da_11", start_fx_wp_da_11},
    {"start_fx_wp_da_12", start_fx_wp_da_12}, {"start_fx_wp_da_13", start_fx_wp_da_13},
    {"start_fx_wp_da_14", start_fx_wp_da_14}};
// The block covers sixteen throw numbers, 32 to 47, which is one more than the module has entries.
// Don't derive an entry index by subtracting 32, since 47 would give 15 and the last valid index
// is 14.
constexpr fx_reach wp_da_reach[] = {
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 32, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 33, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 34, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 35, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 36, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 37, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 38, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 39, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 40, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 41, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 42, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 43, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 44, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 45, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 46, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 47, 0},
};
// Throwing any weapon of this block preloads the thirty rows together, because the number stands
// for the module.
constexpr int16_t wp_da_preload[] = {218};

// item/wp_il
constexpr render_file_entry wp_il_rows[] = {
    {0x80b6, 25, "rod01.rsd", nullptr, 0, 0}, {0x80b6, 25, "rod02.rsd", nullptr, 0, 0},
    {0x80b6, 25, "rod03.rsd", nullptr, 0, 0}, {0x80b6, 25, "rod04.rsd", nullptr, 0, 0},
    {0x80b6, 25, "rod05.rsd", nullptr, 0, 0}, {0x80b6, 25, "rod06.rsd", nullptr, 0, 0},
    {0x80b6, 25, "rod07.rsd", nullptr, 0, 0}, {0x80b6, 25, "rod08.rsd", nullptr, 0, 0},
    {0x80b6, 25, "rod09.rsd", nullptr, 0, 0}, {0x80b6, 25, "rod10.rsd", nullptr, 0, 0},
    {0x80b6, 25, "rod11.rsd", nullptr, 0, 0}, {0x80b1, 25, "rod01.rsd", nullptr, 0, 0},
    {0x80b1, 25, "rod02.rsd", nullptr, 0, 0}, {0x80b1, 25, "rod03.rsd", nullptr, 0, 0},
    {0x80b1, 25, "rod04.rsd", nullptr, 0, 0}, {0x80b1, 25, "rod05.rsd", nullptr, 0, 0},
    {0x80b1, 25, "rod06.rsd", nullptr, 0, 0}, {0x80b1, 25, "rod07.rsd", nullptr, 0, 0},
    {0x80b1, 25, "rod08.rsd", nullptr, 0, 0}, {0x80b1, 25, "rod09.rsd", nullptr, 0, 0},
    {0x80b1, 25, "rod10.rsd", nullptr, 0, 0}, {0x80b1, 25, "rod11.rsd", nullptr, 0, 0},
};
// Eleven files give twenty-two rows, so the distance between the two variants is 11 here, not the
// 15 of the previous two modules: rod01.rsd is at 0 and 11. Code that works out the second index
// needs the file count of its own module.
constexpr fx_entry wp_il_entries[] = {
    {"start_fx_wp_il_0", start_fx_wp_il_0},  {"start_fx_wp_il_1", start_fx_wp_il_1},
    {"start_fx_wp_il_2", start_fx_wp_il_2},  {"start_fx_wp_il_3", start_fx_wp_il_3},
    {"start_fx_wp_il_4", start_fx_wp_il_4},  {"start_fx_wp_il_5", start_fx_wp_il_5},
    {"start_fx_wp_il_6", start_fx_wp_il_6},  {"start_fx_wp_il_7", start_fx_wp_il_7},
    {"start_fx_wp_il_8", start_fx_wp_il_8},  {"start_fx_wp_il_9", start_fx_wp_il_9},
    {"start_fx_wp_il_10", start_fx_wp_il_10}};
// Throw numbers 62 to 72, one for each of the eleven files. From here to the last weapon module
// the blocks join without a gap, so an extra number at the end of this one would collide with the
// 73 of wp_ze.
constexpr fx_reach wp_il_reach[] = {
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 62, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 63, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 64, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 65, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 66, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 67, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 68, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 69, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 70, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 71, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 72, 0},
};
// Each weapon module has its own number, so preloading one kind of weapon does not bring in the
// files of the others.
constexpr int16_t wp_il_preload[] = {219};

// item/wp_ze
constexpr render_file_entry wp_ze_rows[] = {
    {0x80b6, 25, "weapon01.rsd", nullptr, 0, 0}, {0x80b6, 25, "weapon02.rsd", nullptr, 0, 0},
    {0x80b6, 25, "weapon03.rsd", nullptr, 0, 0}, {0x80b6, 25, "weapon04.rsd", nullptr, 0, 0},
    {0x80b6, 25, "weapon05.rsd", nullptr, 0, 0}, {0x80b6, 25, "weapon06.rsd", nullptr, 0, 0},
    {0x80b6, 25, "weapon07.rsd", nullptr, 0, 0}, {0x80b6, 25, "weapon08.rsd", nullptr, 0, 0},
    {0x80b6, 25, "weapon09.rsd", nullptr, 0, 0}, {0x80b6, 25, "weapon10.rsd", nullptr, 0, 0},
    {0x80b6, 25, "weapon11.rsd", nullptr, 0, 0}, {0x80b6, 25, "weapon12.rsd", nullptr, 0, 0},
    {0x80b6, 25, "weapon13.rsd", nullptr, 0, 0}, {0x80b6, 25, "weapon14.rsd", nullptr, 0, 0},
    {0x80b1, 25, "weapon01.rsd", nullptr, 0, 0}, {0x80b1, 25, "weapon02.rsd", nullptr, 0, 0},
    {0x80b1, 25, "weapon03.rsd", nullptr, 0, 0}, {0x80b1, 25, "weapon04.rsd", nullptr, 0, 0},
    {0x80b1, 25, "weapon05.rsd", nullptr, 0, 0}, {0x80b1, 25, "weapon06.rsd", nullptr, 0, 0},
    {0x80b1, 25, "weapon07.rsd", nullptr, 0, 0}, {0x80b1, 25, "weapon08.rsd", nullptr, 0, 0},
    {0x80b1, 25, "weapon09.rsd", nullptr, 0, 0}, {0x80b1, 25, "weapon10.rsd", nullptr, 0, 0},
    {0x80b1, 25, "weapon11.rsd", nullptr, 0, 0}, {0x80b1, 25, "weapon12.rsd", nullptr, 0, 0},
    {0x80b1, 25, "weapon13.rsd", nullptr, 0, 0}, {0x80b1, 25, "weapon14.rsd", nullptr, 0, 0},
};
// Fourteen files, so the second run starts at index 14 and weapon14.rsd is at 13 and 27. The file
// names are generic; only the folder item/wp_ze shows which weapons they are.
constexpr fx_entry wp_ze_entries[] = {
    {"start_fx_wp_ze_0", start_fx_wp_ze_0},   {"start_fx_wp_ze_1", start_fx_wp_ze_1},
    {"start_fx_wp_ze_2", start_fx_wp_ze_2},   {"start_fx_wp_ze_3", start_fx_wp_ze_3},
    {"start_fx_wp_ze_4", start_fx_wp_ze_4},   {"start_fx_wp_ze_5", start_fx_wp_ze_5},
    {"start_fx_wp_ze_6", start_fx_wp_ze_6},   {"start_fx_wp_ze_7", start_fx_wp_ze_7},
    {"start_fx_wp_ze_8", start_fx_wp_ze_8},   {"start_fx_wp_ze_9", start_fx_wp_ze_9},
    {"start_fx_wp_ze_10", start_fx_wp_ze_10}, {"start_fx_wp_ze_11", start_fx_wp_ze_11},
    {"start_fx_wp_ze_12", start_fx_wp_ze_12}, {"start_fx_wp_ze_13", start_fx_wp_ze_13}};
// Throw numbers 73 to 86 match the fourteen files in count. The block lies directly between those
// of wp_il and wp_ur, which fixes both of its ends.
constexpr fx_reach wp_ze_reach[] = {
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 73, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 74, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 75, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 76, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 77, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 78, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 79, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 80, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 81, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 82, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 83, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 84, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 85, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 86, 0},
};
// Shared by the fourteen throw numbers above, which all lead to this module's one set of rows.
constexpr int16_t wp_ze_preload[] = {220};

// item/wp_ur
constexpr render_file_entry wp_ur_rows[] = {
    {0x80b6, 25, "shuriken01.rsd", nullptr, 0, 0}, {0x80b6, 25, "shuriken02.rsd", nullptr, 0, 0},
    {0x80b6, 25, "shuriken03.rsd", nullptr, 0, 0}, {0x80b6, 25, "shuriken04.rsd", nullptr, 0, 0},
    {0x80b6, 25, "shuriken05.rsd", nullptr, 0, 0}, {0x80b6, 25, "shuriken06.rsd", nullptr, 0, 0},
    {0x80b6, 25, "shuriken07.rsd", nullptr, 0, 0}, {0x80b6, 25, "shuriken08.rsd", nullptr, 0, 0},
    {0x80b6, 25, "shuriken09.rsd", nullptr, 0, 0}, {0x80b6, 25, "shuriken10.rsd", nullptr, 0, 0},
    {0x80b6, 25, "shuriken11.rsd", nullptr, 0, 0}, {0x80b6, 25, "shuriken12.rsd", nullptr, 0, 0},
    {0x80b6, 25, "shuriken13.rsd", nullptr, 0, 0}, {0x80b6, 25, "shuriken14.rsd", nullptr, 0, 0},
    {0x80b6, 25, "zeni.rsd", nullptr, 0, 0},       {0x80b1, 25, "shuriken01.rsd", nullptr, 0, 0},
    {0x80b1, 25, "shuriken02.rsd", nullptr, 0, 0}, {0x80b1, 25, "shuriken03.rsd", nullptr, 0, 0},
    {0x80b1, 25, "shuriken04.rsd", nullptr, 0, 0}, {0x80b1, 25, "shuriken05.rsd", nullptr, 0, 0},
    {0x80b1, 25, "shuriken06.rsd", nullptr, 0, 0}, {0x80b1, 25, "shuriken07.rsd", nullptr, 0, 0},
    {0x80b1, 25, "shuriken08.rsd", nullptr, 0, 0}, {0x80b1, 25, "shuriken09.rsd", nullptr, 0, 0},
    {0x80b1, 25, "shuriken10.rsd", nullptr, 0, 0}, {0x80b1, 25, "shuriken11.rsd", nullptr, 0, 0},
    {0x80b1, 25, "shuriken12.rsd", nullptr, 0, 0}, {0x80b1, 25, "shuriken13.rsd", nullptr, 0, 0},
    {0x80b1, 25, "shuriken14.rsd", nullptr, 0, 0}, {0x80b1, 25, "zeni.rsd", nullptr, 0, 0},
};
// The fifteenth file is not a shuriken: zeni.rsd closes each run, at index 14 and index 29, in
// line with entry 14. It has to stay last in both runs, or the positions of the numbered files
// after it would change.
constexpr fx_entry wp_ur_entries[] = {
    {"start_fx_wp_ur_0", start_fx_wp_ur_0},   {"start_fx_wp_ur_1", start_fx_wp_ur_1},
    {"start_fx_wp_ur_2", start_fx_wp_ur_2},   {"start_fx_wp_ur_3", start_fx_wp_ur_3},
    {"start_fx_wp_ur_4", start_fx_wp_ur_4},   {"start_fx_wp_ur_5", start_fx_wp_ur_5},
    {"start_fx_wp_ur_6", start_fx_wp_ur_6},   {"start_fx_wp_ur_7", start_fx_wp_ur_7},
    {"start_fx_wp_ur_8", start_fx_wp_ur_8},   {"start_fx_wp_ur_9", start_fx_wp_ur_9},
    {"start_fx_wp_ur_10", start_fx_wp_ur_10}, {"start_fx_wp_ur_11", start_fx_wp_ur_11},
    {"start_fx_wp_ur_12", start_fx_wp_ur_12}, {"start_fx_wp_ur_13", start_fx_wp_ur_13},
    {"start_fx_wp_ur_14", start_fx_wp_ur_14}};
// Fourteen throw numbers, 87 to 100, match the fourteen shuriken files. The zeni.rsd slot adds a
// file and an entry but no throw number, so the counts of entries and reach rows differ here by
// design of the data and can't be used to check each other.
constexpr fx_reach wp_ur_reach[] = {
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 87, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 88, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 89, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 90, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 91, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 92, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 93, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 94, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 95, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 96, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 97, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 98, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 99, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 100, 0},
};
// Covers zeni.rsd as well as the shuriken, since they share a module.
constexpr int16_t wp_ur_preload[] = {221};

// item/wp_ga
constexpr render_file_entry wp_ga_rows[] = {
    {0x80b6, 25, "mega01.rsd", nullptr, 0, 0}, {0x80b6, 25, "mega02.rsd", nullptr, 0, 0},
    {0x80b6, 25, "mega03.rsd", nullptr, 0, 0}, {0x80b6, 25, "mega04.rsd", nullptr, 0, 0},
    {0x80b6, 25, "mega05.rsd", nullptr, 0, 0}, {0x80b6, 25, "mega06.rsd", nullptr, 0, 0},
    {0x80b6, 25, "mega07.rsd", nullptr, 0, 0}, {0x80b6, 25, "mega08.rsd", nullptr, 0, 0},
    {0x80b6, 25, "mega09.rsd", nullptr, 0, 0}, {0x80b6, 25, "mega10.rsd", nullptr, 0, 0},
    {0x80b6, 25, "mega11.rsd", nullptr, 0, 0}, {0x80b6, 25, "mega12.rsd", nullptr, 0, 0},
    {0x80b6, 25, "mega13.rsd", nullptr, 0, 0}, {0x80b1, 25, "mega01.rsd", nullptr, 0, 0},
    {0x80b1, 25, "mega02.rsd", nullptr, 0, 0}, {0x80b1, 25, "mega03.rsd", nullptr, 0, 0},
    {0x80b1, 25, "mega04.rsd", nullptr, 0, 0}, {0x80b1, 25, "mega05.rsd", nullptr, 0, 0},
    {0x80b1, 25, "mega06.rsd", nullptr, 0, 0}, {0x80b1, 25, "mega07.rsd", nullptr, 0, 0},
    {0x80b1, 25, "mega08.rsd", nullptr, 0, 0}, {0x80b1, 25, "mega09.rsd", nullptr, 0, 0},
    {0x80b1, 25, "mega10.rsd", nullptr, 0, 0}, {0x80b1, 25, "mega11.rsd", nullptr, 0, 0},
    {0x80b1, 25, "mega12.rsd", nullptr, 0, 0}, {0x80b1, 25, "mega13.rsd", nullptr, 0, 0},
};
// Thirteen files, so the 0x80b1 run starts at index 13: mega01.rsd is at 0 and 13, mega13.rsd at
// 12 and 25. Entry names count from 0 and file names from 1, an offset that is easy to miss when
// adding to both.
constexpr fx_entry wp_ga_entries[] = {
    {"start_fx_wp_ga_0", start_fx_wp_ga_0},   {"start_fx_wp_ga_1", start_fx_wp_ga_1},
    {"start_fx_wp_ga_2", start_fx_wp_ga_2},   {"start_fx_wp_ga_3", start_fx_wp_ga_3},
    {"start_fx_wp_ga_4", start_fx_wp_ga_4},   {"start_fx_wp_ga_5", start_fx_wp_ga_5},
    {"start_fx_wp_ga_6", start_fx_wp_ga_6},   {"start_fx_wp_ga_7", start_fx_wp_ga_7},
    {"start_fx_wp_ga_8", start_fx_wp_ga_8},   {"start_fx_wp_ga_9", start_fx_wp_ga_9},
    {"start_fx_wp_ga_10", start_fx_wp_ga_10}, {"start_fx_wp_ga_11", start_fx_wp_ga_11},
    {"start_fx_wp_ga_12", start_fx_wp_ga_12}};
// Throw numbers 101 to 113, thirteen in all. The preload rows repeat entry 0, as in the other
// weapon modules, and do not order the entries.
constexpr fx_reach wp_ga_reach[] = {
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 101, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 102, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 103, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 104, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 105, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 106, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 107, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 108, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 109, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 110, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 111, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 112, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 113, 0},
};
// Comes between wp_ur's 221 and wp_ha's 223, so there is no free number here for a module inserted
// between them; it would need one from elsewhere.
constexpr int16_t wp_ga_preload[] = {222};

// item/wp_ha
constexpr render_file_entry wp_ha_rows[] = {
    {0x80b6, 25, "hal_gun01.rsd", nullptr, 0, 0}, {0x80b6, 25, "hal_gun02.rsd", nullptr, 0, 0},
    {0x80b6, 25, "hal_gun03.rsd", nullptr, 0, 0}, {0x80b6, 25, "hal_gun04.rsd", nullptr, 0, 0},
    {0x80b6, 25, "hal_gun05.rsd", nullptr, 0, 0}, {0x80b6, 25, "hal_gun06.rsd", nullptr, 0, 0},
    {0x80b6, 25, "hal_gun07.rsd", nullptr, 0, 0}, {0x80b6, 25, "hal_gun08.rsd", nullptr, 0, 0},
    {0x80b6, 25, "hal_gun09.rsd", nullptr, 0, 0}, {0x80b6, 25, "hal_gun10.rsd", nullptr, 0, 0},
    {0x80b6, 25, "hal_gun11.rsd", nullptr, 0, 0}, {0x80b6, 25, "hal_gun12.rsd", nullptr, 0, 0},
    {0x80b6, 25, "hal_gun13.rsd", nullptr, 0, 0}, {0x80b1, 25, "hal_gun01.rsd", nullptr, 0, 0},
    {0x80b1, 25, "hal_gun02.rsd", nullptr, 0, 0}, {0x80b1, 25, "hal_gun03.rsd", nullptr, 0, 0},
    {0x80b1, 25, "hal_gun04.rsd", nullptr, 0, 0}, {0x80b1, 25, "hal_gun05.rsd", nullptr, 0, 0},
    {0x80b1, 25, "hal_gun06.rsd", nullptr, 0, 0}, {0x80b1, 25, "hal_gun07.rsd", nullptr, 0, 0},
    {0x80b1, 25, "hal_gun08.rsd", nullptr, 0, 0}, {0x80b1, 25, "hal_gun09.rsd", nullptr, 0, 0},
    {0x80b1, 25, "hal_gun10.rsd", nullptr, 0, 0}, {0x80b1, 25, "hal_gun11.rsd", nullptr, 0, 0},
    {0x80b1, 25, "hal_gun12.rsd", nullptr, 0, 0}, {0x80b1, 25, "hal_gun13.rsd", nullptr, 0, 0},
};
// The same shape as wp_ga, with thirteen files and a second run from index 13, but the positions
// are only meaningful within this module: index 13 is hal_gun01.rsd here and mega01.rsd there.
constexpr fx_entry wp_ha_entries[] = {
    {"start_fx_wp_ha_0", start_fx_wp_ha_0},   {"start_fx_wp_ha_1", start_fx_wp_ha_1},
    {"start_fx_wp_ha_2", start_fx_wp_ha_2},   {"start_fx_wp_ha_3", start_fx_wp_ha_3},
    {"start_fx_wp_ha_4", start_fx_wp_ha_4},   {"start_fx_wp_ha_5", start_fx_wp_ha_5},
    {"start_fx_wp_ha_6", start_fx_wp_ha_6},   {"start_fx_wp_ha_7", start_fx_wp_ha_7},
    {"start_fx_wp_ha_8", start_fx_wp_ha_8},   {"start_fx_wp_ha_9", start_fx_wp_ha_9},
    {"start_fx_wp_ha_10", start_fx_wp_ha_10}, {"start_fx_wp_ha_11", start_fx_wp_ha_11},
    {"start_fx_wp_ha_12", start_fx_wp_ha_12}};
// The last weapon block, 114 to 126. Numbers 16 to 31 and 48 to 61 are in none of the seven weapon
// tables, so the throw numbers are not continuous over the whole range.
constexpr fx_reach wp_ha_reach[] = {
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 114, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 115, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 116, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 117, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 118, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 119, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 120, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 121, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 122, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 123, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 124, 0}, {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 125, 0},
    {FX_AT_PRELOAD, WEAPON_THROW_TYPE, 126, 0},
};
// The last of the run 217 to 223 for thrown weapons.
constexpr int16_t wp_ha_preload[] = {223};

// blue/vellor
constexpr render_file_entry vellor_rows[] = {
    {0xea39, 25, "CONFU_1.TIM", "CONFU_1.SPT", 0, 0},
    {0xaa39, 25, "SMOKE.TIM", "SMOKE_1.SPT", 0, 0},
};
// Two entries share two file rows, one with the CONFU_1 pair and one with the SMOKE pair. The rows
// are not divided between the entries here, so don't assume that entry 1 goes with index 1.
constexpr fx_entry vellor_entries[] = {{"start_fx_vellor_0", start_fx_vellor_0},
                                       {"start_fx_vellor_1", start_fx_vellor_1}};
// One module is preloaded from three numberings, blue 18, item 29 and magic 12. With two entries
// to choose from, the zeros still say nothing about which one each action uses.
constexpr fx_reach vellor_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 18, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 29, 0},
    {FX_AT_PRELOAD, MAGIC_TYPE, 12, 0},
};
// Next to the 85 of magic/deth, which lists the same SMOKE pair in its own folder under its own
// number.
constexpr int16_t vellor_preload[] = {86};

// magic/durma3
constexpr render_file_entry durma3_rows[] = {
    {0xbc39, 1, "EXPL_1.TIM", nullptr, 0, 0},
    {0xb839, 1, "EXPL_1.TIM", nullptr, 0, 0},
    {0x80b1, 25, "LIGHT_1.RSD", nullptr, 0, 0},
    {0x80b1, 50, "LIGHT_2.RSD", nullptr, 0, 0},
};
// The function is named with an _entry ending that the string leaves out. Of the rows, the first
// two are both EXPL_1.TIM, with 0xbc39 at index 0 and 0xb839 at index 1, so the leading value is
// the only thing that tells them apart.
constexpr fx_entry durma3_entries[] = {{"start_fx_durma3", start_fx_durma3_entry}};
// All-target 29 is the counterpart of magic 29 in durma_reach. Preloading hangs on item 31
// instead, so the number that starts the effect and the number that preloads it differ within this
// table.
constexpr fx_reach durma3_reach[] = {
    {FX_AT_ALL_TARGET, 0, 29, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 31, 0},
};
// Distinct from magic/durma's 57, so the ordinary and the all-target form have separate preloads.
constexpr int16_t durma3_preload[] = {77};

// blue/vesto
constexpr render_file_entry vesto_rows[] = {
    {0xaa39, 25, "VESTO_1.TIM", "VESTO.SPT", 0, 0},
    {0x80b4, 250, "vesto.rsd", nullptr, 0, 0},
};
// The TIM and SPT come first and the RSD second. The stem vesto appears in all three file names,
// so go by the extension when matching a row to its index.
constexpr fx_entry vesto_entries[] = {{"start_fx_vesto", start_fx_vesto}};
// Preloaded for blue 10 alone. The folder prefix blue and the type agree here, but that is no
// rule: blue/vellor, blue/barno, blue/kusai and blue/aqua are preloaded for items too.
constexpr fx_reach vesto_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 10, 0},
};
constexpr int16_t vesto_preload[] = {9};

// blue/reazer
constexpr render_file_entry reazer_rows[] = {
    {0xaa39, 25, "REAZER.TIM", "REAZER.SPT", 0, 0},
};
// One TIM with its SPT makes one row, not two, so the module's file count and its row count
// differ.
constexpr fx_entry reazer_entries[] = {{"start_fx_reazer", start_fx_reazer}};
constexpr fx_reach reazer_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 9, 0},
};
constexpr int16_t reazer_preload[] = {10};

// blue/tolmirak
constexpr render_file_entry tolmirak_rows[] = {
    {0x3839, 1, "tolmi_1.tim", nullptr, 0, 0},
    {0xaa39, 25, "tolmi_1.tim", "tolmira.spt", 0, 0},
};
// tolmi_1.tim is listed alone at index 0 and with tolmira.spt at index 1. Both rows are needed,
// because a task that wants the file without the SPT addresses a different position from one that
// wants it with.
constexpr fx_entry tolmirak_entries[] = {{"start_fx_tolmirak", start_fx_tolmirak}};
// Blue 1 maps to this module while preload number 1 belongs to MAGIC/FIRE; action numbers and
// preload numbers are separate series.
constexpr fx_reach tolmirak_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 1, 0},
};
constexpr int16_t tolmirak_preload[] = {11};

// blue/barno
constexpr render_file_entry barno_rows[] = {
    {0x80b1, 75, "barno_1.rsd", nullptr, 0, 0},
    {0x80b1, 100, "light_1.rsd", nullptr, 0, 0},
};
// The names barno_1.rsd and light_1.rsd both end in 1 but sit at indexes 0 and 1, so the digit in
// a name is no guide to its row.
constexpr fx_entry barno_entries[] = {{"start_fx_barno", start_fx_barno}};
// Item 18 uses the files of blue 4, which is why an item is served from a folder under blue.
constexpr fx_reach barno_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 4, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 18, 0},
};
constexpr int16_t barno_preload[] = {22};

// blue/hanmmer
constexpr render_file_entry hanmmer_rows[] = {
    {0x80b4, 50, "hanmer.rsd", nullptr, 0, 0},
};
// The file is spelled hanmer.rsd, while the folder, the loader and the entry all have a double m.
// Making the spellings agree would change the name that is looked up.
constexpr fx_entry hanmmer_entries[] = {{"start_fx_hanmmer", start_fx_hanmmer}};
// Blue 2 only; the module has one row, one entry and one reach row, the smallest set a module with
// files has here.
constexpr fx_reach hanmmer_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 2, 0},
};
constexpr int16_t hanmmer_preload[] = {23};

// blue/dragonn
constexpr render_file_entry dragonn_rows[] = {
    {0xaa39, 25, "DRAGON.TIM", "DRAGON.SPT", 0, 0}, {0x80b1, 25, "DRAGON_1.RSD", nullptr, 0, 0},
    {0x80b1, 25, "DRAGON_2.RSD", nullptr, 0, 0},    {0x80b1, 25, "DRAGON_3.RSD", nullptr, 0, 0},
    {0x80b1, 25, "DRAGON_4.RSD", nullptr, 0, 0},    {0x80b1, 75, "LIGHT.RSD", nullptr, 0, 0},
};
// DRAGON_1.RSD to DRAGON_4.RSD sit at the indexes that match their numbers only because the TIM
// row takes index 0. LIGHT.RSD follows at 5, so another DRAGON file could not be put in sequence
// without moving it.
constexpr fx_entry dragonn_entries[] = {{"start_fx_dragonn", start_fx_dragonn}};
// Blue 6. As with the other blue modules, the table holds the preload and no start row.
constexpr fx_reach dragonn_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 6, 0},
};
// Here the numbers 22, 23, 24 and 25 run in step with the file order for four modules, and then
// skip to 27: a regularity that must not be relied on.
constexpr int16_t dragonn_preload[] = {24};

// BLUE/PELKAS
constexpr render_file_entry pelkas_rows[] = {
    {0x00b1, 25, "pelkas_1.rsd", nullptr, 0, 0},
};
// The folder is written in capitals as BLUE/PELKAS and the file in lower case. Both spellings are
// mixed throughout the tables, so copy a name exactly as its module has it.
constexpr fx_entry pelkas_entries[] = {{"start_fx_pelkas", start_fx_pelkas}};
constexpr fx_reach pelkas_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 14, 0},
};
constexpr int16_t pelkas_preload[] = {25};

// blue/kusai
constexpr render_file_entry kusai_rows[] = {
    {0xaa39, 25, "kusai_1.TIM", "kusai.SPT", 0, 0},
};
// The file kusai_1.TIM has a number and kusai.SPT has none, yet they form one pair at index 0.
constexpr fx_entry kusai_entries[] = {{"start_fx_kusai", start_fx_kusai}};
// Item 61 shares the files of blue 11. It lies just below the block 62 to 69 that belongs to
// ITEM/VEGET, so the next item number is already taken.
constexpr fx_reach kusai_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 11, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 61, 0},
};
constexpr int16_t kusai_preload[] = {27};

// blue/aqua
constexpr render_file_entry aqua_rows[] = {
    {0xaa39, 25, "AQUA.TIM", "AQUA.SPT", 0, 0},
};
// AQUA.TIM and AQUA.SPT share one row, which is the one position the tasks of this module can
// address.
constexpr fx_entry aqua_entries[] = {{"start_fx_aqua", start_fx_aqua}};
// Blue 13 and item 49 use one set of files, so a change to the row affects both actions.
constexpr fx_reach aqua_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 13, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 49, 0},
};
constexpr int16_t aqua_preload[] = {29};

// blue/magikal
constexpr render_file_entry magikal_rows[] = {
    {0xaa39, 25, "MAGIKAL.TIM", "MAGIKAL.SPT", 0, 0},
};
// Like aqua, one TIM and SPT pair and one entry; what separates the two modules is the folder and
// the loader, not the structure.
constexpr fx_entry magikal_entries[] = {{"start_fx_magikal", start_fx_magikal}};
// Blue 15 stands alone, without an item beside it, so this row is the module's only link to an
// action.
constexpr fx_reach magikal_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 15, 0},
};
constexpr int16_t magikal_preload[] = {31};

// blue/kaeru
constexpr render_file_entry kaeru_rows[] = {
    {0xaa39, 25, "KAERU_1.TIM", "KAERU.SPT", 0, 0},
    {0xaa39, 25, "ONPU1.TIM", "ONPU1.SPT", 0, 0},
};
// Two complete pairs, KAERU at index 0 and ONPU1 at index 1. Each SPT must stay with its own TIM,
// since a row is taken as a unit.
constexpr fx_entry kaeru_entries[] = {{"start_fx_kaeru", start_fx_kaeru}};
// The number 0 is a real action here, blue 0, and not a mark for none. The same holds for item 0
// and magic 0 in the sparkle table.
constexpr fx_reach kaeru_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 0, 0},
};
constexpr int16_t kaeru_preload[] = {33};

// blue/hatena
constexpr render_file_entry hatena_rows[] = {
    {0x3839, 1, "hatena_2.tim", nullptr, 0, 0},
    {0xaa39, 25, "HATENA_1.TIM", "HATENA1.SPT", 0, 0},
};
// The files are in reverse of their numbering: hatena_2.tim is at index 0 and HATENA_1.TIM, with
// its SPT, at index 1. Putting them in numeric order would swap what the tasks receive.
constexpr fx_entry hatena_entries[] = {{"start_fx_hatena", start_fx_hatena}};
// Blue 16 preloads this module. The hatena.rsd of blue/nanntoka is a different file in a different
// folder and is not brought in by this row.
constexpr fx_reach hatena_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 16, 0},
};
constexpr int16_t hatena_preload[] = {34};

// blue/harlumb
constexpr render_file_entry harlumb_rows[] = {
    {0xaa39, 25, "GOBLIN_1.TIM", "harlumb1.spt", 0, 0},
    {0xaa39, 25, "GOBLIN_2.TIM", "harlumb2.spt", 0, 0},
};
// The TIM names start with GOBLIN and the SPT names with harlumb, so only the number links the two
// halves: 1 with 1 at index 0, 2 with 2 at index 1.
constexpr fx_entry harlumb_entries[] = {{"start_fx_harlumb", start_fx_harlumb}};
constexpr fx_reach harlumb_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 17, 0},
};
constexpr int16_t harlumb_preload[] = {35};

// blue/tavrel
constexpr render_file_entry tavrel_rows[] = {
    {0x3839, 1, "TAVREL_1.TIM", nullptr, 0, 0},
    {0x80b1, 50, "LIGHT1.RSD", nullptr, 0, 0},
};
// A TIM without an SPT stands first and LIGHT1.RSD second. The second name is null in both, so
// neither row brings another file with it.
constexpr fx_entry tavrel_entries[] = {{"start_fx_tavrel", start_fx_tavrel}};
// Blue 7 is the only action tied to these files, and no start row names the entry.
constexpr fx_reach tavrel_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 7, 0},
};
constexpr int16_t tavrel_preload[] = {36};

// magic/quenlar
constexpr render_file_entry quenlar_rows[] = {
    {0x3c39, 1, "QUENLA_1.TIM", nullptr, 0, 0}, {0x3839, 1, "QUENLA_1.TIM", nullptr, 0, 0},
    {0x80b1, 75, "QUENL_1.RSD", nullptr, 0, 0}, {0x80b1, 100, "QUENL_2.RSD", nullptr, 0, 0},
    {0x80b1, 25, "LIGHT_1.RSD", nullptr, 0, 0},
};
// QUENLA_1.TIM takes indexes 0 and 1 with two leading values, which puts the first RSD at index 2.
// QUENL_1.RSD is therefore two rows further on than its number minus one suggests.
constexpr fx_entry quenlar_entries[] = {{"start_fx_quenlar", start_fx_quenlar}};
// Magic 23 and item 47 share the module. The order of the two rows has the magic first, unlike the
// earlier tables that list items first; the rows are told apart by their fields.
constexpr fx_reach quenlar_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 23, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 47, 0},
};
// Closes the stretch 33 to 37 that began with blue/kaeru; the next module jumps to 52.
constexpr int16_t quenlar_preload[] = {37};

// magic/pavro
constexpr render_file_entry pavro_rows[] = {
    {0x00b1, 25, "light_1.RSD", nullptr, 0, 0}, {0x00b1, 25, "light_2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "light_3.RSD", nullptr, 0, 0}, {0x00b1, 25, "light_4.RSD", nullptr, 0, 0},
    {0x00b1, 25, "smoke.RSD", nullptr, 0, 0},   {0x2a39, 25, "PAVRO01.TIM", nullptr, 0, 0},
    {0x783c, 25, "PAVRO01.TIM", nullptr, 0, 0}, {0x7839, 25, "PAVRO01.TIM", nullptr, 0, 0},
    {0x7c3c, 25, "PAVRO00.TIM", nullptr, 0, 0}, {0x7c39, 25, "PAVRO00.TIM", nullptr, 0, 0},
    {0x783c, 25, "PAVRO00.TIM", nullptr, 0, 0}, {0x7839, 25, "PAVRO00.TIM", nullptr, 0, 0},
};
// Two textures fill seven of the twelve rows. PAVRO01.TIM is at indexes 5 to 7 and PAVRO00.TIM at
// 8 to 11, each time with another leading value. The rows look like repeats but no two are equal,
// and dropping one would shift all that follow.
constexpr fx_entry pavro_entries[] = {{"start_fx_pavro", start_fx_pavro}};
// The three related modules follow a fixed step: magic 36, 37 and 38 go with monster magic 133,
// 134 and 135, a difference of 97. The item does not follow the magic number, as magic 38 here
// goes with item 37.
constexpr fx_reach pavro_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 38, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 37, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 135, 0},
};
// Pavro, pavri and pavra have 52, 51 and 53, which matches neither their order in this file nor
// that of their magic numbers.
constexpr int16_t pavro_preload[] = {52};

// magic/pavri
constexpr render_file_entry pavri_rows[] = {
    {0x3839, 1, "LIGHT34.TIM", nullptr, 0, 0},  {0x3839, 1, "LIGHT_5.TIM", nullptr, 0, 0},
    {0x283c, 1, "STONE.TIM", nullptr, 0, 0},    {0x2839, 1, "STONE.TIM", nullptr, 0, 0},
    {0x3c39, 1, "PAVRI_1.TIM", nullptr, 0, 0},  {0x3839, 1, "PAVRI_1.TIM", nullptr, 0, 0},
    {0x80b1, 25, "light_1.rsd", nullptr, 0, 0}, {0x80b1, 25, "light_2.rsd", nullptr, 0, 0},
    {0x80b4, 28, "pavri.rsd", nullptr, 0, 0},   {0x3c3c, 1, "PAVRI_1.TIM", nullptr, 0, 0},
    {0x383c, 1, "PAVRI_1.TIM", nullptr, 0, 0},
};
// PAVRI_1.TIM appears four times, at indexes 4, 5, 9 and 10, each with its own leading value. The
// last two stand apart, behind the RSD rows, so the four can't be treated as one continuous group.
constexpr fx_entry pavri_entries[] = {{"start_fx_pavri", start_fx_pavri}};
// Magic 37, monster magic 134 and item 36. Both this item and the 37 of pavro are one below the
// magic they share a module with.
constexpr fx_reach pavri_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 37, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 36, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 134, 0},
};
constexpr int16_t pavri_preload[] = {51};

// magic/pavra
constexpr render_file_entry pavra_rows[] = {
    {0x80b4, 25, "pavra.rsd", nullptr, 0, 0},
};
// One file, pavra.rsd, against the eleven rows of pavri and the twelve of pavro, so no row index
// above 0 can be carried over from them.
constexpr fx_entry pavra_entries[] = {{"start_fx_pavra", start_fx_pavra}};
// Magic 36 and monster magic 133 only. Item 36 belongs to pavri, so the equal number must not be
// taken as a match.
constexpr fx_reach pavra_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 36, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 133, 0},
};
constexpr int16_t pavra_preload[] = {53};

// magic/zint
constexpr render_file_entry zint_rows[] = {
    {0xaa39, 25, "zint_4.TIM", "exp_1.SPT", 0, 0}, {0xaa39, 25, "zint_3.TIM", "exp_2.SPT", 0, 0},
    {0xaa39, 25, "zint_5.TIM", "exp_3.SPT", 0, 0}, {0x80b1, 75, "ZINT_1.RSD", nullptr, 0, 0},
    {0x80b1, 25, "ZINT_2.RSD", nullptr, 0, 0},
};
// The TIM numbers run 4, 3, 5 while their SPT files run 1, 2, 3. The SPT numbers follow the rows
// and the TIM numbers do not, so neither half of a pair can be guessed from the other.
constexpr fx_entry zint_entries[] = {{"start_fx_zint", start_fx_zint}};
// Magic 50 preloads this module, while the look-alike files of blue/drosk are preloaded by blue
// 22.
constexpr fx_reach zint_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 50, 0},
};
constexpr int16_t zint_preload[] = {56};

// blue/drosk
constexpr render_file_entry drosk_rows[] = {
    {0x3839, 1, "ZINT_5.TIM", nullptr, 0, 0},      {0xaa39, 25, "ZINT_4.TIM", "EXP_1.SPT", 0, 0},
    {0xaa39, 25, "ZINT_3.TIM", "EXP_2.SPT", 0, 0}, {0xaa39, 25, "ZINT_5.TIM", "EXP_3.SPT", 0, 0},
    {0x80b1, 75, "zint_1.rsd", nullptr, 0, 0},     {0x80b1, 25, "zint_2.rsd", nullptr, 0, 0},
};
// The same files as magic/zint, apart from letter case, with one extra row in front: ZINT_5.TIM on
// its own. Every shared file is therefore one index higher, so the EXP_1 pair is at 1 here and at
// 0 there, and task code can't be moved between the two without adjusting its indexes.
constexpr fx_entry drosk_entries[] = {{"start_fx_drosk", start_fx_drosk}};
// Blue 22 comes here and not to magic/zint, although the file names are nearly all the same.
constexpr fx_reach drosk_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 22, 0},
};
constexpr int16_t drosk_preload[] = {62};

// magic/nolvert
constexpr render_file_entry nolvert_rows[] = {
    {0x80b1, 25, "light_1.rsd", nullptr, 0, 0},
};
// A single RSD row named light_1.rsd. The same name is used by several other modules, so the
// folder magic/nolvert is what makes it this module's file.
constexpr fx_entry nolvert_entries[] = {{"start_fx_nolvert", start_fx_nolvert}};
// Magic 22 is preloaded alone; the numbers on either side, 21 and 23, both have an item with them.
constexpr fx_reach nolvert_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 22, 0},
};
constexpr int16_t nolvert_preload[] = {61};

// magic/ostrel
constexpr render_file_entry ostrel_rows[] = {
    {0x3839, 1, "fir_1.TIM", nullptr, 0, 0},
    {0x80b1, 75, "ostrel_1.rsd", nullptr, 0, 0},
    {0x80b1, 50, "light_1.rsd", nullptr, 0, 0},
};
// fir_1.TIM stands first and the two RSD files after it, so ostrel_1.rsd is at index 1 and
// light_1.rsd at index 2.
constexpr fx_entry ostrel_entries[] = {{"start_fx_ostrel", start_fx_ostrel}};
// Magic 52 has no item in this module. Item 52 exists, but it belongs to MAGIC/MIRT.
constexpr fx_reach ostrel_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 52, 0},
};
// From ruvik back to drosk the numbers are 59, 60, 61 and 62, descending through the file, another
// sign that file order and preload order are unrelated.
constexpr int16_t ostrel_preload[] = {60};

// blue/ruvik
constexpr render_file_entry ruvik_rows[] = {
    {0x80b1, 50, "RUVIK_1.rsd", nullptr, 0, 0},
    {0x80b1, 200, "RUVIK_2.rsd", nullptr, 0, 0},
};
// The two RSD rows differ in their second value, 50 and 200, as well as in name, so exchanging the
// names alone would give each file the other's value.
constexpr fx_entry ruvik_entries[] = {{"start_fx_ruvik", start_fx_ruvik}};
constexpr fx_reach ruvik_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 12, 0},
};
constexpr int16_t ruvik_preload[] = {59};

// MAGIC/STOP
constexpr render_file_entry stop_rows[] = {
    {0x00b1, 100, "hari_1.rsd", nullptr, 0, 0},
    {0x00b6, 100, "stop_1.rsd", nullptr, 0, 0},
    {0x00b1, 100, "stop_2.rsd", nullptr, 0, 0},
};
// hari_1.rsd comes before the two stop files, so stop_1.rsd is at index 1 and stop_2.rsd at index
// 2. Those two have different leading values, 0x00b6 and 0x00b1.
constexpr fx_entry stop_entries[] = {{"start_fx_stop", start_fx_stop}};
// Magic 21 and item 23 share one set of files; the distance between the two numbers has no use in
// finding other pairs.
constexpr fx_reach stop_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 21, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 23, 0},
};
constexpr int16_t stop_preload[] = {55};

// magic/heist
constexpr render_file_entry heist_rows[] = {
    {0x80b4, 25, "HARI.RSD", nullptr, 0, 0},
    {0x80b4, 25, "HEIST_1.RSD", nullptr, 0, 0},
};
// HARI.RSD is also listed twice in MAGIC/SLOU, with other values and in another folder. A change
// to the row here does not reach that module.
constexpr fx_entry heist_entries[] = {{"start_fx_heist", start_fx_heist}};
// Magic 19 goes with item 17, and item 19 with another module, MAGIC/REZIST.
constexpr fx_reach heist_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 19, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 17, 0},
};
constexpr int16_t heist_preload[] = {50};

// magic/mestrol
constexpr render_file_entry mestrol_rows[] = {
    {0x80b4, 25, "mestrol.rsd", nullptr, 0, 0},
    {0x80b1, 25, "mestrol.rsd", nullptr, 0, 0},
};
// One file in two variants, 0x80b4 at index 0 and 0x80b1 at index 1. There is no second file, so
// the module has two rows but a single name to load.
constexpr fx_entry mestrol_entries[] = {{"start_fx_mestrol", start_fx_mestrol}};
// Magic 13 and item 27. Magic 27 is started by MAGIC/FIRE, so the type must be read with the
// number.
constexpr fx_reach mestrol_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 13, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 27, 0},
};
constexpr int16_t mestrol_preload[] = {54};

// MAGIC/KARLU
constexpr render_file_entry karlu_rows[] = {
    {0x00b1, 25, "karlu.rsd", nullptr, 0, 0},
};
constexpr fx_entry karlu_entries[] = {{"start_fx_karlu", start_fx_karlu}};
// Magic 11 and item 26. Items 25 to 28 go to slou, karlu, mestrol and gurnel, each sharing its
// module with a spell.
constexpr fx_reach karlu_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 11, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 26, 0},
};
constexpr int16_t karlu_preload[] = {49};

// BLUE/KAENN, the second module over the folder: the enemy family has the first.
constexpr render_file_entry kaenn_2_rows[] = {
    {0x2a39, 25, "FLAME00.TIM", "KAENN.SPT", 0, 0},
    {0x2a39, 25, "FLAME01.TIM", "KAENN.SPT", 0, 0},
};
// Seven entries work from two file rows, and both rows name KAENN.SPT with a different TIM. The
// names carry the _2 because the folder is already used by another family's module, so taking it
// away could make the two sets hard to tell apart.
constexpr fx_entry kaenn_2_entries[] = {
    {"start_fx_kaenn_2_jet", start_fx_kaenn_2_jet},
    {"start_fx_kaenn_2_jet_all", start_fx_kaenn_2_jet_all},
    {"start_fx_kaenn_2_jet_all_b", start_fx_kaenn_2_jet_all_b},
    {"start_fx_kaenn_2_sweep", start_fx_kaenn_2_sweep},
    {"start_fx_kaenn_2", start_fx_kaenn_2},
    {"start_fx_kaenn_2_sweep_mixed", start_fx_kaenn_2_sweep_mixed},
    {"start_fx_kaenn_2_sweep_bone", start_fx_kaenn_2_sweep_bone}};
// Blue 8 and six monster magic numbers, 71, 96, 97, 131, 138 and 139, preload the same files.
// Seven rows and seven entries are equal in count, but the zeros show that the rows do not pair
// off with the entries.
constexpr fx_reach kaenn_2_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 8, 0},         {FX_AT_PRELOAD, MONSTERMAG_TYPE, 71, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 96, 0},  {FX_AT_PRELOAD, MONSTERMAG_TYPE, 97, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 131, 0}, {FX_AT_PRELOAD, MONSTERMAG_TYPE, 138, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 139, 0},
};
// This number is for this module's rows only; it says nothing about the other module that uses the
// folder.
constexpr int16_t kaenn_2_preload[] = {44};

// MAGIC/FREEZE
constexpr render_file_entry freeze_rows[] = {
    {0x2a39, 25, "FREEZE02.TIM", "SNOW_1.SPT", 0, 0},  {0x00b4, 400, "ICE_1.RSD", nullptr, 0, 0},
    {0x00b1, 400, "ICE_1.RSD", nullptr, 0, 0},         {0x00b4, 400, "ICEBASE.RSD", nullptr, 0, 0},
    {0x00b1, 400, "ICEBASE.RSD", nullptr, 0, 0},       {0x00b1, 400, "BREEZE_1.RSD", nullptr, 0, 0},
    {0x2a39, 25, "FREEZE02.TIM", "SMOKE_1.SPT", 0, 0}, {0x00b1, 400, "RING_2.RSD", nullptr, 0, 0},
    {0x00b1, 400, "LIGHT_1.RSD", nullptr, 0, 0},
};
// ICE_1.RSD and ICEBASE.RSD are each listed twice in adjacent rows, at 1 and 2 and at 3 and 4,
// with 0x00b4 before 0x00b1. FREEZE02.TIM also comes twice, at 0 and 6, but there it is the SPT
// that differs. A name search therefore finds several rows, and only the full row gives the index.
constexpr fx_entry freeze_entries[] = {{"start_fx_freeze", start_fx_freeze}};
// Magic 47 is tied to this module; the item with that number is tied to magic/quenlar.
constexpr fx_reach freeze_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 47, 0},
};
constexpr int16_t freeze_preload[] = {43};

// MAGIC/BIO
constexpr render_file_entry bio_rows[] = {
    {0xaa39, 25, "BIO.TIM", "BIO_A.SPT", 0, 0},
    {0xaa39, 25, "BIO.TIM", "BUBBLE_A.SPT", 0, 0},
};
// BIO.TIM is used by both rows, once with BIO_A.SPT and once with BUBBLE_A.SPT, so index 0 and
// index 1 differ only in their second file.
constexpr fx_entry bio_entries[] = {{"start_fx_bio", start_fx_bio}};
// Magic 39 has no item here. Item 39 is the preload for MAGIC/BIO4, two modules further on.
constexpr fx_reach bio_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 39, 0},
};
constexpr int16_t bio_preload[] = {47};

// MAGIC/BIO2
constexpr render_file_entry bio2_rows[] = {
    {0x2a39, 25, "FASKI01.TIM", "BUBBLE_B.SPT", 0, 0},
    {0x2a39, 25, "FASKI02.TIM", "BIO_A.SPT", 0, 0},
    {0x783c, 25, "FASKI00.TIM", nullptr, 0, 0},
    {0x7839, 25, "FASKI00.TIM", nullptr, 0, 0},
    {0x783c, 25, "FASKI00.TIM", nullptr, 0, 0},
    {0x7839, 25, "FASKI00.TIM", nullptr, 0, 0},
    {0x783c, 25, "FASKI01.TIM", nullptr, 0, 0},
    {0x7839, 25, "FASKI01.TIM", nullptr, 0, 0},
    {0x783c, 25, "FASKI02.TIM", nullptr, 0, 0},
    {0x7839, 25, "FASKI02.TIM", nullptr, 0, 0},
};
// Indexes 2 and 3 are repeated exactly at 4 and 5, all four naming FASKI00.TIM. The repeat still
// occupies positions: without it FASKI01.TIM would drop from 6 to 4 and every later row would
// answer to the wrong index.
constexpr fx_entry bio2_entries[] = {{"start_fx_bio2", start_fx_bio2}};
// Magic 40 and item 38. Item 40 belongs to MAGIC/TAMBRIX.
constexpr fx_reach bio2_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 40, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 38, 0},
};
constexpr int16_t bio2_preload[] = {63};

// MAGIC/BIO3
constexpr render_file_entry bio3_rows[] = {
    {0x00b1, 100, "00.RSD", nullptr, 0, 0},      {0x2a39, 25, "FASKO102.TIM", "BIO_A.SPT", 0, 0},
    {0x783c, 25, "FASKO100.TIM", nullptr, 0, 0}, {0x7839, 25, "FASKO100.TIM", nullptr, 0, 0},
    {0x783c, 25, "FASKO100.TIM", nullptr, 0, 0}, {0x7839, 25, "FASKO100.TIM", nullptr, 0, 0},
    {0x783c, 25, "FASKO101.TIM", nullptr, 0, 0}, {0x7839, 25, "FASKO101.TIM", nullptr, 0, 0},
    {0x783c, 25, "FASKO102.TIM", nullptr, 0, 0}, {0x7839, 25, "FASKO102.TIM", nullptr, 0, 0},
};
// FASKO100.TIM is repeated at indexes 2 to 5 in the way bio2 repeats its own file, and the later
// rows depend on that. The first two rows are not the same as in bio2, since 00.RSD stands at
// index 0 in place of a TIM and SPT pair.
constexpr fx_entry bio3_entries[] = {{"start_fx_bio3", start_fx_bio3}};
// This is the preload for magic 41. The all-target form with that number is registered in
// bio4_reach.
constexpr fx_reach bio3_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 41, 0},
};
constexpr int16_t bio3_preload[] = {66};

// MAGIC/BIO4
constexpr render_file_entry bio4_rows[] = {
    {0x00b1, 100, "01.RSD", nullptr, 0, 0},
    {0x2a39, 25, "FASKO2.TIM", "BIO_A.SPT", 0, 0},
    {0x2a39, 25, "FASKO2.TIM", "BUBBLE_C.SPT", 0, 0},
};
constexpr fx_entry bio4_entries[] = {{"start_fx_bio4", start_fx_bio4_all}};
// All-target 41 repeats the magic number of MAGIC/BIO3, but the files come in through item 39, so
// this module is not covered by that spell's preload row.
constexpr fx_reach bio4_reach[] = {
    {FX_AT_ALL_TARGET, 0, 41, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 39, 0},
};
// Well below the 66 of MAGIC/BIO3, and taken from between magikal's 31 and kaeru's 33.
constexpr int16_t bio4_preload[] = {32};

// MAGIC/GRAV1
constexpr render_file_entry grav1_rows[] = {
    {0x2a39, 25, "TOLBEZ03.TIM", "GRAV_1.SPT", 0, 0},
    {0x2a39, 25, "TOLBEZ03.TIM", "GRAV_A.SPT", 0, 0},
    {0xaa39, 25, "TOLBEZ00.TIM", "ELEC_3.SPT", 0, 0},
    {0xaa39, 25, "TOLBEZ01.TIM", "ELEC_3.SPT", 0, 0},
    {0xaa39, 25, "TOLBEZ02.TIM", "ELEC_3.SPT", 0, 0},
};
// TOLBEZ03.TIM holds indexes 0 and 1 with two different SPT files, so the files numbered 00, 01
// and 02 follow at 2, 3 and 4 and all share ELEC_3.SPT.
constexpr fx_entry grav1_entries[] = {{"start_fx_grav1", start_fx_grav1}};
// Magic 42 goes with item 56, and magic 43 in the next module with item 57.
constexpr fx_reach grav1_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 42, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 56, 0},
};
constexpr int16_t grav1_preload[] = {67};

// MAGIC/GRAV2
constexpr render_file_entry grav2_rows[] = {
    {0xaa39, 25, "TOLBEX03.TIM", "GRAV_2.SPT", 0, 0},
    {0xaa39, 25, "TOLBEX00.TIM", "ELEC_4.SPT", 0, 0},
    {0xaa39, 25, "TOLBEX01.TIM", "ELEC_4.SPT", 0, 0},
    {0xaa39, 25, "TOLBEX02.TIM", "ELEC_4.SPT", 0, 0},
    {0xaa39, 25, "TOLBEX03.TIM", "GRAV_2.SPT", 0, 0},
};
// Indexes 0 and 4 are the same row in every field. Both positions exist for the tasks, so the last
// one is no more removable than the first. The order also differs from grav1: TOLBEX00.TIM is at
// index 1, where TOLBEZ00.TIM is at 2.
constexpr fx_entry grav2_entries[] = {{"start_fx_grav2", start_fx_grav2}};
// Unlike grav3_1 after it, this module shares its files with an item, number 57, as well as
// serving magic 43.
constexpr fx_reach grav2_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 43, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 57, 0},
};
constexpr int16_t grav2_preload[] = {68};

// MAGIC/GRAV3_1
constexpr render_file_entry grav3_1_rows[] = {
    {0x2a39, 25, "TOLBEY03.TIM", "GRAV_2.SPT", 0, 0},
    {0x2a39, 25, "TOLBEY00.TIM", "ELEC_4.SPT", 0, 0},
    {0x2a39, 25, "TOLBEY01.TIM", nullptr, 0, 0},
    {0x2a39, 25, "TOLBEY02.TIM", nullptr, 0, 0},
};
// Only TOLBEY03.TIM and TOLBEY00.TIM bring an SPT. The other two rows have null there, although
// they belong to the same numbered set as the second, so the null is part of the row and not a
// default.
constexpr fx_entry grav3_1_entries[] = {{"start_fx_grav3_1", start_fx_grav3_1}};
// Magic 44 is preloaded here. The all-target row numbered 44 goes to MAGIC/GRAV5.
constexpr fx_reach grav3_1_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 44, 0},
};
constexpr int16_t grav3_1_preload[] = {70};

// MAGIC/GRAV5
constexpr render_file_entry grav5_rows[] = {
    {0x2a39, 25, "TOLBEY00.TIM", "ELEC_4.SPT", 0, 0}, {0x2a39, 25, "TOLBEY01.TIM", nullptr, 0, 0},
    {0x2a39, 25, "TOLBEY02.TIM", nullptr, 0, 0},      {0x40b1, 100, "GRAV_2.RSD", nullptr, 0, 0},
    {0x2a39, 25, "TAMA_1.TIM", nullptr, 0, 0},
};
// Lists the TOLBEY00, 01 and 02 rows of grav3_1 one position earlier, at 0 to 2, because
// TOLBEY03.TIM is not among its files. GRAV_2.RSD and TAMA_1.TIM follow. The function has the _all
// ending and the registered name does not.
constexpr fx_entry grav5_entries[] = {{"start_fx_grav5", start_fx_grav5_all}};
// The only module with files whose reach has no preload row: it is known to the battle by
// all-target 44 alone.
constexpr fx_reach grav5_reach[] = {
    {FX_AT_ALL_TARGET, 0, 44, 0},
};
// The number is given even though no action above has a preload row for this module, and it is
// still taken, so no other module may use it.
constexpr int16_t grav5_preload[] = {26};

// MAGIC/GURNEL
constexpr render_file_entry gurnel_rows[] = {
    {0xc0b1, 100, "GURNEL_1.RSD", nullptr, 0, 0},
    {0xaa39, 25, "ELEC_1.TIM", "ELEC_1.SPT", 0, 0},
    {0xaa39, 25, "SMOKE_1.TIM", "SMOKE_1.SPT", 0, 0},
};
// The RSD is first here and the TIM and SPT pairs follow, so the SMOKE pair is at index 2. In
// blue/vellor a SMOKE pair is at index 1 and in magic/deth at index 0.
constexpr fx_entry gurnel_entries[] = {{"start_fx_gurnel", start_fx_gurnel}};
// Magic 14 goes with item 28. Magic 28 is MAGIC/DURLA.
constexpr fx_reach gurnel_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 14, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 28, 0},
};
constexpr int16_t gurnel_preload[] = {71};

// MAGIC/BARIA
constexpr render_file_entry baria_rows[] = {
    {0x00b4, 50, "BARI_A1.RSD", nullptr, 0, 0},
    {0x00b4, 50, "BARI_A2.RSD", nullptr, 0, 0},
    {0x00b1, 50, "BARI_A1.RSD", nullptr, 0, 0},
    {0x00b1, 50, "BARI_A2.RSD", nullptr, 0, 0},
};
// Both files are listed with 0x00b4 first and then both with 0x00b1, so the second variant of a
// file is two rows on: BARI_A1.RSD is at 0 and 2. MAGIC/SLOU puts its variants side by side, so
// the step is 1 there.
constexpr fx_entry baria_entries[] = {{"start_fx_baria", start_fx_baria}};
// For three modules in a row the item is 29 above the magic: 15 with 44 here, then 16 with 45 and
// 17 with 46. It stops there, as magic 18 has no item.
constexpr fx_reach baria_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 15, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 44, 0},
};
constexpr int16_t baria_preload[] = {72};

// MAGIC/TOSKEL
constexpr render_file_entry toskel_rows[] = {
    {0x00b1, 25, "BARI_M.RSD", nullptr, 0, 0},
};
// One file and one row, where baria before it needs four rows for two files. The similar names
// BARI_M and BARI_A1 belong to different folders.
constexpr fx_entry toskel_entries[] = {{"start_fx_toskel", start_fx_toskel}};
// Item 45 is the second of three neighbouring items, 44 to 46, that share modules with magic 15 to
// 17.
constexpr fx_reach toskel_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 16, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 45, 0},
};
constexpr int16_t toskel_preload[] = {73};

// MAGIC/RIFREK
constexpr render_file_entry rifrek_rows[] = {
    {0x00b1, 25, "RIFREK.RSD", nullptr, 0, 0},
};
// One row and one entry; the file has the module's name, so the folder and the file must be
// changed together in a rename.
constexpr fx_entry rifrek_entries[] = {{"start_fx_rifrek", start_fx_rifrek}};
// Magic 17 and item 46. Item 17 is preloaded by magic/heist.
constexpr fx_reach rifrek_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 17, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 46, 0},
};
constexpr int16_t rifrek_preload[] = {74};

// MAGIC/COMET
constexpr render_file_entry comet_rows[] = {
    {0x00b4, 100, "COMET_1.RSD", nullptr, 0, 0},   {0x00b1, 100, "COMET_2.RSD", nullptr, 0, 0},
    {0x00b1, 100, "EXP_1.RSD", nullptr, 0, 0},     {0x00b1, 100, "SONIC_1.RSD", nullptr, 0, 0},
    {0x00b4, 100, "STONE_1.RSD", nullptr, 0, 0},   {0x00b4, 100, "STONE_2.RSD", nullptr, 0, 0},
    {0x00b1, 100, "STONE_1.RSD", nullptr, 0, 0},   {0x00b1, 100, "STONE_2.RSD", nullptr, 0, 0},
    {0x2a39, 1, "BOMB_A.TIM", "BOMB_A.SPT", 0, 0},
};
// The counterpart of MAGIC/TAMBRIX, with the same nine names in the same order. STONE_1.RSD and
// STONE_2.RSD are at 4 and 5 with 0x00b4 and at 6 and 7 with 0x00b1, so the step between the
// variants is two rows.
constexpr fx_entry comet_entries[] = {{"start_fx_comet", start_fx_comet}};
// Magic 45 leads here and magic 46 to tambrix. Nothing but the preload row separates them for the
// battle, so swapped numbers would load files of the right names with the wrong leading values.
constexpr fx_reach comet_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 45, 0},
};
constexpr int16_t comet_preload[] = {75};

// MAGIC/TORNADO
constexpr render_file_entry tornado_rows[] = {
    {0x00b1, 25, "TORNADO1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TORNADO2.RSD", nullptr, 0, 0},
    {0x2a39, 25, "TORNAD00.TIM", "LINE.SPT", 0, 0},
};
// LINE.SPT is named by this module and by rezist, mirt and howin after it, each within its own
// folder and each with its own TIM.
constexpr fx_entry tornado_entries[] = {{"start_fx_tornado", start_fx_tornado}};
// Magic 49 is the only action here; item 49 uses blue/aqua.
constexpr fx_reach tornado_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 49, 0},
};
constexpr int16_t tornado_preload[] = {78};

// MAGIC/FALIM
constexpr render_file_entry falim_rows[] = {
    {0x2a39, 25, "FALIM01.TIM", "FALIM_2.SPT", 0, 0},
    {0x2a3c, 25, "FALIM00.TIM", "FALIM_1.SPT", 0, 0},
    {0x00b1, 100, "FALIM_2.RSD", nullptr, 0, 0},
    {0x2a39, 25, "FALIM01.TIM", "FALIM_1.SPT", 0, 0},
};
// FALIM01.TIM is at 0 with FALIM_2.SPT and at 3 with FALIM_1.SPT. The latter SPT is also paired
// with FALIM00.TIM at index 1, so neither name alone identifies a row and both have to be
// compared.
constexpr fx_entry falim_entries[] = {{"start_fx_falim", start_fx_falim}};
// Magic 26 stands just below the run 27 to 35, whose spells have start rows in this file; this one
// has a preload row only.
constexpr fx_reach falim_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 26, 0},
};
constexpr int16_t falim_preload[] = {79};

// MAGIC/SLOU
constexpr render_file_entry slou_rows[] = {
    {0x00b4, 50, "SLOU1.RSD", nullptr, 0, 0},
    {0x00b1, 50, "SLOU1.RSD", nullptr, 0, 0},
    {0x00b4, 50, "HARI.RSD", nullptr, 0, 0},
    {0x00b1, 50, "HARI.RSD", nullptr, 0, 0},
};
// SLOU1.RSD and HARI.RSD each take two adjacent rows, 0x00b4 first, so a file's second variant is
// always the next index: 0 and 1, then 2 and 3.
constexpr fx_entry slou_entries[] = {{"start_fx_slou", start_fx_slou}};
// Magic 20 and item 25; item 20 is preloaded by MAGIC/FIRE instead.
constexpr fx_reach slou_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 20, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 25, 0},
};
constexpr int16_t slou_preload[] = {80};

// MAGIC/REZIST
constexpr render_file_entry rezist_rows[] = {
    {0x2a39, 25, "RESIST.TIM", "LINE.SPT", 0, 0},
};
// The folder is REZIST but the file is RESIST.TIM. The difference is in the data, and changing
// either spelling would make the row name another file.
constexpr fx_entry rezist_entries[] = {{"start_fx_rezist", start_fx_rezist}};
// Magic 6 and item 19 share the one row of files, so replacing RESIST.TIM changes both.
constexpr fx_reach rezist_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 6, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 19, 0},
};
constexpr int16_t rezist_preload[] = {81};

// MAGIC/MIRT
constexpr render_file_entry mirt_rows[] = {
    {0x2a39, 25, "MIRT.TIM", "LINE.SPT", 0, 0},
};
// Built like rezist, from one TIM and LINE.SPT, but with its own loader and start function, so the
// two can be changed without touching each other.
constexpr fx_entry mirt_entries[] = {{"start_fx_mirt", start_fx_mirt}};
// Magic 5 is the lowest magic number with a preload row here; magic 0 and 1 go to the sparkle
// entries, which have no files to preload.
constexpr fx_reach mirt_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 5, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 52, 0},
};
// Breaks off from the 78 to 81 of the four modules before it.
constexpr int16_t mirt_preload[] = {138};

// BLUE/HOWIN
constexpr render_file_entry howin_rows[] = {
    {0x2a39, 25, "W_WIND.TIM", "LINE.SPT", 0, 0},
};
// The TIM is W_WIND.TIM, which does not contain the module's name, so a search for howin finds the
// module but not its files.
constexpr fx_entry howin_entries[] = {{"start_fx_howin", start_fx_howin}};
// Blue 3. Its folder is under BLUE while the modules around it are under MAGIC; the grouping in
// this file follows neither the folder nor the type.
constexpr fx_reach howin_reach[] = {
    {FX_AT_PRELOAD, BLUE_TYPE, 3, 0},
};
constexpr int16_t howin_preload[] = {192};

// MAGIC/BREAK
constexpr render_file_entry break_rows[] = {
    {0x80b1, 500, "WIND_1.RSD", nullptr, 0, 0},
    {0x00b4, 500, "BREAK_1.RSD", nullptr, 0, 0},
    {0x00b1, 500, "BREAK_1.RSD", nullptr, 0, 0},
    {0x00b1, 100, "WIND_2.RSD", nullptr, 0, 0},
};
// The two variants of BREAK_1.RSD are at 1 and 2, between the WIND files. WIND_1.RSD and
// WIND_2.RSD are therefore at 0 and 3, and their numbers can't be used as indexes.
constexpr fx_entry break_entries[] = {{"start_fx_break", start_fx_break}};
// Magic 48 and item 43. Item 48 has no row in any of these tables.
constexpr fx_reach break_reach[] = {
    {FX_AT_PRELOAD, MAGIC_TYPE, 48, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 43, 0},
};
// Leaves 193 unused in this file, since howin has 192; the opening rule on free numbers applies to
// the other families as well, so a gap here is not proof that the number is available.
constexpr int16_t break_preload[] = {194};

// MAGIC/HITMARK
constexpr render_file_entry hitmark_rows[] = {
    {0x2a39, 1, nullptr, "JO_C01.SPT", 0, 0},
};
// The one row in the file whose first name is null: it brings JO_C01.SPT and no TIM. Code that
// goes through the rows must therefore allow for either name being absent.
constexpr fx_entry hitmark_entries[] = {{"start_fx_hitmark", start_fx_hitmark}};
// Monster magic 125 is the only action, which makes this the only module here that is preloaded
// for monster magic and nothing else.
constexpr fx_reach hitmark_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 125, 0},
};
// The loader registered with this module is load_fx_hitmark_attack, so it breaks the pattern of
// load_fx_ followed by the module name and has to be searched for by its full name.
constexpr int16_t hitmark_preload[] = {205};

} // namespace

// The arrays above have static storage, so the pointers kept here stay valid for the whole run,
// and being in an unnamed namespace they can be reached from other files only through this table.
// The sparkle record is written out because it has no rows or preload; its 11 and 10 are hand-kept
// counts of entries and reach rows. The other records pass arrays without counts. An array from
// another module has the same element type and would still compile, so check that the names in a
// record agree.
const fx_module fx_magic_modules[] = {
    {nullptr, FX_MAGIC, nullptr, 0, nullptr, sparkle_entries, 11, sparkle_reach, 10, nullptr, 0},
    fx_module_of("MAGIC/FIRE", FX_MAGIC, fire_rows, fire_entries, fire_reach, fire_preload,
                 load_fx_fire),
    fx_module_of("MAGIC/FULL", FX_MAGIC, full_rows, full_entries, full_reach, full_preload,
                 load_fx_full),
    fx_module_of("MAGIC/THUNDER", FX_MAGIC, thunder_rows, thunder_entries, thunder_reach,
                 thunder_preload, load_fx_thunder),
    fx_module_of("MAGIC/KESTRAVO", FX_MAGIC, kestravo_rows, kestravo_entries, kestravo_reach,
                 kestravo_preload, load_fx_kestravo),
    fx_module_of("MAGIC/THUNDER3", FX_MAGIC, thunder3_rows, thunder3_entries, thunder3_reach,
                 thunder3_preload, load_fx_thunder3),
    fx_module_of("MAGIC/THUNDER4", FX_MAGIC, thunder4_rows, thunder4_entries, thunder4_reach,
                 thunder4_preload, load_fx_thunder4),
    fx_module_of("magic/durma", FX_MAGIC, durma_rows, durma_entries, durma_reach, durma_preload,
                 load_fx_durma),
    fx_module_of("MAGIC/DURLA", FX_MAGIC, durla_rows, durla_entries, durla_reach, durla_preload,
                 load_fx_durla),
    fx_module_of("MAGIC/KLOMED", FX_MAGIC, klomed_rows, klomed_entries, klomed_reach,
                 klomed_preload, load_fx_klomed),
    fx_module_of("MAGIC/KLOMER2", FX_MAGIC, klomer2_rows, klomer2_entries, klomer2_reach,
                 klomer2_preload, load_fx_klomer2),
    fx_module_of("magic/klomet", FX_MAGIC, klomet_rows, klomet_entries, klomet_reach,
                 klomet_preload, load_fx_klomet),
    fx_module_of("magic/wessoth", FX_MAGIC, wessoth_rows, wessoth_entries, wessoth_reach,
                 wessoth_preload, load_fx_wessoth),
    fx_module_of("MAGIC/KROA", FX_MAGIC, kroa_rows, kroa_entries, kroa_reach, kroa_preload,
                 load_fx_kroa),
    fx_module_of("blue/morlask", FX_MAGIC, morlask_rows, morlask_entries, morlask_reach,
                 morlask_preload, load_fx_morlask),
    fx_module_of("MAGIC/TAMBRIX", FX_MAGIC, tambrix_rows, tambrix_entries, tambrix_reach,
                 tambrix_preload, load_fx_tambrix),
    fx_module_of("magic/ormly", FX_MAGIC, ormly_rows, ormly_entries, ormly_reach, ormly_preload,
                 load_fx_ormly),
    fx_module_of("blue/ruretto", FX_MAGIC, ruretto_rows, ruretto_entries, ruretto_reach,
                 ruretto_preload, load_fx_ruretto),
    fx_module_of("magic/deth", FX_MAGIC, deth_rows, deth_entries, deth_reach, deth_preload,
                 load_fx_deth),
    fx_module_of("magic/klomet2", FX_MAGIC, klomet2_rows, klomet2_entries, klomet2_reach,
                 klomet2_preload, load_fx_klomet2),
    fx_module_of("blue/nanntoka", FX_MAGIC, nanntoka_rows, nanntoka_entries, nanntoka_reach,
                 nanntoka_preload, load_fx_nanntoka),
    fx_module_of("MAGIC/WALL", FX_MAGIC, wall_rows, wall_entries, wall_reach, wall_preload,
                 load_fx_wall),
    fx_module_of("magic/seald", FX_MAGIC, seald_rows, seald_entries, seald_reach, seald_preload,
                 load_fx_seald),
    fx_module_of("ITEM/KEMURI", FX_MAGIC, kemuri_rows, kemuri_entries, kemuri_reach, kemuri_preload,
                 load_fx_kemuri),
    fx_module_of("ITEM/REVERBIA", FX_MAGIC, reverbia_rows, reverbia_entries, reverbia_reach,
                 reverbia_preload, load_fx_reverbia),
    fx_module_of("ITEM/VEGET", FX_MAGIC, veget_rows, veget_entries, veget_reach, veget_preload,
                 load_fx_veget),
    fx_module_of("item/wp_ko", FX_MAGIC, wp_ko_rows, wp_ko_entries, wp_ko_reach, wp_ko_preload,
                 load_fx_wp_ko),
    fx_module_of("item/wp_da", FX_MAGIC, wp_da_rows, wp_da_entries, wp_da_reach, wp_da_preload,
                 load_fx_wp_da),
    fx_module_of("item/wp_il", FX_MAGIC, wp_il_rows, wp_il_entries, wp_il_reach, wp_il_preload,
                 load_fx_wp_il),
    fx_module_of("item/wp_ze", FX_MAGIC, wp_ze_rows, wp_ze_entries, wp_ze_reach, wp_ze_preload,
                 load_fx_wp_ze),
    fx_module_of("item/wp_ur", FX_MAGIC, wp_ur_rows, wp_ur_entries, wp_ur_reach, wp_ur_preload,
                 load_fx_wp_ur),
    fx_module_of("item/wp_ga", FX_MAGIC, wp_ga_rows, wp_ga_entries, wp_ga_reach, wp_ga_preload,
                 load_fx_wp_ga),
    fx_module_of("item/wp_ha", FX_MAGIC, wp_ha_rows, wp_ha_entries, wp_ha_reach, wp_ha_preload,
                 load_fx_wp_ha),
    fx_module_of("blue/vellor", FX_MAGIC, vellor_rows, vellor_entries, vellor_reach, vellor_preload,
                 load_fx_vellor),
    fx_module_of("magic/durma3", FX_MAGIC, durma3_rows, durma3_entries, durma3_reach,
                 durma3_preload, load_fx_durma3),
    fx_module_of("blue/vesto", FX_MAGIC, vesto_rows, vesto_entries, vesto_reach, vesto_preload,
                 load_fx_vesto),
    fx_module_of("blue/reazer", FX_MAGIC, reazer_rows, reazer_entries, reazer_reach, reazer_preload,
                 load_fx_reazer),
    fx_module_of("blue/tolmirak", FX_MAGIC, tolmirak_rows, tolmirak_entries, tolmirak_reach,
                 tolmirak_preload, load_fx_tolmirak),
    fx_module_of("blue/barno", FX_MAGIC, barno_rows, barno_entries, barno_reach, barno_preload,
                 load_fx_barno),
    fx_module_of("blue/hanmmer", FX_MAGIC, hanmmer_rows, hanmmer_entries, hanmmer_reach,
                 hanmmer_preload, load_fx_hanmmer),
    fx_module_of("blue/dragonn", FX_MAGIC, dragonn_rows, dragonn_entries, dragonn_reach,
                 dragonn_preload, load_fx_dragonn),
    fx_module_of("BLUE/PELKAS", FX_MAGIC, pelkas_rows, pelkas_entries, pelkas_reach, pelkas_preload,
                 load_fx_pelkas),
    fx_module_of("blue/kusai", FX_MAGIC, kusai_rows, kusai_entries, kusai_reach, kusai_preload,
                 load_fx_kusai),
    fx_module_of("blue/aqua", FX_MAGIC, aqua_rows, aqua_entries, aqua_reach, aqua_preload,
                 load_fx_aqua),
    fx_module_of("blue/magikal", FX_MAGIC, magikal_rows, magikal_entries, magikal_reach,
                 magikal_preload, load_fx_magikal),
    fx_module_of("blue/kaeru", FX_MAGIC, kaeru_rows, kaeru_entries, kaeru_reach, kaeru_preload,
                 load_fx_kaeru),
    fx_module_of("blue/hatena", FX_MAGIC, hatena_rows, hatena_entries, hatena_reach, hatena_preload,
                 load_fx_hatena),
    fx_module_of("blue/harlumb", FX_MAGIC, harlumb_rows, harlumb_entries, harlumb_reach,
                 harlumb_preload, load_fx_harlumb),
    fx_module_of("blue/tavrel", FX_MAGIC, tavrel_rows, tavrel_entries, tavrel_reach, tavrel_preload,
                 load_fx_tavrel),
    fx_module_of("magic/quenlar", FX_MAGIC, quenlar_rows, quenlar_entries, quenlar_reach,
                 quenlar_preload, load_fx_quenlar),
    fx_module_of("magic/pavro", FX_MAGIC, pavro_rows, pavro_entries, pavro_reach, pavro_preload,
                 load_fx_pavro),
    fx_module_of("magic/pavri", FX_MAGIC, pavri_rows, pavri_entries, pavri_reach, pavri_preload,
                 load_fx_pavri),
    fx_module_of("magic/pavra", FX_MAGIC, pavra_rows, pavra_entries, pavra_reach, pavra_preload,
                 load_fx_pavra),
    fx_module_of("magic/zint", FX_MAGIC, zint_rows, zint_entries, zint_reach, zint_preload,
                 load_fx_zint),
    fx_module_of("blue/drosk", FX_MAGIC, drosk_rows, drosk_entries, drosk_reach, drosk_preload,
                 load_fx_drosk),
    fx_module_of("magic/nolvert", FX_MAGIC, nolvert_rows, nolvert_entries, nolvert_reach,
                 nolvert_preload, load_fx_nolvert),
    fx_module_of("magic/ostrel", FX_MAGIC, ostrel_rows, ostrel_entries, ostrel_reach,
                 ostrel_preload, load_fx_ostrel),
    fx_module_of("blue/ruvik", FX_MAGIC, ruvik_rows, ruvik_entries, ruvik_reach, ruvik_preload,
                 load_fx_ruvik),
    fx_module_of("MAGIC/STOP", FX_MAGIC, stop_rows, stop_entries, stop_reach, stop_preload,
                 load_fx_stop),
    fx_module_of("magic/heist", FX_MAGIC, heist_rows, heist_entries, heist_reach, heist_preload,
                 load_fx_heist),
    fx_module_of("magic/mestrol", FX_MAGIC, mestrol_rows, mestrol_entries, mestrol_reach,
                 mestrol_preload, load_fx_mestrol),
    fx_module_of("MAGIC/KARLU", FX_MAGIC, karlu_rows, karlu_entries, karlu_reach, karlu_preload,
                 load_fx_karlu),
    fx_module_of("BLUE/KAENN", FX_MAGIC, kaenn_2_rows, kaenn_2_entries, kaenn_2_reach,
                 kaenn_2_preload, load_fx_kaenn_2),
    fx_module_of("MAGIC/FREEZE", FX_MAGIC, freeze_rows, freeze_entries, freeze_reach,
                 freeze_preload, load_fx_freeze),
    fx_module_of("MAGIC/BIO", FX_MAGIC, bio_rows, bio_entries, bio_reach, bio_preload, load_fx_bio),
    fx_module_of("MAGIC/BIO2", FX_MAGIC, bio2_rows, bio2_entries, bio2_reach, bio2_preload,
                 load_fx_bio2),
    fx_module_of("MAGIC/BIO3", FX_MAGIC, bio3_rows, bio3_entries, bio3_reach, bio3_preload,
                 load_fx_bio3),
    fx_module_of("MAGIC/BIO4", FX_MAGIC, bio4_rows, bio4_entries, bio4_reach, bio4_preload,
                 load_fx_bio4),
    fx_module_of("MAGIC/GRAV1", FX_MAGIC, grav1_rows, grav1_entries, grav1_reach, grav1_preload,
                 load_fx_grav1),
    fx_module_of("MAGIC/GRAV2", FX_MAGIC, grav2_rows, grav2_entries, grav2_reach, grav2_preload,
                 load_fx_grav2),
    fx_module_of("MAGIC/GRAV3_1", FX_MAGIC, grav3_1_rows, grav3_1_entries, grav3_1_reach,
                 grav3_1_preload, load_fx_grav3_1),
    fx_module_of("MAGIC/GRAV5", FX_MAGIC, grav5_rows, grav5_entries, grav5_reach, grav5_preload,
                 load_fx_grav5),
    fx_module_of("MAGIC/GURNEL", FX_MAGIC, gurnel_rows, gurnel_entries, gurnel_reach,
                 gurnel_preload, load_fx_gurnel),
    fx_module_of("MAGIC/BARIA", FX_MAGIC, baria_rows, baria_entries, baria_reach, baria_preload,
                 load_fx_baria),
    fx_module_of("MAGIC/TOSKEL", FX_MAGIC, toskel_rows, toskel_entries, toskel_reach,
                 toskel_preload, load_fx_toskel),
    fx_module_of("MAGIC/RIFREK", FX_MAGIC, rifrek_rows, rifrek_entries, rifrek_reach,
                 rifrek_preload, load_fx_rifrek),
    fx_module_of("MAGIC/COMET", FX_MAGIC, comet_rows, comet_entries, comet_reach, comet_preload,
                 load_fx_comet),
    fx_module_of("MAGIC/TORNADO", FX_MAGIC, tornado_rows, tornado_entries, tornado_reach,
                 tornado_preload, load_fx_tornado),
    fx_module_of("MAGIC/FALIM", FX_MAGIC, falim_rows, falim_entries, falim_reach, falim_preload,
                 load_fx_falim),
    fx_module_of("MAGIC/SLOU", FX_MAGIC, slou_rows, slou_entries, slou_reach, slou_preload,
                 load_fx_slou),
    fx_module_of("MAGIC/REZIST", FX_MAGIC, rezist_rows, rezist_entries, rezist_reach,
                 rezist_preload, load_fx_rezist),
    fx_module_of("MAGIC/MIRT", FX_MAGIC, mirt_rows, mirt_entries, mirt_reach, mirt_preload,
                 load_fx_mirt),
    fx_module_of("BLUE/HOWIN", FX_MAGIC, howin_rows, howin_entries, howin_reach, howin_preload,
                 load_fx_howin),
    fx_module_of("MAGIC/BREAK", FX_MAGIC, break_rows, break_entries, break_reach, break_preload,
                 load_fx_break),
    fx_module_of("MAGIC/HITMARK", FX_MAGIC, hitmark_rows, hitmark_entries, hitmark_reach,
                 hitmark_preload, load_fx_hitmark_attack),
};
// Dividing the array's size by that of one element gives 85 at present, the sparkle record
// included, and follows any added or removed record without an edit. The cast is needed for a
// signed 32-bit count, since sizeof yields size_t. A const at namespace scope is private to its
// file in C++ unless an earlier declaration makes it extern, which applies to the table and this
// count alike.
const int32_t fx_magic_module_count = int32_t(sizeof fx_magic_modules / sizeof fx_magic_modules[0]);
