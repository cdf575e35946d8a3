#include "effects/limit/gorath.h"

#include <cstring>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_capture.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "host/host_rand.h"

render_object *gorath_handle;
uint32_t gorath_flags;
int32_t gorath_layers[2] = {-1, -1};
int32_t gorath_flip;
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

// ---- the ground block's shape: a rough-topped slab over a 8 x 14 grid, each cell two
// triangles or four around a raised centre, walls of two bands, part of its floor closed.
constexpr int32_t COLS = 8, ROWS = 14, TOP = (COLS + 1) * (ROWS + 1), RING = 2 * (COLS + ROWS);
constexpr int32_t CENTRES = GORATH_VERTICES - TOP - 2 * RING; // 86
constexpr int32_t SPLIT_WALLS = 7, CAP_TRIANGLES = 30;
constexpr int32_t SLID_ROWS = 4; // grid rows 0-4 and the centres between them slide
constexpr uint16_t BLOCK_PAGE = 0x012c;

uint8_t gorath_block_bytes[GORATH_BLOCK_BYTES];
uint8_t gorath_block_base[GORATH_BLOCK_BYTES];
psx_svector gorath_block_slid[GORATH_VERTICES];
mesh_blob gorath_block;
int32_t g_block_made;

struct face {
    int16_t v[4]; // vertex indices
    uint8_t uv[4][2];
    uint8_t grey;
    uint8_t quad;
};
face g_faces[GORATH_FACES];

int16_t grid_x(int32_t i) {
    return int16_t(-2190 + 4380 * i / COLS);
}
int16_t grid_z(int32_t j) {
    return int16_t(-3695 + 7109 * j / ROWS);
}

// The top's height: highest over the middle, a little rough.
int16_t top_height(int32_t i, int32_t j) {
    const int32_t di = 2 * i - COLS, dj = 2 * j - ROWS;
    const int32_t fall = (di * di * 256 / (COLS * COLS) + dj * dj * 256 / (ROWS * ROWS)) * 2;
    const int32_t rough = ((i * 7 + j * 13) % 5) * 24;
    const int32_t y = -2259 + fall + rough;
    return int16_t(i == COLS / 2 && j == ROWS / 2 ? -2259 : (y < -2259 ? -2259 : y));
}

// Whether cell (i, j) has a raised centre: alternate cells in the sliding rows, and all
// but every seventh beyond them.
bool has_centre(int32_t i, int32_t j) {
    if (j < SLID_ROWS) return j % 2 == 0 ? (i % 2 == 0 || i == COLS - 1) : i % 2 == 1;
    return ((j - SLID_ROWS) * COLS + i) % 7 != 0;
}

// Perimeter position p (0 to RING - 1) as a top-grid index, going round the grid.
int32_t perimeter(int32_t p) {
    if (p < COLS) return p;                                                    // near edge
    if (p < COLS + ROWS) return (p - COLS) * (COLS + 1) + COLS;                // right edge
    if (p < 2 * COLS + ROWS) return ROWS * (COLS + 1) + (2 * COLS + ROWS - p); // far edge
    return (RING - p) * (COLS + 1);                                            // left edge
}

struct builder {
    psx_svector v[GORATH_VERTICES];
    int32_t faces = 0, quads = 0;
    face tris[GORATH_TRIANGLES];
    face qs[GORATH_QUADS];
};

psx_vector face_normal(const psx_svector &a, const psx_svector &b, const psx_svector &c) {
    const psx_vector bc = {b.x - c.x, b.y - c.y, b.z - c.z};
    const psx_vector ab = {a.x - b.x, a.y - b.y, a.z - b.z};
    psx_vector n;
    psx_outer_product12(&bc, &ab, &n);
    return n;
}

void set_uv(face &f, const builder &b, int32_t corners) {
    for (int32_t k = 0; k < corners; k++) {
        const psx_svector &p = b.v[f.v[k]];
        f.uv[k][0] = uint8_t((p.x + 2190) * 255 / 4380);
        f.uv[k][1] = uint8_t((p.z + 3695) * 255 / 7109);
    }
}

