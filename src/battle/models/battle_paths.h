// The battle's three data folders (models and cameras, effects, menu graphics), the
// paths built from them and the change into a folder and back around a load.
#pragma once

#include <cstdint>

struct file_mode;

// The size of the path buffers the loaders pass.
constexpr int32_t BATTLE_PATH_SIZE = 200;
// The effects folder while the fixed-effects-folder setting is on (it always is).
constexpr char BATTLE_FIXED_FX_DIR[] = "/KV3/DATA/BATTLE";
constexpr int32_t BATTLE_FIXED_FX_FOLDER = 1;

struct battle_dir_save {
    int32_t entered; // 1: the leave operation changes back to saved_folder
    char saved_folder[BATTLE_PATH_SIZE];
};
static_assert(sizeof(battle_dir_save) == 204);

// At the battle module's start: the data folder is the data path followed by "BATTLE",
// the effects folder the fixed one, the menu-graphics folder the data path followed by
// "GRAPHICS/MENU". A data path that leaves a folder no room unsets that folder (with an
// error line), so that nothing is read from a cut-short name.
void battle_dirs_start(const char *data_path);
// The texts belong to the caller and live for the whole battle.
void set_battle_data_dir(const char *text);
void set_battle_fx_dir(const char *text);
void set_battle_menu_dir(const char *text);
const char *battle_data_dir(void);
const char *battle_fx_dir(void);
const char *battle_menu_dir(void);

// "folder/name", or the folder alone for a null name, into `out` of `size` bytes; null
// (with `out` emptied and an error line) when the folder is unset or the path does not fit.
char *battle_data_path(const char *name, int32_t size, char *out);
char *battle_fx_path(const char *name, int32_t size, char *out);

// Enter and leave pairs: every loader leaves with the same record on every path out.
void battle_dir_enter(battle_dir_save *save);
void battle_dir_leave(battle_dir_save *save);
// Through the mode-aware folder change: an archive mode sets the archive folder prefix and
// leaves `entered` 0.
void battle_fx_dir_enter(const file_mode *mode, battle_dir_save *save);
void battle_fx_dir_leave(const file_mode *mode, battle_dir_save *save);
