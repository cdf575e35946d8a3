// hmdata bossmodel: boss model files (the part tables the boss effects read their own
// models from). `dump` lists what the reader takes of a file (each part's vertex and
// polygon counts, parts left out); `sample` writes a model of box parts. The parts the
// modules carry themselves (the ground spike, the stone) are hmdata fxmesh's.
#include "hmdata.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/frame/poly_parts.h"
#include "poly_parts_writer.h"
#include "tool_file.h"

static int run_bossmodel(int argc, char **argv);

HMDATA_COMMAND(bossmodel_command, "bossmodel", "bossmodel dump FILE\nbossmodel sample PARTS OUT\n",
               run_bossmodel);

namespace {

int dump(const char *path) {
    std::vector<uint8_t> bytes;
    if (!tool_read_file(path, &bytes)) {
        fprintf(stderr, "hmdata bossmodel: cannot read %s\n", path);
        return 1;
    }
    poly_model m{};
    if (!poly_model_read(bytes.data(), bytes.size(), &m)) {
        fprintf(stderr, "hmdata bossmodel: %s is not a boss model file\n", path);
        return 1;
    }
    printf("parts %d\n", m.count);
    int32_t polygons = 0;
    for (int32_t i = 0; i < m.count; i++) {
        const poly_part *p = poly_model_part(&m, i);
        if (!p) {
            printf("part %d none\n", i);
            continue;
        }
        printf("part %d vertices %d tri %d quad %d gtri %d gquad %d page 0x%X\n", i,
               p->vertex_count, p->counts[0], p->counts[1], p->counts[2], p->counts[3], p->page);
        polygons += p->polygons;
    }
    printf("polygons %d%s\n", polygons,
           polygons > POLY_MAX_PIECES ? " (more than the pieces)" : "");
    poly_model_free(&m);
    return 0;
}

int sample(const char *count, const char *out) {
    const long n = strtol(count, nullptr, 0);
    if (n < 0 || n > 64) return hmdata_usage(&bossmodel_command, "PARTS from 0 to 64");
    const std::vector<uint8_t> bytes = poly_sample_model(int32_t(n));
    if (!tool_write_file(out, bytes.data(), bytes.size())) {
        fprintf(stderr, "hmdata bossmodel: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

} // namespace

static int run_bossmodel(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "dump") return dump(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "sample") return sample(argv[2], argv[3]);
    return hmdata_usage(&bossmodel_command, "unknown or incomplete bossmodel command");
}
