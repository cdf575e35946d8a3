// Host files for the tools.
#include "tool_file.h"

#include <cstdio>
#include <filesystem>

#include "host/host_file.h"

int tool_read_file(const char *host_path, std::vector<uint8_t> *out) {
    FILE *f = fopen(host_path, "rb");
    if (!f) return 0;
    out->clear();
    uint8_t chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0)
        out->insert(out->end(), chunk, chunk + got);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    int ok = !ferror(f);
    fclose(f);
    return ok;
}

int tool_write_file(const char *host_path, const uint8_t *data, size_t size) {
    FILE *f = fopen(host_path, "wb");
    if (!f) return 0;
    // An empty write skips fwrite and still leaves an empty file.
    int ok = size == 0 || fwrite(data, 1, size, f) == size;
    ok = (fclose(f) == 0) && ok;
    return ok;
}

// Also changes the data root for later engine file access. If the path cannot be made absolute, it
// comes back as given.
std::string tool_engine_path(const char *host_path) {
    host_set_data_root("/");
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(host_path, ec);
    return ec ? std::string(host_path) : full.lexically_normal().string();
}
