// Points the effect dispatch at the scene's played action and actors, fills the scene's
// hooks of the effect toolkit, the effect tables from the effect modules and puts the real
// effect side behind the scripts and the playback (once per stay of the battle module).
// The battle menu fills the toolkit's remaining hooks (btlmenu_install_fx_hooks).
#pragma once

void install_scene_fx_hooks(void);