// A face turned so that its normal points along `out` (an up face: out y negative).
void add_triangle(builder &b, int32_t a, int32_t c1, int32_t c2, const psx_vector &out,
                  uint8_t grey) {
    face f{};
    f.v[0] = int16_t(a), f.v[1] = int16_t(c1), f.v[2] = int16_t(c2);
    const psx_vector n = face_normal(b.v[a], b.v[c1], b.v[c2]);
    if (int64_t(n.x) * out.x + int64_t(n.y) * out.y + int64_t(n.z) * out.z < 0)
        f.v[1] = int16_t(c2), f.v[2] = int16_t(c1);
    f.grey = grey;
    set_uv(f, b, 3);
    b.tris[b.faces++] = f;
}

// Corners in strip order: a and b along one edge, c next to a, d next to b.
void add_quad(builder &b, int32_t a, int32_t c1, int32_t c2, int32_t d, const psx_vector &out,
              uint8_t grey) {
    face f{};
    f.quad = 1;
    f.v[0] = int16_t(a), f.v[1] = int16_t(c1), f.v[2] = int16_t(c2), f.v[3] = int16_t(d);
    const psx_vector n = face_normal(b.v[a], b.v[c1], b.v[c2]);
    if (int64_t(n.x) * out.x + int64_t(n.y) * out.y + int64_t(n.z) * out.z < 0) {
        f.v[0] = int16_t(c1), f.v[1] = int16_t(a), f.v[2] = int16_t(d), f.v[3] = int16_t(c2);
    }
    f.grey = grey;
    set_uv(f, b, 4);
    b.qs[b.quads++] = f;
}

void write_block(const builder &b) {
    uint8_t *p = gorath_block_base;
    std::memset(p, 0, GORATH_BLOCK_BYTES);
    put_le32(p, uint32_t(8 * GORATH_VERTICES));
    p += 4;
    for (const psx_svector &v : b.v) {
        put_le16(p, uint16_t(v.x)), put_le16(p + 2, uint16_t(v.y)), put_le16(p + 4, uint16_t(v.z));
        p += 8;
    }
    put_le16(p, uint16_t(GORATH_TRIANGLES)), put_le16(p + 2, BLOCK_PAGE);
    p += 4;
    for (const face &f : b.tris) {
        for (int32_t k = 0; k < 3; k++)
            put_le16(p + 2 * k, uint16_t(8 * f.v[k]));
        put_le16(p + 6, f.grey);
        p[8] = f.uv[0][0], p[9] = f.uv[0][1];
        p[12] = f.uv[1][0], p[13] = f.uv[1][1];
        p[14] = f.uv[2][0], p[15] = f.uv[2][1];
        p += 16;
    }
    put_le16(p, uint16_t(GORATH_QUADS));
    p += 4;
    for (const face &f : b.qs) {
        for (int32_t k = 0; k < 4; k++)
            put_le16(p + 2 * k, uint16_t(8 * f.v[k]));
        p[8] = f.uv[0][0], p[9] = f.uv[0][1];
        p[12] = f.uv[1][0], p[13] = f.uv[1][1];
        p[14] = f.uv[2][0], p[15] = f.uv[2][1];
        p[16] = f.uv[3][0], p[17] = f.uv[3][1];
        put_le16(p + 18, f.grey);
        p += 20;
    }
    // Sections 3 and 4 stay empty (their headers are the zeros left).
    p += 8;
    if (p != gorath_block_base + GORATH_BLOCK_BYTES)
        debug_print("ERROR: GORATH BLOCK OF THE WRONG SIZE \n");
    int32_t k = 0;
    for (const face &f : b.tris)
        g_faces[k++] = f;
    for (const face &f : b.qs)
        g_faces[k++] = f;
}

