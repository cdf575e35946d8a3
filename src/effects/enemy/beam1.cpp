// One 40-frame timeline for both entries; the source and target are taken again every
// frame, so the beam follows the actors as they move.
#include "effects/enemy/beam1.h"

#include <climits>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Fires a beam from one actor at the first target of the mask and strikes it from a single
// timeline. The timeline refreshes the source and target points each frame and adds the energy,
// the beam, the bursts and the bubbles at fixed counts. Energy and beam read the shared points
// while they draw, so the timeline has to outlive them; bursts and bubbles take a position of
// their own when added. The two entries differ only in the variant, which picks the model rows and
// the burst's tint.
render_object *beam1_handle;
int16_t beam1_variant;
psx_svector beam1_source;
psx_svector beam1_target;

namespace {

constexpr int32_t ROW_BUBBLE = 0, ROW_BURST = 1, ROW_BEAM = 2, ROW_ENERGY = 4;
constexpr int32_t HIT_FRAME = 26, LAST_FRAME = 40;
constexpr uint32_t GLOW_FLAGS = 136;

uint16_t beam1_mask;
int32_t beam1_first;
int32_t beam1_actor;
psx_vector beam1_direction;

effect_model_draw model_draw = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw burst_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw bubble_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct piece {
    psx_svector position; // 2-4
    int16_t scale;        // 6: the energy's scale, the beam's width, the burst's scale
    int16_t shrink;       // 7
    int16_t pad[3];
    int16_t delay; // 10: the burst's delay
};

void refresh(void) {
    beam1_source = skill_joint(beam1_actor);
    beam1_target = skill_joint(beam1_first);
    // The spare fourth word carries the target's size plus 256, from which add_bubble takes its
    // radius. add_burst clears it in its own copy.
    beam1_target.pad = int16_t(fx_world.actor_size(beam1_first) + 256);
    const psx_vector d = {beam1_target.x - beam1_source.x, beam1_target.y - beam1_source.y,
                          beam1_target.z - beam1_source.z};
    psx_vector_normal(&d, &beam1_direction);
}

void draw_model(int32_t row, int32_t fade) {
    model_draw.model = render_object_get_model(row, beam1_handle);
    model_draw.mirror = GLOW_FLAGS;
    model_draw.fade = int16_t(fade);
    psx_set_far_color(0, 0, 0);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&model_draw, nullptr, 12, effect_cursor_cell));
}

void draw_sprite(effect_sprite_draw &d, int32_t row) {
    d.table = static_cast<spt_record *>(render_object_get_sprite(row, beam1_handle));
    d.page_batch = render_object_get_batch(row, beam1_handle);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&d, nullptr, 12, effect_cursor_cell));
}

void fx_beam1_energy(int32_t) {
    task_slot &s = fx_running_slot();
    piece &d = slot_data<piece>(s);
    const int32_t c = s.word1;
    effect_matrix_at(&beam1_source, d.scale, -d.scale / 8);
    // The fade comes in over counts 0-5 (4096 down to 686), stays at 0 for 6-10 and goes out to
    // 682 x 16 - 6820 = 4092 at count 16, the last one drawn.
    draw_model(ROW_ENERGY + beam1_variant, c < 6 ? 4096 - 682 * c : c < 10 ? 0 : 682 * c - 6820);
    if (fx_paused()) return;
    // The shrinking slows by a ninth a step: from 24576 with a step of 4915 the scale goes to
    // 19661, 15292, 11408, 7955, 4885 and 2156, then stays there.
    if (c < 6) {
        d.scale = int16_t(d.scale - d.shrink);
        d.shrink = int16_t(d.shrink - d.shrink / 9);
    }
    fx_draw_advance(s, 17);
}

void fx_beam1_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const piece &d = slot_data<piece>(s);
    const int32_t c = s.word1;
    psx_matrix m{}, work{};
    const psx_svector eye = skill_camera_eye();
    beam1_matrix(&beam1_source, &beam1_target, &eye, c, d.scale, &m);
    fx_local_current(&m, &work);
    // Full strength through count 4, then 682 more a frame up to 4092 at count 10, the last of the
    // beam's life.
    draw_model(ROW_BEAM + beam1_variant, c <= 3 ? 0 : (c - 4) * 682);
    fx_draw_advance(s, 11);
}

void fx_beam1_burst(int32_t) {
    task_slot &s = fx_running_slot();
    piece &d = slot_data<piece>(s);
    // Waits undrawn until the delay has run out. A pause stops the wait too, so the bursts keep
    // their spacing.
    if (d.delay > 0) {
        if (!fx_paused()) d.delay--;
        return;
    }
    const int32_t c = s.word1;
    burst_draw.frame = uint16_t(c);
    burst_draw.r = 128;
    burst_draw.g = beam1_variant ? 112 : 128;
    burst_draw.b = beam1_variant ? 32 : 128;
    effect_matrix_at(&d.position, d.scale, -d.scale / 8);
    draw_sprite(burst_draw, ROW_BURST);
    fx_draw_advance(s, 16);
}

