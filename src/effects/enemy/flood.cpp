/*
 * Draws a rolling sheet of water under the battle camera and runs the attacks built on it.
 * flood_draw reads the flood's state for frame n and flood_step then changes it for frame n + 1,
 * so the two must alternate, with flood_reset before the first draw. An attack shares one
 * flood_attack record among three tasks. flood_attack_begin adds the timeline, whose frames add
 * the surface and the splashes; each task counts its own frames in word1.
 */
#include "effects/enemy/flood.h"

#include <cstring>

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

namespace {

constexpr int32_t TILE = 1000, COLUMNS = 16, FIRST_ROW = -4, LAST_ROW = 15;
constexpr int32_t CREST = -2500, SURFACE = -200, CREST_SPAN = 2048;
constexpr int32_t OPAQUE = 128;
constexpr uint16_t PALETTE = 0x7808;

// The low byte goes first whatever the host's byte order, so 0x7808 is stored as 08 78.
void put_le16(uint8_t *at, uint16_t v) {
    at[0] = uint8_t(v & 0xff);
    at[1] = uint8_t(v >> 8);
}

} // namespace

// flood_height reads the sine table directly, so a state must pass through here before its first
// draw. flood_attack_begin can only turn the direction to -1; this is where it returns to 1.
void flood_reset(flood_state *flood) {
    flood->direction = 1;
    flood->level = 0;
    flood->speed = 400;
    for (int32_t i = 0; i < FLOOD_SINES; i++)
        flood->sine[i] = int16_t(psx_rsin(i));
}

// Two sines are multiplied, each with 4096 as one: the first runs along the rows, the second
// across the columns. Negative y is up. At a = 1024 and c = 8 the second index is 256 + 768 =
// 1024, both sines are 4096 and the result is -2500; at c = 0 the same row gives about -957.
int32_t flood_height(const flood_state &flood, int32_t a, int32_t c) {
    // Outside the half wave a becomes 0, whose sine is 0, so the water lies flat on both sides of
    // the crest and the index stays inside the table.
    const int32_t at = a < 0 || a > CREST_SPAN ? 0 : a;
    return (flood.sine[at] * CREST >> 12) * flood.sine[(256 + 96 * c) & (FLOOD_SINES - 1)] >> 12;
}

// 255 stands for 256, which a byte cannot hold, so each end has a special case. The pair (0, 64)
// becomes (255, 192), and (192, 255) becomes (64, 0).
void flood_mirror_uv_pair(uint8_t *first, uint8_t *second) {
    *first = *first == 0 ? 255 : uint8_t(256 - *first);
    *second = *second == 255 ? 0 : uint8_t(256 - *second);
}

