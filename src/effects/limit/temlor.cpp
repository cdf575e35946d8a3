// The acting actor's aura swells for 50 frames at the middle of its two chest bones; from
// frame 11 a wind is made every 4 frames, each a ribbon of its last eight points turning
// in around the actor and rising as it closes, for 20 frames. At frame 52 every target
// gets a spiral of sparkles that winds down around it for 30 frames and strikes it.
#include "effects/limit/temlor.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *temlor_set;
temlor_wind temlor_winds[TEMLOR_WINDS];

namespace {

constexpr int32_t TEMLOR_SOUND = 34;
constexpr int32_t ROW_AURA = 0, ROW_SPARKLE_ODD = 1, ROW_SPARKLE_EVEN = 2;
// Winds start at 11, 15 and so on to 87, twenty in all; the main task's last frame, 91, makes
// none.
constexpr int16_t FIRST_WIND = 11, LAST_WIND_BEFORE = 91, WIND_EVERY = 4;
constexpr int16_t SPIRALS_AT = 52, MAIN_ENDS = 91;
constexpr int16_t WIND_LIFE = 19; // freed once its age passes this
constexpr int32_t AURA_RUNS = 50;
constexpr int32_t SPIRAL_RUNS = 30;

struct spiral_data {
    int16_t target;
    int16_t radius;
    int16_t height;
    int16_t angle;
    int16_t step;
};

// A sparkle keeps the world point where it was made, so it does not follow the target afterwards.
struct sparkle_data {
    psx_svector point;
    int16_t scale;
    int16_t row;
};

// One set of state serves the effect: starting it again replaces the targets and actor of a run
// still going and frees its winds.
uint16_t temlor_targets;
int32_t temlor_actor;
// Taken once at the start, so the winds circle the spot where the actor stood then, even if it
// moves.
psx_svector temlor_actor_position;
void *temlor_cursor;

const psx_svector temlor_chest_offset = {0, 0, -150, 0};
effect_model_draw aura_model = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw sparkle_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

psx_svector position_of(int32_t actor) {
    psx_svector pos{}, angles{};
    fx_world.actor_place(actor, &pos, &angles);
    return pos;
}

temlor_wind *temlor_new_wind(void) {
    for (temlor_wind &w : temlor_winds)
        if (!w.used) return &w;
    return nullptr;
}

// Later winds start farther out. At k = 0 the radius is 1000 to 1999 and the height offset -500 to
// -999; at k = 76, the last, they are 2900 to 5799 and -956 to -1911. The step of 128 to 191 takes
// between 21 and 32 frames for a full turn of 4096. A full pool drops the wind.
void make_wind(int32_t k) {
    temlor_wind *w = temlor_new_wind();
    if (!w) return;
    const int32_t reach = 25 * k + 1000, lift = 6 * k + 500;
    const int32_t radius = host_rand() % reach + reach;
    const int32_t rise = -lift - host_rand() % lift;
    const int16_t angle = int16_t(host_rand() & 0xfff);
    const int16_t step = int16_t((host_rand() & 0x3f) + 128);
    *w = {};
    w->used = 1;
    w->angle = angle;
    w->step = step;
    w->offset = {int16_t(radius), int16_t(rise), 0, 0};
}

// 0 when the wind aged out (freed, not drawn).
int32_t temlor_wind_step(temlor_wind &w) {
    // A paused wind still returns 1, so its frozen trail stays drawn and the task that counts live
    // winds does not end.
    if (fx_paused()) return 1;
    const psx_svector angles = {0, w.angle, 0, 0};
    psx_matrix turn{};
    psx_rot_matrix_yxz(&angles, &turn);
    psx_svector p;
    psx_apply_matrix_sv(&turn, &w.offset, &p);
    w.trail[w.head] = {int16_t(p.x + temlor_actor_position.x),
                       int16_t(p.y + temlor_actor_position.y),
                       int16_t(p.z + temlor_actor_position.z), 0};
    w.head = int16_t((w.head + 1) & 7);
    w.angle = int16_t((w.angle + w.step) & 0xfff);
    // The radius loses a quarter a frame and the height offset an eighth: 1000 goes to 750 and
    // then 563, while -500 goes to -437 and on toward 0.
    w.offset.x = int16_t(w.offset.x - (w.offset.x >> 2));
    w.offset.y = int16_t(w.offset.y - (w.offset.y >> 3));
    if (++w.age > WIND_LIFE) {
        w.used = 0;
        return 0;
    }
    return 1;
}

// The ribbon is widest and darkest at its tail: each quad 20 narrower and 16 brighter.
void temlor_wind_draw(const temlor_wind &w) {
    // The ribbon grows with the points laid so far, stays at 8 through age 12, then loses its
    // oldest point each frame: 7 at age 13, down to 1 at age 19, which is too short for a quad.
    const int32_t n = w.age <= 8 ? w.age : w.age <= 12 ? 8 : 20 - w.age;
    if (n < 2) return;
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
    int32_t width = 20 * n;
    uint32_t g = 0;
    for (int32_t i = 0; i + 1 < n; i++) {
        // Reads the newest n points, oldest first; the mask also folds negative indexes, so head 2
        // with n = 5 gives 5, 6, 7, 0, 1.
        const psx_svector &p = w.trail[(w.head - n + i) & 7];
        const psx_svector &q = w.trail[(w.head - n + i + 1) & 7];
        const int32_t narrower = width - 20;
        const psx_svector c[4] = {{p.x, int16_t(p.y - width), p.z, 0},
                                  {p.x, int16_t(p.y + width), p.z, 0},
                                  {q.x, int16_t(q.y - narrower), q.z, 0},
                                  {q.x, int16_t(q.y + narrower), q.z, 0}};
        // Done before the quad can be skipped, so that later quads keep the width of their place
        // in the trail: 160 down to 20 for eight points.
        width = narrower;
        int32_t screen = 0, flag = 0;
        if (psx_rot_trans_pers4(&c[0], &c[1], &c[2], &c[3], &screen, &flag) <= 0) continue;
        const uint32_t tail = g | g << 8 | g << 16, h = g + 16, head = h | h << 8 | h << 16;
        const uint32_t rgb[4] = {tail, tail, head, head};
        const uint32_t xy[4] = {0, 0, 0, 0};
        fx_packet *packet = static_cast<fx_packet *>(temlor_cursor);
        fx_fill_gouraud_quad(packet, 0x3a, rgb, xy);
        reinterpret_cast<uint8_t *>(packet)[3] = 8;
        fx_draw_prim(&packet->head);
        g += 16;
    }
}

void fx_temlor_winds(int32_t) {
    task_slot &s = fx_running_slot();
    int32_t live = 0;
    for (temlor_wind &w : temlor_winds) {
        if (!w.used || !temlor_wind_step(w)) continue;
        temlor_wind_draw(w);
        live++;
    }
    // The first wind is made on the frame that adds this task, so the first run finds one; the
    // last, made at 87, keeps the task going past the main task's end.
    if (!live) fx_end(s);
}

// One chest point: the offset through the bone, in world space.
psx_svector chest_point(int32_t bone) {
    // Without the hook or the bone's matrix the point falls back to the actor's starting position,
    // so the aura still has a place.
    const psx_matrix *m =
        fx_world.actor_bone_matrix ? fx_world.actor_bone_matrix(temlor_actor, bone) : nullptr;
    if (!m) return temlor_actor_position;
    psx_matrix world;
    relative_matrix(fx_camera(), m, &world);
    psx_set_rot_matrix(&world);
    psx_set_trans_matrix(&world);
    psx_vector v;
    int32_t flag = 0;
    psx_rot_trans(&temlor_chest_offset, &v, &flag);
    return {int16_t(v.x), int16_t(v.y), int16_t(v.z), 0};
}

void fx_temlor_aura(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t run = s.word1;
    if (run >= AURA_RUNS) {
        fx_end(s);
        return;
    }
    const psx_svector a = chest_point(12), b = chest_point(17);
    const psx_svector point = {int16_t((a.x + b.x) / 2), int16_t((a.y + b.y) / 2),
                               int16_t((a.z + b.z) / 2), 0};
    // 4096 is full size, so the aura holds at half: it grows from 0 to 1843 over runs 0 to 9,
    // stays at 2048 through run 40 and is down to 205 at run 49, the last one drawn.
    const int32_t scale = run < 10   ? run * 2048 / 10
                          : run < 40 ? 2048
                                     : 2048 - (run - 40) * 2048 / 10;
    // Set after both chest points, because chest_point leaves the bone's matrix loaded as the
    // current transform.
    effect_matrix_at(&point, scale, 0);
    aura_model.model = render_object_get_model(ROW_AURA, temlor_set);
    temlor_cursor = draw_effect_model(&aura_model, nullptr, 12, temlor_cursor);
    if (!fx_paused()) s.word1++;
}

void fx_temlor_sparkle(int32_t) {
    task_slot &s = fx_running_slot();
    const sparkle_data &d = slot_data<sparkle_data>(s);
    effect_matrix_at(&d.point, d.scale, 0);
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(d.row, temlor_set));
    sparkle_sprite.table = table;
    sparkle_sprite.page_batch = render_object_get_batch(d.row, temlor_set);
    sparkle_sprite.frame = uint16_t(s.word1);
    temlor_cursor = draw_effect_sprite(&sparkle_sprite, nullptr, 12, temlor_cursor);
    fx_sprite_advance(s, table);
}

