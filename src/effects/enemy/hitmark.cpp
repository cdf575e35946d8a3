// The sweep tests each frame's line of fire against the cylinder (a quadratic in the
// line's parameter) and else against the wall; the shards live in one pool that a runner
// draws, the sparks are tasks of their own. Nothing here waits on the pause: the gun fire
// it goes with does not either.
#include "effects/enemy/hitmark.h"

#include <cstdlib>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/aura.h"
#include "battle/fx/task_pool.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Sweeps a line of fire over the field for 45 frames and marks what it meets. The start takes the
// packet buffer, loads the set, fixes the origin and the cylinder's constants, empties the shard
// pool, then adds the sweep and the shard runner and starts two gun fires. Each frame the sweep
// asks hitmark_cross for the two crossing points and bursts shards and sparks there, or else
// leaves a spark on the wall. The tasks share one draw cursor and the file's scratch points, so a
// cast relies on begin having reset them.
render_object *hitmark_attack_set;
hitmark_shard hitmark_shards[HITMARK_SHARDS];
int32_t hitmark_sound_done;
psx_svector hitmark_origin;

namespace {

constexpr int32_t WALL_SOUND = 487, CROSS_SOUND = 551;
constexpr int32_t WALL_SOUND_CODE = 40, CROSS_SOUND_CODE = 41;
constexpr int32_t SWEEP_FRAMES = 45;
constexpr int32_t WALL_X = -3300;
constexpr int32_t GUNNER = 4;
constexpr int32_t SPARK_TEXTURE = 3;

const psx_svector HITMARK_AXIS = {0, 0, 1700, 0};
const psx_svector SHARD[3] = {{0, -50, 0, 0}, {-50, 50, 0, 0}, {50, 50, 0, 0}};
const psx_vector SHARD_SPEED = {512, 512, 512};
const psx_svector STAR_CENTRE = {0, 0, 0, 0};

int32_t hitmark_rel[2];
int32_t hitmark_c;
int32_t hitmark_b;
int32_t hitmark_result;
psx_svector hitmark_point_a, hitmark_point_b;
psx_svector hitmark_scatter;
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *hitmark_cursor;

struct hitmark_spark {
    psx_svector position; // 2-5
    int16_t pad[4];       // 6-9
    int16_t scale;        // 10
};

void fx_hitmark_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const hitmark_spark &d = slot_data<hitmark_spark>(s);
    spark_sprite.table = static_cast<spt_record *>(render_object_get_sprite(0, hitmark_attack_set));
    spark_sprite.page_batch = fx_world.common_texture(SPARK_TEXTURE);
    // The third argument follows the size: scale 4096 gives -32, and the wall's 16384 gives -128.
    effect_matrix_at(&d.position, d.scale, d.scale * -32 >> 12);
    // Frames 4-7, their palette row from the record.
    spark_sprite.frame = uint16_t((s.word1 + 4) | 0x8000);
    hitmark_cursor = draw_effect_sprite(&spark_sprite, nullptr, 12, hitmark_cursor);
    if (++s.word1 >= 4) fx_end(s);
}

void add_spark(const psx_svector &at, int16_t scale) {
    if (hitmark_spark *p = fx_add<hitmark_spark>(fx_hitmark_spark)) *p = {at, {0, 0, 0, 0}, scale};
}

void load_view(const psx_matrix &local) {
    psx_matrix out{};
    psx_comp_matrix(fx_camera(), &local, &out);
    psx_set_rot_matrix(&out);
    psx_set_trans_matrix(&out);
    psx_update_transform();
}

void hitmark_draw_shard(hitmark_shard &s) {
    psx_matrix m{};
    psx_rot_matrix_yxz(&s.angles, &m);
    m.t[0] = s.position.x;
    m.t[1] = s.position.y;
    m.t[2] = s.position.z;
    load_view(m);
    psx_gte_set_vertices3(&SHARD[0], &SHARD[1], &SHARD[2]);
    psx_gte_project_vertices3();
    // The grey fades with the life left: 128 at 15, 8 at 1. The same value fills all three colour
    // bytes.
    const uint32_t g = uint32_t(s.life * 128 / 15);
    // The cursor is not moved on afterwards. The next shard writes over the same bytes, so the
    // packet has to be used up by the time fx_draw_prim returns.
    uint8_t *q = static_cast<uint8_t *>(hitmark_cursor);
    put_le32(q, 0x04000000);
    put_le32(q + 4, 0x22000000 + g * 65536 + g * 256 + g);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(q));
    // Slowing sideways by a quarter a frame and falling.
    s.position.x = int16_t(s.position.x + s.velocity.x);
    s.position.y = int16_t(s.position.y + s.velocity.y);
    s.position.z = int16_t(s.position.z + s.velocity.z);
    s.velocity.x = int16_t(s.velocity.x * 3072 >> 12);
    s.velocity.y = int16_t(s.velocity.y + 200);
    s.velocity.z = int16_t(s.velocity.z * 3072 >> 12);
    s.angles.x = int16_t(s.angles.x + s.spin.x);
    s.angles.y = int16_t(s.angles.y + s.spin.y);
    s.angles.z = int16_t(s.angles.z + s.spin.z);
    s.life--;
}

