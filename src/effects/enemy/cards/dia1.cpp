/*
 * Throws coins from a point above the target and strews glow and sparkle sprites round it. The
 * suit hook adds one shower task; coins become tasks with their own state, while sprite points go
 * into the shared dia1_ring, and a glow or sparkle task keeps just the index of its first entry.
 * Nothing marks an entry as in use, so the ring must be longer than what is written while a
 * sparkle still draws.
 */
#include "effects/enemy/cards/dia1.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "dbg/dbg.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"
#include "host/host_rand.h"

int16_t dia1_ring[DIA1_RING][4];
int32_t dia1_ring_at;

namespace {

constexpr int32_t SHOWER_SOUND = 475;
constexpr int32_t ROW_GLOW = 2, ROW_SPARKLE = 3, ROW_COIN = 4, ROW_COIN_FADING = 5;
constexpr int32_t HIT_FRAME = 35, SHOWER_LAST = 40, COIN_LAST = 30, COIN_FADES = 24;
constexpr int32_t GLOW_LAST = 2, SPARKLE_LAST = 7;
constexpr int16_t COIN_SCALE = 1170;

struct dia1_shower {
    psx_svector point; // 2-5: the burst point
    int16_t pad6[8];
    int16_t radius; // 14
};

struct dia1_coin {
    psx_svector position; // 2-5
    int16_t velocity[3];  // 6-8
    int16_t gravity;      // 9
    int16_t x_angle, x_spin, z_angle, z_spin;
    int16_t scale; // 14
};

struct dia1_points {
    int16_t pad2[12];
    int16_t first; // 14: the ring position of its first entry
};

effect_sprite_draw glow_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw sparkle_sprite = {nullptr, nullptr, 104, 104, 104, 0, 0, nullptr};
void *dia1_cursor;

void ring_write(int32_t x, int32_t y, int32_t z, int32_t size) {
    int16_t *e = dia1_ring[dia1_ring_at];
    e[0] = int16_t(x), e[1] = int16_t(y), e[2] = int16_t(z), e[3] = int16_t(size);
    dia1_ring_at = (dia1_ring_at + 1) % DIA1_RING;
}

// Keeps the position the next ring_write will fill, so it has to be called right before the writes
// that belong to the task. If the add fails, the entries are written all the same and nobody draws
// them.
void add_points(task_routine routine) {
    if (dia1_points *p = card_add_as<dia1_points>(routine, &dia1_cards))
        p->first = int16_t(dia1_ring_at);
}

void add_coin(const psx_svector &at) {
    const psx_vector d = {host_rand() % 4096 - 2048, 0, host_rand() % 4096 - 2048};
    psx_vector dir = {};
    psx_vector_normal(&d, &dir);
    const int32_t speed = host_rand() % 80 + 60;
    dia1_coin c = {};
    c.position = at;
    // The direction has length 4096, so the shift by 12 leaves a ground speed of 60 to 139
    // whichever way the coin goes. The y speed is negative, which is up.
    c.velocity[0] = int16_t(speed * dir.x >> 12);
    c.velocity[1] = int16_t(-(host_rand() % 60 + 165));
    c.velocity[2] = int16_t(speed * dir.z >> 12);
    c.gravity = int16_t(host_rand() % 22 + 26);
    int32_t k = host_rand() % 6 - 3;
    // The draw gives -3 to 2; turning 0 into 3 leaves six equally likely factors and no coin
    // without spin.
    if (k == 0) k = 3;
    c.x_spin = int16_t((host_rand() % 72 + 84) * k);
    c.x_angle = int16_t(2 * c.x_spin);
    c.z_spin = int16_t((host_rand() % 67 + 46) * k);
    c.z_angle = c.z_spin;
    c.scale = COIN_SCALE;
    if (dia1_coin *p = card_add_as<dia1_coin>(fx_dia1_coin, &dia1_cards)) *p = c;
}

void draw_points(task_slot &s, effect_sprite_draw *record, int32_t row, int32_t count) {
    const int32_t first = slot_data<dia1_points>(s).first;
    for (int32_t i = 0; i < count; i++) {
        // The count must match the writes made after add_points, 2 for a sparkle and 4 for a glow;
        // the modulo carries a run past the end of the ring.
        const int16_t *e = dia1_ring[(first + i) % DIA1_RING];
        const psx_svector at = {e[0], e[1], e[2], 0};
        skill_sprite_at(record, dia1_cards.handle, row, &at, e[3], -(e[3] >> 3), s.word1,
                        &dia1_cursor);
    }
}

void dia1_suit(int16_t first, int16_t) {
    const psx_svector hit = card_joint(first, 0), high = card_joint(first, 10);
    // Over the hit joint on the ground plane, but 512 above the height of joint entry 10.
    const psx_svector burst = {hit.x, int16_t(high.y - 512), hit.z, 0};
    if (burst.y >= 0)
        debug_printf("EFFECT: ACTOR %d BURST AT HEIGHT %d, GLOWS KEEP IT \n", first, burst.y);
    if (dia1_shower *d = card_add_as<dia1_shower>(fx_dia1_shower, &dia1_cards)) {
        d->point = burst;
        d->radius = int16_t(card_at_most(fx_world.actor_size(first) + 768, 1900));
    }
    // The tasks added later take their first index from here, so the reset has to come before the
    // shower runs.
    dia1_ring_at = 0;
    play_effect_sound(' ', pan_of_point(&burst), SHOWER_SOUND);
}

} // namespace

