/*
 * Runs a spell in which two flames turn over the targets' centre while a swarm of embers is blown
 * about and the stage fades out and back. Starting it loads the module and queues a setup task,
 * which stores the centre, lays out embers and winds and adds the main task. The main task keeps
 * the timeline by its frame counter: it adds the flame and swarm tasks, drives the fade and queues
 * the hits. The tasks share the file's globals, among them the ember and wind arrays and the draw
 * cursor that flames and swarm pass along.
 */
#include "effects/magic/ruvik.h"

#include <cstdlib>
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *ruvik_handle;
int32_t ruvik_targets;
// Runs from 0 to 4096 and is copied to stage_fade_level by each main frame that is not held.
int16_t ruvik_fade;
psx_svector ruvik_centre;
ruvik_ember ruvik_embers[RUVIK_EMBERS];
ruvik_wind ruvik_winds[RUVIK_WINDS];

namespace {

constexpr int32_t RUVIK_SOUND = 140;
constexpr int32_t TARGET_BITS = 10;
constexpr int16_t FLAME_SIZE = 3840;
constexpr int32_t FLAME_FRAME = 14, HOLD_FRAME = 34, HIT_FRAME = 60, RETURN_FRAME = 64,
                  LAST_FRAME = 72;
// FLAME_LAST and SWARM_LAST are the last frames drawn, counted from each task's own start; the
// swarm lights embers during its first SWARM_STARTS frames.
constexpr int32_t FLAME_LAST = 50, SWARM_LAST = 54, SWARM_STARTS = 12;

// Each row is an offset from the centre and a velocity. ruvik_init_embers copies the rows and adds
// the centre to the offsets, so this table stays relative.
constexpr ruvik_wind WINDS[RUVIK_WINDS] = {
    {{4100, -100, 2600, 0}, {-10000, -1000, 10000, 0}},
    {{-2600, -100, 4100, 0}, {-10000, -1000, -10000, 0}},
    {{-4100, -100, -2600, 0}, {10000, -1000, -10000, 0}},
    {{2600, -100, -4100, 0}, {10000, -1000, 10000, 0}},
    {{2700, -700, 3000, 0}, {-6000, -5500, 7000, 0}},
    {{-3000, -700, 2700, 0}, {-7000, -6500, -6000, 0}},
    {{-2700, -700, -3000, 0}, {6000, -6500, -7000, 0}},
    {{3000, -700, -2700, 0}, {7000, -6000, 6000, 0}},
    {{3400, -1800, 3400, 0}, {-4000, 1800, 10000, 0}},
    {{-3400, -1800, 3400, 0}, {-4000, 1800, -11000, 0}},
    {{-3400, -1800, -3400, 0}, {4000, 1800, -12000, 0}},
    {{3400, -1800, -3400, 0}, {4000, 1800, 12000, 0}},
    {{5500, -1300, -3300, 0}, {-3000, 9000, 9000, 0}},
    {{-3300, -1300, 5500, 0}, {-3000, 8000, -9000, 0}},
    {{-5500, -1300, -3300, 0}, {3000, 9000, -9000, 0}},
    {{3300, -1300, -5500, 0}, {3000, 8000, 9000, 0}},
};

struct main_data {
    psx_svector position; // words 2-5
    int16_t spare[2];
    int16_t size; // 8
};
struct flame_data {
    psx_svector position;
    int16_t angle, spin, scale, row; // 6-9
};
struct swarm_data {
    psx_svector position;
    int16_t spare[3];
    // Index of the first ember not yet lit.
    int16_t next; // 9
};

void *ruvik_cursor;

// Keeps a coordinate out of the band between -800 and 800 by pushing it 800 outwards: 300 becomes
// 1100, -300 becomes -1100 and 0 becomes -800. Exactly 800 or -800 is left alone.
int16_t off_zero(int32_t v) {
    if (v > 0 && v < 800) return int16_t(v + 800);
    if (v > -800 && v <= 0) return int16_t(v - 800);
    return int16_t(v);
}

// One ember: a dot at its new place with a streak back to where it was, in 2-D at the
// old place's depth.
void draw_ember(const psx_svector &now, const psx_svector &before) {
    int16_t a[2] = {}, b[2] = {};
    int32_t p = 0, flag = 0, depth = 0;
    // The order matters: z and w are read after the second projection and so belong to the old
    // place.
    psx_rot_trans_pers_float(&now, a, &p, &flag);
    psx_gte_store_otz(&depth);
    psx_rot_trans_pers_float(&before, b, &p, &flag);
    const float z = psx_get_last_z(), w = psx_get_last_w();
    uint8_t *k = psx_get_prim_buffer();
    std::memset(k, 0, 28);
    put_le32(k, 5u << 24);
    k[4] = 66, k[5] = 50, k[6] = 34, k[7] = 0x2a;
    // A small diamond hanging from the projected point: (100, 50) gives (100, 50), (101, 51), (99,
    // 51) and (100, 52).
    const int16_t dot[8] = {a[0],
                            a[1],
                            int16_t(a[0] + 1),
                            int16_t(a[1] + 1),
                            int16_t(a[0] - 1),
                            int16_t(a[1] + 1),
                            a[0],
                            int16_t(a[1] + 2)};
    for (int32_t i = 0; i < 8; i++)
        put_le16(k + 8 + 2 * i, uint16_t(dot[i]));
    psx_set_2d(z, w);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(k));
    // The streak reuses the buffer, so the dot has to be drawn before this clears it.
    std::memset(k, 0, 28);
    put_le32(k, 6u << 24);
    // A shaded triangle from the dot's top and bottom to the old place, where the colour is almost
    // black, so the tail dies away.
    const uint8_t colours[3][3] = {{48, 20, 16}, {50, 22, 18}, {4, 4, 4}};
    const int16_t xy[3][2] = {{a[0], a[1]}, {a[0], int16_t(a[1] + 2)}, {b[0], b[1]}};
    for (int32_t i = 0; i < 3; i++) {
        std::memcpy(k + 4 + 8 * i, colours[i], 3);
        put_le16(k + 8 + 8 * i, uint16_t(xy[i][0]));
        put_le16(k + 10 + 8 * i, uint16_t(xy[i][1]));
    }
    k[7] = 0x32;
    psx_set_2d(z, w);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(k));
}

