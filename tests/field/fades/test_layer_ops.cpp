// The background layer and palette opcodes: layer bits with their index limit, rows of
// the palette image into and out of the store (through the clipped transfers), copies,
// rotations, colour add and multiply, and their refusals and clipping.
#include <cstring>
#include <vector>

#include "field/bg_colour.h"
#include "field/event_layer.h"
#include "field/ops/ops_fixture.h"
#include "support/capture.h"

using namespace ops_test;

namespace {

struct refresh_call {
    int32_t first, count, palette_index;
};
std::vector<refresh_call> refreshes;

void record_refresh(int32_t first, int32_t count, const uint8_t *, int32_t palette_index) {
    refreshes.push_back({first, count, palette_index});
}

class LayerOps : public ops_fixture {
  protected:
    void SetUp() override {
        ops_fixture::SetUp();
        event_install_layer_ops(table);
        event_palette_store_clear();
        // Two palettes of 16 colours: colour k of row r is 0x100 x r + k + 1.
        bg_palette_image = {};
        bg_palette_image.entries_per_palette = 16;
        bg_palette_image.palette_count = 2;
        for (int r = 0; r < 2; r++)
            for (int k = 0; k < 16; k++)
                bg_palette_image.colours.push_back(uint16_t(0x100 * r + k + 1));
        bg_palettes = {};
        bg_palettes.colour_mode = BG_COLOUR_PALETTISED;
        refreshes.clear();
        bg_palette_refresh = record_refresh;
    }
    void TearDown() override { bg_palette_refresh = nullptr; }

    // Runs one opcode placed at the program counter; checks it steps over its length.
    void run(std::initializer_list<uint8_t> bytes) {
        const uint16_t start = pc();
        code(bytes);
        ASSERT_EQ(step(), 0);
        EXPECT_EQ(pc(), uint16_t(start + bytes.size())) << std::hex << int(*bytes.begin());
        at(0, CODE);
    }

    uint16_t *slot(int s) { return event_palette_store[s]; }
    void fill_slot(int s, uint16_t base) {
        for (int k = 0; k < 16; k++)
            slot(s)[k] = uint16_t(base + k);
    }
};

TEST_F(LayerOps, LayerBitsSetClearShiftAndClear) {
    field_request.layer_bits[5] = 0x81;
    run({0xE2, 0x00, 5}); // shift left
    EXPECT_EQ(field_request.layer_bits[5], 0x02);
    field_request.layer_bits[5] = 0x81;
    run({0xE3, 0x00, 5}); // shift right
    EXPECT_EQ(field_request.layer_bits[5], 0x40);
    run({0xE0, 0x00, 5, 3}); // set bit 3
    EXPECT_EQ(field_request.layer_bits[5], 0x48);
    run({0xE0, 0x00, 5, 35}); // bit 35 is bit 3 again
    EXPECT_EQ(field_request.layer_bits[5], 0x48);
    run({0xE0, 0x00, 5, 9}); // bits above 7 fall outside the byte
    EXPECT_EQ(field_request.layer_bits[5], 0x48);
    run({0xE1, 0x00, 5, 6});
    EXPECT_EQ(field_request.layer_bits[5], 0x08);
    run({0xE4, 0x00, 5});
    EXPECT_EQ(field_request.layer_bits[5], 0x00);

    // Index and bit from variables: bank 1 byte 7 holds the index, byte 8 the bit.
    bank(1, 7) = 63;
    bank(1, 8) = 7;
    run({0xE0, 0x11, 7, 8});
    EXPECT_EQ(field_request.layer_bits[63], 0x80);
}

TEST_F(LayerOps, LayerIndexPastTheBytesIsRefused) {
    const field_request_record before = field_request;
    const std::string text = capture_debug([&] {
        run({0xE0, 0x00, 64, 0});
        run({0xE4, 0x00, 200});
    });
    EXPECT_EQ(std::memcmp(&before, &field_request, sizeof before), 0);
    EXPECT_NE(text.find("layer byte 64"), std::string::npos);
}

TEST_F(LayerOps, RowsGoIntoTheStoreAndBack) {
    run({0xE5, 0x00, 1, 10, 3}); // row 1, colours 0..3 into slot 10
    EXPECT_EQ(slot(10)[0], 0x101);
    EXPECT_EQ(slot(10)[3], 0x104);
    EXPECT_EQ(slot(10)[4], 0);

    slot(10)[0] = 0x7FFF;
    run({0xE6, 0x00, 10, 0, 1}); // slot 10 colours 0..1 into row 0
    EXPECT_EQ(bg_palette_image.colours[0], 0x7FFF);
    EXPECT_EQ(bg_palette_image.colours[1], 0x102);
    EXPECT_EQ(bg_palette_image.colours[2], 0x003);
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].palette_index, 0);
    EXPECT_EQ(refreshes[0].count, 2);

    // Part forms: colours 5..6 at the same places.
    run({0xEB, 1, 20, 5, 1});
    EXPECT_EQ(slot(20)[5], 0x106);
    EXPECT_EQ(slot(20)[6], 0x107);
    EXPECT_EQ(slot(20)[4], 0);
    EXPECT_EQ(slot(20)[7], 0);
    run({0xEC, 20, 0, 5, 1});
    EXPECT_EQ(bg_palette_image.colours[5], 0x106);
    EXPECT_EQ(bg_palette_image.colours[6], 0x107);
    EXPECT_EQ(bg_palette_image.colours[7], 0x008);
    EXPECT_EQ(refreshes.back().palette_index, 5);
}

