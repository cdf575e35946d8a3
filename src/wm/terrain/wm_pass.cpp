// The terrain frame: streaming, the probe search, the view centre and block drawing.
#include "wm/terrain/wm_pass.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wm/draw/wm_draw.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_movers.h"
#include "wm/module/wm_vehicle.h"
#include "wm/module/wm_world.h"
#include "wm/wm_random.h"

// Runs the terrain update for the player: it streams blocks, sets the state the walk rules read,
// finds where the player may stand and draws the ground. run_pass aims eight steps to each side of
// the player's move, and a step counts as open when its five probes are all allowed; with none to
// take, the player goes back. Blocks searched on the way are placed, queried and drawn in turn,
// then draw_rest adds the other visible ready blocks. Both rely on wm_terrain_frame having emptied
// the drawn list and set the view origin.
wm_pass_state wm_pass;

namespace {

// A searched block can add one more block for each probe set. A probe that finds the list full
// stays pending, so its try cannot be chosen.
constexpr int32_t BLOCK_LIST = 10;

// Brings a difference on a wrapping axis into -size/2 up to but not including size/2, the short
// way round. For size 10, 7 becomes -3 and 5 becomes -5.
int32_t wrap_half(int32_t v, int32_t size) {
    v %= size;
    if (v < -size / 2) v += size;
    if (v >= size / 2) v -= size;
    return v;
}

// 4.12 cross product's vertical component of (ax, az) x (bx, bz).
int64_t cross_y(int64_t ax, int64_t az, int64_t bx, int64_t bz) {
    return (az * bx - ax * bz) >> 12;
}

// The blocks drawn this pass, in drawing order.
int16_t drawn[WM_BLOCKS];
int32_t drawn_count;

bool is_drawn(int16_t index) {
    for (int32_t i = 0; i < drawn_count; i++)
        if (drawn[i] == index) return true;
    return false;
}

// The block must lie in wm_stream.blocks, since its index is its distance from the start of that
// array.
void mark_drawn(const wm_block *block) {
    int16_t index = int16_t(block - wm_stream.blocks);
    if (!is_drawn(index) && drawn_count < WM_BLOCKS) drawn[drawn_count++] = index;
}

// Places a block for the drawing and the queries, relative to the view centre; the
// player's block swirls under its current before it is projected.
void place_block(const wm_block *block, bool players) {
    // A block across the world's seam is placed on the near side of the view centre, not a whole
    // world away.
    const float dx = float(wrap_half(block->column * WM_BLOCK_SIZE - wm_view_origin_x, WM_WORLD_X));
    const float dz = float(wrap_half(block->row * WM_BLOCK_SIZE - wm_view_origin_z, WM_WORLD_Z));
    wm_block_vertices(block, dx, dz, float(wm_view_follow.fog_distance));
    if (players) wm_current_push(block->column, block->row);
    wm_block_project(block);
    wm_place_actors_on_block(block, wm_vertices.local);
    wm_roamer_ground(block);
}

// A block's triangles take their work area from the frame's packets, one a triangle. The
// batches hold what is drawn, so a frame past its packets is reported and still drawn.
void draw_block(const wm_block *block) {
    wm_alloc_packets(block->triangle_count);
    wm_block_triangles(block);
}

// Block and offsets come from the wrapped position, so a probe that steps over the world's edge is
// searched in the block on the far side.
void fill_probe(wm_probe *p, int32_t x, int32_t z, int16_t angle) {
    *p = {};
    wm_wrap_position(&x, &z);
    p->x = x;
    p->z = z;
    int32_t ox, oz, c, r;
    wm_block_of_position(x, z, &ox, &oz, &c, &r);
    p->offset_x = int16_t(ox);
    p->offset_z = int16_t(oz);
    p->column = int16_t(c);
    p->row = int16_t(r);
    p->status = WM_PROBE_PENDING;
    p->angle = angle;
}

// Tests the pending probes of a set that lie in the block; returns the first pending
// probe of another block, or null.
wm_probe *resolve_set(int32_t set, const wm_block *block, wm_actor *player) {
    wm_probe *other = nullptr;
    for (int32_t k = 0; k < WM_TRIES; k++) {
        for (wm_probe &p : wm_pass.sets[set][k]) {
            if (p.status != WM_PROBE_PENDING) continue;
            if (p.column != block->column || p.row != block->row) {
                if (!other) other = &p;
                continue;
            }
            int32_t h = player->y;
            const wm_block_triangle *t = nullptr;
            uint16_t word = 0;
            int ok = wm_find_ground(block, wm_vertices.local, p.offset_x, p.offset_z,
                                    &player->cache, &h, &t, &word, player->model);
            p.status = ok ? WM_PROBE_ALLOWED : WM_PROBE_REFUSED;
            p.height = int16_t(h);
            p.terrain = word;
            p.triangle = t;
            p.block = block;
        }
        // With all five probes of the straight try allowed, no turned try can come before it, so
        // the search ends without asking for their blocks.
        if (k == 0) {
            bool all = true;
            for (const wm_probe &p : wm_pass.sets[set][0])
                all = all && p.status == WM_PROBE_ALLOWED;
            if (all) break;
        }
    }
    return other;
}

// Tries are ordered by growing turn, so this finds the smallest open one. A probe still pending or
// closed as WM_PROBE_NONE fails its try just as a refused one does.
int32_t chosen_try(int32_t set) {
    for (int32_t k = 0; k < WM_TRIES; k++) {
        bool all = true;
        for (const wm_probe &p : wm_pass.sets[set][k])
            all = all && p.status == WM_PROBE_ALLOWED;
        if (all) return k;
    }
    return -1;
}

// Carries out the move from (qx, qz) to (px, pz), straight or turned. If a block it needs is not
// ready, the search stops, the player goes back and done stays 0.
void run_pass(wm_actor *player, int32_t qx, int32_t qz, int32_t px, int32_t pz, int32_t angle) {
    wm_pass_state &s = wm_pass;
    s.done = 0;
    s.chosen_set = s.chosen_try = -1;
    const int32_t sx = wrap_half(px - qx, WM_WORLD_X), sz = wrap_half(pz - qz, WM_WORLD_Z);
    int32_t c, r, ox, oz;
    wm_block_of_position(qx, qz, &ox, &oz, &c, &r);
    snprintf(s.debug_text, sizeof s.debug_text, "PS%d%d%d%d.rsd  POS: %d %d", c / 10, c % 10,
             r / 10, r % 10, ox, oz);
    const int32_t spread = player->model == 5 ? 350 : 200;
    // Try k turns the step by k * d, one way in set 0 and the other in set 1. With 160 the last
    // try turns by 1120, about 98 degrees; with 320 it turns by 2240, past straight back.
    const int32_t d = (s.landing_mode == 1 || s.wide_turns != 0) ? 320 : 160;
    for (int32_t set = 0; set < 2; set++)
        for (int32_t k = 0; k < WM_TRIES; k++) {
            int32_t tx = sx, tz = sz;
            const int16_t turn = int16_t(set == 0 ? k * d : -k * d);
            wm_turn(turn, &tx, &tz);
            const int32_t cx = qx + tx, cz = qz + tz;
            wm_probe *try_probes = s.sets[set][k];
            fill_probe(&try_probes[0], cx, cz, turn);
            fill_probe(&try_probes[1], cx + spread, cz, turn);
            fill_probe(&try_probes[2], cx - spread, cz, turn);
            fill_probe(&try_probes[3], cx, cz + spread, turn);
            fill_probe(&try_probes[4], cx, cz - spread, turn);
        }
    const wm_probe *list[BLOCK_LIST];
    int32_t listed = 0;
    list[listed++] = &s.sets[0][0][0];
    bool missing = false;
    player->flags |= WM_ACTOR_ON_READY;
    for (int32_t i = 0; i < listed; i++) {
        wm_block *block = wm_find_ready_block(list[i]->column, list[i]->row);
        if (!block) {
            player->flags &= uint8_t(~WM_ACTOR_ON_READY);
            missing = true;
            break;
        }
        mark_drawn(block);
        place_block(block, i == 0);
        // The preferred set goes first, so the block it still needs is listed ahead of the other
        // set's.
        for (int32_t pass = 0; pass < 2; pass++) {
            const int32_t set = pass == 0 ? s.preferred : 1 - s.preferred;
            wm_probe *other = resolve_set(set, block, player);
            if (!other) continue;
            bool known = false;
            for (int32_t j = i + 1; j < listed; j++)
                known = known || (list[j]->column == other->column && list[j]->row == other->row);
            if (known) continue;
            if (listed >= BLOCK_LIST)
                wm_error(set == 0 ? 20 : 21);
            else
                list[listed++] = other;
        }
        // Probes in this block that the early end in resolve_set skipped are closed here, and no
        // try accepts them.
        for (auto &set : s.sets)
            for (auto &tr : set)
                for (wm_probe &p : tr)
                    if (p.status == WM_PROBE_PENDING && p.column == block->column &&
                        p.row == block->row)
                        p.status = WM_PROBE_NONE;
        draw_block(block);
    }
    int32_t set = -1, k = -1;
    if (!missing) {
        // The other set gets a chance only when the preferred one has no open try and has been
        // preferred for eight passes. A switch leaves the count at 1 after this pass, so the next
        // can come eight passes later at the earliest; this keeps a player at a wall from swinging
        // from side to side.
        k = chosen_try(s.preferred);
        if (k >= 0) {
            set = s.preferred;
        } else if (s.preferred_passes >= 8) {
            k = chosen_try(1 - s.preferred);
            if (k >= 0) {
                set = 1 - s.preferred;
                s.preferred = set;
                s.preferred_passes = 0;
            }
        }
    }
    if (set >= 0) {
        // Probe 0 is the try's centre and gives the position; the four around it only decide
        // whether the try is open.
        const wm_probe &p = s.sets[set][k][0];
        s.ground_x = p.x;
        s.ground_y = p.height;
        s.ground_z = p.z;
        wm_player_set_ground(p.x, p.height, p.z, player->w, p.terrain);
        s.ground_block = p.block;
        s.ground_triangle = p.triangle;
        s.chosen_set = set;
        s.chosen_try = k;
        // The figure turns toward the way it was let through.
        wm_actor_turn_offset(player, p.angle);
    }
    // A pass stopped by a missing block uses up neither the landing nor the wide turns. An armed
    // landing drops from 2 to 1 when a complete pass finds no try to take, and the next update
    // then steps the player off.
    if (!missing) {
        s.done = 1;
        if (set >= 0)
            s.landing_mode = 0;
        else if (s.landing_mode == 2)
            s.landing_mode = 1;
        if (s.wide_turns > 0) s.wide_turns--;
    }
    if (set < 0) {
        const int32_t keep = player->y;
        player->x = player->prev_x;
        player->z = player->prev_z;
        player->y = (player->flags & WM_ACTOR_KEEP_HEIGHT) ? keep : player->prev_y;
        player->flags &= uint8_t(~WM_ACTOR_MOVED);
        // Set after the countdown above, so the next five complete passes use the wide turns.
        if ((player->terrain & 31) == 14) s.wide_turns = 5;
    }
    s.preferred_passes++;
}

void draw_rest(int32_t px, int32_t pz, int32_t angle) {
    int32_t c, r;
    wm_block_of_position(px, pz, nullptr, nullptr, &c, &r);
    uint8_t mask[25];
    wm_visible_block_mask(px, pz, angle, mask);
    // The walk only reads the ready list; touching blocks reorders it and so waits until the loop
    // is over.
    for (int32_t i = 0; i < wm_stream.ready_blocks.count; i++) {
        const int16_t index = wm_stream.ready_blocks.item[i];
        if (is_drawn(index)) continue;
        const wm_block &b = wm_stream.blocks[index];
        const int32_t dc = wrap_half(b.column - c, WM_BLOCK_COLUMNS);
        const int32_t dr = wrap_half(b.row - r, WM_BLOCK_ROWS);
        // The range tests must come before the mask is read. A block one row below and two columns
        // above the player's, dr -1 and dc 2, reads entry 1 * 5 + 4 = 9.
        if (dc < -2 || dc > 2 || dr < -2 || dr > 2 || !mask[(dr + 2) * 5 + dc + 2]) continue;
        place_block(&b, false);
        draw_block(&b);
        drawn[drawn_count++] = index;
    }
    // The drawn blocks go first in the ready list, in drawing order.
    for (int32_t i = drawn_count - 1; i >= 0; i--)
        wm_touch_ready_block(drawn[i]);
}

} // namespace

