// The creature's run and crash: the timeline shows it and takes it away through the
// extra-model events, while its own task moves it straight down the effect's axis; every
// picture is a sprite turned to the screen, the crash picture a cell in view space.
#include "effects/summon/velun.h"

#include <iterator>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/summon.h"
#include "battle/fx/targeting.h"
#include "edge/polygon_model.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "graphics/dx_rend.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "polygon/anm_pose.h"

render_object *velun_set;
// In the effect's frame. The creature's task moves it, and the smoke spawner reads it to place new
// puffs.
psx_svector velun_creature_point = {0, 0, -15000, 0};
psx_matrix velun_effect_matrix;

namespace {

constexpr int32_t FIRST_SOUND = 589, LAST_SOUND = 594;
constexpr int32_t ROW_STARS = 16, ROW_EYES = 17, ROW_CRASH = 18;
constexpr int32_t PUFF_FRAMES = 16;
constexpr int16_t RUN_FROM = -15000;

// The timeline's frames.
constexpr int16_t ENTER_FRAME = 4, RUN_FRAME = 5, CRASH_FRAME = 65, DAZE_FRAME = 85;
constexpr int16_t LEAVE_FRAME = 133, HIT_FRAME = 135, LAST_FRAME = 150;

struct puff_data {
    int16_t position[3];
    int16_t velocity[3];
    int16_t scale;
};
struct stars_data {
    int16_t centre[3];
    int16_t angle;
};

psx_svector effect_angles;
// The camera times the effect matrix. The timeline rebuilds it every frame, before its test for a
// hold, so the sprites stay in place when the camera moves.
psx_matrix view_effect;
uint16_t kept_targets;

effect_sprite_draw smoke_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw dust_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw stars_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw eyes_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_cell_draw crash_record = {-128, -96, 0, 0, 255, 191, 128, 128, 128, 0x008d, 0x3ff0, nullptr};
psx_matrix crash_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
// The diagonal of 512 is an eighth of full scale (4096). Only the translations are rewritten as
// the head moves.
psx_matrix eye_matrices[2] = {{{{512, 0, 0}, {0, 512, 0}, {0, 0, 512}}, {0, 0, 0}},
                              {{{512, 0, 0}, {0, 512, 0}, {0, 0, 512}}, {0, 0, 0}}};
psx_matrix point_matrix;

camera_script_player camera = {&CAMERA_FORM_SUMMON_FIXED7, {}, {}, nullptr, 0, nullptr};

// The two camera scripts: in from behind the running creature, on its head while it is
// dazed, then away.
const int16_t SCRIPT_A[] = {
    129,  0,      0,     -15000, 65,   0,     -500,  5000,  128, 24,   64,    24,   134, 3,
    0,    70,     3,     0,      129,  0,     0,     0,     65,  -500, -1000, 1000, 66,  20,
    -800, -1200,  3000,  66,     20,   -2000, -1500, 5000,  128, 20,   64,    20,   135, 71,
    129,  0,      0,     0,      65,   -5000, -5000, -5000, 128, 40,   64,    40,   129, 0,
    -200, -5000,  65,    0,      -300, -7000, 128,   50,    64,  50,   129,   0,    0,   0,
    65,   -10000, -5000, -5000,  128,  15,    64,    15,    -1};
const int16_t SCRIPT_B[] = {
    129,  0,   0,  -15000, 65,  0,   -1000,  5000,  128,   24,   64,   24,    134,   3,     0,
    70,   3,   0,  129,    0,   0,   1000,   65,    -800,  -500, 1000, 66,    20,    -6000, -500,
    2000, 128, 20, 64,     20,  135, 71,     129,   0,     0,    0,    65,    -2000, -2000, -7000,
    128,  40,  64, 40,     129, 0,   -200,   -5000, 65,    0,    -300, -7000, 128,   50,    64,
    50,   129, 0,  0,      0,   65,  -10000, -5000, -5000, 128,  15,   64,    15,    -1};
static_assert(sizeof SCRIPT_A / sizeof SCRIPT_A[0] == 79);
static_assert(sizeof SCRIPT_B / sizeof SCRIPT_B[0] == 74);

// ---- the eyes' hidden groups

// The creature's third and fourth textured groups (its own eyes) give way to the rolling
// eye sprites; their draw entries are kept to be put back at the end.
struct group_hide {
    int32_t done;
    // The number of textured groups met so far. It runs on across all the render groups of the
    // skeleton, not within one.
    int32_t seen;
    vertex_array *saved[2];
    // The address of each emptied entry. The restore writes through it, so the render group has to
    // stay allocated until then.
    vertex_array **place[2];
};
group_hide hidden;

void hide_group_cb(void *state, render_group *g) {
    group_hide &h = *static_cast<group_hide *>(state);
    if (!g || !g->model || !g->model->groups || !g->arrays) return;
    // The same index reads both the draw entries and the model's groups, so the loop stops at the
    // smaller count.
    for (int32_t i = 0; i < g->group_count && i < g->model->group_count; i++) {
        if (!g->model->groups[i].textured) continue;
        // The count starts at zero, so 2 and 3 are the third and fourth textured groups;
        // untextured ones were skipped without being counted.
        if (h.seen == 2 || h.seen == 3) {
            const int32_t k = h.seen - 2;
            h.saved[k] = g->arrays[i];
            h.place[k] = &g->arrays[i];
            g->arrays[i] = nullptr;
            h.done = 1;
        }
        h.seen++;
    }
}

void hide_groups(skeleton *skel) {
    // The eyes task calls this every frame. Once a group is hidden a second pass would save the
    // null entries over the real ones, so it stops here; while nothing has been found it tries
    // again on the next frame.
    if (hidden.done) return;
    hidden.seen = 0;
    skeleton_for_each_group(&hidden, hide_group_cb, skel);
}

void restore_groups(void) {
    if (!hidden.done) return;
    // A skeleton with only three textured groups fills one place, so each is tested. Clearing the
    // record afterwards lets the next run hide them again.
    for (int32_t k = 0; k < 2; k++)
        if (hidden.place[k]) *hidden.place[k] = hidden.saved[k];
    hidden = {};
}

// ---- drawing

void velun_point_matrix(const int16_t *point, int16_t scale) {
    summon_point_matrix(&view_effect, point, scale, &point_matrix);
}

void draw_sprite(effect_sprite_draw &record, int32_t row) {
    summon_draw_sprite(&record, row, velun_set);
}

// The smoke and the dust: one puff row a frame, 16 frames.
void draw_puff(effect_sprite_draw &record) {
    task_slot &s = fx_running_slot();
    const puff_data &d = slot_data<puff_data>(s);
    velun_point_matrix(d.position, d.scale);
    record.frame = 0;
    // The puff's age is its row in the set. The clamp keeps it at row 15 or below, since row 16
    // holds the stars.
    draw_sprite(record, s.word1 < PUFF_FRAMES ? s.word1 : PUFF_FRAMES - 1);
}

void fx_velun_smoke_puff(int32_t) {
    draw_puff(smoke_record);
    task_slot &s = fx_running_slot();
    // The puff moves only when the advance reports a step and word0 is not -1, so the data is not
    // touched after that mark.
    if (!fx_draw_advance(s, PUFF_FRAMES) || s.word0 == -1) return;
    puff_data &d = slot_data<puff_data>(s);
    for (int32_t k = 0; k < 3; k++)
        d.position[k] = int16_t(d.position[k] + d.velocity[k]);
    // The sideways speed keeps 3584/4096 each frame, so 160 becomes 140. The upward speed is not
    // damped, so a puff slows behind the creature but goes on rising.
    d.velocity[0] = int16_t(d.velocity[0] * 3584 >> 12);
    d.velocity[2] = int16_t(d.velocity[2] * 3584 >> 12);
}

void fx_velun_dust_puff(int32_t) {
    draw_puff(dust_record);
    task_slot &s = fx_running_slot();
    if (!fx_draw_advance(s, PUFF_FRAMES) || s.word0 == -1) return;
    puff_data &d = slot_data<puff_data>(s);
    d.position[1] = int16_t(d.position[1] + d.velocity[1]);
}

// Three puffs of smoke a frame behind the running creature.
void fx_velun_smoke_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 3; i++) {
        puff_data *p = fx_add<puff_data>(fx_velun_smoke_puff);
        // When no slot is free the rest of this frame's puffs are given up, but the counter below
        // still runs, so the spawner lasts 60 frames in any case.
        if (!p) break;
        p->position[0] = velun_creature_point.x;
        p->position[1] = velun_creature_point.y;
        p->position[2] = velun_creature_point.z;
        const int32_t speed = host_rand() % 100 + 100;
        // Half a turn only: the sine is then not negative, so the z speed is zero or less, against
        // the direction of the run, while x goes to either side.
        const int32_t a = host_rand() & 0x7ff;
        p->velocity[0] = int16_t(psx_rcos(a) * speed >> 12);
        p->velocity[1] = int16_t(-(host_rand() % 30 + 20));
        p->velocity[2] = int16_t(-psx_rsin(a) * speed >> 12);
        p->scale = int16_t((host_rand() & 0x7ff) + 4096);
    }
    if (++s.word1 >= 60) fx_end(s);
}

