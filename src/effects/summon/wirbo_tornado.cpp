// The wind: swirls that sink while they spin and flat gusts that turn in place round the
// effect origin (frames 5-104), a stream of smoke sprites from above the caster's side
// down onto the targets (155-210), and the funnel: 15 bands of 16 textured quads between
// 16 rings whose base wanders and whose tilts climb the column one ring a frame.
#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "effects/summon/wirbo.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Ring 0 is the base and ring 15 the top. fx_wirbo_funnel_shape moves the rings and funnel_draw
// then joins each to the one below.
wirbo_ring wirbo_rings[WIRBO_RINGS];
// The speed is not added to the angle directly: its sine is, so it acts as a phase and a step
// never exceeds 512.
int16_t wirbo_wander_angle[3], wirbo_wander_speed[3];

namespace {

// Smoke takes a row per frame of its life, 4 to 19, so that range must stay free of other uses.
// The funnel uses 21 to 24.
constexpr int32_t ROW_SWIRL = 2, ROW_GUST = 3, ROW_SMOKE = 4, ROW_FUNNEL = 21;
constexpr int32_t BANDS = 15, COLUMNS = 16, PACKET = 40;

effect_model_draw swirl_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw gust_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_sprite_draw smoke_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
const psx_svector SMOKE_START = {0, -3300, 2000, 0};

// Two full sets of packets, used in turn by funnel_draw, so a frame does not write over the
// packets handed over the frame before.
uint8_t band_packets[2][BANDS][COLUMNS][PACKET];
int32_t buffer_index;

// E(v) = rsin(rsin(rsin(v / 4) / 4) / 4): 0-4096 eased three times.
int32_t ease3(int32_t v) {
    // Division by 4 maps 0..4096 onto a quarter turn, so both ends stay put while the middle is
    // lifted: 2048 comes out at about 4040.
    for (int32_t k = 0; k < 3; k++)
        v = psx_rsin(v / 4);
    return v;
}

// Looks the model up at each draw and moves the shared cursor past whatever was written.
void draw_model(effect_model_draw &record, int32_t row) {
    record.model = render_object_get_model(row, wirbo_set);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&record, nullptr, 12, effect_cursor_cell));
}

// ---- swirls and gusts

struct swirl_data {
    int16_t born; // the spawner's frame at the spawn
    int16_t x, y, z, speed;
    uint8_t angle[3], pad;
    int16_t size;
};
// Unlike a swirl's, these angles are full 4096-step values, and there is no speed because a gust
// stays where it was born.
struct gust_data {
    int16_t born;
    int16_t x, y, z;
    int16_t angle[3];
    int16_t size;
};

// The spawners' shared rate: n / 256 spawns a frame, growing over the first 60 frames.
// The number of spawns this frame; -1 at the spawner's end.
int32_t spawn_count(int32_t b, int32_t rise, int32_t base, int32_t full, int32_t *h, int32_t *s) {
    int32_t n;
    if (b < 60) {
        // t runs from 0 towards 4096 over 60 frames and drives rate, height and size together, so
        // the first winds are low, small and sparse.
        const int32_t t = b * 4096 / 60;
        n = (t * rise >> 12) + base;
        *h = t;
        *s = (t * 3072 >> 12) + 1024;
    } else if (b < 85) {
        n = full, *h = 4096, *s = 4096;
    } else {
        return -1;
    }
    // The low byte of n * b carries the fraction left from earlier frames. At a steady n of 64,
    // frame 63 has 192 left over and reaches 256, so one wind is born every fourth frame.
    int32_t k = n + ((n * b) & 0xff), count = 0;
    for (; k >= 256; k -= 256)
        count++;
    return count;
}

// A wind spawner's frame: held, or past its last frame (the task ends), it spawns nothing;
// else the spawns of this frame, its frame number and its height and size factors (the
// counter advanced).
int32_t spawner_frame(int32_t rise, int32_t base, int32_t full, int32_t *b, int32_t *h,
                      int32_t *sz) {
    *b = *h = *sz = 0;
    // The outputs are already zero here, and the counter stays put, so a hold delays the spawns
    // without losing any.
    if (fx_timeline_held()) return 0;
    task_slot &s = fx_running_slot();
    *b = s.word1;
    const int32_t n = spawn_count(*b, rise, base, full, h, sz);
    if (n < 0) {
        fx_end(s);
        return 0;
    }
    s.word1++;
    return n;
}

