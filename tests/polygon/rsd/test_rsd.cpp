// RSD resources: parsing the text, loading textures and the model in convert and read
// modes into a matrix set and a registered render group, failures with their lines and
// folder restore, lists from a folder or from names, and the set-up words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file/file.h"
#include "file/registry.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "host/host_file.h"
#include "list/list.h"
#include "polygon/polygon.h"
#include "polygon/rsd.h"
#include "ply_text_writer.h"
#include "rsd_writer.h"
#include "tim_writer.h"
#include "tool_file.h"
#include "support/test_folder.h"

namespace {

// The world matrix kept as the matrix slot of the device does: the first one adopted.
void keep_world(int kind, float_matrix *m, matrix_set *set, app_record *) {
    // Slots other than 0 and null arguments are ignored. After the first matrix is adopted, later
    // ones are copied into it by value, so set->world keeps pointing at the same object while its
    // contents follow the latest call.
    if (kind != 0 || !set || !m) return;
    if (!set->world)
        set->world = m;
    else if (set->world != m)
        *set->world = *m;
}

// Gives each test its own data root and a bare app record holding a group list, a texture registry
// and a driver table whose set_matrix is keep_world. Tests load through setup and free their
// resources themselves, before TearDown destroys the list and the registry that those resources
// are entered in.
class rsd_test : public ::testing::Test {
  protected:
    void SetUp() override {
        root = test_folder();
        host_set_data_root(root.c_str());
        app = std::make_unique<app_record>();
        app->group_list = list_create(nullptr);
        app->tex_registry = registry_create(tex_registry_item_free);
        table = driver_table_alloc();
        table->set_matrix = keep_world;
        app_set_driver_table(table, app.get());
        app_set(app.get());
        // The convert mode is shared by the whole process and SetUpWords changes it, so the old
        // value is kept here for TearDown to put back.
        saved_mode = rsd_get_convert_mode();
        render_setup_init(&setup);
    }
    void TearDown() override {
        rsd_set_convert_mode(saved_mode);
        // The app record itself lives until the fixture is destroyed, so its registry, list and
        // driver table can still be reached through it here. The table is detached from the app
        // before it is freed, so the record never points at released memory.
        registry_destroy(app->tex_registry);
        list_destroy(app->group_list);
        app_set_driver_table(nullptr, app.get());
        driver_table_free(table);
        app_set(nullptr);
        host_set_data_root(nullptr);
    }
    std::string host(const std::string &name) const { return root + "/" + name; }
    void put_text(const std::string &name, const std::string &text) {
        // Creating the parent folder first lets names such as SUB/A.PLY be written without any
        // other preparation.
        std::filesystem::create_directories(std::filesystem::path(host(name)).parent_path());
        ASSERT_EQ(tool_write_file(host(name).c_str(),
                                  reinterpret_cast<const uint8_t *>(text.data()), text.size()),
                  1);
    }
    bool exists(const std::string &name) const { return std::filesystem::exists(host(name)); }
    // Debug output is switched on just for the run, so what the rest of the test prints stays out
    // of the returned text. Results come back through variables captured by reference in the
    // callable.
    std::string capture(const std::function<void()> &run) {
        app->debug_output = 1;
        testing::internal::CaptureStderr();
        run();
        std::string text = testing::internal::GetCapturedStderr();
        app->debug_output = 0;
        return text;
    }
    // A one-triangle model with its sources, a texture and the RSD naming them.
    void put_model(const std::string &folder, const std::string &name, uint32_t flags = 0) {
        std::vector<ply_text_vertex> v = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
        ply_text_polygon tri;
        // Corner 0 keeps the default of the struct, so just corners 1 and 2 need a number to form
        // the triangle 0, 1, 2.
        tri.vertex[1] = 1;
        tri.vertex[2] = 2;
        ply_text_attribute a;
        a.rgb[0][0] = 200;
        a.flags = flags;
        put_text(folder + name + ".PLY", ply_polygon_text(v, {}, {tri}));
        put_text(folder + name + ".MAT", ply_attribute_text({a}));
        tim_file t = tim_file_make(1, 4, 4, 1);
        t.clut[1] = tim_color(31, 0, 0, 0);
        ASSERT_EQ(tim_file_write(t, host(folder + "BODY.TIM")), 1);
        rsd_text r;
        r.polygon = name + ".PLY";
        r.attribute = name + ".MAT";
        // The RSD names a group file that is never written. The loads below succeed all the same,
        // so a missing .GRP is no error.
        r.group = name + ".GRP";
        r.textures = {"BODY.TIM"};
        put_text(folder + name + ".RSD", rsd_text_build(r));
    }
    std::string cwd() {
        char out[260];
        host_getcwd(out, sizeof out);
        return out;
    }
    std::string root;
    std::unique_ptr<app_record> app;
    driver_table *table = nullptr;
    render_setup setup{};
    int32_t saved_mode = 1;
};

TEST_F(rsd_test, ParseTakesWordsByPosition) {
    // The words are taken in order: header, polygon, attribute, group, texture count, then one
    // word for each texture. The key left of '=' does not matter except for a number in brackets,
    // and text from '#' to the end of the line is dropped, which is why C=ignored does not become
    // the attribute word.
    put_text("A.RSD", "RSD # header\nP=A.PLY # C=ignored\nM=A.MAT\nGROUPS\nN=3\n"
                      "KEY1=X.TIM\nNOEQUALS\nT[2]=Z.TIM\n");
    rsd_desc *d = rsd_parse(nullptr, "A.RSD");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->polygon_source, "A.PLY");
    EXPECT_STREQ(d->attribute_source, "A.MAT");
    // GROUPS holds the third place but has no '=', so it uses up its position and gives no value.
    EXPECT_EQ(d->group_source, nullptr);
    ASSERT_EQ(d->texture_count, 3);
    EXPECT_STREQ(d->texture_names[0], "X.TIM"); // no '[': texture 0
    // NOEQUALS counts as one of the three texture words but names nothing, so slot 1 stays null
    // and the parse still succeeds. That differs from running out of words, which is refused
    // below.
    EXPECT_EQ(d->texture_names[1], nullptr);
    EXPECT_STREQ(d->texture_names[2], "Z.TIM");
    EXPECT_EQ(d->polygon_count, 1);
    ASSERT_NE(d->polygons, nullptr);
    rsd_desc_free(d);

