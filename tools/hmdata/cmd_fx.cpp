// hmdata fx: the effect modules of the registry, one line a module (its folder, its
// entries, its start-table and other rows, its preload rows, built or not), and the trace
// of one entry run on the battle scene over a data set: its hits, sounds and end by frame;
// pictures of such a run's frames, and a contact sheet of the built modules (or those
// named) with a line a module of its four frames (the most lit of each quarter of its
// life), the pixels each lights against the bare stage and the draws they make.
#include "hmdata.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/fx/dispatch.h"
#include "dbg/dbg.h"
#include "effects/registry.h"
#include "fx_trace.h"
#include "host/host_text.h"
#include "png_writer.h"
#include "tool_file.h"

static int run_fx(int argc, char **argv);

HMDATA_COMMAND(fx_command, "fx",
               "fx list\n"
               "fx trace FOLDER[:ENTRY] [--targets MASK] [--actor N] [--frames F] [--seed S]"
               " [--root DIR]\n"
               "fx snapshot FOLDER[:ENTRY] --frames A,B,... --out DIR [--targets MASK]"
               " [--actor N] [--seed S] [--root DIR]\n"
               "fx sheet --out FILE.png [--folders FOLDER[:ENTRY],...] [--root DIR]\n",
               run_fx);

namespace {

const char *kind_name(uint8_t kind) {
    switch (kind) {
    case MAGIC_TYPE:
        return "MAGIC";
    case SUMMON_TYPE:
        return "SUMMON";
    case ITEM_TYPE:
        return "ITEM";
    case FIXED_THROW_TYPE:
        return "THROW";
    case WEAPON_THROW_TYPE:
        return "WEAPON";
    case BLUE_TYPE:
        return "ENEMYSKILL";
    case LIMIT_TYPE:
        return "LIMIT";
    case MONSTERMAG_TYPE:
        return "MONSTERMAG";
    default:
        return "KIND";
    }
}

std::string reach_text(const fx_reach &r) {
    char t[64];
    switch (r.how) {
    case FX_AT_START:
        snprintf(t, sizeof t, "%s %u", kind_name(r.kind), unsigned(r.id));
        break;
    case FX_AT_ALL_TARGET:
        snprintf(t, sizeof t, "all-target MAGIC %u", unsigned(r.id));
        break;
    case FX_AT_SUMMON:
        snprintf(t, sizeof t, "summon %u", unsigned(r.id));
        break;
    case FX_AT_EXTRA_MODEL:
        snprintf(t, sizeof t, "extra-model %s %u", kind_name(r.kind), unsigned(r.id));
        break;
    case FX_AT_EXTRA_START:
        snprintf(t, sizeof t, "extra %u", unsigned(r.id));
        break;
    case FX_AT_LIMIT_HIT:
        snprintf(t, sizeof t, "limit-hit %u", unsigned(r.id));
        break;
    case FX_AT_BOSS_DEATH:
        snprintf(t, sizeof t, "boss-death");
        break;
    default:
        return "";
    }
    return t;
}

int list_modules(void) {
    const int32_t n = fx_module_total();
    for (int32_t i = 0; i < n; i++) {
        const fx_module *m = fx_module_at(i);
        std::string line = m->folder ? m->folder : "?";
        line += " entries";
        for (int32_t e = 0; e < m->entry_count; e++)
            line += std::string(e ? "," : " ") + (m->entries[e].name ? m->entries[e].name : "?");
        std::string rows;
        for (int32_t r = 0; r < m->reach_count; r++) {
            const std::string t = reach_text(m->reach[r]);
            if (!t.empty()) rows += (rows.empty() ? "" : ", ") + t;
        }
        line += " rows " + (rows.empty() ? std::string("none") : rows);
        line += " preload";
        if (!m->preload_count) line += " none";
        for (int32_t p = 0; p < m->preload_count; p++)
            line += std::string(p ? "," : " ") + std::to_string(m->preload_rows[p]);
        line += fx_module_built(m) ? " built" : " not built";
        printf("%s\n", line.c_str());
    }
    return 0;
}

// The sample folder scripts/play builds, unless the environment names a data root.
std::string default_root(void) {
    const char *env = getenv("HARROWMERE_ROOT");
    if (env && env[0]) return env;
    return std::string(HM_SOURCE_DIR) + "/sample";
}

// The engine's debug lines go to standard error: standard output is the command's own.
void debug_to_stderr(void) {
    static log_file to_stderr{};
    to_stderr.on = 1;
    to_stderr.stream = stderr;
    static log_file *const log = &to_stderr;
    static const int32_t on = 1, off = 0;
    static const debug_routing routing = {&on, &off, &log};
    debug_set_routing(&routing);
}

struct fx_options {
    fx_trace_request request;
    std::vector<int32_t> frames;      // --frames of a snapshot
    std::vector<std::string> folders; // --folders of a sheet
    std::string out;
};

// "MAGIC/FIRE,LIMIT/QUELD:2": the names, none empty.
bool name_list(const std::string &text, std::vector<std::string> *out) {
    out->clear();
    for (size_t at = 0; at <= text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        if (comma == at) return false;
        out->push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
    return !out->empty();
}

// "4,9,16": frames not negative, at least one.
bool frame_list(const char *text, std::vector<int32_t> *out) {
    out->clear();
    const char *p = text;
    while (*p) {
        char *end = nullptr;
        const long f = strtol(p, &end, 10);
        if (end == p || f < 0 || f > 100000) return false;
        out->push_back(int32_t(f));
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',') return false;
    }
    return !out->empty();
}

// The options from argv[first]; an error text, empty when they are good.
std::string read_options(int argc, char **argv, int first, bool snapshot, fx_options *o) {
    o->request.root = default_root();
    for (int i = first; i < argc; i++) {
        const std::string word = argv[i];
        if (i + 1 >= argc) return word + " needs a value";
        const char *value = argv[++i];
        if (word == "--targets")
            o->request.targets = uint16_t(strtoul(value, nullptr, 16));
        else if (word == "--actor")
            o->request.actor = int32_t(strtol(value, nullptr, 10));
        else if (word == "--frames" && snapshot) {
            if (!frame_list(value, &o->frames)) return "--frames takes frames like 2,8,14";
        } else if (word == "--frames")
            o->request.frames = int32_t(strtol(value, nullptr, 10));
        else if (word == "--seed")
            o->request.seed = uint32_t(strtoul(value, nullptr, 10));
        else if (word == "--root")
            o->request.root = value;
        else if (word == "--out")
            o->out = value;
        else if (word == "--folders") {
            if (!name_list(value, &o->folders)) return "--folders takes modules like A,B:2";
        } else
            return "unknown option " + word;
    }
    if (o->request.actor < 0 || o->request.actor > 9 || o->request.frames < 0)
        return "the actor is 0-9 and the frames not negative";
    return "";
}

int trace(int argc, char **argv) {
    if (argc < 3) return hmdata_usage(&fx_command, "trace needs a module");
    fx_options o;
    const std::string bad = read_options(argc, argv, 3, false, &o);
    if (!bad.empty()) return hmdata_usage(&fx_command, bad.c_str());
    if (!o.folders.empty()) return hmdata_usage(&fx_command, "--folders is the sheet's");
    debug_to_stderr();
    std::string error;
    fx_trace_entry entry = fx_trace_find(argv[2], &error);
    fx_trace_result result;
    if (!entry || !fx_trace_run(entry, o.request, &result, &error)) {
        fprintf(stderr, "hmdata fx: %s\n", error.c_str());
        return 1;
    }
    for (const std::string &line : result.lines)
        printf("%s\n", line.c_str());
    return 0;
}

int write_png(const std::string &path, int32_t width, int32_t height,
              const std::vector<uint8_t> &rgb) {
    const std::vector<uint8_t> bytes = png_rgb_bytes(width, height, rgb);
    if (!bytes.empty() && tool_write_file(path.c_str(), bytes.data(), bytes.size())) return 1;
    fprintf(stderr, "hmdata fx: %s: cannot write\n", path.c_str());
    return 0;
}

// "MAGIC/FIRE:2" as a file name's start: "MAGIC-FIRE-2" (entry 1 when none is named).
std::string picture_stem(const std::string &spec) {
    const size_t colon = spec.find(':');
    std::string stem = spec.substr(0, colon);
    for (char &c : stem)
        if (c == '/' || c == '\\') c = '-';
    return stem + "-" + (colon == std::string::npos ? "1" : spec.substr(colon + 1));
}

int snapshot(int argc, char **argv) {
    if (argc < 3) return hmdata_usage(&fx_command, "snapshot needs a module");
    fx_options o;
    const std::string bad = read_options(argc, argv, 3, true, &o);
    if (!bad.empty()) return hmdata_usage(&fx_command, bad.c_str());
    if (o.frames.empty() || o.out.empty())
        return hmdata_usage(&fx_command, "snapshot needs --frames and --out");
    if (!o.folders.empty()) return hmdata_usage(&fx_command, "--folders is the sheet's");
    debug_to_stderr();
    std::string error;
    fx_trace_entry entry = fx_trace_find(argv[2], &error);
    o.request.pictures = o.frames;
    o.request.frames = 0;
    for (int32_t f : o.frames)
        o.request.frames = f + 1 > o.request.frames ? f + 1 : o.request.frames;
    fx_trace_result result;
    if (!entry || !fx_trace_run(entry, o.request, &result, &error)) {
        fprintf(stderr, "hmdata fx: %s\n", error.c_str());
        return 1;
    }
    std::error_code code;
    std::filesystem::create_directories(o.out, code);
    for (const std::string &line : result.lines)
        printf("%s\n", line.c_str());
    const std::string stem = o.out + "/" + picture_stem(argv[2]);
    for (const fx_trace_picture &p : result.pictures) {
        const std::string path = stem + "-f" + std::to_string(p.frame) + ".png";
        if (!write_png(path, p.width, p.height, p.rgb)) return 1;
        printf("picture %d %s\n", p.frame, path.c_str());
    }
    return 0;
}

// The contact sheet: a row a built module, four of its frames at a quarter of their size
// (the battle's 332 rows, not the menu's below) and its folder written under them; two
// modules side by side.
constexpr int32_t BATTLE_ROWS = 332;
constexpr int32_t SHEET_SCALE = 4;
constexpr int32_t SHEET_FRAMES = 4;
constexpr int32_t SHEET_GAP = 4;
constexpr int32_t SHEET_COLUMNS = 2;
constexpr int32_t SHEET_LONGEST_RUN = 1800;

struct sheet {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB
};

// The frames a module is pictured at: SHEET_FRAMES groups of SHEET_CANDIDATES spread over
// its life (up to its last draw when it outlives the longest run); the sheet shows, of each group,
// the frame that lights the most pixels, so that a module whose forms come and go between the
// groups' first frames is still shown with them (of frames that light as many, such as a
// darkened stage's, the one with the most effect draws).
constexpr int32_t SHEET_CANDIDATES = 3;
std::vector<int32_t> candidate_frames(int32_t end, int32_t last_drawn) {
    const int32_t n = SHEET_FRAMES * SHEET_CANDIDATES;
    const int32_t life = end >= 0 ? end : last_drawn >= 0 ? last_drawn + 1 : SHEET_LONGEST_RUN;
    std::vector<int32_t> frames;
    for (int32_t k = 0; k < n; k++) {
        const int32_t f = life > n ? 1 + (life - 1) * k / n : k;
        if (frames.empty() || f > frames.back()) frames.push_back(f);
    }
    return frames;
}

void paste_quarter(const fx_trace_picture &p, int32_t left, int32_t top, sheet *s) {
    const int32_t w = p.width / SHEET_SCALE;
    const int32_t h = (p.height < BATTLE_ROWS ? p.height : BATTLE_ROWS) / SHEET_SCALE;
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            uint32_t sum[3] = {0, 0, 0};
            for (int32_t j = 0; j < SHEET_SCALE; j++)
                for (int32_t i = 0; i < SHEET_SCALE; i++) {
                    const size_t at = (size_t(y * SHEET_SCALE + j) * size_t(p.width) +
                                       size_t(x * SHEET_SCALE + i)) *
                                      3;
                    for (int k = 0; k < 3; k++)
                        sum[k] += p.rgb[at + size_t(k)];
                }
            const uint32_t n = SHEET_SCALE * SHEET_SCALE;
            s->pixels[size_t(top + y) * size_t(s->width) + size_t(left + x)] =
                (sum[0] / n) << 16 | (sum[1] / n) << 8 | sum[2] / n;
        }
}

