// The sample's battles: the scene archive demo.bin with the hall's scene of our own
// enemies (a rat that bites the weakest member, a moth that casts a sleeping dust every
// other turn) in three formations, and the kernel's battle rules section they run on.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ai_asm.h"
#include "kernel_battle_writer.h"
#include "sample.h"
#include "scene_writer.h"

namespace {

constexpr uint16_t ATTACK_BITE = 0x0150;
constexpr uint16_t ATTACK_DUST = 0x0151;
constexpr uint16_t ATTACK_WING = 0x0152;
constexpr uint16_t ATTACK_RITE = 0x0160;
constexpr uint8_t COMMAND_ENEMY_ATTACK = 32;
// The models' magic script plays a rite's effect, which their attack script, that only
// strikes, never would, and names the rite (the battle's own script 52 plays it unnamed).
constexpr uint8_t ENEMY_MAGIC_SCRIPT = SAMPLE_ENEMY_MAGIC_SCRIPT;
// The rites by the monster-magic row each plays (SAMPLE_RITE_EFFECTS).
const char *const RITE_NAMES[SAMPLE_RITE_COUNT] = {
    "Flame Breath", "Sear Beam", "Water Jet",  "Seed Shot", "Sand Storm",
    "Void Pull",    "Needles",   "Smoke Veil", "Blast",     "Venom Breath"};
constexpr uint32_t STATUS_SLEEP = 1u << 5;

// The enemy kinds' scripts: slot 1 is the actor's turn. Targets go into the AI's target
// mask (0x2070); opponents are at 0x20A0 and every actor's HP at 0x4160.
const char ENEMY_AI[] = R"(owners 3
owner 0
slot 1
  addr2 0x2070
  load2 0x20A0
  load3 0x4160
  mask
  minof
  randbit
  store
  push8 32
  push16 0x0150
  queue
  end
owner 1
slot 1
  load1 0x0000
  jz dust
  addr1 0x0000
  push8 0
  store
  addr2 0x2070
  load2 0x20A0
  randbit
  store
  push8 32
  push16 0x0152
  queue
  end
dust:
  addr1 0x0000
  push8 1
  store
  addr2 0x2070
  load2 0x20A0
  randbit
  store
  push8 32
  push16 0x0151
  queue
  end
)";

scene_attack_spec attack(uint16_t id, const char *name, const attack_record_spec &spec) {
    scene_attack_spec a;
    a.id = id;
    a.name = name;
    const std::vector<uint8_t> record = attack_record_build(spec);
    memcpy(a.record, record.data(), sizeof a.record);
    return a;
}

scene_placement_spec place(int16_t enemy, int16_t x, int16_t z) {
    scene_placement_spec p;
    p.enemy_id = enemy;
    p.x = x;
    p.z = z;
    p.flags = 0x1D; // shown and present from the start, taking part, driven by its AI
    return p;
}

} // namespace

int sample_hall_spec(scene_spec *spec, std::string *error) {
    scene_spec &s = *spec;
    s = {};
    s.enemy_ids[0] = 100;
    s.enemy_ids[1] = 101;

    scene_enemy_spec &rat = s.enemies[0];
    rat.name = "Cave Rat";
    rat.level = 3;
    rat.speed = 200;
    rat.attack = 36;
    rat.defense = 8;
    rat.hp = 60;
    rat.exp = 24;
    rat.ap = 3;
    rat.money = 18;
    rat.actions[0] = ATTACK_BITE;
    rat.animations[0] = 8; // the models' attack script
    rat.attack_ids[0] = ATTACK_BITE;
    rat.item_rates[0] = 32; // a dropped Spirit Tea, half the time
    rat.item_codes[0] = 4;

    scene_enemy_spec &moth = s.enemies[1];
    moth.name = "Hex Moth";
    moth.level = 4;
    moth.speed = 180;
    moth.attack = 30;
    moth.magic_attack = 16;
    moth.hp = 45;
    moth.mp = 30;
    moth.exp = 30;
    moth.ap = 4;
    moth.money = 25;
    moth.actions[0] = ATTACK_DUST;
    moth.actions[1] = ATTACK_WING;
    moth.animations[0] = moth.animations[1] = 8;
    moth.attack_ids[0] = ATTACK_WING;
    moth.item_rates[0] = 16;
    moth.item_codes[0] = 1;

    attack_record_spec bite;
    bite.damage = 0x11; // physical hit steps, the physical formula
    bite.power = 30;
    bite.target = 0x03;
    s.attacks[0] = attack(ATTACK_BITE, "Bite", bite);
    attack_record_spec dust;
    dust.damage = 0x20; // a magical hit, no amount
    dust.mp_cost = 4;
    dust.target = 0x03;
    dust.status_mode = 0;
    dust.status_mask = STATUS_SLEEP;
    dust.hit_chance = 60;
    s.attacks[1] = attack(ATTACK_DUST, "Hex Dust", dust);
    attack_record_spec wing;
    wing.damage = 0x11;
    wing.power = 24;
    wing.target = 0x03;
    s.attacks[2] = attack(ATTACK_WING, "Wing", wing);

    // Formation 0: two rats; 1: a rat and a moth; 2: two moths and a rat; 3 as 0 on stage 1.
    const int16_t kinds[4][3] = {{100, 100, -1}, {100, 101, -1}, {101, 101, 100}, {100, 100, -1}};
    for (int f = 0; f < 4; f++) {
        scene_formation_spec &form = s.formations[f];
        form.setup_flags = 0x0004 | 0x0008; // escape possible, the victory pose
        form.escape_start = 4;
        sample_scene_cameras(form.camera);
        if (f == 3) form.stage_id = 1; // the stage whose crystals turn
        for (int k = 0; k < 3; k++)
            if (kinds[f][k] >= 0)
                form.placements[k] = place(kinds[f][k], int16_t(-600 + 600 * k), -1200);
    }
    return ai_assemble(ENEMY_AI, &s.enemy_ai, error) &&
           ai_assemble("owners 4\n", &s.formation_ai, error);
}

