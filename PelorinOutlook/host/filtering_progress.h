// The batch run's progress window as the run sees it: the counters and bars
// it reports to, and the running flag that its cancel button clears. The
// window itself belongs to the add-in's forms, which install a provider for
// it; without one a run reports to nothing and ends only by itself.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "platform/core/scoped_hook.h"
#include "platform/vb/vb.h"

namespace host {

// True while a batch run goes on: set when the progress window is shown,
// cleared by its end, its cancel button and its unload. The walks stop at
// their next test once it is false.
inline int16_t BatchRunning = vb::False;

class FilteringProgress {
public:
    virtual ~FilteringProgress() = default;
    // Counts are mails or folders; a folder can hold more mail than a 16-bit
    // count, so they travel as 32-bit values.
    virtual void SetMailMaximum(int32_t count) = 0;
    virtual void SetNoMailCount() = 0;
    virtual void SetMailCount(int32_t count) = 0;
    virtual void SetFolderMaximum(int32_t count) = 0;
    virtual void SetFolderCount(int32_t count) = 0;
    virtual void SetCurrentFolderName(const QString& name) = 0;
    virtual void SetComment(const QString& text) = 0;
    // Clears BatchRunning, offers the close and detail buttons and closes
    // the window when it closes by itself.
    virtual void EndFiltering() = 0;
    virtual void SetFilterVariable(int16_t total, int16_t pass, int16_t normal, int16_t spam) = 0;
    // Sets BatchRunning and shows the window modeless.
    virtual void ShowProcess() = 0;
    // Closes the window for good (it clears BatchRunning as it goes).
    virtual void Unload() = 0;
};

// Hands out the progress window: with `create` it is made when there is
// none; without, nothing once it was closed.
using FilteringProgressProvider = std::function<FilteringProgress*(bool create)>;

// Installs the provider and returns the one it replaced.
FilteringProgressProvider SetFilteringProgressProvider(FilteringProgressProvider provider);
// Installs a provider while it lives and puts the previous one back.
using FilteringProgressHook =
    platform::ScopedHook<FilteringProgressProvider, &SetFilteringProgressProvider>;

// The progress window (made when `create` and there is none), or nothing.
// Without a provider: a window-less progress that only keeps BatchRunning.
FilteringProgress* FilteringProgressWindow(bool create);

}  // namespace host
