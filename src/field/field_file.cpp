// The packed field file, the map list and the loading of a map's sections.
#include "field/field_file.h"

#include <cstdio>
#include <cstring>

#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "field/bg_tiles.h"
#include "field/model_list.h"
#include "field/triggers.h"
#include "file/file.h"
#include "file/lgp.h"
#include "mem/mem.h"

// Holds one map's packed field file in a single owned buffer and hands out pointers into it
// section by section. A map id is turned into a name through the map list, then the section
// loaders run in a fixed order and stop at the first refusal. Loading a map does not fetch the
// field file: load_field_file or field_file_adopt must have filled the buffer, the map list must
// be loaded and the id set beforehand. The pointers in field_kept live only as long as the buffer,
// so both are dropped together.
static const char SRC[] = "src/field/field_file";

int32_t field_archive_mode = 1;
int32_t bg_prebuilt;
uint16_t field_loading_map_id;
int32_t field_map_loaded;
psx_matrix field_camera_matrix;
psx_matrix field_camera_matrix_saved;
field_sections field_kept;

namespace {

// The first word is not read; then the section count and the offset table.
constexpr uint32_t FIELD_HEADER_SIZE = 2 + 4 + 4 * FIELD_SECTION_COUNT;
// The camera section: nine rotation elements, a pad, three translations, the picture
// centre and the projection distance.
constexpr uint32_t CAMERA_SECTION_SIZE = 38;
// The data folder, a map name twice and the separator; then with an extension.
constexpr int32_t MAP_BASE_SIZE = FIELD_DATA_PATH_SIZE + 2 * MAP_NAME_SIZE + 1;
// The longest base is 255 characters of folder, then 32 + 1 + 32 for name, separator and name, and
// a terminator: 321 bytes, exactly MAP_BASE_SIZE. The 8 more leave room for a dot and a
// three-letter extension.
constexpr int32_t MAP_PATH_SIZE = MAP_BASE_SIZE + 8;

// Null when no file is loaded. Size and offsets are set together with it, and only after
// parse_field_file has accepted the table, so the section getters need not check the offsets
// again.
uint8_t *g_file;
uint32_t g_file_size;
int32_t g_offsets[FIELD_SECTION_COUNT];

uint8_t *g_names; // MAP_LIST_CAPACITY names of MAP_NAME_SIZE bytes
uint16_t g_name_count;

char g_data_path[FIELD_DATA_PATH_SIZE];

// Holds the last file read by read_loose_file until its next call frees it.
uint8_t *g_loose;

// Takes a buffer of names as the map list, freeing the one held before.
void maplist_replace(uint8_t *names, int32_t count) {
    // This frees the held buffer before the new one is stored, so names must be a fresh buffer,
    // never g_names itself.
    free_maplist();
    g_names = names;
    g_name_count = uint16_t(count);
}

uint8_t *maplist_alloc(void) {
    // Room for the full capacity whatever the real count. The zero fill matters to
    // load_maplist_dir, which copies only a line's characters and leaves the rest of the 32 bytes
    // alone.
    return static_cast<uint8_t *>(mem_calloc(MAP_LIST_CAPACITY, MAP_NAME_SIZE, SRC, __LINE__));
}

// A map name becomes part of loose-file paths: it must stay inside the data folder.
int map_name_usable(const char *name) {
    // Two dots in a row are refused anywhere in the name, a single dot is not: "a.b" passes,
    // "a..b" does not.
    if (strstr(name, "..") || strchr(name, '/') || strchr(name, '\\')) {
        debug_printf("ERROR: MAP NAME %s CANNOT NAME A FILE\n", name);
        return 0;
    }
    return 1;
}

// base + extension into out (MAP_PATH_SIZE bytes).
void map_path(const char *base, const char *ext, char *out) {
    snprintf(out, MAP_PATH_SIZE, "%s%s", base, ext);
}

int loose_file_exists(const char *path) {
    // Existence is tested by opening for reading, so a file that is there but cannot be opened
    // counts as missing.
    FILE *stream = lgp_fopen(path, "rb");
    if (!stream) return 0;
    lgp_fclose(stream);
    return 1;
}

// The section loaders: each takes its section out of the loaded file. The loose path is
// not used; a section that is missing or too short refuses the map.
const uint8_t *take_section(int32_t k, uint32_t need, const char *what) {
    const uint8_t *section = get_field_section(k);
    if (!section) {
        debug_printf("ERROR: NO FIELD FILE FOR THE %s SECTION\n", what);
        return nullptr;
    }
    // The sizes are unsigned, so a loader that passes 0 for need skips this test and accepts even
    // an empty section. Such callers must go by the section's size before reading from it.
    if (get_field_section_size(k) < need) {
        debug_printf("ERROR: %s SECTION HAS %u BYTES, NEEDS %u\n", what,
                     unsigned(get_field_section_size(k)), unsigned(need));
        return nullptr;
    }
    return section;
}

int section_image_loader(const char *path) {
    field_kept.image = take_section(FIELD_SECTION_IMAGE, 0, "IMAGE");
    return field_kept.image != nullptr;
}

int section_tiles_loader(const char *path) {
    field_kept.tiles = take_section(FIELD_SECTION_TILES, 0, "TILE MAP");
    if (!field_kept.tiles) return 0;
    // The previous map's tile buffers go even when the background is prebuilt and no tile map is
    // parsed in their place.
    tile_buffers_free();
    if (!bg_prebuilt)
        return parse_tile_map(const_cast<uint8_t *>(field_kept.tiles),
                              get_field_section_size(FIELD_SECTION_TILES));
    return 1;
}

int section_info_loader(const char *path) {
    field_kept.info = take_section(FIELD_SECTION_INFO, 0, "MAP INFO");
    if (!field_kept.info) return 0;
    load_map_info(field_kept.info, get_field_section_size(FIELD_SECTION_INFO));
    return 1;
}

} // namespace

