// The script assembler and disassembler.
#include "wm_script_asm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "bytes/bytes.h"

namespace {

// Turns world map script text into a file of 16-bit words, and such a file back into text. The
// assembler reads one statement a line into code words, notes script entries and labels as word
// indexes, fills in the jump operands once the whole text is read, then writes a 256-entry header
// of sorted keys followed by the code. The disassembler walks the code twice, first to find jump
// targets, then to print. Both directions share the operator and command tables, so a name added
// there works in both.
constexpr int HEADER_ENTRIES = 256;

// One name and its code word. The tables are searched from either side and the first match wins,
// so names and words must both be unique within a table for text to survive a round trip.
struct named {
    const char *name;
    uint16_t word;
};

// Operator words lie below 0x100, the range the disassembler prints as op; a word with no name
// here is written and read as a number.
constexpr named OPERATORS[] = {
    {"neg", 0x15}, {"not", 0x17}, {"mul", 0x30}, {"add", 0x40},  {"sub", 0x41},    {"shl", 0x50},
    {"shr", 0x51}, {"lt", 0x60},  {"gt", 0x61},  {"le", 0x62},   {"ge", 0x63},     {"eq", 0x70},
    {"ne", 0x71},  {"and", 0x80}, {"or", 0xA0},  {"both", 0xB0}, {"either", 0xC0}, {"store", 0xE0},
};

// Command words start at 0x300. Numbers with no name, such as 0x301 or 0x30F, print in hexadecimal
// and assemble from that form.
constexpr named COMMANDS[] = {
    {"actor", 0x300},
    {"player", 0x302},
    {"speed", 0x303},
    {"direction", 0x304},
    {"wait_count", 0x305},
    {"move", 0x306},
    {"control", 0x307},
    {"block", 0x308},
    {"offset", 0x309},
    {"rise_speed", 0x30A},
    {"rise_offset", 0x30B},
    {"board", 0x30C},
    {"step_back", 0x30D},
    {"animation", 0x30E},
    {"region", 0x310},
    {"region_block", 0x311},
    {"region_offset", 0x312},
    {"region_light", 0x313},
    {"region_radii", 0x314},
    {"region_sky", 0x315},
    {"region_horizon", 0x316},
    {"battle", 0x317},
    {"to_field", 0x318},
    {"camera_mode", 0x319},
    {"remove", 0x31A},
    {"camera_control", 0x31C},
    {"sound", 0x31D},
    {"yaw_target", 0x31E},
    {"yaw_speed", 0x31F},
    {"roamer", 0x320},
    {"face_region", 0x321},
    {"message_geometry", 0x324},
    {"message", 0x325},
    {"choice", 0x326},
    {"wait_message", 0x327},
    {"move_direction", 0x328},
    {"pitch_speed", 0x329},
    {"zoom_speed", 0x32A},
    {"encounters", 0x32B},
    {"message_style", 0x32C},
    {"close_message", 0x32D},
    {"wait_window", 0x32E},
    {"yaw", 0x32F},
    {"select", 0x330},
    {"leave_vehicle", 0x331},
    {"follow", 0x332},
    {"face_actor", 0x333},
    {"wait_called", 0x334},
    {"dismount", 0x335},
    {"fine_speed", 0x336},
    {"take_off", 0x337},
    {"show", 0x338},
    {"hide", 0x339},
    {"height_step", 0x33A},
    {"fade_out", 0x33B},
    {"rise", 0x33C},
    {"jump_entry", 0x33D},
    {"music", 0x33E},
    {"track_start", 0x33F},
    {"track_follow", 0x340},
    {"wait_track", 0x341},
    {"wait_followers", 0x342},
    {"mount", 0x343},
    {"save_point", 0x344},
    {"face_point", 0x345},
    {"set_model", 0x346},
    {"copy_position", 0x347},
    {"fade_in", 0x348},
    {"progress", 0x349},
    {"effect", 0x34A},
    {"terrain_set", 0x34B},
    {"tint", 0x34C},
    {"emitter", 0x34D},
    {"emitter_off", 0x34E},
    {"height", 0x34F},
    {"meteor", 0x350},
    {"volume", 0x351},
    {"shake", 0x352},
    {"remembered_point", 0x353},
    {"touchable", 0x354},
    {"countdown", 0x355},
};

// Gives -1 for an unknown name, which no 16-bit word can equal, so callers test for a negative
// result before trying the text as a number.
template <size_t N> int find_word(const named (&table)[N], const std::string &name) {
    for (const named &n : table)
        if (name == n.name) return n.word;
    return -1;
}

// The reverse search; null tells the disassembler to print the word in hexadecimal.
template <size_t N> const char *find_name(const named (&table)[N], uint16_t word) {
    for (const named &n : table)
        if (n.word == word) return n.name;
    return nullptr;
}

// Accepts text that strtol reads to its very end in base 0: 0x10 is 16, 010 is 8 and 5x is
// refused. For non-empty text the value is written to out even when the result is false, so look
// at the result first.
bool number(const std::string &s, long *out) {
    if (s.empty()) return false;
    char *end = nullptr;
    *out = strtol(s.c_str(), &end, 0);
    return end && *end == 0;
}

// 0x4000 marks a model key and 0x8000 an event key. Model 1 2 gives 0x4000 | 0x100 | 2 = 0x4102.
// Event 3 2 1 gives cell 2 * 36 + 3 = 75 (0x4B), shifted to 0x4B0, and so 0x84B1. Parts too large
// for their bits are masked, not refused. Failure is told through ok, as key 0 is itself a valid
// result.
uint16_t key_of(const std::vector<std::string> &t, bool *ok) {
    long a = 0, b = 0, c = 0;
    *ok = true;
    if (t.size() == 3 && t[1] == "system" && number(t[2], &a)) return uint16_t(a);
    if (t.size() == 4 && t[1] == "model" && number(t[2], &a) && number(t[3], &b))
        return uint16_t(0x4000 | ((a << 8) & 0x3FFF) | (b & 0xFF));
    if (t.size() == 5 && t[1] == "event" && number(t[2], &a) && number(t[3], &b) &&
        number(t[4], &c))
        return uint16_t(0x8000 | (((b * 36 + a) << 4) & 0x3FF0) | (c & 0xF));
    if (t.size() == 2 && number(t[1], &a)) return uint16_t(a);
    *ok = false;
    return 0;
}

} // namespace