void wm_pass_reset(void) {
    wm_pass = {};
    // Zero is a valid set and a valid try, so the cleared state needs -1 for no choice.
    wm_pass.chosen_set = wm_pass.chosen_try = -1;
}

// Corrects by one world size at most, so a position must not lie further outside the map than
// that.
void wm_wrap_position(int32_t *x, int32_t *z) {
    if (*x < 0) *x += WM_WORLD_X;
    if (*x >= WM_WORLD_X) *x -= WM_WORLD_X;
    if (*z < 0) *z += WM_WORLD_Z;
    if (*z >= WM_WORLD_Z) *z -= WM_WORLD_Z;
}

// Marks the 3x3 blocks around the point, and those of the outer ring whose centre lies between two
// edges 896, or 78.75 degrees, to either side of the view. At angle 0 from the middle of a block,
// the block two rows up in +z is marked, while those two rows down or two columns across in the
// same row are not.
void wm_visible_block_mask(int32_t x, int32_t z, int32_t angle, uint8_t mask[25]) {
    int32_t e1x = 0, e1z = 61440, e2x = 0, e2z = 61440;
    wm_turn(896 - angle, &e1x, &e1z);
    wm_turn(-angle - 896, &e2x, &e2z);
    const int32_t ox = x & 0x1FFF, oz = z & 0x1FFF;
    for (int32_t i = -2; i <= 2; i++)
        for (int32_t j = -2; j <= 2; j++) {
            uint8_t &m = mask[(i + 2) * 5 + j + 2];
            if (i >= -1 && i <= 1 && j >= -1 && j <= 1) {
                m = 1;
                continue;
            }
            const int64_t vx = int64_t(j) * 8192 - (ox - 4096),
                          vz = int64_t(i) * 8192 - (oz - 4096);
            m = cross_y(e1x, e1z, vx, vz) < 0 && cross_y(e2x, e2z, vx, vz) > 0;
        }
}

