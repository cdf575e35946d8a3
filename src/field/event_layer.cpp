// The background layer and palette opcodes. The layer opcodes switch bits of the
// request's 64 layer bytes; the palette opcodes move colours between the palette image's
// rows and a store of 64 saved palettes, and copy, rotate, brighten or scale them there.
// Every handler steps over its operands. An index outside the layer bytes or a slot
// outside the store is refused with a debug line, and a colour range that runs past a
// slot's 16th entry is cut there.
#include "field/event_layer.h"

#include <algorithm>
#include <cstring>

#include "field/bg_colour.h"
#include "field/event.h"
#include "field/field.h"
#include "graphics/dx_dbg.h"

uint16_t event_palette_store[PALETTE_STORE_SLOTS][PALETTE_STORE_COLOURS];

void event_palette_store_clear(void) {
    std::memset(event_palette_store, 0, sizeof event_palette_store);
}

uint16_t palette_colour_add(uint16_t colour, int8_t red, int8_t green, int8_t blue) {
    auto channel = [](int32_t value, int32_t add) { return std::clamp(value + add, 0, 31); };
    const int32_t r = channel(colour & 31, red);
    const int32_t g = channel((colour >> 5) & 31, green);
    const int32_t b = channel((colour >> 10) & 31, blue);
    const uint16_t result = uint16_t((colour & 0x8000) | r | g << 5 | b << 10);
    return result == 0 && colour != 0 ? 0x8000 : result;
}

uint16_t palette_colour_multiply(uint16_t colour, uint8_t red, uint8_t green, uint8_t blue) {
    // Each channel widened to 6 bits before the multiply (red doubled, green and blue
    // taken with the bit below them).
    auto channel = [](int32_t wide, int32_t mult) { return std::min((wide * mult) >> 7, 31); };
    const int32_t r = channel((colour & 31) << 1, red);
    const int32_t g = channel((colour >> 4) & 63, green);
    const int32_t b = channel((colour >> 9) & 63, blue);
    const uint16_t result = uint16_t((colour & 0x8000) | r | g << 5 | b << 10);
    return result == 0 ? 0x8000 : result;
}