TEST_F(LayerOps, TransfersClipToTheSlotAndTheImage) {
    const std::vector<uint16_t> image = bg_palette_image.colours;
    // A load into a row past the palette image writes nothing.
    fill_slot(3, 0x200);
    run({0xE6, 0x00, 3, 2, 15});
    EXPECT_EQ(bg_palette_image.colours, image);
    EXPECT_EQ(bg_palette_image.colours.size(), 32u);
    // A part range past the 16th colour is cut there.
    run({0xEB, 0, 4, 14, 5});
    EXPECT_EQ(slot(4)[14], 0x00F);
    EXPECT_EQ(slot(4)[15], 0x010);
    EXPECT_EQ(slot(5)[0], 0); // the next slot is untouched
    run({0xEC, 3, 1, 12, 200});
    EXPECT_EQ(bg_palette_image.colours[16 + 12], 0x20C);
    EXPECT_EQ(bg_palette_image.colours[16 + 15], 0x20F);
    // A full count of 256 colours stays within the slot too.
    run({0xE5, 0x00, 0, 6, 255});
    EXPECT_EQ(slot(6)[15], 0x010);
    EXPECT_EQ(slot(7)[0], 0);
    // A slot past the store is refused.
    const std::string text = capture_debug([&] {
        run({0xE5, 0x00, 0, 64, 3});
        run({0xE6, 0x00, 64, 0, 3});
    });
    EXPECT_NE(text.find("palette slot 64"), std::string::npos);
    EXPECT_EQ(bg_palette_image.colours[16 + 11], image[16 + 11]);
}

TEST_F(LayerOps, CopiesWholeAndPart) {
    fill_slot(1, 0x300);
    run({0xE7, 0x00, 1, 2, 3});
    EXPECT_EQ(slot(2)[3], 0x303);
    EXPECT_EQ(slot(2)[4], 0);
    // ED: source first 4, destination first 10, count 3.
    run({0xED, 0x00, 0x00, 1, 3, 4, 10, 2});
    EXPECT_EQ(slot(3)[10], 0x304);
    EXPECT_EQ(slot(3)[12], 0x306);
    EXPECT_EQ(slot(3)[13], 0);
    // Ranges past either slot's end are cut.
    run({0xED, 0x00, 0x00, 1, 4, 2, 14, 9});
    EXPECT_EQ(slot(4)[14], 0x302);
    EXPECT_EQ(slot(4)[15], 0x303);
    EXPECT_EQ(slot(5)[0], 0);
}

