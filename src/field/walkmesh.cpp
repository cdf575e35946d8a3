// The walkmesh of section 4, locating points on it by walking across its edges, the
// collisions between actors and the walking step of one actor.
#include "field/walkmesh.h"

#include <algorithm>
#include <cstdlib>

#include "bytes/bytes.h"
#include "field/field_file.h"
#include "field/field_models.h"
#include "field/triggers.h"
#include "graphics/dx_dbg.h"

// Movement rests on one shared set of table pointers, which walkmesh_set fills only from a section
// that passes its check; without one the count is 0 and the vertex, neighbour, inside and height
// lookups refuse. walk_step probes ahead and to both sides with walkmesh_walk and actor_collision,
// turns the actor away from what it meets, then walks the chosen point once more to settle its
// triangle and ground height. place_player repoints the tables before it puts the player down.
// Actor positions are 20.12 fixed point and mesh vertices whole world units, so a factor of 4096
// appears wherever the two meet.
int32_t walkmesh_last_blocked_triangle = -1;
int32_t walkmesh_last_blocked_edge = -1;

namespace {

// The walkmesh in use: pointers into a checked section.
struct walkmesh_tables {
    // Both pointers lead into the caller's section without a copy, so that section must stay
    // loaded while the count is above 0.
    const uint8_t *triangles = nullptr;
    const uint8_t *neighbours = nullptr;
    int32_t count = 0;
};
walkmesh_tables mesh;

constexpr int32_t TRIES = 16;
// Two tries leave room for one turn and one look at its result.
constexpr int32_t SLIDE_TRIES = 2;
// Angles are bytes, 256 to a turn: 32 sets the side probes 45 degrees off the heading, and a turn
// step of 8 is 11.25 degrees.
constexpr int32_t PROBE_TURN = 32;
constexpr int32_t TURN_STEP = 8;

bool is_player(int32_t actor) {
    return actor == field_request.player_actor;
}

// The triangle's vertices; the caller has checked the index.
void triangle_vertices(int32_t t, psx_vector v[3]) {
    const uint8_t *p = mesh.triangles + size_t(t) * WALKMESH_TRIANGLE_SIZE;
    for (int k = 0; k < 3; k++, p += 8)
        v[k] = {int16_t(le16(p)), int16_t(le16(p + 2)), int16_t(le16(p + 4))};
}

// The sign tells the side of edge a-b: with a (0,0), b (10,0) and the point (3,-2) the value is
// 20, inside. A triangle holds a point when none of its three edges gives a negative value, so
// this depends on the winding of the vertices. The products can pass 32 bits, hence the 64-bit
// result.
int64_t edge_value(const psx_vector &a, const psx_vector &b, int32_t px, int32_t py) {
    return int64_t(b.y - a.y) * (px - a.x) - int64_t(b.x - a.x) * (py - a.y);
}

// Heights are cut to the mesh's 16-bit world: a nearly vertical triangle of a damaged
// mesh gives any height, and a position must stay representable in 20.12.
int32_t height_on(const psx_vector v[3], int32_t px, int32_t py) {
    psx_vector e0, e1, p = {px, py, 0};
    vector_from_to(&v[1], &v[0], &e0);
    vector_from_to(&v[2], &v[1], &e1);
    return std::clamp(triangle_height(&e0, &e1, &p, &v[0]), -32768, 32767);
}

// The slope factors of a triangle: the share of a step left along x and along y.
void slope_factors(int32_t t, int32_t *fx, int32_t *fy) {
    *fx = *fy = 4096;
    // A triangle off the mesh keeps both factors at 4096, a full step.
    if (t < 0 || t >= mesh.count) return;
    psx_vector v[3];
    triangle_vertices(t, v);
    int64_t ax = v[1].x - v[0].x, ay = v[1].y - v[0].y, az = v[1].z - v[0].z;
    int64_t bx = v[2].x - v[1].x, by = v[2].y - v[1].y, bz = v[2].z - v[1].z;
    // The cross product of two 16-bit edges needs more than 32 bits; divided by 256 it fits again,
    // and only its direction matters to the normal.
    psx_vector c = {int32_t((ay * bz - az * by) / 256), int32_t((az * bx - ax * bz) / 256),
                    int32_t((ax * by - ay * bx) / 256)};
    psx_vector n;
    psx_vector_normal(&c, &n);
    // The factor is n.z over the length of (side, n.z), in 4096ths: a normal with side 0 gives a
    // full 4096, and one with n.z 0, a vertical face, gives 0. The sign is dropped, so triangles
    // facing up or down slow a step alike.
    auto factor = [&](int32_t side) {
        int32_t root = psx_sqrt12(side * side / 4096 + n.z * n.z / 4096);
        if (root <= 0) return 4096; // a degenerate triangle counts as flat
        int32_t f = int32_t(int64_t(n.z) * 4096 / root);
        f = f < -4096 ? -4096 : f > 4096 ? 4096 : f;
        return std::abs(f);
    };
    *fx = factor(n.x);
    *fy = factor(n.y);
}

} // namespace

