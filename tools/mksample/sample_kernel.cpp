// The sample kernel: every table of kernel.bin (commands, attacks, battle rules, the nine
// characters, items, weapons, armour, accessories, orbs), its nineteen text sections,
// and window.bin. The orbs cover every kind, the support codes and the orbs with rules
// of their own, and the party equips them in linked pairs, so that the party statistics
// and the orb modifiers have something to compute.
#include <cstring>
#include <iterator>
#include <memory>

#include "bytes/bytes.h"
#include "battle/battle.h"
#include "battle/init/battle_records.h"
#include "battle/init/kernel_tables.h"
#include "battle/rules/steps.h"
#include "kernel_writer.h"
#include "menu/game_state.h"
#include "sample.h"
#include "sample_font.h"
#include "text_writer.h"

namespace {

constexpr uint16_t NO = 0xFFFF; // a threshold that does not exist
constexpr uint8_t NONE = 255;
// Where an item record keeps its targets and its effect (the attack-record layout).
constexpr int32_t ITEM_TARGET_BYTE = 12;
constexpr int32_t ITEM_EFFECT_BYTE = 13;
// The battle camera that watches the whole field.
constexpr uint16_t SAMPLE_FIELD_CAMERA = 2;

// --- orbs -------------------------------------------------------------------------------

struct sample_orb {
    const char *name;
    uint16_t thresholds[4]; // hundreds of points
    uint8_t stat_set;
    uint32_t status;
    uint8_t element;
    uint8_t kind, sub_kind;
    uint8_t attr[6];
};

// Support codes of orbs 18-30, in order.
const uint8_t SUPPORT_CODES[13] = {0x51, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
                                   0x5A, 0x5C, 0x5D, 0x5E, 0x5F, 0x63};
const char *const SUPPORT_NAMES[13] = {"Amplify", "Extend",  "Spread", "Hasten", "Linger",
                                       "Deepen",  "Echo",    "Quiet",  "Steady", "Surge",
                                       "Imbue",   "Afflict", "Attune"};

std::vector<sample_orb> orb_list(void) {
    std::vector<sample_orb> orbs = {
        {"Vigour", {10, 25, 50, 100}, NONE, 0, 0, 0, 4, {8, 10, 20, 30, 40, 50}},
        {"Insight", {10, 25, 50, 100}, NONE, 0, 0, 0, 4, {9, 10, 20, 30, 40, 50}},
        {"Might", {15, 40, 80, NO}, NONE, 0, 0, 0, 4, {0, 5, 10, 15, 20, NONE}},
        {"Swiftness", {15, 40, 80, NO}, NONE, 0, 0, 0, 4, {3, 5, 10, 15, 20, NONE}},
        {"Riposte", {20, 50, NO, NO}, NONE, 0, 0, 0, 2, {10, 8, 16, 24, NONE, NONE}},
        {"Inversion", {NO, NO, NO, NO}, NONE, 0, 0, 0, 0, {0x62, NONE, NONE, NONE, NONE, NONE}},
        {"Ward", {NO, NO, NO, NO}, NONE, 0, 0, 0, 0, {0x0C, NONE, NONE, NONE, NONE, NONE}},
        {"Stealth", {10, 30, NO, NO}, NONE, 0, 0, 1, 4, {1, 4, 8, 12, NONE, NONE}},
        {"Fortune", {10, 30, 60, NO}, NONE, 0, 0, 1, 4, {0, 4, 8, 12, 16, NONE}},
        {"Beacon", {10, 30, NO, NO}, NONE, 0, 0, 1, 4, {1, 4, 8, 12, NONE, NONE}},
        {"Bulwark", {5, 10, 20, 40}, NONE, 0, 0, 1, 2, {3, 16, 32, 48, 64, 85}},
        {"Aegis", {NO, NO, NO, NO}, NONE, 0, 0, 0, 3, {NONE, NONE, NONE, NONE, NONE, NONE}},
        {"Blade Art", {10, 30, 60, NO}, 5, 0, 0, 2, 1, {1, 0x18, 0x19, 0x1A, NONE, NONE}},
        {"Shelter", {10, 30, 60, 90}, NONE, 0, 0, 0, 2, {0, 5, 10, 15, 20, 25}},
        {"Twin Spell", {20, 50, NO, NO}, NONE, 0, 0, 3, 0, {0x15, NONE, NONE, NONE, NONE, NONE}},
        {"Twin Call", {20, 50, NO, NO}, NONE, 0, 0, 3, 0, {0x16, NONE, NONE, NONE, NONE, NONE}},
        {"Twin Use", {20, 50, NO, NO}, NONE, 0, 0, 3, 0, {0x17, NONE, NONE, NONE, NONE, NONE}},
        {"Resonance", {10, 20, 40, 80}, NONE, 0, 0, 4, 0, {NONE, NONE, NONE, NONE, NONE, NONE}},
    };
    for (int i = 0; i < 13; i++) {
        uint8_t code = SUPPORT_CODES[i];
        uint8_t sub = (code == 0x51 || code == 0x57 || code == 0x63) ? 3 : 2;
        orbs.push_back(
            {SUPPORT_NAMES[i], {10, 30, 60, NO}, NONE, 0, 0, 5, sub, {code, 10, 20, 30, 40, 50}});
    }
    std::vector<sample_orb> more = {
        {"Pilfer", {30, NO, NO, NO}, 5, 0, 0, 6, 0, {5, 17, NONE, NONE, NONE, NONE}},
        {"Scan", {NO, NO, NO, NO}, NONE, 0, 0, 6, 0, {6, NONE, NONE, NONE, NONE, NONE}},
        {"Shift", {30, NO, NO, NO}, 4, 0, 0, 6, 0, {9, 10, NONE, NONE, NONE, NONE}},
        {"Sway", {30, 60, NO, NO}, 4, 0, 0, 6, 0, {11, 12, 7, NONE, NONE, NONE}},
        {"Lore", {NO, NO, NO, NO}, NONE, 0, 0, 7, 0, {NONE, NONE, NONE, NONE, NONE, NONE}},
        {"Arsenal", {NO, NO, NO, NO}, 5, 0, 0, 8, 0, {NONE, NONE, NONE, NONE, NONE, NONE}},
        {"Ember", {20, 60, NO, NO}, 1, 0, 0, 9, 0, {0, 1, 2, NONE, NONE, NONE}},
        {"Frost", {20, 60, NO, NO}, 1, 0, 1, 9, 0, {3, 4, 5, NONE, NONE, NONE}},
        {"Spark", {20, 60, NO, NO}, 1, 0, 2, 9, 0, {6, 7, 8, NONE, NONE, NONE}},
        {"Mend", {20, 60, NO, NO}, 11, 0, 3, 9, 0, {9, 10, 11, NONE, NONE, NONE}},
        {"Restore", {30, NO, NO, NO}, 11, 0x000003, 3, 9, 0, {12, 13, NONE, NONE, NONE, NONE}},
        {"Tremor", {30, 80, NO, NO}, 2, 0, 4, 9, 0, {14, 15, 16, NONE, NONE, NONE}},
        {"Tempo", {30, 80, NO, NO}, 4, 0x000100, 5, 9, 0, {17, 18, 19, NONE, NONE, NONE}},
        {"Grand Spell", {NO, NO, NO, NO}, 2, 0, 0, 10, 0, {NONE, NONE, NONE, NONE, NONE, NONE}},
        {"Wyrm", {50, 100, 150, 200}, 13, 0, 0, 11, 0, {56, NONE, NONE, NONE, NONE, NONE}},
        {"Tide", {50, 100, 150, 200}, 13, 0, 1, 11, 0, {57, NONE, NONE, NONE, NONE, NONE}},
        {"Golem", {50, 100, 150, 200}, 14, 0, 4, 11, 0, {58, NONE, NONE, NONE, NONE, NONE}},
        {"Phoenix", {50, 100, 150, 200}, 15, 0, 0, 11, 0, {59, NONE, NONE, NONE, NONE, NONE}},
        {"Colossus", {50, 100, 150, 200}, 14, 0, 4, 11, 0, {60, NONE, NONE, NONE, NONE, NONE}},
        {"Grand Call", {NO, NO, NO, NO}, 16, 0, 0, 12, 0, {NONE, NONE, NONE, NONE, NONE, NONE}},
    };
    orbs.insert(orbs.end(), more.begin(), more.end());
    return orbs;
}

// --- characters -------------------------------------------------------------------------

struct sample_character {
    const char *name;
    uint8_t level;
    uint8_t base[6];
    uint8_t bonus[6];
    uint8_t weapon, armour, accessory;
    uint16_t hp, max_hp, mp, max_mp;
    uint32_t orbs[16];
};

constexpr uint32_t E = 0xFFFFFFFFu; // an empty orb slot
uint32_t orb(uint32_t id, uint32_t points) {
    return id | (points << 8);
}
uint32_t mastered(uint32_t id) {
    return id | 0xFFFFFF00u;
}

const sample_character CHARACTERS[9] = {
    {"Aren",
     12,
     {32, 28, 20, 22, 25, 18},
     {0, 2, 0, 1, 0, 0},
     0,
     0,
     NONE,
     640,
     620,
     80,
     80,
     {orb(37, 2500), orb(18, 1200), orb(31, 3500), orb(21, 0), orb(0, 5500), orb(8, 1000), E, E,
      orb(40, 800), orb(28, 0), orb(7, 1000), E, E, E, E, E}},
    {"Brisa",
     11,
     {24, 22, 30, 28, 27, 20},
     {0, 0, 2, 2, 0, 0},
     12,
     1,
     25,
     480,
     480,
     120,
     120,
     {orb(45, 5000), orb(30, 0), mastered(38), orb(26, 600), orb(10, 2500), orb(36, 0), E, E,
      orb(14, 2500), orb(1, 1200), orb(42, 0), orb(25, 300), E, E, E, E}},
    {"Corvin",
     13,
     {36, 34, 16, 18, 20, 16},
     {1, 1, 0, 0, 0, 0},
     27,
     2,
     3,
     760,
     760,
     50,
     50,
     {35u | (0x000005u << 8), orb(17, 2000), orb(44, 0), orb(27, 0), orb(6, 0), orb(12, 3500),
      orb(9, 0), orb(3, 1600), orb(50, 0), orb(23, 900), orb(11, 0), orb(13, 1000), E, E, E, E}},
    {"Dalla",
     9,
     {22, 20, 26, 24, 22, 24},
     {},
     36,
     3,
     NONE,
     390,
     390,
     96,
     96,
     {orb(39, 1000), E, orb(0, 0), E, E, E, E, E, orb(1, 0), E, E, E, E, E, E, E}},
    {"Eskel",
     10,
     {28, 26, 18, 18, 30, 22},
     {},
     48,
     4,
     NONE,
     450,
     450,
     60,
     60,
     {orb(2, 2000), E, orb(32, 0), E, E, E, E, E, E, E, E, E, E, E, E, E}},
    {"Fenra",
     9,
     {20, 18, 32, 30, 24, 26},
     {},
     60,
     5,
     NONE,
     360,
     360,
     130,
     130,
     {orb(41, 3000), orb(19, 0), E, E, E, E, E, E, E, E, E, E, E, E, E, E}},
    {"Gorran",
     10,
     {34, 36, 14, 16, 18, 14},
     {},
     72,
     6,
     NONE,
     700,
     700,
     40,
     40,
     {orb(33, 3000), E, E, E, E, E, E, E, orb(0, 1000), E, E, E, E, E, E, E}},
    {"Hesper",
     8,
     {21, 20, 28, 26, 26, 28},
     {},
     84,
     7,
     NONE,
     330,
     330,
     110,
     110,
     {orb(43, 0), E, E, E, E, E, E, E, E, E, E, E, E, E, E, E}},
    {"Idris",
     9,
     {26, 24, 24, 24, 24, 24},
     {},
     96,
     8,
     NONE,
     420,
     420,
     90,
     90,
     {orb(46, 0), orb(20, 0), E, E, E, E, E, E, E, E, E, E, E, E, E, E}},
};

// --- texts ------------------------------------------------------------------------------

// Every spell has its name. The menu's magic screen casts spells 0-2 (Mend), 7 and 8
// (Restore) and 51 (Renew) on the party, so those ids name the healing spells; the others
// are named by what their effect rows play.
constexpr int MAGIC_NAME_COUNT = 56;
const char *const MAGIC_NAMES[MAGIC_NAME_COUNT] = {
    "Mend",      "Mend II",    "Mend III",  "Ward",      "Mirror",    "Veil",      "Cleanse",
    "Restore",   "Restore II", "Blight",    "Bubble",    "Slowfall",  "Quicken",   "Halt",
    "Hush",      "Slumber",    "Muddle",    "Weaken",    "Drain",     "Sap",       "Gauge",
    "Float",     "Shade",      "Glimmer",   "Rampart",   "Bind",      "Dispel",    "Ember",
    "Ember II",  "Ember III",  "Frost",     "Frost II",  "Frost III", "Spark",     "Spark II",
    "Spark III", "Blaze",      "Hailstorm", "Stormcall", "Tremor",    "Tremor II", "Plague",
    "Gust",      "Gale",       "Crush",     "Crush II",  "Wave",      "Deluge",    "Doom",
    "Nova",      "Starfall",   "Renew",     "Comet",     "Comet II",  "Flare",     "Ruin"};
// The first twenty spells' aims: 9-13 and 18 keep the aims their effect rows are shown with,
// the others start on the enemies' side (the battle's effect tests cast them so).
constexpr int AIMED_SPELL_COUNT = 20;
bool spell_keeps_aim(int spell) {
    return (spell >= 9 && spell <= 13) || spell == 18;
}
// The summons by slot; the last plays the first summon's second form.
constexpr int SUMMON_COUNT = 16;
const char *const SUMMON_NAMES[SUMMON_COUNT] = {
    "Wyrm",      "Tide",       "Golem",      "Phoenix",     "Colossus",   "Sylph",
    "Kraken",    "Storm Hawk", "Frost Maid", "Stone Snake", "Ember Lion", "Night Mare",
    "Sea Drake", "Thunder Ox", "Old Oak",    "Wyrm Reborn"};
// The enemy skills by their place in the enemy-skill list.
constexpr int ENEMY_SKILL_COUNT = 24;
const char *const ENEMY_SKILL_NAMES[ENEMY_SKILL_COUNT] = {
    "Acid Spit", "Web Shot",   "Bone Rattle", "Sand Gust",   "Mist Breath", "Rot Touch",
    "Howl",      "Shell Bash", "Venom Fang",  "Mind Blast",  "Needle Rain", "Cold Breath",
    "Ash Cloud", "Dark Pulse", "Stone Gaze",  "Leech",       "Spore Cloud", "Hex Song",
    "Fire Spit", "Tail Whip",  "Quill Storm", "Grave Chill", "Wail",        "Shock Coil"};
// The techniques by limit id, as the technique screen and the battle name them.
const char *const TECHNIQUE_NAMES[] = {
    "Cleave",     "Rising Arc", "Stone Fist",  "Thorn Rain", "Hollow Cut", "Gale Step",
    "Ember Leap", "Iron Wall",  "Moon Slash",  "Tide Break", "Cinder",     "Shatter",
    "Quake",      "Star Fall",  "Wild Charge", "Frost Bite", "Last Light", "Rend",
    "Howl",       "Sky Lance",  "Dusk Blade",  "Lash",       "Pyre",       "Undertow",
};

// By command id, as the battle rules number them (18 changes row, 19 defends, 20 is the
// limit); 14-16 are no command: the cost panel beside the spell and summon lists labels its
// counts with 14 (casts left of a repeated spell) and 15 (casts left on all targets). Each
// fits the battle menu's command column (88 pixels at 640x480), so a grid of four columns
// never overprints; command 7 takes turns with command 8's name.
const char *const COMMAND_NAMES[28] = {
    "",      "Strike", "Spell", "Call",  "Use",   "Pilfer", "Scan",   "Coins",  "Toss",   "Shift",
    "Focus", "Sway",   "Echo",  "Lore",  "Cast",  "All",    "Wait",   "Snatch", "Change", "Defend",
    "Limit", "Spells", "Calls", "Items", "Sweep", "Double", "Flurry", "Quad"};
// By item code, as the menu's item screen uses them: 0-2 restore HP, 3 and 4 MP, 5 both,
// 6 the whole party's, 7 raises a fallen member.
constexpr int ITEM_NAME_COUNT = 8;
constexpr int LIFE_FEATHER = 7;
const char *const ITEM_NAMES[ITEM_NAME_COUNT] = {"Tonic",       "Draught",     "Hale Draught",
                                                 "Clear Water", "Spirit Tea",  "Salve",
                                                 "Hearth Brew", "Life Feather"};
// The items that each play one item row of the effects (codes from SAMPLE_REACH_ITEM_FIRST),
// named by what their rows show.
const char *const REACH_ITEM_NAMES[SAMPLE_REACH_ITEM_COUNT] = {
    "Glow Vial",  "Star Dust",   "Dew Drop",     "Bright Salt", "Moon Water",
    "Smoke Bomb", "Bubble Jar",  "Fizz Powder",  "Blue Charge", "Falling Star",
    "Grave Ash",  "Ring Bell",   "Chain Blast",  "Spirit Doll", "Thunder Orb",
    "Storm Orb",  "Shade Stone", "Bright Stone", "Fire Orb"};
std::string item_name(int code) {
    if (code < ITEM_NAME_COUNT) return ITEM_NAMES[code];
    const int reach = code - SAMPLE_REACH_ITEM_FIRST;
    if (reach >= 0 && reach < SAMPLE_REACH_ITEM_COUNT) return REACH_ITEM_NAMES[reach];
    return "Item " + std::to_string(code);
}
// The key items: their names and what each is for.
struct key_item {
    const char *name, *help;
};
constexpr int KEY_ITEM_COUNT = 16;
const key_item KEY_ITEMS[KEY_ITEM_COUNT] = {
    {"Gate Key", "Opens the gate of Harrowmere."},
    {"Old Map", "Shows the lands beyond the gate."},
    {"Hall Pass", "Lets the bearer into the hall."},
    {"Moth Wing", "A wing from the hall's moths."},
    {"Keeper Seal", "The keeper's seal of trust."},
    {"Ink Pot", "The scribe's ink."},
    {"Torch Oil", "Keeps the torches burning."},
    {"Merchant Note", "A note of credit from the merchant."},
    {"Silver Bell", "Rings clear across the vale."},
    {"Stone Tablet", "Carved with an old tale."},
    {"Sea Shell", "Holds the sound of the tide."},
    {"Iron Ring", "A ring of plain iron."},
    {"Star Chart", "Maps the night sky."},
    {"Wyrm Scale", "A scale shed by the Wyrm."},
    {"Phoenix Ash", "Still warm to the touch."},
    {"Sealed Letter", "A letter not to be opened."},
};
const char *const METALS[4] = {"Iron", "Steel", "Silver", "Star"};
const char *const WEAPON_KINDS[9] = {"Sword", "Staff", "Axe", "Bow",  "Spear",
                                     "Wand",  "Maul",  "Rod", "Lance"};
const char *const CHARACTER_NAMES[9] = {"Aren",  "Brisa",  "Corvin", "Dalla", "Eskel",
                                        "Fenra", "Gorran", "Hesper", "Idris"};

// The results screen's phrases among the battle messages (section 16), and the name
// entry's title.
const char *results_phrase(int index) {
    switch (index) {
    case 9:
        return "Experience";
    case 10: // the name entry screen's title
        return "Enter a name";
    case 16:
        return "The battle is won!";
    case 19:
        return "Experience";
    case 20:
        return "Orb points";
    case 21:
        return "Choose the items to take.";
    case 22:
        return "Nothing else was found.";
    case 24:
        return "Coins won";
    case 25:
        return "Purse";
    case 26:
        return "Take all";
    case 27:
        return "Done";
    case 28:
        return "Taken";
    case 29:
        return "No items";
    case 36:
        return "learned!";
    case 37:
        return "is new in the stock!";
    case 43:
        return "Level";
    case 44:
        return "Next level";
    default:
        return nullptr;
    }
}

// The menus' fixed texts (section 18): the ten main-menu commands, the time and money
// labels, the two bar labels of the party rows, the two status marks, the label of a
// scripted menu, the results screen's level-up text, and the key mapping's title: its
// request for the new input and the two prompts it takes turns with while browsing.
constexpr int32_t FIXED_TEXT_SECTION = 18;
const char *const MENU_TEXTS[] = {
    "Items",
    "Spells",
    "Orbs",
    "Equip",
    "Status",
    "Order",
    "Techniques",
    "Config",
    "Party",
    "Save",
    "Time",
    "Coins",
    "Next level",
    "Drive",
    "Keen",
    "Weary",
    "Guided tour",
    "Level up!",
    "Press the new input",
    "Pick an action",
    "Esc to finish",
};

std::string numbered(const char *stem, int n) {
    return std::string(stem) + " " + std::to_string(n);
}

std::string summon_name(int i) {
    return SUMMON_NAMES[i];
}

// The techniques past the named ones take a word of each list, so that every limit id has
// a name of its own.
std::string technique_name(int i) {
    static const char *const FIRST[12] = {"Iron",  "Storm", "Ash",   "Frost", "Sun",   "Moon",
                                          "Stone", "Wind",  "Blood", "Star",  "Thorn", "Hawk"};
    static const char *const SECOND[6] = {"Fang", "Cut", "Drive", "Break", "Rush", "Strike"};
    const int named = int(std::size(TECHNIQUE_NAMES));
    if (i < named) return TECHNIQUE_NAMES[i];
    return std::string(FIRST[(i - named) % 12]) + " " + SECOND[(i - named) / 12 % 6];
}

// The names of the kinds whose base section is `section` (0-7), stored in section + 8.
std::vector<std::string> names_of_section(int section) {
    std::vector<std::string> texts;
    switch (section) {
    case 0: // kind 5 and 15: the battle menu's command names
        for (int i = 0; i < 32; i++)
            texts.push_back(i > 0 && i < 28 && COMMAND_NAMES[i] ? COMMAND_NAMES[i]
                                                                : numbered("Note", i));
        break;
    case 1: // kinds 0-3: magic, summons, enemy skills, commands
        for (int i = 0; i < 56; i++)
            texts.push_back(MAGIC_NAMES[i]);
        for (int i = 0; i < 16; i++)
            texts.push_back(summon_name(i));
        for (int i = 0; i < 56; i++)
            texts.push_back(i < ENEMY_SKILL_COUNT ? ENEMY_SKILL_NAMES[i] : numbered("Skill", i));
        // Kind 3 from 128: the techniques, by limit id.
        for (int i = 0; i < 96; i++)
            texts.push_back(technique_name(i));
        break;
    case 2: // items
        for (int i = 0; i < 128; i++)
            texts.push_back(item_name(i));
        break;
    case 3: // weapons: the first four of each owner's twelve by metal
        for (int i = 0; i < 128; i++)
            texts.push_back(i % 12 < 4 && i / 12 < 9
                                ? std::string(METALS[i % 12]) + " " + WEAPON_KINDS[i / 12]
                                : numbered("Blade", i));
        break;
    case 4: // armour
        for (int i = 0; i < 32; i++)
            texts.push_back(i < 9 ? std::string(METALS[i % 4]) + " Band" : numbered("Band", i));
        break;
    case 5: // accessories: item codes 288-383
        for (int i = 0; i < 96; i++)
            texts.push_back(i == 3 ? "Swift Charm" : i == 25 ? "Sage Charm" : numbered("Charm", i));
        break;
    case 6: { // orbs: by orb id, and item codes 384 on (a won orb)
        std::vector<sample_orb> orbs = orb_list();
        for (int i = 0; i < 96; i++)
            texts.push_back(i < int(orbs.size()) ? orbs[i].name : numbered("Orb", i));
        break;
    }
    case 7: // key items
        for (int i = 0; i < KEY_ITEM_COUNT; i++)
            texts.push_back(KEY_ITEMS[i].name);
        break;
    default:
        break;
    }
    return texts;
}

// The help texts of the battle commands, by command id.
const char *command_help(int id) {
    switch (id) {
    case 1:
        return "Strikes one foe with the weapon.";
    case 2:
        return "Casts a spell.";
    case 3:
        return "Calls a summoned ally.";
    case 4:
        return "Uses an item.";
    case 5:
        return "Steals an item from a foe.";
    case 6:
        return "Reads a foe's hit points.";
    case 7:
        return "Throws coins at a foe.";
    case 8:
        return "Throws an item at a foe.";
    case 9:
        return "Turns a felled foe into an item.";
    case 10:
        return "A blow that lands hard or not at all.";
    case 11:
        return "Takes a foe under control.";
    case 12:
        return "Repeats the last action taken.";
    case 13:
        return "Uses a skill learned from a foe.";
    case 17:
        return "Strikes a foe and steals from it.";
    case 18:
        return "Changes the member's row.";
    case 19:
        return "Guards until the next turn.";
    case 20:
        return "Unleashes a limit technique.";
    case 21:
        return "Casts two spells at once.";
    case 22:
        return "Calls two summons at once.";
    case 23:
        return "Uses two items at once.";
    case 24:
        return "Strikes every foe.";
    case 25:
        return "Strikes twice.";
    case 26:
        return "A flash of blows on every foe.";
    case 27:
        return "Strikes four times.";
    default:
        return "Not a command.";
    }
}

const char *const MAGIC_HELP[MAGIC_NAME_COUNT] = {"Restores an ally's HP.",
                                                  "Restores more HP.",
                                                  "Restores much HP.",
                                                  "Guards against blows.",
                                                  "Turns spells back.",
                                                  "Guards against spells.",
                                                  "Cures an ailment.",
                                                  "Raises a fallen ally.",
                                                  "Raises a fallen ally fully.",
                                                  "Poisons one foe.",
                                                  "Turns one foe to a bubble.",
                                                  "Slows one foe.",
                                                  "Hastens one ally.",
                                                  "Stops one foe in time.",
                                                  "Silences one foe.",
                                                  "Puts one foe to sleep.",
                                                  "Confuses one foe.",
                                                  "Weakens one foe.",
                                                  "Drains a foe's HP.",
                                                  "Drains a foe's MP.",
                                                  "Reads a foe's HP.",
                                                  "Lifts an ally off the ground.",
                                                  "Hides an ally in shade.",
                                                  "Blinds one foe.",
                                                  "Walls the party in.",
                                                  "Binds one foe.",
                                                  "Undoes a spell.",
                                                  "Burns one foe.",
                                                  "Burns one foe fiercely.",
                                                  "Burns one foe with fury.",
                                                  "Chills one foe.",
                                                  "Freezes one foe.",
                                                  "Freezes one foe solid.",
                                                  "Shocks one foe.",
                                                  "Jolts one foe.",
                                                  "Strikes with lightning.",
                                                  "Burns every foe.",
                                                  "Freezes every foe.",
                                                  "Strikes every foe.",
                                                  "Shakes the ground.",
                                                  "Quakes under the foes.",
                                                  "Poisons every foe.",
                                                  "A gust of wind.",
                                                  "A gale on every foe.",
                                                  "Crushes one foe.",
                                                  "Crushes every foe.",
                                                  "A wave on one foe.",
                                                  "A flood on every foe.",
                                                  "Dooms one foe.",
                                                  "A burst of light.",
                                                  "Stars fall on the foes.",
                                                  "Restores all HP.",
                                                  "A comet on one foe.",
                                                  "Comets on every foe.",
                                                  "A blaze of white fire.",
                                                  "Ruins every foe."};
const char *const SUMMON_HELP[SUMMON_COUNT] = {
    "The Wyrm breathes on the foes.",   "The Tide washes over the foes.",
    "The Golem crushes the foes.",      "The Phoenix burns the foes.",
    "The Colossus tramples the foes.",  "The Sylph cuts the foes with wind.",
    "The Kraken drags the foes down.",  "The Storm Hawk strikes with lightning.",
    "The Frost Maid freezes the foes.", "The Stone Snake bites the foes.",
    "The Ember Lion burns the foes.",   "The Night Mare haunts the foes.",
    "The Sea Drake floods the foes.",   "The Thunder Ox charges the foes.",
    "The Old Oak binds the foes.",      "The Wyrm rises again."};
const char *const ITEM_HELP[ITEM_NAME_COUNT] = {
    "Restores some of a member's HP.", "Restores more of a member's HP.",
    "Restores all of a member's HP.",  "Restores some of a member's MP.",
    "Restores all of a member's MP.",  "Restores a member's HP and MP.",
    "Restores the whole party.",       "Raises a fallen member."};

// What the name of section `section` + 8 at `index` does, in plain words; the rows that
// only carry an effect, and the equipment, say so briefly (the text area is small).
std::string help_text(int section, int index) {
    switch (section) {
    case 0:
        return command_help(index);
    case 1: // spells, summons, enemy skills, limits
        if (index < 56) return MAGIC_HELP[index];
        if (index < 72) return SUMMON_HELP[index - 56];
        if (index < 128) return "A skill learned from a foe.";
        return "A limit technique.";
    case 2:
        return index < ITEM_NAME_COUNT ? ITEM_HELP[index] : "Effect row.";
    case 3:
        return index / 12 < 9 ? std::string("For ") + CHARACTER_NAMES[index / 12] + "." : "Weapon.";
    case 4:
        return "Armour.";
    case 5:
        return "Accessory.";
    case 6:
        return "An orb.";
    case 7:
        return index < KEY_ITEM_COUNT ? KEY_ITEMS[index].help : "A key item.";
    default:
        return "";
    }
}

// The battle messages the rules queue (section 16), by their ids; the values they are
// queued with fill the inserts in order.
const char *const ELEMENT_NAMES[16] = {
    "Fire",  "Ice",     "Lightning", "Earth", "Poison", "Gravity", "Water", "Wind",
    "Light", "Healing", "Blade",     "Blow",  "Fist",   "Arrow",   "Cry",   "Dark"};
const char *battle_message(int index) {
    if (index >= 93 && index < 109) return ELEMENT_NAMES[index - 93];
    switch (index) {
    case 8:
        return "The party has fallen.";
    case 47:
        return "Stole {item ?}!";
    case 48:
        return "Could not steal.";
    case 49:
        return "Nothing to steal.";
    case 50:
        return "A first strike!";
    case 51:
        return "Attacked from behind!";
    case 52:
        return "Attacked from the side!";
    case 53:
        return "Surrounded!";
    case 54:
        return "There is no running away!";
    case 81:
        return "All sevens!";
    case 82:
        return "Got back {item ?}.";
    case 83:
        return "{item ?} was stolen!";
    case 84:
        return "Got back {num ?} coins.";
    case 85:
        return "{num ?} coins were stolen!";
    case 86:
        return "It turned into {item ?}.";
    case 87:
        return "{battle ?} cannot use {text9 ?}.";
    case 88:
        return "{battle ?} has nothing to repeat.";
    case 89:
        return "The spell takes hold.";
    case 90:
        return "{battle ?}{letter ?} is under control.";
    case 91:
    case 92:
        return "Not enough MP.";
    case 109:
        return "Weak to {text16 ?}.";
    case 115:
        return "Learned {text9 ?}!";
    case 116:
        return "{battle ?}{letter ?} level {num ?}";
    case 117:
        return "HP {num ?}/{num ?} MP {num ?}/{num ?}";
    case 118:
        return "Nothing can be read.";
    case 122:
        return "{battle ?} strikes back!";
    default:
        return nullptr;
    }
}

// The names lie in sections 8-15, where the menus' lookups (variant 8) find them; the
// help texts of sections 0-7 say what the name of section s + 8 does.
std::vector<std::string> section_texts(int section) {
    if (section >= 8 && section < 16) return names_of_section(section - 8);
    if (section < 8) {
        std::vector<std::string> texts;
        size_t count = names_of_section(section).size();
        for (size_t i = 0; i < count; i++)
            texts.push_back(help_text(section, int(i)));
        return texts;
    }
    std::vector<std::string> texts;
    if (section == 16) {
        for (int i = 0; i < 128; i++) {
            switch (i) {
            case 0:
                texts.push_back("{char ?} learned {text9 ?}!");
                break;
            case 1:
                texts.push_back("Gained {num ?} coins.");
                break;
            case 2:
                texts.push_back("Received {item ?}.");
                break;
            case 113:
                texts.push_back(" (far)");
                break;
            case 114:
                texts.push_back(" {num ?}/{num ?}");
                break;
            case 126:
                texts.push_back("0A"); // the codes of digit zero and of the first letter
                break;
            case 127:
                texts.push_back(" HP");
                break;
            default: {
                const char *phrase = results_phrase(i);
                if (!phrase) phrase = battle_message(i);
                texts.push_back(phrase ? phrase : numbered("Battle", i));
                break;
            }
            }
        }
    } else if (section == 17) {
        // The summons' names again, where the bar naming a summon as it plays finds them.
        for (int i = 0; i < 16; i++)
            texts.push_back(summon_name(i));
    } else if (section == FIXED_TEXT_SECTION) {
        texts.assign(MENU_TEXTS, MENU_TEXTS + sizeof MENU_TEXTS / sizeof MENU_TEXTS[0]);
    }
    return texts;
}

int text_section(int section, std::vector<uint8_t> *out, std::string *error) {
    std::vector<std::vector<uint8_t>> texts;
    for (const std::string &readable : section_texts(section)) {
        std::vector<uint8_t> codes;
        if (!text_encode(readable, &codes, error)) {
            *error = "section " + std::to_string(section) + ": " + *error;
            return 0;
        }
        texts.push_back(codes);
    }
    return text_section_pack(texts, out, error);
}

// --- tables -----------------------------------------------------------------------------

void put_name(const char *name, uint8_t *field, int size) {
    std::vector<uint8_t> codes;
    std::string error;
    text_encode(name, &codes, &error);
    memset(field, 0xFF, size);
    memcpy(field, codes.data(), codes.size() < size_t(size) ? codes.size() : size_t(size));
}

std::vector<uint8_t> command_table(void) {
    std::vector<uint8_t> t(COMMAND_RECORD_COUNT * COMMAND_RECORD_SIZE, 0);
    for (int i = 0; i < COMMAND_RECORD_COUNT; i++) {
        uint8_t *r = &t[i * COMMAND_RECORD_SIZE];
        r[0] = uint8_t(i % 5);       // cursor action
        r[1] = uint8_t(1 + (i % 3)); // target flags
        r[2] = uint8_t(i);
    }
    // The battle menu's commands: how each is chosen (0 a target, 1 the spell list, 2 the
    // summons, 3 the items, 4 the enemy skills, 6 the limits) and its targets (0x03: one actor, the
    // cursor free, starting on the enemies' side; 0xFF: each spell's or summon's own, so that
    // one aimed at every enemy strikes them all).
    const uint8_t battle_commands[][3] = {
        {1, 0, 0x03},  {2, 1, 0xFF},  {3, 2, 0xFF},  {4, 3, 0x03},  {13, 4, 0x03},
        {24, 0, 0x03}, {25, 0, 0x03}, {26, 0, 0x03}, {27, 0, 0x03}, {20, 6, 0x03}};
    for (const auto &c : battle_commands) {
        t[c[0] * COMMAND_RECORD_SIZE + 0] = c[1];
        t[c[0] * COMMAND_RECORD_SIZE + 1] = c[2];
    }
    return t;
}

// Every summon strikes a sure magical blow with the magical formula. None of the special
// flags is set, so the blow takes HP and the caster's magic drives it. Each aims at every
// enemy at once, which the Call command leaves to each summon's own record: a summon never
// turns on its own party.
void sample_summon_blows(uint8_t *attacks) {
    for (int slot = 0; slot < 16; slot++) {
        uint8_t *r = attacks + (56 + slot) * ATTACK_RECORD_SIZE;
        r[ATK_HIT_CHANCE] = 255;
        r[ATK_DAMAGE] = 0x22; // the magical hit check, the magical formula
        r[ATK_POWER] = 12;
        r[ATK_TARGET] = 0x06;
        put_le16(r + ATK_FLAGS, 0xFFFF);
    }
}

std::vector<uint8_t> attack_table(void) {
    std::vector<uint8_t> t(ATTACK_RECORD_COUNT * ATTACK_RECORD_SIZE, 0);
    for (int i = 0; i < ATTACK_RECORD_COUNT; i++) {
        uint8_t *r = &t[i * ATTACK_RECORD_SIZE];
        r[4] = uint8_t(4 + (i * 3) % 40); // cost
        r[12] = uint8_t(i % 4);           // targets
        r[16] = i < 96 ? uint8_t((i * 7) % 250) : NONE;
        r[17] = uint8_t(i % 16); // element
    }
    // The summons (attacks 56-71) name no camera, so the scene's own holds while they
    // play: the first camera's close shot on the caster finds only bare ground once the
    // party has made way.
    for (int i = 56; i < 72; i++)
        memset(&t[i * ATTACK_RECORD_SIZE + 8], 0xFF, 4);
    // The effect each plays: spell n the magic row n, summon n the summon module n, but
    // the last summon plays the second form of the first (module 16), which no summon
    // slot could name otherwise.
    for (int i = 0; i < 72; i++)
        t[i * ATTACK_RECORD_SIZE + 13] = uint8_t(i < 56 ? i : i - 56);
    // The spells whose effects have an all-target form aim at every enemy at once (the
    // cursor on the enemies' side, several targets), so that a cast by hand plays it.
    for (int i : {29, 41, 44})
        t[i * ATTACK_RECORD_SIZE + 12] = 0x07;
    // The first spells start on the enemies' side, the cursor free, but for those that keep
    // the aims their effect rows are shown with.
    for (int i = 0; i < AIMED_SPELL_COUNT; i++)
        if (!spell_keeps_aim(i)) t[i * ATTACK_RECORD_SIZE + 12] = 0x03;
    // Spells 36-38, whose own rows play nothing, lend the other aim to the spells with
    // both forms: 36 plays spell 29 on one enemy, 37 and 38 spells 32 and 35 on all.
    const int other_aim[][3] = {{36, 29, 0x03}, {37, 32, 0x07}, {38, 35, 0x07}};
    for (const auto &a : other_aim) {
        t[a[0] * ATTACK_RECORD_SIZE + 13] = uint8_t(a[1]);
        t[a[0] * ATTACK_RECORD_SIZE + 12] = uint8_t(a[2]);
    }
    // The spells whose forms spread over the enemies' row watch the whole field (camera 2):
    // the first camera's close shot on the target would leave them out of view. Spell 9,
    // aimed at one enemy, bubbles over it there.
    t[9 * ATTACK_RECORD_SIZE + 12] = 0x03;
    for (int i : {9, 36, 37, 38})
        for (int word = 0; word < 2; word++) // one target, several
            put_le16(&t[i * ATTACK_RECORD_SIZE + 8 + 2 * word], SAMPLE_FIELD_CAMERA);
    t[(56 + SAMPLE_SUMMON_SECOND_FORM_SLOT) * ATTACK_RECORD_SIZE + 13] = SAMPLE_SUMMON_SECOND_FORM;
    sample_summon_blows(t.data());
    sample_technique_attacks(t.data());
    return t;
}

std::vector<uint8_t> item_table(void) {
    std::vector<uint8_t> t(ITEM_RECORD_COUNT * ITEM_RECORD_SIZE, 0);
    for (int i = 0; i < ITEM_RECORD_COUNT; i++) {
        uint8_t *r = &t[i * ITEM_RECORD_SIZE];
        r[16] = i % 5 == 4 ? NONE : uint8_t(i % 64);
        // The remedies are aimed in battle: one member, the cursor free.
        if (i < ITEM_NAME_COUNT) r[3] = 0x01;
    }
    t[6 * ITEM_RECORD_SIZE + 10] = 0x01; // item 6 cannot be sold
    t[2 * ITEM_RECORD_SIZE + 16] = 0;    // the Hale Draught is usable in battle
    // The Life Feather raises a fallen member: it takes the down status away, every time.
    // Its preview is the hit points; byte 16 also holds the usable-where bits the battle
    // reads, and bit 1 there would keep it out of the battle's item list.
    uint8_t *feather = &t[LIFE_FEATHER * ITEM_RECORD_SIZE];
    feather[16] = 0;
    feather[17] = 0x7F; // remove, chance 252
    put_le32(feather + 20, STATUS_DOWN);
    // The reach items: each plays one filled item row of the effect start table on one
    // actor, the cursor free.
    for (int32_t j = 0; j < SAMPLE_REACH_ITEM_COUNT; j++) {
        uint8_t *r = &t[(SAMPLE_REACH_ITEM_FIRST + j) * ITEM_RECORD_SIZE];
        r[3] = 0x01;
        r[16] = 0; // usable with the battle's item command
        r[ITEM_TARGET_BYTE] = 0x03;
        r[ITEM_EFFECT_BYTE] = SAMPLE_REACH_ITEMS[j];
    }
    return t;
}

// Weapon k of its owner's twelve: power, growth and orb slots vary with k.
std::vector<uint8_t> weapon_table(void) {
    static const uint8_t SLOTS[4][8] = {{2, 3, 2, 3, 1, 1, 0, 0},
                                        {2, 3, 1, 1, 0, 0, 0, 0},
                                        {6, 7, 2, 3, 1, 0, 0, 0},
                                        {2, 3, 2, 3, 2, 3, 2, 3}};
    static const uint8_t GROWTH[4] = {1, 2, 0, 3};
    std::vector<uint8_t> t(WEAPON_RECORD_COUNT * WEAPON_RECORD_SIZE, 0);
    for (int w = 0; w < WEAPON_RECORD_COUNT; w++) {
        uint8_t *r = &t[w * WEAPON_RECORD_SIZE];
        int owner = w / 12, k = w % 12;
        r[WEAPON_POWER] = uint8_t(12 + 4 * k + owner);
        r[5] = NONE;
        r[WEAPON_GROWTH] = k < 4 ? GROWTH[k] : 1;
        put_le16(r + 14, uint16_t(1u << owner)); // who can wield it
        r[13] = owner == 1 ? 1 : 0;              // the battle model's weapon: staves are 1
        for (int j = 0; j < 4; j++) {
            r[20 + j] = NONE;
            r[24 + j] = 0;
        }
        if (k == 0) {
            r[20] = 0; // statistic 1 + 2
            r[24] = 2;
        }
        for (int j = 0; j < 8; j++)
            r[WEAPON_SLOT_KINDS + j] = k < 4 ? SLOTS[k][j] : (j < 3 ? 1 : 0);
    }
    return t;
}

std::vector<uint8_t> armour_table(void) {
    static const uint8_t SLOTS[4][8] = {{2, 3, 1, 0, 0, 0, 0, 0},
                                        {2, 3, 2, 3, 0, 0, 0, 0},
                                        {6, 7, 1, 1, 0, 0, 0, 0},
                                        {1, 1, 0, 0, 0, 0, 0, 0}};
    static const uint8_t GROWTH[4] = {1, 2, 1, 0};
    std::vector<uint8_t> t(ARMOUR_RECORD_COUNT * ARMOUR_RECORD_SIZE, 0);
    for (int a = 0; a < ARMOUR_RECORD_COUNT; a++) {
        uint8_t *r = &t[a * ARMOUR_RECORD_SIZE];
        r[1] = NONE;
        r[ARMOUR_POWER] = uint8_t(8 + 3 * a);
        r[6] = NONE;
        for (int j = 0; j < 8; j++)
            r[ARMOUR_SLOT_KINDS + j] = SLOTS[a % 4][j];
        r[ARMOUR_GROWTH] = GROWTH[a % 4];
        put_le16(r + 18, 0x01FF); // anyone can wear it
        for (int j = 0; j < 4; j++) {
            r[24 + j] = NONE;
            r[28 + j] = 0;
        }
        if (a % 4 == 1) {
            r[24] = 1; // statistic 2 + 3
            r[28] = 3;
        }
    }
    return t;
}

std::vector<uint8_t> accessory_table(void) {
    std::vector<uint8_t> t(ACCESSORY_RECORD_COUNT * ACCESSORY_RECORD_SIZE, 0);
    for (int c = 0; c < ACCESSORY_RECORD_COUNT; c++) {
        uint8_t *r = &t[c * ACCESSORY_RECORD_SIZE];
        r[0] = c == 25 ? NONE : uint8_t(c % 6);
        r[1] = NONE;
        r[2] = c == 25 ? 0 : uint8_t(2 + c % 4);
        r[4] = NONE;
    }
    return t;
}

std::vector<uint8_t> orb_table(void) {
    std::vector<uint8_t> t(ORB_RECORD_COUNT * ORB_RECORD_SIZE, 0);
    std::vector<sample_orb> orbs = orb_list();
    for (int i = 0; i < ORB_RECORD_COUNT; i++) {
        uint8_t *r = &t[i * ORB_RECORD_SIZE];
        if (i >= int(orbs.size())) {
            // Unused ids: no levels, no set, a kind that does nothing.
            memset(r, 0xFF, 8);
            r[ORB_STAT_SET] = NONE;
            r[ORB_KIND] = 0x0F;
            memset(r + ORB_ATTRS, NONE, 6);
            continue;
        }
        const sample_orb &o = orbs[i];
        for (int k = 0; k < 4; k++)
            put_le16(r + ORB_THRESHOLDS + 2 * k, o.thresholds[k]);
        r[ORB_STAT_SET] = o.stat_set;
        r[ORB_STATUS] = uint8_t(o.status);
        r[ORB_STATUS + 1] = uint8_t(o.status >> 8);
        r[ORB_STATUS + 2] = uint8_t(o.status >> 16);
        r[ORB_ELEMENT] = o.element;
        r[ORB_KIND] = uint8_t(o.kind | (o.sub_kind << 4));
        memcpy(r + ORB_ATTRS, o.attr, 6);
    }
    return t;
}

} // namespace

