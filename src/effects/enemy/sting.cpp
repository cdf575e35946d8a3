// The spike mesh and its key shapes are this program's own (hmdata fxmesh remakes
// them); the working copy is deformed in place and restored from the untouched one by the
// first entry only, so the second entry finds it as the first left it. The limbs are
// drawn from their model file, each part posed by its bone and cut at the ground, over
// the scene's own drawing of them (their draw-flag bit 2 keeps the scene from drawing them
// while they are under ground).
#include "effects/enemy/sting.h"

#include <cstring>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *weapon1_set;
poly_model weapon1_model;
// -1 means no layer is held; bind_layers and free_layers both test for it.
int32_t weapon1_layers[2] = {-1, -1};
int16_t weapon1_spike_fade;

namespace {

#include "effects/enemy/sting_spike.inc"
static_assert(sizeof WEAPON1_KEY_BYTES == WEAPON1_KEYS * WEAPON1_SPIKE_VERTICES * 8);

// Vertices take 8 bytes, three little-endian 16-bit coordinates and two bytes that are skipped.
psx_svector point_at(const uint8_t *p) {
    return {int16_t(le16(p)), int16_t(le16(p + 2)), int16_t(le16(p + 4)), 0};
}

struct key_table {
    psx_svector shapes[WEAPON1_KEYS][WEAPON1_SPIKE_VERTICES];
};
// Decoded once at program start. Keys lie one after another, so vertex i of key k starts at byte
// (k * WEAPON1_SPIKE_VERTICES + i) * 8.
const key_table KEYS = [] {
    key_table t{};
    for (int32_t k = 0; k < WEAPON1_KEYS; k++)
        for (int32_t i = 0; i < WEAPON1_SPIKE_VERTICES; i++)
            t.shapes[k][i] = point_at(WEAPON1_KEY_BYTES + (k * WEAPON1_SPIKE_VERTICES + i) * 8);
    return t;
}();

} // namespace

const psx_svector (&WEAPON1_KEY_SHAPES)[WEAPON1_KEYS][WEAPON1_SPIKE_VERTICES] = KEYS.shapes;

const int16_t WEAPON1_CAMERA_SCRIPT[] = {
    0x0089, 0,      0x0049, 0,      0x0081, 0,      0,     -5000, 0x0041, -15000, -5000,
    3000,   0x0080, 10,     0x0040, 10,     0x0082, 28,    0,     0,      2500,   0x0040,
    28,     0x0081, 0,      0,      2500,   0x0041, -1000, -4000, -3000,  0x0082, 45,
    0,      -3500,  2500,   0x0042, 45,     -1000,  -4000, -5000, -1};
const int32_t WEAPON1_CAMERA_WORDS = int32_t(sizeof WEAPON1_CAMERA_SCRIPT / sizeof(int16_t));

