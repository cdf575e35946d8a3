// The game's folders from the registry file: defaults, values, derived folders, refusals
// of over-long values, the minigame folders and the device settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "main/initpath.h"
#include "support/capture.h"
#include "boot_fixture.h"

namespace {

class Paths : public boot_root_test {
  protected:
    // A failed ASSERT can leave a test with the settings key open, and the device test ends with
    // it open. The key and paths are released before the base fixture is torn down.
    void TearDown() override {
        settings_close_key();
        free_paths();
        boot_root_test::TearDown();
    }
    // Returns the debug text that init_paths wrote, so a test can check the messages about refused
    // values.
    std::string init() {
        return capture_debug([] { init_paths(); });
    }
};

TEST_F(Paths, WithoutRegistryEveryFolderHasItsDefault) {
    init();
    const game_paths *p = get_game_paths();
    EXPECT_STREQ(p->app_path, "/kv3/");
    EXPECT_STREQ(p->data_path, "/kv3/data/");
    EXPECT_STREQ(p->movie_path, "/kv3/data/movies/");
    EXPECT_STREQ(p->data_drive, "");
    EXPECT_STREQ(p->sound_path, "/kv3/data/sound");
    EXPECT_STREQ(p->music_path, "/kv3/data/music");
    EXPECT_STREQ(p->midi_path, "/kv3/data/midi");
    EXPECT_STREQ(p->battle_path, "/kv3/data/battle/");
    // TearDown calls free_paths again after this, so a second call must be harmless. The pointer p
    // is not read from here on.
    free_paths();
    EXPECT_EQ(get_data_path(), nullptr);
}

TEST_F(Paths, RegistryValuesAreJoinedWithoutASeparator) {
    // The data path has no closing backslash, so the folder names run straight on: \game\files and
    // sound give \game\filessound. The drive is kept as a value of its own and is not put in front
    // of the paths.
    write_registry("DataDrive=D:\nAppPath=\\game\\\nDataPath=\\game\\files\nMoviePath=\\fmv\\\n");
    init();
    EXPECT_STREQ(get_data_drive(), "D:");
    EXPECT_STREQ(get_app_path(), "\\game\\");
    EXPECT_STREQ(get_data_path(), "\\game\\files");
    EXPECT_STREQ(get_movie_path(), "\\fmv\\");
    EXPECT_STREQ(get_sound_path(), "\\game\\filessound");
    EXPECT_STREQ(get_battle_path(), "\\game\\filesbattle/");
}

TEST_F(Paths, OverLongValuesAreRefusedWithAMessageAndTheDefaultKept) {
    // 300 characters cannot be read into the 256-byte buffer at all; 250 fit it, but not
    // with the longest name joined to them.
    std::string huge(300, 'x'), long_data(250, 'y');
    write_registry("AppPath=" + huge + "\nDataPath=" + long_data + "\nMoviePath=" + huge + "\n");
    std::string text = init();
    EXPECT_STREQ(get_app_path(), "/kv3/");
    EXPECT_STREQ(get_data_path(), "/kv3/data/");
    EXPECT_STREQ(get_movie_path(), "/kv3/data/movies/");
    // The reported size counts the terminating zero: 300 characters are 301 bytes.
    EXPECT_NE(text.find("Registry value AppPath is too long (301 bytes), using the default\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Registry value DataPath is too long (251 bytes)"), std::string::npos);
    EXPECT_NE(text.find("Registry value MoviePath is too long"), std::string::npos);

    // The longest data path that is kept still takes every folder name.
    std::string longest(247, 'z');
    // 247 characters, the 8 of "vellorn/" and the terminating zero fill 256 bytes exactly; one
    // more character would not fit. This second init replaces the earlier paths without free_paths
    // in between.
    write_registry("DataPath=" + longest + "\n");
    init();
    EXPECT_EQ(std::string(get_data_path()), longest);
    EXPECT_EQ(std::string(get_vellorn_folder()), longest + "vellorn/");
}

TEST_F(Paths, MinigameFoldersShareOneBuffer) {
    init();
    char *first = get_vellorn_folder();
    char *second = get_highway_folder();
    EXPECT_EQ(first, second);
    // The first pointer now reads as the highway folder, because the second call overwrote the
    // text. A caller must use or copy a folder before asking for another.
    EXPECT_STREQ(first, "/kv3/data/highway/");
    EXPECT_STREQ(get_dravon_folder(), "/kv3/data/dravon/");
    EXPECT_STREQ(get_coaster_folder(), "/kv3/data/coaster/");
    EXPECT_STREQ(get_snobo_folder(), "/kv3/data/snobo/");
    EXPECT_STREQ(get_sub_folder(), "/kv3/data/sub/");
}

TEST_F(Paths, JoinRefusesWhatDoesNotFit) {
    char out[8];
    // 3 + 4 characters and the terminating zero fill the 8 bytes exactly; the 4 + 4 below would
    // need 9.
    EXPECT_TRUE(game_path_join(out, sizeof out, "abc", "defg"));
    EXPECT_STREQ(out, "abcdefg");
    std::string text =
        capture_debug([&] { EXPECT_FALSE(game_path_join(out, sizeof out, "abcd", "efgh")); });
    // A refused join clears the buffer, so the earlier "abcdefg" cannot be mistaken for a result.
    EXPECT_STREQ(out, "");
    EXPECT_NE(text.find("Path too long"), std::string::npos);
}

TEST_F(Paths, DeviceSettingsAreReadAndNeverWritten) {
    write_registry("Sound_GUID={00112233-4455-6677-8899-AABBCCDDEEFF}\nMIDI_DeviceID=0x2\n"
                   "DD_GUID=display-1\nMIDI_data=GM\n");
    uint8_t guid[16] = {};
    uint32_t device = 0;
    char text[GAME_PATH_SIZE] = "untouched";
    EXPECT_FALSE(settings_read_dd_guid(text)); // no key open yet
    EXPECT_STREQ(text, "untouched");
    ASSERT_TRUE(settings_open_key());
    ASSERT_TRUE(settings_read_sound_guid(guid));
    EXPECT_EQ(guid[0], 0x00);
    // The bytes are stored in the order of the text. The usual GUID layout in memory on a
    // little-endian machine would swap the first three groups and put 0x44 here.
    EXPECT_EQ(guid[5], 0x55);
    EXPECT_EQ(guid[15], 0xFF);
    ASSERT_TRUE(settings_read_midi_device(&device));
    EXPECT_EQ(device, 2u);
    ASSERT_TRUE(settings_read_dd_guid(text));
    EXPECT_STREQ(text, "display-1");
    ASSERT_TRUE(settings_read_midi_data(text));
    EXPECT_STREQ(text, "GM");
    // The key is still open at this point, so the refusals come from the write functions
    // themselves and not from a closed key.
    EXPECT_FALSE(settings_write_sound_guid(nullptr));
    EXPECT_FALSE(settings_write_midi_device(3));
    EXPECT_FALSE(settings_write_dd_guid("x"));
    EXPECT_FALSE(settings_write_midi_data(nullptr));
    EXPECT_TRUE(settings_close_key());
    EXPECT_FALSE(settings_close_key());

    // The GUID is too short and the device is not a number. Both reads fail, and device keeps the
    // 2 from the earlier read, so a caller can set a default beforehand.
    write_registry("Sound_GUID=0011\nMIDI_DeviceID=two\n");
    ASSERT_TRUE(settings_open_key());
    EXPECT_FALSE(settings_read_sound_guid(guid));
    EXPECT_FALSE(settings_read_midi_device(&device));
    EXPECT_EQ(device, 2u);
}

} // namespace
