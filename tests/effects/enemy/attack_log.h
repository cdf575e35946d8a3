// What the enemy attack tests read of a limit-fixture run beyond its own counts: a frame's
// draw lines of one kind, the battle's streamed sounds by frame, and where a draw stands.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/limit/limit_fixture.h"

namespace attack_log {

using limit_test::at;
using limit_test::run_log;

// The draw lines of frame f that start with the prefix ("model", "quad batch 10 ").
inline std::vector<std::string> of_frame(const run_log &r, int f, const std::string &prefix) {
    std::vector<std::string> out;
    for (const std::string &l : r.draws[size_t(f)])
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// The sounds played through the battle's streamed sound, by frame and id.
inline std::vector<at> streamed(const run_log &r) {
    std::vector<at> out;
    for (size_t f = 0; f < r.draws.size(); f++)
        for (const std::string &l : of_frame(r, int(f), "sound "))
            out.push_back({int(f), std::atoi(l.c_str() + 6)});
    return out;
}

// The view-space point a quad or model line is drawn "at".
inline std::array<double, 3> at_of(const std::string &line) {
    std::array<double, 3> p{};
    const size_t from = line.find(" at (");
    if (from != std::string::npos)
        std::sscanf(line.c_str() + from + 5, "%lf,%lf,%lf", &p[0], &p[1], &p[2]);
    return p;
}

} // namespace attack_log
