// What every warden shares: its record and own frame of reference, its drawing (aimed,
// placed, scaled, glowing in from white, posed), the light trail of its weapon, the
// twinkles while it glows, and the hit bundle of its strike: sparks to every target, model
// bursts on them, a white flash and one run of hit events.
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_prims.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "effects/summon/wardens.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "battle/models/battle_model.h"

namespace {

// Bone that carries the weapon, indexed by warden number less one, like FOCUS and EYE.
constexpr int16_t WEAPON_BONE[WARDENS_MODELS] = {33, 47, 30, 43, 33, 43, 30,
                                                 47, 30, 47, 43, 33, 48};
constexpr psx_svector FOCUS[WARDENS_MODELS] = {
    {0, 0, 0, 0}, {0, 1000, 0, 0},     {1000, 0, 500, 0}, {0, 500, 1100, 0}, {-2000, 0, 0, 0},
    {0, 0, 0, 0}, {0, 0, 0, 0},        {0, 0, 0, 0},      {0, 0, 0, 0},      {0, 0, 0, 0},
    {0, 0, 0, 0}, {0, -2000, 2000, 0}, {0, 0, 4096, 0}};
// With FOCUS, the viewpoint from which each warden's own frame is built. Both are given in the
// space that wardens.place maps from, so the staging turns and moves with the placement.
constexpr psx_svector EYE[WARDENS_MODELS] = {{-11000, -3000, -2000, 0},
                                             {6000, 8000, -6000, 0},
                                             {12000, -15000, -3000, 0},
                                             {12000, -5500, -1900, 0},
                                             {-2000, 0, -10000, 0},
                                             {-5000, 5000, 10000, 0},
                                             {-5000, -15000, 10000, 0},
                                             {7000, -7000, -7000, 0},
                                             {0, -20000, 1000, 0},
                                             {0, -10000, 1000, 0},
                                             {0, 0, 10000, 0},
                                             {0, -10000, 12000, 0},
                                             {0, 0, 0, 0}};

// A blade: its two ends in the weapon bone's space, on the bone's z axis.
struct blade {
    psx_svector a, b;
};
constexpr uint8_t BLADE_COLOUR[3] = {128, 192, 255};
// at_a and at_b put one end at the bone's origin, so the whole length lies on one side and
// fx_wardens_trail takes the origin as the pivot.
constexpr blade at_a(int16_t z) {
    return {{0, 0, z, 0}, {0, 0, 0, 0}};
}
constexpr blade at_b(int16_t z) {
    return {{0, 0, 0, 0}, {0, 0, z, 0}};
}
// The order must match the WARDENS_BLADE numbers, which index this table directly.
constexpr blade BLADES[WARDENS_BLADES] = {
    at_a(-2000), at_a(-2554), at_b(2180),  at_a(-1476), at_b(1517), at_a(-2129), at_a(-2709),
    at_a(-2007), at_a(-591),  at_b(567),   at_a(-2376), at_b(2296), at_a(-1401), at_b(1426),
    at_a(-2270), at_b(2364),  at_a(-1952), at_a(-1818), at_a(-6160)};

// A burst's course: length in frames, scale from start to end with 4096 as 1, and spin about its
// own y axis, where 8192 is two full turns. The ease values shape each curve, and base is a fixed
// tilt.
struct burst {
    int32_t row;
    int16_t length, start, end, scale_ease, fade_ease, spin, spin_ease;
    psx_svector base;
};
enum : int32_t {
    B1,
    B2,
    B4,
    B5,
    B6A,
    B6B,
    B8,
    B10,
    B11_CENTRE,
    B11A,
    B11B,
    B12A,
    B12B,
    B13,
    BURSTS
};
// Indexed by the enum above, so rows and names must be kept in the same order.
constexpr burst BURST[BURSTS] = {
    {WARDENS_ROW_HIT1, 10, 0, 4096, 0x2A0, 0x3A0, 8192, 0x2FF, {0, 0, 0, 0}},
    {WARDENS_ROW_HIT1, 20, 0, 4096, 0x2A0, 0x3A0, 8192, 0x2FF, {0, 0, 0, 0}},
    {WARDENS_ROW_RING, 12, 0, 4096, 0x2A0, 0x3A0, 0, 0, {0, 0, 1024, 0}},
    {WARDENS_ROW_HIT2, 10, 0, 4096, 0x2A0, 0x3A0, 8192, 0x2FF, {0, 0, 512, 0}},
    {WARDENS_ROW_RING, 10, 0, 4096, 0x2FF, 0x3A0, 0, 0, {0, 0, 512, 0}},
    {WARDENS_ROW_RING, 10, 0, 4096, 0x2FF, 0x3A0, 0, 0, {0, 0, 1536, 0}},
    {WARDENS_ROW_HIT1, 10, 0, 4096, 0, 0x3A0, 8192, 0x2FF, {0, 0, 0, 0}},
    {WARDENS_ROW_HIT2, 10, 0, 4096, 0x2FF, 0x1A0, 0, 0x2FF, {0, 0, 0, 0}},
    {WARDENS_ROW_RING, 10, 0, 8192, 0x2FF, 0x3A0, 4096, 0x2FF, {0, 0, 0, 0}},
    {WARDENS_ROW_HIT2, 10, 0, 4096, 0x2FF, 0, 4096, 0x2FF, {0, 0, 0, 0}},
    {WARDENS_ROW_HIT2, 10, 0, 4096, 0x2FF, 0, 4096, 0x2FF, {0, 0, 1024, 0}},
    {WARDENS_ROW_HIT2, 10, 0, 4096, 0x2FF, 0x3A0, 4096, 0x2FF, {0, 0, 512, 0}},
    {WARDENS_ROW_HIT2, 10, 0, 4096, 0x2FF, 0x3A0, 4096, 0x2FF, {0, 0, 1536, 0}},
    {WARDENS_ROW_RING, 12, 0, 8192, 0x2A0, 0x3A0, 0, 0, {0, 0, 1024, 0}},
};

// Shared by all running bursts. That works because each one writes its fade right before it draws.
effect_model_draw burst_record = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw spark_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
// The hits tasks' joint points, one per actor.
psx_svector joint_table[10];

// Cross product with 4096 as 1. The products are taken in 64 bits, as the factors are full 32-bit
// values.
psx_vector cross12(const psx_vector &a, const psx_vector &b) {
    return {int32_t((int64_t(a.y) * b.z - int64_t(a.z) * b.y) >> 12),
            int32_t((int64_t(a.z) * b.x - int64_t(a.x) * b.z) >> 12),
            int32_t((int64_t(a.x) * b.y - int64_t(a.y) * b.x) >> 12)};
}

psx_vector unit(const psx_vector &v) {
    psx_vector n;
    psx_vector_normal(&v, &n);
    return n;
}

// A view from the eye toward the target with the battle's up vector (0, -4096, 0).
psx_matrix look_at(const psx_svector &eye, const psx_svector &target) {
    // Builds the axes as rows: z towards the target, x from z and up, y from z and x. With the eye
    // at 0 and the target at (0, 0, 4096), x becomes (4096, 0, 0) and y (0, 4096, 0), the
    // identity.
    psx_vector z = unit({target.x - eye.x, target.y - eye.y, target.z - eye.z});
    // Straight along the up vector there is no side axis: nudge it.
    if (z.z == 0) z.z += 1;
    const psx_vector up = {0, -4096, 0};
    const psx_vector x = unit(cross12(z, up));
    const psx_vector y = unit(cross12(z, x));
    const psx_vector rows[3] = {x, y, z};
    psx_matrix m{};
    for (int32_t r = 0; r < 3; r++) {
        m.m[r][0] = int16_t(rows[r].x), m.m[r][1] = int16_t(rows[r].y);
        m.m[r][2] = int16_t(rows[r].z);
    }
    // The translation is the turned eye position negated, so the eye itself lands on the origin.
    for (int32_t r = 0; r < 3; r++)
        m.t[r] = -int32_t((m.m[r][0] * eye.x + m.m[r][1] * eye.y + m.m[r][2] * eye.z) >> 12);
    return m;
}

// Takes a point through the placement. Results are cut to 16 bits, so placed points must stay
// within that range.
psx_svector placed(const psx_svector &p) {
    psx_svector out;
    psx_apply_matrix_sv(&wardens.place, &p, &out);
    out.x = int16_t(out.x + wardens.place.t[0]);
    out.y = int16_t(out.y + wardens.place.t[1]);
    out.z = int16_t(out.z + wardens.place.t[2]);
    out.pad = 0;
    return out;
}

psx_matrix rot(const psx_svector &angles) {
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    m.t[0] = m.t[1] = m.t[2] = 0;
    return m;
}

// ---- twinkles, trails, sparks

struct twinkle_data {
    psx_svector position;
    psx_svector angles;
};

// A short line that flares up and dies within eight frames. Its point lives in the effect frame
// and follows the camera, but its rotation is applied in view space, so it stays flat to the
// screen.
void fx_wardens_twinkle(int32_t) {
    task_slot &s = fx_running_slot();
    twinkle_data &d = slot_data<twinkle_data>(s);
    if (s.word1 >= 8) {
        fx_end(s);
        return;
    }
    // 512 a frame makes half a turn in eight frames: h is 0 at first, 100 on frame 4 and 38 on
    // frame 7.
    const int16_t h = int16_t(psx_rsin(s.word1 * 512) * 100 >> 12);
    const psx_svector p0 = {0, int16_t(-h), 0, 0}, p1 = {0, 0, 0, 0}, p2 = {0, h, 0, 0};
    psx_matrix r = rot(d.angles);
    summon_load_matrix(&wardens.view_place);
    const psx_svector at = summon_transform(d.position);
    r.t[0] = at.x, r.t[1] = at.y, r.t[2] = at.z;
    summon_load_matrix(&r);
    psx_update_transform();
    int32_t screen = 0, flag = 0;
    psx_rot_average3(&p0, &p1, &p2, &screen, &flag);
    if (!flag) {
        static const uint32_t colours[3] = {0, 0x808080, 0};
        summon_draw_gouraud(0x5A, colours, 3);
    }
    if (fx_paused()) return;
    // The line jumps to a new angle each frame, 512 to 1535 further on, which makes it flicker.
    if (++s.word1 < 8)
        d.angles.z = int16_t(d.angles.z + host_rand() % 1024 + 512);
    else
        fx_end(s);
}

// Where the blade's ends were on the last unpaused frame; the next sweep starts there.
struct trail_data {
    psx_svector last_a, last_b;
    int16_t life;
};

// Draws the surface the blade swept since the last frame, as eight strips that brighten towards
// the present position. The record is read live through the pointer, so it must stay valid, and
// keep its warden, while the trail runs.
void fx_wardens_trail(int32_t) {
    task_slot &s = fx_running_slot();
    trail_data &d = slot_data<trail_data>(s);
    const blade &D = *static_cast<const blade *>(s.pointer[0]);
    const warden_record &K = *static_cast<const warden_record *>(s.pointer[1]);
    const bool view = K.flags & 1;
    const psx_matrix *bone = summon_bone_matrix(SUMMON_CREATURE, K.weapon_bone);
    psx_matrix m{};
    if (bone) {
        // The bone matrix is in view space. With flag bit 0 the trail stays there; otherwise it is
        // taken back into the effect frame, so that a moving camera does not smear the sweep.
        if (view)
            m = *bone;
        else
            relative_matrix(&wardens.view_place, bone, &m);
    }
    summon_load_matrix(&m);
    const psx_svector a = summon_transform(D.a), b = summon_transform(D.b);
    // Lengths of the two sides of the bone's origin, after the warden's scale. The blades lie on
    // z, so z alone gives them.
    const int32_t wa = (D.a.z < 0 ? -D.a.z : D.a.z) * K.scale >> 12;
    const int32_t wb = (D.b.z < 0 ? -D.b.z : D.b.z) * K.scale >> 12;
    int32_t ga = 0, gb = 0;
    // Weights that recover the bone's origin from the two ends; the test avoids dividing by zero.
    // For a blade with z = -2000 at a and 0 at b, wa = 2000 and wb = 0, so ga = 4096, gb = 0 and
    // the pivot is end b.
    if (wa + wb != 0) {
        ga = wa * 4096 / (wa + wb), gb = wb * 4096 / (wa + wb);
        ga = ga < 0 ? -ga : ga, gb = gb < 0 ? -gb : gb;
    }
    psx_set_far_color(0, 0, 0);
    // The first calls only record the ends, as there is no earlier position to sweep from yet.
    if (s.word1 >= 2) {
        const psx_matrix identity = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
        // Ends kept in view space need no further transform, so the identity stands in for the
        // view.
        summon_load_matrix(view ? &identity : &wardens.view_place);
        psx_update_transform();
        psx_svector pa = d.last_a, pb = d.last_b;
        int32_t previous = 0;
        for (int32_t i = 1; i <= 8; i++) {
            const int32_t t = i * 4096 / 8;
            psx_vector sa = {d.last_a.x + ((a.x - d.last_a.x) * t >> 12),
                             d.last_a.y + ((a.y - d.last_a.y) * t >> 12),
                             d.last_a.z + ((a.z - d.last_a.z) * t >> 12)};
            psx_vector sb = {d.last_b.x + ((b.x - d.last_b.x) * t >> 12),
                             d.last_b.y + ((b.y - d.last_b.y) * t >> 12),
                             d.last_b.z + ((b.z - d.last_b.z) * t >> 12)};
            const psx_vector pivot = {(sa.x * gb + sb.x * ga) >> 12, (sa.y * gb + sb.y * ga) >> 12,
                                      (sa.z * gb + sb.z * ga) >> 12};
            // The blade keeps its length while it sweeps.
            const psx_vector na = unit({sa.x - pivot.x, sa.y - pivot.y, sa.z - pivot.z});
            const psx_vector nb = unit({sb.x - pivot.x, sb.y - pivot.y, sb.z - pivot.z});
            const psx_svector qa = {int16_t(pivot.x + (na.x * wa >> 12)),
                                    int16_t(pivot.y + (na.y * wa >> 12)),
                                    int16_t(pivot.z + (na.z * wa >> 12)), 0};
            const psx_svector qb = {int16_t(pivot.x + (nb.x * wb >> 12)),
                                    int16_t(pivot.y + (nb.y * wb >> 12)),
                                    int16_t(pivot.z + (nb.z * wb >> 12)), 0};
            int32_t screen = 0, flag = 0;
            psx_rot_trans_pers4(&pa, &pb, &qa, &qb, &screen, &flag);
            if (!(flag & 0x60000)) {
                uint8_t near[3], far[3];
                // The strip's older edge takes the brightness the previous strip ended with, so
                // the strips join smoothly. The first starts at black, strip 4 ends at half
                // brightness and strip 8 at the full colour.
                psx_depth_cue(BLADE_COLOUR, 4096 - previous, far);
                psx_depth_cue(BLADE_COLOUR, 4096 - t, near);
                const uint32_t cf =
                    uint32_t(far[0]) | uint32_t(far[1]) << 8 | uint32_t(far[2]) << 16;
                const uint32_t cn =
                    uint32_t(near[0]) | uint32_t(near[1]) << 8 | uint32_t(near[2]) << 16;
                const uint32_t colours[4] = {cf, cf, cn, cn};
                summon_draw_gouraud(0x3A, colours, 4);
            }
            pa = qa, pb = qb, previous = t;
        }
    }
    // A pause leaves the old ends alone, so the same sweep can be drawn again until play goes on.
    if (fx_paused()) return;
    d.last_a = a, d.last_b = b;
    if (++s.word1 >= d.life - 1) fx_end(s);
}

void fx_wardens_hit_spark(int32_t) {
    fx_wardens_spark(spark_record, WARDENS_ROW_HIT_SPARK, 0x6000, 3840);
}

// Sends three sparks from each target's hit joint, flying on in the direction away from the
// weapon. The first failed allocation ends the whole call, so later targets may get none.
void sparks_to_targets(const psx_svector &from) {
    if (fx_paused()) return;
    for (int32_t i = 0; i < 10; i++) {
        if (!(wardens.mask >> i & 1)) continue;
        for (int32_t n = 0; n < 3; n++) {
            wardens_mover *d = fx_add<wardens_mover>(fx_wardens_hit_spark);
            if (!d) return;
            d->position = fx_wardens_joint_point(i, fx_world.actor_hit_joint(i, -1));
            const psx_vector to = {d->position.x - from.x, d->position.y - from.y,
                                   d->position.z - from.z};
            psx_svector dir;
            psx_vector_normal_s(&to, &dir);
            // The unit vector is 4096 long; a shift by 4 leaves a speed of 256 units a frame.
            dir = {int16_t(dir.x >> 4), int16_t(dir.y >> 4), int16_t(dir.z >> 4), 0};
            psx_svector angles;
            // Scatter of -256 to 255 on each axis, up to 22.5 degrees, so the three sparks spread
            // out.
            angles.x = int16_t(host_rand() % 512 - 256);
            angles.y = int16_t(host_rand() % 512 - 256);
            angles.z = int16_t(host_rand() % 512 - 256);
            angles.pad = 0;
            const psx_matrix turn = rot(angles);
            psx_svector v;
            psx_apply_matrix_sv(&turn, &dir, &v);
            d->velocity[0] = v.x, d->velocity[1] = v.y, d->velocity[2] = v.z;
        }
    }
}

// ---- bursts

struct burst_data {
    psx_svector position;
};

void fx_wardens_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const burst_data &d = slot_data<burst_data>(s);
    const burst &R = *static_cast<const burst *>(s.pointer[0]);
    const int32_t c = s.word1;
    if (c >= R.length) {
        fx_end(s);
        return;
    }
    const int32_t t = c * 4096 / R.length;
    const psx_svector spin = {0, int16_t(fx_wardens_ease(t, R.spin_ease) * R.spin >> 12), 0, 0};
    psx_matrix S = rot(spin);
    const psx_matrix B = rot(R.base);
    // The base tilt is multiplied on the left, so the model first spins about its own y axis and
    // is then tilted. The other order would make the spin swing the tilt around.
    psx_mul_matrix2(&B, &S);
    S.t[0] = d.position.x, S.t[1] = d.position.y, S.t[2] = d.position.z;
    // For the row running from 0 to 8192 the model ends at twice its size.
    const int32_t sc = R.start + (fx_wardens_ease(t, R.scale_ease) * (R.end - R.start) >> 12);
    const psx_vector v = {sc, sc, sc};
    psx_scale_matrix(&S, &v);
    burst_record.fade = int16_t(fx_wardens_ease(t, R.fade_ease));
    psx_matrix m;
    psx_comp_matrix(&wardens.view_place, &S, &m);
    psx_set_far_color(0, 0, 0);
    fx_wardens_draw(burst_record, R.row, m);
    if (fx_paused()) return;
    if (++s.word1 >= R.length) fx_end(s);
}