// Three puffs of dust a frame rising from the ground around the crash.
void fx_velun_dust_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 3; i++) {
        puff_data *p = fx_add<puff_data>(fx_velun_dust_puff);
        if (!p) break;
        // The dust covers x from -2000 to 1999 and z from -3000 to -1, on the ground at y = 0, and
        // has only an upward speed.
        p->position[0] = int16_t(host_rand() % 4000 - 2000);
        p->position[1] = 0;
        p->position[2] = int16_t(host_rand() % 3000 - 3000);
        p->velocity[0] = p->velocity[2] = 0;
        p->velocity[1] = int16_t(-(host_rand() % 30 + 20));
        p->scale = int16_t((host_rand() & 0x1fff) + 4096);
    }
    if (++s.word1 >= 50) fx_end(s);
}

// The crash picture pulses in a cycle of seven frames over the whole view.
void fx_velun_crash_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t k = s.word1 % 7;
    // Up in three steps and down in four: 4096, 5461, 6826, 8192, 7168, 6144, 5120, then 4096
    // again.
    const int32_t size = k < 3 ? 4096 + k * 4096 / 3 : 8192 - (k - 3) * 1024;
    crash_matrix.m[0][0] = crash_matrix.m[1][1] = int16_t(size);
    // At eight times the projection distance, eight view units make one pixel, whatever that
    // distance is.
    crash_matrix.t[2] = psx_get_geom_screen() * 8;
    summon_load_matrix(&crash_matrix);
    crash_record.batch = render_object_get_batch(ROW_CRASH, velun_set);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_common_sprite(&crash_record, nullptr, 0, effect_cursor_cell));
    fx_draw_advance(s, 20);
}

