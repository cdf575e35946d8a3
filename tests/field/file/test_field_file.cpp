// The field file's section table and its limits, the map list from the archive and from
// maplist.dir, and load_map: its order, its refusals and the development mode's loose
// files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bytes/bytes.h"
#include "field/field_file.h"
#include "field/model_list.h"
#include "field_writer.h"
#include "file/file_fixture.h"
#include "graphics/directx.h"
#include "graphics/psx.h"
#include "support/capture.h"

namespace {

// A camera section: rotation elements 1..9, translations -1, 2, 300000, the picture
// centre and the projection distance.
std::vector<uint8_t> camera_section(int16_t distance, size_t size = 38) {
    std::vector<uint8_t> s;
    byte_writer w(&s);
    for (int i = 1; i <= 9; i++)
        w.i16(int16_t(i * 100));
    // The nine elements take 18 bytes, and this word brings the translations to offset 20. Its
    // non-zero value would spoil the translation checks if a reader took them two bytes early.
    w.u16(0xBEEF);
    w.i32(-1);
    w.i32(2);
    w.i32(300000);
    w.i16(160);
    w.i16(112);
    w.i16(distance);
    // 18 + 2 + 12 + 6 bytes make 38, so the default size changes nothing, while 37 cuts off the
    // last byte of the projection distance.
    s.resize(size);
    return s;
}

// Nine sections, each filled with its own number, the camera section well formed.
std::vector<std::vector<uint8_t>> map_sections() {
    std::vector<std::vector<uint8_t>> sections;
    // Length and fill both depend on k, so two sections taken for each other differ in size as
    // well as in content. Section 8 is 18 bytes of 0xA8, a length that later tests count on.
    for (int k = 0; k < 9; k++)
        sections.push_back(std::vector<uint8_t>(size_t(10 + k), uint8_t(0xA0 + k)));
    sections[FIELD_SECTION_CAMERA] = camera_section(300);
    sections[FIELD_SECTION_MODELS] = std::vector<uint8_t>(6, 0); // a list without models
    // A tile map of four empty lists: the development mode parses it.
    sections[FIELD_SECTION_TILES] = {24, 0, 0, 0, 24,   0,    0,    0,    24,   0,    0,    0,
                                     24, 0, 0, 0, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F};
    return sections;
}

std::vector<uint8_t> field_file(const std::vector<std::vector<uint8_t>> &sections,
                                uint16_t first_word = 0) {
    std::vector<uint8_t> file;
    std::string error;
    // ASSERT_TRUE returns without a value and so cannot stand in a function that returns one. A
    // failed build is reported with its error text, and the test goes on with whatever the vector
    // holds.
    EXPECT_TRUE(field_file_build(sections, &file, &error, first_word)) << error;
    return file;
}

std::vector<uint8_t> maplist(const std::vector<std::string> &names) {
    std::vector<uint8_t> member;
    std::string error;
    EXPECT_TRUE(maplist_build(names, &member, &error)) << error;
    return member;
}

// Returns the debug text printed during the call and puts the call's own result in *result.
// Callers pass temporaries and read the sections after those are gone, so the tests depend on the
// sections outliving the vector given here.
std::string adopt(const std::vector<uint8_t> &file, int *result) {
    return capture_debug([&] { *result = field_file_adopt(file.data(), uint32_t(file.size())); });
}

// Each test starts in archive mode with an empty app record and the data path \field\. The loaded
// map, map list, mode and app record are process-wide, so TearDown has to put them back, or one
// test's state would reach the next.
class FieldFile : public data_root_test {
  protected:
    void SetUp() override {
        data_root_test::SetUp();
        // The previous record has to be read before app_set replaces it, since TearDown hands it
        // back. The replacement is a member of the fixture and dies with it.
        saved_app = app_get();
        app_set(&app);
        field_archive_mode = 1;
        bg_prebuilt = 0;
        field_loading_map_id = 0;
        set_field_data_path("\\field\\");
    }
    // The fixture's own state is undone first and the base class is torn down last, the reverse of
    // SetUp.
    void TearDown() override {
        unload_map();
        free_maplist();
        read_loose_file(nullptr);
        field_archive_mode = 1;
        app_set(saved_app);
        data_root_test::TearDown();
    }
    // The field archive in slot 1 with the members given.
    void open_archive(const std::vector<lgp_writer_file> &members) {
        put_archive("field.lgp", members);
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks that
        // follow in the test still run and may fail as well.
        ASSERT_TRUE(lgp_open("/field.lgp", FIELD_ARCHIVE_SLOT));
    }
    // A map list of the names and one field file under the name `map`.
    void open_map(const std::vector<std::string> &names, const std::string &map,
                  const std::vector<uint8_t> &file) {
        // The archive has to be open first, because both the map list and the field file are read
        // from it. The member carries the bare map name, and load_field_file gets from
        // "md1_1\md1_1.ate" to the member "md1_1".
        open_archive({{"MAPLIST", maplist(names)}, {map, file}});
        ASSERT_TRUE(load_maplist());
        ASSERT_TRUE(load_field_file((map + "\\" + map + ".ate").c_str()));
    }
    app_record app{};
    app_record *saved_app = nullptr;
};

// --- the container ----------------------------------------------------------------------

TEST_F(FieldFile, SectionsAreFoundThroughTheTableWhateverTheFirstWord) {
    auto sections = map_sections();
    // The word in front of the section count must have no effect: both its lowest and its highest
    // value have to give the same nine sections.
    for (uint16_t first : {uint16_t(0), uint16_t(0xFFFF)}) {
        int ok = 0;
        adopt(field_file(sections, first), &ok);
        ASSERT_TRUE(ok) << first;
        for (int k = 0; k < 9; k++) {
            ASSERT_NE(get_field_section(k), nullptr) << k;
            ASSERT_EQ(get_field_section_size(k), sections[size_t(k)].size()) << k;
            EXPECT_EQ(0, memcmp(get_field_section(k), sections[size_t(k)].data(),
                                sections[size_t(k)].size()))
                << k;
        }
        // Valid numbers are 0 to 8. One step outside at either end gives a null pointer and a size
        // of 0, the same answer as after free_field_file.
        EXPECT_EQ(get_field_section(-1), nullptr);
        EXPECT_EQ(get_field_section(9), nullptr);
        EXPECT_EQ(get_field_section_size(9), 0u);
    }
    free_field_file();
    EXPECT_EQ(get_field_section(0), nullptr);
    EXPECT_EQ(get_field_section_size(0), 0u);
}

// The section count is the i32 at offset 2 and the nine offsets follow from 6, so the table ends
// at 6 + 4 x 9 = 42. A file of 41 bytes is therefore one short. An offset of file size - 3 leaves
// 3 bytes, too few for the four of a length word.
TEST_F(FieldFile, ABadTableIsRefusedWithOneLineAndNothingIsLoaded) {
    const std::vector<uint8_t> good = field_file(map_sections());
    struct {
        const char *what;
        size_t at;     // where the i32 goes (0: the file is cut to `value` bytes)
        int32_t value; // the patched word
        const char *line;
    } cases[] = {
        {"eight sections", 2, 8, "8 SECTIONS, NOT 9"},
        {"ten sections", 2, 10, "10 SECTIONS, NOT 9"},
        {"a negative count", 2, -9, "-9 SECTIONS"},
        {"an offset at the end", 6 + 4 * 8, int32_t(good.size()), "SECTION 8 AT"},
        {"a cut length word", 6 + 4 * 3, int32_t(good.size()) - 3, "SECTION 3 AT"},
        {"a negative offset", 6, -4, "SECTION 0 AT -4"},
        {"no whole table", 0, 41, "HAS NO SECTION TABLE"},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> file = good;
        if (c.at)
            put_le32(file.data() + c.at, uint32_t(c.value));
        else
            file.resize(size_t(c.value));
        // Something loaded before must not survive a refused file.
        int ok = 0;
        adopt(good, &ok);
        ASSERT_TRUE(ok);
        std::string text = adopt(file, &ok);
        EXPECT_FALSE(ok) << c.what;
        // Only a part of the message is compared, so the cases need not spell out offsets that
        // depend on the size of the file.
        EXPECT_NE(text.find(c.line), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.what << ": " << text;
        EXPECT_EQ(get_field_section(0), nullptr) << c.what;
    }
}

TEST_F(FieldFile, ASectionEndsAtItsLengthWordOrAtTheEndOfTheFile) {
    auto sections = map_sections();
    std::vector<uint8_t> file = field_file(sections);
    // Section 8 is last: a length word beyond the file is cut to what the file holds;
    // section 2 claims fewer bytes than lie before the next one.
    size_t last = le32(file.data() + 6 + 4 * 8);
    // Section 8 has 18 bytes after its length word, so a claim of 5000 has to come out as 18, not
    // as a refusal of the file.
    put_le32(file.data() + last, 5000);
    put_le32(file.data() + le32(file.data() + 6 + 4 * 2), 3);
    int ok = 0;
    adopt(file, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(get_field_section_size(8), sections[8].size());
    EXPECT_EQ(get_field_section_size(2), 3u);

    // A length word that ends the file exactly leaves an empty section.
    file.resize(last + 4);
    adopt(file, &ok);
    ASSERT_TRUE(ok);
    // An empty section still exists: its pointer is not null although its size is 0. Callers that
    // test only the size cannot tell it from a section number out of range.
    EXPECT_NE(get_field_section(8), nullptr);
    EXPECT_EQ(get_field_section_size(8), 0u);
}

TEST_F(FieldFile, TheMemberIsNamedByTheBareFileName) {
    std::vector<uint8_t> file = field_file(map_sections());
    open_archive({{"md1_1", file}});
    // Folder and extension both drop out, and either slash separates: "C:\data\field/md1_1.xyz"
    // leads to the member "md1_1", as does the name alone.
    for (const char *path : {"md1_1\\md1_1.ate", "C:\\data\\field/md1_1.xyz", "md1_1"}) {
        ASSERT_TRUE(load_field_file(path)) << path;
        EXPECT_EQ(get_field_section_size(8), 18u) << path;
    }
    int ok = 1;
    std::string text = capture_debug([&] { ok = load_field_file("md1_2\\md1_2.ate"); });
    EXPECT_FALSE(ok);
    EXPECT_NE(text.find("NO FIELD FILE md1_2\\md1_2.ate"), std::string::npos) << text;
    // The loop above left a file loaded. The failed load must drop it, so that sections of the
    // earlier map are not taken for those of the one asked for.
    EXPECT_EQ(get_field_section(0), nullptr);
    // Nothing is left after the last separator, so there is no member name to look for.
    EXPECT_FALSE(load_field_file("folder\\"));
    EXPECT_FALSE(load_field_file(nullptr));
}

// --- the map list -----------------------------------------------------------------------

TEST_F(FieldFile, MapListNamesFillTheirThirtyTwoBytes) {
    // A name of 32 characters fills its slot and leaves no room for a terminator in the member.
    const std::string full(32, 'x');
    open_archive({{"MAPLIST", maplist({"md1_1", full, "md1_2"})}});
    ASSERT_TRUE(load_maplist());
    EXPECT_EQ(map_list_count(), 3);
    char out[33];
    // The filler makes the terminator check count: out[32] can only be 0 later if get_map_name
    // wrote it, which is why the buffer needs 33 bytes.
    memset(out, '#', sizeof out);
    ASSERT_TRUE(get_map_name(1, out));
    EXPECT_EQ(std::string(out, 32), full);
    EXPECT_EQ(out[32], 0);
    ASSERT_TRUE(get_map_name(2, out));
    EXPECT_STREQ(out, "md1_2");
    EXPECT_FALSE(get_map_name(3, out));
    EXPECT_FALSE(get_map_name(-1, out));

    // A successful search reports its find by setting this id, so it starts at 0 to make the 1
    // below a real result. A failed search leaves it alone, as the check after "md1_3" shows.
    field_loading_map_id = 0;
    EXPECT_TRUE(find_map_by_name(full.c_str()));
    EXPECT_EQ(field_loading_map_id, 1);
    // Only 32 characters are compared.
    EXPECT_TRUE(find_map_by_name((full + "tail").c_str()));
    EXPECT_FALSE(find_map_by_name("md1_3"));
    EXPECT_EQ(field_loading_map_id, 1);
    EXPECT_FALSE(find_map_by_name(nullptr));

    free_maplist();
    EXPECT_EQ(map_list_count(), 0);
    EXPECT_FALSE(get_map_name(0, out));
    EXPECT_FALSE(find_map_by_name("md1_1"));
}

TEST_F(FieldFile, MapListCountIsBoundedByTheCapacityAndByTheMember) {
    std::vector<std::string> many;
    for (int i = 0; i < 1201; i++)
        many.push_back("map" + std::to_string(i));
    std::vector<uint8_t> short_member = maplist({"a1", "a2", "a3"});
    // The member is a 2-byte count and 32 bytes a name. This cut leaves 97 bytes: the count still
    // says 3, but the third name lacks its last byte, so two are kept.
    short_member.resize(2 + 32 * 2 + 31);
    open_archive({{"MAPLIST", maplist(many)}});

    int ok = 0;
    std::string text = capture_debug([&] { ok = load_maplist(); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(map_list_count(), 1200);
    EXPECT_NE(text.find("1201 NAMES, ONLY 1200 KEPT"), std::string::npos) << text;
    char out[33];
    EXPECT_TRUE(get_map_name(1199, out));
    EXPECT_STREQ(out, "map1199");
    EXPECT_FALSE(get_map_name(1200, out));

    // Only whole names are taken from a member cut short.
    lgp_close_all();
    open_archive({{"MAPLIST", short_member}});
    text = capture_debug([&] { ok = load_maplist(); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(map_list_count(), 2);
    EXPECT_NE(text.find("CUT SHORT"), std::string::npos) << text;

    // A count of 0 leaves an empty list; a missing member keeps the list held.
    lgp_close_all();
    open_archive({{"MAPLIST", maplist({})}});
    // The call reports failure although the member was found, and the earlier list of two names is
    // gone all the same.
    EXPECT_FALSE(load_maplist());
    EXPECT_EQ(map_list_count(), 0);
    lgp_close_all();
    open_archive({{"OTHER", {1}}});
    EXPECT_FALSE(load_maplist());
}

TEST_F(FieldFile, MapListDirLinesLoseTheirEndsAndAreCutToThirtyTwoBytes) {
    const std::string long_name(40, 'y');
    // Four names come out: "md1_1", the 40 y's cut to 32, an empty one from the lone \n, and
    // "last", which needs no line end. The empty line has to keep its place, because a map's id is
    // its position in the list.
    put("field/maplist.dir", "md1_1\r\n" + long_name + "\r\n\nlast");
    ASSERT_TRUE(load_maplist_dir());
    EXPECT_EQ(map_list_count(), 4);
    char out[33];
    const std::string expect[] = {"md1_1", long_name.substr(0, 32), "", "last"};
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(get_map_name(i, out));
        EXPECT_EQ(std::string(out), expect[i]) << i;
    }

    std::vector<std::string> many(1300, "m");
    put("field/maplist.dir", maplist_dir_text(many));
    std::string text = capture_debug([] { EXPECT_TRUE(load_maplist_dir()); });
    EXPECT_EQ(map_list_count(), 1200);
    EXPECT_NE(text.find("MORE THAN 1200"), std::string::npos) << text;

    set_field_data_path("\\nowhere\\");
    EXPECT_FALSE(load_maplist_dir());
    // A list file that cannot be read leaves the list already held, here the 1200 names from the
    // load before.
    EXPECT_EQ(map_list_count(), 1200);
}

// A path of 255 characters is the longest one taken. At 256 the call prints a message and the path
// set before stays in force.
TEST_F(FieldFile, ADataPathTooLongIsRefused) {
    std::string text = capture_debug([] { set_field_data_path(std::string(256, 'p').c_str()); });
    EXPECT_STREQ(field_data_path(), "\\field\\");
    EXPECT_NE(text.find("TOO LONG"), std::string::npos) << text;
    set_field_data_path(std::string(255, 'p').c_str());
    EXPECT_EQ(strlen(field_data_path()), 255u);
}

// --- loading a map ----------------------------------------------------------------------

TEST_F(FieldFile, LoadMapKeepsEverySectionAndSetsTheCamera) {
    open_map({"md0", "md1_1"}, "md1_1", field_file(map_sections()));
    // The id is a position in the map list: 1 selects "md1_1", the name after "md0".
    field_loading_map_id = 1;
    ASSERT_TRUE(load_map());
    EXPECT_TRUE(field_map_loaded);
    EXPECT_EQ(bg_prebuilt, 1);
    // The kept pointers are the section pointers themselves, not copies, so they hold only while
    // the field file stays loaded. unload_map therefore has to clear both, which the end of this
    // test checks.
    EXPECT_EQ(field_kept.image, get_field_section(FIELD_SECTION_IMAGE));
    EXPECT_EQ(field_kept.tiles, get_field_section(FIELD_SECTION_TILES));
    EXPECT_EQ(field_kept.info, get_field_section(FIELD_SECTION_INFO));
    EXPECT_EQ(field_kept.camera, get_field_section(FIELD_SECTION_CAMERA));
    EXPECT_EQ(field_kept.encounters, get_field_section(FIELD_SECTION_ENCOUNTERS));
    EXPECT_EQ(field_kept.walkmesh, get_field_section(FIELD_SECTION_WALKMESH));

    const psx_matrix &m = field_camera_matrix;
    // The record is packed: its elements are copied out before EXPECT_EQ binds them.
    for (int i = 0; i < 9; i++) {
        const int16_t element = m.m[i / 3][i % 3];
        EXPECT_EQ(element, (i + 1) * 100) << i;
    }
    const int32_t t0 = m.t[0], t1 = m.t[1], t2 = m.t[2];
    EXPECT_EQ(t0, -1);
    EXPECT_EQ(t1, 2);
    // 300000 does not fit in 16 bits, so this value shows that the translations are read as full
    // 32-bit words.
    EXPECT_EQ(t2, 300000);
    EXPECT_EQ(0, memcmp(&field_camera_matrix_saved, &m, sizeof m));
    EXPECT_EQ(psx_get_geom_screen(), 300);

    unload_map();
    EXPECT_FALSE(field_map_loaded);
    EXPECT_EQ(get_field_section(0), nullptr);
    EXPECT_EQ(field_kept.camera, nullptr);
}

TEST_F(FieldFile, LoadMapStopsAtTheFirstSectionItCannotTake) {
    // A camera section of 37 bytes ends the load after the image, tile map and map
    // information were taken, and before the encounters and the walkmesh.
    auto sections = map_sections();
    sections[FIELD_SECTION_CAMERA] = camera_section(300, 37);
    open_map({"md1_1"}, "md1_1", field_file(sections));
    // A copy from before the load, to prove below that a refused camera section changes no part of
    // the matrix in use.
    psx_matrix before = field_camera_matrix;
    int ok = 1;
    std::string text = capture_debug([&] { ok = load_map(); });
    EXPECT_FALSE(ok);
    EXPECT_NE(text.find("CAMERA SECTION HAS 37 BYTES, NEEDS 38"), std::string::npos) << text;
    EXPECT_FALSE(field_map_loaded);
    // Sections taken before the stop stay in field_kept. After a failed load a pointer there does
    // not mean a usable map; field_map_loaded is what tells.
    EXPECT_NE(field_kept.image, nullptr);
    EXPECT_NE(field_kept.tiles, nullptr);
    EXPECT_NE(field_kept.info, nullptr);
    EXPECT_EQ(field_kept.camera, nullptr);
    EXPECT_EQ(field_kept.encounters, nullptr);
    EXPECT_EQ(field_kept.walkmesh, nullptr);
    EXPECT_EQ(0, memcmp(&before, &field_camera_matrix, sizeof before));

    // Without a loaded file, or with an id past the list, nothing is taken.
    free_field_file();
    EXPECT_FALSE(load_map());
    field_loading_map_id = 1;
    EXPECT_FALSE(load_map());
}

TEST_F(FieldFile, MapNamesThatWouldLeaveTheDataFolderAreRefused) {
    std::vector<uint8_t> file = field_file(map_sections());
    // The first four names hold "..", a slash or a backslash. "x..y" is refused too, though it
    // climbs to no parent folder: two dots in a row are enough wherever they stand.
    open_archive({{"MAPLIST", maplist({"..", "a/b", "a\\b", "x..y", "good"})}, {"good", file}});
    ASSERT_TRUE(load_maplist());
    for (uint16_t id = 0; id < 4; id++) {
        // The field file is loaded afresh for each id, so the refusal can only come from the map's
        // name and not from missing sections.
        ASSERT_TRUE(load_field_file("good"));
        field_loading_map_id = id;
        int ok = 1;
        std::string text = capture_debug([&] { ok = load_map(); });
        EXPECT_FALSE(ok) << id;
        EXPECT_NE(text.find("CANNOT NAME A FILE"), std::string::npos) << id << ": " << text;
        EXPECT_EQ(field_kept.image, nullptr) << id;
    }
    field_loading_map_id = 4;
    // The counterpart to the refusals: with the same file still loaded, an ordinary name goes
    // through.
    EXPECT_TRUE(load_map());
}

TEST_F(FieldFile, DevelopmentModeTakesThePrebuiltFlagAndTheModelListFromLooseFiles) {
    open_map({"md1_1"}, "md1_1", field_file(map_sections()));
    field_archive_mode = 0;

    // Without the loose model list the load fails after every section was taken.
    bg_prebuilt = 1;
    EXPECT_FALSE(load_map());
    EXPECT_EQ(bg_prebuilt, 0);
    EXPECT_NE(field_kept.walkmesh, nullptr);
    EXPECT_FALSE(field_map_loaded);

    // The same six zero bytes as the models section, a list without models. The sections are still
    // in memory after the failure, so load_map can run again without another load_field_file.
    put("field/md1_1/md1_1.fcr", std::string(6, '\0'));
    EXPECT_TRUE(load_map());
    EXPECT_EQ(bg_prebuilt, 0);
    EXPECT_TRUE(field_map_loaded);

    // The .fda file's presence turns the flag on; a single byte of content is enough for that.
    put("field/md1_1/md1_1.fda", "x");
    EXPECT_TRUE(load_map());
    EXPECT_EQ(bg_prebuilt, 1);

    // The building entry never takes a prebuilt background, in either mode.
    EXPECT_TRUE(load_map_build());
    EXPECT_EQ(bg_prebuilt, 0);
    field_archive_mode = 1;
    // In archive mode load_map sets the flag to 1, so this is the case where the two entries
    // differ without any loose file being involved.
    EXPECT_TRUE(load_map_build());
    EXPECT_EQ(bg_prebuilt, 0);
}

TEST_F(FieldFile, TheModelListNeedsAPathAndItsSource) {
    // The path alone is not enough: no field file is loaded yet. The same call succeeds further
    // down once one is adopted, with no loose md1_1.fcc on disk, so the list comes from the models
    // section.
    EXPECT_FALSE(load_model_list("md1_1.fcc"));
    EXPECT_FALSE(load_model_list_file("\\field\\none.fcr"));
    int ok = 0;
    adopt(field_file(map_sections()), &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(load_model_list(nullptr));
    EXPECT_TRUE(load_model_list("md1_1.fcc"));
    EXPECT_FALSE(load_model_list_file(nullptr));
}

TEST_F(FieldFile, ALooseFileIsReadWhole) {
    put("field/a.txt", "abc");
    // The loader's path with backslashes and a leading one reaches the file that put wrote as
    // field/a.txt under the data root.
    EXPECT_TRUE(read_loose_file("\\field\\a.txt"));
    EXPECT_FALSE(read_loose_file("\\field\\b.txt"));
    EXPECT_FALSE(read_loose_file(nullptr));
}

} // namespace
