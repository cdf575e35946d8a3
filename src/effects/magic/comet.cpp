// Every target's rock falls in the same frame from one point in front of the caster; the
// rocks share one spin and one tail scroll, so with several targets they turn faster. The
// watch task outlives every piece and gives the stage back.
#include "effects/magic/comet.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Drops a rock on the targets and plays out the landing, driven by one fx_comet_main timeline per
// target. That task darkens the stage at count 0, adds the flight at 4, and at 19 adds the blast
// and ten chunks, flashes the screen and queues the hit; dust follows until it ends at 39. The
// flight sheds sparks as it goes, and pieces end themselves by their own counters. The spin, model
// records, scratch matrix and drawing cursor are shared by the tasks, so values are set just
// before the draw that uses them. The cursor and the model set must be ready before the tasks run.
render_object *comet_set;

namespace {

constexpr int32_t TWO_SOUNDS = '!';
constexpr int32_t CENTRE_PAN = 64;
// The two chunk rows are base rows: the chunk's choice of 0 or 1 is added, which gives rows 4 and
// 5 while it bounces and 6 and 7 while it fades.
constexpr int32_t ROW_ROCK = 0, ROW_TAIL = 1, ROW_BLAST = 2, ROW_SHOCK = 3, ROW_CHUNK = 4,
                  ROW_CHUNK_FADING = 6, ROW_DUST = 8;
// Both the divisor that gives the rock its speed and the length of its task. The timeline in
// fx_comet_main has the same 15 frames written out as counts 4 and 19, so a change here needs one
// there.
constexpr int32_t FLIGHT_FRAMES = 15;
constexpr int32_t CHUNKS = 10;

struct comet_main {
    int16_t target;
    int16_t pad;
    psx_svector joint;
};
struct comet_mover {
    psx_svector position;
    int16_t velocity[3];
};
struct comet_chunk {
    psx_svector position;
    int16_t velocity[3];
    // In 8 bits the angle wraps by itself at a full turn: 256 steps of 16 make 4096.
    uint8_t angle[3]; // x16 gives the turn
    int8_t spin[3];   // added to the angles each frame
    int16_t scale;
    uint8_t choice; // which of the two chunk models
    uint8_t bounces;
    uint8_t fade;
};
struct comet_point {
    psx_svector position;
};

// Kept from the start of the cast because the flight, which begins some frames later, needs the
// caster's place and facing.
int16_t comet_actor;
psx_svector comet_spin;
void *comet_cursor;

effect_model_draw rock_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw tail_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw landing_shadow = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw blast_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw chunk_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw chunk_shadow = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw dust_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
psx_matrix comet_shadow_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
psx_matrix chunk_shadow_matrix = {{{1280, 0, 0}, {0, 1280, 0}, {0, 0, 1280}}, {0, 0, 0}};
const psx_vector ROCK_SCALE = {2560, 2560, 2560};
// Scratch for one draw at a time. The shadow, chunk and blast code overwrite it, so a matrix left
// here must be drawn before the next one is built.
psx_matrix work;

void draw_under(effect_model_draw &record, rsd_resource *model, const psx_matrix &m) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    record.model = model;
    comet_cursor = draw_effect_model(&record, nullptr, 12, comet_cursor);
}

// The battle's second shadow model on the floor under the point; none without battle data.
void draw_shadow(effect_model_draw &record, psx_matrix &shadow, const psx_svector &at) {
    rsd_resource *model = fx_world.shadow_model(1);
    if (!model) return;
    shadow.t[0] = at.x;
    shadow.t[1] = 0;
    shadow.t[2] = at.z;
    // The shadow takes the point's x and z and lies at height 0, however high the rock or chunk
    // is.
    draw_under(record, model, *fx_local_current(&shadow, &work));
}

void move(psx_svector &p, const int16_t *v) {
    p.x = int16_t(p.x + v[0]);
    p.y = int16_t(p.y + v[1]);
    p.z = int16_t(p.z + v[2]);
}

psx_svector floor_of(const psx_svector &p) {
    return {p.x, 0, p.z, 0};
}