void flood_draw(const flood_state &flood, int32_t n, prim_batch *opaque, prim_batch *blended) {
    // f is the distance run so far, with the speed already lowered n times: at n = 10 it is 10 x
    // 370 = 3700, and b is 2700.
    const int32_t f = n * flood.speed, b = f - TILE;
    const int32_t dir = flood.direction;
    const uint8_t level = uint8_t(flood.level);
    const bool solid = flood.level == OPAQUE;
    uint8_t *packet = psx_get_prim_buffer();
    const psx_matrix *camera = fx_camera();
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    psx_update_transform();
    // Neighbouring quads ask for the same r and c along a shared edge, so the sheet has no gaps.
    auto y = [&](int32_t r, int32_t c) {
        return int16_t(flood_height(flood, 160 * n - 400 * r, c) + SURFACE);
    };
    for (int32_t i = FIRST_ROW; i <= LAST_ROW; i++)
        for (int32_t j = 0; j < COLUMNS; j++) {
            // The window of rows stays in place while r moves with the water. At b = 2700, i = 8
            // gives r = 6 and z0 = 2700 - 2000 = 700: the sheet shifts by less than a tile, and r
            // carries the whole tiles into the height and the texture.
            const int32_t r = i - b / TILE;
            const int16_t x0 = int16_t((j - 8) * TILE), x1 = int16_t(x0 + TILE);
            const int16_t z0 = int16_t((b + (r - 8) * TILE) * dir);
            const int16_t z1 = int16_t((f + (r - 8) * TILE) * dir);
            const psx_svector v[4] = {{x0, y(r, j), z0, 0},
                                      {x0, y(r + 1, j), z1, 0},
                                      {x1, y(r, j + 1), z0, 0},
                                      {x1, y(r + 1, j + 1), z1, 0}};
            psx_gte_set_vertices3(&v[0], &v[1], &v[2]);
            psx_gte_project_vertices3();
            psx_gte_set_vertex3(&v[3]);
            psx_gte_project_vertex3();
            int32_t depth = 0;
            psx_gte_store_otz_avg(&depth);
            if (depth <= 0) continue;
            uint8_t u[4] = {uint8_t(64 * j), uint8_t(64 * (j + 1)), uint8_t(64 * j),
                            uint8_t(64 * (j + 1))};
            uint8_t w[4] = {uint8_t(64 * r), uint8_t(64 * r), uint8_t(64 * (r + 1)),
                            uint8_t(64 * (r + 1))};
            // 64 x 4 wraps to 0 in a byte. The far edge of every fourth tile has to be 255
            // instead, or that tile would run backwards across the whole picture.
            if (u[1] == 0) u[1] = u[3] = 255;
            if (w[2] == 0) w[2] = w[3] = 255;
            // Columns 4 to 7 of every eight are flipped: column 3 ends at 255 and column 4 starts
            // there, so the picture meets itself without a seam. The rows do the same below, and r
            // & 7 also holds for a negative r.
            if ((j & 7) > 3) {
                flood_mirror_uv_pair(&u[0], &u[1]);
                flood_mirror_uv_pair(&u[2], &u[3]);
            }
            if ((r & 7) > 3) {
                flood_mirror_uv_pair(&w[0], &w[2]);
                flood_mirror_uv_pair(&w[1], &w[3]);
            }
            // One 40-byte packet is rebuilt in place for each quad, so fx_draw_prim must be
            // finished with it on return. The length 9 counts the words after the first.
            std::memset(packet, 0, 40);
            packet[3] = 9;
            packet[4] = packet[5] = packet[6] = level;
            packet[7] = solid ? 0x2C : 0x2E;
            for (int32_t k = 0; k < 4; k++) {
                packet[12 + 8 * k] = u[k];
                packet[13 + 8 * k] = w[k];
            }
            put_le16(packet + 14, PALETTE);
            put_le16(packet + 22, 0);
            if (solid)
                psx_bind_texture(11, 4, opaque);
            else
                psx_bind_texture(11, 1, blended);
            fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
        }
}

void flood_step(flood_state *flood, int32_t n) {
    flood->speed = int16_t(flood->speed - 3);
    // The level stays at 128 for frames 4 to 43, the opaque ones. From frame 44 it is 112 and
    // falling, so the quads change to the semi-transparent batch.
    if (n < 4) flood->level = int16_t(flood->level + 32);
    if (n > 42) flood->level = int16_t(flood->level - 16);
}

namespace {

constexpr int16_t ATTACK_SURFACE_LIFE = 50, ATTACK_UNDIM = 20, ATTACK_SPLASH_FIRST = 37,
                  ATTACK_SPLASH_LAST = 43, ATTACK_HIT = 40, ATTACK_LAST = 59;
constexpr int32_t ATTACK_SOUND = 306, ATTACK_JOINT = 9, ATTACK_COMMON_TEXTURE = 3;

// Words 2-4 the attacker's joint (a splash's position), 6-8 the targets' centre, 11 a
// splash's choice: 0 its own picture, 1 the common spray.
struct flood_attack_data {
    psx_svector position;
    psx_svector centre;
    int16_t pad;
    int16_t choice;
};

prim_batch *attack_batch(const flood_attack &a, int32_t row) {
    return *a.set ? render_object_get_batch(row, *a.set) : nullptr;
}

void add_attack_splash(task_routine splash, const psx_svector &at, int16_t choice) {
    if (flood_attack_data *p = fx_add<flood_attack_data>(splash)) {
        *p = {};
        p->position = at;
        p->choice = choice;
    }
}

} // namespace

