// The end of the summon while the stage darkens: a pillar narrowing at the origin, a burst
// there, a dome blowing up, five rings stacked above it, a wave lifting the ground in
// rings and falling back, and some 160 streaks and 150 fireballs. The streaks and
// fireballs live in a private pool of 500 sub-tasks run by one effect task, so that they
// leave the battle's effect pool alone.
#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/greldon3.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "mem/mem.h"

greldon3_ground_wave *greldon3_wave;

namespace {

constexpr psx_svector ORIGIN = {0, 0, 0, 0};

// The two arrays are paired by index: a null routine marks a free slot, whatever its state words
// still hold.
greldon3_subtask_routine subtask_routine[GRELDON3_SUBTASKS];
greldon3_subtask subtask_state[GRELDON3_SUBTASKS];

effect_model_draw pillar_record = {};
effect_model_draw pillar_core_record = {};
effect_model_draw blast_core_record = {};
effect_model_draw dome_record = {};
effect_model_draw ring_record = {};
effect_model_draw streak_record = {};

psx_matrix pillar_matrix = {{{28672, 0, 0}, {0, 16384, 0}, {0, 0, 28672}}, {0, 0, 0}};
const psx_matrix PILLAR_CORE = {{{512, 0, 0}, {0, 512, 0}, {0, 0, 512}}, {0, 0, 0}};

// The fireball's sixteen frames: one 64-pixel cell each of a 4 x 4 grid of the texture,
// drawn 2048 units square; the last column and row are a texel or three short.
struct fireball_cell {
    int16_t x, y;
    uint8_t u, v;
    uint16_t page, palette;
    uint8_t width, u_span, height, v_span;
};
constexpr int32_t FIREBALL_FRAMES = 16;
// Frame 7 is column 3, row 1: u 192, v 64, spans 63 and 64. Full spans in the last column and row
// would put the far edge at 192 + 64 = 256, which wraps to 0 in a byte; shortened, frame 15 ends
// at u 255 and v 253.
constexpr fireball_cell fireball_frame(int32_t k) {
    return {-32,
            -32,
            uint8_t(64 * (k % 4)),
            uint8_t(64 * (k / 4)),
            0x00ac,
            0x3ff0,
            64,
            uint8_t(k % 4 == 3 ? 63 : 64),
            64,
            uint8_t(k / 4 == 3 ? 61 : 64)};
}
template <size_t... K> constexpr auto fireball_table(std::index_sequence<K...>) {
    return std::array<fireball_cell, sizeof...(K)>{fireball_frame(int32_t(K))...};
}
constexpr auto FIREBALL = fireball_table(std::make_index_sequence<FIREBALL_FRAMES>());

// Draws one textured quad under the matrix already loaded. The corners go only into
// psx_rot_trans_pers4 and the packet's own position bytes stay zero, so the projection must come
// directly before the draw. A frame number outside 0 to 15 is clamped to the nearer end.
void draw_fireball_frame(int32_t n) {
    const fireball_cell &c = FIREBALL[size_t(std::clamp(n, 0, FIREBALL_FRAMES - 1))];
    const int16_t x0 = int16_t(32 * c.x), y0 = int16_t(32 * c.y);
    const int16_t x1 = int16_t(32 * (c.x + c.width)), y1 = int16_t(32 * (c.y + c.height));
    const psx_svector v[4] = {{x0, y0, 0, 0}, {x1, y0, 0, 0}, {x0, y1, 0, 0}, {x1, y1, 0, 0}};
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers4(&v[0], &v[1], &v[2], &v[3], &screen, &flag);
    uint8_t p[40] = {};
    p[3] = 9;
    p[4] = p[5] = p[6] = 128;
    p[7] = 0x2e;
    const uint8_t u1 = uint8_t(c.u + c.u_span), v1 = uint8_t(c.v + c.v_span);
    p[12] = c.u, p[13] = c.v;
    put_le16(p + 14, c.palette);
    p[20] = u1, p[21] = c.v;
    put_le16(p + 22, c.page);
    p[28] = c.u, p[29] = v1;
    p[36] = u1, p[37] = v1;
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
}

// Sub-task words.
enum : int32_t { W_SPEED = 2, W_DISTANCE = 4, W_ANGLES = 6, W_POSITION = 2, W_SIZE = 14 };

void fx_greldon3_streak(greldon3_subtask *t) {
    int16_t *w = t->word;
    const int32_t f = w[1];
    if (f >= 15) {
        w[0] = -1;
        return;
    }
    streak_record.fade = int16_t(f < 10 ? 0 : (f - 10) * 4096 / 5);
    const psx_svector a = {w[W_ANGLES], w[W_ANGLES + 1], w[W_ANGLES + 2], 0};
    psx_matrix r = {};
    psx_rot_matrix_yxz(&a, &r);
    psx_comp_matrix(&greldon3_view_effect, &r, &r);
    psx_matrix &m = greldon3_streak_matrix;
    // The streak lengthens from nothing, 7 * 4096 / 15 = 1911 at frame 7, and starts 2000 units
    // out along its own z.
    m = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, int16_t(f * 4096 / 15)}},
         {0, 0, w[W_DISTANCE] + 2000}};
    psx_comp_matrix(&r, &m, &r);
    psx_set_far_color(0, 0, 0);
    greldon3_draw_row_at(streak_record, G3_ROW_STREAK, r);
    // A pause still draws the frame but leaves count and distance alone, so the picture stands
    // still instead of vanishing.
    if (fx_paused()) return;
    w[1]++;
    w[W_DISTANCE] = int16_t(w[W_DISTANCE] + w[W_SPEED]);
}

