// The interpreter's map start and frame: turns of at most 8 opcodes in entity order,
// talk, touch and trigger-line requests, the script clock, start-up runs that would
// wait or never end, the resets and the animation modes.
#include <string>

#include "event_fixture.h"
#include "field/field_module.h"
#include "field/msgwin.h"
#include "support/capture.h"

using namespace event_test;

// The cut falls between opcodes and the pc is kept, so the second frame takes the ninth STEP,
// marks 1 and reaches the jump onto itself, which adds no further steps.
TEST_F(EventTest, ATurnRunsEightOpcodesAndTheNinthNextFrame) {
    bytes loop(9, STEP);
    loop.push_back(MARK);
    loop.push_back(1);
    loop.insert(loop.end(), {0x12, 0x00});
    start_loops({loop});
    frames(1);
    EXPECT_EQ(steps()[0], 8);
    frames(1);
    EXPECT_EQ(steps()[0], 9);
    EXPECT_EQ(marks(), (std::vector<mark>{{0, 1}}));
}

// Entity 1 is skipped because its suspended entry is non-zero. Entity 2 has one too, yet runs
// because exempt_entity names it. The jump at offset 2 goes back to the mark, giving one mark a
// frame.
TEST_F(EventTest, EveryEntityGetsOneTurnInOrderUnlessSuspended) {
    bytes loop = {MARK, 0, 0x12, 0x02};
    start_loops({loop, loop, loop, loop});
    event_entities.suspended[1] = 1;
    event_entities.suspended[2] = 3;
    event_vars.exempt_entity = 2;
    frames(2);
    EXPECT_EQ(marks(), (std::vector<mark>{{0, 0}, {2, 0}, {3, 0}, {0, 0}, {2, 0}, {3, 0}}));
}

TEST_F(EventTest, StartUpScriptsRunOnceAndTheMainLoopFollows) {
    // The start-up run ends at the first 0x00, and the main loop begins on the byte after it,
    // start + 3. Marks 1 and 3 therefore appear before any frame has run, and 2 and 4 come with
    // the first one. The jump at offset 5 goes back 2, to that same byte, so the start-up part is
    // not repeated.
    std::vector<entity_code> entities = {
        {{{0, {MARK, 1, 0x00, MARK, 2, 0x12, 0x02}}}},
        {{{0, {MARK, 3, 0x00, MARK, 4, 0x12, 0x02}}}},
    };
    start(entities);
    EXPECT_EQ(marks(), (std::vector<mark>{{0, 1}, {1, 3}}));
    EXPECT_EQ(event_vars.current_entity, 0);
    EXPECT_EQ(event_entities.pc[0], start_of(0, 0) + 3);
    frames(1);
    EXPECT_EQ(marks(), (std::vector<mark>{{0, 1}, {1, 3}, {0, 2}, {1, 4}}));
}

// An opcode that waits must not hold up the map start, so entity 0 is left on its wait and entity
// 1 still gets its start-up run. The wait already began at the start and goes on in the second
// frame. In that turn the rest of script 0 marks 1, its return drops the entity to the idle level,
// and the main loop marks 2.
TEST_F(EventTest, AWaitingStartUpOpcodeEndsTheRunAndTheScriptEndsInTurns) {
    std::vector<entity_code> entities = {
        // wait 2 frames, then the rest of script 0, then the main loop
        {{{0, {0x24, 2, 0, MARK, 1, 0x00, MARK, 2, 0x12, 0x02}}}},
        {{{0, {MARK, 9, 0x00, 0x12, 0x00}}}},
        // a backward jump onto itself
        {{{0, {0x12, 0x00, 0x00}}}},
    };
    start(entities);
    EXPECT_EQ(marks(), (std::vector<mark>{{1, 9}}));
    frames(1);
    EXPECT_EQ(marks().size(), 1u);
    frames(1);
    EXPECT_EQ(marks(), (std::vector<mark>{{1, 9}, {0, 1}, {0, 2}}));
    EXPECT_EQ(event_entities.level[0], EVENT_IDLE_LEVEL);
    frames(1);
    EXPECT_EQ(marks().back(), (mark{0, 2}));
}

