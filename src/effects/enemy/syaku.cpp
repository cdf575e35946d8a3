// Red, with stones for rocks and no flare, sparks or glow models.
#include "effects/enemy/syaku.h"

#include "effects/frame/fx_frame.h"

render_object *syaku_set;

namespace {
constexpr charged_look SYAKU = {
    "SPECIAL/SYAKU", 8,     0,  0, 11, 13,  14,  7,           {0, 1},
    12288,           16384, 80, 0, 0,  372, 374, CHARGED_RED, 70,
};
} // namespace

charged_kit syaku_kit = {.look = &SYAKU, .set = &syaku_set};

void load_fx_syaku(void) {
    fx_load_module(&syaku_set, "SPECIAL/SYAKU");
}

int32_t start_fx_syaku(uint16_t targets, int32_t actor) {
    charged_reset(&syaku_kit);
    load_fx_syaku();
    charged_begin(&syaku_kit, targets, actor);
    return 0;
}
