// Typing a text into the display buffer: the budget by speed option and held confirm,
// every control byte, name, number and variable inserts, the number formats, the saved
// location and character names, and texts that would overrun their stores.
#include <string>

#include "menu/game_ops.h"
#include "msgwin_fixture.h"
#include "support/capture.h"

using namespace msgwin_test;

namespace {

// A test builds a one-text map, opens window 0 up to its typing state, steps the message machine
// frame by frame and then compares the display buffer, the counters and the window state. The
// windows and game state are globals shared with the machine; load runs init_windows, so window
// mode and number slots are set after it. Tests of the speed budget count glyphs over several
// frames, while most content tests choose window mode 2 to get a whole page in one frame. Number
// formatting, number fetching and the stored names are tested by calling their functions directly.
class Typing : public msgwin_fixture {
  protected:
    // Opens window 0 on a one-text map and runs the typing frames.
    void start(const bytes &text) {
        load({text});
        open(0, 0);
    }
    // Confirm is passed as held and not as newly pressed, so it can speed up typing but does not
    // stand for the fresh press the tests use to leave a page wait.
    void type(int32_t n = 1, uint32_t held = 0) {
        for (int32_t i = 0; i < n; i++)
            frame(0, 0, 0, held);
    }
    void set_name(int32_t id, const bytes &name) {
        uint8_t *n = character_name(id);
        ASSERT_NE(n, nullptr);
        // The record is filled with end bytes first, so a name shorter than 12 bytes is terminated
        // and an empty one shows nothing. A name must not exceed 12 bytes, or the copy would run
        // past the record.
        memset(n, 0xFF, 12);
        std::copy(name.begin(), name.end(), n);
    }
    // Read-only on purpose of the checks; a test that has to change the window writes through
    // message_windows[0].
    const message_window &win = message_windows[0];
    window_text_state &ts = window_texts[0];
};

bytes repeat(uint8_t b, size_t n) {
    return bytes(n, b);
}

// A glyph appears only while the budget is above its cost, so one glyph's cost stays unspent. At 2
// a frame and 1 a glyph the first frame shows 1 and later ones 2: 1, 3, 5, 7. With a cost of 4 the
// budget reaches 6 in frame 3, shows one glyph and keeps 2, hence a glyph every second frame.
TEST_F(Typing, TheSpeedOptionSetsGlyphsPerFrame) {
    struct speed_case {
        uint8_t option;
        std::vector<int16_t> counts; // glyph_count after each frame
    } cases[] = {
        {0, {5, 11, 17, 23}}, {32, {4, 9, 14, 19}}, {100, {1, 3, 5, 7}},
        {128, {1, 3, 5, 7}},  {160, {0, 1, 2, 3}},  {255, {0, 0, 1, 1, 2, 2}},
    };
    for (const speed_case &c : cases) {
        SCOPED_TRACE(int(c.option));
        game_state[GS_MESSAGE_SPEED] = c.option;
        start(repeat(0x21, 60));
        for (size_t i = 0; i < c.counts.size(); i++) {
            type();
            EXPECT_EQ(win.glyph_count, c.counts[i]) << "frame " << i + 1;
        }
        EXPECT_EQ(ts.speed, 1);
    }
}

TEST_F(Typing, HoldingConfirmRaisesTheSpeed) {
    game_state[GS_MESSAGE_SPEED] = 127; // 2 a frame, 1 a glyph
    start(repeat(0x21, 100));
    // Speed starts at 1 and gains 1 for each held frame, so 14 frames give 15. The first frame
    // shows 1 glyph and the other 13 show 2 each, 27 in all.
    type(14, CONFIRM);
    EXPECT_EQ(ts.speed, 15);
    EXPECT_EQ(win.glyph_count, 1 + 13 * 2);
    type(1, CONFIRM); // speed 16 adds one glyph's cost
    EXPECT_EQ(ts.speed, 16);
    EXPECT_EQ(win.glyph_count, 27 + 3);
    type(1);
    EXPECT_EQ(ts.speed, 15);
    EXPECT_EQ(win.glyph_count, 30 + 2);

    // Both limits are approached from one step away and then run for two frames, so the second
    // frame would overshoot if the speed were not held between 1 and 128.
    ts.speed = 127;
    type(2, CONFIRM);
    EXPECT_EQ(ts.speed, 128);
    ts.speed = 2;
    type(2);
    EXPECT_EQ(ts.speed, 1);
}

TEST_F(Typing, WholePagesAppearInOneFrame) {
    // The slowest option would need many frames for 100 glyphs, which shows that window mode 2
    // ignores the budget.
    game_state[GS_MESSAGE_SPEED] = 255;
    bytes page = repeat(0x22, 100);
    load({cat({page, {0xE8}, glyphs("Next")})});
    set_window_mode(0, 0, 2);
    open(0, 0);
    type();
    EXPECT_EQ(win.state, WINDOW_PAGE_WAIT);
    EXPECT_EQ(shown(0), page);
    // This press only leaves the page wait; the new page is typed by the frame after it, into a
    // buffer that starts empty again.
    frame(0, 0, CONFIRM);
    type();
    EXPECT_EQ(shown(0), glyphs("Next"));
    EXPECT_EQ(win.state, WINDOW_DONE);
}

TEST_F(Typing, ControlBytes) {
    struct control_case {
        const char *name;
        bytes text;
        bytes shown;
        // Glyphs and bytes are counted apart. A newline takes a byte but is no glyph, a two-byte
        // code is one glyph in two bytes, and an effect pair takes two bytes and counts none.
        // Blank codes count what they expand to: 0xE0 gives 10.
        int16_t glyphs, state;
    } cases[] = {
        {"glyphs",
         {0x00, 0xDF, 0xE5, 0xE6, 0xF6, 0xF9},
         {0x00, 0xDF, 0xE5, 0xE6, 0xF6, 0xF9},
         6,
         WINDOW_DONE},
        {"E0", {0xE0}, repeat(0, 10), 10, WINDOW_DONE},
        {"E1", {0xE1}, repeat(0, 4), 4, WINDOW_DONE},
        {"E2", {0xE2}, {0x0C, 0x00}, 2, WINDOW_DONE},
        {"E3", {0xE3}, {0x0E, 0x02}, 2, WINDOW_DONE},
        {"E4", {0xE4}, {0xA9, 0x02}, 2, WINDOW_DONE},
        {"newline", {0x21, 0xE7, 0x22}, {0x21, 0xE7, 0x22}, 2, WINDOW_DONE},
        {"two-byte", {0xFA, 0x05, 0xFD, 0x07}, {0xFA, 0x05, 0xFD, 0x07}, 2, WINDOW_DONE},
        {"effects",
         {0xFE, 0xD2, 0xFE, 0xDB, 0xFE, 0xE9},
         {0xFE, 0xD2, 0xFE, 0xDB, 0xFE, 0xE9},
         0,
         WINDOW_DONE},
        {"FE glyph", {0xFE, 0x30, 0xFE, 0xE3}, {0xFE, 0x30, 0xFE, 0xE3}, 2, WINDOW_DONE},
        {"page", {0x21, 0xE8, 0x22}, {0x21}, 1, WINDOW_PAGE_WAIT},
        {"pause", {0x21, 0xFE, 0xDC, 0x22}, {0x21}, 1, WINDOW_PAUSE},
        {"page end", {0x21, 0xFE, 0xE0, 0x22}, {0x21}, 1, WINDOW_PAGE_END},
        {"wait", {0x21, 0xFE, 0xDD, 0x3C, 0x00, 0x22}, {0x21}, 1, WINDOW_TIMED_WAIT},
        {"end", {}, {}, 0, WINDOW_DONE},
    };
    for (const control_case &c : cases) {
        SCOPED_TRACE(c.name);
        load({c.text});
        set_window_mode(0, 0, 2);
        open(0, 0);
        type();
        EXPECT_EQ(shown(0), c.shown);
        EXPECT_EQ(win.text_length, int16_t(c.shown.size()));
        // A stopping code and its parameter bytes are not copied to the buffer; the end byte
        // follows directly after the last shown byte.
        EXPECT_EQ(ts.display_buffer[c.shown.size()], 0xFF);
        EXPECT_EQ(win.glyph_count, c.glyphs);
        EXPECT_EQ(win.state, c.state);
    }
}

TEST_F(Typing, StopsSlowTheTypingDownExceptTheWaitAndTheEnd) {
    struct stop_case {
        bytes code;
        int16_t speed;
    } cases[] = {
        {{0xE8}, 1}, {{0xFE, 0xDC}, 1}, {{0xFE, 0xE0}, 1}, {{0xFE, 0xDD, 1, 0}, 10}, {{}, 10},
    };
    for (const stop_case &c : cases) {
        SCOPED_TRACE(c.code.size());
        // Cost 4: the glyphs come in frames 3, 5 and 7 and the code in frame 9, with
        // confirm held all along.
        game_state[GS_MESSAGE_SPEED] = 255;
        // The trailing glyph proves that the code itself stopped the typing. The empty case gets
        // none, since there the end of the text is what is being tested.
        start(cat({repeat(0x21, 3), c.code, c.code.empty() ? bytes{} : glyphs("x")}));
        type(8, CONFIRM);
        EXPECT_EQ(win.state, WINDOW_TYPING);
        type(1, CONFIRM);
        ASSERT_NE(win.state, WINDOW_TYPING);
        // Nine held frames bring the speed from 1 to 10. The page, pause and page-end codes throw
        // that back to 1, while a timed wait and the end of the text leave it at 10.
        EXPECT_EQ(ts.speed, c.speed);
        EXPECT_EQ(ts.budget, 0);
    }
}

TEST_F(Typing, ATimedWaitCountsDownAndShowsNothing) {
    start(cat({glyphs("A"), {0xFE, 0xDD, 0x3C, 0x00}, glyphs("B")}));
    type();
    ASSERT_EQ(win.state, WINDOW_TIMED_WAIT);
    EXPECT_EQ(ts.wait_counter, 60);
    // The parameter 0x3C, 0x00 is low byte first, so 60. Sixty frames bring the counter to 0 with
    // the window still waiting, the next one returns it to typing, and only the one after that
    // shows the B.
    type(60);
    EXPECT_EQ(ts.wait_counter, 0);
    EXPECT_EQ(win.state, WINDOW_TIMED_WAIT);
    type();
    EXPECT_EQ(win.state, WINDOW_TYPING);
    type();
    EXPECT_EQ(shown(0), glyphs("AB"));
}

TEST_F(Typing, NamesOfCharactersAndPartySlots) {
    set_name(2, glyphs("Ann"));
    set_name(4, glyphs("Ninechars"));
    // All 12 bytes of this record are now filled without an end byte, so only the limit of nine
    // glyphs can stop the name.
    memcpy(character_name(4) + 9, "\x30\x31\x32", 3); // past the ninth byte: never shown
    // These three bytes are the party slots that codes 0xF3 to 0xF5 look up. 0xFF is an empty slot
    // and shows nine 0xA9 glyphs; the others lead to characters 2 and 4.
    script_bank_set_u8(2, 9, 0xFF);
    script_bank_set_u8(2, 10, 2);
    script_bank_set_u8(2, 11, 4);
    struct name_case {
        uint8_t code;
        bytes shown;
    } cases[] = {
        {0xEC, glyphs("Ann")}, {0xEE, glyphs("Ninechars")}, {0xF3, repeat(0xA9, 9)},
        {0xF4, glyphs("Ann")}, {0xF5, glyphs("Ninechars")}, {0xEA, {}},
    };
    for (const name_case &c : cases) {
        SCOPED_TRACE(int(c.code));
        set_name(0, {});
        // The glyph on either side shows that a name neither swallows nor overwrites its
        // neighbours, even when it is empty.
        start({0x01, c.code, 0x01});
        type(5);
        EXPECT_EQ(shown(0), cat({{0x01}, c.shown, {0x01}}));
        EXPECT_EQ(win.glyph_count, int16_t(c.shown.size() + 2));
        EXPECT_EQ(ts.name_index, 0);
    }
}

TEST_F(Typing, ANameCutByTheBudgetGoesOnNextFrame) {
    game_state[GS_MESSAGE_SPEED] = 100; // 1 glyph, then 2 a frame
    set_name(1, glyphs("Berta"));
    start({0xEB, 0x21});
    type();
    EXPECT_EQ(shown(0), glyphs("B"));
    // name_index keeps the place inside the name between frames. After B it is 1, so the next
    // frame goes on with "er" instead of starting the name again.
    EXPECT_EQ(ts.name_index, 1);
    type();
    EXPECT_EQ(shown(0), glyphs("Ber"));
    type(3);
    EXPECT_EQ(shown(0), glyphs("BertaA"));
}

// A digit's glyph is 0x10 plus its value and the letters A to F start at 0x21, so 0x1A2 becomes
// 0x11, 0x21, 0x12. Leading zeros are dropped, except that the padded form fills five places with
// blanks, and zero still gives one digit.
TEST_F(Typing, NumberFormats) {
    struct format_case {
        void (*format)(uint16_t, uint8_t *);
        uint16_t value;
        bytes digits;
    } cases[] = {
        {format_decimal, 0, {0x10}},
        {format_decimal, 105, {0x11, 0x10, 0x15}},
        {format_decimal, 65535, {0x16, 0x15, 0x15, 0x13, 0x15}},
        {format_decimal_padded, 0, {0, 0, 0, 0, 0x10}},
        {format_decimal_padded, 1203, {0, 0x11, 0x12, 0x10, 0x13}},
        {format_hex, 0x1A2, {0x11, 0x21, 0x12}},
        {format_hex, 0xFFFF, {0x26, 0x26, 0x26, 0x26}},
        {format_hex, 0x0, {0x10}},
    };
    for (const format_case &c : cases) {
        SCOPED_TRACE(c.value);
        uint8_t buffer[INSERT_BUFFER_SIZE];
        memset(buffer, 0xAA, sizeof buffer);
        c.format(c.value, buffer);
        EXPECT_EQ(bytes(buffer, buffer + c.digits.size()), c.digits);
        EXPECT_EQ(buffer[c.digits.size()], 0xFF);
        // The byte after the end byte must keep its fill, so a format may not write beyond its own
        // terminator.
        EXPECT_EQ(buffer[c.digits.size() + 1], 0xAA);
    }
}

TEST_F(Typing, NumberSlotsBySource) {
    for (int32_t i = 0; i < SCRIPT_BANK_COUNT * SCRIPT_BANK_SIZE; i++)
        game_state[GS_SCRIPT_BANKS + i] = uint8_t(i * 7 + 1);
    for (int32_t i = 0; i < SCRIPT_TEMP_BANK_SIZE; i++)
        script_temp_bank[i] = uint8_t(i + 100);
    auto area = [](int32_t at) { return uint8_t(at * 7 + 1); };
    // Words are stored low byte first. At offset 10 the bytes are 71 and 78, which makes 20039.
    auto area_word = [&](int32_t at) { return uint16_t(area(at) | area(at + 1) << 8); };
    // The kind selects the source: 0 is the parameter itself, 5 and 6 read the temporary bank, and
    // the others that read do so as a byte or word from one of the saved banks. Banks lie end to
    // end, so an offset may run on into the next one. Unknown kinds and offsets past the end give
    // 0, and a word whose high byte falls outside keeps just its low byte.
    struct slot_case {
        uint8_t kind;
        uint16_t parameter;
        uint16_t value;
    } cases[] = {
        {0, 4321, 4321},
        {1, 10, area(10)},
        {2, 10, area_word(10)},
        {1, 300, area(300)}, // past bank 1: into bank 2
        {3, 5, area(256 + 5)},
        {4, 5, area_word(256 + 5)},
        {11, 6, area(512 + 6)},
        {12, 6, area_word(512 + 6)},
        {13, 7, area(768 + 7)},
        {14, 255, area_word(768 + 255)},
        {15, 8, area(1024 + 8)},
        {7, 8, area_word(1024 + 8)},
        {5, 20, 120},
        {6, 20, uint16_t(120 | 121 << 8)},
        {8, 1, 0},
        {9, 1, 0},
        {10, 1, 0},
        {99, 1, 0},
        {7, 255, area(1279)}, // the high byte would be past bank 5
        {6, 255, 355 & 0xFF}, // and past the temporary bank
        {2, 2000, 0},         // past every bank
        {5, 256, 0},
    };
    for (const slot_case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.parameter);
        // numbers_used picks the slot to read. Window 1 and slot 3 are used so that a fetch stuck
        // on the first window or slot fails.
        window_texts[1].numbers[3] = {c.kind, c.parameter};
        window_texts[1].numbers_used = 3;
        capture_debug([&] { EXPECT_EQ(fetch_window_number(1), c.value); });
    }
    // A ninth number code has no slot.
    window_texts[1].numbers[0] = {0, 5};
    // Slots 0 to 7 exist. Slot 0 holds 5, so an index that wrapped round would return 5 instead of
    // the expected 0.
    window_texts[1].numbers_used = 8;
    std::string log = capture_debug([] { EXPECT_EQ(fetch_window_number(1), 0); });
    EXPECT_NE(log.find("slot 8"), std::string::npos) << log;
}

