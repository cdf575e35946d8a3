// The AI script assembler and disassembler, over the machine's own opcode names.
#include "ai_asm.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "battle/rules/ai.h"
#include "bytes/bytes.h"
#include "text_writer.h"

namespace {

// Turns AI scripts into bytecode and back, both for a single script and for a container of scripts
// sorted by owner and slot. One table of names, codes and operand kinds drives both directions, so
// the two agree on every instruction's length. Assembling feeds cleaned lines to a script builder,
// which collects code, labels and unresolved jumps, and must be finished before its code is used.
// Disassembling first scans for instruction starts and jump targets, then prints with labels. The
// container disassembler finally assembles its own text and refuses the result unless the bytes
// match.
enum operand_kind { NONE, ADDR, IMM8, IMM16, IMM24, TARGET, TEXT, DEBUG };

struct mnemonic {
    const char *name;
    uint8_t code;
    operand_kind kind;
};

// The kind fixes what follows the opcode: two bytes for ADDR, IMM16 and TARGET, one for IMM8,
// three for IMM24, a marked text for TEXT, and a count byte with a zero-ended name for DEBUG. A
// new kind needs handling in the builder, in scan_script and in disassemble_script alike.
const mnemonic MNEMONICS[] = {
    {"load0", AI_LOAD + 0, ADDR},
    {"load1", AI_LOAD + 1, ADDR},
    {"load2", AI_LOAD + 2, ADDR},
    {"load3", AI_LOAD + 3, ADDR},
    {"addr0", AI_ADDRESS + 0, ADDR},
    {"addr1", AI_ADDRESS + 1, ADDR},
    {"addr2", AI_ADDRESS + 2, ADDR},
    {"addr3", AI_ADDRESS + 3, ADDR},
    {"add", AI_ADD, NONE},
    {"sub", AI_SUB, NONE},
    {"mul", AI_MUL, NONE},
    {"div", AI_DIV, NONE},
    {"mod", AI_MOD, NONE},
    {"and", AI_AND, NONE},
    {"or", AI_OR, NONE},
    {"not", AI_NOT, NONE},
    {"eq", AI_EQ, NONE},
    {"ne", AI_NE, NONE},
    {"ge", AI_GE, NONE},
    {"le", AI_LE, NONE},
    {"gt", AI_GT, NONE},
    {"lt", AI_LT, NONE},
    {"land", AI_LAND, NONE},
    {"lor", AI_LOR, NONE},
    {"lnot", AI_LNOT, NONE},
    {"push8", AI_PUSH8, IMM8},
    {"push16", AI_PUSH16, IMM16},
    {"push24", AI_PUSH24, IMM24},
    {"jz", AI_JZ, TARGET},
    {"jne", AI_JNE, TARGET},
    {"jmp", AI_JMP, TARGET},
    {"end", AI_END, NONE},
    {"pop", AI_POP, NONE},
    {"setscript", AI_SET_SCRIPT, NONE},
    {"mask", AI_MASK, NONE},
    {"rand", AI_RAND, NONE},
    {"randbit", AI_RANDOM_BIT, NONE},
    {"count", AI_COUNT, NONE},
    {"maxof", AI_MAX_OF, NONE},
    {"minof", AI_MIN_OF, NONE},
    {"mpcost", AI_MP_COST, NONE},
    {"bit", AI_BIT, NONE},
    {"store", AI_STORE, NONE},
    {"drop", AI_DROP, NONE},
    {"queue", AI_QUEUE, NONE},
    {"text", AI_TEXT, TEXT},
    {"copystate", AI_COPY_STATE, NONE},
    {"bank", AI_BANK, NONE},
    {"affinity", AI_AFFINITY, NONE},
    {"debug", AI_DEBUG, DEBUG},
    {"drop2", AI_DROP2, NONE},
};

const mnemonic *by_name(const std::string &name) {
    for (const mnemonic &m : MNEMONICS)
        if (name == m.name) return &m;
    return nullptr;
}

const mnemonic *by_code(uint8_t code) {
    for (const mnemonic &m : MNEMONICS)
        if (m.code == code) return &m;
    return nullptr;
}

// Base 0 accepts decimal, 0x hexadecimal and a leading 0 for octal, so "010" is 8. On failure
// `*out` keeps its value.
int parse_number(const std::string &s, uint32_t max, uint32_t *out) {
    if (s.empty()) return 0;
    char *end = nullptr;
    const unsigned long v = strtoul(s.c_str(), &end, 0);
    // Anything left after the number fails it, so "12x" is no number; a jump operand then counts
    // as a label.
    if (*end || v > max) return 0;
    *out = uint32_t(v);
    return 1;
}

std::string trim(const std::string &s) {
    // The carriage return is included so that sources with CRLF line ends assemble alike.
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// A line without its comment ('#' outside quotes; a backslash escapes the next character).
std::string strip_comment(const std::string &line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        // Stepping over the escaped character keeps \" from closing the string, which would let a
        // '#' later in the text start a comment.
        if (quoted && line[i] == '\\') {
            i++;
            continue;
        }
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

// The quoted string of `s` (at its start), its escapes \" \\ and \xNN undone; 0 when there
// is none or an escape is bad.
int quoted(const std::string &s, std::string *out, std::string *rest) {
    if (s.empty() || s[0] != '"') return 0;
    std::string text;
    for (size_t i = 1; i < s.size(); i++) {
        const char c = s[i];
        if (c == '"') {
            *out = text;
            *rest = trim(s.substr(i + 1));
            return 1;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i >= s.size()) return 0;
        if (s[i] == '"' || s[i] == '\\') {
            text += s[i];
        } else if (s[i] == 'x' && i + 2 < s.size() && isxdigit(uint8_t(s[i + 1])) &&
                   isxdigit(uint8_t(s[i + 2]))) {
            // For example, \x41 becomes the byte 0x41. The index then moves to the second digit,
            // and the loop steps past it.
            text += char(strtoul(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            return 0;
        }
    }
    return 0;
}

// `bytes` quoted so that quoted() gives them back: quotes and backslashes escaped, bytes
// outside printable ASCII as \xNN.
std::string quote(const std::string &bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        // Unsigned, because a plain char may be negative: 0xE9 has to print as \xE9 and not as a
        // sign-extended value.
        const uint8_t b = uint8_t(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b > 0x7E) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A jump operand whose label may not have been seen yet: `at` is the offset of its low byte in the
// code, and `line` is kept for the error message.
struct fixup {
    size_t at;
    std::string label;
    int line;
};

// One script: labels are its own.
struct script_builder {
    std::vector<uint8_t> code;
    std::map<std::string, uint32_t> labels;
    std::vector<fixup> fixups;

    // Takes one line that is already trimmed, free of its comment and not empty, since `back()`
    // needs a character. Gives 0 with a numbered message on an error; the code may by then hold a
    // partial instruction, so the builder must be given up.
    int line(const std::string &text, int number, std::string *error) {
        auto bad = [&](const std::string &what) {
            *error = "line " + std::to_string(number) + ": " + what;
            return 0;
        };
        if (text.back() == ':') {
            const std::string name = trim(text.substr(0, text.size() - 1));
            if (name.empty() || labels.count(name)) return bad("bad or repeated label");
            // A label stands for the offset from the script's own first byte, so jump targets do
            // not depend on where a container places the script.
            labels[name] = uint32_t(code.size());
            return 1;
        }
        const size_t space = text.find_first_of(" \t");
        const std::string name = text.substr(0, space);
        const std::string arg = space == std::string::npos ? "" : trim(text.substr(space));
        uint32_t v = 0;
        // Raw bytes let the disassembler express codes without a name and instructions that are
        // cut off.
        if (name == "byte") {
            if (!parse_number(arg, 255, &v)) return bad("byte takes 0-255");
            code.push_back(uint8_t(v));
            return 1;
        }
        const mnemonic *m = by_name(name);
        if (!m) return bad("unknown opcode " + name);
        code.push_back(m->code);
        switch (m->kind) {
        case NONE:
            if (!arg.empty()) return bad(name + " takes no operand");
            return 1;
        case ADDR:
        case IMM16:
        case IMM8:
        case IMM24: {
            // Both ADDR and IMM16 take the 2 here. The limit follows from the width: three bytes
            // allow up to 2^24 - 1 = 16777215.
            const int bytes = m->kind == IMM8 ? 1 : m->kind == IMM24 ? 3 : 2;
            if (!parse_number(arg, (1u << (8 * bytes)) - 1, &v))
                return bad(name + " takes a number of " + std::to_string(bytes) + " bytes");
            // Low byte first: push24 0x012345 adds 45 23 01.
            for (int i = 0; i < bytes; i++)
                code.push_back(uint8_t(v >> (8 * i)));
            return 1;
        }
        case TARGET:
            if (arg.empty()) return bad(name + " takes a label or an offset");
            // Numbers are tried before labels, so an operand that reads as a number is an offset
            // even if a label has that name.
            if (parse_number(arg, 0xFFFF, &v)) {
                code.push_back(uint8_t(v));
                code.push_back(uint8_t(v >> 8));
            } else {
                // The opcode is already in the code, so its size is the offset of the operand's
                // low byte. The two zero bytes hold the place, which keeps later label offsets
                // right.
                fixups.push_back({code.size(), arg, number});
                code.push_back(0);
                code.push_back(0);
            }
            return 1;
        case TEXT: {
            std::string s, rest;
            if (!quoted(arg, &s, &rest) || !rest.empty()) return bad("text takes a quoted text");
            std::string why;
            if (!text_encode(s, &code, &why)) return bad(why);
            return 1;
        }
        case DEBUG: {
            const size_t gap = arg.find_first_of(" \t");
            std::string s, rest;
            // The name ends at a zero byte in the code, so one that contains a zero is refused:
            // reading it back would stop too early.
            if (gap == std::string::npos || !parse_number(arg.substr(0, gap), 255, &v) ||
                !quoted(trim(arg.substr(gap)), &s, &rest) || !rest.empty() ||
                s.find('\0') != std::string::npos)
                return bad("debug takes a count and a quoted name");
            code.push_back(uint8_t(v));
            code.insert(code.end(), s.begin(), s.end());
            code.push_back(0);
            return 1;
        }
        }
        return 1;
    }

    // Runs after the script's last line, when forward labels are known too. A label at 300
    // (0x012C) is stored as 2C 01.
    int finish(std::string *error) {
        for (const fixup &f : fixups) {
            auto it = labels.find(f.label);
            if (it == labels.end()) {
                *error = "line " + std::to_string(f.line) + ": no label " + f.label;
                return 0;
            }
            code[f.at] = uint8_t(it->second);
            code[f.at + 1] = uint8_t(it->second >> 8);
        }
        return 1;
    }
};

// Skips a text from `at` to and past its end mark; the end, or 0 when it runs out.
size_t text_end(const uint8_t *s, size_t size, size_t at) {
    while (at < size) {
        const uint8_t c = s[at++];
        if (c == 0xFF) return at;
        // These codes carry two more bytes, which may themselves be 0xFF and must not be taken for
        // the end mark.
        if (c >= 0xEA && c <= 0xF1) at += 2;
    }
    // Zero cannot be mistaken for an end, because a found end lies at least one byte past the
    // mark's offset.
    return 0;
}

// Pads to at least `digits` with zeros, as in 0x0A for 10 and 2. The prefix lets parse_number read
// the value back.
std::string hex(uint32_t v, int digits) {
    char b[16];
    snprintf(b, sizeof b, "0x%0*X", digits, v);
    return b;
}

} // namespace

int ai_assemble_script(const std::string &source, std::vector<uint8_t> *out, std::string *error) {
    script_builder b;
    std::istringstream in(source);
    std::string raw;
    for (int number = 1; std::getline(in, raw); number++) {
        const std::string text = trim(strip_comment(raw));
        // Blank and comment lines are skipped but still counted, so error messages give the
        // source's own line numbers.
        if (!text.empty() && !b.line(text, number, error)) return 0;
    }
    if (!b.finish(error)) return 0;
    *out = b.code;
    return 1;
}

// Owner and slot lines select the script that receives the code lines after them, and the block is
// laid out only once the whole source is read. It starts with one 16-bit offset per owner; each
// owner present then has a header of AI_SLOT_COUNT offsets, followed by its scripts. `*out` is set
// only on success.
int ai_assemble(const std::string &source, std::vector<uint8_t> *out, std::string *error,
                int with_fill) {
    // owner -> slot -> (code)
    std::map<uint32_t, std::map<uint32_t, script_builder>> owners;
    // A declared count may exceed the highest owner given, which keeps empty entries at the
    // table's end.
    uint32_t declared = 0;
    int has_declared = 0;
    // Wider than a byte so that -1 can mean no fill line, as 0 is a valid fill value.
    int64_t fill_byte = -1;
    uint32_t fill_size = 0;
    // Points into the nested maps. Adding owners or slots does not move existing map elements, so
    // the pointer stays valid.
    script_builder *current = nullptr;
    int64_t owner = -1;
    std::istringstream in(source);
    std::string raw;
    for (int number = 1; std::getline(in, raw); number++) {
        const std::string text = trim(strip_comment(raw));
        if (text.empty()) continue;
        auto word = [&](const char *w, uint32_t max, uint32_t *v) {
            const size_t n = strlen(w);
            // The blank after the word keeps "owner" from matching "owners 5". A word with a bad
            // number does not match either, and its line is then treated as code.
            return text.compare(0, n, w) == 0 && text.size() > n &&
                   (text[n] == ' ' || text[n] == '\t') &&
                   parse_number(trim(text.substr(n)), max, v);
        };
        uint32_t v = 0;
        if (text.compare(0, 5, "fill ") == 0) {
            std::istringstream words(text.substr(5));
            std::string byte, size, extra;
            words >> byte >> size >> extra;
            uint32_t b = 0;
            if (!parse_number(byte, 255, &b) || !parse_number(size, 0xFFFF, &fill_size) ||
                !extra.empty()) {
                *error = "line " + std::to_string(number) + ": fill takes a byte and a size";
                return 0;
            }
            fill_byte = b;
        } else if (word("owners", 0x7FFF, &v)) {
            declared = v;
            has_declared = 1;
        } else if (word("owner", 0x7FFF, &v)) {
            owner = v;
            // Creates the owner even if no slot follows, so it still gets a header with every slot
            // empty. Naming an owner again goes on with its earlier slots.
            owners[v];
            // Code after an owner line must wait for a slot line; otherwise it would land in the
            // previous owner's script.
            current = nullptr;
        } else if (word("slot", AI_SLOT_COUNT - 1, &v)) {
            if (owner < 0) {
                *error = "line " + std::to_string(number) + ": slot before any owner";
                return 0;
            }
            if (owners[uint32_t(owner)].count(v)) {
                *error = "line " + std::to_string(number) + ": slot given twice";
                return 0;
            }
            current = &owners[uint32_t(owner)][v];
        } else if (!current) {
            *error = "line " + std::to_string(number) + ": code outside a slot";
            return 0;
        } else if (!current->line(text, number, error)) {
            return 0;
        }
    }
    // Without a declared count the table reaches the highest owner: owners 0 and 5 give 6 entries,
    // a table of 12 bytes.
    const uint32_t count = has_declared     ? declared
                           : owners.empty() ? 0
                                            : owners.rbegin()->first + 1;
    if (!owners.empty() && owners.rbegin()->first >= count) {
        *error = "an owner lies outside the owner table";
        return 0;
    }
    // Entries stay 0xFF 0xFF for owners that the source does not give.
    std::vector<uint8_t> block(size_t(count) * 2, 0xFF);
    for (auto &[k, slots] : owners) {
        // Headers start at even offsets, so an odd-sized script before one is followed by a 0xFF
        // byte.
        if (block.size() & 1) block.push_back(0xFF);
        const size_t header = block.size();
        block[k * 2] = uint8_t(header);
        block[k * 2 + 1] = uint8_t(header >> 8);
        block.resize(header + AI_SLOT_COUNT * 2, 0xFF);
        // The maps are ordered, so scripts are laid out by slot number whatever their order in the
        // source.
        for (auto &[s, script] : slots) {
            if (!script.finish(error)) return 0;
            // Slot offsets count from the header, not from the block: an owner's first script is
            // at AI_SLOT_COUNT * 2.
            const size_t at = block.size() - header;
            block[header + s * 2] = uint8_t(at);
            block[header + s * 2 + 1] = uint8_t(at >> 8);
            block.insert(block.end(), script.code.begin(), script.code.end());
        }
        // Checked after each owner. Offsets shortened to 16 bits in a block past the limit never
        // get out, because the assembly fails here.
        if (block.size() > 0xFFFF) {
            *error = "the container passes 64 KB";
            return 0;
        }
    }
    if (with_fill && fill_byte >= 0) {
        // The fill only lengthens the block; cutting it to size would lose code.
        if (block.size() > fill_size) {
            *error = "the container is longer than its fill size " + std::to_string(fill_size);
            return 0;
        }
        block.resize(fill_size, uint8_t(fill_byte));
    }
    *out = block;
    return 1;
}

namespace {

// The readable form of a script. `whole`: every byte of the `size` is the script's (it runs
// to the next script), so nothing stops at an end and what follows the last whole
// instruction is shown raw; otherwise the script stops at the last end past every target.
// Instruction starts and jump targets of a script; returns the end of its last whole
// instruction (with `whole` clear, of the last end past every target).
size_t scan_script(const uint8_t *s, size_t size, bool whole, std::set<size_t> *starts_out,
                   std::set<size_t> *targets_out) {
    std::set<size_t> &starts = *starts_out, &targets = *targets_out;
    size_t pc = 0, last = 0;
    while (pc < size) {
        starts.insert(pc);
        const uint8_t op = s[pc];
        const mnemonic *m = by_code(op);
        // A code without a name counts as one byte, the same length that a "byte" line assembles
        // to.
        size_t next = pc + 1;
        if (m) {
            switch (m->kind) {
            case ADDR:
            case IMM16:
                next += 2;
                break;
            case IMM8:
                next += 1;
                break;
            case IMM24:
                next += 3;
                break;
            case TARGET:
                next += 2;
                // The operand is read only if both of its bytes lie within the block.
                if (next <= size) targets.insert(size_t(s[pc + 1] | s[pc + 2] << 8));
                break;
            case TEXT:
                next = text_end(s, size, pc + 1);
                break;
            case DEBUG: {
                next = pc + 2;
                while (next < size && s[next])
                    next++;
                next = next < size ? next + 1 : 0;
                break;
            }
            default:
                break;
            }
        }
        // An instruction that runs past the block ends the scan with `last` still at its start,
        // though `starts` already holds it.
        if (next == 0 || next > size) break;
        pc = next;
        last = pc;
        // An end closes the script only if no jump seen so far goes to or past the next byte. With
        // a jz to 10 and an end at 3, pc becomes 4 and the scan goes on, as code at 10 is still to
        // come.
        const size_t furthest = targets.empty() ? 0 : *targets.rbegin();
        if (!whole && op == AI_END && furthest < pc) break;
    }
    return last;
}

size_t script_length(const uint8_t *s, size_t size) {
    std::set<size_t> starts, targets;
    return scan_script(s, size, false, &starts, &targets);
}

std::string disassemble_script(const uint8_t *s, size_t size, bool whole) {
    std::set<size_t> starts, targets;
    // The scan must come first: a label is printed before its instruction, even when the jump to
    // it comes later.
    const size_t last = scan_script(s, size, whole, &starts, &targets);
    std::string out;
    size_t pc = 0;
    while (pc < last) {
        if (targets.count(pc)) out += "L" + std::to_string(pc) + ":\n";
        const uint8_t op = s[pc];
        const mnemonic *m = by_code(op);
        out += "  ";
        if (!m) {
            out += "byte " + hex(op, 2) + "\n";
            pc++;
            continue;
        }
        out += m->name;
        switch (m->kind) {
        case ADDR:
        case IMM16:
            out += " " + hex(uint32_t(s[pc + 1] | s[pc + 2] << 8), 4);
            pc += 3;
            break;
        case IMM8:
            out += " " + std::to_string(s[pc + 1]);
            pc += 2;
            break;
        case IMM24:
            out += " " + hex(uint32_t(s[pc + 1] | s[pc + 2] << 8 | s[pc + 3] << 16), 6);
            pc += 4;
            break;
        case TARGET: {
            const size_t t = size_t(s[pc + 1] | s[pc + 2] << 8);
            // A label is used only where one gets printed, at a whole instruction before `last`. A
            // target inside an instruction or beyond the code stays a number, which assembles to
            // the same two bytes.
            out +=
                " " + (starts.count(t) && t < last ? "L" + std::to_string(t) : hex(uint32_t(t), 4));
            pc += 3;
            break;
        }
        case TEXT: {
            const size_t end = text_end(s, size, pc + 1);
            // Leaves out the opcode and the end mark: with pc 10 and end 15, the text is the 3
            // bytes from 11 to 13.
            out += " " + quote(text_decode(s + pc + 1, end - pc - 2));
            pc = end;
            break;
        }
        case DEBUG: {
            size_t e = pc + 2;
            // No bound is needed, as the scan counts this instruction as whole only after finding
            // its zero byte.
            while (s[e])
                e++;
            out += " " + std::to_string(s[pc + 1]) + " " +
                   quote(std::string(reinterpret_cast<const char *>(s + pc + 2), e - pc - 2));
            pc = e + 1;
            break;
        }
        default:
            pc++;
            break;
        }
        out += "\n";
    }
    // Bytes of an instruction cut off by the block's end are shown raw.
    for (; pc < (whole ? size : last); pc++)
        out += "  byte " + hex(s[pc], 2) + "\n";
    return out;
}

} // namespace

std::string ai_disassemble_script(const uint8_t *s, size_t size) {
    return disassemble_script(s, size, false);
}

int ai_disassemble(const uint8_t *block, size_t size, std::string *out, std::string *error) {
    const byte_reader r(block, size);
    // The owner table ends where the first owner header begins, or at a word that could be no
    // header's offset (one inside the table read so far: the fill after a table of owners
    // without scripts).
    size_t first = size;
    for (size_t i = 0; i + 1 < first && i + 1 < size; i += 2) {
        const uint32_t at = r.u16_at(i);
        // The table shrinks as headers turn up. If the first word is 6, `first` becomes 6 and only
        // the words at 2 and 4 are still read, which gives 3 owners. Clearing the low bit keeps
        // the table a whole number of words.
        if (at != AI_NO_SCRIPT) first = std::min(first, std::max(size_t(at & ~1u), i));
    }
    if (first > size) {
        *error = "no owner table";
        return 0;
    }
    const size_t owners = first / 2;
    // Every header and script start bounds the script before it: a script runs to the next.
    std::set<size_t> bounds = {size}, script_starts;
    for (size_t k = 0; k < owners; k++) {
        if (r.u16_at(k * 2) == AI_NO_SCRIPT) continue;
        const size_t header = r.u16_at(k * 2) & ~1u;
        // The whole header has to fit, since the loop below reads all its slot offsets.
        if (header + AI_SLOT_COUNT * 2 > size) {
            *error = "owner " + std::to_string(k) + "'s header lies outside the block";
            return 0;
        }
        bounds.insert(header);
        for (int32_t slot = 0; slot < AI_SLOT_COUNT; slot++) {
            const uint32_t offset = r.u16_at(header + size_t(slot) * 2);
            if (offset != AI_NO_SCRIPT && header + offset < size) {
                bounds.insert(header + offset);
                script_starts.insert(header + offset);
            }
        }
    }
    // The block may hold more than the container (a scene's AI block is the container and a
    // fill): the last script ends at its last end past every target, and when the bytes after
    // it are all one value, they are the fill.
    // An empty container (no owner has scripts) is all fill after its table.
    const size_t last_start = bounds.size() > 1 ? *std::prev(bounds.end(), 2) : size;
    const size_t end = script_starts.count(last_start)
                           ? last_start + script_length(block + last_start, size - last_start)
                       : last_start < size ? last_start + AI_SLOT_COUNT * 2
                                           : owners * 2;
    size_t fill_at = size;
    // Only a tail of one repeated value is split off as fill; a mixed tail stays with the last
    // script and is printed there.
    if (end < size &&
        std::all_of(block + end, block + size, [&](uint8_t b) { return b == block[end]; })) {
        fill_at = end;
        // The new bound stops the last script before the fill.
        bounds.insert(end);
    }
    // The count is written out so that owners without scripts at the table's end survive
    // reassembly.
    std::string text = "owners " + std::to_string(owners) + "\n";
    for (size_t k = 0; k < owners; k++) {
        if (r.u16_at(k * 2) == AI_NO_SCRIPT) continue;
        const size_t header = r.u16_at(k * 2) & ~1u;
        text += "owner " + std::to_string(k) + "\n";
        for (int32_t slot = 0; slot < AI_SLOT_COUNT; slot++) {
            const uint32_t offset = r.u16_at(header + size_t(slot) * 2);
            if (offset == AI_NO_SCRIPT || header + offset >= size) continue;
            const size_t at = header + offset;
            text += "slot " + std::to_string(slot) + "\n";
            // The next higher bound ends the script. A padding byte before the next header is thus
            // printed with the script, which then has an even size and gets no second padding.
            text += disassemble_script(block + at, *bounds.upper_bound(at) - at, true);
        }
    }
    if (fill_at < size)
        text += "fill " + hex(block[fill_at], 2) + " " + std::to_string(size) + "\n";
    // A layout the assembler does not write (shared or reordered scripts, gaps, odd
    // headers) would come back different: say so rather than print a form that lies.
    std::vector<uint8_t> again;
    std::string why;
    if (!ai_assemble(text, &again, &why, 1) || again.size() != size ||
        memcmp(again.data(), block, size) != 0) {
        // Counts the matching bytes to find the first difference; when the text did not assemble,
        // `again` is empty and the message gives byte 0.
        size_t differ = 0;
        while (differ < size && differ < again.size() && again[differ] == block[differ])
            differ++;
        *error = "the container's layout does not assemble back byte for byte (from byte " +
                 std::to_string(differ) + ")";
        return 0;
    }
    *out = text;
    return 1;
}
