#pragma once
// The HTML view field of a content template: a page made by the server (the
// field's evaluated data script) shown with its scripts running, which itself
// gives and takes the field's value. The page offers up to four global
// functions: "GetValue" (with "check" when the editor only asks whether the
// value changed), "GetXmlValue", "SetValue" and "CanExit"; what it calls on
// window.external (or "quor") goes to the editor's owner under the editor
// view's own handle.
//
// The first value the field gets is its page; every later one goes to the
// page's "SetValue". Pages load asynchronously: a function called while the
// page is still loading waits for the load (bounded), so the record's value,
// given right after the page, reaches it. A page function that does not
// answer within the bound counts as answering nothing. While a page waits
// for the answer to one of its own calls (quor.Action("Save"), say), no page
// can be called: the value is then the one last read or given, and the page
// is not asked whether the editor may close.
//
// A page whose process ended (crashed, killed) shows a message in its place
// saying that the current value could not be read; until it is loaded again
// the field's value is the one it read last (never an empty one), and no page
// function is called. Loaded again, the page is written anew and given that
// value.
//
// A full-screen field ("fullscreen" 1 in its extra properties) has no label
// and fills the editor's surface, except in design mode.
#include "Vellamor/controls/TControl.h"
#include "Vellamor/html/HtmlDesigner.h"
#include "xcontrols/XWin.h"
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class CEditorHTML;
class CJStatic;

// The HTML view field's property dialog: data is the page script.
class CPropertiesHTMLCtrl : public CControlProperties {
public:
    int fullScreen = 0;
};

class CTHtmlCtrl : public CTControl, public HtmlDesignerOwner, public XCommandTarget {
    Q_OBJECT
public:
    static constexpr int kMargin = 4;
    // What the browser posts after a load; swallowed here.
    static constexpr int kPageReady = 200;

    CTHtmlCtrl();
    ~CTHtmlCtrl() override;

    void SetFonts(const QFont* normal, const QFont* bold) override;
    void SetCaption(QString text) override;
    // The page's value (see GetPageValue).
    void GetValue(QString& out) override;
    // The first text is the page (1: written); later ones go to the page's
    // "SetValue" and become the reference value (0).
    int SetValue(const QString& value) override;
    // The text as a new page.
    int SetValueQuiet(const QString& value) override;
    // The page's "CanExit": nothing or anything but false or a text lets the
    // editor close; a text is shown to the user and keeps it open.
    int CanClose(int closing) override;
    // The page's value asked with "check" differs from the reference value.
    int IsModified() override;
    // 0: the last value becomes the reference value.
    void SetModified(int flag) override;
    void SnapHeight(int&, int&) override {}
    int HeightForLines(int) override { return lineHeight + 2 * kMargin + 200; }
    int LinesForHeight(int) override { return 1; }
    void SetBackColor(COLORREF colour) override;
    void Undo() override;
    void Redo() override;
    void Copy();
    // The page's "GetXmlValue"; a text that is not empty becomes the last value.
    void GetXmlValue(QString& out) override;

    // Calls the page's global function with text arguments (waiting for a
    // load under way first): its result, invalid when there is no page, no
    // such function, it threw, returned undefined or null, or did not answer
    // within callWaitMs.
    QVariant CallPageFunction(const QString& name, const QStringList& args = {});
    // "GetValue" (with "check"), else "GetXmlValue", else the reference
    // value; "<P></P>" and "<P>&nbsp;</P>" read as empty. Becomes the last value.
    QString GetPageValue(bool check);
    // The page written for text: quotes restored, "<P></P>" for nothing, and,
    // unless it starts with "<!", the document around it with its base on host.
    static QString PageText(const QString& text, const QString& host);
    // A host as the connection names it, as a base address: a bare host is http.
    static QString BaseAddress(const QString& host);
    // A function's result as text: strings as they are, numbers in their
    // shortest form; nothing for everything else.
    static QString ResultText(const QVariant& result);

    CEditorHTML* Browser() const { return m_browser; }
    CJStatic* Label() const { return m_label; }
    CHTMLDesigner& Designer() { return m_designer; }
    bool FullScreen() const { return m_fullScreen != 0; }
    bool PageWritten() const { return m_pageWritten != 0; }
    // True while some page of the editor waits for an answer of the program
    // (a page calling quor): the pages cannot be called until it has it.
    static bool PageBusy();
    // True while the page's process has ended and it was not loaded again.
    bool PageEnded() const;
    // True while a page written is still loading.
    bool Loading() const { return m_awaitingLoad || m_openLoads > 0 || m_pageQueued; }

    // How long a page function may take (and a load, before a call).
    int callWaitMs = 5000;
    QString host;
    QString referenceValue;
    QString lastValue;

    // The designer's notices and the page's load reports end here.
    void OnDesignerCommand(quintptr element, quint32 notice) override;
    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    ControlType Kind() const override { return CT_HTMLCTRL; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool WaitForLoad();
    void WritePage(const QString& text);
    void ShowPage();
    void DeliverPendingValue();

    CJStatic* m_label = nullptr;
    CHTMLDesigner m_designer;
    CEditorHTML* m_browser = nullptr;
    const QFont* m_normal = nullptr;
    const QFont* m_bold = nullptr;
    int m_pageWritten = 0;
    int m_windows = 0;
    int m_fullScreen = 0;
    COLORREF m_backColour = kBackColour;
    bool m_awaitingLoad = false;
    int m_openLoads = 0;
    bool m_pageQueued = false;  // m_pageText waits for the load before it
    // A value the page was still too busy loading to take: handed over once
    // its load is through (a new page drops it).
    std::optional<QString> m_pendingValue;
    QString m_pageText;      // the page written last, for loading it again
    QString m_lastXmlValue;  // what "GetXmlValue" gave last
};