// A negative request ends the smoothing, a positive one starts it once the first pass is done, and
// 0 leaves it as it is. Without smoothing the centre jumps to the point.
int wm_follow_view_centre(int32_t x, int32_t y, int32_t z, int32_t request) {
    wm_pass_state &s = wm_pass;
    if (request < 0) s.smoothing = 0;
    if (request > 0 && wm_stream.first_pass_done) s.smoothing = 1;
    if (!s.smoothing) {
        s.centre_x = x;
        s.centre_y = y;
        s.centre_z = z;
        return 0;
    }
    // The centre moves to the copy of the world nearest the point, so the average below takes the
    // short way over the seam.
    if (s.centre_x - x > WM_WORLD_X / 2) s.centre_x -= WM_WORLD_X;
    if (x - s.centre_x > WM_WORLD_X / 2) s.centre_x += WM_WORLD_X;
    if (s.centre_z - z > WM_WORLD_Z / 2) s.centre_z -= WM_WORLD_Z;
    if (z - s.centre_z > WM_WORLD_Z / 2) s.centre_z += WM_WORLD_Z;
    s.centre_x = (3 * s.centre_x + x) >> 2;
    s.centre_z = (3 * s.centre_z + z) >> 2;
    // Measured before the wrap, which could put the centre on the other side of the seam from the
    // point.
    const int32_t far = std::abs(x - s.centre_x) + std::abs(z - s.centre_z);
    wm_wrap_position(&s.centre_x, &s.centre_z);
    // The shift rounds down, so a centre below the point stalls 3 short on each axis. The limit
    // must therefore not go under 6, or the smoothing might never end.
    s.smoothing = far > 10;
    return s.smoothing;
}

