// The middle of the summon: two suns and a lens flare rise, shards converge on a point
// high above the field, the creature charges its breath at its mouth (shrinking glows, a
// swelling glow, light rays turning on the screen) and fires the beam, and two shock
// shapes spread round the point. Spawners draw their random numbers in a fixed order:
// it decides the picture and what the explosion draws after them.
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/greldon3.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

// The point above and behind the origin the shards and the beam meet at.
constexpr psx_svector SHARD_POINT = {0, -10000, -10000, 0};
constexpr psx_svector ORIGIN = {0, 0, 0, 0};
// In the mouth bone's own space; mouth_matrix below repeats it and the two must agree.
constexpr psx_svector MOUTH = {0, 150, -750, 0};
// 4096 is a full turn, so these are an eighth and a half. Under them local -z runs from the shard
// point down towards the origin, the way the beam reaches.
constexpr psx_svector BEAM_ANGLES = {512, 2048, 512, 0};
constexpr psx_svector TIP_ANGLES = {512, 2048, 0, 0};
constexpr psx_svector SHOCK_ANGLES = {-512, 2048, 0, 0};

effect_model_draw sun_record[2] = {};
effect_model_draw shard_record = {};
effect_model_draw shard_core_record = {};
effect_model_draw charge_record = {};
effect_model_draw glow_record = {};
effect_model_draw beam_record = {};
effect_model_draw beam_head_record = {};
effect_model_draw tip_record = {};
effect_model_draw shock_wave_record = {};
effect_model_draw shock_lines_record = {};
effect_sprite_draw flare_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
psx_matrix mouth_matrix = {{}, {0, 150, -750}};

struct flare_entry {
    int32_t row, distance;
};
const flare_entry FLARE[5] = {{G3_ROW_LENS + 0, 2000},
                              {G3_ROW_LENS + 1, 1500},
                              {G3_ROW_LENS + 3, 1000},
                              {G3_ROW_LENS + 2, 500},
                              {G3_ROW_LENS + 3, 200}};

struct shard_data {
    int16_t start[3];
    int16_t spare;
    int16_t offset[3];
    int16_t spare2;
    int16_t angles[3];
};

struct ray_data {
    int16_t point[3];
    int16_t spare;
    int16_t angles[3];
    int16_t spare2[5];
    int16_t size;
    int16_t spin;
};

psx_matrix diagonal(int32_t s) {
    const int16_t d = int16_t(s);
    return {{{d, 0, 0}, {0, d, 0}, {0, 0, d}}, {0, 0, 0}};
}

psx_matrix turned(const psx_svector &angles, const psx_svector &at) {
    psx_matrix m = {{}, {at.x, at.y, at.z}};
    psx_rot_matrix_yxz(&angles, &m);
    return m;
}

void scale_by(psx_matrix &m, int32_t x, int32_t y, int32_t z) {
    const psx_vector v = {x, y, z};
    psx_scale_matrix(&m, &v);
}

// The sun's place: the point matrix at the origin moved by its own path.
template <int K>
void draw_sun(int32_t scale, int32_t rise, int32_t end, int32_t ex, int32_t bx, int32_t ey,
              int32_t by) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= end) {
        fx_end(s);
        return;
    }
    // The point matrix is asked for again every frame, so the path is added to a fresh position
    // and does not build up.
    psx_matrix &m = *greldon3_point_matrix(ORIGIN, scale, 0);
    // For sun 1 an easing of 0 gives the offset (-400, -500) and one of 4096 gives (-900, -1200),
    // where it then stays until its end frame.
    if (f < rise) {
        const int32_t e = greldon3_ease(f * 4096 / rise, 384);
        m.t[0] += (e * ex >> 12) + bx;
        m.t[1] += (e * ey >> 12) + by;
    } else {
        m.t[0] += ex + bx;
        m.t[1] += ey + by;
    }
    greldon3_draw_row_at(sun_record[K], G3_ROW_SUN_1 + K, m);
    if (!fx_paused()) s.word1++;
}