TEST_F(EventTest, AStartUpLoopThatNeverWaitsIsCutOff) {
    // 11 02 00: forward to 13 03 00, which jumps back to the start: it moves every time.
    std::vector<entity_code> entities = {{{{0, {0x11, 0x02, 0x00, 0x13, 0x03, 0x00, 0x00}}}},
                                         {{{0, {MARK, 5, 0x00}}}}};
    // 0x13 returns 1 like other backward jumps, yet the start-up run carries on because the pc has
    // moved; a jump onto itself ends it quietly. A loop that keeps moving needs the cut-off, which
    // reports the entity and then lets entity 1 have its own start-up run.
    std::string out = capture_debug([&] { start(entities); });
    EXPECT_NE(out.find("Event entity 0: start-up script still running"), std::string::npos);
    EXPECT_EQ(marks(), (std::vector<mark>{{1, 5}}));
}

TEST_F(EventTest, AnOpcodeOutsideTheSectionStopsItsEntityWithOneLine) {
    start_loops({idle_loop(), {MARK, 1, 0x12, 0x02}});
    // The size is the first offset past the section. The opcode there must not be fetched, so the
    // pc stays put, and the message is printed once although three frames meet the same position.
    // Entity 1 marks in all three.
    event_entities.pc[0] = uint16_t(event_file.size);
    std::string out = capture_debug([&] { frames(3); });
    EXPECT_NE(out.find("Event entity 0 stopped"), std::string::npos);
    EXPECT_EQ(out.find("stopped", out.find("stopped") + 1), std::string::npos);
    EXPECT_EQ(event_entities.pc[0], event_file.size);
    EXPECT_EQ(marks().size(), 3u);
}

// --- requests from the field ------------------------------------------------------------------

namespace {

// An entity whose scripts 1-6 each mark their number and return.
entity_code responder() {
    // The mark's number equals the script's, so a test can read from a mark which script a request
    // chose.
    entity_code code{{{0, main_loop(idle_loop())}}};
    for (int s = 1; s <= 6; s++)
        code.scripts[s] = {MARK, uint8_t(s), 0x00};
    return code;
}

} // namespace

// Actors are looked at in their own order: actor 0 belongs to entity 1, so entity 1 answers
// although entity 0 comes first among the entities. The second flag is cleared as well, so that
// talk is dropped, not put off to the next frame.
TEST_F(EventTest, TwoTalkFlagsInAFrameStartOnlyTheFirstOwnersScript) {
    start({responder(), responder()}, 2);
    field_actors[0].owner_entity = 1;
    field_actors[1].owner_entity = 0;
    field_actors[0].talk_request = field_actors[1].talk_request = 1;
    frames(1);
    EXPECT_EQ(marks(), (std::vector<mark>{{1, 1}}));
    EXPECT_EQ(field_actors[0].talk_request, 0);
    EXPECT_EQ(field_actors[1].talk_request, 0);
}

// Eight entities give each request its own owner, so none is refused because another script is
// running there. The marks show the scripts: 2 for touch, by actor or line, 3 for crossed, 4 for
// inside, 5 for entered and 6 for left. Entities 0 and 2 stay silent, as talk and the line action
// are held back by the lock.
TEST_F(EventTest, TheControlLockHoldsBackTalkAndLineActionsOnly) {
    std::vector<entity_code> entities(8, responder());
    start(entities, 2);
    field_request.control_lock = 1;
    field_actors[0].owner_entity = 0;
    field_actors[0].talk_request = 1;
    field_actors[1].owner_entity = 1;
    field_actors[1].touch_request = 1;
    trigger_line_count = 6;
    trigger_lines[0] = {2, 0, 0, 0, 1, 0, 0}; // action
    trigger_lines[1] = {3, 0, 0, 1, 0, 0, 0}; // touched
    trigger_lines[2] = {4, 0, 1, 0, 0, 0, 0}; // crossed
    trigger_lines[3] = {5, 0, 0, 0, 0, 1, 0}; // entered
    trigger_lines[4] = {6, 0, 0, 0, 0, 0, 1}; // left
    trigger_lines[5] = {7, 1, 0, 0, 0, 0, 0}; // inside
    frames(1);
    EXPECT_EQ(marks(), (std::vector<mark>{{1, 2}, {3, 2}, {4, 3}, {5, 5}, {6, 6}, {7, 4}}));
    EXPECT_EQ(field_actors[0].talk_request, 0);
    EXPECT_EQ(field_actors[1].touch_request, 0);
    // The action flag is cleared too although its script did not run, so a press made under the
    // lock does not fire once the lock is lifted. inside is a state, not an event, and stays.
    for (int i = 0; i < 5; i++) {
        const trigger_line &l = trigger_lines[i];
        EXPECT_EQ(l.action | l.touched | l.crossed | l.entered | l.left, 0) << i;
    }
    EXPECT_EQ(trigger_lines[5].inside, 1);

    field_request.control_lock = 0;
    // Without the lock the same kind of line request starts script 1, as talking does.
    trigger_lines[0].action = 1;
    trigger_lines[5].inside = 0;
    marks().clear();
    frames(1);
    EXPECT_EQ(marks(), (std::vector<mark>{{2, 1}}));
}