void fx_temlor_spiral(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    spiral_data &d = slot_data<spiral_data>(s);
    const psx_svector angles = {0, d.angle, 0, 0};
    psx_matrix turn{};
    psx_rot_matrix_yxz(&angles, &turn);
    const psx_svector arm = {d.radius, d.height, 0, 0};
    psx_svector p;
    psx_apply_matrix_sv(&turn, &arm, &p);
    // Read again each frame, so that the spiral follows a moving target.
    const psx_svector at = position_of(d.target);
    if (sparkle_data *k = fx_add<sparkle_data>(fx_temlor_sparkle)) {
        k->point = {int16_t(p.x + at.x), int16_t(p.y + at.y), int16_t(p.z + at.z), 0};
        k->scale = 4096;
        k->row = int16_t(s.word1 & 1 ? ROW_SPARKLE_ODD : ROW_SPARKLE_EVEN);
    }
    d.angle = int16_t((d.angle + d.step) & 0xfff);
    // Thirty steps of 33 take the height from -1000 to -10, and the last sparkle is made at -43.
    // With an angle step of 512 there are eight sparkles to a turn.
    d.height = int16_t(d.height + 33);
    if (++s.word1 >= SPIRAL_RUNS) {
        // The spiral queues the hit itself on its thirtieth run, whether or not its sparkles found
        // slots.
        queue_hit_event(d.target);
        fx_end(s);
    }
}

