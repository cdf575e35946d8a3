// The field's smaller services: the built-in map settings, the display values of each
// resolution, the mouse and key callbacks, the pad word and its masks, the party merge
// and the demonstration's start state.
#include <gtest/gtest.h>

#include <cstring>

#include "field/map_settings.h"
#include "host/host_input.h"
#include "input/pad.h"
#include "module_fixture.h"
#include "support/capture.h"
#include "wm/wm.h"

using namespace field_test;

namespace {

// Each test puts global state into a known condition, calls one service and reads back the globals
// it wrote. The map tests run init_map_settings first, because the table it fills is what they
// check or copy from. The pad cases share a fixture that installs an app record and then turns fed
// key events into button masks one frame at a time. The save cases pack a generated slot into an
// archive, open it in the field's archive slot and let load_demo_save find it there, closing the
// archives before the next load.
TEST(MapSettings, DefaultsAndEveryBuiltInException) {
    init_map_settings();
    const map_settings &plain = map_settings_table[100];
    EXPECT_EQ(plain.near_plane, 50.0f);
    EXPECT_EQ(plain.sync_actor, -1);
    EXPECT_EQ(plain.model_flag, 0);
    for (int32_t k = 0; k < MAP_SETTINGS_ACTORS; k++) {
        EXPECT_EQ(plain.model_shown[k], 1);
        EXPECT_EQ(plain.height_adjust_a[k], 0);
    }
    const map_settings *t = map_settings_table;
    EXPECT_EQ(t[466].near_plane, 1.0f);
    EXPECT_EQ(t[466].height_adjust_a[17], 31);
    EXPECT_EQ(t[466].height_adjust_b[0], -16);
    EXPECT_EQ(t[204].height_adjust_a[6], 11);
    EXPECT_EQ(t[204].height_adjust_a[7], 11);
    // A default checked next to an exception pins down where the exception ends: on map 204 actors
    // 6 and 7 get 11, actor 8 stays at 0.
    EXPECT_EQ(t[204].height_adjust_a[8], 0);
    EXPECT_EQ(t[294].height_adjust_b[9], 7);
    EXPECT_EQ(t[322].height_adjust_b[4], 25);
    EXPECT_EQ(t[322].height_adjust_b[6], 0);
    EXPECT_EQ(t[141].height_adjust_a[1], 22);
    EXPECT_EQ(t[141].height_adjust_a[0], 0);
    EXPECT_EQ(t[202].height_adjust_b[3], 11);
    EXPECT_EQ(t[704].model_shown[0], 1);
    EXPECT_EQ(t[704].model_shown[1], 0);
    EXPECT_EQ(t[704].model_shown[2], 0);
    EXPECT_EQ(t[444].height_adjust_b[17], 10);
    EXPECT_EQ(t[258].height_adjust_b[1], 28);
    EXPECT_EQ(t[138].near_plane, 16.0f);
    EXPECT_EQ(t[139].near_plane, 30.0f);
    EXPECT_EQ(t[253].near_plane, 56.0f);
    for (int32_t map : {253, 414, 697})
        EXPECT_EQ(t[map].lighting_flag, 1) << map;
    // The sum over the whole table is 11 and the eleven maps listed below hold 1 each, so the
    // flags of the remaining entries must add up to nothing. A flag set on a further map by
    // mistake breaks the sum even though that map is not named here.
    int model_flags = 0;
    for (const map_settings &s : map_settings_table)
        model_flags += s.model_flag;
    EXPECT_EQ(model_flags, 11);
    for (int32_t map : {547, 526, 411, 773, 420, 174, 185, 697, 699, 590, 520})
        EXPECT_EQ(t[map].model_flag, 1) << map;
    EXPECT_EQ(t[225].camera_y_offset, 7);
    EXPECT_EQ(t[470].camera_y_offset, 10);
    EXPECT_EQ(t[463].camera_y_offset, 8);
    EXPECT_EQ(t[607].camera_y_offset, 8);
    EXPECT_EQ(t[694].bg_offset_y, 6);
    EXPECT_EQ(t[695].bg_offset_y, 6);
    // Pairs of map and actor. A map without an exception holds -1, as checked on map 100, because
    // 0 would be a valid actor index.
    const int32_t sync[][2] = {{127, 5}, {160, 5}, {267, 11}, {442, 2}, {510, 9}, {517, 5}};
    for (const auto &s : sync)
        EXPECT_EQ(t[s[0]].sync_actor, s[1]) << s[0];
}

TEST(MapSettings, ApplyCopiesTheLoadedMapsEntry) {
    init_map_settings();
    app_record app{};
    field_loading_map_id = 466;
    // Starts at a value other than the expected 0, so the check below proves that applying the
    // settings clears the fade colour.
    fade_screen_colour[0] = 255;
    apply_map_settings(&app);
    EXPECT_EQ(app.projection_params.near_plane, 1.0f);
    EXPECT_EQ(bg_near_plane, 1.0f);
    EXPECT_EQ(field_map_settings.height_adjust_b[3], -16);
    EXPECT_EQ(fade_screen_colour[0], 0);
    // The map id is a global that outlives this test, so it is put back to 0 for the tests that
    // run later.
    field_loading_map_id = 0;
}

TEST(Display, ValuesOfEachResolution) {
    const struct {
        int32_t resolution;
        int32_t vx, vy, vw, vh, scale, cx, cy, mx, my, size, ox, oy, lx, ly;
        float v;
        const char *cursor;
    } cases[] = {
        {2, 0, 16, 640, 448, 2, 320, 240, 320, 224, 32, 0, 0, 580, 34, 0.969f, "hand_1.tim"},
        {1, 160, 128, 320, 224, 1, 320, 240, 160, 112, 16, 160, 120, 450, 137, 0.934f, "hand.tim"},
        {0, 0, 8, 320, 224, 1, 160, 120, 160, 112, 16, 0, 0, 290, 17, 0.934f, "hand.tim"},
        {5, 0, 8, 320, 224, 1, 160, 120, 160, 112, 16, 0, 0, 290, 17, 0.934f, "hand.tim"},
    };
    // All rows write the same global field_display, so a value that one resolution sets must be
    // overwritten by the next: the origin of 160, 120 from resolution 1 has to return to 0, 0 for
    // resolution 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.resolution);
        set_field_display_mode(7, c.resolution);
        const field_display_values &d = field_display;
        EXPECT_EQ(field_resolution, c.resolution);
        EXPECT_EQ(d.viewport_x, c.vx);
        EXPECT_EQ(d.viewport_y, c.vy);
        EXPECT_EQ(d.viewport_width, c.vw);
        EXPECT_EQ(d.viewport_height, c.vh);
        EXPECT_EQ(d.coordinate_scale, c.scale);
        EXPECT_EQ(d.screen_centre_x, c.cx);
        EXPECT_EQ(d.screen_centre_y, c.cy);
        EXPECT_EQ(d.marker_centre_x, c.mx);
        EXPECT_EQ(d.marker_centre_y, c.my);
        // Stays at 224 for every row, even for resolution 2 where the viewport is 448 high.
        EXPECT_EQ(d.screen_height, 224.0);
        EXPECT_EQ(d.marker_size, c.size);
        // The edge is the last pixel inside the marker: 31 for a size of 32, 15 for 16.
        EXPECT_EQ(d.marker_edge, c.size - 1);
        EXPECT_EQ(d.marker_u_scale, 0.125f);
        EXPECT_EQ(d.marker_v_scale, c.v);
        EXPECT_EQ(d.origin_x, c.ox);
        EXPECT_EQ(d.origin_y, c.oy);
        EXPECT_EQ(d.marker_limit_x, c.lx);
        EXPECT_EQ(d.marker_limit_y, c.ly);
        EXPECT_STREQ(d.cursor_texture, c.cursor);
    }
}

