// World-map data files: names, archive and plain-file reads, the tables read at load.
#include "wm/module/wm_file.h"

#include <cstdio>
#include <cstring>

#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "field/field.h"
#include "file/file.h"
#include "file/lgp.h"
#include "main/initpath.h"
#include "main/unpack.h"
#include "mem/mem.h"
#include "wm/module/wm_module.h"

// Fills fixed buffers from the world-map archive and decodes single records out of them on
// request. wm_read_tables runs once per load, after the variant is chosen and before the scripts
// start; the accessors then read the raw bytes in place, little-endian, and refuse or clamp an
// index outside their table. Pointers handed out by wm_text lead into these buffers, so the next
// load changes what they show. wm_set_field_entry carries a decoded entry on into field_request
// for the leave to a field.
uint8_t wm_ta_buffer[WM_TA_BYTES];
uint8_t wm_script_buffer[WM_SCRIPT_BYTES];
uint8_t wm_mes_buffer[WM_MES_BYTES];
uint8_t wm_field_table[WM_FIELD_TABLE_BYTES];
uint8_t wm_atn_table[WM_ATN_BYTES];
uint8_t wm_encounter_table[WM_ENCOUNTER_BYTES];
int32_t wm_texture_animation_count;

const uint16_t WM_ANIMATED_BATCH[WM_ANIMATED_TEXTURES] = {264, 275, 265, 276, 67,  257, 129, 236,
                                                          196, 56,  205, 235, 188, 57,  206, 234,
                                                          253, 58,  208, 53,  61,  192};
// The first five textures have eight frames of room each, the others four.
const uint8_t WM_ANIMATED_FIRST_FRAME[WM_ANIMATED_TEXTURES] = {
    0, 8, 16, 24, 32, 40, 44, 48, 52, 56, 60, 64, 68, 72, 76, 80, 84, 88, 92, 96, 100, 104};

namespace {

// The order must match the WM_EXT_ values, which index this list. The last one adds a letter to
// the name: number 3 gives WM3S.TXZ.
const char *const EXTENSIONS[] = {".MAP", ".BOT", ".TXZ", ".EV", ".BSZ", "S.TXZ"};
constexpr int32_t EXTENSION_COUNT = 6;
constexpr int32_t TA_RECORD_BYTES = 8;
constexpr int32_t FIELD_ENTRY_BYTES = 12;

const char *extension(int32_t index) {
    return index >= 0 && index < EXTENSION_COUNT ? EXTENSIONS[index] : "";
}

} // namespace

char wm_file_char(int32_t number) {
    if (number >= 0 && number <= 9) return char('0' + number);
    if (number >= 10 && number <= 12) return char('A' + number - 10);
    return '0';
}

const char *wm_file_path(int32_t extension_index, int32_t number) {
    // One static buffer serves every call, so a returned path holds only until the next call.
    // wm_file_name works the same way with its own buffer.
    static char path[GAME_PATH_SIZE + 32];
    const char *data = get_data_path();
    snprintf(path, sizeof path, "%swm/WM%c%s", data ? data : "", wm_file_char(number),
             extension(extension_index));
    return path;
}

const char *wm_file_name(int32_t extension_index, int32_t number) {
    static char name[16];
    snprintf(name, sizeof name, "WM%c%s", wm_file_char(number), extension(extension_index));
    return name;
}

