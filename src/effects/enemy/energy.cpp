/*
 * Describes one shot effect as a table of rows, counts and a sound, and passes it through
 * energy_kit to the shared shot code, which does the drawing and timing.
 */
#include "effects/enemy/energy.h"

#include "effects/limit/limit_kit.h"

render_object *energy_set;

namespace {
constexpr shot_look ENERGY = {
    .joint_slot = 6,
    .fading = 0,
    .ball_rows = {3, 4, 5},
    .ball_sprite_row = 9,
    .ball_steps = 6,
    .ball_life = 10,
    .ball_countdown = 3,
    .spark_row = 11,
    .ring_rows = {7, 8},
    .ring_shared = 0,
    .rim_row = 10,
    .rim_texture = 1,
    .burst_row = 6,
    .debris_row = 11,
    .impact_sound = 356,
};

// The target loop passes just target and actor, so this wrapper supplies the kit.
void fx_energy_launch(int16_t target, int16_t actor) {
    shot_cone_launch(&energy_kit, target, actor);
}

void begin_fx_energy(uint16_t targets, int32_t actor) {
    load_fx_energy();
    // The kit's records are reset before the first target is launched.
    shot_reset_records(&energy_kit);
    limit_for_each_target(targets, int16_t(actor), 4, fx_energy_launch);
}
} // namespace

shot_kit energy_kit = {.look = &ENERGY, .set = &energy_set};

void load_fx_energy(void) {
    fx_load_module(&energy_set, "SPECIAL/ENERGY");
}

int32_t start_fx_energy(uint16_t targets, int32_t actor) {
    load_fx_energy();
    begin_fx_energy(targets, actor);
    return 0;
}
