#pragma once
// The editor's edit field: a QLineEdit for one line, a QPlainTextEdit with
// ES_MULTILINE. Words of the visible lines that the outside module
// "Spellcheck" refuses are underlined with a red zigzag, each distinct word
// (case-sensitive) asked once per edit with the bus command "Check". A
// password field is never checked. Keys go to the parent's eventFilter
// first (true consumes them); Ctrl+A selects everything; Enter is swallowed
// while acceptEnter is 0. The field's own change notification does not reach
// the window it sits in (owners ask the edit whether it was modified).
// Right-clicking a refused word puts the checker's suggestions (choosing one
// replaces the word) and "Add to dictionary" above the platform edit's own
// context menu, when the checker offers them ("Suggest", "AddWord").
#include "bus/DataStruct.h"
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

class QFontMetrics;
class QMenu;
class QRect;
class QLineEdit;
class QPainter;
class QPlainTextEdit;

namespace JEditWords {
// The words of one line as (start, length): runs of letters and digits and of
// ' _ @ \ : and U+2F2F; the line ends at a NUL, CR or LF.
std::vector<std::pair<int, int>> Split(QStringView line);
bool IsWordChar(char32_t c);
// One red zigzag: `strokes` strokes (s, y)-(s + 2, y + 2)-(s + 4, y), s = left,
// left + 3, ...; the last one without its rising half unless `tail`.
struct Zigzag {
    int left = 0;
    int y = 0;
    int strokes = 0;
    bool tail = false;
};
// The zigzag under a word at x, `width` wide, y its top, inside the text
// area's columns and above bottom; none when nothing of it fits.
void AddZigzag(std::vector<Zigzag>& zigzags, int x, int width, int y, const QRect& text, int bottom);
// Paints the zigzags in pure red.
void PaintZigzags(QPainter& p, const std::vector<Zigzag>& zigzags);
}  // namespace JEditWords

class CJEdit : public QWidget {
    Q_OBJECT
public:
    // Looks up "Spellcheck" once: a checker registered later is not seen.
    // Made with its parent, the field never passes through being a window.
    explicit CJEdit(QWidget* parent = nullptr);
    ~CJEdit() override;
    // Makes the field a child of parent at rect with the edit style bits
    // (ES_MULTILINE, ES_PASSWORD, ES_READONLY, WS_VISIBLE) and id.
    void Create(std::uint32_t style, const QRect& rect, QWidget* parent, int id);

    // The inner edit (one of the two is set after Create; asking for a
    // deferred one makes it).
    QLineEdit* LineEdit() const { return m_line; }
    QPlainTextEdit* TextEdit() const;
    QWidget* Editor() const;
    // The inner edit if it is made already (never makes it).
    QWidget* MadeEditor() const;
    // 1 before Create: a multi-line field makes its inner edit only when it
    // is first shown or asked for, keeping its text and modified state until
    // then (a field on a tab not yet shown costs little). Its place in the
    // focus chain is the one it would have had.
    int deferEditor = 0;
    // Installs filter on the inner edit, now or when it is made (after the
    // field's own, so it sees the events first).
    void FilterEditor(QObject* filter);
    QString GetWindowText() const;
    void SetWindowText(const QString& text);
    // Whether the text was changed since the last SetModify(false).
    bool GetModify() const;
    void SetModify(bool modified);

    BusHandle SpellChecker() const { return m_checker; }
    const std::set<QString>& KnownWords() const { return m_known; }
    const std::set<QString>& UnknownWords() const { return m_unknown; }

    // 1 after construction; 0 swallows Enter.
    int acceptEnter = 1;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Ids of the spelling items in the context menu (MenuSeam): the
    // suggestions from kSuggestionItem on, then "Add to dictionary".
    static constexpr int kSuggestionItem = 0x7A00;
    static constexpr int kAddWordItem = 0x7AFF;

protected:
    // The inner edit fills the field; a one-line edit taller than its
    // natural height keeps that height, centred.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class JLineEditor;
    friend class JTextEditor;
    // Checks each word of one line and adds the zigzag under each refused one
    // to `zigzags`. topLeftOf(i): where the line's character i starts, in the
    // painter's coordinates; text: the area the underline stays inside.
    void UnderlineLine(std::vector<JEditWords::Zigzag>& zigzags, QStringView line, const QFontMetrics& fm,
                       const std::function<QPoint(int)>& topLeftOf, const QRect& text, int bottom);
    // True when the word is refused (asking "Spellcheck" the first time).
    bool IsRefused(const QString& word);
    // Shows the editor's context menu for the point `at` (global), with the
    // spelling items for the word around `position` of `line`, which starts
    // at `lineStart` of the text; acts on the spelling item chosen.
    void ContextMenu(QMenu* menu, const QString& line, int lineStart, int position, const QPoint& at);
    void PlaceEditor();
    // Makes the deferred multi-line edit with what was kept for it.
    void MakeTextEditor();
    void ReplaceText(int from, int length, const QString& text);
    void AddToDictionary(const QString& word);

    std::set<QString> m_known;
    std::set<QString> m_unknown;
    BusHandle m_checker = 0;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_text = nullptr;
    // A deferred edit: its style, and its text and modified state so far.
    std::uint32_t m_style = 0;
    bool m_deferred = false;
    QString m_keptText;
    bool m_keptModified = false;
    std::vector<QPointer<QObject>> m_filters;
};
