// State of the request and field-switch opcodes that other parts of the field read.
#pragma once

#include <cstdint>

// The control-lock value that the control-lock opcode last set. The question window and
// the party's join and split put the lock back to it when they release the player.
extern uint8_t event_saved_control_lock;