void flood_attack_begin(flood_attack *a, uint16_t mask, int32_t actor, task_routine main,
                        int32_t nearer) {
    a->mask = mask;
    a->cursor = psx_get_prim_buffer();
    const psx_svector from = blast_joint_slot(actor, ATTACK_JOINT);
    psx_svector centre{};
    targets_centre(mask, &centre);
    if (flood_attack_data *d = fx_add<flood_attack_data>(main)) {
        *d = {};
        d->position = from;
        d->centre = centre;
    } else {
        // With no timeline to strike at frame 40, the targets are struck here so that none is
        // missed.
        for (int32_t t = 0; t < 10; t++)
            if (mask >> t & 1) limit_strike_now(t);
    }
    // Equal z leaves the direction alone. With nearer 1, a joint at z 2000 and a centre at -1000
    // give -1, and the water runs towards smaller z.
    if (nearer ? centre.z < from.z : from.z < centre.z) a->flood->direction = -1;
    fx_actor_sound(ATTACK_SOUND, actor, 64);
}

void flood_attack_main(flood_attack *a, task_routine surface, task_routine splash) {
    // Leaving before the counter moves lets a held timeline resume on the same frame without
    // skipping an event.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t n = s.word1;
    if (n == 0) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(4096, 4);
        fx_add_task(surface);
    }
    if (n == ATTACK_UNDIM) start_stage_dim(0, 8);
    // Seven frames with two splashes each make 14 a target; the spray is scattered by 300 about
    // the hit point, the module's own picture by 700.
    if (n >= ATTACK_SPLASH_FIRST && n <= ATTACK_SPLASH_LAST)
        for (int16_t t = 0; t < 10; t++) {
            if (!(a->mask >> t & 1)) continue;
            psx_svector joint{};
            limit_hit_point(t, &joint);
            add_attack_splash(splash, blast_scatter(joint, 300), 1);
            add_attack_splash(splash, blast_scatter(joint, 700), 0);
        }
    if (n == ATTACK_HIT) limit_strike_all(a->mask);
    s.word1++;
    if (n == ATTACK_LAST) fx_end(s);
}

void flood_attack_surface(flood_attack *a) {
    task_slot &s = fx_running_slot();
    flood_draw(*a->flood, s.word1, attack_batch(*a, a->opaque_row),
               attack_batch(*a, a->blended_row));
    // The draw comes first so that the water stays visible during a pause. The step and the
    // counter wait together, because n x speed is the distance run only while both advance in
    // step.
    if (fx_paused()) return;
    flood_step(a->flood, s.word1);
    fx_draw_advance(s, ATTACK_SURFACE_LIFE);
}

void flood_attack_splash(flood_attack *a) {
    task_slot &s = fx_running_slot();
    const flood_attack_data &d = slot_data<flood_attack_data>(s);
    const bool spray = d.choice == 1;
    effect_matrix_at(&d.position, spray ? 10240 : 6144, 0);
    const int32_t row = spray ? a->spray_row : a->splash_row;
    spt_record *table =
        static_cast<spt_record *>(*a->set ? render_object_get_sprite(row, *a->set) : nullptr);
    a->splash.table = table;
    // The spray takes its frame table from the module's set but its image from the common texture.
    a->splash.page_batch =
        spray ? fx_world.common_texture(ATTACK_COMMON_TEXTURE) : attack_batch(*a, row);
    a->splash.frame = uint16_t(s.word1);
    a->cursor = draw_effect_sprite(&a->splash, nullptr, 12, a->cursor);
    fx_sprite_advance(s, table);
}
