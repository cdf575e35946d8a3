// Text models: both sources read as words with '#' comments blanked, quadrilaterals cut
// into triangles, triangles grouped by kind, blend mode and texture, and each group given
// its render state and appended to a polygon model's build lists.
#include "polygon/plytopd.h"

#include <cstdlib>
#include <cstring>

#include "dbg/dbg.h"
#include "graphics/dx_rend.h"
#include "list/list.h"
#include "mem/mem.h"
#include "polygon/polygon_blend.h"
#include "polygon/rsd.h"
#include "polygon/tim.h"
#include "token/token.h"

// Turns a polygon source and an attribute source into a polygon model. ply_convert reads both into
// word lists, ply_to_polygon checks their counts and parses them into vertex, normal, entry and
// attribute arrays, and ply_build_polygons sorts the usable entries into buckets that are emitted
// group by group. An attribute belongs to the polygon with the same number, so the two arrays are
// walked in step. The build lists only grow, and a group's start offsets are their counts at the
// moment it is added, so each group must be emitted completely before the next begins.
static const char SRC[] = "lib/src/polygon/plytopd";

namespace {

constexpr int32_t KINDS = 5;
constexpr int32_t MODES = 5;
// Polygon records name vertices relative to the group in 16 bits.
constexpr int32_t MAX_GROUP_TRIANGLES = 0xFFFF / 3;

// Adapter for token_read_file, whose callback returns nothing; the length can be dropped because
// blanking never changes it.
void split_comments(int32_t length, char *text) {
    ply_skip_comments(length, text);
}

// Accepts null, so clean-up code can pass every pointer whether or not its allocation happened.
void free_block(void *block) {
    if (block) mem_free(block, SRC, __LINE__);
}

bool is_textured_kind(int32_t kind) {
    return kind >= 2 && kind <= 4;
}

// The result is an offset inside a kind's run of MODES buckets, so it has to stay below 5: kind 1
// with a raw mode 7 would give 1 * 5 + 7 = 12, which is the bucket of kind 2, mode 2.
int32_t bucket_mode(int32_t mode) {
    // Modes 5 and 7 draw opaque like 4, and 6 on a new state keeps its opaque default.
    return mode >= 0 && mode < MODES ? mode : 4;
}

// 1 when the entry's corners name vertices and normals inside the arrays.
bool entry_valid(int32_t number, const ply_polygon &e, const ply_attribute &a, int32_t vertex_count,
                 int32_t normal_count) {
    // The kind goes into the bucket number, so one outside 0 to 4 would land in another kind's
    // bucket or past the last.
    if (a.kind < 0 || a.kind >= KINDS) {
        debug_printf("ERROR: POLYGON %d HAS AN UNKNOWN KIND %d \n", number, a.kind);
        return false;
    }
    // The texture pass in ply_build_polygons starts its search above -1 and would never select a
    // negative index.
    if (is_textured_kind(a.kind) && a.texture_index < 0) {
        debug_printf("ERROR: POLYGON %d HAS AN ILLEGAL TEXTURE NUMBER %d \n", number,
                     a.texture_index);
        return false;
    }
    int corners = e.quad ? 4 : 3;
    // A triangle's fourth corner is not checked, because no triangle is emitted from it.
    for (int c = 0; c < corners; c++) {
        if (e.vertex[c] < 0 || e.vertex[c] >= vertex_count) {
            debug_printf("ERROR: POLYGON %d NAMES VERTEX %d OUT OF RANGE \n", number, e.vertex[c]);
            return false;
        }
        // Without a normal array there is no count to compare with, so the index only has to fit
        // the record's 16-bit field.
        bool normal_ok = e.normal[c] >= 0 &&
                         (normal_count > 0 ? e.normal[c] < normal_count : e.normal[c] <= 0xFFFF);
        if (!normal_ok) {
            debug_printf("ERROR: POLYGON %d NAMES NORMAL %d OUT OF RANGE \n", number, e.normal[c]);
            return false;
        }
    }
    return true;
}

// One group (at most MAX_GROUP_TRIANGLES triangles) of the polygons in `numbers`.
void emit_group(int32_t count, const int32_t *numbers, const polygon_vector *vertices,
                const polygon_vector *normals, const ply_polygon *entries,
                const ply_attribute *attributes, polygon_data *polygon) {
    polygon_build_lists *b = polygon->build_lists;
    const ply_attribute &first = attributes[numbers[0]];
    int32_t triangles = 0;
    // Counted before anything is emitted, because the group record carries its polygon and vertex
    // totals and is added ahead of its contents.
    for (int32_t i = 0; i < count; i++)
        triangles += entries[numbers[i]].quad ? 2 : 1;
    polygon_group group{};
    // The first polygon stands for the whole group: its members share a kind and a blend bucket,
    // and in textured kinds a texture index.
    group.kind = first.kind;
    // These offsets are read before this group's triangles are appended, so they point at its
    // first element.
    group.first_polygon = list_count(b->polygons);
    group.polygon_count = triangles;
    group.first_vertex = list_count(b->vertices);
    group.vertex_count = 3 * triangles;
    group.first_uv = list_count(b->uvs);
    group.textured = first.textured;
    group.texture_index = first.texture_index;
    polygon_add_group(&group, polygon);
    render_state *state = ply_attribute_state(&first);
    if (state) {
        polygon_add_render_state(state, polygon);
        render_state_free(state);
    }
    int32_t t = 0;
    for (int32_t i = 0; i < count; i++) {
        const ply_polygon &e = entries[numbers[i]];
        const ply_attribute &a = attributes[numbers[i]];
        // t restarts at 0 in each group and goes up once per triangle, a quadrilateral taking two
        // numbers; the vertex indices in the records are derived from it.
        ply_emit_triangle(t++, 0, vertices, normals, &a, &e, polygon);
        if (e.quad) ply_emit_triangle(t++, 1, vertices, normals, &a, &e, polygon);
    }
}

// The sub-bucket in groups small enough for 16-bit vertex indices.
void emit_sub_bucket(int32_t count, const int32_t *numbers, const polygon_vector *vertices,
                     const polygon_vector *normals, const ply_polygon *entries,
                     const ply_attribute *attributes, polygon_data *polygon) {
    int32_t start = 0;
    while (start < count) {
        int32_t end = start, triangles = 0;
        while (end < count) {
            int32_t t = entries[numbers[end]].quad ? 2 : 1;
            // A quadrilateral is never split between groups. With a limit of 21845 triangles,
            // 11000 quadrilaterals give a first group of 10922 (21844 triangles, as one more would
            // make 21846) and a second of the remaining 78. One entry always fits, so each pass
            // moves forward.
            if (triangles + t > MAX_GROUP_TRIANGLES) break;
            triangles += t;
            end++;
        }
        emit_group(end - start, numbers + start, vertices, normals, entries, attributes, polygon);
        start = end;
    }
}

} // namespace

