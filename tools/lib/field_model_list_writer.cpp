// Writes a field's model list with the byte cursor.
#include "field_model_list_writer.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "bytes/bytes.h"

namespace {

// Writes a u16 length and then the bytes, with no terminator. The size is checked before anything
// is written, since a longer string would have its length wrap: 65537 bytes would be stored as a
// length of 1. `what` names the field in the message.
bool text(byte_writer &w, const std::string &s, std::string *error, const char *what) {
    if (s.size() > 0xFFFF) {
        if (error) *error = std::string(what) + " is too long";
        return false;
    }
    w.u16(uint16_t(s.size()));
    w.bytes(s.data(), s.size());
    return true;
}

// Writes exactly n bytes. A shorter string is filled up with zeros and a longer one is cut without
// an error, so a caller that must not lose characters checks the size first. "ab" with n = 4 gives
// 61 62 00 00.
void fixed(byte_writer &w, const std::string &s, size_t n) {
    for (size_t i = 0; i < n; i++)
        w.u8(i < s.size() ? uint8_t(s[i]) : 0);
}

} // namespace

// A failed return leaves in `out` the bytes written up to that point, so use them only after a 1.
int field_model_list_write(const field_model_list_input &in, int loose, std::vector<uint8_t> *out,
                           std::string *error) {
    out->clear();
    byte_writer w(out);
    w.u16(in.reserved);
    w.u16(uint16_t(in.models.size()));
    w.u16(in.value);
    for (const field_model_list_model &m : in.models) {
        if (!text(w, m.name, error, "model name")) return 0;
        // The cast keeps the bit pattern: -1 goes out as 0xFFFF and comes back as -1 through i16
        // in the reader.
        w.u16(uint16_t(m.value));
        if (loose) {
            if (!text(w, m.skeleton, error, "skeleton path")) return 0;
        } else {
            // Without this check fixed() would cut the name silently. Exactly 8 characters pass
            // and leave no zero at the end, which read_fixed accepts.
            if (m.skeleton.size() > 8) {
                if (error) *error = "skeleton name \"" + m.skeleton + "\" is over 8 characters";
                return 0;
            }
            fixed(w, m.skeleton, 8);
        }
        fixed(w, m.scale, 4);
        // The count stands before the lights, although the animations themselves follow the
        // ambient colour. The reader has to hold it until then.
        w.u16(uint16_t(m.anims.size()));
        for (int l = 0; l < 3; l++) {
            w.bytes(m.light_colour[l], 3);
            for (int i = 0; i < 3; i++)
                w.u16(uint16_t(m.light_dir[l][i]));
        }
        w.bytes(m.ambient, 3);
        for (const field_model_list_anim &a : m.anims) {
            if (!text(w, a.name, error, "animation name")) return 0;
            w.u16(a.speed_factor);
        }
    }
    return w.ok() ? 1 : 0;
}

namespace {

// The byte reader and the text parser both apply these limits. Their messages spell out 16 and 64
// as text, so change them together.
constexpr size_t MAX_MODELS = 16, MAX_ANIMS = 64;

// A short read gives an empty string, just as a stored length of 0 does. The caller tells them
// apart by r.ok().
std::string read_text(byte_reader &r) {
    const uint16_t n = r.u16();
    std::string s(n, '\0');
    if (!r.bytes(s.data(), n)) return {};
    return s;
}

// Cuts the n bytes at the first zero. A string that fills the whole field has no zero and is kept
// at n characters.
std::string read_fixed(byte_reader &r, size_t n) {
    std::string s(n, '\0');
    if (!r.bytes(s.data(), n)) return {};
    s.resize(s.find('\0') == std::string::npos ? n : s.find('\0'));
    return s;
}

// Undoes what `word` does in field_model_list_text. The parser splits on white space, so a truly
// empty word would vanish and shift the words after it.
std::string unword(const std::string &s) {
    return s == "\"\"" ? std::string() : s;
}

} // namespace

int field_model_list_read(const uint8_t *data, size_t size, int loose, field_model_list_input *out,
                          std::string *error) {
    *out = {};
    // A null pointer is read as zero bytes, whatever `size` says.
    byte_reader r(data, data ? size : 0);
    out->reserved = r.u16();
    const uint16_t count = r.u16();
    out->value = r.u16();
    // The count is judged only if the header was really read; otherwise the check at the end
    // reports the short list.
    if (r.ok() && count > MAX_MODELS) {
        if (error) *error = std::to_string(count) + " models, more than 16";
        return 0;
    }
    // Reading stops at the first short read. The model being read is still added to the list, but
    // the function then returns 0.
    for (uint16_t k = 0; k < count && r.ok(); k++) {
        field_model_list_model m;
        m.name = read_text(r);
        m.value = r.i16();
        m.skeleton = loose ? read_text(r) : read_fixed(r, 8);
        m.scale = read_fixed(r, 4);
        const uint16_t anims = r.u16();
        for (int l = 0; l < 3; l++) {
            r.bytes(m.light_colour[l], 3);
            for (int i = 0; i < 3; i++)
                m.light_dir[l][i] = r.i16();
        }
        r.bytes(m.ambient, 3);
        // Checked before the loop, so an excessive count adds no animations. The message counts
        // models from 0.
        if (r.ok() && anims > MAX_ANIMS) {
            if (error) *error = "model " + std::to_string(k) + " has more than 64 animations";
            return 0;
        }
        for (uint16_t a = 0; a < anims && r.ok(); a++) {
            field_model_list_anim an;
            an.name = read_text(r);
            an.speed_factor = r.u16();
            m.anims.push_back(an);
        }
        out->models.push_back(m);
    }
    if (!r.ok()) {
        if (error) *error = "the list is cut short";
        return 0;
    }
    return 1;
}

