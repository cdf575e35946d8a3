// Compressed-section archives and the kernel loading: the section cursor and lookup by
// id over archives made by our writer, sized blocks, load_kernel_data on generated
// kernel.bin and window.bin files, damaged archives (each ends with an error line and
// leaves the rest loaded), get_kernel_record_byte, and the archive writer's round trip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/init/init.h"
#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "gzip_writer.h"
#include "host/host_file.h"
#include "kernel_writer.h"
#include "main/initpath.h"
#include "main/text.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "support/capture.h"
#include "tool_file.h"
#include "support/test_folder.h"

namespace {

// The seed shifts the whole sequence so that sections differ, and i >> 8 keeps it from repeating
// after 256 bytes: with seed 1, byte 0 is 31 and byte 256 is 32. A section copied from the wrong
// place therefore shows up.
std::vector<uint8_t> pattern(size_t size, int seed) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; i++)
        data[i] = uint8_t(i * 7 + seed * 31 + (i >> 8));
    return data;
}

// A refusal is reported with the writer's error text but does not stop the calling test, which
// goes on with whatever the archive then holds.
std::vector<uint8_t> pack(const std::vector<kernel_section> &sections) {
    std::vector<uint8_t> archive;
    std::string error;
    EXPECT_TRUE(kernel_archive_pack(sections, &archive, &error)) << error;
    return archive;
}

// Offset of the header of section `n` in an archive.
size_t section_offset(const std::vector<uint8_t> &archive, int n) {
    // A section is a 6-byte header and its packed bytes. The header's first 16-bit word is the
    // packed length, so the next header lies 6 plus that length further on. Nothing is
    // bounds-checked against `n`, so callers pass an existing section number.
    size_t at = 0;
    for (int i = 0; i < n; i++)
        at += 6 + size_t(byte_reader(archive.data(), archive.size()).u16_at(at));
    return at;
}

TEST(section_cursor, walks_sections_in_order_and_ends) {
    // The last section is empty on purpose: its packed member still has a length, so it must be
    // walked like the others and not be taken for the end mark.
    std::vector<kernel_section> sections = {{5, pattern(300, 1)}, {9, pattern(20, 2)}, {0, {}}};
    std::vector<uint8_t> archive = pack(sections);
    set_section_cursor(archive.data(), int32_t(archive.size()));
    uint8_t out[400];
    for (const kernel_section &s : sections) {
        // Asking for the id and the size leaves the cursor where it is; the successful unpack is
        // what moves it on to the next section.
        ASSERT_EQ(section_id(), s.id);
        ASSERT_EQ(section_size(), int32_t(s.data.size()));
        ASSERT_EQ(unpack_next_section(out, sizeof out), int32_t(s.data.size()));
        EXPECT_EQ(std::vector<uint8_t>(out, out + s.data.size()), s.data);
    }
    // At the end mark the id and size calls give fixed answers and unpacking gives -1, which
    // differs from the 0 of an empty section. The walk ended properly, so nothing counts as
    // truncated.
    EXPECT_EQ(section_id(), SECTION_END);
    EXPECT_EQ(section_size(), 0);
    EXPECT_EQ(unpack_next_section(out, sizeof out), -1);
    EXPECT_EQ(skip_section(), 0);
    EXPECT_EQ(section_truncated(), 0);
}

TEST(section_cursor, empty_archive_has_no_sections) {
    // A packed length of 0 is the end mark; the two bytes after it must not be read as part of a
    // section.
    const uint8_t archive[] = {0, 0, 0x34, 0x12};
    set_section_cursor(archive, sizeof archive);
    uint8_t out[4];
    EXPECT_EQ(section_id(), SECTION_END);
    EXPECT_EQ(section_size(), 0);
    EXPECT_EQ(unpack_next_section(out, sizeof out), -1);
    EXPECT_EQ(unpack_section_by_id(archive, sizeof archive, out, sizeof out, 0), -1);
}

