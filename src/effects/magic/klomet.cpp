// Six waves of models fly in from every side onto the point and meet at frame 24; a flash,
// and the shell appears there and fades in. For one target its triangles then come loose
// from the top down, each spinning, rising and fading for ten frames, and the target is
// struck at the shell's frame 15. For several, a crown of ribbons circles the targets'
// centre first; the shell then bursts outward and the targets are struck at its frame 8.
#include "effects/magic/klomet.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/magic/band.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Starts from a setup task that counts the targets and chooses one of two paths. One target goes
// straight to the main task, which launches the flyers and then the shell; several go first to a
// task that adds the ribbons and starts the same main task at its frame 20. Setup also fills the
// shared piece table in the layout that path's shell task reads, so the two choices must agree.
// The mask, centre and pieces are globals and hold one cast at a time.
render_object *klomet_set;

namespace {

#include "effects/magic/klomet_shell.inc"

constexpr int32_t SINGLE_SOUND = 121, GROUP_SOUND = 163;
constexpr int32_t MAX_RADIUS = 1644, GROUP_RADIUS = 1792;
constexpr int16_t GROUP_HEIGHT = -1280;
constexpr int32_t PIECES = 256;
constexpr int32_t FLYERS = 6, STAGES = 6;
// With 4096 to a full turn, these angles send the offset along -y in draw_flyer to the six axis
// directions: up, down, and the four sides. Each wave then adds its own STAGE_X and STAGE_Y to
// them.
constexpr int16_t FLYER_X[FLYERS] = {0, 2048, 3072, 1024, 1024, 1024};
constexpr int16_t FLYER_Y[FLYERS] = {0, 0, 0, 0, 1024, 3072};
constexpr int16_t STAGE_FRAME[STAGES] = {1, 2, 3, 7, 9, 10};
constexpr int16_t STAGE_FLIGHT[STAGES] = {4, 5, 6, 4, 5, 6};
constexpr int16_t STAGE_X[STAGES] = {0, 384, -384, 0, 512, 512};
constexpr int16_t STAGE_Y[STAGES] = {256, -256, 512, 0, -512, 512};
constexpr int32_t MEET_FRAME = 24, SHELL_FRAME = 26;

// One shell triangle's piece: the rising form's and the burst's fields share the record.
struct klomet_piece {
    // Both layouts use indices up to 11 and overlap: word 3 is the delay in one and padding in the
    // other. Reading a record through the wrong enum gives plausible but meaningless numbers.
    int16_t word[12];
};
// Rising: centroid x, y, z, delay, angles x, y, z, frames since release, spin x, offset,
// spin z, rise step.
enum { P_CX, P_CY, P_CZ, P_DELAY, P_AX, P_AY, P_AZ, P_FREE, P_SPIN_X, P_LIFT, P_SPIN_Z, P_RISE };
// Burst: offset x, y, z, pad, speed x, y, z, pad, deceleration x, y, z, pad.
enum { B_OFF = 0, B_SPEED = 4, B_DECEL = 8 };
klomet_piece klomet_pieces[PIECES];

uint16_t klomet_mask;
psx_svector klomet_centre;
effect_model_draw flyer_model = {nullptr, 0, 0, 0, 32, 0};
effect_model_draw shell_model = {nullptr, 0, 0, 0, 32, 0};
psx_matrix klomet_work;

// Leaves the end of one model's output in the shared cell, where the next model draw picks it up.
void *cursor(void *next) {
    effect_cursor_cell = static_cast<uint8_t *>(next);
    return next;
}

psx_svector shell_vertex(const klomet_shell_view &v, int32_t offset) {
    const uint8_t *p = v.vertices + offset;
    return {int16_t(le16(p)), int16_t(le16(p + 2)), int16_t(le16(p + 4)), 0};
}

// A triangle record is 20 bytes: three 16-bit byte offsets into the vertices, then from byte 8
// three colour words whose top byte is masked off. An offset whose 8 bytes would run past the
// vertices falls back to vertex 0; with 10 vertices, 72 is accepted and 76 is not. Pass a null rgb
// when only positions are wanted.
void triangle_corners(const klomet_shell_view &v, int32_t i, psx_svector *out, uint32_t *rgb) {
    const uint8_t *t = v.triangles + 20 * i;
    for (int32_t k = 0; k < 3; k++) {
        int32_t offset = le16(t + 2 * k);
        if (offset < 0 || offset + 8 > 8 * v.vertex_count) offset = 0;
        out[k] = shell_vertex(v, offset);
        if (rgb) rgb[k] = le32(t + 8 + 4 * k) & 0xFFFFFF;
    }
}

void strike_all(void) {
    summon_strike(klomet_mask);
}

// The stage of both shells: dim until their frame 23, then back to light by 33.
void shell_stage(int32_t c) {
    // The slope meets the plateau exactly, 6740 - 204 * 23 = 2048, and gives 212 at frame 32. At
    // 33 it would leave 8, so that frame is forced to 0; it is also the shell tasks' last write.
    const int32_t level = c < 23 ? 2048 : 6740 - 204 * c;
    stage_fade_level = int16_t(level < 0 || c >= 33 ? 0 : level);
}

struct shell_data {
    psx_svector point;
    int16_t scale;
};

void draw_loaded_shell(const shell_data &d, int32_t fade) {
    psx_matrix local;
    psx_identity_matrix(&local);
    fx_turned_current(&local, d.scale, &d.point, &klomet_work);
    shell_model.model = render_object_get_model(1, klomet_set);
    shell_model.fade = int16_t(fade);
    cursor(draw_effect_model(&shell_model, nullptr, 12, effect_cursor_cell));
}

// A piece's colours faded toward black by the share p.
void faded(const uint32_t *rgb, int32_t p, uint32_t *out) {
    psx_set_far_color(0, 0, 0);
    for (int32_t k = 0; k < 3; k++) {
        const uint8_t in[3] = {uint8_t(rgb[k]), uint8_t(rgb[k] >> 8), uint8_t(rgb[k] >> 16)};
        uint8_t c[3];
        psx_depth_cue(in, p, c);
        out[k] = fx_band_rgb(c);
    }
}

void fx_klomet_shell(int32_t) {
    task_slot &s = fx_running_slot();
    const shell_data &d = slot_data<shell_data>(s);
    const int32_t c = s.word1;
    klomet_shell_view v;
    // The loaded model is drawn whole through frame 10, its fade falling from 4096 to 0 at frame
    // 8. After that the triangles must move separately, so they are drawn from the built-in table.
    // If that table fails its checks nothing is drawn, but the stage, the strike and the end still
    // come on time.
    if (c <= 10) {
        draw_loaded_shell(d, c <= 7 ? 4096 - 512 * c : 0);
    } else if (klomet_shell(&v)) {
        const int32_t a = c - 5;
        for (int32_t i = 0; i < v.triangle_count && i < PIECES; i++) {
            int16_t *p = klomet_pieces[i].word;
            if (p[P_FREE] >= 10) continue;
            const psx_svector angles = {p[P_AX], p[P_AY], p[P_AZ], 0};
            psx_matrix local;
            psx_rot_matrix(&angles, &local);
            const psx_vector k = {d.scale, d.scale, d.scale};
            psx_scale_matrix(&local, &k);
            // At frame 11 a is already 6, so pieces with delays 0 to 5 come loose together; a
            // delay of 10 waits until frame 16.
            const int32_t released = p[P_DELAY] < a;
            // The piece is placed at its scaled centroid, and the centroid is taken off its
            // corners below, so it spins about its own middle. The lift is added after scaling and
            // is therefore in world units.
            local.t[0] = p[P_CX] * d.scale / 4096 + d.point.x;
            local.t[1] = p[P_CY] * d.scale / 4096 + d.point.y + (released ? p[P_LIFT] : 0);
            local.t[2] = p[P_CZ] * d.scale / 4096 + d.point.z;
            psx_matrix view;
            psx_comp_matrix(fx_camera(), &local, &view);
            fx_band_use(&view);
            psx_svector corner[3];
            uint32_t rgb[3], cued[3];
            triangle_corners(v, i, corner, rgb);
            for (psx_svector &q : corner) {
                q.x = int16_t(q.x - p[P_CX]);
                q.y = int16_t(q.y - p[P_CY]);
                q.z = int16_t(q.z - p[P_CZ]);
            }
            // Full colour lasts for the first four drawn counts, 0 to 3; at 9, the last one drawn,
            // the share is 585 * 6 = 3510 of 4096.
            faded(rgb, p[P_FREE] > 3 ? 585 * (p[P_FREE] - 3) : 0, cued);
            fx_band_triangle(corner, cued);
            if (released && !fx_paused()) {
                p[P_AX] = int16_t(p[P_AX] + p[P_SPIN_X]);
                p[P_AZ] = int16_t(p[P_AZ] + p[P_SPIN_Z]);
                p[P_LIFT] = int16_t(p[P_LIFT] + p[P_RISE]);
                p[P_FREE]++;
            }
        }
    }
    // Stands before the strike and the counter, or a pause at frame 15 would strike again on each
    // paused frame.
    if (fx_paused()) return;
    shell_stage(c);
    if (c == 15) strike_all();
    if (c >= 33) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_klomet_shell_multi(int32_t) {
    task_slot &s = fx_running_slot();
    const shell_data &d = slot_data<shell_data>(s);
    const int32_t c = s.word1;
    klomet_shell_view v;
    if (c <= 1) {
        draw_loaded_shell(d, 4096 - 2048 * c);
    } else if (klomet_shell(&v)) {
        // Burst pieces shift without turning, so one matrix serves them all and each piece's
        // offset is added to its corners in the shell's unscaled units.
        psx_matrix local;
        psx_identity_matrix(&local);
        const psx_vector k = {d.scale, d.scale, d.scale};
        psx_scale_matrix(&local, &k);
        local.t[0] = d.point.x, local.t[1] = d.point.y, local.t[2] = d.point.z;
        psx_matrix view;
        psx_comp_matrix(fx_camera(), &local, &view);
        fx_band_use(&view);
        const int32_t age = c - 2;
        for (int32_t i = 0; i < v.triangle_count && i < PIECES; i++) {
            int16_t *p = klomet_pieces[i].word;
            psx_svector corner[3];
            uint32_t rgb[3], cued[3];
            triangle_corners(v, i, corner, rgb);
            for (psx_svector &q : corner) {
                q.x = int16_t(q.x + p[B_OFF]);
                q.y = int16_t(q.y + p[B_OFF + 1]);
                q.z = int16_t(q.z + p[B_OFF + 2]);
            }
            // The share starts to rise at age 7 and reaches 4096, full black, at age 14.
            faded(rgb, age > 6 ? (age - 6) * 512 : 0, cued);
            fx_band_triangle(corner, cued);
            if (fx_paused()) continue;
            for (int32_t a = 0; a < 3; a++) {
                p[B_OFF + a] = int16_t(p[B_OFF + a] + p[B_SPEED + a]);
                p[B_SPEED + a] = int16_t(p[B_SPEED + a] - p[B_DECEL + a]);
            }
        }
    }
    if (fx_paused()) return;
    shell_stage(c);
    if (c == 8) strike_all();
    if (c >= 33) {
        fx_end(s);
        return;
    }
    s.word1++;
}

struct flyer_data {
    psx_svector point;
    psx_svector angles;
    int16_t distance, step;
    int16_t scale;
    int16_t last; // early: the arrival frame g; late: the end frame
    int16_t fade;
};

void draw_flyer(const flyer_data &d) {
    // The flyer sits at its distance along the turned -y axis, and the same turn orients the
    // model, so it stays aligned with its path to the point.
    const psx_svector out = {0, int16_t(-d.distance), 0, 0};
    psx_matrix turn;
    psx_rot_matrix_yxz(&d.angles, &turn);
    psx_svector at;
    psx_apply_matrix_sv(&turn, &out, &at);
    at = {int16_t(at.x + d.point.x), int16_t(at.y + d.point.y), int16_t(at.z + d.point.z), 0};
    fx_turned_current(&turn, d.scale, &at, &klomet_work);
    flyer_model.model = render_object_get_model(0, klomet_set);
    flyer_model.fade = d.fade;
    cursor(draw_effect_model(&flyer_model, nullptr, 12, effect_cursor_cell));
}

void fly_on(flyer_data &d) {
    // The step was rounded down, so a remainder can be left: 5000 over 6 frames steps 833 and
    // leaves 2. The next step would pass the point, and the clamp stops it at 0.
    d.distance = int16_t(d.distance - d.step < 0 ? 0 : d.distance - d.step);
}

void fx_klomet_flyer_early(int32_t) {
    task_slot &s = fx_running_slot();
    flyer_data &d = slot_data<flyer_data>(s);
    const int32_t c = s.word1;
    // From the arrival frame the value drops by 21 a frame, 128 down to 23, and the task ends
    // after that last draw.
    d.fade = int16_t(c < d.last ? 128 : 128 - 21 * (c - d.last));
    draw_flyer(d);
    if (c >= d.last + 5) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    fly_on(d);
    s.word1++;
}

void fx_klomet_flyer_late(int32_t) {
    task_slot &s = fx_running_slot();
    flyer_data &d = slot_data<flyer_data>(s);
    if (s.word1 >= d.last) {
        fx_end(s);
        return;
    }
    d.fade = 128;
    draw_flyer(d);
    if (fx_paused()) return;
    fly_on(d);
    s.word1++;
}

struct main_data {
    psx_svector point;
    int16_t radius;
    int16_t kind; // 0 one target, 1 several
};

void fx_klomet_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int32_t c = s.word1;
    // Only the single-target path darkens the stage here. With several targets fx_klomet_multi
    // already holds it at 2048 when this task starts, and a ramp from 0 would make it jump back to
    // light.
    if (d.kind == 0) {
        if (c < 10) {
            stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
            stage_fade_level = int16_t(204 * c);
        } else {
            stage_fade_level = 2048;
        }
    }
    for (int32_t st = 0; st < STAGES; st++) {
        if (c != STAGE_FRAME[st]) continue;
        const int32_t r = d.radius < 1000 ? d.radius : 1000;
        for (int32_t i = 0; i < FLYERS; i++) {
            const int16_t f = int16_t(host_rand() % 2000 + 4000);
            const int16_t g = int16_t(STAGE_FLIGHT[st] + (host_rand() & 3));
            flyer_data *fl =
                fx_add<flyer_data>(st < 3 ? fx_klomet_flyer_early : fx_klomet_flyer_late);
            if (!fl) continue;
            fl->point = d.point;
            fl->angles = {int16_t(FLYER_X[i] + STAGE_X[st]), int16_t(FLYER_Y[i] + STAGE_Y[st]), 0,
                          0};
            fl->distance = f;
            // g is the wave's flight plus 0 to 3 frames and f is 4000 to 5999, so flyers of one
            // wave differ in both speed and arrival.
            fl->step = int16_t(f / g);
            fl->scale = int16_t(r * 4096 / 1250);
            // Waves 3 to 5 get 17, 15 and 14 frames, which all run out at main frame 24. Their
            // longest flights are 7, 8 and 9 frames, so they wait at the point until then.
            fl->last = int16_t(st < 3 ? g : MEET_FRAME - STAGE_FRAME[st]);
            fl->fade = 128;
        }
    }
    if (c == MEET_FRAME) screen_flash_in(1);
    if (c == SHELL_FRAME) {
        screen_flash_out(4);
        // A radius of 1000 is scale 4096: the single target's cap of 1644 gives 6733 and the
        // group's 1792 gives 7340, both within 16 bits.
        if (shell_data *sh = fx_add<shell_data>(d.kind ? fx_klomet_shell_multi : fx_klomet_shell))
            *sh = {d.point, int16_t(d.radius * 4096 / 1000)};
        fx_end(s);
        return;
    }
    s.word1++;
}

// ---- the ribbons

struct ribbon_row {
    // trigger counts frames of fx_klomet_multi, while end and fade_at count the ribbon's own. y is
    // an absolute height, since only x and z are taken from the targets' centre.
    int16_t trigger, y, angle, step, segments, segment_step, most, segment_angle, end, fade_at,
        fade_frames, radius, half, slant, colour;
};
constexpr ribbon_row RIBBONS[18] = {
    {0, -1100, 2600, 72, 2, 1, 12, 72, 38, 30, 8, 2200, 200, 18, 4},
    {1, -950, 2800, 56, 2, 1, 16, 56, 40, 32, 8, 2100, 220, 20, 8},
    {1, -1300, 1800, 56, 2, 1, 22, 56, 42, 34, 8, 2150, 290, 28, 4},
    {0, -110, 1000, 48, 2, 1, 18, 48, 40, 30, 10, 1600, 90, 12, 0},
    {1, -2050, 4000, 64, 2, 1, 16, 64, 34, 24, 10, 1500, 130, 26, 4},
    {2, -1700, 3000, 48, 2, 1, 18, 48, 40, 34, 6, 1800, 180, 22, 16},
    {2, -1000, 2400, 96, 2, 1, 20, 96, 36, 30, 8, 2080, 200, 22, 28},
    {1, -1750, 3900, 56, 2, 1, 16, 56, 26, 20, 6, 1980, 180, 16, 0},
    {2, -500, 2600, 48, 2, 1, 16, 48, 28, 20, 8, 1700, 158, 22, 20},
    {0, -1450, 2200, 64, 2, 1, 22, 64, 42, 34, 8, 1900, 200, 20, 12},
    {0, -1250, 100, 72, 2, 1, 14, 72, 28, 20, 8, 1950, 180, 18, 8},
    {2, -1750, 800, 56, 4, 1, 18, 56, 32, 24, 8, 1750, 178, 24, 16},
    {0, -900, 400, 128, 2, 1, 24, 128, 32, 26, 6, 1900, 108, 12, 0},
    {1, -1050, 2400, 128, 2, 1, 16, 128, 26, 20, 6, 2150, 220, 26, 20},
    {3, -1700, 2000, 96, 2, 1, 12, 96, 26, 20, 6, 2350, 140, 12, 8},
    {3, -400, 3400, 108, 2, 1, 12, 108, 26, 20, 6, 2250, 140, 12, 4},
    {3, -1750, 4000, 64, 2, 1, 18, 64, 24, 18, 6, 2300, 120, 10, 8},
    {2, -1920, 3600, 56, 2, 1, 20, 56, 36, 30, 6, 1600, 160, 14, 12},
};
// Four colours a ribbon, from its colour index: 0x00BBGGRR.
constexpr uint32_t RIBBON_COLOURS[32] = {
    0x020202, 0x160808, 0x060404, 0x502a2a, 0x030101, 0x180909, 0x070404, 0x583032,
    0x060202, 0x201010, 0x0a0606, 0x683a40, 0x060404, 0x221111, 0x0e060a, 0x683e3e,
    0x030204, 0x1e1019, 0x050206, 0x523e44, 0x020402, 0x10140c, 0x050703, 0x502e1e,
    0x020303, 0x100f12, 0x040404, 0x343e42, 0x020305, 0x1e0e0e, 0x0e0404, 0x682a2a};

struct ribbon_data {
    int16_t row;
    int16_t angle;
    int16_t segments;
};

void rgb_of(uint32_t w, uint8_t *out) {
    out[0] = uint8_t(w), out[1] = uint8_t(w >> 8), out[2] = uint8_t(w >> 16);
}

// c blended toward `to` by k (the far colour).
void blend(const uint8_t *c, const uint8_t *to, int32_t k, uint8_t *out) {
    psx_set_far_color(to[0], to[1], to[2]);
    psx_depth_cue(c, k, out);
}

void fx_klomet_ribbon(int32_t) {
    task_slot &s = fx_running_slot();
    ribbon_data &d = slot_data<ribbon_data>(s);
    const ribbon_row &row = RIBBONS[d.row];
    const int32_t c = s.word1;
    if (c >= row.end) {
        fx_end(s);
        return;
    }
    // The colours faded in over six frames and out from the fade frame.
    const uint8_t black[3] = {0, 0, 0};
    uint8_t colour[4][3];
    int32_t fade = 0;
    // This is the share of black: 4096 at frame 0, 686 at frame 5, then none. On the way out the
    // first row adds 512 a frame from frame 30 and ends at 38 after a last draw at 3584.
    if (c < 6) fade = 4096 - 682 * c;
    if (c >= row.fade_at) fade = (4096 / row.fade_frames) * (c - row.fade_at);
    for (int32_t k = 0; k < 4; k++) {
        uint8_t raw[3];
        rgb_of(RIBBON_COLOURS[(row.colour + k) & 31], raw);
        blend(raw, black, fade, colour[k]);
    }
    const psx_svector turn = {0, d.angle, 0, 0}, seg_turn = {0, row.segment_angle, 0, 0};
    psx_matrix ribbon, segment;
    psx_rot_matrix(&turn, &ribbon);
    psx_rot_matrix(&seg_turn, &segment);
    const psx_vector t = {klomet_centre.x, row.y, klomet_centre.z};
    // Edge 0 is the ribbon's middle line; edges 1 and 2 are its upper and lower rims, drawn in by
    // the slant. The two quads of a segment share the middle line.
    psx_svector edge[3] = {{row.radius, 0, 0, 0},
                           {int16_t(row.radius - 2 * row.slant), int16_t(-row.half), 0, 0},
                           {int16_t(row.radius - row.slant), row.half, 0, 0}};
    auto world = [&](const psx_svector &p) {
        psx_svector w;
        psx_apply_matrix_sv(&ribbon, &p, &w);
        return psx_svector{int16_t(w.x + t.x), int16_t(w.y + t.y), int16_t(w.z + t.z), 0};
    };
    psx_svector old_edge[3] = {world(edge[0]), world(edge[1]), world(edge[2])};
    uint8_t old_mid[3], old_out[3];
    for (int32_t k = 0; k < 3; k++)
        old_mid[k] = colour[0][k], old_out[k] = colour[2][k];
    fx_band_begin();
    const int32_t n = d.segments, half = n / 2 > 0 ? n / 2 : 1;
    for (int32_t i = 0; i < n; i++) {
        // The edges are turned in place, so each pass adds one more segment_angle to the last.
        // Keeping the previous edges and colours makes neighbouring segments meet without a gap.
        for (psx_svector &e : edge) {
            psx_svector r;
            psx_apply_matrix_sv(&segment, &e, &r);
            e = r;
        }
        const psx_svector new_edge[3] = {world(edge[0]), world(edge[1]), world(edge[2])};
        // The share of the second colour peaks in the middle of the ribbon: for n = 4 it runs
        // 2048, 4096, 4096, 2048.
        const int32_t k = i < n / 2 ? (i + 1) * 4096 / half : (n - i) * 4096 / half;
        uint8_t mid[3], out[3];
        blend(colour[0], colour[1], k, mid);
        blend(colour[2], colour[3], k, out);
        const uint32_t lower_rgb[4] = {fx_band_rgb(mid), fx_band_rgb(out), fx_band_rgb(old_mid),
                                       fx_band_rgb(old_out)};
        const psx_svector lower[4] = {new_edge[0], new_edge[2], old_edge[0], old_edge[2]};
        const psx_svector upper[4] = {new_edge[0], new_edge[1], old_edge[0], old_edge[1]};
        fx_band_quad(lower, lower_rgb);
        fx_band_quad(upper, lower_rgb);
        for (int32_t j = 0; j < 3; j++) {
            old_edge[j] = new_edge[j];
            old_mid[j] = mid[j], old_out[j] = out[j];
        }
    }
    if (fx_paused()) return;
    // The ribbon first grows from a fixed start, then circles at full length. The first row goes
    // from 2 to 12 segments in ten frames and only then moves. In every row step equals
    // segment_angle, so it advances by exactly one segment a frame.
    if (d.segments >= row.most) d.angle = int16_t(d.angle + row.step);
    const int32_t next = d.segments + row.segment_step;
    d.segments = int16_t(next < 2 ? 2 : next > row.most ? row.most : next);
    s.word1++;
}

void fx_klomet_multi(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int32_t c = s.word1;
    if (c <= 3)
        for (int16_t r = 0; r < 18; r++)
            if (RIBBONS[r].trigger == c)
                if (ribbon_data *rb = fx_add<ribbon_data>(fx_klomet_ribbon))
                    *rb = {r, RIBBONS[r].angle, RIBBONS[r].segments};
    if (c == 20) {
        if (main_data *m = fx_add<main_data>(fx_klomet_main)) *m = {d.point, d.radius, 1};
        play_effect_sound('(', pan_of_targets(klomet_mask), SINGLE_SOUND);
    }
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    stage_fade_level = int16_t(c <= 9 ? 204 * c : 2048);
    // By now the shell task is running and writes the same 2048 until its own frame 23, so the
    // stage level does not jump when this task stops.
    if (c >= 49) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// ---- the start

void fill_rising(const klomet_shell_view &v) {
    for (int32_t i = 0; i < v.triangle_count && i < PIECES; i++) {
        int16_t *p = klomet_pieces[i].word;
        psx_svector c[3];
        triangle_corners(v, i, c, nullptr);
        // The table keeps the last cast's values. A P_FREE left at 10, for example, would hide the
        // piece from the start.
        for (int16_t &w : klomet_pieces[i].word)
            w = 0;
        p[P_CX] = int16_t((c[0].x + c[1].x + c[2].x) / 3);
        p[P_CY] = int16_t((c[0].y + c[1].y + c[2].y) / 3);
        p[P_CZ] = int16_t((c[0].z + c[1].z + c[2].z) / 3);
        const int32_t h = p[P_CY] + 2200;
        // The delay grows with the square of the distance below y = -2200, so the top goes first:
        // y = -1100 gives 1210000 / 484000 = 2, and y = 0 gives 10.
        p[P_DELAY] = int16_t(h * h / (4840000 / 10));
        const int32_t r = host_rand();
        // One random draw serves both spins: bits 0 to 2 size x and bits 3 to 5 size z, up to 84 a
        // frame either way, and zero is possible.
        p[P_SPIN_X] = int16_t((r & 0x800 ? 12 : -12) * (r & 7));
        p[P_SPIN_Z] = int16_t((r & 0x204080 ? 12 : -12) * ((r / 8) & 7));
        // Later pieces rise faster: delay 2 gives 28 to 70 units a frame, delay 10 gives 44 to
        // 110. Negative y is up.
        p[P_RISE] = int16_t(-(p[P_DELAY] + 12) * ((host_rand() & 3) + 2));
    }
}

void fill_burst(const klomet_shell_view &v) {
    for (int32_t i = 0; i < v.triangle_count && i < PIECES; i++) {
        int16_t *p = klomet_pieces[i].word;
        psx_svector c[3];
        triangle_corners(v, i, c, nullptr);
        const psx_vector bc = {c[1].x - c[2].x, c[1].y - c[2].y, c[1].z - c[2].z};
        const psx_vector ab = {c[0].x - c[1].x, c[0].y - c[1].y, c[0].z - c[1].z};
        psx_vector cross, n;
        psx_outer_product12(&bc, &ab, &cross);
        psx_vector_normal(&cross, &n);
        // The normal becomes the flight direction, and its sign depends on the triangle's index,
        // so the order of triangles in the shell bytes matters.
        if (i < 128) n = {-n.x, -n.y, -n.z};
        for (int16_t &w : klomet_pieces[i].word)
            w = 0;
        // Speed is 280 to 399 and deceleration 9 to 20 along the same axis. Even 280 against 20
        // takes 14 frames to come to rest, the age at which the burst has faded to black.
        const int32_t speed = host_rand() % 120 + 280;
        const int32_t decel = host_rand() % 12 + 9;
        const int32_t axis[3] = {n.x, n.y, n.z};
        for (int32_t a = 0; a < 3; a++) {
            p[B_SPEED + a] = int16_t(axis[a] * speed / 4096);
            p[B_DECEL + a] = int16_t(axis[a] * decel / 4096);
        }
    }
}

void fx_klomet_setup(int32_t) {
    fx_end(fx_running_slot());
    const int32_t first = fx_first_target(klomet_mask);
    klomet_shell_view v{};
    // When this is 0 the pieces are left unfilled, which does no harm because both shell tasks
    // make the same check before reading them.
    const int32_t whole = klomet_shell(&v);
    if (count_targets(klomet_mask) == 1) {
        main_data m{};
        actor_joint_position(first, fx_world.actor_joint(first, 0), &m.point);
        const int32_t r = fx_world.actor_size(first) + 256;
        m.radius = int16_t(r > MAX_RADIUS ? MAX_RADIUS : r);
        m.kind = 0;
        if (main_data *t = fx_add<main_data>(fx_klomet_main)) *t = m;
        if (whole) fill_rising(v);
        play_effect_sound(' ', pan_of_targets(klomet_mask), SINGLE_SOUND);
    } else {
        main_data m{};
        targets_centre(klomet_mask, &m.point);
        m.point.y = GROUP_HEIGHT;
        m.radius = GROUP_RADIUS;
        // The ribbons read their x and z from this global, so it has to be set before their tasks
        // run.
        klomet_centre = m.point;
        if (main_data *t = fx_add<main_data>(fx_klomet_multi)) *t = m;
        if (whole) fill_burst(v);
        play_effect_sound(' ', pan_of_targets(klomet_mask), GROUP_SOUND);
    }
}

} // namespace

// The bytes hold a 32-bit vertex size, the vertices at 8 bytes each, a 12-byte header whose third
// word is the triangle count, and the 20-byte triangles. With 100 vertices the count is at byte
// 812 and the triangles start at 816. Returns 0 and leaves out untouched if either part would
// overrun the array; on success the view points into that array, so there is nothing to free.
int32_t klomet_shell(klomet_shell_view *out) {
    const uint8_t *b = KLOMET_SHELL_BYTES;
    const size_t size = sizeof KLOMET_SHELL_BYTES;
    const uint32_t vertex_bytes = le32(b);
    if (vertex_bytes % 8 || 4 + vertex_bytes + 12 > size) return 0;
    const uint32_t count = le32(b + 4 + vertex_bytes + 8);
    if (4 + vertex_bytes + 12 + 20 * size_t(count) > size) return 0;
    *out = {int32_t(vertex_bytes / 8), int32_t(count), b + 4, b + 4 + vertex_bytes + 12};
    return 1;
}

void load_fx_klomet(void) {
    fx_load_module(&klomet_set, "magic/klomet");
}

void begin_fx_klomet(uint16_t targets) {
    fx_begin_draw_list();
    fx_add_task(fx_klomet_setup);
    // The setup task reads the mask when it runs, not when it is added, so the mask must be in
    // place before the tasks next run.
    klomet_mask = targets;
}

int32_t start_fx_klomet(uint16_t targets, int32_t) {
    load_fx_klomet();
    if (fx_has_targets(targets)) begin_fx_klomet(targets);
    return 0;
}
