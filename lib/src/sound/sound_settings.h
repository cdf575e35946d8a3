// The device settings that sound and MIDI start-up read (the sound device, the MIDI
// device and its MIDI data) are the game's, kept under its registry key: the game hands
// its readers down at start-up. Without them no setting is found and the defaults hold.
#pragma once

#include <cstdint>

// Text settings fit in this many bytes with their terminator.
constexpr int32_t SOUND_SETTING_TEXT_SIZE = 256;

struct sound_settings {
    int (*open_key)(void);
    int (*close_key)(void);
    int (*read_sound_guid)(uint8_t *guid);
    int (*read_midi_device)(uint32_t *device);
    int (*read_midi_data)(char *text);
};

// Copies the readers; null forgets them.
void sound_set_settings(const sound_settings *settings);

// The handed-down readers, each 0 when there is none.
int sound_settings_open_key(void);
int sound_settings_close_key(void);
int sound_settings_read_sound_guid(uint8_t *guid);
int sound_settings_read_midi_device(uint32_t *device);
int sound_settings_read_midi_data(char *text);
