#include "Main/frame/Splitters.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/LocalDataStore.h"
#include <QApplication>
#include <QPainter>

namespace {
const QString kPreviewHeight = QStringLiteral("PreviewHeight");
constexpr int kBar = 5;
constexpr int kCollapsedBar = 1;
}  // namespace

CEmptyView::CEmptyView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("CEmptyView")); }

CSplitterBar::CSplitterBar(Qt::Orientation orientation, QSplitter* parent, QRgb border)
    : QSplitterHandle(orientation, parent), m_border(border)
{}

void CSplitterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(m_border));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------- main splitter

CMainSplitter::CMainSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("CMainSplitter"));
    setHandleWidth(kBar);
    setChildrenCollapsible(false);
}

QSplitterHandle* CMainSplitter::createHandle() { return new CSplitterBar(orientation(), this, 0x818181); }

void CMainSplitter::focusInEvent(QFocusEvent* event)
{
    QSplitter::focusInEvent(event);
    if (count() > 0) widget(0)->setFocus();
}

// ---------------------------------------------------------------- right splitter

CRightSplitter::CRightSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("CRightSplitter"));
    setHandleWidth(kBar);
    setChildrenCollapsible(true);
    connect(this, &QSplitter::splitterMoved, this, [this] { RecalcLayout(); });
}

CRightSplitter::~CRightSplitter()
{
    // The height the user gave the preview is kept for the next window.
    if (m_previewHeight > kMinimumPreview - 1)
        Main::LocalDataSetValue(LocalDataStore::kLocalData, kPreviewHeight, QString::number(m_previewHeight));
}

QSplitterHandle* CRightSplitter::createHandle() { return new CSplitterBar(orientation(), this, 0x808080); }

void CRightSplitter::RecalcLayout()
{
    if (count() < 2) return;
    const int lower = sizes().value(1);
    if (lower > kMinimumPreview - 1) m_previewHeight = lower;
}

void CRightSplitter::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    RecalcLayout();
}

void CRightSplitter::focusInEvent(QFocusEvent* event)
{
    QSplitter::focusInEvent(event);
    if (count() > 0) widget(0)->setFocus();
}

bool CRightSplitter::ShowPreview(bool show)
{
    const int h = height();
    if (show && h == 0) return false;
    // Until a layout or the user gave the splitter its size, its height is
    // a placeholder: a stored height is not measured against it.
    const bool measured = isVisible() || testAttribute(Qt::WA_Resized);
    auto usable = [&](int v) { return v >= kMinimumPreview && (!measured || v < h); };
    // Hiding settles no height: the one to come back to is chosen when the
    // preview is shown (and only then is there one to keep).
    if (show && !usable(m_previewHeight)) {
        m_previewHeight = Main::StoredInt(Main::LocalDataGetValue(LocalDataStore::kLocalData, kPreviewHeight));
        if (!usable(m_previewHeight)) {
            m_previewHeight = count() > 0 ? h / count() : 0;
            if (m_previewHeight < 1) m_previewHeight = 300;
        }
    }
    const int kept = m_previewHeight;  // laying out must not change it
    setHandleWidth(show ? kBar : kCollapsedBar);
    if (count() > 1) {
        setStretchFactor(0, 1);
        setStretchFactor(1, 0);
        if (show)
            setSizes({std::max(h - m_previewHeight, 5), m_previewHeight});
        else
            setSizes({std::max(h, 5), 0});
        // A collapsed bar cannot be dragged.
        handle(1)->setEnabled(show);
    }
    m_previewHeight = kept;
    update();
    m_previewHidden = !show;
    return m_previewHidden;
}

bool CRightSplitter::ReplaceLowerView(const char* className, const ViewFactory& make)
{
    if (count() < 2) return false;
    QWidget* old = widget(1);
    if (old->inherits(className)) return false;
    const bool hadFocus = old->isAncestorOf(QApplication::focusWidget()) || old->hasFocus();
    const QList<int> before = sizes();
    // Made without a parent: a child made on the splitter would join it as
    // a third pane.
    QWidget* view = make(nullptr);
    replaceWidget(1, view);
    old->hide();
    old->deleteLater();
    setSizes(before);
    if (hadFocus) view->setFocus();
    return true;
}
