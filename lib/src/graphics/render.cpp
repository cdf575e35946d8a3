// Render objects and the render pool.
#include "graphics/render.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "file/direct.h"
#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/shp.h"
#include "mem/mem.h"
#include "polygon/rsd.h"
#include "polygon/tim.h"

// Loads a static list of model and sprite rows into one object, draws it in an opaque and a
// blended pass, and frees it once its use has stopped for long enough. render_object_create loads
// the files and hands the object to a pool, which owns it from then on. The getters stamp last_use
// from the object's own frame counter, and the update compares the two to draw it, leave it idle
// or expire it. Freeing writes null through the stored handle, so the next create call loads
// again. One mutex covers the pool's slots, count and free stack; loading happens before it is
// taken.
static const char SRC[] = "lib/src/graphics/render";

// Allocated with new, apart from the pool, because the pool comes from mem_calloc, which would not
// run the mutex's constructor.
struct render_pool_lock {
    std::mutex mutex;
};

// The object made last; kept for render_object_take_last.
static std::atomic<render_object *> last_created{nullptr};

// Frames an object stays drawn after its last use, and past its life before expiry.
static const int32_t DRAW_FRAMES = 5;

// With key 0 and life 1500 the object expires at the first update that finds its age at 1506
// frames (over 1500 + 5).
void render_object_request_init(render_object_request *request) {
    if (!request) return;
    memset(request, 0, sizeof *request);
    request->key = 0;
    request->life = 1500;
}

// The colour reaches only threshold rows whose own threshold_color is 0.
void render_object_params_init(render_object_params *params) {
    if (!params) return;
    memset(params, 0, sizeof *params);
    params->default_color = 0xFF242424u;
}

// The kind is a base plus offsets: no flags gives 12 + 1 = 13, while triangles, gouraud and screen
// together give 4 + 2 = 6.
int32_t render_row_batch_kind(uint16_t flags) {
    int32_t kind = (flags & RENDER_ROW_TRIANGLES) ? 4 : 12;
    if (flags & RENDER_ROW_GOURAUD) kind += 2;
    if (!(flags & RENDER_ROW_SCREEN)) kind += 1;
    return kind;
}

// ---- textured render states of model rows

static render_state *create_state_tex_in_folder(const char *path, render_setup *setup,
                                                app_record *app) {
    char saved[FILE_PATH_MAX] = "";
    // The folder change is undone even when the load returns null, so a failed texture does not
    // leave later loads in this folder. Without a folder neither change runs.
    if (setup->folder) dir_change_mode(&setup->mode, setup->folder, saved);
    render_state *s = render_state_create_tex(1, 0, path, setup, app);
    if (setup->folder) dir_change_mode(&setup->mode, saved, nullptr);
    return s;
}

// ---- objects

static void setup_for_row(const render_file_entry *row, const char *folder,
                          const render_object_params *params, render_setup *setup) {
    const uint16_t flags = row->flags;
    // Each row starts from a fresh set-up, so the flags of one row do not carry over to the next.
    render_setup_init(setup);
    setup->folder = folder;
    setup->mode = params->mode;
    setup->matrix_count = (flags & RENDER_ROW_MATRIX) ? 1 : 0;
    if (flags & RENDER_ROW_INSTANCE) setup->instance_mode = 1;
    if (flags & RENDER_ROW_THRESHOLD) {
        setup->tim_options |= 1u;
        setup->threshold_color =
            row->threshold_color ? row->threshold_color : params->default_color;
    }
    if (params->instances) setup->instances = params->instances;
    setup->vertex_scale = float(row->vertex_scale);
    render_setup_set_mode(flags & RENDER_ROW_BLEND, setup);
    if (flags & RENDER_ROW_SOURCE) setup->source_flags |= 1;
    if (flags & RENDER_ROW_LIT) setup->flags |= RSD_FLAG_LIT;
}

