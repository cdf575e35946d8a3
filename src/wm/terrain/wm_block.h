// The world map's terrain blocks: torus indexing, the sections of the map and start-up
// files folded onto each variant's grid, the section cache and the block cache with
// their request lists, the streaming policy and the load levels.
#pragma once

#include <cstdint>

constexpr int32_t WM_WORLD_X = 294912;
constexpr int32_t WM_WORLD_Z = 229376;
constexpr int32_t WM_BLOCK_SIZE = 8192;
// A distance along one axis of the wrapping world taken the short way round.
inline int32_t wm_wrapped_offset(int32_t v, int32_t size) {
    v %= size;
    if (v >= size / 2) v -= size;
    if (v < -size / 2) v += size;
    return v;
}
constexpr int32_t WM_BLOCK_COLUMNS = 36;
constexpr int32_t WM_BLOCK_ROWS = 28;
constexpr int32_t WM_SECTION_COLUMNS = 9;
constexpr int32_t WM_SECTION_ROWS = 7;
constexpr int32_t WM_SECTION_BYTES = 47104;
constexpr int32_t WM_GROUP_BYTES = 4 * WM_SECTION_BYTES;
constexpr int32_t WM_BLOCK_BYTES = 4608;
constexpr int32_t WM_SECTION_SLOTS = 9;
constexpr int32_t WM_SECTION_REQUESTS = 20;
constexpr int32_t WM_BLOCKS = 32;
constexpr int32_t WM_DECODE_REQUESTS = 64;
constexpr int32_t WM_BLOCK_VERTICES = 128;
// The most triangles a decoded block can hold.
constexpr int32_t WM_BLOCK_TRIANGLES = (WM_BLOCK_BYTES - 4) / 12;
constexpr int32_t WM_BLOCK_AGE_LIMIT = 150;

struct wm_block_triangle {
    uint8_t vertex[3];
    uint8_t attribute; // bits 0-4 terrain kind, 5-7 event code
    uint8_t uv[6];     // u, v of corners 0-2
    uint16_t texture;  // bits 0-8 texture number, 9-15 attribute bits
};

struct wm_block_vertex {
    int16_t x, y, z, pad;
};

struct wm_block {
    wm_block_triangle *triangles;
    wm_block_vertex *vertices;
    wm_block_vertex *normals;
    int16_t column, row;
    int16_t triangle_count;
    int16_t vertex_count;
    int16_t age;
};

// A small ordered list of record indices (front first), preallocated.
struct wm_index_list {
    int16_t item[WM_DECODE_REQUESTS];
    int16_t count;
};

struct wm_section_request {
    int16_t section;
    int16_t slot;
};

struct wm_stream_state {
    int16_t slot_section[WM_SECTION_SLOTS];
    wm_index_list free_slots, reserved_slots, resident_slots;
    wm_section_request requests[WM_SECTION_REQUESTS];
    wm_index_list free_requests, queued_requests;
    wm_block blocks[WM_BLOCKS];
    wm_index_list free_blocks, waiting_blocks, ready_blocks;
    int16_t decode_block[WM_DECODE_REQUESTS];
    wm_index_list free_decodes, queued_decodes;
    int32_t streaming;
    int32_t reading_slot;
    int32_t read_spacing;
    int32_t first_pass_done;
    int32_t backlog;
    int32_t progress;
    uint32_t levels;
};

extern wm_stream_state wm_stream;
// The section cache (9 slots of 47,104 bytes); in the module's work buffer, or a
// buffer of the caller's when the module has none.
extern uint8_t *wm_section_cache;

// Variant grids.
int32_t wm_grid_columns(int32_t variant);
int32_t wm_grid_rows(int32_t variant);
// The file section that logical section `number` is read from.
int32_t wm_file_section(int32_t number, int32_t variant, int32_t progress);
// The start-up group and the logical numbers of its four sections, for a position.
int32_t wm_initial_group(int32_t x, int32_t z, int32_t variant, int32_t progress,
                         int32_t logical[4]);

int32_t wm_wrap_x(int32_t x);
int32_t wm_wrap_z(int32_t z);
void wm_block_of_position(int32_t x, int32_t z, int32_t *offset_x, int32_t *offset_z,
                          int32_t *column, int32_t *row);
// The logical section of a block.
int32_t wm_section_of_block(int32_t column, int32_t row);

void wm_stream_reset(void);
void wm_stream_stop(void);
void wm_stream_start(void);
// Reads the 2x2 group around the position from the start-up file; 0 on a read error.
int wm_load_initial_sections(int32_t x, int32_t z);
void wm_request_sections(int32_t x, int32_t z);
void wm_request_blocks(int32_t x, int32_t z, int32_t angle);
void wm_start_section_read(int32_t column, int32_t row);
void wm_finish_section_read(void);
void wm_decode_one_block(void);
void wm_set_map_progress(int32_t level);

// The ready block at (column, row), or null.
wm_block *wm_find_ready_block(int32_t column, int32_t row);
int wm_block_ready(int32_t column, int32_t row);
// Moves a ready block (by index into wm_stream.blocks) to the front of the ready list.
void wm_touch_ready_block(int32_t index);
// The slot holding a section, resident, or -1.
int32_t wm_resident_slot(int32_t section);

// Decodes an LZSS block of a section into a block record's buffer: 1, or 0 (with an
// error line) for a bad block.
int wm_decode_block_data(const uint8_t *section, int32_t entry, wm_block *block);

int wm_claim_level(int32_t level);
void wm_release_level(int32_t level);
void wm_levels_reset(void);

// The file number whose terrain files are read.
extern int32_t wm_terrain_file_number;
