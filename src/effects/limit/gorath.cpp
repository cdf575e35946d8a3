/*
 * Raises a textured block out of the floor, lifts the actors standing on it, slides it into a
 * second shape and breaks it into its faces. A one-run setup task captures the floor, saves the
 * actors and prepares the geometry, then leaves a timeline task that starts the ground task. The
 * ground task steps through states 0 to 5, drawing and lifting on each run, while the timeline
 * handles fade, strikes and closing. The tasks talk through gorath_flags. A second entry joins the
 * running effect by replacing its targets, and waiter tasks mark when each entry may go on.
 */
#include "effects/limit/gorath.h"

#include <cstring>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "host/host_rand.h"

render_object *gorath_handle;
uint32_t gorath_flags;
// An index of -1 means no layer is held. Layer 0 textures the quads and layer 1 the triangles.
int32_t gorath_layers[2] = {-1, -1};
int32_t gorath_flip;
// Places the block: the targets' centre on the floor, with a half turn about y when gorath_flip is
// 1.
psx_matrix gorath_matrix;

namespace {

constexpr int32_t RISE_SOUND = 332, SLIDE_SOUND = 331, STAND_SOUND = 421, BREAK_SOUND = 338,
                  GLINT_SOUND = 393;
constexpr int32_t FIRST_END = 362;
constexpr int32_t PIECE_GONE = 12;
// The grid over the block: 512-unit cells from its corner.
constexpr int32_t GRID_COLUMNS = 9, GRID_ROWS = 14, GRID_X0 = 2184, GRID_Z0 = 3696;
constexpr int32_t GRID_ENTRIES = 2 * GORATH_FACES;
// The actor is lifted while drawn this way; its own bit is kept.
constexpr uint32_t LIFTED = 0x10;

// ---- the ground block, as its writer made it; the working copy the slide rewrites
#include "effects/limit/gorath_block.inc"
// make_block and slide walk these tables by raw byte offsets, so a table of another length must
// not compile.
static_assert(sizeof GORATH_BLOCK_TABLE == GORATH_BLOCK_BYTES);
static_assert(sizeof GORATH_SLID_TABLE == 8 * GORATH_VERTICES);
const uint8_t *const gorath_block_base = GORATH_BLOCK_TABLE;
constexpr uint16_t BLOCK_PAGE = 0x012c;

uint8_t gorath_block_work[GORATH_BLOCK_BYTES];
psx_svector gorath_block_slid[GORATH_VERTICES];
mesh_blob gorath_block;
int32_t g_block_made;

// A quad's corners run in strip order: its two triangles are 0, 1, 2 and 1, 3, 2.
struct face {
    int16_t v[4]; // vertex indices
    uint8_t uv[4][2];
    uint8_t grey;
    uint8_t quad;
};
face g_faces[GORATH_FACES];

// The faces as the drawers and the lift walk them: the triangles, then the quads.
void make_block(void) {
    if (g_block_made) return;
    // The block holds 4 bytes, then 8 per vertex, then two face lists, each opened by a 4-byte
    // header that starts with its count. A triangle takes 16 bytes and a quad 20.
    const uint8_t *p = gorath_block_base + 4 + 8 * GORATH_VERTICES;
    const int32_t triangles = le16(p), quads = le16(p + 4 + 16 * GORATH_TRIANGLES);
    if (triangles != GORATH_TRIANGLES || quads != GORATH_QUADS)
        debug_print("ERROR: GORATH BLOCK OF THE WRONG FACE COUNT \n");
    p += 4;
    for (int32_t i = 0; i < GORATH_FACES; i++) {
        face &f = g_faces[i];
        f = {};
        f.quad = i >= GORATH_TRIANGLES;
        // Steps over the header between the last triangle and the first quad.
        if (i == GORATH_TRIANGLES) p += 4;
        // Corners are stored as byte offsets into the 8-byte vertices, so a stored 24 is vertex 3.
        for (int32_t k = 0; k < (f.quad ? 4 : 3); k++)
            f.v[k] = int16_t(le16(p + 2 * k) / 8);
        // The fourth pair has a meaning for quads alone, and face_packet reads it only for them.
        static const int32_t uv_at[4] = {8, 12, 14, 16};
        for (int32_t k = 0; k < 4; k++)
            f.uv[k][0] = p[uv_at[k]], f.uv[k][1] = p[uv_at[k] + 1];
        f.grey = p[f.quad ? 18 : 6];
        p += f.quad ? 20 : 16;
    }
    for (int32_t i = 0; i < GORATH_VERTICES; i++) {
        const uint8_t *v = GORATH_SLID_TABLE + 8 * i;
        gorath_block_slid[i] = {int16_t(le16(v)), int16_t(le16(v + 2)), int16_t(le16(v + 4)), 0};
    }
    g_block_made = 1;
}

// Reads the working mesh, so the answer changes as slide moves the vertices. The end shape is in
// gorath_block_slid and stays fixed.
psx_svector block_vertex(int32_t i) {
    psx_svector v{};
    mesh_get_vertex(&gorath_block, i, &v);
    return v;
}

// ---- the module's records
uint32_t gorath_targets;
int32_t gorath_actor;
int16_t gorath_viewport[4];
psx_svector gorath_deltas[GORATH_VERTICES];
psx_svector gorath_saved_positions[10];
uint32_t gorath_saved_flags[10];
uint8_t *gorath_cursor;

// One face in flight. It turns about centre by angles and is offset by rise. age counts the runs
// flown, and at PIECE_GONE the face is no longer drawn.
struct piece {
    psx_svector centre;
    int16_t delay;
    psx_svector angles;
    int16_t age;
    int16_t spin_x, rise, spin_z, rise_speed;
};
piece gorath_pieces[GORATH_FACES];

// Links the faces filed under one grid cell. next is an index into gorath_grid_entries, not a
// pointer.
struct grid_entry {
    int16_t next; // -1 ends the list
    int16_t face;
};
int16_t gorath_grid[GRID_ROWS][GRID_COLUMNS];
grid_entry gorath_grid_entries[GRID_ENTRIES];
int32_t gorath_grid_count;

// The pieces' frame: the block's matrix with the camera in it.
psx_matrix gorath_piece_frame;

struct main_data {
    psx_svector centre; // words 2-5
    int16_t spare[4];
    int16_t phase; // word 10
    int16_t end;   // word 11
};
struct ground_data {
    psx_svector centre;
    int16_t spare[4];
    int16_t state; // word 10
    int16_t t;     // word 11
};
struct wait_data {
    int16_t spare[8];
    int16_t bit; // word 10: 0x40 or 0x80
};

void sound(int32_t id) {
    play_effect_sound(32, pan_of_targets(uint16_t(gorath_targets)), id);
}

void load(const psx_matrix &m) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

// ---- the block and its pieces drawn face by face
void halve_uvs(uint8_t *packet, bool quad) {
    // Below scale 2 the floor is captured at 96 by 128 instead of 192 by 256, so texture
    // coordinates made for the larger picture are halved: 200 becomes 100.
    if (fx_view.scale == 2) return;
    for (int32_t at : {12, 13, 20, 21, 28, 29})
        packet[at] >>= 1;
    if (quad) packet[36] >>= 1, packet[37] >>= 1;
}

// The packet of a face whose corners are projected, in the colour and code given.
void face_packet(const face &f, const uint8_t *rgb, uint8_t code) {
    // Only colour, code, texture coordinates and page are written here, so the face must have been
    // projected by project_face just before. The length byte counts the words after the first: 9
    // for a 40-byte quad, 7 for a 32-byte triangle.
    uint8_t *packet = psx_get_prim_buffer();
    std::memset(packet, 0, 40);
    packet[3] = f.quad ? 9 : 7;
    std::memcpy(packet + 4, rgb, 3);
    packet[7] = code;
    packet[12] = f.uv[0][0], packet[13] = f.uv[0][1];
    packet[20] = f.uv[1][0], packet[21] = f.uv[1][1];
    put_le16(packet + 22, BLOCK_PAGE);
    packet[28] = f.uv[2][0], packet[29] = f.uv[2][1];
    if (f.quad) packet[36] = f.uv[3][0], packet[37] = f.uv[3][1];
    halve_uvs(packet, f.quad);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
    gorath_cursor = packet;
}

// 1 when the corners projected cleanly and the face is to be drawn; quads also need a
// depth in front of the eye when `depth_test`.
int32_t project_face(const face &f, const psx_svector *v, bool depth_test, int32_t *error) {
    // The flag is read right after the first three corners, so it speaks for those alone. The mask
    // picks the depth saturation and divide overflow bits. Callers need error apart from the
    // result because a face turned away also returns 0 but is no failure.
    psx_gte_set_vertices3(&v[0], &v[1], &v[2]);
    psx_gte_project_vertices3();
    int32_t flag = 0, facing = 0;
    psx_gte_store_flag(&flag);
    *error = (flag & 0x60000) != 0;
    if (*error) return 0;
    psx_gte_store_nclip(&facing);
    if (facing <= 0) return 0;
    if (f.quad) {
        psx_gte_set_vertex3(&v[3]);
        psx_gte_project_vertex3();
        int32_t depth = 0;
        psx_gte_store_otz_avg(&depth);
        if (depth_test && depth <= 0) return 0;
    }
    return 1;
}

// The whole block, each face's grey showing through the captured floor by a / 4096.
void gorath_draw_block(int32_t a) {
    static const uint8_t grey128[3] = {128, 128, 128};
    for (const face &f : g_faces) {
        psx_svector v[4];
        for (int32_t k = 0; k < (f.quad ? 4 : 3); k++)
            v[k] = block_vertex(f.v[k]);
        int32_t error = 0;
        if (!project_face(f, v, true, &error)) continue;
        // The colour goes from 128 towards the face's grey by a / 4096. With grey 64, a = 2048
        // gives 96 and a = 4096 gives 64. The far colour is shared state and stays at the last
        // face's grey afterwards.
        psx_set_far_color(f.grey, f.grey, f.grey);
        uint8_t rgb[3];
        psx_depth_cue(grey128, a, rgb);
        face_packet(f, rgb, f.quad ? 0x2c : 0x24);
    }
}

// The block broken into its faces: each flies once its delay is below a.
void gorath_draw_pieces(int32_t a) {
    const bool paused = fx_paused() != 0;
    for (int32_t i = 0; i < GORATH_FACES; i++) {
        piece &p = gorath_pieces[i];
        const face &f = g_faces[i];
        // A piece is retired by age alone, so one that is still waiting for its delay is drawn in
        // place.
        if (p.age >= PIECE_GONE) continue;
        if (p.delay < a && !paused) {
            p.angles.x = int16_t(p.angles.x + p.spin_x);
            p.angles.z = int16_t(p.angles.z + p.spin_z);
            p.rise = int16_t(p.rise + p.rise_speed);
            p.age++;
        }
        // The corners are taken relative to the centre and the matrix adds the centre back, so the
        // face turns about its own middle. With angles and rise at zero the two cancel, and the
        // face sits where the whole block showed it.
        psx_matrix m{};
        psx_rot_matrix(&p.angles, &m);
        m.t[0] = p.centre.x, m.t[1] = p.centre.y + p.rise, m.t[2] = p.centre.z;
        psx_matrix placed;
        psx_comp_matrix(&gorath_piece_frame, &m, &placed);
        load(placed);
        psx_svector v[4];
        for (int32_t k = 0; k < (f.quad ? 4 : 3); k++) {
            const psx_svector b = block_vertex(f.v[k]);
            v[k] = {int16_t(b.x - p.centre.x), int16_t(b.y - p.centre.y), int16_t(b.z - p.centre.z),
                    0};
        }
        int32_t error = 0;
        if (!project_face(f, v, false, &error)) {
            // A piece that failed to project is dropped for good, while one merely turned away is
            // skipped for this run and may show again as it spins.
            if (error) p.age = PIECE_GONE;
            continue;
        }
        // Fading needs the far colour the ground task set to black. Age 5 blends by 512 and age 8
        // by 2048. Age 12 reaches the full 4096 on the last run drawn. Bit 0x02 makes the
        // primitive semi-transparent.
        const bool fading = p.age > 4;
        const uint8_t grey[3] = {f.grey, f.grey, f.grey};
        uint8_t rgb[3];
        psx_depth_cue(grey, fading ? (p.age - 4) * 512 : 0, rgb);
        const uint8_t code = uint8_t((f.quad ? 0x2c : 0x24) | (fading ? 0x02 : 0));
        face_packet(f, rgb, code);
    }
}

// Centres come from the slid shape, and clearing each piece resets its age, so this must run again
// for every new effect.
void gorath_spawn_pieces(void) {
    for (int32_t i = 0; i < GORATH_FACES; i++) {
        const face &f = g_faces[i];
        const int32_t n = f.quad ? 4 : 3;
        int32_t sx = 0, sy = 0, sz = 0;
        for (int32_t k = 0; k < n; k++) {
            const psx_svector &v = gorath_block_slid[f.v[k]];
            sx += v.x, sy += v.y, sz += v.z;
        }
        piece &p = gorath_pieces[i];
        p = {};
        p.centre = {int16_t(sx / n), int16_t(sy / n), int16_t(sz / n), 0};
        // Up is negative y, so high faces break off first: a centre at y = -2254 gets delay 0, one
        // at -1127 gets 4 and one at 0 gets 16. The square makes the wait grow faster towards the
        // floor.
        const int32_t h = p.centre.y + 2254;
        p.delay = int16_t(h * h / 317532);
        const int32_t r = host_rand();
        p.spin_x = int16_t((r & 7) * 12 * (r & 0x800 ? 1 : -1));
        p.spin_z = int16_t(((r >> 3) & 7) * 12 * (r & (0x80 | 0x4000 | 0x200000) ? 1 : -1));
        // The low three bits also set spin_x, so faces that turn faster about x rise faster too.
        // Delay 0 with low bits 0 gives -56 per run; delay 16 with low bits 7 gives -324.
        p.rise_speed = int16_t(-((p.delay >> 1) + 28) * ((r & 7) + 2));
    }
}

// ---- the lift
// (b - c) x (a - b): its y is negative for a face turned up.
psx_vector face_normal(const psx_svector &a, const psx_svector &b, const psx_svector &c) {
    const psx_vector bc = {b.x - c.x, b.y - c.y, b.z - c.z};
    const psx_vector ab = {a.x - b.x, a.y - b.y, a.z - b.z};
    psx_vector n;
    psx_outer_product12(&bc, &ab, &n);
    return n;
}

// Tests x and z only. The point must lie on the same side of all three edges, which accepts one
// winding. Points on an edge count as inside, so no gap opens between neighbouring faces. The
// products are 64-bit so that they cannot overflow.
int32_t point_in_face(const psx_svector &p, const psx_svector &a, const psx_svector &b,
                      const psx_svector &c) {
    auto e = [&](const psx_svector &u, const psx_svector &v) {
        return int64_t(p.x - u.x) * -(v.z - u.z) + int64_t(p.z - u.z) * (v.x - u.x);
    };
    return e(a, b) <= 0 && e(b, c) <= 0 && e(c, a) <= 0;
}

void gorath_lift_actors(int32_t k) {
    const int32_t cx = gorath_matrix.t[0], cz = gorath_matrix.t[2];
    // The block reaches 3696 one way along z and 3416 the other, so a half turn swaps the two
    // limits.
    const int32_t near = gorath_flip ? 3416 : 3696, far = gorath_flip ? 3696 : 3416;
    for (int32_t i = 0; i < 10; i++) {
        fx_actor *a = fx_actor_of(i);
        if (!a || a->x < cx - 2184 || a->x > cx + 2184 || a->z < cz - near || a->z > cz + far)
            continue;
        // The probe and the new height start from the saved y. The actor's present y already holds
        // the last run's lift, which would otherwise add up run after run.
        const psx_svector at = {a->x, gorath_saved_positions[i].y, a->z, 0};
        int32_t h = 0;
        if (!gorath_lift_height(&at, k, &h)) continue;
        a->y = int16_t(gorath_saved_positions[i].y - h);
        if (h != 0)
            a->draw_flags |= LIFTED;
        else if (!(gorath_saved_flags[i] & LIFTED))
            a->draw_flags &= ~LIFTED;
    }
}

// ---- the floor pictures
void gorath_capture_floor(void) {
    const int32_t cx = gorath_matrix.t[0], cz = gorath_matrix.t[2];
    psx_matrix m{};
    // 1024 is a quarter turn, which tips the view to look straight down, and a flipped block adds
    // the half turn about y.
    const psx_svector down = {1024, int16_t(2048 * gorath_flip), 0, 0};
    psx_rot_matrix(&down, &m);
    if (gorath_flip) {
        m.t[0] = cx / 23, m.t[1] = -(cz / 28) - 5;
    } else {
        m.t[0] = -(cx / 23), m.t[1] = cz / 28 - 5;
    }
    m.t[2] = 512;
    // Scaling leaves the translation alone, which is why the centre was divided by 23 and 28 by
    // hand above. The block's 4368 by 7112 box shrinks to about 190 by 254, close to the larger
    // viewport.
    const psx_vector squeeze = {4096 / 23, 1, 4096 / 28};
    psx_scale_matrix(&m, &squeeze);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    for (int32_t i = 0; i < 2; i++) {
        const fx_floor_capture request = {&m,
                                          gorath_viewport[0],
                                          gorath_viewport[1],
                                          gorath_viewport[2],
                                          gorath_viewport[3],
                                          {0, i == 0 ? 12 : 4},
                                          4};
        const int32_t layer = fx_world.capture_floor(&request);
        if (layer >= 0) gorath_layers[i] = layer;
    }
}

// Resetting each index to -1 makes a second call harmless.
void free_layers(void) {
    for (int32_t &layer : gorath_layers)
        if (layer >= 0) {
            fx_world.free_layer(layer);
            layer = -1;
        }
}

void bind_layers(void) {
    prim_batch *tris = fx_world.layer_object(gorath_layers[1]);
    prim_batch *quads = fx_world.layer_object(gorath_layers[0]);
    psx_bind_texture(9, 4, tris);
    psx_bind_texture(9, 1, tris);
    psx_bind_texture(11, 4, quads);
    psx_bind_texture(11, 1, quads);
}

// The last run's restore and release: the waiters, the hold and the camera end with it.
void finish(bool restore) {
    if (restore)
        for (int32_t i = 0; i < 10; i++)
            if (fx_actor *a = fx_actor_of(i)) {
                a->y = gorath_saved_positions[i].y;
                if (!(gorath_saved_flags[i] & LIFTED)) a->draw_flags &= ~LIFTED;
            }
    gorath_flags |= GORATH_RELEASE | GORATH_DONE | GORATH_RISEN;
    effect_busy = 0;
    free_layers();
    stage_fade_level = 0;
}

// ---- the ground task
struct ground_values {
    int32_t hs, k, a;
};

ground_values values_of(int32_t state, int32_t t) {
    switch (state) {
    case 0:
        // The lift runs one step ahead of the block: at t = 15 hs is 3285 and k is 3504, just
        // short of the 3510 that state 1 holds.
        return {t * 219, (t + 1) * 219, t * 256};
    case 1:
    case 2:
    case 3:
        return {3510, 3510, 4096};
    case 4: {
        // The actors come down while the pieces fly: k is 22 at t = 31, and at t = 32 it would be
        // -87, so it is held at 0.
        const int32_t k = 3510 - (t + 1) * 109;
        return {3510, k < 0 ? 0 : k, 0};
    }
    default:
        return {0, 0, 0};
    }
}

// Each position is worked out from the untouched table, not from the previous run, so rounding
// does not build up. A delta of 100 gives 50 at s = 2048 and the full slid shape at s = 4096.
void slide(int32_t s) {
    for (int32_t i = 0; i < GORATH_VERTICES; i++) {
        psx_svector v;
        mesh_get_vertex(&gorath_block, i, &v);
        const uint8_t *base = gorath_block_base + 4 + 8 * i;
        const psx_svector &d = gorath_deltas[i];
        v = {int16_t(int16_t(le16(base)) + (d.x * s >> 12)),
             int16_t(int16_t(le16(base + 2)) + (d.y * s >> 12)),
             int16_t(int16_t(le16(base + 4)) + (d.z * s >> 12)), 0};
        mesh_set_vertex(&gorath_block, i, &v);
    }
}

// A pause freezes states and counters, but the block is still drawn and the actors are still
// lifted.
void fx_gorath_ground(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    ground_data &d = slot_data<ground_data>(s);
    ground_values v = values_of(d.state, d.t);
    int32_t piece_arg = d.t + 4;
    const bool paused = fx_paused() != 0;
    // A change to state 1 or 3 goes on in the same run as the new state; any other change
    // waits for the next run (and draws with the old state's values, the pieces at 4).
    bool waits = false;
    if (!paused) {
        if (d.state == 0) {
            if (d.t == 0) sound(RISE_SOUND);
            if (d.t >= 16) {
                d.state = 1, d.t = 0;
                v = values_of(1, 0);
            }
        }
        if (d.state == 1) {
            if (d.t == 4) {
                fx_add_task(fx_gorath_twin_flash);
                sound(GLINT_SOUND);
            }
            // Lets the first entry's waiter go. The extra step adds to the one at the end of the
            // run, so t goes from 21 to 23 and the state is one run shorter.
            if (d.t == 21) {
                gorath_flags |= GORATH_RISEN;
                d.t++;
            }
            if (d.t >= 32) {
                // When the second entry's sole target is the actor, the slide and the stand are
                // left out and the block breaks at once.
                d.state = gorath_flags & GORATH_ALONE ? 4 : 2;
                d.t = 0;
                waits = true;
            }
        } else if (d.state == 2) {
            // t is 1 on this state's first run, because the run that changed state still added one
            // at its end. The slide thus goes from 256 at t = 1 to 4096 at t = 16. State 4 starts
            // its count the same way.
            if (d.t == 1) sound(SLIDE_SOUND);
            slide(d.t * 256);
            if (d.t >= 16) {
                d.state = 3, d.t = 0;
                v = values_of(3, 0);
            }
        }
        if (d.state == 3 && !waits) {
            // State 2 falls through to here in the same run with t still 0, so this sound is
            // reached.
            if (d.t == 0) sound(STAND_SOUND);
            if (d.t == 6) fx_add_task(fx_gorath_launcher);
            if (d.t >= 70) {
                d.state = 4, d.t = 0;
                waits = true;
            }
        } else if (d.state == 4 && !waits) {
            if (d.t == 1) sound(BREAK_SOUND);
            if (d.t > 32) {
                d.state = 5, d.t = 0;
                waits = true;
            }
        } else if (d.state == 5 && !waits && d.t >= 2) {
            gorath_flags |= GORATH_GROUND_ENDED;
            fx_end(s);
        }
    }
    if (waits) piece_arg = 4;
    // Scaling y alone makes the block grow out of the floor from flat, with its outline unchanged.
    psx_matrix m = gorath_matrix;
    const psx_vector height = {4096, v.hs, 4096};
    psx_scale_matrix(&m, &height);
    psx_matrix combined;
    psx_comp_matrix(fx_camera(), &m, &combined);
    if (d.state <= 3) {
        load(combined);
        bind_layers();
        gorath_draw_block(v.a);
    } else {
        gorath_piece_frame = combined;
        // The whole block left the far colour at some face's grey, and the pieces fade towards
        // whatever is set here.
        psx_set_far_color(0, 0, 0);
        bind_layers();
        gorath_draw_pieces(piece_arg);
    }
    gorath_lift_actors(v.k);
    // An ended slot must not have its counters touched.
    if (paused || s.word0 == -1) return;
    s.word1++;
    d.t++;
}

// ---- the timeline
void fx_gorath_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    main_data &d = slot_data<main_data>(s);
    const int32_t r = s.word1;
    if (r == 15 && d.phase == 0) {
        d.phase = 2;
        if (ground_data *g = fx_add<ground_data>(fx_gorath_ground, FX_SEQUENCE_POOL)) {
            std::memcpy(g, &d, 8);
            g->state = 0, g->t = 0;
        } else {
            gorath_flags |= GORATH_GROUND_ENDED; // no block: the effect closes early
        }
    }
    // The flag is consumed at once, so the closing run is fixed a single time and counts from the
    // ground task's end instead of from FIRST_END.
    if (gorath_flags & GORATH_GROUND_ENDED) {
        gorath_flags &= ~uint32_t(GORATH_GROUND_ENDED);
        d.end = int16_t(r);
    }
    if (r < 16) {
        stage_fade_level = 0;
    } else if (r < 32) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        // The level climbs 128 a run, from 0 at run 16 to 1920 at run 31, then holds 2048. From
        // d.end it drops by 256 a run, reaching 256 at d.end + 7, the last run before finish
        // clears it.
        stage_fade_level = int16_t((r - 16) * 128);
    } else {
        stage_fade_level = int16_t(r < d.end ? 2048 : 2048 - (r - d.end) * 256);
    }
    if (r == 41) limit_strike_all(uint16_t(gorath_targets));
    // Strikes whatever gorath_targets holds by now, which begin_fx_gorath_2 may have replaced
    // since the first strike.
    if (r == 97 && !(gorath_flags & GORATH_ALONE)) limit_strike_all(uint16_t(gorath_targets));
    if (r == d.end + 8) {
        finish(!(gorath_flags & GORATH_ALONE));
        fx_end(s);
        return;
    }
    s.word1++;
}

