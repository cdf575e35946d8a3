// What the four bio spells share: the rising bubbles and bursting puffs (each module with
// its own tasks, records and rows, one routine under them), the four wobbling fume sheets of
// the second and third forms, and the key-shape patch of a loaded model.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "effects/frame/mesh.h"
#include "graphics/psx.h"
#include "graphics/vertex_op.h"

struct render_object;
struct task_slot;
struct rsd_resource;

// Slot words 4-6 the point, 8 the scale (4.12), 9 a bubble's rise a frame.
struct bio_piece_data {
    int16_t word2, word3;
    psx_svector point; // words 4-6 (7 unused)
    int16_t scale;
    int16_t rise;
};

// One module's sprites of one role: its set, the row drawn and the shared record.
struct bio_sprites {
    render_object **handle;
    int32_t row;
    effect_sprite_draw *record;
    void **cursor;
};

// A bubble frame: grey 128 to t 9, then fading to nothing over `fade_frames`; frame t mod 7;
// rising by its rise a frame.
void bio_bubble_run(const bio_sprites &s, int32_t fade_frames);
// A puff frame: frame t, six frames.
void bio_puff_run(const bio_sprites &s);
// Adds a bubble or puff task with its point, scale and rise; null when the pool is full.
bio_piece_data *bio_add_piece(void (*routine)(int32_t), int32_t x, int32_t y, int32_t z,
                              int32_t scale, int32_t rise);

// ---- fume sheets: flat grids of 128-unit squares in the x-y plane
constexpr int32_t BIO_SHEETS = 4;
constexpr int32_t BIO_SHEET_VERTICES[BIO_SHEETS] = {84, 87, 87, 80};
constexpr int32_t BIO_SHEET_QUADS[BIO_SHEETS] = {64, 66, 65, 62};
constexpr uint16_t BIO_SHEET_PAGES[BIO_SHEETS] = {12, 12, 13, 14};

constexpr int32_t BIO_SHEET_BYTES = 2048;

// A module's four sheets, each as a working copy and an untouched copy, with the record
// and the matrix its sheet tasks draw them with.
struct bio_sheet_set {
    uint8_t work_bytes[BIO_SHEETS][BIO_SHEET_BYTES];
    uint8_t rest_bytes[BIO_SHEETS][BIO_SHEET_BYTES];
    mesh_blob work[BIO_SHEETS];
    mesh_blob rest[BIO_SHEETS];
    int32_t built;
    mesh_draw record;
    psx_matrix matrix;
};
// Builds the set's meshes on first use; the set's sheet k (k outside 0-3: null).
mesh_blob *bio_sheet_work(bio_sheet_set *set, int32_t k);
const mesh_blob *bio_sheet_rest(bio_sheet_set *set, int32_t k);

// Slot word 0 the sheet k, words 4-6 the point, 8 the target's scale (BIO3).
struct bio_fume_data {
    int16_t word2, word3;
    psx_svector point;
    int16_t scale;
};
// How a module's sheets breathe: the sway's base and depth, the frame the shrink starts,
// its length, and whether the target's scale counts.
struct bio_fume_form {
    bio_sheet_set *sheets;
    render_object **handle;
    int32_t base, depth;
    int32_t shrink_from, shrink_frames;
    int32_t scaled;
};
// One frame of the sheet task of the running slot.
void bio_fume_run(const bio_fume_form &form, void **cursor);
// Adds a sheet task for sheet k at the point; null when full.
bio_fume_data *bio_add_fume(void (*routine)(int32_t), int32_t k, const psx_svector &point,
                            int32_t scale);

// ---- key shapes
// Runs a module's patch callback over the source vertices of a loaded model whose key
// shapes hold `count` vertices: a source index past them (the model is outside data)
// leaves its vertex as it is. Nothing without a model.
void bio_patch_model(rsd_resource *model, int32_t count, vertex_src_proc patch);
// The key shape's vertex into the working vertex, as floats.
void bio_put_vertex(const psx_svector &from, host_d3d_lvertex *vertex);