void fx_greldon3_fireball(greldon3_subtask *t) {
    int16_t *w = t->word;
    const psx_svector at = {w[W_POSITION], w[W_POSITION + 1], w[W_POSITION + 2], 0};
    greldon3_point_matrix(at, w[W_SIZE], 0);
    psx_update_transform();
    psx_bind_texture(11, 4, render_object_get_batch(G3_ROW_BOMB, greldon3_set));
    psx_bind_texture(11, 1, render_object_get_batch(G3_ROW_BOMB + 1, greldon3_set));
    draw_fireball_frame(w[1]);
    if (fx_paused()) return;
    if (++w[1] >= FIREBALL_FRAMES) w[0] = -1;
}

void fx_greldon3_blast_ring(int32_t);

struct ring_data {
    int16_t position[3];
    int16_t spare;
    int16_t angles[3];
    int16_t spare2;
    int16_t size;
};

} // namespace

// How many sub-tasks to spawn on frame f, falling from 10 to 2 over 30 frames. a is the rate in
// 256ths, and the low byte of a * f is added as a changing remainder so that fractions round up on
// some frames. Frame 15: a = 2560 - 1024 = 1536, remainder 0, count 6. Frame 29: a = 580,
// remainder 180, 760 / 256 = 2.
int32_t greldon3_spawn_count(int32_t f) {
    const int32_t a = ((f * 4096 / 30) * -2048 >> 12) + 2560;
    return (a + ((a * f) & 255)) / 256;
}

void fx_greldon3_clear_subtasks(void) {
    std::fill(std::begin(subtask_routine), std::end(subtask_routine), nullptr);
}

// Takes the lowest free slot and returns null when all are busy. Only words 0 and 1 are reset, so
// the caller must fill every other word its routine reads.
greldon3_subtask *fx_greldon3_add_subtask(greldon3_subtask_routine routine) {
    for (int32_t j = 0; j < GRELDON3_SUBTASKS; j++)
        if (!subtask_routine[j]) {
            subtask_routine[j] = routine;
            subtask_state[j].word[0] = subtask_state[j].word[1] = 0;
            return &subtask_state[j];
        }
    return nullptr;
}

// Runs the slots in index order and frees a finished one at once. There is no pause test here
// because the routines do their own and must still draw. An empty pool alone does not end the
// task: while another effect task lives, a spawner may yet add to it.
void fx_greldon3_run_subtasks(int32_t) {
    task_slot &s = fx_running_slot();
    int32_t live = 0;
    for (int32_t j = 0; j < GRELDON3_SUBTASKS; j++) {
        if (!subtask_routine[j]) continue;
        subtask_routine[j](&subtask_state[j]);
        if (subtask_state[j].word[0] == -1)
            subtask_routine[j] = nullptr;
        else
            live++;
    }
    // The last task of the pool: nothing can spawn into it any more.
    if (live == 0 && effect_tasks.live <= 1) fx_end(s);
}

