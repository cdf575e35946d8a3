// The module on maps of a test archive: entering and starting a map, the return from
// the menu, the resume rule, the in-place map switch, the reasons that end play, and
// the maps that cannot be loaded or set up.
#include <gtest/gtest.h>

#include <string>

#include "field/field_models.h"
#include "field/map_settings.h"
#include "field_model_list_writer.h"
#include "graphics/dx_rend.h"
#include "main/fmovie.h"
#include "module_fixture.h"
#include "polygon/anm.h"
#include "polygon/anm_model.h"
#include "field/event_sound.h"
#include "sound/sound.h"
#include "support/capture.h"

using namespace field_test;

namespace {

class Module : public field_bench {
  protected:
    // The field's frames until it asks to leave (at most `limit`): the frames run.
    int frames_until_leave(int limit) {
        int frames = 0;
        while (!leave_pending() && frames < limit) {
            field_module_main(&app);
            frames++;
        }
        return frames;
    }
    bool leaves_to_hub() const {
        return leave_pending() && app.callbacks.pending_module.on_frame == hub_main;
    }
    // A failed entry: its debug text.
    std::string enter_failing(int32_t id) {
        current_map_id = uint16_t(id);
        // The map's set-up makes the field's record the program's, which then prints.
        app.debug_output = 1;
        int result = -1;
        std::string text = capture_debug([&] { result = field_module_init(&app); });
        EXPECT_EQ(result, 0);
        return text;
    }
    void expect_play_ends_with_an_error(const std::string &text, int32_t id) {
        EXPECT_EQ(main_state, MAIN_STATE_END_OF_PLAY);
        EXPECT_TRUE(leaves_to_hub());
        EXPECT_EQ(get_field_section(FIELD_SECTION_EVENT), nullptr) << "the map is freed";
        // The line ends with its reason where a refusal gave one.
        const std::string line = "Failed to load field map " + std::to_string(id);
        size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_TRUE(text[at + line.size()] == '\n' || text[at + line.size()] == ':') << text;
        EXPECT_NE(host_exit_failure(nullptr), nullptr);
    }
};

TEST_F(Module, EntryLoadsAndStartsTheMap) {
    add_map(138, map_fixture(-120).bytes());
    open_archive();
    // As after the start state: the first start keeps the request's destination.
    loaded_state_flag = 1;
    field_request.dest_direction = 96;
    enter_map(138);
    EXPECT_EQ(main_state, MAIN_STATE_FIELD);
    EXPECT_EQ(field_has_started, 1);
    EXPECT_EQ(field_loading_map_id, 138);
    EXPECT_EQ(std::string(event_file_name()), "map138\\map138");
    EXPECT_NE(get_field_section(FIELD_SECTION_EVENT), nullptr);
    // The map's settings: its near plane; the field's far plane and viewport.
    EXPECT_EQ(app.projection_params.near_plane, 16.0f);
    EXPECT_EQ(app.projection_params.far_plane, 32000.0f);
    EXPECT_EQ(app.viewport.x, 0);
    EXPECT_EQ(app.viewport.y, 16);
    EXPECT_EQ(app.viewport.width, 640);
    EXPECT_EQ(app.viewport.height, 448);
    EXPECT_DOUBLE_EQ(field_frame_period, double(TEST_PERIOD));
    // A fresh start: the request and the scripts are set up, the entry fades in.
    EXPECT_EQ(field_request_pointer, &field_request);
    EXPECT_EQ(field_request.camera_height_offset, -120);
    EXPECT_EQ(field_request.upper_plain_depth, 1);
    EXPECT_EQ(field_request.lower_plain_depth, 4095);
    EXPECT_EQ(field_actors[field_request.player_actor].facing, 96);
    EXPECT_EQ(field_request.fade_kind, 1);
    EXPECT_EQ(field_camera.centre_x, 160);
    EXPECT_EQ(field_camera.centre_y, 120);
    EXPECT_FALSE(leave_pending());

    // A frame: the logic, then the scene drawn; the shell presents it afterwards.
    driver_calls().clear();
    field_module_main(&app);
    EXPECT_FALSE(leave_pending());
    EXPECT_EQ(field_entry_frames, 1);
    ASSERT_GE(driver_calls().size(), 4u);
    EXPECT_EQ(driver_calls().back(), "end");
}

TEST_F(Module, BackFromTheMenuReloadsNothing) {
    add_map(300, map_fixture().bytes());
    open_archive();
    enter_map(300);
    const uint8_t *section = get_field_section(FIELD_SECTION_EVENT);
    field_actors[0].x = 12345;
    event_entities.pc[0] = 777;
    field_request.fade_kind = 0;
    field_request.status = REQUEST_PENDING;
    app.projection_params.near_plane = 3.0f;
    app.viewport = {};
    prev_module = MAIN_STATE_MENU;
    current_map_id = 301; // no such member: nothing may load
    ASSERT_EQ(field_module_init(&app), 1);
    EXPECT_EQ(get_field_section(FIELD_SECTION_EVENT), section);
    EXPECT_EQ(field_actors[0].x, 12345);
    EXPECT_EQ(event_entities.pc[0], 777);
    EXPECT_EQ(field_request.status, REQUEST_PENDING);
    // Only the projection planes, the viewport and the fade are set again.
    EXPECT_EQ(app.projection_params.near_plane, 50.0f);
    EXPECT_EQ(app.projection_params.far_plane, 32000.0f);
    EXPECT_EQ(app.viewport.height, 448);
    EXPECT_EQ(field_request.fade_kind, 1);
    EXPECT_EQ(field_request.fade_level, 256);
}

// Fresh or resumed by prev_module; a resumed map's waiting request is done.
TEST_F(Module, ResumeRuleByPrevModule) {
    add_map(300, map_fixture().bytes());
    open_archive();
    enter_map(300);
    const struct {
        int16_t prev;
        bool resumes;
    } cases[] = {{0, false}, {1, false}, {3, false},  {6, false},  {7, false},
                 {8, false}, {9, false}, {10, false}, {11, false}, {2, true},
                 {12, true}, {13, true}, {16, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prev);
        prev_module = c.prev;
        main_state = 99;
        field_request.status = REQUEST_PENDING;
        field_request.fade_kind = 0;
        field_leave_fade = 1;
        start_field_map();
        EXPECT_EQ(field_request.status, c.resumes ? REQUEST_DONE : REQUEST_PENDING);
        EXPECT_EQ(main_state, c.resumes ? 99 : MAIN_STATE_FIELD);
        // The fade restarts except after a menu operation.
        EXPECT_EQ(field_request.fade_kind, c.prev == 13 ? 0 : 1);
        EXPECT_EQ(field_leave_fade, 0);
    }
    // Without the scripts' state a map always starts afresh.
    event_vars.actors = nullptr;
    prev_module = 2;
    main_state = 99;
    start_field_map();
    EXPECT_EQ(main_state, MAIN_STATE_FIELD);
}

TEST_F(Module, BackFromABattleRestartsTheMusic) {
    add_map(300, map_fixture().bytes());
    open_archive();
    enter_map(300);
    static std::vector<std::vector<int32_t>> commands;
    commands.clear();
    event_sound_entry = [](int32_t code, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
        commands.push_back({code, a, b, c, d, e});
        return 1;
    };
    prev_module = MAIN_STATE_BATTLE;
    field_request.field_music = 7;
    field_request.reason = REASON_BATTLE;
    field_encounter_counters[ENCOUNTER_BATTLE_FLAG] = 1;
    field_encounter_counters[ENCOUNTER_STEP] = 5;
    start_field_map();
    event_sound_entry = SoundAccessSection;
    const std::vector<std::vector<int32_t>> expected = {{24, 7, 4, 0, 0, 0}};
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(event_vars.battle_return, 1);
    // A random encounter's battle: its flags and the request go.
    EXPECT_EQ(field_request.reason, REASON_NONE);
    EXPECT_EQ(field_encounter_counters[ENCOUNTER_BATTLE_FLAG], 0);
    EXPECT_EQ(field_encounter_counters[ENCOUNTER_STEP], 0);
    EXPECT_EQ(field_request.status, REQUEST_DONE);
}

TEST_F(Module, MapJumpSwitchesTheMapInPlace) {
    add_map(300, map_fixture().bytes());
    add_map(301, map_fixture(44).bytes());
    open_archive();
    enter_map(300);
    // The entry's fade-in still runs, so the jump goes at once; its colour (red here)
    // clears the screen.
    field_request.fade_colour[0] = 1;
    field_request.reason = REASON_MAP_JUMP;
    field_request.parameter = 301;
    driver_calls().clear();
    field_module_main(&app);
    EXPECT_FALSE(leave_pending());
    EXPECT_EQ(field_map_reloaded, 1);
    EXPECT_EQ(current_map_id, 301);
    EXPECT_EQ(field_loading_map_id, 301);
    EXPECT_EQ(field_request.prev_map, 300);
    EXPECT_EQ(prev_module, MAIN_STATE_FIELD);
    EXPECT_EQ(field_request.camera_height_offset, 44);
    EXPECT_EQ(field_request.reason, REASON_NONE) << "a fresh start clears the request";
    const std::vector<std::string> expected = {"colour 1 0 0", "clear", "clear", "begin",
                                               "end",          "flip",  "clear"};
    EXPECT_EQ(driver_calls(), expected);
    EXPECT_EQ(fade_screen_colour[0], 0);
}

TEST_F(Module, MapJumpToAMapThatCannotLoadEndsPlay) {
    add_map(300, map_fixture().bytes());
    open_archive();
    enter_map(300);
    field_request.reason = REASON_MAP_JUMP;
    field_request.parameter = 302;
    std::string text = capture_debug([&] { field_module_main(&app); });
    expect_play_ends_with_an_error(text, 302);
}

// Both end play by leaving to the hub with main_state 19, freeing the map.
TEST_F(Module, EndOfPlayReasonsLeaveToTheHub) {
    add_map(300, map_fixture().bytes());
    open_archive();
    for (uint8_t reason : {REASON_QUIT, REASON_END_PLAY}) {
        SCOPED_TRACE(int(reason));
        clear_pending();
        prev_module = 0;
        enter_map(300);
        field_request.reason = reason;
        field_module_main(&app);
        EXPECT_TRUE(leaves_to_hub());
        EXPECT_EQ(main_state, MAIN_STATE_END_OF_PLAY);
        EXPECT_EQ(prev_module, MAIN_STATE_FIELD);
        EXPECT_EQ(field_request.reason, reason);
        EXPECT_EQ(get_field_section(FIELD_SECTION_EVENT), nullptr);
    }
}

TEST_F(Module, MenuRequestLeavesKeepingTheMapAfterItsFade) {
    add_map(300, map_fixture().bytes());
    open_archive();
    enter_map(300);
    const uint8_t *section = get_field_section(FIELD_SECTION_EVENT);
    field_request.reason = REASON_MAIN_MENU;
    // The entry's fade-in (16 frames), then the menu's fade-out (18).
    EXPECT_EQ(frames_until_leave(100), 16 + 18);
    EXPECT_TRUE(leaves_to_hub());
    EXPECT_EQ(main_state, MAIN_STATE_MENU);
    EXPECT_EQ(get_field_section(FIELD_SECTION_EVENT), section);
}

TEST_F(Module, BattleRequestLeavesFreeingTheMap) {
    add_map(300, map_fixture().bytes());
    open_archive();
    enter_map(300);
    field_request.reason = REASON_BATTLE;
    field_request.parameter = 12;
    EXPECT_EQ(frames_until_leave(5), 1);
    EXPECT_EQ(main_state, MAIN_STATE_BATTLE_ENTRY);
    EXPECT_EQ(get_field_section(FIELD_SECTION_EVENT), nullptr);
}

TEST_F(Module, AMissingMapEndsPlayWithAnError) {
    open_archive();
    std::string text = enter_failing(5);
    expect_play_ends_with_an_error(text, 5);
    // An id past the map list names no map at all.
    clear_pending();
    text = enter_failing(MAP_COUNT);
    expect_play_ends_with_an_error(text, MAP_COUNT);
}

// As the shell enters it: the switch that runs the entry is still pending, so the
// field's first frame leaves, running nothing of the map.
TEST_F(Module, AFailedEntryLeavesInItsFirstFrame) {
    open_archive();
    current_map_id = 5;
    module_record field = {};
    field_register_module(&field_module);
    field.on_enter = field_module.enter;
    field.on_frame = field_module.frame;
    ASSERT_EQ(app_switch_module(&field, &app), 1);
    capture_debug([&] { app_module_tick(&app); });
    EXPECT_FALSE(leave_pending());
    EXPECT_EQ(main_state, MAIN_STATE_END_OF_PLAY);
    driver_calls().clear();
    field_module_main(&app);
    EXPECT_TRUE(leaves_to_hub());
    EXPECT_TRUE(driver_calls().empty()) << "no frame of the map was drawn";
}

TEST_F(Module, ARefusedEventSectionEndsPlayWithAnError) {
    map_fixture bad;
    bad.sections[FIELD_SECTION_EVENT] = event_section_bytes(49);
    add_map(300, bad.bytes());
    open_archive();
    std::string text = enter_failing(300);
    expect_play_ends_with_an_error(text, 300);
}

// Models that cannot be made and a background that cannot be built are load failures:
// nothing is started.
TEST_F(Module, MapsThatCannotBeSetUpEndPlayWithAnError) {
    map_fixture models;
    models.sections[FIELD_SECTION_MODELS] = {0, 0, 17, 0, 0, 0}; // 17 models for 16 actors
    add_map(300, models.bytes());
    map_fixture background;
    background.sections[FIELD_SECTION_PREBUILT].clear();
    add_map(301, background.bytes());
    open_archive();
    for (int32_t id : {300, 301}) {
        SCOPED_TRACE(id);
        clear_pending();
        main_state = MAIN_STATE_FIELD;
        field_request_pointer = nullptr;
        field_request.status = REQUEST_PENDING;
        std::string text = enter_failing(id);
        expect_play_ends_with_an_error(text, id);
        EXPECT_EQ(field_request_pointer, nullptr) << "the scripts were not started";
        if (id == 301)
            EXPECT_NE(text.find("Failed to load field map 301: map301: Field background could "
                                "not be built"),
                      std::string::npos)
                << text;
    }
}

} // namespace

