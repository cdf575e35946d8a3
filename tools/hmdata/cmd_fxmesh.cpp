// hmdata fxmesh: the meshes that effect modules carry in their code, printed as the body
// of a C++ byte table (the module sources include it), so that the shapes are remade from
// their generator rather than edited by hand; `check` says whether the program's copies
// are the generator's.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "effects/magic/klomet2.h"
#include "effects/magic/seald.h"
#include "ice_seal_mesh_writer.h"

static int run_fxmesh(int argc, char **argv);

HMDATA_COMMAND(fxmesh_command, "fxmesh", "fxmesh ice_block|crystal|seal\nfxmesh check\n",
               run_fxmesh);

namespace {

int check(void) {
    struct carried {
        const char *name;
        const uint8_t *bytes;
        size_t size;
    } meshes[3] = {{"ice_block", nullptr, 0}, {"crystal", nullptr, 0}, {"seal", nullptr, 0}};
    meshes[0].bytes = klomet2_mesh_bytes(0, &meshes[0].size);
    meshes[1].bytes = klomet2_mesh_bytes(1, &meshes[1].size);
    meshes[2].bytes = seald_mesh_bytes(&meshes[2].size);
    int stale = 0;
    for (const carried &m : meshes) {
        const std::vector<uint8_t> made = ice_seal_mesh_bytes(m.name);
        const bool same = made.size() == m.size && std::memcmp(made.data(), m.bytes, m.size) == 0;
        printf("%s %s\n", m.name, same ? "current" : "stale: remake it with hmdata fxmesh");
        stale += !same;
    }
    return stale ? 1 : 0;
}

} // namespace

static int run_fxmesh(int argc, char **argv) {
    if (argc != 2) return hmdata_usage(&fxmesh_command, "one mesh name, or check");
    if (std::string(argv[1]) == "check") return check();
    const std::vector<uint8_t> bytes = ice_seal_mesh_bytes(argv[1]);
    if (bytes.empty()) return hmdata_usage(&fxmesh_command, "no such mesh");
    printf("// Made by hmdata fxmesh %s: %zu bytes.\n", argv[1], bytes.size());
    for (size_t i = 0; i < bytes.size(); i++)
        printf("%s0x%02x,%s", i % 12 ? " " : "", bytes[i], i % 12 == 11 ? "\n" : "");
    if (bytes.size() % 12) printf("\n");
    return 0;
}
