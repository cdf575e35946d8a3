/*
 * Runs a chain of tasks that draw in view space, without reference to where the targets stand. The
 * emitter throws three bursts of sparks, then starts the glow and the white-out and ends. The
 * white-out is the master timeline: it draws the screen bands, hides the stage and starts the
 * rings at frame 32, queues the hits at 78 and has restored the stage by 84. Models and sparks
 * pass ostrel_cursor from one draw to the next, while bands are drawn at once from a local packet.
 */
#include "effects/magic/ostrel.h"

#include <initializer_list>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *ostrel_handle;
int32_t ostrel_targets;
// Copied to stage_fade_level on each frame of the white-out, 4096 being fully faded. It ends a run
// at 0, so the next one begins with the stage undimmed.
int16_t ostrel_fade;

namespace {

constexpr int32_t ROW_RING = 1, ROW_GLOW = 2;
constexpr int32_t SOUND_A = 310, SOUND_B = 311;
constexpr int32_t TARGET_BITS = 10;
constexpr int32_t SPARKS = 24;
// The three tables are read in parallel for the first burst. Spark 0 is (40, -32, -16) and flies
// at (80, -64, -64), as x and y are doubled and z is taken four times.
constexpr int16_t SPARK_X[SPARKS] = {40,  -40, -38, 12,  -8, 48,  -8,  -28, 36, 12, 14,  -26,
                                     -44, 40,  20,  -32, 16, -16, -24, -44, 32, 4,  -28, 32};
constexpr int16_t SPARK_Y[SPARKS] = {-32, -24, 26,  32,  -20, 8,   20, 10, 24, -8, -24, -32,
                                     24,  -18, -24, -28, 32,  -12, 38, -4, 20, 12, -24, -16};
constexpr int16_t SPARK_Z[SPARKS] = {-16, -16, -14, -14, -12, -16, -12, -10, -12, -8,  -14, -16,
                                     -16, -14, -10, -18, -12, -12, -10, -16, -10, -18, -14, -12};
// The white-out's frames: the stage hidden at 32, returning from 74, hit at 78, over at 84.
constexpr int32_t DARK_FRAME = 32, RETURN_FRAME = 74, PARTS_BACK = 75, HIT_FRAME = 78,
                  LAST_FRAME = 84;
constexpr uint8_t STAGE_PARTS = 0x07;

struct spark_data {
    psx_svector position; // words 2-5, view space
    int16_t velocity[3];  // 6-8
    int16_t scale;        // 9
    int16_t spare;
    int16_t reverse; // 11
};
struct glow_data {
    int16_t spare[4];
    int16_t scale, growth; // 6, 7
};
struct whiteout_data {
    uint32_t colour_in; // bytes 4-7
    uint32_t step_out;  // 8-11
    uint8_t rings_added;
};
struct ring_data {
    int16_t spare[4];
    int16_t scale, z, x, x_step, x_limit, chain; // 6-11
};

void *ostrel_cursor;
effect_cell_draw spark_cell = {-16, -32, 0, 32, 31, 31, 128, 128, 128, 0x3a, 0x7847, nullptr};
psx_matrix spark_matrix = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 4096}}, {0, 0, 0}};

// Loads the matrix as it stands, with no camera transform combined into it, so positions given
// here are relative to the viewer.
void draw_model(int32_t row, psx_matrix &m, uint32_t mirror, int16_t fade, int16_t variant) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
    effect_model_draw d = {};
    d.model = render_object_get_model(row, ostrel_handle);
    d.mirror = mirror;
    d.fade = fade;
    d.texture_variant = variant;
    ostrel_cursor = draw_effect_model(&d, nullptr, 12, ostrel_cursor);
}

void fx_ostrel_spark(int32_t) {
    task_slot &s = fx_running_slot();
    spark_data &d = slot_data<spark_data>(s);
    // Half the sparks play their four cells backward. Each cell lasts four steps: n 0 to 3 gives u
    // 0, and n 12 to 15 gives 96.
    const int32_t n = d.reverse ? 15 - s.word1 : s.word1;
    spark_cell.u = uint8_t((n >> 2) * 32);
    spark_matrix.m[0][0] = spark_matrix.m[1][1] = d.scale;
    spark_matrix.t[0] = d.position.x, spark_matrix.t[1] = d.position.y;
    spark_matrix.t[2] = d.position.z;
    psx_set_rot_matrix(&spark_matrix);
    psx_set_trans_matrix(&spark_matrix);
    spark_cell.batch = fx_world.common_texture(1);
    ostrel_cursor = draw_common_sprite(&spark_cell, nullptr, 12, ostrel_cursor);
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.velocity[0]);
    d.position.y = int16_t(d.position.y + d.velocity[1]);
    d.position.z = int16_t(d.position.z + d.velocity[2]);
    fx_draw_advance(s, 15);
}

