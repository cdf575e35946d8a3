// Walkmesh and encounter sections, their neighbour links and their text forms.
#include "walkmesh_writer.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

#include "bytes/bytes.h"
#include "tool_text.h"

namespace {

// Bytes per triangle: three vertices of four 16-bit words (x, y, z and a zero), then three 16-bit
// links.
constexpr size_t TRI_SIZE = 24, LINK_SIZE = 6;

using point_key = std::array<int16_t, 3>;
// An array has the ordering that a map key needs. z takes part, so edges that match in x and y but
// differ in height stay separate.
point_key key_of(const walkmesh_point &p) {
    return {p.x, p.y, p.z};
}

// Base 0 accepts decimal, 0x hex and octal, so "010" reads as 8. Trailing characters fail the test
// on *end, and a number too large for strtol comes back clamped, outside the ranges used here.
// `out` is written only on success.
bool parse_long(const std::string &word, long lo, long hi, long *out) {
    if (word.empty()) return false;
    char *end = nullptr;
    long v = strtol(word.c_str(), &end, 0);
    if (*end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool parse_point(const std::string &word, walkmesh_point *p) {
    long v[3];
    size_t at = 0;
    for (int k = 0; k < 3; k++) {
        // The last part runs to the end of the word, so in "1,2,3,4" it is "3,4", which parse_long
        // rejects.
        size_t comma = k < 2 ? word.find(',', at) : word.size();
        if (comma == std::string::npos) return false;
        if (!parse_long(word.substr(at, comma - at), -32768, 32767, &v[k])) return false;
        at = comma + 1;
    }
    *p = {int16_t(v[0]), int16_t(v[1]), int16_t(v[2])};
    return true;
}

std::string line_error(int n, const std::string &what) {
    return "line " + std::to_string(n) + ": " + what;
}

} // namespace

// Files every triangle side under its two end points, then links the triangles that meet under the
// same key. The result has one entry per side, where side k runs from vertex k to vertex (k + 1) %
// 3.
int walkmesh_link(const std::vector<walkmesh_tri> &tris, std::vector<walkmesh_links> *links,
                  std::string *error) {
    std::map<std::pair<point_key, point_key>, std::vector<std::pair<int, int>>> edges;
    for (size_t t = 0; t < tris.size(); t++) {
        const walkmesh_point *v = tris[t].v;
        // The z part of (v1 - v0) x (v2 - v0), widened because coordinate differences can reach
        // 65535 and their product would overflow an int. For (0,0), (0,10), (10,0) it is 0 * 0 -
        // 10 * 10 = -100, the accepted winding. Heights play no part, so a vertical triangle
        // counts as having no area.
        int64_t cross = int64_t(v[1].x - v[0].x) * (v[2].y - v[0].y) -
                        int64_t(v[1].y - v[0].y) * (v[2].x - v[0].x);
        if (cross == 0) {
            *error = "triangle " + std::to_string(t) + " has no area";
            return 0;
        }
        if (cross > 0) {
            *error = "triangle " + std::to_string(t) + " is wound the wrong way";
            return 0;
        }
        for (int k = 0; k < 3; k++) {
            point_key a = key_of(v[k]), b = key_of(v[(k + 1) % 3]);
            // The end points are sorted because two neighbours with the same winding run along
            // their common side in opposite directions.
            edges[a < b ? std::pair(a, b) : std::pair(b, a)].push_back({int(t), k});
        }
    }
    // Sides with a single user keep this -1 and so become walls.
    links->assign(tris.size(), walkmesh_links{-1, -1, -1});
    for (const auto &[edge, users] : edges) {
        if (users.size() > 2) {
            *error = "an edge of triangle " + std::to_string(users[0].first) + " is shared by " +
                     std::to_string(users.size()) + " triangles";
            return 0;
        }
        if (users.size() == 2) {
            (*links)[size_t(users[0].first)][size_t(users[0].second)] = int16_t(users[1].first);
            (*links)[size_t(users[1].first)][size_t(users[1].second)] = int16_t(users[0].first);
        }
    }
    return 1;
}

int walkmesh_build(const std::vector<walkmesh_tri> &tris, std::vector<uint8_t> *out,
                   std::string *error, const std::vector<walkmesh_links> *links) {
    // Links are signed 16-bit indices with -1 for a wall, so the highest index must stay within
    // 32767.
    if (tris.size() > 32767) {
        *error = "more than 32767 triangles";
        return 0;
    }
    std::vector<walkmesh_links> computed;
    // Links passed in are written as they stand; the area, winding and sharing checks run only
    // when the links are computed here.
    if (!links) {
        if (!walkmesh_link(tris, &computed, error)) return 0;
        links = &computed;
    } else if (links->size() != tris.size()) {
        *error = "the links are not one per triangle";
        return 0;
    }
    out->clear();
    byte_writer w(out);
    w.u32(uint32_t(tris.size()));
    for (const walkmesh_tri &t : tris)
        for (const walkmesh_point &p : t.v) {
            w.i16(p.x);
            w.i16(p.y);
            w.i16(p.z);
            w.i16(0);
        }
    // The links follow the vertices of the whole mesh, not each triangle's own, and walkmesh_read
    // relies on that order.
    for (const walkmesh_links &l : *links)
        for (int16_t n : l)
            w.i16(n);
    return 1;
}

int walkmesh_read(const uint8_t *data, size_t size, std::vector<walkmesh_tri> *tris,
                  std::vector<walkmesh_links> *links, std::string *error) {
    byte_reader in(data, size);
    // Only the low 16 bits of the count are used. Two triangles need 4 + 2 * 30 = 64 bytes; a
    // longer section is accepted and its tail ignored.
    size_t n = in.u32() & 0xFFFF;
    if (!in.ok() || size < 4 + n * (TRI_SIZE + LINK_SIZE)) {
        *error = "the section is shorter than its triangle count says";
        return 0;
    }
    tris->assign(n, walkmesh_tri{});
    links->assign(n, walkmesh_links{});
    for (walkmesh_tri &t : *tris)
        for (walkmesh_point &p : t.v) {
            p.x = in.i16();
            p.y = in.i16();
            p.z = in.i16();
            // The fourth word is dropped, and walkmesh_build writes 0 in its place.
            in.skip(2);
        }
    for (walkmesh_links &l : *links)
        for (int16_t &k : l)
            k = in.i16();
    return 1;
}

// Checks the syntax only; area and winding are left to walkmesh_link. On a failure `tris` keeps
// the triangles read so far.
int walkmesh_parse_text(const std::string &text, std::vector<walkmesh_tri> *tris,
                        std::string *error) {
    std::istringstream in(text);
    tris->clear();
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so that messages give the line's place in the source.
        n++;
        std::vector<std::string> w = tool_line_words(line);
        if (w.empty()) continue;
        walkmesh_tri t;
        if (w.size() != 4 || w[0] != "tri" || !parse_point(w[1], &t.v[0]) ||
            !parse_point(w[2], &t.v[1]) || !parse_point(w[3], &t.v[2])) {
            *error = line_error(n, "expected tri X,Y,Z X,Y,Z X,Y,Z");
            return 0;
        }
        tris->push_back(t);
    }
    return 1;
}

std::string walkmesh_text(const std::vector<walkmesh_tri> &tris,
                          const std::vector<walkmesh_links> &links) {
    std::string out;
    char line[160];
    for (size_t t = 0; t < tris.size(); t++) {
        const walkmesh_point *v = tris[t].v;
        snprintf(line, sizeof line, "tri %d,%d,%d %d,%d,%d %d,%d,%d", v[0].x, v[0].y, v[0].z,
                 v[1].x, v[1].y, v[1].z, v[2].x, v[2].y, v[2].z);
        out += line;
        // The links go behind a '#', so walkmesh_parse_text skips them and a rebuild computes them
        // afresh. A list shorter than `tris` leaves the remaining lines without this note.
        if (t < links.size()) {
            snprintf(line, sizeof line, "  # %zu: links %d %d %d", t, links[t][0], links[t][1],
                     links[t][2]);
            out += line;
        }
        out += "\n";
    }
    return out;
}

// Square (i, j) yields triangles 2 * (j * w + i) and the one after it, which share the diagonal
// from (x1, y) to (x, y1). A 1 x 1 grid therefore links as {-1, 1, -1} and {0, -1, -1}.
// Coordinates are cut to 16 bits, so the whole grid must fit that range, and a positive size keeps
// the winding walkmesh_link accepts.
std::vector<walkmesh_tri> walkmesh_grid(int w, int h, int size, int z, int x0, int y0) {
    std::vector<walkmesh_tri> tris;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            int16_t x = int16_t(x0 + i * size), y = int16_t(y0 + j * size);
            int16_t x1 = int16_t(x + size), y1 = int16_t(y + size), zz = int16_t(z);
            tris.push_back({{{x, y, zz}, {x, y1, zz}, {x1, y, zz}}});
            tris.push_back({{{x1, y, zz}, {x, y1, zz}, {x1, y1, zz}}});
        }
    return tris;
}