// ---- small helpers

int32_t ply_skip_comments(int32_t length, char *text) {
    // Works in place and keeps white space and line ends, so the text keeps its length and its
    // line structure.
    if (!text) return length;
    bool comment = false;
    for (int32_t i = 0; i < length; i++) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            comment = false;
            continue;
        }
        // A '#' starts a comment even in the middle of a word, and is itself blanked by the next
        // test: "12#ab" becomes "12" and three spaces.
        if (c == '#') comment = true;
        if (comment && c != ' ' && c != '\t' && c != '\v' && c != '\f') text[i] = ' ';
    }
    return length;
}

// A power of two has a single bit set, so clearing its lowest bit leaves 0: 8 & 7 is 0, while 6 &
// 5 is 4. Zero and negative values give 0.
int pow2_check(int32_t value) {
    return value > 0 && (value & (value - 1)) == 0 ? 1 : 0;
}

// Gives the power of two strictly above a positive value: 200 gives 256, but 256 gives 512.
// Callers that want to keep an exact power must test with pow2_check first, as ply_read_uv_texel
// does.
int32_t pow2_round_up(int32_t value) {
    if (value <= 0) return 1;
    int32_t high = 1;
    while (high <= value / 2)
        high <<= 1;
    // Beyond the widest power of two a 32-bit word holds, the largest one stands in.
    return high >= 0x40000000 ? 0x40000000 : high << 1;
}

int ply_int_equal(int32_t a, int32_t b) {
    return a == b ? 1 : 0;
}

// Takes three words as red, green and blue, keeping the low 8 bits of each: 255 128 0 gives
// 0xFFFF8000, and 300 would count as 44. A null out still moves the index on by three.
int32_t ply_read_color(uint32_t *out, int32_t index, const token_list *words) {
    uint32_t r = uint32_t(token_int(index, words)) & 0xFF;
    uint32_t g = uint32_t(token_int(index + 1, words)) & 0xFF;
    uint32_t b = uint32_t(token_int(index + 2, words)) & 0xFF;
    if (out) *out = 0xFF000000u | r << 16 | g << 8 | b;
    return index + 3;
}

