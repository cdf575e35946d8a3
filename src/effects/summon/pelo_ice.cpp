// The ice summon's snow (a private pool of 200 particles pushed by a switchable list of
// force fields), its flying shards with the sparkles they shed (a private pool of 500
// sub-tasks), and the four ice blocks that grow and shatter into their triangles.
#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/pelo.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

#include "effects/summon/pelo_fragments.inc"

// Indexed by piece number, like PELO_ICE_POINTS and the set's rows 0-3, which hold the whole
// blocks; the orders must agree or a block shatters into another one's triangles.
const uint8_t *const PIECE_BYTES[PELO_ICE_PIECES] = {PELO_PIECE_0, PELO_PIECE_1, PELO_PIECE_2,
                                                     PELO_PIECE_3};
const size_t PIECE_SIZES[PELO_ICE_PIECES] = {sizeof PELO_PIECE_0, sizeof PELO_PIECE_1,
                                             sizeof PELO_PIECE_2, sizeof PELO_PIECE_3};

// One record: three 16-bit byte offsets into the vertex table, the texture page word at 6, the
// colour at 8, then the texture coordinates of the corners at 12, 16 and 18.
constexpr int32_t TRIANGLE_BYTES = 20;
constexpr int16_t FLAKE_LIFE = 100, MOTE_LIFE = 20;
constexpr int32_t FIELD_EDGE = 20000;
// The tracker reads this bone; the shatter itself does not use it.
constexpr int32_t SHATTER_BONE = 48;

// The force lists; the vortex tracker moves list 2's points and axis after bone 48.
pelo_force_field list_1[] = {{3, 0, {}, {0, 30, 0, 0}}, {-1, 0, {}, {}}};
// The tracker addresses these records by index, attraction first and swirl second, so their order
// is fixed. The points and the swirl axis given here hold only until it first finds the bone.
pelo_force_field list_2[] = {{2, 0, {0, -2000, 0, 0}, {100, 100, 100, 0}},
                             {4, 0, {0, -2000, 0, 0}, {0, -1536, 0, 0}},
                             {-1, 0, {}, {}}};
pelo_force_field list_3[] = {{3, 0, {}, {0, 100, 800, 0}}, {-1, 0, {}, {}}};
// Kept from play to play, as the module's one pointer.
const pelo_force_field *active_list;

// Start velocity of flakes and motes. The reset leaves it zero, so the force list supplies all
// their motion.
psx_svector velocity_template;
// Shared by all live shards, in 1/256 of a sparkle; stays below 256 between steps.
int32_t sparkle_accumulator;
int32_t shard_ring_index;
// Four shards a frame, each running for 15 frames, make 60, the size of the ring. More shards or a
// longer life would let a new shard overwrite the matrix of one still flying.
psx_matrix shard_ring[PELO_SHARD_RING];
// Placement of each block in the effect's frame, written by the setup and scaled up once when the
// block breaks.
psx_matrix piece_matrices[PELO_ICE_PIECES];

fx_particle_fn subtask_callbacks[PELO_SUBTASKS];
fx_particle subtask_states[PELO_SUBTASKS];

effect_sprite_draw flake_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw sparkle_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw shard_record = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw piece_record = {nullptr, 0, 0, 0, 0, 0};
// 0 is the full colour and 4096 the far colour; the pieces set it before they draw.
int16_t fragment_fade;

// Negative y is up, so the last test frees what has sunk below the origin's level. There is no
// upper limit.
bool out_of_field(const psx_svector &p) {
    return p.x < -FIELD_EDGE || p.x > FIELD_EDGE || p.z < -FIELD_EDGE || p.z > FIELD_EDGE ||
           p.y > 0;
}

psx_svector add(const psx_svector &a, const psx_svector &b) {
    return {int16_t(a.x + b.x), int16_t(a.y + b.y), int16_t(a.z + b.z), 0};
}

// ---- particle draws

