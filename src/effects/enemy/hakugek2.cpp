// The debris fly without bouncing and end after 20 frames wherever they are; their spin
// starts at 0. The burst stands in the world across the line to the target instead of
// facing the camera. The eruption sits on the ground (y 0) under the target's hit joint,
// whatever the target's height.
#include "effects/enemy/hakugek2.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Plays a blow in two stages, a flash at the attacker and then an eruption on the ground, with the
// hit queued on its own frame. The launcher stores both hit joints in a timeline slot; the
// timeline counts frames and adds short-lived piece tasks, which then draw and age by themselves.
// Timeline and pieces reach their kit through the slot, so the same code serves two modules with
// different sets, joints and eruption counts. The kit must be reset before the launch. Its draw
// records are shared by pieces running at once, so a piece rewrites what varies before it draws.
render_object *hakugek2_set;

namespace {

constexpr int32_t LAUNCH_SOUND = 20, IMPACT_SOUND = 250;
// HIT_FRAME has to stay below MAIN_LIFE: the timeline ends once its count reaches 45, so 44 is the
// last frame it handles and a later hit would not be queued.
constexpr int16_t MAIN_LIFE = 45, IMPACT_FRAME = 20, HIT_FRAME = 35;
constexpr int16_t PIECE_LIFE = 20;
constexpr int32_t IMPACT_DISTANCE = 800;
constexpr int32_t BURST_ROW = 7, SHOCK_ROW = 3;
constexpr int32_t BURST_SCALE = 12288, DEBRIS_SCALE = 8192;
constexpr int32_t DEBRIS_COUNT = 24, RING_COUNT = 5;
// Indexed from the top ring down: ring 0 starts narrowest and highest, ring 4 widest and on the
// ground.
constexpr int16_t RING_SIZES[RING_COUNT] = {1536, 2560, 3328, 3840, 4096};
// Debris kinds 0-8 by kind / 3: the ball rows, then the shards.
constexpr int16_t DEBRIS_ROWS[3] = {6, 6, 5};

// Valid in a task made by add_piece, which fills pointer cell 0; in another slot the cast would
// read an unrelated pointer.
hakugek_kit &kit_of(task_slot &s) {
    return *static_cast<hakugek_kit *>(s.pointer[0]);
}

// Null means the pool had no room, and callers must test for it. The kit is stored here so that a
// routine can count on it from its first run.
template <class T> T *add_piece(hakugek_kit *kit, task_routine routine) {
    task_slot *s = fx_add_task(routine);
    if (!s) return nullptr;
    s->pointer[0] = kit;
    return &slot_data<T>(*s);
}

void move(psx_svector &p, const psx_svector &v) {
    p.x = int16_t(p.x + v.x);
    p.y = int16_t(p.y + v.y);
    p.z = int16_t(p.z + v.z);
}

spt_record *draw_sprite(hakugek_kit &k, effect_sprite_draw &record, int32_t row, int32_t frame) {
    return limit_draw_sprite(&record, *k.set, row, frame, k.cursor);
}

struct burst_data {
    psx_svector position; // words 2-5
    psx_svector angles;   // words 6-9
};
struct debris_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t spin;         // word 10
    int16_t kind;         // word 11: 0-8
};
struct shock_data {
    int16_t x, y, z; // words 2-4
    int16_t pad;     // word 5
    int16_t pad2;    // word 6
    int16_t vy;      // word 7
    int16_t pad3[2]; // words 8-9
    int16_t spin;    // word 10
    int16_t pad4;    // word 11
    int16_t size;    // word 12
};
struct blast_data {
    psx_svector position; // words 2-5
};

void fx_hakugek2_burst(int32_t) {
    task_slot &s = fx_running_slot();
    hakugek_kit &k = kit_of(s);
    const burst_data &d = slot_data<burst_data>(s);
    blast_view_turned_matrix(d.position, BURST_SCALE, d.angles);
    // The draw runs while the argument is evaluated, so it shows the count as it stood before the
    // advance. The returned table goes to the advance in place of a fixed life such as PIECE_LIFE.
    fx_sprite_advance(s, draw_sprite(k, k.burst, BURST_ROW, s.word1));
}

void fx_hakugek2_debris(int32_t) {
    task_slot &s = fx_running_slot();
    hakugek_kit &k = kit_of(s);
    debris_data &d = slot_data<debris_data>(s);
    // A kind outside 0-8 falls back to 0, which keeps the row index within 0-2. Kind 7, for
    // example, takes DEBRIS_ROWS[2], row 5, at frame 1.
    const int32_t kind = d.kind >= 0 && d.kind < 9 ? d.kind : 0;
    blast_facing_matrix(d.position, DEBRIS_SCALE, d.spin);
    // The debris of a kit share one record, so the grey must be set just before the draw;
    // otherwise a piece would show the fade of whichever was drawn last.
    const uint8_t grey = uint8_t(16 * blast_fade_out(s.word1, PIECE_LIFE));
    k.debris.r = k.debris.g = k.debris.b = grey;
    draw_sprite(k, k.debris, DEBRIS_ROWS[kind / 3], kind % 3);
    if (fx_paused()) return;
    move(d.position, d.velocity);
    // The fall is added after the move, so the first step uses the starting velocity unchanged.
    // Twenty steps add 20 * (0 + ... + 19) = 3800 to y, so a piece thrown at -190 would be back at
    // its starting height after them.
    d.velocity.y = int16_t(d.velocity.y + 20);
    d.spin = int16_t(d.spin + 512);
    fx_draw_advance(s, PIECE_LIFE);
}

