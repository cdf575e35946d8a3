// The terrain's drawing: texture batches, the view, the three steps of a block and the
// frame's draw routine.
#include "wm/draw/wm_draw.h"

#include <cmath>
#include <cstring>

#include "dbg/dbg.h"
#include "file/file.h"
#include "graphics/dx_rend.h"
#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_spr.h"
#include "graphics/g_drv.h"
#include "host/host_device.h"
#include "polygon/rsd.h"
#include "polygon/tim.h"
#include "wm/draw/wm_actor_draw.h"
#include "wm/draw/wm_models.h"
#include "wm/draw/wm_regions.h"
#include "wm/draw/wm_sky.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_module.h"

// wm_to_view and the block steps read this view, so it must not change between wm_block_vertices
// and wm_block_triangles of one block.
wm_view wm_current_view;
// One table serves each block in turn. The vertices, projection and triangles steps must all run
// for a block, in that order, before the next block overwrites it.
wm_vertex_table wm_vertices;
// wm_block_triangles only ever sets this to 1, so it has to be cleared before the blocks of a new
// test are gone through.
int32_t wm_view_blocked;
int32_t wm_blocking_depth = 5500;
// At 0 wm_fog_colours applies no fog: corners keep their lit colour and the specular is 0.
int32_t wm_fog_start;
// Terrain triangles put into batches this frame: a count for the tests and for looking
// at a frame, which no step reads.
int32_t wm_triangles_drawn;
// No set has the number -1, so the first load always builds one.
int32_t wm_texture_set = -1;
// In set 0 the animated numbers point at batches owned by frame_batches; destroying them through
// this table too would free them twice.
prim_batch *wm_terrain_batches[WM_TERRAIN_TEXTURES];
prim_batch *wm_sky_batch;
prim_batch *wm_plain_batch;
wm_special_batches wm_specials;
// Texture sets built since the entry: only the tests read it, to see that a change of
// map within one set keeps its batches.
int32_t wm_texture_sets_loaded;
int32_t wm_view_origin_x, wm_view_origin_z;

