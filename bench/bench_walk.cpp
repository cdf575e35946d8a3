// The walk: walking steps per second on a walkmesh of 2,000 triangles (a grid of 50 x 20
// squares, an actor crossing it back and forth along a diagonal), and one field logic
// frame of movement plus the event frame with 16 actors walking to targets.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "field/event.h"
#include "field/walkmesh.h"
#include "menu/game_state.h"
#include "walkmesh_writer.h"

namespace {

constexpr int GRID_W = 50, GRID_H = 20, SQUARE = 64;

std::vector<uint8_t> grid_section(void) {
    std::vector<uint8_t> section;
    std::string error;
    walkmesh_build(walkmesh_grid(GRID_W, GRID_H, SQUARE), &section, &error);
    return section;
}

void reset_actors(int count) {
    field_request = {};
    field_request.map_scale = 512;
    field_request.actor_count = uint16_t(count);
    field_request.player_actor = 0;
    memset(field_actors, 0, sizeof field_actors);
    for (int i = 0; i < count; i++) {
        field_actor_state &a = field_actors[i];
        a.x = (100 + 150 * (i % 8)) * 4096;
        a.y = (200 + 600 * (i / 8)) * 4096;
        a.collision_radius = 30;
        a.walk_speed = 1024;
        uint16_t t = 0;
        psx_vector p = {a.x, a.y, 0}, off = {0, 0, 0}, edge;
        walkmesh_walk(&t, &p, &off, &edge);
        a.triangle = t;
    }
}

void BM_WalkSteps(benchmark::State &state) {
    std::vector<uint8_t> section = grid_section();
    walkmesh_set(section.data(), uint32_t(section.size()));
    reset_actors(1);
    field_request.player_actor = 9; // a scripted actor: it slides at the edges
    field_actor_state &a = field_actors[0];
    a.move_direction = 96;
    int64_t steps = 0;
    for (auto _ : state) {
        if (!walk_step(0)) a.move_direction = uint8_t(a.move_direction + 64);
        steps++;
    }
    state.SetItemsProcessed(steps);
    walkmesh_set(nullptr, 0);
}
BENCHMARK(BM_WalkSteps);

void BM_LogicFrame16Actors(benchmark::State &state) {
    std::vector<uint8_t> section = grid_section();
    walkmesh_set(section.data(), uint32_t(section.size()));
    event_opcode_table_init();
    reset_actors(16);
    int64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < 16; i++) {
            field_actor_state &a = field_actors[i];
            if (a.move_mode == 0 || a.move_status == 2) {
                a.move_mode = 1;
                a.move_status = 0;
                a.target_x = ((frames * 37 + i * 211) % (GRID_W * SQUARE - 100) + 50) * 4096;
                a.target_y = ((frames * 53 + i * 97) % (GRID_H * SQUARE - 100) + 50) * 4096;
            }
        }
        event_frame();
        move_entities(uint16_t(frames & 1 ? 0x1000 : 0x2000));
        frames++;
    }
    state.SetItemsProcessed(frames);
    walkmesh_set(nullptr, 0);
}
BENCHMARK(BM_LogicFrame16Actors);

} // namespace
