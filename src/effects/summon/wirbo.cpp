// The timeline, the stage tint, the flashes, the creature and its eyes, the view turning
// over and the sky. Hits go out at frame 405 for the targets that are not thrown; the
// thrown ones are struck from their own tasks (wirbo_ground.cpp).
#include "effects/summon/wirbo.h"

#include <iterator>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"
#include "bytes/bytes.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

// The module's models, filled by load_fx_wirbo and indexed by the ROW constants when drawing.
render_object *wirbo_set;
psx_svector wirbo_angles;
psx_matrix wirbo_effect_matrix;
// The effect's placement seen from the current camera. fx_wirbo_main rebuilds it on each call, and
// the sky is placed with it.
psx_matrix wirbo_view_effect;
// A scale of 16384 is four times normal size. The sky task turns this matrix in place.
psx_matrix wirbo_sky_matrix = {{{16384, 0, 0}, {0, 16384, 0}, {0, 0, 16384}}, {0, -20000, 7000}};

namespace {

constexpr int32_t FIRST_SOUND = 538, LAST_SOUND = 549;
constexpr int32_t ROW_EYE = 0, ROW_SKY = 1;
constexpr int32_t EFFECT_DISTANCE = 7000;
constexpr int16_t LAST_FRAME = 405;
constexpr uint8_t STAGE_NO_PARTS = 0x04, STAGE_NO_RAIN = 0x08;

// Bit i stands for fx_actors[i]. It is kept from the start of play for the height restore at frame
// 404 and the strike at 405.
uint16_t target_mask;
int16_t camera_variables[1];
// Heights of all actors as the effect begins, taken before its tasks can move anyone.
int16_t saved_y[FX_ACTORS];

camera_script_player camera = {&CAMERA_FORM_SUMMON_PASSES8, {}, {}, camera_variables, 1, nullptr};

// The eye channel's opcodes 64-69, the focus channel's 128-130; the last wait of each is
// variable 1 (a hold of 15 frames when someone is struck at the end).
const int16_t SCRIPT[] = {
    129,    0,      0,      0,     65,     5000,   -4000, 5000,   128,    4,     64,     4,
    130,    70,     0,      -2000, 2500,   67,     70,    3000,   -15000, 15000, 129,    0,
    -4000,  0,      65,     0,     -4000,  7000,   128,   15,     64,     15,    128,    30,
    64,     5,      69,     25,    4,      0,      -4000, 17000,  129,    0,     -4000,  2000,
    65,     -15000, -3000,  10000, 130,    35,     0,     -3000,  2000,   66,    35,     -15000,
    -500,   10000,  130,    15,    0,      -500,   7000,  64,     15,     130,   50,     0,
    -3000,  7000,   67,     50,    -10000, -5000,  25000, 129,    0,      -4000, 0,      65,
    -8000,  -5000,  8000,   130,   30,     0,      -3000, 1500,   66,     30,    -8500,  -6000,
    10000,  128,    35,     64,    35,     129,    0,     -10000, 7000,   65,    -30000, -10000,
    7000,   128,    10,     64,    10,     128,    15,    64,     15,     129,   0,      0,
    7000,   65,     -20000, -5000, 7000,   128,    20,    64,     20,     130,   25,     0,
    -20000, 7000,   66,     25,    -10000, -15000, 7000,  130,    50,     -3000, -20000, 7000,
    66,     50,     -10000, 0,     2000,   129,    0,     0,      7000,   65,    -10000, -5000,
    2000,   128,    -1,     64,    -1,     -1};
static_assert(std::size(SCRIPT) == 162);

// Bytes r, g, b of the stage tint's cycle.
const uint8_t STAGE_COLOURS[6][3] = {{144, 144, 0}, {176, 176, 176}, {64, 144, 64},
                                     {64, 64, 64},  {0, 144, 144},   {160, 0, 160}};

const psx_svector EYE_POINTS[2] = {{-400, -4400, 400, 0}, {400, -4400, 400, 0}};
effect_model_draw eye_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw sky_record = {nullptr, 0xa0, 0, 0, 0x20, 0};

// ---- screen tiles

// A semi-transparent tile over the battle view, its rectangle taken from the view at every
// draw.
void draw_tile(const uint8_t colour[3], float z) {
    uint8_t p[24] = {}; // room for the recorder, which reads a tile as three points
    // The top byte of the packet's tag is its length in words: three, for colour and code,
    // position, and size.
    put_le32(p, 0x03000000);
    p[4] = colour[0];
    p[5] = colour[1];
    p[6] = colour[2];
    // The GPU code for a single-colour rectangle of free size with semi-transparency.
    p[7] = 0x62;
    put_le16(p + 8, uint16_t(fx_view.x));
    put_le16(p + 10, uint16_t(fx_view.y));
    put_le16(p + 12, uint16_t(fx_view.width));
    put_le16(p + 14, uint16_t(fx_view.height));
    psx_set_2d(z, 1.0f);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
}

struct flash_data {
    // level runs from 0 to 0xffff and its high byte is the grey drawn. step is added on each
    // unpaused frame, and a step of 0 holds the flash.
    int32_t level, step;
};
task_slot *flash_task;

void fx_wirbo_flash(int32_t) {
    task_slot &s = fx_running_slot();
    flash_data &d = slot_data<flash_data>(s);
    if (!fx_paused() && d.step) {
        d.level += d.step;
        if (d.level <= 0) {
            fx_end(s);
            flash_task = nullptr;
            return;
        }
        // Full brightness stops the flash and keeps it on the screen until flash_out gives it a
        // negative step. flash_in(4) steps by 16384 and is capped here on the fourth frame.
        if (d.level > 0xffff) d.level = 0xffff, d.step = 0;
    }
    const uint8_t c = uint8_t(d.level >> 8);
    const uint8_t colour[3] = {c, c, c};
    draw_tile(colour, 0.1f);
}

// The flash task while it still runs: a reset of the pool may have handed its slot to
// another task.
task_slot *running_flash(void) {
    if (!flash_task) return nullptr;
    const ptrdiff_t i = flash_task - effect_tasks.slot;
    if (effect_tasks.routine[i] != fx_wirbo_flash || flash_task->word0 == -1) flash_task = nullptr;
    return flash_task;
}

void flash_in(int32_t n) {
    // A flash already on the screen is left alone. If the pool has no free slot, flash_task
    // becomes null, and the later flash_out then does nothing.
    if (running_flash()) return;
    flash_task = fx_add_task(fx_wirbo_flash);
    if (flash_task) slot_data<flash_data>(*flash_task) = {0, 0x10000 / n};
}

void flash_out(int32_t n) {
    if (!running_flash()) return;
    flash_data &d = slot_data<flash_data>(*flash_task);
    // From 65535 with n = 4 the step is -16383, which leaves 3 after four frames, so the task ends
    // on the fifth.
    d.step = -d.level / n;
}

void fx_wirbo_flash_pulse(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == 0) flash_in(4);
    if (s.word1 == 4) {
        flash_out(4);
        fx_end(s);
    }
    s.word1++;
}

