// Sprite tables: SHP files read whole from disk, and SPT tables whose hexadecimal text
// source is converted to an "S" binary and read through a render set-up's file mode,
// each frame a list of 20-byte items cut from texture pages; SPT tables also list the
// texture pages they use (at most four).
#pragma once

#include <cstdint>

#include "bytes/bytes.h"

struct render_setup;
struct texture;

constexpr uint8_t SHP_MAGIC = 35;
constexpr int32_t SHP_HEADER_SIZE = 8;
constexpr int32_t SHP_FRAME_HEADER_SIZE = 4;
constexpr int32_t SHP_ITEM_SIZE = 20;
constexpr int32_t SPT_PAGE_MAX = 4;

struct shp_frame {
    const uint8_t *header; // u16 not read, u16 item count
    const uint8_t *items;
};

struct shp_record {
    const uint8_t *header; // the start of the data
    shp_frame *frames;
    uint8_t *data;
};

struct spt_record {
    const uint8_t *header;
    shp_frame *frames;
    uint8_t *data;
    int32_t page_count;
    int16_t pages[SPT_PAGE_MAX]; // in the order first met
    texture *textures[SPT_PAGE_MAX];
};

// An item as the sprite drawer reads it.
struct shp_item {
    uint16_t flags; // bit 0 mirror horizontally, bit 1 vertically
    int16_t x, y;   // in units of 8
    int16_t u, v;   // the texels start at u + 1, v + 1
    int16_t page;
    uint8_t width, height; // in units of 8
    int16_t palette;       // the cell's palette word, read by the effect drawer
};

// The table's records, each listed once for reading and writing.
// The 8-byte header: magic, version, two bytes not read, the frame count.
struct shp_header {
    uint8_t magic;
    uint8_t version; // 16 or 32
    uint32_t frame_count;
};

// A frame's 4-byte header; its items follow it.
struct shp_frame_header {
    uint16_t word; // not read
    uint16_t item_count;
};

template <class Io, record_of<shp_header> R> void io_fields(Io &io, R &h) {
    io.field(h.magic);
    io.field(h.version);
    io.skip(2);
    io.field(h.frame_count);
}

template <class Io, record_of<shp_frame_header> R> void io_fields(Io &io, R &h) {
    io.field(h.word);
    io.field(h.item_count);
}

// A 20-byte item; the pad bytes are not read.
template <class Io, record_of<shp_item> R> void io_fields(Io &io, R &item) {
    io.field(item.flags);
    io.skip(2);
    io.field(item.x);
    io.field(item.y);
    io.field(item.u);
    io.field(item.v);
    io.field(item.page);
    io.field(item.palette);
    io.field(item.width);
    io.skip(1);
    io.field(item.height);
    io.skip(1);
}

shp_record *shp_load(const char *path, render_setup *setup);
void shp_free(shp_record *record);
void shp_free_ref(shp_record **record);
spt_record *spt_load(const char *path, render_setup *setup);
void spt_free(spt_record *record);
void spt_free_ref(spt_record **record);
int spt_convert(const char *path);

uint32_t shp_frame_count(const uint8_t *header);
int32_t shp_item_count(const shp_frame *frame);
shp_item shp_get_item(int32_t index, const shp_frame *frame);
