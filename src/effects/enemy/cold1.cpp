// A per-target timeline starts the dot stream, the cone, the ice block, the bursts and the
// hit (a timeline that cannot be added strikes its target at once). Every stream draws
// and ages only the dots it took, so with several targets the dots neither age several
// times a frame nor show on another target's line; the cone's and the ice's fades are
// their own tasks' for the same reason.
#include "effects/enemy/cold1.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/stream_dot.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *cold1_handle;
cold1_particle cold1_particles[COLD1_PARTICLES];

namespace {

constexpr int32_t BLOW_SOUND = 176, HIT_SOUND = 149, CENTRE_PAN = 64;
constexpr int32_t MOUTH_JOINT = 8;
constexpr int16_t ICE_FRAME = 20, BURST_FIRST = 37, BURST_LAST = 43, HIT_FRAME = 40;
constexpr int16_t MAIN_FRAMES = 50, CONE_FRAMES = 33, ICE_FRAMES = 20;
constexpr int16_t STREAM_STEPS = 20, TAKE_LAST = 19, TAKE_COUNT = 8, DOT_LIFE = 25;
constexpr int16_t CONE_RISE_END = 8, CONE_FALL_FIRST = 26, ICE_FADE_FIRST = 13;
constexpr int32_t CONE_UNIT = 2800; // the cone model's length at scale 1
constexpr int32_t ROW_CONE = 0, ROW_ICE = 1, ROW_BURST = 2;

void *cold1_cursor;
uint8_t cold1_packets[16];
// The last mark handed out. A new start does not reset it, so a new stream still gets a different
// mark from the stream before it.
int16_t cold1_next_owner;
effect_sprite_draw burst_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw cone_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw ice_model = {nullptr, 0, 0, 0, 0, 0};
psx_vector cone_scale;

struct main_data {
    psx_svector start;  // words 2-5
    psx_svector target; // words 6-9
    int16_t facing;     // word 10: this target's breath angle
    int16_t pad[3];     // words 11-13
    int16_t actor;      // word 14: the target
};
// hari_launch gets no record from here, yet the main task reads its start, target and actor at
// once, so this layout must follow hari_main_data. The assert checks the size alone; a change of
// field order would pass unnoticed.
static_assert(sizeof(main_data) == sizeof(hari_main_data));
struct stream_data {
    psx_svector start; // words 2-5
    psx_svector step;  // words 6-9: a twentieth of the way a frame, level
    int16_t facing;    // word 10
    int16_t owner;     // word 11: the mark of the dots it took
};
struct cone_data {
    psx_svector start;  // words 2-5
    psx_svector angles; // words 6-9: x (rewritten each frame), facing - 1024, 1024
    int16_t fade;       // word 10
    int16_t pad;        // word 11
    int16_t length;     // word 12
};
struct ice_data {
    psx_svector position; // words 2-5
    int16_t step_x;       // word 6
    int16_t pad;          // word 7
    int16_t step_z;       // word 8
    int16_t pad2;         // word 9
    int16_t fade;         // word 10
};
struct burst_data {
    psx_svector position; // words 2-5
};

// The first free dot, marked as the stream's; none when all are taken.
cold1_particle *fx_cold1_new_particle(int16_t owner) {
    for (cold1_particle &p : cold1_particles)
        if (!p.owner) {
            p.owner = owner;
            p.age = 0;
            return &p;
        }
    return nullptr;
}

// Widens the spiral with age: a radius of 500 gives 250 at age 10 and the full 500 at age 20. The
// shifts amount to dividing by 4096, the value of a full cosine, and the largest radius, 613 at
// age 24, stays within 32 bits.
void fx_cold1_draw_particles(const stream_data &d) {
    const psx_matrix rotation = stream_turn(d.facing);
    const psx_matrix *camera = fx_camera();
    for (const cold1_particle &p : cold1_particles) {
        if (p.owner != d.owner) continue;
        const int32_t r = p.radius * p.age / 20;
        const psx_svector ring = {int16_t(((psx_rcos(p.angle) * r) << 8) >> 20),
                                  int16_t(((psx_rsin(p.angle) * r) << 8) >> 20), 0, 0};
        draw_stream_dot(camera, rotation, ring, d.start, d.step, p.age, DOT_LIFE, true,
                        cold1_packets);
    }
}

// Draws, then takes new dots, then ages all its own. A dot taken now is aged in the same pass, so
// it is first drawn at age 1 and last at age 24. One stream takes at most 152 of the 200 dots;
// when streams overlap and the pool runs dry, a frame simply takes fewer.
void fx_cold1_stream(int32_t) {
    task_slot &s = fx_running_slot();
    const stream_data &d = slot_data<stream_data>(s);
    fx_cold1_draw_particles(d);
    if (fx_timeline_held()) return;
    if (s.word1 >= 1 && s.word1 <= TAKE_LAST)
        for (int32_t n = 0; n < TAKE_COUNT; n++)
            if (cold1_particle *p = fx_cold1_new_particle(d.owner)) {
                p->radius = int16_t(host_rand() & 511);
                p->angle = int16_t(host_rand() & 4095);
            }
    int32_t active = 0;
    for (cold1_particle &p : cold1_particles) {
        if (p.owner != d.owner) continue;
        active++;
        p.angle = int16_t(p.angle - 128);
        if (++p.age >= DOT_LIFE) p.owner = 0;
    }
    // The step count is needed as well as the empty test, because frame 0 takes no dots and would
    // otherwise end the stream at once. Dots freed in this pass were still counted, so the end
    // comes a frame after the last one goes.
    if (++s.word1 > STREAM_STEPS && !active) fx_end(s);
}

void fx_cold1_cone(int32_t) {
    task_slot &s = fx_running_slot();
    cone_data &d = slot_data<cone_data>(s);
    d.angles.x = int16_t(-128 * s.word1);
    // The scale record is shared by all cones, so each sets its own length just before drawing.
    // The x and z parts come from start_fx_cold1.
    cone_scale.y = d.length;
    cold1_cursor = draw_breath_cone(cone_model, d.angles, cone_scale, d.start, cold1_handle,
                                    ROW_CONE, int16_t(16 * d.fade), cold1_cursor);
    if (fx_timeline_held()) return;
    // Eight steps up in frames 0 to 7, a hold, then down from frame 26. Each step is worth 16 when
    // drawn, so eight steps make 128.
    if (s.word1 < CONE_RISE_END)
        d.fade++;
    else if (s.word1 >= CONE_FALL_FIRST)
        d.fade--;
    fx_draw_advance(s, CONE_FRAMES);
}

// Turns by 480 and sinks by 40 a frame while sliding along its fixed step. From frame 13 the fade
// grows by 512 a frame towards the far colour, which is set to black before the draw.
void fx_cold1_ice(int32_t) {
    task_slot &s = fx_running_slot();
    ice_data &d = slot_data<ice_data>(s);
    psx_matrix unit = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}}, work{};
    fx_turned_current(&unit, 480 * s.word1, &d.position, &work);
    psx_set_far_color(0, 0, 0);
    ice_model.model = render_object_get_model(ROW_ICE, cold1_handle);
    ice_model.fade = int16_t(512 * d.fade);
    cold1_cursor = draw_effect_model(&ice_model, nullptr, 12, cold1_cursor);
    if (fx_timeline_held()) return;
    d.position.x = int16_t(d.position.x + d.step_x);
    d.position.y = int16_t(d.position.y + 40);
    d.position.z = int16_t(d.position.z + d.step_z);
    if (s.word1 >= ICE_FADE_FIRST) d.fade++;
    fx_draw_advance(s, ICE_FRAMES);
}

