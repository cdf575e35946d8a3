// The console-style primitive layer: primitive packets in the console's graphics format
// turned into primitives of the renderer's batches, the emitters that write their
// screen-space vertices, the projection steps of the geometry co-processor (vertex
// slots, ordering depth, packed screen positions), depth cueing toward the far colour,
// and the seven batch sets (one per blending) that packets are drawn into.
#pragma once

#include <cstdint>

#include "graphics/matrix.h"
#include "graphics/psx.h"

struct instance_list;
struct prim_batch;
struct prim_batch_pool;

// A packet: the ordering-table link, the first colour and the code; the rest of the
// packet (coordinates, texture words) follows at the byte offsets of its kind.
struct psx_prim_packet {
    uint32_t tag;
    uint8_t r, g, b;
    uint8_t code;
};

// One blending's batches: six owned untextured batches and four borrowed textured ones.
struct psx_batch_set {
    prim_batch *line_flat;    // kind 18
    prim_batch *line_gouraud; // kind 19
    prim_batch *tri_flat;     // kind 0
    prim_batch *quad_flat;    // kind 8
    prim_batch *tri_gouraud;  // kind 2
    prim_batch *quad_gouraud; // kind 10
    prim_batch *tex_tri;
    prim_batch *tex_quad; // also the sprites
    prim_batch *tex_gtri;
    prim_batch *tex_gquad;
};

// Entries: 0 blend mode 0, 1 mode 1, 4 mode 4, 5 a second mode 0, 6 a second mode 4.
const int PSX_LAYER_COUNT = 7;
struct psx_layer_set {
    psx_batch_set *sets[PSX_LAYER_COUNT];
};

// ---- packets
void psx_draw_prim(const psx_prim_packet *packet);
uint8_t *psx_get_prim_buffer(void);
const int32_t PSX_PRIM_BUFFER_SIZE = 4096;

// One-shot settings for the next packet, and the lasting ones.
void psx_set_2d_mode(int on);
void psx_set_2d_z(float z);
void psx_set_2d_rhw(float rhw);
void psx_set_2d(float z, float rhw);
void psx_set_2d_quad(float z0, float rhw0, float z1, float rhw1, float z2, float rhw2, float z3,
                     float rhw3);
void psx_set_alpha(int alpha);
void psx_set_alpha4(int a, int b, int c, int d);
void psx_set_semitrans_mode(int mode);
void psx_set_layer_override(void *layer);
void psx_set_opaque_override(int on);
// kind: packet code >> 2.
void psx_bind_texture(int kind, int set_index, prim_batch *batch);

// 0xAARRGGBB of a textured packet's colour: 128 is full intensity. out: b, g, r, a.
void psx_packet_color(int r, int g, int b, int a, uint8_t *out);
// out[0] CLUT x, out[1] CLUT y, out[2] page without its depth bits, out[3] depth bits,
// out[4] palette index.
void psx_texture_window(uint32_t page, uint32_t clut, prim_batch *batch, int32_t *out);

// ---- emitters: 2-D from screen positions with one z and rhw, 3-D from projected slots
void psx_emit_tri_2d(uint32_t color, const float *x, const float *y, float z, float rhw,
                     prim_batch *batch);
void psx_emit_quad_2d(uint32_t color, const float *x, const float *y, float z, float rhw,
                      prim_batch *batch);
void psx_emit_gtri_2d(const uint32_t *colors, const float *x, const float *y, float z, float rhw,
                      prim_batch *batch);
void psx_emit_gquad_2d(const uint32_t *colors, const float *x, const float *y, float z, float rhw,
                       prim_batch *batch);
// z and rhw: one pair per vertex.
void psx_emit_gquad_2d_z4(const uint32_t *colors, const float *x, const float *y, const float *z,
                          const float *rhw, prim_batch *batch);
