// The execute-buffer renderer: the buffer layout of one vertex group (measured and
// written by the same walk), the compile into a device execute buffer, drawing the
// registered render groups for a pass on either Direct3D flavour, and the end-of-frame
// flush.
#include "graphics/dx_rendx.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/draw_list.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_sfx.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/dx_view.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/light.h"
#include "host/host_display.h"
#include "host/host_exec.h"
#include "list/list.h"
#include "mem/mem.h"
#include "polygon/polygon.h"

static const char SRC[] = "lib/src/graphics/dx_rendx";

// ---- the buffer layout

namespace {
// The part of the model one buffer covers.
struct exec_range {
    // Triangles name vertices relative to first_vertex, because the buffer holds just this group's
    // vertices, starting at its first byte.
    int32_t first_vertex, vertex_count;
    int32_t first_polygon, polygon_count;
    // Texture coordinates have their own start: vertex j of the group takes entry first_uv + j,
    // whatever its index in the model's vertex array.
    int32_t first_uv;
    // When false, write_vertex leaves u and v at zero even if the model has coordinates.
    bool textured;
};

// The compile's output through the cursor, with the instruction records' field lists.
struct exec_writer : byte_writer {
    using byte_writer::byte_writer;
    // The count is cut to 16 bits here, so the caller must bound it first: 65536 triangles would
    // be written as a count of 0. range_valid keeps the polygon count within 65535 for this
    // reason.
    void op(uint32_t code, uint32_t entry_size, uint32_t count) {
        const host_d3d_instruction head = {uint8_t(code), uint8_t(entry_size), uint16_t(count)};
        io_fields(*this, head);
    }
    // The id goes out before the value. write_render_states relies on that order when it records
    // where the texture handle lies.
    void state(uint32_t id, uint32_t value) {
        const host_d3d_state entry = {id, value};
        io_fields(*this, entry);
    }
};

// What the walk needs besides the writer.
struct exec_source {
    // May be null, and then the buffer gets no transform instructions.
    const matrix_set *set;
    const render_state *state;
    const polygon_data *model;
    exec_range range;
    // Nonzero makes write_render_states choose nearest filtering even when the state asks for
    // bilinear.
    int software_device;
    int trace; // the writing pass writes the trace lines
};
} // namespace

// Without a record the whole model is one range: 8 vertices and 4 polygons give vertices 0 to 7
// and polygons 0 to 3, textured when the model has any coordinates.
static void range_of(const polygon_group *record, const polygon_data *model, exec_range *r) {
    if (record)
        *r = {record->first_vertex,  record->vertex_count, record->first_polygon,
              record->polygon_count, record->first_uv,     record->textured != 0};
    else
        *r = {0, model->vertex_count, 0, model->polygon_count, 0, model->uv_count > 0};
}

// A range outside the model's arrays, or a triangle naming a vertex outside the group,
// would let the device read past the buffer; counts must fit their 16-bit fields.
static bool range_valid(const polygon_data *model, const exec_range &r) {
    // Negative values go first, so the upper-bound tests below need only look at the sums.
    if (r.first_vertex < 0 || r.vertex_count < 0 || r.first_polygon < 0 || r.polygon_count < 0)
        return false;
    // The sum is taken in 64 bits, because two large 32-bit values could overflow to a negative
    // number and pass the test.
    if (int64_t(r.first_vertex) + r.vertex_count > model->vertex_count) return false;
    if (int64_t(r.first_polygon) + r.polygon_count > model->polygon_count) return false;
    // The two limits differ by one. Vertices are named by 16-bit indices 0 to 65535, so 65536 of
    // them can be reached, while the polygon count itself must fit a 16-bit field.
    if (r.vertex_count > 65536 || r.polygon_count > 65535) return false;
    // A missing array is accepted as long as the range takes nothing from it.
    if (r.vertex_count > 0 && !model->vertices) return false;
    if (r.polygon_count > 0 && !model->polygons) return false;
    // Indices are compared with the group's count, not the model's: a group with first_vertex 100
    // and 4 vertices accepts 0 to 3 and refuses 100.
    for (int32_t p = 0; p < r.polygon_count; p++)
        for (uint16_t v : model->polygons[r.first_polygon + p].vertex)
            if (v >= r.vertex_count) return false;
    return true;
}

static void trace(const exec_source &src, const char *text) {
    if (src.trace) debug_print(text);
}

// Each vertex mode writes the same size: 12 bytes of position, 12 bytes that depend on the mode
// and 8 bytes of texture coordinates, 32 in all. A change to one case must keep its 12 bytes,
// since the copies in transform_copies step by a fixed vertex size.
static void write_vertex(const exec_source &src, int32_t j, exec_writer &w) {
    const polygon_data *m = src.model;
    const exec_range &r = src.range;
    int32_t vi = r.first_vertex + j;
    const polygon_vector &p = m->vertices[vi];
    float u = 0.0f, v = 0.0f;
    int32_t uv = r.first_uv + j;
    // range_valid does not check coordinates, so the bounds are tested here; a vertex without an
    // entry gets 0, 0.
    if (r.textured && m->uvs && uv >= 0 && uv < m->uv_count) {
        u = m->uvs[uv].u;
        v = m->uvs[uv].v;
    }
    uint32_t color = m->vertex_colors && vi < m->vertex_color_count ? m->vertex_colors[vi] : 0;
    const render_state *s = src.state;
    // With blending on, the state's alpha replaces the top byte of the vertex colour. An alpha of
    // 128 turns 0x00FF8040 into 0x80FF8040. The alpha is fixed at compile time, so a later change
    // needs a new compile to reach these vertices.
    if (s && (s->value & (1u << RS_BLEND)))
        color = (color & 0x00FFFFFFu) | (uint32_t(s->alpha) << 24);
    w.f32(p.x);
    w.f32(p.y);
    w.f32(p.z);
    switch (m->vertex_mode) {
    case 1: // lit
        // The lit vertex format has a reserved word before the colour. The last word is the
        // specular colour: black, with the top byte, which Direct3D reads as the fog factor, at
        // full, meaning no fog.
        w.u32(0);
        w.u32(color);
        w.u32(0xFF000000u);
        break;
    case 2: // transformed: reciprocal w
        w.f32(1.0f);
        w.u32(color);
        w.u32(0xFF000000u);
        break;
    default: {
        // A vertex without a normal gets a unit vector along x, so the lighting still has a normal
        // of length one.
        polygon_vector n = {1.0f, 0.0f, 0.0f};
        if (m->normals && vi < m->normal_count) n = m->normals[vi];
        w.f32(n.x);
        w.f32(n.y);
        w.f32(n.z);
        break;
    }
    }
    w.f32(u);
    w.f32(v);
}

