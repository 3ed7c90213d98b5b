#pragma once
// The browser window a module puts where a page is shown: a plain widget
// whose whole client area is the browser control (WebControl). Keys go to the
// control as Qt delivers them; nothing has to be passed on by hand.
#include <QUrl>
#include <QWidget>

class QWebEngineView;
class QWebEnginePage;

class CWebBrowser2 : public QWidget {
    Q_OBJECT
public:
    explicit CWebBrowser2(QWidget* parent = nullptr);

    QWebEngineView* WebControl() const { return m_control; }
    QWebEnginePage* Page() const;
    virtual void Navigate(const QUrl& url);

protected:
    // Puts page into the control; page should be a child of WebControl().
    void SetPage(QWebEnginePage* page);

private:
    QWebEngineView* m_control;
};
