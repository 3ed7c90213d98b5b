#pragma once
// What a dialog control keeps beside its Qt widget: the class name it was
// described with ("Button", "Static", "Edit", …), its id, its style and
// extended-style bits, and its window text. They live as dynamic properties
// of the widget, so any code can read them; widgets made without a dialog
// description answer from their Qt type.
#include "xcontrols/WinStyles.h"
#include <QList>
#include <QRect>
#include <QString>
#include <cstdint>

class QFont;
class QWidget;

namespace XWin {
// Property names on the widget.
inline constexpr char kClassProperty[] = "winClass";
inline constexpr char kIdProperty[] = "winId";
inline constexpr char kStyleProperty[] = "winStyle";
inline constexpr char kExStyleProperty[] = "winExStyle";
inline constexpr char kTextProperty[] = "winText";
inline constexpr char kDefaultProperty[] = "winDefault";

// The window class name: the described one, else one derived from the Qt
// type ("Button" for push buttons, check boxes, radio buttons and group
// boxes, "Static" for labels, "Edit", "ComboBox", "ListBox", "#32770" for
// dialogs …); empty for widgets of no known kind.
QString ClassName(const QWidget* w);
void SetClassName(QWidget* w, const QString& className);

// The control id; 0 when it has none.
int Id(const QWidget* w);
void SetId(QWidget* w, int id);

// The style bits: the described ones (or ones derived from the Qt type),
// with WS_VISIBLE and WS_DISABLED taken from the widget's live state.
std::uint32_t Style(const QWidget* w);
void SetStyle(QWidget* w, std::uint32_t style);
void ModifyStyle(QWidget* w, std::uint32_t remove, std::uint32_t add);
std::uint32_t ExStyle(const QWidget* w);
void SetExStyle(QWidget* w, std::uint32_t exStyle);

// A push button described as its dialog's default (BS_DEFPUSHBUTTON): the
// one Return presses while the focus stands on no push button. Kept apart
// from the style bits, whose button type an owner-drawn button overwrites
// and which follow where the focus lends the default.
bool IsDescribedDefault(const QWidget* w);
void SetDescribedDefault(QWidget* w, bool isDefault);

// The window text: a dialog's caption, a button's or label's text, a group
// box's title, an edit field's or combo box's edit text. Picture statics
// (icons, bitmaps) have none. Setting it on a picture static names the
// picture to show.
QString Text(const QWidget* w);
void SetText(QWidget* w, const QString& text);

// Check state of a check box or radio button: BST_UNCHECKED, BST_CHECKED or
// BST_INDETERMINATE. Setting works also against a radio group's exclusivity
// (a group may end with none checked).
int Check(const QWidget* button);
void SetCheck(QWidget* button, int state);

// The child windows of w in the order the system lists them (first created
// first); other top-level windows owned by w are not children.
QList<QWidget*> Children(const QWidget* w);

// The control with that id among w's descendants, not looking inside nested
// dialogs; null when none.
QWidget* DlgItem(const QWidget* w, int id);

// Dialog base units of a font: average character width and height.
struct BaseUnits {
    int cx = 0;
    int cy = 0;
};
BaseUnits DialogBaseUnits(const QFont& font);
// Dialog units to pixels (x·cx/4, y·cy/8, each rounded like MulDiv).
QRect MapDialogRect(const QRect& dialogUnits, const BaseUnits& units);
int MulDiv(int number, int numerator, int denominator);

// The dialog base's notification path: a control tells its parent window
// what happened (BN_CLICKED, CBN_SELCHANGE, TCN_SELCHANGE, …). The control's
// own wrapper sees it first (the reflected notification), then the nearest
// enclosing window that takes commands.
void Notify(QWidget* control, int code);

// Connects a widget's Qt signals to Notify once (clicks, edits, selection
// changes); the dialog layer does this for every control it builds.
void WireNotifications(QWidget* w);
}  // namespace XWin

// A window that takes notifications of its child controls.
class XCommandTarget {
public:
    virtual ~XCommandTarget() = default;
    // id and code of the control; true when handled.
    virtual bool OnCommand(int id, int code, QWidget* control) = 0;
};
