#include "scene_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "char_code.h"
#include "gzip_writer.h"
#include "tool_text.h"
#include "zlib.h"

namespace {

// Byte offsets of the scene's parts.
constexpr size_t AT_SETUP = 8, AT_CAMERA = 88, AT_FORMATIONS = 280, AT_ENEMIES = 664;
constexpr size_t AT_ATTACKS = 1216, AT_ATTACK_IDS = 2112, AT_NAMES = 2176;
constexpr size_t AT_FORMATION_AI = 3200, AT_ENEMY_AI = 3712;
constexpr size_t ENEMY_SIZE = 184, FORMATION_AI_SIZE = 512, ENEMY_AI_SIZE = 4096;

void put16(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}
uint32_t get16(const std::vector<uint8_t> &b, size_t at) {
    return uint32_t(b[at] | b[at + 1] << 8);
}
uint32_t get32(const std::vector<uint8_t> &b, size_t at) {
    return get16(b, at) | get16(b, at + 2) << 16;
}

// A name in the character code, 0xFF ended, in `size` bytes (the rest 0xFF).
int put_name(std::vector<uint8_t> &b, size_t at, size_t size, const std::string &name,
             std::string *error) {
    memset(b.data() + at, 0xFF, size);
    if (name.size() >= size) {
        *error = "name \"" + name + "\" is too long";
        return 0;
    }
    for (size_t i = 0; i < name.size(); i++) {
        const int code = char_code_of(uint8_t(name[i]));
        if (code < 0) {
            *error = "name \"" + name + "\" has a character without a code";
            return 0;
        }
        b[at + i] = uint8_t(code);
    }
    return 1;
}

std::string get_name(const std::vector<uint8_t> &b, size_t at, size_t size) {
    std::string name;
    for (size_t i = 0; i < size && b[at + i] != 0xFF; i++) {
        const int c = char_code_char(b[at + i]);
        name += c >= 0x20 && c < 0x7F && c != '"' ? char(c) : '?';
    }
    return name;
}

// The text form's fields: a group with its index count, and each field's place.
enum field_kind { U8, U16, I16, U32, HEX, NAME };
struct field_desc {
    const char *group; // "enemy_ids" and the scripts have no index
    int indices;       // 0, 1 or 2
    const char *name;  // null for the group's only field
    size_t at;         // offset of index 0 (0, 0)
    size_t stride[2];
    int count[2];
    field_kind kind;
    int values; // values of the field (bytes of a hex or name field)
};

const field_desc fields[] = {
    {"enemy_ids", 0, nullptr, 0, {0, 0}, {1, 1}, U16, 3},
    {"formation", 1, "stage", AT_SETUP, {20, 0}, {4, 1}, U16, 1},
    {"formation", 1, "next_battle", AT_SETUP + 2, {20, 0}, {4, 1}, U16, 1},
    {"formation", 1, "escape_start", AT_SETUP + 4, {20, 0}, {4, 1}, U16, 1},
    {"formation", 1, "arena_battles", AT_SETUP + 8, {20, 0}, {4, 1}, U16, 4},
    {"formation", 1, "setup_flags", AT_SETUP + 16, {20, 0}, {4, 1}, U16, 1},
    {"formation", 1, "layout", AT_SETUP + 18, {20, 0}, {4, 1}, U8, 1},
    {"formation", 1, "scene_byte", AT_SETUP + 19, {20, 0}, {4, 1}, U8, 1},
    {"formation", 1, "camera", AT_CAMERA, {48, 0}, {4, 1}, HEX, 48},
    {"placement", 2, "enemy", AT_FORMATIONS, {96, 16}, {4, 6}, I16, 1},
    {"placement", 2, "position", AT_FORMATIONS + 2, {96, 16}, {4, 6}, I16, 3},
    {"placement", 2, "row", AT_FORMATIONS + 8, {96, 16}, {4, 6}, U8, 1},
    {"placement", 2, "cover", AT_FORMATIONS + 10, {96, 16}, {4, 6}, U16, 1},
    {"placement", 2, "flags", AT_FORMATIONS + 12, {96, 16}, {4, 6}, U32, 1},
    {"enemy", 1, "name", AT_ENEMIES, {ENEMY_SIZE, 0}, {3, 1}, NAME, 32},
    {"enemy", 1, "stats", AT_ENEMIES + 32, {ENEMY_SIZE, 0}, {3, 1}, U8, 8},
    {"enemy", 1, "elements", AT_ENEMIES + 40, {ENEMY_SIZE, 0}, {3, 1}, U8, 8},
    {"enemy", 1, "affinities", AT_ENEMIES + 48, {ENEMY_SIZE, 0}, {3, 1}, U8, 8},
    {"enemy", 1, "animations", AT_ENEMIES + 56, {ENEMY_SIZE, 0}, {3, 1}, U8, 16},
    {"enemy", 1, "actions", AT_ENEMIES + 72, {ENEMY_SIZE, 0}, {3, 1}, U16, 16},
    {"enemy", 1, "cameras", AT_ENEMIES + 104, {ENEMY_SIZE, 0}, {3, 1}, U16, 16},
    {"enemy", 1, "item_rates", AT_ENEMIES + 136, {ENEMY_SIZE, 0}, {3, 1}, U8, 4},
    {"enemy", 1, "item_codes", AT_ENEMIES + 140, {ENEMY_SIZE, 0}, {3, 1}, U16, 4},
    {"enemy", 1, "attacks", AT_ENEMIES + 148, {ENEMY_SIZE, 0}, {3, 1}, U16, 3},
    {"enemy", 1, "ai_flags", AT_ENEMIES + 154, {ENEMY_SIZE, 0}, {3, 1}, U16, 1},
    {"enemy", 1, "mp", AT_ENEMIES + 156, {ENEMY_SIZE, 0}, {3, 1}, U16, 1},
    {"enemy", 1, "ap", AT_ENEMIES + 158, {ENEMY_SIZE, 0}, {3, 1}, U16, 1},
    {"enemy", 1, "morph", AT_ENEMIES + 160, {ENEMY_SIZE, 0}, {3, 1}, U16, 1},
    {"enemy", 1, "resist_class", AT_ENEMIES + 162, {ENEMY_SIZE, 0}, {3, 1}, U8, 1},
    {"enemy", 1, "hp", AT_ENEMIES + 164, {ENEMY_SIZE, 0}, {3, 1}, U32, 1},
    {"enemy", 1, "exp", AT_ENEMIES + 168, {ENEMY_SIZE, 0}, {3, 1}, U32, 1},
    {"enemy", 1, "money", AT_ENEMIES + 172, {ENEMY_SIZE, 0}, {3, 1}, U32, 1},
    {"enemy", 1, "immunity", AT_ENEMIES + 176, {ENEMY_SIZE, 0}, {3, 1}, U32, 1},
    {"attack", 1, "id", AT_ATTACK_IDS, {2, 0}, {32, 1}, U16, 1},
    {"attack", 1, "record", AT_ATTACKS, {28, 0}, {32, 1}, HEX, 28},
    {"attack", 1, "name", AT_NAMES, {32, 0}, {32, 1}, NAME, 32},
    {"formation_ai", 0, nullptr, AT_FORMATION_AI, {0, 0}, {1, 1}, HEX, int(FORMATION_AI_SIZE)},
    {"enemy_ai", 0, nullptr, AT_ENEMY_AI, {0, 0}, {1, 1}, HEX, int(ENEMY_AI_SIZE)},
};

int width_of(field_kind kind) {
    return kind == U16 || kind == I16 ? 2 : kind == U32 ? 4 : 1;
}

void write_field(std::ostringstream &out, const field_desc &f, const std::vector<uint8_t> &b,
                 size_t at) {
    if (f.kind == NAME) {
        out << " \"" << get_name(b, at, size_t(f.values)) << "\"";
        return;
    }
    if (f.kind == HEX) {
        int n = f.values; // trailing zeros are left out
        while (n > 0 && b[at + size_t(n) - 1] == 0)
            n--;
        out << ' ';
        char hex[3];
        for (int i = 0; i < n; i++) {
            snprintf(hex, sizeof hex, "%02x", b[at + size_t(i)]);
            out << hex;
        }
        if (n == 0) out << '-';
        return;
    }
    for (int i = 0; i < f.values; i++) {
        const size_t p = at + size_t(i * width_of(f.kind));
        switch (f.kind) {
        case U8:
            out << ' ' << int(b[p]);
            break;
        case U16:
            out << ' ' << get16(b, p);
            break;
        case I16:
            out << ' ' << int16_t(get16(b, p));
            break;
        default:
            out << ' ' << get32(b, p);
            break;
        }
    }
}

int parse_number(const std::string &word, long min, long max, long *out) {
    char *end = nullptr;
    const long v = strtol(word.c_str(), &end, 0);
    if (word.empty() || *end || v < min || v > max) return 0;
    *out = v;
    return 1;
}

// One line's values into the field at `at`.
int read_field(const field_desc &f, const std::vector<std::string> &words, size_t first,
               const std::string &line, std::vector<uint8_t> &b, size_t at, std::string *error) {
    if (f.kind == NAME) {
        const size_t open = line.find('"'), close = line.rfind('"');
        if (open == std::string::npos || close == open) {
            *error = "a name goes in double quotes: " + line;
            return 0;
        }
        return put_name(b, at, size_t(f.values), line.substr(open + 1, close - open - 1), error);
    }
    if (f.kind == HEX) {
        if (words.size() != first + 1) {
            *error = "one hex string expected: " + line;
            return 0;
        }
        const std::string &hex = words[first];
        memset(b.data() + at, 0, size_t(f.values));
        if (hex == "-") return 1;
        if (hex.size() % 2 || hex.size() / 2 > size_t(f.values)) {
            *error = "hex string of odd length or too long: " + line;
            return 0;
        }
        for (size_t i = 0; i < hex.size(); i += 2) {
            long v;
            if (!parse_number("0x" + hex.substr(i, 2), 0, 255, &v)) {
                *error = "bad hex: " + line;
                return 0;
            }
            b[at + i / 2] = uint8_t(v);
        }
        return 1;
    }
    if (words.size() != first + size_t(f.values)) {
        *error = std::to_string(f.values) + " values expected: " + line;
        return 0;
    }
    const long min = f.kind == I16 ? -32768 : 0;
    const long max = f.kind == U8    ? 255
                     : f.kind == U16 ? 65535
                     : f.kind == I16 ? 32767
                                     : 0xFFFFFFFFL;
    for (int i = 0; i < f.values; i++) {
        long v;
        if (!parse_number(words[first + size_t(i)], min, max, &v)) {
            *error = "bad value " + words[first + size_t(i)] + ": " + line;
            return 0;
        }
        const size_t p = at + size_t(i * width_of(f.kind));
        if (f.kind == U8)
            b[p] = uint8_t(v);
        else if (f.kind == U32)
            put32(b, p, uint32_t(v));
        else
            put16(b, p, uint32_t(v));
    }
    return 1;
}

} // namespace

