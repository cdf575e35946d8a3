// Archive lookups per second: unique names, names told apart by folder, and misses, in an
// archive of a few thousand entries.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file/lgp.h"
#include "host/host_file.h"
#include "lgp_writer.h"

namespace {

constexpr int FILES = 4000;
constexpr int SLOT = 0;

// One archive for the whole run: FILES unique names and 8 names in 16 folders each.
void open_archive() {
    // Each benchmark calls this before its timing loop, so the first call builds the archive and
    // later ones return here.
    static bool ready = false;
    if (ready) return;
    char pattern[] = "/tmp/hm_bench_XXXXXX";
    if (!mkdtemp(pattern)) abort();
    std::vector<lgp_writer_file> files;
    for (int i = 0; i < FILES; i++)
        files.push_back({"e" + std::to_string(i) + ".tex", {uint8_t(i)}});
    // The same eight base names recur in all 16 folders: m0.p is stored 16 times, and only the
    // folder tells the copies apart.
    for (int folder = 0; folder < 16; folder++)
        for (int n = 0; n < 8; n++)
            files.push_back(
                {"f" + std::to_string(folder) + "/m" + std::to_string(n) + ".p", {uint8_t(n)}});
    std::string error;
    std::string path = std::string(pattern) + "/bench.lgp";
    if (!lgp_write_file(path.c_str(), files, &error)) abort();
    // The root must be set before lgp_open, which is given only the bare file name.
    host_set_data_root(pattern);
    if (!lgp_open("bench.lgp", SLOT)) abort();
    std::filesystem::remove_all(pattern); // the open descriptors keep it readable
    ready = true;
}

void bm_find(benchmark::State &state, std::vector<std::string> names) {
    open_archive();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lgp_find(names[i].c_str(), SLOT));
        // Wraps without a division: with 572 names, index 571 is followed by 0. The list must not
        // be empty, since names[0] is read first.
        i = i + 1 == names.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Every seventh entry, E0.TEX to E3997.TEX, asked for in upper case though written in lower case,
// so a hit needs matching that ignores case.
std::vector<std::string> unique_names() {
    std::vector<std::string> names;
    for (int i = 0; i < FILES; i += 7)
        names.push_back("E" + std::to_string(i) + ".TEX");
    return names;
}

// One name per folder, with a backslash where the archive was given a slash: folder 9 asks for
// f9\m1.p.
std::vector<std::string> folder_names() {
    std::vector<std::string> names;
    for (int folder = 0; folder < 16; folder++)
        names.push_back("f" + std::to_string(folder) + "\\m" + std::to_string(folder % 8) + ".p");
    return names;
}

// Numbering starts just past the last stored entry, e3999.tex, so e4000.tex to e4063.tex all miss.
std::vector<std::string> missing_names() {
    std::vector<std::string> names;
    for (int i = 0; i < 64; i++)
        names.push_back("e" + std::to_string(FILES + i) + ".tex");
    return names;
}

} // namespace

BENCHMARK_CAPTURE(bm_find, unique, unique_names());
BENCHMARK_CAPTURE(bm_find, by_folder, folder_names());
BENCHMARK_CAPTURE(bm_find, missing, missing_names());
