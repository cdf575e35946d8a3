// Replayed and recorded input, and the settings of a replayed run. Replayed keys are
// handed to the window's event intake as the SDL key events a keyboard would give;
// replayed buttons are pressed on a virtual controller that the joystick reads like
// a real one. Recording writes what the intake takes, replayed or live, in the same
// line format, so that recording a replay gives back its file.
#include "host/host_replay.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "host/host_input.h"
#include "host/host_internal.h"
#include "host/host_run.h"
#include "host/host_time.h"
#include "host/host_window.h"

#include <sys/stat.h>

namespace {

// Button names in SDL's controller numbering.
const char *const BUTTON_NAMES[HOST_REPLAY_BUTTON_COUNT] = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "leftshoulder",
    "rightshoulder",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
};

constexpr uint32_t DEFAULT_FIXED_STEP_MS = 17;
constexpr int64_t MAX_FRAME = 1000000000000ll;

struct replay_state {
    std::mutex lock;
    int active = 0;
    std::vector<host_replay_event> events;
    size_t next = 0;
    int controller = 0; // the virtual controller is attached
    uint16_t mods = 0;  // modifiers held by replayed keys
    FILE *record = nullptr;
    std::once_flag started;
};

replay_state &state() {
    static replay_state *s = new replay_state;
    return *s;
}

void report(const char *text) {
    host_notice(text);
}

bool same_word(const std::string &a, const char *b) {
    return strcasecmp(a.c_str(), b) == 0;
}

int button_of(const std::string &word) {
    for (int i = 0; i < HOST_REPLAY_BUTTON_COUNT; i++)
        if (same_word(word, BUTTON_NAMES[i])) return i;
    return -1;
}

// A whole word as a number: decimal, or hex after 0x. -1 when it is not one.
int64_t number_of(const std::string &word, int allow_hex) {
    const char *text = word.c_str();
    int base = 10;
    if (allow_hex && (strncmp(text, "0x", 2) == 0 || strncmp(text, "0X", 2) == 0)) {
        base = 16;
        text += 2;
    }
    if (!*text) return -1;
    for (const char *p = text; *p; p++)
        if (!(base == 16 ? isxdigit(uint8_t(*p)) : isdigit(uint8_t(*p)))) return -1;
    errno = 0;
    long long value = strtoll(text, nullptr, base);
    if (errno || value > MAX_FRAME) return -1;
    return value;
}

uint16_t modifier_of(int scan) {
    switch (scan) {
    case 0x2A:
        return KMOD_LSHIFT;
    case 0x36:
        return KMOD_RSHIFT;
    case 0x1D:
        return KMOD_LCTRL;
    case 0x9D:
        return KMOD_RCTRL;
    case 0x38:
        return KMOD_LALT;
    case 0xB8:
        return KMOD_RALT;
    default:
        return 0;
    }
}

void record_line(replay_state &s, const host_replay_event &event) {
    if (!s.record) return;
    char line[96];
    if (host_replay_format_line(&event, line, sizeof line) < 0) return;
    fprintf(s.record, "%s\n", line);
    fflush(s.record);
}

// The frame the window's intake is taking events for.
int64_t intake_frame(void) {
    return int64_t(host_frames_started()) + 1;
}

// What delivering one event takes: the button to set, or the key event for the intake.
struct delivery {
    int button = -1;
    int down = 0;
    SDL_Event key{};
};

delivery prepare(replay_state &s, const host_replay_event &event) {
    delivery d;
    d.down = event.down;
    if (event.kind == HOST_REPLAY_BUTTON) {
        d.button = event.code;
        return d;
    }
    int scancode = host_input_sdl_scancode_of(event.code);
    uint16_t mod = modifier_of(event.code);
    if (event.down)
        s.mods = uint16_t(s.mods | mod);
    else
        s.mods = uint16_t(s.mods & ~mod);
    SDL_Event &sdl = d.key;
    // Braces set only a union's first member: every other byte (the repeat flag among
    // them) must be cleared by hand.
    std::memset(&sdl, 0, sizeof sdl);
    sdl.type = event.down ? SDL_KEYDOWN : SDL_KEYUP;
    sdl.key.state = event.down ? SDL_PRESSED : SDL_RELEASED;
    sdl.key.keysym.scancode = SDL_Scancode(scancode);
    // Letters carry their symbol as on a US layout; other keys go by position.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        sdl.key.keysym.sym = SDLK_a + (scancode - SDL_SCANCODE_A);
    sdl.key.keysym.mod = s.mods;
    return d;
}