// Reads the setting itself; in_mask tells whether that setting is to be written at all. Callers
// test the mask first, so a setting outside it keeps whatever the device already has.
static uint32_t bit_of(const render_state *s, int id) {
    return (s->value >> id) & 1u;
}

static bool in_mask(const render_state *s, int id) {
    return (s->mask >> id) & 1u;
}

// The render states of the state instruction, in their order; the count is returned.
static int32_t write_render_states(const exec_source &src, exec_writer &w, exec_layout *layout) {
    // The number of entries depends on the state's mask and value, not on where the writer points.
    // That is what lets the measuring walk and the writing walk agree on size and count.
    const render_state *s = src.state;
    int32_t n = 0;
    auto put = [&](uint32_t id, uint32_t value) {
        w.state(id, value);
        n++;
    };
    if (in_mask(s, RS_WIREFRAME))
        put(HOST_D3DRS_FILLMODE,
            bit_of(s, RS_WIREFRAME) ? HOST_D3DFILL_WIREFRAME : HOST_D3DFILL_SOLID);
    if (in_mask(s, RS_TEXTURE)) {
        // Handle 0 selects no texture. It is written when texturing is turned off and also when it
        // is on but the state has no texture.
        uint32_t handle = bit_of(s, RS_TEXTURE) && s->tex ? s->tex->handle : 0;
        // The offset is that of the value word, 4 bytes past the id, counted from the start of the
        // buffer. With 4 vertices, and wireframe and texture both in the mask, it is 128 for the
        // vertices, 4 for the instruction header, 8 for the fill mode and 4 for the id: 144.
        layout->texture_handle_offset = int32_t(w.pos + 4);
        put(HOST_D3DRS_TEXTUREHANDLE, handle);
    }
    if (in_mask(s, RS_DITHER)) put(HOST_D3DRS_DITHERENABLE, bit_of(s, RS_DITHER));
    if (in_mask(s, RS_BILINEAR)) {
        uint32_t f = bit_of(s, RS_BILINEAR) && !src.software_device ? HOST_D3DFILTER_LINEAR
                                                                    : HOST_D3DFILTER_NEAREST;
        put(HOST_D3DRS_TEXTUREMAG, f);
        put(HOST_D3DRS_TEXTUREMIN, f);
    }
    if (in_mask(s, RS_PERSPECTIVE)) put(HOST_D3DRS_TEXTUREPERSPECTIVE, bit_of(s, RS_PERSPECTIVE));
    // Turning culling off wins over the winding order. When the no-cull bit is clear, the cull
    // mode comes from RS_CULL_ORDER, and nothing is written if that is outside the mask.
    if (in_mask(s, RS_NO_CULL) && bit_of(s, RS_NO_CULL))
        put(HOST_D3DRS_CULLMODE, HOST_D3DCULL_NONE);
    else if (in_mask(s, RS_CULL_ORDER))
        put(HOST_D3DRS_CULLMODE, bit_of(s, RS_CULL_ORDER) ? HOST_D3DCULL_CW : HOST_D3DCULL_CCW);
    if (in_mask(s, RS_Z_TEST)) {
        put(HOST_D3DRS_ZENABLE, bit_of(s, RS_Z_TEST));
        put(HOST_D3DRS_ZFUNC, HOST_D3DCMP_LESSEQUAL);
        trace(src, "AFTER D3DRENDERSTATE_ZENABLE \n");
    }
    if (in_mask(s, RS_Z_WRITE)) put(HOST_D3DRS_ZWRITEENABLE, bit_of(s, RS_Z_WRITE));
    if (in_mask(s, RS_BLEND)) {
        // With blending off the factors are reset to one and zero, so the source colour simply
        // replaces the destination.
        uint32_t on = bit_of(s, RS_BLEND);
        put(HOST_D3DRS_ALPHABLENDENABLE, on);
        put(HOST_D3DRS_SRCBLEND, on ? s->src_blend : HOST_D3DBLEND_ONE);
        put(HOST_D3DRS_DESTBLEND, on ? s->dest_blend : HOST_D3DBLEND_ZERO);
        trace(src, "AFTER D3DRENDERSTATE_BLENDENABLE \n");
    }
    if (in_mask(s, RS_MODULATE)) put(HOST_D3DRS_TEXTUREMAPBLEND, HOST_D3DTBLEND_MODULATE);
    if (in_mask(s, RS_ALPHA_TEST)) {
        // When the test is off the compare function becomes "always pass"; the reference value is
        // written either way.
        uint32_t on = bit_of(s, RS_ALPHA_TEST);
        put(HOST_D3DRS_ALPHATESTENABLE, on);
        put(HOST_D3DRS_ALPHAFUNC, on ? HOST_D3DCMP_GREATER : HOST_D3DCMP_ALWAYS);
        put(HOST_D3DRS_ALPHAREF, s->alpha_ref);
    }
    if (in_mask(s, RS_ANTIALIAS)) put(HOST_D3DRS_ANTIALIAS, bit_of(s, RS_ANTIALIAS));
    if (in_mask(s, RS_FOG)) put(HOST_D3DRS_FOGENABLE, bit_of(s, RS_FOG));
    if (in_mask(s, RS_SPECULAR)) {
        put(HOST_D3DRS_SPECULARENABLE, bit_of(s, RS_SPECULAR));
        trace(src, "AFTER D3DRENDERSTATE_SPECULARENABLE \n");
    }
    if (in_mask(s, RS_SHADING)) {
        put(HOST_D3DRS_SHADEMODE, bit_of(s, RS_SHADING) ? s->shade_mode : HOST_D3DSHADE_FLAT);
        trace(src, "AFTER D3DRENDERSTATE_SHADEMODE \n");
    }
    return n;
}