// The rites' hall (the scene after the rainy field's): one caster whose turns go round
// the monster-magic rows the effect start table fills, one row a turn, so that each of
// those effects can be seen in a battle fought by hand.
int sample_rites_spec(scene_spec *spec, std::string *error) {
    scene_spec &s = *spec;
    s = {};
    s.enemy_ids[0] = 101; // the moth's model
    scene_enemy_spec &caster = s.enemies[0];
    caster.name = "Rite Keeper";
    caster.level = 5;
    caster.speed = 160;
    caster.attack = 20;
    caster.magic_attack = 12;
    caster.hp = 900;
    caster.exp = 10;
    caster.ap = 1;
    caster.money = 5;
    std::string ai = "owners 1\nowner 0\nslot 1\n";
    for (int32_t k = 0; k < SAMPLE_RITE_COUNT; k++) {
        const uint16_t id = uint16_t(ATTACK_RITE + k);
        attack_record_spec rite;
        rite.damage = 0x11;
        rite.power = 4;
        rite.target = 0x03;
        rite.effect = SAMPLE_RITE_EFFECTS[k];
        s.attacks[k] = attack(id, RITE_NAMES[k], rite);
        caster.actions[k] = id;
        caster.animations[k] = ENEMY_MAGIC_SCRIPT;
        // Turn k casts rite k and moves the counter on.
        ai += "  load1 0x0000\n  push8 " + std::to_string(k) + "\n  eq\n  jz rite" +
              std::to_string(k + 1) + "\n  addr1 0x0000\n  push8 " +
              std::to_string((k + 1) % SAMPLE_RITE_COUNT) +
              "\n  store\n  addr2 0x2070\n  load2 0x20A0\n  randbit\n  store\n"
              "  push8 32\n  push16 " +
              std::to_string(int(id)) + "\n  queue\n  end\nrite" + std::to_string(k + 1) + ":\n";
    }
    // A counter out of range starts the round again.
    ai += "  addr1 0x0000\n  push8 0\n  store\n  end\n";
    scene_formation_spec &form = s.formations[0];
    form.setup_flags = 0x0004 | 0x0008;
    form.escape_start = 4;
    sample_scene_cameras(form.camera);
    form.placements[0] = place(101, 0, -1200);
    return ai_assemble(ai, &s.enemy_ai, error) && ai_assemble("owners 4\n", &s.formation_ai, error);
}

int sample_hall_scene(std::vector<uint8_t> *out, std::string *error) {
    scene_spec s;
    return sample_hall_spec(&s, error) && scene_build(s, out, error);
}

