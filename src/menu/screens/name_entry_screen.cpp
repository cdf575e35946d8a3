// The name entry screen: a character's name (or the extra name of name number 9) picked
// glyph by glyph from a grid, with a column of commands beside it.
#include <cstring>

#include "battle/battle.h"
#include "input/input.h"
#include "input/pad.h"
#include "main/party_stats.h"
#include "main/text.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_module.h"
#include "menu/screens/name_entry_screen.h"
#include "menu/navigator.h"
#include "menu/screens/save_slots.h"

// Edits a name in name_entry's buffer and writes it back to the game state at the end.
// name_entry_screen_run is called once per frame: the first call takes the current name as the
// default, and while the screen is active each call reads the keyboard and passes pad input to the
// grid or the command column, as name_focus says. Names are font codes ended by 0xFF; the buffer
// holds name_max + 1 glyphs, while name_length stops at name_max. The end command stores the name
// and starts the fade out, after which finish settles the member's HP and MP and asks to leave.
name_entry_record name_entry;

namespace {

constexpr uint32_t PAD_L1R1 = MENU_PAD_PAGE_UP | MENU_PAD_PAGE_DOWN;
constexpr uint32_t PAD_START = 0x0800;
constexpr int32_t GRID_COLUMNS = 10, GRID_ROWS = 7;
constexpr int32_t TEXT_KIND_MESSAGE = 8, TEXT_VARIANT = 8, TITLE_ENTRY = 10;
enum : int32_t { COMMAND_BLANK = 0, COMMAND_DELETE = 1, COMMAND_END = 2, COMMAND_DEFAULT = 3 };

// The grid of glyphs in the font's order (code = ASCII - 32).
const char GRID_TEXT[GRID_ROWS][GRID_COLUMNS + 1] = {"ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ.,'-",
                                                     "abcdefghij", "klmnopqrst", "uvwxyz!?&/",
                                                     "0123456789"};
const char *const COMMAND_TEXT[4] = {"Space", "Delete", "End", "Default"};
const char *const EXTRA_DEFAULT = "Gil";

// The records that naming characters 6 and 7 start them from.
struct default_member {
    uint8_t id;
    const char *name;
    uint8_t weapon, armour;
    uint8_t stats[6];
    int16_t hp, mp;
};
const default_member DEFAULT_MEMBERS[2] = {
    {6, "Vale", 6 * 12, 6, {16, 12, 14, 10, 11, 9}, 210, 40},
    {7, "Orin", 7 * 12, 7, {12, 15, 11, 16, 13, 12}, 180, 60}};

// The keyboard's keys on the grid, by scan code: column, row, flags (bit 0 a plain key,
// bit 1 a key whose shifted form is three rows up). Letters sit on the lower-case rows.
struct key_cell {
    uint8_t column, row, flags;
};
constexpr int32_t KEY_TABLE_SIZE = 59;
constexpr uint8_t KEY_PLAIN = 1, KEY_SHIFTED = 2;
constexpr uint32_t SCAN_LEFT_SHIFT = 42, SCAN_RIGHT_SHIFT = 54, SCAN_SPACE = 57;
constexpr uint32_t SCAN_EQUALS = 13, SCAN_SEMICOLON = 39;
// Built on the first call and kept. Keys left unset have flags 0, which name_entry_read_keyboard
// skips with or without shift.
const key_cell *key_table(void) {
    static key_cell table[KEY_TABLE_SIZE];
    static bool built = false;
    if (built) return table;
    built = true;
    const char *digits = "1234567890"; // scan codes 2-11
    // The digit is its own column in the last grid row, so scan code 2, the key 1, gets column 1,
    // and scan code 11, the key 0, gets column 0.
    for (int32_t i = 0; i < 10; i++)
        table[2 + i] = {uint8_t(digits[i] - '0'), 6, KEY_PLAIN};
    // The letter rows of the keyboard, with the scan code of their first key.
    const struct {
        uint32_t first;
        const char *keys;
    } rows[] = {{16, "qwertyuiop"}, {30, "asdfghjkl"}, {44, "zxcvbnm"}};
    for (const auto &r : rows)
        for (int32_t i = 0; r.keys[i]; i++) {
            // The letter's place in the alphabet gives its cell: q is 16, so column 6 of row 3 + 1
            // = 4, and its capital stands three rows up in row 1.
            const int32_t at = r.keys[i] - 'a';
            table[r.first + uint32_t(i)] = {uint8_t(at % 10), uint8_t(3 + at / 10),
                                            KEY_PLAIN | KEY_SHIFTED};
        }
    table[12] = {9, 2, KEY_PLAIN};               // -
    // Without KEY_PLAIN the key does nothing unless shift is held; the same goes for the
    // semicolon.
    table[SCAN_EQUALS] = {0, 3, KEY_SHIFTED};    // shifted: & (eight on, two down)
    table[SCAN_SEMICOLON] = {8, 5, KEY_SHIFTED}; // shifted: ? (one to the left)
    table[40] = {8, 2, KEY_PLAIN};               // '
    table[51] = {7, 2, KEY_PLAIN};               // ,
    table[52] = {6, 2, KEY_PLAIN};               // .
    table[53] = {9, 5, KEY_PLAIN};               // /
    return table;
}

uint8_t g_command_labels[4][12];
uint8_t g_default[15];
int32_t g_fade_level;
int32_t g_frame_count;
int32_t g_running;

uint8_t grid_glyph(int32_t column, int32_t row) {
    // A is 0x41 and becomes 0x21. Column and row must lie inside the grid, as nothing is checked
    // here.
    return uint8_t(GRID_TEXT[row][column] - 0x20);
}

// The name as it stood when the screen opened is the one the default command brings back.
void take_default(void) {
    // Filling with 0xFF first means the copied name is ended wherever it stops.
    memset(g_default, 0xFF, sizeof g_default);
    const uint8_t *from = nullptr;
    int32_t size = 0;
    if (name_entry.name_number == 9) {
        from = game_state + GS_EXTRA_NAME;
        size = EXTRA_NAME_SIZE - 1;
    } else {
        from = character_record(name_entry.name_number) + CR_NAME;
        size = CR_NAME_SIZE;
    }
    // A first byte of 0xFF means an empty name, and EXTRA_DEFAULT takes its place.
    if (from[0] == 0xFF) {
        ascii_to_font_code(g_default, EXTRA_DEFAULT);
        return;
    }
    for (int32_t i = 0; i < size && from[i] != 0xFF; i++)
        g_default[i] = from[i];
}

void reset_to_default(void) {
    memcpy(name_entry.name_buffer, g_default, sizeof g_default);
    int32_t length = 0;
    while (length < int32_t(sizeof g_default) && g_default[length] != 0xFF)
        length++;
    // A nine-glyph name with name_max 8 gets length 8 and keeps its ninth glyph at place 8, the
    // same form that name_entry_insert leaves for a full name.
    name_entry.name_length = length > name_entry.name_max ? name_entry.name_max : length;
    // A default longer than the name keeps only what the name holds.
    name_entry.name_buffer[name_entry.name_max + 1] = 0xFF;
}

void end_entry(void) {
    // An empty name is not accepted: the command does nothing and the screen stays open.
    if (name_entry.name_length == 0) return;
    const uint8_t *b = name_entry.name_buffer;
    if (name_entry.name_number == 9) {
        memcpy(game_state + GS_EXTRA_NAME, b, 6);
        game_state[GS_EXTRA_NAME + 6] = 0xFF;
    } else {
        uint8_t *rec = character_record(name_entry.name_number);
        // Nine is name_max + 1 for a character, as six is for the extra name above; the 0xFF goes
        // right after the last possible glyph.
        memcpy(rec + CR_NAME, b, 9);
        rec[CR_NAME + 9] = 0xFF;
    }
    // The name is already stored here; finish runs only once the fade is done.
    name_entry.name_fade_state = FADE_OUT;
}

void grid_input(void) {
    // Kept from before the update, to tell below whether a press to the right moved the cursor.
    const int32_t column = name_entry.glyph_nav.column;
    navigator_update(&name_entry.glyph_nav);
    if (menu_input_pressed(PAD_L1R1, 0)) menu_play_sound(1);
    // The navigator is set up with nine rows but the grid has seven, so rows 7 and 8 are brought
    // back to 6 before grid_glyph reads the table.
    if (name_entry.glyph_nav.row > GRID_ROWS - 1) name_entry.glyph_nav.row = GRID_ROWS - 1;
    if (menu_input_repeat(MENU_PAD_RIGHT, MENU_POINTER_RIGHT) &&
        name_entry.glyph_nav.column == column && !pad_held(MENU_PAD_UP | MENU_PAD_DOWN)) {
        name_entry.name_focus = 1;
        menu_play_sound(1);
    } else if (menu_input_repeat(MENU_PAD_CONFIRM, 0)) {
        menu_play_sound(1);
        name_entry_insert(grid_glyph(name_entry.glyph_nav.column, name_entry.glyph_nav.row));
    } else if (menu_input_repeat(MENU_PAD_CANCEL, 0)) {
        menu_play_sound(4);
        name_entry_delete();
    }
}

void command_input(void) {
    navigator_update(&name_entry.command_nav);
    if (menu_input_repeat(MENU_PAD_LEFT, MENU_POINTER_LEFT)) {
        name_entry.name_focus = 0;
        menu_play_sound(1);
    } else if (menu_input_repeat(MENU_PAD_CONFIRM, 0)) {
        menu_play_sound(1);
        switch (name_entry.command_nav.row) {
        case COMMAND_BLANK:
            // Glyph 0 is the space, ASCII 32 less 32.
            name_entry_insert(0);
            break;
        case COMMAND_DELETE:
            name_entry_delete();
            break;
        case COMMAND_END:
            end_entry();
            break;
        case COMMAND_DEFAULT:
            reset_to_default();
            break;
        }
    }
}

void draw(void) {
    const save_layout &l = save_layout_current();
    const name_entry_record &n = name_entry;
    const bool active = n.name_fade_state == FADE_ACTIVE;
    l.text(53, 30, get_game_text(TEXT_KIND_MESSAGE, TITLE_ENTRY, TEXT_VARIANT), 7, 0.2f);
    if (n.name_number < MENU_FACE_SLOTS) l.face(37, 77, 80, 96, n.name_number, 0.2f);
    // One place more than name_max, for the last glyph of a full name.
    const int32_t positions = n.name_max + 1;
    for (int32_t i = 0; i < positions && n.name_buffer[i] != 0xFF; i++) {
        const uint16_t glyph = n.name_buffer[i];
        if (l.lo)
            menu_draw_glyph_lo(l.at(167 + 22 * i), l.at(111), 7, glyph, 0.2f);
        else
            menu_draw_glyph(167 + 22 * i, 111, 7, glyph, 0.2f);
    }
    for (int32_t i = 0; i < positions; i++) {
        uint32_t colour = 0xA0FFFFFFu;
        // The next place to fill blinks, four frames bright and four dim. In a full name that is
        // the last place, which further typing overwrites.
        if (i == n.name_length) colour = (g_frame_count & 4) ? 0xA0FFFF00u : 0xA0808000u;
        if (l.lo)
            menu_draw_hrule_lo(l.at(167 + 22 * i), l.at(185 + 22 * i), l.at(141), colour);
        else
            menu_draw_hrule(167 + 22 * i, 185 + 22 * i, 141, colour);
    }
    for (int32_t r = 0; r < GRID_ROWS; r++)
        for (int32_t c = 0; c < GRID_COLUMNS; c++) {
            // The text call takes a string ended by 0xFF, so each glyph is wrapped in one of its
            // own.
            const uint8_t text[2] = {grid_glyph(c, r), 0xFF};
            l.text(80 + 33 * c, 210 + 34 * r, text, 7, 0.2f);
        }
    for (int32_t i = 0; i < 4; i++)
        l.text(507, 330 + 34 * i, g_command_labels[i], 7, 0.2f);
    if (active) {
        if (n.name_focus == 0)
            l.cursor(33 * n.glyph_nav.column + 33, 34 * n.glyph_nav.row + 214, 0.1f);
        else
            l.cursor(460, 34 * n.command_nav.row + 332, 0.1f);
    }
    l.window(0, 0, 640, 67, 0.3f);
    l.window(0, 67, 640, 120, 0.3f);
    l.window(0, 187, 473, 293, 0.3f);
    l.window(467, 187, 173, 293, 0.3f);
}

// Wipes the whole record, then sets the fields that must not be zero; whatever the character held
// before is lost.
void put_default_record(const default_member &d) {
    uint8_t *rec = character_record(d.id);
    memset(rec, 0, CHARACTER_RECORD_SIZE);
    rec[CR_ID] = d.id;
    rec[CR_LEVEL] = 1;
    memcpy(rec + CR_BASE_STATS, d.stats, sizeof d.stats);
    rec[CR_LIMIT_LEVEL] = 1;
    // The 0xFF fill ends the name and makes its unused places blank, which the zero fill would
    // have turned into spaces.
    memset(rec + CR_NAME, 0xFF, CR_NAME_SIZE);
    ascii_to_font_code(rec + CR_NAME, d.name);
    rec[CR_WEAPON] = d.weapon;
    rec[CR_ARMOUR] = d.armour;
    rec[CR_ACCESSORY] = 0xFF;
    for (int32_t off : {CR_CURRENT_HP, CR_BASE_MAX_HP, CR_MAX_HP})
        cr_set_i16(off, d.hp, rec);
    for (int32_t off : {CR_CURRENT_MP, CR_BASE_MAX_MP, CR_MAX_MP})
        cr_set_i16(off, d.mp, rec);
    for (int32_t k = 0; k < CR_ORB_SLOT_COUNT; k++)
        cr_set_orb_word(k, 0xFFFFFFFFu, rec);
}

// The slot's statistics computed again from its record; the record takes the maxima.
void recompute_slot(int32_t slot) {
    party_recompute_stats(slot);
    recompute_member_stats(slot);
}

// A member who stands in the party has maxima that its orbs move away from the base ones:
// full HP and MP are those, once its statistics are computed again (the other members'
// records are left as they are).
void fill_to_party_maxima(uint8_t *rec) {
    // Looks for the party slot that holds this member and does nothing when there is none, which
    // leaves the base maxima set by finish.
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        if (party_slot_id(slot) != rec[CR_ID]) continue;
        recompute_slot(slot);
        cr_set_i16(CR_CURRENT_HP, cr_i16(CR_MAX_HP, rec), rec);
        cr_set_i16(CR_CURRENT_MP, cr_i16(CR_MAX_MP, rec), rec);
        // The second pass works from the record after its current HP and MP were raised; the first
        // was needed to get the maxima they are raised to.
        recompute_slot(slot);
        return;
    }
}