void deliver(const delivery &d) {
    if (d.button >= 0)
        host_input_set_virtual_button(d.button, d.down);
    else
        host_window_intake(&d.key);
}

} // namespace

int host_replay_parse_line(const char *line, host_replay_event *out, char *error,
                           size_t error_size) {
    auto fail = [&](const char *reason) {
        if (error && error_size) snprintf(error, error_size, "%s", reason);
        return -1;
    };
    if (!line) return 0;
    std::vector<std::string> words;
    std::string word;
    for (const char *p = line;; p++) {
        char c = *p;
        if (c == 0 || c == '#' || isspace(uint8_t(c))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (c == 0 || c == '#') break;
            continue;
        }
        word += c;
    }
    if (words.empty()) return 0;
    if (words.size() != 4) return fail("expected: frame, key or button, code, down or up");
    host_replay_event event{};
    event.frame = number_of(words[0], 0);
    if (event.frame < 0) return fail("not a frame number");
    if (event.frame == 0) return fail("frames count from 1");
    if (same_word(words[1], "key")) {
        event.kind = HOST_REPLAY_KEY;
        int64_t code = number_of(words[2], 1);
        if (code < 1 || code > 255) return fail("not a scan code (1 to 0xFF)");
        if (!host_input_sdl_scancode_of(int(code))) return fail("no key has this scan code");
        event.code = int32_t(code);
    } else if (same_word(words[1], "button")) {
        event.kind = HOST_REPLAY_BUTTON;
        event.code = button_of(words[2]);
        if (event.code < 0) return fail("not a controller button");
    } else {
        return fail("not key or button");
    }
    if (same_word(words[3], "down"))
        event.down = 1;
    else if (same_word(words[3], "up"))
        event.down = 0;
    else
        return fail("not down or up");
    if (out) *out = event;
    return 1;
}

int host_replay_format_line(const host_replay_event *event, char *text, size_t size) {
    if (!event || event->frame < 1) return -1;
    const char *state = event->down ? "down" : "up";
    long long frame = event->frame;
    if (event->kind == HOST_REPLAY_KEY && event->code >= 1 && event->code <= 255)
        return snprintf(text, size, "%lld key 0x%02X %s", frame, unsigned(event->code), state);
    if (event->kind == HOST_REPLAY_BUTTON && event->code >= 0 &&
        event->code < HOST_REPLAY_BUTTON_COUNT)
        return snprintf(text, size, "%lld button %s %s", frame, BUTTON_NAMES[event->code], state);
    return -1;
}

constexpr long BAD_LINES_SHOWN = 3;

int host_replay_open_input(const char *path) {
    replay_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.active = 1;
    s.events.clear();
    s.next = 0;
    s.mods = 0;
    FILE *file = path ? fopen(path, "r") : nullptr;
    // A folder opens as a file here and reads as an empty one.
    struct stat st;
    const bool folder = file && fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode);
    if (!file || folder) {
        if (file) fclose(file);
        char line[320];
        snprintf(line, sizeof line, "HARROWMERE_INPUT: cannot read \"%.256s\"%s\n",
                 path ? path : "", folder ? ": it is a folder" : "");
        report(line);
        return 0;
    }
    std::string text;
    long number = 0;
    // A damaged file says its first bad lines, then only how many there were.
    long bad_lines = 0, first_bad = 0;
    int c;
    bool buttons = false;
    do {
        c = fgetc(file);
        // LF, CR LF and a lone CR each end a line.
        if (c == '\r') {
            int after = fgetc(file);
            if (after != '\n' && after != EOF) ungetc(after, file);
        } else if (c != '\n' && c != EOF) {
            text += char(c);
            continue;
        }
        number++;
        host_replay_event event;
        char reason[96];
        // A NUL would end the line early and unseen, and a control byte or one that no
        // UTF-8 text holds (a damaged line end among them) can hide a line inside a
        // comment: such a line is no text, and is not parsed.
        auto no_text = [](char ch) {
            uint8_t b = uint8_t(ch);
            return (b < 0x20 && b != '\t') || b == 0x7F || b >= 0xF8;
        };
        int got = -1;
        auto bad = std::find_if(text.begin(), text.end(), no_text);
        if (bad == text.end()) {
            got = host_replay_parse_line(text.c_str(), &event, reason, sizeof reason);
        } else {
            snprintf(reason, sizeof reason, "it holds the byte 0x%02X, which is no text",
                     unsigned(uint8_t(*bad)));
            std::replace_if(text.begin(), text.end(), no_text, '?');
        }
        if (got > 0) {
            s.events.push_back(event);
            buttons = buttons || event.kind == HOST_REPLAY_BUTTON;
        } else if (got < 0 && ++bad_lines <= BAD_LINES_SHOWN) {
            if (bad_lines == 1) first_bad = number;
            char line[720];
            snprintf(line, sizeof line,
                     "HARROWMERE_INPUT %.256s line %ld skipped, %s: \"%.200s\"\n", path, number,
                     reason, text.c_str());
            report(line);
        }
        text.clear();
    } while (c != EOF);
    fclose(file);
    if (bad_lines > BAD_LINES_SHOWN) {
        char line[400];
        snprintf(line, sizeof line,
                 "HARROWMERE_INPUT %.256s: %ld bad lines skipped, the first at line %ld\n", path,
                 bad_lines, first_bad);
        report(line);
    }
    std::stable_sort(
        s.events.begin(), s.events.end(),
        [](const host_replay_event &a, const host_replay_event &b) { return a.frame < b.frame; });
    if (buttons && !s.controller) {
        s.controller = host_input_attach_virtual_joystick(1);
        if (!s.controller) report("HARROWMERE_INPUT: no virtual controller for the buttons\n");
    }
    return 1;
}