// A wind's start: within the radius round the origin, 4000-8000 up by the height factor.
void spawn_point(int32_t radius, int32_t h, int16_t &x, int16_t &y, int16_t &z) {
    const int32_t a = host_rand() & 0xfff;
    // The distance is drawn evenly, so winds gather more densely near the centre than at the rim.
    const int32_t r = host_rand() % radius;
    x = int16_t(r * psx_rsin(a) >> 12);
    // Up is negative: at full height the range is -8000 to -4001, and at half it is -4000 to
    // -2001. At spawner frame 0 the factor is 0 and the wind starts on the ground.
    y = int16_t((host_rand() % 4000 - 8000) * h >> 12);
    z = int16_t(r * psx_rcos(a) >> 12);
}

// From the winds' common frame 90 (the spawn frame plus the wind's own) every wind fades
// out over ten frames while it widens to twice its width: 1 then (fade and width set), -1
// at its end (the task ended), 0 before.
int32_t closing_phase(task_slot &s, int32_t age, int32_t size, int32_t *fade, int32_t *width) {
    // Fade and width are left unwritten here and at the end, so a caller must fill them in itself
    // when it gets 0.
    if (age < 90) return 0;
    // At e 5 the fade is 2048, yet the width is already close to double, because ease3 rises
    // steeply at first.
    const int32_t e = age - 90;
    if (e >= 10) {
        fx_end(s);
        return -1;
    }
    *fade = e * 4096 / 10;
    *width = size * (ease3(*fade) + 4096) >> 12;
    return 1;
}

