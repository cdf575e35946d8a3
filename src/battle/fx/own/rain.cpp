/*
 * Runs a fixed set of raindrops that fall, splash and start again above. init_battle_rain scatters
 * them and makes the splash batch; update_battle_rain then moves and draws each one. A drop's
 * state drives it: 0 falls as a streak, 1 to 7 are the splash frames, and 8 sends it back up.
 * Drawing goes through make_drop_current, which must run first because the splash and streak
 * points are relative to the drop.
 */
#include "battle/fx/own/rain.h"

#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/rules/battle_random.h"
#include "bytes/bytes.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "polygon/rsd.h"

rain_drop battle_rain_drops[RAIN_DROPS];
prim_batch *battle_rain_batch;

namespace {

constexpr int32_t FALL_STEP = 400;
constexpr int32_t SPLASH_FRAMES = 7;

const psx_svector SPLASH[4] = {
    {-128, 0, -128, 0}, {128, 0, -128, 0}, {-128, 0, 128, 0}, {128, 0, 128, 0}};
const psx_svector STREAK_TOP = {0, -600, 0, 0};
const psx_svector AT_DROP = {0, 0, 0, 0};

int16_t respawn_height(int32_t r) {
    return int16_t(-((r >> 1) & 0x7FFF) - 10000);
}

// The drop's frame under the camera: the camera's turn, the drop's place in view space.
void make_drop_current(const rain_drop &d) {
    const psx_matrix *camera = fx_camera();
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    psx_vector t;
    int32_t flag;
    psx_rot_trans(&d.position, &t, &flag);
    psx_matrix m = *camera;
    m.t[0] = t.x;
    m.t[1] = t.y;
    m.t[2] = t.z;
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

void draw_splash(uint8_t u) {
    int32_t screen = 0, flag = 0;
    psx_rot_average4(&SPLASH[0], &SPLASH[1], &SPLASH[2], &SPLASH[3], &screen, &flag);
    psx_bind_texture(11, 1, battle_rain_batch);
    uint8_t *p = psx_get_prim_buffer();
    for (int i = 0; i < 40; i++)
        p[i] = 0;
    p[4] = p[5] = p[6] = 128;
    p[7] = 0x2E;
    // Stays one texel inside a cell of 32: the last splash frame has u 192 and uses 193 to 222.
    const int32_t u0 = u + 1, u1 = u + 30;
    const uint8_t uv[4][2] = {
        {uint8_t(u0), 1}, {uint8_t(u1), 1}, {uint8_t(u0), 31}, {uint8_t(u1), 31}};
    for (int i = 0; i < 4; i++) {
        p[12 + 8 * i] = uv[i][0];
        p[13 + 8 * i] = uv[i][1];
    }
    put_le16(p + 14, 0x28A);
    put_le16(p + 22, 0x7F94);
    fx_draw_prim(reinterpret_cast<psx_prim_packet *>(p));
}

void draw_streak(void) {
    psx_project_slot0(&STREAK_TOP);
    psx_project_slot1(&AT_DROP);
    uint8_t *p = psx_get_prim_buffer();
    for (int i = 0; i < 20; i++)
        p[i] = 0;
    p[4] = p[5] = p[6] = 1;
    p[7] = 0x52;
    // The streak has two colours, 1 at one end and 128 at the other, so it fades along its length.
    p[12] = p[13] = p[14] = 128;
    fx_draw_prim(reinterpret_cast<psx_prim_packet *>(p));
}

} // namespace

void init_battle_rain(void) {
    for (rain_drop &d : battle_rain_drops) {
        // Separate variables fix the order of the random draws; x and z land between -8192 and
        // 8191.
        const int32_t r1 = battle_rand16(), r2 = battle_rand16(), r3 = battle_rand16();
        d.position = {int16_t((r1 & 0x3FFF) - 8192), respawn_height(r2),
                      int16_t((r3 & 0x3FFF) - 8192), 0};
        d.state = 0;
        d.u = 0;
    }
    render_pool *pool = fx_world.effect_pool();
    // A second call scatters the drops again but keeps the batch it has.
    if (!pool || battle_rain_batch) return;
    render_setup setup;
    render_setup_init_mode(1, &setup);
    setup.flags |= RSD_FLAG_TEX_PALETTISED | RSD_FLAG_TEX_DIRECT;
    setup.folder = fx_world.data_path("");
    battle_rain_batch = prim_batch_create(1, 12, &setup, "RAIN7.TIM", pool->pool);
}

void update_battle_rain(void) {
    const bool paused = fx_paused() != 0;
    for (rain_drop &d : battle_rain_drops) {
        if (d.state == 0) {
            // The test is for above 0, so a drop at -10000 needs 26 steps of 400 before it lands.
            if (d.position.y > 0)
                d.state = 1;
            else if (!paused)
                d.position.y = int16_t(d.position.y + FALL_STEP);
        } else if (d.state > SPLASH_FRAMES) {
            d.state = 0;
            d.u = 0;
            d.position.y = respawn_height(battle_rand16());
        } else if (!paused) {
            // A landed drop has gone past 0, so it is put back just above it for the splash.
            d.position.y = -2;
        }
        if (paused) continue;
        make_drop_current(d);
        if (d.state >= 1 && d.state <= SPLASH_FRAMES) {
            // Counted with each splash drawn, so seven are shown, with u from 0 to 192, before the
            // drop returns to the top.
            d.state++;
            draw_splash(d.u);
            d.u = uint8_t(d.u + 32);
        } else if (d.state == 0) {
            draw_streak();
        }
    }
}

// The splash batch belongs to the 3-D data, which frees it with its other batches; this is
// for a batch made apart from it.
void release_battle_rain(void) {
    prim_batch_destroy(battle_rain_batch);
    // Must be null again, or init_battle_rain would not make a new batch.
    battle_rain_batch = nullptr;
}
