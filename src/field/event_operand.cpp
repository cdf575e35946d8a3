// Operands and script variables: the five saved banks in the game state, the temporary
// bank, and the nibble code through which an opcode names a literal or a variable.
#include "field/event.h"
#include "menu/game_state.h"

uint8_t script_temp_bank[SCRIPT_TEMP_BANK_SIZE];

namespace {

constexpr int32_t BANK_AREA = SCRIPT_BANK_COUNT * SCRIPT_BANK_SIZE;

// Where a nibble's variables live: an offset into the saved area (bank b at 256 x (b-1))
// or the temporary bank, and whether a word access reads both bytes.
struct nibble_place {
    int32_t kind; // 0 literal, 1 saved bank, 2 temporary bank, 3 none
    int32_t bank_base;
    int32_t wide;
};

constexpr nibble_place NIBBLES[16] = {
    {0, 0, 1},   {1, 0, 0},    {1, 0, 1},   {1, 256, 0},  {1, 256, 1}, {2, 0, 0},
    {2, 0, 1},   {1, 1024, 1}, {3, 0, 0},   {3, 0, 0},    {3, 0, 0},   {1, 512, 0},
    {1, 512, 1}, {1, 768, 0},  {1, 768, 1}, {1, 1024, 0},
};

uint8_t nibble_of(int32_t n) {
    if (n < 1 || n > 6) return 8; // no variable: reads 0, writes nothing
    uint8_t bank_byte = event_operand((n + 1) / 2);
    return (n & 1) ? uint8_t(bank_byte >> 4) : uint8_t(bank_byte & 0x0F);
}

uint8_t *saved_byte(int32_t offset) {
    return offset >= 0 && offset < BANK_AREA ? game_state + GS_SCRIPT_BANKS + offset : nullptr;
}

// The two bytes of a word variable. A word at index 255 of banks 1-4 takes its high
// byte from the next bank; one at the end of bank 5 or of the temporary bank would
// reach outside its store, so its high byte reads 0 and is not written.
void word_bytes(const nibble_place &place, uint8_t index, uint8_t **low, uint8_t **high) {
    if (place.kind == 1) {
        *low = saved_byte(place.bank_base + index);
        *high = saved_byte(place.bank_base + index + 1);
    } else {
        *low = script_temp_bank + index;
        *high = index < SCRIPT_TEMP_BANK_SIZE - 1 ? script_temp_bank + index + 1 : nullptr;
    }
}

} // namespace

uint16_t &event_pc(void) {
    return event_entities.pc[event_vars.current_entity % EVENT_MAX_ENTITIES];
}

void event_advance(int32_t n) {
    event_pc() = uint16_t(event_pc() + n);
}

int event_next(int32_t n) {
    event_advance(n);
    return 0;
}

uint8_t event_operand(int32_t k) {
    return event_section_byte(uint32_t(event_pc()) + uint32_t(k));
}

uint16_t event_operand_word(int32_t k) {
    return uint16_t(event_operand(k) | event_operand(k + 1) << 8);
}

uint8_t event_read_byte(int32_t n, int32_t k) {
    const nibble_place &place = NIBBLES[nibble_of(n)];
    uint8_t index = event_operand(k);
    switch (place.kind) {
    case 0:
        return index;
    case 1: {
        const uint8_t *at = saved_byte(place.bank_base + index);
        return at ? *at : 0;
    }
    case 2:
        return script_temp_bank[index];
    default:
        return 0;
    }
}

void event_write_byte(int32_t n, int32_t k, uint8_t value) {
    const nibble_place &place = NIBBLES[nibble_of(n)];
    uint8_t index = event_operand(k);
    if (place.kind == 1) {
        if (uint8_t *at = saved_byte(place.bank_base + index)) *at = value;
    } else if (place.kind == 2) {
        script_temp_bank[index] = value;
    }
}

uint16_t event_read_word(int32_t n, int32_t k) {
    const nibble_place &place = NIBBLES[nibble_of(n)];
    if (place.kind == 0) return event_operand_word(k);
    if (place.kind == 3) return 0;
    uint8_t *low, *high;
    word_bytes(place, event_operand(k), &low, &high);
    uint16_t value = low ? *low : 0;
    if (place.wide && high) value = uint16_t(value | *high << 8);
    return value;
}

void event_write_word(int32_t n, int32_t k, uint16_t value) {
    const nibble_place &place = NIBBLES[nibble_of(n)];
    if (place.kind == 0 || place.kind == 3) return;
    uint8_t *low, *high;
    word_bytes(place, event_operand(k), &low, &high);
    if (low) *low = uint8_t(value);
    if (place.wide && high) *high = uint8_t(value >> 8);
}
