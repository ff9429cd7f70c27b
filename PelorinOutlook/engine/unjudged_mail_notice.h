// Telling the user why new mail stays unjudged. A mail whose verdict cannot
// reach it (the spam folder refuses files, the disk is full, the profile
// database is held by another program) or that cannot be read is left where
// it lies and judged again by a later scan, which is right, but the spam
// would sit in the Inbox without a word. When the runs keep leaving mail
// unjudged past the first retry, the user is told once, with the cause, and
// not again until a verdict has reached its mail, as a list that cannot be
// saved is told once until it is saved.
#pragma once

#include <QString>

namespace engine {

// The text of the box, with the cause ("" when it is not known).
QString UnjudgedMailText(const QString& cause);

// A verdict reached its mail: the next failures are told again.
void NoteMailJudged();
// A mail was left unjudged; `cause` is the description of the error that
// left it ("" keeps the cause known before).
void NoteMailUnjudged(const QString& cause);
// A retry of the mail left unjudged (a scan of the watched folders after a
// pause) has left mail unjudged again: tells the user, once until a verdict
// reaches its mail.
void NoteRetryFailed();

}  // namespace engine
