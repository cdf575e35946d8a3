// The rock burst. Every part stands at one point: the first target's hit joint on the
// ground with one target, the targets' centre with several.
#include "effects/magic/pavri.h"

#include <cmath>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/frame/mesh.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs the rock burst as a chain of frame tasks. start_fx_pavri loads the module and adds the
// setup task, which ends itself after adding one of two spawners, chosen by whether the mask holds
// exactly one target. The spawner adds the light beams, the glows if there are several targets,
// and last the rock, which queues the hits. Tasks keep their state in their slot, with word1 as
// the frame counter, and share the target mask, the draw cursor and the fragment table. Setup
// fills that table before a rock for several targets can break up.
render_object *pavri_handle;
int32_t pavri_targets;
rock_fragment pavri_fragments[PAVRI_FACES];

namespace {

constexpr int32_t ONE_SOUND_ID = 64, ALL_SOUND_ID = 212;
constexpr int32_t ROW_GLOW = 1, ROW_DUST_EARLY = 2, ROW_DUST_LATE = 3;
constexpr int32_t ROW_TRI_1 = 4, ROW_QUAD_1 = 5, ROW_BEAM = 6, ROW_BEAM_2 = 7, ROW_ROCK = 8;
constexpr int32_t ROW_TRI_4 = 9, ROW_QUAD_4 = 10;
constexpr int32_t TARGET_BITS = 10;
constexpr int16_t ALL_SIZE = 1120;
constexpr int32_t ROCK_SCALE_DIV = 1900;
// The all-target rock: grows 24 frames, bursts at 32, its last fragments gone by 74.
constexpr int32_t GROW_FRAMES = 24, BURST_FRAME = 32, SHATTER_FROM = 28, LAST_FRAME = 74;
// The one-target rock: grows 6 frames, sinks from 18, where the target is hit, ends at 24.
constexpr int32_t ONE_GROW = 6, ONE_SINK = 18, ONE_LAST = 24;

struct main_data {
    psx_svector position; // words 2-5
    int16_t step;         // 6
    int16_t spare[2];
    int16_t size; // 9
};
struct beam_data {
    psx_svector position;
    int16_t fade_frame, spin, start_angle, width, model, height, height_step; // 6-12
};
struct glow_data {
    psx_svector position;
};
struct rock_data {
    psx_svector position;
    int16_t spare[3];
    int16_t size, growth; // 9, 10
};

void *pavri_cursor;
effect_cell_draw smoke_cell = {-16, -32, 128, 0, 31, 31, 128, 128, 128, 0x2d, 0x78c8, nullptr};
psx_matrix smoke_matrix = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 4096}}, {0, 0, 0}};

// ---- the dish

constexpr int32_t SPOKES = 16, RINGS = 6, CENTRE = 96;
constexpr int16_t RING_RADIUS[RINGS] = {1896, 1839, 1663, 1525, 1100, 675};
constexpr int16_t RING_DEPTH[RINGS] = {1, 220, 220, 506, 506, 852};
constexpr uint16_t DISH_PAGE = 0x2c, DISH_PALETTE = 0x7848;
// Vertex byte count and 8 bytes a vertex, triangle count and 16 bytes each, quad count and 20
// bytes each, then two closing words: 2652 bytes, which must match what build_dish writes.
constexpr size_t DISH_BYTES =
    4 + 8 * PAVRI_VERTICES + 4 + PAVRI_TRIANGLES * 16 + 4 + PAVRI_QUADS * 20 + 4 + 4;
uint8_t dish_bytes[DISH_BYTES];
mesh_blob dish;
// Holds the result of mesh_blob_open; while it is zero, pavri_mesh builds and opens the dish
// again.
int32_t dish_built;

