// The game's folders and device settings from the registry key. Registry values are
// texts here: a binary value (Sound_GUID) is written as its bytes in hex, in order
// (braces, dashes and spaces are skipped), a 32-bit value (MIDI_DeviceID) as a number.
#include "main/initpath.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbg/dbg.h"
#include "graphics/dx_dbg.h"
#include "host/host_registry.h"
#include "mem/mem.h"

static const char SRC[] = "src/main/initpath";

static const char DEFAULT_APP_PATH[] = "/kv3/";
static const char DEFAULT_DATA_PATH[] = "/kv3/data/";
static const char DEFAULT_MOVIE_PATH[] = "/kv3/data/movies/";

// The longest name joined to the data path into a 256-byte buffer ("vellorn/"): a data
// path longer than this leaves room for is refused.
static const int32_t DATA_SUFFIX_MAX = 8;

static game_paths g_paths;
static host_reg_key g_settings_key;
static int g_data_path_from_settings;

// A path value refused at start-up: the debug line, and once a run a line on standard
// error naming the settings file, since the game then runs on a path nobody chose.
static void refuse_path_value(const char *name, unsigned bytes) {
    char line[160];
    snprintf(line, sizeof line, "Registry value %s is too long (%u bytes), using the default\n",
             name, bytes);
    debug_print(line);
    debug_refusal(host_reg_file_path(), line);
}

int game_path_join(char *out, int32_t capacity, const char *folder, const char *name) {
    if (!out || capacity <= 0) return 0;
    if (!folder) folder = "";
    if (!name) name = "";
    size_t a = strlen(folder);
    size_t b = strlen(name);
    if (a + b + 1 > size_t(capacity)) {
        out[0] = 0;
        debug_printf("Path too long: %.64s... + %s\n", folder, name);
        return 0;
    }
    memmove(out, folder, a);
    memcpy(out + a, name, b + 1);
    return 1;
}

// Reads a text value into a zero-filled 256-byte buffer. 1 when it was read; a value
// that does not fit is refused with a message.
static int read_path_value(const char *name, char *out) {
    memset(out, 0, GAME_PATH_SIZE);
    size_t len = 0;
    if (host_reg_query(g_settings_key, name, out, GAME_PATH_SIZE, &len)) return 1;
    memset(out, 0, GAME_PATH_SIZE);
    if (len > size_t(GAME_PATH_SIZE)) refuse_path_value(name, unsigned(len));
    return 0;
}

static void set_path(char *buffer, const char *value) {
    game_path_join(buffer, GAME_PATH_SIZE, value, "");
}

void init_paths(void) {
    if (g_paths.data_path) free_paths();
    char **buffers[] = {&g_paths.app_path,  &g_paths.movie_path,  &g_paths.data_drive,
                        &g_paths.data_path, &g_paths.sound_path,  &g_paths.music_path,
                        &g_paths.midi_path, &g_paths.battle_path, &g_paths.scratch};
    for (char **buffer : buffers) {
        *buffer = static_cast<char *>(mem_calloc(1, GAME_PATH_SIZE, SRC, __LINE__));
        if (!*buffer) {
            free_paths();
            return;
        }
    }

    set_path(g_paths.app_path, DEFAULT_APP_PATH);
    set_path(g_paths.data_path, DEFAULT_DATA_PATH);
    set_path(g_paths.movie_path, DEFAULT_MOVIE_PATH);
    // Every read starts from the defaults, the data path's origin among them.
    g_data_path_from_settings = 0;
    if (settings_open_key()) {
        char value[GAME_PATH_SIZE];
        read_path_value("DataDrive", value);
        set_path(g_paths.data_drive, value);
        if (read_path_value("AppPath", value)) set_path(g_paths.app_path, value);
        if (read_path_value("DataPath", value)) {
            if (strlen(value) + DATA_SUFFIX_MAX < size_t(GAME_PATH_SIZE)) {
                set_path(g_paths.data_path, value);
                g_data_path_from_settings = 1;
            } else {
                refuse_path_value("DataPath", unsigned(strlen(value) + 1));
            }
        }
        if (read_path_value("MoviePath", value)) set_path(g_paths.movie_path, value);
        settings_close_key();
    }

    game_path_join(g_paths.sound_path, GAME_PATH_SIZE, g_paths.data_path, "sound");
    game_path_join(g_paths.music_path, GAME_PATH_SIZE, g_paths.data_path, "music");
    game_path_join(g_paths.midi_path, GAME_PATH_SIZE, g_paths.data_path, "midi");
    game_path_join(g_paths.battle_path, GAME_PATH_SIZE, g_paths.data_path, "battle/");
}

