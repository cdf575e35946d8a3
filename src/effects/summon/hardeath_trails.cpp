// hardeath's trails and stored meshes: ground bands, light strips and the light column
// drawn from rings of points as semi-transparent gouraud strips; the platform that opens
// from its centre, the pillars cut at the ground line, and the rings spinning about the
// targets, all kept in the module's own data and drawn face by face.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/mesh.h"
#include "effects/magic/band.h"
#include "effects/summon/hardeath.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

// The matrix record is packed: its translation is copied word by word, never through a
// reference to the array.
void copy_translation(const psx_matrix &from, psx_matrix *to) {
    // The rotation of the target stays as it was, so a caller can take one matrix's place and keep
    // another's turn.
    to->t[0] = from.t[0], to->t[1] = from.t[1], to->t[2] = from.t[2];
}

// ---- rings of points

constexpr int32_t RINGS = 32, RING_POINTS = 64, COLUMN_RING = 31;

// A circular buffer: tail is the oldest point, head the slot written next and last the slot
// written most recently. Only the first capacity slots of points are used, so capacity must not
// exceed RING_POINTS.
struct trail_ring {
    int32_t head, tail, count, capacity, last;
    psx_svector points[RING_POINTS];
};
// Shared by the bands, the flares and the column, which pick their ring by index. The flare
// spawner stops below 31, which leaves COLUMN_RING to the column.
trail_ring rings[RINGS];

// Must run before the first push: the rings start zeroed, and a capacity of 0 would make the push
// divide by zero. Old points are left in place, since count alone decides what is read.
void ring_empty(trail_ring &r, int32_t capacity) {
    r.head = r.tail = r.count = r.last = 0;
    r.capacity = capacity;
}

// A ring holds at most capacity - 1 points: the oldest goes when the head meets it.
void fx_hardeath_ring_push(trail_ring &r, const psx_svector &p) {
    // With capacity 5, four pushes leave head 4, tail 0, count 4. The fifth fills slot 4, head
    // wraps to 0 and meets the tail, so the tail moves to 1 and count returns from 5 to 4.
    r.last = r.head;
    r.points[r.head] = p;
    r.head = (r.head + 1) % r.capacity;
    r.count = std::min(r.count + 1, r.capacity);
    // Head equal to tail has to mean an empty ring, so a full one gives up its oldest point at
    // once.
    if (r.head == r.tail) {
        r.tail = (r.tail + 1) % r.capacity;
        r.count--;
    }
}

// Counts from the oldest point, so k = 0 is the tail and k = count - 1 the newest. k is not
// checked against count; callers loop below it.
const psx_svector &ring_point(const trail_ring &r, int32_t k) {
    return r.points[(r.tail + k) % r.capacity];
}

uint32_t rgb_word(const uint8_t *c) {
    return fx_band_rgb(c);
}

// A colour toward the far colour by t (4096 all far).
void cue(const uint8_t *from, const uint8_t *far, int32_t t, uint8_t *out) {
    // The far colour is state of the graphics layer that the next call reads, so it is set first,
    // and it stays set after cue returns.
    psx_set_far_color(far[0], far[1], far[2]);
    psx_depth_cue(from, t, out);
}

// Three points projected: their packed screen places, their average depth, each one's depth
// and reciprocal w.
struct projected {
    // The arrays follow the order of the three points given. Only the first two become corners of
    // a quad; the third takes part in the average depth.
    uint32_t sxy[3];
    int32_t depth;
    float z[3], rhw[3];
};
// Projects with whatever matrix use_matrix loaded last, then reads the depth and w of each vertex
// back from the transform state. The reading must come before another projection replaces that
// state.
void fx_hardeath_project_pair(projected &w, const psx_svector &a, const psx_svector &b,
                              const psx_svector &c) {
    int32_t flag = 0;
    w.depth = psx_rot_average3_sxy(&a, &b, &c, &w.sxy[0], &w.sxy[1], &w.sxy[2], nullptr, &flag);
    for (int32_t i = 0; i < 3; i++) {
        float h[4];
        psx_gte_get_vertex(i, h);
        w.z[i] = psx_gte_screen_vertex(i)->z;
        // A point with w of zero or less gets a reciprocal of 0 instead of a division by zero or a
        // negative value.
        w.rhw[i] = h[3] > 0.0f ? 1.0f / h[3] : 0.0f;
    }
}

// One translucent gouraud quad of the current pair (a, b) and the previous (c, d).
void trail_quad(const uint32_t *xy, const float *z, const float *rhw, const uint32_t *rgb) {
    // One packet is refilled for each quad, so it has to be drawn before the next call overwrites
    // it.
    fx_packet *p = &fx_shared_packet;
    // 0x3a is the PlayStation primitive code for a semi-transparent gouraud polygon with four
    // corners.
    fx_fill_gouraud_quad(p, 0x3a, rgb, xy);
    // The fourth byte of the packet is its length in words: four colours and four screen places
    // make 8.
    reinterpret_cast<uint8_t *>(p)[3] = 8;
    // The packet holds only flat screen places, so depth and reciprocal w are handed over
    // separately, in the same corner order and before the draw.
    psx_set_2d_quad(z[0], rhw[0], z[1], rhw[1], z[2], rhw[2], z[3], rhw[3]);
    fx_draw_prim(&p->head);
}

// The walk over a ring's points, oldest first: each point makes a pair of corners (and a
// third point to project with); from the second pair on, the quad to the previous pair,
// its colours from the start colours toward the far colours by the pair's place.
struct pair_colours {
    // The first index is the corner of the pair, a or b. Start is the colour at the oldest point
    // and far the colour at the newest.
    uint8_t start[2][3], far[2][3];
};
// The caller loads the matrix first, and pair turns one stored point into corners in the space of
// that matrix.
template <typename Pair> void walk_trail(const trail_ring &r, const pair_colours &c, Pair pair) {
    // One point makes no quad, and the step below would divide by zero.
    if (r.count < 2) return;
    projected prev{}, cur{};
    uint8_t prev_rgb[2][3] = {}, cur_rgb[2][3] = {};
    // Five points give a step of 1024, so the colours run 0, 1024, 2048, 3072, 4096. Fourteen
    // points give 315 and end at 4095, because the division drops the remainder.
    const int32_t step = 4096 / (r.count - 1);
    for (int32_t k = 0; k < r.count; k++) {
        psx_svector a, b, third;
        pair(ring_point(r, k), &a, &b, &third);
        fx_hardeath_project_pair(cur, a, b, third);
        for (int32_t e = 0; e < 2; e++)
            cue(c.start[e], c.far[e], step * k, cur_rgb[e]);
        // The first pair has nothing to join to. The sum of the two average depths must be at
        // least 8 to survive the shift, so quads at or behind the eye are dropped.
        if (k > 0 && (cur.depth + prev.depth) >> 3 > 0) {
            const uint32_t xy[4] = {cur.sxy[0], cur.sxy[1], prev.sxy[0], prev.sxy[1]};
            const float z[4] = {cur.z[0], cur.z[1], prev.z[0], prev.z[1]};
            const float rhw[4] = {cur.rhw[0], cur.rhw[1], prev.rhw[0], prev.rhw[1]};
            const uint32_t rgb[4] = {rgb_word(cur_rgb[0]), rgb_word(cur_rgb[1]),
                                     rgb_word(prev_rgb[0]), rgb_word(prev_rgb[1])};
            trail_quad(xy, z, rhw, rgb);
        }
        // The pair is carried over even when its quad was dropped, so the next quad still joins
        // neighbouring points.
        prev = cur;
        std::memcpy(prev_rgb, cur_rgb, sizeof prev_rgb);
    }
}

