// Each target's timeline keeps its own target and hit-joint point and hands the point to
// every part it starts, so that several targets at once each get their own ice and hit.
#include "effects/magic/freeze.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs the freeze spell as a tree of pool tasks: begin_fx_freeze has a timeline started for each
// target, the timeline's frame switch starts parts and spawners, and the spawners start flakes,
// puffs, gusts and rings. A task counts its frames in word1 of its slot and keeps its own data
// there, but the draw records, the matrices and the draw cursor are shared, so a part must set
// what it needs just before it draws. Parts go on drawing while paused without moving on; spawners
// and timelines stand still while the timeline is held. The module is loaded before a timeline
// starts, since the parts look up their models and sprites through its handle.
render_object *freeze_handle;

namespace {

constexpr int32_t COLD_SOUND_A = 452, COLD_SOUND_B = 453;
// Ice and base have two rows each, one for the solid stretch and one for the frames that use the
// fade. A part picks row and mirror value together: 128 with the solid row, 136 with the fading
// one.
constexpr int32_t ROW_SNOW = 0, ROW_ICE = 1, ROW_ICE_FADING = 2, ROW_BASE = 3, ROW_BASE_FADING = 4,
                  ROW_GUST = 5, ROW_SMOKE = 6, ROW_RING = 7, ROW_FLASH = 8;
// Negative y is up: ice and flash hang at this fixed height, whatever the height of the hit joint.
constexpr int16_t ICE_HEIGHT = -1400;
constexpr int16_t DIM_LEVEL = 1024, DIM_FRAMES = 4;
constexpr uint8_t DIM_BLUE = 128;
// Several targets at once ask more flakes and puffs than the effect pool holds: those leave
// this many slots to the timelines' own parts (ice, flash, base, gust, rings).
constexpr int32_t PART_RESERVE = 16;

// The timeline's frames.
constexpr int16_t SNOW_FRAME = 4, ICE_FRAME = 34, BURST_FRAME = 39, BASE_FRAME = 44,
                  GUST_FRAME = 54, HIT_FRAME = 79, LAST_FRAME = 94;

// words 2-5 the point, 6 the target.
struct main_data {
    // Taken once when the timeline starts, so a target that moves later is not followed.
    psx_svector point;
    int16_t target;
};
// A model part at its place, the timeline's point beside it.
struct part_data {
    psx_svector position;  // words 2-5
    psx_svector point;     // words 6-9
    // Only the rings use these two; the other parts carry 0 from add_part.
    int16_t scale, growth; // words 10-11
};
// word 0 the spawner's frame when made.
struct flake_data {
    psx_svector position; // words 2-5
    int16_t vx, vy, vz;   // words 6-8
    int16_t spare;
    int16_t scale;     // word 10
    // Where the flake rushes to. It needs its own copy, because the spawner has ended by the time
    // the rush begins.
    psx_svector point; // words 11-14
};
struct puff_data {
    psx_svector position;
    int16_t vx, vy, vz;
    int16_t spare;
    int16_t scale;
};

effect_sprite_draw freeze_snow_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw freeze_smoke_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
constexpr effect_model_draw MODEL_START = {nullptr, 136, 0, 0, 0x20, 0};
effect_model_draw freeze_ice_draw = MODEL_START, freeze_light_draw = MODEL_START,
                  freeze_breeze_draw = MODEL_START, freeze_base_draw = MODEL_START,
                  freeze_hoop_draw = MODEL_START;
psx_matrix freeze_ice_matrix = {{{1104, 0, 0}, {0, 1104, 0}, {0, 0, 1104}}, {0, 0, 0}};
psx_matrix freeze_light_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
// These start as zero and the parts write only diagonal entries and the translation, so all the
// other entries stay 0.
psx_matrix freeze_breeze_matrix, freeze_base_matrix, freeze_hoop_matrix;
psx_matrix freeze_work;
// Each draw takes the cursor that the draw before it returned, so the result must be stored back
// every time.
void *freeze_cursor;

// Expects the scale already in m and the fade already in the record; translation, far colour and
// model are filled in here. The fade runs from 0, full strength, towards 4096.
void place_model(effect_model_draw &record, int32_t row, psx_matrix &m, const psx_svector &at) {
    m.t[0] = at.x;
    m.t[1] = at.y;
    m.t[2] = at.z;
    fx_local_current(&m, &freeze_work);
    psx_set_far_color(0, 0, 0);
    record.model = render_object_get_model(row, freeze_handle);
    freeze_cursor = draw_effect_model(&record, nullptr, 12, freeze_cursor);
}

// A flake or puff: the pool still has room beside the parts.
task_slot *add_swarm_task(task_routine routine) {
    // Refuses while the reserve would be touched. Callers must take null as an ordinary answer and
    // do without the flake or puff.
    if (effect_tasks.live >= EFFECT_TASK_SLOTS - PART_RESERVE) return nullptr;
    return fx_add_task(routine);
}

// Ends the task on its last frame without drawing; 1 when it ended.
int32_t ends_at(task_slot &s, int16_t last) {
    // The limit is also the number of frames drawn: with 60, frames 0 to 59 are drawn and the next
    // call ends the task. The caller must return at once on 1, since the slot has been given up.
    if (s.word1 < last) return 0;
    fx_end(s);
    return 1;
}

void advance(task_slot &s) {
    if (!fx_paused()) s.word1++;
}

void fx_freeze_ice(int32_t) {
    task_slot &s = fx_running_slot();
    if (ends_at(s, 60)) return;
    const part_data &d = slot_data<part_data>(s);
    const int16_t f = s.word1;
    int32_t row = ROW_ICE;
    if (f < 5) {
        freeze_ice_draw.mirror = 136;
        freeze_ice_draw.fade = int16_t(4096 - f * 4096 / 5);
        row = ROW_ICE_FADING;
    } else if (f < 45) {
        freeze_ice_draw.mirror = 128;
        freeze_ice_draw.fade = 0;
    } else {
        freeze_ice_draw.mirror = 136;
        // Starts at 0 on frame 45, so the change of row makes no jump, and reaches 3822 on frame
        // 59, the last one drawn.
        freeze_ice_draw.fade = int16_t((f - 45) * 4096 / 15);
        row = ROW_ICE_FADING;
    }
    place_model(freeze_ice_draw, row, freeze_ice_matrix, d.position);
    advance(s);
}

// The flash faces the screen: placed in view space where the point projects.
void fx_freeze_light(int32_t) {
    task_slot &s = fx_running_slot();
    if (ends_at(s, 8)) return;
    const part_data &d = slot_data<part_data>(s);
    const int16_t f = s.word1;
    // Grows through 1024, 2112, 3200 and 4288, then holds 5376 from frame 4 while the fade goes 0,
    // 1024, 2048, 3072.
    const int32_t scale = f < 4 ? f * 4352 / 4 + 1024 : 5376;
    freeze_light_draw.fade = int16_t(f < 4 ? 0 : f * 1024 - 4096);
    const psx_matrix *camera = fx_camera();
    // The camera is loaded only to project the point; the flash's own matrix replaces it before
    // the draw.
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    psx_update_transform();
    int16_t screen[2] = {};
    int32_t p = 0, flag = 0;
    psx_rot_trans_pers(&d.position, screen, &p, &flag);
    int32_t ox = 0, oy = 0;
    psx_get_geom_offset(&ox, &oy);
    // Undoes the projection for a depth of 32 times the screen distance h: a point 40 pixels right
    // of the centre gets x = 1280, and 1280 x h / (32 x h) is 40 again. The fixed depth also keeps
    // the flash the same size on screen however far away the target stands.
    freeze_light_matrix.t[0] = (screen[0] - ox) * 32;
    freeze_light_matrix.t[1] = (screen[1] - oy) * 32;
    freeze_light_matrix.t[2] = psx_get_geom_screen() * 32;
    for (int32_t k = 0; k < 3; k++)
        freeze_light_matrix.m[k][k] = int16_t(scale);
    psx_set_rot_matrix(&freeze_light_matrix);
    psx_set_trans_matrix(&freeze_light_matrix);
    psx_set_far_color(0, 0, 0);
    freeze_light_draw.model = render_object_get_model(ROW_FLASH, freeze_handle);
    freeze_cursor = draw_effect_model(&freeze_light_draw, nullptr, 12, freeze_cursor);
    advance(s);
}

void fx_freeze_base(int32_t) {
    task_slot &s = fx_running_slot();
    if (ends_at(s, 50)) return;
    const part_data &d = slot_data<part_data>(s);
    const int16_t f = s.word1;
    const bool fading = f >= 35;
    freeze_base_draw.mirror = fading ? 136 : 128;
    freeze_base_draw.fade = int16_t(fading ? (f - 35) * 4096 / 15 : 0);
    // Grows from 128 by 144 a frame and holds 848 from frame 5 on.
    const int16_t scale = int16_t(f < 5 ? f * 720 / 5 + 128 : 848);
    for (int32_t k = 0; k < 3; k++)
        freeze_base_matrix.m[k][k] = scale;
    place_model(freeze_base_draw, fading ? ROW_BASE_FADING : ROW_BASE, freeze_base_matrix,
                d.position);
    advance(s);
}

void fx_freeze_breeze(int32_t) {
    task_slot &s = fx_running_slot();
    if (ends_at(s, 15)) return;
    const part_data &d = slot_data<part_data>(s);
    const int16_t f = s.word1;
    freeze_breeze_draw.fade = int16_t(f < 10 ? 0 : (f - 10) * 4096 / 5);
    // The gust spreads faster than it rises: from 256 both ways it is 3840 wide but 1928 high at
    // frame 14, the last one drawn.
    freeze_breeze_matrix.m[0][0] = freeze_breeze_matrix.m[2][2] = int16_t(f * 3840 / 15 + 256);
    freeze_breeze_matrix.m[1][1] = int16_t(f * 1792 / 15 + 256);
    place_model(freeze_breeze_draw, ROW_GUST, freeze_breeze_matrix, d.position);
    advance(s);
}

// The rings are drawn flat: their matrix's middle entry stays 0.
void fx_freeze_hoop(int32_t) {
    task_slot &s = fx_running_slot();
    if (ends_at(s, 13)) return;
    part_data &d = slot_data<part_data>(s);
    const int16_t f = s.word1;
    freeze_hoop_draw.fade = int16_t(f < 3 ? 0 : (f - 3) * 4096 / 10);
    freeze_hoop_matrix.m[0][0] = freeze_hoop_matrix.m[2][2] = d.scale;
    place_model(freeze_hoop_draw, ROW_RING, freeze_hoop_matrix, d.position);
    if (fx_paused()) return;
    d.scale = int16_t(d.scale + d.growth);
    // Growth keeps about 0.58 of itself each frame, so a ring springs open and then almost stops:
    // 768, 447, 260, 151. The scale has to take the old growth before it is cut.
    d.growth = int16_t(d.growth * 2384 >> 12);
    s.word1++;
}

void fx_freeze_hoop_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const part_data &d = slot_data<part_data>(s);
    // Passes at frames 0, 3 and 6 of the nine. Each ring draws its own height, 320 to 2499 above
    // the ground, instead of taking that of the hit joint.
    if (s.word1 % 3 == 0) {
        const int16_t height = int16_t(-(host_rand() % 2180) - 320);
        const int16_t scale = int16_t(host_rand() % 768 + 1024);
        const int16_t growth = int16_t(host_rand() % 256 + 768);
        if (part_data *h = fx_add<part_data>(fx_freeze_hoop)) {
            *h = {{d.position.x, height, d.position.z, 0}, d.point, scale, growth};
        }
    }
    if (++s.word1 > 8) fx_end(s);
}

