// Each target's threads mark the segments they take with their timeline's own mark, and
// that timeline's segment task draws and ages only those: with several targets no
// segment ages several times a frame nor fades with another target's level. The sense of
// the circling is the timeline's own, so a use never inherits the last one's.
#include "effects/enemy/ito.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Winds threads around each target by moving unseen points along circles and leaving short line
// segments behind them, which a separate task draws and ages. A launch adds a main timeline and a
// segment task that share one mark; in its first frame the timeline adds the web and the threads,
// and the threads put that mark on the segments they take from the common table. Later the
// timeline adds sparks and queues the hit. The whole table is freed when a use begins.
render_object *ito_handle;
// One target can fill this exactly: 20 threads taking a segment a frame, each kept for 10 frames,
// make 200. With several targets it can run out, and a thread then moves on without a segment for
// that frame.
fx_line_record ito_segments[ITO_SEGMENTS];

namespace {

constexpr int32_t OPEN_SOUND = 106, CENTRE_PAN = 64, LAUNCH_JOINT_SLOT = 8, HEIGHT_JOINT_SLOT = 10;
constexpr int16_t MAIN_FRAMES = 50, SPARKS_FIRST = 17, SPARKS_LAST = 30, HIT_AT = 36;
constexpr int16_t THREADS = 20, THREAD_FRAMES = 40, FLIGHT_FRAMES = 10, WIDEN_FROM = 21;
constexpr int16_t SEGMENTS_FRAMES = 40, FADE_FROM = 32, WEB_FRAMES = 10, HIT_MARK = 51;
constexpr int32_t ROW_WEB = 3;
constexpr int32_t SPARK_ROWS[3] = {0, 1, 2};

void *ito_cursor;
int16_t ito_next_mark;
effect_sprite_draw web_sprite = {nullptr, nullptr, 96, 96, 96, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct main_data {
    psx_svector start;  // words 2-5
    psx_svector target; // words 6-9
    int16_t mark;       // word 10: the segments' mark
    int16_t pad[3];     // words 11-13
    int16_t actor;      // word 14: the target
    int16_t sign;       // word 15: -1 when the target lies at a smaller x than the attacker
};
struct thread_data {
    psx_svector centre;   // words 2-5
    psx_svector velocity; // words 6-9
    int16_t angle;        // word 10
    int16_t speed;        // word 11
    int16_t radius;       // word 12
    int16_t largest;      // word 13
    int16_t mark;         // word 14
};
struct segments_data {
    int16_t mark; // word 2
};
struct point_data {
    psx_svector position; // words 2-5
    int16_t pad;          // word 10
    int16_t kind;         // word 11
};

// The first free segment, marked as the thread's; none when all 200 are in use.
fx_line_record *fx_ito_new_segment(int16_t mark) {
    fx_line_record *r = take_line_record(ito_segments, ITO_SEGMENTS);
    if (r) r->live = mark;
    return r;
}

// Angles count 4096 to the turn and sines are in 4096ths, hence the shift by 12; with radius 600,
// angle 0 gives x + 600 and angle 1024 gives z + 600.
psx_svector fx_ito_circle_point(const thread_data &d) {
    return {int16_t(d.centre.x + (psx_rcos(d.angle) * d.radius >> 12)), d.centre.y,
            int16_t(d.centre.z + (psx_rsin(d.angle) * d.radius >> 12)), 0};
}

void fx_ito_draw_segments(int16_t mark, int32_t grey) {
    const psx_matrix *camera = fx_camera();
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    psx_update_transform();
    for (const fx_line_record &r : ito_segments) {
        if (r.live != mark) continue;
        uint8_t *p = psx_get_prim_buffer();
        for (int32_t n = 0; n < 16; n++)
            p[n] = 0;
        p[3] = 3;
        p[7] = 0x42;
        int32_t screen = 0, flag = 0;
        const int32_t near = psx_rot_trans_pers1(&r.a, &screen, &flag);
        const int32_t far = psx_rot_trans_pers1b(&r.b, &screen, &flag);
        // An end without a positive depth is not in front of the camera, so the whole segment is
        // left out.
        if (near <= 0 || far <= 0) continue;
        p[4] = p[5] = p[6] = uint8_t(grey);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    }
}

void fx_ito_segments(int32_t) {
    task_slot &s = fx_running_slot();
    const segments_data &d = slot_data<segments_data>(s);
    // Both branches meet at 128 in frame 32, and frame 39 gives 16; halved for drawing, the grey
    // goes from 64 down to 8.
    const int32_t level = s.word1 < FADE_FROM ? 128 : 16 * (SEGMENTS_FRAMES - s.word1);
    fx_ito_draw_segments(d.mark, level / 2);
    if (fx_paused()) return;
    for (fx_line_record &r : ito_segments)
        if (r.live == d.mark && ++r.age >= ITO_SEGMENT_LIFE) r.live = 0;
    fx_draw_advance(s, SEGMENTS_FRAMES);
}

// Flies in ten frames to its height beside the target, then circles about it, its path
// the chain of its segments.
void fx_ito_thread(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    thread_data &d = slot_data<thread_data>(s);
    const int16_t f = s.word1;
    fx_line_record *r = fx_ito_new_segment(d.mark);
    // One end is taken before the move and the other after it, so the next frame's a equals this
    // frame's b and the trail stays joined as long as segments can be had.
    if (r) r->a = fx_ito_circle_point(d);
    if (f < FLIGHT_FRAMES) {
        d.centre = {int16_t(d.centre.x + d.velocity.x), int16_t(d.centre.y + d.velocity.y),
                    int16_t(d.centre.z + d.velocity.z), 0};
        // The circle opens to nearly its largest at frame 5, where the angle is 1000 against a
        // quarter turn's 1024, and closes to about 0.37 of it at frame 9; the thread then keeps
        // that radius until WIDEN_FROM.
        d.radius = int16_t(psx_rsin(200 * f) * d.largest >> 12);
    } else {
        // 384 of 4096 is 3/32 of a turn, so frames 10-39 make about 2.8 turns, while y goes down
        // by 150 in all.
        d.angle = int16_t(d.angle + d.speed);
        d.centre.y = int16_t(d.centre.y - 5);
    }
    if (f >= WIDEN_FROM) d.radius = int16_t(d.radius + d.radius / 64);
    if (r) r->b = fx_ito_circle_point(d);
    if (++s.word1 >= THREAD_FRAMES) fx_end(s);
}

void fx_ito_web(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    effect_matrix_at(&d.position, 12288, 0);
    const spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_WEB, ito_handle));
    if (table)
        limit_draw_sprite(&web_sprite, ito_handle, ROW_WEB,
                          fx_safe_mod(s.word1, fx_sprite_frames(table)), &ito_cursor);
    fx_draw_advance(s, WEB_FRAMES);
}

