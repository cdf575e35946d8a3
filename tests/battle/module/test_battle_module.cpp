// The battle module's logic state machine over the real rules and the scene's stand-in:
// whole battles from a demo.bin made by the writers, to the hand-over to the hub; and the
// frame lock's band.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <functional>

#include "../models/model_app.h"
#include "ai_asm.h"
#include "battle/battle.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_prims.h"
#include "battle/fx/fx_scene_ops.h"
#include "battle/fx/own/summon.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "battle/init/battle_records.h"
#include "battle/init/kernel_battle.h"
#include "battle/models/battle_model.h"
#include "battle/module/battle_module.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/battle_sound.h"
#include "battle/scene/camera.h"
#include "battle/scene/actor_draw.h"
#include "battle/scene/playback.h"
#include "battle/scene/stage_draw.h"
#include "battle/rules/battle_start.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "battle/rules/scene_load.h"
#include "battle/rules/rules_util.h"
#include "battle/rules/steps.h"
#include "bytes/bytes.h"
#include "effects/frame/camera_player.h"
#include "polygon/anm.h"
#include "field/field.h"
#include "kernel_battle_writer.h"
#include "main/hub.h"
#include "menu/btlmenu/btlmenu.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "battle/scene/actor.h"
#include "menu/game_state.h"
#include "menu/party.h"
#include "battle/rules/one_hero.h"
#include "battle/rules/scene_fixture.h"

namespace {

constexpr uint16_t CLAW = 0x0120;

TEST(BattlePacing, TheLockBandIncludesItsEnds) {
    struct rate_case {
        double fps;
        int32_t catches_up;
    };
    for (const rate_case &c : {rate_case{14.0, 0}, {15.0, 0}, {13.99, 1}, {15.01, 1}, {60.0, 1}}) {
        SCOPED_TRACE(c.fps);
        EXPECT_EQ(battle_frame_catches_up(c.fps), c.catches_up);
    }
}

TEST(BattleDebugKeys, KeysSetTheOverlayTheBandTheLockAndThe7777State) {
    app_record app{};
    debug_overlay_level = 0;
    for (uint32_t want : {1u, 2u, 0u}) {
        battle_module_keys(HOST_MSG_KEYDOWN, 0x7A, 0, &app);
        EXPECT_EQ(debug_overlay_level, want);
    }
    battle_module_keys(HOST_MSG_KEYDOWN, 0x76, 0, &app);
    EXPECT_EQ(combatants[1].hp, 7777u);
    EXPECT_EQ(combatant_displays[2].shown_hp, 7777);
    // The band: the lower end not below 0 nor above the upper, the upper at most 60.
    for (int32_t i = 0; i < 20; i++)
        battle_module_keys(HOST_MSG_CHAR, '[', 0, &app);
    EXPECT_EQ(frame_lock_band[0], 0.0);
    for (int32_t i = 0; i < 20; i++)
        battle_module_keys(HOST_MSG_CHAR, ']', 0, &app);
    EXPECT_EQ(frame_lock_band[0], 15.0);
    for (int32_t i = 0; i < 60; i++)
        battle_module_keys(HOST_MSG_CHAR, '}', 0, &app);
    EXPECT_EQ(frame_lock_band[1], 60.0);
    frame_lock_band[0] = 14.0;
    frame_lock_band[1] = 15.0;
    battle_module_keys(HOST_MSG_CHAR, 'l', 0, &app);
    EXPECT_EQ(frame_lock, 0u);
    battle_module_keys(HOST_MSG_CHAR, 'l', 0, &app);
    // "b" is the stage's own drawing switch.
    battle_module_keys(HOST_MSG_CHAR, 'b', 0, &app);
    EXPECT_EQ(stage_draw_switch, 0u);
    battle_module_keys(HOST_MSG_CHAR, 'b', 0, &app);
    EXPECT_EQ(stage_draw_switch, 1u);
    battle_module_keys(HOST_MSG_CHAR, 's', 0, &app);
    EXPECT_EQ(app.switch_pending, 1);
    EXPECT_EQ(app.callbacks.pending_module.on_keys, nullptr);
}

class BattleModule : public scene_fixture {
  protected:
    void SetUp() override {
        for (int32_t i = 0; i < KB_RANDOM_TABLE_SIZE; i++)
            kernel_battle_rules()[KB_RANDOM_TABLE + i] = uint8_t(i * 89 + 7);
        scene_fixture::SetUp();
        battle_register_module(&battle_module);
        kernel_command_record(1)[COMMAND_TARGET] = 0x01;
        set_up_one_hero();
        battle_outcome = 0;
        field_request = {};
        prev_module = MAIN_STATE_FIELD;
        main_state = MAIN_STATE_BATTLE;
        frame_lock = 0;
        app = app_record{};
    }
    void TearDown() override {
        battle_module_exit(nullptr);
        frame_lock = 1;
        scene_fixture::TearDown();
    }

