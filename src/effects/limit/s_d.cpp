// The timeline writes the stage level itself every frame (dark by 8, hidden 8-71, back by
// 80), adds the star field at 8, the falling stars at 31, a ring every odd frame 41-59 and
// the comet at 54, and strikes the next actor of the hit list every fourth frame from 40
// until the list ends. The module keeps its own draw-list task and packet buffers.
#include "effects/limit/s_d.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/limit/record_pool.h"
#include "effects/limit/textured_quad.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs a limit effect as a chain of tasks that pass positions on through their slot data. Starting
// it queues a draw-list task and a one-shot setup task; setup finds the point above the targets,
// frees the star pools and adds the timeline, which in turn adds the drawing tasks. The falling
// stars live in fixed pools outside the task slots, one pool for each of three tasks that share
// the same code. Sprite and model draws write through one shared cursor that the draw-list task
// sets back, so that task is queued ahead of the others.
render_object *s_d_handle;
int32_t s_d_random_index;
s_d_star s_d_flakes[S_D_FLAKES];
s_d_star s_d_spin_stars[S_D_SPIN_STARS];
s_d_star s_d_drop_stars[S_D_DROP_STARS];
s_d_field_star s_d_field_stars[S_D_FIELD_STARS];

namespace {

// The table's first numbers, then a fixed generator's.
constexpr std::array<int16_t, S_D_RANDOM> make_random_table() {
    // The sixth listed number, 8909, is also the generator's seed, so the rest of the table
    // follows from it and is the same in each build.
    std::array<int16_t, S_D_RANDOM> t{26601, 18277, 16324, 73, 20121, 8909};
    uint32_t next = 8909;
    for (int32_t i = 6; i < S_D_RANDOM; i++) {
        next = next * 1103515245u + 12345u;
        // Keeping 15 bits holds the value in 0 to 32767, so it fits int16_t and is not negative;
        // the remainder by 200 in s_d_draw_rays counts on that.
        t[size_t(i)] = int16_t(next >> 16 & 0x7FFF);
    }
    return t;
}

} // namespace

// constinit stops the build if the table cannot be filled at compile time, so its users need not
// care about start-up order.
constinit const std::array<int16_t, S_D_RANDOM> s_d_random_table = make_random_table();

// Steps first and returns the new index, which wraps from 255 to 0 and so stays valid for the
// table. The field, the spin stars and the rays share this one index, so an extra call in one of
// them shifts what the others get.
int32_t s_d_next_random_index(void) {
    s_d_random_index = (s_d_random_index + 1) % S_D_RANDOM;
    return s_d_random_index;
}

