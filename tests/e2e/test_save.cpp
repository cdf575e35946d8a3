// Saving and loading with the real program: the keeper on the gate opens the save screen,
// a save file 0 or 1 makes play open on the load screen, a damaged slot is refused there,
// and a save that cannot be written, or is cut short by a kill, never costs the file that
// was there before.
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "support/test_paths.h"

namespace {

constexpr size_t FILE_SIZE = 65109, SLOT_SIZE = 4340, HEADER = 9;
constexpr size_t BANK1 = GS_SCRIPT_BANKS;

// Walks north, then east to the keeper and talks; on the save screen chooses file `file`
// (0-4, along the top row), slot 2, says yes, closes the popup and leaves; Ctrl+Q at `quit`.
// The slot is written at frame 317.
std::string save_at_keeper(int file, int quit = 485) {
    recorded_input in;
    in.hold(KEY_UP, 5, 45).hold(KEY_LEFT, 50, 85).press(KEY_CONFIRM, 95);
    for (int i = 0; i < file; i++)
        in.press(KEY_RIGHT, 135 + 6 * i);
    in.press(KEY_CONFIRM, 155);
    in.press(KEY_DOWN, 265).press(KEY_DOWN, 275).press(KEY_CONFIRM, 290).press(KEY_CONFIRM, 305);
    in.press(KEY_RUN, 365).press(KEY_RUN, 385).press(KEY_RUN, 405);
    in.hold(KEY_RUN, quit, quit + 4).press(KEY_Q, quit + 1);
    return in.lines();
}

// The slot of a save file, and its game state.
std::vector<uint8_t> slot_of(const std::vector<uint8_t> &file, size_t slot) {
    if (file.size() != FILE_SIZE) return {};
    auto at = file.begin() + std::ptrdiff_t(HEADER + SLOT_SIZE * slot);
    return std::vector<uint8_t>(at, at + std::ptrdiff_t(SLOT_SIZE));
}
std::vector<uint8_t> state_of(const std::vector<uint8_t> &slot) {
    return std::vector<uint8_t>(slot.begin() + 4, slot.end());
}

uint16_t crc16(const uint8_t *p, size_t n) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; i++) {
        crc ^= uint16_t(p[i] << 8);
        for (int b = 0; b < 8; b++)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return uint16_t(~crc);
}

