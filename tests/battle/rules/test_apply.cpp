// The target walk on a small battle: random hits, reflection back to the caster and to
// the other side, cover, the MP payment and its refusals, the exclusive status pairs and
// an unchanged status word, the added effects' follow-ups, and a reflection ping-pong that
// would never end.
#include <gtest/gtest.h>

#include "action_fixture.h"
#include "battle/rules/apply.h"
#include "battle/rules/combatant.h"
#include "battle/rules/damage.h"
#include "support/capture.h"

namespace {

constexpr int32_t MAGICAL = 0xFDFF; // all flags but bit 9: the action can be reflected

class apply_test : public action_test {
  protected:
    void SetUp() override {
        action_test::SetUp();
        action_context &c = *action_ctx;
        c.command_class = 2;
        c.script = 29;
        c.command_param = 0x02; // no pre-damage steps, formula 2
        c.power = 8;
        c.attack_flags = MAGICAL;
        c.target_byte = 0x02; // one enemy
        c.targets = c.original_targets = 0x10;
        c.mp_cost = 0;
        c.effect_id = 5;
    }
    // The results the walk left, as a list of targets.
    static std::vector<int32_t> hit_targets() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < result_count; i++)
            if (result_records[i].target != RESULT_END) out.push_back(result_records[i].target);
        return out;
    }
};

TEST_F(apply_test, random_hits_walk_a_source_once_per_hit) {
    // 0 walks the whole mask once, 1 one random target once, 3 three random targets.
    const std::pair<int32_t, size_t> rows[] = {{0, 2}, {1, 1}, {3, 3}};
    for (auto [hits, results] : rows) {
        SetUp();
        action_ctx->targets = action_ctx->original_targets = 0x30;
        action_ctx->target_byte = 0x06;
        action_ctx->random_hits = hits;
        apply_action_to_targets();
        EXPECT_EQ(hit_targets().size(), results) << hits;
    }
}

TEST_F(apply_test, a_spell_on_a_reflecting_enemy_comes_back_to_the_caster) {
    combatants[4].status = 1 << 18;
    combatant_displays[4].pose_request = 2;
    apply_action_to_targets();
    EXPECT_EQ(combatants[4].hp, 500u);
    EXPECT_LT(combatants[0].hp, 1000u);
    EXPECT_EQ(combatant_displays[4].pose_request, 1);
    EXPECT_EQ(hit_targets(), (std::vector<int32_t>{4, 0}));
    EXPECT_EQ(action_records[action_count - 1].type, 3) << "the reflected pass";
}

TEST_F(apply_test, a_reflecting_ally_sends_the_spell_to_one_drawn_enemy) {
    add(1, 20, 100, 1000);
    battle_vars.party_mask = 0x3;
    member_mask = active_mask = 0x33;
    combatants[1].status = 1 << 18;
    combatant_displays[1].pose_request = 1;
    action_ctx->target_byte = 0x00 | 0x01; // the party's side
    action_ctx->targets = action_ctx->original_targets = 0x2;
    apply_action_to_targets();
    EXPECT_EQ(reflect_target[1], 4);
    EXPECT_LT(combatants[4].hp, 500u);
    EXPECT_EQ(combatants[1].hp, 1000u);
}

TEST_F(apply_test, endless_reflection_is_stopped_with_a_line) {
    // Two actors whose reflection can neither wear off nor be removed (bit 24 makes them
    // immune to every change).
    for (int32_t a : {0, 4}) {
        combatants[a].status = 1 << 18 | 1 << 24;
        combatant_displays[a].pose_request = 0;
    }
    std::string log = capture_debug([] { apply_action_to_targets(); });
    EXPECT_NE(log.find("REFLECTED TOO OFTEN"), std::string::npos) << log;
}

TEST_F(apply_test, a_party_member_covers_a_single_physical_hit) {
    add(1, 20, 100, 1000);
    add(2, 20, 100, 1000);
    battle_vars.party_mask = 0x7;
    member_mask = active_mask = 0x37;
    member_battle[2].cover_chance = 100;
    action_context &c = *action_ctx;
    c.actor = 4;
    c.actor_bit = 0x10;
    c.command_class = 1;
    c.attack_flags = 0xFFFB;
    c.command_param = 0x01;
    c.targets = 0x2;
    decode_damage_calc();
    hit_target(4, 1);
    EXPECT_EQ(combatants[1].hp, 1000u);
    EXPECT_LT(combatants[2].hp, 1000u);
    EXPECT_EQ(result_records[0].target, 2);
    EXPECT_EQ(result_records[0].source, 1);
    EXPECT_EQ(result_records[0].result_kind, 9);
    member_battle[2].cover_chance = 0;
    combatants[2].hp = 1000;
    hit_target(4, 1);
    EXPECT_LT(combatants[1].hp, 1000u);
}

