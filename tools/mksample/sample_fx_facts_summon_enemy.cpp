// What the summon and enemy attack modules fix of their files: the builder makes the rest
// with its defaults.
#include <iterator>

#include "sample_fx.h"

const fx_file_fact fx_facts_summon_enemy[] = {
    // The eyes play frame counter & 7; the crash picture is one 255 x 191 cell.
    {"SUMMON/VELUN", "EYE_1.SPT", 8, 0, 0, 0, 0, 0},
    {"SUMMON/VELUN", "BOOM_A.TIM", 0, 0, 0, 0, 256, 192},
    // Smoke sprite of 16 frames.
    {"SUMMON/OXU", "SMOKE_1.SPT", 16, 0, 0, 0, 0, 0},
    // The sky blends toward a 17 x 17 target grid, one entry a source vertex.
    {"SUMMON/GRELDON", "sky_a.rsd", 0, 0, 0, 289, 0, 0},
    // Both sky domes morph through shape tables of 216 vertices.
    {"SUMMON/morv1", "sky_a.rsd", 0, 0, 0, 216, 0, 0},
    {"SUMMON/morv1", "sky_c.rsd", 0, 0, 0, 216, 0, 0},
    // The wave mesh steps through eight key shapes of 480 vertices.
    {"SUMMON/selm", "108.rsd", 0, 0, 0, 480, 0, 0},
    // The blast table's cells lie on two texture pages (rows 0 and 1).
    {"special/renbaku", "EXPLO.SPT", 0, 2, 0, 0, 0, 0},
    // The bolt's cells lie on three texture pages (rows 2, 3 and 4); it shows frames 3-6.
    {"special/sander", "00.SPT", 7, 3, 0, 0, 0, 0},
    // The gas giant and the newborn sun morph per source vertex.
    {"weapon/s_nova", "jupiter1.rsd", 0, 0, 0, 1080, 0, 0},
    {"weapon/s_nova", "sun_1.rsd", 0, 0, 0, 624, 0, 0},
    // The dome morphs toward the second dome vertex pair by vertex pair: equal groups.
    {"SPECIAL/NAPARM", "SINDOM1.RSD", 0, 0, 0, 96, 0, 0},
    {"SPECIAL/NAPARM", "SINDOM2.RSD", 0, 0, 0, 96, 0, 0},
    {"SPECIAL/ROKET", "SINDOM1.RSD", 0, 0, 0, 96, 0, 0},
    {"SPECIAL/ROKET", "SINDOM2.RSD", 0, 0, 0, 96, 0, 0},
    // The circle's palette of 16 entries is rewritten every frame in both textures.
    {"special/heart2", "DEJON_2.TIM", 0, 0, 1, 0, 0, 0},
    {"special/heart2", "DEJON_1.TIM", 0, 0, 1, 0, 0, 0},
    // The spray's drops keep one of 16 frames, the frame they are blown in / 2.
    {"SPECIAL/DOKUFUKI", "DOKU1.SPT", 16, 0, 0, 0, 0, 0},
    // The blast, bolt, fireball and rock attacks: debris shows one of 20 (the rock's 16)
    // frames, the smoke steps through 8.
    {"SPECIAL/JIBAKU2", "HAHEN1.SPT", 20, 0, 0, 0, 0, 0},
    {"SPECIAL/JIBAKU2", "KEMU11.SPT", 8, 0, 0, 0, 0, 0},
    {"special/sander", "HAHEN.SPT", 20, 0, 0, 0, 0, 0},
    {"special/sander", "KEMU11.SPT", 8, 0, 0, 0, 0, 0},
    {"SPECIAL/KAEN", "HAHEN.SPT", 20, 0, 0, 0, 0, 0},
    {"SPECIAL/RAKU", "hahen.spt", 16, 0, 0, 0, 0, 0},
    // The card-suit attacks. The storm's first bolt plays frames 0-11 and loops 12-15, the
    // second loops 4-7, its sparks play four; the diamond's glows three frames, its
    // sparkles eight; the heart's motes are the 31 x 31 cell at u 128 of their texture.
    {"SPECIAL/CLUB2", "BIMU1.SPT", 16, 0, 0, 0, 0, 0},
    {"SPECIAL/CLUB2", "BIMU2.SPT", 8, 0, 0, 0, 0, 0},
    {"SPECIAL/CLUB2", "JO_C04.SPT", 4, 0, 0, 0, 0, 0},
    {"SPECIAL/DIA1", "HIKARI1.SPT", 3, 0, 0, 0, 0, 0},
    {"SPECIAL/DIA1", "HIT1.SPT", 8, 0, 0, 0, 0, 0},
    {"special/heart2", "heart22.TIM", 0, 0, 0, 0, 256, 32},
    // SUMMON/OXU: the stored ground plate and flame cone take their texture coordinates
    // over a whole page, never halved.
    {"SUMMON/OXU", "GRAUND.TIM", 0, 0, 0, 0, 256, 256},
    {"SUMMON/OXU", "FLAME_1.TIM", 0, 0, 0, 0, 256, 256},
    // SUMMON/WARDENS: the backdrop's columns are 256 x 256 pictures of its one texture.
    {"SUMMON/WARDENS", "BG_1.TIM", 0, 0, 0, 0, 256, 256},
    // summon/hardeath: the torch flames play eight frames, every particle set sixteen.
    {"summon/hardeath", "FIRE_1.SPT", 8, 0, 0, 0, 0, 0},
    {"summon/hardeath", "SMOKE_1.SPT", 16, 0, 0, 0, 0, 0},
    // Its stored platform and pillars take their texture coordinates over a whole page.
    {"summon/hardeath", "MAGIC_A.TIM", 0, 0, 0, 0, 256, 256},
    {"summon/hardeath", "STONE.TIM", 0, 0, 0, 0, 256, 256},
    // SUMMON/GORVEN: five puffs a frame for 41 frames each play the puff table once, and
    // with the bursts' puffs and smoke they share the effect pool: eight frames each.
    {"SUMMON/GORVEN", "KEMU_1.SPT", 8, 0, 0, 0, 0, 0},
    {"SUMMON/GORVEN", "SMOKE_1.SPT", 8, 0, 0, 0, 0, 0},
    // The charged blasts: the debris shows one of 7 frames, the blasts play 8.
    {"SPECIAL/TYOKYU", "HAHEN1.SPT", 8, 0, 0, 0, 0, 0},
    {"SPECIAL/TYOKYU", "BAKU1.SPT", 8, 0, 0, 0, 0, 0},
    {"SPECIAL/SYAKU", "HAHEN1.SPT", 8, 0, 0, 0, 0, 0},
    {"SPECIAL/SYAKU", "BAKU1.SPT", 8, 0, 0, 0, 0, 0},
    {"SPECIAL/RE_DO", "hahen1.spt", 8, 0, 0, 0, 0, 0},
    {"SPECIAL/RE_DO", "baku1.spt", 8, 0, 0, 0, 0, 0},
    {"SPECIAL/HADOHO", "HAHEN1.SPT", 8, 0, 0, 0, 0, 0},
    // HADOHO's glow plays its table once: 16 frames of gathering light.
    {"SPECIAL/HADOHO", "KOU.SPT", 16, 0, 0, 0, 0, 0},
    // The per-target shots' impact debris shows one of 7 frames.
    {"SPECIAL/HADO", "HAHEN1.SPT", 8, 0, 0, 0, 0, 0},
    {"SPECIAL/ENERGY", "HAHEN1.SPT", 8, 0, 0, 0, 0, 0},
    {"SPECIAL/RENMISA", "HAHEN1.SPT", 8, 0, 0, 0, 0, 0},
    {"SPECIAL/HADOHO", "BAKU1.SPT", 8, 0, 0, 0, 0, 0},
    // The particle swarms: the explosions play 16 frames and their smoke 8; the mist and
    // the whirlwind's dust and swirls 12 each.
    {"special/zenbaku", "BAKU_1.SPT", 16, 0, 0, 0, 0, 0},
    {"special/zenbaku", "SMOKE_1.SPT", 8, 0, 0, 0, 0, 0},
    {"special/ayasii", "AYASII.SPT", 12, 0, 0, 0, 0, 0},
    {"special/daisenp", "DAISENP.SPT", 12, 0, 0, 0, 0, 0},
    // The ground attacks' bouncing fragments show one of 20 frames; DENGEKI's flicker and
    // charge run through 12 and its trail plays 5; KOUDAN2's rings show one of 7; yami's
    // smoke streak steps through 6.
    {"SPECIAL/GAS", "HAHEN.SPT", 20, 0, 0, 0, 0, 0},
    {"SPECIAL/JIBASIRI", "HAHEN1.SPT", 20, 0, 0, 0, 0, 0},
    {"SPECIAL/TELE", "HAHEN.SPT", 20, 0, 0, 0, 0, 0},
    {"SPECIAL/DENGEKI", "ELEC_4.SPT", 12, 0, 0, 0, 0, 0},
    {"SPECIAL/DENGEKI", "GRAV_2.SPT", 5, 0, 0, 0, 0, 0},
    {"SPECIAL/KOUDAN2", "KOU1.SPT", 7, 0, 0, 0, 0, 0},
    {"special/yami", "KEMU1.SPT", 6, 0, 0, 0, 0, 0},
    // The beam, wave, breath, shield, slash and tidal attacks. KAKUSAN's beams play
    // frames 1-16 of the first sheet and 1-8 of the second.
    {"SPECIAL/KAKUSAN", "BIMU1.SPT", 17, 0, 0, 0, 0, 0},
    {"SPECIAL/KAKUSAN", "BIMU2.SPT", 9, 0, 0, 0, 0, 0},
    // The napalm shell and rocket: the fragments show one of 7 frames.
    {"SPECIAL/NAPARM", "HAHEN1.SPT", 8, 0, 0, 0, 0, 0},
    {"SPECIAL/ROKET", "HAHEN1.SPT", 8, 0, 0, 0, 0, 0},
    // The projectile strikes, arena blasts and coins: the bouncing debris shows one of 20
    // frames (GEKI2's shards 6, the ring's debris 16, the coins 4); the poison drops keep
    // one of 16, the frame they are sprayed in / 2.
    {"SPECIAL/KAEN2", "HAHEN.SPT", 20, 0, 0, 0, 0, 0},
    {"SPECIAL/GEKI1", "HAHEN1.SPT", 20, 0, 0, 0, 0, 0},
    {"SPECIAL/DOKUEKI", "DOKU1.SPT", 16, 0, 0, 0, 0, 0},
    {"SPECIAL/NETU", "hahen1.spt", 16, 0, 0, 0, 0, 0},
    {"SPECIAL/REIKI", "hahen1.spt", 16, 0, 0, 0, 0, 0},
    {"SPECIAL/GEKI2", "HAHEN1.SPT", 6, 0, 0, 0, 0, 0},
    {"SPECIAL/KINZAN", "COIN.SPT", 4, 0, 0, 0, 0, 0},
    // The quasar burst's beams play frames 1-16 (even beams) and 1-8 (odd ones).
    {"SPECIAL/KUEISA", "bimu1.spt", 17, 0, 0, 0, 0, 0},
    {"SPECIAL/KUEISA", "bimu2.spt", 9, 0, 0, 0, 0, 0},
    // The atom attack: its ground sparks show frames 0-15 of their tables, its beam 0-5.
    {"SPECIAL/ATMIC", "ELEC1.SPT", 16, 0, 0, 0, 0, 0},
    {"SPECIAL/ATMIC", "ELEC2.SPT", 16, 0, 0, 0, 0, 0},
    {"SPECIAL/ATMIC", "ELECBI.SPT", 6, 0, 0, 0, 0, 0},
    // korosi's slashes play frames 0-11 of their table.
    {"special/korosi", "HIT.SPT", 12, 0, 0, 0, 0, 0},
    // SUMMON/VORNE: a spark plays its table once, eight frames; the bolts' cells and their
    // triangles take two rows of four 64 x 64 cells of the bolt texture, the dome's
    // triangles the whole of the ice picture.
    {"SUMMON/VORNE", "JO_C01.SPT", 8, 0, 0, 0, 0, 0},
    {"SUMMON/VORNE", "VORNEL00.TIM", 0, 0, 0, 0, 256, 256},
    {"SUMMON/VORNE", "ICE_1.TIM", 0, 0, 0, 0, 256, 256},
};
const int32_t fx_facts_summon_enemy_count = std::size(fx_facts_summon_enemy);