    // Scene `scene`'s enemy: `hp`, clawing a random opponent in its turn when `attacks`.
    void set_enemy(int32_t scene, uint32_t hp, bool attacks, uint16_t next_battle = 0xFFFF) {
        scene_spec &s = scenes[scene];
        s.enemies[0].hp = hp;
        s.enemies[0].speed = 80;
        s.enemies[0].attack = 60;
        s.enemies[0].exp = 30;
        s.enemies[0].money = 40;
        s.formations[0].next_battle = next_battle;
        s.formations[0].setup_flags = 0x0004;
        s.formations[0].placements[0].flags = 8 | 0x10;
        attack_record_spec claw;
        claw.damage = 0x11;
        claw.power = 40;
        claw.target = 0x03;
        const std::vector<uint8_t> rec = attack_record_build(claw);
        s.attacks[0].id = CLAW;
        std::memcpy(s.attacks[0].record, rec.data(), sizeof s.attacks[0].record);
        if (!attacks) return;
        std::string error;
        ASSERT_TRUE(ai_assemble("owners 1\nowner 0\nslot 1\n  addr2 0x2070\n  load2 0x20A0\n"
                                "  randbit\n  store\n  push8 32\n  push16 0x0120\n  queue\n  end\n",
                                &s.enemy_ai, &error))
            << error;
    }

    // Runs the module on battle `id` until it hands over to the hub: the frames it took.
    // `each_frame` looks at the battle after every logic step.
    int32_t play(uint16_t id, bool party_attacks, const std::function<void()> &each_frame = {}) {
        battle_request = {id, request_flags};
        battle_module_init(nullptr);
        int32_t frames = 0;
        while (!app.switch_pending && frames < 5000) {
            battle_running = 1;
            battle_logic_step(&app);
            if (each_frame) each_frame();
            if (battle_phase == 2)
                for (int32_t step = 0; step < 4; step++) {
                    btlmenu_frame();
                    if (party_attacks && first_command_actor() == 0)
                        queue_battle_command(0, 1, 0, 0x10);
                }
            frames++;
        }
        return frames;
    }

