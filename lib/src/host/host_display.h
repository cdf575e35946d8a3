// Host display: our stand-ins for the DirectDraw and Direct3D objects the engine uses,
// drawn with OpenGL 3.3 core in the SDL window. A display whose primary surface is no
// 3-D device is drawn in memory and shown through SDL alone, with no OpenGL context
// (the software rasteriser's display). Objects are reference counted and
// released with host_release; calls return 0 on success or a DirectX-numbered error.
// Surfaces always have memory for locks; drawing surfaces keep it coherent with what
// OpenGL drew. All OpenGL work runs on the thread that created the primary surface;
// textures made elsewhere get their memory at once and their upload before first use.
#pragma once

#include "host/host_d3d.h"
#include "host/host_ddraw.h"
#include "host/host_device.h"
#include "host/host_palette.h"
#include "host/host_surface.h"
#include "host/host_viewport.h"

// The rasteriser threads of Mesa's software OpenGL for a frame of width x height on a
// process allowed `cores` cores: no more CPU than one thread, and sooner in real time.
int host_gl_raster_threads(int cores, int width, int height);