// Scales by a fixed 256 whatever the texture's size, so 128 becomes 0.5; read_kind uses it when it
// has no image to take a size from.
int32_t ply_read_uv_float(polygon_uv *out, int32_t index, const token_list *words) {
    if (out) {
        out->u = token_float(index, words) / 256.0f;
        out->v = token_float(index + 1, words) / 256.0f;
    }
    return index + 2;
}

int32_t ply_read_uv_texel(polygon_uv *out, int32_t index, const token_list *words, int32_t width,
                          int32_t height) {
    // Texels 0 and 255 are pulled one inward, to 1 and 254; other values pass unchanged.
    auto texel = [](int32_t t) { return t == 0 ? 1 : t == 255 ? 254 : t; };
    // Divides by the size raised to a power of two: texel 100 in an image 200 wide gives 100 /
    // 256, not 100 / 200. A size of zero or less counts as 1.
    auto raised = [](int32_t size) { return pow2_check(size) ? size : pow2_round_up(size); };
    if (out) {
        out->u = float(texel(token_int(index, words))) / float(raised(width));
        out->v = float(texel(token_int(index + 1, words))) / float(raised(height));
    }
    return index + 2;
}

// ---- emitting and grouping

void ply_emit_triangle(int32_t triangle, int half, const polygon_vector *vertices,
                       const polygon_vector *normals, const ply_attribute *attribute,
                       const ply_polygon *entry, polygon_data *polygon) {
    (void)normals;
    if (!vertices || !attribute || !entry || !polygon) return;
    // The halves share the edge between corners 1 and 2 and run along it in opposite directions,
    // which gives both the same winding. Corners are therefore stored in zigzag order, with 3
    // opposite 0.
    static const int corners[2][3] = {{0, 1, 2}, {1, 3, 2}};
    const int *c = corners[half ? 1 : 0];
    const int32_t kind = attribute->kind;
    polygon_record record{};
    for (int k = 0; k < 3; k++) {
        uint32_t color = 0xFFFFFFFFu;
        // Flat kinds use one corner's colour for all three vertices. The second half starts at
        // corner 1, so it reads colors[1], which read_kind fills with the same colour as
        // colors[0]. Kind 2 keeps opaque white.
        if (kind == 0 || kind == 3) color = attribute->colors[c[0]];
        if (kind == 1 || kind == 4) color = attribute->colors[c[k]];
        const polygon_uv *uv = is_textured_kind(kind) ? &attribute->uvs[c[k]] : nullptr;
        // Used as an array index with no check here; ply_build_polygons runs entry_valid on the
        // entry beforehand.
        int32_t v = entry->vertex[c[k]];
        polygon_add_vertex(v, &color, uv, nullptr, &vertices[v], polygon);
        // Each triangle adds three vertices of its own, so the index follows from the triangle's
        // number in its group: triangle 2 uses 6, 7 and 8. The last one allowed, 21844, ends at
        // 65534, which still fits 16 bits.
        record.vertex[k] = uint16_t(3 * triangle + k);
        // Unlike the vertex indices, this is the source's own normal number, not one relative to
        // the group.
        record.normal[k] = uint16_t(entry->normal[c[k]]);
    }
    polygon_add_polygon(&record, polygon);
}

