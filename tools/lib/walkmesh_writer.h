// Walkmesh sections (a u32 triangle count, the triangles' vertices, then three neighbour
// indices per triangle, -1 a wall) and encounter sections (two sets of 12 words), with
// text forms for hmdata.
//
// Walkmesh text, one triangle a line ("#" starts a comment):
//   tri X,Y,Z X,Y,Z X,Y,Z
// The vertices go round so that (v1 - v0) x (v2 - v0) has a negative z: clockwise with
// y growing upward, as the walk's inside test takes them. The neighbours come from shared
// edges: two triangles whose edges join the same two vertices are linked, an edge no other
// triangle shares is a wall.
//
// Encounter text, two sets each opened by "set 0" or "set 1":
//   on 0|1                 bit 0 of the flags word
//   divisor N              the step divisor (flags bits 8-15)
//   normal K ID RATE       K 1-5: a normal battle (id 0-1023, rate 0-63 in 64ths)
//   default ID RATE        the default battle
//   special K ID RATE      K 1-4: special battles
//   word K VALUE           word K (0-11) as it stands
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct walkmesh_point {
    int16_t x, y, z;
    bool operator==(const walkmesh_point &) const = default;
};
struct walkmesh_tri {
    walkmesh_point v[3];
};
using walkmesh_links = std::array<int16_t, 3>;

// The neighbours of every edge from shared edges; 0 with the reason for an edge shared by
// more than two triangles, a triangle without area or one wound the wrong way.
int walkmesh_link(const std::vector<walkmesh_tri> &tris, std::vector<walkmesh_links> *links,
                  std::string *error);
// The section bytes; the links computed when none are given. 0 with the reason (more than
// 32767 triangles, links of another count, or a linking error).
int walkmesh_build(const std::vector<walkmesh_tri> &tris, std::vector<uint8_t> *out,
                   std::string *error, const std::vector<walkmesh_links> *links = nullptr);
// Reads a section; 0 with the reason when it is shorter than its count says.
int walkmesh_read(const uint8_t *data, size_t size, std::vector<walkmesh_tri> *tris,
                  std::vector<walkmesh_links> *links, std::string *error);
int walkmesh_parse_text(const std::string &text, std::vector<walkmesh_tri> *tris,
                        std::string *error);
std::string walkmesh_text(const std::vector<walkmesh_tri> &tris,
                          const std::vector<walkmesh_links> &links);
// A grid of w x h squares of the given size, two triangles each, flat at height z.
std::vector<walkmesh_tri> walkmesh_grid(int w, int h, int size, int z = 0, int x0 = 0, int y0 = 0);

using encounter_set_words = std::array<uint16_t, 12>;
// A battle word: the id in bits 0-9, the rate in bits 10-15.
constexpr uint16_t encounter_battle(uint16_t id, uint16_t rate) {
    return uint16_t((id & 0x3FF) | (rate & 0x3F) << 10);
}
constexpr uint16_t encounter_flags(bool on, uint8_t divisor) {
    return uint16_t((on ? 1 : 0) | divisor << 8);
}
std::vector<uint8_t> encounter_build(const encounter_set_words &set0,
                                     const encounter_set_words &set1);
int encounter_read(const uint8_t *data, size_t size, encounter_set_words sets[2],
                   std::string *error);
int encounter_parse_text(const std::string &text, encounter_set_words sets[2], std::string *error);
std::string encounter_text(const encounter_set_words sets[2]);