void add_spark(int32_t vx, int32_t vy, int32_t vz) {
    spark_data *p = fx_add<spark_data>(fx_ostrel_spark);
    const int32_t scale = (host_rand() & 0xfff) + 2048;
    if (!p) return;
    p->position = {0, -30, 4096, 0};
    p->velocity[0] = int16_t(vx), p->velocity[1] = int16_t(vy), p->velocity[2] = int16_t(vz);
    p->scale = int16_t(scale);
    // Takes bit 3 of the scale as a coin toss, which saves a second roll: 2048 gives 0 and 2056
    // gives 1.
    p->reverse = int16_t((scale >> 3) & 1);
}

void fx_ostrel_glow(int32_t) {
    task_slot &s = fx_running_slot();
    glow_data &d = slot_data<glow_data>(s);
    psx_matrix m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = d.scale;
    m.t[1] = -30, m.t[2] = 512;
    draw_model(ROW_GLOW, m, 0x88, 0, 0);
    if (fx_paused()) return;
    // Twenty steps of 18 add 360, after which the glow holds its size until it ends.
    if (s.word1 < 20) d.scale = int16_t(d.scale + d.growth);
    fx_draw_advance(s, 33);
}

void fx_ostrel_ring(int32_t) {
    task_slot &s = fx_running_slot();
    ring_data &d = slot_data<ring_data>(s);
    const int32_t f = s.word1;
    psx_matrix m = {};
    const psx_svector quarter = {0, 0, 1024, 0};
    psx_rot_matrix(&quarter, &m);
    const psx_vector k = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&m, &k);
    m.t[0] = d.x, m.t[1] = -30, m.t[2] = d.z;
    // The fade joins on without a jump: 408 - 280 is 128 at frame 28, and 8 is left at frame 40.
    draw_model(ROW_RING, m, 8, int16_t(f >= 28 ? 408 - 10 * f : 128), 0x20);
    if (f >= 40 || d.x >= d.x_limit) {
        fx_end(s);
        return;
    }
    // The chain's next piece, one limit behind, the same age.
    if (d.chain && d.x >= 0) {
        // A piece adds its follower once, when its x is 0 or more. At step 10 and limit 263 the
        // first follower starts at -263, reaches 7 after 27 moves and then adds the next at -256.
        // The copied age makes the whole chain fade and end together. This comes before the pause
        // test, so clearing chain is what stops a paused piece from adding more.
        const ring_data next = {{}, d.scale, d.z, int16_t(d.x - d.x_limit), d.x_step, d.x_limit, 1};
        if (task_slot *t = fx_add_task(fx_ostrel_ring)) {
            slot_data<ring_data>(*t) = next;
            t->word1 = s.word1;
        }
        d.chain = 0;
    }
    if (fx_paused()) return;
    d.x = int16_t(d.x + d.x_step);
    s.word1++;
}

void add_ring(int16_t scale, int16_t z, int16_t step, int16_t limit) {
    if (ring_data *r = fx_add<ring_data>(fx_ostrel_ring)) *r = {{}, scale, z, 0, step, limit, 1};
}

