/*
 * Plays a timed volley. A main task counts frames, and on each frame listed in r_vant_shot_frames
 * it takes the next entry of the played hit list, adds short-lived tasks for the muzzle, flash,
 * burst and sparks, and lands that entry's hit. The hit list, not the target mask, decides who is
 * struck and can end the volley early. Starting loads the module and takes the primitive buffer
 * before the main task is added, because the drawing tasks share the module handle, the acting
 * actor and one packet cursor that each model or sprite draw hands on.
 */
#include "effects/limit/r_vant.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *r_vant_handle;

namespace {

constexpr int32_t ROW_FLASH = 0, ROW_FLARE = 1, ROW_FIRE = 2, ROW_BURST = 3;
constexpr int32_t LOOP_SOUND = 273, SHOT_SOUND = 15;
constexpr int16_t LOOP_FRAME = 8;
constexpr int32_t SPARKS = 15, SPARK_RUNS = 5;
constexpr uint8_t NO_ENTRY = 255;

// The frames of the shots; the list's end must fall on one of them.
constexpr int16_t r_vant_shot_frames[] = {8,  10, 12, 14, 16, 18, 22, 24, 26, 28,
                                          30, 32, 35, 37, 39, 41, 43, 45, 46};
constexpr int32_t SHOTS = int32_t(sizeof r_vant_shot_frames / sizeof r_vant_shot_frames[0]);

const psx_matrix r_vant_fire_matrix = {{{12288, 0, 0}, {0, 0, 12288}, {0, -12288, 0}},
                                       {0, 0, -150}};
const psx_matrix r_vant_flare_matrix = {{{0, 0, 1024}, {0, 1024, 0}, {-1024, 0, 0}}, {0, 0, -650}};

uint32_t r_vant_targets;
int32_t r_vant_actor;
int32_t r_vant_target;
void *r_vant_cursor;
effect_model_draw r_vant_model = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw r_vant_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct main_data {
    int16_t shot; // the hit-list entry of the next shot
};

struct point_data {
    psx_svector point;
    int16_t spare[4];
    int16_t push; // word 12
};

struct spark_data {
    psx_svector point;
    int16_t velocity[3];
    int16_t spare;
    uint8_t rgb[3];
    uint8_t code;
};

// Draws with whatever rotation and translation are loaded at the time, so each caller sets its
// matrix first.
void draw_model(int32_t row) {
    r_vant_model.model = render_object_get_model(row, r_vant_handle);
    r_vant_cursor = draw_effect_model(&r_vant_model, nullptr, 12, r_vant_cursor);
}

void fx_r_vant_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    effect_matrix_at(&d.point, 2048, d.push);
    draw_model(ROW_FLASH);
    fx_draw_advance(s, 1);
}

void fx_r_vant_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    effect_matrix_at(&d.point, 8192, d.push);
    fx_sprite_advance(
        s, limit_draw_sprite(&r_vant_sprite, r_vant_handle, ROW_BURST, s.word1, &r_vant_cursor));
}

// A 2 x 2 tile at the projected point, darkening to black over its five runs.
void fx_r_vant_spark(int32_t) {
    task_slot &s = fx_running_slot();
    spark_data &d = slot_data<spark_data>(s);
    uint8_t *p = static_cast<uint8_t *>(r_vant_cursor ? r_vant_cursor : psx_get_prim_buffer());
    psx_prim_packet *head = reinterpret_cast<psx_prim_packet *>(p);
    psx_set_rot_matrix(fx_camera());
    psx_set_trans_matrix(fx_camera());
    psx_update_transform();
    int16_t *xy = reinterpret_cast<int16_t *>(p + 8);
    xy[0] = xy[1] = 0;
    int32_t depth = 0, flag = 0;
    psx_rot_trans_pers_float(&d.point, xy, &depth, &flag);
    // These are the GTE's depth-saturation and divide-overflow bits. A point that sets either has
    // no usable screen position, so only the drawing is skipped and the spark still ages and moves
    // below.
    if (!(flag & 0x60000)) {
        // Three words follow the tag: colour with code, position, and size.
        head->tag = 3u << 24;
        psx_set_far_color(0, 0, 0);
        // The blend towards black is a share of 4096: on run 2 of 5 it is 2 * 4096 / 5 = 1638,
        // about 40 percent.
        psx_depth_cue(d.rgb, s.word1 * 4096 / SPARK_RUNS, &head->r);
        head->code = d.code;
        xy[2] = 2, xy[3] = 2;
        psx_set_2d(psx_get_last_z(), psx_get_last_w());
        fx_draw_prim(head);
    }
    if (fx_paused()) return;
    if (++s.word1 >= SPARK_RUNS) {
        fx_end(s);
        return;
    }
    limit_drift(&d.point, d.velocity, 3584, 10);
}

