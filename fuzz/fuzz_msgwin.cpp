// Message texts made of any bytes, control codes and all: each is typed into a window
// frame by frame, with the confirm button and the cursor keys pressed now and then, and
// laid out by the menu layer's window drawing (without batches: the layout and its
// write-back still run), then turned into the location name and a character's name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "event_writer.h"
#include "field/event.h"
#include "field/msgwin.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"

namespace {

constexpr int FRAMES = 600;
constexpr uint32_t CONFIRM = 0x20, UP = 0x1000, DOWN = 0x4000;

} // namespace

// Bytes 0-3: message speed, window flags, window mode and number, number-slot kinds;
// the rest: texts, each ended by 0xFF.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4 || size > 16384) return 0;
    event_writer_input in;
    in.entities.resize(1);
    in.entities[0].name = "talker";
    in.entities[0].scripts[0] = {0x00};
    std::vector<uint8_t> text;
    for (size_t i = 4; i < size && in.texts.size() < EVENT_WRITER_MAX_TEXTS; i++) {
        if (data[i] == 0xFF) {
            in.texts.push_back(text);
            text.clear();
        } else {
            text.push_back(data[i]);
        }
    }
    if (!text.empty() && in.texts.size() < EVENT_WRITER_MAX_TEXTS) in.texts.push_back(text);
    std::vector<uint8_t> section;
    std::string error;
    if (!event_section_build(in, &section, &error)) return 0;
    if (!event_take_section(section.data(), uint32_t(section.size()))) return 0;

    game_state_clear();
    gs_set_u8(GS_MESSAGE_SPEED, data[0]);
    field_request = {};
    init_windows();
    event_vars.current_entity = 0;
    const int16_t w = int16_t(data[2] & 3);
    menu_low_res = data[2] >> 7;
    for (int k = 0; k < NUMBER_SLOTS; k++)
        window_texts[w].numbers[k] = {uint8_t((data[3] + k * 5) & 15), uint16_t(k * 97 + data[3])};

    const int32_t texts = int32_t(in.texts.size());
    int32_t current = 0;
    int16_t choice = 0;
    for (int frame = 0; frame < FRAMES && current < texts; frame++) {
        const uint32_t pulse = frame * 2654435761u >> (data[3] & 15);
        field_request.pad_window[PAD_PRESSED] = frame % 5 == 0 ? CONFIRM : 0;
        field_request.pad_window[PAD_HELD] = pulse & 1 ? CONFIRM : 0;
        field_request.pad_field[PAD_PRESSED] = pulse & 2 ? UP : pulse & 4 ? DOWN : 0;
        if (message_windows[w].state == WINDOW_CLOSED)
            set_window_mode(w, data[2] >> 2 & 3, data[1]);
        const int32_t done = current & 1 ? run_choice_window(w, current, 0, 3, &choice)
                                         : run_message_window(w, current);
        menu_draw_field_windows(message_windows, MESSAGE_WINDOWS);
        if (done) current++;
    }
    for (int32_t t = 0; t < texts && t < 8; t++) {
        set_location_name(t);
        set_name_from_text(t % 9, t);
    }
    close_all_windows();
    event_clear_section();
    return 0;
}
