// Rings land within one and a half times the target's size of its hit joint, mostly near
// the edge of that box (the sine's complement of a random angle).
#include "effects/magic/reverbia.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *reverbia_handle;

namespace {

constexpr int32_t ECHO_SOUND = 308;
constexpr int16_t SPAWN_FRAMES = 15, RINGS_A_FRAME = 7;

effect_sprite_draw ring_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *reverbia_cursor;

struct target_data {
    psx_svector point;
    int16_t radius_x, radius_y, push, target;
};
struct ring_data {
    psx_svector point;
    int16_t offset_x, offset_y, push;
    int32_t scale;
};

void fx_reverbia_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const ring_data &d = slot_data<ring_data>(s);
    psx_matrix *m = effect_matrix_at(&d.point, d.scale, d.push);
    m->t[0] += d.offset_x;
    m->t[1] += d.offset_y;
    psx_set_trans_matrix(m);
    ring_sprite.table = static_cast<spt_record *>(render_object_get_sprite(0, reverbia_handle));
    ring_sprite.page_batch = render_object_get_batch(0, reverbia_handle);
    ring_sprite.frame = uint16_t(s.word1);
    reverbia_cursor = draw_effect_sprite(&ring_sprite, nullptr, 12, reverbia_cursor);
    // Without its data a ring would wait for ever for the table's end: it ends at once.
    fx_sprite_advance(s, ring_sprite.table);
}

// 4096 less the sine of a random angle, toward one side or the other by bit 10.
int32_t edge_factor(void) {
    const int32_t e = host_rand();
    const int32_t sine = psx_rsin(e & 2047);
    return (e & 0x400) ? 4096 - sine : sine - 4096;
}

void fx_reverbia_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const target_data &d = slot_data<target_data>(s);
    if (s.word1 < SPAWN_FRAMES)
        for (int32_t i = 0; i < RINGS_A_FRAME; i++) {
            const int32_t fx = edge_factor(), fy = edge_factor();
            const int32_t scale = 8192 + (host_rand() & 4095);
            ring_data *r = fx_add<ring_data>(fx_reverbia_ring);
            if (!r) continue;
            r->point = d.point;
            r->offset_x = int16_t(fx * d.radius_x / 4096);
            r->offset_y = int16_t(fy * d.radius_y / 4096);
            r->scale = scale;
            r->push = d.push;
        }
    if (s.word1 >= SPAWN_FRAMES) {
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_reverbia_target(int16_t target, int16_t) {
    target_data *d = fx_add<target_data>(fx_reverbia_main);
    if (!d) return;
    actor_joint_position(target, fx_world.actor_joint(target, 0), &d->point);
    const int32_t size = fx_world.actor_size(target);
    d->radius_x = d->radius_y = int16_t(size * 6144 / 4096);
    d->push = int16_t(-size);
    d->target = target;
    play_effect_sound(' ', pan_of_point(&d->point), ECHO_SOUND);
}

} // namespace

void load_fx_reverbia(void) {
    fx_load_module(&reverbia_handle, "ITEM/REVERBIA");
}

int32_t start_fx_reverbia(uint16_t targets, int32_t actor) {
    load_fx_reverbia();
    if (!fx_has_targets(targets)) return 0;
    for_each_target_timed(targets, int16_t(actor), 0, fx_reverbia_target);
    return 0;
}