void fx_ito_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    effect_matrix_at(&d.position, 8192, 0);
    const spt_record *table =
        limit_draw_sprite(&spark_sprite, ito_handle, SPARK_ROWS[d.kind & 1], s.word1, &ito_cursor);
    fx_sprite_advance(s, table);
}

void shoot_threads(main_data &d) {
    // The start is moved 400 toward the target in the slot itself before anything reads it, so the
    // web and the threads leave from the same point in front of the attacker.
    const int16_t heading = int16_t(psx_ratan2(d.target.x - d.start.x, d.target.z - d.start.z));
    d.start.x = int16_t(d.start.x + (psx_rsin(heading) * 400 >> 12));
    d.start.z = int16_t(d.start.z + (psx_rcos(heading) * 400 >> 12));
    if (point_data *p = fx_add<point_data>(fx_ito_web)) p->position = d.start;
    // The threads' heights are spread from y 0 to 19/20 of this value. With the joint at y -1000,
    // r is -1200, so thread 10 goes to -600 and thread 19 to -1140.
    const int32_t r = blast_joint_slot(d.actor, HEIGHT_JOINT_SLOT).y - 200;
    for (int32_t j = 0; j < THREADS; j++) {
        const bool even = j % 2 == 0;
        // Even threads start within 1/16 turn of angle 0 (-256 to 255) and odd ones about the
        // opposite side (1792 to 2303); their speeds have opposite signs too.
        const int16_t angle =
            int16_t(even ? (host_rand() & 511) - 256 : (host_rand() & 511) + 1792);
        if (thread_data *p = fx_add<thread_data>(fx_ito_thread)) {
            p->centre = d.start;
            // A tenth of the way, because the flight adds it FLIGHT_FRAMES times; the two have to
            // change together or the threads miss the target.
            p->velocity = {int16_t((d.target.x - d.start.x) / 10),
                           int16_t(((r / 20) * j - d.start.y) / 10),
                           int16_t((d.target.z - d.start.z) / 10), 0};
            // The first sine makes the middle threads widest and the second ripples them: thread 0
            // gets 600, thread 10 about 600 - 59 + 600, or some 1140.
            p->largest =
                int16_t((psx_rsin(102 * j) * 600 >> 12) + (psx_rsin(800 * j) * 200 >> 12) + 600);
            p->angle = angle;
            p->speed = int16_t((even ? 384 : -384) * d.sign);
            p->mark = d.mark;
        }
    }
}

void fx_ito_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) shoot_threads(d);
    if (f >= SPARKS_FIRST && f <= SPARKS_LAST) {
        const psx_svector at = blast_scatter(d.target, 500);
        const int16_t kind = int16_t(host_rand() & 1);
        if (point_data *p = fx_add<point_data>(fx_ito_spark)) {
            p->position = at;
            p->kind = kind;
        }
    }
    if (f == HIT_AT) {
        show_hit_mark(d.actor, HIT_MARK);
        queue_hit_event(d.actor);
    }
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_ito_launch(int16_t target, int16_t actor) {
    main_data *d = fx_add<main_data>(fx_ito_main);
    // The timeline carries the hit, so without it the target is struck now instead of not at all.
    if (!d) {
        limit_strike_now(target);
        return;
    }
    // Marks 1-32767 in turn: 0 is a free segment's.
    ito_next_mark = int16_t(ito_next_mark >= INT16_MAX ? 1 : ito_next_mark + 1);
    d->start = blast_joint_slot(actor, LAUNCH_JOINT_SLOT);
    d->target = skill_joint(target);
    d->actor = target;
    d->sign = int16_t(d->target.x < d->start.x ? -1 : 1);
    // Without its segment task nothing would draw or free the threads' segments: mark 0
    // leaves every segment they take free.
    segments_data *p = fx_add<segments_data>(fx_ito_segments);
    d->mark = p ? ito_next_mark : 0;
    if (p) p->mark = ito_next_mark;
}

void begin_fx_ito(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 4, fx_ito_launch);
    fx_actor_sound(OPEN_SOUND, actor, CENTRE_PAN);
    // This also clears segments still marked when an earlier use's segment tasks ended, which no
    // running task would free.
    free_line_records(ito_segments, ITO_SEGMENTS);
}

} // namespace

void load_fx_ito(void) {
    fx_load_module(&ito_handle, "SPECIAL/ITO");
}

int32_t start_fx_ito(uint16_t targets, int32_t actor) {
    load_fx_ito();
    ito_cursor = nullptr;
    begin_fx_ito(targets, actor);
    return 0;
}
