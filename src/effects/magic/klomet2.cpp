// The all-target ice: one centre over the targets' middle, 1536 above the floor, radius
// 2304. The ribbons, the crystal and the block are drawn through the mesh drawer: a ribbon
// rebuilds a small mesh of gouraud quads each frame, and a body in pieces is drawn from an
// unshared copy of its mesh whose vertices each shard moves.
#include "effects/magic/klomet2.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/mesh.h"
#include "effects/magic/mesh_pieces.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs the effect as a set of frame-counted tasks that share one packet cursor. The start call
// stores the target mask and queues two tasks: one rewinds the cursor, the other finds the centre
// and starts the main timeline. The timeline compares its frame with fixed numbers and adds the
// ribbon, crystal, spike, flare, block, burst and ring tasks, handing each its starting values.
// Drawing tasks load a matrix, draw at the cursor and store the cursor they get back. Both ice
// bodies must be cut into shards before their tasks reach the frame that draws the pieces.
render_object *klomet2_handle;

namespace {

#include "effects/magic/klomet2_block.inc"
#include "effects/magic/klomet2_crystal.inc"

constexpr int32_t OPENING_SOUND = 163, CRYSTAL_SOUND = 479;
// Y grows downward here, so a negative height is above the floor, which lies at y = 0.
constexpr int16_t CENTRE_HEIGHT = -1536;
// Sizes are derived from this by dividing by a model's own extent, with 4096 as scale 1.0: the
// block gets 2304 * 4096 / 1100 = 8579, a little over twice its modelled size.
constexpr int16_t RADIUS = 2304;
constexpr int32_t ROW_TRI_TEXTURE = 0, ROW_QUAD_TEXTURE = 1, ROW_FLARE_A = 2, ROW_FLARE_B = 3,
                  ROW_SMOKE = 4, ROW_SPIKE = 6, ROW_RING = 7;
constexpr int32_t HIT_FRAME = 62, LAST_FRAME = 70;
// Bits 0 to 9 of the target mask are looked at when the hits are queued.
constexpr int32_t TARGET_BITS = 10;

uint16_t klomet2_targets;
// A copy of the centre for the ribbons, whose task record has no room for a point of its own.
psx_svector klomet2_centre;
// The module's own pair of packet buffers, picked by the battle's draw-buffer index.
uint8_t klomet2_packets[2][34816];
// Next free byte in the current packet buffer. A draw call returns the new position, and dropping
// that result would let the next draw overwrite the packets just written.
void *klomet2_cursor;

// ---- tables

// height, start angle, advance, segments, growth, maximum, segment angle, last frame,
// fade-out start, fade-out length, radius, half height, taper, palette; the start frame
// apart.
struct ribbon_data {
    int16_t height, angle, advance, segments, growth, maximum, segment_angle, last, fade_at,
        fade_length, radius, half_height, taper, palette;
};
// Fourteen 16-bit fields. The table below fills them by position, so a field added or widened must
// stop the build here.
static_assert(sizeof(ribbon_data) == 28);
// The start frame stays outside the data because the timeline copies only d into the task, and the
// task then changes its copy's angle and segment count.
struct ribbon_row {
    int16_t start;
    ribbon_data d;
};
// In these rows advance equals the segment angle and growth is 1, so the leading end moves one
// segment per frame both while the ribbon lengthens and after it is full. The largest maximum, 24,
// is also the limit of the mesh buffer.
constexpr ribbon_row RIBBONS[18] = {
    {0, {-1500, 2600, 72, 2, 1, 12, 72, 38, 30, 8, 2700, 200, 18, 4}},
    {1, {-1250, 2800, 56, 2, 1, 16, 56, 40, 32, 8, 2600, 220, 20, 8}},
    {1, {-1800, 1800, 56, 2, 1, 22, 56, 42, 34, 8, 2550, 290, 28, 4}},
    {0, {-410, 1000, 48, 2, 1, 18, 48, 40, 30, 10, 2100, 90, 12, 0}},
    {1, {-2550, 4000, 64, 2, 1, 16, 64, 34, 24, 10, 2000, 130, 26, 4}},
    {2, {-1900, 3000, 48, 2, 1, 18, 48, 40, 34, 6, 2200, 180, 22, 16}},
    {2, {-1300, 2400, 96, 2, 1, 20, 96, 36, 30, 8, 2580, 200, 22, 28}},
    {1, {-2050, 3900, 56, 2, 1, 16, 56, 26, 20, 6, 2480, 180, 16, 0}},
    {2, {-700, 2600, 48, 2, 1, 16, 48, 28, 20, 8, 2200, 158, 22, 20}},
    {0, {-1750, 2200, 64, 2, 1, 22, 64, 42, 34, 8, 2300, 200, 20, 12}},
    {0, {-1550, 100, 72, 2, 1, 14, 72, 28, 20, 8, 2450, 180, 18, 8}},
    {2, {-1950, 800, 56, 4, 1, 18, 56, 32, 24, 8, 2250, 178, 24, 16}},
    {0, {-1200, 400, 128, 2, 1, 24, 128, 32, 26, 6, 2400, 108, 12, 0}},
    {1, {-1150, 2400, 128, 2, 1, 16, 128, 26, 20, 6, 2550, 220, 26, 20}},
    {3, {-2100, 2000, 96, 2, 1, 12, 96, 26, 20, 6, 2350, 140, 12, 8}},
    {3, {-600, 3400, 108, 2, 1, 12, 108, 26, 20, 6, 2250, 140, 12, 4}},
    {3, {-1950, 4000, 64, 2, 1, 18, 64, 24, 18, 6, 2400, 120, 10, 8}},
    {2, {-2220, 3600, 56, 2, 1, 20, 56, 36, 30, 6, 1900, 160, 14, 12}},
};
// Eight groups of four, and a ribbon's palette field is the index of its group's first entry. In a
// group the first two colours run from end to middle along the rims, the last two along the outer
// edge.
constexpr uint8_t RIBBON_PALETTE[32][3] = {
    {2, 2, 2},  {8, 8, 22},    {4, 4, 6},   {42, 42, 80},  {1, 1, 3},  {9, 9, 24},
    {4, 4, 7},  {50, 48, 88},  {2, 2, 6},   {16, 16, 32},  {6, 6, 10}, {64, 58, 104},
    {4, 4, 6},  {17, 17, 34},  {10, 6, 14}, {62, 62, 104}, {4, 2, 3},  {25, 16, 30},
    {6, 2, 5},  {68, 62, 82},  {2, 4, 2},   {12, 20, 16},  {3, 7, 5},  {30, 46, 80},
    {3, 3, 2},  {18, 15, 16},  {4, 4, 4},   {66, 62, 52},  {5, 3, 2},  {14, 14, 30},
    {4, 4, 14}, {42, 42, 104},
};

// The flare: four quarters of row 2's picture, four cells of row 3's.
effect_cell_draw flare_cells[8] = {
    {-64, -64, 0, 0, 127, 127, 128, 128, 128, 0x2D, 0x7908, nullptr},
    {-64, -64, 128, 0, 127, 127, 128, 128, 128, 0x2D, 0x7B48, nullptr},
    {-64, -64, 0, 128, 127, 127, 128, 128, 128, 0x2D, 0x7AC8, nullptr},
    {-64, -64, 128, 128, 127, 127, 128, 128, 128, 0x2D, 0x7A88, nullptr},
    {-32, -32, 0, 0, 63, 63, 128, 128, 128, 0x2E, 0x7B08, nullptr},
    {-32, -32, 64, 0, 63, 63, 128, 128, 128, 0x2E, 0x78C8, nullptr},
    {-32, -32, 128, 0, 63, 63, 128, 128, 128, 0x2E, 0x7A08, nullptr},
    {-80, -80, 192, 0, 63, 63, 128, 128, 128, 0x2E, 0x7A48, nullptr},
};
// One picture on the line from the centre towards the camera: fraction is the distance along it in
// 4096ths, and cell picks the entry of flare_cells.
struct flare_step {
    int16_t cell, fraction, scale;
};
constexpr flare_step FLARE_LINE[10] = {
    {0, 704, 4736},  {1, 784, 4352},  {2, 2560, 3584}, {3, 3072, 4608}, {4, 2048, 4096},
    {5, 1984, 4352}, {5, 1792, 4096}, {5, 1664, 3584}, {6, 1600, 4640}, {7, 512, 4096},
};

// Six waves, one column each. The first three use the fading spikes and the last three the waiting
// ones, and the index test in fx_klomet2_spikes depends on that order.
constexpr int16_t WAVE_FRAME[6] = {1, 2, 3, 7, 9, 10};
constexpr int16_t WAVE_DIVISOR[6] = {4, 5, 6, 4, 5, 6};
constexpr int16_t WAVE_X[6] = {0, 384, -384, 0, 512, 512};
constexpr int16_t WAVE_Y[6] = {256, -256, 512, 0, -512, 512};
// Six base directions in units of 4096 to the turn: above, below and the four horizontal sides. A
// wave's own angles are added to them so that the waves do not overlap.
constexpr int16_t SPIKE_X[6] = {0, 2048, 3072, 1024, 1024, 1024};
constexpr int16_t SPIKE_Y[6] = {0, 0, 0, 0, 1024, 3072};

effect_sprite_draw puff_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// ---- task records

struct point_data {
    psx_svector point;
    int16_t radius;
};
// Shared by both bodies: the crystal grows through scale and step, the block keeps its scale and
// falls through offset and offset_step.
struct body_data {
    psx_svector point;
    int16_t scale, step, offset, offset_step;
};
struct spike_data {
    psx_svector point;
    int16_t angle_x, angle_y, length, step, scale, life;
};
struct puff_data {
    psx_svector position;
    int16_t dx, dy, dz, scale, speed;
};
struct wave_data {
    psx_svector point;
    int16_t scale, step;
};

// Product of two numbers with 12 fraction bits, or of a plain number and such a fraction. The
// 64-bit step keeps the product from overflowing, and the shift rounds negatives down where a
// division by 4096 would round towards zero.
int32_t mul12(int32_t a, int32_t b) {
    return int32_t((int64_t(a) * b) >> 12);
}

// The matrix is global state, so this has to come before each draw that needs its own placement.
// It takes the local matrix to view space through the camera as it stands this frame.
void set_view_matrix(const psx_matrix &local) {
    psx_matrix m;
    psx_comp_matrix(fx_camera(), &local, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

// A uniform-scale placement at a world point, composed with the camera and made current.
void place_scaled(const psx_svector &at, int32_t scale) {
    // Zeroing first leaves the off-diagonal terms at 0, so there is no rotation. The scale is
    // stored in 16 bits and must stay below 32768, eight times full size.
    psx_matrix m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = int16_t(scale);
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    set_view_matrix(m);
}

// Rewinds to the start of the buffer for this frame. Calling it again after something has been
// drawn in the same frame would overwrite those packets.
void take_buffer(void) {
    klomet2_cursor = klomet2_packets[fx_draw_buffer_index() & 1];
}

// ---- meshes and shards

struct shard {
    // Mean of the face's corners in mesh units, the pivot the shard spins about.
    psx_svector centroid;
    int16_t angle[3];
    int16_t retired;
    // Added once per frame to angle[0] and angle[2] respectively; angle[1] stays at zero.
    int32_t spin_a, spin_b;
    int16_t displacement[3];
    int16_t velocity[3];
    int16_t gravity;
};

constexpr int32_t BLOCK_FACES = 256, CRYSTAL_FACES = 192;
// 4 * 192 = 768 vertices, which is room for 192 quads or equally for 256 triangles.
constexpr int32_t MAX_SHARD_VERTICES = 4 * CRYSTAL_FACES;

struct ice_source {
    const uint8_t *bytes;
    size_t size;
    const char *name;
};
// Same order as bodies: 0 is the block, 1 the crystal. whole_mesh picks the source by that
// position.
const ice_source SOURCES[2] = {{BLOCK_BYTES, sizeof BLOCK_BYTES, "KLOMET2 BLOCK"},
                               {CRYSTAL_BYTES, sizeof CRYSTAL_BYTES, "KLOMET2 CRYSTAL"}};

struct ice_body {
    // Both bodies use this one type, so the buffer takes the larger of the two sources.
    uint8_t whole_bytes[sizeof CRYSTAL_BYTES > sizeof BLOCK_BYTES ? sizeof CRYSTAL_BYTES
                                                                  : sizeof BLOCK_BYTES];
    mesh_blob whole;
    // Zero until the first use of the whole mesh, then nonzero whether or not opening it worked.
    int32_t opened;
    // The pieces: every face with vertices of its own, in the order of the faces.
    uint8_t piece_bytes[4 + 8 * MAX_SHARD_VERTICES + 16 + 24 * CRYSTAL_FACES];
    mesh_blob pieces;
    int32_t faces;
    shard shards[BLOCK_FACES];
    // Face f owns the vertices from first_vertex[f] up to first_vertex[f] + corners[f] - 1, with
    // none shared between faces, so a shard can move without pulling on its neighbours.
    int16_t first_vertex[BLOCK_FACES];
    int16_t corners[BLOCK_FACES];
    psx_svector rest[MAX_SHARD_VERTICES]; // the piece vertices as cut
};
ice_body bodies[2];

// Copies and opens the source on first use and returns the same blob afterwards. The argument must
// be an element of bodies, since its address selects the source.
const mesh_blob *whole_mesh(ice_body &b) {
    if (!b.opened) {
        const ice_source &src = SOURCES[&b == &bodies[0] ? 0 : 1];
        std::memcpy(b.whole_bytes, src.bytes, src.size);
        // The added 1 makes a result of zero, which draw_ribbon treats as failure, still count as
        // opened, so the copy is not repeated every frame.
        b.opened = 1 + mesh_blob_open(b.whole_bytes, src.size, src.name, &b.whole);
    }
    return &b.whole;
}

// Leaves the whole mesh untouched, so it can still be drawn after the cut. The rest positions are
// saved because draw_shards overwrites the vertices in pieces each frame and needs the originals
// to start from.
void build_pieces(ice_body &b) {
    b.faces = mesh_pieces_make(whole_mesh(b), b.piece_bytes, sizeof b.piece_bytes, b.first_vertex,
                               b.corners, BLOCK_FACES, "KLOMET2 PIECES", &b.pieces);
    for (int32_t i = 0; i < mesh_vertex_count(&b.pieces); i++)
        mesh_get_vertex(&b.pieces, i, &b.rest[i]);
}

// Prepares a fresh flight for every face, away from the point c. That point, the speeds and the
// gravity are in mesh units, before the body's scale is applied. Running it again discards any
// motion in progress.
void cut_shards(ice_body &b, const psx_svector &c) {
    build_pieces(b);
    for (int32_t f = 0; f < b.faces; f++) {
        shard &sh = b.shards[f];
        sh = shard{};
        int32_t sum[3] = {};
        for (int32_t k = 0; k < b.corners[f]; k++) {
            const psx_svector &p = b.rest[b.first_vertex[f] + k];
            sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
        }
        sh.centroid = {int16_t(sum[0] / b.corners[f]), int16_t(sum[1] / b.corners[f]),
                       int16_t(sum[2] / b.corners[f]), 0};
        // One random number gives both spins and their signs. With r = 0x82B the low three bits
        // are 3, giving 48, and bit 11 makes it -48; the next three bits are 5, giving 80, and
        // bits 7, 14 and 21 are clear, so it stays positive.
        const int32_t r = host_rand();
        sh.spin_a = (r & 7) * 16;
        if (r & 0x800) sh.spin_a = -sh.spin_a;
        sh.spin_b = ((r >> 3) & 7) * 16;
        if (r & (1 << 7 | 1 << 14 | 1 << 21)) sh.spin_b = -sh.spin_b;
        const psx_vector d = {sh.centroid.x - c.x, sh.centroid.y - c.y, sh.centroid.z - c.z};
        psx_vector dir;
        // The result is the squared length, while dir receives the unit direction with 4096 as
        // one.
        const int32_t l = psx_vector_normal(&d, &dir);
        // Outer shards leave faster, by the square of their distance: at 640 units, 409600 / 4096
        // = 100, so the speed lies between 232 and 391.
        const int32_t speed = l / 4096 + 132 + host_rand() % 160;
        sh.velocity[0] = int16_t(mul12(speed, dir.x));
        sh.velocity[1] = int16_t(mul12(speed, dir.y));
        sh.velocity[2] = int16_t(mul12(speed, dir.z));
        // From 72 to 171, added to the downward velocity each frame.
        sh.gravity = int16_t(72 + host_rand() % 100);
    }
}

// 0x24 and 0x2C are the console's codes for textured triangles and textured quads. Shifting out
// the two low bits drops the raw-texture and semi-transparency flags, so variants of one shape
// share a binding.
void bind_ice_textures(void) {
    psx_bind_texture(0x24 >> 2, 1, render_object_get_batch(ROW_TRI_TEXTURE, klomet2_handle));
    psx_bind_texture(0x2C >> 2, 1, render_object_get_batch(ROW_QUAD_TEXTURE, klomet2_handle));
}

void draw_whole(ice_body &b) {
    const mesh_draw record = {whole_mesh(b), MESH_BOTH_SIDES | MESH_OWN_INTENSITY, 0, 0, 0, 0};
    psx_set_far_color(0, 0, 0);
    bind_ice_textures();
    klomet2_cursor = draw_effect_mesh(&record, nullptr, 12, klomet2_cursor);
}

// Shards: semi-transparent, textured faces at grey 104, gouraud faces in their own colours.
constexpr mesh_form SHARD_FORM = {0xFFFF, MESH_SEMI | MESH_BOTH_SIDES, 104, 0, 0, 0};

// Places every shard from its rest position, then draws all pieces as one mesh. Starting from rest
// each time keeps rounding errors from building up. The caller must already have loaded the body's
// matrix.
void draw_shards(ice_body &b) {
    for (int32_t f = 0; f < b.faces; f++) {
        shard &sh = b.shards[f];
        if (sh.retired) continue;
        const psx_svector angles = {sh.angle[0], sh.angle[1], sh.angle[2], 0};
        psx_matrix turn;
        psx_rot_matrix(&angles, &turn);
        for (int32_t k = 0; k < b.corners[f]; k++) {
            const int32_t i = b.first_vertex[f] + k;
            // Relative to the centroid, so the turn spins the face in place; the centroid and the
            // distance flown are added back afterwards.
            const psx_svector rel = {int16_t(b.rest[i].x - sh.centroid.x),
                                     int16_t(b.rest[i].y - sh.centroid.y),
                                     int16_t(b.rest[i].z - sh.centroid.z), 0};
            psx_svector turned;
            psx_apply_matrix_sv(&turn, &rel, &turned);
            const psx_svector at = {int16_t(turned.x + sh.centroid.x + sh.displacement[0]),
                                    int16_t(turned.y + sh.centroid.y + sh.displacement[1]),
                                    int16_t(turned.z + sh.centroid.z + sh.displacement[2]), 0};
            mesh_set_vertex(&b.pieces, i, &at);
        }
        // The vertices are already written by now, so a pause freezes the motion while the pieces
        // stay on screen. Stepping after placing also makes the first frame show the body
        // unbroken.
        if (fx_paused()) continue;
        sh.angle[0] = int16_t(sh.angle[0] + sh.spin_a);
        sh.angle[2] = int16_t(sh.angle[2] + sh.spin_b);
        for (int32_t a = 0; a < 3; a++)
            sh.displacement[a] = int16_t(sh.displacement[a] + sh.velocity[a]);
        // Velocity changes after it has been used, so gravity acts from the next frame on.
        sh.velocity[1] = int16_t(sh.velocity[1] + sh.gravity);
        // Gravity itself grows by a sixteenth each frame, for instance 160, 170, 180, so the
        // pieces drop ever faster.
        sh.gravity = int16_t(sh.gravity + sh.gravity / 16);
    }
    // With no faces nothing has been cut, and pieces must not be handed to the drawer.
    if (!b.faces) return;
    const mesh_draw record = {&b.pieces, MESH_SEMI | MESH_BOTH_SIDES, 0, 0, 0, 0};
    bind_ice_textures();
    klomet2_cursor = draw_mesh_form(&record, &SHARD_FORM);
}

// ---- ribbons

constexpr int32_t RIBBON_MAX_SEGMENTS = 24;
// Three points per cross-section, and one more section than there are segments: 3 * 25 = 75.
constexpr int32_t RIBBON_VERTICES = 3 * (RIBBON_MAX_SEGMENTS + 1);
constexpr int32_t RIBBON_QUADS = 2 * RIBBON_MAX_SEGMENTS;
// The length word plus the full vertex block, 4 + 600 = 604 bytes. The 16-byte header follows,
// then the quad records of 24 bytes each.
constexpr size_t RIBBON_HEAD = 4 + 8 * RIBBON_VERTICES;
// One buffer serves all ribbons and is refilled for each, so a mesh opened on it is valid only
// until the next ribbon is built.
uint8_t ribbon_bytes[RIBBON_HEAD + 16 + 24 * RIBBON_QUADS];

// x runs from 0, which gives a, to 4096, which gives b.
void lerp_colour(const uint8_t *a, const uint8_t *b, int32_t x, uint8_t *out) {
    for (int32_t i = 0; i < 3; i++)
        out[i] = uint8_t(a[i] + (int32_t(b[i]) - a[i]) * x / 4096);
}
// Packs a colour the way the console's draw packets hold it: red in the lowest byte, the primitive
// code in the top one.
uint32_t colour_word(const uint8_t *c, uint8_t code) {
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(code) << 24;
}

// Sweeps a three-point profile round the vertical axis, one section per segment angle, and joins
// neighbouring sections with two quads. f is the ribbon's own frame and affects only the darkness;
// its length and position come from d.
void draw_ribbon(const ribbon_data &d, int32_t f) {
    psx_matrix base = {};
    const psx_svector turn = {0, d.angle, 0, 0};
    psx_rot_matrix(&turn, &base);
    base.t[0] = klomet2_centre.x, base.t[1] = d.height, base.t[2] = klomet2_centre.z;
    set_view_matrix(base);
    const psx_svector edge[3] = {
        {int16_t(d.radius - 2 * d.taper), int16_t(-d.half_height), 0, 0}, // lower inner
        {d.radius, 0, 0, 0},                                              // outer
        {int16_t(d.radius - d.taper), d.half_height, 0, 0},               // upper inner
    };
    // The four colours, out of black in the first frames and back into it at the end.
    uint8_t c[4][3];
    // 4096 is fully black. Fading in gives 4096 at frame 0, 686 at frame 5 and 0 at frame 6.
    // Fading out over 8 frames adds 512 per frame, and a fade-out that overlaps the fade-in wins.
    int32_t dark = 0;
    if (f <= 5) dark = 4096 - 682 * f;
    if (f >= d.fade_at) dark = (4096 / (d.fade_length ? d.fade_length : 1)) * (f - d.fade_at);
    if (dark > 4096) dark = 4096;
    const uint8_t black[3] = {0, 0, 0};
    for (int32_t k = 0; k < 4; k++)
        lerp_colour(RIBBON_PALETTE[(d.palette + k) & 31], black, dark, c[k]);
    int32_t n = d.segments;
    // More segments than this would run past the end of ribbon_bytes.
    if (n > RIBBON_MAX_SEGMENTS) n = RIBBON_MAX_SEGMENTS;
    // Kept at 1 or more because it divides below.
    const int32_t half = n / 2 ? n / 2 : 1;
    uint8_t *p = ribbon_bytes;
    // The stated vertex size is the full 600 bytes even for a short ribbon. Unused vertices stay
    // zero and the header keeps a fixed place.
    put_le32(p, 8 * RIBBON_VERTICES);
    std::memset(p + 4, 0, 8 * RIBBON_VERTICES + 16);
    uint8_t *rec = ribbon_bytes + RIBBON_HEAD + 16;
    uint8_t inner_old[3], outer_old[3];
    // The colours at the older side of the next quad pair. The first section takes the plain end
    // colours.
    std::memcpy(inner_old, c[0], 3);
    std::memcpy(outer_old, c[2], 3);
    for (int32_t k = 0; k <= n; k++) {
        // The turn about Y multiplies what the matrix holds: it starts from the identity.
        psx_matrix r;
        psx_identity_matrix(&r);
        psx_rot_matrix_y(k * d.segment_angle, &r);
        for (int32_t e = 0; e < 3; e++) {
            psx_svector v;
            psx_apply_matrix_sv(&r, &edge[e], &v);
            v.pad = 0;
            put_le16(p + 4 + 8 * (3 * k + e), uint16_t(v.x));
            put_le16(p + 6 + 8 * (3 * k + e), uint16_t(v.y));
            put_le16(p + 8 + 8 * (3 * k + e), uint16_t(v.z));
        }
        // The first section only supplies vertices; a quad needs the section before it.
        if (k == 0) continue;
        const int32_t i = k - 1;
        // Blends towards the middle colours and back. With n = 4, half is 2 and the four steps
        // give 2048, 4096, 4096, 2048.
        const int32_t x = i < n / 2 ? (i + 1) * 4096 / half : (n - i) * 4096 / half;
        uint8_t inner[3], outer[3];
        lerp_colour(c[0], c[1], x, inner);
        lerp_colour(c[2], c[3], x, outer);
        // Lower inner to outer, then outer to upper inner; the older side first.
        for (int32_t q = 0; q < 2; q++) {
            const int32_t a = q, b = q + 1;
            // Vertices are referred to by byte offset, 8 per vertex: the first quad of the first
            // segment uses 0, 8, 24 and 32.
            put_le16(rec + 0, uint16_t(8 * (3 * i + a)));
            put_le16(rec + 2, uint16_t(8 * (3 * i + b)));
            put_le16(rec + 4, uint16_t(8 * (3 * k + a)));
            put_le16(rec + 6, uint16_t(8 * (3 * k + b)));
            // Point 1 is the outer edge and takes the outer colour; points 0 and 2 are the rims
            // and share the inner one.
            const uint8_t *old_a = a == 1 ? outer_old : inner_old;
            const uint8_t *old_b = b == 1 ? outer_old : inner_old;
            const uint8_t *new_a = a == 1 ? outer : inner;
            const uint8_t *new_b = b == 1 ? outer : inner;
            // 0x3A is the code for a semi-transparent gouraud quad. It belongs in the first colour
            // word alone, so the other three carry 0.
            put_le32(rec + 8, colour_word(old_a, 0x3A));
            put_le32(rec + 12, colour_word(old_b, 0));
            put_le32(rec + 16, colour_word(new_a, 0));
            put_le32(rec + 20, colour_word(new_b, 0));
            rec += 24;
        }
        std::memcpy(inner_old, inner, 3);
        std::memcpy(outer_old, outer, 3);
    }
    // The quad count in the header, two per segment. It must be in place before the mesh is
    // opened.
    put_le16(ribbon_bytes + RIBBON_HEAD + 12, uint16_t(2 * n));
    mesh_blob mesh;
    if (!mesh_blob_open(ribbon_bytes, size_t(rec - ribbon_bytes), "KLOMET2 RIBBON", &mesh)) return;
    const mesh_draw record = {&mesh, MESH_BOTH_SIDES, 0, 0, 0, 0};
    klomet2_cursor = draw_effect_mesh(&record, nullptr, 12, klomet2_cursor);
}

// Draws the ribbon, then lengthens it or moves it on. It ends before drawing once its frame
// reaches last, so that frame is not shown.
void fx_klomet2_ribbon(int32_t) {
    task_slot &s = fx_running_slot();
    ribbon_data &d = slot_data<ribbon_data>(s);
    if (s.word1 >= d.last) {
        fx_end(s);
        return;
    }
    draw_ribbon(d, s.word1);
    if (fx_paused()) return;
    // Until the ribbon is full its starting end stays put and the other end runs on. From then on
    // the whole ribbon turns. The test comes before the growth, so the turn starts one frame after
    // the maximum is reached.
    if (d.segments >= d.maximum) d.angle = int16_t(d.angle + d.advance);
    d.segments = int16_t(d.segments + d.growth);
    if (d.segments < 2) d.segments = 2;
    if (d.segments > d.maximum) d.segments = d.maximum;
    s.word1++;
}

// ---- the bodies

void fx_klomet2_crystal(int32_t) {
    task_slot &s = fx_running_slot();
    body_data &d = slot_data<body_data>(s);
    place_scaled(d.point, d.scale);
    // The switch to shards matches the block's: this task starts at timeline frame 18 and that one
    // at 52, and 18 + 36 = 52 + 2 = 54.
    if (s.word1 <= 35)
        draw_whole(bodies[1]);
    else
        draw_shards(bodies[1]);
    if (fx_paused()) return;
    // Eighteen steps from 0. With the radius used here a step is 953, which ends at 17154, about
    // 4.2 times the modelled size.
    if (s.word1 <= 17) d.scale = int16_t(d.scale + d.step);
    fx_draw_advance(s, 51);
}

void fx_klomet2_block(int32_t) {
    task_slot &s = fx_running_slot();
    body_data &d = slot_data<body_data>(s);
    psx_svector at = d.point;
    // Applied to a copy, so the resting point in the task record is kept. The offset is -6000,
    // then -3000, then 0, and the block breaks on the frame it arrives.
    at.y = int16_t(at.y + d.offset);
    place_scaled(at, d.scale);
    if (s.word1 <= 1)
        draw_whole(bodies[0]);
    else
        draw_shards(bodies[0]);
    if (fx_paused()) return;
    if (s.word1 <= 1) d.offset = int16_t(d.offset + d.offset_step);
    fx_draw_advance(s, 17);
}

// ---- spikes

void draw_spike(const spike_data &d, int16_t fade) {
    const psx_svector angles = {d.angle_x, d.angle_y, 0, 0};
    psx_matrix m = {};
    psx_rot_matrix_yxz(&angles, &m);
    const psx_svector reach = {0, int16_t(-d.length), 0, 0};
    psx_vector off;
    // Must precede the scaling: the matrix is still a pure rotation here, so length counts in
    // world units whatever size the model is drawn at.
    psx_apply_matrix(&m, &reach, &off);
    m.t[0] = d.point.x + off.x, m.t[1] = d.point.y + off.y, m.t[2] = d.point.z + off.z;
    const psx_vector k = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&m, &k);
    set_view_matrix(m);
    static effect_model_draw spike = {nullptr, 8, 0, 128, 32, 0};
    spike.model = render_object_get_model(ROW_SPIKE, klomet2_handle);
    spike.fade = fade;
    klomet2_cursor = draw_effect_model(&spike, nullptr, 12, klomet2_cursor);
}

// The length left shrinks to 0 and is held there; below 0 the spike would come out on the far side
// of the centre.
void spike_advance(spike_data &d) {
    d.length = int16_t(d.length - d.step);
    if (d.length < 0) d.length = 0;
}

void fx_klomet2_spike_early(int32_t) {
    task_slot &s = fx_running_slot();
    spike_data &d = slot_data<spike_data>(s);
    // Full strength until life, then 21 less per frame: 107 one frame later, 23 after five and 2
    // after six.
    draw_spike(d, int16_t(s.word1 >= d.life ? 128 - 21 * (s.word1 - d.life) : 128));
    if (fx_paused()) return;
    spike_advance(d);
    fx_draw_advance(s, d.life + 6);
}

void fx_klomet2_spike_late(int32_t) {
    task_slot &s = fx_running_slot();
    spike_data &d = slot_data<spike_data>(s);
    draw_spike(d, 128);
    if (fx_paused()) return;
    spike_advance(d);
    fx_draw_advance(s, d.life);
}

void fx_klomet2_spikes(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int16_t f = s.word1;
    for (int32_t w = 0; w < 6; w++) {
        // The wave frames are all different, so a frame adds at most one wave of six spikes.
        if (WAVE_FRAME[w] != f) continue;
        for (int32_t i = 0; i < 6; i++) {
            const int32_t r = host_rand();
            const int32_t h = 4000 + r % 2000;
            // Taken from the same random value as the length, so the two are linked: a length of
            // 4003 goes with 3 extra frames.
            const int32_t extra = (r % 2000) & 3;
            spike_data *k =
                fx_add<spike_data>(w < 3 ? fx_klomet2_spike_early : fx_klomet2_spike_late);
            if (!k) continue;
            k->point = d.point;
            k->angle_x = int16_t(SPIKE_X[i] + WAVE_X[w]);
            k->angle_y = int16_t(SPIKE_Y[i] + WAVE_Y[w]);
            k->length = int16_t(h);
            // The radius counts up to 1000 at most, so the effect's 2304 gives 1000 * 4096 / 1250
            // = 3276.
            k->scale = int16_t((d.radius < 1000 ? d.radius : 1000) * 4096 / 1250);
            if (w < 3) {
                k->life = int16_t(WAVE_DIVISOR[w] + extra);
                // Spreads the flight over the whole life: 4003 over 7 frames is 571 per frame,
                // leaving 6 that the next step clamps to 0.
                k->step = int16_t(h / k->life);
            } else {
                // Whatever frame the wave starts on, this counts to frame 24, where the screen
                // flash begins. The step below uses a smaller divisor, so these spikes arrive
                // early and wait at the centre.
                k->life = int16_t(24 - WAVE_FRAME[w]);
                k->step = int16_t(h / (WAVE_DIVISOR[w] + extra));
            }
        }
    }
    if (f == 24) screen_flash_in(1);
    if (f == 26) {
        screen_flash_out(4);
        fx_end(s);
        return;
    }
    s.word1++;
}

// ---- the flare

// The camera's eye in world coordinates: the view's translation taken back through its
// rotation.
void eye_of(const psx_matrix *v, int32_t *x, int32_t *z) {
    // Each product carries 12 extra fraction bits, so three of them summed could pass 32 bits.
    int64_t e[3];
    for (int32_t c = 0; c < 3; c++)
        e[c] = -(int64_t(v->m[0][c]) * v->t[0] + int64_t(v->m[1][c]) * v->t[1] +
                 int64_t(v->m[2][c]) * v->t[2]) /
               4096;
    *x = int32_t(e[0]);
    *z = int32_t(e[2]);
}

// Strings ten pictures along a line from the centre towards the camera. The line is worked out
// again each frame, so it follows a moving camera.
void fx_klomet2_flare(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int32_t f = s.word1;
    int32_t ex, ez;
    eye_of(fx_camera(), &ex, &ez);
    // The height is left out, which makes the direction horizontal; the line's rise is set
    // separately below.
    const psx_vector toward = {ex - d.point.x, 0, ez - d.point.z};
    psx_vector dir;
    const int32_t q = psx_vector_normal(&toward, &dir);
    psx_matrix turn;
    psx_identity_matrix(&turn);
    // Starts 20 units off the camera's direction, with 4096 to the turn, and swings 4 more each
    // frame.
    psx_rot_matrix_y(-(4 * f + 20), &turn);
    psx_vector turned;
    psx_apply_matrix_lv(&turn, &dir, &turned);
    // The line ends two thirds of the way to the camera, so no picture reaches the eye. q is a
    // squared distance, hence the root.
    const int32_t reach = psx_sqrt(q) * 2 / 3;
    const psx_vector line = {mul12(turned.x, reach), -18 * f + 224, mul12(turned.z, reach)};
    // Brightness climbs by 21 to 105 at frame 5, holds 128 through frame 10, then loses 16 a frame
    // and is 0 at frame 18. Later values are negative and are clamped below.
    const int32_t v = f <= 5 ? 21 * f : f <= 9 ? 128 : 288 - 16 * f;
    for (const flare_step &t : FLARE_LINE) {
        const psx_svector at = {int16_t(d.point.x + mul12(t.fraction, line.x)),
                                int16_t(d.point.y + mul12(t.fraction, line.y)),
                                int16_t(d.point.z + mul12(t.fraction, line.z)), 0};
        effect_matrix_at(&at, t.scale, -(t.scale / 16));
        // The table entry is changed in place. Several steps share cell 5, so colour and batch are
        // set again before each draw.
        effect_cell_draw &cell = flare_cells[t.cell];
        cell.r = cell.g = cell.b = uint8_t(v < 0 ? 0 : v);
        cell.batch =
            render_object_get_batch(t.cell < 4 ? ROW_FLARE_A : ROW_FLARE_B, klomet2_handle);
        klomet2_cursor = draw_common_sprite(&cell, nullptr, 12, klomet2_cursor);
    }
    fx_draw_advance(s, 19);
}

// ---- burst, puffs, ring

void fx_klomet2_puff(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    // The picture's own upward axis is turned onto the flight direction, using the angle and axis
    // between the two.
    const psx_vector up = {0, -4096, 0}, dir = {d.dx, d.dy, d.dz};
    psx_vector axis;
    const int32_t angle = vector_angle(&up, &dir, &axis);
    psx_matrix m = {};
    axis_angle_matrix(angle, &m, &axis);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    const psx_vector k = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&m, &k);
    set_view_matrix(m);
    puff_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SMOKE, klomet2_handle));
    puff_sprite.page_batch = render_object_get_batch(ROW_SMOKE, klomet2_handle);
    // The task's frame number doubles as the picture number, so the puff plays its animation once.
    puff_sprite.frame = uint16_t(s.word1);
    klomet2_cursor = draw_effect_sprite(&puff_sprite, nullptr, 12, klomet2_cursor);
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.speed * d.dx / 4096);
    d.position.y = int16_t(d.position.y + d.speed * d.dy / 4096);
    d.position.z = int16_t(d.position.z + d.speed * d.dz / 4096);
    fx_draw_advance(s, 8);
}

