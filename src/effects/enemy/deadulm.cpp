// The pieces are captured in battle space (each part posed by its bone with the camera
// taken out) and drawn through the camera and the sliding swarm matrix; every piece keeps
// to the polygon it came from, so a part's pieces are found by the first one it took.
// The model file is read at each start and freed when the timeline ends; a file that is
// missing or damaged leaves the boss with no pieces and the rest of the effect as it is.
#include "effects/enemy/deadulm.h"

#include <cstring>
#include <initializer_list>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "dbg/dbg.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Plays the boss's death as one main task that starts the others at fixed frames. The entry resets
// the shared matrices and counters, loads the module, reads the model file, then hides the party
// and starts the camera script and the main task. First the boss pulses while flash, ray and burst
// tasks run; then its posed polygons are captured into lastboss_pieces, its own model is hidden,
// and a shard task moves and draws the pieces. Rays and shards share lastboss_centre, and the
// capture must come before the shard task, which finds each part by lastboss_part_first.
render_object *lastboss_set;
poly_model lastboss_model;
poly_piece lastboss_pieces[POLY_MAX_PIECES];
int16_t lastboss_part_first[POLY_MAX_PIECES];
psx_svector lastboss_centre;
psx_matrix lastboss_swarm;

// Entries must rise by at least 3, because a flash takes its frame and the two after it before the
// next entry is looked at; the closest here are 5 apart. The -1 ends the list.
const int16_t LASTBOSS_FLASH_FRAMES[17] = {0,   10,  40,  100, 105, 130, 180, 200, 267,
                                           287, 292, 327, 349, 362, 432, 482, -1};

const int16_t LASTBOSS_CAMERA_SCRIPT[] = {
    0x0081, 0, -300, 0,      0x0041, 0,     -300,  3000, 0x0080, 40,  0x0040, 40,  0x0082, 199,
    0,      0, 0,    0x0042, 199,    -1000, -1000, 5000, 0x0080, 510, 0x0040, 510, -1};
const int32_t LASTBOSS_CAMERA_WORDS = int32_t(sizeof LASTBOSS_CAMERA_SCRIPT / sizeof(int16_t));

namespace {

constexpr int32_t PARTY = 3;
// The actors' draw-flag byte: bit 1 hides the model, bit 2 keeps it from its own draw.
constexpr uint32_t HIDE_MODEL = 0x02, OWN_DRAW = 0x04;
// Bit 1 of the boss's draw-state flags while it pulses.
constexpr uint32_t PULSING = 0x02;

constexpr int32_t CAPTURE_FRAME = 199, SHARDS_FRAME = 200, RAYS_FRAME = 60;
constexpr int32_t WHITEOUT_FRAME = 650, LAST_FRAME = 710;
// Rays and bursts start at 60 and run 140 frames, stopping as the model is captured at 199. The
// shards' 510 runs from frame 200 reach the end of the timeline.
constexpr int32_t SPAWN_RUNS = 140, SHARD_RUNS = 510, SWARM_STEP = 30;
constexpr int32_t RAY_ROW = 1, BURST_ROW = 0;

psx_svector lastboss_hit_joint;
psx_matrix lastboss_effect_matrix;
int32_t ray_accumulator, burst_accumulator, ray_angle;
// One matrix serves all rays: each ray writes its own length and height into it before drawing,
// and the other cells stay as set here.
psx_matrix ray_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, -500, 0}};
effect_model_draw ray_record{}, burst_record{};
void *lastboss_cursor;
camera_script_player lastboss_camera = {&CAMERA_FORM_ENEMY_JOINT, {}, {}, nullptr, 0, nullptr};

struct flashes_task {
    int16_t position; // in the flash table
};

// The padding puts the angles at words 6 to 8, so the fields must keep their order and size.
struct ray_task {
    int16_t pad[4];
    psx_svector angles; // 6-8: a turn about z
    int16_t length;     // 10
    int16_t height;     // 11
};

struct burst_task {
    psx_svector position; // 2-4
    int16_t pad[4];
    int16_t size; // 10
};

