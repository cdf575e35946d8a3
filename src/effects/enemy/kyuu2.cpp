// The orb ends when its level, risen by 6 a frame for 20 frames and falling by 6 a frame
// from frame 51, is back at 0 (its frame 70), each orb by its own level. The glints pick a
// joint of the attacker at random; an attacker without joints gives joint 0.
#include "effects/enemy/kyuu2.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

constexpr int32_t OPENING_SOUND = 126;
// Frames of the main task. The drops come to rest near the attacker at about frames 78 to 82, so
// the glints and the hit follow their arrival.
constexpr int16_t MAIN_LIFE = 110, GLINT_FIRST = 87, GLINT_LAST = 101, HIT_FRAME = 90;
constexpr int16_t RISE_FRAMES = 20, SWIRL_LAST = 49, FALL_FIRST = 51;
constexpr int16_t SWIRL_LIFE = 20, DROP_LIFE = 60, DRIP_LIFE = 10;
constexpr int32_t ROW_ORB = 0, ROW_TRAIL = 1, ROW_SWIRL = 2, ROW_DROP = 3, ROW_GLINT = 4;
constexpr int32_t ORB_SCALE = 12288, SPARK_SCALE = 8192;
// The drips have no rows of their own: they use the trail's and the swirl's.
const int32_t DRIP_ROWS[] = {1, 2};

// The attacker's hit joint in the start, the target's in the point.
using main_data = blast_timeline;
// This and the next two structs lie over the task slot from word 2; the pads keep fields at their
// word numbers, and word 1 is the frame counter.
struct swirl_data {
    psx_svector centre; // words 2-5
    int16_t pad[4];     // words 6-9
    int16_t phase;      // word 10
    int16_t pad11;
    int16_t radius; // word 12
    int16_t height; // word 13
};
struct drop_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t phase;        // word 10
    int16_t size;         // word 11
    int16_t radius;       // word 12
    int16_t wave;         // word 13
    int16_t divisor;      // word 14
};
struct spot_data {
    psx_svector position; // words 2-5
    int16_t pad[4];       // words 6-9
    int16_t kind;         // word 10 (drips)
};

// With no free slot the spot is simply left out. Only the drips read the kind; trails and glints
// pass 0.
void add_spot(task_routine routine, const psx_svector &at, int16_t kind) {
    if (spot_data *p = fx_add<spot_data>(routine)) {
        p->position = at;
        p->kind = kind;
    }
}

// Draws the frame of the row's table, the counter taken modulo its frames; a row without
// its table is not drawn.
void draw_cycled(kyuu_module &m, effect_sprite_draw &record, int32_t row, int32_t counter) {
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(row, m.handle));
    if (!table) return;
    limit_draw_sprite(&record, m.handle, row, fx_safe_mod(counter, fx_sprite_frames(table)),
                      &m.cursor);
}

} // namespace

