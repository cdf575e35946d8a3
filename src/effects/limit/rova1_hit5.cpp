// rova1's surge: water bursts from the floor in front of the acting actor, a splash column
// and a ring spread there, a mesh of water rises and flies toward the actor, tumbling and
// fading, droplets are thrown up, and six bursts climb up the target.
#include <cmath>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/mesh.h"
#include "effects/limit/rova1.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

// The surge mesh: a crown of water, one wavy ring of vertices between a crest and a foot,
// fanned into triangles from both; 13 frames of it rising and opening.
constexpr int32_t RING = 293;
// Ring vertices take indices 0-292, the crest is 293 and the foot 294, so surge_vertex and
// surge_colour can tell them apart by index alone.
constexpr int32_t VERTICES = RING + 2;
constexpr int32_t TRIANGLES = 2 * RING;
constexpr int32_t FRAMES = 13;
constexpr int32_t BLOCK = VERTICES * 8;
constexpr int32_t TRIANGLE_BYTES = 20;
// The blob is a length word, the vertex block, four 4-byte section headers and the faces: 4 + 2360
// + 16 + 586 * 20 = 14100 bytes. make_surge has to fill exactly this.
constexpr int32_t MESH_BYTES = 4 + BLOCK + 4 * 4 + TRIANGLES * TRIANGLE_BYTES;

uint8_t surge_data[MESH_BYTES];
// Frames 1-12 keep vertices alone and share the faces of frame 0, which lives whole in surge_data.
uint8_t surge_blocks[FRAMES - 1][BLOCK];
mesh_blob surge_frames[FRAMES];
int32_t surge_made;

// Vertex v at frame k, with negative y upward. The ring widens from 1.0 at frame 0 to 2.0 at frame
// 12 while the crest climbs from -420 to -780 and the foot stays at 60. The wave counts 7 and 13
// are whole numbers, so the ring closes without a step between vertex 292 and vertex 0; the terms
// in k make the waves travel round it.
psx_svector surge_vertex(int32_t v, int32_t k) {
    const double open = 1.0 + k / 12.0;
    if (v == RING) return {0, int16_t(-420 - 30 * k), 0, 0};
    if (v == RING + 1) return {0, 60, 0, 0};
    const double a = 2.0 * M_PI * v / RING;
    const double r = (220.0 + 50.0 * std::sin(7.0 * a + 0.4 * k)) * open;
    const double y = -120.0 - 70.0 * std::sin(13.0 * a - 0.6 * k) - 8.0 * k;
    return {int16_t(std::lround(r * std::cos(a))), int16_t(std::lround(y)),
            int16_t(std::lround(r * std::sin(a))), 0};
}

void put_vertex(uint8_t *at, const psx_svector &p) {
    put_le16(at, uint16_t(p.x));
    put_le16(at + 2, uint16_t(p.y));
    put_le16(at + 4, uint16_t(p.z));
    put_le16(at + 6, 0);
}

// Colour and code 0x30 (a gouraud triangle) of a vertex: light at the crest, deep at the foot.
uint32_t surge_colour(int32_t v) {
    if (v == RING) return 0x30ffe0c8u;
    if (v == RING + 1) return 0x30782814u;
    return 0x30d86e3cu;
}

// Builds the frames on the first request and returns at once afterwards. The mesh records point
// into the static arrays, so those must stay in place and unchanged once built.
void make_surge(void) {
    if (surge_made) return;
    uint8_t *p = surge_data;
    // The byte length of the vertex block, which is also the distance from the first vertex to the
    // section headers.
    put_le32(p, BLOCK);
    for (int32_t v = 0; v < VERTICES; v++)
        put_vertex(p + 4 + 8 * v, surge_vertex(v, 0));
    uint8_t *sections = p + 4 + BLOCK;
    // The first two sections are empty, so their headers follow one another directly and the third
    // carries all 586 triangles.
    for (int32_t i = 0; i < 3; i++) {
        put_le16(sections + 4 * i, uint16_t(i == 2 ? TRIANGLES : 0));
        put_le16(sections + 4 * i + 2, 0);
    }
    // The triangles follow the third section's header; the fourth's comes after them.
    uint8_t *faces = sections + 12;
    for (int32_t i = 0; i < RING; i++) {
        // The modulo closes the ring: the last step joins vertex 292 to vertex 0.
        const int32_t a = i, b = (i + 1) % RING;
        // The crest and foot triangles walk their shared ring edge in opposite directions, which
        // keeps the winding consistent over the whole surface.
        const int32_t tris[2][3] = {{RING, b, a}, {RING + 1, a, b}};
        for (const auto &t : tris) {
            // Corners are stored as byte offsets into the vertex block, not as indices; the
            // largest, 294 * 8 = 2352, fits the 16-bit field.
            for (int32_t k = 0; k < 3; k++)
                put_le16(faces + 2 * k, uint16_t(t[k] * 8));
            put_le16(faces + 6, 0);
            for (int32_t k = 0; k < 3; k++)
                put_le32(faces + 8 + 4 * k, surge_colour(t[k]));
            faces += TRIANGLE_BYTES;
        }
    }
    put_le16(faces, 0);
    put_le16(faces + 2, 0);
    mesh_blob_open(surge_data, sizeof surge_data, "rova1 surge", &surge_frames[0]);
    for (int32_t k = 1; k < FRAMES; k++) {
        for (int32_t v = 0; v < VERTICES; v++)
            put_vertex(surge_blocks[k - 1] + 8 * v, surge_vertex(v, k));
        // Copying the opened record keeps the face data shared; swapping the vertex pointer is
        // what makes it another frame. Frame 0 must therefore be opened first.
        surge_frames[k] = surge_frames[0];
        surge_frames[k].vertices = surge_blocks[k - 1];
    }
    surge_made = 1;
}

