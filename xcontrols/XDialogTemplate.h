#pragma once
// The dialog-template layer: a dialog described as a table of controls, built
// into Qt widgets at their places. Rectangles are in dialog units, converted
// with the dialog font's average character size; texts are translation keys.
#include "xcontrols/WinStyles.h"
#include "xcontrols/XWin.h"
#include <QList>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

struct XControlTemplate {
    QString className;  // "Button", "Static", "Edit", "ComboBox", …
    int id = -1;        // -1 (IDC_STATIC) for controls nobody addresses
    std::uint32_t style = WS_CHILD | WS_VISIBLE;
    std::uint32_t exStyle = 0;
    QString text;                      // translation key (or picture name of a picture static)
    QRect rect;                        // x, y, width, height in dialog units, relative to the dialog
    QList<XControlTemplate> children;  // controls placed inside this one (group boxes, frames)
};

namespace XT {
// The usual dialog styles: a modal frame (a description's default), the
// same centred on its owner (with WS_THICKFRAME where it may be resized),
// and a page inside another dialog.
inline constexpr std::uint32_t kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
inline constexpr std::uint32_t kCentered = kModal | DS_CENTER;
inline constexpr std::uint32_t kPage = WS_CHILD | DS_CONTROL | DS_SETFONT;
}  // namespace XT

struct XDialogTemplate {
    QString name;     // e.g. "IDD_LOGIN"; the dialog's object name
    QString caption;  // translation key
    QRect rect;       // dialog units; a child dialog also takes its place from it
    std::uint32_t style = XT::kModal;
    std::uint32_t exStyle = 0;
    QString fontName = QStringLiteral("MS Shell Dlg");
    int fontPointSize = 8;
    QList<XControlTemplate> controls;
};

// Resource-script style makers: each gives the style bits the usual dialog
// statement gives, plus the extra bits passed.
namespace XT {
XControlTemplate Control(const QString& text, int id, const QString& className, std::uint32_t style, int x, int y,
                         int w, int h, std::uint32_t exStyle = 0);
XControlTemplate PushButton(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style = 0);
XControlTemplate DefPushButton(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style = 0);
XControlTemplate LText(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style = 0);
XControlTemplate CText(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style = 0);
XControlTemplate RText(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style = 0);
XControlTemplate EditText(int id, int x, int y, int w, int h, std::uint32_t style = 0);
XControlTemplate GroupBox(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style = 0);
XControlTemplate CheckBox(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style = 0);
XControlTemplate AutoCheckBox(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style = 0);
XControlTemplate RadioButton(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style = 0);
XControlTemplate AutoRadioButton(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style = 0);
XControlTemplate ComboBox(int id, int x, int y, int w, int h, std::uint32_t style = CBS_DROPDOWNLIST);
XControlTemplate ListBox(int id, int x, int y, int w, int h, std::uint32_t style = 0);
XControlTemplate Icon(const QString& picture, int id, int x, int y, std::uint32_t style = 0);

// The usual dialog statement: a dialog of w × h at (0, 0).
XDialogTemplate Dialog(const QString& name, const QString& caption, int w, int h, std::uint32_t style = kModal);
// The usual closing pair, in this tab order: "ok" (the default button, IDOK)
// at okX and "cancel" (IDCANCEL) at cancelX, both on row y and w × h; okStyle
// adds to OK's bits (WS_GROUP where the group before it ends).
QList<XControlTemplate> OkCancel(int okX, int cancelX, int y, int w = 50, int h = 14, std::uint32_t okStyle = 0);
}  // namespace XT

namespace XTemplate {
// Makes the widget of one control (without placing it); custom window
// classes register their own maker.
using Factory = std::function<QWidget*(const XControlTemplate& control, QWidget* parent)>;
void RegisterClass(const QString& className, Factory factory);
bool IsClassRegistered(const QString& className);

// Builds every control of the description into dialog: widgets at their
// places in pixels, class name, id, style bits and text kept on each,
// auto radio buttons grouped by WS_GROUP, notifications wired. dialog gets
// the description's font, caption, size and object name.
void Build(QWidget* dialog, const XDialogTemplate& description);

// One control, at rect (pixels, relative to parent), with all its keepings.
QWidget* CreateControl(const XControlTemplate& control, QWidget* parent, const QRect& rect);
}  // namespace XTemplate
