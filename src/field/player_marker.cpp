// The player marker, the field's debug overlay, the per-frame batch resets, the unused
// option-file start-up and the thin file operations of the field's loaders and dumps.
#include <cstdio>
#include <cstring>

#include "field/background.h"
#include "field/event.h"
#include "field/field_camera.h"
#include "field/field_file.h"
#include "field/field_models.h"
#include "field/field_module.h"
#include "field/rain.h"
#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_stat.h"
#include "graphics/instance.h"
#include "menu/game_state.h"

// The screen point of the last marker drawn, cut to 16 bits. It keeps its value on frames without
// a marker.
int16_t marker_screen_x = 0x7FFF, marker_screen_y = 0x7FFF;
// Flips between 0 and 1 with each marker drawn, so a change shows that a draw took place; the
// value alone does not.
uint8_t marker_drawn_flag;
int32_t field_overlay_on;
int32_t field_encounter_skip_on;

namespace {

// The marker mode: byte 30 of the fourth script bank. 0 off, 1 shown while the player
// has control, 2 or 3 always.
constexpr int32_t GS_MARKER_MODE = 3774;
constexpr uint32_t MARKER_TOGGLE = 0x100;

} // namespace

// --- the player marker --------------------------------------------------------------------------

void init_player_marker(render_setup *setup, app_record *app) {
    marker_screen_x = 0x7FFF;
    marker_screen_y = 0x7FFF;
    marker_drawn_flag = 0;
    // Also replaces the batch that the gateway arrows use, since marker and arrows share one
    // texture and one batch.
    marker_textures_load(app, setup);
}

void free_player_marker(void) {
    marker_textures_free();
}

void toggle_player_marker(void) {
    // Flipping bit 0 turns 0 into 1 and back. Modes 2 and 3 swap with each other, so a marker that
    // is shown regardless of control stays on.
    if (field_request.pad_window[PAD_PRESSED] & MARKER_TOGGLE)
        gs_set_u8(GS_MARKER_MODE, uint8_t(gs_get_u8(GS_MARKER_MODE) ^ 1));
}

void player_marker_step(void) {
    // Runs before the mode is read, so a press takes effect in the same frame.
    toggle_player_marker();
    uint8_t mode = gs_get_u8(GS_MARKER_MODE);
    if ((mode == 1 && field_request.control_lock == 0) || (mode & 2)) draw_player_marker();
}

// Places the quad beside the point and turns it over near the screen's limits. Past the right
// limit it lies to the left of the point with u swapped; above the upper limit it lies below with
// v swapped. With an edge of 32, x = 100 spans 100 to 132 normally and 68 to 100 when turned.
player_marker_quad player_marker_geometry(int32_t x, int32_t y) {
    const field_display_values &d = field_display;
    player_marker_quad q;
    if (x > d.marker_limit_x) {
        q.x0 = float(x - d.marker_edge), q.x1 = float(x);
        q.u0 = 0.125f, q.u1 = 0.0f;
    } else {
        q.x0 = float(x), q.x1 = float(x + d.marker_edge);
        q.u0 = 0.0f, q.u1 = 0.125f;
    }
    if (y < d.marker_limit_y) {
        q.y0 = float(y + d.marker_size), q.y1 = float(y + d.marker_size + d.marker_edge);
        q.v0 = d.marker_v_scale, q.v1 = 0.0f;
    } else {
        q.y0 = float(y - d.marker_edge + d.marker_size), q.y1 = float(y + d.marker_size);
        q.v0 = 0.0f, q.v1 = d.marker_v_scale;
    }
    return q;
}

void draw_player_marker(void) {
    if (event_vars.marker_hidden) return;
    // The event code may supply its own actor array; the field's array is used when it has not.
    const field_actor_state *actors = event_vars.actors ? event_vars.actors : field_actors;
    uint16_t p = field_request.player_actor;
    if (p >= FIELD_ACTOR_COUNT) return;
    const field_actor_state &a = actors[p];
    // Actor positions carry 12 fraction bits, so the shift gives whole map units: 40960 becomes
    // 10. The quarter of the map scale is added on z alone and raises the point above the actor's
    // origin.
    int16_t point[3] = {int16_t((a.x >> 12) + a.offset_x), int16_t((a.y >> 12) + a.offset_y),
                        int16_t((a.z >> 12) + a.offset_z + field_request.map_scale / 4)};
    int32_t sx = 0, sy = 0;
    project_point(point, &sx, &sy);
    const field_display_values &d = field_display;
    // The projected point and the scroll are in unscaled screen units, so both are multiplied
    // before the display's own marker centre is added.
    int32_t x = d.marker_centre_x + d.coordinate_scale * (sx + field_camera.screen_offset_x);
    int32_t y = d.marker_centre_y + d.coordinate_scale * (sy + field_camera.screen_offset_y);
    marker_screen_x = int16_t(x);
    marker_screen_y = int16_t(y);
    player_marker_quad q = player_marker_geometry(x, y);
    marker_drawn_flag ^= 1;
    // The arrows leave the last quad record to the marker.
    arrow_quad_record &r = arrow_quads[ARROW_QUADS - 1];
    // Position, texture corners and depth are all written anew for each draw, so nothing left in
    // the record from arrows_setup matters except its palette.
    r.batch = field_marker_batch;
    // The corners run left top, left bottom, right top, right bottom. The four arrays must keep
    // the same order, or the picture no longer matches the quad.
    const float xs[4] = {q.x0, q.x0, q.x1, q.x1}, ys[4] = {q.y0, q.y1, q.y0, q.y1};
    const float us[4] = {q.u0, q.u0, q.u1, q.u1}, vs[4] = {q.v0, q.v1, q.v0, q.v1};
    for (int i = 0; i < 4; i++) {
        r.x[i] = xs[i];
        r.y[i] = ys[i];
        r.u[i] = us[i];
        r.v[i] = vs[i];
    }
    r.z = 0.00001f;
    marker_quad(&r);
    // Tells reset_field_batches that the shared batch holds quads to clear.
    field_marker_used = 1;
}

