// The file system's upper case of a UTF-16 unit, by which it compares names when case is ignored.
#pragma once

#include "platform/windows_types.h"

WCHAR UpperCaseOf(WCHAR unit);
