// The flow opcodes: calls at a priority with their three waiting modes and the
// completion handshake, returns, script switches, jumps, conditions, waits, key tests,
// yielding and the map-preparation pair.
#include "event_fixture.h"

using namespace event_test;

namespace {

// Entity 1's scripts 2 and 5 mark 2 and 5 and return; its main loop idles.
entity_code callee() {
    return {{{0, main_loop(idle_loop())}, {2, {MARK, 2, 0x00}}, {5, {MARK, 5, 0x00}}}};
}

// A caller whose main loop runs one call and marks 1 after it.
entity_code caller(uint8_t op, uint8_t target, uint8_t script_byte) {
    // The closing 0x12 0x00 jumps back by zero bytes, onto itself, so mark 1 is written once
    // however many frames pass. script_byte packs the priority in the top three bits and the
    // script in the low five: 0x62 is 011 00010, priority 3 and script 2.
    return {{{0, main_loop({op, target, script_byte, MARK, 1, 0x12, 0x00})}}};
}

// Runs one handler on code placed at offset 0 of a bare section, for entity 0.
struct handler_bench {
    // event_file borrows this buffer, so the bench must stay alive while its handler runs.
    // Building another bench points event_file at the new code and puts entity 0's pc back to 0.
    bytes code;
    explicit handler_bench(bytes c) : code(std::move(c)) {
        event_file = event_section{};
        event_file.data = code.data();
        event_file.size = uint32_t(code.size());
        event_vars.current_entity = 0;
        event_entities.pc[0] = 0;
    }
    // The handler is picked by the first byte whatever the pc says; an opcode placed further in
    // has to be called through event_opcode_table.
    int run() { return event_opcode_table[code[0]](); }
    uint16_t pc() const { return event_entities.pc[0]; }
};

} // namespace

// A lower level is more urgent and 7 is idle, so a call at priority 3 starts on a target at 7 but
// not on one at 3. Refused, 0x01 steps over while 0x02 and 0x03 stay on the call. Accepted, 0x01
// and 0x02 go on in the same turn, before entity 1 has its own; 0x03 holds its caller until the
// script has returned, one frame later.
TEST_F(EventTest, CallsOnATargetAtTheRequestedLevel) {
    struct call_case {
        uint8_t op;
        uint8_t target_level;
        std::vector<mark> first_frame, second_frame;
    };
    // Script byte 0x62: priority 3, script 2.
    const call_case cases[] = {
        {0x01, 3, {{0, 1}}, {}},
        {0x02, 3, {}, {}},
        {0x03, 3, {}, {}},
        {0x01, 7, {{0, 1}, {1, 2}}, {}},
        {0x02, 7, {{0, 1}, {1, 2}}, {}},
        {0x03, 7, {{1, 2}}, {{0, 1}}},
    };
    for (const call_case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.op) << " at level " << int(c.target_level));
        // gtest runs SetUp once per test, not once per case, so the loop calls it again.
        SetUp();
        start({caller(c.op, 1, 0x62), callee()});
        event_entities.level[1] = c.target_level;
        frames(1);
        EXPECT_EQ(marks(), c.first_frame);
        marks().clear();
        frames(1);
        EXPECT_EQ(marks(), c.second_frame);
    }
}

// The refused call keeps the pc on its own bytes and is tried again in the next turn. The retry
// that succeeds also runs on to the mark, which puts {0, 1} before {1, 2}.
TEST_F(EventTest, AWaitingCallGoesOnOnceTheLevelIsFree) {
    start({caller(0x02, 1, 0x62), callee()});
    event_entities.level[1] = 3;
    frames(2);
    EXPECT_TRUE(marks().empty());
    event_entities.level[1] = 7;
    frames(1);
    EXPECT_EQ(marks(), (std::vector<mark>{{0, 1}, {1, 2}}));
}