// Script 4 marks and returns within its turn, so the owner is idle again when the next frame asks,
// giving one mark a frame.
TEST_F(EventTest, TheInsideFlagAsksEveryFrameWhileTheOwnerIsFree) {
    start({responder()});
    trigger_line_count = 1;
    trigger_lines[0].owner = 0;
    trigger_lines[0].inside = 1;
    frames(3);
    EXPECT_EQ(marks().size(), 3u);
    // Busy at priority 1: the request is refused, the flag stays.
    event_entities.level[0] = 1;
    frames(1);
    EXPECT_EQ(marks().size(), 3u);
    EXPECT_EQ(trigger_lines[0].inside, 1);
}

// A request needs the entity at a level numerically above its priority: at level 1 or 0 a priority
// 1 request returns 0. An empty script returns 1 although nothing starts, so 1 means accepted, not
// running. Entities -1 and 2, priorities -1 and 8 and script 32 are out of range and return 0. In
// these cases pc and level must stay as they were.
TEST_F(EventTest, RequestEntityScriptRefusesBusyAndIgnoresEmpty) {
    entity_code code{{{0, main_loop(idle_loop())}, {1, {MARK, 1, 0x00}}}};
    start({code, code}, 1);
    // The whole state is copied so that a case which did start a script could not affect the next
    // one.
    const event_entity before = event_entities;
    struct refusal {
        int entity, priority, script;
        uint8_t level;
        int result;
    };
    const refusal cases[] = {
        {0, 1, 1, 1, 0}, {0, 1, 1, 0, 0},  {0, 1, 2, 7, 1}, // empty script 2
        {2, 1, 1, 7, 0}, {-1, 1, 1, 7, 0}, {0, 8, 1, 7, 0}, {0, -1, 1, 7, 0}, {0, 1, 32, 7, 0},
    };
    for (const refusal &c : cases) {
        SCOPED_TRACE(testing::Message() << c.entity << " " << c.priority << " " << c.script);
        event_entities = before;
        event_entities.level[0] = c.level;
        EXPECT_EQ(request_entity_script(c.entity, c.priority, c.script), c.result);
        EXPECT_EQ(event_entities.pc[0], before.pc[0]);
        EXPECT_EQ(event_entities.level[0], c.level);
    }
    // A caller's script pending at the level: accepted, nothing done.
    event_entities = before;
    event_entities.completion[0][1] = 1;
    EXPECT_EQ(request_entity_script(0, 1, 1), 1);
    EXPECT_EQ(event_entities.pc[0], before.pc[0]);
}

