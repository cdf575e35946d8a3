// The flight of a thrown weapon. A throw across the field arcs higher: the arc's height is
// multiplied by 1 + (the angle between the thrower's facing and the throw) / 190, 1 for a
// target straight ahead and 11 for one behind.
#include "effects/magic/throws.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

// Carries a throw from its start to its hit as three tasks. throw_start stores the variant, style,
// target and thrower in the module and queues the aim, which fills in the joints and the facing,
// ends itself and adds a timeline. The single timeline launches one flying model at its frame 0
// and reports the hit on its own count, while the flight task moves and draws the model. The tasks
// find the module by its number in known, and the draws pass throw_cursor along.
constexpr int32_t TIMELINE_LAST = 30;
constexpr int32_t MAX_MODULES = 8;
throw_module *known[MAX_MODULES];
void *throw_cursor;

// Registers the module in the first free entry on its first throw and returns the same number on
// later ones. MAX_MODULES has to cover every module, as a full table answers 0, the first module's
// number.
int16_t number_of(throw_module *m) {
    for (int16_t i = 0; i < MAX_MODULES; i++) {
        if (known[i] == m) return i;
        if (!known[i]) {
            known[i] = m;
            return i;
        }
    }
    return 0;
}

struct timeline_data {
    int16_t module;
};

const throw_style &style_of(const throw_module *m) {
    return m->styles[m->style >= 0 && m->style < m->style_count ? m->style : 0];
}

// The arc's height multiplier of the throw.
int32_t arc_k(throw_module *m) {
    psx_vector axis;
    // The angle is in 4096ths of a turn and the division is whole: a throw to the side gives 1024
    // / 190 + 1 = 6, one behind 2048 / 190 + 1 = 11.
    return vector_angle(&m->forward, &m->direction, &axis) / 190 + 1;
}

void local_turn(throw_local kind, int16_t a, psx_matrix *out) {
    psx_svector angles = {0, 0, 0, 0};
    switch (kind) {
    case THROW_LOCAL_NONE:
        psx_rot_matrix(&angles, out);
        break;
    case THROW_LOCAL_Y:
        angles.y = a;
        psx_rot_matrix(&angles, out);
        break;
    case THROW_LOCAL_Y_FLAT:
        angles.y = a, angles.z = -1024;
        psx_rot_matrix_yxz(&angles, out);
        break;
    case THROW_LOCAL_X_FIRST:
        angles.x = a;
        psx_rot_matrix_yxz(&angles, out);
        break;
    }
}