namespace {

constexpr int32_t BLEND_OPAQUE = 4;
constexpr float PI = 3.14159265358979f;
constexpr float SKY_DEPTH = 0.9999f;
constexpr int32_t FRAME_TEXTURES = 108;

// The sample's terrain textures of variant 0: grass, rock, sand and water; the other
// numbers hold none.
constexpr wm_terrain_texture TEXTURES_V0[] = {
    {"wm_grass.tim", 0, 0}, {"wm_rock.tim", 0, 0}, {"wm_sand.tim", 0, 0}};
// The entries have no name, so the loader makes no batch for them and wm_block_triangles passes
// over the triangles that use these numbers.
constexpr wm_terrain_texture TEXTURES_V2[8] = {};
constexpr wm_terrain_texture TEXTURES_V3[4] = {};

// The frame textures of variant 0's animations: five of 8 frames, then seventeen of 4.
// Our data set animates only the first, the sea's eight waves.
constexpr const char *FRAME_NAMES[FRAME_TEXTURES] = {"wm_wave0.tim", "wm_wave1.tim", "wm_wave2.tim",
                                                     "wm_wave3.tim", "wm_wave4.tim", "wm_wave5.tim",
                                                     "wm_wave6.tim", "wm_wave7.tim"};
prim_batch *frame_batches[FRAME_TEXTURES];

// The terrain light's direction, light 1's colour and the ambient colour, 0-255.
float light_dir[3];
float light_colour[3];
float light_ambient[3];

constexpr int32_t BLEND_HALF = 0, BLEND_ADD = 1;
constexpr uint32_t SECOND_OVERLAY = 0x80;

// Normals count 4096 to one. An ambient of 40 and a light of 100 met at a cosine of 0.5 give 40 +
// 0.5 * 100 * 2 = 140; a side turned away from the light gets the ambient alone.
uint32_t lit_colour(const wm_block_vertex &n) {
    float nx = float(n.x) / 4096.0f, ny = float(n.y) / 4096.0f, nz = float(n.z) / 4096.0f;
    float d = nx * light_dir[0] + ny * light_dir[1] + nz * light_dir[2];
    if (d < 0.0f) d = 0.0f;
    uint32_t out = 0xFF000000u;
    for (int i = 0; i < 3; i++) {
        int32_t c = int32_t(light_ambient[i]) + int32_t(d * light_colour[i] * 2.0f);
        // Without this limit a bright channel would spill into the bits of the one above it.
        if (c > 255) c = 255;
        out |= uint32_t(c) << (16 - 8 * i);
    }
    return out;
}

// A lit colour times a corner's own colour (white leaves it as it is).
uint32_t tinted(uint32_t lit, uint32_t tint) {
    // Each channel is scaled by the tint over 255: 128 with a tint of 64 gives 32. The alpha of
    // both inputs is dropped and the result is opaque.
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((lit >> shift & 0xFF) * (tint >> shift & 0xFF) / 255) << shift;
    return out;
}

void load_terrain_textures(int32_t set, prim_batch_pool *pool);

prim_batch *special(int32_t kind, const char *name, int32_t blend, prim_batch_pool *pool,
                    uint32_t flags = 0) {
    render_setup setup = wm_archive_setup(blend);
    setup.batch_flags |= flags;
    return prim_batch_create(1, kind, &setup, name, pool);
}

// The pointers are overwritten without a release, so wm_release_textures must run first, as
// wm_load_graphics sees to. What a set does not create stays null from that release, and the draw
// steps leave null batches out.
void create_specials(int32_t set, prim_batch_pool *pool) {
    wm_special_batches &s = wm_specials;
    // The second overlay texture belongs to the numbers 1 to 8 and 10; 0, 9 and those above 10
    // take the first.
    const bool second = wm_file_number >= 1 && wm_file_number <= 10 && wm_file_number != 9;
    s.overlay = special(PRIM_S2D, second ? "midlmap2.tim" : "midlmap.tim", BLEND_HALF, pool,
                        second ? SECOND_OVERLAY : 0);
    s.radar = special(PRIM_S2D, "radar.tim", BLEND_HALF, pool);
    s.map = special(PRIM_S2D, "map.tim", BLEND_HALF, pool);
    s.fade = special(PRIM_SF2D, nullptr, BLEND_HALF, pool);
    s.overlay_shading = special(PRIM_TG2D, nullptr, BLEND_ADD, pool);
    // Set 2 still names the shadow in its draw steps, where the null pointer drops it.
    if (set != 2) s.shadow = special(PRIM_S2D, "shadow.tim", BLEND_HALF, pool);
    // The index is also the blend mode, so the four effect batches share one texture and differ
    // only in how they blend.
    for (int32_t i = 0; i < 4; i++)
        s.effects[i] = special(PRIM_S2D, "dfx.tim", i, pool);
    if (set == 0) {
        s.city_plate = special(PRIM_S2D, "tarv.tim", BLEND_OPAQUE, pool);
        wm_sky_batch = special(PRIM_SG2D, nullptr, BLEND_OPAQUE, pool);
        s.sky_band = special(PRIM_S2D, "wm_kumo.tim", BLEND_ADD, pool);
        s.meteor = special(PRIM_S2D, "meteo.tim", BLEND_ADD, pool);
    }
    wm_plain_batch = special(PRIM_TF2D, nullptr, BLEND_OPAQUE, pool);
    if (set == 3) {
        s.snow[0] = special(PRIM_S2D, "snow4.tim", BLEND_ADD, pool);
        s.snow[1] = special(PRIM_S2D, "snow5.tim", BLEND_ADD, pool);
    }
}

} // namespace

render_setup wm_archive_setup(int32_t blend) {
    rsd_set_convert_mode(0);
    render_setup setup;
    render_setup_init_mode(BLEND_OPAQUE, &setup);
    render_setup_set_mode(blend, &setup);
    setup.convert_mode = 0;
    // The general initialisation comes first, so that the archive fields set after it are the ones
    // that last.
    file_mode_init(FILE_MODE_READ, &setup.mode);
    setup.mode.in_archive = 1;
    setup.mode.slot = WM_ARCHIVE_SLOT;
    setup.mode.map_name = nullptr;
    setup.folder = "";
    return setup;
}

// Any variant but 2 and 3 gets the first table, also the -1 that stands while no set is loaded.
// The count covers the listed names only, so an animated number may lie beyond it and still have a
// batch.
const wm_terrain_texture *wm_terrain_textures(int32_t variant, int32_t *count) {
    switch (variant) {
    case 2:
        *count = 8;
        return TEXTURES_V2;
    case 3:
        *count = 4;
        return TEXTURES_V3;
    default:
        *count = int32_t(sizeof TEXTURES_V0 / sizeof TEXTURES_V0[0]);
        return TEXTURES_V0;
    }
}

