// The AI machine over scripts from the assembler: values and their types, variables,
// jumps, the queued actions, and scripts that fault; and the assembler's round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai_asm.h"
#include "battle/init/battle_records.h"
#include "battle/rules/ai.h"
#include "battle/rules/gauges.h"
#include "battle/rules/scene_load.h"
#include "main/text.h"
#include "menu/game_state.h"
#include "support/capture.h"

namespace {

// Runs small assembled scripts through the AI machine and checks what they leave in battle memory,
// the pending action table, the text queue and the debug output. Most tests pass a script body to
// run(), which assembles it and executes it as one actor; the script stores its results in that
// actor's local variables, and the test reads them back by byte. Script addresses count bits, so
// address 0x0020 is byte 4. The container and assembler tests at the end need no battle state and
// use no fixture.
class AiMachine : public testing::Test {
  protected:
    void SetUp() override {
        memset(&battle_ai_memory, 0, sizeof battle_ai_memory);
        reset_battle_gauges();
        clear_battle_scene();
        game_state_clear();
        ai_queue = 0;
    }
    // Runs a script body as `actor`; 1 when it ended at its end opcode.
    int32_t run(const std::string &body, int32_t actor = 4) {
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns int32_t.
        std::string error;
        EXPECT_TRUE(ai_assemble_script(body, &code, &error)) << error;
        return run_ai_script(actor, code.data(), int32_t(code.size()), -1);
    }
    uint8_t local(int32_t actor, int32_t byte) { return battle_ai_memory.locals[actor][byte]; }
    // Puts two local bytes together with the low byte first, the order in which the machine stores
    // a 16-bit value.
    uint16_t local16(int32_t actor, int32_t byte) {
        return uint16_t(local(actor, byte) | local(actor, byte + 1) << 8);
    }
    std::vector<uint8_t> code;
};

TEST_F(AiMachine, ArithmeticAndComparisonsOnScalarsAndLists) {
    // A 32-bit field pushed as a value keeps 24 bits; a combatant field is read for every
    // actor, and storing a list stores its lowest actor's value.
    combatants[0].hp = 0x12345678;
    for (int32_t a = 0; a < 10; a++)
        combatants[a].level = uint8_t(10 * a);
    // Each block pushes the address first, then the value, and store takes both. In the second one
    // 7 * 0x100 is divided by 0, which gives 0, and adding 5 leaves 5.
    ASSERT_EQ(run(R"(
        addr3 0x0000
        load3 0x4160        # hp (byte 44)
        store
        addr2 0x0020
        push8 7
        push16 0x0100
        mul
        push8 0
        div                 # by 0 gives 0
        push8 5
        add
        store
        addr1 0x0030        # two scalars compare to one bit
        push8 3
        push8 3
        eq
        store
        addr2 0x0040        # a list compares to an actor mask
        load1 0x4048        # level of every actor
        push8 40
        ge
        store
        addr1 0x0050        # the count of a scalar mask counts actors 0-9 only
        push16 0xFC03
        count
        store
        addr2 0x0060        # the actors holding the largest level
        load1 0x4048
        maxof
        store
        end)"),
              1);
    // The top byte 0x12 of actor 0's HP is lost on the stack, and the fourth stored byte becomes
    // 0.
    EXPECT_EQ(local(4, 0) | local(4, 1) << 8 | local(4, 2) << 16 | local(4, 3) << 24, 0x345678);
    EXPECT_EQ(local16(4, 4), 5);
    EXPECT_EQ(local(4, 6), 1);
    // Levels are 10 times the actor number, so 40 or more holds for actors 4 to 9: bits 4-9, or
    // 0x3F0.
    EXPECT_EQ(local16(4, 8), 0x3F0);
    // 0xFC03 has eight bits set, but only bits 0 and 1 belong to actors.
    EXPECT_EQ(local(4, 10), 2);
    // Actor 9 has the largest level, 90, so the mask is 1 << 9.
    EXPECT_EQ(local16(4, 12), 0x200);
}

TEST_F(AiMachine, JumpsAndTheSecondJumpKeepsItsOperand) {
    // The second jne compares its own 2 with the 2 left by the first. Had the first not jumped, 99
    // would meet 2 and the script would skip both stores. The pop removes the 2 that stays when
    // jne does not jump. At the end jz finds 0 and jumps over the store to byte 1.
    ASSERT_EQ(run(R"(
        push8 2
        push8 3
        jne other          # 2 != 3: jumps, 2 stays on the stack
        push8 99
    other:
        push8 2
        jne skip           # 2 == 2: no jump
        pop
        addr1 0x0000
        push8 1
        store
        push8 0
        jz done
        addr1 0x0008
        push8 1
        store
    done:
    skip:
        end)"),
              1);
    EXPECT_EQ(local(4, 0), 1);
    EXPECT_EQ(local(4, 1), 0);
}

TEST_F(AiMachine, StoreToACombatantFieldWritesItForEveryActorOfTheMask) {
    battle_vars.party_mask = 0x0005;
    // Mask 0x0005 selects actors 0 and 2, so actor 1 keeps level 0. The last store goes to a
    // one-bit address, which takes only the lowest bit of 9, so transform_form becomes 1.
    ASSERT_EQ(run(R"(
        addr2 0x20C0        # the mask variable: party_mask
        addr1 0x4048        # level of each actor in it
        push8 77
        store
        addr0 0x2038        # a bit of a shared byte (transform form): written once
        push8 9
        store
        end)"),
              1);
    EXPECT_EQ(combatants[0].level, 77);
    EXPECT_EQ(combatants[1].level, 0);
    EXPECT_EQ(combatants[2].level, 77);
    EXPECT_EQ(battle_vars.transform_form, 1);
}

TEST_F(AiMachine, QueuedActionsTakeTheirOffsetsAndTheTargetMask) {
    battle_scene.attack_ids[5] = 0x123;
    battle_vars.self_mask = 0x0020;
    battle_vars.affinity_mask = 0x0003;
    ai_queue = 2;
    // The command is pushed before the action. The script runs as actor 4, yet the entries belong
    // to actor 5, because the queue opcode takes the actor from self_mask (bit 5) and the targets
    // from affinity_mask.
    ASSERT_EQ(run(R"(
        push8 3
        push8 60            # magic 60 - 56
        queue
        push8 13
        push8 75            # summon 75 - 72
        queue
        push8 32
        push16 0x0123       # an attack id: its scene index
        queue
        end)"),
              1);
    // Collects the used entries in table order, so the comparison also checks that they were
    // queued in script order.
    std::vector<std::vector<int32_t>> queued;
    for (const pending_action &p : pending_action_table.entry)
        if (p.queue != PENDING_FREE)
            queued.push_back({p.queue, p.actor, p.command, p.action, p.targets});
    EXPECT_EQ(queued, (std::vector<std::vector<int32_t>>{
                          {2, 5, 3, 4, 3}, {2, 5, 13, 3, 3}, {2, 5, 32, 5, 3}}));
    EXPECT_EQ(combatants[5].ai_word, 3);
}

TEST_F(AiMachine, FaultyScriptsStopWithOneLine) {
    struct fault_case {
        const char *body;
        const char *line;
    };
    // Each body breaks one rule of the machine. The two loops show that both a growing stack and a
    // jump that changes nothing are stopped; the body without an end opcode and the far jump both
    // leave the block and share one message.
    const fault_case cases[] = {
        {"pop\nend", "STACK UNDERFLOW"},
        {"again:\npush24 0x010203\njmp again", "STACK OVERFLOW"},
        {"loop:\njmp loop", "DOES NOT END"},
        {"push8 1", "RUNS PAST ITS BLOCK"},
        {"jmp 0x7000", "RUNS PAST ITS BLOCK"},
        {"load3 0x1FFF\nend", "ADDRESS OUTSIDE THE VARIABLES"},
        {"push8 0\npush16 300\nbank\nend", "SAVE BANK BYTE OUTSIDE THE BANK"},
    };
    for (const fault_case &c : cases) {
        SCOPED_TRACE(c.body);
        // Starts at 1, the value for a normal end, so the check below passes only if the run
        // really returned 0.
        int32_t ended = 1;
        const std::string text = capture_debug([&] { ended = run(c.body, 9); });
        EXPECT_EQ(ended, 0);
        EXPECT_NE(text.find(std::string("ERROR: AI SCRIPT OF ACTOR 9: ") + c.line),
                  std::string::npos)
            << text;
        // Exactly one newline means the machine stopped at the first fault and did not report
        // again.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
}

TEST_F(AiMachine, ATextRunningPastTheScriptIsRefused) {
    // None of the five bytes is the end mark 0xFF, so the text has no end inside the script. The
    // run must return 0 and queue nothing.
    const std::vector<uint8_t> script = {AI_TEXT, 0x21, 0x22, 0xEA, 0x00};
    std::string text = capture_debug([&] { EXPECT_EQ(run_ai_script(4, script.data(), 5, -1), 0); });
    EXPECT_NE(text.find("RUNS PAST ITS BLOCK"), std::string::npos);
    EXPECT_TRUE(pending_action_table.entry[0].queue == PENDING_FREE);
}

// 0xF9 ends nothing for the machine but takes a parameter byte for the text reader: the
// queued text stops at the script's end mark and reads nothing past the script.
TEST_F(AiMachine, ATextEndingInABackReferenceCodeStaysInsideTheScript) {
    // Heap-held at its exact size, so that a read past it is caught by the sanitizers.
    const std::vector<uint8_t> exact = {AI_TEXT, 0x21, 0xF9, 0xFF};
    // Read before the run, since the counter names the slot the next text will take.
    const int32_t slot = text_queue.counter;
    run_ai_script(4, exact.data(), int32_t(exact.size()), -1);
    const uint8_t *queued = get_queued_text(slot);
    EXPECT_EQ(queued[0], 0x21);
    EXPECT_EQ(queued[1], 0xF9);
    EXPECT_EQ(queued[2], 0xFF);
    // The script has only three bytes after its opcode. The reader takes the first 0xFF as the
    // parameter of 0xF9, so the queue needs a second 0xFF of its own to end the text.
    EXPECT_EQ(queued[3], 0xFF);
}

TEST(AiContainer, FindScriptFollowsTheOwnerAndSlotOffsets) {
    std::vector<uint8_t> block;
    std::string error;
    ASSERT_TRUE(
        ai_assemble("owners 3\nowner 2\nslot 1\npush8 1\nend\nslot 3\nend\n", &block, &error))
        << error;
    int32_t length = 0;
    const uint8_t *s = find_script(block.data(), int32_t(block.size()), 2, 1, &length);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0], AI_PUSH8);
    // Three ways to find nothing: owner 0 has no scripts, owner 2 has no slot 0, and owner 7 is
    // beyond the table of 3 owners.
    EXPECT_EQ(find_script(block.data(), int32_t(block.size()), 0, 1, &length), nullptr);
    EXPECT_EQ(find_script(block.data(), int32_t(block.size()), 2, 0, &length), nullptr);
    EXPECT_EQ(find_script(block.data(), int32_t(block.size()), 7, 1, &length), nullptr);
    // An owner offset outside the block is no script.
    block[4] = 0xF0;
    block[5] = 0x7F;
    // Owner offsets are two bytes each, low byte first, so bytes 4 and 5 belong to owner 2 and now
    // read 0x7FF0, far past this small block.
    EXPECT_EQ(find_script(block.data(), int32_t(block.size()), 2, 1, &length), nullptr);
}

