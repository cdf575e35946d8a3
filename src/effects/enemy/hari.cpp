// A timeline a target launches the needles and carries the hit; the needles fly on their
// own for 26 frames. A timeline that cannot be added strikes its target at once.
#include "effects/enemy/hari.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Throws a disc of needles at each target and supplies the launch, aim and burst helpers that
// other thrown effects can reuse. The launcher records the start and target points in a timeline
// slot; the timeline throws the needles on its first frame, queues the hit as they arrive and then
// adds the bursts. Needles and bursts are separate tasks that move and age without the timeline.
// They all draw through one cursor, which each draw moves on.
render_object *hari_handle;

namespace {

constexpr int32_t THROW_SOUND = 99;
constexpr int32_t HAND_JOINT = 0;
constexpr int16_t NEEDLES = 30, DISC_RADIUS = 320;
// ARRIVE is tied to the division by 8 in hari_aim: a needle moves on counts 0 to 7, which makes
// eight steps, and on count 8 it leaves its course. Changing one without the other makes the
// needles scatter short of the target or beyond it.
constexpr int16_t ARRIVE = 8, HIT_FRAME = 8, BURST_FIRST = 9, BURST_LAST = 11;
constexpr int16_t MAIN_FRAMES = 40, NEEDLE_FRAMES = 26, GLOW_FROM = 18;
constexpr int16_t NEEDLE_SCALE = 1536, BURST_SCALE = 12288;
constexpr int32_t ROW_NEEDLE = 0, ROW_GLOW = 1, ROW_BURST = 3;

void *hari_cursor;
effect_sprite_draw burst_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

using main_data = hari_main_data;
struct needle_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t pad[2];       // words 10-11
    int16_t turn_y;       // word 12
    int16_t turn_x;       // word 13
};
struct burst_data {
    psx_svector position; // words 2-5
    int16_t pad[4];       // words 6-9
    int16_t scale;        // word 10
    int16_t push;         // word 11
};

void fx_hari_needle(int32_t) {
    task_slot &s = fx_running_slot();
    needle_data &d = slot_data<needle_data>(s);
    hari_place(&d.position, d.turn_x, d.turn_y, NEEDLE_SCALE);
    // Solid on the way in, then a fading glow as it tumbles off.
    const bool glow = s.word1 >= GLOW_FROM;
    const int32_t row = glow ? ROW_GLOW : ROW_NEEDLE;
    // The glow starts where the solid needle left off: at count 18 the fade is (26 - 18) * 16 =
    // 128, and at 25, the last frame drawn, it is 16.
    const effect_model_draw needle = {render_object_get_model(row, hari_handle), 0, 0,
                                      int16_t(glow ? (26 - s.word1) * 16 : 128), 0, 0};
    hari_cursor = draw_effect_model(&needle, nullptr, 12, hari_cursor);
    // Tested after the draw, so a held needle stays visible while its motion and age stand still.
    if (fx_timeline_held()) return;
    // The new velocity replaces the flight step before the move below, so the scatter begins on
    // this very frame. The tumble about x and the fall start one frame later.
    if (s.word1 == ARRIVE) {
        random_point_near(-256, 50, &d.velocity);
        d.turn_x = int16_t(host_rand() & 4095);
        d.turn_y = int16_t(host_rand() & 4095);
    } else if (s.word1 > ARRIVE) {
        d.turn_x = int16_t(d.turn_x + 128);
        d.velocity.y = int16_t(d.velocity.y + 32);
    }
    hari_move(&d.position, &d.velocity);
    fx_draw_advance(s, NEEDLE_FRAMES);
}

void fx_hari_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const burst_data &d = slot_data<burst_data>(s);
    skill_sprite_at(&burst_sprite, hari_handle, ROW_BURST, &d.position, d.scale, d.push, s.word1,
                    &hari_cursor);
    // Bursts share one record, so the table is read straight after this burst's own draw.
    fx_sprite_advance(s, burst_sprite.table);
}