void make_block(void) {
    if (g_block_made) return;
    static builder b;
    for (int32_t j = 0; j <= ROWS; j++)
        for (int32_t i = 0; i <= COLS; i++)
            b.v[j * (COLS + 1) + i] = {grid_x(i), top_height(i, j), grid_z(j), 0};
    int32_t centre_of[COLS * ROWS];
    int32_t next = TOP;
    for (int32_t j = 0; j < ROWS; j++)
        for (int32_t i = 0; i < COLS; i++) {
            centre_of[j * COLS + i] = -1;
            if (!has_centre(i, j)) continue;
            const int32_t c = j * (COLS + 1) + i;
            const int32_t y =
                (b.v[c].y + b.v[c + 1].y + b.v[c + COLS + 1].y + b.v[c + COLS + 2].y) / 4 - 40;
            b.v[next] = {int16_t((b.v[c].x + b.v[c + 1].x) / 2), int16_t(y < -2259 ? -2259 : y),
                         int16_t((b.v[c].z + b.v[c + COLS + 1].z) / 2), 0};
            centre_of[j * COLS + i] = next++;
        }
    const int32_t middle = next, bottom = next + RING;
    for (int32_t p = 0; p < RING; p++) {
        const psx_svector &t = b.v[perimeter(p)];
        b.v[middle + p] = {t.x, -1100, t.z, 0};
        b.v[bottom + p] = {t.x, 0, t.z, 0};
    }
    const psx_vector up = {0, -4096, 0}, down = {0, 4096, 0};
    for (int32_t j = 0; j < ROWS; j++)
        for (int32_t i = 0; i < COLS; i++) {
            const int32_t a = j * (COLS + 1) + i, c = a + 1, d = a + COLS + 1, e = d + 1;
            const uint8_t grey = uint8_t(104 + ((i * 5 + j * 3) % 4) * 8);
            const int32_t m = centre_of[j * COLS + i];
            if (m < 0) {
                add_triangle(b, a, c, d, up, grey);
                add_triangle(b, c, e, d, up, grey);
            } else {
                add_triangle(b, a, c, m, up, uint8_t(grey + 8));
                add_triangle(b, c, e, m, up, grey);
                add_triangle(b, e, d, m, up, uint8_t(grey - 8));
                add_triangle(b, d, a, m, up, grey);
            }
        }
    for (int32_t p = 0; p < RING; p++) {
        const int32_t q = (p + 1) % RING;
        const psx_svector &t = b.v[perimeter(p)];
        const psx_vector out = {t.x, 0, t.z};
        add_quad(b, perimeter(p), perimeter(q), middle + p, middle + q, out, 88);
        if (p < 6 * SPLIT_WALLS && p % 6 == 0) {
            add_triangle(b, middle + p, middle + q, bottom + p, out, 64);
            add_triangle(b, middle + q, bottom + q, bottom + p, out, 64);
        } else {
            add_quad(b, middle + p, middle + q, bottom + p, bottom + q, out, 64);
        }
    }
    for (int32_t k = 1; k <= CAP_TRIANGLES; k++)
        add_triangle(b, bottom, bottom + k, bottom + k + 1, down, 40);
    if (b.faces != GORATH_TRIANGLES || b.quads != GORATH_QUADS || middle != TOP + CENTRES)
        debug_print("ERROR: GORATH BLOCK OF THE WRONG FACE COUNT \n");
    // The slide: the near rows run out along -z, the nearest by 173, row 4 by 694.
    const int32_t span = grid_z(SLID_ROWS) + 3695;
    for (int32_t k = 0; k < GORATH_VERTICES; k++) {
        psx_svector s = b.v[k];
        const bool top_row = k < TOP && k / (COLS + 1) <= SLID_ROWS;
        const bool centre = k >= TOP && k < middle && s.z < grid_z(SLID_ROWS);
        if (top_row || centre) s.z = int16_t(s.z - 173 - (s.z + 3695) * 521 / span);
        gorath_block_slid[k] = s;
    }
    write_block(b);
    g_block_made = 1;
}

psx_svector block_vertex(int32_t i) {
    psx_svector v{};
    mesh_get_vertex(&gorath_block, i, &v);
    return v;
}

// ---- the module's records
uint32_t gorath_targets;
int32_t gorath_actor;
int32_t gorath_running; // an effect of the first entry is under way
int16_t gorath_viewport[4];
psx_svector gorath_deltas[GORATH_VERTICES];
psx_svector gorath_saved_positions[10];
uint32_t gorath_saved_flags[10];
uint8_t *gorath_cursor;

struct piece {
    psx_svector centre;
    int16_t delay;
    psx_svector angles;
    int16_t age;
    int16_t spin_x, rise, spin_z, rise_speed;
};
piece gorath_pieces[GORATH_FACES];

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
    if (fx_view.scale == 2) return;
    for (int32_t at : {12, 13, 20, 21, 28, 29})
        packet[at] >>= 1;
    if (quad) packet[36] >>= 1, packet[37] >>= 1;
}

