// Qt's own texts (standard buttons of message boxes and dialogs, the edit
// boxes' context menus, sizes such as "%n byte(s)") in Korean, as the rest
// of the interface is. Every program's application object gets them when it
// is made (window_services.cpp); nothing to call.
#pragma once

#include <QString>

namespace gui {

// Installs Qt's Korean catalogue into the application once; false when the
// system has none (the package of Qt's translations is missing) and the
// texts stay in English.
bool LoadKoreanTranslations();

// Where Qt's Korean catalogue is looked for (for the message that it is missing).
QString KoreanTranslationsDirectory();

}  // namespace gui