TEST_F(Typing, EachNumberCodeTakesTheNextSlot) {
    load({{0x21, 0xFE, 0xDE, 0x21, 0xFE, 0xDF, 0x21, 0xFE, 0xE1, 0x21}});
    ts.numbers[0] = {0, 42};
    ts.numbers[1] = {2, 10};
    ts.numbers[2] = {0, 7};
    script_bank_set_u16(1, 10, 0xBEEF);
    set_window_mode(0, 0, 2);
    open(0, 0);
    type();
    // Slot 0 is the literal 42 in decimal, slot 1 the word 0xBEEF from bank 1 in hex, and slot 2
    // the literal 7 padded to five places. The 0x21 glyphs between them mark where each insert
    // ends.
    bytes want = cat(
        {{0x21, 0x14, 0x12, 0x21}, {0x22, 0x25, 0x25, 0x26}, {0x21}, {0, 0, 0, 0, 0x17}, {0x21}});
    EXPECT_EQ(shown(0), want);
    EXPECT_EQ(win.glyph_count, int16_t(want.size()));
    EXPECT_EQ(ts.numbers_used, 3);
    EXPECT_EQ(ts.insert_index, -1);
}

TEST_F(Typing, ANumberCutByTheBudgetGoesOnNextFrame) {
    game_state[GS_MESSAGE_SPEED] = 100;
    start({0xFE, 0xDE, 0x21});
    ts.numbers[0] = {0, 12345};
    type();
    EXPECT_EQ(shown(0), (bytes{0x11}));
    EXPECT_EQ(ts.insert_index, 1);
    type(2);
    EXPECT_EQ(shown(0), (bytes{0x11, 0x12, 0x13, 0x14, 0x15}));
    type();
    EXPECT_EQ(shown(0), (bytes{0x11, 0x12, 0x13, 0x14, 0x15, 0x21}));
    // The number was spread over three frames, yet its code used up just one slot: the rest comes
    // from the insert buffer at insert_index.
    EXPECT_EQ(ts.numbers_used, 1);
}

