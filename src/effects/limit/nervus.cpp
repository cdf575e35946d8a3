// Each target's task starts two ribbons and strikes at frame 15, as they finish winding
// in. A ribbon takes two steps a frame along its path (a ring of its last 21 points): 30
// steps inward along the floor from radius 3000 to 510, then 60 climbing; it grows to 20
// segments, holds, and shortens away over its last 19 steps. The texture holds a body
// tile (u 0-63) and an end tile (u 64-127) that closes both ends, run backward at the tail.
#include "effects/limit/nervus.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *nervus_set;

namespace {

constexpr int32_t NERVUS_SOUND = 475;
constexpr int32_t ROW_SPARKLE = 0, ROW_RIBBON = 1;
// Twenty segments need twenty-one points, so RING must stay LONGEST + 1; the 20 in
// nervus_ribbon_draw is RING - 1 and must change with it.
constexpr int32_t RING = 21, LONGEST = 20;
constexpr int32_t WIND_STEPS = 30, CLIMB_STEPS = 60, SHORTEN_AFTER = 40;
constexpr int16_t TARGET_HIT = 15;

struct nervus_ribbon {
    int16_t head;   // where the next point is written
    int16_t length; // segments drawn
    psx_svector ring[RING];
};

struct target_data {
    int16_t target;
    int16_t pad;
    psx_svector centre;
};

struct ribbon_data {
    int16_t record;
    int16_t level; // of the last step: a paused run draws with it
    psx_svector centre;
    int16_t radius;
    int16_t step;
    int16_t angle;
};

struct sparkle_data {
    psx_svector point;
};

nervus_ribbon nervus_ribbons[NERVUS_RIBBONS];
// Counts up through a play and returns to 0 in start_fx_nervus; a ribbon that ends does not hand
// its record back.
int32_t nervus_next_ribbon;
void *nervus_cursor;
effect_sprite_draw sparkle_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Tail, head and body tiles: the texture coordinates of the four corners.
constexpr uint8_t TAIL_UV[4][2] = {{64, 63}, {127, 63}, {64, 0}, {127, 0}};
constexpr uint8_t HEAD_UV[4][2] = {{64, 0}, {127, 0}, {64, 63}, {127, 63}};
constexpr uint8_t BODY_UV[4][2] = {{0, 0}, {63, 0}, {0, 63}, {63, 63}};

void nervus_ribbon_draw(const nervus_ribbon &r, int32_t level) {
    // Level 4096 gives a grey of 128, and 2048 gives 64.
    const uint8_t g = uint8_t(level * 128 >> 12);
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
    prim_batch *texture = render_object_get_batch(ROW_RIBBON, nervus_set);
    // The newest point is at head - 1 and the tail lies length points before it; a whole ring is
    // added to keep the sum from going negative. Head 5 and length 10 give 15, ten points before
    // entry 4.
    int32_t i = (r.head - r.length + 20) % RING;
    for (int32_t k = 0; k < r.length; k++, i = (i + 1) % RING) {
        const psx_svector &p = r.ring[i], &q = r.ring[(i + 1) % RING];
        const psx_svector c[4] = {{p.x, int16_t(p.y - 100), p.z, 0},
                                  {p.x, int16_t(p.y + 100), p.z, 0},
                                  {q.x, int16_t(q.y - 100), q.z, 0},
                                  {q.x, int16_t(q.y + 100), q.z, 0}};
        int32_t screen = 0, flag = 0;
        psx_rot_trans_pers4(&c[0], &c[1], &c[2], &c[3], &screen, &flag);
        // A flagged segment is skipped whole. The loop still moves k and i on, so the segments
        // after it keep their points and tiles.
        if (flag & 0x60000) continue;
        // With a single segment the tail test comes first, so it gets the tail tile.
        const uint8_t(*uv)[2] = k == 0 ? TAIL_UV : k == r.length - 1 ? HEAD_UV : BODY_UV;
        uint8_t *b = static_cast<uint8_t *>(nervus_cursor);
        // The cursor is not moved in this loop, so each segment's packet is built over the last
        // one and has to be cleared first.
        for (size_t n = 0; n < sizeof(fx_packet); n++)
            b[n] = 0;
        put_le32(b, 0x09000000);
        b[4] = b[5] = b[6] = g;
        b[7] = 0x2e;
        for (int32_t v = 0; v < 4; v++) {
            b[12 + 8 * v] = uv[v][0];
            b[13 + 8 * v] = uv[v][1];
        }
        put_le16(b + 14, 0x7848);
        put_le16(b + 22, 0x2d);
        if (texture) psx_bind_texture(11, 1, texture);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(b));
    }
}

void fx_nervus_sparkle(int32_t) {
    task_slot &s = fx_running_slot();
    const sparkle_data &d = slot_data<sparkle_data>(s);
    spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SPARKLE, nervus_set));
    sparkle_sprite.table = table;
    sparkle_sprite.page_batch = render_object_get_batch(ROW_SPARKLE, nervus_set);
    effect_matrix_at(&d.point, 4096, 0);
    sparkle_sprite.frame = uint16_t(s.word1);
    nervus_cursor = draw_effect_sprite(&sparkle_sprite, nullptr, 12, nervus_cursor);
    fx_sprite_advance(s, table);
}

