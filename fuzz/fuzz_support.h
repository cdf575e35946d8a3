// Helpers of the fuzz targets: a data root of their own under the working folder, files
// written into it, and inputs that hold several files one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "host/host_file.h"

// Parts of an input are separated by this line.
constexpr std::string_view FUZZ_PART_MARK = "\n@@\n";

// A folder made the data root, reused by every run of the target. It lies on the memory
// file system when there is one (every run rewrites its files, and on a disk each
// truncation costs milliseconds), else in the working folder (fuzz/run works in the
// build folder); a folder in memory is removed when the target exits.
inline const std::filesystem::path &fuzz_root(const char *name) {
    static std::filesystem::path path;
    if (path.empty()) {
        std::error_code error;
        std::filesystem::path memory = "/dev/shm";
        if (std::filesystem::is_directory(memory, error)) {
            path = memory / (std::string(name) + "." + std::to_string(getpid()));
            if (std::filesystem::create_directories(path, error))
                std::atexit([] { std::filesystem::remove_all(path); });
            else
                path.clear();
        }
        if (path.empty()) {
            path = std::filesystem::absolute(name);
            std::filesystem::create_directories(path);
        }
        host_set_data_root(path.c_str());
    }
    return path;
}

inline bool fuzz_put(const std::filesystem::path &path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return true;
}

// The input cut at each FUZZ_PART_MARK; parts past `count` stay in the last one, and
// missing parts are empty.
inline std::vector<std::string_view> fuzz_parts(const uint8_t *data, size_t size, size_t count) {
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        size_t at = rest.find(FUZZ_PART_MARK);
        if (at == std::string_view::npos) break;
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + FUZZ_PART_MARK.size());
    }
    parts.push_back(rest);
    while (parts.size() < count)
        parts.push_back({});
    return parts;
}