// One walk over the layout. `sized` holds the counts of an earlier measuring walk, which
// the writing walk puts in the state headers.
static void walk_layout(const exec_source &src, uint8_t *out, const exec_layout *sized,
                        exec_layout *layout) {
    *layout = {};
    // -1 stands for "no texture handle written"; compile tests for an offset of zero or more
    // before it makes a pointer from it.
    layout->texture_handle_offset = -1;
    // The measuring walk writes into scratch; the writing walk into out, which holds the
    // measured size.
    std::vector<uint8_t> scratch;
    // Output goes to the caller's memory only when both the memory and the measured counts are
    // given. The writer is given the measured size as its length, so sized must come from a walk
    // over the same source.
    exec_writer w = out && sized ? exec_writer(out, sized->vertex_bytes + sized->instruction_bytes)
                                 : exec_writer(&scratch);
    const polygon_data *m = src.model;
    const exec_range &r = src.range;
    if (m) {
        // Vertices come first, so they start at offset 0 and the instructions start at
        // vertex_bytes.
        for (int32_t j = 0; j < r.vertex_count; j++)
            write_vertex(src, j, w);
        layout->vertex_count = r.vertex_count;
    }
    layout->vertex_bytes = uint32_t(w.pos);
    trace(src, "AFTER VERTEX LIST \n");

    const render_state *s = src.state;
    // A state whose compile flag is clear adds neither render states nor light states to the
    // buffer.
    if (s && s->compile) {
        // The header comes before its entries, whose number is known only once they are written.
        // The measuring walk therefore writes 0 here and the writing walk the measured number; the
        // header is the same size in both cases.
        w.op(HOST_D3DOP_STATERENDER, HOST_EXEC_STATE_SIZE,
             sized ? uint32_t(sized->render_states) : 0);
        trace(src, "AFTER D3DOP_STATERENDER \n");
        layout->render_states = write_render_states(src, w, layout);
        // Material and ambient are light states and need an instruction of their own. It holds
        // exactly two entries, so light_states must change with any entry added here.
        if (in_mask(s, RS_MATERIAL)) {
            w.op(HOST_D3DOP_STATELIGHT, HOST_EXEC_STATE_SIZE,
                 sized ? uint32_t(sized->light_states) : 0);
            trace(src, "AFTER D3DOP_STATELIGHT \n");
            // The handle is read through a pointer at compile time; 0, for no material, is used
            // when the bit is clear or there is no pointer.
            uint32_t material =
                bit_of(s, RS_MATERIAL) && s->material_handle ? *s->material_handle : 0;
            w.state(HOST_D3DLIGHTSTATE_MATERIAL, material);
            w.state(HOST_D3DLIGHTSTATE_AMBIENT, s->ambient);
            layout->light_states = 2;
            trace(src, "AFTER D3DLIGHTSTATE_MATERIAL, D3DLIGHTSTATE_AMBIENT\n");
        }
    }
    trace(src, "AFTER INSTRUCTION LIST \n");

    // The buffer names matrices by handle and does not hold their values, so drawing code can give
    // the set a new world matrix without compiling the buffer again.
    if (const matrix_set *set = src.set) {
        const uint32_t handles[3] = {set->world_handle, set->view_handle, set->projection_handle};
        // The world, view and projection codes of Direct3D follow one another, so k serves both as
        // the index and as the step from the world code. A handle of 0 leaves out that transform.
        for (uint32_t k = 0; k < 3; k++) {
            if (!handles[k]) continue;
            w.op(HOST_D3DOP_STATETRANSFORM, HOST_EXEC_STATE_SIZE, 1);
            w.state(HOST_D3DTRANSFORMSTATE_WORLD + k, handles[k]);
        }
    }
    trace(src, "AFTER TRANSFORM \n");

    if (m) {
        trace(src, "STARTING PROCESS VERTICES \n");
        // Untransformed vertices with normals are transformed and lit, mode 1 vertices carry their
        // colour and are only transformed, and mode 2 vertices are copied as they stand. This
        // choice must match the vertex layout that write_vertex used.
        uint32_t flags = HOST_D3DPROCESSVERTICES_TRANSFORMLIGHT;
        if (m->vertex_mode == 1) flags = HOST_D3DPROCESSVERTICES_TRANSFORM;
        if (m->vertex_mode == 2) flags = HOST_D3DPROCESSVERTICES_COPY;
        w.op(HOST_D3DOP_PROCESSVERTICES, HOST_EXEC_PROCESS_SIZE, 1);
        const host_d3d_process_vertices process = {flags, 0, 0, uint32_t(r.vertex_count), 0};
        io_fields(w, process);
        trace(src, "AFTER PROCESS VERTICES \n");

        // An empty triangle instruction is just a 4-byte header, used here as padding. Without
        // states or matrices the process instruction takes 4 + 16 = 20 bytes after the vertices,
        // so the padding moves the next header to 24. Positions count from the end of the
        // vertices, so both walks pad alike.
        if ((w.pos - layout->vertex_bytes) % 8 != 0)
            w.op(HOST_D3DOP_TRIANGLE, HOST_EXEC_TRIANGLE_SIZE, 0);
        w.op(HOST_D3DOP_TRIANGLE, HOST_EXEC_TRIANGLE_SIZE, uint32_t(r.polygon_count));
        for (int32_t p = 0; p < r.polygon_count; p++) {
            const polygon_record &poly = m->polygons[r.first_polygon + p];
            const host_d3d_triangle t = {{poly.vertex[0], poly.vertex[1], poly.vertex[2]},
                                         uint16_t(HOST_D3DTRIFLAG_EDGEENABLETRIANGLE)};
            io_fields(w, t);
        }
        trace(src, "AFTER TRIANGLE LIST \n");
    }
    // The exit instruction ends the list and is counted in instruction_bytes, so even a source
    // without model, state and matrices gives a valid short buffer.
    w.op(HOST_D3DOP_EXIT, 0, 0);
    trace(src, "AFTER D3DOP_EXIT \n");
    layout->instruction_bytes = uint32_t(w.pos) - layout->vertex_bytes;
}

static bool source_of(matrix_set *set, render_state *state, polygon_group *record,
                      polygon_data *model, app_record *app, exec_source *src) {
    *src = {set, state, model, {}, app ? app->software_device : 0, 0};
    // No model is a valid case: the range stays empty and the buffer carries just states and
    // matrices, as a buffer that only sets state needs.
    if (!model) return true;
    range_of(record, model, &src->range);
    return range_valid(model, src->range);
}