    // Numbers must lie from 0 to N - 1, so with N=2 the word T[2] is refused, and the exact text
    // shows that parsing stops at the first bad word. The huge N has a single texture word behind
    // it and must end in the same missing-name message as N=2, not in an attempt to serve the
    // count.
    struct {
        const char *text;
        const char *message;
    } refused[] = {
        {"RSD P=A M=B G=C N=2 T[2]=X.TIM T[0]=Y.TIM",
         "ERROR: ILLEGAL TEXTURE NUMBER 2 IN FILE A.RSD \n"},
        {"RSD P=A M=B G=C N=1 T[-1]=X.TIM", "ERROR: ILLEGAL TEXTURE NUMBER -1 IN FILE A.RSD \n"},
        {"RSD P=A M=B G=C N=2 T[0]=X.TIM", "ERROR: MISSING TIM FILE NAME IN FILE A.RSD \n"},
        {"RSD P=A M=B G=C N=2000000000 T[0]=X.TIM",
         "ERROR: MISSING TIM FILE NAME IN FILE A.RSD \n"},
    };
    for (const auto &c : refused) {
        put_text("A.RSD", c.text);
        // Starts as a non-null marker, so the null check below proves that rsd_parse returned null
        // and not that the variable was left alone.
        rsd_desc *r = reinterpret_cast<rsd_desc *>(1);
        std::string text = capture([&] { r = rsd_parse(nullptr, "A.RSD"); });
        EXPECT_EQ(r, nullptr) << c.text;
        EXPECT_EQ(text, c.message) << c.text;
    }
}