// The built-in debug font, white on the sheet's black.
void caption(const std::string &text, int32_t left, int32_t top, sheet *s) {
    host_dc dc{};
    dc.pixels = reinterpret_cast<uint8_t *>(s->pixels.data());
    dc.width = s->width;
    dc.height = s->height;
    dc.pitch = s->width * 4;
    dc.bytes_per_pixel = 4;
    dc.r_mask = 0xFF0000u;
    dc.g_mask = 0x00FF00u;
    dc.b_mask = 0x0000FFu;
    dc.bk_color = 0;
    dc.text_color = 0xFFFFFFu;
    host_dc_text_out(&dc, left, top, text.c_str(), int32_t(text.size()));
}

// A module's name for people: its folder, or its first entry's name where it has none.
const char *module_name(const fx_module *m) {
    return m->folder ? m->folder : m->entries[0].name;
}

// A module on the sheet: its entry and the name it is shown and reported by.
struct sheet_module {
    const fx_module *module;
    fx_trace_entry entry;
    std::string name;
};

// The modules the sheet shows: those named, or every built one.
int sheet_modules(const std::vector<std::string> &names, std::vector<sheet_module> *out) {
    for (const std::string &name : names) {
        std::string error;
        int32_t n = 0;
        const fx_module *m = fx_trace_module(name, &n, &error);
        fx_trace_entry entry = m ? fx_trace_find(name, &error) : nullptr;
        if (!entry) {
            fprintf(stderr, "hmdata fx: %s\n", error.c_str());
            return 0;
        }
        out->push_back({m, entry, name});
    }
    for (int32_t i = 0; names.empty() && i < fx_module_total(); i++) {
        const fx_module *m = fx_module_at(i);
        if (fx_module_built(m) && m->entries[0].start)
            out->push_back({m, m->entries[0].start, module_name(m)});
    }
    if (out->empty()) fprintf(stderr, "hmdata fx: no module is built\n");
    return !out->empty();
}

