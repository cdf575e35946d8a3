/*
 * Scatters short-lived sprites around a target in batches and strikes it at a set frame, with the
 * numbers supplied by a swarm_kind. Setting up a target measures its joint and size into a
 * timeline task. On counters 2 to 27 that timeline writes per_frame random points into the kind's
 * ring and starts a sparkle task that remembers only where its batch begins. The sparkle task then
 * replays those entries with an advancing sprite frame. All timelines of a kind share one ring and
 * its write position, so a batch must finish before 444 newer entries overwrite it.
 */
#include "effects/magic/swarm.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

constexpr int32_t WIDE_SIZE = 1043;
constexpr int32_t WIDE_HALF = 1266;
constexpr int32_t FIRST_WRITE = 2, LAST_WRITE = 27;

struct swarm_main_data {
    psx_svector point;
    int16_t half, width;
    int16_t y_offset, y_range;
    int16_t scale;
    int16_t target;
};

effect_sprite_draw swarm_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

} // namespace

void swarm_on_target(const swarm_kind &kind, void (*main)(int32_t), int16_t target) {
    swarm_main_data *d = fx_add<swarm_main_data>(main);
    if (!d) return;
    actor_joint_position(target, fx_world.actor_joint(target, 0), &d->point);
    const int32_t size = fx_world.actor_size(target);
    // The two branches meet without a jump: size 1042 gives 1266, the same half width that every
    // larger actor gets.
    d->half = int16_t(size < WIDE_SIZE ? size + 224 : WIDE_HALF);
    d->width = int16_t(2 * d->half);
    if (kind.low_from_floor) {
        d->y_offset = 0;
        d->y_range = int16_t(-2 * d->point.y);
    } else {
        // Up is negative y. For a joint at -600 the offset is 300 and the range 1200, so the
        // heights start at -300 and reach upward from there.
        d->y_offset = int16_t(-(d->point.y >> 1));
        d->y_range = int16_t(4 * d->y_offset);
    }
    d->scale = int16_t(d->half * 4096 / kind.scale_divisor);
    d->target = target;
}

void swarm_main(const swarm_kind &kind, void (*sparkles)(int32_t)) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const swarm_main_data &d = slot_data<swarm_main_data>(s);
    const int32_t c = s.word1;
    // The end is tested before anything else, so hit_frame must be lower than end for the hit to
    // be reported.
    if (c >= kind.end) {
        fx_end(s);
        return;
    }
    if (c >= FIRST_WRITE && c <= LAST_WRITE) {
        swarm_ring &ring = *kind.ring;
        if (int32_t *first = fx_add<int32_t>(sparkles)) *first = ring.write;
        for (int32_t i = 0; i < kind.per_frame; i++) {
            int16_t *e = ring.entry[ring.write];
            // The random factor runs from 2048 to 6143, which makes each sprite between half and
            // just under one and a half times the target's scale.
            const int32_t scale = (host_rand() % 4096 + 2048) * d.scale / 4096;
            const int32_t x = d.point.x + fx_rand_mod(d.width) - d.half;
            const int32_t y = kind.low_from_floor ? -fx_rand_mod(d.y_range)
                                                  : d.point.y - fx_rand_mod(d.y_range) + d.y_offset;
            const int32_t z = d.point.z + fx_rand_mod(d.width) - d.half;
            e[0] = int16_t(x);
            e[1] = int16_t(y);
            e[2] = int16_t(z);
            e[3] = int16_t(scale);
            ring.write = (ring.write + 1) % SWARM_RING;
        }
    }
    if (c == kind.hit_frame) {
        queue_hit_event(d.target);
        if (kind.hit_sound) play_effect_sound(' ', pan_of_point(&d.point), kind.hit_sound);
    }
    s.word1++;
}

void swarm_sparkles(const swarm_kind &kind) {
    task_slot &s = fx_running_slot();
    const int32_t first = slot_data<int32_t>(s);
    render_object *set = *kind.set;
    swarm_sprite.table = static_cast<spt_record *>(render_object_get_sprite(0, set));
    swarm_sprite.page_batch = render_object_get_batch(0, set);
    swarm_sprite.frame = uint16_t(s.word1);
    for (int32_t i = 0; i < kind.per_frame; i++) {
        const int16_t *e = kind.ring->entry[(first + i) % SWARM_RING];
        const psx_svector at = {e[0], e[1], e[2], 0};
        effect_matrix_at(&at, e[3], -(e[3] / 4));
        effect_cursor_cell = static_cast<uint8_t *>(
            draw_effect_sprite(&swarm_sprite, nullptr, 12, effect_cursor_cell));
    }
    fx_draw_advance(s, kind.sparkle_frames);
}
