// Text on the real back surface after start-up: what the device drew is kept under the
// text, the text reads back through a lock, and the disc-change prompt draws for real.
#include <cstring>
#include <string>

#include "graphics/display/display_fixture.h"
#include "graphics/g_drv.h"
#include "host/host_text.h"
#include "main/discchg.h"
#include "main/main.h"

namespace {

class BackSurfaceText : public display_test::display_fixture {
  protected:
    void SetUp() override {
        display_fixture::SetUp();
        start_ok();
    }

    // Clears the back surface to red through the device.
    void clear_red() {
        ASSERT_EQ(host_device_begin_scene(app->d3d_device2), HOST_DD_OK);
        gfx_set_clear_color(0.0f, 0.0f, 1.0f, 1.0f, app);
        gfx_clear_viewport_all(app);
        ASSERT_EQ(host_device_end_scene(app->d3d_device2), HOST_DD_OK);
    }

    // The back surface's 565 pixels over w x h at x, y.
    std::vector<uint16_t> region(int x, int y, int w, int h) {
        std::vector<uint16_t> out;
        host_surface_desc *desc = dx_lock_surface(1);
        EXPECT_NE(desc, nullptr);
        if (!desc) return out;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const uint8_t *p = static_cast<uint8_t *>(desc->surface) + j * desc->pitch + i * 2;
                out.push_back(uint16_t(p[0] | p[1] << 8));
            }
        dx_unlock_surface(1);
        return out;
    }

    // The same text yellow on blue in a memory surface of just its cells.
    std::vector<uint16_t> reference(const std::string &text) {
        int w = int(text.size()) * HOST_TEXT_CELL_WIDTH, h = HOST_TEXT_CELL_HEIGHT;
        host_surface_desc desc{};
        desc.size = 108;
        desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT;
        desc.width = uint32_t(w);
        desc.height = uint32_t(h);
        desc.caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN | HOST_DDSCAPS_SYSTEMMEMORY;
        host_surface *s = nullptr;
        std::vector<uint16_t> out;
        EXPECT_EQ(host_dd_create_surface(app->ddraw, &desc, &s), HOST_DD_OK);
        if (!s) return out;
        host_dc *dc = host_surface_get_dc(s);
        EXPECT_NE(dc, nullptr);
        if (dc) {
            draw_gdi_text(0, 0, text.c_str(), dc);
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    const uint8_t *p = dc->pixels + j * dc->pitch + i * 2;
                    out.push_back(uint16_t(p[0] | p[1] << 8));
                }
            host_surface_release_dc(s, dc);
        }
        host_release(s);
        return out;
    }
};

TEST_F(BackSurfaceText, DrawsOverWhatTheDeviceDrewAndReadsBack) {
    clear_red();
    const uint16_t red = display_test::rgb565(255, 0, 0);
    host_dc *dc = host_surface_get_dc(app->surfaces[1]);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->bytes_per_pixel, 2);
    draw_gdi_text(20, 30, "Hello", dc);
    ASSERT_EQ(host_surface_release_dc(app->surfaces[1], dc), HOST_DD_OK);

    const std::string text = "Hello";
    int w = int(text.size()) * HOST_TEXT_CELL_WIDTH;
    EXPECT_EQ(region(20, 30, w, HOST_TEXT_CELL_HEIGHT), reference(text));
    EXPECT_EQ(pixel(1, 20, 30), 0x001F);
    EXPECT_EQ(pixel(1, 19, 30), red);
    EXPECT_EQ(pixel(1, 20 + w, 30), red);
    EXPECT_EQ(pixel(1, 20, 30 + HOST_TEXT_CELL_HEIGHT), red);
    EXPECT_EQ(pixel(1, 300, 300), red);

    // The text stays when the device draws on afterwards elsewhere.
    ASSERT_EQ(host_device_begin_scene(app->d3d_device2), HOST_DD_OK);
    ASSERT_EQ(host_device_end_scene(app->d3d_device2), HOST_DD_OK);
    EXPECT_EQ(region(20, 30, w, HOST_TEXT_CELL_HEIGHT), reference(text));
}

TEST_F(BackSurfaceText, DiscChangePromptIsDrawn) {
    clear_red();
    // A typed disc that is not the wanted one keeps the module (and its prompt) up.
    disc_change_keys(HOST_MSG_CHAR, '3', 0, app);
    ASSERT_EQ(get_typed_disc(), 3);
    disc_change_main(app);
    const std::string prompt = "Press 1, 2, 3 for disk number.";
    EXPECT_EQ(region(10, 50, int(prompt.size()) * HOST_TEXT_CELL_WIDTH, HOST_TEXT_CELL_HEIGHT),
              reference(prompt));
    // The surface is free again for the next frame.
    host_dc *dc = host_surface_get_dc(app->surfaces[1]);
    EXPECT_NE(dc, nullptr);
    host_surface_release_dc(app->surfaces[1], dc);
}

} // namespace
