/*
 * Runs the shared fountain effect with its own look and model set, serving each target through a
 * callback. The kit holds the set's address, so it sees the models that start loads first.
 */
#include "effects/enemy/chikasui.h"

#include "effects/enemy/magma.h"

namespace {

constexpr fountain_look CHIKASUI = {
    "SPECIAL/CHIKASUI", 0, 0, 0, 0, 55, 70, 0, 100, 2048, 0, 267, 9};

void fx_chikasui_target(int16_t target, int16_t actor) {
    fountain_serve(&chikasui_kit, target, actor);
}

} // namespace

render_object *chikasui_set;
fountain_kit chikasui_kit = {.look = &CHIKASUI, .set = &chikasui_set};

void load_fx_chikasui(void) {
    fx_load_module(&chikasui_set, CHIKASUI.folder);
}

int32_t start_fx_chikasui(uint16_t targets, int32_t actor) {
    load_fx_chikasui();
    fountain_begin(&chikasui_kit, fx_chikasui_target, targets, actor);
    return 0;
}