TEST(section_cursor, failed_unpack_keeps_the_cursor_and_skip_moves_on) {
    std::vector<uint8_t> archive = pack({{3, pattern(100, 1)}, {4, pattern(50, 2)}});
    archive[2] = 99; // the stated size no longer matches the member
    set_section_cursor(archive.data(), int32_t(archive.size()));
    uint8_t out[200];
    // The member still unpacks to its real 100 bytes and that count is returned, but the mismatch
    // with the stated 99 leaves the cursor on section 3. The return value alone therefore does not
    // tell a caller that the section was accepted.
    std::string log = capture_debug([&] { EXPECT_EQ(unpack_next_section(out, sizeof out), 100); });
    EXPECT_EQ(section_id(), 3);
    // An output smaller than the member refuses it.
    archive[2] = 100;
    // Here the header is right again, but 100 bytes do not go into 60, so the answer is -1 and the
    // cursor stays once more.
    log = capture_debug([&] { EXPECT_EQ(unpack_next_section(out, 60), -1); });
    EXPECT_EQ(section_id(), 3);
    // A loop over sections has to skip after a failed unpack, or it would meet the same section
    // for ever.
    EXPECT_EQ(skip_section(), 1);
    EXPECT_EQ(section_id(), 4);
}

// Ids may repeat within an archive, as the text sections of kernel.bin do. The lookup answers with
// the earliest match, and with -1 for an id that does not occur.
TEST(section_cursor, lookup_by_id_takes_the_first) {
    std::vector<uint8_t> first = pattern(40, 1), second = pattern(40, 2);
    std::vector<uint8_t> archive = pack({{1, pattern(10, 0)}, {7, first}, {7, second}});
    uint8_t out[64];
    EXPECT_EQ(unpack_section_by_id(archive.data(), int32_t(archive.size()), out, sizeof out, 7),
              40);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 40), first);
    EXPECT_EQ(unpack_section_by_id(archive.data(), int32_t(archive.size()), out, sizeof out, 2),
              -1);
}

// Each case spoils the archive at or after section 2, so the good sections before the damage must
// still be walked. The cut at second + 10 falls 4 bytes into the packed member, the one at second
// + 3 inside the 6-byte header.
TEST(section_cursor, damaged_headers_end_the_walk) {
    std::vector<uint8_t> archive = pack({{1, pattern(10, 0)}, {2, pattern(10, 1)}});
    struct damage {
        const char *what;
        size_t keep;          // bytes of the archive kept
        int32_t packed_patch; // new packed length of section 1, or -1
        int good;             // sections before the damage
    };
    size_t second = section_offset(archive, 1);
    const damage cases[] = {
        {"cut inside the second member", second + 10, -1, 1},
        {"cut inside the second header", second + 3, -1, 1},
        {"no end mark", archive.size() - 2, -1, 2},
        {"packed length past the end", archive.size(), 0xFFFF, 1},
    };
    for (const damage &d : cases) {
        // The damage is done to a fresh copy, cut to `keep` bytes, so the cases do not affect one
        // another.
        std::vector<uint8_t> a(archive.begin(), archive.begin() + long(d.keep));
        if (d.packed_patch >= 0) {
            // The packed length is stored low byte first.
            a[second] = uint8_t(d.packed_patch);
            a[second + 1] = uint8_t(d.packed_patch >> 8);
        }
        set_section_cursor(a.data(), int32_t(a.size()));
        for (int i = 0; i < d.good; i++) {
            EXPECT_EQ(section_id(), i + 1) << d.what;
            EXPECT_EQ(skip_section(), 1) << d.what;
        }
        EXPECT_EQ(section_id(), SECTION_END) << d.what;
        EXPECT_EQ(section_size(), 0) << d.what;
        // The id and size read the same as at a proper end, so this flag is what tells a damaged
        // archive from a finished one.
        EXPECT_EQ(section_truncated(), 1) << d.what;
    }
}

