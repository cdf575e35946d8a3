// The raw packets the mesh drawers hand to the effect draw target, for the mesh and chunk
// tests: installed over the frame-log harness's recorder.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "battle/fx/fx_target.h"
#include "battle/fx/harness/fx_harness.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"

namespace mesh_packets {

using bytes = std::array<uint8_t, 40>;
inline std::vector<bytes> kept;

inline void keep(const psx_prim_packet *p) {
    bytes b;
    std::memcpy(b.data(), p, b.size());
    kept.push_back(b);
}
inline int32_t no_quad(const fx_quad *) {
    return 1;
}
inline int32_t no_model(const fx_model *) {
    return 1;
}
inline void no_rsd(rsd_resource *, const float_matrix *) {}
inline const fx_draw_target KEEP = {no_quad, no_model, keep, no_rsd};

// Keeps every packet from now on (fx_harness::end puts the renderer back).
inline void install(void) {
    kept.clear();
    fx_use_target(&KEEP);
}

// The frame-log harness with the packets kept, a black far colour and the current matrix
// 1000 units in front of the viewer (fx_harness::end undoes it).
inline void begin_drawing(void) {
    fx_harness::begin();
    install();
    psx_set_geom_screen(256);
    psx_set_far_color(0, 0, 0);
    psx_matrix m;
    psx_identity_matrix(&m);
    m.t[2] = 1000;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

// Colour bytes at a packet offset as 0xRRGGBB.
inline uint32_t rgb(const bytes &p, int at) {
    return uint32_t(p[at]) << 16 | uint32_t(p[at + 1]) << 8 | p[at + 2];
}
inline uint16_t word(const bytes &p, int at) {
    return uint16_t(p[at] | p[at + 1] << 8);
}

} // namespace mesh_packets
