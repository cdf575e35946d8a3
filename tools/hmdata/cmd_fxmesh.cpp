// hmdata fxmesh: the meshes that effect modules carry in their code, each file of byte
// tables its module includes printed, written into a source tree, or checked there, so
// that the shapes are remade from their generator rather than edited by hand.
#include "hmdata.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "fx_mesh_source.h"
#include "tool_file.h"

static int run_fxmesh(int argc, char **argv);

HMDATA_COMMAND(fxmesh_command, "fxmesh",
               "fxmesh list\nfxmesh NAME\nfxmesh write SOURCE-TREE\nfxmesh check SOURCE-TREE\n",
               run_fxmesh);

namespace {

std::string read_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int check(const std::string &tree) {
    int stale = 0;
    for (const fx_mesh_file &f : fx_mesh_files()) {
        const bool same = read_text(tree + "/" + f.path) == fx_mesh_source(f);
        printf("%s %s\n", f.name, same ? "current" : "stale: remake it with hmdata fxmesh write");
        stale += !same;
    }
    return stale ? 1 : 0;
}

int write(const std::string &tree) {
    for (const fx_mesh_file &f : fx_mesh_files()) {
        const std::string text = fx_mesh_source(f), path = tree + "/" + f.path;
        if (!tool_write_file(path.c_str(), reinterpret_cast<const uint8_t *>(text.data()),
                             text.size())) {
            fprintf(stderr, "hmdata fxmesh: could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

static int run_fxmesh(int argc, char **argv) {
    if (argc < 2) return hmdata_usage(&fxmesh_command, "list, a mesh name, write or check");
    const std::string verb = argv[1];
    if ((verb == "write" || verb == "check") != (argc == 3))
        return hmdata_usage(&fxmesh_command,
                            "write and check take the source tree, nothing else does");
    if (verb == "check") return check(argv[2]);
    if (verb == "write") return write(argv[2]);
    if (verb == "list") {
        for (const fx_mesh_file &f : fx_mesh_files())
            printf("%s %s\n", f.name, f.path);
        return 0;
    }
    const fx_mesh_file *f = fx_mesh_file_named(verb);
    if (!f) return hmdata_usage(&fxmesh_command, "no such mesh");
    fputs(fx_mesh_source(*f).c_str(), stdout);
    return 0;
}
