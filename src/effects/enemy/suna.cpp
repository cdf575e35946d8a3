// The stream and the cone each keep their own spread (eight a frame), which widens the
// grain rings and the cone as they go. A timeline that cannot be added strikes every
// target at once, since it carries the hits.
#include "effects/enemy/suna.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/stream_dot.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *suna_handle;
// Eight grains a frame, each holding its place for 25 frames, need exactly 8 * 25 = 200 places.
// Raising the rate or the life means raising SUNA_GRAINS too, or new grains are dropped.
suna_grain suna_grains[SUNA_GRAINS];
// The cone is drawn at 16 times this level. It climbs from 0 to 8 over frames 0-7, giving a fade
// of 128, and sinks again from frame 46.
int16_t suna_cone_level;

namespace {

constexpr int32_t BLOW_SOUND = 105, CENTRE_PAN = 64, MOUTH_JOINT_SLOT = 8;
constexpr int16_t MAIN_FRAMES = 50, HITS_FIRST = 32, HITS_LAST = 38, HIT_AT = 35;
constexpr int16_t TAKE_LAST = 39, TAKE_COUNT = 8, GRAIN_LIFE = 25, STREAM_STEPS = 40;
constexpr int16_t CONE_FRAMES = 53, CONE_RISE_END = 8, CONE_FALL_FIRST = 46;
constexpr int32_t CONE_UNIT = 2800; // the cone model's length at scale 1
constexpr int32_t ROW_CONE = 0;
constexpr int32_t HIT_ROWS[4] = {1, 2, 3, 4};

// The timeline reads the mask from here at each hit frame, so it must stay unchanged until the
// strike.
uint16_t suna_targets;
void *suna_cursor;
uint8_t suna_packets[16];
effect_sprite_draw hit_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw cone_model = {nullptr, 0, 0, 0, 0, 0};
psx_vector cone_scale;

struct main_data {
    psx_svector start;  // words 2-5
    psx_svector centre; // words 6-9
};
struct stream_data {
    psx_svector start; // words 2-5
    psx_svector step;  // words 6-9: a twentieth of the way a frame, level
    int16_t heading;   // word 10
    int16_t pad[2];    // words 11-12
    int16_t spread;    // word 13
};
struct cone_data {
    psx_svector start;  // words 2-5
    psx_svector angles; // words 6-9: x (rewritten each frame), heading - 1024, 1024
    int16_t pad[2];     // words 10-11
    int16_t length;     // word 12
    int16_t spread;     // word 13
};
struct hit_data {
    psx_svector position; // words 2-5
    int16_t pad;          // word 10
    int16_t kind;         // word 11
};

// The first free grain of the 200, switched on; none when all are active.
suna_grain *fx_suna_new_grain() {
    for (suna_grain &g : suna_grains)
        if (!g.active) {
            // Radius and angle still hold the former grain's values; the caller has to set both.
            g.active = 1;
            g.age = 0;
            return &g;
        }
    return nullptr;
}

// Each grain on its ring about the line from the start, the ring wider with the spread.
void fx_suna_draw_grains(const stream_data &d) {
    const psx_matrix rotation = stream_turn(d.heading);
    const psx_matrix *camera = fx_camera();
    for (const suna_grain &g : suna_grains) {
        if (!g.active) continue;
        // A spread of 0 gives 256, which is a factor of one. The shift by 20 removes the 12
        // fraction bits of the cosine and the 8 of this factor. Angle 0, radius 400, age 10 and
        // spread 80 give 400 * 10 / 20 * 336 / 256 = 262.
        const int64_t widen = int64_t(d.spread) + 256;
        const int64_t cx = int64_t(psx_rcos(g.angle)) * g.radius * g.age / 20 * widen >> 20;
        const int64_t cy = int64_t(psx_rsin(g.angle)) * g.radius * g.age / 20 * widen >> 20;
        const psx_svector ring = {int16_t(cx), int16_t(cy), 0, 0};
        draw_stream_dot(camera, rotation, ring, d.start, d.step, g.age, GRAIN_LIFE, false,
                        suna_packets);
    }
}

// Draws the grains as the last frame left them, then adds new ones and ages all. Drawing comes
// before the hold test, so a held stream stays on screen. A new grain is aged in the frame it is
// taken and is first drawn at age 1.
void fx_suna_stream(int32_t) {
    task_slot &s = fx_running_slot();
    stream_data &d = slot_data<stream_data>(s);
    fx_suna_draw_grains(d);
    if (fx_timeline_held()) return;
    d.spread = int16_t(d.spread + 8);
    if (s.word1 >= 1 && s.word1 <= TAKE_LAST)
        for (int32_t n = 0; n < TAKE_COUNT; n++)
            if (suna_grain *g = fx_suna_new_grain()) {
                g->radius = int16_t(host_rand() & 511);
                g->angle = int16_t(host_rand() & 4095);
            }
    int32_t active = 0;
    for (suna_grain &g : suna_grains) {
        if (!g.active) continue;
        active++;
        // A thirty-second of a turn each frame winds the grains into a spiral, at the same rate as
        // the cone spins.
        g.angle = int16_t(g.angle - 128);
        if (++g.age >= GRAIN_LIFE) g.active = 0;
    }
    // The count includes grains that expire in this pass, so the task ends one frame after the
    // last of them, never while one is left to draw.
    if (++s.word1 > STREAM_STEPS && !active) fx_end(s);
}

void fx_suna_cone(int32_t) {
    task_slot &s = fx_running_slot();
    cone_data &d = slot_data<cone_data>(s);
    // The x turn spins the cone about its own length, since the quarter turn about z has already
    // laid that length along x.
    d.angles.x = int16_t(-128 * s.word1);
    // Only the width grows: a spread of 80 gives 6656 + 2080 = 8736, while y keeps the length set
    // at the start.
    cone_scale.x = cone_scale.z = 6656 + 26 * d.spread;
    cone_scale.y = d.length;
    suna_cursor = draw_breath_cone(cone_model, d.angles, cone_scale, d.start, suna_handle, ROW_CONE,
                                   int16_t(16 * suna_cone_level), suna_cursor);
    if (fx_timeline_held()) return;
    d.spread = int16_t(d.spread + 8);
    if (s.word1 < CONE_RISE_END)
        suna_cone_level++;
    else if (s.word1 >= CONE_FALL_FIRST)
        suna_cone_level--;
    fx_draw_advance(s, CONE_FRAMES);
}

void fx_suna_hit(int32_t) {
    task_slot &s = fx_running_slot();
    const hit_data &d = slot_data<hit_data>(s);
    // Sets the matrix that the sprite call below draws under, so the order matters.
    effect_matrix_at(&d.position, 4096, 0);
    const spt_record *table =
        limit_draw_sprite(&hit_sprite, suna_handle, HIT_ROWS[d.kind & 3], s.word1, &suna_cursor);
    fx_sprite_advance(s, table);
}

// Works out the level line from mouth to centre once and starts the grain stream and the cone on
// it. Height is left out of heading, step and distance, so both blow flat.
void start_blow(const main_data &d) {
    const int32_t dx = d.centre.x - d.start.x, dz = d.centre.z - d.start.z;
    const int16_t heading = int16_t(psx_ratan2(dx, dz));
    if (stream_data *p = fx_add<stream_data>(fx_suna_stream)) {
        p->start = d.start;
        p->step = {int16_t(dx / 20), 0, int16_t(dz / 20), 0};
        p->heading = heading;
    }
    const int64_t square = int64_t(dx) * dx + int64_t(dz) * dz;
    // The sum of squares can exceed 32 bits, so it is formed in 64 and capped at INT32_MAX before
    // the root, which limits the distance to 46340.
    const int32_t distance = psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX));
    if (cone_data *p = fx_add<cone_data>(fx_suna_cone)) {
        p->start = d.start;
        p->angles = {0, int16_t(heading - 1024), 1024, 0};
        // With 4096 as scale one, 5376 makes the cone 1.3125 times as long as the distance: 2800
        // units give 5376, a cone 3675 long. The field can hold the result up to a distance of
        // 17066.
        p->length = int16_t(distance * 5376 / CONE_UNIT);
    }
}

