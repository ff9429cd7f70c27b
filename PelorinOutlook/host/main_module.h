// The add-in's main module: the objects that live as long as the add-in (the
// application, the settings access, the four lists), its initialisation once
// the mail client has started, the start-up tasks after it, and the shut-down.
// The name space and the located folders are the engine's (spam_folders.h),
// the lists are published to the check through filter_lists.h.
#pragma once

#include <QString>
#include <memory>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinCommon/pelorin_util.h"
#include "platform/vb/vb.h"

namespace mailclient::model {
class Application;
}

namespace host {

class PelorinMain;

// Module-wide values, set by InitMainModule and released by ShutdownMainModule.
inline PelorinMain* MainAddIn = nullptr;
inline std::shared_ptr<mailclient::model::Application> OutlookApplication;
inline std::unique_ptr<PelorinUtil> Util;
inline std::unique_ptr<PelorinEmail> UserEmail;      // "email.dat"
inline std::unique_ptr<PelorinEmail> OnlineBlack;    // "black.dat"
inline std::unique_ptr<PelorinFilter> UserFilter;    // "filter.dat"
inline std::unique_ptr<PelorinFilter> OnlineFilter;  // "online.dat"
inline int16_t LoggedOn = vb::False;

// The add-in's folder with `name` appended.
QString AppFilePath(const QString& name);
// Makes the add-in's folder the current directory, so that the libraries and
// data files are found there by name.
void ChangeToAppFolder();

void InitMainModule(PelorinMain* addIn,
                    std::shared_ptr<mailclient::model::Application> application);
void RunStartupTasks();
void ShutdownMainModule();

}  // namespace host