int scene_build(const scene_spec &s, std::vector<uint8_t> *out, std::string *error) {
    std::vector<uint8_t> b(SCENE_WRITER_SIZE, 0);
    for (int k = 0; k < 3; k++)
        put16(b, 2 * size_t(k), s.enemy_ids[k]);
    put16(b, 6, 0xFFFF);
    for (int f = 0; f < 4; f++) {
        const scene_formation_spec &fs = s.formations[f];
        const size_t at = AT_SETUP + 20 * size_t(f);
        put16(b, at, fs.stage_id);
        put16(b, at + 2, fs.next_battle);
        put16(b, at + 4, fs.escape_start);
        for (int i = 0; i < 4; i++)
            put16(b, at + 8 + 2 * size_t(i), fs.arena_battles[i]);
        put16(b, at + 16, fs.setup_flags);
        b[at + 18] = fs.layout_byte;
        b[at + 19] = fs.scene_byte;
        memcpy(b.data() + AT_CAMERA + 48 * size_t(f), fs.camera, 48);
        for (int p = 0; p < 6; p++) {
            const scene_placement_spec &ps = fs.placements[p];
            const size_t q = AT_FORMATIONS + 96 * size_t(f) + 16 * size_t(p);
            put16(b, q, uint16_t(ps.enemy_id));
            put16(b, q + 2, uint16_t(ps.x));
            put16(b, q + 4, uint16_t(ps.y));
            put16(b, q + 6, uint16_t(ps.z));
            b[q + 8] = ps.row;
            put16(b, q + 10, ps.cover);
            put32(b, q + 12, ps.flags);
        }
    }
    for (int k = 0; k < 3; k++) {
        const scene_enemy_spec &e = s.enemies[k];
        const size_t at = AT_ENEMIES + ENEMY_SIZE * size_t(k);
        if (!put_name(b, at, 32, e.name, error)) return 0;
        const uint8_t stats[8] = {e.level,  e.speed,   e.luck,         e.evade,
                                  e.attack, e.defense, e.magic_attack, e.magic_defense};
        memcpy(b.data() + at + 32, stats, 8);
        memcpy(b.data() + at + 40, e.elements, 8);
        memcpy(b.data() + at + 48, e.affinities, 8);
        memcpy(b.data() + at + 56, e.animations, 16);
        for (int i = 0; i < 16; i++) {
            put16(b, at + 72 + 2 * size_t(i), e.actions[i]);
            put16(b, at + 104 + 2 * size_t(i), e.cameras[i]);
        }
        memcpy(b.data() + at + 136, e.item_rates, 4);
        for (int i = 0; i < 4; i++)
            put16(b, at + 140 + 2 * size_t(i), e.item_codes[i]);
        for (int i = 0; i < 3; i++)
            put16(b, at + 148 + 2 * size_t(i), e.attack_ids[i]);
        put16(b, at + 154, e.ai_flags);
        put16(b, at + 156, e.mp);
        put16(b, at + 158, e.ap);
        put16(b, at + 160, e.morph_item);
        b[at + 162] = e.resist_class;
        put32(b, at + 164, e.hp);
        put32(b, at + 168, e.exp);
        put32(b, at + 172, e.money);
        put32(b, at + 176, e.immunity);
    }
    for (int a = 0; a < 32; a++) {
        const scene_attack_spec &as = s.attacks[a];
        memcpy(b.data() + AT_ATTACKS + 28 * size_t(a), as.record, 28);
        put16(b, AT_ATTACK_IDS + 2 * size_t(a), as.id);
        if (!put_name(b, AT_NAMES + 32 * size_t(a), 32, as.name, error)) return 0;
    }
    if (s.formation_ai.size() > FORMATION_AI_SIZE || s.enemy_ai.size() > ENEMY_AI_SIZE) {
        *error = "an AI script block is too long";
        return 0;
    }
    if (!s.formation_ai.empty())
        memcpy(b.data() + AT_FORMATION_AI, s.formation_ai.data(), s.formation_ai.size());
    if (!s.enemy_ai.empty()) memcpy(b.data() + AT_ENEMY_AI, s.enemy_ai.data(), s.enemy_ai.size());
    *out = std::move(b);
    return 1;
}

