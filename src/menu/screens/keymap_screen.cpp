// The configuration screen's key mapping mode: fourteen actions in two binding columns,
// edited on a copy of the input layer's bindings that is written back on leaving.
#include <cstring>

#include "input/input.h"
#include "input/pad.h"
#include "menu/main_menu.h"
#include "menu/screens/config_screen.h"
#include "menu/screens/screen_kit.h"

// Shows the action rows with their two bound keys and lets the player replace one binding at a
// time. keymap_screen_start resets the shared record and must run before drawing or input, which
// both read its navigator and bindings. keymap_screen_input moves the cursor in mode 0, and in
// modes 1 and 2 it waits until keymap_poll returns a code for the chosen cell. A new code goes
// into the record first, and the input layer receives the whole set when the player leaves.
keymap_screen_record keymap_screen;

namespace {

constexpr int32_t ROWS = 14;
// The position in this list is the row number, so ROW_BITS must keep the same order.
const char *const ACTIONS[ROWS] = {"Select", "Cancel", "Menu",  "EXT", "Left1", "Right1", "Left2",
                                   "Right2", "Help",   "Pause", "Up",  "Down",  "Left",   "Right"};
// The controller bit of each row (both columns alike).
constexpr int32_t ROW_BITS[ROWS] = {5, 6, 4, 7, 2, 3, 0, 1, 8, 11, 12, 14, 15, 13};
constexpr int32_t COLUMN_X[2] = {290, 490};

// Key names by scan code: the keyboard's keys, then the mouse and joystick codes.
struct named_key {
    // A byte is enough because the highest code listed is 244.
    uint8_t code;
    const char *name;
};
// Codes in the gaps, such as 0x54, have no entry and come out as "NONE".
constexpr named_key KEYS[] = {
    {0x01, "KEY_ESCAPE"},     {0x02, "KEY_1"},           {0x03, "KEY_2"},
    {0x04, "KEY_3"},          {0x05, "KEY_4"},           {0x06, "KEY_5"},
    {0x07, "KEY_6"},          {0x08, "KEY_7"},           {0x09, "KEY_8"},
    {0x0A, "KEY_9"},          {0x0B, "KEY_0"},           {0x0C, "KEY_MINUS"},
    {0x0D, "KEY_EQUALS"},     {0x0E, "KEY_BACK"},        {0x0F, "KEY_TAB"},
    {0x10, "KEY_Q"},          {0x11, "KEY_W"},           {0x12, "KEY_E"},
    {0x13, "KEY_R"},          {0x14, "KEY_T"},           {0x15, "KEY_Y"},
    {0x16, "KEY_U"},          {0x17, "KEY_I"},           {0x18, "KEY_O"},
    {0x19, "KEY_P"},          {0x1A, "KEY_LBRACKET"},    {0x1B, "KEY_RBRACKET"},
    {0x1C, "KEY_RETURN"},     {0x1D, "KEY_LCONTROL"},    {0x1E, "KEY_A"},
    {0x1F, "KEY_S"},          {0x20, "KEY_D"},           {0x21, "KEY_F"},
    {0x22, "KEY_G"},          {0x23, "KEY_H"},           {0x24, "KEY_J"},
    {0x25, "KEY_K"},          {0x26, "KEY_L"},           {0x27, "KEY_SEMICOLON"},
    {0x28, "KEY_APOSTROPHE"}, {0x29, "KEY_GRAVE"},       {0x2A, "KEY_LSHIFT"},
    {0x2B, "KEY_BACKSLASH"},  {0x2C, "KEY_Z"},           {0x2D, "KEY_X"},
    {0x2E, "KEY_C"},          {0x2F, "KEY_V"},           {0x30, "KEY_B"},
    {0x31, "KEY_N"},          {0x32, "KEY_M"},           {0x33, "KEY_COMMA"},
    {0x34, "KEY_PERIOD"},     {0x35, "KEY_SLASH"},       {0x36, "KEY_RSHIFT"},
    {0x37, "KEY_MULTIPLY"},   {0x38, "KEY_LMENU"},       {0x39, "KEY_SPACE"},
    {0x3A, "KEY_CAPITAL"},    {0x3B, "KEY_F1"},          {0x3C, "KEY_F2"},
    {0x3D, "KEY_F3"},         {0x3E, "KEY_F4"},          {0x3F, "KEY_F5"},
    {0x40, "KEY_F6"},         {0x41, "KEY_F7"},          {0x42, "KEY_F8"},
    {0x43, "KEY_F9"},         {0x44, "KEY_F10"},         {0x45, "KEY_NUMLOCK"},
    {0x46, "KEY_SCROLL"},     {0x47, "KEY_NUMPAD7"},     {0x48, "KEY_NUMPAD8"},
    {0x49, "KEY_NUMPAD9"},    {0x4A, "KEY_SUBTRACT"},    {0x4B, "KEY_NUMPAD4"},
    {0x4C, "KEY_NUMPAD5"},    {0x4D, "KEY_NUMPAD6"},     {0x4E, "KEY_ADD"},
    {0x4F, "KEY_NUMPAD1"},    {0x50, "KEY_NUMPAD2"},     {0x51, "KEY_NUMPAD3"},
    {0x52, "KEY_NUMPAD0"},    {0x53, "KEY_DECIMAL"},     {0x57, "KEY_F11"},
    {0x58, "KEY_F12"},        {0x64, "KEY_F13"},         {0x65, "KEY_F14"},
    {0x66, "KEY_F15"},        {0x70, "KEY_KANA"},        {0x79, "KEY_CONVERT"},
    {0x7B, "KEY_NOCONVERT"},  {0x7D, "KEY_YEN"},         {0x8D, "KEY_NUMPADEQUALS"},
    {0x90, "KEY_CIRCUMFLEX"}, {0x91, "KEY_AT"},          {0x92, "KEY_COLON"},
    {0x93, "KEY_UNDERLINE"},  {0x94, "KEY_KANJI"},       {0x95, "KEY_STOP"},
    {0x96, "KEY_AX"},         {0x97, "KEY_UNLABELED"},   {0x9C, "KEY_NUMPADENTER"},
    {0x9D, "KEY_RCONTROL"},   {0xB3, "KEY_NUMPADCOMMA"}, {0xB5, "KEY_DIVIDE"},
    {0xB7, "KEY_SYSRQ"},      {0xB8, "KEY_RMENU"},       {0xC7, "KEY_HOME"},
    {0xC8, "KEY_UP"},         {0xC9, "KEY_PRIOR"},       {0xCB, "KEY_LEFT"},
    {0xCD, "KEY_RIGHT"},      {0xCF, "KEY_END"},         {0xD0, "KEY_DOWN"},
    {0xD1, "KEY_NEXT"},       {0xD2, "KEY_INSERT"},      {0xD3, "KEY_DELETE"},
    {0xDB, "KEY_LWIN"},       {0xDC, "KEY_RWIN"},        {0xDD, "KEY_APPS"},
    {223, "MOUSE_B1"},        {224, "MOUSE_B2"},         {225, "MOUSE_B3"},
    {227, "JOY_UP"},          {228, "JOY_DOWN"},         {229, "JOY_LEFT"},
    {230, "JOY_RIGHT"},       {235, "JOY_B1"},           {236, "JOY_B2"},
    {237, "JOY_B3"},          {238, "JOY_B4"},           {239, "JOY_B5"},
    {240, "JOY_B6"},          {241, "JOY_B7"},           {242, "JOY_B8"},
    {243, "JOY_B9"},          {244, "JOY_B10"},
};

keymap_screen_record &k = keymap_screen;

// The upper bound 221 is 0xDD, the last keyboard entry. The mouse and joystick codes from 223 up
// have names too, so the name test alone would let them through as keyboard keys.
bool is_key(uint32_t code) {
    return code >= 1 && code <= 221 && strcmp(keymap_key_name(code), "NONE") != 0;
}

// Restarts the repeat clock without switching repeat off: the rest of the menu keeps the
// pulses it set.
void reset_input(void) {
    input_flush_keyboard();
    pad_reset_repeat();
    // Pad bit 24 both starts a wait and is read by keymap_poll as code 237. A press left standing
    // here would be stored as the new binding at once.
    pad_set_held_pressed(0, 0);
}

} // namespace

