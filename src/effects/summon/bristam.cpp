// The timeline, the view's shakes, the creature rising out of the pit, the flash, the dome
// and the explosion that fills the view. Every target is struck at frame 291.
#include "effects/summon/bristam.h"

#include <iterator>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

// Filled by load_fx_bristam. The drawing tasks look their rows up in it, so the load has to come
// before any of them runs.
render_object *bristam_set;
psx_svector bristam_angles;
psx_matrix bristam_effect_matrix;
// Camera and effect matrix combined. fx_bristam_main renews it on each run, and the dome builds
// its own matrix on it.
psx_matrix bristam_view_effect;

namespace {

constexpr int32_t FIRST_SOUND = 525, LAST_SOUND = 536;
// The explosion takes rows 3 to 14, the last of the module's fifteen. Row 2, the smoke, lies
// between and is not drawn by the code here.
constexpr int32_t ROW_FLASH = 0, ROW_DOME = 1, ROW_EXPLOSION = 3, EXPLOSION_ROWS = 12;
constexpr int32_t EFFECT_DISTANCE = 5000;
constexpr int16_t LAST_FRAME = 291;
constexpr uint8_t STAGE_NO_RAIN = 0x08;

// Kept from the start until the strike at the last frame, as the tasks receive no target argument.
uint16_t target_mask;

camera_script_player camera = {&CAMERA_FORM_SUMMON_FIXED8, {}, {}, nullptr, 0, nullptr};

// Ends in -1. The length is also handed to the camera player, and the assert below catches a value
// lost or added in an edit.
const int16_t SCRIPT_A[] = {
    129,    0,     0,     1500,  65,   10000, -3000,  -4500, 128,    14,    64,     14,
    129,    0,     0,     1500,  65,   10000, -3000,  -4500, 128,    30,    64,     30,
    129,    0,     10000, 2000,  65,   0,     -15000, 3000,  128,    30,    64,     30,
    129,    0,     -3000, 0,     65,   10000, -5000,  5000,  130,    30,    0,      -3500,
    0,      64,    30,    129,   0,    -2000, 0,      65,    0,      -1000, 10000,  130,
    40,     0,     -5000, 0,     64,   40,    128,    10,    64,     10,    129,    0,
    -1500,  2000,  65,    -8000, 0,    14000, 130,    35,    -1000,  -1500, 4000,   64,
    35,     129,   0,     -3800, 2000, 65,    -5000,  -3800, 7000,   128,   25,     64,
    25,     130,   5,     1000,  0,    3000,  66,     25,    -10000, -4000, 12000,  128,
    25,     64,    25,    130,   5,    1000,  0,      3000,  66,     5,     -10000, -5000,
    14000,  128,   5,     64,    5,    130,   20,     1000,  0,      3000,  66,     20,
    -10000, -7000, 22000, 128,   20,   64,    20,     128,   21,     64,    21,     -1};
static_assert(std::size(SCRIPT_A) == 144);
const int16_t SCRIPT_B[] = {
    129,   0,     0,      1500,  65,     -10000, -3000, -4500, 128,   14,     64,    14,   129,
    0,     0,     1500,   65,    -10000, -3000,  -4500, 128,   30,    64,     30,    129,  0,
    10000, 2000,  65,     0,     -15000, 3000,   128,   30,    64,    30,     129,   0,    -3000,
    0,     65,    -10000, -8000, 5000,   130,    30,    0,     -3500, 0,      64,    30,   129,
    0,     -2000, 0,      65,    0,      -15000, 8000,  130,   40,    0,      -5000, 0,    66,
    40,    2000,  1000,   18000, 128,    10,     64,    10,    129,   0,      -1500, 2000, 65,
    4000,  0,     7000,   130,   35,     -1000,  -1500, 4000,  66,    35,     4000,  0,    18000,
    129,   0,     -4000,  2000,  65,     -1000,  -2500, 7000,  128,   25,     64,    25,   130,
    5,     0,     0,      4000,  66,     25,     -1000, -5000, 18000, 128,    25,    64,   25,
    130,   5,     0,      0,     4000,   66,     5,     0,     -8000, 18000,  128,   5,    64,
    5,     130,   20,     0,     0,      4000,   66,    20,    0,     -10000, 20000, 128,  20,
    64,    20,    128,    21,    64,     21,     -1};
static_assert(std::size(SCRIPT_B) == 150);

// The model pointer stays null until draw_model fills it in, just before each draw.
effect_model_draw flash_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw dome_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
// In these matrices 4096 stands for 1.0, so the dome is about 2.3 wide. The middle value is
// replaced on every frame by fx_bristam_dome.
psx_matrix dome_matrix = {{{9472, 0, 0}, {0, 4096, 0}, {0, 0, 9472}}, {0, 0, 5000}};
effect_sprite_draw explosion_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
const psx_matrix EXPLOSION_MATRIX = {{{10240, 0, 0}, {0, 10240, 0}, {0, 0, 0}}, {0, -296, 4096}};

// E2(v): 0-4096 eased twice.
int32_t ease2(int32_t v) {
    // A full turn is 4096, so v / 4 covers a quarter turn and the sine climbs from 0 to 4096.
    // Doing it twice makes the start steeper: 2048 gives 2896 after the first sine and about 3670
    // after the second.
    return psx_rsin(psx_rsin(v / 4) / 4);
}

// The camera's eye and focus moved alike.
void nudge_camera(int32_t dy, int32_t dz) {
    // Moving both points by the same amount shifts the view without turning it. Either pointer may
    // be null and is then passed over.
    for (psx_svector *p : {camera_script_out.eye, camera_script_out.focus})
        if (p) {
            p->y = int16_t(p->y + dy);
            p->z = int16_t(p->z + dz);
        }
}

// Runs 80 frames: 40 along y, 30 along z, then 10 along y that fade from 50 to 5. Odd frames push
// one way and even frames the other.
void fx_bristam_shake(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= 80) {
        fx_end(s);
        return;
    }
    int32_t dy = 0, dz = 0;
    if (c < 40)
        dy = 50;
    else if (c < 70)
        dz = 50;
    else
        dy = ((4096 - (c - 70) * 4096 / 10) * 50) >> 12;
    if (c & 1)
        nudge_camera(dy, dz);
    else
        nudge_camera(-dy, -dz);
    s.word1++;
}