namespace {

// As loaded, the working copy is the untouched mesh; the first entry copies it back.
uint8_t working[sizeof WEAPON1_SPIKE];
// The comma expression exists for its copy, made during static initialisation. Without it the
// second entry, which does not restore the mesh, would find zeroes if it ran first.
const bool working_loaded = (std::memcpy(working, WEAPON1_SPIKE, sizeof working), true);
poly_part working_part;
// How far each vertex was from its key when the current four-frame step began. It outlives the
// step: weapon1_smoke_vertex reads it to find rising vertices.
psx_svector deltas[WEAPON1_SPIKE_VERTICES];

constexpr uint32_t OWN_DRAW = 0x04; // the draw-flag bit that keeps the scene's draw off
// These fit together: spikes added at frame 11 last to their own frame 73, level with the main
// task's end at 84. The 28 morph frames are seven keys of four frames, so WEAPON1_KEYS must be at
// least 7.
constexpr int32_t MAIN_LAST = 84, SINK_LAST = 46, SPIKE_LAST = 73, MORPH_FRAMES = 28;
constexpr int32_t RISE_DEPTH = 5000, RISE_STEP = 333, SINK_STEP = 166;
constexpr int32_t SPIKE_X = 1000, SMOKE_PUSH = 1000;

psx_svector effect_angles;
psx_matrix effect_matrix;
psx_matrix draw_matrix; // the camera's view times the effect matrix
psx_svector spike_angles;
const psx_vector SPIKE_SCALE = {4096, 4096, 3328};
const psx_matrix LAYER_VIEW = {{{1024, 0, 0}, {0, 0, -1024}, {0, 1024, 0}}, {0, 0, 3200}};
psx_matrix layer_placement = {{{0, 0, -4096}, {0, 4096, 0}, {4096, 0, 0}}, {0, 0, 0}};
psx_matrix layer_matrix;
effect_sprite_draw smoke_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
// Puffs owed, in 256ths. Reaching 256 releases one puff and any remainder carries over to the next
// frame.
int32_t smoke_accumulator, burst_accumulator, dust_accumulator, rise_accumulator;
int32_t mirror_toggle;
void *weapon1_cursor;
camera_script_player weapon1_camera = {&CAMERA_FORM_ENEMY_JOINT, {}, {}, nullptr, 0, nullptr};

struct smoke_task {
    psx_svector position; // 2-5
    int16_t scale;        // 6
};
struct shake_task {
    int16_t amplitude, up, hold, down; // 2-5
};
struct dust_task {
    int16_t x, pad, z; // 2, 4
};
struct limb_task {
    int16_t actor; // 2
};

// The vertices start 4 bytes into the mesh, 8 bytes apart: vertex 3 is at byte 28.
void fetch_working(int32_t i, psx_svector *out) {
    *out = point_at(working + 4 + 8 * i);
}

// Writes the three coordinates in place and leaves the record's last two bytes as they were.
void store_working(int32_t i, const psx_svector &v) {
    uint8_t *p = working + 4 + 8 * i;
    put_le16(p, uint16_t(v.x));
    put_le16(p + 2, uint16_t(v.y));
    put_le16(p + 4, uint16_t(v.z));
}

void make_current(const psx_matrix &m) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
}

// Draws a puff that faces the viewer. Its position is in the effect's space and goes through
// draw_matrix, which the main task rebuilds each frame; the sprite's own matrix carries scale
// without rotation. The table's length sets its life.
void fx_weapon1_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    const smoke_task &d = fx_own<smoke_task>();
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(0, weapon1_set));
    smoke_record.table = table;
    smoke_record.page_batch = render_object_get_batch(0, weapon1_set);
    psx_matrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = d.scale;
    make_current(draw_matrix);
    psx_vector t{}, n{};
    int32_t flag = 0;
    psx_rot_trans(&d.position, &t, &flag);
    psx_vector_normal(&t, &n);
    // Pulls the puff 1000 units toward the eye along the line of sight, so the spikes it rises
    // from do not hide it. A point at depth 5000 straight ahead moves to 4000.
    m.t[0] = t.x - (n.x * SMOKE_PUSH >> 12);
    m.t[1] = t.y - (n.y * SMOKE_PUSH >> 12);
    m.t[2] = t.z - (n.z * SMOKE_PUSH >> 12);
    make_current(m);
    smoke_record.frame = uint16_t(s.word1);
    weapon1_cursor = draw_effect_sprite(&smoke_record, nullptr, 12, weapon1_cursor);
    fx_sprite_advance(s, table);
}

void add_smoke(int32_t x, int32_t y, int32_t z, int32_t scale) {
    if (smoke_task *t = fx_add<smoke_task>(fx_weapon1_smoke))
        *t = {{int16_t(x), int16_t(y), int16_t(z), 0}, int16_t(scale)};
}

void fx_weapon1_shake(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const shake_task &k = fx_own<shake_task>();
    const int32_t n = s.word1;
    if (n >= k.up + k.hold + k.down) {
        // Cleared on the way out, or the camera would stay at its last offset.
        camera_shake = 0;
        fx_end(s);
        return;
    }
    const int32_t d = weapon1_shake_level(n, k.amplitude, k.up, k.hold, k.down);
    // The sign flips every frame. Shakes share this one variable, so if two overlap the last to
    // run in a frame decides it.
    camera_shake = int16_t(n % 2 ? d : -d);
    s.word1++;
}

