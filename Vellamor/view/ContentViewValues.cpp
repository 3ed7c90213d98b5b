// The editor's values, uploads, saving, publishing and closing: everything
// the view asks of its owner when a document or a template is to be kept.
#include "Vellamor/controls/TControl.h"
#include "Vellamor/controls/TemplateNumbers.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/view/ContentView.h"
#include "Vellamor/view/ContentDesign.h"
#include "Vellamor/view/EditorBus.h"
#include "Vellamor/widgets/JCommand.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "bus/CommRecords.h"
#include "bus/KeyRecords.h"
#include "xcontrols/ModalSeam.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QXmlStreamReader>

namespace {
const QString kDefaultMask = QStringLiteral("/files/<#_id#>/%file");
const QString kFileAddress = QStringLiteral("\"file:///");

bool WellFormed(const QString& xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) reader.readNext();
    return !reader.hasError();
}

DataStruct Report(const char16_t* command, BusHandle own)
{
    DataStruct d = MakeCommand(command);
    d.handle = own;
    return d;
}
}  // namespace

// ---------------------------------------------------------------- values

int CContentView::ServerVersion()
{
    DataStruct d = MakeCommand(u"GetServerVersion");
    d.handle = 0;
    DataStruct reply = Bus::FreshReply();
    Bus::Send(ownerHandle, &d, &reply);
    return reply.value;
}

int CContentView::GetValues(XmlElement* values, int upload)
{
    if (!values) return 0;
    if (documentKey.IsEmpty()) *values = defaultValues;
    const int version = ServerVersion();
    // An owner that loads another template while answering a report takes
    // the controls away: the collection ends there.
    const int generation = m_generation;
    for (size_t i = 0; i < controls.size() && generation == m_generation; ++i) {
        CTControl* c = controls[i];
        if (!c->created || !(c->access & 2)) continue;
        if (!c->CanClose(0) || generation != m_generation) return 0;
        if (!c->IsModified() || c->type == CT_BUTTON) continue;
        QString text;
        c->GetValue(text);
        // A field that could not read its value holds one no one can see
        // now: writing the one it had before would lose the user's edits.
        if (!c->ValueRead()) {
            ModalSeam::MessageBox(this,
                                  Vellamor::GetTranslation(QStringLiteral("field_not_answering")).arg(c->description),
                                  Vellamor::GetTranslation(QStringLiteral("save")), MB_OK | MB_ICONWARNING);
            return 0;
        }

        if (c->type == CT_FILEBOX) {
            const QString mask = c->data.isEmpty() ? kDefaultMask : c->data;
            const QByteArray* bytes = c->FileBytes();
            bool held = bytes && !bytes->isEmpty();
            // Only a file the user chose here: a name that came with the
            // document or the template is a name, not a file to read.
            if (!held && userFiles.Find(LocalFiles::StripScheme(text)) && c->SetFile(text)) {
                bytes = c->FileBytes();
                held = bytes && !bytes->isEmpty();
            }
            if (upload) {
                QString name = text;
                const Upload done = held ? SendUpload(*bytes, name, mask, 0) : UploadUserFile(name, mask, 0);
                // The document must not name a file the server does not
                // hold: a refused upload fails the whole collection.
                if (done == Upload::Refused || generation != m_generation) return 0;
                if (done == Upload::Uploaded) {
                    text = name;
                    c->SetDefaultValue(text, 0);
                }
            }
            values->Set(c->code, text);
            continue;
        }
        if (c->type == CT_HTMLCTRL) {
            QString xml;
            if (version >= 105)
                c->GetXmlValue(xml);
            else
                xml = text;
            if (xml.isEmpty()) {
                values->Set(c->code, text);
                continue;
            }
            // A page whose value is no XML would lose the user's changes
            // silently: the collection fails and the control stays modified.
            if (!WellFormed(xml)) {
                ModalSeam::MessageBox(this, QStringLiteral("Not a valid XML"), QString(), MB_OK);
                return 0;
            }
            values->Merge(XmlElement(xml));
            continue;
        }
        if (c->type == CT_HTML) {
            const QString mask =
                c->extra.ChildText("filemask").isEmpty() ? kDefaultMask : c->extra.ChildText("filemask");
            qsizetype quote = text.indexOf(kFileAddress);
            while (quote >= 0) {
                const qsizetype start = quote + 1;
                const qsizetype end = text.indexOf(u'"', start);
                if (end < 0) break;
                if (upload) {
                    QString name = text.mid(start, end - start);
                    const Upload done = UploadUserFile(name, mask, 1);
                    if (done == Upload::Refused || generation != m_generation) return 0;
                    if (done == Upload::Uploaded) text.replace(start, end - start, name);
                }
                quote = text.indexOf(kFileAddress, quote + 2);
            }
        }
        values->Set(c->code, text);
        if (c->type == CT_LISTBOX || c->type == CT_COMBOBOX) {
            QString value, shown;
            c->GetSelection(value, shown);
            values->Set(c->code + QStringLiteral(":text"), shown);
        }
    }
    return generation == m_generation ? 1 : 0;
}

