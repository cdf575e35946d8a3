// The track of triangles the followers walk, and the followers themselves.
#pragma once

#include <cstdint>
