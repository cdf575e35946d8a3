// The Direct3D 2 renderer: vertex arrays built once per vertex group, render states
// sent by mask, render groups drawn with DrawIndexedPrimitive, scenes and passes.
#include "graphics/dx_rend5.h"

#include <cstring>
#include <initializer_list>

#include "polygon/polygon.h"
#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/draw_list.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mesh.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rendx.h"
#include "graphics/dx_sfx.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/dx_view.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/sort_list.h"
#include "graphics/vertex_op.h"
#include "host/host_display.h"
#include "mem/mem.h"

// Turns models into vertex arrays and draws render groups from them on the second Direct3D
// interface. vertex_array_build copies one vertex group into its own block of 32-byte vertices and
// 16-bit indices, kept in the render group's array table. Drawing through the driver needs an open
// scene, which d3d_begin_scene remembers in scene_device. d3d2_draw then takes the vertex groups
// in turn: a group is drawn at once, handed to the sort list, or deferred to the draw list, and
// d3d2_draw_entry draws a deferred entry. The device keeps states and matrices between calls, so
// they are sent before the primitives they concern.
static const char SRC[] = "lib/src/graphics/dx_rend5";

// ---- vertex arrays

vertex_array *vertex_array_create(void) {
    auto *a = static_cast<vertex_array *>(mem_calloc(1, sizeof(vertex_array), SRC, __LINE__));
    if (!a) return nullptr;
    // The three vertex layouts fill_vertex writes are all 32 bytes, so the size does not depend on
    // the type.
    a->vertex_size = 32;
    a->primitive_type = HOST_D3DPT_TRIANGLELIST;
    a->flags = HOST_D3DDP_DONOTUPDATEEXTENTS;
    return a;
}

void vertex_array_free(vertex_array *array) {
    if (!array) return;
    if (array->vertices) mem_free(array->vertices, SRC, __LINE__);
    if (array->indices) mem_free(array->indices, SRC, __LINE__);
    mem_free(array, SRC, __LINE__);
}

// Must agree with the switch in fill_vertex: the device reads the bytes by this type. Mode 1 is
// untransformed but already coloured, mode 2 is in screen coordinates, and everything else carries
// normals for lighting.
static uint32_t vertex_type_of(int32_t mode) {
    switch (mode) {
    case 1:
        return HOST_D3DVT_LVERTEX;
    case 2:
        return HOST_D3DVT_TLVERTEX;
    default:
        return HOST_D3DVT_VERTEX;
    }
}

// The part of a model one vertex array covers.
namespace {
struct vertex_range {
    int32_t first_vertex, vertex_count;
    int32_t first_polygon, polygon_count;
    int32_t first_uv;
    int textured;
    const render_state *state;
};
} // namespace

static bool range_of(int index, const polygon_data *model, vertex_range *r) {
    // A model without groups is one range covering everything, whatever the index, and takes the
    // first render state if it has any.
    if (!model->groups || model->group_count <= 0) {
        *r = {0,
              model->vertex_count,
              0,
              model->polygon_count,
              0,
              model->uv_count > 0,
              model->render_states && model->render_state_count > 0 ? model->render_states
                                                                    : nullptr};
        return true;
    }
    if (index < 0 || index >= model->group_count) return false;
    const polygon_group &g = model->groups[index];
    bool has_state = model->render_states && index < model->render_state_count;
    *r = {g.first_vertex,
          g.vertex_count,
          g.first_polygon,
          g.polygon_count,
          g.first_uv,
          g.textured != 0,
          has_state ? &model->render_states[index] : nullptr};
    return true;
}

