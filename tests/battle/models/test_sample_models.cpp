// The sample's battle models load as the scene loads them: its stages (a plain one and a
// moving one), its two enemies and every party figure from the battle archive, and the
// shadow and marker from the battle data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "battle/models/battle_model.h"
#include "battle/models/battle_paths.h"
#include "battle/models/stage_model.h"
#include "dbg/dbg.h"
#include "file/lgp.h"
#include "graphics/dx_rend.h"
#include "host/host_file.h"
#include "model_app.h"
#include "polygon/anm.h"
#include "polygon/rsd.h"
#include "support/test_folder.h"
#include "support/test_paths.h"
#include "support/test_sample.h"

namespace {

class sample_models_test : public testing::Test {
  protected:
    void SetUp() override {
        root = test_folder();
        ASSERT_EQ(copy_sample(root), "");
        host_set_data_root(root.c_str());
        ASSERT_EQ(lgp_open("/kv3/data/battle/bdemo.lgp", 2), 1);
        app = std::make_unique<model_app>();
        set_battle_data_dir("/kv3/data/BATTLE");
        // Each file is named once a run: a case before this one may have named these.
        debug_forget_refused_files();
    }
    void TearDown() override {
        set_battle_data_dir(nullptr);
        app.reset();
        lgp_close_all();
        host_set_data_root(nullptr);
    }
    std::string root;
    std::unique_ptr<model_app> app;
};

// A stage or an enemy the archive does not hold leaves the battle without it, and says
// which file it was on standard error, once a file.
TEST_F(sample_models_test, missing_models_are_named_once) {
    battle_load_opts opts;
    render_setup setup;
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    apply_model_preset(0, MODEL_PRESET_STAGE, &opts, &setup);
    ::testing::internal::CaptureStderr();
    for (int twice = 0; twice < 2; twice++)
        EXPECT_EQ(build_stage_model(42, &opts, &setup, "STAGE42.DAT"), nullptr);
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    for (int twice = 0; twice < 2; twice++)
        EXPECT_EQ(load_enemy_battle_model(0, 77, &opts, &setup), nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    for (const char *name : {"STAGE42.DAT", "ENEMY077.DAT"}) {
        const size_t at = said.find(name);
        EXPECT_NE(at, std::string::npos) << name << ": " << said;
        EXPECT_EQ(said.find(std::string(name) + ":", at + 1), std::string::npos) << said;
    }
}

TEST_F(sample_models_test, stages_enemies_and_party) {
    battle_load_opts opts;
    render_setup setup;
    struct stage_row {
        int number, kind, parts;
    };
    for (const stage_row &r : {stage_row{0, 1, 4}, stage_row{1, 3, 7}}) {
        battle_load_opts_init(&opts);
        render_setup_init(&setup);
        apply_model_preset(0, MODEL_PRESET_STAGE, &opts, &setup);
        char name[16];
        snprintf(name, sizeof name, "STAGE%02d.DAT", r.number);
        stage_model *s = build_stage_model(r.number, &opts, &setup, name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(stage_kind(s), r.kind) << name;
        ASSERT_EQ(stage_part_count(s), r.parts) << name;
        for (int p = 1; p <= r.parts; p++)
            EXPECT_NE(stage_get_part(p, s), nullptr) << name << " part " << p;
        stage_free(s);
    }

    // The rat's five animations; the moth's sixteen body animations (the last eleven idle)
    // and the five of its extra part, the lantern, after them.
    struct enemy_row {
        int number, anims, parts;
    };
    for (const enemy_row &r : {enemy_row{100, 5, 0}, enemy_row{101, 21, 1}}) {
        battle_load_opts_init(&opts);
        render_setup_init(&setup);
        battle_model *m = load_enemy_battle_model(0, r.number, &opts, &setup);
        ASSERT_NE(m, nullptr) << r.number;
        ASSERT_NE(m->skel, nullptr);
        EXPECT_EQ(m->anim_count, r.anims);
        ASSERT_EQ(m->weapon_count, r.parts);
        if (r.parts) EXPECT_NE(m->weapons[0], nullptr);
        EXPECT_EQ(m->header[2] & 0x80, r.parts ? 0x80 : 0) << "the second pass";
        for (int a = 0; a < 5; a++)
            EXPECT_GT(battle_model_frame_count(0, a, m), 1) << r.number << " animation " << a;
        EXPECT_GE(m->header_size, 104 + 74 * 4);
        battle_model_free(m);
    }

    // Every party file, each a jointed figure of seven bones with a weapon; the first
    // member's carries the bones its multi-hit limits' forms hang from besides, boxless.
    for (const char *name :
         {"BRENK.DAT", "DASKORN.DAT", "ROVA.DAT", "ILVERA.DAT", "QUORV.DAT", "URVA.DAT",
          "GASKU.DAT", "HALVRIN.DAT", "ZEB1.DAT", "ULMARIS.DAT", "DASKORN2.DAT", "DASKORN3.DAT",
          "DASKORN4.DAT", "HALVRIN2.DAT", "HALVRIN3.DAT", "HIBRENK.DAT", "FROG.DAT"}) {
        battle_load_opts_init(&opts);
        render_setup_init(&setup);
        // Weapon 1, the staff, is the one built when the weapon byte names it.
        battle_model *m = load_player_battle_model(0, 1, &opts, &setup, name);
        ASSERT_NE(m, nullptr) << name;
        ASSERT_EQ(m->weapon_count, 2) << name;
        EXPECT_EQ(m->weapons[0], nullptr) << name;
        EXPECT_NE(m->weapons[1], nullptr) << name;
        // The weapon's animations follow the 52 body animations.
        EXPECT_EQ(m->anim_count, 57) << name;
        EXPECT_EQ(battle_model_frame_count(0, 52 + 2, m), battle_model_frame_count(0, 2, m));
        battle_model_free(m);
        battle_load_opts_init(&opts);
        render_setup_init(&setup);
        m = load_player_battle_model(0, 0, &opts, &setup, name);
        ASSERT_NE(m, nullptr) << name;
        ASSERT_NE(m->skel, nullptr) << name;
        const int bones = std::string(name) == "BRENK.DAT" ? 33 : 7;
        EXPECT_EQ(m->skel->bone_count, bones) << name;
        int with_parts = 0;
        for (int b = 0; b < bones; b++)
            with_parts += m->skel->bones[b].models && m->skel->bones[b].models[0].resource;
        EXPECT_EQ(with_parts, 6) << name;
        EXPECT_NE(m->weapons[0], nullptr) << name;
        battle_model_pose pose;
        ASSERT_EQ(battle_model_frame(0, 2, 6, &pose, m), 1) << name;
        EXPECT_EQ(pose.bone_count, bones);
        // The battle's posing negates the height once more: the hips stand above the ground.
        EXPECT_GT(pose.root->move_y, 0.0f) << "the hips stand above the ground once posed";
        battle_model_free(m);
    }

    rsd_resource *shadow = load_shadow_model(1);
    rsd_resource *marker = load_battle_data_model(0, 6, "MARK.DAT", nullptr);
    EXPECT_NE(shadow, nullptr);
    EXPECT_NE(marker, nullptr);
    rsd_free(shadow, app->app.get());
    rsd_free(marker, app->app.get());
}

} // namespace
