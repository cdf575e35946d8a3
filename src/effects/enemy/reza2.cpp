/*
 * Fires ten curling rays from a muzzle flash at each target. A start resets the coil side and the
 * shared pool of line records, and each target gets a main task and a line-drawing task. On its
 * first frame the main task works out the muzzle and adds the flash and the ray tasks; later it
 * queues the hit and scatters flashes over the target. The rays draw nothing themselves: each
 * frame they write one segment into reza2_lines, and the line task draws and ages what it finds
 * there.
 */
#include "effects/enemy/reza2.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/band.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *reza2_set;
fx_line_record reza2_lines[REZA2_LINES];
int16_t reza2_side = 1;

namespace {

constexpr int32_t OPENING_SOUND = 108;
constexpr int16_t MAIN_LIFE = 30, HIT_FRAME = 10, LINES_LIFE = 30, RAY_LIFE = 16;
constexpr int16_t FLASH_LIFE = 8, RAYS = 10, RAY_STEPS = 10;
constexpr int32_t FLASH_ROW = 0, HIT_FLASH_ROW = 1;
constexpr int32_t MUZZLE = 400, FLASH_SCALE = 6144, HIT_FLASH_SCALE = 8192;
constexpr int32_t COMMON_TEXTURE = 3;

void *reza2_packet;
int32_t reza2_primary; // the first target: its hit joint names the joint the flashes hit
effect_sprite_draw reza2_flash = {nullptr, nullptr, 96, 96, 96, 0, 0, nullptr};
effect_sprite_draw reza2_hit_flash = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Start: the attacker's joint slot 8; point: the target's hit joint.
using reza2_main_data = blast_timeline;
// Words 2-4 the point, 6-8 the angles.
struct reza2_flash_data {
    psx_svector position;
    psx_svector angles;
};
// Words 2-4 the centre, 6-8 the velocity, 10 swing angle, 11 swing speed, 12 radius,
// 13 top radius.
struct reza2_ray_data {
    // The ray's tip lies at distance radius and angle swing from the moving centre, in the x-z
    // plane, so its y is always the centre's.
    psx_svector centre;
    psx_svector velocity;
    int16_t swing, speed, radius, top;
};
struct reza2_point_data {
    psx_svector position;
};

// Every live segment as a blue quad 40 high, fading with its age.
void draw_lines(void) {
    fx_band_begin();
    for (fx_line_record &r : reza2_lines) {
        if (!r.live) continue;
        const psx_svector c[4] = {{r.a.x, int16_t(r.a.y + 20), r.a.z, 0},
                                  {r.a.x, int16_t(r.a.y - 20), r.a.z, 0},
                                  {r.b.x, int16_t(r.b.y + 20), r.b.z, 0},
                                  {r.b.x, int16_t(r.b.y - 20), r.b.z, 0}};
        // Age 0 gives blue 128 and green 64, age 3 gives 80 and 40, and red stays 0. At age 8 the
        // colour is black; a greater age would wrap the unsigned value to a wrong colour.
        const uint32_t c8 = uint32_t(128 - 16 * r.age);
        const uint32_t rgb = (c8 / 2) << 8 | c8 << 16;
        const uint32_t four[4] = {rgb, rgb, rgb, rgb};
        fx_band_quad(c, four);
    }
}

void fx_reza2_lines(int32_t) {
    task_slot &s = fx_running_slot();
    draw_lines();
    if (fx_paused()) return;
    for (fx_line_record &r : reza2_lines)
        if (r.live) age_line_record(r);
    fx_draw_advance(s, LINES_LIFE);
}

psx_svector ray_point(const reza2_ray_data &d) {
    return {int16_t(d.centre.x + psx_rcos(d.swing) * d.radius / 4096), d.centre.y,
            int16_t(d.centre.z + psx_rsin(d.swing) * d.radius / 4096), 0};
}

void fx_reza2_ray(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    reza2_ray_data &d = slot_data<reza2_ray_data>(s);
    const int32_t f = s.word1;
    // One segment is laid per frame, from where the tip stood to where it has moved, so the
    // segments join end to end. Ten rays of sixteen frames take up to 160 records per target out
    // of the pool of 500. With no record to be had, the ray moves on without leaving a mark.
    fx_line_record *r = take_line_record(reza2_lines, REZA2_LINES);
    if (r) r->a = ray_point(d);
    // For ten frames the centre travels while the radius follows a sine: 0 at f = 0, nearly top at
    // f = 5, about 0.37 of top at f = 9. Then the centre rests and the tip circles it by 384 a
    // frame, a little over half a turn in six frames, closing in by a sixteenth each time.
    if (f < RAY_STEPS) {
        d.centre.x = int16_t(d.centre.x + d.velocity.x);
        d.centre.y = int16_t(d.centre.y + d.velocity.y);
        d.centre.z = int16_t(d.centre.z + d.velocity.z);
        d.radius = int16_t(psx_rsin(200 * f) * d.top / 4096);
    } else {
        d.swing = int16_t(d.swing + d.speed);
        d.radius = int16_t(d.radius - d.radius / 16);
    }
    if (r) r->b = ray_point(d);
    if (++s.word1 >= RAY_LIFE) fx_end(s);
}

void fx_reza2_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const reza2_flash_data &d = slot_data<reza2_flash_data>(s);
    psx_matrix local{}, work{};
    psx_rot_matrix_yxz(&d.angles, &local);
    const psx_vector scale = {FLASH_SCALE, FLASH_SCALE, FLASH_SCALE};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.position.x;
    local.t[1] = d.position.y;
    local.t[2] = d.position.z;
    fx_local_current(&local, &work);
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(FLASH_ROW, reza2_set));
    reza2_flash.table = table;
    reza2_flash.page_batch = render_object_get_batch(FLASH_ROW, reza2_set);
    reza2_flash.frame = uint16_t(fx_safe_mod(s.word1, fx_sprite_frames(table)));
    reza2_packet = draw_effect_sprite(&reza2_flash, nullptr, 12, reza2_packet);
    fx_draw_advance(s, FLASH_LIFE);
}