psx_svector dish_vertex(int32_t i) {
    if (i == CENTRE) return {0, 852, 0, 0};
    const int32_t k = i / SPOKES, s = i % SPOKES;
    const double a = s * 2.0 * M_PI / SPOKES;
    return {int16_t(std::lround(RING_RADIUS[k] * std::sin(a))), RING_DEPTH[k],
            int16_t(std::lround(-RING_RADIUS[k] * std::cos(a))), 0};
}

// Lays the texture flat over the dish. At the rim 1896 * 127 / 1900 gives 126, so both coordinates
// lie between 2 and 254 and u can't spill into the byte of v.
uint16_t dish_uv(int32_t i) {
    const psx_svector v = dish_vertex(i);
    return uint16_t((128 + v.x * 127 / 1900) | (128 + v.z * 127 / 1900) << 8);
}

// Writes the mesh in the order DISH_BYTES counts it. Faces name a vertex by its byte offset, 8
// times the index, because a vertex takes four 16-bit words.
void build_dish(void) {
    rock_mesh_writer w = {dish_bytes};
    w.u32(8 * PAVRI_VERTICES);
    for (int32_t i = 0; i < PAVRI_VERTICES; i++) {
        const psx_svector v = dish_vertex(i);
        w.u16(uint16_t(v.x)), w.u16(uint16_t(v.y)), w.u16(uint16_t(v.z)), w.u16(0);
    }
    // The innermost ring fanned round the centre.
    w.u32(uint32_t(PAVRI_TRIANGLES) | uint32_t(DISH_PAGE) << 16);
    for (int32_t s = 0; s < SPOKES; s++) {
        const int32_t a = 5 * SPOKES + s, b = 5 * SPOKES + (s + 1) % SPOKES;
        w.u16(8 * a), w.u16(8 * b), w.u16(8 * CENTRE), w.u16(128);
        w.u16(dish_uv(a)), w.u16(DISH_PALETTE), w.u16(dish_uv(b)), w.u16(dish_uv(CENTRE));
    }
    w.u32(PAVRI_QUADS);
    for (int32_t k = 0; k + 1 < RINGS; k++)
        for (int32_t s = 0; s < SPOKES; s++) {
            const int32_t t = (s + 1) % SPOKES;
            // Corners go in rows across the band, not round its edge: for k 0 and s 15 they are
            // 15, 0, 31 and 16.
            const int32_t q[4] = {k * SPOKES + s, k * SPOKES + t, (k + 1) * SPOKES + s,
                                  (k + 1) * SPOKES + t};
            for (int32_t v : q)
                w.u16(8 * v);
            w.u16(dish_uv(q[0])), w.u16(DISH_PALETTE);
            w.u16(dish_uv(q[1])), w.u16(dish_uv(q[2])), w.u16(dish_uv(q[3])), w.u16(128);
        }
    w.u32(0);
    w.u32(0);
}

// Inner faces start first: the delay is the centroid's squared distance from the middle.
void build_fragments(void) {
    const mesh_blob *m = pavri_mesh();
    int32_t i = 0;
    for (int32_t section = 0; section < 2; section++) {
        // i runs on through both sections, so the second fills the entries after the first, and
        // PAVRI_FACES - i caps it to the room left.
        const int32_t n = rock_centroids(m, section, nullptr, &pavri_fragments[i], PAVRI_FACES - i);
        for (int32_t k = 0; k < n; k++, i++) {
            rock_fragment &f = pavri_fragments[i];
            // Close to 0 near the middle. At the rim radius 1896, 3594816 / 150416 gives 23, so 28
            // - h stays positive and outer faces move more slowly.
            const int32_t h = (f.cx * f.cx + f.cz * f.cz) / 150416;
            f.delay = int16_t(h);
            // One random number serves both the spins and the speed: its lowest bit picks a factor
            // of 3 or 4, so a face with h 10 gets 54 or 72.
            const int32_t r = host_rand();
            rock_spins(&f, r, 16);
            f.speed = int16_t((28 - h) * (3 + (r & 1)));
        }
    }
}

// ---- tasks

