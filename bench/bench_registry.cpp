// The settings file of 50,000 names: its parse, and the game's start-up reads of it
// (the folders, then the sound and MIDI settings, each through its own open).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/host_registry.h"
#include "main/initpath.h"

namespace {

constexpr int NAMES = 50000;

// The salt shifts each numbered value and leaves the names alone: with salt 2, Setting0 holds
// "value 2" and Setting1 "value 3".
std::string registry_text(int salt) {
    std::string text = "DataPath=/kv3/data/\nMIDI_DeviceID=0\n";
    for (int i = 0; i < NAMES; i++)
        text += "Setting" + std::to_string(i) + "=value " + std::to_string(i + salt) + "\n";
    return text;
}

void bm_parse(benchmark::State &state) {
    std::string text = registry_text(0);
    for (auto _ : state) {
        // Closing the key each time round keeps parsed keys from piling up, and its cost is part
        // of the figure.
        host_reg_key key = host_reg_parse(text.data(), text.size());
        benchmark::DoNotOptimize(key);
        host_reg_close(key);
    }
    // Counts the numbered settings only, not the two lines ahead of them.
    state.SetItemsProcessed(int64_t(state.iterations()) * NAMES);
}

std::string &registry_path() {
    static std::string path;
    return path;
}

void remove_registry() {
    std::filesystem::remove_all(std::filesystem::path(registry_path()).parent_path());
}

std::string write_registry(int salt) {
    std::string &path = registry_path();
    // Only the first call makes the directory and sets the variable; later calls rewrite the same
    // file.
    if (path.empty()) {
        // A writable array, since mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/hm_bench_reg_XXXXXX";
        if (!mkdtemp(pattern)) abort();
        path = std::string(pattern) + "/harrowmere.reg";
        setenv("HARROWMERE_REGISTRY", path.c_str(), 1);
        // Registered after registry_path() has built its static string, so the handler runs before
        // that string is destroyed.
        atexit(remove_registry);
    }
    std::string text = registry_text(salt);
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size()) abort();
    fclose(f);
    return path;
}

// The start-up's three opens; the first parses a file it has not seen.
void bm_startup(benchmark::State &state) {
    int salt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new salt each time round changes the file's contents, Setting0 going from "value 1" to
        // "value 2", and the writing stays outside the timing.
        write_registry(++salt);
        state.ResumeTiming();
        init_paths();
        uint8_t guid[16];
        uint32_t device = 0;
        char data[256];
        if (settings_open_key()) {
            benchmark::DoNotOptimize(settings_read_sound_guid(guid));
            settings_close_key();
        }
        if (settings_open_key()) {
            benchmark::DoNotOptimize(settings_read_midi_device(&device));
            benchmark::DoNotOptimize(settings_read_midi_data(data));
            settings_close_key();
        }
        free_paths();
    }
}

} // namespace

BENCHMARK(bm_parse)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_startup)->Unit(benchmark::kMillisecond);
