// The meshes effect modules carry in their own code rather than in a data file, one list
// of them: each source file of byte tables that a module includes, made from its
// generator here, so that the shapes are remade rather than edited by hand (hmdata fxmesh
// prints, writes and checks them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct fx_mesh_table {
    const char *name;
    std::vector<uint8_t> bytes;
};
struct fx_mesh_file {
    const char *name; // as hmdata fxmesh names it
    const char *path; // under the source tree
    const char *what; // the file's first comment
    std::vector<fx_mesh_table> (*tables)(void);
};

const std::vector<fx_mesh_file> &fx_mesh_files(void);
// Null for a name not in the list.
const fx_mesh_file *fx_mesh_file_named(const std::string &name);
// The file's text: its comment, then `const uint8_t NAME[size] = {...};` a table, 16
// bytes a line.
std::string fx_mesh_source(const fx_mesh_file &file);
