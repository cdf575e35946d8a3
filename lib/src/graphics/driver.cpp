// The driver table: allocation and the two builders.
#include "graphics/driver.h"

#include "graphics/blend.h"
#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_init.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_rendx.h"
#include "graphics/dx_sfx.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_tex.h"
#include "graphics/dx_view.h"
#include "graphics/light.h"
#include "graphics/sort_list.h"
#include "graphics/sw/sw_draw.h"
#include "graphics/sw/sw_driver.h"
#include "graphics/sw/sw_line.h"
#include "graphics/sw/sw_render.h"
#include "mem/mem.h"

// Builds the table of function pointers through which the rest of the graphics code reaches a back
// end. One builder fills it for Direct3D and the other for the software rasteriser, and both
// assign the same set of slots, so callers need not know which is active. A builder only returns
// the table; app_set_driver_table attaches it to the record, from which code such as the draw list
// fetches it.
static const char SRC[] = "lib/src/graphics/driver";

// The block is zeroed, so a slot that no builder assigns reads as null. The caller owns the table
// and releases it with driver_table_free.
driver_table *driver_table_alloc(void) {
    return static_cast<driver_table *>(mem_calloc(1, sizeof(driver_table), SRC, __LINE__));
}

// Accepts null, but does not clear the record's pointer to the table; whoever frees an attached
// table has to do that.
void driver_table_free(driver_table *table) {
    if (table) mem_free(table, SRC, __LINE__);
}

// A slot this back end leaves null does nothing: the wrappers skip a null slot.
driver_table *driver_table_build_d3d(app_record *app) {
    // When the allocation fails the builder returns null, and nothing has been set up that would
    // need undoing.
    driver_table *t = driver_table_alloc();
    if (!t) return nullptr;
    // The slots are only filled here. No device is touched until a caller goes through create.
    t->create = dx_driver_init;
    t->destroy = dx_driver_shutdown;
    t->lock_surface = dx_lock_surface;
    t->unlock_surface = dx_unlock_surface;
    t->flip = dx_flip;
    t->clear = d3d_clear;
    t->clear_all = d3d_clear_all;
    t->set_viewport = d3d_set_viewport;
    t->set_clear_color = d3d_set_background;
    // The d3d2 switch chooses how vertex groups reach the device: vertex arrays for
    // DrawPrimitive, or compiled execute buffers.
    if (app && app->d3d2) {
        // Allocation and build are chosen as a pair, because the build step works on what the
        // allocation step made.
        t->group_buffers_alloc = d3d2_group_arrays_alloc;
        t->group_build = d3d2_group_array_build;
    } else {
        // A null record also ends up here, with execute buffers.
        t->group_buffers_alloc = d3d1_group_buffers_alloc;
        t->group_build = d3d1_group_compile;
    }
    t->set_matrix = d3d_set_matrix;
    t->tex_load = d3d_tex_load;
    t->palette_upload = d3d_palette_upload;
    t->palette_write = d3d_palette_write;
    t->get_blend_desc = d3d_get_blend_desc;
    t->set_render_state = d3d_set_render_state;
    t->apply_render_state = d3d2_apply_state;
    t->apply_state = d3d_apply_state;
    t->apply_state_restore = d3d_apply_state_restore;
    t->apply_blend_state = d3d_apply_blend_state;
    t->light_group = light_apply;
    t->draw_group = d3d_draw_group;
    // Repeats the d3d2 test above and must give the same answer, since deferred entries are drawn
    // from the buffers that the chosen group_build filled.
    t->draw_entry = app && app->d3d2 ? d3d2_draw_entry : d3d1_draw_entry;
    t->draw_object = d3d_draw_object;
    t->set_render_mode = d3d_set_render_mode;
    t->begin_scene = d3d_begin_scene;
    t->end_scene = d3d_end_scene;
    t->draw_sort_entry = d3d_draw_sort_entry;
    // Flat and Gouraud batches share one setup function here, while textured, paged and palettised
    // batches each have their own.
    t->batch_setup_flat = d3d_batch_setup_plain;
    t->batch_setup_gouraud = d3d_batch_setup_plain;
    t->batch_setup_tex = d3d_batch_setup_tex;
    t->batch_setup_page = d3d_batch_setup_page;
    t->batch_setup_pal = d3d_batch_setup_pal;
    // One 2D draw function serves flat, Gouraud and textured batches, so the difference between
    // them lies in the setup call that comes first. Paged batches need their own draw function.
    t->batch_draw_flat = d3d_batch_draw_2d;
    t->batch_draw_gouraud = d3d_batch_draw_2d;
    t->batch_draw_tex = d3d_batch_draw_2d;
    t->batch_draw_pages = d3d_batch_draw_pages;
    // As in 2D, flat and Gouraud share their functions, with one for setup and one for drawing.
    t->batch_setup_3d_flat = d3d_batch_setup_3d;
    t->batch_setup_3d_gouraud = d3d_batch_setup_3d;
    t->batch_draw_3d_flat = d3d_batch_draw_3d;
    t->batch_draw_3d_gouraud = d3d_batch_draw_3d;
    // Both line slots use the same functions in this back end; the software table tells them
    // apart.
    t->batch_setup_lines = d3d_batch_setup_lines;
    t->batch_setup_lines3 = d3d_batch_setup_lines;
    t->batch_draw_lines = d3d_batch_draw_lines;
    t->batch_draw_lines3 = d3d_batch_draw_lines;
    t->end_frame = d3d_end_frame_flush;
    return t;
}

