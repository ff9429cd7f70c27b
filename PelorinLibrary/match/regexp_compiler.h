// Turns a pattern into a node program in two passes: the first only adds up
// the program's size, the second emits into a buffer of exactly that size.
#pragma once

#include "PelorinLibrary/match/regexp_program.h"

namespace pelorin::match {

struct CompileResult {
    bool accepted = false;
    // The top-level expression's first piece is repeated with * or +.
    bool startsWithRepetition = false;
};

// Parses `pattern` without emitting; on acceptance `size` is the program size.
CompileResult sizeProgram(const char* pattern, size_t& size);

// Emits the program of an accepted pattern into `program`, which must already
// hold the size that sizeProgram computed.
CompileResult emitProgram(const char* pattern, Program& program);

}  // namespace pelorin::match
