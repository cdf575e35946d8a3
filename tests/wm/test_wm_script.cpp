// The script machine with the assembler: the value stack, variables and their bounds,
// requests with priorities and suspension, flow, commands, and the random bytes and
// angles the scripts read.
#include "battle/init/battle_records.h"
#include "menu/game_state.h"
#include "wm/module/wm_actor.h"
#include "wm/script/wm_script.h"
#include "wm/wm_random.h"
#include "wm_fixture.h"

namespace {

// Runs small assembled scripts through the world map's script machine and checks what they leave
// behind. A case loads text, which becomes bytes in the fixture's buffer, runs a system function
// or requests one on a context, then reads the shared globals: the value stack, the variable
// banks, the last error and the actors' records. Further turns come from calling wm_script_run on
// the same context. A pc of 0 stands for a context with nothing running. The later cases need no
// script and check the random bytes, the angle table and one special value.
class WorldMapScript : public testing::Test {
  protected:
    void load(const std::string &text) { wm_load_script(&file, text); }
    void run_system(int32_t f) { wm_run_system(f); }
    // The machine runs from these bytes, so they must outlive the run; the jump case depends on
    // this when it patches them after loading.
    std::vector<uint8_t> file;
};

TEST_F(WorldMapScript, OperatorsAndStoresLeaveTheirEntriesOnTheStack) {
    load("script system 0\n  push 7\n  push 5\n  op sub\n  return\n"
         "script system 3\n  reset\n  word 0 10\n  push 300\n  op store\n  return\n");
    // The operator takes the lower entry first, so 7 and 5 give 2. The result stays on the stack
    // after the return, where it can be read.
    run_system(0);
    ASSERT_EQ(wm_scripts.sp, 1);
    EXPECT_EQ(wm_scripts.stack[0].value, 2);
    EXPECT_EQ(wm_scripts.stack[0].kind, WM_KIND_LITERAL);
    // Clears what function 0 left in the context, so function 3 starts from an empty one.
    wm_system_actor.script = {};
    memset(game_state + GS_SCRIPT_BANKS, 0, 16);
    run_system(3);
    // The word goes in low byte first: 300 is 0x012C, so byte 10 gets 0x2C and byte 11 gets 1.
    EXPECT_EQ(game_state[GS_SCRIPT_BANKS + 10], 300 & 0xFF);
    EXPECT_EQ(game_state[GS_SCRIPT_BANKS + 11], 300 >> 8);
    // A store pops neither the variable nor the value, which is why the scripts put a reset before
    // each new group of pushes.
    EXPECT_EQ(wm_scripts.sp, 2);
}

TEST_F(WorldMapScript, VariablesOutsideTheirBanksAreNeitherReadNorWritten) {
    load("script system 3\n  reset\n  byte 1 300\n  push 9\n  op store\n"
         "  reset\n  word 0 1280\n  push 9\n  op store\n"
         "  reset\n  bit 1 2047\n  push 1\n  op store\n  reset\n  byte 1 255\n  cmd 0x3FF\n");
    // Cleared first, so that bit 7 can only come from the script's store: 2047 is 255 * 8 + 7.
    wm_scripts.temp_bank[255] = 0;
    run_system(3);
    ASSERT_EQ(wm_scripts.sp, 1);
    EXPECT_EQ(wm_scripts.stack[0].kind, 0x119);
    EXPECT_EQ(wm_scripts.temp_bank[255] & 0x80, 0x80) << "bit 2047 is bit 7 of byte 255";
}

TEST_F(WorldMapScript, TheStackHoldsFourEntries) {
    // Four entries allow three adds, which leave one value. The adds after that lack an operand,
    // so the underflow is the last error whatever the fifth push did.
    load("script system 3\n  push 1\n  push 2\n  push 3\n  push 4\n  push 5\n  op add\n"
         "  op add\n  op add\n  op add\n  op add\n  op add\n  cmd 0x3FF\n");
    run_system(3);
    EXPECT_LE(wm_scripts.sp, WM_STACK_ENTRIES);
    EXPECT_EQ(wm_last_error, WM_ERROR_STACK_UNDERFLOW);
}

TEST_F(WorldMapScript, RequestsByPriorityAndSuspension) {
    load("script system 4\n  cmd 0x3FF\n  return\n"
         "script system 5\n  cmd 0x3FF\n  return\n"
         "script system 2\n  return\n");
    wm_script_context &c = wm_system_actor.script;
    EXPECT_EQ(wm_request(&c, 4, 2), 1);
    const int16_t first = c.pc;
    EXPECT_EQ(wm_request(&c, 5, 2), 0) << "equal priority is refused";
    EXPECT_EQ(c.pc, first);
    // A higher priority gets through and suspends the running function instead of replacing it, so
    // the count becomes 1.
    EXPECT_EQ(wm_request(&c, 4, 3), 1);
    EXPECT_EQ(c.suspended_count, 1);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(wm_request(&c, 5, 3), 1) << "priority 3 goes through priority 3";
    EXPECT_EQ(c.suspended_count, 4);
    // With four suspended there is no room for a fifth, so even priority 3 is refused.
    EXPECT_EQ(wm_request(&c, 5, 3), 0);
    EXPECT_EQ(wm_last_error, WM_ERROR_SUSPENDED_FULL);
    // A key that is not there leaves the suspended script running.
    c = {};
    wm_request(&c, 4, 0);
    const int16_t running = c.pc;
    EXPECT_EQ(wm_request(&c, 0x1234, 3), 0);
    EXPECT_EQ(c.pc, running);
    EXPECT_EQ(c.suspended_count, 0);
}

TEST_F(WorldMapScript, ReturnRequestsTheIdleFunction) {
    load("script system 0\n  return\n"
         "script system 2\n  push 1\n  return\n");
    run_system(0);
    EXPECT_NE(wm_system_actor.script.pc, 0) << "system function 2 waits for the next turn";
    // The return only requested function 2; its push happens in this second turn.
    wm_script_run(&wm_system_actor.script);
    EXPECT_EQ(wm_scripts.stack[0].value, 1);
}

TEST_F(WorldMapScript, JumpsOutsideTheCodeEndTheScript) {
    load("script system 3\n  jump far\nfar:\n  cmd 0x3FF\n");
    // Point the jump past the code.
    const size_t at = 256 * 4 + 2 * 2;
    // The position works out as 1024 + 4 = 1028, the word with the jump's target, and 0x7000 lies
    // far beyond this short script.
    put_le16(&file[at], 0x7000);
    run_system(3);
    EXPECT_EQ(wm_system_actor.script.pc, 0);
}

TEST_F(WorldMapScript, AScriptThatNeverEndsItsTurnIsStopped) {
    load("script system 3\nloop:\n  jump loop\n");
    // The loop has no command that gives up the turn, so this call comes back only because the
    // machine itself cuts the script off.
    run_system(3);
    EXPECT_EQ(wm_system_actor.script.pc, 0);
}

TEST_F(WorldMapScript, CommandsPlaceAndMoveTheParty) {
    load("script system 0\n  reset\n  push 0\n  cmd actor\n  cmd player\n"
         "  reset\n  push 12\n  push 13\n  cmd block\n  reset\n  push 100\n  push 200\n"
         "  cmd offset\n  reset\n  push 64\n  cmd direction\n  reset\n  push 10\n  cmd speed\n"
         "  reset\n  push 3\n  cmd wait_count\n  cmd move\n  return\n");
    run_system(0);
    wm_actor *p = wm_player_actor();
    ASSERT_NE(p, nullptr);
    // Direction 64 becomes 1024, a quarter turn, which points along +x. The first turn therefore
    // adds the speed of 10 to x (98304 + 100 + 10) and leaves z alone.
    EXPECT_EQ(p->x, 12 * 8192 + 100 + 10);
    EXPECT_EQ(p->z, 13 * 8192 + 200);
    // The move waits for the next two turns.
    wm_script_run(&wm_system_actor.script);
    wm_script_run(&wm_system_actor.script);
    // The wait count of 3 covers three turns of 10 units each, the first of them inside
    // run_system.
    EXPECT_EQ(p->x, 12 * 8192 + 100 + 30);
}

TEST_F(WorldMapScript, CommandsOnAMissingActorAreSkipped) {
    load("script system 3\n  reset\n  push 5\n  cmd speed\n  cmd remove\n  cmd move\n  return\n");
    run_system(3);
    EXPECT_EQ(wm_last_error, WM_ERROR_NO_CURRENT_ACTOR);
}

TEST_F(WorldMapScript, TheTurnEndsWithTheCurrentActorTurningToTheRunnersDirection) {
    load("script model 5 0\n  reset\n  push 64\n  cmd direction\n  return\n"
         "script model 5 2\n  cmd 0x3FF\n"
         "script system 3\n  reset\n  push 5\n  cmd actor\n  cmd 0x3FF\n");
    wm_actor *a = wm_actor_create(5);
    ASSERT_NE(a, nullptr);
    // wm_request_current works on this actor, so it must be set before the request.
    wm_scripts.current = a;
    wm_request_current(0);
    wm_script_run(&a->script);
    // A quarter of the way towards its own new direction.
    EXPECT_EQ(a->direction, 1024);
    EXPECT_EQ(a->facing, 256);
    wm_script_run(&a->script);
    // Each turn closes a quarter of the gap that is left: 1024 - 256 = 768, and a quarter of that
    // is 192, giving 448.
    EXPECT_EQ(a->facing, 256 + 192);
    // The system's turn leaves the actor current: it turns towards the system's record.
    run_system(3);
    // The system's record has direction 0, so a quarter of 448 is taken off, leaving 336.
    EXPECT_EQ(a->facing, 448 - 112);
}

TEST_F(WorldMapScript, TheSystemContextIsARecordOfModel0) {
    load("script system 3\n  reset\n  special 15\n  push 1\n  op add\n  push 100\n  call 5\n"
         "script model 0 5\n  cmd 0x3FF\n"
         "script model 5 4\n  reset\n  push 100\n  call 5\n"
         "script model 5 5\n  cmd 0x3FF\n");
    // An actor of model 0 exists beside the system's record, so a call that went to the wrong one
    // would show in its pc.
    wm_actor *party = wm_actor_create(0);
    wm_actor *other = wm_actor_create(5);
    ASSERT_TRUE(party && other);
    // Its turn reads its own record's model; a call above 63 runs model 0's function 5 on
    // the system's record, not on the party's actor of model 0.
    run_system(3);
    // The special value gives the system's model, 0, and the add makes it 1.
    EXPECT_EQ(wm_scripts.stack[0].value, 1);
    EXPECT_EQ(wm_system_actor.script.called_model, 0);
    EXPECT_NE(wm_system_actor.script.pc, 0);
    EXPECT_EQ(party->script.pc, 0);
    // An actor's call above 63 records its own model and asks itself.
    wm_scripts.current = other;
    wm_request_current(4);
    wm_script_run(&other->script);
    EXPECT_EQ(other->script.called_model, 5);
    EXPECT_NE(other->script.pc, 0);
    // The call came in at priority 3 and suspended function 4, which had made it.
    EXPECT_EQ(other->script.priority, 3);
    EXPECT_EQ(other->script.suspended_count, 1);
}

TEST(WorldMapScriptText, TheDisassemblyAssemblesBack) {
    const std::string text = "script system 0\n  reset\n  push -3\n  byte 2 7\n  special 6\n"
                             "top:\n  op ge\n  jumpf top\n  call 3\n  cmd to_field\n  return\n";
    std::vector<uint8_t> a = assemble(text);
    std::vector<uint8_t> b = assemble(wm_script_disassemble(a));
    // Comparing bytes rather than text keeps the check independent of how the disassembler lays
    // out its lines or names labels.
    EXPECT_EQ(a, b);
}

TEST(WorldMapRandom, TheSequenceFollowsTheSeed) {
    wm_random_seed(0);
    uint8_t first[4];
    for (uint8_t &b : first)
        b = wm_random_byte();
    wm_random_seed(0);
    for (uint8_t b : first)
        EXPECT_EQ(wm_random_byte(), b);
    wm_random_seed(1);
    int same = 0;
    for (uint8_t b : first)
        same += wm_random_byte() == b;
    // Another seed may repeat a byte or two by chance, so only a full match of the four counts as
    // the same sequence.
    EXPECT_LT(same, 4);
    // The bytes spread over their range.
    wm_random_seed(7);
    int high = 0;
    for (int i = 0; i < 2000; i++)
        high += wm_random_byte() >= 128;
    // About 1000 of the 2000 bytes should be 128 or more; the margin of 150 either way allows for
    // chance.
    EXPECT_GT(high, 850);
    EXPECT_LT(high, 1150);
}

class WorldMapAngles : public wm_data_test {};

TEST_F(WorldMapAngles, AnglesThroughTheArctangentTable) {
    // The archive has to be open before wm_read_tables, which takes the arctangent table from it.
    open_archive({{"atn.tbl", wm_atn_build()}});
    wm_read_tables(0);
    struct row {
        int32_t dx, dz, angle;
    };
    // A full turn is 4096, with 0 along +z and 1024 along +x. So (-5, -5) is 2048 + 512 = 2560,
    // and a zero vector gives 0.
    const row rows[] = {{1, 0, 1024}, {0, -1, 2048},  {-1, 0, 3072}, {0, 5, 0},
                        {5, 5, 512},  {-5, -5, 2560}, {0, 0, 0}};
    for (const row &r : rows)
        EXPECT_EQ(wm_angle_of(r.dx, r.dz) & 4095, r.angle) << r.dx << " " << r.dz;
}

TEST(WorldMapSpecialValues, TenIsBitThreeOfTheLastBattlesEndFlags) {
    battle_vars.battle_end_flags = 0x0008 | 0x0020;
    EXPECT_EQ(wm_special_value(10), 1);
    // 0xF7 has each bit of the low byte set except bit 3, so neighbouring flags must not leak into
    // the value.
    battle_vars.battle_end_flags = 0x00F7;
    EXPECT_EQ(wm_special_value(10), 0);
    // The flags are global, so they are put back to 0 for the cases that follow.
    battle_vars.battle_end_flags = 0;
}

} // namespace
