// Render groups and render states: blend modes on render states, render-group storage
// and vertex locks, the state groups and blend-mode states, and the Direct3D routines
// that set one render state or apply a whole render_state.
#include "graphics/dx_rend.h"

#include <cstring>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_rendx.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/group_build.h"
#include "host/host_display.h"
#include "list/list.h"
#include "mem/mem.h"
#include "polygon/polygon_blend.h"
#include "polygon/rsd.h"
#include "polygon/tim.h"

// Builds, frees and switches the records that drawing depends on, and sends their settings to
// Direct3D. A render state holds value bits under a mask, and setting a blend mode fills its
// factors and its blend bit together. Render groups own their vertex storage, which is edited
// between a lock and an unlock; their render states are freed separately. The prepared sets, an on
// and an off group per listed state plus five blend states, hang on the application record, where
// the driver slots look them up by number. Without a second-interface device, single states are
// set by executing those groups.
static const char SRC[] = "lib/src/graphics/dx_rend";

// Clears the whole record, then fills in the fields whose default is not zero, so pointers such as
// folder, texture_data and instances start out null. The two rsd defaults are read at the time of
// the call; changing them later does not affect a set-up already made.
render_setup *render_setup_init(render_setup *setup) {
    if (!setup) return nullptr;
    memset(setup, 0, sizeof *setup);
    setup->flags = rsd_default_flags;
    setup->group_word = 1;
    setup->convert_mode = rsd_convert_mode;
    setup->own_matrix_set = 1;
    setup->instance_mode = 2;
    setup->blend_mode = 4;
    setup->vertex_scale = 1.0f;
    setup->load_models = 1;
    return setup;
}

// ---- blend modes

void render_state_apply_blend(const blend_desc *desc, render_state *state) {
    // Copies the factors and leaves value and mask alone; whether blending is on must already have
    // been settled by render_state_set_blend.
    if (!desc || !state) return;
    state->sort = desc->sort;
    state->alpha = desc->alpha;
    state->src_blend = desc->src_blend;
    state->dest_blend = desc->dest_blend;
    state->blend_last = desc->last;
}

// Mode 6 reuses the mode stored in the state; any other number is stored first. Modes 0 to 3
// switch the blend bit on and take built-in factors, and the rest take it out of both value and
// mask. With apply set, a descriptor found for the mode then replaces those factors. Mode 1 gives
// alpha 128, source alpha and one, with bit 10 (0x400) set in value and mask.
void render_state_set_blend(int apply, int mode, render_state *state) {
    if (!state) return;
    if (mode == 6)
        mode = state->blend_mode;
    else
        state->blend_mode = mode;
    const uint32_t bit = 1u << RS_BLEND;
    state->mask |= bit;
    state->value |= bit;
    struct factors {
        int32_t alpha;
        uint32_t src, dest;
    };
    static const factors table[4] = {
        {128, HOST_D3DBLEND_SRCALPHA, HOST_D3DBLEND_INVSRCALPHA},
        {128, HOST_D3DBLEND_SRCALPHA, HOST_D3DBLEND_ONE},
        {255, HOST_D3DBLEND_INVSRCCOLOR, HOST_D3DBLEND_ONE},
        {64, HOST_D3DBLEND_SRCALPHA, HOST_D3DBLEND_ONE},
    };
    factors f = {255, HOST_D3DBLEND_ONE, HOST_D3DBLEND_ZERO};
    if (mode >= 0 && mode <= 3) {
        f = table[mode];
    } else {
        // With the bit out of the mask, applying the state leaves the device's blending as it was;
        // blend_states_create adds the bit back for the state that must turn it off.
        state->mask &= ~bit;
        state->value &= ~bit;
    }
    state->alpha = f.alpha;
    state->src_blend = f.src;
    state->dest_blend = f.dest;
    if (!apply || mode == 4) return;
    blend_desc *desc = gfx_get_blend_desc(mode, app_get());
    if (desc)
        render_state_apply_blend(desc, state);
    else
        debug_print("BLEND MODE NOT FOUND \n");
}