void finish(void) {
    const int32_t number = name_entry.name_number;
    // Numbers 0 and 9 skip this part, so their HP and MP are left alone.
    if (number >= 1 && number <= 8) {
        uint8_t *rec = character_record(number);
        if (battle_module.init_joining_member) battle_module.init_joining_member(rec);
        // Base maxima first, for a member outside the party; fill_to_party_maxima then replaces
        // them for one who is in it.
        cr_set_i16(CR_CURRENT_HP, cr_i16(CR_BASE_MAX_HP, rec), rec);
        cr_set_i16(CR_CURRENT_MP, cr_i16(CR_BASE_MAX_MP, rec), rec);
        fill_to_party_maxima(rec);
    }
    party_faces_reorder();
    menu_all_faces_flag = 0;
    menu_leave_request = 1;
}

} // namespace

// Appends while there is room, then keeps replacing the last place. With name_max 5, a sixth glyph
// goes to place 5 and a seventh overwrites it, the length staying at 5. The buffer needs name_max
// + 2 bytes for the end mark.
void name_entry_insert(uint8_t glyph) {
    name_entry_record &n = name_entry;
    if (n.name_length < n.name_max) {
        n.name_buffer[n.name_length++] = glyph;
        n.name_buffer[n.name_length] = 0xFF;
    } else {
        n.name_buffer[n.name_max] = glyph;
        n.name_buffer[n.name_max + 1] = 0xFF;
    }
}

