// The floor bolts of enemy skill 1. Each bolt is laid once as a path swinging on a sine
// and drawn every frame as a tube of flat four-sided sections; the target's task walks it
// through fade-in, hold, being eaten, sparks and the hit.
#include "effects/magic/tolmirak.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/missiles.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Draws lightning that crawls along the floor from the acting actor to each target. When a
// target's turn comes, its path is laid once into a shared table and a task is added that owns one
// table index. That task steps through its states by frame number, drawing the path from its first
// remaining point, and queues the hit after the sparks. Count and origin belong to one play and
// are reset when it begins. Projection goes through a single shared tube workspace, so a bolt has
// to be drawn whole before another is started.
render_object *tolmirak_handle;
// Indexed by the order in which targets come up, not by actor number.
tolmirak_bolt tolmirak_bolts[TOLMIRAK_BOLTS];
int32_t tolmirak_bolt_count;

namespace {

constexpr int32_t OPENING_SOUND = 278, EATEN_SOUND = 250;
constexpr int32_t ROW_SPARK = 1;
constexpr int32_t SPARK_LIFE = 12;
constexpr int32_t HALF_WIDTH = 26;
constexpr int32_t SHARDS = 40;

// Shared by the bolts of one play: the first start fills it, and later ones reuse it even if the
// actor has moved.
struct origin_point {
    psx_svector at;
    int32_t valid;
} tolmirak_origin;

// Passed through strictly in this order, one step at a time.
enum bolt_state : int16_t { FADING_IN, HOLDING, EATEN, SPARKING, WAITING, STRIKING, ENDING };

struct main_data {
    psx_svector position; // words 2-5: the target's hit joint
    int16_t radius;       // 6
    int16_t spark_factor; // 7
    // TOLMIRAK_BOLTS means no bolt: the task then draws no path but still sparks and hits.
    int16_t bolt;         // 8
    // A frame number to compare with word1, not a remaining time.
    int16_t deadline;     // 9
    int16_t state;        // 10
    int16_t target;       // 11
};

tube_work tolmirak_work;

// Multiplies by a fixed-point factor where 4096 is one: mul12(400, 2048) is 200. The product is
// taken in 64 bits so it cannot overflow before the shift.
int32_t mul12(int32_t a, int32_t b) {
    return int32_t((int64_t(a) * b) >> 12);
}

void fx_tolmirak_spark(int32_t) {
    missile_spark_frame(tolmirak_handle, ROW_SPARK, SPARK_LIFE);
}

void project_point(const tolmirak_point &p) {
    tube_project_at(&tolmirak_work, p.angle, &p.axis, &p.position, HALF_WIDTH);
}

int32_t seen(const tube_section &s) {
    // Written as a negated comparison so that a NaN is rejected along with zero and negative
    // values.
    for (float r : s.rhw)
        if (!(r > 0.0f)) return 0;
    return 1;
}

// The four sides between the previous and the current section, flat in the colour; a
// segment behind the camera is left out.
void draw_tube_quads(uint8_t grey) {
    const tube_section &c = tolmirak_work.current, &p = tolmirak_work.previous;
    if (((p.depth + c.depth) >> 3) < 0 || !seen(c) || !seen(p)) return;
    // Repeats the byte in all three channels: 48 gives 0x303030.
    const uint32_t rgb = uint32_t(grey) * 0x010101u;
    for (int32_t i = 0; i < 4; i++) {
        const int32_t j = (i + 1) & 3;
        // Two corners of the current section, then the matching two of the previous one. A
        // PlayStation quad is two triangles over corners 0-1-2 and 1-2-3, so going round the
        // outline instead would cross it.
        const uint32_t xy[4] = {c.sxy[i], c.sxy[j], p.sxy[i], p.sxy[j]};
        int16_t x[4], y[4];
        for (int32_t k = 0; k < 4; k++) {
            // The low half is x and the high half y; the casts bring back the sign of points off
            // the left or top.
            x[k] = int16_t(xy[k] & 0xFFFF);
            y[k] = int16_t(xy[k] >> 16);
        }
        fx_fill_flat_quad(&fx_shared_packet, 0x2a, rgb, x, y);
        reinterpret_cast<uint8_t *>(&fx_shared_packet)[3] = 5;
        psx_set_2d_quad(c.z[i], c.rhw[i], c.z[j], c.rhw[j], p.z[i], p.rhw[i], p.z[j], p.rhw[j]);
        fx_draw_prim(&fx_shared_packet.head);
    }
}

// Points run from 0 to count inclusive, so a bolt has count sections: with count 10 and first 3,
// seven are drawn. The first point is projected alone to give the loop a previous section.
void draw_bolt(const tolmirak_bolt &b, uint8_t grey) {
    project_point(b.points[b.first]);
    for (int32_t i = b.first + 1; i <= b.count; i++) {
        tube_advance(&tolmirak_work);
        project_point(b.points[i]);
        draw_tube_quads(grey);
    }
}

void normal_of(psx_vector v, psx_vector *out) {
    psx_vector_normal(&v, out);
}

// Faint thin shards thrown upward from the point being eaten.
void draw_shards(const tolmirak_bolt &b) {
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
    const psx_svector &point = b.points[b.first].position;
    for (int32_t k = 0; k < SHARDS; k++) {
        psx_vector a = {fx_rand_mod(4096) - 2048, 0, 0};
        // Zero or negative, which is upward.
        a.y = -fx_rand_mod(2048);
        a.z = fx_rand_mod(4096) - 2048;
        // At right angles to a, as the products cancel: a = (100, -200, 300) gives (-100, -200,
        // -100), and -10000 + 40000 - 30000 is 0.
        const psx_vector across = {-a.y - a.z, a.x - a.z, a.x + a.y};
        psx_vector n = {}, m = {};
        normal_of(a, &n);
        normal_of(across, &m);
        // 400 to 579 long, with the side corner an eighth of that away, which keeps the triangle
        // thin.
        const int32_t l = fx_rand_mod(180) + 400;
        const psx_svector tip = {int16_t(point.x + mul12(l, n.x)), int16_t(point.y + mul12(l, n.y)),
                                 int16_t(point.z + mul12(l, n.z)), 0};
        const psx_svector side = {int16_t(point.x + mul12(l / 8, m.x)),
                                  int16_t(point.y + mul12(l / 8, m.y)),
                                  int16_t(point.z + mul12(l / 8, m.z)), 0};
        int32_t screen = 0, flag = 0;
        psx_rot_average3(&tip, &side, &point, &screen, &flag);
        uint8_t *p = reinterpret_cast<uint8_t *>(&fx_shared_packet);
        std::memset(p, 0, sizeof fx_shared_packet);
        // Takes colour from the bits of the direction; the mask caps red at 63 and green and blue
        // at 31, so the shard stays dim.
        const uint32_t mid = uint32_t(n.x) & 0x1f1f3f;
        p[3] = 6;
        p[4] = 10, p[5] = 3, p[6] = 2, p[7] = 0x32;
        p[12] = uint8_t(mid), p[13] = uint8_t(mid >> 8), p[14] = uint8_t(mid >> 16);
        p[20] = 36, p[21] = 14, p[22] = 14;
        fx_draw_prim(&fx_shared_packet.head);
    }
}

// Changes state first and draws afterwards, so the picture shows this frame's state. While paused
// the bolt is drawn unchanged and the count stands still.
void fx_tolmirak_main(int32_t) {
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    const int32_t paused = fx_paused();
    tolmirak_bolt *b = d.bolt < TOLMIRAK_BOLTS ? &tolmirak_bolts[d.bolt] : nullptr;
    uint8_t grey = 48;
    // Six a frame, reaching 42 on frame 7; the constant 48 takes over on frame 8 without a jump.
    if (d.state == FADING_IN) grey = uint8_t(6 * f);
    if (!paused) switch (d.state) {
        case FADING_IN:
            if (b) b->first = 0;
            if (f == 7) d.state = HOLDING;
            break;
        case HOLDING:
            if (b) b->first = 0;
            if (f == 11) d.state = EATEN;
            break;
        case EATEN:
            // One section is lost a frame, from the actor's end. A bolt of 10 sections is used up
            // on frame 21; a task without a bolt passes on at its first run in this state.
            if (b) b->first = f - 11;
            if (!b || b->first >= b->count) {
                d.state = SPARKING;
                d.deadline = int16_t(f + 4);
                play_effect_sound(32, pan_of_point(&d.position), EATEN_SOUND);
            }
            break;
        case SPARKING:
            for (int32_t i = 0; i < 2; i++) {
                psx_svector at = d.position;
                at.x = int16_t(at.x + skill_rand_spread(d.radius));
                at.y = int16_t(at.y + skill_rand_spread(d.radius));
                at.z = int16_t(at.z + skill_rand_spread(d.radius));
                // Between half and one and a half times the target's spark factor.
                const int16_t scale = int16_t(((fx_rand_mod(4096) + 2048) * d.spark_factor) >> 12);
                if (missile_spark *p = fx_add<missile_spark>(fx_tolmirak_spark)) {
                    p->position = at;
                    p->scale = scale;
                }
            }
            if (f >= d.deadline) {
                d.state = WAITING;
                // Counted on from the old deadline. If the bolt is used up on frame 21, sparks run
                // from 22 to 25, the wait ends on 30, the hit is queued on 31 and the task ends on
                // 38.
                d.deadline = int16_t(d.deadline + 5);
            }
            break;
        case WAITING:
            if (f >= d.deadline) d.state = STRIKING;
            break;
        case STRIKING:
            queue_hit_event(d.target);
            d.state = ENDING;
            d.deadline = int16_t(d.deadline + 8);
            break;
        default:
            break;
        }
    if (b && b->first < b->count) {
        draw_bolt(*b, grey);
        if (d.state == EATEN) draw_shards(*b);
    }
    if (paused) return;
    if (d.state == ENDING && f >= d.deadline) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_tolmirak_bolt(int16_t target, int16_t actor) {
    const int32_t index = tolmirak_bolt_count;
    tolmirak_bolt_count = index + 1;
    const psx_svector point = skill_joint(target);
    const int16_t r = skill_radius(target, 224, 1266);
    if (main_data *d = fx_add<main_data>(fx_tolmirak_main)) {
        d->position = point;
        d->radius = r;
        // Sparks grow with the target: a radius of 300 gives 4096, which is one.
        d->spark_factor = int16_t(r * 4096 / 300);
        d->bolt = int16_t(index < TOLMIRAK_BOLTS ? index : TOLMIRAK_BOLTS);
        d->deadline = 0;
        d->state = FADING_IN;
        d->target = target;
    }
    if (!tolmirak_origin.valid) {
        tolmirak_origin.at = skill_joint(actor);
        tolmirak_origin.at.y = 0;
        tolmirak_origin.valid = 1;
    }
    // A mask names at most ten actors: a later start of this play has no bolt to lay.
    if (index >= TOLMIRAK_BOLTS) return;
    // Laid in the same call that adds the task, so the path is there before the task draws it.
    tolmirak_build_bolt(&tolmirak_bolts[index], &tolmirak_origin.at, &point, r);
}

void begin_fx_tolmirak(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    for_each_target_timed(targets, int16_t(actor), 1, fx_tolmirak_bolt);
    // These resets follow the queueing, so they serve callbacks that run later. One run inside the
    // call above would have its origin and count cleared.
    tolmirak_origin.valid = 0;
    tolmirak_bolt_count = 0;
    fx_opening_sound(targets, OPENING_SOUND);
}

} // namespace

void tolmirak_build_bolt(tolmirak_bolt *bolt, const psx_svector *origin, const psx_svector *target,
                         int32_t r) {
    // One random number decides side, step length, swing and wavelength together.
    const int32_t g = host_rand();
    const psx_vector d = {int32_t(target->x) - origin->x, 0, int32_t(target->z) - origin->z};
    const psx_vector across = (g & 1) ? psx_vector{-d.z, 0, d.x} : psx_vector{d.z, 0, -d.x};
    psx_vector_normal(&d, &bolt->direction);
    psx_vector_normal(&across, &bolt->side);
    // Squared in 64 bits and capped, because the root takes a 32-bit value.
    const int64_t l2 = int64_t(d.x) * d.x + int64_t(d.z) * d.z;
    const int32_t length = psx_sqrt(l2 > INT32_MAX ? INT32_MAX : int32_t(l2));
    const int32_t step = g % 140 + 200;
    const int32_t amplitude = r / 3 + fx_safe_mod(g, r / 3);
    // One full swing takes about 16 to 27 steps, as 4096 is a whole turn.
    const int32_t phase_step = 4096 / (g % 12 + 16);
    const int32_t sx = mul12(bolt->direction.x, step), sz = mul12(bolt->direction.z, step);
    // At least 1, so point 1 exists for the copy at the end. The path runs past the target by up
    // to a step: length 1000 with step 300 gives 4 steps, 1200 units.
    int32_t n = length / step + 1;
    if (n > TOLMIRAK_MAX_STEPS) n = TOLMIRAK_MAX_STEPS;
    bolt->count = n;
    bolt->first = 0;
    bolt->points[0] = {};
    bolt->points[0].position = {origin->x, 0, origin->z, 0};
    int32_t wx = origin->x, wz = origin->z;
    const psx_vector forward = {0, 0, -4096};
    for (int32_t i = 1; i <= n; i++) {
        // The straight line is kept apart from the swing, so sideways offsets do not add up from
        // point to point.
        wx += sx;
        wz += sz;
        const int32_t swing = mul12(psx_rsin(i * phase_step), amplitude);
        tolmirak_point &p = bolt->points[i];
        p.position = {int16_t(wx + mul12(swing, bolt->side.x)), 0,
                      int16_t(wz + mul12(swing, bolt->side.z)), 0};
        const psx_svector &q = bolt->points[i - 1].position;
        const psx_vector segment = {int32_t(p.position.x) - q.x, 0, int32_t(p.position.z) - q.z};
        psx_vector unit = {};
        psx_vector_normal(&segment, &unit);
        // The turn from the forward axis to this segment, used to set the tube's section across
        // the path.
        p.angle = vector_angle(&forward, &unit, &p.axis);
    }
    // Point 0 has no segment leading to it, so it borrows the turn of the first one.
    bolt->points[0].angle = bolt->points[1].angle;
    bolt->points[0].axis = bolt->points[1].axis;
}

void load_fx_tolmirak(void) {
    fx_load_module(&tolmirak_handle, "blue/tolmirak");
}

int32_t start_fx_tolmirak(uint16_t targets, int32_t actor) {
    load_fx_tolmirak();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_tolmirak(targets, actor);
    return 0;
}
