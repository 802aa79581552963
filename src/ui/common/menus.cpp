/*
 * Gives menu captions access keys as the desktop does: AutoHotkeys first collects every key
 * already marked, then gives each unmarked caption its first free ASCII letter or digit;
 * ApplyAutoHotkeys runs it over one menu level at a time, recursing into submenus.
 */
#include "ui/common/menus.h"

#include <QAction>
#include <QMenu>

namespace ov {

namespace {

// The access key of a caption, upper-cased, or 0; "&&" is a literal '&'.
QChar AccessKeyOf(const QString& caption) {
  // Stops before the last character, so a trailing lone '&' yields no key; "Save &&As" gives 0 and
  // "E&xit" gives 'X'.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption.at(i) != QLatin1Char('&')) continue;
    if (caption.at(i + 1) == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return caption.at(i + 1).toUpper();
  }
  return QChar();
}

// The desktop takes access keys from the ASCII letters and digits only.
bool CanBeAccessKey(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

}  // namespace

QStringList AutoHotkeys(const QStringList& captions) {
  QList<QChar> used;
  for (const QString& caption : captions) {
    const QChar key = AccessKeyOf(caption);
    if (!key.isNull()) used << key;
  }
  QStringList result = captions;
  for (qsizetype i = 0; i < captions.size(); ++i) {
    const QString& caption = captions.at(i);
    if (caption.isEmpty() || caption == QLatin1String("-") || !AccessKeyOf(caption).isNull()) continue;
    for (qsizetype j = 0; j < caption.size(); ++j) {
      const QChar c = caption.at(j);
      if (c == QLatin1Char('&')) {  // a literal "&&"
        ++j;
        continue;
      }
      // Keys are compared upper-cased, so with "&Open" taken, "Options" skips 'O' and becomes
      // "O&ptions".
      if (!CanBeAccessKey(c) || used.contains(c.toUpper())) continue;
      used << c.toUpper();
      result[i] = caption.left(j) + QLatin1Char('&') + caption.mid(j);
      break;
    }
  }
  return result;
}

void ApplyAutoHotkeys(QWidget* root) {
  const QList<QAction*> actions = root->actions();
  QStringList captions;
  // Separators stand as empty captions so both lists keep the actions' indexes.
  for (QAction* a : actions) captions << (a->isSeparator() ? QString() : a->text());
  const QStringList keyed = AutoHotkeys(captions);
  for (qsizetype i = 0; i < actions.size(); ++i) {
    if (keyed.at(i) != captions.at(i)) actions.at(i)->setText(keyed.at(i));
    if (QMenu* sub = actions.at(i)->menu()) ApplyAutoHotkeys(sub);
  }
}

}  // namespace ov