namespace {

constexpr int32_t ROW_FIELD = 0, ROW_SPIN = 1, ROW_DROP = 2, ROW_FLAKE = 3, ROW_COMET = 4,
                  ROW_RING = 5, ROW_SPARKLE = 6;
// The sparkle table names no texture of its own: it draws with the battle's common effect
// texture that such sparkle tables are cut for.
constexpr int32_t SPARKLE_TEXTURE = 3;
constexpr int16_t CENTRE_Y = -4320, SPREAD = 2304;
constexpr int32_t OPEN_SOUND = 296, RAIN_SOUND = 613;
constexpr uint8_t NO_ENTRY = 255;
constexpr int32_t BUFFER_SIZE = 81920;

// The low bit of the draw buffer index picks one of the two, so packets built for this frame do
// not overwrite those of the frame before.
uint8_t s_d_buffers[2][BUFFER_SIZE];
void *s_d_cursor;
uint16_t s_d_mask;

struct main_data {
    psx_svector centre; // 2-4
    int16_t pad[3];
    int16_t spread; // 8
    int16_t pad9[4];
    int16_t next_hit; // 13
};

struct point_data {
    psx_svector point;
};

struct ring_data {
    psx_svector point;
    int32_t size, growth;
};

struct comet_data {
    int32_t x, y, speed;
};

struct sparkles_data {
    psx_svector point;
    int16_t spread;
};

struct sparkle_data {
    psx_svector point;
    int16_t size;
};

effect_sprite_draw sparkle_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw star_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw ring_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw comet_model = {nullptr, 0, 0, 0, 0, 0};

// Sets the cursor back to the start of this frame's buffer; without that the draws would run on
// past its 81920 bytes. A live count of 1 means only this task is left, so it ends. In its first
// run the setup task is still counted, which keeps it from ending at once.
void fx_s_d_draw_list(int32_t slot) {
    s_d_cursor = s_d_buffers[fx_draw_buffer_index() & 1];
    if (effect_tasks.live <= 1) fx_end(effect_tasks.slot[slot]);
}

// ---- the star field

void s_d_draw_field_star(int32_t x, int32_t y, int32_t number, int32_t c) {
    // The number is a table index, and the 24 stars of one run take consecutive ones, so at most
    // one of them is 0 and gets the second cell at u 32.
    const uint8_t u = number == 0 ? 32 : 0;
    const uint32_t xy[4] = {fx_pack_xy(x, y), fx_pack_xy(x + 32, y), fx_pack_xy(x, y + 32),
                            fx_pack_xy(x + 32, y + 32)};
    const uint8_t uv[4][2] = {{u, 0}, {uint8_t(u + 31), 0}, {u, 31}, {uint8_t(u + 31), 31}};
    psx_bind_texture(11, 1, render_object_get_batch(ROW_FIELD, s_d_handle));
    psx_set_2d(0.2f, 1.0f);
    fx_textured_quad(0x2e, uint8_t(c), xy, uv, 0x78c8, 0x2d);
}

void fx_s_d_field(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    // Stars are placed once, in an unpaused run at frame 0, and take 24 of the 30 records; later
    // frames only redraw them.
    if (f == 0 && !fx_paused()) {
        int32_t taken = 0;
        for (s_d_field_star &r : s_d_field_stars) {
            if (taken == 24) break;
            if (r.active) continue;
            r.active = 1;
            r.number = int16_t(s_d_next_random_index());
            r.x = int16_t(host_rand() % 600);
            r.y = int16_t(host_rand() % 300);
            taken++;
        }
    }
    // Climbs by 16 a frame to 112 in frame 7, holds 128 through frame 57, then falls by 16 a frame
    // and reaches 0 in frame 65.
    const int32_t c = f < 8 ? 16 * f : f <= 56 ? 128 : 128 - 16 * (f - 57);
    for (const s_d_field_star &r : s_d_field_stars)
        if (r.active) s_d_draw_field_star(r.x, r.y, r.number, c);
    fx_draw_advance(s, 66);
}

// ---- the falling stars

void s_d_draw_rays(const s_d_star &p, int32_t n, int32_t c) {
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
    const psx_svector at = {p.x, p.y, p.z, 0};
    int16_t screen[2 * 7 + 1][2] = {};
    psx_rot_trans_pers_float(&at, screen[0], nullptr, nullptr);
    // The screen array holds the centre and seven pairs of ends, 15 points, so a larger count
    // would write past it. Spawned flakes ask for 3 to 7.
    n = std::clamp(n, 0, 7);
    for (int32_t i = 0; i < n; i++) {
        int16_t off[3];
        for (int16_t &o : off) {
            const int32_t v = s_d_random_table[s_d_next_random_index()] % 200 - 100;
            // v starts in -100 to 99 and is pushed 70 away from zero, giving -170 to -70 or 71 to
            // 169. No offset is then near zero, so a ray cannot shrink to a dot at the centre. A 0
            // takes the negative side and becomes -70.
            o = int16_t(v > 0 ? v + 70 : v - 70);
        }
        // The two ends mirror each other about the star, so the rays come in opposite pairs.
        const psx_svector a = {int16_t(p.x + off[0]), int16_t(p.y + off[1]), int16_t(p.z + off[2]),
                               0};
        const psx_svector b = {int16_t(p.x - off[0]), int16_t(p.y - off[1]), int16_t(p.z - off[2]),
                               0};
        psx_rot_trans_pers_float(&a, screen[1 + 2 * i], nullptr, nullptr);
        psx_rot_trans_pers_float(&b, screen[2 + 2 * i], nullptr, nullptr);
    }
    // Depth is read once, after the last projected point, and the flake's rays are all drawn with
    // it.
    const float z = psx_get_last_z(), w = psx_get_last_w();
    for (int32_t i = 1; i <= 2 * n; i++) {
        uint8_t *q = reinterpret_cast<uint8_t *>(&fx_shared_packet);
        // The packet is shared with other drawing code, so old contents are wiped; bytes 12 to 15,
        // which are not filled below, stay 0.
        std::memset(q, 0, sizeof fx_shared_packet);
        q[3] = 4;
        q[4] = q[5] = q[6] = uint8_t(c);
        q[7] = 0x52;
        std::memcpy(q + 8, screen[0], 4);
        std::memcpy(q + 16, screen[i], 4);
        psx_set_2d(z, w);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(q));
    }
}

