// Stand-ins for the modules not built yet. Each section names the module it stands in
// for; that module, once built, replaces the section.
#include "main/standins.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "file/lgp.h"
#include "graphics/directx.h"
#include "main/fmovie.h"
#include "main/hub.h"
#include "main/main.h"
#include "main/showcase.h"
#include "menu/game_state.h"

// Fakes the field, battle and menu modules so that the hub can be taken through a whole round. A
// module's init zeroes g_module_frames; its frame function draws the showcase scene, counts up to
// STANDIN_MODULE_FRAMES, then sets prev_module and main_state and calls hub_install. Those two
// words carry the route: the field leaves for the menu, then for a battle, then for the end, and
// reads prev_module to tell a return from the menu. The rest is shared storage and calls that
// mostly just report themselves to the trace callback.
static standin_trace_proc g_trace;

void standin_set_trace(standin_trace_proc proc) {
    g_trace = proc;
}

static void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void trace(const char *format, ...) {
    if (!g_trace) return;
    char text[320];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_trace(text);
}

static const char *text_or_null(const char *text) {
    return text ? text : "(null)";
}

// The stand-in modules' frame count in the module now installed, and the field's
// visits, which choose the next stop of the tour.
static int32_t g_module_frames;
static int32_t g_field_visits;

// --- field event scripts (stands in for the field's script module) -------------------

field_request_record field_request;
uint8_t party_changed;
uint8_t no_battle_setup;

void reset_new_game_state(void) {
    trace("reset_new_game_state");
    for (int32_t i = 0; i < SCRIPT_BANK_COUNT * SCRIPT_BANK_SIZE; i++)
        gs_set_u8(GS_SCRIPT_BANKS + i, 0);
    set_party_slot_id(0, 0);
    // 255 marks an empty slot; both party lists start with character 0 alone, so that they agree.
    set_party_slot_id(1, 255);
    set_party_slot_id(2, 255);
    gs_set_u8(GS_FIELD_PARTY, 0);
    gs_set_u8(GS_FIELD_PARTY + 1, 255);
    gs_set_u8(GS_FIELD_PARTY + 2, 255);
    // Only the destination is cleared; the request's reason, parameter, status and previous map
    // keep their values.
    field_request.dest_x = field_request.dest_y = 0;
    field_request.dest_triangle = 0;
    field_request.dest_direction = 0;
}

void merge_party_into_field_party(void) {
    trace("merge_party_into_field_party");
    uint8_t *field_party = game_state + GS_FIELD_PARTY;
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        uint8_t id = party_slot_id(slot);
        // Empty slots and members already listed are skipped, so no id is entered twice. A field
        // party of 0, 255, 255 and a party of 0, 3, 1 give 0, 3, 1; with no free place the member
        // is left out.
        if (id == 255 || memchr(field_party, id, 3)) continue;
        uint8_t *free_slot = static_cast<uint8_t *>(memchr(field_party, 255, 3));
        if (free_slot) *free_slot = id;
    }
}

// --- field maps and actors (stands in for the field module) ---------------------------

field_actor_state field_actors[FIELD_ACTOR_COUNT];
uint16_t field_leader_index;
uint16_t current_map_id;
uint16_t field_map_id_copy;
uint32_t field_module_word;
uint8_t field_random_index;
uint8_t field_random_offset;
uint16_t field_encounter_counters[3];
uint32_t field_start_word;
uint32_t field_state_words[2];
uint32_t field_flag_word;
int32_t field_entry_frames;
// 1 after the field, 2 after a battle, 5 after the menu.
int16_t prev_module;
uint32_t save_crc;
uint32_t wm_entry_word;

static const int FIELD_DATA_SLOT = 1;
// A save slot is a 4-byte word, kept in save_crc, followed by the game state.
static const int32_t SAVE_SLOT_SIZE = 4 + GAME_STATE_SIZE;

