// The fire summon's fire and light: the falling ball and its sparks, the fire swirl, the
// rising balls, the flame columns, the spark burst, the rainbow ring, the flame stream,
// the light streaks and the flying balls.
#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/solka.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// The burst task moves these records in place, so they hold the state of one burst at a time and
// must be filled again before another one starts.
solka_spark_record solka_spark_records[SOLKA_SPARKS];

namespace {

constexpr int32_t COLUMN_SLOTS = 20, COLUMN_QUADS = 8, FLAT_QUAD_BYTES = 24;
// Each drawn quad of a column takes the next 24 bytes of the packet work buffer.
static_assert(COLUMN_QUADS * FLAT_QUAD_BYTES <= PSX_PRIM_BUFFER_SIZE);

// One byte for each place on the circle, set once a column has taken it. The spawner clears the
// array on its first frame, because the previous run leaves its places marked.
uint8_t column_slots[COLUMN_SLOTS];
// The direction of the last streak, in units of 4096 to a full turn. It carries over from one
// streak to the next so that neighbours in time can be kept apart.
int32_t streak_angle;

// One draw record serves every task of its kind: table, texture batch and frame are written again
// before each draw, so nothing of one task may be expected to survive in it. The rising balls and
// the burst also rewrite the colour each time.
effect_sprite_draw ball_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw rising_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw burst_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw flyer_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
// The model pointer is looked up at each draw and the task sets the fade just before it, so the
// initial null and zero here are not drawn with.
effect_model_draw swirl_record = {nullptr, 0x88, 0, 0, 0x20, 0};
effect_model_draw rainbow_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw flame1_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw flame2_record = {nullptr, 0xa8, 0, 0, 0x20, 0};

// Draws under whatever matrix is current, so the caller has to load its matrix first. The draw
// starts at the shared packet cursor and returns the new one, which must be stored for the next
// draw.
void draw_model(effect_model_draw &record, int32_t row) {
    record.model = render_object_get_model(row, solka_handle);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&record, nullptr, 0, effect_cursor_cell));
}

// The point is in the placement frame. The call replaces the current matrix, so a transform that
// needs another matrix has to be done before it.
void draw_sprite_at(effect_sprite_draw &record, int32_t row, const psx_svector &at, int32_t scale) {
    fx_solka_point_matrix(at, scale, 0);
    summon_draw_sprite(&record, row, solka_handle);
}

psx_svector point_of(const int16_t *p) {
    return {p[0], p[1], p[2], 0};
}

// Words 2-4 a point, 6-8 a second vector (angles or a fixed point), 10-11 two values.
struct point_data {
    int16_t point[3];
    int16_t pad;
    // Its use differs by task: the speed along y in other[1] for both kinds of ball, the angles of
    // a column, the roll of a streak in other[2], the speed of a flyer in other[2], or the fixed
    // flame's point for the stream.
    int16_t other[3];
    int16_t pad2;
    // For sparks, rising balls and flyers a is the sprite scale. A column keeps its half width in
    // a and its lean per frame in b; a streak keeps its half width in a and its turn per frame in
    // b.
    int16_t a, b;
};

// Only the point is written here. The result is null when no slot was free, so a caller that has
// more to store must test it first.
task_slot *add_at(task_routine routine, const psx_svector &at) {
    task_slot *s = fx_add_task(routine);
    if (s) {
        point_data &d = slot_data<point_data>(*s);
        d.point[0] = at.x, d.point[1] = at.y, d.point[2] = at.z;
    }
    return s;
}

// ---- the falling ball and its sparks

void fx_solka_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    // The spark's own counter picks the animation frame; its position stays where the ball dropped
    // it.
    spark_record.frame = uint16_t(s.word1);
    draw_sprite_at(spark_record, SOLKA_ROW_SPARK, point_of(d.point), d.a);
    // Without its table a spark has no frame count to end on.
    fx_sprite_advance(s, spark_record.table);
}

