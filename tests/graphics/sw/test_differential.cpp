// The same frames drawn through the Direct3D table and through the software table, on the
// headless display: flat, gouraud and textured batches with depth and the colour key,
// clipped triangles, both blends, lines, and a lit 3-D model seen through the camera.
// The presented frames must agree within TOLERANCE 565 steps per channel on all but
// MAX_SHARE of the pixels. The exceptions the software rasteriser is expected to make:
// - it snaps vertices to whole pixels and walks edges from there, where OpenGL samples
//   pixel centres, so pixels along slanted edges (triangles and lines) can differ;
// - it steps colours and texels from the vertex value at the pixel's left edge, OpenGL at
//   the pixel centre: half a pixel of gradient, well inside the tolerance;
// - its blends work through halved channels with the lowest bit dropped;
// - its lines take the minor step where their fraction carries, OpenGL where the line
//   leaves a pixel's diamond: a line pixel may sit one pixel away from OpenGL's, so the
//   lines are compared with one pixel of slack in position.
// Textures are sampled without a filter on both (the emulated device's setting).
// And on each back end, that vertices moved in place through their source indices and a
// palette rewritten while the game runs show in the very next frame.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/display/display_fixture.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_tex.h"
#include "graphics/draw_list.h"
#include "graphics/g_drv.h"
#include "graphics/group_build.h"
#include "graphics/instance.h"
#include "graphics/sw/sw_driver.h"
#include "graphics/vertex_op.h"
#include "mem/mem.h"
#include "polygon/polygon.h"
#include "polygon/rsd.h"

namespace {

using display_test::distance565;

const int TOLERANCE = 2;
const double MAX_SHARE = 0.01;

void put(uint8_t *out, float x, float y, uint32_t color, float z = 0.5f, float u = 0, float v = 0) {
    const host_d3d_tlvertex t = {x, y, z, 1.0f, color, 0xFF000000u, u, v};
    memcpy(out, &t, 32);
}

// A quad in batch order: top-left, bottom-left, top-right, bottom-right.
void put_quad(uint8_t *out, float x0, float y0, float x1, float y1, const uint32_t c[4],
              float z = 0.5f) {
    put(out, x0, y0, c[0], z, 0, 0);
    put(out + 32, x0, y1, c[1], z, 0, 1);
    put(out + 64, x1, y0, c[2], z, 1, 0);
    put(out + 96, x1, y1, c[3], z, 1, 1);
}

class Differential : public display_test::display_fixture {
  protected:
    prim_batch_pool *pool = nullptr;
    std::vector<prim_batch *> batches;
    std::vector<tex_data *> textures;
    std::vector<std::function<void()>> cleanups;

    void TearDown() override {
        release();
        display_fixture::TearDown();
    }

    void release() {
        for (auto &c : cleanups)
            c();
        cleanups.clear();
        for (prim_batch *b : batches)
            prim_batch_destroy(b);
        batches.clear();
        prim_batch_pool_free(pool);
        pool = nullptr;
        for (tex_data *d : textures)
            tex_data_free(d);
        textures.clear();
    }

    // A fresh start-up with the given back end; `emulated` 0 takes the hardware 3-D device,
    // as the game does, whose blend tables differ from the emulated one's.
    void restart(int kind, int emulated = 1) {
        release();
        dx_uninitialize(app);
        display_test::shared_state &sh = display_test::shared();
        *app = sh.pristine;
        app->window = sh.window;
        app->client_width = 640;
        app->client_height = 480;
        app->debug_output = 0;
        app->log_output = 0;
        // The emulated device: no bilinear filter, which the rasteriser does not have.
        app->software_device = emulated;
        app->d3d2 = 1;
        app->driver_kind = kind;
        app_set(app);
        start_ok();
        pool = prim_batch_pool_create(50, 256, 50, 256, app);
        ASSERT_NE(pool, nullptr);
    }

    // Triangle kinds take their vertices in screen-clockwise order (the forward winding);
    // quads in the batch order top-left, bottom-left, top-right, bottom-right.
    prim_batch *batch(int kind, int blend = 4, tex_data *tex = nullptr) {
        render_setup setup;
        render_setup_init(&setup);
        setup.blend_mode = blend;
        if (kind < PRIM_SF2D) setup.batch_flags = PRIM_FLAG_FORWARD;
        setup.texture_data = tex;
        prim_batch *b = prim_batch_create(1, kind, &setup, nullptr, pool);
        EXPECT_NE(b, nullptr);
        if (b) batches.push_back(b);
        return b;
    }

