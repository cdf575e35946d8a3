// What the effects ask of the battle's render layers: a picture of the stage's floor
// rendered through a matrix of the effect's own into a rectangle of the screen and kept as
// a texture, the texture of a layer, and the layer given back. The scene fills the hooks at
// start-up; left at their defaults they make no picture (and say once that they were never
// installed).
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct prim_batch;

struct fx_floor_capture {
    const psx_matrix *matrix; // the stage as the picture sees it
    int32_t x, y, width, height;
    int32_t grab[2]; // how the picture is grabbed
    int32_t mode;    // the render mode of the grabbed batch
};

struct fx_capture_hooks {
    // The layer's index, or -1 when there is no stage or no free layer.
    int32_t (*capture_floor)(const fx_floor_capture *request);
    // The picture of a layer (null before it is made, or for no such layer).
    prim_batch *(*layer_texture)(int32_t index);
    void (*free_layer)(int32_t index);
};
extern fx_capture_hooks fx_capture;

void fx_capture_reset(void);
