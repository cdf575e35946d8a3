// The flame summon. The timeline keeps the view x effect matrix for every draw task and
// adds them at fixed frames; the creature task moves the extra-model actor along its path
// in the effect's frame; the ground and the flame cone are the module's own models, drawn
// with its copy of the chunk drawer; the heat haze redraws three grabs of the picture as
// wavering strips.
#include "effects/summon/oxu.h"

#include <cstring>
#include <iterator>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/chunk.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "graphics/render_layer.h"
#include "host/host_rand.h"

// Runs the flame summon as one timeline that adds short-lived tasks at fixed frames. start_fx_oxu
// resets what the tasks change as they run, loads the module, and starts the timeline with one of
// two camera films. The timeline refreshes view_effect on each frame, paused or not, and load_view
// puts it in front of a task's local matrix. The creature, the wave and the cone are separate
// tasks moving in equal steps on matching frames, so their starting frames and step sizes belong
// together. Smoke and embers keep their positions in the battle's frame instead of the effect's.
// The haze claims picture layers that the timeline gives back at its last frame.
render_object *oxu_set;
psx_matrix oxu_effect_matrix;
// The layer behind each of the three grabs, -1 while none is held.
int32_t oxu_layers[3] = {-1, -1, -1};

namespace {

constexpr int32_t FIRST_SOUND = 428, LAST_SOUND = 439;
constexpr int32_t ROW_CIRCLE = 0, ROW_COLUMN = 1, ROW_PILLAR = 2, ROW_CONE_RING = 3;
// Rows 4 to 12 make up one burst, a row for each of its nine frames.
constexpr int32_t ROW_BURST = 4, BURST_ROWS = 9, ROW_BLAST = 13, ROW_SMOKE = 14;
// Each is the first of the four consecutive rows bind_rows takes: 15 to 18 for the flame, 19 to 22
// for the ground.
constexpr int32_t ROW_FLAME_TEXTURE = 15, ROW_GROUND_TEXTURE = 19;

// The creature's task stops after 168 frames, 14 + 168 = 182, the frame on which the creature
// leaves. The haze's ten frames from 197 are over before 212, when its layers are freed.
constexpr int16_t ENTER_FRAME = 14, LEAVE_FRAME = 182, HIT_FRAME = 197, LAST_FRAME = 212;
constexpr int32_t EFFECT_DISTANCE = 5000;
constexpr int32_t CREATURE_BONE = 5;
constexpr uint8_t STAGE_NO_RAIN = 0x08;

struct blast_data {
    int16_t position[3];
    int16_t pad;
    psx_svector angles;
    int16_t size;
};
// The position is in the battle's frame but the velocity in the effect's, so fx_oxu_smoke turns
// the velocity before using it.
struct smoke_data {
    int16_t position[3];
    int16_t pad;
    int16_t velocity[3];
    int16_t pad2;
    int16_t scale;
};
struct cone_ring_data {
    int16_t position[3];
    int16_t pad;
    int16_t width, depth;
};
// Position and velocity are both in the battle's frame, so an ember no longer depends on the cone
// once it has been added.
struct ember_data {
    int16_t position[3];
    int16_t pad;
    int16_t velocity[3];
    int16_t green; // the tile's green, drawn anew each frame it moves
};
struct burst_data {
    int16_t x, pad, z, pad2;
    int16_t width, height;
};

psx_svector effect_angles;
psx_matrix view_effect;
uint16_t kept_targets;
psx_svector creature_offset;
psx_matrix cone_matrix;
// t carries the wave's position from frame to frame, while the rotation is rebuilt from
// wave_angles at each draw.
psx_matrix wave_matrix;
psx_svector wave_angles;
psx_vector wave_scale;
// For each vertex a quarter of the way to the current key shape, worked out once and added on four
// frames.
psx_svector ground_delta[OXU_GROUND_VERTICES];
const psx_svector SMOKE_VELOCITY[2] = {{-10, 0, -10, 0}, {20, 0, -30, 0}};
const psx_svector SMOKE_SOURCE = {0, 150, 0, 0};

chunk_model_draw ground_record = {nullptr, MESH_OWN_INTENSITY, 0, 0, 0x20, 0};
chunk_model_draw cone_record = {nullptr, MESH_OWN_INTENSITY | MESH_SEMI, 0, 0, 0x20, 0};
chunk_model_draw wave_record = {nullptr, MESH_OWN_INTENSITY | MESH_SEMI, 0, 0, 0x20, 0};
effect_model_draw circle_record = {nullptr, 136, 0, 0, 32, 0};
effect_model_draw column_record = {nullptr, 136, 0, 0, 32, 0};
effect_model_draw pillar_record = {nullptr, 136, 0, 0, 32, 0};
effect_model_draw cone_ring_record = {nullptr, 136, 0, 0, 32, 0};
effect_model_draw blast_record = {nullptr, 136, 0, 0, 32, 0};

camera_script_player camera = {&CAMERA_FORM_SUMMON, {}, {}, nullptr, 0, nullptr};

// Two films of 211 frames over the same phases: the ground rising, the creature's rise,
// the hover from above and close by, the leap back, the rush along the cones, the bursts
// from afar.
const int16_t SCRIPT_A[] = {
    // 0-17: still
    129, 0, 0, 0, 128, 18, 65, 0, -5000, 5000, 64, 18,
    // 18-42
    133, 25, 0x2ff, 0, -3500, 0, 69, 25, 0x2ff, -1000, -1000, 5000,
    // 43-92
    129, 0, -3000, 0, 128, 50, 65, 2000, -2000, 2000, 69, 50, 0x2ff, 6000, -2000, 6000,
    // 93-113
    129, 0, 0, 2000, 128, 21, 65, -2000, -10000, -2000, 69, 21, 0x2ff, -2000, -9000, -3000,
    // 114-142
    129, 0, -3500, 700, 128, 29, 65, -700, -3500, 1000, 64, 29,
    // 143-160
    129, 0, -3000, 0, 128, 18, 65, -7000, -3000, 1000, 64, 18,
    // 161-180: the focus's hold after its move comes after the eye's words, so that it is
    // read when the move ends rather than at once in its place
    129, 0, 0, -5000, 133, 10, 0x2ff, 0, 0, 5000, 65, -6000, -3000, 3000, 64, 20, 128, 10,
    // 181-200
    133, 20, 0x2ff, -1000, 0, 5000, 69, 20, 0x2ff, -12000, -6000, 1000,
    // 201-210: hold
    128, 10, 64, 10, -1};
// Both films divide the time alike, 18 + 25 + 50 + 21 + 29 + 18 + 20 + 20 + 10 = 211, so either
// fits the one timeline. Changing one length shifts everything after it against the effects.
const int16_t SCRIPT_B[] = {
    // 0-17
    129, 0, 0, 0, 128, 18, 65, 2500, -5000, 2500, 64, 18,
    // 18-42
    133, 25, 0x2ff, 0, -3500, 0, 69, 25, 0x2ff, -6000, -1000, 6000,
    // 43-92
    129, 0, -3000, 0, 128, 50, 65, -1000, -2000, 2000, 69, 50, 0x2ff, -4000, 0, 6000,
    // 93-113
    129, 0, 0, 2000, 128, 21, 65, 2000, -10000, -2000, 69, 21, 0x2ff, 2000, -9000, -3000,
    // 114-142
    129, 0, -3500, 700, 128, 29, 65, -200, -3500, 1500, 64, 29,
    // 143-160
    129, 0, -3000, 0, 128, 18, 65, -2000, -3000, 1000, 69, 18, 0x2ff, -11000, -3000, 5000,
    // 161-180
    129, 0, 0, -5000, 133, 20, 0x2ff, -1000, 0, 5000, 65, -5000, -1000, 7000, 64, 20,
    // 181-200
    128, 0, 133, 20, 0x2ff, -1000, 0, 5000, 69, 20, 0x2ff, -12000, -2000, -6000,
    // 201-210
    128, 10, 64, 10, -1};

// ---- drawing

void load_view(const psx_matrix &local) {
    psx_matrix work;
    // local is in the effect's frame. This only loads the matrix; the tasks that go on to the
    // chunk drawer call psx_update_transform themselves.
    psx_comp_matrix(&view_effect, &local, &work);
    summon_load_matrix(&work);
}

void draw_model(effect_model_draw &record, int32_t row) {
    record.model = render_object_get_model(row, oxu_set);
    // Set for each model, so a far colour left by another task does not show in the fade.
    psx_set_far_color(0, 0, 0);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&record, nullptr, 12, effect_cursor_cell));
}

