// The world map's saved state in the saved script area: the checksummed state block
// written when the menu opens and when the module ends, and read when it loads.
#include "wm/module/wm_save.h"

#include <cstring>

#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "menu/game_state.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_encounter.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_movers.h"
#include "wm/module/wm_world.h"
#include "wm/script/wm_script.h"
#include "wm/terrain/wm_pass.h"
#include "wm/wm_random.h"

// Works in place on the saved script area, which is part of the game state. wm_save_state packs
// the live camera, player, actors and battle words into the state block, and wm_restore_state
// unpacks them. The block is sealed after its fields are written and checked before they are read,
// so code that changes a byte in it has to seal it again. The saved party, the flags and the
// countdown byte lie outside the block and need no seal. The two lists below hold model ids, with
// 0 for an empty place.
int32_t wm_party_joined[2], wm_party_left[2];

namespace {

uint8_t *block(void) {
    return wm_saved_area() + WM_STATE_BLOCK;
}

// The checksum byte is counted too, so a sealed block gives 0.
uint8_t sum_of_block(void) {
    uint32_t s = 0;
    for (int32_t i = 0; i < WM_STATE_BLOCK_BYTES; i++)
        s += block()[i];
    return uint8_t(s);
}

// The result lies in -2048..2047: 3000 becomes -1096, and -100, masked to 3996, comes back as
// -100.
int32_t wrapped_half(int32_t angle) {
    angle &= 4095;
    return angle >= 2048 ? angle - 4096 : angle;
}

// Up to two model ids of a set of character ids: id 6 first as 38, the rest in order
// as 32 + id.
void models_of(const bool ids[32], int32_t out[2]) {
    out[0] = out[1] = 0;
    int32_t n = 0;
    if (ids[6]) out[n++] = 38;
    for (int32_t id = 0; id < 32 && n < 2; id++)
        if (id != 6 && ids[id]) out[n++] = 32 + id;
}

} // namespace

uint8_t *wm_saved_area(void) {
    return game_state + GS_SCRIPT_BANKS;
}

int32_t wm_progress_stage(void) {
    const uint8_t *s = wm_saved_area();
    const int32_t v = le16(s + WM_SAVE_PROGRESS);
    if (v < 1000) return 0;
    if (v < 1580) return 1 + (s[WM_SAVE_PROGRESS_A] & 1);
    // Stages 3 and 4 do not occur. A value of 1620 with bit 4 set gives 5 + 1 + 2 = 8.
    return 5 + (v >= 1620 ? 1 : 0) + ((s[WM_STATE_PROGRESS_B] >> 4) & 1 ? 2 : 0);
}

// Id 0 in a slot decides at once, then 2 goes before 8: slots 8, 2 and 0xFF give 1.
int32_t wm_party_special_code(void) {
    const uint8_t *p = wm_saved_area() + WM_SAVE_PARTY;
    bool any2 = false, any8 = false;
    for (int32_t i = 0; i < 3; i++) {
        if (p[i] == 0) return 0;
        any2 |= p[i] == 2;
        any8 |= p[i] == 8;
    }
    return any2 ? 1 : any8 ? 2 : 0;
}

int wm_state_block_valid(void) {
    return sum_of_block() == 0;
}

void wm_state_block_seal(void) {
    uint8_t *b = block();
    // The old checksum has to go first, or it would count into the new one. If the other bytes sum
    // to 0x35 modulo 256, 0xCB is stored.
    b[WM_STATE_CHECKSUM - WM_STATE_BLOCK] = 0;
    b[WM_STATE_CHECKSUM - WM_STATE_BLOCK] = uint8_t(-sum_of_block());
}

void wm_state_block_defaults(void) {
    memset(block(), 0, WM_STATE_BLOCK_BYTES);
    // The party bytes lie before the block, so the clear above leaves them readable.
    block()[WM_STATE_PLAYER_MODEL - WM_STATE_BLOCK] = uint8_t(wm_party_special_code());
    wm_state_block_seal();
}