std::vector<uint8_t> sample_character_records(void) {
    std::vector<uint8_t> t(CHARACTER_RECORD_COUNT * CHARACTER_RECORD_SIZE, 0);
    for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) {
        const sample_character &c = CHARACTERS[i];
        uint8_t *r = &t[i * CHARACTER_RECORD_SIZE];
        r[CR_ID] = uint8_t(i);
        r[CR_LEVEL] = c.level;
        memcpy(r + CR_BASE_STATS, c.base, 6);
        memcpy(r + CR_BONUS_STATS, c.bonus, 6);
        r[14] = 1; // limit level
        put_name(CHARACTER_NAMES[i], r + CR_NAME, CR_NAME_SIZE);
        r[CR_WEAPON] = c.weapon;
        r[CR_ARMOUR] = c.armour;
        r[CR_ACCESSORY] = c.accessory;
        r[CR_ROW] = 1;
        // Experience within the level, as the growth curve counts it: a battle's worth
        // more raises no level before its threshold.
        const uint32_t start = sample_exp_needed(c.level - 1), next = sample_exp_needed(c.level);
        const uint32_t bar = uint32_t((i * 7) % 61);
        const uint32_t experience = start + ((next - start) * bar + 60) / 61;
        r[CR_EXPERIENCE_BAR] = uint8_t(bar); // the gauge of that experience
        put_le16(r + CR_CURRENT_HP, c.hp);
        put_le16(r + CR_BASE_MAX_HP, c.max_hp);
        put_le16(r + CR_CURRENT_MP, c.mp);
        put_le16(r + CR_BASE_MAX_MP, c.max_mp);
        put_le16(r + CR_MAX_HP, c.max_hp);
        put_le16(r + CR_MAX_MP, c.max_mp);
        put_le32(r + CR_EXPERIENCE, experience);
        for (int k = 0; k < 16; k++)
            put_le32(r + CR_ORB_SLOTS + 4 * k, c.orbs[k]);
        put_le32(r + CR_EXP_TO_NEXT, next - experience);
    }
    sample_reel_member(t.data());
    return t;
}

