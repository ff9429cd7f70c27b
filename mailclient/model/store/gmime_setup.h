// Starts GMime once per process with the parser settings Korean mail needs.
#pragma once

typedef struct _GMimeParserOptions GMimeParserOptions;

namespace mailclient::store {

// Initialises GMime (once) and returns parser options whose fallback
// charsets are UTF-8 then CP949, for raw 8-bit headers.
GMimeParserOptions* gmimeParserOptions();

}  // namespace mailclient::store