void fx_hitmark_shards(int32_t) {
    int32_t drawn = 0;
    for (hitmark_shard &s : hitmark_shards)
        if (s.life != 0) {
            hitmark_draw_shard(s);
            drawn++;
        }
    // An empty pool is not enough to stop. The first lines miss the cylinder and make no shards,
    // yet the runner must be there when the crossings begin, so it also waits until no more than
    // two tasks are live.
    if (drawn == 0 && effect_tasks.live <= 2) fx_end(fx_running_slot());
}

void hitmark_burst(const psx_svector &p, const psx_svector &d) {
    // Two bursts a frame make 40 shards, and each lives 15 frames: 40 * 15 = 600, just the size of
    // the pool. More shards or a longer life would need a larger pool.
    for (int32_t i = 0; i < 20; i++) {
        hitmark_shard *s = hitmark_alloc_shard();
        s->position = p;
        // The line is turned at random by up to 896 of 4096, about 79 degrees, on two axes, then
        // scaled by 512 / 4096. As d is about 4096 long, a shard leaves at roughly 512 a frame.
        hitmark_scatter.y = int16_t(host_rand() % 1792 - 896);
        hitmark_scatter.x = int16_t(host_rand() % 1792 - 896);
        hitmark_scatter.z = 0;
        psx_matrix r{};
        psx_rot_matrix_yxz(&hitmark_scatter, &r);
        psx_scale_matrix(&r, &SHARD_SPEED);
        psx_apply_matrix_sv(&r, &d, &s->velocity);
        s->angles = {0, 0, 0, 0};
        s->spin.x = int16_t((host_rand() & 1023) - 512);
        s->spin.y = int16_t((host_rand() & 1023) - 512);
        s->spin.z = int16_t((host_rand() & 1023) - 512);
    }
    add_spark(p, 4096);
}

// An eight-pointed glow, bright at its centre and dark at its tips, standing across the
// line from the cylinder's axis to the point.
void hitmark_star(const psx_svector &p) {
    const psx_svector out = {int16_t(p.x - HITMARK_AXIS.x), 0, int16_t(p.z - HITMARK_AXIS.z), 0};
    psx_matrix m{};
    look_matrix(&out, &m);
    m.t[0] = p.x;
    m.t[1] = p.y;
    m.t[2] = p.z;
    load_view(m);
    psx_svector rim[8];
    // The rim is built whole before drawing, because each tip belongs to two triangles and its
    // random radius must be the same in both. Shifting y by 11 instead of 12 doubles the height: a
    // radius of 1000 puts tip 0 at (0, 2000). The modulo below joins the last tip to the first.
    for (int32_t i = 0; i < 8; i++) {
        const int32_t r = host_rand() % 500 + 1000;
        rim[i] = {int16_t(psx_rsin(512 * i) * r >> 12), int16_t(psx_rcos(512 * i) * r >> 11), 0, 0};
    }
    for (int32_t i = 0; i < 8; i++) {
        int32_t screen = 0, flag = 0;
        psx_rot_trans_pers3(&rim[i], &rim[(i + 1) % 8], &STAR_CENTRE, &screen, &flag);
        uint8_t *q = static_cast<uint8_t *>(hitmark_cursor);
        for (int32_t k = 0; k < 28; k++)
            q[k] = 0;
        put_le32(q, 0x06000000);
        put_le32(q + 4, 0x32000000);
        put_le32(q + 12, 0x30000000);
        // The centre is the third corner passed to the projection, so the third colour word holds
        // the grey and the two rim corners stay black.
        put_le32(q + 20, 0x30808080);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(q));
    }
}

