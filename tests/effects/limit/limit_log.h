// What the limit modules' tests count in a run's draw lines and packets.
#pragma once

#include <string>
#include <vector>

#include "effects/magic/effect_log.h"

namespace limit_log {

// The draw lines of the run holding part (and also, when given).
inline int count(const effect_log::run_log &r, const std::string &part,
                 const std::string &also = "") {
    int n = 0;
    for (const auto &frame : r.lines)
        for (const std::string &line : frame)
            n += line.find(part) != std::string::npos &&
                 (also.empty() || line.find(also) != std::string::npos);
    return n;
}

// The packets of frame f (counted from 0) whose line starts with prefix.
inline std::vector<std::string> packets(int f, const std::string &prefix) {
    std::vector<std::string> out;
    for (const std::string &line : fx_harness::frame_lines(f + 1))
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

} // namespace limit_log
