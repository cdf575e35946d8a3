// The menu module's debug overlay: a column of labelled values at the top left of the
// menu's viewport (the command cursor, the results screen's frame, the menu and slide
// state, the switcher's counter and transition, the frame rate), and the play clock run
// on the application's frame count. No frame path calls it.
#pragma once

void menu_debug_overlay(void);
