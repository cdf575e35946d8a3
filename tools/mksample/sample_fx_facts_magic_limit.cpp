// What the magic and limit modules fix of their files: the frames their sprite tasks
// count through, the pages a table's cells draw from, the palette rows a palette word or
// a frame's bit 15 picks, and the vertex count of a model whose vertices a module rewrites
// from its own key shapes.
#include "sample_fx.h"

const fx_file_fact fx_facts_magic_limit[] = {
    // folder, file, frames, pages, palette rows, source vertices, width, height
    {"MAGIC/FIRE", "FI_A01.SPT", 14, 0, 0, 0, 0, 0},
    {"blue/vesto", "VESTO.SPT", 12, 0, 0, 0, 0, 0},
    {"blue/reazer", "REAZER.SPT", 18, 0, 0, 0, 0, 0},
    {"blue/tolmirak", "tolmira.spt", 12, 0, 0, 0, 0, 0},
    // The swarms' groups, the hatena dust and the harlumb fist count through twelve frames.
    {"blue/kusai", "kusai.SPT", 12, 0, 0, 0, 0, 0},
    {"blue/kaeru", "KAERU.SPT", 12, 0, 0, 0, 0, 0},
    {"blue/hatena", "HATENA1.SPT", 12, 0, 0, 0, 0, 0},
    {"blue/harlumb", "harlumb1.spt", 12, 0, 0, 0, 0, 0},
    // magic/zint, blue/drosk: the streaks and sparks step through eight frames, the core
    // glow through sixteen.
    {"magic/zint", "exp_1.SPT", 8, 0, 0, 0, 0, 0},
    {"magic/zint", "exp_2.SPT", 16, 0, 0, 0, 0, 0},
    {"blue/drosk", "EXP_1.SPT", 8, 0, 0, 0, 0, 0},
    {"blue/drosk", "EXP_2.SPT", 16, 0, 0, 0, 0, 0},
    {"magic/heist", "HEIST_1.RSD", 0, 0, 0, 130, 0, 0},
    {"BLUE/KAENN", "KAENN.SPT", 10, 0, 0, 0, 0, 0},
    {"BLUE/KAENN", "FLAME00.TIM", 0, 0, 2, 0, 0, 0},
    {"BLUE/KAENN", "FLAME01.TIM", 0, 0, 2, 0, 0, 0},
    // The fume sheets span a 256-texel page: one glow over each whole sheet.
    {"MAGIC/BIO2", "FASKI00.TIM", 0, 0, 0, 0, 256, 256},
    {"MAGIC/BIO2", "FASKI01.TIM", 0, 0, 0, 0, 256, 256},
    {"MAGIC/BIO2", "FASKI02.TIM", 0, 0, 0, 0, 256, 256},
    {"MAGIC/BIO3", "FASKO100.TIM", 0, 0, 0, 0, 256, 256},
    {"MAGIC/BIO3", "FASKO101.TIM", 0, 0, 0, 0, 256, 256},
    {"MAGIC/BIO3", "FASKO102.TIM", 0, 0, 0, 0, 256, 256},
    {"MAGIC/BIO3", "00.RSD", 0, 0, 0, 326, 0, 0},
    {"MAGIC/BIO4", "01.RSD", 0, 0, 0, 746, 0, 0},
    // The trails play five frames; the rings and swirls loop twelve over three pages.
    {"MAGIC/GRAV1", "GRAV_1.SPT", 5, 0, 0, 0, 0, 0},
    {"MAGIC/GRAV1", "ELEC_3.SPT", 12, 3, 0, 0, 0, 0},
    {"MAGIC/GRAV2", "GRAV_2.SPT", 5, 0, 0, 0, 0, 0},
    // The gravity cells' palette words name rows 483 (the flash) and 485 (the rings) of
    // palettes from row 480.
    {"MAGIC/GRAV2", "TOLBEX03.TIM", 0, 0, 6, 0, 0, 0, 480},
    {"MAGIC/GRAV3_1", "TOLBEY03.TIM", 0, 0, 6, 0, 0, 0, 480},
    {"MAGIC/GRAV2", "ELEC_4.SPT", 12, 3, 0, 0, 0, 0},
    {"MAGIC/GRAV3_1", "GRAV_2.SPT", 5, 0, 0, 0, 0, 0},
    {"MAGIC/GRAV3_1", "ELEC_4.SPT", 12, 3, 0, 0, 0, 0},
    {"MAGIC/GRAV5", "ELEC_4.SPT", 12, 3, 0, 0, 0, 0},
    // The vortex rotates all sixteen entries of one palette row; the inflowing cells lie
    // at u 128 of the second texture.
    {"MAGIC/FALIM", "FALIM00.TIM", 0, 0, 1, 0, 0, 0},
    {"MAGIC/FALIM", "FALIM01.TIM", 0, 0, 0, 0, 160, 32},
    // MAGIC/TORNADO: the trails' 47-texel cells; MAGIC/HITMARK's sparks show frames 4-7.
    {"MAGIC/TORNADO", "TORNAD00.TIM", 0, 0, 0, 0, 48, 48},
    {"MAGIC/HITMARK", "JO_C01.SPT", 8, 0, 0, 0, 0, 0},
    {"MAGIC/SLOU", "SLOU1.RSD", 0, 0, 0, 274, 0, 0},
    // LIMIT/KANDRE: the impact and the glow play their tables once; LIMIT/VAUNT's burst too.
    {"LIMIT/KANDRE", "KANDRE.SPT", 6, 0, 0, 0, 0, 0},
    {"LIMIT/KANDRE", "SHINING.SPT", 8, 0, 0, 0, 0, 0},
    {"LIMIT/VAUNT", "VAUNT.SPT", 10, 0, 0, 0, 0, 0},
    {"LIMIT/QUELD", "LINE.SPT", 3, 0, 0, 0, 0, 0},
    {"LIMIT/QUELD", "EXPLD.SPT", 5, 0, 0, 0, 0, 0},
    {"LIMIT/QUELD", "HITMARK.SPT", 3, 0, 0, 0, 0, 0},
    {"LIMIT/EVA", "01.RSD", 0, 0, 0, 259, 0, 0},
    {"LIMIT/ORSK", "M_BRAKE.SPT", 3, 0, 0, 0, 0, 0},
    // VELSHOT's sparks and shards draw palette row 480, its debris row 481.
    {"LIMIT/VELSHOT", "VELSHOT.TIM", 0, 0, 2, 0, 0, 0, 480},
    {"LIMIT/TESKADE", "HAHEN.SPT", 3, 0, 0, 0, 0, 0},
    {"LIMIT/T_LANCE", "LOCK_ON.SPT", 2, 0, 0, 0, 0, 0},
    {"LIMIT/T_LANCE", "ROCKS.SPT", 1, 0, 0, 0, 0, 0},
    {"LIMIT/WOLP", "RYUUSHI.SPT", 3, 0, 0, 0, 0, 0},
    // The flash and debris sprites take palette rows 0-2 through their frames' bit 15.
    {"limit2/rova1", "hit_1.tim", 0, 0, 3, 0, 0, 0},
    {"limit2/rova1", "hit_2.tim", 0, 0, 3, 0, 0, 0},
    // The flashes and debris show eight frames; the droplets the water sprites' first.
    {"limit2/rova1", "hit_1.spt", 8, 0, 0, 0, 0, 0},
    {"limit2/rova1", "hit_2.spt", 8, 0, 0, 0, 0, 0},
    {"LIMIT3/W_TARN", "EXPLO_1.RSD", 0, 0, 0, 122, 0, 0},
    {"LIMIT3/V_KORN", "DOMU1.RSD", 0, 0, 0, 114, 0, 0},
    {"LIMIT3/V_KORN", "DOMU3.RSD", 0, 0, 0, 114, 0, 0},
    {"LIMIT3/SOLBRECK", "B_PIECE.SPT", 3, 0, 0, 0, 0, 0},
    {"limit3/mrk_toln", "smoke_1.spt", 8, 0, 0, 0, 0, 0},
    {"limit3/mrk_toln", "mrk_toln.spt", 3, 0, 0, 0, 0, 0},
    // LIMIT2/VOSKEL: each bolt's strike flickers for 24 frames.
    {"LIMIT2/VOSKEL", "VOSKEL.SPT", 24, 0, 0, 0, 0, 0},
    {"LIMIT3/DUVEN", "EXPLO_1.RSD", 0, 0, 0, 122, 0, 0},
    // limit2/night: the puffs play nine frames over palette rows 0-2; each wing's smoke
    // counts frames 0-12 from its oldest puff.
    {"limit2/night", "SPARK_1.TIM", 0, 0, 3, 0, 0, 0},
    {"limit2/night", "SPARK_1.SPT", 9, 0, 0, 0, 0, 0},
    {"limit2/night", "SMOKE_X.SPT", 13, 0, 0, 0, 0, 0},
    // limit2/gorath: each flyer's smoke, frames 0-12 from its oldest puff.
    {"limit2/gorath", "smoke_x.SPT", 13, 0, 0, 0, 0, 0},
    {"LIMIT2/SPARK", "elec_1.spt", 4, 0, 0, 0, 0, 0},
    {"LIMIT2/SPARK", "elec_2.spt", 5, 0, 0, 0, 0, 0},
    {"LIMIT2/SPARK", "hit_1.spt", 8, 0, 0, 0, 0, 0},
    {"limit/fortn", "fortn.SPT", 1, 0, 0, 0, 0, 0},
    {"limit/fortn", "heart.SPT", 1, 0, 0, 0, 0, 0},
    {"LIMIT2/CURIOBOX", "hatena1.spt", 12, 0, 0, 0, 0, 0},
    // The swarms' sparkles play 8 and 12 frames; the spots loop 8.
    {"magic/wessoth", "MINI_1.SPT", 8, 0, 0, 0, 0, 0},
    {"MAGIC/KROA", "kroa_3.spt", 12, 0, 0, 0, 0, 0},
    {"blue/morlask", "MORLASK.SPT", 8, 0, 0, 0, 0, 0},
    // The death spell's smoke plays 12 frames.
    {"magic/deth", "SMOKE_1.SPT", 12, 0, 0, 0, 0, 0},
};
const int32_t fx_facts_magic_limit_count =
    int32_t(sizeof fx_facts_magic_limit / sizeof fx_facts_magic_limit[0]);
