/*
 * Keeps an ordered list of linked documents as rows of titles, with two maps tying each row number
 * to its document id; the value is the ids joined by commas. Rows come from ready "id:title" lines
 * or from a server script that looks the titles up, and both roads end in Refill. The add button
 * asks the owner for a choice, fetches its titles and appends them, while removing and dragging
 * collect the remaining or reordered rows and refill. The maps and the list widget have to change
 * together, because row numbers are the only link between them.
 */
#include "Vellamor/controls/TDocuments.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/controls/ItemLines.h"
#include "Vellamor/widgets/JListBox.h"
#include "Vellamor/widgets/JStatic.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "bus/DocumentKey.h"
#include "bus/WholeReply.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XTranslation.h"
#include <QCoreApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>

namespace DocumentScripts {
namespace {
// Only the ASCII digits count, and an empty text is refused explicitly because all_of would accept
// it.
bool AllDigits(const QString& text)
{
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
}  // namespace

QString DataScript(const QString& code)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // The code is pasted into the script text as it stands, so anything that does not match a
    // plain identifier yields an empty script instead.
    if (!name.match(code).hasMatch()) return QString();
    // One arg call fills both places: the code "docs" puts <#docs#> into the where clause and into
    // the data of the second loop.
    return QStringLiteral(
               "<foreach name=x path=\"*\" where=\"_id in '0<#%1#>'\"><set <foreach[x]._id> = "
               "<foreach[x]._name>></foreach><foreach name=d data=<#%1#>>\r\n<if "
               "<var[<foreach[d]._value>]>><foreach[d]._value>:<var[<foreach[d]._value>]>\r\n</if></"
               "foreach>")
        .arg(code);
}

QString DigitIds(const QString& ids)
{
    QStringList kept;
    // Pieces that are not pure digits are dropped and the order of the rest is kept: "12", "abc"
    // and "7" leave "12,7".
    for (const QString& piece : ItemLines::Pieces(ids))
        if (AllDigits(piece)) kept << piece;
    return kept.join(u',');
}

QString TitlesScript(const QString& ids)
{
    // The ids are filtered here too, so raw text may be passed. Both places get the same list, and
    // an empty one still leaves '0' in the where clause.
    return QStringLiteral(
               "<foreach name=x path=\"*\" where=\"_id in '0%1'\"><set <foreach[x]._id> = "
               "<foreach[x]._name>></foreach><foreach name=d data=\"%1\">\r\n<if "
               "<var[<foreach[d]._value>]>><foreach[d]._value>:<var[<foreach[d]._value>]>\r\n\r\n</if></"
               "foreach>")
        .arg(DigitIds(ids));
}

QString PickScript(const QString& ids)
{
    // The ids go in unfiltered, so the caller must pass plain numbers joined by commas, as
    // AddDocuments does. In the names the ampersand is replaced before the less-than sign; the
    // other order would escape the ampersand of a fresh entity a second time.
    return QStringLiteral("<root><foreach name=x path=\"*\" where=\"_id in '") + ids +
           QStringLiteral(
               "'\"><doc><_id><foreach[x]._id></_id><_name><foreach[x]._name.replace(\"&\", "
               "\"&amp;\").replace(\"<\", \"&lt;\")></_name></doc></foreach></root>");
}
}  // namespace DocumentScripts

namespace {
QString TrimIds(const QString& text)
{
    const auto strip = [](QChar c) { return c == u'\t' || c == u'\r' || c == u'\n' || c == u' '; };
    // A text of nothing but blanks ends with from equal to to and gives an empty string.
    qsizetype from = 0, to = text.size();
    while (from < to && strip(text[from])) ++from;
    while (to > from && strip(text[to - 1])) --to;
    return text.mid(from, to - from);
}
}  // namespace

CTDocuments::CTDocuments(BusHandle owner) : ownerHandle(owner) {}

CTDocuments::~CTDocuments() = default;

int CTDocuments::Create(const XmlElement* record, int i, QWidget* parentWindow)
{
    // The items are fetched for the record's value before the value is set.
    m_createValue = record ? record->ChildText("value") : QString();
    // The base class calls OnCreateWindow, which fills the list from m_createValue, and then
    // SetValue, which finds those rows and need not fetch them again.
    const int made = CTControl::Create(record, i, parentWindow);
    m_createValue.clear();
    // SetValue marks the control modified when an id of the record has no row. Opening a record is
    // no edit, so the flag is taken back.
    if (made) modified = 0;
    return made;
}

bool CTDocuments::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesCDocuments>(
        road,
        [&](CPropertiesCDocuments& d) {
            d.path = extra.ChildText("path");
            d.lineChoice = LineChoice(road);
        },
        [&](const CPropertiesCDocuments& d) {
            extra.Set(QStringLiteral("path"), d.path);
            // The shared answers are already stored, so code is the one just entered. The script
            // built from it replaces the data that came back from the dialog.
            data = DocumentScripts::DataScript(code);
            TakeLineChoice(road, d);
        });
}