// Clearing starts at the data size rounded down to a whole word: 10 bytes give byte 8. A spare
// value of 9 makes two whole words, so bytes 8 to 15 become zero, the last two data bytes among
// them, and the 0xAA fill beyond must survive.
TEST(sized_block, unpacks_and_clears_the_spare_words) {
    std::vector<uint8_t> data = pattern(10, 3);
    std::vector<uint8_t> block = sized_block_pack(data.data(), data.size(), 9);
    uint8_t out[32];
    memset(out, 0xAA, sizeof out);
    EXPECT_EQ(unpack_sized_block(block.data(), int32_t(block.size()), out, sizeof out), 10);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8),
              std::vector<uint8_t>(data.begin(), data.begin() + 8));
    for (int i = 8; i < 16; i++)
        EXPECT_EQ(out[i], 0) << i; // two words from byte 8
    for (int i = 16; i < 32; i++)
        EXPECT_EQ(out[i], 0xAA) << i;

    // Spare words past the output are not cleared.
    block = sized_block_pack(data.data(), data.size(), 4000);
    // The output is stated as 20 bytes although the buffer has 32. The 4000 spare bytes are cut
    // off at byte 20, a line is logged, and the last 12 bytes show that nothing was written past
    // the stated size.
    memset(out, 0xAA, sizeof out);
    std::string log = capture_debug(
        [&] { EXPECT_EQ(unpack_sized_block(block.data(), int32_t(block.size()), out, 20), 10); });
    EXPECT_NE(log.find("SPARE"), std::string::npos) << log;
    for (int i = 8; i < 20; i++)
        EXPECT_EQ(out[i], 0);
    for (int i = 20; i < 32; i++)
        EXPECT_EQ(out[i], 0xAA);
}

// The byte looked up is number 16 of a record. Attacks are numbered upwards from 0 and items
// downwards from 200, so a returned value tells which record it came from.
TEST(kernel_record_byte, kinds_and_bounds) {
    int32_t capacity = 0;
    uint8_t *attacks = kernel_section_destination(1, &capacity);
    uint8_t *items = kernel_section_destination(4, &capacity);
    for (int i = 0; i < ATTACK_RECORD_COUNT; i++)
        attacks[i * ATTACK_RECORD_SIZE + 16] = uint8_t(i);
    for (int i = 0; i < ITEM_RECORD_COUNT; i++)
        items[i * ITEM_RECORD_SIZE + 16] = uint8_t(200 - i);
    // The row for kind 0, index 60 expects -1 where the record holds 255.
    attacks[60 * ATTACK_RECORD_SIZE + 16] = 255;
    struct row {
        int32_t kind, index, expected;
    };
    // Kinds 0, 1 and 2 read the attack table from records 0, 56 and 72, so kind 2 with index 55 is
    // attack 127 and index 56 is past the table. Kind 4 reads the items: index 127 gives 200 - 127
    // = 73. Other kinds and negative indexes give -1.
    const row rows[] = {
        {0, 3, 3},    {1, 0, 56},   {2, 0, 72}, {2, 55, 127}, {2, 56, -1}, {0, 60, -1}, {4, 0, 200},
        {4, 127, 73}, {4, 128, -1}, {3, 0, -1}, {5, 0, -1},   {-1, 0, -1}, {0, -1, -1}, {4, -1, -1},
    };
    for (const row &r : rows)
        EXPECT_EQ(get_kernel_record_byte(r.kind, r.index), r.expected) << r.kind << "," << r.index;
}

TEST(kernel_tables, record_lookups_are_bounded) {
    EXPECT_NE(kernel_orb_record(ORB_RECORD_COUNT - 1), nullptr);
    EXPECT_EQ(kernel_orb_record(ORB_RECORD_COUNT), nullptr);
    EXPECT_EQ(kernel_weapon_record(-1), nullptr);
    EXPECT_EQ(kernel_armour_record(ARMOUR_RECORD_COUNT), nullptr);
    int32_t capacity = 0;
    // Section 3 has no table of its own: it is loaded straight into the characters of the running
    // game state.
    EXPECT_EQ(kernel_section_destination(3, &capacity), game_state + GS_CHARACTERS);
    EXPECT_EQ(capacity, CHARACTER_RECORD_COUNT * CHARACTER_RECORD_SIZE);
    // Section 9 holds texts, which go to the text area, so it has no destination and its capacity
    // is set to 0.
    EXPECT_EQ(kernel_section_destination(9, &capacity), nullptr);
    EXPECT_EQ(capacity, 0);
    uint8_t *orb = kernel_orb_record(2);
    // Two-byte thresholds fill bytes 0 to 7, with 0xFFFF for none. Byte 8 is the stat set, bytes 9
    // to 11 the status bits with the lowest first, byte 12 the element. Byte 13 holds the kind in
    // its low half and the sub-kind in its high half, so 0x52 is kind 2, sub-kind 5. Attributes 0
    // to 5 are bytes 14 to 19.
    const uint8_t rec[ORB_RECORD_SIZE] = {10, 0, 0xFF, 0xFF, 30, 0, 0xFF, 0xFF, 4, 1,
                                          2,  3, 7,    0x52, 9,  1, 2,    3,    4, 255};
    memcpy(orb, rec, sizeof rec);
    EXPECT_EQ(orb_threshold(0, orb), 10);
    EXPECT_EQ(orb_threshold(1, orb), ORB_NO_THRESHOLD);
    EXPECT_EQ(orb_threshold(2, orb), 30);
    EXPECT_EQ(orb_stat_set(orb), 4);
    EXPECT_EQ(orb_status_bits(orb), 0x030201u);
    EXPECT_EQ(orb_element(orb), 7);
    EXPECT_EQ(orb_kind(orb), 2);
    EXPECT_EQ(orb_sub_kind(orb), 5);
    EXPECT_EQ(orb_attr(0, orb), 9);
    EXPECT_EQ(orb_attr(5, orb), 255);
}

