#pragma once
// The manual's own window: where the desktop has no program for HTML pages
// (no xdg-open, no browser), the help command shows the page here instead of
// nothing. It shows the manual's pages only: a link to anything else goes to
// the desktop.
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QWebEngineView;

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    // docRoot: the folder whose files the window may show.
    CHelpWindow(const QString& docRoot, QWidget* parent = nullptr);

    // Shows url (a file under the root) in the one help window: made at the
    // first call, and made again beside a modal dialog open now, so that the
    // dialog's page can be read and scrolled while the dialog stays open.
    static bool Show(const QString& docRoot, const QUrl& url);
    static CHelpWindow* Current();

    void Open(const QUrl& url);
    QUrl Url() const;
    QWebEngineView* View() const { return m_view; }

private:
    QString m_root;
    QWebEngineView* m_view = nullptr;
};