// Takes one model through four loads in turn: converted from its sources, read from the binaries
// alone, refused for lack of texture data, and read again with names used as they stand. Each
// stage relies on the files the earlier ones left in the root.
TEST_F(rsd_test, ConvertModeBuildsBinariesAndScalesTheLoadedModel) {
    put_model("", "A");
    setup.convert_mode = 1;
    setup.vertex_scale = 2.0f;
    setup.matrix_count = 1;
    setup.group_word = 0;
    rsd_resource *r = rsd_load(&setup, "A.RSD", app.get());
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->desc, nullptr);
    EXPECT_EQ(r->desc->tims, nullptr); // given up once the model is built
    ASSERT_NE(r->desc->textures[0], nullptr);
    EXPECT_EQ(r->desc->textures[0]->keep_near_black, 1); // default flags 0x20
    EXPECT_TRUE(exists("A.P"));
    EXPECT_TRUE(exists("BODY.TEX"));
    ASSERT_NE(r->matrices, nullptr);
    EXPECT_EQ(r->matrices->count, 1);
    // The matrix gets here through the device table: keep_world adopts the first one handed to
    // slot 0. Without that override the set would have no world matrix to look at.
    ASSERT_NE(r->matrices->world, nullptr);
    EXPECT_EQ(r->matrices->world->m[0][0], 1.0f);
    ASSERT_NE(r->group, nullptr);
    // Follows the group_word of 0 in the set-up; rsd_set_group_word(1) further down turns the same
    // field to 1.
    EXPECT_EQ(r->group->enabled, 0);
    EXPECT_EQ(r->group->instances.active, 1);
    EXPECT_EQ(list_count(app->group_list), 1);

    polygon_data *model = r->desc->polygons[0];
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    // Reads the written file separately to show that the scale touches the loaded model and not
    // the binary: a y of 2 in A.P must be 4 in memory. Were the file scaled too, a later read with
    // the same set-up would scale twice.
    polygon_data *file = polygon_read(&mode, 0, "A.P");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(model->vertex_count, file->vertex_count);
    for (int32_t i = 0; i < model->vertex_count; i++) {
        EXPECT_EQ(model->vertices[i].x, 2.0f * file->vertices[i].x);
        EXPECT_EQ(model->vertices[i].y, 2.0f * file->vertices[i].y);
    }
    polygon_free(file);
    rsd_set_group_word(1, r);
    EXPECT_EQ(r->group->enabled, 1);
    // Takes the address of the pointer so that it can null it, and takes the render group off the
    // app's list. rsd_free, used further down, gets the pointer by value and leaves the variable
    // as it was.
    rsd_release(&r, app.get());
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(list_count(app->group_list), 0);

    // Read mode needs only the binaries.
    std::filesystem::remove(host("A.PLY"));
    std::filesystem::remove(host("BODY.TIM"));
    setup.convert_mode = 0;
    r = rsd_load(&setup, "A.RSD", app.get());
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->group, nullptr);
    EXPECT_NE(r->desc->textures[0], nullptr);
    rsd_free(r, app.get());

    // Without the texture data file the load fails with both lines; names used as they
    // stand then find the texture data under the TIM's name.
    std::filesystem::rename(host("BODY.TEX"), host("BODY.TIM"));
    std::string text = capture([&] { r = rsd_load(&setup, "A.RSD", app.get()); });
    EXPECT_EQ(r, nullptr);
    EXPECT_NE(text.find("ERROR: COULD NOT LOAD TEXTURE DATA FILE BODY.TIM\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("ERROR: COULD NOT LOAD RSD DATA A.RSD\n"), std::string::npos) << text;
    setup.flags |= RSD_FLAG_NAME_AS_IS;
    r = rsd_load(&setup, "A.RSD", app.get());
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->desc->textures[0], nullptr);
    rsd_free(r, app.get());
}

