// Blue; aims at its fourth frame from where the caster's joint has moved to by then, and
// its glow is pushed toward the camera.
#include "effects/enemy/re_do.h"

#include "effects/frame/fx_frame.h"

render_object *re_do_set;

namespace {
constexpr charged_look RE_DO = {
    "SPECIAL/RE_DO", 8,  0,    1, 11,  13,  14,           7,  {0, 1}, 12288,
    16384,           80, -500, 0, 372, 356, CHARGED_BLUE, 70,
};
} // namespace

charged_kit re_do_kit = {.look = &RE_DO, .set = &re_do_set};

// The counters are reset by every load, a preload's too.
void load_fx_re_do(void) {
    charged_reset(&re_do_kit);
    fx_load_module(&re_do_set, "SPECIAL/RE_DO");
}

int32_t start_fx_re_do(uint16_t targets, int32_t actor) {
    load_fx_re_do();
    charged_begin(&re_do_kit, targets, actor);
    return 0;
}
