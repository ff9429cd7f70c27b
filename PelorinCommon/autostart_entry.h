// Starting a program at log-on on the user's desktop: an XDG autostart entry
// beside the registry's Run value, which only the Windows stand-in reads.
#pragma once

#include <QString>

// Writes "<name>.desktop" into the user's autostart folder to start
// `program` at log-on. Only for the user's own installation (the default
// Pelorin home: a test or demo home never reaches the user's desktop) and
// only when the desktop has an autostart folder. False when nothing was written.
bool WriteAutostartEntry(const QString& name, const QString& program);