// Searches the table from the start and returns a static string, never null. Code 0 and unlisted
// codes give "NONE", the exact text is_key compares against, so the two must change together.
const char *keymap_key_name(uint32_t code) {
    for (const named_key &key : KEYS)
        if (key.code == code) return key.name;
    return "NONE";
}

// Returns the first code found, trying keyboard events, then pad bits, then raw joystick buttons.
// 0 can mean "nothing yet" because no source yields it: is_key starts at 1 and the tables below
// hold only codes from 227 up.
uint32_t keymap_poll(void) {
    // A keyboard code outside the named keys would be stored and later index the names;
    // such events are passed over.
    while (input_event *event = input_read_key_event())
        if ((event->data & 0x80) && is_key(event->offset)) return event->offset;
    // Directions and two buttons are taken from pad bits. Codes 235 and 237 appear only here,
    // which is why the raw button table below skips them.
    static const struct {
        int32_t bit;
        uint32_t code;
    } EXTRA[] = {{17, 227}, {18, 228}, {19, 229}, {20, 230}, {23, 235}, {24, 237}};
    for (const auto &e : EXTRA)
        if (pad_pressed(1u << e.bit)) return e.code;
    if (input_joystick *joy = input_read_joystick()) {
        // The two arrays run in parallel, and each code is 235 plus the button index: button 3
        // gives 238, "JOY_B4". With several buttons down, the lowest index wins.
        static const int32_t BUTTONS[8] = {1, 3, 4, 5, 6, 7, 8, 9};
        static const uint32_t CODES[8] = {236, 238, 239, 240, 241, 242, 243, 244};
        for (int32_t i = 0; i < 8; i++)
            if (joy->buttons[BUTTONS[i]]) return CODES[i];
    }
    return 0;
}

