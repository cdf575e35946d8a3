// Each ribbon is a trail ring of points sampled from the acting actor's joint: every
// frame its points are spread into a twisted band by the kind's profile (half-width angle
// and radius by the point's age) and drawn as gouraud quads, depth-cued from the far
// colour at the head to the near colour at the tail. The timeline starts the trio at
// frame 12 (the red form's second at 21) and the burst at 27; no target is hit.
#include "effects/limit/mrk_toln.h"

#include <algorithm>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/band.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *mrk_toln_handle;
// Set at each start and read by the running tasks, which look up the actor's joint and facing
// afresh as they run.
int32_t mrk_toln_actor;
int32_t mrk_toln_first_target;
mrk_toln_colour_set mrk_toln_colours[2];
// Storage behind the rings: refs[k] of a trail points at its points[k], so a point is overwritten
// when head comes round to its slot again.
psx_svector mrk_toln_points[MRK_TOLN_TRAILS][MRK_TOLN_POINTS];
mrk_toln_ring mrk_toln_trails[MRK_TOLN_TRAILS];
mrk_toln_spark mrk_toln_sparks[MRK_TOLN_SPARKS];
// Next pool entry to write. It wraps at MRK_TOLN_SPARKS, so the oldest sparks are overwritten
// first.
int32_t mrk_toln_spark_next;

