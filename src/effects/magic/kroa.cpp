// Four sprites a frame between the floor and twice each target's joint height for 26
// frames; the target is struck at its timeline's frame 12.
#include "effects/magic/kroa.h"

#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/swarm.h"

render_object *kroa_set;

namespace {

constexpr int32_t KROA_SOUND = 308;

swarm_ring kroa_ring;
void fx_kroa_sparkles(int32_t);
const swarm_kind KROA = {&kroa_ring, &kroa_set, 4, 12, 12, 0, 40, 450, 1};

void fx_kroa_main(int32_t) {
    swarm_main(KROA, fx_kroa_sparkles);
}
void fx_kroa_sparkles(int32_t) {
    swarm_sparkles(KROA);
}
void fx_kroa_on_target(int16_t target, int16_t) {
    swarm_on_target(KROA, fx_kroa_main, target);
}

} // namespace

void load_fx_kroa(void) {
    fx_load_module(&kroa_set, "MAGIC/KROA");
}

// The draw-list task comes before the load here.
void begin_fx_kroa(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    load_fx_kroa();
    for_each_target_timed(targets, int16_t(actor), 1, fx_kroa_on_target);
    kroa_ring.write = 0;
    fx_opening_sound(targets, KROA_SOUND);
}

int32_t start_fx_kroa(uint16_t targets, int32_t actor) {
    if (fx_has_targets(targets)) begin_fx_kroa(targets, actor);
    return 0;
}
