// Starts a Windows program as a service or a scheduled task may start one:
// with no standard input handle at all, its output and errors this
// launcher's own. Under Wine a Linux program that closes descriptor 0 does
// not give that: Wine's next open file (its current folder) takes the
// descriptor, and the program reads a folder. Ends with the program's
// status, or 2 if it could not be started.
#include <windows.h>

#include <cwchar>

int wmain(int argument_count, wchar_t** arguments) {
    if (argument_count != 2) {
        return 2;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    wchar_t command_line[MAX_PATH + 3];
    std::swprintf(command_line, MAX_PATH + 3, L"\"%ls\"", arguments[1]);
    PROCESS_INFORMATION started{};
    if (CreateProcessW(arguments[1], command_line, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &started) == 0) {
        return 2;
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}
