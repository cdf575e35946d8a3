// Smoke and light: a private pool of 200 particles for the circling and falling dust and
// the sparks, the smoke bursts from two rings, two beams sweeping the targets with bolts of
// light and glowing trails burnt into the ground, and nine rays opening round the targets.
#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/chunk.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/bristam.h"
#include "effects/summon/summon_kit.h"
#include "effects/summon/wirbo.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

// Spawner tasks run while the timeline is not held and feed two kinds of worker: sprites in
// bristam_pool, and tasks for bursts, bolts, trails and rays. Workers draw first, then return if
// paused, and only then age and move, so a paused frame still shows them. The smoke drawer leaves
// its table and frame count in shared variables which the ageing code and the sparks read
// afterwards, so drawing has to come before ageing. Each beam draws nothing itself: every frame it
// lays down two bolts and two trail pieces that live on without it.
constexpr int32_t ROW_SMOKE = 2;

fx_particle_fn particle_fns[BRISTAM_PARTICLES];
fx_particle particle_states[BRISTAM_PARTICLES];

} // namespace

fx_particle_pool bristam_pool = {particle_fns, particle_states, BRISTAM_PARTICLES};

namespace {

effect_sprite_draw smoke_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_record = {nullptr, nullptr, 64, 64, 128, 0, 64, nullptr};
// The frame count of row 2's table as the last smoke draw found it.
int32_t smoke_frames;

const psx_svector RING_CENTRES[2] = {{4000, 0, 3000, 0}, {-4000, 0, 3000, 0}};
// Midway between the two bolt origins below, so the sparks appear where the beams start; the three
// points should move together.
const psx_svector SPARK_POINT = {0, -4200, 2500, 0};
const psx_svector BOLT_ORIGINS[2] = {{-200, -4200, 2500, 0}, {200, -4200, 2500, 0}};
int16_t spark_timer[3], spark_direction[3], spark_speed[3];

// Has to run before smoke_ages in the same call, since it sets both the table and the frame count
// tested there. Without a table the old count stays, which is why smoke_ages tests the table too.
void draw_smoke(const psx_svector &at, int32_t frame, int32_t scale) {
    smoke_record.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SMOKE, bristam_set));
    if (smoke_record.table) smoke_frames = fx_sprite_frames(smoke_record.table);
    fx_bristam_point_matrix(at, scale, 0);
    smoke_record.frame = uint16_t(frame);
    summon_draw_sprite(&smoke_record, ROW_SMOKE, bristam_set);
}

// A smoke puff plays row 2's table once; with no table it ends at once (it would wait for
// ever for a count it never gets).
bool smoke_ages(int16_t *counter) {
    // A pause gives the same answer as the end of the puff, so callers test fx_paused themselves
    // first; otherwise pausing would delete the smoke.
    if (fx_paused()) return false;
    ++*counter;
    return smoke_record.table && *counter <= smoke_frames;
}

// Rising dust: speed.x the turn speed, speed.y the y speed.
void fx_bristam_dust(fx_particle *p) {
    draw_smoke(p->position, p->frame, p->scale);
    if (fx_paused()) return;
    if (!smoke_ages(&p->frame)) {
        p->end = -1;
        return;
    }
    // Up is negative y, and the spawner gives speeds from -20 to -99, so the dust climbs while it
    // circles the effect's origin.
    p->position.y = int16_t(p->position.y + p->speed.y);
    const int32_t s = p->speed.x;
    const int32_t x = (psx_rcos(s) * p->position.x + psx_rsin(s) * p->position.z) >> 12;
    const int32_t z = (psx_rcos(s) * p->position.z - psx_rsin(s) * x) >> 12;
    p->position.x = int16_t(x);
    p->position.z = int16_t(z);
}

void fx_bristam_falling_dust(fx_particle *p) {
    draw_smoke(p->position, p->frame, p->scale);
    if (fx_paused()) return;
    // The added test ends the puff when the counter reaches the frame count: with a table of 8
    // frames, 0 to 7 are drawn and the particle goes at 8.
    if (!smoke_ages(&p->frame) || p->frame >= smoke_frames) {
        p->end = -1;
        return;
    }
    p->position.y = int16_t(p->position.y + 130);
}