TEST_F(apply_test, mp_is_paid_or_the_action_fails) {
    action_context &c = *action_ctx;
    c.mp_cost = 30;
    EXPECT_EQ(pay_mp(), 0);
    EXPECT_EQ(combatants[0].mp, 70);
    EXPECT_EQ(c.mp_cost, 0);
    c.mp_cost = 80;
    EXPECT_EQ(pay_mp(), 1);
    EXPECT_EQ(combatants[0].mp, 70);
    // An unset cost is free; silence forbids magic.
    c.mp_cost = -1;
    EXPECT_EQ(pay_mp(), 0);
    EXPECT_EQ(combatants[0].mp, 70);
    c.actor_status = 1 << 7;
    EXPECT_EQ(pay_mp(), 1);
    c.command_class = 1;
    EXPECT_EQ(pay_mp(), 0);
}

TEST_F(apply_test, a_failed_payment_ends_the_whole_action) {
    action_ctx->mp_cost = 500;
    apply_action_to_targets();
    for (int32_t t : hit_targets())
        EXPECT_EQ(t, 0) << "only the failure records, which name the actor";
    EXPECT_EQ(combatants[4].hp, 500u);
    EXPECT_EQ(combatants[0].mp, 100);
}

TEST_F(apply_test, exclusive_status_pairs) {
    action_context &c = *action_ctx;
    c.power = 0;
    c.command_param = 0x00;
    c.status_chance = 255;
    // Adding bit 4 to a target with bit 5 only removes bit 5.
    combatants[4].status = 1 << 5;
    c.status_add = 1 << 4;
    hit_target(0, 4);
    EXPECT_EQ(combatants[4].status, 0u);
    c.status_add = 1 << 4;
    hit_target(0, 4);
    EXPECT_EQ(combatants[4].status, 1u << 4);
    // Adding bit 9 removes bit 8 (without the immunity that holding either bit gives).
    c.attack_flags &= ~0x80;
    combatants[4].status = 1 << 8;
    c.status_add = 1 << 9;
    hit_target(0, 4);
    EXPECT_EQ(combatants[4].status, 1u << 9);
    // The same change again leaves the word as it was: no status change.
    hit_target(0, 4);
    EXPECT_NE(c.hit_flags & (1 << 23), 0);
}

TEST_F(apply_test, follow_up_ids_hold_eight) {
    for (int32_t i = 0; i < 9; i++)
        add_follow_up(90 + i);
    EXPECT_EQ(action_ctx->follow_up_ids[7], 97);
    for (uint8_t id : action_ctx->follow_up_ids)
        EXPECT_NE(id, 98);
}

TEST_F(apply_test, sub_action_flags_and_damage_bonus) {
    apply_sub_action(0x1B | 0x60);
    const int32_t f = action_ctx->command_flags;
    EXPECT_NE(f & (1 << 7), 0);
    EXPECT_NE(f & (1 << 6), 0);
    EXPECT_NE(f & (1 << 2), 0);
    EXPECT_NE(f & (1 << 11), 0);
    EXPECT_EQ(action_ctx->damage_bonus, 30);
}

TEST_F(apply_test, reel_triple_of_ones_draws_a_summon) {
    die_bytes[0] = die_bytes[1] = die_bytes[2] = 1;
    action_ctx->command_class = 20;
    reel_attack();
    EXPECT_GE(action_ctx->attack_id, 56);
    EXPECT_LT(action_ctx->attack_id, 72);
    EXPECT_EQ(action_ctx->command_class, 3);
    die_bytes[0] = die_bytes[1] = die_bytes[2] = 3;
    reel_attack();
    EXPECT_EQ(action_ctx->attack_id, 108);
    die_bytes[2] = 4;
    reel_attack();
    EXPECT_EQ(action_ctx->attack_id, 111);
}

} // namespace