void fx_solka_ball(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    ball_record.frame = 0;
    draw_sprite_at(ball_record, SOLKA_ROW_BALL, point_of(d.point), 1024);
    if (fx_paused()) return;
    // Emits three sparks in every four frames by carrying a remainder in 256ths. With word1 at 0,
    // n is 192 and none is made; at 1, 2 and 3 it is 384, 320 and 256, one each; at 4 the cycle
    // starts again. Twenty frames give 15 sparks.
    for (int32_t n = ((192 * s.word1) & 255) + 192; n > 255; n -= 256) {
        psx_svector at;
        at.x = int16_t(d.point[0] + host_rand() % 400 - 200);
        at.y = int16_t(d.point[1] + host_rand() % 400 - 200);
        at.z = int16_t(d.point[2] + host_rand() % 400 - 200);
        at.pad = 0;
        if (task_slot *k = add_at(fx_solka_spark, at)) slot_data<point_data>(*k).a = 4096;
    }
    // The ball is drawn on 20 frames but moved on only 19, since the last frame ends the task
    // instead.
    if (++s.word1 < 20)
        d.point[1] = int16_t(d.point[1] + d.other[1]);
    else
        fx_end(s);
}

// ---- the fire swirl

void fx_solka_swirl(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int32_t c = s.word1;
    if (c >= 65) {
        fx_end(s);
        return;
    }
    // Grows from nothing to full size (4096) in 20 frames, then more slowly towards one and a
    // half: c = 10 gives 2048, c = 20 gives 4096 and the last frame, c = 64, gives 6098. The fade
    // starts at c = 20 and reaches 4005 on that last frame.
    const int32_t k = c < 20 ? 4096 * c / 20 : 2048 * (c - 20) / 45 + 4096;
    const int16_t fade = int16_t(c < 20 ? 0 : 4096 * (c - 20) / 45);
    swirl_record.fade = fade;
    const psx_vector scale = {k, k, k};
    // The two halves turn in opposite directions at 128 a frame, which is a full turn every 32
    // frames.
    const psx_svector turn = {0, int16_t(128 * c), 0, 0}, back = {0, int16_t(-128 * c), 0, 0};
    psx_matrix first, placed;
    psx_rot_matrix_yxz(&turn, &first);
    psx_scale_matrix(&first, &scale);
    first.t[0] = d.point[0], first.t[1] = d.point[1], first.t[2] = d.point[2];
    psx_comp_matrix(&solka_view_place, &first, &placed);
    summon_load_matrix(&placed);
    psx_set_far_color(0, 0, 0);
    draw_model(swirl_record, SOLKA_ROW_FIRE_1);
    psx_matrix second, turned;
    psx_rot_matrix_yxz(&back, &second);
    psx_scale_matrix(&second, &scale);
    // Only the rotation is multiplied here. Both halves stand on the same point, so the
    // translation already worked out for the first one is copied.
    psx_mul_matrix0(&solka_view_place, &second, &turned);
    turned.t[0] = placed.t[0], turned.t[1] = placed.t[1], turned.t[2] = placed.t[2];
    summon_load_matrix(&turned);
    draw_model(swirl_record, SOLKA_ROW_FIRE_2);
    if (!fx_paused()) s.word1++;
}

// ---- the rising balls

void fx_solka_rising_ball(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    const int32_t c = s.word1;
    if (c >= 15) {
        fx_end(s);
        return;
    }
    // Full brightness for ten frames, then down to near black in five: c = 12 gives 128 - 51 = 77
    // and c = 14 gives 26.
    const uint8_t grey = uint8_t(c < 10 ? 128 : 128 + (-128 * (c - 10)) / 5);
    rising_record.r = rising_record.g = rising_record.b = grey;
    rising_record.frame = 0;
    draw_sprite_at(rising_record, SOLKA_ROW_BALL, point_of(d.point), d.a);
    if (fx_paused()) return;
    s.word1++;
    // The step uses the old speed before it is damped to 3328/4096, about 0.81. A speed of -1000
    // moves the ball by 1000 first and is then -813, as the shift rounds down.
    d.point[1] = int16_t(d.point[1] + d.other[1]);
    d.other[1] = int16_t(d.other[1] * 3328 >> 12);
}

// ---- the flame columns

