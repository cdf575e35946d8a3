// The summon's timeline, the creature's flight, the view's turn and the camera script. The
// timeline owns what the module takes from outside its file set (the loose sky files, the
// ground wave's mesh, the sounds) and gives all of it back at its last frame; it hides the
// stage and the enemies while the battle is in space.
#include "effects/summon/greldon3.h"

#include <cstdio>
#include <iterator>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "file/file.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "mem/mem.h"

// Runs a 755-frame battle effect from two tasks started together, one cueing everything else by
// exact frame number and one moving the creature. Starting resets the shared state, loads the
// model set, fixes the effect frame on the targets, and then queues both tasks and the camera
// script. The view-times-effect matrix is rebuilt every frame, and the drawing helpers at the end
// read it. Both tasks stop counting while the timeline is held, which keeps their separate frame
// counters in step. The last frame strikes the targets and releases what was loaded.
render_object *greldon3_set;
psx_svector greldon3_angles;
psx_matrix greldon3_effect_matrix;
psx_matrix greldon3_view_effect;
psx_svector greldon3_creature_point;
psx_matrix greldon3_sky_matrix[2];
psx_svector greldon3_sky_angles[2];
psx_matrix greldon3_point;
psx_matrix greldon3_glow_matrix;
psx_matrix greldon3_beam_head_matrix;
psx_matrix greldon3_streak_matrix;
int32_t greldon3_charge_accumulator;
int32_t greldon3_sun_count;
int32_t greldon3_ray_angle;
greldon3_file greldon3_sky_files[SKY_FILES];
const char *const GRELDON3_SKY_NAMES[SKY_FILES] = {"SKY_A.LMD", "SKY_C.LMD", "SKY_B.PLY",
                                                   "SKY_D.PLY"};