void fx_temlor_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t f = s.word1;
    if (f == 0) play_effect_sound(32, pan_of_point(&temlor_actor_position), TEMLOR_SOUND);
    if (f == FIRST_WIND) {
        fx_add_task(fx_temlor_aura);
        fx_add_task(fx_temlor_winds);
    }
    if (f >= FIRST_WIND && f < LAST_WIND_BEFORE && (f - FIRST_WIND) % WIND_EVERY == 0)
        make_wind(f - FIRST_WIND);
    if (f == SPIRALS_AT)
        for (int16_t a = 0; a < 10; a++) {
            if (!(temlor_targets >> a & 1)) continue;
            const int16_t radius = int16_t(fx_world.actor_size(a));
            const int16_t angle = int16_t(host_rand() & 0xfff);
            if (spiral_data *d = fx_add<spiral_data>(fx_temlor_spiral))
                *d = {a, radius, -1000, angle, 512};
        }
    if (f == MAIN_ENDS) {
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

void load_fx_temlor(void) {
    fx_load_module(&temlor_set, "LIMIT/TEMLOR");
}

void begin_fx_temlor(uint16_t targets, int32_t actor) {
    // The task is added before the values it reads are set, so its first run has to come after
    // them.
    fx_add_task(fx_temlor_main);
    temlor_targets = targets;
    temlor_actor = actor;
    temlor_actor_position = position_of(actor);
    for (temlor_wind &w : temlor_winds)
        w.used = 0;
}

int32_t start_fx_temlor(uint16_t targets, int32_t actor) {
    load_fx_temlor();
    temlor_cursor = psx_get_prim_buffer();
    if (fx_has_targets(targets)) begin_fx_temlor(targets, actor);
    return 0;
}