// Draws one model with the kit's cursor moved on to what the draw returns, so successive calls
// chain. Model and fade are rewritten on each call, which lets the four blast layers use one
// record. Without far_black the far colour stays whatever was set before.
void draw_model(hakugek_kit &k, effect_model_draw &record, int32_t row, const psx_matrix &local,
                int16_t fade) {
    psx_matrix work{};
    fx_local_current(&local, &work);
    if (k.far_black) psx_set_far_color(0, 0, 0);
    record.model = static_cast<rsd_resource *>(render_object_get_model(row, *k.set));
    record.fade = fade;
    *k.cursor = draw_effect_model(&record, nullptr, 12, *k.cursor);
}

void fx_hakugek2_shock(int32_t) {
    task_slot &s = fx_running_slot();
    hakugek_kit &k = kit_of(s);
    shock_data &d = slot_data<shock_data>(s);
    const int32_t n = s.word1;
    psx_matrix local{};
    const psx_svector angles = {0, d.spin, 0, 0};
    psx_rot_matrix_yxz(&angles, &local);
    // Widens the ring in x and z while its height scale stays at 4096, which is 1.0 in this fixed
    // point.
    const psx_vector scale = {d.size, 4096, d.size};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.x;
    local.t[1] = d.y;
    local.t[2] = d.z;
    draw_model(k, k.shock, SHOCK_ROW, local, int16_t(200 * n));
    if (fx_paused()) return;
    d.size = int16_t(d.size + 512);
    d.spin = int16_t(d.spin + 128);
    // Ring 0 climbs 40 a frame from -320 while ring 4 has speed 0 and stays on the ground, so the
    // gap between neighbours, 80 at first, opens by 10 a frame.
    d.y = int16_t(d.y + d.vy);
    fx_draw_advance(s, PIECE_LIFE);
}

// Rows 0 and 2 stay bright while rows 1 and 4 fade, the whole widening and turning.
void fx_hakugek2_blast(int32_t) {
    task_slot &s = fx_running_slot();
    hakugek_kit &k = kit_of(s);
    const blast_data &d = slot_data<blast_data>(s);
    const int32_t n = s.word1;
    // Scale and fade come straight from the frame count, so the slot keeps no moving state. From n
    // = 0 to 19, row 0 grows from 1536 to 6096 while its fade value drops from 128 to 14, and row
    // 4's fade value climbs from 0 to 1824.
    const struct {
        int32_t row, scale, fade;
    } layers[] = {
        {0, 240 * n + 1536, 128 - 6 * n},
        {2, 320 * n + 2048, 128 - 6 * n},
        {1, 240 * n + 1536, 3072 + 48 * n},
        {4, 240 * n + 1536, 96 * n},
    };
    for (const auto &l : layers) {
        psx_matrix local{};
        const psx_svector angles = {0, int16_t(64 * n), 0, 0};
        psx_rot_matrix_yxz(&angles, &local);
        const psx_vector scale = {l.scale, l.scale, l.scale};
        psx_scale_matrix(&local, &scale);
        local.t[0] = d.position.x;
        local.t[1] = 0;
        local.t[2] = d.position.z;
        draw_model(k, k.blast, l.row, local, int16_t(l.fade));
    }
    fx_draw_advance(s, PIECE_LIFE);
}

// The eruption at a ground point: 24 debris, the blast and five shock rings.
void impact(hakugek_kit *kit, const psx_svector &ground) {
    for (int32_t i = 0; i < DEBRIS_COUNT; i++) {
        // Scatters the debris by -200 to 199 on x and z. The random values are taken before a slot
        // is asked for, so a full pool does not change how many are used up here.
        const int16_t x = int16_t(ground.x + host_rand() % 400 - 200);
        const int16_t z = int16_t(ground.z + host_rand() % 400 - 200);
        psx_svector v{};
        random_point_near(-300, 50, &v);
        const int16_t kind = int16_t(host_rand() % 9);
        if (debris_data *p = add_piece<debris_data>(kit, fx_hakugek2_debris))
            *p = {{x, 0, z, 0}, v, 0, kind};
    }
    if (blast_data *b = add_piece<blast_data>(kit, fx_hakugek2_blast))
        *b = {{ground.x, 0, ground.z, 0}};
    for (int32_t i = 0; i < RING_COUNT; i++) {
        const int16_t spin = int16_t(host_rand() % 4096);
        if (shock_data *r = add_piece<shock_data>(kit, fx_hakugek2_shock)) {
            *r = {};
            r->x = ground.x;
            r->y = int16_t(80 * i - 320);
            r->z = ground.z;
            r->vy = int16_t(10 * i - 40);
            r->spin = spin;
            r->size = RING_SIZES[i];
        }
    }
}