int32_t walkmesh_check(const uint8_t *data, uint32_t size) {
    byte_reader in(data, size);
    int32_t n = int32_t(in.u32() & 0xFFFF);
    if (!in.ok()) {
        debug_printf("ERROR: WALKMESH SECTION OF %u BYTES HAS NO COUNT\n", unsigned(size));
        return 0;
    }
    // Each triangle takes 24 bytes of vertices and 6 of links, so two triangles need 4 + 2 * 30 =
    // 64 bytes.
    size_t need = 4 + size_t(n) * (WALKMESH_TRIANGLE_SIZE + WALKMESH_NEIGHBOUR_SIZE);
    if (size < need) {
        debug_printf("ERROR: WALKMESH OF %d TRIANGLES NEEDS %u BYTES, HAS %u\n", int(n),
                     unsigned(need), unsigned(size));
        return 0;
    }
    in.seek(4 + size_t(n) * WALKMESH_TRIANGLE_SIZE);
    for (int32_t i = 0; i < 3 * n; i++) {
        int16_t link = in.i16();
        // Negative links are walls and pass. The upper bound matters because walkmesh_walk follows
        // a link without checking it against the count again.
        if (link >= n) {
            debug_printf("ERROR: WALKMESH TRIANGLE %d EDGE %d LEADS TO %d OF %d\n", int(i / 3),
                         int(i % 3), int(link), int(n));
            return 0;
        }
    }
    return 1;
}

int32_t walkmesh_set(const uint8_t *data, uint32_t size) {
    // The old tables go first, so every early return below leaves a count of 0 and no pointer into
    // an earlier map.
    mesh = walkmesh_tables{};
    walkmesh_last_blocked_triangle = walkmesh_last_blocked_edge = -1;
    if (!data) return 0; // no walkmesh
    if (!walkmesh_check(data, size)) return 0;
    mesh.count = int32_t(le32(data) & 0xFFFF);
    mesh.triangles = data + 4;
    mesh.neighbours = mesh.triangles + size_t(mesh.count) * WALKMESH_TRIANGLE_SIZE;
    return 1;
}

int32_t walkmesh_triangle_count(void) {
    return mesh.count;
}

int32_t walkmesh_vertex(int32_t t, int32_t k, psx_vector *out) {
    if (t < 0 || t >= mesh.count || k < 0 || k > 2) return 0;
    psx_vector v[3];
    triangle_vertices(t, v);
    *out = v[k];
    return 1;
}

int32_t walkmesh_neighbour(int32_t t, int32_t k) {
    if (t < 0 || t >= mesh.count || k < 0 || k > 2) return -1;
    return int16_t(le16(mesh.neighbours + size_t(t) * WALKMESH_NEIGHBOUR_SIZE + 2 * k));
}

int32_t walkmesh_inside(int32_t t, int32_t px, int32_t py) {
    if (t < 0 || t >= mesh.count) return 0;
    psx_vector v[3];
    triangle_vertices(t, v);
    // A value of 0 passes, so a point on a shared edge counts as inside both triangles.
    for (int k = 0; k < 3; k++)
        if (edge_value(v[k], v[(k + 1) % 3], px, py) < 0) return 0;
    return 1;
}

int32_t walkmesh_height(int32_t t, int32_t px, int32_t py, int32_t *z) {
    if (t < 0 || t >= mesh.count) return 0;
    psx_vector v[3];
    triangle_vertices(t, v);
    *z = height_on(v, px, py);
    return 1;
}

int32_t walkmesh_locked(int32_t t) {
    if (t < 0 || t >= 8 * FIELD_TRIANGLE_LOCK_BYTES) return 0;
    // One bit per triangle, lowest bit first: triangle 13 is bit 5 of byte 1.
    return (field_request.triangle_lock_bits[t / 8] >> (t % 8)) & 1;
}