// The background turns white over 20 frames; then the stage is no longer drawn.
void fx_wirbo_whiteout(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 20) {
        stage_hide_flags |= STAGE_NO_PARTS;
        fx_end(s);
        return;
    }
    psx_set_far_color(255, 255, 255);
    const uint8_t base[4] = {0, 0, 0, 0x62};
    uint8_t cued[4] = {};
    // Blends the black base towards the white far colour: t = 10 gives 2048, about half. The real
    // stage can be dropped at t = 20 because the background is almost white by then.
    psx_depth_cue(base, t * 4096 / 20, cued);
    draw_tile(cued, 0.9999f);
    if (!fx_paused()) s.word1++;
}

// ---- the stage

void fx_wirbo_stage_colours(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    // Each colour blends into the next over 16 frames and the cycle repeats after 96. At t = 24, k
    // = 1, j = 2 and u = 2048, so red is 176 + (2048 * -112 >> 12) = 120.
    const int32_t k = (t / 16) % 6, j = (k + 1) % 6, u = (t % 16) * 4096 / 16;
    for (int32_t c = 0; c < 3; c++)
        stage_colour[c] =
            uint8_t(STAGE_COLOURS[k][c] + (u * (STAGE_COLOURS[j][c] - STAGE_COLOURS[k][c]) >> 12));
    if (++s.word1 >= 405) fx_end(s);
}

