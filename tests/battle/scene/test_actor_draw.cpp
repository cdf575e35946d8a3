// An actor drawn from a model of the battle archive: posed for its animation and frame,
// its hit joint projected to its screen position (or none behind the eye), its body and
// shadow drawn unless hidden, and the effects' view of it kept in step.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../models/model_app.h"
#include "amp_writer.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_world.h"
#include "battle/init/battle_records.h"
#include "battle/models/battle_model.h"
#include "battle/scene/actor_draw.h"
#include "battle/scene/b3d_data.h"
#include "battle/fx/own/aura.h"
#include "battle/fx/own/hitmark.h"
#include "battle/scene/actor_script.h"
#include "battle_model_writer.h"
#include "file/file_fixture.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/render.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "graphics/vertex_op.h"
#include "polygon/anm.h"
#include "polygon/anm_pose.h"
#include "stack/stack.h"
#include "battle/scene/actor.h"
#include "battle/scene/scene_models.h"
#include "battle/scene/stage_draw.h"
#include "menu/game_state.h"
#include "menu/party.h"

namespace {

int g_draws;
void count_draw(render_group *, app_record *) {
    g_draws++;
}

// Two frames whose root rises by 10 from 50.
amp_pack_entry rising(int rotations) {
    amp_writer_anim a;
    for (int f = 0; f < 2; f++) {
        amp_writer_frame frame{};
        frame.translation[1] = int16_t(50 + 10 * f);
        frame.rotations.assign(size_t(rotations), {0, 0, 0});
        a.frames.push_back(frame);
    }
    amp_pack_entry e;
    std::string error;
    EXPECT_TRUE(amp_pack_entry_of(a, &e, &error)) << error;
    return e;
}

// One frame of a single-bone part held at x.
amp_pack_entry held_at(int16_t x) {
    amp_writer_anim a;
    amp_writer_frame frame{};
    frame.translation[0] = x;
    frame.rotations.assign(1, {0, 0, 0});
    a.frames.push_back(frame);
    amp_pack_entry e;
    std::string error;
    EXPECT_TRUE(amp_pack_entry_of(a, &e, &error)) << error;
    return e;
}

// A party model of `weapons` weapons, whose animations follow its 52 body animations.
battle_model_set party_set(const std::vector<uint8_t> &box, size_t weapons) {
    battle_model_set party;
    party.kind = 2;
    party.header = {0, 0};
    party.bones = {{-1, 0.0f, box}};
    party.anims.assign(52, rising(2));
    party.weapons.assign(weapons, box);
    party.anims.push_back(held_at(90));
    party.weapon_anim_count = 1;
    return party;
}

class actor_draw_test : public data_root_test {
  protected:
    void SetUp() override {
        data_root_test::SetUp();
        app = std::make_unique<model_app>();
        app->table->draw_group = count_draw;
        stack = stack_create(32);
        for (int i = 0; i < 32; i++)
            stack->items[i] = mat_identity(mat_create());
        stack->count = 1;
        app->app->matrix_stacks[0] = stack;
        saved_flags = *anm_get_flags_address();
        const uint32_t battle_flags = 0x8051;
        anm_set_flags(&battle_flags);
        std::string error;
        std::vector<uint8_t> box;
        ASSERT_TRUE(battle_box_part({{{-10, -10, -10}, {10, 10, 10}, {200, 40, 40}}}, &box, &error))
            << error;
        battle_model_set s;
        s.kind = 0;
        s.header = {0, 0};
        s.bones = {{-1, 0.0f, box}, {0, -40.0f, {}}, {1, -20.0f, box}};
        // An extra part whose animations follow the 16 body animations.
        s.anims.assign(16, rising(4));
        s.weapons = {box};
        s.anims.push_back(held_at(70));
        s.weapon_anim_count = 1;
        std::vector<lgp_writer_file> files;
        ASSERT_TRUE(battle_model_set_files(s, "ENEMY012.DAT", 1, &files, &error)) << error;
        ASSERT_TRUE(battle_model_set_files(party_set(box, 2), "ROVA.DAT", 1, &files, &error))
            << error;
        this->box = box;
        put_archive("bdemo.lgp", files);
        ASSERT_EQ(lgp_open("bdemo.lgp", 2), 1);
        battle_load_opts opts;
        render_setup setup;
        battle_load_opts_init(&opts);
        render_setup_init(&setup);
        model = load_enemy_battle_model(0, 12, &opts, &setup);
        ASSERT_NE(model, nullptr);

        clear_battle_actors();
        set_up_battle_view_frames(1);
        psx_identity_matrix(&battle_view_frame.local);
        compose_frame(&scene_frames[0]);
        battle_actor &a = battle_actors[4];
        a.model = model;
        a.scale = 4096;
        a.root.tx = 300;
        a.root.tz = -200;
        a.root.parent = &scene_frames[0];
        a.joints[0] = 3; // the third bone's position
        a.state_flags = 0x80;
        psx_set_layers_enabled(1);
        // A screen matrix that keeps x and y: every point lies in front.
        mat_identity(&app->app->screen_matrix_t);
        g_draws = 0;
    }
    void TearDown() override {
        battle_actors[4].model = nullptr;
        if (model) battle_model_free(model);
        anm_set_flags(&saved_flags);
        app->app->matrix_stacks[0] = nullptr;
        for (int i = 0; i < 32; i++)
            mat_free(static_cast<float_matrix *>(stack->items[i]));
        stack_destroy(stack);
        app.reset();
        data_root_test::TearDown();
    }
    std::unique_ptr<model_app> app;
    battle_model *model = nullptr;
    stack_record *stack = nullptr;
    uint32_t saved_flags = 0;
    std::vector<uint8_t> box; // the models' one-box part
    // A party slot's actor holding `m` at full size on the world frame.
    static battle_actor &place_member(int32_t actor, battle_model *m) {
        battle_actor &a = battle_actors[actor];
        a.model = m;
        a.scale = 4096;
        a.root.parent = &scene_frames[0];
        return a;
    }
};

TEST_F(actor_draw_test, posed_projected_and_drawn_with_its_shadow) {
    battle_actor &a = battle_actors[4];
    a.prev_frame = 1;
    draw_actor_model(4);
    // The root sits at the actor's place at the frame's height.
    EXPECT_FLOAT_EQ(a.joint_pos[0][0], 300.0f);
    EXPECT_FLOAT_EQ(a.joint_pos[0][1], 60.0f);
    EXPECT_FLOAT_EQ(a.joint_pos[0][2], -200.0f);
    // The hit joint is the third bone's.
    EXPECT_EQ(actor_screen_pos[4][0], int16_t(a.joint_pos[3][0]));
    EXPECT_EQ(actor_screen_pos[4][1], int16_t(a.joint_pos[3][1]));
    const float rise = a.joint_pos[2][1] - a.joint_pos[3][1],
                along = a.joint_pos[2][2] - a.joint_pos[3][2];
    EXPECT_FLOAT_EQ(rise * rise + along * along, 1600.0f) << "the third bone 40 from the second";
    EXPECT_EQ(g_draws, 2) << "the two boxes (the shadow model is not loaded here)";

    a.prev_frame = 0;
    draw_actor_model(4);
    EXPECT_FLOAT_EQ(a.joint_pos[0][1], 50.0f) << "frame 0";
}

TEST_F(actor_draw_test, hidden_actor_is_posed_and_projected_but_not_drawn) {
    battle_actor &a = battle_actors[4];
    a.state_flags |= 0x04;
    a.root.tx = 120;
    draw_actor_model(4);
    EXPECT_EQ(g_draws, 0);
    EXPECT_FLOAT_EQ(a.joint_pos[0][0], 120.0f);
    EXPECT_EQ(actor_screen_pos[4][0], int16_t(a.joint_pos[3][0]));

    // Behind the eye: no screen position.
    app->app->screen_matrix_t.m[3][3] = -1.0f;
    draw_actor_model(4);
    EXPECT_EQ(actor_screen_pos[4][0], -1);
    EXPECT_EQ(actor_screen_pos[4][1], -1);

    // Nothing at all while console-style drawing is off.
    a.state_flags &= uint8_t(~0x04);
    a.root.tx = 10;
    psx_set_layers_enabled(0);
    draw_actor_model(4);
    EXPECT_EQ(g_draws, 0);
    EXPECT_FLOAT_EQ(a.joint_pos[0][0], 120.0f);
    psx_set_layers_enabled(1);
}

TEST_F(actor_draw_test, effects_changes_reach_the_actor_and_scene_changes_the_effects) {
    battle_actor &a = battle_actors[4];
    install_scene_fx_world();
    fx_actor &f = *fx_actor_of(4);
    actor_to_fx(4, &f);
    EXPECT_EQ(f.scale, 4096);
    EXPECT_EQ(f.x, 300);
    // An effect grows the actor; the scene moves it: each keeps its own change.
    f.scale = 5000;
    a.root.tx = 310;
    actor_to_fx(4, &f);
    EXPECT_EQ(a.scale, 5000);
    EXPECT_EQ(f.x, 310);
    f.colour[1] = 90;
    actor_from_fx(4, &f);
    EXPECT_EQ(a.colour[1], 90);
    // The rules' countdowns reach the status overlay.
    combatant_views[4].status_copy_seen = 0x200000;
    combatant_views[4].timer_show_a = 7;
    combatant_views[4].timer_show_b = 255;
    actor_to_fx(4, &f);
    EXPECT_EQ(f.status_seen, 0x200000u);
    EXPECT_EQ(f.timer_a, 7);
    EXPECT_EQ(f.timer_b, 255);
}

// What the effects get of the scene: bone -1 is the actor's auxiliary frame, and the
// common textures past the first four are the second getter's.
TEST_F(actor_draw_test, the_effects_reach_the_auxiliary_frame_and_the_second_textures) {
    install_scene_fx_world();
    actor_aux_coords[4].coord.local.t[0] = 1234;
    const psx_matrix *aux = fx_world.actor_bone_matrix(4, -1);
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(int32_t(aux->t[0]), 1234);
    b3d_data data{};
    prim_batch a1{}, b1{};
    data.batches[B3D_EFFECT_A] = &a1;
    data.batches[B3D_EFFECT_B] = &b1;
    b3d_data *saved = b3d;
    b3d = &data;
    EXPECT_EQ(fx_world.common_texture(1), &a1);
    EXPECT_EQ(fx_world.common_texture(FX_COMMON_TEXTURE_B + 1), &b1);
    b3d = saved;
}

// The battle's 3-D data holds the hit marks and the aura from its start; freeing it lets
// them go.
TEST_F(actor_draw_test, the_3d_data_holds_the_hit_marks_and_the_aura_from_the_start) {
    install_scene_fx_world();
    aura_set = hitmark_set = nullptr;
    b3d_data *saved = b3d;
    b3d_data *data = create_b3d_data();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->pool, nullptr);
    ASSERT_NE(aura_set, nullptr);
    ASSERT_NE(hitmark_set, nullptr);
    EXPECT_EQ(aura_set->key, 1);
    EXPECT_EQ(hitmark_set->key, 1);
    destroy_b3d_data(data);
    EXPECT_EQ(aura_set, nullptr);
    EXPECT_EQ(hitmark_set, nullptr);
    b3d = saved;
}