int sample_kernel_bin(std::vector<uint8_t> *out, std::string *error) {
    std::vector<uint8_t> weapons = weapon_table(), armour = armour_table(),
                         accessories = accessory_table();
    sample_screens_equip_masks(&weapons, &armour, &accessories);
    std::vector<kernel_section> sections = {
        {0, command_table()},
        {1, attack_table()},
        {2, sample_battle_rules()},
        {3, sample_character_records()},
        {4, item_table()},
        {5, weapons},
        {6, armour},
        {7, accessories},
        {8, orb_table()},
        {KERNEL_LIMIT_SECTION_ID, sample_limit_records()},
    };
    // The text sections, in the order they fill the text area; a table section sits
    // between them, as the loader allows.
    for (int s = 0; s <= FIXED_TEXT_SECTION; s++) {
        kernel_section text = {9, {}};
        if (!text_section(s, &text.data, error)) return 0;
        sections.insert(s < 9 ? sections.end() - 1 : sections.end(), text);
    }
    int32_t area = 0;
    for (const kernel_section &s : sections)
        if (s.id == 9) area += int32_t(s.data.size());
    if (area > 24064) {
        *error = "the text sections hold " + std::to_string(area) + " bytes, more than 24064";
        return 0;
    }
    return kernel_archive_pack(sections, out, error);
}

int sample_window_bin(std::vector<uint8_t> *out, std::string *error) {
    // Section 0 is read and dropped; section 1 is one width per glyph code, measured from
    // the glyphs of the font pages.
    std::vector<uint8_t> font(1024);
    for (size_t i = 0; i < font.size(); i++)
        font[i] = uint8_t(i * 31);
    auto glyphs = std::make_unique<sample_glyphs>();
    if (!sample_glyphs_render(glyphs.get(), error)) return 0;
    std::vector<uint8_t> widths(glyphs->widths, glyphs->widths + GLYPH_WIDTH_TABLE_SIZE);
    std::vector<kernel_section> sections = {{0, font}, {1, widths}};
    return kernel_archive_pack(sections, out, error);
}
