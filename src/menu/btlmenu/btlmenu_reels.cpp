// The reel windows: the arena's question, the arena's handicap reels (a reel more in every
// fight, the newest stopped by the player, its middle symbol a handicap on the fighter),
// and the reels of two limit breaks, whose stopped symbols the rules read.
#include "menu/btlmenu/btlmenu_reels.h"

#include <cstdlib>
#include <cstring>

#include "battle/battle.h"
#include "battle/init/battle_records.h"
#include "battle/rules/apply.h"
#include "battle/rules/arena.h"
#include "battle/rules/combatant.h"
#include "battle/rules/damage.h"
#include "battle/rules/gauges.h"
#include "battle/scene/battle_sound.h"
#include "bytes/bytes.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_spr.h"
#include "input/pad.h"
#include "main/party_stats.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/menu_layer.h"
#include "menu/party.h"
#include "sound/sound.h"

// Spins and draws the battle menu's reels and turns the stopped symbols into battle values. Frame
// handlers answer confirm and cancel, while the draw functions also advance the reel counters and
// take the stop press, so a reel moves only when its window is drawn. What a reel shows is worked
// out from its rising counter. An arena reel is filled on opening, spun, stopped and counted, and
// btlmenu_apply_reel_result later reads it back to change the fighter. The limit reels write their
// symbols out just before the choice is submitted. One stop delay serves both kinds.
prim_batch *btlmenu_texture(int32_t index);

arena_reels_record arena_reels;
limit_reels_record limit_reels;
// The steps run 5 notice, 0 offer, 2 prompt, 1 spinning, 3 result, 4 done; the numbers do not
// follow that order.
uint8_t arena_reel_substate;
// Index of the newest reel while its window is open. Closing the window after the result raises
// it, so from then on the newest reel is arena_spin_count - 1.
uint8_t arena_spin_count;

