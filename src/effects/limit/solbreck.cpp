// The timeline lives 120 runs: the stick held over runs 17-69 (its fuse sparking from 42),
// thrown over 70-89, the blast and the debris from 90, the strike at 110. The held stick
// turns with the hand's joint as the actor's pose gives it; an actor without that joint's
// frame holds it upright, turned with its facing.
#include "effects/limit/solbreck.h"

#include <cstring>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *solbreck_handle;
// Written when the effect begins and read again at the strike on run 110, so a second start in
// between replaces the targets of the first.
uint16_t solbreck_mask;
psx_svector solbreck_fuse;
psx_svector solbreck_spark;
psx_svector solbreck_turn;

namespace {

constexpr int32_t ROW_STICK = 0, ROW_BLAST = 1, ROW_DEBRIS = 2;
constexpr int32_t HAND_ENTRY = 6, THROW_ENTRY = 9;
// Three quarters of full size, 4096 being 1.0.
constexpr int32_t STICK_SCALE = 3072;
constexpr int32_t DEBRIS = 20;
constexpr int32_t FUSE_SOUND = 278, BLAST_SOUND = 250;

// Serves the timeline and the held stick; the held task gets just the actor filled in.
struct main_data {
    int16_t pad[4];
    psx_svector centre; // words 6-8: K
    int16_t pad2[5];
    int16_t actor; // 15
};
struct thrown_data {
    psx_svector position; // words 2-4
    psx_svector velocity; // 6-8
    int16_t pad;
    int16_t heading; // 10
};
// Also the data of the blast task, which uses the position alone.
struct debris_data {
    psx_svector position; // words 2-4
    psx_svector velocity; // 6-8
    int16_t pad;
    int16_t spin; // 11
    int16_t pad2;
    int16_t frame; // 13
};

effect_model_draw solbreck_stick_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw solbreck_grip_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw solbreck_blast_model = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw solbreck_debris_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
// The spark packets are built at this address again and again without moving it on, so a packet
// must be consumed by the time fx_draw_prim returns.
uint8_t *solbreck_cursor;
void *solbreck_sprite_cursor;
psx_matrix solbreck_work;

// The local matrix is in world space. With black set the far colour is forced to black first; the
// blast passes false and takes the far colour as it stands.
void draw_model(effect_model_draw &record, int32_t row, const psx_matrix &local, bool black) {
    fx_local_current(&local, &solbreck_work);
    if (black) psx_set_far_color(0, 0, 0);
    record.model = render_object_get_model(row, solbreck_handle);
    draw_effect_model(&record, nullptr, 12, solbreck_cursor);
}

void load(const psx_matrix &m) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

// A point 100-199 from the tip in a random direction.
psx_svector spark_end(const psx_svector &tip) {
    psx_matrix r{};
    const psx_svector angles = {int16_t(host_rand() % 4096), int16_t(host_rand() % 4096), 0, 0};
    psx_rot_matrix_yxz(&angles, &r);
    r.t[0] = tip.x, r.t[1] = tip.y, r.t[2] = tip.z;
    load(r);
    // The length written here replaces the 80 set at the start; x and y stay 0, so the random
    // rotation alone gives the direction.
    solbreck_spark.z = int16_t(host_rand() % 100 + 100);
    psx_svector e;
    int32_t flag;
    psx_rot_trans_sv(&solbreck_spark, &e, &flag);
    // The caller projects world points next, so the camera has to be back in place of the spark's
    // own matrix.
    load(*fx_camera());
    return e;
}

void spark_packets(const psx_svector &tip) {
    uint8_t *p = solbreck_cursor;
    int32_t screen, flag;
    // Has to come before the tip is projected: spark_end leaves the camera loaded, while on the
    // first pass the stick's matrix is still in place.
    const psx_svector e = spark_end(tip);
    std::memset(p, 0, 20);
    // The length counts the words after the 4-byte tag: 20 bytes are the tag and 4 words, and the
    // dot's 12 bytes below are the tag and 2.
    p[3] = 4;
    p[7] = 0x52;
    if (psx_rot_trans_pers1(&tip, &screen, &flag) > 0) {
        // The first end keeps the zero colour left by memset, so the streak runs from black at the
        // tip to orange at its far end.
        p[8 + 4] = 128, p[8 + 5] = 64; // the second end's colour
        psx_rot_trans_pers1b(&e, &screen, &flag);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    }
    // A fresh random end, so the dot does not sit on the streak just drawn.
    const psx_svector dot = spark_end(tip);
    std::memset(p, 0, 12);
    p[3] = 2;
    p[7] = 0x6A;
    if (psx_rot_trans_pers1(&dot, &screen, &flag) > 0) {
        p[4] = 128, p[5] = 64, p[6] = 0;
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    }
}

// The stick's frame in the hand: the hand joint's world frame, else upright at its facing.
psx_matrix hand_frame(int32_t actor, const psx_svector &at) {
    psx_matrix m{};
    const int32_t joint = fx_world.actor_joint(actor, HAND_ENTRY);
    if (const psx_matrix *bone = fx_world.actor_bone_matrix(actor, joint)) {
        relative_matrix(fx_camera(), bone, &m);
    } else {
        const fx_actor *a = fx_actor_of(actor);
        psx_identity_matrix(&m);
        psx_rot_matrix_y(a ? a->facing : 0, &m);
    }
    // The given point replaces the bone's own translation, so both branches place the stick alike.
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    return m;
}

// Its counts are tied to the timeline: it is added on run 17, sparks from 17 + 25 = 42 when the
// fuse sound plays, and lasts 53 runs, to 17 + 53 = 70 when the stick is thrown. Move one and the
// others must follow.
void fx_solbreck_held(int32_t) {
    task_slot &s = fx_running_slot();
    const int16_t actor = slot_data<main_data>(s).actor;
    psx_svector p;
    actor_joint_position(actor, fx_world.actor_joint(actor, HAND_ENTRY), &p);
    const psx_matrix hand = hand_frame(actor, p);
    // The grip offset is given in the hand's frame, so the hand's rotation and position must be
    // loaded for the transform to yield a world point.
    load(hand);
    const psx_svector grip_offset = {20, -50, -30, 0};
    psx_svector grip;
    int32_t flag;
    psx_rot_trans_sv(&grip_offset, &grip, &flag);
    // The stick tilted in the hand.
    psx_matrix tilt{}, held{};
    const psx_svector lean = {-600, 0, -400, 0};
    psx_rot_matrix(&lean, &tilt);
    psx_mul_matrix0(&hand, &tilt, &held);
    // The scale goes on a copy because the sparks need the plain rotation: through the scaled one
    // the fuse's 180 units would shrink to 135.
    psx_matrix scaled = held;
    const psx_vector scale = {STICK_SCALE, STICK_SCALE, STICK_SCALE};
    psx_scale_matrix(&scaled, &scale);
    scaled.t[0] = grip.x, scaled.t[1] = grip.y, scaled.t[2] = grip.z;
    draw_model(solbreck_grip_model, ROW_STICK, scaled, true);
    if (s.word1 >= 25) fx_solbreck_sparks(&grip, &held);
    fx_draw_advance(s, 53);
}

void fx_solbreck_thrown(int32_t) {
    task_slot &s = fx_running_slot();
    thrown_data &d = slot_data<thrown_data>(s);
    // The tumble is 512 units, an eighth of a turn, per run, so the stick comes round every 8
    // runs.
    solbreck_turn = {0, int16_t(d.heading + 1024), int16_t(-s.word1 * 512), 0};
    psx_matrix turn{};
    psx_rot_matrix(&solbreck_turn, &turn);
    psx_matrix local = turn;
    const psx_vector scale = {STICK_SCALE, STICK_SCALE, STICK_SCALE};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    draw_model(solbreck_stick_model, ROW_STICK, local, true);
    fx_solbreck_sparks(&d.position, &turn);
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    // Negative y is up. Starting at -200 and gaining 20 a run, the stick climbs 1100 in its first
    // ten runs and after twenty is 200 above where it left the hand.
    d.velocity.y = int16_t(d.velocity.y + 20);
    // Twenty runs from the throw on 70 end on 90, when the blast starts; throw_stick divides the
    // distance by the same 20.
    if (++s.word1 >= 20) fx_end(s);
}

void fx_solbreck_debris(int32_t) {
    task_slot &s = fx_running_slot();
    debris_data &d = slot_data<debris_data>(s);
    const int32_t c = s.word1;
    solbreck_debris_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_DEBRIS, solbreck_handle));
    solbreck_debris_sprite.page_batch = render_object_get_batch(ROW_DEBRIS, solbreck_handle);
    // Full shade 16 * 8 = 128 up to run 22, then one step less each run down to 16 on run 29, the
    // last.
    const int32_t g = c < 22 ? 8 : 30 - c;
    psx_matrix m{}, spin{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 2048;
    const psx_svector angles = {0, 0, d.spin, 0};
    psx_rot_matrix_yxz(&angles, &spin);
    psx_mul_matrix(&m, &spin);
    // The position is taken through the camera by hand and put in a matrix that holds just the
    // half scale and the spin, so the sprite keeps facing the screen whatever the camera's angle.
    load(*fx_camera());
    psx_vector v;
    int32_t flag;
    psx_rot_trans(&d.position, &v, &flag);
    m.t[0] = v.x, m.t[1] = v.y, m.t[2] = v.z;
    load(m);
    solbreck_debris_sprite.frame = uint16_t(d.frame);
    solbreck_debris_sprite.r = solbreck_debris_sprite.g = solbreck_debris_sprite.b =
        uint8_t(16 * g);
    solbreck_sprite_cursor =
        draw_effect_sprite(&solbreck_debris_sprite, nullptr, 12, solbreck_sprite_cursor);
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    // The bounce loses no speed by itself: a fall at 60 is turned to -60, and the pull below makes
    // it -40 for the next run.
    if (d.position.y > 0) {
        d.position.y = 0;
        d.velocity.y = int16_t(-d.velocity.y);
    }
    d.velocity.y = int16_t(d.velocity.y + 20);
    d.spin = int16_t(d.spin + 512);
    if (++s.word1 >= 30) fx_end(s);
}

