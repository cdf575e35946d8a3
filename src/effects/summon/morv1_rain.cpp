// The rain ring and the smoke: drops fall as gouraud lines through view x effect; the
// rising streams, the puffs round the creature's bones and the burst are particles of one
// private pool, so several hundred live beside the effect pool's hundred tasks.
#include <cstring>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_particles.h"
#include "effects/summon/morv1.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

// Draws falling rain as lines and three kinds of smoke as sprites, each fed by its own effect
// task. The rain task fills a fixed ring of drops and draws them itself. The smoke tasks only add
// particles; the pool's runner then works them through stream_puff, bone_puff or burst_puff, which
// draw, age and move one puff. All of it is projected through morv1_view_effect, so that matrix
// must be current before anything here draws. The streams task clears the pool and starts its
// runner on its first frame, so it has to run before the other two smoke tasks add puffs.
constexpr int32_t ROW_PUFF = 6;

// ---- rain

struct rain_drop {
    int16_t state; // -1 free, 0 falling
    int16_t word;
    psx_svector point;
    psx_svector velocity;
};
struct rain_ring {
    rain_drop drop[MORV1_DROPS];
    // Zeroed storage would read as falling, since 0 is the falling state, so every drop is set
    // free at start-up.
    rain_ring() {
        for (rain_drop &d : drop)
            d.state = -1;
    }
};
rain_ring rain;
rain_drop (&drops)[MORV1_DROPS] = rain.drop;
int32_t ring_index;

void fall(rain_drop &d) {
    const psx_svector next = {int16_t(d.point.x + d.velocity.x), int16_t(d.point.y + d.velocity.y),
                              int16_t(d.point.z + d.velocity.z), 0};
    // A drop reaching the ground ends; held, it stays and is drawn where it hangs.
    if (next.y > 0 && !fx_paused()) {
        d.state = -1;
        return;
    }
    summon_load_matrix(&morv1_view_effect);
    psx_update_transform();
    int32_t screen = 0, flag = 0;
    // The line runs from the present point to the next one. The call takes three points, so the
    // end is passed twice; summon_draw_gouraud is given no points and must follow the projection
    // directly.
    psx_rot_average3(&d.point, &next, &next, &screen, &flag);
    // Either flag bit drops the line for this frame only; the drop still moves on.
    if (!(flag & 0x60000)) {
        // A semi-transparent line, dark at its top.
        const uint32_t colours[2] = {0, 0x808080};
        summon_draw_gouraud(0x52, colours, 2);
    }
    if (!fx_paused()) d.point = next;
}

// ---- the smoke pool

fx_particle_fn particle_fns[MORV1_PARTICLES];
fx_particle particle_states[MORV1_PARTICLES];
// The three kinds of puff share these places. When add_particle returns null the callers skip that
// puff.
fx_particle_pool pool = {particle_fns, particle_states, MORV1_PARTICLES};

// One heading that several puffs in a row follow; countdown holds how many are left before a new
// heading is picked.
struct stream {
    psx_svector angles;
    int16_t speed;
    int16_t countdown;
};
stream streams[15];
int32_t stream_angle;

// One matrix for each kind: 0 stream, 1 bone, 2 burst.
psx_matrix puff_matrix[3] = {{{{8192, 0, 0}, {0, 8192, 0}, {0, 0, 8192}}, {0, 0, 0}},
                             {{{8192, 0, 0}, {0, 8192, 0}, {0, 0, 8192}}, {0, 0, 0}},
                             {{{8192, 0, 0}, {0, 8192, 0}, {0, 0, 8192}}, {0, 0, 0}}};
// stream_puff rewrites the grey of record 0 on every call; separate records keep that fade out of
// the bone and burst puffs, which stay at 32.
effect_sprite_draw puff_record[3] = {{nullptr, nullptr, 32, 32, 32, 0, 0, nullptr},
                                     {nullptr, nullptr, 32, 32, 32, 0, 0, nullptr},
                                     {nullptr, nullptr, 32, 32, 32, 0, 0, nullptr}};

// A screen-facing puff of scale 2 at the particle's point.
void draw_puff(int32_t kind, const fx_particle &p, uint16_t frame) {
    psx_matrix &m = puff_matrix[kind];
    // The view matrix carries the point to the screen's space; the result becomes the translation
    // of a matrix without rotation.
    summon_load_matrix(&morv1_view_effect);
    psx_vector at;
    int32_t flag = 0;
    psx_rot_trans(&p.position, &at, &flag);
    m.t[0] = at.x;
    m.t[1] = at.y;
    m.t[2] = at.z;
    summon_load_matrix(&m);
    puff_record[kind].frame = frame;
    summon_draw_sprite(&puff_record[kind], ROW_PUFF, morv1_set);
}

