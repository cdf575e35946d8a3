// Sprite tables: SHP and SPT loading, the frame walk, SPT page lists and conversion.
#include "graphics/shp.h"

#include <cstring>

#include "file/direct.h"
#include "dbg/dbg.h"
#include "file/file.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_rend.h"
#include "mem/mem.h"
#include "token/token.h"

// Loads sprite tables as one block of file data plus an array of frames pointing into it. The
// loaders read the whole file inside the set-up's folder, build_frames checks each frame against
// the data's size, and the new record then owns both allocations. The accessors decode counts and
// items from the raw bytes on each call, so a frame is usable only while its record lives. SPT
// loading adds an optional conversion from text and a list of the distinct texture pages, which
// needs the finished frame table.
static const char SRC[] = "lib/src/graphics/shp";

static const int SAVED_FOLDER_SIZE = 260;

// Reads the full 8-byte header, so a non-null pointer must have that many bytes behind it.
uint32_t shp_frame_count(const uint8_t *header) {
    if (!header) return 0;
    byte_reader r(header, SHP_HEADER_SIZE);
    shp_header h{};
    io_fields(r, h);
    return h.frame_count;
}

int32_t shp_item_count(const shp_frame *frame) {
    if (!frame || !frame->header) return 0;
    byte_reader r(frame->header, SHP_FRAME_HEADER_SIZE);
    shp_frame_header h{};
    io_fields(r, h);
    return h.item_count;
}

// A null frame or an index out of range gives an item of zeros, which looks the same as a stored
// item of zeros. Item 3 is read from byte 3 * 20 = 60 of the frame's items; build_frames has
// already checked that item_count items fit in the data.
shp_item shp_get_item(int32_t index, const shp_frame *frame) {
    shp_item item{};
    if (!frame || index < 0 || index >= shp_item_count(frame)) return item;
    byte_reader r(frame->items + index * SHP_ITEM_SIZE, SHP_ITEM_SIZE);
    io_fields(r, item);
    return item;
}

namespace {

enum class table_kind { shp, spt };

void type_error(table_kind kind, const char *path) {
    if (kind == table_kind::shp)
        debug_printf("SHP ERROR: INCORRECT FILE TYPE OR VERSION %s \n", path);
    else
        debug_printf("SPT ERROR: FILE %s, INCORRECT FILE TYPE OR VERSION \n", path);
}

void size_error(table_kind kind, const char *path) {
    if (kind == table_kind::shp)
        debug_printf("SHP ERROR: INCORRECT FILE SIZE %s \n", path);
    else
        debug_printf("SPT ERROR: FILE %s, INCORRECT FILE SIZE \n", path);
}

// Checks the header and walks the frames, each bounded by the data's size; the frame
// table is null on failure.
shp_frame *build_frames(table_kind kind, const uint8_t *data, int32_t size, const char *path) {
    byte_reader r(data, size > 0 ? size_t(size) : 0);
    // The size test comes first because data[0] and data[1] are read directly. A file shorter than
    // two bytes is therefore reported as a wrong type, not as a wrong size.
    if (!r.has(2) || data[0] != SHP_MAGIC || (data[1] != 16 && data[1] != 32)) {
        type_error(kind, path);
        return nullptr;
    }
    shp_header header{};
    io_fields(r, header);
    if (!r.ok()) {
        size_error(kind, path);
        return nullptr;
    }
    // The count comes from the file, so it is compared with the bytes left before it sizes an
    // allocation: 40 bytes left allow 10 frames, and 11 are refused. Dividing the bytes left, not
    // multiplying the count, keeps a huge count from wrapping round. Zero frames fail without a
    // message.
    uint32_t count = header.frame_count;
    if (count == 0) return nullptr;
    // Every frame needs at least its own header.
    if (count > r.left() / SHP_FRAME_HEADER_SIZE) {
        size_error(kind, path);
        return nullptr;
    }
    auto *frames =
        static_cast<shp_frame *>(mem_calloc(int32_t(count), sizeof(shp_frame), SRC, __LINE__));
    if (!frames) return nullptr;
    for (uint32_t i = 0; i < count; i++) {
        size_t at = r.pos;
        shp_frame_header frame{};
        io_fields(r, frame);
        // Steps over the items without decoding them, 3 items being 60 bytes. If fewer bytes are
        // left the walk stops, and the partly filled table is freed below.
        if (!r.skip(size_t(frame.item_count) * SHP_ITEM_SIZE)) break;
        frames[i].header = data + at;
        frames[i].items = data + at + SHP_FRAME_HEADER_SIZE;
        if (i + 1 == count) return frames;
    }
    size_error(kind, path);
    mem_free(frames, SRC, __LINE__);
    return nullptr;
}

// Keeps each page number once: items on pages 3, 3, 7, 3 leave the list 3, 7. The record must
// arrive with page_count at zero.
void collect_pages(spt_record *r, const char *path) {
    uint32_t count = shp_frame_count(r->header);
    for (uint32_t f = 0; f < count; f++) {
        const shp_frame *frame = &r->frames[f];
        for (int32_t i = 0; i < shp_item_count(frame); i++) {
            int16_t page = shp_get_item(i, frame).page;
            bool listed = false;
            for (int32_t k = 0; k < r->page_count; k++)
                listed = listed || r->pages[k] == page;
            if (listed) continue;
            if (r->page_count < SPT_PAGE_MAX)
                r->pages[r->page_count++] = page;
            else
                debug_printf("SPT ERROR: FILE %s, MAXIMUM TEXTURE PAGES EXCEEDED \n", path);
        }
    }
}

// Loads the file inside the set-up's folder, through the given mode (null: disk read);
// `source`, when given, is converted there first.
uint8_t *load_in_folder(const render_setup *setup, const file_mode *mode, const char *source,
                        int32_t *size, const char *path) {
    char saved[SAVED_FOLDER_SIZE] = "";
    bool folder = setup && setup->folder;
    // Conversion and load both run between the two folder changes, so that their paths are
    // resolved in the same place. The previous folder is put back even when the load fails.
    if (folder) dir_change_mode(&setup->mode, setup->folder, saved);
    if (source) spt_convert(source);
    void *data = mode ? file_load_mode(mode, size, path) : file_load(size, path);
    if (folder) dir_change_mode(&setup->mode, saved, nullptr);
    return static_cast<uint8_t *>(data);
}

} // namespace

