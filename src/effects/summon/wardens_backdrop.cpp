// The empty space of the wardens' summon: coloured tunnels scrolling toward the viewer,
// streaks rushing into and out of the screen centre, a scrolling backdrop picture, two
// turning spheres and a pulsing halo, all at a fixed far depth; and at the end the
// enclosing sphere shattering into shards over a fading white veil.
#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "effects/summon/wardens.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

// Angles run 4096 to the full turn. The matrix starts zeroed, so it carries no translation until
// the caller fills t.
psx_matrix rot(const psx_svector &angles) {
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    return m;
}

// The sums wrap at 16 bits. That never shows as a jump, because 65536 is exactly sixteen full
// turns of 4096.
void turn(psx_svector &angles, const int16_t *steps) {
    angles.x = int16_t(angles.x + steps[0]);
    angles.y = int16_t(angles.y + steps[1]);
    angles.z = int16_t(angles.z + steps[2]);
}

// ---- tunnels

struct tunnel {
    // in, hold and out are lengths in frames and add up to the tunnel's life: the first entry of
    // the table runs 84 + 32 + 27 = 143 frames. speed is the scroll per frame, base the depth
    // where the first piece starts, count the number of pieces, and offset shifts the scroll so
    // that two tunnels on the same axis do not move in step.
    uint8_t colour[3];
    psx_svector angles;
    int16_t steps[3];
    int32_t scale[3];
    int16_t in, hold, out;
    int16_t speed, base, count, kind, offset;
};
constexpr int32_t TUNNELS = 7;
constexpr tunnel TUNNEL_START[TUNNELS] = {
    {{128, 64, 64}, {1024, 0, 0, 0}, {0, 0, 4}, {2048, 2048, 1024}, 84, 32, 27, 60, -2462, 2, 2, 0},
    {{255, 0, 0},
     {1024, 0, 0, 0},
     {0, 0, 16},
     {2048, 2048, 1024},
     84,
     32,
     27,
     20,
     -2462,
     2,
     0,
     1231},
    {{0, 0, 255}, {0, 1024, 0, 0}, {0, 0, 4}, {2048, 2048, 1024}, 27, 78, 30, 20, -2462, 2, 0, 0},
    {{128, 0, 128},
     {0, 1024, 0, 0},
     {0, 0, 8},
     {2048, 2048, 1024},
     27,
     78,
     30,
     60,
     -2462,
     2,
     0,
     1231},
    {{0, 64, 128}, {0, 0, 0, 0}, {0, 0, 4}, {2048, 2048, 2048}, 30, 56, 37, 25, -1231, 2, 1, 0},
    {{0, 128, 0}, {0, 2048, 0, 0}, {0, 0, 4}, {2048, 2048, 2048}, 37, 34, 36, 60, -3693, 2, 0, 0},
    {{240, 128, 0},
     {0, 2048, 0, 0},
     {0, 0, -24},
     {2048, 2048, 2048},
     36,
     192,
     51,
     0,
     -3693,
     3,
     0,
     0},
};
// The tunnels turn as they play: each play starts from the stored copy.
tunnel tunnels[TUNNELS];
// Length of one tunnel piece. Neighbouring pieces alternate between two looks, so the scroll
// repeats only after two pieces, 4924 units.
constexpr int32_t SEGMENT = 2462;

effect_model_draw tunnel_records[3] = {
    {nullptr, 0, 0, 4096, 0, 0}, {nullptr, 0, 0, 4096, 0, 0}, {nullptr, 0, 0, 4096, 0, 0}};
int32_t tunnel_flip[3];

