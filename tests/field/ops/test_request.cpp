// The request opcodes with the request protocol, the movie-skip counter and the field
// switches.
#include <string>

#include "field/event_request.h"
#include "ops_fixture.h"
#include "support/capture.h"

using namespace ops_test;

namespace {

// The tests play the side that serves requests. An opcode files its request in field_request and
// step() returns 1 with the program counter unmoved. The test then writes REQUEST_DONE, and the
// next step() runs the same opcode again and returns 0 with the counter past it. Two tests call
// SetUp again midway to go on from a fresh record.
class Request : public ops_fixture {};

TEST_F(Request, TwoBattlesInOneFrameAreServedOneAfterTheOther) {
    // Both entities run 70 with the battle id in bank 1 word 5.
    code({0x70, 0x02, 5, 0});
    // Entity 1 starts at the same bytes as entity 0, so only the word in the bank tells the two
    // battles apart.
    event_entities.pc[1] = CODE;
    set_bank_word(1, 5, 0x0123);

    EXPECT_EQ(step(), 1);
    EXPECT_EQ(pc(), CODE);
    EXPECT_EQ(field_request.reason, REASON_BATTLE);
    EXPECT_EQ(field_request.parameter, 0x0123);
    EXPECT_EQ(field_request.status, REQUEST_PENDING);
    EXPECT_EQ(event_vars.close_windows, 1);

    // The second sees its own reason pending and waits without a request of its own.
    set_bank_word(1, 5, 0x0456);
    // The word was changed before this step, so a parameter that still reads 0x0123 shows that the
    // waiting entity wrote nothing.
    at(1, CODE);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_request.parameter, 0x0123);

    // The battle ends: the first to run goes on and frees the record ...
    field_request.status = REQUEST_DONE;
    at(0, CODE);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 4);
    EXPECT_EQ(field_request.reason, REASON_NONE);
    // 70 puts the status back as well as the reason. The map jump below leaves it at REQUEST_DONE.
    EXPECT_EQ(field_request.status, REQUEST_PENDING);

    // ... and the second then asks for its own battle.
    at(1, CODE);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(pc(), CODE);
    EXPECT_EQ(field_request.reason, REASON_BATTLE);
    EXPECT_EQ(field_request.parameter, 0x0456);
}

TEST_F(Request, MapJumpThatFinishesGoesOnInTheSameTurn) {
    // 60: map 0x0203, x -5, y 300, triangle 17, direction 0xC0; then 27 01.
    code({0x60, 0x03, 0x02, 0xFB, 0xFF, 0x2C, 0x01, 17, 0, 0xC0, 0x27, 0x01});
    // The operands are low byte first: 03 02 is 0x0203, FB FF is 0xFFFB or -5, and 2C 01 is 300.
    // With the one-byte direction the opcode is 10 bytes long.
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_request.reason, REASON_MAP_JUMP);
    EXPECT_EQ(field_request.parameter, 0x0203);
    EXPECT_EQ(field_request.dest_x, -5);
    EXPECT_EQ(field_request.dest_y, 300);
    EXPECT_EQ(field_request.dest_triangle, 17);
    EXPECT_EQ(field_request.dest_direction, 0xC0);

    field_request.status = REQUEST_DONE;
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 10);
    EXPECT_EQ(field_request.reason, REASON_NONE);
    EXPECT_EQ(field_request.status, REQUEST_DONE); // 60 clears the reason only
    // The 0 from the step before lets the script run on, so 27 01 takes effect without another
    // frame of waiting.
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(field_request.speed_up, 1);
}