TEST_F(actor_draw_test, a_transformation_loads_its_forms_file) {
    battle_model_set s;
    s.kind = 2;
    s.header = {0, 0};
    std::string error;
    std::vector<uint8_t> box;
    ASSERT_TRUE(battle_box_part({{{-10, -10, -10}, {10, 10, 10}, {40, 200, 40}}}, &box, &error));
    s.bones = {{-1, 0.0f, box}};
    s.anims = {rising(2)};
    std::vector<lgp_writer_file> files;
    ASSERT_TRUE(battle_model_set_files(s, "DIREFACE.DAT", 1, &files, &error)) << error;
    put_archive("bdemo.lgp", files);
    ASSERT_EQ(lgp_open("bdemo.lgp", 2), 1);
    reset_script_effects();
    battle_model *form = script_effects.load_transform_model(2, 0);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->anim_count, 1);
    battle_model_free(form);
    EXPECT_EQ(script_effects.load_transform_model(3, 0), nullptr) << "no such file";
    EXPECT_EQ(script_effects.load_transform_model(7, 0), nullptr) << "no such form";
}

TEST_F(actor_draw_test, the_effects_read_joints_by_joint_number) {
    battle_actor &a = battle_actors[4];
    install_scene_fx_world();
    // Slot 0 names joint 3; slot 3 names joint 0, which a slot reading would take.
    a.joints[3] = 0;
    const float j3[3] = {11.9f, -22.5f, 33.0f}, j0[3] = {1, 2, 3};
    memcpy(a.joint_pos[3], j3, sizeof j3);
    memcpy(a.joint_pos[0], j0, sizeof j0);
    psx_svector p{};
    EXPECT_EQ(fx_world.actor_joint_position(4, fx_world.actor_joint(4, 0), &p), 1);
    EXPECT_EQ((std::vector<int>{p.x, p.y, p.z}), (std::vector<int>{11, -22, 33}));
    // A joint number past the table is the actor's own position.
    fx_world.actor_joint_position(4, 60, &p);
    EXPECT_EQ((std::vector<int>{p.x, p.y, p.z}), (std::vector<int>{300, 0, -200}));
}

