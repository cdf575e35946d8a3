// The timeline tints the stage, launches the four flares at 25 and strikes every target
// at 62; each flare waits its delay, flies six frames, hovers fourteen, swells from its
// frame 20 and ends at its frame 42.
#include "effects/limit/fendra.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_prims.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs the effect as a chain of tasks that pass state through the globals below. The begin step
// records the targets and actor and adds a setup task, which measures the targets once and adds
// the main task. The main task's run counter drives the stage fade, the launch and the strike. The
// launch fills four independent flare tasks, each with its own frame counter, sharing the tilt
// table, the sound latch and one sphere mesh built on first use. When the setup or main task
// cannot be added, the targets are struck at once, so the strike is not lost.
render_object *fendra_handle;

namespace {

constexpr int32_t ROW_TEXTURE = 0;
constexpr int32_t FLARES = 4, FLARE_LAST = 42, SWELL = 20;
constexpr int16_t RUN_LAUNCH = 25, RUN_HIT = 62, RUN_END = 74;
constexpr int32_t RADIUS = 809;
constexpr uint16_t PAGE_WORD = 0x00ac, PALETTE_WORD = 16368;

// Its length is 4096, so a turned copy multiplied by a distance and shifted right by 12 gives an
// offset of that distance.
const psx_vector reference_axis = {0, 0, -4096};

uint16_t fendra_targets;
int32_t fendra_actor;
psx_svector fendra_origin;
struct tilt {
    int16_t x, pad, z, pad2;
};
// Each flare's fixed lean, found through its index. It is kept outside flare_data because that
// record already fills its 28 bytes.
tilt fendra_tilts[16];
int32_t fendra_flare_count;
int32_t fendra_sound_played;

// The record starts at word 2 of the task slot, after the run counter in word1; the padding keeps
// the later fields at their word positions.
struct main_data {
    psx_svector centre; // y -896
    int16_t pad[4];
    int16_t radius, spread; // words 12, 13
};
// The launch fills this once and the flare task then changes it in place. A new field would break
// the size assertion below, since the fourteen 16-bit values take exactly 28 bytes.
struct flare_data {
    int16_t x, y, z;
    int16_t bob;         // word 5
    int16_t velocity[3]; // words 6-8
    int16_t delay;       // word 9
    int16_t turn, speed; // words 10, 11
    int16_t scale, growth;
    int16_t waited; // word 14
    int16_t index;  // word 15
};
static_assert(sizeof(flare_data) <= 28);

// ---- the sphere: an icosahedron split twice, pushed out to the radius

std::vector<uint8_t> sphere_bytes(void) {
    // With the golden ratio as the long coordinate, the twelve corners are equally far from the
    // centre and the twenty faces are equilateral.
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<std::array<double, 3>> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                            {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                            {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<int, 3>> f = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (auto &p : v) {
        const double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        for (double &c : p)
            c /= l;
    }
    for (int split = 0; split < 2; split++) {
        // Neighbouring faces share an edge, so its midpoint is remembered under the ordered pair
        // of ends. Without this, each shared edge would add its midpoint twice and the vertex
        // count would pass 162.
        std::map<std::pair<int, int>, int> middle;
        auto mid = [&](int a, int b) {
            const std::pair<int, int> key = std::minmax(a, b);
            auto it = middle.find(key);
            if (it != middle.end()) return it->second;
            std::array<double, 3> m;
            for (int i = 0; i < 3; i++)
                m[i] = (v[size_t(a)][i] + v[size_t(b)][i]) / 2;
            const double l = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            // Pushing each midpoint out to length 1 is what rounds the solid; otherwise the
            // smaller triangles would stay flat in the old faces.
            for (double &c : m)
                c /= l;
            v.push_back(m);
            return middle[key] = int(v.size() - 1);
        };
        std::vector<std::array<int, 3>> next;
        // Each face becomes three corner triangles and a middle one, all keeping the parent's
        // winding. Two passes take 20 faces to 80 and then 320, and 12 vertices to 42 and then
        // 162.
        for (const auto &x : f) {
            const int a = mid(x[0], x[1]), b = mid(x[1], x[2]), c = mid(x[2], x[0]);
            next.push_back({x[0], a, c});
            next.push_back({x[1], b, a});
            next.push_back({x[2], c, b});
            next.push_back({a, b, c});
        }
        f = next;
    }
    const int32_t vertex_bytes = int32_t(v.size()) * 8;
    // The blob holds a byte count, 8 bytes per vertex, a 4-byte section head, 16 bytes per
    // triangle and 12 zero bytes. With 162 vertices and 320 faces that is 4 + 1296 + 4 + 5120 + 12
    // = 6436 bytes.
    std::vector<uint8_t> out(size_t(4 + vertex_bytes + 4 + 16 * f.size() + 12), 0);
    uint8_t *p = out.data();
    put_le32(p, uint32_t(vertex_bytes));
    for (size_t i = 0; i < v.size(); i++)
        for (int k = 0; k < 3; k++)
            put_le16(p + 4 + 8 * i + 2 * size_t(k),
                     uint16_t(int16_t(std::lround(v[i][k] * RADIUS))));
    uint8_t *s = p + 4 + vertex_bytes;
    put_le16(s, uint16_t(f.size()));
    put_le16(s + 2, PAGE_WORD);
    // Maps longitude to u and the angle from the +y pole to v. The point (1, 0, 0) lies halfway in
    // both, and 26 + 100.5 rounded gives 127. The clamp keeps rounding error from handing acos a
    // value outside -1 to 1, which would give NaN.
    auto uv = [](const std::array<double, 3> &q, uint8_t *at) {
        const double u = (std::atan2(q[2], q[0]) + M_PI) / (2 * M_PI);
        const double w = std::acos(std::clamp(q[1], -1.0, 1.0)) / M_PI;
        at[0] = uint8_t(26 + std::lround(u * 201));
        at[1] = uint8_t(26 + std::lround(w * 201));
    };
    for (size_t i = 0; i < f.size(); i++) {
        std::array<int, 3> x = f[i];
        // Front faces wind clockwise on the console's screen (y down): seen from outside,
        // the right-handed normal of each face points into the sphere.
        const auto &a = v[size_t(x[0])], &b = v[size_t(x[1])], &c = v[size_t(x[2])];
        const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        if (n[0] * a[0] + n[1] * a[1] + n[2] * a[2] > 0) std::swap(x[1], x[2]);
        uint8_t *r = s + 4 + 16 * i;
        // Corners are stored as byte offsets into the 8-byte vertices, so vertex 161 becomes 1288;
        // the drawer divides by 8 to get the index back.
        for (int k = 0; k < 3; k++)
            put_le16(r + 2 * k, uint16_t(8 * x[size_t(k)]));
        put_le16(r + 6, 128);
        uv(v[size_t(x[0])], r + 8);
        put_le16(r + 10, PALETTE_WORD);
        uv(v[size_t(x[1])], r + 12);
        uv(v[size_t(x[2])], r + 14);
    }
    return out;
}

void *cursor(void *next) {
    effect_cursor_cell = static_cast<uint8_t *>(next);
    return next;
}

// While the flare waits out its delay it draws nothing and its frame stays at 0. After that each
// run draws first and moves afterwards, so a paused flare is still drawn but holds its place, spin
// and frame.
void fx_fendra_flare(int32_t) {
    task_slot &s = fx_running_slot();
    flare_data &d = slot_data<flare_data>(s);
    if (d.waited < d.delay) {
        if (!fx_paused()) d.waited++;
        return;
    }
    const int32_t f = s.word1;
    const tilt &t = fendra_tilts[d.index & 15];
    // The inner ball turns the other way at half the outer one's speed, starting a quarter turn
    // (1024 of 4096) away.
    const psx_svector outer_turn = {0, d.turn, 0, 0},
                      inner_turn = {0, int16_t(-(d.turn >> 1) - 1024), 0, 0},
                      tilt_turn = {t.x, 0, t.z, 0};
    psx_matrix r1{}, r2{}, r3{};
    psx_rot_matrix(&outer_turn, &r1);
    psx_rot_matrix(&inner_turn, &r2);
    psx_rot_matrix(&tilt_turn, &r3);
    // The tilt is multiplied in on the left of each spin, so the balls spin about a leaning axis
    // instead of wobbling about the vertical.
    psx_mul_matrix2(&r3, &r1);
    psx_mul_matrix2(&r3, &r2);
    const psx_vector outer = {d.scale, d.scale, d.scale};
    const int32_t inner_scale = d.scale / 3 * 2;
    const psx_vector inner = {inner_scale, inner_scale, inner_scale};
    psx_scale_matrix(&r1, &outer);
    psx_scale_matrix(&r2, &inner);
    for (psx_matrix *m : {&r1, &r2})
        m->t[0] = d.x, m->t[1] = d.y, m->t[2] = d.z;
    psx_bind_texture(9, 1, render_object_get_batch(ROW_TEXTURE, fendra_handle));
    psx_matrix work;
    for (int32_t layer = 0; layer < 2; layer++) {
        fx_local_current(layer ? &r2 : &r1, &work);
        psx_update_transform();
        const fendra_flare_draw record = fendra_flare_colours(f, layer);
        cursor(fendra_draw_flare(&record));
    }
    // Tested after drawing, so frame 42 is still shown; by then the colours have reached full
    // black and the flare does not vanish abruptly.
    if (f >= FLARE_LAST) return fx_end(s);
    if (fx_paused()) return;
    d.turn = int16_t(d.turn + d.speed);
    // Sideways speed loses a quarter each frame, while vertical speed stays constant.
    if (f <= 5) {
        d.x = int16_t(d.x + d.velocity[0]);
        d.y = int16_t(d.y + d.velocity[1]);
        d.z = int16_t(d.z + d.velocity[2]);
        d.velocity[0] = int16_t(d.velocity[0] - (d.velocity[0] >> 2));
        d.velocity[2] = int16_t(d.velocity[2] - (d.velocity[2] >> 2));
    } else if (f < SWELL) {
        // The sine peaks at 4096, so the bob moves a flare at most 80 units a frame (4096 * 5 >>
        // 8).
        d.y = int16_t(d.y + (psx_rsin(d.bob) * 5 >> 8));
        d.bob = int16_t(d.bob + host_rand() % 44 + 150);
    } else {
        // Growth loses a fifth each frame and starts at six times the scale, so the steps add up
        // to about thirty times the starting scale: a flare launched at 270 ends a little above
        // 8000.
        d.speed = int16_t(d.speed - (d.speed >> 3));
        d.scale = int16_t(std::min(32767, d.scale + d.growth));
        d.growth = int16_t(std::max(0, d.growth - d.growth / 5));
    }
    // All four flares pass this frame, at different times because of their delays; the latch lets
    // only the first one sound.
    if (f == SWELL && !fendra_sound_played) {
        play_effect_sound(32, pan_of_targets(fendra_targets), 373);
        fendra_sound_played = 1;
    }
    s.word1++;
}

// Picks a ring point, speed, spin and size for each flare. The random draws come before the slot
// is requested, so a flare that finds no slot is dropped without shifting the draws of the next.
void launch(const main_data &m) {
    const psx_svector j = fendra_origin;
    int32_t ring = host_rand() % 4096;
    for (int32_t k = 0; k < FLARES; k++) {
        // Steps of 512 to 1023 keep neighbours between an eighth and a quarter of a turn apart.
        // Three steps cover at most 3069 of 4096, so the last flare cannot meet the first.
        ring += host_rand() % 512 + 512;
        const psx_svector angles = {0, int16_t(ring & 0xfff), 0, 0};
        psx_matrix turn{};
        psx_rot_matrix(&angles, &turn);
        psx_vector v{};
        psx_apply_matrix_lv(&turn, &reference_axis, &v);
        const int32_t r = m.radius + host_rand() % 896;
        const int32_t px = m.centre.x + (r * v.x >> 12);
        // With the centre at -896 and a spread of 448, heights run from -1120 to -673. The spread
        // is a divisor here and must not be 0.
        const int32_t py = m.centre.y + host_rand() % m.spread - m.spread / 2;
        const int32_t pz = m.centre.z + (r * v.z >> 12);
        flare_data d{};
        d.x = j.x, d.y = j.y, d.z = j.z;
        d.bob = int16_t(host_rand() % 2 * 2048);
        // Sideways speed starts at a third of the distance because it decays: for 1800 the six
        // steps are 600, 450, 338, 254, 191 and 144, or 1977 in all. Height has no decay, so a
        // sixth per frame covers it.
        d.velocity[0] = int16_t((px - j.x) / 6 * 2);
        d.velocity[1] = int16_t((py - j.y) / 6);
        d.velocity[2] = int16_t((pz - j.z) / 6 * 2);
        // Adding k makes later flares tend to start later, with delays from 0 to 9 runs.
        d.delay = int16_t(host_rand() % 7 + k);
        d.turn = int16_t(host_rand() % 4096);
        d.speed = int16_t(host_rand() % 320 + 256);
        // Gives 270 to 374, where 4096 is full size; the lowest draw is 6656 * 3328 >> 12 = 5408,
        // divided by 20.
        d.scale = int16_t((6656 * (host_rand() % 1280 + 3328) >> 12) / 20);
        d.growth = int16_t(6 * d.scale);
        d.index = int16_t(fendra_flare_count & 15);
        const int16_t tx = int16_t(host_rand() % 4096);
        fendra_tilts[d.index] = {tx, 0, int16_t(host_rand() % 4096), 0};
        fendra_flare_count++;
        if (flare_data *slot = fx_add<flare_data>(fx_fendra_flare)) *slot = d;
    }
    play_effect_sound(32, pan_of_point(&j), 333);
}

void fx_fendra_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int32_t t = s.word1;
    // The joint is read in the launching run, so the flares leave from where the actor's pose has
    // it at that moment.
    if (t == RUN_LAUNCH) {
        fendra_origin = skill_joint(fendra_actor, 10);
        launch(d);
    }
    if (t < 8) stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    // The pieces join without a jump: the rise reaches 8 * 384 = 3072 at run 16, and the fall
    // starts at 3072 on run 66 and reaches 0 at run 74, the last one.
    stage_fade_level = int16_t(t < 8    ? 0
                               : t < 16 ? (t - 8) * 384
                               : t < 66 ? 3072
                                        : std::max(0, 3072 - (t - 66) * 384));
    if (t == RUN_HIT) limit_strike_all(fendra_targets);
    if (t >= RUN_END) {
        stage_fade_level = 0;
        return fx_end(s);
    }
    s.word1++;
}

// Ends its own slot first, so it runs once, then fixes the ring's centre for the whole effect,
// even if targets move later.
void fx_fendra_setup(int32_t) {
    fx_end(fx_running_slot());
    limit_hit_point(fendra_actor, &fendra_origin);
    psx_svector centre{};
    targets_centre(fendra_targets, &centre);
    centre.y = -896;
    if (main_data *d = fx_add<main_data>(fx_fendra_main)) {
        *d = {};
        d->centre = centre;
        d->radius = 1792;
        d->spread = 448;
    } else {
        limit_strike_all(fendra_targets);
    }
}

void begin_fx_fendra(uint16_t mask, int32_t actor) {
    fx_begin_draw_list();
    if (!fx_add_task(fx_fendra_setup)) limit_strike_all(mask);
    // The fallback uses the mask argument because fendra_targets is not set until the next line.
    // The setup task reads these globals, so they must be in place before its first run.
    fendra_targets = mask;
    fendra_actor = actor;
    fendra_flare_count = 0;
    fendra_sound_played = 0;
}

} // namespace

const mesh_blob *fendra_flare_mesh(void) {
    // The bytes are static and built before the mesh, so they outlive the mesh opened over them.
    static std::vector<uint8_t> bytes = sphere_bytes();
    static mesh_blob mesh = [] {
        mesh_blob m{};
        mesh_blob_open(bytes.data(), bytes.size(), "fendra flare", &m);
        return m;
    }();
    return &mesh;
}

// Before frame 20 both layers are plain grey 128 with no blending. From there a leads to the red
// tint and b, from frame 26, to black. On frame 31 a is 2046 and b 1280, so the outer layer's red
// goes from 128 to about 160 and then to about 110.
fendra_flare_draw fendra_flare_colours(int32_t f, int32_t layer) {
    fendra_flare_draw r = {fendra_flare_mesh(), {128, 128, 128}, {0, 0, 0}, 0, 0};
    if (f < SWELL) return r;
    const uint8_t a = layer ? 96 : 128;
    r.a_rgb[0] = r.a_rgb[1] = r.a_rgb[2] = a;
    if (layer) {
        r.b_rgb[0] = 80, r.b_rgb[1] = 40, r.b_rgb[2] = 40;
    } else {
        r.b_rgb[0] = 192, r.b_rgb[1] = 64, r.b_rgb[2] = 64;
    }
    // Reaches 22 * 186 = 4092 on frame 42, just under the full blend of 4096, while b reaches
    // exactly 4096.
    r.a = int16_t((f - SWELL) * 186);
    r.b = int16_t(f < 26 ? 0 : (f - 26) * 256);
    return r;
}

void *fendra_draw_flare(const fendra_flare_draw *record) {
    uint8_t *packet = psx_get_prim_buffer();
    const mesh_blob *mesh = record->mesh;
    if (!mesh || !mesh->vertices) return packet;
    const mesh_section &sec = mesh->sections[0];
    for (int32_t i = 0; i < sec.count; i++) {
        const uint8_t *rec = sec.records + 16 * i;
        psx_svector v[3];
        for (int32_t k = 0; k < 3; k++)
            mesh_get_vertex(mesh, int16_t(le16(rec + 2 * k)) / 8, &v[k]);
        psx_gte_set_vertices3(&v[0], &v[1], &v[2]);
        psx_gte_project_vertices3();
        int32_t flag = 0, depth = 0;
        psx_gte_store_flag(&flag);
        if (flag & 0x60000) continue;
        int32_t facing = 0;
        psx_gte_store_nclip(&facing); // every face counts as facing: both windings draw
        if (facing <= 0) continue;
        psx_gte_store_otz_avg(&depth);
        // Every triangle is built in the same 32 bytes, so old contents are cleared first, and
        // fx_draw_prim must be done with the packet when it returns.
        std::memset(packet, 0, 32);
        packet[3] = 7;
        psx_set_far_color(record->b_rgb[0], record->b_rgb[1], record->b_rgb[2]);
        uint8_t base[3], rgb[3];
        psx_depth_cue(record->a_rgb, record->a, base);
        // The second blend starts from the tinted colour, so the order matters: tint first, then
        // darken the result.
        if (record->b) {
            psx_set_far_color(0, 0, 0);
            psx_depth_cue(base, record->b, rgb);
        } else {
            std::memcpy(rgb, base, 3);
        }
        std::memcpy(packet + 4, rgb, 3);
        packet[7] = 0x26;
        std::memcpy(packet + 12, rec + 8, 4);
        std::memcpy(packet + 20, rec + 12, 2);
        put_le16(packet + 22, sec.word);
        std::memcpy(packet + 28, rec + 14, 2);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
    }
    return packet;
}

void load_fx_fendra(void) {
    fx_load_module(&fendra_handle, "limit2/fendra");
}

int32_t start_fx_fendra(uint16_t targets, int32_t actor) {
    load_fx_fendra();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_fendra(targets, actor);
    return 0;
}
