// Terrain blocks: folding of sections onto the variants' grids, the start-up group,
// block decoding with its bounds, streaming over a walk, and the ground queries.
#include <cstring>

#include "wm/draw/wm_draw.h"
#include "wm/module/wm_module.h"
#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_ground.h"
#include "wm/terrain/wm_pass.h"
#include "wm_fixture.h"

namespace {

// A gentle slope: height rises with x; a ring of water around x 0.
wm_ground_point slope(int32_t x, int32_t z) {
    // The first block column is flat at height 0. The modulo makes x 294,912 the same as x 0, so
    // the ground also matches across the world's edge.
    if (x % 294912 < 8192) return {0, 3, 3};
    // The height climbs by 1 for each 1024 units and stays below 288, which fits 16 bits. The last
    // value alternates from one block row to the next.
    return {int16_t(x / 1024), 0, uint16_t((z / 8192) & 1)};
}

TEST(WorldMapTerrain, SectionsFoldOntoEachVariantsGrid) {
    // Sections count nine to a row, so 47 is row 5, column 2. The third argument decides whether a
    // section is swapped for another: at 4 it becomes 67, at 3 it stays 47. Numbers from 63 up lie
    // beyond the 9 by 7 grid.
    EXPECT_EQ(wm_file_section(47, 0, 4), 67);
    EXPECT_EQ(wm_file_section(47, 0, 3), 47);
    EXPECT_EQ(wm_file_section(50, 0, 1), 63);
    EXPECT_EQ(wm_file_section(60, 0, 3), 66);
    EXPECT_EQ(wm_file_section(31, 2, 0), 4);
    EXPECT_EQ(wm_file_section(62, 3, 0), 3);
    EXPECT_EQ(wm_file_section(62, 1, 4), 62);
    int32_t logical[4];
    // Left of x 16,384 the group's left column is the last one (wrapping).
    EXPECT_EQ(wm_initial_group(1000, 100000, 0, 0, logical), 2 * 9 + 8);
    // The group's corner lies half a section back: z 100,000 - 16,384 falls in row 2, and x 1000 -
    // 16,384 is negative and wraps to column 8. Entries run left to right, then on to the next
    // row, so entry 1 is column 0 and entry 2 is row 3.
    EXPECT_EQ(logical[0], 2 * 9 + 8);
    EXPECT_EQ(logical[1], 2 * 9 + 0);
    EXPECT_EQ(logical[2], 3 * 9 + 8);
    // Progress replaces the group in the middle of variant 0.
    EXPECT_EQ(wm_initial_group(5 * 32768 + 16384, 5 * 32768 + 16384, 0, 1, logical), 5 + 10 + 51);
}

TEST(WorldMapTerrain, ABlockDecodesToItsTrianglesVerticesAndNormals) {
    std::vector<uint8_t> raw = wm_block_build(slope, 3, 2);
    // The block is stored twice and decoded as index 1, so the second offset in the section is
    // used too.
    std::vector<uint8_t> section = wm_section_build({raw, raw});
    wm_stream_reset();
    wm_block &b = wm_stream.blocks[0];
    ASSERT_EQ(wm_decode_block_data(section.data(), 1, &b), 1);
    // A block is a grid of 8 by 8 cells with two triangles each, 128 in all, on 9 by 9 = 81
    // vertices.
    EXPECT_EQ(b.triangle_count, 128);
    EXPECT_EQ(b.vertex_count, 81);
    // Positions are local to the block, so the last vertex sits at 8192 in both directions even
    // though the block is column 3, row 2.
    EXPECT_EQ(b.vertices[80].x, 8192);
    EXPECT_EQ(b.vertices[80].z, 8192);
    // The height still comes from the world position: (24,576 + 1024) / 1024 = 25.
    EXPECT_EQ(b.vertices[1].y, (3 * 8192 + 1024) / 1024);
    EXPECT_EQ(b.triangles[0].vertex[1], 1);
    EXPECT_EQ(b.triangles[0].texture, 0);
    // The ground climbs only 1 in 1024, so the normal points almost straight up.
    EXPECT_GT(b.normals[0].y, 4000);
}

TEST(WorldMapTerrain, BadBlocksAreDropped) {
    std::vector<uint8_t> raw = wm_block_build(slope, 3, 2);
    wm_stream_reset();
    wm_block &b = wm_stream.blocks[0];
    struct edit {
        const char *what;
        void (*change)(std::vector<uint8_t> *);
    };
    // Each entry spoils one thing: the vertex count in the second header word, the triangle count
    // in the first, one index, or the block's size. Index 81 is the first bad one, as 81 vertices
    // are numbered 0 to 80.
    const edit edits[] = {
        {"too many vertices", [](std::vector<uint8_t> *r) { put_le16(r->data() + 2, 129); }},
        {"counts past the data", [](std::vector<uint8_t> *r) { put_le16(r->data(), 300); }},
        {"a vertex index past V", [](std::vector<uint8_t> *r) { (*r)[4 + 12 * 5 + 2] = 81; }},
        {"a block past its buffer", [](std::vector<uint8_t> *r) { r->resize(5000, 0); }},
    };
    for (const edit &e : edits) {
        // A fresh copy for each edit, so a refusal comes from that edit alone.
        std::vector<uint8_t> bad = raw;
        e.change(&bad);
        std::vector<uint8_t> section = wm_section_build({bad});
        EXPECT_EQ(wm_decode_block_data(section.data(), 0, &b), 0) << e.what;
        // A refused block must also end up empty, or code walking its triangles would use
        // half-decoded data.
        EXPECT_EQ(b.triangle_count, 0) << e.what;
    }
    // An offset outside the section, and a payload length past it.
    std::vector<uint8_t> section = wm_section_build({raw});
    put_le32(section.data(), 47104);
    EXPECT_EQ(wm_decode_block_data(section.data(), 0, &b), 0);
    section = wm_section_build({raw});
    // The first word of the section is block 0's offset, and the payload length stands there. With
    // the largest signed 32-bit value, a bounds check that added to it in 32 bits would overflow.
    put_le32(section.data() + le32(section.data()), 0x7FFFFFFF);
    EXPECT_EQ(wm_decode_block_data(section.data(), 0, &b), 0);
}

TEST(WorldMapTerrain, TheTextureCoordinatesAreDrawnInByOneStep) {
    wm_block_triangle t = {};
    const uint8_t uv[6] = {0, 0, 127, 0, 0, 127};
    memcpy(t.uv, uv, 6);
    // The triangles are given as a start and an end pointer. Each corner moves one step inwards on
    // both axes: 0 becomes 1 and 127 becomes 126.
    wm_inset_uv(&t, &t + 1, 1);
    const uint8_t want[6] = {1, 1, 126, 1, 1, 126};
    EXPECT_EQ(memcmp(t.uv, want, 6), 0);
}

TEST(WorldMapGround, PointsInTrianglesAndTheirHeights) {
    const wm_float_vertex tri[3] = {{0, 0, 0}, {1024, 100, 0}, {0, 200, 1024}};
    int32_t h = -1;
    EXPECT_EQ(wm_point_in_triangle(tri, 256, 256, &h), 1);
    // The plane rises by 100 over 1024 in x and 200 over 1024 in z, so at (256, 256) it is 25 + 50
    // = 75.
    EXPECT_EQ(h, 75);
    // The long side is where x + z is 1024, and 512 + 512 lies exactly on it. Counting edges as
    // inside leaves no gap between neighbouring triangles.
    EXPECT_EQ(wm_point_in_triangle(tri, 512, 512, &h), 1) << "on the edge";
    // The height pointer may be null when only the inside test matters.
    EXPECT_EQ(wm_point_in_triangle(tri, 600, 600, nullptr), 0);
    EXPECT_EQ(wm_point_in_triangle(tri, -1, 10, nullptr), 0);
}

TEST(WorldMapGround, WalkModesAndTheirKinds) {
    wm_walk = {};
    wm_walk.player_model = 0;
    struct row {
        int kind;
        int mode;
        int walkable;
    };
    // The same kind gets different answers by mode: kind 3 is refused in mode 0 and allowed in
    // mode 8, while kind 0 is the other way round.
    const row rows[] = {{0, 0, 1}, {3, 0, 0}, {30, 0, 1}, {2, 0, 0}, {7, 100, 1}, {0, 100, 0},
                        {3, 8, 1}, {0, 8, 0}, {5, 5, 1},  {0, 5, 0}, {12, 19, 0}, {31, 77, 1}};
    for (const row &r : rows)
        EXPECT_EQ(wm_terrain_walkable(uint16_t(r.kind), r.mode), r.walkable)
            << "kind " << r.kind << " mode " << r.mode;
    // On kinds 13 and 14 the player keeps to 13, 14 and 29.
    wm_walk.player_kind = 13;
    // Kind 0 was walkable in mode 0 above; the kind the player stands on now rules it out.
    EXPECT_EQ(wm_terrain_walkable(0, 0), 0);
    EXPECT_EQ(wm_terrain_walkable(29, 0), 1);
    wm_walk = {};
    // Model 19's terrain sets.
    wm_walk.model19_set = 3;
    // Kind 12 was refused for mode 19 while the set was 0, so the set alone opens it.
    EXPECT_EQ(wm_terrain_walkable(12, 19), 1);
    wm_walk.model19_set = 5;
    EXPECT_EQ(wm_terrain_walkable(0, 19), 0);
    wm_walk = {};
}

TEST(WorldMapGround, TheGroundQueryTakesTheNearestTriangleAndKeepsACache) {
    // Two overlapping triangles: a bridge at 500 over ground at 0.
    wm_block b = {};
    wm_block_triangle tris[2] = {};
    wm_block_vertex verts[6] = {{0, 0, 0, 0},   {1000, 0, 0, 0},   {0, 0, 1000, 0},
                                {0, 500, 0, 0}, {1000, 500, 0, 0}, {0, 500, 1000, 0}};
    tris[0] = {{0, 1, 2}, 0, {}, 0};
    tris[1] = {{3, 4, 5}, 0, {}, 0};
    b.triangles = tris;
    b.vertices = verts;
    b.triangle_count = 2;
    b.vertex_count = 6;
    wm_float_vertex f[6];
    // The query takes these float copies beside the block, so they must be built from the final
    // vertices first.
    wm_block_float_vertices(&b, f);
    wm_walk = {};
    wm_variant = 0; // the second variant takes the lowest always: a case before may leave it
    // On entry this is the height to search from: 450 is 50 from the bridge and 450 from the
    // ground, so the bridge wins.
    int32_t h = 450;
    const wm_block_triangle *t = nullptr;
    EXPECT_EQ(wm_find_ground(&b, f, 100, 100, nullptr, &h, &t, nullptr, 0), 1);
    EXPECT_EQ(t, &tris[1]);
    // Set again before each query, because the call also hands a height back through it.
    h = 450;
    EXPECT_EQ(wm_find_ground(&b, f, 100, 100, nullptr, &h, &t, nullptr, 3), 1);
    EXPECT_EQ(t, &tris[0]) << "mode 3 takes the lower";
    // A cached triangle that is not walkable ends the search.
    wm_triangle_cache cache = {};
    tris[1].attribute = 3;
    h = 450;
    EXPECT_EQ(wm_find_ground(&b, f, 100, 100, &cache, &h, &t, nullptr, 0), 0);
    // The triangle goes into the cache although it was refused, and that is what decides the next
    // query.
    EXPECT_EQ(cache.entry[0].triangle, &tris[1]);
    // Now the lower triangle is walkable and at exactly the height asked for. A fresh search would
    // accept it, so a result of 0 can only come from the cache.
    tris[0].attribute = 0;
    h = 0;
    EXPECT_EQ(wm_find_ground(&b, f, 100, 100, &cache, &h, &t, nullptr, 0), 0)
        << "the cache decided";
}

// Gives each case a map built from the slope on disk, and a section cache of its own, so streaming
// runs through real file reads.
class WorldMapStreaming : public wm_data_test {
  protected:
    void SetUp() override {
        wm_data_test::SetUp();
        std::vector<uint8_t> map = wm_map_build(slope);
        ASSERT_FALSE(map.empty());
        put_bytes("wm/WM0.MAP", map);
        put_bytes("wm/WM0.BOT", wm_bot_build(map));
        cache.assign(size_t(WM_SECTION_SLOTS) * WM_SECTION_BYTES, 0);
        // The module keeps a bare pointer into the vector, so the vector must not be resized while
        // it is set, and TearDown clears it before the vector goes.
        wm_section_cache = cache.data();
        wm_variant = 0;
        wm_terrain_file_number = 0;
        wm_frame_step = 2;
    }
    void TearDown() override {
        wm_section_cache = nullptr;
        wm_data_test::TearDown();
    }
    // One streaming frame at (x, z) looking along +z.
    void frame(int32_t x, int32_t z) {
        // Sections are requested around a point seven blocks ahead (7 * 8192 = 57,344), blocks
        // around the player. The point may pass the world's edge, so it is wrapped before use.
        int32_t lx = x, lz = z + 57344;
        wm_wrap_position(&lx, &lz);
        wm_request_sections(lx, lz);
        wm_request_blocks(x, z, 0);
        int32_t c, r;
        wm_block_of_position(lx, lz, nullptr, nullptr, &c, &r);
        wm_start_section_read(c, r);
        // The read is finished in the same frame it was started, so the block decode that follows
        // can already use its section.
        wm_finish_section_read();
        wm_decode_one_block();
    }
    std::vector<uint8_t> cache;
};

TEST_F(WorldMapStreaming, AWalkKeepsTheGroundAroundThePlayerReady) {
    wm_stream_reset();
    wm_levels_reset();
    int32_t x = 20000, z = 100000;
    ASSERT_EQ(wm_load_initial_sections(x, z), 1);
    frame(x, z);
    // The first pass decodes every block it can.
    int32_t c, r;
    wm_block_of_position(x, z, nullptr, nullptr, &c, &r);
    EXPECT_EQ(wm_block_ready(c, r), 1);
    // Cleared after start-up, so the final check counts errors from the walk alone.
    wm_error_count = 0;
    // North across three sections and west over the wrap, 400 units a frame.
    for (int i = 0; i < 600; i++) {
        // The first 300 frames take z from 100,000 to 220,000, short of the edge at 229,376. The
        // next 300 take x from 20,000 below 0, and it wraps round to end at 194,912.
        if (i < 300)
            z += 400;
        else
            x -= 400;
        wm_wrap_position(&x, &z);
        frame(x, z);
        if (i % 50 == 49) {
            wm_block_of_position(x, z, nullptr, nullptr, &c, &r);
            EXPECT_EQ(wm_block_ready(c, r), 1) << "frame " << i;
        }
    }
    EXPECT_LT(x, 0 + 294912);
    EXPECT_GT(x, 150000) << "the walk wrapped";
    EXPECT_EQ(wm_error_count, 0) << "error " << wm_last_error;
    EXPECT_LE(wm_stream.ready_blocks.count, WM_BLOCKS);
}

TEST_F(WorldMapStreaming, AMissingMapFileLeavesNoSectionResident) {
    std::filesystem::remove(host("wm/WM0.MAP"));
    wm_stream_reset();
    wm_levels_reset();
    wm_request_sections(100000, 100000);
    // Without a queued request the read below would have nothing to try, and the case would pass
    // without testing anything.
    ASSERT_GT(wm_stream.queued_requests.count, 0);
    // Block 12 is where 100,000 falls: 12 * 8192 = 98,304.
    wm_start_section_read(12, 12);
    wm_finish_section_read();
    EXPECT_EQ(wm_stream.resident_slots.count, 0);
    // The failed read must give its slot back, or later reads would wait on it.
    EXPECT_EQ(wm_stream.reading_slot, -1);
}

TEST(WorldMapTerrain, LoadLevelsArbitrate) {
    wm_stream_reset();
    wm_levels_reset();
    EXPECT_EQ(wm_claim_level(0), 1);
    EXPECT_EQ(wm_claim_level(3), 1);
    EXPECT_EQ(wm_stream.streaming, 0) << "a section read gives way";
    // Level 2 is refused while the higher level 3 is held.
    EXPECT_EQ(wm_claim_level(2), 0);
    wm_release_level(3);
    // Releasing level 3 lets the section reads go on without a new claim.
    EXPECT_EQ(wm_stream.streaming, 1);
}

TEST(WorldMapPass, TheVisibilityMaskLooksAhead) {
    uint8_t mask[25];
    // The position is the middle of a block, looking along +z. The mask holds five rows of five,
    // so the viewer's own block is entry 2 * 5 + 2 = 12.
    wm_visible_block_mask(4096, 4096, 0, mask);
    EXPECT_EQ(mask[2 * 5 + 2], 1);
    EXPECT_EQ(mask[4 * 5 + 2], 1) << "two rows ahead";
    EXPECT_EQ(mask[0 * 5 + 2], 0) << "two rows behind";
}

} // namespace