namespace {

// Fifteen sounds, played as five groups of three from 674-676 to 686-688. The same range is loaded
// at frame 0 and freed at the end, so a new cue must stay inside it.
constexpr int32_t FIRST_SOUND = 674, LAST_SOUND = 688;
constexpr int16_t LAST_FRAME = 755;
// Stage parts left out while the battle is in space (all three groups), and the bit every
// summon sets for the stage's own particles.
constexpr uint8_t STAGE_ALL_GROUPS = 0x07, STAGE_NO_RAIN = 0x08;
constexpr uint32_t ENEMY_HIDE_BITS = ACTOR_OFF_STAGE | ACTOR_HIDDEN;
constexpr int32_t FIRST_ENEMY = 4;

// The targets are known at the start but struck only at the last frame, so the mask waits here.
uint16_t kept_targets;
uint32_t saved_enemy_flags[FX_ACTORS - FIRST_ENEMY];

camera_script_player camera = {&CAMERA_FORM_SUMMON_GRELDON3, {}, {}, nullptr, 0, nullptr};

// The one script: from high above down to the origin during the view's turn, onto the
// creature as it flies in, its sides, the shard point, its head for the charge, the beam
// from above, the sky from below, and a long pull-back through the explosion.
const int16_t SCRIPT[] = {
    8,      256,    1,      0,      0,      0,      65,     -200,   -2000,  -200,   0,      34,
    69,     34,     -736,   -3000,  -30000, -3000,  8,      512,    1,      0,      0,      0,
    65,     -100,   -2000,  -50,    0,      20,     69,     20,     640,    -1000,  -30000, -500,
    69,     90,     -511,   -1250,  -14500, -4750,  5,      90,     -511,   -750,   -2250,  0,
    69,     90,     511,    -1500,  -9000,  -9000,  5,      90,     511,    -1500,  -4500,  0,
    0,      30,     64,     30,     69,     80,     511,    0,      -14800, -15000, 6,      3,
    -1,     2,      40,     0,      0,      0,      0,      40,     7,      1,      -1600,  -11750,
    -10500, 65,     -4800,  250,    -8900,  0,      20,     64,     20,     1,      1600,   -11750,
    -10500, 65,     4800,   250,    -8900,  0,      30,     64,     30,     1,      0,      -10000,
    -10000, 65,     0,      -10000, -10000, 0,      45,     66,     45,     0,      -10000, -5000,
    1,      0,      -13750, -9540,  65,     -960,   -13750, -7140,  0,      68,     64,     63,
    69,     10,     -511,   -8000,  -14150, -8740,  2,      5,      -3200,  -12950, -8740,  0,
    17,     64,     17,     1,      0,      0,      0,      65,     -2000,  -16000, -18000, 0,
    55,     66,     55,     -1000,  -10000, -13000, 1,      0,      -20000, -400,   65,     0,
    -16000, -300,   0,      70,     64,     70,     1,      0,      0,      0,      65,     -5000,
    -6000,  -5000,  0,      10,     66,     10,     -20000, -20000, -15000, 0,      90,     66,
    90,     -20000, -20000, -15000, 1,      0,      0,      0,      65,     -15000, -10000, -5000,
    0,      20,     64,     20,     -1};
// The length is passed on in 16-bit values, not bytes; an entry added or dropped must change this
// count too.
static_assert(std::size(SCRIPT) == 209);

// The creature flies in along this step of the effect frame.
constexpr psx_svector FORWARD = {40, -200, -360, 0};

// Takes a point of the effect frame to the world: the rotation is applied first and the
// translation added by hand. With the half turn set at the start, x and z change sign, so (0,
// -9750, -10500) lands at z = centre + 10500.
void set_actor_place(const psx_svector &p) {
    psx_svector r;
    psx_apply_matrix_sv(&greldon3_effect_matrix, &p, &r);
    fx_actor &c = fx_actors[SUMMON_CREATURE];
    c.x = int16_t(r.x + greldon3_effect_matrix.t[0]);
    c.y = int16_t(r.y + greldon3_effect_matrix.t[1]);
    c.z = int16_t(r.z + greldon3_effect_matrix.t[2]);
}

void add_point(psx_svector &p, const psx_svector &d) {
    p.x = int16_t(p.x + d.x);
    p.y = int16_t(p.y + d.y);
    p.z = int16_t(p.z + d.z);
}

// Moves the creature's point in the effect frame, then converts it to the actor's place once per
// frame. Frames that match no branch, such as 345-393, keep the last point, scale and angles.
void fx_greldon3_creature(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    fx_actor &c = fx_actors[SUMMON_CREATURE];
    psx_svector &p = greldon3_creature_point;
    const int16_t y0 = greldon3_angles.y;
    if (f == 264) {
        psx_svector r;
        psx_apply_matrix_sv(&greldon3_effect_matrix, &p, &r);
        summon_creature_enters(int16_t(r.x + greldon3_effect_matrix.t[0]),
                               int16_t(r.y + greldon3_effect_matrix.t[1]),
                               int16_t(r.z + greldon3_effect_matrix.t[2]), y0);
        c.scale = 16;
    }
    if (f >= 264 && f <= 288) {
        // The first two frames only grow the creature; the other 23 move it, from (-2240, -5000,
        // 360) to (-1320, -9600, -7920). Scale climbs from 16 to 492 at r = 24, and the next
        // branch sets 512.
        const int32_t r = f - 264;
        if (r >= 2) add_point(p, FORWARD);
        c.scale = ((r * 4096 / 25) * 496 >> 12) + 16;
    } else if (f >= 289 && f <= 343) {
        // For 55 frames it flies on, turning half round between r = 15 and r = 35. At r = 25 the
        // fraction is 2048 of 4096, so the facing is y0 - 1024, a quarter turn.
        const int32_t r = f - 289;
        if (r == 0) c.scale = 512;
        if (r >= 15 && r < 35)
            c.facing = int16_t(y0 + ((-2048 * ((r - 15) * 4096 / 20)) >> 12));
        else if (r >= 35)
            c.facing = int16_t(y0 - 2048);
        psx_matrix turn = {};
        // Only the turn made since entry is used. The point lives in the effect frame, whose
        // matrix already holds y0, so the full facing would count that heading twice.
        const psx_svector a = {0, int16_t(c.facing - y0), 0, 0};
        psx_rot_matrix_yxz(&a, &turn);
        psx_svector w;
        psx_apply_matrix_sv(&turn, &FORWARD, &w);
        // The step shrinks as the ease rises, so the creature slows down over the flight. The
        // input stops at 4021 (r = 54), just short of 4096.
        const int32_t g = 4096 - greldon3_ease(r * 4096 / 55, 704);
        add_point(p, {int16_t(w.x * g >> 12), int16_t(w.y * g >> 12), int16_t(w.z * g >> 12), 0});
    } else if (f == 344) {
        // An absolute place, not a step: whatever the flight summed up is dropped here, and the
        // scale jumps eightfold.
        p = {0, -9750, -10500, 0};
        c.scale = 4096;
    } else if (f >= 394 && f <= 513) {
        const int32_t r = f - 394;
        if (r == 0) {
            c.colour[0] = c.colour[1] = c.colour[2] = 255;
            c.scale = 512;
            fx_world.mark_fading(SUMMON_CREATURE);
        }
        // One beat takes eight frames, as 512 is an eighth of a turn. The value runs between 0 and
        // 1024: 512 at r = 0, 1024 at r = 2, 0 at r = 6.
        c.pulse = ((psx_rsin(r * 512) + 4096) / 2) * 1024 >> 12;
        if (r == 45) c.scale = 4096;
    } else if (f == 514) {
        // The last beat, r = 119, leaves the pulse at 150, so it has to be cleared by hand.
        c.pulse = 0;
    } else if (f == 529) {
        p = {0, -10050, -10650, 0};
        c.rot_x = 384;
        c.scale = 512;
    } else if (f == 563) {
        summon_creature_leaves();
        fx_end(s);
    }
    set_actor_place(p);
    s.word1++;
}

// Keeps just the two hide bits of each enemy before setting them. A second call before the restore
// would save the bits as already set, and the enemies would then stay hidden.
void hide_enemies(void) {
    for (int32_t a = FIRST_ENEMY; a < FX_ACTORS; a++) {
        saved_enemy_flags[a - FIRST_ENEMY] = fx_actors[a].state_flags & ENEMY_HIDE_BITS;
        fx_actors[a].state_flags |= ENEMY_HIDE_BITS;
    }
}

// Clears the two bits and puts back the saved ones, so an enemy hidden beforehand stays hidden and
// changes to other flags in the meantime survive.
void restore_enemies(void) {
    for (int32_t a = FIRST_ENEMY; a < FX_ACTORS; a++)
        fx_actors[a].state_flags =
            (fx_actors[a].state_flags & ~ENEMY_HIDE_BITS) | saved_enemy_flags[a - FIRST_ENEMY];
}

void poll_event(int16_t number) {
    summon_event(FX_EVENT_POLL_THREAD)->word[0] = number;
}

// Clearing each entry after the free makes a repeated call do nothing, which matters because the
// load, the last frame and an early battle end all come here.
void free_sky_files(void) {
    for (greldon3_file &f : greldon3_sky_files) {
        if (f.data) mem_free(f.data, __FILE__, __LINE__);
        f = {};
    }
}

void load_sky_files(void) {
    // A play cut off before its end left its files: they go first.
    free_sky_files();
    for (int32_t k = 0; k < SKY_FILES; k++) {
        const char *path = fx_world.data_path(GRELDON3_SKY_NAMES[k]);
        int32_t size = 0;
        // A missing path or failed load leaves a null pointer with size 0, so a nonzero size
        // implies data.
        greldon3_sky_files[k].data =
            path ? static_cast<uint8_t *>(file_load(&size, path)) : nullptr;
        greldon3_sky_files[k].size = greldon3_sky_files[k].data ? size : 0;
    }
}

// Each cue matches one exact frame, and the counter moves on only at the bottom of an unheld call,
// so a cue fires once.
void fx_greldon3_main(int32_t) {
    // Rebuilt even while held, so the matrix keeps following the camera. The pan below multiplies
    // its turn into this result; without the fresh start each frame the turns would pile up.
    summon_view_matrix(&greldon3_effect_matrix, &greldon3_view_effect);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t f = s.word1;
    if (f >= 55 && f < 235) greldon3_pan(f - 55);
    // The stage groups are shown again before the strike, and the remaining hide bits, the
    // particle one included, are dropped after it. The return skips the counter.
    if (f >= LAST_FRAME) {
        screen_flash_out(15);
        stage_hide_flags &= uint8_t(~STAGE_ALL_GROUPS);
        stage_fade_level = 0;
        summon_strike(kept_targets);
        stage_hide_flags = 0;
        fx_end(s);
        greldon3_free_ground_wave();
        free_sky_files();
        summon_free_sounds(FIRST_SOUND, LAST_SOUND);
        return;
    }
    switch (f) {
    case 0:
        load_sky_files();
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    case 5:
        poll_event(7);
        screen_flash_in(25);
        play_effect_sound(0x22, 64, 674, 675, 676);
        break;
    case 34:
        // The swap to space falls between the flash-in of frame 5 and the flash-out of frame 40;
        // the backdrop tasks follow one frame later.
        stage_hide_flags |= STAGE_ALL_GROUPS;
        hide_enemies();
        break;
    case 35:
        // The earth's angles start level: a new task's words are cleared.
        fx_add_task(fx_greldon3_earth);
        fx_add_task(fx_greldon3_stars);
        fx_add_task(fx_greldon3_cosmos);
        break;
    case 40:
        screen_flash_out(15);
        break;
    case 235:
        fx_add_task(fx_greldon3_sun_spawner);
        break;
    case 240:
        play_effect_sound(0x22, 64, 677, 678, 679);
        break;
    case 395:
        fx_add_task(fx_greldon3_shard_spawner);
        fx_add_task(fx_greldon3_shard_core);
        break;
    case 440:
        fx_add_task(fx_greldon3_charge_spawner);
        fx_add_task(fx_greldon3_charge_glow);
        fx_add_task(fx_greldon3_ray_spawner);
        play_effect_sound(0x22, 64, 680, 681, 682);
        break;
    case 515:
        fx_add_task(fx_greldon3_beam);
        break;
    case 545:
        fx_add_task(fx_greldon3_shock_wave);
        fx_add_task(fx_greldon3_shock_lines);
        break;
    case 565:
        poll_event(8);
        break;
    case 576:
        screen_flash_in(6);
        break;
    case 585:
        poll_event(9);
        screen_flash_out(6);
        fx_add_task(fx_greldon3_sky);
        fx_add_task(fx_greldon3_blackout);
        fx_add_task(fx_greldon3_twinkle);
        break;
    case 595:
        play_effect_sound(0x22, 64, 683, 684, 685);
        break;
    case 610:
        fx_add_task(fx_greldon3_star_burst);
        break;
    case 642:
        poll_event(10);
        break;
    case 655:
        // The stage comes back from black for nine frames, until 664 hides it again for the
        // explosion. The enemies are restored here for good.
        stage_hide_flags &= uint8_t(~STAGE_ALL_GROUPS);
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = 0;
        start_stage_dim(4096, 10);
        restore_enemies();
        break;
    case 664:
        stage_hide_flags |= STAGE_ALL_GROUPS;
        break;
    case 665:
        // The sub-task pool is cleared before its runner and this frame's spawner are added.
        fx_greldon3_clear_subtasks();
        fx_add_task(fx_greldon3_pillar);
        fx_add_task(fx_greldon3_fireball_spawner);
        fx_add_task(fx_greldon3_run_subtasks);
        play_effect_sound(0x22, 64, 686, 687, 688);
        break;
    case 666:
        fx_add_task(fx_greldon3_blast_core);
        fx_add_task(fx_greldon3_dome);
        fx_add_task(fx_greldon3_ground_wave);
        fx_add_task(fx_greldon3_blast_ring_spawner);
        fx_add_task(fx_greldon3_streak_spawner);
        break;
    case 725:
        screen_flash_in(15);
        break;
    default:
        break;
    }
    s.word1++;
}

// Relies on the caller having zeroed the angles and the effect matrix: the half turn is only ever
// set here, never cleared, and only the z translation is written, leaving x and y at 0.
void begin_fx_greldon3(uint16_t targets, int32_t actor) {
    kept_targets = targets;
    psx_svector centre;
    targets_centre(targets, &centre);
    const fx_actor *caster = fx_actor_of(actor);
    // 2048 is half of a 4096-unit turn. It is used when the targets' centre has a smaller z than
    // the caster; with no caster the frame stays unturned.
    if (caster && centre.z < caster->z) greldon3_angles.y = 2048;
    psx_rot_matrix_yxz(&greldon3_angles, &greldon3_effect_matrix);
    greldon3_effect_matrix.t[2] = centre.z;
    fx_add_task(fx_greldon3_main);
    fx_add_task(fx_greldon3_creature);
    // One script for either value; the draw keeps the generator's sequence.
    host_rand();
    start_camera_script(&camera, SCRIPT, std::size(SCRIPT), &greldon3_effect_matrix,
                        int16_t(actor));
    stage_hide_flags |= STAGE_NO_RAIN;
}

// 4096 is 1.0 in these matrices, so this is a uniform scale of one eighth.
const psx_matrix SCALED_512 = {{{512, 0, 0}, {0, 512, 0}, {0, 0, 512}}, {0, 0, 0}};

} // namespace

