// The solar-system attack's planets that shatter into their triangles, nearest the impact
// first, and the models whose vertices are morphed between stored shapes. The three
// meshes (spheres of the sizes the planets' models have) and the morph tables (the gas
// giant's two shapes, the sun's eight key shapes) are carried tables made by hmdata fxmesh.
#include <algorithm>
#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/enemy/s_nova.h"
#include "effects/enemy/s_nova_scene.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/frame/poly_parts.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "graphics/vertex_op.h"
#include "host/host_device.h"
#include "polygon/rsd.h"

namespace {

// Breaks planets into loose triangles and reshapes two models in place. start_face_order picks a
// mesh and adds a task that ranks its faces by distance, 64 a run. The planet's shatter task draws
// the whole model up to its break frame, then releases the faces in that ranking and draws each as
// its own tumbling triangle. Ranking and flight share the selected face set and the current face
// count, so a planet needs the same set selected from its ordering to its last frame. The morphs
// stand apart: they store a blend, then walk a model's vertices and write positions mixed from the
// shape tables.
constexpr int32_t MAX_FACES = 512;
constexpr int32_t GIANT_POINTS = 1080, SUN_POINTS = 624, SUN_KEYS = 8;
constexpr int32_t ROW_PLUTO = 1, ROW_JUPITER = 9, ROW_SUN = 18, ROW_MERCURY = 28, ROW_VENUS = 29;

// ---- the meshes

#include "effects/enemy/s_nova_meshes.inc"
// shape_point has no range check; these sizes keep the last point of the last shape inside its
// table.
static_assert(sizeof S_NOVA_GIANT_SHAPES == 2 * GIANT_POINTS * 8);
static_assert(sizeof S_NOVA_SUN_KEYS == SUN_KEYS * SUN_POINTS * 8);

// Mesh 1 (258 vertices, 512 faces) and meshes 2 and 3 (162, 320), which share one table;
// any other number is a mesh of no faces.
const prim_model_view &mesh(int32_t n) {
    static prim_model_view views[4];
    static bool parsed[4];
    const int32_t k = n >= 1 && n <= 3 ? n : 0;
    // A failed parse leaves an empty view and still counts as parsed, so it is not tried again and
    // the mesh has no faces from then on.
    if (k && !parsed[k]) {
        const bool dwarf = k == 1;
        if (!prim_model_parse(dwarf ? S_NOVA_DWARF_SPHERE : S_NOVA_INNER_SPHERE,
                              dwarf ? sizeof S_NOVA_DWARF_SPHERE : sizeof S_NOVA_INNER_SPHERE,
                              &views[k]))
            views[k] = {};
        parsed[k] = true;
    }
    return views[k];
}

// Point i of a vertex block or shape table, 8 bytes a point.
psx_svector shape_point(const uint8_t *shape, int32_t i) {
    const uint8_t *p = shape + 8 * i;
    return {int16_t(le16(p)), int16_t(le16(p + 2)), int16_t(le16(p + 4)), 0};
}

psx_svector vertex(const prim_model_view &v, int32_t offset) {
    // The offset is in bytes. One outside the block, or one of 32768 and up that the callers'
    // int16_t cast made negative, gives the origin.
    if (offset < 0 || size_t(offset) + 8 > v.vertex_bytes) return {};
    return shape_point(v.vertices + offset, 0);
}

// A record is 16 bytes: three vertex offsets at 0, 2 and 4, the first corner's texture position at
// 8, the palette word at 10, the other two corners' at 12 and 14. Callers must keep i below the
// mesh's face count.
const uint8_t *face_record(const prim_model_view &v, int32_t i) {
    return v.triangles + 16 * i;
}

psx_svector centroid(const prim_model_view &v, int32_t i) {
    const uint8_t *f = face_record(v, i);
    psx_svector g{};
    const psx_svector a = vertex(v, int16_t(le16(f))), b = vertex(v, int16_t(le16(f + 2))),
                      c = vertex(v, int16_t(le16(f + 4)));
    // Dividing before adding can land up to two units off the true mean. A face at rest is not
    // moved by this, since drawing subtracts and adds back the same value.
    g.x = int16_t(a.x / 3 + b.x / 3 + c.x / 3);
    g.y = int16_t(a.y / 3 + b.y / 3 + c.y / 3);
    g.z = int16_t(a.z / 3 + b.z / 3 + c.z / 3);
    return g;
}

// ---- the face buffers: two sets, one in use

struct face_set {
    int16_t order[MAX_FACES];
    // 0 is a face still in place; a positive age grows each frame after release and sets the
    // tumble. During the ordering, 1 marks a face already ranked.
    int16_t age[MAX_FACES];
    psx_svector displacement[MAX_FACES];
    psx_svector velocity[MAX_FACES];
};
face_set face_sets[2];
face_set *faces = &face_sets[0];
int32_t current_mesh = 1;
int32_t current_faces;

} // namespace