void fx_pelo_draw_flake(const psx_svector &next, const psx_svector &, int32_t) {
    // Draws at the position the particle is moving to; the matrix has to be current before the
    // sprite call.
    fx_pelo_point_matrix(next, 4096, 0);
    summon_draw_sprite(&flake_record, PELO_ROW_FLAKE, pelo_set);
}

// A mote is a 2 by 2 pixel tile that keeps its size at any distance: only its centre is projected.
void fx_pelo_draw_mote(const psx_svector &next, const psx_svector &, int32_t life) {
    summon_load_matrix(&pelo_view_effect);
    psx_update_transform();
    int16_t screen[2] = {};
    int32_t p = 0, flag = 0;
    psx_rot_trans_pers_float(&next, screen, &p, &flag);
    // Bits 17 and 18 report a divide overflow or a saturated depth, so a point at or behind the
    // eye gives no usable screen position.
    if (flag & 0x60000) return;
    // Grey level that brightens as the life runs out: 20 at life 20, 100 at life 10, 172 at life
    // 1.
    const uint32_t g = uint32_t(180 - 8 * life) & 0xff;
    // Room for the recorder, which reads a tile as three points.
    uint8_t *tile = psx_get_prim_buffer();
    std::memset(tile, 0, 24);
    put_le32(tile, 0x03000000);
    // Code 0x62 is a semi-transparent rectangle of free size; the size follows at +12.
    put_le32(tile + 4, g | g << 8 | g << 16 | 0x62u << 24);
    put_le16(tile + 8, uint16_t(screen[0]));
    put_le16(tile + 10, uint16_t(screen[1]));
    put_le32(tile + 12, 0x00020002);
    psx_set_2d(0.0f, 1.0f);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(tile));
}

// ---- shards and sparkles

struct shard_data {
    int16_t position[3];
    int16_t velocity[3];
    int16_t ring; // index of its ring matrix
    int16_t scale;
};

// Shows each frame of the sprite table once at a fixed point, at twice the sprite's size. The
// current frame is drawn before the count moves on, so the last one is still seen.
void fx_pelo_sparkle(fx_particle *p) {
    fx_pelo_point_matrix(p->position, 8192, 0);
    sparkle_record.frame = uint16_t(p->frame);
    summon_draw_sprite(&sparkle_record, PELO_ROW_SPARKLE, pelo_set);
    // Without its table a sparkle would never reach an end and hold the effect open.
    if (!sparkle_record.table) {
        p->end = -1;
        return;
    }
    if (fx_paused()) return;
    if (++p->frame >= fx_sprite_frames(sparkle_record.table)) p->end = -1;
}

void fx_pelo_shard(int32_t) {
    task_slot &s = fx_running_slot();
    shard_data &d = slot_data<shard_data>(s);
    psx_matrix &ring = shard_ring[d.ring];
    // The burst stored the rotation; only the translation follows the flight.
    ring.t[0] = d.position[0], ring.t[1] = d.position[1], ring.t[2] = d.position[2];
    psx_matrix m;
    psx_comp_matrix(&pelo_view_effect, &ring, &m);
    const psx_vector scale = {d.scale, d.scale, d.scale};
    // Scaling touches the rotation part alone, so the shard shrinks in place. Scales run from 64
    // to 255, about 1/64 to 1/16 of the model.
    psx_scale_matrix(&m, &scale);
    summon_load_matrix(&m);
    shard_record.model = render_object_get_model(PELO_ROW_SHARD, pelo_set);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&shard_record, nullptr, 0, effect_cursor_cell));
    if (fx_paused()) return;
    // The 15th unpaused call draws and ends before moving, so a shard makes 14 moves.
    if (++s.word1 >= 15) {
        fx_end(s);
        return;
    }
    // The shard flies against its stored velocity. At most 1999 units a move, 14 moves from the
    // start point stay inside 16 bits; a much higher speed or longer life would wrap.
    for (int32_t k = 0; k < 3; k++)
        d.position[k] = int16_t(d.position[k] - d.velocity[k]);
    // Five sparkles for eight shard steps: from 0 the sum goes 160, 320 (one shed, 64 kept), 224,
    // 384 (one, 128 kept) and so on, back to 0 after the eighth.
    for (sparkle_accumulator += 160; sparkle_accumulator >= 256; sparkle_accumulator -= 256) {
        fx_particle *p = add_particle(fx_pelo_sparkle, &pelo_subtasks);
        // Rolled before the null test, so a full pool does not change the random sequence.
        int16_t at[3];
        for (int32_t k = 0; k < 3; k++)
            at[k] = int16_t(d.position[k] + host_rand() % 200 - 100);
        if (p) p->position = {at[0], at[1], at[2], 0};
    }
}

