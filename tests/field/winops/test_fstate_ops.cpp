// The field state opcodes: window boxes, number slots and colours; the fades with their
// level, tint and map rules and the fade wait; the camera height, shake and plains; the
// battle, menu and encounter switches; triangle locks, the countdown, sine and cosine;
// the special opcode's sub-operations; and the refusals of indices outside their tables.
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "field/fade.h"
#include "field/field_camera.h"
#include "menu/game_ops.h"
#include "menu/menu_layer.h"
#include "menu/party.h"
#include "support/capture.h"
#include "winops_fixture.h"

using namespace winops_test;

namespace {

class FieldStateOps : public winops_fixture {
  protected:
    void SetUp() override {
        winops_fixture::SetUp();
        field_fade.tint_mode_a = field_fade.tint_mode_b = 0;
        current_map_id = 1;
    }
    // Runs one opcode from the start of the code area: its result, with the PC checked
    // against the opcode's length.
    int run(std::initializer_list<uint8_t> bytes, int length) {
        at(0, CODE);
        code(bytes);
        const int result = step();
        EXPECT_EQ(pc(), CODE + length) << std::hex << int(*bytes.begin());
        return result;
    }
};

// --- message window extras -------------------------------------------------------------------

TEST_F(FieldStateOps, WindowBoxAndNumber) {
    EXPECT_EQ(run({0x36, 0x01, 0x02, 0x10, 0x20}, 5), 0);
    EXPECT_EQ(message_windows[1].box_kind, 2);
    EXPECT_EQ(message_windows[1].box_x, 0x10);
    EXPECT_EQ(message_windows[1].box_y, 0x20);

    // Low 0x8000, high 0: 32768, not a negative number.
    EXPECT_EQ(run({0x37, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x05}, 8), 0);
    EXPECT_EQ(message_windows[1].box_value, 32768);
    EXPECT_EQ(message_windows[1].box_digits, 5);
    // High from bank 1 word 4.
    set_bank_word(1, 4, 0x0012);
    EXPECT_EQ(run({0x37, 0x02, 0x01, 0x34, 0x12, 0x04, 0x00, 0x08}, 8), 0);
    EXPECT_EQ(message_windows[1].box_value, 0x00121234);
}

TEST_F(FieldStateOps, NumberSlotsTakeTheValuesBankNibbleAsTheirKind) {
    // 41 window 2, slot 3: the value names bank 1 byte 104 (kind 1).
    EXPECT_EQ(run({0x41, 0x01, 0x02, 0x03, 104}, 5), 0);
    EXPECT_EQ(window_texts[2].numbers[3].kind, 1);
    EXPECT_EQ(window_texts[2].numbers[3].parameter, 104);
    // A literal value: kind 0. The slot itself through a variable (temporary byte 9 = 7).
    script_temp_bank[9] = 7;
    EXPECT_EQ(run({0x41, 0x50, 0x02, 0x09, 42}, 5), 0);
    EXPECT_EQ(window_texts[2].numbers[7].kind, 0);
    EXPECT_EQ(window_texts[2].numbers[7].parameter, 42);
    // 42: a 16-bit parameter, bank 5 word (kind 7).
    EXPECT_EQ(run({0x42, 0x07, 0x02, 0x00, 0x2C, 0x01}, 6), 0);
    EXPECT_EQ(window_texts[2].numbers[0].kind, 7);
    EXPECT_EQ(window_texts[2].numbers[0].parameter, 300);

    // Slot 8 is past the eight: nothing changes.
    const window_text_state before = window_texts[2];
    const std::string text = capture_debug([&] {
        EXPECT_EQ(run({0x41, 0x00, 0x02, 0x08, 1}, 5), 0);
        EXPECT_EQ(run({0x42, 0x00, 0x02, 0xFF, 1, 2}, 6), 0);
    });
    EXPECT_NE(text.find("number slot 8"), std::string::npos) << text;
    EXPECT_NE(text.find("number slot 255"), std::string::npos) << text;
    EXPECT_EQ(std::memcmp(&before, &window_texts[2], sizeof before), 0);
}

TEST_F(FieldStateOps, WindowColoursAreSetAndReadBackKeepingTheirAlpha) {
    // 57 colour 1 = (0x11, 0x22, 0x33); the blue from temporary byte 5.
    script_temp_bank[5] = 0x33;
    EXPECT_EQ(run({0x57, 0x00, 0x05, 0x01, 0x11, 0x22, 0x05}, 7), 0);
    EXPECT_EQ(window_colours[1], 0x80112233u);
    // 56 into bank 1 bytes 1-3.
    EXPECT_EQ(run({0x56, 0x01, 0x11, 0x01, 0x01, 0x02, 0x03}, 7), 0);
    EXPECT_EQ(bank(1, 1), 0x11);
    EXPECT_EQ(bank(1, 2), 0x22);
    EXPECT_EQ(bank(1, 3), 0x33);

    // Colour 4 is past the four: no colour written, no target either.
    uint32_t before[4];
    std::memcpy(before, window_colours, sizeof before);
    const std::string text = capture_debug([&] {
        EXPECT_EQ(run({0x57, 0x00, 0x00, 0x04, 1, 2, 3}, 7), 0);
        EXPECT_EQ(run({0x56, 0x01, 0x11, 0x04, 0x01, 0x02, 0x03}, 7), 0);
    });
    EXPECT_NE(text.find("window colour 4"), std::string::npos) << text;
    EXPECT_EQ(std::memcmp(before, window_colours, sizeof before), 0);
    EXPECT_EQ(bank(1, 1), 0x11);
}

// --- fades -----------------------------------------------------------------------------------

TEST_F(FieldStateOps, FadeStartsByItsKind) {
    const struct {
        uint8_t kind, level, red, green, blue;
        uint16_t map;
        int16_t want_kind, want_level;
        int32_t tint_a, tint_b;
    } cases[] = {
        {1, 255, 0, 0, 0, 1, 1, 256, 0, 0},       // runs down: one above the level
        {9, 10, 0, 0, 0, 1, 9, 11, 0, 0},         //
        {2, 200, 0, 0, 0, 1, 2, 200, 0, 0},       // runs up: the level itself
        {10, 7, 0, 0, 0, 1, 10, 7, 0, 0},         //
        {3, 99, 0, 0, 0, 1, 3, -1, 0, 0},         // other kinds keep the level
        {1, 0, 21, 0, 0, 1, 1, 1, 1, 0},          // a channel within 21-219: tint A
        {2, 0, 255, 255, 219, 1, 2, 0, 1, 0},     //
        {1, 0, 20, 220, 0, 1, 1, 1, 0, 0},        // 20 and 220 are outside
        {5, 0, 100, 100, 100, 1, 5, 1, 0, 0},     // tint A only for kinds 1 and 2
        {7, 0, 0, 0, 0, 1, 7, 1, 0, 1},           // kinds 7 and 8: tint B
        {8, 5, 0, 0, 0, 1, 8, 5, 0, 1},           //
        {1, 15, 255, 255, 255, 332, 0, 16, 0, 0}, // map 332: no white fade-in
        {1, 15, 255, 255, 255, 331, 1, 16, 0, 0}, //
        {2, 15, 255, 255, 255, 332, 2, 15, 0, 0}, //
        {1, 15, 255, 255, 254, 332, 1, 16, 0, 0}, //
    };
    for (const auto &c : cases) {
        field_request.fade_level = -1;
        field_fade.tint_mode_a = field_fade.tint_mode_b = 0;
        current_map_id = c.map;
        EXPECT_EQ(run({0x6B, 0x00, 0x00, c.red, c.green, c.blue, 8, c.kind, c.level}, 9), 0);
        const std::string label = "kind " + std::to_string(c.kind) + " map " +
                                  std::to_string(c.map) + " red " + std::to_string(c.red);
        EXPECT_EQ(field_request.fade_kind, c.want_kind) << label;
        EXPECT_EQ(field_request.fade_level, c.want_level) << label;
        EXPECT_EQ(field_request.fade_speed, 8) << label;
        EXPECT_EQ(field_request.fade_colour[0], c.red) << label;
        EXPECT_EQ(field_request.fade_colour[2], c.blue) << label;
        EXPECT_EQ(field_fade.tint_mode_a, c.tint_a) << label;
        EXPECT_EQ(field_fade.tint_mode_b, c.tint_b) << label;
    }

    // The colour through variables: red /1, green /2, blue /4 (the low nibble of the
    // second bank byte).
    bank(1, 1) = 10;
    bank(1, 2) = 20;
    bank(1, 3) = 30;
    EXPECT_EQ(run({0x6B, 0x11, 0x01, 1, 2, 3, 8, 2, 0}, 9), 0);
    EXPECT_EQ(field_request.fade_colour[0], 10);
    EXPECT_EQ(field_request.fade_colour[1], 20);
    EXPECT_EQ(field_request.fade_colour[2], 30);
}

TEST_F(FieldStateOps, FadeWaitHoldsUntilTheFadeHasReachedItsEnd) {
    const struct {
        int16_t kind, level, speed;
        int waits;
    } cases[] = {
        {0, 100, 0, 0},  {4, 100, 0, 0},  {2, 254, 0, 1}, {2, 255, 0, 0}, {6, 0, 0, 1},
        {8, 255, 0, 0},  {10, 100, 0, 1}, {3, 10, 34, 1}, {3, 34, 34, 0}, {1, 1, 0, 1},
        {1, 0, 0, 0},    {5, 256, 0, 1},  {7, 0, 8, 0},   {9, 2, 0, 1},   {11, 5, 30, 1},
        {12, 30, 30, 0}, {13, 17, 17, 0}, {13, 3, 17, 1},
    };
    for (const auto &c : cases) {
        field_request.fade_kind = c.kind;
        field_request.fade_level = c.level;
        field_request.fade_speed = c.speed;
        at(0, CODE);
        code({0x6C});
        EXPECT_EQ(step(), c.waits) << c.kind << " " << c.level;
        EXPECT_EQ(pc(), c.waits ? CODE : CODE + 1) << c.kind << " " << c.level;
    }
}

TEST_F(FieldStateOps, FadeFromLevel255RunsDownToTheEndOfTheWait) {
    EXPECT_EQ(run({0x6B, 0x00, 0x00, 0, 0, 0, 32, 1, 255}, 9), 0);
    EXPECT_EQ(field_request.fade_level, 256);
    int frames = 0;
    at(0, CODE);
    code({0x6C});
    while (step() == 1 && frames < 20) {
        fade_step();
        frames++;
    }
    EXPECT_EQ(frames, 8); // 256 / 32
    EXPECT_EQ(field_request.fade_level, 0);
}

TEST_F(FieldStateOps, FadeToColourWithNoStepsReachesTheColourAtOnce) {
    // 25 kind 11 to (10, 20, 30) in steps from bank 1 word 6.
    set_bank_word(1, 6, 0);
    EXPECT_EQ(run({0x25, 0x00, 0x02, 11, 10, 20, 30, 6, 0}, 9), 0);
    EXPECT_EQ(field_request.fade_kind, 11);
    EXPECT_EQ(field_request.fade_level, 0);
    EXPECT_EQ(field_request.fade_speed, 0);
    EXPECT_EQ(field_request.fade_to_colour[0], 10);
    EXPECT_EQ(field_request.fade_to_colour[1], 20);
    EXPECT_EQ(field_request.fade_to_colour[2], 30);

    fade_step();
    EXPECT_EQ(field_request.fade_colour[0], 10);
    EXPECT_EQ(field_request.fade_colour[2], 30);
    at(0, CODE);
    code({0x6C});
    EXPECT_EQ(step(), 0);

    // Steps as a literal word.
    EXPECT_EQ(run({0x25, 0x00, 0x00, 12, 1, 2, 3, 0x2C, 0x01}, 9), 0);
    EXPECT_EQ(field_request.fade_speed, 300);
}

// --- camera and background -------------------------------------------------------------------

TEST_F(FieldStateOps, CameraHeightSetsAtOnceOrStartsTheTween) {
    field_request.camera_tween_kind = 3;
    field_request.camera_tween_step = 9;
    field_request.camera_tween_start = 4;
    EXPECT_EQ(run({0x6A, 0x00, 0xEC, 0xFF, 30, 0, 0}, 7), 0);
    EXPECT_EQ(field_request.camera_height_offset, -20);
    EXPECT_EQ(field_request.camera_tween_kind, 0);
    EXPECT_EQ(field_request.camera_tween_step, 0);
    EXPECT_EQ(field_request.camera_tween_frames, 0);
    EXPECT_EQ(field_request.camera_tween_start, 0);
    EXPECT_EQ(field_request.camera_tween_target, 0);

    // Kind 2 from bank 1 word 2, over 0x0110 frames (the low byte is kept); it yields.
    set_bank_word(1, 2, 40);
    EXPECT_EQ(run({0x6A, 0x20, 0x02, 0x00, 0x10, 0x01, 2}, 7), 1);
    EXPECT_EQ(field_request.camera_tween_start, -20);
    EXPECT_EQ(field_request.camera_tween_target, 40);
    EXPECT_EQ(field_request.camera_tween_frames, 0x10);
    EXPECT_EQ(field_request.camera_tween_kind, 2);
    EXPECT_EQ(field_request.camera_tween_step, 0);
    EXPECT_EQ(field_request.camera_height_offset, -20);

    // No frames at all: a linear tween is still started; the camera reaches its target
    // in its first step.
    EXPECT_EQ(run({0x6A, 0x00, 0x05, 0x00, 0x00, 0x00, 1}, 7), 1);
    EXPECT_EQ(field_request.camera_tween_frames, 0);
    EXPECT_EQ(field_request.camera_tween_kind, 1);
}

TEST_F(FieldStateOps, ShakeSwitchesEachAxisByItsFlagBit) {
    // Both axes: horizontal amplitude 8, speed 2; vertical amplitude from bank 1 byte 1.
    bank(1, 1) = 12;
    EXPECT_EQ(run({0x5E, 0x00, 0x10, 3, 8, 2, 1, 4}, 8), 0);
    EXPECT_EQ(field_request.shake[0].on, 1);
    EXPECT_EQ(field_request.shake[0].amplitude, 8);
    EXPECT_EQ(field_request.shake[0].speed, 2);
    EXPECT_EQ(field_request.shake[1].on, 1);
    EXPECT_EQ(field_request.shake[1].amplitude, 12);
    EXPECT_EQ(field_request.shake[1].speed, 4);
    // Only the vertical: the horizontal goes off and keeps its words.
    EXPECT_EQ(run({0x5E, 0x00, 0x00, 2, 9, 9, 6, 1}, 8), 0);
    EXPECT_EQ(field_request.shake[0].on, 0);
    EXPECT_EQ(field_request.shake[0].amplitude, 8);
    EXPECT_EQ(field_request.shake[1].amplitude, 6);
}

TEST_F(FieldStateOps, ShakeWithSpeedZeroSwingsWithoutDividing) {
    EXPECT_EQ(run({0x5E, 0x00, 0x00, 1, 100, 0, 0, 0}, 8), 0);
    for (int frame = 0; frame < 10; frame++) {
        update_shake(&field_request.shake[0]);
        EXPECT_LE(field_request.shake[0].value, 100);
        EXPECT_GE(field_request.shake[0].value, -100);
    }
}

TEST_F(FieldStateOps, PlainsDepthAndScrollByWhich) {
    EXPECT_EQ(run({0x2C, 0x00, 2, 0x9C, 0xFF}, 5), 0);
    EXPECT_EQ(field_request.lower_plain_depth, -100);
    EXPECT_EQ(run({0x2C, 0x00, 3, 0x10, 0x00}, 5), 0);
    EXPECT_EQ(field_request.upper_plain_depth, 16);
    EXPECT_EQ(run({0x2C, 0x00, 1, 0x20, 0x00}, 5), 0);
    EXPECT_EQ(field_request.lower_plain_depth, -100);
    EXPECT_EQ(field_request.upper_plain_depth, 16);

    set_temp_word(4, 0xFFFE);
    EXPECT_EQ(run({0x2D, 0x06, 2, 0x03, 0x00, 4, 0}, 7), 0);
    EXPECT_EQ(run({0x2D, 0x00, 3, 0x05, 0x00, 0xF9, 0xFF}, 7), 0);
    EXPECT_EQ(run({0x2D, 0x00, 4, 0x01, 0x00, 0x01, 0x00}, 7), 0);
    const int16_t want[4] = {3, -2, 5, -7};
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(field_request.plain_scroll_speed[k], want[k]) << k;
}

// --- battle, menu and encounters -------------------------------------------------------------

TEST_F(FieldStateOps, BattleMenuAndEncounterSwitches) {
    EXPECT_EQ(run({0x72, 0x90, 0x01}, 3), 0);
    EXPECT_EQ(field_request.battle_options, 0x90);
    EXPECT_EQ(field_request.battle_flags, 1);
    EXPECT_EQ(run({0x22, 0x10, 0x01, 0x04, 0xAA}, 5), 0);
    EXPECT_EQ(field_request.battle_options, 0x0110);
    EXPECT_EQ(field_request.battle_flags, 4);

    battle_flag_word = 0x00010005;
    EXPECT_EQ(run({0x23, 0x02, 0x08}, 3), 0);
    EXPECT_EQ(bank_word(1, 8), 0x0005);

    EXPECT_EQ(run({0x4A, 0x01}, 2), 0);
    EXPECT_EQ(field_request.menu_lock, 1);
    EXPECT_EQ(run({0x4B, 0x01}, 2), 0);
    EXPECT_EQ(field_request.encounter_set, 1);

    field_request.prev_map = 0x0203;
    EXPECT_EQ(run({0x6E, 0x06, 0x10}, 3), 0);
    EXPECT_EQ(temp_word(0x10), 0x0203);
}

// --- walkmesh, map and clock -----------------------------------------------------------------

TEST_F(FieldStateOps, TriangleLockSetsAndClearsOneBit) {
    EXPECT_EQ(run({0x6D, 9, 0, 1}, 4), 0);
    EXPECT_EQ(field_request.triangle_lock_bits[1], 0x02);
    EXPECT_EQ(run({0x6D, 0xFF, 0x01, 7}, 4), 0); // 511: the last bit
    EXPECT_EQ(field_request.triangle_lock_bits[63], 0x80);
    EXPECT_EQ(run({0x6D, 9, 0, 0}, 4), 0);
    EXPECT_EQ(field_request.triangle_lock_bits[1], 0x00);

    // 512 and above are past the lock bits.
    const field_request_record before = field_request;
    const std::string text = capture_debug([&] {
        EXPECT_EQ(run({0x6D, 0x00, 0x02, 1}, 4), 0);
        EXPECT_EQ(run({0x6D, 0xFF, 0xFF, 1}, 4), 0);
    });
    EXPECT_NE(text.find("triangle 512"), std::string::npos) << text;
    EXPECT_NE(text.find("triangle 65535"), std::string::npos) << text;
    EXPECT_EQ(std::memcmp(before.triangle_lock_bits, field_request.triangle_lock_bits,
                          sizeof before.triangle_lock_bits),
              0);
}

TEST_F(FieldStateOps, CountdownIsSetInSeconds) {
    EXPECT_EQ(run({0x38, 0x00, 0x00, 1, 2, 3}, 6), 0);
    EXPECT_EQ(gs_countdown_seconds(), 3723);
    // Seconds through the low nibble of the second bank byte.
    bank(1, 9) = 59;
    EXPECT_EQ(run({0x38, 0x00, 0x01, 255, 59, 9}, 6), 0);
    EXPECT_EQ(gs_countdown_seconds(), 255 * 3600 + 59 * 60 + 59);
}

TEST_F(FieldStateOps, SineAndCosineScaleAndShift) {
    const struct {
        uint8_t op;
        int16_t angle, scale, add;
        int16_t want;
    } cases[] = {
        {0xD4, 1024, 100, 0, 100},  // a quarter turn
        {0xD4, 0, 100, 0, 0},       //
        {0xD4, 3072, 100, 0, -100}, // the shift keeps the sign
        {0xD4, 1024, 1, 0, 1},      //
        {0xD4, 0, 1, -1, -1},       // (0 - 1) >> 12
        {0xD5, 0, 100, 0, 100},     //
        {0xD5, 2048, 100, 0, -100}, //
        {0xD5, 0, 2, 4096, 3},      // (8192 + 4096) >> 12
        {0xD5, -4096, 100, 0, 100}, // a full turn back
    };
    for (const auto &c : cases) {
        const uint16_t a = uint16_t(c.angle), s = uint16_t(c.scale), d = uint16_t(c.add);
        EXPECT_EQ(run({c.op, 0x00, 0x02, uint8_t(a), uint8_t(a >> 8), uint8_t(s), uint8_t(s >> 8),
                       uint8_t(d), uint8_t(d >> 8), 20},
                      10),
                  0);
        EXPECT_EQ(int16_t(bank_word(1, 20)), c.want)
            << std::hex << int(c.op) << std::dec << " " << c.angle << " " << c.add;
    }
    // The angle from a variable.
    set_bank_word(1, 2, 1024);
    EXPECT_EQ(run({0xD4, 0x20, 0x02, 2, 0, 50, 0, 0, 0, 20}, 10), 0);
    EXPECT_EQ(bank_word(1, 20), 50);
}

TEST_F(FieldStateOps, MusicPlayingAndTheSpareValues) {
    bank(1, 5) = 7;
    EXPECT_EQ(run({0xFE, 0x01, 0x05}, 3), 0);
    EXPECT_EQ(bank(1, 5), 0); // no music streams in the tests

    set_bank_word(1, 10, 0xFFFF);
    bank(1, 12) = 0xFF;
    EXPECT_EQ(run({0xF7, 0x21, 10, 12}, 4), 0);
    EXPECT_EQ(bank_word(1, 10), 0);
    EXPECT_EQ(bank(1, 12), 0);
}

// --- the special opcode ----------------------------------------------------------------------

TEST_F(FieldStateOps, SpecialSwitchesAndMessageSpeed) {
    EXPECT_EQ(run({0x0F, 0xF5, 1}, 3), 0);
    EXPECT_EQ(event_vars.marker_hidden, 1);
    EXPECT_EQ(run({0x0F, 0xFB, 2}, 3), 0);
    EXPECT_EQ(battle_music_off, 2);
    EXPECT_EQ(run({0x0F, 0xFC, 3}, 3), 0);
    EXPECT_EQ(event_vars.movie_skip, 3);

    // F8 stores 255 - value; F7 reads 255 - the option back.
    bank(1, 4) = 55;
    EXPECT_EQ(run({0x0F, 0xF8, 0x01, 4}, 4), 0);
    EXPECT_EQ(gs_message_speed(), 200);
    EXPECT_EQ(run({0x0F, 0xF8, 0x00, 0}, 4), 0);
    EXPECT_EQ(gs_message_speed(), 255);
    EXPECT_EQ(run({0x0F, 0xF7, 0x05, 9}, 4), 0);
    EXPECT_EQ(script_temp_bank[9], 0);

    // Any sub-operation below F5 only steps over itself.
    const field_request_record before = field_request;
    EXPECT_EQ(run({0x0F, 0x10, 0xF5, 0xF5}, 2), 0);
    EXPECT_EQ(run({0x0F, 0xF4, 0xF5, 0xF5}, 2), 0);
    EXPECT_EQ(std::memcmp(&before, &field_request, sizeof before), 0);
}

TEST_F(FieldStateOps, SpecialCopiesANameIntoTheBankItsNibbleNames) {
    uint8_t *name = character_name(2);
    ASSERT_NE(name, nullptr);
    const uint8_t kale[CR_NAME_SIZE] = {0x2B, 0x41, 0x4C, 0x45, 0xFF, 1, 2, 3, 4, 5, 6, 7};
    std::memcpy(name, kale, sizeof kale);

    const struct {
        uint8_t nibble;
        int32_t bank;
    } banks[] = {{3, 2}, {11, 3}, {13, 4}, {15, 5}, {1, 1}, {0, 1}, {4, 1}};
    for (const auto &b : banks) {
        game_state_clear();
        std::memcpy(character_name(2), kale, sizeof kale);
        EXPECT_EQ(run({0x0F, 0xF6, b.nibble, 2, 0xAA, 3}, 6), 0);
        EXPECT_EQ(bank(b.bank, 0), 0x2B) << int(b.nibble);
        EXPECT_EQ(bank(b.bank, 2), 0x4C) << int(b.nibble);
        EXPECT_EQ(bank(b.bank, 3), 0xFF) << int(b.nibble);
    }
    // The character through a variable (the high nibble): bank 1 byte 40 = 2.
    game_state_clear();
    std::memcpy(character_name(2), kale, sizeof kale);
    bank(1, 40) = 2;
    EXPECT_EQ(run({0x0F, 0xF6, 0x1B, 40, 0, 2}, 6), 0);
    EXPECT_EQ(bank(3, 0), 0x2B);
    EXPECT_EQ(bank(3, 1), 0x41);
    EXPECT_EQ(bank(3, 2), 0xFF);

    // A count past the name field stops at its end; an unknown character copies nothing.
    std::memset(game_state + GS_SCRIPT_BANKS, 0x77, SCRIPT_BANK_SIZE);
    EXPECT_EQ(run({0x0F, 0xF6, 0x00, 2, 0, 200}, 6), 0);
    EXPECT_EQ(std::memcmp(&bank(1, 0), kale, sizeof kale), 0);
    EXPECT_EQ(bank(1, CR_NAME_SIZE), 0xFF);
    EXPECT_EQ(bank(1, CR_NAME_SIZE + 1), 0x77);
    std::memset(game_state + GS_SCRIPT_BANKS, 0x77, SCRIPT_BANK_SIZE);
    capture_debug([&] { EXPECT_EQ(run({0x0F, 0xF6, 0x00, 200, 0, 3}, 6), 0); });
    EXPECT_EQ(bank(1, 0), 0x77);
}

TEST_F(FieldStateOps, SpecialFillsAndEmptiesTheStores) {
    std::memset(game_state + GS_INVENTORY, 0xFF, INVENTORY_COUNT * 2);
    std::memset(game_state + GS_ORB_STOCK, 0xFF, ORB_STOCK_COUNT * 4);
    EXPECT_EQ(run({0x0F, 0xFA}, 2), 0);
    EXPECT_EQ(inventory_find(0) & 0x1FF, 0);
    EXPECT_EQ(inventory_entry_count(inventory_find(0)), 99);
    // The 320 entries hold items 0-319; the rest find the inventory full.
    EXPECT_EQ(inventory_entry_count(inventory_find(319)), 99);
    EXPECT_EQ(inventory_find(320), INVENTORY_EMPTY);
    EXPECT_EQ(run({0x0F, 0xFF}, 2), 0);
    for (int32_t i = 0; i < INVENTORY_COUNT; i++)
        EXPECT_EQ(gs_get_u16(GS_INVENTORY + 2 * i), INVENTORY_EMPTY) << i;

    EXPECT_EQ(run({0x0F, 0xF9}, 2), 0);
    // Every orb id 0-79 is in the stock, with no growth points.
    for (uint32_t orb = 0; orb < 80; orb++) {
        bool found = false;
        for (int32_t i = 0; i < ORB_STOCK_COUNT && !found; i++)
            found = orb_stock_get(i) == orb;
        EXPECT_TRUE(found) << orb;
    }
}

TEST_F(FieldStateOps, SpecialNewGameStateAndNameFromText) {
    bank(2, 9) = 5;
    EXPECT_EQ(run({0x0F, 0xFE}, 2), 0);
    EXPECT_EQ(bank(2, 9), 0); // the field party of a new game
    EXPECT_EQ(bank(4, 104), 255);

    // FD: character 1's name becomes text 2.
    EXPECT_EQ(run({0x0F, 0xFD, 1, 2}, 4), 0);
    const uint8_t kale[] = {0x2B, 0x41, 0x4C, 0x45, 0xFF};
    EXPECT_EQ(std::memcmp(character_name(1), kale, sizeof kale), 0);
}

} // namespace