void fx_comet_spark(int32_t) {
    task_slot &s = fx_running_slot();
    comet_mover &d = slot_data<comet_mover>(s);
    const psx_matrix *camera = fx_camera();
    // The spark has no model. Its position is projected with the bare camera matrix, and the
    // packed screen point goes straight into the packet's last word.
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    psx_update_transform();
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers1(&d.position, &screen, &flag);
    // A one-pixel semi-transparent dot at the projected point.
    psx_prim_packet *dot = static_cast<psx_prim_packet *>(comet_cursor);
    // The length in the tag's top byte is 2: one word for colour and code, one for the screen
    // position.
    dot->tag = 2u << 24;
    dot->r = 255;
    dot->g = uint8_t(host_rand() & 255);
    dot->b = 0;
    dot->code = 0x6A;
    reinterpret_cast<uint32_t *>(dot + 1)[0] = uint32_t(screen);
    psx_set_2d_mode(0);
    fx_draw_prim(dot);
    if (fx_paused()) return;
    // Six moves match the division by 6 in shed_sparks, so the spark is at the axis after its
    // sixth frame. It then stays there for two more draws and ends at count 8.
    if (s.word1 < 6) move(d.position, d.velocity);
    s.word1++;
    if (s.word1 >= 8) fx_end(s);
}

// Three sparks on a ring around the path under m, each closing in on the path's axis in
// six frames.
void shed_sparks(const psx_matrix &m) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    for (int32_t i = 0; i < 3; i++) {
        // Each spark gets its own third of the circle and a random place inside it: 0 to 1364,
        // 1365 to 2729 and 2730 to 4094. They cannot bunch up on one side.
        const int32_t a = 4096 * i / 3 + host_rand() % 1365;
        const int16_t ox = int16_t(psx_rsin(a) * 1000 >> 12);
        const int16_t oy = int16_t(psx_rcos(a) * 1000 >> 12);
        const psx_svector offset = {ox, oy, int16_t(host_rand() % 1000), 0};
        psx_vector at;
        int32_t flag = 0;
        psx_rot_trans(&offset, &at, &flag);
        const psx_svector across = {ox, oy, 0, 0};
        psx_svector in;
        // Rotates the ring offset without the translation, which gives the way from the axis to
        // the spark in world space. Its negative divided by 6 is the inward speed; the division
        // drops a remainder, so the spark may stop a few units short.
        psx_apply_matrix_sv(&m, &across, &in);
        if (comet_mover *p = fx_add<comet_mover>(fx_comet_spark)) {
            p->position = {int16_t(at.x), int16_t(at.y), int16_t(at.z), 0};
            p->velocity[0] = int16_t(-in.x / 6);
            p->velocity[1] = int16_t(-in.y / 6);
            p->velocity[2] = int16_t(-in.z / 6);
        }
    }
}

void fx_comet_flight(int32_t) {
    task_slot &s = fx_running_slot();
    comet_mover &d = slot_data<comet_mover>(s);
    // The tail's third axis points back along the path.
    const psx_svector back = {int16_t(-d.velocity[0]), int16_t(-d.velocity[1]),
                              int16_t(-d.velocity[2]), 0};
    psx_matrix m{};
    // The matrix m stays in world space because the sparks are placed with it later. The camera
    // goes into a separate copy, used for drawing.
    look_matrix(&back, &m);
    m.t[0] = d.position.x;
    m.t[1] = d.position.y;
    m.t[2] = d.position.z;
    psx_scale_matrix(&m, &ROCK_SCALE);
    psx_matrix viewed{};
    psx_comp_matrix(fx_camera(), &m, &viewed);
    draw_under(tail_model, render_object_get_model(ROW_TAIL, comet_set), viewed);
    psx_matrix spin{}, rock{};
    psx_rot_matrix_yxz(&comet_spin, &spin);
    // The rock takes the tail's view and scale with its own spin on top. This product covers the
    // rotation part alone, so the translation is copied over by hand below.
    psx_mul_matrix0(&viewed, &spin, &rock);
    rock.t[0] = viewed.t[0];
    rock.t[1] = viewed.t[1];
    rock.t[2] = viewed.t[2];
    draw_under(rock_model, render_object_get_model(ROW_ROCK, comet_set), rock);
    draw_shadow(landing_shadow, comet_shadow_matrix, d.position);
    if (fx_paused()) return;
    shed_sparks(m);
    tail_model.uv_scroll ^= 128;
    comet_spin.x = int16_t(comet_spin.x + 128);
    comet_spin.y = int16_t(comet_spin.y + 256);
    comet_spin.z = int16_t(comet_spin.z + 384);
    s.word1++;
    // The last frame ends before the move, so the rock is drawn 15 times and moved 14 times. The
    // blast takes over at the ground.
    if (s.word1 >= FLIGHT_FRAMES) {
        fx_end(s);
        return;
    }
    move(d.position, d.velocity);
}