effect_sprite_draw rova1_droplet_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Timeline counts of the six bursts, paired by index with the heights below. They must stay within
// the 9-18 window that fx_rova1_main_5 tests, or a burst is skipped.
constexpr int16_t BURST_FRAMES[6] = {9, 10, 12, 15, 16, 18};
constexpr int16_t BURST_HEIGHTS[6] = {-200, -600, -900, -1100, -1500, -2000};

int32_t clamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

int16_t facing_of(int32_t actor) {
    const fx_actor *a = fx_actor_of(actor);
    return a ? a->facing : 0;
}

psx_svector point_of(const int16_t *w) {
    return {w[2], w[3], w[4], 0};
}

// One frame of the surge under the current matrix: semi-transparent and cued toward the
// far colour once it fades. Every face is drawn (none is culled).
void fx_rova1_draw_surge(int32_t k, int32_t fade) {
    mesh_draw record = {};
    record.mesh = fx_rova1_surge_frame(k);
    // At fade 0 the water is drawn opaque; the semi-transparent flag comes in with the first
    // nonzero fade.
    record.flags = MESH_BOTH_SIDES | (fade ? uint32_t(MESH_SEMI) : 0u);
    record.shade = int16_t(fade);
    rova1_cursor = static_cast<uint8_t *>(draw_effect_mesh(&record, nullptr, 12, rova1_cursor));
}

// Words 2-4 are the position, 6-8 the velocity, 9 the downward pull, 10 the scale, 12 and 13 the
// tilt and its speed, 14 the life and 15 the start of the fade. Drawing comes before the life and
// pause tests, so a paused surge stays visible and the last count is still drawn.
void fx_rova1_surge(int32_t) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const psx_svector angles = {w[12], int16_t(facing_of(rova1_actor) + 2048), 0, 0};
    psx_matrix turn{};
    psx_rot_matrix_yxz(&angles, &turn);
    const psx_svector at = point_of(w);
    fx_rova1_place(&turn, w[10], w[10], w[10], &at);
    psx_update_transform();
    // The mesh opens one frame per run and holds the last one from count 12 on.
    const int32_t k = s.word1 < 12 ? s.word1 : 12;
    const int32_t p = fx_rova1_fade(s.word1, w[15], w[14]);
    psx_set_far_color(0, 0, 0);
    fx_rova1_draw_surge(k, p);
    if (s.word1 >= w[14]) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    w[2] = int16_t(w[2] + w[6]);
    w[3] = int16_t(w[3] + w[7]);
    w[4] = int16_t(w[4] + w[8]);
    // The pull slows the rise and itself grows by a fourteenth each run. At size 256 the speed
    // goes -480, -420, -356, -288, -216, -139, -57, then reaches 30 and is cut to 7. Quartering
    // every positive speed turns the fall into a slow sink.
    w[7] = int16_t(w[7] + w[9]);
    if (w[7] > 0) w[7] = int16_t(w[7] >> 2);
    w[9] = int16_t(w[9] + w[9] / 14);
    // The tumble starts at count 8 with steps of 5, 10, 15 and so on; the twelve steps up to count
    // 19 add up to 390 of 4096, about 34 degrees.
    if (s.word1 > 7) {
        w[12] = int16_t(w[12] + w[13]);
        w[13] = int16_t(w[13] + 5);
    }
    s.word1++;
}