// A finished status counts only together with the opcode's own reason. Otherwise 0E would take the
// shop's completion for its own and go on without a disc change.
TEST_F(Request, ARequestWaitsForAnotherReasonToClear) {
    field_request.reason = REASON_SHOP;
    field_request.parameter = 77;
    field_request.status = REQUEST_DONE; // served, but not this opcode's reason
    code({0x0E, 2});
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_request.reason, REASON_SHOP);
    EXPECT_EQ(field_request.parameter, 77);
    // The disc number is saved when the request is accepted, so a request that has to wait must
    // leave it at 0.
    EXPECT_EQ(gs_get_u8(GS_DISC), 0);

    field_request.reason = REASON_NONE;
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_request.reason, REASON_DISC_CHANGE);
    // The DONE left over from the shop must be overwritten here, or the next step would take the
    // new request as already served.
    EXPECT_EQ(field_request.status, REQUEST_PENDING);
    EXPECT_EQ(gs_get_u8(GS_DISC), 2);

    field_request.status = REQUEST_DONE;
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 2);
    EXPECT_EQ(field_request.status, REQUEST_DONE);
}

TEST_F(Request, MinigameCarriesItsNumberInLayerByteZero) {
    // 11 bytes: the opcode, four words (16, 1, 2, 3), then the single bytes 4 and 9.
    code({0x20, 0x10, 0x00, 1, 0, 2, 0, 3, 0, 4, 9});
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_request.reason, REASON_MINIGAME);
    EXPECT_EQ(field_request.parameter, 0x10);
    EXPECT_EQ(field_request.dest_x, 1);
    EXPECT_EQ(field_request.dest_y, 2);
    EXPECT_EQ(field_request.dest_triangle, 3);
    EXPECT_EQ(field_request.dest_direction, 4);
    EXPECT_EQ(field_request.layer_bits[0], 9);
    field_request.status = REQUEST_DONE;
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 11);
}

TEST_F(Request, EndOfPlayNeverCompletes) {
    code({0xFF});
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_request.reason, REASON_END_PLAY);
    EXPECT_EQ(field_request.status, REQUEST_PENDING);
    // This status lets the other requests go on; FF has to keep returning 1 and stay on its own
    // byte.
    field_request.status = REQUEST_DONE;
    for (int32_t i = 0; i < 3; i++)
        EXPECT_EQ(step(), 1);
    EXPECT_EQ(pc(), CODE);
    EXPECT_EQ(field_request.reason, REASON_END_PLAY);
}

TEST_F(Request, MenuScriptPointsTheMenuAtItsDataBlock) {
    int32_t n = block(0x300, {0x11, 0x22});
    code({0x21, uint8_t(n)});
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_request.reason, REASON_MAIN_MENU);
    EXPECT_EQ(field_request.parameter, 1);
    EXPECT_EQ(menu_script_stream, section.data() + 0x300);
    // The block table holds offsets without lengths, so the stream is bounded by the end of the
    // section and not by the end of its block.
    EXPECT_EQ(menu_script_stream_end, section.data() + SECTION_SIZE);
    EXPECT_EQ(event_vars.close_windows, 1);
    field_request.status = REQUEST_DONE;
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 2);
    EXPECT_EQ(field_request.reason, REASON_NONE);
    EXPECT_EQ(field_request.status, REQUEST_PENDING);
}

TEST_F(Request, MenuScriptWithoutItsBlockStepsOver) {
    block(0x300, {0});
    block(0x900, {0}); // past the section's end
    event_file.size = 0x800;
    // Block 1 has a table entry, but its offset 0x900 lies past the shortened size of 0x800. Block
    // 5 has no entry at all.
    for (uint8_t n : {1, 5}) {
        at(0, CODE);
        code({0x21, n});
        std::string text = capture_debug([&] { EXPECT_EQ(step(), 0); });
        // The opcode must step over here: with no request filed, nothing would ever release a
        // script that waited.
        EXPECT_EQ(pc(), CODE + 2);
        EXPECT_EQ(field_request.reason, REASON_NONE);
        EXPECT_EQ(menu_script_stream, nullptr);
        EXPECT_NE(text.find("menu input block"), std::string::npos) << text;
    }
}

