// The field camera. The map's 3-D camera never turns: what moves is the part of the
// pre-rendered picture that is shown. Each frame the followed point is projected through
// the camera and clamped to the map's limits, and the screen, background and plain
// offsets are derived from it with the shakes added.
#include "field/field_parts.h"

#include <algorithm>

#include "field/field_file.h"
#include "field/field_module.h"
#include "field/field_random.h"
#include "field/map_settings.h"
#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_mat.h"
#include "main/fmovie.h"
#include "movie/movie.h"

// camera_x and camera_y hold the camera point negated. Code that projects or clamps works on the
// plain point and changes the sign when it stores it.
field_camera_state field_camera;

namespace {

// Half the shown area: the camera's point stays this far inside the limits.
constexpr int32_t HALF_WIDTH = 160;
// Vertically the point keeps 128 from the top limit and 112 from the bottom one, 240 together. The
// limit line uses an even 120 on both sides.
constexpr int32_t LIMIT_BOTTOM_MARGIN = 112;
constexpr int32_t LIMIT_TOP_MARGIN = 128;
constexpr int32_t LINE_MARGIN = 120;
constexpr int32_t SCREEN_CENTRE_Y = 112;
// With the centre at 160, 120, the camera at 0 and no shake, the background offset comes out as
// 160, 112.
constexpr int32_t BG_CENTRE_X = 320;
constexpr int32_t BG_CENTRE_Y = 232;

// A request is written as SCROLL_SET, start_scroll_request moves it to running or straight to
// arrived, and run_scroll works only on a running one.
enum : uint8_t { SCROLL_SET = 0, SCROLL_RUNNING = 1, SCROLL_ARRIVED = 2 };

// The movie camera record in the camera section's layout, and the record the camera's
// offsets and projection distance come from: the map's section (null here) or, while a
// field movie drives the camera, the movie's.
constexpr uint32_t MOVIE_RECORD_BYTES = 4 * 10;
// The movie record is read through read_camera_section too, which fails on fewer bytes than a
// camera section has.
static_assert(MOVIE_RECORD_BYTES >= CAMERA_SECTION_BYTES);
uint8_t g_movie_record[MOVIE_RECORD_BYTES];
const uint8_t *g_camera_record;

// The camera record in use (a zero record without one).
camera_section current_section(void) {
    camera_section c{};
    // The movie's record goes before the map's section, so clearing g_camera_record is enough to
    // return to the map's values.
    if (g_camera_record)
        read_camera_section(g_camera_record, MOVIE_RECORD_BYTES, &c);
    else if (field_kept.camera)
        read_camera_section(field_kept.camera, CAMERA_SECTION_BYTES, &c);
    return c;
}

psx_matrix matrix_of(const camera_section &c) {
    psx_matrix m;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            m.m[row][column] = c.rotation[3 * row + column];
    for (int axis = 0; axis < 3; axis++)
        m.t[axis] = c.translation[axis];
    return m;
}

// A remainder that keeps the dividend's sign; a period of 0 leaves the value.
int32_t wrap(int32_t value, int32_t period) {
    return period ? value % period : value;
}

int32_t scroll_value(uint8_t mode, int32_t start, int32_t end, int32_t frames, int32_t step) {
    // Modes 2 and 5 go through field_lerp, 3 and 6 through field_ease. The other difference,
    // following an actor or going to a fixed target, is settled by the caller.
    return (mode == 2 || mode == 5) ? field_lerp(start, end, frames, step)
                                    : field_ease(start, end, frames, step);
}

// Both plains' offsets from a camera point (the negated camera position).
void layer_offsets(int32_t x, int32_t y) {
    const map_info &info = field_map_info;
    for (int layer = 0; layer < 2; layer++) {
        int32_t k = 2 * layer;
        // The factor is in 1/256 and plain_pos in 1/16: a point of 100 with factor 128 gives 50,
        // and a plain_pos of 80 adds 5, so the offset is 55. The arrays hold an x, y pair for each
        // layer.
        int32_t ox = int16_t((x * info.plain_factor[k]) >> 8) + (info.plain_pos[k] >> 4);
        int32_t oy = int16_t((y * info.plain_factor[k + 1]) >> 8) + (info.plain_pos[k + 1] >> 4);
        field_camera.layer_offset_x[layer] = int16_t(wrap(ox, info.plain_size[k]));
        field_camera.layer_offset_y[layer] = int16_t(wrap(oy, info.plain_size[k + 1]));
    }
}

void layer_draw_offsets(int32_t shake_x, int32_t shake_y) {
    field_camera_state &c = field_camera;
    for (int layer = 0; layer < 2; layer++) {
        // Needs layer_offset_x and layer_offset_y of this frame, so layer_offsets has to run
        // first. The shake is subtracted here, as in the background offsets, but added in the
        // screen offsets.
        c.layer_draw_x[layer] =
            int16_t(c.layer_offset_x[layer] - c.centre_x - shake_x + BG_CENTRE_X);
        c.layer_draw_y[layer] =
            int16_t(c.layer_offset_y[layer] - c.centre_y - shake_y + BG_CENTRE_Y);
    }
}

int32_t scripted_camera_y_offset(void) {
    return current_map_id < MAP_SETTINGS_COUNT ? map_settings_table[current_map_id].camera_y_offset
                                               : 0;
}

// The actor's position in world units with the camera height offset added to its z,
// through the camera, relative to the viewport origin.
void project_actor(const field_actor_state &actor, int32_t *x, int32_t *y) {
    // Actor positions have 12 fraction bits, so 4096 is one world unit.
    int16_t point[3] = {int16_t(actor.x >> 12), int16_t(actor.y >> 12),
                        int16_t((actor.z >> 12) + field_request.camera_height_offset)};
    // project_point adds the viewport origin to its result. Taking it off again gives a point that
    // can be compared with the map's limits.
    project_point(point, x, y);
    *x -= field_display.origin_x;
    *y -= field_display.origin_y;
}

void advance_plains(void) {
    map_info &info = field_map_info;
    const int16_t *speed = field_request.plain_scroll_speed;
    // Positions and speeds are in sixteenths, so the size is multiplied by 16 for the wrap. A
    // speed of 8 moves the plain half a unit each call.
    for (int k = 0; k < 4; k++)
        info.plain_pos[k] = int16_t(wrap(info.plain_pos[k] + speed[k], info.plain_size[k] * 16));
}

void camera_height_tween(void) {
    field_request_record &r = field_request;
    // Kinds 1 and 2 are running tweens; 3, set below, marks a finished one, which leaves the
    // height offset at its last value.
    if (r.camera_tween_kind != 1 && r.camera_tween_kind != 2) return;
    int32_t value = r.camera_tween_kind == 1
                        ? field_lerp(r.camera_tween_start, r.camera_tween_target,
                                     r.camera_tween_frames, r.camera_tween_step)
                        : field_ease(r.camera_tween_start, r.camera_tween_target,
                                     r.camera_tween_frames, r.camera_tween_step);
    r.camera_height_offset = int8_t(value);
    // The step is tested after its value was used, so the step equal to camera_tween_frames is
    // still applied before the tween ends.
    if (r.camera_tween_step >= r.camera_tween_frames)
        r.camera_tween_kind = 3;
    else
        r.camera_tween_step++;
}

} // namespace

