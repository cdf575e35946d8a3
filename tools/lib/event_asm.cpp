// Event script assembler and disassembler.
#include "event_asm.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "bytes/bytes.h"
#include "event_asm_ops.h"
#include "message_text.h"

namespace {

// --- the descriptor table --------------------------------------------------------------------

using namespace event_asm_ops;

// Flow: returns, script calls, jumps, conditions, waits, key tests.
const event_op_desc FLOW_OPS[] = {
    {0x00, "OP_RETURN", 1, 0, ENDS, {}},
    {0x01, "OP_RUN_ASYNC", 3, 0, 0, {lit8(1), script(2)}},
    {0x02, "OP_RUN_WAIT_START", 3, 0, 0, {lit8(1), script(2)}},
    {0x03, "OP_RUN_WAIT_END", 3, 0, 0, {lit8(1), script(2)}},
    {0x04, "OP_PARTY_RUN_ASYNC", 3, 0, 0, {lit8(1), script(2)}},
    {0x05, "OP_PARTY_RUN_WAIT_START", 3, 0, 0, {lit8(1), script(2)}},
    {0x06, "OP_PARTY_RUN_WAIT_END", 3, 0, 0, {lit8(1), script(2)}},
    {0x07, "OP_SWITCH_SCRIPT", 2, 0, ENDS, {script(1)}},
    {0x10, "OP_JUMP_FWD", 2, 0, ENDS, {fwd8(1)}},
    {0x11, "OP_JUMP_FWD_LONG", 3, 0, ENDS, {fwd16(1)}},
    {0x12, "OP_JUMP_BACK", 2, 0, ENDS, {back8(1)}},
    {0x13, "OP_JUMP_BACK_LONG", 3, 0, ENDS, {back16(1)}},
    {0x14, "OP_IF_BYTE", 6, B1, 0, {var8(2, 1), var8(3, 2), cmp(4), fwd8(5)}},
    {0x15, "OP_IF_BYTE_LONG", 7, B1, 0, {var8(2, 1), var8(3, 2), cmp(4), fwd16(5)}},
    {0x16, "OP_IF_SWORD", 8, B1, 0, {svar16(2, 1), svar16(4, 2), cmp(6), fwd8(7)}},
    {0x17, "OP_IF_SWORD_LONG", 9, B1, 0, {svar16(2, 1), svar16(4, 2), cmp(6), fwd16(7)}},
    {0x18, "OP_IF_UWORD", 8, B1, 0, {var16(2, 1), var16(4, 2), cmp(6), fwd8(7)}},
    {0x19, "OP_IF_UWORD_LONG", 9, B1, 0, {var16(2, 1), var16(4, 2), cmp(6), fwd16(7)}},
    {0x24, "OP_WAIT", 3, 0, 0, {lit16(1)}},
    {0x30, "OP_IF_KEY_HELD", 4, 0, 0, {hex16(1), fwd8(3)}},
    {0x31, "OP_IF_KEY_PRESSED", 4, 0, 0, {hex16(1), fwd8(3)}},
    {0x32, "OP_IF_KEY_RELEASED", 4, 0, 0, {hex16(1), fwd8(3)}},
    {0x5F, "OP_YIELD", 1, 0, 0, {}},
    {0xD8, "OP_SET_PREPARE_MAP", 3, 0, 0, {lit16(1)}},
    {0xD9, "OP_WAIT_PREPARED", 1, 0, 0, {}},
};

// Requests to other modules and the field's plain switches.
const event_op_desc REQUEST_OPS[] = {
    {0x0E, "OP_DISC_CHANGE", 2, 0, 0, {lit8(1)}},
    {0x20, "OP_MINIGAME", 11, 0, 0, {lit16(1), slit16(3), slit16(5), lit16(7), lit8(9), lit8(10)}},
    {0x21, "OP_MENU_SCRIPT", 2, 0, 0, {lit8(1)}},
    {0x27, "OP_SPEED_UP", 2, 0, 0, {lit8(1)}},
    {0x33, "OP_CONTROL_LOCK", 2, 0, 0, {lit8(1)}},
    {0x60, "OP_MAP_JUMP", 10, 0, 0, {lit16(1), slit16(3), slit16(5), lit16(7), lit8(9)}},
    {0x61, "OP_SPARE_SWITCH", 2, 0, 0, {lit8(1)}},
    {0x69, "OP_SCENE_HIDE", 2, 0, 0, {lit8(1)}},
    {0x70, "OP_BATTLE", 4, B1, 0, {var16(2, 2)}},
    {0x71, "OP_ENCOUNTERS_OFF", 2, 0, 0, {lit8(1)}},
    {0xD2, "OP_GATEWAYS_OFF", 2, 0, 0, {lit8(1)}},
    {0xF8, "OP_MOVIE_SET", 2, 0, 0, {lit8(1)}},
    {0xF9, "OP_MOVIE_PLAY", 1, 0, 0, {}},
    {0xFA, "OP_GET_MOVIE_FRAME", 3, B1, 0, {var8(2, 2)}},
    {0xFB, "OP_MOVIE_CAMERA_OFF", 2, 0, 0, {lit8(1)}},
    {0xFF, "OP_END_PLAY", 1, 0, ENDS, {}},
};

// Variables and arithmetic. Two-operand forms: destination (selector 1) at 2, source
// (selector 2) at 3; one-operand forms: the variable (selector 2) at 2.
constexpr event_op_desc byte_form(uint8_t code, const char *name) {
    // Both operands take one byte each, whether literal or variable index; the bank byte at 1
    // tells which, the destination in its high nibble and the source in its low one.
    return {code, name, 4, B1, 0, {var8(2, 1), var8(3, 2)}};
}
// The source has room for a 16-bit literal at 3-4. A variable source puts its index at 3 and
// leaves 4 zero.
constexpr event_op_desc word_form(uint8_t code, const char *name) {
    return {code, name, 5, B1, 0, {var8(2, 1), var16(3, 2)}};
}
// Same bytes as word_form; the difference is in the dump, where a literal 0xFFFF prints as -1
// instead of 65535.
constexpr event_op_desc sword_form(uint8_t code, const char *name) {
    return {code, name, 5, B1, 0, {var8(2, 1), svar16(3, 2)}};
}
// Selector 2 is the low nibble of the bank byte. No operand names the high nibble, so an opcode
// that has it set is dumped as raw bytes.
constexpr event_op_desc one_form(uint8_t code, const char *name) {
    return {code, name, 3, B1, 0, {var8(2, 2)}};
}
const event_op_desc VARIABLE_OPS[] = {
    byte_form(0x76, "OP_ADD_BYTE_SAT"),
    sword_form(0x77, "OP_ADD_WORD_SAT"),
    byte_form(0x78, "OP_SUB_BYTE_SAT"),
    sword_form(0x79, "OP_SUB_WORD_SAT"),
    one_form(0x7A, "OP_INC_BYTE_SAT"),
    one_form(0x7B, "OP_INC_WORD_SAT"),
    one_form(0x7C, "OP_DEC_BYTE_SAT"),
    one_form(0x7D, "OP_DEC_WORD_SAT"),
    one_form(0x7F, "OP_RANDOM_SEED"),
    byte_form(0x80, "OP_SET_BYTE"),
    word_form(0x81, "OP_SET_WORD"),
    byte_form(0x82, "OP_BIT_SET"),
    byte_form(0x83, "OP_BIT_CLEAR"),
    byte_form(0x84, "OP_BIT_TOGGLE"),
    byte_form(0x85, "OP_ADD_BYTE"),
    word_form(0x86, "OP_ADD_WORD"),
    byte_form(0x87, "OP_SUB_BYTE"),
    word_form(0x88, "OP_SUB_WORD"),
    byte_form(0x89, "OP_MUL_BYTE"),
    word_form(0x8A, "OP_MUL_WORD"),
    byte_form(0x8B, "OP_DIV_BYTE"),
    sword_form(0x8C, "OP_DIV_WORD"),
    byte_form(0x8D, "OP_MOD_BYTE"),
    sword_form(0x8E, "OP_MOD_WORD"),
    byte_form(0x8F, "OP_AND_BYTE"),
    word_form(0x90, "OP_AND_WORD"),
    byte_form(0x91, "OP_OR_BYTE"),
    word_form(0x92, "OP_OR_WORD"),
    byte_form(0x93, "OP_XOR_BYTE"),
    word_form(0x94, "OP_XOR_WORD"),
    one_form(0x95, "OP_INC_BYTE"),
    one_form(0x96, "OP_INC_WORD"),
    one_form(0x97, "OP_DEC_BYTE"),
    one_form(0x98, "OP_DEC_WORD"),
    one_form(0x99, "OP_RANDOM_BYTE"),
    byte_form(0x9A, "OP_COPY_BYTE"),
    word_form(0x9B, "OP_SET_HIGH_BYTE"),
    {0x9C, "OP_MAKE_WORD", 6, B1 | B2, 0, {var8(3, 1), var8(4, 2), var8(5, 4)}},
    {0x9D, "OP_ARRAY_STORE", 7, B1 | B2, 0, {bank(1), var16(3, 2), var8(5, 4)}},
    {0x9E, "OP_ARRAY_LOAD", 7, B1 | B2, 0, {bank(1), var16(3, 2), var8(5, 4)}},
    {0x9F,
     "OP_ARRAY_FIND",
     11,
     B1 | B2 | B3,
     0,
     {bank(1), lit8(4), var16(5, 2), var16(7, 3), var8(9, 4), var8(10, 6)}},
};

// Music through data blocks and sound commands.
const event_op_desc SOUND_OPS[] = {
    {0xDA,
     "OP_SOUND_COMMAND_WIDE",
     15,
     B1 | B2 | B3,
     0,
     {lit8(4), svar16(5, 1), svar16(7, 2), svar16(9, 3), svar16(11, 4), svar16(13, 6)}},
    {0xF0, "OP_MUSIC_PLAY", 2, 0, 0, {lit8(1)}},
    {0xF1, "OP_SOUND_EFFECT", 5, B1, 0, {var16(2, 1), var8(4, 2)}},
    {0xF2,
     "OP_SOUND_COMMAND",
     14,
     B1 | B2 | B3,
     0,
     {lit8(4), var8(5, 1), svar16(6, 2), svar16(8, 3), svar16(10, 4), svar16(12, 6)}},
    {0xF3, "OP_MUSIC_PLAY_20", 2, 0, 0, {lit8(1)}},
    {0xF4, "OP_MUSIC_PLAY_21", 2, 0, 0, {lit8(1)}},
    {0xF5, "OP_MUSIC_LOCK", 2, 0, 0, {lit8(1)}},
    {0xF6, "OP_SET_BATTLE_MUSIC", 2, 0, 0, {lit8(1)}},
    {0xFC, "OP_SET_FIELD_MUSIC", 2, 0, 0, {lit8(1)}},
    {0xFD, "OP_MUSIC_COMMAND", 8, B2, 0, {lit8(1), lit8(3), svar16(4, 3), svar16(6, 4)}},
};

// The groups in the order the table concatenates them. A later opcode group adds its
// array here, or a file of its own that returns it.
using group_fn = std::span<const event_op_desc> (*)(void);
// The position here is the group number that event_op_group takes, and the count is derived from
// the array, so a new group needs no other change in this file. Where two groups hold the same
// code or name, lookups give the earlier one.
const group_fn GROUPS[] = {
    [] { return std::span<const event_op_desc>(FLOW_OPS); },
    [] { return std::span<const event_op_desc>(REQUEST_OPS); },
    [] { return std::span<const event_op_desc>(VARIABLE_OPS); },
    [] { return std::span<const event_op_desc>(SOUND_OPS); },
    event_asm_actor_ops,
    event_asm_motion_ops,
    event_asm_party_ops,
    event_asm_trigger_ops,
    event_asm_scroll_ops,
    event_asm_layer_ops,
    event_asm_window_ops,
    event_asm_fstate_ops,
    event_asm_items_ops,
};

// Built on the first call and kept for the rest of the run. It holds pointers into the groups'
// arrays, so a group function must return storage that lasts as long. Codes that no group
// describes stay null.
const event_op_desc *const *code_index() {
    static const std::array<const event_op_desc *, 256> index = [] {
        std::array<const event_op_desc *, 256> by_code{};
        for (group_fn g : GROUPS)
            for (const event_op_desc &op : g())
                if (!by_code[op.code]) by_code[op.code] = &op;
        return by_code;
    }();
    return index.data();
}

// --- operand values --------------------------------------------------------------------------

const char *const NIBBLE_NAMES[16] = {nullptr, "b1", "w1",  "b2", "w2", "t",  "tw", "w5",
                                      "n8",    "n9", "n10", "b3", "w3", "b4", "w4", "b5"};
// The position is the byte's value, from eq 0 to nbit 10, so names may be added at the end but not
// moved. Higher values are written and read as plain numbers.
const char *const CMP_NAMES[] = {"eq",  "ne",  "gt", "lt",  "ge",  "le",
                                 "and", "xor", "or", "bit", "nbit"};
constexpr int CMP_NAME_COUNT = int(sizeof CMP_NAMES / sizeof CMP_NAMES[0]);

// One operand as written or decoded: a nibble for the variable and bank kinds, the
// literal, index or raw offset, and for offsets the label to resolve.
struct operand {
    // For a variable kind 0 means a literal; any other nibble means that value is an index into
    // that bank.
    int nibble = 0;
    long value = 0;
    std::string label;
};

bool is_var(event_operand_kind k) {
    return k == EVENT_OPND_VAR8 || k == EVENT_OPND_VAR16 || k == EVENT_OPND_SVAR16;
}
// Tells the room an operand has in the opcode, not how much of it is written: a 16-bit variable
// kind with a bank nibble fills just the first of its two bytes.
bool is_word(event_operand_kind k) {
    return k == EVENT_OPND_U16 || k == EVENT_OPND_S16 || k == EVENT_OPND_X16 ||
           k == EVENT_OPND_FWD16 || k == EVENT_OPND_BACK16 || k == EVENT_OPND_VAR16 ||
           k == EVENT_OPND_SVAR16;
}
bool is_offset(event_operand_kind k) {
    return k == EVENT_OPND_FWD8 || k == EVENT_OPND_FWD16 || k == EVENT_OPND_BACK8 ||
           k == EVENT_OPND_BACK16;
}
bool is_back(event_operand_kind k) {
    return k == EVENT_OPND_BACK8 || k == EVENT_OPND_BACK16;
}
// A bank operand lives wholly in a nibble of a bank byte, so it takes no byte of its own. The
// table check uses these sizes to find overlaps.
int operand_size(event_operand_kind k) {
    if (k == EVENT_OPND_BANK || k == EVENT_OPND_NONE) return 0;
    return is_word(k) ? 2 : 1;
}

// Selectors 1 and 2 are the high and low nibble of byte 1, 3 and 4 those of byte 2, 5 and 6 those
// of byte 3. Selector 4 gives (4 + 1) / 2 = 2 and, being even, the low nibble.
int get_nibble(const uint8_t *b, int sel) {
    uint8_t bank_byte = b[(sel + 1) / 2];
    return (sel & 1) ? bank_byte >> 4 : bank_byte & 0x0F;
}
// Keeps the other half of the byte, because two operands can share one bank byte and are put in
// one after the other.
void put_nibble(uint8_t *b, int sel, int nibble) {
    uint8_t &bank_byte = b[(sel + 1) / 2];
    if (sel & 1)
        bank_byte = uint8_t((bank_byte & 0x0F) | nibble << 4);
    else
        bank_byte = uint8_t((bank_byte & 0xF0) | (nibble & 0x0F));
}

// The opcode's bytes from its operands (offsets already raw numbers); every byte that no
// operand names is zero.
void encode(const event_op_desc &op, const operand *v, uint8_t *b) {
    // Must come first: put_nibble merges into what is already there, and the disassembler relies
    // on the zeros to notice bits that no operand accounts for.
    memset(b, 0, op.length);
    b[0] = op.code;
    for (int i = 0; i < event_op_operand_count(op); i++) {
        const event_operand_desc &d = op.operands[i];
        if (is_var(d.kind) || d.kind == EVENT_OPND_BANK) put_nibble(b, d.sel, v[i].nibble);
        if (d.kind == EVENT_OPND_BANK) continue;
        // A 16-bit variable operand writes two bytes as a literal but one as an index. OP_SET_WORD
        // w2[5], 0x1234 becomes 81 40 05 34 12; with the source b1[7] it becomes 81 41 05 07 00.
        if (is_word(d.kind) && !(is_var(d.kind) && v[i].nibble))
            put_le16(b + d.pos, uint16_t(v[i].value));
        else
            b[d.pos] = uint8_t(v[i].value);
    }
}

// The inverse of encode, with the same choice between one and two bytes, so the nibble must be
// read before the value. Bytes that no operand covers are not reported here; disassemble_body
// finds them by encoding again.
void decode(const event_op_desc &op, const uint8_t *b, operand *v) {
    for (int i = 0; i < event_op_operand_count(op); i++) {
        const event_operand_desc &d = op.operands[i];
        v[i] = operand();
        if (is_var(d.kind) || d.kind == EVENT_OPND_BANK) v[i].nibble = get_nibble(b, d.sel);
        if (d.kind == EVENT_OPND_BANK) continue;
        if (is_word(d.kind) && !(is_var(d.kind) && v[i].nibble))
            v[i].value = le16(b + d.pos);
        else
            v[i].value = b[d.pos];
    }
}

// Where an offset operand of the opcode at `at` leads.
long offset_target(const event_operand_desc &d, long at, long raw) {
    // A backward offset counts from the opcode's first byte, a forward one from the operand's own
    // position. At 10, a forward raw 5 in an operand at byte 1 leads to 16, a backward raw 5 to 5.
    // encode_body holds the inverse, and the two must change together.
    return is_back(d.kind) ? at - raw : at + d.pos + raw;
}

std::string hex_byte(uint8_t v) {
    char text[8];
    snprintf(text, sizeof text, "0x%02X", v);
    return text;
}

// Writes what parse_operand reads back to the same byte values, so a new operand kind needs its
// form in both.
std::string format_operand(const event_operand_desc &d, const operand &v) {
    char text[32];
    // A zero nibble falls through to the switch: a variable kind then prints its literal, and a
    // bank prints 0, which parse_operand takes as a number.
    if ((is_var(d.kind) || d.kind == EVENT_OPND_BANK) && v.nibble) {
        if (d.kind == EVENT_OPND_BANK) return NIBBLE_NAMES[v.nibble];
        snprintf(text, sizeof text, "%s[%ld]", NIBBLE_NAMES[v.nibble], v.value);
        return text;
    }
    switch (d.kind) {
    case EVENT_OPND_S16:
    case EVENT_OPND_SVAR16:
        // decode stores the word unsigned, so the cast is what brings the sign back: 0xFFFE prints
        // as -2.
        snprintf(text, sizeof text, "%d", int16_t(v.value));
        break;
    case EVENT_OPND_X16:
        snprintf(text, sizeof text, "0x%04lX", v.value);
        break;
    case EVENT_OPND_SCRIPT:
        // The top three bits are the priority and the low five the script: 69 (0x45) prints as
        // 2:5.
        snprintf(text, sizeof text, "%ld:%ld", v.value >> 5, v.value & 31);
        break;
    case EVENT_OPND_CMP:
        if (v.value < CMP_NAME_COUNT) return CMP_NAMES[v.value];
        snprintf(text, sizeof text, "%ld", v.value);
        break;
    default:
        // Without a label the raw offset is printed, and it assembles back to the same number.
        if (is_offset(d.kind) && !v.label.empty()) return v.label;
        snprintf(text, sizeof text, "%ld", v.value);
        break;
    }
    return text;
}

// A decimal, negative decimal or 0x hex number.
bool parse_int(const std::string &s, long *out) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && s[i] == '-') {
        negative = true;
        i++;
    }
    int base = 10;
    // Needs at least one digit after the prefix; "0x" alone stays decimal and fails at the x.
    if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Refuses an empty text, a lone '-' and more than eight digits, sign and prefix not counted.
    if (i >= s.size() || s.size() - i > 8) return false;
    for (size_t k = i; k < s.size(); k++)
        if (base == 16 ? !isxdigit(uint8_t(s[k])) : !isdigit(uint8_t(s[k]))) return false;
    // The base is passed outright, so leading zeros do not mean octal: "010" is ten.
    long v = strtol(s.c_str() + i, nullptr, base);
    *out = negative ? -v : v;
    return true;
}