// --- frame resets and the overlay -------------------------------------------------------------

void reset_field_batches(void) {
    app_record *app = app_get();
    bg_pages_reset();
    // An unused batch is left alone, and the flag is cleared even if the batch has been freed in
    // the meantime.
    if (field_marker_used) {
        if (field_marker_batch) {
            prim_batch_reset(field_marker_batch);
            prim_batch_clear_instances(field_marker_batch);
        }
        field_marker_used = 0;
    }
    if (app) {
        instance_pool_reset(app);
        app_prim_batch_pool_reset(app);
    }
}

void draw_debug_text(int32_t x, int32_t y, const char *text, void *device_context) {
    // Yellow on blue on a window; without one the line goes to the debug output.
    debug_printf("[%d,%d] %s\n", int(x), int(y), text ? text : "");
}

// Prints the lines that are switched on, then clears the statistics.
void field_debug_overlay(app_record *app) {
    if (!app) return;
    const int32_t ox = field_display.origin_x, oy = field_display.origin_y;
    char line[128];
    if (field_overlay_on) {
        draw_debug_text(ox, oy + 185,
                        field_request.control_lock == 1 ? "User Control Off" : "User Control On",
                        nullptr);
        snprintf(line, sizeof line, "FPS: %.2f", app->frames_per_second);
        draw_debug_text(ox, oy + 65, line, nullptr);
        draw_debug_text(ox + 120, oy + 65, event_file_name(), nullptr);
        snprintf(line, sizeof line, "Total Polygons: %d ", app->stats ? int(app->stats->prims) : 0);
        draw_debug_text(ox, oy + 25, line, nullptr);
    }
    if (field_encounter_skip_on) draw_debug_text(ox, oy + 145, "Skipping random battle", nullptr);
    // Cleared after the polygon count is printed and also with the overlay off, so the count
    // covers the time since the last call instead of adding up.
    if (app->stats) stats_reset(app->stats);
}

// A start-up path of its own that the shell does not take; kept as the record of the
// settings it chose.
void start_from_option_file(void) {
    debug_printf("start_from_option_file: not a start-up path of this program\n");
}

// --- file operations
// -------------------------------------------------------------------------------

FILE *field_fopen(const char *name, const char *mode) {
    if (!name || !mode) return nullptr;
    return fopen(name, mode);
}

void field_fclose(FILE *file) {
    if (file) fclose(file);
}

// A missing file gives a nonzero result, which callers see as a failed fseek.
int field_fseek(FILE *file, long offset, int origin) {
    return file ? fseek(file, offset, origin) : -1;
}

long field_ftell(FILE *file) {
    return file ? ftell(file) : -1;
}

// Seeks to the end to learn the size, then returns to the old position, so it can be called in the
// middle of reading.
long field_file_size(FILE *file) {
    if (!file) return 0;
    long at = ftell(file);
    fseek(file, 0, SEEK_END);
    long size = ftell(file);
    fseek(file, at, SEEK_SET);
    return size;
}

// Returns 1 only when all n bytes arrived. After a short read the output may already be partly
// overwritten. The item size of 1 makes fread count bytes, which the comparison needs.
int field_read_bytes(FILE *file, void *out, size_t n) {
    return file && out && fread(out, 1, n, file) == n;
}

int field_read_u8(FILE *file, uint8_t *out) {
    return field_read_bytes(file, out, 1);
}

// Builds the value low byte first whatever the host's byte order: 0x34 0x12 gives 0x1234. On
// failure the output keeps its old value.
int field_read_u16(FILE *file, uint16_t *out) {
    uint8_t b[2];
    if (!out || !field_read_bytes(file, b, 2)) return 0;
    *out = uint16_t(b[0] | b[1] << 8);
    return 1;
}

// Goes through a local buffer, so a short read leaves the output alone. Each byte is widened
// before its shift, because a top byte of 0x80 or more shifted by 24 as a plain int would not fit.
int field_read_u32(FILE *file, uint32_t *out) {
    uint8_t b[4];
    if (!out || !field_read_bytes(file, b, 4)) return 0;
    *out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return 1;
}

// Success means that all bytes were accepted by the stream; buffered data may still be waiting for
// fclose.
int field_write_bytes(FILE *file, const void *in, size_t n) {
    return file && in && fwrite(in, 1, n, file) == n;
}

int field_write_u8(FILE *file, uint8_t v) {
    return field_write_bytes(file, &v, 1);
}

// Splits the value by hand so that the file is low byte first on each host, matching
// field_read_u16.
int field_write_u16(FILE *file, uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return field_write_bytes(file, b, 2);
}

int field_write_u32(FILE *file, uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return field_write_bytes(file, b, 4);
}
