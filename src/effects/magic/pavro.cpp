// The erupting rock. One target: a rock sized to the target, eight beams; several: a larger
// rock at the targets' centre, twelve beams, floor cracks and a ring wave. The rock grows
// flat for twelve frames throwing up dust, rises, morphs into its spike and breaks.
#include "effects/magic/pavro.h"

#include <cmath>
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/frame/mesh.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Draws a rock that grows, rises, changes shape and breaks up, with beams around it.
// begin_fx_pavro clears the deltas, takes the draw cursor, loads the module and adds the setup
// task; setup picks the form, adds the spawner, fills the fragment table and puts the working mesh
// back to shape a. The spawner adds the beams and the rock, works out the deltas and, with several
// targets, adds cracks and a ring. The rock then rewrites the one shared mesh through the deltas,
// and on its break frame queues the hits and starts drawing fragments.
render_object *pavro_handle;
int32_t pavro_targets;
psx_svector pavro_deltas[PAVRO_VERTICES];
rock_fragment pavro_fragments[PAVRO_FACES];

namespace {

constexpr int32_t ROW_RING = 4, ROW_DUST = 5, ROW_CRACK_4 = 6, ROW_CRACK_1 = 7;
constexpr int32_t ROW_TRI_4 = 8, ROW_TRI_1 = 9, ROW_QUAD_4 = 10, ROW_QUAD_1 = 11;
constexpr int32_t TARGET_BITS = 10;
constexpr int32_t ROCK_SCALE_DIV = 1450;

// Beams and cracks of the all-target form, beams of the one-target form.
constexpr int32_t ALL_BEAMS = 12, ONE_BEAMS = 8, CRACKS = 7;
// Frames must ascend, here and in the other frame tables: fx_pavro_main looks only at the next
// entry, so an early frame placed behind a later one would come out late.
constexpr int16_t ALL_BEAM_FRAME[ALL_BEAMS] = {1, 2, 4, 5, 7, 8, 9, 11, 12, 15, 17, 19};
constexpr int16_t ALL_BEAM_ANGLE[ALL_BEAMS] = {256,  2600, 1024, 1800, 3980, 1600,
                                               3100, 500,  1100, 2400, 3800, 1900};
constexpr int16_t ALL_BEAM_WIDTH[ALL_BEAMS] = {4096, 3072, 2400, 2900, 3600, 4096,
                                               2200, 3800, 3000, 4096, 2800, 4096};
constexpr int16_t CRACK_FRAME[CRACKS] = {5, 6, 7, 8, 9, 13, 15};
constexpr int16_t CRACK_X[CRACKS] = {-1400, -400, 900, -850, -550, 450, 1200};
constexpr int16_t CRACK_Z[CRACKS] = {1000, -1400, 800, -700, 600, 900, -950};
constexpr int16_t ONE_BEAM_FRAME[ONE_BEAMS] = {1, 3, 5, 8, 11, 13, 16, 18};
constexpr int16_t ONE_BEAM_ANGLE[ONE_BEAMS] = {256, 3200, 1024, 2200, 3980, 1600, 2680, 768};
constexpr int16_t ONE_BEAM_WIDTH[ONE_BEAMS] = {4096, 3072, 4096, 2600, 3600, 4096, 2200, 3800};

// What differs between the rock of one target and of several.
struct rock_form {
    int16_t rock_frame;  // of the spawner
    int16_t break_frame; // of the rock: the hit and the shatter
    int16_t last_frame;
    int32_t puffs;
    int32_t puff_scale;
    int32_t beams;
    const int16_t *beam_frame, *beam_angle, *beam_width;
    int32_t cracks_and_ring;
    int32_t fall_bias;
};
constexpr rock_form ALL_FORM = {
    12, 26, 45, 4, 2048, ALL_BEAMS, ALL_BEAM_FRAME, ALL_BEAM_ANGLE, ALL_BEAM_WIDTH, 1, 16};
constexpr rock_form ONE_FORM = {
    8, 24, 43, 3, 1024, ONE_BEAMS, ONE_BEAM_FRAME, ONE_BEAM_ANGLE, ONE_BEAM_WIDTH, 0, 8};

struct main_data {
    psx_svector position; // words 2-5
    int16_t next_beam;    // 6
    int16_t spare[2];
    int16_t size; // 9
    int16_t spare2[4];
    int16_t next_crack; // 14
};
struct beam_data {
    psx_svector position;
    int16_t spare;
    int16_t spin, start_angle, width, model; // 7-10
    int16_t spare2;
    int16_t width_step; // 12
};
struct grow_data { // the ring and the rock
    psx_svector position;
    int16_t spare[3];
    int16_t size, growth;             // 9, 10
    int16_t morph_factor, morph_step; // 11, 12 (the rock)
};
struct crack_data {
    psx_svector position;
};

void *pavro_cursor;
// Chosen in fx_pavro_setup. The spawner and the rock read it on every frame, so it must not change
// while they run.
const rock_form *pavro_form = &ALL_FORM;
effect_cell_draw smoke_cell = {-16, -32, 128, 128, 31, 31, 128, 128, 128, 0x2d, 0x7ac8, nullptr};
psx_matrix smoke_matrix = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 4096}}, {0, 0, 0}};

