#pragma once
// The editor's edit field: a QLineEdit for one line, a QPlainTextEdit with
// ES_MULTILINE. Words of the visible lines that the outside module
// "Spellcheck" refuses are underlined with a red zigzag, each distinct word
// (case-sensitive) asked once per edit with the bus command "Check". A
// password field is never checked. Keys go first to the owner's keysFirst
// (for a CJEdit, its parent's eventFilter; true consumes them); Ctrl+A selects everything; Enter is swallowed
// while acceptEnter is 0. The field's own change notification does not reach
// the window it sits in (owners ask the edit whether it was modified).
// Right-clicking a refused word puts the checker's suggestions (choosing one
// replaces the word) and "Add to dictionary" above the platform edit's own
// context menu, when the checker offers them ("Suggest", "AddWord").
#include "bus/DataStruct.h"
#include "bus/LineEnds.h"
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

// The spell-checked edit itself, made inside a host widget: the inner
// QLineEdit or QPlainTextEdit, its spelling underline and context menu, its
// keys, its text and modified state. CJEdit holds one in a widget of its own;
// a text field of the editor holds one directly, so the inner edit is a child
// of the field.
class JEditCore : public QObject {
public:
    // Looks up "Spellcheck" once: a checker registered later is not seen.
    // host: the inner edit's parent.
    explicit JEditCore(QWidget* host);
    ~JEditCore() override;
    JEditCore(const JEditCore&) = delete;
    JEditCore& operator=(const JEditCore&) = delete;

    // Makes the inner edit for the edit style bits (ES_MULTILINE,
    // ES_PASSWORD, ES_READONLY); with defer, a multi-line one is made only
    // when asked for (see MakeTextEditor), keeping its text and modified
    // state until then.
    void Create(std::uint32_t style, bool defer);
    // The inner edit's area in the host: a one-line edit taller than its
    // natural height keeps that height, centred.
    void Place(const QRect& area);
    QRect Area() const { return m_area; }

    QLineEdit* LineEdit() const { return m_line; }
    // The multi-line edit (asking for a deferred one makes it).
    QPlainTextEdit* TextEdit() const;
    QWidget* Editor() const;
    // The inner edit if it is made already (never makes it).
    QWidget* MadeEditor() const;
    // Whether a multi-line edit waits to be made.
    bool Deferred() const { return m_deferred; }
    // Makes a deferred multi-line edit now; it goes in the focus chain right
    // after focusAfter, and is shown unless the host is hidden.
    void MakeTextEditor();
    // Installs filter on the inner edit, now or when it is made (after the
    // edit's own, so it sees the events first).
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
    // Asked first about each key the inner edit is given (true consumes it).
    std::function<bool(QEvent*)> keysFirst;
    // Told of the inner edit when it is made (a deferred one once it has its
    // place in the focus chain), before it has its text and geometry.
    std::function<void(QWidget*)> made;
    // The widget a deferred edit follows in the focus chain (the host unless set).
    QWidget* focusAfter = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Ids of the spelling items in the context menu (MenuSeam): the
    // suggestions from kSuggestionItem on, then "Add to dictionary".
    static constexpr int kSuggestionItem = 0x7A00;
    static constexpr int kAddWordItem = 0x7AFF;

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
    void ReplaceText(int from, int length, const QString& text);
    void AddToDictionary(const QString& word);

    QWidget* m_host;
    QRect m_area;
    std::set<QString> m_known;
    std::set<QString> m_unknown;
    BusHandle m_checker = 0;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_text = nullptr;
    // A deferred edit: its style, and its text and modified state so far.
    std::uint32_t m_style = 0;
    bool m_deferred = false;
    QString m_keptText;
    Bus::LineEnds m_lineEnds = Bus::LineEnds::Lf;  // how the text set last ended its lines
    bool m_keptModified = false;
    std::vector<QPointer<QObject>> m_filters;
};

class CJEdit : public QWidget {
    Q_OBJECT
    // First, so that acceptEnter can name its part of it.
    JEditCore m_core;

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
    QLineEdit* LineEdit() const { return m_core.LineEdit(); }
    QPlainTextEdit* TextEdit() const { return m_core.TextEdit(); }
    QWidget* Editor() const { return m_core.Editor(); }
    // The inner edit if it is made already (never makes it).
    QWidget* MadeEditor() const { return m_core.MadeEditor(); }
    // 1 before Create: a multi-line field makes its inner edit only when it
    // is first shown or asked for, keeping its text and modified state until
    // then (a field on a tab not yet shown costs little). Its place in the
    // focus chain is the one it would have had.
    int deferEditor = 0;
    // Installs filter on the inner edit, now or when it is made (after the
    // field's own, so it sees the events first).
    void FilterEditor(QObject* filter) { m_core.FilterEditor(filter); }
    QString GetWindowText() const { return m_core.GetWindowText(); }
    void SetWindowText(const QString& text) { m_core.SetWindowText(text); }
    // Whether the text was changed since the last SetModify(false).
    bool GetModify() const { return m_core.GetModify(); }
    void SetModify(bool modified) { m_core.SetModify(modified); }

    BusHandle SpellChecker() const { return m_core.SpellChecker(); }
    const std::set<QString>& KnownWords() const { return m_core.KnownWords(); }
    const std::set<QString>& UnknownWords() const { return m_core.UnknownWords(); }

    // 1 after construction; 0 swallows Enter.
    int& acceptEnter;

    static constexpr int kSuggestionItem = JEditCore::kSuggestionItem;
    static constexpr int kAddWordItem = JEditCore::kAddWordItem;

protected:
    // The inner edit fills the field; a one-line edit taller than its
    // natural height keeps that height, centred.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