void fx_bristam_burst_shake(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t b = s.word1;
    // The swing shrinks while its sign flips: frame 0 gives -40, frame 1 gives -4 + 40 = 36, frame
    // 2 gives -32, and frame 9 ends at 4.
    int32_t v = ((b * 4096 / 10) * -5) >> 9, d = 40;
    if (!(b & 1)) v = -v, d = -40;
    nudge_camera(v + d, 0);
    if (++s.word1 > 9) fx_end(s);
}

void fx_bristam_creature(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= 45) {
        fx_end(s);
        return;
    }
    fx_actor &creature = fx_actors[SUMMON_CREATURE];
    const int16_t z = int16_t(bristam_effect_matrix.t[2]);
    // z is taken afresh from the matrix each frame, so the wobble of frames 30 to 39, which grows
    // from 0 to 899, does not add up and is gone at frame 40.
    creature.z = z;
    if (c >= 30 && c <= 39) {
        const int32_t k = (((c - 30) * 4096 / 10) * 1000) >> 12;
        creature.z = int16_t(c & 1 ? z + k : z - k);
    }
    if (c < 30) {
        // w goes from near 0 to 4096 over 30 frames, slowly at first, which takes the scale from
        // about 2048 to 4096 and the pulse from about 4096 to 0.
        const int32_t w = 4096 - ease2(4096 - (c + 1) * 4096 / 30);
        creature.scale = (w >> 1) + 2048;
        creature.pulse = 4096 - w;
    }
    if (c < 40) {
        // y goes from about 20000 to 20000 - 21000 = -1000 at frame 39. The five steps of 200 that
        // follow bring it to exactly 0.
        const int32_t d = 4096 - ease2(4096 - (c + 1) * 4096 / 40);
        creature.y = int16_t(((d * -21000) >> 12) + 20000);
    } else {
        creature.y = int16_t(creature.y + 200);
    }
    s.word1++;
}

void draw_model(effect_model_draw &record, int32_t row, int32_t depth) {
    // The matrix and the far colour have to be set before this call. The cursor returned by the
    // draw is stored back, so that the next primitive starts behind this one.
    record.model = render_object_get_model(row, bristam_set);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&record, nullptr, depth, effect_cursor_cell));
}

void fx_bristam_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const psx_svector &at = slot_data<psx_svector>(s);
    const int32_t c = s.word1;
    if (c >= 5) {
        fx_end(s);
        return;
    }
    flash_record.fade = 0;
    // The size grows from 0x500 = 1280 at frame 0 to 18632 + 1280 = 19912 at frame 4, the last one
    // drawn.
    fx_bristam_point_matrix(at, ((c * 4096 / 5) * 0x5b00 >> 12) + 0x500, 0);
    psx_set_far_color(0, 0, 0);
    draw_model(flash_record, ROW_FLASH, 0);
    // A pause stops the count but not the drawing, so the flash stays on screen in its present
    // state.
    if (!fx_paused()) s.word1++;
}

void fx_bristam_dome(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= 25) {
        fx_end(s);
        return;
    }
    dome_record.fade = int16_t(c < 15 ? 0 : (c - 15) * 4096 / 10);
    const int32_t d = c * 4096 / 25;
    int32_t e = d;
    // Four sines in a row make e shoot up early, while d grows evenly. The height is 3/8 of e and
    // 5/8 of d, times 0x3500, so it stays below 13568 and fits int16_t.
    for (int32_t k = 0; k < 4; k++)
        e = psx_rsin(e / 4);
    dome_matrix.m[1][1] = int16_t(((e * 1536 >> 12) + (d * 2560 >> 12)) * 0x3500 >> 12);
    psx_matrix m;
    psx_comp_matrix(&bristam_view_effect, &dome_matrix, &m);
    summon_load_matrix(&m);
    psx_set_far_color(0, 0, 0);
    draw_model(dome_record, ROW_DOME, 12);
    if (!fx_paused()) s.word1++;
}

