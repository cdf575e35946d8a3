// The fire summon's timeline, its camera and the pin to the creature, the creature's rise,
// the glow behind it, and the rippling disc of the grabbed stage floor.
#include "effects/summon/solka.h"

#include <algorithm>
#include <iterator>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/rocks.h"
#include "effects/summon/summon_kit.h"
#include "effects/summon/wirbo.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

render_object *solka_handle;
psx_svector solka_yaw;
psx_matrix solka_place;
psx_matrix solka_view_place;
// The creature's place in the effect's space. The rise lifts its y, and the glow follows it from
// here.
psx_svector solka_creature = {0, -1000, 0, 0};
// The captured floor picture; -1 means there is none to draw with or to free.
int32_t solka_layer = -1;
psx_svector solka_grid[SOLKA_RINGS][SOLKA_SPOKES];

namespace {

// The range is loaded as a whole and played in threes, starting at 497, 500 and 503.
constexpr int32_t FIRST_SOUND = 497, LAST_SOUND = 505;
constexpr int32_t EFFECT_DISTANCE = 5000;
constexpr int16_t LAST_FRAME = 215;
constexpr uint8_t STAGE_NO_RAIN = 0x08;

uint16_t solka_mask;
int16_t layer_centre[3];
// The x and y are replaced by the current view's at frame 0. The 192 by 192 size is what the
// grid's texture coordinates are built for.
int16_t layer_view[4] = {768, 0, 192, 192};
uint8_t grid_uv[SOLKA_RINGS - 1][SOLKA_SPOKES][4][2];
psx_matrix layer_matrix;

// The third row takes y as depth, so the view looks straight along the vertical axis and the floor
// lies flat in the picture. The turned form negates x and z to match the effect's half turn.
const psx_matrix TOP_DOWN = {{{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}, {0, 0, 0}};
const psx_matrix TOP_DOWN_TURNED = {{{-4096, 0, 0}, {0, 0, 4096}, {0, 4096, 0}}, {0, 0, 0}};

effect_model_draw shine_record = {nullptr, 0xa8, 0, 0, 0x20, 0};

camera_script_player camera = {&CAMERA_FORM_SUMMON, {}, {}, nullptr, 0, nullptr};

constexpr int16_t WAIT = 0, SET = 1, LINE = 2, SWING = 3, EASE = 5;
// The track bit is ORed onto the opcode: E(SET) is 0x41 and F(SET) is 0x81.
constexpr int16_t E(int16_t op) {
    return int16_t(0x40 | op);
}
constexpr int16_t F(int16_t op) {
    return int16_t(0x80 | op);
}

// Both watch the ball fall from the side, swing round the rising creature and ease out
// along the stream to z 15000 (229 frames); the first stands on the other side of the
// axis in its first three eye points.
#define SOLKA_SCRIPT(z0, z1, z2)                                                                   \
    {                                                                                              \
        E(SET), -1500, -2000, z0, E(WAIT), 14, F(SET), 0, -2500, 0, F(WAIT), 14, E(WAIT), 15,      \
            F(LINE), 15, 0, 0, 0, E(LINE), 25, -3000, -500, z1, F(WAIT), 25, E(LINE), 20, -5000,   \
            -1000, z2, F(WAIT), 20, E(SWING), 45, 0, -2000, 7000, F(LINE), 45, 0, -3000, 0,        \
            E(WAIT), 30, F(WAIT), 30, E(EASE), 5, 767, 0, 0, 15000, F(EASE), 5, 767, 0, -1500, 0,  \
            E(WAIT), 15, F(WAIT), 15, E(LINE), 45, 0, 0, 10000, F(LINE), 45, 0, -5000, 0, E(SET),  \
            -8000, -7000, 10000, E(WAIT), 15, F(SET), -500, 0, 6000, F(WAIT), 15, -1               \
    }
const int16_t SCRIPT_A[] = SOLKA_SCRIPT(1500, 3000, 5000);
const int16_t SCRIPT_B[] = SOLKA_SCRIPT(0, -1000, -4000);
#undef SOLKA_SCRIPT
// The equal lengths matter: begin_fx_solka passes the size of SCRIPT_A whichever script was
// picked.
static_assert(std::size(SCRIPT_A) == 86 && std::size(SCRIPT_B) == 86);

void sound(int32_t first) {
    play_effect_sound(0x22, 64, first, first + 1, first + 2);
}

// ---- the ground ripple

void fx_solka_make_layer(void) {
    const bool turned = solka_yaw.y != 0;
    layer_matrix = turned ? TOP_DOWN_TURNED : TOP_DOWN;
    const int32_t ox = solka_place.t[0], oz = solka_place.t[2];
    if (turned) {
        layer_matrix.t[0] = layer_centre[0] - ox;
        layer_matrix.t[1] = layer_centre[2] - oz;
    } else {
        layer_matrix.t[0] = -ox - layer_centre[0];
        layer_matrix.t[1] = -oz - layer_centre[2];
    }
    layer_matrix.t[2] = layer_centre[1];
    const fx_floor_capture request = {
        &layer_matrix, layer_view[0], layer_view[1], layer_view[2], layer_view[3], {0, 12}, 4};
    solka_layer = fx_world.capture_floor(&request);
}

// Builds the flat disc and the picture coordinates of its cells. The capture has 24 world units to
// a pixel, so a ring step of 72 units is 3 pixels, and the last radius, 2280, is pixel 95.
void fx_solka_build_grid(void) {
    for (int32_t i = 0; i < SOLKA_RINGS; i++) {
        const int32_t r = i < 32 ? 72 * i : 2280;
        for (int32_t j = 0; j < SOLKA_SPOKES; j++) {
            const int32_t a = 256 * j;
            solka_grid[i][j] = {int16_t(r * psx_rsin(a) >> 12), 0,
                                int16_t(-(r * psx_rcos(a) >> 12)), 0};
        }
    }
    for (int32_t i = 0; i + 1 < SOLKA_RINGS; i++)
        for (int32_t j = 0; j < SOLKA_SPOKES; j++) {
            // The cap at 95 keeps the rim inside the picture: 96 + 95 = 191, the last pixel of
            // 192.
            const int32_t radius[2] = {3 * i, std::min(3 * i + 3, 95)};
            // The last spoke joins up with spoke 0, which closes the disc.
            const int32_t angle[2] = {256 * j, 256 * ((j + 1) % SOLKA_SPOKES)};
            // Corners (i, j), (i, j + 1), (i + 1, j), (i + 1, j + 1).
            for (int32_t k = 0; k < 4; k++) {
                const int32_t R = radius[k / 2], a = angle[k % 2];
                // Here the cosine is added, while the grid's z has it negated, because the capture
                // turns z over on its way to the picture's vertical axis.
                grid_uv[i][j][k][0] = uint8_t(96 + (R * psx_rsin(a) >> 12));
                grid_uv[i][j][k][1] = uint8_t(96 + (R * psx_rcos(a) >> 12));
            }
        }
}

void draw_grid(void) {
    summon_load_matrix(&solka_view_place);
    psx_update_transform();
    psx_bind_texture(11, 4, solka_layer >= 0 ? fx_world.layer_object(solka_layer) : nullptr);
    for (int32_t i = 0; i + 1 < SOLKA_RINGS; i++)
        for (int32_t j = 0; j < SOLKA_SPOKES; j++) {
            const int32_t n = (j + 1) % SOLKA_SPOKES;
            int32_t screen = 0, flag = 0;
            // The projected corners are not handed on as arguments. The quad call uses the ones
            // just transformed, so nothing may be transformed between the two.
            psx_rot_trans_pers4(&solka_grid[i][j], &solka_grid[i][n], &solka_grid[i + 1][j],
                                &solka_grid[i + 1][n], &screen, &flag);
            rock_textured_quad(128, 0x2c, 0, 0x14c, grid_uv[i][j]);
        }
    effect_cursor_cell = psx_get_prim_buffer();
}

void fx_solka_ripple(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= 45) {
        fx_end(s);
        return;
    }
    if (c == 44) {
        // The ground picture goes a frame before the task ends, paused or not.
        s.word1++;
        return;
    }
    // The disc lies flat for 20 frames. Then the front moves 2 rings a frame while the height
    // shrinks from -150 at c 20 to -7 at c 43; negative y is up.
    if (c >= 20) fx_solka_ripple_heights(2 * (c - 20), 20, -(150 - (150 * (c - 20)) / 24));
    draw_grid();
    if (!fx_paused()) s.word1++;
}

// ---- the creature and its glow

void fx_solka_creature_rise(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 >= 45) {
        fx_end(s);
        return;
    }
    // Goes from -1000, the height at which the creature entered one frame earlier, to -2466 on the
    // last step. Starting from another value would make it jump.
    solka_creature.y = int16_t(-1000 + (-1500 * s.word1) / 45);
    s.word1++;
    // solka_place is loaded instead of the view product because the actor needs a world position,
    // not one relative to the camera.
    summon_load_matrix(&solka_place);
    const psx_svector at = summon_transform(solka_creature);
    fx_actor &creature = fx_actors[SUMMON_CREATURE];
    creature.x = at.x, creature.y = at.y, creature.z = at.z;
}

