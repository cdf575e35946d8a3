// The arena's chain with a stub menu: candidates, the eighth round, giving up, the HP and
// MP saved between rounds; the CO.BIN sections it refuses; the handicap on a member.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/init/battle_records.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/arena.h"
#include "battle/rules/battle_start.h"
#include "battle/rules/gauges.h"
#include "battle/rules/scene_load.h"
#include "battle/rules/status.h"
#include "cobin_writer.h"
#include "kernel_writer.h"
#include "menu/game_state.h"

namespace {

// What the stub menu has seen: the kind of the last window asked for, -1 while there was none, and
// how often each of its two calls came. They outlive the fixture, so SetUp puts them back.
int32_t opened_kind = -1;
int32_t opened_count = 0;
int32_t applied_count = 0;
// Records the calls and gives no answer. A test that waits for the player has to answer itself,
// through set_arena_continue.
const arena_menu_calls STUB = {[](int32_t kind) {
                                   opened_kind = kind;
                                   opened_count++;
                               },
                               [] { applied_count++; }};

// The arena, the action queue and the menu calls live in globals, so each test starts from a reset
// of all of them with the stub in place. The tests then fill in the candidates or the handicap
// they need.
class arena : public testing::Test {
  protected:
    void SetUp() override {
        game_state_clear();
        memset(&battle_ai_memory, 0, sizeof battle_ai_memory);
        memset(combatant_displays, 0, sizeof combatant_displays);
        memset(party_battle_records, 0, sizeof party_battle_records);
        reset_action_queue();
        reset_battle_event_queues();
        set_action_sequence_step(nullptr);
        reset_battle_arena();
        release_arena_data();
        set_arena_menu_calls(&STUB);
        opened_kind = -1;
        opened_count = applied_count = 0;
        // 0xFFFF marks an empty candidate entry. A test that wants the chain to go on writes at
        // least one battle id over it.
        for (uint16_t &id : battle_scene.setup.arena_battles)
            id = 0xFFFF;
        for (int32_t a = 0; a < BATTLE_ACTORS; a++)
            combatants[a].id = BATTLE_NONE;
    }
    void TearDown() override {
        set_arena_menu_calls(nullptr);
        release_arena_data();
    }
    // Runs the arena until it decides; the menu answers when its window opens.
    static int32_t run_until_decided(int32_t answer) {
        // One call moves the arena on by a step. The limit of 200 calls turns a chain that never
        // decides into a failure instead of a hang.
        for (int32_t n = 0; n < 200; n++) {
            const int32_t r = run_battle_arena();
            // No frame passes between two calls here, so the wait mark is cleared by hand.
            arena_wait_frame = 0;
            if (opened_kind == 28 && arena_continue == 0) set_arena_continue(answer);
            if (arena_decided) {
                // Cleared so that the next call of this helper waits for the next round's
                // decision; the eighth-round test calls it eight times in a row.
                arena_decided = 0;
                return r;
            }
        }
        ADD_FAILURE() << "the arena never decided";
        // None of the tests expects -2, so the caller's own check fails as well.
        return -2;
    }
};

TEST_F(arena, AFormationWithoutCandidatesEndsTheChainAtOnce) {
    EXPECT_EQ(run_battle_arena(), 0xFFFF);
    EXPECT_EQ(arena_decided, 1u);
    EXPECT_EQ(opened_count, 0);
}

TEST_F(arena, GoingOnPicksACandidateAndAppliesTheReelResult) {
    // The one candidate stands behind two empty entries: the pick has to get past them and can
    // only end at 321.
    battle_scene.setup.arena_battles[2] = 321;
    uint8_t *rec = character_record(0);
    party_battle_records[0].character = rec;
    combatants[0].id = 0;
    combatants[0].hp = 0x10000 + 77; // only the low 16 bits are saved
    combatants[0].mp = 12;
    EXPECT_EQ(run_until_decided(1), 321);
    EXPECT_EQ(opened_kind, 28);
    EXPECT_EQ(applied_count, 1);
    EXPECT_EQ(arena_round_count, 1);
    EXPECT_EQ(le16(rec + CR_CURRENT_HP), 77);
    EXPECT_EQ(le16(rec + CR_CURRENT_MP), 12);
    // Bit 2 is the escape flag of the battle's end. Going on must leave it clear, while giving up
    // sets it.
    EXPECT_EQ(battle_vars.battle_end_flags & 4, 0);
    // Time stands while the reels are up.
    EXPECT_TRUE(battle_vars.battle_mode & BATTLE_MODE_KEEP_SHOWN);
}

TEST_F(arena, GivingUpEndsTheArenaLikeAnEscape) {
    battle_scene.setup.arena_battles[0] = 5;
    EXPECT_EQ(run_until_decided(0), 0xFFFF);
    EXPECT_EQ(battle_vars.battle_end_flags & 4, 4);
    EXPECT_EQ(applied_count, 0);
}

TEST_F(arena, TheEighthRoundIsTheLastAndOpensNoReels) {
    battle_scene.setup.arena_battles[1] = 9;
    // Rounds 1 to 7 go on. The candidate stays in the list, so battle 9 can be picked every time.
    for (int32_t round = 1; round < ARENA_ROUNDS; round++) {
        SCOPED_TRACE(round);
        EXPECT_EQ(run_until_decided(1), 9);
    }
    // Counted anew, so that windows opened in the seven earlier rounds do not hide one opened by
    // the last call.
    opened_count = 0;
    EXPECT_EQ(run_until_decided(1), 0xFFFF);
    EXPECT_EQ(opened_count, 0);
    EXPECT_EQ(arena_round_count, ARENA_ROUNDS);
}

TEST_F(arena, TheQuestionStepAnswersAfterFourLists) {
    int32_t r = 0, calls = 0;
    // r keeps the result of the last call, the one that sets arena_menu_done. Window 9 is the
    // question, answered here as soon as it is up.
    while (!arena_menu_done && calls < 50) {
        r = run_arena_menu_step();
        calls++;
        if (opened_kind == 9 && arena_continue == 0) set_arena_continue(1);
    }
    EXPECT_EQ(opened_kind, 9);
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(battle_vars.battle_mode & BATTLE_MODE_KEEP_SHOWN);
    arena_menu_done = 0;
    opened_kind = -1;
    menu_step_state = 7; // a state that does not exist finishes with "stop"
    EXPECT_EQ(run_arena_menu_step(), 0);
    EXPECT_EQ(arena_menu_done, 1u);
}

std::vector<uint8_t> cobin(const std::vector<kernel_section> &sections) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(kernel_archive_pack(sections, &out, &error)) << error;
    return out;
}

