// Habits of the desktop's controls that Qt's widgets lack, each applied to
// one control or group by a call: the checked radio button as the group's
// one tab stop, an edit field that selects its text when the keyboard or a
// reaction enters it, a field that shows its text from the first character,
// and a label of several lines named in one for a screen reader.
#pragma once

#include <QList>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace ov {

// Of the group's radio buttons only the checked one is reached by Tab, now
// and after every change of the checked button (by the mouse, the keyboard
// or code). The others still take the focus by the mouse and arrow keys.
void KeepCheckedRadioTheTabStop(const QList<QRadioButton*>& group);

// The edit field selects all of its text whenever it gets the focus other
// than by a mouse click or by its window becoming active again, so typing
// replaces what it showed.
void AutoSelectOnEntry(QLineEdit* edit);

// The field shows its text from the first character each time the text is
// set, not scrolled to the end as Qt leaves it.
void ShowFromFirstCharacter(QLineEdit* edit);

// Names the label, for assistive technology, with its present text on one
// line (each run of line breaks and spaces one space): a screen reader would
// otherwise be handed the raw CR LF of a text laid out in lines.
void NameWithoutLineBreaks(QLabel* label);

}  // namespace ov
