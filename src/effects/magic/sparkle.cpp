// Item uses that need no files: sparkles of the battle's common effect texture scattered
// over each target's joints, two a frame, then the hit; and one item whose sparkles fall
// around the target from above. The members differ only in sound, task and colour.
#include "effects/magic/sparkle.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "host/host_rand.h"

namespace {

// The common effect texture the sparkle rows live in.
constexpr int32_t SPARKLE_TEXTURE = 1;
constexpr int16_t MODE_WORD = 58;
// Five or more targets are taken one every 10 frames.
constexpr int32_t STAGGER_FROM = 5;
constexpr int16_t STAGGER = 10;
constexpr int16_t SPARKLE_PUSH = -500;
// Row 128 holds an animation of eight cells; the others show the first cell again.
constexpr uint8_t SHORT_ROW = 128;
constexpr uint8_t CELL_U[9] = {0, 32, 64, 96, 128, 160, 192, 224, 0};

enum sparkle_kind : uint8_t {
    STEADY, // the member's row and palette, 30 frames
    MIXED,  // a row and a palette of five at random per sparkle, 30 frames
    SHORT,  // row 32 or 128 at random, a masked jitter, 16 frames
};

struct sparkle_member {
    int32_t sound;
    sparkle_kind kind;
    uint8_t row;
    uint16_t palette;
    uint8_t always_at_once; // every target in the first frame, however many
};

// These values index MEMBER, so both lists must keep the same order.
enum member_id {
    ITEM0,
    MAGIC1,
    ITEM1,
    ITEM3,
    ITEM4,
    ITEM5,
    ITEM7,
    ITEM8,
    SPARE1,
    SPARE2,
    MEMBERS,
};

constexpr sparkle_member MEMBER[MEMBERS] = {
    {6, STEADY, 0, 0x7807, 0},    {8, STEADY, 64, 0x7947, 0},  {7, STEADY, 32, 0x7847, 0},
    {31, STEADY, 0, 0x7a47, 0},   {31, STEADY, 32, 0x7907, 0}, {69, MIXED, 0, 0x7807, 0},
    {382, STEADY, 32, 0x78c7, 0}, {92, SHORT, 32, 0x7887, 0},  {91, STEADY, 96, 0x7887, 0},
    {358, STEADY, 0, 0x7a07, 1},
};
constexpr uint16_t MIXED_PALETTES[5] = {0x7807, 0x7847, 0x7947, 0x7887, 0x78c7};

// One target's emitter: joint is the last joint used, and the row and palette are defaults that
// MIXED and SHORT replace for each sparkle.
struct sparkle_task_data {
    int16_t target;
    int16_t joint;
    uint8_t row;
    uint8_t kind;
    uint16_t palette;
    int16_t mode;
};

// Everything a sparkle needs is copied here, since its emitter may end while it is still being
// drawn.
struct sparkle_draw_data {
    psx_svector point;
    uint8_t row;
    uint16_t palette;
    int16_t scale;
    int16_t mode;
};

struct fall_main_data {
    psx_svector position;
};

struct fall_sparkle_data {
    psx_svector position;
    int16_t speed;
    int16_t scale;
};

// Filled by every sparkle before it draws.
effect_cell_draw sparkle_cell = {-16, -16, 0, 0, 31, 31, 128, 128, 128, MODE_WORD, 0, nullptr};
// Shared by the falling sparkles, which rewrite just the batch, colour and u; row 0 and the
// palette stay as set here.
effect_cell_draw fall_cell = {-16, -16, 0, 0, 31, 31, 128, 128, 128, MODE_WORD, 0x7947, nullptr};
void *sparkle_cursor;

// A missing actor counts as 0 joints, which is why add_sparkle takes its remainder through
// fx_safe_mod.
int32_t joint_count(int32_t actor) {
    const fx_actor *a = fx_actor_of(actor);
    return a ? a->joint_count : 0;
}

// Shows one cell a frame at a fixed point. The frame count passed at the end is 8 for the
// eight-cell row and 9 for the others, whose ninth cell is the first again.
void fx_sparkle(int32_t) {
    task_slot &s = fx_running_slot();
    const sparkle_draw_data &d = slot_data<sparkle_draw_data>(s);
    // Held at the last entry so that a later frame cannot read past the table.
    sparkle_cell.u = CELL_U[s.word1 < 9 ? s.word1 : 8];
    sparkle_cell.v = d.row;
    sparkle_cell.page = d.mode;
    sparkle_cell.palette = int16_t(d.palette);
    sparkle_cell.batch = fx_world.common_texture(SPARKLE_TEXTURE);
    effect_matrix_at(&d.point, d.scale, SPARKLE_PUSH);
    sparkle_cursor = draw_common_sprite(&sparkle_cell, nullptr, 12, sparkle_cursor);
    fx_draw_advance(s, d.row == SHORT_ROW ? 8 : 9);
}

// One sparkle at the next joint, jittered on each axis.
void add_sparkle(sparkle_task_data &t) {
    // Steps 1 to 4 joints on and wraps round: with 23 joints, joint 20 and a step of 4 lead to
    // joint 1.
    const int32_t step = 1 + (host_rand() & 3);
    t.joint = int16_t(fx_safe_mod(t.joint + step, joint_count(t.target)));
    psx_svector point;
    actor_joint_position(t.target, t.joint, &point);
    const bool masked = t.kind == SHORT;
    // The remainder gives -250 to 249. The mask keeps just the bits of 500, giving -250 to 250 in
    // uneven steps: a random 15 leaves 4, so -246.
    const int16_t jx = int16_t(masked ? (host_rand() & 500) - 250 : host_rand() % 500 - 250);
    const int16_t jy = int16_t(masked ? (host_rand() & 500) - 250 : host_rand() % 500 - 250);
    const int16_t jz = int16_t(masked ? (host_rand() & 500) - 250 : host_rand() % 500 - 250);
    // From 1.0 to just under 2.0, with 4096 as 1.0.
    const int16_t scale = int16_t(4096 + (host_rand() & 4095));
    uint8_t row = t.row;
    uint16_t palette = t.palette;
    if (t.kind == MIXED) {
        // Gives row 0, 32 or 64.
        row = uint8_t(host_rand() % 3 * 32);
        palette = MIXED_PALETTES[host_rand() % 5];
    } else if (t.kind == SHORT) {
        // Gives row 32 or 128; the latter is SHORT_ROW, which fx_sparkle runs one frame shorter.
        row = uint8_t(32 + 96 * (host_rand() & 1));
        palette = 0x7887;
    }
    // The random numbers are all drawn by now, so a missing slot loses the sparkle without
    // shifting the sequence for later ones.
    if (sparkle_draw_data *d = fx_add<sparkle_draw_data>(fx_sparkle)) {
        d->point = {int16_t(point.x + jx), int16_t(point.y + jy), int16_t(point.z + jz), 0};
        d->row = row;
        d->palette = palette;
        d->scale = scale;
        d->mode = t.mode;
    }
}

// Adds two sparkles a frame, 60 over 30 frames or 32 over 16. The hit is queued right after the
// last pair, so those sparkles are still on show when it goes out.
void fx_sparkle_task(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    sparkle_task_data &t = slot_data<sparkle_task_data>(s);
    add_sparkle(t);
    add_sparkle(t);
    s.word1++;
    if (s.word1 >= (t.kind == SHORT ? 16 : 30)) {
        queue_hit_event(t.target);
        fx_end(s);
    }
}

// The timed callback receives just two numbers, so the member is carried as a template argument.
// Joint starts at 0, and the first sparkle already steps on from it.
template <int M> void sparkle_on_target(int16_t target, int16_t) {
    if (sparkle_task_data *t = fx_add<sparkle_task_data>(fx_sparkle_task)) {
        *t = {target, 0, MEMBER[M].row, MEMBER[M].kind, MEMBER[M].palette, MODE_WORD};
    }
}

template <int M> int32_t start_sparkle(uint16_t targets, int32_t actor) {
    if (!fx_has_targets(targets)) return 0;
    // Four targets start together; with five, the last starts 40 frames after the first, unless
    // the member is marked always_at_once.
    const bool stagger = !MEMBER[M].always_at_once && count_targets(targets) >= STAGGER_FROM;
    for_each_target_timed(targets, int16_t(actor), stagger ? STAGGER : 0, sparkle_on_target<M>);
    fx_opening_sound(targets, MEMBER[M].sound);
    return 0;
}

// Falls 100 a frame until it passes the floor at y = 0. From -2100 it stands exactly at 0 after 21
// moves and ends on the 22nd; from -2001 it ends on the 21st.
void fx_fall_sparkle(int32_t) {
    task_slot &s = fx_running_slot();
    fall_sparkle_data &d = slot_data<fall_sparkle_data>(s);
    const int32_t c = s.word1;
    fall_cell.batch = fx_world.common_texture(SPARKLE_TEXTURE);
    // Fades in from black over five frames: 0, 25, 51, 76, 102, then 128.
    fall_cell.r = fall_cell.g = fall_cell.b = uint8_t(c < 5 ? c * 128 / 5 : 128);
    effect_matrix_at(&d.position, d.scale, 0);
    // The start cell rides in word 0 until the sparkle ends; the eight cells repeat.
    fall_cell.u = uint8_t((s.word0 + c) * 32);
    sparkle_cursor = draw_common_sprite(&fall_cell, nullptr, 12, sparkle_cursor);
    // The sparkle is drawn before this return, so a pause freezes it in view.
    if (fx_paused()) return;
    s.word1++;
    d.position.y = int16_t(d.position.y + d.speed);
    if (d.position.y > 0) fx_end(s);
}

// Adds three sparkles a frame for 30 frames, 90 in all, then queues the hit; sparkles already
// falling finish on their own.
void fx_fall_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const fall_main_data &m = slot_data<fall_main_data>(s);
    if (s.word1 == 30) {
        queue_hit_event(s.word0);
        fx_end(s);
        return;
    }
    for (int i = 0; i < 3; i++) {
        // A random direction and a distance below 1000 give a point in a disc round the target. As
        // the distance is uniform, sparkles gather more thickly near the middle.
        const int32_t a = host_rand() & 4095;
        const int32_t r = host_rand() % 1000;
        const int16_t x = int16_t(m.position.x + (r * psx_rsin(a) >> 12));
        const int16_t z = int16_t(m.position.z + (r * psx_rcos(a) >> 12));
        // Height is measured from the floor and not from the target's joint: -2100 to -2001,
        // whatever the target's size.
        const int16_t y = int16_t(host_rand() % 100 - 2100);
        const int16_t cell = int16_t(host_rand() & 7);
        if (task_slot *f = fx_add_task(fx_fall_sparkle)) {
            // The starting cell, 0 to 7, so that sparkles falling together do not show the same
            // cell.
            f->word0 = cell;
            slot_data<fall_sparkle_data>(*f) = {{x, y, z, 0}, 100, 4096};
        }
    }
    s.word1++;
}

