#include "tests/unit/fake_platform.h"

#include <cstdio>
#include <cstring>

namespace {

HANDLE const StandardOutputHandle = reinterpret_cast<HANDLE>(0x11);
HANDLE const StandardErrorHandle = reinterpret_cast<HANDLE>(0x12);
HANDLE const ProcessHandle = reinterpret_cast<HANDLE>(0x21);
HANDLE const ThreadHandle = reinterpret_cast<HANDLE>(0x22);

std::string NameOf(HANDLE handle) {
  if (handle == StandardOutputHandle) return "stdout";
  if (handle == StandardErrorHandle) return "stderr";
  if (handle == ProcessHandle) return "process";
  if (handle == ThreadHandle) return "thread";
  if (handle == nullptr) return "NULL";
  return "unknown handle";
}

std::string Text(LPCSTR text) { return text == nullptr ? "NULL" : Quoted(text); }

std::string Bool(BOOL value) { return value ? "TRUE" : "FALSE"; }

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
  return text;
}

// The one form the launcher should pass: its own size, no security descriptor, inheritable.
std::string Describe(const SECURITY_ATTRIBUTES* attributes) {
  if (attributes == nullptr) return "NULL";
  if (attributes->nLength == sizeof *attributes && attributes->lpSecurityDescriptor == nullptr) {
    return attributes->bInheritHandle ? "inheritable" : "not inheritable";
  }
  return "odd attributes";
}

// The defaults: its own size and nothing else.
std::string Describe(const STARTUPINFOA* startup) {
  if (startup == nullptr) return "NULL";
  STARTUPINFOA defaults{};
  defaults.cb = sizeof defaults;
  return std::memcmp(startup, &defaults, sizeof defaults) == 0 ? "default startup" : "odd startup";
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      quoted += "\\r";
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (byte < 32) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::vector<std::string> FakePlatform::CallsTo(std::initializer_list<std::string_view> names) const {
  std::vector<std::string> chosen;
  for (const std::string& call : calls) {
    for (const std::string_view name : names) {
      if (call.compare(0, name.size(), name) == 0 && call[name.size()] == '(') chosen.push_back(call);
    }
  }
  return chosen;
}

DWORD FakePlatform::Answer(const std::string& text, LPSTR buffer, DWORD size) {
  if (text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

LPSTR FakePlatform::GetCommandLineA() {
  Record("GetCommandLineA()");
  return commandLine.data();
}

DWORD FakePlatform::GetLastError() {
  Record("GetLastError()");
  return lastError_;
}

DWORD FakePlatform::GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  Record("GetModuleFileNameA(" + NameOf(module) + ", " + std::to_string(size) + ")");
  if (moduleFileName.size() + 1 <= size) return Answer(moduleFileName, buffer, size);
  // A name too long for the buffer is cut to fit, and the buffer's size returned.
  std::memcpy(buffer, moduleFileName.data(), size - 1);
  buffer[size - 1] = '\0';
  lastError_ = ERROR_INSUFFICIENT_BUFFER;
  return size;
}

DWORD FakePlatform::GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  Record("GetEnvironmentVariableA(" + Text(name) + ", " + std::to_string(size) + ")");
  const auto variable = environment.find(name);
  if (variable == environment.end()) return Fail(203);  // ERROR_ENVVAR_NOT_FOUND
  return Answer(variable->second, buffer, size);
}

DWORD FakePlatform::FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD languageId,
                                   LPSTR buffer, DWORD size, va_list*) {
  Record("FormatMessageA(" + Hex(flags) + ", " + std::to_string(messageId) + ", " +
         std::to_string(languageId) + ")");
  static const std::map<DWORD, std::string> messages = {
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
      {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
      {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
  };
  const auto message = messages.find(messageId);
  if (message == messages.end()) return Fail(317);  // ERROR_MR_MID_NOT_FOUND
  return Answer(message->second, buffer, size);
}

BOOL FakePlatform::GetCPInfo(UINT codePage, CPINFO* info) {
  Record("GetCPInfo(" + std::to_string(codePage) + ")");
  *info = CPINFO{};
  info->MaxCharSize = leadByteRanges.empty() ? 1 : 2;
  for (std::size_t i = 0; i < leadByteRanges.size(); ++i) {
    info->LeadByte[2 * i] = leadByteRanges[i].first;
    info->LeadByte[2 * i + 1] = leadByteRanges[i].second;
  }
  return TRUE;
}

BOOL FakePlatform::SetConsoleTitleA(LPCSTR title) {
  Record("SetConsoleTitleA(" + Text(title) + ")");
  return TRUE;
}

DWORD FakePlatform::GetConsoleProcessList(DWORD* processIds, DWORD count) {
  Record("GetConsoleProcessList(" + std::to_string(count) + ")");
  for (DWORD i = 0; i < count && i < consoleProcessCount; ++i) processIds[i] = 100 + i;
  return consoleProcessCount;
}

BOOL FakePlatform::SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  Record("SetConsoleCtrlHandler(" + std::string(handler ? "handler" : "NULL") + ", " + Bool(add) +
         ")");
  controlHandler = handler;
  return TRUE;
}

int FakePlatform::MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  Record("MessageBoxA(" + NameOf(owner) + ", " + Text(text) + ", " + Text(caption) + ", " +
         Hex(type) + ")");
  return 1;  // IDOK
}