psx_svector on_circle(const ribbon_data &d, int16_t y) {
    // A negative radius gives the opposite point: at angle 0, radius 3000 lies at x + 3000 and
    // -3000 at x - 3000.
    return {int16_t(d.centre.x + (d.radius * psx_rcos(d.angle) >> 12)), y,
            int16_t(d.centre.z - (d.radius * psx_rsin(d.angle) >> 12)), 0};
}

void fx_nervus_ribbon(int32_t) {
    task_slot &s = fx_running_slot();
    ribbon_data &d = slot_data<ribbon_data>(s);
    nervus_ribbon &r = nervus_ribbons[d.record];
    // The starting point is stored before the first step, so the first segment has both its ends.
    if (s.word1 == 0) {
        r.ring[0] = on_circle(d, 0);
        r.length = 0;
        r.head = 1;
    }
    if (!fx_paused()) {
        psx_svector p{};
        for (int32_t step = 0; step < 2; step++) {
            const int32_t c = s.word1;
            // The turn grows as the radius shrinks, which keeps the distance covered per step
            // about even: 42 at radius 3000, 250 at 510. The radius must not reach 0; thirty steps
            // of 83 from 3000 stop at 510.
            d.angle = int16_t(d.angle + 128000 / d.radius);
            int16_t y = 0;
            if (c < WIND_STEPS) {
                d.level = int16_t(c * 4096 / WIND_STEPS);
                d.radius = int16_t(d.radius + d.step);
                if (r.length < LONGEST) r.length++;
            } else {
                const int32_t climb = c - WIND_STEPS;
                // Reached after 90 steps, or 45 unpaused frames; the ribbon ends without a further
                // draw.
                if (climb >= CLIMB_STEPS) {
                    fx_end(s);
                    return;
                }
                // Climb 0 gives height 0 and climb 30 gives 2048 * -2000 >> 12 = -1000.
                y = int16_t((climb * 4096 / CLIMB_STEPS) * -2000 >> 12);
                // Head gains a point while length drops by one, so the tail moves up two points a
                // step. Climbs 41 to 59 take the length from 20 to 1, and the level fades with it
                // from 4096 to 204.
                if (climb > SHORTEN_AFTER && r.length > 0) r.length--;
                d.level = int16_t(r.length * 4096 / LONGEST);
            }
            p = on_circle(d, y);
            r.ring[r.head] = p;
            r.head = int16_t((r.head + 1) % RING);
            s.word1++;
        }
        // One sparkle a frame rather than one a step, placed within 300 of the newest point on
        // each axis.
        if (sparkle_data *k = fx_add<sparkle_data>(fx_nervus_sparkle)) {
            const int16_t x = int16_t(p.x + host_rand() % 600 - 300);
            const int16_t y = int16_t(p.y + host_rand() % 600 - 300);
            const int16_t z = int16_t(p.z + host_rand() % 600 - 300);
            k->point = {x, y, z, 0};
        }
    }
    nervus_ribbon_draw(r, d.level);
}

// The two ribbons mirror each other across the target's x: both start 3000 out and turn
// in opposite senses (a negative radius turns the other way).
void add_ribbon(const psx_svector &centre, int16_t radius, int16_t step) {
    // With the records used up no ribbon is added; the target's hit does not depend on one.
    if (nervus_next_ribbon >= NERVUS_RIBBONS) return;
    if (ribbon_data *d = fx_add<ribbon_data>(fx_nervus_ribbon))
        *d = {int16_t(nervus_next_ribbon++), 0, centre, radius, step, 0};
}

void fx_nervus_target(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const target_data &d = slot_data<target_data>(s);
    if (s.word1 == 0) {
        add_ribbon(d.centre, 3000, -83);
        add_ribbon(d.centre, -3000, 83);
    }
    // Fifteen frames of two steps are the thirty winding steps. The ribbons are tasks of their own
    // and go on climbing after this one ends.
    if (s.word1 == TARGET_HIT) {
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void nervus_per_target(int16_t target, int16_t) {
    if (target_data *d = fx_add<target_data>(fx_nervus_target)) {
        d->target = target;
        // Taken once, so the ribbons do not follow a target that moves later. Of this point
        // on_circle uses x and z.
        actor_joint_position(target, fx_world.actor_joint(target, 0), &d->centre);
    }
}

} // namespace

void load_fx_nervus(void) {
    fx_load_module(&nervus_set, "LIMIT/NERVUS");
}

void begin_fx_nervus(uint16_t targets, int32_t actor) {
    nervus_cursor = psx_get_prim_buffer();
    for_each_target_timed(targets, int16_t(actor), 0, nervus_per_target);
    play_effect_sound(32, pan_of_targets(targets), NERVUS_SOUND);
}

int32_t start_fx_nervus(uint16_t targets, int32_t actor) {
    load_fx_nervus();
    // Reset before the target tasks are added, as they claim records from 0 up.
    nervus_next_ribbon = 0;
    if (fx_has_targets(targets)) begin_fx_nervus(targets, actor);
    return 0;
}