TEST_F(Typing, VariableTextInserts) {
    for (int32_t i = 0; i < SCRIPT_BANK_COUNT * SCRIPT_BANK_SIZE; i++)
        game_state[GS_SCRIPT_BANKS + i] = uint8_t(0x30 + i % 16);
    game_state[GS_SCRIPT_BANKS + 600 + 2] = 0xFF; // ends the text early
    // The offset counts from the start of the first bank across all of them. A request for 40
    // bytes is cut to 15 and logged, one at 1275 gets the 5 bytes left before the end, and one at
    // 2000 gets none. Stopping at the 0xFF stored at 602 or asking for length 0 is normal and logs
    // nothing.
    struct insert_case {
        uint16_t offset, length;
        size_t shown;
        bool logged;
    } cases[] = {
        {260, 3, 3, false}, {600, 5, 2, false},  {100, 0, 0, false},
        {0, 40, 15, true},  {1275, 10, 5, true}, {2000, 4, 0, true},
    };
    for (const insert_case &c : cases) {
        SCOPED_TRACE(c.offset);
        load({{0x01, 0xFE, 0xE2, uint8_t(c.offset), uint8_t(c.offset >> 8), uint8_t(c.length),
               uint8_t(c.length >> 8), 0x01}});
        set_window_mode(0, 0, 2);
        open(0, 0);
        std::string log = capture_debug([this] { type(); });
        bytes want{0x01};
        for (size_t i = 0; i < c.shown; i++)
            want.push_back(uint8_t(0x30 + (c.offset + i) % 16));
        want.push_back(0x01);
        EXPECT_EQ(shown(0), want);
        EXPECT_EQ(win.state, WINDOW_DONE);
        EXPECT_EQ(ts.insert_buffer[c.shown], 0xFF);
        EXPECT_EQ(!log.empty(), c.logged) << log;
    }
}