// Checks that the working folder is the same after a failed load, an empty one and a successful
// one, since a load with setup.folder set works inside that folder.
TEST_F(rsd_test, FailuresKeepTheFolder) {
    put_model("SUB/", "A");
    setup.convert_mode = 0; // no binaries yet
    setup.folder = "SUB";
    std::string before = cwd();
    rsd_resource *r = reinterpret_cast<rsd_resource *>(1);
    std::string text = capture([&] { r = rsd_load(&setup, "A.RSD", app.get()); });
    EXPECT_EQ(r, nullptr);
    // The message joins the folder and the name with a backslash, so it shows which folder was
    // meant even though the RSD was given without one.
    EXPECT_NE(text.find("ERROR: COULD NOT LOAD RSD DATA SUB\\A.RSD\n"), std::string::npos) << text;
    EXPECT_EQ(cwd(), before);

    // A missing RSD gives an empty resource and no line of the loader.
    text = capture([&] { r = rsd_load(&setup, "NONE.RSD", app.get()); });
    // A missing RSD and a broken model differ: the first gives a resource whose members are null,
    // the second gives no resource at all. Callers therefore have to test the members as well as
    // the pointer, and rsd_free has to accept the empty form.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->matrices, nullptr);
    EXPECT_EQ(r->group, nullptr);
    EXPECT_EQ(r->desc, nullptr);
    EXPECT_EQ(text.find("RSD DATA"), std::string::npos);
    rsd_free(r, app.get());
    EXPECT_EQ(cwd(), before);

    // Converting in the folder writes the binaries there.
    setup.convert_mode = 1;
    r = rsd_load(&setup, "A.RSD", app.get());
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->group, nullptr);
    EXPECT_TRUE(exists("SUB/A.P"));
    rsd_free(r, app.get());
    EXPECT_EQ(cwd(), before);
}

// A texture converted and written but not read back (the set-up reads through an archive
// that does not hold it) leaves its slot without data: a textured render state of it is
// refused, with the read's line, rather than made of nothing.
TEST_F(rsd_test, ATextureWrittenButNotReadBackMakesNoRenderState) {
    put_model("", "A");
    setup.convert_mode = 1;
    // Set after the model's sources are on disk. Conversion still finds BODY.TIM and writes
    // BODY.TEX, so the failure comes from the read that follows the write.
    setup.mode.in_archive = 1;
    render_state *s = reinterpret_cast<render_state *>(1);
    const std::string text =
        capture([&] { s = render_state_create_tex(0, 1, "BODY.TIM", &setup, app.get()); });
    EXPECT_EQ(s, nullptr);
    EXPECT_TRUE(exists("BODY.TEX"));
    EXPECT_NE(text.find("ERROR: COULD NOT LOAD TEXTURE DATA FILE BODY.TEX\n"), std::string::npos)
        << text;
}