void draw_row(int32_t row, int32_t fade) {
    effect_model_draw d = {};
    d.model = render_object_get_model(row, pavri_handle);
    d.fade = int16_t(fade);
    pavri_cursor = draw_effect_model(&d, nullptr, 12, pavri_cursor);
}

void fx_pavri_beam(int32_t) {
    task_slot &s = fx_running_slot();
    beam_data &d = slot_data<beam_data>(s);
    const int32_t f = s.word1;
    psx_matrix m = {}, work;
    const psx_svector turn = {0, int16_t(d.spin + d.start_angle), 0, 0};
    psx_rot_matrix(&turn, &m);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    const int32_t w = d.width * 4096 / 2500;
    const psx_vector k = {w, d.height, w};
    psx_scale_matrix(&m, &k);
    fx_local_current(&m, &work);
    effect_model_draw model = {};
    model.model = render_object_get_model(d.model ? ROW_BEAM_2 : ROW_BEAM, pavri_handle);
    model.mirror = 8;
    const int32_t past = f - d.fade_frame;
    // Stays at 128 up to fade_frame, then loses 16 a frame: 112 after one, 0 after eight. The
    // clamp stops it going negative.
    model.fade = int16_t(past > 0 ? 128 - (16 * past < 128 ? 16 * past : 128) : 128);
    model.texture_variant = 0x20;
    pavri_cursor = draw_effect_model(&model, nullptr, 12, pavri_cursor);
    // A paused beam is still drawn, but its turn, height and counter stand still, so it resumes
    // where it stopped.
    if (fx_paused()) return;
    d.spin = int16_t(d.spin - 32);
    // The first beam's step of 186 covers 4096 in 23 additions, the same number as its fade frame.
    d.height = int16_t(d.height + d.height_step < 4096 ? d.height + d.height_step : 4096);
    fx_draw_advance(s, d.fade_frame + 9);
}

void fx_pavri_glow(int32_t) {
    task_slot &s = fx_running_slot();
    const glow_data &d = slot_data<glow_data>(s);
    const int32_t f = s.word1;
    psx_matrix m = {}, work;
    psx_identity_matrix(&m);
    // The scale runs 4096, 4096, 2048, 0. Frame 0 needs its own case, as the formula would give
    // 6144 there.
    fx_turned_current(&m, f == 0 ? 4096 : 6144 - 2048 * f, &d.position, &work);
    psx_update_transform();
    psx_bind_texture(11, 1, render_object_get_batch(ROW_GLOW, pavri_handle));
    const psx_svector c[4] = {
        {-2560, 0, 2560, 0}, {2560, 0, 2560, 0}, {-2560, 0, -2560, 0}, {2560, 0, -2560, 0}};
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers4(&c[0], &c[1], &c[2], &c[3], &screen, &flag);
    static constexpr uint8_t UV[4][2] = {{0, 128}, {128, 128}, {0, 255}, {128, 255}};
    rock_textured_quad(128, 0x2e, 0x7888, 0x2d, UV);
    if (fx_paused()) return;
    fx_draw_advance(s, 4);
}

void fx_pavri_puff(int32_t) {
    // The record holds the addresses of the handle and the cursor, not their values, so one static
    // copy stays right when a load or another draw changes them.
    static const rock_dust dust = {&smoke_cell,    &smoke_matrix, &pavri_handle,
                                   ROW_DUST_EARLY, ROW_DUST_LATE, &pavri_cursor};
    rock_puff_frame(&dust);
}

// Turns a size into a scale from 0 to 4096. The upper bound matters with several targets: growth
// adds up to 24 * 84 = 2016, which would scale to 4346.
int32_t rock_scale(int32_t size) {
    const int32_t a = size * 4096 / ROCK_SCALE_DIV;
    return a < 0 ? 0 : a > 4096 ? 4096 : a;
}

void draw_rock(const rock_data &d, int32_t a) {
    psx_matrix m = {}, work;
    psx_identity_matrix(&m);
    fx_turned_current(&m, a, &d.position, &work);
    draw_row(ROW_ROCK, 128);
}

