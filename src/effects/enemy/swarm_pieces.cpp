/*
 * Supplies the steps shared by particle swarms: placing a spawner over its targets, storing sprite
 * records, counting tasks and striking. A begin adds the set-up task, which adds the spawner with
 * its box and ends itself. Random points and sizes come from the box, and a ring keeps the records
 * that sprite tasks read back by index. If either task can't be added, the hits are queued at
 * once.
 */
#include "effects/enemy/swarm_pieces.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/targeting.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"

int16_t swarm_ring::push(const swarm_record &r) {
    // A write position out of range restarts at 0. With a count of 4, a push at 3 returns 3 and
    // leaves 0. The oldest record is overwritten unasked, so the ring must outsize the records in
    // use.
    if (write < 0 || write >= count) write = 0;
    const int16_t at = write;
    records[at] = r;
    write = int16_t(at + 1 >= count ? 0 : at + 1);
    return at;
}

const swarm_record &swarm_ring::at(int32_t first, int32_t i) const {
    return records[fx_safe_mod(first + i, count)];
}

swarm_box swarm_box_at(uint16_t mask, const swarm_box_values &v) {
    psx_svector c{};
    targets_centre(mask, &c);
    swarm_box b{};
    b.cx = c.x;
    // The height comes from the module's values; only x and z follow the targets.
    b.cy = v.y;
    b.cz = c.z;
    b.h = v.h;
    b.width = int16_t(2 * v.h);
    b.offset = v.offset;
    b.range = v.range;
    b.size_base = v.size_base;
    return b;
}

void swarm_begin(task_routine setup, uint16_t mask, int32_t draw_list) {
    if (draw_list) fx_begin_draw_list();
    if (!fx_add_task(setup)) swarm_hits(mask);
}

swarm_box *swarm_place(task_routine main, uint16_t mask, const swarm_box_values &v) {
    task_slot &setup = fx_running_slot();
    swarm_box *b = fx_add<swarm_box>(main);
    fx_end(setup);
    if (!b) {
        swarm_hits(mask);
        return nullptr;
    }
    *b = swarm_box_at(mask, v);
    return b;
}

psx_svector swarm_box_point(const swarm_box &b) {
    // Separate statements fix the order of the random draws as x, y, z.
    psx_svector p{};
    p.x = int16_t(b.cx + fx_rand_mod(b.width) - b.h);
    p.y = int16_t(b.cy + b.offset - fx_rand_mod(b.range));
    p.z = int16_t(b.cz + fx_rand_mod(b.width) - b.h);
    return p;
}

int32_t swarm_size(int32_t base) {
    return base * (fx_rand_mod(4096) + 2048) / 4096;
}

int32_t swarm_count(task_slot &s, int16_t last) {
    if (s.word1 >= last) {
        fx_end(s);
        return 0;
    }
    if (fx_paused()) return 0;
    s.word1++;
    return 1;
}

int32_t swarm_close(task_slot &s, int16_t f, uint16_t mask, int16_t hit, int16_t last) {
    // The hit is tested before the end, so a hit on the last frame still lands. There is no pause
    // test here; the caller must make it.
    if (f == hit) swarm_hits(mask);
    if (f >= last) {
        fx_end(s);
        return 1;
    }
    s.word1++;
    return 0;
}

void swarm_hits(uint16_t mask) {
    for (int16_t a = 0; a < 10; a++)
        if (mask & (1u << a)) queue_hit_event(a);
}

void swarm_sprite(effect_sprite_draw *r, render_object *set, const psx_svector &p, int32_t size,
                  int32_t push_div, int32_t frame, int32_t level, void **cursor, int32_t row) {
    r->r = r->g = r->b = uint8_t(level < 0 ? 0 : level > 255 ? 255 : level);
    // push_div must not be 0. Size 8192 with a divisor of 4 gives an offset of -2048.
    skill_sprite_at(r, set, row, &p, size, -(size / push_div), frame, cursor);
}
