// Ground quads, shadows, fog strength, draw modes and tints of the world map's models.
#include "wm/draw/wm_pose.h"

#include <cmath>
#include <cstring>

#include "dbg/dbg.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/psx.h"
#include "graphics/vertex_op.h"
#include "polygon/anm.h"
#include "polygon/anm_pose.h"
#include "wm/draw/wm_models.h"
#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_sky.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_sound.h"
#include "wm/terrain/wm_block.h"

// Places the world map's models, shadows and ground quads in the current view and draws them. For
// a model, wm_pose_model turns its rotation and position into view axes and picks its draw mode
// and fade, then wm_draw_posed_model hands that stored pose to the skeleton renderer. A shadow
// goes from wm_shadow_of through wm_set_quad_texture to wm_draw_ground_quad, which projects four
// corners and fills a batch. Both paths read wm_current_view, so the camera must be set before
// either. The tint table serves wm_tinted and wm_tint_skeleton.
const wm_tint WM_TINT_TABLE[WM_TINTS] = {{50, 50, -30, 0},   {-30, 50, -30, 0}, {-30, 50, 50, 0},
                                         {-80, -80, -80, 0}, {69, 17, -147, 0}, {0, -255, -255, 0},
                                         {-17, -15, 10, 0}};

// Corners run left top, right top, left bottom, right bottom, the same order wm_draw_ground_quad
// gives its screen corners. Coordinates are cut to a byte, so u + w and v + h must stay within
// 255. Colour and palette are reset as well, so a caller's own colour has to be set afterwards.
void wm_set_quad_texture(wm_ground_quad *q, int32_t u, int32_t v, int32_t w, int32_t h) {
    if (!q) return;
    const int32_t us[4] = {u, u + w, u, u + w}, vs[4] = {v, v, v + h, v + h};
    for (int i = 0; i < 4; i++) {
        q->u[i] = uint8_t(us[i]);
        q->v[i] = uint8_t(vs[i]);
    }
    q->colour = 0x80404040u;
    q->palette = 0;
}

// Turns the corners about the quad's centre, projects each and sends them as one quad. A refusal
// can come after some corners are written, so sx and sy hold a whole quad only after a result of
// 1.
int wm_draw_ground_quad(int32_t a, int32_t b, int32_t y, int32_t angle, wm_ground_quad *q,
                        int32_t dy) {
    if (!q) return 0;
    // 4096 units make a full turn; the mask folds negative and larger angles into 0 to 4095.
    const double r = double(angle & 4095) * (2.0 * M_PI / 4096.0);
    const float c = float(std::cos(r)), s = float(std::sin(r));
    const float cx[4] = {float(-a), float(a), float(-a), float(a)};
    const float cz[4] = {float(-b), float(-b), float(b), float(b)};
    const wm_view &v = wm_current_view;
    float depth[4];
    float nearest = 1e30f;
    for (int i = 0; i < 4; i++) {
        float p[3];
        // At angle 1024 c is 0 and s is 1, so the offset (0, b) becomes (b, 0): +z turns toward
        // +x.
        wm_to_view(float(q->x) + cx[i] * c + cz[i] * s, float(y),
                   float(q->z) - cx[i] * s + cz[i] * c, p);
        depth[i] = p[2];
        // Must come before the projection, which divides by this depth.
        if (p[2] <= 0.0f) return 0;
        q->sx[i] = v.centre_x + v.distance * p[0] / p[2];
        q->sy[i] = v.centre_y - v.distance * p[1] / p[2] + float(dy);
        if (p[2] < nearest) nearest = p[2];
    }
    if (nearest > 65535.0f) return 0;
    prim_batch *batch = q->batch;
    // Without a batch the screen corners are still filled in and the call counts as a success.
    if (!batch) return 1;
    const uint32_t colour = wm_vertex_colour(q->colour, 0xFF);
    // The corners share the nearest one's depth for the depth test, but each keeps its own 1 /
    // depth so that the texture follows the perspective.
    host_d3d_tlvertex out[4];
    for (int i = 0; i < 4; i++)
        out[i] = {q->sx[i],
                  q->sy[i],
                  wm_depth_z(nearest),
                  1.0f / depth[i],
                  colour,
                  0xFF000000u,
                  float(q->u[i]) * batch->u_scale,
                  float(q->v[i]) * batch->v_scale};
    wm_put_quad(batch, out, q->palette);
    return 1;
}

