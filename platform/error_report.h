// Reports of what went wrong, on standard error.
#pragma once

#include <string>

#include "platform/platform.h"

// The system's description of an error code and the code itself, e.g. "Access is denied. (error 5)".
std::string ErrorText(Platform& platform, DWORD error);

// Writes text and CR LF to standard error at once.
void WriteErrorLine(Platform& platform, const std::string& text);
