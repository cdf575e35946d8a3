// The track builder and its followers.
#include "wm/module/wm_track.h"

#include <cstdlib>

#include "wm/module/wm_actor.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_vehicle.h"
#include "wm/module/wm_world.h"
#include "wm/script/wm_script.h"
#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_ground.h"
#include "wm/wm_random.h"

// Builds a track as a chain of ground triangles and then moves actors along their centres.
// wm_track_start enters the first triangle, and while wm_track.state is 1 the frame takes one step
// per update, leaving the newest triangle by an unused edge or stepping back from a dead end. At a
// block's border the search waits for wm_track_cross to be given the next block before the
// following step. The build ends in state 2 (complete) or 3 (failed), and state 2 lets
// wm_track_follow set followers going. The entries keep block pointers, so those blocks must stay
// in place while the track is used.
wm_track_build wm_track_data;

namespace {

// Set in a triangle's texture word once it has joined the track. Stepping back leaves it set, so a
// dead end is not tried again in the same build.
constexpr uint16_t MARK = 0x4000;
constexpr int32_t TARGET_X = 239233, TARGET_Z = 137567;
constexpr int32_t FOLLOWER_MODEL[3] = {38, 41, 42};
constexpr int32_t STEP = 120;
enum : int32_t { ERROR_VISITED_FULL = 71, ERROR_NO_BORDER_EDGE = 72, ERROR_TRACK_FULL = 73 };

bool allowed_kind(int32_t k) {
    switch (k) {
    case 0:
    case 1:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 16:
    case 17:
    case 19:
    case 20:
    case 25:
    case 28:
    case 29:
        return true;
    default:
        return false;
    }
}

bool usable(const wm_block_triangle &t) {
    // The low five bits of the attribute are the terrain kind. Values from 224 are refused
    // whatever their kind: 39 passes as kind 7, 231 does not.
    return !(t.texture & MARK) && t.attribute < 224 && allowed_kind(t.attribute & 31);
}

// The wrap lets callers ask for corner e + 1 of edge 2 and get corner 0.
const wm_block_vertex &corner(const wm_block *b, int32_t tri, int32_t k) {
    return b->vertices[b->triangles[tri].vertex[k % 3]];
}

bool same_point(const wm_block_vertex &a, const wm_block_vertex &b) {
    return a.x == b.x && a.z == b.z;
}

void edge_midpoint(const wm_block *b, int32_t tri, int32_t e, int32_t *x, int32_t *z) {
    const wm_block_vertex &p = corner(b, tri, e), &q = corner(b, tri, e + 1);
    *x = (p.x + q.x) / 2 + b->column * 8192;
    *z = (p.z + q.z) / 2 + b->row * 8192;
}

void centre_of(const wm_block *b, int32_t tri, int32_t *x, int32_t *z) {
    int32_t sx = 0, sz = 0;
    for (int32_t k = 0; k < 3; k++) {
        sx += corner(b, tri, k).x;
        sz += corner(b, tri, k).z;
    }
    *x = sx / 3 + b->column * 8192;
    *z = sz / 3 + b->row * 8192;
}

// The shorter way round, 0-2048: 4000 and 100 differ by 3900, which gives 196.
int32_t angle_gap(int32_t a, int32_t b) {
    int32_t d = (a - b) & 4095;
    return d > 2048 ? 4096 - d : d;
}

int32_t manhattan(int32_t ax, int32_t az, int32_t bx, int32_t bz) {
    return std::abs(ax - bx) + std::abs(az - bz);
}

void clear_marks(wm_block *b) {
    for (int32_t i = 0; i < b->triangle_count; i++)
        b->triangles[i].texture &= uint16_t(~MARK);
}

// Marks left by an earlier build are cleared when a block first enters this one. A block already
// listed keeps its marks, or the track could run over itself.
bool visit(wm_block *b) {
    wm_track_build &t = wm_track_data;
    for (int32_t i = 0; i < t.visited_count; i++)
        if (t.visited[i] == b) return true;
    if (t.visited_count >= WM_TRACK_VISITED) {
        wm_error(ERROR_VISITED_FULL);
        return false;
    }
    clear_marks(b);
    t.visited[t.visited_count++] = b;
    return true;
}

// The edges argument holds the bit of the edge the track came in by, so the search does not leave
// through it again.
bool append(wm_block *b, int32_t tri, uint8_t edges) {
    wm_track_build &t = wm_track_data;
    if (t.count >= WM_TRACK_ENTRIES) {
        wm_error(ERROR_TRACK_FULL);
        return false;
    }
    b->triangles[tri].texture |= MARK;
    t.entries[t.count++] = {b, int16_t(tri), edges};
    t.cursor = t.count - 1;
    return true;
}

// A cursor of -1 makes later steps return at once; end keeps the last entry for the followers.
void finish(bool complete) {
    wm_track_build &t = wm_track_data;
    t.end = t.cursor;
    t.cursor = -1;
    wm_track.state = complete ? 2 : 3;
}

void step_back(void) {
    wm_track_build &t = wm_track_data;
    if (t.cursor <= 0) {
        finish(false);
        return;
    }
    // Drops the newest entry; the one before it keeps its used edges and goes on with the next.
    // With cursor 4, count becomes 4 and cursor 3.
    t.count = t.cursor;
    t.cursor--;
}

// Finds the other triangle of the block with both corners of the edge.
int32_t neighbour(const wm_block *b, int32_t tri, int32_t e, int32_t *shared) {
    const wm_block_vertex &p = corner(b, tri, e), &q = corner(b, tri, e + 1);
    for (int32_t i = 0; i < b->triangle_count; i++) {
        if (i == tri) continue;
        for (int32_t f = 0; f < 3; f++) {
            const wm_block_vertex &a = corner(b, i, f), &c = corner(b, i, f + 1);
            // Corners are compared by position in either order, so triangles that do not share
            // vertex indices still match. Height plays no part.
            if ((same_point(a, p) && same_point(c, q)) || (same_point(a, q) && same_point(c, p))) {
                *shared = f;
                return i;
            }
        }
    }
    return -1;
}

// Flag bits: 1 picks the next target, 2 walks towards the end of the track instead of its start, 4
// waits for the actor to have a position, 8 marks it as placed. No flags means the follower is
// idle.
void walk_follower(int32_t index) {
    wm_track_build &t = wm_track_data;
    wm_follower &f = t.followers[index];
    const int32_t model = wm_track.follow_mode == 3 ? 4 : FOLLOWER_MODEL[index];
    wm_actor *a = wm_actor_of_model(model);
    if (!a) {
        f.flags = 0;
        return;
    }
    wm_scripts.current = a;
    if (f.flags & 4) {
        if (a->x == 0 && a->z == 0) {
            wm_track_centre(f.entry, &a->x, &a->z);
            return;
        }
        f.flags = (f.flags & ~4) | 8 | 1;
    }
    if (f.flags & 1) {
        f.flags &= ~1;
        const int32_t next = f.entry + ((f.flags & 2) ? 1 : -1);
        if (next >= 0 && next <= t.end) f.entry = next;
        wm_track_centre(f.entry, &f.target_x, &f.target_z);
        // Between the ends the target is halfway to the following centre, which rounds off
        // corners: centres at x 1000 and 1400 give 1200.
        const int32_t after = f.entry + ((f.flags & 2) ? 1 : -1);
        if (f.entry != 0 && f.entry != t.end && after >= 0 && after <= t.end) {
            int32_t ax, az;
            wm_track_centre(after, &ax, &az);
            f.target_x = (f.target_x + ax) / 2;
            f.target_z = (f.target_z + az) / 2;
        }
        f.heading = wm_angle_to(a->x, a->z, f.target_x, f.target_z) & 4095;
        // A large start value keeps the first move from looking like a move away.
        f.last_distance = 32767;
    }
    wm_actor_turn(a, f.heading);
    int32_t dx = 0, dz = STEP;
    wm_turn(f.heading, &dx, &dz);
    wm_actor_move(a, dx, dz);
    const int32_t d = manhattan(a->x, a->z, f.target_x, f.target_z);
    bool stop = false;
    // A growing distance means the target has been passed.
    if (d > f.last_distance) {
        // Walking back, followers 0, 1 and 2 stop at entries 0, 2 and 3, so they do not end on one
        // spot.
        const int32_t first = index == 0 ? 0 : index + 1;
        if (f.flags & 2)
            stop = f.entry >= t.end;
        else
            stop = f.entry <= first;
        if (!stop) f.flags |= 1;
    }
    f.last_distance = d;
    if (t.target_mode && manhattan(a->x, a->z, TARGET_X, TARGET_Z) < 2000) stop = true;
    if (!stop) return;
    f.flags = 0;
    switch (wm_track.follow_mode) {
    case 1:
        if (a->carried) {
            wm_player = int32_t(a - wm_actors);
            wm_ride.boarding_state = 1;
        } else {
            wm_request_model(a->model, 5);
        }
        break;
    case 2:
        // The carried actor goes first, while its carrier can still be read.
        if (a->carried) wm_actor_remove(a->carried);
        wm_actor_remove(a);
        // Control returns with the last follower: index 2, or index 1 when model 42 is absent.
        if (index == 2 || (index == 1 && !wm_actor_of_model(42))) wm_unlock_control(6);
        break;
    case 3:
        wm_actor_remove(a);
        break;
    default:
        break;
    }
    wm_track.follow_mode = 0;
}

} // namespace

