// The enemy attacks and the party's attack items met in a battle fought by hand: save slot 4
// of the sample save file carries the items; the player walks east along the start row and
// north over the terrace's line into the rites' battle, where the Rite Keeper casts its ten
// rites in turn, each playing one monster-magic row. The first three command windows, as their
// members' turns come, use the items of rows 9, 13 (on the Keeper) and 21; then the party
// strikes until the battle is won. A frame of each effect shows its textures over the battle
// (pixels of its folder's colours that the hall's battle, fought on the same stage by Attack,
// shows nowhere), and the saved state shows the rites' blows on every member and each item
// spent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "e2e/spell_cast.h"
#include "menu/game_state.h"

namespace {

// The slot loaded; the field is back at LOADED.
constexpr int SLOT = 4;
using spell_cast::LOADED;
// The three command windows open by these frames; the Keeper has cast every rite by the
// last and the party's blows, from STRIKES until STRIKES_END, then win the battle, the party
// back in the field by BATTLE_OVER, its state as it stays.
constexpr int FIRST_WINDOW = 650, SECOND_WINDOW = 900, THIRD_WINDOW = 1170;
constexpr int STRIKES = 1700, STRIKES_END = 2600, BATTLE_OVER = 2620;
// The items' places in the battle's item list (the slot's inventory order) and their codes:
// the reach items that play item rows 9, 13 and 21.
struct item_use {
    int window;
    int place;
    int code;
    int side_key; // moves the target cursor off its default; 0 keeps it
};
const item_use ITEMS[] = {
    {FIRST_WINDOW, 19, 71, 0}, {SECOND_WINDOW, 22, 74, KEY_UP}, {THIRD_WINDOW, 24, 76, 0}};

// The command window's fourth row (Use), the item `place` rows down, then its target.
void use_item(recorded_input &in, const item_use &use) {
    const int at = use.window;
    in.press(KEY_DOWN, at).press(KEY_DOWN, at + 6).press(KEY_DOWN, at + 12);
    in.press(KEY_CONFIRM, at + 24);
    for (int i = 0; i < use.place; i++)
        in.press(KEY_DOWN, at + 50 + 6 * i);
    const int chosen = at + 50 + 6 * use.place + 10;
    in.press(KEY_CONFIRM, chosen);
    if (use.side_key) in.press(use.side_key, chosen + 12);
    in.press(KEY_CONFIRM, chosen + 20);
}

std::string rites_walk(void) {
    recorded_input in = spell_cast::load_slot(SLOT);
    // The pad's left walks east: to the terrace's east end, then north over the line.
    in.hold(KEY_LEFT, LOADED + 5, LOADED + 100).hold(KEY_UP, LOADED + 102, LOADED + 240);
    for (const item_use &use : ITEMS)
        use_item(in, use);
    for (int f = STRIKES; f < STRIKES_END; f += 20)
        in.press(KEY_CONFIRM, f);
    return in.lines();
}

// One effect met in the run: what plays it, its module's folder and frames while it plays,
// one of which must show it.
struct effect_seen {
    const char *what;
    const char *folder;
    std::vector<int> frames;
    // The fewest pixels of its colours its best frame shows: above what the same frames show
    // when the module's files are gone (a few hundred; HAKAI's burst leaves some 4700 of the
    // hit's flash and its own untextured forms).
    int shown = 1000;
};

// The rites come round every hundred frames or so, each turn lasting as long as its name
// stays in the message bar, the items' effects between them as their users' turns come.
const effect_seen EFFECTS[] = {
    {"monster magic 1", "SPECIAL/KAEN", {536, 540, 544}},
    {"monster magic 5", "SPECIAL/REZA2", {612, 616, 620}},
    {"monster magic 6", "SPECIAL/MIZU", {698, 702, 706}},
    {"monster magic 7", "SPECIAL/TANE", {784, 788, 792}},
    {"item 9", "SPECIAL/KEMU1", {856, 860, 864}},
    {"monster magic 13", "special/sander", {904, 908, 912}},
    {"monster magic 27", "SPECIAL/BAKYU", {1012, 1016, 1020}},
    {"monster magic 31", "SPECIAL/HARI", {1150, 1154, 1158}},
    {"item 13", "SPECIAL/HAKAI", {1156, 1160, 1164}, 10000},
    {"monster magic 64", "SPECIAL/KEMU1", {1196, 1200, 1204}},
    {"monster magic 67", "SPECIAL/JIBAKU2", {1288, 1292, 1296}},
    {"item 21", "special/renbaku", {1396, 1400, 1404}},
    {"monster magic 122", "SPECIAL/DOKUFUKI", {1412, 1416, 1420}},
};

// The hall's battle fought by Attack, reached by the hall run, frames over its whole fight:
// the stage, the figures and the moth's wings in every light and camera they take there.
std::string plain_run(void) {
    return spell_cast::attack_run().lines();
}
std::vector<int> plain_frames(void) {
    std::vector<int> frames;
    for (int f = 610; f <= 1150; f += 60)
        frames.push_back(f - spell_cast::RUN_SHIFT);
    return frames;
}

// The battle above the menu, below the message bar: where the effects draw.
constexpr int FIELD_TOP = 64, FIELD_BOTTOM = 336;

// Pixels of the folder's colours whose colour none of the plain frames shows.
int unseen_pixels(const snapshot &with, const std::vector<bool> &seen, int hue) {
    int n = 0;
    for (int y = FIELD_TOP; y < FIELD_BOTTOM; y++)
        for (int x = 0; x < 640; x++) {
            const uint32_t c = with.at(x, y);
            if (!seen[c] && spell_cast::folder_coloured(c, hue)) n++;
        }
    return n;
}

size_t member_field(int character, int field) {
    return size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * character + field);
}
int member_hp(const std::vector<uint8_t> &state, int character) {
    return state_u16(state, member_field(character, CR_CURRENT_HP));
}
uint32_t member_u32(const std::vector<uint8_t> &state, int character, int field) {
    return state_u32(state, member_field(character, field));
}
// The inventory entry of an item code, -1 when it has none; how many it holds.
int inventory_place(const std::vector<uint8_t> &state, int code) {
    for (int i = 0; i < INVENTORY_COUNT; i++) {
        const uint16_t entry = state_u16(state, size_t(GS_INVENTORY + 2 * i));
        if (entry != 0xFFFF && (entry & 0x1FF) == code) return i;
    }
    return -1;
}
int item_count(const std::vector<uint8_t> &state, int code) {
    const int i = inventory_place(state, code);
    return i < 0 ? 0 : state_u16(state, size_t(GS_INVENTORY + 2 * i)) >> 9;
}