void fx_klomet2_burst(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int16_t f = s.word1;
    // Eight puffs on each of nine frames, 72 in all if every slot can be had.
    if (f >= 1 && f <= 9)
        for (int32_t i = 0; i < 8; i++) {
            // The vertical part is zero or negative, so puffs fly level or upward and not into the
            // floor.
            const psx_vector raw = {(host_rand() & 4095) - 2048, -(host_rand() % 2048),
                                    (host_rand() & 4095) - 2048};
            psx_vector dir;
            psx_vector_normal(&raw, &dir);
            // Starts half the radius out, 1152, plus a random part taken from a quarter of it,
            // 576.
            const int32_t dist = d.radius / 2 + fx_rand_mod(d.radius / 4);
            // Between 7000 and 18897, which fits the 16-bit field it is stored in.
            const int32_t scale = 11200 * (2560 + host_rand() % 4352) / 4096;
            const int32_t speed = 130 + host_rand() % 210;
            puff_data *p = fx_add<puff_data>(fx_klomet2_puff);
            if (!p) continue;
            // The height is measured from the floor, not from the raised centre, so the puffs form
            // a dome over the ground.
            p->position = {int16_t(d.point.x + dist * dir.x / 4096), int16_t(dist * dir.y / 4096),
                           int16_t(d.point.z + dist * dir.z / 4096), 0};
            p->dx = int16_t(dir.x), p->dy = int16_t(dir.y), p->dz = int16_t(dir.z);
            p->scale = int16_t(scale);
            p->speed = int16_t(speed);
        }
    if (f >= 16) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_klomet2_wave(int32_t) {
    task_slot &s = fx_running_slot();
    wave_data &d = slot_data<wave_data>(s);
    psx_matrix m;
    psx_identity_matrix(&m);
    // A quarter turn about X lays the ring flat, and its height of 0 below puts it on the floor.
    psx_rot_matrix_x(-1024, &m);
    m.t[0] = d.point.x, m.t[1] = 0, m.t[2] = d.point.z;
    const psx_vector k = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&m, &k);
    set_view_matrix(m);
    psx_set_far_color(0, 0, 0);
    static effect_model_draw ring = {nullptr, 136, 0, 0, 0, 0};
    ring.model = render_object_get_model(ROW_RING, klomet2_handle);
    // No fade through frame 4, then 512 more per frame, reaching 4096 at frame 12.
    ring.fade = int16_t(s.word1 <= 3 ? 0 : 512 * (s.word1 - 4));
    klomet2_cursor = draw_effect_model(&ring, nullptr, 12, klomet2_cursor);
    if (fx_paused()) return;
    d.scale = int16_t(d.scale + d.step);
    fx_draw_advance(s, 13);
}

