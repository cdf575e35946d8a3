// hardeath's frame: the set-up that places the effect and starts the timeline and camera,
// the timeline's schedule, the stage dim, the creature's events and the strike, and the
// sprite-and-model tasks (torches, the swinging lamp with its flames, the geysers).
#include "effects/summon/hardeath.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs a summon effect as small per-frame tasks driven by frame counts. start_fx_hardeath loads
// the module, queues the set-up and fills the globals; the set-up places the effect, adds the main
// task and starts the camera film. The main task refreshes the shared view matrices and adds the
// other tasks at fixed frames, while each task keeps its own count in word1. Those tasks meet
// through the globals below: the drawers read the view matrices, the flames read the matrix the
// lamp leaves, and a negative hardeath_done tells the long-lived tasks to end.
render_object *hardeath_handle;
int32_t hardeath_mask;
int32_t hardeath_actor;
int32_t hardeath_done;
psx_svector hardeath_yaw;
psx_matrix hardeath_place, hardeath_model, hardeath_platform;
psx_matrix hardeath_view_place, hardeath_view_model, hardeath_view_platform;
psx_matrix hardeath_lamp_matrix;
int32_t hardeath_smoke_radius;
int32_t hardeath_flare_count;

namespace {

constexpr int32_t EFFECT_DISTANCE = 5500, LAST_FRAME = 443;
// These count frames inside their own tasks, not on the main timeline. The creature's task is
// added at frame 205, so 26 lands near frame 231; the strike's task is added at 375, so 42 lands
// near 417, ahead of LAST_FRAME.
constexpr int32_t CREATURE_FRAME = 26, LEAVE_FRAME = 1, HIT_DELAY = 42;
// The sign bit alone: or-ing it in turns hardeath_done negative, which is what the tasks' < 0
// tests look for.
constexpr int32_t DONE = int32_t(0x80000000u);

// Rising frames of the torch spawner. It ends at count 17, so a larger last entry needs that limit
// raised with it, or the torch would not be added.
const int16_t TORCH_FRAME[4] = {2, 8, 13, 17};
const int16_t TORCH_YAW[4] = {1024, 2048, 3072, 0};
constexpr int32_t TORCH_LIFE = 199, FLICKER_STEP = 1024;
// Four points 880 out from the lamp's axis, in the lamp's own unscaled space; the lamp's matrix
// scales and swings them.
const int16_t FLAME_X[4] = {0, 0, 880, -880};
const int16_t FLAME_Z[4] = {-880, 880, 0, 0};

camera_script_player camera = {&CAMERA_FORM_SUMMON_HARDEATH, {}, {}, nullptr, 0, nullptr};

// One film: every step sets both points (focus first), then one timed command each.
const int16_t SCRIPT[] = {
    // 0-21
    0x81, 0, 0, 0, 0x41, 7000, -2000, 7000, 0x80, 22, 0x40, 22,
    // 22-54
    0x81, 0, 0, 0, 0x41, 7000, -2000, 7000, 0x82, 33, 0, 0, 0, 0x42, 33, 7000, -5000, 10000,
    // 55-114
    0x81, 0, 0, 0, 0x41, 0, -5000, -8000, 0x82, 60, 0, 0, 0, 0x42, 60, 0, -15000, -15000,
    // 115-174
    0x81, 0, 0, 0, 0x41, -3000, -2000, -15000, 0x82, 60, 0, 0, 0, 0x42, 60, 3000, -2000, -15000,
    // 175-234
    0x81, 0, -5000, 0, 0x41, -3000, -2000, -13000, 0x82, 60, 0, -1000, 0, 0x42, 60, 0, -2000,
    -13000,
    // 235-250
    0x81, 0, -1000, 0, 0x41, 0, -2000, -13000, 0x80, 16, 0x40, 16,
    // 251-274
    0x81, 0, -2300, 0, 0x41, 0, -2300, -1000, 0x80, 24, 0x40, 24,
    // 275-344: the eye swings round the focus
    0x81, 0, -2000, 0, 0x41, 4200, -5600, 4200, 0x82, 70, 0, -2000, 0, 0x43, 70, 0, -1800, -1500,
    // 345-364
    0x81, 0, -2000, 0, 0x41, 0, -1800, -1500, 0x82, 20, 0, -2000, 0, 0x42, 20, 0, -3000, -10000,
    // 365-376
    0x81, 0, -2000, 0, 0x41, 0, -3000, -10000, 0x82, 12, 0, -2000, 0, 0x42, 12, 0, -3000, -10000,
    // 377-452
    0x81, 0, 0, -5000, 0x41, 5000, -6600, 3000, 0x82, 76, 0, 0, -5000, 0x42, 76, 5000, -3000, 6000,
    -1};
// The steps last 22 + 33 + 60 + 60 + 60 + 16 + 24 + 70 + 20 + 12 + 76 = 453 frames, which covers
// the main task's end at 443 and the eight frames of the dim-out after it. Keep that margin when
// changing LAST_FRAME or a duration.
static_assert(std::size(SCRIPT) == 181);

void load(const psx_matrix &m) {
    summon_load_matrix(&m);
}

void draw_model(int32_t row, uint32_t flags, int16_t fade) {
    const effect_model_draw record = {
        render_object_get_model(row, hardeath_handle), flags, 0, fade, 0x20, 0};
    // The far colour is black, so the fade argument works as a darkness: the lamp passes 4096 to
    // begin unseen and comes down to 0.
    psx_set_far_color(0, 0, 0);
    // The drawer hands back the moved cursor; without storing it the next model would start from
    // the same place.
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&record, nullptr, 12, effect_cursor_cell));
}