int read_camera_section(const uint8_t *data, uint32_t size, camera_section *out) {
    byte_reader in(data, size);
    // Read into a local first, so the caller gets either a whole section or a zeroed one, never a
    // half-filled one.
    camera_section c;
    io_fields(in, c);
    if (!in.ok()) {
        debug_printf("CAMERA SECTION HAS %u BYTES, NEEDS %u\n", unsigned(size),
                     unsigned(CAMERA_SECTION_BYTES));
        *out = camera_section{};
        return 0;
    }
    *out = c;
    return 1;
}

void build_camera_matrices(void) {
    float_matrix identity;
    mat_identity(&identity);
    if (app_record *app = app_get()) mat_set_world(&identity, app);
    // The view matrix is a converted copy of field_camera_matrix, so this function has to run
    // again whenever that matrix changes.
    psx_matrix_to_float_tcol(&field_camera_matrix, &field_camera.view_matrix);
    float_matrix &axis = field_camera.axis_matrix;
    mat_identity(&axis);
    // A quarter turn about the x axis: y and z change places, one of them with its sign flipped.
    axis.m[1][1] = 0.0f;
    axis.m[1][2] = 1.0f;
    axis.m[2][1] = -1.0f;
    axis.m[2][2] = 0.0f;
}

void field_camera_fresh_start(void) {
    // Puts the camera back under the player's control with the centre of a 320x240 picture. The
    // scroll request and the movie state are not touched.
    field_camera.scripted = 0;
    field_camera.camera_x = 0;
    field_camera.camera_y = 0;
    field_camera.centre_x = 160;
    field_camera.centre_y = 120;
}

