// The launcher's platform on Windows: the only file that speaks to the Windows API.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform.h"

namespace {

// ERROR_ELEVATION_REQUIRED, which the toolchain's headers for Windows XP do not know.
const DWORD error_elevation_required = 740;

} // namespace

char* obtain_area(size_t size)
{
    return static_cast<char*>(calloc(size, 1));
}

void release_area(char* area)
{
    free(area);
}

int is_cdrom_drive(const char* root)
{
    return GetDriveTypeA(root) == DRIVE_CDROM;
}

int read_current_directory(char* area, size_t capacity)
{
    // Too small an area makes GetCurrentDirectoryA give the size it needs instead.
    DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(capacity), area);
    if (length == 0 || length >= capacity)
        return -1;
    return 0;
}

int enter_directory(const char* path)
{
    if (!SetCurrentDirectoryA(path))
        return -1;

    // Programs started from here find each drive's current directory in an environment
    // entry "=X:", which SetCurrentDirectoryA does not write (nor does every C runtime's chdir).
    char current[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(sizeof current, current);
    if (length == 0 || length >= sizeof current || current[1] != ':')
        return 0;
    char letter = current[0];
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    char name[] = {'=', letter, ':', '\0'};
    SetEnvironmentVariableA(name, current);
    return 0;
}

intptr_t find_entry(const char* name)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(name, &entry);
    if (search == INVALID_HANDLE_VALUE)
        return -1;
    return reinterpret_cast<intptr_t>(search);
}

void close_search(intptr_t search)
{
    // The search keeps the C runtime's form, -1 or an open search, so it travels as an integer.
    FindClose(reinterpret_cast<HANDLE>(search)); // NOLINT(performance-no-int-to-ptr)
}

unsigned quiet_critical_errors()
{
    const UINT quiet = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    // SetErrorMode is the only way to read the mode before Vista; keep what was set besides.
    UINT previous = SetErrorMode(quiet);
    SetErrorMode(previous | quiet);
    return previous;
}

void restore_error_mode(unsigned mode)
{
    SetErrorMode(mode);
}

void flush_all_output()
{
    fflush(nullptr);
}

void pause_milliseconds(unsigned milliseconds)
{
    Sleep(milliseconds);
}

int start_process(const char* program, char* command_line, started_process* started)
{
    static char title[] = "Process";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.lpTitle = title;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;

    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(program, command_line, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &startup, &info))
        return GetLastError() == error_elevation_required ? start_needs_elevation : -1;
    started->process = info.hProcess;
    started->thread = info.hThread;
    return 0;
}

int start_elevated(const char* program, const char* parameters, const char* directory,
                   started_process* started)
{
    // The shell is loaded from the system folder only when an installer needs it, so that an
    // ordinary run maps no more than KERNEL32 and msvcrt. It stays loaded: what the shell
    // starts may still depend on it.
    const char shell_name[] = "\\shell32.dll";
    char shell_path[MAX_PATH];
    UINT length = GetSystemDirectoryA(shell_path, sizeof shell_path);
    if (length == 0 || length + sizeof shell_name > sizeof shell_path)
        return -1;
    memcpy(shell_path + length, shell_name, sizeof shell_name);
    HMODULE shell = LoadLibraryA(shell_path);
    if (!shell)
        return -1;
    typedef BOOL(WINAPI * shell_execute_ex)(SHELLEXECUTEINFOA*);
    shell_execute_ex execute = reinterpret_cast<shell_execute_ex>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "ShellExecuteExA")));
    if (!execute)
        return -1;

    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "runas";
    info.lpFile = program;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = SW_SHOWNORMAL;
    if (!execute(&info))
        return -1;
    started->process = info.hProcess;
    started->thread = nullptr; // the shell keeps the thread to itself
    return 0;
}

void wait_and_release(started_process started)
{
    WaitForSingleObject(started.process, INFINITE);
    CloseHandle(started.process);
    if (started.thread)
        CloseHandle(started.thread);
}
