// The hall's battle fought by hand with the spells that have an all-target form: Corvin,
// ready first, casts each from his all-magic orb on every enemy at once, and the battle
// plays the spell's all-target module. A frame during the effect shows the module's forms
// (pixels in its folder's colours where the same frame of a battle fought by Attack shows
// none), the spell is paid for, the battle is won and two runs of the same input repeat
// byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/spell_cast.h"
#include "menu/game_state.h"

namespace {

using namespace spell_cast;

// Corvin's spell, aimed by frame 524 after the hall run, plays after the moth's Wing: its
// effect's first frame.
constexpr int EFFECT_START = 589;

// A spell cast on all enemies, its module's folder, a frame of the battle while the module
// draws its forms over the targets, and the run's bound. One row a spell.
struct all_target_row {
    int spell;
    const char *folder;
    int frame;
    int over; // the party is back in the field by then, its state as it stays
};
const all_target_row ROWS[] = {
    // The sphere above the targets' centre among its cells, before the hit at 69.
    {44, "MAGIC/GRAV5", EFFECT_START + 65, 1244},
    // The blob at the targets' centre, swelling since frame 5, and its bubbles.
    {41, "MAGIC/BIO4", EFFECT_START + 20, 1294},
    // The bowl grown out of the targets' centre since frame 32, over its floor ring (by
    // frame 45 its additive layers fill the upright view and burn it white).
    {29, "magic/durma3", EFFECT_START + 41, 1214},
};

class MagicOnAllEnemies : public SampleRun {};

// The battle's rows above the menu.
constexpr int BATTLE_ROWS = 332;

// The spells' MP costs, as the sample's kernel gives each attack record.
int spell_cost(int spell) {
    return 4 + spell * 3 % 40;
}

TEST_F(MagicOnAllEnemies, EachSpellPlaysItsAllTargetFormOverTheEnemies) {
    std::vector<int> frames;
    for (const all_target_row &r : ROWS)
        frames.push_back(r.frame);
    const std::string plain = attack_run().lines();
    take_frames(plain, frames);
    const std::vector<uint8_t> before = play(hall_run(RUN_BATTLE).lines(), 600 - RUN_SHIFT);
    ASSERT_FALSE(before.empty());
    const size_t mp = size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * 2 + CR_CURRENT_MP);
    for (const all_target_row &r : ROWS) {
        SCOPED_TRACE(std::string("spell ") + std::to_string(r.spell) + " " + r.folder);
        const std::string cast = spell_run(r.spell).lines();
        // Two runs of the whole battle, each writing the effect's frame on its way.
        std::vector<uint8_t> states[2];
        snapshot shown[2];
        for (int k = 0; k < 2; k++) {
            const std::string name = "cast-" + std::to_string(k) + ".ppm";
            states[k] = play(cast, r.over, snapshot_at(r.frame, name));
            shown[k] = read_snapshot(file(name));
        }
        ASSERT_EQ(shown[0].height, 480);
        const snapshot without = frame_of(plain, r.frame);
        ASSERT_EQ(without.height, 480);
        const int hue = folder_hue(r.folder);
        int forms = 0;
        for (int y = 0; y < BATTLE_ROWS; y++)
            for (int x = 0; x < 640; x++)
                if (folder_coloured(shown[0].at(x, y), hue) &&
                    !folder_coloured(without.at(x, y), hue))
                    forms++;
        EXPECT_GT(forms, 200) << "frame " << r.frame;
        EXPECT_TRUE(shown[0].rgb == shown[1].rgb) << "the frame repeats";
        EXPECT_TRUE(states[0] == states[1]) << "the saved state repeats";
        const std::vector<uint8_t> &after = states[0];
        ASSERT_FALSE(after.empty());
        // The spell is paid for once (the rest of the battle is fought by Attack), and the
        // battle is won: its coins are in the purse and the field is back.
        EXPECT_EQ(state_u16(after, mp), state_u16(before, mp) - spell_cost(r.spell));
        EXPECT_GT(state_u32(after, GS_MONEY), state_u32(before, GS_MONEY));
        EXPECT_EQ(saved_location(after).map, saved_location(before).map) << "the field is back";
    }
}

} // namespace