int32_t greldon3_ease(int32_t t, int32_t w) {
    return ease_curve(t, w, CAMERA_EASE_BLEND);
}

// Each quarter lasts 45 steps with its own ease weight. At t = 100, q = 2 and r = 10, so u = 910
// and the angle is 2048 plus the eased part of 1024. The mask on q keeps the table index in range
// and wraps the angle after a full turn.
void greldon3_pan(int32_t t) {
    static const int16_t EASE[4] = {-511, 767, -1023, 767};
    const int32_t q = t / 45, r = t - 45 * q, u = r * 4096 / 45;
    const int32_t e = greldon3_ease(u, EASE[q & 3]);
    const psx_svector a = {0, int16_t(1024 * (q & 3) + (e * 1024 >> 12)), 0, 0};
    psx_matrix turn = {};
    psx_rot_matrix_yxz(&a, &turn);
    // The turn goes on the left, after the view, so the whole scene swings about the eye and not
    // about the effect's origin.
    psx_comp_matrix(&turn, &greldon3_view_effect, &greldon3_view_effect);
}

// Writes only the diagonal and the translation, counting on the zeros from the start for the rest.
// The result is one shared matrix that the next call overwrites, so use it before asking for
// another.
psx_matrix *greldon3_point_matrix(const psx_svector &point, int32_t scale, int32_t push) {
    psx_matrix &m = greldon3_point;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = int16_t(scale);
    summon_load_matrix(&greldon3_view_effect);
    psx_vector v;
    int32_t flag = 0;
    psx_rot_trans(&point, &v, &flag);
    if (push) {
        psx_vector n;
        psx_vector_normal(&v, &n);
        // Only depth changes; x and y stay. With push 400, a point straight ahead (n.z = 4096)
        // moves 400, while one at 45 degrees (n.z = 2896) moves 282.
        v.z += n.z * push >> 12;
    }
    m.t[0] = v.x;
    m.t[1] = v.y;
    m.t[2] = v.z;
    summon_load_matrix(&m);
    return &m;
}