// The low half of the parameter is x and the high half y. 0xFFFE0010 gives 16 and 65534; a signed
// reading would make y -2. The second call puts the large value in the low half, so both halves
// are tested for sign extension.
TEST(Callbacks, MouseTakesBothUnsignedHalves) {
    app_record app{};
    field_module_mouse(HOST_MSG_MOUSEMOVE, 0, host_lparam(0xFFFE0010u), &app);
    EXPECT_EQ(app.mouse_x, 16);
    EXPECT_EQ(app.mouse_y, 65534);
    field_module_mouse(HOST_MSG_MOUSEMOVE, 0, host_lparam(0x00C8FFFFu), &app);
    EXPECT_EQ(app.mouse_x, 65535);
    EXPECT_EQ(app.mouse_y, 200);
}

class Pad : public testing::Test {
  protected:
    void SetUp() override {
        host_input_feed_focus(0);
        host_input_feed_focus(1);
        app.width = 640;
        app.height = 480;
        pad_init(&app);
        app_set(&app);
        // The request holds the previous frame's masks, so it is cleared to keep one test's keys
        // from appearing as releases in the next.
        field_request = {};
        field_latched_buttons = 0;
    }
    void TearDown() override {
        pad_shutdown();
        // The app record is a member of the fixture and goes away with it, so its address is
        // withdrawn here.
        app_set(nullptr);
    }
    // Decoding comes first and the end-of-frame reset second. The masks must survive that reset,
    // since the test reads them after this returns.
    void frame() {
        decode_field_pad();
        field_end_frame_reset();
    }
    app_record app{};
};