int CContentView::SetValues(const XmlElement* values)
{
    if (!values) return 1;
    const XmlElement* defaults = values->Find(QStringLiteral("defaultValues"));
    for (size_t i = 0; i < controls.size(); ++i) {
        CTControl* c = controls[i];
        if (!c->created || c->type == CT_BUTTON) continue;
        const XmlElement* own = values->Find(c->code);
        const XmlElement* byDefault = defaults ? defaults->Find(c->code) : nullptr;
        c->SetValue(byDefault ? byDefault->text : own ? own->text : QString());
    }
    return 1;
}

// ---------------------------------------------------------------- uploads

void CContentView::NoteUserFile(const QString& path) { userFiles.Allow(LocalFiles::StripScheme(path)); }

CContentView::Upload CContentView::UploadUserFile(QString& name, const QString& mask, int kind)
{
    name = LocalFiles::StripScheme(name);
    std::optional<QByteArray> bytes = userFiles.Read(name);
    if (!bytes) {
        name.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        bytes = userFiles.Read(name);
    }
    if (!bytes) {
        name.replace(QStringLiteral("%20"), QStringLiteral(" "));
        name.replace(QStringLiteral("%5E"), QStringLiteral("^"));
        name.replace(QStringLiteral("%25"), QStringLiteral("%"));
        bytes = userFiles.Read(name);
    }
    if (!bytes) return Upload::NoFile;
    return SendUpload(*bytes, name, mask, kind);
}

int CContentView::UploadLocalFile(QString& name, const QString& mask, int kind)
{
    return UploadUserFile(name, mask, kind) == Upload::Uploaded ? 1 : 0;
}

int CContentView::UploadFile(const QByteArray& bytes, QString& name, const QString& mask, int kind)
{
    return SendUpload(bytes, name, mask, kind) == Upload::Uploaded ? 1 : 0;
}

CContentView::Upload CContentView::SendUpload(const QByteArray& bytes, QString& name, const QString& mask, int kind)
{
    if (documentKey.IsEmpty()) {
        XmlElement known;
        GetValues(&known, 0);
        DataStruct create = Report(u"VellamorCreateDocument", ownHandle);
        create.payload = &known;
        DataStruct reply = Bus::FreshReply();
        Bus::Send(ownerHandle, &create, &reply);
        // Without a document there is nothing to store the file under.
        if (reply.key.IsEmpty()) {
            ModalSeam::MessageBox(this, Vellamor::GetTranslation(QStringLiteral("error_upload_file")), QString(),
                                  MB_OK);
            return Upload::Refused;
        }
        documentKey = reply.key;
    }
    QString reply;
    UploadFileParams params{int(bytes.size()), bytes.constData(), &name, &mask, &reply};
    DataStruct d = Report(u"VellamorUploadFile", ownHandle);
    d.key = documentKey;
    d.value2 = kind;
    d.payload = &params;
    DataStruct answer = Bus::FreshReply();
    Bus::Send(ownerHandle, &d, &answer);
    if (answer.value == 1) return Upload::Uploaded;
    ModalSeam::MessageBox(
        this, Vellamor::GetTranslation(QStringLiteral("error_upload_file")) + QStringLiteral("\r\n") + reply, QString(),
        MB_OK);
    return Upload::Refused;
}

