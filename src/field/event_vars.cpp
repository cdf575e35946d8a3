// The variable and arithmetic opcodes: set and copy, bit operations, saturating and
// wrapping arithmetic in 8 and 16 bits, the table-driven random byte and the byte arrays
// over the banks. Every handler steps over its operands and lets the entity go on.
#include "field/event.h"
#include "field/field_random.h"
#include "graphics/dx_dbg.h"
#include "menu/game_state.h"

namespace {

constexpr int32_t BANK_AREA = SCRIPT_BANK_COUNT * SCRIPT_BANK_SIZE;
constexpr uint16_t NOT_FOUND = 0xFFFF;

// --- the two-operand forms: destination by the high nibble, source by the low ----------

// The result of a combination, or nothing (a division by 0 leaves the destination).
struct op_result {
    bool write;
    uint32_t value;
};

using byte_op = op_result (*)(uint8_t a, uint8_t b);
using word_op = op_result (*)(uint16_t a, uint16_t b);

template <byte_op F> int byte_form(void) {
    op_result r = F(event_read_byte(1, 2), event_read_byte(2, 3));
    if (r.write) {
        event_write_byte(1, 2, uint8_t(r.value));
    } else {
        debug_printf("event: opcode %02X divides by 0; the variable is left unchanged\n",
                     event_operand(0));
    }
    event_advance(4);
    return 0;
}

template <word_op F> int word_form(void) {
    op_result r = F(event_read_word(1, 2), event_read_word(2, 3));
    if (r.write) {
        event_write_word(1, 2, uint16_t(r.value));
    } else {
        debug_printf("event: opcode %02X divides by 0; the variable is left unchanged\n",
                     event_operand(0));
    }
    event_advance(5);
    return 0;
}

op_result put(int32_t value) {
    return {true, uint32_t(value)};
}

op_result add_byte_sat(uint8_t a, uint8_t b) {
    return put(a + b > 255 ? 255 : a + b);
}
op_result sub_byte_sat(uint8_t a, uint8_t b) {
    return put(a < b ? 0 : a - b);
}
// Only the upper limit saturates; a sum below -32768 keeps its low 16 bits.
op_result add_word_sat(uint16_t a, uint16_t b) {
    int32_t sum = int16_t(a) + int16_t(b);
    return put(sum > 32767 ? 32767 : sum);
}
// Only the lower limit saturates; a difference above 32767 keeps its low 16 bits.
op_result sub_word_sat(uint16_t a, uint16_t b) {
    int32_t diff = int16_t(a) - int16_t(b);
    return put(diff < -32768 ? -32768 : diff);
}
op_result add_byte(uint8_t a, uint8_t b) {
    return put(a + b);
}
op_result add_word(uint16_t a, uint16_t b) {
    return put(a + b);
}
op_result sub_byte(uint8_t a, uint8_t b) {
    return put(a - b);
}
op_result sub_word(uint16_t a, uint16_t b) {
    return put(a - b);
}
op_result mul_byte(uint8_t a, uint8_t b) {
    return put(a * b);
}
op_result mul_word(uint16_t a, uint16_t b) {
    return {true, uint32_t(a) * uint32_t(b)};
}
op_result div_byte(uint8_t a, uint8_t b) {
    if (b == 0) return {false, 0};
    return put(a / b);
}
// Signed, truncated towards zero; computed in 32 bits, so -32768 / -1 wraps instead of
// trapping.
op_result div_word(uint16_t a, uint16_t b) {
    if (b == 0) return {false, 0};
    return put(int32_t(int16_t(a)) / int32_t(int16_t(b)));
}
op_result mod_byte(uint8_t a, uint8_t b) {
    if (b == 0) return {false, 0};
    return put(a % b);
}
op_result mod_word(uint16_t a, uint16_t b) {
    if (b == 0) return {false, 0};
    return put(int32_t(int16_t(a)) % int32_t(int16_t(b)));
}
op_result and_byte(uint8_t a, uint8_t b) {
    return put(a & b);
}
op_result and_word(uint16_t a, uint16_t b) {
    return put(a & b);
}
op_result or_byte(uint8_t a, uint8_t b) {
    return put(a | b);
}
op_result or_word(uint16_t a, uint16_t b) {
    return put(a | b);
}
op_result xor_byte(uint8_t a, uint8_t b) {
    return put(a ^ b);
}
op_result xor_word(uint16_t a, uint16_t b) {
    return put(a ^ b);
}
// The bit number is taken mod 32 on a byte: bits 8-31 fall outside it and change nothing.
uint32_t bit(uint8_t b) {
    return 1u << (b & 31);
}
op_result bit_set(uint8_t a, uint8_t b) {
    return {true, a | bit(b)};
}
op_result bit_clear(uint8_t a, uint8_t b) {
    return {true, a & ~bit(b)};
}
op_result bit_toggle(uint8_t a, uint8_t b) {
    return {true, a ^ bit(b)};
}

// --- the one-operand forms: the variable by the low nibble, at position 2 --------------

using byte_step = uint8_t (*)(uint8_t v);
using word_step = uint16_t (*)(uint16_t v);

template <byte_step F> int byte_one(void) {
    event_write_byte(2, 2, F(event_read_byte(2, 2)));
    event_advance(3);
    return 0;
}

template <word_step F> int word_one(void) {
    event_write_word(2, 2, F(event_read_word(2, 2)));
    event_advance(3);
    return 0;
}

uint8_t inc_byte_sat(uint8_t v) {
    return v == 255 ? v : uint8_t(v + 1);
}
uint16_t inc_word_sat(uint16_t v) {
    return v == 0x7FFF ? v : uint16_t(v + 1);
}
uint8_t dec_byte_sat(uint8_t v) {
    return v == 0 ? v : uint8_t(v - 1);
}
uint16_t dec_word_sat(uint16_t v) {
    return v == 0x8000 ? v : uint16_t(v - 1);
}
uint8_t inc_byte(uint8_t v) {
    return uint8_t(v + 1);
}
uint16_t inc_word(uint16_t v) {
    return uint16_t(v + 1);
}
uint8_t dec_byte(uint8_t v) {
    return uint8_t(v - 1);
}
uint16_t dec_word(uint16_t v) {
    return uint16_t(v - 1);
}

int op_random_byte(void) {
    event_write_byte(2, 2, field_random_next_script());
    event_advance(3);
    return 0;
}

int op_random_seed(void) {
    field_random_seed_script(event_read_byte(2, 2));
    event_advance(3);
    return 0;
}

// --- set and move ---------------------------------------------------------------------

int op_set_byte(void) {
    event_write_byte(1, 2, event_read_byte(2, 3));
    event_advance(4);
    return 0;
}

int op_set_word(void) {
    event_write_word(1, 2, event_read_word(2, 3));
    event_advance(5);
    return 0;
}

int op_set_high_byte(void) {
    event_write_byte(1, 2, uint8_t(event_read_word(2, 3) >> 8));
    event_advance(5);
    return 0;
}

int op_make_word(void) {
    uint16_t low = event_read_byte(2, 4);
    uint16_t high = event_read_byte(4, 5);
    event_write_word(1, 3, uint16_t(low | high << 8));
    event_advance(6);
    return 0;
}

// --- byte arrays ----------------------------------------------------------------------

// Where an array nibble puts its array: a saved bank (the five count as one area, so an
// index may run on into the following banks) or the temporary bank.
struct array_place {
    bool valid;
    bool temp;
    int32_t base; // offset of the bank in the saved area
};

array_place array_of(uint8_t nibble) {
    switch (nibble) {
    case 1:
        return {true, false, 0};
    case 3:
        return {true, false, 256};
    case 11:
        return {true, false, 512};
    case 13:
        return {true, false, 768};
    case 15:
        return {true, false, 1024};
    case 5:
        return {true, true, 0};
    default:
        return {false, false, 0};
    }
}

uint8_t array_nibble(void) {
    return uint8_t(event_operand(1) >> 4);
}

// The element's position (in the saved area or the temporary bank), limited to the end
// of its store; -1 for a negative index, which no store holds.
int32_t element_position(const array_place &place, uint16_t index, uint8_t base) {
    int32_t e = int16_t(uint16_t(index + base));
    if (e < 0) return -1;
    if (place.temp) return e < SCRIPT_TEMP_BANK_SIZE ? e : SCRIPT_TEMP_BANK_SIZE - 1;
    e += place.base;
    return e < BANK_AREA ? e : BANK_AREA - 1;
}

uint8_t *element(const array_place &place, int32_t position) {
    return place.temp ? script_temp_bank + position : game_state + GS_SCRIPT_BANKS + position;
}

int op_array_store(void) {
    array_place place = array_of(array_nibble());
    if (place.valid) {
        int32_t at = element_position(place, event_read_word(2, 3), event_operand(3));
        if (at >= 0) {
            *element(place, at) = event_read_byte(4, 5);
        } else {
            debug_printf("event: array store with a negative index ignored\n");
        }
    }
    event_advance(7);
    return 0;
}

int op_array_load(void) {
    array_place place = array_of(array_nibble());
    if (!place.valid) {
        event_write_byte(4, 5, 0);
    } else {
        int32_t at = element_position(place, event_read_word(2, 3), event_operand(3));
        if (at >= 0) {
            event_write_byte(4, 5, *element(place, at));
        } else {
            debug_printf("event: array load with a negative index ignored\n");
        }
    }
    event_advance(7);
    return 0;
}

int op_array_find(void) {
    array_place place = array_of(array_nibble());
    if (!place.valid) {
        event_write_word(6, 10, NOT_FOUND);
    } else {
        uint8_t base = event_operand(4);
        int32_t start = element_position(place, event_read_word(2, 5), base);
        int32_t end = element_position(place, event_read_word(3, 7), base);
        if (start < 0 || end < 0) {
            debug_printf("event: array search with a negative index ignored\n");
        } else {
            uint8_t value = event_read_byte(4, 9);
            uint16_t found = NOT_FOUND;
            for (int32_t at = start; at <= end; at++) {
                if (*element(place, at) == value) {
                    found = uint16_t(at);
                    break;
                }
            }
            event_write_word(6, 10, found);
        }
    }
    event_advance(11);
    return 0;
}

} // namespace

