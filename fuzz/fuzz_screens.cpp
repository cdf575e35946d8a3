// The menu's member screens driven by any bytes over a random but valid game state: the
// first byte picks the screen (the configuration's key mapping mode among them), the next
// bytes fill the party, the inventory, the stock, the records' equipment, orbs and limits
// and the party's derived lists; every further byte pair is one frame's pad.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "input/pad.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/menu_layer.h"
#include "menu/menu_switch.h"
#include "menu/party.h"
#include "menu/popup.h"
#include "menu/screens/config_screen.h"

namespace {

// The least input accepted, 3 + 64 + 64 + 72 + 72 = 275 bytes, not the offset of the first frame:
// set-up takes a varying number of bytes, and the frames start wherever it stopped.
constexpr size_t HEADER = 3 + 32 * 2 + 16 * 4 + 9 * 8 + 3 * 24;
// The last entry repeats screen 8 on purpose: only that index, 11, also switches the configuration
// to key mapping below, so a new screen belongs before it.
constexpr int32_t SCREENS[] = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 8};

struct bytes_in {
    const uint8_t *p, *end;
    // Past the end every read gives 0, so set-up may run out of input without a check.
    uint8_t next() { return p < end ? *p++ : 0; }
};

// An id of 96 or more takes one byte and gives an empty slot; a lower one takes two more bytes,
// which fill bits 8 to 21.
uint32_t orb_word(bytes_in &in) {
    const uint8_t id = in.next();
    if (id >= 96) return ORB_STOCK_EMPTY;
    return uint32_t(id) | uint32_t(in.next()) << 8 | uint32_t(in.next() & 0x3F) << 16;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < HEADER) return 0;
    menu_play_sound = [](int32_t) {};
    menu_set_draw_enabled(0);
    game_state_clear();
    bytes_in in{data, data + size};
    const size_t which = in.next() % (sizeof SCREENS / sizeof SCREENS[0]);
    for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++) {
        const uint8_t id = in.next();
        set_party_slot_id(s, id < 11 ? id : 0xFF);
    }
    for (int32_t i = 0; i < INVENTORY_COUNT; i++)
        inventory_set(i, INVENTORY_EMPTY);
    for (int32_t i = 0; i < 32; i++) {
        // Nine bits give 0 to 511; codes from 352 leave the slot empty, so the list has gaps. Code
        // 300 gets the quantity 1 + 300 % 99 = 4.
        const int32_t code = in.next() | (in.next() & 1) << 8;
        if (code < 352) inventory_set(i, inventory_entry(code, 1 + code % 99));
    }
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
        orb_stock_set(i, i < 16 ? orb_word(in) : ORB_STOCK_EMPTY);
    for (int32_t r = 0; r < CHARACTER_RECORD_COUNT; r++) {
        uint8_t *rec = character_record(r);
        rec[CR_ID] = uint8_t(r);
        rec[CR_WEAPON] = in.next() & 0x7F;
        rec[CR_ARMOUR] = in.next() & 0x1F;
        const uint8_t accessory = in.next();
        rec[CR_ACCESSORY] = accessory < 32 ? accessory : 0xFF;
        rec[CR_LIMIT_LEVEL] = in.next(); // any byte, as a damaged save may hold
        rec[CR_LIMIT_GAUGE] = in.next();
        rec[CR_STATUS] = in.next();
        put_le16(rec + CR_LEARNED_LIMITS, uint16_t(in.next() | in.next() << 8));
        for (int32_t k = 0; k < CR_ORB_SLOT_COUNT; k++)
            cr_set_orb_word(k, k < 2 ? orb_word(in) : ORB_STOCK_EMPTY, rec);
    }
    gs_set_party_mask(uint16_t(in.next() | in.next() << 8));
    gs_set_u8(GS_ORB_MENU_FLAGS, in.next() & 1);
    gs_set_orb_flags(in.next() & 3);
    // Needs the slots, records and orbs set above, and comes before the derived lists are
    // overwritten with input bytes below.
    party_recompute_all();
    for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++) {
        party_runtime_record &rt = party_runtime[s];
        rt.command_rows = in.next() % 6;
        for (party_command_entry &e : rt.commands) {
            const uint8_t b = in.next();
            // A byte whose low two bits are 0 makes an empty entry: 0x14 gives 0xFF, while 0x15
            // stays a command with byte0 = 21 % 10 = 1.
            e.command = (b & 3) ? b : 0xFF;
            e.byte0 = b % 10;
        }
        for (int32_t i = 0; i < 8; i++) {
            const uint8_t b = in.next();
            rt.abilities[i * 12 % PARTY_ABILITY_COUNT] = {
                uint8_t(b % 60), b, uint8_t(b >> 4), 0, uint8_t(b & 3), b, 0, b};
        }
    }
    menu_selected_member = in.next() % 3;
    menu_bit2_flag = in.next() & 1;
    const int32_t screen = SCREENS[which];
    menu_screen_table[screen].init(0);
    if (which == sizeof SCREENS / sizeof SCREENS[0] - 1) {
        config_screen.mode = CONFIG_MODE_KEYMAP;
        keymap_screen_start();
    }
    // The key mapping screen can change the bindings, so they are saved here and put back after
    // the last frame, or one run would alter the next.
    uint32_t bindings[PAD_TABLE_COUNT][PAD_BIT_COUNT];
    pad_bindings_get(bindings);
    int32_t frame = 0;
    for (; in.p + 1 < in.end; in.p += 2) {
        // Set again before each frame, so that a transition or popup begun by one frame does not
        // hold back the next.
        menu_transition = MENU_TRANSITION_SCREEN;
        menu_popup_state_byte = 0;
        const uint32_t pressed = uint32_t(in.p[0]) << 8 | in.p[1];
        pad_set_held_pressed(pressed, pressed);
        menu_screen_table[screen].frame(frame++);
    }
    pad_set_held_pressed(0, 0);
    pad_bindings_set(bindings);
    return 0;
}
