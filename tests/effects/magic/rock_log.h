// What the rock family's tests read beyond the common log: each frame's console packets
// by code, and a run that can hold the battle paused.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "effect_log.h"

namespace rock_log {

struct frames {
    effect_log::run_log log;
    std::vector<std::map<int, int>> packets;     // per frame: code -> count
    std::vector<std::vector<std::string>> lines; // per frame: the packet lines
    int count(size_t f, std::initializer_list<int> codes) const {
        int n = 0;
        for (int c : codes) {
            auto it = packets[f].find(c);
            if (it != packets[f].end()) n += it->second;
        }
        return n;
    }
};

// n frames, the pause byte held as the tasks read it while `paused` is set (the pool still
// runs them, so that their own conventions show).
inline void run(int n, frames *r, int paused = 0) {
    fx_harness::set_paused(paused);
    if (paused) battle_running = 1;
    for (int i = 0; i < n; i++) {
        effect_log::run(1, &r->log);
        std::map<int, int> codes;
        std::vector<std::string> lines;
        for (const std::string &line : fx_harness::frame_lines(effect_log::g_ran)) {
            unsigned code = 0;
            if (std::sscanf(line.c_str(), "packet %x", &code) == 1) {
                codes[int(code)]++;
                lines.push_back(line);
            }
        }
        r->packets.push_back(codes);
        r->lines.push_back(lines);
    }
    fx_harness::set_paused(0);
}

} // namespace rock_log
