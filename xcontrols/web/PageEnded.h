#pragma once
// What stands in the place of a page whose render process ended (crashed,
// killed): a short message and a button that loads the page again. The
// program, its other windows and its editors go on; the window that showed
// the page decides what loading again means (CWebBrowser2, the content
// editor's HTML field).
//
// Its texts are those of the module that shows it, in the language the user
// chose: the keys "page_ended", "page_ended_field" and
// "page_ended_load_again", asked for where the panel is made (the module's
// own glue, evaluated in the caller), with the Russian texts where nobody
// translates them.
#include "xcontrols/XTranslation.h"
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QWebEnginePage;

// Where the panel's texts come from: a key's text, or the key when nobody
// translates it.
using PageTexts = std::function<QString(const QString& key)>;

// The texts of the module that evaluates this: its language file, through
// "System". A default argument, so that the caller's module answers.
static inline PageTexts ThisModulePageTexts()
{
    return [texts = XThisModule()](const QString& key) { return texts.Translate(key); };
}

class PageEndedPanel : public QWidget {
    Q_OBJECT
public:
    explicit PageEndedPanel(QWidget* parent = nullptr, const PageTexts& texts = ThisModulePageTexts());
    void SetText(const QString& text);
    QString Text() const;
    QPushButton* LoadAgainButton() const { return m_loadAgain; }

    // The default message.
    static QString DefaultText(const PageTexts& texts = ThisModulePageTexts());
    // The message of an editor field that keeps the value it read last.
    static QString FieldText(const PageTexts& texts = ThisModulePageTexts());
    // Calls ended when page's process ends other than normally.
    static void WatchProcess(QWebEnginePage* page, QObject* context, std::function<void()> ended);

signals:
    void loadAgain();

private:
    QLabel* m_text;
    QPushButton* m_loadAgain;
};
