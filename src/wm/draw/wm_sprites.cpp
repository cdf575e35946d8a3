// Effect sprites: the pool and its lists, the frame table, the emitters and the per-update
// drawing and animation.
#include "wm/draw/wm_sprites.h"

#include <cmath>
#include <cstring>

#include "graphics/dx_graph.h"
#include "wm/draw/wm_actor_draw.h"
#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_sky.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"
#include "wm/script/wm_script.h"
#include "wm/terrain/wm_block.h"
#include "wm/wm_random.h"

// Runs a fixed pool of short-lived textured quads emitted around the map's actors. After a reset,
// each slot sits on one of three lists threaded through next: free, active or finished. An emitter
// first fills the shared wm_emitter record, then wm_emit_sprite turns those inputs into a sprite
// on the active list. Once per update wm_sprites_frame frees the last update's finished slots,
// draws the active sprites, animates them and runs the repeating timers. The frame table steers
// look and behaviour. Because animation writes sizes back into it, wm_sprites_reset rebuilds it.
wm_sprite wm_sprites[WM_SPRITES];
wm_sprite_frame wm_sprite_frames[WM_SPRITE_FRAMES];
wm_emitter_input wm_emitter;

// Kind to first frame. A sequence runs to the next start in frame order, not in kind order: kind 7
// starts at 19 and kind 19 at 20, so kind 7 is a single frame.
const uint8_t WM_SPRITE_KIND_FIRST[WM_SPRITE_KINDS] = {
    0,   5,   10,  11,  12,  13,  16,  19,  25,  30,  34,  39,  42,  45,  49,
    53,  56,  60,  64,  20,  68,  74,  78,  79,  82,  86,  90,  94,  98,  99,
    100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114,
    115, 116, 117, 118, 119, 123, 124, 125, 126, 127, 128, 129, 132, 136, 144};