namespace {

constexpr int32_t ROW_SMOKE = 0, ROW_SPARK = 1;
constexpr int32_t TRAIL_JOINT = 10;
constexpr int16_t TRAIL_HEIGHT = -380;
constexpr int32_t SWING_SOUND = 390, BURST_SOUND = 419;

struct profile {
    int16_t a, b; // half-width angle, radius
};
// Indexed by a point's age, 0 being the newest. draw_trail starts at 1, so the first pair is not
// read, and a kind's most must stay below its table's length: 22 against 24 entries here, 15
// against 16 in SECOND_PROFILE.
constexpr profile FIRST_PROFILE[MRK_TOLN_POINTS] = {
    {0, 0},     {128, 100}, {148, 180}, {168, 240}, {180, 290}, {198, 330}, {208, 370}, {216, 400},
    {224, 410}, {224, 420}, {224, 425}, {224, 420}, {220, 415}, {210, 410}, {200, 405}, {190, 400},
    {175, 395}, {155, 390}, {135, 385}, {110, 380}, {80, 375},  {65, 370},  {50, 365},  {45, 365}};
constexpr profile SECOND_PROFILE[16] = {
    {0, 0},     {64, 50},   {96, 150},  {128, 270}, {148, 340}, {168, 400}, {180, 450}, {198, 490},
    {208, 520}, {216, 540}, {224, 565}, {228, 580}, {240, 605}, {255, 625}, {270, 645}, {285, 665}};

// What differs between the two kinds of ribbon.
struct trail_kind {
    int32_t set;       // colour set
    int32_t threshold; // frames of 2 points before 4 points a frame
    const profile *shape;
    int32_t most; // segments drawn at most
    // Past shrink_after the ring loses two points a frame; at end_at the task draws one last time
    // and ends.
    int32_t shrink_after, end_at;
    int16_t offset, radius, push; // of the trio's trails
};
constexpr trail_kind FIRST_KIND = {0, 10, FIRST_PROFILE, 22, 15, 24, 0, 120, -600};
constexpr trail_kind SECOND_KIND = {1, 2, SECOND_PROFILE, 15, 6, 16, 1000, 300, -800};

struct main_data {
    psx_svector target; // 2-4 the first target's hit joint
    int16_t pad[5];
    // First trail of the next trio: 0 at the start, 3 once one trio has been started.
    int16_t next_trail; // 10
};

struct trail_data {
    int16_t pad[4];
    int16_t offset; // 6
    int16_t pad7;
    int16_t radius; // 8
    int16_t push;   // 9
    int16_t trail;  // 10
};

struct burst_data {
    psx_svector point; // 2-4
};

// The task holds a range of the shared spark pool, not the sparks themselves.
struct sparks_data {
    int16_t pad[4];
    int16_t count; // 6
    int16_t pad7[3];
    int16_t first; // 10
};

struct smoke_data {
    psx_svector position; // 2-4
    int16_t drift_x;      // 6
    int16_t pad7;
    int16_t drift_z; // 8
    int16_t pad9;
    int16_t size; // 10
};

effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw smoke_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *mrk_toln_cursor;

int16_t actor_facing(int32_t actor) {
    psx_svector place{}, angles{};
    fx_world.actor_place(actor, &place, &angles);
    return angles.y;
}

psx_svector joint_point(int32_t actor) {
    psx_svector p{};
    actor_joint_position(actor, fx_world.actor_joint(actor, TRAIL_JOINT), &p);
    // The joint's own height is dropped, so the sampled path is flat and the ribbon's rise and
    // fall come from the twist.
    p.y = TRAIL_HEIGHT;
    p.pad = 0;
    return p;
}

psx_svector *newest(const mrk_toln_ring &r, int32_t behind) {
    // The remainder of a negative number is negative in C++, so a full turn is added and the
    // remainder taken again: head 0 and behind 2 give -3, then 21. behind must be less than the
    // ring's length, or the entry may be stale or null.
    return r.refs[((r.head - 1 - behind) % MRK_TOLN_POINTS + MRK_TOLN_POINTS) % MRK_TOLN_POINTS];
}

void push_point(int32_t trail, const psx_svector &p) {
    mrk_toln_ring &r = mrk_toln_trails[trail];
    // The point is copied into the slot at head before the push, because the push stores just the
    // address and then moves head on.
    psx_svector *at = &mrk_toln_points[trail][r.head];
    *at = p;
    mrk_toln_trail_push(&r, at);
}

psx_svector midpoint(const psx_svector &a, const psx_svector &b) {
    return {int16_t((a.x + b.x) >> 1), TRAIL_HEIGHT, int16_t((a.z + b.z) >> 1), 0};
}

psx_svector turned(const psx_svector &angles, const psx_svector &v) {
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    psx_svector out;
    psx_apply_matrix_sv(&m, &v, &out);
    return out;
}

void sample(int32_t trail, int32_t f, const trail_kind &k) {
    const mrk_toln_ring &r = mrk_toln_trails[trail];
    const psx_svector p = joint_point(mrk_toln_actor);
    // Copied before the pushes, which may reuse slots. On an empty ring it equals p, so the new
    // points coincide.
    const psx_svector q = r.length ? *newest(r, 0) : p;
    const psx_svector m = midpoint(p, q);
    if (f < k.threshold) {
        push_point(trail, m);
    } else {
        // Quarter, half and three-quarter points, then the end: going from x 0 to x 80 the trail
        // gets 20, 40, 60 and 80. They must be pushed oldest first, since the order of pushes is
        // what gives a point its age.
        push_point(trail, midpoint(q, m));
        push_point(trail, m);
        push_point(trail, midpoint(m, p));
    }
    push_point(trail, p);
}

uint32_t rgb_word(const uint8_t *c) {
    return fx_band_rgb(c);
}

void draw_trail(const trail_data &d, int32_t f, const trail_kind &k) {
    const mrk_toln_ring &r = mrk_toln_trails[d.trail];
    const mrk_toln_colour_set &set = mrk_toln_colours[k.set];
    fx_band_begin();
    psx_set_far_color(set.far_colour[0], set.far_colour[1], set.far_colour[2]);
    const int16_t facing = actor_facing(mrk_toln_actor);
    // Roll of the band, 4096 to a turn. At frame 10 with offset 0, step -48 and spacing 64,
    // segment 5 gets -480 + 320 = -160, so the twist travels along the ribbon as frames pass.
    int32_t h = d.offset + f * set.step;
    const psx_svector forward = turned({0, facing, 0, 0}, {0, 0, 4096, 0});
    const int32_t n = std::min(r.length - 1, k.most);
    // A single point makes no segment, and returning here keeps n from being zero in the division
    // below.
    if (n <= 0) return;
    const psx_svector &head = *newest(r, 0);
    const psx_svector tip = {int16_t(head.x + (d.push * forward.x >> 12)),
                             int16_t(head.y + (d.push * forward.y >> 12)),
                             int16_t(head.z + (d.push * forward.z >> 12)), 0};
    // Both edges start at the tip, so the first quad closes to a point. The tip takes the near
    // colour; the far colour is strongest at the first section behind it.
    psx_svector last_a = tip, last_b = tip;
    uint32_t last_rgb = rgb_word(set.near_colour);
    for (int32_t i = 1; i <= n; i++) {
        h += set.spacing;
        const psx_svector &p = *newest(r, i);
        const profile &pr = k.shape[i];
        // An arm as long as the profile's radius plus the trail's own, swung by the roll plus and
        // minus the half-width to give the band's two edges. At i = 1 the first kind has an arm of
        // 100 + 120 = 220 and edges 256 apart in angle.
        const psx_svector e = {0, int16_t(-(pr.b + d.radius)), d.push, 0};
        const psx_svector va = turned({0, facing, int16_t(h + pr.a), 0}, e);
        const psx_svector vb = turned({0, facing, int16_t(h - pr.a), 0}, e);
        const psx_svector a = {int16_t(p.x + va.x), int16_t(p.y + va.y), int16_t(p.z + va.z), 0};
        const psx_svector b = {int16_t(p.x + vb.x), int16_t(p.y + vb.y), int16_t(p.z + vb.z), 0};
        uint8_t c[4] = {};
        // The far colour's share falls with age: with n = 22 it is 186 * 21 = 3906 of 4096 at i =
        // 1 and 0 at the last section.
        psx_depth_cue(set.near_colour, (4096 / n) * (n - i), c);
        const uint32_t rgb = rgb_word(c);
        const psx_svector corners[4] = {a, b, last_a, last_b};
        const uint32_t colours[4] = {rgb, rgb, last_rgb, last_rgb};
        fx_band_quad(corners, colours);
        last_a = a, last_b = b, last_rgb = rgb;
    }
}

void run_trail(const trail_kind &k) {
    task_slot &s = fx_running_slot();
    const trail_data &d = slot_data<trail_data>(s);
    const int32_t f = s.word1;
    // While paused no sample is taken and the count stands still, but the ribbon is still drawn
    // from the ring as it is.
    if (!fx_paused()) sample(d.trail, f, k);
    draw_trail(d, f, k);
    if (f >= k.end_at) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    mrk_toln_ring &r = mrk_toln_trails[d.trail];
    // In a full ring a push leaves the length as it was, so this shortens the ribbon from the tail
    // although sampling goes on. The first kind goes from 23 points at frame 16 to 7 at frame 24,
    // its last draw.
    if (f > k.shrink_after) r.length = std::max(0, r.length - 2);
    s.word1++;
}

void fx_mrk_toln_trail(int32_t) {
    run_trail(FIRST_KIND);
}

void fx_mrk_toln_trail_2(int32_t) {
    run_trail(SECOND_KIND);
}

void start_trio(main_data &d, const trail_kind &k, task_routine routine) {
    for (int32_t j = 0; j < 3; j++) {
        const int32_t trail = d.next_trail + j;
        if (trail >= MRK_TOLN_TRAILS) break;
        if (trail_data *t = fx_add<trail_data>(routine)) {
            // The three ribbons start about a third of a turn apart, at 0, 1360 and 2720 of 4096,
            // plus the kind's offset.
            t->offset = int16_t(j * 1360 + k.offset);
            t->radius = k.radius;
            t->push = k.push;
            t->trail = int16_t(trail);
        }
        // Seeds the ring with the joint's present place, so the first sample has an earlier point
        // to run from.
        push_point(trail, joint_point(mrk_toln_actor));
    }
    d.next_trail = int16_t(d.next_trail + 3);
}

// ---- sparks and smoke

void fx_mrk_toln_sparks(int32_t) {
    task_slot &s = fx_running_slot();
    const sparks_data &d = slot_data<sparks_data>(s);
    spark_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SPARK, mrk_toln_handle));
    spark_sprite.page_batch = render_object_get_batch(ROW_SPARK, mrk_toln_handle);
    spark_sprite.frame = uint16_t(s.word1 / 4);
    const int32_t paused = fx_paused();
    for (int32_t i = 0; i < d.count; i++) {
        // The range may run past the pool's end: first 220 with count 8 takes 220 and 221, then 0
        // to 5.
        mrk_toln_spark &p = mrk_toln_sparks[(d.first + i) % MRK_TOLN_SPARKS];
        effect_matrix_at(&p.position, p.size, -(p.size >> 3));
        mrk_toln_cursor = draw_effect_sprite(&spark_sprite, nullptr, 12, mrk_toln_cursor);
        if (paused) continue;
        p.position.x = int16_t(p.position.x + p.velocity.x);
        p.position.y = int16_t(p.position.y + p.velocity.y);
        p.position.z = int16_t(p.position.z + p.velocity.z);
        // Each axis loses a sixteenth, 400 becoming 375. The shift rounds down, so a positive
        // speed below 16 stays as it is while a negative one dies away to 0.
        p.velocity.x = int16_t(p.velocity.x - (p.velocity.x >> 4));
        p.velocity.y = int16_t(p.velocity.y - (p.velocity.y >> 4));
        p.velocity.z = int16_t(p.velocity.z - (p.velocity.z >> 4));
    }
    fx_draw_advance(s, 12);
}