void CTDocuments::SetFonts(const QFont* normal, const QFont* bold)
{
    // The pointers are kept, not the fonts: OnCreateWindow still reads the normal one, so it has
    // to be alive until then. When no height can be told, lineHeight keeps its earlier value.
    m_normal = normal;
    m_bold = bold;
    if (const std::optional<int> h = TFonts::Height(normal, bold)) lineHeight = *h;
}

void CTDocuments::OnCreateWindow()
{
    MakeLabel();

    m_list = new CJListBox(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    XWin::SetId(m_list, kListId);
    XWin::SetStyle(m_list, kListStyle);
    XWin::SetExStyle(m_list, WS_EX_CLIENTEDGE);
    XWin::WireNotifications(m_list);
    m_list->show();

    const XTranslation texts = XThisModule();
    m_add = new XButton;
    m_add->setParent(this);
    // The button starts with an empty rectangle and gets its place from resizeEvent, as does the
    // other one.
    m_add->Create(texts.Translate(QStringLiteral("add_document")), WS_CHILD | WS_VISIBLE, QRect(), this, kAddId);
    m_remove = new XButton;
    m_remove->setParent(this);
    m_remove->Create(texts.Translate(QStringLiteral("remove_document")), WS_CHILD | WS_VISIBLE, QRect(), this,
                     kRemoveId);

    if (m_normal) m_list->setFont(*m_normal);

    WindowsMade({m_list});
    // resizeEvent does nothing while m_windows is unset, so this call has to follow WindowsMade.
    // It passes null, which works because the handler does not look at its event.
    resizeEvent(nullptr);
    // Lines already present in dataParsed are used as they are; the ids matter only when it is
    // blank.
    SetItems(dataParsed, m_createValue);
}

QWidget* CTDocuments::AddButton() const { return m_add ? m_add->GetSafeHwnd() : nullptr; }

QWidget* CTDocuments::RemoveButton() const { return m_remove ? m_remove->GetSafeHwnd() : nullptr; }

void CTDocuments::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    const int cx = QWidget::width();
    const int cy = QWidget::height();
    const int h = lineHeight;
    const int W = std::max(0, cx - 9);
    const int b = h + 8;
    // The buttons are placed from the bottom edge and the list takes what is left. With lineHeight
    // 16 and a height of 120, b is 24 and t is 92; the list starts at 18 and is 120 - 4 - 16 - 2 -
    // 24 = 74 high, so it ends at 92 too.
    const int t = cy - 4 - b;
    m_label->setGeometry(marginX, marginY, W, h);
    for (auto [button, left] : {std::pair{AddButton(), 4}, std::pair{RemoveButton(), 100}})
        if (button) {
            button->setGeometry(left, t, 92, b);
            button->show();
        }
    m_list->setGeometry(marginX, h + 2, W, std::max(0, cy - 4 - h - 2 - b));
    m_list->show();
}

CTLabelledControl::FocusHandOff CTDocuments::FocusTarget() const { return {m_windows ? m_list : nullptr}; }

CTLabelledControl::InnerFocus CTDocuments::InnerFocusOf(const QObject* watched) const
{
    // The list tells that it got the focus, as the system's list box does.
    if (m_list && watched == m_list) return {.inner = true, .notifier = m_list, .code = kSetFocus};
    return {};
}

bool CTDocuments::eventFilter(QObject* watched, QEvent* event)
{
    // Qt delivers the mouse events of a list to its viewport, so that is the object to compare
    // with, not the list.
    if (m_list && watched == m_list->viewport() && OnListMouse(event)) return true;
    return CTLabelledControl::eventFilter(watched, event);
}