// Shared run of both splashes. Words 6 and 7 are the scale and speed that fx_rova1_grow advances;
// the column takes its height from word 8 instead, so it can sink while it widens.
void run_splash(int32_t row, int32_t column) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    static const psx_matrix IDENTITY = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
    const psx_svector at = point_of(w);
    if (column)
        fx_rova1_place(&IDENTITY, w[6], w[8], w[6], &at);
    else
        fx_rova1_place(&IDENTITY, w[6], w[6], w[6], &at);
    fx_rova1_draw_model(row, fx_rova1_grey(s.word1, w[13], w[12]), 0);
    // The speeds stay positive: an eighth of them is the shift the splash takes.
    if (fx_rova1_grow(s, 8) && column) w[8] = int16_t(w[8] + w[9]);
}

void fx_rova1_splash_column(int32_t) {
    run_splash(ROVA1_ROW_WATER_COLUMN, 1);
}
void fx_rova1_splash_ring(int32_t) {
    run_splash(ROVA1_ROW_WATER_RING, 0);
}

// The droplets draw frame 0 of the loaded water sprites (the one sprite row no other task
// draws), greying out from their third run.
void fx_rova1_droplet(int32_t) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    // The delay runs on the same counter as the life, so a late droplet is shown for a shorter
    // time. With delay 3 it first appears at count 3 with grey 112 and reaches 0 at count 10, its
    // last.
    if (s.word1 < w[15]) {
        if (!fx_paused()) s.word1++;
        return;
    }
    const int32_t grey = s.word1 < 2 ? 128 : 128 - (s.word1 - 2) * 16;
    effect_sprite_draw &d = rova1_droplet_sprite;
    d.table = static_cast<spt_record *>(render_object_get_sprite(ROVA1_ROW_WATER, rova1_handle));
    d.page_batch = render_object_get_batch(ROVA1_ROW_WATER, rova1_handle);
    d.r = d.g = d.b = uint8_t(grey < 0 ? 0 : grey);
    d.frame = 0;
    const psx_svector at = point_of(w);
    effect_matrix_at(&at, w[10], -(w[10] >> 3));
    rova1_cursor = static_cast<uint8_t *>(draw_effect_sprite(&d, nullptr, 12, rova1_cursor));
    if (s.word1 >= w[14]) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    w[3] = int16_t(w[3] + w[7]);
    w[7] = int16_t(w[7] + w[9]);
    // As with the surge, a positive speed is cut, here by half, so droplets shoot up quickly and
    // drop back slowly.
    if (w[7] > 0) w[7] = int16_t(w[7] >> 1);
    w[9] = int16_t(w[9] + (w[9] >> 5));
    s.word1++;
}

// Sets up the surge, column and ring at one spot; size 256 is the unit. With facing 0 and size 512
// the spot is 600 units from the actor's joint along negative z. Each task is added on its own, so
// a full pool drops that piece and the rest carries on.
void start_surge(int32_t size) {
    const int32_t f = facing_of(rova1_actor);
    const int32_t d = -(size * 300 / 256);
    const int32_t x = rova1_home.x + (d * psx_rsin(f) >> 12);
    const int32_t z = rova1_home.z + (d * psx_rcos(f) >> 12);
    if (task_slot *s = fx_add_task(fx_rova1_surge)) {
        int16_t *sw = rova1_words(*s);
        sw[2] = int16_t(x), sw[3] = int16_t(-(size * 400 / 256)), sw[4] = int16_t(z);
        // A twentieth of the way per run matches the life of 20 set below, so the surge ends over
        // the actor's joint, give or take the division's remainder. Change both together.
        sw[6] = int16_t((rova1_home.x - x) / 20);
        sw[7] = int16_t(-(size * 480 / 256));
        sw[8] = int16_t((rova1_home.z - z) / 20);
        sw[9] = int16_t(size * 60 / 256);
        // Size 256 gives scale 4096, which is 1.0. The caller's limit of 1600 gives 25600, still
        // inside 16 bits.
        sw[10] = int16_t(size * 16);
        sw[12] = 0;
        sw[13] = 5;
        sw[14] = 20;
        sw[15] = 14;
    }
    const int32_t h = size * 4096 / 750;
    if (task_slot *s = fx_add_task(fx_rova1_splash_column)) {
        int16_t *sw = rova1_words(*s);
        sw[2] = int16_t(x), sw[3] = 0, sw[4] = int16_t(z);
        sw[8] = int16_t(h);
        sw[9] = int16_t(-(h / 24));
        // The column loses a twenty-fourth of its starting height per run, so over 20 runs it
        // shrinks without turning negative: at size 256 from 1398 by 58 a run to 238.
        sw[6] = sw[7] = int16_t(h / 3);
        sw[12] = 20;
        sw[13] = 14;
    }
    if (task_slot *s = fx_add_task(fx_rova1_splash_ring)) {
        int16_t *sw = rova1_words(*s);
        sw[2] = int16_t(x), sw[3] = 0, sw[4] = int16_t(z);
        sw[6] = sw[7] = int16_t(size * 4096 / 450 / 3);
        sw[12] = 20;
        sw[13] = 14;
    }
    play_effect_sound(32, pan_of_point(&rova1_home), 406);
}