void free_paths(void) {
    char **buffers[] = {&g_paths.app_path,  &g_paths.movie_path,  &g_paths.data_drive,
                        &g_paths.data_path, &g_paths.sound_path,  &g_paths.music_path,
                        &g_paths.midi_path, &g_paths.battle_path, &g_paths.scratch};
    for (char **buffer : buffers) {
        if (*buffer) mem_free(*buffer, SRC, __LINE__);
        *buffer = nullptr;
    }
}

// The whole record, for the start-up checks of the nine buffers; play asks for one path
// at a time.
const game_paths *get_game_paths(void) {
    return &g_paths;
}
char *get_data_path(void) {
    return g_paths.data_path;
}
int data_path_from_settings(void) {
    return g_data_path_from_settings;
}
char *get_sound_path(void) {
    return g_paths.sound_path;
}
char *get_midi_path(void) {
    return g_paths.midi_path;
}
char *get_music_path(void) {
    return g_paths.music_path;
}
char *get_movie_path(void) {
    return g_paths.movie_path;
}
char *get_app_path(void) {
    return g_paths.app_path;
}
char *get_battle_path(void) {
    return g_paths.battle_path;
}
// Read from the settings with the paths; the data path already carries the drive, so
// nothing after start-up asks for it.
char *get_data_drive(void) {
    return g_paths.data_drive;
}

static char *minigame_folder(const char *name) {
    if (!g_paths.scratch) return nullptr;
    memset(g_paths.scratch, 0, GAME_PATH_SIZE);
    game_path_join(g_paths.scratch, GAME_PATH_SIZE, g_paths.data_path, name);
    return g_paths.scratch;
}

// The minigames' folders. The hub runs no minigame (their main states draw an empty
// frame), so nothing asks for these six.
char *get_vellorn_folder(void) {
    return minigame_folder("vellorn/");
}
char *get_dravon_folder(void) {
    return minigame_folder("dravon/");
}
char *get_highway_folder(void) {
    return minigame_folder("highway/");
}
char *get_coaster_folder(void) {
    return minigame_folder("coaster/");
}
char *get_snobo_folder(void) {
    return minigame_folder("snobo/");
}
char *get_sub_folder(void) {
    return minigame_folder("sub/");
}

// Settings.

int settings_open_key(void) {
    if (g_settings_key) settings_close_key();
    g_settings_key = host_reg_open(HOST_REGISTRY_KEY);
    return g_settings_key != nullptr;
}

int settings_close_key(void) {
    if (!g_settings_key) return 0;
    host_reg_close(g_settings_key);
    g_settings_key = nullptr;
    return 1;
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int settings_read_sound_guid(uint8_t *guid) {
    char text[GAME_PATH_SIZE];
    size_t len = 0;
    if (!guid || !host_reg_query(g_settings_key, "Sound_GUID", text, sizeof text, &len)) return 0;
    uint8_t bytes[16];
    int count = 0;
    int high = -1;
    for (const char *p = text; *p; p++) {
        if (*p == '{' || *p == '}' || *p == '-' || *p == ' ') continue;
        int digit = hex_digit(*p);
        if (digit < 0 || count == 16) return 0;
        if (high < 0) {
            high = digit;
        } else {
            bytes[count++] = uint8_t(high << 4 | digit);
            high = -1;
        }
    }
    if (count != 16 || high >= 0) return 0;
    memcpy(guid, bytes, sizeof bytes);
    return 1;
}

int settings_read_midi_device(uint32_t *device) {
    char text[64];
    size_t len = 0;
    if (!device || !host_reg_query(g_settings_key, "MIDI_DeviceID", text, sizeof text, &len))
        return 0;
    char *end = nullptr;
    unsigned long value = strtoul(text, &end, 0);
    if (end == text || *end) return 0;
    *device = uint32_t(value);
    return 1;
}

static int read_text_value(const char *name, char *out) {
    char text[GAME_PATH_SIZE];
    size_t len = 0;
    if (!out || !host_reg_query(g_settings_key, name, text, sizeof text, &len)) return 0;
    memcpy(out, text, strlen(text) + 1);
    return 1;
}

// The display device the settings name; the renderer picks its own device, so nothing
// reads it.
int settings_read_dd_guid(char *text) {
    return read_text_value("DD_GUID", text);
}

int settings_read_midi_data(char *text) {
    return read_text_value("MIDI_data", text);
}

// The key is only ever opened for reading, so every write is refused.
int settings_write_sound_guid(const uint8_t *guid) {
    return 0;
}
int settings_write_dd_guid(const char *text) {
    return 0;
}
int settings_write_midi_device(uint32_t device) {
    return 0;
}
int settings_write_midi_data(const char *text) {
    return 0;
}