int section_camera_loader(const char *path) {
    // Asking for all 38 bytes here is what lets the reads below go on without checks of their own.
    const uint8_t *section = take_section(FIELD_SECTION_CAMERA, CAMERA_SECTION_SIZE, "CAMERA");
    if (!section) return 0;
    field_kept.camera = section;
    byte_reader in(section, CAMERA_SECTION_SIZE);
    psx_matrix m;
    // The matrix is packed: its elements are written by index, never through references.
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            m.m[row][column] = in.i16();
    in.skip(2);
    for (int axis = 0; axis < 3; axis++)
        m.t[axis] = in.i32();
    field_camera_matrix = m;
    field_camera_matrix_saved = m;
    // The rotation takes bytes 0-17, the pad 18-19 and the translations 20-31. The picture centre
    // at 32-35 is passed over, which leaves the projection distance as the last word, at 36.
    psx_set_geom_screen(in.i16_at(36));
    return 1;
}

namespace {

int section_encounter_loader(const char *path) {
    field_kept.encounters = take_section(FIELD_SECTION_ENCOUNTERS, 0, "ENCOUNTER");
    return field_kept.encounters != nullptr;
}

int section_walkmesh_loader(const char *path) {
    field_kept.walkmesh = take_section(FIELD_SECTION_WALKMESH, 0, "WALKMESH");
    return field_kept.walkmesh != nullptr;
}

// load_map and load_map_build: `build` always builds the background from the image.
int load_map_sections(int build) {
    char name[MAP_NAME_SIZE + 1];
    if (!get_map_name(field_loading_map_id, name)) {
        data_file_reading reading("MAPLIST");
        debug_printf("ERROR: NO MAP %u IN THE MAP LIST\n", unsigned(field_loading_map_id));
        return 0;
    }
    // The flag stays 0 until the last loader has passed, so a refusal halfway leaves the map
    // marked as not loaded. Sections taken before the refusal stay in field_kept until
    // free_field_file.
    field_map_loaded = 0;
    if (!map_name_usable(name)) return 0;
    char base[MAP_BASE_SIZE];
    // No separator is put after the folder, so the data path must end in its own: "data\" and the
    // name "abc" give "data\abc\abc".
    snprintf(base, sizeof base, "%s%s\\%s", g_data_path, name, name);
    char path[MAP_PATH_SIZE];
    // Each section's refusals name the file it comes from; the buffer is renamed below.
    snprintf(path, sizeof path, "%s", base);
    data_file_reading reading(path);

    // Settled before the loaders run, because section_tiles_loader parses the tile map only when
    // bg_prebuilt is 0. A forced build gives 0, packed mode 1, and loose mode goes by whether the
    // ".fda" file opens.
    if (build) {
        bg_prebuilt = 0;
    } else if (field_archive_mode) {
        bg_prebuilt = 1;
    } else {
        map_path(base, ".fda", path);
        bg_prebuilt = loose_file_exists(path);
    }

    map_path(base, field_archive_mode && !build ? ".fpl" : ".mim", path);
    if (!section_image_loader(path)) return 0;
    map_path(base, ".map", path);
    if (!section_tiles_loader(path)) return 0;
    map_path(base, ".inf", path);
    if (!section_info_loader(path)) return 0;
    map_path(base, ".ca", path);
    if (!section_camera_loader(path)) return 0;
    map_path(base, ".enc", path);
    if (!section_encounter_loader(path)) return 0;
    map_path(base, ".id", path);
    if (!section_walkmesh_loader(path)) return 0;
    // The model list is the one step whose loader depends on the mode; the six before it take
    // their sections from the loaded buffer either way.
    if (field_archive_mode) {
        map_path(base, ".fcc", path);
        if (!load_model_list(path)) return 0;
    } else {
        map_path(base, ".fcr", path);
        if (!load_model_list_file(path)) return 0;
    }
    field_map_loaded = 1;
    return 1;
}

} // namespace