// The request files the loop position in slot 7, the level being left, and the return takes it
// from there and empties the slot. Unlike a call from a script, a request on an actor with
// anim_reset_mode set also restarts its animation from 0.
TEST_F(EventTest, RequestEntityScriptPushesTheRunningPosition) {
    entity_code code{{{0, main_loop(idle_loop())}, {1, {MARK, 1, 0x00}}}};
    start({code}, 1);
    event_entities.actor[0] = 0;
    field_actors[0].anim_reset_mode = 1;
    field_actors[0].animation = 4;
    field_actors[0].frame_position = 40;
    field_actors[0].last_frame = 9;
    event_entities.wait_counter[0] = 5;
    uint16_t loop = event_entities.pc[0];
    EXPECT_EQ(request_entity_script(0, 3, 1), 1);
    EXPECT_EQ(event_entities.level[0], 3);
    EXPECT_EQ(event_entities.pc[0], start_of(0, 1));
    EXPECT_EQ(event_entities.saved_pc[0][7], loop);
    EXPECT_EQ(event_entities.script[0][3], 1);
    EXPECT_EQ(event_entities.wait_counter[0], 0);
    EXPECT_EQ(field_actors[0].anim_reset_mode, 0);
    EXPECT_EQ(field_actors[0].animation, 0);
    EXPECT_EQ(field_actors[0].frame_position, 0);
    EXPECT_EQ(field_actors[0].last_frame, 0);
    // The script runs, returns, and the main loop goes on where it was.
    frames(1);
    EXPECT_EQ(marks(), (std::vector<mark>{{0, 1}}));
    EXPECT_EQ(event_entities.level[0], 7);
    EXPECT_EQ(event_entities.pc[0], loop);
    EXPECT_EQ(event_entities.saved_pc[0][7], 0);
}

// A walk the entity's actor is taking stops when a script of higher priority takes the
// entity; any other motion is left to its own opcode.
TEST_F(EventTest, RequestEntityScriptStopsAWalkInProgress) {
    // Mode 1 is the walk; mode 3 stands for other motion and must keep its mode, animation and
    // frame position. No anim_reset_mode is set here, so the reset seen under mode 1 comes from
    // stopping the walk.
    entity_code code{{{0, main_loop(idle_loop())}, {1, {MARK, 1, 0x00}}}};
    for (uint8_t mode : {uint8_t(1), uint8_t(3)}) {
        SCOPED_TRACE(int(mode));
        start({code}, 1);
        event_entities.actor[0] = 0;
        field_actors[0].move_mode = mode;
        field_actors[0].animation = 2;
        field_actors[0].frame_position = 48;
        field_actors[0].last_frame = 11;
        EXPECT_EQ(request_entity_script(0, 3, 1), 1);
        EXPECT_EQ(field_actors[0].move_mode, mode == 1 ? 0 : mode);
        EXPECT_EQ(field_actors[0].animation, mode == 1 ? 0 : 2);
        EXPECT_EQ(field_actors[0].frame_position, mode == 1 ? 0 : 48);
        EXPECT_EQ(field_actors[0].last_frame, mode == 1 ? 0 : 11);
    }
}

// --- the script clock --------------------------------------------------------------------------

TEST_F(EventTest, TheScriptClockShowsPlayTimeAndCountdown) {
    // Hours are held at 255 to fit their byte, while minutes and seconds still come from the
    // remainder. 0xFFFFFFFF leaves 1695 seconds past its last full hour, which is 28 minutes 15.
    // Play time is written from byte 16 and the countdown from byte 20.
    struct clock_case {
        uint32_t seconds;
        uint8_t hours, minutes, secs;
    };
    const clock_case cases[] = {
        {0, 0, 0, 0},
        {3600 + 61, 1, 1, 1},
        {100 * 3600, 100, 0, 0},
        {255 * 3600 + 59 * 60 + 59, 255, 59, 59},
        {256 * 3600, 255, 0, 0},
        {0xFFFFFFFF, 255, 28, 15},
    };
    start_loops({idle_loop()});
    for (const clock_case &c : cases) {
        SCOPED_TRACE(c.seconds);
        gs_set_u32(GS_PLAY_SECONDS, c.seconds);
        gs_set_u32(GS_COUNTDOWN_SECONDS, c.seconds);
        frames(1);
        for (int base : {16, 20}) {
            EXPECT_EQ(script_bank_get_u8(1, base), c.hours);
            EXPECT_EQ(script_bank_get_u8(1, base + 1), c.minutes);
            EXPECT_EQ(script_bank_get_u8(1, base + 2), c.secs);
        }
    }
}

