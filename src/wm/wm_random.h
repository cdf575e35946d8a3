// The world map's random bytes (a 521-byte lagged table), its angles through the
// arctangent table and distances on the wrapping world.
#pragma once

#include <cstdint>

constexpr int32_t WM_RANDOM_BYTES = 521;

void wm_random_seed(uint32_t seed);
uint8_t wm_random_byte(void);
// The angle (4096 a turn, 0 along +z, 1024 along +x) of a direction; callers keep the
// low 12 bits.
int32_t wm_angle_of(int32_t dx, int32_t dz);
int32_t wm_wrapped_distance(int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz);
// The angle from (ax, az) to (bx, bz).
int32_t wm_angle_to(int32_t ax, int32_t az, int32_t bx, int32_t bz);
// Turns (x, z) about the vertical axis by the angle.
void wm_turn(int32_t angle, int32_t *x, int32_t *z);
// Turns a 16-bit (x, y, z) about the vertical axis by the angle, in place.
void wm_turn_vector(int16_t vector[3], int32_t angle);