// --- the container ---------------------------------------------------------------------------

int parse_field_file(const uint8_t *data, uint32_t size, int32_t offsets[FIELD_SECTION_COUNT]) {
    byte_reader in(data, size);
    // The header is 2 unread bytes, 4 of count and nine offsets of 4, 42 bytes in all.
    if (!data || size < FIELD_HEADER_SIZE) {
        debug_printf("ERROR: FIELD FILE OF %u BYTES HAS NO SECTION TABLE\n", unsigned(size));
        return 0;
    }
    in.skip(2);
    int32_t count = in.i32();
    if (count != FIELD_SECTION_COUNT) {
        debug_printf("ERROR: FIELD FILE HAS %d SECTIONS, NOT %d\n", count, FIELD_SECTION_COUNT);
        return 0;
    }
    // Offsets are gathered in a local table first, so a refused file leaves the caller's array
    // untouched.
    int32_t table[FIELD_SECTION_COUNT];
    for (int32_t k = 0; k < FIELD_SECTION_COUNT; k++) {
        // Each entry is the position of a section's length word. The sum is taken in 64 bits and
        // cannot wrap: in a file of 100 bytes, 96 passes and 97 is refused. The stored length
        // itself is left to get_field_section_size, which cuts it to the file.
        table[k] = in.i32();
        // The length word must lie inside the file.
        if (table[k] < 0 || uint64_t(table[k]) + 4 > size) {
            debug_printf("ERROR: FIELD FILE SECTION %d AT %d LIES OUTSIDE ITS %u BYTES\n", k,
                         table[k], unsigned(size));
            return 0;
        }
    }
    memcpy(offsets, table, sizeof table);
    return 1;
}