// ---- the creature and its eyes

void fx_wirbo_creature(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    fx_actor &creature = fx_actors[SUMMON_CREATURE];
    // The creature was brought in at a height of -20000 by the timeline. One frame later it is put
    // at its real height, black and at full pulse, and the pulse then falls from frame 5.
    if (t == 1) {
        creature.y = -3000;
        creature.colour[0] = creature.colour[1] = creature.colour[2] = 0;
        creature.pulse = 4096;
        creature.scale = 3072;
    }
    if (t >= 5 && t <= 14) creature.pulse = 4096 - (t - 5) * 4096 / 10;
    if (++s.word1 >= 15) fx_end(s);
}

void fx_wirbo_eyes(int32_t) {
    task_slot &s = fx_running_slot();
    const psx_svector *points = &slot_data<psx_svector>(s);
    const int32_t t = s.word1;
    if (t >= 15) {
        fx_end(s);
        return;
    }
    int32_t scale;
    if (t < 3) {
        // Grows to half size in three frames, then shrinks from 2048 while fading over the other
        // twelve. The record is shared, so the fade has to be written on every call before the
        // eyes are drawn.
        scale = (t * 4096 / 3) / 2;
        eye_record.fade = 0;
    } else {
        const int32_t u = (t - 3) * 4096 / 12;
        scale = (4096 - u) / 2;
        eye_record.fade = int16_t(u);
    }
    psx_set_far_color(0, 0, 0);
    for (int32_t k = 0; k < 2; k++) {
        fx_wirbo_point_matrix(points[k], scale, 0);
        eye_record.model = render_object_get_model(ROW_EYE, wirbo_set);
        // The draw returns the advanced primitive cursor, which has to be stored so that the next
        // model is written after this one.
        effect_cursor_cell =
            static_cast<uint8_t *>(draw_effect_model(&eye_record, nullptr, 0, effect_cursor_cell));
    }
    if (!fx_paused()) s.word1++;
}

// ---- the view turning over

struct flip_data {
    // The whole turn from the upright view, not a step. It is kept in the slot so that a paused
    // frame can apply the same turn again.
    int16_t angle;
    int16_t kept_set; // the creature is turned only from the first unpaused frame on
    psx_svector kept;
};

