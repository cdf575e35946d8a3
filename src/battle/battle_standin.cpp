// Stands in for the battle module, its battle-entry transition and the battle rules
// until they are built: each module shows the sample scene for a moment and hands back
// to the hub, the battle to the field and the transition to the battle.
#include "battle/battle.h"

#include <algorithm>

#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "field/field.h"
#include "graphics/directx.h"
#include "graphics/dx_caps.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "main/hub.h"
#include "main/orbs.h"
#include "main/main.h"
#include "main/showcase.h"
#include "main/standin_trace.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"
#include "menu/party.h"
#include "menu/results.h"

// --- the battle module ------------------------------------------------------------------

battle_request_words battle_request;
uint8_t pending_battle_flags;
uint8_t pause_byte;
uint8_t battle_pause_flag;
uint32_t battle_debug_display;

// Frames shown since the module's (or the transition's) enter.
static int32_t g_module_frames;

// The frame counter is shared with battle_entry_init, so it is zeroed here; otherwise
// battle_module_frame would start from the frames the transition had counted.
void battle_module_init(app_record *app) {
    g_module_frames = 0;
    btlmenu_load_textures();
    standin_trace("battle_module_init scene %u flags %u", unsigned(battle_request.scene_id),
                  unsigned(battle_request.flags));
}

void battle_module_exit(app_record *app) {
    standin_trace("battle_module_exit");
}

// Counts its own calls and returns early until the count reaches STANDIN_MODULE_FRAMES. On that
// call it chooses the next state first and calls hub_install last, after main_state has its final
// value.
void battle_module_frame(app_record *app) {
    showcase_frame(app);
    if (++g_module_frames < STANDIN_MODULE_FRAMES) return;
    prev_module = MAIN_STATE_BATTLE;
    main_state = MAIN_STATE_FIELD;
    // The field is the default next state. A reward row for this scene puts the results screen in
    // between, and results_return_state then holds where to go afterwards. The load must come
    // before battle_rewards_begin, which reads the totals it fills.
    if (battle_rewards_load(battle_request.scene_id)) {
        results_return_state = MAIN_STATE_FIELD;
        battle_rewards_begin();
        main_state = MAIN_STATE_RESULTS;
    }
    hub_install(app);
}

void battle_entry_init(app_record *app) {
    g_module_frames = 0;
    standin_trace("battle_entry_init");
}

void battle_entry_exit(app_record *app) {
    standin_trace("battle_entry_exit");
    // The next state is chosen here because battle_entry_main calls hub_install without setting
    // main_state.
    main_state = MAIN_STATE_BATTLE;
}

void battle_entry_main(app_record *app) {
    ++g_module_frames;
    // The test is for equality, so the sound starts once, on the fourth call after the enter, and
    // not on the later frames.
    if (g_module_frames == 4) play_sound_exclusive(43);
    if (g_module_frames >= STANDIN_MODULE_FRAMES) hub_install(app);
}

void battle_entry_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {
}

void battle_entry_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}

// --- the battle menu's part of the menu layer -------------------------------------------

void btlmenu_load_textures(void) {
    const app_record *app = app_get();
    const bool d3d = app && app->driver_kind == 0;
    // The flag is 1 when driver_kind is 0 and the triangle caps have the CAPS_BLEND_GOURAUD bit. A
    // null app makes d3d false, so its caps are not read and the flag becomes 0.
    gradient_alpha_flag() =
        d3d && (app->caps_summary[CAPS_HW_TRIANGLE][1] & CAPS_BLEND_GOURAUD) ? 1 : 0;
}

// Submits the menu batches in two passes: the opaque ones and the face slots in mode 0, then the
// blended ones in mode 1, so that the blended pictures go over what is already drawn. A batch is
// emptied right after its submission, or its contents would be submitted again at the next call.
void btlmenu_draw_layer(void) {
    app_record *app = app_get();
    menu_texture_table &t = menu_textures;
    prim_batch *opaque[] = {t.gouraud_opaque,
                            t.font_page_a,
                            t.font_page_b,
                            t.win_page_a,
                            t.win_page_b,
                            t.win_page_c,
                            t.win_page_d,
                            menu_slot_batch(MENU_SLOT_FONT_LO),
                            menu_slot_batch(MENU_SLOT_WIN_LO)};
    prim_batch *blended[] = {t.gouraud_half,
                             t.gouraud_add,
                             t.flat_add,
                             t.flat_half,
                             t.flat_add_spare,
                             t.win_page_a_half,
                             t.win_page_a_add,
                             t.win_page_b_add,
                             t.win_page_c_add,
                             t.win_page_d_add,
                             menu_slot_batch(MENU_SLOT_WIN_LO_HALF),
                             menu_slot_batch(MENU_SLOT_WIN_LO_ADD)};
    gfx_set_render_mode(0, app);
    gfx_set_render_state(RS_BILINEAR, 0, app);
    for (prim_batch *b : opaque) {
        menu_batch_submit(b, app);
        menu_batch_empty(b);
    }
    for (int32_t slot = 0; slot < MENU_FACE_SLOTS; slot++) {
        menu_batch_submit(menu_slot_batch(slot), app);
        menu_batch_empty(menu_slot_batch(slot));
    }
    gfx_set_render_mode(1, app);
    gfx_set_render_state(RS_BILINEAR, 0, app);
    for (prim_batch *b : blended) {
        menu_batch_submit(b, app);
        menu_batch_empty(b);
    }
}