void kyuu_main(kyuu_module &m) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0)
        if (kyuu_orb_data *p = fx_add<kyuu_orb_data>(m.orb_task)) {
            const int16_t y = int16_t(d.start.y - 400);
            p->position = {d.start.x, y, d.start.z, 0};
            // Twenty equal steps bring the orb to 800 above the target's joint. With the joint at
            // -600 and the orb starting at -1000, the y step is (-600 + 1000 - 800) / 20 = -20,
            // which ends at -1400. The division truncates, so each axis can stop up to 19 units
            // short.
            p->velocity = {int16_t((d.point.x - d.start.x) / 20),
                           int16_t((d.point.y - y - 800) / 20),
                           int16_t((d.point.z - d.start.z) / 20), 0};
            p->level = 0;
        }
    // Four new glints a frame for 15 frames, each at a freshly picked joint and scattered around
    // it.
    if (f >= GLINT_FIRST && f <= GLINT_LAST) {
        const fx_actor *a = fx_actor_of(d.actor);
        for (int32_t i = 0; i < 4; i++) {
            psx_svector joint{};
            actor_joint_position(d.actor, fx_rand_mod(a ? a->joint_count : 0), &joint);
            add_spot(m.glint_task, blast_scatter(joint, 300), 0);
        }
    }
    if (f == HIT_FRAME) {
        queue_hit_event(d.target);
        fx_actor_sound(m.drain_sound, d.actor, 64);
    }
    // The timeline outlives the hit by 20 frames so that the glints can go on to frame 101.
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void kyuu_orb(kyuu_module &m) {
    task_slot &s = fx_running_slot();
    kyuu_orb_data &d = slot_data<kyuu_orb_data>(s);
    const int16_t f = s.word1;
    psx_matrix turn{}, work{};
    const psx_svector spin = {0, int16_t(128 * f), 0, 0};
    psx_rot_matrix_yxz(&spin, &turn);
    fx_turned_current(&turn, ORB_SCALE, &d.position, &work);
    m.orb.model = static_cast<rsd_resource *>(render_object_get_model(ROW_ORB, m.handle));
    m.orb.fade = d.level;
    // Steps through five palette offsets, 0 to 768, and starts again every fifth frame.
    m.orb.palette = int16_t(192 * (f % 5));
    m.cursor = draw_effect_model(&m.orb, nullptr, 12, m.cursor);
    if (fx_timeline_held()) return;
    if (f < RISE_FRAMES) {
        d.position.x = int16_t(d.position.x + d.velocity.x);
        d.position.y = int16_t(d.position.y + d.velocity.y);
        d.position.z = int16_t(d.position.z + d.velocity.z);
        // Twenty steps of 6 bring the level to 120, where it stays until the fall begins.
        d.level = int16_t(d.level + KYUU_ORB_STEP);
    } else if (f <= SWIRL_LAST) {
        // One sparkle a frame from frame 20 to 49. The orb no longer moves by then, so the centre
        // copied here stays correct for the sparkle's whole life.
        if (swirl_data *p = fx_add<swirl_data>(m.swirl_task)) {
            p->centre = d.position;
            p->phase = int16_t(host_rand() & 4095);
            p->radius = 1000;
            p->height = 1000;
        }
    }
    if (f == 38 || f == 40 || f == 42)
        if (drop_data *p = fx_add<drop_data>(m.drop_task)) {
            p->position = {d.position.x, int16_t(d.position.y - 500), d.position.z, 0};
            // Twice the orb's speed backwards for ten frames covers its twenty-frame flight, so a
            // drop ends 500 above the point where the orb started.
            p->velocity = {int16_t(-2 * d.velocity.x), int16_t(-2 * d.velocity.y),
                           int16_t(-2 * d.velocity.z), 0};
            p->phase = 0;
            p->size = 256;
            p->radius = 0;
            p->wave = 0;
            // Gives 5, 6 and 7 for the drops of frames 38, 40 and 42, which makes each drop
            // smaller than the one before.
            p->divisor = int16_t((f - 38) / 2 + 5);
        }
    // The orb counts by hand because its end depends on its level and not on a fixed life.
    s.word1++;
    if (f >= FALL_FIRST) {
        d.level = int16_t(d.level - KYUU_ORB_STEP);
        if (d.level <= 0) fx_end(s);
    }
}

void kyuu_swirl(kyuu_module &m) {
    task_slot &s = fx_running_slot();
    swirl_data &d = slot_data<swirl_data>(s);
    const psx_svector at = {int16_t(d.centre.x + (psx_rsin(d.phase) * d.radius >> 12)),
                            int16_t(d.centre.y + d.height),
                            int16_t(d.centre.z + (psx_rcos(d.phase) * d.radius >> 12)), 0};
    effect_matrix_at(&at, SPARK_SCALE, 0);
    draw_cycled(m, m.swirl, ROW_SWIRL, s.word1);
    if (fx_timeline_held()) return;
    // The circle shrinks by a tenth a frame, 1000, 900, 810 and so on, while the height falls from
    // 1000 to 0 over the 20 frames. Y grows downward, so the sparkle rises to the orb from below
    // as it closes in.
    d.radius = int16_t(d.radius - d.radius / 10);
    d.height = int16_t(d.height - 50);
    d.phase = int16_t(d.phase + 128);
    fx_draw_advance(s, SWIRL_LIFE);
}

void kyuu_drop(kyuu_module &m) {
    task_slot &s = fx_running_slot();
    drop_data &d = slot_data<drop_data>(s);
    const psx_svector at = {int16_t(d.position.x + (psx_rsin(d.phase) * d.radius >> 12)),
                            int16_t(d.position.y + (psx_rcos(d.phase) * d.radius >> 12)),
                            d.position.z, 0};
    // A drop grows from 256 to 256 + 30 * 192 = 6016, which is drawn at 6016, 5013 or 4297 for the
    // divisors 5, 6 and 7.
    effect_matrix_at(&at, d.size * 5 / (d.divisor ? d.divisor : 1), 0);
    // Drops are drawn through the swirl's record, so a change to that record shows in both.
    draw_cycled(m, m.swirl, ROW_DROP, s.word1);
    if (fx_timeline_held()) return;
    const int16_t f = s.word1;
    if (f < 30) {
        d.size = int16_t(d.size + 192);
    } else if (f < 40) {
        d.position.x = int16_t(d.position.x + d.velocity.x);
        d.position.y = int16_t(d.position.y + d.velocity.y);
        d.position.z = int16_t(d.position.z + d.velocity.z);
        // Ten steps of 204 make 2040, almost half a circle, so the radius swells from 0 to about
        // 400 and closes again as the flight ends. The phase turns an eighth of a circle a frame,
        // which makes the path a spiral around the straight line.
        d.wave = int16_t(d.wave + 204);
        d.radius = int16_t(psx_rsin(d.wave) * 25 >> 8);
        d.phase = int16_t(d.phase + 512);
        // The trail is scattered around the straight path, not around the spiralling point where
        // the drop is drawn.
        add_spot(m.trail_task, blast_scatter(d.position, 400), 0);
    } else if (f > 40) {
        d.size = int16_t(d.size - 256);
        const psx_svector at2 = blast_scatter(d.position, 300);
        add_spot(m.drip_task, at2, int16_t(host_rand() & 1));
    }
    fx_draw_advance(s, DROP_LIFE);
}

