// The guard of code that goes on past a failing statement: the step's error is
// recorded in Err and the caller carries on with its next step.
#pragma once

#include <exception>

#include "platform/vb/vb.h"

namespace host {

template <class Step>
void SkipErrors(Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

}  // namespace host