// The call cannot interrupt level 0, so it leaves script 2's start in the target's saved slot 3,
// as if that level had been interrupted. completion is 1 while the caller waits, 2 once the script
// has returned and 0 after the caller has seen it. Entity 0 has its turn before entity 1, so the 2
// written in frame 3 is noticed in frame 4.
TEST_F(EventTest, ACallOnABusierTargetIsQueuedAndAwaited) {
    entity_code target = callee();
    target.scripts[6] = {0x24, 2, 0, 0x00}; // waits two frames at priority 0, returns
    start({caller(0x03, 1, 0x62), target});
    ASSERT_EQ(request_entity_script(1, 0, 6), 1);
    frames(1);
    EXPECT_EQ(event_entities.saved_pc[1][3], start_of(1, 2));
    EXPECT_EQ(event_entities.waiting_caller[1][3], 0);
    EXPECT_EQ(event_entities.completion[1][3], 1);
    frames(1);
    EXPECT_TRUE(marks().empty());
    frames(1); // the target returns from level 0 into the queued script and ends it
    EXPECT_EQ(marks(), (std::vector<mark>{{1, 2}}));
    EXPECT_EQ(event_entities.completion[1][3], 2);
    EXPECT_EQ(event_entities.level[1], 7);
    EXPECT_EQ(event_entities.pc[1], loop_of(1));
    frames(1);
    EXPECT_EQ(marks(), (std::vector<mark>{{1, 2}, {0, 1}}));
    EXPECT_EQ(event_entities.completion[1][3], 0);
    EXPECT_EQ(event_entities.waiting_caller[1][3], EVENT_NONE);
}

// A non-zero saved_pc marks slot 3 as taken. Overwriting 1234 would lose the place where the
// interrupted script goes on, so 0x01 drops the call and 0x02 waits.
TEST_F(EventTest, ACallOnAFullSlotStepsOverOrWaits) {
    for (uint8_t op : {0x01, 0x02}) {
        SCOPED_TRACE(int(op));
        SetUp();
        start({caller(op, 1, 0x62), callee()});
        event_entities.level[1] = 0;
        event_entities.saved_pc[1][3] = 1234;
        frames(1);
        EXPECT_EQ(marks().size(), op == 0x01 ? 1u : 0u);
        EXPECT_EQ(event_entities.saved_pc[1][3], 1234);
    }
}

TEST_F(EventTest, ACallStartingATargetClearsItsWaitAndAnimationReset) {
    start({caller(0x01, 1, 0x62), callee()}, 1);
    event_entities.actor[1] = 0;
    field_actors[0].anim_reset_mode = 1;
    field_actors[0].animation = 3;
    event_entities.wait_counter[1] = 9;
    event_vars.current_entity = 0;
    EXPECT_EQ(call_entity_script(1, 1, 3, 2), 0);
    EXPECT_EQ(event_entities.level[1], 3);
    EXPECT_EQ(event_entities.pc[1], start_of(1, 2));
    // The interrupted position is filed under the level being left, 7, not under the level 3 being
    // entered.
    EXPECT_EQ(event_entities.saved_pc[1][7], loop_of(1));
    EXPECT_EQ(event_entities.script[1][3], 2);
    EXPECT_EQ(event_entities.wait_counter[1], 0);
    EXPECT_EQ(field_actors[0].anim_reset_mode, 0);
    EXPECT_EQ(field_actors[0].animation, 3); // a call does not restart the animation
}

// Two entities are loaded, so 2 is the first number without one. With 0x03, taking such a target
// as valid would leave the caller waiting and mark 1 missing.
TEST_F(EventTest, CallsOnNoSuchEntityAreSteppedOver) {
    for (uint8_t target : {2, 47, 48, 255}) {
        SCOPED_TRACE(int(target));
        SetUp();
        start({caller(0x03, target, 0x62), callee()});
        frames(1);
        EXPECT_EQ(marks(), (std::vector<mark>{{0, 1}}));
    }
}

TEST_F(EventTest, AnEntityCallingItsOwnScriptComesBackAfterTheCall) {
    for (uint8_t op : {0x01, 0x03}) {
        SCOPED_TRACE(int(op));
        SetUp();
        // The loop runs at level 7, so the entity's own call at priority 1 can interrupt it; mark
        // 1 follows when script 5 has returned.
        entity_code self = caller(op, 0, 0x25); // priority 1, script 5
        self.scripts[5] = {MARK, 5, 0x00};
        start({self});
        frames(2);
        EXPECT_EQ(marks(), (std::vector<mark>{{0, 5}, {0, 1}}));
        EXPECT_EQ(event_entities.level[0], 7);
        EXPECT_EQ(event_entities.completion[0][1], 0);
        frames(1);
        EXPECT_EQ(marks().back(), (mark{0, 1})); // no second run: the loop jumps onto itself
    }
}

