// Debug-output capture for tests: runs a callable with a debug-output application
// record installed and returns the debug text it printed.
#pragma once

#include <functional>
#include <string>

std::string capture_debug(const std::function<void()> &fn);
