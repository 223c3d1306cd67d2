#include "launcher/owned_handle.h"

#include "launcher/trace.h"

void TraceFailedClose(Platform& platform, const wchar_t* what) {
  TraceLastError(platform, {L"cannot close ", what, L": "}, what);
}