// Returns 1 once the save is in game_state and the field request is set up, or 0 with both
// untouched when the entry is missing, empty or unreadable.
int load_demo_save(void) {
    trace("load_demo_save");
    uint32_t offset = lgp_find("kv3demo.sav", FIELD_DATA_SLOT);
    if (!offset) return 0;
    uint32_t size = lgp_entry_size(offset, FIELD_DATA_SLOT);
    uint8_t slot[SAVE_SLOT_SIZE];
    // Capping at the buffer size drops whatever a longer entry holds past the game state.
    uint32_t taken = size < uint32_t(SAVE_SLOT_SIZE) ? size : uint32_t(SAVE_SLOT_SIZE);
    if (taken == 0 || !lgp_read(offset, FIELD_DATA_SLOT, slot, taken)) return 0;
    // A short entry replaces only the bytes it has.
    if (taken >= 4) save_crc = le32(slot);
    if (taken > 4) memcpy(game_state, slot + 4, taken - 4);

    // Read after the copy, so that the values come from the loaded state; the current map and the
    // destination are fixed instead.
    wm_entry_word = gs_get_u32(GS_LOC_MODULE_WORD);
    main_state = 1;
    current_map_id = 458;
    field_request.prev_map = gs_get_u16(GS_LOC_MAP_ID);
    field_request.dest_x = 121;
    field_request.dest_y = -611;
    field_request.dest_triangle = 121;
    field_request.dest_direction = 128;
    field_random_index = gs_get_u8(GS_LOC_RANDOM_INDEX);
    field_random_offset = gs_get_u8(GS_LOC_RANDOM_OFFSET);
    return 1;
}

void set_field_display_mode(int32_t mode, int32_t resolution) {
    trace("set_field_display_mode %d %d", mode, resolution);
}

void field_global_init(app_record *app, const char *folder, const char *folder2) {
    trace("field_global_init %s %s", text_or_null(folder), text_or_null(folder2));
    // Zeroing the visits starts the tour again from the menu stop.
    g_field_visits = 0;
    g_module_frames = 0;
}

void field_global_exit(void) {
    trace("field_global_exit");
    // The field, battle and menu frames share one scene, so it is freed here and not when one of
    // them hands over.
    showcase_close(app_get());
}

void field_reset_counter(void) {
    field_entry_frames = 0;
}

void field_frame(void) {
    field_entry_frames++;
    update_field_movie();
}

void field_module_init(app_record *app) {
    g_module_frames = 0;
    // Returns from the menu and from battle count too, which is what moves the tour on.
    g_field_visits++;
    // 5 is what menu_module_main leaves behind, so a return from the menu reports keep instead of
    // a map number.
    if (prev_module == 5)
        trace("field_module_init keep");
    else
        trace("field_module_init map %u", unsigned(current_map_id));
}

// The tour: the first visit opens the menu, the second meets a battle, the third ends
// play.
void field_module_main(app_record *app) {
    showcase_frame(app);
    field_frame();
    if (!movie_is_stopped()) update_movie_camera();
    // The first 59 calls end here; the 60th goes on to choose the next stop.
    if (++g_module_frames < STANDIN_MODULE_FRAMES) return;
    prev_module = 1;
    if (g_field_visits == 1) {
        field_request.reason = 6;
        main_state = 5;
    } else if (g_field_visits == 2) {
        field_request.reason = 2;
        field_request.parameter = 1;
        main_state = 23;
    } else {
        main_state = 19;
    }
    trace("field leaves for %d", main_state);
    hub_install(app);
}

void field_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {
    if (!app) return;
    // x is the low 16 bits and y the next 16: 0x00C80140 gives 320 and 200. Both are taken
    // unsigned, so neither comes out negative.
    app->mouse_x = int32_t(uint16_t(lparam & 0xFFFF));
    app->mouse_y = int32_t(uint16_t((lparam >> 16) & 0xFFFF));
}

// Ctrl+Q closes the window. Ctrl counts when it is down now or was pressed since the
// last query, so that a second Ctrl+Q with Ctrl still held works too.
void field_module_message(uint32_t message, host_wparam wparam, host_lparam lparam,
                          app_record *app) {
    // Waiting for the release means that a held Q, which repeats its key-down message, asks for
    // the close once.
    if (!app || message != HOST_MSG_KEYUP || wparam != 'Q') return;
    if (host_get_async_key_state(HOST_VK_CONTROL) & 0x8001)
        host_send_message(app->window, HOST_MSG_CLOSE, host_wparam(app->exit_code), 0);
}