void fx_solka_shine(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= 60) {
        fx_end(s);
        return;
    }
    // Stays at full strength for 50 frames, then fades up to 3686 of 4096 on the last one.
    shine_record.fade = int16_t(c < 50 ? 0 : (c - 50) * 4096 / 10);
    // The glow sits 300 above the creature's point and is pushed 1000 away from the eye, which
    // puts it behind the creature. It grows from 2048 to 6075, half size to about one and a half.
    psx_matrix *m = fx_solka_point_matrix({0, int16_t(solka_creature.y - 300), 0, 0},
                                          c * 4096 / 60 + 2048, 1000);
    // Flat: no depth of its own.
    m->m[2][2] = 0;
    summon_load_matrix(m);
    shine_record.model = render_object_get_model(SOLKA_ROW_SHINE, solka_handle);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&shine_record, nullptr, 0, effect_cursor_cell));
    if (!fx_paused()) s.word1++;
}

// The camera pinned to the creature, over what the player wrote this frame.
void pin_camera(void) {
    const psx_matrix *root = summon_bone_matrix(SUMMON_CREATURE, 0);
    if (!root || !camera_script_out.eye || !camera_script_out.focus) return;
    psx_matrix t;
    relative_matrix(fx_camera(), root, &t);
    // Takes its axes from the effect and its position from the bone, so the offsets below follow
    // the creature as it moves but do not turn with the bone.
    psx_matrix m = solka_place;
    m.t[0] = t.t[0], m.t[1] = t.t[1], m.t[2] = t.t[2];
    summon_load_matrix(&m);
    const psx_svector focus = summon_transform({0, 200, 0, 0});
    const psx_svector eye = summon_transform({0, -800, 1500, 0});
    *camera_script_out.focus = {focus.x, focus.y, focus.z, camera_script_out.focus->pad};
    *camera_script_out.eye = {eye.x, eye.y, eye.z, camera_script_out.eye->pad};
}