int ply_build_polygons(int32_t vertex_count, const polygon_vector *vertices, int32_t normal_count,
                       const polygon_vector *normals, int32_t polygon_count,
                       const ply_polygon *entries, int32_t attribute_count,
                       const ply_attribute *attributes, polygon_data *polygon) {
    // emit_group reads the build lists directly, so a model without them is refused before any
    // work.
    if (!polygon || !polygon->build_lists || polygon_count < 0) return 0;
    if (polygon_count > 0 && (!entries || !attributes || attribute_count < polygon_count)) {
        debug_print("ERROR: POLYGONS WITHOUT ATTRIBUTES \n");
        return 0;
    }
    // A count without its array drops to 0. For vertices this makes entry_valid reject every
    // triangle and quadrilateral, so the missing array is never read.
    if (vertex_count > 0 && !vertices) vertex_count = 0;
    if (normal_count > 0 && !normals) normal_count = 0;
    // The bucket of each polygon; -1 for entries that give no triangles or are skipped.
    int32_t *bucket = nullptr, *numbers = nullptr, *textures = nullptr;
    if (polygon_count > 0) {
        bucket = static_cast<int32_t *>(mem_calloc(polygon_count, 4, SRC, __LINE__));
        numbers = static_cast<int32_t *>(mem_calloc(polygon_count, 4, SRC, __LINE__));
        textures = static_cast<int32_t *>(mem_calloc(polygon_count, 4, SRC, __LINE__));
        if (!bucket || !numbers || !textures) {
            free_block(bucket);
            free_block(numbers);
            free_block(textures);
            return 0;
        }
    }
    for (int32_t p = 0; p < polygon_count; p++) {
        const ply_attribute &a = attributes[p];
        bucket[p] = -1;
        // Lines and sprites stay at -1 and are passed over without a message.
        if (!entries[p].polygon) continue;
        if (!entry_valid(p, entries[p], a, vertex_count, normal_count)) continue;
        // Kind weighs more than mode, so groups come out by kind and then by mode: kind 2 with
        // mode 1 is bucket 11.
        bucket[p] = a.kind * MODES + bucket_mode(a.blend_mode);
    }
    for (int32_t b = 0; b < KINDS * MODES; b++) {
        int32_t count = 0;
        for (int32_t p = 0; p < polygon_count; p++)
            if (bucket[p] == b) numbers[count++] = p;
        if (count == 0) continue;
        if (!is_textured_kind(attributes[numbers[0]].kind)) {
            emit_sub_bucket(count, numbers, vertices, normals, entries, attributes, polygon);
            continue;
        }
        // Sub-buckets by texture index, lowest index first, each in polygon order.
        int32_t done = 0, last = -1;
        // Each pass finds the lowest index above the last one handled and emits all its polygons.
        // Indices 7, 2, 7 give a pass for 2 with one polygon, then a pass for 7 with two, and done
        // reaches 3.
        while (done < count) {
            int32_t next = INT32_MAX;
            for (int32_t i = 0; i < count; i++) {
                int32_t t = attributes[numbers[i]].texture_index;
                if (t > last && t < next) next = t;
            }
            int32_t n = 0;
            for (int32_t i = 0; i < count; i++)
                if (attributes[numbers[i]].texture_index == next) textures[n++] = numbers[i];
            emit_sub_bucket(n, textures, vertices, normals, entries, attributes, polygon);
            done += n;
            last = next;
            // INT32_MAX is both the start value of the search and the highest possible index, so
            // nothing can follow it.
            if (next == INT32_MAX) break;
        }
    }
    // All normals are added in source order, used or not, because the polygon records refer to
    // them by source number.
    for (int32_t n = 0; n < normal_count; n++)
        polygon_add_normal(&normals[n], polygon);
    free_block(bucket);
    free_block(numbers);
    free_block(textures);
    return 1;
}

// ---- reading the sources