uint16_t state_u16_at(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t state_u32_at(const uint8_t *p) {
    return uint32_t(state_u16_at(p)) | uint32_t(state_u16_at(p + 2)) << 16;
}

// How many lines of the output begin with `start`.
int said_once(const std::string &output, const std::string &start) {
    int n = 0;
    for (size_t at = output.find(start); at != std::string::npos; at = output.find(start, at + 1))
        if (at == 0 || output[at - 1] == '\n') n++;
    return n;
}

class Save : public SampleRun {
  protected:
    std::string save_file(int n) const {
        char name[32];
        snprintf(name, sizeof name, "kv3/save/save%02d.kv3", n);
        return file(name);
    }
    void put_save_file(int n, const std::vector<uint8_t> &bytes) {
        std::filesystem::create_directories(file("kv3/save"));
        write(save_file(n), bytes);
    }
    std::vector<uint8_t> sample_file() const { return read(file("kv3/sample_save00.kv3")); }
};

TEST_F(Save, SavedAtTheKeeperThenContinuedFromTheLoadScreen) {
    // No save file: play starts in the field, whose start-up script has run.
    std::vector<uint8_t> state = play("", 30);
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state[BANK1 + 100], 1);

    play(save_at_keeper(0), 0);
    const std::vector<uint8_t> saved_file = read(save_file(0));
    ASSERT_EQ(saved_file.size(), FILE_SIZE);
    EXPECT_EQ(saved_file[4], 0x02) << "top row 0, cursor row 2";
    EXPECT_EQ(state_u32(saved_file, 5), 1u << 2);
    const std::vector<uint8_t> saved = state_of(slot_of(saved_file, 2));

    // Again: the load screen, continue, file 1, the slot the list opens on, and 90 frames
    // of the resumed field.
    recorded_input in;
    in.press(KEY_CONFIRM, 40).press(KEY_CONFIRM, 60).press(KEY_CONFIRM, 150);
    state = play(in.lines(), 240);
    ASSERT_EQ(state.size(), saved.size());
    EXPECT_EQ(saved_location(state).x, saved_location(saved).x);
    EXPECT_EQ(saved_location(state).map, saved_location(saved).map);
    EXPECT_GE(state_u32(state, GS_PLAY_SECONDS), state_u32(saved, GS_PLAY_SECONDS))
        << "the resumed game keeps its play time";
    // What changes: the clock and the field's copy of it, the map's start counter and
    // the party's derived values, which the load rebuilds.
    auto ignored = [](size_t at) {
        if (at >= GS_PLAY_SECONDS && at < GS_LOC_MODULE_WORD) return true;
        if (at >= GS_PLAY_TIME_COPY && at < GS_PLAY_TIME_COPY + 4) return true;
        if (at == BANK1 + 104 || at == size_t(GS_PARTY_FLAG)) return true;
        if (at >= size_t(GS_CHARACTERS) && at < size_t(GS_PARTY_SLOTS)) {
            const size_t field = (at - GS_CHARACTERS) % CHARACTER_RECORD_SIZE;
            return field >= CR_CURRENT_HP && field < CR_EXPERIENCE && field != CR_BASE_MAX_HP &&
                   field != CR_BASE_MAX_HP + 1 && field != CR_BASE_MAX_MP &&
                   field != CR_BASE_MAX_MP + 1;
        }
        return false;
    };
    for (size_t at = 0; at < saved.size(); at++)
        if (!ignored(at)) EXPECT_EQ(state[at], saved[at]) << "byte " << at;
}

// A newcomer's first save after the trigger line's tour: the save's "Saved." box closes by
// itself, the screen closes, the party walks on and Ctrl+Q ends play (no frame is
// presented after it).
TEST_F(Save, TheFirstSaveAfterTheTourClosesAndPlayGoesOn) {
    constexpr int T = 1100; // the tour's popup closed and the field back
    // From the tour's line, 35 steps north and east to the keeper, who is talked to at
    // K + 62.
    constexpr int K = T + 23;
    recorded_input in;
    in.hold(KEY_UP, 5, 10).press(KEY_CONFIRM, 38).press(KEY_CONFIRM, 1000);
    in.hold(KEY_UP, T, T + 35).hold(KEY_LEFT, K + 17, K + 52).press(KEY_CONFIRM, K + 62);
    in.press(KEY_CONFIRM, K + 122).press(KEY_CONFIRM, K + 257).press(KEY_CONFIRM, K + 272);
    in.press(KEY_RUN, K + 360).press(KEY_RUN, K + 380);
    in.hold(KEY_DOWN, K + 440, K + 480);
    in.hold(KEY_RUN, K + 550, K + 554).press(KEY_Q, K + 551);
    const int saved_box = K + 330, walked = K + 500, after_quit = K + 650;
    play(in.lines(), after_quit + 50,
         "HARROWMERE_SNAPSHOT_FRAME=" + std::to_string(saved_box) + "," + std::to_string(walked) +
             "," + std::to_string(after_quit) + " HARROWMERE_SNAPSHOT=" + file("shot-%d.ppm"));
    auto shot = [&](int frame) {
        return read_snapshot(file("shot-" + std::to_string(frame) + ".ppm"));
    };

    const std::vector<uint8_t> saved_file = read(save_file(0));
    ASSERT_EQ(saved_file.size(), FILE_SIZE);
    EXPECT_EQ(state_u32(saved_file, 5), 1u) << "slot 1 written";
    snapshot box = shot(saved_box);
    ASSERT_EQ(box.width, 640);
    EXPECT_GT(count(box, 260, 205, 80, 40, white), 100) << "the box is centred";
    snapshot field = shot(walked);
    ASSERT_EQ(field.width, 640);
    EXPECT_LT(count(field, 0, 0, 640, 480, fill), 640 * 480 / 2) << "the field, not the screen";
    EXPECT_EQ(shot(after_quit).width, 0) << "Ctrl+Q ended play";
}