// There is no set 1, and all file numbers but 11 and 12 share set 0.
int32_t wm_texture_set_of(int32_t file_number) {
    if (file_number == 11) return 2;
    if (file_number == 12) return 3;
    return 0;
}

int wm_is_animated_texture(int32_t number) {
    for (uint16_t n : WM_ANIMATED_BATCH)
        if (n == number) return 1;
    return 0;
}

void wm_load_graphics(int32_t file_number, app_record *app) {
    rsd_set_convert_mode(0);
    const int32_t set = wm_texture_set_of(file_number);
    prim_batch_pool *pool = app ? app->prim_batch_pool : nullptr;
    // Moving between files of one set keeps its batches. Without a pool nothing is built and the
    // set number stays, so a later call tries again. The release resets that number, so the new
    // one is stored after it, and the lights are created before their values are read.
    if (set != wm_texture_set && pool) {
        wm_release_textures();
        wm_texture_set = set;
        wm_texture_sets_loaded++;
        create_specials(set, pool);
        load_terrain_textures(set, pool);
        wm_create_lights(set);
        wm_terrain_light_changed();
    }
    // Models go by the file number, not the set, so this call is made even when the textures stay.
    wm_load_model_set(file_number, app);
}

// lit_colour works from copies of the light values, so this must be called after the lights change
// or the terrain keeps its old shading.
void wm_terrain_light_changed(void) {
    wm_terrain_light_values(light_colour, light_ambient, light_dir);
}

// Nothing in the world map calls this: the set's batches stay loaded across visits, and
// a load rebuilds them only when the set changes.
void wm_texture_sets_reset(void) {
    // Only the counter goes back to 0; the batches and wm_texture_set are left alone.
    wm_texture_sets_loaded = 0;
}

namespace {

void load_terrain_textures(int32_t set, prim_batch_pool *pool) {
    int32_t count = 0;
    const wm_terrain_texture *names = wm_terrain_textures(set, &count);
    for (int32_t t = 0; t < count && t < WM_TERRAIN_TEXTURES; t++) {
        // A batch made here for an animated number of set 0 would be lost when the loop at the end
        // points that number at a frame.
        if (!names[t].name || (set == 0 && wm_is_animated_texture(t))) continue;
        render_setup setup = wm_archive_setup(BLEND_OPAQUE);
        wm_terrain_batches[t] = prim_batch_create(1, PRIM_TGT2D, &setup, names[t].name, pool);
    }
    // The other sets leave the frame table null, which also keeps wm_animate_textures from
    // changing their batches.
    if (set != 0) return;
    // The animated numbers start on the first frame of their animations.
    for (int32_t k = 0; k < FRAME_TEXTURES; k++) {
        if (!FRAME_NAMES[k]) continue;
        render_setup setup = wm_archive_setup(BLEND_OPAQUE);
        frame_batches[k] = prim_batch_create(1, PRIM_TGT2D, &setup, FRAME_NAMES[k], pool);
    }
    for (int32_t i = 0; i < WM_ANIMATED_TEXTURES; i++)
        wm_terrain_batches[WM_ANIMATED_BATCH[i]] = frame_batches[WM_ANIMATED_FIRST_FRAME[i]];
}

} // namespace

void wm_release_textures(void) {
    // The animated numbers show batches of the frame table, released with it.
    for (int32_t t = 0; t < WM_TERRAIN_TEXTURES; t++) {
        prim_batch *&b = wm_terrain_batches[t];
        if (b && !wm_is_animated_texture(t)) prim_batch_destroy(b);
        b = nullptr;
    }
    for (prim_batch *&b : frame_batches) {
        if (b) prim_batch_destroy(b);
        b = nullptr;
    }
    wm_special_batches &s = wm_specials;
    // Each batch made by create_specials must be in this list; one left out would lose its memory
    // and leave an old pointer for the next set.
    for (prim_batch **b :
         {&wm_sky_batch, &wm_plain_batch, &s.overlay, &s.radar, &s.map, &s.fade, &s.overlay_shading,
          &s.shadow, &s.effects[0], &s.effects[1], &s.effects[2], &s.effects[3], &s.city_plate,
          &s.sky_band, &s.meteor, &s.snow[0], &s.snow[1]}) {
        if (*b) prim_batch_destroy(*b);
        *b = nullptr;
    }
    // With no set marked as loaded, the next wm_load_graphics builds its batches again even for
    // the same file.
    wm_texture_set = -1;
}