// The number is stored even when it is out of range, so out counts only when this returns true.
bool parse_ranged(const std::string &s, long low, long high, long *out) {
    return parse_int(s, out) && *out >= low && *out <= high;
}

// A name cannot begin with a digit or '-', which keeps a label operand apart from a numeric
// offset.
bool is_identifier(const std::string &s) {
    if (s.empty() || !(isalpha(uint8_t(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(isalnum(uint8_t(c)) || c == '_')) return false;
    return true;
}

int nibble_by_name(const std::string &s) {
    // Starts at 1 because entry 0 is null and must not be compared with a string.
    for (int n = 1; n < 16; n++)
        if (s == NIBBLE_NAMES[n]) return n;
    return -1;
}

// A variable b1[5]: its nibble and index.
bool parse_variable(const std::string &s, int *nibble, long *index) {
    size_t open = s.find('[');
    if (open == std::string::npos || s.back() != ']') return false;
    int n = nibble_by_name(s.substr(0, open));
    if (n < 0) return false;
    // The index is limited to one byte because encode writes one byte for a variable, even in a
    // 16-bit operand. The nibble is stored after this test, so a failed parse leaves it alone.
    if (!parse_ranged(s.substr(open + 1, s.size() - open - 2), 0, 255, index)) return false;
    *nibble = n;
    return true;
}

// Reads one operand of the given kind; 0 with the reason.
int parse_operand(const event_operand_desc &d, const std::string &s, operand *v, std::string *why) {
    *v = operand();
    const bool wide = is_word(d.kind);
    if (is_var(d.kind)) {
        // A '[' settles that a variable is meant, so a bad one is reported as such and not tried
        // as a number.
        if (s.find('[') != std::string::npos) {
            if (parse_variable(s, &v->nibble, &v->value)) return 1;
            *why = "'" + s + "' is no variable (b1[0-255], w1, b2, w2, t, tw, b3 ... b5)";
            return 0;
        }
        // Signed and unsigned spellings are both taken and reach the same bits: -1 and 255 give
        // the byte FF. The nibble stays 0, which marks the literal.
        if (parse_ranged(s, wide ? -32768 : -128, wide ? 65535 : 255, &v->value)) return 1;
        *why = "'" + s + "' is neither a variable nor " + (wide ? "a 16" : "an 8") + "-bit number";
        return 0;
    }
    switch (d.kind) {
    case EVENT_OPND_BANK:
        // nibble_by_name gives -1 for an unknown name; the numeric form below then replaces it.
        if ((v->nibble = nibble_by_name(s)) > 0) return 1;
        if (parse_ranged(s, 0, 15, &v->value)) {
            // Moved over because encode takes a bank from the nibble and does not look at its
            // value.
            v->nibble = int(v->value);
            v->value = 0;
            return 1;
        }
        *why = "'" + s + "' is no bank (b1, b2, b3, b4, b5, t or a nibble 0-15)";
        return 0;
    case EVENT_OPND_SCRIPT: {
        size_t colon = s.find(':');
        long p = 0, n = 0;
        if (colon != std::string::npos && parse_ranged(s.substr(0, colon), 0, 7, &p) &&
            parse_ranged(s.substr(colon + 1), 0, 31, &n)) {
            // 2:5 becomes 2 x 32 + 5 = 69, the reverse of what format_operand prints.
            v->value = p * 32 + n;
            return 1;
        }
        // A plain byte is also taken, but not after a failed colon form, so "8:0" is an error.
        if (colon == std::string::npos && parse_ranged(s, 0, 255, &v->value)) return 1;
        *why = "'" + s + "' is no script byte (priority 0-7:script 0-31)";
        return 0;
    }
    case EVENT_OPND_CMP:
        for (int k = 0; k < CMP_NAME_COUNT; k++)
            if (s == CMP_NAMES[k]) {
                v->value = k;
                return 1;
            }
        if (parse_ranged(s, 0, 255, &v->value)) return 1;
        *why = "'" + s + "' is no comparison (eq ne gt lt ge le and xor or bit nbit, 0-255)";
        return 0;
    default:
        break;
    }
    if (is_offset(d.kind)) {
        if (is_identifier(s)) {
            // Kept by name, since the label may stand further down; encode_body turns it into a
            // number once the whole script is read.
            v->label = s;
            return 1;
        }
        if (parse_ranged(s, 0, wide ? 65535 : 255, &v->value)) return 1;
        *why = "'" + s + "' is neither a label nor an offset";
        return 0;
    }
    if (parse_ranged(s, wide ? -32768 : -128, wide ? 65535 : 255, &v->value)) return 1;
    *why = "'" + s + "' is no " + (wide ? "16" : "8") + "-bit number";
    return 0;
}

// --- quoted strings --------------------------------------------------------------------------

std::string quote(const std::string &bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        uint8_t u = uint8_t(c);
        // These two are escaped because split_line would take them as the end of the string or the
        // start of an escape. All other bytes outside 0x20-0x7E become \xNN, so the string reads
        // back byte for byte and stays on one line.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u >= 0x20 && u <= 0x7E) {
            out += c;
        } else {
            char esc[8];
            snprintf(esc, sizeof esc, "\\x%02X", u);
            out += esc;
        }
    }
    return out + "\"";
}

// --- lines -----------------------------------------------------------------------------------

struct token {
    std::string text; // a quoted token holds its bytes
    // Keeps a string apart from a bare word with the same characters: "5" in quotes is refused
    // where a number is wanted.
    bool quoted = false;
};

// Splits a line into words and quoted strings; commas separate as spaces do and '#'
// outside a string starts a comment.
int split_line(const std::string &line, std::vector<token> *out, std::string *why) {
    out->clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            i++;
            continue;
        }
        token t;
        if (c == '"') {
            t.quoted = true;
            i++;
            for (;;) {
                if (i >= line.size()) {
                    *why = "the string has no closing quote";
                    return 0;
                }
                char q = line[i++];
                if (q == '"') break;
                if (q != '\\') {
                    t.text += q;
                    continue;
                }
                if (i >= line.size()) {
                    *why = "the string ends in a backslash";
                    return 0;
                }
                char e = line[i++];
                if (e == '"' || e == '\\') {
                    t.text += e;
                } else if (e == 'x' && i + 1 < line.size() && isxdigit(uint8_t(line[i])) &&
                           isxdigit(uint8_t(line[i + 1]))) {
                    // Exactly two digits belong to the escape, so \x412 is the byte 41 followed by
                    // the character 2.
                    t.text += char(strtol(line.substr(i, 2).c_str(), nullptr, 16));
                    i += 2;
                } else {
                    *why = std::string("unknown escape \\") + e + " (\\xNN, \\\" or \\\\)";
                    return 0;
                }
            }
        } else {
            // A quote or '#' also ends a word, so a string may follow it without a space and a
            // comment may touch it.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' &&
                   line[i] != '#' && line[i] != '"' && line[i] != '\r')
                t.text += line[i++];
        }
        out->push_back(t);
    }
    return 1;
}

