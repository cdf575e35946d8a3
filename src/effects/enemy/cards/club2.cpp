/*
 * Runs a storm of short tasks from a wait task that also darkens the stage. The wait calls
 * club2_suit, which puts the storm's source in the module's origin and adds the storm task; that
 * one adds the parts, bolts, sparks and rocks on its own frames, and a rock adds a blast where it
 * ends. Each of these draws first and then tests for its end and the pause, so it stays visible
 * while paused. The bolts also read club2_facing, which holds only as long as the storm task keeps
 * rebuilding it.
 */
#include "effects/enemy/cards/club2.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

psx_matrix club2_facing;

namespace {

constexpr int32_t STORM_SOUND = 473;
constexpr int32_t ROW_BOLT = 2, ROW_BOLT_2 = 3, ROW_BLAST = 4, ROW_ORB = 5, ROW_ROCK = 6,
                  ROW_HALO = 12, ROW_SHELL = 13, ROW_SPARK = 23;
constexpr int32_t SPARK_TEXTURE = 3;
constexpr int32_t STORM_HIT = 55, STORM_LAST = 60, WAIT_LAST = 150;
constexpr int32_t PART_LAST = 54, BOLT_LAST = 48, SPARK_LAST = 3, BLAST_LAST = 10;
constexpr int32_t ORIGIN_RAISE = 504;

// The axis a bolt sprite lies along before it is turned. Ground is y 0 and heights are negative,
// so +y points down.
const psx_vector UP = {0, 4096, 0};

struct club2_storm {
    psx_svector target; // 2-5: S
    int16_t pad6[8];
    int16_t radius; // 14: R
};

// The orb, the shell and the halo.
struct club2_part {
    psx_svector position; // 2-5
    int16_t pad6[4];
    // Two angles and their steps per frame: about x and z for the orb and the shell, about x and y
    // for the halo.
    int16_t first, first_step, second, second_step; // 10-13
    int16_t scale;                                  // 14
};

struct club2_bolt {
    psx_svector start; // 2-5
    int16_t end[3];    // 6-8
};

struct club2_spark {
    psx_svector position; // 2-5
    int16_t pad6[8];
    int16_t scale; // 14
};

struct club2_rock {
    psx_svector position; // 2-4; 5: its flight frames
    int16_t velocity[3];  // 6-8
    int16_t kind;         // 9
    int16_t x_angle, x_step, z_angle, z_step;
    int16_t scale, scale_step; // 14-15
};
// The record fills words 2 to 15 without a gap, which is why the flight frames ride in the
// position's pad.
static_assert(sizeof(club2_rock) == 28);

struct club2_blast {
    psx_svector position; // 2-5
    int16_t pad6[4];
    int16_t turn, speed; // 10-11
    int16_t pad12[2];
    int16_t width, height; // 14-15
};

effect_sprite_draw bolt_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw bolt_2_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *club2_cursor;

// Gives centre - h to centre + h - 1: an h of 600 draws 0 to 1199 and so moves the centre by -600
// to 599.
int16_t spread(int32_t centre, int32_t h) {
    return int16_t(centre + card_rand(2 * h) - h);
}

void add_part(task_routine routine, const psx_svector &at, int16_t first, int16_t first_step,
              int16_t second, int16_t second_step, int16_t scale) {
    club2_part d = {};
    d.position = at;
    d.first = first, d.first_step = first_step;
    d.second = second, d.second_step = second_step;
    d.scale = scale;
    if (club2_part *p = card_add_as<club2_part>(routine, &club2_cards)) *p = d;
}

// All three parts sit at the same point. The orb's first angle steps forward, the shell's and the
// halo's backward, so they turn against each other. With 4096 to a turn, the orb's first step of
// 64 to 135 takes about 64 down to 30 frames for a full turn.
void add_parts(const psx_svector &o) {
    const int16_t orb_a = int16_t(host_rand() % 72 + 64), orb_b = int16_t(host_rand() % 58 + 44);
    add_part(fx_club2_orb, o, 0, orb_a, 0, orb_b, 1462);
    const int16_t shell_a = int16_t(-(host_rand() % 30 + 24));
    const int16_t shell_b = int16_t(host_rand() % 20 + 12);
    add_part(fx_club2_shell, o, 224, shell_a, -100, shell_b, 1376);
    const int16_t halo_a = int16_t(-(host_rand() % 40 + 36));
    const int16_t halo_b = int16_t(host_rand() % 32 + 22);
    add_part(fx_club2_halo, o, 18, halo_a, 36, halo_b, 1339);
}

void add_bolt(task_routine routine, const psx_svector &o, const psx_svector &s, int32_t r) {
    const int16_t x = spread(s.x, r), z = spread(s.z, r);
    if (club2_bolt *b = card_add_as<club2_bolt>(routine, &club2_cards)) {
        b->start = o;
        b->end[0] = x, b->end[1] = 0, b->end[2] = z;
    }
}

void add_rock(const psx_svector &o, const psx_svector &s, int32_t big_r) {
    const int32_t n = host_rand() % 4 + 12;
    // Rocks land nearer the target than the bolts may: a radius of 1900 gives 1900 / 3 * 2 = 1266.
    const int32_t r = big_r / 3 * 2;
    const int32_t x = spread(s.x, r), z = spread(s.z, r);
    club2_rock d = {};
    d.position = o;
    d.position.pad = int16_t(n);
    // Speeds that would cover the way to a ground point in n frames. The divisions drop the
    // remainder and the rock slows in flight, so it can fall a little short; fx_club2_rock allows
    // for that.
    d.velocity[0] = int16_t((x - o.x) / n);
    d.velocity[1] = int16_t((0 - o.y) / n);
    d.velocity[2] = int16_t((z - o.z) / n);
    d.kind = int16_t(host_rand() % 6);
    d.x_step = int16_t(host_rand() % 96 + 48);
    d.z_step = int16_t(d.x_step >> 1);
    // The rock starts at half its size and gains about the other half on the way: the smallest
    // draw, 2560, gives a size of 1102, so a scale of 551 and, over 12 frames, a step of 45.
    const int32_t size = (host_rand() % 3584 + 2560) * 1764 >> 12;
    d.scale = int16_t(size >> 1);
    d.scale_step = int16_t((size >> 1) / n);
    if (club2_rock *p = card_add_as<club2_rock>(fx_club2_rock, &club2_cards)) *p = d;
}

void place_part(const club2_part &d, const psx_svector &angles) {
    psx_matrix r = {};
    psx_rot_matrix(&angles, &r);
    card_place(&r, d.scale, &d.position);
}

// The parts end after their last frame; unless held they turn by their steps.
void part_advance(task_slot &s, club2_part &d) {
    if (s.word1 >= PART_LAST) return fx_end(s);
    if (fx_paused()) return;
    d.first = int16_t(d.first + d.first_step);
    d.second = int16_t(d.second + d.second_step);
    s.word1++;
}

void draw_bolt(effect_sprite_draw *record, int32_t row, int32_t frame) {
    task_slot &s = fx_running_slot();
    const club2_bolt &d = slot_data<club2_bolt>(s);
    // Starts from a copy of the camera-facing turn, tilts it so that +y runs from start to end,
    // then stretches y to the bolt's length.
    psx_matrix b = club2_facing;
    b.t[0] = d.start.x, b.t[1] = d.start.y, b.t[2] = d.start.z;
    const psx_vector v = {d.end[0] - d.start.x, d.end[1] - d.start.y, d.end[2] - d.start.z};
    psx_vector unit = {}, axis = {};
    const int32_t length = psx_sqrt(psx_vector_normal(&v, &unit));
    psx_matrix a = {};
    // vector_angle fills axis while the arguments are worked out, so axis_angle_matrix already
    // finds it set behind the pointer.
    axis_angle_matrix(vector_angle(&UP, &unit, &axis), &a, &axis);
    psx_mul_matrix2(&a, &b);
    // The sprite's height spans the whole bolt.
    const psx_vector stretch = {8192, card_at_most(length * 4096 / 1920, 32767), 8192};
    // A length of 1920 leaves y at 4096; from 15360 up the stretch stays at 32767, the most a
    // signed 16-bit matrix entry can hold.
    psx_scale_matrix(&b, &stretch);
    psx_matrix work;
    fx_local_current(&b, &work);
    const int32_t f = s.word1;
    // Full colour up to frame 36, then 10 less a frame, down to 8 at frame 48, the last.
    const uint8_t c = uint8_t(f <= 35 ? 128 : 128 - 10 * (f - 36));
    record->r = record->g = record->b = c;
    record->table = static_cast<spt_record *>(render_object_get_sprite(row, club2_cards.handle));
    record->page_batch = render_object_get_batch(row, club2_cards.handle);
    record->frame = uint16_t(frame);
    club2_cursor = draw_effect_sprite(record, nullptr, 12, club2_cursor);
    if (f >= BOLT_LAST) return fx_end(s);
    if (!fx_paused()) s.word1++;
}

void club2_suit(int16_t first, int16_t actor) {
    const psx_svector s = card_joint(first, 0);
    if (club2_storm *d = card_add_as<club2_storm>(fx_club2_storm, &club2_cards)) {
        d->target = s;
        d->radius = int16_t(card_at_most(fx_world.actor_size(first) + 672, 1900));
    }
    const psx_svector o = card_joint(actor, 10);
    // From here the module's origin is the storm's source, no longer the card's. The storm task
    // reads it from the module when it runs, not from its slot. The facing in the pad is left as
    // it was.
    club2_cards.origin.x = o.x;
    club2_cards.origin.y = int16_t(o.y - ORIGIN_RAISE);
    club2_cards.origin.z = o.z;
    play_effect_sound(' ', pan_of_point(&s), STORM_SOUND);
}

} // namespace

