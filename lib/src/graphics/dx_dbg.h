// DirectX result checking: one line with a readable text for every failed call.
#pragma once

#include <cstdint>

// The debug output lives in the core; graphics code reaches it through this header too.
#include "dbg/dbg.h"

int dx_check(uint32_t code, const char *file, int line);
const char *dx_error_text(uint32_t code);