void wm_animate_textures(uint32_t tick) {
    for (int32_t i = 0; i < wm_texture_animation_count; i++) {
        wm_texture_animation_record r;
        if (!wm_texture_animation(i, &r)) continue;
        int32_t frame = wm_animation_frame(r, tick);
        if (frame < 0) continue;
        // A frame that was not loaded, or lies past the table, leaves the texture shown before in
        // place.
        int32_t k = WM_ANIMATED_FIRST_FRAME[i] + frame;
        if (k < FRAME_TEXTURES && frame_batches[k])
            wm_terrain_batches[WM_ANIMATED_BATCH[i]] = frame_batches[k];
    }
}

// The value is 0 at the near plane and climbs fast: at twice that distance it is already past one
// half. It is capped just below 1. The negated test also sends a depth that is not a number to 0.
float wm_depth_z(float depth) {
    if (!(depth > WM_NEAR_PLANE)) return 0.0f;
    const float z = WM_FAR_PLANE / (WM_FAR_PLANE - WM_NEAR_PLANE) * (1.0f - WM_NEAR_PLANE / depth);
    return z > SKY_DEPTH ? SKY_DEPTH : z;
}

// The third value is the depth along the view direction, not the distance to the eye, and it is
// negative behind the eye. The three axes must be perpendicular and of unit length for it to be in
// world units.
void wm_to_view(float x, float y, float z, float out[3]) {
    const wm_view &v = wm_current_view;
    float p[3] = {x - v.eye[0], y - v.eye[1], z - v.eye[2]};
    out[0] = p[0] * v.right[0] + p[1] * v.right[1] + p[2] * v.right[2];
    out[1] = p[0] * v.up[0] + p[1] * v.up[1] + p[2] * v.up[2];
    out[2] = p[0] * v.forward[0] + p[1] * v.forward[1] + p[2] * v.forward[2];
}

namespace {

// The block's offset is kept here so that wm_block_project places the block exactly where
// wm_block_vertices did.
float block_dx, block_dz;

} // namespace

void wm_block_vertices(const wm_block *block, float dx, float dz, float fog_distance) {
    block_dx = dx;
    block_dz = dz;
    wm_vertex_table &t = wm_vertices;
    const wm_view &v = wm_current_view;
    const int32_t n = block->vertex_count;
    for (int32_t i = 0; i < n; i++) {
        const wm_block_vertex &b = block->vertices[i];
        t.local[i] = {float(b.x), float(b.y), float(b.z)};
        float view[3];
        wm_to_view(float(b.x) + dx, float(b.y), float(b.z) + dz, view);
        t.depth[i] = view[2];
        // A vertex at or behind the eye takes the centre's x, which avoids the division and adds
        // no sideways part to the drop below.
        t.screen_x[i] = view[2] > 0.0f ? v.centre_x + v.distance * view[0] / view[2] : v.centre_x;
    }
    // Far vertices sink below the horizon; the float copy for the ground queries keeps
    // their heights.
    for (int32_t i = 0; i < n; i++) {
        float d = t.depth[i] / 4.0f;
        if (d <= fog_distance) continue;
        // For a depth of 20000, d is 5000; with a fog distance of 3000 and 320 pixels from the
        // centre, s is 31.25 + 10 and the drop about 1702. Until the projection, screen_y holds
        // this drop and no screen position.
        float s = (d - fog_distance) / 64.0f + std::fabs(t.screen_x[i] - v.centre_x) / 32.0f;
        t.screen_y[i] = s * s; // the drop, applied by the projection
    }
    // The near vertices were passed over above and would otherwise keep the screen y of the
    // previous block, which the projection would take for a drop.
    for (int32_t i = 0; i < n; i++)
        if (t.depth[i] / 4.0f <= fog_distance) t.screen_y[i] = 0.0f;
}