// Four stars circling over the dazed creature's head.
void fx_velun_stars(int32_t) {
    task_slot &s = fx_running_slot();
    stars_data &d = slot_data<stars_data>(s);
    for (int32_t k = 0; k < 4; k++) {
        // A quarter turn between the stars, on a level circle of radius 150 about the centre.
        const int32_t a = d.angle + 1024 * k;
        const int16_t p[3] = {int16_t(d.centre[0] + (psx_rsin(a) * 150 >> 12)), d.centre[1],
                              int16_t(d.centre[2] + (psx_rcos(a) * 150 >> 12))};
        velun_point_matrix(p, 1280);
        stars_record.frame = 0;
        draw_sprite(stars_record, ROW_STARS);
    }
    // At 64 a frame the ring makes a little over half a turn in its 35 frames.
    if (fx_draw_advance(s, 35) && s.word0 != -1) d.angle = int16_t(d.angle + 64);
}

// Rolling eyes on the creature's head in place of its own.
void fx_velun_eyes(int32_t) {
    task_slot &s = fx_running_slot();
    // The hook may be absent or give no skeleton yet; the sprites are then drawn without the
    // creature's own eyes being hidden.
    if (extra_hooks.extra_skeleton)
        if (skeleton *skel = extra_hooks.extra_skeleton()) hide_groups(skel);
    // The bone matrix already includes the camera, so the offsets come out in view space. Without
    // a bone the eyes keep the positions of the last frame that had one.
    if (const psx_matrix *head = summon_bone_matrix(SUMMON_CREATURE, 13)) {
        summon_load_matrix(head);
        const psx_svector offsets[2] = {{-50, 120, -90, 0}, {50, 120, -90, 0}};
        // Both points are worked out before either eye is drawn, because drawing loads the eye's
        // matrix over that of the head.
        for (int32_t k = 0; k < 2; k++) {
            psx_vector v;
            int32_t flag = 0;
            psx_rot_trans(&offsets[k], &v, &flag);
            eye_matrices[k].t[0] = v.x;
            eye_matrices[k].t[1] = v.y;
            eye_matrices[k].t[2] = v.z;
        }
    }
    eyes_record.frame = uint16_t(s.word1 & 7);
    for (const psx_matrix &m : eye_matrices) {
        summon_load_matrix(&m);
        draw_sprite(eyes_record, ROW_EYES);
    }
    fx_draw_advance(s, 50);
}

