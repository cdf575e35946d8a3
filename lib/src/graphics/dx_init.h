// DirectDraw and Direct3D start-up and shutdown, the renderer's pools, the Direct3D
// back end's surface routines (present, lock, unlock) and the restore of lost surfaces.
#pragma once

#include <cstdint>

#include "graphics/pixfmt.h"
#include "host/host_display.h"

struct app_record;

// A secondary DirectDraw driver found by enumeration.
struct dd_device_entry {
    host_guid guid;
    char *name;
    char *description;
};

// A Direct3D device found by enumeration, with copies of its two descriptions.
struct d3d_device_entry {
    host_guid guid;
    char *name;
    char *description;
    host_d3d_device_desc hw_desc;
    host_d3d_device_desc emu_desc;
};

// One texture format the device offers.
struct tex_format {
    pixel_format format;
    host_surface_desc *desc;
};

int dx_initialize(app_record *app);
void dx_uninitialize(app_record *app);
int dx_matrix_initialize(app_record *app);
void dx_matrix_uninitialize(app_record *app);
// 1 when the front, back and depth surfaces are all usable.
int dx_restore_lost_surfaces(app_record *app);
// Driver slot 4 of the Direct3D table: present the frame.
void dx_flip(app_record *app);
tex_format *dx_alloc_texture_format(void);
void dx_add_texture_format(tex_format *format, app_record *app);
// Driver slots 2 and 3: surface 0 front, 1 back, 4 back with its pixel format.
host_surface_desc *dx_lock_surface(int surface);
int dx_unlock_surface(int surface);
// Driver slots 0 and 1 of the Direct3D table.
int dx_driver_init(app_record *app);
void dx_driver_shutdown(app_record *app);
int dd_set_color_key(uint32_t key, host_surface *surface);
int dx_pick_depth_bits(uint32_t depth_flags);