int32_t d3d1_buffer_layout(matrix_set *set, render_state *state, polygon_group *record,
                           polygon_data *model, uint8_t *out, exec_layout *layout,
                           app_record *app) {
    // Callers interested only in the size may pass a null layout.
    exec_layout local;
    if (!layout) layout = &local;
    exec_source src;
    if (!source_of(set, state, record, model, app, &src)) {
        debug_print("ERROR: EXECUTION BUFFER VERTEX GROUP OUT OF RANGE \n");
        return -1;
    }
    exec_layout sized;
    // Measuring is done even when out is given, since the writing walk needs the counts for its
    // headers. The caller must have made out at least as large as the size returned by a call with
    // a null out and the same arguments.
    walk_layout(src, nullptr, nullptr, &sized);
    if (!out) {
        *layout = sized;
    } else {
        walk_layout(src, out, &sized, layout);
    }
    return int32_t(layout->vertex_bytes + layout->instruction_bytes);
}

// ---- slots 16 and 17

int d3d1_group_buffers_alloc(render_group *group) {
    if (!group || group->group_count <= 0) return 0;
    size_t n = size_t(group->group_count);
    // The slots start out null, which execute takes as "nothing to draw" and compile as "nothing
    // to release".
    group->d3d1_buffers = static_cast<void **>(mem_calloc(n, sizeof(void *), SRC, __LINE__));
    group->d3d1_spare = static_cast<void **>(mem_calloc(n, sizeof(void *), SRC, __LINE__));
    return group->d3d1_buffers && group->d3d1_spare ? 1 : 0;
}

namespace {
// The compile runs with both debug outputs off; failures are still reported, with the
// outputs back at the saved log flag for the line.
struct quiet_outputs {
    app_record *app;
    // The log flag read before the outputs were switched off; it is what each report puts back for
    // the length of one line.
    int saved;
    void report(const char *text) {
        app_set_debug_output(saved, app);
        debug_print(text);
        app_set_debug_output(0, app);
    }
    // Success changes nothing. On failure the outputs are back on just while dx_check reports,
    // then off again, so the caller can go on to clean up in silence.
    bool check(uint32_t code, int line) {
        if (code == HOST_DD_OK) return true;
        app_set_debug_output(saved, app);
        dx_check(code, SRC, line);
        app_set_debug_output(0, app);
        return false;
    }
};
} // namespace

// ---- the transform description

// The model's word at offset 120, zero when a model is created, asks for copies of a lit
// model's vertices that the viewport can transform.
static bool wants_transform_copies(const polygon_data *model) {
    return model && model->vertex_mode == 1 && model->zero_word != 0;
}

void d3d1_transform_free(host_d3d_transform_data *t) {
    // Accepts null and a description whose arrays are partly or wholly missing. Everything is
    // cleared afterwards, so calling it again frees nothing twice.
    if (!t) return;
    if (t->in) mem_free(t->in, SRC, __LINE__);
    if (t->out) mem_free(t->out, SRC, __LINE__);
    if (t->hout) mem_free(t->hout, SRC, __LINE__);
    *t = {};
}

// The description of the vertices just written: they are copied into the input array;
// the output and homogeneous arrays receive what the viewport makes of them. The render
// group has one description: each compile replaces (and frees) the one before.
static int transform_copies(const uint8_t *vertices, int32_t count, host_d3d_transform_data *t) {
    // The old description goes before the count is tested, so a group without vertices ends with a
    // cleared one and still counts as success.
    d3d1_transform_free(t);
    if (count <= 0) return 1;
    size_t n = size_t(count);
    void *in = mem_calloc(count, HOST_EXEC_VERTEX_SIZE, SRC, __LINE__);
    void *out = mem_calloc(count, HOST_EXEC_VERTEX_SIZE, SRC, __LINE__);
    void *hout = mem_calloc(count, int32_t(sizeof(host_d3d_hvertex)), SRC, __LINE__);
    // Whatever was allocated is given back, and t stays cleared by the call above, so it does not
    // point at half a set of arrays.
    if (!in || !out || !hout) {
        if (in) mem_free(in, SRC, __LINE__);
        if (out) mem_free(out, SRC, __LINE__);
        if (hout) mem_free(hout, SRC, __LINE__);
        return 0;
    }
    // Reads straight from the execute buffer's memory, so the caller must still hold the lock.
    memcpy(in, vertices, n * HOST_EXEC_VERTEX_SIZE);
    t->size = HOST_D3DTRANSFORMDATA_SIZE;
    t->in = in;
    t->in_size = HOST_EXEC_VERTEX_SIZE;
    t->out = out;
    t->out_size = HOST_EXEC_VERTEX_SIZE;
    t->hout = static_cast<host_d3d_hvertex *>(hout);
    t->clip = HOST_D3DCLIP_ALL;
    return 1;
}

