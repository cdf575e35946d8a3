// Stands in for the battle-entry transition until it is built: it shows the last picture
// for a moment, plays the entry sound and hands back to the hub, which starts the battle.
#include "battle/transition/transition.h"

#include "main/hub.h"
#include "main/main.h"
#include "main/standin_trace.h"

namespace {
// Frames shown since the transition's enter.
int32_t g_entry_frames;
} // namespace

void battle_entry_init(app_record *app) {
    g_entry_frames = 0;
    standin_trace("battle_entry_init");
}

void battle_entry_exit(app_record *app) {
    standin_trace("battle_entry_exit");
    main_state = MAIN_STATE_BATTLE;
}

void battle_entry_main(app_record *app) {
    ++g_entry_frames;
    if (g_entry_frames == 4) play_sound_exclusive(43);
    if (g_entry_frames >= STANDIN_MODULE_FRAMES) hub_install(app);
}

void battle_entry_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {
}

void battle_entry_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}
