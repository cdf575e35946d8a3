// The enemy attack modules (and the item uses and limit breaks that share them): each with
// its data folder, its file rows and the places the battle reaches it from.
#include <iterator>

#include "effects/enemy/atmic.h"
#include "effects/enemy/awa2.h"
#include "effects/enemy/ayasii.h"
#include "effects/enemy/b_2.h"
#include "effects/enemy/bakyu.h"
#include "effects/enemy/beam1.h"
#include "effects/enemy/cards/club1.h"
#include "effects/enemy/cards/club2.h"
#include "effects/enemy/cards/dia1.h"
#include "effects/enemy/cards/dia2.h"
#include "effects/enemy/cards/heart1.h"
#include "effects/enemy/cards/heart2.h"
#include "effects/enemy/cards/joker1.h"
#include "effects/enemy/cards/joker2.h"
#include "effects/enemy/cards/spade1.h"
#include "effects/enemy/cards/spade2.h"
#include "effects/enemy/chikasui.h"
#include "effects/enemy/cold1.h"
#include "effects/enemy/daionpa.h"
#include "effects/enemy/daisenp.h"
#include "effects/enemy/deadulm.h"
#include "effects/enemy/dengeki.h"
#include "effects/enemy/dokueki.h"
#include "effects/enemy/dokufuki.h"
#include "effects/enemy/energy.h"
#include "effects/enemy/frog.h"
#include "effects/enemy/gas.h"
#include "effects/enemy/geki1.h"
#include "effects/enemy/geki2.h"
#include "effects/enemy/gesui1.h"
#include "effects/enemy/hado.h"
#include "effects/enemy/hadoho.h"
#include "effects/enemy/hakai.h"
#include "effects/enemy/hakugek1.h"
#include "effects/enemy/hakugek2.h"
#include "effects/enemy/hari.h"
#include "effects/enemy/harrier.h"
#include "effects/enemy/heatbu.h"
#include "effects/enemy/hikari.h"
#include "effects/enemy/hikari2.h"
#include "effects/enemy/hikari3.h"
#include "effects/enemy/ho_den.h"
#include "effects/enemy/hubuki.h"
#include "effects/enemy/ito.h"
#include "effects/enemy/jammer.h"
#include "effects/enemy/jammer2.h"
#include "effects/enemy/jibaku1.h"
#include "effects/enemy/jibaku2.h"
#include "effects/enemy/jibasiri.h"
#include "effects/enemy/kaen.h"
#include "effects/enemy/kaen2.h"
#include "effects/enemy/kaenn.h"
#include "effects/enemy/kahun.h"
#include "effects/enemy/kakusan.h"
#include "effects/enemy/kama.h"
#include "effects/enemy/kama2.h"
#include "effects/enemy/kel_u.h"
#include "effects/enemy/kemu1.h"
#include "effects/enemy/kiengiri.h"
#include "effects/enemy/kinzan.h"
#include "effects/enemy/kona.h"
#include "effects/enemy/konoha.h"
#include "effects/enemy/korosi.h"
#include "effects/enemy/koudan1.h"
#include "effects/enemy/koudan2.h"
#include "effects/enemy/kueisa.h"
#include "effects/enemy/kyuu.h"
#include "effects/enemy/kyuu2.h"
#include "effects/enemy/lasboss1.h"
#include "effects/enemy/magend.h"
#include "effects/enemy/magma.h"
#include "effects/enemy/magma2.h"
#include "effects/enemy/mgbeam.h"
#include "effects/enemy/misairu.h"
#include "effects/enemy/mizu.h"
#include "effects/enemy/mizufuki.h"
#include "effects/enemy/nadare.h"
#include "effects/enemy/naparm.h"
#include "effects/enemy/netu.h"
#include "effects/enemy/nonosi.h"
#include "effects/enemy/nozan.h"
#include "effects/enemy/onpa.h"
#include "effects/enemy/onsen.h"
#include "effects/enemy/oil.h"
#include "effects/enemy/osen.h"
#include "effects/enemy/pink.h"
#include "effects/enemy/punch.h"
#include "effects/enemy/raku.h"
#include "effects/enemy/re_do.h"
#include "effects/enemy/reiki.h"
#include "effects/enemy/reito.h"
#include "effects/enemy/renbaku.h"
#include "effects/enemy/renmisa.h"
#include "effects/enemy/reza1.h"
#include "effects/enemy/reza2.h"
#include "effects/enemy/roket.h"
#include "effects/enemy/s_bless.h"
#include "effects/enemy/s_nova.h"
#include "effects/enemy/saikyo.h"
#include "effects/enemy/sander.h"
#include "effects/enemy/sarchi.h"
#include "effects/enemy/sazan.h"
#include "effects/enemy/scorp.h"
#include "effects/enemy/sekika.h"
#include "effects/enemy/shield.h"
#include "effects/enemy/shower.h"
#include "effects/enemy/smog.h"
#include "effects/enemy/sting.h"
#include "effects/enemy/sumi.h"
#include "effects/enemy/suna.h"
#include "effects/enemy/syaku.h"
#include "effects/enemy/tan.h"
#include "effects/enemy/tane.h"
#include "effects/enemy/tele.h"
#include "effects/enemy/timedmg.h"
#include "effects/enemy/toboe2.h"
#include "effects/enemy/toseki.h"
#include "effects/enemy/triangle.h"
#include "effects/enemy/tunami.h"
#include "effects/enemy/turara.h"
#include "effects/enemy/tyokyu.h"
#include "effects/enemy/utagoe.h"
#include "effects/enemy/uzumaki.h"
#include "effects/enemy/weapon2.h"
#include "effects/enemy/weapon3.h"
#include "effects/enemy/weapon4.h"
#include "effects/enemy/wlaser.h"
#include "effects/enemy/yami.h"
#include "effects/enemy/yuwaku.h"
#include "effects/enemy/zenbaku.h"
#include "effects/registry.h"
#include "effects/registry_rows.h"

namespace {

// SPECIAL/KEMU1
const render_file_entry fx_special_kemu1_rows[] = {
    {0x2a39, 25, "THREAT.TIM", "KEMU1.SPT", 0, 0},
};
// The last number of a start row counts from 0 in this list. A new entry therefore goes after this
// one; put in front, it would be played by both start rows below.
const fx_entry fx_special_kemu1_entries[] = {{"start_fx_kemu1", start_fx_kemu1}};
// Monster magic 64 and item 9 share one effect. Each has a start row, which puts start_fx_kemu1 in
// its own cell of effect_start_table, and a preload row, which points its own cell of
// effect_preload_index at row 16. The pairs are independent, so one kind can be removed without
// touching the other.
const fx_reach fx_special_kemu1_reach[] = {
    {FX_AT_START, MONSTERMAG_TYPE, 64, 0},
    {FX_AT_START, ITEM_TYPE, 9, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 64, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 9, 0},
};
// The preload rows above end in 0, which picks the first item here. The value 16 is used twice at
// install: it is stored in the index cells, and it is the row of effect_preload_table that
// receives load_fx_kemu1. It is the lowest preload row in this file.
const int16_t fx_special_kemu1_preload[] = {16};

// SPECIAL/DOKUFUKI
const render_file_entry fx_special_dokufuki_rows[] = {
    {0x2a38, 25, "DOKU00.TIM", "DOKU1.SPT", 0, 0},
    {0x2a38, 25, "DOKU01.TIM", "BAKU1.SPT", 0, 0},
    {0x2a39, 25, "DOKU02.TIM", "HIT1.SPT", 0, 0},
};
// The order is part of the wiring: the start row for monster magic 122 asks for entry 1 and so
// gets start_fx_dokufuki_2. Swapping these two would give it the other effect with no error, since
// both indices stay in range.
const fx_entry fx_special_dokufuki_entries[] = {{"start_fx_dokufuki", start_fx_dokufuki},
                                                {"start_fx_dokufuki_2", start_fx_dokufuki_2}};
// Monster magic 122 has a start row and a preload row, monster magic 9 a preload row alone, so
// this list fills no start cell for 9. Both ids preload the same files.
const fx_reach fx_special_dokufuki_reach[] = {
    {FX_AT_START, MONSTERMAG_TYPE, 122, 1},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 9, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 122, 0},
};
// One row serves both entries, as they draw on one set of files. The 0 in the preload rows means
// this 118 and not start_fx_dokufuki; a 1 there would be past the end of the list and would be
// skipped.
const int16_t fx_special_dokufuki_preload[] = {118};

// SPECIAL/HAKAI
const render_file_entry fx_special_hakai_rows[] = {
    {0x2a39, 25, "BIRIBIRI.TIM", "BIRIBIRI.SPT", 0, 0},
    {0x2a39, 25, "BIRIBIRI.TIM", "B_FLIP.SPT", 0, 0},
};
// The two file rows pair one texture, BIRIBIRI.TIM, with two sprite layouts, so they differ only
// in the .SPT name.
const fx_entry fx_special_hakai_entries[] = {{"start_fx_hakai", start_fx_hakai}};
// Item 13 is both started and preloaded from here. Monster magic 90 gets a preload cell alone, so
// this module supplies its files but puts nothing in its start cell.
const fx_reach fx_special_hakai_reach[] = {
    {FX_AT_START, ITEM_TYPE, 13, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 90, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 13, 0},
};
// Both preload rows resolve to 139. If start_fx_hakai were null, the two index cells would still
// read 139, but load_fx_hakai wouldn't be put there.
const int16_t fx_special_hakai_preload[] = {139};

// special/renbaku
const render_file_entry fx_special_renbaku_rows[] = {
    {0xaa39, 25, "EXPLO1.TIM", "EXPLO.SPT", 0, 0},
    {0x3839, 1, "EXPLO2.TIM", nullptr, 0, 0},
};
// A null start here would log an error at install for item 21 and empty its start cell. The
// preload rows return before that check and log nothing.
const fx_entry fx_special_renbaku_entries[] = {{"start_fx_renbaku", start_fx_renbaku}};
// Item 21 has the start row; monster magic 121 shares the files through its preload row alone.
// SPECIAL/ZENBAKU is wired for item 22 and monster magic 93 in the neighbouring preload row.
const fx_reach fx_special_renbaku_reach[] = {
    {FX_AT_START, ITEM_TYPE, 21, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 121, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 21, 0},
};
// 155 follows the 154 of special/zenbaku. The two modules have their own loaders, so the rows must
// stay distinct or the later module in the table would replace the earlier one's loader.
const int16_t fx_special_renbaku_preload[] = {155};

// SPECIAL/HARI
const render_file_entry fx_special_hari_rows[] = {
    {0x00b4, 25, "HARI1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HARI1.RSD", nullptr, 0, 0},
    {0xaa39, 25, "HAHEN.TIM", "HAHEN.SPT", 0, 0},
    {0xaa39, 25, "IRO.TIM", "IRO.SPT", 0, 0},
};
// The file rows list HARI1.RSD twice with different leading values, so one model name takes up
// positions 0 and 1 and the two sprites come after at 2 and 3.
const fx_entry fx_special_hari_entries[] = {{"start_fx_hari", start_fx_hari}};
// The reverse of the item modules above: monster magic 31 is started and preloaded, while item 59
// gets only a preload cell.
const fx_reach fx_special_hari_reach[] = {
    {FX_AT_START, MONSTERMAG_TYPE, 31, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 31, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 59, 0},
};
// Monster magic 31 and item 59 both lead to row 90, so either one brings in the same files through
// load_fx_hari.
const int16_t fx_special_hari_preload[] = {90};

// SPECIAL/TANE
const render_file_entry fx_special_tane_rows[] = {
    {0x00b4, 25, "tane1.rsd", nullptr, 0, 0},
    {0x00b4, 25, "tane2.rsd", nullptr, 0, 0},
    {0xaa39, 25, "hit1.tim", "hit1.spt", 0, 0},
};
// Stands alone at index 0, which the start row for monster magic 7 names. An index of 1 would fail
// the range check and leave that start cell null.
const fx_entry fx_special_tane_entries[] = {{"start_fx_tane", start_fx_tane}};
// Start and preload go through separate tables, so both rows are needed: the first lets monster
// magic 7 play, the second lets its files be found beforehand.
const fx_reach fx_special_tane_reach[] = {
    {FX_AT_START, MONSTERMAG_TYPE, 7, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 7, 0},
};
// Row 91 comes straight after the 90 of SPECIAL/HARI, but the two share nothing; the number is a
// plain table position.
const int16_t fx_special_tane_preload[] = {91};

// SPECIAL/MIZU
const render_file_entry fx_special_mizu_rows[] = {
    {0x00b1, 25, "MIZU.RSD", nullptr, 0, 0},
    {0x2a39, 25, "MIZU01.TIM", "BAKU1.SPT", 0, 0},
    {0x2a39, 25, nullptr, "BAKU1.SPT", 0, 0},
};
// The file rows use BAKU1.SPT twice, at positions 1 and 2, the second time with no texture name.
// They aren't duplicates, so merging them would shift the list.
const fx_entry fx_special_mizu_entries[] = {{"start_fx_mizu", start_fx_mizu}};
// Monster magic 6 is the one id wired here, once to be started and once to be preloaded.
const fx_reach fx_special_mizu_reach[] = {
    {FX_AT_START, MONSTERMAG_TYPE, 6, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 6, 0},
};
// At install, effect_preload_index for monster magic 6 becomes 111 and effect_preload_table[111]
// becomes load_fx_mizu. A battle goes from id to row to loader by these two steps.
const int16_t fx_special_mizu_preload[] = {111};

// SPECIAL/JIBAKU2
const render_file_entry fx_special_jibaku2_rows[] = {
    {0xc0b1, 25, "BAKU11.RSD", nullptr, 0, 0},
    {0xaa39, 25, "JIBAKU01.TIM", "ELEHIT1.SPT", 0, 0},
    {0xaa39, 25, "JIBAKU01.TIM", "ELEHIT2.SPT", 0, 0},
    {0xaa39, 25, "JIBAKU01.TIM", "ELEHIT3.SPT", 0, 0},
    {0x2a39, 25, "JIBAKU01.TIM", "ELEHIT4.SPT", 0, 0},
    {0xaa39, 25, "JIBAKU02.TIM", "ELEC1.SPT", 0, 0},
    {0xaa39, 25, "JIBAKU00.TIM", "BAKU1.SPT", 0, 0},
    {0xaa39, 25, nullptr, "JO_C01.SPT", 0, 0},
    {0xaa39, 25, "JIBAKU03.TIM", "HAHEN1.SPT", 0, 0},
    {0xaa39, 25, "JIBAKU02.TIM", "HIBANA.SPT", 0, 0},
    {0xaa39, 25, "JIBAKU03.TIM", "KEMU11.SPT", 0, 0},
};
// Four file rows share JIBAKU01.TIM with the layouts ELEHIT1 to ELEHIT4, at positions 1 to 4; the
// fourth has a different leading value from the other three.
const fx_entry fx_special_jibaku2_entries[] = {{"start_fx_jibaku2", start_fx_jibaku2}};
// Both rows carry id 67. If one is renumbered the other must follow, or the effect would start
// under one id and have its files prepared under another.
const fx_reach fx_special_jibaku2_reach[] = {
    {FX_AT_START, MONSTERMAG_TYPE, 67, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 67, 0},
};
// Row 142 is a position in effect_preload_table and has no tie to the monster magic of the same
// number, which SPECIAL/LASBOSS1 serves from row 307.
const int16_t fx_special_jibaku2_preload[] = {142};

// special/sander
const render_file_entry fx_special_sander_rows[] = {
    {0x80b1, 25, "GEKI1.RSD", nullptr, 0, 0},
    {0xc0b1, 25, "BAKU11.RSD", nullptr, 0, 0},
    {0xaa39, 25, "THUNDE00.TIM", "00.SPT", 0, 0},
    {0xaa39, 25, "THUNDE01.TIM", nullptr, 0, 0},
    {0xaa39, 25, "THUNDE02.TIM", nullptr, 0, 0},
    {0xaa39, 25, "THUNDE02.TIM", "HAHEN.SPT", 0, 0},
    {0xaa39, 25, "THUNDE02.TIM", "HIT11.SPT", 0, 0},
    {0xaa39, 25, "THUNDE02.TIM", "HIT12.SPT", 0, 0},
    {0xaa39, 25, "THUNDE03.TIM", "ELEC1.SPT", 0, 0},
    {0xaa39, 25, "THUNDE03.TIM", "ELEC2.SPT", 0, 0},
    {0xaa39, 25, "THUNDE02.TIM", "HIBANA.SPT", 0, 0},
    {0xaa39, 25, "THUNDE03.TIM", "KEMU11.SPT", 0, 0},
    {0xaa39, 25, nullptr, "jo_c01.spt", 0, 0},
};
// Two of the thirteen file rows, at positions 3 and 4, name a texture without a layout, and the
// last one a layout without a texture. Either name may be null in a row.
const fx_entry fx_special_sander_entries[] = {{"start_fx_sander", start_fx_sander}};
// Monster magic 13 is wired for both start and preload. Item 13 belongs to SPECIAL/HAKAI; the kind
// keeps the two apart, so the equal number is no clash.
const fx_reach fx_special_sander_reach[] = {
    {FX_AT_START, MONSTERMAG_TYPE, 13, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 13, 0},
};
// The loader is taken from the module's row in the table at the end of the file; this list only
// says where it is installed, here at 132.
const int16_t fx_special_sander_preload[] = {132};

// SPECIAL/BAKYU
const render_file_entry fx_special_bakyu_rows[] = {
    {0x00b1, 25, "BAKYUU1.RSD", nullptr, 0, 0},
    {0x2a39, 25, "TAMA.TIM", "TAMA.SPT", 0, 0},
};
// One model and one sprite make up the files. The entry's index, 0, is what the start row for
// monster magic 27 refers to.
const fx_entry fx_special_bakyu_entries[] = {{"start_fx_bakyu", start_fx_bakyu}};
// The last 0 means different things in the two rows: in the start row it picks start_fx_bakyu, in
// the preload row it picks the 88 below.
const fx_reach fx_special_bakyu_reach[] = {
    {FX_AT_START, MONSTERMAG_TYPE, 27, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 27, 0},
};
// Row 88 sits between SPECIAL/ONPA at 87 and SPECIAL/SARCHI at 89, each with its own loader.
const int16_t fx_special_bakyu_preload[] = {88};

// SPECIAL/REZA2
const render_file_entry fx_special_reza2_rows[] = {
    {0x2a39, 25, "HASSYA.TIM", "HASSYA.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_C05.SPT", 0, 0},
};
// The sibling by name, SPECIAL/REZA1, shares no file names with this module and is wired to
// monster magic 4, so a change here doesn't reach it.
const fx_entry fx_special_reza2_entries[] = {{"start_fx_reza2", start_fx_reza2}};
// Monster magic 5 is started and preloaded from here, unlike monster magic 4 in SPECIAL/REZA1,
// which has a preload row alone.
const fx_reach fx_special_reza2_reach[] = {
    {FX_AT_START, MONSTERMAG_TYPE, 5, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 5, 0},
};
// 99 is far from the 21 of SPECIAL/REZA1; related names don't imply neighbouring preload rows.
const int16_t fx_special_reza2_preload[] = {99};

// SPECIAL/KAEN
const render_file_entry fx_special_kaen_rows[] = {
    {0x00b1, 25, "SOTO1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO4.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO5.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO6.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO7.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO8.RSD", nullptr, 0, 0},
    {0x2a39, 25, "KAEN202.TIM", "HIKARI1.SPT", 0, 0},
    {0x2a39, 25, "KAEN202.TIM", "HIT1.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_C02.SPT", 0, 0},
    {0x2a39, 25, "KAEN202.TIM", "HASSYA1.SPT", 0, 0},
    {0x2a39, 25, "KAEN202.TIM", "HAHEN.SPT", 0, 0},
};
// The eight SOTO models take positions 0 to 7, as in SPECIAL/KAEN2, but the sprites after them are
// ordered differently: HIKARI1 is at 8 and HASSYA1 at 11 here, while there they are at 9 and 8. A
// position from one module can't be reused in the other.
const fx_entry fx_special_kaen_entries[] = {{"start_fx_kaen", start_fx_kaen}};
// Monster magic 1 has both rows. The related SPECIAL/KAEN2 serves monster magic 58 and has a
// preload row alone.
const fx_reach fx_special_kaen_reach[] = {
    {FX_AT_START, MONSTERMAG_TYPE, 1, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 1, 0},
};
// 143 for this module and 144 for SPECIAL/KAEN2: both load models of the same names, but from
// their own folders and through their own loaders.
const int16_t fx_special_kaen_preload[] = {143};

// special/turara
const render_file_entry fx_special_turara_rows[] = {
    {0x80b1, 25, "TURARA1.RSD", nullptr, 0, 0},      {0x80b1, 25, "TURARA2.RSD", nullptr, 0, 0},
    {0x80b1, 25, "TURARA3.RSD", nullptr, 0, 0},      {0x80b1, 25, "WA.RSD", nullptr, 0, 0},
    {0xaa39, 25, "TSURAR03.TIM", "BAKU1.SPT", 0, 0}, {0xaa39, 25, "TSURAR01.TIM", "CRY1.SPT", 0, 0},
    {0xaa39, 25, "TSURAR01.TIM", "CRY2.SPT", 0, 0},
};
// No start row names this entry, yet it still matters: fx_module_built tests it, and a null here
// would keep load_fx_turara out of the preload table.
const fx_entry fx_special_turara_entries[] = {{"start_fx_turara", start_fx_turara}};
// The two ids are of different kinds, monster magic 78 and limit 71, and share one set of files.
// Neither row fills a start cell.
const fx_reach fx_special_turara_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 78, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 71, 0},
};
// Both reaches end in 141. Because preload reaches are installed whether or not the module is
// built, the index cells hold 141 in either case.
const int16_t fx_special_turara_preload[] = {141};

// SPECIAL/RAKU
const render_file_entry fx_special_raku_rows[] = {
    {0x00b1, 25, "isia.rsd", nullptr, 0, 0},        {0x00b1, 25, "isib.rsd", nullptr, 0, 0},
    {0x00b1, 25, "isic.rsd", nullptr, 0, 0},        {0x00b1, 25, "isid.rsd", nullptr, 0, 0},
    {0x00b1, 25, "isie.rsd", nullptr, 0, 0},        {0x00b1, 25, "isif.rsd", nullptr, 0, 0},
    {0x00b1, 25, "isig.rsd", nullptr, 0, 0},        {0x2a39, 25, "rakuse01.tim", "hit1.spt", 0, 0},
    {0x2a39, 25, "rakuse00.tim", "kage.spt", 0, 0}, {0x2a39, 25, "rakuse00.tim", "hahen.spt", 0, 0},
};
// The seven models isia to isig hold positions 0 to 6, and three sprites follow. The source packs
// two file rows to a line, so positions must be counted by row and not by line.
const fx_entry fx_special_raku_entries[] = {{"start_fx_raku", start_fx_raku}};
// Monster magic 36 and limit 70 are preloaded together, in the same pattern as special/turara with
// its limit 71.
const fx_reach fx_special_raku_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 36, 0},
    {FX_AT_PRELOAD, LIMIT_TYPE, 70, 0},
};
// Row 113 has no relation to monster magic 113, which SPECIAL/JAMMER serves from row 169.
const int16_t fx_special_raku_preload[] = {113};

// WEAPON/WEAPON2
const render_file_entry fx_weapon_weapon2_rows[] = {
    {0x783c, 25, "ANT1.TIM", nullptr, 0, 0},
    {0x7839, 25, "ANT1.TIM", nullptr, 0, 0},
};
// Both file rows name ANT1.TIM and differ in their leading value, so the one texture is listed
// twice on purpose of two uses and neither row stands in for the other.
const fx_entry fx_weapon_weapon2_entries[] = {{"start_fx_weapon2", start_fx_weapon2}};
// A single preload row for monster magic 149. The install of this module therefore writes one
// index cell and one loader cell, and no start cell.
const fx_reach fx_weapon_weapon2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 149, 0},
};
// Row 312 opens the run 312 to 317 shared out among the weapon folder's modules and this one;
// special and summon modules hold the rows just below.
const int16_t fx_weapon_weapon2_preload[] = {312};

// SUMMON/LASTBOSS
const render_file_entry fx_summon_lastboss_rows[] = {
    {0x40b1, 200, "CIRCLE1.RSD", nullptr, 0, 0}, {0x40b1, 200, "LINE.RSD", nullptr, 0, 0},
    {0x7c3c, 25, "ENEMY331.TIM", nullptr, 0, 0}, {0x7c39, 25, "ENEMY331.TIM", nullptr, 0, 0},
    {0x783c, 25, "ENEMY331.TIM", nullptr, 0, 0}, {0x7839, 25, "ENEMY331.TIM", nullptr, 0, 0},
};
// The name and the function differ here. start_fx_lastboss is already the variable that the
// registry assigns, so the function it points to needs a name of its own.
const fx_entry fx_summon_lastboss_entries[] = {{"start_fx_lastboss", start_fx_lastboss_death}};
// For the boss-death reach the kind and id are ignored and are written as 0: install_reach goes
// straight to the single variable start_fx_lastboss. The last 0 still counts and picks the entry.
// The preload row is an ordinary one for monster magic 147.
const fx_reach fx_summon_lastboss_reach[] = {
    {FX_AT_BOSS_DEATH, 0, 0, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 147, 0},
};
// If the entry were null, start_fx_lastboss would be set to null with an error in the log, and row
// 311 would get no loader.
const int16_t fx_summon_lastboss_preload[] = {311};