namespace {

// A near triangle across the screen's centre blocks the view; its vertical extent is
// tested against the vertical centre (240), not the horizontal one (320).
TEST(WorldMapDraw, ANearTriangleAcrossTheCentreBlocksTheView) {
    wm_screen_x = wm_screen_y = 0;
    wm_screen_width = 640;
    wm_screen_height = 480;
    wm_block b = {};
    wm_block_triangle tri = {{0, 1, 2}, 0, {}, 0};
    wm_block_vertex normals[3] = {};
    b.triangles = &tri;
    b.normals = normals;
    b.triangle_count = 1;
    b.vertex_count = 3;
    // Writes the projected vertices directly, in place of the transform step, so the case controls
    // exactly what wm_block_triangles sees.
    auto place = [](int i, float x, float y, float depth) {
        wm_vertices.screen_x[i] = x;
        wm_vertices.screen_y[i] = y;
        wm_vertices.depth[i] = depth;
        wm_vertices.w[i] = depth;
        wm_vertices.flags[i] = 0x0101;
    };
    // Clockwise on the screen, as the facing test wants.
    place(0, 200, 200, 3000);
    place(1, 440, 220, 3000);
    place(2, 300, 280, 3000);
    // A triangle wound the other way would be skipped as facing away, and the case would then fail
    // for the wrong reason.
    ASSERT_GE(wm_signed_area(200, 200, 440, 220, 300, 280), 0.0f);
    wm_view_blocked = 0;
    wm_block_triangles(&b);
    EXPECT_EQ(wm_view_blocked, 1);
    // Farther than the blocking depth it never blocks.
    for (int i = 0; i < 3; i++)
        wm_vertices.depth[i] = 5600;
    // Cleared again so that the 1 from the first pass cannot be taken for this pass's result.
    wm_view_blocked = 0;
    wm_block_triangles(&b);
    EXPECT_EQ(wm_view_blocked, 0);
}

} // namespace