card_module club2_cards = {"SPECIAL/CLUB2", 1, 0, fx_club2_wait, club2_suit, nullptr, 0, 0, 0, {}};

int16_t club2_stage_level(int32_t f) {
    if (f < 78) return 0;
    // Twelve frames of 341 climb to 3751 at frame 89, and frame 90 completes the 4096. The way
    // back takes 512 a frame, from 4096 at 142 to 512 at 149 and 0 at 150.
    if (f < 90) return int16_t((f - 78) * 341);
    if (f < 142) return 4096;
    if (f < 150) return int16_t(4096 - (f - 142) * 512);
    return 0;
}

void fx_club2_wait(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    card_module *m = static_cast<card_module *>(s.pointer[1]);
    const int32_t f = s.word1;
    // This task stands in for the common wait, so the suit starts only through this call.
    if (f == CARD_SUIT_FRAME) m->suit_start(int16_t(m->first), int16_t(m->actor));
    if (f >= 78 && f < 90) stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    // Written before the end test, so the last frame, 150, sets the level to 0 and the stage is
    // not left dark.
    stage_fade_level = club2_stage_level(f);
    if (f >= WAIT_LAST) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_club2_storm(int32_t) {
    task_slot &s = fx_running_slot();
    const club2_storm &d = slot_data<club2_storm>(s);
    const psx_svector &o = club2_cards.origin;
    // Even while held: the bolts turn with the camera.
    const psx_svector mid = {int16_t((o.x + d.target.x) >> 1), 0, int16_t((o.z + d.target.z) >> 1),
                             0};
    skill_face_camera(&mid, &club2_facing);
    if (fx_paused()) return;
    const int32_t f = s.word1, r = d.radius;
    const psx_svector &t = d.target;
    // The frame count only moves on when not paused, so each of these adds happens once for its
    // frame.
    if (f == 0) add_parts(o);
    if (f == 6) {
        for (int32_t i = 0; i < 5; i++)
            add_bolt(fx_club2_bolt, o, t, r);
        for (int32_t i = 0; i < 5; i++)
            add_bolt(fx_club2_bolt_2, o, t, r);
    }
    if (f >= 10 && f <= 49) {
        // Within half the radius either way on all three axes: 1900 gives -950 to 949. The scale
        // below comes out between 2000 and 4799.
        const int16_t x = int16_t(t.x + card_rand(r) - (r >> 1));
        const int16_t y = int16_t(t.y + card_rand(r) - (r >> 1));
        const int16_t z = int16_t(t.z + card_rand(r) - (r >> 1));
        const int16_t scale = int16_t(3200 * (host_rand() % 3584 + 2560) >> 12);
        if (club2_spark *p = card_add_as<club2_spark>(fx_club2_spark, &club2_cards)) {
            p->position = {x, y, z, 0};
            p->scale = scale;
        }
    }
    // Odd frames only, 15 to 39, which makes 13 rocks.
    if (f >= 14 && f <= 39 && (f & 1)) add_rock(o, t, r);
    if (f == STORM_HIT) queue_hit_event(int16_t(club2_cards.first));
    // The bolts added at frame 6 draw 49 frames, so they are gone before the storm ends and
    // club2_facing stops following the camera. An end moved below that would freeze their turn.
    if (f >= STORM_LAST) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_club2_orb(int32_t) {
    task_slot &s = fx_running_slot();
    club2_part &d = slot_data<club2_part>(s);
    place_part(d, {d.first, 0, d.second, 0});
    const int32_t p = s.word1 % 6;
    // A six-frame pulse: fades of 0, 42, 84, 128, 86 and 44.
    card_draw_row(&club2_cards, ROW_ORB, int16_t(p <= 2 ? 42 * p : 128 - 42 * (p - 3)));
    part_advance(s, d);
}

void fx_club2_shell(int32_t) {
    task_slot &s = fx_running_slot();
    club2_part &d = slot_data<club2_part>(s);
    const int32_t f = s.word1;
    place_part(d, {d.first, 0, d.second, 0});
    // Climbs by 24 to 192 at frame 8, holds, and falls from frame 46 to reach 0 exactly at
    // PART_LAST; a change to that constant needs the 46 moved too. The row steps through ten
    // models, ROW_SHELL to ROW_SHELL + 9.
    const int32_t fade = f < 8 ? 24 * f : f < 46 ? 192 : 192 - 24 * (f - 46);
    card_draw_row(&club2_cards, ROW_SHELL + f % 10, int16_t(fade));
    part_advance(s, d);
}

void fx_club2_halo(int32_t) {
    task_slot &s = fx_running_slot();
    club2_part &d = slot_data<club2_part>(s);
    const int32_t f = s.word1;
    place_part(d, {d.first, d.second, 0, 0});
    psx_set_far_color(0, 0, 0);
    // Runs opposite to the shell's fade: 4096 at frame 0, 0 from 8 to 46, and 4096 again at 54.
    const int32_t fade = f < 8 ? 4096 - 512 * f : f < 46 ? 0 : 512 * (f - 46);
    card_draw_row(&club2_cards, ROW_HALO, int16_t(fade));
    part_advance(s, d);
}

void fx_club2_bolt(int32_t) {
    const int32_t f = fx_running_slot().word1;
    // Plays frames 0 to 11 once, then loops 12 to 15: frame 17 shows 12 + 5 % 4 = 13.
    draw_bolt(&bolt_sprite, ROW_BOLT, f < 12 ? f : 12 + (f - 12) % 4);
}

void fx_club2_bolt_2(int32_t) {
    const int32_t f = fx_running_slot().word1;
    draw_bolt(&bolt_2_sprite, ROW_BOLT_2, f < 4 ? f : 4 + (f - 4) % 4);
}

void fx_club2_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const club2_spark &d = slot_data<club2_spark>(s);
    effect_matrix_at(&d.position, d.scale, -(d.scale >> 4));
    spark_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SPARK, club2_cards.handle));
    // Only the sprite table is the module's own; the batch is the common texture, where the bolts
    // take both from their row.
    spark_sprite.page_batch = fx_world.common_texture(SPARK_TEXTURE);
    spark_sprite.frame = uint16_t(s.word1);
    club2_cursor = draw_effect_sprite(&spark_sprite, nullptr, 12, club2_cursor);
    if (s.word1 >= SPARK_LAST) return fx_end(s);
    if (!fx_paused()) s.word1++;
}