void wm_track_clear(void) {
    wm_track_data = {};
    wm_track_data.cursor = wm_track_data.end = -1;
}

void wm_track_start(wm_block *block, int32_t triangle, int32_t x, int32_t z) {
    if (wm_track.state == 1 || !block || triangle < 0 || triangle >= block->triangle_count) return;
    wm_track_build &t = wm_track_data;
    // The clear wipes the whole record, so the followers and a pending stop are carried over it.
    const wm_follower keep[3] = {t.followers[0], t.followers[1], t.followers[2]};
    const int32_t stop = t.stop_requested;
    wm_track_clear();
    for (int32_t i = 0; i < 3; i++)
        t.followers[i] = keep[i];
    t.stop_requested = stop;
    visit(block);
    append(block, triangle, 0);
    // Covers columns 27-31 and rows 14-18, five by five blocks with the target's block in the
    // middle.
    t.target_mode = x >= 221184 && x <= 262143 && z >= 114688 && z <= 155647;
    wm_track.state = 1;
}

void wm_track_step(int32_t angle, int32_t px, int32_t pz) {
    wm_track_build &t = wm_track_data;
    if (t.cursor < 0) return;
    if (t.crossing != 0) {
        // Still positive means that no block answered the crossing since the last step, and the
        // track ends here as complete. Negative means the crossing failed.
        const bool failed = t.crossing < 0;
        t.crossing = 0;
        if (failed)
            step_back();
        else
            finish(true);
        return;
    }
    wm_track_entry &c = t.entries[t.cursor];
    wm_block *b = c.block;
    int32_t cx, cz;
    centre_of(b, c.triangle, &cx, &cz);
    int32_t exit = -1;
    const int32_t used = (c.edges & 1) + ((c.edges >> 1) & 1) + ((c.edges >> 2) & 1);
    // Just the start triangle has no used edge; it leaves by the edge nearest in angle to the
    // target or the given angle.
    if (used == 0) {
        const int32_t reference =
            t.target_mode ? wm_angle_to(cx, cz, TARGET_X, TARGET_Z) & 4095 : angle & 4095;
        int32_t best = 4096;
        for (int32_t e = 0; e < 3; e++) {
            int32_t mx, mz;
            edge_midpoint(b, c.triangle, e, &mx, &mz);
            const int32_t gap = angle_gap(wm_angle_to(cx, cz, mx, mz) & 4095, reference);
            if (gap < best) best = gap, exit = e;
        }
    } else if (used == 1) {
        int32_t best = -1;
        for (int32_t e = 0; e < 3; e++) {
            if (c.edges & (1 << e)) continue;
            int32_t mx, mz;
            edge_midpoint(b, c.triangle, e, &mx, &mz);
            // Of the two edges left, takes the one nearer the target, or without a target the one
            // farther from the player.
            const int32_t score =
                t.target_mode ? -manhattan(mx, mz, TARGET_X, TARGET_Z) : manhattan(mx, mz, px, pz);
            if (exit < 0 || score > best) best = score, exit = e;
        }
    } else if (used == 2) {
        for (int32_t e = 0; e < 3; e++)
            if (!(c.edges & (1 << e))) exit = e;
    } else {
        step_back();
        return;
    }
    // Marked before it is tried, so if it leads nowhere the next update takes another edge.
    c.edges |= uint8_t(1 << exit);
    int32_t shared = 0;
    const int32_t n = neighbour(b, c.triangle, exit, &shared);
    if (n >= 0) {
        if (!usable(b->triangles[n])) return;
        if (!append(b, n, uint8_t(1 << shared)) || t.count >= WM_TRACK_ENTRIES) finish(true);
        return;
    }
    if (t.count >= WM_TRACK_ENTRIES - 1) return;
    const wm_block_vertex &p = corner(b, c.triangle, exit), &q = corner(b, c.triangle, exit + 1);
    int32_t side = 0;
    // Edges within 9 units of a border count as lying on it.
    if (p.x <= 9 && q.x <= 9)
        side = 1;
    else if (p.z <= 9 && q.z <= 9)
        side = 2;
    else if (p.z >= 8183 && q.z >= 8183)
        side = 4;
    else if (p.x >= 8183 && q.x >= 8183)
        side = 3;
    if (!side) return;
    t.crossing = side;
    t.cross_column = b->column;
    t.cross_row = b->row;
    t.cross_x = (p.x + q.x) / 2;
    t.cross_z = (p.z + q.z) / 2;
    switch (side) {
    case 1:
        // Adding 35 modulo 36 steps one column back with wrap: 0 becomes 35. The probe point lies
        // just inside the opposite border of the new block.
        t.cross_column = (t.cross_column + 35) % 36;
        t.cross_x = 8182;
        break;
    case 2:
        t.cross_row = (t.cross_row + 27) % 28;
        t.cross_z = 8182;
        break;
    case 3:
        t.cross_column = (t.cross_column + 1) % 36;
        t.cross_x = 10;
        break;
    default:
        t.cross_row = (t.cross_row + 1) % 28;
        t.cross_z = 10;
        break;
    }
}