void use_matrix(const psx_matrix &m) {
    summon_load_matrix(&m);
    psx_update_transform();
}

// ---- the ground bands

struct band_data {
    // The padding keeps the fields at fixed words of the task slot. Slot data begins at word 2, so
    // five words of padding put angle_offset at word 7.
    int16_t pad[5];
    int16_t angle_offset; // word 7
    int16_t pad2[6];
    int16_t index; // word 14
};
// A full turn is 4096, so the two bands start a quarter turn and three quarters round, on opposite
// sides of the centre.
const int16_t BAND_START[2] = {1024, 3072};

// Each running frame adds one point on a circle of radius 3000 and draws the ring as an upright
// band behind it. A paused frame still draws, but adds no point and moves nothing.
void fx_hardeath_band(int32_t) {
    task_slot &s = fx_running_slot();
    band_data &d = slot_data<band_data>(s);
    trail_ring &r = rings[d.index & 1];
    // Read once at the top, so the push, the trimming and the frame count agree about whether this
    // frame is paused.
    const bool held = fx_paused();
    psx_matrix turn;
    const psx_svector angles = {0, int16_t(BAND_START[d.index & 1] + d.angle_offset), 0, 0};
    psx_rot_matrix(&angles, &turn);
    if (!held) {
        const psx_svector out = {0, 0, -3000, 0};
        psx_svector p;
        psx_apply_matrix_sv(&turn, &out, &p);
        fx_hardeath_ring_push(r, p);
    }
    if (s.word1 > 0) {
        use_matrix(hardeath_view_place);
        static const pair_colours COLOURS = {{{0, 0, 0}, {0, 0, 0}}, {{104, 104, 168}, {0, 0, 0}}};
        // Each point gives a corner on the ground and one 1000 above it, as y grows downward. The
        // lower edge runs from black at the oldest point to its full colour at the newest, and the
        // upper edge stays black.
        walk_trail(r, COLOURS,
                   [](const psx_svector &p, psx_svector *a, psx_svector *b, psx_svector *c) {
                       *a = p, *c = p;
                       *b = {p.x, int16_t(p.y - 1000), p.z, 0};
                   });
        if (s.word1 > 59) {
            fx_end(s);
            return;
        }
    }
    if (held) return;
    // From frame 40 two old points go for each one pushed, so the band shortens by one a frame. It
    // holds 41 points at its longest, within the 43 that a capacity of 44 allows.
    if (s.word1 >= 40)
        for (int32_t k = 0; k < 2; k++)
            if (r.count > 0) r.tail = (r.tail + 1) % r.capacity, r.count--;
    if (r.count < 3 && s.word1 >= 40) {
        fx_end(s);
        return;
    }
    // 80 of 4096 is about 7 degrees a frame, or some 51 frames for a full circle.
    d.angle_offset = int16_t(d.angle_offset + 80);
    s.word1++;
}

} // namespace

// Waits 20 frames that are not held, then empties both rings and adds a band for each. If no slot
// is given, that band is simply left out.
void fx_hardeath_band_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == 20) {
        for (int16_t i = 0; i < 2; i++) {
            ring_empty(rings[i], 44);
            if (band_data *b = fx_add<band_data>(fx_hardeath_band)) b->index = i;
        }
        fx_end(s);
        return;
    }
    s.word1++;
}

