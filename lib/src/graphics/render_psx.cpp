// The console-style object loader.
#include "graphics/render_psx.h"

#include <cstring>

#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/shp.h"
#include "mem/mem.h"
#include "polygon/rsd.h"

// Loads a list of rows into an object of paired resources, two models or a sprite table and its
// batch, and gives them out by row index. Unlike the pooled render objects, these have no age,
// handle or drawing of their own: the caller keeps the object and ends it with psx_object_free or
// psx_object_release. Loading and freeing both read the row flags to tell which types a pair
// holds.
static const char SRC[] = "lib/src/graphics/psx";

// Textured 3-D quads.
static const int PSX_SPRITE_KIND = 13;

// Fails only on bad arguments or allocation; a file that does not load leaves its pointer as the
// loader returned it. The rows are borrowed and must outlive the object.
psx_object *psx_object_load(const char *folder, int32_t row_count, const render_file_entry *rows) {
    if (row_count < 0 || (row_count > 0 && !rows)) return nullptr;
    auto *object = static_cast<psx_object *>(mem_calloc(1, sizeof(psx_object), SRC, __LINE__));
    if (!object) return nullptr;
    if (row_count > 0) {
        object->items =
            static_cast<psx_item *>(mem_calloc(row_count, sizeof(psx_item), SRC, __LINE__));
        if (!object->items) {
            mem_free(object, SRC, __LINE__);
            return nullptr;
        }
    }
    object->row_count = row_count;
    object->folder = folder;
    object->rows = rows;
    app_record *app = app_get();
    prim_batch_pool *pool = app ? app->prim_batch_pool : nullptr;
    // One set-up for the whole list: a row's source-data flag stays for the rows after it.
    render_setup setup;
    render_setup_init(&setup);
    setup.folder = folder;
    for (int32_t i = 0; i < row_count; i++) {
        const render_file_entry *row = &rows[i];
        psx_item *item = &object->items[i];
        // Matrix count, scale and mode are written for each row, so these do not carry over from
        // the row before.
        setup.matrix_count = (row->flags & PSX_ROW_MATRIX) ? 1 : 0;
        setup.vertex_scale = float(row->vertex_scale);
        render_setup_set_mode(row->flags & PSX_ROW_BLEND, &setup);
        if (row->flags & PSX_ROW_SOURCE) setup.source_flags = 1;
        if (row->flags & PSX_ROW_SPRITE) {
            // Sprite rows put the table first and the batch second, the reverse of the order in
            // render_item.
            if (row->file1) item->primary = spt_load(row->file1, &setup);
            if (row->file2)
                item->secondary = prim_batch_create((row->flags & PSX_ROW_CLIP) ? 1 : 0,
                                                    PSX_SPRITE_KIND, &setup, row->file2, pool);
        } else {
            if (row->file1) item->primary = rsd_load(&setup, row->file1, app);
            // The second model needs both the flag and a file name; psx_object_free tests the same
            // flag before releasing it.
            if ((row->flags & PSX_ROW_SECOND) && row->file2)
                item->secondary = rsd_load(&setup, row->file2, app);
        }
    }
    return object;
}

void psx_object_free(psx_object *object) {
    if (!object) return;
    app_record *app = app_get();
    for (int32_t i = 0; i < object->row_count && object->items; i++) {
        psx_item *item = &object->items[i];
        const uint16_t flags = object->rows[i].flags;
        if (flags & PSX_ROW_SPRITE) {
            // The casts must mirror the loader's choice for the row, so changing a row's flags
            // after loading would release a pointer as the wrong type.
            auto *sprite = static_cast<spt_record *>(item->primary);
            auto *batch = static_cast<prim_batch *>(item->secondary);
            spt_free_ref(&sprite);
            prim_batch_release(&batch);
        } else {
            auto *first = static_cast<rsd_resource *>(item->primary);
            auto *second = static_cast<rsd_resource *>(item->secondary);
            rsd_release(&first, app);
            if (flags & PSX_ROW_SECOND) rsd_release(&second, app);
        }
    }
    mem_free(object->items, SRC, __LINE__);
    mem_free(object, SRC, __LINE__);
}

// Also clears the caller's pointer, so calling it again does no harm.
void psx_object_release(psx_object **object) {
    if (!object) return;
    psx_object_free(*object);
    *object = nullptr;
}

// Null covers a missing object and one loaded with no rows. The index is not checked against
// row_count.
static psx_item *item_of(int32_t i, psx_object *object) {
    return object && object->items ? &object->items[i] : nullptr;
}

// Gives a sprite table for a sprite row and a model for others; the caller must cast accordingly.
void *psx_object_get_primary(int32_t i, psx_object *object) {
    psx_item *item = item_of(i, object);
    return item ? item->primary : nullptr;
}

void *psx_object_get_secondary(int32_t i, psx_object *object) {
    psx_item *item = item_of(i, object);
    return item ? item->secondary : nullptr;
}

void *psx_object_get_primary2(int32_t i, psx_object *object) {
    return psx_object_get_primary(i, object);
}

void *psx_object_get_secondary2(int32_t i, psx_object *object) {
    return psx_object_get_secondary(i, object);
}