// The record is not used, so null is fine and no option in it changes this table.
driver_table *driver_table_build_sw(app_record *) {
    driver_table *t = driver_table_alloc();
    if (!t) return nullptr;
    t->create = sw_create;
    t->destroy = sw_destroy;
    // Locking and unlocking are the same functions as in the Direct3D table, so a change to them
    // affects both back ends.
    t->lock_surface = dx_lock_surface;
    t->unlock_surface = dx_unlock_surface;
    // Presentation differs from the Direct3D table, which uses dx_flip in this slot.
    t->flip = sw_present;
    t->clear = sw_clear;
    t->clear_all = sw_clear_all;
    t->set_viewport = sw_set_viewport;
    t->set_clear_color = sw_set_clear_color;
    t->group_buffers_alloc = sw_group_buffers_alloc;
    t->group_build = sw_group_build;
    t->set_matrix = sw_set_matrix;
    t->tex_load = sw_tex_load;
    t->palette_upload = sw_palette_upload;
    t->palette_write = sw_palette_write;
    t->get_blend_desc = sw_get_blend_desc;
    t->light_group = sw_light_group;
    t->set_render_state = sw_set_render_state;
    t->apply_render_state = sw_apply_render_state;
    t->apply_state = sw_apply_state;
    t->apply_state_restore = sw_apply_state_restore;
    t->apply_blend_state = sw_apply_blend_state;
    t->draw_group = sw_draw_group;
    t->draw_entry = sw_draw_entry;
    t->draw_object = sw_draw_object;
    t->set_render_mode = sw_set_render_mode;
    t->begin_scene = sw_begin_scene;
    t->end_scene = sw_end_scene;
    t->draw_sort_entry = sw_draw_sort_entry;
    t->batch_setup_flat = sw_batch_setup_plain;
    t->batch_setup_gouraud = sw_batch_setup_plain;
    t->batch_setup_tex = sw_batch_setup_tex;
    t->batch_setup_page = sw_batch_setup_page;
    t->batch_setup_pal = sw_batch_setup_pal;
    t->batch_draw_flat = sw_batch_draw_2d;
    t->batch_draw_gouraud = sw_batch_draw_2d;
    // Unlike in the Direct3D table, textured batches have a draw function of their own, apart from
    // flat and Gouraud.
    t->batch_draw_tex = sw_batch_draw_tex;
    t->batch_draw_pages = sw_batch_draw_pages;
    t->batch_setup_3d_flat = sw_batch_setup_3d;
    t->batch_setup_3d_gouraud = sw_batch_setup_3d;
    t->batch_draw_3d_flat = sw_batch_draw_3d;
    t->batch_draw_3d_gouraud = sw_batch_draw_3d;
    t->batch_setup_lines = sw_batch_setup_lines;
    // The lines3 slots get separate setup and draw functions here, so a change to plain lines does
    // not carry over to them.
    t->batch_setup_lines3 = sw_batch_setup_lines3;
    t->batch_draw_lines = sw_batch_draw_lines;
    t->batch_draw_lines3 = sw_batch_draw_lines3;
    t->end_frame = sw_end_frame;
    return t;
}