void *draw_swarm(void) {
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
    const int32_t paused = fx_paused();
    for (ruvik_ember &e : ruvik_embers) {
        // Zero life means not yet lit or already burnt out; either way the ember is neither moved
        // nor drawn.
        if (!e.life) continue;
        int32_t near = 0, second = 0;
        ruvik_nearest_winds(e.position, &near, &second);
        // Stays zero during a pause, so the ember is still drawn but its streak shrinks onto the
        // dot.
        psx_svector step = {};
        if (!paused) {
            e.life--;
            const psx_svector &a = ruvik_winds[near].velocity, &b = ruvik_winds[second].velocity;
            // The nearest wind counts in full and the second by half. With divisor 100 and x
            // velocities of -10000 and -6000 the step is -100 - 30 = -130. The divisor is at least
            // 86, so it cannot be zero.
            const int32_t d = e.divisor;
            step.x = int16_t(a.x / d + (b.x >> 1) / d);
            step.y = int16_t(a.y / d + (b.y >> 1) / d);
            step.z = int16_t(a.z / d + (b.z >> 1) / d);
        }
        const psx_svector now = {int16_t(e.position.x + step.x), int16_t(e.position.y + step.y),
                                 int16_t(e.position.z + step.z), 0};
        draw_ember(now, e.position);
        e.position = now;
    }
    return psx_get_prim_buffer();
}