// Twelve pictures in view space: the explosion fills the view.
void fx_bristam_explosion(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= EXPLOSION_ROWS) {
        fx_end(s);
        return;
    }
    summon_load_matrix(&EXPLOSION_MATRIX);
    explosion_record.frame = 0;
    summon_draw_sprite(&explosion_record, ROW_EXPLOSION + c, bristam_set);
    if (!fx_paused()) s.word1++;
}

// ---- the timeline

void fx_bristam_main(int32_t) {
    // Done before the hold check, so that the dome, which still draws while the timeline is held,
    // gets the current camera.
    psx_comp_matrix(fx_camera(), &bristam_effect_matrix, &bristam_view_effect);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t f = s.word1;
    if (f == 105) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(1024, 50);
    }
    switch (f) {
    case 0:
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    case 5:
        fx_add_task(fx_bristam_pit);
        fx_add_task(fx_bristam_dust_spawner);
        fx_add_task(fx_bristam_shake);
        play_effect_sound(0x22, 64, 525, 526, 527);
        break;
    case 43:
        // The 2048 is half a turn. The height of 20000 is where the curve in fx_bristam_creature
        // begins, so its first frame causes no jump.
        summon_creature_enters(0, 20000, int16_t(bristam_effect_matrix.t[2]),
                               int16_t(bristam_angles.y + 2048));
        break;
    case 44: {
        fx_actor &creature = fx_actors[SUMMON_CREATURE];
        creature.colour[0] = creature.colour[1] = creature.colour[2] = 0;
        creature.pulse = 4096;
        fx_add_task(fx_bristam_creature);
        break;
    }
    case 75:
        fx_add_task(fx_bristam_rock_spawner);
        break;
    case 85:
        play_effect_sound(0x22, 64, 528, 529, 530);
        break;
    case 105:
        fx_add_task(fx_bristam_fall_spawner);
        break;
    case 155:
        play_effect_sound(0x22, 64, 531, 532, 533);
        break;
    case 179:
        fx_add_task(fx_bristam_burst_shake);
        fx_bristam_add_bursts();
        break;
    case 190:
        fx_add_task(fx_bristam_spark_spawner);
        break;
    case 215:
        fx_bristam_add_beams();
        play_effect_sound(0x22, 64, 534, 535, 536);
        break;
    case 245:
        // fx_add may give back null, and then the flash is left out.
        if (psx_svector *at = fx_add<psx_svector>(fx_bristam_flash)) *at = {0, 0, 5000, 0};
        fx_add_task(fx_bristam_ray_spawner);
        break;
    case 250:
        fx_add_task(fx_bristam_dome);
        fx_bristam_throw_rocks();
        fx_bristam_start_scorch();
        break;
    case 270:
        fx_add_task(fx_bristam_explosion);
        break;
    case 272:
        screen_flash_in(10);
        break;
    case 289:
        start_stage_dim(0, 1);
        summon_creature_leaves();
        break;
    case LAST_FRAME:
        // Clears all the hide flags, not just the STAGE_NO_RAIN bit set at the start. The case
        // returns, because the slot has been ended and its counter must not be stepped any more.
        stage_hide_flags = 0;
        screen_flash_out(8);
        summon_strike(target_mask);
        fx_end(s);
        fx_bristam_free_layers();
        summon_free_sounds(FIRST_SOUND, LAST_SOUND);
        return;
    default:
        break;
    }
    s.word1++;
}

void begin_fx_bristam(uint16_t targets, int32_t actor) {
    effect_cursor_cell = psx_get_prim_buffer();
    target_mask = targets;
    psx_svector centre{};
    targets_centre(targets, &centre);
    // Fills the angles and the effect matrix from the targets' centre. It has to come before
    // start_camera_script, which is given that matrix.
    fx_summon_origin(&centre, actor, EFFECT_DISTANCE, 0, &bristam_angles, &bristam_effect_matrix);
    fx_bristam_clear_particles();
    start_particle_runner(&bristam_pool);
    const int16_t *script = static_cast<const int16_t *>(fx_rand_pick(SCRIPT_A, SCRIPT_B));
    start_camera_script(&camera, script,
                        script == SCRIPT_A ? std::size(SCRIPT_A) : std::size(SCRIPT_B),
                        &bristam_effect_matrix, int16_t(actor));
    fx_add_task(fx_bristam_main);
    stage_hide_flags |= STAGE_NO_RAIN;
}

} // namespace

void load_fx_bristam(void) {
    fx_load_module(&bristam_set, "SUMMON/BRISTAM");
}

// Clears what an earlier run left behind and loads the files itself, so it does not rely on a
// preload. begin_fx_bristam comes last because it needs both.
int32_t start_fx_bristam(uint16_t targets, int32_t actor) {
    fx_bristam_reset_pit();
    bristam_effect_matrix = {};
    bristam_angles = {0, 0, 0, 0};
    load_fx_bristam();
    begin_fx_bristam(targets, actor);
    return 0;
}