void fx_greldon3_sun_1(int32_t) {
    draw_sun<0>(10240, 30, 110, -500, -400, -700, -500);
}

// Started at count 6 of the spawner and living 104 frames, it ends together with sun 1, which has
// 110 from count 0.
void fx_greldon3_sun_2(int32_t) {
    draw_sun<1>(12288, 60, 104, -1250, -1200, -1500, -3000);
}

void fx_greldon3_lens_flare(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 25) {
        fx_end(s);
        return;
    }
    // The five sprites open out from one point in three frames, then dim towards black over the
    // remaining 22.
    const int32_t e = f < 3 ? f * 4096 / 3 : 4096;
    const int32_t d = f < 3 ? 0 : (f - 3) * 4096 / 22;
    psx_set_far_color(0, 0, 0);
    const uint8_t grey[4] = {128, 128, 128, 0};
    uint8_t c[4] = {};
    psx_depth_cue(grey, d, c);
    flare_record.r = c[0], flare_record.g = c[1], flare_record.b = c[2];
    const psx_matrix b = *greldon3_point_matrix(ORIGIN, 8192, -5000);
    const int32_t sin640 = psx_rsin(640), cos640 = psx_rcos(640);
    for (const flare_entry &entry : FLARE) {
        psx_matrix at = b;
        at.t[0] = b.t[0] + (((entry.distance * sin640 >> 12) * e) >> 12) - 1700;
        at.t[1] = b.t[1] + (((entry.distance * cos640 >> 12) * e) >> 12) - 4500;
        psx_set_trans_matrix(&at);
        flare_record.frame = 0;
        summon_draw_sprite(&flare_record, entry.row, greldon3_set);
    }
    if (!fx_paused()) s.word1++;
}

void fx_greldon3_shard(int32_t) {
    task_slot &s = fx_running_slot();
    const shard_data &d = slot_data<shard_data>(s);
    // g runs from 4863 to 4863 - 3686 = 1177, so a shard starts a little beyond its offset and
    // vanishes at about 0.29 of it, short of the point itself. Meanwhile its length falls from
    // 20480 to 2050.
    const int32_t c = s.word1 * 4096 / 10, g = 4863 - c;
    const psx_svector angles = {d.angles[0], d.angles[1], d.angles[2], 0};
    psx_matrix m = {};
    psx_rot_matrix_yxz(&angles, &m);
    for (int32_t k = 0; k < 3; k++)
        m.t[k] = d.start[k] + (d.offset[k] * g >> 12);
    scale_by(m, 1024, (4096 - c) * 20480 >> 12, 1024);
    greldon3_draw_in_view(shard_record, G3_ROW_SHARD, m);
    fx_draw_advance(s, 10);
}

void fx_greldon3_charge(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 10) {
        fx_end(s);
        return;
    }
    charge_record.fade = int16_t(f < 5 ? 4096 - f * 4096 / 5 : 0);
    // All charges share mouth_matrix; each writes the three scales just before drawing, so those
    // alive at the same time do not disturb each other.
    const int32_t sc = 4096 - greldon3_ease(f * 4096 / 10, -767);
    mouth_matrix.m[0][0] = mouth_matrix.m[1][1] = mouth_matrix.m[2][2] = int16_t(sc);
    if (const psx_matrix *bone = greldon3_mouth_bone()) {
        psx_matrix m;
        psx_comp_matrix(bone, &mouth_matrix, &m);
        psx_set_far_color(0, 0, 0);
        greldon3_draw_row_at(charge_record, G3_ROW_CHARGE, m);
    }
    if (!fx_paused()) s.word1++;
}

