// The spawner adds one mist task a frame from 2 to 32, each with four fresh points of the
// box. The mist draws no packets, so the begin adds no draw list.
#include "effects/enemy/ayasii.h"

#include "battle/fx/fx_sound.h"
#include "effects/enemy/swarm_pieces.h"
#include "effects/frame/fx_frame.h"

// Fills a box at each target with short-lived mist sprites and leaves the strike and the end to
// the shared swarm helpers. Begin stores the target mask and rewinds the ring before it hands over
// the setup task, which places the timelines. The timelines write fresh points into the one ring,
// and the mist tasks they add read them back by index. Mask and ring are shared by all timelines,
// so both have to be ready before setup runs.
render_object *ayasii_handle;

namespace {

constexpr swarm_box_values BOX = {-1344, 2240, 1344, 2016, 10194};
constexpr int32_t MIST_SOUND = 162;
constexpr int16_t SPAWN_FIRST = 2, SPAWN_LAST = 32, HIT_FRAME = 40, END_FRAME = 48;
constexpr int16_t MIST_LAST = 11, MIST_RECORDS = 4;

swarm_record ayasii_records[222];
// One timeline pushes 4 records in each of frames 2 to 32, 31 x 4 = 124 in all, so its run fits
// the 222 without coming round to its own first record.
swarm_ring ayasii_ring = {ayasii_records, 222, 0};
uint16_t ayasii_mask;
void *ayasii_cursor;
effect_sprite_draw mist_sprite = {nullptr, nullptr, 32, 32, 32, 0, 0, nullptr};

void fx_ayasii_mist(int32_t) {
    task_slot &s = fx_running_slot();
    const int16_t first = slot_data<swarm_sprite_data>(s).first;
    for (int32_t i = 0; i < MIST_RECORDS; i++) {
        const swarm_record &r = ayasii_ring.at(first, i);
        swarm_sprite(&mist_sprite, ayasii_handle, {r.x, r.y, r.z, 0}, r.size, 4, s.word1, 32,
                     &ayasii_cursor);
    }
    swarm_count(s, MIST_LAST);
}

void fx_ayasii_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const swarm_box &b = slot_data<swarm_box>(s);
    const int16_t f = s.word1;
    if (f >= SPAWN_FIRST && f <= SPAWN_LAST) {
        int16_t first = 0;
        for (int32_t i = 0; i < MIST_RECORDS; i++) {
            const psx_svector p = swarm_box_point(b);
            const int16_t at = ayasii_ring.push({p.x, p.y, p.z, uint16_t(swarm_size(b.size_base))});
            // The four pushes run back to back in one call, so the first index is enough for the
            // mist task to find the other three.
            if (i == 0) first = at;
        }
        if (swarm_sprite_data *d = fx_add<swarm_sprite_data>(fx_ayasii_mist)) d->first = first;
    }
    swarm_close(s, f, ayasii_mask, HIT_FRAME, END_FRAME);
}

void fx_ayasii_setup(int32_t) {
    swarm_place(fx_ayasii_main, ayasii_mask, BOX);
}

void begin_fx_ayasii(uint16_t targets, int32_t) {
    ayasii_mask = targets;
    ayasii_ring.write = 0;
    swarm_begin(fx_ayasii_setup, targets, 0);
    play_effect_sound(' ', pan_of_targets(targets), MIST_SOUND);
}

} // namespace

void load_fx_ayasii(void) {
    fx_load_module(&ayasii_handle, "special/ayasii");
}

int32_t start_fx_ayasii(uint16_t targets, int32_t actor) {
    load_fx_ayasii();
    begin_fx_ayasii(targets, actor);
    return 0;
}
