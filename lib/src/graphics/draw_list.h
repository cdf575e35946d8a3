// The application record's deferred draw list: emptied at the start of each frame, and
// drawn entry by entry through slot 30 once the semi-transparent render mode is set.
#pragma once

struct app_record;
struct draw_entry;
struct draw_instance;
struct draw_list;
struct render_group;
struct render_state;

void draw_list_clear(app_record *app);
void draw_list_flush(app_record *app);
void draw_list_draw(draw_list *list, app_record *app);

// Keeps vertex group i for the draw list of the semi-transparent pass; without a block
// from the pool the group is not drawn (null).
draw_entry *draw_list_defer(int index, render_group *group, render_state *state, app_record *app);
// A deferred group keeps a copy of its world matrix and of its last vertex operation.
void draw_list_defer_group(int index, render_group *group, render_state *state, app_record *app);
// A deferred instance: its matrix by the head's mode (the instance outlives the draw
// list, so mode 1 points at it), and the instance's own operation for type 1.
void draw_list_defer_instance(int index, render_group *group, render_state *state,
                              draw_instance *instance, app_record *app);