void fx_wirbo_swirl(int32_t) {
    task_slot &s = fx_running_slot();
    swirl_data &d = slot_data<swirl_data>(s);
    const int32_t c = s.word1;
    int32_t fade, sx, sy = d.size;
    // Age is the birth frame plus the wind's own count, so all winds close together: one born at
    // 84 starts closing at its own frame 6. The test comes before the 15-frame limit, which
    // therefore does not cut a closing wind short.
    const int32_t closing = closing_phase(s, c + d.born, d.size, &fade, &sx);
    if (closing < 0) return;
    if (!closing) {
        if (c >= 15) {
            fx_end(s);
            return;
        }
        // 4096 is fully faded. The swirl appears over five frames, holds for five and goes over
        // five; at c 12 the fade is 1638.
        fade = c < 5 ? 4096 - c * 4096 / 5 : c < 10 ? 0 : (c - 10) * 4096 / 5;
        // Shrinks evenly from full size toward half over its life. In the closing phase only sx
        // changes, so the swirl widens without growing taller.
        sx = sy = d.size * (((c * 4096 / 15) * -2048 >> 12) + 4096) >> 12;
    }
    swirl_record.fade = int16_t(fade);
    const psx_svector angles = {int16_t(d.angle[0] * 16), int16_t(d.angle[1] * 16),
                                int16_t(d.angle[2] * 16), 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    const psx_vector scale = {sx, sy, sx};
    psx_scale_matrix(&m, &scale);
    m.t[0] = d.x, m.t[1] = d.y, m.t[2] = d.z;
    psx_comp_matrix(&wirbo_view_effect, &m, &m);
    summon_load_matrix(&m);
    // The fade runs toward the far colour, so black makes the swirl darken away.
    psx_set_far_color(0, 0, 0);
    draw_model(swirl_record, ROW_SWIRL);
    if (fx_paused()) return;
    s.word1++;
    // Speed is zero or positive, and positive y is down, so the swirl sinks.
    d.y = int16_t(d.y + d.speed);
    // The byte wraps by itself, giving one turn every 16 frames.
    d.angle[1] = uint8_t(d.angle[1] + 16);
}

void fx_wirbo_gust(int32_t) {
    task_slot &s = fx_running_slot();
    gust_data &d = slot_data<gust_data>(s);
    const int32_t c = s.word1;
    int32_t fade, sx;
    const int32_t closing = closing_phase(s, c + d.born, d.size, &fade, &sx);
    if (closing < 0) return;
    if (!closing) {
        if (c >= 30) {
            fx_end(s);
            return;
        }
        // The same rise, hold and fall as a swirl, at ten frames each.
        fade = c < 10 ? 4096 - c * 4096 / 10 : c < 20 ? 0 : (c - 20) * 4096 / 10;
        sx = d.size;
    }
    gust_record.fade = int16_t(fade);
    const psx_svector angles = {d.angle[0], d.angle[1], d.angle[2], 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    m.t[0] = d.x, m.t[1] = d.y, m.t[2] = d.z;
    // Height is fixed at a quarter while the width follows sx, which keeps the gust flat even as
    // it widens.
    const psx_vector scale = {sx, 1024, sx};
    psx_scale_matrix(&m, &scale);
    psx_comp_matrix(&wirbo_view_effect, &m, &m);
    summon_load_matrix(&m);
    draw_model(gust_record, ROW_GUST);
    if (fx_paused()) return;
    s.word1++;
    // Needs no wrap: a start of at most 4095 plus 64 a frame stays far inside int16_t over a
    // gust's short life.
    d.angle[1] = int16_t(d.angle[1] + 64);
}

// ---- smoke

struct smoke_data {
    psx_svector start;
    int16_t dx, dy, dz, size;
};

void fx_wirbo_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    const smoke_data &d = slot_data<smoke_data>(s);
    const int32_t c = s.word1;
    if (c >= 16) {
        fx_end(s);
        return;
    }
    const int32_t u = c * 4096 / 16;
    // Half a sine wave: nothing at the start, 4096 at frame 8, and back toward nothing at the end.
    const int32_t bow = psx_rsin(u / 2);
    psx_svector p = {int16_t(d.start.x + (d.dx * u >> 12)), int16_t(d.start.y + (d.dy * u >> 12)),
                     int16_t(d.start.z + (d.dz * u >> 12)), 0};
    // Bends the path sideways along (dz, -dy), which is at right angles to it in the y-z plane. At
    // the middle, with dy 3300 and dz 5000, y gains 781 and z loses 515.
    p.y = int16_t(p.y + (((d.dz * bow >> 12) * 640) >> 12));
    p.z = int16_t(p.z - (((d.dy * bow >> 12) * 640) >> 12));
    fx_wirbo_point_matrix(p, d.size, 0);
    // The frame count picks the sheet row, so the limit of 16 above also keeps the row below those
    // of other sprites.
    summon_draw_sprite(&smoke_record, ROW_SMOKE + c, wirbo_set);
    if (!fx_paused()) s.word1++;
}

// ---- the funnel

void band_uv(int32_t j, int32_t q, uint8_t *packet) {
    // The picture covers eight bands and then starts again, so band 8 has the same v range as band
    // 0.
    const int32_t jj = j < 8 ? j : j - 8;
    // A band's top v equals the bottom v of the next, which hides the seam: band 0 runs from 252
    // up to 237 and band 1 starts at 237.
    const int32_t vt = 252 - ((((jj + 1) * 4096 / 8) * 125) >> 12);
    const int32_t vb = 252 - (((jj * 4096 / 8) * 125) >> 12);
    const int32_t d = q % 8;
    // Four columns read u forward, 0 to 63, and the next four read it backward, 63 to 0. The
    // mirrored halves meet on equal texels, so the 16 columns close without a seam.
    const int32_t ul = d < 4 ? 16 * d : (8 - d) * 16 - 1;
    const int32_t ur = d < 4 ? ul + 15 : ul - 15;
    packet[12] = uint8_t(ul), packet[13] = uint8_t(vt);
    put_le16(packet + 14, j < 8 ? 0x3fb0 : 0x3f70);
    packet[20] = uint8_t(ur), packet[21] = uint8_t(vt);
    put_le16(packet + 22, 0xaf);
    packet[28] = uint8_t(ul), packet[29] = uint8_t(vb);
    packet[36] = uint8_t(ur), packet[37] = uint8_t(vb);
}

void ring_points(const wirbo_ring &r, int32_t a, psx_svector *out) {
    for (int32_t q = 0; q < COLUMNS; q++) {
        // Sixteen points 256 apart, all at the ring's own y: a ring's tilt moves its centre but
        // never slants the ring.
        const int32_t b = q * 4096 / COLUMNS + a;
        out[q] = {int16_t(r.x + (r.radius * psx_rsin(b) >> 12)), r.y,
                  int16_t(r.z + (r.radius * psx_rcos(b) >> 12)), 0};
    }
}

void funnel_draw(int32_t a, int32_t k) {
    summon_load_matrix(&wirbo_view_effect);
    psx_update_transform();
    // The same value in all three colour channels sets brightness; the top byte repeats the
    // polygon code that fx_wirbo_funnel_init writes, since the whole word is replaced.
    const uint32_t colour = uint32_t(k) | uint32_t(k) << 8 | uint32_t(k) << 16 | 0x2eu << 24;
    psx_svector row[2][COLUMNS];
    ring_points(wirbo_rings[0], a, row[0]);
    for (int32_t i = 1; i < WIRBO_RINGS; i++) {
        // Each ring lags the one below by 64, so the top trails the base by 960, nearly a quarter
        // turn, and the column looks twisted.
        a -= 64;
        // The two rows swap roles on each pass, so a ring is computed once and serves first as
        // upper edge, then as lower.
        psx_svector *upper = row[i & 1], *lower = row[(i - 1) & 1];
        ring_points(wirbo_rings[i], a, upper);
        const int32_t rows = i < 8 ? ROW_FUNNEL : ROW_FUNNEL + 2;
        for (int32_t q = 0; q < COLUMNS; q++) {
            const int32_t q1 = (q + 1) % COLUMNS;
            int32_t screen = 0, flag = 0;
            // Upper edge first, to match the order in which band_uv stored the texture corners.
            psx_rot_trans_pers4(&upper[q], &upper[q1], &lower[q], &lower[q1], &screen, &flag);
            if (flag & 0x60000) continue;
            uint8_t *packet = band_packets[buffer_index][i - 1][q];
            put_le32(packet + 4, colour);
            psx_bind_texture(11, 4, render_object_get_batch(rows, wirbo_set));
            psx_bind_texture(11, 1, render_object_get_batch(rows + 1, wirbo_set));
            fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
        }
    }
    effect_cursor_cell = psx_get_prim_buffer();
    // Flipped on every draw, paused or not.
    buffer_index ^= 1;
}

} // namespace

