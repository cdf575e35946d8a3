// The pierce: the spear flies on through the target at 3/7 of the distance a frame; its
// two ribbons wind around its path half a turn apart, glowing at the head and fading to
// near black at the tail.
#include "effects/magic/wp_ze.h"

#include <cstdint>
#include <cstring>

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/throws.h"
#include "graphics/psxgraph.h"

// One trail of past spear points for each ribbon, indexed by the ribbon number.
wp_ze_ring wp_ze_rings[2];

namespace {

constexpr int32_t MODELS = 14;
constexpr int16_t TIMELINE_LAST = 30, PIERCE_HIT = 6;
constexpr int32_t RING_SLOTS = 24;

constexpr throw_style STYLES[] = {
    {THROW_SINGLE, 10, THROW_STUCK_LOB, THROW_ALONG_PATH, THROW_LOCAL_NONE, 204, 204, -300, -1, 0,
     0, 420, 11, 342, 22, 1, 512, 30},
    {THROW_SINGLE, 5, THROW_STOPS, THROW_ALIGNED, THROW_LOCAL_NONE, 0, 0, 0, -1, 0, 0, 420, 5, 342,
     22, 1, 512, 30},
    {THROW_PIERCE, 0, THROW_FLIES, THROW_ALIGNED, THROW_LOCAL_NONE, 0, 0, 0, -1, 0, 0, 420,
     PIERCE_HIT, 342, 12, 1, 227, 30},
};
// The motion style of each weapon.
constexpr int32_t STYLE_OF[] = {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0};

struct ribbon_params {
    uint8_t far_rgb[3];
    uint8_t start_rgb[3];
    int32_t start_angle, turn, twist, radius, radius_step, half_width, half_width_step,
        length_offset;
};
// The two ribbons differ only in the start angle: 4096 is a full turn, so 2048 sets the second
// opposite the first.
constexpr ribbon_params RIBBONS[2] = {
    {{128, 128, 128}, {4, 4, 4}, 0, -300, 96, 0, -32, 8, 8, -400},
    {{128, 128, 128}, {4, 4, 4}, 2048, -300, 96, 0, -32, 8, 8, -400},
};

// The spear's point this frame and last.
psx_svector pierce_now, pierce_before;

struct timeline_data {
    int16_t module;
};
struct ribbon_data {
    int16_t module, ribbon;
};

// The spear flies on far past its target; a long throw would carry it past what 16 bits
// hold, where it (and its ribbons) would wrap round to the far side of the field: it stops
// at the edge instead.
int16_t held(int32_t v) {
    // For example 30000 + 5000 gives 32767, where a plain cast would give -30536.
    return int16_t(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
}

psx_svector midpoint(const psx_svector &a, const psx_svector &b) {
    return {int16_t((a.x + b.x) >> 1), int16_t((a.y + b.y) >> 1), int16_t((a.z + b.z) >> 1), 0};
}

void fx_wp_ze_fly_2(int32_t) {
    task_slot &s = fx_running_slot();
    throw_flight &f = slot_data<throw_flight>(s);
    throw_module *m = throw_module_at(f.position.pad);
    const int32_t frame = s.word1;
    psx_matrix turn;
    const psx_svector none = {0, 0, 0, 0};
    psx_rot_matrix(&none, &turn);
    throw_align(m->direction, &turn);
    const throw_style &st = STYLES[2];
    const int32_t copy = frame >= st.fade_from;
    throw_draw(m, f, frame, turn, st.offset, m->variant + (copy ? MODELS : 0),
               copy ? (frame - st.fade_from) * st.fade_step : 0);
    if (frame >= TIMELINE_LAST) fx_end(s);
    if (fx_paused()) return;
    f.position.x = held(f.position.x + f.vx);
    f.position.y = held(f.position.y + f.vy);
    f.position.z = held(f.position.z + f.vz);
    // Saved before pierce_now is overwritten; the other way round both points would be equal and
    // the ribbons would get no length.
    pierce_before = pierce_now;
    pierce_now = {f.position.x, f.position.y, f.position.z, 0};
    s.word1++;
}

// One band edge projected: its screen depth (z / 4).
struct edge {
    psx_svector a, b;
    int32_t depth;
    uint8_t rgb[3];
};

void project(edge *e, const psx_svector &a, const psx_svector &b) {
    e->a = a, e->b = b;
    e->depth = psx_rot_trans_pers(&a, nullptr, nullptr, nullptr);
    psx_rot_trans_pers(&b, nullptr, nullptr, nullptr);
}

void draw_segment(const edge &now, const edge &old) {
    // Leaves out a segment whose average depth comes to zero or less after scaling.
    if (((old.depth + now.depth) >> 1 >> 2) <= 0) return;
    psx_gte_set_vertices3(&now.a, &now.b, &old.a);
    psx_gte_project_vertices3();
    psx_gte_set_vertex3(&old.b);
    psx_gte_project_vertex3();
    uint8_t *packet = psx_get_prim_buffer();
    std::memset(packet, 0, 36);
    // Eight words follow the 4-byte tag, 36 bytes in all, and 0x3a is the semi-transparent shaded
    // four-point polygon. The colours follow the vertex order above: two corners from the newer
    // edge, then two from the older.
    packet[3] = 8;
    std::memcpy(packet + 4, now.rgb, 3);
    packet[7] = 0x3a;
    std::memcpy(packet + 12, now.rgb, 3);
    std::memcpy(packet + 20, old.rgb, 3);
    std::memcpy(packet + 28, old.rgb, 3);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
}

// Applying a matrix to a vector can replace the rotation the GTE holds, so the ribbon calls this
// again before each projection in its loop.
void make_view_current(void) {
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
}

// Feeds its ring, then rebuilds the whole ribbon from the newest sample to the oldest, joining
// each edge to the one before. While paused it draws the ring as it stands and adds nothing.
void fx_wp_ze_ribbon(int32_t) {
    task_slot &s = fx_running_slot();
    const ribbon_data &d = slot_data<ribbon_data>(s);
    throw_module *m = throw_module_at(d.module);
    const ribbon_params &r = RIBBONS[d.ribbon & 1];
    wp_ze_ring &ring = wp_ze_rings[d.ribbon & 1];
    const int32_t frame = s.word1;
    const int32_t paused = fx_paused();
    if (!paused) {
        const psx_svector mid = midpoint(pierce_before, pierce_now);
        // Four evenly spaced points, oldest first: from x 0 to x 400 they are 100, 200, 300 and
        // 400. They keep the curve fine although the spear moves far in a frame.
        const psx_svector feed[4] = {midpoint(mid, pierce_before), mid, midpoint(mid, pierce_now),
                                     pierce_now};
        for (const psx_svector &p : feed)
            fx_wp_ze_ribbon_push(&ring, &p);
    }
    const psx_vector axis_z = {0, 0, -4096};
    psx_vector axis;
    psx_matrix turn = {};
    // The rotation that takes -z to the throw direction; ahead is -z after that turn.
    axis_angle_matrix(vector_angle(&axis_z, &m->direction, &axis), &turn, &axis);
    psx_vector ahead;
    psx_apply_matrix_lv(&turn, &axis_z, &ahead);
    make_view_current();
    psx_set_far_color(r.far_rgb[0], r.far_rgb[1], r.far_rgb[2]);
    edge now = {}, old = {};
    std::memcpy(now.rgb, r.start_rgb, 3);
    // The angle moves by turn each frame, which makes the ribbon spin, and by twist at each
    // sample, which winds it around the path.
    int32_t g = frame * r.turn + r.start_angle;
    int32_t u = r.radius, w = r.half_width;
    const psx_svector head = wp_ze_ring_sample(&ring, 0);
    // The first edge is a single point 400 units ahead of the newest sample. The later edges get
    // the same 400 through the z of local, so the ribbon begins in a tip.
    const psx_svector tip = {int16_t(head.x + ((-r.length_offset * ahead.x) >> 12)),
                             int16_t(head.y + ((-r.length_offset * ahead.y) >> 12)),
                             int16_t(head.z + ((-r.length_offset * ahead.z) >> 12)), 0};
    project(&now, tip, tip);
    const int32_t count = ring.count;
    for (int32_t i = 1; i < count; i++) {
        g += r.twist;
        const psx_svector local = {0, int16_t(u), int16_t(r.length_offset), 0};
        psx_svector side[2];
        for (int32_t k = 0; k < 2; k++) {
            const psx_svector roll = {0, 0, int16_t(k == 0 ? g + w : g - w), 0};
            psx_matrix z;
            psx_rot_matrix_yxz(&roll, &z);
            psx_svector rolled, placed;
            psx_apply_matrix_sv(&z, &local, &rolled);
            psx_apply_matrix_sv(&turn, &rolled, &placed);
            const psx_svector sample = wp_ze_ring_sample(&ring, i);
            side[k] = {int16_t(placed.x + sample.x), int16_t(placed.y + sample.y),
                       int16_t(placed.z + sample.z), 0};
        }
        u += r.radius_step;
        w += r.half_width_step;
        old = now;
        make_view_current();
        project(&now, side[0], side[1]);
        // The blend falls from almost the far colour to the start colour. With 23 samples the step
        // is 4096 / 22 = 186, giving 3906 at i = 1 and 0 at i = 22. The loop body needs a count of
        // at least 2, so the divisor is never 0.
        const int32_t p = (4096 / (count - 1)) * (count - 1 - i);
        psx_depth_cue(r.start_rgb, p, now.rgb);
        draw_segment(now, old);
    }
    if (frame >= TIMELINE_LAST) {
        fx_end(s);
        return;
    }
    if (paused) return;
    if (frame >= 13) {
        // Eats the tail. A full ring stays at its count when fed, so 23 samples lose two a frame
        // from frame 13 and drop to 1 on frame 23, which ends the ribbon before the timeline does.
        ring.count -= 2;
        if (ring.count < 2) fx_end(s);
    }
    s.word1++;
}

void fx_wp_ze_main_2(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t number = slot_data<timeline_data>(s).module;
    throw_module *m = throw_module_at(number);
    const int16_t frame = s.word1;
    if (frame == 0) {
        int32_t length = 0;
        throw_launch_direction(m, &length);
        // Multiplying before dividing keeps the precision: a length of 700 gives 300 a frame.
        const int32_t speed = 3 * length / 7;
        if (throw_flight *f = fx_add<throw_flight>(fx_wp_ze_fly_2)) {
            f->position = {m->from.x, m->from.y, m->from.z, number};
            f->vx = int16_t(throw_mul12(speed, m->direction.x));
            f->vy = int16_t(throw_mul12(speed, m->direction.y));
            f->vz = int16_t(throw_mul12(speed, m->direction.z));
            pierce_now = m->from;
            pierce_now.pad = 0;
            // Set one step behind the start, so the two points already span a full step before the
            // spear has moved.
            pierce_before = {int16_t(m->from.x - f->vx), int16_t(m->from.y - f->vy),
                             int16_t(m->from.z - f->vz), 0};
        }
        for (int16_t b = 0; b < 2; b++)
            if (ribbon_data *r = fx_add<ribbon_data>(fx_wp_ze_ribbon)) *r = {number, b};
    }
    if (frame == PIERCE_HIT) throw_hit(m, STYLES[2].sound);
    if (frame >= TIMELINE_LAST) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Hung on the module as aim_extra, so that both ribbons are emptied of the last throw's samples
// when the throw code runs the hook.
void aim_rings(throw_module *) {
    fx_wp_ze_ribbon_reset();
}

// Needs a variant from 0 to 13, as it indexes STYLE_OF directly.
int32_t start(int32_t variant, uint16_t targets, int32_t actor) {
    return throw_start(&wp_ze_module, variant, STYLE_OF[variant], targets, actor);
}

} // namespace

throw_module wp_ze_module = {.folder = "item/wp_ze",
                             .models = MODELS,
                             .styles = STYLES,
                             .style_count = int32_t(sizeof STYLES / sizeof STYLES[0]),
                             .aim_extra = aim_rings,
                             .timelines = {nullptr, nullptr, nullptr, fx_wp_ze_main_2}};

void fx_wp_ze_ribbon_reset(void) {
    for (wp_ze_ring &r : wp_ze_rings)
        r = wp_ze_ring{};
}

// Overwrites the oldest sample once full. One slot stays free so that head equal to tail can mean
// overflow: the 24th push raises the count to 24, head meets tail, and the count falls back to 23
// while tail moves on.
void fx_wp_ze_ribbon_push(wp_ze_ring *ring, const psx_svector *sample) {
    ring->slot[ring->head] = *sample;
    if (ring->count < RING_SLOTS) ring->count++;
    ring->head = (ring->head + 1) % RING_SLOTS;
    if (ring->head == ring->tail) {
        if (ring->count > 0) ring->count--;
        ring->tail = (ring->tail + 1) % RING_SLOTS;
    }
}

// Counts back from the newest sample, k = 0. The second remainder mends a negative first one: with
// head at 0 and k at 0, -1 becomes slot 23. Only k below the ring's count names a sample still in
// use.
psx_svector wp_ze_ring_sample(const wp_ze_ring *ring, int32_t k) {
    return ring->slot[((ring->head - 1 - k) % RING_SLOTS + RING_SLOTS) % RING_SLOTS];
}

void load_fx_wp_ze(void) {
    throw_load(&wp_ze_module);
}

int32_t start_fx_wp_ze_0(uint16_t targets, int32_t actor) {
    return start(0, targets, actor);
}

int32_t start_fx_wp_ze_1(uint16_t targets, int32_t actor) {
    return start(1, targets, actor);
}

int32_t start_fx_wp_ze_2(uint16_t targets, int32_t actor) {
    return start(2, targets, actor);
}

int32_t start_fx_wp_ze_3(uint16_t targets, int32_t actor) {
    return start(3, targets, actor);
}

int32_t start_fx_wp_ze_4(uint16_t targets, int32_t actor) {
    return start(4, targets, actor);
}

int32_t start_fx_wp_ze_5(uint16_t targets, int32_t actor) {
    return start(5, targets, actor);
}

int32_t start_fx_wp_ze_6(uint16_t targets, int32_t actor) {
    return start(6, targets, actor);
}

int32_t start_fx_wp_ze_7(uint16_t targets, int32_t actor) {
    return start(7, targets, actor);
}

int32_t start_fx_wp_ze_8(uint16_t targets, int32_t actor) {
    return start(8, targets, actor);
}

int32_t start_fx_wp_ze_9(uint16_t targets, int32_t actor) {
    return start(9, targets, actor);
}

int32_t start_fx_wp_ze_10(uint16_t targets, int32_t actor) {
    return start(10, targets, actor);
}

int32_t start_fx_wp_ze_11(uint16_t targets, int32_t actor) {
    return start(11, targets, actor);
}

// The only variant that STYLE_OF sends to style 2, and so the only one with ribbons.
int32_t start_fx_wp_ze_12(uint16_t targets, int32_t actor) {
    return start(12, targets, actor);
}

int32_t start_fx_wp_ze_13(uint16_t targets, int32_t actor) {
    return start(13, targets, actor);
}