void name_entry_delete(void) {
    name_entry_record &n = name_entry;
    if (n.name_length == 0) return;
    // A full name first loses its last glyph, at the length's own place.
    if (!(n.name_length == n.name_max && n.name_buffer[n.name_max] != 0xFF)) n.name_length--;
    n.name_buffer[n.name_length] = 0xFF;
}

void name_entry_start(int32_t argument) {
    name_entry_record &n = name_entry;
    // Numbers above 9 name the extra thing; from 100 on with the other faces.
    n.name_number = argument > 9 ? 9 : argument < 0 ? 0 : argument;
    n.name_fade_state = FADE_IN;
    g_fade_level = 255;
    g_frame_count = 0;
    navigator_init(&n.glyph_nav, 0, 0, GRID_COLUMNS, 9, 0, 0, GRID_COLUMNS, 9, 0, 0, 0, 0, 0, 0);
    navigator_init(&n.command_nav, 0, 0, 1, 4, 0, 0, 1, 4, 0, 0, 0, 1, 0, 0);
    n.name_focus = 0;
    n.glyph_page = 2;
    // The highest length, not the number of glyphs: names hold six or nine.
    n.name_max = n.name_number == 9 ? 5 : 8;
    // This has to come before take_default, so that the fresh record's name becomes the default.
    if (n.name_number == 6 || n.name_number == 7)
        put_default_record(DEFAULT_MEMBERS[n.name_number - 6]);
    for (int32_t i = 0; i < 4; i++)
        ascii_to_font_code(g_command_labels[i], COMMAND_TEXT[i]);
    menu_load_faces(argument >= 100 ? 1 : 0);
    menu_all_faces_flag = 1;
    take_default();
    reset_to_default();
    // Keys pressed before the screen opened would otherwise move the grid's cursor.
    input_flush_keyboard();
    pad_set_repeat(200, 50);
}

