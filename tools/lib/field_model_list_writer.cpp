// Writes a field's model list with the byte cursor.
#include "field_model_list_writer.h"

#include <cstdio>

#include "bytes/bytes.h"

namespace {

bool text(byte_writer &w, const std::string &s, std::string *error, const char *what) {
    if (s.size() > 0xFFFF) {
        if (error) *error = std::string(what) + " is too long";
        return false;
    }
    w.u16(uint16_t(s.size()));
    w.bytes(s.data(), s.size());
    return true;
}

void fixed(byte_writer &w, const std::string &s, size_t n) {
    for (size_t i = 0; i < n; i++)
        w.u8(i < s.size() ? uint8_t(s[i]) : 0);
}

} // namespace

int field_model_list_write(const field_model_list_input &in, int loose, std::vector<uint8_t> *out,
                           std::string *error) {
    out->clear();
    byte_writer w(out);
    w.u16(in.reserved);
    w.u16(uint16_t(in.models.size()));
    w.u16(in.value);
    for (const field_model_list_model &m : in.models) {
        if (!text(w, m.name, error, "model name")) return 0;
        w.u16(uint16_t(m.value));
        if (loose) {
            if (!text(w, m.skeleton, error, "skeleton path")) return 0;
        } else {
            if (m.skeleton.size() > 8) {
                if (error) *error = "skeleton name \"" + m.skeleton + "\" is over 8 characters";
                return 0;
            }
            fixed(w, m.skeleton, 8);
        }
        fixed(w, m.scale, 4);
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

