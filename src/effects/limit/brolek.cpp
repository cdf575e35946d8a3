/*
 * Plays a fireball that bursts at the targets' row, after which the floor there swells into a
 * mound and breaks into loose triangles. start_fx_brolek restores the working mesh;
 * begin_fx_brolek saves the actors' heights and nearest mesh points and adds the timeline task,
 * which adds the others by frame. The floor is captured into two picture layers a frame before the
 * ground task begins to draw with them. That task bends the mesh with the actors riding on it,
 * then scatters the faces and lets the actors drop, and targets take their hit on landing.
 */
#include "effects/limit/brolek.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "graphics/render_layer.h"
#include "host/host_rand.h"

render_object *brolek_handle;
// Opened on the working copy that swell bends. start_fx_brolek has to do that before
// begin_fx_brolek, which reads points through it.
mesh_blob brolek_ground;
// An index of -1 means no picture, and bind_picture then binds null. The timeline puts both back
// to -1 when it frees them.
int32_t brolek_layers[2] = {-1, -1};

namespace {

constexpr int32_t ROW_BLAST = 0, ROW_RING = 1, ROW_PUFF = 2, ROW_ROCK = 4;
// The frames lean on each other: the fireball flies 10 runs from 32 and the burst follows at 42;
// the capture at 56 fills brolek_layers for the ground task added at 57; that task's 50 runs are
// over before 111, when the layers are freed.
constexpr int32_t FIREBALL_AT = 32, BURST_AT = 42, CAPTURE_AT = 56, GROUND_AT = 57, LAST = 111;
constexpr int32_t FIREBALL_SOUND = 373, BURST_SOUND = 250, GROUND_SOUND = 428, BREAK_SOUND = 338,
                  LAND_SOUND = 329;
constexpr int32_t CAPTURE_HEIGHT = 10400;
// Runs 0 to 29 of the ground task swell the mound, 30 to 49 show it broken.
constexpr int32_t SWELL_RUNS = 30, GROUND_RUNS = 50;
constexpr int16_t FACES_PAGE = 0x012c;

// The disc: a 611-unit grid of 7 x 7 points without its corners, then 24 rim points
// 2,445 to 2,733 out, every 15 degrees.
constexpr int32_t GRID = 611, INNER = 45, RIM = 24;

// Heights of the mound over the grid (rows z -3..3, columns x -3..3; corners unused): the
// summit at (-611, 1222), the centre at 1156, the east edge barely risen.
constexpr int16_t MOUND[7][7] = {
    {0, 210, 380, 300, 250, 120, 0},         {340, 760, 1180, 900, 640, 330, 0},
    {520, 1240, 1490, 1310, 980, 560, 150},  {610, 1420, 1720, 1156, 1260, 700, 220},
    {480, 1380, 1850, 1530, 1100, 610, 170}, {300, 1100, 1947, 1390, 820, 410, 32},
    {0, 540, 880, 620, 400, 160, 0},
};
// Four points of the south-west slope are pushed north-east as they rise.
struct slide {
    int8_t gx, gz;
    int16_t dx, dz;
};
// The point at grid (-2, -3) lies flat at (-1222, -1833); at full swell it stands at (-1017,
// -1493), 210 up.
constexpr slide SLIDES[4] = {
    {-2, -3, 205, 340}, {-1, -3, 208, 460}, {-2, -2, 203, 677}, {-1, -2, 211, 520}};

// swell writes to working alone, so base stays flat and each play can start from a fresh copy of
// it. peak holds where every point stands at full swell.
struct ground_data {
    uint8_t base[BROLEK_GROUND_BYTES];
    uint8_t working[BROLEK_GROUND_BYTES];
    mesh_blob base_mesh;
    psx_svector peak[BROLEK_GROUND_VERTICES];
};

uint8_t clamp_byte(int32_t v) {
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Writes one 16-byte face record. The picture coordinates come from the flat disc, so the captured
// floor stretches with the mound: the middle maps to (160, 128) and x = 611 to u = 183, while x =
// 2445 gives 256, which clamp_byte holds at 255.
void put_face(uint8_t *at, const psx_svector *v, int32_t a, int32_t b, int32_t c) {
    const int32_t ids[3] = {a, b, c};
    for (int32_t i = 0; i < 3; i++)
        put_le16(at + 2 * i, uint16_t(8 * ids[i]));
    // Byte 6 is the grey that draw_shards takes instead of the shade when MESH_OWN_INTENSITY is
    // set.
    put_le16(at + 6, 128);
    // The capture seen from above: u from x, v from z.
    const uint8_t uv[3][2] = {
        {clamp_byte(160 + v[a].x * 96 / 2445), clamp_byte(128 - v[a].z * 128 / 2652)},
        {clamp_byte(160 + v[b].x * 96 / 2445), clamp_byte(128 - v[b].z * 128 / 2652)},
        {clamp_byte(160 + v[c].x * 96 / 2445), clamp_byte(128 - v[c].z * 128 / 2652)},
    };
    at[8] = uv[0][0], at[9] = uv[0][1];
    put_le16(at + 10, 0);
    at[12] = uv[1][0], at[13] = uv[1][1];
    at[14] = uv[2][0], at[15] = uv[2][1];
}

// Lays out the disc, its 112 faces (the grid's squares, then the band out to the rim) and
// its mound.
ground_data build_ground(void) {
    ground_data g{};
    psx_svector v[BROLEK_GROUND_VERTICES] = {};
    int32_t at[7][7];
    int32_t n = 0;
    for (int32_t gz = -3; gz <= 3; gz++)
        for (int32_t gx = -3; gx <= 3; gx++) {
            // Corners keep -1, which the face loop below tests for. The other 45 points are
            // numbered row by row before the rim is added, so an index below INNER means a grid
            // point.
            at[gz + 3][gx + 3] = -1;
            if ((gx == -3 || gx == 3) && (gz == -3 || gz == 3)) continue;
            at[gz + 3][gx + 3] = n;
            v[n++] = {int16_t(gx * GRID), 0, int16_t(gz * GRID), 0};
        }
    for (int32_t k = 0; k < RIM; k++) {
        const double r = 2445 + 144 * (k % 3), a = 2 * M_PI * k / RIM;
        v[n++] = {int16_t(std::lround(r * std::cos(a))), 0, int16_t(std::lround(r * std::sin(a))),
                  0};
    }
    struct tri {
        int32_t a, b, c;
    };
    std::vector<tri> faces;
    for (int32_t gz = 0; gz < 6; gz++)
        for (int32_t gx = 0; gx < 6; gx++) {
            const int32_t p = at[gz][gx], q = at[gz][gx + 1], r = at[gz + 1][gx],
                          s = at[gz + 1][gx + 1];
            // A full square gives two triangles. A corner square lacks exactly one point and gives
            // the one triangle of the other three, so the grid makes 32 * 2 + 4 = 68 faces.
            if (p >= 0 && q >= 0 && r >= 0 && s >= 0) {
                faces.push_back({p, r, q});
                faces.push_back({q, r, s});
            } else if (p < 0) {
                faces.push_back({q, r, s});
            } else if (q < 0) {
                faces.push_back({p, r, s});
            } else if (r < 0) {
                faces.push_back({p, s, q});
            } else {
                faces.push_back({p, r, q});
            }
        }
    // The grid's outline and the rim, each by angle, zipped into one band of triangles.
    std::vector<int32_t> ring;
    // Picks the 20 points of the outer rows and columns, five to a side as the corners are absent.
    for (int32_t i = 0; i < INNER; i++)
        if (std::abs(v[i].x) == 3 * GRID || std::abs(v[i].z) == 3 * GRID) ring.push_back(i);
    auto angle = [&](int32_t i) { return std::atan2(double(v[i].z), double(v[i].x)); };
    std::sort(ring.begin(), ring.end(), [&](int32_t a, int32_t b) { return angle(a) < angle(b); });
    std::vector<int32_t> rim;
    for (int32_t i = INNER; i < INNER + RIM; i++)
        rim.push_back(i);
    std::sort(rim.begin(), rim.end(), [&](int32_t a, int32_t b) { return angle(a) < angle(b); });
    const size_t ni = ring.size(), nr = rim.size();
    // Adds a whole turn to a point reached by wrapping round, so the first point compares as later
    // than the last when the band closes.
    auto unwrapped = [&](const std::vector<int32_t> &r, size_t k) {
        return angle(r[k % r.size()]) + (k >= r.size() ? 2 * M_PI : 0);
    };
    for (size_t i = 0, j = 0; i < ni || j < nr;) {
        // Each pass moves on along the side whose next point comes first by angle and adds one
        // triangle; when one side is used up the other finishes alone. That makes 20 + 24 = 44
        // faces, 112 with the grid's 68.
        if (i < ni && (j == nr || unwrapped(ring, i + 1) <= unwrapped(rim, j + 1))) {
            faces.push_back({ring[i], ring[(i + 1) % ni], rim[j % nr]});
            i++;
        } else {
            faces.push_back({ring[i % ni], rim[j % nr], rim[(j + 1) % nr]});
            j++;
        }
    }
    uint8_t *b = g.base;
    // The blob starts with the size of its vertices in bytes, then the vertices at 8 bytes each,
    // then a section made of a face count, a page word and the face records.
    put_le32(b, uint32_t(8 * BROLEK_GROUND_VERTICES));
    for (int32_t i = 0; i < BROLEK_GROUND_VERTICES; i++) {
        put_le16(b + 4 + 8 * i, uint16_t(v[i].x));
        put_le16(b + 6 + 8 * i, uint16_t(v[i].y));
        put_le16(b + 8 + 8 * i, uint16_t(v[i].z));
        put_le16(b + 10 + 8 * i, 0);
    }
    uint8_t *s = b + 4 + 8 * BROLEK_GROUND_VERTICES;
    put_le16(s, uint16_t(faces.size()));
    put_le16(s + 2, FACES_PAGE);
    for (size_t f = 0; f < faces.size() && f < size_t(BROLEK_GROUND_FACES); f++)
        put_face(s + 4 + 16 * f, v, faces[f].a, faces[f].b, faces[f].c);
    // Sections 2-4 are empty (the buffer is zero).
    for (int32_t i = 0; i < BROLEK_GROUND_VERTICES; i++) {
        g.peak[i] = v[i];
        // Rim points keep their flat place as their peak, so the outer edge of the disc never
        // leaves the floor.
        if (i >= INNER) continue;
        const int32_t gx = v[i].x / GRID, gz = v[i].z / GRID;
        // Up is negative y. Grid points lie on exact multiples of GRID, so the divisions above
        // give back the cell without rounding.
        g.peak[i].y = int16_t(-MOUND[gz + 3][gx + 3]);
        for (const slide &m : SLIDES)
            if (m.gx == gx && m.gz == gz) {
                g.peak[i].x = int16_t(v[i].x + m.dx);
                g.peak[i].z = int16_t(v[i].z + m.dz);
            }
    }
    std::memcpy(g.working, g.base, sizeof g.base);
    return g;
}

ground_data &ground(void) {
    static ground_data g = build_ground();
    // Runs once, after g has been built, so the mesh is opened on the lasting static bytes and not
    // on the local inside build_ground.
    static bool opened = [] {
        mesh_blob_open(g.base, sizeof g.base, "BROLEK GROUND", &g.base_mesh);
        return true;
    }();
    (void)opened;
    return g;
}

int16_t brolek_mask;
psx_svector brolek_centre;
int32_t brolek_capture_centre[3];
int16_t brolek_flash_level;
// Positions as the effect began. Element 1, the height, is what fx_brolek_actor_fall brings the
// actors back to, since swell overwrites their y.
int16_t brolek_home[FX_ACTORS][4];
// The mesh point each actor rides on, chosen while the disc is still flat and kept for the whole
// swell.
int16_t brolek_nearest[FX_ACTORS];
psx_svector brolek_shard_offsets[BROLEK_GROUND_FACES];
psx_svector brolek_shard_velocities[BROLEK_GROUND_FACES];
int16_t brolek_capture_viewport[4];
void *brolek_cursor;

mesh_draw brolek_ground_draw = {&brolek_ground, 0, 0, 128, 0x20, 0};
effect_model_draw brolek_model = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw brolek_puff_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw brolek_rock_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// The ground as a mesh: every face grey 128 (its own intensity only when asked), never
// cued, never semi-transparent, its u and v halved for the half-size grab.
constexpr mesh_form GROUND_FORM = {0x19F, MESH_BOTH_SIDES | MESH_OWN_INTENSITY, 128, 0, 0, 1};

struct main_data {
    psx_svector point;
    int16_t actor;
};
struct flight_data { // the fireball and a rock
    psx_svector point;
    int16_t velocity[3];
    int16_t spin;
    int16_t frame;
};
struct puff_data {
    psx_svector point;
    int16_t rise;
    // Added to ROW_PUFF to pick the sprite row, so it has to be 0 or 1; 2 would reach ROW_ROCK.
    int16_t kind;
};
struct fall_data {
    int16_t speed;
    int16_t actor;
};

// The live camera's focus height moved by dy (nothing without a scene camera).
void nudge_focus(int32_t dy) {
    if (camera_script_out.focus)
        camera_script_out.focus->y = int16_t(camera_script_out.focus->y + dy);
}

void load_current(const psx_matrix &m) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

// A matrix with the rotation given, moved to the point and put behind the camera's view.
psx_matrix in_view(const psx_matrix &rotation, const psx_svector &point) {
    psx_matrix m = rotation, out;
    m.t[0] = point.x, m.t[1] = point.y, m.t[2] = point.z;
    psx_comp_matrix(fx_camera(), &m, &out);
    return out;
}

psx_matrix identity(void) {
    psx_matrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
    return m;
}

void add_puff(const psx_svector &point, int16_t rise, int16_t kind);

void fx_brolek_puff(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    effect_matrix_at(&d.point, 8192, 0);
    const spt_record *table = limit_draw_sprite(&brolek_puff_sprite, brolek_handle,
                                                ROW_PUFF + d.kind, s.word1, &brolek_cursor);
    if (!fx_paused()) d.point.y = int16_t(d.point.y + d.rise);
    fx_sprite_advance(s, table);
}

void add_puff(const psx_svector &point, int16_t rise, int16_t kind) {
    if (puff_data *d = fx_add<puff_data>(fx_brolek_puff)) *d = {point, rise, kind};
}

void fx_brolek_rock(int32_t) {
    task_slot &s = fx_running_slot();
    flight_data &d = slot_data<flight_data>(s);
    const int32_t f = s.word1;
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_vector at;
    int32_t flag = 0;
    // Carries the point through the camera first; the matrix is then made in view space from scale
    // and spin alone, so the rock faces the viewer however the camera is turned. Its 2048 is half
    // size.
    psx_rot_trans(&d.point, &at, &flag);
    psx_matrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 2048;
    psx_matrix spin{};
    const psx_svector angles = {0, 0, d.spin, 0};
    psx_rot_matrix_yxz(&angles, &spin);
    psx_mul_matrix(&m, &spin);
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    load_current(m);
    // Stays at 128 through run 22, where (30 - 22) * 16 is 128 as well, then loses 16 a run down
    // to 16 at run 29.
    const uint8_t c = uint8_t(f <= 21 ? 128 : (30 - f) * 16);
    brolek_rock_sprite.r = brolek_rock_sprite.g = brolek_rock_sprite.b = c;
    limit_draw_sprite(&brolek_rock_sprite, brolek_handle, ROW_ROCK, d.frame, &brolek_cursor);
    if (fx_paused()) return;
    d.point = {int16_t(d.point.x + d.velocity[0]), int16_t(d.point.y + d.velocity[1]),
               int16_t(d.point.z + d.velocity[2]), 0};
    // Positive y is below the floor: the rock is put back on it and its fall turned into a rise of
    // the same speed, before gravity adds its 20.
    if (d.point.y > 0) {
        d.point.y = 0;
        d.velocity[1] = int16_t(-d.velocity[1]);
    }
    d.velocity[1] = int16_t(d.velocity[1] + 20);
    d.spin = int16_t(d.spin + 512);
    if (++s.word1 >= 30) fx_end(s);
}

void fx_brolek_fireball(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    flight_data &d = slot_data<flight_data>(s);
    d.point = {int16_t(d.point.x + d.velocity[0]), int16_t(d.point.y + d.velocity[1]),
               int16_t(d.point.z + d.velocity[2]), 0};
    // The ball has no picture of its own; the two puffs left at each step, one of each kind, are
    // what is seen of it.
    add_puff(d.point, 0, 0);
    add_puff(d.point, 0, 1);
    flight_data rock{};
    rock.point = {d.point.x, 0, d.point.z, 0};
    // The rock's values are all drawn before a slot is asked for, so a full task list does not
    // change the random sequence.
    const int32_t a = host_rand() % 4096;
    rock.velocity[0] = int16_t(psx_rcos(a) * 100 >> 12);
    rock.velocity[2] = int16_t(psx_rsin(a) * 100 >> 12);
    rock.velocity[1] = int16_t(-(host_rand() % 200) - 100);
    rock.frame = int16_t(host_rand() % 3);
    if (flight_data *r = fx_add<flight_data>(fx_brolek_rock)) *r = rock;
    if (++s.word1 >= 10) fx_end(s);
}

// The ring widens and the blast shrinks at the targets' row, both fading.
void draw_burst_model(task_slot &s, int32_t row, int32_t scale) {
    psx_matrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = int16_t(scale);
    m.t[0] = brolek_centre.x, m.t[1] = brolek_centre.y, m.t[2] = brolek_centre.z;
    // The fade climbs to 256 * 14 = 3584 on the last of the 15 runs. Over the same runs the ring
    // goes from 0 to 14000 and the blast from 16384, four times full size, to 2384.
    limit_draw_model(&brolek_model, brolek_handle, row, m, int16_t(256 * s.word1), &brolek_cursor);
}

void fx_brolek_ring(int32_t) {
    task_slot &s = fx_running_slot();
    draw_burst_model(s, ROW_RING, 1000 * s.word1);
    fx_draw_advance(s, 15);
}

void fx_brolek_blast(int32_t) {
    task_slot &s = fx_running_slot();
    draw_burst_model(s, ROW_BLAST, 16384 - 1000 * s.word1);
    fx_draw_advance(s, 15);
}

void fx_brolek_flash(int32_t) {
    task_slot &s = fx_running_slot();
    if (brolek_flash_level >= 1)
        fill_screen_colour(uint8_t(brolek_flash_level), uint8_t(brolek_flash_level),
                           uint8_t(brolek_flash_level));
    if (fx_paused()) return;
    // From 128 the level drops to 64 and then 0, so the screen is filled for two steps; the task
    // lives on to bob the focus. Its 40 runs are an even number, so the +32 and -32 moves cancel
    // out.
    if (brolek_flash_level > 0) brolek_flash_level = int16_t(brolek_flash_level - 64);
    nudge_focus(s.word1 % 2 == 0 ? 32 : -32);
    if (++s.word1 >= 40) fx_end(s);
}

// The focus bobs by 60, 50 .. 10 on alternate sides: a net 30 that stays.
void fx_brolek_shake(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t r = s.word1;
    nudge_focus(r % 2 == 0 ? 60 - 10 * r : -(60 - 10 * r));
    if (++s.word1 >= 6) fx_end(s);
}

void fx_brolek_actor_fall(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    fall_data &d = slot_data<fall_data>(s);
    fx_actor *a = fx_actor_of(d.actor);
    if (!a) {
        fx_end(s);
        return;
    }
    // The speed starts at -40 and gains 10 a run. An actor already at its home height hops up by
    // 100 and is back on the ninth run, since -40 to +40 add up to 0; one at -1882, the summit's
    // last height, lands on the 25th.
    a->y = int16_t(a->y + d.speed);
    d.speed = int16_t(d.speed + 10);
    if (a->y < brolek_home[d.actor][1]) return;
    // The last step may overshoot, so the saved height is set outright.
    a->y = brolek_home[d.actor][1];
    // Every actor falls, because swell lifted every one, but only those in the mask are hit.
    if (brolek_mask >> d.actor & 1) {
        queue_hit_event(d.actor);
        fx_actor_sound(LAND_SOUND, d.actor, 64);
    }
    fx_end(s);
}

psx_svector ground_vertex(int32_t i) {
    psx_svector v{};
    mesh_get_vertex(&brolek_ground, i, &v);
    return v;
}

void bind_picture(int32_t layer) {
    // With no layer the picture is null, and binding that keeps an earlier picture from staying in
    // place.
    prim_batch *picture = layer >= 0 ? fx_world.layer_object(layer) : nullptr;
    for (int32_t set : {4, 1}) {
        psx_bind_texture(9, set, picture);
        psx_bind_texture(11, set, nullptr);
    }
}

// The faces drawn one by one as loose pieces: each turned by the spin about its own middle
// and moved by its offset, grey by the record's shade (at most 255: the first five frames
// of the break ask for more than a colour byte holds).
void draw_shards(const mesh_draw &record, const psx_matrix &view, const psx_matrix &spin) {
    const mesh_section &sec = brolek_ground.sections[0];
    // The faces' u and v are laid out over 256, while the capture is 256 wide only at scale 2 and
    // 128 otherwise; the two tests on fx_view.scale have to agree.
    const bool halve = fx_view.scale != 2;
    const uint16_t page = uint16_t((sec.word & 0x19F) | uint16_t(record.page_bits));
    const uint8_t grey = clamp_byte(record.shade);
    for (int32_t i = 0; i < sec.count && i < BROLEK_GROUND_FACES; i++) {
        const uint8_t *rec = sec.records + 16 * i;
        psx_svector v[3];
        for (int32_t k = 0; k < 3; k++)
            mesh_get_vertex(&brolek_ground, le16(rec + 2 * k) / 8, &v[k]);
        const psx_svector c = {int16_t((v[0].x + v[1].x + v[2].x) / 3),
                               int16_t((v[0].y + v[1].y + v[2].y) / 3),
                               int16_t((v[0].z + v[1].z + v[2].z) / 3), 0};
        // Brings the corners to lie about the face's own middle, so the spin turns the piece in
        // place. The middle comes back in the translation below, together with the offset.
        for (psx_svector &p : v)
            p = {int16_t(p.x - c.x), int16_t(p.y - c.y), int16_t(p.z - c.z), 0};
        psx_matrix face = spin, m;
        face.t[0] = c.x + brolek_shard_offsets[i].x;
        face.t[1] = c.y + brolek_shard_offsets[i].y;
        face.t[2] = c.z + brolek_shard_offsets[i].z;
        psx_comp_matrix(&view, &face, &m);
        load_current(m);
        psx_gte_set_vertices3(&v[0], &v[1], &v[2]);
        psx_gte_project_vertices3();
        int32_t flag = 0;
        psx_gte_store_flag(&flag);
        // Bits 17 and 18 of the GTE flag report a divide overflow and a saturated depth, as for a
        // piece too near the eye or behind it. Its projected corners are of no use, so it is left
        // out for this frame.
        if (flag & 0x60000) continue;
        uint8_t *p = psx_get_prim_buffer();
        std::memset(p, 0, 32);
        // Seven words after the tag make a flat textured triangle, code 0x24, or 0x26 when
        // semi-transparent. The texture coordinates go to bytes 12, 20 and 28 and the page to 22.
        p[3] = 7;
        const uint8_t g = (record.flags & MESH_OWN_INTENSITY) ? rec[6] : grey;
        p[4] = p[5] = p[6] = g;
        p[7] = uint8_t(0x24 | ((record.flags & MESH_SEMI) ? 0x02 : 0));
        std::memcpy(p + 12, rec + 8, 4);
        std::memcpy(p + 20, rec + 12, 2);
        put_le16(p + 22, page);
        std::memcpy(p + 28, rec + 14, 2);
        if (halve)
            for (int32_t at : {12, 13, 20, 21, 28, 29})
                p[at] >>= 1;
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    }
}

void move_shards(void) {
    for (int32_t i = 0; i < BROLEK_GROUND_FACES; i++) {
        psx_svector &o = brolek_shard_offsets[i];
        psx_svector &v = brolek_shard_velocities[i];
        o = {int16_t(o.x + v.x), int16_t(o.y + v.y), int16_t(o.z + v.z), 0};
        v.y = int16_t(v.y + 20);
        // The offset counts from the face's own place, so a piece bounces at the height where it
        // broke off and not on the floor.
        if (o.y > 0) {
            o.y = 0;
            v.y = int16_t(-v.y);
        }
    }
}

void swell(int32_t f) {
    const mesh_blob *base = brolek_ground_base();
    const psx_svector *peak = brolek_ground_peak();
    for (int32_t i = 0; i < BROLEK_GROUND_VERTICES; i++) {
        psx_svector b{};
        mesh_get_vertex(base, i, &b);
        // Worked out from base each time and not from the last frame, so rounding does not pile
        // up. The centre point, with its peak at -1156, stands at -578 for f = 15 and at -1117 for
        // f = 29, the last step before the break.
        const psx_svector v = {int16_t(b.x + (peak[i].x - b.x) * f / SWELL_RUNS),
                               int16_t(b.y + (peak[i].y - b.y) * f / SWELL_RUNS),
                               int16_t(b.z + (peak[i].z - b.z) * f / SWELL_RUNS), 0};
        mesh_set_vertex(&brolek_ground, i, &v);
    }
    for (int32_t k = 0; k < 3; k++) {
        const psx_svector v = ground_vertex(host_rand() % BROLEK_GROUND_VERTICES);
        add_puff({int16_t(v.x + brolek_centre.x), int16_t(v.y + brolek_centre.y - 400),
                  int16_t(v.z + brolek_centre.z), 0},
                 -100, 1);
    }
    // Each actor takes the height its mesh point has just been given, target or not.
    for (int32_t a = 0; a < FX_ACTORS; a++)
        fx_actors[a].y = ground_vertex(brolek_nearest[a]).y;
}

void fx_brolek_ground(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    const psx_matrix view = in_view(identity(), brolek_centre);
    if (f < SWELL_RUNS) {
        load_current(view);
        bind_picture(brolek_layers[0]);
        draw_mesh_form(&brolek_ground_draw, &GROUND_FORM);
    } else {
        brolek_ground_draw.flags = MESH_SEMI | MESH_BOTH_SIDES;
        // Goes from 320 at run 30 to 16 at run 49; draw_shards holds it to a byte.
        brolek_ground_draw.shade = int16_t((50 - f) * 16);
        psx_matrix spin = identity();
        // Both turns are zero at run 30 and no offset has moved yet, so the first broken frame
        // lies just where the mound stood.
        psx_rot_matrix_x((f - 30) * 400, &spin);
        psx_rot_matrix_z((f - 30) * 200, &spin);
        bind_picture(brolek_layers[1]);
        draw_shards(brolek_ground_draw, view, spin);
    }
    // The drawing is done by now, so a pause still shows the ground; what follows is what changes
    // it.
    if (fx_paused()) return;
    if (f < SWELL_RUNS)
        swell(f);
    else
        move_shards();
    // Lies below the pause check, so run 30 passes here once and each actor gets one fall. Where
    // no slot is free for it a target is struck at once, or its result would be lost.
    if (f == SWELL_RUNS) {
        for (int16_t a = 0; a < FX_ACTORS; a++) {
            if (fall_data *d = fx_add<fall_data>(fx_brolek_actor_fall))
                *d = {-40, a};
            else if (brolek_mask >> a & 1)
                limit_strike_now(a);
        }
        play_effect_sound(32, 64, BREAK_SOUND);
    }
    if (++s.word1 >= GROUND_RUNS) fx_end(s);
}

// The floor grabbed from straight above the targets' row into two pictures (one for the
// mound, one for its pieces). Without a stage, or with no layer free, a picture is left
// out and its index stays -1.
void capture_floor(int32_t height) {
    psx_matrix m{};
    // A quarter turn about x (1024 of 4096) looks straight down. That is why the centre's z goes
    // into t[1], up and down the picture, and the height into t[2], the depth.
    const psx_svector down = {1024, 0, 0, 0};
    psx_rot_matrix(&down, &m);
    const psx_vector scale = {3072, 4096, 4096};
    psx_scale_matrix(&m, &scale);
    m.t[0] = brolek_capture_centre[0];
    m.t[1] = brolek_capture_centre[2];
    m.t[2] = height;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    rsd_resource *floor = fx_world.stage_part(1);
    if (!floor) return;
    for (int32_t i = 0; i < 2; i++) {
        render_layer_desc *desc = fx_world.alloc_layer();
        if (!desc) {
            // The two layers serve separate phases, so the second is still tried when the first
            // cannot be had.
            if (i == 0) continue;
            return;
        }
        desc->model_kind = RENDER_LAYER_RSD;
        desc->model = floor;
        psx_matrix_to_float_transposed(&m, &desc->world);
        desc->color_key = 1;
        desc->batch_kind = 4;
        desc->blend_mode = i == 0 ? 4 : 1;
        desc->x = brolek_capture_viewport[0];
        desc->y = brolek_capture_viewport[1];
        desc->width = brolek_capture_viewport[2];
        desc->height = brolek_capture_viewport[3];
        desc->x_step = 1;
        desc->y_step = 1;
        brolek_layers[i] = desc->index;
    }
}

void fx_brolek_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int32_t f = s.word1;
    if (f == FIREBALL_AT) {
        flight_data ball{};
        ball.point = d.point;
        // A tenth of the way for each of the ten runs. Division drops the remainder: a distance of
        // 1234 gives 123 a run, 1230 in all, 4 short.
        ball.velocity[0] = int16_t((brolek_centre.x - d.point.x) / 10);
        ball.velocity[1] = int16_t((brolek_centre.y - d.point.y) / 10);
        ball.velocity[2] = int16_t((brolek_centre.z - d.point.z) / 10);
        if (flight_data *b = fx_add<flight_data>(fx_brolek_fireball)) *b = ball;
        fx_actor_sound(FIREBALL_SOUND, d.actor, 64);
        fx_add_task(fx_brolek_shake);
    } else if (f == BURST_AT) {
        fx_add_task(fx_brolek_ring);
        fx_add_task(fx_brolek_blast);
        fx_add_task(fx_brolek_flash);
        play_effect_sound(32, 64, BURST_SOUND);
    } else if (f == CAPTURE_AT) {
        const int16_t size = int16_t(fx_view.scale == 2 ? 256 : 128);
        brolek_capture_viewport[0] = int16_t(fx_view.x);
        brolek_capture_viewport[1] = int16_t(fx_view.y);
        brolek_capture_viewport[2] = brolek_capture_viewport[3] = size;
        // Done a frame ahead of the ground task, which looks the layers up by the indices stored
        // here.
        capture_floor(CAPTURE_HEIGHT);
    } else if (f == GROUND_AT) {
        fx_add_task(fx_brolek_ground);
        play_effect_sound(32, 64, GROUND_SOUND);
    } else if (f == LAST) {
        fx_end(s);
        for (int32_t &layer : brolek_layers)
            if (layer >= 0) {
                // Freed and set to -1 together, so a later play that gets no capture neither binds
                // nor frees an old index.
                fx_world.free_layer(layer);
                layer = -1;
            }
        return;
    }
    s.word1++;
}

void save_actors(void) {
    for (int32_t a = 0; a < FX_ACTORS; a++) {
        const fx_actor &x = fx_actors[a];
        brolek_home[a][0] = x.x, brolek_home[a][1] = x.y, brolek_home[a][2] = x.z;
        int64_t best = -1;
        for (int32_t i = 0; i < BROLEK_GROUND_VERTICES; i++) {
            const psx_svector v = ground_vertex(i);
            // Mesh points are stored about the disc's middle, so the actor is brought there first;
            // brolek_centre has to be set by now. The sums are 64-bit because a difference of
            // 60000 squares to 3.6 thousand million, past a signed 32-bit value. On a tie the
            // lower index stays.
            const int64_t dx = v.x - (x.x - brolek_centre.x), dz = v.z - (x.z - brolek_centre.z);
            const int64_t d = dx * dx + dz * dz;
            if (best < 0 || d < best) {
                best = d;
                brolek_nearest[a] = int16_t(i);
            }
        }
    }
}

void init_shards(void) {
    for (int32_t i = 0; i < BROLEK_GROUND_FACES; i++) {
        // The arrays are static, so the offsets of the last play would otherwise still be there
        // when the mound breaks.
        brolek_shard_offsets[i] = {0, 0, 0, 0};
        random_point_near(-200, 100, &brolek_shard_velocities[i]);
    }
}

} // namespace

