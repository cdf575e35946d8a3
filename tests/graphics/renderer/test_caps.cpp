// Capability dumps: flag lines, section order, derived capability words.
#include <gtest/gtest.h>

#include <string>

#include "graphics/directx.h"
#include "graphics/dx_caps.h"
#include "host/host_display.h"

namespace {

// Runs the capability printers with stderr captured and compares the text and the derived
// capability words with expected values. SetUp turns on both outputs, makes the app current and
// starts the capture, so a test prints first and then calls output() for the text. That call ends
// the capture, so it can be made once per test, after the last print whose text matters. Tests
// that look at the words alone leave the capture for TearDown to end.
class Caps : public ::testing::Test {
  protected:
    app_record app{};
    void SetUp() override {
        app.log_output = 1;
        app.debug_output = 1;
        app_set(&app);
        ::testing::internal::CaptureStderr();
    }
    void TearDown() override {
        // Reading the captured text is also what stops the capture. Without this, a test that
        // never called output() would leave stderr redirected for the next one.
        if (capturing) ::testing::internal::GetCapturedStderr();
        app_set(nullptr);
    }
    std::string output() {
        capturing = false;
        return ::testing::internal::GetCapturedStderr();
    }
    bool capturing = true;
};

// The size test comes first because the subtraction below is unsigned and would wrap for a string
// shorter than the suffix.
bool ends_with(const std::string &s, const std::string &suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Counts newline characters, so blank lines count and text after the last newline does not.
int count_lines(const std::string &s) {
    int n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

// A device description with every part valid and the given triangle capabilities.
host_d3d_device_desc device(const host_d3d_prim_caps &tri) {
    host_d3d_device_desc d{};
    d.size = 204;
    // These bits say which parts of the description are valid. Tests clear some of them to see the
    // matching parts of the dump disappear.
    d.flags = HOST_D3DDD_COLORMODEL | HOST_D3DDD_DEVCAPS | HOST_D3DDD_TRANSFORMCAPS |
              HOST_D3DDD_LIGHTINGCAPS | HOST_D3DDD_BCLIPPING | HOST_D3DDD_LINECAPS |
              HOST_D3DDD_TRICAPS;
    d.color_model = HOST_D3DCOLOR_RGB;
    d.dev_caps = HOST_D3DDEVCAPS_FLOATTLVERTEX;
    d.transform_caps = {8, HOST_D3DTRANSFORMCAPS_CLIP};
    d.clipping = 1;
    d.lighting_caps = {16, HOST_D3DLIGHTCAPS_DIRECTIONAL, HOST_D3DLIGHTINGMODEL_RGB, 8};
    // Lines and triangles share one set of capabilities, so both derive the same words as long as
    // both valid flags are set.
    d.line_caps = tri;
    d.tri_caps = tri;
    // Two depths are set in both masks while the dump prints one number for each: the tests expect
    // 16 for rendering and 32 for the z-buffer.
    d.device_render_bit_depth = HOST_DDBD_16 | HOST_DDBD_32;
    d.device_zbuffer_bit_depth = HOST_DDBD_24 | HOST_DDBD_32;
    d.max_buffer_size = 0;
    d.max_vertex_count = 65535;
    return d;
}

} // namespace

TEST_F(Caps, FlagLinesMarkMissingCapabilities) {
    // 0x6 & 0x2 is nonzero, so the name is printed plain and the result is 1; 0x6 & 0x8 is zero,
    // which adds the X mark and returns 0.
    EXPECT_EQ(caps_print_flag(0x6, 0x2, "ONE"), 1);
    EXPECT_EQ(caps_print_flag(0x6, 0x8, "TWO"), 0);
    EXPECT_EQ(output(), "  ONE \n  X  TWO \n");
}

TEST_F(Caps, SurfaceCapabilitiesInOrder) {
    caps_print_surface(HOST_DDSCAPS_3DDEVICE | HOST_DDSCAPS_PRIMARYSURFACE | HOST_DDSCAPS_ZBUFFER);
    std::string s = output();
    // A missing flag still gets its line, so the count is 17 whatever the mask holds.
    EXPECT_EQ(count_lines(s), 17);
    // rfind with position 0 can match at the start alone, which makes this a starts-with check.
    EXPECT_EQ(s.rfind("  3DDEVICE \n  X  ALLOCONLOAD \n  X  ALPHA \n", 0), 0u);
    EXPECT_NE(s.find("  X  PALETTE \n  PRIMARYSURFACE \n  X  SYSTEMMEMORY \n"), std::string::npos);
    EXPECT_TRUE(ends_with(s, "  X  WRITEONLY \n  ZBUFFER \n"));
}

TEST_F(Caps, DriverDump) {
    host_ddcaps caps{};
    caps.caps = HOST_DDCAPS_BLT | HOST_DDCAPS_BLTCOLORFILL;
    caps.caps2 = HOST_DDCAPS2_WIDESURFACES;
    caps.palette_caps = HOST_DDPCAPS_ALLOW256;
    caps.video_memory_total = 4096;
    caps.video_memory_free = 1024;
    caps.surface_caps.caps = HOST_DDSCAPS_FLIP;
    caps_print_driver(&caps);
    std::string s = output();
    EXPECT_EQ(s.rfind("DRIVER CAPS\n  X  DDCAPS_3D \n  X  DDCAPS_ALIGNBOUNDARYDEST \n", 0), 0u);
    EXPECT_NE(s.find("  X  DDCAPS_BANKSWITCHED \n  DDCAPS_BLT \n  DDCAPS_BLTCOLORFILL \n"),
              std::string::npos);
    EXPECT_NE(s.find("  X  DDCAPS_ZOVERLAYS \nDRIVER CAPS 2\n  X  DDCAPS2_AUTOFLIPOVERLAY \n"),
              std::string::npos);
    EXPECT_NE(s.find("  DDCAPS2_WIDESURFACES \nDRIVER PALETTE CAPS \n  DDPCAPS_ALLOW256 \n"
                     "  VIDEO MEMORY: TOTAL 4096 FREE 1024 \n\n DRIVER SURFACE CAPS\n"
                     "  X  3DDEVICE \n"),
              std::string::npos);
    EXPECT_NE(s.find("  FLIP \n"), std::string::npos);
    EXPECT_TRUE(ends_with(s, "  X  ZBUFFER \n\n"));
    // Headings and flags: 1 + 32 + 1 + 14 + 1 + 1 + 1 + 2 + 17 + 1.
    EXPECT_EQ(count_lines(s), 71);
}

TEST_F(Caps, CompareReportsWhetherNeverIsMissing) {
    // The result is 1 when NEVER is absent and 0 when it is present, whatever the other
    // comparisons are. The primitive dump derives its alpha-test bit from the same condition.
    EXPECT_EQ(caps_print_compare(HOST_D3DPCMPCAPS_NEVER | HOST_D3DPCMPCAPS_LESS), 0);
    EXPECT_EQ(caps_print_compare(HOST_D3DPCMPCAPS_LESSEQUAL), 1);
    std::string s = output();
    // Two calls of eight lines each; the capture keeps running between them.
    EXPECT_EQ(count_lines(s), 16);
    EXPECT_EQ(s.rfind("  D3DPCMPCAPS_NEVER \n  D3DPCMPCAPS_LESS \n  X  D3DPCMPCAPS_EQUAL \n", 0),
              0u);
    EXPECT_TRUE(ends_with(s, "  X  D3DPCMPCAPS_ALWAYS \n"));
}

TEST_F(Caps, PrimitiveSectionsInOrder) {
    host_d3d_prim_caps caps{};
    caps.texture_caps = HOST_D3DPTEXTURECAPS_SQUAREONLY;
    uint32_t words[2] = {0, 0};
    caps_print_primitive(&caps, words);
    std::string s = output();
    const char *headings[] = {" MISC:\n",
                              " RASTER:\n",
                              " Z COMPARE:\n",
                              " SOURCE BLEND:\n",
                              " DESTINATION BLEND:\n",
                              " ALPHA COMPARE:\n",
                              " SHADING CAPS:\n",
                              " TEXTURE CAPS:\n",
                              " TEXTURE FILTER:\n",
                              " TEXTURE BLEND:\n",
                              " TEXTURE ADDRESS:\n"};
    size_t at = 0;
    for (const char *h : headings) {
        // Each search starts where the previous heading was found, so a heading out of order fails
        // even if it is present.
        size_t next = s.find(h, at);
        ASSERT_NE(next, std::string::npos) << h;
        at = next;
    }
    EXPECT_NE(s.find("  X  D3DPTEXTURECAPS_BORDER \n  D3DPTEXTURECAPS_SQUAREONLY \n"),
              std::string::npos);
    EXPECT_NE(s.find(" TEXTURE ADDRESS:\n  X  D3DPTADDRESSCAPS_CLAMP \n  X  "
                     "D3DPTADDRESSCAPS_MIRROR \n"),
              std::string::npos);
    // 11 headings; 7 + 18 + 8 + 13 + 13 + 8 + 21 + 6 + 6 + 8 + 5 flags.
    EXPECT_EQ(count_lines(s), 11 + 113);
    // With NEVER missing from the alpha comparisons the alpha-test bit is set.
    EXPECT_EQ(words[0], 1u << 11);
    // Square-only textures add nothing to the words, and with no shading capabilities the blend
    // kinds stay empty.
    EXPECT_EQ(words[1], 0u);
}

TEST_F(Caps, DerivedWords) {
    // Each row sets one capability group and gives the two words it should produce. The alpha
    // comparison is 1, the NEVER bit, wherever it is not the thing under test, because a mask
    // without NEVER would add bit 11 to the first word. Either cull direction alone yields
    // nothing; both together yield bit 13. Flat, Gouraud and stippled alpha shading share bit 10
    // in the first word and are told apart by 1, 2 and 4 in the second.
    struct {
        uint32_t misc, raster, alpha_cmp, shade, texture, filter;
        uint32_t ids, kinds;
    } cases[] = {
        {HOST_D3DPMISCCAPS_MASKZ, 0, 1, 0, 0, 0, 1u << 16, 0},
        {HOST_D3DPMISCCAPS_CULLNONE, 0, 1, 0, 0, 0, 1u << 14, 0},
        {HOST_D3DPMISCCAPS_CULLCW, 0, 1, 0, 0, 0, 0, 0},
        {HOST_D3DPMISCCAPS_CULLCCW, 0, 1, 0, 0, 0, 0, 0},
        {HOST_D3DPMISCCAPS_CULLCW | HOST_D3DPMISCCAPS_CULLCCW, 0, 1, 0, 0, 0, 1u << 13, 0},
        {0, HOST_D3DPRASTERCAPS_DITHER, 1, 0, 0, 0, 1u << 9, 0},
        {0, 0, HOST_D3DPCMPCAPS_NEVER | HOST_D3DPCMPCAPS_GREATER, 0, 0, 0, 0, 0},
        {0, 0, HOST_D3DPCMPCAPS_GREATER, 0, 0, 0, 1u << 11, 0},
        {0, 0, 1, HOST_D3DPSHADECAPS_ALPHAFLATBLEND, 0, 0, 1u << 10, 1},
        {0, 0, 1, HOST_D3DPSHADECAPS_ALPHAGOURAUDBLEND, 0, 0, 1u << 10, 2},
        {0, 0, 1, HOST_D3DPSHADECAPS_ALPHAFLATSTIPPLED, 0, 0, 1u << 10, 4},
        {0, 0, 1, HOST_D3DPSHADECAPS_ALPHAGOURAUDSTIPPLED, 0, 0, 1u << 10, 4},
        {0, 0, 1, HOST_D3DPSHADECAPS_ALPHAPHONGBLEND, 0, 0, 0, 0},
        {0, 0, 1, 0, HOST_D3DPTEXTURECAPS_PERSPECTIVE, 0, 1u << 3, 0},
        {0, 0, 1, 0, HOST_D3DPTEXTURECAPS_ALPHA, 0, 1u << 4, 0},
        {0, 0, 1, 0, 0, HOST_D3DPTFILTERCAPS_LINEAR, 1u << 2, 0},
        {0, 0, 1, 0, 0, HOST_D3DPTFILTERCAPS_NEAREST, 0, 0},
    };
    for (const auto &c : cases) {
        host_d3d_prim_caps caps{};
        caps.misc_caps = c.misc;
        caps.raster_caps = c.raster;
        caps.alpha_cmp_caps = c.alpha_cmp;
        caps.shade_caps = c.shade;
        caps.texture_caps = c.texture;
        caps.texture_filter_caps = c.filter;
        // The words start at zero for every row because the printer adds bits to what is already
        // there.
        uint32_t words[2] = {0, 0};
        caps_print_primitive(&caps, words);
        EXPECT_EQ(words[0], c.ids) << std::hex << c.misc << " " << c.shade;
        EXPECT_EQ(words[1], c.kinds);
    }
    // Bits are only added.
    host_d3d_prim_caps caps{};
    caps.alpha_cmp_caps = HOST_D3DPCMPCAPS_NEVER;
    // The starting bits match nothing this input could derive, so they must come back unchanged:
    // the printer neither clears nor overwrites the caller's words.
    uint32_t words[2] = {0x80000001u, 0x40u};
    caps_print_primitive(&caps, words);
    EXPECT_EQ(words[0], 0x80000001u);
    EXPECT_EQ(words[1], 0x40u);
}

TEST_F(Caps, CullClockwiseAloneStillListsCounterClockwise) {
    host_d3d_prim_caps caps{};
    caps.misc_caps = HOST_D3DPMISCCAPS_CULLCW;
    uint32_t words[2] = {0, 0};
    caps_print_primitive(&caps, words);
    // One direction alone prints one plain line and one marked line, while the derived bit 13
    // needs both directions.
    EXPECT_NE(output().find("  D3DPMISCCAPS_CULLCW \n  X  D3DPMISCCAPS_CULLCCW \n"),
              std::string::npos);
    EXPECT_EQ(words[0] & (1u << 13), 0u);
}

TEST_F(Caps, DeviceDumpWithTheOptionOn) {
    host_d3d_prim_caps tri{};
    tri.misc_caps = HOST_D3DPMISCCAPS_MASKZ;
    tri.alpha_cmp_caps = HOST_D3DPCMPCAPS_NEVER;
    host_d3d_device_desc d = device(tri);
    uint32_t tri_words[2] = {0, 0}, line_words[2] = {0, 0};
    // The log flag is off before the call, so the text below appears because of the option
    // argument and not because of the fixture's settings.
    app.log_output = 0;
    caps_print_device(1, &d, tri_words, line_words);
    std::string s = output();
    EXPECT_EQ(s.rfind("D3D DEVICE \n  RGB COLOR MODEL \n  D3DDEVCAPS_FLOATTLVERTEX \n"
                      "  X  D3DDEVCAPS_SORTINCREASINGZ \n",
                      0),
              0u);
    EXPECT_NE(s.find("  X  D3DDEVCAPS_TEXTURENONLOCALVIDMEM \nTRANSFORM:\n"
                     "  D3DTRANSFORMCAPS_CLIP \n  CLIP 3D 1 \nLIGHTING:\n  RGB COLOR MODEL \n"
                     "  X  D3DLIGHTCAPS_POINT \n  X  D3DLIGHTCAPS_SPOT \n"
                     "  D3DLIGHTCAPS_DIRECTIONAL \n  X  D3DLIGHTCAPS_PARALLELPOINT \n"
                     "  MAXIMUM LIGHTS 8 \nLINE:\n MISC:\n"),
              std::string::npos);
    EXPECT_NE(s.find("TRIANGLE:\n MISC:\n"), std::string::npos);
    EXPECT_TRUE(ends_with(s, "  MAX B 0 MAX V 65535 \n  BITS R: 16 Z: 32 \n"));
    // MASKZ gives bit 16, and NEVER in the alpha comparisons keeps bit 11 out. The line word is
    // equal because the helper copies the same capabilities to both.
    EXPECT_EQ(tri_words[0], 1u << 16);
    EXPECT_EQ(line_words[0], 1u << 16);
    // Both outputs are back to the log flag of before the call.
    EXPECT_EQ(app.log_output, 0);
    // SetUp had left debug_output at 1. It ends at 0 because the saved log flag is written to
    // both.
    EXPECT_EQ(app.debug_output, 0);
}

TEST_F(Caps, DeviceDumpWithTheOptionOffStillDerivesWords) {
    host_d3d_prim_caps tri{};
    tri.shade_caps = HOST_D3DPSHADECAPS_ALPHAGOURAUDBLEND;
    tri.alpha_cmp_caps = HOST_D3DPCMPCAPS_NEVER;
    host_d3d_device_desc d = device(tri);
    // With the line part marked invalid, its words stay zero even though line_caps is filled in.
    d.flags &= ~HOST_D3DDD_LINECAPS;
    d.color_model = 7;
    uint32_t tri_words[2] = {0, 0}, line_words[2] = {0, 0};
    caps_print_device(0, &d, tri_words, line_words);
    // Both outputs were on before the call, so the silence comes from the option being 0. The
    // derivation runs through the printers all the same.
    EXPECT_EQ(output(), "");
    EXPECT_EQ(tri_words[0], 1u << 10);
    EXPECT_EQ(tri_words[1], 2u);
    EXPECT_EQ(line_words[0], 0u);
    EXPECT_EQ(app.log_output, 1);
    EXPECT_EQ(app.debug_output, 1);
}

TEST_F(Caps, DeviceDumpPartsFollowTheValidFlags) {
    host_d3d_prim_caps tri{};
    host_d3d_device_desc d = device(tri);
    // With a single part valid, the transform, lighting, line and triangle sections vanish. The
    // buffer and bit-depth lines do not depend on these flags.
    d.flags = HOST_D3DDD_COLORMODEL;
    d.color_model = 7;
    // The dump still shows CLIP 3D 0, because the clipping value counts only when its valid flag
    // is set.
    d.clipping = 1;
    // Null word pointers go with the cleared line and triangle flags, so there is nothing to
    // derive into them.
    caps_print_device(1, &d, nullptr, nullptr);
    EXPECT_EQ(output(), "D3D DEVICE \n  UNKNOWN COLOR MODEL: 7 \n  CLIP 3D 0 \n"
                        "  MAX B 0 MAX V 65535 \n  BITS R: 16 Z: 32 \n");
}

TEST_F(Caps, DeviceDumpWithoutDescriptionWritesNothing) {
    uint32_t words[2] = {0, 0};
    // Not even the heading is printed without a description.
    caps_print_device(1, nullptr, words, words);
    EXPECT_EQ(output(), "");
}