TEST_F(Save, ADamagedSlotIsRefusedAndTheOtherLoads) {
    std::vector<uint8_t> bytes = sample_file();
    ASSERT_EQ(bytes.size(), FILE_SIZE);
    bytes[HEADER + 4 + 1500] ^= 0x01; // slot 0's record, after its check word was made
    put_save_file(0, bytes);

    // Continue, file 1, slot 0 (refused, its popup times out), then slot 1.
    recorded_input in;
    in.press(KEY_CONFIRM, 40).press(KEY_CONFIRM, 60).press(KEY_CONFIRM, 130);
    in.press(KEY_DOWN, 200).press(KEY_CONFIRM, 215);
    write_text(file("play.txt"), in.lines());
    game_run r = run(330, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_DEBUG=1 HARROWMERE_INPUT=" +
                              file("play.txt") + " HARROWMERE_STATE_OUT=" + file("play.state"));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("Save slot 0 refused: its CRC does not match"), std::string::npos)
        << r.output;
    std::vector<uint8_t> state = read(file("play.state"));
    ASSERT_EQ(state.size(), size_t(GAME_STATE_SIZE));
    EXPECT_EQ(state_u32(state, GS_MONEY), 7777u) << "slot 1 was loaded";
    EXPECT_EQ(state[GS_OPTION_A], 200) << "with its own options";
    EXPECT_EQ(saved_location(state).x, 181);
}

// A file cut short still holds its whole slots: the save screen lists it, asks the same
// question, and the save makes the file whole again with the slots it had.
TEST_F(Save, AFileCutShortIsSavedOverAfterTheQuestion) {
    const std::vector<uint8_t> before = sample_file();
    ASSERT_EQ(before.size(), FILE_SIZE);
    put_save_file(2,
                  std::vector<uint8_t>(before.begin(), before.begin() + HEADER + SLOT_SIZE + 900));
    write_text(file("play.txt"), save_at_keeper(2));
    game_run r =
        run(0, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_DEBUG=1 HARROWMERE_INPUT=" + file("play.txt"));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("save02.kv3 IS SHORTER THAN 65109 BYTES"), std::string::npos)
        << r.output;
    const std::vector<uint8_t> after = read(save_file(2));
    ASSERT_EQ(after.size(), FILE_SIZE);
    EXPECT_EQ(slot_of(after, 0), slot_of(before, 0)) << "the whole slot is kept";
    EXPECT_EQ(state_u32(after, 5), state_u32(before, 5) | 4u);
    const std::vector<uint8_t> slot = slot_of(after, 2);
    EXPECT_EQ(state_u32(slot, 0), crc16(slot.data() + 4, SLOT_SIZE - 4));
}

// The load rebuilds the party's statistics, which raise a maximum HP below 10 to 10 and cut
// the current HP to it; a character outside the party keeps the HP its record holds.
TEST_F(Save, ALoadedSlotKeepsTheHpOfCharactersOutsideTheParty) {
    std::vector<uint8_t> bytes = sample_file();
    ASSERT_EQ(bytes.size(), FILE_SIZE);
    uint8_t *slot = bytes.data() + HEADER;
    uint8_t *state = slot + 4;
    const uint8_t member = state[GS_PARTY_SLOTS];
    ASSERT_LT(member, 9);
    int outside = -1;
    for (int id = 0; id < 9 && outside < 0; id++)
        if (id != state[GS_PARTY_SLOTS] && id != state[GS_PARTY_SLOTS + 1] &&
            id != state[GS_PARTY_SLOTS + 2] && id != 6 && id != 7)
            outside = id;
    for (int id : {int(member), outside}) {
        uint8_t *record = state + GS_CHARACTERS + CHARACTER_RECORD_SIZE * id;
        record[CR_BASE_MAX_HP] = record[CR_BASE_MAX_HP + 1] = 0;
        record[CR_CURRENT_HP] = 310 & 0xFF;
        record[CR_CURRENT_HP + 1] = 310 >> 8;
    }
    const uint16_t crc = crc16(state, SLOT_SIZE - 4);
    slot[0] = uint8_t(crc);
    slot[1] = uint8_t(crc >> 8);
    put_save_file(0, bytes);
    recorded_input in;
    in.press(KEY_CONFIRM, 40).press(KEY_CONFIRM, 60).press(KEY_CONFIRM, 130);
    const std::vector<uint8_t> after = play(in.lines(), 240);
    ASSERT_EQ(after.size(), size_t(GAME_STATE_SIZE));
    auto hp = [&](int id) {
        return state_u16(after, size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * id + CR_CURRENT_HP));
    };
    EXPECT_EQ(hp(member), 10) << "a member's HP is cut to the rebuilt maximum";
    EXPECT_EQ(hp(outside), 310) << "character " << outside;
}

