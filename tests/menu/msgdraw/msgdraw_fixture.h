// Message windows on the menu fixture: a window record over a display buffer, a glyph
// width table of known leads and advances, the viewports the driver was given with the
// quads each flush submitted under them, and a way to learn the animation counter's
// phase from what rainbow text draws.
#pragma once

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "battle/init/kernel_tables.h"
#include "field/msgwin.h"
#include "menu/menu.h"
#include "menu/menu_fixture.h"
#include "menu/menu_layer.h"

namespace msgdraw_test {

using menu_test::quads;
using menu_test::recorded_quad;

// Width bytes: lead in the top three bits, advance in the low five (320x240 pixels).
constexpr uint8_t width_byte(int lead, int advance) {
    return uint8_t(lead << 5 | advance);
}
constexpr uint8_t DEFAULT_WIDTH = width_byte(1, 6);

struct viewport {
    int x, y, w, h;
    bool operator==(const viewport &o) const {
        return x == o.x && y == o.y && w == o.w && h == o.h;
    }
};

// One flush of a batch: its name, the viewport current then, and its quads.
struct submission {
    std::string batch;
    viewport clip;
    std::vector<recorded_quad> quads;
};

inline std::vector<submission> &submissions() {
    static std::vector<submission> s;
    return s;
}

// The batch set-up runs once per flush.
inline void record_submit(render_group *, prim_chunk *chunk, app_record *app) {
    menu_test::record_submit(nullptr, chunk, app);
    prim_batch *b = chunk ? chunk->batch : nullptr;
    const app_viewport &v = app->viewport;
    submissions().push_back({menu_test::batch_name(b), {v.x, v.y, v.width, v.height}, quads(b)});
}

// The bytes of a display buffer, the rest 0xFF.
inline std::array<uint8_t, DISPLAY_BUFFER_SIZE> buffer(std::initializer_list<uint8_t> bytes) {
    std::array<uint8_t, DISPLAY_BUFFER_SIZE> b;
    b.fill(0xFF);
    size_t i = 0;
    for (uint8_t x : bytes)
        b[i++] = x;
    return b;
}

template <class base> class windows_on : public base {
  protected:
    std::array<uint8_t, GLYPH_WIDTH_TABLE_SIZE> widths{};
    std::array<uint8_t, DISPLAY_BUFFER_SIZE> text = buffer({});
    message_window window{};

    void SetUp() override {
        base::SetUp();
        if (this->HasFatalFailure()) return;
        submissions().clear();
        // The batches took their set-up routine from the table when they were made.
        menu_texture_table &t = menu_textures;
        for (prim_batch *b :
             {t.win_page_a, t.win_page_b, t.win_page_c, t.win_page_a_half, t.font_page_a,
              t.font_page_b, t.gouraud_opaque, t.gouraud_half, menu_slot_batch(MENU_SLOT_FONT_LO),
              menu_slot_batch(MENU_SLOT_WIN_LO), menu_slot_batch(MENU_SLOT_WIN_LO_HALF)})
            if (b) b->setup = record_submit;
        widths.fill(DEFAULT_WIDTH);
        menu_glyph_widths = widths.data();
        default_window();
    }

    void TearDown() override {
        menu_glyph_widths = nullptr;
        base::TearDown();
    }

    // The default window (8, 149, 304x74), fully open, showing `text`.
    void default_window(void) {
        window = message_window{};
        window.text = text.data();
        window.x = 8;
        window.y = 149;
        window.width = window.open_width = 304;
        window.height = window.open_height = 74;
        window.state = WINDOW_TYPING;
    }

    void show(std::initializer_list<uint8_t> bytes, int16_t glyphs = 1000) {
        text = buffer(bytes);
        window.text = text.data();
        window.glyph_count = glyphs;
    }

    viewport clip(void) const {
        const app_viewport &v = this->app->viewport;
        return {v.x, v.y, v.width, v.height};
    }

    // Every glyph quad queued, in drawing order of the 640x480 pages (page a, then b) or the
    // 320x240 page.
    std::vector<recorded_quad> glyphs(void) const {
        if (menu_low_res) return quads(menu_slot_batch(MENU_SLOT_FONT_LO));
        std::vector<recorded_quad> all = quads(menu_textures.font_page_a);
        for (const recorded_quad &q : quads(menu_textures.font_page_b))
            all.push_back(q);
        return all;
    }

    // Draws the window alone on a fresh frame.
    void draw(void) {
        this->next_frame();
        menu_draw_field_windows(&window, 1);
    }

    // The colour of the one glyph of a rainbow text whose glyph is its second item, from a
    // window drawn on a fresh frame: ((counter >> 2) - 1) & 7 of that call.
    int rainbow_probe(void) {
        const message_window saved = window;
        const auto saved_text = text;
        show({0xFE, 0xDB, 0x00});
        draw();
        const std::vector<recorded_quad> g = glyphs();
        window = saved;
        text = saved_text;
        window.text = text.data();
        return g.size() == 1 ? g[0].palette / 2 : -1;
    }

    // Calls until the counter of the last call is a multiple of 4; returns that counter's
    // (counter >> 2) & 7. The next three calls keep the same counter >> 2.
    int sync_counter(void) {
        int last = rainbow_probe();
        for (int i = 0; i < 8; i++) {
            const int now = rainbow_probe();
            if (now != last) return (now + 1) & 7;
            last = now;
        }
        ADD_FAILURE() << "the rainbow colour never moved";
        return 0;
    }
};

} // namespace msgdraw_test