// The call looks up the slot's character in GS_FIELD_PARTY, then that character's entity in
// character_entity. In the first case slot 1 holds 3 and character 3 is entity 1, so two marks
// appear. A 255 in either table, or a slot past 2, starts nothing and the caller goes on alone.
TEST_F(EventTest, PartySlotCallsFollowTheCharacterTable) {
    struct party_case {
        uint8_t slot;
        uint8_t character; // in field-party slot 1
        uint8_t entity;    // of character 3
        bool started;
    };
    const party_case cases[] = {
        {1, 3, 1, true},    {0, 3, 1, false},   {3, 3, 1, false},
        {1, 255, 1, false}, {1, 3, 255, false}, {1, 12, 1, false},
    };
    for (const party_case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.slot) << " " << int(c.character) << " " << int(c.entity));
        SetUp();
        start({caller(0x04, c.slot, 0x42), callee()});
        gs_set_u8(GS_FIELD_PARTY, 255);
        gs_set_u8(GS_FIELD_PARTY + 1, c.character);
        event_vars.character_entity[3] = c.entity;
        frames(1);
        EXPECT_EQ(marks().front(), (mark{0, 1}));
        EXPECT_EQ(marks().size(), c.started ? 2u : 1u);
    }
}

// --- returns and switches ----------------------------------------------------------------------

TEST_F(EventTest, AReturnAtTheIdleLevelNeverAdvances) {
    // The return sits two bytes into the loop and the pc stays on it, so the entity cannot run
    // into the bytes that follow.
    start_loops({{MARK, 1, 0x00}});
    frames(3);
    EXPECT_EQ(marks().size(), 1u);
    EXPECT_EQ(event_entities.pc[0], loop_of(0) + 2);
}

// completion still becomes 2, so a caller waiting on level 2 is released even though the target
// has no position to go back to.
TEST_F(EventTest, AReturnWithNothingSavedBelowStopsOnItsByte) {
    start_loops({{0x00}});
    event_entities.level[0] = 2;
    event_entities.completion[0][2] = 1;
    uint16_t at = event_entities.pc[0];
    frames(2);
    EXPECT_EQ(event_entities.pc[0], at);
    EXPECT_EQ(event_entities.level[0], 7);
    EXPECT_EQ(event_entities.completion[0][2], 2);
}

// The search runs from the level being left towards 7 and takes the first non-zero slot: from 1 it
// passes 2 and 3 and stops at 4. Slot 4 is emptied, and 6 stays for a later return.
TEST_F(EventTest, AReturnResumesTheNearestSavedLevel) {
    start_loops({{0x00}});
    event_entities.level[0] = 1;
    event_entities.saved_pc[0][4] = 0x1234;
    event_entities.saved_pc[0][6] = 0x2345;
    event_vars.current_entity = 0;
    EXPECT_EQ(return_from_script(), 0);
    EXPECT_EQ(event_entities.level[0], 4);
    EXPECT_EQ(event_entities.pc[0], 0x1234);
    EXPECT_EQ(event_entities.saved_pc[0][4], 0);
    EXPECT_EQ(event_entities.saved_pc[0][6], 0x2345);
}

