/*
 * Gives fifteen thrown-weapon models their entry points, all sharing a single motion style. Each
 * entry passes its variant, 0 to 14, to the local start, which adds the module and style 0 and
 * leaves the flight to the shared throw code. Nothing is kept here between throws except the
 * module object, which the load function and the starts both use.
 */
#include "effects/magic/wp_ko.h"

#include "effects/magic/throws.h"

namespace {

// The row is filled by position, so its values must stay in the order in which throw_style
// declares its fields.
constexpr throw_style STYLES[] = {
    {THROW_SINGLE, 4, THROW_STOPS, THROW_ALIGNED, THROW_LOCAL_NONE, 0, 0, 0, -1, 0, 0, 380, 4, 18,
     22, 1, 512, 30},
};

int32_t start(int32_t variant, uint16_t targets, int32_t actor) {
    return throw_start(&wp_ko_module, variant, 0, targets, actor);
}

} // namespace

// A new weapon needs the model count raised by hand and a further entry function; the style count
// takes care of itself.
throw_module wp_ko_module = {.folder = "item/wp_ko",
                             .models = 15,
                             .styles = STYLES,
                             .style_count = int32_t(sizeof STYLES / sizeof STYLES[0])};

void load_fx_wp_ko(void) {
    throw_load(&wp_ko_module);
}

int32_t start_fx_wp_ko_0(uint16_t targets, int32_t actor) {
    return start(0, targets, actor);
}

int32_t start_fx_wp_ko_1(uint16_t targets, int32_t actor) {
    return start(1, targets, actor);
}

int32_t start_fx_wp_ko_2(uint16_t targets, int32_t actor) {
    return start(2, targets, actor);
}

int32_t start_fx_wp_ko_3(uint16_t targets, int32_t actor) {
    return start(3, targets, actor);
}

int32_t start_fx_wp_ko_4(uint16_t targets, int32_t actor) {
    return start(4, targets, actor);
}

int32_t start_fx_wp_ko_5(uint16_t targets, int32_t actor) {
    return start(5, targets, actor);
}

int32_t start_fx_wp_ko_6(uint16_t targets, int32_t actor) {
    return start(6, targets, actor);
}

int32_t start_fx_wp_ko_7(uint16_t targets, int32_t actor) {
    return start(7, targets, actor);
}

int32_t start_fx_wp_ko_8(uint16_t targets, int32_t actor) {
    return start(8, targets, actor);
}

int32_t start_fx_wp_ko_9(uint16_t targets, int32_t actor) {
    return start(9, targets, actor);
}

int32_t start_fx_wp_ko_10(uint16_t targets, int32_t actor) {
    return start(10, targets, actor);
}

int32_t start_fx_wp_ko_11(uint16_t targets, int32_t actor) {
    return start(11, targets, actor);
}

int32_t start_fx_wp_ko_12(uint16_t targets, int32_t actor) {
    return start(12, targets, actor);
}

int32_t start_fx_wp_ko_13(uint16_t targets, int32_t actor) {
    return start(13, targets, actor);
}

int32_t start_fx_wp_ko_14(uint16_t targets, int32_t actor) {
    return start(14, targets, actor);
}
