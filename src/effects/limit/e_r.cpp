// The timeline moves the acting actor itself: a dash of 50 a frame from 15 and the last
// third from 21 to the first strike point, a jump to the next point at each target step,
// back home in eighths from 114; strikes, glints and sounds come from its tables. A hit
// list shorter than five strikes leaves the missing strikes out (nothing is struck
// through the list's end mark).
#include "effects/limit/e_r.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/limit/record_pool.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *e_r_handle;
int32_t e_r_actor;
// home is the place taken at frame 0, pos the place written to the actor on each unpaused frame,
// and goal the strike point in use, which starts as home so that an empty hit list gives no strike
// point elsewhere.
e_r_point e_r_home, e_r_pos, e_r_goal;
// One pool for each strike, because splashes overlap: the strikes at 36 and 50 are 14 frames
// apart, while a drop can live for 16.
e_r_drop e_r_splashes[E_R_STRIKES][E_R_DROPS];

namespace {

// The two rock rows each start a run of four models, 2-5 and 6-9, and the rock's kind is added to
// them.
constexpr int32_t ROW_STREAK = 0, ROW_SPLASH = 1, ROW_ROCK = 2, ROW_ROCK_LATE = 6, ROW_RING = 10;
constexpr int32_t STRIKE_JOINT = 10;
constexpr uint8_t NO_ENTRY = 255;
constexpr int16_t LAST = 135;

// STEPS[k] lies between STRIKES[k - 1] and STRIKES[k] for k 1-4, for example 36, 40, 50. One
// counter can serve both tables only while that order holds.
constexpr int16_t STRIKES[E_R_STRIKES] = {36, 50, 66, 89, 109};
constexpr int16_t STEPS[E_R_STRIKES] = {0, 40, 58, 74, 93}; // for k 1-4
// The glint and sound tables are read through cursors that wait for an exact frame. Their frames
// must rise strictly: a repeated or earlier frame would never match, and the entries behind it
// would stay silent.
constexpr int16_t GLINTS[] = {24, 40, 58, 64, 74, 93, 108, 114, 122};
constexpr int16_t SOUND_FRAMES[] = {31, 36, 50, 66, 80, 89, 105, 109};
constexpr int16_t SOUND_IDS[] = {344, 109, 109, 141, 399, 152, 399, 152};
constexpr int32_t GLINT_COUNT = sizeof GLINTS / sizeof GLINTS[0];
constexpr int32_t SOUND_COUNT = sizeof SOUND_FRAMES / sizeof SOUND_FRAMES[0];

struct main_data {
    psx_svector point; // 2-4 joint entry 10 before each sound
    int16_t pad[5];
    int16_t glint;  // 10
    int16_t sound;  // 11
    // Target of the latest pick, or 255; it is kept from the step frame until the strike frame.
    int16_t target; // 12
    // Strikes passed so far, 0-5, counting those that had no target.
    int16_t strike; // 13
};

// Used by two tasks: the slash keeps the list's damage value, while the splash it starts may be
// given -1 to force the small form.
struct slash_data {
    psx_svector point;
    int16_t pad[6];
    int16_t strike; // 12
    int16_t damage; // 13
};

struct streak_data {
    int16_t x, y, z, speed;
    // Unit vector with 4096 as one.
    int32_t direction[3];
    int16_t across, along;
};

struct ring_data {
    psx_svector point;
    int16_t spin, spin_speed, size, shrink;
};

struct rock_data {
    psx_svector point;
    int16_t vertical, x_angle, z_angle, x_speed, z_speed, size, kind;
};

// These draw records are shared by the running tasks of a kind, so whatever differs between tasks
// must be set again before each draw.
effect_sprite_draw splash_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw streak_sprite = {nullptr, nullptr, 86, 100, 80, 0, 0, nullptr};
effect_model_draw ring_model = {nullptr, 0, 0, 128, 0, 0};
effect_model_draw rock_model = {nullptr, 0, 0, 128, 0, 0};
// The next free place in the primitive buffer; each draw takes it and hands back the new one, so a
// result that is not stored would let the next draw start at the old place.
void *e_r_cursor;

psx_svector joint_point(int32_t actor) {
    psx_svector p{};
    actor_joint_position(actor, fx_world.actor_joint(actor, STRIKE_JOINT), &p);
    p.pad = 0;
    return p;
}

// The reach of an actor: its size by its model's scale.
int32_t reach(int32_t actor) {
    // Fixed point with 4096 as one: size 400 at scale 6144 gives 600.
    return fx_world.actor_size(actor) * fx_world.actor_model_scale(actor) >> 12;
}

// The target of entry k with its hit joint as the goal, and the two actors' reach; 255
// when the list ends there.
int32_t pick(int32_t k, int32_t *d) {
    const uint8_t t = played_damage_entry(k);
    // Leaves before the goal and *d are written, so callers must test for 255 before they use
    // either.
    if (t == NO_ENTRY) return NO_ENTRY;
    psx_svector j;
    limit_hit_point(t, &j);
    // The facing in w is left alone; the two callers work it out after they have moved x and z
    // back from the joint.
    e_r_goal.x = j.x, e_r_goal.y = j.y, e_r_goal.z = j.z;
    *d = reach(e_r_actor) + reach(t);
    return t;
}

void place(const psx_svector &p) {
    if (fx_actor *a = fx_actor_of(e_r_actor)) a->x = p.x, a->y = p.y, a->z = p.z;
}

void face(int16_t facing) {
    if (fx_actor *a = fx_actor_of(e_r_actor)) a->facing = facing;
}

// ---- the strike's pieces

void fx_e_r_splash(int32_t) {
    task_slot &s = fx_running_slot();
    const slash_data &d = slot_data<slash_data>(s);
    const int32_t f = s.word1;
    // The modulo keeps the row inside the five pools whatever strike number arrives.
    e_r_drop *pool = e_r_splashes[d.strike % E_R_STRIKES];
    const int32_t paused = fx_paused();
    // Clears a drop and throws it from within 100 units of the point on each axis. Negative y is
    // up, so the negative vy lifts it and the positive ay pulls it back to the floor at 0.
    const auto spawn = [&](e_r_drop &p) {
        p = {};
        p.active = 1;
        p.x = int16_t(d.point.x + host_rand() % 200 - 100);
        p.y = int16_t(d.point.y + host_rand() % 200 - 100);
        p.z = int16_t(d.point.z + host_rand() % 200 - 100);
        const int32_t a = host_rand() % 4096;
        int32_t h;
        // Positive damage gives the large splash; zero and the forced -1 give one with roughly
        // half the speed.
        if (d.damage > 0) {
            h = host_rand() % 190 + 140;
            p.vy = int16_t(-(host_rand() % 270 + 120));
            p.ay = int16_t(host_rand() % 20 + 16);
            // The factor 6144 is one and a half, so sizes run from 2304 to 5758 in frame 0 and 512
            // x 1.5 = 768 less in frame 1.
            p.size = int16_t(6144 * (host_rand() % 2304 + 1536 - 512 * f) >> 12);
        } else {
            h = host_rand() % 90 + 70;
            p.vy = int16_t(-(host_rand() % 140 + 60));
            p.ay = int16_t(host_rand() % 10 + 8);
            p.size = int16_t(6144 * (host_rand() % 1792 + 1024 - 384 * f) >> 12);
        }
        // One random angle turns the single speed h into x and z, which spreads the drops in a
        // circle, not a square.
        p.vx = int16_t(-(h * psx_rsin(a) >> 12));
        p.vz = int16_t(h * psx_rcos(a) >> 12);
    };
    // Held back during a pause because f stands still then, and the first two frames would go on
    // filling the pool.
    if (f < 2 && !paused) limit_fill_free(pool, E_R_DROPS, 12, spawn);
    splash_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SPLASH, e_r_handle));
    splash_sprite.page_batch = render_object_get_batch(ROW_SPLASH, e_r_handle);
    for (int32_t i = 0; i < E_R_DROPS; i++) {
        e_r_drop &p = pool[i];
        if (!p.active) continue;
        // Age runs from 0 to 15 while a drop is drawn, so the grey falls from 128 to 8 and never
        // wraps below zero.
        const uint8_t c = uint8_t(128 - 8 * p.age);
        splash_sprite.r = splash_sprite.g = splash_sprite.b = c;
        const psx_svector at = {p.x, p.y, p.z, 0};
        effect_matrix_at(&at, p.size, -(p.size >> 3));
        e_r_cursor = draw_effect_sprite(&splash_sprite, nullptr, 12, e_r_cursor);
        // A pause still draws the drop but leaves its motion and age alone.
        if (paused) continue;
        p.x = int16_t(p.x + p.vx), p.y = int16_t(p.y + p.vy), p.z = int16_t(p.z + p.vz);
        p.vy = int16_t(p.vy + p.ay);
        // The pull itself grows by a sixteenth, but only from 16 up: 32 becomes 34, while the
        // small splash's 8 stays 8.
        p.ay = int16_t(p.ay + (p.ay >> 4));
        p.size = int16_t(p.size - 64);
        // Tested after the move, so a drop that has gone through the floor is not drawn there in
        // the next frame.
        if (p.y > 0 || p.age >= 15) p.active = 0;
        p.age++;
    }
    fx_draw_advance(s, 21);
}