int32_t s_nova_mesh_faces(int32_t n) {
    // The cap matches the arrays of face_set, which are indexed by face.
    return std::min<int32_t>(mesh(n).textured, MAX_FACES);
}

const int16_t *s_nova_face_order(int32_t *count) {
    *count = current_faces;
    return faces->order;
}

namespace {

void set_face_velocities(int32_t n, int32_t divisor) {
    current_mesh = n;
    current_faces = s_nova_mesh_faces(n);
    const prim_model_view &v = mesh(n);
    for (int32_t i = 0; i < current_faces; i++) {
        // The first corner, measured from the mesh's origin, gives the direction, so faces fly
        // outward: a corner at x 200 with divisor 2 starts at 100 a frame.
        const psx_svector a = vertex(v, int16_t(le16(face_record(v, i))));
        faces->velocity[i] = {int16_t(a.x / divisor), int16_t(a.y / divisor),
                              int16_t(a.z / divisor), 0};
    }
}

void advance_faces(void) {
    for (int32_t i = 0; i < current_faces; i++) {
        if (faces->age[i] <= 0) continue;
        psx_svector &d = faces->displacement[i], &v = faces->velocity[i];
        d.x = int16_t(d.x + v.x), d.y = int16_t(d.y + v.y), d.z = int16_t(d.z + v.z);
        // A tenth is lost each frame: 100, 90, 81, 73. The division truncates, so a speed of 9 or
        // less no longer shrinks and the face keeps drifting.
        v.x = int16_t(v.x - v.x / 10), v.y = int16_t(v.y - v.y / 10);
        v.z = int16_t(v.z - v.z / 10);
        faces->age[i]++;
    }
}

void draw_shatter_mesh(int32_t n, const psx_matrix &object) {
    const prim_model_view &v = mesh(n);
    const int32_t count = std::min(s_nova_mesh_faces(n), current_faces);
    // Keeps the texture page's position and colour depth and replaces its blend bits with mode 1.
    const uint16_t page = uint16_t((v.page & 0x19f) | 0x20);
    for (int32_t i = 0; i < count; i++) {
        const uint8_t *f = face_record(v, i);
        const int32_t age = faces->age[i];
        const psx_svector g = centroid(v, i);
        // With 4096 to a full turn, a face turns once about x in 16 frames and once about y in 32.
        const psx_svector turn = {int16_t(age * 256), int16_t(age * 128), 0, 0};
        psx_matrix face{}, m{};
        psx_rot_matrix(&turn, &face);
        face.t[0] = g.x + faces->displacement[i].x;
        face.t[1] = g.y + faces->displacement[i].y;
        face.t[2] = g.z + faces->displacement[i].z;
        psx_comp_matrix(&object, &face, &m);
        psx_set_rot_matrix(&m);
        psx_set_trans_matrix(&m);
        psx_update_transform();
        psx_svector c[3];
        for (int32_t k = 0; k < 3; k++) {
            c[k] = vertex(v, int16_t(le16(f + 2 * k)));
            // Corners are taken relative to the centroid so that the face spins about its own
            // middle; the matrix translation puts the centroid back.
            c[k].x = int16_t(c[k].x - g.x), c[k].y = int16_t(c[k].y - g.y);
            c[k].z = int16_t(c[k].z - g.z), c[k].pad = 0;
        }
        psx_gte_set_vertices3(&c[0], &c[1], &c[2]);
        psx_gte_project_vertices3();
        uint8_t *p = psx_get_prim_buffer();
        std::memset(p, 0, 32);
        put_le32(p, 7u << 24);
        // 128 is neutral shading, which leaves the texture at its own brightness.
        p[4] = p[5] = p[6] = 128;
        p[7] = 0x24;
        p[12] = f[8], p[13] = f[9];
        put_le16(p + 14, le16(f + 10));
        p[20] = f[12], p[21] = f[13];
        put_le16(p + 22, page);
        p[28] = f[14], p[29] = f[15];
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    }
}

// ---- the tasks

struct shatter_form {
    // Frames are counted by the task's word1: breaks is the last frame of the whole model, and
    // per_frame faces are released on each frame from breaks to last_active. A scale of 4096 is
    // full size.
    int32_t row, scale, turn_y, mesh, texture_row, breaks, per_frame, last_active, life;
};
const shatter_form PLUTO = {ROW_PLUTO, 8192, 0, 1, 39, 50, MAX_FACES, 50, 83};
const shatter_form MERCURY = {ROW_MERCURY, 1024, 3072, 2, 41, 30, 20, 45, 90};
const shatter_form VENUS = {ROW_VENUS, 1024, 2048, 3, 43, 30, 20, 45, 90};

effect_model_draw planet_draw = {nullptr, 0, 0, 0, 0, 0};

void shatter_task(const shatter_form &form) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = slot_data<s_nova_piece>(s);
    const int32_t c = s.word1;
    const psx_svector turn = {0, int16_t(form.turn_y), 0, 0};
    psx_matrix m{}, work{};
    psx_rot_matrix_yxz(&turn, &m);
    const psx_vector scale = {form.scale, form.scale, form.scale};
    psx_scale_matrix(&m, &scale);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    fx_local_current(&m, &work);
    // The break frame itself still shows the whole model; the triangles first appear a frame
    // later, when the first batch has already moved one step.
    if (c <= form.breaks) {
        planet_draw.model = render_object_get_model(form.row, s_nova_handle);
        effect_cursor_cell = static_cast<uint8_t *>(
            draw_effect_model(&planet_draw, nullptr, 12, effect_cursor_cell));
    } else {
        psx_bind_texture(9, 4, render_object_get_batch(form.texture_row, s_nova_handle));
        draw_shatter_mesh(form.mesh, work);
    }
    // A paused frame is drawn but changes no face.
    if (fx_paused()) return;
    // Velocities must be set before the first batch is released, because advance_faces below moves
    // that batch in the same frame.
    if (c == form.breaks) set_face_velocities(form.mesh, 2);
    if (c >= form.breaks && c <= form.last_active) {
        int32_t n = 0;
        const int16_t *order = s_nova_face_order(&n);
        // Mercury releases ranks 0-19 at frame 30 and 300-319 at frame 45, which covers its 320
        // faces; Pluto releases all 512 at frame 50.
        const int32_t first = (c - form.breaks) * form.per_frame;
        for (int32_t k = first; k < std::min(first + form.per_frame, n); k++)
            faces->age[order[k]] = 1;
    }
    if (c >= form.breaks) advance_faces();
    fx_draw_advance(s, form.life);
}

