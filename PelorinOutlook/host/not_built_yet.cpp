/*
 * Shows an info box with a fixed message naming the window that is not available yet.
 */
#include "PelorinOutlook/host/not_built_yet.h"

#include "PelorinOutlook/engine/utility.h"

namespace host {

void ShowNotBuiltYet(const QString& windowName) {
    engine::ShowInfoMessage(
        QStringLiteral("'%1' 창은 아직 만들어지지 않았습니다.").arg(windowName));
}

}  // namespace host
