#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/JCommand.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "bus/SpellRecords.h"
#include "xcontrols/MenuSeam.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/WinStyles.h"
#include "xcontrols/XTranslation.h"
#include "xcontrols/XWin.h"
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>
#include <utility>

namespace JEditWords {
bool IsWordChar(char32_t c)
{
    return QChar::isLetterOrNumber(c) || c == U'\'' || c == U'_' || c == U'@' || c == U'\\' || c == U':' ||
           c == U'\u2F2F';
}

std::vector<std::pair<int, int>> Split(QStringView line)
{
    std::vector<std::pair<int, int>> words;
    int start = -1;
    int i = 0;
    const int n = int(line.size());
    for (; i < n; ++i) {
        const QChar ch = line[i];
        if (ch == u'\0' || ch == u'\r' || ch == u'\n') break;
        char32_t c = ch.unicode();
        int units = 1;
        if (ch.isHighSurrogate() && i + 1 < n && line[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(ch, line[i + 1]);
            units = 2;
        }
        if (IsWordChar(c)) {
            if (start < 0) start = i;
        } else if (start >= 0) {
            words.emplace_back(start, i - start);
            start = -1;
        }
        i += units - 1;
    }
    if (start >= 0) words.emplace_back(start, i - start);
    return words;
}
}  // namespace JEditWords

// The one-line edit: paints the underlines over its own painting.
class JLineEditor : public QLineEdit {
public:
    JLineEditor(JEditCore* owner, QWidget* parent) : QLineEdit(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        if (echoMode() != QLineEdit::Normal) return;  // a password is never sent anywhere
        if (m_owner->SpellChecker() == 0) return;     // nothing is ever refused
        QStyleOptionFrame opt;
        initStyleOption(&opt);
        const QRect area =
            style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
        // The line's own layout is private: character places follow from the
        // cursor's (its rectangle starts 5 pixels before the cursor line),
        // measured on from the last word so a long line costs one pass.
        const QString shown = text();
        const QFontMetrics fm(font());
        const QRect cursor = cursorRect();
        int lastIndex = 0;
        int lastX = cursor.x() + 5 - fm.horizontalAdvance(shown.left(cursorPosition()));
        std::vector<JEditWords::Zigzag> zigzags;
        m_owner->UnderlineLine(
            zigzags, shown, fm,
            [&](int i) {
                if (i < lastIndex)
                    lastX -= fm.horizontalAdvance(shown.mid(i, lastIndex - i));
                else
                    lastX += fm.horizontalAdvance(shown.mid(lastIndex, i - lastIndex));
                lastIndex = i;
                return QPoint(lastX, cursor.top());
            },
            area, height());
        QPainter p(this);
        JEditWords::PaintZigzags(p, zigzags);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        std::unique_ptr<QMenu> menu(createStandardContextMenu());
        if (echoMode() != QLineEdit::Normal) {  // no word of a password is ever sent anywhere
            MenuSeam::Track(menu.get(), event->globalPos());
            return;
        }
        const int position =
            event->reason() == QContextMenuEvent::Mouse ? cursorPositionAt(event->pos()) : cursorPosition();
        m_owner->ContextMenu(menu.get(), text(), 0, position, event->globalPos());
    }

private:
    JEditCore* m_owner;
};

// The multi-line edit: checks the lines from the first visible one down to the
// first one below the viewport.
class JTextEditor : public QPlainTextEdit {
public:
    JTextEditor(JEditCore* owner, QWidget* parent) : QPlainTextEdit(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPlainTextEdit::paintEvent(event);
        // Without a checker no word is refused: the visible lines need no walk.
        if (m_owner->SpellChecker() == 0) return;
        QWidget* vp = viewport();
        const int margin = int(document()->documentMargin());
        const QRect area(margin, 0, std::max(0, vp->width() - 2 * margin), vp->height());
        const QPointF offset = contentOffset();
        const int bottom = vp->height();
        const QFontMetrics fm(font());
        std::vector<JEditWords::Zigzag> zigzags;
        bool first = true;
        for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
            const QRectF geometry = blockBoundingGeometry(block).translated(offset);
            if (!first && geometry.top() > bottom) break;
            first = false;
            if (!block.isVisible() || !block.layout()) continue;
            // Only the block's lines inside the viewport, widened to whole words.
            const QTextLayout* layout = block.layout();
            int from = -1, to = -1;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const qreal top = geometry.top() + line.y();
                if (top + line.height() < 0) continue;
                if (top > bottom) break;
                if (from < 0) from = line.textStart();
                to = line.textStart() + line.textLength();
            }
            if (from < 0) continue;
            const QString text = block.text();
            to = std::min(to, int(text.size()));
            while (from > 0 && JEditWords::IsWordChar(text[from - 1].unicode())) --from;
            while (to < text.size() && JEditWords::IsWordChar(text[to].unicode())) ++to;
            m_owner->UnderlineLine(
                zigzags, QStringView(text).mid(from, to - from), fm,
                [&](int i) {
                    // Straight from the block's layout: a cursor per word costs far more.
                    const QTextLine line = layout->lineForTextPosition(from + i);
                    if (!line.isValid()) return QPoint(0, bottom);
                    return QPoint(int(geometry.left() + line.cursorToX(from + i)), int(geometry.top() + line.y()));
                },
                area, bottom);
        }
        QPainter p(vp);
        JEditWords::PaintZigzags(p, zigzags);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        std::unique_ptr<QMenu> menu(createStandardContextMenu());
        const QTextCursor at =
            event->reason() == QContextMenuEvent::Mouse ? cursorForPosition(event->pos()) : textCursor();
        const QTextBlock block = at.block();
        m_owner->ContextMenu(menu.get(), block.text(), block.position(), at.positionInBlock(), event->globalPos());
    }