void wm_block_project(const wm_block *block) {
    wm_vertex_table &t = wm_vertices;
    const wm_view &v = wm_current_view;
    for (int32_t i = 0; i < block->vertex_count; i++) {
        const wm_float_vertex &p = t.local[i];
        float view[3];
        // The drop is read from screen_y before the same field receives the screen position.
        // Projecting a block twice without wm_block_vertices in between would sink it by its own
        // screen height.
        wm_to_view(p.x + block_dx, p.y - t.screen_y[i], p.z + block_dz, view);
        t.depth[i] = view[2];
        t.w[i] = view[2];
        // The low byte tells that the vertex lies within the screen's width, the high byte within
        // its height. A vertex at or behind the eye gets neither.
        uint16_t flags = 0;
        if (view[2] > 0.0f) {
            t.screen_x[i] = v.centre_x + v.distance * view[0] / view[2];
            t.screen_y[i] = v.centre_y - v.distance * view[1] / view[2];
            if (t.screen_x[i] >= float(wm_screen_x) &&
                t.screen_x[i] < float(wm_screen_x + wm_screen_width))
                flags |= 0x0001;
            if (t.screen_y[i] >= float(wm_screen_y) &&
                t.screen_y[i] < float(wm_screen_y + wm_screen_height))
                flags |= 0x0100;
        }
        t.flags[i] = flags;
    }
}

// This is twice the area, positive for corners running clockwise on a screen whose y grows
// downwards: (0,0), (10,0), (0,10) gives 100, and swapping the last two gives -100.
float wm_signed_area(float x0, float y0, float x1, float y1, float x2, float y2) {
    return x0 * y1 + x1 * y2 + x2 * y0 - x0 * y2 - x1 * y0 - y1 * x2;
}

// The order runs from nearest to farthest: depths 5, 9 and 7 give 0, 2, 1. Equal depths still give
// three different indices, which wm_fog_colours needs to fill every corner.
void wm_depth_order(const float depth[3], int32_t order[3]) {
    int32_t far = depth[1] > depth[0] ? 1 : 0;
    if (depth[2] > depth[far]) far = 2;
    int32_t a = far == 0 ? 1 : 0, b = far == 2 ? 1 : 2;
    int32_t near = depth[b] < depth[a] ? b : a;
    order[0] = near;
    order[1] = near == a ? b : a;
    order[2] = far;
}

void wm_fog_colours(const float depth[3], uint32_t colour[3], uint32_t specular[3]) {
    for (int k = 0; k < 3; k++) {
        colour[k] = 0xFFFFFFFFu;
        specular[k] = 0;
    }
    if (!wm_fog_start) return;
    int32_t order[3];
    wm_depth_order(depth, order);
    const int32_t far = int32_t(depth[order[2]]);
    auto rgb = [](const wm_ramp_entry &e, int c) { return uint32_t(e.rgba[c]) & 0xFF; };
    // Up to the fog start the ramp stays at its beginning: the nearest corner takes entry 0, the
    // middle one 4 and the farthest 8, each for both its colour and its specular.
    if (far <= wm_fog_start) {
        for (int k = 0; k < 3; k++) {
            const wm_ramp_entry &e = wm_depth_ramp[4 * k];
            specular[order[k]] = e.packed;
            colour[order[k]] = 0xFF000000u | rgb(e, 0) << 16 | rgb(e, 1) << 8 | rgb(e, 2);
        }
        return;
    }
    // The mask moves the base in steps of 16 entries. A farthest corner 2000 beyond the start
    // gives 250, masked to 192, and a base of 56, so the corners use entries 56, 60 and 64.
    const int32_t b = ((far - wm_fog_start) >> 3) & 0xFFC0;
    // From 960 on the base stops at 247 so that its third entry stays in the ramp.
    const int32_t k = b >= 960 ? 247 : b / 4 + 8;
    // Past the fog start the three corners share one colour, its red, green and blue taken from
    // three successive entries; only the specular still differs by corner.
    const uint32_t c = 0xFF000000u | rgb(wm_depth_ramp[k], 0) << 16 |
                       rgb(wm_depth_ramp[k + 4], 1) << 8 | rgb(wm_depth_ramp[k + 8], 2);
    for (int n = 0; n < 3; n++) {
        specular[order[n]] = wm_depth_ramp[k + 4 * n].packed;
        colour[order[n]] = c;
    }
}