// Throws up to 18 droplets a run around the surge's spot. The spot comes from the timeline's word
// 6, which must be set already, while spread, speed and scale follow the actor's own size.
void throw_droplets(const int16_t *w, int32_t actor_size) {
    const int32_t f = facing_of(rova1_actor);
    const int32_t s2 = clamp(actor_size, 256, 1266);
    const int32_t d = -(w[6] * 300 / 256);
    rova1_centre.x = int16_t(rova1_home.x + (d * psx_rsin(f) >> 12));
    rova1_centre.z = int16_t(rova1_home.z + (d * psx_rcos(f) >> 12));
    // Half width of the spread, base rise, base gravity and height band; at size 256 they are 580,
    // 470, 58 and 300.
    const int32_t a = s2 * 580 / 256, b = s2 * 470 / 256, c = s2 * 58 / 256, e = s2 * 300 / 256;
    for (int32_t i = 0; i < 18; i++) {
        const int32_t x = rova1_centre.x + fx_rand_mod(2 * a) - a;
        const int32_t y = -fx_rand_mod(e);
        const int32_t z = rova1_centre.z + fx_rand_mod(2 * a) - a;
        const int32_t rise = -(b + fx_rand_mod(b >> 2));
        const int32_t gravity = c + fx_rand_mod(c >> 2);
        // The random factor runs from 1792 to 3071 of 4096, so at size 256 the scale lies between
        // 896 and 1535.
        const int32_t scale = (s2 * 2048 / 256) * (host_rand() % 1280 + 1792) >> 12;
        const int32_t delay = host_rand() % 4;
        task_slot *s = fx_add_task(fx_rova1_droplet);
        // The random numbers are drawn before the slot is asked for, so a full pool does not
        // change how many are used.
        if (!s) continue;
        int16_t *dw = rova1_words(*s);
        dw[2] = int16_t(x), dw[3] = int16_t(y), dw[4] = int16_t(z);
        dw[7] = int16_t(rise);
        dw[9] = int16_t(gravity);
        dw[10] = int16_t(scale);
        dw[14] = 10;
        dw[15] = int16_t(delay);
    }
}

} // namespace

// Builds the mesh on first use and clamps k to 0-12; the result points to static storage and is
// not to be freed.
const mesh_blob *fx_rova1_surge_frame(int32_t k) {
    make_surge();
    return &surge_frames[clamp(k, 0, FRAMES - 1)];
}

// Timeline of the strike, with the first target in word 10. While held it returns before counting,
// so no step is missed or repeated.
void fx_rova1_main_5(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const int32_t c = s.word1, first = w[10];
    fx_world.actor_joint_position(rova1_actor, 1, &rova1_home);
    const int32_t size = fx_world.actor_size(rova1_actor);
    if (c == 10) {
        // The size is fixed here for the whole strike, and throw_droplets reads it on counts
        // 10-13, so this step has to come first.
        w[6] = int16_t(clamp(size + 50, 256, 1600));
        start_surge(w[6]);
    }
    if (c >= 10 && c <= 13) throw_droplets(w, size);
    if (c >= 9 && c <= 18) {
        // The droplets have just used rova1_centre for the surge's spot; from here it is the
        // target's hit joint, so the order of these two steps matters.
        rova1_centre = fx_rova1_hit_joint(first);
        for (int32_t i = 0; i < 6; i++) {
            if (BURST_FRAMES[i] != c) continue;
            const int32_t x = rova1_centre.x + host_rand() % 500 - 250;
            const int32_t z = rova1_centre.z + host_rand() % 500 - 250;
            // Sideways the burst strays up to 250 units from the joint, but its height is taken
            // from the table and does not depend on the target's.
            const psx_svector at = {int16_t(x), BURST_HEIGHTS[i], int16_t(z), 0};
            fx_rova1_add_burst(0, &at, (host_rand() % 1024 + 3328) * 2457 >> 12);
        }
    }
    if (c == 10 || c == 16) {
        actor_glint(rova1_actor);
        fx_rova1_sparkle_pair(1);
    }
    if (c == 11) queue_hit_event(first);
    // The surge and splashes started at count 10 live 20 runs and outlast this task, which is why
    // they keep their values in their own slots.
    if (c >= 23) {
        fx_end(s);
        return;
    }
    s.word1++;
}
