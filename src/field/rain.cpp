// Field rain, the gateway arrows and the field's sound hooks. Arrows and rain are
// projected through the field camera with the console-style geometry layer; their quads
// go to the marker batch and the rain batch for the frame drawing to submit.
#include "field/rain.h"

#include <cstdio>
#include <cstring>

#include "bytes/bytes.h"
#include "field/event.h"
#include "field/event_sound.h"
#include "field/fade.h"
#include "field/field_camera.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "field/field_random.h"
#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/psx.h"
#include "host/host_device.h"
#include "main/fmovie.h"
#include "menu/game_state.h"
#include "polygon/rsd.h"

// Created by marker_textures_load and destroyed by marker_textures_free. The quad records only
// borrow it, and they get the pointer again with each quad.
prim_batch *field_marker_batch;
int32_t field_marker_used;
arrow_quad_record arrow_quads[ARROW_QUADS];
// Advances once per update that shows arrows. It wraps at 65536, a multiple of the 16-step
// animation cycle, so the wrap causes no jump.
uint16_t arrow_frame_counter;

rain_drop rain_drops[RAIN_DROPS];
// Rises or falls by one per rain_update and stays within 0 to 255; a quarter of it is the number
// of drops that may start.
int32_t field_rain_intensity;
prim_batch *rain_batch;
// Set when a line is prepared and cleared by rain_reset; drawing and resetting are skipped while
// it is 0.
int32_t rain_has_lines;

int32_t *field_shared_record;

namespace {

// The marker mode: byte 30 of the fourth script bank. 1 shows the arrows while the
// controls are free, 2 always.
constexpr int32_t GS_MARKER_MODE = GS_SCRIPT_BANKS + 3 * SCRIPT_BANK_SIZE + 30;
// Bit 7 of byte 131 of the fifth script bank turns the rain on.
constexpr int32_t GS_RAIN_CONTROL = GS_SCRIPT_BANKS + 4 * SCRIPT_BANK_SIZE + 131;

constexpr uint32_t MARKER_TEXTURE_FLAG = 0x10;
constexpr uint32_t RAIN_COLOUR = 0x80404040u;
constexpr float RAIN_DEPTH = 0.01f;
constexpr int32_t CENTRE_PAN = 64;

int32_t g_shared_record[FIELD_SHARED_RECORD_WORDS];

// A projection through the field camera: the geometry offset is the display's origin
// while the overlay projects, and the screen centre again afterwards.
struct camera_projection {
    // Without a camera the matrix already loaded is used. The push and the pop in the destructor
    // must stay paired, so the object should live only as long as the projecting does.
    explicit camera_projection(const psx_matrix *camera) {
        psx_push_matrix();
        if (camera) {
            psx_set_rot_matrix(camera);
            psx_set_trans_matrix(camera);
        }
        psx_set_geom_offset(field_display.origin_x, field_display.origin_y);
    }
    ~camera_projection() {
        psx_pop_matrix();
        // The offset is not part of the matrix stack, so it is set again by hand.
        psx_set_geom_offset(field_display.screen_centre_x, field_display.screen_centre_y);
    }
    // A copy would pop the matrix a second time.
    camera_projection(const camera_projection &) = delete;
    camera_projection &operator=(const camera_projection &) = delete;
};

// The coordinates are narrowed to 16 bits for the geometry layer. Its depth and flag results are
// not used.
void project(int32_t x, int32_t y, int32_t z, int16_t *sx, int16_t *sy) {
    psx_svector v = {int16_t(x), int16_t(y), int16_t(z), 0};
    int16_t screen[2] = {0, 0};
    int32_t p = 0, flag = 0;
    psx_rot_trans_pers(&v, screen, &p, &flag);
    *sx = screen[0];
    *sy = screen[1];
}

// Places the arrow cell k at a projected point and queues it.
void place_arrow(int32_t k, int16_t sx, int16_t sy, int32_t palette) {
    const field_display_values &d = field_display;
    const float s = float(d.coordinate_scale);
    const float m = float(d.marker_edge);
    // The cell's left edge lies 7 console pixels left of the point and, after the two vertical
    // terms, its top lies 4 above. With scale 2, no scroll and centre 0, the point (100, 50) gives
    // 200 - 14 = 186 and 100 - 16 + 8 = 92.
    const float x0 = float(sx) * s - 7.0f * s + float(field_camera.screen_offset_x) * s +
                     float(d.marker_centre_x);
    const float y0 = float(sy) * s - 8.0f * s + float(field_camera.screen_offset_y) * s +
                     float(d.marker_centre_y) + 4.0f * s;
    arrow_quad_record &q = arrow_quads[k];
    q.batch = field_marker_batch;
    const float xs[4] = {x0, x0, x0 + m, x0 + m};
    const float ys[4] = {y0, y0 + m, y0, y0 + m};
    std::memcpy(q.x, xs, sizeof xs);
    std::memcpy(q.y, ys, sizeof ys);
    q.palette = palette;
    // The vertices are copied into the batch at once, so the next arrow in the same frame can
    // reuse this record.
    marker_quad(&q);
    field_marker_used = 1;
}

void rain_vertex(uint8_t *out, float x, float y) {
    host_d3d_tlvertex t{};
    // The vertex is read, changed and written back, so the fields not set here keep what the batch
    // already holds. The copies avoid relying on the alignment of a byte pointer.
    std::memcpy(&t, out, sizeof t);
    t.sx = x;
    t.sy = y;
    t.sz = RAIN_DEPTH;
    t.color = RAIN_COLOUR;
    std::memcpy(out, &t, sizeof t);
}

} // namespace

