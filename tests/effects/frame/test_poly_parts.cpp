// The polygon-part kit: boss model files read and refused (sections, part tables, counts
// and offsets checked against the file), parts taken into pieces and cut at the ground,
// the part drawer's packets from the block, a working array and pieces, and the
// primitive model's size, restore and shattered draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "battle/fx/fx_target.h"
#include "battle/fx/harness/fx_harness.h"
#include "bytes/bytes.h"
#include "effects/frame/poly_parts.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"
#include "host/host_window.h"
#include "poly_parts_writer.h"
#include "support/capture.h"
#include "support/test_folder.h"
#include "test_mesh_packets.h"
#include "tool_file.h"

namespace {

using mesh_packets::kept;
using mesh_packets::rgb;
using mesh_packets::word;

// Sample file the tests below count on: in each part 8 vertices and nine polygons, stored as four
// textured triangles, two textured quads, two gouraud triangles and one gouraud quad.
std::vector<uint8_t> model_of(int parts) {
    return poly_sample_model(parts);
}

// Each test starts with the packet recorder installed, a black far colour and a current matrix
// 1000 units deep. Tests that need another matrix or far colour set it themselves.
class PolyParts : public testing::Test {
  protected:
    void SetUp() override { mesh_packets::begin_drawing(); }
    // Runs after an early ASSERT exit too, and after tests that have already freed the model, so
    // the free has to accept an empty one. Byte vectors local to a test are gone by now, so it
    // must not need them either.
    void TearDown() override {
        poly_model_free(&model);
        fx_harness::end();
    }
    // Zeroed because some tests never read a model and TearDown frees it all the same.
    poly_model model{};
};

TEST_F(PolyParts, ReadsEveryPartOfAWrittenFile) {
    const std::vector<uint8_t> bytes = model_of(3);
    ASSERT_EQ(poly_model_read(bytes.data(), bytes.size(), &model), 1);
    ASSERT_EQ(model.count, 3);
    for (int i = 0; i < 3; i++) {
        const poly_part *p = poly_model_part(&model, i);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->vertex_count, 8);
        // The four counts follow drawing order: textured triangles, textured quads, gouraud
        // triangles, gouraud quads. Their sum, 4 + 2 + 2 + 1, is the 9 polygons checked below.
        EXPECT_EQ(p->counts[0], 4);
        EXPECT_EQ(p->counts[1], 2);
        EXPECT_EQ(p->counts[2], 2);
        EXPECT_EQ(p->counts[3], 1);
        EXPECT_EQ(p->polygons, 9);
        // The page differs from part to part, so returning the same part for every index would
        // fail here.
        EXPECT_EQ(p->page, 0x1C + i);
    }
    EXPECT_EQ(poly_model_part(&model, 3), nullptr) << "an actor with more parts than the file";
    EXPECT_EQ(poly_model_part(&model, -1), nullptr);
}

TEST_F(PolyParts, PartCountZeroIsOnePartAndAbsentPartsAreNull) {
    poly_model_src one;
    one.parts = {poly_box_part(100, 0, 0, 0, 0)};
    one.count_zero = true;
    one.extra_sections = {12};
    std::vector<uint8_t> bytes = poly_model_bytes(one);
    ASSERT_EQ(poly_model_read(bytes.data(), bytes.size(), &model), 1);
    EXPECT_EQ(model.count, 1);
    EXPECT_NE(poly_model_part(&model, 0), nullptr);
    // The fixture holds one model at a time, so the first is freed before the second read fills it
    // again.
    poly_model_free(&model);

    poly_model_src gaps;
    gaps.parts = {poly_box_part(100, 0, 0, 0, 0), poly_box_part(100, 0, 0, 0, 0),
                  poly_box_part(100, 0, 0, 0, 0)};
    // The gap is in the middle on purpose: part 2 must keep its index and not move down into the
    // empty place.
    gaps.absent = {1};
    bytes = poly_model_bytes(gaps);
    ASSERT_EQ(poly_model_read(bytes.data(), bytes.size(), &model), 1);
    EXPECT_NE(poly_model_part(&model, 0), nullptr);
    EXPECT_EQ(poly_model_part(&model, 1), nullptr);
    EXPECT_NE(poly_model_part(&model, 2), nullptr);
}