void fx_bristam_spark(fx_particle *p) {
    spark_record.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SMOKE, bristam_set));
    spark_record.page_batch = render_object_get_batch(ROW_SMOKE, bristam_set);
    fx_bristam_point_matrix(p->position, p->scale, 0);
    // Spreads the table over the spark's ten frames of life: with 20 pictures, frame 3 shows
    // picture 6. The count is whatever the last smoke draw left, so before any smoke it is 0 and
    // picture 0 is used.
    spark_record.frame = uint16_t((p->frame * smoke_frames / 10) | 0x8000);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&spark_record, nullptr, 12, effect_cursor_cell));
    if (fx_paused()) return;
    if (++p->frame > 9) {
        p->end = -1;
        return;
    }
    p->position.x = int16_t(p->position.x + p->speed.x);
    p->position.y = int16_t(p->position.y + p->speed.y);
    p->position.z = int16_t(p->position.z + p->speed.z);
    p->speed.x = int16_t(p->speed.x * 7 >> 3);
    p->speed.y = int16_t(p->speed.y * 7 >> 3);
    p->speed.z = int16_t(p->speed.z * 7 >> 3);
}

// ---- bursts

struct burst_data {
    psx_svector at;
    int16_t velocity[3];
    int16_t scale;
};

void fx_bristam_burst(int32_t) {
    task_slot &s = fx_running_slot();
    burst_data &d = slot_data<burst_data>(s);
    draw_smoke(d.at, s.word1, d.scale);
    if (fx_paused()) return;
    if (!smoke_ages(&s.word1) || s.word1 >= smoke_frames) {
        fx_end(s);
        return;
    }
    d.at.x = int16_t(d.at.x + d.velocity[0]);
    d.at.y = int16_t(d.at.y + d.velocity[1]);
    d.at.z = int16_t(d.at.z + d.velocity[2]);
    // Only the sideways speed fades, by a sixteenth a frame. The upward speed stays, so the ring
    // of smoke spreads quickly at first and then mostly rises.
    d.velocity[0] = int16_t(d.velocity[0] * 15 >> 4);
    d.velocity[2] = int16_t(d.velocity[2] * 15 >> 4);
}

// ---- beams, bolts and trails

struct beam_data {
    int16_t origin;
    int16_t angle, phase, turn, speed, wobble_speed, wobble;
};
// One thin triangle from the beam's origin to a piece of its path. p0 is the older end and p1 the
// newer; e and d are how far each end has already faded at birth.
struct bolt_data {
    int16_t origin, step;
    psx_svector p1, p0;
    int16_t d, e;
};
// A piece of path on the ground. born is the beam's frame when it was laid, which puts all pieces
// on one clock.
struct trail_data {
    int16_t born;
    psx_svector p1, p0;
};

// An ellipse 3000 by 1000 with a sine wobble added to its short axis, turned about y and then
// moved to z 5000, the same centre the rays use.
psx_svector sweep_point(const beam_data &b) {
    const psx_svector turn = {0, b.turn, 0, 0};
    psx_matrix r{};
    psx_rot_matrix_yxz(&turn, &r);
    const psx_svector v = {
        int16_t(psx_rcos(b.angle) * 3000 >> 12), 0,
        int16_t((psx_rsin(b.angle) * 1000 >> 12) + (b.wobble * psx_rsin(b.phase) >> 12)), 0};
    psx_svector out;
    psx_apply_matrix_sv(&r, &v, &out);
    out.z = int16_t(out.z + 5000);
    return out;
}