// ---- the ice pieces

struct piece_data {
    // The setup fills piece, spin and first; angles and grown are taken as the new slot brings
    // them and must start at zero.
    int16_t piece;
    int16_t angles[3];
    int16_t spin[3];
    int16_t first; // its first fragment
    int16_t grown; // the piece matrix has been scaled up once
};

// Advances the centres and builds the matrices that the draw reads, so it has to run first. One
// spin matrix serves the whole piece, with its translation replaced for each fragment. While
// paused the matrices are still rebuilt, because the view may move.
void fx_pelo_move_fragments(const pelo_fragment_model &model, int32_t first, psx_matrix *spin,
                            const psx_matrix *placed) {
    const bool held = fx_paused();
    for (int32_t k = 0; k < model.count && first + k < PELO_FRAGMENTS; k++) {
        pelo_fragment &f = pelo_fragments[first + k];
        if (!held) {
            f.centre = add(f.centre, f.velocity);
            // Keeps 7/8 of the speed a frame, 160 becoming 140 and then 122, so the fragments
            // burst out and slow down.
            f.velocity = {int16_t(f.velocity.x * 0xe00 >> 12), int16_t(f.velocity.y * 0xe00 >> 12),
                          int16_t(f.velocity.z * 0xe00 >> 12), 0};
        }
        spin->t[0] = f.centre.x, spin->t[1] = f.centre.y, spin->t[2] = f.centre.z;
        psx_comp_matrix(placed, spin, &pelo_fragment_matrices[first + k]);
    }
}

// The record holds byte offsets, not indices. They are not checked here: opening the block has
// already refused any that leave the vertex table.
psx_svector corner(const pelo_fragment_model &model, const uint8_t *record, int32_t k) {
    const uint8_t *v = model.vertices + le16(record + 2 * k);
    return {int16_t(le16(v)), int16_t(le16(v + 2)), int16_t(le16(v + 4)), 0};
}

void fx_pelo_draw_fragments(const pelo_fragment_model &model, int32_t first) {
    for (int32_t k = 0; k < model.count && first + k < PELO_FRAGMENTS; k++) {
        const uint8_t *r = model.triangles + k * TRIANGLE_BYTES;
        psx_svector v[3];
        int32_t sum[3] = {};
        for (int32_t i = 0; i < 3; i++) {
            v[i] = corner(model, r, i);
            sum[0] += v[i].x, sum[1] += v[i].y, sum[2] += v[i].z;
        }
        // Moves the corners around their own centre, so the fragment turns about its middle. The
        // division by 3 matches the one in the init; otherwise the pieces would not fit together
        // at the moment of breaking.
        for (psx_svector &c : v)
            c = {int16_t(c.x - sum[0] / 3), int16_t(c.y - sum[1] / 3), int16_t(c.z - sum[2] / 3),
                 0};
        summon_load_matrix(&pelo_fragment_matrices[first + k]);
        psx_update_transform();
        psx_gte_set_vertices3(&v[0], &v[1], &v[2]);
        psx_gte_project_vertices3();
        int32_t flag = 0;
        psx_gte_store_flag(&flag);
        // One fragment that cannot be projected is dropped; the others still draw.
        if (flag & 0x60000) continue;
        uint8_t *packet = psx_get_prim_buffer();
        std::memset(packet, 0, 32);
        // A flat textured triangle: seven words after the tag, 32 bytes in all.
        put_le32(packet, 0x07000000);
        int32_t otz = 0;
        psx_gte_store_otz_avg(&otz);
        // The colour bytes at +8 are the triangle's own; those at +16 are corner b's
        // texture coordinates and would tint each shard by where it lies on the page.
        psx_depth_cue(r + 8, fragment_fade, packet + 4);
        // Set after the cue, whose output starts at +4 and shares this word. 0x26 is the
        // semi-transparent textured triangle.
        packet[7] = 0x26;
        std::memcpy(packet + 12, r + 12, 4);
        std::memcpy(packet + 20, r + 16, 2);
        // Bit 5 selects additive blending when bit 6 is clear, so semi-transparent texels vanish
        // as the colour goes to black.
        put_le16(packet + 22, uint16_t(le16(r + 6) | 0x20));
        std::memcpy(packet + 28, r + 18, 2);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
    }
    // Hands the advanced buffer position back, so the next effect draw continues after these
    // packets.
    effect_cursor_cell = psx_get_prim_buffer();
}

