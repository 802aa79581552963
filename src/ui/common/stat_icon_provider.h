// Icons and type names for the file dialog decided by a file's name and its
// status alone. Qt's own provider reads a file's first bytes to guess its
// type, and a read can block for ever (/proc/kmsg as root, a device).
#pragma once

#include <QFileIconProvider>
#include <QIcon>

namespace ov {

class StatIconProvider : public QFileIconProvider {
 public:
  // Builds every icon here, on the thread that creates the dialog; the
  // dialog's file system model asks from a worker thread.
  StatIconProvider();

  QIcon icon(IconType type) const override;
  QIcon icon(const QFileInfo& info) const override;
  // "Folder", "FIFO (named pipe)", "Socket", "Character device", "Block
  // device", or for a file "TXT File", "File": never from the contents.
  QString type(const QFileInfo& info) const override;

 private:
  QIcon folder_, file_, drive_, link_;
};

// The one provider every open-file dialog uses; it outlives them all.
StatIconProvider& DialogIconProvider();

}  // namespace ov