void wm_save_state(void) {
    uint8_t *s = wm_saved_area();
    if (wm_camera.mode == 0 && wm_variant != 3) wm_camera.yaw = 0;
    // Yaw in bits 0-11, mode in 12-13, overlay mode in 14-15: yaw 1024, mode 2 and overlay mode 1
    // pack to 0x6400.
    put_le16(s + WM_STATE_CAMERA, uint16_t((wm_camera.yaw & 4095) | (wm_camera.mode & 3) << 12 |
                                           (wm_camera.overlay_mode & 3) << 14));
    const wm_actor *p = wm_player_actor();
    int32_t model = p ? p->model : 0, top = -1;
    // One byte has to name both model 3 and its carrier; wm_reboard_saved_ride turns 43 back into
    // two boardings.
    if (model == 3 && wm_ride_peek(&top) && wm_is_carrier(top)) model = WM_MODEL_CARRIED_FLYER;
    s[WM_STATE_PLAYER_MODEL] = uint8_t(model);
    wm_actors_save(s + WM_STATE_ACTORS);
    s[WM_STATE_VARIANT] = uint8_t(wm_variant);
    put_le32(s + WM_STATE_CURRENTS, wm_get_currents());
    put_le16(s + WM_STATE_WIDE_TURNS, uint16_t(wm_pass.wide_turns));
    put_le16(s + WM_STATE_LAST_BATTLE, wm_last_battle);
    s[WM_STATE_SPECIAL_BATTLE] = wm_special_battle_value;
    if (wm_variant == 3) {
        for (int32_t i = 0; i < 3; i++) {
            const wm_actor *a = wm_actor_of_model(21 + i);
            // The low 16 bits of x and z share one word; 0 tells wm_restore_roamers to create no
            // actor.
            put_le32(s + WM_STATE_ROAMERS + 4 * i,
                     a ? (uint32_t(a->x) & 0xFFFF) | uint32_t(a->z) << 16 : 0);
        }
    }
    wm_state_block_seal();
}

void wm_restore_state(uint32_t entry_kind, uint32_t destination) {
    uint8_t *s = wm_saved_area();
    // A block that does not add up is not trusted: the world map starts from defaults
    // rather than place actors and the camera from damaged words.
    if (!wm_state_block_valid()) {
        debug_printf("ERROR: WORLD MAP STATE CHECKSUM %02X, DEFAULTS USED\n", sum_of_block());
        wm_error(WM_ERROR_STATE_CHECKSUM);
        wm_state_block_defaults();
    }
    wm_exit_kind = entry_kind;
    wm_destination_code = destination;
    const uint16_t camera = le16(s + WM_STATE_CAMERA);
    int32_t mode = (camera >> 12) & 3;
    wm_camera.mode = mode == 3 ? 0 : mode;
    // Other entries leave the camera's present yaw alone.
    if ((entry_kind == 0 && destination == 0) || entry_kind == 1 || entry_kind == 2)
        wm_camera.yaw = wm_camera.smoothed_yaw = camera & 4095;
    wm_camera.overlay_mode = (camera >> 14) & 3;
    uint8_t current[3];
    memcpy(current, game_state + GS_PARTY_SLOTS, 3);
    // With fill 0 the saved party catches up while the joined and left lists stay as they are.
    wm_party_check(s + WM_SAVE_PARTY, current, 0);
    wm_random_seed(le32(game_state + GS_PLAY_SECONDS));
    wm_set_currents(le32(s + WM_STATE_CURRENTS));
    wm_pass.wide_turns = le16(s + WM_STATE_WIDE_TURNS);
    wm_last_battle = le16(s + WM_STATE_LAST_BATTLE);
    wm_special_battle_value = s[WM_STATE_SPECIAL_BATTLE];
    wm_actor_save_table = s + WM_STATE_ACTORS;
    // Takes back the two bits that wm_write_exit sets. Variant 3 keeps them, and there an entry
    // other than from a battle wipes the saved wanderers, which is one reason for the seal at the
    // end.
    if (wm_variant != 3)
        put_le16(s + WM_SAVE_FLAGS, uint16_t(le16(s + WM_SAVE_FLAGS) & ~0x300u));
    else if (entry_kind != 1)
        memset(s + WM_STATE_ROAMERS, 0, 12);
    wm_countdown_started = 0;
    s[WM_SAVE_COUNTDOWN] = 0;
    wm_state_block_seal();
}

// After a battle in variant 3 the wanderers of models 21-23 come back where they were.
void wm_restore_roamers(uint32_t entry_kind) {
    if (wm_variant != 3 || entry_kind != 1) return;
    const uint8_t *s = wm_saved_area();
    for (int32_t i = 0; i < 3; i++) {
        const uint32_t w = le32(s + WM_STATE_ROAMERS + 4 * i);
        if (!w) continue;
        if (wm_actor *a = wm_actor_create(21 + i)) {
            a->x = a->prev_x = int32_t(w & 0xFFFF);
            a->z = a->prev_z = int32_t(w >> 16);
            a->y = a->prev_y = 0;
        }
    }
}