psx_matrix diagonal(int32_t x, int32_t y, int32_t z) {
    psx_matrix m{};
    m.m[0][0] = int16_t(x), m.m[1][1] = int16_t(y), m.m[2][2] = int16_t(z);
    return m;
}

// The four texture rows from first bound to the textured triangles and quads of the two
// blend sets, as the drawer's faces take them.
void bind_rows(int32_t first) {
    psx_bind_texture(9, 4, render_object_get_batch(first, oxu_set));
    psx_bind_texture(9, 1, render_object_get_batch(first + 1, oxu_set));
    psx_bind_texture(11, 4, render_object_get_batch(first + 2, oxu_set));
    psx_bind_texture(11, 1, render_object_get_batch(first + 3, oxu_set));
}

// The module's copy of the chunk drawer keeps every texture coordinate as stored.
void fx_oxu_draw_chunk_model(chunk_model_draw &record) {
    effect_cursor_cell = draw_chunk_model(&record, &CHUNK_FORM_AS_STORED);
}

// ---- the ground

void fx_oxu_ground(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    // Full size is reached at frame 10: frame 0 has scale 0 and frame 5 has 2048, half size.
    const int32_t size = f < 10 ? f * 4096 / 10 : 4096;
    load_view(diagonal(size, size, size));
    psx_update_transform();
    bind_rows(ROW_GROUND_TEXTURE);
    ground_record.mesh = oxu_ground();
    fx_oxu_draw_chunk_model(ground_record);
    draw_model(circle_record, ROW_CIRCLE);
    if (fx_paused()) return;
    // Frames 0 to 35 pass through key shapes 0 to 8, four frames each. The mesh itself is changed,
    // after the draw, which is why start_fx_oxu has to restore the ground before another play. A
    // paused frame has returned above and bends nothing.
    if (f < 36) {
        mesh_blob *ground = oxu_ground();
        const psx_svector *key = oxu_key_shape(f / 4);
        for (int32_t i = 0; i < OXU_GROUND_VERTICES; i++) {
            psx_svector v;
            mesh_get_vertex(ground, i, &v);
            // The step is measured from the vertex as it stands, so the remainder the division
            // drops is made up later. From 0 toward 10 the step is 2 and ends at 8; toward a next
            // key of 20 it is (20 - 8) / 4 = 3 and lands exactly.
            if (f % 4 == 0)
                ground_delta[i] = {int16_t((key[i].x - v.x) / 4), int16_t((key[i].y - v.y) / 4),
                                   int16_t((key[i].z - v.z) / 4), 0};
            v.x = int16_t(v.x + ground_delta[i].x);
            v.y = int16_t(v.y + ground_delta[i].y);
            v.z = int16_t(v.z + ground_delta[i].z);
            mesh_set_vertex(ground, i, &v);
        }
    }
    fx_draw_advance(s, 40);
}

