// The hammer of enemy skill 2: the model swings about its own z axis turned to the
// target's side; the debris are cells of the battle's third common effect texture.
#include "effects/magic/hanmmer.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

// Runs two parallel tasks per target, one drawing the hammer and one throwing debris.
// fx_hanmmer_place sizes both from the target's radius and starts them together, so their frame
// counts run side by side: the swing advances on frames 10 to 13 and the debris follows on frames
// 14 to 17. The debris task draws nothing itself but adds cell tasks, which move and animate on
// their own. The cells share one draw record and, with the hammer, one packet cursor.
render_object *hanmmer_handle;

namespace {

constexpr int32_t SWING_SOUND = 164;
constexpr int32_t ROW_HAMMER = 0;
constexpr int32_t HAMMER_JOINT = 10;
constexpr int32_t HIT_FRAME = 16;

struct hammer_data {
    psx_svector position; // words 2-5
    int16_t swing, swing_step, facing, growth, arm, lift, target;
    int32_t scale;
};
struct debris_data {
    psx_svector position;
    int16_t ring, spread, cell_scale, speed;
};
struct cell_data {
    psx_svector position;
    int16_t scale, vx, vz;
};

effect_cell_draw hanmmer_cell = {-16, -16, 0, 32, 31, 31, 128, 128, 128, 0x3c, 0x7dc7, nullptr};
void *hanmmer_cursor;

// Multiplies in 4096ths, where 4096 is 1.0; the 64-bit product keeps large factors from
// overflowing before the shift. Negative results round down, so -1 times 1 gives -1, not 0.
int32_t mul12(int32_t a, int32_t b) {
    return int32_t((int64_t(a) * b) >> 12);
}

void fx_hanmmer_cell(int32_t) {
    task_slot &s = fx_running_slot();
    cell_data &d = slot_data<cell_data>(s);
    // Steps through cells 32 wide, from u = 0 to 224 at frame 7. A ninth frame would give 256,
    // which wraps to 0 in the byte, so the life of 8 below cannot simply be raised.
    hanmmer_cell.u = uint8_t(32 * s.word1);
    hanmmer_cell.batch = fx_world.common_texture(3);
    effect_matrix_at(&d.position, d.scale, 0);
    hanmmer_cursor = draw_common_sprite(&hanmmer_cell, nullptr, 12, hanmmer_cursor);
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.vx);
    d.position.z = int16_t(d.position.z + d.vz);
    fx_draw_advance(s, 8);
}

void fx_hanmmer_debris(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    debris_data &d = slot_data<debris_data>(s);
    const int16_t f = s.word1;
    if (f >= 14 && f <= 17)
        for (int32_t i = 0; i < 9; i++) {
            psx_vector dir = {fx_rand_mod(1200) - 600, 0, 0};
            dir.z = fx_rand_mod(1200) - 600;
            psx_vector unit = {};
            psx_vector_normal(&dir, &unit);
            // With rd = 1200 the ring is 600 and the spread 300, so start distances run from 300
            // up across a band 600 wide. The same unit vector gives the speed its direction, so
            // cells fly straight out.
            const int32_t at = d.ring - d.spread + skill_rand_below(2 * d.spread);
            const int32_t v = d.speed + fx_rand_mod(32);
            if (cell_data *c = fx_add<cell_data>(fx_hanmmer_cell)) {
                c->position = {int16_t(d.position.x + mul12(at, unit.x)), d.position.y,
                               int16_t(d.position.z + mul12(at, unit.z)), 0};
                c->scale = d.cell_scale;
                c->vx = int16_t(mul12(v, unit.x));
                c->vz = int16_t(mul12(v, unit.z));
            }
        }
    if (f >= 26) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_hanmmer_hammer(int32_t) {
    task_slot &s = fx_running_slot();
    hammer_data &d = slot_data<hammer_data>(s);
    psx_matrix r1 = {}, r2 = {}, m = {};
    const psx_svector swing = {0, 0, d.swing, 0}, turn = {0, int16_t(d.facing + 1024), 0, 0};
    psx_rot_matrix(&swing, &r1);
    psx_rot_matrix(&turn, &r2);
    // The swing applies first, about the model's own z, and the turn to the target's side second;
    // with the factors swapped the hammer would swing about a world axis.
    psx_mul_matrix0(&r2, &r1, &m);
    // The arm goes through the turn alone, so the pivot stays put while the model swings about it.
    // The lift is subtracted below because up is -y.
    const psx_svector arm = {d.arm, 0, 0, 0};
    psx_vector off = {};
    psx_apply_matrix(&r2, &arm, &off);
    const psx_svector at = {int16_t(d.position.x + off.x), int16_t(d.position.y - d.lift + off.y),
                            int16_t(d.position.z + off.z), 0};
    skill_model_at(&m, d.scale, &at);
    psx_set_far_color(0, 0, 0);
    skill_draw_model(hanmmer_handle, ROW_HAMMER, 128, 0, 0, &hanmmer_cursor);
    if (fx_paused()) return;
    const int16_t f = s.word1;
    // Tested after the pause return: otherwise a pause on this frame would queue the hit again
    // each time the task ran.
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (f >= 10 && f <= 13) d.swing = int16_t(d.swing + d.swing_step);
    if (f <= 7) d.scale += d.growth;
    fx_draw_advance(s, 27);
}

void fx_hanmmer_place(int16_t target, int16_t) {
    const int32_t r = skill_radius(target, 288, 1900);
    const psx_svector at = skill_joint(target, HAMMER_JOINT);
    if (hammer_data *h = fx_add<hammer_data>(fx_hanmmer_hammer)) {
        h->position = at;
        h->swing = 0;
        h->swing_step = -256;
        h->facing = skill_facing(target);
        h->scale = 0;
        // Eight steps, on frames 0 to 7, bring the scale from 0 to about r / 750 in 4096ths: r =
        // 750 gives 512 a frame and 4096 at frame 8.
        h->growth = int16_t(((r * 4096) / 750) / 8);
        h->arm = int16_t(r * 750 / 650);
        h->lift = int16_t(r * 750 / 900);
        h->target = target;
    }
    const int32_t rd = r < 1266 ? r : 1266;
    if (debris_data *d = fx_add<debris_data>(fx_hanmmer_debris)) {
        d->position = at;
        d->ring = int16_t(rd / 2);
        d->spread = int16_t((rd / 2) / 2);
        d->cell_scale = int16_t(rd * 4096 / 350);
        d->speed = int16_t(rd * 50 / 600);
    }
    play_effect_sound(32, pan_of_point(&at), SWING_SOUND);
}

void begin_fx_hanmmer(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    for_each_target_timed(targets, int16_t(actor), 5, fx_hanmmer_place);
}

} // namespace

void load_fx_hanmmer(void) {
    fx_load_module(&hanmmer_handle, "blue/hanmmer");
}

int32_t start_fx_hanmmer(uint16_t targets, int32_t actor) {
    load_fx_hanmmer();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_hanmmer(targets, actor);
    return 0;
}