static int compile(int index, exec_source &src, render_state *state, render_group *group,
                   quiet_outputs &q) {
    // Measures, creates a buffer of that size, locks and fills it, unlocks it and tells the device
    // where its parts lie. The new buffer enters the group's slot as the last step, so after a
    // failure the slot still holds the previous buffer.
    app_record *app = q.app;
    exec_layout sized;
    walk_layout(src, nullptr, nullptr, &sized);
    uint32_t size = sized.vertex_bytes + sized.instruction_bytes;
    debug_printf("EXECUTE BUFFER COMPILE SIZE %d. \n", int(size));
    debug_printf("RENDER STATES %d. \n", int(sized.render_states));
    debug_printf("LIGHT STATES  %d. \n", int(sized.light_states));

    // The flags name the size as the one valid field; the data pointer comes later, from the lock.
    host_d3d_execute_buffer_desc desc = {HOST_EXEC_DESC_SIZE, HOST_D3DDEB_BUFSIZE, 0, size,
                                         nullptr};
    host_exec_buffer *buffer = nullptr;
    if (!q.check(host_device_create_execute_buffer(app->d3d_device, &desc, &buffer), __LINE__))
        return 0;
    debug_printf("EXECUTE BUFFER OBJECT %p \n", static_cast<void *>(buffer));
    host_d3d_execute_buffer_desc locked = {HOST_EXEC_DESC_SIZE, 0, 0, 0, nullptr};
    if (!q.check(host_exec_buffer_lock(buffer, &locked), __LINE__)) {
        host_release(buffer);
        return 0;
    }
    debug_printf("EXECUTE BUFFER POINTER %p  SIZE %d. \n", locked.data, int(locked.buffer_size));
    // For failures while the buffer is locked: it must be unlocked before it is released. The
    // error paths after the unlock release it directly.
    auto fail = [&](void) {
        host_exec_buffer_unlock(buffer);
        host_release(buffer);
        return 0;
    };
    if (!locked.data) {
        q.report("ERROR: INVALID EXECUTION BUFFER DATA POINTER. \n");
        return fail();
    }
    // The device may hand out more room than was asked for; only less is an error.
    if (locked.buffer_size < size) {
        char text[128];
        snprintf(text, sizeof text,
                 "ERROR: EXECUTION BUFFER COMPILE SIZE %d != COMPILE DATA SIZE %d \n", int(size),
                 int(locked.buffer_size));
        q.report(text);
        return fail();
    }
    auto *bytes = static_cast<uint8_t *>(locked.data);
    exec_layout written;
    // Tracing is on for this walk alone, so the trace lines appear once per compile rather than
    // twice.
    src.trace = 1;
    walk_layout(src, bytes, &sized, &written);
    src.trace = 0;
    uint32_t got = written.vertex_bytes + written.instruction_bytes;
    // The instruction headers and the buffer size come from the measuring walk, so a different
    // total means that they no longer describe what was written.
    if (got != size) {
        char text[128];
        snprintf(text, sizeof text,
                 "ERROR: EXECUTION BUFFER COMPILE SIZE %d != COMPILE DATA SIZE %d \n", int(size),
                 int(got));
        q.report(text);
        return fail();
    }
    // A count that differs while the total agrees is reported but does not stop the compile.
    if (written.light_states != sized.light_states) q.report("TOTAL LIGHT STATES ERROR \n");
    if (written.render_states != sized.render_states) q.report("TOTAL RENDER STATES ERROR \n");
    // This has to come before the unlock, because the copies are read through bytes.
    if (wants_transform_copies(src.model) &&
        !transform_copies(bytes, written.vertex_count, &group->transform))
        return fail();
    debug_print("AFTER DATA COMPILE \n");
    // The state keeps the address of the texture handle's value inside the buffer, or null when
    // the compile wrote none.
    if (state)
        state->handle_slot =
            written.texture_handle_offset >= 0
                ? reinterpret_cast<uint32_t *>(bytes + written.texture_handle_offset)
                : nullptr;
    if (!q.check(host_exec_buffer_unlock(buffer), __LINE__)) {
        host_release(buffer);
        return 0;
    }
    debug_print("AFTER UNLOCK \n");
    // The vertex offset stays 0 and the instructions begin where the vertices end: with 4 vertices
    // of 32 bytes, at 128.
    host_d3d_execute_data data = {};
    data.size = HOST_EXEC_DATA_SIZE;
    data.vertex_count = uint32_t(written.vertex_count);
    data.instruction_offset = written.vertex_bytes;
    data.instruction_length = written.instruction_bytes;
    if (!q.check(host_exec_buffer_set_data(buffer, &data), __LINE__)) {
        host_release(buffer);
        return 0;
    }
    // The previous buffer is released only now that its replacement is complete.
    if (group->d3d1_buffers[index]) host_release(group->d3d1_buffers[index]);
    group->d3d1_buffers[index] = buffer;
    debug_print("EXECUTE BUFFER CREATED AND SET \n");
    return 1;
}

int d3d1_group_compile(int index, matrix_set *set, render_state *state, polygon_group *record,
                       polygon_data *model, render_group *group, app_record *app) {
    // The slots must have been allocated by d3d1_group_buffers_alloc, and index must lie within
    // the group's count.
    if (!group || !app || !group->d3d1_buffers || index < 0 || index >= group->group_count)
        return 0;
    // The flag has to be read before the next line sets the outputs to 0, or there would be
    // nothing to restore.
    quiet_outputs q = {app, app_get_log_flag(app)};
    app_set_debug_output(0, app);
    exec_source src;
    int ok = 0;
    if (!source_of(set, state, record, model, app, &src))
        q.report("ERROR: EXECUTION BUFFER VERTEX GROUP OUT OF RANGE \n");
    else if (!app->d3d_device)
        q.report("ERROR: NO DIRECT3D DEVICE FOR EXECUTION BUFFER \n");
    else
        ok = compile(index, src, state, group, q);
    // No path returns between switching the outputs off and this line, so the saved setting comes
    // back after failures too.
    app_set_debug_output(q.saved, app);
    return ok;
}

// ---- drawing the registered groups

static int64_t cycles_since(const cycle_count &start) {
    cycle_count now, delta;
    cycle_count_read(&now);
    cycle_count_sub(&now, &start, &delta);
    // Joins the two 32-bit halves: high 1 and low 5 give 4294967301. The low half is widened as an
    // unsigned value, so its top bit does not spread into the high half.
    return int64_t((uint64_t(uint32_t(delta.high)) << 32) | delta.low);
}

// ---- pre-transformed triangles on the first device

