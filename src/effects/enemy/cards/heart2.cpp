/*
 * Draws a circle, a disc and a stream of motes on the ground, then resolves every target in one
 * frame. The wait task takes the sizes from the first target and calls the suit, which sets the
 * shared centre and palettes and adds the main task. That task adds the drawing tasks, which read
 * those shared values, so sizes, centre and palettes must be ready before it runs. The drawing
 * tasks keep drawing while paused but hold their frame counters.
 */
#include "effects/enemy/cards/heart2.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/magic/falim.h"
#include "graphics/dx_graph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

int32_t heart2_circle, heart2_spread, heart2_disc, heart2_mote_min, heart2_mote_max;
psx_svector heart2_centre;
uint16_t heart2_palettes[15][16];

namespace {

constexpr int32_t CIRCLE_SOUND = 79;
constexpr int32_t ROW_RING_OUTER = 2, ROW_RING_INNER = 3, ROW_DISC = 4, ROW_MOTE = 5;
constexpr int32_t MAIN_LAST = 30, PULL_FRAME = 20, MOTE_FRAMES = 32;
constexpr int32_t CIRCLE_END = 70, DISC_END = 60;

const uint16_t BASE_COLOURS[15] = {0xFFFF, 0xE2B4, 0xBD6A, 0x9C40, 0,      0,      0,     0,
                                   0,      0,      0,      0,      0x8080, 0xA9AA, 0xD2D4};

struct heart2_mote {
    psx_svector position; // 2-5
    int16_t velocity[3];  // 6-8
    int16_t pad9;
    int16_t size; // 10
};

// Lays a flat sprite on the ground: its x stays x and its y becomes z. The three non-zero terms
// double as the scale and are rewritten each frame, 4096 being full size.
psx_matrix circle_matrix = {{{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}, {0, 0, 0}};
effect_sprite_draw circle_inner = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw circle_outer = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_cell_draw mote_cell = {-16, -16, 128, 0, 31, 31, 128, 128, 128, 45, 0x7888, nullptr};
psx_svector disc_angles;
psx_vector disc_scale = {4096, 4096, 4096};
effect_model_draw disc_model = {};
void *heart2_cursor;

// Row j moves every base colour j places on, wrapping within entries 1 to 15; entry 0 stays 0. In
// row 1 the first colour lands in entry 2 and the last one in entry 1.
void build_palettes(void) {
    for (int32_t j = 0; j < 15; j++) {
        heart2_palettes[j][0] = 0;
        for (int32_t i = 0; i < 15; i++)
            heart2_palettes[j][1 + (i + j) % 15] = BASE_COLOURS[i];
    }
}

void circle_sprite(effect_sprite_draw &record, int32_t row) {
    record.table = static_cast<spt_record *>(render_object_get_sprite(row, heart2_cards.handle));
    record.page_batch = render_object_get_batch(row, heart2_cards.handle);
}

// Starts a mote above the ground (y is negative upwards) and gives it a thirty-second of the way
// to the centre per frame, matching its 32-frame life. A mote 320 to the right moves -10 a frame.
// The random numbers are drawn before a task is asked for, so a failed add uses up just as many.
void add_mote(void) {
    const int32_t b = heart2_spread;
    const int32_t x = heart2_centre.x + fx_rand_mod(2 * b) - b;
    const int32_t y = -fx_rand_mod(b);
    const int32_t z = heart2_centre.z + fx_rand_mod(2 * b) - b;
    const int32_t size = heart2_mote_min + fx_rand_mod(heart2_mote_max - heart2_mote_min);
    if (heart2_mote *m = card_add_as<heart2_mote>(fx_heart2_mote, &heart2_cards))
        *m = {{int16_t(x), int16_t(y), int16_t(z), 0},
              {int16_t((heart2_centre.x - x) / 32), int16_t(-y / 32),
               int16_t((heart2_centre.z - z) / 32)},
              0,
              int16_t(size)};
}

void add_at(task_routine routine, const psx_svector &at) {
    if (psx_svector *p = card_add_as<psx_svector>(routine, &heart2_cards)) *p = at;
}

// Works on the whole target mask, so the first target and the attacker passed in are not needed.
void heart2_suit(int16_t, int16_t) {
    targets_centre(uint32_t(heart2_cards.mask), &heart2_centre);
    build_palettes();
    card_add(fx_heart2_circle_main, &heart2_cards);
    play_effect_sound(' ', pan_of_targets(uint16_t(heart2_cards.mask)), CIRCLE_SOUND);
}

} // namespace

card_module heart2_cards = {
    "special/heart2", 1, 0, fx_heart2_wait, heart2_suit, nullptr, 0, 0, 0, {}};

// Widens each five-bit channel to eight bits, red lowest: 31 becomes 255 and 16 becomes 131. The
// top bit is ignored.
void fx_heart2_colour15(uint16_t colour, uint8_t *blue, uint8_t *green, uint8_t *red) {
    *red = uint8_t((colour & 31) * 255 / 31);
    *green = uint8_t(((colour >> 5) & 31) * 255 / 31);
    *blue = uint8_t(((colour >> 10) & 31) * 255 / 31);
}

void fx_heart2_palette(uint32_t out[16], int32_t row) {
    for (int32_t k = 0; k < 16; k++) {
        const uint16_t c = heart2_palettes[row][k];
        uint8_t b = 0, g = 0, r = 0;
        if (c == 0x8000)
            b = g = r = 1; // black that stays visible
        else if (c != 0)
            fx_heart2_colour15(c, &b, &g, &r);
        // Blue goes in the lowest byte: 0xE2B4 has red 164, green 172 and blue 197, giving
        // 0xFFA4ACC5.
        out[k] = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | 0xFF000000u;
    }
}

void fx_heart2_wait(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    card_module *m = static_cast<card_module *>(s.pointer[1]);
    if (s.word1 >= CARD_SUIT_FRAME) {
        // For an actor size of 896, r is 1120: circle 8192, spread 4324, disc 10627, motes 1107 to
        // 3985. The cap of 1900 keeps the circle at 13897 or less, which fits the matrix's 16-bit
        // terms.
        const int32_t r = card_at_most(fx_world.actor_size(m->first) + 224, 1900);
        heart2_circle = r * 4096 / 560;
        heart2_spread = r * 5000 / 1295;
        heart2_disc = heart2_circle * 12288 / 9472;
        heart2_mote_min = heart2_circle * 1280 / 9472;
        heart2_mote_max = heart2_circle * 4608 / 9472;
        fx_end(s);
        m->suit_start(int16_t(m->first), int16_t(m->actor));
        return;
    }
    s.word1++;
}

// Adds three motes on each of frames 0 to 29, 90 if every add succeeds. The circle and disc have
// longer lives of their own and carry on after this task ends.
void fx_heart2_circle_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= MAIN_LAST) {
        fx_end(s);
        return;
    }
    if (f == 0) add_at(fx_heart2_circle, heart2_centre);
    for (int32_t i = 0; i < 3; i++)
        add_mote();
    if (f == 2) add_at(fx_heart2_disc, {heart2_centre.x, 0, heart2_centre.z, 0});
    if (f == PULL_FRAME) {
        // The flags are read once before the loop, so every target is judged on the same result.
        // Each target gets either the pull or the hit event, not both.
        const uint16_t pulled = result_flag0_mask();
        for (int16_t i = 0; i < FX_ACTORS; i++) {
            if (!(heart2_cards.mask >> i & 1)) continue;
            if (pulled >> i & 1)
                falim_pull_actor(i, &heart2_centre);
            else
                queue_hit_event(i);
        }
    }
    s.word1++;
}

