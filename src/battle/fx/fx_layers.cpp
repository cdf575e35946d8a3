/*
 * Fills the layer hooks with defaults that return null or do nothing, so effects can call them
 * before the scene installs its own; the first call prints the only error line.
 */
#include "battle/fx/fx_layers.h"

#include "dbg/dbg.h"

namespace {

bool g_said;

void unset(void) {
    if (g_said) return;
    g_said = true;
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

} // namespace

fx_layer_record fx_layers = {no_layer, no_picture, no_release, no_part};