void view_matrices(void) {
    // The first product feeds the second, so the order matters. Points given in the model's space
    // then need one matrix to reach the view.
    psx_comp_matrix(fx_camera(), &hardeath_place, &hardeath_view_place);
    psx_comp_matrix(&hardeath_view_place, &hardeath_model, &hardeath_view_model);
}

// ---- the stage dim

void fx_hardeath_dim_in(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == 0) stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    // The level is set before the count moves, so the eight frames give 0, 384, 768 and so on up
    // to 2688.
    stage_fade_level = int16_t(384 * s.word1);
    if (++s.word1 >= 8) fx_end(s);
}

// The dim lifts in eight frames; the last frame puts the stage back to full light, where
// the ramp alone would leave it an eighth dark.
void fx_hardeath_dim_out(int32_t) {
    // The main task has ended by now, yet the drifting smoke may still be drawing through these
    // matrices, so this task carries on refreshing them, held or not.
    view_matrices();
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    stage_fade_level = int16_t(3072 - 384 * s.word1);
    if (s.word1 >= 7) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = 0;
        fx_end(s);
        return;
    }
    s.word1++;
}

// ---- torches and lamp flames

struct flame_data {
    int16_t pad[8];
    int16_t facing[2], offset, phase, index; // words 10-14
};

void pick_flicker(flame_data &d, int16_t index) {
    // The two sprites start mirrored against each other. The offset of 0-7 and a phase of whole
    // quarter turns keep flames lit on the same frame from flickering in step.
    d.facing[0] = int16_t(host_rand() & 1);
    d.facing[1] = int16_t(d.facing[0] ^ 1);
    d.offset = int16_t(host_rand() & 7);
    d.phase = int16_t((host_rand() & 3) * 1024);
    d.index = index;
}