void start_burst(int32_t which, const psx_svector &p) {
    task_slot *s = fx_add_task(fx_wardens_burst);
    if (!s) return;
    slot_data<burst_data>(*s).position = p;
    s->pointer[0] = const_cast<burst *>(&BURST[which]);
}

psx_svector hit_point(int32_t actor) {
    return fx_wardens_joint_point(actor, fx_world.actor_hit_joint(actor, -1));
}

void k1_burst(int16_t actor, int16_t) {
    // The actor number indexes joint_table, so anything outside its ten entries is ignored.
    if (actor >= 0 && actor < 10) start_burst(B1, joint_table[actor]);
}
void k2_burst(int16_t actor, int16_t) {
    if (actor >= 0 && actor < 10) start_burst(B2, joint_table[actor]);
}
void k8_burst(int16_t actor, int16_t) {
    if (actor >= 0 && actor < 10) start_burst(B8, joint_table[actor]);
}
// One or two bursts at the target's hit joint.
void bursts_on(int16_t actor, int32_t first, int32_t second = -1) {
    // The joint is read when the callback runs, so these bursts appear where the target is at that
    // moment. The joint_table callbacks use the point stored when the strike began.
    const psx_svector p = hit_point(actor);
    start_burst(first, p);
    if (second >= 0) start_burst(second, p);
}
void k4_burst(int16_t actor, int16_t) {
    bursts_on(actor, B4);
}
void k5_burst(int16_t actor, int16_t) {
    bursts_on(actor, B5);
}
void k6_burst(int16_t actor, int16_t) {
    bursts_on(actor, B6A, B6B);
}
void k10_burst(int16_t actor, int16_t) {
    bursts_on(actor, B10);
}
void k11_burst(int16_t actor, int16_t) {
    bursts_on(actor, B11A, B11B);
}
void k12_burst(int16_t actor, int16_t) {
    bursts_on(actor, B12A, B12B);
}
void k13_burst(int16_t actor, int16_t) {
    bursts_on(actor, B13);
}