void fx_cold1_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const burst_data &d = slot_data<burst_data>(s);
    skill_sprite_at(&burst_sprite, cold1_handle, ROW_BURST, &d.position, 4096, 0, s.word1,
                    &cold1_cursor);
    // The table used here is the one the draw call above set up in the shared sprite record, so
    // the draw has to come first.
    fx_sprite_advance(s, burst_sprite.table);
}

// Aims the breath along the ground. The stream and the cone are added separately, so either can
// fail without the other. A target 1000 away in x gives the stream a step of 50, covering the
// distance in 20 frames.
void start_breath(main_data &d) {
    const int32_t dx = d.target.x - d.start.x, dz = d.target.z - d.start.z;
    d.facing = int16_t(psx_ratan2(dx, dz));
    if (stream_data *p = fx_add<stream_data>(fx_cold1_stream)) {
        p->start = d.start;
        p->step = {int16_t(dx / 20), 0, int16_t(dz / 20), 0};
        p->facing = d.facing;
        // Marks 1-32767 in turn: 0 is a free dot's.
        cold1_next_owner = int16_t(cold1_next_owner >= INT16_MAX ? 1 : cold1_next_owner + 1);
        p->owner = cold1_next_owner;
    }
    const int64_t square = int64_t(dx) * dx + int64_t(dz) * dz;
    // Differences of 16-bit coordinates can square to more than 32 bits hold: 40000 and 30000 sum
    // to 2500000000. The sum is made in 64 bits and capped to what psx_sqrt takes.
    const int32_t distance = psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX));
    if (cone_data *p = fx_add<cone_data>(fx_cold1_cone)) {
        p->start = d.start;
        p->angles = {0, int16_t(d.facing - 1024), 1024, 0};
        // Makes the cone overshoot the target: a distance of 2800 gives 5376, about 1.3 times the
        // model's own length at 4096.
        p->length = int16_t(distance * 5376 / CONE_UNIT);
    }
}

