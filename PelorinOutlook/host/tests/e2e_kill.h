// What the kill tests share. The test program runs itself again as a child
// on a home: the child starts the mail-client program, confirms changes as
// a user does, says so, and is killed with SIGKILL; the test then starts
// the client again on the home and looks for every change.
#pragma once

#include <QString>
#include <cstdint>

class PelorinEmail;
class PelorinFilter;

namespace e2e {

class Home;

// The parent: runs this program again with `variable` set to the home's
// path, waits until the child says it confirmed its changes, and kills it
// with SIGKILL. Empty when it was killed so; else what went wrong, with what
// the child printed.
QString RunChildUntilKilled(const char* variable, const Home& home);

// The child: the changes are confirmed (the kill may come at once), or what
// went wrong (returns the child's exit status).
void SayConfirmed();
int SayFailed(const QString& why);

// A live entry of the address list with the text and flag, a live rule
// with the word.
bool ListHolds(PelorinEmail* list, const QString& email, uint8_t flag);
bool ListHoldsRule(PelorinFilter* list, const QString& word);

}  // namespace e2e