// The stage with no effect on it, to tell the pixels a module lights.
int32_t bare_stage(uint16_t, int32_t) {
    return 0;
}

// The battle rows' pixels of a frame that differ from the bare stage's.
int32_t lit_pixels(const fx_trace_picture &p, const fx_trace_picture &bare) {
    const size_t rows = size_t(std::min(p.height, BATTLE_ROWS));
    if (p.width != bare.width || p.height != bare.height) return 0;
    int32_t lit = 0;
    for (size_t at = 0; at < rows * size_t(p.width) * 3; at += 3)
        if (!std::equal(&p.rgb[at], &p.rgb[at] + 3, &bare.rgb[at])) lit++;
    return lit;
}

std::string joined(const std::vector<int32_t> &values) {
    std::string text;
    for (int32_t v : values)
        text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
}

// A module's frames on the sheet: one a group of candidates, with the pixels each lights
// and the effect draws it makes.
struct shown_frames {
    std::vector<fx_trace_picture> pictures;
    std::vector<int32_t> frames, lit, draws;
    int32_t most_lit(void) const {
        return lit.empty() ? 0 : *std::max_element(lit.begin(), lit.end());
    }
};

// Three runs of the entry: to its end (which spreads its candidate frames), of the bare stage
// at those frames and of the entry keeping them; of each group the most lit frame is shown.
// The bare stage runs the same at any place in a sheet, so it is run afresh beside each
// module rather than kept for every frame any module asks for.
int picture_module(fx_trace_entry entry, const fx_trace_request &side, shown_frames *out,
                   std::string *error) {
    fx_trace_request request = side;
    request.frames = SHEET_LONGEST_RUN;
    request.until_end = true;
    fx_trace_result first;
    if (!fx_trace_run(entry, request, &first, error)) return 0;
    request = side;
    request.pictures = candidate_frames(first.end, first.last_drawn);
    request.frames = request.pictures.back() + 1;
    fx_trace_result bare, shown;
    if (!fx_trace_run(bare_stage, request, &bare, error) ||
        !fx_trace_run(entry, request, &shown, error))
        return 0;
    const size_t n = shown.pictures.size();
    if (bare.pictures.size() != n) {
        *error = "the bare stage kept other frames";
        return 0;
    }
    std::vector<int32_t> lit(n);
    for (size_t k = 0; k < n; k++)
        lit[k] = lit_pixels(shown.pictures[k], bare.pictures[k]);
    *out = {};
    for (size_t g = 0; g < size_t(SHEET_FRAMES); g++) {
        const size_t from = g * n / SHEET_FRAMES, to = (g + 1) * n / SHEET_FRAMES;
        if (from >= to) continue;
        size_t best = from;
        for (size_t k = from + 1; k < to; k++)
            if (lit[k] > lit[best] ||
                (lit[k] == lit[best] && shown.pictures[k].draws > shown.pictures[best].draws))
                best = k;
        out->frames.push_back(shown.pictures[best].frame);
        out->lit.push_back(lit[best]);
        out->draws.push_back(shown.pictures[best].draws);
        out->pictures.push_back(std::move(shown.pictures[best]));
    }
    return 1;
}