void wm_track_cross(wm_block *block) {
    wm_track_build &t = wm_track_data;
    if (t.crossing <= 0 || !block || block->column != t.cross_column || block->row != t.cross_row)
        return;
    if (!visit(block)) {
        t.crossing = -1;
        return;
    }
    const int32_t side = t.crossing;
    int32_t found = -1;
    for (int32_t i = 0; i < block->triangle_count && found < 0; i++) {
        float c[3][2];
        for (int32_t k = 0; k < 3; k++) {
            c[k][0] = corner(block, i, k).x;
            c[k][1] = corner(block, i, k).z;
        }
        // Inside by the signs of the three edges.
        int32_t pos = 0, neg = 0;
        for (int32_t k = 0; k < 3; k++) {
            const float *a = c[k], *d = c[(k + 1) % 3];
            const float cross = (d[0] - a[0]) * (float(t.cross_z) - a[1]) -
                                (d[1] - a[1]) * (float(t.cross_x) - a[0]);
            pos += cross >= 0;
            neg += cross <= 0;
        }
        // Either winding passes, and a point on an edge adds to both counts; two against one is
        // outside.
        if (pos == 3 || neg == 3) found = i;
    }
    if (found < 0 || !usable(block->triangles[found])) {
        t.crossing = -1;
        return;
    }
    int32_t edge = -1;
    for (int32_t e = 0; e < 3 && edge < 0; e++) {
        const wm_block_vertex &p = corner(block, found, e), &q = corner(block, found, e + 1);
        // The sides are mirrored: leaving by low x means entering by high x.
        const bool on = side == 1   ? p.x >= 8183 && q.x >= 8183
                        : side == 2 ? p.z >= 8183 && q.z >= 8183
                        : side == 3 ? p.x <= 9 && q.x <= 9
                                    : p.z <= 9 && q.z <= 9;
        if (on) edge = e;
    }
    if (edge < 0) {
        wm_error(ERROR_NO_BORDER_EDGE);
        t.crossing = -1;
        return;
    }
    if (!append(block, found, uint8_t(1 << edge))) {
        t.crossing = -1;
        return;
    }
    t.crossing = 0;
}