int32_t wm_read_archive_file(const char *name, int32_t size, void *buffer) {
    if (!name || !buffer || size <= 0) return 1;
    const char *base = name;
    // Keeps what follows the last separator, since the archive is searched by bare name:
    // "wm/WM0.EV" becomes "WM0.EV".
    for (const char *p = name; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
    uint32_t offset = lgp_find(base, WM_ARCHIVE_SLOT);
    if (!offset) return 1;
    uint32_t length = lgp_entry_size(offset, WM_ARCHIVE_SLOT);
    // A longer entry is cut to the buffer; a shorter one leaves the bytes after it unchanged.
    if (length > uint32_t(size)) length = uint32_t(size);
    return lgp_read(offset, WM_ARCHIVE_SLOT, buffer, length) ? 0 : 1;
}

int32_t wm_read_file_part(const char *path, int32_t offset, int32_t size, void *buffer) {
    file_handle *file = file_open(0, path);
    if (!file) return 1;
    int ok = file_seek(file, offset) && file_read(size, buffer, file);
    file_close(file);
    return ok ? 0 : 1;
}

// No caller: the world map reads its terrain through its own block stream.
int32_t wm_load_packed_file(const char *path, int32_t, void *destination, int32_t capacity,
                            void (*callback)(void)) {
    if (!path || !destination || capacity <= 0) return -1;
    int32_t size = 0;
    auto *data = static_cast<uint8_t *>(file_load(&size, path));
    if (!data) return -1;
    // The destination is the caller's: the block is unpacked no further than it reaches.
    const int32_t n = lzss_decompress(data, size, static_cast<uint8_t *>(destination), capacity);
    if (callback) callback();
    mem_free(data, "wmfile", __LINE__);
    return n;
}

void wm_read_tables(int32_t variant) {
    // The results are not checked: an entry that is not found leaves its buffer as it was, zeros
    // on the first load and the previous load's data later.
    wm_read_archive_file("wm.ta", WM_TA_BYTES, wm_ta_buffer);
    // The script file follows the variant, not wm_file_number, which picks the graphics.
    wm_read_archive_file(wm_file_name(WM_EXT_EV, variant), WM_SCRIPT_BYTES, wm_script_buffer);
    wm_read_archive_file("mes", WM_MES_BYTES, wm_mes_buffer);
    wm_read_archive_file("field.tbl", WM_FIELD_TABLE_BYTES, wm_field_table);
    wm_read_archive_file("atn.tbl", WM_ATN_BYTES, wm_atn_table);
    wm_read_archive_file("enc_w.bin", WM_ENCOUNTER_BYTES, wm_encounter_table);
    // The count drives a fixed list of 22 textures, and no record may lie past the
    // buffer.
    int32_t count = int32_t(le32(wm_ta_buffer));
    if (count < 0) count = 0;
    if (count > WM_ANIMATED_TEXTURES) {
        debug_printf("ERROR: WM.TA COUNT %d ABOVE %d\n", count, WM_ANIMATED_TEXTURES);
        count = WM_ANIMATED_TEXTURES;
    }
    // Variants 2 and 3 run no texture animation, whatever the file's count says.
    if (variant == 2 || variant == 3) count = 0;
    wm_texture_animation_count = count;
}

bool wm_texture_animation(int32_t i, wm_texture_animation_record *out) {
    if (i < 0 || i >= wm_texture_animation_count || !out) return false;
    byte_reader in(wm_ta_buffer, sizeof wm_ta_buffer);
    // Records start after the 4-byte count, and the two bytes used are the last of their eight:
    // record 0 reads bytes 10 and 11.
    in.seek(size_t(4 + i * TA_RECORD_BYTES + 6));
    out->frame_count = in.u8();
    out->ticks_per_frame = in.u8();
    return in.ok();
}

int32_t wm_animation_frame(const wm_texture_animation_record &record, uint32_t tick) {
    // A record with no frames or no ticks per frame stands still.
    if (record.frame_count == 0 || record.ticks_per_frame == 0) return -1;
    // With 4 frames of 8 ticks, tick 50 gives 50 / 8 = 6, and 6 % 4 = frame 2. The caller adds the
    // first frame.
    return int32_t((tick / record.ticks_per_frame) % record.frame_count);
}

const uint8_t *wm_text(int32_t index) {
    byte_reader in(wm_mes_buffer, sizeof wm_mes_buffer);
    int16_t count = int16_t(in.u16());
    if (index < 0 || index >= count) return nullptr;
    // The offset words follow the count, so text 3 has its word at byte 8. The offset itself
    // counts from the start of the buffer, not from the end of this list.
    in.seek(size_t(2 + 2 * index));
    int16_t offset = int16_t(in.u16());
    if (!in.ok() || offset < 0 || offset >= WM_MES_BYTES) return nullptr;
    return wm_mes_buffer + offset;
}

bool wm_field_entry_at(int32_t destination, int32_t side, wm_field_entry *out) {
    if (destination < 0 || destination >= WM_DESTINATIONS || side < 0 || side > 1 || !out)
        return false;
    byte_reader in(wm_field_table, sizeof wm_field_table);
    // Two 12-byte sides per destination: destination 4, side 1 starts at byte 108. The 64 pairs
    // fill the 1536 bytes exactly.
    in.seek(size_t((destination * 2 + side) * FIELD_ENTRY_BYTES));
    out->x = int16_t(in.u16());
    out->y = int16_t(in.u16());
    out->triangle = in.u16();
    out->map_id = in.u16();
    out->direction = in.u8();
    return in.ok();
}

int wm_set_field_entry(uint32_t code) {
    // Both exit values are set before the code is checked, so a refused code still changes them
    // while field_request keeps its old entry.
    wm_exit_kind = 0;
    wm_destination_code = code;
    // Destinations 1-64 in the high byte; anything else names no entry.
    const uint32_t number = (code >> 8) & 0xFFFFFFu;
    if (number < 1 || number > uint32_t(WM_DESTINATIONS)) {
        if (number != 0) debug_printf("ERROR: WORLD MAP DESTINATION CODE %X\n", code);
        return 0;
    }
    wm_field_entry e;
    if (!wm_field_entry_at(int32_t(number - 1), int32_t(code & 1), &e)) return 0;
    field_request.dest_x = e.x;
    field_request.dest_y = e.y;
    field_request.dest_triangle = e.triangle;
    field_request.parameter = e.map_id;
    field_request.dest_direction = e.direction;
    return 1;
}

int16_t wm_atn(int32_t r) {
    // Clamped because the table holds 512 signed words, 1024 bytes; ratios past the end take the
    // last entry.
    if (r < 0) r = 0;
    if (r > 511) r = 511;
    return int16_t(le16(wm_atn_table + 2 * r));
}
