// The sprite swarms of MAGIC/KROA and magic/wessoth: a ring of points that each target's
// timeline fills a few at a time, each batch drawn by a sparkle task that plays the
// module's sprite table over it; what differs between the two is a swarm_kind.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

constexpr int32_t SWARM_RING = 444;

struct swarm_ring {
    int16_t entry[SWARM_RING][4]; // x, y, z, scale
    int32_t write;
};

struct swarm_kind {
    swarm_ring *ring;
    render_object *const *set;
    int32_t per_frame;                 // entries a frame at counters 2-27
    int32_t sparkle_frames;            // drawn counters 0 .. n - 1
    int32_t hit_frame, hit_sound, end; // hit_sound 0: none
    int32_t scale_divisor;             // particle scale = d x 4096 / divisor
    int32_t low_from_floor;            // y from the floor up, else around the joint
};

// Starts the kind's timeline task for the target (its hit joint, width and vertical terms).
void swarm_on_target(const swarm_kind &kind, void (*main)(int32_t), int16_t target);
// The kind's timeline, which adds the kind's sparkle task, and the sparkle task, for the
// tasks of its module.
void swarm_main(const swarm_kind &kind, void (*sparkles)(int32_t));
void swarm_sparkles(const swarm_kind &kind);