TEST_F(LayerOps, RotateWritesBothPasses) {
    fill_slot(1, 0x400);
    // Shift 0, end 4 (bound 5): entries 1..5 copied, entry 0 takes the source's entry 5.
    run({0xE8, 0x00, 0x00, 1, 2, 0, 4});
    const uint16_t expect0[] = {0x405, 0x401, 0x402, 0x403, 0x404, 0x405, 0};
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(slot(2)[k], expect0[k]) << k;
    // Shift 2, bound 5: D[2..5] = S[0..3], then D[0..2] = S[3..5].
    run({0xE8, 0x00, 0x00, 1, 3, 2, 4});
    const uint16_t expect2[] = {0x403, 0x404, 0x405, 0x401, 0x402, 0x403, 0};
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(slot(3)[k], expect2[k]) << k;
    // EE: first 8, shift 1, count 2 (bound 10): D[1..10] = S[8..17] inside the slot,
    // then D[8..9] = S[9..10].
    run({0xEE, 0x00, 0x00, 1, 4, 8, 1, 1});
    EXPECT_EQ(slot(4)[1], 0x408);
    EXPECT_EQ(slot(4)[7], 0x40E);
    EXPECT_EQ(slot(4)[8], 0x409);
    EXPECT_EQ(slot(4)[9], 0x40A);
    EXPECT_EQ(slot(4)[10], 0); // its source entry lies past the slot
}

TEST_F(LayerOps, ColourAddKeepsDrawnBlack) {
    struct add_case {
        uint16_t colour;
        int8_t r, g, b;
        uint16_t expected;
    };
    const add_case cases[] = {
        {3, -5, 0, 0, 0x8000},        // pure red turned to 0 stays drawn
        {0x8003, -5, 0, 0, 0x8000},   // the mask bit kept
        {0x7FFF, 10, 10, 10, 0x7FFF}, // each channel held at 31
        {1 | 2 << 5 | 3 << 10, 1, 2, 3, 2 | 4 << 5 | 6 << 10},
        {0, 0, 0, 0, 0}, // transparent stays transparent
        {0, 4, 0, 0, 4}, // unless the add gives it a colour
    };
    for (const add_case &c : cases)
        EXPECT_EQ(palette_colour_add(c.colour, c.r, c.g, c.b), c.expected) << std::hex << c.colour;

    // E9 over entries 0..1 of slot 1 into slot 2: red -5.
    slot(1)[0] = 3;
    slot(1)[1] = 0x0010;
    run({0xE9, 0x00, 0x00, 0x00, 1, 2, 0, 0, 0xFB, 1});
    EXPECT_EQ(slot(2)[0], 0x8000);
    EXPECT_EQ(slot(2)[1], 0x000B);
    EXPECT_EQ(slot(2)[2], 0);
    // EF from entry 15 with a count of 3: only entry 15 is inside; green +1.
    slot(1)[15] = 0x0020;
    run({0xEF, 0x00, 0x00, 0x00, 1, 3, 15, 0, 1, 0, 2});
    EXPECT_EQ(slot(3)[15], 0x0040);
    EXPECT_EQ(slot(4)[0], 0);
}

TEST_F(LayerOps, ColourMultiplyScalesInSixtyFourths) {
    // 64 leaves every non-zero colour as it was.
    for (uint16_t c : {uint16_t(1), uint16_t(0x7FFF), uint16_t(0x8000 | 5 << 5), uint16_t(0x1234)})
        EXPECT_EQ(palette_colour_multiply(c, 64, 64, 64), c) << std::hex << c;
    // 128 doubles, held at 31; 0 gives drawn black.
    // Blue's widened value takes green's top bit, which doubling lifts into blue.
    EXPECT_EQ(palette_colour_multiply(4 | 20 << 5, 128, 128, 128), 8 | 31 << 5 | 1 << 10);
    EXPECT_EQ(palette_colour_multiply(7, 0, 0, 0), 0x8000);

    fill_slot(1, 0x0401);
    slot(1)[1] = 0;
    fill_slot(2, 0x7000);
    run({0xEA, 0x00, 0x00, 0x00, 1, 2, 64, 64, 64, 2});
    EXPECT_EQ(slot(2)[0], 0x0401);
    EXPECT_EQ(slot(2)[1], 0x7001); // a transparent source leaves the entry
    EXPECT_EQ(slot(2)[2], 0x0403);
    EXPECT_EQ(slot(2)[3], 0x7003);
    // DF from entry 2, count 1, red doubled.
    run({0xDF, 0x00, 0x00, 0x00, 1, 3, 2, 64, 64, 128, 0});
    EXPECT_EQ(slot(3)[2], 0x0406);
    EXPECT_EQ(slot(3)[3], 0);
}

TEST_F(LayerOps, MapStartEmptiesTheStore) {
    fill_slot(63, 1);
    reset_event_state();
    EXPECT_EQ(slot(63)[0], 0);
    EXPECT_EQ(slot(63)[15], 0);
}

} // namespace
