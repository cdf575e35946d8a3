// Effect entries run over a damaged file of their folder. The input's first line names the
// entry and the file ("MAGIC/FIRE FI_A01.S", "SUMMON/VELUN:2 EXP_1.P"; a name that matches
// nothing picks an entry, or a file of the folder, by its hash); five bytes then give the
// target mask, the acting actor, the frame count and the seed; the rest is the file. The
// magic archive of a sample data set is written once; each run appends the file at its end
// and points the file's entry there, the entry before put back, so that a run costs the
// effect and not the archive's 4 MB. The entry runs on the battle scene through the trace
// runner, which loads the folder's files anew each run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/bytes.h"
#include "effects/registry.h"
#include "file/lgp.h"
#include "host/host_file.h"
#include "fuzz_support.h"
#include "fx_trace.h"
#include "lgp_writer.h"
#include "sample.h"
#include "sample_fx.h"

namespace {

constexpr size_t HEADER = 5;
constexpr size_t LONGEST_LINE = 80;
constexpr int32_t MOST_FRAMES = 40;
constexpr char ARCHIVE_FOLDER[] = "KV3/DATA/BATTLE/";
constexpr int MAGIC_SLOT = 3;

struct runnable {
    std::string spec; // FOLDER:N
    std::string folder;
    fx_trace_entry entry;
};

// An archive entry as written: its name and folder, where its record lies in the table.
struct stored {
    std::string name, folder;
    size_t record;
};

struct world {
    std::string root, archive;
    std::vector<lgp_writer_file> magic; // the sample's magic archive, as written
    std::vector<uint8_t> image;
    std::vector<stored> table;
    std::vector<runnable> entries;
    FILE *file = nullptr;
    // The entry pointed at the appended file, and where its own data lies.
    size_t patched = SIZE_MAX;
    uint32_t patched_offset = 0;
};

std::string upper(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

uint32_t hash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s)
        h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

// The names of the table's entries, and the folders of the names stored more than once.
std::vector<stored> read_table(const std::vector<uint8_t> &image) {
    std::vector<stored> table;
    byte_reader r(image.data(), image.size());
    r.skip(12);
    const uint32_t count = r.u32();
    for (uint32_t k = 0; k < count && r.ok(); k++) {
        const size_t at = r.pos;
        const char *name = reinterpret_cast<const char *>(image.data() + at);
        table.push_back({std::string(name, strnlen(name, LGP_NAME_SIZE)), "", at});
        r.skip(LGP_ENTRY_RECORD);
    }
    r.skip(size_t(LGP_KEY_COUNT) * LGP_KEY_COUNT * 4);
    const uint16_t groups = r.u16();
    for (uint16_t g = 0; g < groups && r.ok(); g++) {
        const uint16_t copies = r.u16();
        for (uint16_t c = 0; c < copies && r.ok() && r.has(LGP_FOLDER_SIZE + 2); c++) {
            const char *folder = reinterpret_cast<const char *>(image.data() + r.pos);
            std::string text(folder, strnlen(folder, LGP_FOLDER_SIZE));
            r.skip(LGP_FOLDER_SIZE);
            const uint16_t k = r.u16();
            if (k < table.size()) table[k].folder = text;
        }
    }
    return table;
}

// The sample tree once, its magic archive written and its table read.
world &the_world(void) {
    static world w;
    static bool ready = false;
    if (ready) return w;
    ready = true;
    w.root = fuzz_root("fuzz_fx_modules").string();
    std::string error;
    const std::string data = w.root + "/kv3/data";
    if (!sample_write_tree(w.root, &error) || !sample_effect_archive(data, &w.magic, &error) ||
        !sample_write_fx(data, &w.magic, &error) || !sample_summon_models(&w.magic, &error) ||
        !lgp_build(w.magic, &w.image, &error)) {
        fprintf(stderr, "fuzz_fx_modules: the sample: %s\n", error.c_str());
        abort();
    }
    // The writers move the data root to make their files; the runs read the tree.
    host_set_data_root(w.root.c_str());
    w.archive = data + "/battle/mdemo.lgp";
    w.file = fopen(w.archive.c_str(), "w+b");
    if (!w.file || fwrite(w.image.data(), 1, w.image.size(), w.file) != w.image.size() ||
        fflush(w.file) != 0) {
        fprintf(stderr, "fuzz_fx_modules: cannot write %s\n", w.archive.c_str());
        abort();
    }
    w.table = read_table(w.image);
    for (int32_t i = 0; i < fx_module_total(); i++) {
        const fx_module *m = fx_module_at(i);
        for (int32_t e = 0; m && m->folder && e < m->entry_count; e++)
            if (m->entries[e].start)
                w.entries.push_back({std::string(m->folder) + ":" + std::to_string(e + 1),
                                     m->folder, m->entries[e].start});
    }
    for (const char *own : {"EFFECT/HITMARK", "MAGIC/LIMIT"})
        if (fx_trace_entry entry = fx_trace_find(own, &error))
            w.entries.push_back({own, own, entry});
    return w;
}

// The archive's files of a folder, by their paths as written.
std::vector<const lgp_writer_file *> folder_files(const world &w, const std::string &folder) {
    const std::string prefix = upper(ARCHIVE_FOLDER + folder + "/");
    std::vector<const lgp_writer_file *> files;
    for (const lgp_writer_file &f : w.magic)
        if (upper(f.path).rfind(prefix, 0) == 0) files.push_back(&f);
    return files;
}

// The table record of a file written as "FOLDER/NAME": the name's own, or the copy of its
// folder when the name is stored more than once.
const stored *entry_record(const world &w, const std::string &path) {
    const size_t cut = path.rfind('/');
    const std::string folder = upper(path.substr(0, cut)), name = upper(path.substr(cut + 1));
    for (const stored &s : w.table)
        if (upper(s.name) == name && (s.folder.empty() || upper(s.folder) == folder)) return &s;
    return nullptr;
}

bool put_at(FILE *file, const void *bytes, size_t size, size_t at) {
    return fseeko(file, off_t(at), SEEK_SET) == 0 && fwrite(bytes, 1, size, file) == size;
}

// The archive as written but for one file, appended after its end with its own data header,
// and its entry's offset pointed there; the file patched before gets its offset back.
bool replace_file(world &w, const stored &s, std::string_view bytes) {
    uint8_t word[4];
    if (w.patched != SIZE_MAX) {
        put_le32(word, w.patched_offset);
        if (!put_at(w.file, word, 4, w.patched + LGP_NAME_SIZE)) return false;
        w.patched = SIZE_MAX;
    }
    if (fflush(w.file) != 0 || ftruncate(fileno(w.file), off_t(w.image.size())) != 0) return false;
    const uint32_t offset = le32(w.image.data() + s.record + LGP_NAME_SIZE);
    if (size_t(offset) + LGP_DATA_HEADER > w.image.size()) return false;
    uint8_t head[LGP_DATA_HEADER];
    std::memcpy(head, w.image.data() + offset, LGP_NAME_SIZE);
    put_le32(head + LGP_NAME_SIZE, uint32_t(bytes.size()));
    if (!put_at(w.file, head, sizeof head, w.image.size()) ||
        !put_at(w.file, bytes.data(), bytes.size(), w.image.size() + LGP_DATA_HEADER))
        return false;
    put_le32(word, uint32_t(w.image.size()));
    if (!put_at(w.file, word, 4, s.record + LGP_NAME_SIZE) || fflush(w.file) != 0) return false;
    w.patched = s.record;
    w.patched_offset = offset;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    world &w = the_world();
    if (w.entries.empty()) return 0;
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const size_t end = input.find('\n');
    if (end == std::string_view::npos || end > LONGEST_LINE || size - end - 1 < HEADER) return 0;
    const std::string_view line = input.substr(0, end);
    const size_t space = line.find(' ');
    const std::string spec(line.substr(0, space));
    const std::string_view wanted = space == std::string_view::npos ? "" : line.substr(space + 1);

    std::string error;
    runnable r;
    r.entry = fx_trace_find(spec, &error);
    if (r.entry) {
        r.folder = spec.substr(0, spec.find(':'));
    } else {
        r = w.entries[hash(spec) % w.entries.size()];
    }
    const uint8_t *h = data + end + 1;
    fx_trace_request request;
    request.root = w.root;
    request.targets = uint16_t(h[0] | h[1] << 8);
    request.actor = h[2] % 10;
    request.frames = 1 + h[3] % MOST_FRAMES;
    request.seed = h[4];
    const std::string_view file = input.substr(end + 1 + HEADER);

    // The damaged file: the folder's file of that name, else one picked by the name's hash.
    const std::vector<const lgp_writer_file *> files = folder_files(w, r.folder);
    if (!files.empty()) {
        const lgp_writer_file *chosen = files[hash(wanted) % files.size()];
        for (const lgp_writer_file *f : files) {
            const std::string path = upper(f->path);
            if (path.size() > wanted.size() &&
                path.compare(path.size() - wanted.size(), wanted.size(), upper(wanted)) == 0 &&
                path[path.size() - wanted.size() - 1] == '/')
                chosen = f;
        }
        const stored *s = entry_record(w, chosen->path);
        if (!s || !replace_file(w, *s, file)) return 0;
    }
    // The trace's set-up opens the archives on its first run; later runs reopen the
    // rewritten one.
    static bool opened = false;
    if (opened && lgp_open(w.archive.c_str(), MAGIC_SLOT) != 1) return 0;
    fx_trace_result result;
    fx_trace_run(r.entry, request, &result, &error);
    opened = true;
    return 0;
}