namespace {

// The last entry carries the start bit, so the sequence of frames 136 to 143 stops there.
constexpr int32_t END_FRAME = WM_SPRITE_FRAMES - 1;

// Empty until the first reset builds the pool.
int32_t free_list = -1, active_list = -1, finished_list = -1;
uint32_t updates;
int32_t drawn;

// Oriented kinds lie flat in the world, turned by the sprite's angle; the others are built to face
// the camera in draw.
bool oriented_kind(int32_t k) {
    return k <= 4 || k == 7 || k == 9 || k == 11 || k == 12 || k == 18 || (k >= 24 && k <= 35) ||
           (k >= 45 && k <= 48);
}

// Mode 9 reads as blend 1 with behaviour 2, and mode 25 as blend 1 with behaviour 6.
int32_t behaviour(const wm_sprite_frame &f) {
    return f.mode >> 2 & 7;
}

// The table: every kind's sequence from its first frame to the next start; dust that
// fades, the puff that grows, the drifting lights that fade in and out and the rings that
// loop growing.
void build_frames(void) {
    memset(wm_sprite_frames, 0, sizeof wm_sprite_frames);
    bool starts[WM_SPRITE_FRAMES] = {};
    for (int32_t k = 0; k < WM_SPRITE_KINDS; k++)
        starts[WM_SPRITE_KIND_FIRST[k]] = true;
    for (int32_t f = 0; f < END_FRAME; f++) {
        wm_sprite_frame &e = wm_sprite_frames[f];
        // Four updates a frame, with bit 7 marking the frames that some kind starts on.
        e.duration = uint8_t(4 | (starts[f] ? 0x80 : 0));
        e.mode = 1 | 5 << 2;
        e.half_width = e.half_height = 24;
        // Texture cells of 8 x 8, sixteen to a row: frame 20 takes left 32, top 8, right 39,
        // bottom 15.
        e.left = uint8_t(f % 16 * 8);
        e.top = uint8_t(f / 16 * 8);
        e.right = uint8_t(e.left + 7);
        e.bottom = uint8_t(e.top + 7);
    }
    wm_sprite_frames[0] = {129, 1, 32, 32, 0, 32, 15, 47, 0, {}};
    wm_sprite_frames[WM_SPRITE_KIND_FIRST[7]].mode = 1 | 1 << 2;
    wm_sprite_frames[WM_SPRITE_KIND_FIRST[8]].mode = 1 | 3 << 2;
    // Kinds 28 to 35 are one frame each. Duration 158 is the start bit plus 30 updates.
    for (int32_t f = 98; f <= 105; f++) {
        wm_sprite_frame &e = wm_sprite_frames[f];
        e.duration = 158;
        e.mode = 9;
        e.half_width = e.half_height = uint8_t(f & 1 ? 32 : 64);
        e.palette = 17;
    }
    // Behaviour 6 covers all of kind 57 but only the first half of kind 58, whose frames 140 to
    // 143 keep behaviour 5 and let it end.
    for (int32_t f = 132; f <= 139; f++)
        wm_sprite_frames[f].mode = 25;
    wm_sprite_frames[END_FRAME] = {0x80, 0, 0, 0, 0, 0, 0, 0, 0, {}};
}

void grey(wm_sprite &s) {
    const uint32_t i = uint32_t(s.intensity < 0 ? 0 : s.intensity > 255 ? 255 : s.intensity);
    // The multiplication copies the clamped intensity into the three low bytes: 128 gives
    // 0x808080. The top byte is kept.
    s.colour = (s.colour & 0xFF000000u) | i * 0x010101u;
}

void fade(wm_sprite &s, int32_t step) {
    s.intensity = int16_t(s.intensity - step);
    if (s.intensity < 0) s.intensity = 0;
    grey(s);
}

// Walks back to the nearest start bit, so 135 gives 132. Frame 0 stops the walk in any case.
int32_t sequence_start(int32_t f) {
    while (f > 0 && !(wm_sprite_frames[f].duration & 0x80))
        f--;
    return f;
}

// 0 when the sprite's sequence has ended.
bool animate(wm_sprite &s) {
    // The move comes before the fall, so the emitted velocity holds in full for the first update.
    // With vy 120 and fall 20 the sprite rises 120, 100, 80 and so on, and sinks from the eighth
    // move.
    s.x += s.vx;
    s.y += s.vy;
    s.z += s.vz;
    s.vy = int16_t(s.vy - s.fall);
    wm_sprite_frame &f = wm_sprite_frames[s.frame];
    if (f.mode == 2) {
        s.intensity--;
        if (s.frame == 124) {
            uint32_t c = s.colour;
            for (int shift = 0; shift < 24; shift += 8)
                c = (c & ~(0xFFu << shift)) | (((c >> shift & 0xFF) - 1) & 0xFF) << shift;
            s.colour = c;
        } else {
            s.colour = ((s.colour >> 24) - 1) << 24;
        }
    } else {
        switch (behaviour(f)) {
        case 0:
            break;
        case 2:
            if (!s.faded_in) {
                s.intensity = int16_t(s.intensity + 8);
                if (s.intensity >= 128) s.faded_in = 1;
            } else {
                fade(s, 8);
            }
            break;
        case 3:
            if (!s.faded_in) {
                // The launch replaces the emitted vertical speed after one move: the next moves
                // are 200, 170, 140. The faded_in flag serves here only to make it happen once.
                s.vy = 200;
                s.fall = 30;
                s.faded_in = 1;
            }
            break;
        case 4:
            fade(s, 16);
            break;
        case 5:
            fade(s, 8);
            break;
        case 6:
            // The size is kept in the frame table, not in the sprite, so it carries over between
            // loops and between sprites of the kind. From 11 it grows 14, 17, 20, 23, 26, 29, 32
            // and then stays, being over 31.
            if (f.half_width <= 31)
                f.half_height = uint8_t(f.half_height + (f.half_width % 16 == 0 ? -5 : 3));
            f.half_width = f.half_height;
            break;
        default:
            // Emitted at size 16, kind 7 is drawn at 16, 32, 48 and 64 while its intensity drops
            // by 12 an update.
            fade(s, 12);
            f.half_width = f.half_height = uint8_t(f.half_height + 16);
            break;
        }
    }
    // The counter must enter here as 1 or more: a 0 would wrap to 255 and hold the frame for 256
    // updates. Both places that load it raise 0 to 1.
    if (--s.frames_left != 0) return true;
    const int32_t next = s.frame + 1;
    if (next >= WM_SPRITE_FRAMES || (wm_sprite_frames[next].duration & 0x80)) {
        // Only behaviour 6 loops. A kind 57 sprite therefore never ends by itself and keeps its
        // pool slot until the reset.
        if (behaviour(f) != 6 || f.mode == 2) return false;
        s.frame = uint8_t(sequence_start(s.frame));
    } else {
        s.frame = uint8_t(next);
    }
    s.frames_left = wm_sprite_frames[s.frame].duration & 0x7F;
    if (!s.frames_left) s.frames_left = 1;
    return true;
}

void draw(const wm_sprite &s) {
    const wm_sprite_frame &f = wm_sprite_frames[s.frame];
    // Offsets from the view origin are taken across the world's edge, so a sprite just over the
    // seam still draws beside the camera.
    const int32_t rx = wm_wrapped_offset(s.x - wm_view_origin_x, WM_WORLD_X);
    const int32_t rz = wm_wrapped_offset(s.z - wm_view_origin_z, WM_WORLD_Z);
    if (rx < -29999 || rx > 29999 || rz < -29999 || rz > 29999) return;
    const float y = float(s.y - wm_distance_drop(rx, rz));
    // Table sizes are in units of 8: a half-width of 24 is 192 world units to each side.
    const float hw = float(f.half_width) * 8.0f, hh = float(f.half_height) * 8.0f;
    float corner[4][3];
    const float sx[4] = {-hw, hw, -hw, hw}, sy[4] = {-hh, -hh, hh, hh};
    const wm_view &v = wm_current_view;
    if (s.oriented) {
        // Angles are 4096 to a turn. All four corners share one height, which is what lays the
        // quad flat.
        const double a = double(s.angle & 4095) * (2.0 * M_PI / 4096.0);
        const float c = float(std::cos(a)), n = float(std::sin(a));
        for (int i = 0; i < 4; i++) {
            corner[i][0] = float(rx) + sx[i] * c + sy[i] * n;
            corner[i][1] = y;
            corner[i][2] = float(rz) - sx[i] * n + sy[i] * c;
        }
    } else {
        // Subtracting sy along the up vector puts corners 0 and 1 on top, matching the texture
        // corners below and the order wm_put_quad takes.
        for (int i = 0; i < 4; i++)
            for (int k = 0; k < 3; k++)
                corner[i][k] = (k == 0   ? float(rx)
                                : k == 1 ? y
                                         : float(rz)) +
                               sx[i] * v.right[k] - sy[i] * v.up[k];
    }
    host_d3d_tlvertex out[4];
    float nearest = 1e30f;
    prim_batch *b = nullptr;
    // The low two mode bits choose the batch; blend 2 also looks at the palette.
    switch (f.mode & 3) {
    case 0:
        b = wm_specials.effects[0];
        break;
    case 1:
        b = wm_specials.effects[1];
        break;
    case 2:
        b = f.palette == 20 ? wm_specials.effects[2] : wm_specials.effects[0];
        break;
    default:
        b = wm_specials.effects[3];
        break;
    }
    if (!b) return;
    const float us = b->u_scale, vs = b->v_scale;
    const float u[4] = {float(f.left), float(f.right), float(f.left), float(f.right)};
    const float tv[4] = {float(f.top), float(f.top), float(f.bottom), float(f.bottom)};
    const uint32_t colour = wm_vertex_colour(s.colour, 0xFF);
    for (int i = 0; i < 4; i++) {
        float p[3];
        wm_to_view(corner[i][0], corner[i][1], corner[i][2], p);
        // One corner at or behind the eye drops the whole quad. This also guards the divisions
        // below, and nothing has been submitted yet.
        if (p[2] <= 0.0f) return;
        if (p[2] < nearest) nearest = p[2];
        out[i] = {v.centre_x + v.distance * p[0] / p[2],
                  v.centre_y - v.distance * p[1] / p[2],
                  0,
                  1.0f / p[2],
                  colour,
                  0xFF000000u,
                  u[i] * us,
                  tv[i] * vs};
    }
    if (nearest > 65535.0f) return;
    // The nearest corner's depth serves all four corners, while the reciprocal depth stays per
    // corner so the texture keeps its perspective.
    for (host_d3d_tlvertex &o : out)
        o.sz = wm_depth_z(nearest);
    wm_put_quad(b, out, f.palette);
    drawn++;
}

// Emits from the actor's previous position, its direction as the base angle.
void base_at(const wm_actor *a, int32_t angle) {
    // Clearing the record first keeps an earlier emitter's offset and velocity out of this one.
    // The previous position is the one wm_actor_frame_start saved.
    wm_emitter = {};
    wm_emitter.x = a->prev_x;
    wm_emitter.y = a->prev_y;
    wm_emitter.z = a->prev_z;
    wm_emitter.angle = angle;
}

// Relative to the emitter's position; wm_emit_sprite turns x and z by its offset angle and leaves
// the height alone.
void offset(int32_t x, int32_t y, int32_t z) {
    wm_emitter.ox = x;
    wm_emitter.oy = y;
    wm_emitter.oz = z;
}

// Stays set for the emissions that follow, until the next call here or base_at.
void velocity(int32_t x, int32_t y, int32_t z) {
    wm_emitter.vx = x;
    wm_emitter.vy = y;
    wm_emitter.vz = z;
}

// Turns an offset by the actor's whole rotation: the player's model 6 leans with the
// slope (about x, then z) before its heading turns it.
void turn_with_body(const wm_actor *a, int32_t heading, int32_t v[3]) {
    if (a->model == 6 && a == wm_player_actor()) {
        const double k = 2.0 * M_PI / 4096.0;
        const double cx = std::cos(wm_lean[0] * k), sx = std::sin(wm_lean[0] * k);
        const double cz = std::cos(wm_lean[1] * k), sz = std::sin(wm_lean[1] * k);
        // Both rotations finish in doubles before v is written, since x2 and y2 each need the old
        // v[0]. With wm_lean at 0 and 1024, (150, 100, -300) becomes (-100, 150, -300) before the
        // heading turns it.
        const double y1 = v[1] * cx - v[2] * sx, z1 = v[1] * sx + v[2] * cx;
        const double x2 = v[0] * cz - y1 * sz, y2 = v[0] * sz + y1 * cz;
        v[0] = int32_t(std::lround(x2));
        v[1] = int32_t(std::lround(y2));
        v[2] = int32_t(std::lround(z1));
    }
    wm_turn(heading, &v[0], &v[2]);
}

bool carrier_model(int32_t m) {
    return m == 4 || m == 19 || m == 41 || m == 42;
}

} // namespace

