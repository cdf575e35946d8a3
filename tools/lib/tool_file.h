// Host files for the tools, which take host paths from their command lines and tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

int tool_read_file(const char *host_path, std::vector<uint8_t> *out);
int tool_write_file(const char *host_path, const uint8_t *data, size_t size);
// The path under which the engine's file layer reaches a host path: the data root
// becomes "/" and the path is made absolute.
std::string tool_engine_path(const char *host_path);