// The creature's run: up the effect's axis for 60 frames, then after the crash a quarter
// turn to one side.
void fx_velun_creature(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t t = s.word1;
    if (t >= 130) {
        fx_end(s);
        return;
    }
    // The run covers 250 a frame: t = 0 gives -15000, t = 30 gives -7500 and t = 59 gives -250,
    // where the point stays until t = 79.
    if (t < 60) velun_creature_point.z = int16_t(t * 15000 / 60 - 15000);
    // The creature is turned a quarter and set down beside the axis at z = -5000, the depth where
    // the stars circle.
    if (t == 79) {
        fx_actors[SUMMON_CREATURE].facing = int16_t(fx_actors[SUMMON_CREATURE].facing + 1024);
        velun_creature_point.z = -5000;
        velun_creature_point.x = -750;
    }
    // The actor needs a position without the camera, so the effect matrix is loaded here and not
    // view_effect.
    summon_load_matrix(&velun_effect_matrix);
    const psx_svector at = summon_transform(velun_creature_point);
    fx_actors[SUMMON_CREATURE].x = at.x;
    fx_actors[SUMMON_CREATURE].y = at.y;
    fx_actors[SUMMON_CREATURE].z = at.z;
    s.word1++;
}

void fx_velun_main(int32_t) {
    // Comes before the test for a hold, because the puffs and the stars are placed through this
    // matrix while the timeline stands still too.
    summon_view_matrix(&velun_effect_matrix, &view_effect);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t f = s.word1;
    // The end of the timeline is where the sounds are freed and the hidden eye groups put back,
    // after the creature was sent away at frame 133.
    if (f >= LAST_FRAME) {
        fx_end(s);
        summon_free_sounds(FIRST_SOUND, LAST_SOUND);
        restore_groups();
        return;
    }
    switch (f) {
    case 0:
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    case ENTER_FRAME:
        // This places the creature for its first frame, facing half a turn from the effect's own
        // angle. From the next frame its own task is added, which writes the position from then
        // on.
        summon_creature_enters(0, 0, int16_t(velun_effect_matrix.t[2] + RUN_FROM),
                               int16_t(effect_angles.y + 2048));
        break;
    case RUN_FRAME:
        fx_add_task(fx_velun_smoke_spawner);
        fx_add_task(fx_velun_creature);
        play_effect_sound(0x22, 64, 589, 590, 591);
        break;
    case CRASH_FRAME:
        fx_add_task(fx_velun_crash_flash);
        fx_add_task(fx_velun_dust_spawner);
        play_effect_sound(0x22, 64, 592, 593, 594);
        break;
    case DAZE_FRAME:
        // The centre matches the place where the creature's task sets it down. A full pool only
        // costs the stars; the eyes are still added.
        if (stars_data *d = fx_add<stars_data>(fx_velun_stars)) {
            d->centre[0] = 50;
            d->centre[1] = -500;
            d->centre[2] = -5000;
            d->angle = 0;
        }
        fx_add_task(fx_velun_eyes);
        break;
    case LEAVE_FRAME:
        summon_creature_leaves();
        break;
    case HIT_FRAME:
        summon_strike(kept_targets);
        break;
    default:
        break;
    }
    s.word1++;
}

void begin_fx_velun(uint16_t targets, int32_t actor) {
    kept_targets = targets;
    psx_svector centre;
    targets_centre(targets, &centre);
    // The origin is worked out before the camera starts, since the script is given a pointer to
    // this matrix.
    fx_summon_origin(&centre, actor, 0, 0, &effect_angles, &velun_effect_matrix);
    fx_add_task(fx_velun_main);
    // The pick is kept as a flag because the two scripts differ in length, 79 and 74 words, and
    // the player must get the length of the one chosen.
    const bool first = fx_rand_pick(SCRIPT_A, SCRIPT_B) == SCRIPT_A;
    start_camera_script(&camera, first ? SCRIPT_A : SCRIPT_B,
                        first ? std::size(SCRIPT_A) : std::size(SCRIPT_B), &velun_effect_matrix,
                        int16_t(actor));
}

} // namespace

void load_fx_velun(void) {
    fx_load_module(&velun_set, "SUMMON/VELUN");
}

int32_t start_fx_velun(uint16_t targets, int32_t actor) {
    load_fx_velun();
    begin_fx_velun(targets, actor);
    return 0;
}
