// The seal's pieces start spread along their faces' normals (the front half outward, the
// back half inward) and close in a twelfth of the way a frame.
#include "effects/magic/seald.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/mesh.h"
#include "effects/magic/mesh_pieces.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *seald_handle;

namespace {

#include "effects/magic/seald_disc.inc"

constexpr int32_t SEAL_SOUND = 365;
constexpr int32_t ROW_TRI_TEXTURE = 0, ROW_QUAD_TEXTURE = 1, ROW_SEAL = 2, ROW_RING = 3;
// The hit goes out at frame 32, while the main task is still running; the task then idles until it
// ends itself at 44.
constexpr int32_t HIT_FRAME = 32, LAST_FRAME = 44;
// Capacity of the piece arrays. fill_piece_table also splits front from back at FACES / 2, that is
// at index 128, whatever number of faces the disc really gives.
constexpr int32_t FACES = 256;

// Set when the cast begins, then read by the setup task for size and position and by the main task
// for the hit.
int32_t seald_first;
void *seald_cursor;

// A writable copy, so that the constant DISC_BYTES handed out by seald_mesh_bytes stays as it is.
uint8_t disc_bytes[sizeof DISC_BYTES];
mesh_blob disc;
// A fixed 20 bytes and 40 for each of 256 faces, 10260 in all.
uint8_t piece_bytes[4 + 16 + FACES * (16 + 24)];
mesh_blob pieces;
int32_t piece_faces;
int16_t piece_first[FACES], piece_corners[FACES];
// The corners before any offset. draw_pieces overwrites the mesh's own vertices every frame, so
// the closed shape has to be kept here.
psx_svector piece_rest[3 * FACES];

// offset is the piece's present distance from rest on each axis; step is what one unpaused frame
// takes off it.
struct piece_move {
    int16_t offset[3];
    int16_t step[3];
    int16_t spare[6];
};
static_assert(sizeof(piece_move) == 24);
piece_move piece_table[FACES];

// Used by both the seal and the ring task; the seal reads just point and scale.
struct seal_data {
    psx_svector point;
    int16_t scale;
    int16_t angle[3];
    int16_t speed[3];
};

// Makes the rotation, scaled (4096 is 1.0) and moved to the point, current under the camera. The
// draws that follow depend on this state, so it must come before them.
void place(const psx_svector &at, const psx_matrix &rotation, int32_t scale) {
    psx_matrix m = rotation;
    const psx_vector k = {scale, scale, scale};
    psx_scale_matrix(&m, &k);
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    psx_comp_matrix(fx_camera(), &m, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

// Must run before fill_piece_table, which reads the face count, first corners and rest positions
// set here.
void cut_disc(void) {
    std::memcpy(disc_bytes, DISC_BYTES, sizeof disc_bytes);
    if (!mesh_blob_open(disc_bytes, sizeof disc_bytes, "SEALD DISC", &disc)) {
        // With no faces the table and vertex loops do nothing, and draw_pieces passes a null
        // model.
        piece_faces = 0;
        return;
    }
    piece_faces = mesh_pieces_make(&disc, piece_bytes, sizeof piece_bytes, piece_first,
                                   piece_corners, FACES, "SEALD PIECES", &pieces);
    for (int32_t i = 0; i < mesh_vertex_count(&pieces); i++)
        mesh_get_vertex(&pieces, i, &piece_rest[i]);
}

// Gives each piece a random distance along its own normal, taken from two edges of its first three
// corners, and the step that brings it back.
void fill_piece_table(void) {
    for (int32_t j = 0; j < piece_faces; j++) {
        const psx_svector *v = &piece_rest[piece_first[j]];
        const psx_vector bc = {v[1].x - v[2].x, v[1].y - v[2].y, v[1].z - v[2].z};
        const psx_vector ab = {v[0].x - v[1].x, v[0].y - v[1].y, v[0].z - v[1].z};
        psx_vector cross, n;
        psx_outer_product12(&bc, &ab, &cross);
        psx_vector_normal(&cross, &n);
        // The first 128 faces take the opposite normal, so the two halves fly in from opposite
        // sides.
        if (j < FACES / 2) n = {-n.x, -n.y, -n.z};
        // A distance from 1000 to 4999; n has length 4096, hence the division by 4096 below.
        const int32_t s = 1000 + host_rand() % 4000;
        piece_move &p = piece_table[j];
        p = piece_move{};
        p.offset[0] = int16_t(s * n.x / 4096);
        p.offset[1] = int16_t(s * n.y / 4096);
        p.offset[2] = int16_t(s * n.z / 4096);
        // s / 12 is cut to a whole number first, so a piece ends slightly short of rest: for s =
        // 1000 the step is 83, and twelve steps cover 996.
        p.step[0] = int16_t((s / 12) * n.x / 4096);
        p.step[1] = int16_t((s / 12) * n.y / 4096);
        p.step[2] = int16_t((s / 12) * n.z / 4096);
    }
}

// The pieces as semi-transparent textured triangles at one grey, drawn both ways round.
constexpr mesh_form PIECE_FORM = {0xFFFF, MESH_SEMI | MESH_BOTH_SIDES, -1, 0, 0, 0};

// Vertices are written from rest plus offset before the offset shrinks, so a paused frame redraws
// the pieces where they stand.
void draw_pieces(int32_t grey, int32_t paused) {
    for (int32_t j = 0; j < piece_faces; j++) {
        piece_move &p = piece_table[j];
        for (int32_t k = 0; k < piece_corners[j]; k++) {
            const int32_t i = piece_first[j] + k;
            const psx_svector at = {int16_t(piece_rest[i].x + p.offset[0]),
                                    int16_t(piece_rest[i].y + p.offset[1]),
                                    int16_t(piece_rest[i].z + p.offset[2]), 0};
            mesh_set_vertex(&pieces, i, &at);
        }
        if (!paused)
            for (int32_t a = 0; a < 3; a++)
                p.offset[a] = int16_t(p.offset[a] - p.step[a]);
    }
    psx_bind_texture(0x24 >> 2, 1, render_object_get_batch(ROW_TRI_TEXTURE, seald_handle));
    psx_bind_texture(0x2C >> 2, 1, render_object_get_batch(ROW_QUAD_TEXTURE, seald_handle));
    const mesh_draw record = {
        piece_faces ? &pieces : nullptr, MESH_SEMI | MESH_BOTH_SIDES, 0, int16_t(grey), 0, 0};
    seald_cursor = draw_mesh_form(&record, &PIECE_FORM);
}

// Up to frame 11 the loose pieces are drawn, from 12 on the finished model, both at the same point
// and scale so that the change does not show as a jump.
void fx_seald_seal(int32_t) {
    task_slot &s = fx_running_slot();
    const seal_data &d = slot_data<seal_data>(s);
    psx_matrix still;
    psx_identity_matrix(&still);
    place(d.point, still, d.scale);
    const int32_t f = s.word1;
    if (f <= 11) {
        // Grey climbs by 15 a frame to 105 at frame 7, then goes to 128 from frame 8 to match the
        // model's 128.
        draw_pieces(f <= 7 ? 15 * f : 128, fx_paused());
    } else {
        static effect_model_draw seal = {nullptr, 8, 0, 128, 32, 0};
        seal.model = render_object_get_model(ROW_SEAL, seald_handle);
        seald_cursor = draw_effect_model(&seal, nullptr, 12, seald_cursor);
    }
    fx_draw_advance(s, 15);
}

void fx_seald_ring(int32_t) {
    task_slot &s = fx_running_slot();
    seal_data &d = slot_data<seal_data>(s);
    const psx_svector angles = {d.angle[0], d.angle[1], d.angle[2], 0};
    psx_matrix r;
    psx_rot_matrix(&angles, &r);
    place(d.point, r, d.scale);
    psx_set_far_color(0, 0, 0);
    static effect_model_draw ring = {nullptr, 136, 0, 0, 0, 0};
    ring.model = render_object_get_model(ROW_RING, seald_handle);
    // The two branches meet without a jump: frame 12 gives 4092 - 4092 = 0, frame 13 gives 341 and
    // frame 24 gives 4092.
    ring.fade = int16_t(s.word1 <= 11 ? 0 : 341 * s.word1 - 4092);
    seald_cursor = draw_effect_model(&ring, nullptr, 12, seald_cursor);
    // The ring has already been drawn here, so a pause keeps it visible but stops its turning.
    if (fx_paused()) return;
    for (int32_t a = 0; a < 3; a++)
        d.angle[a] = int16_t(d.angle[a] + d.speed[a]);
    fx_draw_advance(s, 25);
}

struct main_data {
    psx_svector point;
    int16_t scale_1, scale_2;
};

// Runs the cast by its own frame count in word1, which stands still while the timeline is held;
// the seal and ring tasks count for themselves.
void fx_seald_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 1)
        if (seal_data *k = fx_add<seal_data>(fx_seald_seal)) {
            k->point = d.point;
            k->scale = d.scale_1;
        }
    if (f == 14) screen_flash_in(1);
    if (f == 15) {
        // Drawn before the slot is asked for, so the random sequence advances equally whether or
        // not the ring gets one. The turns a frame are 42-57, 8-15 and 32-55.
        const int16_t speed[3] = {int16_t(42 + host_rand() % 16), int16_t(8 + host_rand() % 8),
                                  int16_t(32 + host_rand() % 24)};
        if (seal_data *k = fx_add<seal_data>(fx_seald_ring)) {
            k->point = d.point;
            k->scale = d.scale_2;
            k->angle[0] = 0, k->angle[1] = 16, k->angle[2] = 4;
            std::memcpy(k->speed, speed, sizeof speed);
        }
    }
    if (f == 16) screen_flash_out(3);
    if (f == HIT_FRAME) queue_hit_event(int16_t(seald_first));
    if (f >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Ends its own slot first, so the measuring and cutting happen once per cast.
void fx_seald_setup(int32_t) {
    fx_end(fx_running_slot());
    main_data *m = fx_add<main_data>(fx_seald_main);
    const int32_t size = fx_world.actor_size(seald_first);
    // The cap joins smoothly, as 1612 + 288 is also 1900. It also keeps the ring's scale within 16
    // bits: (1900 + 576) * 4096 / 425 = 23862.
    const int32_t z = size >= 1613 ? 1900 : size + 288;
    if (m) {
        actor_joint_position(seald_first, fx_world.actor_joint(seald_first, 0), &m->point);
        m->scale_1 = int16_t(z * 4096 / 1000);
        m->scale_2 = int16_t((z + 576) * 4096 / 425);
    }
    cut_disc();
    fill_piece_table();
}

void begin_fx_seald(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    seald_first = fx_first_target(targets);
    fx_add_task(fx_seald_setup);
    // The sound is panned by the whole mask, although the seal stands at the first target alone.
    play_effect_sound(' ', pan_of_targets(targets), SEAL_SOUND);
}

} // namespace

const uint8_t *seald_mesh_bytes(size_t *size) {
    if (size) *size = sizeof DISC_BYTES;
    return DISC_BYTES;
}

void load_fx_seald(void) {
    fx_load_module(&seald_handle, "magic/seald");
}

int32_t start_fx_seald(uint16_t targets, int32_t actor) {
    // Loading comes before the target check, so the module is requested even for an empty mask.
    load_fx_seald();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_seald(targets, actor);
    return 0;
}