// --- the parser ------------------------------------------------------------------------------

// One line of a script body: an opcode with its operands, or raw bytes.
struct code_item {
    // Kept because labels are resolved after the whole text is read, when the parser's own line
    // count has moved on.
    int line = 0;
    // Counted from the start of the script, as the labels are, so a jump distance is a plain
    // difference of the two.
    size_t offset = 0;
    // Null for .byte and .word lines, whose bytes are all in raw. With an opcode, raw holds the
    // bytes past its fixed part.
    const event_op_desc *op = nullptr;
    operand operands[EVENT_MAX_OPERANDS];
    std::vector<uint8_t> raw;
};

struct code_body {
    std::vector<code_item> items;
    // Offsets from the start of this script. Each body has its own map, so two scripts may use the
    // same label name and a jump cannot name a label of another script.
    std::map<std::string, size_t> labels;
    size_t size = 0;
    // Set by the script line itself, so that a second line for the same script is caught even when
    // the first had no code under it.
    bool given = false;
};

struct parser {
    bool code_only = false;
    int line = 0;
    std::string error;

    // Both start at a value that their lines cannot give, which is how a second models or scale
    // line is noticed and how event_parse knows that none was given.
    long models = -1, scale = LONG_MIN;
    struct entity {
        std::string name;
        code_body scripts[EVENT_WRITER_SCRIPTS];
    };
    std::vector<entity> entities;
    // Points into the entities vector, so it must be cleared whenever an entity is added: the
    // vector may move its elements. Null also means that code is not allowed here.
    code_body *current = nullptr; // a script of the last entity, or the fragment
    std::map<long, std::vector<uint8_t>> texts;
    std::map<long, std::vector<uint8_t>> blocks;
    // Numbers taken by a music line. Bytes lines for one block add up, so blocks alone could not
    // tell a continued block from a clash with a music block.
    std::set<long> music_blocks;
    code_body fragment;