int scene_archive_pack(const std::vector<std::vector<uint8_t>> &scenes, std::vector<uint8_t> *out,
                       std::string *error) {
    std::vector<uint8_t> block(SCENE_WRITER_BLOCK, 0);
    size_t at = (4 * scenes.size() + 3) & ~size_t(3);
    if (scenes.empty()) at = 4;
    for (size_t i = 0; i < scenes.size(); i++) {
        const std::vector<uint8_t> member = gzip_pack(scenes[i].data(), scenes[i].size());
        if (at + member.size() > SCENE_WRITER_BLOCK) {
            *error = "the scenes do not fit in one block of 8192 bytes";
            return 0;
        }
        put32(block, 4 * i, uint32_t(at / 4));
        memcpy(block.data() + at, member.data(), member.size());
        at = (at + member.size() + 3) & ~size_t(3);
    }
    *out = std::move(block);
    return 1;
}

int scene_archive_unpack(const uint8_t *archive, size_t size,
                         std::vector<std::vector<uint8_t>> *out, std::string *error) {
    out->clear();
    const size_t block = size < SCENE_WRITER_BLOCK ? size : SCENE_WRITER_BLOCK;
    std::vector<uint8_t> b(archive, archive + block);
    size_t table_end = block;
    for (size_t i = 0; 4 * i + 4 <= table_end; i++) {
        const size_t word = get32(b, 4 * i);
        if (word == 0) break;
        const size_t at = word * 4;
        if (at >= block) {
            *error = "scene " + std::to_string(i) + " starts outside the block";
            return 0;
        }
        if (at < table_end) table_end = at;
        std::vector<uint8_t> scene(SCENE_WRITER_SIZE);
        z_stream z = {};
        inflateInit2(&z, 16 + MAX_WBITS);
        z.next_in = const_cast<uint8_t *>(archive + at);
        z.avail_in = uInt(block - at);
        z.next_out = scene.data();
        z.avail_out = uInt(scene.size());
        const int rc = inflate(&z, Z_FINISH);
        const size_t n = scene.size() - z.avail_out;
        inflateEnd(&z);
        if (rc != Z_STREAM_END || n != SCENE_WRITER_SIZE) {
            *error = "scene " + std::to_string(i) + " does not unpack to 7808 bytes";
            return 0;
        }
        out->push_back(std::move(scene));
    }
    return 1;
}

