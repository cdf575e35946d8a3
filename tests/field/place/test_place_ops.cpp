// The trigger-line, camera scroll and party opcodes, and the party routines under them.
#include <cstring>

#include "field/event_request.h"
#include "field/field_parts.h"
#include "field/ops/ops_fixture.h"
#include "field/party.h"

using namespace ops_test;

namespace {

constexpr uint8_t A = 3, B = 4, C = 5, D = 6; // character ids

// A test writes opcode bytes with code() or code_at(), picks an entity and its counter with at(),
// and runs one opcode per step(). A result of 0 means the script goes on; 1 means it stops for
// this frame, and pc() then tells whether the same opcode will run again. State left by one step
// stays for the next, so the order of steps matters.
class PlaceOps : public ops_fixture {
  protected:
    void SetUp() override {
        ops_fixture::SetUp();
        event_install_trigger_ops(table);
        event_install_scroll_ops(table);
        event_install_party_ops(table);
        for (trigger_line &line : trigger_lines)
            line = trigger_line{};
        trigger_line_count = 0;
        for (field_actor_state &a : field_actors)
            a = field_actor_state{};
        // 0 is a valid line, actor and entity number, so an empty entry has to be EVENT_NONE.
        // memset repeats that one byte over the whole array, without regard to element borders.
        memset(event_entities.trigger_line, EVENT_NONE, sizeof event_entities.trigger_line);
        memset(event_entities.actor, EVENT_NONE, sizeof event_entities.actor);
        memset(event_vars.character_entity, EVENT_NONE, sizeof event_vars.character_entity);
        event_vars.exempt_entity = EVENT_NONE;
        event_file.entity_count = 8;
        party(PARTY_EMPTY, PARTY_EMPTY, PARTY_EMPTY);
        slots(PARTY_EMPTY, PARTY_EMPTY, PARTY_EMPTY);
        party_changed = 0;
    }
    static void party(uint8_t a, uint8_t b, uint8_t c) {
        uint8_t *p = field_party();
        p[0] = a, p[1] = b, p[2] = c;
    }
    static void slots(uint8_t a, uint8_t b, uint8_t c) {
        set_party_slot_id(0, a);
        set_party_slot_id(1, b);
        set_party_slot_id(2, c);
    }
    static bool party_is(uint8_t a, uint8_t b, uint8_t c) {
        const uint8_t *p = field_party();
        return p[0] == a && p[1] == b && p[2] == c;
    }
    static bool slots_are(uint8_t a, uint8_t b, uint8_t c) {
        return party_slot_id(0) == a && party_slot_id(1) == b && party_slot_id(2) == c;
    }
    // Entity e with actor e, representing a character.
    static void bind(uint8_t character, uint8_t entity, int32_t x = 0, int32_t y = 0) {
        // The actor gets the entity's own number and a position in 1/4096 units, so x 30 is stored
        // as 122880. A test that wants another actor number has to set it after this call.
        event_vars.character_entity[character] = entity;
        event_entities.actor[entity] = entity;
        field_actors[entity].x = x * 4096;
        field_actors[entity].y = y * 4096;
    }
    // Runs the opcode at the current entity's counter until it goes on (at most n runs),
    // finishing each member motion as the movement code would; the runs it took.
    int run_until_done(int n) {
        // The count includes the last run, the one that returns 0. Motions are finished only after
        // a run that waits, so an opcode that starts a walk sees it arrived no sooner than its
        // next run.
        for (int i = 1; i <= n; i++) {
            if (step() == 0) return i;
            for (field_actor_state &a : field_actors) {
                // Only motions under way are completed: a walk in mode 1 gets status 2, a turn in
                // state 2 becomes 3.
                if (a.move_mode == 1) a.move_status = 2;
                if (a.turn_state == 2) a.turn_state = 3;
            }
        }
        return -1;
    }
};

// --- trigger lines ---------------------------------------------------------------------------

TEST_F(PlaceOps, LineDefineGivesTheEntityItsLine) {
    // After the opcode come six signed words, low byte first: F6 FF is -10, then 2 and 3 for one
    // end, and 10, 20, 30 for the other, 13 bytes in all.
    code({0xD0, 0xF6, 0xFF, 2, 0, 3, 0, 10, 0, 20, 0, 30, 0});
    at(5, CODE);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 13);
    EXPECT_EQ(trigger_line_count, 1);
    EXPECT_EQ(event_entities.trigger_line[5], 0);
    const trigger_line &line = trigger_lines[0];
    EXPECT_EQ(line.end1[0], -10);
    EXPECT_EQ(line.end1[2], 3);
    EXPECT_EQ(line.end2[1], 20);
    EXPECT_EQ(line.enabled, 1);
    EXPECT_EQ(line.owner, 5);
}

