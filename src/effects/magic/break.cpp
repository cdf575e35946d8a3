// The targets' wind, shell and ring run side by side on one timeline per target; the
// shell swaps between its two rows (faded while it comes and goes, solid while it holds).
#include "effects/magic/break.h"

#include <algorithm>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"

// Plays three models on the ground at a target from tasks that count their own frames.
// start_fx_break loads the set and adds a main task per target, which adds the wind at count 0,
// the shell at 15 and the ring at 20, where it also queues the hit and ends. A piece holds its own
// copy of the position and scale, so it can outlive the main task. The model records, the shell
// and ring matrices and the cursor are shared between targets, so a piece writes its place and
// fade again before it draws.
render_object *break_set;
psx_svector break_spin;

namespace {

constexpr int32_t ONE_SOUND = ' ';
constexpr int32_t BREAK_SOUND = 85;
constexpr int32_t ROW_WIND = 0, ROW_SHELL_SOLID = 1, ROW_SHELL_FADING = 2, ROW_RING = 3;

struct break_main {
    psx_svector joint; // words 2-5: the target's hit joint
    int16_t w;         // 6: half the target's scale
    int16_t target;
};
struct break_piece {
    psx_svector position; // words 2-5, on the ground
    int16_t w;            // 6
};

effect_model_draw wind_model = {nullptr, 8, 0, 128, 0x20, 0};
effect_model_draw shell_model = {nullptr, 0, 0, 0, 0x20, 0};
effect_model_draw ring_model = {nullptr, 0x88, 0, 0, 0x20, 0};
psx_matrix shell_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
psx_matrix ring_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
void *break_cursor;

// The matrix has to be loaded before the model is drawn, and the cursor that comes back is kept as
// the starting point of the next draw, whichever piece makes it.
void draw(effect_model_draw &record, int32_t row, const psx_matrix &m) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    record.model = render_object_get_model(row, break_set);
    break_cursor = draw_effect_model(&record, nullptr, 12, break_cursor);
}

void on_ground(psx_matrix &m, const psx_svector &p) {
    m.t[0] = p.x;
    m.t[1] = 0;
    m.t[2] = p.z;
}

// Caps the upper end alone, so a large target's scale cannot wrap to a negative number when it is
// stored in 16 bits.
int32_t at_most_i16(int32_t v) {
    return std::min(v, 32767);
}

void fx_break_wind(int32_t) {
    task_slot &s = fx_running_slot();
    const break_piece &d = slot_data<break_piece>(s);
    const int32_t t = s.word1;
    if (t >= 25) {
        fx_end(s);
        return;
    }
    // Holds 128 through frame 14, then drops in a line: 128 at frame 15, 77 at frame 19 and 13 at
    // frame 24, the last one drawn.
    wind_model.fade = int16_t(t < 15 ? 128 : 128 - 128 * (t - 15) / 10);
    // Flat and a quarter wide at first, growing tall.
    const int32_t across = (848 * t / 25 + 256) * d.w >> 12;
    const psx_vector scale = {across, (896 * t / 25) * d.w >> 12, across};
    psx_matrix m{}, out{};
    psx_rot_matrix_yxz(&break_spin, &m);
    on_ground(m, d.position);
    psx_scale_matrix(&m, &scale);
    psx_comp_matrix(fx_camera(), &m, &out);
    draw(wind_model, ROW_WIND, out);
    if (fx_paused()) return;
    // The spin is shared, so three winds running together turn it by 576 a frame. The pause check
    // above keeps it still while paused.
    break_spin.y = int16_t(break_spin.y - 192);
    s.word1++;
}

void fx_break_shell(int32_t) {
    task_slot &s = fx_running_slot();
    const break_piece &d = slot_data<break_piece>(s);
    const int32_t t = s.word1;
    if (t >= 30) {
        fx_end(s);
        return;
    }
    // Frames 0 to 4 fade in, 5 to 19 are solid and 20 to 29 fade out. The fade value falls from
    // 4096 to 820, stays 0, then climbs from 0 to 3686.
    const bool solid = t >= 5 && t < 20;
    shell_model.mirror = solid ? 0x80 : 0x88;
    shell_model.fade = int16_t(solid ? 0 : t < 5 ? 4096 - 4096 * t / 5 : 4096 * (t - 20) / 10);
    const int32_t k = at_most_i16(d.w * 768 >> 12);
    on_ground(shell_matrix, d.position);
    psx_matrix out{};
    psx_comp_matrix(fx_camera(), &shell_matrix, &out);
    const psx_vector scale = {k, k, k};
    // The scale goes on the composed copy. Put on shell_matrix, which lives on between frames, it
    // would multiply up frame after frame.
    psx_scale_matrix(&out, &scale);
    draw(shell_model, solid ? ROW_SHELL_SOLID : ROW_SHELL_FADING, out);
    if (!fx_paused()) s.word1++;
}

void fx_break_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const break_piece &d = slot_data<break_piece>(s);
    const int32_t t = s.word1;
    // Wider on the ground each frame, its height kept.
    const int16_t k = int16_t(at_most_i16((4352 * t / 20 + 1024) * d.w >> 12));
    // Both entries are written afresh from the frame count, so rings of different size can share
    // the matrix. With a scale of 4096 they go from 1024 to 5158 at frame 19.
    ring_matrix.m[0][0] = ring_matrix.m[2][2] = k;
    on_ground(ring_matrix, d.position);
    if (t >= 20) {
        fx_end(s);
        return;
    }
    ring_model.fade = int16_t(4096 * t / 20);
    psx_set_far_color(0, 0, 0);
    psx_matrix out{};
    psx_comp_matrix(fx_camera(), &ring_matrix, &out);
    draw(ring_model, ROW_RING, out);
    if (!fx_paused()) s.word1++;
}

void add_piece(task_routine routine, const break_main &m) {
    if (break_piece *p = fx_add<break_piece>(routine)) {
        p->position = {m.joint.x, 0, m.joint.z, 0};
        p->w = m.w;
    }
}

void fx_break_main(int32_t) {
    // A held timeline leaves the count where it is, and returning here keeps the pieces of that
    // count from being added again.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const break_main &d = slot_data<break_main>(s);
    if (s.word1 == 0) add_piece(fx_break_wind, d);
    if (s.word1 == 15) add_piece(fx_break_shell, d);
    if (s.word1 == 20) {
        add_piece(fx_break_ring, d);
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_break_on_target(int16_t target, int16_t) {
    if (break_main *m = fx_add<break_main>(fx_break_main)) {
        actor_joint_position(target, fx_world.actor_joint(target, 0), &m->joint);
        m->w = int16_t(actor_scale(target) / 2);
        m->target = target;
    }
}

} // namespace

void load_fx_break(void) {
    fx_load_module(&break_set, "MAGIC/BREAK");
}

int32_t start_fx_break(uint16_t targets, int32_t actor) {
    load_fx_break();
    // The set is loaded by now even when there is nobody to hit. The sound below is played once
    // for the whole cast, not per target.
    if (!fx_has_targets(targets)) return 0;
    for_each_target_timed(targets, int16_t(actor), 0, fx_break_on_target);
    play_effect_sound(ONE_SOUND, pan_of_targets(targets), BREAK_SOUND);
    return 0;
}
