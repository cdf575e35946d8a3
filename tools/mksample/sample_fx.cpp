// The effect modules' folders of the sample, made from the registry's file rows: a cone
// model for every RSD row, a small texture for every TIM, a table of growing cells for
// every SPT. A module's colours come from its folder's name and each file's shape from its
// own, so that a picture tells one module from another; the facts of the modules fix
// frame counts, pages, palette rows, sizes and vertex counts.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "effects/registry.h"
#include "fx_model_writer.h"
#include "fx_ring_model_writer.h"
#include "lgp_writer.h"
#include "rsd_writer.h"
#include "sample_fx.h"
#include "shp_writer.h"
#include "tex_writer.h"
#include "tim_writer.h"
#include "tool_file.h"

namespace {

// The folder the game's effect paths start from, as the magic archive's folders name it.
constexpr char ARCHIVE_FOLDER[] = "KV3/DATA/BATTLE/";
constexpr int TEXTURE_SIZE = 32;
constexpr int DEFAULT_FRAMES = 4;

std::string lower(std::string s) {
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

uint32_t name_hash(const std::string &s) {
    uint32_t h = 2166136261u;
    for (char c : lower(s))
        h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

std::string extension(const std::string &name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : lower(name.substr(dot + 1));
}

std::string base_of(const std::string &name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A colour of the hue circle (0-359) at full saturation, scaled to `level` of 255.
void hue_colour(int hue, int level, uint8_t (&out)[3]) {
    const int h = ((hue % 360) + 360) % 360, x = 255 * (60 - std::abs(h % 120 - 60)) / 60;
    const int rgb[6][3] = {{255, x, 0}, {x, 255, 0}, {0, 255, x},
                           {0, x, 255}, {x, 0, 255}, {255, 0, x}};
    for (int k = 0; k < 3; k++)
        out[k] = uint8_t(rgb[h / 60][k] * level / 255);
}

// The module's hue, and each file's offset from it.
struct look {
    int hue;
    uint32_t file;
};

look look_of(const std::string &folder, const std::string &file) {
    return {int(name_hash(folder) % 360), name_hash(file)};
}

// Folders and names that differ only in case are one on the game's side: the first
// spelling of each path component stands for all.
struct spelling {
    std::map<std::string, std::string> seen;
    std::string of(const std::string &path) {
        std::string out, key;
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            const std::string part = path.substr(start, end - start);
            key += lower(part) + "/";
            auto [it, fresh] = seen.emplace(key, out + part);
            out = it->second;
            if (end == path.size()) break;
            out += "/";
            start = end + 1;
        }
        return out;
    }
};

struct writer {
    std::string battle;
    std::vector<lgp_writer_file> *archive;
    std::string *error;
    spelling names;
    std::map<std::string, int> archived; // lower-case names in the archive, by folder key
    std::map<std::string, int> done;     // lower-case "folder/file" written

    int put(const std::string &path, const std::vector<uint8_t> &bytes) {
        if (tool_write_file(path.c_str(), bytes.data(), bytes.size())) return 1;
        *error = path + ": cannot write";
        return 0;
    }
    // The archive takes a file the game reads. A name the archive already holds without a
    // folder (the battle's own effects) stays theirs: a folder copy would hide it.
    void archive_file(const std::string &folder, const std::string &name,
                      const std::vector<uint8_t> &bytes) {
        if (archived.count("/" + lower(name))) return;
        const std::string key = lower(folder) + "/" + lower(name);
        if (!archived.emplace(key, 1).second) return;
        archive->push_back({ARCHIVE_FOLDER + folder + "/" + name, bytes});
    }
    int file(const std::string &folder, const std::string &name, const std::vector<uint8_t> &bytes,
             bool read_by_game) {
        if (!put(battle + "/" + folder + "/" + name, bytes)) return 0;
        if (read_by_game) archive_file(folder, name, bytes);
        return 1;
    }
};

// The vertex scale of the first row that names the file (1 when none does).
int32_t row_vertex_scale(const fx_module &m, const char *file) {
    for (int32_t r = 0; r < m.row_count; r++)
        if (m.rows[r].file1 && lower(m.rows[r].file1) == lower(file)) return m.rows[r].vertex_scale;
    return 1;
}

int write_model(writer &w, const fx_module &m, const std::string &folder, const std::string &name,
                const char *file, const fx_file_fact *fact, const fx_ring_model_spec *shaped) {
    const look l = look_of(folder, name);
    // The cone reaches 60 to 100 percent of the model's extent, across and up, in the
    // file's units: the loader multiplies them by the row's vertex scale.
    const int32_t scale = std::max<int32_t>(1, row_vertex_scale(m, file));
    const float reach = sample_fx_model_extent(m.folder, file, scale) / float(scale);
    fx_model_spec spec;
    spec.vertices = fact && fact->source_vertices ? fact->source_vertices : 5 + int(l.file % 8);
    spec.radius = reach * (0.6f + 0.4f * float(l.file >> 4 & 0xFF) / 255.0f);
    spec.height = reach * (0.6f + 0.4f * float(l.file >> 12 & 0x1FF) / 511.0f);
    hue_colour(l.hue, 255, spec.apex);
    hue_colour(l.hue + int(l.file >> 20 & 63) - 32, 120, spec.rim);
    std::vector<uint8_t> polygon;
    if (shaped ? !fx_ring_model_polygon(*shaped, &polygon, w.error)
               : !fx_model_polygon(spec, &polygon, w.error)) {
        *w.error = folder + "/" + name + ": " + *w.error;
        return 0;
    }
    const std::string base = base_of(name);
    rsd_text rsd;
    rsd.polygon = base + ".PLY";
    rsd.attribute = base + ".MAT";
    rsd.group = base + ".GRP";
    const std::string text = rsd_text_build(rsd);
    return w.file(folder, name, std::vector<uint8_t>(text.begin(), text.end()), true) &&
           w.file(folder, base + ".P", polygon, true);
}

// A 4-bit texture: a glow whose rings, spokes or bands (by the file's name) run through
// the palette, one palette row a variation of the module's hue.
int write_texture(writer &w, const std::string &folder, const std::string &name,
                  const fx_file_fact *fact) {
    const look l = look_of(folder, name);
    const int width = fact && fact->width ? fact->width : TEXTURE_SIZE;
    const int height = fact && fact->height ? fact->height : TEXTURE_SIZE;
    const int rows = fact && fact->palette_rows ? fact->palette_rows : 1;
    tim_file t = tim_file_make(0, width, height, rows);
    tex_file tex = tex_file_palettised(width, height, 4, 16, rows);
    tex_file_set(&tex, 8, 1); // index 0 is the colour key
    // Where a palette word names its row, the rows sit where the words look for them.
    const int palette_y = fact ? fact->palette_y : 0;
    t.clut_y = uint16_t(palette_y);
    tex_file_set(&tex, 224, palette_y);
    for (int r = 0; r < rows; r++)
        for (int i = 0; i < 16; i++) {
            uint8_t c[3] = {0, 0, 0};
            if (i) hue_colour(l.hue + 40 * r + int(l.file % 30), 40 + 215 * i / 15, c);
            t.clut[size_t(r * 16 + i)] = i ? tim_color(c[0] >> 3, c[1] >> 3, c[2] >> 3, 1) : 0;
            tex.palette[size_t(r * 16 + i)] =
                i ? 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2] : 0;
        }
    const int pattern = int(l.file >> 8 & 3);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const int dx = x - width / 2, dy = y - height / 2;
            const int d = int(std::sqrt(double(dx * dx + dy * dy)) * 32 / std::max(width, height));
            int v = std::max(0, 15 - d);
            if (pattern == 1 && (d & 2)) v /= 2;                                // rings
            if (pattern == 2 && ((x + y) & 4)) v = v * 3 / 4;                   // stripes
            if (pattern == 3 && (std::abs(dx) > 2 && std::abs(dy) > 2)) v /= 3; // a cross
            tim_file_set_pixel(&t, x, y, uint32_t(v));
            tex.pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(v);
        }
    return w.file(folder, name, tim_file_bytes(t), false) &&
           w.file(folder, base_of(name) + ".TEX", tex_file_bytes(tex), true);
}

// Frames of one cell each, growing a step a frame, their pages taken in turn.
int write_sprites(writer &w, const std::string &folder, const std::string &name,
                  const fx_file_fact *fact) {
    const look l = look_of(folder, name);
    const int frames = fact && fact->sprite_frames ? fact->sprite_frames : DEFAULT_FRAMES;
    const int pages = fact && fact->sprite_pages ? fact->sprite_pages : 1;
    std::vector<shp_writer_frame> out(static_cast<size_t>(frames));
    for (int f = 0; f < frames; f++) {
        const int size = std::min(TEXTURE_SIZE, 8 + int(l.file % 8) + 24 * f / frames);
        shp_writer_item cell;
        cell.x = cell.y = int16_t(-size / 2);
        cell.u = cell.v = int16_t((TEXTURE_SIZE - size) / 2);
        cell.width = cell.height = uint8_t(size);
        cell.page = int16_t(f % pages);
        out[size_t(f)].items = {cell};
    }
    const std::vector<uint8_t> bytes = shp_table_bytes(out);
    const std::string text = spt_hex_text(bytes);
    return w.file(folder, base_of(name) + ".S", bytes, true) &&
           w.file(folder, name, std::vector<uint8_t>(text.begin(), text.end()), false);
}

int write_one(writer &w, const fx_module &m, const std::string &folder, const char *file) {
    if (!file) return 1;
    const std::string name = w.names.of(folder + "/" + file).substr(folder.size() + 1);
    if (!w.done.emplace(lower(folder + "/" + name), 1).second) return 1;
    const fx_file_fact *fact = sample_fx_fact(m.folder, file);
    const std::string ext = extension(name);
    fx_ring_model_spec shaped;
    if (ext == "rsd")
        return write_model(w, m, folder, name, file, fact,
                           sample_fx_ring_model(m, file, &shaped) ? &shaped : nullptr);
    if (ext == "tim") return write_texture(w, folder, name, fact);
    if (ext == "spt") return write_sprites(w, folder, name, fact);
    *w.error = folder + "/" + name + ": no writer for this kind of file";
    return 0;
}

} // namespace

