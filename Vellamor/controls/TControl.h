#pragma once
// The base of every template control: a child widget of the editor view's
// control surface that is also the control's script object. It holds what
// every kind shares, reads it from the control's record of the content
// template, publishes the standard script members ("name", "code", "value",
// "description", "x", "y", "width"), lets a script function stored under
// "onkeydown" swallow key presses, and declares the operations through which
// the view creates, edits, measures, fills, reads and colours a control
// without knowing its kind.
#include "Vellamor/controls/ControlProperties.h"
#include "Vellamor/controls/ScriptDispatch.h"
#include "bus/DataStruct.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/WinStyles.h"
#include "xml/XmlElement.h"
#include <QString>
#include <QWidget>
#include <vector>

class CTControlHost;
class QByteArray;
class QFont;
class QMenu;
struct TabBounds;

// The kinds of template control, as the "type" of their records says.
enum ControlType : int {
    CT_EDIT = 1,
    CT_LISTBOX = 2,
    CT_COMBOBOX = 3,
    CT_CHECKBOX = 4,
    CT_FILEBOX = 5,
    CT_TIME = 6,
    CT_HTML = 7,
    CT_BUTTON = 8,
    CT_TREE = 9,
    CT_RIGHTS = 10,
    CT_HTMLCTRL = 11,
    CT_GROUPBOX = 12,
    CT_STATIC = 13,
    CT_VELLAMOR = 14,
    CT_GRID = 15,
    CT_DOCUMENTS = 16,
    CT_COLOR = 17
};

class CTControl : public QWidget, public JScriptDispatchEx {
    Q_OBJECT
public:
    // A control's window id is this plus its index in the view's list.
    static constexpr int kFirstWindowId = 8192;
    static constexpr COLORREF kBackColour = 0xE0E0E0;

    // A control made with the surface it will lie on as its parent is never
    // a window on the way there (Create takes any other parent it is given).
    explicit CTControl(QWidget* surface = nullptr);
    ~CTControl() override;

    // Builds the control from its record, or without one from its kind's
    // property dialog, at the y its view gave it; 1 = created, 0 = cancelled
    // (nothing made).
    virtual int Create(const XmlElement* record, int index, QWidget* parent);
    // The kind's property dialog on a made control; after an IDOK the control
    // takes the answers and shows the new caption. 1 = changed, 0 = not.
    virtual int EditProperties();
    virtual void SetFonts(const QFont* normal, const QFont* bold) = 0;
    virtual void SetCaption(QString text) = 0;
    virtual void SetIndex(int i) { index = i; }
    virtual void SetTabId(int tab) { tabId = tab; }
    virtual void GetValue(QString& out) = 0;
    // Whether the last GetValue gave what the field holds: false when the
    // field could not read it (its page did not answer) and gave the value
    // it had before, which a save must not write.
    virtual bool ValueRead() const { return true; }
    virtual void SetDefaultValue(const QString& value, int flag);
    virtual int SetValue(const QString& value) = 0;
    virtual int SetValueQuiet(const QString&) { return 0; }
    virtual int CanClose(int) { return 1; }
    virtual void AddContextMenuItems(QMenu*) {}
    virtual int OnContextMenuCommand(unsigned, BusHandle) { return 0; }
    virtual void SnapHeight(int& width, int& height) = 0;
    // The height of a control showing the given lines, and the lines a height
    // holds. Most kinds are a label line above their lines, within the margins,
    // plus what the inner widget draws around them (FramePixels); the others
    // measure otherwise and override both.
    virtual int HeightForLines(int n) { return (n + 1) * lineHeight + 2 * marginY + FramePixels(); }
    virtual int LinesForHeight(int h)
    {
        return lineHeight > 0 ? (h - 2 * marginY - FramePixels()) / lineHeight - 1 : 1;
    }
    virtual int IsModified() { return modified; }
    virtual void SetModified(int flag) { modified = flag; }
    virtual void SetBackColor(COLORREF colour) = 0;
    virtual void Undo() {}
    virtual void Redo() {}

    // What the view asks of particular kinds while it collects values and
    // runs scripts; every other kind keeps these answers.
    // The file box: the bytes of the file it holds (null: none), and taking
    // a local file the user chose (1: it took a name).
    virtual const QByteArray* FileBytes() const { return nullptr; }
    virtual int SetFile(const QString&) { return 0; }
    // The HTML view: its page's XML value.
    virtual void GetXmlValue(QString& out) { out.clear(); }
    // Lists: the chosen items' values and display texts, each joined by ",".
    virtual void GetSelection(QString& value, QString& text)
    {
        value.clear();
        text.clear();
    }
    // Lists, linked documents and trees rebuild their items from a script
    // answer (lines of parts separated by ":").
    virtual void SetItems(const QString&) {}
    virtual void SetTreeData(const QString&) {}
    virtual int ItemCount() const { return 0; }
    virtual void SelectFirstItem() {}