void fx_bristam_bolt(int32_t) {
    task_slot &s = fx_running_slot();
    bolt_data &d = slot_data<bolt_data>(s);
    summon_load_matrix(&bristam_view_effect);
    psx_update_transform();
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers3(&BOLT_ORIGINS[d.origin & 1], &d.p1, &d.p0, &screen, &flag);
    if (!(flag & 0x60000)) {
        const int32_t c = d.step;
        // The older end is coloured one step further on than the newer one. As e of one bolt
        // equals d of the bolt before it, neighbouring triangles get the same colour along their
        // shared edge and the sweep shows no seams.
        const uint32_t f = fx_bristam_bolt_colour(d.d + ((4096 - d.d) * (c * 4096 / 6) >> 12));
        const uint32_t g =
            fx_bristam_bolt_colour(d.e + ((4096 - d.e) * ((c + 1) * 4096 / 6) >> 12));
        const uint32_t colours[3] = {f, f, g};
        summon_draw_gouraud(0x32, colours, 3);
    }
    if (fx_paused()) return;
    // Two bolts are made per frame, starting at steps 1 and 0, so each frame moves both on by two.
    // Each is drawn three times, at 1, 3, 5 or at 0, 2, 4.
    d.step = int16_t(d.step + 2);
    if (d.step > 5) fx_end(s);
}

void trail_quad(const psx_svector *corners, const uint32_t *colours) {
    int32_t screen = 0, flag = 0;
    psx_rot_average4(&corners[0], &corners[1], &corners[2], &corners[3], &screen, &flag);
    if (!(flag & 0x60000)) summon_draw_gouraud(0x3a, colours, 4);
}

void fx_bristam_trail(int32_t) {
    task_slot &s = fx_running_slot();
    const trail_data &d = slot_data<trail_data>(s);
    // Age counts from the start of the beam, not of this piece, so the whole trail cools together
    // and ends after 34, whichever frame a piece was laid in.
    const int32_t t = s.word1 + d.born;
    int32_t e, k = 0;
    if (t <= 14) {
        e = 100, k = 128;
    } else if (t <= 29) {
        // From 15 to 29 green and blue fade while the glow widens. At 22, u is 1911, so k is 68
        // and e 519. Red stays at 128, which takes the trail from white to red.
        const int32_t u = (t - 15) * 4096 / 15;
        k = (u * -128 >> 12) + 128;
        e = (u * 900 >> 12) + 100;
    } else {
        e = 1000;
    }
    const uint32_t f = 128 | uint32_t(k) << 8 | uint32_t(k) << 16;
    summon_load_matrix(&bristam_view_effect);
    psx_update_transform();
    // Corners go in strip order, both far ones and then both near ones. The two quads share the
    // path as their bright edge and run to black at z - e and z + e.
    const psx_svector a[4] = {{d.p1.x, 0, int16_t(d.p1.z - e), 0},
                              {d.p0.x, 0, int16_t(d.p0.z - e), 0},
                              {d.p1.x, 0, d.p1.z, 0},
                              {d.p0.x, 0, d.p0.z, 0}};
    const uint32_t ca[4] = {0, 0, f, f};
    trail_quad(a, ca);
    const psx_svector b[4] = {{d.p1.x, 0, d.p1.z, 0},
                              {d.p0.x, 0, d.p0.z, 0},
                              {d.p1.x, 0, int16_t(d.p1.z + e), 0},
                              {d.p0.x, 0, int16_t(d.p0.z + e), 0}};
    const uint32_t cb[4] = {f, f, 0, 0};
    trail_quad(b, cb);
    if (fx_paused()) return;
    if (++s.word1 + d.born > 34) fx_end(s);
}

void fx_bristam_beam(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    beam_data &b = slot_data<beam_data>(s);
    const int32_t u = s.word1;
    // Two half steps per frame make the path smoother. At speed 119, the 30 steps of a beam's life
    // cover 3570 of 4096, not quite a full turn.
    for (int32_t i = 0; i < 2; i++) {
        const psx_svector p0 = sweep_point(b);
        b.angle = int16_t(b.angle + b.speed);
        b.phase = int16_t(b.phase + b.wobble_speed);
        const psx_svector p1 = sweep_point(b);
        int16_t d = 0, e = 0;
        // In the last five frames new bolts are born partly faded. Frame 10 starts with e 0 and d
        // 409; the final half step of frame 14 has d 4096, which is black, so the sweep tapers off
        // instead of stopping short.
        if (u > 9) {
            e = int16_t((i + 2 * u - 20) * 4096 / 10);
            d = int16_t((i + 2 * u - 19) * 4096 / 10);
        }
        if (bolt_data *bolt = fx_add<bolt_data>(fx_bristam_bolt))
            *bolt = {b.origin, int16_t(1 - i), p1, p0, d, e};
        if (trail_data *trail = fx_add<trail_data>(fx_bristam_trail)) *trail = {int16_t(u), p1, p0};
    }
    if (++s.word1 >= 15) fx_end(s);
}

