#include "Main/dialogs/UserEdit.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/dialogs/LockedSave.h"
#include "Main/server/ServerScripts.h"
#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <algorithm>

namespace {
const QString kModule = QStringLiteral("Vellamor");
const QString kLogin = QStringLiteral("_name");
const QString kPassword = QStringLiteral("password");
}  // namespace

XDialogTemplate CUserEdit::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("210"), QStringLiteral("users_edit"), 474, 252, XT::kCentered | WS_THICKFRAME);
    d.controls = XT::OkCancel(358, 417, 231, 50, 18);
    d.controls << XT::LText(QStringLiteral("Static"), kPlaceholderId, 7, 7, 460, 218);
    return d;
}

CUserEdit::CUserEdit(QWidget* frame, EmbeddedViewBus bus) : XDialog(Description(), frame), m_view(bus) {}

CUserEdit::~CUserEdit()
{
    // An owner that drops the dialog without closing it still frees the record.
    ReleaseLock();
    m_view.Destroy();
}

void CUserEdit::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, IDCANCEL, m_cancel);
}

int CUserEdit::SendView(const char16_t* command, int value, void* payload)
{
    DataStruct d = MakeCommand(command);
    d.value = value;
    d.payload = payload;
    return m_view.Send(d, &d) ? d.value : 0;
}

bool CUserEdit::OnInitDialog()
{
    XDialog::OnInitDialog();
    m_ready = false;
    // Until an editor holds a template only Cancel is offered: OK would
    // store empty values over the record.
    if (QWidget* ok = GetDlgItem(IDOK)) ok->setEnabled(false);

    QWidget* placeholder = GetDlgItem(kPlaceholderId);
    const QRect place = placeholder ? placeholder->geometry() : QRect(15, 15, 600, 400);
    if (!m_view.Create(kModule, u"GetRuntimeClassView", this, place, nullptr)) {
        ModalSeam::MessageBox(this, Translate(QStringLiteral("vellamor_module_error")), windowTitle(),
                              MB_OK | MB_ICONERROR);
        return true;
    }
    if (placeholder) placeholder->hide();
    viewHandle = m_view.Handle();
    // Ctrl+1 and Ctrl+2 switch the editor's language wherever the focus is
    // inside the dialog.
    qApp->installEventFilter(this);

    XmlElement contentTemplate;
    if (!ReadTemplate(contentTemplate)) return true;
    FeedEditor(contentTemplate);
    m_ready = true;
    if (QWidget* ok = GetDlgItem(IDOK)) ok->setEnabled(true);
    return true;
}

bool CUserEdit::ReadTemplate(XmlElement& contentTemplate)
{
    Main::DialogRequest request;
    request.session = sessionHandle;
    request.errorKey = QStringLiteral("user_edit_template_error");
    const bool ownDocument = documentKey.id != 0 && recordText.isEmpty();
    if (ownDocument) {
        // The document's template with its values; the server locks the document.
        request.command = QStringLiteral("ReadContentTemplateExt");
        request.value = documentKey.id;
    } else {
        request.command = QStringLiteral("ReadContentTemplateParsed");
        request.value = folderKey.id;
        request.text = QStringLiteral("<root></root>");
    }
    request.success = Main::SuccessOne;
    m_lockWatch.logins = Main::SessionLogins(sessionHandle);
    const Main::DialogReply reply = request.Run(this);
    if (!reply.ok) return false;
    blockId = reply.value2;
    m_lockHeld = ownDocument;
    contentTemplate.Parse(reply.text);
    m_serverCopy = Main::FormSnapshot(contentTemplate);
    if (ownDocument) Main::ReadPlace(sessionHandle, documentKey.id, m_serverCopy);
    return true;
}