// ---- the creature

void fx_oxu_creature(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 168) {
        fx_end(s);
        return;
    }
    // Frames count from the creature's entry. It rises to 29 x -2000 / 30 = -1933 and hovers, as
    // frames 30 to 129 match no branch. Frames 130 to 147 add to the last offset, so each has to
    // run exactly once. From 148 the offset is absolute, z going from -5000 to 23500 in steps of
    // 1500. The wave, added at 144 = 14 + 130, and the cone, added at 162 = 14 + 148, use the same
    // steps.
    if (f < 30)
        creature_offset.y = int16_t(f * -2000 / 30);
    else if (f >= 130 && f < 145)
        creature_offset.y = int16_t(creature_offset.y - 10),
        creature_offset.z = int16_t(creature_offset.z - 20);
    else if (f >= 145 && f < 148)
        creature_offset.y = int16_t(creature_offset.y + 1000),
        creature_offset.z = int16_t(creature_offset.z + 2000);
    else if (f >= 148)
        creature_offset = {0, 500, int16_t((f - 148) * 30000 / 20 - 5000), 0};
    // The offset is in the effect's frame while the actor's position is in the battle's, so it is
    // transformed before it is stored.
    summon_load_matrix(&oxu_effect_matrix);
    const psx_svector at = summon_transform(creature_offset);
    fx_actor &creature = fx_actors[SUMMON_CREATURE];
    creature.x = at.x;
    creature.y = at.y;
    creature.z = at.z;
    s.word1++;
}

// ---- the flames of the entry

void fx_oxu_flame_column(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    // The width grows from 8192 to 10035 and the height from 0 to 11059. The fixed sizes after
    // that are what the formulas give at frame 10, so there is no jump when the fade begins.
    if (f < 10) {
        const int32_t xz = f * 2048 / 10 + 8192;
        column_record.fade = 0;
        load_view(diagonal(xz, f * 12288 / 10, xz));
    } else {
        column_record.fade = int16_t((f - 10) * 4096 / 5);
        load_view(diagonal(10240, 12288, 10240));
    }
    draw_model(column_record, ROW_COLUMN);
    fx_draw_advance(s, 15);
}

void fx_oxu_flame_pillar(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    psx_vector a, b;
    int32_t y;
    // The pillar climbs at the creature's rate, 2000 in 30 frames, from -1200 to the -3200 it
    // keeps while fading.
    if (f < 30) {
        a = {6656, 6656, 6656};
        b = {7168, 7168, 7168};
        pillar_record.fade = 0;
        y = f * -2000 / 30 - 1200;
    } else {
        const int32_t d = f - 30;
        // p heads for six times and q for twice the size. The first copy takes p in height, the
        // second in x, so the two part as they fade. At d = 25, p is 14336 and q 6144, which makes
        // the first 9984 wide and 23296 high.
        const int32_t p = 4096 + d * 20480 / 50, q = 4096 + d * 4096 / 50;
        a = {q * 6656 >> 12, p * 6656 >> 12, q * 6656 >> 12};
        b = {p * 7168 >> 12, q * 7168 >> 12, q * 7168 >> 12};
        pillar_record.fade = int16_t(d * 4096 / 50);
        y = -3200;
    }
    for (const psx_vector *scale : {&a, &b}) {
        psx_matrix local{};
        // 64 out of 4096 a frame is one turn in 64 frames.
        const psx_svector angles = {0, int16_t(64 * f), 0, 0};
        psx_rot_matrix_yxz(&angles, &local);
        local.t[1] = y;
        psx_scale_matrix_l(&local, scale);
        load_view(local);
        draw_model(pillar_record, ROW_PILLAR);
    }
    fx_draw_advance(s, 80);
}