std::string scene_text(const std::vector<uint8_t> &scene) {
    std::ostringstream out;
    if (scene.size() < SCENE_WRITER_SIZE) return "";
    for (const field_desc &f : fields) {
        for (int i = 0; i < f.count[0]; i++) {
            for (int j = 0; j < f.count[1]; j++) {
                out << f.group;
                if (f.indices >= 1) out << ' ' << i;
                if (f.indices >= 2) out << ' ' << j;
                if (f.name) out << ' ' << f.name;
                write_field(out, f, scene,
                            f.at + f.stride[0] * size_t(i) + f.stride[1] * size_t(j));
                out << '\n';
            }
        }
    }
    return out.str();
}

int scene_from_text(const std::string &text, const std::vector<uint8_t> &base,
                    std::vector<uint8_t> *out, std::string *error) {
    std::vector<uint8_t> b = base;
    b.resize(SCENE_WRITER_SIZE, 0);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> words = tool_line_words(line);
        if (words.empty() || words[0] == "scene") continue;
        const field_desc *match = nullptr;
        size_t first = 0;
        long index[2] = {0, 0};
        for (const field_desc &f : fields) {
            if (words[0] != f.group) continue;
            const size_t name_at = 1 + size_t(f.indices);
            if (f.name && (words.size() <= name_at || words[name_at] != f.name)) continue;
            match = &f;
            first = name_at + (f.name ? 1 : 0);
            break;
        }
        if (!match) {
            *error = "unknown line: " + line;
            return 0;
        }
        for (int k = 0; k < match->indices; k++) {
            if (!parse_number(words[1 + size_t(k)], 0, match->count[k] - 1, &index[k])) {
                *error = "bad index: " + line;
                return 0;
            }
        }
        const size_t at =
            match->at + match->stride[0] * size_t(index[0]) + match->stride[1] * size_t(index[1]);
        if (!read_field(*match, words, first, line, b, at, error)) return 0;
    }
    *out = std::move(b);
    return 1;
}

std::string scene_archive_text(const std::vector<std::vector<uint8_t>> &scenes) {
    std::string text;
    for (size_t i = 0; i < scenes.size(); i++)
        text += "scene " + std::to_string(i) + "\n" + scene_text(scenes[i]);
    return text;
}

int scene_archive_from_text(const std::string &text, std::vector<std::vector<uint8_t>> *out,
                            std::string *error) {
    out->clear();
    scene_spec empty;
    std::vector<uint8_t> base;
    if (!scene_build(empty, &base, error)) return 0;
    std::istringstream in(text);
    std::string line, current;
    bool open = false;
    auto finish = [&]() {
        std::vector<uint8_t> scene;
        if (!scene_from_text(current, base, &scene, error)) return 0;
        out->push_back(std::move(scene));
        return 1;
    };
    while (std::getline(in, line)) {
        const std::vector<std::string> words = tool_line_words(line);
        if (!words.empty() && words[0] == "scene") {
            if (open && !finish()) return 0;
            open = true;
            current.clear();
            continue;
        }
        if (!words.empty() && !open) {
            *error = "a scene begins with a \"scene\" line";
            return 0;
        }
        current += line + "\n";
    }
    return open ? finish() : 1;
}
