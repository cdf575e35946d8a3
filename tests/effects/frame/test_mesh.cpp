// Effect meshes: the packets of each section (tags, codes, page word, greys and depth cue)
// in the plain and translucent drawers, faces drawn whatever their winding, rewritten vertices, and
// meshes that are refused before anything is drawn.
#include <gtest/gtest.h>

#include <vector>

#include "battle/fx/harness/fx_harness.h"
#include "effects/frame/mesh.h"
#include "fx_prims_writer.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"
#include "support/capture.h"
#include "test_mesh_packets.h"

namespace {

using mesh_packets::kept;
using mesh_packets::rgb;
using mesh_packets::word;

// One front-facing face per section over a square at z 1000.
fx_prims_list square(void) {
    fx_prims_list l;
    l.vertices = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 100, 0}, {50, 0, 0}};
    l.page_bits = 0x0FFF;
    fx_prims_entry tri;
    tri.refs[0] = 0, tri.refs[1] = 1, tri.refs[2] = 2;
    tri.shade = 200;
    tri.words[0] = 0x7F8E3C28, tri.words[1] = 0x3050, tri.words[2] = 0x6070;
    fx_prims_entry quad;
    quad.refs[0] = 0, quad.refs[1] = 1, quad.refs[2] = 2, quad.refs[3] = 3;
    quad.shade = 200;
    quad.words[0] = 0x7F8E3C28, quad.words[1] = 0x3050, quad.words[2] = 0x6070;
    quad.words[3] = 0x8090;
    l.groups[0] = {tri};
    l.groups[1] = {quad};
    fx_prims_entry g = tri;
    g.words[0] = 0x300000C8, g.words[1] = 0x1100C800, g.words[2] = 0x22C80000;
    l.groups[2] = {g};
    fx_prims_entry gq = quad;
    gq.words[0] = gq.words[1] = gq.words[2] = gq.words[3] = 0x38C8C8C8;
    l.groups[3] = {gq};
    return l;
}

class Mesh : public testing::Test {
  protected:
    void SetUp() override { mesh_packets::begin_drawing(); }
    void TearDown() override { fx_harness::end(); }

    // Opens the bytes as a mesh kept by the fixture.
    mesh_blob &open(const fx_prims_list &l) {
        bytes = fx_prims_bytes(l);
        EXPECT_EQ(mesh_blob_open(bytes.data(), bytes.size(), "TEST", &mesh), 1);
        return mesh;
    }
    std::vector<uint8_t> bytes;
    mesh_blob mesh{};
};

TEST_F(Mesh, SectionsDrawTheirTagsCodesPageAndColours) {
    open(square());
    struct row {
        const char *what;
        uint32_t flags;
        int16_t shade;
        uint32_t grey;     // of the textured faces
        bool gouraud_cued; // toward the black far colour
        uint8_t semi;
    } rows[] = {
        {"the shade's low byte as grey; gouraud cued", 0, 0x140, 0x404040, true, 0},
        {"own intensity, no cue", MESH_OWN_INTENSITY, 0, 0xC8C8C8, false, 0},
        {"own intensity cued half way", MESH_OWN_INTENSITY, 2048, 0x646464, true, 0},
        {"semi-transparent", MESH_SEMI | MESH_OWN_INTENSITY, 0, 0xC8C8C8, false, 2},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        kept.clear();
        mesh_draw d{&mesh, r.flags, 0, r.shade, 0x0600, 0};
        EXPECT_EQ(draw_effect_mesh(&d, nullptr, 12, nullptr), psx_get_prim_buffer());
        ASSERT_EQ(kept.size(), 4u);
        const uint8_t tags[] = {7, 9, 6, 8};
        const uint8_t codes[] = {0x24, 0x2C, 0x30, 0x38};
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(kept[i][3], tags[i]) << i;
            EXPECT_EQ(kept[i][7], codes[i] | r.semi) << i;
        }
        for (int i = 0; i < 2; i++) {
            const mesh_packets::bytes &p = kept[i];
            EXPECT_EQ(rgb(p, 4), r.grey);
            // The page word: the section's word masked with 0x19F and the record's bits.
            EXPECT_EQ(word(p, 22), 0x019F | 0x0600);
            EXPECT_EQ(p[12], 0x28);
            EXPECT_EQ(word(p, 14), 0x7F8E); // the palette word
            EXPECT_EQ(p[20], 0x50);
            EXPECT_EQ(p[28], 0x70);
        }
        EXPECT_EQ(kept[1][36], 0x90);
        // Gouraud colours copied (or cued) corner by corner.
        const mesh_packets::bytes &g = kept[2];
        const uint32_t cued = uint32_t(200 * (4096 - r.shade) / 4096);
        const uint32_t c = r.gouraud_cued ? cued : 200;
        EXPECT_EQ(rgb(g, 4), c << 16);
        EXPECT_EQ(rgb(g, 12), c << 8);
        EXPECT_EQ(rgb(g, 20), c);
        EXPECT_EQ(rgb(kept[3], 28), c << 16 | c << 8 | c);
    }
}