// Runs once. The matrix and flip must be set before the floor capture, which reads both, and the
// actors must be saved before the ground task first lifts them.
void fx_gorath_setup(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t wide = fx_view.scale == 2;
    gorath_viewport[0] = int16_t(fx_view.x), gorath_viewport[1] = int16_t(fx_view.y);
    gorath_viewport[2] = int16_t(wide ? 192 : 96), gorath_viewport[3] = int16_t(wide ? 256 : 128);
    fx_end(s);
    psx_svector centre;
    targets_centre(gorath_targets, &centre);
    centre.y = 0;
    if (main_data *d = fx_add<main_data>(fx_gorath_main, FX_SEQUENCE_POOL)) {
        d->centre = centre;
        d->phase = 0;
        d->end = FIRST_END;
    } else {
        // Without its timeline nothing would end the effect or strike: strike now.
        limit_strike_all(uint16_t(gorath_targets));
        finish(false);
        return;
    }
    psx_svector place, angles;
    fx_world.actor_place(gorath_actor, &place, &angles);
    const int32_t facing = angles.y & 0xfff;
    // Angles have 4096 units to the turn: a facing of 2048 leaves the block as it is, and a facing
    // of 0 turns it half round.
    gorath_flip = facing >= 1024 && facing < 3072 ? 0 : 1;
    const psx_svector turn = {0, int16_t(2048 * gorath_flip), 0, 0};
    gorath_matrix = {};
    psx_rot_matrix(&turn, &gorath_matrix);
    gorath_matrix.t[0] = centre.x, gorath_matrix.t[1] = 0, gorath_matrix.t[2] = centre.z;
    gorath_capture_floor();
    for (int32_t i = 0; i < 10; i++)
        if (const fx_actor *a = fx_actor_of(i)) {
            gorath_saved_positions[i] = {a->x, a->y, a->z, 0};
            gorath_saved_flags[i] = a->draw_flags;
        }
    gorath_build_grid();
    const psx_svector *slid = gorath_slid_vertices();
    for (int32_t i = 0; i < GORATH_VERTICES; i++) {
        // This needs the unslid vertices, which entry_steps has put back in the working copy.
        // Otherwise the deltas would come out as zero after an earlier slide.
        const psx_svector b = block_vertex(i), &t = slid[i];
        gorath_deltas[i] = {int16_t(t.x - b.x), int16_t(t.y - b.y), int16_t(t.z - b.z), 0};
    }
    gorath_clear_flyers();
    gorath_spawn_pieces();
    gorath_start_camera(int16_t(gorath_actor));
}

