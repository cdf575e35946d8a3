// KOUDAN2's pieces with this module's set: its spark rows start at 15 (it has no ring
// row), and its bullet lives 20 frames.
#include "effects/enemy/koudan1.h"

#include "battle/fx/event_ring.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/koudan2.h"
#include "effects/frame/fx_frame.h"

// Supplies a set, a cursor and a timeline of its own to the shared koudan pieces, which find them
// through koudan1_kit. For each target the timeline fires one bullet, scatters motionless sparks
// about the impact, and queues the hit together with the flash.
render_object *koudan1_set;

namespace {

constexpr int16_t MAIN_LIFE = 40, HIT_FRAME = 20, SPARK_FIRST = 19, SPARK_LAST = 27;

void *koudan1_cursor;
// The kit holds the address of the set handle and not its value, so it can be built before the
// module is loaded and sees whatever the loader stores later.
koudan_kit koudan1_kit = {&koudan1_set, &koudan1_cursor, 15, 20, {}, {}, {}, {}};

void fx_koudan1_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const blast_timeline &d = slot_data<blast_timeline>(s);
    const int16_t f = s.word1;
    if (f == 0) koudan_bullet(&koudan1_kit, d.start, d.point);
    // Nine frames with one spark of each kind make 27 for a target, starting one frame before the
    // hit.
    if (f >= SPARK_FIRST && f <= SPARK_LAST)
        for (int16_t kind = 0; kind < 3; kind++)
            koudan_spark(&koudan1_kit, blast_scatter(d.point, 800), {0, 0, 0, 0}, kind);
    if (f == HIT_FRAME) {
        queue_hit_event(d.target);
        koudan_flash(&koudan1_kit, d.point);
        fx_actor_sound(KOUDAN_FLASH_SOUND, d.target, KOUDAN_PAN);
    }
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_koudan1_launch(int16_t target, int16_t actor) {
    koudan_launch(fx_koudan1_main, target, actor);
}

void begin_fx_koudan1(uint16_t targets, int32_t actor) {
    koudan_begin(&koudan1_kit, load_fx_koudan1, fx_koudan1_launch, targets, actor);
}

} // namespace

void load_fx_koudan1(void) {
    fx_load_module(&koudan1_set, "SPECIAL/KOUDAN1");
}

int32_t start_fx_koudan1(uint16_t targets, int32_t actor) {
    begin_fx_koudan1(targets, actor);
    return 0;
}
