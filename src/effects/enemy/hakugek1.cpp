// HAKUGEK2's pieces with this module's set; its models are drawn without back-face culling
// and its rings and blasts with a black far colour. The two eruptions lie on a fixed line
// through the target, wherever the attacker stands.
#include "effects/enemy/hakugek1.h"

#include "effects/enemy/hakugek2.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"

render_object *hakugek1_set;

namespace {

const int16_t BURST_JOINTS[] = {11, 12};
void *hakugek1_cursor;
hakugek_kit hakugek1_kit = {&hakugek1_set, &hakugek1_cursor, 1, BURST_JOINTS, 2, 2, {}, {}, {}, {}};

void fx_hakugek1_launch(int16_t target, int16_t actor) {
    hakugek_launch(&hakugek1_kit, target, actor);
}

void begin_fx_hakugek1(uint16_t targets, int32_t actor) {
    load_fx_hakugek1();
    hakugek_kit_reset(&hakugek1_kit);
    limit_for_each_target(targets, int16_t(actor), 4, fx_hakugek1_launch);
}

} // namespace

void load_fx_hakugek1(void) {
    fx_load_module(&hakugek1_set, "SPECIAL/HAKUGEK1");
}

int32_t start_fx_hakugek1(uint16_t targets, int32_t actor) {
    begin_fx_hakugek1(targets, actor);
    return 0;
}