    app_record app;
    uint16_t request_flags = 0;
};

// The module's start-up, as the hub calls it, leaves no hook of the effect toolkit at its
// default, and each reaches the routine of the scene or the menu that owns it.
TEST_F(BattleModule, AfterStartUpEveryEffectHookIsTheGamesOwn) {
    fx_world_reset();
    fx_played_reset();
    fx_scene_ops_reset();
    battle_request = {492, 0};
    battle_module.enter(nullptr);
    const char *names[64] = {};
    const int32_t unset = fx_world_unset(names, 64);
    std::string left;
    for (int32_t i = 0; i < unset && i < 64; i++)
        left += std::string(" ") + names[i];
    EXPECT_EQ(unset, 0) << "left at their defaults:" << left;
    EXPECT_EQ(fx_scene_ops_unset(names, 64), 0) << names[0];
    const fx_played_action &p = fx_played;
    for (const void *word : {(const void *)p.target_mask, (const void *)p.acting_actor,
                             (const void *)p.multi_target_flag, (const void *)p.result_flag_masks,
                             (const void *)p.damage_list, (const void *)p.hit_damage_hidden,
                             (const void *)p.primary_target})
        EXPECT_NE(word, nullptr);
    damage_entries[0].shown_value = 1234;
    EXPECT_EQ(played_damage_value(0), 1234) << "the effects read the scene's damage entries";

    fx_world.set_help_text(12);
    EXPECT_EQ(btlmenu_bars.message_on, 1);
    EXPECT_EQ(btlmenu_bars.message_id, 12);
    fx_world.set_help_text(-1);
    EXPECT_EQ(btlmenu_bars.message_on, 0);
    const int32_t index = fx_draw_buffer_index();
    btlmenu_swap_draw_buffers();
    EXPECT_EQ(fx_draw_buffer_index(), index ^ 1) << "the gun and the draw list follow the swap";
    battle_actors[4].draw_flags = 0;
    fx_world.mark_fading(4);
    EXPECT_EQ(battle_actors[4].draw_flags & 0x08, 0x08);
    EXPECT_EQ(actor_aux_coords[4].flags & 0x08, 0x08);
    // The camera scripts write the live camera and the projection the frame applies.
    EXPECT_EQ(camera_script_out.eye, &battle_camera.eye);
    EXPECT_EQ(camera_script_out.focus, &battle_camera.focus);
    EXPECT_EQ(camera_script_out.projection_distance, &battle_projection_distance);

    // The played action's operations reach the scene's actors.
    battle_actors[5].action_kind = 2;
    battle_actors[5].action_id = 9;
    uint8_t kind = 0, id = 0;
    p.actor_action(5, &kind, &id);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(id, 9);
    for (int32_t a = 0; a < 3; a++)
        battle_actors[a].action_done = battle_actors[a].state_flags = 0;
    p.party_action_done();
    p.party_no_marker();
    for (int32_t a = 0; a < 3; a++) {
        EXPECT_EQ(battle_actors[a].action_done, 1);
        EXPECT_EQ(battle_actors[a].state_flags & ACTOR_NO_MARKER, ACTOR_NO_MARKER);
    }
    EXPECT_EQ(p.flush_packages, flush_b3d_packages);
    battle_actors[6].action_done = 0;
    battle_actors[6].state_flags = ACTOR_PRESENT;
    actor_draw_states[6].flags = DRAW_AXIS_SCALE;
    played_actor_done(6);
    EXPECT_EQ(battle_actors[6].action_done, 1);
    EXPECT_EQ(battle_actors[6].state_flags, 0);
    EXPECT_EQ(actor_draw_states[6].flags, 0);
    battle_model limitless{};
    battle_actors[7].model = &limitless;
    p.load_limit_anims(7, "NONE.DAT");
    EXPECT_EQ(limitless.limit_anim_count, BATTLE_LIMIT_ANIMS) << "the set is made for the file";
    free_limit_anims(&limitless);
    battle_actors[7].model = nullptr;

    // Effects load their own models through the model library and pose them into the
    // extra model's slot.
    EXPECT_EQ(effect_model_loader.load, load_battle_effect_model);
    EXPECT_EQ(load_effect_model(MODEL_PRESET_EFFECT, 6, nullptr), nullptr);
    battle_model *m = create_battle_model(0, 0);
    ASSERT_NE(m, nullptr);
    m->skel = skeleton_create(2);
    const psx_matrix matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {10, 20, 30}};
    draw_effect_actor_model(0, &matrix, 0, m);
    EXPECT_EQ(m->transform.matrices, battle_actors[3].bone_matrix);
    EXPECT_EQ(m->transform.positions,
              reinterpret_cast<float_vector3 *>(battle_actors[3].joint_pos));
    battle_model_free(m);
}

// The summon's extra actor is hung on the view frame, its bones on its root, once the
// battle's 3-D data exists; before that its frames are left alone.
TEST_F(BattleModule, TheExtraActorsFramesAreSetUpOnceTheSceneHasItsData) {
    battle_request = {492, 0};
    battle_module_init(nullptr);
    ASSERT_NE(extra_hooks.setup_frames, nullptr);
    battle_actor &extra = battle_actors[3];
    auto set_up = [&] {
        extra.root.parent = nullptr;
        extra.bones[0].parent = nullptr;
        extra_hooks.setup_frames(3);
    };
    if (!b3d) {
        set_up();
        EXPECT_EQ(extra.root.parent, nullptr);
    }
    for (int32_t frames = 0; battle_logic_state < 7 && frames < 200; frames++) {
        battle_running = 1;
        battle_logic_step(&app);
    }
    ASSERT_NE(b3d, nullptr);
    set_up();
    EXPECT_EQ(extra.root.parent, &battle_view_frame);
    EXPECT_EQ(extra.bones[0].parent, &extra.root);
}

