// The game's entry, start-up and shutdown.
#pragma once

struct app_record;

void game_entry(void);
int game_init(app_record *app);
void game_shutdown(app_record *app);
