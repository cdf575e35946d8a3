// The stage pictures the effects grab: the battle's render layers (a model drawn alone
// and grabbed into a texture) and the stage model's parts to draw into them. The scene
// hands them over at start-up; until then no layer is free, none has a picture and the
// stage has no parts (said once).
#pragma once

#include <cstdint>

struct prim_batch;
struct render_layer_desc;
struct rsd_resource;

struct fx_layer_record {
    // A free layer's fresh description to fill (its index in its last word); null none.
    render_layer_desc *(*alloc)(void);
    // Layer i's grabbed picture; null before it is grabbed or out of range.
    prim_batch *(*picture)(int32_t i);
    void (*release)(int32_t i);
    // Part `part` (1-based) of the battle's stage model; null without one.
    rsd_resource *(*stage_part)(int32_t part);
};
extern fx_layer_record fx_layers;
