/*
 * Builds the view, dialog and records that control tests run against. FakeView numbers and creates
 * controls and deletes the ones it kept. While a ScopedEditDialog lives, each dialog its factory
 * makes reads from and writes to the one script it holds.
 */
#include "tests/Vellamor/ControlFixture.h"

FakeView::FakeView()
{
    normal.setPixelSize(14);
    bold = normal;
    bold.setWeight(QFont::Bold);
    resize(600, 400);
}

FakeView::~FakeView()
{
    for (CTControl* c : controls) delete c;
}

CTControl* FakeView::Add(CTControl* control, const XmlElement* record)
{
    control->SetTabId(currentTab);
    // The size is read before push_back, so the index is the place the control will take: 0 for
    // the first. After a failed Create the next control gets the same number.
    control->SetIndex(int(controls.size()));
    if (!record) control->y = CTControl::UnionOfTab(controls, currentTab).bottom;
    control->SetFonts(&normal, &bold);
    if (!control->Create(record, int(controls.size()), this)) {
        delete control;
        return nullptr;
    }
    controls.push_back(control);
    return control;
}

int FakeEditDialog::DoModal()
{
    Script& s = *m_script;
    ++s.runs;
    s.ownerSeen = ownerHandle;
    s.indexSeen = index;
    // Must be read before the reply overwrites lineChoice below.
    s.lineChoiceSeen = lineChoice;
    code = s.reply.code;
    description = s.reply.description;
    defaultText = s.reply.defaultText;
    acl = s.reply.acl;
    password = s.reply.password;
    lineChoice = s.reply.lineChoice;
    lineCountChanged = s.reply.lineCountChanged;
    return s.answer;
}

ScopedEditDialog::ScopedEditDialog()
{
    // The factory captures this, so the object must outlive its installation; nested ones must end
    // in reverse order.
    m_previous = TPropertyDialogs::SetFactory<CPropertiesCEdit>(
        [this](QWidget*) { return std::unique_ptr<CPropertiesCEdit>(new FakeEditDialog(&script)); });
}

ScopedEditDialog::~ScopedEditDialog() { TPropertyDialogs::SetFactory<CPropertiesCEdit>(m_previous); }

XmlElement Record(std::initializer_list<std::pair<const char*, QString>> fields)
{
    XmlElement r;
    r.SetName(QStringLiteral("control"));
    for (const auto& [name, text] : fields) r.Add(QString::fromLatin1(name), text);
    return r;
}
