/*
 * Throws up fountains of small sprites for several attacks that differ by a look table. A begin
 * function loads the sprite set, clears the kit and has a timeline task added, one per target or
 * one for the whole mask. In its first frame the timeline adds a spray task; from then on it runs
 * the tint, the shake and the hit, while the spray spawns, draws, moves and frees particles. Both
 * reach the kit through pointer[0] of their slot, and the timelines of one play share its tint,
 * source point and pool.
 */
#include "effects/enemy/magma.h"

#include <algorithm>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/limit/limit_kit.h"
#include "host/host_rand.h"

render_object *magma_set;

namespace {

constexpr int16_t SPAWN_FRAMES = 60, HIT_FRAME = 60, AGE_FREED = 16;
constexpr int32_t ROW = 0;

// Words 2-5 unused, 6 the target (FOUNTAIN_ALL for every target), 7 the shake's sum.
struct fountain_timeline {
    int16_t pad[4];
    int16_t target;
    int16_t moved;
};

// Owner 0 means a free particle, so target 0 has to become 1. Targets 0 to 9 give 1 to 10, clear
// of the 11 for the common spray.
int16_t owner_of(int16_t target) {
    return target == FOUNTAIN_ALL ? FOUNTAIN_ALL : int16_t(target + 1);
}

fountain_kit &kit_of(task_slot &s) {
    return *static_cast<fountain_kit *>(s.pointer[0]);
}

void spawn(fountain_kit &k, int16_t owner, int32_t f) {
    const fountain_look &l = *k.look;
    fountain_particle *p = fountain_take_particle(&k, owner);
    if (!p) return; // all 300 in use: nothing for it this frame
    const int32_t a = host_rand() % 4096, r = host_rand() % 200;
    const int32_t b = host_rand() % 4096, speed = host_rand() % l.speed;
    const int32_t grow = host_rand() % 4;
    p->position = {int16_t(k.source.x + r * psx_rcos(a) / 4096), k.source.y,
                   int16_t(k.source.z + r * psx_rsin(a) / 4096), 0};
    // The y speed starts at -350 and weakens by 2 a frame, with a ripple of 0, 20, 0, -20 over
    // four frames: f = 1 gives -328, f = 3 gives -364.
    p->velocity = {int16_t(speed * psx_rcos(b) / 4096),
                   int16_t(20 * psx_rsin(f * 1024) / 4096 + 2 * f - 350),
                   int16_t(speed * psx_rsin(b) / 4096), 0};
    p->size = int16_t(512 * grow - l.shrink * f + l.size_base);
}

// The spray of one timeline draws and moves its own particles only: with several targets
// each fountain keeps its own pace.
void fountain_spray(int32_t) {
    task_slot &s = fx_running_slot();
    fountain_kit &k = kit_of(s);
    const int16_t owner = owner_of(slot_data<fountain_timeline>(s).target);
    const int32_t f = s.word1;
    for (const fountain_particle &p : k.particles) {
        if (p.in_use != owner) continue;
        const uint8_t grey = uint8_t(128 - 8 * p.age);
        k.pieces.record.r = k.pieces.record.g = k.pieces.record.b = grey;
        effect_matrix_at(&p.position, p.size, 0);
        piece_sprite(k.pieces, ROW, 0, FX_EFFECT_POOL);
    }
    if (fx_paused()) return;
    // 13 particles in frame 0, thinning to 1 in each of frames 56 to 59.
    if (f < SPAWN_FRAMES)
        for (int32_t i = 0, n = (SPAWN_FRAMES - f) / 5 + 1; i < n; i++)
            spawn(k, owner, f);
    int32_t live = 0;
    for (fountain_particle &p : k.particles) {
        if (p.in_use != owner) continue;
        live++;
        const int16_t was = p.velocity.y;
        piece_move(p.position, p.velocity);
        p.velocity.y = int16_t(p.velocity.y + 20);
        // Age starts counting when the y speed crosses zero. A particle launched at -350 gains 20
        // a move, turns in its 18th and is freed in its 33rd; the last grey drawn is 128 - 8 * 15
        // = 8, so the fade does not drop below zero.
        if (p.age == 0) {
            if (was < 0 && p.velocity.y >= 0) p.age = 1;
        } else if (++p.age >= AGE_FREED) {
            p.in_use = 0;
        }
    }
    s.word1++;
    if (s.word1 > SPAWN_FRAMES && live == 0) fx_end(s);
}

void fountain_main(int32_t) {
    task_slot &s = fx_running_slot();
    fountain_kit &k = kit_of(s);
    const fountain_look &l = *k.look;
    fountain_timeline &d = slot_data<fountain_timeline>(s);
    // Stands before the hold test, so the tint stays on the screen while the timeline is held.
    fountain_fill(l, k.tint);
    if (fx_timeline_held()) return;
    const int32_t n = s.word1;
    if (n == 0) {
        if (task_slot *spray = fx_add_task(fountain_spray)) {
            spray->pointer[0] = &k;
            slot_data<fountain_timeline>(*spray).target = d.target;
        }
    }
    k.tint = fountain_tint_step(l, k.tint, n);
    if (n == HIT_FRAME) {
        if (d.target == FOUNTAIN_ALL)
            limit_strike_all(k.mask);
        else
            queue_hit_event(d.target);
    }
    if (l.shake) shake_step(d.moved, n, l.shake);
    if (++s.word1 >= l.life) {
        shake_settle(d.moved);
        fx_end(s);
    }
}

bool add_timeline(fountain_kit *k, int16_t target) {
    task_slot *s = fx_add_task(fountain_main);
    if (!s) return false;
    s->pointer[0] = k;
    slot_data<fountain_timeline>(*s).target = target;
    return true;
}

void reset(fountain_kit *k, uint16_t mask) {
    // Each play starts from no tint: one step's residue a timeline would build up.
    k->tint = 0;
    k->mask = mask;
    k->cursor = nullptr;
    // pieces keeps a pointer to the kit's own cursor, so a kit must not be copied or moved while
    // in use.
    k->pieces = {k->set, &k->cursor};
    piece_kit_reset(&k->pieces);
    for (fountain_particle &p : k->particles)
        p.in_use = 0;
}

constexpr fountain_look MAGMA = {"SPECIAL/MAGMA", 1, 0, 0, 4, 65, 80, 32, 100, 3072, 30, 357, 9};

} // namespace

