// The models that modules reshape from their own key shapes, made from the shapes
// themselves so that the model's vertex i is the shapes' vertex i and its rest shape is
// what the module starts from: the bio orb and blob at their first shape, the dial face
// at a narrower, flatter rest shape that it morphs out of in flight; and the dial's hand.
#include <cctype>
#include <string>

#include "effects/magic/bio3.h"
#include "effects/magic/bio4.h"
#include "effects/magic/slou.h"
#include "fx_ring_model_writer.h"
#include "effects/registry.h"
#include "graphics/render.h"
#include "sample_fx.h"

namespace {

struct shaped_model {
    const char *folder, *file;
    int rings, segments, count;
    const psx_svector *(*points)(void);
    uint8_t first[3], last[3];
};

const psx_svector *orb(void) {
    return bio3_shape(0);
}
const psx_svector *blob(void) {
    return bio4_shape(0);
}
const psx_svector *face(void) {
    static psx_svector rest[SLOU_VERTICES];
    const psx_svector *a = slou_shape(0);
    for (int i = 0; i < SLOU_VERTICES; i++)
        rest[i] = {int16_t(a[i].x * 3 / 5), a[i].y, int16_t(a[i].z / 2), 0};
    return rest;
}

// The dial's hand: a needle from just below the middle up to the rim, thin across and deep
// enough to stand out of the face on both sides.
const psx_svector *hand(void) {
    static const psx_svector needle[] = {
        {0, -430, 0, 0}, {35, -300, 0, 0}, {0, -300, 125, 0}, {-35, -300, 0, 0}, {0, -300, -125, 0},
        {35, 40, 0, 0},  {0, 40, 125, 0},  {-35, 40, 0, 0},   {0, 40, -125, 0},  {0, 60, 0, 0},
    };
    return needle;
}

const shaped_model SHAPED[] = {
    {"MAGIC/BIO3",
     "00.RSD",
     BIO3_RINGS,
     BIO3_SEGMENTS,
     BIO3_VERTICES,
     orb,
     {190, 255, 90},
     {30, 110, 20}},
    {"MAGIC/BIO4",
     "01.RSD",
     BIO4_RINGS,
     BIO4_SEGMENTS,
     BIO4_VERTICES,
     blob,
     {170, 240, 60},
     {20, 90, 30}},
    {"MAGIC/SLOU",
     "SLOU1.RSD",
     SLOU_LAYERS,
     SLOU_SEGMENTS,
     SLOU_VERTICES,
     face,
     {250, 240, 210},
     {150, 110, 60}},
    {"MAGIC/SLOU", "HARI.RSD", 2, 4, 10, hand, {40, 30, 30}, {90, 60, 40}},
};

bool same(const char *a, const char *b) {
    for (; *a && *b; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

} // namespace

int sample_fx_ring_model(const fx_module &m, const char *file, fx_ring_model_spec *out) {
    if (!m.folder || !file) return 0;
    for (const shaped_model &s : SHAPED) {
        if (!same(s.folder, m.folder) || !same(s.file, file)) continue;
        const psx_svector *p = s.points();
        *out = {};
        out->points.assign(p, p + s.count);
        out->rings = s.rings;
        out->segments = s.segments;
        for (int32_t r = 0; r < m.row_count; r++)
            if (m.rows[r].file1 && same(m.rows[r].file1, file))
                out->vertex_scale = m.rows[r].vertex_scale;
        for (int k = 0; k < 3; k++) {
            out->first[k] = s.first[k];
            out->last[k] = s.last[k];
        }
        return 1;
    }
    return 0;
}