void fx_lastboss_flashes(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    flashes_task &t = fx_own<flashes_task>();
    const int16_t n = s.word1;
    if (n == 0) t.position = 0;
    const int16_t at = LASTBOSS_FLASH_FRAMES[t.position];
    if (n == at) screen_flash_in(2);
    // The flash turns from in to out two frames after its entry, and only then does the table move
    // on; reaching the -1 ends the task.
    if (n == at + 2) {
        screen_flash_out(6);
        t.position++;
        if (LASTBOSS_FLASH_FRAMES[t.position] < 0) {
            fx_end(s);
            return;
        }
    }
    s.word1++;
}

void fx_lastboss_draw_ray(int32_t fade) {
    ray_record.model = render_object_get_model(RAY_ROW, lastboss_set);
    ray_record.fade = int16_t(fade);
    psx_set_far_color(0, 0, 0);
    lastboss_cursor = draw_effect_model(&ray_record, nullptr, 12, lastboss_cursor);
}

void fx_lastboss_ray(int32_t) {
    task_slot &s = fx_running_slot();
    const ray_task &r = fx_own<ray_task>();
    if (s.word1 >= 45) {
        fx_end(s);
        return;
    }
    psx_matrix frame{};
    psx_identity_matrix(&frame);
    // The ray's own matrix is applied first, then its turn, then the frame at the centre, so the
    // height pushes the ray out from the centre along its turned axis.
    effect_matrix_into(&lastboss_centre, 0, &frame);
    psx_matrix turn{}, turned{}, m{};
    psx_rot_matrix_yxz(&r.angles, &turn);
    psx_comp_matrix(&frame, &turn, &turned);
    ray_matrix.m[0][0] = r.length;
    ray_matrix.t[1] = r.height;
    psx_comp_matrix(&turned, &ray_matrix, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    fx_lastboss_draw_ray(lastboss_ray_fade(s.word1));
    // A paused ray is still drawn, but its count and so its fade stand still.
    if (!fx_paused()) s.word1++;
}

void fx_lastboss_rays(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    // Adds 160 of 256 a frame, or five rays in eight frames: the sums go 160, 320 (one ray, 64
    // left), 224, 384 (one ray, 128 left). Over 140 runs that makes 87 rays.
    ray_accumulator += 160;
    while (ray_accumulator > 255) {
        ray_accumulator -= 256;
        // The angle moves on with every ray, also one the full pool leaves out.
        ray_angle += (host_rand() & 0x7FF) + 1024;
        const int16_t length = int16_t((host_rand() & 0x3FF) + 1024);
        const int16_t height = int16_t(-(host_rand() % 200) - 100);
        // The angle is cut to 16 bits, which does no harm: 65536 is a whole number of 4096-unit
        // turns.
        if (ray_task *r = fx_add<ray_task>(fx_lastboss_ray))
            *r = {{0, 0, 0, 0}, {0, 0, int16_t(ray_angle), 0}, length, height};
    }
    if (++s.word1 >= SPAWN_RUNS) fx_end(s);
}

void fx_lastboss_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const burst_task &b = fx_own<burst_task>();
    if (s.word1 >= 4) {
        fx_end(s);
        return;
    }
    effect_matrix_at(&b.position, lastboss_burst_scale(b.size, s.word1), 0);
    burst_record.model = render_object_get_model(BURST_ROW, lastboss_set);
    burst_record.fade = 0;
    lastboss_cursor = draw_effect_model(&burst_record, nullptr, 12, lastboss_cursor);
    if (!fx_paused()) s.word1++;
}

void fx_lastboss_bursts(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    // Half of 256 a frame gives one burst every second frame, 70 in all.
    burst_accumulator += 128;
    while (burst_accumulator > 255) {
        burst_accumulator -= 256;
        // Bursts are spread through a box from 800 below to 799 above the hit joint on each axis.
        const int16_t x = int16_t(lastboss_hit_joint.x + host_rand() % 1600 - 800);
        const int16_t y = int16_t(lastboss_hit_joint.y + host_rand() % 1600 - 800);
        const int16_t z = int16_t(lastboss_hit_joint.z + host_rand() % 1600 - 800);
        const int16_t size = int16_t(host_rand() & 0x7FF);
        if (burst_task *b = fx_add<burst_task>(fx_lastboss_burst))
            *b = {{x, y, z, 0}, {0, 0, 0, 0}, size};
    }
    if (++s.word1 >= SPAWN_RUNS) fx_end(s);
}