// A page holds 255 bytes plus the end byte. An item that would not fit is moved whole to the next
// page: after 250 glyphs the ten blanks of 0xE0 would reach 260, and after 254 a two-byte code
// would reach 256, so neither is split.
TEST_F(Typing, APageLongerThanTheBufferWaitsForANewPage) {
    struct overrun_case {
        const char *name;
        bytes text;
        int16_t first_length;
        bytes second_page;
    } cases[] = {
        {"glyphs", repeat(0x21, 300), 255, repeat(0x21, 45)},
        {"E0 at the end", cat({repeat(0x21, 250), {0xE0, 0x22}}), 250,
         cat({repeat(0, 10), {0x22}})},
        {"two-byte", cat({repeat(0x21, 254), {0xFA, 0x05}}), 254, {0xFA, 0x05}},
    };
    for (const overrun_case &c : cases) {
        SCOPED_TRACE(c.name);
        load({c.text});
        set_window_mode(0, 0, 2);
        open(0, 0);
        std::string log = capture_debug([this] { type(2); });
        EXPECT_NE(log.find("longer than its buffer"), std::string::npos);
        EXPECT_EQ(win.state, WINDOW_PAGE_WAIT);
        EXPECT_EQ(win.text_length, c.first_length);
        EXPECT_EQ(ts.display_buffer[c.first_length], 0xFF);
        frame(0, 0, CONFIRM);
        type();
        EXPECT_EQ(shown(0), c.second_page);
        EXPECT_EQ(win.state, WINDOW_DONE);
    }
}