void fx_hitmark_sweep(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    // Runs from 0 to 1251 over the frames, so the line turns from -768 to 483, about -67 to +42
    // degrees from +z.
    const int32_t a = 1280 * t / SWEEP_FRAMES;
    const psx_svector d = {int16_t(psx_rsin(a - 768)), int16_t(host_rand() % 512 - 256),
                           int16_t(psx_rcos(a - 768)), 0};
    hitmark_result = hitmark_cross(&d, &hitmark_point_a, &hitmark_point_b);
    if (hitmark_result == 0) {
        hitmark_burst(hitmark_point_a, d);
        hitmark_burst(hitmark_point_b, d);
        // Stars appear on even frames only, while the bursts come on every crossing frame.
        if (t % 2 == 0) {
            hitmark_star(hitmark_point_a);
            hitmark_star(hitmark_point_b);
        }
        if (!hitmark_sound_done) {
            play_effect_sound(CROSS_SOUND_CODE, pan_of_point(&hitmark_point_a), CROSS_SOUND);
            hitmark_sound_done = 1;
        }
    } else if (d.x != 0) {
        // Distance along d to the wall, with 4096 as one. At frame 0 d.x is -3784 and d.z 1567, so
        // k is 3572 and z about -3134, inside the strip. A tiny d.x makes k so large that the
        // product with d.z needs 64 bits. Once the line has turned to positive x, k is negative
        // and z falls below -4500, so the range test drops the spark.
        const int64_t k = int64_t(WALL_X - hitmark_origin.x) * 4096 / d.x;
        const int64_t z = hitmark_origin.z + (d.z * k >> 12);
        hitmark_point_a.z = int16_t(z);
        if (z > -3500 && z < 700) {
            hitmark_point_a.x = int16_t(WALL_X);
            hitmark_point_a.y = int16_t(hitmark_origin.y + (d.y * k >> 12));
            add_spark(hitmark_point_a, 16384);
        }
        // Only a crossing sets the flag, so the wall sound starts anew on each missed frame before
        // the first crossing and stays silent after it.
        if (!hitmark_sound_done)
            play_effect_sound(WALL_SOUND_CODE, pan_of_point(&hitmark_point_a), WALL_SOUND);
    }
    if (++s.word1 >= SWEEP_FRAMES) fx_end(s);
}

void begin_fx_hitmark(void) {
    hitmark_origin = {0, -1000, -4500, 0};
    hitmark_rel[0] = hitmark_origin.x - HITMARK_AXIS.x;
    hitmark_rel[1] = hitmark_origin.z - HITMARK_AXIS.z;
    // The constant term of the quadratic: squared distance from origin to axis less the squared
    // radius, 3000 * 3000. Here 6200 * 6200 - 9000000 = 29440000, kept shifted down as 7187. It
    // must be worked out again if the origin changes.
    hitmark_c = (hitmark_rel[0] * hitmark_rel[0] + hitmark_rel[1] * hitmark_rel[1] - 9000000) >> 12;
    // Every cast plays its wall and crossing sounds, not only the first since the start.
    hitmark_sound_done = 0;
    // A life of 0 marks a free shard, so this also drops those still flying from an earlier cast.
    for (hitmark_shard &s : hitmark_shards)
        s.life = 0;
    fx_add_task(fx_hitmark_sweep);
    fx_add_task(fx_hitmark_shards);
    start_gun_fire(0, GUNNER, 19, 1500, 0, SWEEP_FRAMES);
    start_gun_fire(0, GUNNER, 35, 1500, 0, SWEEP_FRAMES);
}

} // namespace

// Solves for the distance k at which the line meets the circle in x and z. The square term is
// taken as 1, so d's x and z must form a vector of length 4096. Multiplying by 16384 is the usual
// 4 and the 4096 shifted out of the constant. Straight along +z, b is -12400 and the root about
// 6000, so k is 3200 and 9200, and z is -1300 and 4700: 3000 either side of the axis. The sign of
// k is not tested, so d must face the cylinder.
int32_t hitmark_cross(const psx_svector *d, psx_svector *a, psx_svector *b) {
    hitmark_b = ((d->x * hitmark_rel[0] + d->z * hitmark_rel[1]) * 2) >> 12;
    const int32_t disc = hitmark_b * hitmark_b - hitmark_c * 16384;
    if (disc < 0) return -1;
    const int32_t s = psx_sqrt(disc);
    const int32_t k1 = (-hitmark_b - s) / 2, k2 = (s - hitmark_b) / 2;
    *a = {int16_t(hitmark_origin.x + (d->x * k1 >> 12)),
          int16_t(hitmark_origin.y + (d->y * k1 >> 12)),
          int16_t(hitmark_origin.z + (d->z * k1 >> 12)), 0};
    *b = {int16_t(hitmark_origin.x + (d->x * k2 >> 12)),
          int16_t(hitmark_origin.y + (d->y * k2 >> 12)),
          int16_t(hitmark_origin.z + (d->z * k2 >> 12)), 0};
    return 0;
}

hitmark_shard *hitmark_alloc_shard(void) {
    // The scan always yields a shard, so the caller needs no null check; a taken one is live at
    // once and cannot be handed out twice in the same burst.
    for (hitmark_shard &s : hitmark_shards)
        if (s.life == 0) {
            s.life = 15;
            return &s;
        }
    return &hitmark_shards[0];
}

void load_fx_hitmark_attack(void) {
    fx_load_module(&hitmark_attack_set, "MAGIC/HITMARK");
}

int32_t start_fx_hitmark(uint16_t, int32_t) {
    // Must come before the tasks are added, since they write their packets at this cursor.
    hitmark_cursor = psx_get_prim_buffer();
    load_fx_hitmark_attack();
    begin_fx_hitmark();
    return 0;
}
