/*
 * Puts a flash and a half-sphere shell in front of each target, then breaks the shell up face by
 * face, with the hit queued at the shell's frame 22. Starting the effect loads the models and
 * spaces the targets out in time; each target gets a flash task, a shield task and a slot of
 * fragments. On each frame the shield builds one matrix and passes it with its slot to
 * draw_shatter, which moves and draws the faces. The mesh is computed on first use and shared by
 * all shells, so whatever differs between shells must live in the slots.
 */
#include "effects/magic/nolvert.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/mesh.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *nolvert_handle;
int32_t nolvert_slot;
rock_fragment nolvert_fragments[NOLVERT_SLOTS][NOLVERT_FACES];
// Indexed by a face's age; 4096 is wholly the far colour, black here. A face shows full colour at
// ages 2 to 9 and is black at 18. Age is raised before the lookup, so draw_shatter uses entry 0
// only for a face that comes due during a pause.
const int16_t NOLVERT_FADE[19] = {2048, 1024, 0,    0,    0,    0,    0,    0,    0,   0,
                                  512,  512,  1024, 1536, 2048, 2560, 3072, 3584, 4096};

namespace {

constexpr int32_t NOLVERT_SOUND = 127;
constexpr int32_t HIT_FRAME = 22, SHIELD_LAST = 30, FLASH_LAST = 3, LAST_AGE = 18;
constexpr int32_t RADIUS = 500;

struct part_data {
    psx_svector position;                     // words 2-5
    int16_t facing, push, scale, actor, slot; // 6-10
};

void *nolvert_cursor;

// ---- the shell

constexpr size_t SHELL_BYTES = 4 + 8 * NOLVERT_VERTICES + 4 + 4 + 4 + NOLVERT_FACES * 20 + 4;
uint8_t shell_bytes[SHELL_BYTES];
mesh_blob shell;
int32_t shell_built;

struct point {
    double x, y, z;
};

// The length must not be 0. Midpoints of the shell's edges satisfy that, since no edge joins two
// opposite points of the sphere.
point pushed_out(point p) {
    const double l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return {p.x * RADIUS / l, p.y * RADIUS / l, p.z * RADIUS / l};
}

// Paler toward the rim, bluest at the pole.
uint32_t shell_colour(const psx_svector &v, uint8_t code) {
    // t is 1 at the pole and 0 at the rim. Halfway, at z -250, red and green come to 111.5,
    // rounded to 112, and blue to 229.5, rounded to 230.
    const double t = -v.z / double(RADIUS);
    const uint32_t rg = uint32_t(std::lround(0xa5 - t * (0xa5 - 0x3a)));
    const uint32_t b = uint32_t(std::lround(0xff - t * (0xff - 0xcc)));
    return rg | rg << 8 | b << 16 | uint32_t(code) << 24;
}

void build_shell(void) {
    // The half of an octahedron with z <= 0, each face split in four twice, every new
    // vertex pushed out to the radius.
    std::vector<point> vertices = {
        {0, 0, -RADIUS}, {RADIUS, 0, 0}, {0, RADIUS, 0}, {-RADIUS, 0, 0}, {0, -RADIUS, 0}};
    struct face {
        int32_t a, b, c;
    };
    std::vector<face> faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}};
    auto midpoint = [&](int32_t a, int32_t b) {
        const point m = pushed_out({(vertices[size_t(a)].x + vertices[size_t(b)].x) / 2,
                                    (vertices[size_t(a)].y + vertices[size_t(b)].y) / 2,
                                    (vertices[size_t(a)].z + vertices[size_t(b)].z) / 2});
        // Neighbouring faces share an edge and ask for the same midpoint. Finding the existing
        // vertex keeps the total at 41; duplicates would write past the end of shell_bytes, which
        // has a fixed size.
        for (size_t i = 0; i < vertices.size(); i++)
            if (std::fabs(vertices[i].x - m.x) < 0.01 && std::fabs(vertices[i].y - m.y) < 0.01 &&
                std::fabs(vertices[i].z - m.z) < 0.01)
                return int32_t(i);
        vertices.push_back(m);
        return int32_t(vertices.size() - 1);
    };
    // Two rounds take the 4 faces to 16 and then 64, and the 5 vertices to 13 and then 41. Another
    // round would need larger vertex and face counts for the buffer and the fragment slots.
    for (int32_t level = 0; level < 2; level++) {
        std::vector<face> split;
        for (const face &f : faces) {
            const int32_t ab = midpoint(f.a, f.b), bc = midpoint(f.b, f.c), ca = midpoint(f.c, f.a);
            split.push_back({f.a, ab, ca});
            split.push_back({ab, f.b, bc});
            split.push_back({ca, bc, f.c});
            split.push_back({ab, bc, ca});
        }
        faces = split;
    }
    std::vector<psx_svector> v;
    for (const point &p : vertices)
        v.push_back(
            {int16_t(std::lround(p.x)), int16_t(std::lround(p.y)), int16_t(std::lround(p.z)), 0});
    rock_mesh_writer w = {shell_bytes};
    w.u32(uint32_t(8 * v.size()));
    for (const psx_svector &x : v)
        w.u16(uint16_t(x.x)), w.u16(uint16_t(x.y)), w.u16(uint16_t(x.z)), w.u16(0);
    // Two empty sections come first so that the triangles land in section 2, where build_fragments
    // and draw_shatter look for them.
    w.u32(0);
    w.u32(0);
    w.u32(uint32_t(faces.size()));
    for (const face &f : faces) {
        // Corners are stored as byte offsets, 8 to a vertex; mesh_vertex divides by 8 again.
        w.u16(uint32_t(8 * f.a)), w.u16(uint32_t(8 * f.b)), w.u16(uint32_t(8 * f.c)), w.u16(0);
        // Only the first colour carries the primitive code in its top byte. With three colours
        // each face takes 20 bytes, the stride used by draw_shatter.
        w.u32(shell_colour(v[size_t(f.a)], 0x30));
        w.u32(shell_colour(v[size_t(f.b)], 0));
        w.u32(shell_colour(v[size_t(f.c)], 0));
    }
    w.u32(0);
}

