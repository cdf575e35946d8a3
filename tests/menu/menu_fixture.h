// The menu layer without a display: an application record on a recording driver table
// with a primitive-batch pool, a generated menu archive (font and window pages of 256x256
// with 16 palettes, the twelve faces, the picture) open in archive slot 4, and the layer's
// batches made by the game's own calls for the chosen layout. Helpers read back the quads
// a batch has queued (with their palette bytes), the rectangles added to a flat batch,
// and the order in which the driver was asked to set passes and draw batches.
//
// A test of the 320x240 layout derives from menu_fixture_lo (viewport at 0, 0) or sets
// `resolution` and `display_mode` in its own constructor.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "file/file_fixture.h"
#include "file/lgp.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/instance.h"
#include "main/main.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"
#include "lgp_writer.h"
#include "tex_writer.h"

namespace menu_test {

constexpr int MENU_ARCHIVE_SLOT = 4;
constexpr int PAGE_PALETTES = 16;

// One quad as the batch holds it. The corners come from the top-left and bottom-right
// vertices; `in_order` says that all four are where top-left, bottom-left, top-right,
// bottom-right put them, with reciprocal w 1, specular 0xFF000000 and one depth.
struct recorded_quad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    float z;
    uint32_t colour[4];
    uint8_t palette;
    bool in_order;
};

inline recorded_quad quad_of(const float x[4], const float y[4], const float u[4], const float v[4],
                             const float z[4], const float rhw[4], const uint32_t colour[4],
                             const uint32_t specular[4], uint8_t palette) {
    recorded_quad q{};
    q.x0 = x[0];
    q.y0 = y[0];
    q.x1 = x[3];
    q.y1 = y[3];
    q.u0 = u[0];
    q.v0 = v[0];
    q.u1 = u[3];
    q.v1 = v[3];
    q.z = z[0];
    for (int i = 0; i < 4; i++)
        q.colour[i] = colour[i];
    q.palette = palette;
    q.in_order = x[1] == x[0] && y[1] == y[3] && x[2] == x[3] && y[2] == y[0] && u[1] == u[0] &&
                 v[1] == v[3] && u[2] == u[3] && v[2] == v[0];
    for (int i = 0; i < 4; i++)
        q.in_order = q.in_order && z[i] == z[0] && rhw[i] == 1.0f &&
                     (!specular || specular[i] == 0xFF000000u);
    return q;
}

// The quads a batch has reserved this frame, in reservation order; none for a null or
// empty batch.
inline std::vector<recorded_quad> quads(prim_batch *batch) {
    std::vector<recorded_quad> out;
    if (!batch || batch->generation == 0 || !batch->instances ||
        batch->generation != batch->instances->generation)
        return out;
    std::vector<prim_chunk *> chunks;
    for (prim_chunk *c = batch->chunks; c; c = c->next)
        chunks.insert(chunks.begin(), c);
    for (prim_chunk *c : chunks) {
        for (int32_t p = 0; p < c->prim_count; p++) {
            host_d3d_tlvertex v[4];
            std::memcpy(v, c->vertices + size_t(p) * size_t(batch->vertex_bytes), sizeof v);
            float x[4], y[4], u[4], w[4], z[4], rhw[4];
            uint32_t colour[4], specular[4];
            for (int i = 0; i < 4; i++) {
                x[i] = v[i].sx;
                y[i] = v[i].sy;
                z[i] = v[i].sz;
                rhw[i] = v[i].rhw;
                u[i] = v[i].tu;
                w[i] = v[i].tv;
                colour[i] = v[i].color;
                specular[i] = v[i].specular;
            }
            out.push_back(quad_of(x, y, u, w, z, rhw, colour, specular, c->pages[p]));
        }
    }
    return out;
}

// The rectangles added to a batch through its rectangle operation this frame, oldest first.
inline std::vector<recorded_quad> rects(prim_batch *batch) {
    std::vector<recorded_quad> out;
    if (!batch || !batch->group || !batch->instances) return out;
    const instance_head &head = batch->group->instances;
    if (head.generation != batch->instances->generation) return out;
    for (draw_instance *i = head.first; i; i = i->next) {
        if (i->type != INSTANCE_PRIM || !i->data) continue;
        const auto *r = static_cast<const prim_record *>(i->data);
        out.insert(out.begin(),
                   quad_of(r->x, r->y, r->u, r->v, r->z, r->rhw, r->color, nullptr, 0));
    }
    return out;
}

