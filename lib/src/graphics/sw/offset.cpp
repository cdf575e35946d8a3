// The offsets dump: every line from offsetof, so the header follows the records.
#include "graphics/sw/offset.h"

#include <cstddef>
#include <cstdio>

#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/sw/sw_types.h"
#include "host/host_file.h"

// Writes a header of define lines that give the byte offsets of fields in the software renderer's
// records. A static table pairs each name with its value, and offset_dump_write walks it in order,
// formats one line at a time into a local buffer and sends it to the file. Apart from the four
// colour byte positions, which are plain numbers, the values are worked out by offsetof at compile
// time. A change to a record's layout therefore reaches the header only after a rebuild and a new
// dump.
const char OFFSET_HEADER_PATH[] = "c:/lib/h/graphics/sw/offset.hpp";

namespace {

// One line of the header, or a separator when name is null; value is not read for a separator.
struct define {
    const char *name;
    size_t value;
};

// Adjacent string literals join, so TRI(height, "HEIGHT") becomes a row named TRIANGLE_HEIGHT with
// the offset of height.
#define TRI(field, name)                                                                           \
    { "TRIANGLE_" name, offsetof(TRIANGLE, field) }
// Expands to two rows, one for each half of a fixed-point field: TRI_FP(u, "U") gives
// TRIANGLE_U_DECIMAL and TRIANGLE_U_INTEGER. Each value is the field's offset in TRIANGLE plus the
// half's offset in FP_32, so it can be used directly from the start of the triangle. The bare
// comma between the rows means that the macro works only inside an initializer list.
#define TRI_FP(field, name)                                                                        \
    {"TRIANGLE_" name "_DECIMAL", offsetof(TRIANGLE, field) + offsetof(FP_32, decimal)}, {         \
        "TRIANGLE_" name "_INTEGER", offsetof(TRIANGLE, field) + offsetof(FP_32, integer)          \
    }
// Takes the name of the value being stepped, not of the increment field: left_x_inc is passed with
// "LEFT_X". The longer suffix keeps these two rows from clashing with those TRI_FP makes for
// left_x under the same name.
#define TRI_FP_INC(field, name)                                                                    \
    {"TRIANGLE_" name "_DECIMAL_INTERPOLATION_INCREMENT",                                          \
     offsetof(TRIANGLE, field) + offsetof(FP_32, decimal)},                                        \
    {                                                                                              \
        "TRIANGLE_" name "_INTEGER_INTERPOLATION_INCREMENT",                                       \
            offsetof(TRIANGLE, field) + offsetof(FP_32, integer)                                   \
    }
// Serves fields listed by a single offset. The rows for pixel_x and pixel_y are written out in the
// table, because they add the offset of the integer half.
#define SWV(field, name)                                                                           \
    { "SW_VERTEX_" name, offsetof(SW_VERTEX, field) }

// Groups of lines; a null name ends a sub-group (one empty line), two nulls a group.
const define lines[] = {
    {"APPLICATION_GRAPHICS_PITCH_OFFSET",
     offsetof(app_record, display_format) + offsetof(pixel_format, pitch)},
    {"APPLICATION_GRAPHICS_PIXEL_ADDRESS_OFFSET",
     offsetof(app_record, display_format) + offsetof(pixel_format, pixels)},
    {nullptr, 0},
    {nullptr, 0},
    {"BYTE_RGBA_COLOR_RED_OFFSET", 2},
    {"BYTE_RGBA_COLOR_GREEN_OFFSET", 1},
    {"BYTE_RGBA_COLOR_BLUE_OFFSET", 0},
    {"BYTE_RGBA_COLOR_ALPHA_OFFSET", 3},
    {nullptr, 0},
    {nullptr, 0},
    {"FP_32_DECIMAL_OFFSET", offsetof(FP_32, decimal)},
    {"FP_32_INTEGER_OFFSET", offsetof(FP_32, integer)},
    {nullptr, 0},
    {nullptr, 0},
    TRI(pixel_total, "PIXEL_TOTAL_OFFSET"),
    TRI(pitch, "PITCH_OFFSET"),
    TRI(screen_start, "SCREEN_START"),
    TRI(y_start, "Y_START"),
    TRI(height, "HEIGHT"),
    TRI(color, "COLOR"),
    TRI_FP(left_x, "LEFT_X"),
    TRI_FP_INC(left_x_inc, "LEFT_X"),
    TRI_FP(right_x, "RIGHT_X"),
    TRI_FP_INC(right_x_inc, "RIGHT_X"),
    TRI(line_address, "SCREEN_START_LINE_ADDRESS_OFFSET"),
    {nullptr, 0},
    TRI(z_pitch, "Z_PITCH"),
    TRI(z_start, "Z_START"),
    TRI_FP(left_z, "LEFT_EDGE_Z"),
    TRI_FP_INC(left_z_inc, "LEFT_EDGE_Z"),
    TRI_FP(z, "Z"),
    TRI_FP(dz_dx, "DZ_DX"),
    TRI(z_line_start, "Z_LINE_START"),
    {nullptr, 0},
    TRI(pixel_width, "PIXEL_WIDTH"),
    {nullptr, 0},
    TRI_FP(r, "R"),
    TRI_FP(dr_dx, "DR_DX"),
    TRI_FP(g, "G"),
    TRI_FP(dg_dx, "DG_DX"),
    TRI_FP(b, "B"),
    TRI_FP(db_dx, "DB_DX"),
    TRI_FP(left_r, "LEFT_R"),
    TRI_FP_INC(left_r_inc, "LEFT_R"),
    TRI_FP(left_g, "LEFT_G"),
    TRI_FP_INC(left_g_inc, "LEFT_G"),
    TRI_FP(left_b, "LEFT_B"),
    TRI_FP_INC(left_b_inc, "LEFT_B"),
    {nullptr, 0},
    TRI_FP(u, "U"),
    TRI_FP(du_dx, "DU_DX"),
    TRI_FP(v, "V"),
    TRI_FP(dv_dx, "DV_DX"),
    TRI_FP(left_u, "LEFT_U"),
    TRI_FP_INC(left_u_inc, "LEFT_U"),
    TRI_FP(left_v, "LEFT_V"),
    TRI_FP_INC(left_v_inc, "LEFT_V"),
    {nullptr, 0},
    TRI(texture_bit_width, "TEXTURE_BIT_WIDTH"),
    TRI(texture_width_mask, "TEXTURE_WIDTH_MASK"),
    TRI(texture_height_mask, "TEXTURE_HEIGHT_MASK"),
    TRI(texture_address, "TEXTURE_ADDRESS"),
    TRI(line_texture_address, "LINE_TEXTURE_ADDRESS"),
    TRI(dx_table_start, "DX_TABLE_ADDRESS_START"),
    TRI(dx_table, "DX_TABLE_ADDRESS"),
    TRI(palette_address, "PALETTE_ADDRESS"),
    TRI(semi_transparent_palette_address, "SEMI_TRANSPARENT_PALETTE_ADDRESS"),
    {nullptr, 0},
    TRI(red_table, "RED_TABLE"),
    TRI(green_table, "GREEN_TABLE"),
    TRI(blue_table, "BLUE_TABLE"),
    {nullptr, 0},
    TRI(half_color_table, "HALF_COLOR_TABLE"),
    TRI(saturation_table, "SATURATION_TABLE"),
    {nullptr, 0},
    TRI(constant_z, "CONSTANT_Z"),
    {nullptr, 0},
    {nullptr, 0},
    {"VERTEX_X_OFFSET", offsetof(VERTEX, x)},
    {"VERTEX_Y_OFFSET", offsetof(VERTEX, y)},
    {"VERTEX_Z_OFFSET", offsetof(VERTEX, z)},
    {"VERTEX_W_OFFSET", offsetof(VERTEX, w)},
    {nullptr, 0},
    {nullptr, 0},
    SWV(x, "X_OFFSET"),
    SWV(y, "Y_OFFSET"),
    SWV(z, "Z_OFFSET"),
    SWV(w, "W_OFFSET"),
    SWV(hw, "HW_OFFSET"),
    SWV(visible, "VISIBLE"),
    {"SW_VERTEX_PIXEL_X_INTEGER", offsetof(SW_VERTEX, pixel_x) + offsetof(FP_32, integer)},
    {"SW_VERTEX_PIXEL_Y_INTEGER", offsetof(SW_VERTEX, pixel_y) + offsetof(FP_32, integer)},
    SWV(u, "U_OFFSET"),
    SWV(v, "V_OFFSET"),
    SWV(r, "R_OFFSET"),
    SWV(g, "G_OFFSET"),
    SWV(b, "B_OFFSET"),
    SWV(clip, "CLIP_OFFSET"),
    {nullptr, 0},
    {nullptr, 0},
};

#undef TRI
#undef TRI_FP
#undef TRI_FP_INC
#undef SWV

} // namespace

// The limit of 128 is fixed here, so out must have at least that much room. A longer line is cut
// and loses its newline. The name VERTEX_Y_OFFSET with the value 4 gives "#define VERTEX_Y_OFFSET
// 4 " and a newline.
void offset_define_line(const char *name, int32_t value, char *out) {
    if (!out) return;
    snprintf(out, 128, "#define %s %d \n", name ? name : "", int(value));
}

// Returns 1 once every row has been passed to the file; the results of the writes are not looked
// at.
int offset_dump_write(void) {
    // Removed first so that no line of an earlier dump can remain. If the new file then cannot be
    // opened, the function returns 0 and the old header is already gone.
    host_remove(OFFSET_HEADER_PATH);
    log_file *log = log_file_create_reopen(OFFSET_HEADER_PATH);
    if (!log) return 0;
    log_file_write("\n", log);
    char text[128];
    for (const define &d : lines) {
        if (!d.name) {
            log_file_write("\n", log);
            continue;
        }
        offset_define_line(d.name, int32_t(d.value), text);
        log_file_write(text, log);
    }
    log_file_close(log);
    return 1;
}

int offset_check(void) {
    return 0;
}