// Damaged files: each refused as a whole, or with the one bad part left out.
TEST_F(PolyParts, DamagedFilesAreRefusedOrLoseTheBadPart) {
    const std::vector<uint8_t> good = model_of(2);
    // The file opens with a section count, and the first section's offset follows at byte 4. Part
    // offsets are counted from this section's start, not from the start of the file.
    const uint32_t section = le32(good.data() + 4);
    // Most rows write a 32-bit value at a fixed place. The two rows whose place depends on a
    // part's offset are picked out by their text in the loop, and their zero "at" is not used. The
    // count 0x40000000 matters because four bytes for each entry makes 2^32, which wraps to 0 in
    // 32-bit arithmetic and would pass a careless length check.
    struct damage {
        const char *what;
        size_t at;
        uint32_t value;
        int read;           // the file is taken
        int part_0, part_1; // the parts that stand
    } cases[] = {
        {"no sections", 0, 0, 0, 0, 0},
        {"a section table longer than the file", 0, 0x40000000, 0, 0, 0},
        {"the model section past the end", 4, 0xFFFFFF00, 0, 0, 0},
        {"a negative part count", section, 0xFFFFFFFF, 0, 0, 0},
        {"more parts than the table holds", section, 5000, 0, 0, 0},
        {"part 0's offset past the end", section + 4 + 8 + 4, 0x7FFFFFF0, 1, 0, 1},
        {"part 1's vertex bytes past the end", 0, 0x10000, 1, 1, 0},
        {"part 0 with a negative count", 0, 0, 1, 0, 1},
    };
    for (const damage &d : cases) {
        std::vector<uint8_t> bytes = good;
        // Table entries are 8 bytes apart with the offset in the second word, so part 0's is at
        // section + 4 + 8 + 4 and part 1's 8 bytes later. Both are read from the undamaged file.
        const uint32_t part0 = section + le32(good.data() + section + 4 + 8 + 4);
        const uint32_t part1 = section + le32(good.data() + section + 4 + 16 + 4);
        if (std::string(d.what) == "part 1's vertex bytes past the end") {
            // The first word of a part is the length of its vertex block in bytes; 0x10000 runs
            // past the end of this small file.
            put_le32(bytes.data() + part1, d.value);
        } else if (std::string(d.what) == "part 0 with a negative count") {
            // Skips the 4-byte length and 8 vertices of 8 bytes, 64 in all, to reach the first
            // polygon count. 0x8000 is -32768 as a signed 16-bit number.
            put_le16(bytes.data() + part0 + 4 + 64, 0x8000);
        } else {
            put_le32(bytes.data() + d.at, d.value);
        }
        int32_t read = -1;
        const std::string said =
            capture_debug([&] { read = poly_model_read(bytes.data(), bytes.size(), &model); });
        ASSERT_EQ(read, d.read) << d.what;
        // Checked for files that are taken as well: losing a single part must also be reported.
        EXPECT_NE(said.find("BOSS MODEL"), std::string::npos) << d.what << ": said so";
        if (d.read) {
            EXPECT_EQ(poly_model_part(&model, 0) != nullptr, d.part_0 == 1) << d.what;
            EXPECT_EQ(poly_model_part(&model, 1) != nullptr, d.part_1 == 1) << d.what;
        } else {
            EXPECT_EQ(model.parts, nullptr) << d.what;
        }
        // Freed after refusals too, so that nothing from one case reaches the next.
        poly_model_free(&model);
    }
    // Any cut of the file reads as far as it is whole and never past it.
    for (size_t n = 0; n < good.size(); n++) {
        // Lengths run from 0 to one byte short of the whole, so the reader also meets an empty
        // buffer.
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        // The result is not asserted, because a cut may refuse the file or only cost it a part.
        // What matters is where the surviving parts end.
        if (poly_model_read(cut.data(), cut.size(), &model))
            for (int i = 0; i < model.count; i++)
                if (const poly_part *p = poly_model_part(&model, i)) {
                    // Parts point into the caller's bytes, so those bytes must outlive the model.
                    // Ending exactly at the buffer's end is allowed.
                    EXPECT_LE(p->data + p->size, cut.data() + cut.size());
                }
        poly_model_free(&model);
    }
}