// Draws one streak as a sprite whose y axis is turned onto its flight direction, then lets it slow
// down while it lengthens.
void fx_e_r_streak(int32_t) {
    task_slot &s = fx_running_slot();
    streak_data &d = slot_data<streak_data>(s);
    const psx_vector up = {0, -4096, 0};
    const psx_vector dir = {d.direction[0], d.direction[1], d.direction[2]};
    psx_vector axis;
    psx_matrix m{};
    // vector_angle also fills axis; as an argument it is evaluated before axis_angle_matrix runs,
    // which then reads the finished axis.
    axis_angle_matrix(vector_angle(&up, &dir, &axis), &m, &axis);
    // The streak's length is its y axis, so only y takes along. Both start equal and along alone
    // grows afterwards.
    const psx_vector scale = {d.across, d.along, d.across};
    psx_scale_matrix(&m, &scale);
    m.t[0] = d.x, m.t[1] = d.y, m.t[2] = d.z;
    psx_matrix work;
    fx_local_current(&m, &work);
    streak_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_STREAK, e_r_handle));
    streak_sprite.page_batch = render_object_get_batch(ROW_STREAK, e_r_handle);
    streak_sprite.frame = uint16_t(s.word1);
    e_r_cursor = draw_effect_sprite(&streak_sprite, nullptr, 12, e_r_cursor);
    if (fx_paused()) return;
    d.x = int16_t(d.x + (d.speed * d.direction[0] >> 12));
    d.y = int16_t(d.y + (d.speed * d.direction[1] >> 12));
    d.z = int16_t(d.z + (d.speed * d.direction[2] >> 12));
    // A sixteenth is lost each frame: a streak at speed 160 moves 160 now and 150 in the next
    // frame.
    d.speed = int16_t(d.speed - (d.speed >> 4));
    d.along = int16_t(d.along + (d.along >> 4));
    fx_draw_advance(s, 16);
}