// A range that leaves the model's arrays, or a polygon that names a vertex outside its
// group, would make the device read past the vertex block.
static bool range_valid(const polygon_data *model, const vertex_range &r) {
    if (r.first_vertex < 0 || r.vertex_count < 0 || r.first_polygon < 0 || r.polygon_count < 0)
        return false;
    // Widened to 64 bits so that two large values cannot wrap round and pass. A group starting at
    // 100 with 50 vertices fails in a model of 140, since 150 is more than 140.
    if (int64_t(r.first_vertex) + r.vertex_count > model->vertex_count) return false;
    if (int64_t(r.first_polygon) + r.polygon_count > model->polygon_count) return false;
    if (r.vertex_count > 0 && !model->vertices) return false;
    if (r.polygon_count > 0 && !model->polygons) return false;
    // Indices are 16 bits wide, so 65535 is the highest vertex a group can name.
    if (r.vertex_count > 65536) return false;
    for (int32_t p = 0; p < r.polygon_count; p++)
        for (uint16_t v : model->polygons[r.first_polygon + p].vertex)
            if (v >= r.vertex_count) return false;
    return true;
}

// Writes one 32-byte vertex. Missing texture coordinates become 0, 0, a missing colour 0 and a
// missing normal 1, 0, 0, so an incomplete model still gives defined bytes. The range must have
// passed range_valid first, because the position is read unchecked.
static void fill_vertex(const polygon_data *model, const vertex_range &r, int32_t j, uint8_t *out) {
    int32_t vi = r.first_vertex + j;
    const polygon_vector &p = model->vertices[vi];
    float u = 0.0f, v = 0.0f;
    int32_t uv = r.first_uv + j;
    if (r.textured && model->uvs && uv >= 0 && uv < model->uv_count) {
        u = model->uvs[uv].u;
        v = model->uvs[uv].v;
    }
    uint32_t color =
        model->vertex_colors && vi < model->vertex_color_count ? model->vertex_colors[vi] : 0;
    // A blended state's alpha replaces the top byte of the colour: alpha 128 turns 0xFF336699 into
    // 0x80336699. It is written into the vertices here, so changing the state's alpha later does
    // not alter an array already built. The lit layout has no colour to carry it.
    if (r.state && (r.state->value & (1u << RS_BLEND)))
        color = (color & 0x00FFFFFFu) | (uint32_t(r.state->alpha) << 24);
    switch (model->vertex_mode) {
    case 1: {
        // The specular word is black with 0xFF in its top byte, where Direct3D keeps the fog
        // factor; 0xFF means no fog.
        host_d3d_lvertex lv = {p.x, p.y, p.z, 0, color, 0xFF000000u, u, v};
        memcpy(out, &lv, 32);
        break;
    }
    case 2: {
        // The position is taken as already projected, and 1.0 as the reciprocal of w for every
        // vertex gives no perspective correction.
        host_d3d_tlvertex tv = {p.x, p.y, p.z, 1.0f, color, 0xFF000000u, u, v};
        memcpy(out, &tv, 32);
        break;
    }
    default: {
        polygon_vector n = {1.0f, 0.0f, 0.0f};
        if (model->normals && vi < model->normal_count) n = model->normals[vi];
        host_d3d_vertex dv = {p.x, p.y, p.z, n.x, n.y, n.z, u, v};
        memcpy(out, &dv, 32);
        break;
    }
    }
}

