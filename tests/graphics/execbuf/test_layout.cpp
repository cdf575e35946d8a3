// The execute-buffer layout of one vertex group: vertices by vertex mode, the render
// states in their order, light states, matrix bindings, process vertices, the alignment
// instruction, triangles and the exit; measuring and writing agree.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/execbuf/execbuf_fixture.h"
#include "graphics/directx.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rendx.h"
#include "host/host_exec.h"

using namespace execbuf_test;

namespace {
// Measures, then writes, and checks that both passes report the same sizes and state counts. The
// caller's layout is filled by the measuring pass. When measuring fails the result is empty, so
// callers that go on to read offsets should assert the size first.
std::vector<uint8_t> layout_bytes(matrix_set *set, render_state *state, polygon_group *record,
                                  polygon_data *model, exec_layout *layout,
                                  app_record *app = nullptr) {
    int32_t n = d3d1_buffer_layout(set, state, record, model, nullptr, layout, app);
    EXPECT_GT(n, 0);
    if (n <= 0) return {};
    // A non-zero fill makes a field the writer skips show up: a reserved word that is expected to
    // be 0 would read 0xCDCDCDCD.
    std::vector<uint8_t> b(size_t(n), 0xCD);
    exec_layout written;
    EXPECT_EQ(d3d1_buffer_layout(set, state, record, model, b.data(), &written, app), n);
    EXPECT_EQ(written.vertex_bytes, layout->vertex_bytes);
    EXPECT_EQ(written.instruction_bytes, layout->instruction_bytes);
    EXPECT_EQ(written.render_states, layout->render_states);
    EXPECT_EQ(written.light_states, layout->light_states);
    return b;
}

// Checks a four-byte instruction header: opcode, size of one entry, then a 16-bit entry count. The
// entries start at at + 4. A failed ASSERT here leaves only this helper, and the calling test
// carries on.
void expect_op(const std::vector<uint8_t> &b, size_t at, int op, int size, int count) {
    ASSERT_LE(at + 4, b.size());
    EXPECT_EQ(b[at], op) << "at " << at;
    EXPECT_EQ(b[at + 1], size) << "at " << at;
    EXPECT_EQ(u16_at(b, at + 2), count) << "at " << at;
}

// Checks one 8-byte entry, id first and value second. Render states, light states and transforms
// share this form, so it serves for the three instructions.
void expect_state(const std::vector<uint8_t> &b, size_t at, uint32_t id, uint32_t value) {
    EXPECT_EQ(u32_at(b, at), id) << "at " << at;
    EXPECT_EQ(u32_at(b, at + 4), value) << "at " << at << " state " << id;
}

// A handle of 0 stands for no binding: the layout writes no STATETRANSFORM for it.
matrix_set handles(uint32_t world, uint32_t view, uint32_t projection) {
    matrix_set set = {};
    set.world_handle = world;
    set.view_handle = view;
    set.projection_handle = projection;
    return set;
}
} // namespace

