// Battle models from their binary sets in the battle archives: the descriptor, the
// record the loaders build (header, skeleton with its parts, animations, weapons, limit
// animations), posing and the frame query, and the refusals of damaged counts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/models/amp.h"
#include "battle/models/battle_model.h"
#include "battle/models/battle_paths.h"
#include "battle_model_writer.h"
#include "bytes/bytes.h"
#include "graphics/dx_rend.h"
#include "mem/mem.h"
#include "model_fixture.h"
#include "polygon/anm.h"
#include "support/capture.h"

namespace {

// Builds one small box part before each test and hands out a standard enemy set made from it. The
// tests turn that set into descriptor bytes or archive files, open the archive and load it back,
// so the expected numbers below come from enemy_set.
class battle_model_test : public model_test {
  protected:
    void SetUp() override {
        // The base fixture is set up first. The box must exist before enemy_set is called, since
        // the set copies its bytes into two bones and two weapons.
        model_test::SetUp();
        std::string error;
        ASSERT_TRUE(battle_box_part({{{-10, -10, -10}, {10, 10, 10}, {200, 40, 40}}}, &box, &error))
            << error;
    }
    // A three-bone enemy (hips with a part, a bare bone, a head with a part), a header,
    // two body animations and one weapon animation, and two weapons.
    battle_model_set enemy_set() const {
        battle_model_set s;
        s.kind = 0;
        s.header = {1, 2, 3, 4, 5, 6, 7, 8};
        // A bone is its parent, its length and its part's bytes, and an empty part makes it bare.
        // Parents come before their children: -1, 0, 1.
        s.bones = {{-1, 0.0f, box}, {0, -40.0f, {}}, {1, -20.0f, box}};
        s.weapons = {box, box};
        // Body animations come first and weapon animations last. With weapon_anim_count at 1, the
        // three entries split into 2 body animations and 1 weapon animation. The body ones have 4
        // rotation entries for 3 bones, one for the root and one for each bone.
        s.anims = {turning_entry(4, 6, 16), turning_entry(4, 3, -8), turning_entry(1, 2, 4)};
        s.weapon_anim_count = 1;
        return s;
    }
    // The enemy and party loaders look in archive slot 2, so this has to run before either is
    // called.
    void put_slot2(const std::vector<lgp_writer_file> &files) const {
        put_archive("bdemo.lgp", files);
        ASSERT_EQ(lgp_open("bdemo.lgp", 2), 1);
    }
    std::vector<uint8_t> box;
};

TEST_F(battle_model_test, descriptor_sizes_and_counts) {
    battle_model_set s = enemy_set();
    std::vector<uint8_t> d = battle_anim_set_bytes(s);
    // With the 52-byte header and 12-byte entries this is 52 + 3 * 12 = 88 bytes.
    ASSERT_EQ(d.size(), size_t(ANIM_SET_HEADER_SIZE + 3 * ANIM_SET_ENTRY_SIZE));
    anim_set set;
    ASSERT_EQ(anim_set_parse(d.data(), int32_t(d.size()), "E", &set), 1);
    EXPECT_EQ(set.has_header, 1);
    EXPECT_EQ(set.bone_count, 3);
    // The descriptor stores body and weapon animations as separate counts, so this is 2 although
    // the set holds three entries.
    EXPECT_EQ(set.anim_count, 2);
    EXPECT_EQ(set.weapon_anim_count, 1);
    EXPECT_EQ(set.weapon_count, 2);
    ASSERT_NE(set.entries, nullptr);
    EXPECT_EQ(set.entries[2].parent, 1);
    EXPECT_FLOAT_EQ(set.entries[1].length, -40.0f);
    EXPECT_EQ(set.entries[1].part_count, 0);
    // A successful parse allocates the entries and leaves them to the caller to free. The pointer
    // is cleared because the same record is parsed into again below.
    mem_free(set.entries, "tests/battle/models", __LINE__);
    set.entries = nullptr;

    // Exactly 52 bytes with no bones: no entries. 51 bytes: nothing.
    battle_model_set bare;
    // Without a skeleton no bone entries are written, so the descriptor is the header alone and
    // the parse succeeds with a null entries pointer.
    bare.has_skeleton = 0;
    d = battle_anim_set_bytes(bare);
    ASSERT_EQ(d.size(), size_t(ANIM_SET_HEADER_SIZE));
    ASSERT_EQ(anim_set_parse(d.data(), 52, "S", &set), 1);
    EXPECT_EQ(set.entries, nullptr);
    EXPECT_EQ(anim_set_parse(d.data(), 51, "S", &set), 0);
}

TEST_F(battle_model_test, damaged_descriptor_counts_are_refused) {
    const std::vector<uint8_t> good = battle_anim_set_bytes(enemy_set());
    struct row {
        const char *what;
        size_t offset;
        int32_t value;
        const char *line;
    };
    // Each row overwrites one 32-bit field of a good descriptor. Offsets below 52 are header
    // counts; from 52 on, each bone takes 12 bytes with its parent first, so 52 + 24 is the parent
    // of bone 2. Four bones would need 52 + 4 * 12 = 100 bytes of the 88 present. Fifty-one would
    // run past the end too, but is reported as a bad count, so the range is checked before the
    // size.
    const row rows[] = {
        {"bones past the file", 12, 4, "BONES PAST THE FILE 4"},
        {"negative bone count", 12, -1, "BONE COUNT -1"},
        {"more bones than parts can be named", 12, 51, "BONE COUNT 51"},
        {"eleven textures", 24, 11, "TEXTURE COUNT 11"},
        {"seventeen weapons", 36, 17, "WEAPON COUNT 17"},
        {"negative animation count", 28, -3, "ANIMATION COUNT -3"},
        {"a huge weapon animation count", 40, 0x7FFFFFF0, "ANIMATION COUNT"},
        {"a parent past the bones", 52 + 24, 3, "BONE PARENT 3"},
        {"a bone its own parent", 52 + 12, 1, "BONE PARENT 1"},
        {"a parent below -1", 52, -2, "BONE PARENT -2"},
    };
    for (const row &r : rows) {
        std::vector<uint8_t> d = good;
        // The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF and read back as a
        // negative count.
        put_le32(d.data() + r.offset, uint32_t(r.value));
        anim_set set;
        // Starting at 1 makes the row fail if the parse does not set the result.
        int result = 1;
        const std::string lines = capture_debug(
            [&] { result = anim_set_parse(d.data(), int32_t(d.size()), "ENEMY001.D", &set); });
        EXPECT_EQ(result, 0) << r.what;
        // A refused descriptor leaves no entries behind, so the caller has nothing to free.
        EXPECT_EQ(set.entries, nullptr) << r.what;
        EXPECT_NE(lines.find(std::string("ERROR: MODEL DESCRIPTOR ENEMY001.D REFUSED: ") + r.line),
                  std::string::npos)
            << r.what << ": " << lines;
    }
    // Two counts each within an int whose sum is not.
    std::vector<uint8_t> d = good;
    // Each count is 2130706432, and together they make 4261412864, above the 2147483647 an int can
    // hold. Added as ints they could wrap to a negative total and slip under an upper limit.
    put_le32(d.data() + 28, 0x7F000000u);
    put_le32(d.data() + 40, 0x7F000000u);
    anim_set set;
    EXPECT_EQ(anim_set_parse(d.data(), int32_t(d.size()), "ENEMY001.D", &set), 0);
    EXPECT_EQ(set.entries, nullptr);
}

TEST_F(battle_model_test, enemy_model_from_the_battle_archive) {
    std::vector<lgp_writer_file> files;
    std::string error;
    // The 1 asks for the short names used inside the archive; the last test passes 0 and gets
    // plain numbered names such as STAGE.P00.
    ASSERT_TRUE(battle_model_set_files(enemy_set(), "ENEMY012.DAT", 1, &files, &error)) << error;
    put_slot2(files);

    battle_load_opts opts;
    render_setup setup;
    // Both records are filled with defaults before the load, which then changes them: the slot and
    // blend mode checked below are read from setup after the call.
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    battle_model *m = load_enemy_battle_model(0, 12, &opts, &setup);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(setup.mode.slot, 2);
    EXPECT_EQ(setup.blend_mode, 6);
    ASSERT_EQ(m->header_size, 8);
    EXPECT_EQ(m->header[7], 8);
    ASSERT_NE(m->skel, nullptr);
    ASSERT_EQ(m->skel->bone_count, 3);
    EXPECT_EQ(m->skel->bones[2].parent, 1);
    EXPECT_FLOAT_EQ(m->skel->bones[1].length, -40.0f);
    // Only bone 0 has parent -1, so the skeleton has one root.
    EXPECT_EQ(m->skel->root_count, 1);
    // The bones with parts have their render models; the bare bone none.
    ASSERT_EQ(m->skel->bones[0].model_count, 1);
    EXPECT_NE(m->skel->bones[0].models[0].resource, nullptr);
    EXPECT_EQ(m->skel->bones[1].models, nullptr);
    EXPECT_NE(m->skel->bones[2].models[0].resource, nullptr);
    // Weapon 0 only is built; the animations are the body's then the weapon's.
    ASSERT_EQ(m->weapon_count, 2);
    EXPECT_NE(m->weapons[0], nullptr);
    // weapon_count is the number of slots, not of weapons built, so a slot has to be checked for
    // null before use.
    EXPECT_EQ(m->weapons[1], nullptr);
    ASSERT_EQ(m->anim_count, 3);
    EXPECT_EQ(battle_model_frame_count(0, 0, m), 6);
    EXPECT_EQ(battle_model_frame_count(0, 1, m), 3);
    EXPECT_EQ(battle_model_frame_count(0, 2, m), 2);
    // Indexes 0 to 2 exist, and one past the end gives 0 frames rather than a read beyond the
    // list.
    EXPECT_EQ(battle_model_frame_count(0, 3, m), 0);
    // The first argument picks the list: 0 is the model's own animations and 1 the limit
    // animations, which have not been loaded here.
    EXPECT_EQ(battle_model_frame_count(1, 0, m), 0);

    battle_model_pose pose;
    ASSERT_EQ(battle_model_frame(0, 0, 4, &pose, m), 1);
    EXPECT_EQ(pose.bone_count, 3);
    // Animation 0 turns by 16 a frame, so frame 4 gives 4 * 16 = 64 angle units before the
    // conversion to degrees.
    EXPECT_FLOAT_EQ(pose.root->rot_x, amp_angle_degrees(64));
    EXPECT_FLOAT_EQ(pose.root->move_y, -54.0f); // the loaders negate the height
    EXPECT_FLOAT_EQ(pose.bones[0].z, 0.0f);
    EXPECT_FLOAT_EQ(pose.bones[2].z, amp_angle_degrees(512 + 4 * 8)); // the last entry bends
    // Animation 0 has frames 0 to 5. Asking for frame 6 returns 0 and also clears the root pointer
    // left by the successful query above, so a stale pose cannot be read by mistake.
    EXPECT_EQ(battle_model_frame(0, 0, 6, &pose, m), 0);
    EXPECT_EQ(pose.root, nullptr);
    EXPECT_EQ(battle_model_frame(0, -1, 0, &pose, m), 0);

    // The converters' side: the skeleton copied into a set made in memory and saved gives
    // the descriptor back.
    anim_set *made = create_anim_set(ANIM_SET_ENEMY, 3);
    ASSERT_NE(made, nullptr);
    fill_anim_set_bones(made->entries, m->skel);
    // The fill receives just the entries array, so the flags and counts in the header are set by
    // hand to match enemy_set.
    made->has_header = 1;
    made->has_skeleton = 1;
    made->anim_count = 2;
    made->weapon_anim_count = 1;
    made->weapon_count = 2;
    // The extension is replaced on saving: SAVED.DAT is written as SAVED.D, the name read back
    // below.
    ASSERT_EQ(save_anim_set(made, "SAVED.DAT"), 1);
    destroy_anim_set(made);
    std::vector<uint8_t> saved;
    ASSERT_TRUE(tool_read_file(host("SAVED.D").c_str(), &saved));
    EXPECT_EQ(saved, battle_anim_set_bytes(enemy_set()));

    // Posing without a limit list or past the list does nothing and does not fail.
    pose_battle_model(1, 0, 0, m);
    pose_battle_model(0, 9, 0, m);
    pose_battle_weapon(0, 2, 0, 1, m);
    battle_model_free(m);
    // Freeing a null model is allowed, so callers need no check after a failed load.
    battle_model_free(nullptr);
}

TEST_F(battle_model_test, missing_files_leave_their_fields_empty) {
    battle_model_set s = enemy_set();
    std::vector<lgp_writer_file> files;
    std::string error;
    ASSERT_TRUE(battle_model_set_files(s, "ENEMY300.DAT", 1, &files, &error)) << error;
    // Drop the animation pack and the head's part.
    char pack[8] = "", head[8] = "";
    // The files are stored under their short archive names, so the two to drop are found by
    // passing their full names through the same callback the loaders use. Part 02 belongs to bone
    // 2, the head.
    battle_name_callback("ENEMY300.A00", pack);
    battle_name_callback("ENEMY300.P02", head);
    std::vector<lgp_writer_file> kept;
    for (const lgp_writer_file &f : files)
        if (f.path != pack && f.path != head) kept.push_back(f);
    put_slot2(kept);
    battle_load_opts opts;
    render_setup setup;
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    battle_model *m = load_enemy_battle_model(0, 300, &opts, &setup);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(opts.single_bone_anims, 1);
    // A part missing from the archive leaves the bone in the same state as one that has no part at
    // all.
    EXPECT_EQ(m->skel->bones[2].models, nullptr);
    // With the pack gone the animation query gives null, and posing the model has to cope with
    // that instead of reading a frame.
    EXPECT_EQ(battle_model_anim(0, 0, m), nullptr);
    pose_battle_model(0, 0, 0, m);
    battle_model_free(m);

    // No descriptor: no model; a number outside the table: no model and a line.
    EXPECT_EQ(load_enemy_battle_model(0, 5, &opts, &setup), nullptr);
    const std::string lines =
        capture_debug([&] { EXPECT_EQ(load_enemy_battle_model(0, 370, &opts, &setup), nullptr); });
    EXPECT_NE(lines.find("ERROR: ENEMY MODEL 370"), std::string::npos);
}

TEST_F(battle_model_test, party_weapon_from_the_weapon_byte) {
    battle_model_set s = enemy_set();
    s.kind = 2;
    std::vector<lgp_writer_file> files;
    std::string error;
    ASSERT_TRUE(battle_model_set_files(s, "ROVA.DAT", 1, &files, &error)) << error;
    put_slot2(files);
    struct row {
        int32_t weapon_byte;
        int weapon; // -1: none built
    };
    // The rows fit the low four bits as the weapon number: 0x21 gives 1, 0x10 gives 0, and 0x0F
    // gives 15, past the two weapons, so none is built. The value -1 is a case of its own: its low
    // bits would also be 15, yet weapon 0 is built.
    for (const row &r : {row{0x21, 1}, row{0x10, 0}, row{-1, 0}, row{0x0F, -1}}) {
        // Loading changes these records, so each row starts from fresh defaults.
        battle_load_opts opts;
        render_setup setup;
        battle_load_opts_init(&opts);
        render_setup_init(&setup);
        battle_model *m = load_player_battle_model(0, r.weapon_byte, &opts, &setup, "ROVA.DAT");
        ASSERT_NE(m, nullptr);
        // Both slots are checked, so a row also fails if a weapon other than the chosen one is
        // built. The -1 matches neither slot.
        for (int w = 0; w < 2; w++)
            EXPECT_EQ(m->weapons[w] != nullptr, w == r.weapon) << r.weapon_byte << " " << w;
        battle_model_free(m);
    }
}

TEST_F(battle_model_test, limit_animations_from_the_effects_archive) {
    battle_model_set s = enemy_set();
    std::vector<lgp_writer_file> files;
    std::string error;
    ASSERT_TRUE(battle_model_set_files(s, "ENEMY001.DAT", 1, &files, &error)) << error;
    put_slot2(files);
    // With the extra entry the pack holds 17 animations. The loader has to stop at 16 and keep
    // those, not refuse the pack or write past the list.
    std::vector<amp_pack_entry> limits(16, turning_entry(4, 2, 4));
    limits.push_back(turning_entry(4, 2, 4)); // one more than the list holds
    // The full path is the stored name. The loader is given just KESLIM.DAT, so the LIMIT folder
    // comes from the effects directory set below and the extension becomes .A00.
    put_archive("mdemo.lgp", {{"LIMIT/KESLIM.A00", amp_pack_bytes(limits)}});
    ASSERT_EQ(lgp_open("mdemo.lgp", 3), 1);
    set_battle_fx_dir(BATTLE_FIXED_FX_DIR);

    battle_load_opts opts;
    render_setup setup;
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    battle_model *m = load_enemy_battle_model(0, 1, &opts, &setup);
    ASSERT_NE(m, nullptr);
    render_setup limit_setup;
    // The limit animations come from another archive than the model, so they get a setup of their
    // own.
    render_setup_init(&limit_setup);
    apply_model_preset(0, MODEL_PRESET_ACTION, &opts, &limit_setup);
    // The archive folder is shared state. It is cleared before the load so that an earlier folder
    // has no effect, and again afterwards so that none is left for later lookups.
    lgp_clear_folder();
    load_limit_anims(m, &opts, &limit_setup, "KESLIM.DAT");
    lgp_clear_folder();
    EXPECT_EQ(m->limit_anim_count, 16);
    EXPECT_EQ(battle_model_frame_count(1, 15, m), 2);
    EXPECT_EQ(battle_model_frame_count(1, 16, m), 0);
    // Limit animations can be freed on their own while the model stays valid. The count and
    // pointer are reset, so freeing the model afterwards does not release them twice.
    free_limit_anims(m);
    EXPECT_EQ(m->limit_anim_count, 0);
    EXPECT_EQ(m->limit_anims, nullptr);
    battle_model_free(m);
    // The effects directory outlives the test, so it is reset for the tests that follow.
    set_battle_fx_dir(nullptr);
}

// These checks need no archive or render setup, so they run without the fixture.
TEST(battle_model_record, create_and_presets) {
    battle_model *m = create_battle_model(0, 0);
    ASSERT_NE(m, nullptr);
    // With zero counts the animation list is still allocated, while the weapon list stays null. A
    // negative count gives no model.
    EXPECT_NE(m->anims, nullptr);
    EXPECT_EQ(m->weapons, nullptr);
    battle_model_free(m);
    EXPECT_EQ(create_battle_model(-1, 0), nullptr);

    battle_load_opts opts;
    battle_load_opts_init(&opts);
    EXPECT_EQ(opts.negate_y, 1);
    EXPECT_EQ(opts.spare_flag, 1);
    EXPECT_EQ(opts.binary, 0);
    render_setup setup;
    render_setup_init(&setup);
    // The first argument is passed on to convert, and the preset chooses the archive slot and the
    // callback that turns file names into archive names.
    apply_model_preset(1, MODEL_PRESET_STAGE, &opts, &setup);
    EXPECT_EQ(opts.convert, 1);
    EXPECT_EQ(opts.binary, 1);
    EXPECT_EQ(setup.mode.in_archive, 1);
    EXPECT_EQ(setup.mode.slot, 2);
    EXPECT_EQ(setup.mode.map_name, battle_name_callback);
    // The same records are used again, so the second preset has to overwrite what the first one
    // left: the slot goes from 2 to 3 and the name callback back to null, which means names are
    // looked up as they are.
    apply_model_preset(0, MODEL_PRESET_EXTRA, &opts, &setup);
    EXPECT_EQ(opts.convert, 0);
    EXPECT_EQ(setup.mode.slot, 3);
    EXPECT_EQ(setup.mode.map_name, nullptr);
}

// Numbered file names up to each count's limit, whole; one more is refused.
TEST(battle_model_files, numbered_names_end_at_the_limits_of_their_counts) {
    const struct {
        const char *first, *last;
        size_t limit;
        // A pointer to member lets one loop fill a different list of the set for each row.
        std::vector<std::vector<uint8_t>> battle_model_set::*list;
    } rows[] = {{"STAGE.P00", "STAGE.P49", 50, &battle_model_set::stage_parts},
                {"STAGE.W00", "STAGE.W15", 16, &battle_model_set::weapons},
                {"STAGE.T00", "STAGE.T09", 10, &battle_model_set::textures}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.last);
        // The set is new for each row, so just one list reaches its limit at a time.
        battle_model_set s;
        s.kind = 1;
        s.has_skeleton = 0;
        (s.*r.list).assign(r.limit, {1, 2, 3});
        std::vector<lgp_writer_file> files;
        std::string error;
        ASSERT_TRUE(battle_model_set_files(s, "STAGE.DAT", 0, &files, &error)) << error;
        // One file comes before the numbered ones, so the first numbered name is at index 1.
        // Numbers start at 00, so 50 parts end at P49.
        EXPECT_EQ(files[1].path, r.first);
        EXPECT_EQ(files.back().path, r.last);
        (s.*r.list).push_back({4});
        // The list now has one item above its limit. The files are cleared so that the refused
        // call starts from an empty list.
        files.clear();
        EXPECT_FALSE(battle_model_set_files(s, "STAGE.DAT", 0, &files, &error));
        EXPECT_EQ(error,
                  "STAGE.DAT: more parts, textures or weapons than the file names can number");
    }
}

} // namespace