// ---- the mound's mesh and its risen shape, as their generator made them; the morph
// rewrites the working copy's vertices
#include "effects/magic/pavro_mound.inc"
static_assert(sizeof PAVRO_RISEN_TABLE == 8 * PAVRO_VERTICES);

// A copy, since the morph writes new vertices into it; shape_a keeps the unchanged ones to start
// from.
uint8_t mound_bytes[sizeof PAVRO_MOUND_TABLE];
mesh_blob mound;
psx_svector shape_a[PAVRO_VERTICES], shape_b[PAVRO_VERTICES];
int32_t mound_built;

// Reads three signed halfwords; the last two of the 8 bytes are padding and are dropped.
psx_svector vertex_at(const uint8_t *p) {
    return {int16_t(le16(p)), int16_t(le16(p + 2)), int16_t(le16(p + 4)), 0};
}

void build_mound(void) {
    std::memcpy(mound_bytes, PAVRO_MOUND_TABLE, sizeof mound_bytes);
    for (int32_t i = 0; i < PAVRO_VERTICES; i++) {
        // The mound table has a 4-byte word before its vertices, the risen table none; both take 8
        // bytes a vertex.
        shape_a[i] = vertex_at(PAVRO_MOUND_TABLE + 4 + 8 * i);
        shape_b[i] = vertex_at(PAVRO_RISEN_TABLE + 8 * i);
    }
}

void set_shape_a(void) {
    mesh_blob *m = pavro_mesh();
    const psx_svector *a = pavro_shape_a();
    for (int32_t i = 0; i < PAVRO_VERTICES; i++)
        mesh_set_vertex(m, i, &a[i]);
}

// Adds factor / 4096 of each delta to the vertices as they stand, so the result is a blend of the
// two shapes only right after set_shape_a. A delta of 100 at factor 3072 adds 75; at 4096 the
// vertex lands on shape b.
void morph_add(int32_t factor) {
    mesh_blob *m = pavro_mesh();
    for (int32_t i = 0; i < PAVRO_VERTICES; i++) {
        psx_svector v;
        mesh_get_vertex(m, i, &v);
        v.x = int16_t(v.x + ((factor * pavro_deltas[i].x) >> 12));
        v.y = int16_t(v.y + ((factor * pavro_deltas[i].y) >> 12));
        v.z = int16_t(v.z + ((factor * pavro_deltas[i].z) >> 12));
        mesh_set_vertex(m, i, &v);
    }
}

// Higher faces start later: delay cy^2 / D; the fall speeds up with the delay.
void build_fragments(int32_t fall_bias) {
    const mesh_blob *m = pavro_mesh();
    // A centroid height of 7000 in section 0, or of 3250 in section 1, gives a delay of 11.
    // Squaring makes the sign of cy irrelevant.
    constexpr int32_t DELAY_DIV[2] = {49000000 / 11, 10562500 / 11};
    int32_t i = 0;
    for (int32_t section = 0; section < 2; section++) {
        // Centroids come from shape b, not from the working mesh, because the rock has its risen
        // shape by the time it breaks.
        const int32_t n =
            rock_centroids(m, section, pavro_shape_b(), &pavro_fragments[i], PAVRO_FACES - i);
        for (int32_t k = 0; k < n; k++, i++) {
            rock_fragment &f = pavro_fragments[i];
            f.delay = int16_t(f.cy * f.cy / DELAY_DIV[section]);
            const int32_t r = host_rand();
            rock_spins(&f, r, 16);
            f.speed = int16_t((f.delay + fall_bias) * (3 + (r & 1)));
        }
    }
}

