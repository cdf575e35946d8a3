// The vortex spell rewrites its texture's palette every frame, a place further round: two
// frames of its trace a frame apart, while the vortex keeps its size, show the vortex in
// its folder's colours at the same places, and many of those pixels in another colour.
// No start-table row plays the spell, so its trace's battle stage is where it is seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "fx_trace.h"
#include "sample.h"
#include "support/test_folder.h"

namespace {

// The hue the sample builder gives a module's folder, from which its palettes run up by
// at most 80 degrees; whether a pixel has a hue in that band.
int folder_hue(const std::string &folder) {
    uint32_t h = 2166136261u;
    for (char c : folder)
        h = (h ^ uint8_t(std::tolower(static_cast<unsigned char>(c)))) * 16777619u;
    return int(h % 360);
}
bool in_band(const uint8_t *c, int hue) {
    const int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
    if (hi - lo < 64) return false;
    const double d = hi - lo;
    const double h = hi == c[0]   ? (c[1] - c[2]) / d
                     : hi == c[1] ? 2 + (c[2] - c[0]) / d
                                  : 4 + (c[0] - c[1]) / d;
    return ((int(h * 60) + 360) % 360 - hue + 360) % 360 < 80;
}

TEST(FxPalette, TheVortexsColoursTurnFromFrameToFrame) {
    constexpr int32_t FRAME = 40; // the vortex holds its size from 20 to 59
    const std::string root = test_file("sample");
    std::string error;
    ASSERT_TRUE(sample_write_tree(root, &error)) << error;
    const fx_trace_entry entry = fx_trace_find("MAGIC/FALIM", &error);
    ASSERT_NE(entry, nullptr) << error;
    fx_trace_request request;
    request.root = root;
    request.targets = 0x70;
    request.frames = FRAME + 2;
    request.pictures = {FRAME, FRAME + 1};
    fx_trace_result result;
    ASSERT_TRUE(fx_trace_run(entry, request, &result, &error)) << error;
    ASSERT_EQ(result.pictures.size(), 2u);
    const fx_trace_picture &a = result.pictures[0], &b = result.pictures[1];
    const int hue = folder_hue("MAGIC/FALIM");
    int both = 0, turned = 0;
    for (size_t at = 0; at + 3 <= a.rgb.size() && at + 3 <= b.rgb.size(); at += 3)
        if (in_band(&a.rgb[at], hue) && in_band(&b.rgb[at], hue)) {
            both++;
            if (!std::equal(&a.rgb[at], &a.rgb[at] + 3, &b.rgb[at])) turned++;
        }
    EXPECT_GT(both, 500) << "the vortex in its colours in both frames";
    EXPECT_GT(turned, both / 3) << "of " << both << " pixels";
}

} // namespace