TEST_F(Save, NewGameOnTheLoadScreenStartsTheDemonstration) {
    put_save_file(1, sample_file());
    recorded_input in;
    in.press(KEY_UP, 30).press(KEY_CONFIRM, 40);
    std::vector<uint8_t> state = play(in.lines(), 120);
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state[BANK1 + 100], 1) << "the gate started";
    EXPECT_EQ(state_u32(state, GS_MONEY), 2500u);
}

TEST_F(Save, ASaveOnAFullDiskFailsAndKeepsTheEarlierFile) {
    const std::vector<uint8_t> before = sample_file();
    put_save_file(2, before);
    // No file the program writes may pass 20 KiB: the state out fits, a save file does not.
    // The signal a write past the limit raises keeps its default action, which the
    // program itself must set aside.
    write_text(file("play.txt"), save_at_keeper(2));
    std::string command =
        "sh -c \"ulimit -f 40; exec env -u HARROWMERE_DEBUG HARROWMERE_FIXED_CLOCK=17"
        " HARROWMERE_INPUT=" +
        file("play.txt") + " " + base_environment() + " " + hang_guard() + " " +
        std::string(HM_PROGRAM_PATH) + "\"";
    std::string output;
    EXPECT_EQ(run_command(command, &output), 0) << output;
    // Said without the debug output: the screen shows only "Could not save.".
    EXPECT_EQ(said_once(output, "Cannot write the save file " + save_file(2) + " ("), 1) << output;
    EXPECT_EQ(read(save_file(2)), before) << "byte for byte";
}

