// Depth buffer records, clears with the skip period, and the whole-buffer fill.
#include "graphics/sw/z_buffer.h"

#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/dx_stat.h"
#include "graphics/sw/pix.h"
#include "mem/mem.h"

// Creates depth buffer records over memory of their own or over a caller's, clears them by
// rectangle, fills them whole and frees them. Both creators go through record, which checks the
// sizes and starts the skip period at 1, so a clear is real on every call until the period is
// raised. The owner flag, set only by z_buffer_create, later decides whether z_buffer_free
// releases the pixels and whether z_buffer_fill writes them.
static const char SRC[] = "lib/src/graphics/sw/z_buffer";

static z_buffer *record(int32_t width, int32_t height, int32_t bytes_per_entry,
                        uint32_t clear_value) {
    if (width < 1 || height < 1 || bytes_per_entry < 1 || bytes_per_entry > 4) return nullptr;
    // Multiplied in 64 bits so that 40000 by 30000 at 2 bytes, 2,400,000,000, is refused below
    // instead of wrapping in the 32-bit size field.
    int64_t size = int64_t(width) * height * bytes_per_entry;
    if (size > 0x7FFFFFFF) return nullptr;
    auto *zb = static_cast<z_buffer *>(mem_calloc(1, sizeof(z_buffer), SRC, __LINE__));
    if (!zb) return nullptr;
    zb->skip_period = 1;
    zb->clear_value = clear_value;
    zb->bytes_per_entry = bytes_per_entry;
    zb->size = int32_t(size);
    return zb;
}

z_buffer *z_buffer_create(int32_t width, int32_t height, int32_t bytes_per_entry,
                          uint32_t clear_value) {
    z_buffer *zb = record(width, height, bytes_per_entry, clear_value);
    if (!zb) return nullptr;
    zb->memory = static_cast<uint8_t *>(mem_calloc(1, zb->size, SRC, __LINE__));
    if (!zb->memory) {
        mem_free(zb, SRC, __LINE__);
        return nullptr;
    }
    zb->pitch = width * bytes_per_entry;
    zb->owner = 1;
    return zb;
}

z_buffer *z_buffer_create_in(int32_t width, int32_t height, int32_t bytes_per_entry,
                             uint32_t clear_value, int32_t pitch, uint8_t *memory) {
    if (!memory) return nullptr;
    z_buffer *zb = record(width, height, bytes_per_entry, clear_value);
    if (!zb) return nullptr;
    // owner is left unset, so freeing this record leaves the caller's memory alone.
    zb->pitch = pitch;
    zb->memory = memory;
    return zb;
}

int z_buffer_free(z_buffer *zb) {
    if (!zb) return 0;
    if (zb->owner && zb->memory) mem_free(zb->memory, SRC, __LINE__);
    mem_free(zb, SRC, __LINE__);
    return 1;
}

void z_buffer_clear(int32_t x, int32_t y, int32_t w, int32_t h, z_buffer *zb) {
    cycle_count start;
    cycle_count_read(&start);
    if (zb) {
        // With a period of 4 a real clear sets the counter to 3, the next three calls only count
        // it down, and the fifth clears again.
        if (zb->skip_counter > 0) {
            zb->skip_counter--;
        } else {
            const int32_t n = zb->bytes_per_entry;
            if ((n == 1 || n == 2 || n == 4) && w > 0 && h > 0 && x >= 0 && y >= 0) {
                // The fill takes a row length and a gap in bytes: 320 entries of 2 bytes with a
                // pitch of 1024 give 640 and 384.
                const uint32_t row = uint32_t(w * n);
                pix_fill_rect32(zb->clear_value, row, uint32_t(h), uint32_t(zb->pitch) - row,
                                zb->memory + int64_t(y) * zb->pitch + int64_t(x) * n);
            }
            zb->skip_counter = zb->skip_period - 1;
        }
    }
    app_record *app = app_get();
    if (app && app->stats) {
        cycle_count now, delta;
        cycle_count_read(&now);
        cycle_count_sub(&now, &start, &delta);
        app->stats->zbuffer_cycles += int64_t(uint64_t(uint32_t(delta.high)) << 32 | delta.low);
    }
}

void z_buffer_fill(z_buffer *zb) {
    if (!zb || !zb->owner || !zb->memory) return;
    // One row of size bytes with no gap covers everything, because owned memory has a pitch of
    // exactly width times entry size.
    pix_fill_rect32(zb->clear_value, uint32_t(zb->size), 1, 0, zb->memory);
}