// --- the arrows --------------------------------------------------------------------------------

void marker_textures_load(app_record *app, render_setup *setup) {
    // Drops the earlier batch first, so loading again for another field does not leak it. If the
    // arguments are missing, no marker texture remains.
    marker_textures_free();
    if (!app || !setup) return;
    // The flag goes into a copy, so the caller's setup can be used again for other textures.
    render_setup s = *setup;
    s.flags |= MARKER_TEXTURE_FLAG;
    const char *name = field_display.cursor_texture ? field_display.cursor_texture : "hand.tim";
    const char *folder = field_data_path();
    char path[300];
    const size_t n = folder ? strlen(folder) : 0;
    // A separator is added only when the folder does not end in one; without a folder the bare
    // name is used.
    if (n && (folder[n - 1] == '/' || folder[n - 1] == '\\'))
        snprintf(path, sizeof path, "%s%s", folder, name);
    else if (n)
        snprintf(path, sizeof path, "%s\\%s", folder, name);
    else
        snprintf(path, sizeof path, "%s", name);
    field_marker_batch = prim_batch_create(1, PRIM_S2D, &s, path, app->prim_batch_pool);
    if (!field_marker_batch) debug_printf("Field marker texture %s could not be loaded\n", path);
    field_marker_used = 0;
}

void marker_textures_free(void) {
    if (field_marker_batch) prim_batch_destroy(field_marker_batch);
    // Set to null so that a second call has nothing to destroy.
    field_marker_batch = nullptr;
    field_marker_used = 0;
}

void arrows_setup(void) {
    // The arrow cells from texel 32 of the marker texture, 32 texels each; the last one
    // is not animated.
    constexpr float LEFT[ARROW_QUADS] = {0.125f, 0.25f, 0.375f, 0.5f, 0.625f};
    // Each right edge stops just short of the next cell's left edge, 0.246 against 0.25, which
    // keeps the neighbouring picture out of the quad.
    constexpr float RIGHT[ARROW_QUADS] = {0.246f, 0.3711f, 0.4961f, 0.6211f, 0.7461f};
    for (int32_t i = 0; i < ARROW_QUADS; i++) {
        arrow_quad_record &q = arrow_quads[i];
        // Clears the batch pointer too; place_arrow or draw_player_marker sets it before the
        // record is queued.
        q = {};
        const float us[4] = {LEFT[i], LEFT[i], RIGHT[i], RIGHT[i]};
        const float vs[4] = {0.0f, 0.969f, 0.0f, 0.969f};
        std::memcpy(q.u, us, sizeof us);
        std::memcpy(q.v, vs, sizeof vs);
        q.z = i == 0 ? 0.00002f : 0.00001f;
        q.palette = 9;
    }
}