// The layer's name of a batch of the table ("win_page_c", "face 3", "picture",
// "win_page_lo_half", ...), "null" or "other".
inline std::string batch_name(const prim_batch *batch) {
    if (!batch) return "null";
    const menu_texture_table &t = menu_textures;
    const struct {
        const prim_batch *b;
        const char *name;
    } named[] = {{t.win_page_a, "win_page_a"},
                 {t.win_page_b, "win_page_b"},
                 {t.win_page_c, "win_page_c"},
                 {t.win_page_d, "win_page_d"},
                 {t.win_page_a_half, "win_page_a_half"},
                 {t.win_page_a_add, "win_page_a_add"},
                 {t.win_page_b_add, "win_page_b_add"},
                 {t.win_page_c_add, "win_page_c_add"},
                 {t.win_page_d_add, "win_page_d_add"},
                 {t.font_page_a, "font_page_a"},
                 {t.font_page_b, "font_page_b"},
                 {t.gouraud_opaque, "gouraud_opaque"},
                 {t.gouraud_half, "gouraud_half"},
                 {t.gouraud_add, "gouraud_add"},
                 {t.flat_add, "flat_add"},
                 {t.flat_half, "flat_half"},
                 {t.flat_add_spare, "flat_add_spare"},
                 {t.menu_fade_batch, "menu_fade_batch"},
                 {t.slots[MENU_SLOT_PICTURE].batch, "picture"},
                 {t.slots[MENU_SLOT_FONT_LO].batch, "font_page_lo"},
                 {t.slots[MENU_SLOT_WIN_LO].batch, "win_page_lo"},
                 {t.slots[MENU_SLOT_WIN_LO_HALF].batch, "win_page_lo_half"},
                 {t.slots[MENU_SLOT_WIN_LO_ADD].batch, "win_page_lo_add"}};
    for (const auto &n : named)
        if (n.b == batch) return n.name;
    for (int s = 0; s < MENU_FACE_SLOTS; s++)
        if (t.slots[s].batch == batch) return "face " + std::to_string(s);
    return "other";
}

// What the driver was asked, in order: "pass 0", "pass 1", "filter off", "filter on",
// "submit <batch name>" (once per flush of a non-empty batch).
inline std::vector<std::string> &driver_events() {
    static std::vector<std::string> events;
    return events;
}

inline void record_submit(render_group *, prim_chunk *chunk, app_record *) {
    driver_events().push_back("submit " + batch_name(chunk ? chunk->batch : nullptr));
}
inline void record_draw(render_group *, prim_chunk *, app_record *) {}
inline void record_state(int id, int value, app_record *) {
    if (id == RS_BILINEAR) driver_events().push_back(value ? "filter on" : "filter off");
}
inline void record_mode(int pass, app_record *) {
    driver_events().push_back("pass " + std::to_string(pass));
}
// A device texture that keeps its data, with a palette page per texture palette.
inline texture *fake_tex_load(texture *, tex_data *data, tex_format *) {
    texture *tex = tex_alloc();
    tex->data = data;
    if (data->format.palettised && data->palette_count > 0)
        tex->palette = tex_palette_create(0, 8, 256, 256 * data->palette_count, nullptr);
    return tex;
}

// The layout the loaders see while a fixture runs.
inline int32_t &fixture_resolution() {
    static int32_t mode = 2;
    return mode;
}
inline int32_t fixture_resolution_mode(void) {
    return fixture_resolution();
}