namespace {

constexpr uint32_t PAD_CONFIRM = 0x20;
constexpr float DEPTH = 0.401f;
// The delay is counted down before the press is tested, so after a reset to 10 the tenth step is
// the first that can stop a reel.
constexpr int32_t STOP_DELAY = 10;
constexpr int32_t STOP_SOUND = 483;
constexpr int32_t STOP_CHANNEL = 4;
constexpr int32_t STOP_PAN = 64;
constexpr int32_t ARENA_REELS = 7;
// These are indices for btlmenu_texture and have gaps: TEX_COLO_B, TEX_COLO_C and TEX_GASKU_LO
// follow on as 4, 5 and 6.
enum { TEX_GASKU_A, TEX_GASKU_B, TEX_COLO_A = 3, TEX_COLO_B, TEX_COLO_C, TEX_GASKU_LO };
constexpr int32_t TEX_COLO_LO = 8;

navigator question_nav, reel_choice_nav;

btlmenu_state_record &st = btlmenu_state;

constexpr font_text ARENA_TITLE("Arena fight");
constexpr font_text ARENA_CAPTION("Points won so far");
constexpr font_text ARENA_POINTS("Points");
constexpr font_text ARENA_PROMPT("Press to spin the reel");
constexpr font_text ARENA_NOTICE("The next fight awaits");
constexpr font_text ARENA_RESULT("Handicap");
// The handicap names by code: 32-byte texts in the font code.
struct handicap_text {
    uint8_t codes[32];
};
// Font codes are ASCII less 0x20, so 'D' (0x44) becomes 0x24, and 0xFF ends the text. At most 31
// characters are copied, which leaves room for the end code.
constexpr handicap_text name_text(const char *s) {
    handicap_text t{};
    size_t i = 0;
    for (; s[i] && i < 31; i++)
        t.codes[i] = uint8_t(s[i] - 0x20);
    t.codes[i] = 0xFF;
    return t;
}
constexpr handicap_text HANDICAP_NAMES[HANDICAP_CODES] = {
    name_text("No magic orbs"),   name_text("No summon orbs"), name_text("No command orbs"),
    name_text("No support orbs"), name_text("No extra orbs"),  name_text("No orbs at all"),
    name_text("No accessory"),    name_text("No items"),       name_text("Defence halved"),
    name_text("Attack halved"),   name_text("Spirit halved"),  name_text("Weapon dulled"),
    name_text("Weakened"),        name_text("Slowed"),         name_text("Silenced"),
    name_text("Hours cost HP"),   name_text("Level down 5"),   name_text("Level down 10"),
    name_text("HP halved"),       name_text("MP halved"),      name_text("HP and MP halved"),
    name_text("No MP"),           name_text("Nothing"),        name_text("Partly healed"),
};

// Indexed by handicap code, like HANDICAP_NAMES; a new code needs an entry in both.
const uint8_t SYMBOL_PALETTE[HANDICAP_CODES] = {2,  3,  4,  5, 6, 7, 9, 8, 9, 9, 8, 0,
                                                13, 10, 11, 9, 0, 0, 0, 0, 0, 0, 1, 12};
// Orb categories stripped by codes 0-4; code 5 strips every orb.
const int32_t STRIP_CATEGORY[5] = {4, 10, 5, 9, 8};

const uint8_t SLOT_STRIPS[3][16] = {
    {2, 5, 4, 3, 1, 2, 4, 0, 1, 3, 5, 2, 4, 0, 5, 1},
    {1, 2, 4, 0, 2, 1, 3, 5, 4, 0, 2, 1, 5, 4, 2, 3},
    {2, 4, 3, 2, 1, 4, 0, 5, 2, 1, 3, 2, 4, 1, 2, 5},
};
// One strip of 16 symbols per technique. A row written {0} is sixteen zeros, as C++ zero-fills the
// rest.
const uint8_t TECHNIQUE_STRIPS[10][16] = {
    {1, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 2, 2, 2, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0},
    {1, 1, 0, 2, 2, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 0, 2, 2, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1},
    {0},
    {1, 1, 1, 0, 0, 2, 0, 2, 0, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 0, 0, 2, 0, 2, 0, 0, 1, 1, 1, 1, 1},
    {0},
    {1, 1, 1, 1, 0, 0, 0, 2, 0, 0, 0, 0, 1, 1, 1, 1},
};
// Indexed by reel_speed. Each entry equals 1 << (reel_speed + 1), so the shift by reel_speed + 1
// used elsewhere divides by the same number; the two must stay in step.
const int32_t COUNTS_PER_SYMBOL[4] = {2, 4, 8, 16};
// How many of the lowest learned-limit bits are looked at for limit levels 1 to 4.
const int32_t TECHNIQUE_CANDIDATES[4] = {3, 6, 9, 10};
// The technique reels' symbols on the window page.
const int32_t TECHNIQUE_CELL_U[3] = {224, 192, 160};

void init_two_choice(navigator *n) {
    navigator_init(n, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0);
}

// The limit reels test the arena record's stop_delay too, so whatever opens or arms a reel must
// set it. A press during the pause stops nothing.
bool stop_pressed(void) {
    return pad_pressed(PAD_CONFIRM) && arena_reels.stop_delay == 0 && !battle_pause_flag;
}

void count_down_stop_delay(void) {
    if (arena_reels.stop_delay) arena_reels.stop_delay--;
}

void play_stop_sound(void) {
    sound_play(STOP_PAN, STOP_SOUND, STOP_CHANNEL);
}

// |a rem 3| with the remainder taking the dividend's sign, as the reels count.
int32_t rem3(int32_t a) {
    // As a counter rises the argument falls: 1, 0, -1, -2, -3, -4 give 1, 0, 1, 2, 0, 1.
    return std::abs(a % 3);
}

// Null when no party slot is filled, so callers must test it.
uint8_t *fighter_record(void) {
    const int32_t id = arena_fighter_id();
    return id == 0xFF ? nullptr : character_record(character_record_index(id));
}

// The top byte is the code and the low 24 bits are points: 0x07000064 is code 7 with 100 points.
// Codes of 24 and above count as HANDICAP_NOTHING, which keeps the table lookups in range.
int32_t handicap_code(uint32_t word) {
    const int32_t code = int32_t(word >> 24);
    return code < HANDICAP_CODES ? code : HANDICAP_NOTHING;
}

void halve_u16(uint8_t *p) {
    put_le16(p, uint16_t(le16(p) / 2));
}

void open_arena_window(int32_t kind) {
    st.active_window = int16_t(kind);
    btlmenu_open_window(-1, -1, kind);
}

const arena_menu_calls ARENA_CALLS = {open_arena_window, btlmenu_apply_reel_result};

// The shared confirm and cancel rules of the two limit reel windows.
void limit_reels_frame(int32_t kind, int32_t state, void (*results)(void)) {
    if (st.active_window != kind || st.input_taken) return;
    if (menu_input_repeat1(MENU_PAD_CONFIRM)) {
        // The slot window takes the confirm press even while its reels still run; the other window
        // leaves it untaken until state 2.
        if (kind == SLOT_WINDOW) st.input_taken = 1;
        if (state != 2) return;
        st.input_taken = 1;
        btlmenu_choice_record &ch = btlmenu_choice;
        const int32_t s = ch.limit_member % 3;
        ch.target_flags = member_limit_targets(s, 0);
        ch.action_id = uint16_t(member_limit_id(s, 0));
        ch.list_index = 0;
        // Writes the stopped symbols out before the choice is submitted below.
        results();
        begin_target_choice();
        btlmenu_submit_choice();
        btlmenu_close_window(kind);
        btlmenu_close_window(COMMAND_WINDOW);
    } else if (menu_input_repeat1(MENU_PAD_CANCEL) && state == 0) {
        btlmenu_ui_sound(4);
        st.input_taken = 1;
        st.active_window = COMMAND_WINDOW;
        btlmenu_close_window(kind);
    }
}

} // namespace