// The ray's spike: white at the mouth, blue at its tip, under the current matrix.
uint8_t *ray_packet(void) {
    static const psx_svector TRIANGLE[3] = {{0, 0, 0, 0}, {-50, 400, 0, 0}, {50, 400, 0, 0}};
    // Projects under whatever matrix is current, so the caller must load the ray's first.
    psx_gte_set_vertices3(&TRIANGLE[0], &TRIANGLE[1], &TRIANGLE[2]);
    psx_gte_project_vertices3();
    uint8_t *p = psx_get_prim_buffer();
    for (int32_t k = 0; k < 28; k++)
        p[k] = 0;
    p[3] = 6;
    return p;
}

void fx_greldon3_ray(int32_t) {
    task_slot &s = fx_running_slot();
    ray_data &d = slot_data<ray_data>(s);
    const int32_t f = s.word1;
    if (f >= 12) {
        fx_end(s);
        return;
    }
    // Three frames to widen and three to narrow: a size of 2048 gives 0, 682 and 1365, then 2048
    // through frame 9, then 1365 and 683.
    int32_t w = d.size;
    if (f <= 2)
        w = (f * 4096 / 3) * d.size >> 12;
    else if (f >= 9)
        w = d.size * (4096 - (f - 9) * 4096 / 3) >> 12;
    if (const psx_matrix *bone = greldon3_mouth_bone()) {
        summon_load_matrix(bone);
        const psx_svector at = {d.point[0], d.point[1], d.point[2], 0};
        int16_t screen[2] = {};
        int32_t p = 0, flag = 0;
        const int32_t z = psx_rot_trans_pers(&at, screen, &p, &flag);
        int32_t ox = 0, oy = 0;
        psx_get_geom_offset(&ox, &oy);
        psx_matrix m = turned({0, 0, d.angles[2], 0}, {0, 0, 0, 0});
        // The projected mouth already includes the screen offset, which the next projection adds
        // again, so it is taken off here. At a depth equal to the screen distance one unit is one
        // pixel, which makes the ray a flat shape on the screen, pinned to the mouth.
        m.t[0] = screen[0] - ox;
        m.t[1] = screen[1] - oy;
        m.t[2] = psx_get_geom_screen();
        scale_by(m, w, 4096, 4096);
        summon_load_matrix(&m);
        psx_update_transform();
        uint8_t *packet = ray_packet();
        packet[4] = packet[5] = packet[6] = 128;
        packet[7] = 0x32;
        packet[12] = packet[13] = 32, packet[14] = 128;
        packet[20] = packet[21] = 32, packet[22] = 128;
        // Only while the mouth lies in front of the camera.
        if (z / 4 > 0) fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
    }
    if (fx_paused()) return;
    s.word1++;
    d.angles[2] = int16_t(d.angles[2] + d.spin);
}

} // namespace

void fx_greldon3_sun_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    // A sun the full pool cannot take is counted all the same, so the spawner ends.
    if (f == 0 || f == 6 || f == 23) {
        fx_add_task(f == 0   ? fx_greldon3_sun_1
                    : f == 6 ? fx_greldon3_sun_2
                             : fx_greldon3_lens_flare);
        // The count is shared state that nothing here resets, so it must be 0 when the spawner
        // starts; it passes 2 at frame 23 and ends the task.
        greldon3_sun_count++;
    }
    if (greldon3_sun_count > 2) fx_end(s);
    s.word1++;
}

void fx_greldon3_shard_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 8; i++) {
        shard_data *d = fx_add<shard_data>(fx_greldon3_shard);
        // Giving up before the random draws means that a full pool also leaves the sequence
        // shorter.
        if (!d) break;
        const int32_t a = host_rand() & 0xfff;
        const int32_t r = host_rand() % 600 + 1400;
        d->angles[0] = d->angles[1] = 0;
        // The same angle places the shard and turns it, so its long y axis points at the shard
        // point.
        d->angles[2] = int16_t(a);
        d->offset[0] = int16_t(r * psx_rsin(a) >> 12);
        d->offset[1] = int16_t(-r * psx_rcos(a) >> 12);
        d->offset[2] = 0;
        d->start[0] = SHARD_POINT.x;
        d->start[1] = SHARD_POINT.y;
        d->start[2] = SHARD_POINT.z;
    }
    if (++s.word1 >= 35) fx_end(s);
}