// The first device has no DrawIndexedPrimitive: a batch's pre-transformed triangles go
// through an execute buffer of their own that copies the vertices, sets the batch's
// render states and lists the triangles, executed once and released.
void d3d1_draw_tl_triangles(const render_state *state, const void *vertices, int32_t vertex_count,
                            const uint16_t *indices, int32_t index_count, int clip,
                            app_record *app) {
    if (!app || !app->d3d_device || !app->d3d_viewport || !vertices || !indices) return;
    // Indices that do not fill a triangle are dropped: 7 indices give 2 triangles.
    const int32_t triangles = index_count / 3;
    if (vertex_count <= 0 || vertex_count > 65536 || triangles <= 0 || triangles > 65535) return;
    // Checked before anything is created, so one bad index refuses the whole batch and leaves
    // nothing to clean up.
    for (int32_t k = 0; k < triangles * 3; k++)
        if (indices[k] >= vertex_count) {
            debug_print("ERROR: TRIANGLE INDEX OUTSIDE ITS VERTICES \n");
            return;
        }
    std::vector<uint8_t> bytes;
    exec_writer w(&bytes);
    w.bytes(vertices, size_t(vertex_count) * HOST_EXEC_VERTEX_SIZE);
    const uint32_t vertex_bytes = uint32_t(w.pos);
    if (state) {
        // A source without matrices and model, since write_render_states reads only the state, the
        // device kind and the trace flag.
        exec_source src = {nullptr, state, nullptr, {}, app->software_device, 0};
        // The states go to a side buffer first, so their number is known when the header is
        // written and no measuring walk is needed.
        std::vector<uint8_t> states;
        exec_writer sw(&states);
        // The handle offset recorded here counts from the side buffer, not from the execute
        // buffer, so it is not used.
        exec_layout unused = {};
        int32_t n = write_render_states(src, sw, &unused);
        // The page's colour key, as the second device sets it with the texture.
        if (in_mask(state, RS_TEXTURE) && bit_of(state, RS_TEXTURE) && state->tex) {
            // The texture's own colour key is the default. With per-page flags and a current page,
            // the low bit of that page's flag decides instead, and a page past the palette count
            // gives 0: page 3 of a texture with 2 palettes is drawn without a key.
            const texture *tex = state->tex;
            const tex_palette *p = tex->palette;
            uint32_t key = tex->data && tex->data->color_key ? 1 : 0;
            if (p && p->page_flags_present && p->page_flags && tex->current_page >= 0)
                key = tex->data && tex->current_page >= tex->data->palette_count
                          ? 0
                          : p->page_flags[tex->current_page] & 1u;
            sw.state(HOST_D3DRS_COLORKEYENABLE, key);
            n++;
        }
        w.op(HOST_D3DOP_STATERENDER, HOST_EXEC_STATE_SIZE, uint32_t(n));
        w.bytes(states.data(), states.size());
    }
    w.op(HOST_D3DOP_PROCESSVERTICES, HOST_EXEC_PROCESS_SIZE, 1);
    // The vertices are already in screen space, so the device copies them without transform or
    // lighting.
    const host_d3d_process_vertices process = {HOST_D3DPROCESSVERTICES_COPY, 0, 0,
                                               uint32_t(vertex_count), 0};
    io_fields(w, process);
    // The same padding rule as in walk_layout, also counted from the end of the vertices.
    if ((w.pos - vertex_bytes) % 8 != 0) w.op(HOST_D3DOP_TRIANGLE, HOST_EXEC_TRIANGLE_SIZE, 0);
    w.op(HOST_D3DOP_TRIANGLE, HOST_EXEC_TRIANGLE_SIZE, uint32_t(triangles));
    for (int32_t t = 0; t < triangles; t++) {
        const host_d3d_triangle tri = {{indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]},
                                       uint16_t(HOST_D3DTRIFLAG_EDGEENABLETRIANGLE)};
        io_fields(w, tri);
    }
    w.op(HOST_D3DOP_EXIT, 0, 0);
    const uint32_t size = uint32_t(w.pos);

    host_d3d_execute_buffer_desc desc = {HOST_EXEC_DESC_SIZE, HOST_D3DDEB_BUFSIZE, 0, size,
                                         nullptr};
    host_exec_buffer *buffer = nullptr;
    if (!dx_check(host_device_create_execute_buffer(app->d3d_device, &desc, &buffer), SRC,
                  __LINE__))
        return;
    host_d3d_execute_buffer_desc locked = {HOST_EXEC_DESC_SIZE, 0, 0, 0, nullptr};
    bool ok = dx_check(host_exec_buffer_lock(buffer, &locked), SRC, __LINE__) != 0;
    if (ok) {
        ok = locked.data && locked.buffer_size >= size;
        if (ok) memcpy(locked.data, bytes.data(), size);
        // The unlock stands first in the expression so that it runs even when the data pointer was
        // missing or the buffer too small; the earlier failure is still kept in ok.
        ok = dx_check(host_exec_buffer_unlock(buffer), SRC, __LINE__) && ok;
    }
    host_d3d_execute_data data = {};
    data.size = HOST_EXEC_DATA_SIZE;
    data.vertex_count = uint32_t(vertex_count);
    data.instruction_offset = vertex_bytes;
    data.instruction_length = size - vertex_bytes;
    if (ok) ok = dx_check(host_exec_buffer_set_data(buffer, &data), SRC, __LINE__) != 0;
    if (ok) {
        // Only the execute call is timed; building and filling the buffer is left out of
        // draw_cycles.
        cycle_count start;
        cycle_count_read(&start);
        const uint32_t flags = clip ? HOST_D3DEXECUTE_CLIPPED : HOST_D3DEXECUTE_UNCLIPPED;
        dx_check(host_device_execute(app->d3d_device, buffer, app->d3d_viewport, flags), SRC,
                 __LINE__);
        if (app->stats) app->stats->draw_cycles += cycles_since(start);
    }
    // Reached on success and on each failure after the creation, so the buffer lives no longer
    // than this call.
    host_release(buffer);
}

// Pass 0 takes the vertex groups without modulate and blending, pass 1 those with
// either; a vertex group without a render_state takes part in both.
static bool in_pass(int pass, const render_state *s) {
    if (!s) return true;
    // One of the two bits is enough: a modulated vertex group without blending also waits for pass
    // 1. A pass number other than 0 and 1 takes just the groups without a state.
    bool semi = (s->value & ((1u << RS_MODULATE) | (1u << RS_BLEND))) != 0;
    return pass == 0 ? !semi : pass == 1 ? semi : false;
}

static render_state *group_state(int i, render_group *g) {
    // Null tells the callers that this vertex group has no state of its own, which in_pass and
    // texture_ready both accept.
    return g->use_states && g->states ? &g->states[i] : nullptr;
}

// A lost texture is restored; false when that fails.
static bool texture_ready(render_state *s) {
    // With no texture, or none in video memory, there is nothing to lose and the state counts as
    // ready.
    if (!s || !s->tex || !s->tex->video_surface) return true;
    if (host_surface_is_lost(s->tex->video_surface) != HOST_DDERR_SURFACELOST) return true;
    // The result replaces the state's pointer, so after a failed restore the state has no texture
    // and the caller stops drawing this group.
    s->tex = tex_restore(s->tex);
    return s->tex != nullptr;
}

static void count_group(const render_group *g, int i, int times, app_record *app) {
    frame_stats *st = app->stats;
    const polygon_data *m = g->model;
    if (!st || !m) return;
    // For a model with groups the record's numbers are multiplied: a group of 12 polygons drawn
    // for 5 instances adds 5 groups and 60 primitives. A model without groups adds its whole
    // counts, and only for a single drawing.
    if (m->groups && m->group_count > 0) {
        if (i >= m->group_count) return;
        const polygon_group &r = m->groups[i];
        st->groups += times;
        st->prims += r.polygon_count * times;
        st->vertices += r.vertex_count * times;
    } else if (times == 1) {
        st->prims += m->polygon_count;
        st->vertices += m->vertex_count;
    }
}

static bool instances_current(const render_group *g) {
    const instance_head &h = g->instances;
    // The head remembers the list's generation from when it was filled; once the list has moved
    // on, the instances in it are out of date.
    return h.list && h.generation == h.list->generation;
}