// At height 1280 the darkness is 32 - 5 = 27 and s is 100 - 20 = 80, giving half sizes of 160 by
// 480 for model 3, 120 by 120 for model 4 and 80 by 80 by default. s falls to 0 at 6400 while the
// darkness is still 7, so a caller has to test the size as well as the darkness.
wm_shadow_size wm_shadow_of(int32_t model, int32_t h) {
    wm_shadow_size out;
    out.darkness = h < 8448 ? 32 - (h >> 8) : 0;
    const int32_t s = 100 - (h >> 6);
    switch (model) {
    case 3:
        out.half_width = 2 * s;
        out.half_depth = 6 * s;
        break;
    case 4:
    case 19:
    case 41:
    case 42:
        out.half_width = out.half_depth = s * 3 / 2;
        break;
    case 11:
        out.half_width = 6 * s;
        out.half_depth = 12 * s;
        break;
    default:
        out.half_width = out.half_depth = s;
        break;
    }
    return out;
}

int wm_draw_shadow(const wm_actor *a, int32_t draw_height, int32_t roll) {
    if (!a) return 0;
    // Darkness and size from the height above the ground itself; the quad lies at the
    // draw height, which the distance drop has sunk.
    const wm_shadow_size z = wm_shadow_of(a->model, a->y - a->ground_height);
    // High above the ground the shadow has gone (and its size would turn over).
    if (z.darkness <= 0 || z.half_width <= 0) return 0;
    wm_ground_quad q = {};
    switch (a->model) {
    case 3:
        wm_set_quad_texture(&q, 24, 16, 14, 31);
        break;
    case 10:
        wm_set_quad_texture(&q, 16, 0, 15, 15);
        break;
    case 11:
        wm_set_quad_texture(&q, 0, 0, 23, 47);
        break;
    default:
        wm_set_quad_texture(&q, 24, 0, 15, 15);
        break;
    }
    const uint32_t d = uint32_t(z.darkness);
    // The darkness fills all three colour bytes: 32 gives 0x80202020, which wm_vertex_colour later
    // doubles to 0x40 each. This has to follow wm_set_quad_texture, which writes a colour of its
    // own.
    q.colour = 0x80000000u | d * 0x010101u;
    q.batch = wm_specials.shadow;
    // The long models' shadows sit off their centres, turned with them.
    int32_t ox = 0, oz = 0;
    if (a->model == 3) {
        ox = -10;
        oz = 80;
    } else if (a->model == 11) {
        oz = -360;
    }
    // Turns the offset the way wm_draw_ground_quad turns corners: at 1024, model 3's (-10, 80)
    // becomes (80, 10). One unit of roll counts as 4 of the 4096.
    const double r = double((a->facing + a->turn + 4 * roll) & 4095) * (2.0 * M_PI / 4096.0);
    const double c = std::cos(r), s = std::sin(r);
    q.x = wm_wrapped_offset(a->x - wm_view_origin_x, WM_WORLD_X) +
          int32_t(std::lround(ox * c + oz * s));
    q.z = wm_wrapped_offset(a->z - wm_view_origin_z, WM_WORLD_Z) +
          int32_t(std::lround(-ox * s + oz * c));
    // The added 2048 is half a turn: it leaves the rectangle's outline where it was and only
    // reverses the texture on it.
    return wm_draw_ground_quad(z.half_width, z.half_depth, draw_height,
                               a->direction + a->turn + 4 * roll + 2048, &q, 0);
}

int32_t wm_fog_strength(int32_t model, int32_t depth) {
    switch (model) {
    case 17:
    case 18:
    case 26:
    case 27:
    case 28:
    case 30: {
        // Full strength up to depth 16000, then one less for every 32 units: at 20000 it is 255 -
        // (1000 >> 3) = 130, and from 24160 on it is 0.
        const int32_t s = 255 - ((depth / 4 - 4000) >> 3);
        return s < 0 ? 0 : s > 255 ? 255 : s;
    }
    default:
        // Negative because 0 is a real strength; wm_pose_model sets up a fade for any value from 0
        // up.
        return -1;
    }
}

int32_t wm_draw_mode(int32_t model, uint16_t terrain) {
    // Tested first, so model 29 keeps mode 14 in variant 2 and on every terrain.
    if (model == 29) return 14;
    if (wm_variant == 2 || model == 3 || model == 25) return 0;
    // Only the low five bits select the terrain: 0x23 counts as 3 and gives 14.
    switch (terrain & 0x1F) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 18:
    case 25:
    case 26:
        return 14;
    default:
        return 0;
    }
}