// Does no work of its own: its presence in the sequence pool tells first_entry_running that an
// effect is under way.
void fx_gorath_hold(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    if (gorath_flags & GORATH_RELEASE) {
        s.word0 = -1;
        s.word1 = -1;
    }
}

// An effect of the first entry is under way while its hold lives: a flag of its own would
// outlive pools emptied under a play cut short.
bool first_entry_running(void) {
    // A slot may still name the routine after it ended, so word0 is checked as well.
    for (int32_t i = 0; i < SEQUENCE_TASK_SLOTS; i++)
        if (sequence_tasks.routine[i] == fx_gorath_hold && sequence_tasks.slot[i].word0 != -1)
            return true;
    return false;
}

void fx_gorath_wait(int32_t) {
    task_slot &s = fx_running_slot();
    // A waiter of the second entry with no effect to join would wait for ever.
    if ((gorath_flags & uint32_t(slot_data<wait_data>(s).bit)) || !first_entry_running()) fx_end(s);
}

void add_waiter(int16_t bit) {
    if (wait_data *w = fx_add<wait_data>(fx_gorath_wait)) w->bit = bit;
}

// The steps both entries take first.
void entry_steps(void) {
    make_block();
    std::memcpy(gorath_block_work, gorath_block_base, GORATH_BLOCK_BYTES);
    if (!gorath_block.vertices)
        mesh_blob_open(gorath_block_work, GORATH_BLOCK_BYTES, "GORATH BLOCK", &gorath_block);
    gorath_flags = 0;
    gorath_reset_launches();
    gorath_cursor = psx_get_prim_buffer();
    load_fx_gorath();
}

} // namespace

