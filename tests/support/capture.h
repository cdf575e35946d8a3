// Debug-output capture for tests: runs a callable with the debug output on and returns
// the debug text it printed. From the renderer up, the output is turned on by installing
// an application record (support/capture_app.cpp); below it, by handing the core's debug
// output a routing of its own (support/capture_core.cpp).
#pragma once

#include <functional>
#include <string>

std::string capture_debug(const std::function<void()> &fn);
