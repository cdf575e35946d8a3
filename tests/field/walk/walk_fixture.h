// A walkmesh built with the writer and pointed at, with the request and the actors reset:
// a grid of squares of 100 units (two triangles each) unless a test builds its own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "field/encounter.h"
#include "field/event.h"
#include "field/field.h"
#include "field/field_file.h"
#include "field_writer.h"
#include "field/walkmesh.h"
#include "menu/game_state.h"
#include "walkmesh_writer.h"

namespace walk_test {

constexpr int32_t UNIT = 4096;
constexpr int32_t SQUARE = 100;

class WalkTest : public ::testing::Test {
  protected:
    std::vector<uint8_t> section;

    void SetUp() override {
        field_request = field_request_record{};
        field_request.map_scale = 512;
        field_request.player_anims[0] = 0;
        field_request.player_anims[1] = 1;
        field_request.player_anims[2] = 2;
        memset(field_actors, 0, sizeof field_actors);
        field_slide_flag = 0;
        current_map_id = 0;
        game_state_clear();
        use(walkmesh_grid(4, 4, SQUARE));
    }

    void TearDown() override { walkmesh_set(nullptr, 0); }

    void use(const std::vector<walkmesh_tri> &tris,
             const std::vector<walkmesh_links> *links = nullptr) {
        std::string error;
        ASSERT_EQ(walkmesh_build(tris, &section, &error, links), 1) << error;
        ASSERT_EQ(walkmesh_set(section.data(), uint32_t(section.size())), 1);
    }

    // The triangle of the grid that holds a point in world units (0 when none does).
    static uint16_t triangle_at(int32_t x, int32_t y) {
        for (int32_t t = 0; t < walkmesh_triangle_count(); t++)
            if (walkmesh_inside(t, x, y)) return uint16_t(t);
        return 0;
    }

    // An actor standing at a point (world units) with the defaults of a scale of 512.
    field_actor_state &stand(int32_t i, int32_t x, int32_t y, uint8_t direction = 0) {
        field_actor_state &a = field_actors[i];
        a.x = x * UNIT;
        a.y = y * UNIT;
        a.z = 0;
        a.triangle = triangle_at(x, y);
        a.move_direction = direction;
        a.collision_radius = 30;
        a.walk_speed = 1024;
        if (field_request.actor_count <= i) field_request.actor_count = uint16_t(i + 1);
        return a;
    }
};

} // namespace walk_test
