// The field's parts that the module's set-up, frame and release call.
#pragma once

#include "field/background.h"
#include "field/bg_build.h"
#include "field/fade.h"
#include "field/field_camera.h"
#include "field/field_draw.h"
#include "field/field_models.h"
#include "field/field_pad.h"
#include "field/rain.h"
#include "field/triggers.h"
#include "field/walkmesh.h"