void fx_ruvik_flame(int32_t) {
    task_slot &s = fx_running_slot();
    flame_data &d = slot_data<flame_data>(s);
    const int32_t f = s.word1;
    psx_matrix m = {}, work;
    const psx_svector turn = {0, d.angle, 0, 0};
    psx_rot_matrix(&turn, &m);
    // The flame is a third wider than it is tall in proportion: scale 7149 gives 9532 for x and z.
    const psx_vector k = {d.scale + d.scale / 3, d.scale, d.scale + d.scale / 3};
    psx_scale_matrix(&m, &k);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    fx_local_current(&m, &work);
    effect_model_draw model = {};
    model.model = render_object_get_model(d.row, ruvik_handle);
    model.mirror = 8;
    // The two branches meet at frame 42, where 800 - 16 x 42 = 128; the fade then falls by 16 a
    // frame to 0 at frame 50.
    model.fade = int16_t(f >= 42 ? 800 - 16 * f : 128);
    model.texture_variant = 0x20;
    ruvik_cursor = draw_effect_model(&model, nullptr, 12, ruvik_cursor);
    if (fx_paused()) return;
    d.angle = int16_t(d.angle + d.spin);
    fx_draw_advance(s, FLAME_LAST + 1);
}

void fx_ruvik_swarm(int32_t) {
    task_slot &s = fx_running_slot();
    swarm_data &d = slot_data<swarm_data>(s);
    // Drawing comes before lighting, so embers lit in this frame first show in the next one. A
    // pause stops the lighting but not the drawing.
    ruvik_cursor = draw_swarm();
    if (fx_paused()) return;
    if (s.word1 < SWARM_STARTS) {
        // Lights ten embers a frame, up to the array's end, with lives of 34 to 41 frames. The
        // last batch, lit at frame 11, is burnt out by frame 52, before the task ends.
        for (int32_t i = d.next; i < d.next + 10 && i < RUVIK_EMBERS; i++)
            ruvik_embers[i].life = fx_rand_mod(8) + 34;
        d.next = int16_t(d.next + 10);
    }
    fx_draw_advance(s, SWARM_LAST + 1);
}

// When the pool has no room the flame is left out and the rest of the spell goes on. The row
// selects the flame's model.
void add_flame(const psx_svector &at, int16_t row, int16_t spin, int32_t scale) {
    if (flame_data *f = fx_add<flame_data>(fx_ruvik_flame)) *f = {at, 0, spin, int16_t(scale), row};
}

// While the timeline is held the counter stands still, so no frame's events are lost or repeated.
void fx_ruvik_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int32_t f = s.word1;
    if (f == 0) screen_flash_in(10);
    if (f == FLAME_FRAME) {
        screen_flash_out(36);
        // The size of 3840 gives scales of 7149 for this flame and 6553 for the higher one.
        add_flame(d.position, 0, -16, d.size * 4096 / 2200);
        psx_svector high = d.position;
        high.y = -2500;
        add_flame(high, 1, -12, d.size * 4096 / 2400);
        if (swarm_data *w = fx_add<swarm_data>(fx_ruvik_swarm)) w->next = 0;
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    }
    // Climbs by 204 a frame from 0 at frame 14 to 3876 at frame 33. No branch writes the fade from
    // frame 34 to 63, so that value stands.
    if (f >= FLAME_FRAME && f < HOLD_FRAME) {
        const int32_t v = (f - FLAME_FRAME) * 204;
        ruvik_fade = int16_t(v < 4096 ? v : 4096);
    }
    // Falls by 512 a frame, from 4096 at frame 64 to 512 at frame 71.
    if (f >= RETURN_FRAME) {
        const int32_t v = 4096 - (f - RETURN_FRAME) * 512;
        ruvik_fade = int16_t(v > 0 ? v : 0);
    }
    if (f == HIT_FRAME)
        for (int16_t t = 0; t < TARGET_BITS; t++)
            if (ruvik_targets & (1 << t)) queue_hit_event(t);
    // Cleared before the copy below, because this is the task's last frame and the stage must be
    // left with no fade.
    if (f >= LAST_FRAME) ruvik_fade = 0;
    stage_fade_level = ruvik_fade;
    if (f >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Runs once and ends itself. The centre must be stored before ruvik_init_embers, which reads it
// from the global.
void fx_ruvik_setup(int32_t) {
    fx_end(fx_running_slot());
    psx_svector centre;
    targets_centre(uint16_t(ruvik_targets), &centre);
    centre.pad = 0;
    if (main_data *m = fx_add<main_data>(fx_ruvik_main)) {
        m->position = centre;
        m->size = FLAME_SIZE;
    }
    ruvik_centre = centre;
    ruvik_init_embers();
}

// The setup task takes its targets from ruvik_targets, not from an argument, so a second cast
// replaces those of the first.
void begin_fx_ruvik(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    fx_add_task(fx_ruvik_setup);
    ruvik_targets = targets;
    fx_opening_sound(targets, RUVIK_SOUND);
}

} // namespace