enum star_kind { FLAKE, SPIN, DROP };

struct star_system {
    s_d_star *pool;
    int32_t count;
    int32_t row;
    int32_t most, least; // spawned per frame: max(least, most - f / 2)
    int32_t speed, vy, vy_base;
};
// The pools are larger than one run can fill. Flakes spawn 8, 8, 7, 7, 6, 6, 5, 5 and then 4 in
// each of 17 frames, 120 in all for 180 records; the other two kinds reach 87 each for 120
// records.
constexpr star_system SYSTEMS[3] = {
    {s_d_flakes, S_D_FLAKES, ROW_FLAKE, 8, 4, 80, 110, 220},
    {s_d_spin_stars, S_D_SPIN_STARS, ROW_SPIN, 6, 3, 85, 130, 200},
    {s_d_drop_stars, S_D_DROP_STARS, ROW_DROP, 6, 3, 90, 130, 200},
};

// Starts one star at a random place on a circle around the centre. The same angle sets the offset
// and the sideways speed, so the star moves straight outward. With no free record the star is
// simply left out.
void spawn_star(star_kind kind, const psx_svector &centre, int32_t f) {
    const star_system &sys = SYSTEMS[kind];
    s_d_star *p = nullptr;
    limit_fill_free(sys.pool, sys.count, 1, [&](s_d_star &r) {
        p = &r;
        r.active = 1;
    });
    if (!p) return;
    const int32_t a = host_rand() % 4096;
    const int32_t r = host_rand() % 180 + 80;
    const int32_t speed = host_rand() % sys.speed + 50;
    *p = {};
    // Clearing the record also wiped the mark set in the callback; without setting it again the
    // star would be neither drawn nor moved.
    p->active = 1;
    p->x = int16_t(centre.x + (r * psx_rcos(a) >> 12));
    // Larger y is lower, so spin and drop stars begin 80 to 259 units below the flakes.
    p->y = int16_t(kind == FLAKE ? centre.y : centre.y + r);
    p->z = int16_t(centre.z + (r * psx_rsin(a) >> 12));
    p->vx = int16_t(speed * psx_rcos(a) >> 12);
    p->vz = int16_t(speed * psx_rsin(a) >> 12);
    p->vy = int16_t(host_rand() % sys.vy + sys.vy_base);
    p->ay = int16_t(-(host_rand() % 4 + 4));
    switch (kind) {
    case FLAKE:
        // Sizes are in 4096ths. At frame 0 a flake gets 2431 to 6321, and the frame term makes
        // later flakes smaller.
        p->size = int16_t(3891 * (host_rand() % 4096 + 2560 - 20 * f) >> 12);
        p->rays_or_spin_speed = int16_t(host_rand() % 5 + 3);
        break;
    case SPIN: {
        p->size = int16_t(4320 * (host_rand() % 5120 + 2048 - 4 * f) >> 12);
        const int32_t k = s_d_next_random_index();
        p->spin = s_d_random_table[k];
        const int32_t spin = host_rand() % 220 + 150;
        // The parity of the table index picks the direction; the speed is 150 to 369 a frame, with
        // 4096 to a full turn.
        p->rays_or_spin_speed = int16_t(k & 1 ? -spin : spin);
        break;
    }
    case DROP:
        p->size = int16_t(5120 * (host_rand() % 4096 + 2048) >> 12);
        break;
    }
}