// The stream puffs fade over their last 15 frames and end at frame 95 of the streams.
void stream_puff(fx_particle *p) {
    // The fade follows the streams' clock, not the puff's age: p->a is the task frame of its
    // birth. At 80 the grey is 32; at 94 it is 2, since 14 * 4096 / 15 = 3822 and 3822 * -32 >> 12
    // = -30. A puff born at frame 35 or earlier reaches its own limit of 45 first and never fades.
    const int32_t a = p->frame + p->a;
    const uint8_t c = uint8_t(a < 80 ? 32 : ((a - 80) * 4096 / 15 * -32 >> 12) + 32);
    puff_record[0].r = puff_record[0].g = puff_record[0].b = c;
    draw_puff(0, *p, 0);
    if (fx_paused()) return;
    p->frame++;
    if (p->frame >= 45 || p->frame + p->a >= 95) {
        p->end = -1;
        return;
    }
    p->position.x = int16_t(p->position.x + p->speed.x);
    p->position.y = int16_t(p->position.y + p->speed.y);
    p->position.z = int16_t(p->position.z + p->speed.z);
    // With 4096 as one, x and y lose 1/256 of their speed a frame while z gains 1/64.
    p->speed.x = int16_t(p->speed.x * 0xff0 >> 12);
    p->speed.y = int16_t(p->speed.y * 0xff0 >> 12);
    p->speed.z = int16_t(p->speed.z * 0x1040 >> 12);
}

// The bone and burst puffs play the table once; without a table they end at once.
int32_t puff_ages(fx_particle *p, int32_t kind) {
    // The result is 1 only while the puff lives and time runs, so the callers move it in just that
    // case. A paused puff is drawn but neither ages nor moves.
    draw_puff(kind, *p, uint16_t(p->frame));
    if (fx_paused()) return 0;
    const int32_t frames = fx_sprite_frames(puff_record[kind].table);
    if (++p->frame >= frames) {
        p->end = -1;
        return 0;
    }
    return 1;
}

void bone_puff(fx_particle *p) {
    if (!puff_ages(p, 1)) return;
    p->position.y = int16_t(p->position.y - 20);
    p->position.z = int16_t(p->position.z - 40);
}

void burst_puff(fx_particle *p) {
    if (!puff_ages(p, 2)) return;
    p->position.x = int16_t(p->position.x + p->speed.x);
    p->position.y = int16_t(p->position.y + p->speed.y);
    p->position.z = int16_t(p->position.z + p->speed.z);
    // x and z keep 15/16 of their speed a frame while y gains 1/32, so the path turns more and
    // more vertical.
    p->speed.x = int16_t(p->speed.x * 0xf00 >> 12);
    p->speed.z = int16_t(p->speed.z * 0xf00 >> 12);
    p->speed.y = int16_t(p->speed.y * 0x1080 >> 12);
}

psx_svector turned(const psx_svector &angles, const psx_svector &v) {
    psx_matrix r{};
    psx_rot_matrix_yxz(&angles, &r);
    psx_svector out;
    psx_apply_matrix_sv(&r, &v, &out);
    return out;
}

} // namespace

void fx_morv1_rain(int32_t) {
    task_slot &s = fx_running_slot();
    if (!fx_paused()) {
        const int32_t t = s.word1;
        if (t == 0)
            for (rain_drop &d : drops)
                d.state = -1;
        if (t >= 245) {
            // The drops still falling are no longer drawn.
            for (rain_drop &d : drops)
                d.state = -1;
            fx_end(s);
            return;
        }
        // n counts new drops in 256ths: 128 is half a drop a frame, 0xf00 is 15 drops, with a ramp
        // over frames 110 to 124.
        int32_t n = 0xf00;
        if (t < 110)
            n = 128;
        else if (t < 125)
            n = ((t - 110) * 4096 / 15 * 0xe80 >> 12) + 128;
        // The added term spreads the fraction over the frames. With n = 128, odd frames add 128
        // and reach 256, one drop; even frames add 0 and give none.
        for (n += (n * t) & 0xff; n >= 256; n -= 256) {
            // The next place is taken without a look at its state. A drop from -5000 at 500 a
            // frame is gone after 11 frames, so 15 a frame hold about 165 of the 360 places.
            rain_drop &d = drops[ring_index];
            ring_index = (ring_index + 1) % MORV1_DROPS;
            d.state = 0;
            d.word = 0;
            d.point.x = int16_t(host_rand() % 9000 - 4500);
            d.point.y = int16_t(host_rand() % 500 - 5000);
            d.point.z = int16_t(host_rand() % 5000);
            d.velocity = {0, 500, -50, 0};
        }
        s.word1++;
    }
    // The ring is walked from its start: the drops' order is the ring's.
    for (rain_drop &d : drops)
        if (d.state == 0) fall(d);
}

