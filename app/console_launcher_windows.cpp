// marevol.com, what a Windows console starts when "marevol" is typed (it
// prefers .com to .exe): a small console program that starts marevol.exe
// beside it with the same arguments and standard streams, waits for it and
// ends with its exit status. So the console waits for the game, as for any
// console program, while marevol.exe stays a window program that Explorer
// starts without a console. Ctrl+C, Ctrl+Break and the console's closing
// reach the game through an event that the game watches: its handle, which
// the game inherits, is in MAREVOL_STOP_EVENT.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

HANDLE gStop = nullptr;

BOOL WINAPI onConsoleEvent(DWORD) {
  // Once per event; the game counts them (a second one ends it at once).
  SetEvent(gStop);
  return TRUE;
}

// The command line after the program's own name (with the blank before it).
const wchar_t* argumentsOf(const wchar_t* line) {
  bool quoted = false;
  for (; *line != L'\0'; ++line) {
    if (*line == L'"')
      quoted = !quoted;
    else if (!quoted && (*line == L' ' || *line == L'\t'))
      break;
  }
  return line;
}

// A standard handle the game inherits (the same one when there is none).
HANDLE inheritable(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return h;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) return h;
  return copy;
}

}  // namespace

int main() {
  static wchar_t exe[32768];
  const DWORD n = GetModuleFileNameW(nullptr, exe, 32768 - 8);
  wchar_t* dot = n > 0 && n < 32768 - 8 ? std::wcsrchr(exe, L'.') : nullptr;
  if (dot == nullptr) {
    std::fprintf(stderr, "marevol: cannot tell where marevol.exe is\n");
    return 2;
  }
  std::wcscpy(dot, L".exe");
  const wchar_t* arguments = argumentsOf(GetCommandLineW());
  const std::size_t size = std::wcslen(exe) + std::wcslen(arguments) + 3;
  wchar_t* command = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, size * sizeof(wchar_t)));
  if (command == nullptr) return 2;
  std::swprintf(command, size, L"\"%ls\"%ls", exe, arguments);

  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  gStop = CreateEventW(&inherited, FALSE, FALSE, nullptr);
  if (gStop != nullptr) {
    wchar_t value[32];
    std::swprintf(value, 32, L"%llu", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(gStop)));
    SetEnvironmentVariableW(L"MAREVOL_STOP_EVENT", value);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  }
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = inheritable(STD_INPUT_HANDLE);
  start.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
  start.hStdError = inheritable(STD_ERROR_HANDLE);
  PROCESS_INFORMATION game{};
  if (!CreateProcessW(exe, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &game)) {
    std::fprintf(stderr, "marevol: cannot start %ls (Windows error %lu)\n", exe, GetLastError());
    return 2;
  }
  WaitForSingleObject(game.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(game.hProcess, &status);
  return static_cast<int>(status);
}
