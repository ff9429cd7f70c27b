// The guard of code that goes on past a failing statement, one step at a
// time: the step's error is recorded in Err and the caller carries on with its
// next step. Nothing else swallows errors.
//
//   vb::SkipErrors([&] { item->Save(); });
#pragma once

#include <exception>

#include "platform/vb/vb.h"

namespace vb {

template <class Step>
void SkipErrors(Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        recordError(e);
    }
}

}  // namespace vb