void fx_ostrel_whiteout(int32_t) {
    task_slot &s = fx_running_slot();
    whiteout_data &d = slot_data<whiteout_data>(s);
    const int32_t f = s.word1;
    if (f < DARK_FRAME)
        ostrel_draw_bands_in(6, d.colour_in);
    else
        ostrel_draw_bands_out(3, d.step_out, f - DARK_FRAME);
    ostrel_cursor = psx_get_prim_buffer();
    // word1 stands still during a pause, so frame 32 can be run many times; the flag keeps the
    // rings from being added again.
    if (f == DARK_FRAME && !d.rings_added) {
        d.rings_added = 1;
        add_ring(182, 512, 10, 263);
        add_ring(218, 552, 4, 315);
        stage_hide_flags |= STAGE_PARTS;
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        ostrel_fade = 4096;
    }
    if (f >= RETURN_FRAME) {
        // 4096 at frame 74, 3687 at 75 when the parts are shown again, and 6 at 84, which the test
        // below turns into a clean 0.
        const int32_t v = 4096 - (f - RETURN_FRAME) * 409;
        ostrel_fade = int16_t(v > 0 ? v : 0);
        if (f == PARTS_BACK) stage_hide_flags &= uint8_t(~STAGE_PARTS);
    }
    if (f >= LAST_FRAME) ostrel_fade = 0;
    stage_fade_level = ostrel_fade;
    if (f >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    // Placed after the pause test, as a pause on this frame would otherwise queue the hits again
    // on every call.
    if (f == HIT_FRAME)
        for (int16_t t = 0; t < TARGET_BITS; t++)
            if (ostrel_targets & (1 << t)) queue_hit_event(t);
    if (f < DARK_FRAME) {
        // Adds 8 to each channel, giving 0xf8f8f8 at frame 31. The next sum would run past 24
        // bits, so it is held at white.
        d.colour_in += 0x080808;
        if (d.colour_in > 0xffffff) d.colour_in = 0xffffff;
    } else if (d.step_out > 0x010101 + 0x020202) {
        // Falls by 2 a channel from 0x24 down to 2, then rests at 1. The test above stops it
        // before the subtraction could go below zero and wrap.
        d.step_out -= 0x020202;
    } else {
        d.step_out = 0x010101;
    }
    s.word1++;
}

void fx_ostrel_emitter(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f == 0)
        for (int32_t j = 0; j < SPARKS; j++)
            add_spark(2 * SPARK_X[j], 2 * SPARK_Y[j], 4 * SPARK_Z[j]);
    else
        for (int32_t j = 0; j < SPARKS; j++) {
            const int32_t vx = (host_rand() & 127) * 2 - 128;
            const int32_t vy = (host_rand() & 127) * 2 - 128;
            // Ties depth speed to vx without another roll: from 40 (vx -128) to 96 (vx 126). It is
            // positive, so these sparks recede, while the first burst has negative z and comes
            // closer.
            add_spark(vx, vy, (vx & 15) * 4 + 40);
        }
    if (f == 2) {
        if (glow_data *g = fx_add<glow_data>(fx_ostrel_glow)) g->growth = 18;
        if (whiteout_data *w = fx_add<whiteout_data>(fx_ostrel_whiteout)) {
            w->colour_in = 0;
            w->step_out = 0x242424;
            w->rings_added = 0;
        }
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_ostrel_setup(int32_t) {
    fx_end(fx_running_slot());
    fx_add_task(fx_ostrel_emitter);
}

void begin_fx_ostrel(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    fx_add_task(fx_ostrel_setup);
    ostrel_targets = targets;
    play_effect_sound(33, 64, SOUND_A, SOUND_B);
}

void draw_band(int32_t top, int32_t bottom, uint32_t top_colour, uint32_t bottom_colour) {
    fx_packet p;
    const uint32_t rgb[4] = {top_colour, top_colour, bottom_colour, bottom_colour};
    auto xy = [](int32_t x, int32_t y) {
        // Packs x into the low half and y into the high half, both doubled: (319, 180) becomes 638
        // and 360.
        return uint32_t(uint16_t(2 * x)) | uint32_t(2 * y) << 16;
    };
    const uint32_t at[4] = {xy(0, top), xy(319, top), xy(0, bottom), xy(319, bottom)};
    fx_fill_gouraud_quad(&p, 0x3a, rgb, at);
    // The top byte holds the packet's length in words after the tag: four colours and four
    // corners.
    p.head.tag = 8u << 24;
    psx_set_2d(0.2f, 1.0f);
    fx_draw_prim(&p.head);
}

// Adds the packed colour as one number, which works because the steps used have equal channels.
// With 0x242424 seven steps reach 0xfcfcfc, and the eighth overflows and is held at white.
uint32_t lighter(uint32_t e, uint32_t step) {
    const uint32_t v = e + step;
    return v > 0xffffff ? 0xffffff : v;
}

} // namespace

void ostrel_draw_bands_in(int32_t h, uint32_t colour) {
    for (int32_t i = 0; i < 30; i++)
        draw_band(h * i, h * (i + 1), colour, colour);
}

void ostrel_draw_bands_out(int32_t h, uint32_t step, int32_t gap) {
    constexpr int32_t MIDDLE = 90;
    for (int32_t way : {-1, 1}) {
        uint32_t e = 0;
        for (int32_t i = 0; i < 30; i++) {
            // Skipped bands do not lighten e, so the light always starts from black at the edge of
            // the gap. From a gap of 30 nothing is drawn.
            if (i < gap) continue;
            const uint32_t next = lighter(e, step);
            // Lower edge e, upper edge e + step going up; the other way round going down.
            if (way < 0)
                draw_band(MIDDLE - h * (i + 1), MIDDLE - h * i, next, e);
            else
                draw_band(MIDDLE + h * i, MIDDLE + h * (i + 1), e, next);
            e = next;
        }
    }
}

void load_fx_ostrel(void) {
    fx_load_module(&ostrel_handle, "magic/ostrel");
}

// Does not test for targets: an empty mask still plays the whole effect, and no hit is queued.
int32_t start_fx_ostrel(uint16_t targets, int32_t actor) {
    load_fx_ostrel();
    begin_fx_ostrel(targets, actor);
    return 0;
}