// The packet of a face whose corners are projected, in the colour and code given.
void face_packet(const face &f, const uint8_t *rgb, uint8_t code) {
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
        if (p.age >= PIECE_GONE) continue;
        if (p.delay < a && !paused) {
            p.angles.x = int16_t(p.angles.x + p.spin_x);
            p.angles.z = int16_t(p.angles.z + p.spin_z);
            p.rise = int16_t(p.rise + p.rise_speed);
            p.age++;
        }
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
            if (error) p.age = PIECE_GONE;
            continue;
        }
        const bool fading = p.age > 4;
        const uint8_t grey[3] = {f.grey, f.grey, f.grey};
        uint8_t rgb[3];
        psx_depth_cue(grey, fading ? (p.age - 4) * 512 : 0, rgb);
        const uint8_t code = uint8_t((f.quad ? 0x2c : 0x24) | (fading ? 0x02 : 0));
        face_packet(f, rgb, code);
    }
}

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
        const int32_t h = p.centre.y + 2254;
        p.delay = int16_t(h * h / 317532);
        const int32_t r = host_rand();
        p.spin_x = int16_t((r & 7) * 12 * (r & 0x800 ? 1 : -1));
        p.spin_z = int16_t(((r >> 3) & 7) * 12 * (r & (0x80 | 0x4000 | 0x200000) ? 1 : -1));
        p.rise_speed = int16_t(-((p.delay >> 1) + 28) * ((r & 7) + 2));
    }
}

// ---- the lift
int32_t point_in_face(const psx_svector &p, const psx_svector &a, const psx_svector &b,
                      const psx_svector &c) {
    auto e = [&](const psx_svector &u, const psx_svector &v) {
        return int64_t(p.x - u.x) * -(v.z - u.z) + int64_t(p.z - u.z) * (v.x - u.x);
    };
    return e(a, b) <= 0 && e(b, c) <= 0 && e(c, a) <= 0;
}

void gorath_lift_actors(int32_t k) {
    const int32_t cx = gorath_matrix.t[0], cz = gorath_matrix.t[2];
    const int32_t near = gorath_flip ? 3416 : 3696, far = gorath_flip ? 3696 : 3416;
    for (int32_t i = 0; i < 10; i++) {
        fx_actor *a = fx_actor_of(i);
        if (!a || a->x < cx - 2184 || a->x > cx + 2184 || a->z < cz - near || a->z > cz + far)
            continue;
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
    const psx_svector down = {1024, int16_t(2048 * gorath_flip), 0, 0};
    psx_rot_matrix(&down, &m);
    if (gorath_flip) {
        m.t[0] = cx / 23, m.t[1] = -(cz / 28) - 5;
    } else {
        m.t[0] = -(cx / 23), m.t[1] = cz / 28 - 5;
    }
    m.t[2] = 512;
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
        const int32_t layer = fx_capture.capture_floor(&request);
        if (layer >= 0) gorath_layers[i] = layer;
    }
}

void free_layers(void) {
    for (int32_t &layer : gorath_layers)
        if (layer >= 0) {
            fx_capture.free_layer(layer);
            layer = -1;
        }
}