    // Returns 0 so that a caller can report and give up in one return statement. The line is the
    // one being read.
    int fail(const std::string &why) {
        error = "line " + std::to_string(line) + ": " + why;
        return 0;
    }

    int number(const std::vector<token> &t, size_t i, long low, long high, const char *what,
               long *out) {
        // Tests that the token exists, so callers may ask for a number before they have checked
        // how many tokens there are.
        if (i >= t.size() || t[i].quoted || !parse_ranged(t[i].text, low, high, out))
            return fail(std::string(what) + " takes a number " + std::to_string(low) + "-" +
                        std::to_string(high));
        return 1;
    }

    int need_code(const std::string &word) {
        if (!current) return fail(word + " outside a script (no script line before it)");
        return 1;
    }

    int opcode(const event_op_desc &op, const std::vector<token> &t) {
        int count = event_op_operand_count(op);
        const bool sized = op.flags & EVENT_OP_LENGTH1;
        // An opcode that gives its own length takes further operands as plain bytes after the
        // named ones; the others need the exact count. The first token is the name, hence the - 1.
        if (sized ? int(t.size()) - 1 < count : int(t.size()) - 1 != count)
            return fail(std::string(op.name) + " takes " + (sized ? "at least " : "") +
                        std::to_string(count) + " operand" + (count == 1 ? "" : "s") + ", not " +
                        std::to_string(t.size() - 1));
        code_item item;
        item.line = line;
        item.offset = current->size;
        item.op = &op;
        for (int i = 0; i < count; i++) {
            std::string why;
            if (t[i + 1].quoted) why = "a string is no operand";
            if (!why.empty() ||
                !parse_operand(op.operands[i], t[i + 1].text, &item.operands[i], &why))
                return fail("operand " + std::to_string(i + 1) + " of " + op.name + ": " + why);
        }
        for (size_t i = size_t(count) + 1; i < t.size(); i++) {
            long v = 0;
            if (t[i].quoted || !parse_ranged(t[i].text, 0, 255, &v))
                return fail("operand " + std::to_string(i) + " of " + op.name + ": '" + t[i].text +
                            "' is no byte");
            item.raw.push_back(uint8_t(v));
        }
        // The total has to fit the one-byte length that encode_body stores at byte 1 of a
        // self-sized opcode.
        if (op.length + item.raw.size() > 255)
            return fail(std::string(op.name) + " is longer than 255 bytes");
        // Must grow by exactly the bytes that encode_body will append for this item, or every
        // later label and jump in the script would be off.
        current->size += op.length + item.raw.size();
        current->items.push_back(std::move(item));
        return 1;
    }

