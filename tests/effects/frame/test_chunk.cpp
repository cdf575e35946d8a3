// The chunk drawer on a small stored model: texture coordinates by display mode, empty
// groups, edge-on faces, and darkened gouraud faces keeping the model's code byte.
#include <gtest/gtest.h>

#include <vector>

#include "battle/fx/fx_world.h"
#include "battle/fx/harness/fx_harness.h"
#include "effects/frame/chunk.h"
#include "fx_prims_writer.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"
#include "test_mesh_packets.h"

namespace {

using mesh_packets::kept;

class Chunk : public testing::Test {
  protected:
    void SetUp() override {
        mesh_packets::begin_drawing();
        // A plate: no textured triangles, one textured quad, one edge-on quad, one gouraud
        // triangle stored with code 0x30.
        fx_prims_list l;
        l.vertices = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 100, 0}, {200, 0, 0}};
        l.page_bits = 0x0121;
        fx_prims_entry quad;
        quad.refs[0] = 0, quad.refs[1] = 1, quad.refs[2] = 2, quad.refs[3] = 3;
        quad.shade = 128;
        quad.words[0] = 0x40C0FEFF, quad.words[1] = 0x8081, quad.words[2] = 0x0203;
        quad.words[3] = 0xFFFE;
        fx_prims_entry edge = quad;
        edge.refs[2] = 4, edge.refs[3] = 4;
        l.groups[1] = {quad, edge};
        fx_prims_entry g;
        g.refs[0] = 0, g.refs[1] = 1, g.refs[2] = 2;
        g.words[0] = 0x30C8C8C8, g.words[1] = 0x00C8C8C8, g.words[2] = 0x00C8C8C8;
        l.groups[2] = {g};
        bytes = fx_prims_bytes(l);
        ASSERT_EQ(mesh_blob_open(bytes.data(), bytes.size(), "PLATE", &model), 1);
    }
    void TearDown() override {
        fx_view.scale = 1;
        fx_harness::end();
    }
    std::vector<uint8_t> bytes;
    chunk_model model{};
};

TEST_F(Chunk, CoordinatesAreHalvedUnlessTheBattleShowsModeTwo) {
    struct row {
        int32_t scale;
        const mesh_form *form;
        uint8_t u0, v0, u3;
    } rows[] = {
        {1, &CHUNK_FORM_COMMON, 0x7F, 0x7F, 0x7F},
        {2, &CHUNK_FORM_COMMON, 0xFF, 0xFE, 0xFE},
        {1, &CHUNK_FORM_AS_STORED, 0xFF, 0xFE, 0xFE},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.scale);
        kept.clear();
        fx_view.scale = r.scale;
        chunk_model_draw d{&model, 0, 0, 0x80, 0, 0};
        EXPECT_EQ(draw_chunk_model(&d, r.form), psx_get_prim_buffer());
        // The empty triangle group is passed over; the edge-on quad is drawn.
        ASSERT_EQ(kept.size(), 3u);
        const mesh_packets::bytes &p = kept[0];
        EXPECT_EQ(p[7], 0x2C);
        EXPECT_EQ(mesh_packets::rgb(p, 4), 0x808080u);
        EXPECT_EQ(p[12], r.u0);
        EXPECT_EQ(p[13], r.v0);
        EXPECT_EQ(p[36], r.u3);
        // Palette and page words are never halved.
        EXPECT_EQ(mesh_packets::word(p, 14), 0x40C0);
        EXPECT_EQ(mesh_packets::word(p, 22), 0x0101); // 0x0121 masked with 0x19F
    }
}

TEST_F(Chunk, DarkenedGouraudFacesKeepTheModelsCode) {
    for (uint32_t flags : {0u, uint32_t(MESH_SEMI)}) {
        kept.clear();
        chunk_model_draw d{&model, flags, 0, 2048, 0, 0};
        draw_chunk_model(&d, nullptr);
        ASSERT_EQ(kept.size(), 3u);
        EXPECT_EQ(kept[2][7], flags ? 0x32 : 0x30);
        EXPECT_EQ(mesh_packets::rgb(kept[2], 4), 0x646464u);
        // The textured quad without own intensity is not cued: the cue word's low byte.
        EXPECT_EQ(mesh_packets::rgb(kept[0], 4), 0x000000u);
    }
}

} // namespace