// Goes from triangle to triangle through the first edge that has the point on its outer side,
// until no edge has. The edge output is written only when the walk is blocked; the triangle it
// started on is not tested for a lock.
int32_t walkmesh_walk(uint16_t *triangle, psx_vector *point, const psx_vector *offset,
                      psx_vector *edge) {
    int32_t px = point->x / 4096, py = point->y / 4096;
    walkmesh_last_blocked_triangle = -1;
    int32_t t = *triangle;
    psx_vector v[3];
    int32_t result = WALK_BLOCKED_POS;
    if (t >= mesh.count) {
        // No walkmesh, or a triangle that is not on it: nowhere to go.
        *edge = {0, 0, 0};
        walkmesh_last_blocked_triangle = t;
        walkmesh_last_blocked_edge = 0;
        return result;
    }
    // Every crossing enters another triangle; more crossings than triangles go round.
    for (int32_t crossings = 0;; crossings++) {
        triangle_vertices(t, v);
        int32_t k = 0;
        while (k < 3 && edge_value(v[k], v[(k + 1) % 3], px, py) >= 0)
            k++;
        if (k == 3) {
            result = WALK_REACHED;
            break;
        }
        int32_t next = walkmesh_neighbour(t, k);
        if (next >= 0 && !walkmesh_locked(next) && crossings < mesh.count) {
            t = next;
            continue;
        }
        vector_from_to(&v[(k + 1) % 3], &v[k], edge);
        int64_t dot = int64_t(edge->x) * offset->x + int64_t(edge->y) * offset->y;
        result = dot >= 0 ? WALK_BLOCKED_POS : WALK_BLOCKED_NEG;
        walkmesh_last_blocked_triangle = t;
        walkmesh_last_blocked_edge = k;
        break;
    }
    // Also done for a blocked walk: the height is then that of the last triangle's plane, extended
    // to the point beyond its edge.
    point->z = height_on(v, px, py);
    *triangle = uint16_t(t);
    return result;
}

int32_t actor_collision(int32_t actor, const psx_vector *point) {
    int32_t count = field_request.actor_count < FIELD_ACTOR_COUNT ? field_request.actor_count
                                                                  : FIELD_ACTOR_COUNT;
    if (actor < 0 || actor >= FIELD_ACTOR_COUNT) return 0;
    const field_actor_state &self = field_actors[actor];
    int32_t blocked = 0;
    // The loop goes on after a hit, so the player sets the touch request of every actor
    // overlapped, not just the first.
    for (int32_t i = 0; i < count; i++) {
        field_actor_state &other = field_actors[i];
        if (i == actor || other.collision_off) continue;
        int32_t dz = (other.z >> 12) - point->z;
        if (dz < -126 || dz > 127) continue;
        int64_t dx = (other.x - point->x) >> 12, dy = (other.y - point->y) >> 12;
        int64_t r = (int32_t(other.collision_radius) + self.collision_radius) / 2;
        // The reach is half the sum of both radii: with 30 and 40 it is 35, and an actor 20 and 28
        // units off is hit, since 1184 is below 1225.
        if (dx * dx + dy * dy < r * r) {
            blocked = 1;
            if (is_player(actor)) other.touch_request = 1;
        }
    }
    return blocked;
}