// Opens the mesh for callers that come before either entry. A mesh already open is returned as it
// stands, slid or not.
const mesh_blob *gorath_block_mesh(void) {
    make_block();
    if (!gorath_block.vertices) {
        std::memcpy(gorath_block_work, gorath_block_base, GORATH_BLOCK_BYTES);
        mesh_blob_open(gorath_block_work, GORATH_BLOCK_BYTES, "GORATH BLOCK", &gorath_block);
    }
    return &gorath_block;
}

const psx_svector *gorath_slid_vertices(void) {
    make_block();
    return gorath_block_slid;
}

// Files each face under the one cell that holds its centre, so a centre at 0, 0 goes to column 4,
// row 7. New entries go to the head of the cell's list. Faces centred outside the grid are not
// filed, so the probe cannot find them.
void gorath_build_grid(void) {
    gorath_block_mesh();
    gorath_grid_count = 0;
    for (auto &row : gorath_grid)
        for (int16_t &cell : row)
            cell = -1;
    for (int32_t i = 0; i < GORATH_FACES && gorath_grid_count < GRID_ENTRIES; i++) {
        const face &f = g_faces[i];
        const int32_t n = f.quad ? 4 : 3;
        int32_t sx = 0, sz = 0;
        for (int32_t k = 0; k < n; k++) {
            const psx_svector v = block_vertex(f.v[k]);
            sx += v.x, sz += v.z;
        }
        const int32_t column = (sx / n + GRID_X0) / 512, row = (sz / n + GRID_Z0) / 512;
        if (column < 0 || column >= GRID_COLUMNS || row < 0 || row >= GRID_ROWS) continue;
        grid_entry &e = gorath_grid_entries[gorath_grid_count++];
        e.next = gorath_grid[row][column];
        e.face = int16_t(i);
        gorath_grid[row][column] = int16_t(gorath_grid_count - 1);
    }
}

