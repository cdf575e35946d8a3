// BLUE/KAENN (the enemy skill's module over the folder): the acting actor breathes fire,
// flame sprites streaming from points of its body, as one straight jet at each target or as
// two streams sweeping across the targets from either side; the targets are hit at frame
// 30. Seven entries differ in the fire's shape, its palette, the targets and the sound.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *kaenn_2_handle;
void load_fx_kaenn_2(void);
int32_t start_fx_kaenn_2_jet(uint16_t targets, int32_t actor);
int32_t start_fx_kaenn_2_jet_all(uint16_t targets, int32_t actor);
int32_t start_fx_kaenn_2_jet_all_b(uint16_t targets, int32_t actor);
int32_t start_fx_kaenn_2_sweep(uint16_t targets, int32_t actor);
int32_t start_fx_kaenn_2(uint16_t targets, int32_t actor);
int32_t start_fx_kaenn_2_sweep_mixed(uint16_t targets, int32_t actor);
int32_t start_fx_kaenn_2_sweep_bone(uint16_t targets, int32_t actor);

struct kaenn_flame {
    int16_t live; // -1 free
    int16_t age;
    psx_svector position; // its pad word unused
    int16_t vx, vy, vz;
    int16_t rise, rise_speed, rise_acceleration;
    int16_t phase_rate;
    int16_t palette; // 0 or 64: the flame texture's palette row 0 or 1
    int16_t life;
};
constexpr int32_t KAENN_FLAMES = 200;
extern kaenn_flame kaenn_flames[KAENN_FLAMES];
// 0: palette row 0, 1: row 1, 2: the rows in turn, one spawn call after another.
extern int32_t kaenn_palette_mode;
// Flipped after every spawn call and never reset: the order carries from cast to cast.
extern int32_t kaenn_palette_toggle;

void kaenn_flames_clear(void);
// The first free flame, live and aged 0; null when all are in use.
kaenn_flame *kaenn_flame_alloc(void);
// n flames about p flying along d, their length swinging with the emitter's frame k; a
// flame that finds the pool full is not made.
void kaenn_spawn_flames(const psx_svector *p, const psx_svector *d, int32_t k, int32_t n);