void fx_freeze_breeze_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const part_data &d = slot_data<part_data>(s);
    // Of frames 0 to 4 only 0 passes, so one spawner makes one gust.
    if (s.word1 % 5 == 0)
        if (part_data *g = fx_add<part_data>(fx_freeze_breeze)) *g = d;
    if (++s.word1 > 4) fx_end(s);
}

// A puff plays the smoke table once; without the table it ends at once.
void fx_freeze_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    freeze_smoke_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SMOKE, freeze_handle));
    freeze_smoke_sprite.page_batch = render_object_get_batch(ROW_SMOKE, freeze_handle);
    freeze_smoke_sprite.frame = uint16_t(s.word1);
    effect_matrix_at(&d.position, d.scale, 0);
    freeze_cursor = draw_effect_sprite(&freeze_smoke_sprite, nullptr, 12, freeze_cursor);
    // This call does the frame counting that advance does for the model parts; a zero result skips
    // the move below.
    if (!fx_sprite_advance(s, freeze_smoke_sprite.table)) return;
    d.position.x = int16_t(d.position.x + d.vx);
    d.position.y = int16_t(d.position.y + d.vy);
    d.position.z = int16_t(d.position.z + d.vz);
}

// Puts a puff 1000 to 1499 away from the point. A falling one starts 500 to 2999 up and sinks 50 a
// frame; a spreading one starts on the ground and moves outward 130 a frame along the angle that
// placed it. The height of p is not used.
void add_puff(const psx_svector &p, int32_t falling) {
    const int32_t a = host_rand() & 0xfff;
    const int32_t r = host_rand() % 500 + 1000;
    const int32_t sin = psx_rsin(a), cos = psx_rcos(a);
    const int16_t y = int16_t(falling ? -(host_rand() % 2500) - 500 : 0);
    const int16_t scale = int16_t(host_rand() % 10240 + 4096);
    // Asked for after the random draws, so a full pool does not change how many random numbers a
    // puff uses up.
    task_slot *t = add_swarm_task(fx_freeze_smoke);
    if (!t) return;
    puff_data *d = &slot_data<puff_data>(*t);
    *d = {};
    d->position = {int16_t(p.x + (r * sin >> 12)), y, int16_t(p.z + (r * cos >> 12)), 0};
    if (falling) {
        d->vy = 50;
    } else {
        d->vx = int16_t(sin * 130 >> 12);
        d->vz = int16_t(cos * 130 >> 12);
    }
    d->scale = scale;
}

