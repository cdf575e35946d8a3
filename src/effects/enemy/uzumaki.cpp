// The spark and streamer tasks of a target end themselves once their timeline asks them
// to (a number each timeline hands its own tasks), so the timeline never writes into a slot
// that may not be theirs, or that they never got.
#include "effects/enemy/uzumaki.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *uzumaki_handle;
uzumaki_trail uzumaki_sparks[UZUMAKI_TRAILS], uzumaki_streamers[UZUMAKI_TRAILS];
// Zeroing y in fx_uzumaki_target makes trail heights count from 0. Trail steps read this shared
// point, while a tornado carries its own copy.
psx_svector uzumaki_centre;
int32_t uzumaki_strength;

namespace {

constexpr int32_t SOUND = 78;
constexpr int16_t TRAILS_FRAME = 4, TRAILS_LAST = 33, HIT_FRAME = 34, FADE_LAST = 48,
                  MAIN_LAST = 49, TORNADO_LIFE = 45, TRAIL_AGE = 50;
constexpr int32_t ROW_TORNADO = 0, ROW_SPARK = 2;

void *uzumaki_cursor;
fx_packet *uzumaki_packet;
int16_t spin_angle; // the tornado's, never reset
// The last serial handed out and the serial of the last timeline to end. Serials start at 1, so
// the first tasks are not taken as stopped by the initial 0.
uint16_t trail_serial, trails_stopped;
effect_model_draw tornado_model = {nullptr, 0, 0, 0, 0, 0};
effect_cell_draw spark_cell = {-24, -24, 0, 0, 47, 47, 0, 0, 0, 0x2c, 0x7808, nullptr};

struct main_data {
    int16_t target; // word 2
    int16_t actor;  // word 3
    uint16_t serial;
};
struct trails_data {
    uint16_t serial; // the timeline that started the task
};
struct tornado_data {
    int16_t pad[2];     // words 2-3
    psx_svector centre; // words 4-7
};

// Clearing live is enough: uzumaki_take resets age and write, and start_trail fills radius, height
// and angle on reuse.
void free_all(uzumaki_trail *pool) {
    for (int32_t i = 0; i < UZUMAKI_TRAILS; i++)
        pool[i].live = -1;
}

void start_trail(uzumaki_trail *pool) {
    uzumaki_trail *t = uzumaki_take(pool);
    const int16_t radius = int16_t(5000 + host_rand() % 1000);
    const int16_t angle = int16_t(host_rand() & 4095);
    if (!t) return;
    t->radius = radius;
    t->height = 0;
    t->angle = angle;
}

// The climb unless paused; the age, and the record freed after 50 frames.
void advance(uzumaki_trail &t) {
    if (fx_paused()) return;
    for (int32_t k = 0; k < 3; k++)
        uzumaki_step(t);
    // A trail is drawn at ages 1 to 50. The advance that brings it to 51 frees it, so callers test
    // live again afterwards.
    if (++t.age > TRAIL_AGE) t.live = -1;
}

// Index of the point written that many steps ago; 1 is the newest, since write already names the
// next place. Adding 64 keeps the sum positive and leaves it the same modulo 8: write 2 and 3
// steps give 63, and 63 & 7 is 7.
int32_t older(const uzumaki_trail &t, int32_t steps) {
    return (t.write - steps + 8 * 8) & 7;
}

// The signed 16-bit difference keeps the order right when serials wrap: serial 1 against stopped
// 65535 gives 2, so that task goes on. An equal or earlier serial gives 0 or less.
int32_t trails_done(const task_slot &s) {
    return int16_t(slot_data<trails_data>(const_cast<task_slot &>(s)).serial - trails_stopped) <= 0;
}

void fx_uzumaki_sparks(int32_t) {
    task_slot &s = fx_running_slot();
    spark_cell.batch = render_object_get_batch(ROW_SPARK, uzumaki_handle);
    for (uzumaki_trail &t : uzumaki_sparks) {
        if (t.live < 0) continue;
        advance(t);
        if (t.live < 0) continue;
        const int32_t n = t.age < 5 ? t.age : 5;
        // Oldest point first, up to four sprites, with the newest point left out. At age 5 and
        // full strength the greys are 25, 51, 76 and 102. Three points are stored a frame, so a
        // young trail already has the ones reached for here.
        for (int32_t i = 1; i < n; i++) {
            const psx_svector &p = t.points[older(t, n + 1 - i)];
            effect_matrix_at(&p, 4096, 0);
            const int32_t c = i * 128 / 5 * uzumaki_strength / 4096;
            spark_cell.r = spark_cell.g = spark_cell.b = uint8_t(c < 0 ? 0 : c > 255 ? 255 : c);
            uzumaki_cursor = draw_common_sprite(&spark_cell, nullptr, 12, uzumaki_cursor);
        }
    }
    if (trails_done(s)) fx_end(s);
}

uint32_t grey(int32_t c) {
    const uint32_t v = uint32_t(c < 0 ? 0 : c > 255 ? 255 : c);
    return v | v << 8 | v << 16;
}

// A streamer is a ribbon of up to seven quads, 50 units high. The camera matrix alone places it,
// because uzumaki_step has already added the centre to the points.
void fx_uzumaki_streamers(int32_t) {
    task_slot &s = fx_running_slot();
    const psx_matrix *view = fx_camera();
    for (uzumaki_trail &t : uzumaki_streamers) {
        if (t.live < 0) continue;
        advance(t);
        if (t.live < 0) continue;
        psx_set_rot_matrix(view);
        psx_set_trans_matrix(view);
        psx_update_transform();
        const int32_t n = t.age < 8 ? t.age : 8;
        const int32_t step = uzumaki_strength * 16 / 4096;
        // With n at 8 and full strength, step is 16: the greys climb from 0 at the oldest edge to
        // 96, and the newest edge is 0, so the ribbon fades to black at both ends.
        for (int32_t i = 1; i < n; i++) {
            const psx_svector &a = t.points[older(t, n + 1 - i)];
            const psx_svector &b = t.points[older(t, n - i)];
            const psx_svector c[4] = {{a.x, int16_t(a.y - 25), a.z, 0},
                                      {a.x, int16_t(a.y + 25), a.z, 0},
                                      {b.x, int16_t(b.y - 25), b.z, 0},
                                      {b.x, int16_t(b.y + 25), b.z, 0}};
            int32_t screen = 0, flag = 0;
            if (psx_rot_trans_pers4(&c[0], &c[1], &c[2], &c[3], &screen, &flag) <= 0) continue;
            const uint32_t now = grey(step * (i - 1)), next = grey(i == n - 1 ? 0 : step * i);
            const uint32_t rgb[4] = {now, now, next, next};
            const uint32_t xy[4] = {0, 0, 0, 0};
            fx_fill_gouraud_quad(uzumaki_packet, 0x3a, rgb, xy);
            reinterpret_cast<uint8_t *>(uzumaki_packet)[3] = 8;
            fx_draw_prim(&uzumaki_packet->head);
        }
    }
    if (trails_done(s)) fx_end(s);
}

// For 15 frames the models widen from nothing at full height; then all axes grow together while
// the fade value falls. A pause still draws them but stops the spin and the count.
void fx_uzumaki_tornado(int32_t) {
    task_slot &s = fx_running_slot();
    const tornado_data &d = slot_data<tornado_data>(s);
    const int32_t b = s.word1;
    if (b >= TORNADO_LIFE) {
        fx_end(s);
        return;
    }
    int32_t fade = 0;
    psx_vector scale{};
    if (b < 15) {
        fade = 128 * b / 15;
        scale = {5376 * b / 15, 5376, 5376 * b / 15};
    } else {
        // Both branches meet at b = 15 with fade 128 and scale 5376. On the last drawn frame, 44,
        // fade is 5 and scale 9335.
        fade = (1920 - 128 * b) / 30 + 128;
        const int32_t u = 5376 + 4096 * (b - 15) / 30;
        scale = {u, u, u};
    }
    psx_matrix local{}, work{};
    const psx_svector turn = {0, spin_angle, 0, 0};
    psx_rot_matrix_yxz(&turn, &local);
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.centre.x;
    local.t[1] = 0;
    local.t[2] = d.centre.z;
    fx_local_current(&local, &work);
    tornado_model.fade = int16_t(fade);
    for (int32_t row = ROW_TORNADO; row < ROW_TORNADO + 2; row++) {
        tornado_model.model = render_object_get_model(row, uzumaki_handle);
        uzumaki_cursor = draw_effect_model(&tornado_model, nullptr, 12, uzumaki_cursor);
    }
    if (fx_paused()) return;
    spin_angle = int16_t(spin_angle + 128);
    s.word1++;
}

void fx_uzumaki_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(1024, 4);
    }
    if (f == TRAILS_FRAME) {
        if (trails_data *p = fx_add<trails_data>(fx_uzumaki_sparks)) p->serial = d.serial;
        if (trails_data *p = fx_add<trails_data>(fx_uzumaki_streamers)) p->serial = d.serial;
        if (tornado_data *p = fx_add<tornado_data>(fx_uzumaki_tornado)) p->centre = uzumaki_centre;
    }
    if (f >= TRAILS_FRAME && f <= TRAILS_LAST) {
        start_trail(uzumaki_sparks);
        // Frames 4 to 33 start 30 sparks and 6 streamers (4, 9, 14, 19, 24, 29), well within a
        // pool of 100.
        if ((f - TRAILS_FRAME) % 5 == 0) start_trail(uzumaki_streamers);
    }
    if (f == HIT_FRAME) queue_hit_event(d.target);
    // 4096 at frame 34, falling to 274 at frame 48.
    if (f >= HIT_FRAME && f <= FADE_LAST) uzumaki_strength = (139264 - 4096 * f) / 15 + 4096;
    if (f == MAIN_LAST) {
        trails_stopped = d.serial;
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_uzumaki_target(int16_t target, int16_t actor) {
    // The targets share the pools, so what is left of the previous target's trails goes before the
    // centre moves.
    free_all(uzumaki_sparks);
    free_all(uzumaki_streamers);
    limit_hit_point(target, &uzumaki_centre);
    uzumaki_centre.y = 0;
    uzumaki_strength = 4096;
    main_data *d = fx_add<main_data>(fx_uzumaki_main);
    // With no timeline nothing would reach HIT_FRAME, so the target is struck at once.
    if (!d) {
        limit_strike_now(target);
    } else {
        d->target = target;
        d->actor = actor;
        d->serial = ++trail_serial;
    }
    play_effect_sound(' ', pan_of_point(&uzumaki_centre), SOUND);
}

void begin_fx_uzumaki(uint16_t targets, int32_t actor) {
    if (!fx_has_targets(targets)) return;
    // A timeline that is not held ends at frame 49, inside the 90 frames between targets, so one
    // set of pools and one centre can serve them in turn.
    limit_for_each_target(targets, int16_t(actor), 90, fx_uzumaki_target);
}

} // namespace

