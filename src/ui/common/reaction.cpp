/*
 * Runs a reaction in two nested try blocks: the inner turns any exception that escapes it into one
 * message for the error box, and the outer swallows a failure of showing that box.
 */
#include "ui/common/reaction.h"

#include <exception>
#include <new>
#include <string>

#include "platform/errors.h"

namespace ov {

bool RunReaction(Dialogs& dialogs, const std::function<void()>& reaction) noexcept {
  try {
    std::string message;
    try {
      reaction();
      return true;
    } catch (const Exception& e) {
      message = e.Message();
    } catch (const std::bad_alloc&) {
      message = EOutOfMemory().Message();
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
      message = "Unknown error";
    }
    dialogs.ShowError(ErrorBoxText(message));
  } catch (...) {
    // Nothing more can be reported when the error box itself fails.
  }
  return false;
}

bool RunReaction(const std::function<void()>& reaction) noexcept {
  return RunReaction(DefaultDialogs(), reaction);
}

}  // namespace ov