// Loader results are stored unchecked: a row with a null or unreadable file still gets its kind,
// and the remaining rows still load.
static void load_row(const render_file_entry *row, const char *folder,
                     const render_object_params *params, render_item *item) {
    app_record *app = app_get();
    const uint16_t flags = row->flags;
    render_setup setup;
    setup_for_row(row, folder, params, &setup);
    prim_batch_pool *pool = params->pool ? params->pool : (app ? app->prim_batch_pool : nullptr);
    if (flags & RENDER_ROW_SPRITE) {
        const bool screen = (flags & RENDER_ROW_SCREEN) != 0;
        item->kind = screen ? RENDER_ITEM_SCREEN : RENDER_ITEM_BATCH;
        if (row->file1) {
            if (screen) setup.batch_flags |= PRIM_FLAG_FORWARD;
            item->primary =
                prim_batch_create((flags & RENDER_ROW_CLIP) ? 1 : 0, render_row_batch_kind(flags),
                                  &setup, row->file1, pool);
        }
        if ((flags & RENDER_ROW_SPT) && row->file2) item->secondary = spt_load(row->file2, &setup);
    } else {
        item->kind = RENDER_ITEM_MODEL;
        if (row->file1) item->primary = rsd_load(&setup, row->file1, app);
        // The texture stays with the item; nothing reads it from the model's group.
        if (row->file2 && (flags & RENDER_ROW_TEXTURE))
            item->secondary = create_state_tex_in_folder(row->file2, &setup, app);
    }
    // Blend values 0 to 3 move the item to the blended pass: a screen sprite with blend 2 becomes
    // 2 + 4 = 6, and with blend 4 it stays 2.
    if ((flags & RENDER_ROW_BLEND) <= 3) item->kind += RENDER_ITEM_BLENDED;
}

// Returns null only for bad arguments or failed allocations, not for a file that fails to load.
// The handle is stored here but not written; render_object_create does that.
render_object *render_object_load(int32_t key, int32_t life, const char *folder, int32_t row_count,
                                  const render_file_entry *rows, render_object **handle,
                                  const render_object_params *params) {
    if (!params || row_count < 0 || (row_count > 0 && !rows)) return nullptr;
    auto *object =
        static_cast<render_object *>(mem_calloc(1, sizeof(render_object), SRC, __LINE__));
    if (!object) return nullptr;
    if (row_count > 0) {
        object->items =
            static_cast<render_item *>(mem_calloc(row_count, sizeof(render_item), SRC, __LINE__));
        if (!object->items) {
            mem_free(object, SRC, __LINE__);
            return nullptr;
        }
    }
    object->row_count = row_count;
    // The folder and rows pointers are borrowed. The rows must outlive the object, since drawing
    // and freeing read their flags again.
    object->folder = folder;
    object->rows = rows;
    object->key = key;
    object->life = life;
    object->handle = handle;
    for (int32_t i = 0; i < row_count; i++)
        load_row(&rows[i], folder, params, &object->items[i]);
    last_created.store(object);
    return object;
}

// The exchange reads and clears in one step, so two callers cannot both receive the same object.
// The object's owner does not change.
render_object *render_object_take_last(void) {
    return last_created.exchange(nullptr);
}

void render_object_create(int32_t row_count, const render_file_entry *rows,
                          const render_object_request *request, render_object **handle,
                          render_pool *pool) {
    // A handle that is already set makes this a no-op, so a module can call it every frame and
    // load only after its object has been freed.
    if (!handle || *handle || !pool) return;
    render_object_request defaults;
    if (!request) {
        render_object_request_init(&defaults);
        request = &defaults;
    }
    render_object_params params;
    render_object_params_init(&params);
    params.pool = pool->pool;
    params.instances = pool->instances;
    params.mode = pool->mode;
    // A failed load passes null through render_pool_add, and a full pool frees the object and
    // returns null, so the handle ends up null in both cases.
    render_object *object = render_object_load(request->key, request->life, request->folder,
                                               row_count, rows, handle, &params);
    *handle = render_pool_add(object, pool);
}

// Fetching an item counts as using the whole object: its age drops to 0 and it is drawn again. The
// index is not checked and must be below row_count.
static render_item *used_item(int32_t i, render_object *object) {
    if (!object || !object->items) return nullptr;
    object->last_use = object->current;
    return &object->items[i];
}

// The cast trusts the caller: use this for model rows and render_object_get_batch for sprite rows,
// as both read the same primary pointer.
rsd_resource *render_object_get_model(int32_t i, render_object *object) {
    render_item *item = used_item(i, object);
    return item ? static_cast<rsd_resource *>(item->primary) : nullptr;
}

prim_batch *render_object_get_batch(int32_t i, render_object *object) {
    render_item *item = used_item(i, object);
    return item ? static_cast<prim_batch *>(item->primary) : nullptr;
}

void *render_object_get_sprite(int32_t i, render_object *object) {
    render_item *item = used_item(i, object);
    return item ? item->secondary : nullptr;
}