class EnemyAttacks : public SampleRun {
  protected:
    void SetUp() override {
        SampleRun::SetUp();
        std::filesystem::create_directories(file("kv3/save"));
        write(file("kv3/save/save00.kv3"), read(file("kv3/sample_save00.kv3")));
    }
    // The state slot 4 starts from, as the save file holds it.
    std::vector<uint8_t> slot_state(void) {
        const std::vector<uint8_t> saves = read(file("kv3/sample_save00.kv3"));
        const size_t slot_size = 4 + GAME_STATE_SIZE;
        if (saves.size() < 15 * slot_size) return {};
        const auto at = saves.begin() + long(saves.size() - 15 * slot_size + SLOT * slot_size + 4);
        return std::vector<uint8_t>(at, at + GAME_STATE_SIZE);
    }
};

TEST_F(EnemyAttacks, EveryRiteAndItemShowsItsEffectAndLands) {
    const std::string plain = plain_run();
    const std::vector<int> plain_at = plain_frames();
    take_frames(plain, plain_at);
    std::vector<bool> seen(1u << 24);
    for (int f : plain_at) {
        const snapshot s = frame_of(plain, f);
        ASSERT_EQ(s.width, 640) << "plain frame " << f;
        for (int y = FIELD_TOP; y < FIELD_BOTTOM; y++)
            for (int x = 0; x < 640; x++)
                seen[s.at(x, y)] = true;
    }

    std::vector<int> frames;
    for (const effect_seen &e : EFFECTS)
        frames.insert(frames.end(), e.frames.begin(), e.frames.end());
    const std::string input = rites_walk();
    const std::vector<uint8_t> before = slot_state();
    const std::vector<uint8_t> after = take_frames(input, frames, BATTLE_OVER);
    ASSERT_EQ(before.size(), size_t(GAME_STATE_SIZE));
    ASSERT_FALSE(after.empty());
    for (const item_use &use : ITEMS)
        ASSERT_EQ(inventory_place(before, use.code), use.place)
            << "item " << use.code << " moved in the slot's inventory: the walk picks another";

    for (const effect_seen &e : EFFECTS) {
        SCOPED_TRACE(std::string(e.what) + " (" + e.folder + ")");
        int best = 0, at = 0;
        for (int f : e.frames) {
            const snapshot shot = frame_of(input, f);
            ASSERT_EQ(shot.width, 640) << "frame " << f;
            const int n = unseen_pixels(shot, seen, spell_cast::folder_hue(e.folder));
            if (n > best) best = n, at = f;
        }
        EXPECT_GT(best, e.shown) << "at its best at frame " << at;
    }

    // The battle is won (every member shares the Keeper's experience) and the field is back.
    EXPECT_EQ(state_u16(after, GS_BATTLE_COUNT), state_u16(before, GS_BATTLE_COUNT) + 1);
    EXPECT_EQ(saved_location(after).map, saved_location(before).map);
    // The rites' blows fell on every member, and none was felled by them.
    for (int c = 0; c < 3; c++) {
        SCOPED_TRACE("character " + std::to_string(c));
        EXPECT_GT(member_u32(after, c, CR_EXPERIENCE), member_u32(before, c, CR_EXPERIENCE));
        EXPECT_LT(member_hp(after, c), member_hp(before, c));
        EXPECT_GT(member_hp(after, c), 0);
    }
    // Each item spent once; the reach items beside them kept.
    for (const item_use &use : ITEMS) {
        EXPECT_EQ(item_count(after, use.code), item_count(before, use.code) - 1)
            << "item " << use.code;
        EXPECT_EQ(item_count(after, use.code + 1), item_count(before, use.code + 1))
            << "item " << use.code + 1;
    }
}

// The fixed clock repeats the run to the byte: its saved state and frames of its effects.
TEST_F(EnemyAttacks, TheRunRepeatsByteForByte) {
    const std::string input = rites_walk();
    const std::vector<int> frames = {864, 1252};
    const std::vector<uint8_t> a = take_frames(input, frames, BATTLE_OVER);
    std::vector<snapshot> first;
    for (int f : frames)
        first.push_back(frame_of(input, f));
    const std::vector<uint8_t> b = take_frames(input, frames, BATTLE_OVER);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    for (size_t i = 0; i < frames.size(); i++) {
        ASSERT_EQ(first[i].width, 640);
        EXPECT_EQ(first[i].rgb, frame_of(input, frames[i]).rgb) << "frame " << frames[i];
    }
}

} // namespace