void bind_layers(void) {
    prim_batch *tris = fx_capture.layer_texture(gorath_layers[1]);
    prim_batch *quads = fx_capture.layer_texture(gorath_layers[0]);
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
    gorath_running = 0;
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
        return {t * 219, (t + 1) * 219, t * 256};
    case 1:
    case 2:
    case 3:
        return {3510, 3510, 4096};
    case 4: {
        const int32_t k = 3510 - (t + 1) * 109;
        return {3510, k < 0 ? 0 : k, 0};
    }
    default:
        return {0, 0, 0};
    }
}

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
            if (d.t == 21) {
                gorath_flags |= GORATH_RISEN;
                d.t++;
            }
            if (d.t >= 32) {
                d.state = gorath_flags & GORATH_ALONE ? 4 : 2;
                d.t = 0;
                waits = true;
            }
        } else if (d.state == 2) {
            if (d.t == 1) sound(SLIDE_SOUND);
            slide(d.t * 256);
            if (d.t >= 16) {
                d.state = 3, d.t = 0;
                v = values_of(3, 0);
            }
        }
        if (d.state == 3 && !waits) {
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
        psx_set_far_color(0, 0, 0);
        bind_layers();
        gorath_draw_pieces(piece_arg);
    }
    gorath_lift_actors(v.k);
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
    if (gorath_flags & GORATH_GROUND_ENDED) {
        gorath_flags &= ~uint32_t(GORATH_GROUND_ENDED);
        d.end = int16_t(r);
    }
    if (r < 16) {
        stage_fade_level = 0;
    } else if (r < 32) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t((r - 16) * 128);
    } else {
        stage_fade_level = int16_t(r < d.end ? 2048 : 2048 - (r - d.end) * 256);
    }
    if (r == 41) limit_strike_all(uint16_t(gorath_targets));
    if (r == 97 && !(gorath_flags & GORATH_ALONE)) limit_strike_all(uint16_t(gorath_targets));
    if (r == d.end + 8) {
        finish(!(gorath_flags & GORATH_ALONE));
        fx_end(s);
        return;
    }
    s.word1++;
}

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
        const psx_svector b = block_vertex(i), &t = slid[i];
        gorath_deltas[i] = {int16_t(t.x - b.x), int16_t(t.y - b.y), int16_t(t.z - b.z), 0};
    }
    gorath_clear_flyers();
    gorath_spawn_pieces();
    gorath_start_camera(int16_t(gorath_actor));
}

void fx_gorath_wait(int32_t) {
    task_slot &s = fx_running_slot();
    // A waiter of the second entry with no effect to join would wait for ever.
    if ((gorath_flags & uint32_t(slot_data<wait_data>(s).bit)) || !gorath_running) fx_end(s);
}

void fx_gorath_hold(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    if (gorath_flags & GORATH_RELEASE) {
        s.word0 = -1;
        s.word1 = -1;
    }
}

void add_waiter(int16_t bit) {
    if (wait_data *w = fx_add<wait_data>(fx_gorath_wait)) w->bit = bit;
}

// The steps both entries take first.
void entry_steps(void) {
    make_block();
    std::memcpy(gorath_block_bytes, gorath_block_base, GORATH_BLOCK_BYTES);
    if (!gorath_block.vertices)
        mesh_blob_open(gorath_block_bytes, GORATH_BLOCK_BYTES, "GORATH BLOCK", &gorath_block);
    gorath_flags = 0;
    gorath_reset_launches();
    gorath_cursor = psx_get_prim_buffer();
    load_fx_gorath();
}

} // namespace

const mesh_blob *gorath_block_mesh(void) {
    make_block();
    if (!gorath_block.vertices) {
        std::memcpy(gorath_block_bytes, gorath_block_base, GORATH_BLOCK_BYTES);
        mesh_blob_open(gorath_block_bytes, GORATH_BLOCK_BYTES, "GORATH BLOCK", &gorath_block);
    }
    return &gorath_block;
}

const psx_svector *gorath_slid_vertices(void) {
    make_block();
    return gorath_block_slid;
}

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

int32_t gorath_probe_floor(const psx_svector *point, gorath_probe *out) {
    psx_svector p = {int16_t(point->x - gorath_matrix.t[0]), point->y,
                     int16_t(point->z - gorath_matrix.t[2]), 0};
    if (gorath_flip) p.x = int16_t(-p.x), p.z = int16_t(-p.z);
    const int32_t c = (p.x + GRID_X0) / 512, w = (p.z + GRID_Z0) / 512;
    int32_t best = 1, hits = 0;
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
    const int16_t h = plane_intersection(&local, &probe.first, &probe.normal);
    *out = int16_t(h * k >> 12);
    return 1;
}

void load_fx_gorath(void) {
    fx_load_module(&gorath_handle, "limit2/gorath");
}

void begin_fx_gorath(uint16_t targets, int32_t actor) {
    fx_add_task(fx_gorath_hold, FX_SEQUENCE_POOL);
    gorath_targets = targets;
    gorath_actor = actor;
    gorath_flags = 0;
    gorath_running = 1;
    add_waiter(GORATH_RISEN);
    if (!fx_add_task(fx_gorath_setup)) {
        debug_printf("EFFECT: GORATH NOT STARTED, STRUCK AT ONCE \n");
        limit_strike_all(targets);
        finish(false);
        return;
    }
    effect_busy = 1;
}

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