// As root no folder is read-only and no tmpfs can be mounted here; a folder where the
// save's new file would go refuses its creation the same way.
TEST_F(Save, ASaveWhoseNewFileCannotBeMadeFailsAndKeepsTheEarlierFile) {
    const std::vector<uint8_t> before = sample_file();
    put_save_file(2, before);
    std::filesystem::create_directories(save_file(2) + ".new/blocked");
    write_text(file("play.txt"), save_at_keeper(2));
    game_run r = run(0, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_INPUT=" + file("play.txt"));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(said_once(r.output, "Cannot write the save file " + save_file(2) + " ("), 1)
        << r.output;
    EXPECT_NE(r.output.find("cannot create the new file"), std::string::npos) << r.output;
    EXPECT_EQ(read(save_file(2)), before) << "byte for byte";
}

TEST_F(Save, AKilledSaveLeavesOneOfTheTwoWholeFiles) {
    const std::vector<uint8_t> before = sample_file();
    put_save_file(2, before);
    const std::string input = save_at_keeper(2);
    write_text(file("play.txt"), input);
    const std::string environment =
        "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_FRAMES=345 HARROWMERE_INPUT=" + file("play.txt") +
        " " + base_environment();
    // An uncut run first: how long it takes, and that it saves.
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(
        run_command("env " + environment + " " + hang_guard() + " " + std::string(HM_PROGRAM_PATH)),
        0);
    const double whole =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_NE(read(save_file(2)), before);

    // A whole file: the earlier one, or one with slot 2 added and the others as they were.
    auto whole_version = [&](const std::vector<uint8_t> &f) {
        if (f == before) return true;
        if (f.size() != FILE_SIZE || memcmp(f.data(), before.data(), 4) != 0) return false;
        if (state_u32(f, 5) != (state_u32(before, 5) | 4u)) return false;
        for (size_t s = 0; s < 15; s++)
            if (s != 2 && slot_of(f, s) != slot_of(before, s)) return false;
        const std::vector<uint8_t> slot = slot_of(f, 2);
        return state_u32(slot, 0) == crc16(slot.data() + 4, SLOT_SIZE - 4);
    };
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> moment(0.4 * whole, 1.05 * whole);
    int saved = 0;
    for (int run = 0; run < 20; run++) {
        put_save_file(2, before);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl("/bin/sh", "sh", "-c",
                  ("exec env " + environment + " " + std::string(HM_PROGRAM_PATH)).c_str(),
                  (char *)nullptr);
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::vector<uint8_t> after = read(save_file(2));
        EXPECT_TRUE(whole_version(after)) << "run " << run << ": " << after.size() << " bytes";
        saved += after != before;
    }
    std::cout << saved << " of 20 killed runs had saved\n";
}

// The merchant south-east of the start: buy, the first entry (a remedy at 50), one more,
// confirm, then out of the shop and Ctrl+Q.
TEST_F(Save, TheMerchantSellsTwoRemedies) {
    recorded_input in;
    in.hold(KEY_DOWN, 5, 45).hold(KEY_LEFT, 50, 85).press(KEY_CONFIRM, 95);
    in.press(KEY_CONFIRM, 150)
        .press(KEY_CONFIRM, 165)
        .press(KEY_RIGHT, 172)
        .press(KEY_CONFIRM, 180);
    in.press(KEY_RUN, 195).press(KEY_RUN, 210);
    in.hold(KEY_RUN, 280, 284).press(KEY_Q, 281);
    std::vector<uint8_t> state = play(in.lines(), 0);
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state_u32(state, GS_MONEY), 2400u);
    EXPECT_EQ(state_u16(state, GS_INVENTORY), 0 | 14 << 9) << "12 held, 2 bought";
}

// The scribe above the villager names the first character: two deletes, the grid's
// first glyph, then start and confirm end the entry.
TEST_F(Save, TheScribeRenamesTheFirstCharacter) {
    constexpr int KEY_START = 0xD2;
    recorded_input in;
    in.hold(KEY_UP, 5, 25).hold(KEY_RIGHT, 50, 85).press(KEY_CONFIRM, 95);
    in.press(KEY_RUN, 155).press(KEY_RUN, 165).press(KEY_CONFIRM, 175);
    in.press(KEY_START, 185).press(KEY_CONFIRM, 195);
    in.hold(KEY_RUN, 300, 304).press(KEY_Q, 301);
    std::vector<uint8_t> state = play(in.lines(), 0);
    ASSERT_FALSE(state.empty());
    const uint8_t *name = state.data() + GS_CHARACTERS + CR_NAME;
    EXPECT_EQ(std::vector<uint8_t>(name, name + 4), (std::vector<uint8_t>{33, 82, 33, 0xFF}))
        << "Aren became ArA";
}

// The merchant buys back two of the twelve remedies at half their price of 50; item 6,
// whose record forbids its sale, is refused and stays.
TEST_F(Save, TheMerchantBuysBackRemediesButNotWhatCannotBeSold) {
    recorded_input in;
    in.hold(KEY_DOWN, 5, 45).hold(KEY_LEFT, 50, 85).press(KEY_CONFIRM, 95);
    in.press(KEY_RIGHT, 150).press(KEY_CONFIRM, 158); // sell
    in.press(KEY_CONFIRM, 168);                       // items
    in.press(KEY_CONFIRM, 178);                       // the remedies
    in.press(KEY_RIGHT, 200).press(KEY_CONFIRM, 210); // two of them
    in.press(KEY_DOWN, 220).press(KEY_DOWN, 228).press(KEY_DOWN, 236);
    // Item 6: refused, so the second confirm, which would sell one, finds no quantity.
    in.press(KEY_CONFIRM, 246).press(KEY_CONFIRM, 264);
    in.press(KEY_RUN, 274).press(KEY_RUN, 284).press(KEY_RUN, 294);
    in.hold(KEY_RUN, 360, 364).press(KEY_Q, 361);
    std::vector<uint8_t> state = play(in.lines(), 0);
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state_u32(state, GS_MONEY), 2550u);
    EXPECT_EQ(state_u16(state, GS_INVENTORY), 0 | 10 << 9) << "10 of 12 left";
    EXPECT_EQ(state_u16(state, GS_INVENTORY + 2 * 6), 6 | 1 << 9) << "item 6 kept";
}