void fx_throw_fly(int32_t) {
    task_slot &s = fx_running_slot();
    throw_flight &f = slot_data<throw_flight>(s);
    throw_module *m = throw_module_at(f.position.pad);
    const throw_style &st = style_of(m);
    const int32_t frame = s.word1;
    // The vertical offset of the drawn point.
    int32_t lift = 0;
    if (st.arc_height) {
        const int32_t arc = ((psx_rsin(f.arc_phase) * st.arc_height) >> 12) * arc_k(m);
        lift = arc;
        // From frame 12 arc_phase is no longer an angle but the height itself. The update at frame
        // 12 clears it and picks a step, so with -75 the lift is 0 at 13, -75 at 14 and -150 at
        // 15.
        if (st.motion == THROW_GLIDE_RISE && frame >= 12) lift = frame == 12 ? 0 : f.arc_phase;
    }
    const psx_svector drawn = {f.position.x, int16_t(f.position.y + lift), f.position.z,
                               f.position.pad};
    psx_matrix turn;
    if (st.orient == THROW_TUMBLE) {
        const psx_svector angles = {f.spin_a, 0, f.spin_b, 0};
        psx_rot_matrix(&angles, &turn);
    } else if (st.orient == THROW_ALIGNED) {
        local_turn(st.local, f.spin_a, &turn);
        throw_align(m->direction, &turn);
    } else {
        local_turn(THROW_LOCAL_NONE, 0, &turn);
        const psx_vector moved = {drawn.x - m->previous.x, drawn.y - m->previous.y,
                                  drawn.z - m->previous.z};
        psx_vector way;
        psx_vector_normal(&moved, &way);
        throw_align(way, &turn);
        // previous must hold while paused, or the movement would be zero and the direction lost. A
        // stuck lob keeps its frame 9 point for the same reason, since it stops moving.
        if (!fx_paused() && (st.motion != THROW_STUCK_LOB || frame < 10))
            m->previous = {drawn.x, drawn.y, drawn.z, 0};
    }
    int32_t row = m->variant, fade = 0;
    if (st.fade_from >= 0 && frame >= st.fade_from) {
        row = m->variant + (st.fade_copy ? m->models : 0);
        fade = (frame - st.fade_from) * st.fade_step;
    }
    // The lift goes only into this copy; written back to the task's own position, it would add up
    // from frame to frame.
    throw_flight at = f;
    at.position = drawn;
    throw_draw(m, at, frame, turn, st.offset, row, fade);
    if (frame >= st.last_frame) fx_end(s);
    if (fx_paused()) return;
    // The motion.
    auto move = [&](int32_t sign) {
        f.position.x = int16_t(f.position.x + sign * f.vx);
        f.position.y = int16_t(f.position.y + sign * f.vy);
        f.position.z = int16_t(f.position.z + sign * f.vz);
    };
    switch (st.motion) {
    case THROW_FLIES:
    case THROW_GLIDE_RISE:
    case THROW_SPIN_RISE:
        move(1);
        break;
    case THROW_STOPS:
    case THROW_STUCK_LOB:
        // Moves come after drawing, so a length of 3000 over 12 flight frames is 250 a frame, and
        // the weapon is drawn at the target, but for rounding, at frame 12.
        if (frame < st.flight_frames) move(1);
        break;
    case THROW_BOOMERANG:
        if (frame <= 11) move(1);
        if (frame >= 12 && frame <= 23) move(-1);
        break;
    }
    if (st.motion != THROW_STUCK_LOB || frame < st.flight_frames)
        f.arc_phase = int16_t(f.arc_phase + f.arc_step);
    if (st.motion != THROW_BOOMERANG || frame <= 23) f.spin_a = int16_t(f.spin_a + f.spin_a_step);
    f.spin_b = int16_t(f.spin_b + f.spin_b_step);
    if (frame == st.rearc_after) f.arc_phase = 0;
    if (st.motion == THROW_GLIDE_RISE && frame == 12) {
        f.arc_phase = 0;
        f.arc_step = int16_t(-(host_rand() % 30 + 60));
    }
    if (st.motion == THROW_SPIN_RISE && frame >= 5) {
        // The climb grows by half each frame from the launch's -12: -12, -18, -27, -41. arc_step
        // must stay 0 in this motion, as it is added to the same field above.
        f.position.y = int16_t(f.position.y + f.arc_phase);
        f.arc_phase = int16_t(f.arc_phase + (f.arc_phase >> 1));
    }
    if (st.motion == THROW_BOOMERANG && frame == 6) throw_hit_sound(m, st.sound);
    s.word1++;
}

void fx_throw_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t number = slot_data<timeline_data>(s).module;
    throw_module *m = throw_module_at(number);
    const throw_style &st = style_of(m);
    const int16_t frame = s.word1;
    if (frame == 0) {
        int32_t length = 0;
        throw_launch_direction(m, &length);
        const int32_t speed = length / (st.flight_frames ? st.flight_frames : 1);
        if (throw_flight *f = fx_add<throw_flight>(fx_throw_fly)) {
            f->position = m->from;
            f->position.pad = number;
            f->vx = int16_t(throw_mul12(speed, m->direction.x));
            f->vy = int16_t(throw_mul12(speed, m->direction.y));
            f->vz = int16_t(throw_mul12(speed, m->direction.z));
            f->arc_phase = st.arc_phase;
            f->arc_step = st.arc_step;
            if (st.motion == THROW_SPIN_RISE) f->arc_phase = -12, f->arc_step = 0;
            if (st.tumble) {
                const int32_t r1 = host_rand() % 200 + 180;
                const int32_t r2 = host_rand() % 150 + 160;
                f->spin_a = f->spin_a_step = int16_t(r1);
                f->spin_b = f->spin_b_step = int16_t(r2);
            } else {
                f->spin_a_step = st.spin_step;
            }
            // One step behind the start, so a model turned along its path has a direction on its
            // first frame, even with no arc.
            m->previous = {int16_t(m->from.x - f->vx), int16_t(m->from.y - f->vy),
                           int16_t(m->from.z - f->vz), 0};
        }
    }
    // The hit goes by this task's counter, not by where the weapon is. Frame 30 still hits; a
    // later hit_frame would never come, as the task ends there.
    if (frame == st.hit_frame) throw_hit(m, st.sound);
    if (frame >= TIMELINE_LAST) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_throw_aim(int32_t) {
    task_slot &s = fx_running_slot();
    const int16_t number = slot_data<timeline_data>(s).module;
    fx_end(s);
    throw_module *m = throw_module_at(number);
    actor_joint_position(m->first, fx_world.actor_joint(m->first, 0), &m->target);
    actor_joint_position(m->actor, fx_world.actor_joint(m->actor, 0), &m->from);
    psx_svector root, angles;
    fx_world.actor_place(m->actor, &root, &angles);
    const psx_svector facing = {0, angles.y, 0, 0};
    psx_matrix r;
    psx_rot_matrix(&facing, &r);
    const psx_vector ahead = {0, 0, -4096};
    psx_apply_matrix_lv(&r, &ahead, &m->forward);
    const throw_style &st = style_of(m);
    task_routine timeline = st.timeline == THROW_SINGLE ? fx_throw_main : m->timelines[st.timeline];
    if (timeline)
        if (timeline_data *t = fx_add<timeline_data>(timeline)) t->module = number;
    // target, from and forward are set by now, but direction is not: the timeline works it out, so
    // a hook that needs it calls throw_launch_direction first.
    if (m->aim_extra) m->aim_extra(m);
}

} // namespace