// A data tree in a fresh folder: data path "/kv3/data/" (the default) under the root.
class kernel_files : public testing::Test {
  protected:
    void SetUp() override {
        dir = test_folder();
        std::filesystem::create_directories(dir + "/kv3/data/kernel");
        // The registry file named here is not created, so the data path keeps its default. This
        // and the data root have to be set before init_paths works the paths out.
        setenv("HARROWMERE_REGISTRY", (dir + "/none.reg").c_str(), 1);
        host_set_data_root(dir.c_str());
        init_paths();
    }
    void TearDown() override {
        free_paths();
        host_set_data_root(nullptr);
        unsetenv("HARROWMERE_REGISTRY");
    }
    // A failed assertion leaves this helper but not the test that called it.
    void write(const char *name, const std::vector<uint8_t> &data) {
        std::string path = dir + "/kv3/data/kernel/" + name;
        ASSERT_TRUE(tool_write_file(path.c_str(), data.data(), data.size()));
    }
    // The load returns 1 even with missing or damaged files, so tests judge a failure by the
    // captured log and by what the tables hold.
    std::string load() {
        return capture_debug([] { EXPECT_EQ(load_kernel_data(), 1); });
    }
    std::string dir;
};

uint8_t *table(int32_t id, int32_t *capacity) {
    return kernel_section_destination(id, capacity);
}

// Copies the table's whole capacity, which may be more than a section filled. The id must have a
// destination, so callers leave out the text sections.
std::vector<uint8_t> table_bytes(int32_t id) {
    int32_t capacity = 0;
    uint8_t *t = table(id, &capacity);
    return std::vector<uint8_t>(t, t + capacity);
}

// A text section of `count` texts, text i being the bytes {seed, i}.
std::vector<uint8_t> text_section(int seed, int count) {
    // First comes a table of 16-bit offsets, low byte first, then the texts of 3 bytes each. With
    // 4 texts the table takes 8 bytes and the offsets are 8, 11, 14 and 17.
    std::vector<uint8_t> s;
    for (int i = 0; i < count; i++) {
        s.push_back(uint8_t(2 * count + 3 * i));
        s.push_back(uint8_t((2 * count + 3 * i) >> 8));
    }
    for (int i = 0; i < count; i++) {
        s.push_back(uint8_t(seed));
        s.push_back(uint8_t(i));
        s.push_back(TEXT_END);
    }
    return s;
}

// Tests reach into this list by position: 2 is id 0, 3 is id 3, 4 is id 1 and 6 is id 2, the first
// after the second text. Changing the order means changing those numbers too.
std::vector<kernel_section> full_kernel() {
    std::vector<kernel_section> sections;
    // Texts interleaved with the tables, in an order of our own.
    sections.push_back({9, text_section(0x10, 4)});
    for (int id : {8, 0, 3, 1}) {
        int32_t capacity = 0;
        table(id, &capacity);
        sections.push_back({uint16_t(id), pattern(size_t(capacity), id)});
    }
    sections.push_back({9, text_section(0x11, 2)});
    for (int id : {2, 5, 4, 7, 6, int(KERNEL_LIMIT_SECTION_ID)}) {
        int32_t capacity = 0;
        table(id, &capacity);
        // Tables may come shorter than their destination.
        sections.push_back({uint16_t(id), pattern(size_t(capacity) - (id == 2 ? 100 : 0), id)});
    }
    sections.push_back({9, text_section(0x12, 3)});
    return sections;
}