// Shared by ring and rock: makes the angles into a matrix, sets it with size and place as the
// current transform, and looks the model up again for each draw.
void draw_turned(int32_t row, effect_model_draw &record, const psx_svector &angles, int32_t size,
                 const psx_svector &at) {
    psx_matrix m{};
    psx_rot_matrix(&angles, &m);
    psx_matrix work;
    fx_turned_current(&m, size, &at, &work);
    record.model = render_object_get_model(row, e_r_handle);
    e_r_cursor = draw_effect_model(&record, nullptr, 12, e_r_cursor);
}

void fx_e_r_ring(int32_t) {
    task_slot &s = fx_running_slot();
    ring_data &d = slot_data<ring_data>(s);
    // The shrinking can carry the size below zero, so this is tested before the size reaches a
    // matrix.
    if (d.size < 0) {
        fx_end(s);
        return;
    }
    draw_turned(ROW_RING, ring_model, {0, d.spin, 0, 0}, d.size, d.point);
    if (fx_paused()) return;
    d.spin = int16_t(d.spin + d.spin_speed);
    d.spin_speed = int16_t(d.spin_speed - (d.spin_speed >> 5));
    d.size = int16_t(d.size - d.shrink);
    // The shrink eases off too. For strike 3 the size starts at 6144 and loses 877, then 823, then
    // 772, which leaves 473 for the ninth draw.
    d.shrink = int16_t(d.shrink - (d.shrink >> 4));
    fx_draw_advance(s, 9);
}