TEST(AiAssembler, EveryOpcodeRoundTrips) {
    const std::string source = R"(owners 2
owner 1
slot 0
top:
  load0 0x0001
  load1 0x2050
  load2 0x4060
  load3 0x0000
  addr0 0x0002
  addr1 0x2000
  addr2 0x4000
  addr3 0x0004
  add
  sub
  mul
  div
  mod
  and
  or
  not
  eq
  ne
  ge
  le
  gt
  lt
  land
  lor
  lnot
  push8 200
  push16 0xBEEF
  push24 0x123456
  jz top
  jne next
next:
  jmp 0x0000
  pop
  setscript
  mask
  rand
  randbit
  count
  maxof
  minof
  mpcost
  bit
  store
  drop
  queue
  text "Fire{x60}!"
  copystate
  bank
  affinity
  debug 2 "name"
  drop2
  byte 0x2A
  end
slot 6
  end
)";
    std::vector<uint8_t> block, again;
    std::string error, text;
    ASSERT_TRUE(ai_assemble(source, &block, &error)) << error;
    ASSERT_TRUE(ai_disassemble(block.data(), block.size(), &text, &error)) << error;
    // Compares the bytes of two assemblies and not the two texts, because the disassembler need
    // not keep the label names or spacing of the source.
    ASSERT_TRUE(ai_assemble(text, &again, &error)) << error << "\n" << text;
    EXPECT_EQ(again, block) << text;
    EXPECT_NE(text.find("text \"Fire{x60}!\""), std::string::npos) << text;
    EXPECT_FALSE(ai_assemble("owner 0\nslot 0\nfrobnicate\n", &block, &error));
    EXPECT_NE(error.find("line 3"), std::string::npos);
    // A jump to a label that is defined nowhere must fail too, and not assemble with a made-up
    // target.
    EXPECT_FALSE(ai_assemble("owner 0\nslot 0\njz nowhere\n", &block, &error));
}

} // namespace