// Byte 19 counts up from 0 and byte 23 down from 30. The frame that first sees a new second sets
// them, so three more frames give 3 and 27. While the second stays the same the countdown stops at
// 0, but the upper count runs on: 343 - 256 = 87. A change of seconds restarts both.
TEST_F(EventTest, TheClockCountsFramesWithinASecond) {
    start_loops({idle_loop()});
    gs_set_u32(GS_PLAY_SECONDS, 10);
    gs_set_u32(GS_COUNTDOWN_SECONDS, 10);
    frames(1);
    EXPECT_EQ(script_bank_get_u8(1, 19), 0);
    EXPECT_EQ(script_bank_get_u8(1, 23), 30);
    frames(3);
    EXPECT_EQ(script_bank_get_u8(1, 19), 3);
    EXPECT_EQ(script_bank_get_u8(1, 23), 27);
    frames(40);
    EXPECT_EQ(script_bank_get_u8(1, 19), 43);
    EXPECT_EQ(script_bank_get_u8(1, 23), 0);
    frames(300);
    EXPECT_EQ(script_bank_get_u8(1, 19), uint8_t(343)); // wraps at 256
    gs_set_u32(GS_PLAY_SECONDS, 11);
    gs_set_u32(GS_COUNTDOWN_SECONDS, 9);
    frames(1);
    EXPECT_EQ(script_bank_get_u8(1, 19), 0);
    EXPECT_EQ(script_bank_get_u8(1, 23), 30);
}

// The clock has to be written before the turns, or the second frame would still compare 6 with 7.
// On a miss the offset 3 counts from byte 5 and lands on the jump at 8, which goes back to 0.
TEST_F(EventTest, AScriptSeesTheSecondsOfItsFrame) {
    // if bank 1 byte 18 == 7 mark 1; loop
    start_loops({{0x14, 0x10, 18, 7, 0, 3, MARK, 1, 0x12, 0x08}});
    gs_set_u32(GS_PLAY_SECONDS, 6);
    frames(1);
    EXPECT_TRUE(marks().empty());
    gs_set_u32(GS_PLAY_SECONDS, 7);
    frames(1);
    EXPECT_EQ(marks().size(), 1u);
}

// --- map start -------------------------------------------------------------------------------