TEST_F(arena, CoBinSectionsOutsideTheWorkAreaAreRefused) {
    std::vector<uint8_t> words(16, 0);
    words[4] = 0x2A;
    // size is that of section 0 in bytes, whatever stands beside it, and 0 after a refusal. 32772
    // bytes is one 4-byte word over 32 KB.
    struct row {
        const char *what;
        std::vector<kernel_section> sections;
        int32_t loaded, size;
    } rows[] = {
        {"section 0", {{0, words}}, 1, 16},
        {"section 1 beside it", {{1, std::vector<uint8_t>(32768, 1)}, {0, words}}, 1, 16},
        {"an id above 1", {{2, std::vector<uint8_t>(64, 1)}, {0, words}}, 1, 16},
        {"a section over 32 KB", {{0, std::vector<uint8_t>(32772, 1)}}, 0, 0},
        {"no section 0", {{1, words}}, 0, 0},
    };
    // The refused rows come after rows that loaded 16 bytes, so a size of 0 also shows that a
    // refusal does not keep the data of the load before.
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        const std::vector<uint8_t> file = cobin(r.sections);
        EXPECT_EQ(load_arena_sections(file.data(), int32_t(file.size())), r.loaded);
        EXPECT_EQ(arena_data_size, r.size);
    }
    const std::vector<uint8_t> file = cobin({{0, words}});
    load_arena_sections(file.data(), int32_t(file.size()));
    // Words are little-endian and 4 bytes long: byte 4 is the low byte of word 1. The 16 bytes
    // hold words 0 to 3, so word 4 is the first one past the end.
    EXPECT_EQ(arena_data_word(1), 0x2Au);
    // The reels ask for words up to 2687: past the section they read as nothing.
    EXPECT_EQ(arena_data_word(4), 0u);
    EXPECT_EQ(arena_data_word(2687), 0u);
    EXPECT_EQ(arena_data_word(-1), 0u);
}

TEST_F(arena, TheWritersFileLoadsItsWords) {
    cobin_data d;
    d.words.assign(COBIN_WORDS, 0);
    d.words[cobin_word_index(127, 2, 6)] = cobin_symbol(23, 500);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(cobin_pack(d, &file, &error)) << error;
    ASSERT_EQ(load_arena_sections(file.data(), int32_t(file.size())), 1);
    // The index is 127 * 21 + 2 * 7 + 6 = 2687, the last word the reels ask for. The symbol sits
    // in the top byte and the other number below it: 0x170001F4.
    EXPECT_EQ(arena_data_word(127 * 21 + 2 * 7 + 6), 23u << 24 | 500);
    cobin_data back;
    ASSERT_TRUE(cobin_from_text(cobin_text(d), &back, &error)) << error;
    EXPECT_EQ(back.words, d.words);
    // One byte over 32 KB, which the writer has to refuse.
    d.extra.assign(32769, 0);
    EXPECT_FALSE(cobin_pack(d, &file, &error));
}

TEST_F(arena, TheHandicapActsOnAMemberAtTheRoundsStart) {
    combatant &c = combatants[0];
    combatant_display &d = combatant_displays[0];
    struct row {
        const char *what;
        uint8_t handicap;
        uint32_t guard;
        uint8_t state_flags;
        uint32_t status;
        uint32_t hp;
        // The expected return value: 1 as soon as a status bit is chosen, even when the guard or
        // the transformation keeps the status off, and 0 for a heal alone. The heal adds half the
        // maximum: 100 + 300 / 2 = 250.
        int32_t applied;
    } rows[] = {
        {"none", 0x00, 0, 0, 0, 100, 0},
        {"heal half", 0x10, 0, 0, 0, 250, 0},
        {"bits 1 and 3", 0x0A, 0, 0, 0x1000 | 0x800, 100, 1},
        {"bit 2 guarded", 0x04, 0x8, 0, 0, 100, 1},
        {"bit 3 guarded when transformed", 0x08, 0, DISPLAY_TRANSFORMED, 0, 100, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Bit 21 is set before each row and expected to be gone after it, even in the row without
        // a handicap.
        c.status = 1u << 21;
        c.hp = 100;
        c.max_hp = 300;
        d.status_guard = r.guard;
        d.state_flags = r.state_flags;
        arena_handicap_bits = r.handicap;
        EXPECT_EQ(apply_arena_handicap(0), r.applied);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.hp, r.hp);
    }
    // Half the maximum would bring 290 to 440.
    c.hp = 290;
    arena_handicap_bits = 0x10;
    apply_arena_handicap(0);
    EXPECT_EQ(c.hp, 300u); // never above the maximum
}

} // namespace
