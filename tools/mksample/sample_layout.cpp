// The sample maps' places. Both maps are floors of square cells cut into two triangles
// each, seen from a camera that looks down at 45 degrees from the south (+y); heights
// are z, up positive.
//
// hm_gate (458): 14 x 15 cells of 64 units, x -448..448, y -960..0. A pillar of four
// cells stands west of the start (walls all round it); east of x 192 a ramp climbs 64
// units over two cells to a raised terrace. The demonstration starts at (121, -611) on
// triangle 121, facing south. Walking north crosses a trigger line at y -644, a step or
// two up, and the gateway to the hall at y -784, just behind the arch; a villager stands
// west of the start; a notice board (a line) on the south edge below the start; a door lies on
// the terrace, whose outer wall the walkmesh keeps off. The background's arch and curtain
// stand before the cover spot (121, -800).
//
// hm_hall (459): 8 x 8 cells, x -256..256, y -512..0, flat, with a gateway back south and a
// line at x -160 that starts a battle on the moving stage.
#include "sample_layout.h"

#include <cmath>

namespace {

constexpr int CELL = 64;
constexpr int GATE_EAST_EDGE = 448;
// Half the width of the field figures across the shoulders, in world units.
constexpr int FIGURE_HALF_WIDTH = 28;

int16_t gate_height(int x) {
    if (x <= 192) return 0;
    if (x >= 320) return 64;
    return int16_t((x - 192) / 2);
}

bool gate_pillar(int cx, int cy) {
    // Cells x -256..-128, y -768..-640 (cell row cy spans y -64 cy .. -64 (cy + 1)).
    return cx >= 3 && cx < 5 && cy >= 10 && cy < 12;
}

// Adds the two triangles of a cell whose south-west corner is (x0, y0), with heights
// from the height rule; each triangle's vertices in the order that makes the inside
// test hold for its interior.
template <typename Height>
void add_cell(std::vector<sample_triangle> *mesh, int x0, int y0, Height height) {
    auto v = [&](int x, int y) { return sample_vertex{int16_t(x), int16_t(y), height(x)}; };
    sample_vertex a = v(x0, y0), b = v(x0 + CELL, y0), c = v(x0 + CELL, y0 - CELL),
                  d = v(x0, y0 - CELL);
    mesh->push_back({{a, d, c}});
    mesh->push_back({{a, c, b}});
}

long edge_value(const sample_vertex &a, const sample_vertex &b, long px, long py) {
    return long(b.y - a.y) * (px - a.x) - long(b.x - a.x) * (py - a.y);
}

bool inside(const sample_triangle &t, long px, long py) {
    for (int k = 0; k < 3; k++)
        if (edge_value(t.v[k], t.v[(k + 1) % 3], px, py) < 0) return false;
    return true;
}

// A triangle whose order the inside test rejects is turned round.
void orient(std::vector<sample_triangle> *mesh) {
    for (sample_triangle &t : *mesh) {
        long cx = (t.v[0].x + t.v[1].x + t.v[2].x) / 3, cy = (t.v[0].y + t.v[1].y + t.v[2].y) / 3;
        if (!inside(t, cx, cy)) std::swap(t.v[1], t.v[2]);
    }
}

// The camera looks down at 45 degrees toward -y; ty and tz put the picture's centre on
// the floor.
sample_camera camera_at(int32_t ty, int32_t tz, int16_t distance) {
    sample_camera c{};
    const int16_t s = 2896; // 4096 / sqrt 2
    // The pad's left walks toward +x (direction 64), so +x lies at the screen's left.
    const int16_t rotation[9] = {-4096, 0, 0, 0, s, int16_t(-s), 0, int16_t(-s), int16_t(-s)};
    for (int i = 0; i < 9; i++)
        c.rotation[i] = rotation[i];
    c.translation[0] = 0;
    c.translation[1] = ty;
    c.translation[2] = tz;
    c.distance = distance;
    return c;
}

sample_layout gate_layout() {
    sample_layout l{};
    l.map_id = SAMPLE_GATE_MAP;
    for (int cy = 0; cy < 15; cy++)
        for (int cx = 0; cx < 14; cx++)
            if (!gate_pillar(cx, cy))
                add_cell(&l.walkmesh, -448 + cx * CELL, -cy * CELL, gate_height);
    orient(&l.walkmesh);
    // The demonstration's start triangle is number 121.
    int start = sample_triangle_at(l, 121, -611);
    std::swap(l.walkmesh[size_t(start)], l.walkmesh[121]);
    // The terrace's outer wall: a figure at the painted edge would stand half in it.
    l.floor = l.walkmesh;
    for (sample_triangle &t : l.walkmesh)
        for (sample_vertex &v : t.v)
            if (v.x == GATE_EAST_EDGE) v.x = int16_t(GATE_EAST_EDGE - FIGURE_HALF_WIDTH);
    l.camera = camera_at(339, 860, 500);
    l.limit_left = -288;
    l.limit_right = 288;
    l.limit_top = -160;
    l.limit_bottom = 224;
    // The gateway lies just behind the curtain's posts (y -760): the curtain (y -752) hides
    // a figure from a few steps before it, so that on a line further north the figure would
    // walk on unseen, the screen standing still.
    l.gateways.push_back({{{32, -784, 0}, {224, -784, 0}}, SAMPLE_HALL_MAP, 0, -96, 0, 128});
    // The exit to the world map, south of the terrace, leads to its destination 1.
    l.gateways.push_back({{{256, -64, 32}, {448, -64, 64}}, 1, 0, 0, 0, 0});
    // The tour's line 33 units up from the start: the start lies within a figure's reach of
    // it, so a tap of up from there, up to eight steps long, stands the player at it facing
    // it. Further north the reach (34 units, nine steps) lay where the curtain hides the
    // figure, with nothing to show where it is.
    l.trigger_lines.push_back({{0, -644, 0}, {256, -644, 0}});
    // The notice board at the south edge below the start, south of where a figure walking
    // into the edge stops (y -35), within its reach: it stands at the board facing it.
    l.trigger_lines.push_back({{40, -16, 0}, {200, -16, 0}});
    l.doors.push_back({{352, -448, 64}, {416, -448, 64}});
    l.people.push_back({-40, -611, 0});
    // The save point's keeper, north-east of the start, off the walks east to the terrace,
    // south to the way out and north to the hall.
    l.people.push_back({281, -720, gate_height(281)});
    // The merchant south-east of the start, and the scribe north of the villager, off the
    // walks west along y -300 to the arena and north to the hall.
    l.people.push_back({281, -451, gate_height(281)});
    l.people.push_back({-40, -700, 0});
    l.has_cover = true;
    l.cover_spot = {121, -800, 0};
    l.lower_plain = {512, 256, 0, 0, 64, 0, 8, 0};
    return l;
}

sample_layout hall_layout() {
    sample_layout l{};
    l.map_id = SAMPLE_HALL_MAP;
    for (int cy = 0; cy < 8; cy++)
        for (int cx = 0; cx < 8; cx++)
            add_cell(&l.walkmesh, -256 + cx * CELL, -cy * CELL, [](int) { return int16_t(0); });
    orient(&l.walkmesh);
    l.floor = l.walkmesh;
    l.camera = camera_at(181, 720, 500);
    l.limit_left = -192;
    l.limit_right = 192;
    l.limit_top = -112;
    l.limit_bottom = 144;
    // Back in the gate south of its gateway and north of the tour's line, off the reach of
    // both.
    l.gateways.push_back({{{-64, -32, 0}, {64, -32, 0}}, SAMPLE_GATE_MAP, 121, -688, 0, 128});
    // Along the west side, off the walks up and down the middle: the crystal stage's battle.
    l.trigger_lines.push_back({{-160, -480, 0}, {-160, -64, 0}});
    // Along the east side, the screen's left, from the middle up: off the walks up and down
    // the middle and east along the gateway's row. It plays the hall's movie.
    l.trigger_lines.push_back({{160, -480, 0}, {160, -200, 0}});
    l.has_cover = false;
    l.lower_plain = {512, 256, 0, 0, 32, 0, 4, 0};
    return l;
}

} // namespace