// With no target bit set, nothing is scheduled.
void for_targets(target_callback callback) {
    if (wardens.mask & 0x3FF) for_each_target_timed(wardens.mask, 0, 0, callback);
}

// Wardens 1, 2 and 8 take every target's point first, then burst on them all.
void fx_wardens_hits(int32_t) {
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 10; i++)
        if (wardens.mask >> i & 1) joint_table[i] = hit_point(i);
    // The table must be filled before this call, since the callbacks read their points from it. It
    // is shared, so a later strike overwrites the points of one still running.
    for_targets(reinterpret_cast<target_callback>(s.pointer[0]));
    fx_end(s);
}

void start_hits(target_callback callback) {
    if (task_slot *s = fx_add_task(fx_wardens_hits))
        s->pointer[0] = reinterpret_cast<void *>(callback);
}

} // namespace

void fx_wardens_spark(effect_sprite_draw &record, int32_t row, int32_t scale, int32_t keep) {
    task_slot &s = fx_running_slot();
    wardens_mover &d = slot_data<wardens_mover>(s);
    // Also makes the matrix current, which the sprite drawing below relies on; the returned copy
    // is not needed.
    fx_wardens_point_matrix(d.position, scale, 0);
    record.frame = uint16_t(s.word1);
    summon_draw_sprite(&record, row, wardens.set);
    if (fx_paused()) return;
    // A missing table ends the spark at once.
    if (s.word1 + 1 < fx_sprite_frames(record.table)) {
        s.word1++;
        fx_wardens_drift(d.position, d.velocity, keep, 12);
    } else {
        fx_end(s);
    }
}