void fx_comet_blast(int32_t) {
    task_slot &s = fx_running_slot();
    const comet_point &d = slot_data<comet_point>(s);
    const int32_t t = s.word1;
    if (t >= 25) {
        fx_end(s);
        return;
    }
    // A white flash fading in, then the blast dying away into black.
    if (t < 10) {
        // Falls from 4096 at frame 0 to 410 at frame 9 with white as the far colour. From frame 10
        // it climbs from 0 to 3822 with black, so the two halves meet at the model's own colours.
        blast_model.fade = int16_t(4096 - 4096 * t / 10);
        psx_set_far_color(255, 255, 255);
    } else {
        blast_model.fade = int16_t((t - 10) * 4096 / 15);
        psx_set_far_color(0, 0, 0);
    }
    // Grows from 2560 to 7966 at frame 24. Both models are drawn with this size and the same fade.
    const int32_t size = 2560 + 5632 * t / 25;
    const psx_vector scale = {size, size, size};
    psx_matrix m = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {d.position.x, 0, d.position.z}};
    psx_scale_matrix(&m, &scale);
    const psx_matrix &viewed = *fx_local_current(&m, &work);
    draw_under(blast_model, render_object_get_model(ROW_BLAST, comet_set), viewed);
    draw_under(blast_model, render_object_get_model(ROW_SHOCK, comet_set), viewed);
    if (!fx_paused()) s.word1++;
}

void fx_comet_rock(int32_t) {
    task_slot &s = fx_running_slot();
    comet_chunk &d = slot_data<comet_chunk>(s);
    // The second bounce switches the chunk to its fading row. It goes on moving while it fades,
    // drawn with fade counts 0 to 7, and ends when the count reaches 8.
    const bool bouncing = d.bounces < 2;
    chunk_model.fade = int16_t(bouncing ? 0 : d.fade * 4096 / 8);
    const int32_t row = (bouncing ? ROW_CHUNK : ROW_CHUNK_FADING) + d.choice;
    const psx_svector angles = {int16_t(d.angle[0] * 16), int16_t(d.angle[1] * 16),
                                int16_t(d.angle[2] * 16), 0};
    psx_matrix turn{};
    psx_set_far_color(0, 0, 0);
    fx_turned_current(psx_rot_matrix_yxz(&angles, &turn), d.scale, &d.position, &work);
    draw_under(chunk_model, render_object_get_model(row, comet_set), work);
    draw_shadow(chunk_shadow, chunk_shadow_matrix, d.position);
    if (fx_paused()) return;
    if (!bouncing && ++d.fade >= 8) {
        fx_end(s);
        return;
    }
    move(d.position, d.velocity);
    d.velocity[1] = int16_t(d.velocity[1] + 50);
    // Height grows downward, so a positive y is below the floor. The depth is mirrored upward and
    // the fall speed turned round at a quarter. A chunk thrown at -400 reaches 450 on its
    // eighteenth move; it is put at -450, and its speed of 500 becomes -125.
    if (d.position.y > 0) {
        d.position.y = int16_t(-d.position.y);
        d.velocity[1] = int16_t(-d.velocity[1] / 4);
        d.velocity[0] = int16_t(d.velocity[0] >> 1);
        d.velocity[2] = int16_t(d.velocity[2] >> 1);
        // The shift rounds downward, so a positive spin dies out at 0 while a negative one settles
        // at -1 and keeps the chunk turning slowly.
        for (int8_t &spin : d.spin)
            spin = int8_t(spin >> 1);
        d.bounces++;
    }
    for (int32_t i = 0; i < 3; i++)
        d.angle[i] = uint8_t(d.angle[i] + d.spin[i]);
}

void fx_comet_dust(int32_t) {
    task_slot &s = fx_running_slot();
    const comet_point &d = slot_data<comet_point>(s);
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(ROW_DUST, comet_set));
    effect_matrix_at(&d.position, 10240, 0);
    dust_sprite.table = table;
    dust_sprite.page_batch = render_object_get_batch(ROW_DUST, comet_set);
    // The task's count picks the sprite frame, and the same table is handed to the advance step
    // below.
    dust_sprite.frame = uint16_t(s.word1);
    comet_cursor = draw_effect_sprite(&dust_sprite, nullptr, 12, comet_cursor);
    fx_sprite_advance(s, table);
}

void fx_comet_watch(int32_t) {
    // The watch is itself a live task, so a count of 1 means that the pieces are gone. Ending
    // earlier would brighten the stage while something was still being drawn.
    if (effect_tasks.live > 1) return;
    start_stage_dim(0, 4);
    fx_end(fx_running_slot());
}

void add_point(task_routine routine, const psx_svector &at) {
    if (comet_point *p = fx_add<comet_point>(routine)) p->position = at;
}