void fx_e_r_rock(int32_t) {
    task_slot &s = fx_running_slot();
    rock_data &d = slot_data<rock_data>(s);
    const int32_t f = s.word1;
    // The fade meets the constant part without a jump: 338 - 21 x 10 is 128 at frame 10, and frame
    // 15 is down to 23. The models change to the late row on the same frame.
    rock_model.fade = int16_t(f < 10 ? 128 : 338 - 21 * f);
    draw_turned((f < 10 ? ROW_ROCK : ROW_ROCK_LATE) + (d.kind & 3), rock_model,
                {d.x_angle, 0, d.z_angle, 0}, d.size, d.point);
    if (fx_paused()) return;
    d.point.y = int16_t(d.point.y + d.vertical);
    // The speed is negative, so the rock rises faster each frame: -70 becomes -80, then -91.
    d.vertical = int16_t(d.vertical + d.vertical / 7);
    d.x_angle = int16_t(d.x_angle + d.x_speed);
    d.z_angle = int16_t(d.z_angle + d.z_speed);
    fx_draw_advance(s, 16);
}

// Throws twelve streaks from one point in random directions. When a task cannot be added its
// streak is left out and the rest go on.
void add_streaks(const psx_svector &at) {
    for (int32_t i = 0; i < 12; i++) {
        const int32_t speed = host_rand() % 280 + 68;
        const int32_t x = host_rand() % 4096 - 2048, y = host_rand() % 4096 - 2048,
                      z = host_rand() % 4096 - 2048;
        const psx_vector v = {x, y, z};
        psx_vector dir;
        psx_vector_normal(&v, &dir);
        // Gives 6000 to 9597, used for both width and starting length.
        const int16_t size = int16_t(9600 * (host_rand() % 1536 + 2560) >> 12);
        if (streak_data *d = fx_add<streak_data>(fx_e_r_streak))
            *d = {at.x, at.y, at.z, int16_t(speed), {dir.x, dir.y, dir.z}, size, size};
    }
}

// Called for strikes 3 and 4 only; the terms in k make the later one larger and give it 12 rocks
// instead of 11.
void add_ring_and_rocks(const psx_svector &at, int32_t k) {
    const int16_t spin = int16_t(host_rand() % 4096);
    const int16_t spin_speed = int16_t(host_rand() % 220 + 240);
    // k = 3 gives 1500 x 4096 / 1000 = 6144, and k = 4 gives 6963.
    const int16_t size = int16_t(((k - 2) * 200 + 1300) * 4096 / 1000);
    if (ring_data *r = fx_add<ring_data>(fx_e_r_ring))
        *r = {{at.x, 0, at.z, 0}, spin, spin_speed, size, int16_t(size / 7)};
    for (int32_t i = 0; i < k + 8; i++) {
        rock_data r{};
        r.point.x = int16_t(at.x + host_rand() % 1800 - 900);
        // Rocks start above the floor, for k = 3 between 100 and 879 units up, whereas the ring
        // lies at y 0.
        r.point.y = int16_t(-(host_rand() % 780 + 30 * (k - 2) + 70));
        r.point.z = int16_t(at.z + host_rand() % 1800 - 900);
        r.vertical = int16_t(-(host_rand() % 98 + 10 * (k - 2) + 16));
        r.x_angle = int16_t(host_rand() % 4096);
        r.z_angle = int16_t(host_rand() % 4096);
        r.x_speed = int16_t(host_rand() % 72 + 96);
        r.z_speed = int16_t(host_rand() % 128 + 74);
        // For k = 3 the first factor is 1693, and the random one takes it to a size between 529
        // and 1586.
        r.size = int16_t(((16 * k + 200) * 4096 / 600) * (host_rand() % 2560 + 1280) >> 12);
        r.kind = int16_t(host_rand() % 4);
        if (rock_data *d = fx_add<rock_data>(fx_e_r_rock)) *d = r;
    }
}