// Asks for six puffs a frame over 40 frames, 240 for one target against 60 flakes, which makes it
// the heaviest load on the pool.
void fx_freeze_burst(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const part_data &d = slot_data<part_data>(s);
    for (int32_t k = 0; k < 3; k++)
        add_puff(d.position, 1);
    for (int32_t k = 0; k < 3; k++)
        add_puff(d.position, 0);
    if (++s.word1 > 39) fx_end(s);
}

// A flake's clock is the spawner's: it drifts until spawner frame 25, then rushes in over
// five frames with the others, whenever it was made, and is drawn where its moves took it.
void fx_freeze_snow(int32_t) {
    task_slot &s = fx_running_slot();
    flake_data &d = slot_data<flake_data>(s);
    const int16_t f = s.word1;
    // A flake is made at spawner frame 19 at the latest, so e starts below 25 and cannot miss the
    // one frame that sets the rush speed. A longer spawner would break that.
    const int32_t e = f + s.word0;
    if (e >= 30) return fx_end(s);
    const int32_t paused = fx_paused();
    // The sine is positive until the flake's own frame 20, so it sinks, fastest at frame 10 with
    // 70 a frame, and lifts a little after that.
    if (!paused && e < 25)
        d.position.y = int16_t(d.position.y + (psx_rsin(f * 4096 / 40) * 70 >> 12));
    if (!paused && e == 25) {
        // Set once and applied five times, for e = 25 to 29. The division drops the remainder: a
        // gap of 1003 gives 200 a frame and ends 3 short.
        d.vx = int16_t((d.point.x - d.position.x) / 5);
        d.vy = int16_t((d.point.y - d.position.y) / 5);
        d.vz = int16_t((d.point.z - d.position.z) / 5);
    }
    if (!paused && e >= 25) {
        d.position.x = int16_t(d.position.x + d.vx);
        d.position.y = int16_t(d.position.y + d.vy);
        d.position.z = int16_t(d.position.z + d.vz);
    }
    freeze_snow_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SNOW, freeze_handle));
    freeze_snow_sprite.page_batch = render_object_get_batch(ROW_SNOW, freeze_handle);
    const uint8_t c = uint8_t(f < 5 ? f * 128 / 5 : 128);
    freeze_snow_sprite.r = freeze_snow_sprite.g = freeze_snow_sprite.b = c;
    freeze_snow_sprite.frame = 0;
    effect_matrix_at(&d.position, d.scale, 0);
    freeze_cursor = draw_effect_sprite(&freeze_snow_sprite, nullptr, 12, freeze_cursor);
    if (!paused) s.word1++;
}

