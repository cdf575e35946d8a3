// The software rasteriser's depth buffer: 16-bit values (smaller nearer) in memory of its
// own or in someone else's (the frame block's depth lines), cleared for real only once
// every skip period; between clears each frame draws into its own band of depths.
#pragma once

#include <cstdint>

struct z_buffer {
    int32_t skip_counter; // frames left before the next real clear
    int32_t skip_period;
    uint32_t clear_value;
    int32_t bytes_per_entry;
    int32_t size;
    int32_t pitch;
    int32_t owner;
    uint8_t *memory;
};

z_buffer *z_buffer_create(int32_t width, int32_t height, int32_t bytes_per_entry,
                          uint32_t clear_value);
z_buffer *z_buffer_create_in(int32_t width, int32_t height, int32_t bytes_per_entry,
                             uint32_t clear_value, int32_t pitch, uint8_t *memory);
int z_buffer_free(z_buffer *zb);
void z_buffer_clear(int32_t x, int32_t y, int32_t w, int32_t h, z_buffer *zb);
void z_buffer_fill(z_buffer *zb);