void wm_sprites_reset(void) {
    // Rebuilt each time because animation and the presets change sizes in the table.
    build_frames();
    for (int32_t i = 0; i < WM_SPRITES; i++) {
        wm_sprites[i] = {};
        // Threads the whole pool into the free list in index order, the last slot ending it with
        // -1.
        wm_sprites[i].next = i + 1 < WM_SPRITES ? i + 1 : -1;
    }
    free_list = 0;
    active_list = finished_list = -1;
    updates = 0;
    drawn = 0;
    wm_emitter = {};
    for (int32_t t = 0; t < WM_EMITTER_TIMERS; t++)
        wm_stop_emitter_timer(t);
}

void wm_emit_sprite(int32_t a, int32_t b, int32_t kind, int32_t fall) {
    if (free_list < 0 || kind < 0 || kind >= WM_SPRITE_KINDS) return;
    // Moves the head of the free list to the head of the active one. The free link must be read
    // before next is overwritten.
    const int32_t i = free_list;
    wm_sprite &s = wm_sprites[i];
    free_list = s.next;
    s.next = active_list;
    active_list = i;
    int16_t v[3] = {int16_t(wm_emitter.vx), int16_t(wm_emitter.vy), int16_t(wm_emitter.vz)};
    // Velocity and offset turn by separate angles, so a sprite can start on one side of the actor
    // and fly another way.
    wm_turn_vector(v, b);
    s.vx = v[0];
    s.vy = v[1];
    s.vz = v[2];
    int32_t ox = wm_emitter.ox, oz = wm_emitter.oz;
    wm_turn(a, &ox, &oz);
    s.x = wm_emitter.x + ox;
    s.y = wm_emitter.y + wm_emitter.oy;
    s.z = wm_emitter.z + oz;
    s.w = wm_emitter.w;
    // The exclusive or adds half a turn: 0 becomes 2048 and 3072 becomes 1024.
    s.angle = int16_t((wm_emitter.angle ^ 0x800) & 0xFFF);
    s.fall = uint8_t(fall);
    s.frame = WM_SPRITE_KIND_FIRST[kind];
    s.oriented = oriented_kind(kind);
    s.frames_left = wm_sprite_frames[s.frame].duration & 0x7F;
    if (!s.frames_left) s.frames_left = 1;
    s.faded_in = 0;
    const bool fade_in = behaviour(wm_sprite_frames[s.frame]) == 2;
    s.intensity = fade_in ? 0 : 128;
    s.colour = fade_in ? 0x80000000u : 0x80808080u;
    s.batch = wm_specials.effects[0];
}

