// The effect registry and the sample's effect folders made from it: the registry's own
// consistency, every row of every module loading through the game's render objects from
// folders the builder made, and the modules' file facts kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "battle/fx/dispatch.h"
#include "bytes/bytes.h"
#include "effects/registry.h"
#include "graphics/dx_tex.h"
#include "graphics/render.h"
#include "graphics/render/render_fixture.h"
#include "graphics/shp.h"
#include "lgp_writer.h"
#include "polygon/polygon.h"
#include "polygon/rsd.h"
#include "sample_fx.h"
#include "tool_file.h"

namespace {

// Checks the effect registry's tables against the battle's dispatch, then builds the effect
// folders on disk and loads them back. The FxRegistry tests read tables alone; the SampleFx tests
// share a fixture that writes the tree, keeps the archive's file list and turns text conversion
// off while a test runs. Whole modules load through a render pool, single files through their own
// loaders. This helper folds case, since folder and file names are spelled in both cases.
std::string lower(std::string s) {
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(FxRegistry, TablesAgreeWithTheDispatch) {
    // These sets outlive the module loop, so a failed insert means that two modules, or two
    // entries of one, claim the same folder, preload row or preload entry.
    std::set<std::string> folders;
    std::set<int> loader_rows;
    std::set<int> windows;
    for (int32_t i = 0; i < fx_module_total(); i++) {
        const fx_module *m = fx_module_at(i);
        ASSERT_NE(m, nullptr);
        const std::string name = m->folder ? m->folder : "(none)";
        // Two modules share the fire-breath folder, each with a loader of its own.
        if (m->folder && name != "BLUE/KAENN")
            EXPECT_TRUE(folders.insert(lower(name)).second) << name;
        // A null row table is allowed only together with a row count of 0.
        EXPECT_TRUE(m->row_count == 0 || m->rows) << name;
        EXPECT_GT(m->entry_count, 0) << name;
        for (int32_t p = 0; p < m->preload_count; p++) {
            // Valid preload rows run from 1 to EFFECT_PRELOAD_ROWS - 1; row 0 is refused.
            EXPECT_GT(m->preload_rows[p], 0) << name;
            EXPECT_LT(m->preload_rows[p], EFFECT_PRELOAD_ROWS) << name;
            EXPECT_TRUE(loader_rows.insert(m->preload_rows[p]).second)
                << name << " preload row " << m->preload_rows[p];
        }
        for (int32_t r = 0; r < m->reach_count; r++) {
            const fx_reach &x = m->reach[r];
            // The entry number indexes a different list by kind of reach: the preload list for
            // FX_AT_PRELOAD, the module's entries for the others. With 2 preloads, a preload reach
            // may name entry 0 or 1.
            const int32_t bound = x.how == FX_AT_PRELOAD ? m->preload_count : m->entry_count;
            EXPECT_LT(int32_t(x.entry), bound) << name << " reach " << r;
            if (x.how == FX_AT_START)
                EXPECT_GE(effect_start_row(x.kind, uint8_t(x.id)), 0) << name << " " << x.id;
            if (x.how == FX_AT_PRELOAD) {
                // Here a negative result counts as no entry for this kind and id, so it is ruled
                // out before the number goes into the set.
                const int32_t e = effect_preload_entry(x.kind, uint8_t(x.id));
                EXPECT_GE(e, 0) << name << " kind " << int(x.kind) << " id " << x.id;
                EXPECT_TRUE(windows.insert(e).second) << name << " preload entry " << e;
            }
            // An all-target reach with another id fails here, so a new one in the registry needs
            // its id added to this list.
            if (x.how == FX_AT_ALL_TARGET)
                EXPECT_TRUE(x.id == 29 || x.id == 32 || x.id == 35 || x.id == 41 || x.id == 44);
            if (x.how == FX_AT_LIMIT_HIT) EXPECT_LT(int32_t(x.id), LIMIT_HIT_STARTS);
        }
    }
    // Pins the module order: putting a module ahead of MAGIC/FIRE moves it from index 1 and fails
    // here.
    EXPECT_EQ(fx_find_module("MAGIC/FIRE"), fx_module_at(1));
    EXPECT_EQ(fx_find_module("MAGIC/NOTHING"), nullptr);
}

// The start rows the battle fills for spells, items and limits: each is some module's.
TEST(FxRegistry, EveryFilledMagicItemAndLimitRowHasAModule) {
    const struct {
        uint8_t kind;
        std::vector<int> ids;
    } filled[] = {
        {ITEM_TYPE, {0, 1, 3, 4, 5, 7, 8, 10, 11, 14, 34, 35, 50, 51, 53}},
        {MAGIC_TYPE, {0, 1, 9, 10, 27, 28, 29, 30, 31, 32, 33, 34, 35}},
        {LIMIT_TYPE, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 77, 79}},
    };
    for (const auto &f : filled)
        for (int id : f.ids) {
            // Counts matches instead of stopping at the first, so that 0 (no module starts this
            // row) and 2 (two modules claim it) both fail. A reach by preload with the same kind
            // and id does not count.
            int found = 0;
            for (int32_t i = 0; i < fx_module_total(); i++) {
                const fx_module *m = fx_module_at(i);
                for (int32_t r = 0; r < m->reach_count; r++)
                    found += m->reach[r].how == FX_AT_START && m->reach[r].kind == f.kind &&
                             m->reach[r].id == id;
            }
            EXPECT_EQ(found, 1) << "kind " << int(f.kind) << " id " << id;
        }
}

// Each test gets its own instance, with the folders written before its body runs. Tests that need
// a render pool make and free one themselves.
class SampleFx : public render_test::render_fixture {
  protected:
    std::string data;
    std::vector<lgp_writer_file> archive;

