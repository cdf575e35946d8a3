// The actor opcodes run through the interpreter on small scripts.
#include <gtest/gtest.h>

#include "../event/event_fixture.h"
#include "field/field_models.h"
#include "field/map_settings.h"
#include "polygon/anm.h"

using namespace event_test;

namespace {

// A field model of the given animations' frame counts and speed factors for actor 0.
struct fake_models {
    field_model model{};
    anim *anims[4] = {};
    // Takes at most four frame counts, one for each slot of anims. The object puts its own address
    // in field_models, so it has to stay in scope for as long as the script runs.
    fake_models(std::initializer_list<int> frames, std::initializer_list<int> factors) {
        int i = 0;
        uint8_t order[4] = {0, 1, 2, 0};
        for (int f : frames)
            anims[i++] = anim_create(f, 1, order);
        model.anim_count = uint16_t(frames.size());
        model.anims = anims;
        i = 0;
        for (int f : factors)
            model.speed_factors[i++] = uint32_t(f);
        // The opcodes find this model by actor number: run() gives actor 0 the model number 7, yet
        // the entry at index 0 is the one they use.
        field_models = &model;
        field_model_count = 1;
    }
    ~fake_models() {
        for (anim *a : anims)
            anim_free(a);
        // The model lives inside this object, so the global pointer and count are cleared before
        // it goes away.
        field_models = nullptr;
        field_model_count = 0;
    }
};

class ActorOps : public EventTest {
  protected:
    void SetUp() override {
        EventTest::SetUp();
        field_map_settings = {};
    }
    // One entity that takes actor 0 at start-up and runs the loop.
    void run(bytes loop, int16_t scale = 512) {
        // A1 takes an actor with model number 7, and 00 ends the start-up part. loop() adds these
        // three bytes to the entry point, so a longer prefix must be matched there.
        bytes s0 = {0xA1, 7, 0x00};
        s0.insert(s0.end(), loop.begin(), loop.end());
        start({{{{0, s0}}}}, 1, scale);
    }
    field_actor_state &actor() { return field_actors[0]; }
    uint16_t pc() const { return event_entities.pc[0]; }
    // The loop after the start-up of run().
    uint16_t loop() const { return uint16_t(start_of(0, 0) + 3); }
};

TEST_F(ActorOps, SetModelHandsOutActorsInOrder) {
    // Entity 1 has no A1 and keeps EVENT_NONE, and entity 2 then gets actor 1: the numbers follow
    // the order of the requests, not the entity numbers.
    start({{{{0, {0xA1, 3, 0x00, 0x12, 0x00}}}},
           {{{0, {0x00, 0x12, 0x00}}}},
           {{{0, {0xA1, 9, 0x00, 0x12, 0x00}}}}},
          2);
    EXPECT_EQ(event_entities.actor[0], 0);
    EXPECT_EQ(event_entities.actor[1], EVENT_NONE);
    EXPECT_EQ(event_entities.actor[2], 1);
    EXPECT_EQ(field_actors[1].model_number, 9);
    EXPECT_EQ(field_actors[1].owner_entity, 2);
    EXPECT_EQ(field_actors[1].visible, 1);
}

TEST_F(ActorOps, MoreThanSixteenActorsAreRefused) {
    // All 17 entities ask for an actor. Entity 15 gets number 15, and the request of entity 16
    // leaves EVENT_NONE in place.
    std::vector<entity_code> entities(17, entity_code{{{0, {0xA1, 1, 0x00, 0x12, 0x00}}}});
    start(entities, 16);
    EXPECT_EQ(event_entities.actor[15], 15);
    EXPECT_EQ(event_entities.actor[16], EVENT_NONE);
}

TEST_F(ActorOps, FlagsAndPlayerAndPlayerAnimations) {
    // The last operand of DC picks the entry of player_anims and the first is the animation, so DC
    // 9 FF 2 writes 9 to entry 2.
    run({0xA4, 0,    0x7E, 1,    0xC7, 1,    0xDB, 1, 0x26, 1,    0xBF,
         0,    0xDC, 9,    0xFF, 2,    0xDC, 4,    0, 3,    0x12, 0x00});
    frames(1);
    EXPECT_EQ(actor().visible, 0);
    EXPECT_EQ(actor().talk_off, 1);
    EXPECT_EQ(actor().collision_off, 1);
    EXPECT_EQ(actor().keep_facing, 1);
    EXPECT_EQ(actor().blink_off, 1);
    EXPECT_EQ(field_request.player_actor, 0);
    EXPECT_EQ(field_request.player_anims[2], 9);
    EXPECT_EQ(field_request.player_anims[0], 0) << "which 3 changes nothing";
}

// Radii and the walk speed in scale units: v x scale / 512 toward zero; literal or
// variable operands.
TEST_F(ActorOps, RadiiAndSpeedInScaleUnits) {
    // C6 and D7 both write the collision radius, C6 from one byte and D7 from a signed 16-bit
    // value. D7 comes later, so its FF9C, which is -100, replaces the 15 that C6 made of 30.
    run({0xC6, 0x00, 30, 0xC5, 0x00, 0, 0xD7, 0x00, 0x9C, 0xFF, 0xB2, 0x00, 100, 0, 0x12, 0x00},
        256);
    frames(1);
    EXPECT_EQ(actor().collision_radius, uint16_t(-50)) << "-100 x 256 / 512";
    EXPECT_EQ(actor().talk_radius, 0);
    EXPECT_EQ(actor().walk_speed, 50);
    run({0xC6, 0x00, 7, 0x12, 0x00}, 100);
    frames(1);
    EXPECT_EQ(actor().collision_radius, 1) << "7 x 100 / 512 rounds toward zero";
}

TEST_F(ActorOps, SpeedSetsBothAndIdleDividesTheBase) {
    // BD takes four bytes and A2 three, which is the 4 + 3 in the pc check. A2 divides the base
    // speed for the idle animation, 40 / 4 = 10, and leaves base_speed itself at 40.
    run({0xBD, 0x00, 40, 0, 0xA2, 3, 4, 0x12, 0x00});
    event_actors.anim_state[0] = 3;
    frames(1);
    EXPECT_EQ(actor().animation_speed, 40);
    EXPECT_EQ(event_actors.base_speed[0], 40);
    EXPECT_EQ(event_actors.idle_anim[0], 3);
    EXPECT_EQ(event_actors.idle_speed[0], 10);
    EXPECT_EQ(event_actors.anim_state[0], 0) << "a held frame goes back to idle";
    EXPECT_EQ(pc(), loop() + 4 + 3) << "A2 yields after stepping over";
}

// Play once and wait: start in states 0/1/3, wait in 2, finish on 4.
TEST_F(ActorOps, PlayAndWaitFollowsTheAnimationState) {
    fake_models models({10, 20}, {1, 3});
    // Animation 1 has 20 frames, so its last frame is 19. The divisor 2 gives 16 / 2 = 8, and the
    // factor 3 of that animation makes it 24.
    run({0xA3, 1, 2, 0x12, 0x00});
    frames(1);
    EXPECT_EQ(event_actors.anim_state[0], 2);
    EXPECT_EQ(actor().animation, 1);
    EXPECT_EQ(actor().animation_speed, 24) << "16 / 2 times the factor 3";
    EXPECT_EQ(actor().last_frame, 19);
    EXPECT_EQ(models.model.current_anim, 1);
    uint16_t at = pc();
    frames(1);
    EXPECT_EQ(pc(), at) << "still playing: waits";
    // The test sets the finished state by hand; the frame before showed that the opcode alone
    // stays in state 2.
    event_actors.anim_state[0] = 4;
    frames(1);
    EXPECT_EQ(event_actors.anim_state[0], 0);
    EXPECT_NE(pc(), at);
}

TEST_F(ActorOps, LightingMapsHoldAfterPlaying) {
    field_map_settings.lighting_flag = 1;
    run({0xA3, 0, 1, 0x12, 0x00});
    // The state is 4 before A3 has run at all. The opcode goes by the state alone and takes this
    // as its own finished play, and with the lighting flag set it leaves 3 where the test above
    // got 0.
    event_actors.anim_state[0] = 4;
    frames(1);
    EXPECT_EQ(event_actors.anim_state[0], 3) << "a finished play completes at once";
}

TEST_F(ActorOps, SpeedFactorOnlyWithADivisorAboveOne) {
    fake_models models({10}, {3});
    // With a divisor of 1 the speed stays 16 / 1 = 16; the factor 3 would have made it 48.
    run({0xAE, 0, 1, 0x12, 0x00});
    frames(1);
    EXPECT_EQ(actor().animation_speed, 16);
    EXPECT_EQ(event_actors.anim_state[0], 5);
}

TEST_F(ActorOps, StartWithoutWaiting) {
    struct row {
        uint8_t op, playing, after;
    };
    // AE plays in state 5 and ends in 0, while AF plays in state 6 and ends in the hold state 3.
    for (row r : {row{0xAE, 5, 0}, row{0xAF, 6, 3}}) {
        SCOPED_TRACE(int(r.op));
        // The same opcode stands twice: the first starts the animation and lets the script go on,
        // so the second finds it still playing. Once the state is 4 the second completes and is
        // passed without a new start.
        run({r.op, 0, 1, r.op, 0, 1, 0x12, 0x00});
        frames(1);
        EXPECT_EQ(event_actors.anim_state[0], r.playing) << "the second one waits";
        uint16_t at = pc();
        event_actors.anim_state[0] = 4;
        frames(1);
        EXPECT_EQ(event_actors.anim_state[0], r.after);
        EXPECT_NE(pc(), at);
    }
}

TEST_F(ActorOps, FrameRangesDivideAndClampToTheAnimation) {
    fake_models models({12}, {3});
    // Both ends of the range are divided by 2: 4 becomes frame 2, kept as 32 because positions
    // count 16 to a frame, and 40 becomes 20, cut to 11, the last of 12 frames.
    run({0xB1, 0, 4, 40, 2, 0x12, 0x00});
    frames(1);
    EXPECT_EQ(actor().frame_position, 2 * 16);
    EXPECT_EQ(actor().last_frame, 11) << "20 is past the last frame";
    EXPECT_EQ(actor().animation_speed, 8) << "no speed factor on ranges";
    EXPECT_EQ(event_actors.anim_state[0], 6);
    // BB takes the same operands but plays in the waiting state 2, where B1 used 6.
    run({0xBB, 0, 2, 6, 1, 0x12, 0x00});
    frames(1);
    EXPECT_EQ(actor().last_frame, 6);
    EXPECT_EQ(event_actors.anim_state[0], 2);
}

TEST_F(ActorOps, WaitAnimAndFreeze) {
    run({0xAC, 0xDD, 0x12, 0x00});
    event_actors.anim_state[0] = 6;
    frames(1);
    EXPECT_EQ(pc(), loop());
    event_actors.anim_state[0] = 4;
    // Position 83 lies inside frame 5, and the freeze takes the whole frame, 83 / 16 = 5, as the
    // last one. AC has to let go in the same frame for DD to be reached.
    actor().frame_position = 5 * 16 + 3;
    frames(1);
    EXPECT_EQ(event_actors.anim_state[0], 3);
    EXPECT_EQ(actor().last_frame, 5);
}

TEST_F(ActorOps, FreezeStopsTheIdleRestart) {
    run({0xDD, 0x12, 0x00});
    event_actors.idle_anim[0] = 2;
    // The first frame runs the freeze; the second gives the idle animation its chance to start.
    frames(2);
    EXPECT_EQ(event_actors.anim_state[0], 3);
    EXPECT_EQ(actor().animation, 0) << "the idle animation is not started";
}

TEST_F(ActorOps, SubOperationAndViewWait) {
    fake_models models({4}, {1});
    // The byte after 28 is the length of the whole opcode, here 6 with the opcode itself counted,
    // and the next one is the sub-operation. Parameters 1, 1, 0 turn blinking back on and set the
    // view wait that 29 then waits for.
    run({0x28, 6, 0, 1, 1, 0, 0x29, 0x12, 0x00});
    actor().blink_off = 1;
    actor().blink_countdown = 9;
    frames(1);
    EXPECT_EQ(actor().view_wait, 1);
    EXPECT_EQ(actor().blink_off, 0);
    EXPECT_EQ(actor().blink_countdown, 0);
    uint16_t at = pc();
    frames(1);
    EXPECT_EQ(pc(), at) << "29 waits while the view wait is 1";
    actor().view_wait = 2;
    frames(1);
    EXPECT_EQ(actor().view_wait, 0);
    run({0x28, 4, 5, 9, 0x28, 4, 0, 7, 0x12, 0x00});
    frames(1);
    EXPECT_EQ(models.model.script_byte, 0);
    EXPECT_EQ(actor().blink_off, 1) << "sub-operation 0 with other parameters";
}

TEST_F(ActorOps, ASubOperationTooShortStillMovesOn) {
    // A length of 0 taken as it stands would leave the pc on this opcode for good.
    run({0x28, 0, 0, 0x12, 0x00});
    frames(1);
    EXPECT_EQ(pc(), loop() + 3) << "stepped over as 3 bytes";
}

TEST_F(ActorOps, WithoutAnActorOpcodesStepOver) {
    // There is no A1 before the first 00, so the entity owns no actor. AC would otherwise be able
    // to wait, and the probe E2 counts a step only if the script gets past it.
    start({{{{0, {0x00, 0xA3, 0, 1, 0xC6, 0, 9, 0xAC, 0xE2}}}}}, 0);
    frames(1);
    EXPECT_EQ(steps()[0], 1) << "every opcode stepped over to the probe";
}

TEST_F(ActorOps, ADivisorOfZeroIsTakenAsOne) {
    // The speed is 16 over the divisor, so a zero from the script must be replaced before the
    // division.
    run({0xAE, 0, 0, 0x12, 0x00});
    frames(1);
    EXPECT_EQ(actor().animation_speed, 16);
}

} // namespace
