// Every strike starts in the timeline's frame 15, so all bolts leave together; each
// target is struck in its strike's frame 8. The glow and ring cells are drawn from row 2's
// texture; trails and glows behind the camera are skipped, ring cells drawn in any case.
#include "effects/enemy/dengeki.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"

render_object *dengeki_set;

namespace {

constexpr int32_t CHARGE_SOUND = 319, BOLT_SOUND = 80, GLOW_SOUND = 75;
constexpr int16_t MAIN_LIFE = 16, STRIKE_FRAME = 15, STRIKE_LIFE = 9, HIT_FRAME = 8;
constexpr int16_t BOLT_STEPS = 8, TRAIL_LIFE = 5;
constexpr int32_t SOURCE_JOINT = 8;
constexpr int32_t TRAIL_ROW = 0, FLICKER_ROW = 1, CELL_ROW = 2;
constexpr int32_t RING_CELLS = 16, RING_RADIUS = 500;
constexpr int32_t ONE_SOUND = ' ';

void *dengeki_cursor;
// These records and the cursor are shared by all strikes running at once, so a task whose grey
// changes writes it right before its own draw.
effect_sprite_draw trail_sprite, flicker_sprite;
effect_cell_draw glow_cell, ring_cell;

// Words 2 the mask or the target, 3 the acting actor.
struct actor_data {
    int16_t who;   // word 2
    int16_t actor; // word 3
};
// Words 4-6 a position (or a ring's centre), 8-10 a step (or a ring's angles), 12 the push.
struct piece_data {
    int16_t pad[2];       // words 2-3
    psx_svector position; // words 4-7
    psx_svector step;     // words 8-11
    int16_t push;         // word 12
};

// A full pool just drops the piece. That costs a picture and no damage, since the hit is queued by
// the strike itself.
void add_piece(task_routine routine, const psx_svector &at, const psx_svector &step, int16_t push) {
    if (piece_data *p = fx_add<piece_data>(routine)) {
        p->position = at;
        p->step = step;
        p->push = push;
    }
}

// The actor's size negated, so a size of 300 gives -300; 0 when the battle supplies no size
// function.
int16_t push_of(int32_t actor) {
    return int16_t(-(fx_world.actor_size ? fx_world.actor_size(actor) : 0));
}

void sound_at(const psx_svector &at, int32_t id) {
    play_effect_sound(ONE_SOUND, pan_of_point(&at), id);
}

// Draws only when the sprite's point lies in front of the camera.
void fx_dengeki_trail(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const psx_matrix *m = effect_matrix_at(&d.position, 3328, 0);
    // Only the draw depends on the depth; the advance below runs either way, so a trail behind the
    // camera still ends on time.
    if (m->t[2] > 0)
        limit_draw_sprite(&trail_sprite, dengeki_set, TRAIL_ROW, s.word1, &dengeki_cursor);
    fx_draw_advance(s, TRAIL_LIFE);
}

// The bolt draws nothing itself: each frame it moves one step and leaves a trail sprite there. It
// moves first, so the first trail lies one step out from the attacker and the eighth at the
// target.
void fx_dengeki_bolt(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    d.position = {int16_t(d.position.x + d.step.x), int16_t(d.position.y + d.step.y),
                  int16_t(d.position.z + d.step.z), 0};
    add_piece(fx_dengeki_trail, d.position, {0, 0, 0, 0}, 0);
    if (++s.word1 >= BOLT_STEPS) fx_end(s);
}

// The ramp's grey for this frame, or the end of the task (nothing drawn).
int32_t ramp_or_end(task_slot &s, int32_t rise, int32_t fall_start, int32_t last) {
    // A negative grey means the slot has been ended here, so callers must return without drawing
    // or counting.
    const int32_t c = dengeki_ramp(s.word1, rise, fall_start, last);
    if (c < 0) fx_end(s);
    return c;
}

// Counting stops in a pause while the callers go on drawing, so the picture freezes instead of
// vanishing.
void count(task_slot &s) {
    if (!fx_paused()) s.word1++;
}

void set_grey(effect_cell_draw &cell, int32_t c) {
    cell.r = cell.g = cell.b = uint8_t(c);
}

// Shrinking from 3.0 toward 0.1 while it brightens.
void fx_dengeki_glow(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    // The fall would start at 40, past the last frame 39, so the glow reaches 128 at frame 20,
    // holds it and goes out without fading.
    const int32_t c = ramp_or_end(s, 20, 40, 39);
    if (c < 0) return;
    // 4096 is a scale of 1.0: frame 0 gives 12288, frame 20 gives 6144 and frame 39 gives 12288 -
    // 11980 = 308.
    const psx_matrix *m = effect_matrix_at(&d.position, 12288 - 12288 * s.word1 / 40, d.push);
    set_grey(glow_cell, c);
    glow_cell.batch = render_object_get_batch(CELL_ROW, dengeki_set);
    if (m->t[2] > 0) dengeki_cursor = draw_common_sprite(&glow_cell, nullptr, 12, dengeki_cursor);
    count(s);
}

// Sixteen cells on a circle of 500 about the centre, tumbling about all three axes.
void fx_dengeki_ring(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    const int32_t c = ramp_or_end(s, 5, 20, 24);
    if (c < 0) return;
    set_grey(ring_cell, c);
    ring_cell.batch = render_object_get_batch(CELL_ROW, dengeki_set);
    psx_matrix turn{};
    // For a ring the step words hold its three angles and not a movement.
    psx_rot_matrix_yxz(&d.step, &turn);
    // Sixteen steps of 256 make the full turn of 4096. Cell 0 lies at (0, 500) and cell 4, at
    // angle 1024, at (500, 0).
    for (int32_t i = 0; i < RING_CELLS; i++) {
        const psx_svector flat = {int16_t(psx_rsin(256 * i) * RING_RADIUS >> 12),
                                  int16_t(psx_rcos(256 * i) * RING_RADIUS >> 12), 0, 0};
        psx_svector p{};
        psx_apply_matrix_sv(&turn, &flat, &p);
        // The centre is added after the rotation, so the ring tumbles about its own middle and not
        // about the world's origin.
        p = {int16_t(p.x + d.position.x), int16_t(p.y + d.position.y), int16_t(p.z + d.position.z),
             0};
        effect_matrix_at(&p, 1536, d.push);
        dengeki_cursor = draw_common_sprite(&ring_cell, nullptr, 12, dengeki_cursor);
    }
    if (fx_paused()) return;
    // Over the ring's 25 frames this adds 2000 to the x and z angles, just under half a turn, so
    // the words cannot overflow.
    d.step = {int16_t(d.step.x + 80), int16_t(d.step.y + 64), int16_t(d.step.z + 80), 0};
    s.word1++;
}

// Shared by spark and charge. The sprite loops over 12 frames however long the task lives, and the
// frame is counted here, so callers must not count it again.
void draw_flicker(task_slot &s, int32_t scale, int32_t c) {
    const piece_data &d = slot_data<piece_data>(s);
    flicker_sprite.r = flicker_sprite.g = flicker_sprite.b = uint8_t(c);
    effect_matrix_at(&d.position, scale, d.push);
    limit_draw_sprite(&flicker_sprite, dengeki_set, FLICKER_ROW, s.word1 % 12, &dengeki_cursor);
    count(s);
}

void fx_dengeki_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = ramp_or_end(s, 5, 40, 44);
    if (c >= 0) draw_flicker(s, 8192, c);
}

