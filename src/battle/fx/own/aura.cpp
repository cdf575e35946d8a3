/*
 * Runs the aura, the barrier and the gun fire as small tasks that each keep their state in a pool
 * slot. A start function loads the file set, adds a task and fills its slot; a negative slot
 * number means that part is left out. Spawner tasks draw nothing and add the tasks that do, while
 * gun_task leads to muzzles, shells and ground flashes. Tasks count their own frames or bounces
 * and give up their own slot. Angles have 4096 to the turn, and 4096 is also 1.0 for scales and
 * sines.
 */
#include "battle/fx/own/aura.h"

#include "battle/fx/effect_thread.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_slots.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "bytes/bytes.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *aura_set;
render_object *barrier_set;
render_object *gun_set;

namespace {

// Row numbers serve as indexes further down: rings take the models in rows 0-2, sparks the sprite
// table in row 3.
const render_file_entry AURA_ROWS[4] = {{0xB1, 25, "JO_P01.RSD", nullptr, 0, 0},
                                        {0xB1, 25, "JO_P02.RSD", nullptr, 0, 0},
                                        {0xB1, 25, "JO_P03.RSD", nullptr, 0, 0},
                                        {0x2A39, 1, nullptr, "SUMMON.SPT", 0, 0}};
const render_file_entry BARRIER_ROWS[3] = {{0xB1, 50, "JO_BA.RSD", nullptr, 0, 0},
                                           {0x40B1, 50, "JO_MBA.RSD", nullptr, 0, 0},
                                           {0xB1, 25, "JO_RIF.RSD", nullptr, 0, 0}};
const render_file_entry GUN_ROWS[2] = {{0xB1, 25, "JO_TAM.RSD", nullptr, 0, 0},
                                       {0xB1, 25, "JO_FIR.RSD", nullptr, 0, 0}};

constexpr int16_t SPARK_PALETTES[5] = {0x80, 0x1C0, 0x240, 0x340, 0x380};

// Through the effect loader's path: on the effect-loading thread the set is only named,
// and the main thread builds it into the render pool.
void load_set(const render_file_entry *rows, int32_t count, int32_t key, const char *folder,
              render_object **handle) {
    load_effect_set(handle, folder, count, rows, key);
}

rsd_resource *model_of(render_object *set, int32_t row) {
    return set ? render_object_get_model(row, set) : nullptr;
}

// camera x local, made current.
void make_camera_times(const psx_matrix &local) {
    psx_matrix m;
    psx_comp_matrix(fx_camera(), &local, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
}

// Draws the same model once per set of mirror bits and leaves mirror at 0, so that d can be used
// again.
void draw_model_mirrored(effect_model_draw &d, const uint32_t (&mirrors)[4]) {
    for (uint32_t bits : mirrors) {
        d.mirror = bits;
        draw_effect_model(&d, nullptr, 12, nullptr);
    }
    d.mirror = 0;
}

// ---- the aura

struct point_data {
    psx_svector point;
    int32_t frame;
    int32_t ring; // 1-3
};

struct spark_data {
    psx_svector point;
    int32_t frame;
    int32_t colour;
    int16_t r1x, r1y, r2x, r2y;
};

// Lives for 16 frames, f = 0 to 15. Ring 1 widens from 0 to 3.75 times and is twice as high at f =
// 8; ring 2 widens faster and rises to 6 times. Ring 3 runs the other way, from 3.5 times wide to
// nothing at f = 14.
void ring_task(int32_t slot) {
    point_data &d = sequence_slot<point_data>(slot);
    const int32_t f = d.frame;
    psx_matrix m{};
    effect_model_draw draw{};
    int32_t row = 1;
    if (d.ring == 1) {
        m.m[0][0] = m.m[2][2] = int16_t(f * 1024);
        m.m[1][1] = int16_t(psx_rsin(f * 128) + 4096);
        draw.fade = int16_t(f <= 7 ? 0 : f * 512 - 4096);
    } else if (d.ring == 2) {
        row = 0;
        m.m[0][0] = m.m[2][2] = int16_t(f * 1536);
        m.m[1][1] = int16_t(f < 8 ? f * 3072 : 0x6000);
        draw.fade = int16_t(f < 8 ? 0 : (f - 8) * 512);
    } else {
        row = 2;
        m.m[0][0] = m.m[2][2] = int16_t((14 - f) * 1024);
        m.m[1][1] = int16_t(psx_rsin((14 - f) * 128) + 4096);
        // Falls from 4096 at f = 0 to 512 at f = 7, is 0 at f = 8 and climbs to 3584 at f = 15.
        draw.fade = int16_t(f > 7 ? f * 512 - 4096 : 4096 - f * 512);
        draw.uv_scroll = 128;
        draw.palette = 128;
    }
    // t[1] stays 0, so the ring stands at ground height whatever the height of the point.
    m.t[0] = d.point.x;
    m.t[2] = d.point.z;
    make_camera_times(m);
    psx_set_far_color(0, 0, 0);
    draw.model = model_of(aura_set, row);
    draw_model_mirrored(draw, {0, 1, 5, 4});
    // The pause test comes after the draw, so a paused ring stays on screen but does not age.
    // spark_task, shell_task and muzzle_task do the same.
    if (fx_paused()) return;
    if (++d.frame > 15) end_sequence_task(slot);
}

// Adds a ring on frames 0, 4, 8 and 12, then ends. It draws nothing, so it can return at once when
// paused.
void aura_spawner_task(int32_t slot) {
    if (fx_paused()) return;
    point_data &d = sequence_slot<point_data>(slot);
    if (d.frame % 4 == 0 && d.frame <= 12) {
        const int16_t s = add_sequence_task(ring_task);
        if (s >= 0) sequence_slot<point_data>(s) = {d.point, 0, d.ring};
    }
    if (++d.frame > 12) end_sequence_task(slot);
}

// Lives for eight frames. g falls from 4096 to 512, and h, the sine of g / 2, goes from 0 to its
// peak of 4096 at frame 4 and down again. The spark starts at its r1 offset and moves in along a
// curve: at frame 4 it is at half of r1 plus twice r2.
void spark_task(int32_t slot) {
    spark_data &d = sequence_slot<spark_data>(slot);
    const int32_t g = 4096 - d.frame * 512;
    const int32_t h = psx_rsin(g / 2);
    const psx_matrix *camera = fx_camera();
    // The camera alone is loaded first, because the depth of the point itself, view.z, is needed
    // for the matrix below.
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    psx_vector view;
    int32_t flag;
    psx_rot_trans(&d.point, &view, &flag);
    psx_matrix *m = effect_matrix_at(&d.point, (g * -5 >> 4) + 2560, (512 - view.z) * g >> 12);
    m->t[0] += (d.r1x * g >> 12) + (d.r2x * h >> 11);
    m->t[1] += (d.r1y * g >> 12) + (d.r2y * h >> 11);
    psx_set_trans_matrix(m);
    effect_sprite_draw draw{};
    draw.table =
        aura_set ? static_cast<spt_record *>(render_object_get_sprite(3, aura_set)) : nullptr;
    draw.page_batch = fx_world.common_texture(1);
    draw.r = draw.g = draw.b = 128;
    draw.frame = 0x8000;
    draw.palette = SPARK_PALETTES[d.colour % 5];
    draw_effect_sprite(&draw, nullptr, 12, nullptr);
    if (fx_paused()) return;
    if (++d.frame > 7) end_sequence_task(slot);
}

// Adds one spark per frame for 23 frames, with the colour index stepping through 0-4.
void spark_spawner_task(int32_t slot) {
    if (fx_paused()) return;
    point_data &d = sequence_slot<point_data>(slot);
    const int16_t s = add_sequence_task(spark_task);
    if (s >= 0) {
        const int32_t a = host_rand() & 0xFFF;
        // 4096 * 25 >> 9 is 200, so a spark starts about 200 units out at a random angle. The
        // second offset, (r1y, -r1x), is the first turned by a quarter, which gives the curve its
        // sideways part.
        const int16_t r1x = int16_t(psx_rsin(a) * 25 >> 9), r1y = int16_t(psx_rcos(a) * 25 >> 9);
        sequence_slot<spark_data>(s) = {d.point, 0,   (d.frame + 1) % 5, r1x,
                                        r1y,     r1y, int16_t(-r1x)};
    }
    if (++d.frame > 22) end_sequence_task(slot);
}

// ---- the barrier

struct barrier_data {
    int32_t actor;
    int32_t row;
    int32_t frame;
};

// Draws for 16 frames: the fade drops from 4096 to 0 over frames 0-4, stays 0 up to frame 12 and
// reaches 3072 on frame 15. The slot is given up one run later.
void barrier_task(int32_t slot) {
    barrier_data &d = sequence_slot<barrier_data>(slot);
    const int32_t f = d.frame;
    if (f >= 16) {
        end_sequence_task(slot);
        return;
    }
    const fx_actor *a = fx_actor_of(d.actor);
    psx_svector position, angles;
    fx_world.actor_place(d.actor, &position, &angles);
    const int32_t scale = a ? a->scale : 4096;
    const int32_t facing = a ? a->facing : 0;
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    const psx_vector s{scale, scale, scale};
    psx_scale_matrix(&m, &s);
    psx_svector p{};
    fx_world.actor_joint_position(d.actor, fx_world.actor_hit_joint(d.actor, -1), &p);
    // The barrier stands in front of the hit joint by the actor's size plus 100. Facing 0 looks
    // along -z: with a size of 400, z drops by 500 and x is unchanged.
    const int32_t reach = fx_world.actor_size(d.actor) + 100;
    p.x = int16_t(p.x - (psx_rsin(facing) * reach >> 12));
    p.z = int16_t(p.z - (psx_rcos(facing) * reach >> 12));
    m.t[0] = p.x * scale >> 12;
    m.t[1] = p.y * scale >> 12;
    m.t[2] = p.z * scale >> 12;
    make_camera_times(m);
    effect_model_draw draw{};
    draw.model = model_of(barrier_set, d.row);
    draw.fade = int16_t(f < 4 ? 4096 - f * 1024 : f < 12 ? 0 : (f - 12) * 1024);
    // f and the fade were taken before this step, so the draw below still shows the current frame.
    if (!fx_paused()) d.frame++;
    psx_set_far_color(0, 0, 0);
    draw_model_mirrored(draw, {0, 1, 3, 2});
}

void start_barrier(int32_t actor, int32_t row) {
    load_fx_s_baria();
    const int16_t s = add_sequence_task(barrier_task);
    if (s >= 0) sequence_slot<barrier_data>(s) = {actor, row, 0};
}

// ---- the gun fire

struct gun_data {
    int32_t actor;
    int32_t frame;
    int32_t start;
    // The low seven bits are the length of the firing in frames; bit 0x80 means no shells.
    int32_t shots;
    int32_t joint;
    int16_t offset;
    int16_t tag;
};

struct shell_data {
    psx_svector position;
    int16_t vx, vy, vz;
    int16_t facing;
    int32_t bounces;
    int32_t actor;
};

struct flash_data {
    int32_t dim;
    psx_svector position;
};

const psx_svector GROUND_FLASH[4] = {
    {-1000, -2, -1000, 0}, {1000, -2, -1000, 0}, {-1000, -2, 1000, 0}, {1000, -2, 1000, 0}};

// Runs once and gives up its slot, whether or not the square was drawn. The yaw is random within a
// quarter turn. Only x and z of the position count, so the flash lies on the ground under a raised
// muzzle.
void ground_flash_task(int32_t slot) {
    const flash_data &d = sequence_slot<flash_data>(slot);
    psx_matrix m{};
    const psx_svector angles{0, int16_t(host_rand() & 0x3FF), 0, 0};
    psx_rot_matrix_yxz(&angles, &m);
    m.t[0] = d.position.x;
    m.t[2] = d.position.z;
    make_camera_times(m);
    psx_update_transform();
    psx_bind_texture(11, 1, fx_world.common_texture(FX_COMMON_TEXTURE_B + 1));
    int32_t screen = 0, flag = 0;
    const int32_t depth = psx_rot_trans_pers4(&GROUND_FLASH[0], &GROUND_FLASH[1], &GROUND_FLASH[2],
                                              &GROUND_FLASH[3], &screen, &flag);
    if (depth > 0) {
        uint8_t *p = reinterpret_cast<uint8_t *>(&fx_shared_packet);
        for (size_t i = 0; i < sizeof fx_shared_packet; i++)
            p[i] = 0;
        const uint8_t c = d.dim ? 32 : 128;
        p[4] = p[5] = p[6] = c;
        // 0x2E is a flat, textured, half-transparent four-point polygon. Each vertex takes 8
        // bytes, with the point from byte 8 and its texture coordinates from byte 12.
        p[7] = 0x2E;
        const uint8_t uv[4][2] = {{0, 192}, {63, 192}, {0, 255}, {63, 255}};
        for (int i = 0; i < 4; i++) {
            p[12 + 8 * i] = uv[i][0];
            p[13 + 8 * i] = uv[i][1];
        }
        // The halfword after the first pair of coordinates holds the palette, the one after the
        // second pair the texture page.
        put_le16(p + 14, 0x78C7);
        put_le16(p + 22, 0x3A);
        fx_draw_prim(&fx_shared_packet.head);
    }
    end_sequence_task(slot);
}

void add_ground_flash(const psx_svector &position, int32_t dim) {
    const int16_t s = add_sequence_task(ground_flash_task);
    if (s >= 0) sequence_slot<flash_data>(s) = {dim, position};
}

// Draws at the current position, then moves and adds 30 to vy as gravity. y grows downwards and
// the ground is at 0; the second time the shell reaches it, the task ends.
void shell_task(int32_t slot) {
    shell_data &d = sequence_slot<shell_data>(slot);
    psx_matrix m{};
    const psx_svector angles{0, d.facing, 0, 0};
    psx_rot_matrix_yxz(&angles, &m);
    m.t[0] = d.position.x;
    m.t[1] = d.position.y;
    m.t[2] = d.position.z;
    make_camera_times(m);
    effect_model_draw draw{};
    draw.model = model_of(gun_set, 0);
    draw_effect_model(&draw, nullptr, 12, nullptr);
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.vx);
    d.position.y = int16_t(d.position.y + d.vy);
    d.position.z = int16_t(d.position.z + d.vz);
    d.vy = int16_t(d.vy + 30);
    if (d.position.y < 0) return;
    // A quarter of the speed comes back upwards, plus up to 31: vy = 120 becomes -30 to -61. The
    // overshoot is turned round in the same way, y = 20 becoming -5, so the shell goes on from
    // above the ground.
    d.vy = int16_t((-d.vy >> 2) - (host_rand() & 31));
    d.position.y = int16_t(-d.position.y >> 2);
    d.vx = int16_t((d.vx >> 2) + (host_rand() & 31) - 16);
    d.vz = int16_t((d.vz >> 2) + (host_rand() & 31) - 16);
    sparkle_at_point(&d.position, 512, 1024);
    if (++d.bounces >= 2) end_sequence_task(slot);
}

// The matrix of the gun's joint; -1 is the actor's auxiliary frame, where the weapon's
// drawing leaves its matrix.
const psx_matrix *gun_base(int32_t actor, int32_t joint) {
    return fx_world.actor_bone_matrix(actor, joint < 0 ? -1 : joint);
}

struct muzzle_data {
    int32_t actor;
    int32_t joint;
    int16_t offset;
    int16_t drawn;
};

// drawn is set on the first run that is not paused, and the next run ends the task. While paused,
// the model is drawn again on each run and no ground flash is added.
void muzzle_task(int32_t slot) {
    muzzle_data &d = sequence_slot<muzzle_data>(slot);
    if (d.drawn) {
        end_sequence_task(slot);
        return;
    }
    const psx_matrix *base = gun_base(d.actor, d.joint);
    if (!base) {
        end_sequence_task(slot);
        return;
    }
    // A quarter turn about x, taking (x, y, z) to (x, z, -y), and a shift of -offset along the
    // joint's z.
    psx_matrix muzzle{};
    muzzle.m[0][0] = 4096;
    muzzle.m[1][2] = 4096;
    muzzle.m[2][1] = -4096;
    muzzle.t[2] = -d.offset;
    psx_matrix drawn;
    psx_comp_matrix(base, &muzzle, &drawn);
    psx_set_rot_matrix(&drawn);
    psx_set_trans_matrix(&drawn);
    effect_model_draw draw{};
    draw.model = model_of(gun_set, 1);
    draw_effect_model(&draw, nullptr, 12, nullptr);
    if (fx_paused()) return;
    // drawn includes the camera, which has to be taken out again to place the ground flash in the
    // world.
    psx_matrix world;
    relative_matrix(fx_camera(), &drawn, &world);
    add_ground_flash({int16_t(world.t[0]), int16_t(world.t[1]), int16_t(world.t[2]), 0}, 0);
    d.drawn = 1;
}

void fire_shot(const gun_data &d) {
    const int16_t s = add_sequence_task(muzzle_task);
    if (s >= 0) sequence_slot<muzzle_data>(s) = {d.actor, d.joint, d.offset, 0};
    if (d.shots & 0x80) return;
    psx_svector p{};
    // A negative joint means the auxiliary frame; if that has no matrix, p stays at the origin.
    if (d.joint >= 0) {
        fx_world.actor_joint_position(d.actor, d.joint, &p);
    } else if (const psx_matrix *base = gun_base(d.actor, -1)) {
        psx_matrix world;
        relative_matrix(fx_camera(), base, &world);
        p = {int16_t(world.t[0]), int16_t(world.t[1]), int16_t(world.t[2]), 0};
    }
    // Before the actor's angles turn it, x is -75 to -60, y is -150 to -119, which is upwards, and
    // z is 20 to 35. The braces fix the order of the three host_rand() calls, so a given random
    // sequence gives the same shell.
    const psx_svector v{int16_t(-(host_rand() & 15) - 60), int16_t((host_rand() & 31) - 150),
                        int16_t((host_rand() & 15) + 20), 0};
    psx_svector position, angles;
    fx_world.actor_place(d.actor, &position, &angles);
    psx_matrix r{};
    psx_rot_matrix_yxz(&angles, &r);
    psx_svector turned;
    psx_apply_matrix_sv(&r, &v, &turned);
    const fx_actor *a = fx_actor_of(d.actor);
    const int16_t pos[3] = {p.x, p.y, p.z}, vel[3] = {turned.x, turned.y, turned.z};
    start_gun_shell(pos, vel, d.actor, a ? a->facing : 0);
    sparkle_at_point(&p, 1024, 2048);
}

// Fires from frame start for count frames, on those where buffer 0 is current. With start 4, shots
// 6 and a buffer that flips each frame, three shots fall in frames 4-9; shots 0x86 keeps the
// timing but leaves out the shells.
void gun_task(int32_t slot) {
    if (fx_paused()) return;
    gun_data &d = sequence_slot<gun_data>(slot);
    const int32_t count = d.shots & 0x7F;
    const int32_t since = d.frame - d.start;
    if (since >= count) {
        end_sequence_task(slot);
        return;
    }
    if (since >= 0 && fx_draw_buffer_index() == 0) fire_shot(d);
    d.frame++;
}

} // namespace