// No input of the configuration screen opens the key mapping, so nothing in play calls
// this: the screen is there, unreachable, as the configuration gives it.
void keymap_screen_start(void) {
    navigator_init(&k.nav, 0, 0, 2, ROWS, 0, 0, 2, ROWS, 0, 0, 0, 0, 0, 0);
    k.mode = 0;
    k.blink = 0;
    k.changed = 0;
    pad_bindings_get(k.bindings);
}

void keymap_screen_draw(int32_t frame) {
    (void)frame;
    // The title blinks on this counter and not on the frame argument, so its speed depends on how
    // often the screen is drawn.
    k.blink++;
    for (int32_t r = 0; r < ROWS; r++) {
        const int32_t y = 75 + 28 * r;
        // Both branches come to 16 * r for the third argument: row 10 gives 160 and row 13 gives
        // 208.
        if (r < 10)
            kit::sprite(50, 71 + 28 * r, 16 * r, 224, 16, 16, 1, 0.2f);
        else
            kit::sprite(50, 71 + 28 * r, 160 + 16 * (r - 10), 224, 16, 16, 1, 0.2f);
        kit::text(100, y, kit::fixed(ACTIONS[r]), 6, 0.2f);
        for (int32_t c = 0; c < 2; c++) {
            // Bindings are stored by controller bit, not by row: row 0, "Select", reads entry 5.
            const uint32_t code = k.bindings[c][ROW_BITS[r]];
            kit::text(COLUMN_X[c], y, kit::fixed(keymap_key_name(code)), 7, 0.2f);
        }
    }
    // The frame marks the waiting cell, starting 10 left of and 5 above its key name. For column
    // 0, row 2 that is 280, 126.
    if (k.mode) kit::window(COLUMN_X[k.nav.column] - 10, 70 + 28 * k.nav.row, 180, 28, 0.15f);
    kit::cursor(200 * k.nav.column + 155, 28 * k.nav.row + 80, 0.1f);
    // Bit 7 of the counter swaps the prompt every 128 draws, so the two prompt texts must have
    // consecutive numbers.
    const int32_t title =
        k.mode ? MENU_TEXT_KEYMAP_WAITING : MENU_TEXT_KEYMAP_PROMPT_FIRST + ((k.blink >> 7) & 1);
    kit::text(16, 13, menu_fixed_text(title), 7, 0.2f);
    kit::window(0, 0, 640, 51, 0.3f);
    kit::window(0, 51, 640, 429, 0.3f);
}

// Returns 1 only on the call that leaves the screen, after the bindings are handed over, and 0
// otherwise.
int32_t keymap_screen_input(void) {
    // The navigator is updated only in this mode, so the target cell cannot move while a key is
    // awaited.
    if (k.mode == 0) {
        navigator_update(&k.nav);
        if (pad_pressed(1u << 21)) {
            menu_play_sound(1);
            k.mode = 1;
            reset_input();
        } else if (pad_pressed(1u << 24)) {
            menu_play_sound(1);
            k.mode = 2;
            reset_input();
        } else if (pad_pressed(1u << 16)) {
            menu_play_sound(4);
            pad_bindings_set(k.bindings);
            reset_input();
            return 1;
        }
        return 0;
    }
    // Waiting ends only when a code arrives. Escape does not cancel it: as a named key it is
    // stored like the others.
    const uint32_t code = keymap_poll();
    if (code == 0) return 0;
    // The masks keep both indices inside the array. Column 1, row 3 writes bindings[1][7]. A code
    // already bound to another action stays there as well, since duplicates are not looked for.
    k.bindings[k.nav.column & 1][ROW_BITS[k.nav.row % ROWS]] = code;
    reset_input();
    k.mode = 0;
    k.changed = 1;
    menu_play_sound(2);
    // Starting the counter again brings the first prompt back for a full 128 draws.
    k.blink = 0;
    return 0;
}
