#include "ui/about/TavrixAbout.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>

#include "octaview_version.h"
#include "ui/common/help_viewer.h"
#include "ui/common/app_values.h"
#include "ui/common/control_habits.h"
#include "ui/common/desktop_services.h"
#include "ui/common/reaction.h"
#include "ui/common/readable_colours.h"
#include "ui/common/screen_centre.h"
#include "ui_TavrixAbout.h"

namespace {

const char* const kComponent = "Octaview File Reader";
const char* const kVersion = OCTAVIEW_VERSION;
const char* const kAuthor = "Tavrix Software";
const char* const kNotice = "Copyright (c) Tavrix. All rights reserved.";
const char* const kWebAddress = "https://www.tavrix.com/";
const char* const kStatus = "Freeware";

// The maker's address is a label that opens like a link. To a screen reader
// it is one: the link role, its address as its name, and the press action
// that opens it, as a click does. It stays out of the Tab order.
class WebLinkAccessible : public QAccessibleWidget {
 public:
  explicit WebLinkAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name || t == QAccessible::Value) return static_cast<QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.linked = true;
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action != pressAction()) return;
    if (auto* box = qobject_cast<TTavrixAboutForm*>(widget()->window())) box->lblURLClick();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* WebLinkFactory(const QString& className, QObject* object) {
  auto* label = qobject_cast<QLabel*>(object);
  if (className != QLatin1String("QLabel") || label == nullptr ||
      label->objectName() != QLatin1String("lblURL") || qobject_cast<TTavrixAboutForm*>(label->window()) == nullptr)
    return nullptr;
  return new WebLinkAccessible(label);
}

}  // namespace

TTavrixAboutForm::TTavrixAboutForm(QWidget* owner, ov::Launcher& shell, ov::Dialogs* dialogs, ov::HelpViewer* help)
    : QDialog(owner),
      ui_(std::make_unique<Ui::TavrixAboutForm>()),
      shell_(shell),
      dialogs_(dialogs != nullptr ? *dialogs : ov::DefaultDialogs()),
      help_(help) {
  static const bool linkRole = (QAccessible::installFactory(WebLinkFactory), true);
  (void)linkRole;
  ui_->setupUi(this);
  lblVersion = ui_->lblVersion;
  lblAuthor = ui_->lblAuthor;
  lblURL = ui_->lblURL;
  btnOK = ui_->btnOK;
  bvlSepBar = ui_->bvlSepBar;
  lblComponent = ui_->lblComponent;
  lblCopyRight = ui_->lblCopyRight;
  lblStatus = ui_->lblStatus;
  lblComments = ui_->lblComments;

  // A fixed dialog border: a title and a close button, nothing to resize,
  // minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(size());

  connect(btnOK, &QPushButton::clicked, this, ov::Guarded(dialogs_, this, &TTavrixAboutForm::btnOKClick));
  // On the middle of the screen, not of the owner as QDialog would place it.
  ov::CentreOnScreenWhenShown(this);

  // A label has no click signal; the box watches the link's mouse buttons.
  lblURL->installEventFilter(this);
  // The desktop's link colour, made readable on its window colour if it is not.
  lblURL->setStyleSheet(lblURL->styleSheet() +
                        QStringLiteral(" color: %1;").arg(ov::ReadableLinkColour(palette()).name()));

  // F1 gives the box's own topic, from anywhere in it.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] {
    ov::RunReaction(dialogs_, [this] {
      if (help_ != nullptr)
        help_->WinHelp(ov::ApplicationHelpFile(), ov::HelpViewer::HELP_CONTEXT, property("helpContext").toInt());
    });
  });

  FormCreate();
}

TTavrixAboutForm::~TTavrixAboutForm() = default;

void TTavrixAboutForm::FitToText(QLabel* label) {
  // The font comes from the label's style sheet, which applies on polishing.
  label->ensurePolished();
  QFontMetrics metrics(label->font());
  QRect bounds = metrics.boundingRect(QRect(), Qt::TextExpandTabs, label->text());
  label->resize(bounds.width(), bounds.height());
}

void TTavrixAboutForm::CentreLabel(QLabel* label) {
  label->move(ov::CentredLeft(lblComponent->x(), lblComponent->width(), label->width()), label->y());
}

void TTavrixAboutForm::SetAboutInfo(const QString& component, const QString& version, const QString& author,
                                    const QString& notice, const QString& webAddress, const QString& status) {
  setWindowTitle("About " + component + " v" + version);

  lblComponent->setText(component);
  lblComponent->move(ov::CentredLeft(bvlSepBar->x(), bvlSepBar->width(), lblComponent->width()),
                     lblComponent->y());

  const struct {
    QLabel* label;
    QString text;
  } rows[] = {
      {lblVersion, "v" + version}, {lblAuthor, "by " + author}, {lblCopyRight, notice},
      {lblStatus, status},         {lblURL, webAddress},
  };
  for (const auto& row : rows) {
    row.label->setText(row.text);
    FitToText(row.label);
    CentreLabel(row.label);
  }
}

QString TTavrixAboutForm::DisclaimerText() {
  QString text = "DISCLAIMER\r\n";
  text += "\r\n";
  text += "\r\n";
  text += "Tavrix accept NO RESPONSIBILITY\r\n";
  text += "for any losses consequential, or otherwise\r\n";
  text += "caused by using this Program\r\n";
  text += "Nor do we guarantee that it is fit for purpose\r\n";
  text += "as we have no control over how this program is used";
  return text;
}

void TTavrixAboutForm::FormCreate() {
  SetAboutInfo(kComponent, kVersion, kAuthor, kNotice, kWebAddress, kStatus);
  // A Qt label breaks lines at LF and would draw each CR as a space, which
  // shifts the centred lines; it is given the lines with LF alone.
  QString shown = DisclaimerText();
  shown.replace("\r\n", "\n");
  lblComments->setText(shown);
  ov::NameWithoutLineBreaks(lblComments);
}

void TTavrixAboutForm::btnOKClick() { close(); }

void TTavrixAboutForm::lblURLClick() {
  // Whether a browser came up is not looked at: the box just stays open.
  shell_.ShellExecute(lblURL->text().toStdString(), {});
}

void TTavrixAboutForm::keyPressEvent(QKeyEvent* event) {
  // There is no cancel button, so Escape does nothing. The title bar's close
  // button still works: it goes through closeEvent, not through this key.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TTavrixAboutForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblURL) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) urlPressed_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && urlPressed_) {
        urlPressed_ = false;
        // A click counts only when the button comes up over the link.
        if (lblURL->rect().contains(mouse->position().toPoint())) {
          ov::Guarded(dialogs_, this, &TTavrixAboutForm::lblURLClick)();
        }
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}
