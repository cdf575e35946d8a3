// Points the effect dispatch at the scene's played action and actors, and fills the
// effect tables from the effect modules (once per stay of the battle module).
#pragma once

void install_scene_fx_hooks(void);