// Two flame sprites facing the screen at the view-space point, pushed toward the eye, and
// a flickering glow model below them.
void draw_flame(flame_data &d, const psx_vector &at, int32_t frame, int32_t grey,
                int32_t sprite_scale, int32_t push, int32_t glow_scale, int32_t glow_fade) {
    // The unit vector has length 4096 and the eye is the view-space origin, so taking away push
    // times it moves the point nearer. A point at (0, 0, 9000) with a push of 900 ends at z 8100.
    psx_vector unit{};
    psx_vector_normal(&at, &unit);
    const psx_vector t = {at.x - (push * unit.x >> 12), at.y - (push * unit.y >> 12),
                          at.z - (push * unit.z >> 12)};
    for (int32_t k = 0; k < 2; k++) {
        psx_matrix m{};
        // A facing of 1 is a half turn about y, which mirrors the sprite. The matrix holds no part
        // of the camera's or the stage's rotation, so the sprite stays square to the screen.
        const psx_svector angles = {0, int16_t(2048 * d.facing[k]), 0, 0};
        psx_rot_matrix_yxz(&angles, &m);
        const psx_vector scale = {sprite_scale, sprite_scale, sprite_scale};
        psx_scale_matrix(&m, &scale);
        m.t[0] = t.x, m.t[1] = t.y, m.t[2] = t.z;
        load(m);
        effect_sprite_draw record = {nullptr,
                                     nullptr,
                                     uint8_t(grey),
                                     uint8_t(grey),
                                     uint8_t(grey),
                                     uint16_t((frame + 4 * k) % 8),
                                     0,
                                     nullptr};
        summon_draw_sprite(&record, HARDEATH_ROW_FIRE, hardeath_handle);
    }
    psx_matrix glow{};
    glow.m[0][0] = glow.m[1][1] = glow.m[2][2] = int16_t(glow_scale);
    glow.t[0] = t.x, glow.t[1] = t.y - 50, glow.t[2] = t.z;
    load(glow);
    // The phase moves a quarter turn a frame, so the sine's size swings between 0 and 4096 and s
    // between 768 and 4096. For a torch at full grey, glow_fade is 1536 and the fade alternates
    // between 4096 - 480 = 3616 and 1536.
    const int32_t s = std::min(std::abs(psx_rsin(d.phase)) + 768, 4096);
    const int32_t fade = std::clamp(4096 - (s * (4096 - glow_fade) >> 12), 0, 4096);
    draw_model(HARDEATH_ROW_GLOW, 0x88, int16_t(fade));
}

// Unless paused: each sprite picks a new facing when its own frame comes round to 0.
void flicker_on(task_slot &s, flame_data &d, int32_t frame) {
    if (fx_paused()) return;
    // The second sprite runs four frames ahead of the first, hence the two tests. Callers have
    // drawn already, so a new facing shows from the next frame on.
    if ((frame + 4) % 8 == 0) d.facing[1] = int16_t(host_rand() & 1);
    if ((frame + 4) % 8 == 4) d.facing[0] = int16_t(host_rand() & 1);
    // Wrapping in 16 bits does no harm here, as 65536 is a whole number of 4096-unit turns.
    d.phase = int16_t(d.phase + FLICKER_STEP);
    s.word1++;
}

void fx_hardeath_torch(int32_t) {
    task_slot &s = fx_running_slot();
    flame_data &d = slot_data<flame_data>(s);
    const int32_t i = d.index & 3, c = s.word1;
    psx_matrix local{};
    const psx_svector angles = {0, TORCH_YAW[i], 0, 0};
    psx_rot_matrix(&angles, &local);
    // A point 2600 out and 200 up, turned by the torch's yaw, gives its place on the circle. Of
    // the finished matrix just the translation goes to draw_flame.
    const psx_svector out = {0, -200, -2600, 0};
    psx_vector t;
    psx_apply_matrix(&local, &out, &t);
    local.t[0] = t.x, local.t[1] = t.y, local.t[2] = t.z;
    psx_matrix placed, torch;
    psx_comp_matrix(&hardeath_view_place, &hardeath_platform, &placed);
    psx_comp_matrix(&placed, &local, &torch);
    const psx_vector at = {torch.t[0], torch.t[1], torch.t[2]};
    const int32_t frame = (c + d.offset) % 8;
    // Brightness climbs 10 a frame to 80, then falls over the last eight frames of TORCH_LIFE:
    // count 192 gives 70 and 199 gives 0. From there it stays at 0, and the task waits unseen for
    // the end signal.
    int32_t grey = 80;
    if (c < 8)
        grey = 10 * c;
    else if (c > TORCH_LIFE - 8)
        grey = std::max(0, 80 - 10 * (c - (TORCH_LIFE - 8)));
    // The glow follows the sprites' grey: at grey 0 the fade is 4096, fully black, and at 80 its
    // brightest value is 1536.
    draw_flame(d, at, frame, grey, 7200, 900, 8192, 4096 - 32 * grey);
    if (hardeath_done < 0) {
        fx_end(s);
        return;
    }
    flicker_on(s, d, frame);
}

