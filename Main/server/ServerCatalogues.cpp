#include "Main/server/ServerCatalogues.h"
#include "bus/CommRecords.h"
#include "Main/ErrorBox.h"
#include "Main/model/FileHelpers.h"
#include "Main/model/server/ReadRetry.h"
#include "Main/MainBus.h"
#include "Main/server/TypePictures.h"
#include <array>

namespace {
const QString kLarge = QStringLiteral("image48x48");
const QString kSmall = QStringLiteral("image16x16");

QString TypesScript()
{
    return FieldListScript(
        QStringLiteral("<root><foreach name=x path='settings.types.*'><row>"),
        {QStringLiteral("_id"), QStringLiteral("_name"), QStringLiteral("_image"), QStringLiteral("_subtypes"),
         QStringLiteral("_default_subtype"), QStringLiteral("_links"), QStringLiteral("_plugin")},
        QString(), FieldQuoting::Quoted);
}

QString ImagesScript()
{
    return FieldListScript(QStringLiteral("<root><foreach name=x path='settings.*' where='_path like "
                                          "\"settings.images.%\"'><row><id><foreach[x]._id></id>"
                                          "<name><foreach[x]._name.xmlescape></name>"),
                           {kLarge, kSmall}, QString(), FieldQuoting::Bare);
}

QString MediaBlocksScript()
{
    return FieldListScript(
        QStringLiteral("<root><foreach name=x path='settings.mediablocks.*'><row>"),
        {QStringLiteral("_id"), QStringLiteral("_name"), QStringLiteral("_image"), QStringLiteral("_ctpl_id"),
         QStringLiteral("inline"), QStringLiteral("inline_element"), QStringLiteral("css")},
        QStringLiteral("<image_base64><foreach[x]._image->image48x48.xmlescape></image_base64>"), FieldQuoting::Quoted);
}

// "3,,5," gives 3 and 5: empty pieces are dropped.
std::vector<int> SubtypeIds(const QString& text)
{
    QStringList parts;
    Main::SplitString(QStringLiteral(","), text, parts);
    std::vector<int> ids;
    for (const QString& part : parts)
        if (!part.isEmpty()) ids.push_back(Main::ReplyInt(part));
    return ids;
}

// An image record of a built-in type, as the server would send it.
XmlElement BuiltInImageRow(int id, const QString& nameKey)
{
    XmlElement row;
    row.SetName(QStringLiteral("row"));
    row.AddInt(QStringLiteral("id"), id);
    row.Add(QStringLiteral("name"), Main::GetTranslation(nameKey));
    for (const QString& size : {kLarge, kSmall}) row.Add(size, Main::BuiltInTypePictureText(id, size));
    return row;
}

// Strict base64; empty when the text is not.
QByteArray DecodeBase64(const QString& text)
{
    // Base64 kept by a server may be wrapped in lines; the breaks carry nothing.
    QByteArray compact = text.toLatin1();
    compact.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

struct ListCommand {
    int kind;
    const char16_t* sessionCommand;  // fetches the list
    const char16_t* busCommand;      // asks the window for it
};
constexpr std::array<ListCommand, 6> kListCommands{{
    {ListKind::DesignTemplates, u"GetDesignTemplatesList", u"GetDesignTemplates"},
    {ListKind::ContentTemplates, u"GetContentTemplatesList", u"GetContentTemplates"},
    {ListKind::PublishPoints, u"GetPublishPointsList", u"GetPublishPoints"},
    {ListKind::Statuses, u"GetStatusesList", u"GetStatuses"},
    {ListKind::Rolemaps, u"GetRolemapsList", u"GetRolemaps"},
    {ListKind::Codepages, u"GetCodepagesList", u"GetCodepages"},
}};

// Sends a session command whose reply text replaces *text; its status.
int SendWithText(const ServerSession& session, const char16_t* command, QString* text)
{
    DataStruct in = MakeCommand(command);
    in.payload = text;
    DataStruct out = MakeCommand(command);
    Bus::Send(session.handle, &in, &out);
    return out.value;
}
}  // namespace

void ServerCatalogues::LoadDocumentTypes()
{
    DocumentTypes.clear();
    if (m_session.serverVersion < 105) {
        DocumentTypes[0] = {0, 0, Main::GetTranslation(QStringLiteral("folder")), 1, {0, 1}, {}, {}};
        DocumentTypes[1] = {1, 1, Main::GetTranslation(QStringLiteral("document")), 1, {}, {}, {}};
        return;
    }
    XmlElement reply = Main::ParseReply(Main::ExecuteServerScript(m_session, TypesScript()));
    for (XmlElement& row : reply.children) {
        const int id = Main::ReplyInt(row.Value(QStringLiteral("_id")));
        if (id == 0) continue;
        DocumentTypes[id] = {id,
                             Main::ReplyInt(row.Value(QStringLiteral("_image"))),
                             row.Value(QStringLiteral("_name")),
                             Main::ReplyInt(row.Value(QStringLiteral("_default_subtype"))),
                             SubtypeIds(row.Value(QStringLiteral("_subtypes"))),
                             row.Value(QStringLiteral("_links")),
                             row.Value(QStringLiteral("_plugin"))};
    }
}

void ServerCatalogues::LoadTypeImages()
{
    TypeImages.clear();
    XmlElement reply = Main::ParseReply(Main::ExecuteServerScript(m_session, ImagesScript()));
    // After the server's rows, so they replace server records 0 and 1.
    reply.AddChild(BuiltInImageRow(0, QStringLiteral("folder")));
    reply.AddChild(BuiltInImageRow(1, QStringLiteral("document")));
    for (XmlElement& row : reply.children) {
        TypeImageSet& set = TypeImages[Main::ReplyInt(row.Value(QStringLiteral("id")))];
        set.name = row.Value(QStringLiteral("name"));
        for (const QString& size : {kLarge, kSmall}) {
            // A text that is no base64 leaves an earlier picture of the size.
            const QByteArray bytes = DecodeBase64(row.Value(size));
            if (!bytes.isEmpty()) set.images.Load(size, bytes);
        }
    }
}

void ServerCatalogues::LoadMediaBlocks()
{
    MediaBlocks.clear();
    if (m_session.serverVersion < 106) return;
    XmlElement reply = Main::ParseReply(Main::ExecuteServerScript(m_session, MediaBlocksScript()));
    for (XmlElement& row : reply.children) {
        const QString received = row.ToString();  // before reading adds the missing fields
        const int id = Main::ReplyInt(row.Value(QStringLiteral("_id")));
        if (id == 0) continue;
        MediaBlocks[id] = {id, Main::ReplyInt(row.Value(QStringLiteral("_image"))), row.Value(QStringLiteral("_name")),
                           received};
    }
}

IdNameList ServerCatalogues::GetList(int kind)
{
    const auto command = std::find_if(kListCommands.begin(), kListCommands.end(),
                                      [kind](const ListCommand& c) { return c.kind == kind; });
    if (command == kListCommands.end()) return {};
    if (listCache.Now() <= listCache.Expiry(kind)) return listCache.Get(kind);

    QString reply;
    // A list is only read: after an expired key it is asked for once more,
    // rather than leave a dialog with an empty list whose choice would be written.
    const int status = Main::ReadRetryingExpiredKey(
        [this, command](QString& text) { return SendWithText(m_session, command->sessionCommand, &text); }, reply);
    const bool fetched = status == CommStatus::Success;
    if (!fetched) Main::ShowErrorBox(m_session.parent, QStringLiteral("error_execute_script"), reply);
    IdNameList list;
    if (kind == ListKind::Statuses) list.push_back({0, Main::GetTranslation(QStringLiteral("status_absent"))});
    XmlElement rows = Main::ParseReply(reply);
    for (XmlElement& row : rows.children)
        list.push_back({Main::ReplyInt(row.Value(QStringLiteral("id"))), row.Value(QStringLiteral("name"))});
    // A failure is not remembered: the list it gives (normally empty) would
    // otherwise stand for ten minutes.
    if (fetched) listCache.Store(list, kind);
    return list;
}

UserListMap ServerCatalogues::LoadUserList()
{
    // Neither "users" nor "groups": both.
    QString reply = QStringLiteral("all");
    if (SendWithText(m_session, u"ReadUserList", &reply) != CommStatus::Success)
        Main::ShowErrorBox(m_session.parent, QStringLiteral("error_read_user"), reply);
    userListText = reply;
    UserList.clear();
    XmlElement rows = Main::ParseReply(reply);
    for (XmlElement& row : rows.children) {
        UserListEntry user;
        user.id = Main::ReplyInt(row.Value(QStringLiteral("_id")));
        user.name = row.Value(QStringLiteral("_name"));
        user.login = row.Value(QStringLiteral("_login"));
        if (user.login.isEmpty()) user.login = user.name;
        user.type = row.Value(QStringLiteral("_type"));
        UserList[user.id] = user;
    }
    return UserList;
}

int Main::AnswerCatalogueCommand(ServerCatalogues& catalogues, const DataStruct* in, void* out)
{
    if (!in) return 0;
    if (in->Is(u"GetUsers")) {
        if (auto* text = static_cast<QString*>(in->payload)) *text = catalogues.GetUsers();
    } else {
        const auto command = std::find_if(kListCommands.begin(), kListCommands.end(),
                                          [in](const ListCommand& c) { return in->Is(c.busCommand); });
        if (command == kListCommands.end()) return 0;
        if (auto* list = static_cast<IdNameList*>(in->payload)) *list = catalogues.GetList(command->kind);
    }
    if (out) *static_cast<DataStruct*>(out) = *in;
    return 1;
}
