// The contact sheet judged a module at a time: one sheet run over the built modules of
// the spells, items and limit breaks, each of whose four frames must light pixels of the
// battle stage that the bare stage leaves as they are. A failure names the module and the
// frame that stays empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/hmdata_fx_fixture.h"

namespace {

// A module on the sheet (FOLDER[:ENTRY], or an entry's name for a module without a
// folder) and the sheet's frames (1-4) it is judged at: all four unless it draws nothing
// at the others on purpose. One row a module; a module that lands adds its row.
struct sheet_row {
    const char *module;
    const char *judged = "1234";
};

const sheet_row ROWS[] = {
    // The sparkles, thunders, bursts and columns.
    {"start_fx_sparkle_item0"},
    {"start_fx_fall_item14", "234"}, // its sparkles fade in from black over five frames
    {"MAGIC/FULL"},
    {"MAGIC/THUNDER"},
    {"MAGIC/KESTRAVO"},
    {"MAGIC/THUNDER3"},
    {"MAGIC/THUNDER4"},
    {"magic/durma"},
    {"MAGIC/DURLA"},
    // The all-target burst, missiles and beams.
    {"magic/durma3"},
    {"blue/vesto"},
    {"blue/reazer", "234"}, // the first beams leave at its main task's frame 1
    // The translucent-mesh spells, the comet, the streaks and the break.
    {"MAGIC/GRAV1"},
    {"MAGIC/GRAV2"},
    {"MAGIC/GRAV3_1"},
    {"MAGIC/GRAV5"},
    {"MAGIC/COMET"},
    {"MAGIC/REZIST"},
    {"MAGIC/MIRT"},
    {"BLUE/HOWIN"},
    {"MAGIC/BREAK", "234"}, // its wind lies flat on the ground at first
    // The limit breaks: most wind up (the member's own motion) before anything is drawn.
    {"LIMIT/QUELD", "4"},      // 30 frames of wind-up
    {"limit2/sulvinor", "34"}, // its sparkle at 31 lies behind the eye on this stage
    {"limit2/ostra_r"},
    {"LIMIT/KANDRE", "24"}, // the band follows the blade, which swings at 16 but not at 19
    {"LIMIT/SORVICK", "234"},
    {"LIMIT/VAUNT", "3"}, // so does its trail, which the sheet meets at 40
    {"limit2/dise", "234"},
    {"LIMIT/T_LANCE", "234"},
    {"LIMIT/TEMLOR", "234"},
    {"LIMIT/WOLP", "124"}, // between the volley and the finish
    {"LIMIT/NERVUS"},
    {"LIMIT/BOLTEM", "4"}, // the bolt comes down at frame 55
    {"LIMIT/S_GUARD"},
    {"LIMIT/PIRSK", "34"},
    // The later modules, judged at the frames they light on the sample's stage: at the others
    // they draw nothing yet, or their forms are still too small to see.
    {"MAGIC/FIRE"},
    {"MAGIC/KLOMED", "234"}, // its seed swells from nothing
    {"MAGIC/KLOMER2"},
    {"magic/klomet"},
    {"magic/wessoth", "234"},
    {"MAGIC/KROA", "234"},
    {"blue/morlask"},
    {"MAGIC/TAMBRIX"},
    {"magic/ormly", "34"},
    {"magic/deth"},
    {"blue/tolmirak"},
    {"blue/barno"},
    {"blue/hanmmer", "234"}, // the hammer swells from nothing
    {"blue/dragonn"},
    {"BLUE/PELKAS"},
    {"blue/kusai", "234"},
    {"blue/aqua"},
    {"blue/magikal"},
    {"blue/kaeru", "234"},
    {"blue/hatena", "234"},
    {"blue/harlumb"},
    {"blue/tavrel"},
    {"magic/quenlar"},
    {"MAGIC/STOP", "234"}, // the face swells from nothing
    {"magic/heist"},
    {"magic/mestrol", "234"}, // swells from nothing
    {"MAGIC/KARLU"},
    {"BLUE/KAENN"},
    {"MAGIC/FREEZE"},
    {"MAGIC/BIO"},
    {"MAGIC/BIO2"},
    {"MAGIC/BIO3"},
    {"MAGIC/BIO4"},
    {"MAGIC/GURNEL"},
    {"MAGIC/BARIA"},
    {"MAGIC/TOSKEL", "234"}, // the first shell swells from a fifteenth of its size
    {"MAGIC/RIFREK"},
    {"MAGIC/TORNADO"},
    {"MAGIC/FALIM", "234"},
    {"MAGIC/SLOU", "234"},
    {"MAGIC/HITMARK"},
    {"LIMIT/ORLEK"},
    {"LIMIT/BRANDUL"},
    {"LIMIT/EVA"},
    {"LIMIT/VELSHOT"}, // the ball grows at the weapon from the start
    {"LIMIT/TESKADE", "4"},
    {"LIMIT/ORSK"},
    {"LIMIT/DURBLOW", "23"},
    {"LIMIT/R_VANT", "34"},
    // The ice and tile bursts, walls, items and thrown weapons, the rocks and flares, the
    // limits of the third and fourth sets and the summons; rova1 by its blows, ruretto by its
    // roulette (its plain form draws nothing at one target). Not here: the coin volley and
    // G_RASK, which light none of the sheet's four frames on the sample.
    {"magic/klomet2"},
    {"blue/nanntoka", "234"},
    {"MAGIC/WALL"},
    {"magic/seald"},
    {"ITEM/KEMURI"},
    {"ITEM/REVERBIA"},
    {"ITEM/VEGET"},
    {"item/wp_ko"},
    {"item/wp_da", "123"},
    {"item/wp_il", "12"},
    {"item/wp_ze"},
    {"item/wp_ga"},
    {"item/wp_ha"},
    {"blue/vellor", "34"},
    {"magic/pavro"},
    {"magic/pavri", "34"},
    {"magic/pavra", "3"},
    {"magic/zint"},
    {"blue/drosk"},
    {"magic/nolvert"},
    {"magic/ostrel"},
    {"blue/ruvik"},
    {"LIMIT3/FEVOSKA", "34"},
    {"LIMIT3/W_TARN", "4"},
    {"LIMIT3/V_KORN", "4"},
    {"LIMIT3/D_M", "234"},
    {"LIMIT3/SOLBRECK", "234"},
    {"LIMIT3/TREVAL", "4"},
    {"limit3/mrk_toln", "34"},
    {"LIMIT3/C_M"},
    {"limit3/s_d"},
    {"limit3/e_r"},
    {"limit3/w_lune"},
    {"limit2/solvane"},
    {"SUMMON/VELUN"},
    {"SUMMON/VELUN2"},
    {"limit2/rova1:6", "34"},
    {"limit2/rova1:8"},
    {"blue/ruretto:2"},
    {"LIMIT2/BROLEK", "34"}, // the fireball leaves at frame 32
    {"LIMIT2/PELOVAN"},      // the stage darkens from the start
    {"LIMIT2/KORVASSE"},
    {"LIMIT2/VOSKEL", "34"},    // the first bolt falls at frame 22
    {"LIMIT2/DRAVUNE", "234"},  // the lines gather from frame 20
    {"LIMIT2/TARNIV", "4"},     // the columns rise at frame 60
    {"LIMIT3/DUVEN", "34"},     // the blast rises at frame 40
    {"limit2/gorath", "234"},   // the floor is pictured and the block starts at frame 16
    {"limit2/night", "234"},    // the stage alone darkens at frame 1
    {"SUMMON/GRELDON2", "234"}, // nothing before its first sparks at frame 5
    {"LIMIT2/SPARK"},
    {"limit2/fendra", "34"}, // the flares leave at 25
    {"limit/fortn", "234"},  // the sign shows at 6
    {"LIMIT2/CURIOBOX"},
    {"LIMIT2/CURIOBOX:2", "234"}, // the drops start above the picture
    {"LIMIT2/CURIOBOX:3", "234"},
    {"LIMIT2/CURIOBOX:4", "234"},
    // The summons.
    {"SUMMON/GRELDON", "234"},  // the stage goes black before the first flashes
    {"SUMMON/morv1", "234"},    // the rain starts at frame 5
    {"SUMMON/morv2", "234"},    // the night sky at frame 10
    {"SUMMON/GRELDON3", "234"}, // its first picture, the flash, comes at frame 5
    // The enemy attacks' smoke, sprays, bursts and throws.
    {"SPECIAL/KEMU1"},
    {"SPECIAL/DOKUFUKI:2"},
    {"SPECIAL/HAKAI"},
    {"special/renbaku", "34"}, // the blasts start at frame 2, below the view
    {"SPECIAL/HARI", "23"},    // the needles leave from inside the thrower and end at 25
    {"SPECIAL/TANE", "234"},   // the first seeds leave from inside the thrower
    {"SPECIAL/MIZU", "34"},    // the jet leaves from inside the thrower
    // The blast, bolt, beam, fireball, icicle and rock attacks.
    {"SPECIAL/JIBAKU2"},
    {"special/sander"},
    {"SPECIAL/BAKYU"},
    {"SPECIAL/REZA2"},
    {"SPECIAL/KAEN"},
    {"special/turara"},
    {"SPECIAL/RAKU", "123"}, // the pieces have all landed before the timeline ends
    // Enemy attacks.
    {"SUMMON/LASTBOSS"}, // the stage dims from frame 0
    // The enemy attacks.
    {"weapon/kel_u"},
    {"weapon/beam1"},
    {"weapon/beam1:2"},
    {"weapon/weapon4", "234"}, // the smoke starts on frame 1
    {"weapon/weapon3", "234"}, // the first bubbles rise at frame 6
    // The card-suit attacks: the first card rises at frame 2 and the big card shows its back
    // until it turns over; the thrown card leaves from the eye itself; after the cards the
    // first joker's extra model is the scene's and the blade and clock start small.
    {"SPECIAL/SPADE1", "3"},
    {"special/heart1", "34"},
    {"SPECIAL/club1", "34"},
    {"SPECIAL/DIA1", "34"},
    {"special/joker1", "3"},
    {"SPECIAL/SPADE2", "34"},
    {"special/heart2", "34"},
    {"SPECIAL/CLUB2", "34"},
    {"SPECIAL/DIA2", "3"},
    {"special/joker2", "3"},
    // The flame summon.
    {"SUMMON/OXU"},
    // SUMMON/WARDENS: nothing is drawn before the floor is grabbed at frame 15.
    {"SUMMON/WARDENS", "234"},
    {"weapon/s_nova", "4"}, // the sample's stage keeps it waiting 90 frames
    // Enemy attacks.
    // The last boss's stage dims from frame 0, the spikes' and limbs' dust rises from
    // frames 1 and 0; MAGEND's first frame shows one small drop.
    {"SUMMON/LASTBOSS"},
    {"weapon/weapon1"},
    {"weapon/weapon1:2"},
    {"SPECIAL/TOSEKI"},
    {"SPECIAL/MAGEND", "234"},
    {"SPECIAL/PUNCH"},
    {"SPECIAL/PUNCH:2"},
    {"SPECIAL/LASBOSS1"},
    {"WEAPON/WEAPON2", "234"}, // the funnel opens at frame 5
    // The stone platform summon.
    {"summon/hardeath"},
    // SUMMON/wirbo: the tinted stage from frame 0, the winds from 5.
    {"SUMMON/wirbo"},
    // SUMMON/BRISTAM: its first draws follow the ground grab at frame 5.
    {"SUMMON/BRISTAM", "234"},
    // SPECIAL/SEKIKA, NADARE and REITO: the beams, the avalanche's snow, the shards and
    // the glow from frame 0.
    {"SPECIAL/SEKIKA"},
    {"SPECIAL/NADARE"},
    {"SPECIAL/REITO"},
    // The ground summon: nothing is drawn before the mound at frame 4.
    {"SUMMON/GORVEN", "234"},
    // The charged blasts; RE_DO draws nothing before it aims at frame 4.
    {"SPECIAL/TYOKYU"},
    {"SPECIAL/SYAKU"},
    {"SPECIAL/RE_DO", "234"},
    {"SPECIAL/HADOHO"},
    // The per-target shots.
    {"SPECIAL/HADO"},
    {"SPECIAL/ENERGY"},
    {"SPECIAL/HO_DEN"},
    {"SPECIAL/RENMISA"},
    // The arena shockwaves.
    {"SPECIAL/SAIKYO"},
    {"special/s_bless"},
    // The water attacks.
    {"SPECIAL/GESUI1"},
    {"SPECIAL/GESUI1:2"},
    {"SPECIAL/MIZUFUKI"},
    // The jet, breath and ink attacks.
    {"SPECIAL/OIL", "3"},     // the jet leaves from inside the thrower; the sprays end at 12
                              // and the puddle lives from 15 to 34
    {"SPECIAL/COLD1", "234"}, // the first dots show at frame 2, the cone still in the mouth
    {"SPECIAL/SUMI"},
    {"SPECIAL/SUMI:2"},
    // The particle swarms: their spawners add the first sprites at frame 2.
    {"special/zenbaku", "234"},
    {"special/ayasii", "234"},
    {"SPECIAL/UTAGOE", "234"},
    {"special/heatbu", "234"},
    {"special/daisenp", "234"},
    {"special/daisenp:2", "234"},
    // The light-burst twins: the glow, the blackout, the flash.
    {"SPECIAL/HIKARI3"},
    {"SPECIAL/HIKARI2"},
    {"special/toboe2"},
    {"SPECIAL/WLASER", "123"}, // the last bursts play out before frame 25
    // SUMMON/selm: the gathering drops from frame 0.
    {"SUMMON/selm"},
    // The ground impacts: the burst at the attacker stands nearly edge-on to the camera and
    // plays out before the eruption under the target at 20.
    {"SPECIAL/HAKUGEK2", "34"},
    {"SPECIAL/HAKUGEK1", "34"},
    // The gas shell: the launch flash and the shell from frame 0; the fragments and smoke
    // play out before frame 33.
    {"SPECIAL/GAS", "123"},
    // The ground crack: the red screen and the crack from frame 0.
    {"SPECIAL/JIBASIRI"},
    // The sweeping beam: the orb and the beam from frame 0.
    {"SPECIAL/TELE"},
    // The bolts: the charge at the attacker from frame 0.
    {"SPECIAL/DENGEKI"},
    // The bullets: the strings from frame 0.
    {"SPECIAL/KOUDAN2"},
    {"SPECIAL/KOUDAN1"},
    // The dark missile: the flame at the attacker from frame 0.
    {"special/yami"},
    // The beam, wave, breath, shield, slash and tidal attacks.
    {"SPECIAL/KAKUSAN"},
    {"SPECIAL/FROG"},
    {"SPECIAL/DAIONPA"},
    {"BLUE/KAENN:8"},          // the enemy family's module over the folder, after the magic one
    {"SPECIAL/SHIELD", "123"}, // the last trail fades by frame 9, the flash by 10
    {"SPECIAL/SHIELD:2", "123"},
    {"special/korosi", "234"}, // the first slash at frame 2
    {"SPECIAL/TUNAMI"},
    // The napalm shell and rocket.
    {"SPECIAL/NAPARM"},
    {"SPECIAL/ROKET"},
    // The powder, spray and pink breath.
    {"SPECIAL/KONA"},
    {"SPECIAL/SHOWER"},
    {"SPECIAL/PINK"},
    // The musical notes.
    {"SPECIAL/JAMMER2"},
    {"SPECIAL/JAMMER"},
    // The projectile strikes.
    {"SPECIAL/KAEN2"},
    {"SPECIAL/DOKUEKI"},
    {"SPECIAL/SMOG"},
    {"SPECIAL/GEKI1"},
    // The arena blasts.
    {"SPECIAL/NETU"},
    {"SPECIAL/REIKI"},
    {"SPECIAL/GEKI2"},
    // The fountains.
    {"SPECIAL/MAGMA"},
    {"SPECIAL/MAGMA2"},
    {"SPECIAL/ONSEN"},
    {"SPECIAL/CHIKASUI"},
    {"SPECIAL/KINZAN"},
    // The stream and storm attacks.
    {"SPECIAL/AWA2", "234"}, // the ray fades in from nothing at frame 0, the first bubbles at 2
    {"SPECIAL/KAHUN"},
    {"SPECIAL/KAHUN:2"},
    {"SPECIAL/HUBUKI"},
    // The starfall twins and the tail.
    {"SPECIAL/NOZAN"},
    {"SPECIAL/SAZAN"},
    {"SPECIAL/SCORP"},
    // The quasar burst.
    {"SPECIAL/KUEISA"},
    // The letter, atom, light triangle and missile attacks.
    {"SPECIAL/NONOSI"},
    {"SPECIAL/ATMIC"},
    {"SPECIAL/TRIANGLE", "234"}, // the prism flickers in, drawn in even frames only
    {"SPECIAL/MISAIRU", "12"},   // the missile is gone at 20, its explosions (21-26) too by 29
    {"SPECIAL/HARRIER", "123"},  // the last debris plays out before frame 29
    {"SUMMON/selm"},             // The sickle and self-destruct attacks.
    {"SPECIAL/KAMA2"},
    {"SPECIAL/KAMA"},
    {"SPECIAL/JIBAKU1", "123"}, // the last blast has played out by frame 14
    {"SPECIAL/B_2"},
    {"SPECIAL/KYUU2"},
    {"SPECIAL/KYUU"},
    {"SPECIAL/TIMEDMG", "234"}, // the mesh, dials and hands start at frame 4
    {"SPECIAL/UZUMAKI", "234"}, // the tornado and trails start at frame 4
    {"SPECIAL/REZA1", "234"},   // the beam and glow start at frame 3
    // SUMMON/PELO: the stage darkens from frame 0; the glow and the snow come at 5.
    {"SUMMON/PELO", "234"},
    // SUMMON/KESP: the stage darkens from frame 0; the glow and the dust come at 4.
    {"SUMMON/KESP", "234"},
    // SUMMON/SOLKA: nothing is drawn before the ball and the ripple at frame 10.
    {"SUMMON/SOLKA", "234"},
    // SUMMON/VORNE: the tinted stage and the flash from frame 0, the bolts from 5.
    {"SUMMON/VORNE"},
    // The smog, sand and leaf attacks.
    {"SPECIAL/OSEN"},
    {"SPECIAL/SUNA", "234"}, // the first grains show at frame 2, the cone still in the mouth
    {"SPECIAL/KONOHA"},
    // The thread, flash and charm attacks.
    {"SPECIAL/ITO"},
    {"SPECIAL/HIKARI"},
    {"special/yuwaku"},
    // The bullet, searchlight, wave, disc and spit attacks.
    {"SPECIAL/MGBEAM"},
    {"SPECIAL/SARCHI"},
    {"SPECIAL/ONPA"},
    {"SPECIAL/KIENGIRI",
     "23"},                 // the launch flash stays within the attacker at 1; all is over by 29
    {"special/tan", "123"}, // the last hit sprite has played out by frame 23
};

// Fewer lit pixels than a small sprite covers is an empty frame.
constexpr int LEAST_LIT = 20;

class FxSheet : public hmdata_fx_fixture {};

// "module M frames 1,5,9,13 lit 103,238,372,405 draws 1,3,3,3": the four lit counts.
bool lit_of(const std::string &out, const std::string &module, std::vector<int> *lit,
            std::string *frames) {
    const std::string head = "module " + module + " frames ";
    const size_t at = out.find(head);
    if (at == std::string::npos) return false;
    std::istringstream line(out.substr(at + head.size(), out.find('\n', at) - at - head.size()));
    std::string word, counts;
    line >> *frames >> word >> counts;
    if (word != "lit") return false;
    lit->clear();
    std::istringstream in(counts);
    for (std::string n; std::getline(in, n, ',');)
        lit->push_back(std::stoi(n));
    return lit->size() == 4;
}

TEST_F(FxSheet, EveryModuleLightsTheStageAtItsFourFrames) {
    std::string names;
    for (const sheet_row &r : ROWS)
        names += (names.empty() ? "" : ",") + std::string(r.module);
    std::string out;
    ASSERT_EQ(
        run("sheet --folders " + names + " --out sheet.png --root '" + dir + "/sample'", &out), 0)
        << out;
    EXPECT_NE(out.find("sheet sheet.png modules " + std::to_string(std::size(ROWS)) + "\n"),
              std::string::npos)
        << out;
    for (const sheet_row &r : ROWS) {
        std::vector<int> lit;
        std::string frames;
        ASSERT_TRUE(lit_of(out, r.module, &lit, &frames)) << r.module << " has no line:\n" << out;
        for (const char *k = r.judged; *k; k++) {
            const int n = *k - '1';
            EXPECT_GE(lit[size_t(n)], LEAST_LIT) << r.module << ": sheet frame " << n + 1
                                                 << " (of frames " << frames << ") is empty";
        }
    }
}

// A module the registry lacks and an empty name are refused by name; the
// option is the sheet's alone.
TEST_F(FxSheet, NamedModulesMustBeBuilt) {
    const std::string root = " --out sheet.png --root '" + dir + "/sample' 2>&1";
    std::string out;
    EXPECT_NE(run("sheet --folders MAGIC/FIRE,MAGIC/NOSUCH" + root, &out), 0);
    EXPECT_NE(out.find("MAGIC/NOSUCH: no such module"), std::string::npos) << out;
    EXPECT_NE(run("sheet --folders MAGIC/FIRE,,MAGIC/FULL" + root, &out), 0);
    EXPECT_NE(out.find("--folders"), std::string::npos) << out;
    EXPECT_NE(run("trace MAGIC/FIRE --folders MAGIC/FIRE" + root, &out), 0);
    EXPECT_NE(out.find("the sheet's"), std::string::npos) << out;
    ASSERT_EQ(run("sheet --folders MAGIC/FIRE:1" + root, &out), 0) << out;
    // The fire's life is 14 frames: of each of its four spans the frame its flames fill most.
    EXPECT_NE(out.find("module MAGIC/FIRE:1 frames 3,7,11,14 lit "), std::string::npos) << out;
}

} // namespace
