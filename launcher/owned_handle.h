// A handle that closes itself: the one owner of a handle of the platform's, which closes it when it
// goes, on every way out of the code that holds it. Moved, never copied, so that each handle is
// closed once. Each kind of handle knows its own value for none and its own close call.
#pragma once

#include <utility>

#include "platform/platform.h"

// A process, thread or job: null for none, closed by CloseHandle.
struct KernelHandle {
  static HANDLE None() { return nullptr; }
  static BOOL Close(Platform& platform, HANDLE handle) { return platform.CloseHandle(handle); }
};

// A search of FindFirstFileW's: INVALID_HANDLE_VALUE for none, closed by FindClose.
struct FindHandle {
  static HANDLE None() { return INVALID_HANDLE_VALUE; }
  static BOOL Close(Platform& platform, HANDLE handle) { return platform.FindClose(handle); }
};

// Tells the trace of a handle that failed to close just now, with the platform's reason.
void TraceFailedClose(Platform& platform, const wchar_t* what);

template <typename Kind>
class Owned {
 public:
  // what names the handle in the trace, should it not close ("the interpreter's process").
  Owned(Platform& platform, HANDLE handle, const wchar_t* what)
      : platform_(platform), handle_(handle), what_(what) {}
  Owned(Owned&& other) noexcept
      : platform_(other.platform_), handle_(other.Detach()), what_(other.what_) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned& operator=(Owned&&) = delete;
  ~Owned() { Close(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != Kind::None(); }

  // Gives the handle up, open: for one that must stay open until the launcher ends.
  HANDLE Detach() { return std::exchange(handle_, Kind::None()); }

  // Closes it now, where it is open. A handle that cannot be closed is traced, with the platform's
  // reason, and given up all the same: closing it again would fail again.
  void Close() {
    const HANDLE handle = Detach();
    if (handle != Kind::None() && !Kind::Close(platform_, handle)) {
      TraceFailedClose(platform_, what_);
    }
  }

 private:
  Platform& platform_;
  HANDLE handle_;
  const wchar_t* what_;
};

using OwnedHandle = Owned<KernelHandle>;
using OwnedFindHandle = Owned<FindHandle>;
