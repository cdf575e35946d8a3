// Shared set-up for the main menu, panel and popup tests: the menu layer fixture with a
// saved game of two party members, the menus' fixed texts as kernel text section 18, a
// recorder for the menus' sounds, and the pad driven through its masks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/init/kernel_tables.h"

#include "graphics/directx.h"
#include "input/input_support.h"
#include "input/pad.h"
#include "sound/sound.h"
#include "main/text.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/menu.h"
#include "menu/menu_fixture.h"
#include "menu/navigator.h"
#include "menu/party.h"
#include "text_writer.h"

namespace screens_test {

using namespace menu_test;

inline std::vector<int32_t> &sounds() {
    static std::vector<int32_t> played;
    return played;
}
inline void record_sound(int32_t id) {
    sounds().push_back(id);
}

// Fixed text i is i + 1 copies of the letter code 0x21 + i, then the end mark.
inline std::vector<uint8_t> fixed_text(int32_t i) {
    std::vector<uint8_t> t(size_t(i + 1), uint8_t(0x21 + i));
    t.push_back(TEXT_END);
    return t;
}

// Kernel text sections 0-17 empty, section 18 the menus' fixed texts.
inline void install_fixed_texts() {
    reset_text_sections();
    std::vector<uint8_t> packed;
    std::string error;
    ASSERT_TRUE(text_section_pack({}, &packed, &error)) << error;
    for (int32_t s = 0; s < MENU_TEXT_SECTION; s++) {
        uint8_t *at = alloc_text_section(int32_t(packed.size()));
        ASSERT_NE(at, nullptr);
        if (!packed.empty()) memcpy(at, packed.data(), packed.size());
    }
    std::vector<std::vector<uint8_t>> texts;
    for (int32_t i = 0; i < MENU_TEXT_COUNT; i++)
        texts.push_back(fixed_text(i));
    ASSERT_TRUE(text_section_pack(texts, &packed, &error)) << error;
    uint8_t *at = alloc_text_section(int32_t(packed.size()));
    ASSERT_NE(at, nullptr);
    memcpy(at, packed.data(), packed.size());
}

// Character `index` with id `index` in record `index`: level, HP and MP.
inline void put_character(int32_t index, uint8_t level, int16_t hp, int16_t max_hp, int16_t mp,
                          int16_t max_mp) {
    uint8_t *r = character_record(index);
    ASSERT_NE(r, nullptr);
    r[CR_ID] = uint8_t(index);
    r[CR_LEVEL] = level;
    memset(r + CR_NAME, 0xFF, CR_NAME_SIZE);
    r[CR_NAME] = uint8_t(0x30 + index);
    const int32_t at = GS_CHARACTERS + index * CHARACTER_RECORD_SIZE;
    gs_set_u16(at + CR_CURRENT_HP, uint16_t(hp));
    gs_set_u16(at + CR_MAX_HP, uint16_t(max_hp));
    gs_set_u16(at + CR_CURRENT_MP, uint16_t(mp));
    gs_set_u16(at + CR_MAX_MP, uint16_t(max_mp));
}

inline void put_runtime(int32_t slot, int16_t hp, int16_t max_hp, int16_t mp, int16_t max_mp) {
    party_runtime[slot].current_hp = hp;
    party_runtime[slot].max_hp = max_hp;
    party_runtime[slot].current_mp = mp;
    party_runtime[slot].max_mp = max_mp;
}

// The top-left and bottom-right corners over a set of quads.
struct box {
    float x0, y0, x1, y1;
    bool operator==(const box &o) const {
        return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
    }
};
inline box bounds(const std::vector<recorded_quad> &q) {
    box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const recorded_quad &d : q) {
        b.x0 = std::min(b.x0, d.x0);
        b.y0 = std::min(b.y0, d.y0);
        b.x1 = std::max(b.x1, d.x1);
        b.y1 = std::max(b.y1, d.y1);
    }
    return b;
}
inline std::ostream &operator<<(std::ostream &os, const box &b) {
    return os << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

// Quads of a batch whose top-left corner is (x, y).
inline std::vector<recorded_quad> at(prim_batch *batch, float x, float y) {
    std::vector<recorded_quad> out;
    for (const recorded_quad &q : quads(batch))
        if (q.x0 == x && q.y0 == y) out.push_back(q);
    return out;
}

// Glyphs (either font page) whose top-left corner is (x, y).
inline std::vector<recorded_quad> glyphs_at(float x, float y) {
    std::vector<recorded_quad> out = at(menu_textures.font_page_a, x, y);
    for (const recorded_quad &q : at(menu_textures.font_page_b, x, y))
        out.push_back(q);
    return out;
}

class screens_fixture : public menu_fixture {
  protected:
    // Every glyph advances 6 with no lead: texts have widths, glyphs start at the pen.
    uint8_t widths[GLYPH_WIDTH_TABLE_SIZE];
    const uint8_t *saved_widths = nullptr;

    void SetUp() override {
        menu_fixture::SetUp();
        if (HasFatalFailure()) return;
        memset(widths, 6, sizeof widths);
        saved_widths = menu_glyph_widths;
        menu_glyph_widths = widths;
        install_fixed_texts();
        if (HasFatalFailure()) return;
        game_state_clear();
        memset(party_runtime, 0, sizeof party_runtime);
        for (int32_t s = 0; s < PARTY_SLOT_COUNT; s++)
            set_party_slot_id(s, 0xFF);
        sounds().clear();
        menu_play_sound = record_sound;
        pad_set_repeat(200, 0);
        pad_set_held_pressed(0, 0);
    }
    void TearDown() override {
        menu_play_sound = sound_play_ui;
        pad_set_held_pressed(0, 0);
        reset_text_sections();
        menu_glyph_widths = saved_widths;
        menu_fixture::TearDown();
    }
};

// The same with the pad running on the host's input: presses are written into it, and a
// held bit fires every frame (no repeat clock).
class pad_screens_fixture : public screens_fixture {
  protected:
    app_record pad_app{};
    void SetUp() override {
        screens_fixture::SetUp();
        if (HasFatalFailure()) return;
        input_test::reset_host_input(); // no mouse motion left by earlier tests
        pad_app.width = 640;
        pad_app.height = 480;
        pad_init(&pad_app);
        pad_set_repeat(200, 0);
        pad_update(&pad_app);
        pad_read_mouse_events();
    }
    void TearDown() override {
        pad_shutdown();
        screens_fixture::TearDown();
    }
};

} // namespace screens_test