void load_fx_limit(void) {
    load_set(AURA_ROWS, 4, 1, "MAGIC/LIMIT", &aura_set);
}

void load_fx_s_baria(void) {
    load_set(BARRIER_ROWS, 3, 1, "EFFECT/S_BARIA", &barrier_set);
}

void load_fx_mgun(void) {
    load_set(GUN_ROWS, 2, 0, "MAGIC/MGUN", &gun_set);
}

// Type 1 gives ring 2, type 2 gives ring 3 and other types ring 1; type 3 adds the sparks as well.
// The joint's position is read once, so the aura stays where it began if the actor moves.
void start_actor_aura(int32_t actor, int32_t type) {
    load_fx_limit();
    psx_svector p{};
    fx_world.actor_joint_position(actor, fx_world.actor_hit_joint(actor, -1), &p);
    const int32_t ring = type == 1 ? 2 : type == 2 ? 3 : 1;
    const int16_t s = add_sequence_task(aura_spawner_task);
    if (s >= 0) sequence_slot<point_data>(s) = {p, 0, ring};
    if (type != 3) return;
    const int16_t k = add_sequence_task(spark_spawner_task);
    if (k >= 0) sequence_slot<point_data>(k) = {p, 0, 0};
}

void start_barrier_ba(int32_t actor) {
    start_barrier(actor, 0);
}