void fx_wirbo_swirl_spawner(int32_t) {
    int32_t b, h, sz;
    // The rate climbs from half a swirl a frame to one.
    const int32_t n = spawner_frame(128, 128, 256, &b, &h, &sz);
    for (int32_t i = 0; i < n; i++) {
        swirl_data *d = fx_add<swirl_data>(fx_wirbo_swirl);
        if (!d) break;
        d->born = int16_t(b);
        spawn_point(300, h, d->x, d->y, d->z);
        d->speed = int16_t((host_rand() % 20 + 30) * h >> 12);
        // The angle bytes are drawn x, z, y.
        d->angle[0] = uint8_t(((host_rand() & 0x3f) - 32) >> 4);
        // The shift leaves -2 to 1, stored as the bytes 254, 255, 0 and 1. Times 16 that is a lean
        // of at most 32 in 4096, so swirls stand almost upright.
        d->angle[2] = uint8_t(((host_rand() & 0x3f) - 32) >> 4);
        d->angle[1] = uint8_t(host_rand() & 0xff);
        d->size = int16_t(((host_rand() & 0x1ff) + 0x700) * sz >> 12);
    }
}

void fx_wirbo_gust_spawner(int32_t) {
    int32_t b, h, sz;
    // From one gust in sixteen frames up to one in four.
    const int32_t n = spawner_frame(48, 16, 64, &b, &h, &sz);
    for (int32_t i = 0; i < n; i++) {
        gust_data *d = fx_add<gust_data>(fx_wirbo_gust);
        if (!d) break;
        d->born = int16_t(b);
        spawn_point(200, h, d->x, d->y, d->z);
        d->angle[0] = 0;
        d->angle[1] = int16_t(host_rand() & 0xfff);
        d->angle[2] = 0;
        d->size = int16_t((host_rand() % 592 + 1536) * sz >> 12);
    }
}

void fx_wirbo_smoke_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 2; i++) {
        smoke_data *d = fx_add<smoke_data>(fx_wirbo_smoke);
        if (!d) break;
        d->start = SMOKE_START;
        const int32_t a = host_rand() & 0xfff;
        const int32_t r = host_rand() % 2000;
        // The displacement is the landing point less the start. Landing points lie on the ground
        // within 2000 of z 7000, where the funnel stands.
        d->dx = int16_t((r * psx_rsin(a) >> 12) - SMOKE_START.x);
        d->dy = int16_t(-SMOKE_START.y);
        d->dz = int16_t((r * psx_rcos(a) >> 12) + 7000 - SMOKE_START.z);
        d->size = int16_t((host_rand() & 0xfff) + 0x2000);
    }
    if (++s.word1 >= 40) fx_end(s);
}

void fx_wirbo_funnel_init(void) {
    // Both packet sets are prepared once; afterwards funnel_draw rewrites only the colour word in
    // each.
    for (int32_t b = 0; b < 2; b++)
        for (int32_t j = 0; j < BANDS; j++)
            for (int32_t q = 0; q < COLUMNS; q++) {
                uint8_t *p = band_packets[b][j][q];
                std::memset(p, 0, PACKET);
                put_le32(p, 0x09000000);
                put_le32(p + 4, 0x2e808080);
                band_uv(j, q, p);
            }
    for (int32_t i = 0; i < WIRBO_RINGS; i++) {
        wirbo_ring &r = wirbo_rings[i];
        // Only a starting column: fx_wirbo_funnel calls the shape step in the same frame, before
        // anything is drawn. Tilts are left alone.
        r.x = 0, r.y = int16_t(i * 1000 / 15), r.z = 7000;
        r.radius = 1000;
    }
}

