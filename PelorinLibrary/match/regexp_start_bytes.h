// The bytes that a match of a program can begin with, so that a search
// without a first-byte hint skips positions where no match can start.
#pragma once

#include <bitset>

#include "PelorinLibrary/match/regexp_program.h"

namespace pelorin::match {

// Fills `bytes` and returns true when every match begins with one of them;
// false when a match can begin with any byte or be empty.
bool computeStartBytes(const Program& program, std::bitset<256>& bytes);

}  // namespace pelorin::match
