// The window and field-state opcodes on the opcode fixture, with a text part in the
// section for the message windows: text 0 is "Hi", text 1 a question of four lines ("Q"
// and the options "A", "B", "C" on lines 1-3), text 2 a location name.
#pragma once

#include <cstring>

#include "field/msgwin.h"
#include "field/ops/ops_fixture.h"

namespace winops_test {

using namespace ops_test;

constexpr uint32_t TEXT_PART = 0x800;
constexpr uint32_t BUTTON_CONFIRM = 0x20, BUTTON_UP = 0x1000, BUTTON_DOWN = 0x4000;

class winops_fixture : public ops_fixture {
  protected:
    void SetUp() override {
        ops_fixture::SetUp();
        event_install_window_ops(table);
        event_install_fstate_ops(table);
        event_file.entity_count = 4;
        with_texts();
        init_windows();
    }

    // Lays out the texts and points the section's text part at them.
    void with_texts() {
        const std::vector<std::vector<uint8_t>> texts = {
            {0x28, 0x49, 0xFF},                               // "Hi"
            {0x31, 0xE7, 0x21, 0xE7, 0x22, 0xE7, 0x23, 0xFF}, // "Q", "A", "B", "C"
            {0x2B, 0x41, 0x4C, 0x45, 0xFF},                   // "Kale"
        };
        uint32_t at = 2 + 2 * uint32_t(texts.size());
        for (size_t n = 0; n < texts.size(); n++) {
            section[TEXT_PART + 2 + 2 * n] = uint8_t(at);
            section[TEXT_PART + 3 + 2 * n] = uint8_t(at >> 8);
            std::copy(texts[n].begin(), texts[n].end(), section.begin() + TEXT_PART + at);
            at += uint32_t(texts[n].size());
        }
        event_file.text_offset = TEXT_PART;
    }

    // The buttons newly pressed in this frame, in both copies of the pad words.
    void press(uint32_t buttons) {
        field_request.pad_field[PAD_PRESSED] = field_request.pad_window[PAD_PRESSED] = buttons;
        field_request.pad_field[PAD_HELD] = field_request.pad_window[PAD_HELD] = buttons;
    }

    // Runs entity e's opcode at its program counter, as its turn of one frame.
    int turn(uint8_t e) {
        event_vars.current_entity = e;
        return step();
    }

    // Frames of entity e's turn until its opcode goes on (at most `limit`), confirming in
    // every frame when asked; the count, or -1 when it never went on.
    int frames_until_done(uint8_t e, int limit, uint32_t buttons = 0) {
        for (int frame = 1; frame <= limit; frame++) {
            press(buttons);
            if (turn(e) == 0) return frame;
        }
        return -1;
    }
};

} // namespace winops_test