TEST_F(Typing, ALengthWrittenBackOutsideTheBufferIsKeptInside) {
    start(glyphs("AB"));
    // Simulates a length changed from outside the typing code. It is pulled back to the last
    // index, where the end byte goes, and the window waits for a new page.
    message_windows[0].text_length = 400;
    capture_debug([this] { type(); });
    EXPECT_EQ(win.text_length, DISPLAY_BUFFER_SIZE - 1);
    EXPECT_EQ(ts.display_buffer[DISPLAY_BUFFER_SIZE - 1], 0xFF);
    EXPECT_EQ(win.state, WINDOW_PAGE_WAIT);
}

class Names : public Typing {
  protected:
    uint8_t *location() { return game_state + GS_LOCATION_NAME; }
    bytes location_bytes(size_t n) { return bytes(location(), location() + n); }
};

// Two-glyph codes and names are expanded when stored, but 0xE0 is kept as a code. The second byte
// of a pair is copied as it stands, so 0xE2 after 0xFE is not expanded. At most 23 bytes are
// stored before the end byte: 20 glyphs and the four of "Carl" would make 24, so the name is
// dropped whole.
TEST_F(Names, TheLocationNameFromAText) {
    set_name(3, glyphs("Carl"));
    struct location_case {
        const char *name;
        bytes text;
        bytes stored; // before the end byte
    } cases[] = {
        {"plain", glyphs("Mill"), glyphs("Mill")},
        {"codes", {0x21, 0xE2, 0xE3, 0xE4, 0xE0}, {0x21, 0x0C, 0x00, 0x0E, 0x02, 0xA9, 0x02, 0xE0}},
        {"name", cat({glyphs("At "), {0xED}}), glyphs("At Carl")},
        {"two-byte", {0xFE, 0xE2, 0xFA, 0xEA}, {0xFE, 0xE2, 0xFA, 0xEA}},
        {"long", repeat(0x21, 30), repeat(0x21, 23)},
        // An item that would not fit with its end byte is left out.
        {"name at the end", cat({repeat(0x21, 20), {0xED}}), repeat(0x21, 20)},
        {"code at the end", cat({repeat(0x21, 22), {0xE2}}), repeat(0x21, 22)},
        {"pair at the end", cat({repeat(0x21, 22), {0xFB, 0x01}}), repeat(0x21, 22)},
    };
    for (const location_case &c : cases) {
        SCOPED_TRACE(c.name);
        load({c.text});
        // The fill reaches 8 bytes past the name's store, so the loop below can tell whether
        // anything was written beyond it.
        memset(location(), 0xAA, GS_LOCATION_NAME_SIZE + 8);
        EXPECT_EQ(set_location_name(0), 1);
        EXPECT_EQ(location_bytes(c.stored.size()), c.stored);
        EXPECT_EQ(location()[c.stored.size()], 0xFF);
        for (int32_t i = GS_LOCATION_NAME_SIZE; i < GS_LOCATION_NAME_SIZE + 8; i++)
            EXPECT_EQ(location()[i], 0xAA) << i;
    }
}

