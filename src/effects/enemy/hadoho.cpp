// Orange, with small stones, the ring model in its cone, a glow that plays its table once
// and a 75-frame timeline.
#include "effects/enemy/hadoho.h"

#include "effects/frame/fx_frame.h"

render_object *hadoho_set;

namespace {
constexpr charged_look HADOHO = {
    "SPECIAL/HADOHO", 8,  0, 0, 11, 13, 14, 7, {0, 5}, 5120, 16384, 80, 0, 1, 372, 374,
    CHARGED_ORANGE,   75,
};
} // namespace

charged_kit hadoho_kit = {.look = &HADOHO, .set = &hadoho_set};

void load_fx_hadoho(void) {
    fx_load_module(&hadoho_set, "SPECIAL/HADOHO");
}

int32_t start_fx_hadoho(uint16_t targets, int32_t actor) {
    charged_reset(&hadoho_kit);
    load_fx_hadoho();
    charged_begin(&hadoho_kit, targets, actor);
    return 0;
}