int CContentView::AttachFile(const QString& fileName)
{
    NoteUserFile(fileName);
    std::vector<CTControl*> boxes;
    for (CTControl* c : controls)
        if (c->type == CT_FILEBOX && TemplateNumbers::ReadInt(c->extra.ChildText("can_paste")) != 0) boxes.push_back(c);
    if (boxes.empty())
        for (CTControl* c : controls)
            if (c->type == CT_FILEBOX) {
                boxes.push_back(c);
                break;
            }
    int taken = 0;
    for (CTControl* c : boxes)
        if (c->SetFile(fileName)) taken = 1;
    return taken;
}

// ---------------------------------------------------------------- saving and closing

void CContentView::Save()
{
    if (!ownerHandle) return;
    saveAttempted = 1;
    if (designMode) {
        XmlElement tmpl;
        BuildTemplate(tmpl);
        DataStruct d = Report(u"VellamorSaveTemplate", ownHandle);
        d.payload = &tmpl;
        DataStruct reply = Bus::FreshReply();
        Bus::Send(ownerHandle, &d, &reply);
        saveAttempted = 0;
        if (reply.value == 1) {
            saveResult = 0;
            templateModified = 0;
        } else
            saveResult = 1;
        return;
    }
    XmlElement values;
    values.SetName(QStringLiteral("root"));
    const bool wasNew = documentKey.IsEmpty();
    if (!GetValues(&values, 1)) {
        saveResult = 1;
        return;
    }
    if (values.ChildCount() == 0) {
        saveResult = 0;
        return;
    }
    if (wasNew && !documentKey.IsEmpty()) {
        // Creating the document for the upload stored the defaults already.
        for (int i = values.ChildCount() - 1; i >= 0; --i) {
            const XmlElement& v = values.children[i];
            const XmlElement* def = defaultValues.Find(v.name);
            if (def && def->text == v.text) values.RemoveChildAt(i);
        }
    }
    DataStruct d = Report(u"VellamorSaveDocument", ownHandle);
    d.payload = &values;
    DataStruct reply = Bus::FreshReply();
    Bus::Send(ownerHandle, &d, &reply);
    if (reply.value == 1) {
        saveResult = 0;
        templateModified = 0;
        for (CTControl* c : controls)
            if (c->created) c->SetModified(0);
    } else {
        saveResult = 1;
        templateModified = 1;
    }
    if (documentKey.IsEmpty()) documentKey = reply.key;
}

void CContentView::Exit(int force)
{
    if (!ownerHandle) return;
    if (!force) {
        bool unsaved = designMode && templateModified;
        for (CTControl* c : controls) {
            if (unsaved) break;
            if (!c->created || !(c->access & 2)) continue;
            if (c->IsModified() || !c->CanClose(1)) unsaved = true;
        }
        saveResult = unsaved ? 1 : 0;
        if (unsaved) {
            // Bring the editor to the front before asking about it.
            for (QWidget* w = parentWidget(); w; w = w->parentWidget())
                if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
                    if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
            const int answer = ModalSeam::MessageBox(this, Vellamor::GetTranslation(QStringLiteral("save_confirm")),
                                                     Vellamor::GetTranslation(QStringLiteral("exit")),
                                                     MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL) {
                if (frame) frame->mayClose = 0;
                return;
            }
            if (answer == IDYES) {
                // Saved and closed here and now, not from the event loop:
                // whoever asked the editor to close (the program's exit, its
                // connection window) learns at once whether it went, and
                // goes on to the next window or stops, asking nothing twice.
                ExitAfterSave();
                return;
            }
        }
    }
    if (saveResult == 0) saveAttempted = 0;
    DataStruct d = Report(u"VellamorExit", ownHandle);
    d.value = saveAttempted;
    DataStruct reply = Bus::FreshReply();
    Bus::Send(ownerHandle, &d, &reply);
    if (reply.value == 1 && frame) {
        frame->mayClose = 1;
        frame->PostClose();
    }
}