// Radius, height and angle keep their old values, so the caller must set them before the first
// step.
uzumaki_trail *uzumaki_take(uzumaki_trail *pool) {
    for (int32_t i = 0; i < UZUMAKI_TRAILS; i++)
        if (pool[i].live == -1) {
            pool[i].live = pool[i].age = pool[i].write = 0;
            return &pool[i];
        }
    return nullptr;
}

// Turn and climb quicken as the radius shrinks: at 5000 a step turns 30 and rises 3, at 400 it
// turns 378 and rises 150. Both use the radius from before this step, and the divisors are kept at
// 1 or more.
void uzumaki_step(uzumaki_trail &t) {
    const int32_t r = t.radius > 0 ? t.radius : 1;
    t.angle = int16_t(t.angle + 151552 / r);
    t.height = int16_t(t.height - 15000 / (r - 300 > 0 ? r - 300 : 1));
    // At height 0 the trail is drawn in by 100 a step, at -872 by 45. Higher up the pull is -10,
    // so the trail widens again.
    const int32_t pull = (t.height < -872 ? -110 : t.height >> 4) + 100;
    const int32_t radius = t.radius - pull;
    t.radius = int16_t(radius < 400 ? 400 : radius);
    psx_matrix turn{};
    const psx_svector angles = {0, t.angle, 0, 0};
    psx_rot_matrix_yxz(&angles, &turn);
    const psx_svector local = {t.radius, t.height, 0, 0};
    psx_svector out{};
    psx_apply_matrix_sv(&turn, &local, &out);
    t.points[t.write] = {int16_t(out.x + uzumaki_centre.x), out.y,
                         int16_t(out.z + uzumaki_centre.z), 0};
    t.write = int16_t((t.write + 1) & 7);
}

void load_fx_uzumaki(void) {
    fx_load_module(&uzumaki_handle, "SPECIAL/UZUMAKI");
}

int32_t start_fx_uzumaki(uint16_t targets, int32_t actor) {
    load_fx_uzumaki();
    uzumaki_packet = &fx_shared_packet;
    begin_fx_uzumaki(targets, actor);
    return 0;
}