void fx_wirbo_funnel_shape(int32_t height, int32_t radius, int32_t lean, int32_t phase) {
    // Goes from the top down so that each ring takes the tilt its lower neighbour had last frame.
    // Going upward would send the base's new tilt through the whole column at once.
    for (int32_t i = WIRBO_RINGS - 1; i >= 0; i--) {
        wirbo_ring &r = wirbo_rings[i];
        const int32_t t = i * 4096 / 15;
        if (i > 0) {
            for (int32_t k = 0; k < 3; k++)
                r.tilt[k] = int16_t(wirbo_rings[i - 1].tilt[k] + (host_rand() & 0x1f) - 16);
        } else {
            // The base takes the wander angle before it is advanced, so a new angle shows one
            // frame later.
            for (int32_t k = 0; k < 3; k++)
                r.tilt[k] = wirbo_wander_angle[k];
            for (int32_t k = 0; k < 3; k++)
                wirbo_wander_speed[k] = int16_t(wirbo_wander_speed[k] + (host_rand() & 0xff) - 128);
            for (int32_t k = 0; k < 3; k++)
                wirbo_wander_angle[k] =
                    int16_t(wirbo_wander_angle[k] + (psx_rsin(wirbo_wander_speed[k]) * 512 >> 12));
        }
        // The sine keeps each angle within 512 either way, an eighth of a turn, however far the
        // stored tilt has drifted.
        const psx_svector tilt = {int16_t(psx_rsin(r.tilt[0]) * 512 >> 12),
                                  int16_t(psx_rsin(r.tilt[1]) * 512 >> 12),
                                  int16_t(psx_rsin(r.tilt[2]) * 512 >> 12), 0};
        psx_matrix m{};
        psx_rot_matrix_yxz(&tilt, &m);
        // The arm grows from an eighth of the lean at the base to all of it at the top: 125 to
        // 1000 for a lean of 1000.
        const psx_svector arm = {int16_t(lean * ((t * 0xe00 >> 12) + 0x200) >> 12), 0, 0, 0};
        psx_svector v;
        psx_apply_matrix_sv(&m, &arm, &v);
        r.x = v.x;
        // Only a sixteenth of the tilt's vertical part is kept, so the rings stay close to even
        // spacing.
        r.y = int16_t(-(height * t >> 12) + (v.y >> 4));
        r.z = int16_t(v.z + 7000);
        // With phase 0 the wave is 0 at both ends and full halfway, which narrows the waist to
        // half: 4000 becomes 2000. A phase of 2048 reverses the sign and makes the middle bulge to
        // one and a half times.
        int32_t w = psx_rsin(t / 2 + phase);
        w = psx_rsin(w / 4);
        r.radius = radius * (4096 - w / 2) >> 12;
    }
}

void fx_wirbo_funnel(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t g = s.word1;
    // Read once so that setup, shaping and counting agree within the frame. While held, the rings
    // keep their last shape and are drawn again.
    const bool held = fx_paused();
    if (g == 0 && !held) fx_wirbo_funnel_init();
    int32_t k = g < 10 ? g * 128 / 10 : 128;
    if (!held) {
        const int32_t l = g * 4096 / 50;
        int32_t height = 20000, radius = 4000, lean = 1000, phase = 0;
        // Growth over 50 frames: at g 25 the height is 10500, the radius 2500 and the lean 550.
        // The phase falls from 2048 to 0, turning the early bulge into a waist.
        if (g < 50) {
            height = (l * 19000 >> 12) + 1000;
            radius = (l * 3000 >> 12) + 1000;
            lean = (l * 900 >> 12) + 100;
            phase = psx_rsin((4096 - l) / 4) / 2;
        } else if (g >= 185) {
            fx_end(s);
            return;
        } else if (g >= 170) {
            // Dims to black over the last 15 frames: g 170 still gives 128 and g 180 gives 42.
            k = (((g - 170) * 4096 / 15) * -128 >> 12) + 128;
        }
        fx_wirbo_funnel_shape(height, radius, lean, phase);
    }
    // 128 a frame turns the funnel once every 32 frames.
    funnel_draw(g * 128, k);
    if (!held) s.word1++;
}