// Times one target's whole effect. The held test comes first, so a stopped frame cannot add tasks
// or queue the hit twice.
void fx_cold1_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) start_breath(d);
    if (f == ICE_FRAME) {
        // The added half turn points the step back towards the attacker. With the target along +x
        // the facing is 1024 and the step is -30, so the ice starts 300 beyond the target, crosses
        // it after 10 frames and carries on towards the attacker.
        const int16_t sx = int16_t(psx_rsin(d.facing + 2048) * 30 >> 12);
        const int16_t sz = int16_t(psx_rcos(d.facing + 2048) * 30 >> 12);
        if (ice_data *p = fx_add<ice_data>(fx_cold1_ice)) {
            p->position = {int16_t(d.target.x - 10 * sx), int16_t(d.target.y + 400),
                           int16_t(d.target.z - 10 * sz), 0};
            p->step_x = sx;
            p->step_z = sz;
        }
    }
    // Two bursts on each of seven frames make up to 14, each offset from -500 to 499 on every
    // axis, spread around the moment of the hit.
    if (f >= BURST_FIRST && f <= BURST_LAST)
        for (int32_t n = 0; n < 2; n++) {
            const int32_t x = host_rand() % 1000 - 500;
            const int32_t y = host_rand() % 1000 - 500;
            const int32_t z = host_rand() % 1000 - 500;
            if (burst_data *p = fx_add<burst_data>(fx_cold1_burst))
                p->position = {int16_t(d.target.x + x), int16_t(d.target.y + y),
                               int16_t(d.target.z + z), 0};
        }
    if (f == HIT_FRAME) {
        queue_hit_event(d.actor);
        fx_actor_sound(HIT_SOUND, d.actor, CENTRE_PAN);
    }
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_cold1_launch(int16_t target, int16_t actor) {
    hari_launch(fx_cold1_main, target, actor, MOUTH_JOINT);
}

} // namespace

void load_fx_cold1(void) {
    fx_load_module(&cold1_handle, "SPECIAL/COLD1");
}

// Sets the shared cursor, cone scale and dots before any target is launched, as the tasks rely on
// them. Freeing the dots also clears those of a stream still running from an earlier start. With
// no targets it leaves without tasks or sound. The breath sound plays once for the attack, not
// once per target.
int32_t start_fx_cold1(uint16_t targets, int32_t actor) {
    load_fx_cold1();
    cold1_cursor = cold1_packets;
    cone_scale = {6656, 4096, 6656};
    for (cold1_particle &p : cold1_particles)
        p.owner = 0;
    if (!fx_has_targets(targets)) return 0;
    limit_for_each_target(targets, int16_t(actor), 4, fx_cold1_launch);
    fx_actor_sound(BLOW_SOUND, actor, CENTRE_PAN);
    return 0;
}