namespace {

// The polygon numbers of an attribute entry's list ("n", "a-b" or "a,b,..."), each
// inside 0 .. slots - 1; numbers outside are reported and left out.
int32_t parse_numbers(const char *text, int32_t slots, int32_t *out, int32_t capacity) {
    int32_t n = 0;
    bool outside = false;
    auto add = [&](long v) {
        if (v < 0 || v >= slots) {
            outside = true;
            return;
        }
        if (n < capacity) out[n++] = int32_t(v);
    };
    // The search starts at the second character so that a leading minus sign is not taken for a
    // range; the test for empty text keeps it from starting past the terminator.
    const char *dash = text[0] ? strchr(text + 1, '-') : nullptr;
    if (dash) {
        long a = strtol(text, nullptr, 10), b = strtol(dash + 1, nullptr, 10);
        if (b < a) outside = true;
        // The range is clipped before the loop, so a huge bound costs no extra steps: with 10
        // slots, "8-5000" gives 8 and 9 and is reported once. A reversed range gives nothing.
        long lo = a < 0 ? 0 : a, hi = b >= slots ? slots - 1 : b;
        if (a < 0 || b >= slots) outside = true;
        for (long v = lo; v <= hi; v++)
            add(v);
    } else {
        const char *p = text;
        while (*p) {
            add(strtol(p, nullptr, 10));
            const char *comma = strchr(p, ',');
            if (!comma) break;
            p = comma + 1;
        }
    }
    if (outside) debug_printf("ERROR: POLYGON NUMBERS %s OUT OF RANGE \n", text);
    return n;
}

// Reads one attribute entry's kind and parameters into `a`; returns the next word.
int32_t read_kind(int use_tims, const rsd_desc *desc, int32_t i, const token_list *words,
                  ply_attribute *a) {
    char letter = token_text(i++, words)[0];
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 32);
    int32_t kind;
    switch (letter) {
    case 'C':
        kind = 0;
        break;
    case 'G':
        kind = 1;
        break;
    case 'T':
        kind = 2;
        break;
    case 'D':
        kind = 3;
        break;
    case 'H':
        kind = 4;
        break;
    default:
        return i;
    }
    a->kind = kind;
    a->flat = kind == 0 || kind == 3;
    a->gouraud = kind == 1 || kind == 4;
    a->textured = is_textured_kind(kind);
    if (kind == 0) {
        i = ply_read_color(&a->colors[0], i, words);
        // Copied to all corners because the second triangle of a quadrilateral takes its flat
        // colour from corner 1.
        a->colors[1] = a->colors[2] = a->colors[3] = a->colors[0];
        a->texture_index = 0;
        return i;
    }
    if (kind == 1) {
        for (int c = 0; c < 4; c++)
            i = ply_read_color(&a->colors[c], i, words);
        a->texture_index = 0;
        return i;
    }
    a->texture_index = token_int(i++, words);
    // Texel scaling needs the image's size; if images are not wanted or the index names none, the
    // coordinates are divided by 256 instead.
    const tim_image *tim = nullptr;
    if (use_tims && desc && desc->tims && a->texture_index >= 0 &&
        a->texture_index < desc->texture_count)
        tim = desc->tims[a->texture_index];
    // Four coordinate pairs are read even for a triangle, since the source layout does not depend
    // on the corner count. Colours, if the kind has them, come after.
    for (int c = 0; c < 4; c++)
        i = tim ? ply_read_uv_texel(&a->uvs[c], i, words, tim->width, tim->height)
                : ply_read_uv_float(&a->uvs[c], i, words);
    if (kind == 3) {
        i = ply_read_color(&a->colors[0], i, words);
        a->colors[1] = a->colors[2] = a->colors[3] = a->colors[0];
    } else if (kind == 4) {
        for (int c = 0; c < 4; c++)
            i = ply_read_color(&a->colors[c], i, words);
    }
    return i;
}

} // namespace

