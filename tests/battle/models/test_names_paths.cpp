// The battle archive's four-letter names, the enemy tables and the battle's folders and
// paths.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "battle/models/battle_model.h"
#include "battle/models/battle_paths.h"
#include "file/file_fixture.h"
#include "host/host_file.h"
#include "support/capture.h"

namespace {

std::string mapped(const char *name) {
    char out[8] = "none";
    battle_name_callback(name, out);
    return out;
}

// The letters of a number and an extension code.
std::string letters(int number, int code) {
    return {char('A' + number / 26), char('A' + number % 26), char('A' + code / 26),
            char('A' + code % 26)};
}

TEST(battle_names, rows_digits_and_extension_codes) {
    struct row {
        const char *name;
        std::string expected;
    };
    const row rows[] = {
        {"ENEMY012.P03", "AMAP"},
        {"STAGE07.A00", "ONDA"},
        {"ENEMY000.D", letters(0, 0)},
        {"ENEMY369.B", letters(369, 1)},
        {"STAGE89.T09", letters(459, 11)},
        {"ENEMY001.W15", letters(1, 77)},
        {"FROG.D", letters(460, 0)},
        {"UMBRA.A00", letters(480, 78)},
        // Exact rows take only their own name; DASKORN4 falls to the next row by its
        // first four letters because the three above it are exact.
        {"DASKORN.D", letters(469, 0)},
        {"DASKORN2.W05", letters(470, 67)},
        {"DASKORN3.B", letters(471, 1)},
        {"DASKORN4.P00", letters(472, 12)},
        {"DASKORN9.P00", letters(472, 12)},
        {"HALVRIN2.T00", letters(474, 2)},
        {"HALVRIN3.D", letters(475, 0)},
        {"NOBODY.D", "none"},
        {"ENE.D", "none"},
    };
    for (const row &r : rows)
        EXPECT_EQ(mapped(r.name), r.expected) << r.name;
}

TEST(battle_names, unknown_extension_is_reported_as_code_zero) {
    // The fixed names of the archive check all map without a line.
    EXPECT_EQ(capture_debug([] { test_archive_names(); }), "");
    std::string out;
    const std::string lines = capture_debug([&] { out = mapped("ENEMY012.X01"); });
    EXPECT_EQ(out, letters(12, 0));
    EXPECT_EQ(lines, "ERROR: EXTENSION NOT SUPPORTED ENEMY012.X01 \n");
}

TEST(battle_names, enemy_tables) {
    EXPECT_EQ(enemy_blend_mode(19), 4);
    EXPECT_EQ(enemy_blend_mode(332), 4);
    EXPECT_EQ(enemy_blend_mode(138), 1);
    EXPECT_EQ(enemy_blend_mode(20), 0);
    EXPECT_EQ(enemy_single_bone(300), 1);
    EXPECT_EQ(enemy_single_bone(138), 1);
    EXPECT_EQ(enemy_single_bone(301), 0);
}

class battle_paths_test : public data_root_test {
  protected:
    void TearDown() override {
        set_battle_data_dir(nullptr);
        set_battle_fx_dir(nullptr);
        data_root_test::TearDown();
    }
};

TEST_F(battle_paths_test, paths_keep_the_name_as_given) {
    char out[BATTLE_PATH_SIZE];
    set_battle_fx_dir(BATTLE_FIXED_FX_DIR);
    EXPECT_STREQ(battle_fx_path("MAGIC/FIRE", sizeof out, out), "/KV3/DATA/BATTLE/MAGIC/FIRE");
    set_battle_data_dir("/kv3/data/BATTLE");
    EXPECT_STREQ(battle_data_path(nullptr, sizeof out, out), "/kv3/data/BATTLE");
    EXPECT_STREQ(battle_data_path("/x", sizeof out, out), "/kv3/data/BATTLE//x");
}

TEST_F(battle_paths_test, folders_from_the_data_path) {
    battle_dirs_start("/kv3/data/");
    EXPECT_STREQ(battle_data_dir(), "/kv3/data/BATTLE");
    EXPECT_STREQ(battle_fx_dir(), "/KV3/DATA/BATTLE");
    EXPECT_STREQ(battle_menu_dir(), "/kv3/data/GRAPHICS/MENU");
    // A data path that leaves no room: those folders are unset, not cut short.
    const std::string long_path(190, 'p');
    std::string lines = capture_debug([&] { battle_dirs_start(long_path.c_str()); });
    EXPECT_STREQ(battle_data_dir(), (long_path + "BATTLE").c_str());
    EXPECT_EQ(battle_menu_dir(), nullptr);
    EXPECT_NE(lines.find("ERROR: BATTLE FOLDER TOO LONG"), std::string::npos) << lines;
    set_battle_menu_dir(nullptr);
}

TEST_F(battle_paths_test, a_path_that_does_not_fit_fails) {
    // The folder comes from the registry: a long one must not be cut into another name.
    const std::string folder(195, 'd');
    set_battle_data_dir(folder.c_str());
    char out[BATTLE_PATH_SIZE];
    char *result = out;
    std::string lines =
        capture_debug([&] { result = battle_data_path("KAGE.DAT", sizeof out, out); });
    EXPECT_EQ(result, nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_NE(lines.find("ERROR: BATTLE PATH TOO LONG"), std::string::npos) << lines;
    // Exactly filling the buffer (199 characters and the zero) still fits.
    EXPECT_NE(battle_data_path("nnn", sizeof out, out), nullptr);
    EXPECT_EQ(strlen(out), 199u);
    EXPECT_EQ(battle_data_path("nnnn", sizeof out, out), nullptr);

    set_battle_fx_dir(nullptr);
    lines = capture_debug([&] { result = battle_fx_path("MAGIC/FIRE", sizeof out, out); });
    EXPECT_EQ(result, nullptr);
    EXPECT_NE(lines.find("ERROR: BATTLE FOLDER NOT SET"), std::string::npos) << lines;
}

TEST_F(battle_paths_test, enter_and_leave) {
    std::filesystem::create_directories(host("battle"));
    char before[256];
    ASSERT_TRUE(host_getcwd(before, sizeof before));

    battle_dir_save save;
    memset(&save, 0x55, sizeof save);
    battle_dir_enter(&save); // unset folder: nothing changes
    EXPECT_EQ(save.entered, 0);
    battle_dir_leave(&save);

    set_battle_data_dir("battle");
    battle_dir_enter(&save);
    EXPECT_EQ(save.entered, 1);
    battle_dir_save inner;
    battle_dir_enter(&inner); // nested: a folder "battle" inside it does not exist
    EXPECT_EQ(inner.entered, 0);
    battle_dir_leave(&inner);
    battle_dir_leave(&save);
    char after[256];
    ASSERT_TRUE(host_getcwd(after, sizeof after));
    EXPECT_STREQ(after, before);

    // An archive mode sets the archive's folder prefix and leaves the process folder.
    set_battle_fx_dir("battle");
    file_mode archive;
    file_mode_init(FILE_MODE_READ, &archive);
    archive.in_archive = 1;
    archive.slot = 3;
    battle_fx_dir_enter(&archive, &save);
    EXPECT_EQ(save.entered, 0);
    ASSERT_TRUE(host_getcwd(after, sizeof after));
    EXPECT_STREQ(after, before);
    battle_fx_dir_leave(&archive, &save);
}

} // namespace