void kyuu_drip(kyuu_module &m) {
    task_slot &s = fx_running_slot();
    spot_data &d = slot_data<spot_data>(s);
    effect_matrix_at(&d.position, SPARK_SCALE, 0);
    // The mask keeps the kind within the two entries of the table.
    draw_cycled(m, m.drip, DRIP_ROWS[d.kind & 1], s.word1);
    if (fx_timeline_held()) return;
    d.position.y = int16_t(d.position.y + 100);
    fx_draw_advance(s, DRIP_LIFE);
}

// The frame counter is the sprite frame itself here, not taken modulo the table as in draw_cycled,
// so the row is not repeated.
void kyuu_sparkle(kyuu_module &m, effect_sprite_draw &record, int32_t row) {
    task_slot &s = fx_running_slot();
    const spot_data &d = slot_data<spot_data>(s);
    effect_matrix_at(&d.position, SPARK_SCALE, 0);
    fx_sprite_advance(s, limit_draw_sprite(&record, m.handle, row, s.word1, &m.cursor));
}

void kyuu_launch(task_routine main, int16_t target, int16_t actor) {
    // Only the two points are filled in here; kyuu_main also reads the target and actor, so
    // blast_add_timeline has to have set those. The joints are read once, so the orb does not
    // follow a target that moves later.
    if (main_data *d = blast_add_timeline(main, target, actor)) {
        d->start = skill_joint(actor);
        d->point = skill_joint(target);
    }
}

void kyuu_begin(target_callback launch, uint16_t targets, int32_t actor) {
    // With no targets there is neither a launch nor a sound, though the callers have loaded the
    // module by then.
    if (!fx_has_targets(targets)) return;
    limit_for_each_target(targets, int16_t(actor), 4, launch);
    fx_actor_sound(OPENING_SOUND, actor, 64);
}

namespace {

// A task routine gets no module argument, so these wrappers name kyuu2 for the shared code.
void fx_kyuu2_orb(int32_t) {
    kyuu_orb(kyuu2);
}
void fx_kyuu2_swirl(int32_t) {
    kyuu_swirl(kyuu2);
}
void fx_kyuu2_drop(int32_t) {
    kyuu_drop(kyuu2);
}
void fx_kyuu2_trail(int32_t) {
    kyuu_sparkle(kyuu2, kyuu2.trail, ROW_TRAIL);
}
void fx_kyuu2_drip(int32_t) {
    kyuu_drip(kyuu2);
}
void fx_kyuu2_glint(int32_t) {
    kyuu_sparkle(kyuu2, kyuu2.glint, ROW_GLINT);
}
void fx_kyuu2_main(int32_t) {
    kyuu_main(kyuu2);
}
void fx_kyuu2_launch(int16_t target, int16_t actor) {
    kyuu_launch(fx_kyuu2_main, target, actor);
}

} // namespace

// The order must match kyuu_module: the glint, drip, swirl and trail records, the orb, the six
// routines and last the sound played with the hit.
kyuu_module kyuu2 = {nullptr,
                     nullptr,
                     {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                     {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                     {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                     {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                     {nullptr, 0, 0, 0, 0, 0},
                     fx_kyuu2_orb,
                     fx_kyuu2_swirl,
                     fx_kyuu2_drop,
                     fx_kyuu2_trail,
                     fx_kyuu2_drip,
                     fx_kyuu2_glint,
                     31};

void load_fx_kyuu2(void) {
    fx_load_module(&kyuu2.handle, "SPECIAL/KYUU2");
}

int32_t start_fx_kyuu2(uint16_t targets, int32_t actor) {
    load_fx_kyuu2();
    kyuu_begin(fx_kyuu2_launch, targets, actor);
    return 0;
}