// The eruptions' ground points for the target point: under it, or 800 either side of it
// at an eighth of a turn.
int32_t impact_points(const hakugek_kit &kit, const psx_svector &target, psx_svector out[2]) {
    // The return value says how many entries of out are filled; the second one is left untouched
    // here and must not be read.
    if (kit.impacts < 2) {
        out[0] = {target.x, 0, target.z, 0};
        return 1;
    }
    for (int32_t i = 0; i < 2; i++) {
        // The angles are 512 and 2560, half a turn apart. At 512 the cosine and sine are 2896, so
        // x and z move by 2896 * 800 >> 12 = 565; at 2560 the shift rounds downward and gives
        // -566.
        const int32_t a = 2048 * i + 512;
        out[i] = {int16_t(target.x + (psx_rcos(a) * IMPACT_DISTANCE >> 12)), 0,
                  int16_t(target.z + (psx_rsin(a) * IMPACT_DISTANCE >> 12)), 0};
    }
    return 2;
}

// Words 2-4 the attacker's hit joint, 6-8 the target's, 14 the target, 15 the actor.
struct timeline_data {
    psx_svector start;
    psx_svector point;
    int16_t pad[4]; // words 10-13
    int16_t target;
    int16_t actor;
};

void fx_hakugek2_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    hakugek_kit &k = kit_of(s);
    const timeline_data &d = slot_data<timeline_data>(s);
    const int16_t f = s.word1;
    // The events below test for exact frames and fire once, because the held test above returns
    // before the count can move. The 1024 added to the facing is a quarter turn.
    if (f == 0) {
        const int16_t facing = fx_facing_toward(&d.start, &d.point);
        for (int32_t i = 0; i < k.bursts; i++)
            if (burst_data *b = add_piece<burst_data>(&k, fx_hakugek2_burst))
                *b = {skill_joint(d.actor, k.burst_joints[i]),
                      {0, int16_t(facing + 1024), -512, 0}};
    }
    if (f == IMPACT_FRAME) {
        psx_svector points[2];
        const int32_t n = impact_points(k, d.point, points);
        for (int32_t i = 0; i < n; i++)
            impact(&k, points[i]);
        // Played once for the target, however many eruptions the kit asks for.
        fx_actor_sound(IMPACT_SOUND, d.target, 0);
    }
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

// The kit's bursts count must not exceed the entries here, since the timeline indexes this array
// up to that count.
const int16_t BURST_JOINTS[] = {8};
void *hakugek2_cursor;
// Holds the address of the set handle, not its value, so a set loaded later is picked up at the
// next draw. The empty records are filled by hakugek_kit_reset.
hakugek_kit hakugek2_kit = {&hakugek2_set, &hakugek2_cursor, 0, BURST_JOINTS, 1, 1, {}, {}, {}, {}};

void fx_hakugek2_launch(int16_t target, int16_t actor) {
    hakugek_launch(&hakugek2_kit, target, actor);
}

void begin_fx_hakugek2(uint16_t targets, int32_t actor) {
    load_fx_hakugek2();
    hakugek_kit_reset(&hakugek2_kit);
    limit_for_each_target(targets, int16_t(actor), 4, fx_hakugek2_launch);
}

} // namespace

void hakugek_kit_reset(hakugek_kit *kit) {
    kit->burst = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    kit->debris = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    kit->shock = {nullptr, 0, 0, 0, 0, 0};
    kit->blast = {nullptr, 0, 0, 0, 0, 0};
}

void hakugek_launch(hakugek_kit *kit, int16_t target, int16_t actor) {
    fx_actor_sound(LAUNCH_SOUND, actor, 0);
    timeline_data *d = add_piece<timeline_data>(kit, fx_hakugek2_main);
    // Without a timeline nothing would queue the hit, so it is dealt here. The launch sound has
    // already played by then.
    if (!d) {
        limit_strike_now(target);
        return;
    }
    // Both points are taken once, at launch: a target that moves afterwards is still struck, but
    // the eruption stays at the old spot.
    d->start = skill_joint(actor);
    d->point = skill_joint(target);
    d->target = target;
    d->actor = actor;
}

void load_fx_hakugek2(void) {
    fx_load_module(&hakugek2_set, "SPECIAL/HAKUGEK2");
}

int32_t start_fx_hakugek2(uint16_t targets, int32_t actor) {
    begin_fx_hakugek2(targets, actor);
    return 0;
}