const arena_menu_calls *btlmenu_arena_calls(void) {
    return &ARENA_CALLS;
}

const navigator *arena_question_navigator(void) {
    return &question_nav;
}

const navigator *arena_reel_navigator(void) {
    return &reel_choice_nav;
}

// Clears counters, stop flags and symbol words. arena_spin_count and arena_reel_substate are not
// part of these records and keep their values.
void btlmenu_reset_reels(void) {
    memset(&arena_reels, 0, sizeof arena_reels);
    memset(&limit_reels, 0, sizeof limit_reels);
}

// ---- window handlers -------------------------------------------------------------------

void btlmenu_open_arena_question(void) {
    init_two_choice(&question_nav);
    // Starts at 1, so window 0 is left as it is, and spares the question's own window.
    for (int32_t k = 1; k < BTLMENU_WINDOW_KINDS; k++)
        if (k != ARENA_CONFIRM_WINDOW && btlmenu_window_states[k] != WINDOW_CLOSED)
            btlmenu_close_window(k);
}

void btlmenu_arena_question_frame(void) {
    if (st.active_window != ARENA_CONFIRM_WINDOW) return;
    navigator_update(&question_nav);
    if (!pad_pressed(PAD_CONFIRM)) return;
    // Column 0 means fight on. The cursor was updated above, so a move in the same step already
    // counts.
    set_arena_continue(question_nav.column == 0 ? 1 : 0);
    btlmenu_close_window(ARENA_CONFIRM_WINDOW);
}

void btlmenu_open_arena_reels(void) {
    init_two_choice(&reel_choice_nav);
    for (int32_t k = 1; k <= REEL_WINDOW; k++)
        if (btlmenu_window_states[k] != WINDOW_CLOSED) btlmenu_close_window(k);
    // Restarts the steps at the notice; the new reel's words are loaded at once, before the player
    // accepts.
    arena_reel_substate = 5;
    arena_reels_open();
}

void btlmenu_arena_reels_frame(void) {
    if (st.active_window != ARENA_REEL_WINDOW) return;
    // The cursor moves only during the offer, and before the confirm test, so the choice uses its
    // newest place.
    if (arena_reel_substate == 0) navigator_update(&reel_choice_nav);
    if (!pad_pressed(PAD_CONFIRM)) return;
    switch (arena_reel_substate) {
    case 5:
        arena_reel_substate = 0;
        break;
    case 0:
        if (reel_choice_nav.column == 0) {
            // Sets the delay before the spin. It is counted down only while the reels are drawn
            // spinning, so the press that starts them cannot also stop the new one.
            arena_reels_arm();
            arena_reel_substate = 2;
        } else {
            set_arena_continue(0);
        }
        break;
    case 2:
        play_battle_ui_sound(467);
        arena_reel_substate = 1;
        break;
    case 1:
        // The stop press itself is taken in arena_reel_stop_step; a confirm here only leads on to
        // the result once that flag is set.
        if (arena_reel_stopped()) arena_reel_substate = 3;
        break;
    case 3:
        set_arena_continue(1);
        btlmenu_close_window(ARENA_REEL_WINDOW);
        // Stores the count before raising it. Raising it here makes this reel number count - 1 for
        // btlmenu_apply_reel_result, and step 4 then ignores further presses.
        gs_set_u8(GS_ARENA_ROUND, arena_spin_count);
        arena_spin_count++;
        arena_reel_substate = 4;
        break;
    default:
        break;
    }
}

void btlmenu_open_slot_reels(void) {
    slot_reels_open();
}

void btlmenu_slot_reels_frame(void) {
    limit_reels_frame(SLOT_WINDOW, slot_reels_state(), slot_reels_results);
}

void btlmenu_open_limit_reels(void) {
    reel_limit_open();
}

void btlmenu_limit_reels_frame(void) {
    limit_reels_frame(REEL_WINDOW, reel_limit_state(), reel_limit_results);
}

// ---- arena reels -----------------------------------------------------------------------

void arena_reels_open(void) {
    const int32_t n = arena_spin_count;
    // Without arena data every word becomes 0; otherwise just reel n is filled and the earlier
    // reels keep their words.
    if (!arena_data) {
        memset(arena_reels.reel_words, 0, sizeof arena_reels.reel_words);
        return;
    }
    if (n >= ARENA_REELS) return;
    // The data holds 21 words per seed, as three rows of seven fights. Seed 2 with n = 3 reads
    // words 45, 52 and 59.
    for (int32_t k = 0; k < 3; k++)
        arena_reels.reel_words[3 * n + k] =
            arena_data_word(int32_t(st.seed_byte & 0x7F) * 21 + k * 7 + n);
}