// ---- tasks

void draw_model_at(psx_matrix &m, int32_t row, uint32_t mirror, int16_t variant) {
    psx_matrix work;
    fx_local_current(&m, &work);
    effect_model_draw d = {};
    d.model = render_object_get_model(row, pavro_handle);
    d.mirror = mirror;
    d.fade = 128;
    d.texture_variant = variant;
    pavro_cursor = draw_effect_model(&d, nullptr, 12, pavro_cursor);
}

void fx_pavro_beam(int32_t) {
    task_slot &s = fx_running_slot();
    beam_data &d = slot_data<beam_data>(s);
    const int32_t f = s.word1;
    psx_matrix m = {};
    const psx_svector turn = {0, int16_t(d.spin + d.start_angle), 0, 0};
    psx_rot_matrix(&turn, &m);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    // Opens edge-on to its width in seven frames, closes from frame 9.
    const int32_t x = f < 7   ? d.width - d.width_step * (7 - f)
                      : f < 9 ? d.width
                              : d.width - d.width_step * (f - 9);
    // Only the x axis opens and closes. A width of 3355 has a step of 479, so x is 2 on frame 0,
    // 3355 on frames 7 to 9 and 2 again on frame 16.
    const psx_vector k = {x, 4096, d.width};
    psx_scale_matrix(&m, &k);
    draw_model_at(m, d.model, 8, 0x20);
    if (fx_paused()) return;
    d.spin = int16_t(d.spin - 64);
    fx_draw_advance(s, 17);
}

void fx_pavro_crack(int32_t) {
    task_slot &s = fx_running_slot();
    const crack_data &d = slot_data<crack_data>(s);
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
    auto at = [&](int32_t dx, int32_t dz) {
        return psx_svector{int16_t(d.position.x + dx), d.position.y, int16_t(d.position.z + dz), 0};
    };
    const psx_svector c[4] = {at(-2560, 2560), at(2560, 2560), at(-2560, -2560), at(2560, -2560)};
    uint32_t xy[4];
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers4_sxy(&c[0], &c[1], &c[2], &c[3], &xy[0], &xy[1], &xy[2], &xy[3], &screen,
                            &flag);
    psx_bind_texture(11, 4, render_object_get_batch(ROW_CRACK_4, pavro_handle));
    psx_bind_texture(11, 1, render_object_get_batch(ROW_CRACK_1, pavro_handle));
    static constexpr uint8_t UV[4][2] = {{0, 128}, {128, 128}, {0, 255}, {128, 255}};
    rock_textured_quad(128, 0x2e, 0x7a88, 0x2d, UV);
    // The slot ends in the same call that draws it, so a crack shows for a single frame and needs
    // no pause check.
    fx_end(s);
}

void fx_pavro_ring(int32_t) {
    task_slot &s = fx_running_slot();
    grow_data &d = slot_data<grow_data>(s);
    psx_matrix m = {};
    psx_identity_matrix(&m);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    const int32_t xz = d.size * 2048 / ROCK_SCALE_DIV;
    // Losing 341 a frame brings the height from 4096 down to 4 on frame 12, while the width keeps
    // growing.
    const psx_vector k = {xz, 4096 - s.word1 * 341, xz};
    psx_scale_matrix(&m, &k);
    draw_model_at(m, ROW_RING, 8, 0x20);
    if (fx_paused()) return;
    d.size = int16_t(d.size + d.growth);
    fx_draw_advance(s, 13);
}

void fx_pavro_puff(int32_t) {
    static const rock_dust dust = {&smoke_cell, &smoke_matrix, &pavro_handle,
                                   ROW_DUST,    ROW_DUST,      &pavro_cursor};
    rock_puff_frame(&dust);
}

void draw_solid(const grow_data &d, int32_t a, int32_t h) {
    psx_matrix m = {};
    psx_identity_matrix(&m);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    const psx_vector k = {a, h, a};
    psx_scale_matrix(&m, &k);
    psx_matrix work;
    fx_local_current(&m, &work);
    psx_update_transform();
    psx_bind_texture(9, 4, render_object_get_batch(ROW_TRI_4, pavro_handle));
    psx_bind_texture(9, 1, render_object_get_batch(ROW_TRI_1, pavro_handle));
    psx_bind_texture(11, 4, render_object_get_batch(ROW_QUAD_4, pavro_handle));
    psx_bind_texture(11, 1, render_object_get_batch(ROW_QUAD_1, pavro_handle));
    const mesh_draw record = {pavro_mesh(), 0, 0, 128, 0, 0};
    pavro_cursor = draw_effect_mesh(&record, nullptr, 12, pavro_cursor);
}

