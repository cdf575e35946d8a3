#include "effects/enemy/cards/joker2.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"
#include "effects/magic/stop.h"

namespace {

constexpr int32_t CLOCK_SOUND = 87;
constexpr int32_t ROW_HAND = 2, ROW_AFTER = 3, ROW_BODY = 4, ROW_FACE = 5;
constexpr int32_t BODY_GROWS = 4, FACE_SHOWS = 3, FACE_GROWS = 11, HAND_SHOWS = 15,
                  HAND_SWEEPS = 23;
constexpr int32_t HIT_FRAME = 25, TURN_FRAME = 25, LAST_FRAME = 35;

struct joker2_part {
    psx_svector position; // 2-5: the target's hit joint
    int16_t angle;        // 6: about z
    int16_t facing;       // 7
    int16_t distance;     // 8
    int16_t step;         // 9
    int16_t scale;        // 10
    int16_t growth;       // 11
    int16_t cap;          // 12
    int16_t shrink;       // 13
    int16_t target;       // 14
};

void draw_part(const joker2_part &d, int32_t row, int16_t fade, int16_t angle, int32_t scale) {
    card_place_facing(&d.position, d.facing, angle, d.distance, scale);
    card_draw_row(&joker2_cards, row, fade);
}

// From the hit on every part spins away, shrinks and slides toward the smaller distance.
void turn_away(joker2_part &d) {
    d.angle = int16_t(d.angle + 128);
    d.scale = int16_t(d.scale - d.shrink);
    d.distance = int16_t(d.distance - d.step);
}

void add_part(task_routine routine, const joker2_part &part) {
    if (joker2_part *p = card_add_as<joker2_part>(routine, &joker2_cards)) *p = part;
}

void joker2_start_clock(int16_t target) {
    const int32_t size = fx_world.actor_size(target) + 256;
    const int32_t distance = card_at_most(size, 1900), m = card_at_most(size, 1266);
    const int32_t big = m * 4096 / 1000, a = m * 200 / 1000, b = m * 264 / 1000;
    const int32_t face_size = m * 4096 / 1120;
    joker2_part base = {};
    base.position = card_joint(target, 0);
    base.facing = skill_facing(target);
    base.target = target;

    joker2_part body = base;
    body.distance = int16_t(distance);
    body.growth = int16_t(big / 4);
    body.shrink = int16_t(big / 10);
    joker2_part face = base;
    face.step = int16_t(a / 10);
    face.growth = int16_t(face_size / 8);
    face.shrink = int16_t(face_size / 10);
    joker2_part hand = base;
    hand.angle = 2048;
    hand.step = int16_t(b / 10);
    hand.scale = hand.cap = int16_t(2 * big);
    hand.growth = int16_t(big / 8);
    hand.shrink = int16_t(big / 10);

    add_part(fx_joker2_clock_body, body);
    face.distance = int16_t(distance + a);
    add_part(fx_joker2_clock_face, face);
    hand.distance = int16_t(distance + b);
    add_part(fx_joker2_clock_hand, hand);
    face.distance = int16_t(distance - a);
    add_part(fx_joker2_clock_face, face);
    hand.distance = int16_t(distance - b);
    add_part(fx_joker2_clock_hand, hand);
}

void joker2_suit(int16_t first, int16_t) {
    joker2_start_clock(first);
    play_effect_sound(' ', pan_of_targets(uint16_t(joker2_cards.mask)), CLOCK_SOUND);
}

} // namespace

card_module joker2_cards = {"special/joker2", 1, 0, nullptr, joker2_suit, nullptr, 0, 0, 0, {}};

void fx_joker2_clock_body(int32_t) {
    task_slot &s = fx_running_slot();
    joker2_part &d = slot_data<joker2_part>(s);
    draw_part(d, ROW_BODY, 0, d.angle, d.scale);
    if (s.word1 >= LAST_FRAME) return fx_end(s);
    if (fx_paused()) return;
    if (s.word1 == HIT_FRAME) queue_hit_event(d.target);
    if (s.word1 < BODY_GROWS) d.scale = int16_t(d.scale + d.growth);
    if (s.word1 >= TURN_FRAME) {
        d.angle = int16_t(d.angle + 128);
        d.scale = int16_t(d.scale - d.shrink);
    }
    s.word1++;
}

void fx_joker2_clock_face(int32_t) {
    task_slot &s = fx_running_slot();
    joker2_part &d = slot_data<joker2_part>(s);
    const int32_t f = s.word1;
    if (f >= FACE_SHOWS) {
        draw_part(d, ROW_FACE, 128, d.angle, d.scale);
        if (f >= LAST_FRAME) return fx_end(s);
    }
    if (fx_paused()) return;
    if (f >= FACE_SHOWS && f < FACE_GROWS) d.scale = int16_t(d.scale + d.growth);
    if (f >= TURN_FRAME) turn_away(d);
    s.word1++;
}

void fx_joker2_clock_hand(int32_t) {
    task_slot &s = fx_running_slot();
    joker2_part &d = slot_data<joker2_part>(s);
    const int32_t f = s.word1;
    if (f >= HAND_SHOWS) {
        draw_part(d, ROW_HAND, 0, d.angle, d.scale);
        // Each after-image one growth step larger than the last drawn, while its own angle
        // lies in the half turn the hand sweeps.
        int32_t scale = d.scale;
        for (int32_t i = 0; i < STOP_TRAIL; i++) {
            const int32_t angle = stop_trail[0][i] + (f - HAND_SHOWS) * 256;
            if (angle < 2048 || angle > 4095) continue;
            scale = card_at_most(scale + d.growth, d.cap);
            psx_set_far_color(0, 0, 0);
            draw_part(d, ROW_AFTER, stop_trail[1][i], int16_t(angle), scale);
        }
        if (f >= LAST_FRAME) return fx_end(s);
    }
    if (fx_paused()) return;
    if (f >= HAND_SHOWS && f < HAND_SWEEPS) {
        d.angle = int16_t(d.angle + 256);
        d.scale = int16_t(d.scale - d.growth);
    }
    if (f >= TURN_FRAME) turn_away(d);
    s.word1++;
}

void load_fx_joker2(void) {
    card_load(&joker2_cards);
}

int32_t start_fx_joker2(uint16_t mask, int32_t actor) {
    return card_start(mask, actor, &joker2_cards);
}