// An 8-bit page: palette p entry i is 0xFF000000 | p << 16 | i; the pixels a pattern
// that no two neighbouring 8x8 cells share, except pixel (0, 0), which holds `mark`.
inline std::vector<uint8_t> page_bytes(int32_t size, int32_t palettes, uint8_t mark) {
    tex_file f = tex_file_palettised(size, size, 8, 256, palettes);
    for (int32_t p = 0; p < palettes; p++)
        for (int32_t i = 0; i < 256; i++)
            f.palette[size_t(p) * 256 + size_t(i)] = 0xFF000000u | uint32_t(p) << 16 | uint32_t(i);
    for (int32_t y = 0; y < size; y++)
        for (int32_t x = 0; x < size; x++)
            f.pixels[size_t(y) * size_t(size) + size_t(x)] =
                uint8_t(1 + (x / 8 + 3 * (y / 8)) % 255);
    f.pixels[0] = mark;
    return tex_file_bytes(f);
}

// Every texture file the layer can ask for (both sets, both layouts), without extension.
inline const std::vector<std::string> &menu_texture_names(void) {
    static const std::vector<std::string> names = {
        "usfont_a_h",  "usfont_a_l",  "usfont_b_h",  "usfont_b_l",  "usfont_h",    "usfont_l",
        "btl_win_a_h", "btl_win_a_l", "btl_win_b_h", "btl_win_b_l", "btl_win_c_h", "btl_win_c_l",
        "btl_win_d_h", "btl_win_d_l", "btl_win_h",   "btl_win_l",   "brenk",       "dasko",
        "rova",        "ilvera",      "red",         "urva",        "gask",        "tolm",
        "zebo",        "pbrenk",      "pulme",       "velun",       "brenk_l",     "dasko_l",
        "rova_l",      "ilvera_l",    "red_l",       "urva_l",      "gask_l",      "tolm_l",
        "zebo_l",      "pbrenk_l",    "pulme_l",     "velun_l",     "harvok"};
    return names;
}

// The archive members: pages 256x256 with 16 palettes, faces 128x128 (64x64 for the
// "_l" names) and the picture 256x256 with one palette; file i is marked i + 1.
inline std::vector<lgp_writer_file> menu_archive_files(void) {
    std::vector<lgp_writer_file> files;
    const std::vector<std::string> &names = menu_texture_names();
    for (size_t i = 0; i < names.size(); i++) {
        const std::string &n = names[i];
        const bool page = n.rfind("usfont", 0) == 0 || n.rfind("btl_win", 0) == 0;
        const bool lo_face = !page && n.size() > 2 && n.compare(n.size() - 2, 2, "_l") == 0;
        const int32_t size = page || n == "harvok" ? 256 : lo_face ? 64 : 128;
        files.push_back({n + ".TEX", page_bytes(size, page ? PAGE_PALETTES : 1, uint8_t(i + 1))});
    }
    return files;
}

// The file a batch's texture was read from ("btl_win_c_l", "velun", ...), "none" for a
// batch without texture data, "null" for no batch.
inline std::string texture_file(const prim_batch *batch) {
    if (!batch) return "null";
    const texture *tex = batch->state ? batch->state->tex : nullptr;
    if (!tex || !tex->data || !tex->data->pixels) return "none";
    const size_t mark = tex->data->pixels[0];
    const std::vector<std::string> &names = menu_texture_names();
    return mark >= 1 && mark <= names.size() ? names[mark - 1] : "unknown";
}

class menu_fixture : public data_root_test {
  protected:
    // Set by a derived fixture's constructor: the layout the loaders take names for (2:
    // 640x480, else 320x240), the display mode (0: 320x240 at 0, 0; 1: 320x240 centred;
    // else 640x480), and whether faces 0-8 are loaded.
    int32_t resolution = 2;
    int32_t display_mode = 2;
    bool load_faces = true;

    app_record *app = nullptr;
    driver_table *table = nullptr;

    // Lets a fixture drop or change archive members before the archive is written.
    virtual void edit_archive(std::vector<lgp_writer_file> &files) {}

