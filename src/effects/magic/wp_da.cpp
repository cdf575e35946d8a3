/*
 * Binds fifteen weapon variants to the shared throw code. Each numbered entry passes its own
 * number to start, which looks up the motion style for it and hands both to throw_start with the
 * module record. The record holds the folder, the model count and the style rows. A new variant
 * therefore needs an entry, a place in STYLE_OF and a higher model count together.
 */
#include "effects/magic/wp_da.h"

#include "effects/magic/throws.h"

namespace {

// Rows are chosen by position through STYLE_OF, so reordering them changes how the weapons move.
constexpr throw_style STYLES[] = {
    {THROW_SINGLE, 12, THROW_GLIDE_RISE, THROW_ALONG_PATH, THROW_LOCAL_NONE, 170, 170, -400, -1, 0,
     0, 80, 13, 484, 24, 0, 682, 30},
    {THROW_SINGLE, 18, THROW_FLIES, THROW_TUMBLE, THROW_LOCAL_NONE, 113, 113, -600, 18, 1, 0, 80,
     18, 484, 24, 1, 682, 30},
};
// The motion style of each weapon.
constexpr int32_t STYLE_OF[] = {0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1};

// The variant indexes STYLE_OF unchecked and must lie in 0 to 14. Variant 3, for example, gives
// style 1.
int32_t start(int32_t variant, uint16_t targets, int32_t actor) {
    return throw_start(&wp_da_module, variant, STYLE_OF[variant], targets, actor);
}

} // namespace

// Points at STYLES, which lives as long as the program; the count follows the array when a row is
// added.
throw_module wp_da_module = {.folder = "item/wp_da",
                             .models = 15,
                             .styles = STYLES,
                             .style_count = int32_t(sizeof STYLES / sizeof STYLES[0])};

void load_fx_wp_da(void) {
    throw_load(&wp_da_module);
}

int32_t start_fx_wp_da_0(uint16_t targets, int32_t actor) {
    return start(0, targets, actor);
}

int32_t start_fx_wp_da_1(uint16_t targets, int32_t actor) {
    return start(1, targets, actor);
}

int32_t start_fx_wp_da_2(uint16_t targets, int32_t actor) {
    return start(2, targets, actor);
}

int32_t start_fx_wp_da_3(uint16_t targets, int32_t actor) {
    return start(3, targets, actor);
}

int32_t start_fx_wp_da_4(uint16_t targets, int32_t actor) {
    return start(4, targets, actor);
}

int32_t start_fx_wp_da_5(uint16_t targets, int32_t actor) {
    return start(5, targets, actor);
}

// Variant 6 tumbles, as 14 does, though the other even variants glide.
int32_t start_fx_wp_da_6(uint16_t targets, int32_t actor) {
    return start(6, targets, actor);
}

int32_t start_fx_wp_da_7(uint16_t targets, int32_t actor) {
    return start(7, targets, actor);
}

int32_t start_fx_wp_da_8(uint16_t targets, int32_t actor) {
    return start(8, targets, actor);
}

int32_t start_fx_wp_da_9(uint16_t targets, int32_t actor) {
    return start(9, targets, actor);
}

int32_t start_fx_wp_da_10(uint16_t targets, int32_t actor) {
    return start(10, targets, actor);
}

int32_t start_fx_wp_da_11(uint16_t targets, int32_t actor) {
    return start(11, targets, actor);
}

int32_t start_fx_wp_da_12(uint16_t targets, int32_t actor) {
    return start(12, targets, actor);
}

int32_t start_fx_wp_da_13(uint16_t targets, int32_t actor) {
    return start(13, targets, actor);
}

int32_t start_fx_wp_da_14(uint16_t targets, int32_t actor) {
    return start(14, targets, actor);
}
