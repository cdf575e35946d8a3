// The device-setting readers the game hands down to sound and MIDI start-up, as a test
// hands them down: the values of the program's registry key.
#pragma once

#include <cstdlib>
#include <cstring>

#include "host/host_registry.h"
#include "sound/sound_settings.h"

namespace test_settings {

inline host_reg_key key;

inline int close_key(void) {
    if (!key) return 0;
    host_reg_close(key);
    key = nullptr;
    return 1;
}

inline int open_key(void) {
    close_key();
    key = host_reg_open(HOST_REGISTRY_KEY);
    return key != nullptr;
}

inline int read_text(const char *name, char *out) {
    size_t len = 0;
    return out && host_reg_query(key, name, out, SOUND_SETTING_TEXT_SIZE, &len);
}

inline int read_midi_device(uint32_t *device) {
    char text[SOUND_SETTING_TEXT_SIZE];
    if (!device || !read_text("MIDI_DeviceID", text)) return 0;
    char *end = nullptr;
    unsigned long value = strtoul(text, &end, 0);
    if (end == text || *end) return 0;
    *device = uint32_t(value);
    return 1;
}

inline int read_midi_data(char *text) {
    return read_text("MIDI_data", text);
}

// No test keeps a sound device in its settings.
inline int read_sound_guid(uint8_t *guid) {
    return 0;
}

inline void hand_down(void) {
    static const sound_settings readers = {open_key, close_key, read_sound_guid, read_midi_device,
                                           read_midi_data};
    sound_set_settings(&readers);
}

} // namespace test_settings
