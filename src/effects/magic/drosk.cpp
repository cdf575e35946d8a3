/*
 * Darkens the actors and stage, runs a flare over one target against a white backdrop, and puts
 * the actors' look back. The darkness task spans the whole effect: it saves the actors at frame 0,
 * adds the flare's setup at frame 8 and restores them at frame 93. The setup hands the main and
 * gather tasks to the shared flare code, which gets this effect's sprites and routines through one
 * table. The main task only writes the backdrop state; the darkness task draws from it and hides
 * or shows the stage, so it has to outlive the main task.
 */
#include "effects/magic/drosk.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/magic/flare.h"
#include "effects/magic/rocks.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

render_object *drosk_handle;
int32_t drosk_first;
drosk_backdrop_state drosk_backdrop;

namespace {

constexpr int32_t DROSK_SOUND = 372;
constexpr int32_t ROW_RING = 0, ROW_STREAK = 1, ROW_CORE = 2;
// Counted on the main task's own counter, which starts only after the darkness has reached frame
// 8, so the two sets of frames are offset from each other.
constexpr int32_t HIT_FRAME = 65, LAST_FRAME = 77;
// The darkness's frames: the flare starts at 8, the actors and stage return from 85.
constexpr int32_t FLARE_FRAME = 8, RETURN_FRAME = 85, DARK_LAST = 93;
constexpr uint8_t STAGE_PARTS = 0x07;

struct saved_actor {
    int32_t pulse;
    uint8_t colour[3];
};
saved_actor drosk_saved[FX_ACTORS];

void *drosk_cursor;
effect_sprite_draw core_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw streak_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Declared ahead because the table names these routines and each routine in turn passes the table.
void fx_drosk_streak(int32_t);
void fx_drosk_spark(int32_t);
void fx_drosk_core(int32_t);
// Holds the addresses of the handle and cursor rather than their values, so the table can be
// constant although the module is loaded later.
const flare_kind DROSK = {
    &drosk_handle, &drosk_cursor, ROW_STREAK,      ROW_CORE,       30,           4, &streak_sprite,
    &spark_sprite, &core_sprite,  fx_drosk_streak, fx_drosk_spark, fx_drosk_core};

void fx_drosk_streak(int32_t) {
    flare_streak_frame(&DROSK);
}
void fx_drosk_spark(int32_t) {
    flare_spark_frame(&DROSK);
}
void fx_drosk_core(int32_t) {
    flare_core_frame(&DROSK);
}

// The ground ring: a textured quad lying flat at the point, growing.
void fx_drosk_ground(int32_t) {
    task_slot &s = fx_running_slot();
    flare_part_data &d = slot_data<flare_part_data>(s);
    psx_matrix m = {}, work;
    // 1024 is a quarter turn about x, which lays the upright quad flat.
    const psx_svector flat = {1024, 0, 0, 0};
    psx_rot_matrix(&flat, &m);
    fx_turned_current(&m, d.scale, &d.position, &work);
    psx_update_transform();
    // Corners go left to right, then top to bottom, and UV below has to keep the same order or the
    // texture twists.
    const psx_svector c[4] = {
        {-288, -288, 0, 0}, {288, -288, 0, 0}, {-288, 288, 0, 0}, {288, 288, 0, 0}};
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers4(&c[0], &c[1], &c[2], &c[3], &screen, &flag);
    psx_bind_texture(11, 1, render_object_get_batch(ROW_RING, drosk_handle));
    static constexpr uint8_t UV[4][2] = {{0, 128}, {128, 128}, {0, 255}, {128, 255}};
    rock_textured_quad(uint8_t(flare_dim(s.word1, 30)), 0x2e, 0x7908, 0x4f, UV);
    drosk_cursor = psx_get_prim_buffer();
    if (fx_paused()) return;
    d.scale = flare_grow(d.scale, d.growth);
    fx_draw_advance(s, 31);
}

void fx_drosk_gather(int32_t) {
    const flare_main_data *burst = flare_burst_due();
    if (!burst) return;
    const flare_main_data &d = *burst;
    const int32_t w = d.size;
    if (flare_part_data *g = fx_add<flare_part_data>(fx_drosk_ground)) {
        g->position = {d.position.x, 0, d.position.z, 0};
        // The growth brings the quad's half width of 288 up to w in 24 frames: w = 576 needs scale
        // 8192, so 341 a frame.
        g->growth = int16_t(((w * 4096) / 288) / 24);
    }
    flare_add_core(&DROSK, d.position, w);
}

void fx_drosk_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    flare_main_data &d = slot_data<flare_main_data>(s);
    const int32_t f = s.word1;
    flare_spawn(&DROSK, d, f);
    // The factor rises by 409 a frame to 3681 at frame 9, holds 4096 through frame 71, then drops
    // by 682 a frame to 4 at frame 77, where the backdrop is switched off.
    if (f < 10) {
        drosk_backdrop.r = drosk_backdrop.g = drosk_backdrop.b = 255;
        drosk_backdrop.on = 1;
        drosk_backdrop.factor = int16_t(f * 409);
    } else if (f <= 70) {
        drosk_backdrop.factor = 4096;
    } else {
        const int32_t v = 4096 - (f - 71) * 682;
        drosk_backdrop.factor = int16_t(v > 0 ? v : 0);
    }
    if (f == HIT_FRAME) {
        const int32_t a = drosk_first;
        // The range test comes first so that the shift is never made by a negative or too large
        // count.
        const bool barrier = a >= 0 && a < 16 && (played_result_mask(BARRIER_MASK) >> a & 1);
        effect_event *e = push_effect_event(barrier ? FX_EVENT_BARRIER_HIT : FX_EVENT_HIT_QUIET);
        e->word[0] = int16_t(a);
    }
    if (f >= LAST_FRAME) {
        drosk_backdrop.on = 0;
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_drosk_setup(int32_t) {
    fx_end(fx_running_slot());
    // flare_setup fills in the point, so the sound, panned by it, has to come after.
    psx_svector point;
    flare_setup(fx_drosk_main, fx_drosk_gather, drosk_first, &point);
    play_effect_sound(32, pan_of_point(&point), DROSK_SOUND);
}

// Rises 0, 512 up to 3584 at frame 7, returns the held value from 8 to 84, then falls from 4096 at
// 85 to 0 at 93.
int16_t darkness(int32_t f, int16_t held) {
    if (f < FLARE_FRAME) return int16_t(f * 512);
    if (f < RETURN_FRAME) return held;
    const int32_t v = 4096 - (f - RETURN_FRAME) * 512;
    return int16_t(v > 0 ? v : 0);
}

void fx_drosk_dark(int32_t) {
    task_slot &s = fx_running_slot();
    // Drawn, and the stage kept hidden, paused or not.
    if (drosk_backdrop.on) {
        psx_set_far_color(drosk_backdrop.r, drosk_backdrop.g, drosk_backdrop.b);
        const uint8_t black[3] = {0, 0, 0};
        uint8_t c[4] = {};
        psx_depth_cue(black, drosk_backdrop.factor, c);
        drosk_draw_backdrop(c[0], c[1], c[2]);
        stage_hide_flags |= STAGE_PARTS;
    } else {
        // Nothing else here clears these bits, so the main task must switch the backdrop off
        // before this task ends.
        stage_hide_flags &= uint8_t(~STAGE_PARTS);
    }
    if (fx_paused()) return;
    const int32_t f = s.word1;
    // The save has to come before the pulses are written below, or the darkened values would be
    // the ones restored.
    if (f == 0)
        for (int32_t a = 0; a < FX_ACTORS; a++) {
            fx_actor &x = fx_actors[a];
            drosk_saved[a].pulse = x.pulse;
            std::memcpy(drosk_saved[a].colour, x.colour, 3);
            x.pulse = 0;
            std::memset(x.colour, 0, 3);
        }
    // From frame 8 to 84 the pulses are not written, so this task leaves them at frame 7's 3584;
    // the stage level goes on to 4096.
    if (f < FLARE_FRAME || f >= RETURN_FRAME)
        for (fx_actor &x : fx_actors)
            x.pulse = darkness(f, int16_t(x.pulse));
    stage_fade_level = darkness(f, 4096);
    if (f == FLARE_FRAME) fx_add_task(fx_drosk_setup);
    // Comes after this frame's fade writes, so the saved values are what remain.
    if (f >= DARK_LAST) {
        for (int32_t a = 0; a < FX_ACTORS; a++) {
            fx_actors[a].pulse = drosk_saved[a].pulse;
            std::memcpy(fx_actors[a].colour, drosk_saved[a].colour, 3);
        }
        stage_fade_level = 0;
        fx_end(s);
        return;
    }
    s.word1++;
}

void begin_fx_drosk(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    fx_add_task(fx_drosk_dark);
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    // Cleared here because the darkness task tests it from its first frame, before the main task
    // exists to set it.
    drosk_backdrop.on = 0;
    drosk_first = fx_first_target(targets);
}

} // namespace

void drosk_draw_backdrop(uint8_t r, uint8_t g, uint8_t b) {
    uint8_t *p = psx_get_prim_buffer();
    for (int32_t i = 0; i < 30; i++) {
        std::memset(p, 0, 24);
        // The tag gives five words after it, the colour with its code and four corners, which
        // makes the 24 bytes. Code 0x28 is the flat opaque quad.
        put_le32(p, 5u << 24);
        p[4] = r, p[5] = g, p[6] = b;
        p[7] = 0x28;
        const int16_t top = int16_t(12 * i), bottom = int16_t(12 * i + 12);
        const int16_t xy[8] = {0, top, 638, top, 0, bottom, 638, bottom};
        for (int32_t k = 0; k < 8; k++)
            put_le16(p + 8 + 2 * k, uint16_t(xy[k]));
        psx_set_2d(0.99999f, 1.0f);
        // Each of the 30 bands, 12 lines high and 360 in all, is rebuilt in the same 24 bytes, so
        // the packet must be used up before this call returns.
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    }
    drosk_cursor = p;
}

void load_fx_drosk(void) {
    fx_load_module(&drosk_handle, "blue/drosk");
}

int32_t start_fx_drosk(uint16_t targets, int32_t actor) {
    load_fx_drosk();
    // The flare stands over the first target: without one it starts nothing.
    if (!fx_has_targets(targets)) return 0;
    begin_fx_drosk(targets, actor);
    return 0;
}