// Lasts 45 frames, the spawner's 35 and the 10 of a shard, growing to 4004 * 2560 / 4096 = 2502.
void fx_greldon3_shard_core(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 45) {
        fx_end(s);
        return;
    }
    shard_core_record.fade = int16_t(f < 10 ? 0 : (f - 10) * 4096 / 35);
    const psx_matrix &m = *greldon3_point_matrix(SHARD_POINT, (f * 4096 / 45) * 2560 >> 12, 0);
    psx_set_far_color(0, 0, 0);
    greldon3_draw_row_at(shard_core_record, G3_ROW_SHARD_CORE, m);
    if (!fx_paused()) s.word1++;
}

void fx_greldon3_charge_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    // A rate in 256ths of a glow per frame: 4 at first, 122 + 4 = 126 on frame 64, about one every
    // other frame. The remainder carries over, and a glow that finds no slot is still taken off,
    // so the loop ends.
    greldon3_charge_accumulator += ((s.word1 * 4096 / 65) * 124 >> 12) + 4;
    while (greldon3_charge_accumulator >= 256) {
        fx_add_task(fx_greldon3_charge);
        greldon3_charge_accumulator -= 256;
    }
    if (++s.word1 >= 65) fx_end(s);
}

void fx_greldon3_charge_glow(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 90) {
        fx_end(s);
        return;
    }
    // The phases join up: a slow swell to 1024, a leap of 7168 to 8192 in eight frames, a drop of
    // 6656 to 1536 in two, and 1536 held to the end.
    int32_t sc = 1536;
    if (f < 75)
        sc = (f * 4096 / 75) * 1024 >> 12;
    else if (f < 83)
        sc = (greldon3_ease((f - 75) * 512, 1279) * 7168 >> 12) + 1024;
    else if (f < 85)
        sc = (greldon3_ease((f - 83) * 2048, 511) * -6656 >> 12) + 8192;
    if (const psx_matrix *bone = greldon3_mouth_bone()) {
        psx_matrix &g = greldon3_glow_matrix;
        // Only the mouth's position comes from the bone; the glow keeps its own axes and so faces
        // the camera.
        g.m[0][0] = g.m[1][1] = g.m[2][2] = int16_t(sc);
        summon_load_matrix(bone);
        psx_vector v;
        int32_t flag = 0;
        psx_rot_trans(&MOUTH, &v, &flag);
        g.t[0] = v.x, g.t[1] = v.y, g.t[2] = v.z;
        greldon3_draw_row_at(glow_record, G3_ROW_CHARGE_GLOW, g);
    }
    if (!fx_paused()) s.word1++;
}

void fx_greldon3_ray_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (ray_data *d = fx_add<ray_data>(fx_greldon3_ray)) {
        // Each ray starts a quarter to three quarters of a turn, 1024 to 3071, beyond the one
        // before, so rays born together do not bunch up. Cutting the sum to 16 bits keeps the
        // direction, as 65536 is sixteen whole turns.
        greldon3_ray_angle += (host_rand() & 0x7ff) + 1024;
        d->angles[2] = int16_t(greldon3_ray_angle);
        int32_t spin = (host_rand() & 31) + 32;
        if (host_rand() & 0x800) spin = -spin;
        d->spin = int16_t(spin);
        d->size = int16_t(host_rand() % 2560 + 1536);
        d->point[0] = MOUTH.x, d->point[1] = MOUTH.y, d->point[2] = MOUTH.z;
    }
    if (++s.word1 >= 63) fx_end(s);
}