// The step counter the movement rules read: the frame of the walk the model shows, so
// footprints fall where the feet do.
static int32_t step_counter(const wm_actor *a) {
    // An actor without a look falls back to its own animation frame.
    const wm_actor_look *l = wm_look_of(a);
    return l ? l->frame : a->animation_frame;
}

// The rules are tried in order and a matching one usually returns, so moving a rule changes which
// effect wins. The terrain's low five bits give the ground kind, and the step counter limits
// emission to chosen frames.
void wm_emit_movement_effects(const wm_actor *a, int moving) {
    if (!a) return;
    const int32_t m = a->model, k = a->terrain & 0x1F, n = step_counter(a);
    const int32_t dx = a->x - a->prev_x, dz = a->z - a->prev_z;
    const int32_t c = int32_t(updates);
    const int32_t dir = (a->direction + a->turn) & 0xFFF;
    const bool party = m >= 0 && m <= 2, carrier = carrier_model(m);
    // The arguments are in another order than wm_emit_sprite's. With the velocity angle left at 0
    // the velocity is not turned.
    auto emit = [](int32_t angle, int32_t kind, int32_t vel_angle = 0, int32_t fall = 0) {
        wm_emit_sprite(angle, vel_angle, kind, fall);
    };
    base_at(a, dir);
    if (m == 3) {
        if (moving && wm_carried_model_flag && wm_camera.take_off != -1 &&
            std::abs(dx) + std::abs(dz) > 100) {
            const int32_t t = wm_view_follow.roll;
            wm_emitter.x = a->x;
            wm_emitter.y = a->y;
            wm_emitter.z = a->z;
            // Each side drops only when the roll goes its way: a roll of 100 gives heights 300 and
            // 400, and -100 gives 400 and 300.
            offset(300, 400 - (t > 0 ? t : 0), -90);
            // The update counter cycles through three kinds, 36 to 38, or 39 to 41 once the roll
            // reaches 50. The other side changes at -50.
            emit(dir + 4 * t, 36 + (4 * t >= 197 ? 3 : 0) + c % 3);
            emit(dir + 4 * t, 50 + c % 6);
            offset(-300, t + 400 < 400 ? t + 400 : 400, -90);
            emit(dir + 4 * t, 36 + (4 * t == -200 || 4 * t < -203 ? 3 : 0) + c % 3);
            emit(dir + 4 * t, 50 + c % 6);
            offset(0, 300, -300);
            emit(dir + 4 * t, 42 + c % 3);
            emit(dir + 4 * t, 50 + c % 6);
            // Goes back to the previous position and drops the offsets for the ground effect
            // below.
            base_at(a, dir);
        }
        const int32_t ground = a->ground_height;
        if (k >= 3 && k <= 7 && a->y < ground + 1000 && n % 3 == 0) {
            velocity(dx / 2, 50, dz / 2);
            if (std::abs(dx / 2) + std::abs(dz / 2) >= 26) {
                // Starts two whole steps behind the previous position, at ground level: a dx of
                // 100 gives velocity 50 and a shift of 200.
                wm_emitter.x -= 4 * (dx / 2);
                wm_emitter.z -= 4 * (dz / 2);
                wm_emitter.y = ground;
            }
            // The two angles are half a turn less and plus 256, so the pair spreads backwards on
            // either side of the path.
            emit(0, 0, 1792);
            emit(0, 1, 2304);
        }
        return;
    }
    const bool not_snow = wm_variant != 3;
    if (k == 10 && not_snow && moving) {
        if (party && (n == 1 || n == 8)) {
            offset(0, 0, 40);
            // A quarter turn either way puts the 40-unit offset on alternate sides for steps 1 and
            // 8.
            emit(dir + (n >= 8 ? 1024 : 3072), n < 8 ? 3 : 2);
            return;
        }
        if (carrier && (n == 1 || n == 13)) {
            offset(0, 0, 120);
            emit(dir + (n >= 8 ? 3072 : 1024), 4);
            return;
        }
    }
    if (carrier && moving && (n == 2 || n == 14) &&
        (k == 0 || k == 8 || k == 9 || k == 10 || k == 16 || k == 20 || k == 24)) {
        velocity(dx, 100, dz);
        wm_emitter.x -= dx;
        wm_emitter.z -= dz;
        wm_emitter.y += 100;
        emit(0, k == 10 ? 5 : 6, 2048, 50);
        return;
    }
    if (party && (k == 8 || k == 24 || k == 28) && (n == 1 || n == 8)) {
        velocity(0, 20, 0);
        emit(0, 8);
        return;
    }
    if (m == 5 && !a->fixed_height) {
        if (moving && n % 3 == 0) {
            offset(400, 0, 0);
            emit(dir, 9);
            offset(-500, 0, 0);
            emit(dir, 9);
        }
        return;
    }
    if ((party || carrier) && moving && (k == 1 || k == 25) && n % 3 == 0) {
        // On these ground kinds wm_height_offset sets the actor 192 below the ground, so 300 up
        // normally leaves the sprite 108 above it.
        wm_emitter.y += 300;
        emit(dir, 10);
        return;
    }
    if (party && k == 7) {
        if (moving && (n == 1 || n == 8)) {
            velocity(dx, 0, dz);
            emit(0, 12, 2048);
        }
        return;
    }
    if (carrier && moving && k >= 3 && k <= 7 && (n == 1 || n == 13)) {
        offset(0, 0, -100);
        emit(dir, 13);
        return;
    }
    if (m == 6 && moving && n % 3 == 0) {
        if (k == 1 || k == 25) {
            wm_emitter.y += 300;
            emit(0, 14);
        } else {
            velocity(0, 20, 0);
            for (int32_t side : {150, -150}) {
                int32_t v[3] = {side, 100, -300};
                turn_with_body(a, dir, v);
                offset(v[0], v[1], v[2]);
                // The offset has already been turned with the body, so the offset angle is 0;
                // passing the heading would turn it twice.
                emit(0, k == 4 ? 15 : 16, 0, 10);
            }
        }
        return;
    }
    if (m == 13 && moving) {
        if (wm_variant == 2 && n % 8 == 0) {
            offset(0, 200, -400);
            velocity(0, 50, 0);
            emit(dir, 17, dir);
        } else if (wm_variant == 0) {
            offset(0, 240, -500);
            emit(dir, 45 + c % 4);
        }
        return;
    }
    if (m == 30 && moving && n % 16 == 0) {
        velocity(0, 50, 0);
        offset(600, 1000, -400);
        emit(dir, 17, dir);
        offset(-600, 1000, -400);
        emit(dir, 17, dir);
        return;
    }
    if (m == 8 && moving && n % 4 == 0) {
        offset(0, 0, -700);
        emit(dir, 18);
    }
}