void fx_club2_rock(int32_t) {
    task_slot &s = fx_running_slot();
    club2_rock &d = slot_data<club2_rock>(s);
    psx_matrix r = {};
    const psx_svector angles = {d.x_angle, 0, d.z_angle, 0};
    psx_rot_matrix(&angles, &r);
    card_place(&r, d.scale, &d.position);
    card_draw_row(&club2_cards, ROW_ROCK + d.kind, 128);
    // Ends within 120 of the ground, or 4 frames past the planned flight if the rock is still
    // higher. From -1500 with 12 flight frames it falls 125, 124, 123 and so on, and stands at -66
    // after the twelfth.
    if (s.word1 >= d.position.pad + 4 || d.position.y >= -120) {
        club2_blast b = {};
        b.position = {d.position.x, 0, d.position.z, 0};
        b.turn = d.x_angle;
        b.speed = int16_t(host_rand() % 68 + 78);
        b.width = int16_t(d.scale + host_rand() % 512 + 256);
        b.height = int16_t(2 * d.scale);
        if (club2_blast *p = card_add_as<club2_blast>(fx_club2_blast, &club2_cards)) *p = b;
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.velocity[0]);
    d.position.y = int16_t(d.position.y + d.velocity[1]);
    d.position.z = int16_t(d.position.z + d.velocity[2]);
    // The shift rounds down, so 125 becomes 124 but -125 becomes -123.
    for (int16_t &v : d.velocity)
        v = int16_t(v - (v >> 6));
    d.x_angle = int16_t(d.x_angle + d.x_step);
    d.z_angle = int16_t(d.z_angle + d.z_step);
    d.scale = int16_t(d.scale + d.scale_step);
    d.scale_step = int16_t(d.scale_step + (d.scale_step >> 6));
    s.word1++;
}