// The needles leave as a disc facing the target, deeper near its axis.
void throw_needles(const main_data &d) {
    hari_throw aim{};
    hari_aim(&d.start, &d.target, &aim);
    for (int32_t i = 0; i < NEEDLES; i++) {
        const int32_t e = host_rand() & 4095;
        // Limits the depth by a cosine that shrinks toward the rim: needle 0 gets 4096 / 6 = 682,
        // needle 29 about 36. The coin toss below puts the needle in front of the disc or behind
        // it.
        int32_t k = fx_rand_mod(psx_rcos(i * 1024 / NEEDLES) / 6);
        if (host_rand() & 1) k = -k;
        // Needle i lies at i / 30 of the radius in a random direction: needle 0 at the centre,
        // needle 15 at 160, needle 29 at about 309.
        const psx_svector offset = {int16_t(psx_rcos(e) * i / NEEDLES * DISC_RADIUS / 4096),
                                    int16_t(psx_rsin(e) * i / NEEDLES * DISC_RADIUS / 4096),
                                    int16_t(k), 0};
        psx_svector turned{};
        // The offset is built with the disc in the x-y plane, then turned so that the plane faces
        // the target.
        psx_apply_matrix_sv(&aim.turn, &offset, &turned);
        if (needle_data *p = fx_add<needle_data>(fx_hari_needle)) {
            p->position = {int16_t(d.start.x + turned.x), int16_t(d.start.y + turned.y),
                           int16_t(d.start.z + turned.z), 0};
            // The needles share the same step, so the disc keeps its shape until it arrives.
            p->velocity = aim.step;
            p->turn_y = aim.facing;
            p->turn_x = -1024;
        }
    }
}

void fx_hari_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) throw_needles(d);
    if (f == HIT_FRAME) queue_hit_event(d.actor);
    // One burst a frame on frames 9, 10 and 11, each at a freshly drawn point.
    if (f >= BURST_FIRST && f <= BURST_LAST) {
        const psx_svector at = hari_burst_point(d.actor, 500);
        if (burst_data *p = fx_add<burst_data>(fx_hari_burst)) {
            p->position = at;
            p->scale = BURST_SCALE;
            p->push = hari_burst_push(d.actor);
        }
    }
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_hari_launch(int16_t target, int16_t actor) {
    hari_launch(fx_hari_main, target, actor, HAND_JOINT);
}

// The primary target, or the target itself when the action names none.
int32_t burst_model(int32_t target) {
    const int32_t primary = played_primary_target();
    return primary >= 0 && primary < 10 ? primary : target;
}

} // namespace

void hari_launch(task_routine main, int16_t target, int16_t actor, int32_t joint_entry) {
    hari_main_data *d = fx_add<hari_main_data>(main);
    if (!d) {
        limit_strike_now(target);
        return;
    }
    d->start = skill_joint(actor, joint_entry);
    d->target = skill_joint(target);
    // The field named actor receives the target; the timelines that use this slot read it as the
    // one to strike. The attacker's index is not kept.
    d->actor = target;
}

void hari_aim(const psx_svector *start, const psx_svector *target, hari_throw *out) {
    out->facing = fx_facing_toward(start, target);
    const psx_svector angles = {0, out->facing, 0, 0};
    out->turn = {};
    psx_rot_matrix_yxz(&angles, &out->turn);
    // Division drops the remainder, so the flight can end up to 7 units short on an axis: a
    // distance of 1005 gives steps of 125 and covers 1000.
    out->step = {int16_t((target->x - start->x) / 8), int16_t((target->y - start->y) / 8),
                 int16_t((target->z - start->z) / 8), 0};
}

psx_svector hari_burst_point(int32_t target, int32_t spread) {
    psx_svector at{};
    actor_joint_position(target, fx_world.actor_joint(burst_model(target), 0), &at);
    // spread must be above 0, as it forms the divisor. A spread of 500 gives offsets from -500 to
    // 499.
    const int32_t x = host_rand() % (2 * spread) - spread;
    const int32_t y = host_rand() % (2 * spread) - spread;
    const int32_t z = host_rand() % (2 * spread) - spread;
    return {int16_t(at.x + x), int16_t(at.y + y), int16_t(at.z + z), 0};
}

void hari_place(const psx_svector *position, int16_t turn_x, int16_t turn_y, int32_t scale) {
    const psx_svector angles = {turn_x, turn_y, 0, 0};
    psx_matrix m{}, work{};
    psx_rot_matrix_yxz(&angles, &m);
    fx_turned_current(&m, scale, position, &work);
}

void hari_move(psx_svector *position, const psx_svector *velocity) {
    position->x = int16_t(position->x + velocity->x);
    position->y = int16_t(position->y + velocity->y);
    position->z = int16_t(position->z + velocity->z);
}

int16_t hari_burst_push(int32_t target) {
    return int16_t(-fx_world.actor_size(burst_model(target)));
}

void load_fx_hari(void) {
    fx_load_module(&hari_handle, "SPECIAL/HARI");
}

int32_t start_fx_hari(uint16_t targets, int32_t actor) {
    // Loads before the target test, so a call with no targets still leaves the set loaded, but
    // plays no sound.
    load_fx_hari();
    if (!fx_has_targets(targets)) return 0;
    limit_for_each_target(targets, int16_t(actor), 4, fx_hari_launch);
    fx_actor_sound(THROW_SOUND, actor, 0);
    return 0;
}
