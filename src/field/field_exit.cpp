// The hand-over: the field request's exit reason becomes the next main_state, the
// prev_module the next module sees and the field's leave mode; the leave fades of the
// menu and of a map jump; and the rule by which a map resumes or starts afresh.
#include "field/field_module.h"

#include "battle/battle.h"
#include "field/event.h"
#include "field/field_parts.h"
#include "main/fmovie.h"
#include "main/hub.h"
#include "wm/wm.h"

namespace {

constexpr uint16_t MENU_BUTTON = 0x0010;
// Map ids 1-64 name the world map's destinations.
constexpr uint16_t WORLD_MAP_LAST = 64;

bool is_menu_operation(uint8_t reason) {
    switch (reason) {
    case REASON_GATHER_ORBS:
    case REASON_RETURN_ORBS:
    case REASON_STRIP_CHARACTER:
    case REASON_SCALE_HP:
    case REASON_CHECK_ORB_SET:
    case REASON_ADD_ORB_SET:
    case REASON_STORE_LEVELS:
        return true;
    default:
        return false;
    }
}

bool is_menu_screen(uint8_t reason) {
    switch (reason) {
    case REASON_NAME_ENTRY:
    case REASON_MENU_NONE:
    case REASON_SHOP:
    case REASON_MAIN_MENU:
    case REASON_SAVE_SCREEN:
    case REASON_STASH_CHARACTER:
    case REASON_UNSTASH_CHARACTER:
        return true;
    default:
        return false;
    }
}

// The minigames' main states by minigame number; other numbers leave main_state as it is.
constexpr int16_t MINIGAME_STATES[] = {
    MAIN_STATE_MINIGAME_0, MAIN_STATE_MINIGAME_1, MAIN_STATE_MINIGAME_2, MAIN_STATE_MINIGAME_3,
    MAIN_STATE_MINIGAME_4, MAIN_STATE_MINIGAME_5, MAIN_STATE_MINIGAME_6};

// Where a battle returns the party to: the player's position in walkmesh units.
void store_battle_return(void) {
    field_request_record &r = field_request;
    int32_t player = r.player_actor;
    if (player >= 0 && player < FIELD_ACTOR_COUNT) {
        const field_actor_state &actor = field_actors[player];
        r.dest_x = int16_t(actor.x / 4096);
        r.dest_y = int16_t(actor.y / 4096);
        r.dest_triangle = actor.triangle;
    }
}

// The map jump itself: to the world map (leaving the field) or in place (1).
int jump_now(void) {
    field_request_record &r = field_request;
    prev_module = MAIN_STATE_FIELD;
    r.prev_map = current_map_id;
    current_map_id = r.parameter;
    if (current_map_id >= 1 && current_map_id <= WORLD_MAP_LAST) {
        main_state = MAIN_STATE_WORLD_MAP;
        // The world map enters from a field map at this destination.
        wm_entry_word = 0;
        wm_destination = current_map_id;
        // The next field entry starts its map afresh.
        event_clear_section();
        event_vars.actors = nullptr;
        field_leave_mode = 2;
        return 0;
    }
    return 1;
}

void start_leave_fade(int16_t kind) {
    field_request.fade_kind = kind;
    field_request.fade_level = 0;
    battle_outcome = 1;
    field_leave_fade = 1;
}

} // namespace

int field_exit_dispatch(void) {
    field_request_record &r = field_request;
    if (r.reason == REASON_DISC_CHANGE) {
        main_state = MAIN_STATE_DISC_CHANGE;
        field_leave_mode = 2;
    }
    if (r.reason == REASON_RELOAD_RESUME) {
        prev_module = MAIN_STATE_FIELD;
        main_state = MAIN_STATE_FIELD_NO_OP;
        field_leave_mode = 2;
    }
    if (is_menu_operation(r.reason)) {
        prev_module = MAIN_STATE_FIELD;
        main_state = MAIN_STATE_MENU_OPERATION;
        field_leave_mode = 2;
    }
    if (is_menu_screen(r.reason)) {
        // The leave waits for the menu's fade-out.
        prev_module = MAIN_STATE_FIELD;
        main_state = MAIN_STATE_MENU;
    }
    // End of play: the hub ends it when the field has left.
    if (r.reason == REASON_END_PLAY) {
        prev_module = MAIN_STATE_FIELD;
        main_state = MAIN_STATE_END_OF_PLAY;
        field_leave_mode = 2;
        return 0;
    }
    if ((field_pad_word & MENU_BUTTON) && r.menu_lock == 0 && !field_movie_playing()) {
        prev_module = MAIN_STATE_FIELD;
        main_state = MAIN_STATE_MENU;
        r.reason = REASON_MAIN_MENU;
        r.parameter = 0;
        // The menu comes back to this map, so a replaced request's leave (which would
        // free the map) is dropped: the menu's own leave follows its fade.
        field_leave_mode = 0;
    }
    if (r.reason == REASON_QUIT) {
        prev_module = MAIN_STATE_FIELD;
        main_state = MAIN_STATE_END_OF_PLAY;
        field_leave_mode = 2;
        return 0;
    }
    if (r.reason == REASON_BATTLE) {
        store_battle_return();
        prev_module = MAIN_STATE_FIELD;
        main_state = MAIN_STATE_BATTLE_ENTRY;
        field_leave_mode = 2;
        return 0;
    }
    if (r.reason == REASON_MINIGAME) {
        r.prev_map = current_map_id;
        current_map_id = r.parameter;
        prev_module = MAIN_STATE_FIELD;
        uint8_t number = r.layer_bits[0];
        if (number < sizeof MINIGAME_STATES / sizeof MINIGAME_STATES[0])
            main_state = MINIGAME_STATES[number];
        field_leave_mode = 2;
    }
    return -1;
}

int field_leave_completion(void) {
    field_request_record &r = field_request;
    if (main_state == MAIN_STATE_MENU) {
        if (r.fade_kind == 2 && field_leave_fade == 0)
            field_leave_mode = 1;
        else if (r.fade_kind == 0 && field_leave_fade == 0)
            start_leave_fade(13);
        else if (r.fade_kind == 0)
            field_leave_mode = 1;
    }
    if (r.reason != REASON_MAP_JUMP) return 0;
    if (field_leave_fade == 3) {
        field_leave_fade = 0;
        return jump_now();
    }
    if (prev_module == MAIN_STATE_MENU_OPERATION) return jump_now();
    if (r.fade_kind != 0 && r.fade_kind != 3) return jump_now();
    if (r.fade_kind == 0 && field_leave_fade == 0) {
        start_leave_fade(3);
        return 0;
    }
    if (r.fade_kind != 0) return 0;
    return jump_now();
}

int field_resumes_map(void) {
    if (!field_request_pointer || !event_vars.actors) return 0;
    switch (prev_module) {
    case 0:
    case 1:
    case 3:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        return 0;
    default:
        return 1;
    }
}
