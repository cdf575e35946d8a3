// Effect drawing: a model of an effect's file set, a frame of a sprite table, a cell of a
// common effect texture, each under the console layer's current matrix; the one-shot
// overrides of the next model draw; the draw-list task that publishes the effects'
// packet buffer. The draw routines keep the console-style shape (record, ordering table,
// depth, cursor) -> cursor: the table and the depth are not used, the cursor comes back.
#pragma once

#include <cstdint>

struct prim_batch;
struct rsd_resource;
struct spt_record;

struct effect_model_draw {
    rsd_resource *model;
    uint32_t mirror;         // bits 0-2 negate the matrix's first, second, third row
    uint16_t uv_scroll;      // low byte U, high byte V, in 256ths; 0 none
    int16_t fade;            // 0 full intensity, 4096 none
    int16_t texture_variant; // 1: the model's second texture (bit 5 ignored)
    int16_t palette;         // CLUT word; 0 the model's own
};

struct effect_sprite_draw {
    spt_record *table;
    prim_batch *page_batch;
    uint8_t r, g, b; // 128 full
    uint16_t frame;  // bit 15: the palette from the record
    int16_t palette;
    // The batches of a table with several pages, in the order of its page list (a table
    // of one page draws with page_batch alone).
    prim_batch *const *page_batches;
};

struct effect_cell_draw {
    int16_t x, y; // top-left in texture pixels from the matrix origin
    uint8_t u, v, width, height;
    uint8_t r, g, b;
    int16_t page; // not used for drawing
    int16_t palette;
    prim_batch *batch;
};

void *draw_effect_model(const effect_model_draw *record, void *table, int32_t depth, void *cursor);
void *draw_effect_sprite(const effect_sprite_draw *record, void *table, int32_t depth,
                         void *cursor);
void *draw_common_sprite(const effect_cell_draw *record, void *table, int32_t depth, void *cursor);

void set_draw_override_a(uint32_t x, uint32_t y, uint32_t z);
void set_draw_override_b(uint32_t mode, uint32_t value);
void set_draw_override_c(uint32_t mode, uint32_t value);
void set_draw_texture_override(void *object);
void clear_draw_overrides(void);

// A console colour byte (128 full) doubled for the renderer, at most 255.
uint8_t fx_double_color(uint8_t c);

// The effects' two packet buffers and the cell that names the one in use.
constexpr int32_t EFFECT_PACKET_BUFFER_SIZE = 49152;
extern uint8_t *effect_cursor_cell;
// The packet buffer of the frame's primitive buffer (0 or 1).
uint8_t *effect_packet_area(int32_t index);
extern int32_t effect_draw_list_slot; // -1 none
void effect_draw_list_task(int32_t slot);
// Adds the draw-list task (the first task of an effect's begin); -1 when the pool is full.
int16_t start_effect_draw_list(void);