int sample_triangle_at(const sample_layout &layout, int x, int y) {
    for (size_t i = 0; i < layout.walkmesh.size(); i++)
        if (inside(layout.walkmesh[i], x, y)) return int(i);
    return -1;
}

const sample_layout &sample_map_layout(int map_id) {
    static const struct both {
        sample_layout gate = gate_layout(), hall = hall_layout();
        both() {
            // Each gateway names the triangle its destination lies on.
            for (sample_gateway &g : gate.gateways)
                g.dest_triangle = uint16_t(sample_triangle_at(hall, g.dest_x, g.dest_y));
            for (sample_gateway &g : hall.gateways)
                g.dest_triangle = uint16_t(sample_triangle_at(gate, g.dest_x, g.dest_y));
        }
    } maps;
    return map_id == SAMPLE_HALL_MAP ? maps.hall : maps.gate;
}

bool sample_project(const sample_camera &c, int x, int y, int z, int *sx, int *sy) {
    const int16_t *m = c.rotation;
    double ex =
        (m[0] * double(x) + m[1] * double(y) + m[2] * double(z)) / 4096.0 + c.translation[0];
    double ey =
        (m[3] * double(x) + m[4] * double(y) + m[5] * double(z)) / 4096.0 + c.translation[1];
    double ez =
        (m[6] * double(x) + m[7] * double(y) + m[8] * double(z)) / 4096.0 + c.translation[2];
    if (ez <= 0) return false;
    *sx = int(std::lround(ex * c.distance / ez));
    *sy = int(std::lround(ey * c.distance / ez));
    return true;
}
