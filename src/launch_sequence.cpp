#include "launch_sequence.h"

#include "platform.h"
#include "process_runner.h"

namespace {

const size_t drive_root_capacity = 30;
const size_t start_directory_capacity = 256;
// The command line is 24 characters plus the start directory, which is at most 255.
const size_t installer_command_capacity = 24 + (start_directory_capacity - 1) + 1;
const unsigned closing_pause_milliseconds = 2000;

// 0 when the whole of the installer's command line fits `installer_command`, -1 when not.
int build_installer_command(char* installer_command, const char* drive_root,
                            const char* start_directory)
{
    int length = snprintf(installer_command, installer_command_capacity,
                          "setup -a%s -f%s\\setup.ins", drive_root, start_directory);
    if (length < 0 || static_cast<size_t>(length) >= installer_command_capacity)
        return -1;
    return 0;
}

// 0 once the installer at `drive_root` was started and has ended; -1 when the drive was
// passed over, with any failure before the start reported on `out`.
int launch_from_drive(FILE* out, const char* drive_root, char* installer_command)
{
    if (!is_cdrom_drive(drive_root))
        return -1;
    fprintf(out, "Cd-Rom detecte %s\n", drive_root);

    char start_directory[start_directory_capacity];
    if (read_current_directory(start_directory, sizeof start_directory) != 0) {
        fprintf(out, "Impossible de determiner le chemin actuel\n");
        return -1;
    }

    unsigned error_mode = quiet_critical_errors();
    int entered = enter_directory(drive_root);
    restore_error_mode(error_mode);
    if (entered != 0) {
        fprintf(out, "le lecteur %s est inaccessible\n", drive_root);
        return -1;
    }

    error_mode = quiet_critical_errors();
    intptr_t search = find_entry("setup.exe");
    restore_error_mode(error_mode);
    if (search == -1) {
        fprintf(out, "le fichier setup est introuvable\n");
        return -1;
    }
    close_search(search);

    if (build_installer_command(installer_command, drive_root, start_directory) != 0)
        return -1;

    // The found file is named in full: left to the system's search, "setup" would find a
    // setup.exe beside the launcher before the one on the disc.
    char program[drive_root_capacity + sizeof "setup.exe"];
    snprintf(program, sizeof program, "%ssetup.exe", drive_root);

    flush_all_output();
    if (run_and_wait(program, installer_command) != 0)
        return -1;
    fprintf(out, "operation terminee\n");
    return 0;
}

} // namespace

int launch_installation(FILE* out)
{
    char* drive_root = obtain_area(drive_root_capacity);
    char* installer_command = obtain_area(installer_command_capacity);

    int launched = 0;
    if (drive_root && installer_command) {
        for (int index = 0; !launched && index < 26; ++index) {
            snprintf(drive_root, drive_root_capacity, "%c:\\", 'A' + index);
            launched = launch_from_drive(out, drive_root, installer_command) == 0;
        }
    }
    if (!launched)
        fprintf(out, "Impossible de lancer l'installation\n");

    pause_milliseconds(closing_pause_milliseconds);
    release_area(drive_root);
    release_area(installer_command);
    return launched ? 0 : 1;
}