// ---- rays: fans of light, white along the middle, yellow, black at the edges

uint8_t fan_bytes[4 + 6 * 8 + 4 + 4 + 4 + 4 * 20 + 4];
mesh_blob fan;

void build_fan(void) {
    if (fan.vertices) return;
    uint8_t *p = fan_bytes;
    put_le32(p, 6 * 8);
    p += 4;
    const int16_t xs[6] = {0, -500, -250, 0, 250, 500};
    // Vertex 0 is the tip at the origin; the other five lie in a row 10000 above it. Each triangle
    // joins the tip to two neighbours, given as byte offsets of 8 per vertex.
    for (int32_t i = 0; i < 6; i++) {
        put_le16(p, uint16_t(xs[i]));
        put_le16(p + 2, uint16_t(i ? -10000 : 0));
        put_le16(p + 4, 0);
        put_le16(p + 6, 0);
        p += 8;
    }
    std::memset(p, 0, 8); // no textured faces
    p += 8;
    put_le16(p, 4);
    put_le16(p + 2, 0);
    p += 4;
    const uint32_t rim[6] = {0xffffff, 0x000000, 0x00ffff, 0xffffff, 0x00ffff, 0x000000};
    for (int32_t k = 1; k <= 4; k++) {
        put_le16(p, 0);
        put_le16(p + 2, uint16_t(k * 8));
        put_le16(p + 4, uint16_t((k + 1) * 8));
        put_le16(p + 6, 0);
        put_le32(p + 8, rim[0] | 0x30000000u);
        put_le32(p + 12, rim[k] | 0x30000000u);
        put_le32(p + 16, rim[k + 1] | 0x30000000u);
        p += 20;
    }
    std::memset(p, 0, 4);
    mesh_blob_open(fan_bytes, sizeof fan_bytes, "BRISTAM FAN", &fan);
}

struct ray_data {
    psx_svector at;
    int16_t angle[3];
    int16_t size;
};

void fx_bristam_ray(int32_t) {
    task_slot &s = fx_running_slot();
    const ray_data &d = slot_data<ray_data>(s);
    const int32_t c = s.word1;
    if (c >= 10) {
        fx_end(s);
        return;
    }
    build_fan();
    // The ray opens sideways during its first five frames: at size 4096 the width is 0, 819, 1638
    // and so on, then the full 4096. Only x is scaled, so its length does not change.
    const int32_t width = c < 5 ? (c * 4096 / 5) * d.size >> 12 : d.size;
    // Once open, the ray is shaded towards black over counts 5 to 9, up to 3276. Both sides are
    // drawn because the fan is flat and may be turned away from the view.
    const chunk_model_draw record = {&fan, MESH_SEMI | MESH_BOTH_SIDES | MESH_OWN_INTENSITY,
                                     0,    int16_t(c < 5 ? 0 : (c - 5) * 4096 / 5),
                                     0x20, 0};
    const psx_svector angles = {d.angle[0], d.angle[1], d.angle[2], 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    m.t[0] = d.at.x, m.t[1] = d.at.y, m.t[2] = d.at.z;
    const psx_vector scale = {width, 4096, 4096};
    psx_scale_matrix(&m, &scale);
    psx_comp_matrix(&bristam_view_effect, &m, &m);
    summon_load_matrix(&m);
    psx_set_far_color(0, 0, 0);
    psx_update_transform();
    effect_cursor_cell = draw_chunk_model(&record, &CHUNK_FORM_COMMON);
    if (!fx_paused()) s.word1++;
}

} // namespace

psx_matrix *fx_bristam_point_matrix(const psx_svector &point, int32_t scale, int32_t push) {
    // One static matrix serves every call, so the next call overwrites the result of the last.
    static psx_matrix point_matrix;
    return summon_point_matrix_pushed(&bristam_view_effect, point, scale, push, &point_matrix);
}

void fx_bristam_clear_particles(void) {
    clear_particle_pool(&bristam_pool);
}

