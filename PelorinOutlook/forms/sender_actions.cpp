/*
 * Holds the sender actions in one function-local static, empty at first; a SenderActionsHook swaps
 * its set in when built and restores the earlier set when destroyed.
 */
#include "PelorinOutlook/forms/sender_actions.h"

#include <utility>

namespace forms {
namespace {

SenderActions& installed() {
    static SenderActions actions;
    return actions;
}

}  // namespace

const SenderActions& InstalledSenderActions() {
    return installed();
}

SenderActionsHook::SenderActionsHook(SenderActions actions)
    : previous_(std::exchange(installed(), std::move(actions))) {}

SenderActionsHook::~SenderActionsHook() {
    installed() = std::move(previous_);
}

}  // namespace forms