// Size, position and velocity still hold the last user's values, so the caller has to set them.
// The owner must not be 0, or the particle would count as free.
fountain_particle *fountain_take_particle(fountain_kit *k, int16_t owner) {
    for (fountain_particle &p : k->particles)
        if (!p.in_use) {
            p.in_use = owner;
            p.age = 0;
            return &p;
        }
    return nullptr;
}

void fountain_fill(const fountain_look &look, int32_t level) {
    if (!look.red && !look.green && !look.blue) return;
    const uint8_t t = uint8_t(std::clamp(level, 0, 255));
    fill_screen_colour(look.red ? t : 0, look.green ? t : 0, look.blue ? t : 0);
}

// For MAGMA 16 steps of 4 raise the level to 64, it holds until frame 65, and the 15 steps down
// leave 4, which reset clears before the next play.
int16_t fountain_tint_step(const fountain_look &look, int16_t tint, int32_t n) {
    if (n < 16) return int16_t(tint + look.tint_step);
    if (n >= look.fall_from && n < look.life) return int16_t(tint - look.tint_step);
    return tint;
}

void fountain_serve(fountain_kit *k, int16_t target, int16_t actor) {
    // The timeline carries the hit: without it the target is struck at once.
    if (!add_timeline(k, target)) limit_strike_now(target);
    k->source = blast_joint_slot(actor, k->look->joint_slot);
}

void fountain_begin(fountain_kit *k, target_callback serve, uint16_t mask, int32_t actor) {
    fx_load_module(k->set, k->look->folder);
    reset(k, mask);
    limit_for_each_target(mask, int16_t(actor), 4, serve);
    fx_actor_sound(k->look->sound, actor, 64);
}

void fountain_begin_all(fountain_kit *k, uint16_t mask, int32_t actor) {
    reset(k, mask);
    fx_load_module(k->set, k->look->folder);
    fx_actor_sound(k->look->sound, actor, 64);
    k->source = blast_joint_slot(actor, k->look->joint_slot);
    if (!add_timeline(k, FOUNTAIN_ALL)) limit_strike_all(mask);
}

fountain_kit magma_kit = {.look = &MAGMA, .set = &magma_set};

void load_fx_magma(void) {
    fx_load_module(&magma_set, MAGMA.folder);
}

void fx_magma_target(int16_t target, int16_t actor) {
    fountain_serve(&magma_kit, target, actor);
}

int32_t start_fx_magma(uint16_t targets, int32_t actor) {
    fountain_begin(&magma_kit, fx_magma_target, targets, actor);
    return 0;
}