private:
    JEditCore* m_owner;
};

namespace {
// The edits alive (GUI thread only): a word the user adds to the dictionary
// is asked again in each of them.
std::set<JEditCore*>& LiveEdits()
{
    static std::set<JEditCore*> edits;
    return edits;
}
}  // namespace

JEditCore::JEditCore(QWidget* host) : m_host(host), m_checker(Bus::Find(QStringLiteral("Spellcheck")))
{
    LiveEdits().insert(this);
}

JEditCore::~JEditCore() { LiveEdits().erase(this); }

void JEditCore::Create(std::uint32_t style, bool defer)
{
    m_style = style;
    if ((style & ES_MULTILINE) && defer) {
        m_deferred = true;
        return;
    }
    QWidget* editor = nullptr;
    if (style & ES_MULTILINE) {
        m_text = new JTextEditor(this, m_host);
        m_text->setReadOnly(style & ES_READONLY);
        editor = m_text;
    } else {
        m_line = new JLineEditor(this, m_host);
        m_line->setReadOnly(style & ES_READONLY);
        if (style & ES_PASSWORD) m_line->setEchoMode(QLineEdit::Password);
        editor = m_line;
    }
    if (made) made(editor);
    editor->installEventFilter(this);
    PlaceEditor();
}

void JEditCore::MakeTextEditor()
{
    m_deferred = false;
    // Made now, the edit comes last in the focus chain: it goes right after
    // focusAfter, where it came when made with its field. Qt's setTabOrder
    // looks back from both widgets to the nearest one that takes the focus;
    // the widgets just before them take it for the call, so it never walks
    // the window.
    QWidget* after = focusAfter ? focusAfter : m_host;
    QWidget* last = m_host->window()->previousInFocusChain();
    m_text = new JTextEditor(this, m_host);
    m_text->setReadOnly(m_style & ES_READONLY);
    std::vector<std::pair<QWidget*, Qt::FocusPolicy>> policies;
    for (QWidget* w : {after->previousInFocusChain(), last, after})
        if (w && !w->focusProxy() && !(w->focusPolicy() & Qt::TabFocus)) {
            policies.emplace_back(w, w->focusPolicy());
            w->setFocusPolicy(Qt::TabFocus);
        }
    QWidget::setTabOrder(after, m_text);
    for (const auto& [w, policy] : policies) w->setFocusPolicy(policy);
    // Told after its place in the chain is set: a focus proxy set on a
    // widget before would move the chain's walk.
    if (made) made(m_text);
    m_text->installEventFilter(this);
    for (const QPointer<QObject>& filter : m_filters)
        if (filter) m_text->installEventFilter(filter);
    m_filters.clear();
    if (!m_keptText.isEmpty()) m_text->setPlainText(std::exchange(m_keptText, QString()));
    m_text->document()->setModified(m_keptModified);
    PlaceEditor();
    // Shown with the host, as an edit made with it is. Made while a window
    // around is still hidden, it shows with that window and asks nothing of
    // the layout on the way.
    if (!m_host->isHidden()) m_text->show();
}