void fx_solka_column(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    const int32_t c = s.word1;
    if (c >= 45) {
        fx_end(s);
        return;
    }
    const bool held = fx_paused();
    const int32_t w = d.a;
    // h is half the drawn width. It opens over the first five frames and closes over the last
    // five: with w = 100, c = 2 gives 40, c = 42 gives 60 and c = 44 gives 20.
    int32_t h = w;
    if (c < 5) h = w * c / 5;
    // The lean changes before the drawing, ahead of the counter, so it needs its own test for the
    // pause. It is applied on ten frames (35 to 44), which with 16 to 31 a frame adds up to about
    // 14 to 27 degrees.
    if (c >= 35 && !held) d.other[0] = int16_t(d.other[0] - d.b);
    if (c >= 40) h = w + (-w * (c - 40)) / 5;
    const psx_svector angles = point_of(d.other);
    psx_matrix local, placed;
    psx_rot_matrix_yxz(&angles, &local);
    local.t[0] = d.point[0], local.t[1] = d.point[1], local.t[2] = d.point[2];
    psx_comp_matrix(&solka_view_place, &local, &placed);
    summon_load_matrix(&placed);
    psx_update_transform();
    uint8_t *b = psx_get_prim_buffer();
    // The column is a stack of eight quads, each 1000 high, reaching from its base to y = -8000;
    // negative y is up. Projecting them one by one means that a rejected quad leaves the others
    // standing.
    for (int32_t k = 0; k < COLUMN_QUADS; k++) {
        const int16_t top = int16_t(-1000 * (k + 1)), bottom = int16_t(-1000 * k);
        const psx_svector q[4] = {{int16_t(-h), top, 0, 0},
                                  {int16_t(h), top, 0, 0},
                                  {int16_t(-h), bottom, 0, 0},
                                  {int16_t(h), bottom, 0, 0}};
        int32_t screen = 0, flag = 0;
        psx_rot_trans_pers4(&q[0], &q[1], &q[2], &q[3], &screen, &flag);
        // A rejected quad is passed over before the packet pointer moves, so it takes no room in
        // the buffer.
        if (flag & 0x60000) continue;
        std::memset(b, 0, FLAT_QUAD_BYTES);
        // The top byte is the packet length, five words after this one, which makes the 24 bytes.
        // The coordinate words stay zero because the corners come from the projection just made,
        // so no other projection may come between it and the draw.
        put_le32(b, 0x05000000);
        b[4] = 128, b[5] = 128, b[6] = 64, b[7] = 0x2a;
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(b));
        b += FLAT_QUAD_BYTES;
    }
    effect_cursor_cell = b;
    if (!held) s.word1++;
}

// ---- the spark burst, the rainbow, the stream

void fx_solka_rainbow(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int32_t c = s.word1;
    if (c >= 15) {
        fx_end(s);
        return;
    }
    // Fades in over five frames, stays at 0 for five and fades out over five: c = 2 gives 2458, c
    // = 7 gives 0 and c = 12 gives 1638.
    rainbow_record.fade = int16_t(c < 5    ? 4096 + (-4096 * c) / 5
                                  : c < 10 ? 0
                                           : 4096 * (c - 10) / 5);
    // The ring widens from scale 2048 to 2764 on its last frame. The negative push brings it 1000
    // nearer to the eye.
    fx_solka_point_matrix(point_of(d.point), 768 * c / 15 + 2048, -1000);
    draw_model(rainbow_record, SOLKA_ROW_RAINBOW);
    if (!fx_paused()) s.word1++;
}

