// The three frames that matter on a machine without a graphics card, each on Mesa's
// software OpenGL with one rasterising thread, with none, with its default threads and on
// the software rasteriser, side by side in one run: the field frame (bench_field_draw),
// the menu frame (bench_menu) and the field with four message windows (bench_msgwin).
// Mesa reads its thread count once a process, so each figure comes from a child run of
// that benchmark program; the figure is its real time per frame.
//
// Counters: the frame in milliseconds of real time and that as a share of the frame's
// budget (33 ms on the field, 16 ms in the menu), and the CPU time of the whole process
// per frame, every thread's, and that as a share of the budget: with Mesa's threads the
// real time is less than the CPU the frame takes from the machine. With HM_FRAMES_BEFORE
// naming a folder of the same benchmark programs from another build, each figure is taken
// from those as well.
//   build/bench/bench_bench_frames
//   HM_FRAMES_BEFORE=/tmp/old/bench build/bench/bench_bench_frames
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct frame_kind {
    const char *name, *program, *d3d, *sw; // sw null: no software figure
    double budget_ms;
};

const frame_kind FRAMES[] = {
    {"field", "bench_bench_field_draw", "BM_field_frame_d3d", "BM_field_frame_sw", 33.0},
    {"menu", "bench_bench_menu", "BM_menu_frame_d3d", "BM_menu_frame_sw", 16.0},
    {"field_4_windows", "bench_bench_msgwin", "BM_field_frame_windows_d3d",
     "BM_field_frame_windows_sw", 33.0},
};

// Mesa with one rasterising thread beside the game's, with none (it rasterises in the
// game's thread when the frame is read), with its default threads; the software rasteriser.
enum back_end { MESA_ONE_THREAD, MESA_IN_THREAD, MESA_THREADS, SOFTWARE };
const char *const BACK_END_NAMES[] = {"mesa_1_thread", "mesa_in_thread", "mesa_threads", "sw"};
const char *const BACK_END_ENV[] = {"env LP_NUM_THREADS=1", "env LP_NUM_THREADS=0",
                                    "env -u LP_NUM_THREADS", "env -u LP_NUM_THREADS"};

std::string own_folder(void) {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string s(path, size_t(n));
    return s.substr(0, s.rfind('/'));
}

struct figure {
    double real_ms = -1.0, cpu_ms = -1.0;
};

// A time of the child's JSON report after `key`, in milliseconds by its time unit; a
// negative value when it is not there.
double json_ms(const std::string &out, const char *key) {
    size_t at = out.find(key);
    size_t unit = out.find("\"time_unit\": \"", at == std::string::npos ? 0 : at);
    if (at == std::string::npos || unit == std::string::npos) return -1.0;
    double t = std::strtod(out.c_str() + at + std::strlen(key), nullptr);
    std::string u = out.substr(unit + 14, 2);
    if (u == "us") t /= 1000.0;
    if (u == "ns") t /= 1e6;
    if (u == "s\"") t *= 1000.0;
    return t;
}

// The real and the process CPU time per iteration, in milliseconds, of one benchmark of
// a child program; negative times when it did not run.
figure child_ms(const std::string &folder, const frame_kind &f, back_end b) {
    std::string command = BACK_END_ENV[b];
    command += " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + folder + "/" + f.program +
               " --benchmark_format=json --benchmark_filter='^" + (b == SOFTWARE ? f.sw : f.d3d) +
               "(/|$)' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return {json_ms(out, "\"real_time\":"), json_ms(out, "\"cpu_time\":")};
}

void run(benchmark::State &state, std::string folder, const frame_kind *f, back_end b) {
    double total = 0.0, cpu = 0.0;
    for (auto _ : state) {
        figure ms = child_ms(folder, *f, b);
        if (ms.real_ms < 0.0 || ms.cpu_ms < 0.0) {
            state.SkipWithError("the benchmark program did not run");
            return;
        }
        state.SetIterationTime(ms.real_ms / 1000.0);
        total += ms.real_ms;
        cpu += ms.cpu_ms;
    }
    const double frames = double(state.iterations() ? state.iterations() : 1);
    state.counters["frame_ms"] = benchmark::Counter(total / frames);
    state.counters["of_budget"] = benchmark::Counter(total / frames / f->budget_ms);
    state.counters["cpu_ms"] = benchmark::Counter(cpu / frames);
    state.counters["cpu_of_budget"] = benchmark::Counter(cpu / frames / f->budget_ms);
}

// On a shared (virtual) machine the same frame drifts by half from one minute to the
// next, and with Mesa's thread it also pays for whichever processors the two threads land
// on. The median of five child runs is the figure; the least of them, the run the machine
// disturbed least, is reported beside it.
const int REPETITIONS = 5;

double least(const std::vector<double> &v) {
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

const int registered = [] {
    const std::string here = own_folder();
    const char *before = std::getenv("HM_FRAMES_BEFORE");
    for (const frame_kind &f : FRAMES)
        for (back_end b : {MESA_ONE_THREAD, MESA_IN_THREAD, MESA_THREADS, SOFTWARE}) {
            if (b == SOFTWARE && !f.sw) continue;
            for (int old = before ? 1 : 0; old >= 0; old--) {
                std::string name =
                    std::string(old ? "before/" : "") + f.name + "/" + BACK_END_NAMES[b];
                benchmark::RegisterBenchmark(name.c_str(), run, old ? std::string(before) : here,
                                             &f, b)
                    ->Iterations(1)
                    ->Repetitions(REPETITIONS)
                    ->ComputeStatistics("min", least)
                    ->ReportAggregatesOnly(true)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    return 0;
}();

} // namespace
