// blue/vesto: eight homing missiles at every target, in shuffled volleys one a frame, each
// dragging a tube of its last five points with a small model at its head; every target is
// hit together fifteen frames after the last launch.
#pragma once

#include <cstdint>

#include "effects/magic/missiles.h"

struct render_object;

extern render_object *vesto_handle;
void load_fx_vesto(void);
int32_t start_fx_vesto(uint16_t targets, int32_t actor);

// Every actor a mask can name has a place in the target list.
constexpr int32_t VESTO_MAX_TARGETS = 10;
constexpr int32_t VESTO_MISSILES = 28;
constexpr int32_t VESTO_TRAIL = 6;
constexpr int32_t VESTO_PER_TARGET = 8;

struct vesto_target {
    int32_t actor;
    psx_svector point; // the hit joint
    int16_t radius;    // size + 140, at most 1266
    int32_t launched;
};
extern vesto_target vesto_targets[VESTO_MAX_TARGETS];
extern int32_t vesto_target_count;
extern missile vesto_missiles[VESTO_MISSILES];
extern const missile_kind VESTO_KIND;
