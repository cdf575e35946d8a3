// The save files and the slot buffer of the one that is open in the save or load screen.
#include "menu/save_file.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "field/field.h"
#include "graphics/dx_dbg.h"
#include "host/host_file.h"
#include "main/initpath.h"
#include "main/timer.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"
#include "menu/party.h"

// Keeps one save file's slots in a heap buffer and moves whole game states between that buffer,
// the live game_state and the disk. save_read_file fills the buffer through save_file_parse, and
// the slot functions then work on memory alone, so a successful read has to come first.
// save_write_slot goes the other way: it puts the live state and its checksum into one slot, then
// writes the whole file from the buffer, the other slots going back as they were read. The
// position byte and slot mask travel in the file header beside the slots.
uint8_t *slot_buffer;
uint8_t file_status[SAVE_FILE_COUNT];
uint8_t file_is_new[SAVE_FILE_COUNT];
int32_t new_game_chosen;
// Bit n stands for slot n, so a write to slot 3 sets 0x0008.
uint16_t used_slot_mask;
// The top row is in the high four bits and the cursor row in the low four: 0x52 is top row 5,
// cursor row 2.
uint8_t last_position;
// Each row is the first 84 bytes of a slot: the 4-byte check word, then 80 bytes of game state.
uint8_t preview_table[SAVE_SLOT_COUNT][SAVE_PREVIEW_ROW_SIZE];
const char *save_folder_override;

namespace {

constexpr int32_t NAME_SIZE = GAME_PATH_SIZE + 32;
constexpr int32_t TOP_ROW_MAX = SAVE_SLOT_COUNT - SAVE_VISIBLE_SLOTS;

// The preview's window colours hold corners 0, 2, 1, 3 in that order.
constexpr int32_t CORNER_AT[4] = {0, 2, 1, 3};

int save_folder(char *out, int32_t capacity) {
    // snprintf returns the length it wanted, so a result equal to the capacity already means a cut
    // path and gives 0.
    if (save_folder_override)
        return snprintf(out, size_t(capacity), "%s", save_folder_override) < capacity;
    const char *app = get_app_path();
    // Nothing is put between the two parts, so the application path has to bring its own
    // separator.
    return snprintf(out, size_t(capacity), "%ssave", app ? app : "") < capacity;
}

bool slot_valid(int32_t slot) {
    if (slot >= 0 && slot < SAVE_SLOT_COUNT) return true;
    debug_printf("ERROR: SAVE SLOT %d OUT OF RANGE\n", (int)slot);
    return false;
}

// Checks nothing itself: callers test slot_valid and slot_buffer first.
uint8_t *slot_at(int32_t slot) {
    return slot_buffer + SAVE_SLOT_SIZE * slot;
}

// Copies a 0xFF-ended text of at most `size` bytes, the end byte included.
void copy_text(uint8_t *out, const uint8_t *text, int32_t size) {
    // A text with no 0xFF in its first `size` bytes fills the output and leaves it without an end
    // byte.
    for (int32_t i = 0; i < size; i++) {
        out[i] = text[i];
        if (text[i] == 0xFF) break;
    }
}

void copy_pause(uint8_t value) {
    // The store is sequentially consistent, so a thread that atomically reads the 0 also sees the
    // copying done before it.
    std::atomic_ref<uint8_t>(save_copy_pause).store(value);
}

} // namespace