// Draws count pieces one behind the other, scrolled by a. The scroll is reduced to less than one
// piece, and the half of the cycle it fell in decides which look comes first: a = 3000 gives a
// shift of 538 with flip 1, a = 538 the same shift with flip 0. A kind outside 0 to 2 uses the
// first record.
void draw_tunnel(const psx_matrix &r, int32_t a, int32_t base, int32_t count, int32_t kind) {
    effect_model_draw &d = tunnel_records[kind < 0 || kind > 2 ? 0 : kind];
    int32_t &flip = tunnel_flip[kind < 0 || kind > 2 ? 0 : kind];
    a %= 2 * SEGMENT;
    // The remainder keeps the sign of a in C++, so a negative scroll is lifted into range here:
    // -100 becomes 4824.
    if (a < 0) a += 2 * SEGMENT;
    if (a > SEGMENT - 1) {
        a -= SEGMENT;
        flip = 1;
    } else {
        flip = 0;
    }
    // The shift is composed on the right of r, so it runs along the tunnel's own axis and is
    // turned and scaled with it, whatever way the tunnel points.
    const psx_matrix scroll = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, base + a}};
    // The projection distance is shared state. It is saved here and put back after the loop so
    // that later drawing is not projected with 256.
    const int32_t h = psx_get_geom_screen();
    psx_set_geom_screen(256);
    psx_matrix m;
    psx_comp_matrix(&r, &scroll, &m);
    float z = 0.0f;
    for (int32_t n = 0; n < count; n++) {
        // The matrix m is the same for each piece. Only z grows, by 2462 a piece, and it is handed
        // over as the bits of a float.
        set_draw_override_a(0, 0, fx_wardens_bits(z));
        set_draw_override_b(2, fx_wardens_bits(0.999f));
        if (flip)
            set_draw_override_c(2, fx_wardens_bits(0.98046875f));
        else
            set_draw_override_c(1, 0);
        d.uv_scroll = 0;
        fx_wardens_draw(d, WARDENS_ROW_CYLINDER, m);
        flip ^= 1;
        z += float(SEGMENT);
    }
    psx_set_geom_screen(h);
}

// Runs one tunnel: its colour comes up from black, holds and goes back to black, and the result
// becomes the far colour for the drawing. The task's pointer leads to the entry in tunnels, whose
// angles are turned in place, while the scroll follows from the frame counter alone.
void fx_wardens_tunnel(int32_t) {
    task_slot &s = fx_running_slot();
    tunnel &t = *static_cast<tunnel *>(s.pointer[0]);
    const int32_t c = s.word1;
    uint8_t colour[3];
    psx_set_far_color(0, 0, 0);
    if (c < t.in) {
        // With black as the far colour, 4096 gives black and 0 the full colour. For in = 84, frame
        // 42 passes 4096 - 2048 = 2048, half brightness. An in of 0 never reaches this division,
        // as the test above fails first.
        psx_depth_cue(t.colour, 4096 - c * 4096 / t.in, colour);
    } else if (c - t.in < t.hold) {
        std::memcpy(colour, t.colour, 3);
    } else {
        const int32_t u = c - t.in - t.hold;
        if (u >= t.out) {
            fx_end(s);
            return;
        }
        psx_depth_cue(t.colour, u * 4096 / t.out, colour);
    }
    psx_matrix r = rot(t.angles);
    const psx_vector scale = {t.scale[0], t.scale[1], t.scale[2]};
    psx_scale_matrix(&r, &scale);
    r.t[0] = r.t[1] = 0, r.t[2] = 256;
    psx_set_far_color(colour[0], colour[1], colour[2]);
    int32_t ox = 0, oy = 0;
    // The projection centre is shared as well, so it is read first and restored after the tunnel
    // is drawn.
    psx_get_geom_offset(&ox, &oy);
    psx_set_geom_offset(160, 46);
    // At speed 60 the scroll stands at 2460 on frame 41 and 2520 on frame 42, which draw_tunnel
    // turns into 58 with the looks swapped. The pattern runs on across the seam.
    draw_tunnel(r, c * t.speed + t.offset, t.base, t.count, t.kind);
    psx_set_geom_offset(ox, oy);
    // A paused tunnel is still drawn, but neither turns nor ages. The other drawing tasks here
    // follow the same rule.
    if (fx_paused()) return;
    turn(t.angles, t.steps);
    s.word1++;
}

void start_tunnel(int32_t n) {
    if (task_slot *s = fx_add_task(fx_wardens_tunnel)) s->pointer[0] = &tunnels[n];
}

// ---- streaks

struct streak_data {
    int16_t distance;
    int16_t angle;
};

effect_model_draw streak_record = {nullptr, 0, 0, 0, 0, 0};
// Streaks owed so far, in 1/256 of a streak. The remainder below 256 carries over to the next
// frame, so these must be cleared between plays.
int32_t streaks_in_total, streaks_out_total;