void fx_heart2_circle(int32_t) {
    task_slot &s = fx_running_slot();
    const psx_svector &centre = slot_data<psx_svector>(s);
    const int32_t f = s.word1, a = heart2_circle;
    if (f >= CIRCLE_END) {
        fx_end(s);
        return;
    }
    // Opens over 20 frames, holds to frame 59 and closes over the last 10. With a size of 8192 it
    // is 4096 at frame 10, and 4096 again at frame 65.
    const int32_t k = f < 20 ? a * f / 20 : f < 60 ? a : a - a * (f - 60) / 10;
    circle_matrix.m[0][0] = int16_t(k);
    circle_matrix.m[1][2] = int16_t(-k);
    circle_matrix.m[2][1] = int16_t(k);
    circle_matrix.t[0] = centre.x;
    circle_matrix.t[1] = 0;
    circle_matrix.t[2] = centre.z;
    psx_matrix work;
    fx_local_current(&circle_matrix, &work);
    // The sprites must be fetched before the palette is set, because the palette goes to the
    // batches stored here.
    circle_sprite(circle_inner, ROW_RING_INNER);
    circle_sprite(circle_outer, ROW_RING_OUTER);
    // The rings' colours turn one place a frame.
    uint32_t entries[16];
    fx_heart2_palette(entries, f % 15);
    prim_batch_set_palette(0, 16, entries, 0, circle_inner.page_batch);
    prim_batch_set_palette(0, 16, entries, 0, circle_outer.page_batch);
    heart2_cursor = draw_effect_sprite(&circle_outer, nullptr, 12, heart2_cursor);
    heart2_cursor = draw_effect_sprite(&circle_inner, nullptr, 12, heart2_cursor);
    if (!fx_paused()) s.word1++;
}

