// A burst sprite that shrinks twice over two flashes, a swarm of 102 small sprites, and
// three columns that grow and turn at their own rates, while the stage glows red; every
// target is struck at frame 29.
#include "effects/magic/durma.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *durma_set;

namespace {

constexpr int32_t DURMA_SOUND = 142;
// Also keeps the small sprites' scale within 16 bits: at 1900 the largest possible is (4224 + 4095
// + 2048) * 11972 / 4096 = 30301.
constexpr int32_t MAX_RADIUS = 1900;
constexpr int32_t GROUP_RADIUS = 1536;
constexpr int16_t GROUP_HEIGHT = -1280;
constexpr int16_t BURST_SCALE = 21845;
constexpr int16_t BURST_STEP = BURST_SCALE / 8;
constexpr int16_t STAGE_LEVEL = 3584;

struct burst_data {
    psx_svector point;
    int16_t scale, step, reset, push;
};

// Used by both the main task and the sprite spawner; the main task reads only the point and
// radius, and its growth fields stay 0.
struct spread_data {
    psx_svector point;
    int16_t radius;
    int16_t growth, growth_step;
};

struct column_data {
    psx_svector point;
    int16_t scale, growth, angle;
};

struct sprite_data {
    psx_svector point;
    int16_t scale;
};

uint16_t durma_mask;
effect_sprite_draw burst_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw small_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw column_model = {nullptr, 0, 0, 0, 32, 0};
psx_matrix durma_work;

// The module draws through the effects' shared packet buffer.
void *cursor(void *next) {
    // Every draw in this module stores its returned cursor here, so the next one, from whichever
    // task, writes after it and not over it.
    effect_cursor_cell = static_cast<uint8_t *>(next);
    return next;
}

// The sprite records are shared by all tasks of a kind, so table, batch and frame are filled in
// again before each draw.
void draw_row_sprite(effect_sprite_draw &d, int32_t row, int32_t frame) {
    d.table = static_cast<spt_record *>(render_object_get_sprite(row, durma_set));
    d.page_batch = render_object_get_batch(row, durma_set);
    d.frame = uint16_t(frame);
    cursor(draw_effect_sprite(&d, nullptr, 12, effect_cursor_cell));
}

void fx_durma_burst(int32_t) {
    task_slot &s = fx_running_slot();
    burst_data &d = slot_data<burst_data>(s);
    const int32_t c = s.word1;
    effect_matrix_at(&d.point, d.scale, -d.push);
    draw_row_sprite(burst_sprite, 0, 0);
    if (fx_paused()) return;
    if (c == 2 || c == 6) screen_flash_in(1);
    if (c == 3) screen_flash_out(2);
    if (c == 7) screen_flash_out(4);
    // The scale drops from 21845 by 2730 a frame to 10925 at frame 4, is drawn there and then
    // reset, and shrinks again from frame 5 to 2735 at frame 12. The two flashes come in at frames
    // 2 and 6 and go out one frame later.
    if (c == 4) {
        d.scale = d.reset;
    } else if (c <= 11) {
        d.scale = int16_t(d.scale - d.step);
    }
    fx_draw_advance(s, 13);
}

// The three columns: model row, scale divisor, y-angle offset, spin, the fade-out's first
// frame and formula (base - slope x counter), and the last frame drawn.
struct column_kind {
    int32_t row, divisor, offset, spin, fade_from, fade_base, fade_slope, last;
};
// Each base is 128 + slope * first fade frame, so the fade-out starts from the held 128 without a
// jump: 408 - 14 * 20 = 128, ending at 408 - 14 * 28 = 16. Change the three values together.
constexpr column_kind COLUMN[3] = {
    {2, 750, 0, -20, 20, 408, 14, 28},
    {3, 620, -1024, -34, 22, 326, 9, 34},
    {3, 600, -1024, -26, 23, 335, 9, 35},
};

void column_step(const column_kind &k) {
    task_slot &s = fx_running_slot();
    column_data &d = slot_data<column_data>(s);
    const int32_t c = s.word1;
    const psx_svector angles = {0, int16_t(d.angle + k.offset), 0, 0};
    psx_matrix local;
    fx_turned_current(psx_rot_matrix(&angles, &local), d.scale, &d.point, &durma_work);
    column_model.model = render_object_get_model(k.row, durma_set);
    // Fades in from 11 by 9 a frame to 119 at frame 12, then holds 128 until the column's own
    // fade-out begins.
    column_model.fade = int16_t(c <= 12           ? 11 + 9 * c
                                : c < k.fade_from ? 128
                                                  : k.fade_base - k.fade_slope * c);
    cursor(draw_effect_model(&column_model, nullptr, 12, effect_cursor_cell));
    // On a false return the scale and angle are left as they are.
    if (!fx_draw_advance(s, k.last + 1)) return;
    // A scale past the 16-bit range goes on from 28672.
    const int32_t next = d.scale + d.growth;
    d.scale = int16_t(next > 32767 ? 28672 : next);
    d.angle = int16_t(d.angle + k.spin);
}

void fx_durma_column_a(int32_t) {
    column_step(COLUMN[0]);
}
void fx_durma_column_b(int32_t) {
    column_step(COLUMN[1]);
}
void fx_durma_column_c(int32_t) {
    column_step(COLUMN[2]);
}

void fx_durma_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const spread_data &d = slot_data<spread_data>(s);
    const int32_t c = s.word1;
    // The level climbs by 448 a frame and meets the held 3584 at frame 8. From frame 38 it falls
    // by 597 a frame to 2 at frame 44, and the clamp keeps frame 45 at 0.
    if (c < 8) {
        stage_colour[0] = 32;
        stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t(448 * c);
    } else if (c < 38) {
        stage_fade_level = STAGE_LEVEL;
    } else {
        const int32_t level = STAGE_LEVEL - 597 * (c - 38);
        stage_fade_level = int16_t(level < 0 ? 0 : level);
    }
    if (c == 8) {
        const task_routine columns[3] = {fx_durma_column_a, fx_durma_column_b, fx_durma_column_c};
        const int32_t r = d.radius * 4096;
        for (int i = 0; i < 3; i++)
            if (column_data *k = fx_add<column_data>(columns[i])) {
                // A smaller divisor makes a larger column. At the capped radius of 1900 the third
                // has base 12970, so it starts at 6485 and grows by 405 a frame to 20660 at frame
                // 35.
                const int32_t base = r / COLUMN[i].divisor;
                *k = {d.point, int16_t(base / 2), int16_t(base / 32), 0};
            }
    }
    // Tests bits 0 to 9 only; a higher bit in the mask gets no hit.
    if (c == 29)
        for (int16_t a = 0; a < 10; a++)
            if (durma_mask >> a & 1) queue_hit_event(a);
    if (c == 46) {
        // Only red needs clearing, as green and blue were already set to 0 during the rise.
        stage_fade_level = 0;
        stage_colour[0] = 0;
        fx_end(s);
        return;
    }
    s.word1++;
}