void CUserEdit::FeedEditor(const XmlElement& contentTemplate)
{
    QString host;
    DataStruct ask = MakeCommand(u"GetHost");
    ask.payload = &host;
    if (sessionHandle) Bus::Send(sessionHandle, &ask, &ask);
    SendView(u"SetHost", 0, &host);

    DataStruct key = MakeCommand(u"SetDocumentId");
    key.key = documentKey;
    m_view.Send(key);

    // The editor reports to the connection window, which answers its uploads,
    // scripts and questions.
    DataStruct load = MakeCommand(u"LoadContentTemplate");
    load.handle = frameHandle;
    load.payload = const_cast<XmlElement*>(&contentTemplate);
    m_view.Send(load);

    SendView(u"SetEditMode", 0);
    if (!caption.isEmpty()) setWindowTitle(caption);
    if (!title.isEmpty()) SendView(u"SetTitle", 0, &title);
    if (typeId != 0) {
        QString size = QStringLiteral("image48x48");
        QPixmap picture;
        DataStruct in = MakeCommand(u"GetDocumentTypeBitmap");
        in.value = typeId;
        in.value2 = 0xDEDEDE;
        in.payload = &size;
        DataStruct out = in;
        out.payload = &picture;
        if (frameHandle) Bus::Send(frameHandle, &in, &out);
        if (!picture.isNull()) SendView(u"SetBitmap", 0, &picture);
    }
    if (!recordText.isEmpty()) {
        XmlElement values(recordText);
        SendView(u"SetValues", 0, &values);
    }

    const int height = std::clamp(SendView(u"GetTotalHeight"), kMinTemplateHeight, kMaxTemplateHeight);
    resize(width(), height + kChromeHeight);
    PlaceControls();
}

bool CUserEdit::Save()
{
    if (!m_ready) return false;
    XmlElement values;
    values.SetName(QStringLiteral("root"));
    // A control that refuses its value (it said why) keeps the dialog open.
    if (SendView(u"GetValues", 0, &values) != 1) return false;

    if (!recordText.isEmpty()) {
        // What the user did not change stays as the caller gave it.
        recordText = Main::MergeRecordValues(XmlElement(recordText), values).ToString();
        return true;
    }
    if (documentKey.id != 0) {
        // A cleared password field is no new password: the stored one stays.
        if (const XmlElement* password = values.Find(kPassword); password && Main::IsEmptyPasswordValue(password->text))
            values.RemoveChildren(kPassword);
        // The form gives only what the user changed: nothing, nothing to write.
        if (values.ChildCount() == 0) return true;
        return WriteValues(documentKey.id, m_created ? 1 : 0, values);
    }
    return SaveNewRecord(values);
}

bool CUserEdit::SaveNewRecord(const XmlElement& values)
{
    const XmlElement* login = values.Find(kLogin);
    if (!login || login->text.isEmpty()) {
        ModalSeam::MessageBox(this, Translate(QStringLiteral("user_edit_fill_login")), windowTitle(), MB_OK);
        return false;
    }
    const XmlElement* password = values.Find(kPassword);
    if (!password || Main::IsEmptyPasswordValue(password->text)) {
        ModalSeam::MessageBox(this, Translate(QStringLiteral("user_edit_fill_password")), windowTitle(), MB_OK);
        return false;
    }

    XmlElement record;
    record.SetName(QStringLiteral("root"));
    record.AddInt(QStringLiteral("_parent_id"), folderKey.id);
    record.AddInt(QStringLiteral("_type"), 1);
    record.Add(kLogin, login->text);
    Main::DialogRequest create(sessionHandle, QStringLiteral("CreateDocument"),
                               QStringLiteral("user_edit_create_error"), Main::SuccessOne);
    create.text = record.ToString();
    const Main::DialogReply created = create.Run(this);
    if (!created.ok) return false;

    // From here on the document exists: another OK writes it again, and
    // every way out releases it.
    documentKey.Clear();
    documentKey.id = created.value2;
    m_created = true;
    m_lockHeld = true;
    return WriteValues(documentKey.id, 1, values);
}