// Finds a joint's place in the effect frame by undoing the view: the view's translation is
// subtracted and the rest multiplied by the transposed rotation. That is a true inverse only while
// view_place is a pure rotation with no scale. A missing bone gives the origin.
psx_svector fx_wardens_joint_point(int32_t actor, int32_t joint) {
    // The bone number comes from outside data: one past the skeleton's end reads its root.
    const psx_matrix *b = summon_bone_matrix(actor, joint);
    if (!b) return {};
    const psx_matrix &v = wardens.view_place;
    const int32_t d[3] = {b->t[0] - v.t[0], b->t[1] - v.t[1], b->t[2] - v.t[2]};
    psx_svector out{};
    int16_t *o = &out.x;
    for (int32_t c = 0; c < 3; c++)
        o[c] = int16_t((v.m[0][c] * d[0] + v.m[1][c] * d[1] + v.m[2][c] * d[2]) >> 12);
    return out;
}

psx_matrix fx_wardens_point_matrix(const psx_svector &p, int32_t s, int32_t push) {
    psx_matrix m;
    summon_point_matrix(&wardens.view_place, &p.x, int16_t(s), &m);
    if (push) {
        // The point's own translation is the ray from the camera. A positive push moves it away, a
        // negative one closer: for a point at (0, 0, 1000), push 200 gives z = 1200.
        const psx_vector n = unit({m.t[0], m.t[1], m.t[2]});
        m.t[0] += push * n.x >> 12;
        m.t[1] += push * n.y >> 12;
        m.t[2] += push * n.z >> 12;
        // The matrix loaded earlier lacks the push, so it has to be loaded again.
        summon_load_matrix(&m);
    }
    return m;
}

