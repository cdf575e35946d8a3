/*
 * Makes the bytes of a polygon file from vertices, faces and attributes. fx_model_polygon lays out
 * a cone and passes it to fx_polygon_bytes, which builds the polygon data, writes it to a
 * temporary file and reads that file back.
 */
#include "fx_model_writer.h"

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "host/host_file.h"
#include "polygon/plytopd.h"
#include "polygon/polygon.h"
#include "tool_file.h"

namespace {

// Packs a colour as 0xAARRGGBB with full alpha: {255, 128, 0} gives 0xFFFF8000.
uint32_t argb(const uint8_t (&c)[3]) {
    return 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
}

} // namespace

int fx_polygon_bytes(const std::vector<polygon_vector> &vertices,
                     const std::vector<ply_polygon> &entries,
                     const std::vector<ply_attribute> &attributes, std::vector<uint8_t> *out,
                     std::string *error) {
    polygon_data *p = polygon_create(1, 1);
    if (!p || !ply_build_polygons(int32_t(vertices.size()), vertices.data(), 0, nullptr,
                                  int32_t(entries.size()), entries.data(),
                                  int32_t(attributes.size()), attributes.data(), p)) {
        if (p) polygon_free(p);
        *error = "the polygons could not be built";
        return 0;
    }
    polygon_finish(p);
    // The polygon writer writes through the file layer: a private temporary file.
    std::error_code code;
    // The process id keeps programs running side by side apart. Calls within one process use the
    // same path, so they must not overlap.
    const std::string temp =
        (std::filesystem::temp_directory_path(code) / ("hm_poly_" + std::to_string(getpid()) + ".P"))
            .string();
    const char *root = host_data_root();
    // The root is copied before tool_engine_path runs and set again after the write, so the caller
    // keeps its data root. A null root is restored as null, not as an empty string.
    const std::string saved_root = root ? root : "";
    const int written = polygon_write(tool_engine_path(temp.c_str()).c_str(), p);
    host_set_data_root(root ? saved_root.c_str() : nullptr);
    polygon_free(p);
    const int read = written && tool_read_file(temp.c_str(), out);
    std::filesystem::remove(temp, code);
    if (!read) *error = "the polygon file could not be written";
    return read;
}

int fx_model_polygon(const fx_model_spec &spec, std::vector<uint8_t> *out, std::string *error) {
    if (spec.vertices < 3) {
        *error = "an effect model needs 3 vertices or more";
        return 0;
    }
    const int ring = spec.vertices - 1;
    std::vector<polygon_vector> vertices = {{0.0f, -spec.height, 0.0f}};
    for (int i = 0; i < ring; i++) {
        const double a = 2.0 * M_PI * i / ring;
        vertices.push_back(
            {float(spec.radius * std::sin(a)), 0.0f, float(-spec.radius * std::cos(a))});
    }
    std::vector<ply_polygon> entries;
    std::vector<ply_attribute> attributes;
    for (int i = 0; i < ring; i++) {
        ply_polygon e{};
        e.polygon = 1;
        e.vertex[0] = 0;
        e.vertex[1] = 1 + i;
        // The modulo closes the ring: with 9 vertices the ring has 8 points, and i = 7 gives the
        // triangle 0, 8, 1.
        e.vertex[2] = 1 + (i + 1) % ring;
        entries.push_back(e);
        ply_attribute a{};
        a.kind = 1;
        a.gouraud = 1;
        a.blend_mode = 4;
        a.flags = 0x2; // both sides: effects turn every way
        a.colors[0] = argb(spec.apex);
        a.colors[1] = a.colors[2] = argb(spec.rim);
        attributes.push_back(a);
    }
    return fx_polygon_bytes(vertices, entries, attributes, out, error);
}