// Returns 1, or 0 with the line and reason in error. The output is cleared after the last check,
// so a failed run leaves its old contents.
int wm_script_assemble(const std::string &text, std::vector<uint8_t> *out, std::string *error) {
    // Word 0 of the code stands for no script.
    std::vector<uint16_t> code = {0};
    // Key and entry word index; the key comes first so that sorting the pairs orders the header by
    // key.
    std::vector<std::pair<uint16_t, uint16_t>> scripts;
    std::map<std::string, uint16_t> labels;
    // Index of the operand to fill, its label, and the jump's line for a later error message.
    std::vector<std::pair<size_t, std::pair<std::string, int>>> fixups;
    std::istringstream in(text);
    std::string line;
    int number_of_line = 0;
    auto fail = [&](const std::string &why) {
        *error = "line " + std::to_string(number_of_line) + ": " + why;
        return 0;
    };
    while (std::getline(in, line)) {
        // Counted before comments are cut and empty lines skipped, so that error numbers match the
        // text.
        number_of_line++;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> t;
        for (std::string w; words >> w;)
            t.push_back(w);
        if (t.empty()) continue;
        long a = 0, b = 0;
        const std::string &op = t[0];
        // A label emits nothing and names the index of the next word. It must stand alone on its
        // line.
        if (op.back() == ':' && t.size() == 1) {
            labels[op.substr(0, op.size() - 1)] = uint16_t(code.size());
        } else if (op == "script") {
            bool ok;
            uint16_t key = key_of(t, &ok);
            if (!ok) return fail("bad script key");
            // The entry is the next word's index, so several script lines in a row share one body.
            scripts.push_back({key, uint16_t(code.size())});
        } else if (op == "reset" && t.size() == 1) {
            code.push_back(0x100);
        } else if (op == "push" && t.size() == 2 && number(t[1], &a)) {
            code.push_back(0x110);
            // Keeps the low 16 bits: push -1 stores 0xFFFF, which the disassembler prints as -1
            // again.
            code.push_back(uint16_t(a));
        } else if ((op == "bit" || op == "byte" || op == "word") && t.size() == 3 &&
                   number(t[1], &a) && number(t[2], &b) && a >= 0 && a <= 2) {
            // The bank fills the low two bits: byte 1 300 becomes 0x119, 300. A bank of 3 would
            // give low bits that the disassembler reads as special.
            code.push_back(uint16_t((op == "bit" ? 0x114 : op == "byte" ? 0x118 : 0x11C) + a));
            code.push_back(uint16_t(b));
        } else if (op == "special" && t.size() == 2 && number(t[1], &a)) {
            code.push_back(0x113);
            code.push_back(uint16_t(a));
        } else if (op == "op" && t.size() == 2) {
            int w = find_word(OPERATORS, t[1]);
            // A number is tried after the names and must stay below 0x100, where the words with
            // other meanings begin.
            if (w < 0 && number(t[1], &a) && a >= 0 && a < 0x100) w = int(a);
            if (w < 0) return fail("unknown operator " + t[1]);
            code.push_back(uint16_t(w));
        } else if ((op == "jump" || op == "jumpf") && t.size() == 2) {
            code.push_back(op == "jump" ? 0x200 : 0x201);
            // The label may come later in the text, so a zero holds the operand's place. The index
            // is taken after the jump word is in, and so points at the operand.
            fixups.push_back({code.size(), {t[1], number_of_line}});
            code.push_back(0);
        } else if (op == "return" && t.size() == 1) {
            code.push_back(0x203);
        } else if (op == "call" && t.size() == 2 && number(t[1], &a) && a >= -2 && a <= 0xFB) {
            // F from -2 to 0xFB covers the words 0x202 to 0x2FF; call 0 is 0x204.
            code.push_back(uint16_t(0x204 + a));
        } else if (op == "cmd" && t.size() == 2) {
            int w = find_word(COMMANDS, t[1]);
            if (w < 0 && number(t[1], &a) && a >= 0x300 && a <= 0xFFFF) w = int(a);
            if (w < 0) return fail("unknown command " + t[1]);
            code.push_back(uint16_t(w));
        } else {
            return fail("cannot read \"" + line + "\"");
        }
    }
    for (const auto &[at, label] : fixups) {
        auto found = labels.find(label.first);
        if (found == labels.end()) {
            // Set back to the jump's own line, since by now the counter stands at the end of the
            // text.
            number_of_line = label.second;
            return fail("no label " + label.first);
        }
        code[at] = found->second;
    }
    // One entry is kept free, so the padding below holds at least one copy of the lowest key.
    if (scripts.size() > HEADER_ENTRIES - 1) return fail("more than 255 scripts");
    std::sort(scripts.begin(), scripts.end());
    out->clear();
    byte_writer w(out);
    // Padding goes in front, which keeps the header sorted: 3 scripts give 253 copies of the
    // lowest pair and then the 3 themselves. With no scripts the header is all zero.
    const size_t pad = HEADER_ENTRIES - scripts.size();
    const std::pair<uint16_t, uint16_t> first =
        scripts.empty() ? std::pair<uint16_t, uint16_t>{0, 0} : scripts.front();
    for (size_t i = 0; i < pad; i++) {
        w.u16(first.first);
        w.u16(first.second);
    }
    for (const auto &[key, entry] : scripts) {
        w.u16(key);
        w.u16(entry);
    }
    for (uint16_t word : code)
        w.u16(word);
    return 1;
}

