// The sample maps' backgrounds, rendered from their layout: every picture pixel is the
// ray of the map's own camera through that point, so the floor lies where the walkmesh
// projects, the walls stand where it ends and the models drawn through the same camera
// stand on the picture's floor.
//
// The gate (458): a courtyard behind low walls with the sky above them, a pillar where
// the walkmesh has its hole, a ramp up to a terrace in the east, two towers flanking the
// gateway opening in the north wall with a torch each, and before the cover spot an arch
// hung with a curtain that the player walks behind. The hall (459): a panelled room with
// a window onto the sky, two torches, and a rug before the way out.
//
// The pictures span the layout's limits (the build sizes the back layer from them), one
// picture pixel to a background position from (left, top). Every back tile can show any
// material: all palettes share the material ranges from index 16 on and differ only in
// entries 1-8. Palette 0 floor, 1 walls (entries 1-6 the sky of the lower plain), 2
// objects, 3 fire (entries 1-8 the flames' ramp, which the script rotates). Cover tiles:
// the arch and curtain, each tile's depth the nearest of its pixels; the torches' glow
// is additive cover tiles, the one blended range. The lower plain is clouds of the
// layout's plain size.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "bg_writer.h"
#include "sample.h"
#include "sample_layout.h"

namespace {

constexpr int FLOOR = 0, WALLS = 1, OBJECTS = 2, FIRE = 3;
// Material ranges shared by every palette.
constexpr int STONE = 16, TERRACE = 32, BRICK = 48, MASONRY = 64, CLOTH = 80, GROUT = 96,
              GROUND = 104, GLOW = 112, DARK = 120, PANEL = 128, SHADES = 16;
constexpr int FLAME_FIRST = 1, FLAME_COUNT = 8, SKY_FIRST = 1, SKY_COUNT = 6;

struct vec3 {
    double x, y, z;
};
vec3 operator-(vec3 a, vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
vec3 operator+(vec3 a, vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
vec3 operator*(vec3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double dot(vec3 a, vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
vec3 cross(vec3 a, vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The map's camera and its inverse: a picture point back to a world ray.
struct view {
    double r[9], inv[9], t[3], distance;
    vec3 eye;

    explicit view(const sample_camera &c) {
        for (int i = 0; i < 9; i++)
            r[i] = c.rotation[i] / 4096.0;
        for (int i = 0; i < 3; i++)
            t[i] = c.translation[i];
        distance = c.distance;
        const double det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                           r[2] * (r[3] * r[7] - r[4] * r[6]);
        inv[0] = (r[4] * r[8] - r[5] * r[7]) / det;
        inv[1] = (r[2] * r[7] - r[1] * r[8]) / det;
        inv[2] = (r[1] * r[5] - r[2] * r[4]) / det;
        inv[3] = (r[5] * r[6] - r[3] * r[8]) / det;
        inv[4] = (r[0] * r[8] - r[2] * r[6]) / det;
        inv[5] = (r[2] * r[3] - r[0] * r[5]) / det;
        inv[6] = (r[3] * r[7] - r[4] * r[6]) / det;
        inv[7] = (r[1] * r[6] - r[0] * r[7]) / det;
        inv[8] = (r[0] * r[4] - r[1] * r[3]) / det;
        eye = apply(inv, {-t[0], -t[1], -t[2]});
    }
    static vec3 apply(const double *m, vec3 v) {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                m[6] * v.x + m[7] * v.y + m[8] * v.z};
    }
    vec3 ray(double sx, double sy) const { return apply(inv, {sx, sy, distance}); }
    double camera_z(vec3 w) const { return r[6] * w.x + r[7] * w.y + r[8] * w.z + t[2]; }
    bool project(vec3 w, double *sx, double *sy) const {
        vec3 c = apply(r, w);
        c = c + vec3{t[0], t[1], t[2]};
        if (c.z <= 1) return false;
        *sx = c.x * distance / c.z;
        *sy = c.y * distance / c.z;
        return true;
    }
};

enum surface_kind { NOTHING, FLOOR_STONE, RAMP_STONE, WALL, PILLAR, TOWER, ARCH, CURTAIN };

struct face {
    vec3 a, b, c;
    surface_kind kind;
    vec3 along;  // the direction a wall's courses run
    vec3 facing; // the side an upright face is seen from; zero for floors
};

struct hit {
    double depth = 1e30; // camera z
    surface_kind kind = NOTHING;
    vec3 at{};
    vec3 normal{};
    vec3 along{};
};

struct torch {
    vec3 at;
};

struct scene {
    const sample_layout *layout;
    view camera;
    std::vector<face> faces;
    std::vector<torch> torches;
    int doorway_left = 0, doorway_right = 0, doorway_top = 0; // opening in the north wall
    vec3 window_low{}, window_high{};                         // opening in the hall's wall
    bool has_window = false;
    int rug_left = 0, rug_right = 0, rug_near = 0, rug_far = 0;
    double near_edge = 0; // the walkmesh's south edge
    explicit scene(const sample_layout &l) : layout(&l), camera(l.camera) {}

    void quad(vec3 a, vec3 b, vec3 c, vec3 d, surface_kind kind, vec3 facing) {
        vec3 along = b - a;
        faces.push_back({a, b, c, kind, along, facing});
        faces.push_back({a, c, d, kind, along, facing});
    }
    // An upright face from a to b (floor points) rising from their heights by `height`,
    // seen from the side on the right of a to b (x east, y north): a walkmesh edge's
    // inside, or the outside of a box's corners taken counter-clockwise.
    void upright(vec3 a, vec3 b, double height, surface_kind kind) {
        quad(a, b, b + vec3{0, 0, height}, a + vec3{0, 0, height}, kind,
             {b.y - a.y, -(b.x - a.x), 0});
    }
    // A box on the floor: its four sides and its top.
    void box(double x0, double y0, double x1, double y1, double z0, double z1, surface_kind kind) {
        const vec3 p[4] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}};
        for (int k = 0; k < 4; k++)
            upright(p[k], p[(k + 1) % 4], z1 - z0, kind);
        quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, kind, {0, 0, 1});
    }
};

// The painted floor, and walls along every edge that only one triangle has.
void add_walkmesh(scene &s, double wall_height, double pillar_height) {
    const std::vector<sample_triangle> &mesh = s.layout->floor;
    auto v3 = [](const sample_vertex &v) { return vec3{double(v.x), double(v.y), double(v.z)}; };
    auto same = [](const sample_vertex &a, const sample_vertex &b) {
        return a.x == b.x && a.y == b.y;
    };
    int min_x = 1 << 30, max_x = -(1 << 30), min_y = 1 << 30, max_y = -(1 << 30);
    for (const sample_triangle &t : mesh)
        for (const sample_vertex &v : t.v) {
            min_x = std::min<int>(min_x, v.x);
            max_x = std::max<int>(max_x, v.x);
            min_y = std::min<int>(min_y, v.y);
            max_y = std::max<int>(max_y, v.y);
        }
    s.near_edge = max_y;
    for (size_t i = 0; i < mesh.size(); i++) {
        const sample_triangle &t = mesh[i];
        const bool flat = t.v[0].z == t.v[1].z && t.v[1].z == t.v[2].z;
        s.faces.push_back({v3(t.v[0]),
                           v3(t.v[1]),
                           v3(t.v[2]),
                           flat ? FLOOR_STONE : RAMP_STONE,
                           {1, 0, 0},
                           {0, 0, 0}});
        for (int k = 0; k < 3; k++) {
            const sample_vertex &a = t.v[k], &b = t.v[(k + 1) % 3];
            bool shared = false;
            for (size_t j = 0; j < mesh.size() && !shared; j++) {
                if (j == i) continue;
                for (int m = 0; m < 3 && !shared; m++)
                    shared = same(mesh[j].v[m], b) && same(mesh[j].v[(m + 1) % 3], a);
            }
            if (shared) continue;
            // Edges inside the outline are a hole's: the pillar.
            const bool outline = (a.x == b.x && (a.x == min_x || a.x == max_x)) ||
                                 (a.y == b.y && (a.y == min_y || a.y == max_y));
            s.upright(v3(a), v3(b), outline ? wall_height : pillar_height, outline ? WALL : PILLAR);
        }
    }
}

// The nearest surface along the ray through each picture pixel; faces turned away from
// the camera are left out, so the near walls do not hide the floor.
std::vector<hit> trace(const scene &s, int left, int top, int width, int height) {
    std::vector<hit> hits(size_t(width) * size_t(height));
    for (const face &f : s.faces) {
        const vec3 e1 = f.b - f.a, e2 = f.c - f.a;
        vec3 n = cross(e1, e2);
        if (dot(n, s.camera.eye - f.a) < 0) n = n * -1.0;
        if (dot(f.facing, f.facing) > 0 && dot(f.facing, s.camera.eye - f.a) <= 0) continue;
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
        bool visible = true;
        for (vec3 p : {f.a, f.b, f.c}) {
            double sx, sy;
            if (!s.camera.project(p, &sx, &sy)) {
                visible = false;
                break;
            }
            x0 = std::min(x0, sx);
            y0 = std::min(y0, sy);
            x1 = std::max(x1, sx);
            y1 = std::max(y1, sy);
        }
        if (!visible) continue;
        const int i0 = std::max(0, int(std::floor(x0)) - left - 1),
                  i1 = std::min(width - 1, int(std::ceil(x1)) - left + 1);
        const int j0 = std::max(0, int(std::floor(y0)) - top - 1),
                  j1 = std::min(height - 1, int(std::ceil(y1)) - top + 1);
        const vec3 unit_n = n * (1.0 / std::sqrt(dot(n, n)));
        for (int j = j0; j <= j1; j++)
            for (int i = i0; i <= i1; i++) {
                const vec3 d = s.camera.ray(left + i + 0.5, top + j + 0.5);
                const vec3 p = cross(d, e2);
                const double det = dot(e1, p);
                if (std::fabs(det) < 1e-9) continue;
                const vec3 o = s.camera.eye - f.a;
                const double u = dot(o, p) / det;
                if (u < 0 || u > 1) continue;
                const vec3 q = cross(o, e1);
                const double v = dot(d, q) / det;
                if (v < 0 || u + v > 1) continue;
                const double k = dot(e2, q) / det;
                if (k <= 0) continue;
                const vec3 at = s.camera.eye + d * k;
                const double depth = s.camera.camera_z(at);
                hit &h = hits[size_t(j) * size_t(width) + size_t(i)];
                if (depth >= h.depth) continue;
                h = {depth, f.kind, at, unit_n, f.along};
            }
    }
    return hits;
}

int clamp_shade(double v) {
    return std::clamp(int(v), 0, SHADES - 1);
}

// A small, fixed roughness from a world position.
double grain(double x, double y) {
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const unsigned h = unsigned(ix) * 73856093u ^ unsigned(iy) * 19349663u;
    return double((h >> 7) % 7) - 3.0;
}

// Light from the south-west above: upright faces toward it are brighter.
double light(vec3 normal) {
    const vec3 sun = {-0.35, 0.6, 0.72};
    return 0.45 + 0.55 * std::max(0.0, dot(normal, sun));
}

// The palette index of one traced pixel (0 is the sky: the lower plain shows).
int material_index(const scene &s, const hit &h) {
    const double shade = light(h.normal) * 13.0;
    const vec3 p = h.at;
    switch (h.kind) {
    case NOTHING:
        return 0;
    case FLOOR_STONE:
    case RAMP_STONE: {
        if (s.rug_right > s.rug_left && p.x > s.rug_left && p.x < s.rug_right && p.y > s.rug_far &&
            p.y < s.rug_near) {
            const bool border = p.x < s.rug_left + 6 || p.x > s.rug_right - 6 ||
                                p.y < s.rug_far + 6 || p.y > s.rug_near - 6;
            return CLOTH + clamp_shade(border ? 12 : 7 + grain(p.x / 4, p.y / 4) / 2);
        }
        const double fx = std::fmod(p.x + 4096.0, 32.0), fy = std::fmod(p.y + 4096.0, 32.0);
        if (fx < 1.5 || fy < 1.5) return GROUT + 2;
        const int stone =
            int(std::floor((p.x + 4096) / 32)) * 7 + int(std::floor((p.y + 4096) / 32)) * 3;
        const int base = h.kind == RAMP_STONE || p.z > 1 ? TERRACE : STONE;
        return base + clamp_shade(shade - 1 + stone % 4 + grain(p.x / 3, p.y / 3) / 3);
    }
    case WALL:
    case PILLAR:
    case TOWER: {
        const double run = dot(p, h.along) / std::sqrt(dot(h.along, h.along));
        if (s.has_window && p.z > s.window_low.z && p.z < s.window_high.z && p.x > s.window_low.x &&
            p.x < s.window_high.x && std::fabs(h.normal.y) > 0.9)
            return 0;
        if (s.doorway_right > s.doorway_left && h.kind == WALL && p.x > s.doorway_left &&
            p.x < s.doorway_right && p.z < s.doorway_top && std::fabs(h.normal.y) > 0.9)
            return DARK + clamp_shade(3 + p.z / 40) / 2;
        if (s.has_window) { // panels of the hall
            const double px = std::fmod(run + 4096.0, 48.0);
            if (px < 2 || std::fmod(p.z, 64.0) < 2) return GROUT + 4;
            return PANEL + clamp_shade(shade + (int(std::floor((run + 4096) / 48)) & 1) +
                                       grain(run / 8, p.z / 2) / 4);
        }
        const int course = int(std::floor(p.z / 12));
        const double bx = std::fmod(run + 4096.0 + (course & 1) * 12, 24.0);
        if (std::fmod(p.z, 12.0) < 1.5 || bx < 1.5) return GROUT + 1;
        const int base = h.kind == WALL ? BRICK : MASONRY;
        return base + clamp_shade(shade - 1 + (course * 5 + int(run / 24)) % 3 +
                                  grain(run / 6, p.z / 6) / 3);
    }
    case ARCH:
        return MASONRY + clamp_shade(shade + 1 + grain(p.x / 4, p.z / 4) / 3);
    case CURTAIN: {
        // Folds across, a hem at the foot.
        const double fold = std::sin(p.x / 7.0);
        if (p.z < 8) return CLOTH + 13;
        return CLOTH + clamp_shade(7 + fold * 4 + grain(p.x / 3, p.z / 5) / 4);
    }
    }
    return 0;
}

struct painter {
    bg_description d;
    int left, top, width, height;
    std::vector<int> cell_palette;

    bg_picture &pic(int k) { return d.pictures[size_t(k)]; }
    void set(int k, int x, int y, int index) {
        bg_picture &p = pic(k);
        if (x >= 0 && y >= 0 && x < p.width && y < p.height)
            p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = uint16_t(index);
    }
    uint16_t get(int k, int x, int y) {
        return pic(k).pixels[size_t(y) * size_t(pic(k).width) + size_t(x)];
    }
    void ramp(int palette, int first, int n, int r0, int g0, int b0, int r1, int g1, int b1) {
        for (int j = 0; j < n; j++) {
            auto mix = [&](int a, int b) { return a + (b - a) * j / (n > 1 ? n - 1 : 1); };
            d.palettes[size_t(palette) * 256 + size_t(first + j)] =
                bg_colour15(mix(r0, r1), mix(g0, g1), mix(b0, b1));
        }
    }
    // The shared ranges in every palette.
    void shared_ramp(int first, int n, int r0, int g0, int b0, int r1, int g1, int b1) {
        for (int k = 0; k < d.palette_count; k++)
            ramp(k, first, n, r0, g0, b0, r1, g1, b1);
    }
    bg_region &region(int layer, int picture, int x, int y, int w, int h, int palette,
                      uint16_t depth = 0, int blend = -1) {
        bg_region r;
        r.layer = layer;
        r.picture = picture;
        r.x = x;
        r.y = y;
        r.w = w;
        r.h = h;
        r.palette = palette;
        r.depth = depth;
        if (blend >= 0) {
            r.blended = 1;
            r.blend_mode = blend;
        }
        d.regions.push_back(r);
        return d.regions.back();
    }
};

void palettes(painter &p, bool hall) {
    bg_description &d = p.d;
    d.palette_count = 4;
    d.palettes.assign(4 * 256, 0);
    p.shared_ramp(STONE, SHADES, 4, 4, 4, 22, 21, 18);
    p.shared_ramp(TERRACE, SHADES, 5, 4, 3, 25, 20, 14);
    if (hall) {
        p.shared_ramp(STONE, SHADES, 4, 3, 2, 24, 18, 11); // a wooden floor
        p.shared_ramp(PANEL, SHADES, 5, 3, 2, 22, 14, 8);
    }
    p.shared_ramp(BRICK, SHADES, 5, 3, 2, 26, 14, 9);
    p.shared_ramp(MASONRY, SHADES, 4, 4, 5, 23, 23, 24);
    p.shared_ramp(CLOTH, SHADES, 6, 1, 2, 28, 6, 6);
    p.shared_ramp(GROUT, 8, 2, 2, 2, 8, 8, 7);
    p.shared_ramp(GROUND, 8, 3, 5, 2, 8, 12, 5);
    p.shared_ramp(DARK, 8, 1, 1, 2, 5, 4, 6);
    p.ramp(FIRE, GLOW, 8, 4, 2, 0, 24, 14, 4);
    // The palettes' own entries: floor accents, the sky, brass, the flames.
    p.ramp(FLOOR, 1, 8, 8, 8, 6, 18, 18, 14);
    p.ramp(WALLS, SKY_FIRST, SKY_COUNT, 10, 16, 28, 30, 30, 31);
    p.ramp(OBJECTS, 1, 8, 10, 7, 2, 30, 24, 8);
    p.ramp(FIRE, FLAME_FIRST, FLAME_COUNT, 31, 6, 0, 31, 30, 14);
}

// Soft clouds on a blue sky, palette 1's own entries, as the lower plain.
void paint_clouds(painter &p, const sample_plain &plain) {
    bg_picture clouds;
    clouds.width = plain.width;
    clouds.height = plain.height;
    clouds.pixels.assign(size_t(plain.width) * size_t(plain.height), SKY_FIRST);
    p.d.pictures.push_back(clouds);
    const int k = int(p.d.pictures.size()) - 1;
    for (int y = 0; y < plain.height; y++)
        for (int x = 0; x < plain.width; x++) {
            // Bands that repeat across the plain's width, so the wrap does not show.
            const double u = 2 * std::numbers::pi * x / plain.width;
            const double puff = std::sin(u * 3 + y / 17.0) + std::sin(u * 5 - y / 11.0) * 0.6 +
                                std::sin(u * 2 + y / 29.0) * 0.8;
            int index = puff > 1.1 ? 3 + int((puff - 1.1) * 3) : 1 + (y * 2 / plain.height);
            p.set(k, x, y, std::min(index, SKY_FIRST + SKY_COUNT - 1));
        }
    p.region(BG_REGION_LOWER, k, 0, 0, plain.width, plain.height, WALLS);
}

// A flame on a bracket at a torch, and its glow on the glow picture.
void paint_torch(painter &p, const scene &s, const torch &t, int glow_picture) {
    double sx, sy;
    if (!s.camera.project(t.at, &sx, &sy)) return;
    const int cx = int(std::lround(sx)) - p.left, cy = int(std::lround(sy)) - p.top;
    for (int j = -3; j <= 3; j++) // the bracket
        for (int i = -2; i <= 2; i++)
            p.set(0, cx + i, cy + j + 3, MASONRY + 2);
    for (int j = 0; j < 14; j++)
        for (int i = -6; i <= 6; i++) {
            const int rise = 13 - j; // 0 at the top
            if (i * i * 14 < (14 - rise) * 10 + 4 && rise >= 0) {
                const int heat =
                    std::clamp((std::abs(i) * 3 + rise) * FLAME_COUNT / 16, 0, FLAME_COUNT - 1);
                const int x = cx + i, y = cy - j;
                if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
                p.set(0, x, y, FLAME_FIRST + FLAME_COUNT - 1 - heat);
                p.cell_palette[size_t(y / 16) * size_t(p.width / 16) + size_t(x / 16)] = FIRE;
            }
        }
    // The glow: additive tiles over the flame, on the torch's own depth, in the flames'
    // entries, so that it flickers as the script turns them (only blended pages take a
    // changed palette).
    const int gx = std::clamp((cx - 16) / 16 * 16, 0, p.width - 32),
              gy = std::clamp((cy - 24) / 16 * 16, 0, p.height - 32);
    for (int j = 0; j < 32; j++)
        for (int i = 0; i < 32; i++) {
            const double dx = gx + i + 0.5 - cx, dy = (gy + j + 0.5 - (cy - 6)) * 1.4;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r < 15)
                p.set(glow_picture, gx + i, gy + j,
                      FLAME_FIRST + std::min(FLAME_COUNT - 1, int((15 - r) / 2)));
        }
    const double depth = s.camera.camera_z(t.at) / 4 - 4;
    p.region(BG_REGION_COVER, glow_picture, gx, gy, 32, 32, FIRE, uint16_t(depth), 1);
}

bg_description paint(const sample_layout &l, bool hall) {
    scene s(l);
    if (!hall) {
        add_walkmesh(s, 72, 200);
        // The towers either side of the gateway's opening, and the arch before the cover
        // spot: posts, lintel and the curtain between them.
        s.box(0, -960, 32, -928, 0, 176, TOWER);
        s.box(224, -960, 256, -928, 0, 176, TOWER);
        s.doorway_left = 32;
        s.doorway_right = 224;
        s.doorway_top = 72;
        s.torches.push_back({{16, -927, 112}});
        s.torches.push_back({{240, -927, 112}});
    } else {
        add_walkmesh(s, 176, 176);
        s.has_window = true;
        s.window_low = {-64, 0, 24};
        s.window_high = {64, 0, 84};
        s.torches.push_back({{-128, -511, 104}});
        s.torches.push_back({{128, -511, 104}});
        s.rug_left = -64;
        s.rug_right = 64;
        s.rug_far = -112;
        s.rug_near = -8;
    }
    if (l.has_cover) {
        const double y = l.cover_spot.y + 48, x = l.cover_spot.x;
        s.box(x - 80, y - 8, x - 64, y + 8, 0, 184, ARCH);
        s.box(x + 64, y - 8, x + 80, y + 8, 0, 184, ARCH);
        s.box(x - 80, y - 8, x + 80, y + 8, 160, 184, ARCH);
        s.quad({x - 64, y, 0}, {x + 64, y, 0}, {x + 64, y, 160}, {x - 64, y, 160}, CURTAIN,
               {0, 1, 0});
    }

    painter p;
    bg_description &d = p.d;
    d.depth = 8;
    d.map_id = uint16_t(l.map_id);
    d.origin_x = l.limit_left;
    d.origin_y = l.limit_top;
    d.scroll[0] = l.limit_left;
    d.scroll[1] = l.limit_top;
    d.scroll[2] = l.limit_right;
    d.scroll[3] = l.limit_bottom;
    p.left = l.limit_left;
    p.top = l.limit_top;
    p.width = l.limit_right - l.limit_left + 16;
    p.height = l.limit_bottom - l.limit_top + 16;
    palettes(p, hall);
    for (int k = 0; k < 3; k++) { // 0 the scene, 1 what covers the actors, 2 the glow
        bg_picture pic;
        pic.width = p.width;
        pic.height = p.height;
        pic.pixels.assign(size_t(p.width) * size_t(p.height), 0);
        d.pictures.push_back(pic);
    }
    const int across = p.width / 16, down = p.height / 16;
    p.cell_palette.assign(size_t(across) * size_t(down), FLOOR);

    const std::vector<hit> hits = trace(s, p.left, p.top, p.width, p.height);
    std::vector<int> votes(size_t(across) * size_t(down) * 3, 0);
    std::vector<double> cover_depth(size_t(across) * size_t(down), 1e30);
    for (int j = 0; j < p.height; j++)
        for (int i = 0; i < p.width; i++) {
            const hit &h = hits[size_t(j) * size_t(p.width) + size_t(i)];
            int index = material_index(s, h);
            // Off the map: rough ground before its near edge, the sky beyond its walls.
            if (h.kind == NOTHING) {
                const vec3 d0 = s.camera.ray(p.left + i + 0.5, p.top + j + 0.5);
                if (d0.z < 0) {
                    const vec3 g = s.camera.eye + d0 * (-s.camera.eye.z / d0.z);
                    if (g.y > s.near_edge)
                        index = GROUND + std::clamp(3 + int(grain(g.x / 5, g.y / 5)), 0, 7);
                }
            }
            p.set(0, i, j, index);
            const size_t cell = size_t(j / 16) * size_t(across) + size_t(i / 16);
            const int material = h.kind == FLOOR_STONE || h.kind == RAMP_STONE ? FLOOR
                                 : h.kind == WALL || h.kind == NOTHING         ? WALLS
                                                                               : OBJECTS;
            votes[cell * 3 + size_t(material)]++;
            if (h.kind == ARCH || h.kind == CURTAIN) {
                p.set(1, i, j, index);
                cover_depth[cell] = std::min(cover_depth[cell], h.depth);
            }
        }
    for (size_t c = 0; c < p.cell_palette.size(); c++)
        p.cell_palette[c] =
            int(std::max_element(votes.begin() + long(c * 3), votes.begin() + long(c * 3 + 3)) -
                (votes.begin() + long(c * 3)));
    for (const torch &t : s.torches)
        paint_torch(p, s, t, 2);
    for (int j = 0; j < down; j++)
        for (int i = 0; i < across; i++)
            p.region(BG_REGION_BACK, 0, i * 16, j * 16, 16, 16,
                     p.cell_palette[size_t(j) * size_t(across) + size_t(i)]);
    // Each cover tile lies at its nearest pixel's depth, in the depth words' units.
    for (int j = 0; j < down; j++)
        for (int i = 0; i < across; i++) {
            const double z = cover_depth[size_t(j) * size_t(across) + size_t(i)];
            if (z < 1e29)
                p.region(BG_REGION_COVER, 1, i * 16, j * 16, 16, 16, OBJECTS, uint16_t(z / 4));
        }
    paint_clouds(p, l.lower_plain);
    return d;
}

} // namespace

int sample_background_sections(int map_id, const std::vector<uint8_t> &camera,
                               std::vector<uint8_t> *image, std::vector<uint8_t> *tiles,
                               std::vector<uint8_t> *prebuilt, std::string *error) {
    if (map_id != SAMPLE_GATE_MAP && map_id != SAMPLE_HALL_MAP) {
        if (error) *error = "no sample background for map " + std::to_string(map_id);
        return 0;
    }
    const sample_layout &layout = sample_map_layout(map_id);
    bg_sections s;
    bg_description d = paint(layout, map_id == SAMPLE_HALL_MAP);
    d.camera = camera;
    if (!bg_write_sections(d, &s, error)) return 0;
    *image = std::move(s.image);
    *tiles = std::move(s.tiles);
    *prebuilt = std::move(s.prebuilt);
    return 1;
}
