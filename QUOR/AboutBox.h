#pragma once
// The about box: a dialog whose whole client area is a browser showing the
// program's own page "about/index.html" beside the program (no page bridge).
// When the page has loaded, its element "version" gets the client version and,
// once a connection reported it, the server build; the body's attributes
// "width" and "height" give the client area's size (the box is then centred);
// elements "ButtonOK" and "ButtonCancel" end the box with OK or Cancel. A page
// that cannot be read leaves the box at its own size with an error text.
// The browser is made, and the page read, when the box first shows: a box a
// test answers through the modal seam without showing it starts no browser.
#include "xcontrols/XDialog.h"
#include <QSize>
#include <QString>

class CWebBrowser2;

class AboutBox : public XDialog {
    Q_OBJECT
public:
    // The server build to show (0: none yet); the page comes from programFolder.
    AboutBox(int serverBuild, const QString& programFolder, QWidget* parent = nullptr);

    static constexpr int kWidth = 360;  // client area before the page tells its own
    static constexpr int kHeight = 240;
    static constexpr qint64 kMaxPageSize = 1024 * 1024;

    // "2.1760", with " server <build>" after it when the build is not 0.
    static QString VersionText(int serverBuild);
    // The size in the body's attributes, read as the page wrote them ("400",
    // " 400px": the leading number); invalid when either is missing, not a
    // positive number or absurdly large.
    static QSize PageSize(const QString& width, const QString& height);
    // The size the page's text asks for in its body tag's attributes, read
    // before the page is shown (invalid when it asks for none): the box opens
    // at that size, since a desktop that places windows itself (Wayland) does
    // not move a box that grows once it is on the screen.
    static QSize DeclaredSize(const QString& html);

    // The browser, made when the box first shows (null before).
    CWebBrowser2* Browser() const { return m_browser; }
    // The page in the interface's language: "about/<language>/index.html" when
    // the program has one, else "about/index.html". Set before the box shows.
    void SetLanguage(const QString& language) { m_language = language; }
    QString PagePath() const;
    // Whether the page has loaded and been set up (or failed and shows the error text).
    bool IsReady() const { return m_ready; }
    QString ErrorText() const { return m_error; }

signals:
    void ready();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadPage();
    void OnLoadFinished(bool ok);
    void ApplySize(const QSize& size);
    void ShowError(const QString& text);
    void MarkReady();

    int m_serverBuild;
    QString m_programFolder;
    QString m_language;
    CWebBrowser2* m_browser = nullptr;
    QString m_marker;  // the page's title carries it with a button's click
    QString m_error;
    bool m_loaded = false;
    bool m_ready = false;
};