// SPECIAL/LASBOSS1
const render_file_entry fx_special_lasboss1_rows[] = {
    {0x00b6, 50, "LEZER_1.RSD", nullptr, 0, 0},
    {0x00b6, 25, "LEZER_2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "LIGHT_1.RSD", nullptr, 0, 0},
    {0x00b1, 50, "SENKOU.RSD", nullptr, 0, 0},
    {0xaa39, 25, "SMOKE3.TIM", "HIKARI1.SPT", 0, 0},
    {0xaa39, 25, "PLAZMA_1.TIM", "PLAZMA_1.SPT", 0, 0},
    {0xaa39, 25, "PLAZMA_2.TIM", "PLAZMA_2.SPT", 0, 0},
    {0xaa39, 25, "SMOKE3.TIM", "SMOKE2.SPT", 0, 0},
    {0xaa39, 25, "SMOKE1.TIM", "SMOKE1.SPT", 0, 0},
};
// Positions 0 to 3 are models and 4 to 8 sprites. SMOKE3.TIM is used twice, at 4 and 7, with
// different layouts.
const fx_entry fx_special_lasboss1_entries[] = {{"start_fx_lasboss1", start_fx_lasboss1}};
// Monster magic 142 is reached by preload alone. The boss's death effect is a different module,
// SUMMON/LASTBOSS, tied to monster magic 147.
const fx_reach fx_special_lasboss1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 142, 0},
};
// 307 is well inside int16_t, but it wouldn't fit the uint8_t of a reach's entry. That is why a
// reach names a position in this list and not the row itself.
const int16_t fx_special_lasboss1_preload[] = {307};

// weapon/weapon1
const render_file_entry fx_weapon_weapon1_rows[] = {
    {0xaa39, 100, "smoke_1.tim", "smoke_1.spt", 0, 0},
};
// Two effects drawn from a single file row. fx_module_built asks for both functions, so a null in
// either one blocks the loader for both.
const fx_entry fx_weapon_weapon1_entries[] = {{"start_fx_weapon1_1", start_fx_weapon1_1},
                                              {"start_fx_weapon1_2", start_fx_weapon1_2}};
// Monster magic 150 and 151 both end in 0 although the module has two entries: for a preload that
// number picks from the list below, which has one item. Writing 1 for the second id would leave
// its index cell unset.
const fx_reach fx_weapon_weapon1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 150, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 151, 0},
};
// Both ids resolve to 313, so the file is prepared the same way whichever of the two is coming.
const int16_t fx_weapon_weapon1_preload[] = {313};

// SPECIAL/TOSEKI
const render_file_entry fx_special_toseki_rows[] = {
    {0x7c3c, 25, "ISI.TIM", nullptr, 0, 0},     {0x7c39, 25, "ISI.TIM", nullptr, 0, 0},
    {0x783c, 25, "ISI.TIM", nullptr, 0, 0},     {0x7839, 25, "ISI.TIM", nullptr, 0, 0},
    {0x2a39, 25, "HIT1.TIM", "HIT1.SPT", 0, 0},
};
// ISI.TIM fills the first four of the five file rows, told apart by their leading values; the hit
// sprite is the fifth. Adding a row before it would move it from position 4.
const fx_entry fx_special_toseki_entries[] = {{"start_fx_toseki", start_fx_toseki}};
// Monster magic 146 gets its preload cell here. The next id up, 147, belongs to SUMMON/LASTBOSS
// and takes the next row up, 311.
const fx_reach fx_special_toseki_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 146, 0},
};
// Rows 309, 310 and 311 go to monster magic 145, 146 and 147 in step, but the pattern ends there:
// 149 has 312.
const int16_t fx_special_toseki_preload[] = {310};

// SPECIAL/MAGEND
const render_file_entry fx_special_magend_rows[] = {
    {0xaa39, 25, "CHI_1.TIM", "CHI_1.SPT", 0, 0},
};
// The module rests on one sprite file. Its row count is 1, so fx_module_built insists on a loader
// as well as on this entry.
const fx_entry fx_special_magend_entries[] = {{"start_fx_magend", start_fx_magend}};
// One preload row for monster magic 145 and no start row, so install_reach returns on its first
// branch for this module and doesn't look at the entry.
const fx_reach fx_special_magend_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 145, 0},
};
// effect_preload_index for monster magic 145 becomes 309, and row 309 gets load_fx_magend.
const int16_t fx_special_magend_preload[] = {309};

// SPECIAL/PUNCH
const render_file_entry fx_special_punch_rows[] = {
    {0x00b1, 25, "GARDL.RSD", nullptr, 0, 0},
    {0x00b1, 25, "GARDR.RSD", nullptr, 0, 0},
};
// One entry for each of two ids is suggested by the names, but nothing in this list ties them
// together. What the order does fix is the index a start row would have to use: 0 for the first, 1
// for the second.
const fx_entry fx_special_punch_entries[] = {{"start_fx_punch_1", start_fx_punch_1},
                                             {"start_fx_punch_2", start_fx_punch_2}};
// Monster magic 129 and 130 share the two models GARDL and GARDR, so both rows point at the same
// preload row.
const fx_reach fx_special_punch_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 129, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 130, 0},
};
// 304 is the lowest of the preload rows above 300 in this file; the next one is 307.
const int16_t fx_special_punch_preload[] = {304};

// weapon/s_nova
const render_file_entry fx_weapon_s_nova_rows[] = {
    {0x7839, 25, "sta_neb.TIM", nullptr, 0, 0},
    {0x00b6, 25, "pluto_1.rsd", nullptr, 0, 0},
    {0x80b6, 25, "saturn_1.rsd", nullptr, 0, 0},
    {0x00b6, 25, "saturn_2.rsd", nullptr, 0, 0},
    {0x40b1, 25, "s_ring1.rsd", nullptr, 0, 0},
    {0x00b6, 25, "ice_1.rsd", nullptr, 0, 0},
    {0x00b6, 25, "ice_2.rsd", nullptr, 0, 0},
    {0x00b6, 25, "ice_3.rsd", nullptr, 0, 0},
    {0x00b1, 25, "bomb_1.rsd", nullptr, 0, 0},
    {0x00b6, 25, "jupiter1.rsd", nullptr, 0, 0},
    {0x00b1, 50, "line_1.rsd", nullptr, 0, 0},
    {0x00b1, 100, "flash_1.rsd", nullptr, 0, 0},
    {0x00b6, 25, "inseki_1.rsd", nullptr, 0, 0},
    {0x00b6, 25, "earth_1.rsd", nullptr, 0, 0},
    {0x00b6, 25, "mars_1.rsd", nullptr, 0, 0},
    {0xaa39, 25, "tim.tim", "sun_1.spt", 0, 0},
    {0xaa3c, 25, "mercury1.tim", "mercury1.spt", 0, 0},
    {0xaa39, 25, "lens_1.tim", "lens_1.spt", 0, 0},
    {0x00b6, 25, "sun_1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "corona_1.rsd", nullptr, 0, 0},
    {0x00b6, 200, "sun_x.rsd", nullptr, 0, 0},
    {0x00b1, 200, "corona_2.rsd", nullptr, 0, 0},
    {0x00b1, 200, "corona_3.rsd", nullptr, 0, 0},
    {0x00b1, 25, "exp_1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "exp_2.rsd", nullptr, 0, 0},
    {0x00b1, 25, "exp_3.rsd", nullptr, 0, 0},
    {0x00b1, 25, "exp_4.rsd", nullptr, 0, 0},
    {0x40b1, 25, "ring_1.rsd", nullptr, 0, 0},
    {0x00b6, 25, "mercury2.rsd", nullptr, 0, 0},
    {0x00b6, 25, "venus_1.rsd", nullptr, 0, 0},
    {0x00b6, 25, "earth_2.rsd", nullptr, 0, 0},
    {0x00b6, 25, "rock_1.rsd", nullptr, 0, 0},
    {0x00b6, 25, "rock_2.rsd", nullptr, 0, 0},
    {0x00b6, 25, "rock_3.rsd", nullptr, 0, 0},
    {0xaa39, 25, "nova_1.tim", "nova_1.spt", 0, 0},
    {0xaa39, 25, "nova_2.tim", "nova_2.spt", 0, 0},
    {0x00b1, 25, "nova_3.rsd", nullptr, 0, 0},
    {0xaa39, 25, "sta_neb.tim", "star_1.spt", 0, 0},
    {0x00b0, 200, "sun_x.rsd", nullptr, 0, 0},
    {0x7c3c, 25, "PLUTO_1.TIM", nullptr, 0, 0},
    {0x7c39, 25, "PLUTO_1.TIM", nullptr, 0, 0},
    {0x7c3c, 25, "mercury2.TIM", nullptr, 0, 0},
    {0x7c39, 25, "mercury2.TIM", nullptr, 0, 0},
    {0x7c3c, 25, "venus_1.TIM", nullptr, 0, 0},
    {0x7c39, 25, "venus_1.TIM", nullptr, 0, 0},
    {0x80b6, 1500, "cosmo_1.rsd", nullptr, 0, 0},
    {0xaa39, 25, "name_1.tim", "name_1.spt", 0, 0},
    {0x80b1, 50, "galaxy_1.rsd", nullptr, 0, 0},
    {0x00b1, 100, "comet_1.rsd", nullptr, 0, 0},
    {0xea39, 25, "tendou_1.tim", "tendou_1.spt", 0, 0},
    {0xea39, 25, "formula1.tim", "formula1.spt", 0, 0},
    {0xea39, 25, "formula1.tim", "formula2.spt", 0, 0},
    {0xea39, 25, "formula1.tim", "formula3.spt", 0, 0},
    {0xea39, 25, "formula1.tim", "formula4.spt", 0, 0},
};
// The longest file list here, with 54 rows. sun_x.rsd appears twice, at positions 20 and 38, with
// different leading values and so as two separate rows, and formula1.tim closes the list under
// four layouts. A new file belongs at the end, where it moves no other position.
const fx_entry fx_weapon_s_nova_entries[] = {{"start_fx_s_nova", start_fx_s_nova}};
// Monster magic 143 alone, by preload. The size of the file list has no bearing here: one row
// brings in all 54 files through the one loader.
const fx_reach fx_weapon_s_nova_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 143, 0},
};
// 318 is the highest preload row in this file. install_module skips a row that isn't below
// EFFECT_PRELOAD_ROWS, without a message, so that limit has to stay above 318 for the loader to be
// installed.
const int16_t fx_weapon_s_nova_preload[] = {318};

// weapon/kel_u
const render_file_entry fx_weapon_kel_u_rows[] = {
    {0x00b1, 25, "senkou2.rsd", nullptr, 0, 0},   {0x00b1, 25, "hikari.rsd", nullptr, 0, 0},
    {0x00b1, 25, "hikari1.rsd", nullptr, 0, 0},   {0x00b1, 25, "line.rsd", nullptr, 0, 0},
    {0x00b1, 25, "gan1.rsd", nullptr, 0, 0},      {0x00b1, 25, "gan2.rsd", nullptr, 0, 0},
    {0x00b1, 25, "gan3.rsd", nullptr, 0, 0},      {0x00b1, 25, "gan4.rsd", nullptr, 0, 0},
    {0x00b1, 25, "gan5.rsd", nullptr, 0, 0},      {0x00b1, 25, "gan6.rsd", nullptr, 0, 0},
    {0x00b1, 25, "tama1.rsd", nullptr, 0, 0},     {0x00b1, 25, "tama2.rsd", nullptr, 0, 0},
    {0x00b1, 50, "moto.rsd", nullptr, 0, 0},      {0x00b1, 25, "hado1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "hado.rsd", nullptr, 0, 0},      {0x00b1, 25, "soto.rsd", nullptr, 0, 0},
    {0xaa39, 25, "kemu1.tim", "kemu1.spt", 0, 0}, {0xaa39, 25, "kemu2.tim", "kemu2.spt", 0, 0},
    {0xaa39, 25, "baku1.tim", "baku1.spt", 0, 0}, {0xaa39, 25, "kou.tim", "kou.spt", 0, 0},
};
// Sixteen models at positions 0 to 15 and four sprites at 16 to 19. hado1 stands before hado, at
// 13 and 14, so positions don't follow the names.
const fx_entry fx_weapon_kel_u_entries[] = {{"start_fx_kel_u", start_fx_kel_u}};
// Monster magic 155 is wired for preload. Its neighbours 154 and 156 belong to weapon/weapon4 and
// weapon/beam1.
const fx_reach fx_weapon_kel_u_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 155, 0},
};
// Row 317 goes with id 155 while 316 goes with 154; after that the steps part, since 156 returns
// to the 315 of weapon/beam1.
const int16_t fx_weapon_kel_u_preload[] = {317};

// weapon/weapon4
const render_file_entry fx_weapon_weapon4_rows[] = {
    {0xaa39, 25, "HOUDEN_1.TIM", "HOUDEN_1.SPT", 0, 0},
    {0xaa39, 25, "SMOKE_1.TIM", "SMOKE_1.SPT", 0, 0},
    {0x00b4, 50, "ROCK_1.rsd", nullptr, 0, 0},
    {0x00b4, 50, "ROCK_2.rsd", nullptr, 0, 0},
    {0x00b4, 50, "ROCK_3.rsd", nullptr, 0, 0},
    {0x00b1, 50, "ROCK_1.rsd", nullptr, 0, 0},
    {0x00b1, 50, "ROCK_2.rsd", nullptr, 0, 0},
    {0x00b1, 50, "ROCK_3.rsd", nullptr, 0, 0},
    {0x0000, 0, nullptr, nullptr, 0, 0},
};
// The three ROCK models are listed twice, at positions 2 to 4 and 5 to 7, with different leading
// values. The blank closing row is counted by std::size as well, so row_count is 9 and not 8.
const fx_entry fx_weapon_weapon4_entries[] = {{"start_fx_weapon4", start_fx_weapon4}};
// Monster magic 154 has the one row. The module number in the name, 4, isn't used in the wiring.
const fx_reach fx_weapon_weapon4_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 154, 0},
};
// Traced through the install: the reach's 0 picks 316 here, the index cell of monster magic 154
// receives it, and row 316 receives load_fx_weapon4.
const int16_t fx_weapon_weapon4_preload[] = {316};

// weapon/beam1
const render_file_entry fx_weapon_beam1_rows[] = {
    {0x2a39, 25, "AWA_1.TIM", "AWA_1.SPT", 0, 0}, {0x2a39, 25, "HIT_1.TIM", "HIT_1.SPT", 0, 0},
    {0x00b1, 25, "BEAM1.rsd", nullptr, 0, 0},     {0x00b1, 25, "BEAM2.rsd", nullptr, 0, 0},
    {0x00b1, 25, "ENERGY1.rsd", nullptr, 0, 0},   {0x00b1, 25, "ENERGY2.rsd", nullptr, 0, 0},
};
// Two entries over one set of six files. A null in either would make the module count as unbuilt
// and keep its loader from row 315.
const fx_entry fx_weapon_beam1_entries[] = {{"start_fx_beam1_1", start_fx_beam1_1},
                                            {"start_fx_beam1_2", start_fx_beam1_2}};
// The ids aren't consecutive: 154 and 155, between these two, belong to weapon/weapon4 and
// weapon/kel_u. Filling in the gap here would overwrite or be overwritten by their index cells,
// depending on the order of the table.
const fx_reach fx_weapon_beam1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 153, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 156, 0},
};
// Monster magic 153 and 156 both lead here, so the two beams use one loader and one preload row.
const int16_t fx_weapon_beam1_preload[] = {315};

// weapon/weapon3
const render_file_entry fx_weapon_weapon3_rows[] = {
    {0xaa39, 25, "AWA_1.TIM", "AWA_1.SPT", 0, 0},   {0xaa39, 25, "EXP_1.TIM", "EXP_1.SPT", 0, 0},
    {0xaa39, 25, "LINE_1.TIM", "LINE_1.SPT", 0, 0}, {0xaa39, 25, "TAMA_1.TIM", "TAMA_1.SPT", 0, 0},
    {0x80b1, 150, "FLASH_1.rsd", nullptr, 0, 0},    {0x80b1, 75, "RING_1.rsd", nullptr, 0, 0},
    {0x80b1, 75, "W_BALL.rsd", nullptr, 0, 0},
};
// The four sprites come first, at positions 0 to 3, and the three models after them at 4 to 6;
// many of the other modules put the models first.
const fx_entry fx_weapon_weapon3_entries[] = {{"start_fx_weapon3", start_fx_weapon3}};
// Monster magic 152 follows the 150 and 151 of weapon/weapon1 and is again preloaded without a
// start row.
const fx_reach fx_weapon_weapon3_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 152, 0},
};
// 314 lies between the 313 of weapon/weapon1 and the 315 of weapon/beam1.
const int16_t fx_weapon_weapon3_preload[] = {314};

// SPECIAL/SPADE1
const render_file_entry fx_special_spade1_rows[] = {
    {0x00b6, 25, "card1.rsd", nullptr, 0, 0},
};
// The first of ten card modules, two for each suit and two jokers. The file row is the same as in
// SPECIAL/SPADE2, but the modules have separate folders, so card1.rsd isn't one shared file.
const fx_entry fx_special_spade1_entries[] = {{"start_fx_spade1", start_fx_spade1}};
// Monster magic 46 to 50 are the first cards of spade, heart, club, dia and joker, and 51 to 55
// the second cards in the same order. 46 is therefore the first spade and 51 the second.
const fx_reach fx_special_spade1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 46, 0},
};
// The preload rows run by suit and not by id: a first card has 195 + 2 * (id - 46) and a second
// card 196 + 2 * (id - 51). Monster magic 46 gives 195 and 51 gives 196. Keep both runs in mind
// when renumbering.
const int16_t fx_special_spade1_preload[] = {195};

// special/heart1
const render_file_entry fx_special_heart1_rows[] = {
    {0x00b4, 25, "CARD1.RSD", nullptr, 0, 0},
    {0x80b1, 25, "CARD1.RSD", nullptr, 0, 0},
};
// CARD1.RSD is listed twice with different leading values, as in the club, dia and joker modules;
// the spades have a single row for it.
const fx_entry fx_special_heart1_entries[] = {{"start_fx_heart1", start_fx_heart1}};
// The second of the first cards, monster magic 47. Its partner SPECIAL/HEART2 is five ids on, at
// 52.
const fx_reach fx_special_heart1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 47, 0},
};
// By the first-card rule, 195 + 2 * (47 - 46) = 197. The row between, 196, is the second spade's.
const int16_t fx_special_heart1_preload[] = {197};

// SPECIAL/club1
const render_file_entry fx_special_club1_rows[] = {
    {0x00b4, 25, "CARD1.RSD", nullptr, 0, 0},
    {0x80b1, 25, "CARD1.RSD", nullptr, 0, 0},
    {0x80b4, 25, "PAVRU.RSD", nullptr, 0, 0},
};
// The third file, PAVRU.RSD, is the module's own; the first two rows are the same card pair the
// other suits start with, so it sits at position 2.
const fx_entry fx_special_club1_entries[] = {{"start_fx_club1", start_fx_club1}};
// Monster magic 48 for the first club, with 53 for the second. The first one needs three files,
// the second twenty-four, which is why they are separate modules.
const fx_reach fx_special_club1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 48, 0},
};
// 195 + 2 * (48 - 46) = 199, with the second club next to it at 200.
const int16_t fx_special_club1_preload[] = {199};

// SPECIAL/DIA1
const render_file_entry fx_special_dia1_rows[] = {
    {0x00b4, 25, "CARD1.RSD", nullptr, 0, 0},         {0x80b1, 25, "CARD1.RSD", nullptr, 0, 0},
    {0xaa39, 25, "HIKARI1.TIM", "HIKARI1.SPT", 0, 0}, {0xaa39, 25, "HIT1.TIM", "HIT1.SPT", 0, 0},
    {0x80b4, 100, "KOIN.RSD", nullptr, 0, 0},         {0x80b1, 100, "KOIN.RSD", nullptr, 0, 0},
};
// KOIN.RSD appears twice at the end, at positions 4 and 5, under the same two leading values that
// tell the solid rows apart from their doubles in the special club module's list.
const fx_entry fx_special_dia1_entries[] = {{"start_fx_dia1", start_fx_dia1}};
// Monster magic 49, the first dia. The preload alone is wired, as for the other first cards except
// the joker.
const fx_reach fx_special_dia1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 49, 0},
};
// 195 + 2 * (49 - 46) = 201. The second dia takes 202.
const int16_t fx_special_dia1_preload[] = {201};

// special/joker1
const render_file_entry fx_special_joker1_rows[] = {
    {0x00b4, 25, "CARD1.RSD", nullptr, 0, 0},
    {0x80b1, 25, "CARD1.RSD", nullptr, 0, 0},
};
// Unlike the other nine cards, this entry is placed in a dispatch table: the extra-model row below
// refers to it as index 0.
const fx_entry fx_special_joker1_entries[] = {{"start_fx_joker1", start_fx_joker1}};
// The extra-model row searches extra_start_table for kind monster magic and id 50 and sets the
// start of the rows that match. If the table holds no such row, nothing is written and nothing is
// logged. The preload row works as for the other cards.
const fx_reach fx_special_joker1_reach[] = {
    {FX_AT_EXTRA_MODEL, MONSTERMAG_TYPE, 50, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 50, 0},
};
// 195 + 2 * (50 - 46) = 203, the last of the first cards.
const int16_t fx_special_joker1_preload[] = {203};

// SPECIAL/SPADE2
const render_file_entry fx_special_spade2_rows[] = {
    {0x00b6, 25, "card1.rsd", nullptr, 0, 0},
};
// Same single file row as SPECIAL/SPADE1, yet a module of its own, because a module has one folder
// and one loader.
const fx_entry fx_special_spade2_entries[] = {{"start_fx_spade2", start_fx_spade2}};
// Monster magic 51 opens the second run of cards, after the first joker at 50.
const fx_reach fx_special_spade2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 51, 0},
};
// 196 + 2 * (51 - 51) = 196, beside the first spade's 195.
const int16_t fx_special_spade2_preload[] = {196};

// special/heart2
const render_file_entry fx_special_heart2_rows[] = {
    {0x00b4, 25, "CARD1.RSD", nullptr, 0, 0},
    {0x80b1, 25, "CARD1.RSD", nullptr, 0, 0},
    {0xaa39, 25, "DEJON_2.TIM", "DEJON_2.SPT", 0, 0},
    {0xaa39, 25, "DEJON_1.TIM", "DEJON_1.SPT", 0, 0},
    {0x80b1, 100, "DEJON_2.RSD", nullptr, 0, 0},
    {0xa839, 1, "heart22.TIM", nullptr, 0, 0},
};
// Six files against the first heart's two. The last row, heart22.TIM, is a texture with no layout
// and carries a 1 where the rows before it have 25 or 100.
const fx_entry fx_special_heart2_entries[] = {{"start_fx_heart2", start_fx_heart2}};
// Monster magic 52 is the second heart; the first is 47, in special/heart1.
const fx_reach fx_special_heart2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 52, 0},
};
// 196 + 2 * (52 - 51) = 198. Moving it to an occupied row would make two modules write one loader
// cell, and the one later in the table would win.
const int16_t fx_special_heart2_preload[] = {198};

// SPECIAL/CLUB2
const render_file_entry fx_special_club2_rows[] = {
    {0x00b4, 25, "CARD1.RSD", nullptr, 0, 0},     {0x80b1, 25, "CARD1.RSD", nullptr, 0, 0},
    {0xaa39, 25, "BIMU1.TIM", "BIMU1.SPT", 0, 0}, {0xaa39, 25, "BIMU2.TIM", "BIMU2.SPT", 0, 0},
    {0x80b1, 50, "BAKU1.RSD", nullptr, 0, 0},     {0x80b1, 25, "ELEC1.RSD", nullptr, 0, 0},
    {0x80b4, 25, "ISI1.RSD", nullptr, 0, 0},      {0x80b4, 25, "ISI2.RSD", nullptr, 0, 0},
    {0x80b4, 25, "ISI3.RSD", nullptr, 0, 0},      {0x80b4, 25, "ISI4.RSD", nullptr, 0, 0},
    {0x80b4, 25, "ISI5.RSD", nullptr, 0, 0},      {0x80b4, 25, "ISI6.RSD", nullptr, 0, 0},
    {0x80b1, 25, "KUEISA.RSD", nullptr, 0, 0},    {0x80b1, 25, "SOTO1.RSD", nullptr, 0, 0},
    {0x80b1, 25, "SOTO2.RSD", nullptr, 0, 0},     {0x80b1, 25, "SOTO3.RSD", nullptr, 0, 0},
    {0x80b1, 25, "SOTO4.RSD", nullptr, 0, 0},     {0x80b1, 25, "SOTO5.RSD", nullptr, 0, 0},
    {0x80b1, 25, "SOTO6.RSD", nullptr, 0, 0},     {0x80b1, 25, "SOTO7.RSD", nullptr, 0, 0},
    {0x80b1, 25, "SOTO8.RSD", nullptr, 0, 0},     {0x80b1, 25, "SOTO9.RSD", nullptr, 0, 0},
    {0x80b1, 25, "SOTO10.RSD", nullptr, 0, 0},    {0xaa39, 25, nullptr, "JO_C04.SPT", 0, 0},
};
// Of the 24 file rows, KUEISA, SOTO1 to SOTO10 and ISI1 to ISI6 repeat model names from
// SPECIAL/KUEISA, but the order and leading values differ: KUEISA is at position 12 here and at 0
// there. Positions can't be carried over from that module.
const fx_entry fx_special_club2_entries[] = {{"start_fx_club2", start_fx_club2}};
// Monster magic 53, the second club. SPECIAL/KUEISA, with its similar files, is monster magic 32
// and has its own preload row.
const fx_reach fx_special_club2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 53, 0},
};
// 196 + 2 * (53 - 51) = 200, right after the first club's 199.
const int16_t fx_special_club2_preload[] = {200};

// SPECIAL/DIA2
const render_file_entry fx_special_dia2_rows[] = {
    {0x00b4, 25, "CARD1.RSD", nullptr, 0, 0},
    {0x80b1, 25, "CARD1.RSD", nullptr, 0, 0},
    {0x80b4, 25, "SAILESS.RSD", nullptr, 0, 0},
    {0x80b1, 25, "SAILESS.RSD", nullptr, 0, 0},
};
// Two models, each listed twice with the leading values 0x80b4 or 0x00b4 first and 0x80b1 second,
// so SAILESS.RSD is at positions 2 and 3.
const fx_entry fx_special_dia2_entries[] = {{"start_fx_dia2", start_fx_dia2}};
// Monster magic 54, the second dia, five ids after the first.
const fx_reach fx_special_dia2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 54, 0},
};
// 196 + 2 * (54 - 51) = 202.
const int16_t fx_special_dia2_preload[] = {202};