void wm_block_triangles(const wm_block *block) {
    wm_vertex_table &t = wm_vertices;
    int32_t count = 0;
    const wm_terrain_texture *names = wm_terrain_textures(wm_texture_set, &count);
    const float cx = float(wm_screen_x) + float(wm_screen_width) / 2.0f;
    const float cy = float(wm_screen_y) + float(wm_screen_height) / 2.0f;
    for (int32_t i = 0; i < block->triangle_count; i++) {
        const wm_block_triangle &tri = block->triangles[i];
        const int a = tri.vertex[0], b = tri.vertex[1], c = tri.vertex[2];
        const uint16_t fa = t.flags[a], fb = t.flags[b], fc = t.flags[c];
        // Some corner must lie within the screen's width and some corner, not necessarily the same
        // one, within its height. A triangle wholly behind the eye has no flags and ends here.
        if (!((fa | fb | fc) & 0x00FF) || !((fa | fb | fc) & 0xFF00)) continue;
        // A negative area means the triangle faces away. A triangle seen edge on has area 0 and
        // goes on.
        if (wm_signed_area(t.screen_x[a], t.screen_y[a], t.screen_x[b], t.screen_y[b],
                           t.screen_x[c], t.screen_y[c]) < 0.0f)
            continue;
        float far = std::fmax(t.depth[a], std::fmax(t.depth[b], t.depth[c]));
        // The blocking test stands before the batch is looked up, so ground without a loaded
        // texture still blocks the view. It compares the spans of the corners across and down, so
        // a slanted triangle close beside the centre counts as well.
        if (int32_t(far) <= wm_blocking_depth) {
            // Corners on both sides of the centre, across and down.
            auto sides = [](float p, float q, float r, float m) {
                return (p < m || q < m || r < m) && (p > m || q > m || r > m);
            };
            if (sides(t.screen_x[a], t.screen_x[b], t.screen_x[c], cx) &&
                sides(t.screen_y[a], t.screen_y[b], t.screen_y[c], cy))
                wm_view_blocked = 1;
        }
        // Triangles are not cut at the eye: one corner at or behind it drops the whole triangle,
        // and the division by w below relies on that.
        if (t.w[a] <= 0.0f || t.w[b] <= 0.0f || t.w[c] <= 0.0f) continue;
        const int32_t number = tri.texture & 0x1FF;
        prim_batch *batch = number < WM_TERRAIN_TEXTURES ? wm_terrain_batches[number] : nullptr;
        // The copy below writes straight to the cursor, so the batch must have accepted the
        // triangle and have a place for it.
        if (!batch || !prim_batch_begin(1, batch) || !batch->vertex_cursor) continue;
        const uint8_t uo = number < count ? names[number].u_origin : 0;
        const uint8_t vo = number < count ? names[number].v_origin : 0;
        host_d3d_tlvertex out[3];
        // The batch's index order winds the other way round on the screen.
        const int corner[3] = {a, c, b};
        // The depths follow the same swapped order as the corners, so that tint[k] and specular[k]
        // belong to out[k].
        const float depths[3] = {t.depth[a], t.depth[c], t.depth[b]};
        uint32_t tint[3], specular[3];
        wm_fog_colours(depths, tint, specular);
        for (int k = 0; k < 3; k++) {
            const int v = corner[k];
            const float rhw = 1.0f / t.w[v];
            float z = wm_depth_z(t.depth[v]);
            out[k] = {t.screen_x[v],
                      t.screen_y[v],
                      z,
                      rhw,
                      tinted(lit_colour(block->normals[v]), tint[k]),
                      specular[k],
                      float(int32_t(tri.uv[2 * k]) - uo) * batch->u_scale,
                      float(int32_t(tri.uv[2 * k + 1]) - vo) * batch->v_scale};
        }
        memcpy(batch->vertex_cursor, out, sizeof out);
        // The batch moves on only after its three vertices are written, so a triangle skipped
        // earlier takes no room.
        prim_batch_advance(batch);
        wm_triangles_drawn++;
    }
}

void wm_inset_uv(wm_block_triangle *first, wm_block_triangle *end, int32_t step) {
    for (wm_block_triangle *t = first; t < end; t++)
        for (int axis = 0; axis < 2; axis++) {
            // The centre is taken before any corner moves. With a step of 1, the values 0, 0 and
            // 63 have the centre 21 and become 1, 1 and 62; a value equal to the centre moves up.
            int32_t centre = (t->uv[axis] + t->uv[2 + axis] + t->uv[4 + axis]) / 3;
            for (int k = 0; k < 3; k++) {
                uint8_t &v = t->uv[2 * k + axis];
                v = uint8_t(centre < v ? v - step : v + step);
            }
        }
}

void wm_sky_quad(void) {
    if (wm_view_follow.sky_on) wm_draw_sky_gradient();
}

