/*
 * Drops a rock on each target and breaks it up in stages. Each stage is a task that draws its
 * piece, moves it and, when its moves run out, adds the tasks of the next stage. One timeline per
 * target starts the rock, the hit sprites, the hit event and the two jolts by frame number; after
 * that the pieces run on their own counters, handing their position down through raku_piece_data.
 * They draw from raku_set, so it must be loaded before they run.
 */
#include "effects/enemy/raku.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *raku_set;

namespace {

constexpr int32_t OPENING_SOUND = 214;
constexpr int16_t MAIN_LIFE = 50, HIT_FRAME = 5, ROCK_MOVES = 5, HALF_MOVES = 10;
constexpr int16_t QUARTER_LIFE = 20, FRAGMENT_LIFE = 15, FRAGMENTS = 6, HITS = 5;
constexpr int32_t ROCK_ROW = 0, HIT_ROW = 7, SHADOW_ROW = 8, FRAGMENT_ROW = 9;
constexpr int32_t PIECE_SCALE = 6144, SHADOW_SCALE = 8192;
constexpr int16_t SHADOW_TOP = -2047; // higher pieces cast no shadow
constexpr int16_t SHAKE[6] = {30, -25, 20, -15, 10, -5};

const int16_t HALF_ROWS[2] = {1, 2};
const int16_t QUARTER_ROWS[4] = {3, 4, 5, 6};
const psx_svector SHADOW_TURN = {1024, 0, 0, 0}; // lying flat

void *raku_cursor;
// One record of each kind serves every piece of that kind, so table, batch, frame, model and fade
// are filled in again before each draw; a value left by one piece must not be relied on by the
// next.
effect_sprite_draw raku_fragment = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw raku_hit = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw raku_shadow = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw raku_rock_model = {nullptr, 0, 0, 128, 0, 0};
effect_model_draw raku_half_model = {nullptr, 0, 0, 128, 0, 0};
effect_model_draw raku_quarter_model = {nullptr, 0, 0, 128, 0, 0};
const psx_vector ROCK_SCALE = {PIECE_SCALE, PIECE_SCALE, PIECE_SCALE};
const psx_vector HALF_SCALE = ROCK_SCALE, QUARTER_SCALE = ROCK_SCALE;

// Point: the target's hit joint.
using raku_main_data = blast_timeline;
// Words 2-4 the position, 6-8 the velocity, 10 the row choice (a fragment's sprite
// frame), 11 the turn, 12 its speed.
struct raku_piece_data {
    psx_svector position;
    psx_svector velocity;
    int16_t choice;
    int16_t turn, spin;
};
// What a jolt has added to the focus so far.
struct raku_shake_data {
    int16_t moved;
};

void move(raku_piece_data &d) {
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
}

void draw_piece(effect_model_draw &record, int32_t row, const raku_piece_data &d,
                const psx_vector &scale, int16_t fade) {
    psx_matrix local{}, work{};
    const psx_svector angles = {0, 0, d.turn, 0};
    psx_rot_matrix_yxz(&angles, &local);
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.position.x;
    local.t[1] = d.position.y;
    local.t[2] = d.position.z;
    fx_local_current(&local, &work);
    record.model = render_object_get_model(row, raku_set);
    record.fade = fade;
    raku_cursor = draw_effect_model(&record, nullptr, 12, raku_cursor);
}

spt_record *draw_sprite(effect_sprite_draw &record, int32_t row, int32_t frame) {
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(row, raku_set));
    record.table = table;
    record.page_batch = render_object_get_batch(row, raku_set);
    record.frame = uint16_t(frame);
    raku_cursor = draw_effect_sprite(&record, nullptr, 12, raku_cursor);
    return table;
}

void fx_raku_fragment(int32_t) {
    task_slot &s = fx_running_slot();
    raku_piece_data &d = slot_data<raku_piece_data>(s);
    blast_view_turned_matrix(d.position, PIECE_SCALE, {0, 0, int16_t(256 * s.word1), 0});
    draw_sprite(raku_fragment, FRAGMENT_ROW, d.choice);
    // A pause stops the motion and the counter but not the drawing, so the piece stays on screen.
    // The rock, halves and quarters keep the same order.
    if (fx_paused()) return;
    d.velocity.y = int16_t(d.velocity.y + 40);
    move(d);
    // Bounces off the ground mirrored.
    if (d.position.y > 0) {
        d.position.y = int16_t(-d.position.y);
        d.velocity.y = int16_t(-d.velocity.y);
    }
    fx_draw_advance(s, FRAGMENT_LIFE);
}