void fx_greldon3_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 70) {
        fx_end(s);
        return;
    }
    // 9141 is the distance from the shard point to the centre of the shock shapes: y and z both
    // differ by 6464, and 6464 * 1.4142 = 9141. The beam reaches it on frame 30.
    const int32_t d = f < 30 ? (f * 4096 / 30) * 9141 >> 12 : 9141;
    // Turns the reach into a z scale: 5103 units count as 4096, and the full reach as 7337.
    const int32_t l = d * 4096 / 5103;
    beam_record.fade = beam_head_record.fade = int16_t(f % 2 == 0 ? 128 : 0);
    psx_set_far_color(0, 0, 0);
    if (f < 15) {
        // Out of the mouth.
        if (const psx_matrix *bone = greldon3_mouth_bone()) {
            psx_matrix m = diagonal(4096);
            m.t[1] = -50;
            m.t[2] = -950;
            // Six times l has to fit a 16-bit matrix entry. It is 20532 on frame 14, the last of
            // this branch; carried on to frame 23 it would pass 32767.
            scale_by(m, 2304, 2304, 6 * l);
            psx_matrix at;
            psx_comp_matrix(bone, &m, &at);
            greldon3_draw_row_at(beam_record, G3_ROW_BEAM, at);
        }
    } else {
        psx_matrix m = turned(BEAM_ANGLES, SHARD_POINT);
        scale_by(m, 384, 384, l);
        greldon3_draw_in_view(beam_record, G3_ROW_BEAM, m);
        if (f < 30) {
            greldon3_beam_head_matrix.t[0] = greldon3_beam_head_matrix.t[1] = 0;
            greldon3_beam_head_matrix.t[2] = 637 - d;
            psx_matrix h = turned(BEAM_ANGLES, SHARD_POINT);
            psx_comp_matrix(&h, &greldon3_beam_head_matrix, &h);
            greldon3_draw_in_view(beam_head_record, G3_ROW_BEAM_HEAD, h);
        } else {
            const int32_t sc = greldon3_ease((f - 30) * 4096 / 40, 767) * 32 >> 12;
            psx_matrix n = diagonal(sc);
            psx_matrix k = turned(TIP_ANGLES, SHARD_POINT);
            psx_comp_matrix(&greldon3_view_effect, &k, &k);
            summon_load_matrix(&k);
            // The beam's end is carried into camera space and only its position is kept, so the
            // tip is drawn facing the camera. At full reach z is 300 - 9141 = -8841.
            const psx_svector far_end = {0, 0, int16_t(300 - d), 0};
            psx_vector v;
            int32_t flag = 0;
            psx_rot_trans(&far_end, &v, &flag);
            n.t[0] = v.x, n.t[1] = v.y, n.t[2] = v.z;
            greldon3_draw_row_at(tip_record, G3_ROW_TERA, n);
        }
    }
    if (!fx_paused()) s.word1++;
}

// Both shock shapes spread round the point between the origin and the shard point.
void draw_shock(effect_model_draw &record, int32_t row, int32_t sc) {
    // On the line from the origin to the shard point, 5000 units out, where the beam ends.
    psx_matrix m = turned(SHOCK_ANGLES, {0, -3536, -3536, 0});
    scale_by(m, sc, sc, sc);
    psx_set_far_color(0, 0, 0);
    greldon3_draw_in_view(record, row, m);
}

void fx_greldon3_shock_wave(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 30) {
        fx_end(s);
        return;
    }
    shock_wave_record.fade = int16_t(f < 5 ? 0 : (f - 5) * 4096 / 25);
    draw_shock(shock_wave_record, G3_ROW_SHOCK_WAVE, (f * 4096 / 30) * 6144 >> 12);
    if (!fx_paused()) s.word1++;
}

// Runs ten frames longer than the wave and grows larger, 7986 on its last frame against 5938;
// nothing here writes its record's fade.
void fx_greldon3_shock_lines(int32_t) {
    task_slot &s = fx_running_slot();
    draw_shock(shock_lines_record, G3_ROW_SHOCK_LINES, (s.word1 * 4096 / 40) * 8192 >> 12);
    fx_draw_advance(s, 40);
}