// Frames 0-24 show the whole block, growing during the first five; frames 25-54 show its fragments
// flying apart and fading; frame 55 ends the task.
void fx_pelo_ice_piece(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    const int32_t t = s.word1;
    if (t >= 55) {
        fx_end(s);
        return;
    }
    const int32_t piece = d.piece & 3;
    psx_matrix &placement = piece_matrices[piece];
    if (t < 25) {
        piece_record.fade = 0;
        fragment_fade = 0;
        // Grows to 4608, 1.125 times the model: 0 at frame 0, 921 at frame 1, 3685 at frame 4,
        // then 4608 until it breaks.
        const int32_t k = t < 5 ? (t * 4096 / 5) * 4608 >> 12 : 4608;
        psx_matrix m;
        psx_comp_matrix(&pelo_view_effect, &placement, &m);
        const psx_vector scale = {k, k, k};
        psx_scale_matrix(&m, &scale);
        summon_load_matrix(&m);
        piece_record.model = render_object_get_model(piece, pelo_set);
        effect_cursor_cell = static_cast<uint8_t *>(
            draw_effect_model(&piece_record, nullptr, 0, effect_cursor_cell));
    } else {
        // Fade of the shatter: 0 at frame 25, 2048 at frame 40, 3959 at frame 54.
        const int32_t u = (t - 25) * 4096 / 30;
        // Once, though a pause may call frame 25 many times.
        if (!d.grown) {
            const psx_vector grow = {4608, 4608, 4608};
            // The whole block was scaled in a temporary matrix, so the stored placement needs the
            // same 1.125 here or the fragments would jump to a smaller size. It stays in the
            // matrix, and a second call would compound it.
            psx_scale_matrix(&placement, &grow);
            d.grown = 1;
        }
        // Copied before the angles advance, so the first shattered frame is unturned and matches
        // the whole block.
        const psx_svector angles = {d.angles[0], d.angles[1], d.angles[2], 0};
        psx_matrix spin, placed;
        psx_rot_matrix_yxz(&angles, &spin);
        if (!fx_paused())
            for (int32_t k = 0; k < 3; k++)
                d.angles[k] = int16_t(d.angles[k] + d.spin[k]);
        psx_comp_matrix(&pelo_view_effect, &placement, &placed);
        // An unreadable model has a count of 0, so the loops below do nothing and the block simply
        // disappears.
        const pelo_fragment_model &model = fx_pelo_fragment_model(piece);
        fx_pelo_move_fragments(model, d.first, &spin, &placed);
        // The depth cue blends toward this colour, so black must be set before the fragments are
        // drawn.
        psx_set_far_color(0, 0, 0);
        piece_record.fade = int16_t(u);
        fragment_fade = int16_t(u);
        // The packets are built by hand and bring no model with them, so both ice textures are
        // bound first.
        psx_bind_texture(9, 4, render_object_get_batch(PELO_ROW_ICE_OPAQUE, pelo_set));
        psx_bind_texture(9, 1, render_object_get_batch(PELO_ROW_ICE_ADDITIVE, pelo_set));
        fx_pelo_draw_fragments(model, d.first);
    }
    if (!fx_paused()) s.word1++;
}

} // namespace

