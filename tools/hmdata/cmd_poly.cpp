// hmdata poly: polygon files converted from text model sources, and dumped.
#include "hmdata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file/file.h"
#include "graphics/dx_rend.h"
#include "polygon/plytopd.h"
#include "polygon/polygon.h"
#include "tool_file.h"

// Runs the engine's polygon converter on a pair of text sources, or prints the tables of a
// finished polygon file. Host paths go through tool_engine_path before they reach the engine
// calls, while messages keep the path as the user typed it. Both verbs load a file with
// polygon_read and free the result; convert does so just to prove that its output can be loaded.
static int run_poly(int argc, char **argv);

HMDATA_COMMAND(poly_command, "poly",
               "poly convert POLYGON_SOURCE ATTRIBUTE_SOURCE OUT [SCALE]\npoly dump FILE\n",
               run_poly);

namespace {

int poly_convert(const char *polygon_path, const char *attribute_path, const char *out_path,
                 float scale) {
    std::string polygon_source = tool_engine_path(polygon_path);
    std::string attribute_source = tool_engine_path(attribute_path);
    std::string out = tool_engine_path(out_path);
    // Without an RSD there are no TIMs: texture coordinates are 256ths.
    polygon_data *p = ply_convert(scale, nullptr, 1, attribute_source.c_str(),
                                  polygon_source.c_str(), out.c_str());
    if (!p) {
        fprintf(stderr, "hmdata poly: cannot convert %s and %s\n", polygon_path, attribute_path);
        return 1;
    }
    // The polygon in memory shows that the sources were converted, not that the file reached the
    // disk. It is freed, and the output is then read back from its path, so a failed write also
    // ends with status 1.
    polygon_free(p);
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    polygon_data *check = polygon_read(&mode, 0, out.c_str());
    if (!check) {
        fprintf(stderr, "hmdata poly: %s was not written\n", out_path);
        return 1;
    }
    polygon_free(check);
    return 0;
}

int poly_dump(const char *path) {
    std::string engine_path = tool_engine_path(path);
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    polygon_data *p = polygon_read(&mode, 0, engine_path.c_str());
    if (!p) {
        fprintf(stderr, "hmdata poly: %s is not a valid polygon file\n", path);
        return 1;
    }
    printf("version %d mode %d vertices %d normals %d vectors %d uvs %d colors %d edges %d "
           "polygons %d states %d groups %d boxes %d sources %d\n",
           p->version, p->vertex_mode, p->vertex_count, p->normal_count, p->vector_count,
           p->uv_count, p->vertex_color_count, p->edge_count, p->polygon_count,
           p->render_state_count, p->group_count, p->box_count, p->source_index_flag);
    for (int32_t i = 0; i < p->group_count; i++) {
        const polygon_group &g = p->groups[i];
        // Ranges print as first+count: "polygons 10+4" covers polygons 10 to 13.
        printf("group %d kind %d polygons %d+%d vertices %d+%d edges %d uvs %d textured %d "
               "texture %d",
               i, g.kind, g.first_polygon, g.polygon_count, g.first_vertex, g.vertex_count,
               g.first_edge, g.first_uv, g.textured, g.texture_index);
        // Render states pair with groups by index. The two counts are separate fields, so a group
        // beyond the last state prints without one instead of reading past the array.
        if (i < p->render_state_count) {
            const render_state &s = p->render_states[i];
            printf(" state value 0x%X mask 0x%X shade %u blend %d alpha %d", s.value, s.mask,
                   s.shade_mode, s.blend_mode, s.alpha);
        }
        printf("\n");
    }
    for (int32_t i = 0; i < p->box_count; i++) {
        // The maximum corner is printed before the minimum one, so a reader of this output must
        // not assume the usual order.
        const polygon_box &b = p->boxes[i];
        printf("box %d max %g %g %g min %g %g %g\n", i, double(b.max_x), double(b.max_y),
               double(b.max_z), double(b.min_x), double(b.min_y), double(b.min_z));
    }
    polygon_free(p);
    return 0;
}

} // namespace

static int run_poly(int argc, char **argv) {
    if ((argc == 5 || argc == 6) && !strcmp(argv[1], "convert"))
        return poly_convert(argv[2], argv[3], argv[4], argc == 6 ? strtof(argv[5], nullptr) : 1.0f);
    if (argc == 3 && !strcmp(argv[1], "dump")) return poly_dump(argv[2]);
    return hmdata_usage(&poly_command, nullptr);
}
