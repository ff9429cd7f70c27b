// A process-wide hook (a result sink, a program starter, a dialog factory)
// installed by an object and removed when that object goes: its end puts back
// whatever was installed before, so nothing of one test or form stays behind.
//
//   using ShellOpenerScope = platform::ScopedHook<ShellOpener, &SetShellOpener>;
//   ShellOpenerScope opener([&](const QString& program, const QStringList&) { ... });
//
// `Install` sets the hook and returns the one it replaced.
#pragma once

#include <utility>

namespace platform {

template <class Hook, Hook (*Install)(Hook)>
class ScopedHook {
public:
    explicit ScopedHook(Hook hook) : previous_(Install(std::move(hook))) {}
    ~ScopedHook() { Install(std::move(previous_)); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Hook previous_;
};

}  // namespace platform