TEST_F(actor_draw_test, the_weapon_byte_chooses_the_party_weapon_and_enemies_draw_their_part) {
    // Slot 1 wields weapon 1 (the byte's high nibble is the model variant); slot 2 is empty.
    memset(party_runtime, 0, sizeof party_runtime);
    combatant_views[1].character_id = 3;
    combatant_views[2].character_id = 0xFF;
    reinterpret_cast<uint8_t *>(&party_runtime[1])[1041] = 0x21;
    reinterpret_cast<uint8_t *>(&party_runtime[2])[1041] = 0x21;
    EXPECT_EQ(party_weapon_byte(1), 0x21);
    EXPECT_EQ(party_weapon_byte(2), 0);
    battle_model *member = scene_load_party_model("ROVA.DAT", party_weapon_byte(1), 0);
    ASSERT_NE(member, nullptr);
    ASSERT_EQ(member->weapon_count, 2);
    EXPECT_EQ(member->weapons[0], nullptr);
    EXPECT_NE(member->weapons[1], nullptr);

    battle_actor &a = place_member(1, member);
    struct aux_case {
        int32_t actor, variant, anim_index;
        int draws;
        int32_t held_x; // the part's place in the auxiliary frame, from the actor's place
    } cases[] = {
        {1, 0, 0, 1, 90},  // weapon 1 for body animation 0: animation 52
        {1, 0, 1, 0, 0},   // body animation 1 has no weapon animation
        {4, 1, 0, 1, 370}, // the enemy's extra part (animation 16) beside x 300
        {4, 1, 1, 0, 0},
    };
    for (const aux_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "actor " << c.actor << " anim " << c.anim_index);
        battle_actors[c.actor].anim_index = c.anim_index;
        actor_aux_coords[c.actor].coord.local = {};
        g_draws = 0;
        draw_actor_model(c.actor);
        const int body = g_draws;
        draw_actor_aux(c.actor, c.variant);
        EXPECT_EQ(g_draws - body, c.draws);
        if (c.draws) EXPECT_EQ(int32_t(actor_aux_coords[c.actor].coord.local.t[0]), c.held_x);
    }
    // Hidden: no part.
    battle_actors[4].anim_index = 0;
    battle_actors[4].state_flags |= 0x04;
    g_draws = 0;
    draw_actor_aux(4, 1);
    EXPECT_EQ(g_draws, 0);
    a.model = nullptr;
    battle_model_free(member);
    memset(party_runtime, 0, sizeof party_runtime);
    combatant_views[1].character_id = combatant_views[2].character_id = 0;
}