pelo_particle pelo_particles[PELO_PARTICLES];
// The count must equal the length of both arrays.
fx_particle_pool pelo_subtasks = {subtask_callbacks, subtask_states, PELO_SUBTASKS};
// Shared by the four pieces; each uses the run that starts at its first index.
pelo_fragment pelo_fragments[PELO_FRAGMENTS];
psx_matrix pelo_fragment_matrices[PELO_FRAGMENTS];

// The active force list and the moved points of list 2 are left alone, so a play begins with what
// the last one left until a list is set.
void fx_pelo_reset_ice(void) {
    velocity_template = {};
    sparkle_accumulator = 0;
    shard_ring_index = 0;
}

void fx_pelo_clear_particles(void) {
    for (pelo_particle &p : pelo_particles)
        p = {};
}

void fx_pelo_clear_subtasks(void) {
    clear_particle_pool(&pelo_subtasks);
}

int16_t fx_pelo_start_subtasks(void) {
    return start_particle_runner(&pelo_subtasks);
}

// Takes effect at once for particles already in flight; their mask bits then refer to the new
// list's records.
void fx_pelo_set_forces(int32_t list) {
    if (list == 1) active_list = list_1;
    if (list == 2) active_list = list_2;
    if (list == 3) active_list = list_3;
}

const pelo_force_field *fx_pelo_active_forces(void) {
    return active_list;
}

// Takes the first free slot and returns null when there is none. The life must not be 0, which
// marks a free slot. The particle is invisible until the caller sets its draw, and the mask of -1
// lets all forces act.
pelo_particle *fx_pelo_spawn_particle(const psx_svector &position, const psx_svector &velocity,
                                      int16_t life) {
    for (pelo_particle &p : pelo_particles) {
        if (p.life) continue;
        p.position = position;
        p.velocity = velocity;
        p.mask = -1;
        p.life = life;
        p.draw = nullptr;
        return &p;
    }
    return nullptr;
}

void fx_pelo_apply_forces(pelo_particle *p) {
    if (!active_list) return;
    // The mask has 16 bits, so no record past the sixteenth can act.
    for (int32_t i = 0; active_list[i].kind != -1 && i < 16; i++) {
        const pelo_force_field &f = active_list[i];
        if (!(uint16_t(p->mask) >> i & 1)) continue;
        psx_svector &v = p->velocity;
        switch (f.kind) {
        case 1: {
            psx_vector d = {p->position.x - f.point.x, p->position.y - f.point.y,
                            p->position.z - f.point.z};
            // The difference of two 16-bit coordinates can reach 65535; halving all three axes
            // together keeps the direction and brings them into range.
            while (d.x > 0x7fff || d.x < -0x7fff || d.y > 0x7fff || d.y < -0x7fff || d.z > 0x7fff ||
                   d.z < -0x7fff)
                d = {d.x / 2, d.y / 2, d.z / 2};
            psx_svector n;
            const int32_t s = psx_vector_normal_s(&d, &n);
            // At the field point itself there is no direction to push in.
            if (s < 1) break;
            int32_t u = n.x * f.vector.x + n.y * f.vector.y + n.z * f.vector.z;
            // Acts only in the half-space the field's vector points into.
            if (u < 1) break;
            // Weakens with distance. With vector (0, 1000, 0) and a particle straight along it,
            // distance 1000 gives u = 16 and adds 79 to y; distance 2000 gives 8 and adds 39.
            u = (u >> 8) / psx_sqrt(s);
            v.x = int16_t(v.x + ((f.vector.x + n.x) * u >> 10));
            v.y = int16_t(v.y + ((f.vector.y + n.y) * u >> 10));
            v.z = int16_t(v.z + ((f.vector.z + n.z) * u >> 10));
            break;
        }
        case 2: {
            const psx_vector d = {f.point.x - p->position.x, f.point.y - p->position.y,
                                  f.point.z - p->position.z};
            psx_svector n;
            psx_vector_normal_s(&d, &n);
            // The normal has length 4096, so the vector is the pull per axis in units a frame, the
            // same at any distance: 100 for a particle in line with the axis.
            v.x = int16_t(v.x + (n.x * f.vector.x >> 12));
            v.y = int16_t(v.y + (n.y * f.vector.y >> 12));
            v.z = int16_t(v.z + (n.z * f.vector.z >> 12));
            break;
        }
        case 3:
            v = add(v, f.vector);
            break;
        case 4: {
            psx_vector d = {f.point.x - p->position.x, f.point.y - p->position.y,
                            f.point.z - p->position.z};
            psx_vector_normal(&d, &d);
            const psx_vector axis = {f.vector.x, f.vector.y, f.vector.z};
            // The product is at right angles to both the axis and the way to the point, which
            // drives the particle around the axis. An axis of length 1024 gives at most 1024 here
            // and, after the shift, 64 a frame.
            psx_outer_product12(&d, &axis, &d);
            v.x = int16_t(v.x + (d.x >> 4));
            v.y = int16_t(v.y + (d.y >> 4));
            v.z = int16_t(v.z + (d.z >> 4));
            break;
        }
        default:
            break;
        }
    }
}