bool CUserEdit::WriteValues(int documentId, int noCheck, const XmlElement& values)
{
    // A record created here holds no lock of a read.
    if (m_created) {
        Main::DialogRequest write(sessionHandle, QStringLiteral("WriteDocument"),
                                  QStringLiteral("error_document_save"));
        write.value = documentId;
        write.value2 = 0;  // the lock stays until the dialog goes
        write.context = noCheck;
        write.text = values.ToString();
        return write.Run(this).ok;
    }

    const QString written = values.ToString();
    QString reply;
    Main::LockedSaveSteps steps;
    steps.parent = this;
    steps.errorKey = QStringLiteral("error_document_save");
    steps.conflictKey = QStringLiteral("user_changed_meanwhile");
    steps.write = [&](int logins) {
        reply = written;
        // The lock stays until the dialog goes.
        const int status =
            Main::SessionRequestUnderLogin(sessionHandle, logins, u"WriteDocument", documentId, 0, reply, noCheck)
                .value;
        return Main::SuccessOneOrData(status) ? 1 : status;
    };
    steps.noteTyped = [&values](Main::FieldDifferences& fields) { Main::NoteTyped(fields, values); };
    steps.reload = [this](const Main::LockedWrite& taken) { Reload(taken.taken); };
    const Main::LockedSave done =
        Main::SaveUnderLock(Main::HeldDocument(sessionHandle, documentId, m_serverCopy), blockId, m_lockWatch, steps);
    if (!done.Written()) {
        // Nothing was written: what the user typed stays in the dialog (or
        // the server's copy took its place, on the user's word).
        if (!done.told && !done.reloaded) Main::ShowErrorBox(this, QStringLiteral("error_document_save"), reply);
        return false;
    }
    // Written over another version: the server's copy as the check read it
    // is the known one now, with the typed fields.
    if (done.overwrote && Main::IsWholeReply(done.check.copy)) m_serverCopy.Placed(XmlElement(done.check.copy));
    m_serverCopy.Wrote(values);
    return true;
}

void CUserEdit::Reload(const QString& taken)
{
    // A form cut short is no copy to show: the user's stays.
    if (!Main::IsWholeReply(taken)) return;
    const XmlElement form(taken);
    m_serverCopy = Main::FormSnapshot(form);
    Main::ReadPlace(sessionHandle, documentKey.id, m_serverCopy);
    // Fed once OK's press has been answered: the key that pressed it may
    // have come from one of the fields the new form replaces.
    QMetaObject::invokeMethod(
        this, [this, form] { FeedEditor(form); }, Qt::QueuedConnection);
}

void CUserEdit::ReleaseLock()
{
    if (!m_lockHeld) return;
    m_lockHeld = false;
    // A new take after a new login that found the record changed or locked
    // by another left nothing to give back.
    if (m_lockWatch.released) return;
    QString reply;
    DataStruct d = MakeCommand(u"UnblockTransaction");
    d.value = documentKey.id;
    d.value2 = blockId;
    d.payload = &reply;
    if (sessionHandle) Bus::Send(sessionHandle, &d, &d);
}

void CUserEdit::OnOK()
{
    // Enter reaches OK even while its button is disabled.
    if (!m_ready || !Save()) return;
    ReleaseLock();
    EndDialog(IDOK);
}

void CUserEdit::OnCancel()
{
    ReleaseLock();
    XDialog::OnCancel();
}

void CUserEdit::PlaceControls()
{
    const int w = width(), h = height();
    QWidget* ok = GetDlgItem(IDOK);
    QWidget* cancel = GetDlgItem(IDCANCEL);
    if (cancel) cancel->move(w - kButtonMargin - cancel->width(), h - kButtonMargin - cancel->height());
    if (ok && cancel) ok->move(cancel->x() - kButtonMargin - ok->width(), h - kButtonMargin - ok->height());
    if (QWidget* frame = m_view.Frame())
        frame->setGeometry(0, kEditorTop, w, std::max(0, h - (ok ? ok->height() : 0) - kEditorBottomGap));
}

void CUserEdit::resizeEvent(QResizeEvent* event)
{
    XDialog::resizeEvent(event);
    if (IsInitialized()) PlaceControls();
}

bool CUserEdit::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return XDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_view.IsCreated() || (widget != this && !isAncestorOf(widget)))
        return XDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int language = key->key() == Qt::Key_1 ? 1 : key->key() == Qt::Key_2 ? 2 : 0;
    if (!language || !(key->modifiers() & Qt::ControlModifier)) return XDialog::eventFilter(watched, event);
    // Claimed before any shortcut, and never delivered to the editor.
    key->accept();
    if (type == QEvent::KeyPress) SendView(u"SetLanguage", language);
    return true;
}
