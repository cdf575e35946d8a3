// Enemy skill 7. The picture is drawn in screen space, strip by strip, through console
// packets; the ripple's phase starts from 128 x the frame, so the wave travels while it
// ripples.
#include "effects/magic/tavrel.h"

#include <cmath>
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs one attack effect as a chain of pool tasks. The starter loads the module and, when there
// are targets, queues a setup task that ends itself and leaves a main task holding the target's
// joint and radius. The main task draws the picture and sets the stage's darkness from its frame
// counter, adds the light's task and queues the hit; the light's task in turn adds the cells. They
// share the module handle and tavrel_cursor, which passes from one draw call to the next.
render_object *tavrel_handle;

namespace {

constexpr int32_t OPENING_SOUND = 361;
constexpr int32_t ROW_PICTURE = 0, ROW_LIGHT = 1;
constexpr int32_t LIGHT_FRAME = 21, HIT_FRAME = 55, LAST_FRAME = 70;
constexpr int32_t LIGHT_LIFE = 25, CELL_LIFE = 8;
constexpr uint16_t STRIP_PALETTE = 0x3ff0;

struct main_data {
    psx_svector position; // words 2-5
    int16_t spare[6];
    int16_t radius; // 12
};
// The cells' scale passes 16 bits for the largest targets: kept in 32.
struct model_data {
    psx_svector position;
    int16_t angles[3], spins[3];
    int16_t scale, radius;
};
struct cell_data {
    psx_svector position;
    int32_t scale;
};

int32_t tavrel_target;
effect_cell_draw tavrel_cell = {-16, -16, 0, 32, 31, 31, 128, 128, 128, 0x3a, 0x7847, nullptr};
void *tavrel_cursor;

struct sine_table {
    int16_t t[1025];
    sine_table() {
        for (int32_t i = 0; i <= 1024; i++)
            t[i] = int16_t(std::lround(4096.0 * std::sin(2.0 * M_PI * i / 4096.0)));
    }
};
const sine_table tavrel_sine_table;

void fx_tavrel_cell(int32_t) {
    task_slot &s = fx_running_slot();
    const cell_data &d = slot_data<cell_data>(s);
    // u moves 32 a frame, so frame 7 starts at 224; a CELL_LIFE above 8 would wrap the 8-bit u
    // back to 0.
    tavrel_cell.u = uint8_t(32 * s.word1);
    tavrel_cell.batch = fx_world.common_texture(1);
    effect_matrix_at(&d.position, d.scale, -(d.scale >> 4));
    tavrel_cursor = draw_common_sprite(&tavrel_cell, nullptr, 12, tavrel_cursor);
    fx_draw_advance(s, CELL_LIFE);
}

// Fade by the light's own frame: 4096 at 0, 512 at 7, 0 from 8 to 16, then up by 512 a frame to
// 4096 at 24.
int16_t light_fade(int32_t f) {
    if (f <= 7) return int16_t(4096 - 512 * f);
    if (f <= 15) return 0;
    return int16_t((f - 16) * 512);
}

void fx_tavrel_model(int32_t) {
    task_slot &s = fx_running_slot();
    model_data &d = slot_data<model_data>(s);
    psx_matrix m = {};
    const psx_svector angles = {d.angles[0], d.angles[1], d.angles[2], 0};
    psx_rot_matrix(&angles, &m);
    skill_model_at(&m, d.scale, &d.position);
    psx_set_far_color(0, 0, 0);
    skill_draw_model(tavrel_handle, ROW_LIGHT, 136, light_fade(s.word1), 0, &tavrel_cursor);
    // A paused light is still drawn, but it must stop here, or each paused frame would throw four
    // more cells and turn it further.
    if (fx_paused()) return;
    if (s.word1 <= 19) {
        // Cell size in 4096ths, 1.0 at radius 350, then scaled by a roll from 0.5 to just under
        // 1.5. At radius 1900 k is 22235, and the top roll 6143 gives 33347, beyond int16_t.
        const int32_t k = d.radius * 4096 / 350;
        for (int32_t i = 0; i < 4; i++) {
            psx_svector at = d.position;
            at.x = int16_t(at.x + skill_rand_spread(d.radius));
            at.y = int16_t(at.y + skill_rand_spread(d.radius));
            at.z = int16_t(at.z + skill_rand_spread(d.radius));
            const int32_t scale = ((fx_rand_mod(4096) + 2048) * k) >> 12;
            if (cell_data *c = fx_add<cell_data>(fx_tavrel_cell)) {
                c->position = at;
                c->scale = scale;
            }
        }
    }
    for (int32_t i = 0; i < 3; i++)
        d.angles[i] = int16_t(d.angles[i] + d.spins[i]);
    fx_draw_advance(s, LIGHT_LIFE);
}

// Ripple height by frame: a quarter cosine from 128 down to 0 by frame 20, flat until 50, then a
// quarter sine up to about 256 at frame 70. Twenty steps of 51 make 1020, just short of the
// quarter turn, 1024.
int32_t amplitude_at(int32_t f) {
    if (f <= 20) return psx_rcos(51 * f) * 128 >> 12;
    if (f <= 49) return 0;
    return psx_rsin(51 * (f - 50)) * 256 >> 12;
}

// Reaches 120 at frame 15, holds 128 from 16 to 58 and falls to 8 at frame 70. A LAST_FRAME above
// 70 would take it below zero, and the strips' 8-bit colour would wrap to bright.
int32_t grey_at(int32_t f) {
    if (f <= 15) return 8 * f;
    if (f <= 57) return 128;
    return 128 - 10 * (f - 58);
}

// Rises by 256 a frame to 2816 at frame 11, steps to 3072, and falls by 384 a frame after 62 to
// reach exactly 0 at frame 70.
void darken_stage(int32_t f) {
    if (f <= 11) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t(256 * f);
    } else if (f <= 61) {
        stage_fade_level = 3072;
    } else {
        stage_fade_level = int16_t(3072 - 384 * (f - 62));
    }
}