TEST_F(EventTest, EventInitResetsTheMapsState) {
    // These values are set away from their defaults so that a field the reset leaves out shows up
    // below.
    field_request.reason = REASON_BATTLE;
    field_request.status = 2;
    field_request.control_lock = 1;
    field_request.dest_x = 77;
    field_request.prev_map = 12;
    field_request.movie_camera_off = 1;
    field_request.layer_bits[5] = 1;
    field_request.triangle_lock_bits[63] = 0x80;
    field_request.pad_field[PAD_HELD] = 0x20;
    field_request.player_anims[2] = 9;
    field_actors[3].x = 5;
    field_actors[15].talk_request = 1;
    script_temp_bank[200] = 1;
    event_entities.actor[40] = 3;
    event_entities.waiting_caller[1][2] = 0;
    event_vars.character_entity[4] = 1;
    event_vars.exempt_entity = 0;
    event_vars.marker_hidden = 1;
    event_vars.movie_skip = 1;
    battle_music_off = 1;
    trigger_line_count = 3;
    trigger_lines[2].inside = 1;
    // The reset sets the two low bits and keeps the rest, so 0x40 becomes 0x43.
    script_bank_set_u8(1, 31, 0x40);
    start({{{{0, main_loop(idle_loop())}}}, {{{0, main_loop(idle_loop())}}}}, 4, 1000);

    EXPECT_EQ(field_request_pointer, &field_request);
    EXPECT_EQ(field_request.reason, 0);
    EXPECT_EQ(field_request.status, 0);
    EXPECT_EQ(field_request.control_lock, 0);
    EXPECT_EQ(field_request.map_scale, 1000);
    EXPECT_EQ(field_request.actor_count, 4);
    EXPECT_EQ(field_request.player_anims[2], 2);
    EXPECT_EQ(field_request.pad_field[PAD_HELD], 0u);
    EXPECT_EQ(field_request.layer_bits[5], 0);
    EXPECT_EQ(field_request.triangle_lock_bits[63], 0);
    // kept across map starts
    EXPECT_EQ(field_request.dest_x, 77);
    EXPECT_EQ(field_request.prev_map, 12);
    EXPECT_EQ(field_request.movie_camera_off, 1);

    EXPECT_EQ(script_temp_bank[200], 0);
    // Tables that hold an entity, actor or line number reset to EVENT_NONE, because 0 would name
    // the first one.
    EXPECT_EQ(event_entities.actor[40], EVENT_NONE);
    EXPECT_EQ(event_entities.waiting_caller[1][2], EVENT_NONE);
    EXPECT_EQ(event_entities.trigger_line[1], EVENT_NONE);
    EXPECT_EQ(event_entities.level[1], EVENT_IDLE_LEVEL);
    EXPECT_EQ(event_vars.character_entity[4], EVENT_NONE);
    EXPECT_EQ(event_vars.exempt_entity, EVENT_NONE);
    EXPECT_EQ(event_vars.marker_hidden, 0);
    EXPECT_EQ(event_vars.movie_skip, 0);
    EXPECT_EQ(battle_music_off, 0);
    EXPECT_EQ(trigger_line_count, 0);
    EXPECT_EQ(trigger_lines[2].inside, 0);
    EXPECT_EQ(script_bank_get_u8(1, 31), 0x43);

    // Scale 1000: 30 x 1000 / 512 and 80 x 1000 / 512 toward zero, speed 2000.
    for (int a : {0, 3, 15}) {
        // Actor 15 lies beyond the map's four and gets the same defaults. 58.59 becomes 58 and
        // 156.25 becomes 156.
        SCOPED_TRACE(a);
        EXPECT_EQ(field_actors[a].x, 0);
        EXPECT_EQ(field_actors[a].talk_request, 0);
        EXPECT_EQ(field_actors[a].animation_speed, 16);
        EXPECT_EQ(field_actors[a].collision_radius, 58);
        EXPECT_EQ(field_actors[a].talk_radius, 156);
        EXPECT_EQ(field_actors[a].walk_speed, 2000);
        EXPECT_EQ(event_actors.idle_speed[a], 16);
        EXPECT_EQ(event_actors.base_speed[a], 16);
    }
    EXPECT_EQ(event_vars.actors, field_actors);
}

TEST_F(EventTest, TheFirstFrameClosesTheWindowsOnce) {
    // The section is built by hand because this test needs text bytes in it. The later start_loops
    // section has none, and then the text table is null.
    section = build_section({{{{0, main_loop(idle_loop())}}}}, 0, 512, {'t', 'x', 't', 0});
    ASSERT_EQ(event_take_section(section.data.data(), uint32_t(section.data.size())), 1);
    event_init(field_actors);
    EXPECT_EQ(window_text_table, event_file.data + event_file.text_offset);
    EXPECT_EQ(window_text_table[0], 't');

    // A window left open from before the map started is closed by the first frame only.
    auto leave_open = [] {
        message_windows[2].state = WINDOW_PAUSE;
        window_owner[2] = 0;
        open_window_count = 1;
    };
    // event_init only requests the closing; the first frame carries it out and clears
    // close_windows, which is why a window opened after that frame stays open.
    leave_open();
    frames(1);
    EXPECT_EQ(message_windows[2].state, WINDOW_CLOSED);
    EXPECT_EQ(window_owner[2], WINDOW_FREE);
    EXPECT_EQ(open_window_count, 0);
    EXPECT_EQ(event_vars.close_windows, 0);
    leave_open();
    frames(1);
    EXPECT_EQ(message_windows[2].state, WINDOW_PAUSE);
    EXPECT_EQ(open_window_count, 1);

    start_loops({idle_loop()});
    EXPECT_EQ(window_text_table, nullptr);
}

TEST_F(EventTest, EventInitWithoutASectionDoesNothing) {
    // An init that ran would change both values: it requests the closing of the windows and clears
    // the reason.
    event_vars.close_windows = 0;
    field_request.reason = 3;
    event_init(field_actors);
    EXPECT_EQ(event_vars.close_windows, 0);
    EXPECT_EQ(field_request.reason, 3);
}