namespace {

using slot_colours = uint16_t[PALETTE_STORE_COLOURS];

int32_t opcode(void) {
    return event_operand(0);
}

uint8_t *layer_byte(uint8_t index) {
    if (index < FIELD_LAYER_BYTES) return &field_request.layer_bits[index];
    debug_printf("event: opcode %02X names layer byte %u of %d; ignored\n", opcode(),
                 unsigned(index), FIELD_LAYER_BYTES);
    return nullptr;
}

uint16_t *store_slot(uint8_t slot) {
    if (slot < PALETTE_STORE_SLOTS) return event_palette_store[slot];
    debug_printf("event: opcode %02X names palette slot %u of %d; ignored\n", opcode(),
                 unsigned(slot), PALETTE_STORE_SLOTS);
    return nullptr;
}

// How many of n colours from entry f lie inside a slot.
int32_t inside_count(int32_t first, int32_t n) {
    if (first >= PALETTE_STORE_COLOURS) return 0;
    return std::min(n, PALETTE_STORE_COLOURS - first);
}

// --- layer bytes ---------------------------------------------------------------------------

int op_layer_bit_set(void) {
    uint8_t *b = layer_byte(event_read_byte(1, 2));
    const uint32_t bit = event_read_byte(2, 3) % 32;
    if (b) *b = uint8_t(*b | (1u << bit));
    event_advance(4);
    return 0;
}

int op_layer_bit_clear(void) {
    uint8_t *b = layer_byte(event_read_byte(1, 2));
    const uint32_t bit = event_read_byte(2, 3) % 32;
    if (b) *b = uint8_t(*b & ~(1u << bit));
    event_advance(4);
    return 0;
}

int op_layer_shift_left(void) {
    uint8_t *b = layer_byte(event_read_byte(2, 2));
    if (b) *b = uint8_t(*b << 1);
    event_advance(3);
    return 0;
}

int op_layer_shift_right(void) {
    uint8_t *b = layer_byte(event_read_byte(2, 2));
    if (b) *b = uint8_t(*b >> 1);
    event_advance(3);
    return 0;
}

int op_layer_clear(void) {
    uint8_t *b = layer_byte(event_read_byte(2, 2));
    if (b) *b = 0;
    event_advance(3);
    return 0;
}

// --- rows of the palette image <-> the store --------------------------------------------------

// Colours first..first+n-1 of a palette row into the same places of a slot. The transfer
// clips to the palette image: colours outside it read as 0.
void store_row(uint8_t row, uint8_t slot, int32_t first, int32_t n) {
    uint16_t *s = store_slot(slot);
    n = inside_count(first, n);
    if (!s || n <= 0) return;
    palette_rect rect = {first, BG_PALETTE_ROW0 + row, n, 1};
    field_vram_read(&rect, s + first);
}

// Colours first..first+n-1 of a slot into the same places of a palette row; the row's
// textures are rebuilt by the transfer. A row outside the palette image is not written.
void load_row(uint8_t slot, uint8_t row, int32_t first, int32_t n) {
    const uint16_t *s = store_slot(slot);
    n = inside_count(first, n);
    if (!s || n <= 0) return;
    palette_rect rect = {first, BG_PALETTE_ROW0 + row, n, 1};
    field_vram_write(&rect, s + first);
}

int op_pal_store(void) {
    store_row(event_read_byte(1, 2), event_read_byte(2, 3), 0, event_operand(4) + 1);
    event_advance(5);
    return 0;
}

int op_pal_load(void) {
    load_row(event_read_byte(1, 2), event_read_byte(2, 3), 0, event_operand(4) + 1);
    event_advance(5);
    return 0;
}

int op_pal_store_part(void) {
    store_row(event_operand(1), event_operand(2), event_operand(3), event_operand(4) + 1);
    event_advance(5);
    return 0;
}

int op_pal_load_part(void) {
    load_row(event_operand(1), event_operand(2), event_operand(3), event_operand(4) + 1);
    event_advance(5);
    return 0;
}

// --- copies within the store ------------------------------------------------------------------

void copy_colours(uint8_t source, uint8_t destination, int32_t source_first,
                  int32_t destination_first, int32_t n) {
    const uint16_t *s = store_slot(source);
    uint16_t *d = store_slot(destination);
    if (!s || !d) return;
    n = std::min(inside_count(source_first, n), inside_count(destination_first, n));
    if (n > 0) std::memmove(d + destination_first, s + source_first, size_t(n) * sizeof *d);
}

int op_pal_copy(void) {
    copy_colours(event_read_byte(1, 2), event_read_byte(2, 3), 0, 0, event_operand(4) + 1);
    event_advance(5);
    return 0;
}

int op_pal_copy_part(void) {
    copy_colours(event_operand(3), event_operand(4), event_read_byte(1, 5), event_read_byte(2, 6),
                 event_read_byte(4, 7) + 1);
    event_advance(8);
    return 0;
}

// The rotating copy over entries up to the bound: the source's head goes to the shift
// position onward, then its tail (bound - shift onward) to the front. Both passes run in
// this order even when source and destination are one slot; an entry outside the slot is
// neither read nor written.
void rotate_colours(uint8_t source, uint8_t destination, int32_t first, int32_t shift,
                    int32_t bound) {
    const uint16_t *s = store_slot(source);
    uint16_t *d = store_slot(destination);
    if (!s || !d) return;
    auto move = [&](int32_t to, int32_t from) {
        if (to >= 0 && to < PALETTE_STORE_COLOURS && from >= 0 && from < PALETTE_STORE_COLOURS)
            d[to] = s[from];
    };
    for (int32_t j = 0; shift + j <= bound; j++)
        move(shift + j, first + j);
    for (int32_t j = 0; bound - shift + j <= bound; j++)
        move(first + j, bound - shift + j);
}

int op_pal_rotate(void) {
    rotate_colours(event_read_byte(1, 3), event_read_byte(2, 4), 0, event_read_byte(4, 5),
                   event_operand(6) + 1);
    event_advance(7);
    return 0;
}

int op_pal_rotate_part(void) {
    const int32_t first = event_read_byte(1, 5);
    const int32_t count = event_read_byte(4, 7) + 1;
    rotate_colours(event_operand(3), event_operand(4), first, event_read_byte(2, 6), count + first);
    event_advance(8);
    return 0;
}

// --- colour add and multiply ------------------------------------------------------------------

struct colour_op {
    uint8_t source, destination;
    int32_t first, n;
    uint8_t red, green, blue;
};

// Operands of the whole-slot forms (E9, EA) and of the part forms (EF, DF).
colour_op whole_operands(void) {
    return {event_read_byte(1, 4), event_read_byte(2, 5), 0,
            event_operand(9) + 1,  event_read_byte(5, 8), event_read_byte(4, 7),
            event_read_byte(3, 6)};
}

colour_op part_operands(void) {
    return {event_operand(4),           event_operand(5),      event_read_byte(1, 6),
            event_read_byte(6, 10) + 1, event_read_byte(4, 9), event_read_byte(3, 8),
            event_read_byte(2, 7)};
}

void add_colours(const colour_op &op) {
    const uint16_t *s = store_slot(op.source);
    uint16_t *d = store_slot(op.destination);
    if (!s || !d) return;
    const int32_t n = inside_count(op.first, op.n);
    for (int32_t k = op.first; k < op.first + n; k++)
        d[k] = palette_colour_add(s[k], int8_t(op.red), int8_t(op.green), int8_t(op.blue));
}

void multiply_colours(const colour_op &op) {
    const uint16_t *s = store_slot(op.source);
    uint16_t *d = store_slot(op.destination);
    if (!s || !d) return;
    const int32_t n = inside_count(op.first, op.n);
    for (int32_t k = op.first; k < op.first + n; k++)
        if (s[k] != 0) d[k] = palette_colour_multiply(s[k], op.red, op.green, op.blue);
}

int op_pal_add(void) {
    add_colours(whole_operands());
    event_advance(10);
    return 0;
}

int op_pal_add_part(void) {
    add_colours(part_operands());
    event_advance(11);
    return 0;
}

int op_pal_multiply(void) {
    multiply_colours(whole_operands());
    event_advance(10);
    return 0;
}

int op_pal_multiply_part(void) {
    multiply_colours(part_operands());
    event_advance(11);
    return 0;
}

} // namespace

void event_install_layer_ops(event_handler *table) {
    table[0xE0] = op_layer_bit_set;
    table[0xE1] = op_layer_bit_clear;
    table[0xE2] = op_layer_shift_left;
    table[0xE3] = op_layer_shift_right;
    table[0xE4] = op_layer_clear;
    table[0xE5] = op_pal_store;
    table[0xE6] = op_pal_load;
    table[0xE7] = op_pal_copy;
    table[0xE8] = op_pal_rotate;
    table[0xE9] = op_pal_add;
    table[0xEA] = op_pal_multiply;
    table[0xEB] = op_pal_store_part;
    table[0xEC] = op_pal_load_part;
    table[0xED] = op_pal_copy_part;
    table[0xEE] = op_pal_rotate_part;
    table[0xEF] = op_pal_add_part;
    table[0xDF] = op_pal_multiply_part;
}
