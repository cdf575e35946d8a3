// Text model sources written word by word, one entry a line, with a comment header.
#include "ply_text_writer.h"

#include <cmath>
#include <cstdio>

namespace {

// Whole values below 1e9 in size come out as plain integers, so 64.0 gives 64; the bound keeps the
// cast to int in range. Other values get nine significant digits, enough for a float to be read
// back exactly.
std::string number(float f) {
    char buffer[48];
    if (std::floor(f) == f && std::fabs(f) < 1e9f)
        snprintf(buffer, sizeof buffer, "%d", int(f));
    else
        snprintf(buffer, sizeof buffer, "%.9g", double(f));
    return buffer;
}

void add_int(std::string &out, int32_t v) {
    out += ' ';
    out += std::to_string(v);
}

} // namespace

std::string ply_polygon_text(const std::vector<ply_text_vertex> &vertices,
                             const std::vector<ply_text_vertex> &normals,
                             const std::vector<ply_text_polygon> &polygons) {
    std::string out = "PLY # vertices, normals, polygons\n";
    // The counts stand in the order in which the three lists follow.
    out += std::to_string(vertices.size()) + " " + std::to_string(normals.size()) + " " +
           std::to_string(polygons.size()) + "\n";
    for (const auto *list : {&vertices, &normals})
        for (const ply_text_vertex &v : *list)
            out += number(v.x) + " " + number(v.y) + " " + number(v.z) + "\n";
    for (const ply_text_polygon &p : polygons) {
        out += std::to_string(p.type);
        // The four known types put eight numbers after the type, so their entries are equally
        // wide: a line is two vertices and six zeros, a sprite one vertex, its two values and five
        // zeros. An unknown type leaves its number alone on the line.
        switch (p.type) {
        case 0:
        case 1:
            for (int32_t v : p.vertex)
                add_int(out, v);
            for (int32_t n : p.normal)
                add_int(out, n);
            break;
        case 2:
            add_int(out, p.vertex[0]);
            add_int(out, p.vertex[1]);
            out += " 0 0 0 0 0 0";
            break;
        case 3:
            add_int(out, p.vertex[0]);
            add_int(out, p.sprite[0]);
            add_int(out, p.sprite[1]);
            out += " 0 0 0 0 0";
            break;
        default:
            break;
        }
        out += "\n";
    }
    return out;
}

std::string ply_attribute_text(const std::vector<ply_text_attribute> &attributes) {
    std::string out = "MAT # polygons flags word kind parameters\n";
    out += std::to_string(attributes.size()) + "\n";
    for (const ply_text_attribute &a : attributes) {
        char flags[16];
        snprintf(flags, sizeof flags, "0x%X", a.flags);
        // The polygon selector goes in as the caller wrote it, so a space inside it would shift
        // the columns behind it. The third column is always 0.
        out += a.polygons + " " + flags + " 0 " + a.kind;
        auto color = [&](int c) {
            for (int k = 0; k < 3; k++)
                add_int(out, a.rgb[c][k]);
        };
        // All four corners are written even for a triangle, so eight coordinates follow the
        // texture number.
        auto uvs = [&] {
            add_int(out, a.texture);
            for (const auto &uv : a.uv)
                out += " " + number(uv[0]) + " " + number(uv[1]);
        };
        // The letter's case does not change the parameters: C has 3 numbers, G 12, T 9, D 12 and H
        // 21. An unknown letter has none.
        switch (a.kind) {
        case 'C':
        case 'c':
            color(0);
            break;
        case 'G':
        case 'g':
            for (int c = 0; c < 4; c++)
                color(c);
            break;
        case 'T':
        case 't':
            uvs();
            break;
        case 'D':
        case 'd':
            uvs();
            color(0);
            break;
        case 'H':
        case 'h':
            uvs();
            for (int c = 0; c < 4; c++)
                color(c);
            break;
        default:
            break;
        }
        out += "\n";
    }
    return out;
}