void fx_beam1_bubble(int32_t) {
    fx_bubble_frame(fx_running_slot(), beam1_handle, ROW_BUBBLE, &bubble_draw);
}

// Clears the whole piece, so callers set only what they use; a beam sets just its scale.
piece *add(task_routine routine) {
    piece *p = fx_add<piece>(routine);
    if (p) *p = {};
    return p;
}

void add_burst(void) {
    psx_svector at = beam1_target;
    at.x = int16_t(at.x + 400 - host_rand() % 800);
    at.y = int16_t(at.y + 400 - host_rand() % 800);
    at.z = int16_t(at.z + 400 - host_rand() % 800);
    at.pad = 0;
    // Gives a scale from 3072 x 9280 / 4096 = 6960 to 12757. The delay of 0-5 frames spreads the
    // three bursts, which are all added on the same count.
    const int16_t scale = int16_t((host_rand() % 2560 + 3072) * 9280 >> 12);
    const int16_t delay = int16_t(host_rand() % 6);
    if (piece *p = add(fx_beam1_burst)) {
        p->position = at;
        p->scale = scale;
        p->delay = delay;
    }
}

void add_bubble(void) {
    const psx_svector &t = beam1_target;
    // One angle serves both the place on the circle and the sideways speed, so each bubble flies
    // straight out from the target. The vertical speed is negative, which is upward.
    const int32_t a = host_rand() % 4096;
    const int32_t r = t.pad / 2 + host_rand() % 100;
    fx_bubble b{};
    b.position.x = int16_t(t.x + (r * psx_rcos(a) >> 12));
    b.position.y = int16_t(t.y + host_rand() % 180 + 30);
    b.position.z = int16_t(t.z + (r * psx_rsin(a) >> 12));
    const int32_t f = host_rand() % 180 + 50;
    b.v[0] = int16_t(f * psx_rcos(a) >> 12);
    b.v[1] = int16_t(-20 - host_rand() % 60);
    b.v[2] = int16_t(f * psx_rsin(a) >> 12);
    b.scale = int16_t(1638 * (host_rand() % 2560 + 2048) >> 12);
    if (fx_bubble *p = fx_add<fx_bubble>(fx_beam1_bubble)) *p = b;
}

void fx_beam1_main(int32_t) {
    // Runs before the hold test, so pieces drawn during a hold still follow the actors.
    refresh();
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c == 1)
        if (piece *p = add(fx_beam1_energy)) p->scale = 24576, p->shrink = 24576 / 5;
    if (c == 6)
        if (piece *p = add(fx_beam1_beam)) p->scale = 1638;
    if (c == 7) play_effect_sound(' ', pan_of_point(&beam1_source), 577);
    if (c == 16) {
        for (int32_t i = 0; i < 3; i++)
            add_burst();
        play_effect_sound('!', pan_of_point(&beam1_target), 466, 466);
    }
    if (c >= 18 && c <= 21)
        for (int32_t i = 0; i < 10; i++)
            add_bubble();
    // Count 26 comes after the bursts of count 16 and the four rounds of ten bubbles at counts
    // 18-21.
    if (c == HIT_FRAME) queue_hit_event(int16_t(beam1_first));
    if (c >= LAST_FRAME) return fx_end(s);
    s.word1++;
}

void fx_beam1_start(int32_t) {
    fx_end(fx_running_slot());
    if (!fx_add_task(fx_beam1_main)) {
        // The hit rides on the timeline: without it the target is hit at once.
        queue_hit_event(int16_t(beam1_first));
        return;
    }
    refresh();
}

// Serves only the first target in the mask, and start calls it only with a mask that has one. If
// the starting task cannot be added, the hit is queued here, so the target is still struck.
void begin_fx_beam1(uint16_t mask, int32_t actor) {
    fx_begin_draw_list();
    beam1_mask = mask;
    beam1_first = fx_first_target(mask);
    beam1_actor = actor;
    if (!fx_add_task(fx_beam1_start)) queue_hit_event(int16_t(beam1_first));
}

int32_t start(uint16_t targets, int32_t actor, int16_t variant) {
    // Set before any task is added, since the pieces read it each time they draw.
    beam1_variant = variant;
    load_fx_beam1();
    if (fx_has_targets(targets)) begin_fx_beam1(targets, actor);
    return 0;
}

psx_vector unit(const psx_vector &v) {
    psx_vector out{};
    psx_vector_normal(&v, &out);
    return out;
}

} // namespace