// ---- the blasts round the hovering creature

void fx_oxu_blast_ring(int32_t) {
    task_slot &s = fx_running_slot();
    blast_data &d = slot_data<blast_data>(s);
    const int32_t f = s.word1;
    // The fade falls from 4096 at frame 0 to 0 at frame 10 and climbs to 3686 at frame 19, so the
    // ring neither appears nor vanishes abruptly.
    blast_record.fade = int16_t(f < 10 ? f * -4096 / 10 + 4096 : (f - 10) * 4096 / 10);
    // A quarter of a sine wave over 20 frames widens x and z fast at first, from size to almost
    // four times size, while y keeps its scale. With size 400 at frame 10 the sine is 2896, the
    // factor 8688 + 4096 = 12784 and m = 1248.
    const int32_t sine = psx_rsin(f * 4096 / 20 / 4);
    const int32_t m = d.size * ((sine * 12288 >> 12) + 4096) >> 12;
    psx_matrix local{};
    psx_rot_matrix_yxz(&d.angles, &local);
    local.t[0] = d.position[0], local.t[1] = d.position[1], local.t[2] = d.position[2];
    const psx_vector scale = {m, d.size, m};
    psx_scale_matrix(&local, &scale);
    load_view(local);
    draw_model(blast_record, ROW_BLAST);
    if (fx_paused()) return;
    d.angles.y = int16_t(d.angles.y + 128);
    fx_draw_advance(s, 20);
}

// ---- the smoke from the creature's bone

void fx_oxu_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    smoke_data &d = slot_data<smoke_data>(s);
    const psx_svector at = {d.position[0], d.position[1], d.position[2], 0};
    effect_matrix_at(&at, d.scale, 0);
    effect_sprite_draw record = {nullptr, nullptr, 128, 128, 128, uint16_t(s.word1), 0, nullptr};
    summon_draw_sprite(&record, ROW_SMOKE, oxu_set);
    // word0 is -1 once the task has ended, and the slot's data is then left alone.
    if (!fx_draw_advance(s, 16) || s.word0 == -1) return;
    const psx_svector velocity = {d.velocity[0], d.velocity[1], d.velocity[2], 0};
    psx_svector v;
    psx_apply_matrix_sv(&oxu_effect_matrix, &velocity, &v);
    d.position[0] = int16_t(d.position[0] - v.x);
    d.position[1] = int16_t(d.position[1] + v.y);
    d.position[2] = int16_t(d.position[2] - v.z);
    // Each part keeps 15/16 of its speed and z gains 5 as well. The shift rounds down, so a z of
    // -30 goes to -24, -18 and then -12.
    d.velocity[0] = int16_t(d.velocity[0] * 3840 >> 12);
    d.velocity[1] = int16_t(d.velocity[1] * 3840 >> 12);
    d.velocity[2] = int16_t((d.velocity[2] * 3840 >> 12) + 5);
}

// The smoke's source in the battle's frame: the point in the frame of the creature's bone;
// a creature without a model gives its own position.
psx_svector smoke_source(void) {
    const psx_matrix *bone = summon_bone_matrix(SUMMON_CREATURE, CREATURE_BONE);
    if (!bone) {
        const fx_actor &c = fx_actors[SUMMON_CREATURE];
        return {c.x, c.y, c.z, 0};
    }
    psx_matrix world;
    relative_matrix(fx_camera(), bone, &world);
    summon_load_matrix(&world);
    return summon_transform(SMOKE_SOURCE);
}

// Two puffs a call, drifting to opposite sides. The timeline calls it on frames 115 to 143, so 29
// x 2 = 58 puffs if the slots allow. Each velocity part varies by -5 to 4, and the scale lies
// between 512 and 1023.
void add_smoke(void) {
    const psx_svector at = smoke_source();
    for (int32_t i = 0; i < 2; i++) {
        smoke_data *p = fx_add<smoke_data>(fx_oxu_smoke);
        if (!p) return;
        p->position[0] = at.x, p->position[1] = at.y, p->position[2] = at.z;
        p->velocity[0] = int16_t(SMOKE_VELOCITY[i].x + host_rand() % 10 - 5);
        p->velocity[1] = int16_t(SMOKE_VELOCITY[i].y + host_rand() % 10 - 5);
        p->velocity[2] = int16_t(SMOKE_VELOCITY[i].z + host_rand() % 10 - 5);
        p->scale = int16_t((host_rand() & 0x1ff) + 512);
    }
}

// ---- the flame wave and the cone