void strike_all(void) {
    for (int16_t t = 0; t < TARGET_BITS; t++)
        if (pavri_targets & (1 << t)) queue_hit_event(t);
}

void fx_pavri_rock(int32_t) {
    task_slot &s = fx_running_slot();
    rock_data &d = slot_data<rock_data>(s);
    const int32_t g = s.word1;
    const int32_t paused = fx_paused();
    if (g < BURST_FRAME) {
        const int32_t a = rock_scale(d.size);
        if (g < GROW_FRAMES && !paused) d.size = int16_t(d.size + d.growth);
        draw_rock(d, a);
    } else {
        const psx_matrix *view = fx_camera();
        psx_set_rot_matrix(view);
        psx_set_trans_matrix(view);
        psx_update_transform();
        psx_bind_texture(9, 1, render_object_get_batch(ROW_TRI_1, pavri_handle));
        psx_bind_texture(11, 1, render_object_get_batch(ROW_QUAD_1, pavri_handle));
        psx_bind_texture(9, 4, render_object_get_batch(ROW_TRI_4, pavri_handle));
        psx_bind_texture(11, 4, render_object_get_batch(ROW_QUAD_4, pavri_handle));
        const rock_shatter record = {
            pavri_mesh(), pavri_fragments, view, {4096, 4096, 4096}, d.position};
        // The shatter clock starts at 28, so the first burst frame passes an age of 4, and frame
        // 74 passes 46.
        pavri_cursor = rock_draw_shatter(&record, &ROCK_RISES, g - SHATTER_FROM);
    }
    if (paused) return;
    // This stands behind the pause check, together with the advance, so a pause on this frame
    // can't queue the hits twice.
    if (g == BURST_FRAME) strike_all();
    if (!fx_draw_advance(s, LAST_FRAME + 1) || s.word0 == -1) return;
    const int32_t r = s.word1;
    if (r < GROW_FRAMES)
        rock_throw_puffs(fx_pavri_puff, d.position, d.size, d.size >> 3, 4, 2048, r);
}

// Growth is added on frames 0 to 5 and taken off from 18 on. For a size of 1224 the step is 204:
// the rock is full by frame 6, still full on 18 when the hit is queued, and at 0 on frame 24.
void fx_pavri_rock_one(int32_t) {
    task_slot &s = fx_running_slot();
    rock_data &d = slot_data<rock_data>(s);
    const int32_t g = s.word1;
    const int32_t a = rock_scale(d.size);
    if (!fx_paused()) {
        if (g < ONE_GROW) d.size = int16_t(d.size + d.growth);
        if (g >= ONE_SINK) d.size = int16_t(d.size - d.growth);
    }
    draw_rock(d, a);
    if (fx_paused()) return;
    if (g == ONE_SINK) strike_all();
    fx_draw_advance(s, ONE_LAST + 1);
}

void add_beam(const main_data &d, int16_t fade_frame, int16_t angle, int32_t width,
              int16_t height_step) {
    beam_data *b = fx_add<beam_data>(fx_pavri_beam);
    if (!b) return;
    b->position = d.position;
    b->fade_frame = fade_frame;
    b->start_angle = angle;
    b->width = int16_t(width);
    b->height_step = height_step;
}

void add_glow(const main_data &d, int32_t dx, int32_t dz) {
    if (glow_data *g = fx_add<glow_data>(fx_pavri_glow))
        g->position = {int16_t(d.position.x + dx), 0, int16_t(d.position.z + dz), 0};
}

void add_rock(task_routine routine, const main_data &d, int32_t growth) {
    if (rock_data *r = fx_add<rock_data>(routine)) {
        r->position = d.position;
        // size is not set here, and the rock only ever adds to it, so it has to start at zero in a
        // new slot.
        r->growth = int16_t(growth);
    }
}

