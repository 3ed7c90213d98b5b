#pragma once
// The browser view of an edited HTML page (the HTML field's page).
//
// The page's own scripts never run: a stored page may hold <script> or on…
// attributes, and editing it must not run them. The program's code runs in
// the page's application world (EditWorld), and elements it acts on are
// handles kept there.
//
// - Page ready: after each load of a document the view takes the modified
//   snapshot, emits pageReady() and posts command kPageReady to the window
//   that takes its commands (the nearest XCommandTarget above it). Wait for
//   either before asking IsModified of a page just written.
// - Modified: the page is modified exactly when its BODY's inner HTML differs
//   from the snapshot; a page without BODY never is.
// - "app:" links: following "app:X" (the scheme in any case) runs OnAppCmd("X")
//   and the page stays where it is: "Beep" beeps, "Minimise" minimises the
//   main window, anything else shows "Unexpected Command". Commands compare
//   exactly. Only a link the user followed in the page itself (UserClicks: a
//   press and release or a tap on it, Enter on it) runs one; frames, refreshes
//   and forms to "app:" run nothing, and a command never starts while
//   another is still running (its box showing).
// As a GuardedPage the page reaches nothing but the window's server, the page
// scheme and data: URLs, and no link of an unknown scheme goes to the desktop.
#include "Vellamor/html/DesignerView.h"
#include "Vellamor/html/EditWorld.h"
#include <QUrl>
#include <memory>

class GuardedPage;

class CHtmlCtrl : public CDesignerView {
    Q_OBJECT
public:
    // The command posted to the window above after each load.
    static constexpr int kPageReady = 200;

    explicit CHtmlCtrl(QWidget* parent = nullptr);
    ~CHtmlCtrl() override;

    GuardedPage* Page() const;
    // Writes html as the page, in an origin of this view's own.
    void ShowHtml(const QString& html);
    void Navigate(const QUrl& url);
    void NavigateBlank();
    // The connection's server the page may reach (see GuardedPage::SetServer).
    void SetServer(const QString& host);

    // Runs the program's code in the page (EditWorld::Run).
    std::optional<QVariant> Run(const QString& code, int waitMs = EditWorld::kWaitMs);

    bool IsModified();
    // true: modified whatever the page holds; false: the page as it is now is
    // the unmodified one (the snapshot stays when the page has no BODY).
    void SetModified(bool modified);

    // The command of an "app:" link the user followed.
    virtual void OnAppCmd(const QString& command);

signals:
    void pageReady();

protected:
    // The information beep; a seam for tests.
    virtual void Beep();

private:
    class EditPage;
    // OnAppCmd, unless a command is still running.
    void RunAppCommand(const QString& command);
    void OnLoadFinished();
    void ReleaseStoredPage();

    EditPage* m_page;
    QUrl m_base;    // this view's own origin for the pages it writes
    QUrl m_stored;  // a long page kept for the page scheme, if any
    QString m_snapshot;
    bool m_newDocument = false;  // a document started since the last page ready
    bool m_appCommandRunning = false;
    struct Loads {
        bool alive = true;
        quint64 serial = 0;     // of the last document whose snapshot is asked for
        bool declared = false;  // SetModified was called since
    };
    std::shared_ptr<Loads> m_loads = std::make_shared<Loads>();
};