std::vector<uint8_t> glyph_widths() {
    return pattern(GLYPH_WIDTH_TABLE_SIZE, 40);
}

void expect_text(int32_t section, int32_t index, uint8_t seed) {
    const uint8_t *t = get_text_entry(section, index, 0);
    EXPECT_EQ(t[0], seed) << section << "/" << index;
    EXPECT_EQ(t[1], index) << section << "/" << index;
    EXPECT_EQ(t[2], TEXT_END) << section << "/" << index;
}

// Zeroes the tables so that a match after a load cannot come from an earlier one, and so that a
// table that was left alone can be recognised.
void clear_tables() {
    for (int id = 0; id <= KERNEL_LIMIT_SECTION_ID; id++) {
        // The text id has no table; without this line the memset would write through a null
        // pointer.
        if (id == KERNEL_TEXT_SECTION_ID) continue;
        int32_t capacity = 0;
        uint8_t *t = table(id, &capacity);
        memset(t, 0, size_t(capacity));
    }
    memset(glyph_width_table, 0, sizeof glyph_width_table);
}

TEST_F(kernel_files, load_kernel_data_fills_every_table_and_the_texts) {
    clear_tables();
    std::vector<kernel_section> sections = full_kernel();
    write("kernel.bin", pack(sections));
    write("window.bin", pack({{0, pattern(5000, 9)}, {1, glyph_widths()}}));
    // These four are spoiled beforehand, so the checks after the load prove that it resets the two
    // flag words and sets the two pointers itself.
    battle_request.flags = 0x1234;
    battle_flag_word = 0xFFFF;
    menu_glyph_widths = nullptr;
    battle_scratch_ptr = nullptr;
    std::string log = load();
    EXPECT_EQ(log, "");
    for (const kernel_section &s : sections) {
        if (s.id == 9) continue;
        std::vector<uint8_t> t = table_bytes(s.id);
        // Compared over the section's own length, since id 2 comes 100 bytes shorter than its
        // table.
        EXPECT_EQ(std::vector<uint8_t>(t.begin(), t.begin() + long(s.data.size())), s.data)
            << "id " << s.id;
    }
    EXPECT_EQ(std::vector<uint8_t>(glyph_width_table, glyph_width_table + GLYPH_WIDTH_TABLE_SIZE),
              glyph_widths());
    EXPECT_EQ(menu_glyph_widths, glyph_width_table);
    EXPECT_EQ(battle_request.flags, 0);
    EXPECT_EQ(battle_flag_word, 0u);
    EXPECT_NE(battle_scratch_ptr, nullptr);
    // Text sections 0, 1, 2 in file order.
    EXPECT_EQ(text_area.section_count, 3);
    for (int i = 0; i < 4; i++)
        expect_text(0, i, 0x10);
    for (int i = 0; i < 2; i++)
        expect_text(1, i, 0x11);
    for (int i = 0; i < 3; i++)
        expect_text(2, i, 0x12);
    // Section 1 has texts 0 and 1 only; an index past them gives an empty text.
    EXPECT_EQ(get_text_entry(1, 2, 0)[0], TEXT_END); // past its table
}

TEST_F(kernel_files, missing_files_leave_the_tables) {
    clear_tables();
    // The 7 is a mark that must still be there after the load. Neither file has been written, so
    // both fail to open, and the text count must be 0 whatever an earlier test loaded.
    memset(glyph_width_table, 7, sizeof glyph_width_table);
    std::string log = load();
    EXPECT_NE(log.find("ERROR: COULD NOT OPEN FILE"), std::string::npos) << log;
    EXPECT_EQ(glyph_width_table[100], 7);
    EXPECT_EQ(text_area.section_count, 0);
}

