#pragma once
// A combo box with type-ahead: what the user types selects the first item
// that begins with it (or with the longest leading part of it that some item
// begins with); Home and End select the first and last items; Enter closes
// the list.
#include "xcontrols/XWnd.h"
#include <QString>

class QComboBox;
class QKeyEvent;

class XComboBox : public XWnd {
    Q_OBJECT
public:
    XComboBox() = default;

    // Key codes as the keyboard reports them (scan codes) for the keys the
    // type-ahead treats apart; 0 for keys that edit no text and select
    // nothing (navigation, modifiers, function keys).
    enum ScanCode : int { Backspace = 14, Enter = 28, Home = 71, End = 79, OtherText = -1 };
    static int ScanCodeOf(const QKeyEvent& key);

    // A key released in the control (or its edit field), given as its scan
    // code; what a key-up does.
    void OnKeyUp(int scanCode);

    // The current selection, or when none the first item beginning with
    // the typed text (-1 when none).
    int GetSelectedIndex() const;
    // The selection as the system keeps it: -1 once the user edited the text.
    int GetCurSel() const;
    QString TypedPrefix() const { return m_typedPrefix; }

    QComboBox* Combo() const;

protected:
    void PreSubclassWindow() override;
    bool OnReflect(int code) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int FindPrefix(const QString& prefix) const;
    void SelectTyped();

    QString m_typedPrefix;
    bool m_editedSinceSelection = false;
};