TEST_F(EventTest, SwitchingScriptsAbandonsTheLevelsBetween) {
    // 0xA3 is 101 00011, priority 5 and script 3. That script ends in a jump onto itself, so the
    // entity is still at level 5 when checked.
    entity_code code{{{0, main_loop({0x07, 0xA3})}, {3, {MARK, 3, 0x12, 0x00}}}};
    start({code});
    event_entities.level[0] = 2;
    // Leaving level 2 by a switch counts as finishing it for an awaiting caller. Slots 3 and 4 lie
    // between the old and new level and are dropped; slot 5 keeps its 13.
    event_entities.completion[0][2] = 1;
    event_entities.saved_pc[0][3] = 11;
    event_entities.saved_pc[0][4] = 12;
    event_entities.saved_pc[0][5] = 13;
    frames(1);
    EXPECT_EQ(marks(), (std::vector<mark>{{0, 3}}));
    EXPECT_EQ(event_entities.level[0], 5);
    EXPECT_EQ(event_entities.script[0][5], 3);
    EXPECT_EQ(event_entities.completion[0][2], 2);
    EXPECT_EQ(event_entities.saved_pc[0][3], 0);
    EXPECT_EQ(event_entities.saved_pc[0][4], 0);
    EXPECT_EQ(event_entities.saved_pc[0][5], 13);
}

// --- jumps and conditions ----------------------------------------------------------------------

TEST_F(EventTest, JumpsLandWhereTheirOffsetsSay) {
    // Forward offsets count from the offset's first byte, backward ones from the opcode: 0x10 3
    // gives 1 + 3 = 4, and 0x11 with 0x0103 gives 0x104. Result 0 lets the turn go on; the
    // backward jumps return 1 and end it.
    struct jump_case {
        bytes code;
        uint16_t pc_after;
        int result;
    };
    const jump_case cases[] = {
        {{0x10, 3}, 4, 0},
        {{0x11, 0x03, 0x01}, 0x104, 0},
        {{0x12, 0}, 0, 1},
        {{0x13, 0, 0}, 0, 1},
    };
    for (const jump_case &c : cases) {
        SCOPED_TRACE(int(c.code[0]));
        handler_bench bench(c.code);
        EXPECT_EQ(bench.run(), c.result);
        EXPECT_EQ(bench.pc(), c.pc_after);
    }
    handler_bench back({0x12, 5});
    event_entities.pc[0] = 0;
    back.run();
    EXPECT_EQ(back.pc(), 0xFFFB); // modulo 65536
    bytes far(0x303, 0);
    far[0x300] = 0x13;
    far[0x302] = 0x01;
    handler_bench back_long(far);
    // The constructor has put the pc at 0, so it is moved afterwards. 0x300 less the offset 0x100
    // gives 0x200.
    event_entities.pc[0] = 0x300;
    EXPECT_EQ(event_opcode_table[0x13](), 1);
    EXPECT_EQ(back_long.pc(), 0x200);
}

TEST_F(EventTest, ABackwardLoopRunsOnePassAFrame) {
    start_loops({{STEP, 0x12, 0x01}});
    frames(3);
    EXPECT_EQ(steps()[0], 3);
}

