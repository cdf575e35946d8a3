/*
 * Runs netu's effect with different settings: loading and starting both go through netu's twin
 * functions, which are handed reiki_kit and its look.
 */
#include "effects/enemy/reiki.h"

#include "effects/enemy/netu.h"

namespace {

constexpr arena_look REIKI = {12, 16, 17, 1, FX_EFFECT_POOL, 0, 1, 1, 356};

} // namespace

render_object *reiki_set;
arena_kit reiki_kit = {.look = &REIKI, .set = &reiki_set};

void load_fx_reiki(void) {
    netu_twin_load(&reiki_kit, "SPECIAL/REIKI");
}

int32_t start_fx_reiki(uint16_t targets, int32_t actor) {
    load_fx_reiki();
    return netu_twin_start(&reiki_kit, targets, actor);
}