// Draws a scrolling row of four flame models and one fixed flame, all in a frame leaned by 128
// (11.25 degrees) about x, turned half round and rolling by 32 a frame.
void fx_solka_stream(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    const int32_t c = s.word1;
    if (c >= 65) {
        fx_end(s);
        return;
    }
    const bool held = fx_paused();
    flame1_record.fade = flame2_record.fade = int16_t(c < 50 ? 0 : 4096 * (c - 50) / 15);
    const psx_svector tilt = {-128, 0, 0, 0};
    psx_matrix lean, base;
    psx_rot_matrix_yxz(&tilt, &lean);
    lean.t[0] = lean.t[1] = lean.t[2] = 0;
    psx_comp_matrix(&solka_view_place, &lean, &base);
    const psx_svector turn = {0, 2048, int16_t(32 * c), 0};
    const psx_vector scale = {16384, 16384, 24576};
    psx_matrix stream, placed;
    psx_rot_matrix(&turn, &stream);
    stream.t[0] = d.point[0], stream.t[1] = d.point[1], stream.t[2] = d.point[2];
    psx_scale_matrix(&stream, &scale);
    psx_comp_matrix(&base, &stream, &placed);
    summon_load_matrix(&placed);
    // One model length in its own units. The z scale of 24576 is six times, so the copies stand 6
    // x 1536 = 9216 apart in the leaned frame.
    const psx_svector along = {0, 0, 1536, 0};
    psx_vector step;
    // This uses the rotation that is current, so it has to come after the matrix is loaded and
    // before the loop loads the next one.
    psx_apply_rot_matrix(&along, &step);
    psx_set_far_color(0, 0, 0);
    for (int32_t k = 0; k < 4; k++) {
        psx_matrix m = placed;
        m.t[0] += k * step.x, m.t[1] += k * step.y, m.t[2] += k * step.z;
        summon_load_matrix(&m);
        draw_model(flame1_record, SOLKA_ROW_FLAME_1);
    }
    // The second flame shares the roll, lean and scale of the row but stands on its own point and
    // does not scroll.
    psx_matrix fixed;
    psx_rot_matrix(&turn, &fixed);
    fixed.t[0] = d.other[0], fixed.t[1] = d.other[1], fixed.t[2] = d.other[2];
    psx_scale_matrix(&fixed, &scale);
    psx_comp_matrix(&base, &fixed, &placed);
    summon_load_matrix(&placed);
    draw_model(flame2_record, SOLKA_ROW_FLAME_2);
    // Held, the stream holds too: its scroll would otherwise run on through a pause.
    if (held) return;
    s.word1++;
    d.point[2] = int16_t(d.point[2] + 1000);
    // The wrap is exactly one copy spacing. The half turn makes the row run towards lower z, so a
    // start of 15500 becomes 6284, the place where the second copy stood, and the row appears to
    // flow on without a jump.
    if (d.point[2] > 14999) d.point[2] = int16_t(d.point[2] - 9216);
}

// ---- the light streaks and the flying balls

void fx_solka_streak(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    const int32_t c = s.word1;
    if (c >= 11) {
        fx_end(s);
        return;
    }
    const int32_t size = d.a;
    // Opens over five frames, is at full size at c = 5 and 6, then closes: for a size of 100, c =
    // 3 gives 60, c = 8 gives 60 and c = 10 gives 20.
    const int32_t k = c < 5 ? size * c / 5 : c == 5 ? size : size + (-size * (c - 6)) / 5;
    summon_load_matrix(&solka_view_place);
    const psx_svector at = point_of(d.point);
    int16_t screen[2] = {};
    int32_t p = 0, flag = 0;
    psx_rot_trans_pers(&at, screen, &p, &flag);
    int32_t ox = 0, oy = 0;
    psx_get_geom_offset(&ox, &oy);
    const psx_svector spin = {0, 0, d.other[2], 0};
    psx_matrix m;
    psx_rot_matrix_yxz(&spin, &m);
    // Rebuilds the projected point as a flat place facing the screen. At a depth of eight times
    // the projection distance, eight units make one pixel, so the tip lands on the same pixel and
    // the 3000 long streak covers 375 pixels, whatever the distance of the point.
    m.t[0] = (screen[0] - ox) * 8, m.t[1] = (screen[1] - oy) * 8;
    m.t[2] = 8 * psx_get_geom_screen();
    summon_load_matrix(&m);
    psx_update_transform();
    const psx_svector a = {int16_t(-k), -3000, 0, 0}, b = {int16_t(k), -3000, 0, 0}, tip{};
    int32_t sxy = 0;
    flag = 0;
    psx_rot_trans_pers3(&a, &b, &tip, &sxy, &flag);
    if (!(flag & 0x60000)) {
        // The colours follow the order of projection: the two far corners are dim and the tip at
        // the origin is white, so the light dies away outwards.
        const uint32_t colours[3] = {0x00001010, 0x00001010, 0x00ffffff};
        summon_draw_gouraud(0x32, colours, 3);
    }
    if (fx_paused()) return;
    s.word1++;
    d.other[2] = int16_t(d.other[2] + d.b);
}