// No caller: the scripts wait on the track's state words instead (0x341).
int32_t wm_track_result(void) {
    return wm_track.state == 2 ? 1 : wm_track.state == 3 ? -1 : 0;
}

void wm_track_centre(int32_t entry, int32_t *x, int32_t *z) {
    const wm_track_build &t = wm_track_data;
    // Followers read (0, 0) as a position not yet set.
    if (entry < 0 || entry >= t.count || !t.entries[entry].block) {
        *x = *z = 0;
        return;
    }
    centre_of(t.entries[entry].block, t.entries[entry].triangle, x, z);
}

void wm_track_follow(int32_t mode) {
    wm_track_build &t = wm_track_data;
    if (wm_track.state != 2 || mode < 1 || mode > 3) return;
    const wm_actor *a = wm_scripts.current;
    const int32_t index = a && a->model == 41 ? 1 : a && a->model == 42 ? 2 : 0;
    wm_follower &f = t.followers[index];
    f = {};
    // Mode 1 starts at the end and walks back; mode 2 starts at entry 2, or at the end of a
    // shorter track, and mode 3 at entry 0, both walking forwards.
    if (mode == 1) {
        f.entry = t.end;
        f.flags = 5;
    } else if (mode == 2) {
        f.entry = t.end < 2 ? t.end : 2;
        f.flags = 7;
    } else {
        f.entry = 0;
        f.flags = 7;
        if (wm_actor *m4 = wm_actor_of_model(4)) wm_scripts.current = m4;
    }
    if (wm_actor *c = wm_scripts.current) {
        wm_track_centre(f.entry, &c->x, &c->z);
        c->y = 0;
    }
    wm_track.follow_mode = mode;
    for (int32_t i = 0; i < 3; i++)
        wm_track.follower_flags[i] = t.followers[i].flags;
}

