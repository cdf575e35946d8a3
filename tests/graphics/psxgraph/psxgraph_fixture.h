// Shared set-up for the console primitive layer: an application record with a driver
// table whose batch and render-state slots only record their calls, an instance list,
// a primitive-batch pool, the layer sets, and textured batches to bind.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/instance.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"
#include "host/host_display.h"

namespace psxgraph_test {

// Turns the layer's output into data a test can compare. Set-up, draw and render-state calls go
// into the calls vector, while vertices stay in batch memory, where drawn() and vertex() read them
// back. SetUp builds the application record, then the pool, then the layer sets that draw from it,
// and TearDown takes them apart with users before what they use. A test fills a packet through its
// chained setters, calls draw(), and inspects the batch it expects. Packet settings outlive a
// single test, so they are reset at both ends.
struct call {
    int slot; // 24: render state; 36-52: batch routines
    prim_batch *batch;
    int id, value;
};
inline std::vector<call> calls;

// The slot number is a template argument because the driver's signature has no room for it, so
// each slot gets its own function.
template <int N> void record_batch(render_group *, prim_chunk *chunk, app_record *) {
    calls.push_back({N, chunk ? chunk->batch : nullptr, 0, 0});
}

inline void record_state(int id, int value, app_record *) {
    calls.push_back({24, nullptr, id, value});
}

inline texture *fake_tex_load(texture *, tex_data *data, tex_format *) {
    texture *tex = tex_alloc();
    tex->data = data;
    return tex;
}

class psxgraph_fixture : public testing::Test {
  protected:
    app_record *app = nullptr;
    driver_table *table = nullptr;
    prim_batch_pool *pool = nullptr;
    std::vector<tex_data *> images;
    std::vector<prim_batch *> textured;

    void SetUp() override {
        calls.clear();
        app = new app_record();
        app->d3d2 = 1;
        app->driver_kind = 1;
        table = driver_table_alloc();
        // These two slots get no recorder: primitives need real vertex memory for vertex() to
        // read.
        table->group_buffers_alloc = d3d2_group_arrays_alloc;
        table->group_build = d3d2_group_array_build;
        table->tex_load = fake_tex_load;
        table->set_render_state = record_state;
        table->batch_setup_flat = record_batch<36>;
        table->batch_setup_gouraud = record_batch<37>;
        table->batch_setup_tex = record_batch<38>;
        table->batch_draw_flat = record_batch<41>;
        table->batch_draw_gouraud = record_batch<42>;
        table->batch_draw_tex = record_batch<43>;
        table->batch_setup_lines = record_batch<49>;
        table->batch_setup_lines3 = record_batch<50>;
        table->batch_draw_lines = record_batch<51>;
        table->batch_draw_lines3 = record_batch<52>;
        app->driver_table = table;
        app->instances = instance_list_create(64);
        app->stats = stats_create();
        mat_identity(&app->screen_matrix);
        app_set(app);
        pool = prim_batch_pool_create(16, 16, 16, 64, app);
        // A fatal failure here makes googletest skip the test body but still run TearDown.
        ASSERT_NE(pool, nullptr);
        ASSERT_EQ(psx_layers_create(app->instances, pool), 1);
        reset_state();
    }

    void TearDown() override {
        psx_layers_free();
        // The batches came from the pool and refer to the images, so they go before both.
        for (prim_batch *b : textured)
            prim_batch_destroy(b);
        prim_batch_pool_free(pool);
        for (tex_data *d : images)
            tex_data_free(d);
        instance_list_free(app->instances);
        stats_free(app->stats);
        driver_table_free(table);
        app_set(nullptr);
        delete app;
        reset_state();
    }

    // The lasting packet settings back to their start values.
    static void reset_state() {
        psx_set_2d_z(0.0f);
        psx_set_2d_rhw(1.0f);
        psx_set_alpha4(255, 255, 255, 255);
        psx_set_layers_enabled(1);
        // A null packet draws nothing but clears the one-shot settings, such as the layer
        // override.
        psx_draw_prim(nullptr);
    }

    // A direct-colour textured batch of the given kind; CLUT row and source depth set.
    prim_batch *tex_batch(int kind, int width = 256, int height = 256, int clut_y = 0,
                          int source_bpp = 8) {
        tex_data *d = tex_data_create();
        d->format.width = width;
        d->format.height = height;
        d->format.bytes_per_pixel = 2;
        d->format.bits_per_pixel = 16;
        d->clut_y = clut_y;
        // Kept apart from the 16-bit pixel format above: psx_texture_window goes by this depth.
        d->source_bpp = source_bpp;
        images.push_back(d);
        render_setup setup;
        render_setup_init(&setup);
        setup.matrix_count = 1;
        setup.texture_data = d;
        setup.instances = app->instances;
        prim_batch *b = prim_batch_create(1, kind, &setup, nullptr, pool);
        if (b) textured.push_back(b);
        return b;
    }

    psx_batch_set *set(int i) { return psx_get_layers()->sets[i]; }

    // Primitives reserved in the batch this frame.
    int drawn(const prim_batch *b) {
        // A batch not begun since the last instance_list_reset has an older generation, so its
        // leftover count reads as 0.
        return b && b->generation == app->instances->generation ? b->reserved : 0;
    }

    // Vertex i of the batch's last primitive.
    static host_d3d_tlvertex vertex(const prim_batch *b, int i) {
        host_d3d_tlvertex v;
        // The cursor marks the start of the last reservation. A three-point line reserves two
        // primitives at once, so indices 2 and 3 reach its second line.
        memcpy(&v, static_cast<const uint8_t *>(b->vertex_cursor) + 32 * i, sizeof v);
        return v;
    }
};

// A packet built byte by byte in a zeroed buffer.
struct packet {
    // Aligned because get() views these bytes as a packet structure. The setters do not check
    // offsets, which must stay below 64.
    alignas(4) uint8_t bytes[64] = {};
    packet(uint8_t code, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0) {
        bytes[4] = r;
        bytes[5] = g;
        bytes[6] = b;
        bytes[7] = code;
    }
    packet &u8(int at, uint8_t v) {
        bytes[at] = v;
        return *this;
    }
    // Stores the low byte first: -4 becomes FC FF.
    packet &s16(int at, int16_t v) {
        bytes[at] = uint8_t(v);
        bytes[at + 1] = uint8_t(uint16_t(v) >> 8);
        return *this;
    }
    packet &xy(int at, int16_t x, int16_t y) { return s16(at, x).s16(at + 2, y); }
    packet &uv(int at, uint8_t u, uint8_t v) { return u8(at, u).u8(at + 1, v); }
    packet &rgb(int at, uint8_t r, uint8_t g, uint8_t b) {
        return u8(at, r).u8(at + 1, g).u8(at + 2, b);
    }
    const psx_prim_packet *get() const { return reinterpret_cast<const psx_prim_packet *>(bytes); }
    void draw() const { psx_draw_prim(get()); }
};

} // namespace psxgraph_test