void fx_tavrel_main(int32_t) {
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    const int32_t paused = fx_paused();
    // Added once: a pause at this frame must not add it again every frame.
    if (f == LIGHT_FRAME && !paused)
        if (model_data *m = fx_add<model_data>(fx_tavrel_model)) {
            m->position = d.position;
            m->angles[0] = m->angles[1] = m->angles[2] = 0;
            m->spins[0] = 132, m->spins[1] = 48, m->spins[2] = -82;
            m->scale = int16_t(d.radius * 4096 / 800);
            m->radius = d.radius;
        }
    tavrel_draw_strips(amplitude_at(f), 32, 128 * f, grey_at(f));
    darken_stage(f);
    if (f >= LAST_FRAME) {
        stage_fade_level = 0;
        fx_end(s);
        return;
    }
    if (paused) return;
    if (f == HIT_FRAME) queue_hit_event(int16_t(tavrel_target));
    s.word1++;
}

void fx_tavrel_setup(int32_t) {
    fx_end(fx_running_slot());
    if (main_data *m = fx_add<main_data>(fx_tavrel_main)) {
        m->position = skill_joint(tavrel_target);
        m->radius = skill_radius(tavrel_target, 384, 1900);
    }
}

void begin_fx_tavrel(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    tavrel_target = fx_first_target(targets);
    fx_add_task(fx_tavrel_setup);
    fx_opening_sound(targets, OPENING_SOUND);
}

} // namespace

// Folds the angle onto one stored quarter: 3000 reads -t[952]. The table needs its 1025th entry,
// since 1024 and 3072 both read t[1024], the peak. The mask also takes negative angles: -1024
// becomes 3072 and gives -4096.
int32_t tavrel_sin(int32_t a) {
    const int32_t i = a & 4095;
    const int16_t *t = tavrel_sine_table.t;
    if (i < 1024) return t[i];
    if (i < 2048) return t[2048 - i];
    if (i < 3072) return -t[i - 2048];
    return -t[4096 - i];
}

// With step 32 a full wave spans 128 strips, and the main task's 128 a frame moves it by four
// strips.
void tavrel_draw_strips(int32_t amplitude, int32_t step, int32_t phase, int32_t grey) {
    psx_bind_texture(11, 1, render_object_get_batch(ROW_PICTURE, tavrel_handle));
    uint8_t *p = reinterpret_cast<uint8_t *>(&fx_shared_packet);
    for (int32_t i = 0; i < TAVREL_STRIPS; i++) {
        int32_t dx = 0;
        if (amplitude != 0) {
            dx = amplitude * tavrel_sin(phase) >> 12;
            phase += step;
        }
        // Unshifted, x runs from 154 to 486, centred on 320. Strips sit 2 apart but are 4 high, so
        // neighbours overlap.
        const int32_t x = 2 * (77 + dx), y = 2 * i;
        std::memset(p, 0, sizeof fx_shared_packet);
        p[3] = 9;
        p[4] = p[5] = p[6] = uint8_t(grey);
        p[7] = 0x2e;
        const int32_t corner[4][2] = {{x, y}, {x + 332, y}, {x, y + 4}, {x + 332, y + 4}};
        const uint8_t uv[4][2] = {
            {0, uint8_t(i)}, {166, uint8_t(i)}, {0, uint8_t(i + 2)}, {166, uint8_t(i + 2)}};
        for (int32_t k = 0; k < 4; k++) {
            put_le16(p + 8 + 8 * k, uint16_t(corner[k][0]));
            put_le16(p + 10 + 8 * k, uint16_t(corner[k][1]));
            p[12 + 8 * k] = uv[k][0];
            p[13 + 8 * k] = uv[k][1];
        }
        put_le16(p + 14, STRIP_PALETTE);
        psx_set_2d(0.5f, 1.0f);
        fx_draw_prim(&fx_shared_packet.head);
    }
}

void load_fx_tavrel(void) {
    fx_load_module(&tavrel_handle, "blue/tavrel");
}

int32_t start_fx_tavrel(uint16_t targets, int32_t actor) {
    load_fx_tavrel();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_tavrel(targets, actor);
    return 0;
}