// ---- the timeline

void fx_solka_main(int32_t) {
    summon_view_matrix(&solka_place, &solka_view_place);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t f = s.word1;
    // Runs for 15 frames and overrides the script's eye and focus. The script keeps running
    // underneath and takes over again at frame 110.
    if (f >= 95 && f <= 109) pin_camera();
    switch (f) {
    case 0:
        layer_view[0] = int16_t(fx_view.x), layer_view[1] = int16_t(fx_view.y);
        // With the floor at 24 times the projection distance, the perspective divide makes one
        // pixel cover 24 world units, the scale fx_solka_build_grid counts on.
        layer_centre[0] = 0, layer_centre[1] = int16_t(24 * psx_get_geom_screen());
        layer_centre[2] = 0;
        // The floor is captured at frame 0, before the ripple starts to draw it at frame 10.
        fx_solka_make_layer();
        fx_solka_build_grid();
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    case 10:
        fx_solka_add_ball({0, -3125, 0, 0}, 156, 4096);
        fx_add_task(fx_solka_ripple);
        sound(497);
        break;
    case 55:
        sound(500);
        fx_solka_add_swirl({0, 0, 0, 0});
        break;
    case 74:
        summon_creature_enters(int16_t(solka_place.t[0]), -1000, int16_t(solka_place.t[2]),
                               int16_t(solka_yaw.y ^ 2048));
        break;
    case 75:
        fx_add_task(fx_solka_rising_spawner);
        fx_add_task(fx_solka_column_spawner);
        fx_add_task(fx_solka_creature_rise);
        fx_add_task(fx_solka_shine);
        break;
    case 120:
        fx_solka_fill_sparks();
        fx_add_task(fx_solka_burst);
        break;
    case 130:
        fx_solka_add_rainbow({0, -3000, 0, 0});
        break;
    case 150:
        sound(503);
        fx_solka_add_streaks({0, -3000, -1000, 0});
        fx_solka_add_stream({0, -3000, 14000, 0}, {0, -3000, -7000, 0});
        fx_add_task(fx_solka_flyer_spawner);
        break;
    case 213:
        summon_creature_leaves();
        break;
    case LAST_FRAME:
        summon_strike(solka_mask);
        stage_hide_flags = 0;
        fx_end(s);
        // The ripple ended long before, so nothing still draws with the layer. Setting -1 keeps it
        // from being freed twice.
        if (solka_layer >= 0) {
            fx_world.free_layer(solka_layer);
            solka_layer = -1;
        }
        summon_free_sounds(FIRST_SOUND, LAST_SOUND);
        return;
    default:
        break;
    }
    s.word1++;
}