TEST(Layout, SmallLitModelGivesEveryInstructionInOrder) {
    tri_model m(1);
    // Two ids give three states, because RS_Z_TEST writes both ZENABLE and ZFUNC. RS_WIREFRAME is
    // in the mask but not in the value, so the fill mode is written as solid, not left out.
    render_state s = plain_state(ids({RS_WIREFRAME, RS_Z_TEST}), ids({RS_Z_TEST}));
    exec_layout l;
    std::vector<uint8_t> b = layout_bytes(nullptr, &s, &m.group, &m.data, &l);
    ASSERT_EQ(b.size(), 96u + 64u);
    EXPECT_EQ(l.vertex_bytes, 96u);
    EXPECT_EQ(l.instruction_bytes, 64u);
    EXPECT_EQ(l.render_states, 3);
    EXPECT_EQ(l.light_states, 0);

    // Lit vertices: position, reserved, colour, specular, u, v.
    EXPECT_EQ(f32_at(b, 32), 300.0f);
    // These offsets lie in the second vertex, which starts at 32 because a vertex takes 32 bytes.
    EXPECT_EQ(f32_at(b, 36), 100.0f);
    EXPECT_EQ(f32_at(b, 40), 0.5f);
    EXPECT_EQ(u32_at(b, 44), 0u);
    EXPECT_EQ(u32_at(b, 48), 0xFFFF0000u);
    EXPECT_EQ(u32_at(b, 52), 0xFF000000u);
    EXPECT_EQ(f32_at(b, 56), 0.25f);
    EXPECT_EQ(f32_at(b, 60), 0.5f);

    // The vertices end at 96. The header and three entries take 4 + 24 = 28 bytes, which puts the
    // next instruction at 124.
    expect_op(b, 96, HOST_D3DOP_STATERENDER, 8, 3);
    expect_state(b, 100, HOST_D3DRS_FILLMODE, HOST_D3DFILL_SOLID);
    expect_state(b, 108, HOST_D3DRS_ZENABLE, 1);
    expect_state(b, 116, HOST_D3DRS_ZFUNC, HOST_D3DCMP_LESSEQUAL);
    // 4 + 24 + 4 + 16 = 48 bytes before the triangles: no alignment instruction.
    expect_op(b, 124, HOST_D3DOP_PROCESSVERTICES, 16, 1);
    // Mode 1 vertices already carry their colours, so they are transformed without lighting. Modes
    // 0 and 2 ask for other operations, checked in the vertex test below.
    EXPECT_EQ(u32_at(b, 128), uint32_t(HOST_D3DPROCESSVERTICES_TRANSFORM));
    EXPECT_EQ(u32_at(b, 132), 0u); // start and destination
    EXPECT_EQ(u32_at(b, 136), 3u);
    EXPECT_EQ(u32_at(b, 140), 0u);
    // 124 + 4 + 16 = 144, which is 48 bytes into the instructions and a multiple of 8. The single
    // entry is four 16-bit words, three corners and a flag word, so EXIT follows at 144 + 4 + 8 =
    // 156.
    expect_op(b, 144, HOST_D3DOP_TRIANGLE, 8, 1);
    EXPECT_EQ(u16_at(b, 148), 0);
    EXPECT_EQ(u16_at(b, 150), 1);
    EXPECT_EQ(u16_at(b, 152), 2);
    EXPECT_EQ(u16_at(b, 154), 0x0700);
    expect_op(b, 156, HOST_D3DOP_EXIT, 0, 0);
}

TEST(Layout, TrianglesAreAlignedAfterAnOddInstructionLength) {
    tri_model m(1);
    // The value bits are 0, yet the states still take 28 bytes: the mask alone decides how many
    // are written.
    render_state s = plain_state(ids({RS_WIREFRAME, RS_Z_TEST}), 0);
    matrix_set set = handles(5, 0, 0);
    exec_layout l;
    std::vector<uint8_t> b = layout_bytes(&set, &s, &m.group, &m.data, &l);
    // 28 (states) + 12 (world) + 20 (process) = 60: a count-0 triangle instruction first.
    expect_op(b, 96 + 28, HOST_D3DOP_STATETRANSFORM, 8, 1);
    expect_state(b, 96 + 32, HOST_D3DTRANSFORMSTATE_WORLD, 5);
    expect_op(b, 96 + 40, HOST_D3DOP_PROCESSVERTICES, 16, 1);
    // The filler has no entries and so takes only its 4-byte header, moving the real triangle
    // instruction from 60 to 64, a multiple of 8.
    expect_op(b, 96 + 60, HOST_D3DOP_TRIANGLE, 8, 0);
    expect_op(b, 96 + 64, HOST_D3DOP_TRIANGLE, 8, 1);
    expect_op(b, 96 + 76, HOST_D3DOP_EXIT, 0, 0);
    EXPECT_EQ(b.size(), 96u + 80u);
}

