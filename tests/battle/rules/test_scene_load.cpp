// Loading the battle scene from demo.bin.
#include <algorithm>
#include <cstring>

#include "battle/init/battle_records.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/logic.h"
#include "battle/rules/scene_load.h"
#include "bytes/bytes.h"
#include "scene_fixture.h"
#include "support/capture.h"

namespace {

// Loads battle scenes from an archive the test writes itself and reads the outcome back from the
// battle's globals. A test edits the `scenes` table, lets write_archive turn it into a file, then
// calls load_battle_scene with a battle id and checks battle_scene, scene_enemy_records and the
// flags. Those globals outlive a test, so battle_flags and scene_load_state go back to zero before
// each one. A null callback finishes the load in one call, while a real one spreads it over
// several.
class scene_load : public scene_fixture {
  protected:
    void SetUp() override {
        scene_fixture::SetUp();
        battle_flags = 0;
        scene_load_state = 0;
    }
};

TEST_F(scene_load, battle_ids_choose_scene_and_formation) {
    write_archive();
    struct {
        int id, scene, formation;
    } cases[] = {{492, 0, 0}, {493, 0, 1}, {499, 1, 3}, {515, 5, 3}};
    // Battle ids count from 492 with four formations to a scene: 499 - 492 = 7, so scene 7 / 4 = 1
    // and formation 7 % 4 = 3. 515 gives 23, scene 5 and formation 3.
    for (const auto &c : cases) {
        EXPECT_EQ(load_battle_scene(c.id, nullptr), 1);
        EXPECT_EQ(scene_loaded, 1);
        EXPECT_EQ(scene_load_failed, 0) << c.id;
        EXPECT_EQ(battle_scene.enemy_ids[0], 100 + c.scene) << c.id;
        EXPECT_EQ(battle_scene.setup.stage_id, 10 * c.scene + c.formation) << c.id;
        EXPECT_EQ(battle_scene.formation[0].z, c.formation * 100 - 150) << c.id;
        EXPECT_EQ(le32(scene_enemy_records + ENEMY_HP), uint32_t(1000 + c.scene));
    }
    EXPECT_EQ(find_scene_block(122), 0);
    EXPECT_EQ(find_scene_block(200), 1);
}

TEST_F(scene_load, an_id_outside_the_range_is_clamped_after_an_error_line) {
    write_archive();
    std::string log = capture_debug([] { load_battle_scene(40, nullptr); });
    EXPECT_NE(log.find("BATTLE ID 40"), std::string::npos) << log;
    EXPECT_EQ(battle_scene.setup.stage_id, 0); // battle 492
    // Too high an id drops to 515, scene 5 and formation 3, hence stage 10 * 5 + 3 = 53. The
    // capture only keeps the error line out of the test's output.
    capture_debug([] { load_battle_scene(9000, nullptr); });
    EXPECT_EQ(battle_scene.setup.stage_id, 53); // battle 515
}

TEST_F(scene_load, a_missing_or_bad_archive_gives_an_empty_scene_and_one_line) {
    // No file, a block too short for the scene's word, a word pointing past the block, and
    // a member cut short.
    std::vector<std::vector<uint8_t>> files;
    // An empty entry holds index 0 for the missing file, which the loop removes instead of
    // writing.
    files.push_back({});
    files.push_back({1, 0, 0, 0});
    // Fills `archive`, which the two damaged copies below start from.
    write_archive();
    std::vector<uint8_t> far = archive;
    put_le32(far.data(), 5000);
    files.push_back(far);
    std::vector<uint8_t> cut(archive.begin(), archive.begin() + 60);
    files.push_back(cut);
    for (size_t i = 0; i < files.size(); i++) {
        if (i == 0)
            std::filesystem::remove(dir + "/battle/demo.bin");
        else
            write_file(files[i]);
        // A failed load raises bit 8, so without this reset the escape check would pass from the
        // second round on whatever the load did.
        battle_flags = 0;
        std::string log = capture_debug([] { load_battle_scene(492, nullptr); });
        EXPECT_EQ(scene_load_failed, 1) << i;
        // Loaded and failed are separate answers: a failed load still counts as finished, with the
        // empty scene in place.
        EXPECT_EQ(scene_loaded, 1) << i;
        EXPECT_NE(log.find("ERROR: BATTLE 492"), std::string::npos) << i << log;
        // One line of the battle's (the file layer names a missing file itself).
        EXPECT_EQ(log.find("ERROR: BATTLE 492"), log.rfind("ERROR: BATTLE 492")) << i << log;
        for (const formation_placement &p : battle_scene.formation)
            EXPECT_EQ(p.enemy_id, -1);
        EXPECT_EQ(battle_scene.enemy_ids[0], 0xFFFF);
        EXPECT_TRUE(battle_flags & 8) << "no escape from an empty scene";
    }
}

TEST_F(scene_load, arena_battles_get_stronger_enemies_and_no_escape_flag) {
    scenes[0].enemies[0].attack = 210;
    scenes[0].enemies[0].magic_attack = 100;
    scenes[0].enemies[0].hp = 30000;
    // With the scene's own flags at zero, the escape bit checked below can only come from the
    // arena rules.
    scenes[0].formations[0].setup_flags = 0;
    write_archive();
    battle_flags = 0x40;
    load_battle_scene(492, nullptr);
    // The arena adds a quarter: 210 + 52 = 262 is held at the byte's 255, while 100 becomes 125.
    // HP doubles instead, from 30000 to 60000.
    EXPECT_EQ(scene_enemy_records[ENEMY_ATTACK], 255);
    EXPECT_EQ(scene_enemy_records[ENEMY_MAGIC_ATTACK], 125);
    EXPECT_EQ(le32(scene_enemy_records + ENEMY_HP), 60000u);
    // Battle 492 has stage 0 in the other tests, so 37 is the arena's replacement.
    EXPECT_EQ(battle_scene.setup.stage_id, 37);
    EXPECT_EQ(battle_scene.setup.escape_start, 1);
    EXPECT_TRUE(battle_scene.setup.setup_flags & SETUP_CAN_ESCAPE);
    EXPECT_FALSE(battle_flags & 8);
    EXPECT_EQ(scale_arena_stat(100), 125);
}

TEST_F(scene_load, layouts_and_escape_counters) {
    scenes[0].formations[0].layout_byte = 7;
    scenes[0].formations[1].layout_byte = 0;
    scenes[0].formations[1].setup_flags = SETUP_CAN_ESCAPE | SETUP_PREEMPTIVE;
    scenes[0].formations[1].escape_start = 9;
    scenes[0].formations[2].layout_byte = 8;
    scenes[0].formations[2].escape_start = 9;
    scenes[0].formations[3].layout_byte = 99;
    write_archive();
    load_battle_scene(492, nullptr);
    // Layout bytes are mapped, not used as they stand: 7 gives layout 3 and 8 gives layout 5. The
    // unknown 99 falls back to layout 0.
    EXPECT_EQ(battle_layout, 3);
    EXPECT_EQ(battle_vars.layout_byte, 7);
    EXPECT_EQ(escape_counter, 1); // layouts 1 and 3 start at 1
    battle_flags = 4;             // a random battle: the pre-emptive bit turns layout 0 into 1
    load_battle_scene(493, nullptr);
    EXPECT_EQ(battle_layout, 1);
    // This formation asks for 9, but layout 1 overrides it. Formation 2 asks for 9 as well and
    // gets it, because layout 5 keeps the scene's value.
    EXPECT_EQ(escape_counter, 1);
    load_battle_scene(494, nullptr);
    EXPECT_EQ(battle_layout, 5);
    EXPECT_EQ(escape_counter, 9);
    EXPECT_EQ(escape_counter_seen, 9);
    load_battle_scene(495, nullptr);
    EXPECT_EQ(battle_layout, 0);
    battle_flags = 8; // escape not allowed takes the scene's escape bit away
    load_battle_scene(493, nullptr);
    EXPECT_FALSE(battle_scene.setup.setup_flags & SETUP_CAN_ESCAPE);
}

int g_calls;
// Returns 7 so that a value passed through from here can be told from the loader's own 1.
int32_t callback(void) {
    if (++g_calls == 2) action_queue_done = 1;
    return 7;
}

TEST_F(scene_load, with_a_callback_the_copy_waits_for_the_action_queue) {
    write_archive();
    clear_battle_scene();
    g_calls = 0;
    action_queue_done = 0;
    EXPECT_EQ(load_battle_scene(493, callback), 7);
    EXPECT_EQ(scene_load_state, 1);
    EXPECT_EQ(load_battle_scene(493, callback), 7); // raises the flag
    EXPECT_EQ(scene_loaded, 0);
    // The third call finds the flag raised by the second, copies the scene and returns 1 without
    // running the callback, so g_calls stays at 2. The state is back at 0, ready for another load.
    EXPECT_EQ(load_battle_scene(493, callback), 1);
    EXPECT_EQ(g_calls, 2);
    EXPECT_EQ(scene_loaded, 1);
    EXPECT_EQ(scene_load_state, 0);
    EXPECT_EQ(battle_scene.setup.stage_id, 1);
}

} // namespace