void fx_greldon3_streak_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t n = greldon3_spawn_count(s.word1); n > 0; n--) {
        greldon3_subtask *t = fx_greldon3_add_subtask(fx_greldon3_streak);
        // A full pool drops the rest of this frame's streaks, and their random numbers are not
        // drawn either.
        if (!t) break;
        int16_t *w = t->word;
        w[W_ANGLES] = int16_t(-host_rand() & 0x3ff);
        w[W_ANGLES + 1] = int16_t(host_rand() & 0xfff);
        w[W_ANGLES + 2] = 0;
        w[W_DISTANCE] = 0;
        w[W_SPEED] = int16_t(host_rand() % 200 + 800);
    }
    if (++s.word1 >= 30) fx_end(s);
}

void fx_greldon3_fireball_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    // The circle widens as the count falls: 0 on frame 0, 2048 * 10000 / 4096 = 5000 on frame 15,
    // 9665 on frame 29. Each fireball then stays where it was put.
    const int32_t radius = (s.word1 * 4096 / 30) * 10000 >> 12;
    for (int32_t n = greldon3_spawn_count(s.word1); n > 0; n--) {
        greldon3_subtask *t = fx_greldon3_add_subtask(fx_greldon3_fireball);
        if (!t) break;
        int16_t *w = t->word;
        const int32_t a = host_rand() & 0xfff;
        w[W_POSITION] = int16_t(radius * psx_rsin(a) >> 12);
        w[W_POSITION + 1] = 0;
        w[W_POSITION + 2] = int16_t(radius * psx_rcos(a) >> 12);
        w[W_SIZE] = int16_t(host_rand() % 1536 + 4096);
    }
    if (++s.word1 >= 30) fx_end(s);
}

void fx_greldon3_pillar(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 15) {
        fx_end(s);
        return;
    }
    const psx_svector &at = slot_data<psx_svector>(s); // the origin: a new task's words are 0
    pillar_matrix.m[0][0] = int16_t(28672 - ((f * 4096 / 15) * 28672 >> 12));
    // The view is used only to find where the origin lies in camera space; the pillar keeps its
    // unrotated axes and so faces the camera however the view turns.
    summon_load_matrix(&greldon3_view_effect);
    psx_vector v;
    int32_t flag = 0;
    psx_rot_trans(&at, &v, &flag);
    pillar_matrix.t[0] = v.x, pillar_matrix.t[1] = v.y, pillar_matrix.t[2] = v.z;
    greldon3_draw_row_at(pillar_record, G3_ROW_PILLAR, pillar_matrix);
    // Replaces the rotation part alone, so the core stands at the pillar's translation and keeps
    // its size while the pillar narrows.
    psx_set_rot_matrix(&PILLAR_CORE);
    greldon3_draw_row(pillar_core_record, G3_ROW_TERA);
    if (!fx_paused()) s.word1++;
}

void fx_greldon3_blast_core(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 15) {
        fx_end(s);
        return;
    }
    blast_core_record.fade = int16_t(f < 5 ? 0 : (f - 5) * 4096 / 10);
    const psx_matrix &m = *greldon3_point_matrix(ORIGIN, f * 4096 / 15, 0);
    psx_set_far_color(0, 0, 0);
    greldon3_draw_row_at(blast_core_record, G3_ROW_TERA, m);
    if (!fx_paused()) s.word1++;
}

void fx_greldon3_dome(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 89) {
        fx_end(s);
        return;
    }
    const int16_t d = int16_t(greldon3_ease(f * 4096 / 89, -640) * 8192 >> 12);
    const psx_matrix dm = {{{d, 0, 0}, {0, d, 0}, {0, 0, d}}, {0, 0, 0}};
    psx_matrix m;
    psx_comp_matrix(&greldon3_view_effect, &dm, &m);
    greldon3_draw_row_at(dome_record, G3_ROW_DOME, m);
    // A slightly smaller second shell.
    const psx_vector inner = {3840, 3840, 3840};
    // 3840 / 4096 shrinks it to fifteen sixteenths. Only the rotation is reloaded, as both shells
    // share one centre.
    psx_scale_matrix(&m, &inner);
    psx_set_rot_matrix(&m);
    greldon3_draw_row(dome_record, G3_ROW_DOME);
    if (!fx_paused()) s.word1++;
}

