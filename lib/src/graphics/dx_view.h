// Viewports, clears and the background material of the Direct3D back end (driver slots
// 5 to 8), and the Direct3D 2 interface query, release and render-target selection.
#pragma once

#include <cstdint>

#include "host/host_display.h"

struct app_record;

// First-interface viewport.
void viewport_delete(app_record *app);
host_d3d_viewport *viewport_create(app_record *app);
void viewport_desc_full(host_d3d_viewport_desc *desc, app_record *app);
void viewport_desc(int x, int y, int width, int height, host_d3d_viewport_desc *desc);
int viewport_apply(const host_d3d_viewport_desc *desc, app_record *app);
void viewport_set_full(app_record *app);

// Second-interface viewport.
void viewport2_delete(app_record *app);
host_d3d_viewport *viewport2_create(app_record *app);
void viewport2_desc_full(host_d3d_viewport2_desc *desc, app_record *app);
void viewport2_desc(int x, int y, int width, int height, host_d3d_viewport2_desc *desc);
int viewport2_apply(const host_d3d_viewport2_desc *desc, app_record *app);

// Driver slots 5 to 8. A colour is four floats: blue, green, red, alpha.
void d3d_clear(int color, int depth, int viewport, app_record *app);
void d3d_clear_all(app_record *app);
void d3d_set_viewport(int x, int y, int width, int height, app_record *app);
void d3d_set_background(const float *color, app_record *app);

// The background material and material descriptions.
host_d3d_material *d3d_background_create(app_record *app);
host_d3d_material_desc *d3d_material_desc_create(void);
void d3d_material_desc_free(host_d3d_material_desc *desc);
// which: 0 ambient, 1 diffuse, 2 specular, 3 emissive.
void d3d_material_set_color(int which, const float *color, host_d3d_material_desc *desc);

// Releases the object an interface pointer holds and clears the pointer; the release's
// result, 0 without an object.
template <typename T> uint32_t d3d_release_ref(T **ref) {
    if (!ref || !*ref) return 0;
    uint32_t result = host_release(*ref);
    *ref = nullptr;
    return result;
}

// Direct3D 2 objects of the record.
int d3d2_query(app_record *app);
void d3d2_release(app_record *app);
int d3d2_set_target(int set_target, int set_viewport, host_surface *surface,
                    host_d3d_viewport *viewport, app_record *app);