// loaded_state_flag decides how much is reset and is used up by the call. With it set, the banks,
// the party and the destination keep the dirty values; the second call finds it 0 and takes the
// full reset. Dirtying again in between keeps the first call from hiding a value the second one
// misses.
TEST_F(EventTest, NewGameResetOfTheScriptState) {
    auto dirty = [] {
        for (int i = 0; i < 1280; i++)
            gs_set_u8(GS_SCRIPT_BANKS + i, 0x5A);
        set_party_slot_id(1, 4);
        gs_set_u8(GS_FIELD_PARTY + 2, 6);
        gs_set_u32(GS_PLAY_SECONDS, 99);
        gs_set_u32(GS_COUNTDOWN_SECONDS, 98);
        field_request.fade_from_colour[1] = 7;
        field_request.movie_camera_off = 1;
        field_request.dest_x = 3;
        field_request.dest_triangle = 4;
        event_vars.music_lock = event_vars.movie_skip = 1;
        battle_music_off = 1;
        party_changed = 1;
    };
    // Just loaded: only the fade's start colour and the movie-camera byte.
    dirty();
    loaded_state_flag = 1;
    reset_new_game_state();
    EXPECT_EQ(loaded_state_flag, 0);
    EXPECT_EQ(field_request.fade_from_colour[1], 0);
    EXPECT_EQ(field_request.movie_camera_off, 0);
    EXPECT_EQ(script_bank_get_u8(3, 3), 0x5A);
    EXPECT_EQ(party_slot_id(1), 4);
    EXPECT_EQ(field_request.dest_x, 3);
    EXPECT_EQ(event_vars.music_lock, 1);

    dirty();
    reset_new_game_state();
    EXPECT_EQ(script_bank_get_u8(3, 3), 0);
    EXPECT_EQ(script_bank_get_u8(5, 255), 0);
    // These bytes start at 255, not 0, so clearing the banks alone is not enough.
    EXPECT_EQ(script_bank_get_u8(4, 104), 255);
    EXPECT_EQ(script_bank_get_u8(1, 28), 255);
    EXPECT_EQ(script_bank_get_u8(1, 29), 255);
    for (int slot = 0; slot < 3; slot++) {
        // Slot 0 holds character 0 and the others are empty, in the party and in the field party
        // alike; the mask then has just bit 0.
        EXPECT_EQ(party_slot_id(slot), slot ? 255 : 0);
        EXPECT_EQ(gs_get_u8(GS_FIELD_PARTY + slot), slot ? 255 : 0);
    }
    EXPECT_EQ(gs_party_mask(), 1);
    EXPECT_EQ(gs_get_u32(GS_PLAY_SECONDS), 0u);
    EXPECT_EQ(gs_get_u32(GS_COUNTDOWN_SECONDS), 0u);
    EXPECT_EQ(field_request.fade_from_colour[1], 0);
    EXPECT_EQ(field_request.movie_camera_off, 0);
    EXPECT_EQ(field_request.dest_x, 0x7fff);
    EXPECT_EQ(field_request.dest_y, 0x7fff);
    EXPECT_EQ(field_request.dest_triangle, 0);
    EXPECT_EQ(event_vars.music_lock | event_vars.movie_skip | battle_music_off | party_changed, 0);
}

TEST_F(EventTest, TheFirstEntryThroughTheModuleStartsANewGame) {
    // The new-game reset needs both an entry through the module and a field that has not started
    // yet. In the second pass the field has started, so the 9 written to bank 3 survives.
    for (int field_started : {0, 1}) {
        SCOPED_TRACE(field_started);
        script_bank_set_u8(3, 3, 9);
        event_vars.entered_by_module = 1;
        field_has_started = field_started;
        section = build_section({{{{0, main_loop(idle_loop())}}}});
        ASSERT_EQ(event_take_section(section.data.data(), uint32_t(section.data.size())), 1);
        event_init(field_actors);
        EXPECT_EQ(script_bank_get_u8(3, 3), field_started ? 9 : 0);
    }
}

// --- animation modes --------------------------------------------------------------------------

