// Random bytes, angles and wrapped distances.
#include "wm/wm_random.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "wm/module/wm_file.h"
#include "wm/terrain/wm_block.h"

namespace {

// Supplies random bytes from a table that is remixed each time it has been read through, and the
// angle, turning and distance arithmetic for a world that wraps. The table starts as zeros, which
// mixing cannot change, so wm_random_seed has to run before wm_random_byte gives anything but 0.
uint8_t table[WM_RANDOM_BYTES];
int32_t position;

// Each byte is combined with the one 32 places back, wrapping at 521, hence i + 489. The upward
// order matters: later bytes use ones already mixed.
void mix(void) {
    for (int i = 0; i < 32; i++)
        table[i] ^= table[i + 489];
    for (int i = 32; i < WM_RANDOM_BYTES; i++)
        table[i] ^= table[i - 32];
}

int32_t atn(int64_t r) {
    return wm_atn(int32_t(r));
}

} // namespace

void wm_random_seed(uint32_t s) {
    uint32_t word[WM_RANDOM_BYTES];
    for (int i = 0; i < 17; i++) {
        uint32_t w = 0;
        for (int k = 0; k < 32; k++) {
            s = s * 1566083941u + 1u;
            // Only the top bit of each step is kept, so 32 steps make one word.
            w = (w >> 1) | (s & 0x80000000u);
        }
        word[i] = w;
    }
    word[16] = (word[16] << 23 | word[0] >> 9) ^ word[15];
    for (int i = 17; i < WM_RANDOM_BYTES; i++)
        word[i] = (word[i - 17] << 23 | word[i - 16] >> 9) ^ word[i - 1];
    for (int i = 0; i < WM_RANDOM_BYTES; i++)
        table[i] = uint8_t(word[i]);
    mix();
    mix();
    mix();
    // At the last place, so the first byte asked for mixes once more and comes from entry 0.
    position = WM_RANDOM_BYTES - 1;
}

uint8_t wm_random_byte(void) {
    if (++position >= WM_RANDOM_BYTES) {
        mix();
        position = 0;
    }
    return table[position];
}

int32_t wm_angle_of(int32_t dx, int32_t dz) {
    const int64_t x = dx, z = dz;
    int32_t a;
    // Without this, the equal case below would divide by zero.
    if (dx == 0 && dz == 0) return 0;
    // Each branch divides the smaller side by the larger, keeping the ratio within 0 to 256. For
    // (300, 100) it is 256 * 100 / 300 = 85, giving 1024 - atn(85).
    if (dz >= 0) {
        if (dx >= 0)
            a = dx < dz ? atn(256 * x / z) : 1024 - atn(256 * z / x);
        else
            a = dz < -dx ? atn(256 * z / -x) - 1024 : -atn(256 * -x / z);
    } else if (dx < 0) {
        a = -dx >= -dz ? -atn(256 * -z / -x) - 1024 : atn(256 * -x / -z) - 2048;
    } else {
        a = -dz < dx ? atn(256 * -z / x) + 1024 : 2048 - atn(256 * x / -z);
    }
    return int32_t(int16_t(a));
}

int32_t wm_wrapped_distance(int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by,
                            int32_t bz) {
    // Heights from scripts can be anything: the sum is formed wide and kept to 31 bits.
    int64_t dx = std::llabs(int64_t(ax) - bx), dz = std::llabs(int64_t(az) - bz);
    // Points at 10 and WM_WORLD_X - 10 are 20 apart. Both must lie within one world, or the result
    // could turn negative.
    if (dx >= WM_WORLD_X / 2) dx = WM_WORLD_X - dx;
    if (dz >= WM_WORLD_Z / 2) dz = WM_WORLD_Z - dz;
    const int64_t d = dx + std::llabs(int64_t(ay) - by) + dz;
    return d > INT32_MAX ? INT32_MAX : int32_t(d);
}

void wm_turn(int32_t angle, int32_t *x, int32_t *z) {
    // The mask also brings negative angles into one turn: -1024 becomes 3072.
    const double a = double(angle & 4095) * (2.0 * 3.14159265358979323846 / 4096.0);
    const double s = std::sin(a), c = std::cos(a);
    const double nx = double(*x) * c + double(*z) * s, nz = -double(*x) * s + double(*z) * c;
    *x = int32_t(std::lround(nx));
    *z = int32_t(std::lround(nz));
}

int32_t wm_angle_to(int32_t ax, int32_t az, int32_t bx, int32_t bz) {
    return wm_angle_of(bx - ax, bz - az);
}

void wm_turn_vector(int16_t v[3], int32_t angle) {
    int32_t x = v[0], z = v[2];
    wm_turn(angle, &x, &z);
    v[0] = int16_t(x);
    v[2] = int16_t(z);
}