// --- battle rules -----------------------------------------------------------------------

uint32_t battle_flag_word;
uint16_t battle_outcome;
uint8_t *battle_scratch_ptr;
uint8_t battle_slot_records[BATTLE_SLOT_COUNT * BATTLE_SLOT_RECORD_SIZE];
uint8_t scene_enemy_records[SCENE_ENEMY_COUNT * SCENE_ENEMY_RECORD_SIZE];
uint8_t scene_name_table[SCENE_NAME_COUNT * BATTLE_NAME_SIZE];
combatant_display_record combatant_display[BATTLE_ACTOR_COUNT];
combatant_record combatant[BATTLE_ACTOR_COUNT];

void sort_member_magic_list(int32_t slot) {}

// --- rewards -------------------------------------------------------------------------------

battle_reward_record battle_rewards;
uint16_t results_return_state = MAIN_STATE_FIELD;

namespace {

constexpr int32_t LEVEL_MAX = 99;
constexpr int32_t MEMBER_KERNEL_RECORD_SIZE = 56;

// One party slot's running experience counter.
struct exp_counter {
    uint32_t to_add;   // experience still to count in
    // Stays below 256 and is kept between updates, so a band that is not a multiple of 256 loses
    // no fraction.
    uint8_t remainder; // carried 1/256 parts of the band
};
exp_counter g_counters[REWARD_PARTY_SLOTS];
// The first update after the rewards are set up only refreshes the rows.
bool g_counters_primed;

// Experience from one level to the next until the battle rules bring their table.
uint32_t level_band(int32_t level) {
    // Level 1 gives 480 and level 98 gives 23760. The smallest result is 240, at level 0, so the
    // bar calculations can divide by it.
    return uint32_t(level + 1) * 240u;
}

uint8_t *reward_member(int32_t slot) {
    return party_character_record(slot);
}

// Copies one member's current state into the row that the results screen reads. A slot with no
// member gets a row of zeros, whose level 0 marks it as having taken no part.
void refresh_row(int32_t slot) {
    reward_member_row &row = battle_rewards.member[slot];
    const uint8_t *rec = reward_member(slot);
    if (!rec) {
        row = {};
        return;
    }
    const int32_t level = rec[CR_LEVEL];
    const uint32_t band = level_band(level);
    // The stored value may be larger than this band. Without the cap, band - needed below would
    // wrap round to a huge unsigned number.
    const uint32_t needed = std::min(le32(rec + CR_EXP_TO_NEXT), band);
    row.level = uint8_t(level);
    row.exp = le32(rec + CR_EXPERIENCE);
    row.exp_needed = needed;
    // At level 9 the band is 2400; with 600 still needed the bar is 1800 * 61 / 2400 = 45, rounded
    // down. Nothing gained gives 0 and nothing needed gives 61.
    row.bar = uint8_t(uint64_t(band - needed) * REWARD_BAR_MAX / band);
}

// Counts `amount` of experience into a member, at most to the end of the current band;
// reaching it raises the level and opens the next band. Returns what was counted.
uint32_t count_in(uint8_t *rec, uint32_t amount) {
    const int32_t level = rec[CR_LEVEL];
    uint32_t needed = std::min(le32(rec + CR_EXP_TO_NEXT), level_band(level));
    // One call stops at the end of the band, so the caller repeats it for the rest. At level 1
    // with 100 needed and 500 offered, it takes 100, raises the level to 2, sets 720 as needed and
    // leaves 400 to the caller.
    const uint32_t take = std::min(amount, needed);
    const uint32_t exp = le32(rec + CR_EXPERIENCE);
    // The total stops at UINT32_MAX instead of wrapping to a small number.
    put_le32(rec + CR_EXPERIENCE, exp > UINT32_MAX - take ? UINT32_MAX : exp + take);
    needed -= take;
    // At LEVEL_MAX needed stays 0, so later calls take 0. update_exp_gauges relies on that to stop
    // counting.
    if (needed == 0 && level < LEVEL_MAX) {
        rec[CR_LEVEL] = uint8_t(level + 1);
        needed = level_band(level + 1);
    }
    put_le32(rec + CR_EXP_TO_NEXT, needed);
    // The level is read again because it may just have gone up; the new band is then wholly needed
    // and the bar falls back to 0.
    const uint32_t band = level_band(rec[CR_LEVEL]);
    rec[CR_EXPERIENCE_BAR] =
        uint8_t(uint64_t(band - std::min(needed, band)) * REWARD_BAR_MAX / band);
    return take;
}

} // namespace