void fx_solbreck_blast(int32_t) {
    task_slot &s = fx_running_slot();
    const debris_data &d = slot_data<debris_data>(s);
    const int32_t c = s.word1;
    solbreck_blast_model.fade = int16_t(c * 120);
    psx_matrix local{};
    const psx_svector turn = {0, int16_t(c * 32), 0, 0};
    psx_rot_matrix(&turn, &local);
    // Grows from a quarter of full size on run 0 to 29 * 200 + 1024 = 6824, about 1.67 times, on
    // run 29.
    const psx_vector scale = {c * 200 + 1024, c * 200 + 1024, c * 200 + 1024};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    draw_model(solbreck_blast_model, ROW_BLAST, local, false);
    fx_draw_advance(s, 30);
}

void throw_stick(const main_data &d) {
    psx_svector p;
    actor_joint_position(d.actor, fx_world.actor_joint(d.actor, THROW_ENTRY), &p);
    const psx_svector &k = d.centre;
    if (thrown_data *t = fx_add<thrown_data>(fx_solbreck_thrown)) {
        t->position = p;
        t->heading = int16_t(psx_ratan2(k.x - p.x, k.z - p.z));
        // Whole-number division lets the stick stop slightly short: 1010 units give 50 a run and
        // 1000 in the 20 runs. The centre's height is not used.
        t->velocity = {int16_t((k.x - p.x) / 20), -200, int16_t((k.z - p.z) / 20), 0};
    }
}