// The co-processor's face value always reports a face as facing, so neither form leaves out
// a face turned away or edge-on, with or without the both-sides flag.
TEST_F(Mesh, FacesTurnedAwayOrEdgeOnAreDrawnByBothForms) {
    fx_prims_list l;
    l.vertices = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {50, 0, 0}};
    fx_prims_entry front;
    front.refs[0] = 0, front.refs[1] = 1, front.refs[2] = 2;
    fx_prims_entry back = front;
    back.refs[1] = 2, back.refs[2] = 1;
    fx_prims_entry flat = front;
    flat.refs[2] = 3; // on the line through 0 and 1
    l.groups[0] = {front, back, flat};
    fx_prims_entry g = flat;
    g.words[0] = 0x30FFFFFF;
    fx_prims_entry g_back = back;
    g_back.words[0] = 0x30FFFFFF;
    l.groups[2] = {g, g_back};
    open(l);
    for (uint32_t flags : {0u, uint32_t(MESH_BOTH_SIDES)}) {
        SCOPED_TRACE(flags);
        mesh_draw d{&mesh, flags, 0, 0, 0, 0};
        kept.clear();
        draw_effect_mesh(&d, nullptr, 12, nullptr);
        ASSERT_EQ(kept.size(), 5u);
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(kept[i][7], i < 3 ? 0x24 : 0x30) << i;
        kept.clear();
        draw_effect_mesh_translucent(&d, nullptr, 12, nullptr);
        EXPECT_EQ(kept.size(), 5u);
    }
}

TEST_F(Mesh, TranslucentFormGreysFlatFacesAndAlwaysBlendsGouraudOnes) {
    fx_prims_list l = square();
    l.groups[1][0].shade = 33;
    open(l);
    for (int16_t fade : {int16_t(0), int16_t(-5), int16_t(1024)}) {
        SCOPED_TRACE(fade);
        kept.clear();
        // Flags are not read: neither own intensity nor semi-transparency reaches the faces.
        mesh_draw d{&mesh, MESH_OWN_INTENSITY | MESH_SEMI, 0, fade, 0x0600, 0};
        EXPECT_EQ(draw_effect_mesh_translucent(&d, nullptr, 12, nullptr), psx_get_prim_buffer());
        ASSERT_EQ(kept.size(), 4u);
        EXPECT_EQ(kept[0][7], 0x24);
        EXPECT_EQ(kept[1][7], 0x2C);
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(rgb(kept[i], 4), 0x808080u);
            EXPECT_EQ(word(kept[i], 22), (0x0FFF & 0x1F) | 0x0600);
        }
        EXPECT_EQ(kept[2][7], 0x32);
        // Stored as 0x38: drawn as 0x3A whatever the fade.
        EXPECT_EQ(kept[3][7], 0x3A);
        const uint32_t c = fade > 0 ? uint32_t(200 * (4096 - fade) / 4096) : 200;
        EXPECT_EQ(rgb(kept[3], 4), c << 16 | c << 8 | c);
        EXPECT_EQ(rgb(kept[2], 4), c << 16);
    }
}

TEST_F(Mesh, EmptyMeshesDrawNothingAndReturnTheWorkBuffer) {
    open(fx_prims_list{});
    mesh_draw d{&mesh, MESH_BOTH_SIDES, 0, 128, 0, 0};
    EXPECT_EQ(draw_effect_mesh(&d, nullptr, 12, nullptr), psx_get_prim_buffer());
    EXPECT_EQ(draw_effect_mesh_translucent(&d, nullptr, 12, nullptr), psx_get_prim_buffer());
    d.mesh = nullptr;
    EXPECT_EQ(draw_effect_mesh(&d, nullptr, 12, nullptr), psx_get_prim_buffer());
    EXPECT_TRUE(kept.empty());
}