void fx_wirbo_flip_view(int32_t) {
    task_slot &s = fx_running_slot();
    flip_data &d = slot_data<flip_data>(s);
    fx_actor &creature = fx_actors[SUMMON_CREATURE];
    const int32_t t = s.word1;
    bool last = false;
    if (!fx_paused()) {
        if (t == 0) {
            d.kept = {creature.x, creature.y, creature.z, 0};
            d.kept_set = 1;
        }
        if (t < 10) {
            // The remainder goes through two quarter-turn sines for a smooth start and stop. At t
            // = 9, e = 4096 and w ends as 4096, giving (2560 + 1536) / 2 = 2048, exactly half a
            // turn.
            const int32_t e = (t + 1) * 4096 / 10;
            int32_t w = 4096 - e;
            w = psx_rsin(w / 4);
            w = psx_rsin(w / 4);
            w = 4096 - w;
            d.angle = int16_t(((w * 2560 + e * 1536) >> 12) >> 1);
        } else if (t < 20) {
            // A shake that dies down around the upside-down view: t = 10 gives 2048 - 31 and t =
            // 11 gives 2048 + 29, with the swing down to 12 by t = 19.
            const int32_t e = (4096 - (t - 10) * 4096 / 15 - 5) * 32 >> 12;
            d.angle = int16_t(t & 1 ? 2048 + e : 2048 - e);
        } else if (t < 120) {
            d.angle = 2048;
        } else {
            d.angle = 0;
            last = true;
        }
    }
    psx_svector *eye = camera_script_out.eye, *focus = camera_script_out.focus;
    if (eye && focus) {
        // The creature turns with the view about the focus, so it stays where it was seen.
        const psx_svector back = {int16_t(-d.angle), 0, 0, 0};
        psx_matrix r{};
        psx_rot_matrix_yxz(&back, &r);
        // Measured from the focus before it is turned below, so the creature has to be placed
        // first.
        const psx_svector rel = {int16_t(d.kept.x - focus->x), int16_t(d.kept.y - focus->y),
                                 int16_t(d.kept.z - focus->z), 0};
        psx_svector turned;
        psx_apply_matrix_sv(&r, &rel, &turned);
        if (d.kept_set) {
            creature.rot_x = int16_t(-d.angle);
            creature.x = int16_t(focus->x + turned.x);
            creature.y = int16_t(focus->y + turned.y);
            creature.z = int16_t(focus->z + turned.z);
        }
        const psx_svector forward = {d.angle, 0, 0, 0};
        psx_rot_matrix_yxz(&forward, &r);
        // Eye and focus are turned in place about the coordinate origin by the same angle, which
        // keeps the distance between them.
        psx_apply_matrix_sv(&r, focus, focus);
        psx_apply_matrix_sv(&r, eye, eye);
    }
    // Ending waits until the zero angle has been applied above, which puts the creature back at
    // its kept position with no tilt.
    if (last) {
        fx_end(s);
        return;
    }
    if (!fx_paused()) s.word1++;
}

void fx_wirbo_sky(int32_t) {
    task_slot &s = fx_running_slot();
    psx_matrix m;
    psx_comp_matrix(&wirbo_view_effect, &wirbo_sky_matrix, &m);
    summon_load_matrix(&m);
    sky_record.model = render_object_get_model(ROW_SKY, wirbo_set);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&sky_record, nullptr, 0, effect_cursor_cell));
    if (fx_paused()) return;
    if (++s.word1 >= 120)
        fx_end(s);
    else
        psx_rot_matrix_y(16, &wirbo_sky_matrix);
}

// ---- the timeline

void end_of_play(task_slot &s) {
    flash_out(5);
    const uint16_t thrown = result_flag0_mask();
    summon_strike(uint16_t(target_mask & ~thrown));
    stage_hide_flags = 0;
    fx_end(s);
    fx_wirbo_free_layers();
    summon_free_sounds(FIRST_SOUND, LAST_SOUND);
}

