// The battle's data folders and the paths built from them.
#include "battle/models/battle_paths.h"

#include <cstdio>
#include <cstring>

#include "dbg/dbg.h"
#include "file/direct.h"
#include "file/file.h"

namespace {

// Holds the three battle folders as plain pointers, joins file names to them and changes the
// current folder around a load. battle_dirs_start has to run, or the setters be called, before a
// path is built, since an unset folder makes the path builders fail. An enter call records in the
// caller's battle_dir_save whether it changed folder and from where, and the matching leave call
// acts on that record alone.
const char *g_data_dir;
const char *g_fx_dir;
const char *g_menu_dir;

// The folder comes from the registry's data path, so a path that does not fit is
// refused rather than cut short into some other file's name.
char *build_path(const char *folder, const char *name, int32_t size, char *out) {
    if (!out || size <= 0) return nullptr;
    // Emptied before the checks, so that a caller who ignores the null result holds an empty
    // string and not old text.
    out[0] = 0;
    if (!folder) {
        debug_printf("ERROR: BATTLE FOLDER NOT SET FOR %s\n", name ? name : "(folder)");
        return nullptr;
    }
    int n = name ? snprintf(out, size_t(size), "%s/%s", folder, name)
                 : snprintf(out, size_t(size), "%s", folder);
    // snprintf returns the length it wanted without the terminator, so n == size is already too
    // long: a buffer of 200 takes 199 characters.
    if (n < 0 || n >= size) {
        out[0] = 0;
        debug_printf("ERROR: BATTLE PATH TOO LONG %s/%s\n", folder, name ? name : "");
        return nullptr;
    }
    return out;
}

// Static because the setters keep the pointer and not a copy; a local buffer would be gone when
// battle_dirs_start returns.
char g_data_text[BATTLE_PATH_SIZE];
char g_menu_text[BATTLE_PATH_SIZE];

// No slash is put between the two, so data_path has to end with its own: "X/" gives "X/BATTLE".
const char *folder_text(const char *data_path, const char *name, char *out) {
    const int n = snprintf(out, BATTLE_PATH_SIZE, "%s%s", data_path ? data_path : "", name);
    if (n >= 0 && n < BATTLE_PATH_SIZE) return out;
    out[0] = 0;
    debug_printf("ERROR: BATTLE FOLDER TOO LONG %s%s\n", data_path, name);
    return nullptr;
}

} // namespace

void battle_dirs_start(const char *data_path) {
    set_battle_data_dir(folder_text(data_path, "BATTLE", g_data_text));
    set_battle_fx_dir(BATTLE_FIXED_FX_FOLDER ? BATTLE_FIXED_FX_DIR : battle_data_dir());
    set_battle_menu_dir(folder_text(data_path, "GRAPHICS/MENU", g_menu_text));
}

void set_battle_data_dir(const char *text) {
    g_data_dir = text;
}
void set_battle_fx_dir(const char *text) {
    g_fx_dir = text;
}
void set_battle_menu_dir(const char *text) {
    g_menu_dir = text;
}
// The getters of the three folders; the effects join theirs through fx_world.fx_path.
const char *battle_data_dir(void) {
    return g_data_dir;
}
const char *battle_fx_dir(void) {
    return g_fx_dir;
}
const char *battle_menu_dir(void) {
    return g_menu_dir;
}

char *battle_data_path(const char *name, int32_t size, char *out) {
    return build_path(g_data_dir, name, size, out);
}

char *battle_fx_path(const char *name, int32_t size, char *out) {
    return build_path(g_fx_dir, name, size, out);
}

void battle_dir_enter(battle_dir_save *save) {
    if (!save) return;
    // Cleared first, so that with an unset or empty folder `entered` stays 0 and the leave call
    // changes nothing.
    memset(save, 0, sizeof *save);
    if (g_data_dir && g_data_dir[0]) save->entered = dir_change(g_data_dir, save->saved_folder);
}

void battle_dir_leave(battle_dir_save *save) {
    if (save && save->entered) dir_change(save->saved_folder, nullptr);
}

void battle_fx_dir_enter(const file_mode *mode, battle_dir_save *save) {
    if (!save) return;
    memset(save, 0, sizeof *save);
    if (g_fx_dir && g_fx_dir[0])
        save->entered = dir_change_mode(mode, g_fx_dir, save->saved_folder);
}

void battle_fx_dir_leave(const file_mode *mode, battle_dir_save *save) {
    if (save && save->entered) dir_change_mode(mode, save->saved_folder, nullptr);
}
