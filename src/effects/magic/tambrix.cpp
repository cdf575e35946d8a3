// The stage dims; from frame 8 a comet every ten frames starts high in front of the
// caster and falls for ten frames, sparking, onto a random point near the targets, where
// it bursts. From frame 28 the action's hits are reported one every 8 frames, each with
// its index in the hit list. A watch task gives the stage its light back once every other
// task of the effect has ended.
#include "effects/magic/tambrix.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *tambrix_set;

namespace {

constexpr int32_t OPENING_SOUND = 148, OPENING_EXTRA = 412;
constexpr int32_t ROW_CORE = 0, ROW_GLOW = 1, ROW_BLAST = 2, ROW_RING = 3, ROW_STONE = 4,
                  ROW_STONE_FADING = 6, ROW_BOMB = 8;
// Comets start at frames 8, 18, 28, 38, 48 and 58.
constexpr int32_t COMETS = 6, FIRST_COMET = 8, COMET_GAP = 10;
// The hit slots fall on frames 28, 36, 44, 52, 60 and 68, the last one on the timeline's final
// frame.
constexpr int32_t FIRST_HIT = 28, HIT_GAP = 8, LAST_FRAME = 68;
constexpr int32_t FLIGHT = 10;
constexpr int32_t STONES = 5;
constexpr int32_t BOMB_SCALE = 9472;

uint16_t tambrix_mask;
int32_t tambrix_actor;
psx_svector tambrix_centre;
psx_svector comet_spin;
// The trail's dots are filled here and drawn at once.
uint8_t tambrix_packets[16];
void *tambrix_cursor;

effect_model_draw glow_model = {nullptr, 0, 0, 0, 32, 0};
effect_model_draw core_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw comet_shadow = {nullptr, 0, 0, 0, 64, 0};
effect_model_draw blast_model = {nullptr, 0, 0, 0, 32, 0};
effect_model_draw stone_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw stone_shadow = {nullptr, 0, 0, 0, 64, 0};
effect_sprite_draw bomb_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
// The shadow matrices keep a fixed diagonal, full size for the comet and 1280 / 4096 for a stone;
// draw_shadow rewrites only their translation.
psx_matrix comet_shadow_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
psx_matrix stone_shadow_matrix = {{{1280, 0, 0}, {0, 1280, 0}, {0, 0, 1280}}, {0, 0, 0}};
const psx_vector COMET_SCALE = {2560, 2560, 2560};
psx_matrix tambrix_work;

struct point_data {
    psx_svector point;
};

struct mover_data {
    psx_svector point;
    int16_t speed[3];
};

// A stone's life is governed by its bounces and not by a frame count: gravity brings it down to
// its second bounce, after which since times the fade.
struct stone_data {
    psx_svector point;
    int16_t speed[3];
    int8_t spin[3];
    // A byte holds a full turn in 256 steps, so adding the spin wraps by itself; the draw
    // multiplies by 16 to reach the 4096-unit angle.
    uint8_t angle[3];
    int16_t scale;
    uint8_t kind, bounces;
    uint8_t since; // frames since the second bounce
};

void draw_model_under(effect_model_draw &record, rsd_resource *model, const psx_matrix &m) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    record.model = model;
    tambrix_cursor = draw_effect_model(&record, nullptr, 12, tambrix_cursor);
}

void draw_shadow(effect_model_draw &record, psx_matrix &matrix, const psx_svector &at,
                 int32_t fade) {
    // The shadow keeps the object's x and z but lies at y 0, the floor, however high the object
    // is.
    matrix.t[0] = at.x;
    matrix.t[1] = 0;
    matrix.t[2] = at.z;
    record.fade = int16_t(fade);
    draw_model_under(record, fx_world.shadow_model(1), *fx_local_current(&matrix, &tambrix_work));
}

void step(psx_svector &p, const int16_t *v) {
    p.x = int16_t(p.x + v[0]);
    p.y = int16_t(p.y + v[1]);
    p.z = int16_t(p.z + v[2]);
}

void fx_tambrix_trail(int32_t) {
    task_slot &s = fx_running_slot();
    mover_data &d = slot_data<mover_data>(s);
    const psx_matrix *camera = fx_camera();
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    psx_update_transform();
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers1(&d.point, &screen, &flag);
    // A dot whose projection raises either masked flag is not drawn, but it still moves and ages
    // below.
    if (!(flag & 0x60000)) {
        psx_prim_packet *dot = reinterpret_cast<psx_prim_packet *>(tambrix_packets);
        dot->tag = 2u << 24;
        dot->r = 255;
        // Full red with a random green makes the dot flicker between red and yellow from frame to
        // frame.
        dot->g = uint8_t(host_rand() & 255);
        dot->b = 0;
        dot->code = 0x6a;
        reinterpret_cast<uint32_t *>(dot + 1)[0] = uint32_t(screen);
        psx_set_2d_mode(0);
        fx_draw_prim(dot);
    }
    if (fx_paused()) return;
    // The spark's speed is a sixth of its distance from the path, so six steps bring it there; it
    // is then drawn on the path for counters 6 and 7 before it ends.
    if (s.word1 < 6) step(d.point, d.speed);
    if (++s.word1 > 7) fx_end(s);
}