void fx_mrk_toln_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    smoke_data &d = slot_data<smoke_data>(s);
    smoke_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SMOKE, mrk_toln_handle));
    smoke_sprite.page_batch = render_object_get_batch(ROW_SMOKE, mrk_toln_handle);
    smoke_sprite.frame = uint16_t(s.word1);
    psx_matrix m{}, flat{};
    const psx_svector facing = {0, actor_facing(mrk_toln_actor), 0, 0};
    const psx_svector quarter = {1024, 0, 0, 0};
    psx_rot_matrix(&facing, &m);
    psx_rot_matrix(&quarter, &flat);
    // The quarter turn about x lays the sprite flat, then the actor's facing turns it. The product
    // is left in flat, which gets its place and scale afterwards.
    psx_mul_matrix2(&m, &flat);
    flat.t[0] = d.position.x, flat.t[1] = d.position.y, flat.t[2] = d.position.z;
    const psx_vector scale = {d.size, d.size, 2 * d.size};
    psx_scale_matrix(&flat, &scale);
    psx_matrix work;
    fx_local_current(&flat, &work);
    mrk_toln_cursor = draw_effect_sprite(&smoke_sprite, nullptr, 12, mrk_toln_cursor);
    // A paused puff has been drawn by now but neither drifts nor ages. Below, y is left alone, so
    // the smoke keeps the height it was spawned at.
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.drift_x);
    d.position.z = int16_t(d.position.z + d.drift_z);
    d.drift_x = int16_t(d.drift_x - (d.drift_x >> 4));
    d.drift_z = int16_t(d.drift_z - (d.drift_z >> 4));
    fx_draw_advance(s, 8);
}