// The offset (-sin, cos) times d is the streak's own y axis after the turn, so the streak always
// lies on the line through the centre (0, -74). Height stretches it along that line, and the zero
// z scale keeps it flat.
void draw_streak(int32_t d, int32_t angle, int32_t height) {
    psx_matrix m = rot({0, 0, int16_t(angle), 0});
    m.t[0] = -(d * psx_rsin(angle) >> 12);
    m.t[1] = (d * psx_rcos(angle) >> 12) - 74;
    m.t[2] = 512;
    const psx_vector scale = {32, height, 0};
    psx_scale_matrix(&m, &scale);
    set_draw_override_b(2, fx_wardens_bits(0.997f));
    fx_wardens_draw(streak_record, WARDENS_ROW_BEAM, m);
}

// A streak of the inward set slides in to the point and shrinks; an outward one starts
// there and grows away.
void run_streak(int32_t outward) {
    task_slot &s = fx_running_slot();
    const streak_data &d = slot_data<streak_data>(s);
    if (s.word1 >= 10) {
        fx_end(s);
        return;
    }
    const int32_t e = fx_wardens_ease(s.word1 * 4096 / 10, outward ? -1248 : 1248);
    // k drives distance and length together, so a streak gets shorter as it nears the centre. For
    // a distance of 400, k = 4096 draws it at 400 with height 256, and k = 2048 at 200 with height
    // 128.
    const int32_t k = outward ? e : 4096 - e;
    draw_streak(d.distance * k >> 12, d.angle, k * 256 >> 12);
    if (!fx_paused()) s.word1++;
}

void fx_wardens_streak_in(int32_t) {
    run_streak(0);
}

void fx_wardens_streak_out(int32_t) {
    run_streak(1);
}

// A streak spawner's rate: rising to full over `rise` frames, full until `fall`, falling
// to nothing over `fall_frames`.
struct streak_rate {
    // Times are in frames and full is in 1/256 streaks a frame: 1024 means four new streaks each
    // frame, 768 three. total points to the counter that keeps the remainder, so two spawners must
    // not share one.
    int32_t rise, fall, fall_frames, full;
    int32_t *total;
    task_routine streak;
};
const streak_rate STREAKS_IN = {30, 86, 37, 1024, &streaks_in_total, fx_wardens_streak_in};
const streak_rate STREAKS_OUT = {57, 189, 15, 768, &streaks_out_total, fx_wardens_streak_out};

void run_streaks(const streak_rate &k) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= k.fall + k.fall_frames) {
        fx_end(s);
        return;
    }
    // For the inward set, frame 15 gives 2048 * 1024 >> 12 = 512, two streaks. Frame 104, 18
    // frames into the fall, gives 1024 - 498 = 526: two streaks, with 14 left in the total.
    const int32_t r = c < k.rise   ? c * 4096 / k.rise * k.full >> 12
                      : c < k.fall ? k.full
                                   : k.full + ((c - k.fall) * 4096 / k.fall_frames * -k.full >> 12);
    *k.total += r;
    while (*k.total > 255) {
        *k.total -= 256;
        // The 256 is already taken off the total, so when no task slot is free this streak is
        // dropped and the loop still ends.
        streak_data *d = fx_add<streak_data>(k.streak);
        if (!d) continue;
        d->distance = int16_t(host_rand() % 200 + 300);
        d->angle = int16_t(host_rand() & 0xFFF);
    }
    s.word1++;
}

void fx_wardens_streaks_in(int32_t) {
    run_streaks(STREAKS_IN);
}

void fx_wardens_streaks_out(int32_t) {
    run_streaks(STREAKS_OUT);
}

// ---- the backdrop picture

struct sky_sprite {
    int16_t x, y;
    uint8_t u, v;
    int16_t width, height;
    uint8_t r, g, b, code;
    uint16_t palette;
};
sky_sprite sky = {0, 0, 168, 0, 256, 256, 128, 128, 128, 0x64, 0x7808};
// Stays within 0 to 255, one column width, and survives from one play to the next unless reset.
int32_t sky_scroll;

struct sky_data {
    int16_t in, hold, out;
};

