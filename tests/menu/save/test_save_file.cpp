// The save files: the CRC, slots and files round trips, the refusals that leave the live
// state alone, the preview build and a write that fails on a full disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "field/field.h"
#include "host/host_file.h"
#include "menu/game_state.h"
#include "menu/party.h"
#include "menu/save_file.h"
#include "save_writer.h"
#include "support/test_folder.h"

namespace {

// A file that cannot be opened reads as an empty vector, the same as an empty file, so the tests
// that index into a written file mostly assert its size first.
std::vector<uint8_t> read_all(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content, and the stream closes on return, so the bytes are on file before the
// game code opens it. A missing folder is not reported here, so the folder must exist beforehand.
void write_all(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// The save code works on globals (the live state, the slot buffer, the folder override), so each
// test starts from a fresh buffer and a known state, and hands the globals back afterwards.
class save_files : public testing::Test {
  protected:
    void SetUp() override {
        root = test_folder();
        host_set_data_root(root.c_str());
        save_folder_override = "\\save";
        save_buffer_free();
        game_state_clear();
        // The pattern repeats only after 256 bytes, because 7 is odd: 3, 10, 17 and so on. A block
        // copied from a slightly wrong offset therefore differs from the expected one, which a
        // constant fill would not show.
        for (int32_t i = 0; i < GAME_STATE_SIZE; i++)
            game_state[i] = uint8_t(i * 7 + 3);
        // The pattern also filled the party slots, so they are set again: character 1 leads and
        // 0xFF marks the other two as empty. A save builds its preview from this party.
        set_party_slot_id(0, 1);
        set_party_slot_id(1, 0xFF);
        set_party_slot_id(2, 0xFF);
    }
    void TearDown() override {
        save_buffer_free();
        save_folder_override = nullptr;
    }
    std::string path(int file) const {
        char name[32];
        snprintf(name, sizeof name, "/save/save%02d.kv3", file);
        return root + name;
    }
    // Saves the live state into a new or existing file's slot.
    int32_t save(int32_t file, int32_t slot) {
        // The file is read before the write so that its other slots are in the buffer when the
        // whole file is written back. With 1 as first argument an absent file must read as OK too,
        // which is how a new file starts. EXPECT is used because ASSERT needs a function returning
        // void.
        save_scan_files(1);
        EXPECT_EQ(save_read_file(1, file), SAVE_READ_OK);
        // The file number goes in the high nibble and the slot in the low one: file 3, slot 14 is
        // 0x3E. The result is 0 when the file was written.
        return save_write_slot(file << 4 | slot, 0, 0);
    }
    std::string root;
};

TEST(save_checksum, has_the_check_value_of_its_crc) {
    const uint8_t text[] = "123456789";
    EXPECT_EQ(save_checksum(9, text), 0xD64E);
    // This CRC starts at 0xFFFF and inverts its result, so over no bytes the two cancel out to 0.
    EXPECT_EQ(save_checksum(0, text), 0x0000);
}

TEST_F(save_files, a_saved_slot_reads_back_whole_and_new_files_hold_only_zeros) {
    // The copy is taken before the save, because saving rebuilds the preview inside the live state
    // itself.
    std::vector<uint8_t> live(game_state, game_state + GAME_STATE_SIZE);
    const std::filesystem::path cwd = std::filesystem::current_path();
    save_scan_files(0);
    EXPECT_TRUE(std::filesystem::is_directory(root + "/save"));
    EXPECT_EQ(std::filesystem::current_path(), cwd) << "the folder is made by its path";
    EXPECT_EQ(file_status[0], SAVE_FILE_ABSENT);
    ASSERT_EQ(save(0, 2), 0);

    std::vector<uint8_t> file = read_all(path(0));
    ASSERT_EQ(file.size(), size_t(SAVE_FILE_SIZE));
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 4),
              (std::vector<uint8_t>{0x71, 0x73, 0x27, 0x06}));
    // Bytes 5 to 8 hold the mask of used slots, low byte first, one bit per slot: slot 2 gives 4.
    EXPECT_EQ(file[5] | file[6] << 8 | file[7] << 16 | file[8] << 24, 1 << 2);
    for (int32_t slot : {0, 1, 3, 14}) {
        const uint8_t *s = file.data() + SAVE_HEADER_SIZE + SAVE_SLOT_SIZE * slot;
        EXPECT_TRUE(std::all_of(s, s + SAVE_SLOT_SIZE, [](uint8_t b) { return b == 0; }))
            << "slot " << slot;
    }
    // A slot is a four-byte check word followed by the game state, so the state starts at offset
    // 4. The CRC covers the state only and fills the low half of the word.
    const uint8_t *saved = file.data() + SAVE_HEADER_SIZE + 2 * SAVE_SLOT_SIZE;
    EXPECT_EQ(saved[2] | saved[3] << 8, 0) << "the check word's high half";
    EXPECT_EQ(save_checksum(GAME_STATE_SIZE, saved + 4), saved[0] | saved[1] << 8);

    // Everything but the preview the save rebuilt is the live state.
    game_state_clear();
    save_scan_files(0);
    EXPECT_EQ(file_status[0], SAVE_FILE_PRESENT);
    ASSERT_EQ(save_read_file(0, 0), SAVE_READ_OK);
    EXPECT_EQ(used_slot_mask, 1 << 2);
    EXPECT_EQ(save_slot_check(2), 1);
    EXPECT_EQ(save_slot_to_state(2), 0);
    // The comparison with the old copy starts at the characters, since the preview before them was
    // rebuilt by the save. The next check then compares the complete state with the bytes in the
    // file.
    EXPECT_TRUE(std::equal(live.begin() + GS_CHARACTERS, live.end(), game_state + GS_CHARACTERS));
    EXPECT_EQ(memcmp(game_state, saved + 4, GAME_STATE_SIZE), 0);
}

TEST_F(save_files, a_second_save_keeps_the_other_slots_of_the_file) {
    ASSERT_EQ(save(3, 0), 0);
    std::vector<uint8_t> first = read_all(path(3));
    // With the live state changed, slot 0 would no longer match its first version if the second
    // save wrote the current state there as well.
    game_state[3000] ^= 0xFF;
    ASSERT_EQ(save(3, 14), 0);
    std::vector<uint8_t> second = read_all(path(3));
    EXPECT_EQ(second[5], 1 | 0) << "bits 0";
    // Byte 6 holds the bits of slots 8 to 15, so slot 14 is its bit 6, 0x40.
    EXPECT_EQ(second[6], 0x40) << "and 14";
    EXPECT_TRUE(std::equal(first.begin() + SAVE_HEADER_SIZE,
                           first.begin() + SAVE_HEADER_SIZE + SAVE_SLOT_SIZE,
                           second.begin() + SAVE_HEADER_SIZE));
}

TEST_F(save_files, files_without_the_magic_are_refused_without_touching_the_live_state) {
    ASSERT_EQ(save(1, 0), 0);
    const std::vector<uint8_t> good = read_all(path(1));
    std::vector<uint8_t> live(game_state, game_state + GAME_STATE_SIZE);
    struct bad_case {
        const char *what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> magic = good;
    // Only the last of the four magic bytes is changed, so a comparison that stops early would
    // accept this file.
    magic[3] = 0x07;
    const bad_case cases[] = {
        {"wrong magic", magic},
        {"three bytes of it", std::vector<uint8_t>(good.begin(), good.begin() + 3)},
        {"empty", {}}};
    for (const bad_case &c : cases) {
        write_all(path(1), c.bytes);
        EXPECT_EQ(save_read_file(0, 1), SAVE_READ_BAD_FILE) << c.what;
        // A refused read leaves no slot buffer, and without one loading a slot returns -1 and the
        // live state stays as it was.
        EXPECT_EQ(slot_buffer, nullptr) << c.what;
        EXPECT_EQ(save_slot_to_state(0), -1) << c.what;
        EXPECT_EQ(memcmp(game_state, live.data(), GAME_STATE_SIZE), 0) << c.what;
    }
    // A file that does not exist gets a result of its own, distinct from one with bad content.
    EXPECT_EQ(save_read_file(0, 7), SAVE_READ_NOT_OPENED);

    std::vector<uint8_t> damaged = good;
    // One bit flips in byte 1000 of slot 0's state, past the header and the check word. The file
    // still reads as OK, as its magic is intact; only the slot's own check finds the damage.
    damaged[SAVE_HEADER_SIZE + 4 + 1000] ^= 1;
    write_all(path(1), damaged);
    ASSERT_EQ(save_read_file(0, 1), SAVE_READ_OK);
    EXPECT_EQ(save_slot_check(0), 0);
    // The slots run from 0 to 14, so 15 is out of range and counts as a slot that does not check
    // out.
    EXPECT_EQ(save_slot_check(15), 0);
}

// A file cut short by a full disk or a copy keeps its whole slots: they load, the cut one
// is refused by its check word, and a save over the file makes it whole again.
TEST_F(save_files, a_file_of_the_wrong_size_is_read_and_can_be_saved_over) {
    ASSERT_EQ(save(1, 0), 0);
    ASSERT_EQ(save(1, 1), 0);
    const std::vector<uint8_t> good = read_all(path(1));
    const std::vector<uint8_t> slot0(good.begin() + SAVE_HEADER_SIZE,
                                     good.begin() + SAVE_HEADER_SIZE + SAVE_SLOT_SIZE);
    std::vector<uint8_t> longer = good;
    longer.insert(longer.end(), 100, 0xAB);
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        // The expected result of slot 1's check. The missing last byte lies beyond slot 1 and the
        // 100 extra bytes follow the last slot, so only the cut inside slot 1 makes it fail.
        int32_t slot1_loads;
    } cases[] = {
        {"cut in slot 1",
         std::vector<uint8_t>(good.begin(), good.begin() + SAVE_HEADER_SIZE + SAVE_SLOT_SIZE + 900),
         0},
        {"a byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), 1},
        {"longer", longer, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_all(path(1), c.bytes);
        save_scan_files(1);
        ASSERT_EQ(save_read_file(1, 1), SAVE_READ_OK);
        // The mask comes from the header, so a slot cut short is still listed as used; its check
        // word alone tells that it cannot be loaded.
        EXPECT_EQ(used_slot_mask, 0x3);
        EXPECT_EQ(save_slot_check(0), 1);
        EXPECT_EQ(save_slot_check(1), c.slot1_loads);
        game_state[2500] ^= 0x5A;
        ASSERT_EQ(save_write_slot(1 << 4 | 2, 0, 0), 0);
        const std::vector<uint8_t> again = read_all(path(1));
        ASSERT_EQ(again.size(), size_t(SAVE_FILE_SIZE));
        EXPECT_TRUE(std::equal(slot0.begin(), slot0.end(), again.begin() + SAVE_HEADER_SIZE));
        // Slots 0, 1 and the new 2 give 1 + 2 + 4 = 7. Slot 1 keeps its used bit even where its
        // data was cut.
        EXPECT_EQ(again[5], 0x7);
        ASSERT_EQ(save_read_file(0, 1), SAVE_READ_OK);
        EXPECT_EQ(save_slot_check(2), 1);
    }
    // A file that holds no more than its magic has nothing in it.
    write_all(path(1), std::vector<uint8_t>(good.begin(), good.begin() + 4));
    ASSERT_EQ(save_read_file(0, 1), SAVE_READ_OK);
    // The header fields missing from the file count as zero: no used slots and position 0.
    EXPECT_EQ(used_slot_mask, 0);
    EXPECT_EQ(last_position, 0);
}

// A kill between making the new file and renaming it leaves "save0N.kv3.new" behind; the
// next save replaces it, and writes nothing through a link standing in its place.
TEST_F(save_files, a_stale_new_file_is_replaced_and_never_followed) {
    ASSERT_EQ(save(0, 0), 0);
    const std::string temp = path(0) + ".new", victim = root + "/victim";
    const std::vector<uint8_t> victim_bytes = {'k', 'e', 'e', 'p'};
    const struct {
        const char *what;
        bool link, dangling;
    } cases[] = {{"a stale file", false, false},
                 {"a link to another file", true, false},
                 {"a link to nothing", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_all(victim, victim_bytes);
        // This removes a link itself, not the file it points to, and does nothing when the name is
        // absent.
        std::filesystem::remove(temp);
        if (!c.link)
            write_all(temp, std::vector<uint8_t>(SAVE_FILE_SIZE + 50, 0xEE));
        else
            std::filesystem::create_symlink(c.dangling ? root + "/nothing" : victim, temp);
        game_state[3333] ^= 0x11;
        save_scan_files(1);
        ASSERT_EQ(save_read_file(1, 0), SAVE_READ_OK);
        ASSERT_EQ(save_write_slot(0 << 4 | 1, 0, 0), 0);
        // The status of the link itself is asked for, because a plain exists() follows links and
        // would report one that points to nothing as absent.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp)));
        EXPECT_FALSE(std::filesystem::is_symlink(path(0)));
        const std::vector<uint8_t> file = read_all(path(0));
        ASSERT_EQ(file.size(), size_t(SAVE_FILE_SIZE));
        EXPECT_EQ(memcmp(file.data() + SAVE_HEADER_SIZE + SAVE_SLOT_SIZE + 4, game_state,
                         GAME_STATE_SIZE),
                  0);
        EXPECT_EQ(read_all(victim), victim_bytes);
        EXPECT_FALSE(std::filesystem::exists(root + "/nothing"));
    }
}

TEST_F(save_files, a_write_that_fails_leaves_the_old_file_byte_for_byte) {
    ASSERT_EQ(save(0, 0), 0);
    const std::vector<uint8_t> before = read_all(path(0));
    game_state[2000] ^= 0x55;
    // A full disk: the child may write no more than 4 KiB to any file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exceeding the limit raises SIGXFSZ, which would kill the child. Ignored, it lets the
        // write fail with an error that the save code can report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // A failed write returns 1, which becomes exit status 0. _exit ends the child without
        // running the parent's exit handlers or flushing its copied output buffers a second time.
        _exit(save_write_slot(0 << 4 | 1, 0, 0) == 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure is reported";
    EXPECT_EQ(read_all(path(0)), before);
    size_t files = 0;
    for (auto &entry : std::filesystem::directory_iterator(root + "/save"))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST_F(save_files, the_writer_and_the_game_agree_on_files_and_their_crc) {
    const uint8_t text[] = "123456789";
    EXPECT_EQ(save_writer_crc(text, 9), 0xD64E);
    save_file_spec spec;
    spec.position = 0x31;
    spec.slots[0] = save_slot_make(std::vector<uint8_t>(game_state, game_state + GAME_STATE_SIZE));
    // Both slots have the same content, so only the damage requested for slot 3 can make the two
    // checks differ.
    spec.slots[3] = spec.slots[0];
    spec.damaged = 1 << 3;
    std::vector<uint8_t> file = save_file_make(spec);
    std::filesystem::create_directories(root + "/save");
    write_all(path(4), file);
    ASSERT_EQ(save_read_file(0, 4), SAVE_READ_OK);
    EXPECT_EQ(used_slot_mask, 0x9);
    EXPECT_EQ(last_position, 0x31);
    EXPECT_EQ(save_slot_check(0), 1);
    EXPECT_EQ(save_slot_check(3), 0);

    std::string dump, error;
    ASSERT_TRUE(save_file_dump(file, &dump, &error)) << error;
    EXPECT_NE(dump.find("slot 3:"), std::string::npos) << dump;
    EXPECT_NE(dump.find("CRC FAILS"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("slot 1:"), std::string::npos) << dump;
    // A file cut short is read by both as far as it goes.
    file.resize(SAVE_HEADER_SIZE + SAVE_SLOT_SIZE + 10);
    ASSERT_TRUE(save_file_dump(file, &dump, &error)) << error;
    EXPECT_NE(dump.find("file of 4359 bytes"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("slot 0: CRC FAILS"), std::string::npos) << dump;
    EXPECT_NE(dump.find("1 used slot(s) fail"), std::string::npos) << dump;
    file.resize(3);
    EXPECT_FALSE(save_file_dump(file, &dump, &error));
    EXPECT_NE(error.find("wrong magic"), std::string::npos) << error;
}

// The high nibble is the first visible slot, at most 12, and the low one the row below it, at most
// 2, so the furthest slot reached is 14. 0xD3 means 13 and 3 and becomes 12 and 2.
TEST(save_position, nibbles_are_clamped_to_the_slot_list) {
    const struct {
        uint8_t position;
        int32_t top, row;
    } cases[] = {{0x00, 0, 0},  {0x52, 5, 2},  {0xC2, 12, 2},
                 {0xD3, 12, 2}, {0xFF, 12, 2}, {0x0F, 0, 2}};
    for (const auto &c : cases) {
        int32_t top = -1, row = -1;
        save_position_rows(c.position, &top, &row);
        EXPECT_EQ(top, c.top) << int(c.position);
        EXPECT_EQ(row, c.row) << int(c.position);
    }
}

TEST(save_header, preview_follows_the_leader_and_keeps_it_for_an_empty_party) {
    game_state_clear();
    // No fixture runs for this test, so it clears the runtime records itself, separately from the
    // game state.
    memset(party_runtime, 0, sizeof party_runtime);
    set_party_slot_id(0, 0xFF);
    set_party_slot_id(1, 4);
    set_party_slot_id(2, 0xFF);
    uint8_t *rec = character_record(4);
    rec[CR_LEVEL] = 42;
    for (int32_t i = 0; i < 16; i++)
        rec[CR_NAME + i] = uint8_t(10 + i); // 12 name bytes without an end, then weapon...
    // The runtime records go by party slot, the character records by id: the leader is character 4
    // in slot 1, the first slot that is not empty.
    party_runtime[1].current_hp = 321;
    party_runtime[1].max_hp = 999;
    gs_set_money(123456);
    gs_set_play_seconds(3601);
    game_state[GS_LOCATION_NAME] = 5;
    game_state[GS_LOCATION_NAME + 1] = 0xFF;
    save_header_build();
    EXPECT_EQ(game_state[SP_LEADER_LEVEL], 42);
    EXPECT_EQ(memcmp(game_state + SP_PARTY_IDS, "\xFF\x04\xFF", 3), 0);
    for (int32_t i = 0; i < 16; i++)
        EXPECT_EQ(game_state[SP_LEADER_NAME + i], 10 + i) << i;
    EXPECT_EQ(gs_get_u16(SP_LEADER_HP), 321);
    EXPECT_EQ(gs_get_u16(SP_LEADER_MAX_HP), 999);
    EXPECT_EQ(gs_get_u32(SP_MONEY), 123456u);
    EXPECT_EQ(gs_get_u32(SP_SECONDS), 3601u);
    EXPECT_EQ(game_state[SP_LOCATION + 1], 0xFF);
    EXPECT_EQ(game_state[SP_LOCATION + 2], 0) << "nothing past the end byte";
    // The new window colours, corners 0, 2, 1, 3.
    const uint8_t colours[12] = {0, 88, 176, 0, 0, 80, 0, 0, 128, 0, 0, 32};
    EXPECT_EQ(memcmp(game_state + SP_WINDOW_COLOURS, colours, 12), 0);

    set_party_slot_id(1, 0xFF);
    // If the empty party still led the build to character 4, the preview would now show level 1
    // instead of 42. The party ids are updated all the same.
    rec[CR_LEVEL] = 1;
    save_header_build();
    EXPECT_EQ(game_state[SP_LEADER_LEVEL], 42) << "an empty party keeps the leader";
    EXPECT_EQ(game_state[SP_PARTY_IDS + 1], 0xFF);
}

} // namespace