void wm_arm_landing(int32_t distance) {
    wm_pass.landing_mode = 2;
    wm_pass.landing_distance = distance;
}

// Keeps the last result on updates that do not draw, since run_pass is skipped then.
int wm_terrain_pass_done(void) {
    return wm_pass.done;
}

void wm_terrain_frame(int32_t angle, int32_t draw) {
    wm_actor *player = wm_player_actor();
    if (!player) return;
    wm_stream_state &st = wm_stream;
    const int32_t px = player->x, pz = player->z;
    if (st.streaming) {
        // Sections are requested around a point 57344 ahead, seven widths of 8192, while blocks
        // are requested from the player's own position.
        int32_t lx = 0, lz = 57344;
        wm_turn(-angle, &lx, &lz);
        lx += px;
        lz += pz;
        wm_wrap_position(&lx, &lz);
        wm_request_sections(lx, lz);
        wm_request_blocks(px, pz, angle);
        int32_t lc, lr;
        wm_block_of_position(lx, lz, nullptr, nullptr, &lc, &lr);
        wm_start_section_read(lc, lr);
        wm_finish_section_read();
        wm_decode_one_block();
        // The backlog counts updates in a row with three or more reserved slots. Comparing it with
        // its former value makes each blackout call happen once, at the crossing.
        const int32_t before = st.backlog;
        if (st.reserved_slots.count < 3)
            st.backlog = 0;
        else
            st.backlog++;
        // A stream that falls far behind blacks the screen out until it has caught up.
        if (before < 300 && st.backlog >= 300) wm_blackout(1);
        if (before >= 300 && st.backlog == 0) wm_blackout(4);
    }
    // Getting off steps the player beside its vehicle; the walk rules read the same state.
    if (wm_ride.boarding_state == 2)
        wm_step_off(0);
    else if (wm_pass.landing_mode == 1)
        wm_step_off(wm_pass.landing_distance);
    wm_walk.boarding_state = wm_ride.boarding_state;
    wm_walk.landing = wm_camera.take_off < 0;
    wm_walk.player_model = player->model;
    wm_walk.player_kind = player->terrain & 31;
    wm_walk.player_fixed_height = player->fixed_height;
    wm_fog_start = wm_variant == 2 ? 16000 : 0;
    wm_blocking_depth = 5500;
    if (!draw) return;
    drawn_count = 0;
    wm_triangles_drawn = 0;
    wm_follow_view_centre(player->x, player->y, player->z, 0);
    // place_block measures from this origin, so it has to be set before run_pass.
    wm_view_origin_x = wm_pass.centre_x;
    wm_view_origin_z = wm_pass.centre_z;
    wm_camera_view(wm_pass.centre_x, wm_pass.centre_z);
    // The position is read from the player again because getting off may have changed it since px
    // and pz were taken.
    run_pass(player, player->prev_x, player->prev_z, player->x, player->z, angle);
    draw_rest(player->x, player->z, angle);
}
