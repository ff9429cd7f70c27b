// The progress dialog that long folder operations show (moving a folder's
// mail, emptying the spam folders). The dialog form itself belongs to the
// add-in's dialogs; it installs its factory here. Without one, operations
// run without a dialog and are never cancelled.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/scoped_hook.h"

namespace engine {

class ProcessProgress {
public:
    virtual ~ProcessProgress() = default;
    // Shows the dialog (no owner) with its maximum, comment and title; returns
    // once it is up, so IsProcess is true until the user cancels.
    virtual void SetProcessForm(int32_t maximum, const QString& comment, const QString& title) = 0;
    // False once the user cancelled.
    virtual bool IsProcess() = 0;
    virtual void SetCurrentValue(int32_t value) = 0;
    // Closes the dialog.
    virtual void Unload() = 0;
};

// Returns the factory it replaced; ProcessProgressFactoryScope installs one
// while it lives.
using ProcessProgressFactory = std::function<std::unique_ptr<ProcessProgress>()>;
ProcessProgressFactory SetProcessProgressFactory(ProcessProgressFactory factory);
using ProcessProgressFactoryScope =
    platform::ScopedHook<ProcessProgressFactory, &SetProcessProgressFactory>;
std::unique_ptr<ProcessProgress> CreateProcessProgress();

}  // namespace engine
