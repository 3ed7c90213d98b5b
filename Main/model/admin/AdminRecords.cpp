#include "Main/model/admin/AdminRecords.h"
#include <QtGlobal>
#include <limits>

Main::DecimalNumber Main::ReadDecimal(QStringView text)
{
    DecimalNumber n;
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    std::int64_t magnitude = 0;
    const std::int64_t limit = negative ? std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1
                                        : std::numeric_limits<std::int32_t>::max();
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        n.digits = true;
        if (n.fits) {
            magnitude = magnitude * 10 + (text[i].unicode() - u'0');
            if (magnitude > limit) n.fits = false;
        }
    }
    if (n.digits && n.fits) n.value = std::int32_t(negative ? -magnitude : magnitude);
    return n;
}

// ---------------------------------------------------------------- global rights

const std::array<Main::UserRightBox, 6>& Main::UserRightBoxes()
{
    static const std::array<UserRightBox, 6> boxes{{
        {UserRight::CreateUsers, 1005, u"user_main_create_users"},
        {UserRight::CreateGroups, 1008, u"user_main_create_groups"},
        {UserRight::AccessRules, 1010, u"user_main_access_rules"},
        {UserRight::AccessGrids, 1013, u"user_main_access_grids"},
        {UserRight::AccessLogs, 1014, u"user_main_access_logs"},
        {UserRight::CanUnblock, 1015, u"user_main_can_unblock"},
    }};
    return boxes;
}

int Main::UserRightBoxCount(bool group) { return group ? 5 : 6; }

Main::UserRights Main::UserRightsMask(bool group)
{
    UserRights mask = 0;
    for (int i = 0; i < UserRightBoxCount(group); ++i) mask |= UserRightBoxes()[size_t(i)].bit;
    return mask;
}

std::vector<bool> Main::UserRightChecks(UserRights rights, bool group)
{
    std::vector<bool> checks;
    for (int i = 0; i < UserRightBoxCount(group); ++i)
        checks.push_back((rights & UserRightBoxes()[size_t(i)].bit) != 0);
    return checks;
}

Main::UserRights Main::UserRightsFromChecks(const std::vector<bool>& checks, bool group)
{
    UserRights rights = 0;
    const size_t boxes = size_t(UserRightBoxCount(group));
    for (size_t i = 0; i < checks.size() && i < boxes; ++i)
        if (checks[i]) rights |= UserRightBoxes()[i].bit;
    return rights;
}

Main::UserRights Main::ReadUserRights(const QString& text) { return DecimalValue(text); }

QString Main::WriteUserRights(UserRights rights, bool group) { return QString::number(rights & UserRightsMask(group)); }

// ---------------------------------------------------------------- folder rights

Main::FolderRightsMode Main::ModeOf(FolderRightsValue value)
{
    if (value & FolderRight::ApplySub) return FolderRightsMode::Sub;
    if (value & FolderRight::ApplySelf) return FolderRightsMode::Self;
    return FolderRightsMode::Inherited;
}

const std::array<Main::FolderRightBox, 16>& Main::FolderRightBoxes()
{
    static const std::array<FolderRightBox, 16> boxes{{
        {FolderRight::ReadAll, u"user_acl_DR", u"user_acl_all", 1017},
        {FolderRight::ReadOwn, u"user_acl_DR", u"user_acl_own", 1008},
        {FolderRight::Create, u"user_acl_DC", nullptr, 1018},
        {FolderRight::WriteAll, u"user_acl_DW", u"user_acl_all", 1011},
        {FolderRight::WriteOwn, u"user_acl_DW", u"user_acl_own", 1005},
        {FolderRight::WritePropsAll, u"user_acl_DWP", u"user_acl_all", 1016},
        {FolderRight::WritePropsOwn, u"user_acl_DWP", u"user_acl_own", 1006},
        {FolderRight::DeleteAll, u"user_acl_DD", u"user_acl_all", 1013},
        {FolderRight::DeleteOwn, u"user_acl_DD", u"user_acl_own", 1012},
        {FolderRight::PublishAll, u"user_acl_DP", u"user_acl_all", 1015},
        {FolderRight::PublishOwn, u"user_acl_DP", u"user_acl_own", 1014},
        {FolderRight::FolderRead, u"user_acl_FR", nullptr, 1029},
        {FolderRight::FolderWrite, u"user_acl_FW", nullptr, 1020},
        {FolderRight::FolderWriteProps, u"user_acl_FWP", nullptr, 1026},
        {FolderRight::FolderDelete, u"user_acl_FD", nullptr, 1028},
        {FolderRight::FolderPublish, u"user_acl_FP", nullptr, 1031},
    }};
    return boxes;
}

const std::array<Main::FolderModeButton, 3>& Main::FolderModeButtons()
{
    static const std::array<FolderModeButton, 3> buttons{{
        {FolderRightsMode::Self, FolderRight::ApplySelf, 1061, u"user_acl_apply_self"},
        {FolderRightsMode::Sub, FolderRight::ApplySub, 1062, u"user_acl_apply_sub"},
        {FolderRightsMode::Inherited, 0, 1063, u"user_acl_apply_inherit"},
    }};
    return buttons;
}

// ---------------------------------------------------------------- lists