const fx_file_fact *sample_fx_fact(const char *folder, const char *file) {
    if (!folder || !file) return nullptr;
    const std::string f = lower(folder), n = lower(file);
    for (int32_t i = 0; i < fx_facts_magic_limit_count; i++)
        if (lower(fx_facts_magic_limit[i].folder) == f && lower(fx_facts_magic_limit[i].file) == n)
            return &fx_facts_magic_limit[i];
    for (int32_t i = 0; i < fx_facts_summon_enemy_count; i++)
        if (lower(fx_facts_summon_enemy[i].folder) == f &&
            lower(fx_facts_summon_enemy[i].file) == n)
            return &fx_facts_summon_enemy[i];
    return nullptr;
}

// A model's extent grows with its row's vertex scale, as the square root: the rows of
// larger models carry larger scales, and their modules draw them at smaller matrix
// scales, so that a model of the rule's extent drawn at its module's usual scale spans
// about its target (a few hundred units).
float sample_fx_model_extent(const char *folder, const char *file, int32_t vertex_scale) {
    constexpr float UNITS_PER_ROOT_SCALE = 40.0f;
    if (folder && file) {
        const std::string f = lower(folder), n = lower(file);
        for (int32_t i = 0; i < fx_model_size_count; i++)
            if (lower(fx_model_sizes[i].folder) == f && lower(fx_model_sizes[i].file) == n)
                return float(fx_model_sizes[i].extent);
    }
    return UNITS_PER_ROOT_SCALE * std::sqrt(float(std::max<int32_t>(1, vertex_scale)));
}

int sample_write_fx(const std::string &data, std::vector<lgp_writer_file> *archive,
                    std::string *error) {
    writer w{data + "/battle", archive, error, {}, {}, {}};
    // The battle's own effect folders already stand there: their spelling holds.
    for (const char *own : {"MAGIC", "EFFECT"})
        w.names.of(own);
    for (const lgp_writer_file &f : *archive)
        if (f.path.find('/') == std::string::npos) w.archived.emplace("/" + lower(f.path), 1);
    for (int32_t i = 0; i < fx_module_total(); i++) {
        const fx_module *m = fx_module_at(i);
        if (!m || !m->folder || m->row_count <= 0) continue;
        const std::string folder = w.names.of(m->folder);
        std::error_code code;
        std::filesystem::create_directories(w.battle + "/" + folder, code);
        if (code) {
            *error = w.battle + "/" + folder + ": " + code.message();
            return 0;
        }
        for (int32_t r = 0; r < m->row_count; r++)
            if (!write_one(w, *m, folder, m->rows[r].file1) ||
                !write_one(w, *m, folder, m->rows[r].file2))
                return 0;
    }
    return 1;
}
