// A map with message texts for the window machines: the event section is built from
// texts given as raw bytes, one entity owns the windows, and the pad words and the sound
// commands are under the test's control.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "event_writer.h"
#include "field/event.h"
#include "field/event_sound.h"
#include "field/field.h"
#include "field/msgwin.h"
#include "menu/game_state.h"
#include "sound/sound.h"

namespace msgwin_test {

using bytes = std::vector<uint8_t>;

constexpr uint8_t OWNER = 3;
constexpr uint32_t CONFIRM = 0x20, UP = 0x1000, DOWN = 0x4000;

// Glyphs of printable ASCII in the game's character code.
inline bytes glyphs(const std::string &s) {
    bytes out;
    for (char c : s)
        out.push_back(uint8_t(c - 32));
    return out;
}
inline bytes cat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct sound_call {
    int32_t code, a;
};
inline std::vector<sound_call> sounds;
inline int record_sound(int32_t code, int32_t a, int32_t, int32_t, int32_t, int32_t) {
    sounds.push_back({code, a});
    return 1;
}

class msgwin_fixture : public ::testing::Test {
  protected:
    bytes section;

    void SetUp() override {
        game_state_clear();
        memset(script_temp_bank, 0, sizeof script_temp_bank);
        field_request = {};
        event_vars = {};
        event_vars.current_entity = OWNER;
        event_file = {};
        sounds.clear();
        event_sound_entry = record_sound;
        init_windows();
    }
    void TearDown() override {
        event_sound_entry = SoundAccessSection;
        event_file = {};
        window_text_table = nullptr;
    }

    // Builds and loads a section holding the texts (without their end bytes).
    void load(const std::vector<bytes> &texts) {
        event_writer_input in;
        in.entities.resize(1);
        in.entities[0].name = "talker";
        in.texts = texts;
        std::string error;
        ASSERT_EQ(event_section_build(in, &section, &error), 1) << error;
        ASSERT_EQ(event_section_parse(section.data(), uint32_t(section.size()), &event_file), 1);
        event_file.data = section.data();
        init_windows();
    }

    // The pad words of one frame: newly pressed and held, in both copies.
    void pad(uint32_t pressed, uint32_t held = 0) {
        field_request.pad_field[PAD_PRESSED] = pressed;
        field_request.pad_window[PAD_PRESSED] = pressed;
        field_request.pad_field[PAD_HELD] = held | pressed;
        field_request.pad_window[PAD_HELD] = held | pressed;
    }

    // One frame of the message machine with the given pad; the pad is released after it.
    int32_t frame(int16_t w, int32_t text, uint32_t pressed = 0, uint32_t held = 0) {
        pad(pressed, held);
        int32_t r = run_message_window(w, text);
        pad(0);
        return r;
    }
    // Steps until the window reaches a state (at most n frames); the frames it took.
    int32_t until(int16_t w, int32_t text, int16_t state, int32_t n = 200) {
        for (int32_t i = 1; i <= n; i++) {
            frame(w, text);
            if (message_windows[w].state == state) return i;
        }
        return -1;
    }
    // Opens and grows a window to its typing state.
    void open(int16_t w, int32_t text) { ASSERT_GT(until(w, text, WINDOW_TYPING), 0); }

    // The display buffer up to its end byte.
    bytes shown(int16_t w) const {
        bytes out;
        const uint8_t *b = window_texts[w].display_buffer;
        for (int32_t i = 0; i < DISPLAY_BUFFER_SIZE && b[i] != 0xFF; i++)
            out.push_back(b[i]);
        return out;
    }
};

} // namespace msgwin_test