// The rock of either form: r its counter.
void fx_pavro_rock(int32_t) {
    task_slot &s = fx_running_slot();
    grow_data &d = slot_data<grow_data>(s);
    const rock_form &form = *pavro_form;
    const int32_t r = s.word1;
    // This is not clamped: a grown rock for several targets, 12 * 170 = 2040, is drawn at 5762,
    // above the unit scale of 4096.
    const int32_t a = d.size * 4096 / ROCK_SCALE_DIV;
    // Flat at 16 while the rock grows, then up in quarters: with a at 5762 the height is 2, 1442,
    // 2882 and 4322 on frames 12 to 15, and all of a from 16 on.
    const int32_t h = r < 12 ? 16 : r < 16 ? a - (a / 4) * (16 - r) : a;
    if (r < form.break_frame) {
        draw_solid(d, a, h);
    } else {
        psx_bind_texture(9, 4, render_object_get_batch(ROW_TRI_4, pavro_handle));
        psx_bind_texture(9, 1, render_object_get_batch(ROW_TRI_1, pavro_handle));
        psx_bind_texture(11, 4, render_object_get_batch(ROW_QUAD_4, pavro_handle));
        psx_bind_texture(11, 1, render_object_get_batch(ROW_QUAD_1, pavro_handle));
        // By the break frame, 24 or 26, the morph has ended at shape b, from which the fragment
        // centroids were taken. A break before frame 20 would make the faces and their centroids
        // disagree.
        const rock_shatter record = {
            pavro_mesh(), pavro_fragments, fx_camera(), {a, a, a}, d.position};
        pavro_cursor = rock_draw_shatter(&record, &ROCK_FALLS, r - form.break_frame);
    }
    if (fx_paused()) return;
    // The pause check above comes before both this test and the advance, so a pause on the break
    // frame can't queue the hits twice.
    if (r == form.break_frame)
        for (int16_t t = 0; t < TARGET_BITS; t++)
            if (pavro_targets & (1 << t)) queue_hit_event(t);
    if (r < 12) {
        d.size = int16_t(d.size + d.growth);
        const int32_t half = d.size / 2;
        rock_throw_puffs(fx_pavro_puff, d.position, half, half / 8, pavro_form->puffs,
                         pavro_form->puff_scale, r);
    } else if (r >= 15 && r < 20) {
        // Starting from shape a each time makes the factor a position between the shapes, not a
        // further step. From 0 it takes 0, 1024, 2048, 3072 and 4096 on frames 15 to 19. The rock
        // is already drawn by now, so a change shows one frame later.
        set_shape_a();
        morph_add(d.morph_factor);
        d.morph_factor =
            int16_t(d.morph_factor + d.morph_step < 4096 ? d.morph_factor + d.morph_step : 4096);
    }
    fx_draw_advance(s, form.last_frame + 1);
}