TEST_F(PlaceOps, ThirtyThirdLineChangesNothing) {
    code({0xD0, 1, 0, 1, 0, 1, 0, 2, 0, 2, 0, 2, 0});
    // Each pass takes a new record although entity 1 already has a line. The counter is set back
    // first because the step before moved it 13 bytes on.
    for (int i = 0; i < TRIGGER_LINE_COUNT; i++) {
        at(1, CODE);
        step();
    }
    EXPECT_EQ(trigger_line_count, 32);
    at(2, CODE);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 13);
    EXPECT_EQ(trigger_line_count, 32);
    EXPECT_EQ(event_entities.trigger_line[2], EVENT_NONE);
}

TEST_F(PlaceOps, MoveEnableAndKindChangeOnlyTheEntitysOwnLine) {
    // Without a line of its own each opcode only steps over.
    code({0xD3, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0xD1, 0, 0x2B, 1});
    // D3 is 16 bytes long: the opcode, three bank bytes and six words. D1 and 2B take 2 each,
    // hence the counters 16, 18 and 20.
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 16);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 18);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 20);
    EXPECT_EQ(trigger_lines[0].kind, 0);

    // With one: D3 reads x1 from temporary word 8, the rest literally.
    event_entities.trigger_line[0] = 0;
    trigger_lines[0].enabled = 1;
    trigger_lines[0].inside = 1;
    set_temp_word(8, uint16_t(-77));
    code_at(0x200, {0xD3, 0x60, 0, 0, 8, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 0xD1, 0, 0x2B, 1});
    at(0, 0x200);
    step();
    EXPECT_EQ(trigger_lines[0].end1[0], -77);
    EXPECT_EQ(trigger_lines[0].end1[1], 6);
    EXPECT_EQ(trigger_lines[0].end2[2], 10);
    step(); // D1 0: disabled, and the every-frame script 4 stops at once
    EXPECT_EQ(trigger_lines[0].enabled, 0);
    EXPECT_EQ(trigger_lines[0].inside, 0);
    step();
    EXPECT_EQ(trigger_lines[0].kind, 1);
}

// --- camera scrolls --------------------------------------------------------------------------

TEST_F(PlaceOps, ScrollCommandsFillTheRequest) {
    field_request.player_actor = 2;
    // Entity 3 leads straight to actor 7. For 6F the way is longer: slot 1 holds B, B is entity 4,
    // and that has actor 9. The 9 replaces the number bind() gave, so a skipped lookup would show
    // as 4.
    event_entities.actor[3] = 7;
    bind(B, 4);
    event_entities.actor[4] = 9;
    party(A, B, PARTY_EMPTY);
    struct row {
        std::initializer_list<uint8_t> code;
        int length;
        uint8_t mode, actor;
        uint16_t frames;
        int16_t x, y;
    } rows[] = {
        {{0x62, 0, 30, 0, 3}, 5, 3, 2, 30, 0, 0},
        {{0x63, 0, 12, 0, 3, 2}, 6, 2, 7, 12, 0, 0},
        {{0x6F, 0, 5, 0, 1, 1}, 6, 1, 9, 5, 0, 0},
        {{0x64, 0, 0xF0, 0xFF, 40, 0}, 6, 4, 0, 0, -16, 40},
        {{0x65}, 1, 0, 2, 0, 0, 0},
        {{0x66, 0, 0, 10, 0, 20, 0, 60, 0}, 9, 6, 0, 60, 10, 20},
        {{0x68, 0, 0, 0xFF, 0xFF, 1, 0, 8, 0}, 9, 5, 0, 8, -1, 1},
    };
    for (const row &r : rows) {
        // A cleared request keeps the values of one row from passing as the result of the next.
        // State 2 is put in so that the 0 expected below has to come from the opcode.
        field_request = field_request_record{};
        field_request.player_actor = 2;
        field_request.scroll_state = 2;
        code(r.code);
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(pc(), CODE + r.length);
        EXPECT_EQ(field_request.scroll_mode, r.mode) << int(*r.code.begin());
        EXPECT_EQ(field_request.scroll_state, 0);
        EXPECT_EQ(field_request.followed_actor, r.actor) << int(*r.code.begin());
        EXPECT_EQ(field_request.scroll_frames, r.frames);
        EXPECT_EQ(field_request.scroll_target_x, r.x);
        EXPECT_EQ(field_request.scroll_target_y, r.y);
        at(0, CODE);
    }
}