static void draw_items(int pass, render_object *object) {
    if (pass != 0 && pass != 1) return;
    app_record *app = app_get();
    const int32_t base = pass == 1 ? RENDER_ITEM_BLENDED : 0;
    for (int32_t i = 0; i < object->row_count; i++) {
        render_item *item = &object->items[i];
        // Taking off the pass's base leaves 0 to 2 for items of this pass. In pass 1 a kind of 6
        // becomes 2 and is drawn, while an opaque 1 becomes -3 and is skipped; in pass 0 a kind of
        // 6 is above the range.
        const int32_t kind = item->kind - base;
        if (kind < RENDER_ITEM_MODEL || kind > RENDER_ITEM_SCREEN) continue;
        const bool no_cull = (object->rows[i].flags & RENDER_ROW_NO_CULL) != 0;
        if (no_cull) gfx_set_render_state(RS_NO_CULL, 1, app);
        if (kind == RENDER_ITEM_MODEL) {
            gfx_draw_rsd(static_cast<rsd_resource *>(item->primary), app);
        } else if (item->primary) {
            if (kind == RENDER_ITEM_BATCH)
                gfx_draw_object(item->primary, app);
            else
                prim_batch_flush(static_cast<prim_batch *>(item->primary), app);
        }
        // Culling goes back on straight after the item, so the next rows are not affected.
        if (no_cull) gfx_set_render_state(RS_NO_CULL, 0, app);
    }
}

// Called once per pass. Only one call per frame should set advance, or ages would count passes
// instead of frames.
int render_object_update(int advance, int pass, render_object *object) {
    if (!object) return RENDER_OBJECT_NONE;
    // The age is taken before the counter moves. A new object has both counters at 0, so it is
    // drawn from its first update without having been fetched.
    const int32_t age = object->current - object->last_use;
    int result;
    if (age <= DRAW_FRAMES) {
        result = RENDER_OBJECT_DRAWN;
        draw_items(pass, object);
    } else {
        // An object with a nonzero key does not expire by age; it stays idle until it is fetched
        // again or removed.
        result = (object->key == 0 && age > object->life + DRAW_FRAMES) ? RENDER_OBJECT_EXPIRED
                                                                        : RENDER_OBJECT_IDLE;
    }
    if (advance) object->current++;
    return result;
}

// Accepts an object whose items array is null. The row flags decide which type each pointer is
// released as, so they must be the same as at load time.
void render_object_free(render_object *object) {
    if (!object) return;
    app_record *app = app_get();
    for (int32_t i = 0; i < object->row_count && object->items; i++) {
        render_item *item = &object->items[i];
        const uint16_t flags = object->rows[i].flags;
        if (flags & RENDER_ROW_SPRITE) {
            auto *batch = static_cast<prim_batch *>(item->primary);
            auto *sprite = static_cast<spt_record *>(item->secondary);
            prim_batch_release(&batch);
            spt_free_ref(&sprite);
        } else {
            if (flags & RENDER_ROW_TEXTURE)
                render_state_free_tex(static_cast<render_state *>(item->secondary));
            auto *model = static_cast<rsd_resource *>(item->primary);
            rsd_release(&model, app);
        }
        item->primary = item->secondary = nullptr;
    }
    mem_free(object->items, SRC, __LINE__);
    // Tells the owner that the object is gone; the handle's storage must therefore still exist at
    // this point.
    if (object->handle) *object->handle = nullptr;
    // Clears last_created only if it still names this object, so a newer one stays available. The
    // exchange overwrites expected on a mismatch, hence the copy.
    render_object *expected = object;
    last_created.compare_exchange_strong(expected, nullptr);
    mem_free(object, SRC, __LINE__);
}

void render_object_release(render_object **object) {
    if (!object) return;
    render_object_free(*object);
    *object = nullptr;
}

// ---- the pool

static void pool_destroy(render_pool *pool) {
    // Also runs for a half-built pool from render_pool_create, where some of these members are
    // still null.
    prim_batch_pool_free(pool->pool);
    instance_list_free(pool->instances);
    mem_free(pool->slots, SRC, __LINE__);
    mem_free(pool->free_slots, SRC, __LINE__);
    delete pool->lock;
    mem_free(pool, SRC, __LINE__);
}