const mesh_blob *brolek_ground_base(void) {
    return &ground().base_mesh;
}

const psx_svector *brolek_ground_peak(void) {
    return ground().peak;
}

void load_fx_brolek(void) {
    fx_load_module(&brolek_handle, "LIMIT2/BROLEK");
}

void begin_fx_brolek(uint16_t targets, int32_t actor) {
    brolek_mask = int16_t(targets);
    if (main_data *d = fx_add<main_data>(fx_brolek_main)) {
        limit_hit_point(actor, &d->point);
        d->actor = int16_t(actor);
    } else {
        // Without the timeline there is no ground task, so no actor would fall and be hit; the
        // whole mask is struck now instead.
        fx_strike_mask_now(targets);
    }
    targets_centre(targets, &brolek_centre);
    // Holds the disc on the line x = 0 whichever targets are chosen. It has to come before the
    // capture centre and save_actors, which both read it.
    brolek_centre.x = 0;
    brolek_capture_centre[0] = brolek_centre.x;
    brolek_capture_centre[1] = brolek_centre.y;
    brolek_capture_centre[2] = brolek_centre.z;
    save_actors();
    init_shards();
}

int32_t start_fx_brolek(uint16_t targets, int32_t actor) {
    ground_data &g = ground();
    // Undoes the swelling of the last play. The flat points have to be back before
    // begin_fx_brolek, as save_actors looks for each actor's nearest point among them.
    std::memcpy(g.working, g.base, sizeof g.working);
    mesh_blob_open(g.working, sizeof g.working, "BROLEK GROUND", &brolek_ground);
    // fx_brolek_flash runs this down to 0, so without the reset a second play would have no flash.
    brolek_flash_level = 128;
    load_fx_brolek();
    if (fx_has_targets(targets)) begin_fx_brolek(targets, actor);
    return 0;
}
