// The vegetable flies 15 frames on a lob toward a point before the target, bounces once
// with sparkles, rests, and fades out as its additive copy; the first vegetable to start
// fading turns every vegetable in flight to that copy.
#include "effects/magic/veget.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Throws one model at each target and strikes when it has faded. A start function picks the
// variant, start_variant resets the shared switch and fx_veget_throw_at works out the lob, which
// fx_veget_throw then plays on its own clock. The two model records and veget_switched are shared
// by all throws, so fading and the change of model affect every one in flight; this fits because
// the targets are started with no delay between them.
render_object *veget_handle;
int32_t veget_switched;

namespace {

constexpr int32_t BOUNCE_SOUND = 204;
constexpr int16_t HIT_FRAME = 39;

int32_t veget_variant, veget_second_row;
effect_model_draw vegetable = {nullptr, 384, 0, 0, 32, 0};
effect_model_draw shadow = {nullptr, 168, 0, 0, 64, 0};
// 1024 is a quarter of the unit 4096, so the shadow is drawn at a quarter of its model's size.
const psx_matrix QUARTER = {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}, {0, 0, 0}};
void *veget_cursor;

struct throw_data {
    psx_svector position;
    int16_t vx, vy, vz, gravity;
    int16_t angle[3];
    int16_t target;
};

// The translation is put into a copy, so the shared constant QUARTER stays as it is. The matrices
// must be set before the draw call, which uses whichever are current.
void draw_at(const psx_matrix &local, const psx_svector &at, const effect_model_draw *record) {
    psx_matrix m = local;
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    psx_comp_matrix(fx_camera(), &m, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    veget_cursor = draw_effect_model(record, nullptr, 12, veget_cursor);
}

void sparkles(const psx_svector &p) {
    for (int32_t i = 0; i < 5; i++) {
        // One sparkle falls in each fifth of the circle: 4096 / 5 is 819, so i = 1 gives angles
        // 819 to 1637. They lie on the floor, 100 units from p.
        const int32_t a = i * 4096 / 5 + host_rand() % 819;
        const psx_svector at = {int16_t(p.x + psx_rsin(a) * 100 / 4096), 0,
                                int16_t(p.z + psx_rcos(a) * 100 / 4096), 0};
        sparkle_at_point(&at, 4096, 4096);
    }
}

void move(throw_data &d) {
    d.position.x = int16_t(d.position.x + d.vx);
    d.position.y = int16_t(d.position.y + d.vy);
    d.position.z = int16_t(d.position.z + d.vz);
}

// Draws first and updates after, so a change made on frame f shows on the next: the switch set at
// 29 is seen from 30. A paused frame is still drawn at the unchanged position.
void fx_veget_throw(int32_t) {
    task_slot &s = fx_running_slot();
    throw_data &d = slot_data<throw_data>(s);
    const int16_t f = s.word1;
    if (f == 0) vegetable.fade = shadow.fade = 0;
    vegetable.model =
        render_object_get_model(veget_switched ? veget_second_row : veget_variant, veget_handle);
    shadow.model = fx_world.shadow_model(1);
    psx_matrix still;
    psx_identity_matrix(&still);
    psx_set_far_color(0, 0, 0);
    draw_at(still, d.position, &vegetable);
    draw_at(QUARTER, {d.position.x, 0, d.position.z, 0}, &shadow);
    if (fx_paused()) return;
    if (f <= 14) {
        move(d);
        d.vy = int16_t(d.vy + d.gravity);
    } else if (f == 15) {
        // Four moves at a quarter speed, on frames 15 to 18, add up to one full step. With the 15
        // moves of the lob that makes the 16 steps the speed was divided by.
        d.vx = int16_t(d.vx / 4);
        d.vz = int16_t(d.vz / 4);
        d.vy = -60;
        sparkles(d.position);
        play_effect_sound(' ', pan_of_point(&d.position), BOUNCE_SOUND);
        move(d);
        d.vy = int16_t(d.vy + 30);
    } else if (f <= 18) {
        move(d);
        d.vy = int16_t(d.vy + 30);
    } else if (f == 19) {
        sparkles(d.position);
        // The bounce moves by -60, -30, 0 and 30, ending about 60 above where it began, so the
        // height is set straight to the floor.
        d.position.y = 0;
    }
    if (f == 29) veget_switched = 1;
    // Runs from 0 at frame 29 to 3686 at frame 38, toward the black far colour set above.
    if (f >= 29 && f <= 38) vegetable.fade = shadow.fade = int16_t((f - 29) * 4096 / 10);
    if (f == HIT_FRAME) {
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_veget_throw_at(int16_t target, int16_t thrower) {
    throw_data *d = fx_add<throw_data>(fx_veget_throw);
    if (!d) return;
    psx_svector start, root, angles;
    actor_joint_position(thrower, fx_world.actor_joint(thrower, 0), &start);
    fx_world.actor_place(target, &root, &angles);
    const int32_t reach = fx_world.actor_size(target) + 300;
    // The landing point lies in front of the target, its size plus 300 away: at angle 0 it is
    // root.z - reach.
    const int32_t land_x = root.x - psx_rsin(angles.y) * reach / 4096;
    const int32_t land_z = root.z - psx_rcos(angles.y) * reach / 4096;
    d->position = start;
    d->vx = int16_t((land_x - start.x) / 16);
    d->vz = int16_t((land_z - start.z) / 16);
    d->vy = -200;
    // Solves the fall for 14 frames: 200 * 14 is 2800 and 14 squared is 196. From start.y = -500
    // gravity is 33, which puts the throw at y = -35 after its 15 moves, just above the floor.
    d->gravity = int16_t(2 * (2800 - start.y) / 196);
    d->target = target;
}

int32_t start_variant(int32_t v, uint16_t targets, int32_t actor) {
    load_fx_veget();
    veget_variant = v;
    // Rows 0 to 7 hold the plain models and rows 8 to 15 their fading copies, so variant 3 uses
    // rows 3 and 11.
    veget_second_row = 8 + v;
    if (!fx_has_targets(targets)) return 0;
    // The previous cast left this at 1, which would show the fading copies from the first frame.
    veget_switched = 0;
    for_each_target_timed(targets, int16_t(actor), 0, fx_veget_throw_at);
    return 0;
}

} // namespace

void load_fx_veget(void) {
    fx_load_module(&veget_handle, "ITEM/VEGET");
}

int32_t start_fx_veget_0(uint16_t targets, int32_t actor) {
    return start_variant(0, targets, actor);
}
int32_t start_fx_veget_1(uint16_t targets, int32_t actor) {
    return start_variant(1, targets, actor);
}
int32_t start_fx_veget_2(uint16_t targets, int32_t actor) {
    return start_variant(2, targets, actor);
}
int32_t start_fx_veget_3(uint16_t targets, int32_t actor) {
    return start_variant(3, targets, actor);
}
int32_t start_fx_veget_4(uint16_t targets, int32_t actor) {
    return start_variant(4, targets, actor);
}
int32_t start_fx_veget_5(uint16_t targets, int32_t actor) {
    return start_variant(5, targets, actor);
}
int32_t start_fx_veget_6(uint16_t targets, int32_t actor) {
    return start_variant(6, targets, actor);
}
int32_t start_fx_veget_7(uint16_t targets, int32_t actor) {
    return start_variant(7, targets, actor);
}