int32_t project_point(const int16_t point[3], int32_t *out_x, int32_t *out_y) {
    psx_svector v{};
    v.x = point[0];
    v.y = point[1];
    v.z = point[2];
    // The matrices and the geometry offset are shared state of the console layer, so they are
    // loaded on every call instead of being expected from an earlier one.
    psx_set_rot_matrix(&field_camera_matrix);
    psx_set_trans_matrix(&field_camera_matrix);
    // The display's viewport origin, not the viewport rectangle: the 640x448 layout's
    // rectangle starts 16 rows down, which the drawing adds itself.
    psx_set_geom_offset(field_display.origin_x, field_display.origin_y);
    int16_t screen[2] = {0, 0};
    int32_t p = 0, flag = 0;
    int32_t depth = psx_rot_trans_pers(&v, screen, &p, &flag);
    // Put back to the screen centre, because later projections use the same shared offset.
    psx_set_geom_offset(field_display.screen_centre_x, field_display.screen_centre_y);
    *out_x = screen[0];
    *out_y = screen[1];
    return depth;
}

int32_t project_followed_actor(int32_t *out_x, int32_t *out_y) {
    uint8_t actor = field_request.followed_actor;
    // Without a valid actor the outputs are not written. run_scroll depends on this and fills them
    // with the current point beforehand.
    if (actor >= FIELD_ACTOR_COUNT) return 0;
    project_actor(field_actors[actor], out_x, out_y);
    return 1;
}

void clamp_to_limits(const map_info *info, int32_t *x, int32_t *y) {
    *x = std::min(*x, info->limit_right - HALF_WIDTH);
    *x = std::max(*x, info->limit_left + HALF_WIDTH);
    *y = std::min(*y, info->limit_bottom - LIMIT_BOTTOM_MARGIN);
    *y = std::max(*y, info->limit_top + LIMIT_TOP_MARGIN);
}

void clamp_to_limit_line(const map_info *info, int32_t *x, int32_t *y) {
    // Finds the nearest point on a diagonal of the limit rectangle, drawn in by the margins: mode
    // 1 falls from top left to bottom right, mode 2 rises from bottom left to top right. Other
    // modes leave the point alone. The products below need 64 bits.
    int64_t ax, ay, bx, by;
    switch (info->limit_line_mode) {
    case 1:
        ax = info->limit_left + HALF_WIDTH, ay = info->limit_top + LINE_MARGIN;
        bx = info->limit_right - HALF_WIDTH, by = info->limit_bottom - LINE_MARGIN;
        break;
    case 2:
        ax = info->limit_left + HALF_WIDTH, ay = info->limit_bottom - LINE_MARGIN;
        bx = info->limit_right - HALF_WIDTH, by = info->limit_top + LINE_MARGIN;
        break;
    default:
        return;
    }
    int64_t dx = bx - ax, dy = by - ay;
    int64_t t = (*x - ax) * dx + (*y - ay) * dy;
    // The squared length is kept in units of 256, and the final shift by 8 makes up for it. For a
    // line from 0, 0 to 160, 0 and the point 80, 50: t is 12800, length 100, and 12800 * 160 / 100
    // >> 8 gives x = 80, with y = 0.
    int64_t length = (dx * dx + dy * dy) >> 8;
    // Happens when the ends are less than 16 apart, as a squared length below 256 shifts down to
    // 0. The divisions below would then divide by zero.
    if (length == 0) {
        // A line too short to measure: its start is the only place on it.
        *x = int32_t(ax);
        *y = int32_t(ay);
        return;
    }
    *x = int32_t(((t * dx) / length >> 8) + ax);
    *y = int32_t(((t * dy) / length >> 8) + ay);
}

void start_scroll_request(void) {
    field_request_record &r = field_request;
    field_camera_state &c = field_camera;
    // A request is taken up once: the modes handled below move the state on, so later calls leave
    // the running scroll alone.
    if (r.scroll_state != SCROLL_SET) return;
    switch (r.scroll_mode) {
    case 0:
        c.scripted = 0;
        // No lasting position: with scripted at 0, update_camera works the point out from the
        // player actor again.
        c.camera_x = c.camera_y = 0;
        r.scroll_state = SCROLL_ARRIVED;
        break;
    case 1:
        c.scripted = 1;
        r.scroll_state = SCROLL_RUNNING;
        break;
    case 2:
    case 3:
    case 5:
    case 6:
        c.scripted = 1;
        c.scroll_frames = r.scroll_frames;
        c.scroll_step = 0;
        // The scroll starts wherever the camera is now, so a new request in the middle of another
        // one causes no jump.
        c.scroll_start_x = c.camera_x;
        c.scroll_start_y = c.camera_y;
        // Modes 2 and 3 have no stored end, since run_scroll takes it from the followed actor on
        // each call.
        if (r.scroll_mode >= 5) {
            c.scroll_end_x = r.scroll_target_x;
            c.scroll_end_y = r.scroll_target_y;
        }
        r.scroll_state = SCROLL_RUNNING;
        break;
    case 4:
        c.scripted = 1;
        c.camera_x = r.scroll_target_x;
        c.camera_y = r.scroll_target_y;
        r.scroll_state = SCROLL_ARRIVED;
        break;
    default:
        break;
    }
}

