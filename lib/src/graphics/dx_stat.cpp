// Frame statistics: the record, its reset, the matrix counters and the overlay lines.
#include "graphics/dx_stat.h"

#include <cstdio>
#include <cstring>

#include "edge/polygon_model.h"
#include "graphics/directx.h"
#include "mem/mem.h"

// Collects per-frame counts and cycle totals in one record and formats them as overlay text. The
// matrix and primitive counters find that record through the global application record, so callers
// pass no pointer, while printing, resetting and group counting take it as an argument. Everything
// accumulates until stats_reset, so a per-frame reading needs stats_print to run before the reset.
// The enabled flag gates only the printing; counting goes on without it.
static const char SRC[] = "lib/src/graphics/dx_stat";

frame_stats *stats_create(void) {
    // Zeroed memory matters here, since the counters only ever add to what is already there.
    auto *stats = static_cast<frame_stats *>(mem_calloc(1, sizeof(frame_stats), SRC, __LINE__));
    if (stats) stats->enabled = 1;
    return stats;
}

void stats_free(frame_stats *stats) {
    if (stats) mem_free(stats, SRC, __LINE__);
}

// Clears the whole record at once, so a newly added counter needs no line here; a setting that
// must outlast the reset has to be saved and restored as enabled is.
void stats_reset(frame_stats *stats) {
    if (!stats) return;
    int32_t enabled = stats->enabled;
    memset(stats, 0, sizeof(*stats));
    stats->enabled = enabled;
}

// Looked up afresh on every call, so counts made while there is no application record or no
// statistics record are silently dropped.
static frame_stats *global_stats() {
    app_record *app = app_get();
    return app ? app->stats : nullptr;
}

void stats_count_mul33(void) {
    if (frame_stats *s = global_stats()) s->mul33++;
}

void stats_count_mul43(void) {
    if (frame_stats *s = global_stats()) s->mul43++;
}

void stats_count_mul(void) {
    if (frame_stats *s = global_stats()) s->mul++;
}

void stats_count_rotation(void) {
    if (frame_stats *s = global_stats()) s->rotations++;
}

void stats_count_matrix_set(void) {
    if (frame_stats *s = global_stats()) s->matrix_sets++;
}

void stats_count_2d(void) {
    if (frame_stats *s = global_stats()) s->prims_2d++;
}

void stats_count_3d(void) {
    if (frame_stats *s = global_stats()) s->prims_3d++;
}

// Adds time only. The matching count routine must be called as well, because the printed average
// divides these cycles by that count.
void stats_time_mul33(int64_t cycles) {
    if (frame_stats *s = global_stats()) s->mul33_cycles += cycles;
}

void stats_time_mul43(int64_t cycles) {
    if (frame_stats *s = global_stats()) s->mul43_cycles += cycles;
}

void stats_time_mul(int64_t cycles) {
    if (frame_stats *s = global_stats()) s->mul_cycles += cycles;
}

void stats_time_rotation(int64_t cycles) {
    if (frame_stats *s = global_stats()) s->rotation_cycles += cycles;
}

void stats_time_matrix_set(int64_t cycles) {
    if (frame_stats *s = global_stats()) s->matrix_set_cycles += cycles;
}

// Mean cycles per event: 900 cycles over 3 events give 300, and a count below 1 gives 0 instead of
// a division by zero.
static double average(int64_t total, int32_t count) {
    return count < 1 ? 0.0 : double(total) / double(count);
}

// A share of a total; an empty total gives 0 rather than an infinity.
static double share(double part, double total) {
    return total > 0.0 ? part / total : 0.0;
}

