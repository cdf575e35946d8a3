// The battle arena's chain of rounds, its reel and two-choice steps, the arena data and
// the handicap that acts on the party at the start of a round.
#include "battle/rules/arena.h"

#include <algorithm>
#include <cstring>

#include "battle/init/battle_records.h"
#include "battle/init/init.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/battle_start.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "battle/rules/rules_util.h"
#include "battle/rules/scene_load.h"
#include "battle/rules/status.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "file/file.h"
#include "file/smcdfile.h"
#include "main/initpath.h"
#include "mem/mem.h"
#include "menu/game_state.h"

uint32_t arena_decided, arena_wait_frame, arena_menu_done;
uint32_t arena_state, arena_candidates, arena_choice, arena_continue;
// The list counts are read by their own increments.
uint32_t reel_step_state, reel_lists, reel_sub_state;
// run_reel_step raises both and run_battle_arena clears them: reel_done marks its return value as
// final, arena_step_wait asks for the frame to end.
uint8_t reel_done, arena_step_wait;
uint32_t menu_step_state, menu_lists, menu_sub_state;
uint8_t *arena_data;
int32_t arena_data_size;

namespace {

constexpr const char *SRC = "arena.cpp";
constexpr int32_t NO_SCENE = 0xFFFF;
constexpr int32_t REEL_WINDOW_KIND = 28;
constexpr int32_t QUESTION_WINDOW_KIND = 9;
constexpr uint16_t END_GIVE_UP = 0x04;
constexpr uint32_t STATUS_CLEARED_AT_ROUND = 1u << 21;
constexpr uint32_t TRANSFORMED_GUARD = 1u << 11;
// Entry i belongs to bit i of the handicap byte. Entry 0 has no status of its own, so that bit
// only queues its event.
constexpr uint32_t HANDICAP_STATUS[4] = {0, 0x1000, 0x8, 0x800};
constexpr int32_t HANDICAP_EVENT_ARG[4] = {0, 10, 39, 10};
constexpr uint8_t HANDICAP_HEAL = 0x10;
constexpr int32_t LISTS_BEFORE_WINDOW = 4;

const arena_menu_calls *g_calls;

void open_menu_window(int32_t kind) {
    if (g_calls && g_calls->open_window) g_calls->open_window(kind);
}

void party_events(int32_t op) {
    for (int32_t slot = 0; slot < BATTLE_PARTY_SLOTS; slot++)
        queue_battle_event(0, slot, op, 0);
}

// One step of playing the queued lists; 1 when a list has just been played.
int32_t list_played(void) {
    run_action_queue();
    if (!action_queue_done) return 0;
    // The flag is taken down here so that one finished list is counted once.
    action_queue_done = 0;
    return 1;
}

// Lists keep playing while the menu has not answered; the answer is looked at only when
// no list is being waited for. 1 while still waiting.
int32_t waiting_for_answer(uint32_t *sub_state) {
    // sub_state is 1 while a list plays. An answer that comes in meanwhile stays in arena_continue
    // and is taken on a call after the list ends, so the caller never moves on in the middle of a
    // list.
    if (*sub_state == 0 && arena_continue != 0) return 0;
    if (*sub_state == 0) {
        run_action_queue();
        *sub_state = 1;
    } else if (list_played()) {
        *sub_state = 0;
    }
    return 1;
}

void save_party_hp_mp(void) {
    for (int32_t slot = 0; slot < BATTLE_PARTY_SLOTS; slot++) {
        uint8_t *rec = party_battle_records[slot].character;
        if (!rec || combatants[slot].id == BATTLE_NONE) continue;
        put_le16(rec + CR_CURRENT_HP, uint16_t(combatants[slot].hp));
        put_le16(rec + CR_CURRENT_MP, combatants[slot].mp);
    }
}

int32_t load_arena_file(void) {
    char path[FILE_PATH_MAX];
    const char *folder = get_battle_path();
    if (!game_path_join(path, sizeof path, folder ? folder : "", "CO.BIN")) return 0;
    void *data = nullptr;
    const int32_t size = file_load_part(path, 0, 0, &data, nullptr);
    if (!data) {
        debug_printf("ERROR: ARENA: CANNOT READ %s\n", path);
        return 0;
    }
    const int32_t r = load_arena_sections(static_cast<uint8_t *>(data), size);
    mem_free(data, SRC, __LINE__);
    return r;
}

} // namespace

void set_arena_menu_calls(const arena_menu_calls *calls) {
    g_calls = calls;
}

void release_arena_data(void) {
    if (arena_data) mem_free(arena_data, SRC, __LINE__);
    arena_data = nullptr;
    arena_data_size = 0;
}