void blast(const main_data &d) {
    // The blast and the debris start on the floor, y 0, whatever height the targets' centre has.
    const psx_svector at = {d.centre.x, 0, d.centre.z, 0};
    if (debris_data *b = fx_add<debris_data>(fx_solbreck_blast)) b->position = at;
    for (int32_t i = 0; i < DEBRIS; i++) {
        psx_svector v;
        random_point_near(-300, 50, &v);
        // Taken before the task is added, so the random sequence does not depend on free slots.
        const int16_t frame = int16_t(host_rand() % 3);
        if (debris_data *p = fx_add<debris_data>(fx_solbreck_debris)) {
            p->position = at;
            p->velocity = v;
            p->spin = 0;
            p->frame = frame;
        }
    }
    play_effect_sound(32, 64, BLAST_SOUND);
}

// The pieces are separate tasks that end themselves; if one of them cannot be added, the timeline
// still runs on to its strike.
void fx_solbreck_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    switch (s.word1) {
    case 17:
        if (main_data *h = fx_add<main_data>(fx_solbreck_held)) h->actor = d.actor;
        break;
    case 42:
        fx_actor_sound(FUSE_SOUND, d.actor, 64);
        break;
    case 70:
        throw_stick(d);
        break;
    case 90:
        blast(d);
        break;
    case 110:
        limit_strike_all(solbreck_mask);
        break;
    default:
        break;
    }
    if (++s.word1 > 119) fx_end(s);
}

} // namespace

// The rotation should carry no scale, since it is applied to the fuse offset as it stands. On
// return the camera is the loaded matrix, not the one the caller had.
void fx_solbreck_sparks(const psx_svector *point, const psx_matrix *rotation) {
    psx_matrix m = *rotation;
    m.t[0] = point->x, m.t[1] = point->y, m.t[2] = point->z;
    load(m);
    psx_svector tip;
    int32_t flag;
    psx_rot_trans_sv(&solbreck_fuse, &tip, &flag);
    for (int32_t i = 0; i < 10; i++)
        spark_packets(tip);
}

void load_fx_solbreck(void) {
    fx_load_module(&solbreck_handle, "LIMIT3/SOLBRECK");
}

// Relies on the fuse offset, spark vector and packet address that start_fx_solbreck sets up
// beforehand. When no task is free the targets are struck at once, as no timeline would be left to
// do it.
void begin_fx_solbreck(uint16_t targets, int32_t actor) {
    solbreck_mask = targets;
    main_data *d = fx_add<main_data>(fx_solbreck_main);
    if (!d) {
        limit_strike_all(targets);
        return;
    }
    targets_centre(targets, &d->centre);
    d->actor = int16_t(actor);
}

int32_t start_fx_solbreck(uint16_t targets, int32_t actor) {
    load_fx_solbreck();
    solbreck_fuse = {0, -180, 0, 0};
    solbreck_spark = {0, 0, 80, 0};
    solbreck_cursor = psx_get_prim_buffer();
    if (fx_has_targets(targets)) begin_fx_solbreck(targets, actor);
    return 0;
}