void throw_hit_sound(throw_module *m, int32_t sound) {
    if (sound) play_effect_sound(' ', pan_of_point(&m->target), sound);
}

// An unknown number gives the first module; null comes back only when none is registered.
throw_module *throw_module_at(int32_t n) {
    return known[n >= 0 && n < MAX_MODULES && known[n] ? n : 0];
}

// The 64-bit product keeps a long distance times 4096 from overflowing. The shift rounds down, so
// -1 x 1 gives -1, not 0.
int32_t throw_mul12(int32_t a, int32_t b) {
    return int32_t((int64_t(a) * b) >> 12);
}

void throw_launch_direction(throw_module *m, int32_t *length) {
    const psx_vector d = {m->target.x - m->from.x, m->target.y - m->from.y,
                          m->target.z - m->from.z};
    const int32_t squared = psx_vector_normal(&d, &m->direction);
    if (length) *length = psx_sqrt(squared);
}

// Turns by the angle between -z and direction about their common normal. The product puts this
// turn after the local one, so the weapon spins about its own axes first and is aimed second.
void throw_align(const psx_vector &direction, psx_matrix *local) {
    const psx_vector axis_z = {0, 0, -4096};
    psx_vector axis;
    const int32_t angle = vector_angle(&axis_z, &direction, &axis);
    psx_matrix turn = {};
    axis_angle_matrix(angle, &turn, &axis);
    psx_mul_matrix2(&turn, local);
}

void throw_draw(throw_module *m, const throw_flight &f, int32_t, const psx_matrix &turn,
                int32_t offset, int32_t row, int32_t fade) {
    psx_matrix model = turn;
    model.t[0] = f.position.x, model.t[1] = f.position.y, model.t[2] = f.position.z;
    psx_comp_matrix(fx_camera(), &model, &model);
    psx_set_rot_matrix(&model);
    // The third column is the model's z axis as the camera sees it, so the offset is added after
    // the camera is composed: 100 along an axis whose x is 2048 moves x by 50.
    model.t[0] += (model.m[0][2] * offset) >> 12;
    model.t[1] += (model.m[1][2] * offset) >> 12;
    model.t[2] += (model.m[2][2] * offset) >> 12;
    psx_set_trans_matrix(&model);
    effect_model_draw *record = reinterpret_cast<effect_model_draw *>(psx_scratch(0));
    *record = effect_model_draw{};
    record->model = render_object_get_model(row, m->handle);
    record->fade = int16_t(fade);
    psx_set_far_color(0, 0, 0);
    throw_cursor = draw_effect_model(record, nullptr, 12, throw_cursor);
}

void throw_hit(throw_module *m, int32_t sound) {
    queue_hit_event(int16_t(m->first));
    throw_hit_sound(m, sound);
}

void throw_load(throw_module *m) {
    fx_load_module(&m->handle, m->folder);
}

int32_t throw_start(throw_module *m, int32_t variant, int32_t style, uint16_t targets,
                    int32_t actor) {
    m->variant = variant;
    m->style = style;
    // Even without targets the module is loaded and the variant and style are stored; -1 tells the
    // caller that no aim task was added.
    if (!fx_has_targets(targets)) {
        throw_load(m);
        return -1;
    }
    fx_begin_draw_list();
    throw_cursor = psx_get_prim_buffer();
    throw_load(m);
    m->mask = targets;
    m->first = fx_first_target(targets);
    m->actor = actor;
    task_slot *aim = fx_add_task(fx_throw_aim);
    if (!aim) return -1;
    slot_data<timeline_data>(*aim).module = number_of(m);
    return int32_t(aim - effect_tasks.slot);
}
