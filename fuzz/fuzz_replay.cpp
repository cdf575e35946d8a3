// A replay input file made of any text, read as HARROWMERE_INPUT reads it; the events
// of its first frames are then drained frame by frame through the message pump (keys
// to the window's intake, buttons to the virtual controller), and the replay stopped.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "host/host_replay.h"
#include "host/host_window.h"

namespace {

// Frames far enough to reach every event of the seeds and of most mutations of them.
constexpr long DRAINED_FRAMES = 300;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::filesystem::path path = fuzz_root("fuzz_replay_root") / "input.txt";
    if (!fuzz_put(path, std::string_view(reinterpret_cast<const char *>(data), size))) return 0;
    host_set_frame_limit(0); // the frames count from 1 again
    host_replay_open_input(path.c_str());
    host_msg msg;
    for (long frame = 0; frame < DRAINED_FRAMES; frame++)
        while (host_peek_message(&msg, 1)) {
        }
    host_replay_stop();
    return 0;
}
