/*
 * Gives the shared fountain code its own look, sprite set and particle pool, and starts it with
 * one timeline for the whole mask.
 */
#include "effects/enemy/magma2.h"

#include "effects/enemy/magma.h"

namespace {

constexpr fountain_look MAGMA2 = {"SPECIAL/MAGMA2", 1, 0, 0, 8, 65, 80, 64, 200, 6144, 30, 357, 8};

} // namespace

render_object *magma2_set;
fountain_kit magma2_kit = {.look = &MAGMA2, .set = &magma2_set};

void load_fx_magma2(void) {
    fx_load_module(&magma2_set, MAGMA2.folder);
}

int32_t start_fx_magma2(uint16_t targets, int32_t actor) {
    fountain_begin_all(&magma2_kit, targets, actor);
    return 0;
}
