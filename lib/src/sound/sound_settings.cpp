// The game's device-setting readers, as handed down.
#include "sound/sound_settings.h"

// Keeps one copy of the game's reader functions and calls them behind a null check, so that a
// reader not handed down gives 0 and leaves the caller's output argument as it was.
static sound_settings g_settings;

void sound_set_settings(const sound_settings *settings) {
    g_settings = settings ? *settings : sound_settings{};
}

int sound_settings_open_key(void) {
    return g_settings.open_key ? g_settings.open_key() : 0;
}

int sound_settings_close_key(void) {
    return g_settings.close_key ? g_settings.close_key() : 0;
}

int sound_settings_read_sound_guid(uint8_t *guid) {
    return g_settings.read_sound_guid ? g_settings.read_sound_guid(guid) : 0;
}

int sound_settings_read_midi_device(uint32_t *device) {
    return g_settings.read_midi_device ? g_settings.read_midi_device(device) : 0;
}

int sound_settings_read_midi_data(char *text) {
    return g_settings.read_midi_data ? g_settings.read_midi_data(text) : 0;
}
