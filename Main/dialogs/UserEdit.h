#pragma once
// One record filled in through a content template: the editor's view of the
// module "Vellamor" inside a resizable dialog. The record is a server
// document (an existing one is read with its template and locked, a new one
// is created under a folder and needs a login and a password), or a text the
// caller hands in and gets back edited. Whatever lock the dialog took is
// released exactly once, however the dialog goes.
#include "bus/Catcher.h"
#include "bus/DocumentKey.h"
#include "xcontrols/EmbeddedView.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include "Main/model/RecordValues.h"
#include "Main/server/EditLock.h"
#include "xml/XmlElement.h"
#include <QString>

class CUserEdit : public XDialog {
    Q_OBJECT
public:
    static constexpr int kPlaceholderId = 1103;
    // The dialog is the template's height plus this, the template's height
    // taken between kMinTemplateHeight and kMaxTemplateHeight.
    static constexpr int kChromeHeight = 190, kMinTemplateHeight = 100, kMaxTemplateHeight = 700;
    // Distances of the buttons from the bottom right and of the editor from the top.
    static constexpr int kButtonMargin = 15, kEditorTop = 12, kEditorBottomGap = 40;

    explicit CUserEdit(QWidget* frame, EmbeddedViewBus bus = EmbeddedThisModule());
    ~CUserEdit() override;
    static XDialogTemplate Description();

    // Set by the creator before the run.
    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;  // the connection window; the editor reports to it
    DocumentKey documentKey;    // id 0: no document yet; after a creation the new one
    DocumentKey folderKey;      // whose template is shown when no document is read; a new one's parent
    QString recordText;         // not empty: the record edited instead of a document; the edited record after OK
    QString caption;            // not empty: the window's title
    int typeId = 0;             // not 0: the type whose 48 x 48 picture the editor shows
    QString title;              // not empty: the editor's title

    // What the dialog keeps for itself.
    BusHandle viewHandle = 0;
    int blockId = 0;  // the lock id the template read answered
    // Whether the editor holds a template the user can fill in: without it
    // only Cancel is offered.
    bool EditorReady() const { return m_ready; }
    // Whether a lock is still to be released.
    bool HoldsLock() const { return m_lockHeld; }
    const EmbeddedView& Editor() const { return m_view; }

    // The values, stored (a write, a creation, or the caller's text); false
    // keeps the dialog open. The lock is released only on the way out.
    bool Save();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ReadTemplate(XmlElement& contentTemplate);
    void FeedEditor(const XmlElement& contentTemplate);
    int SendView(const char16_t* command, int value = 0, void* payload = nullptr);
    bool SaveNewRecord(const XmlElement& values);
    bool WriteValues(int documentId, int noCheck, const XmlElement& values);
    // The server's copy (taken: its form) in place of what was typed.
    void Reload(const QString& taken);
    void ReleaseLock();
    void PlaceControls();

    EmbeddedView m_view;
    XButton m_ok, m_cancel;
    bool m_ready = false;
    bool m_lockHeld = false;
    bool m_created = false;  // the document was created here: it is written without the server's check
    // The lock the read took, across the session's logins, and the record as
    // that read showed it: every save's check compares with it.
    Main::LockWatch m_lockWatch;
    Main::FormSnapshot m_serverCopy;
};