// A random direction of the burst, turned to the acting actor's facing.
psx_vector burst_direction(const psx_matrix &r, int32_t y_spread, int32_t z_base) {
    // x spans -2048 to 2047. z is -2048 to -4095 with z_base, and 0 to 2047 on the opposite side
    // without it. Normalising brings the length to 4096, which is why callers shift by 12 after
    // multiplying.
    const int32_t x = host_rand() % 4096 - 2048;
    const int32_t y = y_spread ? host_rand() % 4096 - 2048 : 0;
    const int32_t z = z_base ? -(host_rand() % 2048 + 2048) : host_rand() % 2048;
    const psx_vector v = {x, y, z};
    psx_vector unit, out;
    psx_vector_normal(&v, &unit);
    psx_apply_matrix_lv(&r, &unit, &out);
    return out;
}

void spawn_sparks(const psx_svector &at, int32_t count, const psx_matrix &r) {
    // The first index is taken before the loop moves it on. If the task cannot be added, the pool
    // entries are still filled and passed over, with no task to draw them.
    if (sparks_data *t = fx_add<sparks_data>(fx_mrk_toln_sparks)) {
        t->count = int16_t(count);
        t->first = int16_t(mrk_toln_spark_next);
    }
    for (int32_t i = 0; i < count; i++) {
        const psx_vector d = burst_direction(r, 1, 1);
        // The start distance, 0 to 259, and the speed, 290 to 409, lie along the same direction,
        // so each spark flies straight out from the burst point.
        const int32_t out = host_rand() % 260;
        const int32_t speed = host_rand() % 120 + 290;
        mrk_toln_spark &p = mrk_toln_sparks[mrk_toln_spark_next];
        p.position = {int16_t(at.x + (out * d.x >> 12)), int16_t(at.y + (out * d.y >> 12)),
                      int16_t(at.z + (out * d.z >> 12)), 0};
        p.velocity = {int16_t(speed * d.x >> 12), int16_t(speed * d.y >> 12),
                      int16_t(speed * d.z >> 12), 0};
        p.size = int16_t(3549 * (host_rand() % 3072 + 3072) >> 12);
        mrk_toln_spark_next = (mrk_toln_spark_next + 1) % MRK_TOLN_SPARKS;
    }
}