// Held, previous, newly pressed and newly released, the same in both copies.
TEST_F(Pad, WordAndBothCopiesOfTheMasks) {
    constexpr int KEY_UP = 82, KEY_LSHIFT = 225;
    host_input_feed_key(KEY_UP, 1);
    frame();
    EXPECT_EQ(field_pad_word, 0x1000);
    host_input_feed_key(KEY_LSHIFT, 1);
    frame();
    EXPECT_EQ(field_pad_word, 0x1010);
    host_input_feed_key(KEY_UP, 0);
    frame();
    EXPECT_EQ(field_pad_word, 0x0010);
    // The last frame held 0x0010 and the one before it 0x1010. Released is what was held before
    // and is not now, 0x1000; nothing is new, so pressed is 0.
    for (const uint32_t *masks : {field_request.pad_field, field_request.pad_window}) {
        EXPECT_EQ(masks[PAD_HELD], 0x0010u);
        EXPECT_EQ(masks[PAD_PREVIOUS], 0x1010u);
        EXPECT_EQ(masks[PAD_PRESSED], 0u);
        EXPECT_EQ(masks[PAD_RELEASED], 0x1000u);
    }
    host_input_feed_key(KEY_LSHIFT, 0);
    frame();
    EXPECT_EQ(field_pad_word, 0);
    EXPECT_EQ(field_request.pad_field[PAD_RELEASED], 0x0010u);
}

// The party is 0, 4, 2 and the field party already has 2, with 255 marking its empty slots. Member
// 2 is skipped as a duplicate, and 0 and 4 fill the two gaps in party order, giving 2, 0, 4.
TEST(Party, MergeFillsTheFieldPartysEmptySlots) {
    game_state_clear();
    set_party_slot_id(0, 0);
    set_party_slot_id(1, 4);
    set_party_slot_id(2, 2);
    const uint8_t field_party[3] = {2, 255, 255};
    memcpy(game_state + GS_FIELD_PARTY, field_party, 3);
    merge_party_into_field_party();
    const uint8_t expected[3] = {2, 0, 4};
    EXPECT_EQ(memcmp(game_state + GS_FIELD_PARTY, expected, 3), 0);
}

class DemoSave : public data_root_test {
  protected:
    void TearDown() override {
        lgp_close_all();
        data_root_test::TearDown();
    }
    // Builds a slot of the given size, a four-byte word followed by the game state, and returns
    // what load_demo_save returned, with its debug output in text.
    int load(size_t size, std::string *text) {
        std::vector<uint8_t> slot(size, 0);
        byte_writer w(slot.data(), slot.size());
        w.u32(0xCAFEF00Du);
        // The fields are written only when the slot is long enough to hold a whole game state; in
        // a shorter vector these offsets could lie past the end.
        if (size >= 4 + GAME_STATE_SIZE) {
            slot[4 + GS_MONEY] = 0x5A;
            slot[4 + GS_LOC_MAP_ID] = 44;
            slot[4 + GS_LOC_RANDOM_INDEX] = 17;
            slot[4 + GS_LOC_RANDOM_OFFSET] = 13;
            slot[4 + GS_LOC_MODULE_WORD] = 2;
        }
        put_archive("fdemo.lgp", {{"kv3demo.sav", slot}});
        EXPECT_EQ(lgp_open("fdemo.lgp", FIELD_ARCHIVE_SLOT), 1);
        int result = -1;
        *text = capture_debug([&] { result = load_demo_save(); });
        lgp_close_all();
        return result;
    }
};

TEST_F(DemoSave, ExactlyOneSlotBecomesTheGameStateAndTheEntry) {
    game_state_clear();
    field_request = {};
    main_state = 0;
    current_map_id = 0;
    std::string text;
    ASSERT_EQ(load(4 + GAME_STATE_SIZE, &text), 1);
    EXPECT_EQ(save_crc, 0xCAFEF00Du);
    EXPECT_EQ(game_state[GS_MONEY], 0x5A);
    EXPECT_EQ(main_state, MAIN_STATE_FIELD);
    // The destination map, position, triangle and direction do not come from the slot, which holds
    // map 44. That map becomes the previous one instead.
    EXPECT_EQ(current_map_id, 458);
    EXPECT_EQ(field_request.prev_map, 44);
    EXPECT_EQ(field_request.dest_x, 121);
    EXPECT_EQ(field_request.dest_y, -611);
    EXPECT_EQ(field_request.dest_triangle, 121);
    EXPECT_EQ(field_request.dest_direction, 128);
    EXPECT_EQ(field_random_index, 17);
    EXPECT_EQ(field_random_offset, 13);
    EXPECT_EQ(wm_entry_word, 2u);
}

// A short or long entry is not a save slot: one line, and nothing is copied.
TEST_F(DemoSave, AnyOtherSizeIsRefused) {
    for (size_t size :
         {size_t(4 + GAME_STATE_SIZE - 1), size_t(4 + GAME_STATE_SIZE + 1), size_t(3)}) {
        SCOPED_TRACE(size);
        game_state_clear();
        // Differs from the 0x5A that the overlong slot carries, so a partial copy before the
        // refusal would show.
        game_state[GS_MONEY] = 0x11;
        current_map_id = 5;
        std::string text;
        EXPECT_EQ(load(size, &text), 0);
        EXPECT_EQ(text, "kv3demo.sav refused: " + std::to_string(size) + " bytes, not 4340\n");
        EXPECT_EQ(game_state[GS_MONEY], 0x11);
        EXPECT_EQ(current_map_id, 5);
    }
}

} // namespace