// Draws one column, 256 wide and 332 high, as two sprites of 256 and 76. Both start at the same
// texture row, so the lower one repeats the top of the picture. Position and brightness are read
// from sky, which the caller sets first.
void draw_sky_column(void) {
    for (int32_t part = 0; part < 2; part++) {
        const int16_t y = int16_t(part ? 256 : 0), h = int16_t(part ? 76 : 256);
        uint8_t *p = psx_get_prim_buffer();
        std::memset(p, 0, 20);
        // Length in words after the first one: 4 * 4 + 4 = 20, the bytes cleared above.
        p[3] = 4;
        p[4] = sky.r, p[5] = sky.g, p[6] = sky.b;
        p[7] = uint8_t(sky.code | 2);
        put_le16(p + 8, uint16_t(sky.x)), put_le16(p + 10, uint16_t(y));
        p[12] = sky.u, p[13] = sky.v;
        put_le16(p + 14, sky.palette);
        put_le16(p + 16, uint16_t(sky.width)), put_le16(p + 18, uint16_t(h));
        psx_bind_texture(11, 1, render_object_get_batch(WARDENS_ROW_BACKDROP, wardens.set));
        psx_set_2d(0.999f, 1.0f);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
        effect_cursor_cell = p;
    }
}

void fx_wardens_sky(int32_t) {
    task_slot &s = fx_running_slot();
    const sky_data &d = slot_data<sky_data>(s);
    const int32_t c = s.word1;
    int32_t g;
    if (c < d.in) {
        // Brightness rises from 0 towards 128. Frame 18 of 37 gives 1992 >> 5 = 62.
        g = c * 4096 / d.in >> 5;
    } else if (c < d.in + d.hold) {
        g = 128;
    } else if (c < d.in + d.hold + d.out) {
        const int32_t u = c - d.in - d.hold;
        // The -1 makes the fall begin without a step: at u = 0 the shift yields -1, so g is 128 as
        // in the hold. At u = 54 of 108 it is 127 - 63 = 64, and the last frame gives 1.
        g = 127 - (((u * 4096) / d.out - 1) >> 5);
    } else {
        fx_end(s);
        return;
    }
    sky.r = sky.g = sky.b = uint8_t(g);
    // Three columns side by side start at scroll - 256, so the picture reaches from the left of 0
    // to at least 512 for any scroll. When the scroll falls from 252 back to 0, the columns are
    // 256 apart and alike, so the wrap is not seen.
    for (int32_t k = 0; k < 3; k++) {
        sky.x = int16_t(sky_scroll - 256 + 256 * k);
        draw_sky_column();
    }
    if (fx_paused()) return;
    sky_scroll = (sky_scroll + 4) & 0xFF;
    s.word1++;
}

// ---- spheres and the halo

struct sphere {
    psx_svector angles;
    int16_t steps[3];
    int16_t in, hold, out;
    int16_t model;
};
// Lifetimes are 36 + 254 + 75 = 365 frames for the first sphere and 108 + 198 + 15 = 321 for the
// second.
constexpr sphere SPHERE_START[2] = {{{0, 0, 0, 0}, {32, 16, 5}, 36, 254, 75, 0},
                                    {{0, 0, 0, 0}, {136, 68, 17}, 108, 198, 15, 1}};
sphere spheres[2];
// One record for each sphere, since both may run at once and each writes its own fade.
effect_model_draw sphere_records[2] = {{nullptr, 0, 0, 0, 0, 0}, {nullptr, 0, 0, 0, 0, 0}};

struct sphere_data {
    psx_svector position;
};

// fade works against the black far colour set below: 4096 is black, 0 the sphere's own colours.
// For in = 36, frame 18 gives 2048. The angles are kept in spheres, not in the task, and so
// outlive it.
void fx_wardens_sphere(int32_t) {
    task_slot &s = fx_running_slot();
    const sphere_data &d = slot_data<sphere_data>(s);
    sphere &S = *static_cast<sphere *>(s.pointer[0]);
    effect_model_draw &record = sphere_records[S.model ? 1 : 0];
    const int32_t c = s.word1;
    int32_t fade;
    if (c < S.in) {
        fade = 4096 - c * 4096 / S.in;
    } else if (c < S.in + S.hold) {
        fade = 0;
    } else if (c < S.in + S.hold + S.out) {
        fade = (c - S.in - S.hold) * 4096 / S.out;
    } else {
        fx_end(s);
        return;
    }
    record.fade = int16_t(fade);
    psx_matrix m = rot(S.angles);
    const psx_vector scale = {768, 768, 768};
    psx_scale_matrix(&m, &scale);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    psx_set_far_color(0, 0, 0);
    set_draw_override_b(2, fx_wardens_bits(0.999f));
    fx_wardens_draw(record, S.model ? WARDENS_ROW_SPHERE_3 : WARDENS_ROW_SPHERE_1, m);
    if (fx_paused()) return;
    turn(S.angles, S.steps);
    s.word1++;
}

