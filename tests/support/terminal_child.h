// The child's side of a run on a pseudo-terminal (terminal_run.cpp): its
// failed steps reported to the test, the sandbox that forbids writing
// files, and the job-control shell that starts the program as a job.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "terminal_run.h"

// On the child's side of the run (the shell, or the process that becomes
// the program) a failed step cannot fail the test itself: it is written to
// `problems`, a pipe the test reads and reports, and the child ends.
void report_problems_to(int problems);
void require(bool ok, const char* what);
void require_all_written(ssize_t written, std::size_t size, const char* what);

// A Landlock ruleset that handles writing to files and allows it nowhere,
// or -1 (errno set) where the system has no Landlock.
int no_writing_ruleset();
// From then on no file can be opened for writing.
void forbid_opening_files_for_writing();

// A job-control shell, as bash is at a prompt: the program runs as a job in
// a process group of its own. The shell reports the job's process id and
// every stop (the signal number) on `report`; after a stop it takes the
// terminal back and waits for one command byte: 'f' puts the job in the
// foreground and continues it, as `fg` does.
[[noreturn]] void act_as_shell(const std::vector<std::string>& job_command, Start::Job kind,
                               int report, int commands);