void fx_greldon3_blast_ring_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    // The part above 4096 halves for each ring, giving 28672, 16384, 10240, 7168 and 5632 from the
    // lowest ring to the highest.
    int32_t size = 4096 + 24576;
    for (int32_t i = 0; i < 5; i++) {
        ring_data *d = fx_add<ring_data>(fx_greldon3_blast_ring);
        // Drawn before the slot is tested, so five random numbers are used even when the pool is
        // full and later effects see the same sequence.
        const int32_t turn = host_rand() & 0xfff;
        if (d) {
            d->position[1] = int16_t(-5000 - 2000 * i);
            d->angles[1] = int16_t(turn);
            d->size = int16_t(size);
        }
        size = 4096 + (size - 4096) / 2;
    }
    fx_end(s);
}

namespace {
void fx_greldon3_blast_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const ring_data &d = slot_data<ring_data>(s);
    const int32_t f = s.word1;
    if (f >= 15) {
        fx_end(s);
        return;
    }
    ring_record.fade = int16_t(f < 10 ? 0 : (f - 10) * 4096 / 5);
    const psx_svector a = {d.angles[0], d.angles[1], d.angles[2], 0};
    psx_matrix m = {{}, {d.position[0], d.position[1], d.position[2]}};
    psx_rot_matrix_yxz(&a, &m);
    const int32_t sc = greldon3_ease(f * 4096 / 15, -640) * d.size >> 12;
    const psx_vector v = {sc, 4096, sc};
    psx_scale_matrix(&m, &v);
    psx_set_far_color(0, 0, 0);
    greldon3_draw_in_view(ring_record, G3_ROW_RING, m);
    if (!fx_paused()) s.word1++;
}
} // namespace

// ---- the ground wave

int32_t fx_greldon3_build_ground_wave(void) {
    // A block left from an earlier run is reused; its vertices, heights, speeds and colours are
    // all written again below, so the wave starts flat either way. The result is 0 only when there
    // is no memory.
    if (!greldon3_wave)
        greldon3_wave = static_cast<greldon3_ground_wave *>(
            mem_calloc(1, int32_t(sizeof(greldon3_ground_wave)), __FILE__, __LINE__));
    greldon3_ground_wave *g = greldon3_wave;
    if (!g) return 0;
    for (int32_t i = 0; i < GRELDON3_RINGS - 1; i++)
        for (int32_t j = 0; j < GRELDON3_SEGMENTS; j++) {
            // u runs out and back round the circle so that the picture has no seam: segments 0 to
            // 7 climb from 0 to 255, segments 8 to 15 come back, and segment 15 ends on the 0 that
            // segment 0 starts from.
            const uint8_t u = uint8_t((j < 8 ? j : 16 - j) * 255 / 8);
            const uint8_t u2 = uint8_t((j < 8 ? j + 1 : 15 - j) * 255 / 8);
            // Each band takes 8 rows of the texture. Band 31 would end at 256, which wraps to 0 in
            // a byte, so the minimum holds it at 2 * 127 = 254.
            const uint8_t v = uint8_t(8 * i), v2 = uint8_t(2 * std::min(4 * i + 4, 127));
            uint8_t(&uv)[4][2] = g->uv[i][j];
            uv[0][0] = u, uv[0][1] = v;
            uv[1][0] = u2, uv[1][1] = v;
            uv[2][0] = u, uv[2][1] = v2;
            uv[3][0] = u2, uv[3][1] = v2;
        }
    for (int32_t i = 0; i < GRELDON3_RINGS; i++) {
        // The rim stands a little inside the last step.
        const int32_t r = i < GRELDON3_RINGS - 1 ? 256 * i : 8128;
        for (int32_t j = 0; j < GRELDON3_SEGMENTS; j++)
            g->vertex[i][j] = {int16_t(r * psx_rsin(256 * j) >> 12), 0,
                               int16_t(-r * psx_rcos(256 * j) >> 12), 0};
        g->height[i] = g->speed[i] = 0;
        g->colour[i][0] = g->colour[i][1] = g->colour[i][2] = 128;
        g->colour[i][3] = 0x3c;
    }
    return 1;
}

