// magic/klomet2: the all-target form of magic 32. Eighteen coloured ribbons circle the
// targets, a crystal cluster grows from the floor, ice spikes shoot in from six
// directions, a lens flare drifts toward the camera, an ice block drops onto the targets
// and both ice bodies burst into tumbling shards with a shock ring and smoke; the targets
// are struck at frame 62 of the timeline. The ice block and the crystal are meshes of the
// module's own.
#pragma once

#include <cstddef>
#include <cstdint>

struct render_object;

extern render_object *klomet2_handle;
void load_fx_klomet2(void);
// The entry: the battle's all-target slot of magic 32 (start_fx_klomet2, a pointer of the
// dispatch) is filled with it from the registry, hence the name of its own.
int32_t start_fx_klomet2_all(uint16_t targets, int32_t actor);

// The module's meshes as it carries them: 0 the ice block, 1 the crystal cluster (read by
// the tests, which hold them to their generator).
const uint8_t *klomet2_mesh_bytes(int32_t which, size_t *size);

// What the tests read of a run: the shards cut from each mesh (256 and 192 once cut).
int32_t klomet2_shard_count(int32_t which);