void fx_hardeath_torch_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int16_t i = 0; i < 4; i++)
        if (s.word1 == TORCH_FRAME[i])
            if (flame_data *d = fx_add<flame_data>(fx_hardeath_torch)) pick_flicker(*d, i);
    // Tested after the loop so that the torch due at 17 is still added on the final call.
    if (s.word1 >= 17) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_hardeath_lamp_flame(int32_t) {
    task_slot &s = fx_running_slot();
    flame_data &d = slot_data<flame_data>(s);
    const int32_t i = d.index & 3, c = s.word1;
    const psx_svector out = {FLAME_X[i], 10, FLAME_Z[i], 0};
    // The lamp's matrix already holds the view, the swing and the scale, so the flames ride along
    // with it. Its translation is added by hand, since this call applies the rotation part alone.
    psx_vector t;
    psx_apply_matrix(&hardeath_lamp_matrix, &out, &t);
    const psx_vector at = {t.x + hardeath_lamp_matrix.t[0], t.y + hardeath_lamp_matrix.t[1],
                           t.z + hardeath_lamp_matrix.t[2]};
    const int32_t frame = (c + d.offset) % 8;
    const int32_t grey = c < 8 ? 10 * c : 80;
    // From grey 64 up the subtraction would reach zero or less, so the fade is held at 0: these
    // glows peak brighter than the torches'.
    draw_flame(d, at, frame, grey, 6400, 800, 7372, std::max(0, 4096 - 64 * grey));
    if (hardeath_done < 0) {
        fx_end(s);
        return;
    }
    flicker_on(s, d, frame);
}

// ---- the lamp

struct lamp_data {
    int16_t pad[4];
    int16_t swing; // word 6
    int16_t pad2[2];
    int16_t phase; // word 9
};

void fx_hardeath_lamp(int32_t) {
    task_slot &s = fx_running_slot();
    lamp_data &d = slot_data<lamp_data>(s);
    psx_matrix r1, r2, lamp;
    // The 612 turn spins the lamp about its own axis, while a2 tilts it by the swing and sets the
    // direction it swings in.
    const psx_svector a1 = {0, 612, 0, 0}, a2 = {d.swing, 300, 0, 0};
    psx_rot_matrix(&a1, &r1);
    psx_rot_matrix_yxz(&a2, &r2);
    r2.t[0] = r2.t[1] = r2.t[2] = 0;
    r1.t[0] = r1.t[1] = r1.t[2] = 0;
    psx_comp_matrix(&r2, &r1, &lamp);
    const psx_vector scale = {5718, 5718, 5718};
    psx_scale_matrix(&lamp, &scale);
    // The lamp hangs 2100 below a pivot at y -6600, so at rest it would sit at y -4500. Turning
    // the hang by the unscaled r2 carries it along an arc about the pivot without the scale
    // stretching the length.
    const psx_svector hang = {0, 2100, 0, 0};
    psx_vector t;
    psx_apply_matrix(&r2, &hang, &t);
    lamp.t[0] = t.x, lamp.t[1] = t.y - 6600, lamp.t[2] = t.z;
    psx_comp_matrix(&hardeath_view_place, &lamp, &hardeath_lamp_matrix);
    load(hardeath_lamp_matrix);
    const int32_t c = s.word1;
    // Twelve frames of fade-in: 4096 at count 0 down to 345 at 11. Then the solid lamp row takes
    // over from the fading one.
    if (c < 12) {
        const int16_t fade = int16_t(4096 - 341 * c);
        draw_model(HARDEATH_ROW_LAMP_FADING, 0x88, fade);
        draw_model(HARDEATH_ROW_ROPE, 0xA0, fade);
    } else {
        draw_model(HARDEATH_ROW_LAMP, 0x80, 0);
        draw_model(HARDEATH_ROW_ROPE, 0xA0, 0);
    }
    if (hardeath_done < 0) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    // The swing is a cosine of 200 units, about 17.6 degrees, and comes round in 4096 / 64 = 64
    // frames. It is drawn on the next call, which is why the lamp starts with swing 200, the
    // cosine's value at phase 0, and phase 64.
    d.swing = int16_t(200 * psx_rcos(d.phase) >> 12);
    d.phase = int16_t(d.phase + 64);
    s.word1++;
}

void fx_hardeath_lamp_start(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == 2) {
        fx_end(s);
        // The lamp goes in ahead of its flames, as they read the matrix it writes.
        if (lamp_data *l = fx_add<lamp_data>(fx_hardeath_lamp)) l->swing = 200, l->phase = 64;
        for (int16_t i = 0; i < 4; i++)
            if (flame_data *d = fx_add<flame_data>(fx_hardeath_lamp_flame)) pick_flicker(*d, i);
        return;
    }
    s.word1++;
}