// Labels and script lines are printed ahead of the word they belong to. Words are numbered from
// the end of the 1,024-byte header, and a last odd byte is dropped.
std::string wm_script_disassemble(const std::vector<uint8_t> &file) {
    std::string text;
    char line[96];
    if (file.size() < HEADER_ENTRIES * 4) return "# too short for a script file\n";
    const size_t words = (file.size() - HEADER_ENTRIES * 4) / 2;
    const uint8_t *code = file.data() + HEADER_ENTRIES * 4;
    // Maps an entry word to its keys, as several keys may share a body.
    std::map<uint16_t, std::vector<uint16_t>> starts;
    for (int i = 0; i < HEADER_ENTRIES; i++) {
        const uint16_t key = le16(&file[size_t(i) * 4]), entry = le16(&file[size_t(i) * 4 + 2]);
        auto &keys = starts[entry];
        // The header's padding repeats a pair, so a key already listed is skipped; entry 0 means
        // no script and gets no key.
        if (entry && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    // Jump targets get labels, so that the text assembles back.
    std::vector<bool> target(words + 1, false);
    // Steps over operands just as the printing pass does; otherwise a pushed value of 0x200 would
    // pass for a jump.
    for (size_t pc = 1; pc < words; pc++) {
        const uint16_t w = le16(code + 2 * pc);
        if (w > 0x100 && w < 0x200) pc++;
        if ((w == 0x200 || w == 0x201) && pc + 1 < words) {
            const uint16_t to = le16(code + 2 * (pc + 1));
            if (to < words) target[to] = true;
            pc++;
        }
    }
    for (size_t pc = 1; pc < words; pc++) {
        if (target[pc]) {
            snprintf(line, sizeof line, "L%zu:\n", pc);
            text += line;
        }
        if (auto s = starts.find(uint16_t(pc)); s != starts.end())
            for (uint16_t key : s->second) {
                snprintf(line, sizeof line, "script 0x%04X\n", key);
                text += line;
            }
        const uint16_t w = le16(code + 2 * pc);
        // An operand cut off by the end of the file reads as 0.
        const uint16_t next = pc + 1 < words ? le16(code + 2 * (pc + 1)) : 0;
        if (w < 0x100) {
            const char *name = find_name(OPERATORS, w);
            if (name)
                snprintf(line, sizeof line, "  op %s\n", name);
            else
                snprintf(line, sizeof line, "  op 0x%02X\n", w);
        } else if (w == 0x100) {
            snprintf(line, sizeof line, "  reset\n");
        } else if (w < 0x200) {
            // These words carry one operand, already held in next. The test for special comes
            // before the range test, since 0x117 and 0x11B lie inside that range.
            pc++;
            if (w == 0x110)
                snprintf(line, sizeof line, "  push %d\n", int16_t(next));
            else if ((w & 3) == 3)
                snprintf(line, sizeof line, "  special %u\n", next);
            else if (w >= 0x114 && w <= 0x11E)
                snprintf(line, sizeof line, "  %s %d %u\n",
                         w < 0x118   ? "bit"
                         : w < 0x11C ? "byte"
                                     : "word",
                         w & 3, next);
            else
                snprintf(line, sizeof line, "  # push kind 0x%03X %u\n", w, next);
        } else if (w == 0x200 || w == 0x201) {
            pc++;
            // The operand is a word index, the same number that the label line prints after its L.
            snprintf(line, sizeof line, "  %s L%u\n", w == 0x200 ? "jump" : "jumpf", next);
        } else if (w == 0x203) {
            snprintf(line, sizeof line, "  return\n");
        } else if (w < 0x300) {
            // Takes 0x202 and 0x204 to 0x2FF; 0x203 has been caught as return above.
            snprintf(line, sizeof line, "  call %d\n", int(w) - 0x204);
        } else {
            const char *name = find_name(COMMANDS, w);
            if (name)
                snprintf(line, sizeof line, "  cmd %s\n", name);
            else
                snprintf(line, sizeof line, "  cmd 0x%03X\n", w);
        }
        text += line;
    }
    return text;
}