TEST_F(EventTest, ConditionsCompareByKindAndWidth) {
    // Odd opcodes carry a two-byte jump, even ones a single byte. Bytes compare unsigned; 0xFFFF >
    // 1 fails as -1 under 0x16 and holds as 65535 under 0x18. Bit numbers are taken modulo 32, so
    // 39 tests bit 7. On words the and, xor and bit kinds see the low byte alone, which is why
    // 0x0100 and 0x0100 is false.
    struct condition_case {
        const char *what;
        uint8_t op, bank;
        uint16_t a, b;
        uint8_t kind;
        bool holds;
    };
    const condition_case cases[] = {
        {"bytes unsigned >", 0x14, 0x00, 200, 100, 2, true},
        {"bytes unsigned <", 0x14, 0x00, 200, 100, 3, false},
        {"bytes ==", 0x15, 0x00, 7, 7, 0, true},
        {"bytes !=", 0x14, 0x00, 7, 7, 1, false},
        {"bytes >=", 0x14, 0x00, 7, 7, 4, true},
        {"bytes <=", 0x14, 0x00, 8, 7, 5, false},
        {"bytes and", 0x14, 0x00, 0x0C, 0x04, 6, true},
        {"bytes xor", 0x14, 0x00, 0x0C, 0x0C, 7, false},
        {"bytes or of zeros", 0x14, 0x00, 0, 0, 8, false},
        {"bytes bit set", 0x14, 0x00, 0x80, 7, 9, true},
        {"bytes bit number mod 32", 0x14, 0x00, 0x80, 39, 9, true},
        {"bytes bit clear", 0x14, 0x00, 0x80, 6, 10, true},
        {"kind 11 never", 0x14, 0x00, 1, 1, 11, false},
        {"kind 255 never", 0x15, 0x00, 1, 1, 255, false},
        {"signed words", 0x16, 0x00, 0xFFFF, 1, 2, false},
        {"signed words long", 0x17, 0x00, 0x8000, 0x7FFF, 3, true},
        {"unsigned words", 0x18, 0x00, 0xFFFF, 1, 2, true},
        {"unsigned words long", 0x19, 0x00, 0x8000, 0x7FFF, 3, false},
        {"word bit 8 is past bits 0-7", 0x16, 0x00, 0x0100, 8, 9, false},
        {"word bit 8 counts as clear", 0x16, 0x00, 0x0100, 8, 10, true},
        {"word and above the low byte", 0x18, 0x00, 0x0100, 0x0100, 6, false},
        {"word xor above the low byte", 0x18, 0x00, 0x01FF, 0x00FF, 7, false},
        {"word or", 0x19, 0x00, 0x0100, 0x0001, 8, true},
        // Variables: bank byte 0x13 names bank 1 (8-bit) for a and bank 2 for b.
        {"byte variables", 0x14, 0x13, 20, 21, 3, true},
        // 0x2C: a from bank 1 (16-bit), b from bank 3 (16-bit); both hold 0xFFFF / 1.
        {"signed word variables", 0x16, 0x2C, 10, 11, 3, true},
        {"unsigned word variables", 0x18, 0x2C, 10, 11, 3, false},
    };
    script_bank_set_u8(1, 20, 5);
    script_bank_set_u8(2, 21, 6);
    script_bank_set_u16(1, 10, 0xFFFF);
    script_bank_set_u16(3, 11, 1);
    for (const condition_case &c : cases) {
        SCOPED_TRACE(c.what);
        bool words = c.op >= 0x16;
        bool wide_offset = c.op & 1;
        bytes code = {c.op, c.bank};
        if (words)
            code.insert(code.end(),
                        {uint8_t(c.a), uint8_t(c.a >> 8), uint8_t(c.b), uint8_t(c.b >> 8)});
        else
            code.insert(code.end(), {uint8_t(c.a), uint8_t(c.b)});
        code.push_back(c.kind);
        // A failed condition jumps from this byte, not from the opcode. With byte operands it is
        // at 5, giving 0x25 or, in the wide form, 0x125; a condition that holds goes on at 6 or 7.
        uint32_t offset_at = uint32_t(code.size());
        code.push_back(0x20);
        if (wide_offset) code.push_back(0x01);
        uint32_t length = uint32_t(code.size());
        uint32_t jump = wide_offset ? 0x120 : 0x20;
        handler_bench bench(code);
        EXPECT_EQ(bench.run(), 0);
        EXPECT_EQ(bench.pc(), c.holds ? length : offset_at + jump);
    }
}

// --- waits, keys, yields -----------------------------------------------------------------------

TEST_F(EventTest, WaitsGoOnTheRightNumberOfFramesLater) {
    // A wait of n goes on n frames after the one it begins in, except that 0 still gives up its
    // turn and acts as 1. 300 needs the high byte: 0x2C alone would go on in frame 45.
    struct wait_case {
        uint16_t frames;
        int goes_on_in; // frame of the mark after the wait; the wait begins in frame 1
    };
    const wait_case cases[] = {{0, 2}, {1, 2}, {2, 3}, {300, 301}};
    for (const wait_case &c : cases) {
        SCOPED_TRACE(c.frames);
        SetUp();
        start_loops({{0x24, uint8_t(c.frames), uint8_t(c.frames >> 8), MARK, 1, 0x00}});
        int frame = 0;
        // The bound is above the longest case, 301, so an endless wait fails instead of hanging
        // the test.
        while (marks().empty() && frame < 400) {
            frame++;
            frames(1);
        }
        EXPECT_EQ(frame, c.goes_on_in);
        EXPECT_EQ(event_entities.wait_counter[0], 0);
    }
}