void arena_reels_arm(void) {
    arena_reels.stop_delay = STOP_DELAY;
}

int32_t arena_reel_stopped(void) {
    // The flag arrays hold 10 reels; beyond them a reel counts as stopped, so the window can still
    // move on.
    return arena_spin_count < 10 ? arena_reels.reel_stopped[arena_spin_count] : 1;
}

void arena_reel_stop_step(void) {
    count_down_stop_delay();
    if (stop_pressed() && arena_spin_count < 10) {
        arena_reels.reel_stopped[arena_spin_count] = 1;
        play_stop_sound();
    }
}

// The middle row shows index 1 at counter 0 and moves one symbol every 8 counts. At counter 24 the
// index is |(1 - 3) % 3| = 2. A reel outside 0 to 6 gives 0.
uint32_t arena_middle_word(int32_t r) {
    if (r < 0 || r >= ARENA_REELS) return 0;
    const int32_t c = arena_reels.reel_counter[r];
    return arena_reels.reel_words[3 * r + rem3(1 - c / 8)];
}

// The last filled party slot is the fighter's; with none filled the result is slot 0, whose id is
// then 0xFF.
int32_t arena_fighter_slot(void) {
    int32_t last = 0;
    for (int32_t slot = 0; slot < 3; slot++)
        if (party_slot_character(slot) != 0xFF) last = slot;
    return last;
}

int32_t arena_fighter_id(void) {
    return party_slot_character(arena_fighter_slot());
}

int32_t orb_category_matches(int32_t code, int32_t category) {
    if (code == 5) return 1;
    // Code 2, for example, matches category 5 only; codes outside 0 to 5 match nothing.
    return code >= 0 && code < 5 && STRIP_CATEGORY[code] == category;
}

// Each slot is a 4-byte word whose low byte is the orb kind. 0xFF there marks an empty slot, and a
// stripped one is filled with ones throughout, so later passes skip it.
void strip_orbs_of_category(uint8_t *character, int32_t code) {
    if (!character) return;
    for (int32_t i = 0; i < CR_ORB_SLOT_COUNT; i++) {
        uint8_t *slot = character + CR_ORB_SLOTS + 4 * i;
        const uint32_t word = le32(slot);
        if ((word & 0xFF) == 0xFF) continue;
        if (orb_category_matches(code, orb_kind_category(int32_t(word & 0xFF))))
            put_le32(slot, 0xFFFFFFFFu);
    }
}