// With neither record nor model there are no vertices, process or triangle instructions, and the
// instructions start at offset 0. The size is 4 for the empty STATERENDER, 20 for two light
// states, 12 for each of two transforms and 4 for EXIT, 52 in all.
TEST(Layout, StateOnlyGroupHoldsStatesLightsTransformsAndExit) {
    uint32_t material = 42;
    render_state s = plain_state(ids({RS_MATERIAL}), ids({RS_MATERIAL}));
    // The state holds a pointer to the handle, and the buffer receives the number it points to, so
    // the variable must outlive the layout calls.
    s.material_handle = &material;
    s.ambient = 0x11223344u;
    matrix_set set = handles(5, 0, 7);
    exec_layout l;
    std::vector<uint8_t> b = layout_bytes(&set, &s, nullptr, nullptr, &l);
    ASSERT_EQ(b.size(), 52u);
    EXPECT_EQ(l.vertex_bytes, 0u);
    // RS_MATERIAL is written as a light state and adds nothing here, but the render state
    // instruction still appears with a count of 0.
    expect_op(b, 0, HOST_D3DOP_STATERENDER, 8, 0);
    expect_op(b, 4, HOST_D3DOP_STATELIGHT, 8, 2);
    expect_state(b, 8, HOST_D3DLIGHTSTATE_MATERIAL, 42);
    expect_state(b, 16, HOST_D3DLIGHTSTATE_AMBIENT, 0x11223344u);
    expect_op(b, 24, HOST_D3DOP_STATETRANSFORM, 8, 1);
    expect_state(b, 28, HOST_D3DTRANSFORMSTATE_WORLD, 5);
    // The view handle is 0, so the projection binding follows the world binding directly, at 24 +
    // 12 = 36.
    expect_op(b, 36, HOST_D3DOP_STATETRANSFORM, 8, 1);
    expect_state(b, 40, HOST_D3DTRANSFORMSTATE_PROJECTION, 7);
    expect_op(b, 48, HOST_D3DOP_EXIT, 0, 0);

    // Without the value bit the material is 0; without the compile flag no state
    // instruction is written at all.
    s.value = 0;
    b = layout_bytes(&set, &s, nullptr, nullptr, &l);
    expect_state(b, 8, HOST_D3DLIGHTSTATE_MATERIAL, 0);
    s.compile = 0;
    // The set is dropped as well, so that the transforms do not hide the result: EXIT alone
    // remains.
    b = layout_bytes(nullptr, &s, nullptr, nullptr, &l);
    ASSERT_EQ(b.size(), 4u);
    expect_op(b, 0, HOST_D3DOP_EXIT, 0, 0);
}

// The mask picks which ids write states and the value says whether each is on or off. One id may
// write several states, and two ids may share one, as the cull pair does.
TEST(Layout, RenderStatesFollowMaskAndValue) {
    struct state_case {
        const char *name;
        uint32_t mask, value;
        int software;
        // The expected id and value pairs in the order they must stand in the buffer; a right set
        // in another order fails.
        std::vector<std::pair<uint32_t, uint32_t>> states;
    };
    // RS_MATERIAL is left out because it would add a STATELIGHT instruction, and the size check
    // below allows only for render states and EXIT.
    const uint32_t all = ((1u << RS_COUNT) - 1) & ~ids({RS_MATERIAL});
    // Both cull ids write the single state 22: 1 with no cull on, otherwise 2 for clockwise and 3
    // with both off. Bilinear filtering writes 2 to states 17 and 18, but falls back to 1 on a
    // software device. The last case turns on value bits far beyond its mask and still expects no
    // states, so bits outside the mask have no effect.
    const std::vector<state_case> cases = {
        {"every id, all off", all, 0, 0, {{8, 3},  {1, 0},  {26, 0}, {17, 1}, {18, 1}, {4, 0},
                                          {22, 3}, {7, 0},  {23, 4}, {14, 0}, {27, 0}, {19, 2},
                                          {20, 1}, {21, 2}, {15, 0}, {25, 8}, {24, 7}, {2, 0},
                                          {28, 0}, {29, 0}, {9, 1}}},
        {"no cull wins over the order",
         ids({RS_CULL_ORDER, RS_NO_CULL}),
         ids({RS_NO_CULL}),
         0,
         {{22, 1}}},
        {"clockwise cull", ids({RS_CULL_ORDER, RS_NO_CULL}), ids({RS_CULL_ORDER}), 0, {{22, 2}}},
        {"blending takes the state's factors",
         ids({RS_BLEND}),
         ids({RS_BLEND}),
         0,
         {{27, 1}, {19, 5}, {20, 6}}},
        {"bilinear on a hardware device",
         ids({RS_BILINEAR}),
         ids({RS_BILINEAR}),
         0,
         {{17, 2}, {18, 2}}},
        {"bilinear on a software device",
         ids({RS_BILINEAR}),
         ids({RS_BILINEAR}),
         1,
         {{17, 1}, {18, 1}}},
        {"alpha test", ids({RS_ALPHA_TEST}), ids({RS_ALPHA_TEST}), 0, {{15, 1}, {25, 5}, {24, 7}}},
        {"gouraud shading", ids({RS_SHADING}), ids({RS_SHADING}), 0, {{9, 2}}},
        {"ids without states of their own",
         ids({RS_WRAP_U, RS_COLOR_KEY, RS_TEXTURE_ADDRESS}),
         all,
         0,
         {}},
    };
    app_record app = {};
    for (const state_case &c : cases) {
        render_state s = plain_state(c.mask, c.value);
        // 5 and 6 differ from the factors 2 and 1 written when blending is off, so the blending
        // case can tell the state's own factors from the defaults. The alpha reference 7 is
        // expected whether the alpha test is on or off.
        s.src_blend = 5;
        s.dest_blend = 6;
        s.alpha_ref = 7;
        app.software_device = c.software;
        exec_layout l;
        std::vector<uint8_t> b = layout_bytes(nullptr, &s, nullptr, nullptr, &l, &app);
        SCOPED_TRACE(c.name);
        // One header, 8 bytes per state and EXIT. The first case has 21 states, giving 4 + 168 + 4
        // = 176 bytes. The assert also guards the loop below, which reads one entry per expected
        // state.
        ASSERT_EQ(b.size(), 4 + 8 * c.states.size() + 4);
        expect_op(b, 0, HOST_D3DOP_STATERENDER, 8, int(c.states.size()));
        for (size_t i = 0; i < c.states.size(); i++)
            expect_state(b, 4 + 8 * i, c.states[i].first, c.states[i].second);
        expect_op(b, b.size() - 4, HOST_D3DOP_EXIT, 0, 0);
    }
}

