// The Direct3D back end's blend-mode lookup (driver slot 22) over the candidate
// descriptions of each blend mode, and the row copy of rectangles between buffers.
#pragma once

#include <cstdint>

struct app_record;
struct blend_desc;

// The first candidate of the mode that the hardware device supports; null when none
// does or the mode has no candidates.
blend_desc *d3d_get_blend_desc(int mode, app_record *app);

// Copies rows of bytes_per_row bytes, each followed by a skip in the source and the
// destination; returns the source address after the last row.
const void *pix_copy_rect(int32_t bytes_per_row, int32_t rows, int32_t src_skip, int32_t dest_skip,
                          const void *src, void *dest);