// ---- the geysers

struct geyser_data {
    int16_t pad[5];
    int16_t turn; // word 7
    int16_t pad2[2];
    int16_t height, growth; // words 10, 11
};

void fx_hardeath_geyser(int32_t) {
    task_slot &s = fx_running_slot();
    if (hardeath_done < 0) {
        fx_end(s);
        return;
    }
    geyser_data &d = slot_data<geyser_data>(s);
    const int32_t c = s.word1;
    psx_matrix local{};
    const psx_svector angles = {0, d.turn, 0, 0};
    psx_rot_matrix(&angles, &local);
    local.t[0] = local.t[1] = local.t[2] = 0;
    // Height stretches y alone; the model's own scale comes in through the view matrix.
    const psx_vector scale = {4096, d.height, 4096};
    psx_scale_matrix(&local, &scale);
    psx_matrix work;
    psx_comp_matrix(&hardeath_view_model, &local, &work);
    load(work);
    // The value holds at 128 for eight frames, then drops by 21 a frame to 23 at count 13, the
    // last one drawn.
    draw_model(HARDEATH_ROW_GEYSER, 8, int16_t(c < 8 ? 128 : 128 - 21 * (c - 8)));
    if (c >= 13) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    // Growth loses an eighth each frame, so the geyser shoots up and slows: heights run 1024,
    // 2048, 2944, 3728.
    d.height = int16_t(d.height + d.growth);
    d.growth = int16_t(d.growth - (d.growth >> 3));
    s.word1++;
}

void fx_hardeath_geyser_spawner(int32_t) {
    task_slot &s = fx_running_slot();
    if (hardeath_done < 0) {
        fx_end(s);
        return;
    }
    if (fx_timeline_held()) return;
    // Counts 2, 8, 14 and so on add a geyser. As one lasts 14 frames, up to three overlap, for
    // example at count 14.
    if (s.word1 >= 2 && s.word1 % 6 == 2)
        if (geyser_data *g = fx_add<geyser_data>(fx_hardeath_geyser))
            g->turn = 0, g->height = 1024, g->growth = 1024;
    s.word1++;
}

// ---- the creature, the end signal and the strike