void begin_fx_solka(uint16_t targets, int32_t actor) {
    solka_mask = targets;
    psx_svector centre{};
    targets_centre(targets, &centre);
    psx_svector pos{}, angles{};
    fx_world.actor_place(actor, &pos, &angles);
    // The caster on the targets' line turns the effect too: the test is a strict less-than.
    const bool near = pos.z < centre.z;
    solka_yaw = {0, int16_t(near ? 0 : 2048), 0, 0};
    psx_rot_matrix_yxz(&solka_yaw, &solka_place);
    solka_place.t[0] = solka_place.t[1] = 0;
    // The effect stands 5000 from the centre on the caster's side: for a centre at z 3000 that is
    // -2000 for a nearer caster and 8000 otherwise.
    solka_place.t[2] = near ? centre.z - EFFECT_DISTANCE : centre.z + EFFECT_DISTANCE;
    const int16_t *script = static_cast<const int16_t *>(fx_rand_pick(SCRIPT_A, SCRIPT_B));
    start_camera_script(&camera, script, std::size(SCRIPT_A), &solka_place, int16_t(actor));
    fx_add_task(fx_solka_main);
    stage_hide_flags |= STAGE_NO_RAIN;
}

} // namespace

// The result lives in one static matrix that the next call overwrites, so load or copy it before
// asking for another point.
psx_matrix *fx_solka_point_matrix(const psx_svector &point, int32_t scale, int32_t push) {
    static psx_matrix solka_point;
    return summon_point_matrix_pushed(&solka_view_place, point, scale, push, &solka_point);
}

// Raises single rings at the front and every eighth ring behind it, within width, and sets all the
// others flat. With front 30 and width 20 the crests are rings 30, 22 and 14. A front past the rim
// is fine: only the crests still on the disc show.
void fx_solka_ripple_heights(int32_t front, int32_t width, int32_t height) {
    for (int32_t i = 0; i < SOLKA_RINGS; i++) {
        const int32_t behind = front - i;
        const int16_t y = int16_t(i <= front && behind < width && behind % 8 == 0 ? height : 0);
        for (psx_svector &v : solka_grid[i])
            v.y = y;
    }
}

void load_fx_solka(void) {
    fx_load_module(&solka_handle, "SUMMON/SOLKA");
}

int32_t start_fx_solka(uint16_t targets, int32_t actor) {
    load_fx_solka();
    // A layer left by a play cut off before its end is not this play's to give back.
    solka_layer = -1;
    // The last play left the creature's point raised, so it goes back to the height from which the
    // rise begins.
    solka_creature = {0, -1000, 0, 0};
    effect_cursor_cell = psx_get_prim_buffer();
    begin_fx_solka(targets, actor);
    return 0;
}
