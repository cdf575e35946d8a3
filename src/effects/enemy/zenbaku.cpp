// The spawner adds one explosion and one smoke a frame from 2 to 36, each at a fresh point
// of the box, and plays the blast sound on even frames at the box centre.
#include "effects/enemy/zenbaku.h"

#include "battle/fx/fx_sound.h"
#include "effects/enemy/swarm_pieces.h"
#include "effects/frame/fx_frame.h"

render_object *zenbaku_handle;

namespace {

constexpr swarm_box_values BOX = {-1344, 2464, 1344, 2016, 896};
constexpr int32_t BLAST_SOUND = 124;
constexpr int16_t SPAWN_FIRST = 2, SPAWN_LAST = 36, HIT_FRAME = 44, END_FRAME = 52;
constexpr int16_t BLAST_LAST = 15, SMOKE_LAST = 7;

// A full run pushes 70 records, two on each of the 35 frames from 2 to 36, well under the 444 held
// here.
swarm_record zenbaku_records[444];
swarm_ring zenbaku_ring = {zenbaku_records, 444, 0};
uint16_t zenbaku_mask;
void *zenbaku_cursor;
effect_sprite_draw blast_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw smoke_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// The task holds only an index into the ring; point and size are looked up there on each draw, so
// a record must stay untouched until its puff ends.
void draw_puff(effect_sprite_draw *record, int32_t row, int16_t last) {
    task_slot &s = fx_running_slot();
    const swarm_record &r = zenbaku_ring.at(slot_data<swarm_sprite_data>(s).first, 0);
    swarm_sprite(record, zenbaku_handle, {r.x, r.y, r.z, 0}, r.size, 16, s.word1, 128,
                 &zenbaku_cursor, row);
    swarm_count(s, last);
}

void fx_zenbaku_blast(int32_t) {
    draw_puff(&blast_sprite, 0, BLAST_LAST);
}

void fx_zenbaku_smoke(int32_t) {
    draw_puff(&smoke_sprite, 1, SMOKE_LAST);
}

// Size is the random part plus the least, scaled in 4096ths. For a blast, a random part of 0 gives
// 2048 * 20389 / 4096 = 10194 and one of 5119 gives 35675, which fits the unsigned 16-bit field
// but would not fit a signed one. The record is pushed first because the task needs its index; if
// no task is added, the record is simply not drawn.
void add_puff(task_routine routine, const swarm_box &b, int32_t spread, int32_t least,
              int32_t factor) {
    const psx_svector p = swarm_box_point(b);
    const int32_t size = (fx_rand_mod(spread) + least) * factor / 4096;
    const int16_t first = zenbaku_ring.push({p.x, p.y, p.z, uint16_t(size)});
    if (swarm_sprite_data *d = fx_add<swarm_sprite_data>(routine)) d->first = first;
}

// A held timeline returns before the spawns and before swarm_close, so no frame's puffs are added
// twice.
void fx_zenbaku_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const swarm_box &b = slot_data<swarm_box>(s);
    const int16_t f = s.word1;
    if (f >= SPAWN_FIRST && f <= SPAWN_LAST) {
        add_puff(fx_zenbaku_blast, b, 5120, 2048, 20389);
        add_puff(fx_zenbaku_smoke, b, 4352, 1792, 18350);
        if (f % 2 == 0) {
            const psx_svector centre = {b.cx, b.cy, b.cz, 0};
            play_effect_sound(' ', pan_of_point(&centre), BLAST_SOUND);
        }
    }
    swarm_close(s, f, zenbaku_mask, HIT_FRAME, END_FRAME);
}

void fx_zenbaku_setup(int32_t) {
    swarm_place(fx_zenbaku_main, zenbaku_mask, BOX);
}

// The mask is stored before swarm_begin because the setup task reads it.
void begin_fx_zenbaku(uint16_t targets, int32_t) {
    zenbaku_mask = targets;
    zenbaku_ring.write = 0;
    swarm_begin(fx_zenbaku_setup, targets);
}

} // namespace

void load_fx_zenbaku(void) {
    fx_load_module(&zenbaku_handle, "special/zenbaku");
}

int32_t start_fx_zenbaku(uint16_t targets, int32_t actor) {
    load_fx_zenbaku();
    begin_fx_zenbaku(targets, actor);
    return 0;
}