// Keeps its place and scale for its whole life; only the sprite frame changes, taken straight from
// the counter. The push toward the camera is a quarter of the scale, so larger sprites come
// further forward.
void fx_durma_sprite(int32_t) {
    task_slot &s = fx_running_slot();
    const sprite_data &d = slot_data<sprite_data>(s);
    effect_matrix_at(&d.point, d.scale, -(d.scale / 4));
    draw_row_sprite(small_sprite, 1, s.word1);
    fx_draw_advance(s, 8);
}

void fx_durma_sprites(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    spread_data &d = slot_data<spread_data>(s);
    const int32_t c = s.word1;
    // 34 frames of three sprites give the 102.
    if (c >= 3 && c <= 36) {
        const int32_t k = d.radius * 4096 / 650;
        // Sprites are scattered through a box reaching one and a half radii from the point on each
        // axis: radius 1536 gives 2304 either way.
        const int32_t h = d.radius + d.radius / 2;
        for (int i = 0; i < 3; i++) {
            const int16_t x = int16_t(d.point.x + fx_rand_mod(2 * h) - h);
            const int16_t y = int16_t(d.point.y + fx_rand_mod(2 * h) - h);
            const int16_t z = int16_t(d.point.z + fx_rand_mod(2 * h) - h);
            // The random part, 2048 to 6143, is a factor with 4096 as 1, and growth adds 128 a
            // frame, so later sprites run larger.
            const int32_t scale = (d.growth + host_rand() % 4096 + 2048) * k / 4096;
            if (sprite_data *p = fx_add<sprite_data>(fx_durma_sprite))
                *p = {{x, y, z, 0}, int16_t(scale)};
        }
        d.growth = int16_t(d.growth + d.growth_step);
    }
    s.word1++;
    if (s.word1 >= 46) fx_end(s);
}

void fx_durma_setup(int32_t) {
    task_slot &s = fx_running_slot();
    fx_end(s);
    const int32_t first = fx_first_target(durma_mask);
    psx_svector point;
    int32_t radius;
    // A lone target is centred on its joint with a radius fitted to its size: 1000 gives 1256,
    // while 1800 would give 2056 and is cut to 1900. Several targets share their centre, with a
    // fixed height and radius instead.
    if (count_targets(durma_mask) == 1) {
        actor_joint_position(first, fx_world.actor_joint(first, 0), &point);
        radius = fx_world.actor_size(first) + 256;
        if (radius > MAX_RADIUS) radius = MAX_RADIUS;
    } else {
        targets_centre(durma_mask, &point);
        point.y = GROUP_HEIGHT;
        radius = GROUP_RADIUS;
    }
    // Setup reads the position once and hands each task its own copy, so nothing follows a target
    // that moves. A task that cannot be added is skipped and the others still run.
    if (burst_data *b = fx_add<burst_data>(fx_durma_burst))
        *b = {point, BURST_SCALE, BURST_STEP, BURST_SCALE, int16_t(radius / 2)};
    if (spread_data *m = fx_add<spread_data>(fx_durma_main)) *m = {point, int16_t(radius), 0, 0};
    if (spread_data *p = fx_add<spread_data>(fx_durma_sprites))
        *p = {point, int16_t(radius), 0, 128};
}

} // namespace

void load_fx_durma(void) {
    fx_load_module(&durma_set, "magic/durma");
}

// Neither loads the module nor tests for an empty mask; start_fx_durma does both first, and a
// direct caller has to do the same.
void begin_fx_durma(uint16_t targets) {
    fx_begin_draw_list();
    fx_add_task(fx_durma_setup);
    // The setup task takes its targets from here, so this must be set before that task first runs,
    // and must stay unchanged until the hits at frame 29.
    durma_mask = targets;
    fx_opening_sound(targets, DURMA_SOUND);
}

int32_t start_fx_durma(uint16_t targets, int32_t) {
    load_fx_durma();
    if (fx_has_targets(targets)) begin_fx_durma(targets);
    return 0;
}