    // The owning view, or null when the control lies in none.
    CTControlHost* view = nullptr;

    int created = 0;
    double x = 0.0;
    int pixelX = 0;
    int y = 0;
    int height = 0;
    int lines = 0;
    double width = 0.0;
    int pixelWidth = 0;
    int tabId = 0;
    int type = 0;
    int multilanguage = 0;
    QString description;
    QString code;
    QString data;
    QString dataParsed;
    QString acl;
    QString lang;
    std::vector<int> dependents;
    XmlElement extra;
    int access = 3;
    int index = 0;
    QWidget* parent = nullptr;
    int modified = 0;

    // What every kind lays itself out by: the pixel height of one line of its
    // text (the label's line too; the kinds set it from the fonts they are
    // given) and the margins its windows keep from its edges.
    int lineHeight = 16;
    int marginX = 4;
    int marginY = 2;

    // The union of the given controls of a tab, the view's tab bounds: only
    // created controls count.
    static TabBounds UnionOfTab(const std::vector<CTControl*>& controls, int tab);
    // The nearest enclosing view of a widget, or null.
    static CTControlHost* FindView(QWidget* from);

    // The control's key-down hook: true when a script function stored under
    // "onkeydown" answered a boolean false (the key is then swallowed).
    bool KeyDownSwallowed();

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // The kind's own steps of Create.
    virtual ControlType Kind() const = 0;
    // The text field reads "x" with "," as the decimal separator too.
    virtual bool CommaInX() const { return false; }
    // Run the kind's property dialog for a control made without a record and
    // take its answers (code, description, data, acl, the kind's own choices,
    // lines); false when it was not confirmed or there is none.
    virtual bool RunCreateDialog();

    // The two roads of a property dialog: placing a new control (no window
    // yet) or editing a made one.
    enum class PropertyRoad { Create, Edit };
    // The kind's property dialog on either road: the kind's one override,
    // mostly a call of ExchangeProperties with its own fields. Without one
    // there is no dialog.
    virtual bool RunPropertyDialog(PropertyRoad) { return false; }

    // The one way a control hands its properties to its dialog and back: the
    // dialog of the data class (null: none installed, false); the shared
    // properties go in, then the kind's own (give); after an IDOK the shared
    // ones come back, a new control is one line high, then the kind takes its
    // own (take). Anything else but IDOK changes nothing.
    template <class Data, class Give, class Take>
    bool ExchangeProperties(PropertyRoad road, Give give, Take take)
    {
        std::unique_ptr<Data> dialog = TPropertyDialogs::Make<Data>(parent);
        if (!dialog) return false;
        PutProperties(*dialog);
        give(*dialog);
        if (dialog->DoModal() != IDOK) return false;
        TakeProperties(road, *dialog);
        take(*dialog);
        return true;
    }
    template <class Data>
    bool ExchangeProperties(PropertyRoad road)
    {
        return ExchangeProperties<Data>(
            road, [](Data&) {}, [](const Data&) {});
    }
    // The line list of the kinds that have one: an edited control shows its
    // count, a new one the first item. Taking it back, a new control gets the
    // chosen count and an edited one a new height only when the choice changed.
    int LineChoice(PropertyRoad road);
    void TakeLineChoice(PropertyRoad road, const CControlProperties& dialog);
    // SnapHeight of the kinds that grow by lines: at least one line high, and
    // one line plus whole lines of lineHeight (when that is positive).
    void SnapToLines(int& h);
    // The pixels the inner widget draws around its lines in the default
    // height rule (its frame); a kind whose widget draws more says so.
    virtual int FramePixels() const { return 4; }
    // The height rule of the kinds whose label keeps a height of its own
    // (label) above their lines, 4 pixels apart: the height of n lines and the
    // lines in a height.
    int LabelAndLinesHeight(int label, int n) const { return label + 4 + n * lineHeight; }
    int LinesBelowLabel(int label, int h) const { return lineHeight > 0 ? (h - label - 4) / lineHeight : 1; }
    // A text line of a font the given pixels high that takes that height in
    // points on the primary screen.
    static int PointsOnScreen(int pixels);
    // The kind's default width of a new control, in percent.
    virtual double DefaultWidth() const { return 100.0; }
    // Builds the label and the inner control once the control's window exists.
    virtual void OnCreateWindow() = 0;

    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadRecord(const XmlElement& record, QString& value);
    void PutProperties(CControlProperties& dialog) const;
    void TakeProperties(PropertyRoad road, const CControlProperties& dialog);
};
