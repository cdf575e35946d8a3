// Ground-aligned quads (the actors' shadows and trail marks), the shadow of an actor, the
// fading of distant large models toward the fog, the draw mode some terrain asks for and
// the colour tints.
#pragma once

#include <cstdint>

struct app_record;
struct wm_actor;
struct wm_model;
struct prim_batch;

// A model's pose for this frame: its rotation in 256ths of a turn (x, yaw, z), its place
// relative to the view origin (world axes, y up), the rotation into the view's axes and
// its place there (x right, y down, z ahead), animation, frame, visible word and draw mode.
struct wm_pose {
    int32_t rotation[3];
    float position[3];
    float world[3][3];
    float view_position[3];
    int32_t animation, frame;
    int32_t visible;
    uint8_t draw_mode; // remembered for its readers; the posing itself does not vary by it
    // Distant large models fade toward the far colour: the vertex operation (9 or 11, 0
    // none) and its strength.
    uint8_t fade_op;
    int32_t fade;
    // Angles added to the root bone's own (x, y, z), in 4096ths of a turn: the flying
    // player's tilt and heading, model 6's lean.
    int32_t root_offset[3];
    uint8_t has_root_offset;
};

// The view's rotation with rows right, down and ahead.
void wm_camera_rotation(float out[3][3]);
// camera x yaw x rotation about x x rotation about z x the quarter turn, for column vectors.
void wm_pose_matrix(const float camera[3][3], const int32_t rotation[3], float out[3][3]);
// Fills the pose from its rotation and position, with the actor's draw mode (none: 0).
void wm_pose_model(wm_pose *pose, wm_actor *actor, int32_t animation, int32_t frame);
// Poses the model's skeleton as the pose says and draws it; 0 when nothing was drawn.
int wm_draw_posed_model(const wm_pose *pose, wm_model *model, app_record *app);
// Restores the model's colours, adds the tint and keeps the result as its colours.
void wm_tint_skeleton(wm_model *model, int32_t tint);

// A textured ground quad: its screen corners after drawing, texture corners, palette,
// world x and z relative to the view origin, batch and colour.
struct wm_ground_quad {
    float sx[4], sy[4];
    uint8_t u[4], v[4];
    uint8_t palette;
    int32_t x, z;
    prim_batch *batch;
    uint32_t colour;
};

void wm_set_quad_texture(wm_ground_quad *quad, int32_t u, int32_t v, int32_t width, int32_t height);
// Draws the quad's half-sizes a by b at height y turned by the angle; 0 when any corner is
// behind the camera or the nearest lies beyond 65,535.
int wm_draw_ground_quad(int32_t a, int32_t b, int32_t y, int32_t angle, wm_ground_quad *quad,
                        int32_t dy);

// The shadow's darkness and size for a height above the ground.
struct wm_shadow_size {
    int32_t darkness;
    int32_t half_width, half_depth;
};
wm_shadow_size wm_shadow_of(int32_t model, int32_t height);
// Draws the actor's shadow at the draw height (its ground less the distance drop) into
// the shadow batch, turned with the camera's roll.
int wm_draw_shadow(const wm_actor *actor, int32_t draw_height, int32_t roll);

// The fog strength of models 17, 18, 26, 27, 28 and 30 at a view depth; -1 for others.
int32_t wm_fog_strength(int32_t model, int32_t depth);
// Draw mode 14 on some terrain, else 0.
int32_t wm_draw_mode(int32_t model, uint16_t terrain);

struct wm_tint {
    int16_t r, g, b, pad;
};
constexpr int32_t WM_TINTS = 7;
extern const wm_tint WM_TINT_TABLE[WM_TINTS];
// The model's base colour components (0-255 each) after the tint; a bad tint is none.
void wm_tinted(const uint8_t in[3], int32_t tint, uint8_t out[3]);

// The identity with y and z exchanged: (x, y, z) -> (x, z, -y).
void wm_quarter_turn_matrix(float out[4][4]);