TEST_F(PlaceOps, ScrollToAnEntityOrSlotWithoutAnActorChangesNothing) {
    field_request.scroll_state = 2;
    code({0x63, 0, 12, 0, 6, 2, 0x6F, 0, 5, 0, 2, 1, 0x6F, 0, 5, 0, 3, 1});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 6);
    EXPECT_EQ(step(), 0); // slot 2 is empty
    EXPECT_EQ(step(), 0); // slot 3 does not exist
    EXPECT_EQ(pc(), CODE + 18);
    EXPECT_EQ(field_request.scroll_state, 2);
}

TEST_F(PlaceOps, ScrollWaitGoesOnOnceTheCameraArrives) {
    // 64 then 67: the wait holds until the camera's frame reports arrival.
    code({0x64, 0, 50, 0, 60, 0, 0x67});
    step();
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(pc(), CODE + 6);
    start_scroll_request();
    run_scroll();
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 7);
    EXPECT_EQ(field_request.scroll_mode, 4);
    EXPECT_EQ(field_request.scroll_state, 0);

    // 68 over 30 frames: the wait lasts the 30 frames of the scroll, then stays at 4.
    field_camera = field_camera_state{};
    map_info_clear(&field_map_info);
    code_at(0x200, {0x68, 0, 0, 100, 0, 0, 0, 30, 0, 0x67});
    at(0, 0x200);
    step();
    int frames = 0;
    // The script runs before the camera in each frame. The limit of 100 matters only if arrival is
    // never reported; the check on 31 then fails instead of the loop running on.
    while (step() == 1 && frames < 100) {
        start_scroll_request();
        run_scroll();
        frames++;
    }
    EXPECT_EQ(frames, 31); // steps 0 to 30
    EXPECT_EQ(field_camera.camera_x, 100);
    EXPECT_EQ(field_request.scroll_mode, 4);
    start_scroll_request(); // mode 4 again: the camera stays at the point
    EXPECT_EQ(field_camera.camera_x, 100);
}

TEST_F(PlaceOps, ScrollWaitKeepsFollowingAfterTheActorModes) {
    for (uint8_t mode : {1, 2, 3}) {
        field_request.scroll_mode = mode;
        field_request.scroll_state = 2;
        code({0x67});
        at(0, CODE);
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(field_request.scroll_mode, 1);
    }
}

// --- the party routines ----------------------------------------------------------------------

TEST_F(PlaceOps, MergeFieldPartyIntoPartyKeepsSharedSlots) {
    // C is in both lists and keeps slot 2. A and B are not in the field party, so slots 0 and 1
    // become empty and D takes the first of them. Slot order can therefore differ from field party
    // order.
    slots(A, B, C);
    party(C, D, PARTY_EMPTY);
    merge_field_party_into_party();
    EXPECT_TRUE(slots_are(D, PARTY_EMPTY, C));
    EXPECT_EQ(party_changed, 1);
}

