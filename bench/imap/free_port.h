// A loopback port nobody listens on right now.
#pragma once

namespace imap_bench {

int FreePort();

}  // namespace imap_bench