int host_replay_open_record(const char *path) {
    replay_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.record) fclose(s.record);
    s.record = path ? fopen(path, "w") : nullptr;
    if (!s.record) {
        char line[320];
        snprintf(line, sizeof line, "HARROWMERE_RECORD: cannot write \"%.256s\"\n",
                 path ? path : "");
        report(line);
        return 0;
    }
    fputs("# frame, key (scan code) or button (controller), down or up\n", s.record);
    fflush(s.record);
    return 1;
}

int host_replay_active(void) {
    return state().active;
}

void host_replay_start(void) {
    replay_state &s = state();
    std::call_once(s.started, [] {
        const char *input = getenv("HARROWMERE_INPUT");
        const char *record = getenv("HARROWMERE_RECORD");
        int replayed = input && *input;
        int recorded = record && *record;
        uint32_t step = replayed || recorded ? DEFAULT_FIXED_STEP_MS : 0;
        const char *clock = getenv("HARROWMERE_FIXED_CLOCK");
        if (clock && *clock) {
            uint32_t ms = 0;
            if (!host_run_parse_fixed_clock(clock, &ms)) {
                char line[200];
                snprintf(line, sizeof line,
                         "HARROWMERE_FIXED_CLOCK is not a frame time (0 to %u ms): \"%.64s\"\n",
                         unsigned(HOST_RUN_MAX_FIXED_STEP_MS), clock);
                report(line);
            } else {
                step = ms;
            }
        }
        host_time_set_fixed_step(step);
        if (replayed) host_replay_open_input(input);
        if (recorded) host_replay_open_record(record);
    });
}

void host_replay_stop(void) {
    replay_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.record) fclose(s.record);
    s.record = nullptr;
    s.active = 0;
    s.events.clear();
    s.next = 0;
    if (s.controller) host_input_detach_virtual_joystick();
    s.controller = 0;
}

// --- the window's hooks ------------------------------------------------------------

void host_replay_frame_due(void) {
    replay_state &s = state();
    std::unique_lock<std::mutex> hold(s.lock);
    if (!s.active) return;
    int64_t frame = intake_frame();
    while (s.next < s.events.size() && s.events[s.next].frame <= frame) {
        host_replay_event event = s.events[s.next++];
        event.frame = frame;
        record_line(s, event);
        delivery d = prepare(s, event);
        // The intake calls into the window layer and the input devices: not under the lock.
        hold.unlock();
        deliver(d);
        hold.lock();
    }
}

int host_replay_take_live(const SDL_Event *event) {
    replay_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (s.active) return 0;
        int code = host_input_scan_code_of(event->key.keysym.scancode);
        if (s.record && code && !event->key.repeat)
            record_line(s, {intake_frame(), HOST_REPLAY_KEY, code, event->type == SDL_KEYDOWN});
        return 1;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (s.active) return 0;
        if (s.record && event->cbutton.button < HOST_REPLAY_BUTTON_COUNT)
            record_line(s, {intake_frame(), HOST_REPLAY_BUTTON, event->cbutton.button,
                            event->type == SDL_CONTROLLERBUTTONDOWN});
        return 1;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        return !s.active;
    case SDL_WINDOWEVENT:
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
            event->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            return !s.active;
        return 1;
    default:
        return 1;
    }
}