// Throws the fragments out level in random directions, all with the same vertical speed. With b =
// 0 and dist = 150 the velocity is 150 along x and 0 along z.
void add_fragments(const psx_svector &at, int16_t vy) {
    for (int32_t i = 0; i < FRAGMENTS; i++) {
        const int32_t b = host_rand() & 4095;
        const int32_t dist = 100 + host_rand() % 100;
        const int16_t frame = int16_t(host_rand() & 15);
        if (raku_piece_data *p = fx_add<raku_piece_data>(fx_raku_fragment))
            *p = {at,
                  {int16_t(psx_rcos(b) * dist / 4096), vy, int16_t(psx_rsin(b) * dist / 4096), 0},
                  frame,
                  0,
                  0};
    }
}

// The quarter's shadow darkens as it comes down; none while it is high in the air.
void draw_shadow(const raku_piece_data &d, int32_t c) {
    if (d.position.y < SHADOW_TOP) return;
    // Up is negative, so the height is -y. At y = -100 this gives 128 - 6 = 122 and at the limit
    // of -2047 it gives 1. Much higher it would go below zero and wrap to a large value in the
    // byte below.
    const int32_t h = 128 - (-d.position.y / 16);
    blast_view_turned_matrix({d.position.x, 0, d.position.z, 0}, SHADOW_SCALE, SHADOW_TURN);
    // Reads the matrix that the line above has just made current, so the two must stay in this
    // order.
    if (psx_get_matrix()->t[2] <= 0) return; // behind the camera
    const uint8_t g = uint8_t(h * c / 8);
    raku_shadow.r = raku_shadow.g = raku_shadow.b = g;
    draw_sprite(raku_shadow, SHADOW_ROW, 0);
}

void fx_raku_quarter(int32_t) {
    task_slot &s = fx_running_slot();
    raku_piece_data &d = slot_data<raku_piece_data>(s);
    const int32_t f = s.word1;
    // One fade value drives both piece and shadow: at c = 8 the piece gets 128, the value the rock
    // and halves are drawn with, and the shadow gets its full h.
    const int32_t c = blast_fade_out(f, QUARTER_LIFE);
    draw_piece(raku_quarter_model, QUARTER_ROWS[d.choice & 3], d, QUARTER_SCALE, int16_t(c * 16));
    draw_shadow(d, c);
    if (fx_paused()) return;
    d.velocity.y = int16_t(d.velocity.y + 80);
    move(d);
    // The quarter turns back 100 above the ground, without losing speed. Starting at y = -1900
    // with speed -40, its seventh move reaches 60 at speed 520, so it is put at -100 with speed
    // -520.
    if (d.position.y >= -99) {
        d.position.y = -100;
        d.velocity.y = int16_t(-d.velocity.y);
    }
    d.turn = int16_t(d.turn + d.spin);
    fx_draw_advance(s, QUARTER_LIFE);
}

void fx_raku_half(int32_t) {
    task_slot &s = fx_running_slot();
    raku_piece_data &d = slot_data<raku_piece_data>(s);
    draw_piece(raku_half_model, HALF_ROWS[d.choice & 1], d, HALF_SCALE, 128);
    if (fx_paused()) return;
    // The half rises throughout: from a start speed of -140 the ten moves run from -130 to -40,
    // 850 units in all, so it breaks up while still going up at 40.
    d.velocity.y = int16_t(d.velocity.y + 10);
    move(d);
    d.turn = int16_t(d.turn + d.spin);
    if (++s.word1 < HALF_MOVES) return;
    // The quarters are built from d after fx_end, so this relies on the ended slot's data staying
    // intact until the routine returns. fx_raku_rock does the same.
    fx_end(s);
    for (int32_t i = 0; i < 2; i++) {
        const int16_t vz = int16_t(host_rand() % 200 - 100);
        // Each quarter takes the half's sideways speed plus or minus 40: 50 gives 90 and 10, -50
        // gives -10 and -90. The choice leads to rows 3 and 4 for the first half and 5 and 6 for
        // the second. The turn carries on from the half's, so the break shows no jump.
        if (raku_piece_data *q = fx_add<raku_piece_data>(fx_raku_quarter))
            *q = {d.position,
                  {int16_t(d.velocity.x + 40 - 80 * i), d.velocity.y, vz, 0},
                  int16_t(i + 2 * (d.choice & 1)),
                  d.turn,
                  int16_t(100 - 200 * i)};
    }
    add_fragments(d.position, d.velocity.y);
}

