// Compressed-section archives and the kernel loading.
#include "battle/init/init.h"

#include <cstring>

#include "battle/battle.h"
#include "battle/init/kernel_tables.h"
#include "file/file.h"
#include "file/smcdfile.h"
#include "graphics/dx_dbg.h"
#include "graphics/psx.h"
#include "main/initpath.h"
#include "main/text.h"
#include "main/unpack.h"
#include "mem/mem.h"
#include "menu/game_state.h"
#include "menu/menu.h"

// Walks archives of gzip sections, each behind a header with its packed length, unpacked size and
// id, and places the contents in the kernel tables, the glyph widths and the text area. The
// loaders read a whole file, point the shared cursor at it and loop on section_id until
// SECTION_END. Each pass has to unpack or skip its section, since asking for the id does not move
// the cursor. The loops unpack into a scratch block and copy only a section of the right size, so
// a damaged one leaves its destination as it was.
static const char SRC[] = "src/battle/init/init";

namespace {

// An unpacked size is a u16, so one block takes any section.
constexpr int32_t SECTION_SCRATCH_SIZE = 65536;

struct section_walk {
    byte_reader archive; // at the section's header
    int32_t truncated;
};

// The one walk behind the public section functions: setting it to a new archive drops the position
// in the old one, so two archives cannot be walked in turns through them.
section_walk cursor;

void walk_start(const uint8_t *archive, int32_t size, section_walk *w) {
    w->archive = byte_reader(archive, size > 0 ? size_t(size) : 0);
    w->truncated = 0;
}

// The packed length of the section at the walk, 0 at the end. A header or member that
// does not lie inside the archive ends the walk as damaged.
int32_t walk_packed_length(section_walk *w) {
    const byte_reader &r = w->archive;
    // A null archive is a plain end, while a non-null one of size 0 fails the next test and counts
    // as damaged.
    if (!r.data) return 0;
    if (r.left() < 2) {
        w->truncated = 1; // no end mark
        return 0;
    }
    // Read at the current position without moving it, so id, size and length can be asked for
    // repeatedly.
    int32_t packed = r.u16_at(r.pos);
    if (packed == 0) return 0;
    if (!r.has(size_t(SECTION_HEADER_SIZE) + size_t(packed))) {
        w->truncated = 1;
        return 0;
    }
    return packed;
}

// The header at the walk, which walk_packed_length has found whole.
section_header walk_header(const section_walk *w) {
    // The fields are read through a copy of the reader, which leaves the walk itself at the
    // header.
    byte_reader r = w->archive;
    section_header h{};
    io_fields(r, h);
    return h;
}

// SECTION_END comes back for damage as well as for the real end mark; only truncated tells them
// apart.
uint16_t walk_id(section_walk *w) {
    return walk_packed_length(w) ? walk_header(w).id : SECTION_END;
}

int32_t walk_size(section_walk *w) {
    return walk_packed_length(w) ? walk_header(w).size : 0;
}

// Returns what gunzip returned, or -1 at the end of the walk. The walk moves on only when that
// equals the header's size; after any other result the same section is still current and the
// caller has to skip it.
int32_t walk_unpack(uint8_t *out, int32_t capacity, section_walk *w) {
    int32_t packed = walk_packed_length(w);
    if (!packed) return -1;
    byte_reader &r = w->archive;
    const uint8_t *member = r.data + r.pos + SECTION_HEADER_SIZE;
    int32_t result = gunzip(member, packed, out, capacity);
    if (result == walk_header(w).size) r.skip(size_t(SECTION_HEADER_SIZE) + size_t(packed));
    return result;
}

int32_t walk_skip(section_walk *w) {
    int32_t packed = walk_packed_length(w);
    if (!packed) return 0;
    w->archive.skip(size_t(SECTION_HEADER_SIZE) + size_t(packed));
    return 1;
}

// Reads the shared cursor, so it belongs after the loop and before the cursor is set again. An
// ordinal of 0 without damage means that the end mark came first.
void report_truncated(const char *name, int32_t ordinal) {
    if (cursor.truncated)
        debug_printf("ERROR: %s DAMAGED AT SECTION %d\n", name, int(ordinal));
    else if (ordinal == 0)
        debug_printf("ERROR: %s HOLDS NO SECTIONS\n", name);
}

// Unpacks the section at the cursor into `scratch` when it fits `capacity`; skips it by
// its packed length otherwise. Returns its size, or -1 when it was skipped.
int32_t unpack_or_skip(const char *name, int32_t ordinal, int32_t capacity, uint8_t *scratch) {
    // Both are taken before unpacking, because a successful unpack moves the cursor to the next
    // section's header.
    int32_t id = section_id();
    int32_t size = section_size();
    if (size > capacity) {
        debug_printf("ERROR: %s SECTION %d (ID %d): %d BYTES DO NOT FIT %d\n", name, int(ordinal),
                     int(id), int(size), int(capacity));
        skip_section();
        return -1;
    }
    // A wrong result has left the cursor on this section, so the skip below moves it on by exactly
    // one.
    if (unpack_next_section(scratch, size) != size) {
        debug_printf("ERROR: %s SECTION %d (ID %d) DOES NOT UNPACK\n", name, int(ordinal), int(id));
        skip_section();
        return -1;
    }
    return size;
}

uint8_t *alloc_scratch(const char *name) {
    auto *scratch = static_cast<uint8_t *>(mem_malloc(SECTION_SCRATCH_SIZE, SRC, __LINE__));
    if (!scratch) debug_printf("ERROR: NO MEMORY TO UNPACK %s\n", name);
    return scratch;
}

// The whole file at data path + name, or null; the size goes to *size.
uint8_t *load_data_file(const char *name, int32_t *size) {
    char path[FILE_PATH_MAX];
    const char *data_path = get_data_path();
    // When the join fails, *size keeps the caller's value, so callers set it to 0 first.
    if (!game_path_join(path, sizeof path, data_path ? data_path : "", name)) return nullptr;
    void *data = nullptr;
    *size = file_load_part(path, 0, 0, &data, nullptr);
    return static_cast<uint8_t *>(data);
}

} // namespace