void psx_emit_tex_tri_2d(uint32_t color, const float *x, const float *y, const int32_t *u,
                         const int32_t *v, int32_t palette, float z, float rhw, prim_batch *batch);
void psx_emit_tex_quad_2d(uint32_t color, float x0, float y0, float x1, float y1, float x2,
                          float y2, float x3, float y3, int32_t u0, int32_t v0, int32_t u1,
                          int32_t v1, int32_t u2, int32_t v2, int32_t u3, int32_t v3,
                          int32_t palette, float z, float rhw, prim_batch *batch);
void psx_emit_tex_gtri_2d(const uint32_t *colors, const float *x, const float *y, const int32_t *u,
                          const int32_t *v, int32_t palette, float z, float rhw, prim_batch *batch);
void psx_emit_tex_gquad_2d(const uint32_t *colors, const float *x, const float *y, const int32_t *u,
                           const int32_t *v, int32_t palette, float z, float rhw,
                           prim_batch *batch);
void psx_emit_line_2d(uint32_t color, const float *x, const float *y, float z, float rhw,
                      prim_batch *batch);
void psx_emit_gline_2d(const uint32_t *colors, const float *x, const float *y, float z, float rhw,
                       prim_batch *batch);
void psx_emit_gline3_2d(const uint32_t *colors, const float *x, const float *y, float z, float rhw,
                        prim_batch *batch);
void psx_emit_tile_2d(int32_t x, int32_t y, int32_t w, int32_t h, float z, float rhw,
                      uint32_t color, prim_batch *batch);
void psx_draw_sprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v, float z,
                     float rhw, uint32_t color, int32_t palette, prim_batch *batch);
void psx_emit_dot_2d(uint32_t color, float x, float y, float z, float rhw, prim_batch *batch);

void psx_emit_tri_3d(uint32_t color, const float_vector4 *slots, prim_batch *batch);
void psx_emit_quad_3d(uint32_t color, const float_vector4 *slots, prim_batch *batch);
void psx_emit_gtri_3d(const uint32_t *colors, const float_vector4 *slots, prim_batch *batch);
void psx_emit_gquad_3d(const uint32_t *colors, const float_vector4 *slots, prim_batch *batch);
void psx_emit_tex_tri_3d(uint32_t color, const float_vector4 *slots, const int32_t *u,
                         const int32_t *v, int32_t palette, prim_batch *batch);
void psx_emit_tex_quad_3d(uint32_t color, const float_vector4 *slots, const int32_t *u,
                          const int32_t *v, int32_t palette, prim_batch *batch);
void psx_emit_tex_gtri_3d(const uint32_t *colors, const float_vector4 *slots, const int32_t *u,
                          const int32_t *v, int32_t palette, prim_batch *batch);
void psx_emit_tex_gquad_3d(const uint32_t *colors, const float_vector4 *slots, const int32_t *u,
                           const int32_t *v, int32_t palette, prim_batch *batch);
void psx_emit_line_3d(uint32_t color, const float_vector4 *slots, prim_batch *batch);
void psx_emit_gline_3d(const uint32_t *colors, const float_vector4 *slots, prim_batch *batch);
void psx_emit_gline3_3d(const uint32_t *colors, const float_vector4 *slots, prim_batch *batch);
void psx_emit_dot_3d(uint32_t color, const float_vector4 *slot, prim_batch *batch);
// One vertex of the batch's current primitive; u and v are stored as raw words.
void psx_emit_vertex_3d(const float_vector4 *slot, uint32_t color, uint32_t u, uint32_t v,
                        int32_t index, prim_batch *batch);

// ---- layer transform and projection into the slots
void psx_update_transform(void);
void psx_update_view_matrix(void);
void psx_update_screen_transform(void);

int32_t psx_project_slot0(const psx_svector *v);
int32_t psx_project_slot1(const psx_svector *v);
int32_t psx_project_slot3(const psx_svector *v);
int32_t psx_project_tri(const psx_svector *a, const psx_svector *b, const psx_svector *c);
int32_t psx_project_quad(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                         const psx_svector *d);

