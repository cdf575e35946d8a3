/*
 * Binds thirteen weapon variants to the shared throw code, all with one motion. Each numbered
 * entry passes its number through start to throw_start, together with the module record that holds
 * the folder, model count and style row. Only the variant differs between entries.
 */
#include "effects/magic/wp_ga.h"

#include "effects/magic/throws.h"

namespace {

// A single row, so index 0 is the only valid style here.
constexpr throw_style STYLES[] = {
    {THROW_SINGLE, 20, THROW_FLIES, THROW_TUMBLE, THROW_LOCAL_NONE, 102, 102, -700, 20, 1, 0, 0, 21,
     225, 26, 1, 1024, 30},
};

// The style is fixed at 0, so no table by variant is needed; a weapon with another motion would
// need a second row and a way to choose it.
int32_t start(int32_t variant, uint16_t targets, int32_t actor) {
    return throw_start(&wp_ga_module, variant, 0, targets, actor);
}

} // namespace

// The model count has to keep pace with the entries, whose variants run from 0 to 12.
throw_module wp_ga_module = {.folder = "item/wp_ga",
                             .models = 13,
                             .styles = STYLES,
                             .style_count = int32_t(sizeof STYLES / sizeof STYLES[0])};

void load_fx_wp_ga(void) {
    throw_load(&wp_ga_module);
}

int32_t start_fx_wp_ga_0(uint16_t targets, int32_t actor) {
    return start(0, targets, actor);
}

int32_t start_fx_wp_ga_1(uint16_t targets, int32_t actor) {
    return start(1, targets, actor);
}

int32_t start_fx_wp_ga_2(uint16_t targets, int32_t actor) {
    return start(2, targets, actor);
}

int32_t start_fx_wp_ga_3(uint16_t targets, int32_t actor) {
    return start(3, targets, actor);
}

int32_t start_fx_wp_ga_4(uint16_t targets, int32_t actor) {
    return start(4, targets, actor);
}

int32_t start_fx_wp_ga_5(uint16_t targets, int32_t actor) {
    return start(5, targets, actor);
}

int32_t start_fx_wp_ga_6(uint16_t targets, int32_t actor) {
    return start(6, targets, actor);
}

int32_t start_fx_wp_ga_7(uint16_t targets, int32_t actor) {
    return start(7, targets, actor);
}

int32_t start_fx_wp_ga_8(uint16_t targets, int32_t actor) {
    return start(8, targets, actor);
}

int32_t start_fx_wp_ga_9(uint16_t targets, int32_t actor) {
    return start(9, targets, actor);
}

int32_t start_fx_wp_ga_10(uint16_t targets, int32_t actor) {
    return start(10, targets, actor);
}

int32_t start_fx_wp_ga_11(uint16_t targets, int32_t actor) {
    return start(11, targets, actor);
}

int32_t start_fx_wp_ga_12(uint16_t targets, int32_t actor) {
    return start(12, targets, actor);
}