// Three sparks on a ring around the comet's path, each closing in on the path.
void shed_sparks(const psx_matrix &m) {
    // The comet's world matrix is loaded here without the camera, so the transformed points come
    // out in world space, as the trail task expects when it applies the camera itself.
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    for (int32_t i = 0; i < 3; i++) {
        // Each spark takes a random angle within its own third of the circle, starting at 0, 1365
        // or 2730, so the three never bunch together.
        const int32_t a = 4096 * i / 3 + host_rand() % 1365;
        const int16_t ox = int16_t(psx_rsin(a) * 1000 / 4096);
        const int16_t oy = int16_t(psx_rcos(a) * 1000 / 4096);
        const psx_svector offset = {ox, oy, int16_t(host_rand() % 1000), 0};
        psx_vector at;
        int32_t flag = 0;
        psx_rot_trans(&offset, &at, &flag);
        const psx_svector side = {ox, oy, 0, 0};
        psx_svector turned;
        // The sideways offset goes through the same scaled matrix as the position, so the speed
        // matches the real distance: 1000 shrinks to 625, and six steps of 104 cover 624 of it.
        psx_apply_matrix_sv(&m, &side, &turned);
        if (mover_data *p = fx_add<mover_data>(fx_tambrix_trail))
            *p = {{int16_t(at.x), int16_t(at.y), int16_t(at.z), 0},
                  {int16_t(-turned.x / 6), int16_t(-turned.y / 6), int16_t(-turned.z / 6)}};
    }
}

void fx_tambrix_comet_model(int32_t) {
    task_slot &s = fx_running_slot();
    mover_data &d = slot_data<mover_data>(s);
    // The model is oriented along the reverse of its speed, so its z axis follows the flight path
    // whichever way the comet falls.
    const psx_svector back = {int16_t(-d.speed[0]), int16_t(-d.speed[1]), int16_t(-d.speed[2]), 0};
    psx_matrix m{};
    look_matrix(&back, &m);
    m.t[0] = d.point.x, m.t[1] = d.point.y, m.t[2] = d.point.z;
    psx_scale_matrix(&m, &COMET_SCALE);
    psx_matrix viewed{};
    psx_comp_matrix(fx_camera(), &m, &viewed);
    draw_model_under(glow_model, render_object_get_model(ROW_GLOW, tambrix_set), viewed);
    psx_matrix spin{}, core{};
    psx_rot_matrix_yxz(&comet_spin, &spin);
    psx_mul_matrix0(&viewed, &spin, &core);
    // The core spins inside the glow. The product above supplies only the rotation, so the
    // translation is copied over to keep both models at the same place.
    core.t[0] = viewed.t[0], core.t[1] = viewed.t[1], core.t[2] = viewed.t[2];
    draw_model_under(core_model, render_object_get_model(ROW_CORE, tambrix_set), core);
    draw_shadow(comet_shadow, comet_shadow_matrix, d.point, 0);
    if (fx_paused()) return;
    shed_sparks(m);
    glow_model.uv_scroll ^= 0x80;
    comet_spin.x = int16_t(comet_spin.x + 128);
    comet_spin.y = int16_t(comet_spin.y + 256);
    comet_spin.z = int16_t(comet_spin.z + 384);
    // The counter is tested before the step, so the comet is drawn ten times but moves only nine.
    if (++s.word1 >= FLIGHT) {
        fx_end(s);
        return;
    }
    step(d.point, d.speed);
}

void fx_tambrix_blast(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int32_t b = s.word1;
    if (b >= 20) {
        fx_end(s);
        return;
    }
    // A white flash fading in, then the blast dying away into black.
    if (b <= 9) {
        // The fade runs from 4096, wholly the far colour, down to 410 at b = 9. The second half
        // then climbs from 0 to 3686 against black, so the colours meet near the blast's own at
        // the switch.
        blast_model.fade = int16_t(4096 - b * 4096 / 10);
        psx_set_far_color(255, 255, 255);
    } else {
        blast_model.fade = int16_t((b - 10) * 4096 / 10);
        psx_set_far_color(0, 0, 0);
    }
    psx_matrix local;
    psx_identity_matrix(&local);
    const psx_svector floor = {d.point.x, 0, d.point.z, 0};
    // The blast widens steadily from half size, 2048, to 10803 at b = 19. Both models drawn below
    // share this matrix and the same fade.
    fx_turned_current(&local, b * 4608 / 10 + 2048, &floor, &tambrix_work);
    blast_model.model = render_object_get_model(ROW_BLAST, tambrix_set);
    tambrix_cursor = draw_effect_model(&blast_model, nullptr, 12, tambrix_cursor);
    blast_model.model = render_object_get_model(ROW_RING, tambrix_set);
    tambrix_cursor = draw_effect_model(&blast_model, nullptr, 12, tambrix_cursor);
    if (!fx_paused()) s.word1++;
}