void spawn_smoke(const psx_svector &at, const psx_matrix &r) {
    // The puffs share this one drift along the actor's local -z, while burst_direction without
    // z_base scatters their starting places on the +z side.
    const psx_vector ahead = {0, 0, -4096};
    psx_vector u;
    psx_apply_matrix_lv(&r, &ahead, &u);
    for (int32_t i = 0; i < 4; i++) {
        const psx_vector d = burst_direction(r, 0, 0);
        const int32_t distance = 768 + host_rand() % 1536;
        const int32_t speed = host_rand() % 160 + 100;
        // Ranges from 5631 to 12387, which fits 16 bits. The random values are drawn before the
        // task is asked for, so a failed add does not change the sequence for the next puff.
        const int16_t size = int16_t(9011 * (host_rand() % 3072 + 2560) >> 12);
        smoke_data *t = fx_add<smoke_data>(fx_mrk_toln_smoke);
        if (!t) continue;
        t->position = {int16_t(at.x + (distance * d.x >> 12)), -80,
                       int16_t(at.z + (distance * d.z >> 12)), 0};
        t->drift_x = int16_t(speed * u.x >> 12);
        t->drift_z = int16_t(speed * u.z >> 12);
        t->size = size;
    }
}

void run_burst(int32_t sparks, int32_t smoke, int32_t end_at) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    const burst_data &d = slot_data<burst_data>(s);
    const int32_t f = s.word1;
    psx_matrix r{};
    const psx_svector facing = {0, actor_facing(mrk_toln_actor), 0, 0};
    psx_rot_matrix(&facing, &r);
    // Frames 0 to 2 give three batches: 24 sparks at 8 a frame or 33 at 11, well within the pool
    // of 222. Smoke follows on frames 1 to 4, four puffs each, 16 in all.
    if (f <= 2) spawn_sparks(d.point, sparks, r);
    if (smoke && f >= 1 && f <= 4) spawn_smoke(d.point, r);
    if (f >= end_at) fx_end(s);
    s.word1++;
}

void fx_mrk_toln_burst(int32_t) {
    run_burst(8, 0, 6);
}

void fx_mrk_toln_burst_2(int32_t) {
    run_burst(11, 1, 14);
}

// ---- timelines

