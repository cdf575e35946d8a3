/*
 * Binds the timeline and tasks shared with HIKARI3 to a module of its own, whose last field
 * selects the blue flash and the stage dim. A task routine receives only a number, so each small
 * wrapper here exists to name the module, and main passes the wrappers on as the tasks to add.
 */
#include "effects/enemy/hikari2.h"

#include "effects/frame/fx_frame.h"

hikari_module hikari2 = {nullptr,
                         0,
                         0,
                         {},
                         nullptr,
                         {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                         {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                         1};

namespace {

void fx_hikari2_glow(int32_t) {
    hikari_sprite(hikari2, 0);
}
void fx_hikari2_spark(int32_t) {
    hikari_sprite(hikari2, 1);
}
void fx_hikari2_flash(int32_t) {
    hikari_flash(hikari2);
}
void fx_hikari2_main(int32_t) {
    hikari_main(hikari2, fx_hikari2_flash, fx_hikari2_glow, fx_hikari2_spark);
}
void fx_hikari2_target(int16_t target, int16_t actor) {
    hikari_target(fx_hikari2_main, target, actor);
}

void begin_fx_hikari2(uint16_t targets, int32_t actor) {
    load_fx_hikari2();
    hikari_begin(targets, actor, fx_hikari2_target);
}

} // namespace

void load_fx_hikari2(void) {
    fx_load_module(&hikari2.handle, "SPECIAL/HIKARI2");
}

int32_t start_fx_hikari2(uint16_t targets, int32_t actor) {
    // Clears what the last cast left; frame 4 of the timeline sets both again.
    hikari2.level = hikari2.step = 0;
    begin_fx_hikari2(targets, actor);
    return 0;
}
