// The modal dialogs the windows rely on, behind one small interface so tests
// can script them: the plain message, the confirmation question, the error
// box (message_boxes.cpp) and the open-file dialog (open_dialog.cpp).
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "engine/interfaces.h"

namespace ov {

struct OpenDialogState;

// Answers of the confirmation question, with the desktop's values.
enum ModalResult { mrCancel = 2, mrYes = 6, mrNo = 7 };

class Dialogs : public MessageSink {
 public:
  // A plain message: the application title as caption, one OK button.
  void ShowMessage(const std::string& text) override = 0;
  // The question: caption "Confirm", question icon, "&Yes" (default) and
  // "&No" (Escape). mrYes, mrNo, or mrCancel when closed by its close box.
  virtual int MessageDlg(const std::string& text) = 0;
  // The error box: shows `text` as given, application title as caption,
  // error icon, one OK button. Callers go through RunReaction, which adds the
  // full stop.
  virtual void ShowError(const std::string& text) = 0;
  // Runs the open-file dialog modally on `state`. True when the user
  // confirmed a file: FileName then holds its full path and FilterIndex the
  // selected type. On cancel `state` is left unchanged.
  virtual bool ExecuteOpenDialog(OpenDialogState& state) = 0;
  // A question with buttons in the caller's words ("&Overwrite", "&Reload",
  // "Cancel"): the index of the one pressed. The last is the default and
  // what Escape and the close box give, as a double that does not script
  // the question answers.
  virtual int AskChoice(const std::string& text, const std::vector<std::string>& buttons) {
    (void)text;
    return static_cast<int>(buttons.size()) - 1;
  }
};

// The Qt implementation: QMessageBox for the three boxes, a non-native
// QFileDialog for the open dialog (parented to `owner` when given).
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  void ShowMessage(const std::string& text) override;
  int MessageDlg(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool ExecuteOpenDialog(OpenDialogState& state) override;
  int AskChoice(const std::string& text, const std::vector<std::string>& buttons) override;

 private:
  QWidget* owner_;
};

// The process-wide Qt dialogs, for code that is not handed any.
Dialogs& DefaultDialogs();

}  // namespace ov