void fx_oxu_flame_wave(int32_t) {
    task_slot &s = fx_running_slot();
    // The shade set from f below swings more widely as it nears frame 15: frame 13 gives 4096 -
    // 3549 = 547, frame 14 gives 4096 - 1911 = 2185, and from frame 15 on it is 0.
    const int32_t f = s.word1;
    const bool held = fx_paused();
    // These are the creature's steps on its frames 130 to 147. They add up in t, so a paused frame
    // has to leave them out or the wave would run ahead of the creature.
    if (!held && f < 15)
        wave_matrix.t[1] -= 10, wave_matrix.t[2] -= 20;
    else if (!held)
        wave_matrix.t[1] += 1000, wave_matrix.t[2] += 2000;
    // Towards the black far colour, flickering on alternate frames.
    wave_record.shade = int16_t(f < 15 ? 4096 - (f & 1 ? 4096 : 2048) * f / 15 : 0);
    // Writing the rotation leaves t, the running position, as it is. The scale goes onto a copy,
    // so it never mixes into the kept matrix.
    psx_rot_matrix_yxz(&wave_angles, &wave_matrix);
    psx_matrix local = wave_matrix;
    psx_scale_matrix(&local, &wave_scale);
    load_view(local);
    psx_update_transform();
    bind_rows(ROW_FLAME_TEXTURE);
    psx_set_far_color(0, 0, 0);
    wave_record.mesh = oxu_flame();
    fx_oxu_draw_chunk_model(wave_record);
    if (!fx_draw_advance(s, 18)) return;
    const int32_t g = s.word1;
    // g is the frame to be drawn next. The spin quickens from 2 + 16 = 18 at g = 1 to 45 + 16 = 61
    // at g = 17, and the length grows from 375 to 2286.
    wave_angles.z = int16_t(wave_angles.z + g * 48 / 18 + 16);
    wave_scale.z = g * 1792 / 15 + 256;
}

void fx_oxu_cone_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const cone_ring_data &d = slot_data<cone_ring_data>(s);
    const int32_t f = s.word1;
    cone_ring_record.fade = int16_t(f < 5 ? 0 : (f - 5) * 4096 / 5);
    // The ring grows from 768 toward its drawn size: a width of 1000 gives 232 x 5 / 10 + 768 =
    // 884 at frame 5. Frame 9 is the last, so it stops at about nine tenths of the growth.
    const int32_t w = (d.width - 768) * f / 10 + 768;
    psx_matrix local = diagonal(w, w, (d.depth - 768) * f / 10 + 768);
    local.t[0] = d.position[0], local.t[1] = d.position[1], local.t[2] = d.position[2];
    load_view(local);
    draw_model(cone_ring_record, ROW_CONE_RING);
    fx_draw_advance(s, 10);
}

void fx_oxu_ember(int32_t) {
    task_slot &s = fx_running_slot();
    ember_data &d = slot_data<ember_data>(s);
    // The position is already in the battle's frame, so the camera's matrix alone is loaded;
    // view_effect would apply the effect's placement a second time.
    summon_load_matrix(fx_camera());
    const psx_svector at = {d.position[0], d.position[1], d.position[2], 0};
    int16_t screen[2] = {};
    int32_t p = 0, flag = 0;
    psx_rot_trans_pers_float(&at, screen, &p, &flag);
    // An ember outside the view ends at once, which frees its slot early for the 15 new ones the
    // cone asks for on each frame.
    if (screen[0] < fx_view.x || screen[0] > fx_view.right || screen[1] < fx_view.y ||
        screen[1] > fx_view.bottom) {
        fx_end(s);
        return;
    }
    const bool held = fx_paused();
    if (!(flag & 0x60000)) {
        // A paused frame keeps its green: a draw of rand there would shift every random
        // choice after the pause.
        if (!held) d.green = int16_t(host_rand() & 0xff);
        // Room for the recorder, which reads a tile as three points.
        uint8_t tile[24] = {};
        tile[3] = 3;
        // Full red, the random green and no blue, so an ember flickers between red and yellow.
        tile[4] = 255;
        tile[5] = uint8_t(d.green);
        tile[7] = 0x60;
        put_le16(tile + 8, uint16_t(screen[0]));
        put_le16(tile + 10, uint16_t(screen[1]));
        put_le16(tile + 12, uint16_t(fx_view.scale));
        put_le16(tile + 14, uint16_t(fx_view.scale));
        psx_set_2d(psx_get_last_z(), psx_get_last_w());
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(tile));
    }
    if (held) return;
    for (int32_t k = 0; k < 3; k++) {
        d.position[k] = int16_t(d.position[k] + d.velocity[k]);
        // Keeps seven eighths of the speed each frame, so an ember covers most of its way early.
        d.velocity[k] = int16_t(d.velocity[k] * 3584 >> 12);
    }
    // This count runs down from the 15 the cone sets, unlike the other tasks here; an ember added
    // without it would end after one frame.
    if (--s.word1 <= 0) fx_end(s);
}

