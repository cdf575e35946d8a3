// The background's tile map (section 5 of the field file): the flat tile buffers that
// the parse fills and the background build reads, and the parse itself.
#pragma once

#include <cstdint>

constexpr int32_t TILE_SMALL_CAPACITY = 3000;
constexpr int32_t TILE_PLAIN_CAPACITY = 3000;
constexpr int32_t TILE_STATE_CAPACITY = 3000;
constexpr int32_t TILE_GROUP_CAPACITY = 2500;

// A list's run entry with this kind closes a group of tiles; the lists end with the word
// TILE_LIST_END.
constexpr int16_t TILE_GROUP_MARKER = 0x7FFE;
constexpr uint16_t TILE_LIST_END = 0x7FFF;

// Record sizes of the four arrays of section 5.
constexpr uint32_t TILE_BACK_RECORD = 8;
constexpr uint32_t TILE_COVER_RECORD = 14;
constexpr uint32_t TILE_PLAIN_RECORD = 10;
constexpr uint32_t TILE_RUN_ENTRY = 6;

// One tile as a sprite packet of the console layer. The tag word and code byte stay
// unset. Small tiles (back and cover) leave width and height 0; for cover tiles r and g
// hold the low and high byte of the depth word.
struct map_tile {
    uint32_t tag;
    uint8_t r, g, b, code;
    int16_t x, y;
    uint8_t u, v;
    uint16_t clut;
    int16_t width, height;
};

// Bit 7 of state is the blend flag, bits 0-5 the state parameter.
struct tile_state {
    uint8_t state, mask;
};

struct tile_group {
    uint16_t tpage_word, count, first;
    int32_t w1, w2, w3;
};

struct tile_buffers {
    map_tile *small_tiles; // back tiles, then cover tiles
    map_tile *plain_tiles; // lower tiles, then upper tiles
    tile_state *states;    // by running tile number over all four lists
    tile_group *groups;
    int32_t small_count;     // back + cover
    int32_t back_count;      // the small buffer's first part
    int32_t plain_count;     // lower + upper
    int32_t lower_count;     // the plain buffer's first part
    int32_t group_count;     // groups recorded
    int32_t cover_group_end; // the group count after list 2
    int32_t tile_number;     // running tile number reached
};
extern tile_buffers bg_tile_buffers;

// Allocates each buffer not held yet and clears the small and plain counts: 1, or 0 when
// an allocation fails.
int tile_buffers_alloc(void);
// Frees the tile buffers of the last parse (nothing when none are held).
void tile_buffers_free(void);
// Parses a tile-map section into the tile buffers. The run entries of the plain lists get
// the plain-tile count so far written into their first word, in place. 1, or 0 with one
// debug line when the section is cut short or a buffer would overflow (the counts are
// then cleared).
int parse_tile_map(uint8_t *section, uint32_t size);
// Fills group index: 1, or 0 with nothing written past the buffer's end or without one.
int set_tile_group(tile_group *groups, int32_t index, uint16_t count, uint16_t first, int32_t w1,
                   int32_t w2, uint16_t tpage_word, int32_t w3);