void fx_suna_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) start_blow(d);
    if (f >= HITS_FIRST && f <= HITS_LAST)
        for (int32_t a = 0; a < 10; a++) {
            if (!(suna_targets >> a & 1)) continue;
            // The joint is read again each frame, so the bursts follow a target that moves. Seven
            // frames of two make up to 14 bursts per target.
            const psx_svector hit = skill_joint(a);
            for (int32_t n = 0; n < 2; n++) {
                const psx_svector at = blast_scatter(hit, 500);
                const int16_t kind = int16_t(host_rand() & 3);
                if (hit_data *p = fx_add<hit_data>(fx_suna_hit)) {
                    p->position = at;
                    p->kind = kind;
                }
            }
        }
    // The strike falls on the middle frame of the bursts.
    if (f == HIT_AT) limit_strike_all(suna_targets);
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

} // namespace

void load_fx_suna(void) {
    fx_load_module(&suna_handle, "SPECIAL/SUNA");
}

int32_t start_fx_suna(uint16_t targets, int32_t actor) {
    load_fx_suna();
    suna_cursor = suna_packets;
    suna_cone_level = 0;
    cone_scale = {6656, 4096, 6656};
    // The grains, level and mask exist once, so a new start clears the grains of a stream still
    // running and takes over its targets.
    for (suna_grain &g : suna_grains)
        g = {0, 0, 0, 0};
    suna_targets = targets;
    main_data *d = fx_add<main_data>(fx_suna_main);
    if (!d) {
        for (int32_t a = 0; a < 10; a++)
            if (targets >> a & 1) limit_strike_now(a);
    } else {
        d->start = blast_joint_slot(actor, MOUTH_JOINT_SLOT);
        d->centre = {0, 0, 0, 0};
        // Only bits 0-9 stand for actors. Without any of them the centre stays at the origin.
        if (targets & 0x3ff) targets_centre(targets, &d->centre);
    }
    fx_actor_sound(BLOW_SOUND, actor, CENTRE_PAN);
    return 0;
}