void start_barrier_mba(int32_t actor) {
    start_barrier(actor, 1);
}

void start_barrier_rif(int32_t actor) {
    start_barrier(actor, 2);
}

void start_gun_fire(int16_t tag, int32_t actor, int32_t joint, int16_t offset, int32_t start,
                    int32_t shots) {
    packet_area_base = &fx_shared_packet;
    load_fx_mgun();
    const int16_t s = add_sequence_task(gun_task);
    if (s >= 0) sequence_slot<gun_data>(s) = {actor, 0, start, shots, joint, offset, tag};
}

// Copies position and velocity into the slot, so the caller's arrays may be temporary, as they are
// in fire_shot().
void start_gun_shell(const int16_t *position, const int16_t *velocity, int32_t actor,
                     int16_t facing) {
    const int16_t s = add_sequence_task(shell_task);
    if (s < 0) return;
    sequence_slot<shell_data>(s) = {{position[0], position[1], position[2], 0},
                                    velocity[0],
                                    velocity[1],
                                    velocity[2],
                                    facing,
                                    0,
                                    actor};
}

// Nothing in the battle starts the dim flash; it belongs to the gun fire all the same.
void start_dim_ground_flash(const int16_t *position) {
    add_ground_flash({position[0], position[1], position[2], 0}, 1);
}

namespace {

// Flashes in on the first run, waits on the second, flashes out and ends on the third. The slot
// must hold 0 at the start, or the flash in is skipped.
void screen_flash_task(int32_t slot) {
    int16_t &frame = effect_slot<int16_t>(slot);
    if (frame == 0) screen_flash_in(1);
    if (frame == 2) {
        screen_flash_out(1);
        end_effect_task(slot);
        return;
    }
    frame++;
}

} // namespace

// Nothing in the battle starts this flash; it stays with the module it belongs to.
void start_gun_screen_flash(void) {
    const int16_t s = add_effect_task(screen_flash_task);
    if (s >= 0) effect_slot<int16_t>(s) = 0;
}
