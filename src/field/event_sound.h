// The sound command block of the event scripts: the music and sound opcodes fill it and
// pass it to the game's sound command entry point; the field's resume step replays the
// map music through it.
#pragma once

#include <cstdint>

#include "sound/sound.h" // the command codes

constexpr int32_t EVENT_SOUND_VALUES = 5;

struct event_sound_command_block {
    uint16_t code;
    int32_t value[EVENT_SOUND_VALUES]; // a-e
};
extern event_sound_command_block event_sound_block;

// The entry point the block is passed to: the game's sound commands unless replaced
// (tests record the commands through it).
using event_sound_sink = int (*)(int32_t code, int32_t a, int32_t b, int32_t c, int32_t d,
                                 int32_t e);
extern event_sound_sink event_sound_entry;

// Clears the block, fills it with the command and its values and passes it on: 1 handled,
// 0 refused.
int event_sound_command(uint16_t code, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