void fx_oxu_flame_cone(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    // The length goes from 768 at frame 0 through 3456 at frame 10 to 5875 at frame 19. The minus
    // keeps the half turn start_fx_oxu gave the cone. Its z moves from -5000 by 1500 a frame, as
    // the creature's does from its frame 148.
    cone_matrix.m[2][2] = int16_t(-(f * 5376 / 20 + 768));
    cone_matrix.t[2] = f * 30000 / 20 - 5000;
    psx_matrix placed, work;
    // load_view would give only the view's matrix; placed, the cone's place in the battle, is
    // needed below as the embers' starting frame.
    psx_comp_matrix(&oxu_effect_matrix, &cone_matrix, &placed);
    psx_comp_matrix(fx_camera(), &placed, &work);
    summon_load_matrix(&work);
    psx_update_transform();
    bind_rows(ROW_FLAME_TEXTURE);
    psx_set_far_color(0, 0, 0);
    cone_record.mesh = oxu_flame();
    fx_oxu_draw_chunk_model(cone_record);
    if (fx_paused()) return;
    // A ring on every second frame, ten over the cone's 20 frames, each staying 1000 behind the
    // place where the cone was.
    if (f % 2 == 0)
        if (cone_ring_data *r = fx_add<cone_ring_data>(fx_oxu_cone_ring)) {
            r->position[0] = int16_t(cone_matrix.t[0]);
            r->position[1] = int16_t(cone_matrix.t[1]);
            r->position[2] = int16_t(cone_matrix.t[2] - 1000);
            r->width = int16_t((host_rand() & 0xff) + 768);
            r->depth = int16_t((host_rand() & 0x1ff) + 1024);
        }
    for (int32_t k = 0; k < 15; k++) {
        task_slot *e = fx_add_task(fx_oxu_ember);
        if (!e) break;
        psx_svector v;
        mesh_get_vertex(oxu_flame(), host_rand() % OXU_FLAME_VERTICES, &v);
        // The matrix loaded for drawing includes the camera, so placed has to replace it, or the
        // embers would start in the camera's frame.
        summon_load_matrix(&placed);
        const psx_svector at = summon_transform(v);
        // Half the vertex's own x and y sends an ember away from the cone's axis.
        // psx_apply_matrix_sv turns and scales this without adding the translation, as a velocity
        // needs.
        const psx_svector half = {int16_t(v.x / 2), int16_t(v.y / 2), int16_t(host_rand() % 50), 0};
        psx_svector velocity;
        psx_apply_matrix_sv(&placed, &half, &velocity);
        ember_data &d = slot_data<ember_data>(*e);
        d.position[0] = at.x, d.position[1] = at.y, d.position[2] = at.z;
        d.velocity[0] = velocity.x, d.velocity[1] = velocity.y, d.velocity[2] = velocity.z;
        e->word1 = 15;
    }
    fx_draw_advance(s, 20);
}

// ---- the flame bursts over the targets

void fx_oxu_burst_flame(int32_t) {
    task_slot &s = fx_running_slot();
    const burst_data &d = slot_data<burst_data>(s);
    // An upright sprite turned a quarter turn about y.
    psx_matrix local{};
    // The sprite's x is carried to the effect's z, so width stretches it along the creature's
    // path, while height acts on y.
    local.m[0][2] = 4096, local.m[2][0] = d.width, local.m[1][1] = d.height;
    local.t[0] = d.x, local.t[2] = d.z;
    load_view(local);
    effect_sprite_draw record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    summon_draw_sprite(&record, ROW_BURST + s.word1 % BURST_ROWS, oxu_set);
    fx_draw_advance(s, 9);
}

// Three bursts on each of six frames, 18 at most, with x from -3000 to 2999 and z from 0 to 9999.
// The scales run from 6144 to 10239, 1.5 to 2.5 times the sprite's size.
void fx_oxu_burst_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t k = 0; k < 3; k++) {
        burst_data *p = fx_add<burst_data>(fx_oxu_burst_flame);
        if (!p) break;
        p->x = int16_t(host_rand() % 6000 - 3000);
        p->z = int16_t(host_rand() % 10000);
        p->width = int16_t((host_rand() & 0xfff) + 6144);
        p->height = int16_t((host_rand() & 0xfff) + 6144);
    }
    if (++s.word1 >= 6) fx_end(s);
}

// ---- the heat haze

struct strip {
    // The grab the strip is cut from: 0 is the wide left part, 1 and 2 the upper and lower piece
    // of the narrow right column.
    uint8_t group;
    uint8_t top, bottom; // texture rows
};
strip strips[OXU_RIPPLE_STRIPS];
uint8_t strip_packets[OXU_RIPPLE_STRIPS][40];

