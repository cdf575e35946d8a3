// The program: the engine's entry with the game's entry.
#include "graphics/directx.h"
#include "main/main.h"

int main() {
    return app_win_main(game_entry, nullptr);
}