static float_matrix *instance_world(const render_group *g, draw_instance *inst,
                                    float_matrix *scratch, app_record *app) {
    // Mode 1 uses the instance's matrix directly, mode 2 its product with the application's
    // scratch matrix. The product lives in the caller's scratch, which must outlast the use of the
    // result. Any other mode returns null, and the caller then sets no new world matrix.
    switch (g->instances.matrix_mode) {
    case 1:
        return &inst->matrix;
    case 2:
        mat_mul43(&inst->matrix, &app->scratch_matrix, scratch);
        return scratch;
    default:
        return nullptr;
    }
}

static void execute(render_group *g, int i, app_record *app) {
    // An empty slot is skipped quietly, as after a failed first compile. The index is not checked
    // here, so callers must keep it below group_count.
    void *buffer = g->d3d1_buffers ? g->d3d1_buffers[i] : nullptr;
    if (!buffer) return;
    cycle_count start;
    cycle_count_read(&start);
    uint32_t flags = g->clip ? HOST_D3DEXECUTE_CLIPPED : HOST_D3DEXECUTE_UNCLIPPED;
    dx_check(host_device_execute(app->d3d_device, static_cast<host_exec_buffer *>(buffer),
                                 app->d3d_viewport, flags),
             SRC, __LINE__);
    if (app->stats) app->stats->draw_cycles += cycles_since(start);
}

static void set_specular(const render_group *g, app_record *app) {
    // Specular follows bit 1 of the light set's flags and is off without a light set. The
    // registered drawing sets it once per render group, before any of that group's vertex groups.
    int on = g->light_set && (g->light_set->flags & 2u) ? 1 : 0;
    gfx_set_render_state(RS_SPECULAR, on, app);
}

void d3d1_draw_registered(int pass, list_record *list, app_record *app) {
    if (!app || !list || !app->d3d_device || !app->d3d_viewport) return;
    for (list_node *n = list->head; n; n = n->next) {
        auto *g = static_cast<render_group *>(n->item);
        if (!g || !g->enabled) continue;
        set_specular(g, app);
        for (int i = 0; i < g->group_count; i++) {
            render_state *s = group_state(i, g);
            if (!in_pass(pass, s)) continue;
            // Ends this render group but not the list: the loop goes on with the next registered
            // group.
            if (!texture_ready(s)) break;
            if (!g->instances.active) {
                count_group(g, i, 1, app);
                execute(g, i, app);
                continue;
            }
            if (!instances_current(g) || !g->instances.first) continue;
            int type = g->instances.first->type;
            if (type != INSTANCE_MATRIX && type != INSTANCE_PRIM) continue;
            // Primitive instances are not counted here; for matrix instances the whole list is
            // counted at once, before the drawing.
            if (type == INSTANCE_MATRIX) count_group(g, i, g->instances.count, app);
            for (draw_instance *inst = g->instances.first; inst; inst = inst->next) {
                // The primitive must be written before the execute below, and executed before the
                // next one is written, because they share slot 0 of the batch.
                if (type == INSTANCE_PRIM)
                    prim_batch_write_prim(0, s, static_cast<prim_record *>(inst->data));
                float_matrix scratch;
                float_matrix *world = instance_world(g, inst, &scratch, app);
                if (world) gfx_set_matrix(0, world, g->matrices, app);
                execute(g, i, app);
            }
        }
    }
}

// ---- drawing render groups on the first device

// A world matrix given to the group's set through slot 18; the set must hold its own
// matrix, since slot 18 adopts the matrix it is handed when the set has none.
static void set_world(const float_matrix *world, matrix_set *m, app_record *app) {
    // A null world does nothing, so the set keeps the matrix it had.
    if (world && m && m->world) gfx_set_matrix(0, const_cast<float_matrix *>(world), m, app);
}

void d3d1_draw_group(render_group *g, app_record *app) {
    if (!g || !app || !app->d3d_device || !app->d3d_viewport || !g->enabled) return;
    matrix_set *m = g->matrices;
    polygon_data *model = g->model;
    // Without a model there is nothing to count, and the null pointer is passed on in place of the
    // statistics.
    frame_stats *stats = model ? app->stats : nullptr;
    instance_head &head = g->instances;
    const bool instanced = head.active != 0;
    const bool current = instances_current(g);
    for (int i = 0; i < g->group_count; i++) {
        // The buffer holds the states: nothing is applied, nothing is sorted.
        render_state *s = group_state(i, g);
        polygon_group *record =
            model && model->groups && i < model->group_count ? &model->groups[i] : nullptr;
        bool deferred = false;
        if (s) {
            // The same test as in in_pass, but here a blended or modulated vertex group is not
            // skipped in render pass 0: it goes to the draw list for later.
            bool semi = (s->value & ((1u << RS_MODULATE) | (1u << RS_BLEND))) != 0;
            // Passes 1 and 3 draw at once, blended or not. Other nonzero passes skip vertex groups
            // that have a state, while those without one are drawn in any pass.
            if (app->render_pass == 0)
                deferred = semi;
            else if (app->render_pass != 1 && app->render_pass != 3)
                continue;
        }
        // Gives up the rest of this render group; vertex groups before this one have already been
        // drawn or deferred.
        if (!texture_ready(s)) return;
        if (!instanced) {
            stats_count_group(record, model, 1, stats);
            if (deferred)
                draw_list_defer_group(i, g, s, app);
            else
                execute(g, i, app);
            continue;
        }
        // Instances of an earlier frame are never drawn.
        if (!current || !head.first) continue;
        // The first instance's type decides for the whole list, so a list must not mix matrices
        // and primitives.
        int type = head.first->type;
        if (type != INSTANCE_MATRIX && type != INSTANCE_PRIM) continue;
        stats_count_group(record, nullptr, head.count, stats);
        for (draw_instance *inst = head.first; inst; inst = inst->next) {
            // A matrix instance can wait, since the entry is made from the instance itself and the
            // shared buffer stays as it is.
            if (type == INSTANCE_MATRIX && deferred) {
                draw_list_defer_instance(i, g, s, inst, app);
                continue;
            }
            // Each primitive is written into the same vertices, so none can wait for
            // the draw list.
            if (type == INSTANCE_PRIM) {
                auto *prim = static_cast<prim_record *>(inst->data);
                if (!prim) continue;
                prim_batch_write_prim(0, s, prim);
            }
            float_matrix scratch;
            // The new world matrix must be set before the execute, because the buffer refers to
            // the set's matrix by handle.
            set_world(instance_world_matrix(g, inst, &scratch, app), m, app);
            execute(g, i, app);
        }
    }
}

