// The field's model list: section 2 of the field file in the packed mode, the loose
// ".fcr" file in the development mode.
#pragma once

#include <cstdint>

// Takes section 2 of the loaded field file; the path only marks the call. 1, or 0 when
// the path is null or no section 2 is loaded.
int load_model_list(const char *path);
// Reads the loose model list file: 1, or 0 when the path is null or it cannot be read.
int load_model_list_file(const char *path);
void free_model_list(void);