void set_section_cursor(const uint8_t *archive, int32_t size) {
    walk_start(archive, size, &cursor);
}

uint16_t section_id(void) {
    return walk_id(&cursor);
}

int32_t section_size(void) {
    return walk_size(&cursor);
}

// Turns 1 only once a call has run into the damage, so it is meaningful after section_id has
// returned SECTION_END. It stays set until the next set_section_cursor.
int32_t section_truncated(void) {
    return cursor.truncated;
}

int32_t unpack_next_section(uint8_t *out, int32_t capacity) {
    return walk_unpack(out, capacity, &cursor);
}

int32_t skip_section(void) {
    return walk_skip(&cursor);
}

// Uses a walk of its own and leaves the shared cursor alone. The first section with the id wins;
// -1 also covers an archive that ends or is damaged before the id turns up.
int32_t unpack_section_by_id(const uint8_t *archive, int32_t size, uint8_t *out, int32_t capacity,
                             int32_t id) {
    section_walk w;
    walk_start(archive, size, &w);
    for (uint16_t at = walk_id(&w); at != SECTION_END; at = walk_id(&w)) {
        if (at == id) return walk_unpack(out, capacity, &w);
        walk_skip(&w);
    }
    return -1;
}

// Nothing calls it in this build.
int32_t unpack_sized_block(const uint8_t *block, int32_t block_size, uint8_t *out,
                           int32_t capacity) {
    if (!block || block_size < SIZED_BLOCK_HEADER_SIZE) {
        debug_print("ERROR: SIZED BLOCK TOO SHORT\n");
        return -1;
    }
    byte_reader r(block, size_t(block_size));
    sized_block_header h{};
    io_fields(r, h);
    uint32_t size = h.size;
    uint32_t spare = h.spare;
    int32_t result = gunzip(block + SIZED_BLOCK_HEADER_SIZE, block_size - SIZED_BLOCK_HEADER_SIZE,
                            out, capacity);
    // Size and spare both round down to whole 4-byte words: size 12 and spare 10 clear bytes 12 to
    // 19. The 64-bit sums keep large header values from wrapping before the capacity test.
    int64_t from = int64_t(size & ~3u);
    int64_t to = from + int64_t(spare / 4) * 4;
    if (to > capacity) {
        debug_print("ERROR: SIZED BLOCK SPARE WORDS PAST THE OUTPUT\n");
        to = capacity;
    }
    if (out && from < to) memset(out + from, 0, size_t(to - from));
    return result;
}

void unpack_window_sections(const uint8_t *archive, int32_t size) {
    static const char NAME[] = "WINDOW.BIN";
    uint8_t *scratch = alloc_scratch(NAME);
    if (!scratch) return;
    set_section_cursor(archive, size);
    int32_t ordinal = 0;
    for (uint16_t id = section_id(); id != SECTION_END; id = section_id(), ordinal++) {
        if (id > 1) {
            debug_printf("ERROR: %s SECTION %d: NO PLACE FOR ID %d\n", NAME, int(ordinal), int(id));
            skip_section();
            continue;
        }
        // Only section 1 is kept, so its limit is the table it is copied to; section 0 is unpacked
        // into the scratch block and goes no further.
        int32_t capacity = id == 0 ? SECTION_SCRATCH_SIZE : GLYPH_WIDTH_TABLE_SIZE;
        int32_t got = unpack_or_skip(NAME, ordinal, capacity, scratch);
        if (id == 1 && got >= 0) memcpy(glyph_width_table, scratch, size_t(got));
    }
    report_truncated(NAME, ordinal);
    mem_free(scratch, SRC, __LINE__);
}

