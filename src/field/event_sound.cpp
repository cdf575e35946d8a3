// The sound and music opcodes. A music opcode names an event data block whose byte at
// offset 4 is the music number plus one, so the scripts of one map share a music choice;
// the opcodes also record the map's field and battle music in the field request.
#include "field/event.h"
#include "field/event_sound.h"
#include "graphics/dx_dbg.h"
#include "sound/sound.h"

event_sound_command_block event_sound_block;
event_sound_sink event_sound_entry = SoundAccessSection;

namespace {

constexpr uint32_t MUSIC_BYTE = 4; // offset of the music byte in its data block

void clear_block(uint16_t code) {
    event_sound_block.code = code;
    for (int32_t &v : event_sound_block.value)
        v = 0;
}

int pass_block(void) {
    const int32_t *v = event_sound_block.value;
    return event_sound_entry(event_sound_block.code, v[0], v[1], v[2], v[3], v[4]);
}

// The music number of the data block named at position 1: 1 and the number, or 0 with
// a debug line when the block does not exist or lies outside the section.
int block_music(int32_t *music) {
    uint8_t block = event_operand(1);
    if (block >= event_file.block_count) {
        debug_printf("event: music block %u of %u does not exist\n", unsigned(block),
                     unsigned(event_file.block_count));
        return 0;
    }
    uint32_t at = get_event_block_offset(block) + MUSIC_BYTE;
    if (at >= event_file.size) {
        debug_printf("event: music block %u lies outside the event section\n", unsigned(block));
        return 0;
    }
    *music = int32_t(event_section_byte(at)) - 1;
    return 1;
}

// F0, F3, F4 and FD: play the block's music with a command and record it as the map's
// field music, unless the music lock is set.
void play_block_music(uint16_t code, int32_t b, int32_t c) {
    clear_block(code);
    int32_t music;
    if (event_vars.music_lock || !block_music(&music)) return;
    event_sound_block.value[0] = music;
    event_sound_block.value[1] = b;
    event_sound_block.value[2] = c;
    field_request.field_music = uint32_t(music);
    pass_block();
}

template <uint16_t Code> int op_music_play(void) {
    play_block_music(Code, 0, 0);
    event_advance(2);
    return 0;
}

int op_music_command(void) {
    play_block_music(event_operand(3), int16_t(event_read_word(3, 4)),
                     int16_t(event_read_word(4, 6)));
    event_advance(8);
    return 0;
}

// F6 and FC record a music number without playing it; 0 while the music lock is set.
void record_music(uint32_t *slot) {
    int32_t music = 0;
    if (event_vars.music_lock) {
        *slot = 0;
    } else if (block_music(&music)) {
        *slot = uint32_t(music);
    }
}

int op_set_battle_music(void) {
    record_music(&field_request.battle_music);
    event_advance(2);
    return 0;
}

int op_set_field_music(void) {
    record_music(&field_request.field_music);
    event_advance(2);
    return 0;
}

int op_music_lock(void) {
    event_vars.music_lock = event_operand(1);
    event_advance(2);
    return 0;
}

int op_sound_effect(void) {
    clear_block(SOUND_PLAY_MULTI1);
    event_sound_block.value[0] = event_read_byte(2, 4);
    event_sound_block.value[1] = event_read_word(1, 2);
    pass_block();
    event_advance(5);
    return 0;
}

// F2 and DA: a command with five values; a is one byte (F2) or a word (DA), b-e words,
// all sign-extended from 16 bits.
template <bool WideA> int op_sound_command(void) {
    constexpr int32_t first = WideA ? 7 : 6; // position of b
    clear_block(event_operand(4));
    int32_t *v = event_sound_block.value;
    v[0] = WideA ? int32_t(int16_t(event_read_word(1, 5))) : int32_t(event_read_byte(1, 5));
    v[1] = int16_t(event_read_word(2, first));
    v[2] = int16_t(event_read_word(3, first + 2));
    v[3] = int16_t(event_read_word(4, first + 4));
    v[4] = int16_t(event_read_word(6, first + 6));
    pass_block();
    event_advance(WideA ? 15 : 14);
    return 0;
}

} // namespace

int event_sound_command(uint16_t code, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    clear_block(code);
    int32_t *v = event_sound_block.value;
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = d;
    v[4] = e;
    return pass_block();
}

void event_install_sound_ops(event_handler *table) {
    table[0xF0] = op_music_play<SOUND_CHANGE>;
    table[0xF1] = op_sound_effect;
    table[0xF2] = op_sound_command<false>;
    table[0xF3] = op_music_play<SOUND_CHANGE_20>;
    table[0xF4] = op_music_play<SOUND_FAIL>;
    table[0xF5] = op_music_lock;
    table[0xF6] = op_set_battle_music;
    table[0xFC] = op_set_field_music;
    table[0xFD] = op_music_command;
    table[0xDA] = op_sound_command<true>;
}