std::vector<uint8_t> encounter_build(const encounter_set_words &set0,
                                     const encounter_set_words &set1) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    for (uint16_t v : set0)
        w.u16(v);
    for (uint16_t v : set1)
        w.u16(v);
    return out;
}

// The sets are filled before the length is tested, so their contents count only when 1 is
// returned. Bytes past the 48 are ignored.
int encounter_read(const uint8_t *data, size_t size, encounter_set_words sets[2],
                   std::string *error) {
    byte_reader in(data, size);
    for (int s = 0; s < 2; s++)
        for (uint16_t &v : sets[s])
            v = in.u16();
    if (!in.ok()) {
        *error = "the section holds " + std::to_string(size) + " bytes, two sets need 48";
        return 0;
    }
    return 1;
}

int encounter_parse_text(const std::string &text, encounter_set_words sets[2], std::string *error) {
    // Words that the text does not mention stay 0.
    sets[0] = sets[1] = encounter_set_words{};
    std::istringstream in(text);
    encounter_set_words *set = nullptr;
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        n++;
        std::vector<std::string> w = tool_line_words(line);
        if (w.empty()) continue;
        long a = 0, b = 0, c = 0;
        const std::string &k = w[0];
        if (k == "set" && w.size() == 2 && parse_long(w[1], 0, 1, &a)) {
            // Later lines go to this set until the next "set" line. Opening a set again does not
            // clear it, so a repeated setting replaces the earlier one.
            set = &sets[a];
            continue;
        }
        if (!set) {
            *error = line_error(n, "expected set 0 or set 1 first");
            return 0;
        }
        // Word 0 holds the flags, 1-5 the normal battles, 6 the default and 7-10 the special ones.
        // "on" and "divisor" each replace only their own bits: "on 1" and "divisor 3" give 0x0301
        // in either order.
        uint16_t &flags = (*set)[0];
        if (k == "on" && w.size() == 2 && parse_long(w[1], 0, 1, &a)) {
            flags = uint16_t((flags & ~1u) | uint16_t(a));
        } else if (k == "divisor" && w.size() == 2 && parse_long(w[1], 0, 255, &a)) {
            flags = uint16_t((flags & 0xFF) | a << 8);
        } else if (k == "normal" && w.size() == 4 && parse_long(w[1], 1, 5, &a) &&
                   parse_long(w[2], 0, 1023, &b) && parse_long(w[3], 0, 63, &c)) {
            (*set)[size_t(a)] = encounter_battle(uint16_t(b), uint16_t(c));
        } else if (k == "default" && w.size() == 3 && parse_long(w[1], 0, 1023, &b) &&
                   parse_long(w[2], 0, 63, &c)) {
            (*set)[6] = encounter_battle(uint16_t(b), uint16_t(c));
        } else if (k == "special" && w.size() == 4 && parse_long(w[1], 1, 4, &a) &&
                   parse_long(w[2], 0, 1023, &b) && parse_long(w[3], 0, 63, &c)) {
            (*set)[size_t(6 + a)] = encounter_battle(uint16_t(b), uint16_t(c));
        } else if (k == "word" && w.size() == 3 && parse_long(w[1], 0, 11, &a) &&
                   parse_long(w[2], 0, 0xFFFF, &b)) {
            (*set)[size_t(a)] = uint16_t(b);
        } else {
            *error = line_error(n, "cannot read \"" + line + "\"");
            return 0;
        }
    }
    return 1;
}