void run_scroll(void) {
    field_request_record &r = field_request;
    field_camera_state &c = field_camera;
    if (r.scroll_state != SCROLL_RUNNING) return;
    uint8_t mode = r.scroll_mode;
    // The current point is the default, so a missing actor leaves the camera where it is in modes
    // 1 to 3.
    int32_t px = -c.camera_x, py = -c.camera_y;
    if (mode >= 1 && mode <= 3) {
        if (project_followed_actor(&px, &py)) clamp_to_limits(&field_map_info, &px, &py);
    }
    switch (mode) {
    case 1:
        // Mode 1 has no end: the state stays running and the camera keeps to the actor until
        // another request comes.
        c.camera_x = int16_t(-px);
        c.camera_y = int16_t(-py);
        return;
    case 2:
    case 3:
    case 5:
    case 6: {
        // With no frames the scroll counts as arrived at once and the camera does not move.
        if (c.scroll_frames == 0) {
            r.scroll_state = SCROLL_ARRIVED;
            return;
        }
        // Following modes aim at where the actor is now, so the end moves along with it. Stored
        // ends are already in the negated form of camera_x and need no change of sign.
        int32_t end_x = mode <= 3 ? -px : c.scroll_end_x;
        int32_t end_y = mode <= 3 ? -py : c.scroll_end_y;
        c.camera_x =
            int16_t(scroll_value(mode, c.scroll_start_x, end_x, c.scroll_frames, c.scroll_step));
        c.camera_y =
            int16_t(scroll_value(mode, c.scroll_start_y, end_y, c.scroll_frames, c.scroll_step));
        // Steps run from 0 up to and including scroll_frames, so a scroll of 4 frames takes five
        // calls and arrives on the fifth.
        if (c.scroll_step >= c.scroll_frames)
            r.scroll_state = SCROLL_ARRIVED;
        else
            c.scroll_step++;
        return;
    }
    default:
        return;
    }
}

void update_shake(field_shake_axis *axis) {
    field_shake_axis &s = *axis;
    auto swing = [&]() {
        // The product is cut to 16 bits before the division, which rounds towards zero: a table
        // value of 200 with amplitude 10 gives 2000 / 256 = 7.
        return int32_t(int16_t(field_random_table[s.table_index] * s.amplitude)) / 256;
    };
    if (s.on == 1) {
        // The first swing starts from rest. This call only sets it up, and the value begins to
        // change on the next one.
        if (s.state == 0) {
            s.counter = 0;
            s.swing_start = 0;
            s.swing_end = int16_t(swing());
            s.table_index++;
            s.state = 1;
            return;
        }
        if (s.counter > s.speed) {
            s.counter = 0;
            s.swing_start = s.swing_end;
            // Each swing starts where the last one ended and takes its new end with the opposite
            // sign, so the picture goes back and forth.
            s.swing_end = int16_t(s.swing_start < 0 ? swing() : -swing());
            s.table_index++;
            return;
        }
    } else if (s.state == 1) {
        // Switched off in the middle of a swing, the shake finishes that swing and then makes a
        // last one back to 0, so it does not stop with a jerk.
        if (s.counter > s.speed) {
            s.counter = 0;
            s.swing_start = s.swing_end;
            s.swing_end = 0;
            s.table_index++;
            s.state = 0;
            return;
        }
    } else if (s.counter >= s.speed) {
        // Past the end as well as at it: a swing shortened by the script still stops.
        s.value = 0;
        return;
    }
    // Reached by every swing still under way, including the last one back to rest.
    s.counter++;
    s.value = int8_t(field_ease(s.swing_start, s.swing_end, s.speed, s.counter));
}

