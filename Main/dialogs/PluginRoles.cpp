#include "Main/dialogs/PluginRoles.h"
#include "Main/MainBus.h"
#include "Main/plugins/PluginHost.h"
#include "xcontrols/XDialog.h"
#include <QComboBox>
#include <optional>

namespace {
enum Role { kTree = 0, kGrid = 1, kView = 2, kEdit = 3 };

// One command to a plug-in; the answer's text, or nothing when the plug-in
// did not answer. Both records' buffers are freed here.
std::optional<QString> Ask(PluginHost& table, int index, const QString& command, const QString& text = QString())
{
    PluginDataStruct request;
    PluginDataStruct answer;
    request.Prepare(command);
    answer.Prepare(QString());
    if (!text.isEmpty()) request.SetText(text);
    const int answered = table.Call(index, &request, &answer);
    std::optional<QString> result;
    if (answered) result = answer.GetText();
    request.FreeBuffers();
    answer.FreeBuffers();
    return result;
}

bool SaysYes(const std::optional<QString>& answer)
{
    if (!answer) return false;
    const XmlElement parsed(*answer);
    const XmlElement* result = parsed.Find(QStringLiteral("result"));
    return result && result->text == u"yes";
}
}  // namespace

PluginHost* Main::FramePlugins(BusHandle frame)
{
    DataStruct in = MakeCommand(u"GetPlugins");
    DataStruct out = in;
    out.payload = nullptr;
    if (!Bus::Send(frame, &in, &out)) return nullptr;
    return static_cast<PluginHost*>(out.payload);
}

const std::array<QString, PluginRoles::kRoleCount>& PluginRoles::RoleNames()
{
    static const std::array<QString, kRoleCount> names = {QStringLiteral("tree"), QStringLiteral("grid"),
                                                          QStringLiteral("view"), QStringLiteral("edit")};
    return names;
}

PluginRoles::PluginRoles(std::array<int, kRoleCount> comboIds, std::array<int, kRoleCount> buttonIds)
    : m_combos(comboIds), m_buttons(buttonIds)
{
    record.SetName(QStringLiteral("_plugin"));
}

XmlElement& PluginRoles::RoleElement(int role) { return record.Child(RoleNames()[size_t(role)]); }

void PluginRoles::Find(BusHandle frame)
{
    for (IdNameList& list : offered) list.clear();
    table = Main::FramePlugins(frame);
    if (!table) return;
    // clang-format off
    const struct { const char* question; int role; } questions[] = {
        {"GridData", kGrid}, {"GridView", kView}, {"Tree", kTree},
    };
    // clang-format on
    for (int index = 0; index < table->PluginCount(); ++index)
        for (const auto& q : questions) {
            if (!SaysYes(Ask(*table, index, QString::fromLatin1(q.question)))) continue;
            if (const std::optional<QString> name = Ask(*table, index, QStringLiteral("GetName")))
                offered[size_t(q.role)].push_back({index, *name});
        }
}

void PluginRoles::FillCombos(XDialog& page)
{
    for (int role = 0; role < kRoleCount; ++role) {
        auto* combo = page.Item<QComboBox>(m_combos[size_t(role)]);
        if (!combo) continue;
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->insertItem(0, page.Translate(QStringLiteral("plugin_not_defined")), -1);
        const QString current = RoleElement(role).Value(QStringLiteral("_name"));
        const IdNameList& list = offered[size_t(role)];
        int selected = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            combo->insertItem(int(i) + 1, list[i].name, int(i));
            if (list[i].name == current) selected = int(i) + 1;
        }
        combo->setCurrentIndex(selected);
    }
}

bool PluginRoles::OnCommand(XDialog& page, BusHandle frame, int id, int code)
{
    for (int role = 0; role < kRoleCount; ++role) {
        if (id == m_combos[size_t(role)] && code == CBN_SELCHANGE) {
            Changed(role, page.Item<QComboBox>(id));
            return true;
        }
        if (id == m_buttons[size_t(role)] && code == BN_CLICKED) {
            Configure(role, page.Item<QComboBox>(m_combos[size_t(role)]), frame);
            return true;
        }
    }
    return false;
}

void PluginRoles::Changed(int role, const QComboBox* combo)
{
    QString& name = RoleElement(role).Value(QStringLiteral("_name"));
    const int position = combo ? combo->currentIndex() : -1;
    const IdNameList& list = offered[size_t(role)];
    const int entry = position > 0 ? combo->itemData(position).toInt() : -1;
    name = entry >= 0 && size_t(entry) < list.size() ? list[size_t(entry)].name : QString();
}

void PluginRoles::Configure(int role, const QComboBox* combo, BusHandle frame)
{
    const int position = combo ? combo->currentIndex() : -1;
    const IdNameList& list = offered[size_t(role)];
    if (position <= 0 || size_t(position - 1) >= list.size()) return;
    const IdNamePair& plugin = list[size_t(position - 1)];
    const QString& roleName = RoleNames()[size_t(role)];
    RoleElement(role).Value(QStringLiteral("_name")) = plugin.name;

    XmlElement settings = RoleElement(role);
    settings.Set(QStringLiteral("_type"), roleName);
    // The table is asked again: plug-ins may have come or gone since.
    table = Main::FramePlugins(frame);
    if (!table || plugin.id < 0 || plugin.id >= table->PluginCount()) return;
    const std::optional<QString> answer = Ask(*table, plugin.id, QStringLiteral("Configure"), settings.ToString());
    if (!answer) return;
    XmlElement changed(*answer);
    // Text that holds no element is no settings: the plug-in said nothing usable.
    if (changed.name.isEmpty()) return;
    changed.RemoveChildren(QStringLiteral("_type"));
    // The settings stay the role's, whatever the plug-in named its answer.
    changed.SetName(roleName);
    for (int i = 0; i < record.ChildCount(); ++i)
        if (record.children[i].name == roleName) {
            record.children[i] = std::move(changed);
            return;
        }
}
