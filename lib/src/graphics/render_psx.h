// The console-style object loader: a list of render_file_entry rows loaded into a plain
// object of models, sprite tables and sprite batches, owned and freed by the caller,
// with no pool, no ageing and no drawing.
#pragma once

#include <cstdint>

#include "graphics/render.h"

// Row flag bits read here; bits 10 and 12 mean other things than in the render pool.
enum : uint16_t {
    PSX_ROW_BLEND = 0x0007,
    PSX_ROW_SOURCE = 0x0008,
    PSX_ROW_MATRIX = 0x0010,
    PSX_ROW_SPRITE = 0x0200, // file 1 an SPT file, file 2 the batch's texture
    PSX_ROW_CLIP = 0x0400,   // sprite rows: clipped by the device
    PSX_ROW_SECOND = 0x1000, // model rows: file 2 is a second RSD model
};

struct psx_item {
    void *primary;   // spt_record of a sprite row, else rsd_resource
    void *secondary; // prim_batch of a sprite row, else the second rsd_resource or null
};

struct psx_object {
    int32_t row_count;
    const char *folder;            // not copied
    const render_file_entry *rows; // not copied
    psx_item *items;
};

psx_object *psx_object_load(const char *folder, int32_t row_count, const render_file_entry *rows);
void psx_object_free(psx_object *object);
void psx_object_release(psx_object **object);

void *psx_object_get_primary(int32_t i, psx_object *object);
void *psx_object_get_secondary(int32_t i, psx_object *object);
void *psx_object_get_primary2(int32_t i, psx_object *object);
void *psx_object_get_secondary2(int32_t i, psx_object *object);
