/*
 * Gives thirteen thrown-weapon models their entry points and hands the actual throwing to the
 * shared throw code. The entries differ only in the variant number they pass, 0 to 12; they all go
 * through one local start, which fixes the motion style at row 0 of the table. Loading and
 * starting work on the same module object, which ties together the folder, the model count and the
 * style table.
 */
#include "effects/magic/wp_ha.h"

#include "effects/magic/throws.h"

namespace {

constexpr throw_style STYLES[] = {
    {THROW_SINGLE, 16, THROW_FLIES, THROW_TUMBLE, THROW_LOCAL_NONE, 128, 128, -500, 16, 1, 0, 0, 17,
     274, 22, 1, 512, 30},
};

int32_t start(int32_t variant, uint16_t targets, int32_t actor) {
    return throw_start(&wp_ha_module, variant, 0, targets, actor);
}

} // namespace

// The style count follows from the array, so a row added to STYLES is counted by itself. The model
// count is kept by hand and goes with the variants 0 to 12 started below.
throw_module wp_ha_module = {.folder = "item/wp_ha",
                             .models = 13,
                             .styles = STYLES,
                             .style_count = int32_t(sizeof STYLES / sizeof STYLES[0])};

void load_fx_wp_ha(void) {
    throw_load(&wp_ha_module);
}

int32_t start_fx_wp_ha_0(uint16_t targets, int32_t actor) {
    return start(0, targets, actor);
}

int32_t start_fx_wp_ha_1(uint16_t targets, int32_t actor) {
    return start(1, targets, actor);
}

int32_t start_fx_wp_ha_2(uint16_t targets, int32_t actor) {
    return start(2, targets, actor);
}

int32_t start_fx_wp_ha_3(uint16_t targets, int32_t actor) {
    return start(3, targets, actor);
}

int32_t start_fx_wp_ha_4(uint16_t targets, int32_t actor) {
    return start(4, targets, actor);
}

int32_t start_fx_wp_ha_5(uint16_t targets, int32_t actor) {
    return start(5, targets, actor);
}

int32_t start_fx_wp_ha_6(uint16_t targets, int32_t actor) {
    return start(6, targets, actor);
}

int32_t start_fx_wp_ha_7(uint16_t targets, int32_t actor) {
    return start(7, targets, actor);
}

int32_t start_fx_wp_ha_8(uint16_t targets, int32_t actor) {
    return start(8, targets, actor);
}

int32_t start_fx_wp_ha_9(uint16_t targets, int32_t actor) {
    return start(9, targets, actor);
}

int32_t start_fx_wp_ha_10(uint16_t targets, int32_t actor) {
    return start(10, targets, actor);
}

int32_t start_fx_wp_ha_11(uint16_t targets, int32_t actor) {
    return start(11, targets, actor);
}

int32_t start_fx_wp_ha_12(uint16_t targets, int32_t actor) {
    return start(12, targets, actor);
}