// Clearing each ember also zeroes its life, so nothing shows until the swarm task lights it. x and
// z lie from 4000 below the centre to 3999 above it before off_zero; y is 0 to -2999, whatever the
// centre's height.
void ruvik_init_embers(void) {
    const psx_svector &c = ruvik_centre;
    for (ruvik_ember &e : ruvik_embers) {
        e = ruvik_ember{};
        const int32_t x = c.x + fx_rand_mod(8000) - 4000;
        const int32_t z = c.z + fx_rand_mod(8000) - 4000;
        const int32_t y = -fx_rand_mod(3000);
        // The test is on the value itself, not on its distance from the centre.
        e.position = {off_zero(x), int16_t(y), off_zero(z), 0};
        // Gives each ember its own pace from its place, between 86 and 164. At (1100, -1000,
        // -1100) it is 12 + 4 + 0 + 86 = 102; a larger divisor means a slower ember.
        e.divisor = (e.position.x & 15) + (e.position.z & 15) + (e.position.y & 3) * 16 + 86;
    }
    for (int32_t i = 0; i < RUVIK_WINDS; i++) {
        ruvik_winds[i] = WINDS[i];
        ruvik_winds[i].offset.x = int16_t(WINDS[i].offset.x + c.x);
        ruvik_winds[i].offset.y = int16_t(WINDS[i].offset.y + c.y);
        ruvik_winds[i].offset.z = int16_t(WINDS[i].offset.z + c.z);
    }
}

// Distance is the sum of the three axis differences. When a closer wind turns up, the former best
// becomes the second; on a tie the lower index stays ahead. Both results serve as array indices
// unchecked, so there must be at least two winds.
void ruvik_nearest_winds(const psx_svector &p, int32_t *nearest, int32_t *second) {
    int32_t best = -1, next = -1, best_d = 0, next_d = 0;
    for (int32_t i = 0; i < RUVIK_WINDS; i++) {
        const psx_svector &w = ruvik_winds[i].offset;
        const int32_t d = std::abs(p.x - w.x) + std::abs(p.y - w.y) + std::abs(p.z - w.z);
        if (best < 0 || d < best_d) {
            next = best, next_d = best_d;
            best = i, best_d = d;
        } else if (next < 0 || d < next_d) {
            next = i, next_d = d;
        }
    }
    *nearest = best;
    *second = next;
}

void load_fx_ruvik(void) {
    // The fade is 0 at load: a cast cut short must not darken the next one's first frames.
    ruvik_fade = 0;
    fx_load_module(&ruvik_handle, "blue/ruvik");
}

int32_t start_fx_ruvik(uint16_t targets, int32_t actor) {
    load_fx_ruvik();
    begin_fx_ruvik(targets, actor);
    return 0;
}