// Checks the range before anything is allocated, then copies the group out of the model; the
// result shares no memory with it. An empty group still yields an array, with null blocks that
// drawing skips. Null means a missing model, a bad index, a bad range or no memory.
vertex_array *vertex_array_build(int index, polygon_data *model) {
    if (!model) return nullptr;
    vertex_range r;
    if (!range_of(index, model, &r)) return nullptr;
    if (!range_valid(model, r)) {
        debug_printf("ERROR: VERTEX GROUP %d OUT OF RANGE \n", index);
        return nullptr;
    }
    vertex_array *a = vertex_array_create();
    if (!a) return nullptr;
    a->vertex_type = vertex_type_of(model->vertex_mode);
    a->vertex_count = r.vertex_count;
    a->index_count = 3 * r.polygon_count;
    if (r.vertex_count > 0) a->vertices = mem_malloc(size_t(r.vertex_count) * 32, SRC, __LINE__);
    if (r.polygon_count > 0)
        a->indices = static_cast<uint16_t *>(
            mem_malloc(size_t(a->index_count) * sizeof(uint16_t), SRC, __LINE__));
    if ((r.vertex_count > 0 && !a->vertices) || (r.polygon_count > 0 && !a->indices)) {
        vertex_array_free(a);
        return nullptr;
    }
    auto *bytes = static_cast<uint8_t *>(a->vertices);
    for (int32_t j = 0; j < r.vertex_count; j++)
        fill_vertex(model, r, j, bytes + size_t(j) * 32);
    // Copied without an offset: the block begins at first_vertex, so index 2 of a group starting
    // at model vertex 100 is still 2 here and means vertex 102.
    for (int32_t p = 0; p < r.polygon_count; p++)
        for (int k = 0; k < 3; k++)
            a->indices[3 * p + k] = model->polygons[r.first_polygon + p].vertex[k];
    return a;
}

// The table starts zeroed, since d3d2_group_array_build frees whatever a slot holds before filling
// it.
int d3d2_group_arrays_alloc(render_group *group) {
    if (!group || group->group_count <= 0) return 0;
    group->arrays = static_cast<vertex_array **>(
        mem_calloc(size_t(group->group_count), sizeof(vertex_array *), SRC, __LINE__));
    return group->arrays ? 1 : 0;
}

int d3d2_group_array_build(int index, matrix_set *set, render_state *state, polygon_group *record,
                           polygon_data *model, render_group *group, app_record *app) {
    if (!model) return 1;
    if (!group || !group->arrays || index < 0 || index >= group->group_count) return 0;
    // The old array goes before the new one exists. If the build fails, the slot is left null,
    // which the drawing code checks for; pointers taken from the slot earlier are dead either way.
    vertex_array_free(group->arrays[index]);
    group->arrays[index] = vertex_array_build(index, model);
    return group->arrays[index] ? 1 : 0;
}

// ---- render states

namespace {
struct state_sender {
    host_d3d_device *device;
    void set(uint32_t state, uint32_t value) {
        dx_check(host_device_set_render_state(device, state, value), SRC, __LINE__);
    }
    void light(uint32_t state, uint32_t value) {
        dx_check(host_device_set_light_state(device, state, value), SRC, __LINE__);
    }
};
} // namespace

static uint32_t texture_handle(const texture *tex) {
    return tex->handle2 ? tex->handle2 : tex->handle;
}

// The colour key of the texture's current page: the page's flag byte when the palette
// has them, else the texture data's flag.
static uint32_t texture_color_key(const texture *tex) {
    const tex_data *d = tex->data;
    const tex_palette *p = tex->palette;
    // A negative page means none is selected, so the texture data's flag decides. A page at or
    // beyond the data's palette_count is treated as having no key.
    if (p && p->page_flags_present && p->page_flags && tex->current_page >= 0) {
        if (d && tex->current_page >= d->palette_count) return 0;
        return p->page_flags[tex->current_page] & 1u;
    }
    return d && d->color_key ? 1 : 0;
}