void fx_solka_streak_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    const point_data &own = slot_data<point_data>(s);
    task_slot *k = add_at(fx_solka_streak, point_of(own.point));
    // The step is 1024 to 3071, so a new streak starts at least a quarter turn away from the one
    // before on either side.
    streak_angle = (streak_angle + 1024 + (host_rand() & 0x7ff)) & 0xfff;
    const int16_t size = int16_t(host_rand() % 200 + 100);
    int16_t speed = int16_t(host_rand() % 48 + 16);
    if (host_rand() & 1) speed = int16_t(-speed);
    // The random numbers above are drawn even when no slot was free, so a full pool does not shift
    // the sequence for what follows.
    if (k) {
        point_data &d = slot_data<point_data>(*k);
        d.other[2] = int16_t(streak_angle);
        d.a = size, d.b = speed;
    }
    if (++s.word1 >= 54) fx_end(s);
}

void fx_solka_flyer(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    // The same lean as the stream's, so the balls fly parallel to it. The tilt matrix is loaded
    // only to bring the point into the placement frame; drawing the sprite then loads its own.
    const psx_svector tilt = {-128, 0, 0, 0};
    psx_matrix m;
    psx_rot_matrix_yxz(&tilt, &m);
    m.t[0] = 0, m.t[1] = -3000, m.t[2] = 0;
    summon_load_matrix(&m);
    const psx_svector at = summon_transform(point_of(d.point));
    flyer_record.frame = 0;
    draw_sprite_at(flyer_record, SOLKA_ROW_FLYER, at, d.a);
    if (fx_paused()) return;
    if (++s.word1 >= 30) {
        fx_end(s);
        return;
    }
    d.point[2] = int16_t(d.point[2] + d.other[2]);
}

} // namespace

void fx_solka_add_ball(const psx_svector &at, int16_t speed, int16_t scale) {
    if (task_slot *s = add_at(fx_solka_ball, at)) {
        point_data &d = slot_data<point_data>(*s);
        d.other[1] = speed;
        d.a = scale;
    }
}

void fx_solka_add_swirl(const psx_svector &at) {
    add_at(fx_solka_swirl, at);
}

void fx_solka_add_rainbow(const psx_svector &at) {
    add_at(fx_solka_rainbow, at);
}

void fx_solka_add_stream(const psx_svector &stream, const psx_svector &fixed) {
    if (task_slot *s = add_at(fx_solka_stream, stream)) {
        point_data &d = slot_data<point_data>(*s);
        d.other[0] = fixed.x, d.other[1] = fixed.y, d.other[2] = fixed.z;
    }
}

// Adds the spawner, not a streak: it makes one streak a frame for 54 frames, each at this point.
void fx_solka_add_streaks(const psx_svector &at) {
    add_at(fx_solka_streak_spawner, at);
}

// Three balls a frame for 45 frames, on a ring 500 to 1499 from the axis, each with an upward
// speed of 500 to 999. A ball that gets no slot is dropped and not tried again.
void fx_solka_rising_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 3; i++) {
        task_slot *b = fx_add_task(fx_solka_rising_ball);
        const int16_t scale = int16_t(host_rand() % 1536 + 512);
        const int32_t r = host_rand() % 1000 + 500;
        const int32_t a = host_rand() & 0xfff;
        const int16_t speed = int16_t(-(host_rand() % 500 + 500));
        if (!b) continue;
        point_data &d = slot_data<point_data>(*b);
        d.point[0] = int16_t(psx_rsin(a) * r >> 12), d.point[1] = -500;
        d.point[2] = int16_t(psx_rcos(a) * r >> 12);
        d.other[1] = speed;
        d.a = scale;
    }
    if (++s.word1 >= 45) fx_end(s);
}