TEST_F(Request, MoviesWithAndWithoutTheSkipByte) {
    // Without it: F8 opens movie 7, F9 plays it and hides the marker, FA reads the frame.
    field_request.movie_frame = 321;
    code({0xF8, 7, 0xF9, 0xFA, 0x06, 8});
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_request.reason, REASON_MOVIE_SET);
    EXPECT_EQ(field_request.parameter, 7);
    field_request.status = REQUEST_DONE;
    EXPECT_EQ(step(), 0);
    // F8 has to free the record on completion, because F9 files its own request on the very next
    // step.
    EXPECT_EQ(field_request.status, REQUEST_PENDING);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_request.reason, REASON_MOVIE_PLAY);
    EXPECT_EQ(event_vars.marker_hidden, 1);
    field_request.status = REQUEST_DONE;
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(field_request.reason, REASON_NONE);
    EXPECT_EQ(field_request.status, REQUEST_PENDING);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(temp_word(8), 321);
    EXPECT_EQ(pc(), CODE + 6);

    // With it: no requests, and FA counts 0, 1, 2 ... after F9.
    SetUp();
    event_vars.movie_skip = 1;
    // Neither 40 nor the frame 321 may show up below. F9 sets the counter back to 0, and FA then
    // stores the counter instead of the movie frame.
    event_vars.movie_skip_counter = 40;
    field_request.movie_frame = 321;
    code({0xF8, 7, 0xF9, 0xFA, 0x06, 8, 0xFA, 0x04, 9, 0xFA, 0x02, 10});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(field_request.reason, REASON_NONE);
    EXPECT_EQ(event_vars.marker_hidden, 0);
    for (int32_t i = 0; i < 3; i++)
        EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 12);
    EXPECT_EQ(temp_word(8), 0);
    EXPECT_EQ(bank_word(2, 9), 1);
    EXPECT_EQ(bank_word(1, 10), 2);
}

TEST_F(Request, ControlLockResetsThePlayersAnimationModeOnRelease) {
    field_request.player_actor = 3;
    event_actors.anim_state[3] = 5;
    // Locking leaves the animation mode at 5; only the release sets it to 0. Both write the saved
    // copy of the lock together with the live one.
    code({0x33, 1, 0x33, 0});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(field_request.control_lock, 1);
    EXPECT_EQ(event_saved_control_lock, 1);
    EXPECT_EQ(event_actors.anim_state[3], 5);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 4);
    EXPECT_EQ(field_request.control_lock, 0);
    EXPECT_EQ(event_saved_control_lock, 0);
    EXPECT_EQ(event_actors.anim_state[3], 0);
}

TEST_F(Request, ControlLockWithThePlayerActorOutOfRange) {
    field_request.player_actor = 40;
    event_actors = {};
    // An index of 40 that was clamped to 15 would clear this 6. The release itself must still
    // happen.
    event_actors.anim_state[15] = 6;
    code({0x33, 0});
    std::string text = capture_debug([&] { EXPECT_EQ(step(), 0); });
    EXPECT_EQ(field_request.control_lock, 0);
    EXPECT_EQ(event_actors.anim_state[15], 6);
    EXPECT_EQ(event_actors.saved_walk_speed[0], 0);
    EXPECT_NE(text.find("player actor"), std::string::npos) << text;
}

TEST_F(Request, SwitchesStoreTheirByte) {
    struct switch_case {
        uint8_t op;
        // A pointer to member ties each opcode to the one byte of the record that it sets, so a
        // single loop can check them all.
        uint8_t field_request_record::*field;
    } cases[] = {
        {0x27, &field_request_record::speed_up},
        {0x61, &field_request_record::spare_switch},
        {0x69, &field_request_record::scene_hidden},
        {0x71, &field_request_record::encounters_off},
        {0xD2, &field_request_record::gateways_off},
        {0xFB, &field_request_record::movie_camera_off},
    };
    for (const switch_case &c : cases) {
        SetUp();
        // 0x9C shows that the operand is stored whole and not reduced to 0 or 1; the second copy
        // of the opcode then clears it.
        code({c.op, 0x9C, c.op, 0});
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(field_request.*c.field, 0x9C) << int(c.op);
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(field_request.*c.field, 0) << int(c.op);
        EXPECT_EQ(pc(), CODE + 4);
        EXPECT_EQ(field_request.reason, REASON_NONE);
    }
}

} // namespace