// Makes 21 + 11 + 10 = 42 strips, which OXU_RIPPLE_STRIPS has to equal. Group 0 covers rows 0 to
// 166, group 1 rows 1 to 88, and group 2 its own rows 1 to 78, which lower moves to 89 to 166.
// Only x and the red are left for the ripple to write on each frame.
void build_strips(void) {
    int32_t n = 0;
    for (int32_t i = 0; i < 21; i++)
        strips[n++] = {0, uint8_t(8 * i), uint8_t(i == 20 ? 166 : 8 * i + 8)};
    for (int32_t i = 0; i < 11; i++)
        strips[n++] = {1, uint8_t(i == 0 ? 1 : 8 * i), uint8_t(8 * i + 8)};
    for (int32_t i = 0; i < 10; i++)
        strips[n++] = {2, uint8_t(i == 0 ? 1 : 8 * i), uint8_t(i == 9 ? 78 : 8 * i + 8)};
    for (int32_t k = 0; k < OXU_RIPPLE_STRIPS; k++) {
        const strip &t = strips[k];
        uint8_t *p = strip_packets[k];
        std::memset(p, 0, 40);
        p[3] = 9;
        p[4] = 255, p[5] = 128, p[6] = 128;
        p[7] = 0x2e;
        const uint8_t right = t.group == 0 ? 254 : 64;
        const uint8_t uv[4][2] = {{1, t.top}, {right, t.top}, {1, t.bottom}, {right, t.bottom}};
        const int32_t lower = t.group == 2 ? 88 : 0;
        for (int32_t c = 0; c < 4; c++) {
            p[12 + 8 * c] = uv[c][0], p[13 + 8 * c] = uv[c][1];
            const int32_t row = (c < 2 ? t.top : t.bottom) + lower;
            put_le16(p + 10 + 8 * c, uint16_t(row * fx_view.scale + fx_view.y));
        }
        put_le16(p + 22, 0x10c);
    }
}

// One grab of the picture for each group of strips, where the battle has a layer free.
void take_layers(void) {
    const int32_t s = fx_view.scale;
    const int32_t wide = s == 2;
    const int32_t x0 = wide ? 0 : fx_view.x, y0 = wide ? 0 : fx_view.y, side = wide ? 512 : 256;
    // The sizes stay the same at both scales, while the corners and steps grow with the scale: at
    // scale 2 the right column begins at x 512 and its lower piece at y 88 x 2 = 176.
    const int32_t rects[3][4] = {
        {x0, y0, 256, 166}, {x0 + side, y0, 65, 88}, {x0 + side, y0 + (wide ? 176 : 88), 65, 88}};
    for (int32_t i = 0; i < 3; i++) {
        // Cleared first, so a refused layer leaves -1 and the ripple binds no picture for that
        // group.
        oxu_layers[i] = -1;
        render_layer_desc *desc = fx_world.alloc_layer();
        if (!desc) continue;
        desc->model_kind = RENDER_LAYER_NOTHING;
        desc->color_key = 1;
        desc->batch_kind = 12;
        desc->blend_mode = 4;
        desc->grab_source = 0;
        desc->x_step = desc->y_step = s;
        desc->x = rects[i][0], desc->y = rects[i][1];
        desc->width = rects[i][2], desc->height = rects[i][3];
        oxu_layers[i] = desc->index;
    }
}

// Frame 0 only prepares the strips and claims the layers; frames 1 to 9 draw. The task ends
// without giving the layers back, which is left to free_layers at the timeline's end.
void fx_oxu_heat_ripple(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 10) {
        fx_end(s);
        return;
    }
    if (f == 0) {
        build_strips();
        take_layers();
    } else {
        // Red swells from 153 at frame 1 to 255 at frame 5 and sinks to 154 at frame 9. The same
        // value less 128 tints the whole screen, by 127 at most.
        const int32_t d = f < 5 ? f * 127 / 5 + 128 : (f - 5) * -127 / 5 + 255;
        effect_cursor_cell = static_cast<uint8_t *>(fill_screen_colour(uint8_t(d - 128), 0, 0));
        for (int32_t k = 0; k < OXU_RIPPLE_STRIPS; k++) {
            const strip &t = strips[k];
            uint8_t *p = strip_packets[k];
            p[4] = uint8_t(d);
            const int32_t lower = t.group == 2 ? 88 : 0;
            // Group 0 spans x 0 to 255 and the right column 255 to 320, so they share the seam.
            const int32_t width = t.group == 0 ? 255 : 65, shift = t.group == 0 ? 0 : 255;
            for (int32_t c = 0; c < 4; c++) {
                const int32_t row = (c < 2 ? t.top : t.bottom) + lower;
                // Within a frame the shift depends on the row alone, so strips that share a row
                // meet at the same x, also between groups. The sine of -4096 to 4096 becomes -4 to
                // 4. One wave is 4096 / 64 = 64 rows long and moves on by 8 rows a frame.
                const int32_t left = ((psx_rsin((row + 8 * f) * 64) + 512) >> 10) + shift;
                const int32_t x = c % 2 ? left + width : left;
                put_le16(p + 8 + 8 * c, uint16_t(x * fx_view.scale + fx_view.x));
            }
            const int32_t layer = oxu_layers[t.group];
            prim_batch *picture = layer >= 0 ? fx_world.layer_object(layer) : nullptr;
            psx_bind_texture(11, 4, picture);
            psx_bind_texture(11, 1, picture);
            psx_set_2d(0.1f, 1.0f);
            fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
        }
    }
    if (!fx_paused()) s.word1++;
}

// ---- the timeline

void free_layers(void) {
    for (int32_t &layer : oxu_layers) {
        if (layer >= 0) fx_world.free_layer(layer);
        // Set back to -1, so a second call frees nothing twice.
        layer = -1;
    }
}