// Works in two passes. The newest reel adds its points and changes the character record once;
// after the stats are recomputed, codes 7, 8, 9 and 11 are applied from all reels so far. Call it
// after the reel window has raised arena_spin_count, and once per fight, since the points and
// record changes add up.
void btlmenu_apply_reel_result(void) {
    const int32_t n = arena_spin_count;
    const int32_t s = arena_fighter_slot();
    uint8_t *rec = fighter_record();
    const uint32_t word = arena_middle_word(n - 1);
    gs_set_u32(GS_ARENA_POINTS, gs_get_u32(GS_ARENA_POINTS) + (word & 0xFFFFFF));
    const int32_t code = handicap_code(word);
    // Bits 0x02 to 0x10 therefore come from the newest reel alone, while 0x20 is set again below
    // from any reel so far.
    arena_handicap_bits = 0;
    navigator &commands = btlmenu_navigators[s][NAV_COMMANDS];
    if (rec) {
        switch (code) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            strip_orbs_of_category(rec, code);
            commands.column = commands.row = 0;
            break;
        case 6:
            rec[CR_ACCESSORY] = 0xFF;
            break;
        case 10:
            rec[CR_BASE_STATS + 4] /= 2;
            break;
        case 12:
            arena_handicap_bits = 0x02;
            break;
        case 13:
            arena_handicap_bits = 0x04;
            break;
        case 14:
            arena_handicap_bits = 0x08;
            break;
        case 15:
            // The subtraction wraps in 16 bits: 100 HP after 5 hours gives 65486, which is over
            // 9999 and so becomes 1 below.
            put_le16(rec + CR_CURRENT_HP,
                     uint16_t(le16(rec + CR_CURRENT_HP) - 30 * play_time_hours(gs_play_seconds())));
            break;
        case 16:
            // Level 3 wraps to 254, which the check for more than 100 catches.
            rec[CR_LEVEL] = uint8_t(rec[CR_LEVEL] - 5);
            break;
        case 17:
            rec[CR_LEVEL] = uint8_t(rec[CR_LEVEL] - 10);
            break;
        case 18:
            halve_u16(rec + CR_BASE_MAX_HP);
            break;
        case 19:
            halve_u16(rec + CR_BASE_MAX_MP);
            break;
        case 20:
            halve_u16(rec + CR_BASE_MAX_HP);
            halve_u16(rec + CR_BASE_MAX_MP);
            break;
        case 21:
            put_le16(rec + CR_CURRENT_MP, 0);
            break;
        case 23:
            arena_handicap_bits = 0x10;
            break;
        default:
            break;
        }
        // A level or hit points taken below nothing wrap: they become 1.
        if (rec[CR_LEVEL] > 100 || rec[CR_LEVEL] == 0) rec[CR_LEVEL] = 1;
        const uint16_t hp = le16(rec + CR_CURRENT_HP);
        if (hp > 9999 || hp == 0) put_le16(rec + CR_CURRENT_HP, 1);
    }
    party_recompute_stats(s);
    recompute_member_stats(s);
    party_runtime_record &rt = party_runtime[s];
    // Repeated handicaps stack: with code 9 on two reels, derived[0] goes from 100 to 50 to 25.
    // The cast makes the halving unsigned.
    for (int32_t v = 0; v < n && v < ARENA_REELS; v++) {
        switch (handicap_code(arena_middle_word(v))) {
        case 7:
            arena_handicap_bits |= 0x20;
            break;
        case 8:
            rt.derived[1] = int16_t(uint16_t(rt.derived[1]) / 2);
            break;
        case 9:
            rt.derived[0] = int16_t(uint16_t(rt.derived[0]) / 2);
            break;
        case 11:
            rt.weapon_copy[8] /= 2;
            break;
        default:
            break;
        }
    }
    if (rec) {
        // Displayed values are 256 times the real ones, so 500 HP is stored as 128000. Setting
        // them here makes the row show the new values directly.
        status_rows_state.displayed_hp[s] = int32_t(le16(rec + CR_CURRENT_HP)) * 256;
        status_rows_state.displayed_mp[s] = int32_t(le16(rec + CR_CURRENT_MP)) * 256;
    }
    commands.column = commands.row = 0;
}

// Cells are 64 pixels wide on a sheet split over three textures: the 256 by 256 block, a 64-wide
// strip for the fifth column and a 64-high strip for the fifth row. Cell (256, 64) lies in the
// second at v 0.25, cell (128, 256) in the third at u 0.5. Low resolution uses one texture with
// everything at half size.
void draw_arena_cell(int32_t x, int32_t y, int32_t cell_x, int32_t cell_y, int32_t palette) {
    if (!menu_draw_enabled()) return;
    prim_batch *page;
    float u, v, du, dv;
    const float px = float(cell_x), py = float(cell_y);
    if (bm_lo()) {
        page = btlmenu_texture(TEX_COLO_LO);
        u = px / 2 / 256, v = py / 2 / 256, du = dv = 0.125f;
    } else if (cell_x < 256 && cell_y < 256) {
        page = btlmenu_texture(TEX_COLO_A);
        u = px / 256, v = py / 256, du = dv = 0.25f;
    } else if (cell_y < 256) {
        page = btlmenu_texture(TEX_COLO_B);
        u = (px - 256) / 64, v = py / 256, du = 1.0f, dv = 0.25f;
    } else {
        page = btlmenu_texture(TEX_COLO_C);
        u = px / 256, v = (py - 256) / 64, du = 0.25f, dv = 1.0f;
    }
    if (!page || !prim_batch_begin(1, page) || !page->vertex_cursor) return;
    const int32_t size = bm_lo() ? 32 : 64;
    float x0 = float(x), y0 = float(y);
    // The window origin is added in low resolution only.
    if (bm_lo()) x0 += float(st.origin_x), y0 += float(st.origin_y);
    menu_put_uv_quad(page, x0, y0, x0 + float(size), y0 + float(size), u, v, u + du, v + dv,
                     palette, DEPTH);
}