void beam1_matrix(const psx_svector *s, const psx_svector *t, const psx_svector *eye, int32_t c,
                  int32_t width, psx_matrix *out) {
    const psx_vector st = {t->x - s->x, t->y - s->y, t->z - s->z};
    // Turn the model's long axis onto the horizontal heading, then up or down onto the beam.
    const psx_vector back = {-4096, 0, 0};
    const psx_vector h = unit({st.x, 0, st.z});
    psx_vector axis{};
    psx_matrix m1{}, m2{};
    // The angle call is an argument, so it has run and left the axis behind before the matrix is
    // built from it. The same holds for the second turn below.
    axis_angle_matrix(vector_angle(&back, &h, &axis), &m1, &axis);
    const int64_t q = int64_t(st.x) * st.x + int64_t(st.y) * st.y + int64_t(st.z) * st.z;
    const psx_vector d = unit(st);
    axis_angle_matrix(vector_angle(&h, &d, &axis), &m2, &axis);
    psx_mul_matrix2(&m2, &m1);
    // Roll about the beam so that its face looks at the eye: from the point of the beam
    // nearest the eye (the eye's distance along the beam's unit direction).
    const int32_t u = int32_t((int64_t(d.x) * (eye->x - s->x) + int64_t(d.y) * (eye->y - s->y) +
                               int64_t(d.z) * (eye->z - s->z)) >>
                              12);
    const psx_vector p = {s->x + int32_t(int64_t(u) * d.x >> 12),
                          s->y + int32_t(int64_t(u) * d.y >> 12),
                          s->z + int32_t(int64_t(u) * d.z >> 12)};
    const psx_vector w = unit({eye->x - p.x, eye->y - p.y, eye->z - p.z});
    const psx_vector face = {0, -4096, 0};
    int32_t r = vector_angle(&face, &w, &axis);
    psx_vector side{};
    psx_outer_product12(&d, &w, &side);
    // The angle alone does not tell which side of the beam the eye is on; the cross product does,
    // and decides the direction of the roll.
    if (side.y > 0) r = -r;
    const psx_svector roll = {int16_t(r), 0, 0, 0};
    psx_matrix m3{};
    psx_rot_matrix(&roll, &m3);
    // The roll is multiplied in on the model's side, about its own long axis, so it turns the face
    // without moving the beam off its line.
    psx_mul_matrix0(&m1, &m3, out);
    out->t[0] = s->x, out->t[1] = s->y, out->t[2] = s->z;
    // The model is 1525 long; it reaches the target in three frames.
    const int32_t root = q > INT32_MAX ? 46340 : psx_sqrt(int32_t(q));
    // 4096 is the model's own length, so a distance of 3050 gives 8192, twice the model. Counts 0,
    // 1 and 2 then take 0, 2730 and 5460 of it.
    int32_t l = (root << 12) / 1525;
    if (c < 3) l = l / 3 * c;
    const psx_vector scale = {l, width, width};
    psx_scale_matrix(out, &scale);
}

void fx_bubble_frame(task_slot &s, render_object *set, int32_t row, effect_sprite_draw *draw) {
    fx_bubble &d = slot_data<fx_bubble>(s);
    const int32_t c = s.word1;
    // Continuous at count 10 (338 - 210 = 128) and down to 2 at count 16. At count 17 it would go
    // negative and wrap to a bright value, so the life of 17 below must not grow without changing
    // this line.
    draw->r = draw->g = draw->b = uint8_t(c < 10 ? 128 : 338 - 21 * c);
    draw->table = static_cast<spt_record *>(render_object_get_sprite(row, set));
    draw->page_batch = render_object_get_batch(row, set);
    effect_matrix_at(&d.position, d.scale, -d.scale / 8);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(draw, nullptr, 12, effect_cursor_cell));
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.v[0]);
    d.position.y = int16_t(d.position.y + d.v[1]);
    d.position.z = int16_t(d.position.z + d.v[2]);
    // Sideways speed loses an eighth a frame while the rise gains one, so a bubble flies out,
    // slows and climbs ever faster: -20 becomes -22.
    d.v[0] = int16_t(d.v[0] - d.v[0] / 8);
    d.v[1] = int16_t(d.v[1] + d.v[1] / 8);
    d.v[2] = int16_t(d.v[2] - d.v[2] / 8);
    fx_draw_advance(s, 17);
}

void load_fx_beam1(void) {
    fx_load_module(&beam1_handle, "weapon/beam1");
}

int32_t start_fx_beam1_1(uint16_t targets, int32_t actor) {
    return start(targets, actor, 0);
}

int32_t start_fx_beam1_2(uint16_t targets, int32_t actor) {
    return start(targets, actor, 1);
}