TEST_F(Mesh, RewrittenVerticesReachTheNextDrawAndCopyBack) {
    mesh_blob &working = open(square());
    std::vector<uint8_t> untouched_bytes = bytes;
    mesh_blob untouched{};
    ASSERT_EQ(mesh_blob_open(untouched_bytes.data(), untouched_bytes.size(), "TEST", &untouched),
              1);
    EXPECT_EQ(mesh_vertex_count(&working), 5);
    psx_svector v;
    ASSERT_EQ(mesh_get_vertex(&working, 1, &v), 1);
    EXPECT_EQ(v.x, 100);
    // Vertex 1 moved across the square: the last face drawn (the gouraud quad) shows it left
    // of the centre, and right of it again once the vertices are copied back.
    const auto screen_x_of_vertex_1 = [&] {
        kept.clear();
        mesh_draw d{&mesh, 0, 0, 0, 0, 0};
        draw_effect_mesh(&d, nullptr, 12, nullptr);
        EXPECT_EQ(kept.size(), 4u);
        float s[4];
        psx_gte_get_vertex(1, s);
        return s[0] / s[3];
    };
    const float centre = [&] {
        psx_svector o{0, 0, 0, 0};
        psx_gte_set_vertex0(&o);
        psx_gte_project_vertex0();
        float s[4];
        psx_gte_get_vertex(0, s);
        return s[0] / s[3];
    }();
    EXPECT_GT(screen_x_of_vertex_1(), centre);
    v.x = -100;
    EXPECT_EQ(mesh_set_vertex(&working, 1, &v), 1);
    EXPECT_EQ(mesh_set_vertex(&working, 5, &v), 0);
    EXPECT_LT(screen_x_of_vertex_1(), centre);
    EXPECT_EQ(mesh_copy_vertices(&untouched, &working), 1);
    EXPECT_GT(screen_x_of_vertex_1(), centre);
    mesh_blob other{};
    std::vector<uint8_t> small = fx_prims_bytes(fx_prims_list{});
    ASSERT_EQ(mesh_blob_open(small.data(), small.size(), "SMALL", &other), 1);
    EXPECT_EQ(mesh_copy_vertices(&other, &working), 0);
}

TEST_F(Mesh, DamagedMeshesAreRefusedWithOneLineAndDrawNothing) {
    const std::vector<uint8_t> whole = fx_prims_bytes(square());
    std::vector<std::vector<uint8_t>> damaged;
    // Every cut short of the whole blob.
    for (size_t n = 0; n < whole.size(); n++)
        damaged.emplace_back(whole.begin(), whole.begin() + long(n));
    std::vector<uint8_t> b = whole;
    b[0] = 0xF8, b[1] = 0xFF, b[2] = 0xFF, b[3] = 0xFF; // a negative vertex block
    damaged.push_back(b);
    b = whole;
    b[2] = 0x01; // a vertex block longer than the blob
    damaged.push_back(b);
    b = whole;
    b[4 + 40] = 0xFF, b[4 + 41] = 0xFF; // a count of -1
    damaged.push_back(b);
    b = whole;
    b[4 + 40 + 4 + 4] = 40; // the triangle's third vertex just past the block
    damaged.push_back(b);
    for (size_t i = 0; i < damaged.size(); i++) {
        SCOPED_TRACE(i);
        std::vector<uint8_t> &bad = damaged[i];
        mesh_blob m{};
        m.vertex_bytes = 99;
        int32_t result = -1;
        const std::string said =
            capture_debug([&] { result = mesh_blob_open(bad.data(), bad.size(), "CUT", &m); });
        EXPECT_EQ(result, 0);
        EXPECT_NE(said.find("MESH CUT REFUSED"), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        mesh_draw d{&m, MESH_BOTH_SIDES, 0, 0, 0, 0};
        draw_effect_mesh(&d, nullptr, 12, nullptr);
        EXPECT_TRUE(kept.empty());
    }
}

} // namespace