int arrows_shown(void) {
    const uint8_t mode = gs_get_u8(GS_MARKER_MODE);
    // Compared with 2 exactly, so mode 3 shows no arrows, although player_marker_step accepts it
    // for the player marker.
    return (mode == 1 && field_request.control_lock == 0) || mode == 2;
}

void arrows_update(const psx_matrix *camera, const map_info *map) {
    if (!map || !arrows_shown()) return;
    {
        camera_projection projection(camera);
        // The picture changes every fourth update and uses cells 0 to 3: counter 9 gives 9 >> 2 =
        // 2. All arrows of a frame share the same cell.
        const int32_t k = (arrow_frame_counter >> 2) & 3;
        for (int32_t i = 0; i < MAP_GATEWAY_COUNT; i++) {
            if (map->arrow_flags[i] != 1) continue;
            const gateway &g = map->gateways[i];
            // The arrow stands at the middle of the gateway line: ends at 100 and 300 give 200.
            const int32_t x = (g.end1[0] + g.end2[0]) / 2;
            const int32_t y = (g.end1[1] + g.end2[1]) / 2;
            const int32_t z = (g.end1[2] + g.end2[2]) / 2;
            // A middle at the map's origin is treated as a gateway without a place; the height
            // does not count in this test.
            if (x == 0 && y == 0) continue;
            int16_t sx, sy;
            project(x, y, z, &sx, &sy);
            place_arrow(k, sx, sy, 9);
        }
        for (const arrow_point &p : map->arrows) {
            if (p.kind == 0) continue;
            int16_t sx, sy;
            project(p.x, p.y, p.z, &sx, &sy);
            // Kind 2 picks palette 4; the other kinds in use share palette 9 with the gateway
            // arrows.
            place_arrow(k, sx, sy, p.kind == 2 ? 4 : 9);
        }
    }
    arrow_frame_counter = uint16_t(arrow_frame_counter + 1);
}

void marker_quad(const arrow_quad_record *record) {
    if (!record) return;
    prim_batch *batch = record->batch;
    // Without room or a vertex buffer the quad is dropped and the batch stays as it was.
    if (!prim_batch_begin(1, batch) || !batch->vertex_cursor) return;
    auto *out = static_cast<uint8_t *>(batch->vertex_cursor);
    for (int32_t i = 0; i < 4; i++) {
        const host_d3d_tlvertex t = {record->x[i], record->y[i], record->z,    1.0f,
                                     0xFFFFFFFFu,  0xFF000000u,  record->u[i], record->v[i]};
        std::memcpy(out + size_t(i) * sizeof t, &t, sizeof t);
    }
    // The palette is stored for this quad's page and for the batch as a whole. It must be written
    // before the advance below, which moves on to the next quad.
    if (batch->page_cursor) *batch->page_cursor = uint8_t(record->palette);
    batch->single_page = uint8_t(record->palette);
    prim_batch_advance_page(batch);
}

// --- rain ------------------------------------------------------------------------------------

