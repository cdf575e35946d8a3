// The hand-over: every exit reason's main_state, prev_module and leave mode, the menu
// button, a battle's return position, the minigames, and the leave fades of the menu
// and of a map jump.
#include <gtest/gtest.h>

#include "battle/battle.h"
#include "field/event.h"
#include "field/field.h"
#include "field/field_module.h"
#include "field/field_parts.h"
#include "main/hub.h"

namespace {

constexpr int16_t UNSET = -7; // a prev_module no path writes

// The tests drive the exit dispatch, the fade step and the leave completion directly on the
// field's globals, with no map, archive or driver set up. The dispatch turns a request's reason
// into the next main_state; the leave completion then decides, frame by frame, when a menu leave
// or a map jump may go.
class Exit : public testing::Test {
  protected:
    // Also called by hand inside the tests, before each further case, because all this state is
    // global and outlives a case. Only actor 0 is cleared, and event_vars is not touched, so a
    // test that uses more prepares it itself.
    void SetUp() override {
        field_request = {};
        field_pad_word = 0;
        prev_module = UNSET;
        main_state = MAIN_STATE_FIELD;
        current_map_id = 300;
        field_leave_mode = 0;
        field_leave_fade = 0;
        battle_outcome = 0;
        // A tint with full colour channels: a black one would count as an already darkened
        // background and let a map jump skip its fade.
        bg_tint = 0x80FFFFFFu;
        field_actors[0] = {};
    }
    // One frame's end: the fade step, then the leave completion.
    int frame_end() {
        // The fade moves first, so the completion judges the fade as it stands in this frame.
        fade_step();
        return field_leave_completion();
    }
};

struct reason_case {
    uint8_t reason;
    int16_t state;
    int16_t prev;
    // Expected field_leave_mode: 0 while no leave is due, 1 for a leave that keeps the map loaded,
    // 2 for one that frees it.
    int32_t mode;
    int result; // -1: the frame goes on
};

TEST_F(Exit, EveryReasonByTheTable) {
    // Reason 5, for example, must give main_state 19, prev_module 1 and mode 2, and end the frame
    // with 0. Reason 12 gives state 6 because the minigame number is 0 after SetUp. Reasons such
    // as 0, 27 and 255 must leave everything as SetUp put it.
    const reason_case cases[] = {
        {0, 1, UNSET, 0, -1},  {1, 1, UNSET, 0, -1},   {2, 23, 1, 2, 0},
        {3, 1, UNSET, 0, -1},  {4, 1, UNSET, 0, -1},   {5, 19, 1, 2, 0},
        {6, 5, 1, 0, -1},      {7, 5, 1, 0, -1},       {8, 5, 1, 0, -1},
        {9, 5, 1, 0, -1},      {10, 1, UNSET, 0, -1},  {11, 1, UNSET, 0, -1},
        {12, 6, 1, 2, -1},     {13, 12, UNSET, 2, -1}, {14, 5, 1, 0, -1},
        {15, 13, 1, 2, -1},    {16, 13, 1, 2, -1},     {17, 13, 1, 2, -1},
        {18, 5, 1, 0, -1},     {19, 5, 1, 0, -1},      {20, 1, UNSET, 0, -1},
        {21, 13, 1, 2, -1},    {22, 13, 1, 2, -1},     {23, 13, 1, 2, -1},
        {24, 13, 1, 2, -1},    {25, 16, 1, 2, -1},     {26, 19, 1, 2, 0},
        {27, 1, UNSET, 0, -1}, {255, 1, UNSET, 0, -1},
    };
    for (const reason_case &c : cases) {
        SCOPED_TRACE(int(c.reason));
        // Without this, state 23 from reason 2 would still stand when reason 3, which writes
        // nothing, expects 1.
        SetUp();
        field_request.reason = c.reason;
        int result = field_exit_dispatch();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(main_state, c.state);
        EXPECT_EQ(prev_module, c.prev);
        EXPECT_EQ(field_leave_mode, c.mode);
        // The reason must survive the dispatch, which runs again with it on each frame of a menu
        // fade.
        EXPECT_EQ(field_request.reason, c.reason);
    }
}

// The main menu button replaces a pending request, unless the menu is locked; an end of
// play is never replaced, and a replaced leave (which would free the map the menu
// returns to) is dropped.
TEST_F(Exit, MenuButtonReplacesAPendingRequest) {
    const struct {
        uint8_t reason;
        uint8_t menu_lock;
        uint8_t reason_after;
        int16_t state;
        int result;
    } cases[] = {
        {REASON_BATTLE, 0, REASON_MAIN_MENU, MAIN_STATE_MENU, -1},
        {REASON_BATTLE, 1, REASON_BATTLE, MAIN_STATE_BATTLE_ENTRY, 0},
        {REASON_NONE, 0, REASON_MAIN_MENU, MAIN_STATE_MENU, -1},
        {REASON_DISC_CHANGE, 0, REASON_MAIN_MENU, MAIN_STATE_MENU, -1},
        {REASON_END_PLAY, 0, REASON_END_PLAY, MAIN_STATE_END_OF_PLAY, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.reason) * 10 + c.menu_lock);
        SetUp();
        field_request.reason = c.reason;
        // Not zero, so that the clearing done by the menu's replacement shows.
        field_request.parameter = 77;
        field_request.menu_lock = c.menu_lock;
        field_pad_word = 0x0010;
        EXPECT_EQ(field_exit_dispatch(), c.result);
        EXPECT_EQ(field_request.reason, c.reason_after);
        EXPECT_EQ(main_state, c.state);
        if (c.reason_after == REASON_MAIN_MENU) {
            EXPECT_EQ(field_request.parameter, 0);
            EXPECT_EQ(field_leave_mode, 0);
            EXPECT_EQ(prev_module, 1);
        }
    }
}

