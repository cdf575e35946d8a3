// hardeath's five particle systems, all drawn with its smoke sprite table: the platform's
// smoke ring, the pillars' puffs, the creature's ember fountain, the colour-cycling burst
// and the drifting smoke steered by a fixed field of flow points. Each is one task over
// records of the module's work area; a record is free when its first word is 0.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/hardeath.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "host/host_rand.h"

namespace {

// Simulates and draws pools of sprite particles held in two fixed tables. A starter adds a task
// and frees its records; the task then walks its pool each frame, draws and moves the live
// records, and afterwards takes free ones for new particles. A record is claimed by setting its
// first word and released by zeroing it, and a full pool simply drops the rest of that frame's
// spawns. While paused the tasks go on drawing but move, age and spawn nothing. The drift uses the
// first 430 short records, the same ones as smoke sets 0 and 1.
constexpr int32_t SET_RECORDS = 300, EMBER_FIRST = 1500, EMBERS = 200, BURSTS = 300;
constexpr int32_t DRIFTS = 430, SHORT_RECORDS = 1700;
constexpr int32_t FLOW_POINTS = 20;

// Fields of the 24-byte records (smoke, ember, drift) and of the 32-byte burst records.
enum { ALIVE, AGE, X, Y, Z, SHRINK, VX, VY, VZ, GRAVITY, COLOUR, SCALE };
// The drift's age doubles as its live word. It stores no velocity, so its colours and step take
// the words where the other records keep theirs.
enum { D_AGE, D_END, D_RED = 6, D_BLUE, D_STEP, D_PHASE, D_SLOWNESS, D_SCALE };
// Burst records share the position, velocity and gravity words with the short ones, which lets
// fling() fill both kinds; growth sits where embers keep their shrink.
enum { B_GROWTH = 5, B_RED = 10, B_BLUE, B_STEP, B_PHASE, B_SCALE = 15 };

// Smoke sets 0-4 take 300 records each, 0 to 1499, and the embers take 1500 to 1699.
int16_t records[SHORT_RECORDS][12];
int16_t bursts[BURSTS][16];

const uint8_t EMBER_COLOURS[16][3] = {{112, 32, 64}, {36, 32, 64}, {16, 32, 48},   {62, 34, 80},
                                      {64, 32, 112}, {0, 64, 64},  {64, 16, 96},   {48, 8, 18},
                                      {62, 46, 72},  {52, 0, 100}, {101, 42, 64},  {96, 16, 48},
                                      {64, 36, 100}, {50, 0, 100}, {102, 64, 134}, {58, 48, 112}};

// The drift reads the velocity as three consecutive words starting at vx, so vx, vy and vz must
// stay together in this order.
struct flow_point {
    int16_t x, y, z, pad, vx, vy, vz, pad2;
};
const flow_point FLOW[FLOW_POINTS] = {
    {-2000, 1000, -2400, 0, -8000, -1000, -9000, 0},
    {2000, 1000, -2400, 0, 8000, -1000, -9000, 0},
    {-1600, -1000, -2600, 0, -6000, 500, -8000, 0},
    {1600, -900, -2500, 0, -6700, 700, -7600, 0},
    {-800, 0, -2700, 0, -3000, -900, -9000, 0},
    {700, 100, -2800, 0, 2000, -300, -8800, 0},
    {400, 1000, -3200, 0, -1000, 1300, -9000, 0},
    {-200, -300, -3000, 0, 1000, -400, -8000, 0},
    {-1300, -500, -3400, 0, -3400, 880, -6800, 0},
    {1300, -600, -3400, 0, 3400, 900, -5400, 0},
    {-1800, 800, -3800, 0, -2000, -500, -6600, 0},
    {1900, 600, -4000, 0, 2200, -800, -6300, 0},
    {-900, -300, -3000, 0, -800, 1000, -9000, 0},
    {800, 300, -2900, 0, 400, -800, -8800, 0},
    {-2400, -1000, -3900, 0, -3000, 1000, -4000, 0},
    {2400, -1000, -3900, 0, 3000, 1000, -4000, 0},
    {-1400, -2000, -2200, 0, -4000, -2300, -7000, 0},
    {1500, -2200, -2100, 0, 4300, -2200, -6000, 0},
    {-400, -2400, -1900, 0, 2000, -4000, -8000, 0},
    {500, -1900, -3000, 0, -3000, -2000, -9000, 0},
};

effect_sprite_draw smoke_draw = {nullptr, nullptr, 128, 128, 128, 0, 64, nullptr};
effect_sprite_draw pillar_smoke_draw = {nullptr, nullptr, 104, 104, 104, 0, 64, nullptr};
effect_sprite_draw ember_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
// Green stays 0; red and blue are rewritten before each particle is drawn.
effect_sprite_draw burst_draw = {nullptr, nullptr, 128, 0, 0, 0, 0, nullptr};
effect_sprite_draw drift_draw = {nullptr, nullptr, 128, 0, 0, 0, 0, nullptr};

// A particle: a sprite facing the screen at its scale, at its point through the frame.
void draw_particle(effect_sprite_draw &record, const psx_matrix &frame, const int16_t *at,
                   int16_t scale, uint16_t frame_word) {
    // The scale goes in the matrix itself, with 4096 as full size.
    psx_matrix local{};
    local.m[0][0] = local.m[1][1] = local.m[2][2] = scale;
    local.t[0] = at[0], local.t[1] = at[1], local.t[2] = at[2];
    psx_matrix placed;
    psx_comp_matrix(&frame, &local, &placed);
    // The rotation comes from the local matrix and the translation from the placed one. The frame
    // therefore moves the particle's point but neither turns the sprite nor changes its size.
    psx_set_rot_matrix(&local);
    psx_set_trans_matrix(&placed);
    record.frame = frame_word;
    summon_draw_sprite(&record, HARDEATH_ROW_SMOKE, hardeath_handle);
}

// Clearing the first word is enough to free a record; the other words are wiped when it is taken
// again.
void empty(int16_t (*first)[12], int32_t n) {
    for (int32_t i = 0; i < n; i++)
        first[i][0] = 0;
}

// Returns the first free record without marking it, so the caller must set its first word before
// asking again, or it gets the same one. Null means the pool is full.
int16_t *take(int16_t (*first)[12], int32_t n) {
    for (int32_t i = 0; i < n; i++)
        if (first[i][0] == 0) return first[i];
    return nullptr;
}

// Red and blue swing against each other by the step.
void exchange(int16_t &r, int16_t &b, int16_t step, int16_t &phase) {
    // With red 128, blue 0 and step 21, the first call lifts red to 149, stops blue at 0 and turns
    // the phase. Eight calls later red has passed below zero and is held at 0, blue is at 168, and
    // the phase turns back.
    if (phase == 0) {
        r = int16_t(r + step), b = int16_t(b - step);
        if (b < 0) b = 0, phase = 1;
    } else {
        r = int16_t(r - step), b = int16_t(b + step);
        if (r < 0) r = 0, phase = 0;
    }
}

// ---- the smoke of the platform (set 0) and of the pillars (sets 1-4)

struct smoke_data {
    int16_t x, y, z, pad[2];
    // The bonus is extra outward speed for new puffs, changed by bonus_step each frame and held at
    // zero or above.
    int16_t bonus, pad2, bonus_step, pad3[2];
    int16_t rate, pad4, set;
};

void fx_hardeath_smoke_set(int32_t) {
    task_slot &s = fx_running_slot();
    smoke_data &d = slot_data<smoke_data>(s);
    const bool platform = d.set == 0;
    const bool held = fx_paused();
    effect_sprite_draw &record = platform ? smoke_draw : pillar_smoke_draw;
    // Each set owns its own 300 records, so the platform's smoke and the four pillars' can run
    // side by side.
    int16_t(*set)[12] = records + SET_RECORDS * d.set;
    for (int32_t i = 0; i < SET_RECORDS; i++) {
        int16_t *p = set[i];
        if (!p[ALIVE]) continue;
        draw_particle(record, hardeath_view_place, p + X, p[SCALE], uint16_t(p[AGE] | 0x8000));
        if (held) continue;
        p[X] = int16_t(p[X] + p[VX]), p[Z] = int16_t(p[Z] + p[VZ]);
        // An eighth of the speed goes each frame. The shift rounds down, so a negative speed dies
        // out to 0 while a positive one stays once it is 7 or less.
        p[VX] = int16_t(p[VX] - (p[VX] >> 3)), p[VZ] = int16_t(p[VZ] - (p[VZ] >> 3));
        // The platform's puffs swell as they age, the pillars' shrink.
        p[SCALE] = int16_t(p[SCALE] + (platform ? 16 : -8));
        // Ages 0 to 15 are drawn, so a puff lasts 16 frames.
        if (p[AGE] >= 15)
            p[ALIVE] = 0;
        else
            p[AGE]++;
    }
    if (held) return;
    // Spawning stops early enough for the last puffs to run out before the task ends. A platform
    // puff born at count 53 is freed at 69, before the end at 71; a pillar puff born at 19 is
    // freed at 35, on the last call.
    if (s.word1 <= (platform ? 53 : 19)) {
        // The rate rises by one a frame and settles at 25 for the platform and 6 for a pillar.
        d.rate = int16_t(std::min<int32_t>(d.rate, platform ? 24 : 5) + 1);
        for (int32_t n = 0; n < d.rate; n++) {
            // At 25 a frame and 16 frames of life the platform would want 400 records, so its 300
            // can run out; the rest of the frame's puffs are then dropped.
            int16_t *p = take(set, SET_RECORDS);
            if (!p) break;
            const int32_t a = host_rand() & 0xfff;
            // The platform's radius is read anew for each puff, so the ring follows
            // hardeath_smoke_radius as it changes.
            const int32_t r =
                platform ? hardeath_smoke_radius + host_rand() % 240 : host_rand() % 90 + 180;
            std::memset(p, 0, 24);
            p[ALIVE] = 1;
            p[X] = int16_t(d.x + (psx_rcos(a) * r >> 12));
            p[Y] = int16_t(d.y - host_rand() % (platform ? 40 : 30));
            // The sine is taken away here and in the speed below alike, so a puff moves straight
            // outward from where it was born.
            p[Z] = int16_t(d.z - (psx_rsin(a) * r >> 12));
            const int32_t sp =
                d.bonus + (platform ? 190 + host_rand() % 95 : 110 + host_rand() % 55);
            p[VX] = int16_t(psx_rcos(a) * sp >> 12);
            p[VZ] = int16_t(-(psx_rsin(a) * sp >> 12));
            // Gives scales of 2400 to 7598 for the platform and 2200 to 6798 for the pillars.
            p[SCALE] = int16_t(
                6400 * (platform ? host_rand() % 3328 + 1536 : host_rand() % 2944 + 1408) >> 12);
        }
        d.bonus = int16_t(std::max(0, d.bonus + d.bonus_step));
    }
    if (s.word1 >= (platform ? 71 : 35)) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// ---- the embers of the creature

// The ranges of a particle flung from a ring about the model's origin: radius, height,
// outward speed and upward speed, each rand() mod m + base.
struct fling_ranges {
    int32_t radius_mod, radius, height_mod, height, speed_mod, speed, rise_mod, rise;
};
// Marks the record live and draws, in this order, its angle, radius, height, speed and
// rise.
void fling(int16_t *p, const fling_ranges &g) {
    // One angle serves both position and velocity, which makes the particle fly outward along its
    // own radius.
    const int32_t a = host_rand() & 0xfff;
    const int32_t r = host_rand() % g.radius_mod + g.radius;
    p[ALIVE] = 1;
    p[X] = int16_t(psx_rcos(a) * r >> 12);
    // Negative y is up, hence the minus sign here and on the rise.
    p[Y] = int16_t(-(host_rand() % g.height_mod + g.height));
    p[Z] = int16_t(-(psx_rsin(a) * r >> 12));
    const int32_t sp = host_rand() % g.speed_mod + g.speed;
    p[VX] = int16_t(psx_rcos(a) * sp >> 12);
    p[VZ] = int16_t(-(psx_rsin(a) * sp >> 12));
    p[VY] = int16_t(-(host_rand() % g.rise_mod + g.rise));
}

void fx_hardeath_embers(int32_t) {
    task_slot &s = fx_running_slot();
    const bool held = fx_paused();
    int16_t(*set)[12] = records + EMBER_FIRST;
    for (int32_t i = 0; i < EMBERS; i++) {
        int16_t *p = set[i];
        if (!p[ALIVE]) continue;
        // The mask keeps the index inside the table's 16 colours.
        const uint8_t *c = EMBER_COLOURS[p[COLOUR] & 15];
        ember_draw.r = c[0], ember_draw.g = c[1], ember_draw.b = c[2];
        draw_particle(ember_draw, hardeath_view_model, p + X, p[SCALE], uint16_t(p[AGE]));
        if (held) continue;
        for (int32_t k = 0; k < 3; k++)
            p[X + k] = int16_t(p[X + k] + p[VX + k]);
        p[VX] = int16_t(p[VX] - (p[VX] >> 4)), p[VZ] = int16_t(p[VZ] - (p[VZ] >> 4));
        // Gravity itself grows for the first five frames. With a rise of -30 and gravity 4, the
        // vertical speed runs -26, -21, -15, -8, 0, then gains 9 a frame, so the ember arcs over
        // and falls.
        p[VY] = int16_t(p[VY] + p[GRAVITY]);
        if (p[AGE] < 5) p[GRAVITY]++;
        p[SCALE] = int16_t(p[SCALE] - p[SHRINK]);
        if (p[AGE] >= 15 || p[SCALE] < 0)
            p[ALIVE] = 0;
        else
            p[AGE]++;
    }
    if (held) return;
    // The end signal ends the fountain after one more spawn.
    if (hardeath_done < 0) fx_end(s);
    // Six to eleven embers a frame, each living at most 16 frames, need up to 176 records, which
    // fits the pool of 200.
    const int32_t n = host_rand() % 6 + 6;
    for (int32_t k = 0; k < n; k++) {
        int16_t *p = take(set, EMBERS);
        if (!p) break;
        std::memset(p, 0, 24);
        // Radius 180-269, height 28-57, outward speed 55-80 and upward speed 24-35, in the model's
        // units.
        fling(p, {90, 180, 30, 28, 26, 55, 12, 24});
        p[GRAVITY] = int16_t(host_rand() % 6 + 4);
        p[SHRINK] = int16_t((host_rand() & 15) + 8);
        p[COLOUR] = int16_t(host_rand() & 15);
        p[SCALE] = int16_t(3640 * (host_rand() % 1664 + 2112) >> 12);
    }
    s.word1++;
}

// ---- the burst

void fx_hardeath_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const bool held = fx_paused();
    for (int16_t *p : bursts) {
        if (!p[ALIVE]) continue;
        burst_draw.r = uint8_t(p[B_RED]), burst_draw.b = uint8_t(p[B_BLUE]);
        // A burst particle lives 24 frames on a 16-frame sprite cycle, so ages 16 to 23 show
        // frames 0 to 7 again.
        draw_particle(burst_draw, hardeath_view_model, p + X, p[B_SCALE], uint16_t(p[AGE] & 15));
        if (held) continue;
        for (int32_t k = 0; k < 3; k++)
            p[X + k] = int16_t(p[X + k] + p[VX + k]);
        p[VX] = int16_t(p[VX] - (p[VX] >> 6)), p[VZ] = int16_t(p[VZ] - (p[VZ] >> 6));
        p[VY] = int16_t(p[VY] + p[GRAVITY]);
        // The pull weakens by a sixteenth a frame and stops falling at 15, where the shift gives
        // 0.
        p[GRAVITY] = int16_t(p[GRAVITY] - (p[GRAVITY] >> 4));
        p[B_SCALE] = int16_t(p[B_SCALE] + p[B_GROWTH]);
        exchange(p[B_RED], p[B_BLUE], p[B_STEP], p[B_PHASE]);
        if (p[AGE] >= 23)
            p[ALIVE] = 0;
        else
            p[AGE]++;
    }
    if (held) return;
    const int32_t f = s.word1;
    // Ten to fourteen at first, then exactly ten by the end. The largest counts over the first 24
    // frames add up to 6 x (14 + 13 + 12 + 11) = 300, just the size of the pool.
    const int32_t n = std::max((59 - f) / 6 + host_rand() % 6, 10);
    for (int32_t k = 0; k < n; k++) {
        int16_t *p = nullptr;
        // Searched here because take() walks 12-word records and these have 16.
        for (int16_t *q : bursts)
            if (!q[ALIVE]) {
                p = q;
                break;
            }
        if (!p) break;
        std::memset(p, 0, 32);
        // Starts far wider and faster than the embers: radius 60-459, height 35-144, outward speed
        // 115-194 and upward speed 400-549.
        fling(p, {400, 60, 110, 35, 80, 115, 150, 400});
        p[GRAVITY] = int16_t(host_rand() % 14 + 28);
        p[B_GROWTH] = int16_t((host_rand() & 15) + 32);
        p[B_RED] = 128;
        // Steps of 11 to 21, so neighbouring particles change colour at different speeds.
        p[B_STEP] = int16_t(128 / (host_rand() % 6 + 6));
        p[B_SCALE] = int16_t(6160 * (host_rand() % 2816 + 2048) >> 12);
    }
    if (f >= 28) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// ---- the drift

// The nearest flow point and the one kept as second (see the drift's search).
void nearest_points(const int16_t *p, int32_t *best_i, int32_t *second_i) {
    int64_t best = INT32_MAX, second = INT32_MAX;
    *best_i = *second_i = 0;
    for (int32_t i = 0; i < FLOW_POINTS; i++) {
        // The sum of the axis distances, with no square root needed to rank the points.
        const int64_t d =
            std::abs(p[X] - FLOW[i].x) + std::abs(p[Y] - FLOW[i].y) + std::abs(p[Z] - FLOW[i].z);
        if (d < best) {
            // The second is the best point that was just displaced, not a full search for the
            // runner-up. Distances 50, 30, 40 give point 1 and, as second, point 0. If point 0
            // stays the nearest, both results are 0.
            if (best < second) second = best, *second_i = *best_i;
            best = d, *best_i = i;
        }
    }
}

void fx_hardeath_drift(int32_t) {
    task_slot &s = fx_running_slot();
    const bool held = fx_paused();
    for (int32_t i = 0; i < DRIFTS; i++) {
        int16_t *p = records[i];
        if (p[D_AGE] == 0) continue;
        // Saved before the age moves on, because the code below may zero the age to free the
        // record, and the particle is still drawn this once.
        const uint16_t frame_word = uint16_t(p[D_AGE] & 15);
        int32_t b = 0, c = 0;
        nearest_points(p, &b, &c);
        int32_t v[3] = {0, 0, 0};
        if (!held) {
            // The nearest point counts in full and the second by half. With z speeds of -9000 and
            // -8000 and a slowness of 30 the step is -300 - 133 = -433.
            const int16_t *bv = &FLOW[b].vx, *cv = &FLOW[c].vx;
            for (int32_t k = 0; k < 3; k++)
                v[k] = bv[k] / p[D_SLOWNESS] + (cv[k] >> 1) / p[D_SLOWNESS];
            p[D_AGE]++;
            if (p[D_AGE] >= p[D_END]) {
                // A particle leaves just at the end of a 16-frame sprite cycle. If its end comes
                // at age 20, the end moves to 20 + 15 - 4 = 31, and there the record is freed.
                if ((p[D_AGE] & 15) == 15)
                    p[D_AGE] = 0;
                else
                    p[D_END] = int16_t(p[D_END] + 15 - (p[D_AGE] & 15));
            }
            // Slowness starts at 22 to 61 and stops falling at 5, so the smoke gathers speed and
            // the divisions above do not meet a zero.
            if (p[D_SLOWNESS] > 5) p[D_SLOWNESS]--;
            p[D_SCALE] = int16_t(p[D_SCALE] + (p[D_SCALE] >> 5));
            exchange(p[D_RED], p[D_BLUE], p[D_STEP], p[D_PHASE]);
        }
        // The step is still zero while paused, so the particle is drawn where it stands.
        for (int32_t k = 0; k < 3; k++)
            p[X + k] = int16_t(p[X + k] + v[k]);
        drift_draw.r = uint8_t(p[D_RED]), drift_draw.b = uint8_t(p[D_BLUE]);
        draw_particle(drift_draw, hardeath_view_model, p + X, p[D_SCALE], frame_word);
    }
    if (held) return;
    const int32_t f = s.word1;
    if (f <= 39) {
        // Thirteen to eighteen a frame at first, six to eleven by frame 39.
        const int32_t n = (80 - f) / 6 + host_rand() % 6;
        for (int32_t k = 0; k < n; k++) {
            int16_t *p = take(records, DRIFTS);
            if (!p) break;
            std::memset(p, 0, 24);
            // Spawns fill a box in the model's space: x -4000 to 3999, y -940 to 1159, z -1899 to
            // -400.
            p[X] = int16_t(host_rand() % 8000 - 4000);
            p[Y] = int16_t(host_rand() % 2100 - 940);
            p[Z] = int16_t(-(host_rand() % 1500 + 400));
            p[D_AGE] = int16_t(host_rand() & 7);
            p[D_END] = int16_t(p[D_AGE] + 16 + host_rand() % 14);
            p[D_RED] = 128;
            p[D_STEP] = int16_t(128 / (host_rand() % 6 + 6));
            p[D_SLOWNESS] = int16_t(host_rand() % 40 + 22);
            p[D_SCALE] = int16_t(6160 * (host_rand() % 3584 + 2048) >> 12);
        }
    }
    if (f >= 67) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void empty_bursts(void) {
    for (int16_t *p : bursts)
        p[ALIVE] = 0;
}

} // namespace

void hardeath_start_smoke(int32_t set, int16_t x, int16_t y, int16_t z, int16_t bonus,
                          int16_t bonus_step, int16_t rate) {
    // A set outside 0-4 would reach into the embers' records or off the table, so it is ignored.
    if (set < 0 || set > 4) return;
    if (smoke_data *d = fx_add<smoke_data>(fx_hardeath_smoke_set)) {
        d->x = x, d->y = y, d->z = z;
        d->bonus = bonus, d->bonus_step = bonus_step, d->rate = rate;
        d->set = int16_t(set);
    }
    // Frees whatever an earlier run left in this set, so the new task starts with no old puffs.
    empty(records + SET_RECORDS * set, SET_RECORDS);
}

void fx_hardeath_embers_start(void) {
    fx_add_task(fx_hardeath_embers);
    empty(records + EMBER_FIRST, EMBERS);
}

// The burst and the drift start two frames after their starters.
void fx_hardeath_burst_start(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    // The calls that see 0 and 1 return, and the third adds the burst; held frames do not count.
    if (s.word1++ < 2) return;
    fx_end(s);
    fx_add_task(fx_hardeath_burst);
    empty_bursts();
}

void fx_hardeath_drift_start(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1++ < 2) return;
    fx_end(s);
    fx_add_task(fx_hardeath_drift);
    empty_bursts();
}

// Read by the module's tests alone: the sets count their records as they walk them.
int32_t hardeath_live_particles(int32_t set) {
    // Sets 0 and 1 share records with set 7, so a live drift shows up in their counts as well. An
    // unknown set gives 0.
    int32_t n = 0;
    if (set >= 0 && set <= 4)
        for (int32_t i = 0; i < SET_RECORDS; i++)
            n += records[SET_RECORDS * set + i][ALIVE] != 0;
    else if (set == 5)
        for (int32_t i = 0; i < EMBERS; i++)
            n += records[EMBER_FIRST + i][ALIVE] != 0;
    else if (set == 6)
        for (const int16_t *p : bursts)
            n += p[ALIVE] != 0;
    else if (set == 7)
        for (int32_t i = 0; i < DRIFTS; i++)
            n += records[i][D_AGE] != 0;
    return n;
}
