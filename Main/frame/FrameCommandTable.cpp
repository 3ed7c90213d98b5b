#include "Main/frame/FrameCommandTable.h"
#include <QAction>
#include <algorithm>

void FrameCommandTable::AddBus(Stage stage, std::u16string_view name, BusHandler handler)
{
    // One row per name and stage: a second registration is a wiring fault.
    Q_ASSERT(!HasBus(stage, name));
    m_bus.push_back({stage, std::u16string(name), std::move(handler)});
}

void FrameCommandTable::AddHost(int id, std::function<void()> run, std::function<void(QAction*)> update)
{
    Q_ASSERT(!HasHost(id));
    m_host.push_back({id, std::move(run), std::move(update)});
}

void FrameCommandTable::SetTargetRule(std::initializer_list<int> ids, std::function<bool()> hasTarget,
                                      std::function<void()> sayWhy)
{
    m_needTarget.assign(ids.begin(), ids.end());
    m_hasTarget = std::move(hasTarget);
    m_sayWhy = std::move(sayWhy);
}

void FrameCommandTable::SetCommandStart(std::function<void()> start) { m_commandStart = std::move(start); }

bool FrameCommandTable::NeedsTarget(int id) const
{
    return std::find(m_needTarget.begin(), m_needTarget.end(), id) != m_needTarget.end();
}

bool FrameCommandTable::TargetReady(int id) const
{
    if (!m_hasTarget || !NeedsTarget(id) || m_hasTarget()) return true;
    if (m_sayWhy) m_sayWhy();
    return false;
}

const FrameCommandTable::BusRow* FrameCommandTable::FindBus(Stage stage, QStringView name) const
{
    for (const BusRow& row : m_bus)
        if (row.stage == stage && QStringView(row.name) == name) return &row;
    return nullptr;
}

bool FrameCommandTable::RunBus(Stage stage, const DataStruct& command, void* out, int& result) const
{
    // Names compare whole and case-sensitively, as DataStruct::Is does.
    for (const BusRow& row : m_bus)
        if (row.stage == stage && command.Is(row.name)) {
            result = row.handler(command, out);
            return true;
        }
    return false;
}

bool FrameCommandTable::HasBus(Stage stage, std::u16string_view name) const
{
    return FindBus(stage, QStringView(name.data(), qsizetype(name.size()))) != nullptr;
}

std::vector<std::u16string> FrameCommandTable::BusNames(Stage stage) const
{
    std::vector<std::u16string> names;
    for (const BusRow& row : m_bus)
        if (row.stage == stage) names.push_back(row.name);
    return names;
}

const FrameCommandTable::HostRow* FrameCommandTable::FindHost(int id) const
{
    for (const HostRow& row : m_host)
        if (row.id == id) return &row;
    return nullptr;
}

bool FrameCommandTable::HasHost(int id) const { return FindHost(id) != nullptr; }

bool FrameCommandTable::RunHost(int id) const
{
    const HostRow* row = FindHost(id);
    if (!row) return false;
    // A command whose update handler disables it is dropped, as from a menu.
    if (row->update) {
        QAction probe;
        row->update(&probe);
        if (!probe.isEnabled()) return true;
    }
    Start(*row, id);
    return true;
}

bool FrameCommandTable::RunHostDirect(int id) const
{
    const HostRow* row = FindHost(id);
    if (!row) return false;
    Start(*row, id);
    return true;
}

void FrameCommandTable::Start(const HostRow& row, int id) const
{
    // A command that runs another on its way (a move refreshing the tree)
    // is still the one the user started: only the outermost clears what the
    // previous command said, so that its own report stays.
    if (m_running == 0 && m_commandStart) m_commandStart();
    if (!TargetReady(id)) return;
    ++m_running;
    struct Done {
        int& running;
        ~Done() { --running; }
    } done{m_running};
    row.run();
}

bool FrameCommandTable::UpdateHost(int id, QAction* ui) const
{
    const HostRow* row = FindHost(id);
    if (!row || !ui) return false;
    if (row->update)
        row->update(ui);
    else
        ui->setEnabled(true);
    return true;
}