// Walkmesh units, truncated toward zero on both sides.
TEST_F(Exit, BattleStoresThePlayersPositionInWalkmeshUnits) {
    // A walkmesh unit is 4096 position units. -(5 * 4096 + 1) is -20481 and must give -5, and
    // -4095 must give 0; an arithmetic right shift by 12 would round down to -6 and -1.
    const struct {
        int32_t x, y;
        int16_t dest_x, dest_y;
    } cases[] = {
        {5 * 4096, 3 * 4096, 5, 3},
        {5 * 4096 + 4095, 7 * 4096 + 1, 5, 7},
        {-(5 * 4096 + 1), -4095, -5, 0},
        {-4096, -(2 * 4096 + 4095), -1, -2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        SetUp();
        // An actor other than 0 proves that the position is looked up through player_actor.
        field_request.player_actor = 3;
        field_actors[3] = {};
        field_actors[3].x = c.x;
        field_actors[3].y = c.y;
        field_actors[3].triangle = 41;
        field_request.reason = REASON_BATTLE;
        EXPECT_EQ(field_exit_dispatch(), 0);
        EXPECT_EQ(field_request.dest_x, c.dest_x);
        EXPECT_EQ(field_request.dest_y, c.dest_y);
        EXPECT_EQ(field_request.dest_triangle, 41);
    }
}

TEST_F(Exit, MinigamesByNumber) {
    // Indexed by minigame number. Number 7 has no state of its own: main_state ends as the field's
    // 1, yet the leave mode, prev_module and the map ids are still set.
    const int16_t states[] = {6, 7, 8, 9, 10, 11, 14, 1};
    for (uint8_t number = 0; number < 8; number++) {
        SCOPED_TRACE(int(number));
        SetUp();
        field_request.reason = REASON_MINIGAME;
        field_request.parameter = 612;
        // The number travels in layer_bits[0], since the parameter already carries the map id that
        // becomes current_map_id.
        field_request.layer_bits[0] = number;
        EXPECT_EQ(field_exit_dispatch(), -1);
        EXPECT_EQ(main_state, states[number]);
        EXPECT_EQ(field_leave_mode, 2);
        EXPECT_EQ(prev_module, 1);
        EXPECT_EQ(current_map_id, 612);
        EXPECT_EQ(field_request.prev_map, 300);
    }
}

TEST_F(Exit, MapJumpFadesOutOver34FramesThenJumpsInPlace) {
    field_request.reason = REASON_MAP_JUMP;
    field_request.parameter = 400;
    // The first frame only starts the fade, and 0 means that the jump has not happened yet.
    EXPECT_EQ(frame_end(), 0);
    EXPECT_EQ(field_request.fade_kind, 3);
    EXPECT_EQ(battle_outcome, 1);
    EXPECT_EQ(field_leave_fade, 1);
    int frames = 0;
    int result = 0;
    // Counts the frames after the starting one, including the one that jumps, so the whole jump
    // takes 35 calls. The limit of 100 keeps a fade that never ends from hanging the test.
    while (result == 0 && frames < 100) {
        result = frame_end();
        frames++;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(frames, 34);
    EXPECT_EQ(field_request.fade_kind, 0);
    EXPECT_EQ(battle_outcome, 0);
    EXPECT_EQ(current_map_id, 400);
    EXPECT_EQ(field_request.prev_map, 300);
    EXPECT_EQ(prev_module, 1);
}

TEST_F(Exit, MapJumpWithoutAFadeOfItsOwn) {
    // The background darkened by a tint: the idle fade step reports it, the jump goes now.
    field_request.reason = REASON_MAP_JUMP;
    field_request.parameter = 401;
    bg_tint = 0xFF000000u;
    EXPECT_EQ(frame_end(), 1);
    EXPECT_EQ(field_leave_fade, 0);
    EXPECT_EQ(current_map_id, 401);

    // Right after a menu operation run by the hub.
    SetUp();
    // Coming from a menu operation skips the fade, so the completion jumps on the first frame.
    prev_module = MAIN_STATE_MENU_OPERATION;
    field_request.reason = REASON_MAP_JUMP;
    field_request.parameter = 402;
    EXPECT_EQ(frame_end(), 1);
    EXPECT_EQ(field_request.fade_kind, 0);

    // While another fade runs.
    SetUp();
    field_request.reason = REASON_MAP_JUMP;
    field_request.parameter = 403;
    field_request.fade_kind = 5;
    // Called without a fade step, so the completion sees fade kind 5 exactly as set.
    EXPECT_EQ(field_leave_completion(), 1);
}

TEST_F(Exit, MapIdsOneToSixtyFourAreTheWorldMap) {
    // Both edges of the range: 1 and 64 leave for the world map with result 0, while 0 and 65 are
    // field maps and jump in place with result 1.
    const struct {
        uint16_t map;
        int result;
        int16_t state;
    } cases[] = {{64, 0, MAIN_STATE_WORLD_MAP},
                 {1, 0, MAIN_STATE_WORLD_MAP},
                 {65, 1, MAIN_STATE_FIELD},
                 {0, 1, MAIN_STATE_FIELD}};
    // Static because event_vars.actors may still point here after the test has returned.
    static field_actor_state actors[FIELD_ACTOR_COUNT];
    for (const auto &c : cases) {
        SCOPED_TRACE(c.map);
        SetUp();
        event_vars.actors = actors;
        // Avoids the fade, so a single call decides each case.
        prev_module = MAIN_STATE_MENU_OPERATION;
        field_request.reason = REASON_MAP_JUMP;
        field_request.parameter = c.map;
        EXPECT_EQ(field_leave_completion(), c.result);
        EXPECT_EQ(main_state, c.state);
        EXPECT_EQ(field_leave_mode, c.result ? 0 : 2);
        EXPECT_EQ(current_map_id, c.map);
        // The next entry starts the world map's destination afresh.
        EXPECT_EQ(event_vars.actors == nullptr, c.result == 0);
    }
}

TEST_F(Exit, MenuLeavesAfterAnEighteenFrameFade) {
    field_request.reason = REASON_MAIN_MENU;
    ASSERT_EQ(field_exit_dispatch(), -1);
    ASSERT_EQ(main_state, MAIN_STATE_MENU);
    EXPECT_EQ(frame_end(), 0);
    EXPECT_EQ(field_request.fade_kind, 13);
    EXPECT_EQ(battle_outcome, 1);
    int frames = 0;
    // The dispatch runs every frame with the menu reason still set, and must not restart the fade.
    // The 18 frames exclude the one that started it.
    while (field_leave_mode == 0 && frames < 100) {
        field_exit_dispatch();
        frame_end();
        frames++;
    }
    EXPECT_EQ(frames, 18);
    EXPECT_EQ(field_leave_mode, 1);
    EXPECT_EQ(field_request.fade_kind, 0);
    EXPECT_EQ(battle_outcome, 0);

    // A fade to black already running (kind 2) leaves at once.
    SetUp();
    // Set directly, with no request: the completion recognises a menu leave by main_state.
    main_state = MAIN_STATE_MENU;
    field_request.fade_kind = 2;
    field_leave_completion();
    EXPECT_EQ(field_leave_mode, 1);
}

TEST_F(Exit, EntryFadeInEndsAfterSixteenFrames) {
    fade_reset();
    EXPECT_EQ(field_request.fade_kind, 1);
    EXPECT_EQ(field_request.fade_level, 256);
    int frames = 0;
    while (field_request.fade_kind != 0 && frames < 100) {
        fade_step();
        frames++;
    }
    // The level falls from 256 to 0 in 16 frames, an average of 16 a frame.
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(field_request.fade_level, 0);
}

// A colour transition reaches its target and holds it; one of no steps is done at once.
TEST_F(Exit, ColourTransitionsEndAtTheirTarget) {
    for (int16_t steps : {int16_t(4), int16_t(0)}) {
        SCOPED_TRACE(steps);
        SetUp();
        field_request.fade_kind = 12;
        field_request.fade_speed = steps;
        field_request.fade_level = 0;
        const int16_t target[3] = {255, 128, 0};
        for (int i = 0; i < 3; i++)
            field_request.fade_to_colour[i] = target[i];
        // Six frames are two more than the longer transition needs, which shows that the target is
        // held.
        for (int frame = 0; frame < 6; frame++)
            fade_step();
        EXPECT_EQ(field_request.fade_kind, 12);
        EXPECT_EQ(field_request.fade_colour[0], 255);
        EXPECT_EQ(field_request.fade_colour[1], 128);
        // The tint holds 255 minus each colour: 255, 128, 0 become 0x00, 0x7F, 0xFF below a full
        // top byte.
        EXPECT_EQ(bg_tint, 0xFF007FFFu);
    }
    // Halfway: the colour between start and target.
    SetUp();
    field_request.fade_kind = 11;
    // For a transition the speed is its number of steps: two of four steps from 0 towards 200 give
    // 100.
    field_request.fade_speed = 4;
    field_request.fade_to_colour[0] = 200;
    fade_step();
    fade_step();
    EXPECT_EQ(field_request.fade_colour[0], 100);
    EXPECT_EQ(fade_screen_colour[0], 100);
}

} // namespace