// Matched to the age limit in move_star, so a star is almost dark when it goes. At age 31 a spin
// star has 256 - 248 = 8 left and the others 128 - 124 = 4. The spin formula also gives 128 at age
// 16, so its fade starts without a jump.
int32_t star_colour(star_kind kind, int32_t age) {
    if (kind == SPIN) return age < 16 ? 128 : 256 - 8 * age;
    return 128 - 4 * age;
}

void draw_star(star_kind kind, const s_d_star &p) {
    const star_system &sys = SYSTEMS[kind];
    const int32_t c = std::clamp(star_colour(kind, p.age), 0, 255);
    // One sprite record serves the three kinds, so table, batch and colour are set again for each
    // star.
    star_sprite.table = static_cast<spt_record *>(render_object_get_sprite(sys.row, s_d_handle));
    star_sprite.page_batch = render_object_get_batch(sys.row, s_d_handle);
    star_sprite.r = star_sprite.g = star_sprite.b = uint8_t(c);
    star_sprite.frame = 0;
    const psx_svector at = {p.x, p.y, p.z, 0};
    // effect_matrix_at takes only a point and a size, so a star that turns needs its matrix built
    // here, turned first and then scaled.
    if (kind == SPIN) {
        psx_matrix m{};
        const psx_svector turn = {0, 0, p.spin, 0};
        psx_rot_matrix(&turn, &m);
        const psx_vector scale = {p.size, p.size, p.size};
        psx_scale_matrix(&m, &scale);
        effect_matrix_into(&at, -(p.size >> 3), &m);
        psx_set_rot_matrix(&m);
        psx_set_trans_matrix(&m);
    } else {
        effect_matrix_at(&at, p.size, -(p.size >> 3));
    }
    s_d_cursor = draw_effect_sprite(&star_sprite, nullptr, 12, s_d_cursor);
    // The rays load the camera matrix over the star's own, so they have to come after the sprite.
    if (kind == FLAKE) s_d_draw_rays(p, p.rays_or_spin_speed, c);
}

// Braking grows by 1 a frame until the fall stops, and vy is held at 0 so the star never climbs. A
// flake with vy 220 and ay -4 drops 2532 units in 18 moves, from -4320 to -1788, and then only
// drifts sideways until its age ends it.
void move_star(star_kind kind, s_d_star &p) {
    p.x = int16_t(p.x + p.vx);
    p.y = int16_t(p.y + p.vy);
    p.z = int16_t(p.z + p.vz);
    p.vy = int16_t(p.vy + p.ay);
    if (p.vy < 0)
        p.vy = 0;
    else
        p.ay = int16_t(p.ay - 1);
    if (kind == SPIN) p.spin = int16_t(p.spin + p.rays_or_spin_speed);
    // The ground is at y 0. The age is tested before it is raised, so a star that does not land is
    // drawn at ages 0 to 31, 32 times unless a pause adds more.
    if (p.y > 0 || p.age > 30) p.active = 0;
    p.age++;
}

void run_system(star_kind kind) {
    task_slot &s = fx_running_slot();
    const psx_svector &centre = slot_data<point_data>(s).point;
    const star_system &sys = SYSTEMS[kind];
    const int32_t f = s.word1;
    const int32_t paused = fx_paused();
    // Spawning comes before the drawing loop, so a new star shows at age 0 in the same frame.
    if (f < 25 && !paused)
        for (int32_t n = std::max(sys.least, sys.most - f / 2); n > 0; n--)
            spawn_star(kind, centre, f);
    for (int32_t i = 0; i < sys.count; i++) {
        s_d_star &p = sys.pool[i];
        if (!p.active) continue;
        draw_star(kind, p);
        // Drawing goes on during a pause, since the picture is rebuilt each frame; only the
        // movement stops.
        if (!paused) move_star(kind, p);
    }
    fx_draw_advance(s, 55);
}

void fx_s_d_flakes(int32_t) {
    run_system(FLAKE);
}

void fx_s_d_spin_stars(int32_t) {
    run_system(SPIN);
}

void fx_s_d_drop_stars(int32_t) {
    run_system(DROP);
}

// ---- rings, comet and sparkles