void fx_club2_blast(int32_t) {
    task_slot &s = fx_running_slot();
    club2_blast &d = slot_data<club2_blast>(s);
    const psx_svector angles = {0, d.turn, 0, 0};
    psx_matrix r = {}, work;
    psx_rot_matrix(&angles, &r);
    const psx_vector scale = {d.width, d.height, d.width};
    psx_scale_matrix(&r, &scale);
    r.t[0] = d.position.x, r.t[1] = 0, r.t[2] = d.position.z;
    fx_local_current(&r, &work);
    card_draw_row(&club2_cards, ROW_BLAST, int16_t(128 - 12 * s.word1));
    if (s.word1 >= BLAST_LAST) return fx_end(s);
    if (fx_paused()) return;
    // The blast spreads as it flattens: width gains an eighth a frame while height and turning
    // speed lose one, so a width of 1600 becomes 1800.
    d.turn = int16_t(d.turn + d.speed);
    d.speed = int16_t(d.speed - (d.speed >> 3));
    d.width = int16_t(d.width + (d.width >> 3));
    d.height = int16_t(d.height - (d.height >> 3));
    s.word1++;
}

void load_fx_club2(void) {
    card_load(&club2_cards);
}

int32_t start_fx_club2(uint16_t mask, int32_t actor) {
    return card_start(mask, actor, &club2_cards);
}