void d3d1_draw_entry(draw_entry *entry, app_record *app) {
    if (!entry || !app || !app->d3d_device || !app->d3d_viewport) return;
    render_group *g = entry->group;
    // The entry was made earlier, so its group and index are checked again before they pick a
    // buffer.
    if (!g || !g->d3d1_buffers || entry->group_index < 0 || entry->group_index >= g->group_count)
        return;
    // The entry's own matrix is set first and the second one after it, so when both are present
    // the second is in force for the drawing.
    if (entry->own_matrix) set_world(&entry->matrix, g->matrices, app);
    if (entry->has_second) set_world(entry->second_matrix, g->matrices, app);
    if (!texture_ready(entry->state)) return;
    execute(g, entry->group_index, app);
}

void d3d1_execute_states(render_group *group, app_record *app) {
    if (!group || !app || !app->d3d_device || !app->d3d_viewport || !group->d3d1_buffers) return;
    // Outside a scene the device executes nothing; the state waits for its next set.
    if (!d3d_scene_open(app)) return;
    // Runs the whole group in index order, with no pass test and no texture check.
    for (int i = 0; i < group->group_count; i++)
        execute(group, i, app);
}

static void set_transform(uint32_t kind, const float_matrix *m, app_record *app) {
    // A null matrix leaves the device's current transform in place.
    if (m) dx_check(host_device_set_transform(app->d3d_device2, kind, m), SRC, __LINE__);
}

void d3d2_draw_registered(int pass, list_record *list, app_record *app) {
    if (!app || !list || !app->d3d_device2) return;
    for (list_node *n = list->head; n; n = n->next) {
        auto *g = static_cast<render_group *>(n->item);
        if (!g || !g->enabled) continue;
        set_specular(g, app);
        matrix_set *m = g->matrices;
        for (int i = 0; i < g->group_count; i++) {
            render_state *s = group_state(i, g);
            if (!in_pass(pass, s)) continue;
            if (!texture_ready(s)) break;
            // Vertex arrays hold no states, unlike execute buffers, so the state is applied to the
            // device before each vertex group.
            gfx_apply_render_state_masked(s, app);
            // The handle serves just as a sign that the matrix is in use; the second device is
            // given the matrix itself.
            if (m && m->view_handle) set_transform(HOST_D3DTRANSFORMSTATE_VIEW, m->view, app);
            if (m && m->projection_handle)
                set_transform(HOST_D3DTRANSFORMSTATE_PROJECTION, m->projection, app);
            vertex_array *a = g->arrays ? g->arrays[i] : nullptr;
            // Draws the vertex group once per call. With a null world, or a set without a world
            // handle, the world transform already on the device stays, which is what instances
            // with no matrix mode rely on.
            auto draw = [&](const float_matrix *world) {
                if (!a) return;
                if (world && m && m->world_handle)
                    set_transform(HOST_D3DTRANSFORMSTATE_WORLD, world, app);
                d3d2_draw_array(a, g, app);
            };
            if (!g->instances.active) {
                count_group(g, i, 1, app);
                draw(m ? m->world : nullptr);
                continue;
            }
            if (!instances_current(g) || !g->instances.first) continue;
            int type = g->instances.first->type;
            if (type != INSTANCE_MATRIX && type != INSTANCE_PRIM) continue;
            if (type == INSTANCE_MATRIX) count_group(g, i, g->instances.count, app);
            for (draw_instance *inst = g->instances.first; inst; inst = inst->next) {
                // Write, then draw, one primitive at a time: the following one reuses the same
                // place in the batch.
                if (type == INSTANCE_PRIM)
                    prim_batch_write_prim(0, s, static_cast<prim_record *>(inst->data));
                float_matrix scratch;
                draw(instance_world(g, inst, &scratch, app));
            }
        }
    }
}

static void camera_enable(int opaque, app_record *app) {
    // The two cameras are switched in opposition, slot 0 for the opaque pass and slot 1 for the
    // blended one; an empty slot is skipped.
    if (app->render_camera[0]) app->render_camera[0]->enabled = opaque ? 1 : 0;
    if (app->render_camera[1]) app->render_camera[1]->enabled = opaque ? 0 : 1;
}

static void run_passes(int which, void (*draw)(int, list_record *, app_record *), app_record *app) {
    // 0 and 1 choose a single pass and 5 runs both. The opaque pass must come first, because
    // blending mixes with the colours already in the target.
    if (which == 0 || which == 5) {
        camera_enable(1, app);
        draw(0, app->group_list, app);
    }
    if (which == 1 || which == 5) {
        camera_enable(0, app);
        draw(1, app->group_list, app);
    }
}

void draw_registered_groups(int which, app_record *app) {
    // The first device is required in both flavours; the second is tested further down, where it
    // is used.
    if (!app || app->minimised || !app->d3d_device) return;
    cycle_count start;
    cycle_count_read(&start);
    // A restored depth buffer holds nothing worth drawing over this frame.
    if (app->zbuffer && host_surface_is_lost(app->zbuffer) == HOST_DDERR_SURFACELOST &&
        host_surface_restore(app->zbuffer) == HOST_DD_OK)
        return;
    if (app->d3d2) {
        host_d3d_device *dev = app->d3d_device2;
        if (!dev) return;
        // The target is chosen before the scene is opened, so that both passes draw into it.
        d3d2_set_target(0, 1, app->surfaces[1], app->d3d_viewport2, app);
        // The scene is closed only if it was opened; after a failed begin neither the passes nor
        // the end call run.
        if (dx_check(host_device_begin_scene(dev), SRC, __LINE__)) {
            run_passes(which, d3d2_draw_registered, app);
            dx_check(host_device_end_scene(dev), SRC, __LINE__);
        }
    } else if (dx_check(host_device_begin_scene(app->d3d_device), SRC, __LINE__)) {
        run_passes(which, d3d1_draw_registered, app);
        dx_check(host_device_end_scene(app->d3d_device), SRC, __LINE__);
    }
    // Assigned rather than added, unlike draw_cycles: it holds the time of the latest call, both
    // passes included.
    if (app->stats) app->stats->group_list_cycles = cycles_since(start);
}

void d3d_end_frame_flush(app_record *app) {
    // 5 asks run_passes for both passes, opaque and then blended, within one scene.
    draw_registered_groups(5, app);
}
