// Surfaces of the host display and their Direct3D texture side: locks, flips, blits,
// attached surfaces, colour keys, palettes and clippers, texture loads and handles.
#pragma once

#include <cstdint>

#include "host/host_ddraw.h"

// Surfaces. A lock gives the whole surface's memory whatever the rectangle.
uint32_t host_surface_get_desc(host_surface *surface, host_surface_desc *desc);
uint32_t host_surface_get_caps(host_surface *surface, host_ddscaps *caps);
uint32_t host_surface_lock(host_surface *surface, const host_rect *rect, host_surface_desc *desc,
                           uint32_t flags);
uint32_t host_surface_unlock(host_surface *surface, void *pixels);
uint32_t host_surface_is_lost(host_surface *surface);
uint32_t host_surface_restore(host_surface *surface);
uint32_t host_surface_flip(host_surface *surface, host_surface *target, uint32_t flags);
uint32_t host_surface_blt(host_surface *dest, const host_rect *dest_rect, host_surface *src,
                          const host_rect *src_rect, uint32_t flags, const host_blt_fx *fx);
uint32_t host_surface_get_attached(host_surface *surface, const host_ddscaps *caps,
                                   host_surface **out);
uint32_t host_surface_add_attached(host_surface *surface, host_surface *attach);
uint32_t host_surface_set_color_key(host_surface *surface, uint32_t flags,
                                    const host_color_key *key);
uint32_t host_surface_set_palette(host_surface *surface, host_palette *palette);
uint32_t host_surface_set_clipper(host_surface *surface, host_clipper *clipper);
// The Direct3D device of the guid on this render target.
uint32_t host_surface_query_device(host_surface *surface, const host_guid *guid,
                                   host_d3d_device **out);
// A surface's Direct3D texture interfaces are the surface itself (a new reference).
uint32_t host_surface_query_texture(host_surface *surface, host_surface **out);

// The snapshot of a presented frame that HARROWMERE_SNAPSHOT and
// HARROWMERE_SNAPSHOT_FRAME ask for, set directly: the presents are counted afresh from
// here; a null or empty path takes none.
void host_snapshot_set(const char *path, long frame);

// Direct3D textures (texture surfaces).
uint32_t host_texture_load(host_surface *dest, host_surface *src);
uint32_t host_texture_get_handle(host_surface *texture, host_d3d_device *device, uint32_t *handle);
uint32_t host_texture_palette_changed(host_surface *texture, int32_t start, int32_t count);
