// Music by slot, user-interface sounds and the looping effect.
#include "wm/module/wm_sound.h"

#include "dbg/dbg.h"
#include "sound/midi1.h"
#include "sound/sound.h"
#include "wm/draw/wm_regions.h"

namespace {

constexpr uint8_t LIST_1[] = {13, 51, 47, 7, 44};
constexpr uint8_t LIST_2[] = {71, 51, 47, 7, 44, 70, 72};
constexpr uint8_t LIST_3[] = {85, 0, 0, 7};
constexpr uint8_t LIST_4[] = {77, 0, 0, 7};

struct music_list {
    const uint8_t *numbers;
    int32_t count;
};

music_list list = {LIST_1, 5};
int32_t enabled;
int32_t current_slot;
int32_t previous_slot;
int32_t volume = 127;
int32_t looping;

constexpr int32_t CODE_FIRST = SOUND_CHANGE_24, CODE_LEAVING_FIRST = SOUND_CHANGE_20,
                  CODE_OTHER = SOUND_CHANGE;

} // namespace

// No caller: the load chooses the music list and replays the current slot instead.
void wm_music_reset(void) {
    enabled = 0;
    current_slot = previous_slot = 0;
    looping = 0;
}

void wm_music_choose_list(int32_t n) {
    if (n == 0 || n == 9)
        list = {LIST_1, int32_t(sizeof LIST_1)};
    else if (n == 11)
        list = {LIST_3, int32_t(sizeof LIST_3)};
    else if (n == 12)
        list = {LIST_4, int32_t(sizeof LIST_4)};
    else
        list = {LIST_2, int32_t(sizeof LIST_2)};
}

void wm_music_enable(int32_t flag) {
    enabled = flag != 0;
}
// Getters with no caller; the sound steps read the module's own words.
int32_t wm_music_enabled(void) {
    return enabled;
}
int32_t wm_music_slot(void) {
    return current_slot;
}
int32_t wm_music_previous_slot(void) {
    return previous_slot;
}

int32_t wm_music_number(int32_t slot) {
    return slot >= 1 && slot <= list.count ? list.numbers[slot - 1] : 0;
}

void wm_play_music(int32_t slot) {
    // Slot 0 names no music: a script allows changes with it and plays nothing.
    if (!enabled || slot == 0) return;
    // A slot from a script outside the list would read past it.
    if (slot < 1 || slot > WM_MUSIC_SLOTS) {
        debug_printf("ERROR: WORLD MAP MUSIC SLOT %d OUTSIDE 1-%d\n", slot, WM_MUSIC_SLOTS);
        return;
    }
    const int32_t code = slot == 1           ? CODE_FIRST
                         : current_slot == 1 ? CODE_LEAVING_FIRST
                                             : CODE_OTHER;
    SoundAccessSection(code, wm_music_number(slot), 4, 0, 0, 0);
    previous_slot = current_slot;
    current_slot = slot;
}

void wm_replay_music(void) {
    if (current_slot) wm_play_music(current_slot);
}

void wm_play_ui_sound(int32_t id) {
    sound_play_ui(id);
    if (id == 11) wm_flash();
}

void wm_stop_sounds(void) {
    sound_stop_effects();
    sound_set_pitch_all(0);
    looping = 0;
}

void wm_set_music_volume(int32_t v) {
    volume = v < 0 ? 0 : v > 127 ? 127 : v;
    midi_set_volume(volume);
}
// No caller; the volume goes to the MIDI layer when it is set.
int32_t wm_music_volume(void) {
    return volume;
}

void wm_fade_sound_pitch(int32_t frames, int32_t target) {
    sound_fade_pitch_all(target, frames);
}

int32_t wm_loop_effect(int32_t n) {
    if (n > looping) {
        sound_play(64, n, 1);
        looping = n;
        return n;
    }
    if (looping != 0 && n == -looping) {
        sound_stop_effects();
        looping = 0;
        return 0;
    }
    return -looping;
}
