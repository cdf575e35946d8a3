// What the sample's world map shows beyond its terrain: the overlay's picture of the
// world and the colour region near the start.
#pragma once

#include <string>
#include <vector>

#include "lgp_writer.h"

// The overlay's map picture into the archive's members.
int sample_wm_look_files(std::vector<lgp_writer_file> *files, std::string *error);
// Script lines of the start that place the colour region.
std::string sample_wm_look_script(void);