void fx_freeze_snow_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const part_data &d = slot_data<part_data>(s);
    for (int32_t k = 0; k < 3; k++) {
        const int32_t distance = host_rand();
        // The second angle runs from 256 down to -2303, with 4096 to a turn: the half circle above
        // the point and about 22 degrees below the horizontal on either side. The first angle then
        // swings that arc all round the target.
        const psx_svector angles = {0, int16_t(host_rand() & 0xfff),
                                    int16_t(256 - host_rand() % 2560), 0};
        psx_matrix m = {};
        psx_rot_matrix_yxz(&angles, &m);
        const psx_svector out = {int16_t(distance % 3000 + 2000), 0, 0, 0};
        psx_vector v = {};
        psx_apply_matrix(&m, &out, &v);
        const int16_t scale = int16_t(host_rand() % 3328 + 1280);
        task_slot *flake = add_swarm_task(fx_freeze_snow);
        if (!flake) continue;
        // Ties the flake to the common clock: one made at frame 7 begins its rush after 18 frames
        // of its own, one made at frame 19 after 6.
        flake->word0 = s.word1;
        flake_data &fd = slot_data<flake_data>(*flake);
        fd = {};
        fd.position = {int16_t(d.point.x + v.x), int16_t(d.point.y + v.y), int16_t(d.point.z + v.z),
                       0};
        fd.scale = scale;
        fd.point = d.point;
    }
    if (++s.word1 > 19) fx_end(s);
}

