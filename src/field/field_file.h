// The packed field file of a map (nine sections in one archive member), the map list
// that turns a map id into a name, and load_map, which takes the current map's sections
// in a fixed order and hands each to its loader; the development mode's loose files too.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

constexpr int32_t FIELD_SECTION_COUNT = 9;
constexpr int32_t MAP_LIST_CAPACITY = 1200;
constexpr int32_t MAP_NAME_SIZE = 32;
constexpr int32_t FIELD_DATA_PATH_SIZE = 256;
constexpr int32_t FIELD_ARCHIVE_SLOT = 1;

enum field_section : int32_t {
    FIELD_SECTION_EVENT = 0,
    FIELD_SECTION_CAMERA = 1,
    FIELD_SECTION_MODELS = 2,
    FIELD_SECTION_IMAGE = 3,
    FIELD_SECTION_WALKMESH = 4,
    FIELD_SECTION_TILES = 5,
    FIELD_SECTION_ENCOUNTERS = 6,
    FIELD_SECTION_INFO = 7,
    FIELD_SECTION_PREBUILT = 8,
};

// 1 packed mode (the field archives), 0 development mode (loose files by extension).
extern int32_t field_archive_mode;
// 1: the background layers come prebuilt (section 8 or a loose ".fda").
extern int32_t bg_prebuilt;
// The id of the map being loaded (an index into the map list).
extern uint16_t field_loading_map_id;
// Set by a whole load_map, cleared by its start and by unload_map; the field module goes by
// load_map's result, so only checks of the loader read it.
extern int32_t field_map_loaded;

// The field camera matrix from section 1 and the copy that is restored once a field
// movie's camera has driven it.
extern psx_matrix field_camera_matrix;
extern psx_matrix field_camera_matrix_saved;

// Section pointers kept by the loaders (null when no map is loaded).
struct field_sections {
    const uint8_t *image, *tiles, *info, *camera, *encounters, *walkmesh;
};
extern field_sections field_kept;

// --- the container ---------------------------------------------------------------------------

// Reads the archive member named by the path's bare file name (no folder, no extension)
// from archive slot 1 and checks its section table: 1, or 0 with one debug line (no
// member, a section count other than 9, an offset or length outside the file).
int load_field_file(const char *path);
// Checks a field file in memory and fills the offset table; the same rules.
int parse_field_file(const uint8_t *data, uint32_t size, int32_t offsets[FIELD_SECTION_COUNT]);
// Data of section k (after its length word), or null when no file is loaded or k is out
// of range; the size is what lies between the data and the end of the section.
const uint8_t *get_field_section(int32_t k);
uint32_t get_field_section_size(int32_t k);
void free_field_file(void);
// Takes a copy of an in-memory field file as the loaded one (tests, tools).
int field_file_adopt(const uint8_t *data, uint32_t size);
// The loaded file's camera section into the field camera matrix and its copy, and its
// projection distance into the projection: 1, or 0 when the section is missing or short.
int section_camera_loader(const char *path);

// --- the map list ----------------------------------------------------------------------------

int load_maplist(void);
// The development form of the list, one name a line of "maplist.dir"; the game reads the
// archive's list, so nothing calls it.
int load_maplist_dir(void);
void free_maplist(void);
// Copies the 32 bytes of a name and a zero at position 32 (out holds 33 bytes).
int get_map_name(int32_t id, char *out);
// A development routine: no caller in the game.
int find_map_by_name(const char *name);
// The names in the list, for the checks of the list's loaders; the game asks by id.
int32_t map_list_count(void);
void set_field_data_path(const char *path);
const char *field_data_path(void);

// --- loading a map ---------------------------------------------------------------------------

int load_map(void);
// The development entry that always builds the background: no caller in the game.
int load_map_build(void);
void unload_map(void);
// A development routine: nothing in the game reads the buffer it fills, nor calls it.
int read_loose_file(const char *path);
