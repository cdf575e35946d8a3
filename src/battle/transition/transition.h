// The battle-entry transition module: the hub installs it when a battle is met. The
// field's last picture, grabbed into four of the battle's render layers, is cut into
// 80 tiles that spin, zoom and darken; then the hub is installed, and the exit leads to
// the battle.
#pragma once

#include <cstdint>

#include "graphics/directx.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"
#include "host/host_window.h"

constexpr int32_t SWIRL_COLUMNS = 10;
constexpr int32_t SWIRL_ROWS = 8;
constexpr int32_t SWIRL_TILES = SWIRL_COLUMNS * SWIRL_ROWS;
constexpr int32_t SWIRL_POINTS = (SWIRL_COLUMNS + 1) * (SWIRL_ROWS + 1);

struct swirl_tile {
    int16_t u0, v0, u1, v1; // texels of the layer's picture
    uint8_t shade;          // 128 full
};

struct swirl_record {
    swirl_tile tiles[SWIRL_TILES];
    psx_svector grid[SWIRL_POINTS];
    int16_t screen[SWIRL_POINTS][2];
    psx_svector angles;
    psx_vector scale; // 4.12
    int32_t speed;
    int32_t k; // swirl frames
    int32_t brightness;
    int32_t centre_x, centre_y;
};
extern swirl_record battle_entry_swirl;

// Clears and builds the record for a screen of width by height.
void swirl_build(int32_t width, int32_t height);
// One step (swirling when s); the quads are drawn when draw is set. 1 when the hub is due.
int32_t swirl_step(int32_t s, int32_t draw);

void battle_entry_init(app_record *app);
void battle_entry_exit(app_record *app);
void battle_entry_main(app_record *app);
void battle_entry_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void battle_entry_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
