// Every target at once: an orb at its hit joint that grows in over ten frames, breathes and
// steps through its sixteen key shapes, four fume sheets two frames apart, a bubble from
// the ground every frame for thirty frames, all sized by the target's scale; the hit at 30.
#include "effects/magic/bio3.h"

#include <algorithm>
#include <cmath>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/bio_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *bio3_set;
int32_t bio3_key_index;

namespace {

constexpr int32_t BIO3_SOUND = 90;
constexpr int32_t ROW_ORB = 0, ROW_BUBBLE = 1;
constexpr int32_t BUBBLE_FADE = 10;
constexpr int16_t HIT_FRAME = 30;
constexpr int16_t BUBBLE_FRAMES = 30;
constexpr int32_t ORB_LIFE = 40;
constexpr int32_t BALL_RADIUS = 662;
// Added to the ball's radius where a vertex points straight at the bulge: 662 + 941 = 1603.
constexpr int32_t BULGE = 1603 - BALL_RADIUS;

struct bio3_target_data {
    int16_t target, word3;
    psx_svector point;
    int16_t scale;
};

effect_sprite_draw bubble_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw orb_model = {nullptr, 0, 0, 128, 0, 0};
psx_matrix orb_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
bio_sheet_set bio3_sheets;
void *bio3_cursor;

// ---- the orb's key shapes

psx_svector shapes[BIO3_SHAPES][BIO3_VERTICES];
int32_t shapes_built;

// The unit direction of source vertex i: the poles, then ring r (from the top) point j.
void direction_of(int32_t i, double *out) {
    if (i == 0 || i == BIO3_VERTICES - 1) {
        out[0] = out[2] = 0.0;
        // Negative y is up, so source 0 is the top pole.
        out[1] = i == 0 ? -1.0 : 1.0;
        return;
    }
    // Example: source 20 gives r 1 and j 1, so polar is 2/19 of half a turn and a is 20 degrees. r
    // + 1 runs from 1 to 18 out of 19, so no ring collapses onto a pole.
    const int32_t r = (i - 1) / BIO3_SEGMENTS, j = (i - 1) % BIO3_SEGMENTS;
    const double polar = M_PI * (r + 1) / (BIO3_RINGS + 1), a = 2.0 * M_PI * j / BIO3_SEGMENTS;
    out[0] = std::sin(polar) * std::cos(a);
    out[1] = -std::cos(polar);
    out[2] = std::sin(polar) * std::sin(a);
}

// Shape k >= 1 bulges toward its own side, spread over the ball in a spiral.
void build_shapes(void) {
    for (int32_t k = 0; k < BIO3_SHAPES; k++) {
        double side[3] = {0, 0, 0};
        // Shape 0 keeps a zero side, which makes toward 0 for its vertices and leaves the plain
        // ball.
        if (k > 0) {
            // y steps evenly from 0.933 at k 1 through 0 at k 8 to -0.933 at k 15. It never
            // reaches 1 or -1, so the root below stays above zero and side is a unit vector.
            const double y = 1.0 - 2.0 * (k - 0.5) / (BIO3_SHAPES - 1);
            const double across = std::sqrt(1.0 - y * y), a = 2.39996323 * k;
            side[0] = across * std::cos(a);
            side[1] = y;
            side[2] = across * std::sin(a);
        }
        for (int32_t i = 0; i < BIO3_VERTICES; i++) {
            double d[3];
            direction_of(i, d);
            // Cosine of the angle between vertex and bulge. The floor at 0 keeps the far half
            // round, where a negative cube would dent it; cubing narrows the bulge, so 60 degrees
            // off gives 662 + 941 * 0.125, about 780.
            const double toward = std::max(0.0, d[0] * side[0] + d[1] * side[1] + d[2] * side[2]);
            const double r = BALL_RADIUS + BULGE * toward * toward * toward;
            shapes[k][i] = {int16_t(std::lround(r * d[0])), int16_t(std::lround(r * d[1])),
                            int16_t(std::lround(r * d[2])), 0};
        }
    }
    shapes_built = 1;
}

// Writes the shape chosen by bio3_key_index into the loaded model, so the index must be set first.
void patch_orb(void) {
    bio_patch_model(render_object_get_model(ROW_ORB, bio3_set), BIO3_VERTICES,
                    fx_bio3_patch_vertex);
}

// ---- tasks

void fx_bio3_bubble(int32_t) {
    bio_bubble_run({&bio3_set, ROW_BUBBLE, &bubble_sprite, &bio3_cursor}, BUBBLE_FADE);
}

void fx_bio3_fume(int32_t) {
    // Sways between 4096 and 5120, shrinks over frames 25 to 34, and is multiplied by the target's
    // scale.
    bio_fume_run({&bio3_sheets, &bio3_set, 4608, 512, 25, 10, 1}, &bio3_cursor);
}

void fx_bio3_orb(int32_t) {
    task_slot &s = fx_running_slot();
    const bio_piece_data &d = slot_data<bio_piece_data>(s);
    const int32_t t = s.word1;
    if (t >= ORB_LIFE) {
        fx_end(s);
        return;
    }
    // Breathes between 3584 and 3840; 273 a frame out of 4096 to a turn makes a cycle of about 15
    // frames.
    const int32_t base = 3712 + (psx_rsin(273 * t) * 256 >> 13);
    // 4.12 envelope: 0 at frame 0, 2048 at 5, full from 10 to 29, then down, with 2048 again at 35
    // and 410 at 39.
    const int32_t e = t < 10 ? 4096 * t / 10 : t < 30 ? 4096 : 4096 - 4096 * (t - 30) / 10;
    const int32_t size = std::min(((base * e) >> 12) * d.scale >> 12, 32767);
    // The orbs share one model, so a running orb patches its own shape just before drawing; a
    // paused frame draws what was patched last.
    if (!fx_paused()) {
        bio3_key_index = t % BIO3_SHAPES;
        patch_orb();
    }
    orb_matrix.t[0] = d.point.x;
    orb_matrix.t[1] = d.point.y;
    orb_matrix.t[2] = d.point.z;
    psx_matrix work;
    psx_comp_matrix(fx_camera(), &orb_matrix, &work);
    const psx_vector v = {size, size, size};
    psx_scale_matrix(&work, &v);
    psx_set_rot_matrix(&work);
    psx_set_trans_matrix(&work);
    orb_model.model = render_object_get_model(ROW_ORB, bio3_set);
    bio3_cursor = draw_effect_model(&orb_model, nullptr, 12, bio3_cursor);
    if (fx_paused()) return;
    s.word1++;
}

void fx_bio3_bubbles(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const bio_piece_data &d = slot_data<bio_piece_data>(s);
    // Offsets grow with the target: a draw of 500 at scale 8192 becomes 1000.
    const int32_t dx = (host_rand() % 2000 - 1000) * d.scale >> 12;
    const int32_t dz = (host_rand() % 2000 - 1000) * d.scale >> 12;
    // The cap matters because bio_add_piece narrows to 16 bits: 6655 at a scale of 32767 would
    // give 53238.
    const int32_t scale = std::min((host_rand() % 2560 + 4096) * d.scale >> 12, 32767);
    bio_add_piece(fx_bio3_bubble, d.point.x + dx, 0, d.point.z + dz, scale, host_rand() % 140 + 10);
    if (++s.word1 >= BUBBLE_FRAMES) fx_end(s);
}

void fx_bio3_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const bio3_target_data &d = slot_data<bio3_target_data>(s);
    const int32_t t = s.word1;
    if (t == 0) bio_add_piece(fx_bio3_orb, d.point.x, d.point.y, d.point.z, d.scale, 0);
    if (t % 2 == 0 && t <= 6) {
        psx_svector p = d.point;
        p.x = int16_t(p.x + host_rand() % 2048 - 1024);
        p.y = int16_t(p.y + host_rand() % 2048 - 1024);
        p.z = int16_t(p.z + host_rand() % 2048 - 1024);
        bio_add_fume(fx_bio3_fume, t / 2, p, d.scale);
    }
    if (t == 0) bio_add_piece(fx_bio3_bubbles, d.point.x, d.point.y, d.point.z, d.scale, 0);
    if (t == HIT_FRAME) {
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_bio3_on_target(int16_t target, int16_t) {
    if (bio3_target_data *d = fx_add<bio3_target_data>(fx_bio3_main)) {
        d->target = target;
        actor_joint_position(target, fx_world.actor_joint(target, 0), &d->point);
        d->scale = int16_t(std::min(actor_scale(target), 32767));
    }
}

void begin_fx_bio3(uint16_t targets, int32_t actor) {
    for_each_target_timed(targets, int16_t(actor), 0, fx_bio3_on_target);
    fx_opening_sound(targets, BIO3_SOUND);
}

} // namespace

const psx_svector *bio3_shape(int32_t k) {
    if (k < 0 || k >= BIO3_SHAPES) return nullptr;
    // The table is built on the first request and kept; the pointer handed out is to static
    // storage and stays valid.
    if (!shapes_built) build_shapes();
    return shapes[k];
}

void fx_bio3_patch_vertex(int32_t source, polygon_vector *, host_d3d_lvertex *vertex) {
    const psx_svector *shape = bio3_shape(bio3_key_index);
    if (!shape || !vertex || source < 0 || source >= BIO3_VERTICES) return;
    bio_put_vertex(shape[source], vertex);
}

void load_fx_bio3(void) {
    fx_load_module(&bio3_set, "MAGIC/BIO3");
}

int32_t start_fx_bio3(uint16_t targets, int32_t actor) {
    load_fx_bio3();
    // Order matters: the set has to be loaded and the index reset before the patch reads both.
    // This runs even when the target mask is empty.
    bio3_key_index = 0;
    patch_orb();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_bio3(targets, actor);
    return 0;
}
