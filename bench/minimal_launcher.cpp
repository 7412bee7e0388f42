// The least a launcher must do, as a yardstick for cdlaunch.exe: start D:\setup.exe, wait
// for it, then sleep two seconds.
#include <windows.h>

int main()
{
    char command_line[] = "setup";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA("D:\\setup.exe", command_line, nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started))
        return 1;
    WaitForSingleObject(started.hProcess, INFINITE);
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    Sleep(2000);
    return 0;
}