// Talked to a second time, the scribe names the second character, typed on the keyboard,
// who joins: at least at the others' average level with the experience for it, and HP and
// MP full.
TEST_F(Save, TheScribesSecondNameJoinsTheSecondCharacter) {
    constexpr int KEY_START = 0xD2;
    auto talks = [](int times) {
        recorded_input in;
        in.hold(KEY_UP, 5, 25).hold(KEY_RIGHT, 50, 85).press(KEY_CONFIRM, 95);
        in.press(KEY_START, 155).press(KEY_CONFIRM, 165);
        if (times == 2) {
            // The second name: the B key and Enter add a b, with Shift a B; then end it.
            constexpr int KEY_B = 0x30;
            in.press(KEY_CONFIRM, 300).press(KEY_B, 350).press(KEY_CONFIRM, 356);
            in.hold(KEY_MENU, 362, 372).press(KEY_B, 366).press(KEY_CONFIRM, 376);
            in.press(KEY_START, 385).press(KEY_CONFIRM, 395);
        }
        in.hold(KEY_RUN, 500, 504).press(KEY_Q, 501);
        return in.lines();
    };
    const std::vector<uint8_t> once = play(talks(1), 0);
    const std::vector<uint8_t> twice = play(talks(2), 0);
    ASSERT_FALSE(once.empty());
    ASSERT_FALSE(twice.empty());
    auto record = [](const std::vector<uint8_t> &state, int r) {
        return state.data() + GS_CHARACTERS + CHARACTER_RECORD_SIZE * r;
    };
    const uint8_t *before = record(once, 1), *after = record(twice, 1);
    std::vector<uint8_t> name;
    for (int i = 0; i < CR_NAME_SIZE && before[CR_NAME + i] != 0xFF; i++)
        name.push_back(before[CR_NAME + i]);
    name.push_back('b' - 32);
    name.push_back('B' - 32);
    name.push_back(0xFF);
    EXPECT_EQ(std::vector<uint8_t>(after + CR_NAME, after + CR_NAME + name.size()), name)
        << "its name with the two typed glyphs";
    int sum = 0, count = 0;
    const uint16_t available = state_u16(twice, GS_PARTY_MASK);
    for (int r = 0; r < 9; r++)
        if (r != 1 && (available >> r & 1)) {
            sum += record(twice, r)[CR_LEVEL];
            count++;
        }
    ASSERT_GT(count, 0);
    EXPECT_GE(after[CR_LEVEL], sum / count);
    // Experience she already has counts towards the joining level.
    EXPECT_GE(state_u32_at(after + CR_EXPERIENCE), state_u32_at(before + CR_EXPERIENCE));
    // Full: the maxima her orbs give her.
    EXPECT_EQ(state_u16_at(after + CR_CURRENT_HP), state_u16_at(after + CR_MAX_HP));
    EXPECT_EQ(state_u16_at(after + CR_CURRENT_MP), state_u16_at(after + CR_MAX_MP));
    EXPECT_EQ(memcmp(record(once, 0), record(twice, 0), CHARACTER_RECORD_SIZE), 0)
        << "the first character is not touched again";
}

} // namespace