void fx_pavri_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int32_t f = s.word1, z = d.size;
    static constexpr int16_t AT[7] = {1, 5, 10, 14, 20, 26, 30};
    // Tested before AT is read, as AT has no entry 7. The last glow comes at frame 30 and the rock
    // one frame later, growing by (1120 + 896) / 24 = 84.
    if (d.step == 7) {
        add_rock(fx_pavri_rock, d, (z + 896) / 24);
        fx_end(s);
        return;
    }
    if (f >= AT[d.step]) {
        switch (d.step) {
        case 0:
            // The two beams of a pair start 2048 apart, half a turn. The later pair is half as
            // wide and rises faster.
            add_beam(d, 23, 256, 2 * z, 186);
            break;
        case 1:
            add_beam(d, 25, 2304, 2 * z, 195);
            break;
        case 2:
            add_beam(d, 26, 256, z, 273);
            break;
        case 3:
            add_beam(d, 27, 2304, z, 315);
            break;
        case 4:
            add_glow(d, z, z - (z >> 2));
            break;
        case 5:
            add_glow(d, -z - (z >> 2), z - (z >> 3));
            break;
        default:
            add_glow(d, z >> 1, -z - (z >> 3));
            break;
        }
        d.step++;
    }
    s.word1++;
}

void fx_pavri_main_one(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int32_t f = s.word1;
    if (d.step == 3) {
        fx_end(s);
        return;
    }
    static constexpr int16_t AT[3] = {1, 5, 18};
    if (f >= AT[d.step]) {
        if (d.step == 0) add_beam(d, 23, 256, d.size, 186);
        if (d.step == 1) add_beam(d, 26, 2304, d.size, 195);
        // The divisor matches ONE_GROW, so the rock reaches d.size, less what the division drops.
        if (d.step == 2) add_rock(fx_pavri_rock_one, d, d.size / 6);
        d.step++;
    }
    s.word1++;
}

void fx_pavri_setup(int32_t) {
    task_slot &s = fx_running_slot();
    fx_end(s);
    const uint16_t mask = uint16_t(pavri_targets);
    if (count_targets(mask) == 1) {
        const int32_t first = fx_first_target(mask);
        if (main_data *m = fx_add<main_data>(fx_pavri_main_one)) {
            actor_joint_position(first, fx_world.actor_joint(first, 0), &m->position);
            m->position.y = 0;
            m->position.pad = 0;
            // The cap equals ROCK_SCALE_DIV, so the scale can't pass 4096. An actor size of 1000
            // gives 1224, drawn at 2638 when fully grown.
            const int32_t size = fx_world.actor_size(first) + 224;
            m->size = int16_t(size < 1900 ? size : 1900);
        }
        play_effect_sound(32, pan_of_targets(mask), ONE_SOUND_ID);
    } else {
        if (main_data *m = fx_add<main_data>(fx_pavri_main)) {
            targets_centre(mask, &m->position);
            m->position.pad = 0;
            m->size = ALL_SIZE;
        }
        // Only this form shatters, so only it needs the table, with new random spins for every
        // run.
        build_fragments();
        play_effect_sound(32, pan_of_targets(mask), ALL_SOUND_ID);
    }
}

void begin_fx_pavri(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    fx_add_task(fx_pavri_setup);
    // fx_pavri_setup takes the mask from here when it runs, so it must be set before the tasks are
    // next run.
    pavri_targets = targets;
}

} // namespace

const mesh_blob *pavri_mesh(void) {
    if (!dish_built) {
        build_dish();
        dish_built = mesh_blob_open(dish_bytes, sizeof dish_bytes, "PAVRI DISH", &dish);
    }
    return &dish;
}

void load_fx_pavri(void) {
    fx_load_module(&pavri_handle, "magic/pavri");
}

int32_t start_fx_pavri(uint16_t targets, int32_t actor) {
    load_fx_pavri();
    begin_fx_pavri(targets, actor);
    return 0;
}