void update_camera(void) {
    field_request_record &r = field_request;
    field_camera_state &c = field_camera;
    const camera_section section = current_section();
    advance_plains();
    // The projection distance has to be set before project_actor is called below, and it comes
    // from the movie's record while one is in use.
    psx_set_geom_screen(section.distance);
    int32_t shake_x = r.shake[0].value, shake_y = r.shake[1].value;

    // While a movie plays at normal speed, only the screen offsets are set, without the shake. The
    // background and plain draw offsets keep their last values.
    if (!movie_is_stopped() && r.speed_up == 0) {
        // With the movie's camera off, the screen stays at the field camera's own position;
        // otherwise the offsets of the record in use place it.
        if (r.movie_camera_off == 1) {
            c.screen_offset_x = c.camera_x + c.centre_x - HALF_WIDTH;
            c.screen_offset_y = c.camera_y + c.centre_y - SCREEN_CENTRE_Y;
        } else {
            c.screen_offset_x = c.centre_x - section.offset_x - HALF_WIDTH;
            c.screen_offset_y = section.offset_y + c.centre_y - SCREEN_CENTRE_Y;
        }
        return;
    }

    if (c.scripted == 1) {
        layer_offsets(-c.camera_x, -c.camera_y);
        // Screen and background offsets take the camera with opposite signs: camera_x = -200 with
        // the centre at 160, no shake and a section offset of 0 gives a screen offset of -200 and
        // a background offset of 360.
        c.screen_offset_x = c.centre_x + c.camera_x + shake_x - section.offset_x - HALF_WIDTH;
        c.screen_offset_y = section.offset_y + c.centre_y + c.camera_y + shake_y - SCREEN_CENTRE_Y;
        c.bg_offset_x = int16_t(BG_CENTRE_X - c.centre_x - c.camera_x - shake_x);
        c.bg_offset_y =
            int16_t(BG_CENTRE_Y - c.centre_y - c.camera_y - shake_y + scripted_camera_y_offset());
    } else {
        // Comes before project_actor, which adds the height offset to the actor's z, so the new
        // height counts in this frame.
        camera_height_tween();
        int32_t px = -c.camera_x, py = -c.camera_y;
        if (r.player_actor < FIELD_ACTOR_COUNT) {
            project_actor(field_actors[r.player_actor], &px, &py);
            clamp_to_limits(&field_map_info, &px, &py);
            // The point is first brought inside the rectangle and then moved onto the limit line,
            // if the map has one.
            clamp_to_limit_line(&field_map_info, &px, &py);
        }
        c.camera_x = int16_t(-px);
        c.camera_y = int16_t(-py);
        layer_offsets(px, py);
        c.screen_offset_x = c.centre_x + shake_x - px - HALF_WIDTH;
        c.screen_offset_y = c.centre_y + shake_y - py - SCREEN_CENTRE_Y;
        c.bg_offset_x = int16_t(px - c.centre_x + BG_CENTRE_X - shake_x);
        c.bg_offset_y = int16_t(py - c.centre_y - shake_y + BG_CENTRE_Y);
    }
    // Both ways above have refreshed the layer offsets by now, which this turns into draw
    // positions.
    layer_draw_offsets(shake_x, shake_y);
}

void field_feed_movie_camera(void) {
    field_camera_state &c = field_camera;
    if (!movie_is_stopped() && field_request.movie_camera_off != 1) {
        // Notes that a movie has been playing, so the first call after it ends knows to put the
        // map's camera back.
        c.movie_state[0] = 1;
        const movie_camera_record *record = update_movie_camera();
        // A movie without a camera track has no record of its own: the map's camera stays.
        if (get_movie_camera_frame() == 0) return;
        // The words are laid out as little-endian bytes so that the movie's record can be read by
        // the same function as the map's section.
        for (int i = 0; i < 10; i++)
            put_le32(g_movie_record + 4 * i, record->word[i]);
        camera_section movie{};
        read_camera_section(g_movie_record, MOVIE_RECORD_BYTES, &movie);
        // Overwrites the map's matrix. The copy in field_camera_matrix_saved is what brings it
        // back after the movie.
        field_camera_matrix = matrix_of(movie);
        build_camera_matrices();
        c.movie_state[1] = 1;
        // From here on update_camera takes its distance and offsets from the movie's record.
        g_camera_record = g_movie_record;
        return;
    }
    // Runs once after a movie: clearing the flag keeps later calls from restoring the matrix
    // again.
    if (c.movie_state[0]) {
        c.movie_state[0] = 0;
        field_camera_matrix = field_camera_matrix_saved;
        build_camera_matrices();
        g_camera_record = nullptr;
    }
    c.movie_state[1] = 0;
}

void field_movie_camera_reset(void) {
    // Forgets the movie without restoring field_camera_matrix. With the flag cleared,
    // field_feed_movie_camera will not restore it either.
    field_camera.movie_state[0] = field_camera.movie_state[1] = 0;
    g_camera_record = nullptr;
}
