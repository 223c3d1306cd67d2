#include "platform/runtime.h"

#include "platform/error_report.h"

DWORD RunWithRuntime(Platform& platform, ProgramBody body) {
  StandardOutput output(platform);
  try {
    const DWORD status = body(platform, output);
    output.Flush();
    return status;
  } catch (const OutputError& failure) {
    // Standard output is the stream that failed, so the report goes to standard error.
    WriteErrorLine(platform, L"Cannot write to standard output: " +
                                 ErrorText(platform, failure.error, L"standard output"));
    return ExitStatusOutputFailed;
  }
}
