// Server information at start-up and on demand: the key of the current server
// notice and the latest add-in version, read from the product's web server;
// the notice window when the notice is new (or when the user keeps asking for
// it), the update offer when a newer version is announced, the manual update
// check and the outside spam-report page.
#pragma once

#include <QString>

namespace host {

// From the last update-info text that matched; "" until then.
inline QString ServerNoticeKey;
inline QString LatestAddinVersion;
// True once a fetch matched: before that nothing counts as a new notice.
inline bool ServerInfoFetched = false;

// Reads the update-info text; when it matches, replaces both values and
// gives true. Any failure changes nothing, shows nothing and gives false.
bool FetchServerInfo();
// Shows the notice when the server's key is newer than the last one shown,
// or the same and the user keeps the notice pop-up on; only after a
// successful fetch.
void CheckNewNotice();
// Offers the update when the check interval has passed, the pop-up option is
// on and a newer version is announced; true when the offer was shown.
bool CheckUpdateReminder();
// Records the current key as shown ("Notice") and opens the notice window.
void ShowServerNotice();
// Fetches again, then offers the update, says there is none, or says that
// the update information could not be fetched.
void CheckForUpdate();
void OpenSpamReportPage();

// The notice page and the update-info text on the product's web server.
QString NoticePageUrl();
QString UpdateInfoUrl();
// Starts the updater beside the add-in, without waiting; false when it did not start.
bool StartUpdater();

}  // namespace host
