// The one exception boundary: every reaction of a window runs through it, so
// no C++ exception crosses a Qt frame.
#pragma once

#include <functional>

#include "ui/common/dialogs.h"

namespace ov {

// Runs one reaction. An exception that escapes it is shown in the error box
// (ov::Exception and std::exception by their message, out-of-memory as
// "Out of memory", with the full stop rule of ErrorBoxText) and the program
// runs on. Returns false when the reaction failed. Never throws.
bool RunReaction(Dialogs& dialogs, const std::function<void()>& reaction) noexcept;
// The same with the process-wide dialogs.
bool RunReaction(const std::function<void()>& reaction) noexcept;

// The reaction `reaction` of `owner` wrapped in that boundary, for connecting
// to a signal: the callable returns false when the reaction failed and its
// error was shown.
template <class Owner, class... Args>
auto Guarded(Dialogs& dialogs, Owner* owner, void (Owner::*reaction)(Args...)) {
  return [&dialogs, owner, reaction](Args... args) {
    return RunReaction(dialogs, [&] { (owner->*reaction)(args...); });
  };
}

}  // namespace ov