uint16_t save_checksum(uint16_t count, const uint8_t *bytes) {
    // Starting from 0xFFFF makes leading zero bytes count: one zero byte gives 0x1E0F, while a
    // count of 0 gives 0.
    uint16_t crc = 0xFFFF;
    for (uint16_t i = 0; i < count; i++) {
        // The byte enters at the top because the register shifts left, highest bit first.
        crc ^= uint16_t(bytes[i] << 8);
        for (int bit = 0; bit < 8; bit++)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return uint16_t(crc ^ 0xFFFF);
}

int save_file_name(int32_t file, char *out, int32_t capacity) {
    char folder[NAME_SIZE];
    if (!save_folder(folder, sizeof folder)) return 0;
    return snprintf(out, size_t(capacity), "%s/save%02d.kv3", folder, (int)file) < capacity;
}

void save_scan_files(int32_t create) {
    memset(file_status, SAVE_FILE_ABSENT, sizeof file_status);
    char path[NAME_SIZE];
    // The folder is tested and made by its path: the current folder stays as it is.
    if (save_folder(path, sizeof path) && host_folder_exists(path) != 0 && host_mkdir(path) != 0)
        debug_printf("Cannot make the save folder %s\n", path);
    // Opening is only a test of presence. A missing file is marked when `create` is set, but
    // nothing appears on disk until save_write_slot.
    for (int32_t file = 0; file < SAVE_FILE_COUNT; file++) {
        int fd = save_file_name(file, path, sizeof path)
                     ? host_open(path, HOST_O_RDONLY | HOST_O_BINARY)
                     : -1;
        if (fd >= 0) {
            host_close(fd);
            file_status[file] = SAVE_FILE_PRESENT;
            file_is_new[file] = 0;
        } else if (create) {
            file_status[file] = SAVE_FILE_WILL_CREATE;
            file_is_new[file] = 1;
        }
    }
}

int save_file_parse(const uint8_t *bytes, int32_t size, uint8_t *position, uint16_t *mask,
                    uint8_t *buffer) {
    // The size test comes first so that le32 never reads past a shorter input. A refusal leaves
    // the outputs untouched.
    if (size < 4 || le32(bytes) != SAVE_MAGIC) {
        debug_printf("Save file refused: wrong magic\n");
        return SAVE_PARSE_REFUSED;
    }
    // A file cut short (or grown) still has its header and whole slots: what it lacks reads
    // as zeros, and the slots' check words refuse what the cut damaged.
    uint8_t header[SAVE_HEADER_SIZE] = {};
    memcpy(header, bytes, size_t(std::min(size, SAVE_HEADER_SIZE)));
    byte_reader r(header, sizeof header);
    // Steps over the magic already tested. The mask takes four bytes in the file, of which the low
    // 16 bits are kept.
    r.u32();
    *position = r.u8();
    *mask = uint16_t(r.u32() & 0xFFFF);
    // A 5,000-byte file gives 4,991 slot bytes: slot 0 whole and 651 bytes of slot 1. The rest is
    // zeroed below.
    const int32_t slots = std::clamp(size - SAVE_HEADER_SIZE, 0, SAVE_BUFFER_SIZE);
    memcpy(buffer, bytes + SAVE_HEADER_SIZE, size_t(slots));
    memset(buffer + slots, 0, size_t(SAVE_BUFFER_SIZE - slots));
    return size == SAVE_FILE_SIZE ? SAVE_PARSE_WHOLE : SAVE_PARSE_SIZE;
}

// `out` must hold SAVE_FILE_SIZE bytes. The header is 4 + 1 + 4 = 9 bytes, which is where the
// slots begin.
void save_file_compose(uint8_t position, uint16_t mask, const uint8_t *buffer, uint8_t *out) {
    byte_writer w(out, SAVE_FILE_SIZE);
    w.u32(SAVE_MAGIC);
    w.u8(position);
    w.u32(mask);
    memcpy(out + SAVE_HEADER_SIZE, buffer, SAVE_BUFFER_SIZE);
}

int32_t save_buffer_alloc(void) {
    // A buffer that already exists is kept with its contents, so a caller that wants zeros frees
    // it first.
    if (slot_buffer) return 0;
    slot_buffer = static_cast<uint8_t *>(calloc(1, SAVE_BUFFER_SIZE));
    return slot_buffer ? 0 : 1;
}

void save_buffer_free(void) {
    free(slot_buffer);
    slot_buffer = nullptr;
}

int32_t save_read_file(int32_t mode, int32_t file) {
    if (file < 0 || file >= SAVE_FILE_COUNT || (mode != 0 && mode != 1))
        return SAVE_READ_NOT_OPENED;
    char path[NAME_SIZE];
    if (!save_file_name(file, path, sizeof path)) return SAVE_READ_NOT_OPENED;
    int fd = host_open(path, HOST_O_RDONLY | HOST_O_BINARY);
    if (fd < 0) {
        if (mode == 0) return SAVE_READ_NOT_OPENED;
        // A new file: its unused slots are zeros, not what the heap held.
        save_buffer_free();
        if (save_buffer_alloc() != 0) return SAVE_READ_NO_MEMORY;
        file_status[file] = SAVE_FILE_WILL_CREATE;
        used_slot_mask = 0;
        last_position = 0;
        file_is_new[file] = 1;
        return SAVE_READ_OK;
    }
    // One byte more than a save file shows a longer file.
    static uint8_t bytes[SAVE_FILE_SIZE + 1];
    int32_t size = 0;
    // host_read may return less than asked, so reading goes on until end, error or a full array. A
    // longer file stops at 65,110 bytes, which the parser then sees as a wrong size.
    for (int got; size < SAVE_FILE_SIZE + 1; size += got) {
        got = host_read(fd, bytes + size, unsigned(SAVE_FILE_SIZE + 1 - size));
        if (got <= 0) break;
    }
    host_close(fd);
    save_buffer_free();
    if (save_buffer_alloc() != 0) return SAVE_READ_NO_MEMORY;
    uint8_t position = 0;
    uint16_t mask = 0;
    const int parsed = save_file_parse(bytes, size, &position, &mask, slot_buffer);
    if (parsed == SAVE_PARSE_REFUSED) {
        // With the buffer gone, the slot functions refuse until another file is read.
        save_buffer_free();
        return SAVE_READ_BAD_FILE;
    }
    if (parsed == SAVE_PARSE_SIZE) {
        data_file_reading reading(path);
        debug_printf("ERROR: SAVE FILE %s IS %s THAN %d BYTES: DAMAGED SLOTS ARE REFUSED\n", path,
                     size < SAVE_FILE_SIZE ? "SHORTER" : "LONGER", (int)SAVE_FILE_SIZE);
    }
    // The header values replace the globals only after the parse has accepted the file.
    last_position = position;
    used_slot_mask = mask;
    file_status[file] = SAVE_FILE_PRESENT;
    file_is_new[file] = 0;
    return SAVE_READ_OK;
}

void save_header_build(void) {
    uint8_t *p = game_state + GS_SAVE_PREVIEW;
    memcpy(p + SP_PARTY_IDS, game_state + GS_PARTY_SLOTS, PARTY_SLOT_COUNT);
    // The first party slot with a record supplies the leader fields, and the loop ends there. With
    // no record at all they keep their earlier values.
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        const uint8_t *record = party_character_record(slot);
        if (!record) continue;
        p[SP_LEADER_LEVEL] = record[CR_LEVEL];
        // Up to 16 bytes: a 12-byte name without its end takes the bytes after it.
        copy_text(p + SP_LEADER_NAME, record + CR_NAME, SP_LEADER_NAME_SIZE);
        const party_runtime_record &r = party_runtime[slot];
        put_le16(p + SP_LEADER_HP, uint16_t(r.current_hp));
        put_le16(p + SP_LEADER_MAX_HP, uint16_t(r.max_hp));
        put_le16(p + SP_LEADER_MP, uint16_t(r.current_mp));
        put_le16(p + SP_LEADER_MAX_MP, uint16_t(r.max_mp));
        break;
    }
    put_le32(p + SP_MONEY, gs_money());
    put_le32(p + SP_SECONDS, gs_play_seconds());
    copy_text(p + SP_LOCATION, game_state + GS_LOCATION_NAME, GS_LOCATION_NAME_SIZE);
    for (int32_t i = 0; i < 4; i++) {
        // Group i holds the corner CORNER_AT[i] as red, green, blue: i = 1 writes corner 2 to
        // bytes 3-5, and 0x204060 becomes 0x20, 0x40, 0x60.
        const uint32_t c = window_colours[CORNER_AT[i]];
        p[SP_WINDOW_COLOURS + 3 * i + 0] = uint8_t(c >> 16);
        p[SP_WINDOW_COLOURS + 3 * i + 1] = uint8_t(c >> 8);
        p[SP_WINDOW_COLOURS + 3 * i + 2] = uint8_t(c);
    }
}

