// The camera file writer and reader, and the script assembler.
#include "camdat_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include "battle/scene/camera_ops.h"
#include "bytes/bytes.h"

namespace {

// The address given to file offset 0. The tables store addresses, so offset 16 is written as
// 0x801A0010 and read back by subtracting this.
constexpr uint32_t BASE = 0x801A0000u;
// Written in place of an empty script. Without a byte of its own, such a script would start where
// the next one does, and read_camdat would return the next one's bytes for it.
const std::vector<uint8_t> HOLD = {0xFF};

const std::vector<uint8_t> &or_hold(const std::vector<uint8_t> &s) {
    return s.empty() ? HOLD : s;
}

std::string trim(const std::string &s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool number(const std::string &t, long *v) {
    if (t.empty()) return false;
    char *end = nullptr;
    *v = strtol(t.c_str(), &end, 0);
    return end && !*end;
}

} // namespace

// The layout is four table addresses, the eye and focus tables with three 4-byte entries per
// camera, two tables of three entries for file.second, then the scripts. With two cameras the
// tables start at 16, 40, 64 and 76, and the scripts at 88.
std::vector<uint8_t> write_camdat(const camdat_file &file) {
    const size_t n = file.cameras.size();
    const size_t eye_table = 16, focus_table = eye_table + 12 * n;
    const size_t second_eye = focus_table + 12 * n, second_focus = second_eye + 12;
    std::vector<uint8_t> out;
    byte_writer w(&out);
    w.u32(uint32_t(BASE + eye_table));
    w.u32(uint32_t(BASE + focus_table));
    w.u32(uint32_t(BASE + second_eye));
    w.u32(uint32_t(BASE + second_focus));
    // Reserves the tables now, so that out.size() is the offset of the first script.
    w.skip(second_focus + 12 - 16);
    // Appends a script, then fills in its table entry. The offset has to be taken before the bytes
    // go in, since out.size() moves with them.
    auto put = [&](size_t table_at, const std::vector<uint8_t> &script) {
        const size_t at = out.size();
        w.seek(at);
        w.bytes(or_hold(script).data(), or_hold(script).size());
        w.u32_at(table_at, uint32_t(BASE + at));
    };
    for (size_t c = 0; c < n; c++)
        for (int ch = 0; ch < 3; ch++) {
            put(eye_table + 4 * (3 * c + ch), file.cameras[c].eye[ch]);
            put(focus_table + 4 * (3 * c + ch), file.cameras[c].focus[ch]);
        }
    for (int ch = 0; ch < 3; ch++) {
        put(second_eye + 4 * ch, file.second.eye[ch]);
        put(second_focus + 4 * ch, file.second.focus[ch]);
    }
    return out;
}

// The format stores neither a camera count nor script lengths. The count comes from the distance
// between tables and a script's length from the next known start, so all addresses are collected
// and checked before any script is copied.
int read_camdat(const uint8_t *data, size_t size, camdat_file *out, std::string *error) {
    *out = camdat_file{};
    byte_reader in(data, size);
    size_t table[4];
    for (size_t &t : table) {
        const uint32_t a = in.u32();
        if (!in.ok() || a < BASE + 16 || a - BASE > size) {
            *error = "a table address lies outside the file";
            return 0;
        }
        t = a - BASE;
    }
    auto table_end = [&](size_t t) {
        size_t end = size;
        for (size_t k : table)
            if (k > t && k < end) end = k;
        return end;
    };
    // Every script address, so that each script runs to the next.
    std::set<size_t> starts;
    auto address_at = [&](size_t at, size_t *script) {
        const uint32_t a = in.u32_at(at);
        // Strictly below size, since a script needs at least one byte; the table addresses above
        // may equal it.
        if (a < BASE + 16 || a - BASE >= size) return false;
        *script = a - BASE;
        return true;
    };
    // One camera takes twelve bytes in each table: tables at 16, 40 and 64 give 24 / 12 = 2 for
    // both. The smaller count is used so that each camera has both eye and focus entries.
    const size_t cameras =
        std::min((table_end(table[0]) - table[0]) / 12, (table_end(table[1]) - table[1]) / 12);
    for (int t = 0; t < 4; t++) {
        const size_t count = t < 2 ? cameras * 3 : 3;
        if (table[t] + 4 * count > size) {
            *error = "a table runs past the end of the file";
            return 0;
        }
        for (size_t e = 0; e < count; e++) {
            size_t s;
            if (!address_at(table[t] + 4 * e, &s)) {
                *error = "a script address lies outside the file";
                return 0;
            }
            starts.insert(s);
        }
    }
    // Table starts also end a script, in case one lies in front of a table.
    for (size_t t : table)
        starts.insert(t);
    auto script = [&](size_t at) {
        size_t s = 0;
        address_at(at, &s);
        // upper_bound passes over s itself, so entries that share an address get the same bytes.
        // With starts 88, 89 and 95, the script at 88 is one byte long; the last script runs to
        // the end of the file.
        auto next = starts.upper_bound(s);
        const size_t end = next == starts.end() ? size : *next;
        return std::vector<uint8_t>(data + s, data + end);
    };
    out->cameras.resize(cameras);
    for (size_t c = 0; c < cameras; c++)
        for (int ch = 0; ch < 3; ch++) {
            out->cameras[c].eye[ch] = script(table[0] + 4 * (3 * c + ch));
            out->cameras[c].focus[ch] = script(table[1] + 4 * (3 * c + ch));
        }
    for (int ch = 0; ch < 3; ch++) {
        out->second.eye[ch] = script(table[2] + 4 * ch);
        out->second.focus[ch] = script(table[3] + 4 * ch);
    }
    return 1;
}

// Commands end at a semicolon or a newline, and so does a # comment here: in "# a; b" the b is
// still assembled. On failure out keeps the bytes produced so far.
int camscript_assemble(const std::string &source, int focus, std::vector<uint8_t> *out,
                       std::string *error) {
    out->clear();
    std::string text = source;
    std::replace(text.begin(), text.end(), '\n', ';');
    std::stringstream commands(text);
    std::string command;
    while (std::getline(commands, command, ';')) {
        const size_t hash = command.find('#');
        if (hash != std::string::npos) command.resize(hash);
        std::stringstream words(trim(command));
        std::string name;
        if (!(words >> name)) continue;
        std::vector<long> args;
        std::string word;
        while (words >> word) {
            long v;
            if (!number(word, &v)) {
                *error = "\"" + word + "\" is not a number";
                return 0;
            }
            args.push_back(v);
        }
        // Raw bytes let the disassembler's output for unknown codes and cut-off commands be
        // assembled again.
        if (name == "byte") {
            if (args.size() != 1 || args[0] < 0 || args[0] > 255) {
                *error = "byte takes one value 0-255";
                return 0;
            }
            out->push_back(uint8_t(args[0]));
            continue;
        }
        const camera_op *op = camera_find_op_named(focus, name.c_str());
        if (!op) {
            *error = "no " + std::string(focus ? "focus" : "eye") + " command \"" + name + "\"";
            return 0;
        }
        if (args.size() != strlen(op->operands)) {
            *error = name + " takes " + std::to_string(strlen(op->operands)) + " operands";
            return 0;
        }
        out->push_back(op->code);
        for (size_t i = 0; i < args.size(); i++) {
            const char kind = op->operands[i];
            const long v = args[i];
            // Kinds 'w' and 'b' may be written signed or unsigned: as a word, -1 and 65535 both
            // give ff ff. Other kinds take 0 to 255.
            const bool fits = kind == 'w'   ? v >= -32768 && v <= 65535
                              : kind == 'b' ? v >= -128 && v <= 255
                                            : v >= 0 && v <= 255;
            if (!fits) {
                *error = name + ": " + std::to_string(v) + " does not fit";
                return 0;
            }
            if (kind == 'w') {
                out->push_back(uint8_t(v));
                out->push_back(uint8_t(v >> 8));
            } else {
                out->push_back(uint8_t(v));
            }
        }
    }
    return 1;
}

std::string camscript_disassemble(const uint8_t *script, size_t size, int focus) {
    std::string text;
    size_t pos = 0;
    while (pos < size) {
        if (!text.empty()) text += "; ";
        const camera_op *op = camera_find_op(focus, script[pos]);
        // A code without a command, or one whose operands would run past the end, goes out as a
        // single byte and decoding resumes at the next, so the loop advances each time.
        if (!op || pos + 1 + size_t(camera_operand_bytes(op)) > size) {
            text += "byte " + std::to_string(script[pos++]);
            continue;
        }
        text += op->name;
        pos++;
        for (const char *k = op->operands; *k; k++) {
            long v;
            if (*k == 'w') {
                // Read as signed, so ff ff prints as -1, which the assembler turns back into the
                // same two bytes.
                v = int16_t(le16(script + pos));
                pos += 2;
            } else {
                v = *k == 'b' ? long(int8_t(script[pos])) : long(script[pos]);
                pos++;
            }
            text += " " + std::to_string(v);
        }
    }
    return text;
}

// Camera and second lines choose where the following scripts go. A channel that the source leaves
// out stays empty, and one given twice keeps the later script, because camscript_assemble clears
// its output first.
int camdat_assemble(const std::string &source, camdat_file *out, std::string *error) {
    *out = camdat_file{};
    std::stringstream lines(source);
    std::string line;
    // Points into out->cameras, whose elements may move when it grows, so it is set again after
    // each emplace_back.
    camdat_camera *current = nullptr;
    int number_of_line = 0;
    auto fail = [&](const std::string &what) {
        *error = "line " + std::to_string(number_of_line) + ": " + what;
        return 0;
    };
    while (std::getline(lines, line)) {
        // Counted before blank lines are skipped, so that messages give the position in the
        // source.
        number_of_line++;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        line = trim(line);
        if (line.empty()) continue;
        std::stringstream words(line);
        std::string head;
        words >> head;
        if (head == "camera") {
            long n;
            std::string t;
            words >> t;
            if (!number(t, &n) || n != long(out->cameras.size()))
                return fail("cameras are numbered from 0 in order");
            out->cameras.emplace_back();
            current = &out->cameras.back();
            continue;
        }
        if (head == "second") {
            current = &out->second;
            continue;
        }
        if (head != "eye" && head != "focus") return fail("\"" + head + "\" is no item");
        if (!current) return fail("a script before any camera");
        // The channel is the text between the head word and the colon, so "eye 2: ..." gives 2.
        // The space after the head is needed, because head is split off at white space.
        const size_t colon = line.find(':');
        long channel;
        if (colon == std::string::npos ||
            !number(trim(line.substr(head.size(), colon - head.size())), &channel) || channel < 0 ||
            channel > 2)
            return fail("a script needs a channel 0-2 and a colon");
        const int focus = head == "focus";
        std::vector<uint8_t> &script = focus ? current->focus[channel] : current->eye[channel];
        std::string why;
        if (!camscript_assemble(line.substr(colon + 1), focus, &script, &why)) return fail(why);
    }
    return 1;
}

// Writes the form that camdat_assemble reads, with cameras numbered from 0 in order as it demands.
// An empty script leaves nothing after its colon and reads back as empty.
std::string camdat_disassemble(const camdat_file &file) {
    std::string text;
    auto scripts = [&](const camdat_camera &c) {
        for (int ch = 0; ch < 3; ch++)
            text += "eye " + std::to_string(ch) + ": " +
                    camscript_disassemble(c.eye[ch].data(), c.eye[ch].size(), 0) + "\n";
        for (int ch = 0; ch < 3; ch++)
            text += "focus " + std::to_string(ch) + ": " +
                    camscript_disassemble(c.focus[ch].data(), c.focus[ch].size(), 1) + "\n";
    };
    for (size_t c = 0; c < file.cameras.size(); c++) {
        text += "camera " + std::to_string(c) + "\n";
        scripts(file.cameras[c]);
    }
    text += "second\n";
    scripts(file.second);
    return text;
}
