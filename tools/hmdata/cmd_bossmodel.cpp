// hmdata bossmodel: boss model files (the part tables the boss effects read their own
// models from). `dump` lists what the reader takes of a file (each part's vertex and
// polygon counts, parts left out); `sample` writes a model of box parts. `spike` and
// `keys` print the ground spike's mesh and key shapes as the bodies of the C++ tables
// the spike module includes (remade from the generator, not edited by hand); `check`
// says whether the program's copies are the generator's.
#include "hmdata.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/enemy/sting.h"
#include "effects/enemy/toseki.h"
#include "effects/frame/poly_parts.h"
#include "poly_parts_writer.h"
#include "tool_file.h"

static int run_bossmodel(int argc, char **argv);

HMDATA_COMMAND(
    bossmodel_command, "bossmodel",
    "bossmodel dump FILE\nbossmodel sample PARTS OUT\nbossmodel spike|keys|stone|check\n",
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

int print_mesh(const char *name, const fx_prims_list &mesh) {
    const std::vector<uint8_t> bytes = fx_prims_bytes(mesh);
    printf("// Made by hmdata bossmodel %s: %zu bytes.\n", name, bytes.size());
    for (size_t i = 0; i < bytes.size(); i++)
        printf("%s0x%02x,%s", i % 12 ? " " : "", bytes[i], i % 12 == 11 ? "\n" : "");
    if (bytes.size() % 12) printf("\n");
    return 0;
}

int print_keys(void) {
    printf("// Made by hmdata bossmodel keys: %d shapes of %d vertices.\n", SPIKE_KEYS,
           SPIKE_VERTICES);
    for (int32_t k = 0; k < SPIKE_KEYS; k++) {
        const std::vector<fx_prims_vertex> shape = spike_key_shape(k);
        printf("{ // key shape %d\n", k);
        for (size_t i = 0; i < shape.size(); i++)
            printf("%s{%d, %d, %d, 0},%s", i % 4 ? " " : "", shape[i].x, shape[i].y, shape[i].z,
                   i % 4 == 3 ? "\n" : "");
        if (shape.size() % 4) printf("\n");
        printf("},\n");
    }
    return 0;
}

int check(void) {
    size_t size = 0;
    const uint8_t *carried = weapon1_pristine_mesh(&size);
    const std::vector<uint8_t> made = fx_prims_bytes(spike_mesh());
    const bool mesh = made.size() == size && std::equal(made.begin(), made.end(), carried);
    bool keys = true;
    for (int32_t k = 0; k < SPIKE_KEYS; k++) {
        const std::vector<fx_prims_vertex> shape = spike_key_shape(k);
        for (int32_t i = 0; i < SPIKE_VERTICES; i++) {
            const psx_svector &v = WEAPON1_KEY_SHAPES[k][i];
            keys &=
                v.x == shape[size_t(i)].x && v.y == shape[size_t(i)].y && v.z == shape[size_t(i)].z;
        }
    }
    size_t stone_size = 0;
    const uint8_t *stone_carried = toseki_stone_mesh(&stone_size);
    const std::vector<uint8_t> stone = fx_prims_bytes(stone_mesh());
    const bool stone_same =
        stone.size() == stone_size && std::equal(stone.begin(), stone.end(), stone_carried);
    printf("spike %s\n", mesh ? "current" : "stale: remake it with hmdata bossmodel spike");
    printf("stone %s\n", stone_same ? "current" : "stale: remake it with hmdata bossmodel stone");
    printf("keys %s\n", keys ? "current" : "stale: remake them with hmdata bossmodel keys");
    return mesh && keys && stone_same ? 0 : 1;
}

} // namespace

static int run_bossmodel(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "dump") return dump(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "sample") return sample(argv[2], argv[3]);
    if (argc == 2 && std::string(argv[1]) == "spike") return print_mesh("spike", spike_mesh());
    if (argc == 2 && std::string(argv[1]) == "stone") return print_mesh("stone", stone_mesh());
    if (argc == 2 && std::string(argv[1]) == "keys") return print_keys();
    if (argc == 2 && std::string(argv[1]) == "check") return check();
    return hmdata_usage(&bossmodel_command, "unknown or incomplete bossmodel command");
}