void fx_weapon1_start_shake(int32_t amplitude, int32_t up, int32_t hold, int32_t down) {
    if (shake_task *k = fx_add<shake_task>(fx_weapon1_shake))
        *k = {int16_t(amplitude), int16_t(up), int16_t(hold), int16_t(down)};
}

// One smoke of a ring of radius 500-1000 (bursts) or about the limbs, drawn a, r first.
void dust_puff(int32_t x, int32_t z, int32_t inner, int32_t scale_mask) {
    const int32_t a = host_rand() & 0xFFF;
    // Gives 0 to 499 on top of inner: bursts, with 500, fall 500 to 999 from the centre, and
    // limbs, with 300, fall 300 to 799.
    const int32_t r = host_rand() % 500;
    const int32_t px = x + ((r + inner) * psx_rsin(a) >> 12);
    const int32_t pz = z + ((r + inner) * psx_rcos(a) >> 12);
    // The mask sets the spread of sizes: 0x7FF gives 6144 to 8191, 0xFFF gives up to 10239.
    add_smoke(px, 0, pz, (host_rand() & scale_mask) + 6144);
}

// The accumulator is a template argument, so two tasks of one kind share it. That works because
// each drains what it adds: a step of 512 goes to 256, then 0, for two puffs.
template <int32_t STEP, int32_t FRAMES, int32_t *ACCUMULATOR> void fx_weapon1_dust_of(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const dust_task &d = fx_own<dust_task>();
    *ACCUMULATOR += STEP;
    while (*ACCUMULATOR > 255) {
        *ACCUMULATOR -= 256;
        dust_puff(d.x, d.z, 500, 0xFFF);
    }
    if (++s.word1 >= FRAMES) fx_end(s);
}

// Two puffs a frame for 10 frames, and one a frame for 40.
constexpr task_routine fx_weapon1_burst_dust = fx_weapon1_dust_of<512, 10, &burst_accumulator>;
constexpr task_routine fx_weapon1_dust = fx_weapon1_dust_of<256, 40, &dust_accumulator>;

void add_dust(task_routine routine, int16_t x, int16_t z) {
    if (dust_task *d = fx_add<dust_task>(routine)) *d = {x, 0, z};
}

// Releases the puffs owed round the limb and returns the remainder, which the caller has to store.
int32_t fx_weapon1_dust_ring(const fx_actor &a, int32_t accumulator) {
    while (accumulator > 255) {
        accumulator -= 256;
        dust_puff(a.x, a.z, 300, 0x7FF);
    }
    return accumulator;
}

// Poses and draws the limb's parts one at a time. Part c goes with bone c + 1, and a part or bone
// that is absent is passed over.
void fx_weapon1_draw_actor(int32_t actor) {
    const fx_actor *a = fx_actor_of(actor);
    if (!a || !fx_world.actor_bone_matrix) return;
    // One buffer for every part, refilled each time, so a part has to be drawn before the next is
    // transformed.
    static psx_svector limb[POLY_MAX_VERTICES];
    const poly_part_style style{POLY_DRAW_CUE, 0, -1, 0x20, 0, 0};
    for (int32_t c = 0; c < a->joint_count; c++) {
        const poly_part *part = poly_model_part(&weapon1_model, c);
        const psx_matrix *bone = fx_world.actor_bone_matrix(actor, c + 1);
        if (!part || !bone) continue;
        psx_matrix r{};
        // Taking the camera out of the bone matrix leaves the vertices in the space the camera
        // looks at. They are then drawn under the plain camera matrix set below.
        relative_matrix(fx_camera(), bone, &r);
        make_current(r);
        const int32_t n = poly_part_transform(part, limb, POLY_MAX_VERTICES, 1);
        make_current(*fx_camera());
        psx_update_transform();
        const poly_vertex_source source{limb, n, nullptr, 0, 0};
        draw_poly_part(part, &style, &source);
    }
    // These polygons go straight to the primitive buffer. The cursor has to catch up before the
    // next sprite draw continues from it.
    weapon1_cursor = psx_get_prim_buffer();
}

