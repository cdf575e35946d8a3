// Effects drawn alike by the two back ends: a summon, a spell on every enemy, a limit and an
// enemy's attack, each at several frames while its module draws, taken from one run on
// Direct3D and one on the software rasteriser. The rasteriser snaps vertices to whole pixels,
// steps colours from the pixel's edge and blends through halved channels, so pixels along
// edges and in the bands of a blend differ, some by many levels; a face one back end culls
// and the other draws is a solid patch of such pixels. A pixel is apart when it and the 24
// about it all differ by more than LEVELS in some channel; a frame passes when at most
// MAX_SHARE of the battle's pixels are apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/kept_snapshots.h"
#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "e2e/spell_cast.h"

namespace {

using namespace spell_cast;

constexpr int LEVELS = 48;
constexpr double MAX_SHARE = 0.005;
// The battle above the menu.
constexpr int BATTLE_ROWS = 332;

// After the hall run: Corvin's third row (Call), down the one-column list to summon `index`,
// confirmed, then its target. The summons' own test walks the same keys on to the battle's
// end; this run stops after the frames compared, so it keeps no Attack presses after.
std::string summon_call(int index) {
    recorded_input in = hall_run(RUN_BATTLE + 1);
    in.press(KEY_DOWN, RUN_FIRST_TURN).press(KEY_DOWN, RUN_FIRST_TURN + 8);
    in.press(KEY_CONFIRM, RUN_FIRST_TURN + 16);
    int at = RUN_FIRST_TURN + 32;
    for (int i = 0; i < index; i++, at += 6)
        in.press(KEY_DOWN, at);
    in.press(KEY_CONFIRM, at + 8).press(KEY_CONFIRM, at + 24);
    return in.lines();
}

// Slot 4 after its hall run: the first limit member's first limit on its default target
// (the switch key passes the command window on to that member).
std::string first_limit(void) {
    const int window = 795 - SLOT_RUN_SHIFT;
    recorded_input in = slot_hall_run(4);
    in.press(KEY_MENU, window).press(KEY_MENU, window + 20);
    in.press(KEY_CONFIRM, window + 40).press(KEY_CONFIRM, window + 72);
    in.press(KEY_CONFIRM, window + 92);
    return in.lines();
}

// Slot 4 walked east and north into the rites' battle, whose keeper casts its first rite.
std::string rites_battle(void) {
    recorded_input in = load_slot(4);
    in.hold(KEY_LEFT, LOADED + 5, LOADED + 100).hold(KEY_UP, LOADED + 102, LOADED + 240);
    return in.lines();
}

struct effect_case {
    const char *what;
    const char *name; // of the kept snapshots
    std::string input;
    bool from_a_slot;
    std::vector<int> frames;
};

int channel_distance(uint32_t a, uint32_t b) {
    return std::max(
        {std::abs(red(a) - red(b)), std::abs(green(a) - green(b)), std::abs(blue(a) - blue(b))});
}

class EffectBackEnds : public SampleRun {
  protected:
    // The sample's save file, for the runs that load a slot (without it the title starts a
    // new game).
    void give_saves(void) {
        std::filesystem::create_directories(file("kv3/save"));
        write(file("kv3/save/save00.kv3"), read(file("kv3/sample_save00.kv3")));
    }
};

TEST_F(EffectBackEnds, TheSoftwareRasteriserDrawsTheEffectsDirect3DDraws) {
    const effect_case cases[] = {
        // The flashes falling from the sky; the creature hovering; the fireballs.
        {"summon SUMMON/GRELDON", "greldon", summon_call(7), false, {594, 704, 894}},
        // The bolt's flash over the enemies' row and its crosses.
        {"spell MAGIC/THUNDER4 on all", "thunder4", spell_run(38).lines(), false, {614, 622, 630}},
        // The first limit's blows.
        {"limit LIMIT/KANDRE", "kandre", first_limit(), true, {831, 834, 837}},
        // The keeper's first rite.
        {"enemy attack SPECIAL/KAEN", "kaen", rites_battle(), true, {536, 540, 544}},
    };
    for (const effect_case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.from_a_slot) give_saves();
        std::vector<snapshot> frames[2];
        for (int soft = 0; soft < 2; soft++) {
            if (soft)
                use_display_options("sw.cfg", SOFTWARE_RASTERISER);
            else
                use_direct3d();
            take_frames(c.input, c.frames);
            for (int f : c.frames)
                frames[soft].push_back(frame_of(c.input, f));
        }
        for (size_t i = 0; i < c.frames.size(); i++) {
            const snapshot &d3d = frames[0][i], &soft = frames[1][i];
            ASSERT_EQ(d3d.width, 640);
            ASSERT_EQ(soft.width, 640);
            std::vector<bool> far(size_t(640 * BATTLE_ROWS));
            for (int y = 0; y < BATTLE_ROWS; y++)
                for (int x = 0; x < 640; x++)
                    far[size_t(y * 640 + x)] =
                        channel_distance(d3d.at(x, y), soft.at(x, y)) > LEVELS;
            // The Direct3D frame darkened, the pixels apart white.
            snapshot marked = d3d;
            int differ = 0;
            for (int y = 0; y < BATTLE_ROWS; y++)
                for (int x = 0; x < 640; x++) {
                    bool apart = x >= 2 && x < 638 && y >= 2 && y < BATTLE_ROWS - 2;
                    for (int dy = -2; apart && dy <= 2; dy++)
                        for (int dx = -2; apart && dx <= 2; dx++)
                            apart = far[size_t((y + dy) * 640 + x + dx)];
                    differ += apart;
                    uint8_t *p = &marked.rgb[size_t(3 * (y * 640 + x))];
                    for (int k = 0; k < 3; k++)
                        p[k] = apart ? 255 : uint8_t(p[k] / 4);
                }
            const double share = double(differ) / (640.0 * BATTLE_ROWS);
            const std::string name = c.name + std::string("-") + std::to_string(c.frames[i]);
            keep_snapshot(d3d, name + "-direct3d");
            keep_snapshot(soft, name + "-software");
            keep_snapshot(marked, name + "-apart");
            EXPECT_LE(share, MAX_SHARE) << "frame " << c.frames[i];
            printf("%s frame %d: %.2f%% of the pixels apart\n", c.what, c.frames[i], 100.0 * share);
        }
    }
}

} // namespace
