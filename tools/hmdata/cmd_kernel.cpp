// hmdata kernel: compressed-section archives (kernel.bin, window.bin) packed from a
// folder of sections and dumped back into one. A section file is named ORDER-ID.bin
// (its bytes) or ORDER-ID.txt (a text section source), both decimal; files go in ORDER.
#include "hmdata.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kernel_writer.h"
#include "text_writer.h"
#include "tool_file.h"

// Builds a section archive from a folder of numbered files and splits one back into such a folder.
// Pack checks the name of each file, sorts by the number in front, loads or compiles the contents
// and hands the finished list to the archive writer. Dump goes the other way and uses a section's
// position in the archive as that number, so its files can be packed again in the same order. The
// section ID travels only in the file name, as the files themselves hold just the section's
// contents.
static int run_kernel(int argc, char **argv);

HMDATA_COMMAND(kernel_command, "kernel", "kernel pack DIR OUT\nkernel dump FILE OUTDIR\n",
               run_kernel);

namespace {

namespace fs = std::filesystem;

// The ORDER and ID of "ORDER-ID.ext" (decimal numbers); 0 when the name is not so.
int section_file_name(const std::string &stem, long *order, long *id) {
    // For the stem "03-9" the dash is at 2, giving order 3 and ID 9.
    size_t dash = stem.find('-');
    // Both numbers must have a digit: "-9" and "3-" are turned down here.
    if (dash == 0 || dash == std::string::npos || dash + 1 >= stem.size()) return 0;
    // Only the first dash is let through, so "1-2-3" fails. The cast matters because isdigit is
    // undefined for negative char values.
    for (size_t i = 0; i < stem.size(); i++)
        if (i != dash && !isdigit(uint8_t(stem[i]))) return 0;
    // At most nine digits for the order and five for the ID, so strtol cannot overflow even where
    // long has 32 bits.
    if (stem.size() - dash - 1 > 5 || dash > 9) return 0;
    *order = strtol(stem.c_str(), nullptr, 10);
    *id = strtol(stem.c_str() + dash + 1, nullptr, 10);
    // Five digits still reach 99999, while an ID has to fit in 16 bits.
    return *id <= 0xFFFF;
}

int kernel_pack(const char *dir, const char *out_path) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fprintf(stderr, "hmdata kernel: %s is not a folder\n", dir);
        return 1;
    }
    std::vector<fs::path> files;
    // Subfolders are skipped, not searched. A listing error ends the loop and is told apart from a
    // normal end by the test of ec after it.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    if (ec) {
        fprintf(stderr, "hmdata kernel: cannot list %s\n", dir);
        return 1;
    }
    struct section_file {
        long order, id;
        fs::path path;
    };
    std::vector<section_file> named;
    for (const fs::path &file : files) {
        std::string ext = file.extension().string();
        section_file f = {0, 0, file};
        // One regular file with another kind of name stops the whole pack, before any contents are
        // read.
        if (!section_file_name(file.stem().string(), &f.order, &f.id) ||
            (ext != ".bin" && ext != ".txt")) {
            fprintf(stderr, "hmdata kernel: %s is not named ORDER-ID.bin or ORDER-ID.txt\n",
                    file.c_str());
            return 1;
        }
        named.push_back(f);
    }
    // Orders are compared as numbers, so 10 follows 9 with or without leading zeros. The path
    // settles equal orders, because a directory is listed in no fixed sequence.
    std::sort(named.begin(), named.end(), [](const section_file &a, const section_file &b) {
        return a.order != b.order ? a.order < b.order : a.path < b.path;
    });
    std::vector<kernel_section> sections;
    for (const section_file &f : named) {
        const fs::path &file = f.path;
        std::string ext = file.extension().string();
        long id = f.id;
        kernel_section s;
        s.id = uint16_t(id);
        if (!tool_read_file(file.c_str(), &s.data)) {
            fprintf(stderr, "hmdata kernel: cannot read %s\n", file.c_str());
            return 1;
        }
        // A text source is compiled here, and the result replaces the source bytes, so the archive
        // writer sees section bytes for both kinds of file.
        if (ext == ".txt") {
            std::string error;
            std::vector<uint8_t> section;
            if (!text_section_from_source(std::string(s.data.begin(), s.data.end()), &section,
                                          &error)) {
                fprintf(stderr, "hmdata kernel: %s: %s\n", file.c_str(), error.c_str());
                return 1;
            }
            s.data = std::move(section);
        }
        sections.push_back(std::move(s));
    }
    std::vector<uint8_t> archive;
    std::string error;
    if (!kernel_archive_pack(sections, &archive, &error)) {
        fprintf(stderr, "hmdata kernel: %s\n", error.c_str());
        return 1;
    }
    if (!tool_write_file(out_path, archive.data(), archive.size())) {
        fprintf(stderr, "hmdata kernel: cannot write %s\n", out_path);
        return 1;
    }
    return 0;
}

int kernel_dump(const char *path, const char *out_dir) {
    std::vector<uint8_t> archive;
    if (!tool_read_file(path, &archive)) {
        fprintf(stderr, "hmdata kernel: cannot read %s\n", path);
        return 1;
    }
    std::vector<kernel_section> sections;
    std::string error;
    if (!kernel_archive_unpack(archive.data(), archive.size(), &sections, &error)) {
        fprintf(stderr, "hmdata kernel: %s: %s\n", path, error.c_str());
        return 1;
    }
    std::error_code ec;
    // The error code is not tested here; a folder that could not be made shows up as a failed
    // write in the loop.
    fs::create_directories(out_dir, ec);
    for (size_t i = 0; i < sections.size(); i++) {
        const kernel_section &s = sections[i];
        // Room for the longest name: 20 digits of a 64-bit index, the dash, five digits of a
        // 16-bit ID, the dot, three letters and the terminator make 31.
        char name[32];
        std::string source;
        // Text sections that come back from a source are dumped as one.
        int as_text = s.id == 9 && text_section_to_source(s.data.data(), s.data.size(), &source);
        // The third section with ID 9 becomes "02-9.txt", or "02-9.bin" if it could not be turned
        // into a source.
        snprintf(name, sizeof name, "%02zu-%u.%s", i, unsigned(s.id), as_text ? "txt" : "bin");
        std::string file = (fs::path(out_dir) / name).string();
        int ok = as_text
                     ? tool_write_file(file.c_str(), (const uint8_t *)source.data(), source.size())
                     : tool_write_file(file.c_str(), s.data.data(), s.data.size());
        if (!ok) {
            fprintf(stderr, "hmdata kernel: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

static int run_kernel(int argc, char **argv) {
    if (argc == 4 && !strcmp(argv[1], "pack")) return kernel_pack(argv[2], argv[3]);
    if (argc == 4 && !strcmp(argv[1], "dump")) return kernel_dump(argv[2], argv[3]);
    return hmdata_usage(&kernel_command, nullptr);
}