TEST_F(Names, WithoutTextsNothingIsNamed) {
    load({});
    memset(location(), 0xAA, GS_LOCATION_NAME_SIZE);
    EXPECT_EQ(set_location_name(0), 0);
    set_name(1, glyphs("Keep"));
    set_name_from_text(1, 0);
    EXPECT_EQ(location()[0], 0xAA);
    EXPECT_EQ(bytes(character_name(1), character_name(1) + 5), cat({glyphs("Keep"), {0xFF}}));

    // A text index past the only text is refused in the same way as a map with no texts.
    load({glyphs("Zed")});
    capture_debug([] { EXPECT_EQ(set_location_name(7), 0); });
}

// At most 12 bytes are stored, so the 15 letters are cut to "Fifteen lett". The three-letter name
// gets its end byte, but those of nine or more are expected without one, and the bytes after them
// keep their old content.
TEST_F(Names, ACharacterNameFromAText) {
    struct name_case {
        bytes text;
        bytes stored;
    } cases[] = {
        {glyphs("Zed"), cat({glyphs("Zed"), {0xFF}})},
        {glyphs("Ninechars"), glyphs("Ninechars")},
        {glyphs("Tenletters"), glyphs("Tenletters")},
        {glyphs("Twelve chars"), glyphs("Twelve chars")},
        {glyphs("Fifteen letters"), glyphs("Fifteen lett")},
    };
    for (const name_case &c : cases) {
        SCOPED_TRACE(c.stored.size());
        load({c.text});
        uint8_t *name = character_name(5);
        memset(name, 0xAA, 12);
        // The byte after the record does not belong to this name, so its value is kept and
        // compared after the store.
        uint8_t after = name[12];
        set_name_from_text(5, 0);
        EXPECT_EQ(bytes(name, name + c.stored.size()), c.stored);
        for (size_t i = c.stored.size(); i < 12; i++)
            EXPECT_EQ(name[i], 0xAA) << i;
        EXPECT_EQ(name[12], after);
    }
}

} // namespace
