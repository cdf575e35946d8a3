#include "effects/enemy/gesui1.h"

#include "effects/frame/fx_frame.h"

render_object *gesui1_set;
flood_state gesui1_flood;

namespace {

// Row 2 is the semi-transparent surface's texture, row 3 the opaque one's.
flood_attack gesui1 = {&gesui1_set,
                       &gesui1_flood,
                       0,
                       1,
                       3,
                       2,
                       0,
                       nullptr,
                       {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr}};

void fx_gesui1_flood(int32_t) {
    flood_attack_surface(&gesui1);
}

void fx_gesui1_splash(int32_t) {
    flood_attack_splash(&gesui1);
}

void fx_gesui1_main(int32_t) {
    flood_attack_main(&gesui1, fx_gesui1_flood, fx_gesui1_splash);
}

// The flood runs toward -z when the targets lie on the side the entry names.
void begin_fx_gesui1_1(uint16_t mask, int32_t actor) {
    flood_attack_begin(&gesui1, mask, actor, fx_gesui1_main, 1);
}

void begin_fx_gesui1_2(uint16_t mask, int32_t actor) {
    flood_attack_begin(&gesui1, mask, actor, fx_gesui1_main, 0);
}

// Direction +1, level 0, speed 400 and the sine table, at each start.
void start(void) {
    load_fx_gesui1();
    flood_reset(&gesui1_flood);
}

} // namespace

void load_fx_gesui1(void) {
    fx_load_module(&gesui1_set, "SPECIAL/GESUI1");
}

int32_t start_fx_gesui1_1(uint16_t targets, int32_t actor) {
    start();
    begin_fx_gesui1_1(targets, actor);
    return 0;
}

int32_t start_fx_gesui1_2(uint16_t targets, int32_t actor) {
    start();
    begin_fx_gesui1_2(targets, actor);
    return 0;
}
