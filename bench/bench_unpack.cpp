// Unpacking throughput: LZSS blocks and gzip members of text-like and mixed data, in
// bytes of output per second.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gzip_writer.h"
#include "lzss_writer.h"
#include "main/unpack.h"

namespace {

std::vector<uint8_t> data_of(size_t size, bool mixed) {
    // The fixed seed gives the same bytes on every call, so both unpackers work on equal data and
    // runs can be compared.
    std::mt19937 rng(5);
    static const char words[] = "the field map loads its walkmesh and the battle its scene ";
    std::vector<uint8_t> data(size);
    // When mixed, blocks 0, 3, 6 and so on of 64 bytes are random: bytes 0 to 63 are noise, 64 to
    // 191 text. The - 1 keeps the terminating zero out of the repeated phrase.
    for (size_t i = 0; i < size; i++)
        data[i] =
            mixed && (i / 64) % 3 == 0 ? uint8_t(rng()) : uint8_t(words[i % (sizeof words - 1)]);
    return data;
}

void bm_lzss(benchmark::State &state) {
    std::vector<uint8_t> data = data_of(size_t(state.range(0)), state.range(1) != 0);
    // Packed before the loop, so that only the unpacking is timed.
    std::vector<uint8_t> block = lzss_pack(data.data(), data.size());
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        int32_t n =
            lzss_decompress(block.data(), int32_t(block.size()), out.data(), int32_t(out.size()));
        benchmark::DoNotOptimize(n);
    }
    // Counts unpacked bytes, not the block's size, so the rate doesn't depend on how well the data
    // packed.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void bm_gunzip(benchmark::State &state) {
    std::vector<uint8_t> data = data_of(size_t(state.range(0)), state.range(1) != 0);
    std::vector<uint8_t> member = gzip_pack(data.data(), data.size());
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        int32_t n = gunzip(member.data(), int32_t(member.size()), out.data(), int32_t(out.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

} // namespace

// Size, then the mixed flag: 64 KiB of text, 64 KiB mixed, 1 MiB mixed.
BENCHMARK(bm_lzss)->Args({64 << 10, 0})->Args({64 << 10, 1})->Args({1 << 20, 1});
BENCHMARK(bm_gunzip)->Args({64 << 10, 0})->Args({64 << 10, 1})->Args({1 << 20, 1});
