// What the sample gives the member screens to show and change: who may wear which weapon,
// armour and accessory, a second member's spare weapon and armour, and two key items.
#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "menu/game_state.h"
#include "sample.h"

void sample_screens_equip_masks(std::vector<uint8_t> *weapons, std::vector<uint8_t> *armour,
                                std::vector<uint8_t> *accessories) {
    // A weapon belongs to its owner of twelve; armour and accessories fit everyone.
    for (int32_t w = 0; w < WEAPON_RECORD_COUNT; w++)
        put_le16(weapons->data() + w * WEAPON_RECORD_SIZE + 14, uint16_t(1u << (w / 12 % 16)));
    for (int32_t a = 0; a < ARMOUR_RECORD_COUNT; a++)
        put_le16(armour->data() + a * ARMOUR_RECORD_SIZE + 18, 0x07FF);
    for (int32_t c = 0; c < ACCESSORY_RECORD_COUNT; c++)
        put_le16(accessories->data() + c * ACCESSORY_RECORD_SIZE + 12, 0x07FF);
}

void sample_screens_state(uint8_t *gs) {
    // After the start state's ten kinds: the second member's spare weapon (owner 1, the
    // second of its twelve) and another armour.
    const uint16_t more[][2] = {{128 + 13, 1}, {258, 1}};
    int32_t at = 0;
    for (const auto &m : more) {
        while (at < INVENTORY_COUNT && le16(gs + GS_INVENTORY + 2 * at) != 0xFFFF)
            at++;
        if (at == INVENTORY_COUNT) return;
        put_le16(gs + GS_INVENTORY + 2 * at, uint16_t(m[0] | (m[1] << 9)));
    }
    gs[GS_KEY_ITEM_BITS] = 0x03; // key items 0 and 1
}