// Parts are capped at the length of lastboss_part_first, and a missing actor counts as having
// none, so the loops over parts need no further check.
int32_t boss_parts(void) {
    const fx_actor *a = fx_actor_of(LASTBOSS_ACTOR);
    const int32_t n = a ? a->joint_count : 0;
    return n < POLY_MAX_PIECES ? n : POLY_MAX_PIECES;
}

void fx_lastboss_capture(void) {
    int32_t next = 0;
    const int32_t parts = boss_parts();
    // Every entry is cleared first, so a part skipped below keeps -1 and is passed over when
    // drawing.
    for (int16_t &first : lastboss_part_first)
        first = -1;
    if (parts > lastboss_model.count && lastboss_model.parts)
        debug_printf("EFFECT: BOSS HAS %d PARTS, ITS MODEL FILE %d \n", parts,
                     lastboss_model.count);
    for (int32_t i = 0; i < parts; i++) {
        const poly_part *part = poly_model_part(&lastboss_model, i);
        // Bones are numbered one above the parts: part 0 is posed by bone 1.
        const psx_matrix *bone = fx_world.actor_bone_matrix
                                     ? fx_world.actor_bone_matrix(LASTBOSS_ACTOR, i + 1)
                                     : nullptr;
        if (!part || !bone) continue;
        psx_matrix m{};
        // Taking the camera out leaves the pieces in battle space, so the camera can go on moving
        // while they are drawn.
        relative_matrix(fx_camera(), bone, &m);
        psx_set_rot_matrix(&m);
        psx_set_trans_matrix(&m);
        // The index is noted before the capture moves next on; a skipped part leaves next alone,
        // so the pieces stay packed without gaps.
        lastboss_part_first[i] = int16_t(next);
        next = poly_capture_part(part, lastboss_pieces, next, POLY_MAX_PIECES);
    }
    for (poly_piece &p : lastboss_pieces) {
        // This must follow the capture, since the start frame comes from the piece's centre.
        p.start = lastboss_start_frame(p.centre.z, host_rand() % 200);
        p.z_speed = int16_t(-(host_rand() % 5));
        p.fade = 0;
    }
}

void fx_lastboss_move_shards(int32_t n) {
    for (poly_piece &p : lastboss_pieces) {
        const int32_t d = n - p.start;
        // A piece whose start frame has not come stays in its captured pose, so until then the
        // boss still looks whole.
        if (d < 0) continue;
        if (d < 40) {
            // Keeps 15/16 of the speed and takes off 5, so the drift gathers pace toward -80 a
            // frame, where 75 + 5 balances.
            p.z_speed = int16_t(((p.z_speed * 3840) >> 12) - 5);
            p.centre.z = int16_t(p.centre.z + p.z_speed);
            for (psx_svector &o : p.offsets) {
                o.x = int16_t((o.x * 3840) >> 12);
                o.y = int16_t((o.y * 3840) >> 12);
            }
            // Two corners are pushed apart in depth by 20 a frame each, so the piece tilts while
            // its x and y shrink.
            p.offsets[0].z = int16_t(p.offsets[0].z + 20);
            p.offsets[2].z = int16_t(p.offsets[2].z - 20);
            // The fade rises from 0 to 3993 over the 40 frames of drifting, then keeps that value
            // while the piece shoots away.
            p.fade = int16_t(d * 4096 / 40);
        } else if (d < 60) {
            // Twenty frames at 500 carry the piece 10000 units off.
            p.centre.z = int16_t(p.centre.z - 500);
        } else if (d == 60) {
            // With all corners on the centre the polygon has no area, which takes it off the
            // screen without removing it from the array.
            for (psx_svector &o : p.offsets)
                o = {0, 0, 0, 0};
        }
    }
}