TEST_F(PlaceOps, SetFieldPartyMovesTheOthersIntoEmptyEntries) {
    party(A, B, C);
    slots(A, B, C);
    // PARTY_CLEAR empties the leader's entry and keeps it empty, while PARTY_EMPTY leaves an entry
    // open for the old members in order: A and B move into entries 1 and 2, and C finds no room
    // and drops out.
    const uint8_t clear_leader[3] = {PARTY_CLEAR, PARTY_EMPTY, PARTY_EMPTY};
    field_request.player_actor = 9;
    set_field_party(clear_leader);
    EXPECT_TRUE(party_is(PARTY_EMPTY, A, B));
    EXPECT_TRUE(slots_are(A, B, PARTY_EMPTY)); // shared members keep their slots
    EXPECT_EQ(field_request.player_actor, 9);  // no leader: the player stays

    // The party is now empty, A, B. D and A are named, so only B is left to place and it takes the
    // open entry 1; A must not be put in twice.
    const uint8_t named[3] = {D, PARTY_EMPTY, A};
    bind(D, 2);
    set_field_party(named);
    EXPECT_TRUE(party_is(D, B, A));
    EXPECT_TRUE(party_available(D));
    EXPECT_EQ(field_request.player_actor, 2);
}

// --- party opcodes ---------------------------------------------------------------------------

TEST_F(PlaceOps, PartyAddTakesAnEmptySlotOrTheLast) {
    party(A, B, C);
    slots(A, B, C);
    code({0xC8, D});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 2);
    EXPECT_TRUE(party_is(A, B, D));
    EXPECT_TRUE(slots_are(A, B, D));
    EXPECT_TRUE(party_available(D));

    party(A, PARTY_EMPTY, B);
    at(0, CODE);
    step();
    EXPECT_TRUE(party_is(A, D, B));
    at(0, CODE); // already a member: nothing changes
    step();
    EXPECT_TRUE(party_is(A, D, B));
}

TEST_F(PlaceOps, PartyRemoveSetAndGet) {
    party(A, B, C);
    slots(A, B, C);
    bind(B, 1);
    code({0xC9, A, 0xCA, C, B, PARTY_EMPTY, 0x0A, 0, 0, D, A, PARTY_EMPTY, 0x0B, 0x55, 0x50, 1, 2,
          3});
    // C9 leaves a hole where A was; the others do not move up. CA then names C and B with nobody
    // left over. 0A names D and A, and of the old members C and B only C fits into the open third
    // entry.
    step();
    EXPECT_TRUE(party_is(PARTY_EMPTY, B, C));
    EXPECT_TRUE(slots_are(PARTY_EMPTY, B, C));
    step();
    EXPECT_TRUE(party_is(C, B, PARTY_EMPTY));
    step();
    EXPECT_TRUE(party_is(D, A, C));
    step(); // 0B: the three slots into temporary bytes 1, 2, 3
    EXPECT_EQ(pc(), CODE + 18);
    EXPECT_EQ(script_temp_bank[1], D);
    EXPECT_EQ(script_temp_bank[2], A);
    EXPECT_EQ(script_temp_bank[3], C);
}

TEST_F(PlaceOps, PartyTestsAndMasks) {
    party(A, PARTY_EMPTY, PARTY_EMPTY);
    code({0xCB, A, 9});
    step();
    // A is a member, so the script goes on behind the test. For a non-member the jump counts from
    // the offset byte itself: the opcode at CODE + 3 has it 2 further on, and 9 more gives CODE +
    // 14.
    EXPECT_EQ(pc(), CODE + 3);
    code_at(CODE + 3, {0xCB, B, 9});
    step();
    EXPECT_EQ(pc(), CODE + 3 + 2 + 9);

    at(0, CODE);
    code({0xCD, 1, C, 0xCC, C, 4, 0xCE, C, 0xCF, A});
    step();
    EXPECT_TRUE(party_available(C));
    step();
    EXPECT_EQ(pc(), CODE + 6);
    // A's bit is 1 << 3 and C's is 1 << 5. CE adds C to the lock and CF takes A out, so 0x20 alone
    // remains; neither opcode may overwrite the other bits.
    gs_set_u16(GS_PARTY_LOCK, uint16_t(1u << A));
    step();
    step();
    EXPECT_EQ(gs_party_lock(), uint16_t(1u << C));

    // CD with 0 takes the character out of the field party without a merge.
    party(A, C, PARTY_EMPTY);
    slots(A, C, PARTY_EMPTY);
    code_at(0x300, {0xCD, 0, C, 0xCC, C, 4});
    at(0, 0x300);
    step();
    EXPECT_FALSE(party_available(C));
    EXPECT_TRUE(party_is(A, PARTY_EMPTY, PARTY_EMPTY));
    EXPECT_TRUE(slots_are(A, C, PARTY_EMPTY));
    step();
    EXPECT_EQ(pc(), 0x300 + 3 + 2 + 4);
}