HANDLE FakePlatform::GetStdHandle(DWORD which) {
  if (which == STD_OUTPUT_HANDLE) {
    Record("GetStdHandle(STD_OUTPUT_HANDLE)");
    return standardOutputMissing ? nullptr : StandardOutputHandle;
  }
  Record("GetStdHandle(STD_ERROR_HANDLE)");
  return StandardErrorHandle;
}

DWORD FakePlatform::GetFileType(HANDLE file) {
  Record("GetFileType(" + NameOf(file) + ")");
  return file == StandardOutputHandle ? standardOutputType : FILE_TYPE_CHAR;
}

BOOL FakePlatform::WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written,
                             OVERLAPPED*) {
  const std::string text(static_cast<const char*>(bytes), count);
  Record("WriteFile(" + NameOf(file) + ", " + Quoted(text) + ")");
  *written = 0;
  if (file == StandardOutputHandle) {
    if (standardOutputError != ERROR_SUCCESS) return Fail(standardOutputError);
    standardOutput += text;
  } else {
    standardError += text;
  }
  *written = count;
  return TRUE;
}

DWORD FakePlatform::GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR*) {
  Record("GetFullPathNameA(" + Text(path) + ", " + std::to_string(size) + ")");
  const auto full = fullPaths.find(path);
  if (full == fullPaths.end()) return Fail(ERROR_FILE_NOT_FOUND);
  return Answer(full->second, buffer, size);
}

BOOL FakePlatform::SetCurrentDirectoryA(LPCSTR folder) {
  Record("SetCurrentDirectoryA(" + Text(folder) + ")");
  if (folders.count(folder) == 0) return Fail(ERROR_FILE_NOT_FOUND);
  // Windows reports the working folder without the trailing backslash it may have been given.
  workingFolder = folder;
  if (workingFolder.size() > 3 && workingFolder.back() == '\\') workingFolder.pop_back();
  return TRUE;
}

DWORD FakePlatform::GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  Record("GetCurrentDirectoryA(" + std::to_string(size) + ")");
  return Answer(workingFolder, buffer, size);
}

DWORD FakePlatform::GetFileAttributesA(LPCSTR path) {
  Record("GetFileAttributesA(" + Text(path) + ")");
  if (files.count(path) != 0) return FILE_ATTRIBUTE_NORMAL;
  if (folders.count(path) != 0) return FILE_ATTRIBUTE_DIRECTORY;
  lastError_ = ERROR_FILE_NOT_FOUND;
  return INVALID_FILE_ATTRIBUTES;
}

BOOL FakePlatform::CreateProcessA(LPCSTR application, LPSTR commandLine,
                                  SECURITY_ATTRIBUTES* processAttributes,
                                  SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles,
                                  DWORD creationFlags, void* environment, LPCSTR currentFolder,
                                  STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInfo) {
  Record("CreateProcessA(" + Text(application) + ", " + Text(commandLine) + ", " +
         Describe(processAttributes) + ", " + Describe(threadAttributes) + ", " +
         Bool(inheritHandles) + ", " + Hex(creationFlags) + ", " +
         (environment ? "environment" : "NULL") + ", " + Text(currentFolder) + ", " +
         Describe(startupInfo) + ")");
  if (createProcessError != ERROR_SUCCESS) return Fail(createProcessError);
  *processInfo = PROCESS_INFORMATION{ProcessHandle, ThreadHandle, 1000, 1001};
  return TRUE;
}

DWORD FakePlatform::WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  Record("WaitForSingleObject(" + NameOf(handle) + ", " + std::to_string(milliseconds) + ")");
  if (waitResults.empty()) return WAIT_OBJECT_0;
  const DWORD result = waitResults.front();
  waitResults.pop_front();
  return result;
}

BOOL FakePlatform::GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
  Record("GetExitCodeProcess(" + NameOf(process) + ")");
  *exitCode = childExitCode;
  return TRUE;
}

BOOL FakePlatform::CloseHandle(HANDLE handle) {
  Record("CloseHandle(" + NameOf(handle) + ")");
  return failingCloses.count(NameOf(handle)) != 0 ? Fail(ERROR_INVALID_HANDLE) : TRUE;
}
