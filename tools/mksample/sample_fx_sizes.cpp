// The models whose modules draw them at scales far from what their rows' vertex scales
// lead to: each gets the extent that, at the scale its module draws it, spans about its
// target. Grouped by module; the scale each is drawn at says why.
#include <iterator>

#include "sample_fx.h"

const fx_model_size fx_model_sizes[] = {
    // folder, file, extent once loaded
    // Drawn at a quarter to a third of their size: the columns, the comets' seeds.
    {"MAGIC/DURLA", "1.RSD", 490},
    {"MAGIC/KLOMER2", "KLOMER.RSD", 500},
    {"magic/klomet", "klomet_1.rsd", 930},
    {"magic/klomet", "klomet_2.rsd", 740},
    {"magic/quenlar", "QUENL_1.RSD", 1100},
    {"magic/quenlar", "QUENL_2.RSD", 1200},
    {"blue/dragonn", "DRAGON_1.RSD", 420},
    {"blue/dragonn", "DRAGON_2.RSD", 420},
    // MAGIC/BREAK's winds and shard at a twentieth.
    {"MAGIC/BREAK", "BREAK_1.RSD", 5200},
    {"MAGIC/BREAK", "WIND_1.RSD", 4800},
    // Swelling to three to eight times: the shells, the vortex, the bursts.
    {"MAGIC/TOSKEL", "BARI_M.RSD", 57},
    {"MAGIC/FALIM", "FALIM_2.RSD", 100},
    {"MAGIC/GRAV5", "GRAV_2.RSD", 76},
    {"magic/durma3", "LIGHT_2.RSD", 45},
    // The limit breaks' rocks and blasts at a third to a twentieth, their flashes and
    // beams at two to eight times.
    {"limit2/dise", "dise.rsd", 700},
    {"limit2/sulvinor", "ROCK_1.RSD", 800},
    {"limit2/sulvinor", "ROCK_2.RSD", 730},
    {"limit2/sulvinor", "ROCK_3.RSD", 730},
    {"limit2/ostra_r", "EXP_3.rsd", 96},
    {"limit2/ostra_r", "FLASH_1.rsd", 95},
    {"LIMIT/BOLTEM", "IKARI2.RSD", 1900},
    {"LIMIT/BRANDUL", "BEAM_2.RSD", 61},
    {"LIMIT/DURBLOW", "BLOW.RSD", 2700},
    {"LIMIT/DURBLOW", "HABSONIC.RSD", 2000},
    {"LIMIT/EVA", "01.RSD", 2000},
    {"LIMIT/ORLEK", "LINE_2.RSD", 33},
    {"LIMIT/TESKADE", "CBOMBER.RSD", 4300},
    {"LIMIT/TESKADE", "IMPULSE.RSD", 2100},
    {"LIMIT/TESKADE", "TESKADE.RSD", 4300},
    {"LIMIT/T_LANCE", "SITE.RSD", 980},
    // The enemy attacks' throws: the water jet, stretched by its length / 2800 and drawn
    // twice as wide, reaches half way to its target as it has grown.
    {"SPECIAL/MIZU", "MIZU.RSD", 500},
    // The fireball drawn at half its size, the icicles and the rock's pieces at one to one
    // and a half.
    {"SPECIAL/KAEN", "SOTO1.RSD", 600},
    {"SPECIAL/KAEN", "SOTO2.RSD", 600},
    {"SPECIAL/KAEN", "SOTO3.RSD", 600},
    {"SPECIAL/KAEN", "SOTO4.RSD", 600},
    {"SPECIAL/KAEN", "SOTO5.RSD", 600},
    {"SPECIAL/KAEN", "SOTO6.RSD", 600},
    {"SPECIAL/KAEN", "SOTO7.RSD", 600},
    {"SPECIAL/KAEN", "SOTO8.RSD", 600},
    {"special/turara", "TURARA1.RSD", 800},
    {"special/turara", "TURARA2.RSD", 800},
    {"special/turara", "TURARA3.RSD", 800},
    {"SPECIAL/RAKU", "isia.rsd", 400},
    // The enemy attacks: weapon/beam1's beams stretched to the target from their length
    // of 1525.
    {"weapon/beam1", "BEAM1.rsd", 1525},
    {"weapon/beam1", "BEAM2.rsd", 1525},
    // SPECIAL/CLUB2's storm at a third of their size: the orb, shell and halo above the
    // attacker, the rocks that burst into spinning rings.
    {"SPECIAL/CLUB2", "ELEC1.RSD", 840},
    {"SPECIAL/CLUB2", "KUEISA.RSD", 900},
    {"SPECIAL/CLUB2", "SOTO1.RSD", 900},
    {"SPECIAL/CLUB2", "SOTO2.RSD", 900},
    {"SPECIAL/CLUB2", "SOTO3.RSD", 900},
    {"SPECIAL/CLUB2", "SOTO4.RSD", 900},
    {"SPECIAL/CLUB2", "SOTO5.RSD", 900},
    {"SPECIAL/CLUB2", "SOTO6.RSD", 900},
    {"SPECIAL/CLUB2", "SOTO7.RSD", 900},
    {"SPECIAL/CLUB2", "SOTO8.RSD", 900},
    {"SPECIAL/CLUB2", "SOTO9.RSD", 900},
    {"SPECIAL/CLUB2", "SOTO10.RSD", 900},
    {"SPECIAL/CLUB2", "ISI1.RSD", 600},
    {"SPECIAL/CLUB2", "ISI2.RSD", 600},
    {"SPECIAL/CLUB2", "ISI3.RSD", 600},
    {"SPECIAL/CLUB2", "ISI4.RSD", 600},
    {"SPECIAL/CLUB2", "ISI5.RSD", 600},
    {"SPECIAL/CLUB2", "ISI6.RSD", 600},
    {"SPECIAL/CLUB2", "BAKU1.RSD", 1000},
    // The club's quake and the joker's clock swell to about their target's size.
    {"SPECIAL/club1", "PAVRU.RSD", 600},
    {"special/joker2", "HARI_1.RSD", 800},
    {"special/joker2", "STOP_1.RSD", 800},
    {"special/joker2", "STOP_2.RSD", 800},
    // The jet, breath and ink attacks: OIL's jet stretched to its target like MIZU's, its
    // puddle at two and a half times.
    {"SPECIAL/OIL", "mizu.rsd", 500},
    {"SPECIAL/OIL", "1.rsd", 400},
    {"SPECIAL/OIL", "2.rsd", 400},
    {"SPECIAL/OIL", "3.rsd", 400},
    {"SPECIAL/OIL", "4.rsd", 400},
    {"SPECIAL/OIL", "5.rsd", 400},
    {"SPECIAL/OIL", "6.rsd", 400},
    {"SPECIAL/OIL", "7.rsd", 400},
    {"SPECIAL/OIL", "8.rsd", 400},
    // The blaster's beam shell stretched to its target, 2667 units of distance to its scale.
    {"SPECIAL/B_2", "HONOU1.RSD", 480},
    // SUMMON/VORNE: the flash a fiftieth in front of the eye as a flicker and six times as
    // the burst; the streaks at four times, rays and flames at two, the shells and the
    // shock ring swelling to 1.25, the core to 1.1.
    {"SUMMON/VORNE", "FLASH_1.RSD", 1500},
    {"SUMMON/VORNE", "LINE_1.RSD", 600},
    {"SUMMON/VORNE", "LINE_2.RSD", 800},
    {"SUMMON/VORNE", "FIRE_1.RSD", 1200},
    {"SUMMON/VORNE", "FIRE_2.RSD", 700},
    {"SUMMON/VORNE", "BOMB_1.RSD", 1000},
    {"SUMMON/VORNE", "SONIC_1.RSD", 2400},
    // SUMMON/wirbo's swirls at a half and its gusts at two fifths, in a column 4000 to 8000
    // above the ground: about a quarter of the column across.
    {"SUMMON/wirbo", "wind_1.rsd", 3000},
    {"SUMMON/wirbo", "wind_2.rsd", 3500},
};
const int32_t fx_model_size_count = std::size(fx_model_sizes);
