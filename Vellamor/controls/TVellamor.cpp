/*
 * Shows the name of a content template, centred in letters three times the normal font's height.
 * The template's id is kept as decimal text in code, and resizeEvent turns it into a name through
 * a list asked of the view's owner over the bus. The name found stays in m_shownName, from which
 * the label is filled. The context menu sends the same id to the owner it is given, in an edit
 * command.
 */
#include "Vellamor/controls/TVellamor.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/widgets/JStatic.h"
#include "bus/BusGlue.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XTranslation.h"
#include <QAction>
#include <QFocusEvent>
#include <QMenu>
#include <algorithm>
#include <utility>

bool CTVellamor::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesVellamor>(
        road, [this](CPropertiesVellamor& d) { d.templateId = code.toInt(); },
        [&](const CPropertiesVellamor& d) {
            // A new control starts without a name; after an edit the old one stays until a resize
            // finds the new id.
            if (road == PropertyRoad::Create) m_shownName.clear();
            code = QString::number(d.templateId);
        });
}

void CTVellamor::SetFonts(const QFont* normal, const QFont* bold)
{
    m_bold = bold ? bold : normal;
    if (normal) {
        m_large = *normal;
        const int h = TFonts::Height(*normal);
        // Works on a copy, so the caller's font keeps its size: a height of 16 gives 48. Qt needs
        // a pixel size above 0, hence the floor of 1.
        m_large.setPixelSize(std::max(1, 3 * h));
    }
    if (m_bold) lineHeight = TFonts::Height(*m_bold);
}

void CTVellamor::OnCreateWindow()
{
    m_label = new CJStatic;
    m_label->Create(m_shownName, WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, QRect(), this, kLabelId);
    m_label->readOnly = 1;
    SetBackColor(kBackColour);
    m_label->setFont(m_large);
    m_windows = true;
    if (view) {
        view->windowIndex.insert(this, index);
        view->windowIndex.insert(m_label, index);
    }
}

// The name is looked up at every resize; the list is asked for until the
// owner gives a non-empty one.
void CTVellamor::resizeEvent(QResizeEvent*)
{
    if (m_templates.empty() && view) {
        DataStruct ask = MakeCommand(u"GetContentTemplates");
        ask.handle = Bus::OwnHandle();
        // The owner fills m_templates through this pointer, and the list is read as soon as Send
        // returns.
        ask.payload = &m_templates;
        Bus::Send(view->ownerHandle, &ask, nullptr);
    }
    bool isNumber = false;
    const int id = code.toInt(&isNumber);
    // Text that is no number, such as "-", or an id the list lacks leaves the last name standing.
    if (isNumber)
        for (const IdNamePair& p : m_templates)
            if (p.id == id) m_shownName = p.name;
    if (!m_windows) return;
    m_label->setGeometry(marginX, marginY, std::max(0, QWidget::width() - 9), std::max(0, QWidget::height() - 4));
    m_label->setText(m_shownName);
    m_label->update();
}

void CTVellamor::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (view) view->currentControl = index;
    if (m_windows) m_label->setFocus(event->reason());
}

void CTVellamor::SetCaption(QString)
{
    // The given text is ignored, so a caption change cannot replace the template's name.
    if (m_windows) m_label->setText(m_shownName);
}

void CTVellamor::AddContextMenuItems(QMenu* menu)
{
    if (!menu) return;
    QAction* a = menu->addAction(XThisModule().Translate(QStringLiteral("control_item_edit_template")));
    // The number stored here is what OnContextMenuCommand compares with its command.
    a->setData(int(kEditTemplateCommand));
}

int CTVellamor::OnContextMenuCommand(unsigned command, BusHandle owner)
{
    if (command != kEditTemplateCommand) return 0;
    const int id = code.toInt();
    DataStruct d = MakeCommand(u"EditContentTemplate");
    d.handle = Bus::OwnHandle();
    d.key = DocumentKey{id, -1, 0, 0, -1, 0};
    d.value = id;
    d.value2 = id;
    Bus::Send(owner, &d, nullptr);
    return 0;
}

void CTVellamor::SetBackColor(COLORREF colour)
{
    m_backColour = colour;
    // Before the label exists the colour is only stored.
    if (!m_label) return;
    m_label->readOnly = 1;
    m_label->SetBackColor(colour);
}

void CTVellamor::SnapHeight(int&, int& h) { SnapToLines(h); }