void draw_arena_reel_window(void) {
    const int32_t n = arena_spin_count + 1;
    const uint32_t f = st.frame_counter;
    switch (arena_reel_substate) {
    case 0:
        gs_set_u8(GS_ARENA_ROUND, uint8_t(n));
        bm_text(32, 364, ARENA_TITLE.codes, 7, DEPTH);
        bm_text(92, 404, ARENA_CAPTION.codes, 7, DEPTH);
        bm_text(352, 372, ARENA_POINTS.codes, 5, DEPTH);
        bm_number(480, 404, gs_get_u32(GS_ARENA_POINTS), 10, 7, DEPTH);
        break;
    case 1: {
        const int32_t reels = n < ARENA_REELS ? n : ARENA_REELS;
        const int32_t lo = bm_lo();
        // Centres the row of reels: three of them start at 320 - 96 = 224 and are 192 wide.
        const int32_t x0 = lo ? 160 - 16 * reels : 320 - 32 * reels;
        if (lo)
            menu_draw_fade_box_lo(x0, 177, 32 * reels, 50);
        else
            menu_draw_fade_box(x0, 354, 64 * reels, 100);
        btlmenu_list_hook_a(ARENA_REEL_WINDOW);
        for (int32_t r = 0; r < reels; r++) {
            const int32_t c = arena_reels.reel_counter[r];
            // Four rows are drawn so that the window stays filled while symbols slide down; row 2
            // is the middle one that arena_middle_word reads.
            for (int32_t j = 0; j < 4; j++) {
                const int32_t k =
                    handicap_code(arena_reels.reel_words[3 * r + rem3((j - 1) - c / 8)]);
                // The sheet has five symbols a row: code 13 is column 3, row 2, at (192, 128).
                const int32_t cx = 64 * (k % 5), cy = 64 * (k / 5);
                if (lo)
                    draw_arena_cell(x0 + 32 * r, 122 + 32 * j + 4 * (c & 7), cx, cy,
                                    SYMBOL_PALETTE[k]);
                else
                    draw_arena_cell(x0 + 64 * r, 244 + 64 * j + 8 * (c & 7), cx, cy,
                                    SYMBOL_PALETTE[k]);
            }
        }
        btlmenu_list_hook_b(ARENA_REEL_WINDOW);
        for (int32_t r = 0; r < reels; r++) {
            int16_t &c = arena_reels.reel_counter[r];
            // A stopped reel rolls on to the next whole symbol: stopped at counter 13, it rests at
            // 16. Reels from earlier fights keep their flag and stand still.
            if (!arena_reels.reel_stopped[r] || (c & 7) != 0) c = int16_t(c + 1);
        }
        arena_reel_stop_step();
        break;
    }
    case 2: {
        const int32_t w = bm_text_width(ARENA_PROMPT.codes);
        bm_text(320 - w / 2, 392, ARENA_PROMPT.codes, int32_t(f % 8), DEPTH);
        break;
    }
    case 3:
        bm_text(274, 404, ARENA_RESULT.codes, 7, DEPTH);
        bm_text(170, 372, HANDICAP_NAMES[handicap_code(arena_middle_word(arena_spin_count))].codes,
                int32_t(f % 8), DEPTH);
        break;
    case 5: {
        const int32_t w = bm_text_width(ARENA_NOTICE.codes);
        bm_text(320 - w / 2, 372, ARENA_NOTICE.codes, int32_t(f % 8), DEPTH);
        break;
    }
    default:
        break;
    }
}

// ---- limit reels -----------------------------------------------------------------------

int32_t slot_strip_symbol(int32_t reel, int32_t index) {
    // The mask wraps negative indices as well: -4 becomes 12.
    return SLOT_STRIPS[reel % 3][index & 15];
}

int32_t technique_strip_symbol(int32_t technique, int32_t index) {
    return technique >= 0 && technique < 10 ? TECHNIQUE_STRIPS[technique][index & 15] : 0;
}

void slot_reels_open(void) {
    limit_reels_record &l = limit_reels;
    // Counters carry on from where they stood. The assisted flag and the nudges need no reset, as
    // the first stop decides the one and the later stops reload the others before use.
    for (int32_t r = 0; r < 3; r++)
        l.reel_stopped[r] = 0;
    l.stops_made = 0;
    arena_reels.stop_delay = STOP_DELAY;
    l.reel_speed = 2;
}

int32_t slot_reels_state(void) {
    const int32_t made = limit_reels.stops_made;
    return made == 0 ? 0 : made == 3 ? 2 : 1;
}

void slot_reels_results(void) {
    const limit_reels_record &l = limit_reels;
    for (int32_t r = 0; r < 3; r++)
        die_bytes[r] = uint8_t(slot_strip_symbol(r, 1 - (l.reel_counter[r] >> (l.reel_speed + 1))));
}

// Stops the reels from left to right, one per press. The first stop also decides whether the other
// two are helped to match; in that case each of them gets up to four extra symbols to roll.
void slot_reel_stop_step(void) {
    limit_reels_record &l = limit_reels;
    count_down_stop_delay();
    if (!stop_pressed()) return;
    if (l.stops_made == 1 && l.assisted == 1) l.nudges[0] = 4;
    if (l.stops_made == 2 && l.assisted == 1) l.nudges[1] = 4;
    if (l.stops_made == 0) {
        const uint32_t t = gs_play_seconds();
        // Uses the symbol recorded at the end of the previous draw. Symbols 2 and 4 always bring
        // help; the others depend on the play time in seconds, such as one second in 64 for symbol
        // 0.
        switch (l.middle_symbol[0]) {
        case 0:
            l.assisted = t % 64 == 0;
            break;
        case 1:
        case 5:
            l.assisted = t % 2 == 0;
            break;
        case 2:
        case 4:
            l.assisted = 1;
            break;
        case 3:
            l.assisted = t % 4 == 0;
            break;
        default:
            l.assisted = 0;
            break;
        }
    }
    if (l.stops_made >= 0 && l.stops_made < 3) l.reel_stopped[l.stops_made] = 1;
    if (l.stops_made < 4) {
        // Only the third stop is heard.
        if (l.stops_made == 2) play_stop_sound();
        l.stops_made++;
    }
}

