// The host display's object records, the helpers its files share, and the OpenGL
// layer beneath them; for the host display's own files only.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/host_display.h"

enum host_object_kind : uint32_t {
    HOST_OBJ_DDRAW = 1,
    HOST_OBJ_SURFACE,
    HOST_OBJ_CLIPPER,
    HOST_OBJ_PALETTE,
    HOST_OBJ_D3D,
    HOST_OBJ_DEVICE,
    HOST_OBJ_VIEWPORT,
    HOST_OBJ_MATERIAL,
    HOST_OBJ_EXECUTE_BUFFER = 0x100, // kept by host_exec
};

static const uint32_t HOST_OBJECT_MAGIC = 0x48444f42u;

struct host_object {
    uint32_t magic;
    uint32_t kind;
    int32_t refs;
};

struct host_ddraw {
    host_object obj;
    host_window window;
    uint32_t coop_flags;
    int32_t mode_set;
    uint32_t mode_width, mode_height, mode_bpp;
};

struct host_clipper {
    host_object obj;
    host_window window;
};

struct host_palette {
    host_object obj;
    uint32_t caps;
    int32_t size;
    host_palette_entry entries[256];
    uint32_t gl_tex;
    uint32_t gl_generation;
    std::atomic<int> dirty;
};

struct host_surface {
    host_object obj;
    host_ddraw *dd;
    uint32_t caps;
    int32_t width, height, pitch;
    int32_t bytes_per_pixel;
    host_ddpixelformat format;
    uint8_t *memory;
    int32_t locked;
    int32_t has_src_key;
    host_color_key src_key;
    host_palette *palette;
    host_clipper *clipper;
    host_surface *chain_next; // next back buffer of a flip chain
    host_surface *chain_root; // the front surface, for surfaces of its chain
    host_surface *zbuffer;    // attached depth surface
    host_window window;       // a primary surface: the window it shows in
    uint32_t zbits;
    uint32_t handle;     // texture handle, 0 before the first request
    int32_t video_bytes; // counted against the video memory figure

    // OpenGL side. A target is drawn by OpenGL: gl_color holds its pixels, the memory a
    // copy made at lock time. Other surfaces keep their pixels in memory; gl_tex is their
    // raw-value copy for sampling, refreshed when dirty.
    int32_t gl_target;
    uint32_t gl_generation;
    uint32_t gl_color, gl_fbo, gl_depth, gl_tex;
    uint32_t gl_fbo_color, gl_fbo_depth; // what the framebuffer has attached
    int32_t gpu_newer;
    std::atomic<int> cpu_dirty;
};

struct host_d3d {
    host_object obj;
    host_ddraw *dd;
};

struct host_d3d_viewport;

struct host_d3d_device {
    host_object obj;
    int32_t device_kind; // index into the enumerated devices
    host_surface *target;
    host_d3d_viewport *current_viewport;
    std::vector<host_d3d_viewport *> viewports;
    int32_t in_scene;
    uint32_t states[HOST_D3DRS_COUNT];
    uint32_t material_handle;
    uint32_t ambient;
    float_matrix world, view, projection;
    std::vector<float_matrix> matrices;
    std::vector<uint8_t> matrix_used;
};

struct host_d3d_viewport {
    host_object obj;
    host_d3d_device *device;
    int32_t has_desc; // 0 none, 1 first form, 2 second form
    host_d3d_viewport_desc desc1;
    host_d3d_viewport2_desc desc2;
    uint32_t background;
};

struct host_d3d_material {
    host_object obj;
    host_d3d_material_desc desc;
    uint32_t handle;
};

// Shared state of the display: the lock, the window and context, the handle tables.
struct host_display_state {
    std::recursive_mutex lock;
    int32_t ddraw_count;
    SDL_Window *window;
    SDL_GLContext context;
    uint32_t generation; // bumped for every context, so stale OpenGL names are known
    int32_t gl_ready;
    std::vector<host_surface *> textures;       // by handle - 1
    std::vector<host_d3d_material *> materials; // by handle - 1
    std::vector<uint32_t> garbage_textures, garbage_framebuffers, garbage_renderbuffers;
    int64_t video_used;
};

host_display_state &host_display(void);