void fx_morv1_smoke_streams(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t == 0) {
        for (stream &st : streams)
            st.countdown = 0;
        clear_particle_pool(&pool);
        start_particle_runner(&pool);
    }
    if (t >= 80) {
        fx_end(s);
        return;
    }
    // A third of the 15 streams puff each frame: frame 4 gives k = 5, streams 5 to 9.
    const int32_t k = (t % 3) * 5;
    for (int32_t i = k; i < k + 5; i++) {
        fx_particle *p = add_particle(stream_puff, &pool);
        if (!p) continue;
        p->a = int16_t(t);
        p->position.x = int16_t(host_rand() % 200 - 100);
        p->position.y = int16_t(host_rand() % 200 - 2100);
        p->position.z = int16_t(host_rand() % 200 - 3100);
        stream &st = streams[i];
        // The test comes before the decrement: a countdown of 3 gives four puffs on one heading, 4
        // gives five. A full pool leaves the countdown untouched.
        if (st.countdown-- == 0) {
            // The angle is shared by all streams, so each new heading lies at least a quarter turn
            // (1024 of 4096) from the one picked before it.
            stream_angle += (host_rand() & 0x7ff) + 1024;
            st.angles = {int16_t(stream_angle), 1024, int16_t(host_rand() % 128 + 384), 0};
            st.speed = int16_t(host_rand() % 50 + 100);
            st.countdown = int16_t(host_rand() % 2 + 3);
        }
        p->speed = turned(st.angles, {0, st.speed, 0, 0});
        st.angles.x = int16_t(st.angles.x + 256);
    }
    s.word1++;
}

void fx_morv1_bone_smoke(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 >= 30) {
        fx_end(s);
        return;
    }
    // A creature without bones gives no point to rise from.
    const fx_actor *creature = fx_actor_of(SUMMON_CREATURE);
    const int32_t bones = creature ? creature->joint_count : 0;
    psx_matrix back;
    psx_matrix_from_words(&morv1_view_effect, &back);
    for (int32_t k = 0; k < 3 && bones > 0; k++) {
        const psx_matrix *bone = summon_bone_matrix(SUMMON_CREATURE, fx_rand_mod(bones));
        // The particle is taken only once the bone is found, so a missing bone costs no place in
        // the pool.
        fx_particle *p = bone ? add_particle(bone_puff, &pool) : nullptr;
        if (!p) continue;
        psx_set_rot_matrix(&back);
        // draw_puff will send the stored point through morv1_view_effect, so that matrix's
        // translation is taken off here.
        const psx_svector d = {int16_t(bone->t[0] - morv1_view_effect.t[0]),
                               int16_t(bone->t[1] - morv1_view_effect.t[1]),
                               int16_t(bone->t[2] - morv1_view_effect.t[2]), 0};
        psx_vector e;
        psx_apply_rot_matrix(&d, &e);
        p->position.x = int16_t(e.x + host_rand() % 400 - 1200);
        p->position.y = int16_t(e.y + host_rand() % 400 - 200);
        p->position.z = int16_t(e.z + host_rand() % 400 + 300);
    }
    s.word1++;
}

void fx_morv1_smoke_burst(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 >= 5) {
        fx_end(s);
        return;
    }
    for (int32_t k = 0; k < 5; k++) {
        fx_particle *p = add_particle(burst_puff, &pool);
        if (!p) continue;
        const psx_svector angles = {int16_t(host_rand() % 256 + 256),
                                    int16_t(host_rand() % 1024 - 512), 0, 0};
        const int32_t r = host_rand() % 200 + 300;
        // angles.y sets both the start on a circle of radius 300 to 499 and the heading, so a puff
        // flies outward from the centre.
        p->position = {int16_t(r * psx_rsin(angles.y) >> 12), 0,
                       int16_t(r * psx_rcos(angles.y) >> 12), 0};
        p->speed = turned(angles, {0, 0, int16_t(host_rand() % 100 + 200), 0});
    }
    s.word1++;
}