// --- battle (stands in for the battle module and its battle-entry transition) --------

battle_request_words battle_request;
uint8_t pending_battle_flags;
uint32_t wm_battle_word;
uint8_t pause_byte;
uint8_t battle_pause_flag;
uint32_t battle_debug_display;

void battle_module_init(app_record *app) {
    g_module_frames = 0;
    trace("battle_module_init scene %u flags %u", unsigned(battle_request.scene_id),
          unsigned(battle_request.flags));
}

void battle_module_exit(app_record *app) {
    trace("battle_module_exit");
}

void battle_module_frame(app_record *app) {
    showcase_frame(app);
    if (++g_module_frames < STANDIN_MODULE_FRAMES) return;
    prev_module = 2;
    main_state = 1;
    hub_install(app);
}

void battle_entry_init(app_record *app) {
    g_module_frames = 0;
    trace("battle_entry_init");
}

void battle_entry_exit(app_record *app) {
    trace("battle_entry_exit");
    // The move to state 2 is made here and not in battle_entry_main, which calls hub_install with
    // main_state unchanged.
    main_state = 2;
}

void battle_entry_main(app_record *app) {
    ++g_module_frames;
    // Equality makes the sound play once, on the fourth frame after init.
    if (g_module_frames == 4) play_sound_exclusive(43);
    if (g_module_frames >= STANDIN_MODULE_FRAMES) hub_install(app);
}

void battle_entry_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {
}

void battle_entry_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}

// --- menus (stands in for the menu system and the menu screens) ----------------------

void menu_texture_table_clear(void) {
    trace("menu_texture_table_clear");
}
void menu_render_states_create(void) {
    trace("menu_render_states_create");
}
void menu_render_states_free(void) {
    trace("menu_render_states_free");
}
void party_reload_faces(void) {
    trace("party_reload_faces");
}

void menu_module_init(app_record *app) {
    g_module_frames = 0;
    trace("menu_module_init");
}

void menu_module_exit(app_record *app) {
    trace("menu_module_exit");
}

void menu_module_main(app_record *app) {
    showcase_frame(app);
    if (++g_module_frames < STANDIN_MODULE_FRAMES) return;
    prev_module = 5;
    field_request.status = 2;
    main_state = 1;
    hub_install(app);
}

void menu_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}

void menu_module_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}

// The menu operations from here on report their name and argument and leave the game state alone.
void menu_op15_gather_orbs(void) {
    trace("menu_op15_gather_orbs");
}
void menu_op16_return_orbs(void) {
    trace("menu_op16_return_orbs");
}
void menu_op17_strip_character(int32_t character) {
    trace("menu_op17_strip_character %d", character);
}
void menu_op21_scale_hp(void) {
    trace("menu_op21_scale_hp");
}
void menu_op22_check_orb_set(int32_t set) {
    trace("menu_op22_check_orb_set %d", set);
}
void menu_op23_add_orb_set(int32_t set) {
    trace("menu_op23_add_orb_set %d", set);
}
void menu_op24_store_levels(void) {
    trace("menu_op24_store_levels");
}

// --- COM -------------------------------------------------------------------------------

uint32_t com_initialize(void) {
    trace("com_initialize");
    // Zero is COM's success code.
    return 0;
}

void com_uninitialize(void) {
    trace("com_uninitialize");
}

// --- menu text layout, console-style layer, battle rules, menu screens ------------------

const uint8_t *menu_glyph_widths;
uint32_t battle_flag_word;
uint8_t *battle_scratch_ptr;
uint8_t battle_slot_records[BATTLE_SLOT_COUNT * BATTLE_SLOT_RECORD_SIZE];
uint8_t scene_enemy_records[SCENE_ENEMY_COUNT * SCENE_ENEMY_RECORD_SIZE];
uint8_t scene_name_table[SCENE_NAME_COUNT * BATTLE_NAME_SIZE];
combatant_display_record combatant_display[BATTLE_ACTOR_COUNT];
combatant_record combatant[BATTLE_ACTOR_COUNT];

// Empty, so the slot's magic list keeps the order it had.
void sort_member_magic_list(int32_t slot) {}

void party_fill_special_tables(void) {}
