// Three sprites a frame around each target's joint height for 26 frames; the target is
// struck at its timeline's frame 28 with a second sound.
#include "effects/magic/wessoth.h"

#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/swarm.h"

render_object *wessoth_set;

namespace {

constexpr int32_t WESSOTH_SOUND = 308;

swarm_ring wessoth_ring;
void fx_wessoth_sparkles(int32_t);
const swarm_kind WESSOTH = {&wessoth_ring, &wessoth_set, 3, 8, 28, 177, 35, 540, 0};

void fx_wessoth_main(int32_t) {
    swarm_main(WESSOTH, fx_wessoth_sparkles);
}
void fx_wessoth_sparkles(int32_t) {
    swarm_sparkles(WESSOTH);
}
void fx_wessoth_on_target(int16_t target, int16_t) {
    swarm_on_target(WESSOTH, fx_wessoth_main, target);
}

} // namespace

void load_fx_wessoth(void) {
    fx_load_module(&wessoth_set, "magic/wessoth");
}

void begin_fx_wessoth(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    for_each_target_timed(targets, int16_t(actor), 1, fx_wessoth_on_target);
    wessoth_ring.write = 0;
    fx_opening_sound(targets, WESSOTH_SOUND);
}

int32_t start_fx_wessoth(uint16_t targets, int32_t actor) {
    load_fx_wessoth();
    if (fx_has_targets(targets)) begin_fx_wessoth(targets, actor);
    return 0;
}