prim_batch *rain_init(app_record *app, render_setup *setup) {
    for (int32_t i = 0; i < RAIN_DROPS; i++) {
        rain_drops[i] = {};
        // The different counters make the drops read different random entries, and the spread
        // countdowns keep them from all restarting in the same frame.
        rain_drops[i].counter = int16_t(4 * i);
        rain_drops[i].countdown = int16_t(i % 8);
    }
    rain_has_lines = 0;
    // Releases the batch of an earlier field before its pointer is overwritten.
    rain_free();
    render_setup s;
    if (setup)
        s = *setup;
    else
        render_setup_init(&s);
    render_setup_set_mode(0, &s);
    rain_batch = prim_batch_create(1, PRIM_SF2D, &s, nullptr, app ? app->prim_batch_pool : nullptr);
    return rain_batch;
}

void rain_free(void) {
    if (rain_batch) prim_batch_destroy(rain_batch);
    rain_batch = nullptr;
}

// Moves the intensity one step, then advances each drop. A running drop finishes its fall even
// when the rain weakens, since the intensity is looked at only when the countdown reaches 0.
void rain_update(void) {
    if (gs_get_u8(GS_RAIN_CONTROL) & 0x80) {
        if (field_rain_intensity < 255) field_rain_intensity++;
    } else if (field_rain_intensity > 0) {
        field_rain_intensity--;
    }
    const uint16_t player = field_request.player_actor;
    // An invalid player index falls back to actor 0, so the rain still has a centre.
    const field_actor_state &a = field_actors[player < FIELD_ACTOR_COUNT ? player : 0];
    const int32_t px = a.x >> 12, py = a.y >> 12, pz = a.z >> 12;
    for (int32_t i = 0; i < RAIN_DROPS; i++) {
        rain_drop &d = rain_drops[i];
        if (d.countdown == 0) {
            // Only the first quarter of the intensity's value may start: 40 allows drops 0 to 9,
            // and the full 255 allows 63.
            if (i < field_rain_intensity / 4) {
                d.active = 1;
                d.counter = int16_t(d.counter + 1);
                // A drop is placed for seven updates, with countdown values 7 down to 1, before it
                // starts again somewhere else.
                d.countdown = 7;
                // A random entry of 128 gives 128 * 12 - 1536 = 0, right at the player. The y line
                // uses three times the counter, so the two coordinates normally come from
                // different entries.
                d.x1 = int16_t(px + field_random_table[d.counter & 255] * 12 - 1536);
                d.y1 = int16_t(py + field_random_table[(d.counter * 3) & 255] * 12 - 1536);
                d.x0 = d.x1;
                d.y0 = d.y1;
                // Position and height are fixed at the start, so a drop does not follow a player
                // who walks on.
                d.base_z = int16_t(pz - 768);
            } else {
                // The decrement below turns this into 0 at once, so an idle drop asks again on the
                // next update.
                d.countdown = 1;
                d.active = 0;
            }
        }
        // The lower end falls 128 units per update: from base_z + 896 at countdown 7 to base_z +
        // 128 at 1. The upper end stays 256 above it.
        d.z1 = int16_t(d.base_z + ((d.countdown & 7) << 7));
        d.z0 = int16_t(d.z1 + 256);
        d.countdown = int16_t(d.countdown - 1);
    }
}