void start_sphere(int32_t n) {
    task_slot *s = fx_add_task(fx_wardens_sphere);
    if (!s) return;
    slot_data<sphere_data>(*s).position = {0, -74, 512, 0};
    s->pointer[0] = &spheres[n];
}

effect_model_draw halo_record = {nullptr, 0, 0, 0, 0, 0};

// Draws a tumbling halo and a flat circle of the same size and fade, for 395 frames. Size and
// angles are computed from the frame counter, so no state but the counter has to be kept.
void fx_wardens_halo(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= 395) {
        fx_end(s);
        return;
    }
    int32_t fade = 0, sc = 64;
    if (c < 36) {
        fade = 4096 - c * 4096 / 36;
    } else {
        // e swings once every 15 frames, and g, growing from 0 to nearly 4096, sets how strong the
        // swing is. At c = 36 g is 0 and the size is still 64, so the pulse starts without a jump.
        // Near the end the factor swings between about half and double, on a base that has grown
        // to 79.
        const int32_t e = psx_rsin(((c - 36) % 15) * 4096 / 15);
        const int32_t g = (c - 36) * 4096 / 359;
        sc = ((g * 16 >> 12) + 64) * ((g * (((e + 4096) / 2 * 6144 >> 12) - 2048) >> 12) + 4096) >>
             12;
        if (c >= 365) fade = (c - 365) * 4096 / 30;
    }
    halo_record.fade = int16_t(fade);
    const psx_vector scale = {sc, sc, sc};
    psx_matrix m = rot({int16_t(128 * c), int16_t(64 * c), int16_t(32 * c), 0});
    m.t[0] = 0, m.t[1] = -74, m.t[2] = 512;
    psx_scale_matrix(&m, &scale);
    psx_set_far_color(0, 0, 0);
    set_draw_override_b(2, fx_wardens_bits(0.997f));
    fx_wardens_draw(halo_record, WARDENS_ROW_HALO, m);
    // The circle gets no turn, so it stays square to the view while the halo tumbles in front of
    // the same point.
    psx_matrix flat = rot({0, 0, 0, 0});
    flat.t[0] = 0, flat.t[1] = -74, flat.t[2] = 512;
    psx_scale_matrix(&flat, &scale);
    set_draw_override_b(2, fx_wardens_bits(0.995f));
    fx_wardens_draw(halo_record, WARDENS_ROW_CIRCLE, flat);
    if (!fx_paused()) s.word1++;
}

// ---- the shatter

constexpr int32_t SHARD_POINTS = 180, SHARD_TRIANGLES = 244, SHARD_POOL = 273;
constexpr int32_t SHARD_RINGS = 10, SHARD_RING = 18;

// The enclosing sphere: ten rings of eighteen points (radius 3750 to 3940), its faces in
// columns from one side round, the last wedge left open.
struct shard_mesh {
    psx_svector point[SHARD_POINTS];
    int16_t corner[SHARD_TRIANGLES][3]; // point numbers
};
// Rings run from angle -922 to 923, about 81 degrees either way, so both poles stay open. The
// radius is varied by a fixed formula and not by random numbers, so the mesh is the same on each
// run: ring 1, point 2 gives 3750 + 29 = 3779.
shard_mesh make_shard_mesh(void) {
    shard_mesh m{};
    for (int32_t r = 0; r < SHARD_RINGS; r++) {
        const int32_t lat = -922 + 205 * r;
        for (int32_t j = 0; j < SHARD_RING; j++) {
            const int32_t radius = 3750 + (r * 7 + j * 11) % 191;
            const int32_t across = radius * psx_rcos(lat) >> 12;
            const int32_t a = j * 4096 / SHARD_RING;
            m.point[r * SHARD_RING + j] = {int16_t(across * psx_rsin(a) >> 12),
                                           int16_t(radius * psx_rsin(lat) >> 12),
                                           int16_t(across * psx_rcos(a) >> 12), 0};
        }
    }
    int32_t n = 0;
    // A closed sphere would need 18 columns of 9 bands with two triangles each, 324. The limit of
    // 244 fills 13 columns (234 triangles) and the first five bands of the next.
    for (int32_t j = 0; j < SHARD_RING && n < SHARD_TRIANGLES; j++)
        for (int32_t r = 0; r + 1 < SHARD_RINGS && n < SHARD_TRIANGLES; r++) {
            const int16_t a = int16_t(r * SHARD_RING + j);
            // The next point on the same ring; the remainder joins point 17 to point 0.
            const int16_t b = int16_t(r * SHARD_RING + (j + 1) % SHARD_RING);
            const int16_t c = int16_t(a + SHARD_RING), d = int16_t(b + SHARD_RING);
            // Both triangles of a quad are listed in the same winding. draw_shards drops a
            // triangle by the sign of its projected area, so a swapped pair of corners here would
            // hide shards.
            m.corner[n][0] = a, m.corner[n][1] = c, m.corner[n][2] = b;
            if (++n == SHARD_TRIANGLES) break;
            m.corner[n][0] = b, m.corner[n][1] = c, m.corner[n][2] = d;
            n++;
        }
    return m;
}
const shard_mesh SHARDS = make_shard_mesh();