shp_record *shp_load(const char *path, render_setup *setup) {
    if (!path) return nullptr;
    int32_t size = 0;
    uint8_t *data = load_in_folder(setup, nullptr, nullptr, &size, path);
    if (!data) return nullptr;
    data_file_reading reading(path);
    shp_frame *frames = build_frames(table_kind::shp, data, size, path);
    auto *r = frames ? static_cast<shp_record *>(mem_calloc(1, sizeof(shp_record), SRC, __LINE__))
                     : nullptr;
    // Covers both a refused table and a failed record allocation. The data belongs to this
    // function until a record takes it, so it is released here.
    if (!r) {
        mem_free(frames, SRC, __LINE__);
        mem_free(data, SRC, __LINE__);
        return nullptr;
    }
    r->header = data;
    r->frames = frames;
    r->data = data;
    return r;
}

// The header pointer is the same address as data, so it is not freed separately.
void shp_free(shp_record *record) {
    if (!record) return;
    mem_free(record->frames, SRC, __LINE__);
    mem_free(record->data, SRC, __LINE__);
    mem_free(record, SRC, __LINE__);
}

// Clears the caller's pointer as well, so a second call finds null and frees nothing.
void shp_free_ref(shp_record **record) {
    if (!record) return;
    shp_free(*record);
    *record = nullptr;
}

// Returns 1 only when at least one byte was read from the text and the binary was saved.
int spt_convert(const char *path) {
    if (!path) return 0;
    int32_t count = 0;
    uint8_t *bytes = token_read_hex_array(token_split_commas, &count, path);
    if (!bytes) return 0;
    char binary[FILE_PATH_MAX];
    file_replace_ext("S", path, binary);
    int ok = count > 0 && file_save(count, binary, bytes);
    mem_free(bytes, SRC, __LINE__);
    return ok ? 1 : 0;
}

// The set-up is required here, unlike in shp_load, because its mode decides how the binary is
// read. The path names the text source; the file opened is the one with the replaced extension.
spt_record *spt_load(const char *path, render_setup *setup) {
    if (!path || !setup) return nullptr;
    char binary[FILE_PATH_MAX];
    file_replace_ext("S", path, binary);
    int32_t size = 0;
    uint8_t *data =
        load_in_folder(setup, &setup->mode, setup->convert_mode ? path : nullptr, &size, binary);
    if (!data) return nullptr;
    // The file read is the binary table, in the set-up's archive or folder: its refusal names
    // that one (and its archive entry), once, for the person too; the effect then plays
    // without its sprites.
    data_file_reading reading(binary);
    shp_frame *frames = build_frames(table_kind::spt, data, size, binary);
    auto *r = frames ? static_cast<spt_record *>(mem_calloc(1, sizeof(spt_record), SRC, __LINE__))
                     : nullptr;
    if (!r) {
        mem_free(frames, SRC, __LINE__);
        mem_free(data, SRC, __LINE__);
        return nullptr;
    }
    r->header = data;
    r->frames = frames;
    r->data = data;
    // Runs last because it reads the record's header and frames, and counts up from the zero left
    // by mem_calloc.
    collect_pages(r, binary);
    return r;
}

// The textures the record points to are not freed here.
void spt_free(spt_record *record) {
    if (!record) return;
    mem_free(record->frames, SRC, __LINE__);
    mem_free(record->data, SRC, __LINE__);
    mem_free(record, SRC, __LINE__);
}

void spt_free_ref(spt_record **record) {
    if (!record) return;
    spt_free(*record);
    *record = nullptr;
}