render_state *render_state_create_plain(int shading, render_setup *setup, app_record *app) {
    render_state *s = render_state_create();
    if (!s) return nullptr;
    // The mask decides what is sent. The texture bit is masked but clear in value, so applying the
    // state unbinds the last texture; dither and the Z test are set in value without a mask bit,
    // so d3d2_apply_state does not send them.
    s->mask = (1u << RS_TEXTURE) | (1u << RS_SHADING);
    s->value = (1u << RS_SHADING) | (1u << RS_DITHER) | (1u << RS_Z_TEST);
    s->shade_mode = shading == 1 ? HOST_D3DSHADE_GOURAUD : HOST_D3DSHADE_FLAT;
    s->ambient = 0xFFFFFFFFu;
    render_state_set_blend(1, setup ? setup->blend_mode : 4, s);
    return s;
}

// ---- render-group storage

render_group *render_group_alloc(void) {
    auto *g = static_cast<render_group *>(mem_calloc(1, sizeof(render_group), SRC, __LINE__));
    if (!g) return nullptr;
    g->enabled = 1;
    g->clip = 1;
    g->use_states = 1;
    return g;
}

// The colour copies are freed along with the table; the lock's other pointers are left alone. The
// count must not exceed the number of records allocated.
void vertex_locks_free(int count, vertex_lock *locks) {
    if (!locks) return;
    for (int i = 0; i < count; i++)
        if (locks[i].colors) mem_free(locks[i].colors, SRC, __LINE__);
    mem_free(locks, SRC, __LINE__);
}

static void release_table(int count, void **table) {
    if (!table) return;
    for (int i = 0; i < count; i++)
        if (table[i]) host_release(table[i]);
    mem_free(table, SRC, __LINE__);
}

// group_count bounds the walks over locks, arrays and buffers, so it must still match their
// allocations. The render states, model, matrix set and light record are not freed: whoever made
// them has to do it, as free_state_group does for its states.
void render_group_free(render_group *group) {
    if (!group) return;
    if (group->projected) mem_free(group->projected, SRC, __LINE__);
    vertex_locks_free(group->group_count, group->locks);
    if (group->state_table) mem_free(group->state_table, SRC, __LINE__);
    if (group->arrays) {
        for (int i = 0; i < group->group_count; i++)
            vertex_array_free(group->arrays[i]);
        mem_free(group->arrays, SRC, __LINE__);
    }
    release_table(group->group_count, group->d3d1_spare);
    release_table(group->group_count, group->d3d1_buffers);
    d3d1_transform_free(&group->transform);
    mem_free(group, SRC, __LINE__);
}

void render_group_register(render_group *group, app_record *app) {
    if (group && app && app->group_list) list_append(group, app->group_list);
}

void render_group_unregister(render_group *group, app_record *app) {
    if (group && app && app->group_list) list_remove(group, app->group_list);
}

// The execute-buffer flavour keeps vertices in the buffers; every other back end in
// vertex arrays.
static host_exec_buffer *group_buffer(int index, const render_group *group, const app_record *app) {
    if (app->d3d2 || !group->d3d1_buffers) return nullptr;
    return static_cast<host_exec_buffer *>(group->d3d1_buffers[index]);
}

// Hands out a pointer for editing one group's vertices. With vertex arrays it is plain memory and
// nothing is locked; with execute buffers the buffer stays locked until
// render_group_unlock_vertices is called with the same index. Null means there is nothing to
// unlock.
vertex_lock *render_group_lock_vertices(int index, render_group *group, app_record *app) {
    if (!group || !group->locks || index < 0 || index >= group->group_count || !app) return nullptr;
    vertex_lock *lock = &group->locks[index];
    if (app->d3d2 || !group->d3d1_buffers) {
        vertex_array *a = group->arrays ? group->arrays[index] : nullptr;
        if (!a || !a->vertices) return nullptr;
        lock->vertices = a->vertices;
        return lock;
    }
    // The vertices lie at the start of the vertex group's execute buffer.
    host_exec_buffer *buffer = group_buffer(index, group, app);
    if (!buffer) return nullptr;
    host_d3d_execute_buffer_desc desc = {HOST_EXEC_DESC_SIZE, 0, 0, 0, nullptr};
    if (!dx_check(host_exec_buffer_lock(buffer, &desc), SRC, __LINE__)) return nullptr;
    if (!desc.data) {
        // Nobody unlocks a lock that was not handed out: a buffer left locked would
        // never execute again.
        dx_check(host_exec_buffer_unlock(buffer), SRC, __LINE__);
        return nullptr;
    }
    lock->vertices = desc.data;
    return lock;
}