// State of one flying triangle. delay places it in the sequence, thickness is a scale with 4096 as
// 1, thinning is what it loses per peeling step, and velocity and spin are per frame.
struct shard {
    int16_t delay, thickness, thinning;
    psx_svector centre;
    int16_t velocity[3];
    psx_svector angles;
    int16_t spin[3];
};
// Larger than the mesh: the moving loops run over all 273 entries, but only the first 244 are
// filled from triangles and drawn.
shard shard_pool[SHARD_POOL];
psx_matrix shard_matrix[SHARD_POOL];
uint32_t shard_colour[SHARD_POOL];
// The centres at rest. shard_pool's centres move, so the corners must be taken relative to these,
// or the shards would stretch as they fly.
psx_svector shard_mesh_centre[SHARD_TRIANGLES];
int32_t veil_toggle;

// Prepares each shard from its triangle: the centre is the mean of the corners, and the flight
// goes along the triangle's normal at 1000 to 1499 units a frame. It draws random numbers, so a
// second call gives a different shatter.
void build_shards(void) {
    std::memset(shard_pool, 0, sizeof shard_pool);
    std::memset(shard_matrix, 0, sizeof shard_matrix);
    std::memset(shard_colour, 0, sizeof shard_colour);
    for (int32_t i = 0; i < SHARD_TRIANGLES; i++) {
        const psx_svector &p0 = SHARDS.point[SHARDS.corner[i][0]];
        const psx_svector &p1 = SHARDS.point[SHARDS.corner[i][1]];
        const psx_svector &p2 = SHARDS.point[SHARDS.corner[i][2]];
        shard &s = shard_pool[i];
        s.centre = {int16_t((p0.x + p1.x + p2.x) / 3), int16_t((p0.y + p1.y + p2.y) / 3),
                    int16_t((p0.z + p1.z + p2.z) / 3), 0};
        shard_mesh_centre[i] = s.centre;
        const psx_vector a = {p0.x - p1.x, p0.y - p1.y, p0.z - p1.z};
        const psx_vector b = {p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
        psx_vector n;
        psx_outer_product0(&a, &b, &n);
        // The normal is halved until each component lies within 0x4000. The sum of three squares
        // is then at most 805306368, which fits in 32 bits; only the direction matters.
        while (n.x > 0x4000 || n.x < -0x4000 || n.y > 0x4000 || n.y < -0x4000 || n.z > 0x4000 ||
               n.z < -0x4000)
            n = {n.x / 2, n.y / 2, n.z / 2};
        psx_vector u;
        psx_vector_normal(&n, &u);
        const int32_t speed = host_rand() % 500 + 1000;
        s.velocity[0] = int16_t(u.x * speed >> 12);
        s.velocity[1] = int16_t(u.y * speed >> 12);
        s.velocity[2] = int16_t(u.z * speed >> 12);
        s.delay = int16_t(fx_wardens_shard_delay(s.centre.y));
        for (int16_t &w : s.spin)
            w = int16_t(host_rand() % 16 - 8);
        s.thickness = 4096;
        s.thinning = int16_t(host_rand() % 20 + 4);
        shard_colour[i] = 0x22FFFFFF;
    }
}

// Scales the shard along its own axes, turns it, moves it to its centre and then applies f.
// Because draw_shards passes corners relative to the centre, the shard spins about its own middle.
void place_shard(const psx_matrix &f, int32_t i, const psx_vector &scale) {
    const shard &s = shard_pool[i];
    psx_matrix own{};
    psx_rot_matrix(&s.angles, &own);
    own.t[0] = s.centre.x, own.t[1] = s.centre.y, own.t[2] = s.centre.z;
    psx_scale_matrix(&own, &scale);
    psx_comp_matrix(&f, &own, &shard_matrix[i]);
}

void peel_shards(const psx_matrix &f, int32_t t) {
    const int32_t paused = fx_paused();
    for (int32_t i = 0; i < SHARD_POOL; i++) {
        shard &s = shard_pool[i];
        // Each shard loosens for five frames, those from delay - 4 to delay. With delay 10 it
        // turns and thins at t = 6 to 10 and then waits for fly_shards.
        if (!paused && t <= s.delay && s.delay < t + 5) {
            turn(s.angles, s.spin);
            s.thickness = int16_t(s.thickness - s.thinning);
        }
        place_shard(f, i, {4096, 4096, s.thickness});
    }
}

void fly_shards(const psx_matrix &f, int32_t a, int32_t b) {
    const int32_t paused = fx_paused();
    for (int32_t i = 0; i < SHARD_POOL; i++) {
        shard &s = shard_pool[i];
        // The order is the reverse of the peeling: a shard with delay 17 leaves at a = 9, one with
        // delay 9 at a = 17.
        if (!paused && 25 - s.delay < a) {
            s.centre.x = int16_t(s.centre.x + s.velocity[0]);
            s.centre.y = int16_t(s.centre.y + s.velocity[1]);
            s.centre.z = int16_t(s.centre.z + s.velocity[2]);
            // A sixteenth of the speed is lost each frame, while y also gets a steady -10, so the
            // shards slow down and drift towards negative y.
            s.velocity[0] = int16_t(s.velocity[0] * 15 >> 4);
            s.velocity[1] = int16_t((s.velocity[1] * 15 >> 4) - 10);
            s.velocity[2] = int16_t(s.velocity[2] * 15 >> 4);
            turn(s.angles, s.spin);
            const int32_t k = a - (25 - s.delay);
            // k starts at 1, giving g = 247, and k = 15 gives 127. The limit is needed: at k = 30
            // the sum would be -1, which the mask turns into 255, a white flash instead of black.
            if (k < 30) {
                const uint32_t g = uint32_t(255 - k * 256 / 30) & 0xFF;
                shard_colour[i] = 0x22000000u | g | g << 8 | g << 16;
            } else {
                shard_colour[i] = 0x22000000u;
            }
        }
        place_shard(f, i, {b * s.thickness >> 12, b, b});
    }
}

void draw_shards(void) {
    for (int32_t i = 0; i < SHARD_TRIANGLES; i++) {
        const psx_svector &c = shard_mesh_centre[i];
        psx_svector v[3];
        for (int32_t k = 0; k < 3; k++) {
            const psx_svector &p = SHARDS.point[SHARDS.corner[i][k]];
            v[k] = {int16_t(p.x - c.x), int16_t(p.y - c.y), int16_t(p.z - c.z), 0};
        }
        summon_load_matrix(&shard_matrix[i]);
        psx_update_transform();
        psx_gte_set_vertices3(&v[0], &v[1], &v[2]);
        psx_gte_project_vertices3();
        int32_t flag = 0, clip = 0;
        psx_gte_store_flag(&flag);
        psx_gte_store_nclip(&clip);
        // Triangles with a projection flag, edge-on, or turned the other way are left out. A
        // spinning shard therefore vanishes while its back shows.
        if (flag & 0x60000 || clip <= 0) continue;
        uint8_t *p = psx_get_prim_buffer();
        std::memset(p, 0, 20);
        put_le32(p, 0x04000000u);
        put_le32(p + 4, shard_colour[i]);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
        effect_cursor_cell = p;
    }
}

void draw_veil(uint32_t colour) {
    uint8_t *p = psx_get_prim_buffer();
    std::memset(p, 0, 16);
    p[3] = 3;
    put_le32(p + 4, colour);
    put_le16(p + 8, uint16_t(fx_view.x)), put_le16(p + 10, uint16_t(fx_view.y));
    put_le16(p + 12, uint16_t(fx_view.width)), put_le16(p + 14, uint16_t(fx_view.height));
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    effect_cursor_cell = p;
    veil_toggle ^= 1;
}

// Guards for the two steps that draw random numbers, each done once per play.
struct shatter_data {
    int16_t built;
    int16_t thrown;
};

} // namespace

