// The leaves share one level, raised and lowered by the timeline. A timeline that cannot
// be added strikes every target at once, since it carries the hits.
#include "effects/enemy/konoha.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Builds a whirlwind out of sixty independent leaf tasks under one timeline. begin_fx_konoha
// stores the target mask and gives the timeline its start and the targets' centre; on frame 0 the
// timeline spawns the leaves with their own copies of axis, velocity and radius. From then on the
// leaves choreograph themselves by their own frame count, and the only thing they take from the
// timeline is konoha_leaf_level, which sets their fade.
render_object *konoha_handle;
int16_t konoha_leaf_level;

namespace {

constexpr int32_t OPEN_SOUND = 104, CENTRE_PAN = 64, HIT_MARK = 39, HIT_MARK_SCALE = 6144;
constexpr int16_t MAIN_FRAMES = 50, HIT_AT = 40, LEVEL_RISE_END = 8, LEVEL_FALL_FIRST = 43;
constexpr int16_t LEAVES = 60, LEAF_FRAMES = 45;
constexpr int16_t TRAVEL_FIRST = 10, TRAVEL_LAST = 24, LIFT_LAST = 34, SCATTER_AT = 35;
constexpr int32_t LEAF_ROWS[3] = {0, 1, 2};

uint16_t konoha_targets;
void *konoha_cursor;
effect_model_draw leaf_model = {nullptr, 0, 0, 0, 0, 0};

struct main_data {
    psx_svector start;  // words 2-5
    psx_svector centre; // words 6-9
};
struct leaf_data {
    psx_svector column;   // words 2-5: the whirlwind's axis at the leaf's height
    psx_svector velocity; // words 6-9
    int16_t kind;         // word 10
    int16_t radius;       // word 11
    int16_t phase;        // word 12: the leaf's angle about the axis
    int16_t spin;         // word 13
};

void fx_konoha_leaf(int32_t) {
    task_slot &s = fx_running_slot();
    leaf_data &d = slot_data<leaf_data>(s);
    const int16_t f = s.word1;
    // The leaf is not stored as a point: it is worked out from the axis, the radius and the phase,
    // so moving the axis carries the leaf and shrinking the radius tightens it.
    const psx_svector point = {int16_t(d.column.x + (psx_rsin(d.phase) * d.radius >> 12)),
                               d.column.y,
                               int16_t(d.column.z + (psx_rcos(d.phase) * d.radius >> 12)), 0};
    const psx_svector angles = {d.spin, int16_t(2 * d.spin), 0, 0};
    psx_matrix rotation{}, work{};
    psx_rot_matrix_yxz(&angles, &rotation);
    fx_turned_current(&rotation, 4096, &point, &work);
    // The double remainder keeps the index within 0 to 2 even for a negative kind: -1 gives 2.
    leaf_model.model = render_object_get_model(LEAF_ROWS[(d.kind % 3 + 3) % 3], konoha_handle);
    leaf_model.fade = int16_t(16 * konoha_leaf_level);
    konoha_cursor = draw_effect_model(&leaf_model, nullptr, 12, konoha_cursor);
    if (fx_paused()) return;
    // Frames 10 to 24 are fifteen moves, the same fifteen that raise_whirlwind divides the
    // distance by; change one and the leaves miss the centre.
    if (f >= TRAVEL_FIRST && f <= TRAVEL_LAST) {
        d.column.x = int16_t(d.column.x + d.velocity.x);
        d.column.z = int16_t(d.column.z + d.velocity.z);
    }
    if (f > TRAVEL_LAST && f <= LIFT_LAST) {
        // Each step closes an eighth of the gap to height -1600: a leaf at 0 goes to -200, then
        // -375, while one at -2360 comes down to -2265. The radius loses a sixth each time, 600
        // going to 500 and then 417.
        d.column.y = int16_t(d.column.y + (-d.column.y - 1600) / 8);
        d.radius = int16_t(d.radius - d.radius / 6);
    }
    // The travel velocity is replaced by a random direction of length 400. This has to come before
    // the next block, which already moves the leaf by it in the same frame.
    if (f == SCATTER_AT) {
        const psx_svector turn = {int16_t(host_rand() & 4095), int16_t(host_rand() & 4095), 0, 0};
        psx_matrix m{};
        psx_rot_matrix(&turn, &m);
        const psx_svector out = {0, 0, 400, 0};
        psx_apply_matrix_sv(&m, &out, &d.velocity);
    }
    if (f >= SCATTER_AT) {
        d.radius = int16_t(d.radius + 200);
        d.column = {int16_t(d.column.x + d.velocity.x), int16_t(d.column.y + d.velocity.y),
                    int16_t(d.column.z + d.velocity.z), 0};
    }
    // A full turn is 4096, so a leaf circles the axis in 16 frames and its spin repeats after 32.
    d.phase = int16_t(d.phase + 256);
    d.spin = int16_t(d.spin + 128);
    fx_draw_advance(s, LEAF_FRAMES);
}

void raise_whirlwind(const main_data &d) {
    for (int32_t i = 0; i < LEAVES; i++) {
        const int16_t kind = int16_t(host_rand() % 3);
        const int16_t phase = int16_t(host_rand() & 4095);
        const int16_t spin = int16_t(host_rand() & 4095);
        // Wider near the top: 500 at the foot of the column up to 5500.
        const int32_t width = 3000 - (psx_rsin(25 * i + 500) * 2500 >> 12);
        // The width is about 1265 for leaf 0, narrows to 500 near leaf 21 and is about 2720 for
        // leaf 59, so the modulus stays positive.
        const int16_t radius = int16_t(fx_rand_mod(width));
        if (leaf_data *p = fx_add<leaf_data>(fx_konoha_leaf)) {
            // Leaves are stacked 40 units apart upward from height 0, the last at -2360; the
            // height of the start point is not used.
            p->column = {d.start.x, int16_t(-40 * i), d.start.z, 0};
            p->velocity = {int16_t((d.centre.x - d.start.x) / 15), 0,
                           int16_t((d.centre.z - d.start.z) / 15), 0};
            p->kind = kind;
            p->radius = radius;
            p->phase = phase;
            p->spin = spin;
        }
    }
}

void fx_konoha_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) raise_whirlwind(d);
    if (f == HIT_AT)
        for (int32_t a = 0; a < 10; a++)
            if (konoha_targets >> a & 1) {
                queue_hit_event(int16_t(a));
                show_hit_mark_at_actor(a, HIT_MARK, HIT_MARK_SCALE);
            }
    // Frames 0 to 7 raise the level to 8, a fade of 128; frames 43 to 49 bring it down to 1. The
    // next use starts again from 0.
    if (f < LEVEL_RISE_END) konoha_leaf_level++;
    if (f >= LEVEL_FALL_FIRST) konoha_leaf_level--;
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void begin_fx_konoha(uint16_t targets, int32_t actor) {
    load_fx_konoha();
    konoha_leaf_level = 0;
    konoha_targets = targets;
    main_data *d = fx_add<main_data>(fx_konoha_main);
    if (!d) {
        for (int32_t a = 0; a < 10; a++)
            if (targets >> a & 1) limit_strike_now(a);
    } else {
        d->start = skill_joint(actor);
        // The origin stands in as the centre when none of the ten actor bits is set, since
        // targets_centre is then not called.
        d->centre = {0, 0, 0, 0};
        if (targets & 0x3ff) targets_centre(targets, &d->centre);
    }
    fx_actor_sound(OPEN_SOUND, actor, CENTRE_PAN);
}

} // namespace

void load_fx_konoha(void) {
    fx_load_module(&konoha_handle, "SPECIAL/KONOHA");
}

int32_t start_fx_konoha(uint16_t targets, int32_t actor) {
    begin_fx_konoha(targets, actor);
    return 0;
}
