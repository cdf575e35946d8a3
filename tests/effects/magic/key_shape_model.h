// A loaded model as the key-shape modules see it: one vertex group whose vertices carry
// the source index each was made from and its rest position, under a device-less record,
// so that a test reads back what a module's vertex callback wrote.
#pragma once

#include <cstdint>
#include <vector>

#include "edge/polygon_model.h"
#include "graphics/directx.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "host/host_device.h"
#include "polygon/rsd.h"

struct key_shape_model {
    std::vector<int32_t> sources;
    std::vector<polygon_vector> rest;
    std::vector<host_d3d_lvertex> vertices;
    vertex_array array{};
    vertex_array *arrays[1] = {&array};
    vertex_lock lock{};
    render_group group{};
    rsd_resource model{};
    app_record app{};
    app_record *saved;

    // Vertex j made from sources[j], its rest position rest[j] (or (j, 2j, 3j)), and its
    // working position starting there.
    explicit key_shape_model(std::vector<int32_t> s, std::vector<polygon_vector> r = {})
        : sources(std::move(s)), rest(std::move(r)), saved(app_get()) {
        if (rest.empty())
            for (size_t j = 0; j < sources.size(); j++)
                rest.push_back({float(j), float(2 * j), float(3 * j)});
        for (const polygon_vector &p : rest)
            vertices.push_back({p.x, p.y, p.z, 0, 0, 0, 0, 0});
        array.vertex_size = 32;
        array.vertices = vertices.data();
        array.vertex_count = int32_t(vertices.size());
        lock.vertex_count = array.vertex_count;
        lock.source_indices = sources.data();
        lock.positions = rest.data();
        group.group_count = 1;
        group.arrays = arrays;
        group.locks = &lock;
        model.group = &group;
        app.d3d2 = 1;
        app_set(&app);
    }
    ~key_shape_model() { app_set(saved); }
    key_shape_model(const key_shape_model &) = delete;
    key_shape_model &operator=(const key_shape_model &) = delete;

    bool at(size_t j, const psx_svector &p) const {
        const host_d3d_lvertex &v = vertices[j];
        return v.x == float(p.x) && v.y == float(p.y) && v.z == float(p.z);
    }
};