card_module dia1_cards = {"SPECIAL/DIA1", 1, 0, nullptr, dia1_suit, nullptr, 0, 0, 0, {}};

void fx_dia1_shower(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const dia1_shower &d = slot_data<dia1_shower>(s);
    const int32_t f = s.word1, r = d.radius;
    const psx_svector &p = d.point;
    // Six coins on each of seven frames, 42 in all.
    if (f >= 4 && f <= 10)
        for (int32_t i = 0; i < 6; i++)
            add_coin(p);
    if (f >= 1 && f <= 13) {
        add_points(fx_dia1_sparkle);
        for (int32_t i = 0; i < 2; i++) {
            const int32_t x = p.x + host_rand() % 512 - 256;
            const int32_t y = p.y + host_rand() % 512 - 256;
            const int32_t z = p.z + host_rand() % 512 - 256;
            ring_write(x, y, z, 5120 * (host_rand() % 4096 + 2560) >> 12);
        }
    }
    if (f >= 8 && f <= 19) {
        // The task first, then its four points. A burst at -1500 puts their heights between -1500
        // and -1, and the sizes run from 2560 to 7038.
        add_points(fx_dia1_glow);
        for (int32_t i = 0; i < 4; i++) {
            const int32_t x = p.x + card_rand(2 * r) - r;
            // Between the burst's height and the ground; a burst at or under the ground
            // has no room and keeps its height.
            const int32_t y = p.y + card_rand(-p.y);
            const int32_t z = p.z + card_rand(2 * r) - r;
            ring_write(x, y, z, 5120 * (host_rand() % 3584 + 2048) >> 12);
        }
    }
    if (f == HIT_FRAME) queue_hit_event(int16_t(dia1_cards.first));
    if (f >= SHOWER_LAST) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_dia1_coin(int32_t) {
    task_slot &s = fx_running_slot();
    dia1_coin &d = slot_data<dia1_coin>(s);
    const int32_t f = s.word1;
    const psx_svector angles = {d.x_angle, 0, d.z_angle, 0};
    psx_matrix r = {};
    psx_rot_matrix(&angles, &r);
    card_place(&r, COIN_SCALE, &d.position);
    // The fading row takes over at 128 and loses 21 a frame, down to 2 at frame 30, the last.
    if (f < COIN_FADES)
        card_draw_row(&dia1_cards, ROW_COIN, 128);
    else
        card_draw_row(&dia1_cards, ROW_COIN_FADING, int16_t(128 - 21 * (f - COIN_FADES)));
    if (f >= COIN_LAST) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.velocity[0]);
    d.position.z = int16_t(d.position.z + d.velocity[2]);
    // In the air the coin moves by its old speed before gravity is added, and gravity itself loses
    // a sixteenth a frame: 40 becomes 38.
    if (d.position.y < 0) {
        d.position.y = int16_t(d.position.y + d.velocity[1]);
        d.velocity[1] = int16_t(d.velocity[1] + d.gravity);
        d.gravity = int16_t(d.gravity - (d.gravity >> 4));
    } else {
        // A bounce keeps two thirds of the coin's way and a quarter of its fall.
        d.velocity[0] = int16_t(d.velocity[0] / 3 * 2);
        d.velocity[2] = int16_t(d.velocity[2] / 3 * 2);
        // A fall of 200 turns into a rise of 50 to 94; the random part keeps the coins from
        // bouncing alike.
        d.velocity[1] = int16_t(-((d.velocity[1] >> 2) + host_rand() % 45));
        d.gravity = int16_t((d.gravity >> 3) + host_rand() % 25);
        d.position.y = int16_t(d.position.y + d.velocity[1]);
    }
    d.x_angle = int16_t(d.x_angle + d.x_spin);
    d.z_angle = int16_t(d.z_angle + d.z_spin);
    s.word1++;
}

void fx_dia1_glow(int32_t) {
    task_slot &s = fx_running_slot();
    draw_points(s, &glow_sprite, ROW_GLOW, 4);
    if (s.word1 >= GLOW_LAST) return fx_end(s);
    if (!fx_paused()) s.word1++;
}

void fx_dia1_sparkle(int32_t) {
    task_slot &s = fx_running_slot();
    // Drawn on frames 0 to 7, against the glow's three, so these entries must stay untouched in
    // the ring the longest.
    draw_points(s, &sparkle_sprite, ROW_SPARKLE, 2);
    if (s.word1 >= SPARKLE_LAST) return fx_end(s);
    if (!fx_paused()) s.word1++;
}

void load_fx_dia1(void) {
    card_load(&dia1_cards);
}

int32_t start_fx_dia1(uint16_t mask, int32_t actor) {
    return card_start(mask, actor, &dia1_cards);
}