// The flight starts 300 units back along the path from a point high in front of the
// caster and reaches the ground under the target in 15 frames.
void add_flight(const psx_svector &joint) {
    // An actor index outside the table falls back to entry 0, so the lookup stays in bounds.
    const fx_actor &caster =
        fx_actors[comet_actor >= 0 && comet_actor < FX_ACTORS ? comet_actor : 0];
    const int32_t sx = caster.x + (psx_rsin(caster.facing) * 2000 >> 12);
    const int32_t sy = -5000;
    const int32_t sz = caster.z + (psx_rcos(caster.facing) * 2000 >> 12);
    // Aims at height 0 rather than at the joint's height. The vertical speed is 5000 / 15 = 333,
    // and the whole-number division leaves up to 14 units of the way uncovered on an axis.
    const psx_vector v = {(joint.x - sx) / FLIGHT_FRAMES, 5000 / FLIGHT_FRAMES,
                          (joint.z - sz) / FLIGHT_FRAMES};
    psx_vector n{};
    // The normal has length 4096, so multiplying by 300 and shifting by 12 gives a step of 300
    // units along the path.
    psx_vector_normal(&v, &n);
    if (comet_mover *f = fx_add<comet_mover>(fx_comet_flight)) {
        f->position = {int16_t(sx - (n.x * 300 >> 12)), int16_t(sy - (n.y * 300 >> 12)),
                       int16_t(sz - (n.z * 300 >> 12)), 0};
        f->velocity[0] = int16_t(v.x);
        f->velocity[1] = int16_t(v.y);
        f->velocity[2] = int16_t(v.z);
    }
}

void add_chunk(const psx_svector &floor) {
    // Sideways speed is -250 to 249 and upward speed 300 to 499. The first move therefore lifts
    // the chunk off the floor, and it is not taken for a bounce. The random numbers are drawn even
    // if no task can be added.
    const int16_t vx = int16_t(host_rand() % 500 - 250);
    const int16_t vy = int16_t(-(host_rand() % 200 + 300));
    const int16_t vz = int16_t(host_rand() % 500 - 250);
    int8_t spin[3];
    for (int8_t &k : spin)
        k = int8_t((host_rand() & 63) - 32);
    const int16_t scale = int16_t(host_rand() % 3072 + 512);
    const uint8_t choice = uint8_t(host_rand() & 1);
    if (comet_chunk *c = fx_add<comet_chunk>(fx_comet_rock))
        *c = {floor, {vx, vy, vz}, {0, 0, 0}, {spin[0], spin[1], spin[2]}, scale, choice, 0, 0};
}

void fx_comet_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const comet_main &d = slot_data<comet_main>(s);
    const int32_t t = s.word1;
    if (t >= 39) {
        fx_end(s);
        return;
    }
    const psx_svector floor = floor_of(d.joint);
    // With several targets each timeline makes these settings, with the same values.
    if (t == 0) {
        start_stage_dim(2048, 4);
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    }
    if (t == 4) {
        add_flight(d.joint);
        play_effect_sound(TWO_SOUNDS, CENTRE_PAN, 76, 77);
    }
    if (t == 19) {
        add_point(fx_comet_blast, floor);
        for (int32_t i = 0; i < CHUNKS; i++)
            add_chunk(floor);
        screen_flash_in(1);
        queue_hit_event(d.target);
    }
    if (t == 20) screen_flash_out(8);
    // One puff a frame from count 19 to 38, so 20 for a target, within 1000 units of the joint on
    // x and z and up to 999 above the floor.
    if (t >= 19) {
        const int16_t x = int16_t(d.joint.x + host_rand() % 2000 - 1000);
        const int16_t y = int16_t(-(host_rand() % 1000));
        const int16_t z = int16_t(d.joint.z + host_rand() % 2000 - 1000);
        add_point(fx_comet_dust, {x, y, z, 0});
    }
    s.word1++;
}

void fx_comet_on_target(int16_t target, int16_t) {
    comet_main m{target, 0, {}};
    // The joint is read once, at the start. The rock and the landing stay at that place even if
    // the target moves meanwhile.
    actor_joint_position(target, fx_world.actor_joint(target, 0), &m.joint);
    if (comet_main *d = fx_add<comet_main>(fx_comet_main)) *d = m;
}

} // namespace

void load_fx_comet(void) {
    fx_load_module(&comet_set, "MAGIC/COMET");
}

void begin_fx_comet(uint16_t targets, int32_t actor) {
    // The watch is added ahead of the target tasks and counts on them being live when it first
    // runs; with no other task live it would end at once.
    fx_add_task(fx_comet_watch);
    comet_actor = int16_t(actor);
    for_each_target_timed(targets, int16_t(actor), 0, fx_comet_on_target);
}

int32_t start_fx_comet(uint16_t targets, int32_t actor) {
    // The cursor has to point into the primitive buffer before the tasks run, since the spark
    // writes its packet there directly.
    comet_cursor = psx_get_prim_buffer();
    load_fx_comet();
    if (fx_has_targets(targets)) begin_fx_comet(targets, actor);
    return 0;
}