// No caller: no command ends a track early; the frame still follows its request.
void wm_track_stop(void) {
    // During a build this just leaves the request, which track_end_step handles once the build
    // completes or fails.
    wm_track_data.stop_requested = 1;
    if (wm_track.state != 1) wm_track.state = 0;
}

namespace {

void track_end_step(void) {
    wm_track_build &t = wm_track_data;
    if (!t.stop_requested) return;
    if (wm_track.state == 3) {
        t.stop_requested = 0;
        wm_track.state = 0;
        wm_unlock_control(5);
    } else if (wm_track.state == 2) {
        wm_camera_control_mode(1);
        wm_camera.distance_override = 6000;
        wm_camera.pitch_override = 1500;
        wm_request_system(8);
        t.stop_requested = 0;
    }
}

} // namespace

void wm_track_frame(int32_t angle) {
    wm_track_build &t = wm_track_data;
    const wm_actor *p = wm_player_actor();
    if (wm_track.state == 1) wm_track_step(angle, p ? p->x : 0, p ? p->z : 0);
    track_end_step();
    // A missing actor clears its follower's flags but leaves follow_mode at 3, so the walk is set
    // up again here. A normal stop sets the mode to 0.
    if (wm_track.follow_mode == 3 && wm_track.state == 2 && !t.followers[0].flags &&
        !t.followers[1].flags && !t.followers[2].flags) {
        wm_actor *saved = wm_scripts.current;
        wm_track_follow(3);
        wm_scripts.current = saved;
    }
    // walk_follower changes the script's current actor, which has to be put back afterwards.
    wm_actor *saved = wm_scripts.current;
    for (int32_t i = 0; i < 3; i++)
        if (t.followers[i].flags) walk_follower(i);
    wm_scripts.current = saved;
    for (int32_t i = 0; i < 3; i++)
        wm_track.follower_flags[i] = t.followers[i].flags;
}