// special/joker2
const render_file_entry fx_special_joker2_rows[] = {
    {0x00b4, 25, "CARD1.RSD", nullptr, 0, 0},   {0x80b1, 25, "CARD1.RSD", nullptr, 0, 0},
    {0x80b4, 100, "HARI_1.RSD", nullptr, 0, 0}, {0x80b1, 100, "HARI_1.RSD", nullptr, 0, 0},
    {0x80b4, 100, "STOP_1.RSD", nullptr, 0, 0}, {0x80b1, 100, "STOP_2.RSD", nullptr, 0, 0},
};
// HARI_1.RSD is listed twice, but the last pair is two different models, STOP_1.RSD and
// STOP_2.RSD, at positions 4 and 5. Treating it as another doubled pair would lose one of them.
const fx_entry fx_special_joker2_entries[] = {{"start_fx_joker2", start_fx_joker2}};
// Monster magic 55 closes the card run. It has no extra-model row, unlike the first joker at 50.
const fx_reach fx_special_joker2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 55, 0},
};
// 196 + 2 * (55 - 51) = 204, the last of the ten card rows 195 to 204.
const int16_t fx_special_joker2_preload[] = {204};

// SPECIAL/TYOKYU
const render_file_entry fx_special_tyokyu_rows[] = {
    {0x00b1, 25, "HADO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HADO1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA2.RSD", nullptr, 0, 0},
    {0x00b1, 50, "MOTO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SENKOU1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0x00b1, 25, "IWA1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "IWA2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "IWA3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "IWA4.RSD", nullptr, 0, 0},
    {0x00b1, 25, "UCHI1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "UCHI2.RSD", nullptr, 0, 0},
    {0x2a39, 25, "ENERGY00.TIM", "KOU.SPT", 0, 0},
    {0x2a39, 25, "ENERGY03.TIM", "KEMU11.SPT", 0, 0},
    {0x2a39, 25, "ENERGY00.TIM", "HAHEN1.SPT", 0, 0},
    {0x2a39, 25, "ENERGY03.TIM", "BAKU1.SPT", 0, 0},
    {0x2a39, 25, "ENERGY00.TIM", "KYU.SPT", 0, 0},
};
// The first of four modules whose lists open with the same seven wave models, or nearly so. This
// one continues with HIKARI, IWA1 to IWA4 and two UCHI models, so its first sprite is at 14, while
// in SPECIAL/SYAKU, SPECIAL/RE_DO and SPECIAL/HADOHO it is at 11.
const fx_entry fx_special_tyokyu_entries[] = {{"start_fx_tyokyu", start_fx_tyokyu}};
// Monster magic 141 is wired by preload alone, like the other three modules of this group at 109,
// 110 and 69.
const fx_reach fx_special_tyokyu_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 141, 0},
};
// The group fills rows 209 to 212, in the reverse of the order in which the modules stand here, so
// this one has 212.
const int16_t fx_special_tyokyu_preload[] = {212};

// SPECIAL/SYAKU
const render_file_entry fx_special_syaku_rows[] = {
    {0x00b1, 25, "HADO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HADO1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA2.RSD", nullptr, 0, 0},
    {0x00b1, 50, "MOTO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SENKOU1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "ISI1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "ISI2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "ISI3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "ISI4.RSD", nullptr, 0, 0},
    {0x2a39, 25, "SHAKU00.TIM", "KOU.SPT", 0, 0},
    {0x2a39, 25, "SHAKU03.TIM", "KEMU11.SPT", 0, 0},
    {0x2a39, 25, "SHAKU00.TIM", "HAHEN1.SPT", 0, 0},
    {0x2a39, 25, "BAKU1.TIM", "BAKU1.SPT", 0, 0},
};
// The positions match those of SPECIAL/HADOHO row for row, fifteen in each, with ISI1 to ISI4 at 7
// to 10. The differences are in the textures named and in MOTO.RSD, which has 50 here and 25
// there.
const fx_entry fx_special_syaku_entries[] = {{"start_fx_syaku", start_fx_syaku}};
// Monster magic 109. The next id, 110, is SPECIAL/RE_DO, whose file list has the same layout.
const fx_reach fx_special_syaku_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 109, 0},
};
// 211 here and 210 for monster magic 110: the rows go down as the ids go up.
const int16_t fx_special_syaku_preload[] = {211};

// SPECIAL/RE_DO
const render_file_entry fx_special_re_do_rows[] = {
    {0x00b1, 25, "hado.rsd", nullptr, 0, 0},
    {0x00b1, 25, "hado1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "tama1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "tama2.rsd", nullptr, 0, 0},
    {0x00b1, 25, "moto.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soto.rsd", nullptr, 0, 0},
    {0x00b1, 25, "senkou1.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi1.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi2.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi3.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi4.rsd", nullptr, 0, 0},
    {0x2a39, 25, "energy00.tim", "kou.spt", 0, 0},
    {0x2a39, 25, "energy03.tim", "kemu11.spt", 0, 0},
    {0x2a39, 25, "energy00.tim", "hahen1.spt", 0, 0},
    {0x2a39, 25, "energy02.tim", "baku1.spt", 0, 0},
};
// Same order of names as SPECIAL/HADOHO, but the four isi models have the leading value 0x00b4
// here and 0x00b1 there, so a list copied between the two needs those rows changed.
const fx_entry fx_special_re_do_entries[] = {{"start_fx_re_do", start_fx_re_do}};
// Monster magic 110 alone. Since a preload reach carries no entry index, the 0 at the end refers
// to the list below.
const fx_reach fx_special_re_do_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 110, 0},
};
// The index cell of monster magic 110 gets 210, and load_fx_re_do goes to that row.
const int16_t fx_special_re_do_preload[] = {210};

// SPECIAL/HADOHO
const render_file_entry fx_special_hadoho_rows[] = {
    {0x00b1, 25, "HADO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HADO1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "MOTO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SENKOU1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "ISI1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "ISI2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "ISI3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "ISI4.RSD", nullptr, 0, 0},
    {0x2a39, 25, "ENERGY00.TIM", "KOU.SPT", 0, 0},
    {0x2a39, 25, "ENERGY03.TIM", "KEMU11.SPT", 0, 0},
    {0x2a39, 25, "ENERGY00.TIM", "HAHEN1.SPT", 0, 0},
    {0x2a39, 25, "ENERGY02.TIM", "BAKU1.SPT", 0, 0},
};
// Eleven models at positions 0 to 10, then four sprites. Three ENERGY textures serve the four
// sprites, as ENERGY00.TIM is used at 11 and again at 13.
const fx_entry fx_special_hadoho_entries[] = {{"start_fx_hadoho", start_fx_hadoho}};
// Monster magic 69, apart from its relatives at 109, 110 and 141; the ids of the group don't form
// a run although its preload rows do.
const fx_reach fx_special_hadoho_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 69, 0},
};
// 209 is the lowest row of the group, after the 208 of SPECIAL/SHIELD.
const int16_t fx_special_hadoho_preload[] = {209};

// SPECIAL/HADO
const render_file_entry fx_special_hado_rows[] = {
    {0x00b1, 25, "ELEC1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HADO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HADO1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "MOTO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "WA.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SINDOM1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0x2a39, 25, "ENERGY00.TIM", "KOU.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_A.SPT", 0, 0},
    {0x2a39, 25, "ENERGY00.TIM", "HAHEN1.SPT", 0, 0},
    {0x2a39, 25, "ENERGY02.TIM", "BAKU1.SPT", 0, 0},
};
// Thirteen file rows in the same order of names as SPECIAL/ENERGY. The two lists differ in the
// last texture, ENERGY02.TIM here and ENERGY03.TIM there, and in a few numbers, such as the 25
// against 50 for MOTO.RSD.
const fx_entry fx_special_hado_entries[] = {{"start_fx_hado", start_fx_hado}};
// Monster magic 42 is preloaded from here; its near twin SPECIAL/ENERGY answers to monster magic
// 101.
const fx_reach fx_special_hado_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 42, 0},
};
// 188 here and 187 for the twin. Each has a loader of its own, because a module is tied to one
// folder.
const int16_t fx_special_hado_preload[] = {188};

// SPECIAL/ENERGY
const render_file_entry fx_special_energy_rows[] = {
    {0x00b1, 25, "ELEC1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HADO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HADO1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA2.RSD", nullptr, 0, 0},
    {0x00b1, 50, "MOTO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "WA.RSD", nullptr, 0, 0},
    {0x00b1, 50, "SINDOM1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0x2a39, 25, "ENERGY00.TIM", "KOU.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_A.SPT", 0, 0},
    {0xaa39, 25, "ENERGY00.TIM", "HAHEN1.SPT", 0, 0},
    {0x2a39, 25, "ENERGY03.TIM", "BAKU1.SPT", 0, 0},
};
// The third from last file row, JO_A.SPT, names no texture, the same as in SPECIAL/HADO. The row
// after has the leading value 0xaa39, where the twin has 0x2a39, so the two lists can't simply be
// merged.
const fx_entry fx_special_energy_entries[] = {{"start_fx_energy", start_fx_energy}};
// One preload row for monster magic 101 and no other way in from this list.
const fx_reach fx_special_energy_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 101, 0},
};
// If load_fx_energy were null, the module would count as unbuilt because it has file rows, and row
// 187 would get no loader while the index still pointed at it.
const int16_t fx_special_energy_preload[] = {187};

// SPECIAL/HO_DEN
const render_file_entry fx_special_ho_den_rows[] = {
    {0x00b1, 25, "ELEC1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HOUDEN1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HOUDEN2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HOUDEN3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HOUDEN4.RSD", nullptr, 0, 0},
    {0x00b1, 25, "E1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "E2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "E3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "E4.RSD", nullptr, 0, 0},
    {0x00b1, 25, "E5.RSD", nullptr, 0, 0},
    {0x00b1, 25, "E6.RSD", nullptr, 0, 0},
    {0x00b1, 25, "E7.RSD", nullptr, 0, 0},
    {0x00b1, 25, "E8.RSD", nullptr, 0, 0},
    {0x00b1, 25, "E9.RSD", nullptr, 0, 0},
    {0x00b1, 25, "E10.RSD", nullptr, 0, 0},
    {0x00b1, 25, "E11.RSD", nullptr, 0, 0},
    {0x00b1, 25, "E12.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA2.RSD", nullptr, 0, 0},
    {0x00b1, 50, "MOTO.RSD", nullptr, 0, 0},
    {0x2a39, 25, "HO_DEN02.TIM", "HIKARI1.SPT", 0, 0},
    {0x2a39, 25, "HO_DEN03.TIM", "BAKU1.SPT", 0, 0},
};
// Twenty-two file rows: ELEC1 at 0, HOUDEN1 to HOUDEN4 at 1 to 4, E1 to E12 at 5 to 16, then three
// more models and two sprites. The numbered models stand in order, so E1 plus n is at position 5
// plus n; inserting a file among them would break that.
const fx_entry fx_special_ho_den_entries[] = {{"start_fx_ho_den", start_fx_ho_den}};
// Monster magic 43 follows the 42 of SPECIAL/HADO and is wired in the same way.
const fx_reach fx_special_ho_den_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 43, 0},
};
// 184, between the 183 of special/s_bless and the 185 of SPECIAL/SAIKYO.
const int16_t fx_special_ho_den_preload[] = {184};

// SPECIAL/RENMISA
const render_file_entry fx_special_renmisa_rows[] = {
    {0x00b1, 25, "MISAIRU.RSD", nullptr, 0, 0},
    {0x00b1, 25, "WA.RSD", nullptr, 0, 0},
    {0x00b1, 50, "SINDOM1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0x2a39, 25, "RENZOK00.TIM", "HUNSYA.SPT", 0, 0},
    {0x2a39, 25, "RENZOK00.TIM", "KEMU1.SPT", 0, 0},
    {0x2a39, 25, "RENZOK00.TIM", "HAHEN1.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_A.SPT", 0, 0},
};
// Four models, then four sprites, of which three share RENZOK00.TIM and the last has no texture of
// its own.
const fx_entry fx_special_renmisa_entries[] = {{"start_fx_renmisa", start_fx_renmisa}};
// Monster magic 105. SPECIAL/MISAIRU, which also lists a MISAIRU.RSD, is monster magic 19 with a
// separate folder and loader.
const fx_reach fx_special_renmisa_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 105, 0},
};
// Row 175 is near the 174 of SPECIAL/SEKIKA and the 176 of SPECIAL/DAIONPA, with nothing in common
// but the numbering.
const int16_t fx_special_renmisa_preload[] = {175};

// SPECIAL/SAIKYO
const render_file_entry fx_special_saikyo_rows[] = {
    {0x00b1, 25, "wa.rsd", nullptr, 0, 0},
    {0x00b1, 25, "kage.rsd", nullptr, 0, 0},
    {0x00b1, 25, "netu1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi2.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi3.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi4.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi5.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi6.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi7.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi8.rsd", nullptr, 0, 0},
    {0x00b4, 25, "iwa1.rsd", nullptr, 0, 0},
    {0x00b4, 25, "iwa2.rsd", nullptr, 0, 0},
    {0x00b4, 25, "iwa3.rsd", nullptr, 0, 0},
    {0x00b4, 25, "iwa4.rsd", nullptr, 0, 0},
    {0x2a39, 25, "breath03.tim", "hikari1.spt", 0, 0},
    {0x2a39, 25, "breath03.tim", "hahen1.spt", 0, 0},
    {0x2a39, 25, "breath03.tim", "kemu1.spt", 0, 0},
    {0x2a39, 25, "breath02.tim", "onpa1.spt", 0, 0},
    {0x2a39, 25, "breath02.tim", "onpa2.spt", 0, 0},
    {0x2a39, 25, "breath02.tim", "onpa3.spt", 0, 0},
    {0x2a39, 25, "breath02.tim", "onpa4.spt", 0, 0},
    {0x2a39, 25, "breath02.tim", "onpa5.spt", 0, 0},
    {0x2a39, 25, "breath02.tim", "onpa6.spt", 0, 0},
    {0x2a39, 25, "breath02.tim", "onpa7.spt", 0, 0},
};
// Shares the names of its first fifteen rows with special/s_bless, in the same order, and both
// lists are 25 rows long. They part at position 15, which is the hikari1 sprite here and the DOMU
// model there, so an equal length doesn't mean equal positions.
const fx_entry fx_special_saikyo_entries[] = {{"start_fx_saikyo", start_fx_saikyo}};
// Monster magic 117 alone. special/s_bless has monster magic 106 and an item besides.
const fx_reach fx_special_saikyo_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 117, 0},
};
// Monster magic 117 resolves to 185 here. Monster magic 185 doesn't come into it: the two
// numberings are separate.
const int16_t fx_special_saikyo_preload[] = {185};

// special/s_bless
const render_file_entry fx_special_s_bless_rows[] = {
    {0x80b1, 25, "WA.RSD", nullptr, 0, 0},
    {0x80b1, 25, "KAGE.RSD", nullptr, 0, 0},
    {0x80b1, 25, "NETU1.RSD", nullptr, 0, 0},
    {0x80b1, 25, "UCHI1.RSD", nullptr, 0, 0},
    {0x80b1, 25, "UCHI2.RSD", nullptr, 0, 0},
    {0x80b1, 25, "UCHI3.RSD", nullptr, 0, 0},
    {0x80b1, 25, "UCHI4.RSD", nullptr, 0, 0},
    {0x80b1, 25, "UCHI5.RSD", nullptr, 0, 0},
    {0x80b1, 25, "UCHI6.RSD", nullptr, 0, 0},
    {0x80b1, 25, "UCHI7.RSD", nullptr, 0, 0},
    {0x80b1, 25, "UCHI8.RSD", nullptr, 0, 0},
    {0x80b4, 25, "IWA1.RSD", nullptr, 0, 0},
    {0x80b4, 25, "IWA2.RSD", nullptr, 0, 0},
    {0x80b4, 25, "IWA3.RSD", nullptr, 0, 0},
    {0x80b4, 25, "IWA4.RSD", nullptr, 0, 0},
    {0x80b1, 25, "DOMU.RSD", nullptr, 0, 0},
    {0x80b1, 25, "DOSOTO.RSD", nullptr, 0, 0},
    {0xaa39, 25, "BREATH03.TIM", "HAHEN1.SPT", 0, 0},
    {0xaa39, 25, "BREATH03.TIM", "KEMU1.SPT", 0, 0},
    {0xaa39, 25, "BREATH03.TIM", "HIKARI1.SPT", 0, 0},
    {0xaa39, 25, "BREATH02.TIM", "HIKARI2.SPT", 0, 0},
    {0xaa39, 25, "BREATH02.TIM", "ELEC1.SPT", 0, 0},
    {0xaa39, 25, "BREATH02.TIM", "ELEC2.SPT", 0, 0},
    {0xaa39, 25, "BREATH02.TIM", "ELEC3.SPT", 0, 0},
    {0xaa39, 25, "BREATH02.TIM", "ELEC4.SPT", 0, 0},
};
// Seventeen models at positions 0 to 16, then eight sprites from two textures: BREATH03.TIM for 17
// to 19 and BREATH02.TIM for 20 to 24.
const fx_entry fx_special_s_bless_entries[] = {{"start_fx_s_bless", start_fx_s_bless}};
// Monster magic 106 and item 60 use the same files. The item's row fills a preload cell and
// nothing in the start table.
const fx_reach fx_special_s_bless_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 106, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 60, 0},
};
// Both ids end at 183, so preparing the item and preparing the monster magic call for the same
// loader.
const int16_t fx_special_s_bless_preload[] = {183};

// SPECIAL/GESUI1
const render_file_entry fx_special_gesui1_rows[] = {
    {0x2a39, 25, "BAKU1.TIM", "BAKU1.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_C03.SPT", 0, 0},
    {0x7a39, 25, "1.TIM", nullptr, 0, 0},
    {0x7a3c, 25, "1.TIM", nullptr, 0, 0},
};
// Two entries over the same four files, two of which are the texture 1.TIM under different leading
// values. SPECIAL/TUNAMI lists the same names, but with those last two rows the other way round.
const fx_entry fx_special_gesui1_entries[] = {{"start_fx_gesui1_1", start_fx_gesui1_1},
                                              {"start_fx_gesui1_2", start_fx_gesui1_2}};
// Monster magic 72 and 73, one preload row for each. Both carry 0, the position in the one-item
// list below, although there are two entries.
const fx_reach fx_special_gesui1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 72, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 73, 0},
};
// A second number in this list would let one id preload something else; with the single 182, both
// get load_fx_gesui1.
const int16_t fx_special_gesui1_preload[] = {182};

// SPECIAL/MIZUFUKI
const render_file_entry fx_special_mizufuki_rows[] = {
    {0x00b1, 25, "NEMOTO.RSD", nullptr, 0, 0},     {0x2a39, 25, "DOKU03.TIM", "HASSYA.SPT", 0, 0},
    {0x2a39, 25, "DOKU00.TIM", "DOKU1.SPT", 0, 0}, {0x2a39, 25, "DOKU01.TIM", "DOKU2.SPT", 0, 0},
    {0x2a39, 25, "DOKU02.TIM", "BAKU1.SPT", 0, 0}, {0x2a39, 25, nullptr, "JO_C05.SPT", 0, 0},
    {0x2a39, 25, "DOKU00.TIM", "SNOW1.SPT", 0, 0}, {0x2a39, 25, "DOKU00.TIM", "SNOW2.SPT", 0, 0},
    {0x2a39, 25, "DOKU00.TIM", "MIZU.SPT", 0, 0},  {0x2a39, 25, "DOKU00.TIM", "TAMA.SPT", 0, 0},
};
// One model and nine sprites. DOKU00.TIM is named five times with different layouts, at positions
// 2, 6, 7, 8 and 9, so the texture name alone doesn't identify a row.
const fx_entry fx_special_mizufuki_entries[] = {{"start_fx_mizufuki", start_fx_mizufuki}};
// Monster magic 74 comes straight after the 72 and 73 of SPECIAL/GESUI1 but has its own files.
const fx_reach fx_special_mizufuki_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 74, 0},
};
// 181 is followed by the 182 of SPECIAL/GESUI1, so here too the rows fall as the ids rise.
const int16_t fx_special_mizufuki_preload[] = {181};

// SPECIAL/KAKUSAN
const render_file_entry fx_special_kakusan_rows[] = {
    {0x00b4, 25, "GEKI1.RSD", nullptr, 0, 0},        {0x00b4, 25, "GEKI2.RSD", nullptr, 0, 0},
    {0x00b4, 25, "GEKI3.RSD", nullptr, 0, 0},        {0x00b4, 25, "GEKI4.RSD", nullptr, 0, 0},
    {0x2a39, 25, "KAKU01.TIM", "HIKARI1.SPT", 0, 0}, {0x2a39, 25, "KAKU00.TIM", "HAN.SPT", 0, 0},
    {0x6a39, 25, "KAKU02.TIM", "REZA1.SPT", 0, 0},   {0x6a39, 25, "KAKU03.TIM", "BIMU1.SPT", 0, 0},
    {0x6a39, 25, "KAKU03.TIM", "BIMU2.SPT", 0, 0},   {0x2a39, 25, "KAKU00.TIM", "HIT1.SPT", 0, 0},
};
// Four GEKI models at positions 0 to 3, then six sprites. The three rows for REZA1, BIMU1 and
// BIMU2, at 6 to 8, have a leading value of 0x6a39 where the other sprites have 0x2a39.
const fx_entry fx_special_kakusan_entries[] = {{"start_fx_kakusan", start_fx_kakusan}};
// Monster magic 140, preload only; monster magic 141 next to it is SPECIAL/TYOKYU.
const fx_reach fx_special_kakusan_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 140, 0},
};
// effect_preload_table[186] gets load_fx_kakusan, and the index cell of monster magic 140 points
// to it.
const int16_t fx_special_kakusan_preload[] = {186};

// SPECIAL/FROG
const render_file_entry fx_special_frog_rows[] = {
    {0x00b1, 25, "SARCHI.RSD", nullptr, 0, 0},     {0x00b1, 25, "SARCHI1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},     {0x2a39, 25, "HIT1.TIM", "HIT11.SPT", 0, 0},
    {0x2a39, 25, "BAKU1.TIM", "BAKU11.SPT", 0, 0}, {0x2a39, 25, "TODO_1.TIM", "TODO_1.SPT", 0, 0},
};
// The first three models, SARCHI, SARCHI1 and HIKARI, open the list of SPECIAL/SEKIKA too. The
// sprites HIT11 and BAKU11 are at 3 and 4 here but at 11 and 12 there, after its eight KO models.
const fx_entry fx_special_frog_entries[] = {{"start_fx_frog", start_fx_frog}};
// Monster magic 126 alone; it has no item beside it and no start row.
const fx_reach fx_special_frog_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 126, 0},
};
// 177, just before the 178 of special/korosi.
const int16_t fx_special_frog_preload[] = {177};

// SPECIAL/DAIONPA
const render_file_entry fx_special_daionpa_rows[] = {
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},      {0x00b1, 25, "NIZI.RSD", nullptr, 0, 0},
    {0x2a39, 25, "JAM00.TIM", "ONPA1.SPT", 0, 0},   {0x2a39, 25, "JAM00.TIM", "ONPA2.SPT", 0, 0},
    {0x2a39, 25, "JAM00.TIM", "ONPA3.SPT", 0, 0},   {0x2a39, 25, "JAM00.TIM", "ONPA4.SPT", 0, 0},
    {0x2a39, 25, "JAM00.TIM", "ONPA5.SPT", 0, 0},   {0x2a39, 25, "JAM00.TIM", "ONPA6.SPT", 0, 0},
    {0x2a39, 25, "JAM00.TIM", "ONPA7.SPT", 0, 0},   {0x2a39, 25, "JAM00.TIM", "HIKARI1.SPT", 0, 0},
    {0x2a39, 25, "JAM00.TIM", "HIKARI2.SPT", 0, 0}, {0x2a39, 25, "JAM00.TIM", "HIKARI3.SPT", 0, 0},
    {0x2a39, 25, "JAM01.TIM", "BAKU1.SPT", 0, 0},   {0x2a39, 25, "JAM01.TIM", "BAKU2.SPT", 0, 0},
    {0x2a39, 25, "JAM01.TIM", "BAKU3.SPT", 0, 0},
};
// Positions 0 to 14 carry the same layout names as the first fifteen rows of SPECIAL/JAMMER2:
// HIKARI, NIZI, ONPA1 to ONPA7, HIKARI1 to HIKARI3 and BAKU1 to BAKU3. The textures are different,
// JAM00 and JAM01 in place of the JAMMA ones.
const fx_entry fx_special_daionpa_entries[] = {{"start_fx_daionpa", start_fx_daionpa}};
// Monster magic 132. The similar SPECIAL/JAMMER2 is 137, and each is preloaded by its own loader.
const fx_reach fx_special_daionpa_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 132, 0},
};
// 176 for this module against 170 for SPECIAL/JAMMER2.
const int16_t fx_special_daionpa_preload[] = {176};

// BLUE/KAENN
const render_file_entry fx_blue_kaenn_rows[] = {
    {0x2a39, 25, "FLAME00.TIM", "KAENN.SPT", 0, 0},
    {0x2a39, 25, "FLAME01.TIM", nullptr, 0, 0},
};
// The second file row has a texture and no layout, the first has both. This module's folder is
// BLUE and not SPECIAL, which matters to fx_find_module, as it compares the whole string.
const fx_entry fx_blue_kaenn_entries[] = {{"start_fx_kaenn", start_fx_kaenn}};
// Monster magic 70 is wired as for the modules of the SPECIAL folder; the folder plays no part in
// the reach.
const fx_reach fx_blue_kaenn_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 70, 0},
};
// 216 stands apart from the run 208 to 212 before it and is the highest row below 300 in this
// file.
const int16_t fx_blue_kaenn_preload[] = {216};

// SPECIAL/SHIELD
const render_file_entry fx_special_shield_rows[] = {
    {0x00b1, 25, "mag_a.rsd", nullptr, 0, 0},
    {0x00b1, 25, "mag_b.rsd", nullptr, 0, 0},
};
// Two entries share the models mag_a and mag_b. The names end in 1 and 2 but the indices are 0 and
// 1, which is what a start row would have to give.
const fx_entry fx_special_shield_entries[] = {{"start_fx_shield_1", start_fx_shield_1},
                                              {"start_fx_shield_2", start_fx_shield_2}};