std::string field_model_list_text(const field_model_list_input &in) {
    std::string t = "list " + std::to_string(in.reserved) + " " + std::to_string(in.value) + "\n";
    auto word = [](const std::string &s) { return s.empty() ? std::string("\"\"") : s; };
    for (const field_model_list_model &m : in.models) {
        t += "model " + word(m.name) + " " + std::to_string(m.value) + " " + word(m.skeleton) +
             " " + word(m.scale) + "\n";
        // The numbers are bytes, which to_string takes as int, so 255 prints as "255" and not as a
        // character.
        for (int l = 0; l < 3; l++) {
            t += "  light";
            for (int i = 0; i < 3; i++)
                t += " " + std::to_string(m.light_colour[l][i]);
            for (int i = 0; i < 3; i++)
                t += " " + std::to_string(m.light_dir[l][i]);
            t += "\n";
        }
        t += "  ambient " + std::to_string(m.ambient[0]) + " " + std::to_string(m.ambient[1]) +
             " " + std::to_string(m.ambient[2]) + "\n";
        for (const field_model_list_anim &a : m.anims)
            t += "  anim " + word(a.name) + " " + std::to_string(a.speed_factor) + "\n";
    }
    return t;
}

// Records act on the latest model, out->models.back(), so their order matters. A failure leaves
// the records parsed so far in `out`.
int field_model_list_parse_text(const std::string &text, field_model_list_input *out,
                                std::string *error) {
    *out = {};
    std::istringstream lines(text);
    std::string line;
    // `number` counts blank and comment lines too, so messages match the text's own lines.
    // `lights` is the slot the next light record fills.
    int number = 0, lights = 0;
    auto fail = [&](const std::string &why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return 0;
    };
    // Base 0 accepts decimal, 0x hex and octal with a leading 0: "0x10" is 16 and "010" is 8.
    // Trailing characters fail on *end, and a number too big for long is clamped by strtol to a
    // limit outside the ranges used here.
    auto value = [&](const std::string &s, long low, long high, long *v) {
        char *end = nullptr;
        *v = strtol(s.c_str(), &end, 0);
        return !s.empty() && *end == '\0' && *v >= low && *v <= high;
    };
    while (std::getline(lines, line)) {
        number++;
        // The rest of the line goes from the first '#', even when it stands inside a word.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string s; in >> s;)
            w.push_back(s);
        if (w.empty()) continue;
        long v[6];
        if (w[0] == "list") {
            if (w.size() != 3 || !value(w[1], 0, 65535, &v[0]) || !value(w[2], 0, 65535, &v[1]))
                return fail("list takes RESERVED VALUE");
            out->reserved = uint16_t(v[0]);
            out->value = uint16_t(v[1]);
        } else if (w[0] == "model") {
            if (w.size() != 5 || !value(w[2], -32768, 32767, &v[0]))
                return fail("model takes NAME VALUE SKELETON SCALE");
            if (out->models.size() >= MAX_MODELS) return fail("more than 16 models");
            field_model_list_model m;
            m.name = unword(w[1]);
            m.value = int16_t(v[0]);
            m.skeleton = unword(w[3]);
            m.scale = unword(w[4]);
            out->models.push_back(m);
            lights = 0;
        } else if (out->models.empty()) {
            // This branch stands ahead of the remaining records so that models.back() is never
            // called on an empty list. An unknown word before the first model gets this message
            // too.
            return fail(w[0] + " before any model");
        } else if (w[0] == "light") {
            if (lights >= 3) return fail("a model has three lights");
            if (w.size() != 7) return fail("light takes R G B X Y Z");
            field_model_list_model &m = out->models.back();
            // The first three numbers are colours and the last three directions, hence the two
            // ranges. All six are checked before one is stored.
            for (int i = 0; i < 6; i++)
                if (!value(w[size_t(i) + 1], i < 3 ? 0 : -32768, i < 3 ? 255 : 32767, &v[i]))
                    return fail("light takes R G B (0-255) X Y Z (16-bit)");
            for (int i = 0; i < 3; i++) {
                m.light_colour[lights][i] = uint8_t(v[i]);
                m.light_dir[lights][i] = int16_t(v[i + 3]);
            }
            lights++;
        } else if (w[0] == "ambient") {
            if (w.size() != 4) return fail("ambient takes R G B");
            for (int i = 0; i < 3; i++) {
                if (!value(w[size_t(i) + 1], 0, 255, &v[i])) return fail("ambient takes R G B");
                out->models.back().ambient[i] = uint8_t(v[i]);
            }
        } else if (w[0] == "anim") {
            if (w.size() != 3 || !value(w[2], 0, 65535, &v[0]))
                return fail("anim takes NAME SPEED_FACTOR");
            if (out->models.back().anims.size() >= MAX_ANIMS)
                return fail("more than 64 animations");
            out->models.back().anims.push_back({unword(w[1]), uint16_t(v[0])});
        } else {
            return fail("unknown record " + w[0]);
        }
    }
    return 1;
}