// One colour through the tint table; the models tint through their skeletons, so only
// checks of the table call this.
void wm_tinted(const uint8_t in[3], int32_t tint, uint8_t out[3]) {
    if (tint < 0 || tint >= WM_TINTS) {
        // Asking for no tint is valid and stays silent; other values out of range are reported.
        // Both return the colour unchanged.
        if (tint != WM_NO_TINT)
            debug_printf("ERROR: WORLD MAP TINT %d OUTSIDE 0-%d\n", tint, WM_TINTS - 1);
        memcpy(out, in, 3);
        return;
    }
    const int16_t t[3] = {WM_TINT_TABLE[tint].r, WM_TINT_TABLE[tint].g, WM_TINT_TABLE[tint].b};
    for (int i = 0; i < 3; i++) {
        // Summed in 32 bits and then clamped, so nothing wraps: tint 4 turns (200, 100, 100) into
        // (255, 117, 0).
        const int32_t v = in[i] + t[i];
        out[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

// Row 1 picks z and row 2 picks -y, so the column vector (1, 2, 3) becomes (1, 3, -2).
void wm_quarter_turn_matrix(float out[4][4]) {
    memset(out, 0, sizeof(float) * 16);
    out[0][0] = 1.0f;
    out[1][2] = 1.0f;
    out[2][1] = -1.0f;
    out[3][3] = 1.0f;
}

namespace {

// The world map's posing flags: the root's rotation and translation with its y negated,
// and the pose's own matrix.
constexpr uint32_t WM_POSE_FLAGS =
    ANM_ROOT_ROTATION | ANM_ROOT_TRANSLATION | ANM_NEGATE_TY | ANM_TRANSFORM_MATRIX;

// The product is built in a local and copied last, so out may be one of the inputs; wm_pose_matrix
// relies on this.
void mul33(const float a[3][3], const float b[3][3], float out[3][3]) {
    float t[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            t[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    memcpy(out, t, sizeof t);
}

// 256ths of a turn in radians.
double radians_256(int32_t a) {
    // 1.40625 is 360 / 256, so 64 gives a quarter turn.
    return double(a) * 1.40625 * M_PI / 180.0;
}

} // namespace

void wm_camera_rotation(float out[3][3]) {
    const wm_view &v = wm_current_view;
    for (int j = 0; j < 3; j++) {
        out[0][j] = v.right[j];
        // Negated because the rows need down where the view keeps up; wm_pose_model flips the y of
        // the position to match.
        out[1][j] = -v.up[j];
        out[2][j] = v.forward[j];
    }
}

void wm_pose_matrix(const float camera[3][3], const int32_t rotation[3], float out[3][3]) {
    // Yaw 0 faces +z and a quarter turn +x.
    const double y = radians_256(rotation[1]), x = radians_256(rotation[0]),
                 z = radians_256(rotation[2]);
    const float cy = float(std::cos(y)), sy = float(std::sin(y));
    const float cx = float(std::cos(x)), sx = float(std::sin(x));
    const float cz = float(std::cos(z)), sz = float(std::sin(z));
    const float yaw[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    const float rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    const float rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    float q[4][4];
    wm_quarter_turn_matrix(q);
    const float q3[3][3] = {
        {q[0][0], q[0][1], q[0][2]}, {q[1][0], q[1][1], q[1][2]}, {q[2][0], q[2][1], q[2][2]}};
    // For column vectors the rightmost factor acts first: the quarter turn, then z, x, yaw and
    // last the camera. Changing the order changes the pose as soon as two angles are non-zero.
    mul33(camera, yaw, out);
    mul33(out, rx, out);
    mul33(out, rz, out);
    mul33(out, q3, out);
}

// Consumes the pose's rotation and keeps its position. The root offset fields are left alone, so
// they stay as the caller set them.
void wm_pose_model(wm_pose *pose, wm_actor *actor, int32_t animation, int32_t frame) {
    if (!pose) return;
    float camera[3][3];
    wm_camera_rotation(camera);
    wm_pose_matrix(camera, pose->rotation, pose->world);
    float p[3];
    wm_to_view(pose->position[0], pose->position[1], pose->position[2], p);
    // After a refused battle the player's model is drawn with half the camera's distance,
    // a jolt that lasts as many poses as the counter runs.
    if (actor && actor == wm_player_actor() && wm_refused_battle_counter > 0) {
        const wm_view &v = wm_current_view;
        const float d[3] = {v.eye[0] - v.target[0], v.eye[1] - v.target[1], v.eye[2] - v.target[2]};
        // Less depth brings the model nearer and so larger; the fade below is worked out from this
        // shortened depth too.
        p[2] -= 0.5f * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The pose that takes the counter to 0 is still drawn with the jolt, and it alone restarts
        // the music.
        if (--wm_refused_battle_counter == 0) wm_play_music(wm_music_previous_slot());
    }
    pose->view_position[0] = p[0];
    pose->view_position[1] = -p[1];
    pose->view_position[2] = p[2];
    // The rotation is already in the world matrix. The caller must set it again before the next
    // call, or the model turns to yaw 0.
    pose->rotation[0] = pose->rotation[1] = pose->rotation[2] = 0;
    pose->animation = animation;
    pose->frame = frame;
    pose->visible = 1;
    pose->draw_mode = 0;
    pose->fade_op = 0;
    pose->fade = 0;
    if (!actor) return;
    pose->draw_mode = uint8_t(wm_draw_mode(actor->model, actor->terrain));
    // Capped because converting a float beyond the int32_t range is undefined.
    const float depth = p[2] > 2.0e9f ? 2.0e9f : p[2];
    const int32_t fade = wm_fog_strength(actor->model, int32_t(depth));
    if (fade >= 0) {
        const int32_t m = actor->model;
        // Only six models get a strength, so 9 is left for 26, 28 and 30.
        pose->fade_op = m == 17 || m == 18 || m == 27 ? 11 : 9;
        pose->fade = fade;
    }
}

// All the checks come before anything is written, so a pose they refuse leaves the model and the
// global flags untouched.
int wm_draw_posed_model(const wm_pose *pose, wm_model *m, app_record *app) {
    if (!pose || !m || !m->skel || !app || !pose->visible) return 0;
    if (pose->view_position[2] <= 0.0f) return 0;
    if (!m->animations || pose->animation < 0 || pose->animation >= m->animation_count) return 0;
    anim *a = m->animations[pose->animation];
    if (!a || pose->frame < 0 || pose->frame >= a->frame_count) return 0;
    anm_transform &t = m->pose;
    t.position = {pose->view_position[0], pose->view_position[1], pose->view_position[2]};
    // The matrix carries the whole turn, so the separate angles are cleared.
    t.rot_x = t.rot_y = t.rot_z = 0.0f;
    // The renderer multiplies row vectors: its matrix is the pose's transposed. The model
    // was loaded at its size.
    mat_identity(&t.matrix);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            t.matrix.m[i][j] = pose->world[j][i];
    t.flags |= ANM_TRANSFORM_MATRIX;
    if (pose->fade_op) {
        vertex_op op = {};
        vertex_op_init(pose->fade_op, &op);
        const uint32_t far = psx_get_far_color();
        // The far colour has its first component in the low byte; the fourth slot takes the fade
        // strength.
        op.color[0] = uint8_t(far);
        op.color[1] = uint8_t(far >> 8);
        op.color[2] = uint8_t(far >> 16);
        op.color[3] = uint8_t(pose->fade);
        skeleton_apply_vertex_op(&op, m->skel);
    }
    anm_root_offset offset = {};
    anm_root_offset *kept = m->skel->root_offset;
    if (pose->has_root_offset) {
        offset.enable = 1;
        // 4096ths of a turn to degrees: 1024 gives 90.
        offset.rot_x = float(pose->root_offset[0]) * (360.0f / 4096.0f);
        offset.rot_y = float(pose->root_offset[1]) * (360.0f / 4096.0f);
        offset.rot_z = float(pose->root_offset[2]) * (360.0f / 4096.0f);
        m->skel->root_offset = &offset;
    }
    // The animation flags are global, so the old value is copied here and put back after the draw
    // for other users of the poser.
    const uint32_t saved = *anm_get_flags_address();
    const uint32_t flags = WM_POSE_FLAGS;
    anm_set_flags(&flags);
    const int drawn = anm_pose(pose->frame, a, &t, m->skel, app);
    anm_set_flags(&saved);
    // offset lives on this stack frame; the skeleton must not keep pointing at it after the
    // return.
    m->skel->root_offset = kept;
    return drawn;
}

void wm_tint_skeleton(wm_model *m, int32_t tint) {
    if (!m || !m->skel) return;
    skeleton_restore_colors(m->skel);
    // No tint adds nothing and avoids the error report below.
    if (tint == WM_NO_TINT) {
    } else if (tint >= 0 && tint < WM_TINTS) {
        const wm_tint &t = WM_TINT_TABLE[tint];
        // The table's 0-255 steps become fractions of full brightness: tint 4 adds about 0.27,
        // 0.07 and -0.58.
        const float add[4] = {float(t.r) / 255.0f, float(t.g) / 255.0f, float(t.b) / 255.0f, 1.0f};
        skeleton_add_color(add, m->skel);
    } else {
        debug_printf("ERROR: WORLD MAP TINT %d OUTSIDE 0-%d\n", tint, WM_TINTS - 1);
    }
    skeleton_save_colors(m->skel);
}