// A limb's way up or down: its first run only places it (and is not drawn), then it moves
// a step a frame with a puff of dust each step.
struct limb_path {
    int32_t steps; // runs that move it
    int32_t step;  // y per run (negative y is up)
    int32_t rising;
};
// Fourteen steps of 333 bring a limb from 5000 to 338, and the last run sets the remaining 338 to
// 0. Sinking takes 29 steps of 166, ending 4814 under the ground.
constexpr limb_path RISE = {14, -RISE_STEP, 1}, SINK = {29, SINK_STEP, 0};

// Run 0 places the limb, runs 1 to p.steps move it, and one more draws it where it came to rest
// and ends. Drawing comes before moving, so the picture shows the height left by the previous run.
void move_limb(const limb_path &p) {
    task_slot &s = fx_running_slot();
    const int32_t actor = fx_own<limb_task>().actor;
    fx_actor *a = fx_actor_of(actor);
    if (s.word1 > 0) fx_weapon1_draw_actor(actor);
    // A paused limb is still drawn above but neither moves nor counts.
    if (fx_paused() || !a) return;
    const int32_t n = s.word1;
    if (n > p.steps) {
        fx_end(s);
        return;
    }
    if (n == 0) {
        // Risen from well under the ground; sinking, kept from the scene's own draw.
        if (p.rising)
            a->y = RISE_DEPTH;
        else
            a->state_flags |= OWN_DRAW;
    } else {
        a->y = int16_t(a->y + p.step);
        // Adds exactly one puff's worth, so each step of each limb makes one puff although they
        // share the accumulator.
        rise_accumulator = fx_weapon1_dust_ring(*a, rise_accumulator + 256);
        if (p.rising && n == p.steps) {
            // Hands the limb back to the scene's own drawing. The rise does not set this bit
            // anywhere; the sink does, on its first run.
            a->state_flags &= ~OWN_DRAW;
            a->y = 0;
        }
    }
    s.word1++;
}

void fx_weapon1_rise(int32_t) {
    move_limb(RISE);
}

void fx_weapon1_sink(int32_t) {
    move_limb(SINK);
}

void add_limb(task_routine routine, int16_t actor) {
    if (limb_task *t = fx_add<limb_task>(routine)) t->actor = actor;
}

// The second argument is unused; it is there to fit the callback of for_each_target_timed.
void fx_weapon1_raise(int16_t actor, int16_t) {
    add_limb(fx_weapon1_rise, actor);
}

void fx_weapon1_lower(int16_t actor, int16_t) {
    add_limb(fx_weapon1_sink, actor);
}

// Moves the working mesh to key n / 4 over four frames. The gap is measured on the first of them
// from wherever the mesh stands, so n has to pass through every value in order; skipping a first
// frame would reuse the previous key's gaps.
void fx_weapon1_morph(int32_t n) {
    const int32_t k = n / 4, step = n % 4;
    for (int32_t i = 0; i < WEAPON1_SPIKE_VERTICES; i++) {
        psx_svector w{};
        fetch_working(i, &w);
        const psx_svector &key = WEAPON1_KEY_SHAPES[k][i];
        if (step == 0)
            deltas[i] = {int16_t(w.x - key.x), int16_t(w.y - key.y), int16_t(w.z - key.z), 0};
        // The share of the gap still left: 3072, 2048, 1024, then 0. A vertex 400 from its key
        // stands 300, 200 and 100 away, then exactly on it, so errors do not pile up from key to
        // key.
        const int32_t f = 4096 - (step + 1) * 1024;
        store_working(i, {int16_t(key.x + (deltas[i].x * f >> 12)),
                          int16_t(key.y + (deltas[i].y * f >> 12)),
                          int16_t(key.z + (deltas[i].z * f >> 12)), 0});
    }
}

