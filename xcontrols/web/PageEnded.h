#pragma once
// What stands in the place of a page whose render process ended (crashed,
// killed): a short message and a button that loads the page again. The
// program, its other windows and its editors go on; the window that showed
// the page decides what loading again means (CWebBrowser2, the content
// editor's HTML field).
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QWebEnginePage;

class PageEndedPanel : public QWidget {
    Q_OBJECT
public:
    explicit PageEndedPanel(QWidget* parent = nullptr);
    void SetText(const QString& text);
    QString Text() const;
    QPushButton* LoadAgainButton() const { return m_loadAgain; }

    // The default message in the language of the module that shows it.
    static QString DefaultText();
    // The message of an editor field that keeps the value it read last.
    static QString FieldText();
    // Calls ended when page's process ends other than normally.
    static void WatchProcess(QWebEnginePage* page, QObject* context, std::function<void()> ended);

signals:
    void loadAgain();

private:
    QLabel* m_text;
    QPushButton* m_loadAgain;
};
