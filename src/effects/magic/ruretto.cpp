// The plain form shows the figure over the first target from frame 1 to 32 and strikes
// it at frame 36. The roulette form first hops a pointer over the standing actors, ever
// slower, until from the 48th hop on it lands on the first target; nine frames later the
// plain form's timeline plays there. The first target always takes part in the roulette,
// so that the roulette can stop and the target be struck even when the battle would not
// count it a candidate (or counts none).
#include "effects/magic/ruretto.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "battle/rules/status.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *ruretto_set;
ruretto_roulette_state ruretto_roulette;

namespace {

constexpr int32_t SHOW_SOUND = 420, HOP_SOUND = 483;
constexpr int32_t HOPS = 48;
constexpr int32_t MAIN_AT_LOCK = 10, END_AT_LOCK = 45;
// Frames between hops: quick, then slower over the last eight.
constexpr int32_t DELAYS[HOPS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                  1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 4, 4, 6, 6};
constexpr uint16_t POINTER_PALETTE = 0x7848, POINTER_PAGE = 0x4d;

uint16_t ruretto_mask;
int32_t ruretto_first;
int32_t ruretto_variant;

struct ruretto_place {
    psx_svector point;
    int16_t facing;
};

void fx_ruretto_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const ruretto_place &d = slot_data<ruretto_place>(s);
    const int32_t c = s.word1;
    if (c == 1) summon_creature_enters(d.point.x, d.point.y, d.point.z, d.facing);
    if (c == 17) play_effect_sound(' ', pan_of_point(&d.point), SHOW_SOUND);
    if (c == 32) summon_creature_leaves();
    if (c == 36) queue_hit_event(int16_t(ruretto_first));
    if (c >= 50) {
        fx_end(s);
        return;
    }
    s.word1++;
}

psx_svector hit_joint(int32_t actor) {
    psx_svector p;
    actor_joint_position(actor, fx_world.actor_joint(actor, 0), &p);
    return p;
}

// One textured quad of the pointer over the rectangle, texel rows v0-v1.
void pointer_quad(uint8_t code, const int16_t *x, const int16_t *y, int32_t mirrored, int32_t v0,
                  int32_t v1) {
    uint8_t *b = reinterpret_cast<uint8_t *>(&fx_shared_packet);
    std::memset(b, 0, sizeof fx_shared_packet);
    b[4] = b[5] = b[6] = 128;
    b[7] = code;
    const int32_t u0 = mirrored ? 48 : 0, u1 = mirrored ? 0 : 48;
    const int32_t us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    const int32_t xs[4] = {x[0], x[1], x[0], x[1]}, ys[4] = {y[0], y[0], y[1], y[1]};
    for (int32_t i = 0; i < 4; i++) {
        put_le16(b + 8 + 8 * i, uint16_t(xs[i]));
        put_le16(b + 10 + 8 * i, uint16_t(ys[i]));
        b[12 + 8 * i] = uint8_t(us[i]);
        b[13 + 8 * i] = uint8_t(vs[i]);
    }
    put_le16(b + 14, POINTER_PALETTE);
    put_le16(b + 22, POINTER_PAGE);
    fx_draw_prim(&fx_shared_packet.head);
}

// The pointer beside the candidate's hit joint on the screen: to its left, turned, for a
// party member; to its right for an enemy.
void draw_pointer(int32_t actor) {
    const psx_svector joint = hit_joint(actor);
    psx_set_rot_matrix(fx_camera());
    psx_set_trans_matrix(fx_camera());
    int16_t screen[2] = {0, 0};
    int32_t p = 0, flag = 0;
    psx_rot_trans_pers_float(&joint, screen, &p, &flag);
    const int32_t s = fx_view.scale > 0 ? fx_view.scale : 1;
    const int32_t party = actor < 4;
    const int16_t x[2] = {int16_t(party ? screen[0] - 24 * s : screen[0]),
                          int16_t(party ? screen[0] : screen[0] + 24 * s)};
    const int16_t y[2] = {screen[1], int16_t(screen[1] + 16 * s)};
    psx_set_2d(0.2f, 1.0f);
    psx_bind_texture(11, 4, render_object_get_batch(0, ruretto_set));
    pointer_quad(0x2c, x, y, party, 0, 32);
    psx_bind_texture(11, 0, render_object_get_batch(1, ruretto_set));
    psx_set_semitrans_mode(0);
    psx_set_alpha4(128, 128, 128, 128);
    pointer_quad(0x2e, x, y, party, 33, 64);
}

void fx_ruretto_roulette(int32_t) {
    task_slot &s = fx_running_slot();
    const ruretto_place &d = slot_data<ruretto_place>(s);
    ruretto_roulette_state &r = ruretto_roulette;
    if (!r.lock && !fx_paused() && --r.delay <= 0) {
        r.cursor = (r.cursor + 1) % r.count;
        r.steps++;
        if (r.steps < HOPS) {
            r.delay = DELAYS[r.steps];
        } else {
            r.delay = DELAYS[HOPS - 1];
            if (r.candidates[r.cursor] == ruretto_first) r.lock = 1;
        }
        const psx_svector at = hit_joint(r.candidates[r.cursor]);
        play_effect_sound(' ', pan_of_point(&at), HOP_SOUND);
    }
    draw_pointer(r.candidates[r.cursor]);
    if (r.lock) {
        if (r.lock == MAIN_AT_LOCK)
            if (ruretto_place *m = fx_add<ruretto_place>(fx_ruretto_main)) *m = d;
        if (r.lock == END_AT_LOCK) {
            fx_end(s);
            return;
        }
        r.lock++;
    }
    if (!fx_paused()) s.word1++;
}

// The standing combatants in actor order, and the first target among them.
void gather_candidates(void) {
    ruretto_roulette_state &r = ruretto_roulette;
    const uint16_t standing = uint16_t(member_mask & ~down_mask);
    r.count = 0;
    for (int32_t a = 0; a < FX_ACTORS; a++)
        if ((standing >> a & 1) || a == ruretto_first) r.candidates[r.count++] = a;
    r.cursor = host_rand() % r.count;
    r.steps = 0;
    r.delay = DELAYS[0];
    r.lock = 0;
}

void fx_ruretto_setup(int32_t) {
    fx_end(fx_running_slot());
    const int32_t t = ruretto_first;
    ruretto_place place{};
    actor_joint_position(t, fx_world.actor_joint(t, 10), &place.point);
    const fx_actor *a = fx_actor_of(t);
    place.facing = a ? a->facing : 0;
    if (ruretto_variant) gather_candidates();
    if (ruretto_place *m =
            fx_add<ruretto_place>(ruretto_variant ? fx_ruretto_roulette : fx_ruretto_main))
        *m = place;
}

int32_t start_ruretto(uint16_t targets, int32_t actor, int32_t variant) {
    ruretto_variant = variant;
    load_fx_ruretto();
    if (fx_has_targets(targets)) begin_fx_ruretto(targets, actor);
    return 0;
}

} // namespace

void load_fx_ruretto(void) {
    fx_load_module(&ruretto_set, "blue/ruretto");
}

void begin_fx_ruretto(uint16_t targets, int32_t) {
    ruretto_mask = targets;
    ruretto_first = fx_first_target(targets);
    fx_add_task(fx_ruretto_setup);
}

int32_t start_fx_ruretto_0(uint16_t targets, int32_t actor) {
    return start_ruretto(targets, actor, 0);
}
int32_t start_fx_ruretto_1(uint16_t targets, int32_t actor) {
    return start_ruretto(targets, actor, 1);
}