// The joint's position is read once, here, so the shower stays round that point even if the target
// moves. word0 keeps the target for the hit.
void fx_fall_on_target(int16_t target, int16_t) {
    if (task_slot *s = fx_add_task(fx_fall_main)) {
        s->word0 = target;
        actor_joint_position(target, fx_world.actor_joint(target, 0),
                             &slot_data<fall_main_data>(*s).position);
    }
}

} // namespace

// This and the functions below give the template's instances plain names that other files can
// call; the member is the one difference between them.
int32_t start_fx_sparkle_item0(uint16_t targets, int32_t actor) {
    return start_sparkle<ITEM0>(targets, actor);
}
int32_t start_fx_sparkle_magic1(uint16_t targets, int32_t actor) {
    return start_sparkle<MAGIC1>(targets, actor);
}
int32_t start_fx_sparkle_item1(uint16_t targets, int32_t actor) {
    return start_sparkle<ITEM1>(targets, actor);
}
int32_t start_fx_sparkle_item3(uint16_t targets, int32_t actor) {
    return start_sparkle<ITEM3>(targets, actor);
}
int32_t start_fx_sparkle_item4(uint16_t targets, int32_t actor) {
    return start_sparkle<ITEM4>(targets, actor);
}
int32_t start_fx_sparkle_item5(uint16_t targets, int32_t actor) {
    return start_sparkle<ITEM5>(targets, actor);
}
int32_t start_fx_sparkle_item7(uint16_t targets, int32_t actor) {
    return start_sparkle<ITEM7>(targets, actor);
}
int32_t start_fx_sparkle_item8(uint16_t targets, int32_t actor) {
    return start_sparkle<ITEM8>(targets, actor);
}
int32_t start_fx_sparkle_spare1(uint16_t targets, int32_t actor) {
    return start_sparkle<SPARE1>(targets, actor);
}
int32_t start_fx_sparkle_spare2(uint16_t targets, int32_t actor) {
    return start_sparkle<SPARE2>(targets, actor);
}

void begin_fx_fall_item14(uint16_t targets, int32_t actor) {
    // A delay of 0 starts the shower on every target together, however many there are.
    for_each_target_timed(targets, int16_t(actor), 0, fx_fall_on_target);
    fx_opening_sound(targets, 286);
}

int32_t start_fx_fall_item14(uint16_t targets, int32_t actor) {
    if (fx_has_targets(targets)) begin_fx_fall_item14(targets, actor);
    return 0;
}
