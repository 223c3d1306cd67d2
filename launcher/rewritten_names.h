// Names that Windows reads otherwise than they are spelled: GetFullPathName drops the trailing dots
// and spaces of every part of a path, so that prog.bas. (a real file, made by an archive, a share or a
// Linux program) reads as its twin prog.bas; and it reads nul.bas, aux.bas, con.bas and the like as
// devices on the systems that keep those names.
#pragma once

#include <string>

#include "launcher/paths.h"
#include "platform/platform.h"

// What Windows makes of a name the caller passed.
struct Rewriting {
  // False when Windows reads the name as the file it spells, or when no such file exists (demo.bas.
  // typed for demo.bas), and the name can be given as it is.
  bool rewritten = false;
  // Otherwise the short form of the file spelled, when it reads back as that file, or why there is
  // none: a device, or the dropped dot or space.
  AnsiPath mended;
};

Rewriting RewritingOf(Platform& platform, const std::wstring& name);
