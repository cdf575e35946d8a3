// NAPARM's pieces with ROKET's rows; its own is the rocket, aimed along its flight and
// leaving a puff of kind 3 every frame.
#include "effects/enemy/roket.h"

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"

namespace {

constexpr int32_t LAUNCH_SOUND = 130, CENTRE_PAN = 64;
constexpr int16_t ROCKET_FRAMES = 20, ROCKET_FALL = 30, ROCKET_PUFF = 3;
constexpr int32_t FLAME_SCALE = 8192;

// A task routine is given no module, so these wrappers bind NAPARM's shared pieces to roket and
// its rows.
void fx_roket_main(int32_t) {
    naparm_main(roket);
}
void fx_roket_puff(int32_t) {
    naparm_puff(roket);
}
void fx_roket_plume(int32_t) {
    naparm_plume(roket);
}
void fx_roket_ring(int32_t) {
    naparm_ring(roket);
}
void fx_roket_dome(int32_t) {
    naparm_dome(roket);
}
void fx_roket_dust(int32_t) {
    naparm_dust(roket);
}

// Rises for 10 frames and falls for 10, ending over the target 300 above the launch.
void fx_roket_rocket(int32_t) {
    naparm_module &m = roket;
    task_slot &s = fx_running_slot();
    naparm_shot &d = slot_data<naparm_shot>(s);
    const int32_t n = s.word1;
    psx_matrix look{}, upright{}, local{};
    // Rebuilt each frame because the velocity tilts as the rocket falls. The quarter turn about x
    // acts on the model first, then the look matrix points it along the flight.
    look_matrix(&d.velocity, &look);
    const psx_svector turn = {-1024, 0, 0, 0};
    psx_rot_matrix(&turn, &upright);
    psx_mul_matrix0(&look, &upright, &local);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    // If the module or the row is missing, the rocket goes unseen but still flies and leaves its
    // puffs.
    if (m.handle && m.row_missile < m.handle->row_count)
        limit_draw_model(&m.missile, m.handle, m.row_missile, local, 0, &m.cursor);
    effect_matrix_at(&d.position, FLAME_SCALE, 0);
    if (m.handle && m.row_flame < m.handle->row_count)
        limit_draw_sprite(&m.flame, m.handle, m.row_flame, n % 3, &m.cursor);
    if (fx_paused()) return;
    naparm_add_puff(m, d.position, {0, 0, 0, 0}, ROCKET_PUFF);
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    // The position has already taken the old velocity, so over 20 frames the fall puts 30 * (0 + 1
    // + ... + 19) = 5700 into y.
    d.velocity.y = int16_t(d.velocity.y + ROCKET_FALL);
    fx_draw_advance(s, ROCKET_FRAMES);
}

// Filled by position, so the order must follow the members of naparm_tasks.
const naparm_tasks ROKET_TASKS = {fx_roket_main, fx_roket_puff, fx_roket_plume, fx_roket_rocket,
                                  fx_roket_ring, fx_roket_dome, fx_roket_dust};
// Indexed by puff kind, like the scales below: the rocket's trail, kind 3, takes row 10 at scale
// 12288. Both arrays must have puff_kinds entries.
const int16_t PUFF_ROWS[4] = {7, 8, 9, 10};
const int32_t PUFF_SCALES[4] = {6144, 8192, 8192, 12288};

void fx_roket_launch(int16_t target, int16_t actor) {
    naparm_launch(roket, target, actor);
}

void begin_fx_roket(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 4, fx_roket_launch);
    fx_actor_sound(LAUNCH_SOUND, actor, CENTRE_PAN);
}

} // namespace

naparm_module roket = [] {
    naparm_module m{};
    m.tasks = &ROKET_TASKS;
    m.row_missile = 0, m.row_ring = 5, m.row_flame = 6, m.row_dust = 9, m.row_streak = -1;
    m.puff_rows = PUFF_ROWS, m.puff_scales = PUFF_SCALES, m.puff_kinds = 4;
    // These times depend on one another: the rocket is added at 10 and flies for ROCKET_FRAMES,
    // 20, so it arrives at 30, the impact.
    m.life = 60, m.missile_at = 10, m.impact_at = 30, m.hit_at = 50;
    m.plume_rise = 200, m.plume_spread = 200, m.plume_fall = 40;
    m.launch_sound = 0;
    m.rocket = 1;
    // roket is still being built while this lambda runs, so only its address can be used here, not
    // its contents.
    naparm_records(m, roket, 11);
    return m;
}();

void load_fx_roket(void) {
    fx_load_module(&roket.handle, "SPECIAL/ROKET");
}

int32_t start_fx_roket(uint16_t targets, int32_t actor) {
    load_fx_roket();
    naparm_start(roket);
    if (!fx_has_targets(targets)) return 0;
    begin_fx_roket(targets, actor);
    return 0;
}