int load_field_file(const char *path) {
    data_file_reading reading(path);
    // The old file goes first, so a load that fails leaves no file at all rather than the previous
    // map's sections under a new name.
    free_field_file();
    if (!path) return 0;
    // The member is named by the bare file name: no folder, no extension.
    const char *name = path;
    for (const char *p = path; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    char member[FILE_PATH_MAX];
    snprintf(member, sizeof member, "%s", name);
    // Only the last extension is cut: "data\a.b.c" was narrowed to "a.b.c" above and becomes "a.b"
    // here.
    if (char *dot = strrchr(member, '.')) *dot = 0;
    // A path that ends in a separator leaves an empty name, which is treated as not found without
    // a lookup.
    uint32_t offset = member[0] ? lgp_find(member, FIELD_ARCHIVE_SLOT) : 0;
    if (!offset) {
        debug_printf("ERROR: NO FIELD FILE %s\n", path);
        return 0;
    }
    uint32_t size = lgp_entry_size(offset, FIELD_ARCHIVE_SLOT);
    // The upper limit is there because the allocation below takes its size as a signed 32-bit
    // number.
    if (size < FIELD_HEADER_SIZE || size > uint32_t(INT32_MAX)) {
        debug_printf("ERROR: FIELD FILE %s OF %u BYTES HAS NO SECTION TABLE\n", path,
                     unsigned(size));
        return 0;
    }
    auto *data = static_cast<uint8_t *>(mem_malloc(int32_t(size), SRC, __LINE__));
    if (!data) return 0;
    int32_t offsets[FIELD_SECTION_COUNT];
    if (!lgp_read(offset, FIELD_ARCHIVE_SLOT, data, size)) {
        debug_printf("ERROR: COULD NOT READ FIELD FILE %s\n", path);
        mem_free(data, SRC, __LINE__);
        return 0;
    }
    if (!parse_field_file(data, size, offsets)) {
        mem_free(data, SRC, __LINE__);
        return 0;
    }
    // Ownership passes to g_file here; until this point each failure path has to free data itself.
    g_file = data;
    g_file_size = size;
    memcpy(g_offsets, offsets, sizeof offsets);
    return 1;
}

int field_file_adopt(const uint8_t *data, uint32_t size) {
    // The loaded file is freed before data is looked at, so data must not point into it.
    free_field_file();
    int32_t offsets[FIELD_SECTION_COUNT];
    if (!parse_field_file(data, size, offsets) || size > uint32_t(INT32_MAX)) return 0;
    auto *copy = static_cast<uint8_t *>(mem_malloc(int32_t(size), SRC, __LINE__));
    if (!copy) return 0;
    memcpy(copy, data, size);
    g_file = copy;
    g_file_size = size;
    memcpy(g_offsets, offsets, sizeof offsets);
    return 1;
}

const uint8_t *get_field_section(int32_t k) {
    if (!g_file || k < 0 || k >= FIELD_SECTION_COUNT) return nullptr;
    // The 4 steps over the length word. For an empty section at the very end the result points
    // just past the buffer, so ask for the size before reading.
    return g_file + g_offsets[k] + 4;
}

uint32_t get_field_section_size(int32_t k) {
    if (!g_file || k < 0 || k >= FIELD_SECTION_COUNT) return 0;
    byte_reader in(g_file, g_file_size);
    uint32_t length = in.u32_at(uint32_t(g_offsets[k]));
    // This cannot wrap, since parse_field_file proved that offset + 4 is within the file. With
    // 1000 bytes, an offset of 900 and a stored length of 200, room is 96 and 96 is returned.
    uint32_t room = g_file_size - uint32_t(g_offsets[k]) - 4;
    return length < room ? length : room;
}

void free_field_file(void) {
    if (g_file) mem_free(g_file, SRC, __LINE__);
    g_file = nullptr;
    g_file_size = 0;
    memset(g_offsets, 0, sizeof g_offsets);
    // The kept sections point into the buffer.
    field_kept = {};
}

// --- the map list ----------------------------------------------------------------------------

int load_maplist(void) {
    data_file_reading reading("MAPLIST");
    uint32_t offset = lgp_find("MAPLIST", FIELD_ARCHIVE_SLOT);
    if (!offset) {
        debug_printf("ERROR: NO MAPLIST\n");
        return 0;
    }
    uint32_t size = lgp_entry_size(offset, FIELD_ARCHIVE_SLOT);
    // The count is read alone first, since it decides how much to allocate for the names.
    uint8_t head[2];
    if (size < 2 || !lgp_read(offset, FIELD_ARCHIVE_SLOT, head, 2)) {
        debug_printf("ERROR: MAPLIST OF %u BYTES HAS NO COUNT\n", unsigned(size));
        return 0;
    }
    int32_t count = le16(head);
    if (count > MAP_LIST_CAPACITY) {
        debug_printf("ERROR: MAPLIST HOLDS %d NAMES, ONLY %d KEPT\n", count, MAP_LIST_CAPACITY);
        count = MAP_LIST_CAPACITY;
    }
    // Only whole names count: an entry of 330 bytes has 328 after the count word, which is 10
    // names and 8 spare bytes, so a count of 12 is cut to 10.
    int32_t whole = int32_t((size - 2) / MAP_NAME_SIZE);
    if (count > whole) {
        debug_printf("ERROR: MAPLIST IS CUT SHORT: %d OF %d NAMES\n", whole, count);
        count = whole;
    }
    uint8_t *names = maplist_alloc();
    if (!names) return 0;
    // The count word is read again with the names: a read starts at the entry's data.
    auto *bytes = static_cast<uint8_t *>(mem_malloc(2 + count * MAP_NAME_SIZE, SRC, __LINE__));
    if (!bytes ||
        !lgp_read(offset, FIELD_ARCHIVE_SLOT, bytes, uint32_t(2 + count * MAP_NAME_SIZE))) {
        debug_printf("ERROR: COULD NOT READ MAPLIST\n");
        if (bytes) mem_free(bytes, SRC, __LINE__);
        mem_free(names, SRC, __LINE__);
        return 0;
    }
    memcpy(names, bytes + 2, size_t(count) * MAP_NAME_SIZE);
    mem_free(bytes, SRC, __LINE__);
    // Until this call the old list stays in use, so every failure above leaves it as it was. An
    // empty list still replaces it, though the result is then 0.
    maplist_replace(names, count);
    if (count <= 0) debug_printf("ERROR: MAPLIST HOLDS NO NAMES\n");
    return count > 0;
}

int load_maplist_dir(void) {
    char path[FIELD_DATA_PATH_SIZE + 16];
    snprintf(path, sizeof path, "%smaplist.dir", g_data_path);
    data_file_reading reading(path);
    int32_t size = 0;
    auto *text = static_cast<uint8_t *>(file_load(&size, path));
    if (!text) return 0;
    uint8_t *names = maplist_alloc();
    if (!names) {
        mem_free(text, SRC, __LINE__);
        return 0;
    }
    int32_t count = 0;
    int32_t at = 0;
    while (at < size) {
        // Tested only when another line begins, so a file of exactly 1200 lines ending in a
        // newline gives no message.
        if (count == MAP_LIST_CAPACITY) {
            debug_printf("ERROR: MAPLIST.DIR HOLDS MORE THAN %d NAMES\n", MAP_LIST_CAPACITY);
            break;
        }
        int32_t end = at;
        while (end < size && text[end] != '\n')
            end++;
        // For "ab\r\ncd" the first line ends at 3, loses its carriage return and gives "ab"; the
        // second starts at 4 and ends with the file, no newline needed.
        int32_t length = end - at;
        if (length > 0 && text[at + length - 1] == '\r') length--;
        if (length > MAP_NAME_SIZE) length = MAP_NAME_SIZE;
        memcpy(names + count * MAP_NAME_SIZE, text + at, size_t(length));
        // An empty line takes a slot too, which keeps the map id equal to the line's number
        // counted from 0.
        count++;
        at = end + 1;
    }
    mem_free(text, SRC, __LINE__);
    maplist_replace(names, count);
    return count > 0;
}

void free_maplist(void) {
    if (g_names) mem_free(g_names, SRC, __LINE__);
    g_names = nullptr;
    g_name_count = 0;
}

int get_map_name(int32_t id, char *out) {
    if (!g_names || !out || id < 0 || id >= g_name_count) return 0;
    // A stored name may fill all 32 bytes with no zero of its own, hence the one added after it.
    memcpy(out, g_names + id * MAP_NAME_SIZE, MAP_NAME_SIZE);
    out[MAP_NAME_SIZE] = 0;
    return 1;
}

int find_map_by_name(const char *name) {
    if (!g_names || !name) return 0;
    for (int32_t id = 0; id < g_name_count; id++) {
        // At most 32 characters are compared, so a longer name matches on its first 32. Of
        // duplicates the lowest id wins, and a miss leaves field_loading_map_id unchanged.
        if (!strncmp(reinterpret_cast<const char *>(g_names + id * MAP_NAME_SIZE), name,
                     MAP_NAME_SIZE)) {
            field_loading_map_id = uint16_t(id);
            return 1;
        }
    }
    return 0;
}

int32_t map_list_count(void) {
    return g_names ? g_name_count : 0;
}

void set_field_data_path(const char *path) {
    if (!path) return;
    // 255 characters and the terminator fill the array. A longer path is refused whole and the old
    // one kept, since a shortened path would name a different folder.
    if (strlen(path) >= size_t(FIELD_DATA_PATH_SIZE)) {
        debug_printf("ERROR: FIELD DATA PATH OF %u CHARACTERS IS TOO LONG\n",
                     unsigned(strlen(path)));
        return;
    }
    snprintf(g_data_path, sizeof g_data_path, "%s", path);
}

const char *field_data_path(void) {
    return g_data_path;
}

// --- loading a map ---------------------------------------------------------------------------

int load_map(void) {
    return load_map_sections(0);
}

int load_map_build(void) {
    return load_map_sections(1);
}

// The map list is kept, so the next map can be looked up at once. The tile buffers are not freed
// here but by the next section_tiles_loader.
void unload_map(void) {
    free_field_file();
    free_model_list();
    field_map_loaded = 0;
}

int read_loose_file(const char *path) {
    if (g_loose) mem_free(g_loose, SRC, __LINE__);
    g_loose = nullptr;
    if (!path) return 0;
    int32_t size = 0;
    // The 2 asks for room beyond the file's bytes, which the zero written at index size needs. A
    // null path never gets this far: it only frees the old buffer.
    g_loose = static_cast<uint8_t *>(file_load_extra(2, &size, path));
    if (!g_loose) return 0;
    g_loose[size] = 0;
    return 1;
}
