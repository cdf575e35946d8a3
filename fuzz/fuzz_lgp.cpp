// An archive made of any bytes: opened, every entry looked up by name and by folder, sized
// and read, directly and through the file layer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file/file.h"
#include "file/lgp.h"
#include "fuzz_support.h"
#include "host/host_file.h"
#include "mem/mem.h"

static const char SRC[] = "fuzz/fuzz_lgp";

// The data root: a folder of the working directory, reused by every run (fuzz/run works
// in the build folder).
static std::string archive_path() {
    static std::string path;
    if (path.empty()) {
        path = (fuzz_root("fuzz_lgp_root") / "in.lgp").string();
    }
    return path;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string path = archive_path();
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    if (!lgp_open("in.lgp", 0)) return 0;
    const lgp_slot *s = lgp_get_slot(0);
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    mode.in_archive = 1;
    std::vector<uint8_t> buffer;
    for (int32_t i = 0; i < s->entry_count && i < 64; i++) {
        std::string name = s->entries[i].name;
        std::vector<std::string> paths = {name};
        if (s->entries[i].conflict) {
            const lgp_conflict &c = s->conflicts[s->entries[i].conflict - 1];
            for (int32_t k = 0; k < c.count && k < 4; k++)
                paths.push_back(std::string(c.folders[k].folder) + "/" + name);
        }
        for (const std::string &p : paths) {
            uint32_t offset = lgp_find(p.c_str(), 0);
            uint32_t length = lgp_entry_size(offset, 0);
            if (offset && length < (1u << 20)) {
                buffer.resize(length);
                lgp_read(offset, 0, buffer.data(), length);
            }
            int32_t loaded = 0;
            void *block = file_load_mode(&mode, &loaded, p.c_str());
            if (block) mem_free(block, SRC, __LINE__);
        }
    }
    lgp_close(0);
    return 0;
}
