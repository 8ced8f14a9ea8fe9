/*
 * Notes the outcome and clears the error before close_run, which never returns.
 */
#include "apply/services.h"

namespace apply {

void end_program(runtime::RunTime& rt, runtime::Outcome outcome) {
    rt.note_outcome(outcome);
    rt.set_current_error(0);
    rt.close_run();
}

}  // namespace apply
