// The process entry of TolvaneLauncher.exe.
#include "launcher/launcher_main.h"
#include "platform/runtime.h"

int main() { return static_cast<int>(RunWithRuntime(WindowsPlatform(), LauncherMain)); }
