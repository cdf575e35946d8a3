/*
 * Gives eleven thrown-weapon models their entry points, each throw taking one of two motion styles
 * at random. An entry only supplies its variant, 0 to 10; the local start draws the style and
 * passes both to the shared throw code along with the module. The same weapon can therefore move
 * differently from one throw to the next.
 */
#include "effects/magic/wp_il.h"

#include "effects/magic/throws.h"
#include "host/host_rand.h"

namespace {

constexpr throw_style STYLES[] = {
    {THROW_SINGLE, 6, THROW_STOPS, THROW_ALIGNED, THROW_LOCAL_NONE, 0, 0, 0, -1, 0, 0, 380, 6, 50,
     22, 1, 512, 30},
    {THROW_SINGLE, 5, THROW_SPIN_RISE, THROW_ALIGNED, THROW_LOCAL_Y, 0, 0, 0, -1, 0, 800, 0, 5, 50,
     6, 1, 170, 30},
};

// The remainder by 2 is an index into STYLES, so it has to match the table's two rows: a third row
// would be counted in style_count but never drawn here.
int32_t start(int32_t variant, uint16_t targets, int32_t actor) {
    return throw_start(&wp_il_module, variant, host_rand() % 2, targets, actor);
}

} // namespace

throw_module wp_il_module = {.folder = "item/wp_il",
                             .models = 11,
                             .styles = STYLES,
                             .style_count = int32_t(sizeof STYLES / sizeof STYLES[0])};

void load_fx_wp_il(void) {
    throw_load(&wp_il_module);
}

int32_t start_fx_wp_il_0(uint16_t targets, int32_t actor) {
    return start(0, targets, actor);
}

int32_t start_fx_wp_il_1(uint16_t targets, int32_t actor) {
    return start(1, targets, actor);
}

int32_t start_fx_wp_il_2(uint16_t targets, int32_t actor) {
    return start(2, targets, actor);
}

int32_t start_fx_wp_il_3(uint16_t targets, int32_t actor) {
    return start(3, targets, actor);
}

int32_t start_fx_wp_il_4(uint16_t targets, int32_t actor) {
    return start(4, targets, actor);
}

int32_t start_fx_wp_il_5(uint16_t targets, int32_t actor) {
    return start(5, targets, actor);
}

int32_t start_fx_wp_il_6(uint16_t targets, int32_t actor) {
    return start(6, targets, actor);
}

int32_t start_fx_wp_il_7(uint16_t targets, int32_t actor) {
    return start(7, targets, actor);
}

int32_t start_fx_wp_il_8(uint16_t targets, int32_t actor) {
    return start(8, targets, actor);
}

int32_t start_fx_wp_il_9(uint16_t targets, int32_t actor) {
    return start(9, targets, actor);
}

int32_t start_fx_wp_il_10(uint16_t targets, int32_t actor) {
    return start(10, targets, actor);
}
