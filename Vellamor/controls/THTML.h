#pragma once
// The HTML field of a content template: a labelled page edited in place (the
// browser in design mode) under a formatting toolbar, with a source mode in
// which the same text is edited as HTML source, in the "TextEdit" module's
// view when that module is there, else in a plain edit.
//
// Its value is the inner HTML of the page's BODY, cleaned by Tidy. Writing
// loads a new page, which the engine does asynchronously: every read and
// command that needs the page waits for a load still under way (at most
// kLoadWaitMs), so a value written and read back at once is the value written.
//
// A page whose render process ended (crashed, killed) cannot be read: a
// message stands in its place saying so, the field's value is the one it
// read (or was given) last, never an empty one, and no command waits for
// the dead page. "Load again" writes that value as the page anew.
//
// In design mode (the template's layout is being edited) the field has no
// browser: an empty plain edit whose text is its value, and every command is
// swallowed.
#include "Vellamor/controls/TControl.h"
#include "Vellamor/controls/THTMLMenu.h"
#include "Vellamor/html/EditTable.h"
#include "Vellamor/html/EditFormats.h"
#include "Vellamor/html/HtmlDesigner.h"
#include "xcontrols/XWin.h"
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CHtmlCtrl;
class PageEndedPanel;
class CJEdit;
class CJStatic;
class CMyToolbar;
class EmbeddedView;
class QComboBox;

class CTHTML : public CTControl, public XCommandTarget, public HtmlDesignerOwner {
    Q_OBJECT
public:
    static constexpr int kMaxText = 1024000;
    static constexpr int kMargin = 4;
    static constexpr int kLoadWaitMs = 20000;
    // The toolbar's command of the source mode toggle.
    static constexpr int kSourceMode = 8240;
    // The toolbar's commands with handlers of their own.
    static constexpr int kPastePlain = 8241;
    static constexpr int kInsertSymbol = 8242;
    static constexpr int kClearFormatting = 8243;
    static constexpr int kBackColor = 8704;
    static constexpr int kForeColor = 8705;
    static constexpr int kInsertTable = 8448;
    // The context menu's table commands (see RunTableCommand).
    enum TableCommand : int {
        kTableProperties = 1040,
        kCellProperties = 1312,
        kCellAddLeft = 1296,
        kCellAddRight = 1297,
        kCellAddDown = 1313,
        kCellDeleteColumn = 1301,
        kCellDeleteRow = 1317,
        kJoinLeft = 1281,
        kSplitHorizontally = 1283
    };
    // The framework's edit commands, as the content view forwards them.
    static constexpr int kEditCopy = 57634;
    static constexpr int kEditCut = 57635;
    static constexpr int kEditPaste = 57637;
    // The editing operations, by the numbers the toolbar and menus use.
    enum EditCommand : int {
        kCopy = 15,
        kCut = 16,
        kPaste = 26,
        kRedo = 29,
        kUndo = 43,
        kJustifyFull = 50,
        kBackColorCommand = 51,
        kBold = 52,
        kForeColorCommand = 55,
        kItalic = 56,
        kJustifyCenter = 57,
        kJustifyLeft = 59,
        kJustifyRight = 60,
        kUnderline = 63,
        kHorizontalLine = 2150,
        kOrderedList = 2184,
        kUnorderedList = 2185,
        kSubscript = 2247,
        kSuperscript = 2248
    };

    CTHTML();
    ~CTHTML() override;

    void SetFonts(const QFont* normal, const QFont* bold) override;
    void SetCaption(QString text) override;
    void GetValue(QString& out) override;
    int SetValue(const QString& value) override;
    void SnapHeight(int&, int&) override {}
    int HeightForLines(int) override { return lineHeight + 2 * kMargin + 200; }
    int LinesForHeight(int) override { return 1; }
    int IsModified() override;
    void SetModified(int flag) override;
    void SetBackColor(COLORREF colour) override;
    void Undo() override;
    void Redo() override;

    // One editing operation on the page (arg: a colour for the two colour
    // commands): 1 done; 0 without a page or for a number that names no
    // operation; 1 without effect in design mode.
    int ExecCommand(int id, const QVariant& arg = QVariant());
    // The edited HTML, cleaned; empty in design mode or without a page.
    QString GetHtml();
    // Writes a whole page (nothing in design mode).
    void WritePage(const QString& page);
    // The page that SetValue writes for a value (the style sheet path's
    // random part is fixed by the first call).
    QString BuildPage(const QString& value);
    void FocusEditor();
    void ToggleSourceMode();