int CContentView::AskPublish(int now)
{
    DataStruct d = Report(u"VellamorPublishDocument", ownHandle);
    d.value = now;
    DataStruct reply = Bus::FreshReply();
    Bus::Send(ownerHandle, &d, &reply);
    return reply.value;
}

void CContentView::PublishDocument(int closeAfter)
{
    if (!ownerHandle) return;
    Save();
    if (saveResult != 0) return;
    if (AskPublish(closeAfter ? 0 : 1) == 1 && closeAfter) Exit(1);
}

void CContentView::ExitAfterSave()
{
    Save();
    if (saveResult == 0) Exit(1);
}

// ---------------------------------------------------------------- commands and keys

bool CContentView::OnCommand(int id, int code, QWidget*)
{
    if (id == kTabStripId) {
        if (code == TCN_SELCHANGE) OnTabChange();
        if (code == NM_RCLICK) m_menus.ShowTabMenu();
        return true;
    }
    if (m_design->OnCommand(id, code)) return true;
    if (code != BN_CLICKED) return false;
    switch (id) {
    case kSave: Save(); return true;
    case kClose: Exit(0); return true;
    case kSaveAndClose: ExitAfterSave(); return true;
    case kSavePublishAndClose: PublishDocument(1); return true;
    default: return false;
    }
}

int CContentView::TranslateKey(QKeyEvent* key)
{
    // A key the focused field has a use for is the field's, before the
    // owner's keys and the view's own: Tab moves between a date field's
    // parts before it walks the fields.
    if (JWidgets::FocusTakesKey(QApplication::focusWidget(), this, *key)) return 0;
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    // The owner sees every key first and runs its global shortcuts.
    KeyMessage message;
    message.key = key->key();
    message.modifiers = unsigned(key->modifiers().toInt());
    message.nativeKey = key->nativeVirtualKey();
    DataStruct d = MakeCommand(u"TranslateAccelerators");
    d.handle = 0;
    d.payload = &message;
    const int owner = ownerHandle ? Bus::Send(ownerHandle, &d, nullptr) : 0;
    // The language keys are the view's whatever the owner did with them.
    if (ctrl && key->key() == Qt::Key_1) {
        SetLanguage(1);
        return 1;
    }
    if (ctrl && key->key() == Qt::Key_2) {
        SetLanguage(2);
        return 1;
    }
    // Any other key the owner took is gone.
    if (owner) return 1;
    // Tab walks the current tab's fields in reading order while a document
    // is filled in; Ctrl+Tab is left to whoever switches windows.
    if (!designMode && !ctrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        if (key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier))
            m_editing.FocusPreviousControl();
        else
            m_editing.FocusNextControl();
        return 1;
    }
    if (ctrl && key->key() == Qt::Key_P) {
        PublishDocument(0);
        return 1;
    }
    // Ctrl+S saves and the editor stays, as the "save" button does. By the
    // key's position where the platform tells it (xcb: 39 is the S key), so
    // that another keyboard layout saves as well.
    const quint32 scan = key->nativeScanCode();
    const bool isS = scan ? scan == 39 : key->key() == Qt::Key_S;
    if (ctrl && isS && !(key->modifiers() & (Qt::AltModifier | Qt::ShiftModifier))) {
        if (Button(kSave) && Button(kSave)->isVisibleTo(this)) Save();
        return 1;
    }
    return 0;
}