    tex_data *indexed_texture() {
        tex_data *d = tex_data_create();
        pixfmt_desc desc = {1, 8, 0, 0, 0, 0};
        pixfmt_from_desc(&desc, &d->format);
        d->format.bytes_per_pixel = 1;
        d->format.width = 16;
        d->format.height = 16;
        d->format.palette_entries = 256;
        d->format.entries_per_palette = 256;
        d->palette_entries = 256;
        d->palette_count = 1;
        d->source_bpp = 8;
        d->bpp_min = 8;
        d->bpp_max = 16;
        d->color_key = 1;
        d->format.palette = static_cast<uint32_t *>(mem_malloc(256 * 4, "test", __LINE__));
        for (int i = 0; i < 256; i++)
            d->format.palette[i] = 0xFF000000u | uint32_t(i * 0x010203);
        d->pixels = static_cast<uint8_t *>(mem_malloc(256, "test", __LINE__));
        // Checks of index 0 (keyed away) and a ramp of colours.
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                d->pixels[y * 16 + x] = ((x / 4 + y / 4) & 1) ? 0 : uint8_t(16 * y + x);
        textures.push_back(d);
        return d;
    }

    tex_data *direct_texture() {
        tex_data *d = tex_data_create();
        pixfmt_set(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, &d->format);
        d->format.width = 8;
        d->format.height = 8;
        d->bpp_min = 16;
        d->bpp_max = 16;
        d->green_min = 6;
        d->green_max = 6;
        d->alpha_max = 8;
        d->source_bpp = 32;
        d->keep_near_black = 1;
        d->pixels = static_cast<uint8_t *>(mem_malloc(8 * 8 * 4, "test", __LINE__));
        for (int i = 0; i < 64; i++) {
            const uint32_t c = 0xFF000000u | uint32_t((i * 37) & 255) << 16 |
                               uint32_t((i * 11) & 255) << 8 | uint32_t(255 - 4 * i);
            memcpy(d->pixels + 4 * i, &c, 4);
        }
        textures.push_back(d);
        return d;
    }

    // A render group of a model coloured by its vertices, placed at (0, 0, 600) before the
    // camera and freed with the scene; `source_flags` 1 keeps its vertices editable.
    render_group *model_group(polygon_data *model, int32_t source_flags = 0) {
        render_setup setup;
        render_setup_init(&setup);
        setup.source_flags = source_flags;
        render_state *state = render_state_create_plain(1, &setup, app);
        matrix_set *set = matrix_set_create(1);
        float_matrix *world = mat_create();
        float_vector3 at = {0.0f, 0.0f, 600.0f};
        mat_translation(&at, world);
        gfx_set_matrix(0, world, set, app);
        render_group *g = gfx_create_render_group(set, state, model, &setup, app);
        EXPECT_NE(g, nullptr);
        cleanups.push_back([=] {
            render_group_free(g);
            matrix_set_free(set);
            render_state_free(state);
        });
        return g;
    }

    // One frame: cleared, a scene around `draw`, presented, and read from the front.
    std::vector<uint16_t> frame(const std::function<void()> &draw) {
        gfx_set_clear_color(0.1f, 0.2f, 0.3f, 1.0f, app);
        gfx_clear_viewport_all(app);
        EXPECT_NE(gfx_begin_scene(0, app), 0);
        draw();
        gfx_end_scene(app);
        gfx_flip(app);
        std::vector<uint16_t> out(640 * 480);
        host_surface_desc *desc = dx_lock_surface(0);
        EXPECT_NE(desc, nullptr);
        if (!desc) return out;
        for (int y = 0; y < 480; y++)
            memcpy(&out[size_t(y) * 640], static_cast<uint8_t *>(desc->surface) + y * desc->pitch,
                   640 * 2);
        dx_unlock_surface(0);
        return out;
    }

    using scene = std::function<void()>;

    // Every scene drawn by both back ends; each pair of frames compared.
    struct named_scene {
        std::string name;
        std::function<scene()> make;
        int slack; // pixels a differing pixel may be off in position
    };