    // The toolbar's formatting buttons: the operation of a button (bold,
    // alignments, lists, sub- and superscript, horizontal line); false for
    // an id that is not one of them.
    bool RunFormatButton(int toolbarId);
    // Text and background colour, picked in the colour dialog.
    void PickForeColor();
    void PickBackColor();
    // The selection replaced by its text with only paragraphs and line breaks.
    void ClearFormatting();
    // The clipboard's text inserted as text at the selection ("¬" removed).
    void PastePlainText();
    // A character from the symbol dialog inserted at the selection.
    void InsertSymbol();
    void Copy();
    void Cut();
    // A colour as "#rrggbb".
    static QString ColorToHtml(COLORREF colour);

    // Links, named anchors and images (toolbar 8208, 8256, 8257; the
    // context menu passes the element under the pointer, a handle of the
    // page, 0 for the selection's).
    static constexpr int kEditImage = 8208;
    static constexpr int kEditLink = 8256;
    static constexpr int kEditAnchor = 8257;
    // The inline style every named anchor carries in the stored HTML.
    static const QString& AnchorStyle();
    void EditImage();
    void EditLink(int element = 0);
    void EditAnchor(int element = 0);
    // Opens a link's address outside the program: only http(s) (relative
    // ones on the connection's server) and mailto; never a file or another
    // scheme, which could start a program.
    void BrowseLink(int element);
    // What BrowseLink opens for an address (invalid: nothing).
    QUrl AddressToBrowse(const QString& href) const;
    using Opener = std::function<bool(const QUrl&)>;
    // Replaces the desktop's opener (tests); returns the previous one.
    static Opener SetOpener(Opener opener);
    // Named anchors get the anchor style (without changing the modified state).
    void DecorateAnchors();
    // In-page links made absolute against the page's base become "#name" again.
    void FixAnchorLinks();
    // The page's base: the connection's scheme, host and port, no slash at the end.
    QString OwnBase() const;
    // An address on the own server without the scheme and host ("/path"); others as they are.
    QString RelativeToOwnHost(const QString& address) const;
    // The element operations the link, image and anchor commands share.
    int FindParentElement(int start, const QString& tag);
    QString GetElementAttribute(int element, const QString& name);
    void SetElementAttribute(int element, const QString& name, const QString& value);
    void RemoveElementAttribute(int element, const QString& name);
    // The selection of the page (each answers 1 and does nothing when the
    // field is read-only or has no page to work on). GetSelectionRange: 0 and
    // the range's parent element when there is a range. GetControlRange: 0
    // and the selected IMG or TABLE when the selection holds exactly that one
    // element (the page knows no object selection of its own).
    // SelectElement selects the element's content.
    int GetSelectionRange(EditTable::Range& out);
    int GetControlRange(int& element);
    int SelectElement(int element);

    // Tables. Elements are handles of the page (EditWorld); a cell argument
    // may be any element inside the cell. Each does nothing on a read-only
    // field, in source or design mode, or for an element that is not what
    // it needs.
    // The toolbar's table button: edits the selected table, else inserts a
    // new one at the selection (at the end without one).
    void OnInsertTable();
    // The table's values for the table dialog; false when it is no table.
    bool ReadTableProperties(int table, XmlElement& record);
    void EditTableProperties(int table);
    void EditCellProperties(int cell);
    void InsertRowBelow(int cell);
    void InsertColumn(int cell, bool left);
    void DeleteRow(int cell);
    void DeleteColumn(int cell);
    void JoinCellLeft(int cell);
    void SplitCell(int cell);
    // A context-menu command on the clicked element; false for an id that
    // is none of them. The table properties take the clicked table or the
    // nearest one above the clicked element.
    bool RunTableCommand(int id, int element);

    // Paragraph formats and style classes (the toolbar's lists 8449 and
    // 8450). The classes are the style sheet's rules, read from the sheet's
    // text once after each page with a style sheet path is written (the
    // page may not read a sheet of the server's origin itself).
    struct StyleClass {
        QString selector;
        QString description;  // the rule's "description"; empty without one
    };
    std::vector<StyleClass> styleClasses;
    // The element under the selection (nullopt: no page or no selection).
    std::optional<EditFormats::Current> GetCurrentElement();
    // The boxes follow the element under the selection.
    void UpdateFormatBox();
    void UpdateStyleBox();
    // The user's choice in the format box, in the style box.
    void OnFormatChange();
    void OnStyleChange();
    // A selector of the sheet ("" for none) on the selection and element
    // (0: the selection's); false when nothing changed.
    bool ApplyStyleClass(const QString& selector, int element = 0);
    // Reads the style sheet's rules through the owner ("HttpRequest", the own
    // server only); true when it gave any. Without a sheet or an answer the
    // list stays empty.
    bool CollectStyleClasses();
    // Media blocks (toolbar 8288; the context menu passes the element under
    // the pointer). EditMediaBlock edits the block at or above the element,
    // or without one the DIV holding the selection (it becomes a block), else
    // inserts a new block at the selection: the owner window edits the
    // settings and describes the kind, and an inline kind's content is
    // rendered by the server. DeleteMediaBlock removes the block at or above
    // the element (the selection's without one) with its content.
    static constexpr int kEditMediaBlock = 8288;
    void EditMediaBlock(int element = 0);
    void DeleteMediaBlock(int element = 0);

