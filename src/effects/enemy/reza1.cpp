// The glow stands at the beam's start (the attacker's joint slot 9) and the laser's sound is
// panned by that point. The quad's corners lie on either side of the beam's line at each
// end.
#include "effects/enemy/reza1.h"

#include <cstdint>
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

render_object *reza1_handle;

namespace {

constexpr int32_t SOUND = 58, START_JOINT = 9;
constexpr int16_t BEAM_FRAME = 3, HIT_FRAME = 7, PIECE_LIFE = 8;
constexpr int32_t ROW_GLOW = 0, ROW_HIT = 1, ROW_BEAM = 2;

void *reza1_cursor;
effect_sprite_draw glow_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw hit_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

using main_data = blast_timeline;
struct beam_data {
    psx_svector start; // words 2-5
    psx_svector end;   // words 6-9
};
struct spot_data {
    psx_svector position; // words 2-5
};

// Projects both world ends through the camera, widens the line between them into a quad with
// reza1_corners and sends it as one textured primitive. The ends are kept in world space, so the
// quad is worked out afresh each frame and follows the camera.
void fx_reza1_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const beam_data &d = slot_data<beam_data>(s);
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    int16_t a[2] = {0, 0}, b[2] = {0, 0};
    int32_t p = 0, flag = 0;
    const int32_t depth_a = psx_rot_trans_pers_float(&d.start, a, &p, &flag);
    // These give the values of the latest projection, so they must be read before d.end is
    // projected.
    const float za = psx_get_last_z(), wa = psx_get_last_w();
    const int32_t depth_b = psx_rot_trans_pers_float(&d.end, b, &p, &flag);
    const float zb = psx_get_last_z(), wb = psx_get_last_w();
    const int32_t depth = (depth_a + depth_b) / 2;
    int16_t x[4], y[4];
    if (depth > 0 && reza1_corners(a, b, psx_get_geom_screen(), depth, x, y)) {
        uint8_t *q = psx_get_prim_buffer();
        std::memset(q, 0, 40);
        q[3] = 9;
        q[4] = q[5] = q[6] = 128;
        q[7] = 0x2e;
        // Each frame shows the next strip of 32 texture rows: frame 0 uses rows 0 to 31 and frame
        // 7 rows 224 to 255. A PIECE_LIFE above 8 would run past what a byte coordinate holds.
        const int32_t v0 = 32 * s.word1, v1 = v0 + 31;
        const uint8_t u[4] = {0, 0, 255, 255},
                      v[4] = {uint8_t(v0), uint8_t(v1), uint8_t(v0), uint8_t(v1)};
        // A vertex takes eight bytes, starting at offset 8: x, y, then u and v. The spare bytes
        // behind the first two vertices, at 14 and 22, are filled after the loop.
        for (int32_t k = 0; k < 4; k++) {
            put_le16(q + 8 + 8 * k, uint16_t(x[k]));
            put_le16(q + 10 + 8 * k, uint16_t(y[k]));
            q[12 + 8 * k] = u[k];
            q[13 + 8 * k] = v[k];
        }
        put_le16(q + 14, 0x7808);
        q[22] = 46;
        psx_bind_texture(11, 1, render_object_get_batch(ROW_BEAM, reza1_handle));
        // The depth of end a goes with corners 0 and 1 and that of end b with 2 and 3, the order
        // in which reza1_corners fills them.
        psx_set_2d_quad(za, wa, za, wa, zb, wb, zb, wb);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(q));
    }
    fx_draw_advance(s, PIECE_LIFE);
}

void draw_spot(effect_sprite_draw &record, int32_t row, int32_t frame) {
    task_slot &s = fx_running_slot();
    const spot_data &d = slot_data<spot_data>(s);
    effect_matrix_at(&d.position, 4096, -200);
    limit_draw_sprite(&record, reza1_handle, row, frame, &reza1_cursor);
    fx_draw_advance(s, PIECE_LIFE);
}

void fx_reza1_glow(int32_t) {
    draw_spot(glow_sprite, ROW_GLOW, fx_running_slot().word1 % 3);
}

void fx_reza1_hit(int32_t) {
    draw_spot(hit_sprite, ROW_HIT, fx_running_slot().word1);
}

void fx_reza1_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == BEAM_FRAME) {
        // Both joints are read once and copied, so the beam keeps its line even if the actors
        // move. The hit flash reads the target's joint again at frame 7.
        const psx_svector start = skill_joint(d.actor, START_JOINT), end = skill_joint(d.target);
        if (beam_data *p = fx_add<beam_data>(fx_reza1_beam)) {
            p->start = start;
            p->end = end;
        }
        if (spot_data *p = fx_add<spot_data>(fx_reza1_glow)) p->position = start;
        play_effect_sound(' ', pan_of_point(&start), SOUND);
    }
    if (f == HIT_FRAME) {
        if (spot_data *p = fx_add<spot_data>(fx_reza1_hit)) p->position = skill_joint(d.target);
        queue_hit_event(d.target);
        // The beam and the glow added at frame 3 are tasks of their own and play on after this one
        // ends.
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_reza1_target(int16_t target, int16_t actor) {
    blast_add_timeline(fx_reza1_main, target, actor);
}

} // namespace

// Takes the beam's direction as a unit of 4096, turns it a quarter round and scales it by h /
// depth / 64. With a = (0, 0), b = (100, 0) and h = depth = 512, wx is 0 and wy is -64, giving (0,
// -64), (0, 64), (100, -64), (100, 64); at depth 1024 the offset halves to 32.
int32_t reza1_corners(const int16_t *a, const int16_t *b, int32_t h, int32_t depth, int16_t *x,
                      int16_t *y) {
    const int32_t dx = b[0] - a[0], dy = b[1] - a[1];
    const int32_t length = psx_sqrt(dx * dx + dy * dy);
    // Both are divisors below. On 0 the corner arrays are left unwritten, so a caller must test
    // the result before reading them.
    if (length <= 0 || depth <= 0) return 0;
    // Across the beam: (d.y, -d.x) of the unit direction, scaled by distance.
    const int32_t wx = dy * 4096 / length * h / depth / 64;
    const int32_t wy = -dx * 4096 / length * h / depth / 64;
    x[0] = int16_t(a[0] + wx), y[0] = int16_t(a[1] + wy);
    x[1] = int16_t(a[0] - wx), y[1] = int16_t(a[1] - wy);
    x[2] = int16_t(b[0] + wx), y[2] = int16_t(b[1] + wy);
    x[3] = int16_t(b[0] - wx), y[3] = int16_t(b[1] - wy);
    return 1;
}

void load_fx_reza1(void) {
    fx_load_module(&reza1_handle, "SPECIAL/REZA1");
}

int32_t start_fx_reza1(uint16_t targets, int32_t actor) {
    load_fx_reza1();
    if (!fx_has_targets(targets)) return 0;
    limit_for_each_target(targets, int16_t(actor), 1, fx_reza1_target);
    return 0;
}
