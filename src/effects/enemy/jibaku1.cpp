/*
 * Runs one timeline per target. It queues that target's hit in its first frame and adds one blast
 * sprite a frame, scattered about the attacker's stored point, for its first ten. Each blast is a
 * task of its own with its own position and frame count, and they all draw through one shared set,
 * sprite record and cursor.
 */
#include "effects/enemy/jibaku1.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"

render_object *jibaku1_set;

namespace {

constexpr int32_t OPENING_SOUND = 124;
constexpr int16_t MAIN_LIFE = 20, BLAST_LAST = 9;
constexpr int32_t BLAST_SCALE = 8192, BLAST_SPREAD = 500;

void *jibaku1_cursor;
effect_sprite_draw blast_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct blast_data {
    psx_svector position; // words 2-5
};

void fx_jibaku1_blast(int32_t) {
    task_slot &s = fx_running_slot();
    const blast_data &d = slot_data<blast_data>(s);
    effect_matrix_at(&d.position, BLAST_SCALE, 0);
    const spt_record *table =
        limit_draw_sprite(&blast_sprite, jibaku1_set, 0, s.word1, &jibaku1_cursor);
    fx_sprite_advance(s, table);
}

// The attacker's hit joint in the start point; the hit is the timeline's first act.
void fx_jibaku1_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const blast_timeline &d = slot_data<blast_timeline>(s);
    if (s.word1 == 0) queue_hit_event(d.target);
    // The bound is inclusive, so counts 0 to 9 give ten blasts; one that gets no slot is skipped
    // and the timeline goes on.
    if (s.word1 <= BLAST_LAST)
        if (blast_data *p = fx_add<blast_data>(fx_jibaku1_blast))
            p->position = blast_scatter(d.start, BLAST_SPREAD);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_jibaku1_launch(int16_t target, int16_t actor) {
    // The joint is read once, at launch, so later blasts keep to that spot even if the attacker
    // moves.
    if (blast_timeline *d = blast_add_timeline(fx_jibaku1_main, target, actor))
        limit_hit_point(actor, &d->start);
}

} // namespace

void load_fx_jibaku1(void) {
    fx_load_module(&jibaku1_set, "SPECIAL/JIBAKU1");
}

int32_t start_fx_jibaku1(uint16_t targets, int32_t actor) {
    load_fx_jibaku1();
    // With no targets neither a timeline nor the sound starts, though the module is loaded by
    // then.
    if (!fx_has_targets(targets)) return 0;
    limit_for_each_target(targets, int16_t(actor), 4, fx_jibaku1_launch);
    fx_actor_sound(OPENING_SOUND, actor, 0);
    return 0;
}