// Monster magic 127 and 128, followed directly by the 129 and 130 of SPECIAL/PUNCH, which has the
// same shape of two entries and two preloads.
const fx_reach fx_special_shield_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 127, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 128, 0},
};
// Both ids lead to 208. The entry number plays no part in a preload, so the files are the same for
// both.
const int16_t fx_special_shield_preload[] = {208};

// special/korosi
const render_file_entry fx_special_korosi_rows[] = {
    {0xaa39, 25, "HIT_1.TIM", "HIT.SPT", 0, 0},
    {0xaa39, 25, "JODETH1.TIM", "JODETH1.SPT", 0, 0},
};
// Two sprites with a texture each, and no models.
const fx_entry fx_special_korosi_entries[] = {{"start_fx_korosi", start_fx_korosi}};
// Monster magic 120. special/renbaku has the next id, 121, but there an item holds the start row.
const fx_reach fx_special_korosi_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 120, 0},
};
// 178 is followed by a gap up to the 181 of SPECIAL/MIZUFUKI; no module in this file has 179 or
// 180.
const int16_t fx_special_korosi_preload[] = {178};

// SPECIAL/SEKIKA
const render_file_entry fx_special_sekika_rows[] = {
    {0x00b1, 25, "SARCHI.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SARCHI1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0x00b4, 25, "KO1.RSD", nullptr, 0, 0},
    {0x00b4, 25, "KO2.RSD", nullptr, 0, 0},
    {0x00b4, 25, "KO3.RSD", nullptr, 0, 0},
    {0x00b4, 25, "KO4.RSD", nullptr, 0, 0},
    {0x00b4, 25, "KO5.RSD", nullptr, 0, 0},
    {0x00b4, 25, "KO6.RSD", nullptr, 0, 0},
    {0x00b4, 25, "KO7.RSD", nullptr, 0, 0},
    {0x00b4, 25, "KO8.RSD", nullptr, 0, 0},
    {0x2a39, 25, "HIT1.TIM", "HIT11.SPT", 0, 0},
    {0x2a39, 25, "BAKU1.TIM", "BAKU11.SPT", 0, 0},
    {0x2a39, 25, "HIKARI1.TIM", "HIKARI1.SPT", 0, 0},
    {0x2a39, 25, "HIKARI1.TIM", "HIKARI2.SPT", 0, 0},
    {0x2a39, 25, "HIKARI1.TIM", "HIKARI3.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_A.SPT", 0, 0},
    {0x3c3c, 25, "ISI1.TIM", nullptr, 0, 0},
};
// Eight KO models at positions 3 to 10 stand between the three models shared by name with
// SPECIAL/FROG and the sprites. The last row, ISI1.TIM at 17, is a texture without a layout, so it
// comes after a row that has a layout without a texture.
const fx_entry fx_special_sekika_entries[] = {{"start_fx_sekika", start_fx_sekika}};
// Monster magic 87, by preload alone.
const fx_reach fx_special_sekika_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 87, 0},
};
// 174 is one more than the 173 of SPECIAL/NAPARM, which also takes an item; this one doesn't.
const int16_t fx_special_sekika_preload[] = {174};

// SPECIAL/NADARE
const render_file_entry fx_special_nadare_rows[] = {
    {0x40b4, 25, "NADARE1.RSD", nullptr, 0, 0},   {0x40b1, 25, "NADARE1.RSD", nullptr, 0, 0},
    {0x2a39, 25, "BAKU1.TIM", "BAKU1.SPT", 0, 0}, {0x2a39, 25, "HIT1.TIM", "HIT1.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_A.SPT", 0, 0},      {0x7c3c, 25, "KO-2.TIM", nullptr, 0, 0},
    {0x7c39, 25, "KO-2.TIM", nullptr, 0, 0},
};
// NADARE1.RSD and KO-2.TIM are each listed twice with different leading values, at positions 0 and
// 1 and at 5 and 6. Seven rows therefore stand for five different names or layouts.
const fx_entry fx_special_nadare_entries[] = {{"start_fx_nadare", start_fx_nadare}};
// Monster magic 33 sits between the 32 of SPECIAL/KUEISA and the 34 of SPECIAL/KAMA.
const fx_reach fx_special_nadare_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 33, 0},
};
// 161 for this one and 121 for monster magic 32: neighbouring ids can have distant preload rows,
// so the row has to be looked up and not worked out.
const int16_t fx_special_nadare_preload[] = {161};

// SPECIAL/REITO
const render_file_entry fx_special_reito_rows[] = {
    {0x00b1, 25, "GAN1.RSD", nullptr, 0, 0},        {0x40b1, 25, "KO1.RSD", nullptr, 0, 0},
    {0x40b1, 25, "KO2.RSD", nullptr, 0, 0},         {0x40b1, 25, "KO3.RSD", nullptr, 0, 0},
    {0x40b1, 25, "KO4.RSD", nullptr, 0, 0},         {0x40b1, 25, "KO5.RSD", nullptr, 0, 0},
    {0x40b1, 25, "KO6.RSD", nullptr, 0, 0},         {0x40b1, 25, "KO7.RSD", nullptr, 0, 0},
    {0x40b1, 25, "KO8.RSD", nullptr, 0, 0},         {0x00b1, 25, "KEMU.RSD", nullptr, 0, 0},
    {0x2a39, 25, "BAKU1.TIM", "BAKU1.SPT", 0, 0},   {0x2a39, 25, nullptr, "JO_1.SPT", 0, 0},
    {0x2a39, 25, "HASSYA.TIM", "HASSYA.SPT", 0, 0}, {0x7c3c, 25, "KO-2.TIM", nullptr, 0, 0},
    {0x7c39, 25, "KO-2.TIM", nullptr, 0, 0},
};
// KO1 to KO8 are at positions 1 to 8, so here the number in the name equals the position. That
// holds because GAN1 stands in front of them at 0.
const fx_entry fx_special_reito_entries[] = {{"start_fx_reito", start_fx_reito}};
// Monster magic 95 has its single preload row here.
const fx_reach fx_special_reito_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 95, 0},
};
// 157 lies between the 156 of special/yami and the 158 of SPECIAL/KOUDAN1.
const int16_t fx_special_reito_preload[] = {157};

// SPECIAL/NAPARM
const render_file_entry fx_special_naparm_rows[] = {
    {0x00b1, 25, "MISA.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SINDOM2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SINDOM1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "BAKU11.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SENKOU1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "WA.RSD", nullptr, 0, 0},
    {0x2a39, 25, "NAPALM02.TIM", "HUNSYA.SPT", 0, 0},
    {0x2a39, 25, "NAPALM03.TIM", "KEMU11.SPT", 0, 0},
    {0x2a39, 25, "NAPALM02.TIM", "KEMU2.SPT", 0, 0},
    {0x2a39, 25, "NAPALM02.TIM", "KEMU3.SPT", 0, 0},
    {0x2a39, 25, "NAPALM01.TIM", "ENMAKU.SPT", 0, 0},
    {0x2a39, 25, "NAPALM02.TIM", "HAHEN1.SPT", 0, 0},
};
// Thirteen rows, one more than SPECIAL/ROKET: this list has SENKOU1.RSD at position 5. From there
// on the positions of the two modules are one apart, with WA at 6 here and 5 there.
const fx_entry fx_special_naparm_entries[] = {{"start_fx_naparm", start_fx_naparm}};
// Monster magic 107 and item 55 share the files. SPECIAL/ROKET, with its similar list, is wired to
// a monster magic alone.
const fx_reach fx_special_naparm_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 107, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 55, 0},
};
// 173 is reached from two kinds. Each kind has its own cell in the index, and both cells hold this
// number.
const int16_t fx_special_naparm_preload[] = {173};

// SPECIAL/ROKET
const render_file_entry fx_special_roket_rows[] = {
    {0x00b4, 25, "MISA.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SINDOM2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SINDOM1.RSD", nullptr, 0, 0},
    {0x00b1, 40, "BAKU11.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0x00b1, 25, "WA.RSD", nullptr, 0, 0},
    {0xaa39, 25, "ROCKET02.TIM", "HUNSYA.SPT", 0, 0},
    {0x2a39, 25, "ROCKET03.TIM", "KEMU11.SPT", 0, 0},
    {0xaa39, 25, "ROCKET02.TIM", "KEMU2.SPT", 0, 0},
    {0xaa39, 25, "ROCKET02.TIM", "KEMU3.SPT", 0, 0},
    {0x2a39, 25, "ROCKET01.TIM", "ENMAKU.SPT", 0, 0},
    {0xaa39, 25, "ROCKET02.TIM", "HAHEN1.SPT", 0, 0},
};
// The list has no SENKOU1 model, unlike SPECIAL/NAPARM, so HUNSYA is at position 6 and HAHEN1 at
// 11. Its BAKU11.RSD has 40 where the other module has 25.
const fx_entry fx_special_roket_entries[] = {{"start_fx_roket", start_fx_roket}};
// Monster magic 63 alone; the item in the sibling module, 55, doesn't lead here.
const fx_reach fx_special_roket_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 63, 0},
};
// 160 against 173 for the sibling. A shared row would let one loader replace the other.
const int16_t fx_special_roket_preload[] = {160};

// SPECIAL/KONA
const render_file_entry fx_special_kona_rows[] = {
    {0x00b4, 25, "HIKARI.RSD", nullptr, 0, 0},     {0x2a39, 25, "DOKU00.TIM", "DOKU1.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_A.SPT", 0, 0},       {0x2a39, 25, "DOKU02.TIM", "PINK.SPT", 0, 0},
    {0x2a39, 25, "DOKU01.TIM", "BAKU1.SPT", 0, 0},
};
// One model and four sprites. JO_A.SPT, at position 2, names no texture.
const fx_entry fx_special_kona_entries[] = {{"start_fx_kona", start_fx_kona}};
// Monster magic 111, next to the 110 of SPECIAL/RE_DO and the 112 of SPECIAL/PINK.
const fx_reach fx_special_kona_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 111, 0},
};
// Monster magic 111, 112 and 113 take 172, 171 and 169, so the falling order has a gap at 170,
// which belongs to monster magic 137.
const int16_t fx_special_kona_preload[] = {172};

// SPECIAL/SHOWER
const render_file_entry fx_special_shower_rows[] = {
    {0x00b1, 25, "hikari.rsd", nullptr, 0, 0},    {0x2a39, 25, "doku00.tim", "doku1.spt", 0, 0},
    {0x2a39, 25, "doku02.tim", "tama.spt", 0, 0}, {0x2a39, 25, "doku02.tim", "mizu.spt", 0, 0},
    {0x2a39, 25, nullptr, "jo_c01.spt", 0, 0},    {0x2a39, 25, "doku01.tim", "baku1.spt", 0, 0},
};
// Opens like SPECIAL/KONA, with a hikari model and the doku1 layout on doku00, and then goes its
// own way: the row without a texture is at 4 here and at 2 there.
const fx_entry fx_special_shower_entries[] = {{"start_fx_shower", start_fx_shower}};
// Monster magic 80 follows the 79 of SPECIAL/AWA2 and precedes the 81 of SPECIAL/CHIKASUI.
const fx_reach fx_special_shower_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 80, 0},
};
// Row 165 gets load_fx_shower; the two neighbouring ids have 131 and 130.
const int16_t fx_special_shower_preload[] = {165};

// SPECIAL/PINK
const render_file_entry fx_special_pink_rows[] = {
    {0x00b1, 25, "SUNA2.RSD", nullptr, 0, 0},     {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0x2a39, 1, "PINK00.TIM", "MARU.SPT", 0, 0},  {0x2a39, 25, "TAMA.TIM", "TAMA.SPT", 0, 0},
    {0x2a39, 1, "PINK00.TIM", "HEART.SPT", 0, 0}, {0x2a39, 25, "BAKU1.TIM", "BAKU1.SPT", 0, 0},
};
// The two rows with PINK00.TIM have a 1 where the remaining four rows have 25, and they aren't
// adjacent: they sit at positions 2 and 4.
const fx_entry fx_special_pink_entries[] = {{"start_fx_pink", start_fx_pink}};
// Monster magic 112 has one way in from here, its preload.
const fx_reach fx_special_pink_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 112, 0},
};
// At install the reach's 0 selects 171, which goes to the index cell of monster magic 112.
const int16_t fx_special_pink_preload[] = {171};

// SPECIAL/JAMMER2
const render_file_entry fx_special_jammer2_rows[] = {
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0x00b1, 25, "NIZI.RSD", nullptr, 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA1.SPT", 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA2.SPT", 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA3.SPT", 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA4.SPT", 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA5.SPT", 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA6.SPT", 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA7.SPT", 0, 0},
    {0x2a39, 25, "JAMMA01.TIM", "HIKARI1.SPT", 0, 0},
    {0x2a39, 25, "JAMMA01.TIM", "HIKARI2.SPT", 0, 0},
    {0x2a39, 25, "JAMMA01.TIM", "HIKARI3.SPT", 0, 0},
    {0x2a39, 25, "JAMMA03.TIM", "BAKU1.SPT", 0, 0},
    {0x2a39, 25, "JAMMA03.TIM", "BAKU2.SPT", 0, 0},
    {0x2a39, 25, "JAMMA03.TIM", "BAKU3.SPT", 0, 0},
    {0x2a39, 25, "JAMMA03.TIM", "BAKU4.SPT", 0, 0},
    {0x2a39, 25, "JAMMA03.TIM", "BAKU5.SPT", 0, 0},
    {0x2a39, 25, "JAMMA03.TIM", "BAKU6.SPT", 0, 0},
    {0x2a39, 25, "JAMMA03.TIM", "BAKU7.SPT", 0, 0},
};
// Nineteen rows. NIZI.RSD at position 1 isn't in SPECIAL/JAMMER, so ONPA1 is at 2 here and at 1
// there, and all later shared rows are one further on. Seven BAKU layouts on JAMMA03.TIM, at 12 to
// 18, complete the list.
const fx_entry fx_special_jammer2_entries[] = {{"start_fx_jammer2", start_fx_jammer2}};
// Monster magic 137, while the plain SPECIAL/JAMMER is 113.
const fx_reach fx_special_jammer2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 137, 0},
};
// 170 and 169 are the rows of the two jammers, in the order of their names.
const int16_t fx_special_jammer2_preload[] = {170};

// SPECIAL/JAMMER
const render_file_entry fx_special_jammer_rows[] = {
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA1.SPT", 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA2.SPT", 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA3.SPT", 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA4.SPT", 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA5.SPT", 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA6.SPT", 0, 0},
    {0x2a39, 25, "JAMMA00.TIM", "ONPA7.SPT", 0, 0},
    {0x2a39, 25, "JAMMA01.TIM", "HIKARI1.SPT", 0, 0},
    {0x2a39, 25, "JAMMA01.TIM", "HIKARI2.SPT", 0, 0},
    {0x2a39, 25, "JAMMA01.TIM", "HIKARI3.SPT", 0, 0},
};
// Eleven rows: one model, then ONPA1 to ONPA7 at 1 to 7, where the number equals the position, and
// HIKARI1 to HIKARI3 at 8 to 10. Adding the NIZI model of SPECIAL/JAMMER2 in front would end that.
const fx_entry fx_special_jammer_entries[] = {{"start_fx_jammer", start_fx_jammer}};
// Monster magic 113, preload only.
const fx_reach fx_special_jammer_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 113, 0},
};
// 169 follows the 168 of SPECIAL/HAKUGEK2.
const int16_t fx_special_jammer_preload[] = {169};

// SPECIAL/HAKUGEK2
const render_file_entry fx_special_hakugek2_rows[] = {
    {0x00b1, 25, "BOM.RSD", nullptr, 0, 0},       {0x00b1, 25, "COVER.RSD", nullptr, 0, 0},
    {0x00b1, 25, "WAKKA.RSD", nullptr, 0, 0},     {0x00b1, 25, "IMP.RSD", nullptr, 0, 0},
    {0x00b1, 25, "IMPACT.RSD", nullptr, 0, 0},    {0x2a39, 25, "GEKI01.TIM", "KAKERA.SPT", 0, 0},
    {0x2a39, 25, "GEKI01.TIM", "BALL.SPT", 0, 0}, {0x2a39, 25, "GEKI00.TIM", "DOKKAN.SPT", 0, 0},
};
// The eight names and their order are those of SPECIAL/HAKUGEK1. The five models have a leading
// value of 0x00b1 here and 0x40b1 there; the sprites are equal in both.
const fx_entry fx_special_hakugek2_entries[] = {{"start_fx_hakugek2", start_fx_hakugek2}};
// Monster magic 89 and item 54. The sibling has monster magic 88 and no item, so the item belongs
// to this variant.
const fx_reach fx_special_hakugek2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 89, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 54, 0},
};
// Both kinds resolve to 168, beside the sibling's 167.
const int16_t fx_special_hakugek2_preload[] = {168};

// SPECIAL/HAKUGEK1
const render_file_entry fx_special_hakugek1_rows[] = {
    {0x40b1, 25, "BOM.RSD", nullptr, 0, 0},       {0x40b1, 25, "COVER.RSD", nullptr, 0, 0},
    {0x40b1, 25, "WAKKA.RSD", nullptr, 0, 0},     {0x40b1, 25, "IMP.RSD", nullptr, 0, 0},
    {0x40b1, 25, "IMPACT.RSD", nullptr, 0, 0},    {0x2a39, 25, "GEKI01.TIM", "KAKERA.SPT", 0, 0},
    {0x2a39, 25, "GEKI01.TIM", "BALL.SPT", 0, 0}, {0x2a39, 25, "GEKI00.TIM", "DOKKAN.SPT", 0, 0},
};
// With file names equal to those of SPECIAL/HAKUGEK2, the folder is what keeps the two sets apart,
// so a wrong folder in the module table could load the other set without a missing name to show
// for it.
const fx_entry fx_special_hakugek1_entries[] = {{"start_fx_hakugek1", start_fx_hakugek1}};
// Monster magic 88 alone.
const fx_reach fx_special_hakugek1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 88, 0},
};
// 167, which with 168 keeps the pair in the order of their ids, 88 and 89.
const int16_t fx_special_hakugek1_preload[] = {167};

// SPECIAL/GAS
const render_file_entry fx_special_gas_rows[] = {
    {0x00b1, 25, "SOTO1.RSD", nullptr, 0, 0},       {0x00b1, 25, "SOTO2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO3.RSD", nullptr, 0, 0},       {0x00b1, 25, "SOTO4.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO5.RSD", nullptr, 0, 0},       {0x00b1, 25, "SOTO6.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO7.RSD", nullptr, 0, 0},       {0x00b1, 25, "SOTO8.RSD", nullptr, 0, 0},
    {0x2a39, 25, "GAS02.TIM", "HIKARI1.SPT", 0, 0}, {0x2a39, 25, nullptr, "JO_C05.SPT", 0, 0},
    {0x2a39, 25, "GAS03.TIM", "BAKU1.SPT", 0, 0},   {0x2a39, 25, "GAS02.TIM", "HASSYA1.SPT", 0, 0},
    {0x2a39, 25, "GAS02.TIM", "HAHEN.SPT", 0, 0},
};
// SOTO1 to SOTO8 take positions 0 to 7, then five sprites. HASSYA1 is at 11 and HAHEN at 12, the
// same places as in SPECIAL/KAEN, while 9 and 10 differ.
const fx_entry fx_special_gas_entries[] = {{"start_fx_gas", start_fx_gas}};
// Monster magic 108 comes after the 107 of SPECIAL/NAPARM and before the 109 of SPECIAL/SYAKU,
// with preload rows 173, 166 and 211 for the three.
const fx_reach fx_special_gas_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 108, 0},
};
// The install turns monster magic 108 into 166 and 166 into load_fx_gas.
const int16_t fx_special_gas_preload[] = {166};

// SPECIAL/JIBASIRI
const render_file_entry fx_special_jibasiri_rows[] = {
    {0x00b1, 25, "GEKI1.RSD", nullptr, 0, 0},     {0x00b1, 25, "BAKU11.RSD", nullptr, 0, 0},
    {0x2a39, 25, "JI01.TIM", "BAKU1.SPT", 0, 0},  {0x2a39, 25, nullptr, "KEMU1.SPT", 0, 0},
    {0x2a39, 25, "JI00.TIM", "HAHEN1.SPT", 0, 0}, {0x2a39, 25, nullptr, "KEMU1.SPT", 0, 0},
};
// KEMU1.SPT without a texture appears twice with equal values, at positions 3 and 5. Both count,
// so taking one out would shorten the list to five and, for the first, move HAHEN1 from 4 to 3.
const fx_entry fx_special_jibasiri_entries[] = {{"start_fx_jibasiri", start_fx_jibasiri}};
// Monster magic 66 lies between the 65 of SPECIAL/KYUU2 and the 67 of SPECIAL/JIBAKU2.
const fx_reach fx_special_jibasiri_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 66, 0},
};
// 164 here and 163 for SPECIAL/TELE, which serves monster magic 76.
const int16_t fx_special_jibasiri_preload[] = {164};

// SPECIAL/TELE
const render_file_entry fx_special_tele_rows[] = {
    {0x00b1, 25, "BAKU11.RSD", nullptr, 0, 0},      {0x00b1, 25, "TAMA.RSD", nullptr, 0, 0},
    {0x00b1, 25, "REZA.RSD", nullptr, 0, 0},        {0xaa39, 25, "TAIL02.TIM", "KOU1.SPT", 0, 0},
    {0xaa39, 25, "TAIL02.TIM", "HAHEN.SPT", 0, 0},  {0xaa39, 25, "TAIL02.TIM", "HIT11.SPT", 0, 0},
    {0xaa39, 25, "TAIL02.TIM", "HIT12.SPT", 0, 0},  {0xaa39, 25, "TAIL03.TIM", "ELEC1.SPT", 0, 0},
    {0xaa39, 25, "TAIL03.TIM", "ELEC2.SPT", 0, 0},  {0xaa39, 25, "TAIL02.TIM", "BAKU1.SPT", 0, 0},
    {0xaa39, 25, nullptr, "KEMU1.SPT", 0, 0},       {0xaa39, 25, "TAIL02.TIM", "HIBANA.SPT", 0, 0},
    {0xaa39, 25, "TAIL03.TIM", "KEMU11.SPT", 0, 0},
};
// Three models, then ten sprites, of which TAIL02.TIM serves six and TAIL03.TIM three; the
// remaining one, KEMU1 at position 10, has no texture.
const fx_entry fx_special_tele_entries[] = {{"start_fx_tele", start_fx_tele}};
// Monster magic 76 has no start row in this list.
const fx_reach fx_special_tele_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 76, 0},
};
// Since 163 is above 0 and the only item, the reach's 0 finds it and install_module accepts it.
const int16_t fx_special_tele_preload[] = {163};

// SPECIAL/DENGEKI
const render_file_entry fx_special_dengeki_rows[] = {
    {0xaa39, 25, "TOLBEX03.TIM", "GRAV_2.SPT", 0, 0},
    {0xaa39, 25, "TOLBEX01.TIM", "ELEC_4.SPT", 0, 0},
    {0xaa39, 25, "TOLBEX03.TIM", "GRAV_2.SPT", 0, 0},
};
// The first and third file rows are the same, GRAV_2.SPT on TOLBEX03.TIM. They hold positions 0
// and 2 with ELEC_4 between them, so removing the repeat would change the count from 3 to 2.
const fx_entry fx_special_dengeki_entries[] = {{"start_fx_dengeki", start_fx_dengeki}};
// Monster magic 115 is followed by 116 in SPECIAL/UTAGOE and 117 in SPECIAL/SAIKYO.
const fx_reach fx_special_dengeki_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 115, 0},
};
// 162 is one above the 161 of SPECIAL/NADARE, which serves monster magic 33.
const int16_t fx_special_dengeki_preload[] = {162};

// SPECIAL/KOUDAN2
const render_file_entry fx_special_koudan2_rows[] = {
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU1.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN03.TIM", "HOSI1.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN01.TIM", "WA1.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN01.TIM", "BOKASI.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU2.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU3.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU4.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU5.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU6.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU7.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU8.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU9.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU10.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN01.TIM", "WA2.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN02.TIM", "KOU1.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN02.TIM", "HIKARI1.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN02.TIM", "HIKARI2.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN02.TIM", "HIKARI3.SPT", 0, 0},
};
// Nineteen rows, the eighteen of SPECIAL/KOUDAN1 with KOU1.SPT put in at position 15. HIKARI1 to
// HIKARI3 are therefore at 16 to 18 here and at 15 to 17 there; the first fifteen rows agree.
const fx_entry fx_special_koudan2_entries[] = {{"start_fx_koudan2", start_fx_koudan2}};
// Monster magic 57. The first variant is monster magic 0.
const fx_reach fx_special_koudan2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 57, 0},
};
// 159 for the second variant, 158 for the first.
const int16_t fx_special_koudan2_preload[] = {159};

// SPECIAL/KOUDAN1
const render_file_entry fx_special_koudan1_rows[] = {
    {0x00b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU1.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN03.TIM", "HOSI1.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN01.TIM", "WA1.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN01.TIM", "BOKASI.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU2.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU3.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU4.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU5.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU6.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU7.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU8.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU9.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN00.TIM", "MARU10.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN01.TIM", "WA2.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN02.TIM", "HIKARI1.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN02.TIM", "HIKARI2.SPT", 0, 0},
    {0x2a39, 25, "KOUDAN02.TIM", "HIKARI3.SPT", 0, 0},
};
// Eighteen rows. MARU1 stands at position 1, away from MARU2 to MARU10, which run from 5 to 13, so
// MARU's number and its position aren't in step until the second.
const fx_entry fx_special_koudan1_entries[] = {{"start_fx_koudan1", start_fx_koudan1}};
// The first 0 after the kind is a real id, monster magic 0, and not a blank; the second is the
// position in the preload list. install_reach makes no exception for id 0.
const fx_reach fx_special_koudan1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 0, 0},
};
// Monster magic 0 resolves to 158. An id of 0 is fine here, but a preload row of 0 would be
// refused by install_module.
const int16_t fx_special_koudan1_preload[] = {158};