// Finds the highest upward face over or under the point, comparing mean corner heights. Starting
// best at 1 rules out faces below the floor. On a miss it returns 0 and leaves out untouched.
int32_t gorath_probe_floor(const psx_svector *point, gorath_probe *out) {
    psx_svector p = {int16_t(point->x - gorath_matrix.t[0]), point->y,
                     int16_t(point->z - gorath_matrix.t[2]), 0};
    // Undoing a half turn about y is just a change of sign on x and z.
    if (gorath_flip) p.x = int16_t(-p.x), p.z = int16_t(-p.z);
    const int32_t c = (p.x + GRID_X0) / 512, w = (p.z + GRID_Z0) / 512;
    int32_t best = 1, hits = 0;
    // A face is filed by its centre alone and may reach into the next cell, so the neighbouring
    // cells are searched too.
    for (int32_t row = w - 1; row <= w + 1; row++)
        for (int32_t column = c - 1; column <= c + 1; column++) {
            if (row < 0 || row >= GRID_ROWS || column < 0 || column >= GRID_COLUMNS) continue;
            for (int32_t e = gorath_grid[row][column]; e >= 0; e = gorath_grid_entries[e].next) {
                const face &f = g_faces[gorath_grid_entries[e].face];
                psx_svector v[4];
                const int32_t n = f.quad ? 4 : 3;
                int32_t sy = 0;
                for (int32_t k = 0; k < n; k++)
                    v[k] = block_vertex(f.v[k]), sy += v[k].y;
                int32_t inside = point_in_face(p, v[0], v[1], v[2]);
                if (f.quad && !inside) inside = point_in_face(p, v[1], v[3], v[2]);
                if (!inside || sy / n >= best) continue;
                const psx_vector n12 = face_normal(v[0], v[1], v[2]);
                if (n12.y > 0) continue;
                psx_vector unit;
                psx_vector_normal(&n12, &unit);
                out->first = v[0];
                out->normal = unit;
                out->height = sy / n;
                best = sy / n;
                hits++;
            }
        }
    return hits > 0;
}