void fx_dengeki_charge(int32_t) {
    task_slot &s = fx_running_slot();
    // Twenty frames in all: full grey from 5, fading from 15, the count at which the main timeline
    // sends the strikes off.
    const int32_t c = ramp_or_end(s, 5, 15, 19);
    if (c >= 0) draw_flicker(s, 4096, c);
}

void fx_dengeki_strike(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const actor_data &d = slot_data<actor_data>(s);
    const psx_svector from = skill_joint(d.actor, SOURCE_JOINT);
    // The bolt's path is fixed on this frame. The target's joint is read again at the hit, so glow
    // and rings appear where the target stands by then.
    if (s.word1 == 0) {
        const psx_svector h = skill_joint(d.who);
        // The division drops the remainder: a distance of 1003 gives steps of 125, and eight of
        // them end 3 short. Each axis can miss by at most 7.
        add_piece(fx_dengeki_bolt, from,
                  {int16_t((h.x - from.x) / BOLT_STEPS), int16_t((h.y - from.y) / BOLT_STEPS),
                   int16_t((h.z - from.z) / BOLT_STEPS), 0},
                  0);
        sound_at(from, BOLT_SOUND);
    }
    if (s.word1 == HIT_FRAME) {
        const psx_svector h = skill_joint(d.who);
        const int16_t push = push_of(d.who);
        add_piece(fx_dengeki_glow, h, {0, 0, 0, 0}, push);
        sound_at(h, GLOW_SOUND);
        add_piece(fx_dengeki_ring, h, {0, 0, 0, 0}, push);
        // The second ring starts a quarter turn about y from the first. Both turn at the same
        // rates, so without this offset they would coincide.
        add_piece(fx_dengeki_ring, h, {0, 1024, 0, 0}, push);
        add_piece(fx_dengeki_spark, h, {0, 0, 0, 0}, push);
        // The strike queues its hit once and ends on the same frame, whether or not the pieces
        // above found room.
        queue_hit_event(d.who);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_dengeki_launch(int16_t target, int16_t actor) {
    actor_data *d = fx_add<actor_data>(fx_dengeki_strike);
    // Without a slot there is no task to queue the hit later, so the target is struck now and the
    // damage is not lost.
    if (!d) {
        limit_strike_now(target);
        return;
    }
    *d = {target, actor};
}

void fx_dengeki_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const actor_data &d = slot_data<actor_data>(s);
    if (s.word1 == 0) {
        const psx_svector at = skill_joint(d.actor, SOURCE_JOINT);
        add_piece(fx_dengeki_charge, at, {0, 0, 0, 0}, push_of(d.actor));
        sound_at(at, CHARGE_SOUND);
    }
    if (s.word1 == STRIKE_FRAME) {
        // The target mask is kept in a signed word. The cast brings back 0x8000 from -32768, where
        // plain widening would set all the higher bits too.
        limit_for_each_target(uint16_t(d.who), d.actor, 0, fx_dengeki_launch);
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

// With rise 5, fall_start 15 and last 19, frame 2 gives 51, frames 5 to 14 give 128, frame 16
// gives 103 and frame 19 gives 26. The fall is fixed at 5 frames whatever last is: a last beyond
// fall_start + 5 would give negative greys, which callers take for the end.
int32_t dengeki_ramp(int32_t n, int32_t rise, int32_t fall_start, int32_t last) {
    if (n < 0 || n > last) return -1;
    if (n < rise) return 128 * n / rise;
    if (n < fall_start) return 128;
    return (128 * (fall_start - n)) / 5 + 128;
}

void load_fx_dengeki(void) {
    fx_load_module(&dengeki_set, "SPECIAL/DENGEKI");
}

int32_t start_fx_dengeki(uint16_t targets, int32_t actor) {
    load_fx_dengeki();
    // The draw records are set up before the main task is added, since the pieces it leads to draw
    // from them and change their greys.
    trail_sprite = flicker_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    glow_cell = {-64, -64, 0, 64, 127, 127, 0, 0, 0, 0x002f, 0x78c8, nullptr};
    ring_cell = {-16, -16, 128, 64, 31, 31, 0, 0, 0, 0x002f, 0x7948, nullptr};
    actor_data *d = fx_add<actor_data>(fx_dengeki_main);
    // With no room for the timeline all targets are struck at once; the return value is 0 either
    // way.
    if (!d) {
        limit_strike_all(targets);
        return 0;
    }
    *d = {int16_t(targets), int16_t(actor)};
    return 0;
}