int32_t save_write_slot(int32_t file_and_slot, int32_t top_row, int32_t cursor_row) {
    // 0x23 means file 2, slot 3. Four bits can also hold 15, which slot_valid turns away.
    const int32_t file = (file_and_slot >> 4) & 0xF, slot = file_and_slot & 0xF;
    if (file >= SAVE_FILE_COUNT || !slot_valid(slot) || !slot_buffer) return 1;
    last_position = uint8_t((top_row & 0xF) << 4 | (cursor_row & 0xF));
    // The preview lies inside game_state, so it must be rebuilt before the checksum and the copy
    // are taken.
    save_header_build();
    copy_pause(1);
    save_crc = save_checksum(GAME_STATE_SIZE, game_state);
    put_le32(slot_at(slot), save_crc);
    memcpy(slot_at(slot) + 4, game_state, GAME_STATE_SIZE);
    memcpy(preview_table[slot], slot_at(slot), SAVE_PREVIEW_ROW_SIZE);
    copy_pause(0);

    char path[NAME_SIZE];
    static uint8_t bytes[SAVE_FILE_SIZE];
    // The new mask stays local until the file is replaced, so a failed write does not mark the
    // slot used.
    const uint16_t mask = uint16_t(used_slot_mask | (1u << slot));
    save_file_compose(last_position, mask, slot_buffer, bytes);
    // This text is the reason reported when the path cannot be built or resolved, as
    // host_replace_file then never runs to give its own.
    char host[2 * NAME_SIZE], why[128] = "the path leaves the data root";
    const int resolved =
        save_file_name(file, path, sizeof path) && host_resolve_path(path, host, sizeof host);
    if (!resolved || !host_replace_file(host, bytes, SAVE_FILE_SIZE, why, sizeof why)) {
        // The screen says only "Could not save.": the person is told the file and the
        // system's reason once, debug output or not.
        char line[4 * NAME_SIZE + 160];
        const char *named = resolved ? host : path;
        snprintf(line, sizeof line, "Cannot write the save file %s (%s)\n", named, why);
        debug_print(line);
        debug_refusal(named, line);
        return 1;
    }
    used_slot_mask = mask;
    file_status[file] = SAVE_FILE_PRESENT;
    file_is_new[file] = 0;
    return 0;
}