// Looks for the row of this scene and replaces battle_rewards with it. Returns 0 when no row
// matches, leaving the record as it was, or when the reader reports a failure, by which time the
// record has already been overwritten.
int32_t battle_rewards_load(uint16_t scene_id) {
    const uint8_t *rules = kernel_battle_rules();
    byte_reader r(rules + REWARD_SOURCE_OFFSET, BATTLE_RULES_SIZE - REWARD_SOURCE_OFFSET);
    for (int32_t i = 0; i < REWARD_SOURCE_ROWS; i++) {
        r.seek(size_t(i) * REWARD_SOURCE_ROW_SIZE);
        // A wrong tag skips the second read, which does no harm because the seek sets the position
        // afresh for the next row. After a match 6 bytes are read, and the skip brings the totals
        // to byte 8.
        if (r.u32() != REWARD_SOURCE_TAG || r.u16() != scene_id) continue;
        r.skip(2);
        battle_rewards = {};
        battle_rewards.exp_total = r.u32();
        battle_rewards.orb_points_total = r.u32();
        battle_rewards.money = r.u32();
        for (reward_item_row &item : battle_rewards.items) {
            item.code = r.i16();
            item.count = r.i16();
            // An unusable item becomes code -1 with count 0, the form that add_won_items passes
            // over.
            if (item.code < 0 || item.count <= 0) item = {-1, 0, 0};
        }
        return r.ok() ? 1 : 0;
    }
    return 0;
}

void battle_rewards_begin(void) {
    for (int32_t slot = 0; slot < REWARD_PARTY_SLOTS; slot++) {
        // A present member gets the whole experience total, not a share of it. An empty slot gets
        // 0, so its counter does not keep the results screen waiting.
        g_counters[slot] = {reward_member(slot) ? battle_rewards.exp_total : 0u, 0};
    }
    g_counters_primed = false;
    orb_added_log_reset();
    for (int32_t slot = 0; slot < REWARD_PARTY_SLOTS; slot++)
        if (reward_member(slot)) award_orb_points(slot, battle_rewards.orb_points_total);
    battle_outcome = 4;
    battle_results_begin();
}

// Moves waiting experience into the members and returns 1 while some is left. The first call after
// battle_rewards_begin counts nothing, even with finish set. Later calls count a small step per
// member, or the whole rest when finish is nonzero.
int32_t update_exp_gauges(int32_t finish) {
    int32_t running = 0;
    for (int32_t slot = 0; slot < REWARD_PARTY_SLOTS; slot++) {
        exp_counter &c = g_counters[slot];
        uint8_t *rec = reward_member(slot);
        // This also guards the code below: with to_add at 0 the counting branch is skipped, so a
        // null rec is not used.
        if (!rec) c.to_add = 0;
        if (g_counters_primed && c.to_add) {
            if (finish) {
                // count_in stops at a level's end, so a large amount needs one pass for each level
                // gained.
                while (c.to_add) {
                    const uint32_t taken = count_in(rec, c.to_add);
                    c.to_add -= taken;
                    if (!taken) c.to_add = 0; // the last level takes no more
                }
            } else {
                // A step is 1/256 of the current band, so a full band takes about 256 updates. At
                // level 1 the band is 480: the first step is 1 with 224 carried, the next is 704 /
                // 256 = 2 with 192 carried.
                const uint32_t parts = uint32_t(c.remainder) + level_band(rec[CR_LEVEL]);
                c.remainder = uint8_t(parts & 0xFF);
                const uint32_t step = std::min(parts >> 8, c.to_add);
                const uint32_t taken = count_in(rec, step);
                c.to_add -= taken;
                // A step of 0 just means that the fraction is still building up, as with the band
                // of 240 at level 0. Only a real step that was refused ends the counting.
                if (step && !taken) c.to_add = 0;
            }
        }
        refresh_row(slot);
        if (c.to_add) running = 1;
    }
    // Set after the loop, so that the first call skips the counting for all the slots and not just
    // for the first.
    g_counters_primed = true;
    return running;
}

// Hands over the rows marked as taken. The rows are not cleared, so a second call would add the
// same things again.
void add_won_items(void) {
    for (const reward_item_row &item : battle_rewards.items) {
        if (!item.taken || item.code < 0 || item.count <= 0) continue;
        if (item.code < REWARD_ORB_CODE_FIRST) {
            inventory_add(
                inventory_entry(item.code, std::min<int32_t>(item.count, INVENTORY_COUNT_MAX)));
        } else {
            // Orbs go in one at a time, numbered from REWARD_ORB_CODE_FIRST: code 390 with count 2
            // adds orb 6 twice.
            for (int32_t n = 0; n < item.count; n++)
                orb_stock_add(uint32_t(item.code - REWARD_ORB_CODE_FIRST) & 0xFF);
        }
    }
}

int32_t get_member_stat_byte(int32_t record, int32_t n) {
    if (record < 0 || record >= CHARACTER_RECORD_COUNT || n < 0 || n >= MEMBER_KERNEL_RECORD_SIZE)
        return 127;
    // The records lie one after another from the start of the rules, so record 2 with n 5 reads
    // byte 117. The byte is signed; 127 is also the answer for arguments out of range.
    return int8_t(kernel_battle_rules()[record * MEMBER_KERNEL_RECORD_SIZE + n]);
}