void bind_piece_textures(void) {
    psx_bind_texture(9, 4, render_object_get_batch(2, lastboss_set));
    psx_bind_texture(9, 1, render_object_get_batch(3, lastboss_set));
    psx_bind_texture(11, 4, render_object_get_batch(4, lastboss_set));
    psx_bind_texture(11, 1, render_object_get_batch(5, lastboss_set));
}

void fx_lastboss_draw_parts(void) {
    const poly_part_style style{POLY_DRAW_CUE, 0, -1, 0x20, 0, 0};
    const int32_t parts = boss_parts();
    for (int32_t i = 0; i < parts; i++) {
        const poly_part *part = poly_model_part(&lastboss_model, i);
        // Parts without a polygon list or without captured pieces are left out, in step with the
        // capture.
        if (!part || lastboss_part_first[i] < 0) continue;
        const poly_vertex_source pieces{nullptr, 0, lastboss_pieces, POLY_MAX_PIECES,
                                        lastboss_part_first[i]};
        draw_poly_part(part, &style, &pieces);
    }
    // The part draws are handed no cursor, so it is read back from the primitive buffer for the
    // tasks that draw next.
    lastboss_cursor = psx_get_prim_buffer();
}

void fx_lastboss_shards(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t n = s.word1;
    if (!fx_paused()) fx_lastboss_move_shards(n);
    psx_matrix m{};
    // The camera is applied over the sliding swarm matrix, so all pieces move off together on top
    // of their own motion.
    psx_comp_matrix(fx_camera(), &lastboss_swarm, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
    bind_piece_textures();
    // The far colour is white here and black for rays and bursts, so each task sets it anew before
    // drawing.
    psx_set_far_color(255, 255, 255);
    fx_lastboss_draw_parts();
    if (fx_paused()) return;
    lastboss_swarm.t[2] -= SWARM_STEP;
    // The centre slides with the swarm, so rays still alive after the capture stay with the boss.
    lastboss_centre.z = int16_t(lastboss_centre.z - SWARM_STEP);
    if (++s.word1 >= SHARD_RUNS) fx_end(s);
}

void fx_lastboss_whiteout(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const int32_t n = s.word1;
    // The level rises with the count: 127 at n = 30, 250 at n = 59 and 255 from 60 on.
    const int32_t c = n < 60 ? (n * 4096 / 60 * 255) >> 12 : 255;
    fill_screen_colour(uint8_t(c), uint8_t(c), uint8_t(c));
    // The count stops once the screen is white, so that it never wraps while the white
    // stays.
    if (!fx_paused() && s.word1 < 60) s.word1++;
}

void set_flags(int32_t actor, uint32_t set, uint32_t clear) {
    // Clearing comes before setting, so a bit named in both ends up set; an absent actor is passed
    // over.
    if (fx_actor *a = fx_actor_of(actor)) a->state_flags = (a->state_flags & ~clear) | set;
}

void free_model(void) {
    poly_model_free(&lastboss_model);
}

void fx_lastboss_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    fx_actor &boss = fx_actors[LASTBOSS_ACTOR];
    if (f == 0) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(1024, 10);
        boss.draw_flags |= PULSING;
        fx_add_task(fx_lastboss_flashes);
        boss.colour[0] = boss.colour[1] = boss.colour[2] = 255;
        boss.pulse = 0;
    }
    if (f == RAYS_FRAME) {
        fx_add_task(fx_lastboss_rays);
        fx_add_task(fx_lastboss_bursts);
    }
    // The last pulse is written in frame 199, the same frame in which the pulsing flag is dropped
    // below.
    if (f < 200) boss.pulse = lastboss_pulse(f);
    if (f == CAPTURE_FRAME) {
        // The capture goes first and the model is hidden right after; the shards take over drawing
        // in the next step.
        fx_lastboss_capture();
        set_flags(LASTBOSS_ACTOR, HIDE_MODEL | OWN_DRAW, 0);
        boss.draw_flags &= ~PULSING;
    }
    if (f == SHARDS_FRAME) fx_add_task(fx_lastboss_shards);
    if (f == WHITEOUT_FRAME) fx_add_task(fx_lastboss_whiteout, FX_SEQUENCE_POOL);
    if (f == LAST_FRAME) {
        for (int32_t a : {LASTBOSS_ACTOR, 0, 1, 2})
            set_flags(a, OWN_DRAW, HIDE_MODEL);
        cursor_hidden = 0;
        fx_end(s);
        free_model();
        return;
    }
    s.word1++;
}