// Runs one strike for up to four frames: splash on frame 0, streaks on frame 1, and for the last
// two strikes the ring, rocks and shaking camera.
void fx_e_r_slash(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const slash_data d = slot_data<slash_data>(s);
    const int32_t f = s.word1;
    const int32_t k = d.strike;
    if (f == 0)
        if (slash_data *p = fx_add<slash_data>(fx_e_r_splash))
            *p = {d.point, {}, d.strike, int16_t(k == 0 ? -1 : d.damage)};
    // Comes after the splash is started, so a strike with a negative value still splashes but has
    // no streaks, rocks or shake.
    if (d.damage < 0) {
        fx_end(s);
        return;
    }
    if (f == 1 && k >= 2) add_streaks(d.point);
    if (f == 0 && k >= 3) add_ring_and_rocks(d.point, k);
    // Shakes by 140 on frames 0 and 2 and by 0 on frame 1; frame 3 then clears it, so the camera
    // is not left shaken.
    if (f <= 2 && k >= 3) camera_shake = int16_t(((f + 1) & 1) * 140);
    if (f >= 3) {
        camera_shake = 0;
        fx_end(s);
    }
    s.word1++;
}

// ---- the timeline

int32_t tint(int32_t f) {
    // Red climbs by 3 a frame to 48 at frame 16 and falls from 119 on, reaching 3 at 134 and 0
    // exactly at the last frame, 135.
    if (f == 0) return 0;
    if (f <= 16) return 3 * f;
    if (f <= 118) return 48;
    return 48 - 3 * (f - 119);
}

// The x and z steps of the current movement.
struct {
    // Set on frames 15, 21 and 114 and reused by the frames that follow, so it must outlive a
    // call.
    int16_t x, z;
} e_r_step;

// Moves pos in the horizontal plane only. With the goal 900 away, frames 15-20 cover 6 x 50 = 300,
// and frames 21-23 take 200 each. A goal nearer than 300 is overrun and the thirds lead back to
// it.
void move(int32_t f) {
    if (f == 15) {
        const psx_vector v = {e_r_goal.x - e_r_pos.x, 0, e_r_goal.z - e_r_pos.z};
        psx_vector unit;
        psx_vector_normal(&v, &unit);
        e_r_step.x = int16_t(unit.x * 50 >> 12), e_r_step.z = int16_t(unit.z * 50 >> 12);
    } else if (f == 21) {
        e_r_step.x = int16_t((e_r_goal.x - e_r_pos.x) / 3),
        e_r_step.z = int16_t((e_r_goal.z - e_r_pos.z) / 3);
    } else if (f == 114) {
        e_r_step.x = int16_t((e_r_home.x - e_r_pos.x) / 8),
        e_r_step.z = int16_t((e_r_home.z - e_r_pos.z) / 8);
    }
    if ((f >= 15 && f <= 23) || (f >= 114 && f <= 121)) {
        e_r_pos.x = int16_t(e_r_pos.x + e_r_step.x);
        e_r_pos.z = int16_t(e_r_pos.z + e_r_step.z);
    }
    // Division by 8 drops remainders, so eight steps may end a few units short; setting pos
    // outright removes that.
    if (f >= 122 && f <= 125) e_r_pos = e_r_home;
}

void strike(main_data &d) {
    const int32_t k = d.strike;
    // Counted before the target test, so that the step and strike tables keep their pace when the
    // hit list has run out.
    d.strike++;
    if (d.target == NO_ENTRY) return;
    effect_event *e = push_effect_event(FX_EVENT_HIT_INDEXED);
    e->word[0] = d.target;
    e->word[8] = int16_t(k);
    // The event is already queued here, so a slash that cannot be added costs only the visuals.
    if (slash_data *p = fx_add<slash_data>(fx_e_r_slash))
        *p = {joint_point(e_r_actor), {}, int16_t(k), int16_t(played_damage_value(k))};
}