void fx_s_d_ring(int32_t) {
    task_slot &s = fx_running_slot();
    ring_data &d = slot_data<ring_data>(s);
    const int32_t f = s.word1;
    psx_matrix m = {{{int16_t(d.size), 0, 0}, {0, int16_t(d.size), 0}, {0, 0, int16_t(d.size)}},
                    {d.point.x, d.point.y, d.point.z}};
    psx_matrix work;
    fx_local_current(&m, &work);
    // Stays 0 for frames 0 to 3, then grows by 512 a frame to 4096 in frame 12, against a far
    // colour of black.
    ring_model.fade = int16_t(f < 4 ? 0 : (f - 4) * 512);
    ring_model.model = render_object_get_model(ROW_RING, s_d_handle);
    psx_set_far_color(0, 0, 0);
    s_d_cursor = draw_effect_model(&ring_model, nullptr, 12, s_d_cursor);
    if (!fx_paused()) d.size += d.growth;
    fx_draw_advance(s, 13);
}

void fx_s_d_comet(int32_t) {
    task_slot &s = fx_running_slot();
    comet_data &d = slot_data<comet_data>(s);
    psx_matrix m{};
    const psx_svector turn = {0, 0, -1234, 0};
    psx_rot_matrix(&turn, &m);
    const psx_vector down = {0, -4096, 0};
    psx_vector dir;
    // The direction is taken before the scaling below; afterwards it would be shortened to
    // 655/4096 of its length.
    psx_apply_matrix_lv(&m, &down, &dir);
    const psx_vector scale = {655, 655, 655};
    psx_scale_matrix(&m, &scale);
    // The camera matrix is not applied, so the position is relative to the viewer and the depth
    // stays at 512.
    m.t[0] = d.x, m.t[1] = d.y, m.t[2] = 512;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    comet_model.model = render_object_get_model(ROW_COMET, s_d_handle);
    s_d_cursor = draw_effect_model(&comet_model, nullptr, 12, s_d_cursor);
    if (!fx_paused()) {
        d.x += d.speed * dir.x >> 12;
        d.y += d.speed * dir.y >> 12;
        // Speeds up by a sixteenth, rounded down: 16 becomes 17, then gains 1 a frame until 32,
        // where the gain becomes 2.
        d.speed += d.speed >> 4;
    }
    fx_draw_advance(s, 21);
}

void fx_s_d_sparkle(int32_t) {
    task_slot &s = fx_running_slot();
    const sparkle_data &d = slot_data<sparkle_data>(s);
    sparkle_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SPARKLE, s_d_handle));
    sparkle_sprite.page_batch = fx_world.common_texture(SPARKLE_TEXTURE);
    sparkle_sprite.frame = uint16_t(s.word1);
    effect_matrix_at(&d.point, d.size, -(d.size >> 4));
    s_d_cursor = draw_effect_sprite(&sparkle_sprite, nullptr, 12, s_d_cursor);
    fx_draw_advance(s, 4);
}

int16_t spread_of(int16_t v, int32_t spread) {
    return int16_t(v + fx_rand_mod(2 * spread) - spread);
}

void fx_s_d_hit_sparkles(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const sparkles_data &d = slot_data<sparkles_data>(s);
    for (int32_t i = 0; i < 4; i++) {
        const psx_svector at = {spread_of(d.point.x, d.spread), spread_of(d.point.y, d.spread),
                                spread_of(d.point.z, d.spread), 0};
        const int16_t size = int16_t((host_rand() % 4096 + 2048) * 3200 >> 12);
        if (sparkle_data *p = fx_add<sparkle_data>(fx_s_d_sparkle)) p->point = at, p->size = size;
    }
    // Five runs of four make up to 20 sparkles for one struck actor; a sparkle that finds no free
    // slot is skipped.
    if (++s.word1 >= 5) fx_end(s);
}

// ---- the timeline

void next_hit(main_data &d) {
    // The event carries both the actor and its place in the hit list. The place moves on even when
    // the sparkles find no slot, so a full task pool cannot make an entry strike twice.
    const uint8_t actor = played_damage_entry(d.next_hit);
    if (actor == NO_ENTRY) return;
    effect_event *e = push_effect_event(FX_EVENT_HIT_INDEXED);
    e->word[0] = actor;
    e->word[8] = d.next_hit;
    d.next_hit++;
    if (sparkles_data *p = fx_add<sparkles_data>(fx_s_d_hit_sparkles)) {
        limit_hit_point(actor, &p->point);
        p->spread = int16_t(fx_world.actor_size(actor));
    }
}