// Sends the device calls for one state id. The value bit gives on; the mask has been tested by
// d3d2_apply_state, except that culling looks at two mask bits itself. Ids without a case send
// nothing.
static void send_id(int id, const render_state *s, app_record *app, state_sender &d) {
    uint32_t v = s->value, m = s->mask;
    uint32_t on = (v >> id) & 1u;
    switch (id) {
    case RS_WIREFRAME:
        d.set(HOST_D3DRS_FILLMODE, on ? HOST_D3DFILL_WIREFRAME : HOST_D3DFILL_SOLID);
        break;
    case RS_TEXTURE:
        if (s->tex && on) {
            // The key goes with the texture, since it depends on the current page. An explicit
            // RS_COLOR_KEY comes later in the order of d3d2_apply_state and so overrides it.
            d.set(HOST_D3DRS_COLORKEYENABLE, texture_color_key(s->tex));
            d.set(HOST_D3DRS_TEXTUREHANDLE, texture_handle(s->tex));
        } else {
            d.set(HOST_D3DRS_TEXTUREHANDLE, 0);
        }
        break;
    case RS_BILINEAR: {
        uint32_t f = on && !app->software_device ? HOST_D3DFILTER_LINEAR : HOST_D3DFILTER_NEAREST;
        d.set(HOST_D3DRS_TEXTUREMAG, f);
        d.set(HOST_D3DRS_TEXTUREMIN, f);
        break;
    }
    case RS_PERSPECTIVE:
        d.set(HOST_D3DRS_TEXTUREPERSPECTIVE, on);
        break;
    case RS_MODULATE:
        d.set(HOST_D3DRS_TEXTUREMAPBLEND, HOST_D3DTBLEND_MODULATE);
        break;
    case RS_WRAP_U:
        d.set(HOST_D3DRS_WRAPU, on);
        break;
    case RS_WRAP_V:
        d.set(HOST_D3DRS_WRAPV, on);
        break;
    case RS_COLOR_KEY:
        d.set(HOST_D3DRS_COLORKEYENABLE, on);
        break;
    case RS_DITHER:
        d.set(HOST_D3DRS_DITHERENABLE, on);
        break;
    case RS_BLEND:
        d.set(HOST_D3DRS_ALPHABLENDENABLE, on);
        if (on) {
            // An override supplies the factors alone: whether blending is on still comes from this
            // state.
            const render_state *f =
                app->blend_override && app->blend_override_state ? app->blend_override_state : s;
            d.set(HOST_D3DRS_SRCBLEND, f->src_blend);
            d.set(HOST_D3DRS_DESTBLEND, f->dest_blend);
        } else {
            d.set(HOST_D3DRS_SRCBLEND, HOST_D3DBLEND_ONE);
            d.set(HOST_D3DRS_DESTBLEND, HOST_D3DBLEND_ZERO);
        }
        break;
    case RS_ALPHA_TEST:
        d.set(HOST_D3DRS_ALPHATESTENABLE, on);
        d.set(HOST_D3DRS_ALPHAFUNC, on ? HOST_D3DCMP_GREATER : HOST_D3DCMP_ALWAYS);
        d.set(HOST_D3DRS_ALPHAREF, s->alpha_ref);
        break;
    case RS_ANTIALIAS:
        d.set(HOST_D3DRS_ANTIALIAS, on);
        break;
    case RS_NO_CULL: // with the cull order
        // No culling wins over the cull order when its mask and value bits are both set. If its
        // value bit is clear, the order decides, and with no order in the mask nothing is sent.
        if ((m & (1u << RS_NO_CULL)) && (v & (1u << RS_NO_CULL)))
            d.set(HOST_D3DRS_CULLMODE, HOST_D3DCULL_NONE);
        else if (m & (1u << RS_CULL_ORDER))
            d.set(HOST_D3DRS_CULLMODE,
                  (v & (1u << RS_CULL_ORDER)) ? HOST_D3DCULL_CW : HOST_D3DCULL_CCW);
        break;
    case RS_Z_TEST:
        d.set(HOST_D3DRS_ZENABLE, on);
        d.set(HOST_D3DRS_ZFUNC, HOST_D3DCMP_LESSEQUAL);
        break;
    case RS_Z_WRITE:
        d.set(HOST_D3DRS_ZWRITEENABLE, on);
        break;
    case RS_SHADING:
        d.set(HOST_D3DRS_SHADEMODE,
              on && !app->flat_shading_override ? s->shade_mode : HOST_D3DSHADE_FLAT);
        break;
    case RS_SPECULAR:
        d.set(HOST_D3DRS_SPECULARENABLE, on);
        break;
    case RS_MATERIAL:
        d.light(HOST_D3DLIGHTSTATE_MATERIAL, s->material_handle && on ? *s->material_handle : 0);
        d.light(HOST_D3DLIGHTSTATE_AMBIENT, s->ambient);
        break;
    case RS_FOG:
        d.set(HOST_D3DRS_FOGENABLE, on);
        break;
    default:
        break;
    }
}

