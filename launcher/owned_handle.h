// A handle that closes itself: the one owner of a handle of the platform's, which closes it when
// it goes, on every way out of the code that holds it. Moved, never copied, so that each handle is
// closed once.
#pragma once

#include <utility>

#include "platform/platform.h"

class OwnedHandle {
 public:
  // what names the handle in the trace, should it not close ("the interpreter's process").
  OwnedHandle(Platform& platform, HANDLE handle, const wchar_t* what)
      : platform_(platform), handle_(handle), what_(what) {}
  OwnedHandle(OwnedHandle&& other) noexcept
      : platform_(other.platform_), handle_(other.Detach()), what_(other.what_) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle& operator=(OwnedHandle&&) = delete;
  ~OwnedHandle() { Close(); }

  HANDLE get() const { return handle_; }

  // Gives the handle up, open: for one that must stay open until the launcher ends.
  HANDLE Detach() { return std::exchange(handle_, nullptr); }

  // Closes it now, where it is open. A handle that cannot be closed is traced, with the platform's
  // reason, and given up all the same: closing it again would fail again.
  void Close();

 private:
  Platform& platform_;
  HANDLE handle_;
  const wchar_t* what_;
};
