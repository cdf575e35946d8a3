// LGP archive builder: names sorted by their two-character keys into the lookup table,
// equal names in different folders told apart by folder groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct lgp_writer_file {
    std::string path; // "folder/name" or "name"; '\' and '/' both separate
    std::vector<uint8_t> data;
};

// The archive image of the files; 0 with the reason in `error` when a name cannot be
// stored (longer than 15 characters, no cell in the lookup table, a copy of the same
// folder and name, a folder longer than 127 characters).
int lgp_build(const std::vector<lgp_writer_file> &files, std::vector<uint8_t> *out,
              std::string *error);
// lgp_build, then the image written to a host path.
int lgp_write_file(const char *host_path, const std::vector<lgp_writer_file> &files,
                   std::string *error);
