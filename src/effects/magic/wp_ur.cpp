// The volley and the coin spray keep their own timelines; the stars' flights are the
// shared ones.
#include "effects/magic/wp_ur.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/throws.h"
#include "host/host_rand.h"

namespace {

// Rows from MODELS on are the copies drawn while fading: row + MODELS is the copy of row, so the
// coin in row 14 fades as row 29.
constexpr int32_t MODELS = 15;
constexpr int32_t COIN_ROW = 14;
constexpr int32_t COIN_SOUND = 672, DART_SOUND = 345;
constexpr int32_t COINS = 24;
constexpr int32_t COIN_TABLE = 6;
// The hit frames stand both in the style table and in the timelines' own tests, so one constant
// keeps the two in step.
constexpr int16_t VOLLEY_HIT = 26, COIN_HIT = 25, TIMELINE_LAST = 30;

constexpr throw_style STYLES[] = {
    {THROW_SINGLE, 6, THROW_FLIES, THROW_ALIGNED, THROW_LOCAL_Y_FLAT, 0, 0, 0, -1, 0, 700, 0, 7,
     345, 22, 1, 512, 30},
    {THROW_SINGLE, 4, THROW_BOOMERANG, THROW_ALIGNED, THROW_LOCAL_Y_FLAT, 0, 0, 0, -1, 0, 700, 0,
     20, 345, -1, 0, 0, 24},
    {THROW_VOLLEY, 0, THROW_FLIES, THROW_ALIGNED, THROW_LOCAL_X_FIRST, 0, 0, 0, -1, 0, 0, 0,
     VOLLEY_HIT, 341, -1, 0, 0, 30},
    {THROW_COINS, 0, THROW_STOPS, THROW_ALIGNED, THROW_LOCAL_NONE, 0, 0, 0, -1, 0, 0, 0, COIN_HIT,
     0, -1, 0, 0, 30},
};
// The motion style of each weapon.
constexpr int32_t STYLE_OF[] = {0, 1, 0, 1, 0, 0, 0, 0, 2, 1, 2, 1, 0, 0, 3};

struct timeline_data {
    int16_t module;
};

// ---- the volley

void moved(throw_flight &f) {
    f.position.x = int16_t(f.position.x + f.vx);
    f.position.y = int16_t(f.position.y + f.vy);
    f.position.z = int16_t(f.position.z + f.vz);
}

// Spins the model about its own x axis first and then turns it to the module's direction, so the
// direction must be set before a flight is drawn.
void draw_aligned(throw_module *m, const throw_flight &f, int32_t frame, int32_t row,
                  int32_t fade) {
    const psx_svector angles = {f.spin_a, 0, 0, 0};
    psx_matrix turn;
    psx_rot_matrix_yxz(&angles, &turn);
    throw_align(m->direction, &turn);
    throw_draw(m, f, frame, turn, 0, row, fade);
}

// Shows the plain star on frames 0 and 1, then its copy with fade 0, 512 and 1024 on frames 2 to
// 4. A pause still draws it but stops both movement and the frame count.
void fx_wp_ur_launch(int32_t) {
    task_slot &s = fx_running_slot();
    throw_flight &f = slot_data<throw_flight>(s);
    // The pad of the position carries the module number, put there when the flight was added.
    throw_module *m = throw_module_at(f.position.pad);
    const int32_t frame = s.word1;
    draw_aligned(m, f, frame, frame <= 1 ? m->variant : m->variant + MODELS,
                 frame <= 1 ? 0 : (frame - 2) * 512);
    if (frame >= 4) fx_end(s);
    if (fx_paused()) return;
    moved(f);
    f.spin_a = int16_t(f.spin_a + f.spin_a_step);
    s.word1++;
}

// Fades in over frames 0 to 3 (4096 down to 1024), stays plain, and fades out over its last five
// frames. With a life of 22 it is plain from 4 to 17 and fades from 0 on frame 18 to 4096 on frame
// 22.
void fx_wp_ur_dart(int32_t) {
    task_slot &s = fx_running_slot();
    throw_flight &f = slot_data<throw_flight>(s);
    throw_module *m = throw_module_at(f.position.pad);
    const int32_t frame = s.word1, life = f.life;
    int32_t row = m->variant + MODELS, fade = 0;
    if (frame <= 3)
        fade = 4096 - 1024 * frame;
    else if (frame <= life - 5)
        row = m->variant;
    else
        fade = (frame - (life - 4)) * 1024;
    draw_aligned(m, f, frame, row, fade);
    if (frame >= life) fx_end(s);
    if (fx_paused()) return;
    if (frame <= 3) {
        moved(f);
        f.spin_a = int16_t(f.spin_a + f.spin_a_step);
    }
    // The dart has made its four moves by now. The pause check above comes first, so a pause on
    // this frame does not repeat the sound.
    if (frame == 4) throw_hit_sound(m, DART_SOUND);
    s.word1++;
}

void fx_wp_ur_main_2(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t number = slot_data<timeline_data>(s).module;
    throw_module *m = throw_module_at(number);
    const int16_t frame = s.word1;
    // A reference, not a copy: what throw_launch_direction puts into the direction on frame 0 is
    // seen by the velocities worked out after it.
    const psx_vector &d = m->direction;
    if (frame == 0) {
        throw_launch_direction(m, nullptr);
        if (throw_flight *f = fx_add<throw_flight>(fx_wp_ur_launch)) {
            f->position = {m->from.x, m->from.y, m->from.z, number};
            f->vx = int16_t(throw_mul12(300, d.x));
            f->vy = int16_t(throw_mul12(300, d.y));
            f->vz = int16_t(throw_mul12(300, d.z));
            f->spin_a_step = 700;
        }
    }
    if (frame >= 7 && frame <= 13) {
        const int32_t size = fx_world.actor_size(m->first);
        psx_svector at = m->target;
        at.x = int16_t(at.x + fx_rand_mod(2 * size) - size);
        at.y = int16_t(at.y + fx_rand_mod(2 * size) - size);
        at.z = int16_t(at.z + fx_rand_mod(2 * size) - size);
        // The random numbers are drawn before a slot is asked for, so the sequence moves on
        // equally when fx_add returns null.
        const int32_t r = host_rand() % 150 + 300;
        const int32_t spin = host_rand() % 200 + 300;
        const int32_t step = host_rand() % 300 + 400;
        if (throw_flight *f = fx_add<throw_flight>(fx_wp_ur_dart)) {
            f->vx = int16_t(throw_mul12(r, d.x));
            f->vy = int16_t(throw_mul12(r, d.y));
            f->vz = int16_t(throw_mul12(r, d.z));
            // Four velocities back: the dart flies in over four frames and meets its point.
            f->position = {int16_t(at.x - 4 * f->vx), int16_t(at.y - 4 * f->vy),
                           int16_t(at.z - 4 * f->vz), number};
            f->spin_a = int16_t(spin);
            f->spin_a_step = int16_t(step);
            // Later darts live shorter so that all finish together: the one added on frame 7 lives
            // 22 frames, the one on frame 13 lives 16, and both sums give 29.
            f->life = int16_t(29 - frame);
        }
    }
    if (frame == VOLLEY_HIT) throw_hit(m, STYLES[2].sound);
    if (frame >= TIMELINE_LAST) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// ---- the coin spray

struct coin_entry {
    int32_t actor;
    psx_svector point;
    int16_t spread;
    // Counts tries rather than coins in the air: it rises before the quota test and also when no
    // slot is free, so it may end above the quota.
    int32_t thrown;
};
// A spray alternates between reshuffling and throwing, one round over the targets at a time, until
// each target has had its quota.
enum coin_phase : int32_t { COINS_THROWING, COINS_RESHUFFLE, COINS_DONE };
coin_entry coin_table[COIN_TABLE];
// This state exists once and is set afresh on frame 0 of the coin timeline, so it serves one spray
// at a time.
int32_t coin_count, coin_quota, coin_phase, coin_order[COIN_TABLE], coin_index;

void fx_wp_ur_coin(int32_t) {
    task_slot &s = fx_running_slot();
    throw_flight &f = slot_data<throw_flight>(s);
    throw_module *m = throw_module_at(f.position.pad);
    const int32_t frame = s.word1;
    const psx_svector angles = {0, 0, 1024, 0};
    psx_matrix turn;
    psx_rot_matrix(&angles, &turn);
    const psx_vector v = {f.vx, f.vy, f.vz};
    psx_vector way;
    // The coin faces along its own velocity; the module's direction cannot serve, since
    // throw_coins overwrites it for each coin.
    psx_vector_normal(&v, &way);
    throw_align(way, &turn);
    // 4096 is full size, so 3276 draws the coin at about 0.8.
    const psx_vector k = {3276, 3276, 3276};
    psx_scale_matrix(&turn, &k);
    throw_draw(m, f, frame, turn, 0, frame <= 5 ? COIN_ROW : COIN_ROW + MODELS,
               frame <= 5 ? 0 : (frame - 6) * 1024);
    if (frame >= 10) fx_end(s);
    if (fx_paused()) return;
    if (frame <= 3) moved(f);
    s.word1++;
}

void reshuffle(void) {
    const int32_t n = coin_count;
    if (n == 1) {
        coin_order[0] = 0;
    } else if (n == 2) {
        const int32_t r = host_rand() % 2;
        coin_order[0] = r, coin_order[1] = 1 - r;
    } else {
        for (int32_t i = 0; i < n; i++)
            coin_order[i] = i;
        // Swaps each place with a random one from itself onward, which keeps the order a
        // permutation. With three targets, place 0 picks among 0 to 2 and place 1 among 1 and 2;
        // the last needs no draw.
        for (int32_t i = 0; n - i > 1; i++) {
            const int32_t k = i + host_rand() % (n - i);
            const int32_t t = coin_order[i];
            coin_order[i] = coin_order[k], coin_order[k] = t;
        }
    }
    coin_phase = COINS_THROWING;
    coin_index = 0;
}

// Serves one target a frame with up to two coins. Six targets have a quota of 4, so two rounds of
// six frames finish the spray; a single target takes its 24 in twelve frames.
void throw_coins(throw_module *m, int16_t number) {
    coin_entry &e = coin_table[coin_order[coin_index]];
    for (int32_t c = 0; c < 2; c++) {
        if (++e.thrown > coin_quota) break;
        psx_svector aim = e.point;
        aim.x = int16_t(aim.x + fx_rand_mod(2 * e.spread) - e.spread);
        aim.y = int16_t(aim.y + fx_rand_mod(2 * e.spread) - e.spread);
        aim.z = int16_t(aim.z + fx_rand_mod(2 * e.spread) - e.spread);
        const psx_vector d = {aim.x - m->from.x, aim.y - m->from.y, aim.z - m->from.z};
        // psx_vector_normal writes the unit vector and returns the squared length, so the root is
        // the distance. A quarter of it a frame matches the coin's four moves: 2000 away means 500
        // a frame.
        const int32_t speed = psx_sqrt(psx_vector_normal(&d, &m->direction)) / 4;
        if (throw_flight *f = fx_add<throw_flight>(fx_wp_ur_coin)) {
            f->position = {m->from.x, m->from.y, m->from.z, number};
            f->vx = int16_t(throw_mul12(speed, m->direction.x));
            f->vy = int16_t(throw_mul12(speed, m->direction.y));
            f->vz = int16_t(throw_mul12(speed, m->direction.z));
        }
    }
    if (++coin_index < coin_count) return;
    int32_t all = 1;
    for (int32_t i = 0; i < coin_count; i++)
        all = all && coin_table[i].thrown >= coin_quota;
    coin_phase = all ? COINS_DONE : COINS_RESHUFFLE;
}

void fx_wp_ur_main_3(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t number = slot_data<timeline_data>(s).module;
    throw_module *m = throw_module_at(number);
    const int16_t frame = s.word1;
    if (frame == 0) {
        // The table holds six targets: the enemies' six slots. A larger mask shares the
        // coins over its first six; every target of the mask is still struck.
        coin_count = 0;
        for (int32_t j = 0; j < 10 && coin_count < COIN_TABLE; j++) {
            if (!(m->mask & (1 << j))) continue;
            coin_entry &e = coin_table[coin_count++];
            e.actor = j;
            actor_joint_position(j, fx_world.actor_joint(j, 0), &e.point);
            const int32_t size = fx_world.actor_size(j);
            e.spread = int16_t(size < 1200 ? size : 1200);
            e.thrown = 0;
        }
        // The division rounds down: four targets get 6 coins each, five get 4 each and 20 in all.
        // An empty mask skips the division and goes straight to COINS_DONE, so reshuffle never
        // sees a count of 0.
        coin_quota = coin_count ? COINS / coin_count : 0;
        coin_phase = coin_count ? COINS_RESHUFFLE : COINS_DONE;
        play_effect_sound(' ', 64, COIN_SOUND);
    }
    // Reshuffling comes before throwing so that a new round throws in the same frame and no frame
    // is lost between rounds.
    if (coin_phase == COINS_RESHUFFLE) reshuffle();
    if (coin_phase == COINS_THROWING) throw_coins(m, number);
    if (frame == COIN_HIT)
        for (int16_t a = 0; a < 10; a++)
            if (m->mask & (1 << a)) queue_hit_event(a);
    if (frame >= TIMELINE_LAST) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// The variant indexes STYLE_OF unchecked, so it must lie between 0 and 14.
int32_t start(int32_t variant, uint16_t targets, int32_t actor) {
    return throw_start(&wp_ur_module, variant, STYLE_OF[variant], targets, actor);
}

} // namespace

// The timeline list goes by position, and the null entries hold the places around the volley and
// the coin spray.
throw_module wp_ur_module = {.folder = "item/wp_ur",
                             .models = MODELS,
                             .styles = STYLES,
                             .style_count = int32_t(sizeof STYLES / sizeof STYLES[0]),
                             .timelines = {nullptr, fx_wp_ur_main_2, fx_wp_ur_main_3, nullptr}};

// Read by the tests only.
int32_t wp_ur_coin_targets(void) {
    // Keeps the count of the last spray until the next one reaches its frame 0.
    return coin_count;
}

void load_fx_wp_ur(void) {
    throw_load(&wp_ur_module);
}

int32_t start_fx_wp_ur_0(uint16_t targets, int32_t actor) {
    return start(0, targets, actor);
}

int32_t start_fx_wp_ur_1(uint16_t targets, int32_t actor) {
    return start(1, targets, actor);
}

int32_t start_fx_wp_ur_2(uint16_t targets, int32_t actor) {
    return start(2, targets, actor);
}

int32_t start_fx_wp_ur_3(uint16_t targets, int32_t actor) {
    return start(3, targets, actor);
}

int32_t start_fx_wp_ur_4(uint16_t targets, int32_t actor) {
    return start(4, targets, actor);
}

int32_t start_fx_wp_ur_5(uint16_t targets, int32_t actor) {
    return start(5, targets, actor);
}

int32_t start_fx_wp_ur_6(uint16_t targets, int32_t actor) {
    return start(6, targets, actor);
}

int32_t start_fx_wp_ur_7(uint16_t targets, int32_t actor) {
    return start(7, targets, actor);
}

// Variants 8 and 10 are the two that STYLE_OF sends to the volley.
int32_t start_fx_wp_ur_8(uint16_t targets, int32_t actor) {
    return start(8, targets, actor);
}

int32_t start_fx_wp_ur_9(uint16_t targets, int32_t actor) {
    return start(9, targets, actor);
}

int32_t start_fx_wp_ur_10(uint16_t targets, int32_t actor) {
    return start(10, targets, actor);
}

int32_t start_fx_wp_ur_11(uint16_t targets, int32_t actor) {
    return start(11, targets, actor);
}

int32_t start_fx_wp_ur_12(uint16_t targets, int32_t actor) {
    return start(12, targets, actor);
}

int32_t start_fx_wp_ur_13(uint16_t targets, int32_t actor) {
    return start(13, targets, actor);
}

// The only variant with the coin style; its number equals COIN_ROW, the row the coin task draws.
int32_t start_fx_wp_ur_14(uint16_t targets, int32_t actor) {
    return start(14, targets, actor);
}
