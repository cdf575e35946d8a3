// The game's folders from the registry (application, movie, data drive and data paths,
// with the sound, music, midi and battle folders derived from the data path), the
// minigame folder getters, a bounded path join, and the device settings kept under the
// same registry key.
#pragma once

#include <cstdint>

constexpr int32_t GAME_PATH_SIZE = 256;

// Nine zero-filled 256-byte buffers, alive from init_paths to free_paths.
struct game_paths {
    char *app_path;
    char *movie_path;
    char *data_drive;
    char *data_path;
    char *sound_path;
    char *music_path;
    char *midi_path;
    char *battle_path;
    char *scratch;
};

void init_paths(void);
void free_paths(void);
// The record (buffers null before init_paths and after free_paths).
const game_paths *get_game_paths(void);
// Null before init_paths.
char *get_data_path(void);
// 1 when the data path is the settings file's DataPath, 0 when it is the default.
int data_path_from_settings(void);
char *get_sound_path(void);
char *get_midi_path(void);
char *get_music_path(void);
char *get_movie_path(void);
char *get_app_path(void);
char *get_battle_path(void);
char *get_data_drive(void);

// Each fills the scratch buffer with the data path and the minigame's folder and
// returns it; the next call overwrites it.
char *get_vellorn_folder(void);
char *get_dravon_folder(void);
char *get_highway_folder(void);
char *get_coaster_folder(void);
char *get_snobo_folder(void);
char *get_sub_folder(void);

// out = folder followed by name (joined as they are, without a separator). 1 when it
// fits; 0 with out empty and one error line when it does not.
int game_path_join(char *out, int32_t capacity, const char *folder, const char *name);

// Device settings under the key. Readers and writers work on the key opened by
// settings_open_key (for reading: the writers fail).
int settings_open_key(void);
int settings_close_key(void);
int settings_read_sound_guid(uint8_t *guid);
int settings_read_midi_device(uint32_t *device);
int settings_read_dd_guid(char *text);
int settings_read_midi_data(char *text);
int settings_write_sound_guid(const uint8_t *guid);
int settings_write_dd_guid(const char *text);
int settings_write_midi_device(uint32_t device);
int settings_write_midi_data(const char *text);