QWidget* JEditCore::MadeEditor() const
{
    if (m_text) return m_text;
    return m_line;
}

QPlainTextEdit* JEditCore::TextEdit() const
{
    if (m_deferred) const_cast<JEditCore*>(this)->MakeTextEditor();
    return m_text;
}

void JEditCore::FilterEditor(QObject* filter)
{
    if (QWidget* editor = MadeEditor())
        editor->installEventFilter(filter);
    else if (m_deferred)
        m_filters.push_back(filter);
}

void JEditCore::Place(const QRect& area)
{
    m_area = area;
    PlaceEditor();
}

void JEditCore::PlaceEditor()
{
    if (m_text) {
        m_text->setGeometry(m_area);
    } else if (m_line) {
        const int natural = m_line->sizeHint().height();
        const int h = m_area.height();
        if (h > natural)
            m_line->setGeometry(m_area.x(), m_area.y() + (h - natural) / 2, m_area.width(), natural);
        else
            m_line->setGeometry(m_area);
    }
}

QWidget* JEditCore::Editor() const
{
    if (QPlainTextEdit* text = TextEdit()) return text;
    return m_line;
}

QString JEditCore::GetWindowText() const
{
    if (m_deferred) {
        // The text as the edit would give it back (its line breaks and
        // spaces as a text document keeps them), without making the edit.
        QTextDocument document;
        document.setPlainText(m_keptText);
        return Bus::WithLineEnds(document.toPlainText(), m_lineEnds);
    }
    // The lines ended as the text that was set ended them.
    if (m_text) return Bus::WithLineEnds(m_text->toPlainText(), m_lineEnds);
    return m_line ? m_line->text() : QString();
}

void JEditCore::SetWindowText(const QString& text)
{
    m_lineEnds = Bus::LineEndsOf(text);
    if (m_deferred) {
        // As setPlainText does: the new text is the unmodified one.
        m_keptText = text;
        m_keptModified = false;
    } else if (m_text) {
        m_text->setPlainText(text);
    } else if (m_line) {
        m_line->setText(text);
    }
}

bool JEditCore::GetModify() const
{
    if (m_deferred) return m_keptModified;
    if (m_text) return m_text->document()->isModified();
    return m_line && m_line->isModified();
}

void JEditCore::SetModify(bool modified)
{
    if (m_deferred)
        m_keptModified = modified;
    else if (m_text)
        m_text->document()->setModified(modified);
    else if (m_line)
        m_line->setModified(modified);
}

bool JEditCore::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != MadeEditor() || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (keysFirst && keysFirst(event)) return true;
    if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
        if (m_text) {
            m_text->selectAll();
            m_text->ensureCursorVisible();
        } else if (m_line) {
            m_line->selectAll();
        }
        return false;  // and on to the edit's own handling
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && acceptEnter == 0) return true;
    return false;
}

CJEdit::CJEdit(QWidget* parent) : QWidget(parent), m_core(this), acceptEnter(m_core.acceptEnter)
{
    XWin::SetClassName(this, QStringLiteral("Edit"));
    // Keys go to the parent's filter first, as the holder's own.
    m_core.keysFirst = [this](QEvent* event) { return JWidgets::ParentFirst(this, this, event); };
    m_core.made = [this](QWidget* editor) { setFocusProxy(editor); };
}

CJEdit::~CJEdit() = default;