// A large effect's camera script, started once the battle plays, moves the camera the stage
// is drawn through: its eye and focus reach the live camera and the view built from it,
// and the action camera's choice holds back while the effect is busy.
TEST_F(BattleModule, ACameraScriptInAPlayingBattleMovesTheLiveCamera) {
    set_enemy(0, 5000, false);
    write_archive();
    battle_request = {492, 0};
    battle_module_init(nullptr);
    for (int32_t frames = 0; battle_logic_state < 7 && frames < 200; frames++) {
        battle_running = 1;
        battle_logic_step(&app);
    }
    ASSERT_GE(battle_logic_state, 7u);
    // Eye and focus set (eye words carry bit 6), the projection distance, a wait of both.
    static const int16_t script[] = {0x41, 1200, -1800, 2400, 0x81, 100, -600, 200,
                                     0x48, 300,  0x40,  30,   0x80, 30,  -1};
    camera_script_player player{};
    player.form = &CAMERA_FORM_LIMIT;
    effect_busy = 1;
    ASSERT_GE(start_camera_script(&player, script, sizeof script / sizeof script[0], nullptr, 0),
              0);
    for (int32_t frame = 0; frame < 3; frame++) {
        battle_running = 1;
        battle_logic_step(&app);
    }
    EXPECT_EQ(battle_camera.eye.x, 1200);
    EXPECT_EQ(battle_camera.eye.y, -1800);
    EXPECT_EQ(battle_camera.eye.z, 2400);
    EXPECT_EQ(battle_camera.focus.x, 100);
    EXPECT_EQ(battle_camera.focus.y, -600);
    EXPECT_EQ(battle_camera.focus.z, 200);
    EXPECT_EQ(battle_projection_distance, 300);
    // The view puts the script's eye at its origin and its focus straight ahead.
    auto in_view = [](int32_t x, int32_t y, int32_t z) {
        const psx_vector p = {x, y, z};
        psx_vector r;
        scene_rotate(&battle_camera_matrix, &p, &r);
        return psx_vector{r.x + battle_camera_matrix.t[0], r.y + battle_camera_matrix.t[1],
                          r.z + battle_camera_matrix.t[2]};
    };
    const psx_vector eye = in_view(1200, -1800, 2400), focus = in_view(100, -600, 200);
    for (int32_t v : {eye.x, eye.y, eye.z, focus.x, focus.y})
        EXPECT_LE(std::abs(v), 4);
    EXPECT_GT(focus.z, 2500);
    effect_busy = 0;
}

TEST_F(BattleModule, ALostBattleFromTheFieldEndsPlay) {
    set_enemy(0, 5000, true);
    write_archive();
    ASSERT_LT(play(492, false), 5000);
    EXPECT_EQ(app.callbacks.pending_module.on_enter, hub_enter);
    EXPECT_EQ(main_state, MAIN_STATE_FIELD);
    EXPECT_EQ(field_request.reason, REASON_END_PLAY);
    EXPECT_EQ(battle_request.flags, 0);
    EXPECT_EQ(prev_module, MAIN_STATE_BATTLE);
    EXPECT_EQ(le16(character_record(0) + CR_CURRENT_HP), 0);
}

TEST_F(BattleModule, AWonBattleFromTheFieldOpensTheResults) {
    set_enemy(0, 1, false);
    write_archive();
    ASSERT_LT(play(492, true), 5000);
    EXPECT_EQ(main_state, MAIN_STATE_RESULTS);
    EXPECT_EQ(results_return_state, MAIN_STATE_FIELD);
    EXPECT_EQ(battle_phase, 4);
    EXPECT_EQ(battle_outcome, 4);
    EXPECT_EQ(field_request.reason, REASON_NONE);
    EXPECT_EQ(prev_module, MAIN_STATE_BATTLE);
}