// ---- timeline

void stage_dark(int32_t f) {
    if (f <= 9) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t(204 * f);
    } else if (f <= 59) {
        stage_fade_level = 2048;
    } else if (f <= 69) {
        stage_fade_level = int16_t(2048 - 204 * (f - 60));
    } else {
        stage_fade_level = 0;
    }
}

void fx_klomet2_main(int32_t) {
    // Comes before everything else because the starts below test for an exact frame. A held
    // timeline must neither repeat a start nor skip one.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int16_t f = s.word1;
    const psx_svector floor = {d.point.x, 0, d.point.z, 0};
    for (const ribbon_row &r : RIBBONS)
        if (r.start == f)
            if (ribbon_data *k = fx_add<ribbon_data>(fx_klomet2_ribbon)) *k = r.d;
    // Runs before the end test on purpose: on frame 70 this call puts the stage fade back to 0,
    // and ending first would leave the stage dark.
    stage_dark(f);
    if (f == 18) {
        if (body_data *c = fx_add<body_data>(fx_klomet2_crystal)) {
            c->point = floor;
            c->scale = 0;
            // Reaches the size for the radius in the crystal's 18 growth steps: 2304 * 4096 / 550
            // = 17158, divided by 18 is 953.
            c->step = int16_t((d.radius * 4096 / 550) / 18);
        }
        play_effect_sound(' ', pan_of_targets(klomet2_targets), CRYSTAL_SOUND);
    }
    if (f == 20)
        if (point_data *k = fx_add<point_data>(fx_klomet2_spikes)) *k = d;
    if (f == 28) {
        if (point_data *k = fx_add<point_data>(fx_klomet2_flare)) *k = d;
        // Cuts both bodies well ahead of frame 54, when their tasks switch to the pieces. The
        // points lie below each mesh's origin, so the shards lean upward as they fly apart.
        cut_shards(bodies[0], {0, 900, 0, 0});
        cut_shards(bodies[1], {0, 300, 0, 0});
    }
    if (f == 52)
        if (body_data *b = fx_add<body_data>(fx_klomet2_block)) {
            b->point = d.point;
            b->point.y = int16_t(d.point.y - 350);
            b->scale = int16_t(d.radius * 4096 / 1100);
            // With the step below the block starts 6000 above its place and lands in two frames.
            b->offset = -6000;
            b->offset_step = 3000;
        }
    if (f == 53)
        if (point_data *k = fx_add<point_data>(fx_klomet2_burst)) *k = d;
    if (f == 54)
        if (wave_data *w = fx_add<wave_data>(fx_klomet2_wave)) {
            w->point = floor;
            w->scale = 0;
            // 2621 per frame, so the ring's scale matches the radius after three steps.
            w->step = int16_t((d.radius * 4096 / 1200) / 3);
        }
    if (f == HIT_FRAME)
        for (int16_t a = 0; a < TARGET_BITS; a++)
            if (klomet2_targets & (1 << a)) queue_hit_event(a);
    if (f >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Runs once: it ends its own slot, then starts the timeline from the centre of the targets, with
// the height replaced by the fixed one.
void fx_klomet2_setup(int32_t) {
    fx_end(fx_running_slot());
    psx_svector centre;
    targets_centre(klomet2_targets, &centre);
    centre.y = CENTRE_HEIGHT;
    centre.pad = 0;
    klomet2_centre = centre;
    if (point_data *m = fx_add<point_data>(fx_klomet2_main)) {
        m->point = centre;
        m->radius = RADIUS;
    }
    play_effect_sound(' ', pan_of_targets(klomet2_targets), OPENING_SOUND);
}

void fx_klomet2_buffers(int32_t) {
    take_buffer();
    // A count of one means this task is the last left. It has to outlive the drawing tasks, which
    // need the cursor rewound every frame.
    if (effect_tasks.live <= 1) fx_end(fx_running_slot());
}

// Rewinds the cursor once so it is valid before any task has run, and queues the buffer task ahead
// of the setup.
void begin_fx_klomet2(uint16_t targets, int32_t) {
    take_buffer();
    fx_add_task(fx_klomet2_buffers);
    fx_add_task(fx_klomet2_setup);
    // Set after the tasks are queued, which works because the setup task reads it when it runs and
    // not when it is added.
    klomet2_targets = targets;
}

} // namespace

// Any nonzero which selects the crystal. The size pointer may be null.
const uint8_t *klomet2_mesh_bytes(int32_t which, size_t *size) {
    const ice_source &s = SOURCES[which ? 1 : 0];
    if (size) *size = s.size;
    return s.bytes;
}

// Read by the tests only.
int32_t klomet2_shard_count(int32_t which) {
    // Zero until the body is first cut; the count then stays until the next cut.
    return bodies[which ? 1 : 0].faces;
}

void load_fx_klomet2(void) {
    fx_load_module(&klomet2_handle, "magic/klomet2");
}

// Loads the module even when the mask holds no targets, and returns 0 in both cases, so the result
// does not tell whether the effect started.
int32_t start_fx_klomet2_all(uint16_t targets, int32_t actor) {
    load_fx_klomet2();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_klomet2(targets, actor);
    return 0;
}