void fx_r_vant_muzzle(int32_t) {
    task_slot &s = fx_running_slot();
    // Both models hang on the acting actor's matrix, read afresh here. Without a matrix nothing is
    // drawn, but the task still ends after its single run.
    if (const psx_matrix *root = fx_world.actor_bone_matrix(r_vant_actor, -1)) {
        psx_matrix m;
        psx_comp_matrix(root, &r_vant_fire_matrix, &m);
        psx_set_rot_matrix(&m);
        psx_set_trans_matrix(&m);
        draw_model(ROW_FIRE);
        psx_comp_matrix(root, &r_vant_flare_matrix, &m);
        psx_set_rot_matrix(&m);
        psx_set_trans_matrix(&m);
        draw_model(ROW_FLARE);
    }
    fx_end(s);
}

void add_point_task(task_routine routine, const psx_svector &point, int16_t push) {
    if (point_data *d = fx_add<point_data>(routine)) {
        d->point = point;
        d->push = push;
    }
}

void r_vant_shot(int32_t target) {
    psx_svector p;
    limit_hit_point(target, &p);
    // The offset is centred on the hit point on each axis: a size of 300 gives half = 150 and adds
    // fx_rand_mod(300) - 150.
    const int32_t half = fx_world.actor_size(target) / 2;
    p.x = int16_t(p.x + fx_rand_mod(half * 2) - half);
    p.y = int16_t(p.y + fx_rand_mod(half * 2) - half);
    p.z = int16_t(p.z + fx_rand_mod(half * 2) - half);
    const int16_t push = limit_hit_push(target);
    add_point_task(fx_r_vant_flash, p, push);
    add_point_task(fx_r_vant_burst, p, push);
    const fx_actor *actor = fx_actor_of(r_vant_actor);
    // A quarter turn (1024 of 4096) is taken off the facing, and a missing actor counts as facing
    // 0.
    const int16_t facing = int16_t((actor ? actor->facing : 0) - 1024);
    for (int32_t i = 0; i < SPARKS; i++) {
        const uint8_t green = uint8_t(host_rand() & 0xff);
        const int16_t ax = int16_t(host_rand() & 0xfff);
        // The speed lies along x and is then rotated. This angle runs from 768 to 1023, or 67.5
        // degrees to just under 90, while ax covers the whole turn.
        const int16_t az = int16_t(host_rand() % 256 + 768);
        const psx_svector angles = {ax, facing, az, 0};
        const psx_svector speed = {int16_t(host_rand() % 200 + 300), 0, 0, 0};
        psx_matrix m{};
        psx_rot_matrix_yxz(&angles, &m);
        psx_svector v;
        psx_apply_matrix_sv(&m, &speed, &v);
        if (spark_data *d = fx_add<spark_data>(fx_r_vant_spark))
            *d = {p, {v.x, v.y, v.z}, 0, {255, green, 0}, 0x62};
    }
}

void fx_r_vant_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == LOOP_FRAME) {
        psx_svector at;
        play_effect_sound(40, pan_of_point(limit_actor_point(r_vant_actor, &at)), LOOP_SOUND);
    }
    // A list that outlasts the shot frames ends after the last of them.
    const int32_t over = d.shot >= SHOTS;
    // The end test comes first so that shot 19 never indexes the 19-entry frame table. After the
    // last shot on frame 46, frame 47 takes this branch through over and ends the task.
    if (over || f == r_vant_shot_frames[d.shot]) {
        r_vant_target = over ? NO_ENTRY : played_damage_entry(d.shot);
        if (r_vant_target == NO_ENTRY) {
            play_effect_sound(40, 64, 0);
            fx_end(s);
            return;
        }
        fx_add_task(fx_r_vant_muzzle);
        r_vant_shot(r_vant_target);
        // The strike needs the entry's own index, so it must come before d.shot moves on.
        limit_strike_entry(r_vant_target, d.shot);
        d.shot++;
        psx_svector at;
        play_effect_sound(41, pan_of_point(limit_actor_point(r_vant_target, &at)), SHOT_SOUND);
    }
    s.word1++;
}

} // namespace

void load_fx_r_vant(void) {
    fx_load_module(&r_vant_handle, "LIMIT/R_VANT");
}

void begin_fx_r_vant(uint16_t targets, int32_t actor) {
    r_vant_targets = targets;
    r_vant_actor = actor;
    if (main_data *d = fx_add<main_data>(fx_r_vant_main)) {
        d->shot = 0;
        return;
    }
    // The shots carry the hits: without the timeline every listed result lands at once.
    for (int32_t k = 0; k < SHOTS; k++) {
        const uint8_t target = played_damage_entry(k);
        if (target == NO_ENTRY) break;
        limit_strike_entry(target, k);
    }
}

int32_t start_fx_r_vant(uint16_t targets, int32_t actor) {
    load_fx_r_vant();
    r_vant_cursor = psx_get_prim_buffer();
    begin_fx_r_vant(targets, actor);
    return 0;
}