void add_ring(const main_data &d) {
    const int32_t x = host_rand() % (2 * d.spread) - d.spread;
    const int32_t z = host_rand() % (2 * d.spread) - d.spread;
    // Gives 372 to 837 a frame. The ring starts at size 0, so after 12 steps it is at most 10044,
    // which still fits the int16_t matrix terms.
    const int32_t growth = (4468 * (host_rand() % 2560 + 2048) >> 12) / 6;
    if (ring_data *r = fx_add<ring_data>(fx_s_d_ring))
        *r = {{int16_t(d.centre.x + x), 0, int16_t(d.centre.z + z), 0}, 0, growth};
}

void add_at(task_routine routine, const psx_svector &p) {
    // With no free slot that part of the effect is left out and the timeline carries on.
    if (point_data *d = fx_add<point_data>(routine)) d->point = p;
}

void fx_s_d_main(int32_t) {
    // While the timeline is held nothing below runs, so the frame count stands still and no step
    // is missed or repeated.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int32_t f = s.word1;
    if (f < 8) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t(512 * f);
    } else if (f < 72) {
        stage_hide_flags |= 7;
        stage_fade_level = 4096;
    } else if (f < 80) {
        // Clears just the three bits set above and leaves other users' bits alone.
        stage_hide_flags &= uint8_t(~7);
        // Goes from 4096 in frame 72 to 512 in frame 79; the last step to 0 is made by the frame
        // 80 branch.
        stage_fade_level = int16_t(4096 - 512 * (f - 72));
    }
    if (f == 8) add_at(fx_s_d_field, d.centre);
    if (f == 31) {
        add_at(fx_s_d_flakes, d.centre);
        add_at(fx_s_d_spin_stars, d.centre);
        add_at(fx_s_d_drop_stars, d.centre);
        limit_sound_at(RAIN_SOUND, &d.centre);
    }
    if (f >= 41 && f <= 59 && (f & 1)) add_ring(d);
    // Frames 40, 44 and so on to 80 give eleven chances, so at most eleven list entries are
    // struck.
    if (f >= 40 && f % 4 == 0) next_hit(d);
    if (f == 54)
        if (comet_data *c = fx_add<comet_data>(fx_s_d_comet)) *c = {170, -80, 16};
    if (f >= 80) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = 0;
        limit_sound_at(0, &d.centre);
        fx_end(s);
    }
    s.word1++;
}

void fx_s_d_setup(int32_t) {
    fx_end(fx_running_slot());
    psx_svector centre;
    targets_centre(s_d_mask, &centre);
    // Only x and z of the targets' centre are kept; the height is fixed so the stars start at the
    // same level over any targets.
    centre.y = CENTRE_Y;
    centre.pad = 0;
    if (main_data *d = fx_add<main_data>(fx_s_d_main)) {
        *d = {};
        d->centre = centre;
        d->spread = SPREAD;
    }
    // The pools outlive a run, so stars still marked active from an earlier one would be drawn
    // again.
    for (s_d_star &p : s_d_flakes)
        p.active = 0;
    for (s_d_star &p : s_d_spin_stars)
        p.active = 0;
    for (s_d_star &p : s_d_drop_stars)
        p.active = 0;
    for (s_d_field_star &p : s_d_field_stars)
        p.active = 0;
    s_d_random_index = host_rand() % S_D_RANDOM;
    limit_sound_at(OPEN_SOUND, &centre);
}

void begin_fx_s_d(uint16_t mask, int32_t) {
    s_d_cursor = s_d_buffers[0];
    fx_add_task(fx_s_d_draw_list);
    fx_add_task(fx_s_d_setup);
    // The setup task reads the mask when it runs, so this order relies on fx_add_task not running
    // the routine at once.
    s_d_mask = mask;
}

} // namespace

void load_fx_s_d(void) {
    fx_load_module(&s_d_handle, "limit3/s_d");
}

int32_t start_fx_s_d(uint16_t targets, int32_t actor) {
    load_fx_s_d();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_s_d(targets, actor);
    return 0;
}
