// The sound and music opcodes: every command they pass on is recorded, then handed to
// the real sound entry point for its answer (sound is off here, so nothing plays).
#include <string>
#include <vector>

#include "field/event_sound.h"
#include "ops_fixture.h"
#include "sound/sound.h"
#include "support/capture.h"

using namespace ops_test;

namespace {

struct sound_call {
    int32_t code, a, b, c, d, e;
    int result;
    bool operator==(const sound_call &o) const {
        return code == o.code && a == o.a && b == o.b && c == o.c && d == o.d && e == o.e &&
               result == o.result;
    }
};

std::vector<sound_call> calls;

int record_sound(int32_t code, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    int result = SoundAccessSection(code, a, b, c, d, e);
    calls.push_back({code, a, b, c, d, e, result});
    return result;
}

void PrintTo(const sound_call &s, std::ostream *os) {
    *os << "(" << s.code << ", " << s.a << ", " << s.b << ", " << s.c << ", " << s.d << ", " << s.e
        << ") -> " << s.result;
}

class Sound : public ops_fixture {
  protected:
    int32_t music_9 = 0; // a block whose music byte is 9: music 8
    int32_t music_1 = 0; // music byte 1: music 0

    void SetUp() override {
        ops_fixture::SetUp();
        calls.clear();
        event_sound_entry = record_sound;
        event_sound_block = {};
        music_9 = block(0x300, {0xAA, 0xAA, 0xAA, 0xAA, 9});
        music_1 = block(0x310, {0, 0, 0, 0, 1});
    }
    void TearDown() override { event_sound_entry = SoundAccessSection; }
};

TEST_F(Sound, MusicOpcodesPlayTheBlocksMusicAndRecordIt) {
    code({0xF0, uint8_t(music_9), 0xF3, uint8_t(music_9), 0xF4, uint8_t(music_9)});
    std::string text = capture_debug([&] {
        for (int32_t i = 0; i < 3; i++)
            EXPECT_EQ(step(), 0);
    });
    EXPECT_EQ(pc(), CODE + 6);
    EXPECT_EQ(calls, (std::vector<sound_call>{
                         {16, 8, 0, 0, 0, 0, 1}, {20, 8, 0, 0, 0, 0, 1}, {21, 8, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(field_request.field_music, 8u);
    EXPECT_NE(text.find("SOUND_SIDE_SWITCH"), std::string::npos) << text; // 21 is refused
}

TEST_F(Sound, MusicByteOneAsksForMusicZero) {
    field_request.field_music = 7;
    code({0xF0, uint8_t(music_1)});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(calls, (std::vector<sound_call>{{16, 0, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(field_request.field_music, 0u);
}

TEST_F(Sound, MusicCommandTakesBAndCFromItsOperands) {
    // FD: b from temporary word 4, c the literal -3, command 24.
    set_temp_word(4, 0xFFFE);
    code({0xFD, uint8_t(music_9), 0x60, 24, 4, 0, 0xFD, 0xFF});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 8);
    EXPECT_EQ(calls, (std::vector<sound_call>{{24, 8, -2, -3, 0, 0, 1}}));
    EXPECT_EQ(field_request.field_music, 8u);
}

TEST_F(Sound, MusicLockSilencesMusicButNotSoundEffects) {
    field_request.field_music = 5;
    field_request.battle_music = 6;
    event_sound_block.value[3] = 99;
    code({0xF5, 1, 0xF0, uint8_t(music_9), 0xFD, uint8_t(music_9), 0, 16, 1, 0, 2, 0});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(event_vars.music_lock, 1);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(step(), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(field_request.field_music, 5u);
    // The block is still cleared and given the opcode's command.
    EXPECT_EQ(event_sound_block.code, 16);
    EXPECT_EQ(event_sound_block.value[3], 0);

    // Recording opcodes record 0 under the lock.
    code({0xFC, uint8_t(music_9), 0xF6, uint8_t(music_9), 0xF1, 0x00, 0x2A, 0x00, 64});
    for (int32_t i = 0; i < 3; i++)
        EXPECT_EQ(step(), 0);
    EXPECT_EQ(field_request.field_music, 0u);
    EXPECT_EQ(field_request.battle_music, 0u);
    EXPECT_EQ(calls, (std::vector<sound_call>{{32, 64, 42, 0, 0, 0, 1}}));

    // Released, they record the block's music without playing it.
    code({0xF5, 0, 0xFC, uint8_t(music_9), 0xF6, uint8_t(music_1)});
    for (int32_t i = 0; i < 3; i++)
        EXPECT_EQ(step(), 0);
    EXPECT_EQ(field_request.field_music, 8u);
    EXPECT_EQ(field_request.battle_music, 0u);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Sound, MissingMusicBlockPlaysNothing) {
    field_request.field_music = 5;
    field_request.battle_music = 6;
    code({0xF0, 7, 0xFC, 7, 0xF6, 200});
    std::string text = capture_debug([&] {
        for (int32_t i = 0; i < 3; i++)
            EXPECT_EQ(step(), 0);
    });
    EXPECT_EQ(pc(), CODE + 6);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(field_request.field_music, 5u);
    EXPECT_EQ(field_request.battle_music, 6u);
    EXPECT_NE(text.find("music block 7"), std::string::npos) << text;
    EXPECT_NE(text.find("music block 200"), std::string::npos) << text;
}

TEST_F(Sound, MusicBlockPastTheSectionEndPlaysNothing) {
    event_file.size = 0x312; // block music_1's music byte lies at 0x314
    code({0xF0, uint8_t(music_1)});
    std::string text = capture_debug([&] { EXPECT_EQ(step(), 0); });
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(text.find("outside the event section"), std::string::npos) << text;
}

TEST_F(Sound, SoundEffectWithVariableOperands) {
    // F1: the effect from bank 1 word 20, the pan from temporary variable 3.
    set_bank_word(1, 20, 300);
    script_temp_bank[3] = 20;
    code({0xF1, 0x25, 20, 0, 3});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 5);
    EXPECT_EQ(calls, (std::vector<sound_call>{{32, 20, 300, 0, 0, 0, 1}}));
}

TEST_F(Sound, SoundCommandsFillFiveValues) {
    // F2: a from temporary variable 1 (8-bit), b literal, c from bank 2 word 6, d literal
    // -1, e from temporary word 2 (selector 6; selector 5 unused).
    script_temp_bank[1] = 0xC8;
    set_bank_word(2, 6, 0x8000);
    set_temp_word(2, 7);
    code({0xF2, 0x50, 0x40, 0x06, 160, 1, 0x34, 0x12, 6, 0, 0xFF, 0xFF, 2, 0});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 14);

    // DA: a 16-bit, all literals.
    code({0xDA, 0x00, 0x00, 0x00, 41, 0x34, 0x12, 2, 0, 3, 0, 4, 0, 0xFB, 0xFF});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 29);
    EXPECT_EQ(calls, (std::vector<sound_call>{{160, 0xC8, 0x1234, -32768, -1, 7, 1},
                                              {41, 0x1234, 2, 3, 4, -5, 1}}));
    EXPECT_EQ(event_sound_block.code, 41);
    EXPECT_EQ(event_sound_block.value[4], -5);
}

TEST_F(Sound, CommandEntryReplaysThroughTheBlock) {
    event_sound_block.value[4] = 3;
    EXPECT_EQ(event_sound_command(24, 12, 0, 0, 0, 0), 1);
    EXPECT_EQ(event_sound_block.code, 24);
    EXPECT_EQ(event_sound_block.value[0], 12);
    EXPECT_EQ(event_sound_block.value[4], 0);
    EXPECT_EQ(event_sound_command(24, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(calls.size(), 2u);
}

} // namespace