void d3d2_apply_state(render_state *state, app_record *app) {
    if (!state || !app || !app->d3d_device2) return;
    state_sender d = {app->d3d_device2};
    uint32_t m = state->mask;
    const uint32_t fast = (1u << RS_TEXTURE) | (1u << RS_BLEND) | (1u << RS_SHADING);
    // Masks made up of texture, blend and shading bits (0x20402 together) skip the walk over the
    // full list. Plain states with mask 0x20002 go this way; a mask of 0 sends nothing.
    if (!(m & ~fast)) {
        for (int id : {RS_BLEND, RS_TEXTURE, RS_SHADING})
            if (m & (1u << id)) send_id(id, state, app, d);
        return;
    }
    // The sequence matters where two ids write the same device state: the texture's colour key is
    // sent before the explicit one. RS_CULL_ORDER is absent because RS_NO_CULL stands for both.
    static const int order[] = {RS_WIREFRAME,   RS_TEXTURE, RS_DITHER,   RS_BILINEAR,
                                RS_PERSPECTIVE, RS_NO_CULL, RS_Z_TEST,   RS_Z_WRITE,
                                RS_COLOR_KEY,   RS_BLEND,   RS_MODULATE, RS_ALPHA_TEST,
                                RS_ANTIALIAS,   RS_FOG,     RS_SPECULAR, RS_SHADING,
                                RS_MATERIAL,    RS_WRAP_U,  RS_WRAP_V};
    for (int id : order) {
        uint32_t bits = 1u << id;
        if (id == RS_NO_CULL) bits |= 1u << RS_CULL_ORDER;
        if (m & bits) send_id(id, state, app, d);
    }
}

// ---- drawing

// The scene is open on this device; one device draws at a time.
static host_d3d_device *scene_device = nullptr;

static host_d3d_device *draw_device(app_record *app) {
    return app->d3d2 ? app->d3d_device2 : app->d3d_device;
}

static bool in_scene(app_record *app) {
    return app && scene_device && scene_device == draw_device(app);
}

static int64_t cycles_since(const cycle_count &start) {
    cycle_count now, delta;
    cycle_count_read(&now);
    cycle_count_sub(&now, &start, &delta);
    // Widened before the shift, as moving a 32-bit value by 32 is undefined. High 1 and low 5 give
    // 0x100000005.
    return int64_t((uint64_t(uint32_t(delta.high)) << 32) | delta.low);
}

// DrawIndexedPrimitive of the array's indices on the given vertices, repeated while the
// device is busy, timed into the statistics.
static void draw_vertices(vertex_array *a, const void *vertices, const render_group *g,
                          app_record *app) {
    // The array keeps its flags between draws, so the clip bit is set or cleared each time to suit
    // the group.
    if (g->clip)
        a->flags &= ~uint32_t(HOST_D3DDP_DONOTCLIP);
    else
        a->flags |= HOST_D3DDP_DONOTCLIP;
    if (!vertices || !a->indices || a->index_count <= 0) return;
    cycle_count start;
    cycle_count_read(&start);
    uint32_t r;
    // Spins until the device takes the call; the wait is part of the measured cycles. Any other
    // error ends the loop and reaches dx_check.
    do {
        r = host_device_draw_indexed_primitive(app->d3d_device2, a->primitive_type, a->vertex_type,
                                               vertices, uint32_t(a->vertex_count), a->indices,
                                               uint32_t(a->index_count), a->flags);
    } while (r == HOST_DDERR_WASSTILLDRAWING);
    dx_check(r, SRC, __LINE__);
    if (app->stats) app->stats->draw_cycles += cycles_since(start);
}