bool CTDocuments::OnListMouse(QEvent* event)
{
    const QEvent::Type eventType = event->type();
    if (eventType != QEvent::MouseButtonPress && eventType != QEvent::MouseMove &&
        eventType != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Positions in the list's own window, wherever the event was aimed.
    const QPoint inViewport = m_list->viewport()->mapFromGlobal(mouse->globalPosition().toPoint());
    const QPoint inList = m_list->viewport()->mapTo(m_list, inViewport);
    const bool inside = m_list->rect().contains(inList);

    if (eventType == QEvent::MouseButtonPress) {
        if (mouse->button() == Qt::LeftButton && inside && m_list->count() > 0) {
            // The press itself still goes to the list, which makes the row current. The drop
            // position of -1 means that a release without any move in between is refused by
            // MoveItem.
            m_dragging = true;
            m_dropPosition = -1;
        }
        return false;
    }
    if (eventType == QEvent::MouseButtonRelease) {
        if (!m_dragging) return false;
        // The flag must be down before the release is sent again below: that event passes through
        // this same filter, and with the flag still up it would be caught here over and over
        // instead of reaching the list.
        m_dragging = false;
        // The line goes with the drag, whether or not anything moves.
        m_list->SetDropLine(-1);
        m_indicator = -1;
        // The row is read before the list handles the release, and the move waits until after it,
        // because MoveItem replaces all rows.
        const int source = m_list->currentRow();
        // The list finishes its click first: a click on a chosen item
        // chooses on release, which would leave an item of the refilled list
        // chosen.
        QCoreApplication::sendEvent(m_list->viewport(), event);
        MoveItem(source, m_dropPosition);
        return true;
    }
    if (!m_dragging) {
        DrawInsertLine(-1);
        return false;
    }
    m_list->setFocus(Qt::MouseFocusReason);
    // These starting values stand when the pointer is outside the list, so a drop there aims at
    // the first row.
    int item = 0;
    bool below = false;
    if (inside) {
        const int count = m_list->count();
        const QModelIndex at = m_list->indexAt(inViewport);
        if (count == 0) {
            below = true;
        } else if (at.isValid()) {
            item = at.row();
        } else {
            const QRect last = m_list->visualItemRect(m_list->item(count - 1));
            // A point on no item counts as below only when it is under the last row; any other gap
            // aims at row 0.
            below = inViewport.y() > last.bottom();
            item = below ? count - 1 : 0;
        }
    }
    m_indicator = m_dropPosition;
    if (!below) {
        DrawInsertLine(item);
        m_dropPosition = item;
    } else {
        // A drop below the last item moves nothing: no line shows one.
        DrawInsertLine(-1);
        m_dropPosition = m_list->count();
    }
    // The move is kept from the list, which would otherwise extend its selection along with the
    // drag.
    return true;
}

void CTDocuments::DrawInsertLine(int position)
{
    if (!m_list) return;
    // The list draws the line itself, over the item's top edge, and only
    // while that edge is in view.
    m_list->SetDropLine(position);
    m_indicator = position;
}

bool CTDocuments::OnCommand(int id, int notifyCode, QWidget* control)
{
    if (!m_windows) return false;
    if (control == m_list && notifyCode == kSetFocus) {
        if (view) view->currentControl = index;
        // The focus notice is only noted for the view and not claimed as handled.
        return false;
    }
    if (notifyCode != BN_CLICKED) return false;
    if (id == kAddId && control == AddButton()) {
        AddDocuments();
        return true;
    }
    if (id == kRemoveId && control == RemoveButton()) {
        RemoveSelected();
        return true;
    }
    return false;
}

void CTDocuments::RunScript(QString& script)
{
    DataStruct d = MakeCommand(u"VellamorExecuteScript");
    // The same string takes the script out and brings the answer back, so callers must not expect
    // their script to survive. An empty string afterwards means there is nothing to use.
    d.payload = &script;
    DataStruct reply = Bus::FreshReply();
    // Without an owner, or when the server refused the script, the text
    // holds the script or an error message: neither names a document.
    if (!Bus::Send(ownerHandle, &d, &reply) || reply.value != 1) script.clear();
}

void CTDocuments::Refill(const std::vector<Item>& items)
{
    idByIndex.clear();
    indexById.clear();
    QStringList titles;
    titles.reserve(qsizetype(items.size()));
    int n = 0;
    for (const Item& item : items) {
        titles << item.title;
        idByIndex.insert(n, item.id);
        // When an id occurs twice, both rows stay but this map keeps the later one: ids 5, 7, 5
        // leave 5 at row 2.
        indexById.insert(item.id, n);
        ++n;
    }
    if (!m_list) return;
    // Signals are held back while the rows are exchanged, so a refill is not reported as a choice
    // by the user.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    m_list->addItems(titles);
}

void CTDocuments::Append(const QString& id, const QString& title)
{
    // The next free row number is the size of the map, which holds because Refill numbers the rows
    // from 0 without gaps.
    const int n = int(idByIndex.size());
    idByIndex.insert(n, id);
    indexById.insert(id, n);
    if (!m_list) return;
    const QSignalBlocker quiet(m_list);
    m_list->addItem(title);
}

void CTDocuments::SetItems(const QString& items, const QString& ids)
{
    const QString wanted = TrimIds(ids);
    QString itemLines = items;
    // Titles are requested only when there are ids but no lines. If none of the ids is a plain
    // number the lines stay empty and the server is not asked.
    if (!wanted.isEmpty() && TrimIds(itemLines).isEmpty()) {
        const QString digits = DocumentScripts::DigitIds(wanted);
        itemLines.clear();
        if (!digits.isEmpty()) {
            itemLines = DocumentScripts::TitlesScript(digits);
            RunScript(itemLines);
        }
    }
    std::vector<Item> parsed;
    for (ItemLines::Item& item : ItemLines::Parse(itemLines))
        parsed.push_back({std::move(item.value), std::move(item.text)});
    Refill(parsed);
}

void CTDocuments::GetValue(QString& out)
{
    QStringList ids;
    ids.reserve(idByIndex.size());
    for (const QString& id : idByIndex) ids << id;
    out = ids.join(u',');
}

int CTDocuments::SetValue(const QString& value)
{
    // Only an empty list is filled from the value. Otherwise the rows stay and the ids are just
    // compared with them: with rows 5 and 7, the value "7,9" returns 1 and sets modified because 9
    // has no row.
    if (ItemCount() == 0 && !value.isEmpty()) SetItems(QString(), value);
    if (m_list) {
        const QSignalBlocker quiet(m_list);
        m_list->clearSelection();
    }
    int found = 0;
    for (const QString& id : ItemLines::Pieces(value)) {
        if (indexById.contains(id))
            ++found;
        else
            modified = 1;
    }
    return found;
}

void CTDocuments::Changed()
{
    // The flag is set first, so a change script that asks for it already sees the control as
    // modified.
    modified = 1;
    if (view) view->RunChangeScript(index, QString());
}

void CTDocuments::AddDocuments()
{
    QString path = extra.ChildText("path");
    DataStruct ask = MakeCommand(u"GetMiniGridList");
    ask.payload = &path;
    DocumentKeyList chosen;
    DataStruct reply = Bus::FreshReply();
    reply.payload = &chosen;
    // The result of the call needs no check: if nothing was put into chosen, no ids are collected
    // and the method ends below.
    Bus::Send(ownerHandle, &ask, &reply);
    // Only the field's own vector is read: an owner that answers with its
    // request record leaves no list in the reply.
    QStringList ids;
    for (const DocumentKey& key : chosen)
        if (key.source == -1) ids << QString::number(key.id);
    if (ids.isEmpty()) return;

    QString script = DocumentScripts::PickScript(ids.join(u','));
    RunScript(script);
    // Only a whole answer lists what was chosen: the rows before a cut would
    // pass for the whole choice.
    if (!Bus::IsWholeElement(script)) return;
    const XmlElement answer(script);
    for (const XmlElement& doc : answer.children) Append(doc.ChildText("_id"), doc.ChildText("_name"));
    // The change script runs once for the whole choice, after all its rows are in place.
    if (!answer.children.empty()) Changed();
}

void CTDocuments::RemoveSelected()
{
    const XTranslation texts = XThisModule();
    if (ModalSeam::MessageBox(this, texts.Translate(QStringLiteral("remove_selected_documents")),
                              texts.Translate(QStringLiteral("remove_selected_documents_confirm")),
                              MB_OKCANCEL) != IDOK)
        return;
    // The rows to keep are collected before anything is removed, so the row numbers stay valid
    // during the loop; Refill then numbers them anew. With row 1 of four selected, the old rows 0,
    // 2 and 3 become 0, 1 and 2.
    std::vector<Item> kept;
    for (int n = 0; n < ItemCount(); ++n) {
        const QListWidgetItem* row = m_list ? m_list->item(n) : nullptr;
        if (row && row->isSelected()) continue;
        kept.push_back({idByIndex.value(n), row ? row->text() : QString()});
    }
    if (int(kept.size()) != ItemCount()) Refill(kept);
    Changed();
}

void CTDocuments::MoveItem(int source, int target)
{
    const int count = ItemCount();
    // This also ends drags that have no target: -1 from a press without a move, and the item count
    // from a drop below the last row.
    if (source < 0 || target < 0 || source >= count || target >= count || source == target) return;
    std::vector<Item> items;
    items.reserve(size_t(count));
    for (int n = 0; n < count; ++n)
        items.push_back({idByIndex.value(n), m_list && m_list->item(n) ? m_list->item(n)->text() : QString()});
    // A copy is taken because the insert shifts or reallocates the elements.
    const Item moved = items[size_t(source)];
    items.insert(items.begin() + target, moved);
    // The insert pushes the old entry down by one when it lay behind the target. Moving row 3 of
    // A, B, C, D to 1 gives A, D, B, C, D, and erasing index 4 leaves A, D, B, C; moving row 0 to
    // 2 erases index 0 and leaves B, A, C, D.
    items.erase(items.begin() + (target < source ? source + 1 : source));
    Refill(items);
    // The flag is set directly instead of through Changed, so a move runs no change script.
    modified = 1;
}

void CTDocuments::SnapHeight(int&, int& h) { SnapToLines(h); }
