// The game layer's own rewards until the battle rules hand out theirs: a won battle's
// rewards come from rows at the end of the kernel's battle rules, and the results
// screen's counters run on a level band of the stand-in's own.
#include <algorithm>

#include "battle/battle.h"
#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "main/hub.h"
#include "main/orbs.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/party.h"

namespace {

constexpr int32_t LEVEL_MAX = 99;
constexpr int32_t MEMBER_KERNEL_RECORD_SIZE = 56;

// One party slot's running experience counter.
struct exp_counter {
    uint32_t to_add;   // experience still to count in
    uint8_t remainder; // carried 1/256 parts of the band
};
exp_counter g_counters[REWARD_PARTY_SLOTS];
// The first update after the rewards are set up only refreshes the rows.
bool g_counters_primed;

// Experience from one level to the next until the battle rules bring their table.
uint32_t level_band(int32_t level) {
    return uint32_t(level + 1) * 240u;
}

uint8_t *reward_member(int32_t slot) {
    return party_character_record(slot);
}

void refresh_row(int32_t slot) {
    reward_member_row &row = battle_rewards.member[slot];
    const uint8_t *rec = reward_member(slot);
    if (!rec) {
        row = {};
        return;
    }
    const int32_t level = rec[CR_LEVEL];
    const uint32_t band = level_band(level);
    const uint32_t needed = std::min(le32(rec + CR_EXP_TO_NEXT), band);
    row.level = uint8_t(level);
    row.exp = le32(rec + CR_EXPERIENCE);
    row.exp_needed = needed;
    row.bar = uint8_t(uint64_t(band - needed) * REWARD_BAR_MAX / band);
}

// Counts `amount` of experience into a member, at most to the end of the current band;
// reaching it raises the level and opens the next band. Returns what was counted.
uint32_t count_in(uint8_t *rec, uint32_t amount) {
    const int32_t level = rec[CR_LEVEL];
    uint32_t needed = std::min(le32(rec + CR_EXP_TO_NEXT), level_band(level));
    const uint32_t take = std::min(amount, needed);
    const uint32_t exp = le32(rec + CR_EXPERIENCE);
    put_le32(rec + CR_EXPERIENCE, exp > UINT32_MAX - take ? UINT32_MAX : exp + take);
    needed -= take;
    if (needed == 0 && level < LEVEL_MAX) {
        rec[CR_LEVEL] = uint8_t(level + 1);
        needed = level_band(level + 1);
    }
    put_le32(rec + CR_EXP_TO_NEXT, needed);
    const uint32_t band = level_band(rec[CR_LEVEL]);
    rec[CR_EXPERIENCE_BAR] =
        uint8_t(uint64_t(band - std::min(needed, band)) * REWARD_BAR_MAX / band);
    return take;
}

} // namespace

int32_t battle_rewards_load(uint16_t scene_id) {
    const uint8_t *rules = kernel_battle_rules();
    byte_reader r(rules + REWARD_SOURCE_OFFSET, BATTLE_RULES_SIZE - REWARD_SOURCE_OFFSET);
    for (int32_t i = 0; i < REWARD_SOURCE_ROWS; i++) {
        r.seek(size_t(i) * REWARD_SOURCE_ROW_SIZE);
        if (r.u32() != REWARD_SOURCE_TAG || r.u16() != scene_id) continue;
        r.skip(2);
        battle_rewards = {};
        battle_rewards.exp_total = r.u32();
        battle_rewards.orb_points_total = r.u32();
        battle_rewards.money = r.u32();
        for (reward_item_row &item : battle_rewards.items) {
            item.code = r.i16();
            item.count = r.i16();
            if (item.code < 0 || item.count <= 0) item = {-1, 0, 0};
        }
        return r.ok() ? 1 : 0;
    }
    return 0;
}

void battle_rewards_begin(void) {
    for (int32_t slot = 0; slot < REWARD_PARTY_SLOTS; slot++) {
        g_counters[slot] = {reward_member(slot) ? battle_rewards.exp_total : 0u, 0};
    }
    g_counters_primed = false;
    orb_added_log_reset();
    for (int32_t slot = 0; slot < REWARD_PARTY_SLOTS; slot++)
        if (reward_member(slot)) award_orb_points(slot, battle_rewards.orb_points_total);
    battle_outcome = 4;
    if (menu_module.results_begin) menu_module.results_begin();
}

int32_t standin_update_exp_gauges(int32_t finish) {
    int32_t running = 0;
    for (int32_t slot = 0; slot < REWARD_PARTY_SLOTS; slot++) {
        exp_counter &c = g_counters[slot];
        uint8_t *rec = reward_member(slot);
        if (!rec) c.to_add = 0;
        if (g_counters_primed && c.to_add) {
            if (finish) {
                while (c.to_add) {
                    const uint32_t taken = count_in(rec, c.to_add);
                    c.to_add -= taken;
                    if (!taken) c.to_add = 0; // the last level takes no more
                }
            } else {
                const uint32_t parts = uint32_t(c.remainder) + level_band(rec[CR_LEVEL]);
                c.remainder = uint8_t(parts & 0xFF);
                const uint32_t step = std::min(parts >> 8, c.to_add);
                const uint32_t taken = count_in(rec, step);
                c.to_add -= taken;
                if (step && !taken) c.to_add = 0;
            }
        }
        refresh_row(slot);
        if (c.to_add) running = 1;
    }
    g_counters_primed = true;
    return running;
}

void standin_add_won_items(void) {
    for (const reward_item_row &item : battle_rewards.items) {
        if (!item.taken || item.code < 0 || item.count <= 0) continue;
        if (item.code < REWARD_ORB_CODE_FIRST) {
            inventory_add(
                inventory_entry(item.code, std::min<int32_t>(item.count, INVENTORY_COUNT_MAX)));
        } else {
            for (int32_t n = 0; n < item.count; n++)
                orb_stock_add(uint32_t(item.code - REWARD_ORB_CODE_FIRST) & 0xFF);
        }
    }
}

int32_t standin_get_member_stat_byte(int32_t record, int32_t n) {
    if (record < 0 || record >= CHARACTER_RECORD_COUNT || n < 0 || n >= MEMBER_KERNEL_RECORD_SIZE)
        return 127;
    return int8_t(kernel_battle_rules()[record * MEMBER_KERNEL_RECORD_SIZE + n]);
}
