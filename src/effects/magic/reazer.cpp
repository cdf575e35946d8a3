// The beams of enemy skill 9: the missiles of the homing machinery with their own
// constants, a tapered tip in place of a head, and a chance to overshoot.
#include "effects/magic/reazer.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"

// Launches up to twelve beams from the caster's hit joint at the first target, counts their
// arrivals and queues one hit. Setup fixes the source, the target point and the speed; the
// launcher task then gives each beam a missile record and a trail, and the beam's own task steps
// and draws it. The homing code is given reazer_arrives through REAZER_KIND, and the arrival count
// kept there starts the launcher's hit timer. This state is file-wide and reset at each start, so
// it describes one play.
render_object *reazer_handle;
missile reazer_beams[REAZER_BEAMS];
int16_t reazer_arrivals, reazer_overshoots;

namespace {

constexpr int32_t REAZER_SOUND = 98, IMPACT_SOUND = 250;
constexpr int32_t ROW_SPARK = 0;
// Frames are counts of the launcher's word1: three beams leave on frame 1, one on 2, two on 3 and
// the last on 11.
constexpr int32_t LAUNCH_FRAMES[REAZER_BEAMS] = {1, 1, 1, 2, 3, 3, 5, 6, 8, 9, 10, 11};
constexpr int32_t HIT_AFTER_ARRIVALS = 8;
constexpr int32_t HIT_TIMER = 15, LAUNCHER_END = 20;
constexpr int16_t MAX_OVERSHOOTS = 4;

missile_point reazer_trails[REAZER_BEAMS][REAZER_TRAIL];
int32_t reazer_first;
int32_t reazer_actor;
int32_t reazer_hit_timer;
psx_svector reazer_source;
int16_t reazer_speed;
tube_work reazer_tube;

struct launcher_data {
    psx_svector point; // words 2-5: the first target's hit joint
    int16_t radius;    // word 6
    int16_t spare[3];
    int16_t launched; // word 10
};
struct beam_data {
    int16_t record;
};

int16_t at_most(int32_t v, int32_t cap) {
    return int16_t(v < cap ? v : cap);
}

psx_svector hit_joint(int32_t actor) {
    psx_svector p = {};
    actor_joint_position(actor, fx_world.actor_joint(actor, 0), &p);
    return p;
}

// An arrival: one in sixteen flies on (one in four when the caster is its own target),
// at most four a play unless the caster is the target.
int32_t reazer_arrives(missile *m) {
    reazer_arrivals++;
    if (reazer_overshoots < MAX_OVERSHOOTS) {
        int32_t r;
        if (reazer_first == reazer_actor) {
            // Clearing the count on each arrival keeps it below the limit, so a caster who is the
            // target has no cap on passing beams.
            reazer_overshoots = 0;
            r = fx_rand_mod(4);
        } else {
            r = fx_rand_mod(16);
        }
        if (r == 2) {
            reazer_overshoots++;
            m->speed_step *= 2;
            m->overshoot = 1;
            return 0;
        }
    }
    return 1;
}

void fx_reazer_spark(int32_t) {
    missile_spark_frame(reazer_handle, ROW_SPARK, 18);
}

// The tip: a narrower section a quarter of the last segment ahead, its quads coloured from
// the section before the head forward and the head's colour behind.
void draw_tip(tube_work &w) {
    uint8_t before[3];
    // tube_advance replaces the previous section, so its colour is saved first and put back
    // afterwards.
    std::memcpy(before, w.previous.rgb, 3);
    tube_advance(&w);
    std::memcpy(w.previous.rgb, before, 3);
    tube_project_section(&w, 26, 1);
    tube_draw_quads(&w, 0, 0, 1, REAZER_KIND.far_rgb);
}

void fx_reazer_beam(int32_t) {
    task_slot &s = fx_running_slot();
    missile &m = reazer_beams[slot_data<beam_data>(s).record];
    if (m.state == MISSILE_DONE) {
        fx_end(s);
        return;
    }
    const int32_t paused = fx_paused();
    if (!paused) {
        // Read before the step, so the spark follows from the state that the last frame left,
        // whatever the step changes.
        const bool impact = m.state == MISSILE_ARRIVED && m.overshoot == 0;
        missile_step(&m, &REAZER_KIND, s.word1, reazer_speed);
        if (impact) {
            if (missile_spark *p = fx_add<missile_spark>(fx_reazer_spark)) {
                p->position = m.target;
                p->scale = int16_t(m.radius * 4096 / 300);
            }
            // Lets the sound through when the count stands at 1, 4, 7 or 10, which thins out
            // arrivals that come close together.
            if (reazer_arrivals % 3 == 1)
                play_effect_sound(32, pan_of_point(&m.target), IMPACT_SOUND);
        }
    }
    // The work area is shared by all beams, so each one clears the packet pointer before drawing
    // its trail.
    reazer_tube.packet = nullptr;
    if (missile_draw_trail(&m, &REAZER_KIND, &reazer_tube) > 0) draw_tip(reazer_tube);
    if (!paused) s.word1++;
}

void fx_reazer_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    launcher_data &l = slot_data<launcher_data>(s);
    for (int32_t i = 0; i < REAZER_BEAMS && l.launched < REAZER_BEAMS; i++) {
        if (LAUNCH_FRAMES[i] != s.word1) continue;
        beam_data *b = fx_add<beam_data>(fx_reazer_beam);
        if (!b) continue;
        // Records are numbered by beams started, not by i: if no slot is free, the entry is passed
        // over and no gap is left in the records.
        b->record = l.launched++;
        missile &m = reazer_beams[b->record];
        missile_clear(&m, reazer_trails[b->record], REAZER_TRAIL);
        missile_launch(&m, &reazer_source, &l.point, l.radius);
    }
    if (reazer_arrivals >= HIT_AFTER_ARRIVALS) {
        // The timer reads 0 on the first frame that sees eight arrivals, so the hit goes out
        // fifteen frames later and the launcher ends on its twentieth counted frame.
        if (reazer_hit_timer == HIT_TIMER) queue_hit_event(int16_t(reazer_first));
        if (++reazer_hit_timer >= LAUNCHER_END) {
            fx_end(s);
            return;
        }
    }
    s.word1++;
}

void fx_reazer_setup(int32_t) {
    fx_end(fx_running_slot());
    if (launcher_data *l = fx_add<launcher_data>(fx_reazer_main)) {
        l->point = hit_joint(reazer_first);
        // A size of 1000 gives 1170; sizes above 1096 are held at 1266.
        l->radius = at_most(fx_world.actor_size(reazer_first) + 170, 1266);
        l->launched = 0;
    }
    reazer_source = hit_joint(reazer_actor);
    reazer_speed = at_most(fx_world.actor_size(reazer_actor) + 300, 1900);
}

void begin_fx_reazer(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    reazer_first = fx_first_target(targets);
    reazer_actor = actor;
    reazer_hit_timer = 0;
    reazer_arrivals = reazer_overshoots = 0;
    fx_add_task(fx_reazer_setup);
    fx_opening_sound(targets, REAZER_SOUND);
}

} // namespace

const missile_kind REAZER_KIND = {
    8, 256, 7, 507, 12, 14, 8, 8, 64, 4, 8, {16, 0, 0}, {104, 40, 40}, reazer_arrives};

void load_fx_reazer(void) {
    fx_load_module(&reazer_handle, "blue/reazer");
}

int32_t start_fx_reazer(uint16_t targets, int32_t actor) {
    load_fx_reazer();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_reazer(targets, actor);
    return 0;
}
