// The sound module's state, shared by its source files (and read by its tests).
#pragma once

#include <atomic>

#include "sound/sound.h"

struct file_handle;

struct sound_timer {
    uint32_t id;
    std::atomic<int32_t> busy;
    int32_t running;
};

struct sound_state {
    int32_t on;
    host_ds_buffer primary;
    host_ds_buffer cache[SOUND_EFFECT_COUNT + 1];    // by effect id
    sound_channel channels[SOUND_CHANNEL_COUNT + 1]; // 1 to 5
    sound_effect_entry effects[SOUND_EFFECT_COUNT + 1];
    char *music_names[SOUND_MUSIC_COUNT + 1];
    char music_path[SOUND_MUSIC_PATH_SIZE];
    int32_t music_id;
    sound_effect_entry music_entry;
    sound_stream music_stream;
    int32_t queued[SOUND_STREAM_COUNT + 1];
    sound_stream streams[SOUND_STREAM_COUNT + 1];
    int32_t playing_stream;
    file_handle *audio_dat;
    file_handle *music_file;
    int32_t pending;
    char effect_folder[SOUND_FOLDER_SIZE];
    char music_folder[SOUND_FOLDER_SIZE];
    void *spare_pointer;
    file_handle *spare_file;
    // Paths the open files name (the file layer keeps the pointer).
    char audio_dat_path[SOUND_FOLDER_SIZE + 16];
};

extern sound_state g_sound;
extern sound_timer g_effect_timer;
extern sound_timer g_music_timer;
extern uint32_t g_sound_last_tick;

// Tests drive the timer procs themselves: when set, starting a timer marks it running
// without creating a host timer.
extern int sound_manual_timers;

// Builds a whole buffer for an effect from the file at its position; null on failure.
host_ds_buffer sound_build_buffer(sound_effect_entry *entry, file_handle *file);
// Applies a channel's current volume, pan or pitch to its buffer and its stream's.
void sound_apply_volume(int32_t channel);
void sound_apply_pan(int32_t channel);
void sound_apply_pitch(int32_t channel);
// Plays a stream's ring with the looping rule: looping unless one-shot and not looping.
int sound_stream_start(sound_stream *stream);
