// LIMIT2/SPARK: the acting actor crackles with sparks and glows at its hit joint while the
// stage darkens; a power model swells there five times, beams and thin lightning slivers
// reach out to points about the targets, spark models burst among them and the targets
// shake side to side; every target is struck at 75 and put back at 80.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *spark_handle;
void load_fx_spark(void);
int32_t start_fx_spark(uint16_t targets, int32_t actor);

// Where the next lightning packet is built: at the draw cursor, which then moves on by
// one packet, or at the start of the cursor's buffer when the packet would run past its
// end (the primitive buffer when the cursor lies in no known buffer).
uint8_t *spark_sliver_packet(void);