// Returns the particles that were live on entry, including those that die in this step. While
// paused it draws them from unchanged state and still counts them, so the snow task stays alive.
int32_t fx_pelo_step_particles(void) {
    const bool held = fx_paused();
    int32_t live = 0;
    for (pelo_particle &p : pelo_particles) {
        if (!p.life) continue;
        live++;
        if (!held) fx_pelo_apply_forces(&p);
        const psx_svector next = add(p.position, p.velocity);
        if (p.draw) p.draw(next, p.position, p.life);
        if (held) continue;
        p.position = next;
        // Losing a quarter each frame gives a final speed: under list 1's push of 30 a flake
        // settles at 120 a frame and lands after about 45 frames, well before its life of 100 is
        // over.
        p.velocity = {int16_t(p.velocity.x - (p.velocity.x >> 2)),
                      int16_t(p.velocity.y - (p.velocity.y >> 2)),
                      int16_t(p.velocity.z - (p.velocity.z >> 2)), 0};
        p.life--;
        if (out_of_field(next)) p.life = 0;
    }
    return live;
}

void fx_pelo_snowfall(int32_t) {
    task_slot &s = fx_running_slot();
    // A pause stops new snow but not the step below, which keeps the present flakes on screen.
    if (!fx_paused()) {
        const int32_t f = s.word1;
        if (f < 165) {
            const int16_t x = int16_t(host_rand() % 6000 - 3000);
            const int16_t z = int16_t(host_rand() % 6000 - 3000);
            if (pelo_particle *p =
                    fx_pelo_spawn_particle({x, -5000, z, 0}, velocity_template, FLAKE_LIFE))
                p->draw = fx_pelo_draw_flake;
        }
        // One flake a frame for 100 frames and five motes a frame for 20 frames are at most 200
        // live particles, exactly the pool. Raising a rate or a life would make spawns fail.
        if (f >= 105 && f < 165)
            for (int32_t k = 0; k < 5; k++) {
                const int16_t x = int16_t(host_rand() % 10000 - 5000);
                const int16_t y = int16_t(host_rand() % 10000 - 7000);
                const int16_t z = int16_t(host_rand() % 10000 - 5000);
                if (pelo_particle *p =
                        fx_pelo_spawn_particle({x, y, z, 0}, velocity_template, MOTE_LIFE))
                    p->draw = fx_pelo_draw_mote;
            }
        s.word1++;
    }
    // Comes after the spawning: in the first frame the pool may be empty, and stepping first would
    // end the task at once.
    if (fx_pelo_step_particles() == 0) fx_end(s);
}

