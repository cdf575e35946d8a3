// The game run for real on the host window and the sample data: start-up and shutdown
// in their order (the fake field reports its calls, and the engine's steps are seen
// through the state they leave at those calls), the failure paths, and a whole run that
// ends through the closing movie.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/init/kernel_tables.h"
#include "battle/transition/transition.h"
#include "field/field.h"
#include "file/smcdfile.h"
#include "graphics/directx.h"
#include "graphics/dx_rend.h"
#include "host/host_replay.h"
#include "host/host_time.h"
#include "input/pad.h"
#include "main/com.h"
#include "main/hub.h"
#include "main/initpath.h"
#include "main/main.h"
#include "main/orbs.h"
#include "main/timer.h"
#include "mem/mem.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"
#include "menu/party.h"
#include "polygon/rsd.h"
#include "sound/midi1.h"
#include "sound/sound_internal.h"
#include "sound/sound_settings.h"
#include "support/capture.h"
#include "boot_fixture.h"
#include "fake_field.h"
#include "lzss_writer.h"
#include "tool_file.h"

namespace {

const int GAME_SLOTS[6] = {14, 2, 3, 4, 0, 1};

int open_game_slots() {
    int open = 0;
    for (int slot : GAME_SLOTS) {
        const lgp_slot *s = lgp_get_slot(slot);
        if (s && s->stream) open++;
    }
    return open;
}

void note(const std::string &text) {
    boot_trace().push_back("[" + text + "]");
}

void note_com_and_flags() {
    note("com " + std::to_string(com_initialized()));
    note("default flags " + std::to_string(rsd_default_flags));
}

void note_menu_render_states() {
    note("menu render states " + std::to_string(menu_render_states_held()));
}

// Records the fake field's call, and at some calls the state the engine's steps left
// behind. The field's display mode comes after the first steps (paths, the menu table,
// input, sound, MIDI, archives), its set-up just before the render flags and COM, the
// start state after the kernel and the menus, and its teardown after the releases of
// shutdown's first part and before COM stops.
void startup_trace(const char *call) {
    std::string c = call;
    boot_trace().push_back(c);
    if (c.rfind("set_field_display_mode", 0) == 0) {
        // The test marks the table's gradient flag 0; the clear sets it again.
        note(std::string("menu table ") +
             (gradient_alpha_flag() == 1 && menu_render_states_held() == 0 ? "cleared"
                                                                           : "not cleared"));
        uint32_t first = 0, interval = 0;
        pad_get_repeat(&first, &interval);
        note("repeat " + std::to_string(first) + " " + std::to_string(interval));
        note(std::string("sound ") + (g_sound.on ? "on " : "off ") + g_sound.effect_folder + " " +
             g_sound.music_folder);
        note(std::string("effect 43 ") + (g_sound.cache[43] ? "loaded" : "missing"));
        note("archives " + std::to_string(open_game_slots()));
        note("convert " + std::to_string(rsd_convert_mode));
    } else if (c.rfind("field_global_init", 0) == 0) {
        note_com_and_flags();
    } else if (c == "load_demo_save") {
        note_com_and_flags();
        const uint8_t *ember = kernel_orb_record(37);
        note(std::string("kernel ") + (ember && orb_kind(ember) == 9 ? "loaded" : "missing"));
        note_menu_render_states();
        note("field words " + std::to_string(field_start_word | field_state_words[0] |
                                             field_state_words[1] | field_flag_word));
    } else if (c == "field_global_exit") {
        note(std::string("sound ") + (g_sound.on ? "on" : "off"));
        note(std::string("paths ") + (get_data_path() ? "kept" : "freed"));
        note("archives " + std::to_string(open_game_slots()));
        note(std::string("timer ") + (game_timer_running() ? "running" : "stopped"));
        note(std::string("main record ") + (main_record_get() ? "kept" : "freed"));
        note(std::string("effect 43 ") + (g_sound.cache[43] ? "loaded" : "freed"));
        note_menu_render_states();
        note("com " + std::to_string(com_initialized()));
    }
}

// The game's entry, then the changes a test asks for.
void (*g_configure)(app_record *app);
int g_debug;

void test_entry(void) {
    game_entry();
    app_record *app = app_get();
    ASSERT_NE(app, nullptr);
    // Both flags: the display start-up sets the debug flag back to the log flag.
    app->debug_output = app->log_output = g_debug;
    if (g_configure) g_configure(app);
}

// After start-up: what the hub will find, then the window closes before any frame.
void enter_then_close(app_record *app) {
    hub_enter(app);
    main_record *main = main_record_get();
    note("enter state " + std::to_string(main_state) + " map " + std::to_string(current_map_id) +
         " prev " + std::to_string(prev_module));
    note(std::string("timer ") + (game_timer_running() ? "running" : "stopped") + " play " +
         std::to_string(gs_play_seconds()));
    note("main words " +
         std::to_string(main ? main->word[0] + main->word[1] + main->word[3] + main->word[6] : -1));
    note("world y " + std::to_string(int(app->scratch_matrix.m[3][1])) + " z " +
         std::to_string(int(app->scratch_matrix.m[3][2])));
    host_post_message(app->window, HOST_MSG_CLOSE, 0, 0);
}

class Startup : public boot_root_test {
  protected:
    void SetUp() override {
        fake_field_register(&field_module);
        battle_register_module(&battle_module);
        menu_register_module(&menu_module);
        boot_root_test::SetUp();
        fake_field_set_sink(startup_trace);
        // Marks that start-up's steps change, back at their values before any run.
        gradient_alpha_flag() = 0;
        rsd_default_flags = RSD_FLAG_KEEP_NEAR_BLACK;
        g_configure = nullptr;
        g_debug = 0;
    }
    int run(void (*configure)(app_record *), int debug = 0) {
        g_configure = configure;
        g_debug = debug;
        return app_win_main(test_entry, nullptr);
    }
    // Every expected entry in order (others may come between).
    void expect_in_order(const std::vector<std::string> &expected) {
        int at = 0;
        for (const std::string &e : expected) {
            int found = boot_trace_find(e, at);
            EXPECT_GE(found, 0) << "missing or out of order: " << e << "\n" << dump();
            if (found >= 0) at = found + 1;
        }
    }
    std::string dump() {
        std::string text;
        for (const std::string &c : boot_trace())
            text += c + "\n";
        return text;
    }
};

TEST_F(Startup, EveryStepInOrderAndShutdownReleasesInOrder) {
    build_sample();
    field_state_words[0] = field_flag_word = field_start_word = 7;
    int result = -1;
    std::string text = capture_debug([&] {
        result = run([](app_record *app) { app->callbacks.on_enter = enter_then_close; }, 1);
    });
    EXPECT_EQ(result, 0);
    // The sample data loads without a single error line.
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
    // The registry names the data folder with backslashes, as an installer writes it.
    expect_in_order({
        "set_field_display_mode 0 2",
        "[menu table cleared]",
        "[repeat 200 50]",
        "[sound on \\kv3\\data\\sound \\kv3\\data\\music]",
        "[effect 43 loaded]",
        "[archives 6]",
        "[convert 0]",
        "field_global_init \\kv3\\data\\field/ \\kv3\\data\\field/",
        "[com 0]",
        "[default flags 32]",
        "load_demo_save",
        "[com 1]",
        "[default flags 1048576]",
        "[kernel loaded]",
        "[menu render states 18]",
        "[field words 0]",
        "[enter state 1 map 458 prev 0]",
        // Starting the timer set the start state's play time (7200) back to 0.
        "[timer running play 0]",
        "[main words 7]",
        "[world y 1250 z 2500]",
        "field_global_exit",
        "[sound off]",
        "[paths freed]",
        "[archives 0]",
        "[timer stopped]",
        "[main record freed]",
        "[effect 43 freed]",
        "[menu render states 0]",
        // COM stops after the field's teardown.
        "[com 1]",
    });
    EXPECT_EQ(com_initialized(), 0);
    EXPECT_EQ(app_get(), nullptr);
    EXPECT_FALSE(game_timer_running());
}

// The engine calls two kinds of game routine, which the game's init hands down: the LZSS
// unpacker of the file layer's LZSS loads and the device settings of sound and MIDI.
TEST_F(Startup, HandsItsUnpackerAndDeviceSettingsDown) {
    build_sample();
    write_registry("MIDI_DeviceID=0\n");
    file_set_lzss_unpacker(nullptr);
    sound_set_settings(nullptr);
    run([](app_record *app) { app->callbacks.on_enter = enter_then_close; });
    EXPECT_EQ(g_midi.device_id, 0u);

    std::string text = "abcabcabcabcabc, and more abc";
    std::vector<uint8_t> packed =
        lzss_pack(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    ASSERT_TRUE(tool_write_file((root + "/p.lz").c_str(), packed.data(), packed.size()));
    void *loaded = nullptr;
    EXPECT_EQ(file_load_lzss("p.lz", int32_t(text.size()), &loaded, nullptr),
              int32_t(packed.size()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::string(static_cast<char *>(loaded), text.size()), text);
    mem_free(loaded, "tests/main/test_startup", __LINE__);
}

TEST_F(Startup, DemoSaveBecomesTheGameStateAndSetsTheEntry) {
    build_sample();
    run([](app_record *app) { app->callbacks.on_enter = enter_then_close; });
    EXPECT_EQ(party_slot_id(0), 0);
    EXPECT_EQ(party_slot_id(2), 2);
    EXPECT_EQ(gs_disc(), 1);
    EXPECT_EQ(gs_money(), 2500u);
    EXPECT_EQ(field_request.dest_x, 121);
    EXPECT_EQ(field_request.dest_y, -611);
    EXPECT_EQ(field_request.dest_triangle, 121);
    EXPECT_EQ(field_request.dest_direction, 128);
    EXPECT_EQ(field_random_index, 17);
    EXPECT_EQ(field_random_offset, 13);
    // The sample's orbs give the party statistics something to compute: more HP for the
    // leader, more money, fewer encounters and the party flag.
    party_recompute_all();
    EXPECT_GT(cr_i16(CR_MAX_HP, character_record(0)), 620);
    EXPECT_GT(party_modifiers[0], 16);
    EXPECT_LT(party_modifiers[1], 16);
    EXPECT_TRUE(gs_party_flag() & 0x80);
}

TEST_F(Startup, MissingArchiveNamesItEndsPlayAndStillShutsDown) {
    build_sample();
    std::filesystem::remove(host("kv3/data/battle/mdemo.lgp"));
    std::string text;
    int result = 0;
    text = capture_debug([&] { result = run([](app_record *) {}, 1); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(text.find("Failed to load: \\kv3\\data\\battle/mdemo.lgp\n"), std::string::npos)
        << text;
    EXPECT_EQ(main_state, 19);
    // Start-up stopped at the archives: nothing after them ran, everything before them
    // was released.
    EXPECT_LT(boot_trace_find("set_field_display_mode"), 0);
    EXPECT_LT(boot_trace_find("load_demo_save"), 0);
    // Sound had started; shutdown stopped it with the rest.
    EXPECT_FALSE(g_sound.on);
    EXPECT_EQ(g_sound.cache[43], nullptr);
    EXPECT_LT(boot_trace_find("field_global_exit"), 0);
    // COM never started, and was not stopped either.
    EXPECT_EQ(com_initialized(), 0);
    EXPECT_EQ(app_get(), nullptr);
}

TEST_F(Startup, ADamagedArchiveEndsPlayWithItsReason) {
    build_sample();
    std::filesystem::resize_file(host("kv3/data/battle/mdemo.lgp"), 40);
    std::string text = capture_debug([&] { EXPECT_EQ(run([](app_record *) {}, 1), 0); });
    EXPECT_NE(text.find("Failed to load: \\kv3\\data\\battle/mdemo.lgp: LGP ERROR: "
                        "\\kv3\\data\\battle/mdemo.lgp: ENTRY COUNT PAST END OF FILE\n"),
              std::string::npos)
        << text;
}

TEST_F(Startup, WithoutDataTheFirstArchiveFailsWithTheDefaultPath) {
    std::string text = capture_debug([&] { EXPECT_EQ(run([](app_record *) {}, 1), 0); });
    EXPECT_NE(text.find("Failed to load: /kv3/data/moviecam/moviecam.lgp\n"), std::string::npos)
        << text;
}

TEST_F(Startup, DamagedKernelGivesAnErrorLineAndStartUpGoesOn) {
    build_sample();
    // A section whose packed length runs past the end of the file.
    std::ofstream(host("kv3/data/kernel/kernel.bin"), std::ios::binary | std::ios::trunc)
        << std::string("\xF0\xFF\x00\x10\x01\x00\x1F\x8B", 8);
    std::string text = capture_debug(
        [&] { run([](app_record *app) { app->callbacks.on_enter = enter_then_close; }, 1); });
    EXPECT_NE(text.find("ERROR: KERNEL.BIN DAMAGED AT SECTION 0"), std::string::npos) << text;
    expect_in_order(
        {"load_demo_save", "[menu render states 18]", "[enter state 1 map 458 prev 0]"});
}

TEST_F(Startup, DisplayFailureStillLoadsTheStartStateAndShutsDownTheTimer) {
    build_sample();
    int result = run([](app_record *app) { app->driver_kind = 7; });
    EXPECT_EQ(result, 0);
    // Straight to the last step: no archive is open, so the start state is not found.
    EXPECT_EQ(boot_trace_find("load_demo_save"), 0) << dump();
    EXPECT_EQ(boot_trace_find("set_field_display_mode"), -1);
    EXPECT_EQ(gradient_alpha_flag(), 0); // the menu table was never cleared
    // Shutdown releases only what exists: the timer the last step started. COM and the
    // menu's render states were never made, and shutdown leaves them so.
    EXPECT_FALSE(g_sound.on);
    EXPECT_EQ(com_initialized(), 0);
    EXPECT_EQ(menu_render_states_held(), 0);
    EXPECT_FALSE(game_timer_running());
}

// The whole game on the fake field: the field, the menu, the field, the battle entry and
// the battle, which nobody commands: it is lost, and the closing movie ends play. The name
// entry ends on start (which puts the cursor on its end command) and confirm: a replayed
// start and confirm every few frames carry play through it.
void press_confirm_throughout(app_record *) {
    const std::string path = testing::TempDir() + "startup_confirm.txt";
    std::string input;
    for (int frame = 10; frame < 6000; frame += 12)
        input += std::to_string(frame) + " key 0x1C down\n" + std::to_string(frame + 2) +
                 " key 0x1C up\n" + std::to_string(frame + 6) + " key 0xD2 down\n" +
                 std::to_string(frame + 8) + " key 0xD2 up\n";
    tool_write_file(path.c_str(), reinterpret_cast<const uint8_t *>(input.data()), input.size());
    host_replay_open_input(path.c_str());
    host_time_set_fixed_step(17);
}

// The transition as the hub finds it: built fresh on entry, handed over (its swirl ran
// past its last frame and went dark) when it is left, and the battle next.
void observe_entry_enter(app_record *app) {
    battle_entry_init(app);
    note("battle entry swirl " + std::to_string(battle_entry_swirl.k) + " brightness " +
         std::to_string(battle_entry_swirl.brightness));
}

void observe_entry_exit(app_record *app) {
    note(std::string("battle entry ") +
         (battle_entry_swirl.k > 78 && battle_entry_swirl.brightness == 0 ? "handed over"
                                                                          : "cut short"));
    battle_entry_exit(app);
    note("battle entry left for " + std::to_string(main_state));
}

TEST_F(Startup, PlayEndsThroughTheClosingMovie) {
    build_sample();
    battle_module.entry_enter = observe_entry_enter;
    battle_module.entry_exit = observe_entry_exit;
    int result = run(press_confirm_throughout);
    host_replay_stop();
    host_time_set_fixed_step(0);
    EXPECT_EQ(result, 0);
    expect_in_order({
        "field_module_init map 458",
        "field leaves for 5",
        "field_module_init keep",
        "field leaves for 23",
        "[battle entry swirl 0 brightness 128]",
        "[battle entry handed over]",
        "[battle entry left for 2]",
        // The battle is lost (no battle input), which ends play.
        "movie_log Movie dimensions: 160x120\n",
        "field_global_exit",
        "[menu render states 0]",
    });
    EXPECT_EQ(gs_battle_count(), 1);
    EXPECT_FALSE(game_timer_running());
}

} // namespace
