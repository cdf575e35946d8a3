// hmdata fxmesh: the meshes that effect modules carry in their code, printed as the body
// of a C++ byte table (the module sources include it), so that the shapes are remade from
// their generator rather than edited by hand.
#include "hmdata.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ice_seal_mesh_writer.h"

static int run_fxmesh(int argc, char **argv);

HMDATA_COMMAND(fxmesh_command, "fxmesh", "fxmesh ice_block|crystal|seal\n", run_fxmesh);

static int run_fxmesh(int argc, char **argv) {
    if (argc != 2) return hmdata_usage(&fxmesh_command, "one mesh name");
    const std::vector<uint8_t> bytes = ice_seal_mesh_bytes(argv[1]);
    if (bytes.empty()) return hmdata_usage(&fxmesh_command, "no such mesh");
    printf("// Made by hmdata fxmesh %s: %zu bytes.\n", argv[1], bytes.size());
    for (size_t i = 0; i < bytes.size(); i++)
        printf("%s0x%02x,%s", i % 12 ? " " : "", bytes[i], i % 12 == 11 ? "\n" : "");
    if (bytes.size() % 12) printf("\n");
    return 0;
}