void draw_slot_symbol(int32_t x, int32_t y, int32_t u, int32_t v, int32_t palette) {
    if (!menu_draw_enabled()) return;
    const float x0 = float(x), y0 = float(y), fu = float(u), fv = float(v);
    if (bm_lo()) {
        prim_batch *page = btlmenu_texture(TEX_GASKU_LO);
        if (!page || !prim_batch_begin(1, page) || !page->vertex_cursor) return;
        const float ox = x0 + float(st.origin_x), oy = y0 + float(st.origin_y);
        menu_put_uv_quad(page, ox, oy, ox + 32, oy + 48, fu / 128, fv / 256, fu / 128 + 0.25f,
                         fv / 256 + 0.1875f, palette, DEPTH);
        return;
    }
    prim_batch *a = btlmenu_texture(TEX_GASKU_A);
    if (!a || !prim_batch_begin(1, a) || !a->vertex_cursor) return;
    if (v < 192) {
        menu_put_uv_quad(a, x0, y0, x0 + 64, y0 + 96, fu / 256, fv / 256, fu / 256 + 0.25f,
                         fv / 256 + 0.375f, palette, DEPTH);
        return;
    }
    // A cell in the last row spans v 192 to 288, past the 256-high texture, so its upper 64 pixels
    // come from this one and its lower 32 from the next.
    menu_put_uv_quad(a, x0, y0, x0 + 64, y0 + 64, fu / 256, fv / 256, fu / 256 + 0.25f,
                     fv / 256 + 0.25f, palette, DEPTH);
    prim_batch *b = btlmenu_texture(TEX_GASKU_B);
    if (!b || !prim_batch_begin(1, b) || !b->vertex_cursor) return;
    menu_put_uv_quad(b, x0, y0 + 64, x0 + 64, y0 + 96, fu / 256, 0.0f, fu / 256 + 0.25f, 1.0f,
                     palette, DEPTH);
}

void draw_slot_window(void) {
    limit_reels_record &l = limit_reels;
    const int32_t s = COUNTS_PER_SYMBOL[l.reel_speed & 3], shift = l.reel_speed + 1;
    const int32_t lo = bm_lo();
    btlmenu_list_hook_a(SLOT_WINDOW);
    if (lo)
        menu_draw_fade_box_lo(108, 177, 96, 50);
    else
        menu_draw_fade_box(216, 354, 192, 100);
    for (int32_t r = 0; r < 3; r++) {
        int16_t &c = l.reel_counter[r];
        // A running reel advances, and a stopped one finishes its current symbol. The branches
        // below are reached only at rest on a whole symbol, where one added count sets off a roll
        // through one more symbol.
        if (!l.reel_stopped[r] || (c & (s - 1)) != 0) {
            c = int16_t(c + 1);
        } else if (r == 1 && l.assisted == 1 && l.middle_symbol[0] != l.middle_symbol[1] &&
                   l.nudges[0] > 0) {
            // One nudge is spent per symbol, until reel 1 matches reel 0 or none are left.
            l.nudges[0]--;
            c = int16_t(c + 1);
        } else if (r == 2 && ((l.assisted == 0 && l.middle_symbol[0] == l.middle_symbol[1] &&
                               l.middle_symbol[1] == l.middle_symbol[2]) ||
                              (l.assisted == 1 && l.middle_symbol[1] != l.middle_symbol[2] &&
                               l.nudges[1] > 0))) {
            // Without help, three equal symbols push the last reel one further, which breaks the
            // match because its strip has no equal neighbours. With help, it seeks reel 1's symbol
            // instead.
            if (l.assisted == 1) l.nudges[1]--;
            c = int16_t(c + 1);
        }
    }
    for (int32_t r = 0; r < 3; r++) {
        const int32_t c = l.reel_counter[r], p = (c >> shift) & 15;
        for (int32_t j = 0; j < 3; j++) {
            const int32_t sym = slot_strip_symbol(r, j - p);
            // Symbol 0 has a different picture on each reel. The others lie three to a row below
            // it: symbol 5 is at u 64, v 192.
            const int32_t u = sym == 0 ? 64 * r : 64 * ((sym - 1) % 3);
            const int32_t v = sym == 0 ? 0 : 96 * (1 + (sym - 1) / 3);
            const int32_t pal = sym == 0 ? 1 : 2;
            if (lo)
                draw_slot_symbol(108 + 32 * r, 130 + 48 * j + (48 / s) * (c & (s - 1)), u / 2,
                                 sym == 0 ? 64 : 112 + 48 * ((sym - 1) / 3), pal);
            else
                draw_slot_symbol(216 + 64 * r, 260 + 96 * j + (96 / s) * (c & (s - 1)), u, v, pal);
        }
    }
    slot_reel_stop_step();
    for (int32_t r = 0; r < 3; r++) {
        const int32_t c = l.reel_counter[r], p = (c >> shift) & 15;
        // On a whole symbol this is the entry slot_reels_results reads; between symbols it is one
        // entry further along. At 8 counts per symbol, counter 16 gives index -1 and counter 19
        // gives 0.
        l.middle_symbol[r] = uint8_t(slot_strip_symbol(r, 1 - p + ((c & (s - 1)) != 0 ? 1 : 0)));
    }
    btlmenu_list_hook_b(SLOT_WINDOW);
}