TEST(Layout, VerticesByModeWithNormalsColoursAndCoordinates) {
    {
        // Mode 0 vertices hold a normal at bytes 12 to 23 where the other modes tested here keep
        // colour data, and they are the ones sent through transform and lighting.
        tri_model m(0);
        m.data.uv_count = 2; // the third vertex has no coordinate
        render_state s = plain_state(0, 0);
        exec_layout l;
        std::vector<uint8_t> b = layout_bytes(nullptr, &s, &m.group, &m.data, &l);
        EXPECT_EQ(f32_at(b, 12), 0.0f);
        EXPECT_EQ(f32_at(b, 20), -1.0f); // normal z
        // The third vertex starts at 64. Past the end of the coordinate list both u and v become
        // 0, not whatever lies beyond the array.
        EXPECT_EQ(f32_at(b, 64 + 24), 0.0f);
        EXPECT_EQ(f32_at(b, 64 + 28), 0.0f);
        // An empty mask leaves just the STATERENDER header, so the process instruction is at 100
        // and its operation at 104.
        EXPECT_EQ(u32_at(b, 96 + 4 + 4), uint32_t(HOST_D3DPROCESSVERTICES_TRANSFORMLIGHT));
        // A model without normals gets the fixed normal (1, 0, 0), so the lighting never reads an
        // absent array.
        m.data.normal_count = 0;
        b = layout_bytes(nullptr, &s, &m.group, &m.data, &l);
        EXPECT_EQ(f32_at(b, 12), 1.0f);
        EXPECT_EQ(f32_at(b, 16), 0.0f);
        EXPECT_EQ(f32_at(b, 20), 0.0f);
    }
    {
        tri_model m(2);
        m.group.textured = 0;
        // With blending on, the state's alpha replaces the top byte of the vertex colour:
        // 0xFFFF0000 becomes 0x80FF0000.
        render_state s = plain_state(ids({RS_BLEND}), ids({RS_BLEND}));
        s.alpha = 0x80;
        exec_layout l;
        std::vector<uint8_t> b = layout_bytes(nullptr, &s, &m.group, &m.data, &l);
        EXPECT_EQ(f32_at(b, 32 + 12), 1.0f);        // reciprocal w
        EXPECT_EQ(u32_at(b, 32 + 16), 0x80FF0000u); // the state's alpha
        EXPECT_EQ(f32_at(b, 32 + 24), 0.0f);        // untextured group
        // The header and 24 bytes of blend states put the process instruction at 124. Mode 2
        // vertices are already in screen space, so the operation is a plain copy.
        size_t process = 96 + 4 + 8 * 3;            // three blend states
        EXPECT_EQ(u32_at(b, process + 4), uint32_t(HOST_D3DPROCESSVERTICES_COPY));
    }
}