// The battle's own end raises the scene's music requests: a battle won with the victory
// pose plays music 46 and turns to the victory camera while the battle still plays, and
// the results open after it; a lost one plays music 58. Without the victory pose no
// music changes, nor with the request's flag that keeps the field's music.
TEST_F(BattleModule, TheEndPlaysTheVictoryOrDefeatMusicBeforeHandingOver) {
    struct end_case {
        const char *name;
        uint16_t setup_flags;
        bool won;
        uint16_t request_flags;
        int32_t music;
    };
    constexpr uint16_t POSE = 0x0004 | SETUP_VICTORY_POSE;
    for (const end_case &c : {end_case{"won with the pose", POSE, true, 0, 46},
                              end_case{"won without it", 0x0004, true, 0, 0},
                              end_case{"won, music kept", POSE, true, 0x20, 0},
                              end_case{"lost", 0x0004, false, 0, 58}}) {
        SCOPED_TRACE(c.name);
        TearDown(); // each case from a fresh module, party and hub
        SetUp();
        request_flags = c.request_flags;
        set_enemy(0, c.won ? 1 : 5000, !c.won);
        scenes[0].formations[0].setup_flags = c.setup_flags;
        write_archive();
        battle_music_request = 0;
        int32_t music_frame = -1, frame = 0, camera = 0, state = 0;
        uint32_t end_state = 0;
        bool still_battle = false;
        ASSERT_LT(play(492, c.won,
                       [&] {
                           frame++;
                           if (music_frame >= 0 || battle_music_request == 0) return;
                           music_frame = frame;
                           camera = action_camera_id;
                           state = scene_state;
                           end_state = battle_end_state;
                           still_battle = main_state == MAIN_STATE_BATTLE;
                       }),
                  5000);
        battle_module_exit(nullptr);
        EXPECT_EQ(victory_music_request | defeat_music_request, 0);
        if (c.music == 0) {
            EXPECT_EQ(music_frame, -1);
            continue;
        }
        EXPECT_EQ(battle_music_request, c.music);
        ASSERT_GE(music_frame, 0);
        EXPECT_TRUE(still_battle);
        EXPECT_LE(end_state, 2u) << "the end still waits for the scene";
        if (c.won) {
            EXPECT_EQ(camera, CAMERA_SECOND) << "the victory camera";
            EXPECT_EQ(state, 5) << "the scene's ending state";
            EXPECT_EQ(main_state, MAIN_STATE_RESULTS);
        }
    }
}

// The module's frame starts with the layers: one marked finished is gone after it. The
// end of a battle stops the battle's sounds through the scene, and the rules' help texts
// reach the menu's help bar.
TEST_F(BattleModule, TheFrameStepsTheLayersAndTheEndStopsTheSounds) {
    model_app drawing;
    battle_request = {492, 0};
    battle_module_init(drawing.app.get());
    EXPECT_EQ(stop_battle_sound_hook, stop_battle_sound);
    EXPECT_EQ(help_bar_text_hook, btlmenu_set_help_text);
    static b3d_data data;
    memset(&data, 0, sizeof data);
    b3d_data *saved = b3d;
    b3d = &data;
    ASSERT_NE(alloc_b3d_layer(), nullptr);
    data.layers[0].state = 3; // finished
    battle_module_frame(drawing.app.get());
    EXPECT_EQ(data.layers[0].state, 0);
    b3d = saved;
}

TEST_F(BattleModule, AChainPlaysItsFollowingBattleInTheSameStay) {
    set_enemy(0, 1, false, 496); // scene 124, formation 0
    set_enemy(1, 1, false);
    write_archive();
    ASSERT_LT(play(492, true), 5000);
    EXPECT_EQ(battle_chain_index, 2u);
    EXPECT_EQ(main_state, MAIN_STATE_RESULTS);
}

TEST_F(BattleModule, AMissingSceneArchiveEndsTheBattleAtOnceWithoutRewards) {
    const uint32_t money = gs_get_u32(GS_MONEY);
    ASSERT_LT(play(492, false), 5000); // no demo.bin written
    EXPECT_EQ(scene_load_failed, 1);
    EXPECT_EQ(main_state, MAIN_STATE_FIELD);
    EXPECT_EQ(field_request.reason, REASON_NONE);
    EXPECT_EQ(le16(character_record(0) + CR_CURRENT_HP), 60);
    EXPECT_EQ(gs_get_u32(GS_MONEY), money);
}

TEST_F(BattleModule, AnEscapeFromTheWorldMapReturnsToItAndCountsTheEscape) {
    set_enemy(0, 5000, false);
    write_archive();
    prev_module = MAIN_STATE_WORLD_MAP;
    battle_request = {492, 0};
    battle_module_init(nullptr);
    // Play until the battle runs, then end it by escape.
    int32_t frames = 0;
    while (battle_logic_state < 7 && frames++ < 100)
        battle_logic_step(&app);
    battle_vars.battle_end_flags |= 0x04;
    while (!app.switch_pending && frames++ < 5000) {
        battle_running = 1;
        battle_logic_step(&app);
    }
    EXPECT_EQ(main_state, MAIN_STATE_WORLD_MAP);
    EXPECT_EQ(gs_get_u16(3002), 1);
}

} // namespace