    void SetUp() override {
        data_root_test::SetUp();
        if (HasFatalFailure()) return;
        menu_register_module(&menu_module);
        driver_events().clear();
        fixture_resolution() = resolution;
        menu_resolution_mode = fixture_resolution_mode;

        app = new app_record();
        app->d3d2 = 1;
        app->driver_kind = 1; // palettes without a DirectDraw object
        table = driver_table_alloc();
        table->group_buffers_alloc = d3d2_group_arrays_alloc;
        table->group_build = d3d2_group_array_build;
        table->tex_load = fake_tex_load;
        table->batch_setup_flat = record_submit;
        table->batch_setup_gouraud = record_submit;
        table->batch_setup_tex = record_submit;
        table->batch_setup_page = record_submit;
        table->batch_setup_pal = record_submit;
        table->batch_draw_flat = record_draw;
        table->batch_draw_gouraud = record_draw;
        table->batch_draw_tex = record_draw;
        table->batch_draw_pages = record_draw;
        table->set_render_state = record_state;
        table->set_render_mode = record_mode;
        app->driver_table = table;
        app->instances = instance_list_create(256);
        app->stats = stats_create();
        app_set(app);
        app->prim_batch_pool = prim_batch_pool_create(64, 64, 64, 1024, app);
        ASSERT_NE(app->prim_batch_pool, nullptr);

        std::vector<lgp_writer_file> files = menu_archive_files();
        edit_archive(files);
        put_archive("menu_us.lgp", files);
        if (HasFatalFailure()) return;
        ASSERT_EQ(lgp_open("menu_us.lgp", MENU_ARCHIVE_SLOT), 1);

        reset_layer_state();
        menu_texture_table_clear();
        menu_render_states_create();
        if (load_faces) menu_load_faces(0);
        menu_set_display_mode(display_mode);
    }

    void TearDown() override {
        release_everything();
        menu_resolution_mode = get_resolution_mode;
        if (app) {
            prim_batch_pool_free(app->prim_batch_pool);
            instance_list_free(app->instances);
            stats_free(app->stats);
            driver_table_free(table);
            app_set(nullptr);
            delete app;
            app = nullptr;
        }
        reset_layer_state();
        data_root_test::TearDown();
    }

    // The layer's variables as at game start.
    static void reset_layer_state(void) {
        menu_active = 0;
        menu_draw_enable_flag = 1;
        menu_low_res = 0;
        menu_window_colours_set(0x800058B0u, 0x80000080u, 0x80000050u, 0x80000020u);
        menu_window_colours_save();
        window_fill_half = 0;
        layer_half_drawn = layer_fill_drawn = layer_frame_drawn = layer_pages_drawn =
            layer_text_drawn = 0;
        menu_message_y_offset = 0;
    }

    // Every batch of the table, whatever layout made it.
    static void release_everything(void) {
        menu_texture_table &t = menu_textures;
        prim_batch **named[] = {&t.win_page_a,     &t.win_page_b,      &t.win_page_c,
                                &t.win_page_d,     &t.win_page_a_half, &t.win_page_a_add,
                                &t.win_page_b_add, &t.win_page_c_add,  &t.win_page_d_add,
                                &t.font_page_a,    &t.font_page_b,     &t.gouraud_opaque,
                                &t.gouraud_half,   &t.gouraud_add,     &t.flat_add,
                                &t.flat_half,      &t.flat_add_spare,  &t.menu_fade_batch};
        for (prim_batch **b : named)
            if (*b) prim_batch_release(b);
        for (int s = 0; s <= MENU_SLOT_WIN_LO_ADD; s++)
            if (t.slots[s].batch) prim_batch_release(&t.slots[s].batch);
    }

    // The debug lines `fn` prints with the fixture's record kept current (the support
    // capture swaps in a record of its own, which has no batch pool).
    std::string capture_lines(const std::function<void()> &fn) {
        const int32_t saved = app->debug_output;
        app->debug_output = 1;
        testing::internal::CaptureStderr();
        fn();
        std::string text = testing::internal::GetCapturedStderr();
        app->debug_output = saved;
        return text;
    }

    // Starts a new frame: every batch is empty again.
    void next_frame(void) {
        instance_list_reset(app->instances);
        prim_batch_pool_reset(app->prim_batch_pool);
    }
};

// The 320x240 layout with its viewport at the top-left (display mode 0).
class menu_fixture_lo : public menu_fixture {
  protected:
    menu_fixture_lo() {
        resolution = 0;
        display_mode = 0;
    }
};

} // namespace menu_test