int32_t save_slot_check(int32_t slot) {
    if (!slot_valid(slot) || !slot_buffer) return 0;
    const uint8_t *s = slot_at(slot);
    // The stored word is 32 bits and the checksum 16, so the upper half must be zero as well.
    return le32(s) == save_checksum(GAME_STATE_SIZE, s + 4);
}

// Copies the slot without comparing its check word, so save_slot_check has to be asked beforehand.
int32_t save_slot_to_state(int32_t slot) {
    if (!slot_valid(slot) || !slot_buffer) return -1;
    const uint8_t *s = slot_at(slot);
    save_crc = le32(s);
    memcpy(game_state, s + 4, GAME_STATE_SIZE);
    const uint8_t *rgb = game_state + GS_SAVE_PREVIEW + SP_WINDOW_COLOURS;
    uint32_t corner[4];
    // Undoes the order used by save_header_build: stored group 1 goes back to corner 2, and group
    // 2 to corner 1.
    for (int32_t i = 0; i < 4; i++)
        menu_pack_colour(&corner[CORNER_AT[i]], rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    menu_window_colours_set(corner[0], corner[1], corner[2], corner[3]);
    return 0;
}

int32_t save_slot_preview_copy(int32_t slot) {
    if (!slot_valid(slot) || !slot_buffer) return -1;
    memcpy(preview_table[slot], slot_at(slot), SAVE_PREVIEW_ROW_SIZE);
    return 0;
}

void save_position_rows(uint8_t position, int32_t *top_row, int32_t *cursor_row) {
    // A byte of 0xF7 unpacks to top 15 and row 7, which are clamped to 12 and 2.
    int32_t top = position >> 4, row = position & 0xF;
    *top_row = top > TOP_ROW_MAX ? TOP_ROW_MAX : top;
    *cursor_row = row >= SAVE_VISIBLE_SLOTS ? SAVE_VISIBLE_SLOTS - 1 : row;
}

// Three accessors beside the save file with no caller: a slot's preview row, and two
// that answer 0.
const uint8_t *save_preview_row(int32_t slot) {
    return slot_valid(slot) ? preview_table[slot] : nullptr;
}

int32_t save_unused_a(void) {
    return 0;
}

int32_t save_unused_b(void) {
    return 0;
}
