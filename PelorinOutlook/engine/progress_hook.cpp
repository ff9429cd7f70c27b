/*
 * Holds the process-wide progress factory, and makes a silent progress whenever no factory is
 * installed.
 */
#include "PelorinOutlook/engine/progress_hook.h"

#include <utility>

namespace engine {
namespace {

// Runs to the end without showing anything.
class SilentProgress : public ProcessProgress {
public:
    void SetProcessForm(int32_t, const QString&, const QString&) override {}
    // Always true, so an operation that uses this never sees a cancel.
    bool IsProcess() override { return true; }
    void SetCurrentValue(int32_t) override {}
    void Unload() override {}
};

ProcessProgressFactory& factory() {
    static ProcessProgressFactory instance;
    return instance;
}

}  // namespace

ProcessProgressFactory SetProcessProgressFactory(ProcessProgressFactory f) {
    // Swaps in the new factory and returns the old one, so the caller can restore it.
    return std::exchange(factory(), std::move(f));
}

std::unique_ptr<ProcessProgress> CreateProcessProgress() {
    if (factory()) return factory()();
    return std::make_unique<SilentProgress>();
}

}  // namespace engine