void fx_oxu_main(int32_t) {
    // Comes before the held test because the draw tasks still run in a paused frame and need a
    // current view_effect.
    summon_view_matrix(&oxu_effect_matrix, &view_effect);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t f = s.word1;
    if (f >= LAST_FRAME) {
        start_stage_dim(0, 4);
        stage_hide_flags = 0;
        fx_end(s);
        free_layers();
        summon_free_sounds(FIRST_SOUND, LAST_SOUND);
        return;
    }
    switch (f) {
    case 0:
        start_stage_dim(1024, 4);
        stage_colour[0] = 128, stage_colour[1] = stage_colour[2] = 0;
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    case 4:
        fx_add_task(fx_oxu_ground);
        play_effect_sound(0x22, 64, 428, 429, 430);
        break;
    case ENTER_FRAME:
        // 2048 is half a turn, and the exclusive or adds it while staying within 0 to 4095: 1024
        // becomes 3072 and 3072 becomes 1024. The creature faces opposite to the effect's angle.
        summon_creature_enters(int16_t(oxu_effect_matrix.t[0]), int16_t(oxu_effect_matrix.t[1]),
                               int16_t(oxu_effect_matrix.t[2]), int16_t(effect_angles.y ^ 2048));
        fx_add_task(fx_oxu_flame_column);
        fx_add_task(fx_oxu_flame_pillar);
        fx_add_task(fx_oxu_creature);
        break;
    case 44:
        play_effect_sound(0x22, 64, 431, 432, 433);
        break;
    case 94:
        play_effect_sound(0x22, 64, 434, 435, 436);
        break;
    case 144:
        fx_add_task(fx_oxu_flame_wave);
        break;
    case 162:
        fx_add_task(fx_oxu_flame_cone);
        play_effect_sound(0x22, 64, 437, 438, 439);
        break;
    case LEAVE_FRAME:
        fx_add_task(fx_oxu_burst_spawner);
        summon_creature_leaves();
        break;
    case HIT_FRAME:
        // The strike falls 15 frames after the first bursts, and the haze starts on the same
        // frame.
        summon_strike(kept_targets);
        fx_add_task(fx_oxu_heat_ripple);
        break;
    default:
        break;
    }
    // Five rings, one a frame, at heights from -3500 to -2501 and sizes from 384 to 511. The
    // random starting angle keeps them from lining up.
    if (f >= 44 && f <= 48)
        if (blast_data *b = fx_add<blast_data>(fx_oxu_blast_ring)) {
            b->position[1] = int16_t(host_rand() % 1000 - 3500);
            b->angles.y = int16_t(host_rand() & 0xfff);
            b->size = int16_t((host_rand() & 0x7f) + 384);
        }
    if (f >= 115 && f <= 143) add_smoke();
    s.word1++;
}

void begin_fx_oxu(uint16_t targets, int32_t actor) {
    // Kept because the strike comes only at frame 197, long after this call has returned.
    kept_targets = targets;
    psx_svector centre;
    targets_centre(targets, &centre);
    // Has to come before the timeline and the camera are started, as both work from
    // oxu_effect_matrix.
    fx_summon_origin(&centre, actor, EFFECT_DISTANCE, 0, &effect_angles, &oxu_effect_matrix);
    fx_add_task(fx_oxu_main);
    const bool first = fx_rand_pick(SCRIPT_A, SCRIPT_B) == SCRIPT_A;
    start_camera_script(&camera, first ? SCRIPT_A : SCRIPT_B,
                        first ? std::size(SCRIPT_A) : std::size(SCRIPT_B), &oxu_effect_matrix,
                        int16_t(actor));
    // Stays set for the length of the summon; the timeline's last frame clears the whole word.
    stage_hide_flags |= STAGE_NO_RAIN;
}

} // namespace

void load_fx_oxu(void) {
    // -1 at load: a play cut short before the haze gave its grabs back claims nothing now.
    for (int32_t &layer : oxu_layers)
        layer = -1;
    fx_load_module(&oxu_set, "SUMMON/OXU");
}

// Undoes what an earlier play changed: the ground's bent vertices, the creature's offset and the
// wave's place, which are stepped by addition, and the wave's spin and length. The tasks are added
// only after that, by begin_fx_oxu.
int32_t start_fx_oxu(uint16_t targets, int32_t actor) {
    oxu_restore_ground();
    effect_angles = {0, 0, 0, 0};
    creature_offset = {0, 0, 0, 0};
    // Negative x and z together are half a turn about y. The cone's task rewrites m[2][2] and t[2]
    // on each frame and relies on the other values set here.
    cone_matrix = diagonal(-768, 768, -768);
    cone_matrix.t[1] = -1000;
    wave_matrix = diagonal(1024, 1024, 1024);
    wave_matrix.t[1] = -2500, wave_matrix.t[2] = 1500;
    wave_angles = {256, 2048, 0, 0};
    wave_scale = {1024, 1024, 256};
    load_fx_oxu();
    begin_fx_oxu(targets, actor);
    return 0;
}
