// The DirectSound wrappers of the sound module: the one sound device object, the
// primary buffer and secondary buffers with their controls. Every failing result
// prints its text with this file and line; callers see 1/0 or null.
#pragma once

#include <cstdint>

#include "host/host_sound.h"

// Creates the device object on the device (null: the default) and takes the exclusive
// level for the window; leaves no object behind when either step fails.
int dx_sound_create(host_window window, const uint8_t *guid);
void dx_sound_release(void);
host_dsound dx_sound_object(void);

// Format null: the primary buffer keeps the device's format. It starts playing, looping.
host_ds_buffer dx_sound_primary_buffer(const host_wave_format *format);
host_ds_buffer dx_sound_buffer_create(uint32_t size, const host_wave_format *format);
host_ds_buffer dx_sound_buffer_duplicate(host_ds_buffer buffer);
int dx_sound_buffer_release(host_ds_buffer buffer);
// Restores a lost buffer and locks once more.
int dx_sound_buffer_lock(host_ds_buffer buffer, uint32_t bytes, void **part1, uint32_t *bytes1,
                         void **part2, uint32_t *bytes2, uint32_t offset);
int dx_sound_buffer_unlock(host_ds_buffer buffer, void *part1, uint32_t bytes1, void *part2,
                           uint32_t bytes2);
int dx_sound_buffer_set_position(host_ds_buffer buffer, uint32_t offset);
uint32_t dx_sound_buffer_get_position(host_ds_buffer buffer);
// 1 playing; -1 when the buffer was lost (restored, not started); 0 otherwise.
int dx_sound_buffer_play(host_ds_buffer buffer, uint32_t flags);
int dx_sound_buffer_stop(host_ds_buffer buffer);
// 1 while the buffer plays.
int dx_sound_buffer_playing(host_ds_buffer buffer);
int dx_sound_buffer_set_pan(host_ds_buffer buffer, int32_t pan);
int dx_sound_buffer_set_volume(host_ds_buffer buffer, int32_t volume);
int dx_sound_buffer_set_frequency(host_ds_buffer buffer, uint32_t frequency);