// Three equal stretches, from white through blue to black; a is 0 to 4096, and 4095 or more gives
// black. At 682, u is 2046 and the colour is 64, 96, 128. Red is in the low byte.
uint32_t fx_bristam_bolt_colour(int32_t a) {
    int32_t r = 0, g = 0, b = 0;
    if (a < 1365) {
        const int32_t u = 3 * a;
        r = 128 + (u * -128 >> 12), g = 128 + (u * -64 >> 12), b = 128;
    } else if (a < 2730) {
        const int32_t u = 3 * (a - 1365);
        r = u * 32 >> 12, g = 64 + (u * -64 >> 12), b = 128 + (u * -64 >> 12);
    } else if (a < 4095) {
        const int32_t u = 3 * (a - 2730);
        r = 32 + (u * -32 >> 12), g = 0, b = 64 + (u * -64 >> 12);
    }
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

void fx_bristam_dust_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    // The dust thickens in stages: 10, 60, 120 and 420 requests, 610 in all over 140 frames. The
    // pool holds 200, so when it is full the rest of that frame's dust is dropped.
    const int32_t n = c < 10 ? 1 : c < 40 ? 2 : c < 70 ? 4 : 6;
    for (int32_t i = 0; i < n; i++) {
        fx_particle *p = add_particle(fx_bristam_dust, &bristam_pool);
        if (!p) break;
        int32_t x, z;
        // Picks a strip at the right, at the left or at high z, each starting 2000 from the
        // middle, so no dust starts in the centre or on the low z side between the strips.
        switch (host_rand() % 3) {
        case 0:
            x = host_rand() % 4000 + 2000;
            z = host_rand() % 12000 - 6000;
            break;
        case 1:
            x = -(host_rand() % 4000) - 2000;
            z = host_rand() % 12000 - 6000;
            break;
        default:
            x = host_rand() % 12000 - 6000;
            z = host_rand() % 4000 + 2000;
            break;
        }
        p->position = {int16_t(x), 0, int16_t(z), 0};
        p->speed.y = int16_t(-(host_rand() % 80) - 20);
        p->speed.x = int16_t(-(host_rand() & 0x3f));
        p->scale = int16_t(host_rand() % 0x3800 + 6144);
    }
    if (++s.word1 > 139) fx_end(s);
}

void fx_bristam_fall_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 4; i++) {
        fx_particle *p = add_particle(fx_bristam_falling_dust, &bristam_pool);
        if (!p) break;
        // Half a turn only, so the sine is not negative and z stays between -500 and 1000.
        const int32_t b = host_rand() & 0x7ff;
        const int32_t y = host_rand() % 5000 - 6000;
        p->position = {int16_t(psx_rcos(b) * 3000 >> 12), int16_t(y),
                       int16_t((psx_rsin(b) * 1500 >> 12) - 500), 0};
        p->scale = int16_t(host_rand() % 0x3000 + 4096);
    }
    if (++s.word1 >= 45) fx_end(s);
}

void fx_bristam_spark_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    // The timers outlive the task, so they are cleared on its first frame; all three emitters then
    // fire at once.
    if (s.word1 == 0) spark_timer[0] = spark_timer[1] = spark_timer[2] = 0;
    for (int32_t i = 0; i < 3; i++) {
        // The test uses the value before the decrement, so a timer of 2 set on frame 0 fires again
        // on frame 3. In the five frames each emitter gives one or two sparks.
        const int16_t t = spark_timer[i]--;
        if (t != 0) continue;
        spark_direction[i] = int16_t(host_rand() % 1536 + 256);
        spark_timer[i] = int16_t(host_rand() % 3 + 2);
        spark_speed[i] = int16_t(host_rand() % 300 + 100);
        const psx_svector turn = {0, spark_direction[i], -288, 0};
        psx_matrix r{};
        psx_rot_matrix_yxz(&turn, &r);
        fx_particle *p = add_particle(fx_bristam_spark, &bristam_pool);
        if (!p) continue;
        // Both vectors point along -x and go through the same rotation, so a spark starts 300 out
        // from the point and keeps flying in that direction.
        const psx_svector arm = {-300, 0, 0, 0}, push = {int16_t(-spark_speed[i]), 0, 0, 0};
        psx_svector at, v;
        psx_apply_matrix_sv(&r, &arm, &at);
        psx_apply_matrix_sv(&r, &push, &v);
        p->position = {int16_t(at.x + SPARK_POINT.x), int16_t(at.y + SPARK_POINT.y),
                       int16_t(at.z + SPARK_POINT.z), 0};
        p->speed = v;
        p->scale = int16_t((host_rand() & 0x7ff) + 4096);
    }
    if (++s.word1 > 4) fx_end(s);
}

