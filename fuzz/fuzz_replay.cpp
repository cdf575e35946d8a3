// A replay input file made of any text, read as HARROWMERE_INPUT reads it; the events
// of its first frames are then drained frame by frame through the message pump (keys
// to the window's intake, buttons to the virtual controller).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "host/host_input.h"
#include "host/host_replay.h"
#include "host/host_window.h"

namespace {

// Frames far enough to reach every event of the seeds and of most mutations of them.
constexpr long DRAINED_FRAMES = 300;

struct replay_file {
    std::string text;
    long frames = 0; // the frames that deliver every event, the releases with them
};

// The input with lines that release, one frame after its last event, every key and button
// it pressed: no run leaves a key or button held for the next.
replay_file with_releases(std::string_view input) {
    replay_file file{std::string(input)};
    std::set<std::pair<int32_t, int32_t>> held;
    int64_t last = 0;
    std::string line;
    for (size_t at = 0; at <= input.size(); at++) {
        const char c = at < input.size() ? input[at] : '\n';
        if (c != '\n' && c != '\r') {
            line += c; // the reader's line ends at a NUL as this one does
            continue;
        }
        host_replay_event event;
        if (host_replay_parse_line(line.c_str(), &event, nullptr, 0) > 0 &&
            event.frame < DRAINED_FRAMES) {
            last = event.frame > last ? event.frame : last;
            if (event.down) held.insert({event.kind, event.code});
        }
        line.clear();
    }
    file.frames = last + 2;
    file.text += '\n';
    char text[96];
    for (const auto &[kind, code] : held) {
        const host_replay_event up{last + 1, kind, code, 0};
        if (host_replay_format_line(&up, text, sizeof text) > 0) file.text.append(text) += '\n';
    }
    return file;
}

// The virtual controller stays attached from the start, so that every run replays with it
// (and attaching it, the costliest part of a replay's start, happens once).
const std::filesystem::path &input_path() {
    static const std::filesystem::path path = [] {
        std::filesystem::path p = fuzz_root("fuzz_replay_root") / "input.txt";
        if (fuzz_put(p, "1 button a down\n2 button a up\n")) host_replay_open_input(p.c_str());
        return p;
    }();
    return path;
}

// The presses a run made are taken once, as the game's next frame would read them, so that
// none is still waiting when the next run starts.
void take_presses() {
    for (int vk = 0; vk < 256; vk++)
        host_get_async_key_state(vk);
    host_joy_info info{};
    info.size = sizeof info;
    info.flags = HOST_JOY_RETURNBUTTONS;
    host_joy_get_pos_ex(HOST_JOYSTICK_ID1, &info);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    input_path();
    std::atexit(host_replay_stop);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 16)) return 0;
    const replay_file file =
        with_releases(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!fuzz_put(input_path(), file.text)) return 0;
    host_set_frame_limit(0); // the frames count from 1 again
    host_replay_open_input(input_path().c_str());
    host_msg msg;
    for (long frame = 0; frame < file.frames; frame++)
        while (host_peek_message(&msg, 1)) {
        }
    take_presses();
    return 0;
}