// special/yami
const render_file_entry fx_special_yami_rows[] = {
    {0x80b4, 25, "MISA1.RSD", nullptr, 0, 0},       {0x80b4, 25, "MISA2.RSD", nullptr, 0, 0},
    {0x80b4, 25, "MISA3.RSD", nullptr, 0, 0},       {0x80b4, 25, "MISA4.RSD", nullptr, 0, 0},
    {0x80b4, 25, "MISA5.RSD", nullptr, 0, 0},       {0x80b4, 25, "MISA6.RSD", nullptr, 0, 0},
    {0x80b4, 25, "MISA7.RSD", nullptr, 0, 0},       {0x80b4, 25, "MISA8.RSD", nullptr, 0, 0},
    {0x80b4, 25, "MISA9.RSD", nullptr, 0, 0},       {0x80b4, 25, "MISA10.RSD", nullptr, 0, 0},
    {0xaa39, 25, "YAMI00.TIM", "HUNSYA.SPT", 0, 0}, {0xaa39, 25, "YAMI00.TIM", "KEMU1.SPT", 0, 0},
    {0xaa39, 25, "YAMI03.TIM", "BAKU1.SPT", 0, 0},  {0xaa39, 25, "YAMI00.TIM", "HIT1.SPT", 0, 0},
};
// MISA1 to MISA10 are at positions 0 to 9, one less than their numbers, and four sprites follow.
// YAMI00.TIM serves three of the four.
const fx_entry fx_special_yami_entries[] = {{"start_fx_yami", start_fx_yami}};
// Monster magic 104 alone, before the 105 of SPECIAL/RENMISA.
const fx_reach fx_special_yami_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 104, 0},
};
// 156 follows the 155 of special/renbaku and the 154 of special/zenbaku.
const int16_t fx_special_yami_preload[] = {156};

// special/zenbaku
const render_file_entry fx_special_zenbaku_rows[] = {
    {0xaa39, 25, "BAKU1.TIM", "BAKU_1.SPT", 0, 0},
    {0xaa39, 25, "SMOKE_1.TIM", "SMOKE_1.SPT", 0, 0},
};
// The files are two sprites, and this one entry covers them for both a monster magic and an item.
const fx_entry fx_special_zenbaku_entries[] = {{"start_fx_zenbaku", start_fx_zenbaku}};
// Monster magic 93 and item 22, both by preload alone. In special/renbaku the neighbouring item,
// 21, also has a start row; item 22 has none here.
const fx_reach fx_special_zenbaku_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 93, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 22, 0},
};
// 154 is stored in two index cells, one for each kind.
const int16_t fx_special_zenbaku_preload[] = {154};

// SPECIAL/UTAGOE
const render_file_entry fx_special_utagoe_rows[] = {
    {0xaa39, 1, "ONPU1.TIM", "ONPU.SPT", 0, 0},
};
// A single sprite file, with a 1 where most of the other sprite rows have 25.
const fx_entry fx_special_utagoe_entries[] = {{"start_fx_utagoe", start_fx_utagoe}};
// Monster magic 116 has one row, and the module writes no start cell.
const fx_reach fx_special_utagoe_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 116, 0},
};
// 153 comes after the 152 of special/daisenp.
const int16_t fx_special_utagoe_preload[] = {153};

// special/daisenp
const render_file_entry fx_special_daisenp_rows[] = {
    {0xaa39, 25, "DAISENP.TIM", "DAISENP.SPT", 0, 0},
};
// Here the names count from 0, so they match the indices: start_fx_daisenp_0 is entry 0. In
// SPECIAL/PUNCH and SPECIAL/SHIELD the names count from 1 and are one ahead.
const fx_entry fx_special_daisenp_entries[] = {{"start_fx_daisenp_0", start_fx_daisenp_0},
                                               {"start_fx_daisenp_1", start_fx_daisenp_1}};
// Three ids for two entries: monster magic 85 and 86 and item 48. As these are preloads, there is
// no need for the numbers to match; all three want the same single file.
const fx_reach fx_special_daisenp_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 85, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 86, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 48, 0},
};
// The one 152 answers for all three ids above.
const int16_t fx_special_daisenp_preload[] = {152};

// special/ayasii
const render_file_entry fx_special_ayasii_rows[] = {
    {0xaa39, 25, "AYASII_1.TIM", "AYASII.SPT", 0, 0},
};
// One sprite file and one entry, so both counts in the module row come out as 1.
const fx_entry fx_special_ayasii_entries[] = {{"start_fx_ayasii", start_fx_ayasii}};
// Monster magic 77 goes between the 76 of SPECIAL/TELE and the 78 of special/turara.
const fx_reach fx_special_ayasii_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 77, 0},
};
// 151 for monster magic 77, against 163 and 141 for the ids on either side.
const int16_t fx_special_ayasii_preload[] = {151};

// special/heatbu
const render_file_entry fx_special_heatbu_rows[] = {
    {0xaa39, 25, "HEAT.TIM", "MAGIKAL.SPT", 0, 0},
};
// HEAT.TIM is paired with a layout of another name, MAGIKAL.SPT. The two names of a file row are
// independent, so both have to be given.
const fx_entry fx_special_heatbu_entries[] = {{"start_fx_heatbu", start_fx_heatbu}};
// Monster magic 102 is preloaded here and isn't started from this list.
const fx_reach fx_special_heatbu_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 102, 0},
};
// 150 begins the unbroken run up to 178, which this file's modules fill between them.
const int16_t fx_special_heatbu_preload[] = {150};

// SPECIAL/HIKARI3
const render_file_entry fx_special_hikari3_rows[] = {
    {0x2a39, 25, "HIKARI1.TIM", "HIKARI1.SPT", 0, 0},
    {0x2a39, 25, "HIT1.TIM", "HIT1.SPT", 0, 0},
};
// The three HIKARI modules have the same two file rows, name for name and number for number. What
// separates them is the folder, the loader and this entry.
const fx_entry fx_special_hikari3_entries[] = {{"start_fx_hikari3", start_fx_hikari3}};
// Monster magic 99 belongs to the third variant and 100 to the second, so the ids don't follow the
// numbers in the names.
const fx_reach fx_special_hikari3_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 99, 0},
};
// 147 for monster magic 99 and 146 for 100: the rows follow the names and run against the ids.
// Swapping them to look tidy would give each id the other's files.
const int16_t fx_special_hikari3_preload[] = {147};

// SPECIAL/HIKARI2
const render_file_entry fx_special_hikari2_rows[] = {
    {0x2a39, 25, "HIKARI1.TIM", "HIKARI1.SPT", 0, 0},
    {0x2a39, 25, "HIT1.TIM", "HIT1.SPT", 0, 0},
};
// Equal in its files to SPECIAL/HIKARI3, so an edit to one list should be weighed for the other
// two as well.
const fx_entry fx_special_hikari2_entries[] = {{"start_fx_hikari2", start_fx_hikari2}};
// Monster magic 100, the id after the third variant's 99.
const fx_reach fx_special_hikari2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 100, 0},
};
// 146 is the second variant's row; the first, SPECIAL/HIKARI, has 98.
const int16_t fx_special_hikari2_preload[] = {146};

// SPECIAL/WLASER
const render_file_entry fx_special_wlaser_rows[] = {
    {0x6a39, 25, "wlaser02.tim", "reza1.spt", 0, 0},
    {0x2a39, 25, "wlaser01.tim", "maru.spt", 0, 0},
    {0x2a39, 25, nullptr, "jo_c04.spt", 0, 0},
    {0x2a39, 25, "wlaser00.tim", "baku1.spt", 0, 0},
};
// Four sprites from three textures, with jo_c04 at position 2 naming none. The first row has a
// leading value of 0x6a39, the others 0x2a39.
const fx_entry fx_special_wlaser_entries[] = {{"start_fx_wlaser", start_fx_wlaser}};
// Monster magic 91, which falls between the 90 that SPECIAL/HAKAI preloads and the 93 of
// special/zenbaku.
const fx_reach fx_special_wlaser_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 91, 0},
};
// 140 follows the 139 of SPECIAL/HAKAI, as their ids 91 and 90 do.
const int16_t fx_special_wlaser_preload[] = {140};

// special/toboe2
const render_file_entry fx_special_toboe2_rows[] = {
    {0xc0b1, 25, "ONPA_11.RSD", nullptr, 0, 0},
    {0xc0b1, 25, "HIKARI.RSD", nullptr, 0, 0},
    {0xaa39, 25, "TOBOE00.TIM", "ONPA1.SPT", 0, 0},
};
// The model ONPA_11 and a similar one in SPECIAL/ONPA have the same name in different case. Each
// is read for its own module, so the spelling in one list doesn't bind the other.
const fx_entry fx_special_toboe2_entries[] = {{"start_fx_toboe2", start_fx_toboe2}};
// Monster magic 61 comes after the 60 of SPECIAL/DOKUEKI and before the 62 of SPECIAL/KAHUN.
const fx_reach fx_special_toboe2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 61, 0},
};
// 125 and 126 go to monster magic 61 and 62, in step with the ids.
const int16_t fx_special_toboe2_preload[] = {125};

// SPECIAL/MAGMA
const render_file_entry fx_special_magma_rows[] = {
    {0xaa39, 25, "CHIKA00.TIM", "MAGMA.SPT", 0, 0},
};
// The one file row is the same as in SPECIAL/MAGMA2; the two modules differ in folder, loader and
// entry.
const fx_entry fx_special_magma_entries[] = {{"start_fx_magma", start_fx_magma}};
// Monster magic 83, with 118 for the second variant.
const fx_reach fx_special_magma_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 83, 0},
};
// 134 here and 148 there. Both rows have to exist, because one row of the preload table holds one
// loader.
const int16_t fx_special_magma_preload[] = {134};

// SPECIAL/MAGMA2
const render_file_entry fx_special_magma2_rows[] = {
    {0xaa39, 25, "CHIKA00.TIM", "MAGMA.SPT", 0, 0},
};
// Has its own start function although its file list equals that of SPECIAL/MAGMA, so the two
// effects can differ in how they use the sprite.
const fx_entry fx_special_magma2_entries[] = {{"start_fx_magma2", start_fx_magma2}};
// Monster magic 118 lies between the 117 of SPECIAL/SAIKYO and the 119 of SPECIAL/TIMEDMG.
const fx_reach fx_special_magma2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 118, 0},
};
// No module in this file holds 149, the row after this one.
const int16_t fx_special_magma2_preload[] = {148};

// SPECIAL/ONSEN
const render_file_entry fx_special_onsen_rows[] = {
    {0xaa39, 1, "ONSEN.TIM", "ONSEN.SPT", 0, 0},
};
// One sprite row with a 1 in its second place, where SPECIAL/MAGMA has 25 for an otherwise similar
// row.
const fx_entry fx_special_onsen_entries[] = {{"start_fx_onsen", start_fx_onsen}};
// Monster magic 81 to 84 are four modules with few files: SPECIAL/CHIKASUI, this one at 82,
// SPECIAL/MAGMA and SPECIAL/KINZAN.
const fx_reach fx_special_onsen_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 82, 0},
};
// 133 for id 82 and 134 for id 83, but 130 for 81 and 129 for 84, so the four have no common
// offset.
const int16_t fx_special_onsen_preload[] = {133};

// SPECIAL/CHIKASUI
const render_file_entry fx_special_chikasui_rows[] = {
    {0x2a39, 25, "MIZU.TIM", "MIZU.SPT", 0, 0},
};
// A single sprite row; with row_count at 1, the module needs both the loader and this entry to
// count as built.
const fx_entry fx_special_chikasui_entries[] = {{"start_fx_chikasui", start_fx_chikasui}};
// Monster magic 81, by preload alone.
const fx_reach fx_special_chikasui_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 81, 0},
};
// 130 stands between the 129 of SPECIAL/KINZAN and the 131 of SPECIAL/AWA2.
const int16_t fx_special_chikasui_preload[] = {130};

// SPECIAL/KINZAN
const render_file_entry fx_special_kinzan_rows[] = {
    {0x2a39, 25, "COIN.TIM", "COIN.SPT", 0, 0},
    {0x2a3c, 25, "COIN.TIM", "COIN.SPT", 0, 0},
};
// Both file rows name COIN.TIM and COIN.SPT and differ only in the leading value, 0x2a39 against
// 0x2a3c. They are two rows and must stay two for the count to be right.
const fx_entry fx_special_kinzan_entries[] = {{"start_fx_kinzan", start_fx_kinzan}};
// Monster magic 84, next to the 85 and 86 of special/daisenp.
const fx_reach fx_special_kinzan_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 84, 0},
};
// Row 129 here is unrelated to monster magic 129, which SPECIAL/PUNCH preloads from row 304.
const int16_t fx_special_kinzan_preload[] = {129};

// SPECIAL/KAEN2
const render_file_entry fx_special_kaen2_rows[] = {
    {0x00b1, 25, "SOTO1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO4.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO5.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO6.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO7.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO8.RSD", nullptr, 0, 0},
    {0x2a39, 25, "KAEN202.TIM", "HASSYA1.SPT", 0, 0},
    {0x2a39, 25, "KAEN202.TIM", "HIKARI1.SPT", 0, 0},
    {0x2a39, 25, "KAEN202.TIM", "HIT1.SPT", 0, 0},
    {0x2a39, 25, "KAEN203.TIM", "BAKU1.SPT", 0, 0},
    {0x2a39, 25, "KAEN202.TIM", "HAHEN.SPT", 0, 0},
};
// Compared with SPECIAL/KAEN, the eight models agree, HASSYA1 has moved to the front of the
// sprites at position 8, and BAKU1 on KAEN203.TIM takes the place of the row without a texture.
// Both lists end with HAHEN at 12.
const fx_entry fx_special_kaen2_entries[] = {{"start_fx_kaen2", start_fx_kaen2}};
// Monster magic 58 has no start row here, whereas monster magic 1 in SPECIAL/KAEN has one.
const fx_reach fx_special_kaen2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 58, 0},
};
// 144, after the 143 of SPECIAL/KAEN.
const int16_t fx_special_kaen2_preload[] = {144};

// SPECIAL/DOKUEKI
const render_file_entry fx_special_dokueki_rows[] = {
    {0x2a39, 25, "DOKU1.TIM", "DOKU1.SPT", 0, 0},
    {0x2a39, 25, "BAKU1.TIM", "BAKU1.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_C03.SPT", 0, 0},
};
// Three sprites, the last without a texture. SPECIAL/DOKUFUKI also has a DOKU1.SPT, but on the
// texture DOKU00.TIM, so the two rows aren't interchangeable.
const fx_entry fx_special_dokueki_entries[] = {{"start_fx_dokueki", start_fx_dokueki}};
// Monster magic 60 alone, while SPECIAL/DOKUFUKI has 9 and 122.
const fx_reach fx_special_dokueki_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 60, 0},
};
// 119 follows that module's 118.
const int16_t fx_special_dokueki_preload[] = {119};

// SPECIAL/SMOG
const render_file_entry fx_special_smog_rows[] = {
    {0xaa39, 25, "SMOKE.TIM", "SMOKE.SPT", 0, 0},
    {0x2a39, 25, "SMOG03.TIM", "KEMU1.SPT", 0, 0},
    {0x2a39, 25, "BAKU1.TIM", "BAKU1.SPT", 0, 0},
    {0x2a39, 25, "SMOG03.TIM", "HIT1.SPT", 0, 0},
    {0x2a39, 25, "ELEHIT.TIM", "ELEHIT1.SPT", 0, 0},
    {0x2a39, 25, "ELEHIT.TIM", "ELEHIT2.SPT", 0, 0},
    {0x2a39, 25, "ELEHIT.TIM", "ELEHIT3.SPT", 0, 0},
    {0x2a39, 25, "ELEHIT.TIM", "ELEHIT4.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_C01.SPT", 0, 0},
    {0x3a39, 25, "KEMU1.TIM", nullptr, 0, 0},
};
// Ten rows, all sprites or textures. ELEHIT1 to ELEHIT4 share ELEHIT.TIM at positions 4 to 7, and
// KEMU1.TIM closes the list as a texture without a layout; the KEMU1 layout itself is at 1, on
// another texture.
const fx_entry fx_special_smog_entries[] = {{"start_fx_smog", start_fx_smog}};
// Monster magic 124 comes after the 123 of SPECIAL/KAHUN.
const fx_reach fx_special_smog_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 124, 0},
};
// The reach's last 0 picks 128, so that is what monster magic 124 finds in the index.
const int16_t fx_special_smog_preload[] = {128};

// SPECIAL/GEKI1
const render_file_entry fx_special_geki1_rows[] = {
    {0x00b1, 25, "GEKI1.RSD", nullptr, 0, 0},      {0x2a39, 25, "GEKI01.TIM", "BAKU1.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_C01.SPT", 0, 0},     {0x2a39, 25, "GEKI00.TIM", "HAHEN1.SPT", 0, 0},
    {0x2a39, 25, "GEKI00.TIM", "KEMU1.SPT", 0, 0},
};
// The list begins with a model and goes on with four sprites. KEMU1.SPT is on GEKI00.TIM here,
// whereas in SPECIAL/GEKI2 the same layout name comes without a texture.
const fx_entry fx_special_geki1_entries[] = {{"start_fx_geki1", start_fx_geki1}};
// Monster magic 24, followed by 25 for SPECIAL/GEKI2.
const fx_reach fx_special_geki1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 24, 0},
};
// 136 and 137 follow the ids 24 and 25 in order.
const int16_t fx_special_geki1_preload[] = {136};

// SPECIAL/NETU
const render_file_entry fx_special_netu_rows[] = {
    {0x00b1, 25, "wa.rsd", nullptr, 0, 0},           {0x00b1, 25, "netu1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi1.rsd", nullptr, 0, 0},        {0x00b1, 25, "uchi2.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi3.rsd", nullptr, 0, 0},        {0x00b1, 25, "uchi4.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi5.rsd", nullptr, 0, 0},        {0x00b1, 25, "uchi6.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi7.rsd", nullptr, 0, 0},        {0x00b1, 25, "uchi8.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi9.rsd", nullptr, 0, 0},        {0x00b1, 25, "uchi10.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi1.rsd", nullptr, 0, 0},         {0x00b4, 25, "isi2.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi3.rsd", nullptr, 0, 0},         {0x00b4, 25, "isi4.rsd", nullptr, 0, 0},
    {0x2a39, 25, "netsu03.tim", "hahen1.spt", 0, 0}, {0x2a39, 25, nullptr, "kemu1.spt", 0, 0},
    {0x2a39, 25, "netsu03.tim", "hikari.spt", 0, 0}, {0x2a39, 25, "netsu03.tim", "kage.spt", 0, 0},
};
// The twenty file rows are the same as those of SPECIAL/REIKI, including the netsu03.tim texture.
// uchi1 to uchi10 are at positions 2 to 11 and isi1 to isi4 at 12 to 15, in both.
const fx_entry fx_special_netu_entries[] = {{"start_fx_netu", start_fx_netu}};
// Monster magic 18 here and 98 in SPECIAL/REIKI.
const fx_reach fx_special_netu_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 18, 0},
};
// 135 against 145 for the twin, each with its own loader because the folders differ.
const int16_t fx_special_netu_preload[] = {135};

// SPECIAL/REIKI
const render_file_entry fx_special_reiki_rows[] = {
    {0x00b1, 25, "wa.rsd", nullptr, 0, 0},           {0x00b1, 25, "netu1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi1.rsd", nullptr, 0, 0},        {0x00b1, 25, "uchi2.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi3.rsd", nullptr, 0, 0},        {0x00b1, 25, "uchi4.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi5.rsd", nullptr, 0, 0},        {0x00b1, 25, "uchi6.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi7.rsd", nullptr, 0, 0},        {0x00b1, 25, "uchi8.rsd", nullptr, 0, 0},
    {0x00b1, 25, "uchi9.rsd", nullptr, 0, 0},        {0x00b1, 25, "uchi10.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi1.rsd", nullptr, 0, 0},         {0x00b4, 25, "isi2.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi3.rsd", nullptr, 0, 0},         {0x00b4, 25, "isi4.rsd", nullptr, 0, 0},
    {0x2a39, 25, "netsu03.tim", "hahen1.spt", 0, 0}, {0x2a39, 25, nullptr, "kemu1.spt", 0, 0},
    {0x2a39, 25, "netsu03.tim", "hikari.spt", 0, 0}, {0x2a39, 25, "netsu03.tim", "kage.spt", 0, 0},
};
// Matches SPECIAL/NETU in all twenty rows, so the difference between the two effects isn't in the
// file list but in the folder's contents or in this start function.
const fx_entry fx_special_reiki_entries[] = {{"start_fx_reiki", start_fx_reiki}};
// Monster magic 98, just before the 99 and 100 of the two later HIKARI modules.
const fx_reach fx_special_reiki_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 98, 0},
};
// 145, 147 and 146 go to monster magic 98, 99 and 100, so the last two are crossed.
const int16_t fx_special_reiki_preload[] = {145};

// SPECIAL/GEKI2
const render_file_entry fx_special_geki2_rows[] = {
    {0x00b1, 25, "GEKI2.RSD", nullptr, 0, 0},        {0x00b1, 25, "DOMU1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "DOMU2.RSD", nullptr, 0, 0},        {0x00b1, 25, "DOMU3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "DOMU4.RSD", nullptr, 0, 0},        {0x00b1, 25, "OKURI6.RSD", nullptr, 0, 0},
    {0x00b1, 25, "OKURI2.RSD", nullptr, 0, 0},       {0x00b1, 25, "OKURI3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "OKURI5.RSD", nullptr, 0, 0},       {0x00b1, 25, "ISI1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "ISI2.RSD", nullptr, 0, 0},         {0x00b1, 25, "ISI3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "ISI4.RSD", nullptr, 0, 0},         {0x00b1, 25, "BAKU1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "WA.RSD", nullptr, 0, 0},           {0x2a39, 25, nullptr, "KEMU1.SPT", 0, 0},
    {0x2a39, 25, "GEKI00.TIM", "HAHEN1.SPT", 0, 0},  {0x2a39, 25, "GEKI00.TIM", "HIBANA.SPT", 0, 0},
    {0x2a39, 25, "GEKI00.TIM", "HIKARI1.SPT", 0, 0}, {0x2a39, 25, nullptr, "JO_C01.SPT", 0, 0},
};
// Twenty rows, fifteen models and five sprites. The OKURI models are listed as 6, 2, 3 and 5, at
// positions 5 to 8, so the numbers in the names can't be used to count positions.
const fx_entry fx_special_geki2_entries[] = {{"start_fx_geki2", start_fx_geki2}};
// Monster magic 25, by preload alone.
const fx_reach fx_special_geki2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 25, 0},
};
// 137 is followed by 139, as no module in this file uses 138.
const int16_t fx_special_geki2_preload[] = {137};

// SPECIAL/AWA2
const render_file_entry fx_special_awa2_rows[] = {
    {0x00b1, 25, "SUNA2.RSD", nullptr, 0, 0},
    {0x2a39, 25, "AWA.TIM", "MARU.SPT", 0, 0},
    {0x2a39, 25, "AWA.TIM", "BAKU1.SPT", 0, 0},
    {0x3a39, 25, "MIZU_1.TIM", nullptr, 0, 0},
};
// A model named SUNA2.RSD is also listed by SPECIAL/KAHUN, SPECIAL/PINK and SPECIAL/SUNA, in each
// case as the first row of their own folder. MIZU_1.TIM closes this list without a layout.
const fx_entry fx_special_awa2_entries[] = {{"start_fx_awa2", start_fx_awa2}};
// Monster magic 79 comes between the 78 of special/turara and the 80 of SPECIAL/SHOWER.
const fx_reach fx_special_awa2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 79, 0},
};
// The index cell of monster magic 79 receives 131.
const int16_t fx_special_awa2_preload[] = {131};

// SPECIAL/KAHUN
const render_file_entry fx_special_kahun_rows[] = {
    {0x00b1, 25, "SUNA2.RSD", nullptr, 0, 0},
    {0x2a39, 25, "KAFUN03.TIM", "BAKU1.SPT", 0, 0},
    {0x2a39, 25, "KAFUN01.TIM", "KEMU.SPT", 0, 0},
};
// The names count from 0 and agree with the indices. Both functions must be set, or load_fx_kahun
// isn't installed for either id.
const fx_entry fx_special_kahun_entries[] = {{"start_fx_kahun_0", start_fx_kahun_0},
                                             {"start_fx_kahun_1", start_fx_kahun_1}};
// Monster magic 62 and 123 are far apart but share the files. The 0 at the end is right for both,
// even though there are two entries.
const fx_reach fx_special_kahun_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 62, 0},
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 123, 0},
};
// One row, 126, for both ids.
const int16_t fx_special_kahun_preload[] = {126};

// SPECIAL/HUBUKI
const render_file_entry fx_special_hubuki_rows[] = {
    {0x40b1, 25, "HUBUKI1.RSD", nullptr, 0, 0},
    {0x40b1, 25, "KOURI4.RSD", nullptr, 0, 0},
    {0x6a39, 25, "KEMU1.TIM", "KEMU1.SPT", 0, 0},
    {0x6a39, 25, "BAKU1.TIM", "BAKU1.SPT", 0, 0},
};
// All four leading values have the 0x4000 bit that the similar HUBUKI1.RSD row in SPECIAL/COLD1
// lacks, so a row taken from one list has to be adjusted for the other.
const fx_entry fx_special_hubuki_entries[] = {{"start_fx_hubuki", start_fx_hubuki}};
// Monster magic 59 follows the 58 of SPECIAL/KAEN2; SPECIAL/COLD1 is monster magic 8.
const fx_reach fx_special_hubuki_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 59, 0},
};
// 120 begins a run in which 120 to 128 are each taken by a module of this file.
const int16_t fx_special_hubuki_preload[] = {120};

