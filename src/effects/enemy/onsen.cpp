/*
 * Supplies the look and the loaded set for the shared fountain, whose begin call gets the
 * per-target callback that passes this kit back to it.
 */
#include "effects/enemy/onsen.h"

#include "effects/enemy/magma.h"

namespace {

constexpr fountain_look ONSEN = {"SPECIAL/ONSEN", 1, 1, 1, 4, 55, 70, 0, 100, 2048, 0, 267, 9};

void fx_onsen_target(int16_t target, int16_t actor) {
    fountain_serve(&onsen_kit, target, actor);
}

} // namespace

render_object *onsen_set;
// Holds the set's address, so it sees what is loaded later.
fountain_kit onsen_kit = {.look = &ONSEN, .set = &onsen_set};

void load_fx_onsen(void) {
    fx_load_module(&onsen_set, ONSEN.folder);
}

int32_t start_fx_onsen(uint16_t targets, int32_t actor) {
    fountain_begin(&onsen_kit, fx_onsen_target, targets, actor);
    return 0;
}