    void SetUp() override {
        // The base goes first because the data path below is built from its root.
        render_fixture::SetUp();
        data = root + "/kv3/data";
        std::string error;
        ASSERT_EQ(sample_write_fx(data, &archive, &error), 1) << error;
        // The game reads the converted files only, never their text sources.
        saved_convert = rsd_get_convert_mode();
        // The mode outlives the fixture, which is why the old value is saved first and put back in
        // TearDown.
        rsd_set_convert_mode(0);
    }
    void TearDown() override {
        rsd_set_convert_mode(saved_convert);
        render_fixture::TearDown();
    }
    int32_t saved_convert = 0;
    // A pool as the battle's: batches for the sprite rows, instances for the models.
    static render_pool *make_pool() {
        // Options not named below stay zero through the empty braces. The caller owns the pool and
        // has to release it with render_pool_free.
        render_pool_options o{};
        o.create_batch_pool = 1;
        o.batch_sizes[0] = 50;
        o.batch_sizes[1] = o.batch_sizes[2] = 100;
        o.batch_sizes[3] = 128;
        o.create_instances = 1;
        o.instance_size = 100;
        return render_pool_create(50, &o);
    }
    // Gives the full path on disk, root included, for tool_read_file. The game's loaders are
    // handed paths that start at /kv3/data instead.
    std::string file(const char *folder, const char *name) {
        return data + "/battle/" + std::string(folder) + "/" + name;
    }
};

TEST_F(SampleFx, EveryRowLoadsThroughTheGamesRenderObjects) {
    int loaded = 0;
    for (int32_t i = 0; i < fx_module_total(); i++) {
        const fx_module *m = fx_module_at(i);
        // Without a folder there is no path to load rows from.
        if (!m->folder) continue;
        render_pool *pool = make_pool();
        ASSERT_NE(pool, nullptr);
        render_object_request request;
        render_object_request_init(&request);
        // The request keeps only a pointer to this string's characters, so the string has to stay
        // alive, unchanged, until the create call is done.
        const std::string folder = "/kv3/data/battle/" + std::string(m->folder);
        request.folder = folder.c_str();
        render_object *handle = nullptr;
        render_object_create(m->row_count, m->rows, &request, &handle, pool);
        ASSERT_NE(handle, nullptr) << m->folder;
        for (int32_t r = 0; r < m->row_count; r++) {
            const render_file_entry &row = m->rows[r];
            // Items run parallel to the rows: item r holds what row r loaded.
            const render_item &item = handle->items[r];
            if (row.file1) EXPECT_NE(item.primary, nullptr) << m->folder << " row " << r;
            // A second file name alone is not enough to expect a second resource; the row must
            // also carry the sprite table or texture flag.
            if (row.file2 && (row.flags & (RENDER_ROW_SPT | RENDER_ROW_TEXTURE)))
                EXPECT_NE(item.secondary, nullptr) << m->folder << " row " << r;
            loaded++;
        }
        render_pool_free(pool);
    }
    // The loops above also pass when there is nothing to load. This floor catches a registry that
    // has lost its folders or rows.
    EXPECT_GT(loaded, 500);
}

TEST_F(SampleFx, ModulesFileFactsHold) {
    // A few of each kind: frames, pages, palette rows, source vertices.
    const struct {
        const char *folder, *file;
    } listed[] = {
        {"MAGIC/FIRE", "FI_A01.SPT"},  {"blue/vesto", "VESTO.SPT"},
        {"MAGIC/GRAV2", "ELEC_4.SPT"}, {"BLUE/KAENN", "FLAME01.TIM"},
        {"limit2/rova1", "hit_1.tim"}, {"magic/heist", "HEIST_1.RSD"},
        {"MAGIC/BIO4", "01.RSD"},      {"LIMIT3/DUVEN", "EXPLO_1.RSD"},
    };
    for (const auto &l : listed) {
        const fx_file_fact *fact = sample_fx_fact(l.folder, l.file);
        ASSERT_NE(fact, nullptr) << l.file;
        // Drops the extension so that the converted file can be named: FI_A01.SPT gives FI_A01,
        // then FI_A01.S.
        const std::string base = std::string(l.file).substr(0, std::string(l.file).rfind('.'));
        // A zero field in a fact means that nothing is recorded, so its check is skipped. One file
        // may go through several of these blocks.
        if (fact->sprite_frames || fact->sprite_pages) {
            std::vector<uint8_t> bytes;
            ASSERT_EQ(tool_read_file((file(l.folder, base.c_str()) + ".S").c_str(), &bytes), 1);
            byte_reader in(bytes.data(), bytes.size());
            shp_header header{};
            io_fields(in, header);
            if (fact->sprite_frames) EXPECT_EQ(header.frame_count, fact->sprite_frames) << l.file;
            render_setup setup;
            render_setup_init(&setup);
            const std::string spt = "/kv3/data/battle/" + std::string(l.folder) + "/" + l.file;
            spt_record *table = spt_load(spt.c_str(), &setup);
            ASSERT_NE(table, nullptr) << l.file;
            // A fact with frames but no page number stands for a single page, so 0 is compared as
            // 1.
            EXPECT_EQ(table->page_count, fact->sprite_pages ? fact->sprite_pages : 1) << l.file;
            spt_free_ref(&table);
        }
        if (fact->palette_rows) {
            file_mode mode;
            file_mode_init(FILE_MODE_READ, &mode);
            const std::string tex =
                "/kv3/data/battle/" + std::string(l.folder) + "/" + base + ".TEX";
            tex_data *t = tex_data_load(&mode, tex.c_str());
            ASSERT_NE(t, nullptr) << l.file;
            EXPECT_EQ(t->palette_count, fact->palette_rows) << l.file;
            tex_data_free(t);
        }
        if (fact->source_vertices) {
            file_mode mode;
            file_mode_init(FILE_MODE_READ, &mode);
            const std::string p = "/kv3/data/battle/" + std::string(l.folder) + "/" + base + ".P";
            polygon_data *model = polygon_read(&mode, 0, p.c_str());
            ASSERT_NE(model, nullptr) << l.file;
            EXPECT_EQ(model->vertex_count, fact->source_vertices) << l.file;
            polygon_free(model);
        }
    }
}

// A model loaded with its row's vertex scale reaches the extent its row leads to (the
// square-root rule), or its size row's where its module draws it at a scale of its own.
TEST_F(SampleFx, ModelsReachTheirExtentOnceLoaded) {
    // In the three cases with a plain vertex scale the extent is 40 times its square root: 25
    // gives 200, 100 gives 400 and 400 gives 800. Changing a scale in the registry means working
    // out its extent again.
    const struct {
        const char *folder, *file;
        float extent;
    } cases[] = {
        {"MAGIC/THUNDER", "THUND_3.RSD", 200.0f}, // vertex scale 25
        {"MAGIC/FREEZE", "ICE_1.RSD", 800.0f},    // 400
        {"MAGIC/BREAK", "WIND_2.RSD", 400.0f},    // 100, beside a size row of its folder
        {"MAGIC/TOSKEL", "BARI_M.RSD", 57.0f},    // a size row
        {"MAGIC/BREAK", "WIND_1.RSD", 4800.0f},   // a size row of a 500 row
    };
    for (const auto &c : cases) {
        const fx_module *m = fx_find_module(c.folder);
        ASSERT_NE(m, nullptr) << c.folder;
        render_pool *pool = make_pool();
        ASSERT_NE(pool, nullptr);
        render_object_request request;
        render_object_request_init(&request);
        const std::string folder = "/kv3/data/battle/" + std::string(c.folder);
        request.folder = folder.c_str();
        render_object *handle = nullptr;
        render_object_create(m->row_count, m->rows, &request, &handle, pool);
        ASSERT_NE(handle, nullptr) << c.folder;
        int32_t row = 0;
        // A row without a first file compares as an empty name. If no row matches, the loop stops
        // at row_count, and the assertion below ends the test before items is indexed out of
        // range.
        while (row < m->row_count &&
               lower(m->rows[row].file1 ? m->rows[row].file1 : "") != lower(c.file))
            row++;
        ASSERT_LT(row, m->row_count) << c.file;
        auto *model = static_cast<rsd_resource *>(handle->items[row].primary);
        ASSERT_TRUE(model && model->desc && model->desc->polygons[0]) << c.file;
        const polygon_data *p = model->desc->polygons[0];
        // Takes the largest absolute coordinate on a single axis, measured from the origin: a
        // vertex at (-150, 40, 10) gives 150. It is neither the model's width nor a radius.
        float reach = 0.0f;
        for (int32_t v = 0; v < p->vertex_count; v++)
            reach = std::max({reach, std::abs(p->vertices[v].x), std::abs(p->vertices[v].y),
                              std::abs(p->vertices[v].z)});
        // The lower bound is loose, as a model need not fill its extent, while the upper one
        // leaves 1% for rounding. An extent of 200 accepts a reach from 118 to 202.
        EXPECT_GE(reach, 0.59f * c.extent) << c.folder << "/" << c.file;
        EXPECT_LE(reach, 1.01f * c.extent) << c.folder << "/" << c.file;
        render_pool_free(pool);
    }
}

// The archive keeps equal names of different folders apart, and leaves the names the
// battle's own effects hold without a folder alone.
TEST_F(SampleFx, ArchiveNamesStayApart) {
    std::set<std::string> paths;
    // Paths are lowered before they are compared, so two that differ only in case count as a
    // clash. The lookups below are in lower case for the same reason.
    for (const lgp_writer_file &f : archive)
        EXPECT_TRUE(paths.insert(lower(f.path)).second) << f.path;
    EXPECT_TRUE(paths.count("kv3/data/battle/magic/fire/fire00.tex"));
    // Both folders hold a light_1.p, and each must keep its own entry.
    EXPECT_TRUE(paths.count("kv3/data/battle/magic/durma3/light_1.p"));
    EXPECT_TRUE(paths.count("kv3/data/battle/magic/quenlar/light_1.p"));
    std::vector<uint8_t> image;
    std::string error;
    // Unique paths are not the whole test: the archive writer has to accept the full list as well.
    EXPECT_EQ(lgp_build(archive, &image, &error), 1) << error;
}

} // namespace
