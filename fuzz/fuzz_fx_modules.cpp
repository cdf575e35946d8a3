// Effect entries run over any folder data: the first bytes pick a built entry (a module's
// of the registry, or one of the battle's own effects), its target mask, acting actor,
// frame count and seed; the rest, cut at the part marks, replaces each file of the
// entry's folder in the magic archive of a sample data set made once. The entry runs on
// the battle scene through the trace runner, which loads the folder's files anew each run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/registry.h"
#include "file/lgp.h"
#include "fuzz_support.h"
#include "fx_trace.h"
#include "lgp_writer.h"
#include "sample.h"
#include "sample_fx.h"

namespace {

constexpr size_t HEADER = 6;
constexpr int32_t MOST_FRAMES = 40;
constexpr char ARCHIVE_FOLDER[] = "KV3/DATA/BATTLE/";

struct runnable {
    std::string folder;
    fx_trace_entry entry;
};

struct world {
    std::string root, archive;
    std::vector<lgp_writer_file> magic; // the sample's magic archive
    std::vector<runnable> entries;
    bool ready = false;
};

std::string upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// The sample tree once, and the list its magic archive was built from.
world &the_world(void) {
    static world w;
    if (w.ready) return w;
    w.ready = true;
    w.root = fuzz_root("fuzz_fx_modules").string();
    std::string error;
    const std::string data = w.root + "/kv3/data";
    if (!sample_write_tree(w.root, &error) || !sample_effect_archive(data, &w.magic, &error) ||
        !sample_write_fx(data, &w.magic, &error) || !sample_summon_models(&w.magic, &error)) {
        fprintf(stderr, "fuzz_fx_modules: the sample: %s\n", error.c_str());
        abort();
    }
    w.archive = data + "/battle/mdemo.lgp";
    for (int32_t i = 0; i < fx_module_total(); i++) {
        const fx_module *m = fx_module_at(i);
        for (int32_t e = 0; m && m->folder && e < m->entry_count; e++)
            if (m->entries[e].start) w.entries.push_back({m->folder, m->entries[e].start});
    }
    for (const char *own : {"EFFECT/HITMARK", "MAGIC/LIMIT"})
        if (fx_trace_entry entry = fx_trace_find(own, &error)) w.entries.push_back({own, entry});
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < HEADER) return 0;
    world &w = the_world();
    if (w.entries.empty()) return 0;
    const runnable &r = w.entries[data[0] % w.entries.size()];
    fx_trace_request request;
    request.root = w.root;
    request.targets = uint16_t(data[1] | data[2] << 8);
    request.actor = data[3] % 10;
    request.frames = 1 + data[4] % MOST_FRAMES;
    request.seed = data[5];

    // The folder's files in the archive, each replaced by the next part of the input.
    const std::string prefix = upper(ARCHIVE_FOLDER + r.folder + "/");
    std::vector<lgp_writer_file> files = w.magic;
    size_t count = 0;
    for (const lgp_writer_file &f : files)
        if (upper(f.path).rfind(prefix, 0) == 0) count++;
    const std::vector<std::string_view> parts = fuzz_parts(data + HEADER, size - HEADER, count);
    size_t next = 0;
    for (lgp_writer_file &f : files)
        if (upper(f.path).rfind(prefix, 0) == 0 && next < parts.size()) {
            const std::string_view part = parts[next++];
            f.data.assign(part.begin(), part.end());
        }
    std::string error;
    if (!lgp_write_file(w.archive.c_str(), files, &error)) return 0;
    // The trace's set-up opens the archives on its first run; later runs reopen the
    // rewritten one.
    static bool opened = false;
    if (opened && lgp_open(w.archive.c_str(), 3) != 1) return 0;
    fx_trace_result result;
    fx_trace_run(r.entry, request, &result, &error);
    opened = true;
    return 0;
}
