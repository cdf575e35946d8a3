// The frame-log harness: runs effect tasks headless against fake targets (a still camera,
// actors as bone matrices placed by the test, batches without a device) and writes per
// frame what the effects did: hits, sounds, stage levels and every draw with its
// vertices, texture coordinates and colours. Effect modules' tests compare its lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/dx_rend.h"
#include "graphics/psx.h"
#include "polygon/rsd.h"

struct prim_batch;

namespace fx_harness {

// Installs the fakes, empties the pools, fresh actors (scale 4096), stage level 0; the
// layout `scale` is 1 (320x240) or 2 (640x480).
void begin(int32_t scale = 1);
// Restores the renderer and the battle's own hooks.
void end(void);
// Runs the effect, sequence and actor pools once and logs the frame.
void frame(void);
void frames(int32_t n);
// The pause byte the effects obey.
void set_paused(int32_t paused);
psx_matrix &camera(void);
// An actor's bone: the matrix returned for (actor, bone), camera included.
void place_bone(int32_t actor, int32_t bone, const psx_matrix &m);
// A textured batch without a device: texel scale 1/width, 1/height; alpha; first palette row.
prim_batch *batch(int32_t id, int32_t width = 256, int32_t height = 256, int32_t alpha = 255,
                  int32_t clut_y = 0);

// Everything logged since begin, one line each; "frame N" opens each frame.
const std::vector<std::string> &lines(void);
std::string text(void);
// The lines of one frame (without its "frame N" line).
std::vector<std::string> frame_lines(int32_t n);
// Lines logged since the last frame() (draws made outside a task).
std::vector<std::string> pending(void);
void clear(void);

} // namespace fx_harness

struct spt_record;
namespace fx_harness {
// A sprite table read from the bytes of its binary form (kept alive until end()).
spt_record *sprite_table(const std::vector<uint8_t> &bytes);
} // namespace fx_harness

struct render_object;
struct rsd_resource;
namespace fx_harness {

// A fake actor of the battle (0-9): what the effects ask of actors.
struct fake_actor {
    psx_svector position{};
    psx_svector angles{};
    int32_t size = 0;
    int32_t model_scale = 4096;
    uint8_t joints[16];
    psx_svector joint_positions[64]{};
    fake_actor() {
        for (uint8_t &j : joints)
            j = 0xFF;
        joints[0] = 0;
    }
};
fake_actor &actor(int32_t i);
// A loaded file set whose rows are the given models, then the given sprite tables.
render_object *file_set(const std::vector<spt_record *> &sprites,
                        const std::vector<rsd_resource *> &models = {});
// A model of one or two render states and no geometry, for draws that only need its group.
struct fake_model {
    render_state states[2]{};
    render_group group{};
    rsd_resource model{};
    explicit fake_model(int32_t group_count = 1) {
        group.group_count = group_count;
        group.states = states;
        model.group = &group;
    }
    fake_model(const fake_model &) = delete;
    fake_model &operator=(const fake_model &) = delete;
};
// Common effect texture i of the battle's 3-D data.
void set_common_texture(int32_t i, prim_batch *batch);

} // namespace fx_harness