void CJEdit::Create(std::uint32_t style, const QRect& rect, QWidget* parent, int id)
{
    if (parentWidget() != parent) setParent(parent);
    XWin::SetStyle(this, style);
    XWin::SetId(this, id);
    // No layout: a layout would post a request per field and place the edit
    // only once events run, after its text was first laid out at the
    // default size. The edit takes the field's rectangle at once instead.
    setGeometry(rect);
    m_core.Place(this->rect());
    m_core.Create(style, deferEditor != 0);
    setVisible((style & WS_VISIBLE) != 0);
}

void CJEdit::resizeEvent(QResizeEvent*) { m_core.Place(rect()); }

void CJEdit::showEvent(QShowEvent*)
{
    if (m_core.Deferred()) m_core.MakeTextEditor();
}

bool JEditCore::IsRefused(const QString& word)
{
    if (m_checker == 0 || m_known.count(word)) return false;
    if (m_unknown.count(word)) return true;
    DataStruct ask = MakeCommand(u"Check");
    ask.handle = Bus::OwnHandle();
    QString asked = word;  // the checker may write into it
    ask.payload = &asked;
    DataStruct answer = Bus::FreshReply();
    Bus::Send(m_checker, &ask, &answer);
    if (answer.value == 1) {
        m_known.insert(word);
        return false;
    }
    m_unknown.insert(word);
    return true;
}

void JEditCore::ContextMenu(QMenu* menu, const QString& line, int lineStart, int position, const QPoint& at)
{
    // The word around the position: the one it lies in or just after.
    QString word;
    int wordStart = 0;
    for (const auto& [start, length] : JEditWords::Split(line)) {
        if (position >= start && position <= start + length) {
            word = line.mid(start, length);
            wordStart = start;
            break;
        }
    }
    SpellSuggestions offer;
    bool offered = false;
    if (!word.isEmpty() && IsRefused(word)) {
        offer.word = word;
        DataStruct ask = MakeCommand(u"Suggest");
        ask.handle = Bus::OwnHandle();
        ask.payload = &offer;
        DataStruct answer = Bus::FreshReply();
        // A checker that does not answer offers nothing: the menu stays the edit's own.
        offered = Bus::Send(m_checker, &ask, &answer) == 1;
        if (offer.start < 0 || offer.length < 0 || offer.start > word.size() - offer.length) {
            offer.start = 0;
            offer.length = int(word.size());
        }
    }
    if (offered) {
        const XTranslation texts = XThisModule();
        const bool editable = !(m_text ? m_text->isReadOnly() : m_line->isReadOnly());
        QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().constFirst();
        auto add = [&](int id, const QString& text, bool enabled) {
            auto* action = new QAction(text, menu);
            action->setData(id);
            action->setEnabled(enabled);
            menu->insertAction(first, action);
        };
        int shown = 0;
        for (const QString& s : std::as_const(offer.suggestions)) {
            if (shown == 10) break;
            if (s.isEmpty() || s.size() > 256 || s.contains(u'\n') || s.contains(u'\r') || s.contains(QChar(0)))
                continue;
            add(kSuggestionItem + shown, QString(s).replace(u'&', QStringLiteral("&&")), editable);
            offer.suggestions[shown++] = s;
        }
        offer.suggestions.resize(shown);
        if (shown == 0) add(0, texts.Translate(QStringLiteral("spell_no_suggestions")), false);
        add(kAddWordItem, texts.Translate(QStringLiteral("spell_add_to_dictionary")), true);
        if (first) menu->insertSeparator(first);
    }
    const int chosen = MenuSeam::Track(menu, at);
    if (!offered) return;
    if (chosen >= kSuggestionItem && chosen < kSuggestionItem + offer.suggestions.size())
        ReplaceText(lineStart + wordStart + offer.start, offer.length, offer.suggestions[chosen - kSuggestionItem]);
    else if (chosen == kAddWordItem)
        AddToDictionary(word);
}

void JEditCore::ReplaceText(int from, int length, const QString& text)
{
    if (m_text) {
        QTextCursor c(m_text->document());
        c.setPosition(from);
        c.setPosition(from + length, QTextCursor::KeepAnchor);
        c.insertText(text);
        m_text->setTextCursor(c);
    } else if (m_line) {
        m_line->setSelection(from, length);
        m_line->insert(text);
    }
}

