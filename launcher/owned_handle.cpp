#include "launcher/owned_handle.h"

#include "launcher/trace.h"
#include "platform/error_report.h"

void OwnedHandle::Close() {
  const HANDLE handle = Detach();
  if (handle == nullptr || platform_.CloseHandle(handle) || !Tracing(platform_)) return;
  Trace(platform_,
        {L"cannot close ", what_, L": ", ErrorText(platform_, platform_.GetLastError(), what_)});
}
