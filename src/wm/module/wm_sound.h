// The world map's music by slot (a list of music numbers chosen by the file number),
// its user-interface sounds, one looping effect and the pitch and volume of its sound.
#pragma once

#include <cstdint>

constexpr int32_t WM_MUSIC_SLOTS = 8;

// The music list of a file number; music off, no slot current.
void wm_music_reset(void);
void wm_music_choose_list(int32_t file_number);
void wm_music_enable(int32_t flag);
int32_t wm_music_enabled(void);
// The current slot (0 none) and the one before it.
int32_t wm_music_slot(void);
int32_t wm_music_previous_slot(void);
// The music number of a slot of the current list; 0 for none or a slot outside 1-8.
int32_t wm_music_number(int32_t slot);
void wm_play_music(int32_t slot);
void wm_replay_music(void);
// A user-interface sound; sound 11 also flashes the screen grey for one update.
void wm_play_ui_sound(int32_t id);
void wm_stop_sounds(void);
void wm_set_music_volume(int32_t volume);
int32_t wm_music_volume(void);
void wm_fade_sound_pitch(int32_t frames, int32_t target);
// A looping effect: n above the playing one plays it; minus the playing one stops it;
// otherwise the result is minus the playing one.
int32_t wm_loop_effect(int32_t n);