void event_install_variable_ops(event_handler *table) {
    table[0x76] = byte_form<add_byte_sat>;
    table[0x77] = word_form<add_word_sat>;
    table[0x78] = byte_form<sub_byte_sat>;
    table[0x79] = word_form<sub_word_sat>;
    table[0x7A] = byte_one<inc_byte_sat>;
    table[0x7B] = word_one<inc_word_sat>;
    table[0x7C] = byte_one<dec_byte_sat>;
    table[0x7D] = word_one<dec_word_sat>;
    table[0x7F] = op_random_seed;
    table[0x80] = op_set_byte;
    table[0x81] = op_set_word;
    table[0x82] = byte_form<bit_set>;
    table[0x83] = byte_form<bit_clear>;
    table[0x84] = byte_form<bit_toggle>;
    table[0x85] = byte_form<add_byte>;
    table[0x86] = word_form<add_word>;
    table[0x87] = byte_form<sub_byte>;
    table[0x88] = word_form<sub_word>;
    table[0x89] = byte_form<mul_byte>;
    table[0x8A] = word_form<mul_word>;
    table[0x8B] = byte_form<div_byte>;
    table[0x8C] = word_form<div_word>;
    table[0x8D] = byte_form<mod_byte>;
    table[0x8E] = word_form<mod_word>;
    table[0x8F] = byte_form<and_byte>;
    table[0x90] = word_form<and_word>;
    table[0x91] = byte_form<or_byte>;
    table[0x92] = word_form<or_word>;
    table[0x93] = byte_form<xor_byte>;
    table[0x94] = word_form<xor_word>;
    table[0x95] = byte_one<inc_byte>;
    table[0x96] = word_one<inc_word>;
    table[0x97] = byte_one<dec_byte>;
    table[0x98] = word_one<dec_word>;
    table[0x99] = op_random_byte;
    table[0x9A] = op_set_byte;
    table[0x9B] = op_set_high_byte;
    table[0x9C] = op_make_word;
    table[0x9D] = op_array_store;
    table[0x9E] = op_array_load;
    table[0x9F] = op_array_find;
}