// Resets a record for warden k, counted from 1, and hands it to the task. If no task slot is free
// the record is left untouched. position and placed keep their old values, so the task must set
// the position before it draws.
void fx_wardens_start_warden(warden_record *rec, void (*task)(int32_t), int32_t k) {
    task_slot *s = fx_add_task(task);
    if (!s) return;
    rec->pose = 0;
    rec->model = k - 1;
    rec->aim = {};
    rec->aim_mode = 0;
    rec->extra = {};
    rec->scale = 4096;
    rec->weapon_bone = WEAPON_BONE[k - 1];
    rec->fade = 0;
    rec->flags = 0;
    s->pointer[0] = rec;
    const psx_svector f = placed(FOCUS[k - 1]), e = placed(EYE[k - 1]);
    const psx_matrix l = look_at(e, f);
    // The placement is applied first, then the view from the warden's eye point, so the frame
    // leads from the effect frame into the warden's own.
    psx_comp_matrix(&l, &wardens.place, &rec->frame);
}

// Builds the warden's matrix from aim, extra angles and position, brings it into view space, draws
// the posed model and adds twinkles while it glows. The position is read in the warden's frame, or
// directly in view space with flag bit 0.
void fx_wardens_draw_warden(warden_record *rec) {
    psx_matrix a{};
    if (rec->aim_mode == 1) {
        const psx_svector d = {int16_t(rec->position.x - rec->aim.x),
                               int16_t(rec->position.y - rec->aim.y),
                               int16_t(rec->position.z - rec->aim.z), 0};
        look_matrix(&d, &a);
    } else if (rec->aim_mode == 2) {
        const psx_svector d = {int16_t(-rec->aim.x), int16_t(-rec->aim.y), int16_t(-rec->aim.z), 0};
        look_matrix(&d, &a);
    } else {
        a = rot(rec->aim);
    }
    const psx_matrix x = rot(rec->extra);
    // The extra angles go on the right, so they turn the warden about its own axes after it has
    // been aimed.
    psx_mul_matrix(&a, &x);
    a.t[0] = rec->position.x, a.t[1] = rec->position.y, a.t[2] = rec->position.z;
    // Back from the warden's frame to the effect frame, then through the current camera. placed is
    // stored in between, so it is not updated for wardens positioned in view space.
    if (!(rec->flags & 1)) {
        psx_matrix b;
        relative_matrix(&rec->frame, &a, &b);
        rec->placed = {int16_t(b.t[0]), int16_t(b.t[1]), int16_t(b.t[2]), 0};
        psx_comp_matrix(&wardens.view_place, &b, &a);
    }
    // fade runs towards this white, so 4096 is a white figure and 0 its own colours.
    psx_set_far_color(255, 255, 255);
    battle_model *model =
        rec->model >= 0 && rec->model < WARDENS_MODELS ? wardens.models[rec->model] : nullptr;
    if (model) {
        // The model's own transform turns it by the extra angles once more, as the aim
        // matrix did.
        anm_transform &t = model->transform;
        const float sc = float(rec->scale) / 4096.0f;
        t.scale_x = t.scale_y = t.scale_z = sc;
        t.rot_x = float(rec->extra.x) * 360.0f / 4096.0f;
        t.rot_y = float(rec->extra.y) * 360.0f / 4096.0f;
        t.rot_z = float(rec->extra.z) * 360.0f / 4096.0f;
        t.position = {0, 0, 0};
        draw_effect_actor_model(rec->fade, &a, rec->pose, model);
    }
    if (fx_paused() || rec->fade == 0) return;
    psx_matrix back;
    // The twinkles keep their points in the effect frame and apply the view themselves, so the
    // view is taken out of the matrix here. Leaving it in would apply the camera twice.
    relative_matrix(&wardens.view_place, &a, &back);
    for (int32_t n = 0; n < 2; n++) {
        twinkle_data *d = fx_add<twinkle_data>(fx_wardens_twinkle);
        if (!d) return;
        d->position.x = int16_t(back.t[0] + host_rand() % 400 - 200);
        d->position.y = int16_t(back.t[1] + host_rand() % 400 - 200);
        d->position.z = int16_t(back.t[2] + host_rand() % 400 - 200);
        d->angles = {0, 0, int16_t(host_rand()), 0};
    }
}