// SPECIAL/NOZAN
const render_file_entry fx_special_nozan_rows[] = {
    {0x00b1, 25, "nozan.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soto1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "domu1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soko.rsd", nullptr, 0, 0},
    {0x2a39, 25, "northe03.tim", "hosi.spt", 0, 0},
    {0x2a39, 25, nullptr, "jo_c03.spt", 0, 0},
    {0x2a39, 25, "northe01.tim", "elehit1.spt", 0, 0},
    {0x2a39, 25, "northe01.tim", "elehit2.spt", 0, 0},
    {0x2a39, 25, "northe01.tim", "elehit3.spt", 0, 0},
    {0x2a39, 25, "northe01.tim", "elehit4.spt", 0, 0},
    {0x2a39, 25, "northe00.tim", "baku1.spt", 0, 0},
};
// Laid out like SPECIAL/SAZAN, with eleven rows in matching positions: the module's own model at
// 0, soto1, domu1 and soko at 1 to 3, then seven sprites. The textures are northe here and southe
// there, and the row without a texture is jo_c03 here and jo_c01 there.
const fx_entry fx_special_nozan_entries[] = {{"start_fx_nozan", start_fx_nozan}};
// Monster magic 68, where SPECIAL/SAZAN is 29.
const fx_reach fx_special_nozan_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 68, 0},
};
// 123, next to the 122 of SPECIAL/SAZAN.
const int16_t fx_special_nozan_preload[] = {123};

// SPECIAL/SAZAN
const render_file_entry fx_special_sazan_rows[] = {
    {0x00b4, 25, "sazan.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soto1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "domu1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soko.rsd", nullptr, 0, 0},
    {0x2a39, 25, "southe03.tim", "hosi.spt", 0, 0},
    {0x2a39, 25, nullptr, "jo_c01.spt", 0, 0},
    {0x2a39, 25, "southe01.tim", "elehit1.spt", 0, 0},
    {0x2a39, 25, "southe01.tim", "elehit2.spt", 0, 0},
    {0x2a39, 25, "southe01.tim", "elehit3.spt", 0, 0},
    {0x2a39, 25, "southe01.tim", "elehit4.spt", 0, 0},
    {0x2a39, 25, "southe00.tim", "baku1.spt", 0, 0},
};
// The model at position 0 has the leading value 0x00b4, where nozan.rsd has 0x00b1 in the matching
// list, so the first row isn't just a change of name.
const fx_entry fx_special_sazan_entries[] = {{"start_fx_sazan", start_fx_sazan}};
// Monster magic 29 alone.
const fx_reach fx_special_sazan_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 29, 0},
};
// 122 is the preload row; monster magic 122 is a different matter and belongs to SPECIAL/DOKUFUKI.
const int16_t fx_special_sazan_preload[] = {122};

// SPECIAL/SCORP
const render_file_entry fx_special_scorp_rows[] = {
    {0x00b1, 25, "SARCHI2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SARCHI33.RSD", nullptr, 0, 0},
    {0xaa39, 25, "HIT1.TIM", "HIT11.SPT", 0, 0},
    {0xaa39, 25, "BAKU1.TIM", "BAKU11.SPT", 0, 0},
};
// Two models and two sprites. The names HIT11 and BAKU11 also occur in SPECIAL/FROG and
// SPECIAL/SEKIKA, there with a leading value of 0x2a39 and here with 0xaa39.
const fx_entry fx_special_scorp_entries[] = {{"start_fx_scorp", start_fx_scorp}};
// Monster magic 75 lies between the 74 of SPECIAL/MIZUFUKI and the 76 of SPECIAL/TELE.
const fx_reach fx_special_scorp_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 75, 0},
};
// 124 here has nothing to do with monster magic 124, which SPECIAL/SMOG serves from row 128.
const int16_t fx_special_scorp_preload[] = {124};

// SPECIAL/KUEISA
const render_file_entry fx_special_kueisa_rows[] = {
    {0x00b1, 25, "kueisa.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soto1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soto2.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soto3.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soto4.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soto5.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soto6.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soto7.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soto8.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soto9.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soto10.rsd", nullptr, 0, 0},
    {0x00b1, 25, "elec1.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi1.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi2.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi3.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi4.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi5.rsd", nullptr, 0, 0},
    {0x00b4, 25, "isi6.rsd", nullptr, 0, 0},
    {0x00b1, 25, "baku1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "soko1.rsd", nullptr, 0, 0},
    {0x2a39, 25, "quasar03.tim", "hikari1.spt", 0, 0},
    {0x2a39, 25, "quasar03.tim", "wa.spt", 0, 0},
    {0x2a39, 25, "quasar03.tim", "maru1.spt", 0, 0},
    {0x2a39, 25, "quasar03.tim", "bimu1.spt", 0, 0},
    {0x2a39, 25, "quasar03.tim", "bimu2.spt", 0, 0},
    {0x2a39, 25, nullptr, "jo_c01.spt", 0, 0},
};
// Twenty-six rows. soto1 to soto10 are at positions 1 to 10, so their numbers equal their
// positions; isi1 to isi6 follow elec1 at 12 to 17. Five of the six sprites share quasar03.tim.
const fx_entry fx_special_kueisa_entries[] = {{"start_fx_kueisa", start_fx_kueisa}};
// Monster magic 32, with one preload row. SPECIAL/CLUB2 lists many of the same model names but is
// monster magic 53.
const fx_reach fx_special_kueisa_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 32, 0},
};
// Row 121 gets load_fx_kueisa, and the cell of monster magic 32 points at it.
const int16_t fx_special_kueisa_preload[] = {121};

// SPECIAL/TUNAMI
const render_file_entry fx_special_tunami_rows[] = {
    {0x2a39, 25, "BAKU1.TIM", "BAKU1.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_C03.SPT", 0, 0},
    {0x7a3c, 25, "1.TIM", nullptr, 0, 0},
    {0x7a39, 25, "1.TIM", nullptr, 0, 0},
};
// The last two rows are 1.TIM with 0x7a3c and then 0x7a39, the reverse of SPECIAL/GESUI1. Position
// 2 therefore means a different row in each of these two modules.
const fx_entry fx_special_tunami_entries[] = {{"start_fx_tunami", start_fx_tunami}};
// Monster magic 26 alone, where SPECIAL/GESUI1 has two ids and two entries.
const fx_reach fx_special_tunami_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 26, 0},
};
// 127 here, 182 for SPECIAL/GESUI1.
const int16_t fx_special_tunami_preload[] = {127};

// SPECIAL/OIL
const render_file_entry fx_special_oil_rows[] = {
    {0x00b1, 25, "mizu.rsd", nullptr, 0, 0},      {0x00b1, 25, "1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "2.rsd", nullptr, 0, 0},         {0x00b1, 25, "3.rsd", nullptr, 0, 0},
    {0x00b1, 25, "4.rsd", nullptr, 0, 0},         {0x00b1, 25, "5.rsd", nullptr, 0, 0},
    {0x00b1, 25, "6.rsd", nullptr, 0, 0},         {0x00b1, 25, "7.rsd", nullptr, 0, 0},
    {0x00b1, 25, "8.rsd", nullptr, 0, 0},         {0x2a39, 25, "oil02.tim", "oil1.spt", 0, 0},
    {0x2a39, 25, "oil03.tim", "baku1.spt", 0, 0}, {0x2a39, 25, "oil03.tim", "hit1.spt", 0, 0},
};
// The models 1.rsd to 8.rsd are at the positions their names give, since mizu.rsd takes 0. The
// three sprites follow at 9 to 11.
const fx_entry fx_special_oil_entries[] = {{"start_fx_oil", start_fx_oil}};
// Monster magic 15 falls between the 14 of SPECIAL/KIENGIRI and the 16 of SPECIAL/HIKARI.
const fx_reach fx_special_oil_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 15, 0},
};
// 117 for monster magic 15; monster magic 117 itself is SPECIAL/SAIKYO's.
const int16_t fx_special_oil_preload[] = {117};

// SPECIAL/COLD1
const render_file_entry fx_special_cold1_rows[] = {
    {0x00b1, 25, "HUBUKI1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "KOURI.RSD", nullptr, 0, 0},
    {0x2a39, 25, "BAKU1.TIM", "BAKU1.SPT", 0, 0},
};
// Two models and a sprite, close in its names to SPECIAL/HUBUKI, which has a fourth file and
// different leading values.
const fx_entry fx_special_cold1_entries[] = {{"start_fx_cold1", start_fx_cold1}};
// Monster magic 8 has a preload row here. The start cell set aside for id 8 in
// install_effect_modules is of another kind, MAGIC_TYPE, and isn't affected.
const fx_reach fx_special_cold1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 8, 0},
};
// 114 is taken by monster magic 8 and 115 by monster magic 40 in SPECIAL/ATMIC.
const int16_t fx_special_cold1_preload[] = {114};

// SPECIAL/SUMI
const render_file_entry fx_special_sumi_rows[] = {
    {0xaa39, 25, "sumi_a00.tim", "sumi.spt", 0, 0},
    {0xaa39, 25, "sumi_a00.tim", "hit1.spt", 0, 0},
    {0xaa39, 25, "sumi_a01.tim", "hit21.spt", 0, 0},
    {0xaa39, 25, "sumi_a01.tim", "hit22.spt", 0, 0},
    {0xaa39, 25, "sumi_a01.tim", "hit23.spt", 0, 0},
    {0xaa39, 25, "sumi_a01.tim", "hit24.spt", 0, 0},
};
// The names count from 0, in step with the indices. Six sprite rows on two textures serve both:
// sumi_a00.tim for the first two and sumi_a01.tim for the other four.
const fx_entry fx_special_sumi_entries[] = {{"start_fx_sumi_0", start_fx_sumi_0},
                                            {"start_fx_sumi_1", start_fx_sumi_1}};
// Monster magic 21 and item 58, one for each kind. Both rows end in 0, which is the position of
// 105 below and doesn't say which of the two entries either id plays.
const fx_reach fx_special_sumi_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 21, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 58, 0},
};
// Since both kinds find 105, a change of this number moves the files of the item and the monster
// magic together.
const int16_t fx_special_sumi_preload[] = {105};

// SPECIAL/NONOSI
const render_file_entry fx_special_nonosi_rows[] = {
    {0x00b4, 25, "MOZI1.RSD", nullptr, 0, 0},         {0x00b4, 25, "MOZI2.RSD", nullptr, 0, 0},
    {0x00b4, 25, "MOZI3.RSD", nullptr, 0, 0},         {0x00b4, 25, "MOZI4.RSD", nullptr, 0, 0},
    {0x00b4, 25, "MOZI5.RSD", nullptr, 0, 0},         {0x00b1, 60, "WA.RSD", nullptr, 0, 0},
    {0x2a39, 25, "HASSYA1.TIM", "HASSYA1.SPT", 0, 0}, {0x2a39, 25, nullptr, "JO_C04.SPT", 0, 0},
};
// MOZI1 to MOZI5 at positions 0 to 4, the WA model at 5, which has 60 where the others have 25,
// and two sprites.
const fx_entry fx_special_nonosi_entries[] = {{"start_fx_nonosi", start_fx_nonosi}};
// Monster magic 10 follows the 9 that SPECIAL/DOKUFUKI preloads.
const fx_reach fx_special_nonosi_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 10, 0},
};
// 116, one below the 117 of SPECIAL/OIL.
const int16_t fx_special_nonosi_preload[] = {116};

// SPECIAL/ATMIC
const render_file_entry fx_special_atmic_rows[] = {
    {0x00b1, 25, "ZIMEN.RSD", nullptr, 0, 0},
    {0x00b1, 25, "kueisa.RSD", nullptr, 0, 0},
    {0x00b1, 25, "soto1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO4.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO5.RSD", nullptr, 0, 0},
    {0x00b1, 25, "DOMU.RSD", nullptr, 0, 0},
    {0x00b1, 25, "DOSOTO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOKO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "UCHIA.RSD", nullptr, 0, 0},
    {0x00b1, 25, "UCHIB.RSD", nullptr, 0, 0},
    {0x00b1, 25, "KEMU.RSD", nullptr, 0, 0},
    {0x2a39, 25, "ATOMIC00.TIM", "A.SPT", 0, 0},
    {0x2a39, 25, "ATOMIC03.TIM", "ELEC1.SPT", 0, 0},
    {0x2a39, 25, "ATOMIC03.TIM", "ELEC2.SPT", 0, 0},
    {0x2a39, 25, "ATOMIC03.TIM", "HIKARI11.SPT", 0, 0},
    {0x2a39, 25, "ATOMIC03.TIM", "HIKARI12.SPT", 0, 0},
    {0x2a39, 25, "ATOMIC03.TIM", "HIKARI2.SPT", 0, 0},
    {0x2a39, 25, "ATOMIC00.TIM", "ELECBI.SPT", 0, 0},
    {0x2a39, 25, "ATOMIC03.TIM", "MARU.SPT", 0, 0},
    {0x2a39, 25, "ATOMIC01.TIM", "HIT1.SPT", 0, 0},
    {0x2a39, 25, "ATOMIC01.TIM", "HIT2.SPT", 0, 0},
    {0x2a39, 25, "ATOMIC01.TIM", "HIT3.SPT", 0, 0},
    {0x2a39, 25, "ATOMIC01.TIM", "HIT4.SPT", 0, 0},
    {0x2a39, 25, "ATOMIC02.TIM", "BAKU1.SPT", 0, 0},
};
// Twenty-six rows, thirteen models and thirteen sprites. kueisa and soto1 to SOTO5 are here at
// positions 1 to 6, one further than in SPECIAL/KUEISA, because ZIMEN.RSD comes first.
const fx_entry fx_special_atmic_entries[] = {{"start_fx_atmic", start_fx_atmic}};
// Monster magic 40, after the 39 of SPECIAL/TRIANGLE.
const fx_reach fx_special_atmic_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 40, 0},
};
// 115 and 110 serve monster magic 40 and 39, so the order agrees but the distance doesn't.
const int16_t fx_special_atmic_preload[] = {115};

// SPECIAL/TRIANGLE
const render_file_entry fx_special_triangle_rows[] = {
    {0x00b1, 25, "eletri1.rsd", nullptr, 0, 0},  {0x00b1, 25, "eletri2.rsd", nullptr, 0, 0},
    {0x00b1, 25, "eletri3.rsd", nullptr, 0, 0},  {0x00b1, 25, "eletri4.rsd", nullptr, 0, 0},
    {0x00b1, 25, "eletri5.rsd", nullptr, 0, 0},  {0x00b1, 25, "eletri6.rsd", nullptr, 0, 0},
    {0x00b1, 25, "tri.rsd", nullptr, 0, 0},      {0x00b1, 25, "kaku.rsd", nullptr, 0, 0},
    {0x00b1, 25, "hikari.rsd", nullptr, 0, 0},   {0x00b1, 25, "elec1.rsd", nullptr, 0, 0},
    {0x00b1, 25, "elec2.rsd", nullptr, 0, 0},    {0x00b1, 25, "elec3.rsd", nullptr, 0, 0},
    {0x00b1, 25, "elec4.rsd", nullptr, 0, 0},    {0x2a39, 25, "tri01.tim", "hit1.spt", 0, 0},
    {0x2a39, 25, "tri01.tim", "hit2.spt", 0, 0}, {0x2a39, 25, "tri01.tim", "hit3.spt", 0, 0},
    {0x2a39, 25, "tri01.tim", "hit4.spt", 0, 0}, {0x2a39, 25, nullptr, "jo_c01.spt", 0, 0},
    {0x2a39, 25, "tri02.tim", "t_1.spt", 0, 0},  {0x2a39, 25, "tri02.tim", "t_2.spt", 0, 0},
    {0x2a39, 25, "tri01.tim", "kou.spt", 0, 0},
};
// Thirteen models at 0 to 12 and eight sprites at 13 to 20. tri01.tim is used for hit1 to hit4 and
// again for the last row, kou, with three other rows in between.
const fx_entry fx_special_triangle_entries[] = {{"start_fx_triangle", start_fx_triangle}};
// Monster magic 39 comes after the 38 of SPECIAL/B_2.
const fx_reach fx_special_triangle_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 39, 0},
};
// The preload row 110 isn't the monster magic 110 of SPECIAL/RE_DO, which uses row 210.
const int16_t fx_special_triangle_preload[] = {110};

// SPECIAL/MISAIRU
const render_file_entry fx_special_misairu_rows[] = {
    {0x00b4, 25, "MISAIRU.RSD", nullptr, 0, 0},
    {0x2a39, 25, "MISSIL00.TIM", "HUNSYA.SPT", 0, 0},
    {0x2a39, 25, "MISSIL00.TIM", "KEMU1.SPT", 0, 0},
    {0x2a39, 25, "MISSIL02.TIM", "BAKU1.SPT", 0, 0},
};
// MISAIRU.RSD has a leading value of 0x00b4 here and 0x00b1 in SPECIAL/RENMISA, where it is also
// the first row.
const fx_entry fx_special_misairu_entries[] = {{"start_fx_misairu", start_fx_misairu}};
// Monster magic 19 has the single missile module, and SPECIAL/RENMISA has monster magic 105.
const fx_reach fx_special_misairu_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 19, 0},
};
// 102 follows the 101 of SPECIAL/B_2 and precedes the 103 of SPECIAL/KAMA.
const int16_t fx_special_misairu_preload[] = {102};

// SPECIAL/HARRIER
const render_file_entry fx_special_harrier_rows[] = {
    {0x00b1, 25, "HARIR1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HARIR2.RSD", nullptr, 0, 0},
    {0x2a39, 25, "HARRIE00.TIM", "BAKU1.SPT", 0, 0},
    {0x2a39, 25, "HARRIE01.TIM", "ELEC1.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_C01.SPT", 0, 0},
    {0x2a39, 25, "HARRIE02.TIM", "HASSYA.SPT", 0, 0},
};
// Two models and four sprites, with a separate texture for each sprite except JO_C01 at position
// 4, which names none.
const fx_entry fx_special_harrier_entries[] = {{"start_fx_harrier", start_fx_harrier}};
// Monster magic 44 comes after the 43 of SPECIAL/HO_DEN; 45 has no module in this file.
const fx_reach fx_special_harrier_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 44, 0},
};
// Monster magic 44 becomes 112 in the index, and 112 is where load_fx_harrier is put.
const int16_t fx_special_harrier_preload[] = {112};

// SPECIAL/KAMA2
const render_file_entry fx_special_kama2_rows[] = {
    {0x00b4, 25, "KAMA2.RSD", nullptr, 0, 0},      {0x2a39, 25, "KAMA03.TIM", "HASSYA1.SPT", 0, 0},
    {0x2a39, 25, "KAMA00.TIM", "HIT11.SPT", 0, 0}, {0x2a39, 25, "KAMA00.TIM", "HIT12.SPT", 0, 0},
    {0x2a39, 25, "KAMA00.TIM", "HIT21.SPT", 0, 0}, {0x2a39, 25, "KAMA00.TIM", "HIT22.SPT", 0, 0},
    {0x2a39, 25, "KAMA01.TIM", "HIT31.SPT", 0, 0},
};
const fx_entry fx_special_kama2_entries[] = {{"start_fx_kama2", start_fx_kama2}};
// Monster magic 56, with 34 for SPECIAL/KAMA.
const fx_reach fx_special_kama2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 56, 0},
};
// 106 here and 103 for the first variant; 104 and 105 between them belong to other modules.
const int16_t fx_special_kama2_preload[] = {106};

// SPECIAL/KAMA
const render_file_entry fx_special_kama_rows[] = {
    {0x00b4, 25, "KAMA1.RSD", nullptr, 0, 0},      {0x2a39, 25, "KAMA03.TIM", "HASSYA.SPT", 0, 0},
    {0x2a39, 25, "KAMA00.TIM", "HIT11.SPT", 0, 0}, {0x2a39, 25, "KAMA00.TIM", "HIT12.SPT", 0, 0},
    {0x2a39, 25, "KAMA00.TIM", "HIT21.SPT", 0, 0}, {0x2a39, 25, "KAMA00.TIM", "HIT22.SPT", 0, 0},
    {0x2a39, 25, "KAMA01.TIM", "HIT31.SPT", 0, 0},
};
// One model and six sprites on three textures: KAMA03 for the first, KAMA00 for the four HIT1 and
// HIT2 layouts and KAMA01 for HIT31.
const fx_entry fx_special_kama_entries[] = {{"start_fx_kama", start_fx_kama}};
// Monster magic 34 lies between the 33 of SPECIAL/NADARE and the 35 of SPECIAL/KONOHA.
const fx_reach fx_special_kama_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 34, 0},
};
// The 0 in the reach picks this 103, and the module's single entry isn't consulted for it.
const int16_t fx_special_kama_preload[] = {103};

// SPECIAL/JIBAKU1
const render_file_entry fx_special_jibaku1_rows[] = {
    {0x2a39, 25, "ZIBAKU1.TIM", "ZIBAKU1.SPT", 0, 0},
};
// One sprite file, against the eleven rows of SPECIAL/JIBAKU2. Despite the names, the two have no
// file name in common.
const fx_entry fx_special_jibaku1_entries[] = {{"start_fx_jibaku1", start_fx_jibaku1}};
// Monster magic 28 is preloaded; monster magic 67, in SPECIAL/JIBAKU2, is started as well.
const fx_reach fx_special_jibaku1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 28, 0},
};
// 107 and 142 are the rows of the two JIBAKU modules.
const int16_t fx_special_jibaku1_preload[] = {107};

// SPECIAL/B_2
const render_file_entry fx_special_b_2_rows[] = {
    {0x00b1, 25, "WA.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SENKOU1.RSD", nullptr, 0, 0},
    {0x00b1, 20, "ENE.RSD", nullptr, 0, 0},
    {0x00b1, 25, "ENESOTO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TAMA2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "MOTO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "SOTO.RSD", nullptr, 0, 0},
    {0x00b1, 25, "NETU1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HONOU1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "UCHI1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "UCHI2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "UCHI3.RSD", nullptr, 0, 0},
    {0x00b1, 25, "UCHI4.RSD", nullptr, 0, 0},
    {0x00b1, 25, "UCHI5.RSD", nullptr, 0, 0},
    {0x00b1, 25, "UCHI6.RSD", nullptr, 0, 0},
    {0x00b1, 25, "UCHI7.RSD", nullptr, 0, 0},
    {0x00b1, 25, "UCHI8.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HIKARI1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "HIKARI2.RSD", nullptr, 0, 0},
    {0x2a39, 25, "BLASTE03.TIM", "KOU.SPT", 0, 0},
    {0x2a39, 25, "BLASTE03.TIM", "BAKU2.SPT", 0, 0},
    {0x2a39, 25, "BLASTE02.TIM", "BAKU1.SPT", 0, 0},
};
// Twenty-three rows: ten models, UCHI1 to UCHI8 at positions 10 to 17, two HIKARI models and three
// sprites. BAKU2 comes before BAKU1, at 21 and 22, so those two don't follow their numbers.
const fx_entry fx_special_b_2_entries[] = {{"start_fx_b_2", start_fx_b_2}};
// Monster magic 38 alone, next to the 37 of special/yuwaku, whose row is 100.
const fx_reach fx_special_b_2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 38, 0},
};
// 100 and 101 follow the ids 37 and 38, and so does no more than that: 39 goes to 110.
const int16_t fx_special_b_2_preload[] = {101};

// SPECIAL/KYUU2
const render_file_entry fx_special_kyuu2_rows[] = {
    {0x00b1, 25, "kyuu.rsd", nullptr, 0, 0},        {0x2a39, 25, "q_shu02.tim", "kira1.spt", 0, 0},
    {0x2a39, 25, "q_shu02.tim", "kira2.spt", 0, 0}, {0x2a39, 25, "q_shu03.tim", "titama.spt", 0, 0},
    {0x2a39, 25, "q_shu01.tim", "hit1.spt", 0, 0},
};
// The layouts and their order are those of SPECIAL/KYUU; the textures are q_shu here and q_kets
// there. As positions agree, it is the texture names that have to be kept apart.
const fx_entry fx_special_kyuu2_entries[] = {{"start_fx_kyuu2", start_fx_kyuu2}};
// Monster magic 65 and item 42. SPECIAL/KYUU has monster magic 23 and item 41, so the items are
// neighbours and the monster magics aren't.
const fx_reach fx_special_kyuu2_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 65, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 42, 0},
};
// 108 for the second variant and 104 for the first, shared in each case by the two kinds.
const int16_t fx_special_kyuu2_preload[] = {108};

// SPECIAL/KYUU
const render_file_entry fx_special_kyuu_rows[] = {
    {0x00b1, 25, "kyuu.rsd", nullptr, 0, 0},
    {0x2a39, 25, "q_kets02.tim", "kira1.spt", 0, 0},
    {0x2a39, 25, "q_kets02.tim", "kira2.spt", 0, 0},
    {0x2a39, 25, "q_kets03.tim", "titama.spt", 0, 0},
    {0x2a39, 25, "q_kets01.tim", "hit1.spt", 0, 0},
};
// Three of the four sprite textures are different files, as kira1 and kira2 share q_kets02.tim at
// positions 1 and 2.
const fx_entry fx_special_kyuu_entries[] = {{"start_fx_kyuu", start_fx_kyuu}};
// Item 41 and monster magic 23 are preloaded together, with no start row for either in this list.
const fx_reach fx_special_kyuu_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 23, 0},
    {FX_AT_PRELOAD, ITEM_TYPE, 41, 0},
};
// Both index cells hold 104, so the files are found by either kind.
const int16_t fx_special_kyuu_preload[] = {104};

// SPECIAL/OSEN
const render_file_entry fx_special_osen_rows[] = {
    {0x40b1, 25, "OKURI2.RSD", nullptr, 0, 0},
    {0x2a39, 25, "OSEN_A02.TIM", "KEMU2.SPT", 0, 0},
    {0x2a39, 25, "OSEN_A03.TIM", "BAKU1.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_C01.SPT", 0, 0},
    {0x2a39, 25, "OSEN_A02.TIM", "HIGE.SPT", 0, 0},
    {0x2a39, 25, "OSEN_A01.TIM", "OSEN.SPT", 0, 0},
    {0x3a39, 25, "OSEN_A02.TIM", nullptr, 0, 0},
};
// Seven rows. OSEN_A02.TIM is named three times: with KEMU2 at position 1, with HIGE at 4, and at
// 6 with no layout and the leading value 0x3a39.
const fx_entry fx_special_osen_entries[] = {{"start_fx_osen", start_fx_osen}};
// Monster magic 20 lies between the 19 of SPECIAL/MISAIRU and the 21 of SPECIAL/SUMI.
const fx_reach fx_special_osen_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 20, 0},
};
// Row 109 belongs here, while monster magic 109 is SPECIAL/SYAKU's and uses row 211.
const int16_t fx_special_osen_preload[] = {109};