void wm_write_exit(uint32_t *entry_kind, uint32_t *destination, uint32_t *battle_word) {
    if (entry_kind) *entry_kind = wm_exit_kind;
    if (destination) *destination = wm_destination_code;
    // Bit 29 reports that wm_set_countdown has run since wm_restore_state cleared the mark.
    if (battle_word) *battle_word = wm_exit_battle_word | (wm_countdown_started ? 1u << 29 : 0u);
    uint8_t *s = wm_saved_area();
    put_le16(s + WM_SAVE_FLAGS, uint16_t(le16(s + WM_SAVE_FLAGS) | 0x300u));
    wm_save_state();
}

void wm_battle_exit(uint32_t battle_word) {
    if (battle_word & (1u << 30)) wm_set_field_entry(0x2100);
    wm_exit_kind = 1;
    wm_exit_battle_word = battle_word;
}

void wm_set_countdown(int32_t seconds) {
    gs_set_countdown_seconds(seconds);
    wm_countdown_started = 1;
    wm_saved_area()[WM_SAVE_COUNTDOWN] = 1;
}

void wm_party_check(uint8_t saved[3], const uint8_t current[3], int fill) {
    bool in_saved[32] = {}, in_current[32] = {};
    for (int32_t i = 0; i < 3; i++) {
        // Empty slots share index 31, which the loops below stop short of, so they count as
        // neither joined nor left.
        in_saved[saved[i] == 0xFF ? 31 : saved[i] & 31] = true;
        in_current[current[i] == 0xFF ? 31 : current[i] & 31] = true;
    }
    bool joined[32] = {}, left[32] = {};
    for (int32_t id = 0; id < 31; id++) {
        joined[id] = in_current[id] && !in_saved[id];
        left[id] = in_saved[id] && !in_current[id];
    }
    if (fill) {
        models_of(joined, wm_party_joined);
        models_of(left, wm_party_left);
    }
    // Leavers go first to free slots for the joiners. Saved 0, 6, 2 against current 0, 2, 5
    // becomes 0, 5, 2: the order of the current party is not copied.
    for (int32_t i = 0; i < 3; i++)
        if (saved[i] != 0xFF && left[saved[i] & 31]) saved[i] = 0xFF;
    for (int32_t id = 0; id < 31; id++) {
        if (!joined[id]) continue;
        for (int32_t i = 0; i < 3; i++)
            if (saved[i] == 0xFF) {
                saved[i] = uint8_t(id);
                break;
            }
    }
}

void wm_party_check_after_menu(void) {
    uint8_t current[3];
    memcpy(current, game_state + GS_PARTY_SLOTS, 3);
    if (wm_variant == 2) return;
    wm_party_check(wm_saved_area() + WM_SAVE_PARTY, current, 1);
    wm_actor *p = wm_player_actor();
    if (!p) return;
    // During a ride the party's model waits in stack entry 0, so the player actor keeps the
    // vehicle's model. The check above must come first, as the code is worked out from the saved
    // party.
    if (wm_ride.count > 0)
        wm_ride.stack[0] = uint8_t(wm_party_special_code());
    else
        p->model = wm_party_special_code();
}

void wm_copy_location_name(int32_t region) {
    uint8_t *out = wm_saved_area() + WM_SAVE_LOCATION;
    const uint8_t *t = wm_text(region);
    if (!t) return;
    const uint8_t *end = wm_mes_buffer + WM_MES_BYTES;
    // Stops after copying the 0xFF end byte, at 24 bytes or at the end of the text buffer,
    // whichever comes first.
    for (int32_t i = 0; i < WM_SAVE_LOCATION_BYTES && t + i < end; i++) {
        out[i] = t[i];
        if (t[i] == 0xFF) break;
    }
}

void wm_reboard_saved_ride(void) {
    const int32_t m = wm_saved_area()[WM_STATE_PLAYER_MODEL];
    if (m < 3) return;
    auto board = [](int32_t model) {
        if (wm_actor *a = wm_actor_of_model(model)) {
            wm_scripts.current = a;
            wm_board();
        }
    };
    // The carrier is boarded first, then model 3, to rebuild the pair.
    if (m == WM_MODEL_CARRIED_FLYER) {
        board(19);
        board(3);
    } else {
        board(m);
    }
    if (const wm_actor *a = wm_scripts.current)
        wm_camera.relative_direction = wrapped_half(a->facing + a->turn);
}

// No caller: a clear of the first 1,024 bytes of the saved area.
void wm_clear_saved_area(void) {
    // Reaches exactly to the end of the state block (896 + 128), and a block of zeros still passes
    // the checksum.
    memset(wm_saved_area(), 0, 1024);
}
