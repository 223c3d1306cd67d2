// A program that the loader refuses to start: it imports a function from tolvane_gone.dll, which the
// tests never put beside it, so Windows ends its process with STATUS_DLL_NOT_FOUND before any of its
// code runs. Built with -DGONE_DLL, the same file is that DLL.
#ifdef GONE_DLL
extern "C" __declspec(dllexport) int GoneFunction() { return 0; }
#else
extern "C" __declspec(dllimport) int GoneFunction();
int main() { return GoneFunction(); }
#endif