// Opaque until its second bounce, then additive and fading out over 8 frames.
void fx_tambrix_stone(int32_t) {
    task_slot &s = fx_running_slot();
    stone_data &d = slot_data<stone_data>(s);
    // The far colour is shared drawing state that a blast may have left white, so it is set to
    // black before a stone fades.
    psx_set_far_color(0, 0, 0);
    const psx_svector angles = {int16_t(d.angle[0] * 16), int16_t(d.angle[1] * 16),
                                int16_t(d.angle[2] * 16), 0};
    psx_matrix local;
    fx_turned_current(psx_rot_matrix_yxz(&angles, &local), d.scale, &d.point, &tambrix_work);
    const int32_t fading = d.bounces >= 2;
    const int32_t fade = fading ? d.since * 512 : 0;
    // The kind, 0 or 1, picks one of two neighbouring rows: 4 or 5 while the stone is opaque, 6 or
    // 7 while it fades.
    stone_model.model =
        render_object_get_model((fading ? ROW_STONE_FADING : ROW_STONE) + d.kind, tambrix_set);
    stone_model.mirror = fading ? 0x88 : 0x80;
    stone_model.fade = int16_t(fade);
    tambrix_cursor = draw_effect_model(&stone_model, nullptr, 12, tambrix_cursor);
    draw_shadow(stone_shadow, stone_shadow_matrix, d.point, fade);
    if (fx_paused()) return;
    s.word1++;
    // The stone is drawn with since from 0 to 7, its fade reaching 3584, and is removed after that
    // eighth draw.
    if (fading && ++d.since >= 8) {
        fx_end(s);
        return;
    }
    step(d.point, d.speed);
    d.speed[1] = int16_t(d.speed[1] + 50);
    // Positive y is below the floor, so the overshoot is mirrored back above it. A stone at -100
    // falling at 150 reaches 50 with its speed raised to 200 by gravity; it is put at -50 and
    // rises at 50. Sideways speed and spin are halved.
    if (d.point.y > 0) {
        d.point.y = int16_t(-d.point.y);
        d.speed[1] = int16_t(-d.speed[1] / 4);
        d.speed[0] = int16_t(d.speed[0] / 2);
        d.speed[2] = int16_t(d.speed[2] / 2);
        for (int8_t &spin : d.spin)
            spin = int8_t(spin / 2);
        d.bounces++;
    }
    for (int i = 0; i < 3; i++)
        d.angle[i] = uint8_t(d.angle[i] + d.spin[i]);
}

void fx_tambrix_bomb(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    // All bombs share one sprite record, so the table, batch and frame are set again for every
    // draw.
    bomb_sprite.table = static_cast<spt_record *>(render_object_get_sprite(ROW_BOMB, tambrix_set));
    bomb_sprite.page_batch = render_object_get_batch(ROW_BOMB, tambrix_set);
    bomb_sprite.frame = uint16_t(s.word1);
    effect_matrix_at(&d.point, BOMB_SCALE, 0);
    tambrix_cursor = draw_effect_sprite(&bomb_sprite, nullptr, 12, tambrix_cursor);
    fx_sprite_advance(s, bomb_sprite.table);
}

