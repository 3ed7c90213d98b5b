/*
 * Shows a caption above a sunken frame that hosts a view supplied over the bus by the module
 * "Grid". Window creation asks the bus for a factory, builds the label, frame and view, then lays
 * them out through resizeEvent. The column list lives apart from the view, in the "data" child of
 * extra, and only the property dialog reads or writes it here.
 */
#include "Vellamor/controls/TGridControl.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/widgets/JStatic.h"
#include "bus/BusGlue.h"
#include "bus/ChildFrameInfo.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XWin.h"
#include <QFocusEvent>
#include <QFrame>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {
// Returns a copy; without a "data" child the dialog gets an empty element of that name.
XmlElement ColumnsOf(const XmlElement& extra)
{
    const XmlElement* e = extra.Find(QStringLiteral("data"));
    if (e) return *e;
    XmlElement empty;
    empty.SetName(QStringLiteral("data"));
    return empty;
}

// Removing the old children first keeps a single "data" element, and the forced name lets
// ColumnsOf find it again.
void SetColumns(XmlElement& extra, XmlElement columns)
{
    extra.RemoveChildren(QStringLiteral("data"));
    columns.SetName(QStringLiteral("data"));
    extra.AddChild(columns);
}
}  // namespace

int CTGridControl::Create(const XmlElement* record, int i, QWidget* parentWindow)
{
    const int made = CTControl::Create(record, i, parentWindow);
    // One grid serves every language.
    multilanguage = 0;
    lang.clear();
    return made;
}

bool CTGridControl::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<PropertiesGridControl>(
        road, [this](PropertiesGridControl& d) { d.columns = ColumnsOf(extra); },
        [this](const PropertiesGridControl& d) {
            SetColumns(extra, d.columns);
            data.clear();
        });
}

// Only the pointers are kept, so both fonts must outlive their use here. A null normal font leaves
// the previous heights in force.
void CTGridControl::SetFonts(const QFont* normal, const QFont* bold)
{
    m_normal = normal;
    m_bold = bold ? bold : normal;
    if (!normal) return;
    labelHeight = TFonts::Height(*normal);
    lineHeight = PointsOnScreen(labelHeight);
}

void CTGridControl::OnCreateWindow()
{
    // The view comes from the module "Grid"; without it the field has no
    // windows, and the author is told once.
    ChildFrameInfo info;
    DataStruct ask = MakeCommand(u"GetRuntimeClassView");
    const BusHandle grid = Bus::Find(QStringLiteral("Grid"));
    if (!grid || Bus::Send(grid, &ask, &info) != 1 || !info.create) {
        ModalSeam::MessageBox(this, QStringLiteral("Vellamor module error!"), QStringLiteral("QUOR"),
                              MB_OK | MB_ICONERROR);
        return;
    }
    MakeLabel();

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("GridFieldFrame"));
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // A provisional size; resizeEvent sets the real one once m_windows is set.
    frame->setGeometry(0, 0, height > HeightForLines(1) ? 1000 : QWidget::width(), 1);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    // The factory may return null, in which case the frame stays empty.
    QWidget* gridView = info.create(frame);
    if (gridView) layout->addWidget(gridView);
    frame->show();
    m_frame = frame;
    m_gridView = gridView;

    if (m_normal) frame->setFont(*m_normal);
    WindowsMade({frame});
    resizeEvent(nullptr);
}

void CTGridControl::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    // Clamped for narrow fields: a width of 300 gives 291, a width of 5 gives 0.
    const int W = std::max(0, QWidget::width() - 9);
    const int cy = QWidget::height();
    m_label->setGeometry(marginX, marginY, W, labelHeight);
    if (m_frame) m_frame->setGeometry(marginX, labelHeight + 1, W, std::max(0, cy + 3 - lineHeight));
}

CTLabelledControl::FocusHandOff CTGridControl::FocusTarget() const { return {m_frame}; }

void CTGridControl::SnapHeight(int&, int& h) { SnapToLines(h); }