void fx_wardens_start_trail(warden_record *rec, int32_t life, int32_t which) {
    task_slot *s = fx_add_task(fx_wardens_trail);
    if (!s) return;
    slot_data<trail_data>(*s).life = int16_t(life);
    s->pointer[0] = const_cast<blade *>(&BLADES[which]);
    s->pointer[1] = rec;
}

void fx_wardens_hit_sparks(const warden_record *rec) {
    sparks_to_targets(fx_wardens_bone_point(rec->weapon_bone));
}

// Sends hit events for one run of the damage list and leaves the cursor at the next run. With
// entries 0, 1, 3, 0, 1, 3, 255 the first call reports actors 0, 1 and 3, the second the same
// three again, and a third meets 255 and sends nothing.
void fx_wardens_hit_group(void) {
    if (fx_paused()) return;
    int32_t &n = wardens.hit_cursor;
    while (n >= 0 && n < DAMAGE_LIST_ENTRIES) {
        const uint8_t actor = played_damage_entry(n);
        if (actor == 255) return;
        effect_event *e = push_effect_event(FX_EVENT_HIT_INDEXED);
        e->word[0] = actor;
        e->word[8] = int16_t(n);
        n++;
        // One ascending run of actors a call.
        if (n >= DAMAGE_LIST_ENTRIES || played_damage_entry(n) <= actor) return;
    }
}

// Works over two unheld calls: the first starts the flash, the next lets it fade and ends the
// task.
void fx_wardens_flash(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == 0) {
        screen_flash_in(1);
        s.word1++;
        return;
    }
    screen_flash_out(7);
    fx_end(s);
}

// Wardens 3, 7 and 9 have no bursts and fall through to the default. Those using start_hits fix
// all target points first; the others look each one up as its burst begins.
void fx_wardens_strike_bursts(int32_t k) {
    switch (k) {
    case 1:
        start_hits(k1_burst);
        break;
    case 2:
        start_hits(k2_burst);
        break;
    case 4:
        for_targets(k4_burst);
        break;
    case 5:
        for_targets(k5_burst);
        break;
    case 6:
        for_targets(k6_burst);
        break;
    case 8:
        start_hits(k8_burst);
        break;
    case 10:
        for_targets(k10_burst);
        break;
    case 11:
        // One extra burst at a fixed point of the effect frame, started once however many targets
        // there are.
        start_burst(B11_CENTRE, {0, -500, 0, 0});
        for_targets(k11_burst);
        break;
    case 12:
        for_targets(k12_burst);
        break;
    case 13:
        for_targets(k13_burst);
        break;
    default:
        break;
    }
}