// SPECIAL/SUNA
const render_file_entry fx_special_suna_rows[] = {
    {0x80b1, 25, "SUNA2.RSD", nullptr, 0, 0},   {0xaa39, 25, "HIT1.TIM", "HIT1.SPT", 0, 0},
    {0xaa39, 25, "HIT1.TIM", "HIT2.SPT", 0, 0}, {0xaa39, 25, "HIT1.TIM", "HIT3.SPT", 0, 0},
    {0xaa39, 25, "HIT1.TIM", "HIT4.SPT", 0, 0},
};
// One model and the layouts HIT1 to HIT4 at positions 1 to 4, so number and position agree; all
// four are on HIT1.TIM.
const fx_entry fx_special_suna_entries[] = {{"start_fx_suna", start_fx_suna}};
// Monster magic 12 comes between the 11 of SPECIAL/ONPA and the 13 of special/sander, and of the
// three only 13 has a start row.
const fx_reach fx_special_suna_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 12, 0},
};
// The table cell at 96 gets load_fx_suna, provided the entry above isn't null.
const int16_t fx_special_suna_preload[] = {96};

// SPECIAL/KONOHA
const render_file_entry fx_special_konoha_rows[] = {
    {0x00b1, 25, "KONOHA1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "KONOHA2.RSD", nullptr, 0, 0},
    {0x00b1, 25, "KONOHA3.RSD", nullptr, 0, 0},
};
// Three models and no sprites; KONOHA1 is at position 0, so the names are one ahead of the
// positions.
const fx_entry fx_special_konoha_entries[] = {{"start_fx_konoha", start_fx_konoha}};
// Monster magic 35 precedes the 36 of SPECIAL/RAKU, which shares its files with a limit; this one
// is for the monster magic alone.
const fx_reach fx_special_konoha_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 35, 0},
};
// 95 is the preload row, not to be taken for monster magic 95, which SPECIAL/REITO serves.
const int16_t fx_special_konoha_preload[] = {95};

// SPECIAL/ITO
const render_file_entry fx_special_ito_rows[] = {
    {0x2a39, 25, "HIT1.TIM", "HIT1.SPT", 0, 0},
    {0x2a39, 25, "HIT1.TIM", "HIT2.SPT", 0, 0},
    {0x2a39, 25, nullptr, "JO_C03.SPT", 0, 0},
    {0x2a39, 25, "ITO1.TIM", "ITO1.SPT", 0, 0},
};
// HIT1 and HIT2 share a texture, JO_C03 has none, and ITO1 comes last at position 3 although it
// gives the module its name.
const fx_entry fx_special_ito_entries[] = {{"start_fx_ito", start_fx_ito}};
// Monster magic 2 is preloaded here without a start row, unlike monster magic 1 in SPECIAL/KAEN.
const fx_reach fx_special_ito_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 2, 0},
};
// Rows 97, 98 and 99 go to monster magic 2, 16 and 5.
const int16_t fx_special_ito_preload[] = {97};

// SPECIAL/HIKARI
const render_file_entry fx_special_hikari_rows[] = {
    {0x2a39, 25, "HIKARI1.TIM", "HIKARI1.SPT", 0, 0},
    {0x2a39, 25, "HIT1.TIM", "HIT1.SPT", 0, 0},
};
// The first of the three HIKARI modules with the same two file rows. Each has a function of its
// own, so replacing one leaves the other two as they are.
const fx_entry fx_special_hikari_entries[] = {{"start_fx_hikari", start_fx_hikari}};
// Monster magic 16, where the later variants have 100 and 99.
const fx_reach fx_special_hikari_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 16, 0},
};
// 98 is far from the 146 and 147 of the other two.
const int16_t fx_special_hikari_preload[] = {98};

// special/yuwaku
const render_file_entry fx_special_yuwaku_rows[] = {
    {0x80b1, 25, "SOTO.RSD", nullptr, 0, 0},
    {0x80b1, 25, "HARTO.RSD", nullptr, 0, 0},
    {0x80b1, 25, "HARTO1.RSD", nullptr, 0, 0},
    {0x80b1, 25, "HARTO2.RSD", nullptr, 0, 0},
    {0x80b1, 25, "HARTO3.RSD", nullptr, 0, 0},
    {0x80b1, 25, "HARTO4.RSD", nullptr, 0, 0},
    {0x80b1, 25, "HARTO5.RSD", nullptr, 0, 0},
    {0x80b1, 25, "HARTO6.RSD", nullptr, 0, 0},
    {0xaa39, 25, "YUWAKU03.TIM", "KIRA2.SPT", 0, 0},
    {0xaa39, 25, "YUWAKU03.TIM", "KIRA3.SPT", 0, 0},
    {0xaa39, 25, "YUWAKU03.TIM", "KIRA4.SPT", 0, 0},
    {0xaa39, 25, "YUWAKU03.TIM", "KIRA5.SPT", 0, 0},
    {0xaa39, 25, "YUWAKU02.TIM", "HIT1.SPT", 0, 0},
};
// HARTO1 to HARTO6 are at positions 2 to 7, after SOTO and the plain HARTO. The KIRA layouts begin
// with 2, at position 8, so there is no KIRA1 to look for in this list.
const fx_entry fx_special_yuwaku_entries[] = {{"start_fx_yuwaku", start_fx_yuwaku}};
// Monster magic 37 lies between the 36 of SPECIAL/RAKU and the 38 of SPECIAL/B_2.
const fx_reach fx_special_yuwaku_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 37, 0},
};
// The install checks that 100 is above 0 and below EFFECT_PRELOAD_ROWS and then stores
// load_fx_yuwaku there.
const int16_t fx_special_yuwaku_preload[] = {100};

// SPECIAL/MGBEAM
const render_file_entry fx_special_mgbeam_rows[] = {
    {0x00b1, 25, "GAN1.RSD", nullptr, 0, 0},
    {0xaa39, 25, "HIT1.TIM", "HIT1.SPT", 0, 0x8000},
    {0x2a39, 25, "HASSYA.TIM", "HASSYA.SPT", 0, 0},
};
// The HIT1 row is the one in this file with a last value other than 0, namely 0x8000. It is easily
// lost when a row is copied from another module, where the pair of zeros is the rule.
const fx_entry fx_special_mgbeam_entries[] = {{"start_fx_mgbeam", start_fx_mgbeam}};
// Monster magic 22 comes between the 21 of SPECIAL/SUMI and the 23 of SPECIAL/KYUU.
const fx_reach fx_special_mgbeam_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 22, 0},
};
// 92 follows the 91 of SPECIAL/TANE and precedes the 93 of special/tan.
const int16_t fx_special_mgbeam_preload[] = {92};

// SPECIAL/SARCHI
const render_file_entry fx_special_sarchi_rows[] = {
    {0x00b1, 25, "sarchi.rsd", nullptr, 0, 0},
    {0x00b1, 25, "sarchi2.rsd", nullptr, 0, 0},
    {0xaa39, 25, "hit1.tim", "hit11.spt", 0, 0},
    {0xaa39, 25, "hit1.tim", "hit12.spt", 0, 0},
};
const fx_entry fx_special_sarchi_entries[] = {{"start_fx_sarchi", start_fx_sarchi}};
// Monster magic 17 is reached here by preload; SPECIAL/SCORP is monster magic 75.
const fx_reach fx_special_sarchi_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 17, 0},
};
// 89 for this module and 124 for SPECIAL/SCORP.
const int16_t fx_special_sarchi_preload[] = {89};

// SPECIAL/ONPA
const render_file_entry fx_special_onpa_rows[] = {
    {0x00b1, 25, "onpa_11.rsd", nullptr, 0, 0},
    {0x2a39, 25, nullptr, "jo_c04.spt", 0, 0},
};
// One model and a layout without a texture, so no row of this module names a texture.
const fx_entry fx_special_onpa_entries[] = {{"start_fx_onpa", start_fx_onpa}};
// Monster magic 11 alone. The related special/toboe2 is monster magic 61.
const fx_reach fx_special_onpa_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 11, 0},
};
// 87 is the first row of a run up to 137 that the modules of this file fill without a gap.
const int16_t fx_special_onpa_preload[] = {87};

// SPECIAL/KIENGIRI
const render_file_entry fx_special_kiengiri_rows[] = {
    {0x00b1, 25, "KIEN.RSD", nullptr, 0, 0},       {0xaa39, 25, "KIEN00.TIM", "HIT11.SPT", 0, 0},
    {0xaa39, 25, "KIEN00.TIM", "HIT12.SPT", 0, 0}, {0xaa39, 25, "KIEN00.TIM", "HIT21.SPT", 0, 0},
    {0xaa39, 25, "KIEN00.TIM", "HIT22.SPT", 0, 0}, {0xaa39, 25, "KIEN01.TIM", "HIT31.SPT", 0, 0},
    {0xaa39, 25, "KIEN01.TIM", "HIT32.SPT", 0, 0}, {0xaa39, 25, "KIEN01.TIM", "HASSYA.SPT", 0, 0},
};
// One model and seven sprites on two textures, KIEN00.TIM for positions 1 to 4 and KIEN01.TIM for
// 5 to 7.
const fx_entry fx_special_kiengiri_entries[] = {{"start_fx_kiengiri", start_fx_kiengiri}};
// Monster magic 14 follows the 13 of special/sander but, unlike it, has no start row.
const fx_reach fx_special_kiengiri_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 14, 0},
};
// 94 leads to load_fx_kiengiri for monster magic 14.
const int16_t fx_special_kiengiri_preload[] = {94};

// special/tan
const render_file_entry fx_special_tan_rows[] = {
    {0xaa39, 25, "TAN00.TIM", "TAN2.SPT", 0, 0},
    {0xaa39, 25, "TAN00.TIM", "HIT1.SPT", 0, 0},
};
// Two layouts on one texture, TAN00.TIM. With one entry and one preload row, this is close to the
// smallest form a module here takes.
const fx_entry fx_special_tan_entries[] = {{"start_fx_tan", start_fx_tan}};
// Monster magic 3 lies between the 2 of SPECIAL/ITO and the 4 of SPECIAL/REZA1, and all three are
// preload only.
const fx_reach fx_special_tan_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 3, 0},
};
// 93, 97 and 21 serve monster magic 3, 2 and 4, so these low ids have no common order in the
// table.
const int16_t fx_special_tan_preload[] = {93};

// SPECIAL/TIMEDMG
const render_file_entry fx_special_timedmg_rows[] = {
    {0x6a39, 25, "TIMEDMG.TIM", "HARI.SPT", 0, 0},
    {0x6a39, 25, "TIMEDMG.TIM", "TAMA.SPT", 0, 0},
};
// HARI.SPT and TAMA.SPT share TIMEDMG.TIM. HARI here is a layout, while SPECIAL/HARI is a module
// of its own with models of that name.
const fx_entry fx_special_timedmg_entries[] = {{"start_fx_timedmg", start_fx_timedmg}};
// Monster magic 119 comes between the 118 of SPECIAL/MAGMA2 and the 120 of special/korosi.
const fx_reach fx_special_timedmg_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 119, 0},
};
// 48 lies outside the run that begins at 87, and so do the 46, 21 and 16 of three other modules
// here. Rows between them aren't named in this file, which doesn't make them free, since the other
// families' tables fill the same preload table.
const int16_t fx_special_timedmg_preload[] = {48};

// SPECIAL/UZUMAKI
const render_file_entry fx_special_uzumaki_rows[] = {
    {0x00b1, 25, "TORNADO1.RSD", nullptr, 0, 0},
    {0x00b1, 25, "TORNADO2.RSD", nullptr, 0, 0},
    {0x2a39, 25, "TORNAD00.TIM", "LINE.SPT", 0, 0},
};
// Two models and one sprite; the sprite's texture has a shortened name, TORNAD00.TIM, which has to
// be kept as it is.
const fx_entry fx_special_uzumaki_entries[] = {{"start_fx_uzumaki", start_fx_uzumaki}};
// Monster magic 103 falls between the 102 of special/heatbu and the 104 of special/yami.
const fx_reach fx_special_uzumaki_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 103, 0},
};
// The value 46 is a preload row. Monster magic 46 is the first spade card and leads to row 195.
const int16_t fx_special_uzumaki_preload[] = {46};

// SPECIAL/REZA1
const render_file_entry fx_special_reza1_rows[] = {
    {0x2a39, 25, "LASER01.TIM", "MARU.SPT", 0, 0},
    {0x2a39, 25, "LASER00.TIM", "HIT1.SPT", 0, 0},
    {0x7a39, 25, "LASER02.TIM", nullptr, 0, 0},
};
// The third file, LASER02.TIM, has no layout and a leading value of 0x7a39; the two before it have
// both names and 0x2a39.
const fx_entry fx_special_reza1_entries[] = {{"start_fx_reza1", start_fx_reza1}};
// Monster magic 4, while SPECIAL/REZA2 has 5 together with a start row.
const fx_reach fx_special_reza1_reach[] = {
    {FX_AT_PRELOAD, MONSTERMAG_TYPE, 4, 0},
};
// 21 here is a row of effect_preload_table and has no link to monster magic 21 or item 21, which
// other modules of this file serve.
const int16_t fx_special_reza1_preload[] = {21};

} // namespace