TEST_F(rsd_test, ListsFromFoldersAndNames) {
    setup.convert_mode = 1;
    std::filesystem::create_directories(host("EMPTY"));
    setup.folder = "EMPTY";
    rsd_list_request request;
    rsd_list_request_init(&request);
    // A folder without RSD files gives a null list, not a list with a count of 0.
    EXPECT_EQ(rsd_list_load(&request, &setup, app.get()), nullptr);

    put_model("SUB/", "A");
    put_model("SUB/", "B");
    setup.folder = "SUB";
    rsd_list *list = rsd_list_load(&request, &setup, app.get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2);
    EXPECT_NE(list->items[0], nullptr);
    EXPECT_NE(list->items[1], nullptr);
    // Each loaded resource registers its own render group, so two RSDs give two entries, and
    // freeing the list below takes both off again.
    EXPECT_EQ(list_count(app->group_list), 2);
    rsd_list_set_group_word(0, list);
    int visits = 0;
    // The callback is a plain function pointer and cannot capture, so the counter travels through
    // the void pointer argument.
    rsd_list_for_each(
        &visits,
        [](void *argument, render_group *group) {
            ++*static_cast<int *>(argument);
            EXPECT_EQ(group->enabled, 0);
        },
        list);
    EXPECT_EQ(visits, 2);
    rsd_list_free(list, app.get());
    EXPECT_EQ(list_count(app->group_list), 0);

    // Names with folders, split so that each loads inside its own folder.
    setup.folder = nullptr;
    // The names array holds char pointers to writable text, so these are local arrays and not
    // string literals. They must outlive the load because the request merely points at them.
    char first[] = "SUB\\B.RSD", second[] = "MISSING.RSD";
    char *names[] = {first, second};
    request.whole_folder = 0;
    request.split_path = 1;
    request.name_count = 2;
    request.names = names;
    std::string before = cwd();
    list = rsd_list_load(&request, &setup, app.get());
    ASSERT_NE(list, nullptr);
    // The count follows the names asked for, not the loads that worked: MISSING.RSD still takes a
    // place. Entry i therefore belongs to name i.
    ASSERT_EQ(list->count, 2);
    ASSERT_NE(list->items[0], nullptr);
    EXPECT_NE(list->items[0]->group, nullptr);
    EXPECT_EQ(cwd(), before);
    rsd_list_free(list, app.get());
}

TEST_F(rsd_test, SetUpBlendModeReachesEveryMaterial) {
    // Bit 2 switches blending on and bits 3 to 5 hold the mode, so 0x4 | 1 << 3 is 0xC, mode 1.
    put_model("", "A", 0x4 | 1 << 3); // the material asks for blend mode 1
    setup.convert_mode = 1;
    struct {
        int32_t setup_mode, material_mode;
    } cases[] = {{6, 1}, {4, 4}, {2, 2}};
    // A set-up mode of 6 leaves each material its own mode, here 1, while 4 and 2 replace it. The
    // model is loaded afresh for each row, so no row sees the mode set by the one before.
    for (const auto &c : cases) {
        setup.blend_mode = c.setup_mode;
        rsd_resource *r = rsd_load(&setup, "A.RSD", app.get());
        ASSERT_NE(r, nullptr);
        polygon_data *model = r->desc->polygons[0];
        // Without at least one render state the loop below would check nothing and still pass.
        ASSERT_GE(model->render_state_count, 1);
        for (int32_t i = 0; i < model->render_state_count; i++)
            EXPECT_EQ(model->render_states[i].blend_mode, c.material_mode) << c.setup_mode;
        rsd_free(r, app.get());
    }
}

TEST_F(rsd_test, SetUpWords) {
    render_setup s;
    // Filling the record with a pattern makes the checks mean something: a field that the
    // initialiser skipped would hold 0x5A bytes, not the expected 0, 1 or null.
    memset(&s, 0x5A, sizeof s);
    // render_setup_init_mode takes convert_mode from this process-wide value, so setting it to 0
    // first fixes what the record must show.
    rsd_set_convert_mode(0);
    ASSERT_EQ(render_setup_init_mode(2, &s), &s);
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(s.convert_mode, 0);
    EXPECT_EQ(s.instance_mode, 0);
    EXPECT_EQ(s.matrix_count, 1);
    EXPECT_EQ(s.source_flags, 1);
    EXPECT_EQ(s.blend_mode, 2);
    EXPECT_EQ(s.folder, nullptr);
    EXPECT_EQ(s.vertex_scale, 1.0f);
    EXPECT_EQ(render_setup_set_mode(6, &s)->blend_mode, 6);
    // TearDown restores the convert mode but not the default flags, so this test has to save them
    // and put them back itself.
    uint32_t flags = rsd_get_default_flags();
    EXPECT_EQ(rsd_set_default_flags(0x100000), 0x100000u);
    EXPECT_EQ(rsd_get_default_flags(), 0x100000u);
    rsd_set_default_flags(flags);
    // A null record is passed over and comes back as null, which keeps chained calls possible.
    EXPECT_EQ(render_setup_init_mode(4, nullptr), nullptr);
}

} // namespace