void fx_e_r_main(int32_t) {
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int32_t f = s.word1;
    // Drawn before the pause test, so the red tint stays on the screen while the effect is paused.
    fill_screen_colour(uint8_t(tint(f)), 0, 0);
    if (fx_paused()) return;
    if (f == 0) {
        psx_svector p{}, angles{};
        fx_world.actor_place(e_r_actor, &p, &angles);
        e_r_home = {p.x, p.y, p.z, p.pad};
        e_r_pos = e_r_home;
        // Must come before the first pick, which leaves the goal as it is when there is no target.
        e_r_goal = e_r_home;
        d.target = int16_t(e_r_first_target(0));
        if (d.target != NO_ENTRY) face(e_r_goal.w);
    }
    move(f);
    if (d.strike >= 1 && d.strike < E_R_STRIKES && f == STEPS[d.strike]) {
        d.target = int16_t(e_r_next_target(d.strike));
        if (d.target != NO_ENTRY) {
            // From the second target on there is no run: pos is set to the goal at once, and the
            // strike follows 8 to 16 frames later.
            e_r_pos.x = e_r_goal.x, e_r_pos.z = e_r_goal.z;
            face(e_r_goal.w);
        }
    }
    if (d.strike < E_R_STRIKES && f == STRIKES[d.strike]) strike(d);
    if (d.glint < GLINT_COUNT && f == GLINTS[d.glint]) {
        actor_glint(e_r_actor);
        d.glint++;
    }
    if (d.sound < SOUND_COUNT && f == SOUND_FRAMES[d.sound]) {
        d.point = joint_point(e_r_actor);
        limit_sound_at(SOUND_IDS[d.sound], &d.point);
        d.sound++;
    }
    // Precedes place, so the last write to the actor puts it back at home. The height is home's on
    // each frame.
    if (f >= LAST) e_r_pos = e_r_home;
    place({e_r_pos.x, e_r_home.y, e_r_pos.z, 0});
    if (f >= LAST) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_e_r_setup(int32_t) {
    fx_end(fx_running_slot());
    // The clearing matters because the glint, sound and strike cursors must start at 0.
    if (main_data *d = fx_add<main_data>(fx_e_r_main)) *d = {};
}

// The target mask has no part here; whom to strike comes from the played hit list, entry by entry.
void begin_fx_e_r(uint16_t, int32_t actor) {
    fx_begin_draw_list();
    e_r_cursor = psx_get_prim_buffer();
    fx_add_task(fx_e_r_setup);
    e_r_actor = actor;
}

} // namespace

int32_t e_r_first_target(int32_t k) {
    int32_t d = 0;
    const int32_t t = pick(k, &d);
    if (t == NO_ENTRY) return t;
    psx_svector a{}, b{}, angles{};
    fx_world.actor_place(e_r_actor, &a, &angles);
    fx_world.actor_place(t, &b, &angles);
    // The direction comes from the two actors' places, while the goal being shifted is the
    // target's hit joint.
    const int32_t h = psx_ratan2(b.x - a.x, b.z - a.z);
    // turn is 2048 - h, which makes both shifts point back to the actor. For a target straight
    // along z, h is 0, turn is 2048 with cosine -4096, and with d = 600 the goal's z falls by 600.
    const int32_t turn = 4096 - (h + 2048);
    e_r_goal.x = int16_t(e_r_goal.x - (d * psx_rsin(turn) >> 12));
    e_r_goal.z = int16_t(e_r_goal.z + (d * psx_rcos(turn) >> 12));
    e_r_goal.w = int16_t(h + 2048);
    return t;
}

int32_t e_r_next_target(int32_t k) {
    int32_t d = 0;
    const int32_t t = pick(k, &d);
    if (t == NO_ENTRY) return t;
    const fx_actor *a = fx_actor_of(t);
    // Uses the facing the target has at home; an actor that cannot be found counts as facing 0.
    // With 0 and d = 600 the goal's z falls by 600 and the striker is turned to 2048.
    const int32_t e = a ? a->home_facing : 0;
    e_r_goal.x = int16_t(e_r_goal.x + (d * psx_rsin(e) >> 12));
    e_r_goal.z = int16_t(e_r_goal.z - (d * psx_rcos(e) >> 12));
    e_r_goal.w = int16_t(e + 2048);
    return t;
}

void load_fx_e_r(void) {
    fx_load_module(&e_r_handle, "limit3/e_r");
}

int32_t start_fx_e_r(uint16_t targets, int32_t actor) {
    load_fx_e_r();
    // The module is loaded before this test, so it is in memory even when nobody is targeted.
    if (!fx_has_targets(targets)) return 0;
    begin_fx_e_r(targets, actor);
    return 0;
}
