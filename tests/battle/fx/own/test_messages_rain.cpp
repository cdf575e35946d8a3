// The battle message queue's timing and the rain's drop cycle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/fx/fx_world.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/own/messages.h"
#include "battle/fx/own/rain.h"
#include "battle/fx/task_pool.h"
#include "battle/rules/gauges.h"
#include "menu/game_state.h"

namespace {

// Drives the battle message queue and the rain one update at a time, without running harness
// frames. For messages, the help text hook is replaced by record_bar, so g_bar holds the ids sent
// to the bar, and updates() turns them into one value per update. For rain, the tests move the
// drops by hand and count the packets waiting in the harness by their code. The queue and the
// drops are globals, so a test first clears or initialises them.
std::vector<int> g_bar;
void record_bar(int32_t id) {
    g_bar.push_back(id);
}

class BattleMessages : public testing::Test {
  protected:
    void SetUp() override {
        fx_harness::begin();
        fx_world.set_help_text = record_bar;
        g_bar.clear();
        clear_battle_messages();
        // This option sets the show time of a message queued with a show time of 0.
        gs_set_u8(GS_OPTION_B, 8);
    }
    void TearDown() override { fx_harness::end(); }

    // The bar's text after each of n updates, and the chimes heard.
    std::vector<int> updates(int n) {
        // Emptied so that the list covers this run of updates alone.
        g_bar.clear();
        std::vector<int> shown;
        for (int i = 0; i < n; i++) {
            const size_t before = g_bar.size();
            update_battle_messages();
            // -2 stands for an update that did not touch the bar, which differs from -1, the value
            // sent when the bar has no text to show.
            shown.push_back(g_bar.size() > before ? g_bar.back() : -2);
        }
        return shown;
    }
};

int chimes(void) {
    int n = 0;
    // The whole line must match, so a chime at another pan would not count.
    for (const std::string &l : fx_harness::pending())
        n += l == "sound 727 pan 64";
    return n;
}

TEST_F(BattleMessages, DefaultShowTimeChimeAndTheQueueMovingUp) {
    queue_battle_message(40, 1, 0, 1);
    queue_battle_message(41, 3, 2, 0);
    // Shown at once with the chime for 8 / 4 + 4 = 6 frames; the freed head lets the next
    // one up, whose wait of 3 shows it on its third update; then the bar is cleared.
    EXPECT_EQ(updates(12), (std::vector<int>{40, 40, 40, 40, 40, 40, -2, -1, -1, 41, 41, -2}));
    EXPECT_EQ(chimes(), 1);
    // The thirteenth update finds the queue empty: it clears the bar, and the busy bit is down
    // afterwards.
    EXPECT_EQ(updates(1), (std::vector<int>{-1}));
    EXPECT_EQ(scene_busy & SCENE_BUSY_MESSAGE, 0u);

    // A wait of 0 wraps to 255 updates.
    queue_battle_message(42, 0, 1, 0);
    // The stored count is one less than the wait asked for, so 0 becomes 255 in eight bits. A wait
    // of 3 shows on the third update, and this one on the 256th, at index 255.
    EXPECT_EQ(battle_messages[0].wait, 255);
    std::vector<int> waited = updates(256);
    EXPECT_EQ(waited[254], -1);
    EXPECT_EQ(waited[255], 42);
    EXPECT_NE(scene_busy & SCENE_BUSY_MESSAGE, 0u);
}

TEST_F(BattleMessages, PauseHoldsTheCountsAndAFullQueueDrops) {
    queue_battle_message(7, 2, 2, 0);
    fx_harness::set_paused(1);
    // A paused update still sends -1 to the bar but leaves the count alone, so after the pause the
    // wait of 2 runs in full.
    EXPECT_EQ(updates(3), (std::vector<int>{-1, -1, -1}));
    fx_harness::set_paused(0);
    EXPECT_EQ(updates(4), (std::vector<int>{-1, 7, 7, -2}));

    clear_battle_messages();
    for (int i = 0; i < BATTLE_MESSAGE_COUNT + 1; i++)
        queue_battle_message(int16_t(100 + i), 1, 1, 0);
    // Ids run from 100, so the last slot holds 100 + 63 = 163; the message after it, 164, found no
    // room and replaced nothing.
    EXPECT_EQ(battle_messages[BATTLE_MESSAGE_COUNT - 1].text_id, 163);
}

class BattleRain : public testing::Test {
  protected:
    void SetUp() override { fx_harness::begin(); }
    void TearDown() override { fx_harness::end(); }
};

int count_code(const char *code) {
    int n = 0;
    // A match at the start of the line is required, so the same text further along does not count.
    for (const std::string &l : fx_harness::pending())
        n += l.rfind(code, 0) == 0;
    return n;
}

TEST_F(BattleRain, DropsFallSplashSevenFramesAndComeBack) {
    init_battle_rain();
    for (const rain_drop &d : battle_rain_drops) {
        EXPECT_GE(d.position.x, -8192);
        EXPECT_LT(d.position.x, 8192);
        EXPECT_LE(d.position.y, -10000);
    }
    // High enough that no other drop lands during the test, which leaves drop 0 as the one splash
    // to count.
    for (rain_drop &d : battle_rain_drops)
        d.position.y = -30000;
    // Falling 400 an update, the drop is at -10000 + 26 * 400 = 400 after the loop, just past the
    // ground at 0 and still drawn as a falling drop.
    battle_rain_drops[0].position = {10, -10000, 20, 0};
    for (int f = 0; f < 26; f++) {
        // Packets pile up until cleared, so each count needs an empty list.
        fx_harness::clear();
        update_battle_rain();
        EXPECT_EQ(count_code("packet 52"), RAIN_DROPS);
    }
    EXPECT_EQ(battle_rain_drops[0].position.y, 400);
    EXPECT_EQ(battle_rain_drops[0].state, 0);
    std::vector<int> cells;
    for (int f = 0; f < 7; f++) {
        fx_harness::clear();
        update_battle_rain();
        EXPECT_EQ(count_code("packet 2e"), 1);
        EXPECT_EQ(count_code("packet 52"), RAIN_DROPS - 1);
        // u reads 32 after the first splash update and 224 after the seventh.
        cells.push_back(battle_rain_drops[0].u - 32);
    }
    EXPECT_EQ(cells, (std::vector<int>{0, 32, 64, 96, 128, 160, 192}));
    EXPECT_EQ(battle_rain_drops[0].position.y, -2);
    fx_harness::clear();
    update_battle_rain();
    EXPECT_EQ(battle_rain_drops[0].state, 0);
    EXPECT_LE(battle_rain_drops[0].position.y, -10000);
    // The drop that came back is drawn falling in the same update, so the count is full again.
    EXPECT_EQ(count_code("packet 52"), RAIN_DROPS);

    // Paused: no move, no draw.
    const psx_svector before = battle_rain_drops[0].position;
    fx_harness::set_paused(1);
    fx_harness::clear();
    update_battle_rain();
    EXPECT_TRUE(fx_harness::pending().empty());
    EXPECT_EQ(battle_rain_drops[0].position.y, before.y);
}

} // namespace