TEST_F(PlaceOps, GetPartySlotReadsTheMenuParty) {
    slots(B, C, D);
    // The field party holds only A, so a read from the wrong list would give A rather than C.
    party(A, A, A);
    code({0x74, 0x05, 1, 7, 0x74, 0x05, 3, 8});
    step();
    EXPECT_EQ(script_temp_bank[7], C);
    script_temp_bank[8] = 0x42;
    step(); // slot 3 writes nothing and still advances
    EXPECT_EQ(script_temp_bank[8], 0x42);
    EXPECT_EQ(pc(), CODE + 8);
}

TEST_F(PlaceOps, BindMakesTheLeaderThePlayerAndHidesTheOthers) {
    party(A, B, PARTY_EMPTY);
    event_entities.actor[0] = 4;
    event_entities.actor[1] = 5;
    code({0xA0, A});
    step();
    EXPECT_EQ(field_request.player_actor, 4);
    EXPECT_EQ(event_vars.character_entity[A], 0);
    field_actors[5].visible = 1;
    code_at(0x200, {0xA0, B});
    at(1, 0x200);
    step();
    EXPECT_EQ(field_actors[5].visible, 0);
    EXPECT_EQ(field_actors[5].collision_off, 1);
    EXPECT_EQ(field_actors[5].talk_off, 1);
    EXPECT_EQ(field_request.player_actor, 4);
    // A character id past the table is ignored.
    code_at(0x210, {0xA0, 200});
    at(1, 0x210);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), 0x212);
}

TEST_F(PlaceOps, JoinWalksTheMembersIntoTheLeaderThenRestoresTheLock) {
    party(A, B, C);
    bind(A, 1, 0, 0);
    bind(B, 2, 30, 0);
    bind(C, 3, -40, 0);
    field_request.control_lock = 0;
    event_saved_control_lock = 0;
    code({0x08, 20});
    at(0, CODE);

    EXPECT_EQ(step(), 1); // turns start
    EXPECT_EQ(field_request.control_lock, 1);
    EXPECT_EQ(event_entities.suspended[1], 1);
    EXPECT_EQ(event_entities.suspended[2], 2);
    EXPECT_EQ(field_actors[2].turn_state, 2);
    // From facing 0 to 192 is 192 steps up or 64 down, so the end is stored as -64 and the turn
    // goes down.
    EXPECT_EQ(field_actors[2].turn_end, -64); // toward -x, the shorter way round
    EXPECT_EQ(event_vars.exempt_entity, 0);

    field_actors[2].turn_state = field_actors[3].turn_state = 3;
    EXPECT_EQ(step(), 1); // walks start
    const field_actor_state &b = field_actors[2];
    EXPECT_EQ(b.move_mode, 1);
    EXPECT_EQ(b.target_x, 0);
    // A distance of 30 at 256 per unit, spread over 20 steps, gives 7680 / 20 = 384 a step.
    EXPECT_EQ(b.walk_speed, 30 * 256 / 20);
    EXPECT_EQ(b.visible, 1);

    // The first run still finds the walks under way; the helper then marks them arrived and the
    // second run finishes.
    EXPECT_EQ(run_until_done(5), 2);
    EXPECT_EQ(pc(), CODE + 2);
    EXPECT_EQ(field_request.control_lock, 0);
    EXPECT_EQ(event_vars.exempt_entity, EVENT_NONE);
    for (int e = 1; e <= 3; e++)
        EXPECT_EQ(event_entities.suspended[e], 0) << e;
    EXPECT_EQ(field_actors[2].visible, 0);
    EXPECT_EQ(field_actors[3].visible, 0);
    EXPECT_EQ(field_actors[1].collision_off, 0);
}