void render_group_unlock_vertices(int index, render_group *group, app_record *app) {
    if (!group || !app || index < 0 || index >= group->group_count) return;
    host_exec_buffer *buffer = group_buffer(index, group, app);
    if (!buffer) return;
    dx_check(host_exec_buffer_unlock(buffer), SRC, __LINE__);
    // The address belonged to the locked buffer and may differ at the next lock, so it is cleared.
    if (group->locks) group->locks[index].vertices = nullptr;
}

// ---- state groups and blend-mode states

static render_group *state_only_group(render_state *state, render_setup *setup, app_record *app) {
    return gfx_create_render_group(nullptr, state, nullptr, setup, app);
}

// render_group_free leaves the states alone, so they go first, while the group can still be read.
static void free_state_group(render_group *group) {
    if (!group) return;
    render_state_free(group->states);
    render_group_free(group);
}

// Builds an on group and an off group for the ids listed in STATE_GROUP_IDS, each with one bit in
// its mask. Id 10 (blend) gives mask 0x400 with value 0x400 for on and 0 for off; id 1 (texture)
// is not in the list and its slots stay null. It is all or nothing: one failure frees what was
// made and returns null.
state_groups *state_groups_create(app_record *app) {
    auto *r = static_cast<state_groups *>(mem_calloc(1, sizeof(state_groups), SRC, __LINE__));
    if (!r) return nullptr;
    render_setup setup;
    render_setup_init(&setup);
    bool ok = true;
    for (int id = 0; id < RS_COUNT && ok; id++) {
        uint32_t bit = 1u << id;
        if (!(STATE_GROUP_IDS & bit)) continue;
        for (int on = 1; on >= 0 && ok; on--) {
            render_state *s = render_state_create();
            render_group *g = nullptr;
            if (s) {
                s->value = on ? bit : 0;
                s->mask = bit;
                g = state_only_group(s, &setup, app);
            }
            if (!g) {
                // No group took the state over, so state_groups_free could not find it.
                render_state_free(s);
                ok = false;
                break;
            }
            (on ? r->on : r->off)[id] = g;
        }
    }
    render_setup second;
    render_setup_init(&second);
    if (ok) r->flat = render_state_create_plain(0, &second, app);
    if (ok) r->gouraud_state = render_state_create_plain(1, &second, app);
    if (!ok || !r->flat || !r->gouraud_state) {
        // The record is not in the application record yet, hence no app to clear. Group slots not
        // reached are null from the calloc and are skipped.
        state_groups_free(r, nullptr);
        return nullptr;
    }
    if (app) app->state_groups = r;
    return r;
}

void state_groups_free(state_groups *record, app_record *app) {
    if (!record) return;
    for (int id = 0; id < RS_COUNT; id++) {
        free_state_group(record->on[id]);
        free_state_group(record->off[id]);
    }
    render_state_free(record->flat);
    render_state_free(record->gouraud_state);
    mem_free(record, SRC, __LINE__);
    if (app && app->state_groups == record) app->state_groups = nullptr;
}

void blend_states_create(app_record *app) {
    if (!app) return;
    for (int i = 0; i < 5; i++) {
        render_state *s = render_state_create();
        app->blend_states[i] = s;
        if (!s) continue;
        // Start from empty bits so that applying one of these states touches blending and nothing
        // else.
        s->value = 0;
        s->mask = 0;
        render_state_set_blend(1, i, s);
        // Applying state 4 switches blending off rather than leaving it alone.
        if (i == 4) s->mask |= 1u << RS_BLEND;
    }
}

void blend_states_free(app_record *app) {
    if (!app) return;
    for (auto &s : app->blend_states) {
        render_state_free(s);
        s = nullptr;
    }
}

// ---- Direct3D driver slots

