/*
 * Runs a plain-text editor by bus commands, either as a bare view with its own handle or as a
 * frame that adds Save and Publish around an unregistered view. The frame offers an incoming
 * command to its view as a text command first and handles the rest itself. Outgoing reports pass
 * through Report, which needs the owner set by SetParentHObject; until then saving and publishing
 * fail. The document's modified flag links the steps: SetText and a successful save clear it,
 * while publishing and closing consult it.
 */
#include "TextEdit/TextEditWindows.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XTranslation.h"
#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QVBoxLayout>

// ------------------------------------------------------------------ view

CTextEditView::CTextEditView(QWidget* parent, bool registered) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);
    // Unregistered, the view keeps handle 0, which the destructor takes as nothing to give back.
    if (registered) m_handle = Bus::RegisterWindow(this, this);
}

CTextEditView::~CTextEditView()
{
    if (m_handle) Bus::UnregisterWindow(m_handle);
}

int CTextEditView::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    int result = 0;
    if (TextCommand(*in, out, result)) return result;
    // The embedder's handle: the view reports nothing, so there is nothing to keep.
    if (in->Is(u"SetParentHObject")) return 1;
    if (in->Is(u"SkipEscape")) {
        m_skipEscape = in->value != 0;
        return 1;
    }
    return 0;
}

// toPlainText separates lines with \n whatever was set, so the remembered style is put back on the
// way out. Before the first SetText that style is Lf.
QString CTextEditView::Text() const { return Bus::WithLineEnds(toPlainText(), m_lineEnds); }

bool CTextEditView::TextCommand(const DataStruct& in, void* out, int& result)
{
    // Preset for the commands below. An unknown command leaves the 1 behind too, so callers read
    // result only when the return is true.
    result = 1;
    if (in.Is(u"SetText")) {
        // A fresh text is the unmodified state; undoing past it is not offered.
        const QString text = Bus::PayloadText(in);
        m_lineEnds = Bus::LineEndsOf(text);
        setPlainText(text);
        document()->setModified(false);
        return true;
    }
    if (in.Is(u"GetText")) {
        Bus::SetPayloadText(in, Text());
        return true;
    }
    if (in.Is(u"IsModified")) {
        Bus::ReplyValue(in, out, document()->isModified() ? 1 : 0);
        return true;
    }
    if (in.Is(u"SetModified")) {
        document()->setModified(in.value != 0);
        return true;
    }
    return false;
}

void CTextEditView::keyPressEvent(QKeyEvent* e)
{
    // An embedding window that closes on Esc asks the view to leave the key
    // to it; otherwise Esc stays in the view and does nothing.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (m_skipEscape)
            e->ignore();
        else
            e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

// ------------------------------------------------------------------ frame

CTextEditFrame::CTextEditFrame(QWidget* parent) : QWidget(parent)
{
    // An accepted close also destroys the frame, and the destructor then gives up the handle.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_view = new CTextEditView(this, false);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    // The texts come from the module's language file, through "System".
    const XTranslation texts = XThisModule();
    m_save = new QAction(texts.Translate(QStringLiteral("save")), this);
    m_save->setShortcut(QKeySequence::Save);
    // The key works only while the focus is in this frame or its children, so several frames in
    // one window do not compete for it.
    m_save->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_save, &QAction::triggered, this, [this] { Save(); });
    // Offered only once the owner allows it: a template edited on its own has
    // no document to publish.
    m_publish = new QAction(texts.Translate(QStringLiteral("publish")), this);
    m_publish->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_publish->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_publish->setVisible(false);
    m_publish->setEnabled(false);
    connect(m_publish, &QAction::triggered, this, [this] { Publish(); });
    // The shortcut context is judged by the widgets that hold the action: on the toolbar alone,
    // the keys would not work while the focus is in the text.
    addAction(m_save);
    addAction(m_publish);
    bar->addAction(m_save);
    bar->addAction(m_publish);

    setFocusProxy(m_view);
    resize(640, 480);
    // Comes last because OnBusCommand uses the view and the publish action without a null check.
    m_handle = Bus::RegisterWindow(this, this);
}

CTextEditFrame::~CTextEditFrame()
{
    if (m_handle) Bus::UnregisterWindow(m_handle);
}

int CTextEditFrame::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    int result = 0;
    if (m_view->TextCommand(*in, out, result)) return result;
    if (in->Is(u"SetParentHObject")) {
        m_owner = in->handle;
        return 1;
    }
    if (in->Is(u"AllowPublishing")) {
        m_publish->setVisible(in->value != 0);
        m_publish->setEnabled(in->value != 0);
        return 1;
    }
    if (in->Is(u"SkipEscape")) return m_view->OnBusCommand(m_handle, in, out);
    return 0;
}

int CTextEditFrame::Report(const char16_t* command, QString* text)
{
    if (!m_owner) return 0;
    DataStruct d = MakeCommand(command);
    d.handle = m_handle;
    d.payload = text;
    // One struct is both request and reply, so the owner's answer is read from d.value. No owner
    // or a failed send gives 0, which callers treat like a refusal.
    if (Bus::Send(m_owner, &d, &d) != 1) return 0;
    return d.value;
}

bool CTextEditFrame::Save()
{
    QString text = m_view->Text();
    // A refused save leaves the modified flag set, so the next close asks again.
    if (Report(u"TextEditSaveTemplate", &text) != 1) return false;
    m_view->document()->setModified(false);
    return true;
}

bool CTextEditFrame::Publish()
{
    // Guards direct calls as well as the action, with the flag AllowPublishing switches.
    if (!m_publish->isEnabled()) return false;
    // What is published is what the server holds: an edited text is saved first.
    if (m_view->document()->isModified() && !Save()) return false;
    return Report(u"TextEditPublishDocument", nullptr) == 1;
}

QWidget* CTextEditFrame::Closable()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return this;
}

void CTextEditFrame::closeEvent(QCloseEvent* e)
{
    // Without an owner there is nobody to save to, so the question is skipped. Answering No falls
    // through and drops the edits.
    if (!m_exitReported && m_owner && m_view->document()->isModified()) {
        const int answer =
            ModalSeam::MessageBox(this, XThisModule().Translate(QStringLiteral("template_changed_save")),
                                  windowTitle().trimmed().isEmpty() ? QStringLiteral("QUOR") : windowTitle().trimmed(),
                                  MB_YESNOCANCEL | MB_ICONQUESTION);
        // A save the server refused keeps the window, and the text with it.
        if (answer == IDCANCEL || (answer == IDYES && !Save())) {
            e->ignore();
            return;
        }
    }
    if (!m_exitReported) {
        // Set before the report, so a close arriving while the owner handles it neither asks nor
        // reports again.
        m_exitReported = true;
        Report(u"TextEditExit", nullptr);
    }
    e->accept();
}