TEST_F(PlaceOps, JoinWithoutMembersOrOnTheLeaderFinishesAtOnce) {
    party(A, PARTY_EMPTY, PARTY_EMPTY);
    bind(A, 1);
    event_saved_control_lock = 0;
    field_request.control_lock = 0;
    code({0x08, 20});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(field_request.control_lock, 0);

    // A member standing on the leader keeps its facing and vanishes there.
    party(A, B, PARTY_EMPTY);
    bind(B, 2, 0, 0);
    field_actors[2].facing = 77;
    field_actors[2].visible = 1;
    at(0, CODE);
    // B is at distance 0 from A, so there is no direction to turn to and no walk to wait for.
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(field_actors[2].facing, 77);
    EXPECT_EQ(field_actors[2].visible, 0);
}

TEST_F(PlaceOps, SplitWalksTheMembersOutAndTurnsThem) {
    party(A, B, C);
    bind(A, 1, 10, 10);
    bind(B, 2, 99, 99);
    bind(C, 3, 99, 99);
    field_actors[1].triangle = 12;
    // X1 20, Y1 10, facing 64; X2 10 (the leader's spot), Y2 10, facing 128; 0 steps.
    code({0x09, 0, 0, 0, 20, 0, 10, 0, 64, 10, 0, 10, 0, 128, 0});
    EXPECT_EQ(step(), 1);
    const field_actor_state &b = field_actors[2], &c = field_actors[3];
    EXPECT_EQ(b.x, 10 * 4096); // out of the leader
    EXPECT_EQ(b.triangle, 12);
    // B goes from x 10 to x 20, and 10 * 256 over 1 step is 2560. Taken as 0, the count would be a
    // divisor of zero.
    EXPECT_EQ(b.walk_speed, 10 * 256); // steps 0 count as 1
    EXPECT_EQ(b.animation, 2);         // that fast runs
    EXPECT_EQ(c.move_status, 2);       // already at its spot: no walk
    // B's walk and then the turns cost one waiting run each; the third run ends the opcode.
    EXPECT_EQ(run_until_done(6), 3);
    EXPECT_EQ(pc(), CODE + 15);
    EXPECT_EQ(b.collision_off, 0);
    EXPECT_EQ(b.talk_off, 0);
    EXPECT_EQ(b.turn_state, 0);
    EXPECT_EQ(event_entities.suspended[2], 0);
}

TEST_F(PlaceOps, SplitWithoutALeaderDoesNotWaitForGood) {
    party(PARTY_EMPTY, B, PARTY_EMPTY);
    // Entry 0 is empty, so B has no spot to walk out from. The opcode has to pass its 15 bytes at
    // once, or the script would hang.
    bind(B, 2, 5, 5);
    code({0x09, 0, 0, 0, 20, 0, 10, 0, 64, 10, 0, 10, 0, 128, 8});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 15);
}

TEST_F(PlaceOps, MenuRequestWaitsForItsMenu) {
    code({0x49, 0, REASON_SHOP, 3});
    // The first run posts the request and stays on the opcode. Later runs only wait, until the
    // status says done.
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_request.reason, REASON_SHOP);
    EXPECT_EQ(field_request.parameter, 3);
    EXPECT_EQ(event_vars.close_windows, 1);
    EXPECT_EQ(pc(), CODE);
    EXPECT_EQ(step(), 1);
    slots(A, B, PARTY_EMPTY);
    field_request.status = REQUEST_DONE;
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 4);
    EXPECT_EQ(field_request.reason, REASON_NONE);
    EXPECT_TRUE(party_is(A, B, PARTY_EMPTY));

    // The main menu without a script goes on at once.
    code_at(0x200, {0x49, 0, REASON_MAIN_MENU, 0});
    at(0, 0x200);
    // The 1 ends the script's turn, but the counter has already passed the opcode, unlike the shop
    // request, which stays on it.
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(pc(), 0x204);

    // A playing movie is stopped when the script asks for the stop.
    field_request.reason = REASON_MOVIE_PLAY;
    code_at(0x300, {0x49, 0, REASON_MOVIE_STOP, 0});
    at(0, 0x300);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_request.reason, REASON_MOVIE_STOP);
}

} // namespace