TEST_F(actor_draw_test, the_camera_option_moves_the_party_turn_marker_frame) {
    battle_actor &a = battle_actors[0];
    a.model = model;
    a.scale = 4096;
    a.root.parent = &scene_frames[0];
    a.root.tx = -1600;
    a.root.tz = 1700;
    a.root.rot_y = 2048;
    struct option_case {
        uint16_t option;
        int16_t tx, ty, tz, rot_y;
    } cases[] = {
        {0x0100, -1600, -500, 1700, 2048}, // bits 8-9 hold 1: over the member's place
        {0x0200, 0, 0, 0, 0},              // any other value leaves the frame
        {0x0000, 0, 0, 0, 0},
    };
    for (const option_case &c : cases) {
        SCOPED_TRACE(c.option);
        a.marker = {};
        gs_set_u16(GS_OPTION_WORD, c.option);
        draw_actor_model(0);
        EXPECT_EQ(a.marker.tx, c.tx);
        EXPECT_EQ(a.marker.ty, c.ty);
        EXPECT_EQ(a.marker.tz, c.tz);
        EXPECT_EQ(a.marker.rot_y, c.rot_y);
        EXPECT_EQ(a.marker.parent, c.option == 0x0100 ? a.root.parent : nullptr);
    }
    // Only the party's.
    battle_actors[4].marker = {};
    gs_set_u16(GS_OPTION_WORD, 0x0100);
    draw_actor_model(4);
    EXPECT_EQ(battle_actors[4].marker.ty, 0);
    gs_set_u16(GS_OPTION_WORD, 0);
    a.model = nullptr;
}