TEST_F(PolyParts, LoadsAWholeFileAndFreesIt) {
    const std::filesystem::path dir = test_folder();
    const std::vector<uint8_t> bytes = model_of(2);
    const std::string path = (dir / "ENEMY331.DAT").string();
    ASSERT_TRUE(tool_write_file(path.c_str(), bytes.data(), bytes.size()));
    ASSERT_EQ(poly_model_load(tool_engine_path(path.c_str()).c_str(), &model), 1);
    // The caller passes no buffer here, so the model keeps hold of the file itself until the free,
    // which must clear both pointers.
    EXPECT_NE(model.file, nullptr);
    EXPECT_EQ(model.count, 2);
    poly_model_free(&model);
    EXPECT_EQ(model.parts, nullptr);
    EXPECT_EQ(model.file, nullptr);
    EXPECT_EQ(
        poly_model_load(tool_engine_path((dir / "NONE.DAT").string().c_str()).c_str(), &model), 0);
    EXPECT_EQ(poly_model_load(nullptr, &model), 0);
}

// Without its model a boss dies without its pieces: a damaged or missing file is told on
// standard error, once, with the file's name and what is wrong.
TEST_F(PolyParts, ADamagedOrMissingFileIsNamedOnStandardError) {
    const std::filesystem::path dir = test_folder();
    std::vector<uint8_t> cut = model_of(2);
    // Six bytes hold the whole section count but only half of the first 4-byte table entry.
    cut.resize(6);
    std::vector<uint8_t> far = model_of(2);
    put_le32(far.data() + 4, 0xFFFFFF00);
    const struct {
        const char *file;
        std::vector<uint8_t> bytes;
        const char *said;
    } cases[] = {
        {"ENEMY331.DAT", cut, "SECTION TABLE OUTSIDE THE FILE"},
        {"ENEMY012.DAT", far, "MODEL SECTION OUTSIDE THE FILE"},
        {"MISSING.DAT", {}, "COULD NOT OPEN FILE"},
    };
    host_set_debugger_attached(0); // what a person sees, without the debug output
    for (const auto &c : cases) {
        const std::string path = (dir / c.file).string();
        // A row without bytes is never written, so its load finds no file.
        if (!c.bytes.empty())
            ASSERT_TRUE(tool_write_file(path.c_str(), c.bytes.data(), c.bytes.size()));
        const std::string engine = tool_engine_path(path.c_str());
        // The second load of the same file must fail again but stay silent. The next row's first
        // load must still speak, so one message may not silence the others.
        for (int again = 0; again < 2; again++) {
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(poly_model_load(engine.c_str(), &model), 0) << c.file;
            const std::string said = ::testing::internal::GetCapturedStderr();
            if (again) {
                EXPECT_EQ(said, "") << c.file << ": said once";
                continue;
            }
            EXPECT_NE(said.find("ERROR"), std::string::npos) << said;
            EXPECT_NE(said.find(c.file), std::string::npos) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            // One newline means that the error, the file name and the reason share a single line.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
    }
    host_set_debugger_attached(1);
}

TEST_F(PolyParts, PiecesAreCentredPolygonsAndStopAtTheLimit) {
    const std::vector<uint8_t> bytes = model_of(1);
    ASSERT_EQ(poly_model_read(bytes.data(), bytes.size(), &model), 1);
    const poly_part *p = poly_model_part(&model, 0);
    psx_matrix m;
    psx_identity_matrix(&m);
    // Replaces the fixture's matrix, depth included. Capturing runs the vertices through the
    // current matrix, so the pieces come out 1000 further along x.
    m.t[0] = 1000;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    std::vector<poly_piece> pieces(12);
    // The arguments after the table are the first slot to fill and the table's limit; the result
    // is the next free slot, here 0 + 9.
    EXPECT_EQ(poly_capture_part(p, pieces.data(), 0, 12), 9);
    // The first textured triangle of the box of 200: corners 0, 1, 3 of its first face,
    // moved 1000 along x; the centre is their average toward 0.
    const poly_piece &t = pieces[0];
    // 3100 / 3 gives 1033. For y, -100 / 3 gives -33, where rounding down would give -34.
    EXPECT_EQ(t.centre.x, (900 + 1100 + 1100) / 3);
    EXPECT_EQ(t.centre.y, (-100 - 100 + 100) / 3);
    // Offsets are taken from the rounded centre, 900 - 1033 = -133 here, so centre plus offset
    // gives back the exact corner.
    EXPECT_EQ(t.offsets[0].x, 900 - t.centre.x);
    EXPECT_EQ(t.offsets[3].x, 0) << "a triangle's fourth offset stays 0";
    int32_t next = 0;
    const std::string said =
        capture_debug([&] { next = poly_capture_part(p, pieces.data(), 9, 12); });
    // Nine polygons from slot 9 would need 18 slots. The first three are taken, the rest are
    // dropped and the loss is reported.
    EXPECT_EQ(next, 12) << "three more fit";
    EXPECT_NE(said.find("LEFT OUT"), std::string::npos);
    // A full table takes nothing and returns the slot it was given.
    EXPECT_EQ(poly_capture_part(p, pieces.data(), 12, 12), 12);
}

TEST_F(PolyParts, TransformCutsAtTheGroundAndClampsLongParts) {
    poly_model_src src;
    fx_prims_list big;
    // More vertices than the working array holds, with y alternating between -50 and 50. Positive
    // y is below the ground, so every odd vertex is one to cut.
    for (int i = 0; i < 600; i++)
        big.vertices.push_back({int16_t(i), int16_t(i % 2 ? 50 : -50), 0});
    src.parts = {big};
    const std::vector<uint8_t> bytes = poly_model_bytes(src);
    ASSERT_EQ(poly_model_read(bytes.data(), bytes.size(), &model), 1);
    psx_matrix m;
    psx_identity_matrix(&m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    // One element more than the limit passed in, filled with 7s, shows any write past the end.
    std::vector<psx_svector> out(POLY_MAX_VERTICES + 1, psx_svector{7, 7, 7, 7});
    int32_t n = 0;
    const std::string said = capture_debug([&] {
        n = poly_part_transform(poly_model_part(&model, 0), out.data(), POLY_MAX_VERTICES, 1);
    });
    EXPECT_EQ(n, POLY_MAX_VERTICES);
    EXPECT_NE(said.find("ONLY 510"), std::string::npos);
    EXPECT_EQ(out[POLY_MAX_VERTICES].x, 7) << "nothing past the working array";
    EXPECT_EQ(out[0].y, -50);
    EXPECT_EQ(out[1].y, 0) << "below ground is cut to ground level";
    // With the last argument 0 the ground cut is off and vertex 1 keeps its 50. The length limit
    // still applies.
    EXPECT_EQ(poly_part_transform(poly_model_part(&model, 0), out.data(), POLY_MAX_VERTICES, 0),
              POLY_MAX_VERTICES);
    EXPECT_EQ(out[1].y, 50);
}

// The box's nine polygons from its own block: tags, codes, greys, page word, uv halving
// and flipping, cue toward the far colour, the gouraud codes.
TEST_F(PolyParts, DrawsTheFourKindsWithTheirCodes) {
    const std::vector<uint8_t> bytes = model_of(1);
    ASSERT_EQ(poly_model_read(bytes.data(), bytes.size(), &model), 1);
    const poly_part *p = poly_model_part(&model, 0);
    // The -1 leaves each polygon its own grey, and 0x20 is added to the page word. A null source
    // in the call below takes the vertices from the part's own block.
    poly_part_style plain{0, 0, -1, 0x20, 0, 0};
    EXPECT_EQ(draw_poly_part(p, &plain, nullptr), 9);
    ASSERT_EQ(kept.size(), 9u);
    // The tag's top byte counts the words after it: a colour word plus a position and a uv word
    // for each of three corners makes 7, and four corners make 9. Gouraud corners carry a colour
    // and a position, hence 6 and 8 further down.
    EXPECT_EQ(kept[0][3], 7);
    EXPECT_EQ(kept[0][7], 0x24);
    EXPECT_EQ(rgb(kept[0], 4), 0x808080u) << "the polygon's own grey";
    EXPECT_EQ(rgb(kept[1], 4), 0x606060u);
    // 0x1C passes the 0x19F mask unchanged, and the style's 0x20 makes it 0x3C.
    EXPECT_EQ(word(kept[0], 22), (0x1C & 0x19F) | 0x20);
    EXPECT_EQ(word(kept[0], 20), 63) << "uv1 as stored";
    EXPECT_EQ(kept[4][3], 9);
    EXPECT_EQ(kept[4][7], 0x2C);
    EXPECT_EQ(rgb(kept[4], 4), 0x707070u);
    EXPECT_EQ(kept[6][3], 6);
    EXPECT_EQ(kept[6][7], 0x30);
    EXPECT_EQ(kept[8][3], 8);
    EXPECT_EQ(kept[8][7], 0x38);

    kept.clear();
    psx_set_far_color(255, 255, 255);
    // The grey 100 now replaces the polygons' own, and a cue of 2048 out of 4096 goes half way to
    // the far colour. The last two fields switch on halving and flipping of the uvs.
    poly_part_style cued{POLY_DRAW_CUE | POLY_DRAW_SEMI, 2048, 100, 0x40, 1, 1};
    draw_poly_part(p, &cued, nullptr);
    ASSERT_EQ(kept.size(), 9u);
    EXPECT_EQ(kept[0][7], 0x26);
    // The exact half is 177.5, so the tolerance of 1 accepts either rounding.
    EXPECT_NEAR(kept[0][4], (100 + 255) / 2, 1) << "half way to white";
    // The stored u of 63 halves to 31; the stored v of 0 flips to 254 and then halves to 127.
    // Halving before the flip would leave v at 254.
    EXPECT_EQ(word(kept[0], 20), uint16_t(31 | (254 >> 1) << 8)) << "v flipped, then halved";
    EXPECT_EQ(word(kept[0], 22), (0x1C & 0x19F) | 0x40);
    EXPECT_EQ(kept[6][7], 0x32);
    EXPECT_EQ(kept[8][7], 0x3A);
}

TEST_F(PolyParts, DrawsFromAWorkingArrayOrFromPieces) {
    const std::vector<uint8_t> bytes = model_of(1);
    ASSERT_EQ(poly_model_read(bytes.data(), bytes.size(), &model), 1);
    const poly_part *p = poly_model_part(&model, 0);
    const poly_part_style style{POLY_DRAW_CUE, 0, -1, 0x20, 0, 0};
    // A working array of only four vertices: polygons naming the others are skipped.
    psx_svector array[4] = {};
    const poly_vertex_source short_array{array, 4, nullptr, 0, 0};
    // The result counts the part's polygons, not the packets sent: it stays 9 here and for the
    // pieces below, though fewer are drawn.
    EXPECT_EQ(draw_poly_part(p, &style, &short_array), 9);
    EXPECT_EQ(kept.size(), 2u) << "only the two triangles of the face of corners 0-3";

    kept.clear();
    psx_set_far_color(255, 255, 255);
    std::vector<poly_piece> pieces(20);
    // Starting at slot 5 shows that the drawer finds a part's pieces by their first slot: polygon
    // i uses piece 5 + i.
    const int32_t n = poly_capture_part(p, pieces.data(), 5, 20);
    EXPECT_EQ(n, 14);
    pieces[5].fade = 4096;
    // The table is declared as 12 long although 14 slots are filled, which leaves 12 - 5 = 7
    // pieces within reach.
    const poly_vertex_source loose{nullptr, 0, pieces.data(), 12, 5};
    EXPECT_EQ(draw_poly_part(p, &style, &loose), 9);
    ASSERT_EQ(kept.size(), 7u) << "pieces past the table's 12 are not drawn";
    // The style's own cue is 0, so the white can only come from the piece's fade of 4096.
    EXPECT_EQ(rgb(kept[0], 4), 0xFFFFFFu) << "a piece faded all the way is white";
    EXPECT_EQ(rgb(kept[1], 4), 0x606060u) << "an unfaded piece keeps its colours";
}

// A model of 20 vertices and 36 triangles spans 752 bytes: what the restore copies, even
// from a table held in a larger block.
TEST_F(PolyParts, PrimModelSizeAndRestore) {
    prim_model_src src;
    for (int i = 0; i < 20; i++)
        src.vertices.push_back({int16_t(i * 10), 0, 0});
    fx_prims_entry t;
    t.refs[0] = 0, t.refs[1] = 1, t.refs[2] = 2;
    t.shade = 128;
    src.textured.assign(36, t);
    std::vector<uint8_t> pristine = prim_model_bytes(src);
    EXPECT_EQ(pristine.size(), 752u);
    // Four stray bytes after the model: the size must come from the model's own counts and not
    // from the block's length.
    pristine.resize(756, 0xEE);
    EXPECT_EQ(prim_model_size(pristine.data(), pristine.size()), 752u);
    // Exactly the model's size, so copying the whole 756-byte block would overrun it.
    std::vector<uint8_t> working(752, 0);
    EXPECT_EQ(prim_model_restore(working.data(), working.size(), pristine.data(), pristine.size()),
              752u);
    EXPECT_TRUE(std::equal(working.begin(), working.end(), pristine.begin()));
    // A destination too small for the whole model is refused with 0.
    EXPECT_EQ(prim_model_restore(working.data(), 700, pristine.data(), pristine.size()), 0u);
    EXPECT_EQ(prim_model_size(pristine.data(), 751), 0u) << "cut short";
}

// Where the co-processor put each drawn packet's first corner.
std::vector<std::array<float, 2>> corner0;
// Reads the corner while the packet is being handed over, before the next polygon replaces it in
// the co-processor. Each call adds one entry to both lists, so corner0[i] belongs to kept[i] and
// the two must be cleared together.
void keep_with_corner(const psx_prim_packet *p) {
    mesh_packets::keep(p);
    float v[4];
    psx_gte_get_vertex(0, v);
    const float w = v[3] != 0.0f ? v[3] : 1.0f;
    corner0.push_back({v[0] / w, v[1] / w});
}
const fx_draw_target KEEP_CORNERS = {mesh_packets::no_quad, mesh_packets::no_model,
                                     keep_with_corner, mesh_packets::no_rsd};

TEST_F(PolyParts, ShatteredModelLooksWholeWithoutOffsetsAndMovesEachTriangle) {
    // Takes the place of the recorder that SetUp installed; TearDown puts the renderer back.
    fx_use_target(&KEEP_CORNERS);
    prim_model_src src;
    src.vertices = {{0, 0, 0}, {300, 0, 0}, {0, 300, 0}, {300, 300, 0}};
    src.page = 0x7F;
    fx_prims_entry a;
    a.refs[0] = 0, a.refs[1] = 1, a.refs[2] = 2;
    a.shade = 90;
    a.words[0] = 0x12340000u | 0x0201;
    fx_prims_entry b = a;
    // The second half of the square starts at vertex 1, so the first corners of the two textured
    // triangles differ and can be told apart.
    b.refs[0] = 1, b.refs[1] = 3, b.refs[2] = 2;
    fx_prims_entry g = a;
    g.words[0] = 0x0000FF, g.words[1] = 0x00FF00, g.words[2] = 0xFF0000;
    src.textured = {a, b};
    src.gouraud = {g};
    const std::vector<uint8_t> bytes = prim_model_bytes(src);
    psx_matrix m, f;
    psx_identity_matrix(&m);
    psx_identity_matrix(&f);
    m.t[2] = 1000;
    // The flag takes the grey from each triangle's level, 90 or 0x5A, so the intensity of 0 in the
    // record has no effect.
    prim_shatter_draw rec{bytes.data(), bytes.size(), PRIM_SHATTER_OWN_LEVEL, 0, 0x20};
    EXPECT_EQ(draw_shattered_model(&rec, nullptr, 0, &m, &f), 3);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0][7], 0x24);
    EXPECT_EQ(rgb(kept[0], 4), 0x5A5A5Au) << "the level byte";
    EXPECT_EQ(word(kept[0], 12), 0x0201);
    EXPECT_EQ(word(kept[0], 14), 0x1234);
    // The mask drops bits 5 and 6 of 0x7F, leaving 0x1F; the record's 0x20 then makes it 0x3F.
    EXPECT_EQ(word(kept[0], 22), (0x7F & 0x19F) | 0x20);
    EXPECT_EQ(kept[2][7], 0x30);
    // A copy, because the list is cleared before the second draw and these positions are compared
    // with it.
    const std::vector<std::array<float, 2>> whole = corner0;
    // Whole: the first corner of each triangle sits where the plain projection puts it.
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
    const psx_svector v0{0, 0, 0, 0}, v1{300, 0, 0, 0};
    for (int i = 0; i < 2; i++) {
        const psx_svector &v = i == 0 ? v0 : v1;
        // Only corner 0 is read back, so the same vertex fills all three places.
        psx_gte_set_vertices3(&v, &v, &v);
        psx_gte_project_vertices3();
        float p[4];
        psx_gte_get_vertex(0, p);
        const float w = p[3] != 0.0f ? p[3] : 1.0f;
        EXPECT_NEAR(whole[size_t(i)][0], p[0] / w, 0.01f) << i;
        EXPECT_NEAR(whole[size_t(i)][1], p[1] / w, 0.01f) << i;
    }

    // An offset moves its triangle only; semi-transparent codes and the record's grey.
    kept.clear();
    corner0.clear();
    rec.flags = PRIM_SHATTER_SEMI;
    rec.intensity = 64;
    // Two offsets for three triangles: the first is zero, the second moves its triangle 100 along
    // x, and the gouraud triangle must stay where it was.
    const psx_svector offsets[2] = {{0, 0, 0, 0}, {100, 0, 0, 0}};
    EXPECT_EQ(draw_shattered_model(&rec, offsets, 2, &m, &f), 3);
    EXPECT_EQ(kept[0][7], 0x26);
    EXPECT_EQ(rgb(kept[0], 4), 0x404040u) << "the record's intensity";
    EXPECT_EQ(kept[2][7], 0x32);
    EXPECT_NEAR(corner0[0][0], whole[0][0], 0.01f);
    EXPECT_GT(corner0[1][0], whole[1][0] + 1.0f);
    EXPECT_NEAR(corner0[2][0], whole[2][0], 0.01f);
}

} // namespace