    int raw_data(const std::vector<token> &t, bool words) {
        code_item item;
        item.line = line;
        item.offset = current->size;
        for (size_t i = 1; i < t.size(); i++) {
            long v = 0;
            if (t[i].quoted ||
                !parse_ranged(t[i].text, words ? -32768 : -128, words ? 65535 : 255, &v))
                return fail("'" + t[i].text + "' is no " + (words ? "16" : "8") + "-bit number");
            item.raw.push_back(uint8_t(v));
            // Low byte first, so .word 0x1234 gives 34 12. Negative values pass through their
            // two's complement bits.
            if (words) item.raw.push_back(uint8_t(v >> 8));
        }
        if (item.raw.empty()) return fail(t[0].text + " needs at least one value");
        current->size += item.raw.size();
        current->items.push_back(std::move(item));
        return 1;
    }

    // Takes its own copy of the tokens because it removes a leading label and then reads the rest
    // as an ordinary line.
    int statement(std::vector<token> t) {
        // A label, possibly followed by a statement.
        if (!t.empty() && !t[0].quoted && t[0].text.size() > 1 && t[0].text.back() == ':' &&
            is_identifier(t[0].text.substr(0, t[0].text.size() - 1))) {
            std::string name = t[0].text.substr(0, t[0].text.size() - 1);
            if (!need_code("label " + name)) return 0;
            // A label stands for the current size, that is, the next item's offset; after the last
            // item it names the end of the script. emplace does not replace an existing entry,
            // which is how a duplicate shows.
            if (!current->labels.emplace(name, current->size).second)
                return fail("label " + name + " is defined twice in this script");
            t.erase(t.begin());
        }
        if (t.empty()) return 1;
        if (t[0].quoted) return fail("a line cannot start with a string");
        const std::string &word = t[0].text;
        // Opcodes are tried before the section's own words, and need_code goes first because
        // opcode() writes through current.
        if (const event_op_desc *op = event_op_by_name(word))
            return need_code(word) && opcode(*op, t);
        if (word.rfind("OP_", 0) == 0) return fail("unknown opcode " + word);
        if (word == ".byte" || word == ".word")
            return need_code(word) && raw_data(t, word == ".word");
        // A lone script body ends its vocabulary here; the words below describe a whole section.
        if (code_only)
            return fail("'" + word + "' in a script body (only opcodes, labels and data)");
        if (word == "models" || word == "scale") {
            long *target = word == "models" ? &models : &scale;
            if (*target != (word == "models" ? -1 : LONG_MIN))
                return fail(word + " is given twice");
            if (t.size() != 2) return fail(word + " takes one number");
            return word == "models" ? number(t, 1, 0, EVENT_WRITER_MAX_MODELS, "models", target)
                                    : number(t, 1, -32768, 32767, "scale", target);
        }
        if (word == "entity") {
            if (t.size() != 2) return fail("entity takes one name");
            if (t[1].text.size() > EVENT_WRITER_NAME_SIZE)
                return fail("entity name \"" + t[1].text + "\" is longer than 8 bytes");
            if (entities.size() >= size_t(EVENT_WRITER_MAX_ENTITIES))
                return fail("more than 48 entities");
            // This may move the earlier entities, and current with them, so it is cleared below.
            // Code then needs a script line of the new entity first.
            entities.push_back({});
            entities.back().name = t[1].text;
            current = nullptr;
            return 1;
        }
        if (word == "script") {
            long n = 0;
            if (entities.empty()) return fail("script before the first entity");
            if (t.size() != 2 || !number(t, 1, 0, EVENT_WRITER_SCRIPTS - 1, "script", &n)) {
                // number() has already set a message if it was the one that failed; a wrong token
                // count has not.
                if (error.empty()) fail("script takes one number 0-31");
                return 0;
            }
            // Scripts may come in any order, and those not named stay empty. The pointer taken
            // here holds until the next entity line.
            code_body &body = entities.back().scripts[n];
            if (body.given) return fail("script " + std::to_string(n) + " is given twice");
            body.given = true;
            current = &body;
            return 1;
        }
        if (word == "text") {
            long n = 0;
            if (!number(t, 1, 0, EVENT_WRITER_MAX_TEXTS - 1, "text", &n)) return 0;
            if (t.size() != 3 || !t[2].quoted) return fail("text takes a number and a string");
            if (texts.count(n)) return fail("text " + std::to_string(n) + " is given twice");
            std::vector<uint8_t> bytes;
            std::string why;
            if (!message_text_encode(t[2].text, &bytes, &why))
                return fail("text " + std::to_string(n) + ": " + why);
            // The end byte marks where a text stops, so one inside would cut the text short when
            // it is read back.
            for (uint8_t b : bytes)
                if (b == EVENT_TEXT_END)
                    return fail("text " + std::to_string(n) + " holds the end byte 0xFF");
            texts[n] = std::move(bytes);
            return 1;
        }
        if (word == "block") {
            long n = 0;
            if (!number(t, 1, 0, 0xFFFE, "block", &n)) return 0;
            if (t.size() >= 3 && t[2].text == "music" && !t[2].quoted) {
                long m = 0;
                if (t.size() != 4 || !number(t, 3, 0, 254, "music", &m)) {
                    if (error.empty()) fail("block N music takes one number 0-254");
                    return 0;
                }
                // Tested with count() because blocks[n] would create the entry. An earlier bytes
                // line for the number is a clash as well.
                if (blocks.count(n)) return fail("block " + std::to_string(n) + " is given twice");
                blocks[n] = event_music_block(uint8_t(m));
                music_blocks.insert(n);
                return 1;
            }
            if (t.size() < 3 || t[2].text != "bytes" || t[2].quoted)
                return fail("block takes 'music M' or 'bytes ...'");
            if (music_blocks.count(n))
                return fail("block " + std::to_string(n) + " is given twice");
            // Creates the block on its first line and appends on later ones, so long data can span
            // many lines. A line without values makes an empty block, which the disassembler
            // writes for blocks of no bytes.
            std::vector<uint8_t> &b = blocks[n];
            for (size_t i = 3; i < t.size(); i++) {
                long v = 0;
                if (t[i].quoted || !parse_ranged(t[i].text, -128, 255, &v))
                    return fail("'" + t[i].text + "' is no 8-bit number");
                b.push_back(uint8_t(v));
            }
            return 1;
        }
        // Inside a script a plain word is most likely a mistyped opcode, so the message says how
        // opcodes are named.
        if (is_identifier(word) && current)
            return fail("unknown opcode " + word + " (opcodes are named OP_...)");
        return fail("unknown word '" + word + "'");
    }