void wm_emit_preset(const wm_actor *a, int32_t type) {
    if (!a) return;
    const int32_t dir = a->direction & 0xFFF;
    base_at(a, dir);
    switch (type) {
    case 1: {
        // Kinds 28 to 35, each once, on a ring of radius 500. Velocity is the position times 30 /
        // 500, so 500 gives 30 and 353 gives 21, moving each outwards.
        static const int8_t kinds[8] = {28, 32, 35, 29, 31, 33, 34, 30};
        static const int16_t at[8][2] = {{0, 500},     {0, -500},   {353, 353}, {-353, 353},
                                         {-353, -353}, {353, -353}, {500, 0},   {-500, 0}};
        wm_emitter.angle = 0;
        for (int i = 0; i < 8; i++) {
            offset(at[i][0], 0, at[i][1]);
            velocity(at[i][0] * 30 / 500, 0, at[i][1] * 30 / 500);
            wm_emit_sprite(0, 0, kinds[i], 0);
        }
        break;
    }
    case 2: {
        const int32_t angle = wm_random_byte() * 16;
        const double r = double(angle) * (2.0 * M_PI / 4096.0);
        velocity(int32_t(std::lround(std::cos(r) * 4096.0)) / 64, 120, 0);
        offset(0, 0, 500);
        wm_emit_sprite(angle, 0, 49, 20);
        break;
    }
    case 3:
        offset(0, 300, -1000);
        velocity(0, 20, -10);
        // The random term spreads the velocity angle from a quarter turn below the heading to just
        // short of a quarter above.
        wm_emit_sprite(dir, dir + 8 * wm_random_byte() - 1024, 56, 1);
        break;
    case 4:
    case 5:
        offset(30, 400, 500);
        wm_emit_sprite(dir, 0, type == 4 ? 57 : 58, 0);
        if (type == 4) {
            // Sets the shared first frame back to its small size, since an earlier ring has grown
            // it.
            wm_sprite_frame &f = wm_sprite_frames[WM_SPRITE_KIND_FIRST[57]];
            f.half_width = f.half_height = 11;
        }
        break;
    case 6: {
        velocity(0, 50, 0);
        wm_emitter.angle = 0;
        wm_emit_sprite(0, 0, 7, 0);
        wm_sprite_frame &f = wm_sprite_frames[WM_SPRITE_KIND_FIRST[7]];
        f.half_width = f.half_height = 16;
        break;
    }
    case 20:
    case 21:
    case 22:
    case 23:
        offset(0, wm_camera.mode == 0 ? 600 : 300, -200);
        if (type == 23) velocity(0, 50, 0);
        wm_emit_sprite(dir, 0, type, 0);
        break;
    default:
        break;
    }
}

