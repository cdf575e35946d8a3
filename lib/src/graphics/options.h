// The display option file: a pointer file whose first word names the option file, whose
// positional words set the display and renderer options of the application record.
#pragma once

struct app_record;

void gfx_options_parse(const char *pointer_path, app_record *app);