void fx_pavro_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const rock_form &form = *pavro_form;
    const int16_t f = s.word1;
    // At most one beam comes out per call, and the bounds are tested before the index is used. A
    // failed fx_add loses that beam, but next_beam still moves on.
    if (d.next_beam >= 0 && d.next_beam < form.beams && f >= form.beam_frame[d.next_beam]) {
        const int32_t i = d.next_beam;
        if (beam_data *b = fx_add<beam_data>(fx_pavro_beam)) {
            b->position = d.position;
            b->start_angle = form.beam_angle[i];
            b->model = int16_t(i & 3);
            // With size 2048 and a table width of 4096 this is 2048 * 4096 / 2500 = 3355. Shifting
            // down and up again drops the fraction first.
            b->width = int16_t(((d.size * form.beam_width[i]) >> 12 << 12) / 2500);
            b->width_step = int16_t(b->width / 7);
        }
        d.next_beam++;
    }
    // The spawner ends once its last beam is out; it finishes this frame all the same.
    if (d.next_beam >= form.beams) fx_end(s);
    // The spawner stops with its last beam, at frame 19 in this form, so a crack frame after that
    // would not come out; the latest is 15. The same limit holds for rock_frame.
    if (form.cracks_and_ring && d.next_crack >= 0 && d.next_crack < CRACKS &&
        f >= CRACK_FRAME[d.next_crack]) {
        if (crack_data *c = fx_add<crack_data>(fx_pavro_crack))
            c->position = {int16_t(d.position.x + CRACK_X[d.next_crack]), 0,
                           int16_t(d.position.z + CRACK_Z[d.next_crack]), 0};
        d.next_crack++;
    }
    if (f == form.rock_frame) {
        if (grow_data *r = fx_add<grow_data>(fx_pavro_rock)) {
            r->position = d.position;
            // The rock grows for 12 frames, hence the divisor. size and morph_factor are not set
            // here, so both have to start at zero in a new slot.
            r->growth = int16_t(d.size / 12);
            r->morph_step = 1024;
        }
        const psx_svector *a = pavro_shape_a(), *b = pavro_shape_b();
        for (int32_t i = 0; i < PAVRO_VERTICES; i++) {
            // The deltas must be in place before the rock's frame 15, when the morph first uses
            // them; until now they hold the zeros from begin_fx_pavro.
            pavro_deltas[i].x = int16_t(b[i].x - a[i].x);
            pavro_deltas[i].y = int16_t(b[i].y - a[i].y);
            pavro_deltas[i].z = int16_t(b[i].z - a[i].z);
            pavro_deltas[i].pad = 0;
        }
        if (form.cracks_and_ring)
            if (grow_data *g = fx_add<grow_data>(fx_pavro_ring)) {
                g->position = d.position;
                g->size = int16_t(d.size / 12);
                g->growth = int16_t(g->size + g->size / 2);
            }
    }
    s.word1++;
}

void fx_pavro_setup(int32_t) {
    task_slot &s = fx_running_slot();
    fx_end(s);
    const int32_t count = count_targets(uint32_t(pavro_targets));
    const int32_t first = fx_first_target(uint32_t(pavro_targets));
    const uint16_t mask = uint16_t(pavro_targets);
    main_data *m = fx_add<main_data>(fx_pavro_main);
    if (count == 1) {
        pavro_form = &ONE_FORM;
        if (m) {
            actor_joint_position(first, fx_world.actor_joint(first, 0), &m->position);
            m->position.y = 0;
            // An actor size of 700 gives 1212, a growth of 101 a frame. The cap of 1900 limits the
            // rock and the beams alike.
            const int32_t size = fx_world.actor_size(first) + 512;
            m->size = int16_t(size < 1900 ? size : 1900);
        }
        play_effect_sound(32, pan_of_targets(mask), 88);
    } else {
        pavro_form = &ALL_FORM;
        if (m) {
            targets_centre(mask, &m->position);
            m->size = 2048;
        }
        play_effect_sound(33, pan_of_targets(mask), 88, 89);
    }
    if (m) m->position.pad = 0;
    // pavro_form has to be set by now, as its fall_bias goes into the speed of the fragments.
    build_fragments(pavro_form->fall_bias);
    // An earlier run leaves the working mesh morphed, and the new rock is drawn from it for many
    // frames before its own morph begins.
    set_shape_a();
}

void begin_fx_pavro(uint16_t targets, int32_t) {
    std::memset(pavro_deltas, 0, sizeof pavro_deltas);
    fx_begin_draw_list();
    pavro_cursor = psx_get_prim_buffer();
    load_fx_pavro();
    fx_add_task(fx_pavro_setup);
    // Setup reads the mask when it runs and the rock reads it again on the break frame, so it has
    // to last until then.
    pavro_targets = targets;
}

} // namespace

mesh_blob *pavro_mesh(void) {
    if (!mound_built) {
        build_mound();
        mound_built = mesh_blob_open(mound_bytes, sizeof mound_bytes, "PAVRO MOUND", &mound);
    }
    return &mound;
}

const psx_svector *pavro_shape_a(void) {
    // Called for its side effect: the shape arrays are filled only when the mesh is built, so a
    // caller may ask for a shape first.
    pavro_mesh();
    return shape_a;
}

const psx_svector *pavro_shape_b(void) {
    pavro_mesh();
    return shape_b;
}

void load_fx_pavro(void) {
    fx_load_module(&pavro_handle, "magic/pavro");
}

int32_t start_fx_pavro(uint16_t targets, int32_t actor) {
    begin_fx_pavro(targets, actor);
    return 0;
}