// Maps height to a frame number: y = 0 gives 25 - 12 = 13, y = 3700 gives 9 and y = -3700 gives
// 17. peel_shards and fly_shards both time themselves by it.
int32_t fx_wardens_shard_delay(int32_t y) {
    return 25 - (y * 25 + 307500) / 24600;
}

// Must run before a play starts. Tunnels and spheres are turned in place, and the totals and the
// scroll keep their last values, so without it a second play would begin where the first one
// stopped.
void fx_wardens_reset_backdrop(void) {
    std::memcpy(tunnels, TUNNEL_START, sizeof tunnels);
    std::memcpy(spheres, SPHERE_START, sizeof spheres);
    streaks_in_total = streaks_out_total = 0;
    sky_scroll = 0;
    veil_toggle = 0;
    tunnel_flip[0] = tunnel_flip[1] = tunnel_flip[2] = 0;
}

// A one-shot starter: it adds its tasks and ends in the same call. When no slot is free,
// start_tunnel simply leaves that tunnel out.
void fx_wardens_tunnels_a(int32_t) {
    start_tunnel(0);
    start_tunnel(1);
    fx_end(fx_running_slot());
}

void fx_wardens_tunnels_b(int32_t) {
    start_tunnel(2);
    start_tunnel(3);
    fx_end(fx_running_slot());
}