TEST_F(EventTest, KeyTestsReadTheCopyBit9Chooses) {
    // Mask bit 0x200 names no button: it selects pad_window, and without it the test reads
    // pad_field. Only the pressed entry tells the copies apart for CONFIRM. Map 457 turns a held
    // key into a miss under lock 1, but not under lock 2.
    constexpr uint16_t CONFIRM = 0x0020;
    struct key_case {
        const char *what;
        uint8_t op;
        uint16_t mask;
        uint16_t map;
        uint8_t lock;
        bool hit;
    };
    const key_case cases[] = {
        {"pressed, field copy", 0x31, CONFIRM, 0, 0, true},
        {"pressed, consumed in the window copy", 0x31, CONFIRM | 0x200, 0, 0, false},
        {"held, window copy", 0x30, CONFIRM | 0x200, 0, 0, true},
        {"released, field copy", 0x32, CONFIRM, 0, 0, false},
        {"released, other button", 0x32, 0x0001, 0, 0, true},
        {"map 457 locked", 0x30, CONFIRM, 457, 1, false},
        {"map 457 lock 2", 0x30, CONFIRM, 457, 2, true},
        {"other map locked", 0x30, CONFIRM, 456, 1, true},
    };
    for (const key_case &c : cases) {
        SCOPED_TRACE(c.what);
        field_request.pad_field[PAD_HELD] = CONFIRM;
        field_request.pad_field[PAD_PRESSED] = CONFIRM;
        field_request.pad_field[PAD_RELEASED] = 0x0001 | 0x10000;
        field_request.pad_window[PAD_HELD] = CONFIRM;
        field_request.pad_window[PAD_PRESSED] = 0;
        current_map_id = c.map;
        field_request.control_lock = c.lock;
        handler_bench bench({c.op, uint8_t(c.mask), uint8_t(c.mask >> 8), 0x10});
        EXPECT_EQ(bench.run(), 0);
        // A hit steps over the four bytes; a miss jumps from the offset byte, 3 + 16 = 19.
        EXPECT_EQ(bench.pc(), c.hit ? 4 : 3 + 0x10);
    }
}

TEST_F(EventTest, AYieldEndsTheTurnPastItself) {
    // A yield that stayed on its own byte would hold the count at 1 in the second frame.
    start_loops({{STEP, 0x5F, STEP, 0x12, 0x03}});
    frames(1);
    EXPECT_EQ(steps()[0], 1);
    frames(1);
    EXPECT_EQ(steps()[0], 2);
}

TEST_F(EventTest, APreparedMapIsReadyAtOnce) {
    // The map number is read low byte first, and the state goes straight to 2, so a following 0xD9
    // does not wait.
    handler_bench set({0xD8, 0x34, 0x01});
    EXPECT_EQ(set.run(), 0);
    EXPECT_EQ(set.pc(), 3);
    EXPECT_EQ(event_vars.prepare_map, 0x134);
    EXPECT_EQ(event_vars.prepare_state, 2);

    struct state_case {
        uint8_t state;
        int result;
        uint16_t pc;
    };
    // State 1 alone holds 0xD9 on its byte and ends the turn; 0 and 2 let it step on.
    for (const state_case &c : {state_case{0, 0, 1}, state_case{1, 1, 0}, state_case{2, 0, 1}}) {
        SCOPED_TRACE(int(c.state));
        handler_bench wait({0xD9});
        event_vars.prepare_state = c.state;
        EXPECT_EQ(wait.run(), c.result);
        EXPECT_EQ(wait.pc(), c.pc);
    }
}

TEST_F(EventTest, OpcodesWithoutAHandlerStopTheirEntity) {
    // With the pc unmoved, the entity meets the same byte again in its next turn and gets no
    // further.
    for (uint8_t op : {0x0C, 0x0D, 0x1A, 0x1F, 0x44, 0x46, 0x4C, 0x4E, 0xBE}) {
        SCOPED_TRACE(int(op));
        handler_bench bench({op, 0});
        EXPECT_EQ(bench.run(), 1);
        EXPECT_EQ(bench.pc(), 0);
    }
}
