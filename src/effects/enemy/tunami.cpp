// The flood attack's steps over the module's own state: row 2 is the opaque surface's
// texture, row 3 the semi-transparent one's.
#include "effects/enemy/tunami.h"

#include "effects/frame/fx_frame.h"

render_object *tunami_set;
flood_state tunami_flood;

namespace {

flood_attack tunami = {&tunami_set,
                       &tunami_flood,
                       0,
                       1,
                       2,
                       3,
                       0,
                       nullptr,
                       {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr}};

void fx_tunami_flood(int32_t) {
    flood_attack_surface(&tunami);
}

void fx_tunami_splash(int32_t) {
    flood_attack_splash(&tunami);
}

void fx_tunami_main(int32_t) {
    flood_attack_main(&tunami, fx_tunami_flood, fx_tunami_splash);
}

void begin_fx_tunami(uint16_t mask, int32_t actor) {
    flood_attack_begin(&tunami, mask, actor, fx_tunami_main, 1);
}

} // namespace

void load_fx_tunami(void) {
    fx_load_module(&tunami_set, "SPECIAL/TUNAMI");
}

// Direction +1, level 0, speed 400 and the sine table, at each start.
int32_t start_fx_tunami(uint16_t targets, int32_t actor) {
    load_fx_tunami();
    flood_reset(&tunami_flood);
    begin_fx_tunami(targets, actor);
    return 0;
}
