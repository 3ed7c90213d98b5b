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
#include "Vellamor/controls/THTMLFormats.h"
#include "Vellamor/controls/THTMLLinks.h"
#include "Vellamor/controls/THTMLMedia.h"
#include "Vellamor/controls/THTMLMenu.h"
#include "Vellamor/controls/THTMLPage.h"
#include "Vellamor/controls/THTMLTables.h"
#include "Vellamor/html/EditTable.h"
#include "Vellamor/html/EditFormats.h"
#include "Vellamor/html/HtmlDesigner.h"
#include "xcontrols/XWin.h"
#include <QVariant>
#include <functional>
#include <memory>

class CHtmlCtrl;
class PageEndedPanel;
class CJEdit;
class CJStatic;
class CMyToolbar;
class EmbeddedView;
class QComboBox;

// The field owns its parts (links, tables, formats, media), each with its
// own state; they reach the field only through HtmlFieldPage. The field hands
// its toolbar and menu commands on to them; callers reach a part through
// Links(), Tables(), Formats() and Media().
class CTHTML : public CTControl, public XCommandTarget, public HtmlDesignerOwner, private HtmlFieldPage {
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
    // The context menu's table commands (see HtmlFieldTables::RunTableCommand).
    using TableCommand = HtmlFieldTables::Command;
    using enum HtmlFieldTables::Command;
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
    bool ValueRead() const override { return m_valueRead; }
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
    // The page must answer with all of the page the field wrote last: an
    // earlier page still shown, a page still loading or no answer in time
    // gives the value read or written last, and ValueRead() says so.
    QString GetHtml();
    // Writes a whole page (nothing in design mode).
    void WritePage(const QString& page);
    // The page that SetValue writes for a value, marked with the number of
    // the page the field writes next (the style sheet path's random part is
    // fixed by the first call).
    QString BuildPage(const QString& value);
    void FocusEditor() override;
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

    // The field's parts: links, named anchors and images (toolbar 8208,
    // 8256, 8257); the page's selection and its tables (8448); paragraph
    // formats and style classes (the toolbar's lists); media blocks (8288).
    static constexpr int kEditImage = 8208;
    static constexpr int kEditLink = 8256;
    static constexpr int kEditAnchor = 8257;
    static constexpr int kEditMediaBlock = 8288;
    HtmlFieldLinks& Links() { return m_links; }
    HtmlFieldTables& Tables() { return m_tables; }
    HtmlFieldFormats& Formats() { return m_formats; }
    HtmlFieldMedia& Media() { return m_media; }
    // In-page links made "#name" again, named anchors given their look.
    void DecorateAnchors() override { m_links.DecorateAnchors(); }
    void FixAnchorLinks() override { m_links.FixAnchorLinks(); }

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
    CHtmlCtrl* Browser() const override { return m_browser; }
    // True while the page's process has ended and it was not loaded again.
    bool PageEnded() const { return m_pageEnded; }
    PageEndedPanel* EndedPanel() const { return m_endedPanel; }
    // "Load again": the value kept becomes the page again.
    void LoadPageAgain();
    CMyToolbar* Toolbar() const { return m_toolbar; }
    // The "TextEdit" view's handle (0 without one) and its frame.
    BusHandle TextViewHandle() const;
    QWidget* TextViewFrame() const;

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
    // Writes the page of a value, marked with the next page number.
    void WriteValuePage(const QString& value);
    // The BODY of the page written last, once the engine has parsed all of
    // it; nothing from any other page, nor when no answer came in time.
    std::optional<QString> ReadBody();
    // The text view's answers ("GetText", "IsModified") and commands.
    int SendToTextView(QStringView command, int value = 0, QString* text = nullptr);
    void PickColor(int operation);
    void TakeExtraProperties();

    // What the parts use of the field (HtmlFieldPage).
    bool Designing() const override { return designMode != 0; }
    bool PageWritten() const override { return m_written; }
    bool PageLoading() const override { return m_loading; }
    bool SourceShown() const override { return sourceMode != 0; }
    bool PageReady() override;
    bool Writable() const override { return (access & 2) != 0; }
    QWidget* DialogParent() override { return this; }
    QString ServerHost() const override { return host; }
    BusHandle Owner() const override { return ownerHandle; }
    CTControlHost* Editor() const override { return view; }
    QString FileMask() const override { return fileMask; }
    QString StyleSheetPath() const override { return styleSheetPath; }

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
    QString m_lastHtml;        // the value read or written last
    quint64 m_pageNumber = 0;  // of the page written last, marked in it
    bool m_valueRead = true;   // the last GetValue read the page
    QString m_unmodifiedHtml;  // the value that counts as unmodified
    bool m_loading = false;    // and the engine has not finished loading it
    // The field's parts; each reaches the field only as HtmlFieldPage.
    HtmlFieldLinks m_links{*this};
    HtmlFieldTables m_tables{*this};
    HtmlFieldFormats m_formats{*this};
    HtmlFieldMedia m_media{*this};
};