void fx_hardeath_creature_enter(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == CREATURE_FRAME) {
        // The creature stands 875 behind the effect's centre, on the side away from the targets,
        // so the sign follows the yaw.
        const int32_t z = hardeath_place.t[2] + (hardeath_yaw.y == 0 ? 875 : -875);
        summon_creature_enters(0, -440, int16_t(z), hardeath_yaw.y);
        // The same 3584 (0.875 of full size) as the effect's model matrix, so creature and effect
        // keep one scale.
        fx_actors[SUMMON_CREATURE].scale = 3584;
        fx_hardeath_embers_start();
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_hardeath_finish(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == LEAVE_FRAME) {
        summon_creature_leaves();
        // Sets the end signal one frame before the rings start. Torches, lamp and flames draw once
        // more before they end; the geysers end without drawing.
        hardeath_done |= DONE;
    } else if (s.word1 == LEAVE_FRAME + 1) {
        // The toolkit starts nothing for an empty mask (its search would find no target).
        for_each_target_timed(uint16_t(hardeath_mask), int16_t(hardeath_actor), 2,
                              fx_hardeath_target_ring_start);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_hardeath_hits(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == HIT_DELAY) {
        summon_strike(uint16_t(hardeath_mask));
        fx_end(s);
        return;
    }
    s.word1++;
}

// ---- the timeline

void fx_hardeath_main(int32_t) {
    // Done before the held test, so that the tasks that still draw while the timeline stands
    // follow the current camera.
    view_matrices();
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    switch (s.word1) {
    case 0:
        fx_add_task(fx_hardeath_dim_in);
        break;
    case 5:
        fx_add_task(fx_hardeath_torch_spawner);
        fx_add_task(fx_hardeath_band_spawner);
        play_effect_sound(0x22, 64, 660, 661, 662);
        break;
    case 55:
        fx_add_task(fx_hardeath_platform_start);
        break;
    case 115:
        fx_add_task(fx_hardeath_pillar_spawner);
        break;
    case 175:
        fx_add_task(fx_hardeath_lamp_start);
        break;
    case 178:
        play_effect_sound(0x22, 64, 663, 664, 665);
        break;
    case 205:
        // Cleared before the spawner is added, so a second run of the effect starts from zero.
        hardeath_flare_count = 0;
        fx_add_task(fx_hardeath_flare_spawner);
        fx_add_task(fx_hardeath_column_start);
        fx_add_task(fx_hardeath_creature_enter);
        break;
    case 276:
        play_effect_sound(0x22, 64, 666, 667, 668);
        break;
    case 345:
        fx_add_task(fx_hardeath_geyser_spawner);
        fx_add_task(fx_hardeath_burst_start);
        break;
    case 348:
        play_effect_sound(0x22, 64, 669, 670, 671);
        break;
    case 375:
        fx_add_task(fx_hardeath_drift_start);
        fx_add_task(fx_hardeath_finish);
        fx_add_task(fx_hardeath_hits);
        break;
    // The last case returns after ending the task, so the count stays where it is; the dim-out
    // takes over the view matrices.
    case LAST_FRAME:
        fx_add_task(fx_hardeath_dim_out);
        fx_end(s);
        return;
    default:
        break;
    }
    s.word1++;
}

void fx_hardeath_setup(int32_t) {
    fx_end(fx_running_slot());
    psx_svector centre;
    targets_centre(uint32_t(hardeath_mask), &centre);
    if (psx_svector *words = fx_add<psx_svector>(fx_hardeath_main))
        *words = {centre.x, 0, centre.z, 0};
    // The yaw is still zero here, as begin_fx_hardeath cleared it, so the model matrix holds scale
    // and lift alone. The turn goes into hardeath_place further down; building this matrix after
    // it would apply the half turn twice.
    psx_rot_matrix_yxz(&hardeath_yaw, &hardeath_model);
    const psx_vector scale = {3584, 3584, 3584};
    psx_scale_matrix(&hardeath_model, &scale);
    hardeath_model.t[0] = 0, hardeath_model.t[1] = -1665, hardeath_model.t[2] = 0;
    // The facing test the other way round from the other summons, strict.
    const fx_actor *caster = fx_actor_of(hardeath_actor);
    // Without a caster the targets are compared with z 0.
    const int32_t caster_z = caster ? caster->z : 0;
    int32_t z;
    // Targets at z -1000 and a caster at 2000 give yaw 0 and z 4500; with the two swapped, yaw is
    // 2048 and z is -3500. Equal depths take the second branch.
    if (centre.z < caster_z) {
        hardeath_yaw.y = 0;
        z = centre.z + EFFECT_DISTANCE;
    } else {
        hardeath_yaw.y = 2048;
        z = centre.z - EFFECT_DISTANCE;
    }
    psx_rot_matrix_yxz(&hardeath_yaw, &hardeath_place);
    hardeath_place.t[0] = hardeath_place.t[1] = 0;
    hardeath_place.t[2] = z;
    const psx_svector turn = {0, 100, 0, 0};
    psx_rot_matrix_yxz(&turn, &hardeath_platform);
    // Fills the view matrices once at set-up, so they are valid before the main task's first run.
    view_matrices();
    start_camera_script(&camera, SCRIPT, std::size(SCRIPT), &hardeath_place,
                        int16_t(hardeath_actor));
}

void begin_fx_hardeath(uint16_t targets, int32_t actor) {
    fx_add_task(fx_hardeath_setup);
    // These are written after the set-up task is added, which relies on adding a task not running
    // it at once: the set-up reads the mask, the actor and the zero yaw.
    hardeath_mask = targets;
    hardeath_actor = actor;
    // A value left negative by an earlier run would end the new torches, lamp and geysers on their
    // first call.
    hardeath_done = 0;
    hardeath_yaw = {0, 0, 0, 0};
    hardeath_reset_trails();
}

} // namespace

void load_fx_hardeath(void) {
    fx_load_module(&hardeath_handle, "summon/hardeath");
}

int32_t start_fx_hardeath(uint16_t targets, int32_t actor) {
    load_fx_hardeath();
    begin_fx_hardeath(targets, actor);
    return 0;
}