// The old data goes first, so a failure leaves arena_data null instead of a past round's words. A
// section that does not unpack to its stated size ends the walk, but a section 0 taken before it
// is still kept.
int32_t load_arena_sections(const uint8_t *file, int32_t size) {
    release_arena_data();
    uint8_t *work = static_cast<uint8_t *>(mem_calloc(2, ARENA_SECTION_SPAN, SRC, __LINE__));
    if (!work) return 0;
    int32_t first_size = 0;
    set_section_cursor(file, size);
    while (section_id() != SECTION_END) {
        const int32_t id = section_id(), n = section_size();
        // Each section owns one 32 KB half of the work area: anything else would write past it.
        if (id > 1 || n > ARENA_SECTION_SPAN) {
            debug_printf("ERROR: ARENA: CO.BIN SECTION %d OF %d BYTES REFUSED\n", id, n);
            if (!skip_section()) break;
            continue;
        }
        if (unpack_next_section(work + id * ARENA_SECTION_SPAN, ARENA_SECTION_SPAN) != n) {
            debug_printf("ERROR: ARENA: CO.BIN SECTION %d DOES NOT UNPACK\n", id);
            break;
        }
        if (id == 0) first_size = n;
    }
    if (section_truncated()) debug_printf("ERROR: ARENA: CO.BIN IS TRUNCATED\n");
    // Only section 0 outlives this call, cut to its real size; section 1 goes away with the work
    // area. An empty section 0 leaves arena_data null and the result 0.
    if (first_size > 0) {
        arena_data = static_cast<uint8_t *>(mem_malloc(first_size, SRC, __LINE__));
        if (arena_data) {
            memcpy(arena_data, work, size_t(first_size));
            arena_data_size = first_size;
        }
    }
    mem_free(work, SRC, __LINE__);
    return arena_data != nullptr;
}

uint32_t arena_data_word(int32_t index) {
    // The whole word has to fit: with 10 bytes, index 1 ends at byte 8 and is read, index 2 would
    // end at 12 and gives 0. The 64-bit product keeps a huge index from wrapping.
    if (!arena_data || index < 0 || int64_t(index) * 4 + 4 > arena_data_size) return 0;
    return le32(arena_data + size_t(index) * 4);
}

// Also zeroes arena_round_count, which start_next_battle reads to tell a later arena round from
// other battles. Loaded arena data stays until release_arena_data.
void reset_battle_arena(void) {
    arena_decided = arena_wait_frame = arena_menu_done = 0;
    arena_state = arena_candidates = arena_choice = arena_continue = 0;
    reel_step_state = reel_lists = reel_sub_state = 0;
    reel_done = arena_step_wait = 0;
    menu_step_state = menu_lists = menu_sub_state = 0;
    arena_round_count = 0;
    arena_handicap_bits = 0;
}

void set_arena_continue(int32_t go_on) {
    // Both values are non-zero, which ends the wait; bit 1 alone tells go on (3) from stop (1).
    arena_continue = go_on ? 3 : 1;
}

// Has to be called again until reel_done is raised; before that the 0 it returns decides nothing.
// States fall through, so an answer is handled in the same call that sees it.
int32_t run_reel_step(void) {
    switch (reel_step_state) {
    case 0:
        // An answer left from an earlier window would end the wait in state 3 at once.
        arena_continue = 0;
        battle_vars.battle_mode |= BATTLE_MODE_KEEP_SHOWN;
        party_events(4);
        reel_step_state = 1;
        [[fallthrough]];
    case 1:
        if (list_played() && ++reel_lists >= LISTS_BEFORE_WINDOW) {
            reel_lists = 0;
            reel_step_state = 2;
        }
        arena_step_wait = 1;
        return 0;
    case 2:
        open_menu_window(REEL_WINDOW_KIND);
        reel_step_state = 3;
        [[fallthrough]];
    case 3:
        if (waiting_for_answer(&reel_sub_state)) {
            arena_step_wait = 1;
            return 0;
        }
        reel_step_state = 4;
        [[fallthrough]];
    default: {
        int32_t go_on = 0;
        if (arena_continue & 2) {
            if (g_calls && g_calls->apply_reel_result) g_calls->apply_reel_result();
            go_on = 1;
        }
        reel_step_state = 0;
        reel_done = 1;
        return go_on;
    }
    }
}

