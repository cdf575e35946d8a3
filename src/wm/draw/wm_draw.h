// World-map drawing: the terrain and special texture batches with the lights, the view
// the terrain is seen from, the vertex, projection and triangle steps of a block, the
// sky gradient and the frame's draw routine.
#pragma once

#include <cstdint>

#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_ground.h"

#include "graphics/dx_rend.h"

struct app_record;
struct prim_batch;

constexpr int32_t WM_TERRAIN_TEXTURES = 282;

// A terrain texture: its file name (null: none) and the u, v origin of its coordinates.
struct wm_terrain_texture {
    const char *name;
    uint8_t u_origin, v_origin;
};
// The terrain textures of a variant and their count.
const wm_terrain_texture *wm_terrain_textures(int32_t variant, int32_t *count);

// The view: the camera's position in the world, the point it looks at and its axes, the
// projection distance and centre.
struct wm_view {
    float eye[3], target[3];
    float right[3], up[3], forward[3];
    float distance;
    float centre_x, centre_y;
};
extern wm_view wm_current_view;
// The planes of the projection the models are drawn with, and the depth word the terrain,
// quads and sprites take for a view depth so that they meet the models' depths.
constexpr float WM_NEAR_PLANE = 500.0f, WM_FAR_PLANE = 40000.0f;
float wm_depth_z(float depth);
// A point relative to the view origin in view space: (right, up, forward).
void wm_to_view(float x, float y, float z, float out[3]);

// The vertex table of the block being drawn: the float copy, screen positions, depths,
// 1/w and the screen flags.
struct wm_vertex_table {
    wm_float_vertex local[WM_BLOCK_VERTICES];
    float screen_x[WM_BLOCK_VERTICES], screen_y[WM_BLOCK_VERTICES];
    float depth[WM_BLOCK_VERTICES];
    float w[WM_BLOCK_VERTICES];
    uint16_t flags[WM_BLOCK_VERTICES];
};
extern wm_vertex_table wm_vertices;

extern int32_t wm_view_blocked;
extern int32_t wm_blocking_depth;
extern int32_t wm_fog_start;
// The terrain triangles drawn this frame.
extern int32_t wm_triangles_drawn;
extern int32_t wm_texture_set;
extern prim_batch *wm_terrain_batches[WM_TERRAIN_TEXTURES];
extern prim_batch *wm_sky_batch;
extern prim_batch *wm_plain_batch;
// The special batches besides the sky gradient and the plain one; a batch whose texture
// could not be loaded, or that the texture set does not have, is null.
struct wm_special_batches {
    prim_batch *overlay, *radar, *map, *fade, *overlay_shading, *shadow;
    prim_batch *effects[4];
    prim_batch *city_plate, *sky_band, *meteor;
    prim_batch *snow[2];
};
extern wm_special_batches wm_specials;

// Load options for the world-map archive's files with a blend mode (convert mode 0:
// prebuilt model files only).
render_setup wm_archive_setup(int32_t blend);

// Texture set by file number: 0 (variant 0 textures), 2 (variant 2), 3 (variant 3).
int32_t wm_texture_set_of(int32_t file_number);
// Textures and lights when the texture set changes, then the model set of the file
// number (always).
void wm_load_graphics(int32_t file_number, app_record *app);
void wm_release_textures(void);
// The terrain light changed: the terrain's vertex colours follow it.
void wm_terrain_light_changed(void);
// The count of texture-set loads back to 0.
void wm_texture_sets_reset(void);
// Texture sets loaded; only the tests read it.
extern int32_t wm_texture_sets_loaded;
int wm_is_animated_texture(int32_t number);
// Points the animated terrain numbers at this tick's frames.
void wm_animate_textures(uint32_t tick);

// The block's vertices placed at (dx, 0, dz) from the view centre's point (cx, cz).
void wm_block_vertices(const wm_block *block, float dx, float dz, float fog_distance);
void wm_block_project(const wm_block *block);
void wm_block_triangles(const wm_block *block);
void wm_inset_uv(wm_block_triangle *first, wm_block_triangle *end, int32_t step);
// Nearest, middle and farthest of three depths.
void wm_depth_order(const float depth[3], int32_t order[3]);
// A triangle's corner colours and specular words from their view depths: white and 0
// without a fog start, else from the depth colour ramp.
void wm_fog_colours(const float depth[3], uint32_t colour[3], uint32_t specular[3]);
// The doubled signed area of a screen triangle.
float wm_signed_area(float x0, float y0, float x1, float y1, float x2, float y2);
// The point of view relative to which block vertices are placed.
extern int32_t wm_view_origin_x, wm_view_origin_z;

void wm_sky_quad(void);
// One step of the frame's draw routine: a batch to flush, a render mode, bilinear
// filtering off, or the animated models.
enum wm_draw_op : uint8_t {
    WM_DRAW_BATCH,
    WM_DRAW_MODE0,
    WM_DRAW_MODE1,
    WM_DRAW_NO_FILTER,
    WM_DRAW_MODELS
};
struct wm_draw_step {
    wm_draw_op op;
    prim_batch *batch;
};
constexpr int32_t WM_DRAW_STEPS_MAX = WM_TERRAIN_TEXTURES + 40;
// The draw routine of a texture set (0, 2 or 3; none draws as 0) over the loaded
// batches; returns the count of steps.
int32_t wm_draw_steps(int32_t set, wm_draw_step *out);
void wm_draw_frame(app_record *app);
// The full-screen fade, after the draw routine.
void wm_flush_fade(app_record *app);