void rain_add_lines(const psx_matrix *camera) {
    const field_display_values &d = field_display;
    const float s = float(d.coordinate_scale);
    const float scroll_x = float(field_camera.screen_offset_x) * s;
    const float scroll_y = float(field_camera.screen_offset_y) * s;
    // The line sits 8 pixels of the console's screen below its point, one pixel wide.
    const float down = 8.0f * s, width = s;
    camera_projection projection(camera);
    for (const rain_drop &drop : rain_drops) {
        // Idle drops have z values too, since rain_update sets them for each drop, but they must
        // not be drawn.
        if (!drop.active) continue;
        int16_t tx, ty, bx, by;
        project(drop.x0, drop.y0, drop.z0, &tx, &ty);
        project(drop.x1, drop.y1, drop.z1, &bx, &by);
        const float x0 = float(d.screen_centre_x) + s * float(tx) + scroll_x - float(d.origin_x);
        const float y0 = float(d.screen_centre_y) + s * float(ty) + scroll_y - float(d.origin_y);
        const float x1 = float(d.screen_centre_x) + s * float(bx) + scroll_x - float(d.origin_x);
        const float y1 = float(d.screen_centre_y) + s * float(by) + scroll_y - float(d.origin_y);
        rain_has_lines = 1;
        if (!prim_batch_begin(1, rain_batch) || !rain_batch->vertex_cursor) continue;
        auto *out = static_cast<uint8_t *>(rain_batch->vertex_cursor);
        rain_vertex(out, x0, y0 + down);
        // The vertices are 32 bytes apart, the size of the transformed vertex. Upper and lower
        // ends alternate, the left pair before the right, which gives the line its width.
        rain_vertex(out + 32, x1, y1 + down);
        rain_vertex(out + 64, x0 + width, y0 + down);
        rain_vertex(out + 96, x1 + width, y1 + down);
        // Only after the four vertices are written, because it moves the cursor they are placed
        // at.
        prim_batch_advance(rain_batch);
    }
}

void rain_draw(app_record *app) {
    if (rain_has_lines) prim_batch_flush(rain_batch, app);
}

// Must follow rain_draw within a frame: it discards the queued lines and clears the flag that
// rain_draw tests.
void rain_reset(void) {
    if (!rain_has_lines) return;
    rain_has_lines = 0;
    prim_batch_reset(rain_batch);
    prim_batch_clear_instances(rain_batch);
}

// --- sound hooks and shared records ----------------------------------------------------------

void field_sound_effect(int32_t sound_id) {
    event_sound_command(SOUND_PLAY_MULTI1, CENTRE_PAN, sound_id, 0, 0, 0);
}

void field_music_stop(void) {
    // While the lock is set the running music is left to play on.
    if (event_vars.music_lock) return;
    event_sound_command(SOUND_MUSIC_STOP, 0, 0, 0, 0, 0);
}

void field_sound_record_setup(void) {
    // Stores a pointer, so the fade code sees later changes to the sound block without another
    // call.
    field_fade.sound_record = &event_sound_block;
}

void field_shared_record_setup(void) {
    field_shared_record = g_shared_record;
}

// Guesses the next map from the nearest gateway in use and requests its preparation through
// prepare_map and prepare_state.
void field_pick_next_map(const field_actor_state *actor, const map_info *map) {
    if (!actor || !map) return;
    const int64_t x = actor->x >> 12, y = actor->y >> 12;
    int32_t candidate = -1;
    int64_t best = 0;
    for (const gateway &g : map->gateways) {
        if (g.dest_map == GATEWAY_UNUSED) continue;
        // Measured to the first end of the gateway line only. 64-bit values keep the squares from
        // overflowing, and comparing squares needs no root.
        const int64_t dx = g.end1[0] - x, dy = g.end1[1] - y;
        const int64_t distance = dx * dx + dy * dy;
        // The strict comparison lets the earlier gateway win when two are equally near.
        if (candidate < 0 || distance < best) {
            candidate = g.dest_map;
            best = distance;
        }
    }
    // In these cases the prepared state is dropped even if the nearest map has not changed; the
    // next test may then return with the state at 0.
    if (field_request.reason == REASON_BATTLE || field_request.reason == REASON_MOVIE_SET ||
        field_movie_playing())
        event_vars.prepare_state = 0;
    // While the nearest map stays the same, a preparation under way is not started again.
    if (candidate < 0 || uint16_t(candidate) == event_vars.prepare_map) return;
    event_vars.prepare_state = 0;
    // Maps numbered 256 or higher are not prepared; the state stays 0 and prepare_map keeps its
    // former number.
    if (candidate < 256) {
        event_vars.prepare_map = uint16_t(candidate);
        event_vars.prepare_state = 1;
    }
}

void field_clear_next_map_state(void) {
    event_vars.prepare_state = 0;
}