    // 1 when the software pixel at p matches a Direct3D pixel within `slack` pixels.
    static bool matches(const std::vector<uint16_t> &d3d, const std::vector<uint16_t> &sw, size_t p,
                        int slack) {
        const int x = int(p % 640), y = int(p / 640);
        for (int dy = -slack; dy <= slack; dy++)
            for (int dx = -slack; dx <= slack; dx++) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= 640 || ny >= 480) continue;
                if (distance565(d3d[size_t(ny * 640 + nx)], sw[p]) <= TOLERANCE) return true;
            }
        return false;
    }

    // The Direct3D frames, for checks of what the scenes drew.
    std::vector<std::vector<uint16_t>> compare(const std::vector<named_scene> &scenes) {
        std::vector<std::vector<uint16_t>> frames[2];
        for (int kind = 0; kind < 2; kind++) {
            restart(kind);
            if (HasFatalFailure()) return {};
            for (const auto &s : scenes)
                frames[kind].push_back(frame(s.make()));
        }
        for (size_t i = 0; i < scenes.size(); i++) {
            SCOPED_TRACE(scenes[i].name);
            const std::vector<uint16_t> &d3d = frames[0][i], &sw = frames[1][i];
            int differ = 0, drawn = 0, first = -1;
            for (size_t p = 0; p < d3d.size(); p++) {
                if (d3d[p] != d3d[0]) drawn++;
                if (!matches(d3d, sw, p, scenes[i].slack) ||
                    !matches(sw, d3d, p, scenes[i].slack)) {
                    differ++;
                    if (first < 0) first = int(p);
                }
            }
            EXPECT_GT(drawn, 1000); // the scene drew something
            if (const char *dir = getenv("HM_DIFF_DUMP")) {
                for (int k = 0; k < 2; k++) {
                    std::string path =
                        std::string(dir) + "/" + std::to_string(i) + (k ? "_sw" : "_d3d") + ".ppm";
                    FILE *f = fopen(path.c_str(), "wb");
                    if (!f) continue;
                    fprintf(f, "P6\n640 480\n255\n");
                    for (uint16_t p : frames[k][i]) {
                        uint8_t rgb[3] = {uint8_t((p >> 11) * 255 / 31),
                                          uint8_t((p >> 5 & 63) * 255 / 63),
                                          uint8_t((p & 31) * 255 / 31)};
                        fwrite(rgb, 1, 3, f);
                    }
                    fclose(f);
                }
            }
            EXPECT_LE(differ, int(MAX_SHARE * double(d3d.size())))
                << "first at " << first % 640 << "," << first / 640 << " d3d " << std::hex
                << d3d[size_t(first < 0 ? 0 : first)] << " sw "
                << sw[size_t(first < 0 ? 0 : first)];
        }
        return frames[0];
    }
};

