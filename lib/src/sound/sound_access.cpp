// The game's sound command entry point: command codes to effect, channel and music
// operations, with the kind of the last music deciding between streamed music and MIDI.
#include "dbg/dbg.h"
#include "sound/midi1.h"
#include "sound/sound.h"

// Unpacks one numbered command with up to five arguments and passes it to the effect, channel or
// music functions. The low 16 bits of the code pick the case; where four codes in a row stand for
// channels 1 to 4, the offset from the first gives the channel. An accepted music change sets
// music_kind, which sends later pause and resume commands to streamed music (0) or MIDI (1) and
// lets volume and tempo through only for MIDI. It starts at 0, the streamed side.
int32_t music_kind;

// The listed ids are streamed music (0). Any other number counts as MIDI (1), even one out of
// range, so the range is checked before the call.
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

// Keeps the low 8 bits: 300 becomes 44 and -1 becomes 255. The volume and pan setters then refuse
// values above 127 rather than clamp them.
static int32_t byte(int32_t value) {
    return uint8_t(value);
}

int SoundAccessSection(int32_t code, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    uint16_t op = uint16_t(code);
    // A new command code must lie between these two bounds, or it is dropped here before the
    // switch sees it.
    if (op < SOUND_CHANGE || op > SOUND_EFFECTS_STOP) return 0;
    switch (op) {
    case SOUND_CHANGE:
    case SOUND_CHANGE_20:
    case SOUND_CHANGE_24:
    case SOUND_CHANGE_25:
        if (a < 1 || a > SOUND_MUSIC_COUNT) return 0;
        music_kind = music_kind_of(a);
        // MIDI is stopped here only when streamed music takes over, so that the two do not sound
        // together.
        if (music_kind == 0) midi_stop();
        sound_play_music(a);
        return 1;
    case SOUND_FAIL:
        debug_print("!!!!SADNESS!!!!  ACCESS.CPP::SOUND_SIDE_SWITCH");
        return 0;
    case SOUND_PLAY_MULTI1:
    case SOUND_PLAY_MULTI1_B:
        // The zeros matter: without a second id sound_play_multi streams the effect, while two or
        // more ids go to channels.
        sound_play_multi(byte(a), b, 0, 0, 0);
        return 1;
    case SOUND_PLAY_MULTI2:
    case SOUND_PLAY_MULTI2_B:
        sound_play_multi(byte(a), b, c, 0, 0);
        return 1;
    case SOUND_PLAY_MULTI3:
    case SOUND_PLAY_MULTI3_B:
        sound_play_multi(byte(a), b, c, d, 0);
        return 1;
    case SOUND_PLAY_MULTI4:
    case SOUND_PLAY_MULTI4_B:
        sound_play_multi(byte(a), b, c, d, e);
        return 1;
    case SOUND_PLAY_CH:
    case SOUND_PLAY_CH + 1:
    case SOUND_PLAY_CH + 2:
    case SOUND_PLAY_CH + 3:
        // An id of 0 is not reported to the observer but still reaches sound_play, where it stops
        // the channel's buffer.
        if (sound_play_observer && b) sound_play_observer(b);
        sound_play(byte(a), b, op - SOUND_PLAY_CH + 1);
        return 1;
    case SOUND_PLAY_UI:
        sound_play_ui(a);
        return 1;
    case SOUND_RESUME_ALL:
        sound_resume_effects();
        music_resume();
        return 1;
    case SOUND_PAUSE_ALL:
        sound_pause_effects();
        music_pause();
        return 1;
    case SOUND_RESUME_MUSIC:
        music_resume();
        return 1;
    case SOUND_PAUSE_MUSIC:
        music_pause();
        return 1;
    case SOUND_RESUME_EFFECTS:
        sound_resume_effects();
        return 1;
    case SOUND_PAUSE_EFFECTS:
        sound_pause_effects();
        return 1;
    case SOUND_VOLUME_CH:
    case SOUND_VOLUME_CH + 1:
    case SOUND_VOLUME_CH + 2:
    case SOUND_VOLUME_CH + 3:
        sound_set_volume(byte(a), op - SOUND_VOLUME_CH + 1);
        return 1;
    case SOUND_VOLUME_FADE_CH:
    case SOUND_VOLUME_FADE_CH + 1:
    case SOUND_VOLUME_FADE_CH + 2:
    case SOUND_VOLUME_FADE_CH + 3:
        // In the fade commands b is the target and a the length in frames, at most 255 after the
        // cut to a byte.
        sound_fade_volume(byte(b), op - SOUND_VOLUME_FADE_CH + 1, byte(a));
        return 1;
    case SOUND_PAN_CH:
    case SOUND_PAN_CH + 1:
    case SOUND_PAN_CH + 2:
    case SOUND_PAN_CH + 3:
        sound_set_pan(byte(a), op - SOUND_PAN_CH + 1);
        return 1;
    case SOUND_PAN_FADE_CH:
    case SOUND_PAN_FADE_CH + 1:
    case SOUND_PAN_FADE_CH + 2:
    case SOUND_PAN_FADE_CH + 3:
        sound_fade_pan(byte(b), op - SOUND_PAN_FADE_CH + 1, byte(a));
        return 1;
    case SOUND_PITCH_CH:
    case SOUND_PITCH_CH + 1:
    case SOUND_PITCH_CH + 2:
    case SOUND_PITCH_CH + 3:
        sound_set_pitch(int8_t(a), op - SOUND_PITCH_CH + 1);
        return 1;
    case SOUND_PITCH_FADE_CH:
    case SOUND_PITCH_FADE_CH + 1:
    case SOUND_PITCH_FADE_CH + 2:
    case SOUND_PITCH_FADE_CH + 3:
        sound_fade_pitch(int8_t(b), op - SOUND_PITCH_FADE_CH + 1, byte(a));
        return 1;
    case SOUND_VOLUME_ALL:
        sound_set_volume_all(byte(a));
        return 1;
    case SOUND_VOLUME_FADE_ALL:
        sound_fade_volume_all(byte(b), byte(a));
        return 1;
    case SOUND_PAN_ALL:
        sound_set_pan_all(byte(a));
        return 1;
    case SOUND_PAN_FADE_ALL:
        sound_fade_pan_all(byte(b), byte(a));
        return 1;
    case SOUND_PITCH_ALL:
        sound_set_pitch_all(int8_t(a));
        return 1;
    case SOUND_PITCH_FADE_ALL:
        sound_fade_pitch_all(int8_t(b), byte(a));
        return 1;
    case SOUND_MUSIC_VOLUME:
    case SOUND_MUSIC_VOLUME_FADE:
        if (music_kind == 1) midi_set_volume(a);
        return 1;
    case SOUND_MUSIC_VOLUME_C:
        if (music_kind == 1) midi_set_volume(byte(c));
        // The result is 0 even when the value was applied, unlike the volume codes above, so 0
        // does not always mean a refused command.
        return 0;
    case SOUND_MUSIC_TEMPO:
    case SOUND_MUSIC_TEMPO_FADE:
    case SOUND_MUSIC_212 + 4:
    case SOUND_MUSIC_212 + 5:
        if (music_kind == 1) midi_set_tempo(int8_t(a));
        return 0;
    case SOUND_MUSIC_TEMPO_C:
    case SOUND_MUSIC_212 + 6:
        if (music_kind == 1) midi_set_tempo(int8_t(c));
        return 0;
    case SOUND_MUSIC_STOP:
        // Both kinds are stopped whatever music_kind says, and music_kind keeps its value.
        sound_stop_music();
        midi_stop();
        return 1;
    case SOUND_EFFECTS_STOP:
        sound_stop_effects();
        return 1;
    default:
        return 0;
    }
}