// Crosses 4 vertex modes, 5 masks, with and without matrices, and one group against the whole
// model: 80 layouts. Agreement between the passes is checked inside layout_bytes; this body adds
// the interpreter's verdict.
TEST(Layout, MeasuringAndWritingAgreeAndTheInterpreterAccepts) {
    const uint32_t masks[] = {0u, (1u << RS_COUNT) - 1, ids({RS_TEXTURE, RS_SHADING}),
                              ids({RS_MATERIAL, RS_Z_TEST}), ids({RS_WIREFRAME, RS_Z_TEST})};
    for (int mode = 0; mode < 4; mode++)
        for (uint32_t mask : masks)
            for (int with_set = 0; with_set < 2; with_set++)
                for (int whole = 0; whole < 2; whole++) {
                    SCOPED_TRACE(testing::Message() << "mode " << mode << " mask " << mask
                                                    << " set " << with_set << " whole " << whole);
                    tri_model m(mode);
                    // The constant turns on the even-numbered ids of the mask, so the larger masks
                    // mix states that are on with states that are off.
                    render_state s = plain_state(mask, mask & 0x5555u);
                    // The three handles are non-zero, since the interpreter refuses a transform
                    // without one.
                    matrix_set set = handles(1, 2, 3);
                    exec_layout l;
                    std::vector<uint8_t> b = layout_bytes(with_set ? &set : nullptr, &s,
                                                          whole ? nullptr : &m.group, &m.data, &l);
                    ASSERT_EQ(b.size(), l.vertex_bytes + l.instruction_bytes);
                    expect_op(b, b.size() - 4, HOST_D3DOP_EXIT, 0, 0);
                    // Describes the buffer from the layout's own figures, so a wrong vertex count
                    // or byte total is caught here too. The vertex offset stays 0 because the
                    // vertices lead the buffer.
                    host_d3d_execute_data d = {};
                    d.size = 48;
                    d.vertex_count = uint32_t(l.vertex_count);
                    d.instruction_offset = l.vertex_bytes;
                    d.instruction_length = l.instruction_bytes;
                    EXPECT_EQ(host_exec_validate(b.data(), uint32_t(b.size()), &d), HOST_DD_OK);
                }
}

// A bad range must give -1 already while measuring, before there is a buffer to write to. Each
// block builds a new model so that one bad field cannot cause the next refusal.
TEST(Layout, RangesOutsideTheModelAreRefused) {
    render_state s = plain_state(0, 0);
    {
        tri_model m(1);
        // The group still covers three vertices, so starting at 1 it would reach index 3 in a
        // model that ends at 2.
        m.group.first_vertex = 1;
        EXPECT_EQ(d3d1_buffer_layout(nullptr, &s, &m.group, &m.data, nullptr, nullptr, nullptr),
                  -1);
    }
    {
        tri_model m(1);
        m.polygon.vertex[2] = 3;
        EXPECT_EQ(d3d1_buffer_layout(nullptr, &s, &m.group, &m.data, nullptr, nullptr, nullptr),
                  -1);
        // Without a group record the whole model is laid out, and the bad corner index must be
        // caught on that path as well.
        EXPECT_EQ(d3d1_buffer_layout(nullptr, &s, nullptr, &m.data, nullptr, nullptr, nullptr), -1);
    }
    {
        tri_model m(1);
        // The model has a single polygon, so a count of 2 runs past its polygon list.
        m.group.polygon_count = 2;
        EXPECT_EQ(d3d1_buffer_layout(nullptr, &s, &m.group, &m.data, nullptr, nullptr, nullptr),
                  -1);
    }
}