void fx_lastboss_read_parts(void) {
    // A second start while the first still holds its file lets the first go.
    free_model();
    // Without a path function the loader gets a null path.
    const char *path = fx_world.data_path ? fx_world.data_path(LASTBOSS_MODEL_FILE) : nullptr;
    poly_model_load(path, &lastboss_model);
}

void begin_fx_lastboss(void) {
    actor_joint_position(LASTBOSS_ACTOR, fx_world.actor_joint(LASTBOSS_ACTOR, 0),
                         &lastboss_hit_joint);
    // The rays turn about this point, which the shard task moves later; the hit joint itself stays
    // put as the middle of the bursts.
    lastboss_centre = lastboss_hit_joint;
    lastboss_effect_matrix.t[0] = lastboss_hit_joint.x;
    lastboss_effect_matrix.t[1] = lastboss_hit_joint.y;
    lastboss_effect_matrix.t[2] = lastboss_hit_joint.z;
    fx_add_task(fx_lastboss_main);
    for (int32_t a = 0; a < PARTY; a++)
        set_flags(a, HIDE_MODEL | OWN_DRAW, 0);
    start_camera_script(&lastboss_camera, LASTBOSS_CAMERA_SCRIPT, size_t(LASTBOSS_CAMERA_WORDS),
                        &lastboss_effect_matrix, 0);
    cursor_hidden = 1;
    play_effect_sound('!', 64, 730, 731);
}

} // namespace

int32_t lastboss_pulse(int32_t f) {
    // Starts at the sine's lowest point and makes three waves in 200 frames, so the level runs
    // between 0 and 2048, is 0 at frame 0 and is close to 0 again at 199.
    return ((psx_rsin(3072 + f * 3 * 4096 / 200) + 4096) / 2) >> 1;
}

int32_t lastboss_burst_scale(int32_t size, int32_t n) {
    const camera_ease_form form = CAMERA_FORM_ENEMY_JOINT.ease;
    // The first two frames scale the size up along the curve and the last two take a second curve
    // off the full size; both halves feed the curve 0 and then 2048.
    if (n < 2) return size * ease_curve(n * 2048, 0x01FF, form) >> 12;
    return size + ((-size * ease_curve((n - 2) * 2048, -0x01FF, form)) >> 12);
}

int32_t lastboss_ray_fade(int32_t n) {
    // Falls from 4096 at n = 0 through 2048 at 10 to 0 at 20, rests there through 25, then climbs
    // to 3891 at 44. As 4096 is all black, the ray brightens, holds and dims.
    if (n < 20) return 4096 - n * 4096 / 20;
    if (n < 25) return 0;
    return (n - 25) * 4096 / 20;
}

int16_t lastboss_start_frame(int32_t z, int32_t r) {
    // Maps depth to time: z + r of -3700 starts at frame 0, -1850 at 225 and 0 at 450, so pieces
    // with a smaller z leave first and r blurs the order a little.
    return int16_t(((z + r + 3700) * 450) / 3700);
}

void load_fx_lastboss(void) {
    fx_load_module(&lastboss_set, "SUMMON/LASTBOSS");
}

int32_t start_fx_lastboss_death(uint16_t, int32_t) {
    std::memset(&lastboss_effect_matrix, 0, sizeof lastboss_effect_matrix);
    psx_identity_matrix(&lastboss_effect_matrix);
    lastboss_centre = {0, 0, 0, 0};
    // The swarm copies the matrix while it is still the identity; begin_fx_lastboss later puts the
    // hit joint into the effect matrix, which must not shift the pieces.
    lastboss_swarm = lastboss_effect_matrix;
    ray_accumulator = burst_accumulator = ray_angle = 0;
    lastboss_cursor = psx_get_prim_buffer();
    load_fx_lastboss();
    fx_lastboss_read_parts();
    begin_fx_lastboss();
    return 0;
}