TEST_F(actor_draw_test, a_bone_matrix_for_the_effects_carries_the_view_once) {
    install_scene_fx_world();
    // The view moves everything 1000 along z.
    battle_view_frame.local.t[2] = 1000;
    compose_frame(&scene_frames[0]);
    battle_actor &a = battle_actors[4];
    a.prev_frame = 1;
    draw_actor_model(4);
    // Bone 0 (the root's first bone) stands at the actor's place (300, 60, -200), seen
    // through the view.
    const psx_matrix *m = fx_world.actor_bone_matrix(4, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(int32_t(m->t[0]), 300);
    EXPECT_EQ(int32_t(m->t[1]), 60);
    EXPECT_EQ(int32_t(m->t[2]), -200 + 1000);
    // Bone -1 is the auxiliary frame; below it nothing.
    EXPECT_EQ(fx_world.actor_bone_matrix(4, -1), &actor_aux_coords[4].coord.local);
    EXPECT_EQ(fx_world.actor_bone_matrix(4, -2), nullptr);
    battle_view_frame.local.t[2] = 0;
}

} // namespace

TEST_F(actor_draw_test, the_first_models_last_weapon_sits_nearer_and_shines_with_character_0s_hp) {
    // Character 0 stands in slot 2 at half its hit points; slot 0 wields weapon 15.
    std::string error;
    std::vector<lgp_writer_file> files;
    ASSERT_TRUE(battle_model_set_files(party_set(box, 16), "ROVA.DAT", 1, &files, &error)) << error;
    lgp_close(2);
    put_archive("bhero.lgp", files);
    ASSERT_EQ(lgp_open("bhero.lgp", 2), 1);
    memset(party_runtime, 0, sizeof party_runtime);
    combatant_views[0].character_id = 5;
    reinterpret_cast<uint8_t *>(&party_runtime[0])[1041] = 0x0F;
    uint8_t saved_ids[3];
    for (int32_t s = 0; s < 3; s++) {
        saved_ids[s] = party_slot_id(s);
        set_party_slot_id(s, uint8_t(s == 2 ? 0 : 4 + s));
    }
    party_runtime[2].current_hp = 50;
    party_runtime[2].max_hp = 100;
    battle_model *hero = scene_load_party_model("ROVA.DAT", party_weapon_byte(0), 0);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->weapons[15], nullptr);

    battle_actor &a = place_member(0, hero);
    struct weapon_case {
        int16_t model_id;
        uint8_t depth_mode;
        float depth;
        uint8_t intensity; // the pulse's full 255, shared out by the gauge for the hero
    } cases[] = {
        {0, 1, -4.0f, 127},
        {1, 0, 0.0f, 255},
    };
    for (const weapon_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model_id);
        a.model_id = c.model_id;
        g_draws = 0;
        draw_actor_model(0);
        const int body = g_draws;
        draw_actor_aux(0, 0);
        EXPECT_EQ(g_draws - body, 1);
        struct seen {
            int groups = 0;
            const vertex_op *op = nullptr;
        } s;
        skeleton_for_each_group(
            &s,
            [](void *arg, render_group *g) {
                auto *out = static_cast<seen *>(arg);
                out->groups++;
                out->op = g->vertex_op_flag ? &g->last_op : nullptr;
            },
            hero->weapons[15]);
        ASSERT_EQ(s.groups, 1);
        ASSERT_NE(s.op, nullptr);
        EXPECT_EQ(s.op->mesh[1], c.depth_mode);
        EXPECT_EQ(s.op->mesh_depth, c.depth);
        EXPECT_EQ(s.op->color[3], c.intensity);
    }
    a.model = nullptr;
    battle_model_free(hero);
    memset(party_runtime, 0, sizeof party_runtime);
    for (int32_t s = 0; s < 3; s++)
        set_party_slot_id(s, saved_ids[s]);
    combatant_views[0].character_id = 0;
}