void d3d2_draw_array(vertex_array *array, const render_group *group, app_record *app) {
    if (!array || !group || !app || !app->d3d_device2) return;
    draw_vertices(array, array->vertices, group, app);
}

static void draw_array(vertex_array *a, const render_group *g, app_record *app) {
    draw_vertices(a, a->vertices, g, app);
}

static void set_transform(uint32_t kind, const float_matrix *m, app_record *app) {
    if (m) dx_check(host_device_set_transform(app->d3d_device2, kind, m), SRC, __LINE__);
}

// A state table holds one pointer per vertex group; otherwise the states are consecutive records,
// so there must be one for index i. Null means that the group is drawn without a state of its own.
static render_state *state_of(int i, render_group *g) {
    if (!g->use_states) return nullptr;
    if (g->use_state_table && g->state_table) return g->state_table[i];
    return g->states ? &g->states[i] : nullptr;
}

namespace {
// What one vertex group of a render group is drawn with.
struct group_pass {
    int index;
    render_group *g;
    matrix_set *m;
    render_state *s;
    polygon_group *record;
    vertex_array *a;
    // sorted and deferred are never both true: d3d2_draw defers a group only if it is not sorted.
    bool sorted;
    bool deferred;
};
} // namespace

static void set_world(const group_pass &p, const float_matrix *world, app_record *app) {
    if (world && p.m && p.m->world_handle) set_transform(HOST_D3DTRANSFORMSTATE_WORLD, world, app);
}

static void draw_matrix_instances(const group_pass &p, app_record *app) {
    for (draw_instance *inst = p.g->instances.first; inst; inst = inst->next) {
        if (p.deferred) {
            draw_list_defer_instance(p.index, p.g, p.s, inst, app);
            continue;
        }
        float_matrix scratch;
        float_matrix *world = instance_world_matrix(p.g, inst, &scratch, app);
        if (!p.a) continue;
        if (p.sorted) {
            sort_list_add_group(world, nullptr, p.a, p.g, p.s, p.record, app);
            continue;
        }
        set_world(p, world, app);
        draw_array(p.a, p.g, app);
    }
}

static void draw_op_instances(const group_pass &p, app_record *app) {
    for (draw_instance *inst = p.g->instances.first; inst; inst = inst->next) {
        if (p.deferred) {
            draw_list_defer_instance(p.index, p.g, p.s, inst, app);
            continue;
        }
        float_matrix scratch;
        float_matrix *world = instance_world_matrix(p.g, inst, &scratch, app);
        // An op with meshes goes through mesh_draw_transformed, even in a sorted group. In the
        // last branch the op edits the group's own vertices, so the draw has to follow before the
        // next instance's op overwrites them.
        if (inst->op.mesh[0] || inst->op.mesh[1]) {
            vertex_op_apply_group(p.index, p.g, &inst->op);
            mesh_draw_transformed(world, p.a, p.g, p.s, p.record, &inst->op, app);
        } else if (p.sorted) {
            if (p.a) sort_list_add_group(world, nullptr, p.a, p.g, p.s, p.record, app);
        } else {
            vertex_op_apply_group(p.index, p.g, &inst->op);
            set_world(p, world, app);
            if (p.a) draw_array(p.a, p.g, app);
        }
    }
}