void fx_heart2_mote(int32_t) {
    task_slot &s = fx_running_slot();
    heart2_mote &d = slot_data<heart2_mote>(s);
    const int32_t f = s.word1;
    if (f >= MOTE_FRAMES) {
        fx_end(s);
        return;
    }
    // Brightness goes 0, 64, 128 over the first three frames, so a mote does not pop in at full
    // strength.
    mote_cell.r = mote_cell.g = mote_cell.b = uint8_t(f < 2 ? 64 * f : 128);
    // An arch up to 1000 above its straight path.
    const psx_svector at = {d.position.x, int16_t(d.position.y - (psx_rsin(f * 64) * 1000 >> 12)),
                            d.position.z, 0};
    mote_cell.batch = render_object_get_batch(ROW_MOTE, heart2_cards.handle);
    effect_matrix_at(&at, d.size, 0);
    heart2_cursor = draw_common_sprite(&mote_cell, nullptr, 12, heart2_cursor);
    if (fx_paused()) return;
    s.word1++;
    d.position.x = int16_t(d.position.x + d.velocity[0]);
    d.position.y = int16_t(d.position.y + d.velocity[1]);
    d.position.z = int16_t(d.position.z + d.velocity[2]);
}

// Grows in x and z over 20 frames while its height scale stays 4096, turns 32 of 4096 a frame, and
// fades over the last 10 frames, down to 13 at frame 59.
void fx_heart2_disc(int32_t) {
    task_slot &s = fx_running_slot();
    const psx_svector &centre = slot_data<psx_svector>(s);
    const int32_t f = s.word1, g = heart2_disc;
    if (f >= DISC_END) {
        fx_end(s);
        return;
    }
    disc_scale.x = disc_scale.z = f < 20 ? g * f / 20 : g;
    disc_model.fade = int16_t(f < 50 ? 128 : 128 - 128 * (f - 50) / 10);
    disc_angles = {0, int16_t(32 * f), 0, 0};
    psx_matrix m = {}, work;
    psx_rot_matrix_yxz(&disc_angles, &m);
    psx_scale_matrix(&m, &disc_scale);
    m.t[0] = centre.x;
    m.t[1] = 0;
    m.t[2] = centre.z;
    fx_local_current(&m, &work);
    disc_model.model = render_object_get_model(ROW_DISC, heart2_cards.handle);
    heart2_cursor = draw_effect_model(&disc_model, nullptr, 12, heart2_cursor);
    if (!fx_paused()) s.word1++;
}

void load_fx_heart2(void) {
    card_load(&heart2_cards);
}

int32_t start_fx_heart2(uint16_t mask, int32_t actor) {
    return card_start(mask, actor, &heart2_cards);
}