    int run(const std::string &text) {
        // A lone script body has no script line, so the fragment is opened beforehand and code is
        // accepted from the first line.
        if (code_only) {
            fragment.given = true;
            current = &fragment;
        }
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            // Counted before the line is read, so messages number lines from 1; blank and comment
            // lines count too.
            line++;
            std::vector<token> t;
            std::string why;
            if (!split_line(text.substr(at, end - at), &t, &why)) return fail(why);
            if (!statement(t)) return 0;
            at = end + 1;
        }
        return 1;
    }
};

// Resolves the labels of one script and appends its bytes.
int encode_body(const code_body &body, bool check_end, const std::string &where,
                std::vector<uint8_t> *out, std::string *error) {
    auto fail = [&](int line, const std::string &why) {
        *error = "line " + std::to_string(line) + ": " + why;
        return 0;
    };
    // An empty script passes, and so does one whose last item is raw data, since nothing is known
    // about where that leads. A last opcode without the ENDS flag would run on into whatever
    // follows the script.
    if (check_end && !body.items.empty()) {
        const code_item &last = body.items.back();
        if (last.op && !(last.op->flags & EVENT_OP_ENDS))
            return fail(last.line, where + " does not end: its last opcode " + last.op->name +
                                       " goes on past the script");
    }
    out->clear();
    for (const code_item &item : body.items) {
        if (!item.op) {
            out->insert(out->end(), item.raw.begin(), item.raw.end());
            continue;
        }
        operand v[EVENT_MAX_OPERANDS];
        for (int i = 0; i < event_op_operand_count(*item.op); i++) {
            const event_operand_desc &d = item.op->operands[i];
            v[i] = item.operands[i];
            // An offset written as a number is used as it stands; just labels need resolving.
            if (!is_offset(d.kind) || v[i].label.empty()) continue;
            auto found = body.labels.find(v[i].label);
            if (found == body.labels.end()) return fail(item.line, "undefined label " + v[i].label);
            long target = long(found->second);
            // The inverse of offset_target. An OP_IF_BYTE at 20 has its offset operand at byte 5,
            // so a label at 30 gives 30 - 20 - 5 = 5. An OP_JUMP_BACK at 30 to a label at 20 gives
            // 10.
            long raw =
                is_back(d.kind) ? long(item.offset) - target : target - long(item.offset) - d.pos;
            long limit = is_word(d.kind) ? 0xFFFF : 0xFF;
            // A negative distance means the label lies on the wrong side for this opcode. Too
            // large a distance is refused, not widened: the source has to name the _LONG form,
            // because changing a length here would shift every later offset.
            if (raw < 0 || raw > limit)
                return fail(item.line, std::string(item.op->name) + " cannot reach " + v[i].label +
                                           ": " +
                                           (raw < 0 ? (is_back(d.kind) ? "it jumps backward only"
                                                                       : "it jumps forward only")
                                                    : "offset " + std::to_string(raw) +
                                                          " is past " + std::to_string(limit)));
            v[i].value = raw;
        }
        uint8_t bytes[256];
        encode(*item.op, v, bytes);
        // Written after encode, which zeroes the byte. It counts the whole opcode, the trailing
        // bytes included.
        if (item.op->flags & EVENT_OP_LENGTH1)
            bytes[1] = uint8_t(item.op->length + item.raw.size());
        out->insert(out->end(), bytes, bytes + item.op->length);
        out->insert(out->end(), item.raw.begin(), item.raw.end());
    }
    return 1;
}

// --- the disassembler ------------------------------------------------------------------------

struct decoded {
    size_t offset = 0, size = 0;
    const event_op_desc *op = nullptr; // null: raw bytes
    operand operands[EVENT_MAX_OPERANDS];
    std::string note; // why an opcode stays raw
};

std::string format_raw(const uint8_t *b, size_t n) {
    std::string line = "    .byte ";
    for (size_t i = 0; i < n; i++)
        line += (i ? ", " : "") + hex_byte(b[i]);
    return line;
}

void disassemble_body(const uint8_t *code, size_t size, std::string *out) {
    std::vector<decoded> items;
    for (size_t at = 0; at < size;) {
        decoded d;
        d.offset = at;
        const event_op_desc *op = event_op_by_code(code[at]);
        // Requires the fixed part to lie within the script, which also makes the length byte at at
        // + 1 readable. If it does not fit, the opcode falls to the cut-off case below.
        const bool sized = op && (op->flags & EVENT_OP_LENGTH1) && at + op->length <= size;
        // Such a length could not be written back, because the assembler counts at least the fixed
        // part. The fixed part is kept as raw bytes and decoding goes on after it.
        if (sized && code[at + 1] < op->length) {
            d.size = op->length;
            d.note = std::string(op->name) + " shorter than its fixed part";
        } else if (op && at + (sized ? code[at + 1] : op->length) <= size) {
            decode(*op, code + at, d.operands);
            uint8_t again[256];
            // Encodes the operands again and compares, so an opcode is shown by name only when the
            // text would give back the same bytes. OP_INC_BYTE with the high nibble of its bank
            // byte set differs here and stays raw.
            encode(*op, d.operands, again);
            // encode leaves the length byte zero, so it is copied over; otherwise no self-sized
            // opcode would match.
            if (sized) again[1] = code[at + 1];
            d.size = sized ? code[at + 1] : op->length;
            if (memcmp(again, code + at, op->length) == 0)
                d.op = op;
            else
                d.note = std::string(op->name) + " with unused bits set";
        } else {
            // An opcode cut off by the end keeps the rest of the script with it.
            d.size = op ? size - at : 1;
            if (op) d.note = std::string(op->name) + " cut off by the end of the script";
        }
        items.push_back(d);
        at += d.size;
    }
    // A last opcode that would go on past the script stays raw, so the text assembles.
    if (!items.empty() && items.back().op && !(items.back().op->flags & EVENT_OP_ENDS)) {
        items.back().note = std::string(items.back().op->name) + " at the end of the script";
        items.back().op = nullptr;
    }

    // Labels for every offset that lands on an item or the end of the script.
    std::set<size_t> starts;
    for (const decoded &d : items)
        starts.insert(d.offset);
    // The end counts as a start too, since a jump may lead there and label_at(size) can print a
    // label after the last line.
    starts.insert(size);
    std::set<size_t> targets;
    for (const decoded &d : items) {
        if (!d.op) continue;
        for (int i = 0; i < event_op_operand_count(*d.op); i++) {
            const event_operand_desc &desc = d.op->operands[i];
            if (!is_offset(desc.kind)) continue;
            long target = offset_target(desc, long(d.offset), d.operands[i].value);
            // A target inside another item, before the script or past its end gets no label; its
            // offset is printed as a number and assembles back unchanged.
            if (target >= 0 && starts.count(size_t(target))) targets.insert(size_t(target));
        }
    }
    std::map<size_t, std::string> names;
    // The set is sorted, so labels are numbered in the order they appear. The size is read before
    // names[t] adds its entry (the right side of an assignment is evaluated first since C++17), so
    // the first label is L0.
    for (size_t t : targets)
        names[t] = "L" + std::to_string(names.size());

    std::string text;
    auto label_at = [&](size_t at) {
        auto found = names.find(at);
        if (found != names.end()) text += found->second + ":\n";
    };
    for (size_t i = 0; i < items.size(); i++) {
        decoded &d = items[i];
        label_at(d.offset);
        if (!d.op) {
            // Runs of undecoded single bytes share a line up to a label or 16 bytes.
            size_t n = d.size;
            // An item with a note keeps its own line so that the note stays with its bytes. Those
            // without one are single bytes, and a run stops before a labelled offset because the
            // label needs a line of its own.
            if (d.note.empty())
                while (i + 1 < items.size() && !items[i + 1].op && items[i + 1].note.empty() &&
                       !names.count(items[i + 1].offset) && n < 16) {
                    n += items[++i].size;
                }
            text += format_raw(code + d.offset, n);
            if (!d.note.empty()) text += "  # " + d.note;
            text += "\n";
            continue;
        }
        std::string line = std::string("    ") + d.op->name;
        for (int k = 0; k < event_op_operand_count(*d.op); k++) {
            const event_operand_desc &desc = d.op->operands[k];
            operand v = d.operands[k];
            if (is_offset(desc.kind)) {
                long target = offset_target(desc, long(d.offset), v.value);
                if (target >= 0 && names.count(size_t(target))) v.label = names[size_t(target)];
            }
            line += (k ? ", " : " ") + format_operand(desc, v);
        }
        // The bytes past the fixed part of an opcode that gives its own length.
        bool first = event_op_operand_count(*d.op) == 0;
        // Printed as further operands, which opcode() collects into raw again. first is true just
        // when no named operand came before, so that the list does not open with a comma.
        for (size_t k = d.op->length; k < d.size; k++, first = false)
            line += (first ? " " : ", ") + std::to_string(code[d.offset + k]);
        text += line + "\n";
    }
    // For jumps to the very end of the script, which no item's offset would reach.
    label_at(size);
    *out += text;
}