void d3d_set_render_state(int id, int on, app_record *app) {
    if (!app) return;
    host_d3d_device *dev = app->d3d_device2;
    if (!dev) {
        // The first interface has no single-state calls: the state's group is executed.
        state_groups *r = app->state_groups;
        if (r && id >= 0 && id < RS_COUNT) d3d1_execute_states(on ? r->on[id] : r->off[id], app);
        return;
    }
    auto set = [dev](uint32_t state, uint32_t value) {
        dx_check(host_device_set_render_state(dev, state, value), SRC, __LINE__);
    };
    uint32_t v = on ? 1 : 0;
    switch (id) {
    case RS_WIREFRAME:
        set(HOST_D3DRS_FILLMODE, on ? HOST_D3DFILL_WIREFRAME : HOST_D3DFILL_SOLID);
        break;
    case RS_BILINEAR: {
        uint32_t f = on && !app->software_device ? HOST_D3DFILTER_LINEAR : HOST_D3DFILTER_NEAREST;
        set(HOST_D3DRS_TEXTUREMAG, f);
        set(HOST_D3DRS_TEXTUREMIN, f);
        break;
    }
    case RS_PERSPECTIVE:
        set(HOST_D3DRS_TEXTUREPERSPECTIVE, v);
        break;
    case RS_WRAP_U:
        set(HOST_D3DRS_WRAPU, v);
        break;
    case RS_WRAP_V:
        set(HOST_D3DRS_WRAPV, v);
        break;
    case RS_COLOR_KEY:
        set(HOST_D3DRS_COLORKEYENABLE, v);
        break;
    case RS_DITHER:
        set(HOST_D3DRS_DITHERENABLE, v);
        break;
    case RS_BLEND:
        // Switching on leaves the source and destination factors as last sent; switching off also
        // resets them to one and zero, which copies the source unchanged.
        if (on) {
            set(HOST_D3DRS_ALPHABLENDENABLE, 1);
        } else {
            set(HOST_D3DRS_SRCBLEND, HOST_D3DBLEND_ONE);
            set(HOST_D3DRS_DESTBLEND, HOST_D3DBLEND_ZERO);
            set(HOST_D3DRS_ALPHABLENDENABLE, 0);
        }
        break;
    case RS_ANTIALIAS:
        set(HOST_D3DRS_ANTIALIAS, v);
        break;
    case RS_CULL_ORDER:
        set(HOST_D3DRS_CULLMODE, on ? HOST_D3DCULL_CW : HOST_D3DCULL_CCW);
        break;
    case RS_NO_CULL:
        // Turning this off sends nothing, so the no-cull mode lasts until a cull order is sent.
        if (on) set(HOST_D3DRS_CULLMODE, HOST_D3DCULL_NONE);
        break;
    case RS_Z_TEST:
        set(HOST_D3DRS_ZENABLE, v);
        set(HOST_D3DRS_ZFUNC, HOST_D3DCMP_LESSEQUAL);
        break;
    case RS_Z_WRITE:
        set(HOST_D3DRS_ZWRITEENABLE, v);
        break;
    case RS_SPECULAR:
        set(HOST_D3DRS_SPECULARENABLE, v);
        break;
    case RS_TEXTURE_ADDRESS:
        set(HOST_D3DRS_TEXTUREADDRESS, on ? HOST_D3DTADDRESS_WRAP : HOST_D3DTADDRESS_CLAMP);
        break;
    default: // texture, modulate, alpha test, shading, material, fog: nothing alone
        break;
    }
}

void d3d_apply_state(render_state *state, app_record *app) {
    if (!app || !app->d3d_device2) return;
    d3d2_apply_state(state, app);
}

// A lost texture is restored before the state is applied; a state without a textured
// surface is not applied here.
void d3d_apply_state_restore(render_state *state, app_record *app) {
    if (!state || !state->tex || !state->tex->video_surface) return;
    if (host_surface_is_lost(state->tex->video_surface) == HOST_DDERR_SURFACELOST) {
        // Applying the state reads the texture's handles, so the restored texture has to be in the
        // state first. A failed restore leaves the state without a texture.
        state->tex = tex_restore(state->tex);
        if (!state->tex) return;
    }
    d3d_apply_state(state, app);
}

void d3d_apply_blend_state(int index, app_record *app) {
    if (!app || index < 0 || index >= 5) return;
    d3d_apply_state(app->blend_states[index], app);
}