int32_t gorath_lift_height(const psx_svector *point, int32_t k, int32_t *out) {
    gorath_probe probe;
    *out = 0;
    if (!gorath_probe_floor(point, &probe)) return 0;
    // The probe works in the block's own frame: the point there, at its height.
    psx_svector local = {int16_t(point->x - gorath_matrix.t[0]), point->y,
                         int16_t(point->z - gorath_matrix.t[2]), 0};
    if (gorath_flip) local.x = int16_t(-local.x), local.z = int16_t(-local.z);
    // The probe's mean height only chose the face. The plane gives the height at this very point,
    // and k scales it as the block is scaled: 700 at k = 3510 becomes 599.
    const int16_t h = plane_intersection(&local, &probe.first, &probe.normal);
    *out = int16_t(h * k >> 12);
    return 1;
}

void load_fx_gorath(void) {
    fx_load_module(&gorath_handle, "limit2/gorath");
}

// The hold goes in before the waiter, which ends at once if it finds no hold. If setup gets no
// slot, the targets are struck here and finish lets the hold and the waiter go.
void begin_fx_gorath(uint16_t targets, int32_t actor) {
    fx_add_task(fx_gorath_hold, FX_SEQUENCE_POOL);
    gorath_targets = targets;
    gorath_actor = actor;
    gorath_flags = 0;
    add_waiter(GORATH_RISEN);
    if (!fx_add_task(fx_gorath_setup)) {
        debug_printf("EFFECT: GORATH NOT STARTED, STRUCK AT ONCE \n");
        limit_strike_all(targets);
        finish(false);
        return;
    }
    effect_busy = 1;
}

// Starts no timeline of its own. The running one reads the new targets and the ALONE flag on its
// later runs. For actor 3 that flag needs a target mask of exactly 8.
void begin_fx_gorath_2(uint16_t targets, int32_t actor) {
    add_waiter(GORATH_DONE);
    if (targets == (1u << actor)) gorath_flags |= GORATH_ALONE;
    gorath_targets = targets;
    gorath_actor = actor;
}

int32_t start_fx_gorath(uint16_t targets, int32_t actor) {
    entry_steps();
    if (fx_has_targets(targets)) begin_fx_gorath(targets, actor);
    return 0;
}

int32_t start_fx_gorath_2(uint16_t targets, int32_t actor) {
    entry_steps();
    if (fx_has_targets(targets)) begin_fx_gorath_2(targets, actor);
    return 0;
}
