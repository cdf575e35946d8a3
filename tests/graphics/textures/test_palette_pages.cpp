// Palette pages on render states: which page reaches the device, the colour key each
// page asks for, and the statistics of changes and matches.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"

namespace {

// Selects palette pages through render_state_set_page and watches what reaches the driver. The
// fixture puts two recording functions into a driver table, so each palette upload and each
// colour-key change lands in a recording that the tests compare. The page last selected is kept in
// the texture, and the counts of changes and matches in the record's statistics.
struct recording {
    std::vector<int> uploads; // first entry of each upload
    std::vector<int> keys;    // colour-key values set
};
// The driver slots are plain functions without a context argument, so they find the running test's
// recording here. SetUp must set it before a page is selected.
recording *rec;

int upload(int first, int count, int device_first, tex_palette *, texture *) {
    rec->uploads.push_back(first);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(device_first, 0);
    return 1;
}
void set_state(int id, int value, app_record *) {
    // Other render states may be set as well; only the colour key is kept.
    if (id == RS_COLOR_KEY) rec->keys.push_back(value);
}

class PalettePages : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = &r;
        app = app_alloc();
        ASSERT_NE(app, nullptr);
        app_set(app);
        table = driver_table_alloc();
        table->palette_upload = upload;
        table->set_render_state = set_state;
        app_set_driver_table(table, app);
        app->driver_kind = 1; // no device palette needed
        app->stats = &stats;
        // 48 entries in pages of 16 make three pages, 0 to 2, and page n starts at entry 16 * n.
        palette = tex_palette_create(0, 8, 16, 48, source.data());
        ASSERT_NE(palette, nullptr);
        tex.palette = palette;
        tex.data = &data;
        // -1 is no page, so the first selection counts as a change.
        tex.current_page = -1;
        state.tex = &tex;
    }
    void TearDown() override {
        tex_palette_free(palette);
        // The statistics and the table belong to the fixture, so the record lets go of both before
        // it is destroyed.
        app->stats = nullptr;
        app_set_driver_table(nullptr, app);
        driver_table_free(table);
        app_destroy();
    }
    recording r;
    frame_stats stats{};
    app_record *app = nullptr;
    driver_table *table = nullptr;
    std::vector<uint32_t> source = std::vector<uint32_t>(48, 0xFF000000u);
    tex_palette *palette = nullptr;
    tex_data data{};
    texture tex{};
    render_state state{};
};

TEST_F(PalettePages, NewPagesUploadAndRepeatsOnlyCount) {
    render_state_set_page(1, &state);
    render_state_set_page(1, &state);
    render_state_set_page(2, &state);
    // Page 1 starts at entry 16 and page 2 at 32; the repeated page 1 uploads nothing and counts
    // as the one match.
    EXPECT_EQ(r.uploads, (std::vector<int>{16, 32}));
    EXPECT_EQ(app->stats->palette_changes, 2);
    EXPECT_EQ(app->stats->palette_matches, 1);
    EXPECT_EQ(tex.current_page, 2);
}

TEST_F(PalettePages, PagesOutsideThePaletteSelectPageZero) {
    // 3 is the first page past the end. current_page goes back to 1 each time, since page 0 would
    // otherwise already be current and not be uploaded again.
    for (int page : {3, 99, -5}) {
        tex.current_page = 1;
        r.uploads.clear();
        render_state_set_page(page, &state);
        EXPECT_EQ(r.uploads, std::vector<int>{0}) << page;
        EXPECT_EQ(tex.current_page, 0) << page;
    }
}

TEST_F(PalettePages, ColourKeyFollowsPageFlagsOrTheTextureData) {
    data.color_key = 1;
    render_state_set_page(0, &state);
    uint8_t flags[3] = {0, 1, 0};
    palette->page_flags_present = 1;
    palette->page_flags = flags;
    render_state_set_page(1, &state);
    render_state_set_page(2, &state);
    // The first 1 comes from data.color_key, as the palette has no page flags yet. Then the flags
    // decide: page 1 gives 1, and page 2 gives 0 although color_key is still 1.
    EXPECT_EQ(r.keys, (std::vector<int>{1, 1, 0}));
}

TEST_F(PalettePages, NothingWithoutTextureOrPalette) {
    render_state_set_page(1, nullptr);
    render_state bare{};
    render_state_set_page(1, &bare);
    // Three ways to have nothing to select: no state, a state without texture, a texture without
    // palette.
    tex.palette = nullptr;
    render_state_set_page(1, &state);
    tex.palette = palette;
    EXPECT_TRUE(r.uploads.empty());
    EXPECT_TRUE(r.keys.empty());
}

} // namespace