// State 0 collects the candidates, 1 lets a queued list finish, 2 closes the won round and draws
// the next, 3 runs the reels. NO_SCENE with arena_decided set means the chain is over; without it
// the caller has to call again.
int32_t run_battle_arena(void) {
    int32_t result = NO_SCENE;
    switch (arena_state) {
    case 0:
        arena_candidates = 0;
        // Bit i stands for entry i, and 0xFFFF marks an unused one: battles in entries 0 and 2
        // give mask 5. With no entry in use the chain ends before the round is counted.
        for (int32_t i = 0; i < 4; i++)
            if (battle_scene.setup.arena_battles[i] != 0xFFFF) arena_candidates |= 1u << i;
        if (arena_candidates == 0) {
            arena_decided = 1;
            return NO_SCENE;
        }
        arena_state = 1;
        [[fallthrough]];
    case 1:
        if (list_played()) arena_state = 2;
        arena_wait_frame = 1;
        return NO_SCENE;
    case 2:
        load_arena_file();
        arena_choice = uint32_t(highest_bit_index(pick_random_target(arena_candidates)));
        save_party_hp_mp();
        // The count goes up before the test, so rounds 1 to 7 go on to the reels and the eighth
        // ends the chain with HP and MP already saved.
        if (++arena_round_count >= ARENA_ROUNDS) {
            arena_state = 0;
            arena_decided = 1;
            return NO_SCENE;
        }
        arena_state = 3;
        [[fallthrough]];
    default: {
        const int32_t go_on = run_reel_step();
        if (reel_done) {
            reel_done = 0;
            arena_state = 0;
            arena_decided = 1;
            // Stopping sets the bit that end_state_begin later reads as OUT_ESCAPE, and the result
            // stays NO_SCENE.
            if (go_on)
                result = battle_scene.setup.arena_battles[arena_choice & 3];
            else
                battle_vars.battle_end_flags |= END_GIVE_UP;
        }
        if (arena_step_wait) {
            arena_step_wait = 0;
            arena_wait_frame = 1;
        }
        return result;
    }
    }
}

// Same scheme as run_reel_step, but the end is told by arena_menu_done. The return value is 0 both
// while waiting and for stop, so it counts only once that flag is up.
int32_t run_arena_menu_step(void) {
    switch (menu_step_state) {
    case 0:
        arena_continue = 0;
        battle_vars.battle_mode |= BATTLE_MODE_KEEP_SHOWN;
        party_events(4);
        menu_step_state = 1;
        [[fallthrough]];
    case 1:
        if (list_played() && ++menu_lists > LISTS_BEFORE_WINDOW - 1) {
            menu_lists = 0;
            menu_step_state = 2;
        }
        return 0;
    case 2:
        open_menu_window(QUESTION_WINDOW_KIND);
        menu_step_state = 3;
        [[fallthrough]];
    case 3:
        if (waiting_for_answer(&menu_sub_state)) return 0;
        menu_step_state = 4;
        [[fallthrough]];
    case 4: {
        battle_vars.battle_mode &= uint16_t(~BATTLE_MODE_KEEP_SHOWN);
        party_events(6);
        const int32_t r = (arena_continue & 2) ? 1 : 0;
        menu_step_state = 0;
        arena_menu_done = 1;
        return r;
    }
    default:
        menu_step_state = 0;
        arena_menu_done = 1;
        return 0;
    }
}

int32_t apply_arena_handicap(int32_t slot) {
    if (slot < 0 || slot >= BATTLE_PARTY_SLOTS) return 0;
    combatant &c = combatants[slot];
    const combatant_display &d = combatant_displays[slot];
    c.status &= ~STATUS_CLEARED_AT_ROUND;
    uint32_t guard = d.status_guard;
    // For a transformed member bit 11 is blocked too, which is the status of handicap bit 3
    // (0x800).
    if (d.state_flags & DISPLAY_TRANSFORMED) guard |= TRANSFORMED_GUARD;
    const uint8_t handicap = uint8_t(arena_handicap_bits);
    if (handicap & HANDICAP_HEAL) {
        // Adds half the maximum, capped: 300 of 1000 becomes 800, 700 of 1000 becomes 1000.
        c.hp = std::min(c.hp + c.max_hp / 2, c.max_hp);
        queue_battle_event(2, slot, 23, 0);
    }
    int32_t applied = 0;
    // Handicap 0x0A has bits 1 and 3, so it gives statuses 0x1000 and 0x800. A guarded status is
    // masked out, while its event is still queued.
    for (int32_t i = 0; i < 4; i++) {
        if (!(handicap & (1u << i))) continue;
        c.status |= HANDICAP_STATUS[i] & ~guard;
        queue_battle_event(2, slot, 23, HANDICAP_EVENT_ARG[i]);
        applied = 1;
    }
    return applied;
}