int ply_to_polygon(int use_tims, float scale, const rsd_desc *desc, polygon_data *polygon,
                   const token_list *pw, const token_list *aw) {
    if (!polygon || !pw || !aw) return 0;
    const int32_t vertex_count = token_int(1, pw);
    const int32_t normal_count = token_int(2, pw);
    const int32_t polygon_count = token_int(3, pw);
    // A lower bound on the words required: three per vertex and normal, and at least the type word
    // per polygon. The 64-bit sum keeps large counts from wrapping round and passing the test.
    const int64_t needed = int64_t(vertex_count) * 3 + int64_t(normal_count) * 3 + polygon_count;
    if (vertex_count < 0 || normal_count < 0 || polygon_count < 0 || needed > pw->count - 4) {
        debug_print("ERROR: POLYGON SOURCE COUNTS EXCEED ITS WORDS \n");
        return 0;
    }
    // Bounded by the word count before it is used to size allocations and drive the loop below.
    const int32_t attribute_count = token_int(1, aw);
    if (attribute_count < 0 || attribute_count > aw->count) {
        debug_print("ERROR: ATTRIBUTE SOURCE COUNT EXCEEDS ITS WORDS \n");
        return 0;
    }
    // One attribute entry can cover many polygons, so there may be fewer entries than polygons.
    // Taking the larger count gives every polygon a record, which ply_build_polygons insists on.
    const int32_t slots = attribute_count > polygon_count ? attribute_count : polygon_count;

    auto *vertices = static_cast<polygon_vector *>(
        vertex_count ? mem_calloc(vertex_count, sizeof(polygon_vector), SRC, __LINE__) : nullptr);
    auto *normals = static_cast<polygon_vector *>(
        normal_count ? mem_calloc(normal_count, sizeof(polygon_vector), SRC, __LINE__) : nullptr);
    auto *entries = static_cast<ply_polygon *>(
        polygon_count ? mem_calloc(polygon_count, sizeof(ply_polygon), SRC, __LINE__) : nullptr);
    auto *attributes = static_cast<ply_attribute *>(
        slots ? mem_calloc(slots, sizeof(ply_attribute), SRC, __LINE__) : nullptr);
    auto *numbers = static_cast<int32_t *>(slots ? mem_calloc(slots, 4, SRC, __LINE__) : nullptr);
    // A failed allocation clears ok, which stops every later loop and the build but still reaches
    // the shared clean-up at the end. A count of zero needs no array and is not a failure.
    int ok = (!vertex_count || vertices) && (!normal_count || normals) &&
             (!polygon_count || entries) && (!slots || (attributes && numbers));

    // Word 0 is not read and words 1 to 3 are the counts, so the data starts at 4; i then runs on
    // through vertices, normals and polygons, which must be read in that order.
    int32_t i = 4;
    for (int32_t v = 0; ok && v < vertex_count; v++, i += 3)
        vertices[v] = {token_float(i, pw) * scale, token_float(i + 1, pw) * scale,
                       token_float(i + 2, pw) * scale};
    for (int32_t n = 0; ok && n < normal_count; n++, i += 3)
        normals[n] = {token_float(i, pw), token_float(i + 1, pw), token_float(i + 2, pw)};
    for (int32_t p = 0; ok && p < polygon_count; p++) {
        ply_polygon &e = entries[p];
        // Types 0 to 3 each take nine words, the type and eight more. Lines and sprites step over
        // the words they do not use so that the next entry starts in the right place.
        int32_t type = token_int(i++, pw);
        if (type == 0 || type == 1) {
            e.quad = type == 1;
            e.polygon = 1;
            for (int c = 0; c < 4; c++)
                e.vertex[c] = token_int(i++, pw);
            for (int c = 0; c < 4; c++)
                e.normal[c] = token_int(i++, pw);
        } else if (type == 2) {
            e.line = 1;
            e.vertex[0] = token_int(i++, pw);
            e.vertex[1] = token_int(i++, pw);
            i += 6;
        } else if (type == 3) {
            e.sprite = 1;
            e.vertex[0] = token_int(i++, pw);
            e.sprite_values[0] = token_int(i++, pw);
            e.sprite_values[1] = token_int(i++, pw);
            i += 5;
        }
    }

    // In the attribute source only the count at word 1 comes before the entries.
    i = 2;
    for (int32_t n = 0; ok && n < attribute_count; n++) {
        int32_t count = parse_numbers(token_text(i++, aw), slots, numbers, slots);
        int32_t flags = int32_t(strtoul(token_text(i++, aw), nullptr, 16));
        // The third word of an entry is stepped over; the kind letter follows it.
        i++;
        // An entry whose first number is outside is read into a scratch record.
        ply_attribute scratch{};
        // Even an entry that names no usable polygon has to be parsed, because its length depends
        // on its kind and the next entry starts where it ends.
        ply_attribute *a = count > 0 ? &attributes[numbers[0]] : &scratch;
        a->flags = flags;
        // Flags 0xC have bit 0x4 set and hold 1 in bits 3 to 5, giving mode 1; without 0x4 those
        // bits are ignored and the mode is 4.
        a->blend_mode = (flags & 0x4) ? (flags >> 3) & 7 : 4;
        i = read_kind(use_tims, desc, i, aw, a);
        // The other polygons in the list get copies of the finished record. If a later entry names
        // the same polygon, its values replace these.
        for (int32_t k = 1; k < count; k++)
            attributes[numbers[k]] = *a;
    }

    if (ok)
        ok = ply_build_polygons(vertex_count, vertices, normal_count, normals, polygon_count,
                                entries, slots, attributes, polygon);
    free_block(vertices);
    free_block(normals);
    free_block(entries);
    free_block(attributes);
    free_block(numbers);
    return ok;
}

// Returns null if a path is missing, a source cannot be read or the build fails. A null output
// path only skips the writing; the model is still returned.
polygon_data *ply_convert(float scale, const rsd_desc *desc, int32_t value,
                          const char *attribute_path, const char *polygon_path,
                          const char *output_path) {
    if (!attribute_path || !polygon_path) return nullptr;
    token_list *pw = token_read_file(split_comments, polygon_path);
    token_list *aw = pw ? token_read_file(split_comments, attribute_path) : nullptr;
    polygon_data *polygon = pw && aw ? polygon_create(1, value) : nullptr;
    // A model that failed part way is freed here, so a half-built one is never finished, written
    // or returned.
    if (polygon && !ply_to_polygon(1, scale, desc, polygon, pw, aw)) {
        polygon_free(polygon);
        polygon = nullptr;
    }
    token_free(pw);
    token_free(aw);
    if (!polygon) return nullptr;
    // The build lists are released last, after the model has been finished and, if asked for,
    // written.
    polygon_finish(polygon);
    if (output_path) polygon_write(output_path, polygon);
    polygon_free_build_lists(polygon);
    return polygon;
}