// Objects: a new object's header (one reference), and the kind check of a pointer.
void host_object_init(host_object *obj, uint32_t kind);
template <typename T> bool host_is_kind(T *p, uint32_t kind) {
    return p && p->obj.magic == HOST_OBJECT_MAGIC && p->obj.kind == kind;
}
inline host_surface *host_surface_of(host_surface *s) {
    return host_is_kind(s, HOST_OBJ_SURFACE) ? s : nullptr;
}
inline host_d3d_device *host_device_of(host_d3d_device *d) {
    return host_is_kind(d, HOST_OBJ_DEVICE) ? d : nullptr;
}
// Frees a surface and what it holds (its OpenGL side, handle, palette, clipper, depth).
void host_surface_free(host_surface *s);
// Takes a viewport off its device, dropping the device's reference.
void host_viewport_detach(host_d3d_viewport *vp);
// The device's render states and transforms as a new device has them.
void host_device_defaults(host_d3d_device *dev);

// Pixel formats: the display's at a depth, equality, the texture formats the device
// offers, and whether a format is one of them.
host_ddpixelformat host_format_display(uint32_t bpp);
bool host_format_equal(const host_ddpixelformat *a, const host_ddpixelformat *b);
const host_ddpixelformat *host_texture_formats(int *count);
bool host_texture_format_known(const host_ddpixelformat *format);
// The desktop's size and depth (16 or 32).
void host_desktop_mode(uint32_t *width, uint32_t *height, uint32_t *bpp);

// The viewport's mapping of clip coordinates to the render target and its clip bounds.
struct host_viewport_map {
    float ox, oy, sx, sy;
    float min_z, max_z;
    int32_t rect_x, rect_y, rect_w, rect_h;     // the viewport rectangle
    int32_t clip_x0, clip_y0, clip_x1, clip_y1; // the clip volume on the target
};
void host_viewport_mapping(const host_d3d_viewport *viewport, host_viewport_map *map);

host_surface *host_texture_by_handle(uint32_t handle);
host_d3d_material *host_material_by_handle(uint32_t handle);
// The format's channel masks and bytes per pixel, for the OpenGL decode.
int host_format_bytes(const host_ddpixelformat *format);

// Presenting a primary surface: through OpenGL when it draws the surface (on the
// context's thread only), else from memory through SDL; 1 when the frame was shown.
// Both offer the frame to the snapshot first.
int host_present(host_surface *front);
// HARROWMERE_SNAPSHOT: counts the presents; 1 when this one is the frame to write (and
// the surface has 16-bit pixels). The writer reads the surface's memory.
// Whether the video driver shows nothing and saves nothing (the headless runs): a frame
// given to its window is seen by no one.
int host_video_shows_nothing(void);
int host_snapshot_due(const host_surface *front);
void host_snapshot_write(const host_surface *front);

// The OpenGL layer. Everything but hgl_on_thread and the release calls must run on the
// context's thread; the callers check hgl_on_thread first.
int hgl_create_context(SDL_Window *window);
void hgl_destroy_context(void);
int hgl_on_thread(void);
void hgl_release_surface(host_surface *surface);
void hgl_release_palette(host_palette *palette);
void hgl_collect_garbage(void);
// Makes a target's OpenGL pixels current (uploading memory written since the last lock).
int hgl_target_prepare(host_surface *surface);
// Copies a target's OpenGL pixels into its memory when they are newer.
int hgl_target_read(host_surface *surface);
void hgl_chain_reattach(host_surface *root);
int hgl_present(host_surface *front);
int hgl_clear(host_surface *target, const host_d3d_rect *rects, uint32_t count, uint32_t flags,
              const float *rgba, float depth);
int hgl_fill(host_surface *target, const host_rect *rect, uint32_t value);
int hgl_blit(host_surface *dest, const host_rect *dest_rect, host_surface *src,
             const host_rect *src_rect, int key, const host_color_key *color_key);
uint32_t hgl_draw(host_d3d_device *device, uint32_t primitive_type, uint32_t vertex_type,
                  const void *vertices, uint32_t vertex_count, int indexed, const uint16_t *indices,
                  uint32_t index_count, uint32_t flags);