TEST_F(kernel_files, damaged_sections_are_skipped_with_an_error) {
    struct damage {
        const char *what;
        const char *message;
        // A case changes either the section list before packing, where the archive stays well
        // formed, or the packed bytes afterwards, where the header and the member can be made to
        // disagree. The unused one stays empty and is not called.
        std::function<void(std::vector<kernel_section> *)> edit_sections;
        std::function<void(std::vector<uint8_t> *)> edit_file;
        int lost_id; // the table left untouched, -1 none
    };
    const int32_t attack_capacity = ATTACK_RECORD_COUNT * ATTACK_RECORD_SIZE;
    const damage cases[] = {
        {"table section larger than its table", "DO NOT FIT",
         [&](std::vector<kernel_section> *s) {
             (*s)[4].data = pattern(size_t(attack_capacity) + 4, 1);
         },
         nullptr, 1},
        {"id without a destination", "NO PLACE FOR ID 12",
         [](std::vector<kernel_section> *s) {
             // Put in at position 2, ahead of most tables, so that the sections after it show that
             // the load goes on past an unknown id.
             s->insert(s->begin() + 2, {12, pattern(64, 5)});
         },
         nullptr, -1},
        {"corrupt member", "DOES NOT UNPACK", nullptr,
         [](std::vector<uint8_t> *f) {
             // Position 2 is id 0. Past the 6-byte section header and the 10-byte gzip header lies
             // the first deflate byte.
             size_t at = section_offset(*f, 2);
             (*f)[at + 6 + 10] = 0xFF; // a deflate block of the reserved type
         },
         0},
        {"unpacked size not as stated", "DOES NOT UNPACK", nullptr,
         [](std::vector<uint8_t> *f) {
             // Position 3 is id 3. Its member is sound and only the stated size is wrong, yet the
             // table must stay untouched, so the size has to be checked before the table is
             // written.
             size_t at = section_offset(*f, 3);
             (*f)[at + 2] -= 1;
         },
         3},
    };
    for (const damage &d : cases) {
        clear_tables();
        std::vector<kernel_section> sections = full_kernel();
        if (d.edit_sections) d.edit_sections(&sections);
        std::vector<uint8_t> file = pack(sections);
        if (d.edit_file) d.edit_file(&file);
        write("kernel.bin", file);
        write("window.bin", pack({{1, glyph_widths()}}));
        std::string log = load();
        EXPECT_NE(log.find(d.message), std::string::npos) << d.what << ": " << log;
        // Every other section loaded, the damaged one left its table as it was.
        for (const kernel_section &s : full_kernel()) {
            // The expected list is built afresh, without the edits, because the edited list holds
            // the damage itself.
            if (s.id == 9) continue;
            std::vector<uint8_t> t = table_bytes(s.id);
            std::vector<uint8_t> got(t.begin(), t.begin() + long(s.data.size()));
            if (s.id == d.lost_id)
                EXPECT_EQ(got, std::vector<uint8_t>(s.data.size(), 0)) << d.what;
            else
                EXPECT_EQ(got, s.data) << d.what << ": id " << s.id;
        }
        EXPECT_EQ(text_area.section_count, 3) << d.what;
        expect_text(2, 1, 0x12);
    }
}

TEST_F(kernel_files, truncated_kernel_keeps_what_came_before) {
    clear_tables();
    std::vector<kernel_section> sections = full_kernel();
    std::vector<uint8_t> file = pack(sections);
    // The cut leaves the 6-byte header of section 6 and 14 bytes of its member. Unlike a damaged
    // section, which is skipped, a cut ends the walk, so the third text is lost and the text count
    // stays at 2.
    file.resize(section_offset(file, 6) + 20); // inside the section after the second text
    write("kernel.bin", file);
    std::string log = load();
    EXPECT_NE(log.find("ERROR: KERNEL.BIN DAMAGED AT SECTION 6"), std::string::npos) << log;
    EXPECT_EQ(table_bytes(1), sections[4].data);
    EXPECT_EQ(text_area.section_count, 2);
    expect_text(1, 1, 0x11);
}

