#include "app/display.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <string>
#include <vector>

namespace ov {

const char kNoDisplayMessage[] =
    "octaview: the window needs a graphical display and none was found; "
    "run it as \"xvfb-run -a octaview\", or list a file with \"octaview-list\"";

namespace {

bool Unset(const char* value) { return value == nullptr || value[0] == '\0'; }

QtMessageHandler previousHandler = nullptr;

// A message held back while the application is built; the context's strings
// belong to the caller, so the category is copied.
struct Held {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<Held>* held = nullptr;

bool NamesTheDisplay(const QString& text) { return text.contains(QLatin1String("could not connect to display")); }

void Pass(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (previousHandler != nullptr) {
    previousHandler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
}

void PassHeld() {
  for (const Held& m : *held) {
    const QMessageLogContext context(nullptr, 0, nullptr, m.category.empty() ? nullptr : m.category.c_str());
    Pass(m.type, context, m.text);
  }
  held->clear();
}

void HoldBack(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    held->push_back({type, context.category != nullptr ? context.category : "", text});
    return;
  }
  bool display = NamesTheDisplay(text);
  for (const Held& m : *held) display = display || NamesTheDisplay(m.text);
  if (display) {
    std::fprintf(stderr, "%s\n", kNoDisplayMessage);
    std::fflush(stderr);
    ::_exit(1);
  }
  PassHeld();
  Pass(type, context, text);
}

}  // namespace

bool DisplayMissing(const char* qpaPlatform, const char* display, const char* waylandDisplay) {
  const bool wantsX = Unset(qpaPlatform) || std::strcmp(qpaPlatform, "xcb") == 0 ||
                      std::strncmp(qpaPlatform, "xcb:", 4) == 0;
  return wantsX && Unset(display) && Unset(waylandDisplay);
}

DisplayStartGuard::DisplayStartGuard() {
  held = new std::vector<Held>;
  previousHandler = qInstallMessageHandler(HoldBack);
}

DisplayStartGuard::~DisplayStartGuard() {
  qInstallMessageHandler(previousHandler);
  PassHeld();
  delete held;
  held = nullptr;
  previousHandler = nullptr;
}

}  // namespace ov