void fx_solka_column_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == 0) std::memset(column_slots, 0, sizeof column_slots);
    // Twenty columns in twenty frames: a free slot is always left to find.
    int32_t k = host_rand() % COLUMN_SLOTS;
    // Starts at a random place and steps on, wrapping at the end, until one is free. The count of
    // tries bounds the search.
    for (int32_t tries = 0; column_slots[k] && tries < COLUMN_SLOTS; tries++)
        k = (k + 1) % COLUMN_SLOTS;
    column_slots[k] = 1;
    task_slot *c = fx_add_task(fx_solka_column);
    // Places are about 204 apart and the jitter is at most 152, so columns keep their order round
    // the circle: place 3 gives 614 to 766 and place 4 starts at 819.
    const int32_t a = 4096 * k / COLUMN_SLOTS + host_rand() % 153;
    const int16_t width = int16_t(host_rand() % 250 + 50);
    const int16_t lean = int16_t((host_rand() & 15) + 16);
    if (c) {
        point_data &d = slot_data<point_data>(*c);
        d.point[0] = int16_t(psx_rsin(a) * 1500 >> 12), d.point[1] = -500;
        d.point[2] = int16_t(psx_rcos(a) * 1500 >> 12);
        // The yaw is the angle that also sets the place on the circle, so the flat quads turn with
        // their position.
        d.other[0] = 0, d.other[1] = int16_t(a), d.other[2] = 0;
        d.a = width, d.b = lean;
    }
    if (++s.word1 >= COLUMN_SLOTS) fx_end(s);
}

void fx_solka_fill_sparks(void) {
    for (solka_spark_record &r : solka_spark_records) {
        r.position = {0, -2000, 0, 0};
        r.scale = (host_rand() & 0x3ff) + 512;
        // The z angle covers a full turn, so sparks also go sideways and down; the x angle, at
        // most just under 45 degrees, gives the burst depth.
        const psx_svector angles = {int16_t(host_rand() & 0x1ff), 0, int16_t(host_rand() & 0xfff),
                                    0};
        const psx_svector up = {0, int16_t(-(host_rand() % 200 + 300)), 0, 0};
        psx_matrix m;
        psx_rot_matrix_yxz(&angles, &m);
        psx_apply_matrix_sv(&m, &up, &r.velocity);
        r.velocity.pad = 0;
    }
}

void fx_solka_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= 30) {
        fx_end(s);
        return;
    }
    // Sparks grow from nothing in five frames and dim over the last five; c = 2 gives 1638 of
    // 4096, and c = 27 gives a grey of 76.
    const int32_t f = c < 5 ? 4096 * c / 5 : 4096;
    const uint8_t grey = uint8_t(c < 25 ? 128 : 128 + ((4096 * (c - 25) / 5) * -128 >> 12));
    burst_record.r = burst_record.g = burst_record.b = grey;
    burst_record.frame = 0;
    const bool held = fx_paused();
    for (solka_spark_record &r : solka_spark_records) {
        draw_sprite_at(burst_record, SOLKA_ROW_BALL, r.position, r.scale * f >> 12);
        // A pause still draws every spark but leaves the records alone, so the burst resumes from
        // the same picture.
        if (held) continue;
        r.position = {int16_t(r.position.x + r.velocity.x), int16_t(r.position.y + r.velocity.y),
                      int16_t(r.position.z + r.velocity.z), 0};
        // Each frame keeps 3840/4096 of the speed, so 480 becomes 450 after one step.
        r.velocity = {int16_t(r.velocity.x * 3840 >> 12), int16_t(r.velocity.y * 3840 >> 12),
                      int16_t(r.velocity.z * 3840 >> 12), 0};
    }
    if (!held) s.word1++;
}

void fx_solka_flyer_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 2; i++) {
        task_slot *b = fx_add_task(fx_solka_flyer);
        const int32_t a = host_rand() & 0xfff;
        const int16_t speed = int16_t(host_rand() % 200 + 300);
        const int16_t scale = int16_t((host_rand() & 0x1fff) + 4096);
        if (!b) continue;
        point_data &d = slot_data<point_data>(*b);
        // The two axes across the flight share one angle, so the balls start on a circle of radius
        // 1800 and form a tube round the axis, two more each frame for 35 frames.
        d.point[0] = int16_t(psx_rsin(a) * 1800 >> 12);
        d.point[1] = int16_t(psx_rcos(a) * 1800 >> 12);
        d.other[2] = speed;
        d.a = scale;
    }
    if (++s.word1 >= 35) fx_end(s);
}