// The draw returns the advanced packet cursor, which must be stored or the next draw would start
// from the old position. The record keeps the row's model afterwards.
void greldon3_draw_row(effect_model_draw &record, int32_t row) {
    record.model = static_cast<rsd_resource *>(render_object_get_model(row, greldon3_set));
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&record, nullptr, 12, effect_cursor_cell));
}

void greldon3_draw_row_at(effect_model_draw &record, int32_t row, const psx_matrix &m) {
    summon_load_matrix(&m);
    greldon3_draw_row(record, row);
}

// Composes into a local matrix, so m can be reused by the caller. The view matrix includes the
// pan, so models drawn this way turn with it.
void greldon3_draw_in_view(effect_model_draw &record, int32_t row, const psx_matrix &m) {
    psx_matrix work;
    psx_comp_matrix(&greldon3_view_effect, &m, &work);
    greldon3_draw_row_at(record, row, work);
}

const psx_matrix *greldon3_mouth_bone(void) {
    return summon_bone_matrix(SUMMON_CREATURE, GRELDON3_MOUTH_BONE);
}

void load_fx_greldon3(void) {
    fx_load_module(&greldon3_set, "SUMMON/GRELDON3");
}

// The reset must come before the begin step, which reads the angles and fills only part of the
// effect matrix. Values left from an earlier play would otherwise turn or shift this one.
int32_t start_fx_greldon3(uint16_t targets, int32_t actor) {
    greldon3_charge_accumulator = 0;
    greldon3_sun_count = 0;
    greldon3_ray_angle = 0;
    greldon3_angles = {};
    greldon3_effect_matrix = {};
    greldon3_view_effect = {};
    for (psx_matrix &m : greldon3_sky_matrix)
        m = {{}, {-40, -552, 4096}};
    greldon3_point = {};
    greldon3_creature_point = {-2240, -5000, 360, 0};
    greldon3_streak_matrix = {};
    for (psx_svector &a : greldon3_sky_angles)
        a = {1024, 1024, 1024, 0};
    greldon3_beam_head_matrix = SCALED_512;
    greldon3_glow_matrix = {};
    load_fx_greldon3();
    begin_fx_greldon3(targets, actor);
    return 0;
}

void end_fx_greldon3_files(void) {
    free_sky_files();
}