// The take-off effect of a boarded model 3.
void wm_emit_puff(const wm_actor *a) {
    if (!a) return;
    // Unlike preset 6, this starts at the actor's current position.
    wm_emitter = {};
    wm_emitter.x = a->x;
    wm_emitter.y = a->y;
    wm_emitter.z = a->z;
    velocity(0, 50, 0);
    wm_emit_sprite(0, 0, 7, 0);
    wm_sprite_frame &f = wm_sprite_frames[WM_SPRITE_KIND_FIRST[7]];
    f.half_width = f.half_height = 16;
}

void wm_sprites_frame(void) {
    // Slots that ended in the last update become free only now, before this update's draw.
    while (finished_list >= 0) {
        const int32_t i = finished_list;
        finished_list = wm_sprites[i].next;
        wm_sprites[i].next = free_list;
        free_list = i;
    }
    drawn = 0;
    // Drawing before animating shows a new sprite once at the exact place it was emitted.
    for (int32_t i = active_list; i >= 0; i = wm_sprites[i].next)
        draw(wm_sprites[i]);
    // Holding the address of the link lets the head be removed like any other. After a removal the
    // link already names the next sprite, so it must not advance.
    int32_t *link = &active_list;
    while (*link >= 0) {
        const int32_t i = *link;
        wm_sprite &s = wm_sprites[i];
        if (animate(s)) {
            link = &s.next;
        } else {
            *link = s.next;
            s.next = finished_list;
            finished_list = i;
        }
    }
    updates++;
    for (wm_emitter_timer &t : wm_emitter_timers) {
        if (!t.on || t.period == 0) continue;
        // With period 3 the countdown goes 3, 2, 1 and fires on the third update; period 1 fires
        // each time.
        if (t.countdown-- > 1) continue;
        wm_actor *a = wm_actor_of_model(t.model);
        if (!a) {
            t.on = 0;
            continue;
        }
        // The actor stays the scripts' current one after the loop.
        wm_scripts.current = a;
        t.countdown = t.period;
        wm_emit_preset(a, t.type);
    }
}

// Counts for the checks and the benchmarks; the frame does not read them.
int32_t wm_sprites_active(void) {
    int32_t n = 0;
    // The bound ends the count at 33 should the list ever form a loop.
    for (int32_t i = active_list; i >= 0 && n <= WM_SPRITES; i = wm_sprites[i].next)
        n++;
    return n;
}

uint32_t wm_sprite_updates(void) {
    return updates;
}

// Counts the quads that passed every test in draw during the last frame; 0 when there were none.
int32_t wm_sprites_drawn(void) {
    return drawn;
}
