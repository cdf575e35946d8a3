/*
 * Gives the capture hooks defaults that report failure, so effects can call them before the scene
 * installs its own; only a capture request prints the error, once until fx_capture_reset.
 */
#include "battle/fx/fx_capture.h"

#include "dbg/dbg.h"

namespace {

int32_t g_said;

void unset(void) {
    if (g_said) return;
    g_said = 1;
    debug_print("ERROR: EFFECT FLOOR CAPTURE NEVER INSTALLED \n");
}

int32_t no_capture(const fx_floor_capture *) {
    unset();
    return -1;
}
prim_batch *no_texture(int32_t) {
    return nullptr;
}
void no_free(int32_t) {}

constexpr fx_capture_hooks NO_CAPTURE = {no_capture, no_texture, no_free};

} // namespace

fx_capture_hooks fx_capture = NO_CAPTURE;

void fx_capture_reset(void) {
    fx_capture = NO_CAPTURE;
    g_said = 0;
}