namespace {

struct step_list {
    wm_draw_step *out;
    int32_t n;
    void op(wm_draw_op o, prim_batch *b = nullptr) {
        // Steps beyond the array's size are dropped, so the count never exceeds what the caller's
        // array holds.
        if (n < WM_DRAW_STEPS_MAX) out[n++] = {o, b};
    }
    void batch(prim_batch *b) {
        // Batches that the set did not create are left out here, so wm_draw_frame never gets a
        // null batch to flush.
        if (b) op(WM_DRAW_BATCH, b);
    }
    // Set 0 draws the animated numbers first; either way in increasing number.
    void terrain(bool animated_first) {
        if (animated_first)
            for (int32_t t = 0; t < WM_TERRAIN_TEXTURES; t++)
                if (wm_is_animated_texture(t)) batch(wm_terrain_batches[t]);
        for (int32_t t = 0; t < WM_TERRAIN_TEXTURES; t++)
            if (!animated_first || !wm_is_animated_texture(t)) batch(wm_terrain_batches[t]);
    }
    void overlay_maps(void) {
        const wm_special_batches &s = wm_specials;
        batch(s.overlay_shading);
        batch(s.map);
        batch(s.overlay);
    }
    void effects(void) {
        for (prim_batch *b : wm_specials.effects)
            batch(b);
    }
};

} // namespace

// The list is only built here, nothing is drawn, and out needs room for WM_DRAW_STEPS_MAX steps.
// The order is that of the drawing, so moving a step changes what lies over what.
int32_t wm_draw_steps(int32_t set, wm_draw_step *out) {
    const wm_special_batches &s = wm_specials;
    step_list l = {out, 0};
    l.op(WM_DRAW_MODE0);
    switch (set) {
    case 2:
        l.terrain(false);
        l.batch(wm_plain_batch);
        l.op(WM_DRAW_MODELS);
        l.op(WM_DRAW_MODE1);
        l.overlay_maps();
        l.op(WM_DRAW_NO_FILTER);
        l.effects();
        l.batch(s.shadow);
        l.batch(s.radar);
        break;
    case 3:
        l.terrain(false);
        l.batch(wm_plain_batch);
        l.op(WM_DRAW_MODE0);
        l.op(WM_DRAW_MODELS);
        l.op(WM_DRAW_MODE1);
        l.batch(s.snow[0]);
        l.batch(s.snow[1]);
        l.batch(s.shadow);
        break;
    default:
        // This order also serves while no set is loaded; with all batches null, only the mode,
        // filter and model steps remain. The shadow is flushed before the models, unlike in set 3.
        l.terrain(true);
        l.batch(wm_plain_batch);
        l.batch(wm_sky_batch);
        l.op(WM_DRAW_NO_FILTER);
        l.batch(s.city_plate);
        l.op(WM_DRAW_MODE1);
        l.batch(s.sky_band);
        l.batch(s.meteor);
        l.op(WM_DRAW_MODE1);
        l.op(WM_DRAW_NO_FILTER);
        l.batch(s.shadow);
        l.op(WM_DRAW_MODE0);
        l.op(WM_DRAW_MODELS);
        l.op(WM_DRAW_MODE1);
        l.overlay_maps();
        l.op(WM_DRAW_NO_FILTER);
        l.effects();
        l.batch(s.radar);
        break;
    }
    return l.n;
}

void wm_draw_frame(app_record *app) {
    if (!app) return;
    // The array is shared by all calls and filled anew each time, so the list follows the batches
    // as they stand at this frame.
    static wm_draw_step steps[WM_DRAW_STEPS_MAX];
    const int32_t n = wm_draw_steps(wm_texture_set, steps);
    for (int32_t i = 0; i < n; i++) {
        switch (steps[i].op) {
        case WM_DRAW_BATCH:
            prim_batch_flush(steps[i].batch, app);
            break;
        case WM_DRAW_MODE0:
            gfx_set_render_mode(0, app);
            break;
        case WM_DRAW_MODE1:
            gfx_set_render_mode(1, app);
            break;
        case WM_DRAW_NO_FILTER:
            gfx_set_render_state(RS_BILINEAR, 0, app);
            break;
        case WM_DRAW_MODELS:
            wm_draw_actor_models(app);
            break;
        }
    }
}

// The fade is not among the draw steps, so the caller decides when it covers the picture, and it
// must flush it for the fade to show.
void wm_flush_fade(app_record *app) {
    if (app && wm_specials.fade) prim_batch_flush(wm_specials.fade, app);
}