// The print callback gets the same local buffer for every line, so it must use or copy the text
// before returning.
void stats_print(int x, int y, void *context, stats_print_proc print, frame_stats *stats) {
    if (!stats || !stats->enabled || !print) return;
    const frame_stats &s = *stats;
    char text[512];
    int line = 0;
    // Lines step down by 20 from y, and the counter moves only when something is printed, so a
    // skipped line leaves no gap.
    auto emit = [&]() { print(x, y + 20 * line++, text, context); };

    snprintf(text, sizeof(text),
             "G %d P %d V %d M3 %d %.0f M43 %d %04.0f M4 %d %.0f MR %d %.0f MS %d %.0f S2 %d "
             "S3 %d     ",
             s.groups, s.prims, s.vertices, s.mul33, average(s.mul33_cycles, s.mul33), s.mul43,
             average(s.mul43_cycles, s.mul43), s.mul, average(s.mul_cycles, s.mul), s.rotations,
             average(s.rotation_cycles, s.rotations), s.matrix_sets,
             average(s.matrix_set_cycles, s.matrix_sets), s.prims_2d, s.prims_3d);
    emit();

    double clear = double(s.clear_cycles);
    double list = double(s.group_list_cycles);
    // A negative total is shown as 0, which also keeps the ratios below from going negative.
    double pose = s.pose_cycles < 0 ? 0.0 : double(s.pose_cycles);
    double gdi = double(s.worldmap_cycles);
    double frame = double(s.frame_cycles);
    snprintf(text, sizeof(text), "C %.0f E %.0f RL %.0f PA %.0f P %.0f F %.0f A %.0f GDI %.0f     ",
             clear, double(s.draw_cycles), list, average(s.draw_cycles, s.prims),
             double(s.present_cycles), frame, pose, gdi);
    emit();

    // Without a frame time the ratios have no divisor, so the line is left out and the next one
    // takes its place at y + 40.
    if (s.frame_cycles > 0) {
        // The first four ratios are of the whole frame, the others of the frame less the GDI time.
        // With frame 1000, GDI 200 and clear 100, clear shows as 0.10 and then 0.125.
        double rest = frame - gdi;
        snprintf(text, sizeof(text),
                 "C %.2f RL %.2f A %.2f GDI %.2f C %.2f RL %.2f A %.2f M3 %.2f M43 %.2f MR %.2f "
                 "MS %.2f     ",
                 clear / frame, list / frame, pose / frame, gdi / frame, share(clear, rest),
                 share(list, rest), share(pose, rest), share(double(s.mul33_cycles), rest),
                 share(double(s.mul43_cycles), rest), share(double(s.rotation_cycles), rest),
                 share(double(s.matrix_set_cycles), rest));
        emit();
    }

    snprintf(text, sizeof(text),
             "LV %d LVC %.0f LVA %.0f  TSS %03d SSA %.0f SST %.0f TSU %03d SUA %.0f SUT %.0f PC "
             "%03d PM %03d     ",
             s.light_passes, double(s.light_cycles), average(s.light_cycles, s.light_passes),
             s.sprite_instances, average(s.sprite_cycles, s.sprite_instances),
             double(s.sprite_cycles), s.prims_written,
             average(s.prim_write_cycles, s.prims_written), double(s.prim_write_cycles),
             s.palette_changes, s.palette_matches);
    emit();

    int32_t spare_sum = s.spare[0] + s.spare[1] + s.spare[2] + s.spare[3];
    // Summed as doubles, and raised to 1 when empty so that the percentages below divide safely
    // and come out as 0.
    double sw_total = double(s.transform_cycles) + double(s.setup_cycles) +
                      double(s.triangle_cycles) + double(s.clip_cycles);
    if (!(sw_total > 0.0)) sw_total = 1.0;
    // DR is what remains of the primitives after the four spare counters: 100 primitives with 5,
    // 20, 3 and 2 give TC 30 and DR 70.
    snprintf(text, sizeof(text), "WC %d BF %d WC %d HC %d TC %d DR %d   SWT %.0f   ", s.spare[0],
             s.spare[1], s.spare[2], s.spare[3], spare_sum, s.prims - spare_sum, sw_total);
    emit();

    double vt = double(s.transform_cycles);
    double ts = double(s.setup_cycles);
    double td = double(s.triangle_cycles);
    double tc = double(s.clip_cycles);
    // VT, TS, TD and TC are in thousands of cycles; the last four values are percentages of the
    // sum, so 300, 100, 500 and 100 cycles give 30, 10, 50 and 10.
    snprintf(text, sizeof(text),
             "VT %.0f VA %.1f TS %.0f TD %.0f TC %.0f TP %d AP %.1f   TP %.1f SP %.1f DP %.1f CP "
             "%.1f   ",
             vt / 1000.0, average(s.transform_cycles, s.vertices), ts / 1000.0, td / 1000.0,
             tc / 1000.0, s.sw_output_count, average(s.triangle_cycles, s.sw_output_count),
             vt * 100.0 / sw_total, ts * 100.0 / sw_total, td * 100.0 / sw_total,
             tc * 100.0 / sw_total);
    emit();
}

// Counts one group drawn several times; 12 polygons with times 3 add 36. The group record takes
// precedence and the model's totals serve only when it is null, so one of the two is enough.
void stats_count_group(const polygon_group *record, const polygon_data *model, int32_t times,
                       frame_stats *stats) {
    if (!stats || (!record && !model)) return;
    stats->groups += times;
    stats->prims += (record ? record->polygon_count : model->polygon_count) * times;
    stats->vertices += (record ? record->vertex_count : model->vertex_count) * times;
}
