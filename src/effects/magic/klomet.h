// magic/klomet: models fly in onto one target (or the centre of several), a shell closes
// around it and shatters into its triangles, which spin and rise (one target) or burst
// outward after a crown of glowing ribbons (several).
#pragma once

#include <cstdint>

struct render_object;

extern render_object *klomet_set;
void load_fx_klomet(void);
int32_t start_fx_klomet(uint16_t targets, int32_t actor);
void begin_fx_klomet(uint16_t targets);

// The shell's static triangle model as the module reads it: 1 when whole.
struct klomet_shell_view {
    int32_t vertex_count, triangle_count;
    const uint8_t *vertices, *triangles;
};
int32_t klomet_shell(klomet_shell_view *out);