namespace {

// ---- the light strips

struct strip_data {
    // The position is the centre the strip stands around. Distance is how far out it stands, rise
    // the height between its points, and width_step both the first width and the change per frame.
    psx_svector position; // words 2-5
    int16_t pad;
    int16_t yaw; // word 7
    int16_t pad2[2];
    int16_t width, width_step, distance, rise, ring, life; // words 10-15
};

// The strip's points are laid down once, in frame 0, and afterwards only its width changes. The
// stored points are its centre line, and the two edges are worked out again each frame.
void fx_hardeath_flare(int32_t) {
    task_slot &s = fx_running_slot();
    strip_data &d = slot_data<strip_data>(s);
    // The index comes out of the task slot, so it is clamped to keep the reference inside the
    // array.
    trail_ring &r = rings[std::clamp<int32_t>(d.ring, 0, RINGS - 1)];
    psx_matrix turn;
    const psx_svector angles = {0, d.yaw, 0, 0};
    psx_rot_matrix(&angles, &turn);
    if (s.word1 == 0) {
        const psx_svector out = {0, 0, int16_t(-d.distance), 0};
        psx_svector p;
        psx_apply_matrix_sv(&turn, &out, &p);
        p.x = int16_t(p.x + d.position.x), p.y = int16_t(p.y + d.position.y);
        p.z = int16_t(p.z + d.position.z);
        // Thirteen points just fill a ring of capacity 14. If the game is paused in frame 0 the
        // same thirteen are pushed again and drive out the earlier ones, so the strip does not
        // change.
        for (int32_t k = 0; k < 13; k++, p.y = int16_t(p.y + d.rise))
            fx_hardeath_ring_push(r, p);
    }
    // Half the width to each side along x, turned by the same yaw as the outward direction, so the
    // strip lies square to the line from the centre.
    const psx_svector half[2] = {{int16_t(-(d.width >> 1)), 0, 0, 0},
                                 {int16_t(d.width >> 1), 0, 0, 0}};
    psx_svector e[2];
    for (int32_t k = 0; k < 2; k++)
        psx_apply_matrix_sv(&turn, &half[k], &e[k]);
    // Turn from the general view and place from the platform's view: the strip rises with the
    // platform but does not spin with it.
    psx_matrix m = hardeath_view_place;
    copy_translation(hardeath_view_platform, &m);
    use_matrix(m);
    // Both edges share their colours, so the shade changes only with height: grey at the foot,
    // where the first point was pushed, and dark blue at the top.
    static const pair_colours COLOURS = {{{104, 104, 104}, {104, 104, 104}},
                                         {{2, 2, 48}, {2, 2, 48}}};
    walk_trail(r, COLOURS,
               [&](const psx_svector &p, psx_svector *a, psx_svector *b, psx_svector *c) {
                   *a = {int16_t(p.x + e[0].x), int16_t(p.y + e[0].y), int16_t(p.z + e[0].z), 0};
                   *b = {int16_t(p.x + e[1].x), int16_t(p.y + e[1].y), int16_t(p.z + e[1].z), 0};
                   *c = *a;
               });
    // Tested before the pause, so a strip in its last frame ends even while paused. Lowering the
    // count makes room under the spawner's limit.
    if (s.word1 >= d.life - 1) {
        hardeath_flare_count--;
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    // Widens in the first half of its life and narrows after. With a life of 4, the frames are
    // drawn at 1, 2, 3 and 2 times width_step.
    d.width = int16_t(s.word1 < d.life / 2 ? d.width + d.width_step : d.width - d.width_step);
    s.word1++;
}

} // namespace

namespace {
struct flare_spawner_data {
    int16_t pad[13];
    int16_t per_frame; // word 15
};
} // namespace

// Adds flares in frames 2 to 18, in growing numbers, and ends itself at 18. Held frames do not
// count.
void fx_hardeath_flare_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    int16_t &per_frame = slot_data<flare_spawner_data>(s).per_frame;
    const int32_t f = s.word1;
    if (f == 0) per_frame = 1;
    if (f >= 2 && f <= 18) {
        // The number is taken before it is raised, so frames 2 and 3 add one flare each, 4 to 6
        // two, 7 to 9 three, 10 to 12 four, and the limit of five holds from 13 on.
        const int32_t n = std::min<int32_t>(per_frame, 5);
        if (f % 3 == 0) per_frame++;
        // The limit of 31 keeps ring indices at 0 to 30. If a slot is refused, the rest of this
        // frame's flares are given up.
        for (int32_t k = 0; k < n && hardeath_flare_count < 31; k++) {
            strip_data *d = fx_add<strip_data>(fx_hardeath_flare);
            if (!d) break;
            d->position = {0, 0, 0, 0};
            // A random direction within half a turn, shifted by 300 for each flare counted, so
            // flares added together spread round the centre.
            d->yaw = int16_t((host_rand() & 0x7ff) + 300 * hardeath_flare_count);
            d->width_step = int16_t((host_rand() % 370 + 130 + f) / 2);
            d->width = d->width_step;
            d->distance = int16_t(host_rand() % 1250 + 1550);
            // Negative is up, so the points climb from the base.
            d->rise = int16_t(-(host_rand() % 250 + 250));
            d->ring = int16_t(hardeath_flare_count);
            ring_empty(rings[hardeath_flare_count], 14);
            // The mask keeps the life between 4 and 7 frames.
            d->life = int16_t((host_rand() & 3) + 4);
            hardeath_flare_count++;
        }
    }
    if (f >= 18) {
        fx_end(s);
        return;
    }
    s.word1++;
}

