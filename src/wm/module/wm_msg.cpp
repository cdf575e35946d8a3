// Window 0 of the world map over the field's message-window record.
#include "wm/module/wm_msg.h"

#include <cstring>

#include "field/msgwin.h"
#include "graphics/directx.h"
#include "graphics/g_drv.h"
#include "menu/menu_layer.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"

namespace {

constexpr uint32_t CONFIRM = 0x0020;
constexpr uint8_t TEXT_END = 0xFF;

message_window window;
uint8_t text[DISPLAY_BUFFER_SIZE];

} // namespace

void wm_message_reset(void) {
    window = {};
    window.state = WINDOW_CLOSED;
    window.text = text;
    text[0] = TEXT_END;
}

int wm_message_open(int32_t index) {
    if (window.state != WINDOW_CLOSED) return 0;
    const uint8_t *source = wm_text(index);
    if (!source) return 0;
    // A text runs to its end byte or to the end of the file's buffer, and is cut to fit.
    const uint8_t *limit = wm_mes_buffer + WM_MES_BYTES;
    int32_t n = 0;
    while (source + n < limit && source[n] != TEXT_END && n < DISPLAY_BUFFER_SIZE - 1)
        n++;
    memcpy(text, source, size_t(n));
    text[n] = TEXT_END;
    window.text = text;
    const wm_message_layout &l = wm_message_words;
    window.x = int16_t(l.set ? l.x : 16);
    window.y = int16_t(l.set ? l.y : 16);
    window.width = window.open_width = int16_t(l.set ? l.width : 288);
    window.height = window.open_height = int16_t(l.set ? l.height : 41);
    wm_message_words.first_line = wm_message_words.last_line = 0;
    window.glyph_count = int16_t(n);
    window.text_length = int16_t(n);
    window.state = WINDOW_DONE;
    return 1;
}

int wm_open_choice(int32_t index, int32_t first_line, int32_t last_line) {
    if (!wm_message_open(index)) return 0;
    wm_message_words.first_line = first_line;
    wm_message_words.last_line = last_line;
    return 1;
}

int32_t wm_message_result(void) {
    return window.state != WINDOW_CLOSED ? -1 : wm_message_words.answer;
}

void wm_message_close(void) {
    window.state = WINDOW_CLOSED;
}

int wm_message_open_now(void) {
    return window.state != WINDOW_CLOSED;
}

void wm_message_frame(uint32_t pressed) {
    if (window.state != WINDOW_CLOSED && (pressed & CONFIRM)) {
        // The whole text is shown at once: a choice takes its first line.
        wm_message_words.answer = wm_message_words.first_line;
        window.state = WINDOW_CLOSED;
    }
}

void wm_message_draw(app_record *app) {
    if (window.state == WINDOW_CLOSED || !app) return;
    menu_draw_enable_flag = 1;
    menu_set_message_y_offset(0);
    menu_draw_field_windows(&window, 1);
    menu_draw_layer();
    gfx_set_viewport(wm_screen_x, wm_screen_y, wm_screen_width, wm_screen_height, app);
}