std::vector<QStringView> Main::SplitListTokens(QStringView text)
{
    std::vector<QStringView> tokens;
    qsizetype position = 0;
    while (true) {
        const qsizetype comma = text.indexOf(u',', position);
        if (comma < 0) {
            if (position < text.size()) tokens.push_back(text.mid(position));
            break;
        }
        tokens.push_back(text.mid(position, comma - position));
        position = comma + 1;
    }
    return tokens;
}

namespace {

// Calls take(folder, rights) for each usable token of an access list.
template <typename Take>
void ForEachAccessEntry(const QString& text, Take take)
{
    for (QStringView token : Main::SplitListTokens(text)) {
        const qsizetype colon = token.indexOf(u':');
        if (colon < 0) continue;
        const Main::DecimalNumber folder = Main::ReadDecimal(token.left(colon));
        const Main::DecimalNumber rights = Main::ReadDecimal(token.mid(colon + 1));
        if (!folder.Valid() || !rights.Valid()) {
            qWarning("QUOR: access list entry \"%s\" names no folder or rights; skipped",
                     qUtf8Printable(token.left(64).toString()));
            continue;
        }
        take(folder.value, rights.value);
    }
}

QString JoinEntries(const std::vector<std::pair<std::int32_t, Main::FolderRightsValue>>& entries)
{
    QStringList parts;
    for (const auto& [folder, rights] : entries)
        if (rights != 0) parts << QStringLiteral("%1:%2").arg(folder).arg(rights);
    return parts.join(u',');
}

}  // namespace

Main::AccessList Main::ReadAccessList(const QString& text)
{
    AccessList list;
    ForEachAccessEntry(text, [&](std::int32_t folder, FolderRightsValue rights) { list[ServerKey(folder)] = rights; });
    return list;
}

Main::AccessListById Main::ReadAccessListById(const QString& text)
{
    AccessListById list;
    ForEachAccessEntry(text, [&](std::int32_t folder, FolderRightsValue rights) { list[folder] = rights; });
    return list;
}

QString Main::WriteAccessList(const AccessList& list)
{
    // Keys of one list differ only in their id, which the key order puts first.
    std::vector<std::pair<std::int32_t, FolderRightsValue>> entries;
    for (const auto& [key, rights] : list) entries.emplace_back(key.id, rights);
    return JoinEntries(entries);
}

QString Main::WriteAccessList(const AccessListById& list) { return JoinEntries({list.begin(), list.end()}); }

Main::GroupList Main::ReadGroupList(const QString& text)
{
    GroupList groups;
    for (QStringView token : SplitListTokens(text)) {
        const DecimalNumber id = ReadDecimal(token);
        if (!id.fits) {
            qWarning("QUOR: group list entry \"%s\" leaves 32 bits; skipped",
                     qUtf8Printable(token.left(64).toString()));
            continue;
        }
        groups.push_back(id.value);
    }
    return groups;
}

QString Main::WriteGroupList(const GroupList& groups)
{
    QStringList parts;
    for (std::int32_t id : groups) parts << QString::number(id);
    return parts.join(u',');
}

// ---------------------------------------------------------------- user entries

Main::UserEntryFault Main::CheckUserEntry(const QString& login, const QString& password, const QString& repeat,
                                          bool newRecord)
{
    if (login.isEmpty()) return UserEntryFault::NoLogin;
    if (password != repeat) return UserEntryFault::PasswordsDiffer;
    if (password.isEmpty() && newRecord) return UserEntryFault::NoPassword;
    return UserEntryFault::None;
}

// ---------------------------------------------------------------- records

// The records read fields with Value, as the element library reads them; `e`
// is a copy, so the empty children a read appends stay here.
Main::UserRecord Main::UserRecord::FromElement(XmlElement e)
{
    UserRecord r;
    r.id = DecimalValue(e.Value("_id"));
    r.login = e.Value("_login");
    r.name = e.Value("_name");
    r.password = e.Value("_password");
    r.groups = ReadGroupList(e.Value("_groups"));
    r.rights = ReadUserRights(e.Value("_rights"));
    r.acl = e.Value("_acl");
    return r;
}

XmlElement Main::UserRecord::ToElement(bool withRights) const
{
    XmlElement e;
    e.SetName(QStringLiteral("root"));
    e.Add(QStringLiteral("_login"), login);
    e.Add(QStringLiteral("_name"), name);
    e.Add(QStringLiteral("_password"), password);
    e.Add(QStringLiteral("_groups"), WriteGroupList(groups));
    if (withRights) e.Add(QStringLiteral("_rights"), WriteUserRights(rights, /*group=*/false));
    e.Add(QStringLiteral("_acl"), acl);
    return e;
}

Main::GroupRecord Main::GroupRecord::FromElement(XmlElement e)
{
    GroupRecord r;
    r.id = DecimalValue(e.Value("_id"));
    r.name = e.Value("_name");
    if (r.name.isEmpty()) r.name = e.Value("_login");
    r.rights = ReadUserRights(e.Value("_rights"));
    r.acl = e.Value("_acl");
    return r;
}

XmlElement Main::GroupRecord::ToElement(bool withRights) const
{
    XmlElement e;
    e.SetName(QStringLiteral("root"));
    e.Add(QStringLiteral("_login"), name);
    e.Add(QStringLiteral("_name"), name);
    if (withRights) e.Add(QStringLiteral("_rights"), WriteUserRights(rights, /*group=*/true));
    e.Add(QStringLiteral("_acl"), acl);
    return e;
}