// The second copy's own transform (turned back, squeezed in z, moved out along x).
void second_copy_local(psx_matrix *out) {
    // These values must match what fx_weapon1_draw_spikes uses for copy 1, or the smoke would rise
    // beside the spike instead of from it.
    const psx_svector turn = {0, -128, 0, 0};
    psx_rot_matrix_yxz(&turn, out);
    psx_scale_matrix(out, &SPIKE_SCALE);
    out->t[0] = SPIKE_X;
    out->t[1] = out->t[2] = 0;
}

void fx_weapon1_spike_smoke(void) {
    // Three tries a frame, as 768 is three times 256. A try that finds no rising vertex makes no
    // smoke but is still used up.
    smoke_accumulator += 768;
    while (smoke_accumulator > 255) {
        smoke_accumulator -= 256;
        const int32_t b = weapon1_smoke_vertex(host_rand() % WEAPON1_SPIKE_VERTICES);
        if (b < 0) continue;
        psx_svector v{};
        fetch_working(b, &v);
        psx_matrix local{};
        second_copy_local(&local);
        make_current(local);
        psx_vector p{};
        int32_t flag = 0;
        psx_rot_trans(&v, &p, &flag);
        // The first copy is the mirror image of the second in x, so flipping every other puff
        // shares the smoke between them from one computed point.
        if (mirror_toggle) p.x = -p.x;
        mirror_toggle ^= 1;
        add_smoke(p.x, p.y, p.z, (host_rand() & 0x7FF) + 6144);
    }
}

// A layer that was not captured, or a host without layer_object, binds null rather than a stale
// texture.
void bind_layers(void) {
    prim_batch *tri = weapon1_layers[0] >= 0 && fx_world.layer_object
                          ? fx_world.layer_object(weapon1_layers[0])
                          : nullptr;
    prim_batch *quad = weapon1_layers[1] >= 0 && fx_world.layer_object
                           ? fx_world.layer_object(weapon1_layers[1])
                           : nullptr;
    psx_bind_texture(9, 4, tri);
    psx_bind_texture(9, 1, tri);
    psx_bind_texture(11, 4, quad);
    psx_bind_texture(11, 1, quad);
}

void fx_weapon1_draw_spikes(void) {
    psx_set_far_color(128, 128, 128);
    for (int32_t copy = 0; copy < 2; copy++) {
        // The copies turn opposite ways by 128 of 4096, about 11 degrees, and stand 1000 to either
        // side of the middle.
        spike_angles.y = int16_t(copy == 0 ? 128 : -128);
        psx_matrix local{}, m{};
        psx_rot_matrix_yxz(&spike_angles, &local);
        psx_scale_matrix(&local, &SPIKE_SCALE);
        local.t[0] = copy == 0 ? -SPIKE_X : SPIKE_X;
        local.t[1] = local.t[2] = 0;
        // Negating the first column mirrors the mesh in x. That also reverses the winding of its
        // faces, and the last value of the style below tells the draw which copy it is handling.
        if (copy == 0)
            for (auto &row : local.m)
                row[0] = int16_t(-row[0]);
        psx_comp_matrix(&draw_matrix, &local, &m);
        make_current(m);
        psx_update_transform();
        bind_layers();
        const poly_part_style style{POLY_DRAW_CUE, weapon1_spike_fade,          -1,
                                    0x40,          uint8_t(fx_view.scale != 2), uint8_t(copy == 1)};
        draw_poly_part(&working_part, &style, nullptr);
    }
    weapon1_cursor = psx_get_prim_buffer();
}