// True when the name can stand without quotes: split_line would end the word at a space, comma,
// quote or '#'. The rest is written as a quoted string, an empty name included.
bool simple_name(const std::string &name) {
    if (name.empty()) return false;
    for (char c : name)
        if (uint8_t(c) <= 0x20 || uint8_t(c) > 0x7E || c == '#' || c == '"' || c == ',' ||
            c == '\\')
            return false;
    return name.back() != ':';
}

} // namespace

// --- the table -------------------------------------------------------------------------------

std::span<const event_op_desc> event_op_group(int group) {
    if (group < 0 || group >= event_op_group_count()) return {};
    return GROUPS[group]();
}

int event_op_group_count(void) {
    return int(sizeof GROUPS / sizeof GROUPS[0]);
}

// Null when no group describes the code.
const event_op_desc *event_op_by_code(uint8_t code) {
    return code_index()[code];
}

// Searches the groups in order, with exact case, and returns the same table entry that
// event_op_by_code gives as long as codes and names are unique.
const event_op_desc *event_op_by_name(const std::string &name) {
    for (group_fn f : GROUPS)
        for (const event_op_desc &op : f())
            if (name == op.name) return &op;
    return nullptr;
}

int event_op_operand_count(const event_op_desc &op) {
    int n = 0;
    // The list ends at the first entry of kind NONE, or at EVENT_MAX_OPERANDS when all are in use,
    // so a gap in the middle would hide the operands behind it.
    while (n < EVENT_MAX_OPERANDS && op.operands[n].kind != EVENT_OPND_NONE)
        n++;
    return n;
}

// Checks the rules that encode and decode take for granted: unique codes and names, operands
// inside the length, no byte claimed twice, and a bank byte for each nibble. It stops at the first
// breach. Bytes that nothing claims are not reported; encode writes them as zero.
int event_op_table_check(std::string *error) {
    std::set<int> codes;
    std::set<std::string> names;
    for (group_fn f : GROUPS)
        for (const event_op_desc &op : f()) {
            auto bad = [&](const std::string &why) {
                *error = std::string(op.name) + ": " + why;
                return 0;
            };
            if (!codes.insert(op.code).second) return bad("its code is used twice");
            if (!names.insert(op.name).second) return bad("its name is used twice");
            if (op.length < 1) return bad("no length");
            // One mark for each byte of the opcode. The code, the length byte and the bank bytes
            // are marked first, so an operand placed over one of them is caught below.
            std::vector<int> used(op.length, 0);
            used[0] = 1;
            if (op.flags & EVENT_OP_LENGTH1) {
                if (op.length < 2) return bad("its length byte past the length");
                used[1] = 1;
            }
            // Bit 0 of banks stands for byte 1, bit 1 for byte 2 and bit 2 for byte 3.
            for (int k = 1; k <= 3; k++)
                if (op.banks & (1 << (k - 1))) {
                    if (k >= op.length) return bad("a bank byte past the length");
                    used[k] = 1;
                }
            std::set<int> selectors;
            for (int i = 0; i < event_op_operand_count(op); i++) {
                const event_operand_desc &d = op.operands[i];
                bool nibbled = is_var(d.kind) || d.kind == EVENT_OPND_BANK;
                if (nibbled) {
                    // Turns the selector into its bank bit as get_nibble does: selector 5 gives (5
                    // + 1) / 2 - 1 = 2, so the third bank byte must be declared.
                    if (d.sel < 1 || d.sel > 6 || !(op.banks & (1 << ((d.sel + 1) / 2 - 1))))
                        return bad("operand " + std::to_string(i + 1) + " has no bank byte");
                    if (!selectors.insert(d.sel).second)
                        return bad("two operands share selector " + std::to_string(d.sel));
                } else if (d.sel) {
                    return bad("a literal operand with a selector");
                }
                for (int b = 0; b < operand_size(d.kind); b++) {
                    int at = d.pos + b;
                    if (at >= op.length)
                        return bad("operand " + std::to_string(i + 1) + " past the length");
                    // Tests the old mark and sets it in one step, so the second operand on a byte
                    // is the one reported.
                    if (used[at]++) return bad("byte " + std::to_string(at) + " used twice");
                }
            }
        }
    return 1;
}

// --- assembling ------------------------------------------------------------------------------

int event_parse(const std::string &text, event_writer_input *out, std::string *error) {
    parser p;
    if (!p.run(text)) {
        *error = p.error;
        return 0;
    }
    event_writer_input in;
    // Models and scale are optional; without their lines both are 0.
    in.model_count = uint8_t(p.models < 0 ? 0 : p.models);
    in.map_scale = int16_t(p.scale == LONG_MIN ? 0 : p.scale);
    for (size_t e = 0; e < p.entities.size(); e++) {
        event_writer_entity entity;
        entity.name = p.entities[e].name;
        // Every script slot is encoded, given or not; an empty body passes the checks and yields
        // no bytes.
        for (int s = 0; s < EVENT_WRITER_SCRIPTS; s++) {
            std::string where = "script " + std::to_string(s) + " of entity " +
                                (entity.name.empty() ? std::to_string(e) : entity.name);
            if (!encode_body(p.entities[e].scripts[s], true, where, &entity.scripts[s], error))
                return 0;
        }
        in.entities.push_back(std::move(entity));
    }
    // A map is sorted, so rbegin() holds the highest number. Texts 0 and 5 make six entries, with
    // 1 to 4 left empty.
    if (!p.texts.empty()) in.texts.resize(size_t(p.texts.rbegin()->first) + 1);
    for (auto &[n, bytes] : p.texts)
        in.texts[size_t(n)] = bytes;
    // Sized like the texts: numbers that were skipped become empty blocks, so the block numbers in
    // the source hold.
    if (!p.blocks.empty()) in.blocks.resize(size_t(p.blocks.rbegin()->first) + 1);
    for (auto &[n, bytes] : p.blocks)
        in.blocks[size_t(n)] = bytes;
    *out = std::move(in);
    return 1;
}

int event_assemble(const std::string &text, std::vector<uint8_t> *section, std::string *error) {
    event_writer_input in;
    // The section is built only if the text parsed; otherwise the parser's message stands.
    return event_parse(text, &in, error) && event_section_build(in, section, error);
}

int event_assemble_code(const std::string &text, std::vector<uint8_t> *code, std::string *error) {
    parser p;
    p.code_only = true;
    if (!p.run(text)) {
        *error = p.error;
        return 0;
    }
    // The end is not checked, because a fragment may be meant to run on into other code.
    return encode_body(p.fragment, false, "the code", code, error);
}