void unpack_kernel_sections(const uint8_t *archive, int32_t size) {
    static const char NAME[] = "KERNEL.BIN";
    uint8_t *scratch = alloc_scratch(NAME);
    if (!scratch) return;
    set_section_cursor(archive, size);
    int32_t ordinal = 0;
    for (uint16_t id = section_id(); id != SECTION_END; id = section_id(), ordinal++) {
        if (id == KERNEL_TEXT_SECTION_ID) {
            if (text_area.section_count >= TEXT_SECTION_MAX) {
                debug_printf("ERROR: %s SECTION %d: TEXT AREA FULL\n", NAME, int(ordinal));
                skip_section();
                continue;
            }
            // The room left is the limit here, so an oversized text is refused before
            // alloc_text_section claims space for it.
            int32_t got = unpack_or_skip(NAME, ordinal, text_area_room(), scratch);
            // A lost text section still takes its number, so that later ones keep theirs.
            uint8_t *at = alloc_text_section(got < 0 ? 0 : got);
            if (at && got > 0) memcpy(at, scratch, size_t(got));
            continue;
        }
        int32_t capacity = 0;
        uint8_t *destination = kernel_section_destination(id, &capacity);
        if (!destination) {
            debug_printf("ERROR: %s SECTION %d: NO PLACE FOR ID %d\n", NAME, int(ordinal), int(id));
            skip_section();
            continue;
        }
        int32_t got = unpack_or_skip(NAME, ordinal, capacity, scratch);
        // The size was checked against this destination's own capacity. A shorter section leaves
        // the rest of the table unchanged.
        if (got >= 0) memcpy(destination, scratch, size_t(got));
    }
    report_truncated(NAME, ordinal);
    mem_free(scratch, SRC, __LINE__);
}

int32_t load_kernel_data(void) {
    battle_request.flags = 0;
    battle_flag_word = 0;
    battle_scratch_ptr = psx_scratch_area;
    menu_glyph_widths = glyph_width_table;
    reset_text_sections();

    int32_t size = 0;
    {
        // The inner block ends this object's lifetime before the one for kernel.bin is
        // constructed.
        data_file_reading reading("kernel/window.bin");
        uint8_t *window = load_data_file("kernel/window.bin", &size);
        if (window) {
            unpack_window_sections(window, size);
            mem_free(window, SRC, __LINE__);
        }
    }
    data_file_reading reading("kernel/kernel.bin");
    size = 0;
    uint8_t *kernel = load_data_file("kernel/kernel.bin", &size);
    if (kernel) {
        unpack_kernel_sections(kernel, size);
        mem_free(kernel, SRC, __LINE__);
    } else if (size == 0) {
        debug_print("ERROR: KERNEL.BIN IS EMPTY OR MISSING\n");
    }
    // The result is 1 even when a file is missing or a section was refused; such failures show
    // only in the debug output.
    return 1;
}

// Nothing calls it in this build: a new game takes its characters from the saved state.
int32_t load_initial_characters(void) {
    // Gives 1 only after section 3 has been copied to the same destination that
    // unpack_kernel_sections uses for it, and 0 when the file, the scratch block or the section
    // cannot be had.
    int32_t size = 0;
    uint8_t *kernel = load_data_file("kernel/kernel.bin", &size);
    if (!kernel) return 0;
    int32_t capacity = 0;
    uint8_t *destination = kernel_section_destination(3, &capacity);
    int32_t result = 0;
    uint8_t *scratch = alloc_scratch("KERNEL.BIN");
    if (scratch) {
        int32_t got = unpack_section_by_id(kernel, size, scratch, capacity, 3);
        if (got >= 0) {
            memcpy(destination, scratch, size_t(got));
            result = 1;
        } else {
            debug_print("ERROR: KERNEL.BIN SECTION ID 3 DOES NOT UNPACK\n");
        }
        mem_free(scratch, SRC, __LINE__);
    }
    mem_free(kernel, SRC, __LINE__);
    return result;
}

int32_t get_kernel_record_byte(int32_t kind, int32_t index) {
    const uint8_t *rec = nullptr;
    if (kind >= 0 && kind <= 2 && index >= 0) {
        // Kinds 0 to 2 share the attack records and start at these indexes: kind 2 with index 5
        // reads record 77. Kind 4 reads the item records, and other kinds give -1.
        static const int32_t first[3] = {0, 56, 72};
        rec = kernel_attack_record(index + first[kind]);
    } else if (kind == 4 && index >= 0 && index <= 127) {
        rec = kernel_item_record(index);
    }
    // A stored 255 means no value and becomes -1, so a valid result lies between 0 and 254.
    if (!rec || rec[16] == 255) return -1;
    return rec[16];
}