    bool OnCommand(int id, int code, QWidget* control) override;

    // The context menu of a right click in the page (never in design mode):
    // the menu of the element (a handle of the page; see HtmlFieldMenu) shown
    // through the menu seam, and the chosen command carried out.
    void ShowContextMenu(int element);
    // A menu command on the element (for the media commands the block); false
    // for an id that names none. Style items are ShowContextMenu's own.
    bool RunMenuCommand(int id, int element);
    // The clipboard's "text/html" cleaned (HtmlCleanup::CleanPastedHtml) and
    // inserted at the selection; without it or a selection range the page's
    // own paste. Marks the field modified in every mode but design mode,
    // where it does nothing; in source mode it does nothing else.
    void Paste();
    // The table dialog; on OK its table replaces the selection (nothing
    // without a selection range).
    void InsertTable();
    // The classes the menu's style submenu offers from: the page's style
    // sheet, in order.
    QList<HtmlFieldMenu::StyleClass> menuStyleClasses;
    // The designer that reports right clicks (the menu) and selection
    // changes (the format and style boxes).
    CHTMLDesigner& Designer() { return m_designer; }
    void OnDesignerCommand(quintptr element, quint32 notice) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The menu's media-block commands (HtmlFieldMenu::kMediaEdit,
    // kMediaDelete) with the block's element, for whoever edits blocks.
    void mediaBlockCommand(int id, int element);

public:
    // Waits for a page load under way; false when it did not end in time.
    bool WaitLoaded();

    CJStatic* Label() const { return m_label; }
    CJEdit* PlainEdit() const { return m_edit; }
    CHtmlCtrl* Browser() const { return m_browser; }
    // True while the page's process has ended and it was not loaded again.
    bool PageEnded() const { return m_pageEnded; }
    PageEndedPanel* EndedPanel() const { return m_endedPanel; }
    // "Load again": the value kept becomes the page again.
    void LoadPageAgain();
    CMyToolbar* Toolbar() const { return m_toolbar; }
    // The "TextEdit" view's handle (0 without one) and its frame.
    BusHandle TextViewHandle() const;
    QWidget* TextViewFrame() const;

    int lineHeight = 16;
    int toolbarHeight = 0;
    QString styleSheetPath;
    QString fileMask;
    QString bodyClass;
    int asXml = 1;
    QString host;
    int sourceMode = 0;
    int mediaBlocks = 0;
    int designMode = 0;
    BusHandle ownerHandle = 0;
    COLORREF backColour = kBackColour;
    QComboBox* formatBox = nullptr;
    QComboBox* styleBox = nullptr;

protected:
    ControlType Kind() const override { return CT_HTML; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The page may be changed: not read-only, a page written and ready.
    bool TablesEditable();
    // The text view's answers ("GetText", "IsModified") and commands.
    int SendToTextView(QStringView command, int value = 0, QString* text = nullptr);
    void PickColor(int operation);
    // The page is there to be worked on (not design mode, not source mode).
    bool PageReady();
    void TakeExtraProperties();
    // Runs change, which answers whether it changed the page, keeping the
    // page unmodified when it was.
    void KeepModifiedState(const std::function<bool()>& change);

    // The boxes are brought up to date once the present event is done.
    void ScheduleBoxUpdate();
    // Caret moves by mouse and keys update the boxes too.
    void WatchCaret();
    // The boxes for the element under the selection.
    void ShowFormat(const std::optional<EditFormats::Current>& current);
    void ShowStyle(const std::optional<EditFormats::Current>& current);

    CJStatic* m_label = nullptr;
    CJEdit* m_edit = nullptr;
    CHtmlCtrl* m_browser = nullptr;
    CMyToolbar* m_toolbar = nullptr;
    std::unique_ptr<EmbeddedView> m_textView;
    CHTMLDesigner m_designer;
    const QFont* m_normal = nullptr;
    const QFont* m_bold = nullptr;
    bool m_windows = false;
    bool m_written = false;    // a page was written
    bool m_pageEnded = false;  // its process ended
    PageEndedPanel* m_endedPanel = nullptr;
    QString m_lastHtml;          // the value read or written last
    QString m_unmodifiedHtml;    // the value that counts as unmodified
    bool m_loading = false;      // and the engine has not finished loading it
    bool m_sheetToRead = false;  // a page with a style sheet path was written
    bool m_styleBusy = false;    // the sheet is being read
    bool m_boxUpdateQueued = false;
    bool m_updatingBoxes = false;
    bool m_boxesAgain = false;  // asked for while updating
    QObject* m_caretWatcher = nullptr;
    QPointer<QWidget> m_caretKeys;  // the page's widget it watches
};