// Keeps list 2 on the bone for 60 unpaused frames, after which the field stays where it was last
// put. With no bone matrix the previous values remain.
void fx_pelo_track_vortex(int32_t) {
    task_slot &s = fx_running_slot();
    if (const psx_matrix *bone = summon_bone_matrix(SUMMON_CREATURE, SHATTER_BONE)) {
        // Takes the bone out of the view and into the effect's frame, where the particles live.
        psx_matrix placed;
        relative_matrix(&pelo_view_effect, bone, &placed);
        // List 2's records by name: the list made active with the tracker.
        for (pelo_force_field *f : {&list_2[1], &list_2[0]})
            f->point = {int16_t(placed.t[0]), int16_t(placed.t[1]), int16_t(placed.t[2]), 0};
        const psx_svector axis = {0, 0, -1024, 0};
        // Only the rotation is applied, so the axis keeps its length of 1024 whichever way the
        // bone turns.
        psx_apply_matrix_sv(&placed, &axis, &list_2[1].vector);
        list_2[1].vector.pad = 0;
    }
    if (fx_paused()) return;
    if (++s.word1 >= 60) fx_end(s);
}

void fx_pelo_shard_burst(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 4; i++) {
        task_slot *shard = fx_add_task(fx_pelo_shard);
        // Angles count 4096 to a turn: any angle about x, a fixed quarter turn about y, and up to
        // an eighth of a turn either way about z.
        const psx_svector angles = {int16_t(host_rand() & 0xfff), 1024,
                                    int16_t((host_rand() & 0x3ff) - 512), 0};
        psx_matrix turn;
        psx_rot_matrix_yxz(&angles, &turn);
        const psx_svector speed = {int16_t(host_rand() % 500 + 1500), 0, 0, 0};
        psx_svector velocity;
        psx_apply_matrix_sv(&turn, &speed, &velocity);
        const int32_t ring = shard_ring_index;
        shard_ring_index = (shard_ring_index + 1) % PELO_SHARD_RING;
        const int16_t scale = int16_t(host_rand() % 192 + 64);
        // Tested only after the random rolls and the ring step, so a full task list does not shift
        // what later shards get. The ring matrix is written only for a shard that exists.
        if (!shard) continue;
        look_matrix(&velocity, &shard_ring[ring]);
        shard_data &d = slot_data<shard_data>(*shard);
        d.position[0] = 0, d.position[1] = -3000, d.position[2] = 1000;
        d.velocity[0] = velocity.x, d.velocity[1] = velocity.y, d.velocity[2] = velocity.z;
        d.ring = int16_t(ring);
        d.scale = scale;
    }
    if (++s.word1 >= 30) fx_end(s);
}

// Runs once, in the first unpaused frame, and queues the four block tasks with their fragments
// ready.
void fx_pelo_ice_setup(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    int32_t next = 0;
    for (int32_t piece = 0; piece < PELO_ICE_PIECES; piece++) {
        task_slot *t = fx_add_task(fx_pelo_ice_piece);
        int16_t spin[3];
        for (int16_t &a : spin)
            a = int16_t((host_rand() & 0xff) - 128);
        psx_matrix &m = piece_matrices[piece];
        // The point serves first as the direction the block faces, then as its place.
        look_matrix(&PELO_ICE_POINTS[piece], &m);
        m.t[0] = PELO_ICE_POINTS[piece].x, m.t[1] = PELO_ICE_POINTS[piece].y;
        m.t[2] = PELO_ICE_POINTS[piece].z;
        const int32_t first = next;
        // Done even when the task could not be added, so the runs and the random sequence stay the
        // same. With all models read, the runs start at 0, 337, 443 and 515 and end at 596.
        next = fx_pelo_init_fragments(fx_pelo_fragment_model(piece), first);
        if (!t) continue;
        piece_data &d = slot_data<piece_data>(*t);
        d.piece = int16_t(piece);
        for (int32_t k = 0; k < 3; k++)
            d.spin[k] = spin[k];
        d.first = int16_t(first);
    }
    fx_end(s);
}

