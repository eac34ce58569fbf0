/*
 * Prepares a child process for the program under test: it reports failed steps, forbids opening
 * files for writing, or plays a shell that runs the program as a job. report_problems_to must come
 * before the other steps, since require writes to the descriptor it stores and then ends the
 * process. The shell first reports a process id, then reports stops and obeys one-byte commands
 * until the job has ended.
 */
#include "terminal_child.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "child_process.h"

namespace {

// True when the process has ended and only waits to be reaped.
bool is_zombie(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The process name stands in parentheses and may itself hold a ")", so the last one is sought;
    // the state letter is two characters on, as in "12 (a)b) Z". A process already gone gives no
    // text and counts as no zombie.
    const std::size_t name_end = text.rfind(')');
    return name_end != std::string::npos && text.compare(name_end + 2, 1, "Z") == 0;
}

// Ends as a child with this wait status ended.
[[noreturn]] void end_as(int status) {
    // Dying of the same signal gives the parent the same wait status; the default action is
    // restored first, because an ignored signal would not end the process.
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

// The pipe to the test for the child's failed steps.
int child_problems = -1;

}  // namespace

void report_problems_to(int problems) {
    child_problems = problems;
}

// Reads errno, so the checked call must be the last one made before it. Status 126 means the
// problem was reported, 125 that even the report could not be written.
void require(bool ok, const char* what) {
    if (!ok) {
        const std::string text = std::string(what) + ": " + std::strerror(errno) + "\n";
        if (write(child_problems, text.data(), text.size()) < 0) {
            _exit(125);
        }
        _exit(126);
    }
}

void require_all_written(ssize_t written, std::size_t size, const char* what) {
    require(written == static_cast<ssize_t>(size), what);
}

// Only creates the ruleset; the caller owns the descriptor, which is negative with errno set on
// failure.
int no_writing_ruleset() {
    landlock_ruleset_attr rules{};
    rules.handled_access_fs = LANDLOCK_ACCESS_FS_WRITE_FILE;
    return static_cast<int>(syscall(SYS_landlock_create_ruleset, &rules, sizeof rules, 0));
}

void forbid_opening_files_for_writing() {
    const int ruleset = no_writing_ruleset();
    require(ruleset >= 0, "landlock_create_ruleset");
    // The kernel lets an unprivileged process restrict itself only after this is set. The
    // restriction lasts through exec and does not touch descriptors that are already open.
    require(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0, "PR_SET_NO_NEW_PRIVS");
    require(syscall(SYS_landlock_restrict_self, ruleset, 0) == 0, "landlock_restrict_self");
    close(ruleset);
}

[[noreturn]] void act_as_shell(const std::vector<std::string>& job_command, Start::Job kind,
                               int report, int commands) {
    signal(SIGTTOU, SIG_IGN);  // the shell hands the terminal on from any group
    const int terminal = STDERR_FILENO;
    const bool own_group = kind != Start::Job::asynchronous_without_job_control;
    const bool foreground = kind == Start::Job::foreground;
    int orphan_report[2] = {-1, -1};
    if (kind == Start::Job::orphaned_background) {
        require(pipe(orphan_report) == 0, "the shell's pipe for the orphan");
    }
    const pid_t job = fork();
    require(job >= 0, "the shell's fork");
    if (job == 0) {
        if (kind == Start::Job::orphaned_background) {
            // The job's first process starts the program and ends at once.
            const pid_t program = fork();
            require(program >= 0, "the orphan's fork");
            if (program != 0) {
                require_all_written(write(orphan_report[1], &program, sizeof program),
                                    sizeof program, "the orphan's report");
                _exit(0);
            }
        }
        // Both the job and the shell set the group, here and after the fork, because either may
        // run first and the group must exist before the terminal is handed to it.
        if (own_group) {
            setpgid(0, 0);
        }
        if (foreground) {
            tcsetpgrp(terminal, getpid());
        }
        const bool ignoring = kind == Start::Job::background_ignoring_tty_signals;
        // An ignored signal stays ignored through fork and exec, so the shell's own SIGTTOU
        // setting must be undone here. This comes after tcsetpgrp, which would stop a background
        // caller under the default action.
        signal(SIGTTIN, ignoring ? SIG_IGN : SIG_DFL);
        signal(SIGTTOU, ignoring ? SIG_IGN : SIG_DFL);
        if (!own_group) {
            // A shell without job control starts its asynchronous commands with these two ignored,
            // as they share its group and would get the keyboard's signals.
            signal(SIGINT, SIG_IGN);
            signal(SIGQUIT, SIG_IGN);
        }
        close(report);
        close(commands);
        exec_command(job_command);
    }
    if (own_group) {
        setpgid(job, job);
    }
    if (foreground) {
        tcsetpgrp(terminal, job);
    }
    if (kind == Start::Job::orphaned_background) {
        // Nobody waits for the program: the shell reports it and then only
        // watches until it has gone.
        pid_t program = -1;
        require_all_written(read(orphan_report[0], &program, sizeof program), sizeof program,
                            "the orphan's report, read");
        require_all_written(write(report, &program, sizeof program), sizeof program,
                            "the report of the orphan");
        // Once the first process has ended, the program has lost its parent.
        waitpid(job, nullptr, 0);
        // kill with signal 0 still succeeds for a zombie, so without the second test the loop
        // would go on until somebody reaped the program.
        while (kill(program, 0) == 0 && !is_zombie(program)) {
            usleep(2000);
        }
        _exit(0);
    }
    require_all_written(write(report, &job, sizeof job), sizeof job, "the report of the job");
    for (;;) {
        int status = 0;
        // WUNTRACED makes stops visible as well as ends, and WNOHANG returns 0 while nothing has
        // changed, which leaves the loop free to take commands.
        const pid_t changed = waitpid(job, &status, WUNTRACED | WNOHANG);
        require(changed >= 0, "the shell's waitpid");
        if (changed == 0) {
            // The job runs. 't' takes the terminal back from it without
            // stopping it, as a shell that puts another job in front does.
            pollfd command{commands, POLLIN, 0};
            char taken = 0;
            // The 2 ms timeout also paces the loop. A byte other than 't' that arrives while the
            // job runs is read and dropped.
            if (poll(&command, 1, 2) > 0) {
                // End of input means that nobody commands the shell any more, so the job's group
                // is killed rather than left behind.
                if (read(commands, &taken, 1) != 1) {
                    kill(-job, SIGKILL);
                    _exit(126);
                }
                if (taken == 't') {
                    tcsetpgrp(terminal, getpgrp());
                }
            }
            continue;
        }
        if (!WIFSTOPPED(status)) {
            end_as(status);
        }
        // The terminal is taken back before the stop is reported, so whoever reads the report
        // finds the shell's group in front.
        tcsetpgrp(terminal, getpgrp());
        const int stopped_by = WSTOPSIG(status);
        require_all_written(write(report, &stopped_by, sizeof stopped_by), sizeof stopped_by,
                            "the report of a stop");
        char command = 0;
        if (read(commands, &command, 1) != 1) {
            kill(-job, SIGKILL);
            _exit(126);
        }
        // The terminal is handed over before SIGCONT, or the job could wake in the background and
        // be stopped again at its next read. Any other byte resumes it in the background.
        if (command == 'f') {
            tcsetpgrp(terminal, job);
        }
        kill(-job, SIGCONT);
    }
}
