// LMD parts from text, one item a line ('#' starts a comment):
//   vertex X Y Z
//   tpage WORD                      the part's texture page word
//   textri V0 V1 V2  U V  U V  U V  CLUT [SHADE [SEMI]]
//   texquad V0 V1 V2 V3  U V  U V  U V  U V  CLUT [SHADE [SEMI]]
//   tri V0 V1 V2  R G B  R G B  R G B [semi]
//   quad V0 V1 V2 V3  R G B x4 [semi]
// Numbers may be decimal or 0x hexadecimal.
#pragma once

#include <string>

#include "lmd_writer.h"

// 0 with the line and reason in `error`.
int lmd_part_from_text(const std::string &text, lmd_part *out, std::string *error);