void fx_reza2_hitflash(int32_t) {
    task_slot &s = fx_running_slot();
    const reza2_point_data &d = slot_data<reza2_point_data>(s);
    effect_matrix_at(&d.position, HIT_FLASH_SCALE, 0);
    spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(HIT_FLASH_ROW, reza2_set));
    reza2_hit_flash.table = table;
    reza2_hit_flash.page_batch = fx_world.common_texture(COMMON_TEXTURE);
    reza2_hit_flash.frame = uint16_t(s.word1);
    reza2_packet = draw_effect_sprite(&reza2_hit_flash, nullptr, 12, reza2_packet);
    fx_sprite_advance(s, table);
}

void add_rays(const psx_svector &muzzle, const reza2_main_data &d) {
    // The rays end at evenly spaced heights: with h = -1200, ray 0 heads for y = 0, ray 5 for -600
    // and ray 9 for -1080. The target's hit point supplies only x and z.
    const int32_t h = blast_joint_slot(d.target, 10).y - 200;
    const psx_svector &t = d.point;
    for (int32_t i = 0; i < RAYS; i++) {
        reza2_ray_data *r = fx_add<reza2_ray_data>(fx_reza2_ray);
        // With no room for another task, the rays already added carry on and the rest are left
        // out.
        if (!r) return;
        r->centre = muzzle;
        r->velocity = {int16_t((t.x - muzzle.x) / RAY_STEPS),
                       int16_t(((h / 10) * i - muzzle.y) / RAY_STEPS),
                       int16_t((t.z - muzzle.z) / RAY_STEPS), 0};
        // Even rays start within 256 of angle 0 and odd ones within 256 of 2048, half a turn away,
        // and the two kinds turn in opposite directions, so the bundle opens to both sides.
        if (i % 2 == 0) {
            r->swing = int16_t((host_rand() & 511) - 256);
            r->speed = int16_t(384 * reza2_side);
        } else {
            r->swing = int16_t((host_rand() & 511) + 1792);
            r->speed = int16_t(-384 * reza2_side);
        }
        r->radius = 0;
        // Ray 0 gets 300, ray 5 about 1200 and ray 9 about 590, so the middle rays swing widest.
        r->top = int16_t(300 + psx_rsin(204 * i) * 900 / 4096);
    }
}

void fx_reza2_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    reza2_main_data &d = slot_data<reza2_main_data>(s);
    const int32_t f = s.word1;
    if (f == 0) {
        // A vector of length MUZZLE along z is turned to the facing and added to the joint, which
        // puts the muzzle 400 units out toward the target. The flash and the rays both start from
        // there.
        const int16_t facing = fx_facing_toward(&d.start, &d.point);
        psx_matrix turn{};
        const psx_svector angles = {0, facing, 0, 0};
        psx_rot_matrix_yxz(&angles, &turn);
        const psx_svector ahead = {0, 0, MUZZLE, 0};
        psx_svector out{};
        psx_apply_matrix_sv(&turn, &ahead, &out);
        const psx_svector muzzle = {int16_t(d.start.x + out.x), int16_t(d.start.y + out.y),
                                    int16_t(d.start.z + out.z), 0};
        if (reza2_flash_data *fl = fx_add<reza2_flash_data>(fx_reza2_flash)) {
            fl->position = muzzle;
            fl->angles = {0, int16_t(facing - 1024), 0, 0};
        }
        add_rays(muzzle, d);
    }
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (f >= 11 && f <= 14) {
        psx_svector joint{};
        fx_world.actor_joint_position(d.target, fx_world.actor_hit_joint(reza2_primary, -1),
                                      &joint);
        const psx_svector at = blast_scatter(joint, 500);
        if (reza2_point_data *p = fx_add<reza2_point_data>(fx_reza2_hitflash)) p->position = at;
    }
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_reza2_launch(int16_t target, int16_t actor) {
    reza2_main_data *d = blast_add_timeline(fx_reza2_main, target, actor);
    if (!d) return;
    d->start = blast_joint_slot(actor, 8);
    limit_hit_point(target, &d->point);
    if (d->point.z < d->start.z) reza2_side = -1;
    fx_add_task(fx_reza2_lines);
}

void begin_fx_reza2(uint16_t targets, int32_t actor) {
    reza2_primary = fx_first_target(targets);
    limit_for_each_target(targets, int16_t(actor), 4, fx_reza2_launch);
    fx_actor_sound(OPENING_SOUND, actor, 0);
    // The pool outlives an effect, so segments left by an earlier start are cleared here.
    free_line_records(reza2_lines, REZA2_LINES);
}

} // namespace

void load_fx_reza2(void) {
    fx_load_module(&reza2_set, "SPECIAL/REZA2");
}

int32_t start_fx_reza2(uint16_t targets, int32_t actor) {
    load_fx_reza2();
    reza2_packet = &fx_shared_packet;
    // The coil's side belongs to this start's targets, not to an earlier battle's.
    reza2_side = 1;
    begin_fx_reza2(targets, actor);
    return 0;
}