static void draw_prim_instances(const group_pass &p, app_record *app) {
    if (!p.a) return;
    // Set here as well as in draw_vertices, because sort_list_add_prim is given the array but not
    // the group that knows about clipping.
    if (p.g->clip)
        p.a->flags &= ~uint32_t(HOST_D3DDP_DONOTCLIP);
    else
        p.a->flags |= HOST_D3DDP_DONOTCLIP;
    // Primitives cannot wait for the draw list (each one is written into the same
    // vertices), so a deferred state is applied here, before they are drawn.
    if (p.deferred) gfx_apply_render_state_masked(p.s, app);
    for (draw_instance *inst = p.g->instances.first; inst; inst = inst->next) {
        float_matrix scratch;
        float_matrix *world = instance_world_matrix(p.g, inst, &scratch, app);
        if (!p.sorted) set_world(p, world, app);
        auto *record = static_cast<prim_record *>(inst->data);
        if (!record) continue;
        const void *vertices;
        // A sheet cell brings its own four vertices. The other kinds are written into the shared
        // array, which holds one primitive at a time, so each must be drawn or handed on before
        // the next is written.
        if (record->kind == PRIM_SHEET) {
            vertices = record->quad;
            if (!vertices) continue;
        } else {
            prim_batch_write_prim(p.sorted ? 1 : 0, p.s, record);
            vertices = p.a->vertices;
        }
        if (p.sorted)
            sort_list_add_prim(world, const_cast<void *>(vertices), p.a, p.s, record, app);
        // A quad of its own has four vertices, whatever the array holds.
        else if (record->kind != PRIM_SHEET || p.a->vertex_count <= 4)
            draw_vertices(p.a, vertices, p.g, app);
    }
}

static void d3d2_draw(render_group *g, app_record *app) {
    if (!app->d3d_device2 || !g->enabled) return;
    matrix_set *m = g->matrices;
    polygon_data *model = g->model;
    frame_stats *stats = model ? app->stats : nullptr;
    instance_head &head = g->instances;
    bool instanced = head.active != 0;
    bool current = instanced && head.list && head.generation == head.list->generation;
    for (int i = 0; i < g->group_count; i++) {
        render_state *s = state_of(i, g);
        polygon_group *record =
            model && model->groups && i < model->group_count ? &model->groups[i] : nullptr;
        bool sorted = s && app->sort_enabled && s->sort;
        bool deferred = false;
        if (s) {
            // Modulated or blended groups wait in pass 0 so that opaque ones are drawn first:
            // value 0x400 unsorted is deferred there, and drawn at once in pass 1 or 3. Other
            // passes skip the group, unless it has no state, in which case the pass is not looked
            // at.
            bool semi = (s->value & ((1u << RS_MODULATE) | (1u << RS_BLEND))) != 0;
            if (app->render_pass == 0)
                deferred = semi && !sorted;
            else if (app->render_pass != 1 && app->render_pass != 3)
                continue;
        }
        // A texture that cannot be restored ends the group's drawing.
        if (s && s->tex && s->tex->video_surface &&
            host_surface_is_lost(s->tex->video_surface) == HOST_DDERR_SURFACELOST) {
            s->tex = tex_restore(s->tex);
            if (!s->tex) return;
        }
        // A deferred group's state would be overwritten by later groups, so d3d2_draw_entry
        // applies it when its turn comes.
        if (!deferred) gfx_apply_render_state_masked(s, app);
        if (m) {
            if (m->view_handle) set_transform(HOST_D3DTRANSFORMSTATE_VIEW, m->view, app);
            if (m->projection_handle)
                set_transform(HOST_D3DTRANSFORMSTATE_PROJECTION, m->projection, app);
        }
        group_pass p = {i, g, m, s, record, g->arrays ? g->arrays[i] : nullptr, sorted, deferred};
        if (!instanced) {
            stats_count_group(record, model, 1, stats);
            if (deferred) {
                draw_list_defer_group(i, g, s, app);
                continue;
            }
            if (!p.a) continue;
            if (sorted) {
                sort_list_add_group(m ? m->world : nullptr, nullptr, p.a, g, s, record, app);
                continue;
            }
            if (m && m->world_handle) set_transform(HOST_D3DTRANSFORMSTATE_WORLD, m->world, app);
            draw_array(p.a, g, app);
            continue;
        }
        // Instances of an earlier frame are never drawn.
        if (!current || !head.first) continue;
        stats_count_group(record, nullptr, head.count, stats);
        // The first instance's type picks the routine for the whole list, so one list must not mix
        // types.
        switch (head.first->type) {
        case INSTANCE_MATRIX:
            draw_matrix_instances(p, app);
            break;
        case INSTANCE_VERTEX_OP:
            draw_op_instances(p, app);
            break;
        case INSTANCE_PRIM:
            draw_prim_instances(p, app);
            break;
        default:
            break;
        }
    }
}