// The nearest face to the point among those not yet taken (the lowest index on a tie).
int16_t nearest_face(const psx_svector &p) {
    // Centroids are compared untransformed, so the point must be in the mesh's own units, before
    // the planet's scale, turn and position. Returns -1 when every face is taken.
    const prim_model_view &v = mesh(current_mesh);
    int16_t best = -1;
    uint32_t best_d = 0;
    for (int32_t i = 0; i < current_faces; i++) {
        if (faces->age[i] != 0) continue;
        const psx_svector g = centroid(v, i);
        const int32_t dx = g.x - p.x, dy = g.y - p.y, dz = g.z - p.z;
        const uint32_t q = uint32_t(dx * dx) + uint32_t(dy * dy) + uint32_t(dz * dz);
        if (best < 0 || q < best_d) best = int16_t(i), best_d = q;
    }
    return best;
}

} // namespace

void fx_s_nova_face_order(int32_t) {
    // The ordering runs while the battle is paused too: it must be done by the break.
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = slot_data<s_nova_piece>(s);
    const int32_t k = s.word1++;
    if (k == 0) {
        // The first run only clears, since the set may still hold an earlier planet's flight.
        for (int32_t i = 0; i < current_faces; i++) {
            faces->age[i] = 0;
            faces->velocity[i] = faces->displacement[i] = {};
        }
        return;
    }
    const int32_t last = std::min(k * 64, current_faces);
    // Run 1 fills ranks 0-63, run 2 ranks 64-127; 320 faces finish on run 5 and 512 on run 8.
    for (int32_t e = (k - 1) * 64; e < last; e++) {
        const int16_t i = nearest_face(d.position);
        // The shatter task uses each entry as an index unchecked, so -1 is never stored.
        faces->order[e] = i < 0 ? 0 : i;
        if (i >= 0) faces->age[i] = 1;
    }
    if (last >= current_faces) {
        // The marks must go before the break, or advance_faces would take every ranked face as
        // already released.
        for (int32_t i = 0; i < current_faces; i++)
            faces->age[i] = 0;
        fx_end(s);
    }
}

