#pragma once
// The HTML field's paragraph formats and style classes (the toolbar's lists
// 8449 and 8450): the format box (paragraph, headings) and the style box
// (the style sheet's classes), both following the selection, and the
// classes read from the sheet's text once after each page with a style
// sheet path is written (the page may not read a sheet of the server's
// origin itself).
#include "Vellamor/controls/THTMLMenu.h"
#include "Vellamor/html/EditFormats.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class HtmlFieldPage;
class QComboBox;

class HtmlFieldFormats {
public:
    struct StyleClass {
        QString selector;
        QString description;  // the rule's "description"; empty without one
    };

    explicit HtmlFieldFormats(HtmlFieldPage& field);
    ~HtmlFieldFormats();

    // The toolbar's two lists, once the field made them.
    void SetBoxes(QComboBox* format, QComboBox* style);
    // A page was written: its sheet's classes are read once it is ready
    // (without a sheet there are none).
    void NewPage(bool withSheet);
    // The page is ready: the classes read when due, the caret watched, the
    // boxes brought up to date.
    void OnPageReady();

    // The element under the selection (nullopt: no page or no selection).
    std::optional<EditFormats::Current> GetCurrentElement();
    // The boxes follow the element under the selection.
    void UpdateFormatBox();
    void UpdateStyleBox();
    // The user's choice in the format box, in the style box.
    void OnFormatChange();
    void OnStyleChange();
    // A selector of the sheet ("" for none) on the selection and element
    // (0: the selection's); false when nothing changed.
    bool ApplyStyleClass(const QString& selector, int element = 0);
    // Reads the style sheet's rules through the owner ("HttpRequest", the own
    // server only); true when it gave any. Without a sheet or an answer the
    // list stays empty.
    bool CollectStyleClasses();
    // The boxes are brought up to date once the present event is done.
    void ScheduleBoxUpdate();

    std::vector<StyleClass> styleClasses;
    // The classes the context menu's style submenu offers from: the page's
    // style sheet, in order.
    QList<HtmlFieldMenu::StyleClass> menuStyleClasses;

private:
    // Caret moves by mouse and keys update the boxes too.
    void WatchCaret();
    // The boxes for the element under the selection.
    void ShowFormat(const std::optional<EditFormats::Current>& current);
    void ShowStyle(const std::optional<EditFormats::Current>& current);

    HtmlFieldPage& m_field;
    QComboBox* m_formatBox = nullptr;
    QComboBox* m_styleBox = nullptr;
    // The context of the boxes' timers: none fires once the formats are gone.
    QObject m_timers;
    bool m_sheetToRead = false;  // a page with a style sheet path was written
    bool m_styleBusy = false;    // the sheet is being read
    bool m_boxUpdateQueued = false;
    quint64 m_boxQuestion = 0;  // the latest question for the boxes
    std::unique_ptr<QObject> m_caretWatcher;
    QPointer<QWidget> m_caretKeys;  // the page's widget it watches
};
