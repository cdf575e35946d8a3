// Kernel data and game texts made of any bytes. The first byte picks what the rest is:
// 0 kernel.bin, 1 window.bin (both walked section by section), 2 the kernel tables as
// they stand (uncompressed, in id order), 3 text sections as they stand; tables and
// sections are separated by FUZZ_PART_MARK lines. After a kernel file or tables, the party's
// statistics are rebuilt from them; every case ends reading the texts through each lookup, the
// insert and back-reference expansions and the battle text ring.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "battle/init/init.h"
#include "battle/init/kernel_tables.h"
#include "fuzz_support.h"
#include "main/text.h"
#include "menu/game_state.h"
#include "menu/party.h"

namespace {

// The text area and queue as the program starts with them: a run's texts and queued
// texts are not left for the next.
const text_area_record fresh_area = text_area;
const text_queue_record fresh_queue = text_queue;

void clear_tables() {
    text_area = fresh_area;
    text_queue = fresh_queue;
    for (int32_t id = 0; id < KERNEL_SECTION_COUNT; id++) {
        int32_t capacity = 0;
        uint8_t *table = kernel_section_destination(id, &capacity);
        if (table && capacity > 0) memset(table, 0, size_t(capacity));
    }
    memset(glyph_width_table, 0, sizeof glyph_width_table);
    game_state_clear();
    reset_text_sections();
}

// Parts in table order 0-8; each is cut to its table.
void fill_tables(const uint8_t *data, size_t size) {
    std::vector<std::string_view> parts = fuzz_parts(data, size, KERNEL_SECTION_COUNT);
    for (int32_t id = 0; id < KERNEL_SECTION_COUNT; id++) {
        int32_t capacity = 0;
        uint8_t *table = kernel_section_destination(id, &capacity);
        if (!table || capacity <= 0) continue;
        size_t n = parts[id].size() < size_t(capacity) ? parts[id].size() : size_t(capacity);
        if (n > 0) memcpy(table, parts[id].data(), n);
    }
}

// One text section per part, as many as the area takes.
void fill_text_sections(const uint8_t *data, size_t size) {
    for (std::string_view part : fuzz_parts(data, size, TEXT_SECTION_MAX)) {
        int32_t room = text_area_room();
        int32_t n = part.size() < size_t(room) ? int32_t(part.size()) : room;
        uint8_t *at = alloc_text_section(n);
        if (!at) return;
        if (n > 0) memcpy(at, part.data(), size_t(n));
    }
}

void rebuild_party() {
    for (int32_t slot = 0; slot < 3; slot++)
        set_party_slot_id(slot, uint8_t(slot));
    party_recompute_all();
    for (int32_t kind = -1; kind <= 5; kind++)
        for (int32_t index : {-1, 0, 55, 56, 127, 128, 200})
            get_kernel_record_byte(kind, index);
}

void read_texts(const uint8_t *data, size_t size) {
    static uint8_t out[TEXT_AREA_SIZE + 64];
    // Each kind at the indexes its lookup tells apart, and past its tables. Only kinds 4 and
    // 8 map indexes past 256 to other tables; only plain texts have a second form; kinds
    // outside 0-15 have no texts at all.
    static const int32_t indexes[] = {0, 1, 2, 13, 55, 56, 113, 127, 128, 223, 255, 256, 65534};
    static const int32_t mapped[] = {257, 287, 300, 383, 384};
    auto look_up = [&](int32_t kind, int32_t index) {
        const bool plain = (kind >= 0 && kind <= 5) || (kind >= 10 && kind <= 15);
        for (int32_t variant : {0, 8}) {
            const uint8_t *text = get_game_text(kind, index, variant);
            if (text) expand_text_inserts(out, text, TEXT_EXPAND_SIZE);
            if (!plain) break;
        }
    };
    for (int32_t kind : {-1, 16})
        look_up(kind, 0);
    for (int32_t kind = 0; kind <= 15; kind++) {
        for (int32_t index : indexes)
            look_up(kind, index);
        if (kind == 4 || kind == 8)
            for (int32_t index : mapped)
                look_up(kind, index);
    }
    for (int32_t section = 0; section < TEXT_SECTION_MAX + 1; section++)
        for (int32_t index : {0, 1, 7, 300}) {
            copy_text_entry(section, index, out);
            expand_text_backrefs(get_text_entry(section, index, 0), text_area.bytes);
        }
    for (int32_t index : {0, 113, 126, 127})
        get_text16_expanded(index);
    for (int32_t id : {-1, 0, 8, 12, 255})
        copy_character_name(id, out);
    // Queued texts: the input's first bytes (or text 0 of section 16) with values.
    // As many values as a filled text (256 bytes) can ask for.
    uint16_t values[TEXT_FILLED_SIZE / 3 + 1];
    for (int32_t i = 0; i < TEXT_FILLED_SIZE / 3 + 1; i++)
        values[i] = uint16_t(i * 997);
    // A caller's text is trusted to end: end marks follow it past any code's parameters.
    uint8_t text[64 + 4];
    memset(text, TEXT_END, sizeof text);
    memcpy(text, data, size < 64 ? size : 64);
    // Past the ring's 64 slots; read back as battle messages at the start and around the
    // wrap (each in between is one more of the same two).
    for (int32_t i = 0; i < 70; i++) {
        int32_t slot =
            queue_battle_text(i & 1 ? text : get_text16(0), values, i % (TEXT_FILLED_SIZE / 3 + 2));
        get_queued_text(slot);
        if (i < 2 || i >= TEXT_QUEUE_SLOTS - 2) get_game_text(8, 256 + slot, 0);
    }
    fill_text_values(out, text, values, TEXT_FILLED_SIZE / 3 + 1, 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    clear_tables();
    const uint8_t *rest = data + 1;
    size_t left = size - 1;
    switch (data[0] & 3) {
    case 0:
        unpack_kernel_sections(rest, int32_t(left));
        rebuild_party();
        break;
    case 1:
        unpack_window_sections(rest, int32_t(left));
        break;
    case 2:
        fill_tables(rest, left);
        rebuild_party();
        break;
    default:
        fill_text_sections(rest, left);
        break;
    }
    read_texts(rest, left);
    return 0;
}