// ---- co-processor steps
void psx_gte_set_vertex0(const psx_svector *v);
void psx_gte_set_vertices3(const psx_svector *a, const psx_svector *b, const psx_svector *c);
void psx_gte_set_vertex3(const psx_svector *v);
int32_t psx_gte_project_vertex0(void);
int32_t psx_gte_project_vertices3(void);
int32_t psx_gte_project_vertex3(void);
void psx_gte_store_flag(int32_t *out);
void psx_gte_store_otz(int32_t *out);
void psx_gte_store_otz_avg(int32_t *out);
void psx_gte_store_nclip(int32_t *out);
float_vector4 *psx_gte_screen_vertex(int32_t slot);
void psx_gte_get_vertex(int32_t slot, float *out);
void psx_gte_set_vertex(int32_t slot, const float *in);
psx_vector *psx_gte_rot_trans_vertex0(void);
void psx_gte_get_rot_trans(psx_vector *out);

// ---- console-style projection calls; `screen` is never written, *flag is set to 0
int32_t psx_rot_trans_pers1(const psx_svector *a, int32_t *screen, int32_t *flag);
int32_t psx_rot_trans_pers1b(const psx_svector *a, int32_t *screen, int32_t *flag);
int32_t psx_rot_trans_pers3(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                            int32_t *screen, int32_t *flag);
int32_t psx_rot_trans_pers4(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                            const psx_svector *d, int32_t *screen, int32_t *flag);
int32_t psx_rot_trans_pers3_sxy(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                                uint32_t *sxy0, uint32_t *sxy1, uint32_t *sxy2, int32_t *screen,
                                int32_t *flag);
int32_t psx_rot_trans_pers4_sxy(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                                const psx_svector *d, uint32_t *sxy0, uint32_t *sxy1,
                                uint32_t *sxy2, uint32_t *sxy3, int32_t *screen, int32_t *flag);
int32_t psx_rot_average3(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                         int32_t *screen, int32_t *flag);
int32_t psx_rot_average3_sxy(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                             uint32_t *sxy0, uint32_t *sxy1, uint32_t *sxy2, int32_t *screen,
                             int32_t *flag);
int32_t psx_rot_average4(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                         const psx_svector *d, int32_t *screen, int32_t *flag);
int32_t psx_rot_average4_sxy(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                             const psx_svector *d, uint32_t *sxy0, uint32_t *sxy1, uint32_t *sxy2,
                             uint32_t *sxy3, int32_t *screen, int32_t *flag);
void psx_pack_sxy(float x, float y, float w, uint32_t *out);

// ---- depth cue (colours as red, green, blue bytes; p: 4096 = all far colour)
void psx_depth_cue(const uint8_t *in, int32_t p, uint8_t *out);
void psx_depth_cue3(const uint8_t *c0, const uint8_t *c1, const uint8_t *c2, int32_t p,
                    uint8_t *out0, uint8_t *out1, uint8_t *out2);
void psx_set_cue_factor(int32_t p);
void psx_set_cue_color(const uint8_t *rgb);
void psx_get_cue_color(uint8_t *rgb);
void psx_depth_cue_color(void);

// ---- layer sets
psx_batch_set *psx_batch_set_create(int32_t blend_mode, instance_list *list, prim_batch_pool *pool);
void psx_batch_set_free(psx_batch_set *set);
void psx_batch_set_flush(psx_batch_set *set);
int psx_layers_create(instance_list *list, prim_batch_pool *pool);
void psx_layers_free(void);
// 0 opaque; 1 half then additive; 2 the second half set; 3 the second opaque set
// without depth test or write.
void psx_layers_flush(int which);
// The current layer set; null before psx_layers_create.
psx_layer_set *psx_get_layers(void);
void psx_set_layers_enabled(int on);
int psx_layers_enabled(void);