// Adds an upward speed, negative in y, that falls off from the centre to the rim along a quarter
// of a sine: ring 0 gets the whole force, ring 32 none. The product is formed in 32 bits before
// the shift, so force must stay below 524288.
void fx_greldon3_kick_ground_wave(int32_t force) {
    if (!greldon3_wave) return;
    for (int32_t i = 0; i < GRELDON3_RINGS; i++)
        greldon3_wave->speed[i] -= force * psx_rsin(1024 + 32 * i) >> 12;
}

// Moves each ring by its present speed and only then adds the pull. Heights are in 1024ths, so the
// first step after a kick of 160000 gives ring 0 a y of -160000 >> 10 = -157.
void fx_greldon3_step_ground_wave(void) {
    greldon3_ground_wave *g = greldon3_wave;
    if (!g) return;
    for (int32_t i = 0; i < GRELDON3_RINGS; i++) {
        g->height[i] = std::min(g->height[i] + g->speed[i], 0);
        const int16_t y = int16_t(g->height[i] >> 10);
        for (psx_svector &v : g->vertex[i])
            v.y = y;
        g->speed[i] += 1500;
        g->speed[i] += greldon3_ease(psx_rsin(1024 + 32 * i), -960) * 5000 >> 12;
        // A ring at rest takes the far colour; a lifted one shows the picture.
        const int32_t p = y > -500 ? y * 4096 / 500 + 4096 : 0;
        const uint8_t lit[4] = {128, 128, 128, 0x3e};
        psx_depth_cue(lit, p, g->colour[i]);
        g->colour[i][3] = 0x3e;
    }
}

// The wave task never frees the block, so this has to be called once it is over. Clearing the
// pointer lets the next build allocate again.
void greldon3_free_ground_wave(void) {
    if (greldon3_wave) mem_free(greldon3_wave, __FILE__, __LINE__);
    greldon3_wave = nullptr;
}

// A running frame steps the rings and then draws them; a paused one draws the last state again. If
// the block could not be allocated the frames still count, so the task ends on time.
void fx_greldon3_ground_wave(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (!fx_paused()) {
        if (f == 0 && fx_greldon3_build_ground_wave()) fx_greldon3_kick_ground_wave(160000);
        fx_greldon3_step_ground_wave();
    }
    if (greldon3_ground_wave *g = greldon3_wave) {
        psx_matrix m = greldon3_view_effect;
        // The whole wave spreads from 1.0 to nearly 3.0, heights included: on frame 88, 4049 * 2 +
        // 4096 = 12194.
        const int32_t sc = ((f * 4096 / 89) * 8192 >> 12) + 4096;
        const psx_vector v = {sc, sc, sc};
        psx_scale_matrix(&m, &v);
        summon_load_matrix(&m);
        psx_update_transform();
        psx_bind_texture(15, 1, render_object_get_batch(G3_ROW_WAVE, greldon3_set));
        for (int32_t i = 0; i < GRELDON3_RINGS - 1; i++)
            for (int32_t j = 0; j < GRELDON3_SEGMENTS; j++) {
                const int32_t k = (j + 1) % GRELDON3_SEGMENTS;
                int32_t screen = 0, flag = 0;
                psx_rot_trans_pers4(&g->vertex[i][j], &g->vertex[i][k], &g->vertex[i + 1][j],
                                    &g->vertex[i + 1][k], &screen, &flag);
                // Four corners of 12 bytes each: colour, position, texture place. The position
                // bytes stay zero, as the corners come from the projection above.
                uint8_t p[52] = {};
                p[3] = 0x0c;
                const uint8_t *colour[4] = {g->colour[i], g->colour[i], g->colour[i + 1],
                                            g->colour[i + 1]};
                const uint8_t(&uv)[4][2] = g->uv[i][j];
                for (int32_t c = 0; c < 4; c++) {
                    p[4 + 12 * c] = colour[c][0];
                    p[5 + 12 * c] = colour[c][1];
                    p[6 + 12 * c] = colour[c][2];
                    p[12 + 12 * c] = uv[c][0];
                    p[13 + 12 * c] = uv[c][1];
                }
                p[7] = 0x3e;
                put_le16(p + 14, 0x3fb0);
                put_le16(p + 26, 0x00ae);
                fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
            }
    }
    if (fx_paused()) return;
    if (++s.word1 >= 89) fx_end(s);
}