TEST_F(EventTest, AnimationModesActAtTheLastFrame) {
    // The end is at 5 x 16 = 80. Mode 0 goes back to 0 there, and mode 1 does so at 96. Modes 3
    // and 4 pin the position to 80, even from 10 or 99. Modes 2, 5 and 6 play up to 80, stop on it
    // and change to 4, 0 and 3. Mode 7 is left alone.
    struct mode_case {
        uint8_t mode;
        int16_t frame; // frame position (x16); the last frame is 5
        uint8_t mode_after;
        int16_t frame_after;
    };
    const mode_case cases[] = {
        {0, 79, 0, 79}, {0, 80, 0, 0},  {1, 79, 1, 79}, {1, 96, 1, 0},  {2, 70, 2, 70},
        {2, 85, 4, 80}, {3, 10, 3, 80}, {4, 99, 4, 80}, {5, 70, 5, 70}, {5, 80, 0, 80},
        {6, 70, 6, 70}, {6, 80, 3, 80}, {7, 80, 7, 80},
    };
    // Actor 1 is tested while actor 0 is the player's, so the exception for the player's actor
    // does not interfere.
    start_loops({idle_loop(), idle_loop()}, 2);
    event_entities.actor[1] = 1;
    field_request.player_actor = 0;
    for (const mode_case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.frame);
        event_actors.anim_state[1] = c.mode;
        field_actors[1].last_frame = 5;
        field_actors[1].frame_position = c.frame;
        update_model_animations();
        EXPECT_EQ(event_actors.anim_state[1], c.mode_after);
        EXPECT_EQ(field_actors[1].frame_position, c.frame_after);
    }
}

// The requested animation 3 differs from the running 1, so it starts at position 0 with the idle
// speed. With actor 0 as the player's and no lock, the request for 4 is ignored; under the lock it
// is taken.
TEST_F(EventTest, TheIdleModeStartsTheRequestedAnimation) {
    start_loops({idle_loop()}, 1);
    event_entities.actor[0] = 0;
    field_request.player_actor = 5;
    event_actors.idle_anim[0] = 3;
    event_actors.idle_speed[0] = 8;
    field_actors[0].animation = 1;
    field_actors[0].frame_position = 50;
    field_actors[0].animation_speed = 16;
    update_model_animations();
    EXPECT_EQ(field_actors[0].animation, 3);
    EXPECT_EQ(field_actors[0].animation_speed, 8);
    EXPECT_EQ(field_actors[0].frame_position, 0);

    // The player's actor is left to the movement code while the player has control.
    field_request.player_actor = 0;
    event_actors.idle_anim[0] = 4;
    update_model_animations();
    EXPECT_EQ(field_actors[0].animation, 3);
    field_request.control_lock = 1;
    update_model_animations();
    EXPECT_EQ(field_actors[0].animation, 4);
}

// Party characters 2 and 5 lead to entities 0 and 2, so those keep their actors, and the 255 slot
// matches nobody. Entity 1 belongs to no party member: its actor is freed and its actor entry set
// to EVENT_NONE, so the entity no longer refers to a released actor.
TEST_F(EventTest, HidingNonPartyActorsReleasesThem) {
    start_loops({idle_loop(), idle_loop(), idle_loop()}, 3);
    for (int e = 0; e < 3; e++) {
        event_entities.actor[e] = uint8_t(e);
        field_actors[e].in_use = 1;
    }
    event_vars.character_entity[2] = 0;
    event_vars.character_entity[5] = 2;
    gs_set_u8(GS_FIELD_PARTY, 2);
    gs_set_u8(GS_FIELD_PARTY + 1, 255);
    gs_set_u8(GS_FIELD_PARTY + 2, 5);
    hide_nonparty_actors();
    EXPECT_EQ(event_entities.actor[0], 0);
    EXPECT_EQ(event_entities.actor[1], EVENT_NONE);
    EXPECT_EQ(event_entities.actor[2], 2);
    EXPECT_EQ(field_actors[1].in_use, 0);
    EXPECT_EQ(field_actors[1].state_flags, 3);
    EXPECT_EQ(field_actors[0].in_use, 1);
}