void d3d2_draw_entry(draw_entry *entry, app_record *app) {
    if (!entry || !app || !app->d3d_device2) return;
    render_group *g = entry->group;
    if (!g || !g->arrays || entry->group_index < 0 || entry->group_index >= g->group_count) return;
    vertex_array *a = g->arrays[entry->group_index];
    if (!a) return;
    gfx_apply_render_state_masked(entry->state, app);
    // Both matrices go to the same world slot, so the second replaces the first when both are
    // present. With neither, the device keeps its last world matrix.
    if (entry->own_matrix) set_transform(HOST_D3DTRANSFORMSTATE_WORLD, &entry->matrix, app);
    if (entry->has_second) set_transform(HOST_D3DTRANSFORMSTATE_WORLD, entry->second_matrix, app);
    draw_array(a, g, app);
}

void d3d_draw_group_now(render_group *group, app_record *app) {
    if (!group || !app) return;
    if (app->d3d2)
        d3d2_draw(group, app);
    else
        d3d1_draw_group(group, app);
}

int d3d_scene_open(app_record *app) {
    return in_scene(app) ? 1 : 0;
}

void d3d_draw_group(render_group *group, app_record *app) {
    if (!group || !in_scene(app)) return;
    d3d_draw_group_now(group, app);
}

// Any record holding its render group in its sixth word.
void d3d_draw_object(void *object, app_record *app) {
    // The object is a primitive batch: its render group by name, not by a 32-bit word offset.
    if (!object) return;
    gfx_draw_group(static_cast<prim_batch *>(object)->group, app);
}

void d3d_set_render_mode(int mode, app_record *app) {
    if (!in_scene(app)) return;
    // Stored before the camera group is drawn, because d3d2_draw reads the pass to decide what to
    // defer. Modes other than 0 and 1 change the pass and leave the cameras alone.
    app->render_pass = mode;
    if (mode != 0 && mode != 1) return;
    render_group *shown = app->render_camera[mode];
    render_group *hidden = app->render_camera[1 - mode];
    if (shown) shown->enabled = 1;
    if (hidden) hidden->enabled = 0;
    gfx_draw_group(shown, app);
}

int d3d_begin_scene(int mode, app_record *app) {
    if (!app || in_scene(app)) return 0;
    host_d3d_device *device = draw_device(app);
    if (!device) return 0;
    if (app->d3d2) {
        host_surface *back = app->surfaces[1] ? app->surfaces[1] : app->surfaces[0];
        d3d2_set_target(1, 1, back, app->d3d_viewport2, app);
    }
    int result = dx_check(host_device_begin_scene(device), SRC, __LINE__);
    // Set before the render mode call, since d3d_set_render_mode ignores calls outside a scene.
    // After a failed begin it is null, so no scene counts as open.
    scene_device = result ? device : nullptr;
    gfx_set_render_mode(mode, app);
    return result;
}

void d3d_end_scene(app_record *app) {
    if (!in_scene(app)) return;
    // A failed end leaves the scene marked open, so it can be ended again, and d3d_begin_scene
    // keeps refusing until then.
    if (dx_check(host_device_end_scene(scene_device), SRC, __LINE__)) scene_device = nullptr;
}