void fx_wardens_tunnel_c(int32_t) {
    start_tunnel(4);
    fx_add_task(fx_wardens_streaks_in);
    fx_end(fx_running_slot());
}

// Starts the picture on its first frame that is not held and the green tunnel 37 frames later,
// just when the picture's fade-in of 37 frames is complete. The two numbers belong together.
void fx_wardens_backdrop(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == 0)
        if (sky_data *d = fx_add<sky_data>(fx_wardens_sky)) *d = {37, 115, 108};
    if (s.word1 >= 37) {
        start_tunnel(5);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_wardens_spheres_a(int32_t) {
    fx_add_task(fx_wardens_halo);
    start_tunnel(6);
    start_sphere(0);
    fx_end(fx_running_slot());
}

void fx_wardens_spheres_b(int32_t) {
    start_sphere(1);
    fx_end(fx_running_slot());
}

void fx_wardens_streaks_out_start(int32_t) {
    fx_add_task(fx_wardens_streaks_out);
    fx_end(fx_running_slot());
}

// Runs 75 frames: 30 in which the shards peel under a steady veil, then 45 in which they fly off
// and the veil fades. Shards are drawn before the veil.
void fx_wardens_shatter(int32_t) {
    task_slot &s = fx_running_slot();
    shatter_data &d = slot_data<shatter_data>(s);
    const int32_t c = s.word1;
    const int32_t paused = fx_paused();
    // Built and thrown once each: a pause on those frames must not draw the numbers anew.
    if (c == 0 && !d.built) {
        build_shards();
        d.built = 1;
    }
    psx_matrix own = rot({0, 1024, 0, 0});
    own.t[0] = 0, own.t[1] = -2000, own.t[2] = 0;
    psx_matrix f;
    psx_comp_matrix(&wardens.view_place, &own, &f);
    uint32_t veil;
    if (c < 30) {
        peel_shards(f, c);
        veil = 0x62808080;
    } else {
        if (c == 30 && !paused && !d.thrown) {
            // The gentle peeling spin of -8 to 7 is replaced by -256 to 255 a frame for the
            // flight.
            for (shard &sh : shard_pool)
                for (int16_t &w : sh.spin)
                    w = int16_t(host_rand() % 512 - 256);
            d.thrown = 1;
        }
        fly_shards(f, c - 30, 4096);
        // Starts at 128, the same grey as the steady veil, so there is no step at frame 30. Frame
        // 52 gives 2094 >> 5 = 65 and frame 74 gives 2.
        const uint32_t g = uint32_t((4096 - (c - 30) * 4096 / 45) >> 5) & 0xFF;
        veil = 0x62000000u | g | g << 8 | g << 16;
    }
    draw_shards();
    draw_veil(veil);
    if (c >= 74 && !paused) {
        fx_end(s);
        return;
    }
    if (!paused) s.word1++;
}
