// Model list files: five words per animated model (skeleton file, model folder,
// animation folder, animation extension, frames per second), one model a line.
#pragma once

#include <string>
#include <vector>

struct model_list_writer_entry {
    std::string skeleton;
    std::string model_folder;
    std::string anim_folder;
    std::string extension;
    int fps;
};

std::string model_list_write_text(const std::vector<model_list_writer_entry> &entries);
