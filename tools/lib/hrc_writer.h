// Skeleton text: a header block naming the bone count, then one entry per bone (name,
// parent name or "root", length, model count and the models' base names).
#pragma once

#include <string>
#include <vector>

struct hrc_writer_bone {
    std::string name;
    std::string parent; // "root" for a root bone
    float length;
    std::vector<std::string> models;
};

std::string hrc_write_text(const std::string &skeleton_name,
                           const std::vector<hrc_writer_bone> &bones);