// Front faces (near z -500) start at once, the rim's ten frames later.
void build_fragments(rock_fragment *slot) {
    const int32_t n = rock_centroids(nolvert_mesh(), 2, nullptr, slot, NOLVERT_FACES);
    for (int32_t i = 0; i < n; i++) {
        rock_fragment &f = slot[i];
        // h runs from 10 for a centroid at z -500 down to 0 near the rim, where z is squared and
        // divided by 25000.
        const int32_t h = f.cz * f.cz / 25000;
        f.delay = int16_t(10 - h);
        const int32_t r = host_rand();
        rock_spins(&f, r, 12);
        // Front faces fly fastest: h 10 gives 144 to 198 a frame, h 0 gives 64 to 88.
        f.speed = int16_t((h + 8) * ((r & 3) + 8));
    }
}

psx_svector mesh_vertex(const mesh_blob *m, const uint8_t *rec, int32_t k) {
    psx_svector v;
    mesh_get_vertex(m, le16(rec + 2 * k) / 8, &v);
    return v;
}

// Each started face flies back along z from its place, turning, and darkens by its age.
void *draw_shatter(const psx_matrix *shield, rock_fragment *slot, int32_t elapsed) {
    const mesh_blob *m = nolvert_mesh();
    const mesh_section &sec = m->sections[2];
    const int32_t paused = fx_paused();
    const psx_vector unit = {4096, 4096, 4096};
    for (int32_t i = 0; i < sec.count && i < NOLVERT_FACES; i++) {
        rock_fragment &f = slot[i];
        // A face is drawn only once elapsed is greater than its delay. With the longest delay, 10,
        // it starts at frame 11 and reaches age 18 at frame 28, before the shield task ends.
        if (f.age >= LAST_AGE || f.delay >= elapsed) continue;
        const uint8_t *rec = sec.records + 20 * i;
        psx_svector v[3];
        for (int32_t k = 0; k < 3; k++) {
            v[k] = mesh_vertex(m, rec, k);
            // Corners are taken relative to the face's centroid, so it turns about its own middle.
            // The translation below puts it back in the shell, moved along z by fall.
            v[k].x = int16_t(v[k].x - f.cx);
            v[k].y = int16_t(v[k].y - f.cy);
            v[k].z = int16_t(v[k].z - f.cz);
            v[k].pad = 0;
        }
        psx_matrix r = {};
        r.t[0] = f.cx, r.t[1] = f.cy, r.t[2] = f.cz + f.fall;
        if (!paused) {
            f.angle_x = int16_t(f.angle_x + f.spin_x);
            f.angle_z = int16_t(f.angle_z + f.spin_z);
            f.fall = int16_t(f.fall + f.speed);
            f.age++;
        }
        rock_fragment_matrix(&f, &r, &unit);
        psx_comp_matrix(shield, &r, &r);
        psx_set_rot_matrix(&r);
        psx_set_trans_matrix(&r);
        psx_update_transform();
        int32_t screen = 0, flag = 0;
        psx_rot_trans_pers3(&v[0], &v[1], &v[2], &screen, &flag);
        uint8_t *p = psx_get_prim_buffer();
        std::memset(p, 0, 28);
        put_le32(p, 6u << 24);
        const int32_t age = f.age < LAST_AGE ? f.age : LAST_AGE;
        psx_depth_cue3(rec + 8, rec + 12, rec + 16, NOLVERT_FADE[age], p + 4, p + 12, p + 20);
        // The code byte goes in after the colours, because the first colour shares its word. 0x32
        // is the half-transparent form of the shaded triangle.
        p[7] = 0x32;
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    }
    return psx_get_prim_buffer();
}