void fx_raku_rock(int32_t) {
    task_slot &s = fx_running_slot();
    raku_piece_data &d = slot_data<raku_piece_data>(s);
    draw_piece(raku_rock_model, ROCK_ROW, d, ROCK_SCALE, 128);
    if (fx_paused()) return;
    // From -2000 at speed 100 the moves are 130, 160, 190, 220 and 250, so the rock breaks at
    // -1050, in the air. x and z are left alone.
    d.velocity.y = int16_t(d.velocity.y + 30);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    if (++s.word1 < ROCK_MOVES) return;
    fx_end(s);
    for (int32_t i = 0; i < 2; i++) {
        const int16_t vz = int16_t(host_rand() % 200 - 100);
        if (raku_piece_data *h = fx_add<raku_piece_data>(fx_raku_half))
            *h = {d.position,
                  {int16_t(50 - 100 * i), -140, vz, 0},
                  int16_t(i),
                  0,
                  int16_t(100 - 200 * i)};
    }
    add_fragments(d.position, -140);
}

void fx_raku_hit(int32_t) {
    task_slot &s = fx_running_slot();
    const raku_piece_data &d = slot_data<raku_piece_data>(s);
    effect_matrix_at(&d.position, PIECE_SCALE, 0);
    fx_sprite_advance(s, draw_sprite(raku_hit, HIT_ROW, s.word1));
}

void nudge_focus(int32_t dy) {
    if (camera_script_out.focus)
        camera_script_out.focus->y = int16_t(camera_script_out.focus->y + dy);
}

// +30, -25, +20, -15, +10, -5 on the focus height, then what is left of it taken back, so
// that the camera ends where it stood.
void fx_raku_shake(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    raku_shake_data &d = slot_data<raku_shake_data>(s);
    // Each jolt keeps its own sum and undoes only that, so the jolts of targets 4 frames apart can
    // overlap. The six steps add up to 15, which the seventh run takes back. This needs a slot
    // that starts with word1 and moved at zero.
    if (s.word1 < 6) {
        nudge_focus(SHAKE[s.word1]);
        d.moved = int16_t(d.moved + SHAKE[s.word1]);
        s.word1++;
        return;
    }
    nudge_focus(-d.moved);
    fx_end(s);
}

void fx_raku_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    raku_main_data &d = slot_data<raku_main_data>(s);
    const int32_t f = s.word1;
    const psx_svector &t = d.point;
    if (f == 0)
        if (raku_piece_data *r = fx_add<raku_piece_data>(fx_raku_rock))
            *r = {{t.x, -2000, t.z, 0}, {0, 100, 0, 0}, 0, 0, 0};
    if (f == 4)
        for (int32_t i = 0; i < HITS; i++) {
            // For a non-negative host_rand, the sprites lie up to 400 to either side in x and z
            // and 401 to 800 above the hit point.
            const int16_t x = int16_t(t.x + host_rand() % 800 - 400);
            const int16_t y = int16_t(t.y + host_rand() % 400 - 800);
            const int16_t z = int16_t(t.z + host_rand() % 800 - 400);
            if (raku_piece_data *h = fx_add<raku_piece_data>(fx_raku_hit))
                *h = {{x, y, z, 0}, {0, 0, 0, 0}, 0, 0, 0};
        }
    if (f == 5 || f == 20) fx_add_task(fx_raku_shake);
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_raku_target(int16_t target, int16_t actor) {
    // Without a free slot this target gets neither rock nor queued hit, since both come from the
    // timeline.
    raku_main_data *d = blast_add_timeline(fx_raku_main, target, actor);
    if (!d) return;
    limit_hit_point(target, &d->point);
}

void begin_fx_raku(uint16_t targets, int32_t actor) {
    load_fx_raku();
    limit_for_each_target(targets, int16_t(actor), 4, fx_raku_target);
    fx_actor_sound(OPENING_SOUND, actor, 0);
}

} // namespace

void load_fx_raku(void) {
    fx_load_module(&raku_set, "SPECIAL/RAKU");
}

int32_t start_fx_raku(uint16_t targets, int32_t actor) {
    begin_fx_raku(targets, actor);
    return 0;
}