// --- palette pages -----------------------------------------------------------------

void render_state_set_page(int page, render_state *state) {
    if (!state || !state->tex) return;
    texture *tex = state->tex;
    tex_palette *palette = tex->palette;
    if (!palette) return;
    app_record *app = app_get();
    frame_stats *stats = app ? app->stats : nullptr;
    if (page != tex->current_page) {
        // A page outside the palette (negative ones too) selects page 0.
        if (page < 0 || page >= palette->pages) page = 0;
        tex->current_page = page;
        // A page is a run of entries_per_page entries, loaded at device entry 0: with 16 per page,
        // page 3 uploads entries 48 to 63.
        driver_table *t = app ? app->driver_table : nullptr;
        if (t && t->palette_upload)
            t->palette_upload(page * palette->entries_per_page, palette->entries_per_page, 0,
                              palette, tex);
        if (stats) stats->palette_changes++;
    } else if (stats) {
        stats->palette_matches++;
    }
    // A texture still on a negative page gets here when that same number is asked for; it would
    // index page_flags out of bounds.
    if (tex->current_page < 0) return;
    int key;
    // Per-page flags outrank the texture data's flag. With page_flags_present set but no table,
    // the key is off.
    if (palette->page_flags_present)
        key = palette->page_flags && (palette->page_flags[tex->current_page] & 1);
    else
        key = tex->data && tex->data->color_key;
    gfx_set_render_state(RS_COLOR_KEY, key, app);
}

// --- textured render states and RSD drawing -----------------------------------------

render_state *render_state_create_tex(int tag, int shading, const char *path, render_setup *setup,
                                      app_record *app) {
    if (!setup) return nullptr;
    // Data from the set-up stays the caller's and is not released on failure; data loaded here is,
    // which is what loaded keeps track of.
    tex_data *data = setup->texture_data;
    bool loaded = false;
    if (!data) {
        if (!path) return nullptr;
        rsd_texture_slot slot;
        rsd_texture_load(&slot, setup, path);
        if (slot.failed) return nullptr;
        // The texture keeps the data; the source image is not needed.
        tim_free(slot.tim);
        data = slot.data;
        loaded = true;
        // A converted file that could not be read back leaves the slot without data (its
        // read said why): no texture to make a state of.
        if (!data) return nullptr;
    }
    if (setup->flags & RSD_FLAG_KEEP_NEAR_BLACK) data->keep_near_black = 1;
    // Written before tex_get, which is given the same data to make the texture from.
    data->palette_row = setup->palette_row;
    render_state *s = render_state_create();
    if (!s) {
        if (loaded) tex_data_release(data);
        return nullptr;
    }
    s->mask = (1u << RS_TEXTURE) | (1u << RS_SHADING);
    s->value = (1u << RS_TEXTURE) | (1u << RS_BILINEAR) | (1u << RS_PERSPECTIVE) |
               (1u << RS_SHADING) | (1u << RS_DITHER) | (1u << RS_Z_TEST);
    s->shade_mode = shading == 1 ? HOST_D3DSHADE_GOURAUD : HOST_D3DSHADE_FLAT;
    s->ambient = 0xFFFFFFFFu;
    render_state_set_blend(1, setup->blend_mode, s);
    tex_data_take_blend(data, s);
    texture *tex = tex_get(setup, data, app);
    if (!tex) {
        render_state_free(s);
        if (loaded) tex_data_release(data);
        return nullptr;
    }
    s->owner_tag = tag;
    s->tex = tex;
    return s;
}

int render_state_destroy(int release_data, render_state *state) {
    if (!state) return 0;
    if (texture *tex = state->tex) {
        // The data pointer is read from the texture, so the data goes before the texture is
        // released.
        if (release_data && tex->data) tex_data_release(tex->data);
        tex_release(tex);
    }
    render_state_free(state);
    return 1;
}

int render_state_free_tex(render_state *state) {
    return render_state_destroy(1, state);
}

int gfx_draw_rsd(rsd_resource *resource, app_record *app) {
    if (!resource) return 0;
    gfx_draw_group(resource->group, app);
    return 1;
}