// Runs one comet from launch to aftermath: counter 0 starts the falling model, 9 the blast and
// stones, 10 to 24 one bomb each, and 25 ends it. The landing point was fixed by the main task,
// and each task started here gets its own copy of what it needs.
void fx_tambrix_comet(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const psx_svector &t = d.point;
    const int32_t c = s.word1;
    if (c == 0) {
        const fx_actor *a = fx_actor_of(tambrix_actor);
        // If the caster has no actor record, the launch point is worked out from the origin with
        // facing 0.
        const int32_t facing = a ? a->facing : 0, ax = a ? a->x : 0, az = a ? a->z : 0;
        psx_vector start = {ax + psx_rsin(facing) * 3000 / 4096, -6000,
                            az + psx_rcos(facing) * 3000 / 4096};
        const psx_vector v = {(t.x - start.x) / FLIGHT, (t.y - start.y) / FLIGHT,
                              (t.z - start.z) / FLIGHT};
        psx_vector n;
        psx_vector_normal(&v, &n);
        // The speed is taken first, then the start is pulled back 500 units along the flight. For
        // a start 6000 above the landing point, the speed is 600 and the model begins at -6500;
        // nine steps leave it at -1100, and the blast covers the rest.
        start = {start.x - n.x * 500 / 4096, start.y - n.y * 500 / 4096,
                 start.z - n.z * 500 / 4096};
        if (mover_data *m = fx_add<mover_data>(fx_tambrix_comet_model))
            *m = {{int16_t(start.x), int16_t(start.y), int16_t(start.z), 0},
                  {int16_t(v.x), int16_t(v.y), int16_t(v.z)}};
    }
    if (c == 9) {
        if (point_data *b = fx_add<point_data>(fx_tambrix_blast)) *b = d;
        for (int32_t i = 0; i < STONES; i++) {
            stone_data st{};
            st.point = t;
            st.speed[0] = int16_t(host_rand() % 500 - 250);
            // Negative y is up, so every stone leaves the ground at 300 to 499 units a frame.
            st.speed[1] = int16_t(-(host_rand() % 200) - 300);
            st.speed[2] = int16_t(host_rand() % 500 - 250);
            for (int8_t &spin : st.spin)
                spin = int8_t((host_rand() & 63) - 32);
            st.scale = int16_t(host_rand() % 3584 + 512);
            st.kind = uint8_t(host_rand() & 1);
            if (stone_data *p = fx_add<stone_data>(fx_tambrix_stone)) *p = st;
        }
    }
    if (c >= 10 && c <= 24) {
        const int16_t x = int16_t(t.x + host_rand() % 2560 - 1280);
        // The bombs go off from floor level up to 1279 above it, within 1280 units of the landing
        // point on x and z.
        const int16_t y = int16_t(-(host_rand() % 1280));
        const int16_t z = int16_t(t.z + host_rand() % 2560 - 1280);
        if (point_data *b = fx_add<point_data>(fx_tambrix_bomb)) *b = {{x, y, z, 0}};
    }
    if (c >= 25) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_tambrix_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    int16_t &hit_index = slot_data<int16_t>(s);
    const int32_t c = s.word1;
    if (c == 0) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(2048, 8);
    }
    if (c >= FIRST_COMET && (c - FIRST_COMET) % COMET_GAP == 0 &&
        c < FIRST_COMET + COMETS * COMET_GAP) {
        const int16_t x = int16_t(tambrix_centre.x + host_rand() % 6000 - 3000);
        const int16_t z = int16_t(tambrix_centre.z + host_rand() % 6000 - 3000);
        if (point_data *m = fx_add<point_data>(fx_tambrix_comet)) *m = {{x, 0, z, 0}};
    }
    if (c >= FIRST_HIT && (c - FIRST_HIT) % HIT_GAP == 0 && c <= LAST_FRAME) {
        const uint8_t actor = played_damage_entry(hit_index);
        // 255 marks an index with no hit behind it: nothing is reported and the index stays put,
        // so an action with fewer than six hits leaves the later slots silent.
        if (actor != 255) {
            effect_event *e = push_effect_event(FX_EVENT_HIT_INDEXED);
            e->word[0] = actor;
            // The event carries the index of this hit, so it must be stored before the increment.
            e->word[8] = hit_index;
            hit_index++;
        }
    }
    // The end is tested after the hit slot, since the last slot falls on this same frame.
    if (c >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Runs through the pause: the stage's light comes back once it is the last task.
void fx_tambrix_watch(int32_t) {
    task_slot &s = fx_running_slot();
    s.word1 ^= 1;
    // The main task ends at frame 68, while the comet started at frame 58 is still playing out.
    // Counting live tasks, with this one included, holds the dimming until that comet's stones and
    // bombs are gone too.
    if (effect_tasks.live <= 1) {
        start_stage_dim(0, 4);
        fx_end(s);
    }
}

} // namespace

void load_fx_tambrix(void) {
    fx_load_module(&tambrix_set, "MAGIC/TAMBRIX");
}

void begin_fx_tambrix(uint16_t targets, int32_t actor) {
    fx_add_task(fx_tambrix_watch);
    tambrix_mask = targets;
    // The caster and the centre are kept outside the slots because comets started many frames
    // later still read them; they belong to the whole cast.
    tambrix_actor = actor;
    targets_centre(targets, &tambrix_centre);
    // The slot's data word is the hit index, and it must start at 0 so that the reports follow the
    // hit list from its first entry.
    if (int16_t *index = fx_add<int16_t>(fx_tambrix_main)) *index = 0;
    play_effect_sound('!', pan_of_targets(targets), OPENING_SOUND, OPENING_EXTRA);
}

int32_t start_fx_tambrix(uint16_t targets, int32_t actor) {
    tambrix_cursor = tambrix_packets;
    load_fx_tambrix();
    // The module is loaded even for an empty mask, but then no task is started and the stage is
    // not dimmed.
    if (fx_has_targets(targets)) begin_fx_tambrix(targets, actor);
    return 0;
}