void JEditCore::AddToDictionary(const QString& word)
{
    SpellAddition addition;
    addition.word = word;
    DataStruct ask = MakeCommand(u"AddWord");
    ask.handle = Bus::OwnHandle();
    ask.payload = &addition;
    DataStruct answer = Bus::FreshReply();
    if (Bus::Send(m_checker, &ask, &answer) == 1 && answer.value == 1) {
        // The checker knows it now: every edit asks again about the words it refused.
        for (JEditCore* edit : LiveEdits()) {
            edit->m_unknown.clear();
            if (edit->m_text) edit->m_text->viewport()->update();
            if (edit->m_line) edit->m_line->update();
        }
        return;
    }
    const XTranslation texts = XThisModule();
    QString text = texts.Translate(QStringLiteral("spell_add_failed"));
    if (!addition.error.isEmpty()) text += QStringLiteral("\n\n") + addition.error;
    ModalSeam::MessageBox(m_host, text, QStringLiteral("QUOR"), MB_OK | MB_ICONWARNING);
}

void JEditCore::UnderlineLine(std::vector<JEditWords::Zigzag>& zigzags, QStringView line, const QFontMetrics& fm,
                              const std::function<QPoint(int)>& topLeftOf, const QRect& text, int bottom)
{
    if (m_checker == 0) return;
    for (const auto& [start, length] : JEditWords::Split(line)) {
        const QString word = line.mid(start, length).toString();
        if (!IsRefused(word)) continue;
        const QPoint at = topLeftOf(start);
        JEditWords::AddZigzag(zigzags, at.x(), fm.horizontalAdvance(word), fm.height() + at.y() - 3, text, bottom);
    }
}

namespace JEditWords {
void AddZigzag(std::vector<Zigzag>& zigzags, int x, int width, int y, const QRect& text, int bottom)
{
    // Strokes (s, y)-(s + 2, y + 2)-(s + 4, y) for s = left, left + 3, ...: 2
    // pixels deep, clipped at the text's right edge and at the bottom.
    const int left = std::max(x, text.left());
    const int right = std::min(x + width, text.left() + text.width());
    if (y + 2 >= bottom || left + 2 > right) return;
    Zigzag z;
    z.left = left;
    z.y = y;
    z.strokes = (right - 2 - left) / 3 + 1;
    z.tail = left + 3 * (z.strokes - 1) + 4 <= right;
    zigzags.push_back(z);
}

void PaintZigzags(QPainter& p, const std::vector<Zigzag>& zigzags)
{
    if (zigzags.empty()) return;
    // Past its first stroke a zigzag repeats every 3 pixels (each stroke's
    // rising half overlaps the next one's start): a strip of that pattern
    // drawn as a picture, far cheaper than short diagonal lines.
    static const QImage strip = [] {
        QImage img(999, 3, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        const QRgb red = qRgb(255, 0, 0);
        for (int x = 0; x < img.width(); ++x) {
            if (x % 3 == 2) {
                img.setPixel(x, 2, red);
            } else {
                img.setPixel(x, 0, red);
                img.setPixel(x, 1, red);
            }
        }
        return img;
    }();
    std::vector<QPoint> ends;
    for (const Zigzag& z : zigzags) {
        // The first stroke's falling half, alone.
        ends.emplace_back(z.left, z.y);
        ends.emplace_back(z.left + 1, z.y + 1);
        ends.emplace_back(z.left + 2, z.y + 2);
        for (int from = 3; from < 3 * z.strokes; from += strip.width()) {
            const int w = std::min(strip.width(), 3 * z.strokes - from);
            p.drawImage(QPoint(z.left + from, z.y), strip, QRect(0, 0, w, 3));
        }
        // The last stroke rises again when there is room.
        if (z.tail) {
            ends.emplace_back(z.left + 3 * z.strokes, z.y + 1);
            ends.emplace_back(z.left + 3 * z.strokes + 1, z.y);
        }
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.drawPoints(ends.data(), int(ends.size()));
}
}  // namespace JEditWords