// --- disassembling ---------------------------------------------------------------------------

std::string event_disassemble_code(const uint8_t *code, size_t size) {
    std::string text;
    disassemble_body(code, size, &text);
    return text;
}

int event_disassemble(const uint8_t *section, size_t size, std::string *text, std::string *error) {
    byte_reader r(section, size);
    // Comes before the first read, since the header fields below are taken without further tests.
    if (size < size_t(EVENT_WRITER_HEADER_SIZE)) {
        *error = "the section has " + std::to_string(size) + " bytes, less than its header";
        return 0;
    }
    // Each read moves the reader on, so these declarations must stay in the order of the header:
    // two versions, two counts, the text part, the block count, the scale, 10 bytes in all.
    const uint8_t data_version = r.u8(), program_version = r.u8();
    const size_t n = r.u8(), models = r.u8();
    const size_t text_part = r.u16(), block_count = r.u16();
    const int16_t scale = r.i16();
    if (n > size_t(EVENT_WRITER_MAX_ENTITIES) || models > size_t(EVENT_WRITER_MAX_MODELS)) {
        *error = std::to_string(n) + " entities and " + std::to_string(models) +
                 " models: more than 48 or 16";
        return 0;
    }
    const size_t names_at = EVENT_WRITER_HEADER_SIZE;
    // The tables follow the header without gaps: names of 8 bytes, block offsets of 4 bytes, then
    // 32 script starts of 2 bytes for each entity.
    const size_t blocks_at = names_at + n * EVENT_WRITER_NAME_SIZE;
    const size_t scripts_at = blocks_at + block_count * 4;
    const size_t code_at = event_code_start(n, block_count);
    // Has to pass before any table is read, as the counts come from the section itself.
    if (code_at > size) {
        *error = "the section's tables end at " + std::to_string(code_at) + ", past its " +
                 std::to_string(size) + " bytes";
        return 0;
    }

    std::string notes;
    if (data_version != EVENT_WRITER_DATA_VERSION ||
        program_version != EVENT_WRITER_PROGRAM_VERSION)
        notes += "# note: data version " + std::to_string(data_version) + ", program version " +
                 std::to_string(program_version) + " (written back as 2 and 5)\n";
    for (size_t i = 10; i < size_t(EVENT_WRITER_HEADER_SIZE); i++)
        if (section[i]) {
            notes += "# note: unread header bytes 10-31 are not zero (written back as zeros)\n";
            break;
        }

    // Every known start bounds the piece before it.
    std::vector<uint32_t> block_offsets(block_count);
    // The section's size is always among the bounds, so a start below it finds an end.
    std::set<size_t> bounds = {size};
    for (size_t b = 0; b < block_count; b++) {
        block_offsets[b] = r.u32_at(blocks_at + 4 * b);
        // Block offsets are 32 bits wide and can point past the section; those bound nothing and
        // are noted further down.
        if (block_offsets[b] <= size) bounds.insert(block_offsets[b]);
    }
    // 0 means that there is no text part.
    if (text_part) bounds.insert(text_part);
    std::vector<uint16_t> starts(n * EVENT_WRITER_SCRIPTS);
    for (size_t i = 0; i < starts.size(); i++) {
        starts[i] = r.u16_at(scripts_at + 2 * i);
        bounds.insert(starts[i]);
    }
    // The section stores no lengths, so a piece is taken to run to the next known start: with
    // bounds 100, 140 and 200, a piece at 100 ends at 140 and one at 140 ends at 200. The start
    // must be below the size, or there is no bound to return; callers test that first.
    auto end_of = [&](size_t start) { return *bounds.upper_bound(start); };

    std::string out = notes;
    out += "models " + std::to_string(models) + "\n";
    out += "scale " + std::to_string(scale) + "\n";
    for (size_t e = 0; e < n; e++) {
        std::string name(reinterpret_cast<const char *>(section + names_at + 8 * e), 8);
        std::string shown = name.substr(0, name.find('\0'));
        // True when nothing but zeros follows the first zero. A name with other bytes behind it is
        // written with all eight in quotes, so that they are not lost.
        bool padded = name.find_first_not_of('\0', shown.size()) == std::string::npos;
        out += "\nentity " + (padded && simple_name(shown) ? shown : quote(padded ? shown : name)) +
               "\n";
        for (int s = 0; s < EVENT_WRITER_SCRIPTS; s++) {
            size_t start = starts[e * EVENT_WRITER_SCRIPTS + size_t(s)];
            if (start < code_at || start >= size) {
                out += "# note: script " + std::to_string(s) + " starts at " +
                       std::to_string(start) + ", outside the code\n";
                continue;
            }
            size_t end = end_of(start);
            // A single OP_RETURN counts as an empty script and gets no line, which keeps the dump
            // to the scripts that do something.
            if (end - start == 1 && section[start] == 0) continue; // empty
            out += "script " + std::to_string(s) + "\n";
            disassemble_body(section + start, end - start, &out);
        }
    }

    if (text_part && text_part + 2 <= size) {
        const size_t limit = end_of(text_part);
        size_t count = 0;
        // Makes sure that the first entry of the offset table can be read.
        if (text_part + 4 <= limit) {
            size_t first = r.u16_at(text_part + 2);
            // The number of texts is worked out from where the first one starts: the table begins
            // 2 bytes into the part and the first text is taken to follow it. An offset of 8 gives
            // (8 - 2) / 2 = 3 texts; one below 4 leaves no room for an entry.
            count = first >= 4 ? std::min<size_t>((first - 2) / 2, EVENT_WRITER_MAX_TEXTS) : 0;
            // Clips the table to the part, so that every entry read in the loop lies before the
            // limit.
            count = std::min(count, (limit - text_part - 2) / 2);
        }
        if (count) out += "\n";
        for (size_t t = 0; t < count; t++) {
            // Text offsets count from the start of the text part, not of the section.
            size_t at = text_part + r.u16_at(text_part + 2 + 2 * t);
            const size_t start = at;
            while (at < limit && section[at] != EVENT_TEXT_END)
                at++;
            // Such a text is still written, up to the limit; the note records that the end byte
            // was not there.
            if (at >= limit)
                out += "# note: text " + std::to_string(t) + " has no end byte before " +
                       std::to_string(limit) + "\n";
            out += "text " + std::to_string(t) + " " +
                   quote(message_text_decode(section + start, at - start)) + "\n";
        }
    } else if (text_part) {
        out += "# note: the text part starts at " + std::to_string(text_part) +
               ", outside the section\n";
    }

    if (block_count) out += "\n";
    for (size_t b = 0; b < block_count; b++) {
        const size_t start = block_offsets[b];
        const std::string head = "block " + std::to_string(b);
        // A start equal to the size is allowed and means an empty block at the very end.
        if (start > size) {
            out += "# note: " + head + " starts at " + std::to_string(start) +
                   ", outside the section\n";
            // The empty line keeps the block's number in use, so the count of blocks is the same
            // after assembling.
            out += head + " bytes\n";
            continue;
        }
        // end_of needs a start below the size, so a block at the very end gets its end set
        // directly.
        const size_t end = start < size ? end_of(start) : size;
        // A negative result means that the bytes are no music block and have to be written out.
        int music = event_music_of_block(section + start, end - start);
        if (music >= 0) {
            out += head + " music " + std::to_string(music) + "\n";
            continue;
        }
        size_t at = start;
        // Runs at least once, so an empty block still gets its line. Longer data is split into
        // lines of 16 bytes, which the parser joins again under the same number.
        do {
            std::string line = head + " bytes";
            for (size_t k = 0; k < 16 && at < end; k++)
                line += (k ? ", " : " ") + hex_byte(section[at++]);
            out += line + "\n";
        } while (at < end);
    }
    *text = std::move(out);
    return 1;
}