// Without options the pool has no batch pool or instance list of its own, and its objects load
// with the defaults for both.
render_pool *render_pool_create(int32_t capacity, const render_pool_options *options) {
    if (capacity <= 0) return nullptr;
    auto *pool = static_cast<render_pool *>(mem_calloc(1, sizeof(render_pool), SRC, __LINE__));
    if (!pool) return nullptr;
    pool->capacity = capacity;
    pool->slots =
        static_cast<render_object **>(mem_calloc(capacity, sizeof(render_object *), SRC, __LINE__));
    pool->free_slots = static_cast<int32_t *>(mem_calloc(capacity, sizeof(int32_t), SRC, __LINE__));
    pool->lock = new (std::nothrow) render_pool_lock;
    bool ok = pool->slots && pool->free_slots && pool->lock;
    if (ok && options) {
        // Options must ask for both parts; if either flag is zero, creation fails and returns
        // null.
        ok = options->create_batch_pool && options->create_instances;
        if (ok) {
            const int32_t *s = options->batch_sizes;
            pool->pool = prim_batch_pool_create(s[0], s[1], s[2], s[3], app_get());
            ok = pool->pool != nullptr;
        }
        if (ok) {
            pool->instances = instance_list_create(options->instance_size);
            ok = pool->instances != nullptr;
        }
        pool->mode = options->mode;
    }
    if (!ok) {
        pool_destroy(pool);
        return nullptr;
    }
    return pool;
}

// Does not take the lock and ends by deleting it, so other threads must have stopped using the
// pool. Objects go first because their batches may come from the pool's batch pool.
void render_pool_free(render_pool *pool) {
    if (!pool) return;
    for (int32_t i = 0; i < pool->capacity; i++) {
        render_object_free(pool->slots[i]);
        pool->slots[i] = nullptr;
    }
    pool_destroy(pool);
}

// Takes ownership. When the pool is full the object is freed, so the caller must go on with the
// returned pointer and not the one it passed in.
render_object *render_pool_add(render_object *object, render_pool *pool) {
    if (!object || !pool) return object;
    {
        std::lock_guard<std::mutex> guard(pool->lock->mutex);
        if (pool->used < pool->capacity) {
            // Freed slots are reused last in, first out. With none free, slots 0 to used - 1 are
            // all taken, so used is the next fresh one. After adding three and removing slot 1,
            // the next add gets slot 1 and the one after gets slot 3.
            const int32_t slot =
                pool->free_top > 0 ? pool->free_slots[--pool->free_top] : pool->used;
            pool->slots[slot] = object;
            pool->used++;
            return object;
        }
    }
    render_object_free(object);
    return nullptr;
}

// The caller holds the lock.
static void remove_slot(int32_t slot, render_object *object, render_pool *pool) {
    // The slot must still hold this very object; a stale pair is ignored without reading through
    // the pointer.
    if (slot < 0 || slot >= pool->capacity || !object || pool->slots[slot] != object) return;
    render_object_free(object);
    pool->slots[slot] = nullptr;
    pool->free_slots[pool->free_top++] = slot;
    pool->used--;
}

void render_pool_remove(int32_t slot, render_object *object, render_pool *pool) {
    if (!pool) return;
    std::lock_guard<std::mutex> guard(pool->lock->mutex);
    remove_slot(slot, object, pool);
}

// Resets only the shared batch and instance storage; the objects keep their slots, and the lock is
// not taken.
void render_pool_reset(render_pool *pool) {
    if (!pool) return;
    prim_batch_pool_reset(pool->pool);
    instance_list_reset(pool->instances);
}

// The lock is held while drawing, so a thread adding an object waits until the pass is over.
void render_pool_update(int advance, int pass, render_pool *pool) {
    if (!pool) return;
    std::lock_guard<std::mutex> guard(pool->lock->mutex);
    // The count is copied because removals lower used. With three objects and the first expiring,
    // comparing with the live count of 2 would stop the walk before the third.
    const int32_t held = pool->used;
    int32_t met = 0;
    for (int32_t i = 0; i < pool->capacity && met < held; i++) {
        render_object *object = pool->slots[i];
        if (!object) continue;
        met++;
        if (render_object_update(advance, pass, object) == RENDER_OBJECT_EXPIRED)
            remove_slot(i, object, pool);
    }
}

// Removes matching objects whatever their age. Key 0 matches those made with the default request.
void render_pool_remove_key(int32_t key, render_pool *pool) {
    if (!pool) return;
    std::lock_guard<std::mutex> guard(pool->lock->mutex);
    for (int32_t i = 0; i < pool->capacity; i++) {
        render_object *object = pool->slots[i];
        if (object && object->key == key) remove_slot(i, object, pool);
    }
}

// Age counts advancing updates since the last fetch, so an idle_frames of 0 removes the key's
// objects just as render_pool_remove_key does.
void render_pool_remove_idle_key(int32_t key, int32_t idle_frames, render_pool *pool) {
    if (!pool) return;
    std::lock_guard<std::mutex> guard(pool->lock->mutex);
    for (int32_t i = 0; i < pool->capacity; i++) {
        render_object *object = pool->slots[i];
        if (object && object->key == key && object->current - object->last_use >= idle_frames)
            remove_slot(i, object, pool);
    }
}