// Ties each folder to its five lists and its loader. The order counts: install_effect_modules goes
// through the families in turn, this one last, and a later module overwrites a cell that an
// earlier one has filled. Two forms are mixed: in the braced rows the loader stands fifth, after
// the row count, while fx_module_of takes it as its last argument and is given the arrays without
// their sizes. The sizes in braces are constants, so they fit int32_t without a narrowing error.
// Folders keep their own case, since fx_find_module compares exactly.
const fx_module fx_enemy_modules[] = {
    fx_module_of("SPECIAL/KEMU1", FX_ENEMY, fx_special_kemu1_rows, fx_special_kemu1_entries,
                 fx_special_kemu1_reach, fx_special_kemu1_preload, load_fx_kemu1),
    fx_module_of("SPECIAL/DOKUFUKI", FX_ENEMY, fx_special_dokufuki_rows,
                 fx_special_dokufuki_entries, fx_special_dokufuki_reach,
                 fx_special_dokufuki_preload, load_fx_dokufuki),
    fx_module_of("SPECIAL/HAKAI", FX_ENEMY, fx_special_hakai_rows, fx_special_hakai_entries,
                 fx_special_hakai_reach, fx_special_hakai_preload, load_fx_hakai),
    fx_module_of("special/renbaku", FX_ENEMY, fx_special_renbaku_rows, fx_special_renbaku_entries,
                 fx_special_renbaku_reach, fx_special_renbaku_preload, load_fx_renbaku),
    fx_module_of("SPECIAL/HARI", FX_ENEMY, fx_special_hari_rows, fx_special_hari_entries,
                 fx_special_hari_reach, fx_special_hari_preload, load_fx_hari),
    fx_module_of("SPECIAL/TANE", FX_ENEMY, fx_special_tane_rows, fx_special_tane_entries,
                 fx_special_tane_reach, fx_special_tane_preload, load_fx_tane),
    fx_module_of("SPECIAL/MIZU", FX_ENEMY, fx_special_mizu_rows, fx_special_mizu_entries,
                 fx_special_mizu_reach, fx_special_mizu_preload, load_fx_mizu),
    {"SPECIAL/JIBAKU2", FX_ENEMY, fx_special_jibaku2_rows, std::size(fx_special_jibaku2_rows),
     load_fx_jibaku2, fx_special_jibaku2_entries, std::size(fx_special_jibaku2_entries),
     fx_special_jibaku2_reach, std::size(fx_special_jibaku2_reach), fx_special_jibaku2_preload,
     std::size(fx_special_jibaku2_preload)},
    {"special/sander", FX_ENEMY, fx_special_sander_rows, std::size(fx_special_sander_rows),
     load_fx_sander, fx_special_sander_entries, std::size(fx_special_sander_entries),
     fx_special_sander_reach, std::size(fx_special_sander_reach), fx_special_sander_preload,
     std::size(fx_special_sander_preload)},
    {"SPECIAL/BAKYU", FX_ENEMY, fx_special_bakyu_rows, std::size(fx_special_bakyu_rows),
     load_fx_bakyu, fx_special_bakyu_entries, std::size(fx_special_bakyu_entries),
     fx_special_bakyu_reach, std::size(fx_special_bakyu_reach), fx_special_bakyu_preload,
     std::size(fx_special_bakyu_preload)},
    {"SPECIAL/REZA2", FX_ENEMY, fx_special_reza2_rows, std::size(fx_special_reza2_rows),
     load_fx_reza2, fx_special_reza2_entries, std::size(fx_special_reza2_entries),
     fx_special_reza2_reach, std::size(fx_special_reza2_reach), fx_special_reza2_preload,
     std::size(fx_special_reza2_preload)},
    {"SPECIAL/KAEN", FX_ENEMY, fx_special_kaen_rows, std::size(fx_special_kaen_rows), load_fx_kaen,
     fx_special_kaen_entries, std::size(fx_special_kaen_entries), fx_special_kaen_reach,
     std::size(fx_special_kaen_reach), fx_special_kaen_preload, std::size(fx_special_kaen_preload)},
    {"special/turara", FX_ENEMY, fx_special_turara_rows, std::size(fx_special_turara_rows),
     load_fx_turara, fx_special_turara_entries, std::size(fx_special_turara_entries),
     fx_special_turara_reach, std::size(fx_special_turara_reach), fx_special_turara_preload,
     std::size(fx_special_turara_preload)},
    {"SPECIAL/RAKU", FX_ENEMY, fx_special_raku_rows, std::size(fx_special_raku_rows), load_fx_raku,
     fx_special_raku_entries, std::size(fx_special_raku_entries), fx_special_raku_reach,
     std::size(fx_special_raku_reach), fx_special_raku_preload, std::size(fx_special_raku_preload)},
    {"WEAPON/WEAPON2", FX_ENEMY, fx_weapon_weapon2_rows, std::size(fx_weapon_weapon2_rows),
     load_fx_weapon2, fx_weapon_weapon2_entries, std::size(fx_weapon_weapon2_entries),
     fx_weapon_weapon2_reach, std::size(fx_weapon_weapon2_reach), fx_weapon_weapon2_preload,
     std::size(fx_weapon_weapon2_preload)},
    {"SUMMON/LASTBOSS", FX_ENEMY, fx_summon_lastboss_rows, std::size(fx_summon_lastboss_rows),
     load_fx_lastboss, fx_summon_lastboss_entries, std::size(fx_summon_lastboss_entries),
     fx_summon_lastboss_reach, std::size(fx_summon_lastboss_reach), fx_summon_lastboss_preload,
     std::size(fx_summon_lastboss_preload)},
    {"SPECIAL/LASBOSS1", FX_ENEMY, fx_special_lasboss1_rows, std::size(fx_special_lasboss1_rows),
     load_fx_lasboss1, fx_special_lasboss1_entries, std::size(fx_special_lasboss1_entries),
     fx_special_lasboss1_reach, std::size(fx_special_lasboss1_reach), fx_special_lasboss1_preload,
     std::size(fx_special_lasboss1_preload)},
    {"weapon/weapon1", FX_ENEMY, fx_weapon_weapon1_rows, std::size(fx_weapon_weapon1_rows),
     load_fx_weapon1, fx_weapon_weapon1_entries, std::size(fx_weapon_weapon1_entries),
     fx_weapon_weapon1_reach, std::size(fx_weapon_weapon1_reach), fx_weapon_weapon1_preload,
     std::size(fx_weapon_weapon1_preload)},
    {"SPECIAL/TOSEKI", FX_ENEMY, fx_special_toseki_rows, std::size(fx_special_toseki_rows),
     load_fx_toseki, fx_special_toseki_entries, std::size(fx_special_toseki_entries),
     fx_special_toseki_reach, std::size(fx_special_toseki_reach), fx_special_toseki_preload,
     std::size(fx_special_toseki_preload)},
    {"SPECIAL/MAGEND", FX_ENEMY, fx_special_magend_rows, std::size(fx_special_magend_rows),
     load_fx_magend, fx_special_magend_entries, std::size(fx_special_magend_entries),
     fx_special_magend_reach, std::size(fx_special_magend_reach), fx_special_magend_preload,
     std::size(fx_special_magend_preload)},
    {"SPECIAL/PUNCH", FX_ENEMY, fx_special_punch_rows, std::size(fx_special_punch_rows),
     load_fx_punch, fx_special_punch_entries, std::size(fx_special_punch_entries),
     fx_special_punch_reach, std::size(fx_special_punch_reach), fx_special_punch_preload,
     std::size(fx_special_punch_preload)},
    {"weapon/s_nova", FX_ENEMY, fx_weapon_s_nova_rows, std::size(fx_weapon_s_nova_rows),
     load_fx_s_nova, fx_weapon_s_nova_entries, std::size(fx_weapon_s_nova_entries),
     fx_weapon_s_nova_reach, std::size(fx_weapon_s_nova_reach), fx_weapon_s_nova_preload,
     std::size(fx_weapon_s_nova_preload)},
    {"weapon/kel_u", FX_ENEMY, fx_weapon_kel_u_rows, std::size(fx_weapon_kel_u_rows), load_fx_kel_u,
     fx_weapon_kel_u_entries, std::size(fx_weapon_kel_u_entries), fx_weapon_kel_u_reach,
     std::size(fx_weapon_kel_u_reach), fx_weapon_kel_u_preload, std::size(fx_weapon_kel_u_preload)},
    {"weapon/weapon4", FX_ENEMY, fx_weapon_weapon4_rows, std::size(fx_weapon_weapon4_rows),
     load_fx_weapon4, fx_weapon_weapon4_entries, std::size(fx_weapon_weapon4_entries),
     fx_weapon_weapon4_reach, std::size(fx_weapon_weapon4_reach), fx_weapon_weapon4_preload,
     std::size(fx_weapon_weapon4_preload)},
    {"weapon/beam1", FX_ENEMY, fx_weapon_beam1_rows, std::size(fx_weapon_beam1_rows), load_fx_beam1,
     fx_weapon_beam1_entries, std::size(fx_weapon_beam1_entries), fx_weapon_beam1_reach,
     std::size(fx_weapon_beam1_reach), fx_weapon_beam1_preload, std::size(fx_weapon_beam1_preload)},
    {"weapon/weapon3", FX_ENEMY, fx_weapon_weapon3_rows, std::size(fx_weapon_weapon3_rows),
     load_fx_weapon3, fx_weapon_weapon3_entries, std::size(fx_weapon_weapon3_entries),
     fx_weapon_weapon3_reach, std::size(fx_weapon_weapon3_reach), fx_weapon_weapon3_preload,
     std::size(fx_weapon_weapon3_preload)},
    {"SPECIAL/SPADE1", FX_ENEMY, fx_special_spade1_rows, std::size(fx_special_spade1_rows),
     load_fx_spade1, fx_special_spade1_entries, std::size(fx_special_spade1_entries),
     fx_special_spade1_reach, std::size(fx_special_spade1_reach), fx_special_spade1_preload,
     std::size(fx_special_spade1_preload)},
    {"special/heart1", FX_ENEMY, fx_special_heart1_rows, std::size(fx_special_heart1_rows),
     load_fx_heart1, fx_special_heart1_entries, std::size(fx_special_heart1_entries),
     fx_special_heart1_reach, std::size(fx_special_heart1_reach), fx_special_heart1_preload,
     std::size(fx_special_heart1_preload)},
    {"SPECIAL/club1", FX_ENEMY, fx_special_club1_rows, std::size(fx_special_club1_rows),
     load_fx_club1, fx_special_club1_entries, std::size(fx_special_club1_entries),
     fx_special_club1_reach, std::size(fx_special_club1_reach), fx_special_club1_preload,
     std::size(fx_special_club1_preload)},
    {"SPECIAL/DIA1", FX_ENEMY, fx_special_dia1_rows, std::size(fx_special_dia1_rows), load_fx_dia1,
     fx_special_dia1_entries, std::size(fx_special_dia1_entries), fx_special_dia1_reach,
     std::size(fx_special_dia1_reach), fx_special_dia1_preload, std::size(fx_special_dia1_preload)},
    {"special/joker1", FX_ENEMY, fx_special_joker1_rows, std::size(fx_special_joker1_rows),
     load_fx_joker1, fx_special_joker1_entries, std::size(fx_special_joker1_entries),
     fx_special_joker1_reach, std::size(fx_special_joker1_reach), fx_special_joker1_preload,
     std::size(fx_special_joker1_preload)},
    {"SPECIAL/SPADE2", FX_ENEMY, fx_special_spade2_rows, std::size(fx_special_spade2_rows),
     load_fx_spade2, fx_special_spade2_entries, std::size(fx_special_spade2_entries),
     fx_special_spade2_reach, std::size(fx_special_spade2_reach), fx_special_spade2_preload,
     std::size(fx_special_spade2_preload)},
    {"special/heart2", FX_ENEMY, fx_special_heart2_rows, std::size(fx_special_heart2_rows),
     load_fx_heart2, fx_special_heart2_entries, std::size(fx_special_heart2_entries),
     fx_special_heart2_reach, std::size(fx_special_heart2_reach), fx_special_heart2_preload,
     std::size(fx_special_heart2_preload)},
    {"SPECIAL/CLUB2", FX_ENEMY, fx_special_club2_rows, std::size(fx_special_club2_rows),
     load_fx_club2, fx_special_club2_entries, std::size(fx_special_club2_entries),
     fx_special_club2_reach, std::size(fx_special_club2_reach), fx_special_club2_preload,
     std::size(fx_special_club2_preload)},
    {"SPECIAL/DIA2", FX_ENEMY, fx_special_dia2_rows, std::size(fx_special_dia2_rows), load_fx_dia2,
     fx_special_dia2_entries, std::size(fx_special_dia2_entries), fx_special_dia2_reach,
     std::size(fx_special_dia2_reach), fx_special_dia2_preload, std::size(fx_special_dia2_preload)},
    {"special/joker2", FX_ENEMY, fx_special_joker2_rows, std::size(fx_special_joker2_rows),
     load_fx_joker2, fx_special_joker2_entries, std::size(fx_special_joker2_entries),
     fx_special_joker2_reach, std::size(fx_special_joker2_reach), fx_special_joker2_preload,
     std::size(fx_special_joker2_preload)},
    {"SPECIAL/TYOKYU", FX_ENEMY, fx_special_tyokyu_rows, std::size(fx_special_tyokyu_rows),
     load_fx_tyokyu, fx_special_tyokyu_entries, std::size(fx_special_tyokyu_entries),
     fx_special_tyokyu_reach, std::size(fx_special_tyokyu_reach), fx_special_tyokyu_preload,
     std::size(fx_special_tyokyu_preload)},
    {"SPECIAL/SYAKU", FX_ENEMY, fx_special_syaku_rows, std::size(fx_special_syaku_rows),
     load_fx_syaku, fx_special_syaku_entries, std::size(fx_special_syaku_entries),
     fx_special_syaku_reach, std::size(fx_special_syaku_reach), fx_special_syaku_preload,
     std::size(fx_special_syaku_preload)},
    {"SPECIAL/RE_DO", FX_ENEMY, fx_special_re_do_rows, std::size(fx_special_re_do_rows),
     load_fx_re_do, fx_special_re_do_entries, std::size(fx_special_re_do_entries),
     fx_special_re_do_reach, std::size(fx_special_re_do_reach), fx_special_re_do_preload,
     std::size(fx_special_re_do_preload)},
    {"SPECIAL/HADOHO", FX_ENEMY, fx_special_hadoho_rows, std::size(fx_special_hadoho_rows),
     load_fx_hadoho, fx_special_hadoho_entries, std::size(fx_special_hadoho_entries),
     fx_special_hadoho_reach, std::size(fx_special_hadoho_reach), fx_special_hadoho_preload,
     std::size(fx_special_hadoho_preload)},
    {"SPECIAL/HADO", FX_ENEMY, fx_special_hado_rows, std::size(fx_special_hado_rows), load_fx_hado,
     fx_special_hado_entries, std::size(fx_special_hado_entries), fx_special_hado_reach,
     std::size(fx_special_hado_reach), fx_special_hado_preload, std::size(fx_special_hado_preload)},
    {"SPECIAL/ENERGY", FX_ENEMY, fx_special_energy_rows, std::size(fx_special_energy_rows),
     load_fx_energy, fx_special_energy_entries, std::size(fx_special_energy_entries),
     fx_special_energy_reach, std::size(fx_special_energy_reach), fx_special_energy_preload,
     std::size(fx_special_energy_preload)},
    {"SPECIAL/HO_DEN", FX_ENEMY, fx_special_ho_den_rows, std::size(fx_special_ho_den_rows),
     load_fx_ho_den, fx_special_ho_den_entries, std::size(fx_special_ho_den_entries),
     fx_special_ho_den_reach, std::size(fx_special_ho_den_reach), fx_special_ho_den_preload,
     std::size(fx_special_ho_den_preload)},
    {"SPECIAL/RENMISA", FX_ENEMY, fx_special_renmisa_rows, std::size(fx_special_renmisa_rows),
     load_fx_renmisa, fx_special_renmisa_entries, std::size(fx_special_renmisa_entries),
     fx_special_renmisa_reach, std::size(fx_special_renmisa_reach), fx_special_renmisa_preload,
     std::size(fx_special_renmisa_preload)},
    {"SPECIAL/SAIKYO", FX_ENEMY, fx_special_saikyo_rows, std::size(fx_special_saikyo_rows),
     load_fx_saikyo, fx_special_saikyo_entries, std::size(fx_special_saikyo_entries),
     fx_special_saikyo_reach, std::size(fx_special_saikyo_reach), fx_special_saikyo_preload,
     std::size(fx_special_saikyo_preload)},
    {"special/s_bless", FX_ENEMY, fx_special_s_bless_rows, std::size(fx_special_s_bless_rows),
     load_fx_s_bless, fx_special_s_bless_entries, std::size(fx_special_s_bless_entries),
     fx_special_s_bless_reach, std::size(fx_special_s_bless_reach), fx_special_s_bless_preload,
     std::size(fx_special_s_bless_preload)},
    {"SPECIAL/GESUI1", FX_ENEMY, fx_special_gesui1_rows, std::size(fx_special_gesui1_rows),
     load_fx_gesui1, fx_special_gesui1_entries, std::size(fx_special_gesui1_entries),
     fx_special_gesui1_reach, std::size(fx_special_gesui1_reach), fx_special_gesui1_preload,
     std::size(fx_special_gesui1_preload)},
    {"SPECIAL/MIZUFUKI", FX_ENEMY, fx_special_mizufuki_rows, std::size(fx_special_mizufuki_rows),
     load_fx_mizufuki, fx_special_mizufuki_entries, std::size(fx_special_mizufuki_entries),
     fx_special_mizufuki_reach, std::size(fx_special_mizufuki_reach), fx_special_mizufuki_preload,
     std::size(fx_special_mizufuki_preload)},
    fx_module_of("SPECIAL/KAKUSAN", FX_ENEMY, fx_special_kakusan_rows, fx_special_kakusan_entries,
                 fx_special_kakusan_reach, fx_special_kakusan_preload, load_fx_kakusan),
    fx_module_of("SPECIAL/FROG", FX_ENEMY, fx_special_frog_rows, fx_special_frog_entries,
                 fx_special_frog_reach, fx_special_frog_preload, load_fx_frog),
    fx_module_of("SPECIAL/DAIONPA", FX_ENEMY, fx_special_daionpa_rows, fx_special_daionpa_entries,
                 fx_special_daionpa_reach, fx_special_daionpa_preload, load_fx_daionpa),
    fx_module_of("BLUE/KAENN", FX_ENEMY, fx_blue_kaenn_rows, fx_blue_kaenn_entries,
                 fx_blue_kaenn_reach, fx_blue_kaenn_preload, load_fx_kaenn),
    fx_module_of("SPECIAL/SHIELD", FX_ENEMY, fx_special_shield_rows, fx_special_shield_entries,
                 fx_special_shield_reach, fx_special_shield_preload, load_fx_shield),
    fx_module_of("special/korosi", FX_ENEMY, fx_special_korosi_rows, fx_special_korosi_entries,
                 fx_special_korosi_reach, fx_special_korosi_preload, load_fx_korosi),
    {"SPECIAL/SEKIKA", FX_ENEMY, fx_special_sekika_rows, std::size(fx_special_sekika_rows),
     load_fx_sekika, fx_special_sekika_entries, std::size(fx_special_sekika_entries),
     fx_special_sekika_reach, std::size(fx_special_sekika_reach), fx_special_sekika_preload,
     std::size(fx_special_sekika_preload)},
    {"SPECIAL/NADARE", FX_ENEMY, fx_special_nadare_rows, std::size(fx_special_nadare_rows),
     load_fx_nadare, fx_special_nadare_entries, std::size(fx_special_nadare_entries),
     fx_special_nadare_reach, std::size(fx_special_nadare_reach), fx_special_nadare_preload,
     std::size(fx_special_nadare_preload)},
    {"SPECIAL/REITO", FX_ENEMY, fx_special_reito_rows, std::size(fx_special_reito_rows),
     load_fx_reito, fx_special_reito_entries, std::size(fx_special_reito_entries),
     fx_special_reito_reach, std::size(fx_special_reito_reach), fx_special_reito_preload,
     std::size(fx_special_reito_preload)},
    fx_module_of("SPECIAL/NAPARM", FX_ENEMY, fx_special_naparm_rows, fx_special_naparm_entries,
                 fx_special_naparm_reach, fx_special_naparm_preload, load_fx_naparm),
    fx_module_of("SPECIAL/ROKET", FX_ENEMY, fx_special_roket_rows, fx_special_roket_entries,
                 fx_special_roket_reach, fx_special_roket_preload, load_fx_roket),
    fx_module_of("SPECIAL/KONA", FX_ENEMY, fx_special_kona_rows, fx_special_kona_entries,
                 fx_special_kona_reach, fx_special_kona_preload, load_fx_kona),
    fx_module_of("SPECIAL/SHOWER", FX_ENEMY, fx_special_shower_rows, fx_special_shower_entries,
                 fx_special_shower_reach, fx_special_shower_preload, load_fx_shower),
    fx_module_of("SPECIAL/PINK", FX_ENEMY, fx_special_pink_rows, fx_special_pink_entries,
                 fx_special_pink_reach, fx_special_pink_preload, load_fx_pink),
    fx_module_of("SPECIAL/JAMMER2", FX_ENEMY, fx_special_jammer2_rows, fx_special_jammer2_entries,
                 fx_special_jammer2_reach, fx_special_jammer2_preload, load_fx_jammer2),
    fx_module_of("SPECIAL/JAMMER", FX_ENEMY, fx_special_jammer_rows, fx_special_jammer_entries,
                 fx_special_jammer_reach, fx_special_jammer_preload, load_fx_jammer),
    fx_module_of("SPECIAL/HAKUGEK2", FX_ENEMY, fx_special_hakugek2_rows,
                 fx_special_hakugek2_entries, fx_special_hakugek2_reach,
                 fx_special_hakugek2_preload, load_fx_hakugek2),
    fx_module_of("SPECIAL/HAKUGEK1", FX_ENEMY, fx_special_hakugek1_rows,
                 fx_special_hakugek1_entries, fx_special_hakugek1_reach,
                 fx_special_hakugek1_preload, load_fx_hakugek1),
    fx_module_of("SPECIAL/GAS", FX_ENEMY, fx_special_gas_rows, fx_special_gas_entries,
                 fx_special_gas_reach, fx_special_gas_preload, load_fx_gas),
    fx_module_of("SPECIAL/JIBASIRI", FX_ENEMY, fx_special_jibasiri_rows,
                 fx_special_jibasiri_entries, fx_special_jibasiri_reach,
                 fx_special_jibasiri_preload, load_fx_jibasiri),
    fx_module_of("SPECIAL/TELE", FX_ENEMY, fx_special_tele_rows, fx_special_tele_entries,
                 fx_special_tele_reach, fx_special_tele_preload, load_fx_tele),
    fx_module_of("SPECIAL/DENGEKI", FX_ENEMY, fx_special_dengeki_rows, fx_special_dengeki_entries,
                 fx_special_dengeki_reach, fx_special_dengeki_preload, load_fx_dengeki),
    fx_module_of("SPECIAL/KOUDAN2", FX_ENEMY, fx_special_koudan2_rows, fx_special_koudan2_entries,
                 fx_special_koudan2_reach, fx_special_koudan2_preload, load_fx_koudan2),
    fx_module_of("SPECIAL/KOUDAN1", FX_ENEMY, fx_special_koudan1_rows, fx_special_koudan1_entries,
                 fx_special_koudan1_reach, fx_special_koudan1_preload, load_fx_koudan1),
    fx_module_of("special/yami", FX_ENEMY, fx_special_yami_rows, fx_special_yami_entries,
                 fx_special_yami_reach, fx_special_yami_preload, load_fx_yami),
    fx_module_of("special/zenbaku", FX_ENEMY, fx_special_zenbaku_rows, fx_special_zenbaku_entries,
                 fx_special_zenbaku_reach, fx_special_zenbaku_preload, load_fx_zenbaku),
    fx_module_of("SPECIAL/UTAGOE", FX_ENEMY, fx_special_utagoe_rows, fx_special_utagoe_entries,
                 fx_special_utagoe_reach, fx_special_utagoe_preload, load_fx_utagoe),
    fx_module_of("special/daisenp", FX_ENEMY, fx_special_daisenp_rows, fx_special_daisenp_entries,
                 fx_special_daisenp_reach, fx_special_daisenp_preload, load_fx_daisenp),
    fx_module_of("special/ayasii", FX_ENEMY, fx_special_ayasii_rows, fx_special_ayasii_entries,
                 fx_special_ayasii_reach, fx_special_ayasii_preload, load_fx_ayasii),
    fx_module_of("special/heatbu", FX_ENEMY, fx_special_heatbu_rows, fx_special_heatbu_entries,
                 fx_special_heatbu_reach, fx_special_heatbu_preload, load_fx_heatbu),
    fx_module_of("SPECIAL/HIKARI3", FX_ENEMY, fx_special_hikari3_rows, fx_special_hikari3_entries,
                 fx_special_hikari3_reach, fx_special_hikari3_preload, load_fx_hikari3),
    fx_module_of("SPECIAL/HIKARI2", FX_ENEMY, fx_special_hikari2_rows, fx_special_hikari2_entries,
                 fx_special_hikari2_reach, fx_special_hikari2_preload, load_fx_hikari2),
    fx_module_of("SPECIAL/WLASER", FX_ENEMY, fx_special_wlaser_rows, fx_special_wlaser_entries,
                 fx_special_wlaser_reach, fx_special_wlaser_preload, load_fx_wlaser),
    fx_module_of("special/toboe2", FX_ENEMY, fx_special_toboe2_rows, fx_special_toboe2_entries,
                 fx_special_toboe2_reach, fx_special_toboe2_preload, load_fx_toboe2),
    {"SPECIAL/MAGMA", FX_ENEMY, fx_special_magma_rows, std::size(fx_special_magma_rows),
     load_fx_magma, fx_special_magma_entries, std::size(fx_special_magma_entries),
     fx_special_magma_reach, std::size(fx_special_magma_reach), fx_special_magma_preload,
     std::size(fx_special_magma_preload)},
    {"SPECIAL/MAGMA2", FX_ENEMY, fx_special_magma2_rows, std::size(fx_special_magma2_rows),
     load_fx_magma2, fx_special_magma2_entries, std::size(fx_special_magma2_entries),
     fx_special_magma2_reach, std::size(fx_special_magma2_reach), fx_special_magma2_preload,
     std::size(fx_special_magma2_preload)},
    {"SPECIAL/ONSEN", FX_ENEMY, fx_special_onsen_rows, std::size(fx_special_onsen_rows),
     load_fx_onsen, fx_special_onsen_entries, std::size(fx_special_onsen_entries),
     fx_special_onsen_reach, std::size(fx_special_onsen_reach), fx_special_onsen_preload,
     std::size(fx_special_onsen_preload)},
    {"SPECIAL/CHIKASUI", FX_ENEMY, fx_special_chikasui_rows, std::size(fx_special_chikasui_rows),
     load_fx_chikasui, fx_special_chikasui_entries, std::size(fx_special_chikasui_entries),
     fx_special_chikasui_reach, std::size(fx_special_chikasui_reach), fx_special_chikasui_preload,
     std::size(fx_special_chikasui_preload)},
    {"SPECIAL/KINZAN", FX_ENEMY, fx_special_kinzan_rows, std::size(fx_special_kinzan_rows),
     load_fx_kinzan, fx_special_kinzan_entries, std::size(fx_special_kinzan_entries),
     fx_special_kinzan_reach, std::size(fx_special_kinzan_reach), fx_special_kinzan_preload,
     std::size(fx_special_kinzan_preload)},
    {"SPECIAL/KAEN2", FX_ENEMY, fx_special_kaen2_rows, std::size(fx_special_kaen2_rows),
     load_fx_kaen2, fx_special_kaen2_entries, std::size(fx_special_kaen2_entries),
     fx_special_kaen2_reach, std::size(fx_special_kaen2_reach), fx_special_kaen2_preload,
     std::size(fx_special_kaen2_preload)},
    {"SPECIAL/DOKUEKI", FX_ENEMY, fx_special_dokueki_rows, std::size(fx_special_dokueki_rows),
     load_fx_dokueki, fx_special_dokueki_entries, std::size(fx_special_dokueki_entries),
     fx_special_dokueki_reach, std::size(fx_special_dokueki_reach), fx_special_dokueki_preload,
     std::size(fx_special_dokueki_preload)},
    {"SPECIAL/SMOG", FX_ENEMY, fx_special_smog_rows, std::size(fx_special_smog_rows), load_fx_smog,
     fx_special_smog_entries, std::size(fx_special_smog_entries), fx_special_smog_reach,
     std::size(fx_special_smog_reach), fx_special_smog_preload, std::size(fx_special_smog_preload)},
    {"SPECIAL/GEKI1", FX_ENEMY, fx_special_geki1_rows, std::size(fx_special_geki1_rows),
     load_fx_geki1, fx_special_geki1_entries, std::size(fx_special_geki1_entries),
     fx_special_geki1_reach, std::size(fx_special_geki1_reach), fx_special_geki1_preload,
     std::size(fx_special_geki1_preload)},
    {"SPECIAL/NETU", FX_ENEMY, fx_special_netu_rows, std::size(fx_special_netu_rows), load_fx_netu,
     fx_special_netu_entries, std::size(fx_special_netu_entries), fx_special_netu_reach,
     std::size(fx_special_netu_reach), fx_special_netu_preload, std::size(fx_special_netu_preload)},
    {"SPECIAL/REIKI", FX_ENEMY, fx_special_reiki_rows, std::size(fx_special_reiki_rows),
     load_fx_reiki, fx_special_reiki_entries, std::size(fx_special_reiki_entries),
     fx_special_reiki_reach, std::size(fx_special_reiki_reach), fx_special_reiki_preload,
     std::size(fx_special_reiki_preload)},
    {"SPECIAL/GEKI2", FX_ENEMY, fx_special_geki2_rows, std::size(fx_special_geki2_rows),
     load_fx_geki2, fx_special_geki2_entries, std::size(fx_special_geki2_entries),
     fx_special_geki2_reach, std::size(fx_special_geki2_reach), fx_special_geki2_preload,
     std::size(fx_special_geki2_preload)},
    fx_module_of("SPECIAL/AWA2", FX_ENEMY, fx_special_awa2_rows, fx_special_awa2_entries,
                 fx_special_awa2_reach, fx_special_awa2_preload, load_fx_awa2),
    fx_module_of("SPECIAL/KAHUN", FX_ENEMY, fx_special_kahun_rows, fx_special_kahun_entries,
                 fx_special_kahun_reach, fx_special_kahun_preload, load_fx_kahun),
    fx_module_of("SPECIAL/HUBUKI", FX_ENEMY, fx_special_hubuki_rows, fx_special_hubuki_entries,
                 fx_special_hubuki_reach, fx_special_hubuki_preload, load_fx_hubuki),
    fx_module_of("SPECIAL/NOZAN", FX_ENEMY, fx_special_nozan_rows, fx_special_nozan_entries,
                 fx_special_nozan_reach, fx_special_nozan_preload, load_fx_nozan),
    fx_module_of("SPECIAL/SAZAN", FX_ENEMY, fx_special_sazan_rows, fx_special_sazan_entries,
                 fx_special_sazan_reach, fx_special_sazan_preload, load_fx_sazan),
    fx_module_of("SPECIAL/SCORP", FX_ENEMY, fx_special_scorp_rows, fx_special_scorp_entries,
                 fx_special_scorp_reach, fx_special_scorp_preload, load_fx_scorp),
    fx_module_of("SPECIAL/KUEISA", FX_ENEMY, fx_special_kueisa_rows, fx_special_kueisa_entries,
                 fx_special_kueisa_reach, fx_special_kueisa_preload, load_fx_kueisa),
    fx_module_of("SPECIAL/TUNAMI", FX_ENEMY, fx_special_tunami_rows, fx_special_tunami_entries,
                 fx_special_tunami_reach, fx_special_tunami_preload, load_fx_tunami),
    fx_module_of("SPECIAL/OIL", FX_ENEMY, fx_special_oil_rows, fx_special_oil_entries,
                 fx_special_oil_reach, fx_special_oil_preload, load_fx_oil),
    fx_module_of("SPECIAL/COLD1", FX_ENEMY, fx_special_cold1_rows, fx_special_cold1_entries,
                 fx_special_cold1_reach, fx_special_cold1_preload, load_fx_cold1),
    fx_module_of("SPECIAL/SUMI", FX_ENEMY, fx_special_sumi_rows, fx_special_sumi_entries,
                 fx_special_sumi_reach, fx_special_sumi_preload, load_fx_sumi),
    fx_module_of("SPECIAL/NONOSI", FX_ENEMY, fx_special_nonosi_rows, fx_special_nonosi_entries,
                 fx_special_nonosi_reach, fx_special_nonosi_preload, load_fx_nonosi),
    fx_module_of("SPECIAL/ATMIC", FX_ENEMY, fx_special_atmic_rows, fx_special_atmic_entries,
                 fx_special_atmic_reach, fx_special_atmic_preload, load_fx_atmic),
    fx_module_of("SPECIAL/TRIANGLE", FX_ENEMY, fx_special_triangle_rows,
                 fx_special_triangle_entries, fx_special_triangle_reach,
                 fx_special_triangle_preload, load_fx_triangle),
    fx_module_of("SPECIAL/MISAIRU", FX_ENEMY, fx_special_misairu_rows, fx_special_misairu_entries,
                 fx_special_misairu_reach, fx_special_misairu_preload, load_fx_misairu),
    fx_module_of("SPECIAL/HARRIER", FX_ENEMY, fx_special_harrier_rows, fx_special_harrier_entries,
                 fx_special_harrier_reach, fx_special_harrier_preload, load_fx_harrier),
    fx_module_of("SPECIAL/KAMA2", FX_ENEMY, fx_special_kama2_rows, fx_special_kama2_entries,
                 fx_special_kama2_reach, fx_special_kama2_preload, load_fx_kama2),
    fx_module_of("SPECIAL/KAMA", FX_ENEMY, fx_special_kama_rows, fx_special_kama_entries,
                 fx_special_kama_reach, fx_special_kama_preload, load_fx_kama),
    fx_module_of("SPECIAL/JIBAKU1", FX_ENEMY, fx_special_jibaku1_rows,
                 fx_special_jibaku1_entries, fx_special_jibaku1_reach,
                 fx_special_jibaku1_preload, load_fx_jibaku1),
    fx_module_of("SPECIAL/B_2", FX_ENEMY, fx_special_b_2_rows, fx_special_b_2_entries,
                 fx_special_b_2_reach, fx_special_b_2_preload, load_fx_b_2),
    fx_module_of("SPECIAL/KYUU2", FX_ENEMY, fx_special_kyuu2_rows, fx_special_kyuu2_entries,
                 fx_special_kyuu2_reach, fx_special_kyuu2_preload, load_fx_kyuu2),
    fx_module_of("SPECIAL/KYUU", FX_ENEMY, fx_special_kyuu_rows, fx_special_kyuu_entries,
                 fx_special_kyuu_reach, fx_special_kyuu_preload, load_fx_kyuu),
    fx_module_of("SPECIAL/OSEN", FX_ENEMY, fx_special_osen_rows, fx_special_osen_entries,
                 fx_special_osen_reach, fx_special_osen_preload, load_fx_osen),
    fx_module_of("SPECIAL/SUNA", FX_ENEMY, fx_special_suna_rows, fx_special_suna_entries,
                 fx_special_suna_reach, fx_special_suna_preload, load_fx_suna),
    fx_module_of("SPECIAL/KONOHA", FX_ENEMY, fx_special_konoha_rows, fx_special_konoha_entries,
                 fx_special_konoha_reach, fx_special_konoha_preload, load_fx_konoha),
    fx_module_of("SPECIAL/ITO", FX_ENEMY, fx_special_ito_rows, fx_special_ito_entries,
                 fx_special_ito_reach, fx_special_ito_preload, load_fx_ito),
    fx_module_of("SPECIAL/HIKARI", FX_ENEMY, fx_special_hikari_rows, fx_special_hikari_entries,
                 fx_special_hikari_reach, fx_special_hikari_preload, load_fx_hikari),
    fx_module_of("special/yuwaku", FX_ENEMY, fx_special_yuwaku_rows, fx_special_yuwaku_entries,
                 fx_special_yuwaku_reach, fx_special_yuwaku_preload, load_fx_yuwaku),
    fx_module_of("SPECIAL/MGBEAM", FX_ENEMY, fx_special_mgbeam_rows, fx_special_mgbeam_entries,
                 fx_special_mgbeam_reach, fx_special_mgbeam_preload, load_fx_mgbeam),
    fx_module_of("SPECIAL/SARCHI", FX_ENEMY, fx_special_sarchi_rows, fx_special_sarchi_entries,
                 fx_special_sarchi_reach, fx_special_sarchi_preload, load_fx_sarchi),
    fx_module_of("SPECIAL/ONPA", FX_ENEMY, fx_special_onpa_rows, fx_special_onpa_entries,
                 fx_special_onpa_reach, fx_special_onpa_preload, load_fx_onpa),
    fx_module_of("SPECIAL/KIENGIRI", FX_ENEMY, fx_special_kiengiri_rows,
                 fx_special_kiengiri_entries, fx_special_kiengiri_reach,
                 fx_special_kiengiri_preload, load_fx_kiengiri),
    fx_module_of("special/tan", FX_ENEMY, fx_special_tan_rows, fx_special_tan_entries,
                 fx_special_tan_reach, fx_special_tan_preload, load_fx_tan),
    fx_module_of("SPECIAL/TIMEDMG", FX_ENEMY, fx_special_timedmg_rows,
                 fx_special_timedmg_entries, fx_special_timedmg_reach,
                 fx_special_timedmg_preload, load_fx_timedmg),
    fx_module_of("SPECIAL/UZUMAKI", FX_ENEMY, fx_special_uzumaki_rows,
                 fx_special_uzumaki_entries, fx_special_uzumaki_reach,
                 fx_special_uzumaki_preload, load_fx_uzumaki),
    fx_module_of("SPECIAL/REZA1", FX_ENEMY, fx_special_reza1_rows, fx_special_reza1_entries,
                 fx_special_reza1_reach, fx_special_reza1_preload, load_fx_reza1),
};
// Taken from the array, so a new module needs no second edit to be counted. It stands after the
// table because the size isn't known before the closing brace. The extern declaration in
// registry.h is what makes this const visible to the registry; without it, a const at this level
// would be private to the file.
const int32_t fx_enemy_module_count = std::size(fx_enemy_modules);