void run_main(int32_t form) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    switch (s.word1) {
    case 12:
        start_trio(d, FIRST_KIND, fx_mrk_toln_trail);
        play_effect_sound(32, 64, SWING_SOUND);
        break;
    case 21:
        // The first trio took trails 0 to 2 and goes on running, so this one samples into trails 3
        // to 5.
        if (form) start_trio(d, SECOND_KIND, fx_mrk_toln_trail_2);
        break;
    case 27: {
        psx_svector hand;
        limit_hit_point(mrk_toln_actor, &hand);
        // Across the floor the burst sits where the target's hit joint was at setup; its height is
        // that of the acting actor's hit joint now.
        const psx_svector point = {d.target.x, hand.y, d.target.z, 0};
        if (burst_data *b = fx_add<burst_data>(form ? fx_mrk_toln_burst_2 : fx_mrk_toln_burst))
            b->point = point;
        limit_sound_at(BURST_SOUND, &point);
        fx_end(s);
        break;
    }
    default:
        break;
    }
    s.word1++;
}

void fx_mrk_toln_main(int32_t) {
    run_main(0);
}

void fx_mrk_toln_main_2(int32_t) {
    run_main(1);
}

void set_colours(int32_t form) {
    mrk_toln_colours[0] = form ? mrk_toln_colour_set{{136, 32, 32}, {8, 0, 0, 0}, -48, 64}
                               : mrk_toln_colour_set{{32, 32, 136}, {0, 0, 8, 0}, -48, 64};
    // Set 1 is filled just for form 1, the form that starts the second kind of ribbon.
    if (form) mrk_toln_colours[1] = {{160, 40, 40}, {8, 0, 0, 0}, -144, 82};
}

void setup(int32_t form) {
    fx_end(fx_running_slot());
    // The data is cleared before the target point goes in, so next_trail starts at 0.
    if (main_data *d = fx_add<main_data>(form ? fx_mrk_toln_main_2 : fx_mrk_toln_main)) {
        *d = {};
        limit_hit_point(mrk_toln_first_target, &d->target);
    }
    set_colours(form);
    mrk_toln_clear_trails();
}

void fx_mrk_toln_setup(int32_t) {
    setup(0);
}

void fx_mrk_toln_setup_2(int32_t) {
    setup(1);
}

void begin_fx_mrk_toln(uint16_t mask, int32_t actor, int32_t form) {
    fx_begin_draw_list();
    // The cursor has to be set before the tasks draw, since each sprite continues from where the
    // last one left it.
    mrk_toln_cursor = psx_get_prim_buffer();
    load_fx_mrk_toln();
    mrk_toln_first_target = fx_first_target(mask);
    mrk_toln_actor = actor;
    fx_add_task(form ? fx_mrk_toln_setup_2 : fx_mrk_toln_setup);
    mrk_toln_spark_next = 0;
}

int32_t start(uint16_t targets, int32_t actor, int32_t form) {
    load_fx_mrk_toln();
    // The module is loaded even when there is no target, and the result is 0 either way.
    if (!fx_has_targets(targets)) return 0;
    begin_fx_mrk_toln(targets, actor, form);
    return 0;
}

} // namespace

void mrk_toln_clear_trails(void) {
    for (mrk_toln_ring &r : mrk_toln_trails)
        r = {};
}

void mrk_toln_trail_push(mrk_toln_ring *ring, psx_svector *point) {
    mrk_toln_ring &r = *ring;
    r.refs[r.head] = point;
    r.length = std::min(r.length + 1, MRK_TOLN_POINTS);
    r.head = (r.head + 1) % MRK_TOLN_POINTS;
    // Equal head and tail is the state of a cleared ring, so the oldest point is dropped and one
    // slot stays spare. From empty, push 23 gives length 23; push 24 brings head back to 0, length
    // to 24 and then 23, and tail to 1.
    if (r.head == r.tail) {
        r.length = std::max(r.length - 1, 0);
        r.tail = (r.tail + 1) % MRK_TOLN_POINTS;
    }
}

void load_fx_mrk_toln(void) {
    fx_load_module(&mrk_toln_handle, "limit3/mrk_toln");
}

int32_t start_fx_mrk_toln(uint16_t targets, int32_t actor) {
    return start(targets, actor, 0);
}

int32_t start_fx_mrk_toln_2(uint16_t targets, int32_t actor) {
    return start(targets, actor, 1);
}