void start_face_order(int32_t n, psx_svector point) {
    current_mesh = n;
    current_faces = s_nova_mesh_faces(n);
    s_nova_add(fx_s_nova_face_order, point);
}

void s_nova_select_faces(int32_t set) {
    // Any value but 2 selects the first set; nothing is cleared or copied.
    faces = &face_sets[set == 2 ? 1 : 0];
}

void fx_s_nova_pluto_shatter(int32_t) {
    shatter_task(PLUTO);
}
void fx_s_nova_mercury_shatter(int32_t) {
    shatter_task(MERCURY);
}
void fx_s_nova_venus_shatter(int32_t) {
    shatter_task(VENUS);
}

// ---- the morphs

namespace {

const uint8_t *giant(int32_t t) {
    return S_NOVA_GIANT_SHAPES + (t & 1) * GIANT_POINTS * 8;
}

const uint8_t *sun_key(int32_t k) {
    return S_NOVA_SUN_KEYS + std::clamp(k, 0, SUN_KEYS - 1) * SUN_POINTS * 8;
}

// The vertex callbacks take no blend argument, so these carry it and must be set before the walk.
int32_t giant_blend;
int32_t sun_step, sun_blend;

void giant_vertex(int32_t i, polygon_vector *, host_d3d_lvertex *out) {
    const psx_svector a = shape_point(giant(0), i), b = shape_point(giant(1), i);
    // The product is formed before the shift: from 100 to 300 at blend 64 gives 100 + 50 = 150,
    // and 256 gives the second shape exactly. Mixing from the tables, not the model's current
    // vertices, keeps repeated morphs from adding up errors.
    out->x = float(a.x + (giant_blend * (b.x - a.x) >> 8));
    out->y = float(a.y + (giant_blend * (b.y - a.y) >> 8));
    out->z = float(a.z + (giant_blend * (b.z - a.z) >> 8));
}

void sun_vertex(int32_t i, polygon_vector *, host_d3d_lvertex *out) {
    const psx_svector a = shape_point(sun_key(sun_step), i),
                      b = shape_point(sun_key(sun_step + 1), i);
    // From 90 to 150 at blend 2 gives 90 + 120 / 3 = 130.
    out->x = float(a.x + sun_blend * (b.x - a.x) / 3);
    out->y = float(a.y + sun_blend * (b.y - a.y) / 3);
    out->z = float(a.z + sun_blend * (b.z - a.z) / 3);
}

} // namespace

// The walks touch only the vertices the tables cover: the models are outside data.
void s_nova_morph_giant(int32_t blend) {
    giant_blend = std::clamp(blend, 0, 256);
    if (rsd_resource *m = render_object_get_model(ROW_JUPITER, s_nova_handle))
        render_group_for_each_vertex_src_within(giant_vertex, GIANT_POINTS, m->group);
}

void s_nova_morph_sun(int32_t step, int32_t blend) {
    // The step stops at 6 so that step + 1 is still a key; the furthest pose is two thirds of the
    // way from key 6 to key 7.
    sun_step = std::clamp(step, 0, SUN_KEYS - 2);
    sun_blend = std::clamp(blend, 0, 2);
    if (rsd_resource *m = render_object_get_model(ROW_SUN, s_nova_handle))
        render_group_for_each_vertex_src_within(sun_vertex, SUN_POINTS, m->group);
}

int32_t s_nova_giant_blend(void) {
    return giant_blend;
}
