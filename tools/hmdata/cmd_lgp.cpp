// hmdata lgp: LGP archives packed from a folder, listed and extracted through the
// engine's reader.
#include "hmdata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "file/lgp.h"
#include "lgp_writer.h"
#include "tool_file.h"

// Packs a folder tree into an LGP archive, and lists or extracts the entries of an existing one.
// Packing collects the files in memory under their relative paths, sorts them and passes them to
// the writer. Listing and extracting open the archive in a single reader slot, look entries up
// through it and have to close it again on the way out. Sizes and contents are fetched by an
// entry's offset, not by its name.
static int run_lgp(int argc, char **argv);

HMDATA_COMMAND(lgp_command, "lgp", "lgp pack DIR OUT\nlgp list FILE\nlgp extract FILE NAME [OUT]\n",
               run_lgp);

namespace {

// The tools use one slot of their own.
constexpr int TOOL_SLOT = 0;

int lgp_pack(const char *dir, const char *out_path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fprintf(stderr, "hmdata lgp: %s is not a folder\n", dir);
        return 1;
    }
    std::vector<lgp_writer_file> files;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        lgp_writer_file f;
        // Paths are kept relative to the folder and with forward slashes on any platform:
        // DIR/sub/a.bin becomes "sub/a.bin".
        f.path = fs::relative(it->path(), dir, ec).generic_string();
        if (!tool_read_file(it->path().c_str(), &f.data)) {
            fprintf(stderr, "hmdata lgp: cannot read %s\n", it->path().c_str());
            return 1;
        }
        files.push_back(std::move(f));
    }
    if (ec) {
        fprintf(stderr, "hmdata lgp: cannot list %s\n", dir);
        return 1;
    }
    // Directory iteration has no fixed sequence; sorting gives the same folder the same file order
    // each time.
    std::sort(files.begin(), files.end(),
              [](const lgp_writer_file &a, const lgp_writer_file &b) { return a.path < b.path; });
    std::string error;
    if (!lgp_write_file(out_path, files, &error)) {
        fprintf(stderr, "hmdata lgp: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Returns 1 with the slot open, or 0 after printing the error. A caller that gets 1 must call
// lgp_close.
int open_archive(const char *path) {
    std::string engine_path = tool_engine_path(path);
    if (!lgp_open(engine_path.c_str(), TOOL_SLOT)) {
        fprintf(stderr, "hmdata lgp: %s is not a valid archive\n", path);
        return 0;
    }
    return 1;
}

int lgp_list(const char *path) {
    if (!open_archive(path)) return 1;
    const lgp_slot *s = lgp_get_slot(TOOL_SLOT);
    for (int32_t i = 0; i < s->entry_count; i++) {
        const lgp_entry &e = s->entries[i];
        std::string name = e.name;
        // The conflict number counts from 1, with 0 for none: a value of 3 selects conflicts[2].
        if (e.conflict) {
            const lgp_conflict &c = s->conflicts[e.conflict - 1];
            // Looks for the folder record that points back at this entry, to print the folder with
            // the name. Without a match, or with an empty folder, the bare name is printed.
            for (int32_t k = 0; k < c.count; k++)
                if (c.folders[k].entry == i && c.folders[k].folder[0]) {
                    name = std::string(c.folders[k].folder) + "/" + name;
                    break;
                }
        }
        printf("%s %u\n", name.c_str(), lgp_entry_size(e.offset, TOOL_SLOT));
    }
    lgp_close(TOOL_SLOT);
    return 0;
}

int lgp_extract(const char *path, const char *name, const char *out_path) {
    if (!open_archive(path)) return 1;
    // An offset of 0 means the name was not found; any other value is the key for the size and
    // read calls.
    uint32_t offset = lgp_find(name, TOOL_SLOT);
    if (!offset) {
        fprintf(stderr, "hmdata lgp: %s is not in %s\n", name, path);
        lgp_close(TOOL_SLOT);
        return 1;
    }
    std::vector<uint8_t> data(lgp_entry_size(offset, TOOL_SLOT));
    int ok = lgp_read(offset, TOOL_SLOT, data.data(), uint32_t(data.size()));
    // Closed before the result is tested, so success and failure both release the slot; the data
    // is already in the vector.
    lgp_close(TOOL_SLOT);
    if (!ok) {
        fprintf(stderr, "hmdata lgp: cannot read %s from %s\n", name, path);
        return 1;
    }
    std::string target = out_path ? out_path : std::filesystem::path(name).filename().string();
    if (!out_path) {
        // Where only the forward slash separates paths, filename() keeps backslashes, so they are
        // cut here: "a\b.bin" is written as "b.bin" in the current folder.
        size_t cut = target.find_last_of("\\/");
        if (cut != std::string::npos) target = target.substr(cut + 1);
    }
    if (!tool_write_file(target.c_str(), data.data(), data.size())) {
        fprintf(stderr, "hmdata lgp: cannot write %s\n", target.c_str());
        return 1;
    }
    return 0;
}

} // namespace

static int run_lgp(int argc, char **argv) {
    if (argc == 4 && !strcmp(argv[1], "pack")) return lgp_pack(argv[2], argv[3]);
    if (argc == 3 && !strcmp(argv[1], "list")) return lgp_list(argv[2]);
    if ((argc == 4 || argc == 5) && !strcmp(argv[1], "extract"))
        return lgp_extract(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    return hmdata_usage(&lgp_command, nullptr);
}