void fx_bristam_ray_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 3; i++) {
        ray_data *d = fx_add<ray_data>(fx_bristam_ray);
        if (!d) break;
        // Gives each of the three rays its own sector of the circle: -256 to 937, 938 to 2131 and
        // 2133 to 3326. The rest, up to 3839, stays free of rays. The angle sets both the place
        // and the way the ray leans.
        const int32_t c = i * 3584 / 3 + host_rand() % 1194 - 256;
        d->at = {int16_t(psx_rsin(c) * 1000 >> 12), 0, int16_t((psx_rcos(c) * 1000 >> 12) + 5000),
                 0};
        d->angle[0] = int16_t(-((host_rand() & 0xff) + 512));
        d->angle[1] = int16_t(c);
        d->angle[2] = 0;
        d->size = int16_t((host_rand() & 0xfff) + 4096);
    }
    if (++s.word1 >= 3) fx_end(s);
}

void fx_bristam_add_bursts(void) {
    for (int32_t i = 0; i < 20; i++)
        for (const psx_svector &centre : RING_CENTRES) {
            burst_data *d = fx_add<burst_data>(fx_bristam_burst);
            if (!d) return;
            // Each puff gets a twentieth of the ring, about 204 units, and a random place inside
            // it, so the ring looks uneven but has no large gaps. The same angle drives the puff
            // outward.
            const int32_t g = i * 4096 / 20 + host_rand() % 204;
            d->at = {int16_t(centre.x + (psx_rsin(g) * 800 >> 12)), 0,
                     int16_t(centre.z + (psx_rcos(g) * 800 >> 12)), 0};
            const int32_t w = host_rand() % 50 + 50;
            d->velocity[0] = int16_t(w * psx_rsin(g) >> 12);
            d->velocity[1] = int16_t(-(host_rand() % 20 + 30));
            d->velocity[2] = int16_t(w * psx_rcos(g) >> 12);
            d->scale = int16_t((host_rand() & 0x1fff) + 0x2000);
        }
}

void fx_bristam_add_beams(void) {
    const int16_t a = int16_t(host_rand() & 0xfff);
    beam_data first{};
    first.origin = 0;
    first.angle = a;
    first.phase = int16_t((host_rand() & 0x7ff) - 1024);
    first.turn = int16_t((host_rand() & 0xff) + 384);
    first.speed = 119;
    // Divided by the 30 half steps of a beam's life, this makes the wobble run through roughly one
    // to three full waves. The second beam wobbles and slants the opposite way.
    first.wobble_speed = int16_t(-((host_rand() & 0x1fff) + 0x1000) / 30);
    first.wobble = int16_t(host_rand() % 1000 + 1000);
    beam_data second{};
    second.origin = 1;
    // Starts a quarter to three quarters of a turn ahead of the first beam, so the two do not
    // begin at the same spot.
    second.angle = int16_t(a + (host_rand() & 0x7ff) + 0x400);
    second.phase = int16_t((host_rand() & 0x7ff) - 1024);
    second.turn = int16_t(-((host_rand() & 0xff) + 384));
    second.speed = 119;
    second.wobble_speed = int16_t(((host_rand() & 0x1fff) + 0x1000) / 30);
    second.wobble = int16_t(host_rand() % 1000 + 1000);
    // Both beams are worked out before a slot is asked for, so the same random numbers are used up
    // even when no slot is free.
    if (beam_data *d = fx_add<beam_data>(fx_bristam_beam)) *d = first;
    if (beam_data *d = fx_add<beam_data>(fx_bristam_beam)) *d = second;
}