// Each try moves a candidate point from the actor's unchanged position and probes around it. The
// six flags keep the findings of the last try, and one that is still set after the loop refuses
// the step. A turned heading stays in move_direction even then.
int32_t walk_step(int32_t actor) {
    if (actor < 0 || actor >= FIELD_ACTOR_COUNT) return 0;
    field_request_record &r = field_request;
    field_actor_state &a = field_actors[actor];
    int player_control = is_player(actor) && r.control_lock == 0;
    int32_t fx, fy;
    slope_factors(a.triangle, &fx, &fy);

    int32_t tries = TRIES;
    if (is_player(actor) && field_slide_flag == 1) {
        tries = SLIDE_TRIES;
        field_slide_flag = 0;
    }
    int32_t radius = a.collision_radius;
    psx_vector c = {a.x, a.y, a.z}, edge;
    int32_t L = 0, La = 0, R = 0, Ra = 0, F = 0, Fa = 0;
    auto probe = [&](int32_t dir, int32_t *wall, int32_t *hit) {
        // The sine is scaled by 4096, so the product is already 20.12: radius 30 at direction 64
        // gives 122880, 30 units along x. Direction 0 points to negative y.
        psx_vector off = {field_sin(dir) * radius, -field_cos(dir) * radius, 0};
        psx_vector p = {c.x + off.x, c.y + off.y, c.z};
        // A copy, so that a probe never moves the actor to another triangle.
        uint16_t t = a.triangle;
        *wall = walkmesh_walk(&t, &p, &off, &edge);
        *hit = actor_collision(actor, &p);
    };
    for (int32_t i = 0; i < tries; i++) {
        int32_t dir = a.move_direction;
        int64_t sx = int64_t(field_sin(dir)) * fx / 4096;
        int64_t sy = -(int64_t(field_cos(dir)) * fy) / 4096;
        // A walk_speed of 256 is one world unit a step: at direction 64 on flat ground, speed 1024
        // adds 4096 * 1024 / 256 = 16384, four units.
        c = {int32_t(a.x + sx * a.walk_speed / 256), int32_t(a.y + sy * a.walk_speed / 256), a.z};
        probe(dir + PROBE_TURN, &L, &La);
        probe(dir - PROBE_TURN, &R, &Ra);
        int32_t ahead;
        probe(dir, &F, &ahead);
        Fa = ahead && F == 0 ? 8 : 0;
        if (!(L | La | R | Ra | F | Fa)) break;
        if (player_control) {
            // The player never slides round another actor: the step is refused.
            if (Fa || La || Ra) break;
        } else if (F && !L && !R) {
            // The walk result doubles as the turn: 8 lowers the direction by 8, -8 raises it by 8.
            dir -= F;
        } else if (Fa && !La && !Ra) {
            dir -= TURN_STEP;
        }
        // Walls on both sides leave no side to turn to, so the search ends and the flags refuse
        // the step.
        if (L && R) {
            a.move_direction = uint8_t(dir);
            break;
        }
        if (L || La)
            dir -= TURN_STEP;
        else if (R || Ra)
            dir += TURN_STEP;
        a.move_direction = uint8_t(dir);
    }

    psx_vector off = {0, 0, 0};
    // With a zero offset a blocked walk always gives 8, which is enough to refuse the step. The
    // ground height comes back in c.z in world units, hence the factor when it is stored below.
    int32_t closing = walkmesh_walk(&a.triangle, &c, &off, &edge);
    if (player_control) {
        // Triggers are tested before the step can be refused, so a player pressed against a wall
        // still sets them off. The slide flag kept here shortens the next step's search.
        field_slide_flag = track_trigger_lines(&a, &c);
        if (r.gateways_off == 0) check_gateways(&a, &c);
        check_map_triggers(&a, &c);
    }
    // With every flag cleared, these two actors move on even through walls and other actors.
    if ((current_map_id == 263 && actor == 1) || (current_map_id == 558 && actor == 8))
        L = La = R = Ra = F = Fa = closing = 0;
    if (L | La | R | Ra | F | Fa | closing) return 0;

    a.x = c.x;
    a.y = c.y;
    a.z = c.z * 4096;
    if (a.move_mode == 0 && is_player(actor)) {
        a.animation_speed = 16;
        uint16_t id = (r.pad_field[PAD_HELD] & 0x40) ? r.player_anims[2] : r.player_anims[1];
        // A model with too few animations falls back to animation 0.
        a.animation = field_model_anim_count(actor) > id ? uint8_t(id) : 0;
    }
    return 1;
}

void point_walkmesh_tables(void) {
    walkmesh_set(get_field_section(FIELD_SECTION_WALKMESH),
                 get_field_section_size(FIELD_SECTION_WALKMESH));
}

void place_player(void) {
    field_request_record &r = field_request;
    // The tables are pointed even when the player stays put: the old map's are gone.
    point_walkmesh_tables();
    if (r.control_lock) return;
    for (field_actor_state &a : field_actors)
        a.input_turn_offset = 0;
    if (r.player_actor >= FIELD_ACTOR_COUNT) {
        debug_printf("ERROR: PLAYER ACTOR %u IS NOT AN ACTOR\n", unsigned(r.player_actor));
        return;
    }
    field_actor_state &a = field_actors[r.player_actor];
    a.triangle = r.dest_triangle;
    psx_vector v[3] = {};
    int on_mesh = a.triangle < mesh.count;
    if (on_mesh)
        triangle_vertices(a.triangle, v);
    else
        debug_printf("ERROR: DESTINATION TRIANGLE %u IS NOT ON THE WALKMESH\n",
                     unsigned(a.triangle));
    // An x of 0x7FFF asks for the middle of the triangle, the mean of its vertices. Off the mesh
    // the vertices are zero, which puts the player at the origin.
    if (r.dest_x == 0x7FFF) {
        a.x = (v[0].x + v[1].x + v[2].x) / 3 * 4096;
        a.y = (v[0].y + v[1].y + v[2].y) / 3 * 4096;
        a.z = (v[0].z + v[1].z + v[2].z) / 3 * 4096;
    } else {
        a.x = r.dest_x * 4096;
        a.y = r.dest_y * 4096;
        a.z = on_mesh ? height_on(v, r.dest_x, r.dest_y) * 4096 : 0;
    }
    // Size and speed follow the map's scale: 512 gives a radius of 34 and a speed of 1024, four
    // world units a step.
    a.collision_radius = uint16_t((r.map_scale * 34) >> 9);
    a.walk_speed = uint16_t(r.map_scale * 2);
    a.animation_speed = 16;
}