// A row a module, and a line a module on standard output: its four frames, the pixels each
// lights against the bare stage and the effect draws it makes. A module listed by default
// whose first entry lights nothing (a hit of a chain, a form for more targets) is shown by
// the first of its other entries that does.
int make_sheet(int argc, char **argv) {
    fx_options o;
    const std::string bad = read_options(argc, argv, 2, false, &o);
    if (!bad.empty()) return hmdata_usage(&fx_command, bad.c_str());
    if (o.out.empty()) return hmdata_usage(&fx_command, "sheet needs --out FILE.png");
    debug_to_stderr();
    std::vector<sheet_module> shown_modules;
    if (!sheet_modules(o.folders, &shown_modules)) return 1;
    const int32_t tile_w = 640 / SHEET_SCALE, tile_h = BATTLE_ROWS / SHEET_SCALE;
    const int32_t cell_w = SHEET_FRAMES * (tile_w + SHEET_GAP) + 4 * SHEET_GAP;
    const int32_t cell_h = tile_h + HOST_TEXT_CELL_HEIGHT + 2 * SHEET_GAP;
    const int32_t count = int32_t(shown_modules.size());
    const int32_t columns = count < SHEET_COLUMNS ? 1 : SHEET_COLUMNS;
    const int32_t rows = (count + columns - 1) / columns;
    sheet s;
    s.width = columns * cell_w;
    s.height = rows * cell_h;
    s.pixels.assign(size_t(s.width) * size_t(s.height), 0);
    // Party-side modules strike the first enemy; the enemies' strike the first member.
    auto side_request = [&](bool enemy) {
        fx_trace_request request = o.request;
        request.actor = enemy ? 4 : 0;
        request.targets = enemy ? 0x1 : 0x10;
        return request;
    };
    std::vector<std::string> lines;
    for (int32_t n = 0; n < count; n++) {
        sheet_module &m = shown_modules[size_t(n)];
        const fx_trace_request side = side_request(m.module->family == FX_ENEMY);
        shown_frames shown;
        std::string error;
        if (!picture_module(m.entry, side, &shown, &error)) {
            fprintf(stderr, "hmdata fx: %s: %s\n", m.name.c_str(), error.c_str());
            return 1;
        }
        for (int32_t e = 1; o.folders.empty() && shown.most_lit() == 0 &&
                            e < m.module->entry_count && m.module->folder;
             e++) {
            if (!m.module->entries[e].start) continue;
            shown_frames other;
            if (!picture_module(m.module->entries[e].start, side, &other, &error)) {
                fprintf(stderr, "hmdata fx: %s: %s\n", m.name.c_str(), error.c_str());
                return 1;
            }
            if (other.most_lit() == 0) continue;
            shown = std::move(other);
            m.name = std::string(m.module->folder) + ":" + std::to_string(e + 1);
        }
        const int32_t left = n % columns * cell_w + SHEET_GAP;
        const int32_t top = n / columns * cell_h + SHEET_GAP;
        for (size_t k = 0; k < shown.pictures.size(); k++)
            paste_quarter(shown.pictures[k], left + int32_t(k) * (tile_w + SHEET_GAP), top, &s);
        caption(m.name, left, top + tile_h + SHEET_GAP / 2, &s);
        lines.push_back("module " + m.name + " frames " + joined(shown.frames) + " lit " +
                        joined(shown.lit) + " draws " + joined(shown.draws));
    }
    for (const std::string &line : lines)
        printf("%s\n", line.c_str());
    std::vector<uint8_t> rgb;
    rgb.reserve(s.pixels.size() * 3);
    for (uint32_t p : s.pixels)
        rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    if (!write_png(o.out, s.width, s.height, rgb)) return 1;
    printf("sheet %s modules %d\n", o.out.c_str(), int(count));
    return 0;
}

} // namespace

static int run_fx(int argc, char **argv) {
    if (argc >= 2 && !strcmp(argv[1], "list")) return list_modules();
    if (argc >= 2 && !strcmp(argv[1], "trace")) return trace(argc, argv);
    if (argc >= 2 && !strcmp(argv[1], "snapshot")) return snapshot(argc, argv);
    if (argc >= 2 && !strcmp(argv[1], "sheet")) return make_sheet(argc, argv);
    return hmdata_usage(&fx_command, "list, trace, snapshot or sheet");
}
