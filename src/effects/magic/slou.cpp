// One task carries the face for all targets: 30 frames of flight from a point beside the
// camera (on the screen's side away from the targets) to 1000 above their centre while the
// face morphs from its rest shape into its dial, 15 frames turning face-on, then the hits
// and 15 frames of tumbling, stretching, growing and fading. The hand turns a sixteenth of
// a turn a frame throughout.
#include "effects/magic/slou.h"

#include <cmath>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "edge/polygon_model.h"
#include "effects/magic/bio_kit.h"
#include "graphics/render.h"
#include "polygon/rsd.h"

render_object *slou_set;
int32_t slou_weight_a, slou_weight_b;

namespace {

constexpr int32_t SLOU_SOUND = 65;
constexpr int32_t ROW_FACE = 0, ROW_FACE_LATE = 1, ROW_HAND = 2, ROW_HAND_LATE = 3;
constexpr int16_t FLIGHT = 30, TURNED = 45, LIFE = 60;
constexpr int32_t DIAL_RADIUS = 500, DIAL_DEPTH = 104;
constexpr int32_t HAND_TURN = 256;

// The clock's slot: position and step a frame (words 2-4 and 6-8).
struct slou_clock_data {
    int16_t position[3];
    int16_t word5;
    int16_t step[3];
};

int16_t slou_mask;
psx_svector slou_centre;
psx_matrix slou_matrix;
psx_svector slou_spin;

effect_model_draw face_model = {nullptr, 0x88, 0, 0, 0x20, 0};
effect_model_draw hand_model = {nullptr, 0x88, 0, 0, 0x20, 0};

// ---- the face's key shapes

psx_svector shapes[2][SLOU_VERTICES];
int32_t shapes_built;

// A lens of layers: the widest in the middle, each a ring of points about the z axis, the
// back's and front's middles first and last. Shape B stretches x most on the middle row.
void build_shapes(void) {
    psx_svector *a = shapes[0], *b = shapes[1];
    a[0] = {0, 0, int16_t(-DIAL_DEPTH), 0};
    a[SLOU_VERTICES - 1] = {0, 0, int16_t(DIAL_DEPTH), 0};
    for (int32_t l = 0; l < SLOU_LAYERS; l++) {
        const double off = (l - (SLOU_LAYERS - 1) / 2.0) / 8.6;
        const double r = DIAL_RADIUS * std::sqrt(1.0 - off * off);
        const int16_t z = int16_t(-DIAL_DEPTH + 13 * l);
        for (int32_t j = 0; j < SLOU_SEGMENTS; j++) {
            const double t = 2.0 * M_PI * j / SLOU_SEGMENTS;
            // Truncated toward the axis: no point lies past the dial's radius.
            a[1 + l * SLOU_SEGMENTS + j] = {int16_t(r * std::cos(t)), int16_t(r * std::sin(t)), z,
                                            0};
        }
    }
    for (int32_t i = 0; i < SLOU_VERTICES; i++) {
        const double y = a[i].y / double(DIAL_RADIUS);
        b[i] = a[i];
        b[i].x = int16_t(std::lround(a[i].x * (2.042 - 0.762 * y * y)));
    }
    shapes_built = 1;
}

void morph(int32_t row) {
    rsd_resource *model = render_object_get_model(row, slou_set);
    if (model) bio_patch_model(model, SLOU_VERTICES, slou_morph_vertex);
}

psx_vector column(const psx_matrix &m, int32_t c) {
    return {m.m[0][c], m.m[1][c], m.m[2][c]};
}

void set_column(psx_matrix &m, int32_t c, const psx_vector &v) {
    m.m[0][c] = int16_t(v.x);
    m.m[1][c] = int16_t(v.y);
    m.m[2][c] = int16_t(v.z);
}

psx_vector normalised(psx_vector v) {
    psx_vector out;
    psx_vector_normal(&v, &out);
    return out;
}

// Swings the face's x axis onto the screen's horizontal over frames 30-44 and holds it
// there afterwards, its y axis kept in the screen's y-z plane.
void turn_face_on(psx_matrix &m, int32_t t) {
    psx_vector c0 = column(m, 0), c1 = column(m, 1);
    if (t < TURNED) {
        const int32_t j = t - FLIGHT, rest = 15 - j;
        c0 = normalised({(4096 * j + c0.x * rest) / 15, c0.y * rest / 15, c0.z * rest / 15});
        c1 = normalised({c1.x * rest / 15, c1.y, c1.z});
    } else {
        c0 = {4096, 0, 0};
        c1 = normalised({0, c1.y, c1.z});
    }
    psx_vector c2;
    psx_outer_product12(&c0, &c1, &c2);
    c2 = normalised(c2);
    set_column(m, 0, c0);
    set_column(m, 1, c1);
    set_column(m, 2, c2);
}

void draw_part(effect_model_draw &record, int32_t row, uint32_t mirror, int32_t fade) {
    record.model = render_object_get_model(row, slou_set);
    record.mirror = mirror;
    record.fade = int16_t(fade);
    draw_effect_model(&record, nullptr, 12, nullptr);
}

void fx_slou_clock(int32_t) {
    task_slot &s = fx_running_slot();
    slou_clock_data &d = slot_data<slou_clock_data>(s);
    const int32_t t = s.word1;
    if (t >= LIFE) {
        fx_end(s);
        return;
    }
    const bool paused = fx_paused();
    int32_t fade = 0, scale = 4096;
    uint32_t mirror = 0x80;
    int32_t face_row = ROW_FACE, hand_row = ROW_HAND;
    if (t < FLIGHT) {
        if (!paused) {
            slou_weight_a = t + 1;
            for (int32_t i = 0; i < 3; i++)
                d.position[i] = int16_t(d.position[i] + d.step[i]);
        }
    } else if (t >= TURNED) {
        const int32_t k = t - TURNED;
        if (!paused) {
            if (k == 0) {
                for (int16_t a = 0; a < 10; a++)
                    if (slou_mask & (1 << a)) queue_hit_event(a);
                slou_spin = {0, 0, 0, 0};
            }
            slou_weight_b = k + 1;
            slou_spin.x = int16_t(slou_spin.x + 260);
            slou_spin.y = int16_t(slou_spin.y + 135);
        }
        fade = 4096 * k / 15;
        mirror = 0x88;
        scale = 4096 + 12288 * k / 15;
        face_row = ROW_FACE_LATE;
        hand_row = ROW_HAND_LATE;
    }
    for (int32_t i = 0; i < 3; i++)
        slou_matrix.t[i] = d.position[i];
    psx_matrix m;
    psx_comp_matrix(fx_camera(), &slou_matrix, &m);
    if (t >= FLIGHT) turn_face_on(m, t);
    if (t >= TURNED) {
        psx_matrix spin;
        psx_identity_matrix(&spin);
        psx_rot_matrix_yxz(&slou_spin, &spin);
        psx_mul_matrix(&m, &spin);
    }
    const psx_vector sv = {scale, scale, scale};
    psx_scale_matrix(&m, &sv);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_set_far_color(0, 0, 0);
    morph(face_row);
    draw_part(face_model, face_row, mirror, fade);

    psx_matrix hand, turned;
    psx_identity_matrix(&hand);
    const psx_svector angles = {0, 0, int16_t(-HAND_TURN * t), 0};
    psx_rot_matrix_yxz(&angles, &hand);
    hand.t[0] = hand.t[1] = hand.t[2] = 0;
    psx_comp_matrix(&m, &hand, &turned);
    psx_set_rot_matrix(&turned);
    psx_set_trans_matrix(&turned);
    psx_set_far_color(0, 0, 0);
    draw_part(hand_model, hand_row, mirror, fade);
    if (paused) return;
    s.word1++;
}

void begin_fx_slou(uint16_t targets, int32_t) {
    slou_weight_a = slou_weight_b = 0;
    morph(ROW_FACE);
    slou_mask = int16_t(targets);
    targets_centre(targets, &slou_centre);
    if (slou_clock_data *d = fx_add<slou_clock_data>(fx_slou_clock)) {
        // The side is taken under the camera: whatever matrix the last draw left current
        // says nothing of where the targets are on the screen.
        const psx_matrix *view = fx_camera();
        psx_set_rot_matrix(view);
        psx_set_trans_matrix(view);
        psx_vector seen;
        int32_t flag = 0;
        psx_rot_trans(&slou_centre, &seen, &flag);
        const int32_t sx = seen.x < 0 ? 2000 : -2000, sy = seen.y < 0 ? 1000 : -1000;
        const psx_svector offset = {int16_t(sx - view->t[0]), int16_t(sy - view->t[1]),
                                    int16_t(-view->t[2]), 0};
        psx_matrix back;
        psx_transpose_matrix(view, &back);
        psx_svector start;
        psx_apply_matrix_sv(&back, &offset, &start);
        d->position[0] = start.x;
        d->position[1] = start.y;
        d->position[2] = start.z;
        d->step[0] = int16_t((slou_centre.x - start.x) / 30);
        d->step[1] = int16_t((slou_centre.y - 1000 - start.y) / 30);
        d->step[2] = int16_t((slou_centre.z - start.z) / 30);
        const psx_svector step = {d->step[0], d->step[1], d->step[2], 0};
        look_matrix(&step, &slou_matrix);
    }
    play_effect_sound(32, pan_of_targets(targets), SLOU_SOUND);
}

} // namespace

const psx_svector *slou_shape(int32_t which) {
    if (which < 0 || which > 1) return nullptr;
    if (!shapes_built) build_shapes();
    return shapes[which];
}

void slou_morph_vertex(int32_t source, polygon_vector *rest, host_d3d_lvertex *vertex) {
    if (!rest || !vertex || source < 0 || source >= SLOU_VERTICES) return;
    const psx_svector &a = slou_shape(0)[source], &b = slou_shape(1)[source];
    const float wa = float(slou_weight_a) / 30.0f, wb = float(slou_weight_b) / 15.0f;
    vertex->x = rest->x + (float(a.x) - rest->x) * wa + (float(b.x) - vertex->x) * wb;
    vertex->y = rest->y + (float(a.y) - rest->y) * wa + (float(b.y) - vertex->y) * wb;
    vertex->z = rest->z + (float(a.z) - rest->z) * wa + (float(b.z) - vertex->z) * wb;
}

void load_fx_slou(void) {
    fx_load_module(&slou_set, "MAGIC/SLOU");
}

int32_t start_fx_slou(uint16_t targets, int32_t actor) {
    load_fx_slou();
    begin_fx_slou(targets, actor);
    return 0;
}