void reel_limit_open(void) {
    limit_reels_record &l = limit_reels;
    memset(l.reel_stopped, 0, sizeof l.reel_stopped);
    l.stops_made = 0;
    arena_reels.stop_delay = STOP_DELAY;
    l.reel_speed = 2;
    l.reel_count = 0;
    const uint8_t *rec = character_record(character_record_index(TECHNIQUE_REEL_CHARACTER));
    if (!rec) return;
    const int32_t level = rec[CR_LIMIT_LEVEL];
    // The level is clamped to 1 to 4: level 2 looks at bits 0 to 5.
    const int32_t candidates = TECHNIQUE_CANDIDATES[level < 1 ? 0 : level > 4 ? 3 : level - 1];
    const uint16_t learned = le16(rec + CR_LEARNED_LIMITS);
    for (int32_t b = 0; b < candidates; b++)
        if (learned & (1u << b)) l.reel_ids[l.reel_count++] = uint8_t(b);
}

int32_t reel_limit_state(void) {
    const limit_reels_record &l = limit_reels;
    // Tested first, so with no reels the state is 2 from the start.
    if (l.stops_made == l.reel_count) return 2;
    return l.stops_made == 0 ? 0 : 1;
}

void reel_limit_results(void) {
    const limit_reels_record &l = limit_reels;
    for (int32_t i = 0; i < l.reel_count && i < TECHNIQUE_REEL_BYTES; i++)
        technique_reel_results[i] =
            uint8_t(technique_strip_symbol(l.reel_ids[i], 2 - l.reel_counter[i] / 4));
}

void reel_limit_stop_step(void) {
    limit_reels_record &l = limit_reels;
    count_down_stop_delay();
    if (!stop_pressed() || l.stops_made >= l.reel_count) return;
    l.reel_stopped[l.stops_made] = 1;
    // Reels stop in order, and the sound marks the last.
    if (++l.stops_made == l.reel_count) play_stop_sound();
}

void draw_reel_window(void) {
    limit_reels_record &l = limit_reels;
    const int32_t n = l.reel_count;
    const int32_t lo = bm_lo();
    btlmenu_list_hook_a(REEL_WINDOW);
    if (lo)
        menu_draw_fade_box_lo(160 - 16 * n, 177, 32 * n, 50);
    else
        menu_draw_fade_box(320 - 32 * n, 354, 64 * n, 100);
    const int32_t x0 = 320 - 32 * n;
    for (int32_t i = 0; i < n; i++) {
        const int32_t c = l.reel_counter[i];
        // Rows are 32 pixels apart, so 8 pixels per count bring a stopped reel to rest exactly on
        // a row after 4 counts.
        const int32_t shift = (l.reel_stopped[i] || lo) ? 8 * (c & 3) : 4 * (c & 7);
        for (int32_t k = 0; k < 5; k++) {
            const int32_t sym = technique_strip_symbol(l.reel_ids[i], k - c / 4);
            bm_cell(x0 + 64 * i, 324 + 32 * k + shift, TECHNIQUE_CELL_U[sym % 3], 64, 32, 16, 11,
                    DEPTH);
        }
    }
    for (int32_t i = 0; i < n; i++) {
        int16_t &c = l.reel_counter[i];
        // Advanced after drawing, so the new counters show in the next draw. A stopped reel runs
        // on to a multiple of 4.
        if (!l.reel_stopped[i] || (c & 3) != 0) c = int16_t(c + 1);
    }
    reel_limit_stop_step();
    btlmenu_list_hook_b(REEL_WINDOW);
}