// Writes lines that encounter_parse_text turns back into the same 24 words.
std::string encounter_text(const encounter_set_words sets[2]) {
    std::string out;
    char line[80];
    auto battle = [&](const char *what, uint16_t v) {
        // Splits the word as encounter_battle packs it: 0x2805 has id 5 and rate 10.
        snprintf(line, sizeof line, "%s %u %u\n", what, unsigned(v & 0x3FF), unsigned(v >> 10));
        out += line;
    };
    for (int s = 0; s < 2; s++) {
        const encounter_set_words &w = sets[s];
        snprintf(line, sizeof line, "set %d\non %u\ndivisor %u\n", s, unsigned(w[0] & 1),
                 unsigned(w[0] >> 8));
        out += line;
        // Bits 1-7 have no line of their own, so the whole word is written when one is set. It
        // must follow "on" and "divisor": 0x0305 gives on 1 and divisor 3, then "word 0 0x0305"
        // restores bit 2.
        if (w[0] & 0xFE) {
            snprintf(line, sizeof line, "word 0 0x%04X\n", unsigned(w[0]));
            out += line;
        }
        char label[16];
        for (int k = 1; k <= 5; k++) {
            snprintf(label, sizeof label, "normal %d", k);
            battle(label, w[size_t(k)]);
        }
        battle("default", w[6]);
        for (int k = 1; k <= 4; k++) {
            snprintf(label, sizeof label, "special %d", k);
            battle(label, w[size_t(6 + k)]);
        }
        // Word 11 has no named form, so it is written raw, even when 0.
        snprintf(line, sizeof line, "word 11 0x%04X\n", unsigned(w[11]));
        out += line;
    }
    return out;
}