namespace {

// ---- the light column

const uint8_t COLUMN_LIGHT[3] = {255, 255, 255};
// The starting values that hardeath_reset_trails copies into the working colours below.
const uint8_t COLUMN_BASE[3] = {0, 0, 64}, COLUMN_EDGE[3] = {255, 255, 255};
const uint8_t COLUMN_FAR[3] = {0, 0, 64};
// Working colours, rewritten by the column as it runs. They outlive its task, so without
// hardeath_reset_trails a second column would begin with the faded colours of the first.
uint8_t column_base[3], column_edge[3], column_far[3];

constexpr int32_t CIRCLE = 32;
// The pad word of the point is reused for its projected depth, which the column tests before
// drawing a quad.
struct circle_point {
    psx_svector p; // pad: its depth
    uint32_t sxy;
    float z, rhw;
};

// Projects the circle point by point. The depth and w are those of the last projection, so they
// are read before the next point goes through.
void fx_hardeath_column_project(circle_point *c) {
    for (int32_t j = 0; j < CIRCLE; j++) {
        int16_t screen[2] = {};
        int32_t flag = 0;
        c[j].p.pad = int16_t(psx_rot_trans_pers_float(&c[j].p, screen, nullptr, &flag));
        c[j].sxy = uint32_t(uint16_t(screen[0])) | uint32_t(uint16_t(screen[1])) << 16;
        c[j].z = psx_get_last_z();
        c[j].rhw = psx_get_last_w();
    }
}

struct column_data {
    psx_svector position; // words 2-5
    int16_t pad[7];
    int16_t rise, ring; // words 13, 14
};

// Builds a tube from circles of 32 points, one for each height in the ring, and joins neighbouring
// circles with quads. The drawing comes before the colour changes, so a new colour first shows in
// the following frame.
void fx_hardeath_column(int32_t) {
    task_slot &s = fx_running_slot();
    column_data &d = slot_data<column_data>(s);
    psx_svector &position = d.position;
    const int16_t rise = d.rise;
    trail_ring &r = rings[COLUMN_RING];
    const int32_t f = s.word1;
    const bool held = fx_paused();
    // Pushes in frames 0, 2, 3 and 4, while the position rises only after the last three. With a
    // rise of -3400 the heights are 0, 0, -3400 and -6800, the four points a capacity of 5 can
    // hold.
    if (!held && (f == 0 || (f >= 2 && f <= 4))) fx_hardeath_ring_push(r, position);
    if (f > 0 && r.count >= 2) {
        // The oldest point gives x and z for the whole tube; the later points supply only their
        // height.
        const psx_svector centre = ring_point(r, 0);
        circle_point cur[CIRCLE], prev[CIRCLE];
        for (int32_t j = 0; j < CIRCLE; j++) {
            psx_matrix turn;
            // 32 steps of 128 make the full turn of 4096.
            const psx_svector angles = {0, int16_t(128 * (j + 1)), 0, 0};
            psx_rot_matrix(&angles, &turn);
            const psx_svector out = {0, 0, 3000, 0};
            psx_svector v;
            psx_apply_matrix_sv(&turn, &out, &v);
            cur[j].p = {int16_t(centre.x + v.x), int16_t(centre.y + v.y), int16_t(centre.z + v.z),
                        0};
        }
        psx_matrix m = hardeath_view_place;
        copy_translation(hardeath_view_platform, &m);
        use_matrix(m);
        fx_hardeath_column_project(cur);
        uint8_t prev_rgb[3], cur_rgb[3];
        // The lowest circle has the plain edge colour, and each circle above it moves one step
        // toward the far colour.
        std::memcpy(cur_rgb, column_edge, 3);
        const int32_t step = 4096 / (r.count - 1);
        for (int32_t k = 1; k < r.count; k++) {
            // The finished circle is kept with its projection before cur is raised, so each circle
            // is projected just once.
            std::memcpy(prev, cur, sizeof prev);
            std::memcpy(prev_rgb, cur_rgb, 3);
            for (circle_point &c : cur)
                c.p.y = ring_point(r, k).y;
            fx_hardeath_column_project(cur);
            cue(column_edge, column_far, step * k, cur_rgb);
            for (int32_t j = 0; j < CIRCLE; j++) {
                // The neighbour of point 31 is point 0, which closes the tube.
                const int32_t n = (j + 1) % CIRCLE;
                // The same depth test as for the trails, here on the two upper corners only.
                if ((cur[j].p.pad + cur[n].p.pad) >> 3 <= 0) continue;
                const uint32_t xy[4] = {cur[j].sxy, cur[n].sxy, prev[j].sxy, prev[n].sxy};
                const float z[4] = {cur[j].z, cur[n].z, prev[j].z, prev[n].z};
                const float rhw[4] = {cur[j].rhw, cur[n].rhw, prev[j].rhw, prev[n].rhw};
                const uint32_t rgb[4] = {rgb_word(cur_rgb), rgb_word(cur_rgb), rgb_word(prev_rgb),
                                         rgb_word(prev_rgb)};
                trail_quad(xy, z, rhw, rgb);
            }
        }
    }
    if (held) return;
    if (f >= 2 && f <= 4) position.y = int16_t(position.y + rise);
    // Brings the far end to white: t is 512 in frame 5 and reaches 4096 in frame 12.
    if (f >= 5 && f <= 12)
        cue(column_base, COLUMN_LIGHT, std::min((f - 4) * 512, 4096), column_far);
    // The base becomes white too, so the fade below starts from the white already on screen.
    if (f >= 13 && f <= 18) std::memcpy(column_base, COLUMN_LIGHT, 3);
    // Both ends fade toward black together. In frame 28 t is 9 * 409 = 3681, about nine tenths,
    // and frame 29 draws with that before the task ends.
    if (f >= 19 && f <= 28) {
        static const uint8_t BLACK[3] = {0, 0, 0};
        cue(COLUMN_LIGHT, BLACK, (f - 19) * 409, column_edge);
        cue(column_base, BLACK, (f - 19) * 409, column_far);
    }
    if (f >= 29) {
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

// Waits eight frames that are not held, then starts the column at the centre, rising 3400 a step,
// with a ring that holds four points.
void fx_hardeath_column_start(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == 8) {
        fx_end(s);
        if (column_data *c = fx_add<column_data>(fx_hardeath_column)) {
            c->position = {0, 0, 0, 0};
            c->rise = -3400;
            c->ring = COLUMN_RING;
        }
        ring_empty(rings[COLUMN_RING], 5);
        return;
    }
    s.word1++;
}

namespace {

// ---- the stored meshes

struct face {
    // Quads list their corners in strip order, an upper pair and then a lower pair. A triangle
    // leaves the fourth entry unused.
    int32_t corners;
    int32_t v[4];
    uint8_t uv[4][2];
    uint16_t palette;
    uint8_t intensity;
};
struct stored_mesh {
    std::vector<psx_svector> vertices;
    std::vector<face> triangles, quads;
    uint16_t page;
};

// The drawer's form: own intensities, the page word as stored, coordinates as stored.
const mesh_form FACE_FORM = {0xFFFF, MESH_OWN_INTENSITY, -1, 0, 0, 0};

// One textured face through the mesh drawer: its own small mesh.
void draw_face(const psx_svector *v, const face &f, const uint8_t (*uv)[2], uint16_t page) {
    // Sized for the larger case: a quad takes 4 + 32 + 8 + 20 + 8 = 72 bytes, the whole array. A
    // triangle takes 4 + 24 + 4 + 16 + 4 + 8 = 60.
    uint8_t bytes[4 + 32 + 4 + 20 + 12] = {};
    uint8_t *p = bytes;
    // The blob opens with the size of its vertex block in bytes, 24 or 32.
    put_le32(p, uint32_t(8 * f.corners)), p += 4;
    for (int32_t i = 0; i < f.corners; i++, p += 8) {
        put_le16(p, uint16_t(v[i].x)), put_le16(p + 2, uint16_t(v[i].y));
        put_le16(p + 4, uint16_t(v[i].z));
    }
    const bool quad = f.corners == 4;
    // The triangle count comes first, with the page beside it. A quad therefore writes a count of
    // 0 here and its own count of 1 after it.
    put_le16(p, quad ? 0 : 1), put_le16(p + 2, page), p += 4;
    if (quad) put_le16(p, 1), p += 4;
    // Corners are named by byte offset into the vertex block, 8 bytes apart, not by number.
    for (int32_t i = 0; i < f.corners; i++)
        put_le16(p + 2 * i, uint16_t(8 * i));
    uint8_t *uvs = p + (quad ? 8 : 8);
    // The intensity sits where the corner offsets end: after three offsets in a triangle, but
    // behind the texture places in a quad.
    if (!quad) put_le16(p + 6, f.intensity);
    // The palette stands between the first texture place and the second, which is why the later
    // ones start at byte 4 of this part.
    uvs[0] = uv[0][0], uvs[1] = uv[0][1], put_le16(uvs + 2, f.palette);
    for (int32_t i = 1; i < f.corners; i++)
        uvs[2 + 2 * i] = uv[i][0], uvs[3 + 2 * i] = uv[i][1];
    if (quad) put_le16(p + 18, f.intensity);
    p += quad ? 20 : 16;
    if (!quad) p += 4; // the quad section, empty
    p += 8;            // the two gouraud sections, empty
    mesh_blob blob{};
    // A blob that does not open is skipped, and only this face is missing from the picture.
    if (!mesh_blob_open(bytes, size_t(p - bytes), "HARDEATH FACE", &blob)) return;
    const mesh_draw record = {&blob, MESH_OWN_INTENSITY, 0, 0, 0, 0};
    effect_cursor_cell = draw_mesh_form(&record, &FACE_FORM);
}

// Vertices 0 to 35 are the lower rim, 36 to 71 the upper rim at -308 and 72 the centre of the top.
// The face indices below depend on that order.
stored_mesh make_platform(void) {
    stored_mesh m;
    m.page = 0xae;
    for (int32_t ring = 0; ring < 2; ring++)
        for (int32_t j = 0; j < 36; j++) {
            const int32_t a = j * 4096 / 36;
            m.vertices.push_back({int16_t(1500 * psx_rsin(a) / 4096), int16_t(ring ? -308 : 0),
                                  int16_t(-1500 * psx_rcos(a) / 4096), 0});
        }
    m.vertices.push_back({0, -308, 0, 0});
    // Texture places run on a circle about (125, 124). j may be 36, which is a full turn and gives
    // the same place as 0.
    const auto rim_uv = [](int32_t j, uint8_t *uv) {
        const int32_t a = j * 4096 / 36;
        uv[0] = uint8_t(125 + 127 * psx_rsin(a) / 4096);
        uv[1] = uint8_t(124 + 127 * psx_rcos(a) / 4096);
    };
    for (int32_t j = 0; j < 36; j++) {
        // The centre must stay the third corner: the opening of the top measures and moves the
        // other two from it.
        face t{3, {36 + (j + 1) % 36, 36 + j, 72, 0}, {}, 0x3ff0, 128};
        rim_uv(j + 1, t.uv[0]), rim_uv(j, t.uv[1]);
        t.uv[2][0] = 125, t.uv[2][1] = 124;
        m.triangles.push_back(t);
        // The lower corners repeat the texture places of the upper ones, so the side shows the
        // rim's texels drawn straight down.
        face q{4, {36 + j, 36 + (j + 1) % 36, j, (j + 1) % 36}, {}, 0x3ff0, 80};
        rim_uv(j, q.uv[0]), rim_uv(j + 1, q.uv[1]), rim_uv(j, q.uv[2]), rim_uv(j + 1, q.uv[3]);
        m.quads.push_back(q);
    }
    return m;
}

// Seven rows of eight vertices from the foot upward, then the centre of the cap at 56. Rows 4 and
// 5 share a height but not a radius, which makes the flat ledge under the head.
stored_mesh make_pillar(void) {
    stored_mesh m;
    m.page = 0x2c;
    struct ring_row {
        int16_t y, radius;
    };
    const ring_row ROWS[7] = {{0, 319},     {-154, 196},  {-976, 196}, {-1798, 196},
                              {-2619, 196}, {-2619, 249}, {-2804, 249}};
    for (const ring_row &r : ROWS)
        for (int32_t j = 0; j < 8; j++) {
            const int32_t a = j * 512 + 256;
            m.vertices.push_back({int16_t(r.radius * psx_rsin(a) / 4096), r.y,
                                  int16_t(r.radius * psx_rcos(a) / 4096), 0});
        }
    m.vertices.push_back({0, -2804, 0, 0});
    // The height becomes a texture row: -2804 gives 0, -976 gives 166 and the foot at 0 gives 255.
    const auto v_of = [](int32_t y) { return uint8_t((y + 2804) * 255 / 2804); };
    for (int32_t row = 6; row > 0; row--)
        for (int32_t j = 0; j < 8; j++) {
            // Rows are taken from the top down, and k wraps so the eighth side meets the first.
            // The light runs from about 17 on sides 5 and 6 to about 168 on sides 1 and 2.
            const int32_t up = row, down = row - 1, k = (j + 1) % 8;
            // Lit from one side: brightest facing the light, darkest away from it.
            const int32_t light = (psx_rcos(j * 512 + 256 - 1024) + 4096) * 82 / 4096 + 11;
            face q{4,
                   {8 * up + j, 8 * up + k, 8 * down + j, 8 * down + k},
                   {},
                   uint16_t(row >= 5 || row == 1 ? 0x7848 : 0x7808),
                   uint8_t(light)};
            // Each of the eight sides takes 32 texels, and the last ends at 255, the most a byte
            // can hold.
            const uint8_t u0 = uint8_t(j * 32), u1 = uint8_t(j * 32 + 31);
            const uint8_t vu = v_of(ROWS[up].y), vd = v_of(ROWS[down].y);
            q.uv[0][0] = u0, q.uv[0][1] = vu, q.uv[1][0] = u1, q.uv[1][1] = vu;
            q.uv[2][0] = u0, q.uv[2][1] = vd, q.uv[3][0] = u1, q.uv[3][1] = vd;
            m.quads.push_back(q);
        }
    for (int32_t j = 0; j < 8; j++) {
        face t{3, {48 + j, 48 + (j + 1) % 8, 56, 0}, {}, 0x7808, 11};
        t.uv[0][0] = uint8_t(j * 32), t.uv[1][0] = uint8_t(j * 32 + 31), t.uv[2][0] = 128;
        m.triangles.push_back(t);
    }
    return m;
}

// Built on the first call and kept for the life of the program, so the reference stays valid
// between frames.
const stored_mesh &platform_mesh(void) {
    static const stored_mesh m = make_platform();
    return m;
}
const stored_mesh &pillar_mesh(void) {
    static const stored_mesh m = make_pillar();
    return m;
}

// ---- the platform

struct platform_data {
    // Spread only drives the smoke radius. Reveal is how far the top has opened, in mesh units,
    // and height is the vertical scale with 4096 as one.
    int16_t pad[4];
    int16_t spread, turn, turn_speed, spread_step, reveal, reveal_step, height, height_step;
};
// Kept outside the task slot, so it survives the platform's task until hardeath_reset_trails
// clears it.
int32_t platform_lift;

// The top's triangles open from the centre (their third corner) out to the reveal distance;
// the sides are drawn whole.
void fx_hardeath_platform_tris(const stored_mesh &m, int32_t reveal) {
    for (const face &t : m.triangles) {
        psx_svector v[3] = {m.vertices[size_t(t.v[0])], m.vertices[size_t(t.v[1])],
                            m.vertices[size_t(t.v[2])]};
        uint8_t uv[3][2];
        std::memcpy(uv, t.uv, sizeof uv);
        int32_t length[2];
        psx_vector unit[2];
        // Finds the direction and length from the centre to each rim corner. Height is left out
        // because the top is flat.
        for (int32_t e = 0; e < 2; e++) {
            const psx_vector d = {v[e].x - v[2].x, 0, v[e].z - v[2].z};
            psx_vector_normal(&d, &unit[e]);
            length[e] = psx_sqrt(d.x * d.x + d.z * d.z);
        }
        // A corner beyond the reveal is pulled back along its spoke, and its texture place by the
        // same share. At a reveal of 120 on a radius of 1500, a texture offset of 127 becomes 10,
        // so the picture is uncovered and not squeezed.
        if (reveal < length[0]) {
            for (int32_t e = 0; e < 2; e++) {
                v[e].x = int16_t(v[2].x + (reveal * unit[e].x >> 12));
                v[e].z = int16_t(v[2].z + (reveal * unit[e].z >> 12));
                // Keeps the division below valid should a corner lie on the centre.
                const int32_t l = std::max(length[e], 1);
                for (int32_t k = 0; k < 2; k++)
                    uv[e][k] = uint8_t(uv[2][k] + (t.uv[e][k] - uv[2][k]) * reveal / l);
            }
        }
        draw_face(v, t, uv, m.page);
    }
}

void fx_hardeath_platform_quads(const stored_mesh &m) {
    for (const face &q : m.quads) {
        const psx_svector v[4] = {m.vertices[size_t(q.v[0])], m.vertices[size_t(q.v[1])],
                                  m.vertices[size_t(q.v[2])], m.vertices[size_t(q.v[3])]};
        draw_face(v, q, q.uv, m.page);
    }
}

void fx_hardeath_draw_platform(int32_t reveal) {
    psx_bind_texture(9, 4, render_object_get_batch(HARDEATH_ROW_PLATFORM, hardeath_handle));
    psx_bind_texture(11, 4, render_object_get_batch(HARDEATH_ROW_PLATFORM + 1, hardeath_handle));
    fx_hardeath_platform_tris(platform_mesh(), reveal);
    fx_hardeath_platform_quads(platform_mesh());
}

// Besides drawing itself, this task keeps hardeath_view_platform up to date for the flares and the
// column, and sets the camera shake and the smoke radius. It draws first and moves afterwards, so
// a paused frame shows the same picture.
void fx_hardeath_platform(int32_t) {
    task_slot &s = fx_running_slot();
    platform_data &d = slot_data<platform_data>(s);
    const psx_svector angles = {0, int16_t(d.turn + 100), 0, 0};
    psx_rot_matrix(&angles, &hardeath_platform);
    hardeath_platform.t[1] = platform_lift;
    // The drawn copy stays on the ground and grows by its vertical scale, while the shared matrix
    // carries the lift. After 32 steps of 157 the height is 5024, which puts the top about 377 up,
    // close to the final lift of 372.
    psx_matrix copy = hardeath_platform;
    copy.t[0] = copy.t[1] = copy.t[2] = 0;
    // The height is 0 until frame 22, so the platform opens as a flat disc, twice the mesh size
    // across.
    const psx_vector scale = {8192, d.height, 8192};
    psx_scale_matrix(&copy, &scale);
    psx_comp_matrix(&hardeath_view_place, &hardeath_platform, &hardeath_view_platform);
    psx_matrix work;
    psx_comp_matrix(&hardeath_view_place, &copy, &work);
    use_matrix(work);
    fx_hardeath_draw_platform(d.reveal);
    if (fx_paused()) return;
    const int32_t c = s.word1;
    if (c <= 1) d.spread = int16_t(d.spread + d.spread_step);
    if (c >= 2 && c <= 13)
        d.reveal = int16_t(d.reveal + d.reveal_step), d.spread = int16_t(d.spread + d.spread_step);
    // Twelve steps of 120 bring the reveal to 1440. Setting it to 1550, past the radius of 1500,
    // draws the top whole.
    if (c >= 14 && c <= 21) d.reveal = 1550, camera_shake = int16_t(c & 1 ? 35 : 0);
    if (c >= 22 && c <= 53) {
        d.turn = int16_t(d.turn + d.turn_speed);
        // Loses an eighth each frame, 76, 67, 59 and so on. Once the speed is 7 the shift gives 0,
        // so the turn slows to 7 but does not stop by itself.
        d.turn_speed = int16_t(d.turn_speed - (d.turn_speed >> 3));
        platform_lift = -12 * (c - 22);
        d.height = int16_t(d.height + d.height_step);
    }
    if (c >= 22 && c <= 87) camera_shake = int16_t(c & 1 ? 70 : 0);
    // Ends the shake. From frame 187 this task leaves camera_shake alone.
    if (c >= 88 && c <= 186) camera_shake = 0;
    // The division comes first and drops its remainder: a spread of 3500 gives 1166 * 2 - 100 =
    // 2232.
    if (c <= 21) hardeath_smoke_radius = d.spread / 3 * 2 - 100;
    // Both conditions are needed: the platform stays at least until frame 187, and then until
    // hardeath_done turns negative.
    if (c >= 187 && hardeath_done < 0) {
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

void fx_hardeath_platform_start(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == 6) {
        fx_end(s);
        // The turn speed starts at 76 and the steps are 250 for the spread, 120 for the reveal and
        // 157 for the height. Spread, turn, reveal and height themselves start at 0.
        if (platform_data *p = fx_add<platform_data>(fx_hardeath_platform))
            *p = {{}, 0, 0, 76, 250, 0, 120, 0, 157};
        hardeath_start_smoke(0, 0, -110, 0, 190, -8, 4);
        return;
    }
    s.word1++;
}

namespace {

// ---- the pillars

const int16_t PILLAR_FRAME[4] = {2, 10, 16, 20};
const int16_t PILLAR_X[4] = {2800, -2800, 2800, -2800};
const int16_t PILLAR_Z[4] = {2800, -2800, -2800, 2800};
const int16_t PILLAR_DEPTH[4] = {4000, 3700, 3700, 3800};
const int16_t PILLAR_YAW[4] = {2600, 512, 3600, 1600};
constexpr int32_t PILLAR_WIDTH = 520, PILLAR_RISE_FRAMES = 16;

struct pillar_data {
    // y is how far the pillar is still sunk below the ground. cut is the ground line in the mesh's
    // own units, before scaling.
    int16_t x, y, z, pad[2];
    int16_t rise_speed; // word 7
    int16_t pad2[4];
    int16_t cut, cut_speed, index, rise_frames; // words 12-15
};

// Faces below the ground line are cut away: a quad is clipped to it with its texture
// taken along, a triangle is drawn only above it.
void fx_hardeath_pillar_quads(const stored_mesh &m, int32_t cut) {
    for (const face &q : m.quads) {
        psx_svector v[4];
        for (int32_t i = 0; i < 4; i++)
            v[i] = m.vertices[size_t(q.v[i])];
        uint8_t uv[4][2];
        std::memcpy(uv, q.uv, sizeof uv);
        const int32_t ya = v[0].y, yc = v[2].y;
        const bool below0 = cut <= ya, below2 = cut <= yc;
        // The flat ledge has both its edges at one height, so it is either dropped here or drawn
        // whole.
        if (below0 && below2) continue;
        if (below0 && ya != yc) {
            v[0].y = v[1].y = int16_t(cut + 1);
            uv[0][1] = uint8_t(q.uv[2][1] + (cut - yc) * (q.uv[0][1] - q.uv[2][1]) / (ya - yc));
            uv[1][1] = uint8_t(q.uv[3][1] + (cut - yc) * (q.uv[1][1] - q.uv[3][1]) / (ya - yc));
        } else if (below2 && ya != yc) {
            // With the cut at -1000, a quad from -1798 to -976 gets its lower edge at -999. Its
            // texture row becomes 91 + 798 * 75 / 822 = 163 instead of 166, so the texture is cut
            // off, not squeezed.
            v[2].y = v[3].y = int16_t(cut + 1);
            uv[2][1] = uint8_t(q.uv[0][1] + (cut - ya) * (q.uv[2][1] - q.uv[0][1]) / (yc - ya));
            uv[3][1] = uint8_t(q.uv[1][1] + (cut - ya) * (q.uv[3][1] - q.uv[1][1]) / (yc - ya));
        }
        draw_face(v, q, uv, m.page);
    }
}

void fx_hardeath_pillar_tris(const stored_mesh &m, int32_t cut) {
    for (const face &t : m.triangles) {
        const psx_svector v[3] = {m.vertices[size_t(t.v[0])], m.vertices[size_t(t.v[1])],
                                  m.vertices[size_t(t.v[2])]};
        // The cap is flat, so its first corner speaks for all three.
        if (v[0].y < cut) draw_face(v, t, t.uv, m.page);
    }
}

void fx_hardeath_draw_pillar(int32_t cut) {
    psx_bind_texture(9, 4, render_object_get_batch(HARDEATH_ROW_PILLAR, hardeath_handle));
    psx_bind_texture(11, 4, render_object_get_batch(HARDEATH_ROW_PILLAR + 1, hardeath_handle));
    fx_hardeath_pillar_tris(pillar_mesh(), cut);
    fx_hardeath_pillar_quads(pillar_mesh(), cut);
}

void fx_hardeath_pillar(int32_t) {
    task_slot &s = fx_running_slot();
    pillar_data &d = slot_data<pillar_data>(s);
    // The mask keeps the index inside the tables of four.
    const int32_t i = d.index & 3;
    psx_matrix local;
    const psx_svector angles = {0, PILLAR_YAW[i], 0, 0};
    psx_rot_matrix(&angles, &local);
    local.t[0] = d.x, local.t[1] = d.y, local.t[2] = d.z;
    // The scale fits the mesh, about 320 in radius and 2805 high, to the wanted size: a width of
    // 520 gives 6656, or 1.625 times.
    const psx_vector scale = {PILLAR_WIDTH * 4096 / 320, PILLAR_DEPTH[i] * 4096 / 2805,
                              PILLAR_WIDTH * 4096 / 320};
    psx_scale_matrix(&local, &scale);
    psx_matrix work;
    psx_comp_matrix(&hardeath_view_place, &local, &work);
    use_matrix(work);
    fx_hardeath_draw_pillar(d.cut);
    // Tested after drawing and before the pause, so the pillar goes in the frame hardeath_done
    // turns negative, paused or not.
    if (hardeath_done < 0) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    if (s.word1 < d.rise_frames) {
        // The speed is negative and shrinks by an eighth a frame. For a depth of 4000 it starts at
        // -571, and sixteen steps bring y from 4000 to 6; the limit stops it from rising past the
        // ground.
        d.y = int16_t(std::max(0, d.y + d.rise_speed));
        d.rise_speed = int16_t(d.rise_speed - (d.rise_speed >> 3));
        // The cut follows the rise with its own slowing speed. From -2805 at 400 a frame it
        // reaches -5 after fifteen steps, and the sixteenth is held at 0.
        d.cut = int16_t(std::min(0, d.cut + d.cut_speed));
        d.cut_speed = int16_t(d.cut_speed - (d.cut_speed >> 3));
    }
    s.word1++;
}

} // namespace

void fx_hardeath_pillar_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int16_t i = 0; i < 4; i++) {
        if (s.word1 != PILLAR_FRAME[i]) continue;
        if (pillar_data *p = fx_add<pillar_data>(fx_hardeath_pillar)) {
            p->x = PILLAR_X[i], p->y = PILLAR_DEPTH[i], p->z = PILLAR_Z[i];
            p->rise_speed = int16_t(-(PILLAR_DEPTH[i] / 7));
            p->cut = -2805, p->cut_speed = 400;
            p->index = i, p->rise_frames = PILLAR_RISE_FRAMES;
        }
        // The first argument is i + 1 because the platform's smoke is started with 0. The smoke
        // starts even if no slot was given for the pillar.
        hardeath_start_smoke(i + 1, PILLAR_X[i], -70, PILLAR_Z[i], 110, -8, 2);
    }
    if (s.word1 >= 20) {
        fx_end(s);
        return;
    }
    s.word1++;
}

namespace {

// ---- the rings about the targets

const uint8_t RING_COLOURS[4][3] = {{64, 16, 16}, {48, 16, 32}, {32, 16, 48}, {16, 16, 64}};

// The intensity weighs the ring's colour at this vertex; 0 stays black.
struct ring_vertex {
    psx_svector p;
    uint8_t intensity;
};
struct ring_mesh {
    std::vector<ring_vertex> vertices;
    std::vector<std::array<int32_t, 4>> quads;
};

// Sixteen columns round the ring, five heights in its profile; the middle bands go all the
// way round, the outer ones only over two arcs; every face stored both ways round.
ring_mesh make_ring(void) {
    ring_mesh m;
    struct row {
        int16_t y, radius;
    };
    const row ROWS[5] = {{-327, 1197}, {-218, 1242}, {0, 1285}, {217, 1242}, {327, 1197}};
    // Columns that carry vertices in the two outer rows. A face needs two neighbours, so 0 to 2
    // and 8 to 10 form the arcs, and 13 alone joins no face.
    static const int32_t OUTER[7] = {0, 1, 2, 8, 9, 10, 13};
    std::array<std::array<int32_t, 16>, 5> at{};
    // -1 marks a place without a vertex, which the face loop below skips.
    for (auto &r : at)
        r.fill(-1);
    for (int32_t r = 0; r < 5; r++)
        for (int32_t j = 0; j < 16; j++) {
            const bool outer = r == 0 || r == 4;
            if (outer && std::find(std::begin(OUTER), std::end(OUTER), j) == std::end(OUTER))
                continue;
            const int32_t a = j * 256;
            const uint8_t intensity = r == 2  ? 255
                                      : outer ? uint8_t(j % 2 ? 36 : 0)
                                              : uint8_t(j % 2 ? 180 : 108);
            at[size_t(r)][size_t(j)] = int32_t(m.vertices.size());
            m.vertices.push_back({{int16_t(ROWS[r].radius * psx_rsin(a) / 4096), ROWS[r].y,
                                   int16_t(ROWS[r].radius * psx_rcos(a) / 4096), 0},
                                  intensity});
        }
    for (int32_t r = 0; r < 4; r++)
        for (int32_t j = 0; j < 16; j++) {
            const int32_t k = (j + 1) % 16;
            const int32_t a = at[size_t(r)][size_t(j)], b = at[size_t(r)][size_t(k)];
            const int32_t c = at[size_t(r + 1)][size_t(j)], d = at[size_t(r + 1)][size_t(k)];
            if (a < 0 || b < 0 || c < 0 || d < 0) continue;
            m.quads.push_back({a, b, c, d});
            // The same corners mirrored turn the winding round, so the ring has a face toward its
            // inside as well.
            m.quads.push_back({b, a, d, c});
        }
    return m;
}

const ring_mesh &ring_shape(void) {
    static const ring_mesh m = make_ring();
    return m;
}

// Scale is 4096 for the mesh's own size and growth is added to it each frame. Colour is the index
// of the present colour and period the frames until the next.
struct target_ring_data {
    int16_t x, y, z, pad[2];
    int16_t turn, pad2, turn_speed, scale, growth, colour, period; // words 7, 9-13
};

// Fades colour a toward b by t over the whole ring, using the matrix that fx_band_use set.
void fx_hardeath_ring_quads(const uint8_t *a, const uint8_t *b, int32_t t) {
    const ring_mesh &m = ring_shape();
    static const uint8_t BLACK[3] = {0, 0, 0};
    for (const auto &q : m.quads) {
        psx_svector corners[4];
        uint32_t rgb[4];
        for (int32_t i = 0; i < 4; i++) {
            const ring_vertex &v = m.vertices[size_t(q[size_t(i)])];
            corners[i] = v.p;
            uint8_t c[3] = {0, 0, 0};
            if (v.intensity) {
                uint8_t lit[3];
                // An intensity of 128 gives t = 0, the plain colour. Lower ones move toward black,
                // while 255 gives -4064, on the far side of the colour from black.
                cue(a, BLACK, 4096 - 32 * v.intensity, lit);
                cue(lit, b, t, c);
            }
            rgb[i] = rgb_word(c);
        }
        fx_band_quad(corners, rgb);
    }
}

// Runs through the colour table until frame 22 and then fades to black, turning and growing
// throughout. It is placed by the camera's matrix, not by hardeath_view_place like the rest of the
// scene.
void fx_hardeath_target_ring(int32_t) {
    task_slot &s = fx_running_slot();
    target_ring_data &d = slot_data<target_ring_data>(s);
    const int32_t c = s.word1;
    const bool held = fx_paused();
    psx_matrix local;
    const psx_svector angles = {0, d.turn, 0, 0};
    psx_rot_matrix(&angles, &local);
    local.t[0] = d.x, local.t[1] = d.y, local.t[2] = d.z;
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&local, &scale);
    psx_matrix work;
    psx_comp_matrix(fx_camera(), &local, &work);
    fx_band_use(&work);
    // A period below 1 would divide by zero here and in the remainders.
    const int32_t period = std::max<int32_t>(d.period, 1);
    uint8_t a[3], b[3];
    int32_t t;
    if (c < 22) {
        const int32_t phase = c % period;
        // With a period of 5, t goes 0, 819, 1638, 2457, 3276. The index then moves on, and the
        // next frame starts at the full next colour.
        t = 4096 / period * phase;
        std::memcpy(a, RING_COLOURS[d.colour & 3], 3);
        std::memcpy(b, RING_COLOURS[(d.colour + 1) & 3], 3);
        fx_hardeath_ring_quads(a, b, t);
        // Without the test for a pause, the colour would move on with each paused frame.
        if (phase == period - 1 && !held) d.colour = int16_t((d.colour + 1) & 3);
    } else {
        // The blend is frozen where frame 22 would have had it, 1638 for a period of 5, so the
        // fade starts without a jump.
        t = 4096 / period * (22 % period);
        uint8_t from[3];
        cue(RING_COLOURS[d.colour & 3], RING_COLOURS[(d.colour + 1) & 3], t, from);
        static const uint8_t BLACK[3] = {0, 0, 0};
        // 682 a frame reaches 4092 in frame 28, which is drawn before the task ends.
        fx_hardeath_ring_quads(from, BLACK, (c - 22) * 682);
    }
    if (c > 27) {
        fx_end(s);
        return;
    }
    if (held) return;
    d.turn = int16_t(d.turn + d.turn_speed);
    d.scale = int16_t(d.scale + d.growth);
    s.word1++;
}

struct ring_spawner_data {
    int16_t x, y, z, pad[5];
    int16_t spread; // word 10
};

void fx_hardeath_target_ring_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const ring_spawner_data &d = slot_data<ring_spawner_data>(s);
    // Adds a ring in frames 0, 11, 22, 33 and 44, five in all if slots are given.
    if (s.word1 % 11 == 0 && s.word1 <= 44)
        if (target_ring_data *r = fx_add<target_ring_data>(fx_hardeath_target_ring)) {
            r->x = d.x, r->z = d.z;
            // Taking off half the spread centres the random heights on the target.
            r->y = int16_t(d.y + fx_rand_mod(d.spread) - d.spread / 2);
            r->turn = int16_t(host_rand() & 0xfff);
            r->turn_speed = int16_t(host_rand() % 100 + 40);
            // Starts at about 0.88 of the mesh size and grows by 180 a frame.
            r->scale = 3604, r->growth = 3604 / 20;
            r->colour = 0, r->period = 5;
        }
    if (s.word1 >= 44) {
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

// Takes the place of the target once, at the start, so the later rings appear there even if the
// target moves. The second argument is not used.
void fx_hardeath_target_ring_start(int16_t actor, int16_t) {
    ring_spawner_data *d = fx_add<ring_spawner_data>(fx_hardeath_target_ring_spawner);
    if (!d) return;
    psx_svector at{};
    actor_joint_position(actor, fx_world.actor_hit_joint(actor, -1), &at);
    d->x = at.x, d->y = at.y, d->z = at.z;
    // A larger target gets rings over a greater height, up to a limit of 1900.
    d->spread = int16_t(std::min(fx_world.actor_size(actor) + 256, 1900));
}

// Puts back the state that outlives the tasks. It belongs before a new run, as the column and the
// platform leave their last values behind.
void hardeath_reset_trails(void) {
    std::memcpy(column_base, COLUMN_BASE, 3);
    std::memcpy(column_edge, COLUMN_EDGE, 3);
    std::memcpy(column_far, COLUMN_FAR, 3);
    platform_lift = 0;
    hardeath_platform.t[1] = 0;
}

// The mesh counts are read by the module's tests alone: the drawers walk the meshes.
hardeath_mesh_counts hardeath_platform_counts(void) {
    // 73 vertices, 36 triangles for the top and 36 quads for the side.
    const stored_mesh &m = platform_mesh();
    return {int32_t(m.vertices.size()), int32_t(m.triangles.size()), int32_t(m.quads.size())};
}
hardeath_mesh_counts hardeath_pillar_counts(void) {
    // 57 vertices, 8 triangles for the cap and 48 quads in six rows.
    const stored_mesh &m = pillar_mesh();
    return {int32_t(m.vertices.size()), int32_t(m.triangles.size()), int32_t(m.quads.size())};
}
hardeath_mesh_counts hardeath_ring_counts(void) {
    // 62 vertices, three full rows of 16 and two of 7. The 80 quads are 40 places, each stored
    // both ways round.
    const ring_mesh &m = ring_shape();
    return {int32_t(m.vertices.size()), 0, int32_t(m.quads.size())};
}
