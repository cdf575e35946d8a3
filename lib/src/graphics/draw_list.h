// The application record's deferred draw list: emptied at the start of each frame, and
// drawn entry by entry through slot 30 once the semi-transparent render mode is set.
#pragma once

struct app_record;
struct draw_list;

void draw_list_clear(app_record *app);
void draw_list_flush(app_record *app);
void draw_list_draw(draw_list *list, app_record *app);
