// The sample's arena: a scene of lone rats whose first formation chains to the second,
// reel symbols for every seed (the first fight's reels all land on "no MP" for 100
// points, the later ones on nothing for 50), and the member whose limit is the row of
// technique reels.
#include <algorithm>
#include <string>
#include <vector>

#include "battle/init/kernel_tables.h"
#include "battle/rules/steps.h"
#include "bytes/bytes.h"
#include "cobin_writer.h"
#include "kernel_battle_writer.h"
#include "menu/game_state.h"
#include "sample.h"
#include "scene_writer.h"

namespace {

constexpr int32_t CODE_NO_MP = 21, CODE_NOTHING = 22;
constexpr int32_t TECHNIQUE_MEMBER = 2;
// The member's first limit id (its growth table's first entry less 128).
constexpr int32_t TECHNIQUE_LIMIT = TECHNIQUE_MEMBER;
constexpr uint8_t ADDED_TECHNIQUE_CHAIN = 19;
// A chained technique is attack 98 on: the first is a blow no sample enemy survives.
constexpr int32_t FIRST_TECHNIQUE_ATTACK = 98;

} // namespace

int sample_arena_scene(std::vector<uint8_t> *out, std::string *error) {
    scene_spec s;
    if (!sample_hall_spec(&s, error)) return 0;
    s.enemies[0].name = "Pit Rat";
    s.enemies[0].hp = 12;
    for (int f = 0; f < 4; f++) {
        scene_formation_spec &form = s.formations[f];
        form.stage_id = 0;
        for (scene_placement_spec &p : form.placements)
            p = {};
        // In front of the party as the hall's enemies stand, shown from the start.
        form.placements[0].enemy_id = 100;
        form.placements[0].z = -1200;
        form.placements[0].flags = 0x1D;
    }
    s.formations[0].arena_battles[0] = SAMPLE_ARENA_BATTLE + 1;
    return scene_build(s, out, error);
}

int sample_co_bin(std::vector<uint8_t> *out, std::string *error) {
    cobin_data d;
    d.words.assign(COBIN_WORDS, 0);
    for (int32_t seed = 0; seed < COBIN_SEEDS; seed++)
        for (int32_t k = 0; k < 3; k++)
            for (int32_t fight = 0; fight < 7; fight++)
                d.words[size_t(cobin_word_index(seed, k, fight))] =
                    fight == 0 ? cobin_symbol(CODE_NO_MP, 100) : cobin_symbol(CODE_NOTHING, 50);
    return cobin_pack(d, out, error);
}

void sample_reel_member(uint8_t *records) {
    // Techniques 0 and 2 learned: two reels at limit level 1.
    put_le16(records + TECHNIQUE_MEMBER * CHARACTER_RECORD_SIZE + CR_LEARNED_LIMITS, 0x0005);
}

void sample_reel_member_ready(uint8_t *records) {
    records[TECHNIQUE_MEMBER * CHARACTER_RECORD_SIZE + CR_LIMIT_GAUGE] = 255;
}

std::vector<uint8_t> sample_limit_records(void) {
    std::vector<uint8_t> t(size_t(KERNEL_LIMIT_RECORD_COUNT * ATTACK_RECORD_SIZE), 0);
    // The other members' limits: a sure blow on one enemy, each playing its own effect.
    for (int c = 0; c < 2; c++)
        for (uint8_t id : SAMPLE_MEMBER_LIMITS[c]) {
            if (id == 255) continue;
            attack_record_spec a;
            a.hit_chance = 255;
            a.target = 0x03;
            a.effect = id;
            a.damage = 0x11; // physical hit, critical and formula 1
            // The hold's blow leaves a moth standing, so that it is seen held in the air
            // and let down again.
            a.power = id == SAMPLE_HOLDING_LIMIT ? 4 : 24;
            const std::vector<uint8_t> bytes = attack_record_build(a);
            std::copy(bytes.begin(), bytes.end(), t.begin() + id * ATTACK_RECORD_SIZE);
        }
    uint8_t *r = &t[size_t(TECHNIQUE_LIMIT * ATTACK_RECORD_SIZE)];
    r[ATK_TARGET] = 0x06; // every enemy at once
    r[ATK_EFFECT] = TECHNIQUE_LIMIT;
    r[ATK_ADDED_EFFECT] = ADDED_TECHNIQUE_CHAIN;
    return t;
}

void sample_technique_attacks(uint8_t *attacks) {
    uint8_t *r = attacks + FIRST_TECHNIQUE_ATTACK * ATTACK_RECORD_SIZE;
    r[ATK_HIT_CHANCE] = 255;
    r[ATK_TARGET] = 0x06;
    r[ATK_MP_COST] = 0;
    r[ATK_DAMAGE] = 0x11; // physical hit, critical and formula 1
    r[ATK_POWER] = 255;
}