TEST_F(kernel_files, text_sections_that_do_not_fit_keep_their_numbers) {
    // The second text section is too large for the text area, but it still takes number 1, so the
    // third keeps number 2. Otherwise texts would be looked up in the wrong section. With the
    // loop, three sections more than the maximum are offered, and the surplus is refused.
    std::vector<kernel_section> sections;
    sections.push_back({9, text_section(0x20, 2)});
    sections.push_back({9, std::vector<uint8_t>(TEXT_AREA_SIZE, 0x11)}); // too large
    sections.push_back({9, text_section(0x22, 2)});
    for (int i = 0; i < TEXT_SECTION_MAX; i++)
        sections.push_back({9, text_section(0x30 + i, 1)});
    write("kernel.bin", pack(sections));
    std::string log = load();
    EXPECT_NE(log.find("DO NOT FIT"), std::string::npos) << log;
    EXPECT_NE(log.find("TEXT AREA FULL"), std::string::npos) << log;
    EXPECT_EQ(text_area.section_count, TEXT_SECTION_MAX);
    expect_text(0, 1, 0x20);
    // The section that did not fit answers with an empty text.
    EXPECT_EQ(get_text_entry(1, 0, 0)[0], TEXT_END);
    expect_text(2, 1, 0x22);
    // Three sections come before the loop's, so section 19 is the one made with i = 16.
    expect_text(19, 0, 0x30 + 16);
    // The guard after the area is intact.
    for (int i = 0; i < TEXT_AREA_GUARD; i++)
        EXPECT_EQ(text_area.bytes[TEXT_AREA_SIZE + i], TEXT_END);
}

TEST_F(kernel_files, window_sections_other_than_0_and_1_are_skipped) {
    clear_tables();
    write("window.bin", pack({{2, pattern(10, 1)},
                              {0, pattern(70000 / 2, 1)},
                              {1, glyph_widths()},
                              {1, pattern(GLYPH_WIDTH_TABLE_SIZE + 1, 2)}}));
    // Log lines number the sections by their place in the file, not by id: the refused second id 1
    // is section 3. It is one byte too large, so the widths of the first id 1 must remain.
    std::string log = load();
    EXPECT_NE(log.find("WINDOW.BIN SECTION 0: NO PLACE FOR ID 2"), std::string::npos) << log;
    EXPECT_NE(log.find("WINDOW.BIN SECTION 3 (ID 1)"), std::string::npos) << log;
    EXPECT_EQ(std::vector<uint8_t>(glyph_width_table, glyph_width_table + GLYPH_WIDTH_TABLE_SIZE),
              glyph_widths());
}

TEST_F(kernel_files, load_initial_characters_restores_section_3) {
    std::vector<kernel_section> sections = full_kernel();
    write("kernel.bin", pack(sections));
    // Only the characters are cleared, so the comparison below rests on what
    // load_initial_characters reads from the file by itself.
    memset(game_state + GS_CHARACTERS, 0, CHARACTER_RECORD_COUNT * CHARACTER_RECORD_SIZE);
    EXPECT_EQ(load_initial_characters(), 1);
    EXPECT_EQ(table_bytes(3), sections[3].data);
}

TEST(kernel_writer, round_trip_and_refusals) {
    // The largest size a section may have, an empty section and a very high id, to cover the ends
    // of the 16-bit header words.
    std::vector<kernel_section> sections = {
        {9, pattern(65535, 1)}, {0, {}}, {0xFFFE, pattern(3, 2)}};
    std::vector<uint8_t> archive = pack(sections);
    std::vector<kernel_section> back;
    std::string error;
    ASSERT_TRUE(kernel_archive_unpack(archive.data(), archive.size(), &back, &error)) << error;
    ASSERT_EQ(back.size(), sections.size());
    for (size_t i = 0; i < back.size(); i++) {
        EXPECT_EQ(back[i].id, sections[i].id);
        EXPECT_EQ(back[i].data, sections[i].data);
    }
    // One byte more than a 16-bit size can state; the writer has to refuse it, as the size would
    // wrap to 0.
    EXPECT_FALSE(kernel_archive_pack({{1, pattern(65536, 0)}}, &archive, &error));
    EXPECT_NE(error.find("65535"), std::string::npos);
    // Noise does not pack into 65535 bytes.
    std::vector<uint8_t> noise(65535);
    // A fixed start value gives the same noise on each run. The middle bits are taken because the
    // low bits of such a generator repeat quickly. The unpacked size is allowed here; it is the
    // packed length that goes over the limit.
    uint32_t x = 1;
    for (uint8_t &b : noise)
        b = uint8_t((x = x * 1103515245 + 12345) >> 16);
    EXPECT_FALSE(kernel_archive_pack({{1, noise}}, &archive, &error));
    std::vector<uint8_t> cut = pack(sections);
    // One byte less leaves half of the end mark, which the reader must not accept as an end.
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(kernel_archive_unpack(cut.data(), cut.size(), &back, &error));
}

} // namespace
