// Frame statistics: what the renderer drew in a frame and the processor cycles it
// spent, the matrix-operation counters, and the six-line debug overlay text.
#pragma once

#include <cstdint>

struct polygon_data;
struct polygon_group;

// Counters are signed 32-bit; cycle totals are signed 64-bit processor cycles.
struct frame_stats {
    int32_t enabled;          // printing does nothing when 0; kept by a reset
    int32_t prims;            // P
    int32_t vertices;         // V
    int32_t groups;           // G
    int32_t prims_2d;         // S2
    int32_t prims_3d;         // S3
    int32_t mul33;            // M3
    int32_t mul43;            // M43
    int32_t mul;              // M4
    int32_t rotations;        // MR
    int32_t matrix_sets;      // MS
    int32_t light_passes;     // LV
    int32_t sprite_instances; // TSS
    int32_t prims_written;    // TSU
    int32_t palette_changes;  // PC
    int32_t palette_matches;  // PM
    int32_t spare[4];         // WC, BF, WC, HC: nothing increments them
    int64_t mul33_cycles;
    int64_t mul43_cycles;
    int64_t mul_cycles;
    int64_t rotation_cycles;
    int64_t matrix_set_cycles;
    int64_t clear_cycles;      // C
    int64_t draw_cycles;       // E
    int64_t group_list_cycles; // RL
    int64_t present_cycles;    // P, stored by the main loop
    int64_t frame_cycles;      // F, stored by the main loop
    int64_t pose_cycles;       // A
    int64_t worldmap_cycles;   // GDI
    int64_t light_cycles;      // LVC
    int64_t sprite_cycles;     // SST
    int64_t prim_write_cycles; // SUT
    int64_t zbuffer_cycles;    // software rasteriser, not printed
    int64_t transform_cycles;  // VT
    int64_t setup_cycles;      // TS
    int64_t triangle_cycles;   // TD
    int64_t clip_cycles;       // TC
    int32_t sw_output_count;   // TP
};

// Receives one overlay line at (x, y).
using stats_print_proc = void (*)(int x, int y, const char *text, void *context);

frame_stats *stats_create(void);
// Counts `times` drawings of a vertex group: its record's polygons and vertices, or the
// whole model's when it has no record; nothing without either.
void stats_count_group(const polygon_group *record, const polygon_data *model, int32_t times,
                       frame_stats *stats);
void stats_free(frame_stats *stats);
void stats_reset(frame_stats *stats);

// Counters of the global record's statistics; nothing without them.
void stats_count_mul33(void);
void stats_count_mul43(void);
void stats_count_mul(void);
void stats_count_rotation(void);
void stats_count_matrix_set(void);
void stats_count_2d(void);
void stats_count_3d(void);
void stats_time_mul33(int64_t cycles);
void stats_time_mul43(int64_t cycles);
void stats_time_mul(int64_t cycles);
void stats_time_rotation(int64_t cycles);
void stats_time_matrix_set(int64_t cycles);

void stats_print(int x, int y, void *context, stats_print_proc print, frame_stats *stats);