// Layout: the vertex table's size in bytes, the table at 4, a 16-bit count after it and the
// triangles 4 bytes past the count. With 203 vertices the table is 1624 bytes, the count lies at
// 1628 and the triangles at 1632; 337 of them need 8372 bytes.
int32_t fx_pelo_open_fragments(const uint8_t *bytes, size_t size, pelo_fragment_model *out) {
    *out = {};
    if (!bytes || size < 8) return 0;
    const int32_t table = int32_t(le32(bytes));
    if (table < 0 || size_t(table) + 8 > size) return 0;
    // Read as signed, so a count of 0x8000 or more is refused below as negative.
    const int32_t count = int16_t(le16(bytes + 4 + table));
    const uint8_t *triangles = bytes + 8 + table;
    if (count < 0 || size_t(8 + table) + size_t(count) * TRIANGLE_BYTES > size) return 0;
    for (int32_t k = 0; k < count; k++)
        for (int32_t i = 0; i < 3; i++) {
            const int32_t at = le16(triangles + k * TRIANGLE_BYTES + 2 * i);
            // An offset must start a whole 8-byte vertex inside the table; the later corner reads
            // depend on this.
            if (at % 8 || at + 8 > table) return 0;
        }
    *out = {bytes + 4, table, triangles, count};
    return 1;
}

const pelo_fragment_model &fx_pelo_fragment_model(int32_t piece) {
    static pelo_fragment_model models[PELO_ICE_PIECES];
    static bool opened;
    if (!opened) {
        // A block that fails stays empty for good and is not tried again; the others are still
        // opened.
        for (int32_t k = 0; k < PELO_ICE_PIECES; k++)
            if (!fx_pelo_open_fragments(PIECE_BYTES[k], PIECE_SIZES[k], &models[k]))
                debug_print("PELO: ICE PIECE FRAGMENTS UNREADABLE, NOT SHATTERED \n");
        opened = true;
    }
    return models[piece & 3];
}

// Sets the start state of one model's fragments from index first and returns the index after them,
// which the setup passes on to the next piece.
int32_t fx_pelo_init_fragments(const pelo_fragment_model &model, int32_t first) {
    for (int32_t k = 0; k < model.count; k++) {
        const uint8_t *r = model.triangles + k * TRIANGLE_BYTES;
        const psx_svector a = corner(model, r, 0), b = corner(model, r, 1), c = corner(model, r, 2);
        const psx_vector e1 = {b.x - a.x, b.y - a.y, b.z - a.z};
        const psx_vector e2 = {c.x - b.x, c.y - b.y, c.z - b.z};
        psx_vector n;
        // The unnormalised normal has twice the triangle's area as its length, so larger fragments
        // fly faster.
        psx_outer_product0(&e1, &e2, &n);
        int16_t spin[3];
        for (int16_t &x : spin)
            x = int16_t((host_rand() & 0xff) - 128);
        // The table holds 616; the four blocks fill 596 of them.
        if (first + k >= PELO_FRAGMENTS) continue;
        pelo_fragment &f = pelo_fragments[first + k];
        f.centre = {int16_t((a.x + b.x + c.x) / 3), int16_t((a.y + b.y + c.y) / 3),
                    int16_t((a.z + b.z + c.z) / 3), 0};
        // Against the normal: a right triangle with legs of 64 in the xy plane has n.z = 4096 and
        // starts at -96 along z.
        f.velocity = {int16_t(-n.x * 96 >> 12), int16_t(-n.y * 96 >> 12), int16_t(-n.z * 96 >> 12),
                      0};
        f.angles = {};
        f.spin = {spin[0], spin[1], spin[2], 0};
    }
    return first + model.count;
}
