// The background build of a 320x240 map (300 back tiles in four palettes, cover tiles
// with a blended glow, a lower plain of clouds): the tile-map parse and the build into
// the pages, as a map start runs them when no prebuilt background exists; and the
// reading of the prebuilt background that replaces them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bg_writer.h"
#include "field/bg_build.h"
#include "field/bg_colour.h"
#include "field/bg_tiles.h"
#include "field/field_file.h"

namespace {

const char SCENE[] = R"(depth 8
palettes 4
ramp 0 1 8 6 6 5 20 19 16
ramp 1 1 12 10 16 28 22 14 9
ramp 2 1 8 6 5 4 24 22 18
ramp 3 1 12 31 8 0 31 30 12
picture 320 240
picture 320 240
picture 384 64
checker 0 0 0 320 144 8 7 9
checker 0 0 144 320 96 24 3 5
rect 0 96 48 32 96 4
rect 0 192 48 32 80 4
rect 1 192 128 32 48 3
checker 2 0 0 384 64 12 1 3
back 0 0 0 320 144 1
back 0 0 144 320 96 0
cover 1 192 128 32 48 2 300
cover 1 96 16 32 16 3 200 blend 1
lower 2 0 0 384 64 1
)";

struct scene {
    bg_sections sections;
    scene() {
        bg_description d;
        std::string error;
        if (!bg_description_parse(SCENE, &d, &error) || !bg_write_sections(d, &sections, &error))
            abort();
    }
};

const scene &the_scene() {
    static const scene s;
    return s;
}

void release() {
    bg_free_layers();
    bg_pages_clear();
    tile_buffers_free();
    free_bg_palettes();
}

void BM_BuildBackground(benchmark::State &state) {
    const scene &s = the_scene();
    for (auto _ : state) {
        std::vector<uint8_t> tiles = s.sections.tiles;
        bg_prebuilt = 0;
        parse_bg_image_from(s.sections.image.data(), uint32_t(s.sections.image.size()));
        parse_tile_map(tiles.data(), uint32_t(tiles.size()));
        benchmark::DoNotOptimize(build_background());
        state.PauseTiming();
        release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildBackground)->Unit(benchmark::kMillisecond);

void BM_ReadPrebuiltBackground(benchmark::State &state) {
    const scene &s = the_scene();
    parse_bg_image_from(s.sections.image.data(), uint32_t(s.sections.image.size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(load_prebuilt_background_from(
            s.sections.prebuilt.data(), uint32_t(s.sections.prebuilt.size())));
        state.PauseTiming();
        bg_free_layers();
        bg_pages_clear();
        state.ResumeTiming();
    }
    release();
}
BENCHMARK(BM_ReadPrebuiltBackground)->Unit(benchmark::kMillisecond);

} // namespace
