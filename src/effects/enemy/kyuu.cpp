/*
 * Runs the draining orb code declared in kyuu2.h on a second module with its own model set, draw
 * records and sound. Task routines receive only an integer, so small wrappers hand the module to
 * the shared functions. The module in turn holds those wrappers, so each piece that is spawned
 * stays with this set.
 */
#include "effects/enemy/kyuu.h"

#include "effects/frame/fx_frame.h"

namespace {

// Repeats the values in kyuu2.cpp, whose unnamed namespace hides them from here.
constexpr int32_t ROW_TRAIL = 1, ROW_GLINT = 4;

void fx_kyuu_orb(int32_t) {
    kyuu_orb(kyuu);
}
void fx_kyuu_swirl(int32_t) {
    kyuu_swirl(kyuu);
}
void fx_kyuu_drop(int32_t) {
    kyuu_drop(kyuu);
}
void fx_kyuu_trail(int32_t) {
    kyuu_sparkle(kyuu, kyuu.trail, ROW_TRAIL);
}
void fx_kyuu_drip(int32_t) {
    kyuu_drip(kyuu);
}
void fx_kyuu_glint(int32_t) {
    kyuu_sparkle(kyuu, kyuu.glint, ROW_GLINT);
}
void fx_kyuu_main(int32_t) {
    kyuu_main(kyuu);
}
void fx_kyuu_launch(int16_t target, int16_t actor) {
    kyuu_launch(fx_kyuu_main, target, actor);
}

} // namespace

// The entries follow kyuu_module's field order; the six routines share one type, so the compiler
// would not notice two swapped.
kyuu_module kyuu = {nullptr,
                    nullptr,
                    {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                    {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                    {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                    {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                    {nullptr, 0, 0, 0, 0, 0},
                    fx_kyuu_orb,
                    fx_kyuu_swirl,
                    fx_kyuu_drop,
                    fx_kyuu_trail,
                    fx_kyuu_drip,
                    fx_kyuu_glint,
                    7};

void load_fx_kyuu(void) {
    fx_load_module(&kyuu.handle, "SPECIAL/KYUU");
}

int32_t start_fx_kyuu(uint16_t targets, int32_t actor) {
    load_fx_kyuu();
    kyuu_begin(fx_kyuu_launch, targets, actor);
    return 0;
}