// The rainy field (the scene after the arena's): a lone moth on the stage it rains on,
// whose dust blights the member it lands on (status 0x8, shown green): a sure chance.
int sample_rain_scene(std::vector<uint8_t> *out, std::string *error) {
    scene_spec s;
    if (!sample_hall_spec(&s, error)) return 0;
    s.enemies[1].name = "Blight Moth";
    attack_record_spec blight;
    blight.damage = 0x20;
    blight.mp_cost = 4;
    blight.target = 0x03;
    blight.status_mode = 63; // add, always
    blight.status_mask = 0x8;
    blight.hit_chance = 255;
    s.attacks[1] = attack(ATTACK_DUST, "Blight Dust", blight);
    for (scene_formation_spec &form : s.formations) {
        form.stage_id = SAMPLE_RAIN_STAGE;
        for (scene_placement_spec &p : form.placements)
            p = {};
        form.placements[0] = place(101, 0, -1200);
    }
    return scene_build(s, out, error);
}

int sample_demo_bin(std::vector<uint8_t> *out, std::string *error) {
    std::vector<uint8_t> scene, arena, rain, rites;
    scene_spec rites_spec;
    if (!sample_hall_scene(&scene, error) || !sample_arena_scene(&arena, error) ||
        !sample_rain_scene(&rain, error) || !sample_rites_spec(&rites_spec, error) ||
        !scene_build(rites_spec, &rites, error))
        return 0;
    return scene_archive_pack({scene, arena, rain, rites}, out, error);
}

namespace {
// The experience curve's gradient in the bracket of `level` (curve 8 below: 60 + 10 b).
int exp_gradient(int level) {
    const int bracket = level <= 60 ? (level - 1) / 10 : std::min(7, (level - 61) / 20 + 6);
    return 60 + 10 * bracket;
}
} // namespace

uint32_t sample_exp_needed(int level) {
    // As the battle rules sum it: the gradient of the level's own bracket for every term.
    uint32_t sum = 0;
    for (int i = 1; level > 0 && i <= level; i++)
        sum += uint32_t(exp_gradient(level) * i * i / 10);
    return sum;
}

std::vector<uint8_t> sample_battle_rules(void) {
    kernel_battle_spec k;
    for (int c = 0; c < 9; c++) {
        kernel_growth_spec &g = k.growth[c];
        for (int i = 0; i < 6; i++)
            g.stat_curves[i] = uint8_t(i);
        g.hp_curve = 6;
        g.mp_curve = 7;
        g.exp_curve = 8;
        g.join = 0; // a joining character takes the others' average level
        g.limits[0] = 128 + uint8_t(c);
        for (int j = 0; c < 3 && j < SAMPLE_LIMIT_ENTRIES; j++)
            g.limits[j] =
                SAMPLE_MEMBER_LIMITS[c][j] == 255 ? 255 : 128 + SAMPLE_MEMBER_LIMITS[c][j];
        // The gauge fills by damage taken over these words: the higher the level, the
        // slower. Level 1, where the start state stands, fills by none, so that the
        // recorded runs' gauges stay as they were.
        for (int level = 1; level < 4; level++)
            k.limit_data[c][level] = uint32_t(256 + 64 * level);
    }
    for (int i = 0; i < 12; i++) {
        k.stat_gain[i] = uint8_t(i < 6 ? 1 + i / 2 : 3);
        k.hp_percent[i] = uint8_t(40 + 5 * i);
        k.mp_percent[i] = uint8_t(20 + 5 * i);
    }
    // Curves 0-5 the statistics, 6 HP, 7 MP, 8 experience: eight brackets each.
    for (int c = 0; c < 9; c++) {
        kernel_curve_spec curve;
        for (int b = 0; b < 8; b++) {
            curve.gradient[b] = uint8_t(c == 8 ? 60 + 10 * b : c >= 6 ? 20 + 4 * b : 2 + b / 3);
            curve.base[b] = int8_t(c == 8 ? 0 : 4 + b);
        }
        k.curves.push_back(curve);
    }
    // Spells in groups of 24: the group in the top three bits, the place in the low five.
    for (int i = 0; i < 54; i++)
        k.sort_keys[i] = uint8_t((i / 24) << 5 | (i % 24));
    // An odd multiplier walks every byte once: the table is a permutation.
    for (int i = 0; i < 256; i++)
        k.random_table[i] = uint8_t(i * 167 + 13);
    // The scene-block table: block 1 starts with scene 123, the hall's (battles 492-495).
    memset(k.scene_blocks, 0xFF, sizeof k.scene_blocks);
    k.scene_blocks[0] = 0;
    k.scene_blocks[1] = 123;
    // No member has scripts of its own (the table lists the twelve script indexes).
    std::vector<uint8_t> out;
    std::string error;
    ai_assemble("owners 12\n", &k.party_ai, &error);
    kernel_battle_build(k, &out, &error);
    return out;
}