// Morphs for 28 frames, then holds the final shape until frame 73. While paused the shape and
// count stand still, but the spikes are still drawn.
void fx_weapon1_spikes(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t n = s.word1;
    if (!fx_paused() && n < MORPH_FRAMES) {
        fx_weapon1_morph(n);
        // Falls evenly from 4096: frame 14 gives 2048 and frame 27 gives 147. From frame 28 the
        // branch below holds it at 0.
        weapon1_spike_fade = int16_t(4096 - n * 4096 / MORPH_FRAMES);
        // Has to follow the morph, whose fresh vertices and gaps it reads.
        fx_weapon1_spike_smoke();
    } else if (!fx_paused()) {
        weapon1_spike_fade = 0;
    }
    fx_weapon1_draw_spikes();
    if (fx_paused()) return;
    if (n >= SPIKE_LAST) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Takes the floor's picture for the spikes' textures. It runs on frame 0, before the dust of frame
// 1 and the spikes of frame 11 exist, so neither can appear in it.
void fx_weapon1_capture_ground(void) {
    const bool large = fx_view.scale == 2;
    layer_placement.m[0][0] = effect_matrix.m[0][0];
    layer_placement.m[2][2] = effect_matrix.m[0][0];
    // Both entries zero effect_angles through reset_state, so the first branch is the one taken.
    layer_placement.t[2] = effect_angles.y == 0 ? -effect_matrix.t[2] : effect_matrix.t[2];
    psx_comp_matrix(&LAYER_VIEW, &layer_placement, &layer_matrix);
    make_current(layer_matrix);
    // Without a capture service the layer ids stay as they are, normally -1, and the spikes bind
    // null textures.
    if (!fx_world.capture_floor) return;
    // The first layer serves textured triangles, the second textured quads; each is
    // left out when no layer is free.
    static const int32_t BATCH_KINDS[2] = {4, 12};
    for (int32_t i = 0; i < 2; i++) {
        const fx_floor_capture request = {
            &layer_matrix,     fx_view.x,           fx_view.y, large ? 128 : 64,
            large ? 255 : 128, {0, BATCH_KINDS[i]}, 4};
        weapon1_layers[i] = fx_world.capture_floor(&request);
    }
}

void free_layers(void) {
    for (int32_t &layer : weapon1_layers) {
        if (layer >= 0 && fx_world.free_layer) fx_world.free_layer(layer);
        // Marks the slot empty, so a second call cannot free the same layer twice.
        layer = -1;
    }
}

void rebuild_draw_matrix(void) {
    psx_comp_matrix(fx_camera(), &effect_matrix, &draw_matrix);
}

void fx_weapon1_main(int32_t) {
    // Done before the held test, so puffs and spikes still follow the camera while the timeline
    // stands still.
    rebuild_draw_matrix();
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f == 0) fx_weapon1_capture_ground();
    if (f == 1) {
        fx_weapon1_start_shake(50, 0, 10, 0);
        add_dust(fx_weapon1_burst_dust, 2500, -3500);
        add_dust(fx_weapon1_burst_dust, -2500, -3500);
        play_effect_sound(' ', 64, 332);
    }
    // Spikes added here finish their 28 morph frames at about frame 39, when the limbs start to
    // rise.
    if (f == 11) {
        fx_add_task(fx_weapon1_spikes);
        fx_weapon1_start_shake(20, 0, 28, 15);
    }
    if (f == 39) {
        for_each_target_timed(WEAPON1_LIMBS, 0, 0, fx_weapon1_raise);
        play_effect_sound(' ', 64, 338);
    }
    // Undoes what the first entry set up: the hidden cursor, the camera, the floor layers and the
    // limb model. The rise begins at 39 and takes 16 runs, so by now nothing draws from the model.
    if (f == MAIN_LAST) {
        cursor_hidden = 0;
        fx_world.set_camera_preset(1);
        free_layers();
        poly_model_free(&weapon1_model);
        fx_end(s);
        return;
    }
    s.word1++;
}

