// The game's sound command entry point: command codes to effect, channel and music
// operations, with the kind of the last music deciding between streamed music and MIDI.
#include "dbg/dbg.h"
#include "sound/sound.h"

int32_t music_kind;

// The MIDI module's operations. Until it is linked in, these stand-ins keep the one
// effect the streamed music depends on: a MIDI stop stops the streamed music.
__attribute__((weak)) void midi_stop(void) {
    sound_stop_music();
}
__attribute__((weak)) int midi_pause(void) {
    return 1;
}
__attribute__((weak)) int midi_restart(void) {
    return 1;
}
__attribute__((weak)) void midi_set_volume(int32_t volume) {}
__attribute__((weak)) void midi_set_tempo(int32_t tempo) {}

int32_t music_kind_of(int32_t music_id) {
    switch (music_id) {
    case 7:
    case 15:
    case 65:
    case 81:
    case 88:
    case 97:
        return 0;
    default:
        return 1;
    }
}

static void music_resume(void) {
    if (music_kind == 0) {
        sound_resume_music();
    } else {
        midi_restart();
    }
}

static void music_pause(void) {
    if (music_kind == 0) {
        sound_pause_music();
    } else {
        midi_pause();
    }
}

static int32_t byte(int32_t value) {
    return uint8_t(value);
}

int SoundAccessSection(int32_t code, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    uint16_t op = uint16_t(code);
    if (op < 16 || op > 241) return 0;
    switch (op) {
    case 16:
    case 20:
    case 24:
    case 25:
        if (a < 1 || a > SOUND_MUSIC_COUNT) return 0;
        music_kind = music_kind_of(a);
        if (music_kind == 0) midi_stop();
        sound_play_music(a);
        return 1;
    case 21:
        debug_print("!!!!SADNESS!!!!  ACCESS.CPP::SOUND_SIDE_SWITCH");
        return 0;
    case 32:
    case 36:
        sound_play_multi(byte(a), b, 0, 0, 0);
        return 1;
    case 33:
    case 37:
        sound_play_multi(byte(a), b, c, 0, 0);
        return 1;
    case 34:
    case 38:
        sound_play_multi(byte(a), b, c, d, 0);
        return 1;
    case 35:
    case 39:
        sound_play_multi(byte(a), b, c, d, e);
        return 1;
    case 40:
    case 41:
    case 42:
    case 43:
        sound_play(byte(a), b, op - 39);
        return 1;
    case 48:
        sound_play_ui(a);
        return 1;
    case 152:
        sound_resume_effects();
        music_resume();
        return 1;
    case 153:
        sound_pause_effects();
        music_pause();
        return 1;
    case 154:
        music_resume();
        return 1;
    case 155:
        music_pause();
        return 1;
    case 156:
        sound_resume_effects();
        return 1;
    case 157:
        sound_pause_effects();
        return 1;
    case 160:
    case 161:
    case 162:
    case 163:
        sound_set_volume(byte(a), op - 159);
        return 1;
    case 164:
    case 165:
    case 166:
    case 167:
        sound_fade_volume(byte(b), op - 163, byte(a));
        return 1;
    case 168:
    case 169:
    case 170:
    case 171:
        sound_set_pan(byte(a), op - 167);
        return 1;
    case 172:
    case 173:
    case 174:
    case 175:
        sound_fade_pan(byte(b), op - 171, byte(a));
        return 1;
    case 176:
    case 177:
    case 178:
    case 179:
        sound_set_pitch(int8_t(a), op - 175);
        return 1;
    case 180:
    case 181:
    case 182:
    case 183:
        sound_fade_pitch(int8_t(b), op - 179, byte(a));
        return 1;
    case 184:
        sound_set_volume_all(byte(a));
        return 1;
    case 185:
        sound_fade_volume_all(byte(b), byte(a));
        return 1;
    case 186:
        sound_set_pan_all(byte(a));
        return 1;
    case 187:
        sound_fade_pan_all(byte(b), byte(a));
        return 1;
    case 188:
        sound_set_pitch_all(int8_t(a));
        return 1;
    case 189:
        sound_fade_pitch_all(int8_t(b), byte(a));
        return 1;
    case 192:
    case 193:
        if (music_kind == 1) midi_set_volume(a);
        return 1;
    case 194:
        if (music_kind == 1) midi_set_volume(byte(c));
        return 0;
    case 208:
    case 209:
    case 216:
    case 217:
        if (music_kind == 1) midi_set_tempo(int8_t(a));
        return 0;
    case 210:
    case 218:
        if (music_kind == 1) midi_set_tempo(int8_t(c));
        return 0;
    case 240:
        sound_stop_music();
        midi_stop();
        return 1;
    case 241:
        sound_stop_effects();
        return 1;
    default:
        return 0;
    }
}
