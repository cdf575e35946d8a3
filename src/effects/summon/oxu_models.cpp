// The OXU module's stored models, carried tables in the chunk layout made by hmdata
// fxmesh: the ground plate (a disc of six rings of 25 round a centre, with 17 loose shards
// on it), the nine shapes the plate is morphed through (its rim heaving up into a crater,
// the shards lifted with it), and the flame cone (17 rings of 8 along +z from its tip,
// every face stored once each way round so that the cone shows from inside as well).
#include "effects/summon/oxu.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "bytes/bytes.h"

namespace {

#include "effects/summon/oxu_models.inc"
static_assert(sizeof OXU_GROUND == OXU_GROUND_BYTES);
static_assert(sizeof OXU_KEYS == OXU_KEY_SHAPES * OXU_GROUND_VERTICES * 8);
static_assert(sizeof OXU_FLAME == OXU_FLAME_BYTES);

// ---- the ground: a working copy the morph reshapes, restored from the carried one

uint8_t ground_bytes[OXU_GROUND_BYTES];
mesh_blob ground_mesh;
std::array<std::array<psx_svector, OXU_GROUND_VERTICES>, OXU_KEY_SHAPES> key_shapes;

// ---- the flame cone (the mesh record wants writable vertices; nothing writes them)

uint8_t flame_bytes[OXU_FLAME_BYTES];
mesh_blob flame_mesh;

void build(void) {
    if (ground_mesh.vertices) return;
    for (int32_t k = 0; k < OXU_KEY_SHAPES; k++)
        for (int32_t i = 0; i < OXU_GROUND_VERTICES; i++) {
            const uint8_t *p = OXU_KEYS + (k * OXU_GROUND_VERTICES + i) * 8;
            key_shapes[size_t(k)][size_t(i)] = {int16_t(le16(p)), int16_t(le16(p + 2)),
                                                int16_t(le16(p + 4)), 0};
        }
    std::memcpy(ground_bytes, OXU_GROUND, sizeof ground_bytes);
    mesh_blob_open(ground_bytes, sizeof ground_bytes, "OXU GROUND", &ground_mesh);
    std::memcpy(flame_bytes, OXU_FLAME, sizeof flame_bytes);
    mesh_blob_open(flame_bytes, sizeof flame_bytes, "OXU FLAME", &flame_mesh);
}

} // namespace

mesh_blob *oxu_ground(void) {
    build();
    return &ground_mesh;
}

const psx_svector *oxu_key_shape(int32_t k) {
    build();
    return key_shapes[size_t(std::clamp(k, 0, OXU_KEY_SHAPES - 1))].data();
}

const mesh_blob *oxu_flame(void) {
    build();
    return &flame_mesh;
}

void oxu_restore_ground(void) {
    build();
    std::memcpy(ground_bytes, OXU_GROUND, sizeof ground_bytes);
}