const uint32_t RED[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
const uint32_t GREEN[4] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
const uint32_t WHITE[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
const uint32_t RAMP[4] = {0xFF000000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u};

TEST_F(Differential, BatchesModelsAndLines) {
    compare({
        {"depth-tested boxes",
         [this] {
             prim_batch *flat = batch(PRIM_SF2D);
             prim_batch *gouraud = batch(PRIM_SG2D);
             return [=, this] {
                 ASSERT_EQ(prim_batch_begin(3, flat), 1);
                 auto *out = static_cast<uint8_t *>(flat->vertex_cursor);
                 put_quad(out, 40, 40, 300, 200, RED, 0.6f);
                 put_quad(out + 128, 100, 80, 400, 300, GREEN, 0.3f);  // nearer: in front
                 put_quad(out + 256, 200, 150, 600, 450, WHITE, 0.9f); // behind both
                 prim_batch_flush(flat, app);
                 ASSERT_EQ(prim_batch_begin(1, gouraud), 1);
                 put_quad(static_cast<uint8_t *>(gouraud->vertex_cursor), 20, 300, 260, 460, RAMP,
                          0.2f);
                 prim_batch_flush(gouraud, app);
             };
         },
         0},
        {"slanted and clipped triangles",
         [this] {
             prim_batch *flat = batch(PRIM_TF2D);
             prim_batch *gouraud = batch(PRIM_TG2D);
             return [=, this] {
                 ASSERT_EQ(prim_batch_begin(3, flat), 1);
                 auto *out = static_cast<uint8_t *>(flat->vertex_cursor);
                 put(out, 320, 20, 0xFFFFFF00u);
                 put(out + 32, 620, 300, 0xFFFFFF00u);
                 put(out + 64, 80, 420, 0xFFFFFF00u);
                 // Past the left, top and bottom edges.
                 put(out + 96, -200, -100, 0xFF00FFFFu, 0.4f);
                 put(out + 128, 150, 240, 0xFF00FFFFu, 0.4f);
                 put(out + 160, -100, 700, 0xFF00FFFFu, 0.4f);
                 // Past the right edge, counter-clockwise: culled by both.
                 put(out + 192, 600, 100, 0xFFFF00FFu, 0.1f);
                 put(out + 224, 500, 300, 0xFFFF00FFu, 0.1f);
                 put(out + 256, 800, 200, 0xFFFF00FFu, 0.1f);
                 prim_batch_flush(flat, app);
                 ASSERT_EQ(prim_batch_begin(1, gouraud), 1);
                 out = static_cast<uint8_t *>(gouraud->vertex_cursor);
                 put(out, 450, 200, 0xFFFF0000u, 0.05f);
                 put(out + 32, 700, 470, 0xFF00FF00u, 0.05f);
                 put(out + 64, 420, 470, 0xFF0000FFu, 0.05f);
                 prim_batch_flush(gouraud, app);
             };
         },
         0},
        {"textures with the colour key",
         [this] {
             prim_batch *back = batch(PRIM_SF2D);
             prim_batch *indexed = batch(PRIM_S2D, 4, indexed_texture());
             prim_batch *direct = batch(PRIM_S2D, 4, direct_texture());
             return [=, this] {
                 ASSERT_EQ(prim_batch_begin(1, back), 1);
                 put_quad(static_cast<uint8_t *>(back->vertex_cursor), 0, 0, 640, 480, GREEN, 0.9f);
                 prim_batch_flush(back, app);
                 ASSERT_EQ(prim_batch_begin(1, indexed), 1);
                 put_quad(static_cast<uint8_t *>(indexed->vertex_cursor), 64, 64, 320, 320, WHITE);
                 prim_batch_flush(indexed, app);
                 ASSERT_EQ(prim_batch_begin(1, direct), 1);
                 put_quad(static_cast<uint8_t *>(direct->vertex_cursor), 360, 100, 616, 356, WHITE);
                 prim_batch_flush(direct, app);
             };
         },
         0},
        {"average and additive blends",
         [this] {
             prim_batch *back = batch(PRIM_SG2D);
             prim_batch *half = batch(PRIM_SF2D, 0);
             prim_batch *add = batch(PRIM_SF2D, 1);
             return [=, this] {
                 ASSERT_EQ(prim_batch_begin(1, back), 1);
                 put_quad(static_cast<uint8_t *>(back->vertex_cursor), 0, 0, 640, 480, RAMP, 0.9f);
                 prim_batch_flush(back, app);
                 // Half blending takes its half from the vertex alpha on Direct3D.
                 const uint32_t half_blue[4] = {0x800000FFu, 0x800000FFu, 0x800000FFu, 0x800000FFu};
                 const uint32_t dim[4] = {0xFF404040u, 0xFF404040u, 0xFF404040u, 0xFF404040u};
                 ASSERT_EQ(prim_batch_begin(1, half), 1);
                 put_quad(static_cast<uint8_t *>(half->vertex_cursor), 50, 50, 350, 400, half_blue,
                          0.5f);
                 prim_batch_flush(half, app);
                 ASSERT_EQ(prim_batch_begin(1, add), 1);
                 put_quad(static_cast<uint8_t *>(add->vertex_cursor), 250, 100, 600, 450, dim,
                          0.5f);
                 prim_batch_flush(add, app);
             };
         },
         0},
        {"lines",
         [this] {
             prim_batch *lines = batch(PRIM_LINE_FLAT);
             prim_batch *back = batch(PRIM_SF2D);
             return [=, this] {
                 ASSERT_EQ(prim_batch_begin(1, back), 1);
                 put_quad(static_cast<uint8_t *>(back->vertex_cursor), 100, 100, 540, 380, RED,
                          0.9f);
                 prim_batch_flush(back, app);
                 ASSERT_EQ(prim_batch_begin_lines(64, lines), 1);
                 auto *out = static_cast<uint8_t *>(lines->vertex_cursor);
                 for (int i = 0; i < 64; i++) {
                     put(out + 64 * i, 320, 240, 0xFFFFFFFFu, 0.2f);
                     const double a = 2 * M_PI * i / 64;
                     put(out + 64 * i + 32, float(320 + std::lround(230 * std::cos(a))),
                         float(240 + std::lround(230 * std::sin(a))), 0xFFFFFFFFu, 0.2f);
                 }
                 prim_batch_flush(lines, app);
             };
         },
         1},
        {"a lit model through the camera",
         [this] {
             // A 24 x 12 sphere of radius 150 at (0, 0, 600), coloured by its normals.
             static polygon_data model;
             static std::vector<polygon_vector> vertices;
             static std::vector<uint32_t> colors;
             static std::vector<polygon_record> polygons;
             vertices.clear();
             colors.clear();
             polygons.clear();
             const int slices = 24, stacks = 12;
             for (int j = 0; j <= stacks; j++)
                 for (int i = 0; i <= slices; i++) {
                     const double t = M_PI * j / stacks, p = 2 * M_PI * i / slices;
                     const float nx = float(std::sin(t) * std::cos(p)), ny = float(std::cos(t)),
                                 nz = float(std::sin(t) * std::sin(p));
                     vertices.push_back({150 * nx, 150 * ny, 150 * nz});
                     auto c = [](float n) { return uint32_t(std::lround(127.5 + 127.5 * n)); };
                     colors.push_back(0xFF000000u | c(nx) << 16 | c(ny) << 8 | c(nz));
                 }
             for (int j = 0; j < stacks; j++)
                 for (int i = 0; i < slices; i++) {
                     const uint16_t a = uint16_t(j * (slices + 1) + i), b = uint16_t(a + 1),
                                    c = uint16_t(a + slices + 1), d = uint16_t(c + 1);
                     for (auto [x, y, z] :
                          {std::array<uint16_t, 3>{a, c, b}, std::array<uint16_t, 3>{b, c, d}}) {
                         polygon_record r{};
                         r.vertex[0] = x;
                         r.vertex[1] = y;
                         r.vertex[2] = z;
                         polygons.push_back(r);
                     }
                 }
             model = {};
             model.vertex_mode = 1;
             model.vertex_count = int32_t(vertices.size());
             model.vertex_color_count = int32_t(colors.size());
             model.polygon_count = int32_t(polygons.size());
             model.vertices = vertices.data();
             model.vertex_colors = colors.data();
             model.polygons = polygons.data();
             render_group *g = model_group(&model);
             return [=, this] {
                 if (!g) return;
                 gfx_draw_group(g, app);
             };
         },
         0},
    });
}

// Instanced 3-D primitives as the battle's effects draw them (a sprite cell's quad with its
// own world matrix, written into the batch's one primitive at draw time), with the depth
// test off as the effects' layer has it: blended and opaque, palettised, direct and
// untextured, over a ramp that shows each blend.
// Both back ends keep one cull mode that the culling render states set: "no culling" on
// draws both windings until a cull order is set again (turning it off changes nothing), the
// counter-clockwise order drops the counter-clockwise faces, the clockwise order the others.
// Each row draws a clockwise triangle on the left and a counter-clockwise one on the right.
TEST_F(Differential, BothBackEndsCullTheFacesTheirOneCullModeSays) {
    struct row {
        const char *what;
        std::function<void(app_record *)> set;
        bool left, right; // drawn
    };
    static render_state no_cull_on{}, no_cull_off{}, order_ccw{};
    no_cull_on.mask = no_cull_off.mask = 1u << RS_NO_CULL;
    no_cull_on.value = 1u << RS_NO_CULL;
    order_ccw.mask = 1u << RS_CULL_ORDER | 1u << RS_DITHER;
    const std::vector<row> rows = {
        {"as the device starts", [](app_record *) {}, true, false},
        {"no culling on and off again",
         [](app_record *a) {
             gfx_set_render_state(RS_NO_CULL, 1, a);
             gfx_set_render_state(RS_NO_CULL, 0, a);
         },
         true, true},
        {"a state with the counter-clockwise order",
         [](app_record *a) { gfx_apply_render_state_masked(&order_ccw, a); }, true, false},
        {"the clockwise order", [](app_record *a) { gfx_set_render_state(RS_CULL_ORDER, 1, a); },
         false, true},
        {"a state with no culling, then one without it",
         [](app_record *a) {
             gfx_apply_render_state_masked(&no_cull_on, a);
             gfx_apply_render_state_masked(&no_cull_off, a);
         },
         true, true},
    };
    const auto band = [](size_t i) { return 20.0f + 90.0f * float(i); };
    const std::vector<std::vector<uint16_t>> d3d = compare({
        {"culling by the cull mode",
         [&, this] {
             std::vector<prim_batch *> tris;
             for (size_t i = 0; i < rows.size(); i++)
                 tris.push_back(batch(PRIM_TF2D));
             return [=, this] {
                 for (size_t i = 0; i < rows.size(); i++) {
                     rows[i].set(app);
                     ASSERT_EQ(prim_batch_begin(2, tris[i]), 1);
                     auto *out = static_cast<uint8_t *>(tris[i]->vertex_cursor);
                     const float y = band(i);
                     put(out, 40, y, 0xFFFFFF00u);
                     put(out + 32, 280, y, 0xFFFFFF00u);
                     put(out + 64, 40, y + 80, 0xFFFFFF00u);
                     put(out + 96, 360, y, 0xFF00FFFFu);
                     put(out + 128, 360, y + 80, 0xFF00FFFFu);
                     put(out + 160, 600, y, 0xFF00FFFFu);
                     prim_batch_flush(tris[i], app);
                 }
                 gfx_set_render_state(RS_CULL_ORDER, 0, app);
             };
         },
         0},
    });
    ASSERT_EQ(d3d.size(), 1u);
    for (size_t i = 0; i < rows.size(); i++) {
        SCOPED_TRACE(rows[i].what);
        const size_t y = size_t(band(i) + 20);
        EXPECT_EQ(d3d[0][y * 640 + 80] != d3d[0][0], rows[i].left);
        EXPECT_EQ(d3d[0][y * 640 + 400] != d3d[0][0], rows[i].right);
    }
}

TEST_F(Differential, InstancedPrimitivesWithTheDepthTestOff) {
    struct sprite_case {
        const char *name;
        int kind;
        int blend;
        int texture; // 0 none, 1 palettised, 2 direct
    };
    const sprite_case cases[] = {
        {"additive palettised sprite", PRIM_S3D, 1, 1},
        {"average palettised sprite", PRIM_S3D, 0, 1},
        {"additive direct sprite", PRIM_S3D, 1, 2},
        {"average direct sprite", PRIM_S3D, 0, 2},
        {"opaque direct sprite", PRIM_S3D, 4, 2},
        {"additive flat quad", PRIM_SF3D, 1, 0},
        {"average flat quad", PRIM_SF3D, 0, 0},
        {"opaque flat quad", PRIM_SF3D, 4, 0},
    };
    std::vector<named_scene> scenes;
    scenes.push_back({"the ramp alone",
                      [this] {
                          prim_batch *back = batch(PRIM_SG2D);
                          return [=, this] {
                              ASSERT_EQ(prim_batch_begin(1, back), 1);
                              put_quad(static_cast<uint8_t *>(back->vertex_cursor), 0, 0, 640, 480,
                                       RAMP, 0.9f);
                              prim_batch_flush(back, app);
                          };
                      },
                      0});
    for (const sprite_case &c : cases)
        scenes.push_back({c.name,
                          [this, c] {
                              prim_batch *back = batch(PRIM_SG2D);
                              tex_data *tex = c.texture == 1   ? indexed_texture()
                                              : c.texture == 2 ? direct_texture()
                                                               : nullptr;
                              instance_list *list = instance_list_create(8);
                              cleanups.push_back([list] { instance_list_free(list); });
                              // As the effects' batches are made: their own matrix and
                              // their vertices open to the primitives' writes.
                              render_setup setup;
                              render_setup_init_mode(c.blend, &setup);
                              setup.instances = list;
                              setup.texture_data = tex;
                              prim_batch *sprites =
                                  prim_batch_create(1, c.kind, &setup, nullptr, pool);
                              EXPECT_NE(sprites, nullptr);
                              if (sprites) batches.push_back(sprites);
                              return [=, this] {
                                  ASSERT_NE(sprites, nullptr);
                                  ASSERT_EQ(prim_batch_begin(1, back), 1);
                                  put_quad(static_cast<uint8_t *>(back->vertex_cursor), 0, 0, 640,
                                           480, RAMP, 0.9f);
                                  prim_batch_flush(back, app);
                                  instance_list_reset(list);
                                  // Two quads of side 400 at depth 600, left and right.
                                  // White vertices, as the effects' sprites mostly have: the
                                  // software rasteriser does not modulate texels by the
                                  // vertex colour. Their alpha is what OpenGL weighs the
                                  // source by: a half for the average, all of it added.
                                  const uint32_t white = c.blend == 0 ? 0x80FFFFFFu : ~0u;
                                  const uint32_t colours[4] = {white, white, white, white};
                                  for (int k = 0; k < 2; k++) {
                                      draw_instance *inst = prim_batch_new_instance(sprites);
                                      ASSERT_NE(inst, nullptr);
                                      auto *r = static_cast<prim_record *>(inst->data);
                                      const float xs[4] = {-200, -200, 200, 200};
                                      const float ys[4] = {-200, 200, -200, 200};
                                      for (int i = 0; i < 4; i++) {
                                          r->x[i] = xs[i];
                                          r->y[i] = ys[i];
                                          r->u[i] = xs[i] > 0 ? 1.0f : 0.0f;
                                          r->v[i] = ys[i] > 0 ? 1.0f : 0.0f;
                                          r->color[i] = colours[i];
                                          r->rhw[i] = 1.0f;
                                      }
                                      const float_vector3 at = {k ? 300.0f : -300.0f, 0.0f, 600.0f};
                                      mat_translation(&at, &inst->matrix);
                                  }
                                  gfx_set_render_state(RS_Z_TEST, 0, app);
                                  gfx_draw_group(sprites->group, app);
                                  draw_list_flush(app);
                                  gfx_set_render_state(RS_Z_TEST, 1, app);
                              };
                          },
                          // Texel edges of a stretched texture may fall a pixel apart.
                          c.texture ? 1 : 0});
    const std::vector<std::vector<uint16_t>> reference = compare(scenes);
    ASSERT_EQ(reference.size(), scenes.size());
    // The reference shows both quads over the ramp: about 96 pixels a side each.
    for (size_t i = 1; i < scenes.size(); i++) {
        int changed = 0;
        for (size_t p = 0; p < reference[0].size(); p++)
            if (distance565(reference[i][p], reference[0][p]) > TOLERANCE) changed++;
        EXPECT_GT(changed, 2 * 90 * 90 / 2) << scenes[i].name;
    }
}

// What each back end makes of a vertex colour under a texture and of a vertex alpha under
// the additive blend. Direct3D always modulates texels by the vertex colour; the software
// spans take the texel as it stands. The additive blend adds the whole source on the
// hardware device (its first candidate: one and one) and in software, whatever the vertex
// alpha; the emulated device reports no blend capabilities, so its additive keeps the
// source-alpha factors and adds the source weighed by the vertex alpha.
TEST_F(Differential, TintedTexelsAndVertexAlphaFollowEachBackEndsBlend) {
    // The mean of a channel (0-255) over the middle of the quad at (100, 100)-(356, 356).
    auto mean = [](const std::vector<uint16_t> &f, int shift, int max) {
        double sum = 0;
        int n = 0;
        for (int y = 120; y < 336; y++)
            for (int x = 120; x < 336; x++) {
                sum += double((f[size_t(y) * 640 + size_t(x)] >> shift) & max) * 255.0 / max;
                n++;
            }
        return sum / n;
    };
    struct tint_case {
        int kind, emulated;
        double tinted_share; // the tinted texel's share of the untinted one
    };
    for (const tint_case &c : {tint_case{0, 1, 0.5}, {0, 0, 0.5}, {1, 1, 1.0}}) {
        SCOPED_TRACE(std::string(c.kind ? "software" : "direct3d") +
                     (c.emulated ? " emulated" : " hardware"));
        restart(c.kind, c.emulated);
        if (HasFatalFailure()) return;
        prim_batch *direct = batch(PRIM_S2D, 4, direct_texture());
        ASSERT_NE(direct, nullptr);
        auto quad = [&](uint32_t colour) {
            const uint32_t colours[4] = {colour, colour, colour, colour};
            return frame([&] {
                ASSERT_EQ(prim_batch_begin(1, direct), 1);
                put_quad(static_cast<uint8_t *>(direct->vertex_cursor), 100, 100, 356, 356,
                         colours);
                prim_batch_flush(direct, app);
            });
        };
        const std::vector<uint16_t> white = quad(0xFFFFFFFFu), grey = quad(0xFF808080u);
        for (auto [shift, max] : {std::pair{11, 31}, std::pair{5, 63}, std::pair{0, 31}})
            EXPECT_NEAR(mean(grey, shift, max) / mean(white, shift, max), c.tinted_share, 0.06)
                << "channel at bit " << shift;
    }
    struct alpha_case {
        int kind, emulated;
        uint32_t alpha;
        int added; // of the source's 192 a channel
    };
    const alpha_case alphas[] = {
        {0, 0, 0x40, 192}, {1, 0, 0x40, 192}, {1, 1, 0x40, 192},
        {0, 1, 0x40, 48},  {0, 1, 0xFF, 192},
    };
    for (const alpha_case &c : alphas) {
        SCOPED_TRACE(std::string(c.kind ? "software" : "direct3d") +
                     (c.emulated ? " emulated" : " hardware") + " alpha " +
                     std::to_string(c.alpha));
        restart(c.kind, c.emulated);
        if (HasFatalFailure()) return;
        prim_batch *back = batch(PRIM_SF2D);
        prim_batch *add = batch(PRIM_SF2D, 1);
        const uint32_t dark[4] = {0xFF202020u, 0xFF202020u, 0xFF202020u, 0xFF202020u};
        const uint32_t light = c.alpha << 24 | 0xC0C0C0u;
        const uint32_t lights[4] = {light, light, light, light};
        const std::vector<uint16_t> f = frame([&] {
            ASSERT_EQ(prim_batch_begin(1, back), 1);
            put_quad(static_cast<uint8_t *>(back->vertex_cursor), 0, 0, 640, 480, dark, 0.9f);
            prim_batch_flush(back, app);
            ASSERT_EQ(prim_batch_begin(1, add), 1);
            put_quad(static_cast<uint8_t *>(add->vertex_cursor), 100, 100, 356, 356, lights, 0.5f);
            prim_batch_flush(add, app);
        });
        // Within two steps of the 5- and 6-bit channels and the rasteriser's dropped bits.
        for (auto [shift, max] : {std::pair{11, 31}, std::pair{5, 63}, std::pair{0, 31}})
            EXPECT_NEAR(mean(f, shift, max), 32 + c.added, 20) << "channel at bit " << shift;
    }
}

// The pixels of a frame whose colour passes `test`, and their mean column.
struct coloured {
    int count = 0;
    double mean_x = 0;
};
template <typename Test> coloured coloured_pixels(const std::vector<uint16_t> &frame, Test test) {
    coloured c;
    for (size_t p = 0; p < frame.size(); p++)
        if (test(frame[p])) {
            c.count++;
            c.mean_x += double(p % 640);
        }
    if (c.count) c.mean_x /= c.count;
    return c;
}
bool red565(uint16_t p) {
    return (p >> 11) > 25 && ((p >> 5) & 63) < 12 && (p & 31) < 6;
}
bool green565(uint16_t p) {
    return (p >> 11) < 6 && ((p >> 5) & 63) > 50 && (p & 31) < 6;
}

float vertex_shift;

TEST_F(Differential, AVertexMovedThroughItsSourceIndexIsDrawnMovedInTheNextFrame) {
    // A red square of side 120 at (0, 0, 600), its corners made from source vertices 0-3,
    // faced both ways so that neither winding culls it.
    polygon_vector corners[4] = {{-60, -60, 0}, {60, -60, 0}, {60, 60, 0}, {-60, 60, 0}};
    uint32_t colours[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    int32_t sources[4] = {0, 1, 2, 3};
    polygon_record polygons[4] = {};
    const uint16_t corner_of[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++)
            polygons[i].vertex[k] = corner_of[i][k];
    for (int kind = 0; kind < 2; kind++) {
        SCOPED_TRACE(kind ? "software" : "direct3d");
        restart(kind);
        if (HasFatalFailure()) return;
        polygon_data model{};
        model.vertex_mode = 1;
        model.vertex_count = 4;
        model.vertex_color_count = 4;
        model.polygon_count = 4;
        model.vertices = corners;
        model.vertex_colors = colours;
        model.polygons = polygons;
        model.source_index_flag = 1;
        model.source_indices = sources;
        render_group *g = model_group(&model, 1); // its vertices kept editable
        ASSERT_NE(g, nullptr);
        const coloured before = coloured_pixels(frame([&] { gfx_draw_group(g, app); }), red565);
        // Each vertex from its rest position, 100 units along x.
        vertex_shift = 100.0f;
        render_group_for_each_vertex_src(
            [](int32_t, polygon_vector *rest, host_d3d_lvertex *v) {
                v->x = rest->x + vertex_shift;
                v->y = rest->y;
                v->z = rest->z;
            },
            g);
        const coloured after = coloured_pixels(frame([&] { gfx_draw_group(g, app); }), red565);
        EXPECT_GT(before.count, 2000);
        EXPECT_NEAR(after.count, before.count, before.count / 10);
        EXPECT_NEAR(before.mean_x, 320.0, 4.0);
        // 100 units at the square's depth: 40 pixels to the right.
        EXPECT_NEAR(after.mean_x - before.mean_x, 40.0, 2.0) << "the square moved";
        // The rest positions stay as loaded: the same walk with no shift puts it back.
        vertex_shift = 0.0f;
        render_group_for_each_vertex_src([](int32_t, polygon_vector *rest,
                                            host_d3d_lvertex *v) { v->x = rest->x + vertex_shift; },
                                         g);
        const coloured back = coloured_pixels(frame([&] { gfx_draw_group(g, app); }), red565);
        EXPECT_NEAR(back.mean_x, before.mean_x, 1.0);
        EXPECT_EQ(corners[1].x, 60.0f);
    }
}

TEST_F(Differential, APaletteRowRewrittenAtRunTimeShowsInTheNextFrame) {
    for (int kind = 0; kind < 2; kind++) {
        SCOPED_TRACE(kind ? "software" : "direct3d");
        restart(kind);
        if (HasFatalFailure()) return;
        prim_batch *indexed = batch(PRIM_S2D, 4, indexed_texture());
        ASSERT_NE(indexed, nullptr);
        auto draw = [&] {
            ASSERT_EQ(prim_batch_begin(1, indexed), 1);
            put_quad(static_cast<uint8_t *>(indexed->vertex_cursor), 64, 64, 320, 320, WHITE);
            prim_batch_flush(indexed, app);
        };
        const coloured ramp = coloured_pixels(frame(draw), green565);
        // Every entry but the keyed 0 turned green, as a palette cycle writes its row.
        uint32_t row[256];
        for (uint32_t &c : row)
            c = 0xFF00FF00u;
        EXPECT_EQ(prim_batch_set_palette(1, 255, row, 1, indexed), 1);
        const coloured green = coloured_pixels(frame(draw), green565);
        EXPECT_LT(ramp.count, 200);
        // The unkeyed half of the 256 x 256 quad.
        EXPECT_NEAR(green.count, 256 * 256 / 2, 256 * 8);
        EXPECT_EQ(prim_batch_set_palette(0, 1, row, 0, nullptr), 0);
    }
}

} // namespace
