#include "battle/fx/fx_layers.h"

#include "dbg/dbg.h"

namespace {

int32_t g_said;

void unset(void) {
    if (g_said) return;
    g_said = 1;
    debug_printf("ERROR: EFFECT LAYER HOOKS NOT INSTALLED \n");
}

render_layer_desc *no_layer(void) {
    unset();
    return nullptr;
}
prim_batch *no_picture(int32_t) {
    unset();
    return nullptr;
}
void no_release(int32_t) {
    unset();
}
rsd_resource *no_part(int32_t) {
    unset();
    return nullptr;
}

constexpr fx_layer_record NO_LAYERS = {no_layer, no_picture, no_release, no_part};

} // namespace

fx_layer_record fx_layers = NO_LAYERS;

void fx_layers_reset(void) {
    fx_layers = NO_LAYERS;
    g_said = 0;
}