namespace {

// The set-up the field's model loads were given, as the fake loaders saw it.
render_setup g_model_setup;
anim *recording_anim(render_setup *setup, const char *) {
    g_model_setup = *setup;
    uint8_t order[4] = {0, 1, 2, 0};
    return anim_create(2, 1, order);
}
anim_model *recording_model(const char *, anim *, render_setup *, app_record *, const char *,
                            const char *) {
    return new anim_model{};
}
void recording_free(anim_model *m) {
    delete m;
}

} // namespace

TEST_F(Module, AMapStartSetsTheModelsTextureWordsAndStopsAFormerMovie) {
    field_model_list_input list;
    field_model_list_model m;
    m.name = "one";
    m.skeleton = "aaaa.hrc";
    m.anims.push_back({"stand.a", 1});
    list.models.push_back(m);
    map_fixture map;
    std::string error;
    ASSERT_TRUE(field_model_list_write(list, 0, &map.sections[FIELD_SECTION_MODELS], &error))
        << error;
    add_map(300, map.bytes());
    open_archive();
    field_model_loader = {recording_anim, recording_model, recording_free, nullptr};
    g_model_setup = render_setup{};
    g_model_setup.tim_options = g_model_setup.threshold_color = 7;
    g_model_setup.palette_flags = 7;
    // A movie the map before left playing.
    field_request.reason = REASON_MOVIE_PLAY;
    update_field_movie();
    ASSERT_EQ(field_movie_playing(), 1);
    field_request.reason = REASON_NONE;
    enter_map(300);
    EXPECT_EQ(field_movie_playing(), 0);
    EXPECT_EQ(g_model_setup.tim_options, 1u);
    EXPECT_EQ(g_model_setup.threshold_color, 0u);
    EXPECT_EQ(g_model_setup.palette_flags, 0u);
    EXPECT_EQ(g_model_setup.blend_mode, 6);
    free_field_map(&app);
    field_model_loader = field_default_model_loaders();
}