void fx_wirbo_main(int32_t) {
    // Comes before the held check, so that whatever is still drawn during a hold follows the
    // camera.
    psx_comp_matrix(fx_camera(), &wirbo_effect_matrix, &wirbo_view_effect);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    switch (s.word1) {
    case 0:
        fx_add_task(fx_wirbo_stage_colours);
        start_stage_dim(4096, 5);
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    case 5:
        fx_add_task(fx_wirbo_swirl_spawner);
        fx_add_task(fx_wirbo_gust_spawner);
        play_effect_sound(0x22, 64, 538, 539, 540);
        break;
    case 74:
        summon_creature_enters(0, -20000, int16_t(wirbo_effect_matrix.t[2]),
                               int16_t(wirbo_angles.y + 2048));
        fx_add_task(fx_wirbo_creature);
        break;
    case 75:
        if (task_slot *e = fx_add_task(fx_wirbo_eyes)) {
            // The eyes task reads its two points from its slot, so they have to be written as soon
            // as the task is added.
            psx_svector *points = &slot_data<psx_svector>(*e);
            points[0] = EYE_POINTS[0];
            points[1] = EYE_POINTS[1];
        }
        break;
    case 120:
        play_effect_sound(0x22, 64, 541, 542, 543);
        break;
    case 154:
        fx_wirbo_grab_ground();
        break;
    case 155:
        fx_add_task(fx_wirbo_smoke_spawner);
        break;
    case 170:
        fx_add_task(fx_wirbo_funnel);
        fx_add_task(fx_wirbo_rock_spawner);
        break;
    case 280:
        fx_add_task(fx_wirbo_flash_pulse);
        play_effect_sound(0x22, 64, 544, 545, 546);
        break;
    case 284:
        fx_add_task(fx_wirbo_flip_view);
        break;
    case 285:
        fx_add_task(fx_wirbo_sky);
        break;
    case 308:
        summon_creature_leaves();
        break;
    case 310:
        fx_add_task(fx_wirbo_debris_spawner);
        fx_add_task(fx_wirbo_holes);
        fx_add_task(fx_wirbo_whiteout);
        play_effect_sound(0x22, 64, 547, 548, 549);
        break;
    case 320:
        if (const uint16_t thrown = result_flag0_mask())
            for_each_target_timed(thrown, 0, 2, fx_wirbo_lift_target);
        break;
    case 380:
        // Needs about 16 frames to reach full white, so the restoring at frame 404 happens unseen
        // behind it.
        flash_in(15);
        break;
    case 404:
        // Only the targets get their old height back; other actors keep theirs.
        for (int32_t i = 0; i < FX_ACTORS; i++)
            if (target_mask >> i & 1) fx_actors[i].y = saved_y[i];
        stage_fade_level = 0;
        stage_hide_flags &= uint8_t(~STAGE_NO_PARTS);
        break;
    case LAST_FRAME:
        end_of_play(s);
        return;
    default:
        break;
    }
    s.word1++;
}

void begin_fx_wirbo(uint16_t targets, int32_t actor) {
    effect_cursor_cell = psx_get_prim_buffer();
    load_fx_wirbo();
    target_mask = targets;
    psx_svector centre{};
    targets_centre(targets, &centre);
    fx_summon_origin(&centre, actor, EFFECT_DISTANCE, 0, &wirbo_angles, &wirbo_effect_matrix);
    // Has to come before any task is added, since the tasks move actors.
    for (int32_t i = 0; i < FX_ACTORS; i++)
        saved_y[i] = fx_actors[i].y;
    fx_wirbo_clear_particles();
    start_particle_runner(&wirbo_pool);
    // 15 when at least one target is not thrown, so the camera holds while the final strike shows,
    // and 0 when all are thrown. It is set before the script that reads it starts.
    camera_variables[0] = int16_t(targets & ~result_flag0_mask() ? 15 : 0);
    start_camera_script(&camera, SCRIPT, std::size(SCRIPT), &wirbo_effect_matrix, int16_t(actor));
    fx_add_task(fx_wirbo_main);
    stage_hide_flags |= STAGE_NO_RAIN;
}

} // namespace

void load_fx_wirbo(void) {
    fx_load_module(&wirbo_set, "SUMMON/wirbo");
}

int32_t start_fx_wirbo(uint16_t targets, int32_t actor) {
    // Clears what an earlier play left behind. This must precede begin_fx_wirbo, which fills the
    // matrix and the angles again.
    wirbo_effect_matrix = {};
    wirbo_angles = {0, 0, 0, 0};
    for (int32_t k = 0; k < 3; k++)
        wirbo_wander_angle[k] = wirbo_wander_speed[k] = 0;
    wirbo_hole_count = 0;
    flash_task = nullptr;
    begin_fx_wirbo(targets, actor);
    return 0;
}