// The way down uses neither spikes nor floor layers. Shake and dust both last 40 frames, and the
// limbs are lowered from the first frame.
void fx_weapon1_sink_main(int32_t) {
    rebuild_draw_matrix();
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f == 0) {
        fx_weapon1_start_shake(20, 0, 30, 10);
        add_dust(fx_weapon1_dust, 2500, -3500);
        add_dust(fx_weapon1_dust, -2500, -3500);
        for_each_target_timed(WEAPON1_LIMBS, 0, 0, fx_weapon1_lower);
        play_effect_sound(' ', 64, 632);
    }
    if (f == SINK_LAST) {
        // The sink takes 31 runs, so the limbs are finished with the model well before frame 46.
        poly_model_free(&weapon1_model);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_weapon1_read_parts(void) {
    // Frees an earlier model first, so restarting the effect does not leak it.
    poly_model_free(&weapon1_model);
    const char *path = fx_world.data_path ? fx_world.data_path(WEAPON1_MODEL_FILE) : nullptr;
    poly_model_load(path, &weapon1_model);
}

// Clears counters and angles but leaves the working mesh and its gaps alone, which lets the second
// entry keep the deformed shape.
void reset_state(void) {
    spike_angles = {0, 0, 0, 0};
    smoke_accumulator = burst_accumulator = dust_accumulator = rise_accumulator = 0;
    mirror_toggle = 0;
    effect_angles = {0, 0, 0, 0};
    // Also clears the translation, which the rotation built later in begin_common does not write.
    std::memset(&effect_matrix, 0, sizeof effect_matrix);
    // Opens the part just when nothing has yet, as when the second entry runs first. The first
    // entry has already opened it after restoring the bytes.
    if (!working_part.data)
        poly_part_open(working, sizeof working, "weapon/weapon1 spike", &working_part);
}

// Needs reset_state beforehand, as the matrices are built from effect_angles.
void begin_common(void) {
    weapon1_cursor = psx_get_prim_buffer();
    load_fx_weapon1();
    psx_rot_matrix_yxz(&effect_angles, &effect_matrix);
    rebuild_draw_matrix();
}

} // namespace

// The tests read the deforming mesh through it.
int32_t weapon1_working_vertex(int32_t i, psx_svector *out) {
    // Checks both the vertex count and the buffer's size. On 0 the output is left untouched.
    if (i < 0 || i >= WEAPON1_SPIKE_VERTICES || sizeof working < 4 + 8 * size_t(i + 1)) return 0;
    fetch_working(i, out);
    return 1;
}

// A ramp up, a level stretch and a ramp down. With 20, 0, 28, 15 it gives 20 for frames 0 to 27,
// 10 at frame 35 and 0 from 43. A zero up or down makes its branch unreachable, so neither
// division can be by zero.
int32_t weapon1_shake_level(int32_t n, int32_t amplitude, int32_t up, int32_t hold, int32_t down) {
    if (n < up) return (n * 4096 / up * amplitude) >> 12;
    if (n - up < hold) return amplitude;
    if (n - up - hold < down) return (amplitude * (4096 - ((n - up - hold) << 12) / down)) >> 12;
    return 0;
}

// Searches the whole mesh once, wrapping round from start, for a vertex that began the step below
// its key and so is moving up (negative y is up). A random start spreads the smoke over such
// vertices. Gives -1 when none is rising; start must not be negative.
int32_t weapon1_smoke_vertex(int32_t start) {
    for (int32_t k = 0; k < WEAPON1_SPIKE_VERTICES; k++) {
        const int32_t i = (start + k) % WEAPON1_SPIKE_VERTICES;
        if (deltas[i].y > 0) return i;
    }
    return -1;
}

void load_fx_weapon1(void) {
    fx_load_module(&weapon1_set, "weapon/weapon1");
}

int32_t start_fx_weapon1_1(uint16_t, int32_t actor) {
    // Undoes the last run's deformation. Without it the morph would begin from the final shape
    // instead of the untouched mesh.
    std::memcpy(working, WEAPON1_SPIKE, sizeof working);
    poly_part_open(working, sizeof working, "weapon/weapon1 spike", &working_part);
    reset_state();
    begin_common();
    // Comes after begin_common, which builds the effect matrix handed to the script.
    start_camera_script(&weapon1_camera, WEAPON1_CAMERA_SCRIPT, size_t(WEAPON1_CAMERA_WORDS),
                        &effect_matrix, int16_t(actor));
    fx_add_task(fx_weapon1_main);
    cursor_hidden = 1;
    fx_weapon1_read_parts();
    return 0;
}

// Both arguments are ignored, the limbs coming from WEAPON1_LIMBS. It starts no camera script and
// leaves the cursor alone, so its main task has just the model to free.
int32_t start_fx_weapon1_2(uint16_t, int32_t) {
    reset_state();
    begin_common();
    fx_add_task(fx_weapon1_sink_main);
    fx_weapon1_read_parts();
    return 0;
}