// The point push units in front of the actor along its facing.
psx_svector in_front(const part_data &d) {
    psx_matrix m = {};
    const psx_svector turn = {0, d.facing, 0, 0};
    psx_rot_matrix(&turn, &m);
    const psx_svector ahead = {0, 0, int16_t(-d.push), 0};
    psx_svector out;
    psx_apply_matrix_sv(&m, &ahead, &out);
    return {int16_t(d.position.x + out.x), int16_t(d.position.y + out.y),
            int16_t(d.position.z + out.z), 0};
}

void fx_nolvert_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const part_data &d = slot_data<part_data>(s);
    const int32_t f = s.word1;
    const psx_svector at = in_front(d);
    // The flash shows at half size on frames 0 and 3 and at full size on 1 and 2.
    effect_matrix_at(&at, f == 1 || f == 2 ? d.scale : d.scale / 2, 0);
    effect_model_draw model = {};
    model.model = render_object_get_model(0, nolvert_handle);
    model.mirror = 0x88;
    nolvert_cursor = draw_effect_model(&model, nullptr, 12, nolvert_cursor);
    if (fx_paused()) return;
    if (f == 1) screen_flash_in(1);
    if (f == 2) screen_flash_out(1);
    fx_draw_advance(s, FLASH_LAST + 1);
}

void fx_nolvert_shield(int32_t) {
    task_slot &s = fx_running_slot();
    const part_data &d = slot_data<part_data>(s);
    psx_set_far_color(0, 0, 0);
    psx_matrix m = {};
    const psx_svector turn = {0, d.facing, 0, 0};
    psx_rot_matrix(&turn, &m);
    const psx_svector at = in_front(d);
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    psx_comp_matrix(fx_camera(), &m, &m);
    const psx_vector k = {d.scale, d.scale, d.scale};
    // Scaling comes last and touches only the rotation part, so the shell grows about its own
    // centre and does not move.
    psx_scale_matrix(&m, &k);
    nolvert_cursor = draw_shatter(&m, nolvert_fragments[d.slot], s.word1);
    if (fx_paused()) return;
    if (s.word1 == HIT_FRAME) queue_hit_event(d.actor);
    fx_draw_advance(s, SHIELD_LAST + 1);
}

void nolvert_target(int16_t actor, int16_t) {
    psx_svector at = {};
    actor_joint_position(actor, fx_world.actor_joint(actor, 0), &at);
    at.pad = 0;
    int32_t size = fx_world.actor_size(actor) + 224;
    size = size < 1900 ? size : 1900;
    // The scale stops growing at size 1266 and the distance at 1900. An actor size of 800 gives
    // 1024, a flash scale of 11184 and a shell scale of 8388. Dividing by 500, the mesh radius,
    // makes the shell's radius equal to the size.
    const int32_t t = (size < 1266 ? size : 1266) * 4096;
    const int16_t facing = fx_actor_of(actor) ? fx_actor_of(actor)->facing : 0;
    if (part_data *f = fx_add<part_data>(fx_nolvert_flash)) {
        *f = {at, facing, int16_t(size + 250), int16_t(t / 375), actor, 0};
    }
    // Each target's shell keeps its own fragments; a second cast while one runs reuses the
    // slots from the first.
    const int16_t slot = int16_t(nolvert_slot % NOLVERT_SLOTS);
    nolvert_slot++;
    if (part_data *h = fx_add<part_data>(fx_nolvert_shield)) {
        *h = {at, facing, int16_t(size), int16_t(t / 500), actor, slot};
    }
    // The slot has to be filled before the shield task first runs, as its first frame already
    // reads the delays and ages.
    build_fragments(nolvert_fragments[slot]);
    play_effect_sound(32, pan_of_point(&at), NOLVERT_SOUND);
}

void begin_fx_nolvert(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    for_each_target_timed(targets, int16_t(actor), 3, nolvert_target);
    nolvert_slot = 0;
}

} // namespace

const mesh_blob *nolvert_mesh(void) {
    if (!shell_built) {
        build_shell();
        // The result of the open is kept as the flag, so a failed open is tried again on the next
        // call.
        shell_built = mesh_blob_open(shell_bytes, sizeof shell_bytes, "NOLVERT SHELL", &shell);
    }
    return &shell;
}

void load_fx_nolvert(void) {
    fx_load_module(&nolvert_handle, "magic/nolvert");
}

int32_t start_fx_nolvert(uint16_t targets, int32_t actor) {
    load_fx_nolvert();
    // One shell a target: without a target nothing starts.
    if (!fx_has_targets(targets)) return 0;
    begin_fx_nolvert(targets, actor);
    return 0;
}