void add_part(task_routine routine, const psx_svector &at, const psx_svector &point) {
    if (part_data *p = fx_add<part_data>(routine)) *p = {at, point, 0, 0};
}

// The cases only start things; the parts then run in their own slots. Their lengths are fitted to
// these frames: the flakes end at spawner frame 30, about timeline frame 34, when the ice appears,
// and ice (34 + 60) and base (44 + 50) both run out at 94, when the stage brightens. Moving a
// frame constant means checking the lengths inside the parts too.
void fx_freeze_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const psx_svector &p = d.point;
    const psx_svector high = {p.x, ICE_HEIGHT, p.z, 0}, ground = {p.x, 0, p.z, 0};
    switch (s.word1) {
    case 0:
        start_stage_dim(DIM_LEVEL, DIM_FRAMES);
        stage_colour[0] = stage_colour[1] = 0;
        stage_colour[2] = DIM_BLUE;
        break;
    case SNOW_FRAME:
        play_effect_sound(33, pan_of_point(&p), COLD_SOUND_A, COLD_SOUND_B);
        add_part(fx_freeze_snow_spawner, p, p);
        break;
    case ICE_FRAME:
        add_part(fx_freeze_ice, high, p);
        add_part(fx_freeze_light, high, p);
        break;
    case BURST_FRAME:
        add_part(fx_freeze_burst, p, p);
        break;
    case BASE_FRAME:
        add_part(fx_freeze_base, ground, p);
        break;
    case GUST_FRAME:
        add_part(fx_freeze_breeze_spawner, ground, p);
        break;
    case HIT_FRAME:
        add_part(fx_freeze_hoop_spawner, p, p);
        // The hit is sent from here alone, so a target whose timeline got no slot has none queued.
        queue_hit_event(d.target);
        break;
    case LAST_FRAME:
        start_stage_dim(0, DIM_FRAMES);
        return fx_end(s);
    }
    s.word1++;
}

void freeze_start_target(int16_t target, int16_t) {
    main_data *d = fx_add<main_data>(fx_freeze_main);
    if (!d) return;
    actor_joint_position(target, fx_world.actor_joint(target, 0), &d->point);
    d->target = target;
}

void begin_fx_freeze(uint16_t targets, int32_t actor) {
    for_each_target_timed(targets, int16_t(actor), 0, freeze_start_target);
}

} // namespace

void load_fx_freeze(void) {
    fx_load_module(&freeze_handle, "MAGIC/FREEZE");
}

// The module is loaded even when there are no targets, and the result is 0 in both cases.
int32_t start_fx_freeze(uint16_t targets, int32_t actor) {
    load_fx_freeze();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_freeze(targets, actor);
    return 0;
}
