/*
 * Runs the typed text of a dialogue or transcript in-process and compares what is written byte for
 * byte.
 */
#include "programs_code.h"

#include "in_process.h"

bool programs_code_gives(const Dialogue& dialogue) {
    const std::string written = run_in_process(dialogue.typed).written;
    return written == with_nan_spelled_as_written(dialogue.written, written);
}

// All steps are typed as one input, so only the joined output is compared.
bool programs_code_gives(const Transcript& transcript) {
    std::string typed;
    std::string shown;
    for (const Transcript::Step& step : transcript.steps) {
        typed += step.typed;
        shown += step.written;
    }
    return run_in_process(typed).written == shown + transcript.written_last;
}
