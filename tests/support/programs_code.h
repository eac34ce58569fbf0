#pragma once

#include "dialogue_table.h"
#include "transcript.h"

// Whether the program's code, run here in-process, writes the dialogue's
// bytes (its NaNs as this processor spells them), or what the transcript
// shows for all it types. The builds tested elsewhere (zadania.exe, other
// processors, the browsers) are tested only against the cases that hold
// here, so that a slip in the table or a document is reported once, by the
// Linux tests.
bool programs_code_gives(const Dialogue& dialogue);
bool programs_code_gives(const Transcript& transcript);