void name_entry_read_keyboard(void) {
    name_entry_record &n = name_entry;
    const key_cell *table = key_table();
    const bool shift = pad_key_down(SCAN_LEFT_SHIFT) || pad_key_down(SCAN_RIGHT_SHIFT);
    while (const input_event *e = input_read_key_event()) {
        // Bit 7 is set when a key goes down; releases are passed over.
        if (!(e->data & 0x80)) continue;
        if (e->offset == SCAN_SPACE) {
            // The space has no cell in the grid, so it is the one key that inserts at once.
            name_entry_insert(0);
            continue;
        }
        if (e->offset >= uint32_t(KEY_TABLE_SIZE)) continue;
        const key_cell &k = table[e->offset];
        int32_t column = k.column, row = k.row;
        if (shift && (k.flags & KEY_SHIFTED)) {
            if (e->offset == SCAN_EQUALS) {
                column += 8;
                row += 2;
            } else if (e->offset == SCAN_SEMICOLON) {
                column -= 1;
            } else {
                // Capitals stand three rows above their small letters.
                row -= 3;
            }
        } else if (!(k.flags & KEY_PLAIN)) {
            continue;
        }
        // With several keys waiting, the last one decides where the cursor ends up.
        n.glyph_nav.column = column;
        n.glyph_nav.row = row;
    }
}

int32_t name_entry_frame(void) {
    name_entry_record &n = name_entry;
    standalone_fade_frame(&n.name_fade_state, &g_fade_level, 10);
    if (n.name_fade_state == FADE_ACTIVE) {
        // Typing moves the grid's cursor to the key's glyph; confirm still inserts it.
        name_entry_read_keyboard();
        if (menu_input_pressed(PAD_START, 0)) {
            // Start only moves the cursor to the end command; a confirm is still needed to finish.
            n.name_focus = 1;
            n.command_nav.row = COMMAND_END;
            menu_play_sound(1);
        } else if (n.name_focus == 0) {
            grid_input();
        } else {
            command_input();
        }
    }
    draw();
    g_frame_count++;
    return n.name_fade_state == FADE_DONE;
}

void name_entry_screen_run(int32_t name) {
    if (!g_running) {
        // The name number counts only in the call that opens the screen; later calls ignore it
        // until the screen has closed.
        name_entry_start(name);
        g_running = 1;
    }
    if (name_entry_frame()) {
        // Cleared so that the next call opens the screen anew.
        g_running = 0;
        finish();
    }
}
