// Points the effect dispatch at the scene's played action and actors, fills the effect
// tables from the effect modules and puts the real effect side behind the scripts and the
// playback (once per stay of the battle module).
#pragma once

void install_scene_fx_hooks(void);
