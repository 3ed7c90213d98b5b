/*
 * Turns a named command record into a request to the server and puts the answer back into the
 * caller's records. Run looks the name up in an index over one table, and RunEntry either calls
 * the row's own function or builds the action text, adds the row's lines and runs one of four
 * shared helpers on the session. The payload is mostly a string used both ways: its text is the
 * input and is then replaced by the reply or message, so it has to be read before it is set. The
 * status, and sometimes an id, goes back through the out record with CopyReply. Commands that take
 * no out record answer through the payload alone.
 */
#include "communicator/ServerActions.h"
#include "communicator/CommApp.h"
#include "bus/BusReply.h"
#include "bus/PageRows.h"
#include "bus/WholeReply.h"
#include "communicator/CommLogin.h"
#include "communicator/CommText.h"
#include "xml/XmlElement.h"
#include <QHash>
#include <cstring>
#include <optional>
#include <utility>

namespace ServerActions {
namespace {

// ---- small pieces every command uses ----

// A fresh reply record that hands the caller's payload back.
DataStruct Reply(const DataStruct& in)
{
    // The payload pointer itself is handed back, not its contents, so the caller finds its own
    // string or record in the reply.
    DataStruct r = Bus::FreshReply();
    r.payload = in.payload;
    return r;
}

// Two statuses count as success. Places that compare with Success alone are stricter and treat
// SuccessWithData as no result.
bool Succeeded(int status) { return status == CommStatus::Success || status == CommStatus::SuccessWithData; }

// The status of a write: a Cancel press once the request was out is told
// apart from a transfer that failed, so a batch of writes can stop there.
int WriteStatus(const CommRequest& r) { return r.Cancelled() ? int(CommStatus::TransferCancelled) : r.GetStatus(); }

// The reply text on success, else the server's message.
QString TextOrMessage(const CommRequest& r) { return Succeeded(r.GetStatus()) ? r.GetReplyText() : r.Message(); }

QString YesNo(int flag) { return flag ? QStringLiteral("yes") : QStringLiteral("no"); }

// ---- the table ----

enum class Helper {
    Read,      // read helper: payload string = reply text or message
    Write,     // write helper: payload string sent; receives "validStatuses" or the message
    Status,    // status helper: no payload; the message (if kept) to the payload string
    Exchange,  // exchange helper: payload string sent; receives the reply text or message
    Custom     // a function of its own
};

// Bits that a row may combine: IdFromValue | EmptyPayload is 5, which sends the id from `value`
// and no text.
enum Flags : unsigned {
    IdFromValue = 1,     // the helper's id is `value` (else 0)
    MessageDropped = 2,  // status helper: the message is discarded
    EmptyPayload = 4,    // write helper: an empty text goes as payload
};

using LinesFn = void (*)(RequestText&, const DataStruct&);
using CustomFn = void (*)(CommSession&, const QString& action, const DataStruct& in, void* out);

// A Custom row must have its function, since RunEntry calls it unchecked; its flags and lines are
// not looked at. In the other rows custom stays null, and lines may be null when the action line
// is enough.
struct Entry {
    const char16_t* command;
    Helper helper;
    const char16_t* action;  // the server action (for Custom: handed to the function)
    unsigned flags;
    LinesFn lines;  // the command's own lines, after the action line
    CustomFn custom;
};

// Lines shared by several commands.
void IdAlways(RequestText& t, const DataStruct& in) { t.Add(QStringLiteral("id"), in.value); }
// Leaves the line out for 0, where IdAlways would send an id of 0.
void IdWhenSet(RequestText& t, const DataStruct& in)
{
    if (in.value) t.Add(QStringLiteral("id"), in.value);
}
void UnblockLine(RequestText& t, const DataStruct& in) { t.Add(QStringLiteral("unblock"), YesNo(in.value2)); }
// A value2 of 0 sends the document to the recycle bin; any other value leaves the target line out.
// The context is a plain switch here, not a pointer as in ReadGrid.
void DeleteLines(RequestText& t, const DataStruct& in)
{
    if (in.value2 == 0) t.Add(QStringLiteral("target"), QStringLiteral("recyclebin"));
    if (in.context != 0) t.Add(QStringLiteral("htmlonly"), QStringLiteral("1"));
}
// Zero means not given: value2 of 2 with a context of 0 adds the notify line and no mode line.
void NotifyModeLines(RequestText& t, const DataStruct& in)
{
    if (in.value2 != 0) t.Add(QStringLiteral("notify"), in.value2);
    if (in.context != 0) t.Add(QStringLiteral("mode"), int(in.context));
}

// ---- commands with work of their own ----

void Get(CommSession& s, const QString&, const DataStruct& in, void*)
{
    // A plain GET of the session's address on a request object of its own:
    // no key, no notifications, no login and no repeat.
    CommRequest r = s.NewRequest();
    r.SendRequestText(RequestText(), QByteArray(), QString(), 0, in.value != 0);
    // A failed fetch gives no text: its message is no file.
    Bus::SetPayloadText(in, r.Failed() ? QString() : r.GetReplyText());
    r.Release();
}

void GetFile(CommSession& s, const QString&, const DataStruct& in, void*)
{
    // The payload is a FileRequest here, not a string: body and header go in, and reply takes the
    // bytes. Without one nothing is sent.
    auto* file = static_cast<FileRequest*>(in.payload);
    if (!file) return;
    CommRequest r = s.NewRequest();
    r.PerformTransfer(file->body, file->header, 0, in.value != 0);
    file->reply = r.GetReplyBytes();  // the body only when the HTTP status was 200
    r.Release();
}

// The payload is replaced by whatever the read leaves in the reply, and no status goes back, as
// the out record is not filled.
void GetMessages(CommSession& s, const QString& action, const DataStruct& in, void*)
{
    QString reply;
    s.RunReadAction(RequestText(action), 0, reply, false);
    Bus::SetPayloadText(in, reply);
}

void DeleteMessages(CommSession& s, const QString& action, const DataStruct& in, void*)
{
    QString reply;
    RequestText t(action);
    // The id is the payload's text here, not `value`. The server's reply is dropped and the
    // payload stays as it was.
    t.Add(QStringLiteral("id"), Bus::PayloadText(in));
    s.RunReadAction(t, 0, reply, false);
}

void ReadProfile(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    // The server is asked only while nothing is cached. A profile kept by WriteProfile is
    // therefore answered from the session and is not overwritten by a read.
    if (s.CachedProfile().isEmpty()) {
        QString reply;
        const CommRequest r = s.RunXmlReadAction(RequestText(action), 0, reply);
        // A profile is one whole element, or nothing yet: a part of one, kept,
        // would go back over the whole at the logout.
        const bool read =
            r.GetStatus() == CommStatus::Success && (reply.trimmed().isEmpty() || Bus::IsWholeElement(reply));
        // Noted for a failure too, so the session can tell a profile that was read and is empty
        // from one that could not be read.
        s.NoteProfileRead(read);
        if (read) s.SetCachedProfile(reply);
    }
    DataStruct reply = Reply(in);
    const QString cached = s.CachedProfile();
    if (!cached.isEmpty()) {
        // An empty profile read with success still ends in the other branch: value is -1, the
        // payload is left alone, and the next call asks the server again.
        Bus::SetPayloadText(in, cached);
        reply.value = 1;
    } else {
        reply.value = -1;
    }
    Bus::CopyReply(reply, out);
}

void WriteProfile(CommSession& s, const QString&, const DataStruct& in, void* out)
{
    // Kept until the session logs out, when "CloseSession" sends it.
    s.SetCachedProfile(Bus::PayloadText(in));
    DataStruct reply = Reply(in);
    // Answers 1 without any exchange with the server, so it says that the text was kept, not that
    // it was stored there.
    reply.value = 1;
    Bus::CopyReply(reply, out);
}

void UnblockTransaction(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    RequestText t(action);
    // The two ids come from different fields: value2 names the block, `value` the object it is on.
    t.Add(QStringLiteral("blockId"), in.value2).Add(QStringLiteral("id"), in.value);
    QString text;
    const CommRequest r = s.RunReadAction(t, in.value, text, false);
    // The caller gets the reply's validStatuses field; the reply text itself is not used.
    Bus::SetPayloadText(in, r.GetValue(QStringLiteral("validStatuses")));
    DataStruct reply = Reply(in);
    reply.value = r.GetStatus();
    Bus::CopyReply(reply, out);
}

void GetTemplateData(CommSession& s, const QString& action, const DataStruct& in, void*)
{
    RequestText t(action);
    t.Add(QStringLiteral("id"), in.value);
    // Any non-zero value2 picks the design template, 0 the content template.
    t.Add(QStringLiteral("template"), in.value2 ? QStringLiteral("_dtpl") : QStringLiteral("_ctpl"));
    QString text;
    const CommRequest r = s.RunReadAction(t, in.value, text, false);
    // No status goes back, so anything but Success gives an empty text instead of a message that
    // could be taken for template data.
    Bus::SetPayloadText(in, r.GetStatus() == CommStatus::Success ? text : QString());
}

// Serves three rows of the table, told apart by the action name alone; renaming an action there
// changes which lines and which kind of read are used.
void ReadTemplate(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    RequestText t(action);
    // "readContentTemplateExt" never blocks.
    if (!action.endsWith(QLatin1String("Ext"))) t.Add(QStringLiteral("block"), YesNo(in.value2));
    QString text;
    // A design template is a page, not an XML element.
    const CommRequest r = action == u"readDesignTemplate" ? s.RunReadAction(t, in.value, text, false)
                                                          : s.RunXmlReadAction(t, in.value, text);
    Bus::SetPayloadText(in, text);
    DataStruct reply = Reply(in);
    reply.value = r.GetStatus();
    // The block id has a meaning only after a successful read; otherwise 0 is answered, also when
    // the reply carries none.
    reply.value2 = reply.value == CommStatus::Success ? r.GetInt(QStringLiteral("blockId"), 0) : 0;
    Bus::CopyReply(reply, out);
}

void CreateDocument(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    QString data = Bus::PayloadText(in);
    // Starts at 0, as the document has no id yet; the write hands the new one back through this
    // variable.
    int id = 0;
    const CommRequest r = s.RunWriteAction(RequestText(action), id, data);
    Bus::SetPayloadText(in, data);
    DataStruct reply = Reply(in);
    reply.value = WriteStatus(r);
    // With a status of 1 and a new id of 57, value is 1 and value2 is 57. A status below 1 is
    // repeated in both, so a caller looking only at value2 also sees the failure.
    reply.value2 = reply.value >= 1 ? id : reply.value;
    Bus::CopyReply(reply, out);
}

void PublishDocument(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    RequestText t(action);
    // Adds notify and mode only when they are not 0; the document's id goes as an argument of the
    // read, not as a line from here.
    NotifyModeLines(t, in);
    QString text;
    const CommRequest r = s.RunReadAction(t, in.value, text, false);
    Bus::SetPayloadText(in, text);
    DataStruct reply = Reply(in);
    reply.value = r.GetStatus();
    Bus::CopyReply(reply, out);
}

QString UploadMissingText() { return QStringLiteral("The file to upload has no bytes: nothing was sent."); }

void UploadFile(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    auto* params = static_cast<UploadFileParams*>(in.payload);
    DataStruct reply = Reply(in);
    // Turns away a missing record, a negative size, and a positive size without bytes. A size of 0
    // is an empty file and is sent, even with a null pointer.
    if (!params || params->size < 0 || (params->size > 0 && !params->bytes)) {
        // A file that could not be read: nothing goes to the server.
        if (params && params->reply) *params->reply = UploadMissingText();
        reply.value = CommStatus::NoStatus;
        Bus::CopyReply(reply, out);
        return;
    }
    RequestText t(action);
    // Read before the transfer, because the same string receives the server's name for the file
    // afterwards.
    if (params->name) t.Add(QStringLiteral("name"), *params->name);
    if (params->mask) t.Add(QStringLiteral("mask"), *params->mask);
    if (in.value2) t.Add(QStringLiteral("html"), QStringLiteral("1"));
    // The caller's bytes live for the whole call: no copy.
    const QByteArray bytes = params->size > 0 ? QByteArray::fromRawData(params->bytes, params->size) : QByteArray();
    int id = in.value;
    const CommRequest r = s.RunUploadAction(t, id, bytes);
    reply.value = r.GetStatus();
    // Replaced whatever the status is, so after a failure the name passed in is no longer there.
    if (params->name) *params->name = r.GetValue(QStringLiteral("name"));
    if (params->reply) {
        *params->reply = TextOrMessage(r);
        // A failure without a message falls back on the raw reply text, so the caller has
        // something to show. An empty reply to a successful upload stays empty.
        if (params->reply->isEmpty() && !Succeeded(reply.value)) *params->reply = r.GetReplyText();
    }
    Bus::CopyReply(reply, out);
}

void CreateTable(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    const XmlElement definition(Bus::PayloadText(in));
    // With a type in the definition only the type line is sent; without one the fixed id line
    // takes its place. The two do not go together.
    const QString type = definition.ChildText(u"type");
    RequestText t(action);
    if (!type.isEmpty())
        t.Add(QStringLiteral("type"), type);
    else
        t.Add(QStringLiteral("id"), QStringLiteral("s"));
    t.Add(QStringLiteral("rebuild_path"), QString());
    t.Add(QStringLiteral("name"), definition.ChildText(u"name"));
    QString message;
    DataStruct reply = Reply(in);
    reply.value = s.RunStatusAction(t, message);
    // The definition was parsed above, so its string can now take the server's message.
    Bus::SetPayloadText(in, message);
    Bus::CopyReply(reply, out);
}

// The user record with its "_password" as the server keeps it: a digest. The
// caller says with `context` that the text is a digest already; anything else
// is a password and is hashed whatever its length. Its XML; nothing, with
// NoStatus answered, when the password holds characters the code page cannot
// send.
std::optional<QString> PrepareUserRecord(const DataStruct& in, void* out)
{
    XmlElement record;
    record.Parse(Bus::PayloadText(in));
    // The digest goes on as it came. Hashing it again would store a digest of the digest, and the
    // user's password would no longer match.
    if (in.context != 0) return record.ToString();
    for (XmlElement& child : record.children) {
        // Looks at the direct children of the record and stops after the first match. A record
        // without the element goes through with no password change.
        if (child.name != QLatin1String("_password")) continue;
        const std::optional<QString> digest = Comm::MD5HexOfText(child.text);
        if (!digest) {
            // The reply is written here, so a caller that gets nothing back must return without
            // answering again.
            DataStruct reply = Reply(in);
            reply.value = CommStatus::NoStatus;
            Bus::CopyReply(reply, out);
            return std::nullopt;
        }
        // Blanked first, as the assignment alone would let go of the buffer with the password
        // still in it.
        child.text.fill(QLatin1Char(' '));
        child.text = *digest;
        // The root's raw text (unused once it has children) still holds the password.
        record.text.fill(QLatin1Char(' '));
        break;
    }
    return record.ToString();
}

void CreateUser(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    const std::optional<QString> xml = PrepareUserRecord(in, out);
    // PrepareUserRecord has already answered with NoStatus; nothing is sent to the server.
    if (!xml) return;
    DataStruct reply = Reply(in);
    RequestText t(action);
    // `value` is a switch here, not an id: 0 creates a user, anything else a group.
    t.Add(QStringLiteral("type"), in.value ? QStringLiteral("group") : QStringLiteral("user"));
    QString data = *xml;
    int id = 0;
    const CommRequest r = s.RunWriteAction(t, id, data);
    // The caller gets the record as it was sent, with the digest in place of the password, whether
    // or not the write worked. The write's own text in data is not passed on.
    Bus::SetPayloadText(in, *xml);
    const int status = r.GetStatus();
    // One field carries both results: a status below 1 means failure, otherwise it is the id of
    // the new user, 42 for instance, and not the success code.
    reply.value = status < 1 ? status : id;
    Bus::CopyReply(reply, out);
}

void WriteUser(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    const std::optional<QString> xml = PrepareUserRecord(in, out);
    if (!xml) return;
    DataStruct reply = Reply(in);
    // A copy, because the write replaces it with the server's answer while the record is still
    // needed below.
    QString data = *xml;
    int id = in.value;
    const CommRequest r = s.RunWriteAction(RequestText(action), id, data);
    // A refusal hands back the server's words, which the caller shows; the
    // record (with the password's digest) is for a success only.
    reply.value = r.GetStatus();
    Bus::SetPayloadText(in, reply.value == CommStatus::Success ? *xml : data);
    Bus::CopyReply(reply, out);
}

void ReadUserList(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    const QString type = Bus::PayloadText(in);
    RequestText t(action);
    // Only these two exact words narrow the list. Any other text, an empty one included, sends no
    // type line and is not reported as an error.
    if (type == QLatin1String("users") || type == QLatin1String("groups")) t.Add(QStringLiteral("type"), type);
    QString text;
    const CommRequest r = s.RunReadAction(t, 0, text, false);
    Bus::SetPayloadText(in, text);
    DataStruct reply = Reply(in);
    reply.value = r.GetStatus();
    Bus::CopyReply(reply, out);
}

void SearchDocuments(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    const XmlElement query(Bus::PayloadText(in));
    const QString mode = query.ChildText("mode");
    RequestText t(action);
    // A query without a mode searches with "all"; fields and words are sent even when they are
    // empty.
    t.Add(QStringLiteral("mode"), mode.isEmpty() ? QStringLiteral("all") : mode);
    t.Add(QStringLiteral("fields"), query.ChildText("fields"));
    t.Add(QStringLiteral("words"), query.ChildText("words"));
    QString text;
    const CommRequest r = s.RunReadAction(t, 0, text, false);
    // The payload that held the query now holds the reply's ids field, not the full reply text.
    Bus::SetPayloadText(in, r.GetValue(QStringLiteral("ids")));
    DataStruct reply = Reply(in);
    reply.value = r.GetStatus();
    Bus::CopyReply(reply, out);
}

void ReadGridList(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    QString text;
    const CommRequest r = s.RunReadAction(RequestText(action), in.value, text, false);
    Bus::SetPayloadText(in, text);
    DataStruct reply = Reply(in);
    const int status = r.GetStatus();
    // A status below 1 is handed on as it is; after a success value is the reply's id field, or 0
    // when there is none, so the success code itself is not seen.
    reply.value = status < 1 ? status : r.GetInt(QStringLiteral("id"), 0);
    Bus::CopyReply(reply, out);
}

void CreateGrid(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    RequestText t(action);
    IdWhenSet(t, in);
    // data stays empty for the write, so this row sends no text; a parent or source id of 0 adds
    // no id line.
    QString data;
    int id = in.value;
    const CommRequest r = s.RunWriteAction(t, id, data);
    DataStruct reply = Reply(in);
    const int status = r.GetStatus();
    // On success the caller's payload is not touched.
    if (status < 1) Bus::SetPayloadText(in, data);  // the server's message, for the caller to show
    // Below 1 it is the status, from 1 upwards the id that the write handed back.
    reply.value = status < 1 ? status : id;
    Bus::CopyReply(reply, out);
}

void ReadGrid(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    RequestText t(action);
    const QString request = Bus::PayloadText(in);
    if (!request.isEmpty()) {
        const XmlElement parsed(request);
        // Each child of the request becomes one line, its tag as the name:
        // <q><from>1</from><count>50</count></q> adds from=1 and count=50. An empty payload adds
        // nothing.
        for (const XmlElement& child : parsed.children) t.Add(child.name, child.text);
    }
    QString text;
    // A page: its rows past those asked for are cut from the reply's bytes
    // before the text is made, so that a reply of far more rows is never
    // held as text (twice its bytes) at all.
    auto* const page = reinterpret_cast<GridPageCap*>(in.context);
    QByteArray utf8;
    const CommRequest r =
        page ? s.RunXmlReadUtf8Action(t, in.value, utf8, text) : s.RunXmlReadAction(t, in.value, text);
    if (page) {
        // Set on every paged read, a failed one too, so the caller does not see a count from an
        // earlier page.
        page->cutRows = Bus::CapReplyRows(utf8, page->maxRows);
        if (page->cutRows > 0) utf8.squeeze();  // the room of the rows cut goes back first
        // The exchange leaves utf8 empty, so the bytes are freed as soon as the text is made. When
        // no bytes came, the text the read left is kept.
        if (!utf8.isEmpty()) text = CommText::FromUtf8(std::exchange(utf8, QByteArray()));
    }
    Bus::SetPayloadText(in, text);
    DataStruct reply = Reply(in);
    // The status is folded into 1 or -1, so callers of this command cannot tell the kinds of
    // failure apart by value.
    reply.value = Succeeded(r.GetStatus()) ? 1 : -1;
    Bus::CopyReply(reply, out);
}

// An exchange; with a Utf8Reply the reply is handed over as its bytes.
void ReadLogs(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    QString text;
    // The context is a pointer to the caller's Utf8Reply, or 0. With 0 the helper gets a null
    // pointer and the reply comes as text in the payload.
    auto* const bytes = reinterpret_cast<Utf8Reply*>(in.context);
    const CommRequest r =
        s.RunExchangeAction(RequestText(action), Bus::PayloadText(in), text, bytes ? &bytes->bytes : nullptr);
    Bus::SetPayloadText(in, text);
    DataStruct reply = Reply(in);
    reply.value = r.GetStatus();
    Bus::CopyReply(reply, out);
}

void ReadGridHeader(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    QString text;
    const CommRequest r = s.RunXmlReadAction(RequestText(action), in.value, text);
    Bus::SetPayloadText(in, text);
    DataStruct reply = Reply(in);
    reply.value = r.GetStatus();
    // The reply's "default" field travels in value2, 0 when it is absent. Both header rows of the
    // table share this function and differ only in the action sent.
    reply.value2 = r.GetInt(QStringLiteral("default"), 0);
    Bus::CopyReply(reply, out);
}

void MoveDocument(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    // The message goes to the string the caller put into the out record.
    auto* outRecord = static_cast<DataStruct*>(out);
    // Taken before CopyReply writes over the out record, which would lose the caller's pointer.
    QString* messageTarget = outRecord ? static_cast<QString*>(outRecord->payload) : nullptr;
    const QString sort = Bus::PayloadText(in);
    RequestText t(action);
    t.Add(QStringLiteral("from"), in.value).Add(QStringLiteral("to"), in.value2);
    // Without a sort field in the payload the documents are ordered by "_sort".
    t.Add(QStringLiteral("sort"), sort.isEmpty() ? QStringLiteral("_sort") : sort);
    QString message;
    DataStruct reply = Reply(in);
    reply.value = s.RunStatusAction(t, message);
    // Replaces the payload that Reply copied from the in record, so the out record keeps the
    // string its caller put there. The in payload, which held the sort field, is not changed.
    reply.payload = messageTarget;
    if (messageTarget) *messageTarget = message;
    Bus::CopyReply(reply, out);
}

void SettingsList(CommSession& s, const QString& path, const DataStruct& in, void* out)
{
    QString text;
    DataStruct reply = Reply(in);
    // For these rows the table's action column holds a settings path, not a server action; the
    // list is made by a script run over that path.
    reply.value = RunScript(s, SettingsListScript(path), text);
    Bus::SetPayloadText(in, text);
    Bus::CopyReply(reply, out);
}

void RequestServerPlugin(CommSession& s, const QString& action, const DataStruct& in, void* out)
{
    auto* params = static_cast<ServerPluginParams*>(in.payload);
    DataStruct reply = Reply(in);
    // Without parameters nothing is sent and the fresh reply goes back with its values as they
    // were made.
    if (!params) {
        Bus::CopyReply(reply, out);
        return;
    }
    RequestText t(action);
    t.Add(QStringLiteral("name"), params->name).Add(QStringLiteral("argv"), params->arguments);
    QString text;
    const CommRequest r = s.RunExchangeAction(t, params->text, text);
    // The answer goes into the record's own reply field; the payload is a ServerPluginParams and
    // must not be treated as a string.
    params->reply = text;
    reply.value = r.GetStatus();
    Bus::CopyReply(reply, out);
}

// ---- the whole list ----

// clang-format off
const Entry kTable[] = {
    // Special commands.
    {u"Get",                    Helper::Custom,   u"",                        0, nullptr, &Get},
    {u"GetFile",                Helper::Custom,   u"",                        0, nullptr, &GetFile},
    {u"GetMessages",            Helper::Custom,   u"getMessages",             0, nullptr, &GetMessages},
    {u"DeleteMessages",         Helper::Custom,   u"deleteMessage",           0, nullptr, &DeleteMessages},
    {u"ReadProfile",            Helper::Custom,   u"readProfile",             0, nullptr, &ReadProfile},
    {u"WriteProfile",           Helper::Custom,   u"",                        0, nullptr, &WriteProfile},
    {u"UnblockTransaction",     Helper::Custom,   u"unblock",                 0, nullptr, &UnblockTransaction},
    {u"GetTemplateData",        Helper::Custom,   u"getTemplateData",         0, nullptr, &GetTemplateData},
    {u"ReadDesignTemplate",     Helper::Custom,   u"readDesignTemplate",      0, nullptr, &ReadTemplate},
    {u"ReadContentTemplate",    Helper::Custom,   u"readContentTemplate",     0, nullptr, &ReadTemplate},
    {u"ReadContentTemplateExt", Helper::Custom,   u"readContentTemplateExt",  0, nullptr, &ReadTemplate},
    {u"CreateDocument",         Helper::Custom,   u"createDocument",          0, nullptr, &CreateDocument},
    {u"PublishDocument",        Helper::Custom,   u"publishDocument",         0, nullptr, &PublishDocument},
    {u"UploadFile",             Helper::Custom,   u"uploadFile",              0, nullptr, &UploadFile},
    {u"CreateCacheTable",       Helper::Custom,   u"createCacheTable",        0, nullptr, &CreateTable},
    {u"CreateTagsTable",        Helper::Custom,   u"createTagsTable",         0, nullptr, &CreateTable},
    {u"CreateUser",             Helper::Custom,   u"createUser",              0, nullptr, &CreateUser},
    {u"WriteUser",              Helper::Custom,   u"writeUser",               0, nullptr, &WriteUser},
    {u"ReadUserList",           Helper::Custom,   u"readUserList",            0, nullptr, &ReadUserList},
    {u"SearchDocuments",        Helper::Custom,   u"searchDocuments",         0, nullptr, &SearchDocuments},
    {u"ReadGridList",           Helper::Custom,   u"readGridList",            0, nullptr, &ReadGridList},
    {u"CreateGrid",             Helper::Custom,   u"createGrid",              0, nullptr, &CreateGrid},
    {u"ReadGrid",               Helper::Custom,   u"readGridXml",             0, nullptr, &ReadGrid},
    {u"ReadGridHeader",         Helper::Custom,   u"readGridHeader",          0, nullptr, &ReadGridHeader},
    {u"ReadGridHeaderData",     Helper::Custom,   u"readGridHeaderData",      0, nullptr, &ReadGridHeader},
    {u"MoveDocument",           Helper::Custom,   u"moveDocument",            0, nullptr, &MoveDocument},
    {u"GetDesignTemplatesList", Helper::Custom,   u"settings.designtemplates.*", 0, nullptr, &SettingsList},
    {u"GetContentTemplatesList",Helper::Custom,   u"settings.contenttemplates.*", 0, nullptr, &SettingsList},
    {u"GetStatusesList",        Helper::Custom,   u"settings.statuses.*",     0, nullptr, &SettingsList},
    {u"GetRolemapsList",        Helper::Custom,   u"settings.rolemaps.*",     0, nullptr, &SettingsList},
    {u"GetPublishPointsList",   Helper::Custom,   u"settings.publishpoints.*", 0, nullptr, &SettingsList},
    {u"RequestServerPlugin",    Helper::Custom,   u"execPlugin",              0, nullptr, &RequestServerPlugin},

    // Read commands.
    {u"ReadDocument",           Helper::Read,     u"readDocument",            IdFromValue, nullptr, nullptr},
    {u"ReadUser",               Helper::Read,     u"readUser",                IdFromValue, nullptr, nullptr},
    {u"ReadTree",               Helper::Read,     u"readTreeXml",             IdFromValue, nullptr, nullptr},
    {u"GetRevisionList",        Helper::Read,     u"getRevisionList",         IdFromValue, nullptr, nullptr},
    {u"ReadCacheTableList",     Helper::Read,     u"readCacheTableList",      0, nullptr, nullptr},
    {u"ReadTagsTableList",      Helper::Read,     u"readTagsTableList",       0, nullptr, nullptr},
    {u"ReadAllGroups",          Helper::Read,     u"readAllGroups",           0, nullptr, nullptr},
    {u"GetCodepagesList",       Helper::Read,     u"getCodepages",            0, nullptr, nullptr},
    {u"ReadRules",              Helper::Read,     u"readRules",               IdFromValue,
        [](RequestText& t, const DataStruct& in) { if (in.value2) t.Add(QStringLiteral("document_id"), in.value2); },
        nullptr},

    // Write commands.
    {u"WriteDesignTemplate",    Helper::Write,    u"writeDesignTemplate",     IdFromValue, &UnblockLine, nullptr},
    {u"WriteContentTemplate",   Helper::Write,    u"writeContentTemplate",    IdFromValue, &UnblockLine, nullptr},
    {u"WriteDocument",          Helper::Write,    u"writeDocument",           IdFromValue,
        [](RequestText& t, const DataStruct& in) {
            // Both lines are sent every time, as yes or no: value2 of 1 and a context of 0 give
            // unblock=yes and nocheck=no.
            t.Add(QStringLiteral("unblock"), YesNo(in.value2)).Add(QStringLiteral("nocheck"), YesNo(int(in.context != 0)));
        },
        nullptr},
    {u"ForceUnblockDocument",   Helper::Write,    u"forceUnblockDocument",    IdFromValue, &IdWhenSet, nullptr},
    {u"GetValidStatuses",       Helper::Write,    u"getValidStatuses",        IdFromValue, &IdAlways, nullptr},
    {u"DeleteDocument",         Helper::Write,    u"deleteDocument",          IdFromValue, &DeleteLines, nullptr},
    {u"DeleteDocumentList",     Helper::Write,    u"deleteDocumentList",      0, &DeleteLines, nullptr},
    {u"UndeleteDocumentList",   Helper::Write,    u"undeleteDocumentList",    0, nullptr, nullptr},
    {u"CopyDocuments",          Helper::Write,    u"copyDocuments",           0,
        [](RequestText& t, const DataStruct& in) { t.Add(QStringLiteral("parent"), in.value); }, nullptr},
    {u"WriteGridHeader",        Helper::Write,    u"writeGridHeader",         IdFromValue, nullptr, nullptr},
    {u"WriteGridHeaderData",    Helper::Write,    u"writeGridHeaderData",     IdFromValue, nullptr, nullptr},
    {u"WriteGridHeaderSize",    Helper::Write,    u"writeGridHeaderSize",     IdFromValue, nullptr, nullptr},
    {u"DeleteGrid",             Helper::Write,    u"deleteGrid",              IdFromValue | EmptyPayload, &IdWhenSet, nullptr},
    {u"DeleteUser",             Helper::Write,    u"deleteUser",              IdFromValue | EmptyPayload,
        [](RequestText& t, const DataStruct& in) {
            // The same recycle bin rule as in DeleteLines, without its htmlonly line: a context
            // set for this command has no effect.
            if (in.value2 == 0) t.Add(QStringLiteral("target"), QStringLiteral("recyclebin"));
        },
        nullptr},
    {u"WriteRules",             Helper::Write,    u"writeRules",              0, nullptr, nullptr},
    {u"MoveDocumentExt",        Helper::Write,    u"moveDocumentExt",         0, nullptr, nullptr},
    {u"CreateRevision",         Helper::Write,    u"createRevision",          0, nullptr, nullptr},
    {u"RestoreDocuments",       Helper::Write,    u"restoreDocuments",        0, nullptr, nullptr},

    // Status commands.
    {u"UnblockDocumentFields",  Helper::Status,   u"unblockDocumentFields",   0,
        [](RequestText& t, const DataStruct& in) {
            // The field names are read from the payload while the request is built; the status
            // helper puts its message there afterwards.
            t.Add(QStringLiteral("fields"), Bus::PayloadText(in)).Add(QStringLiteral("id"), in.value);
        },
        nullptr},
    {u"UnblockContentTemplate", Helper::Status,   u"unblockContentTemplate",  0, &IdAlways, nullptr},
    {u"UndeleteDocument",       Helper::Status,   u"undeleteDocument",        0, &IdAlways, nullptr},
    {u"SetDocumentStatus",      Helper::Status,   u"setDocumentStatus",       0,
        [](RequestText& t, const DataStruct& in) {
            t.Add(QStringLiteral("id"), in.value).Add(QStringLiteral("status"), in.value2);
        },
        nullptr},
    {u"SwapDocuments",          Helper::Status,   u"swapDocuments",           MessageDropped,
        [](RequestText& t, const DataStruct& in) {
            // The message is dropped for this row, so the payload stays as the caller passed it
            // and only the status tells the result.
            t.Add(QStringLiteral("id1"), in.value).Add(QStringLiteral("id2"), in.value2);
        },
        nullptr},
    {u"DeleteCacheTable",       Helper::Status,   u"deleteCacheTable",        0,
        [](RequestText& t, const DataStruct& in) { t.Add(QStringLiteral("name"), Bus::PayloadText(in)); }, nullptr},
    {u"DeleteTagsTable",        Helper::Status,   u"deleteTagsTable",         0,
        [](RequestText& t, const DataStruct& in) { t.Add(QStringLiteral("name"), Bus::PayloadText(in)); }, nullptr},
    {u"CheckTreeStructure",     Helper::Status,   u"checkTreeStructure",      0, nullptr, nullptr},
    {u"RepairTreeStructure",    Helper::Status,   u"repairTreeStructure",     0, nullptr, nullptr},

    // Exchange commands.
    {u"ReadContentTemplateParsed", Helper::Exchange, u"readContentTemplateParsed", 0, &IdAlways, nullptr},
    {u"PublishDocumentList",    Helper::Exchange, u"publishDocumentList",     0, &NotifyModeLines, nullptr},
    {u"ReadLogs",               Helper::Custom,   u"readLogs",                0, nullptr, &ReadLogs},
};
// clang-format on

const QHash<QString, const Entry*>& Index()
{
    // Filled once, at the first call, and only read afterwards. The pointers lead into kTable,
    // which lasts as long as the program.
    static const QHash<QString, const Entry*> index = [] {
        QHash<QString, const Entry*> h;
        // A later row with the same command name would replace the earlier one without a word, so
        // names must be unique in the table.
        for (const Entry& e : kTable) h.insert(QString::fromUtf16(e.command), &e);
        return h;
    }();
    return index;
}

void RunEntry(CommSession& s, const Entry& e, const DataStruct& in, void* out)
{
    const QString action = QString::fromUtf16(e.action);
    // Custom functions write their own reply, or none, so the shared CopyReply at the end must not
    // run for them.
    if (e.helper == Helper::Custom) {
        e.custom(s, action, in, out);
        return;
    }
    RequestText t(action);
    // Runs before the helper, because some of these lines take text from the payload that the
    // helper then overwrites.
    if (e.lines) e.lines(t, in);
    // Without the flag the helper is given 0, even if the row's own lines use `value`, as
    // CopyDocuments does for its parent.
    const int id = (e.flags & IdFromValue) ? in.value : 0;
    DataStruct reply = Reply(in);
    switch (e.helper) {
    case Helper::Read: {
        // Every read of the table answers with an XML element.
        QString text;
        const CommRequest r = s.RunXmlReadAction(t, id, text);
        Bus::SetPayloadText(in, text);
        reply.value = r.GetStatus();
        break;
    }
    case Helper::Write: {
        // With EmptyPayload the caller's text is ignored as input, yet the same string still
        // receives the answer below.
        QString data = (e.flags & EmptyPayload) ? QString() : Bus::PayloadText(in);
        // A copy the write may change; the changed id is not handed back here, so commands that
        // create something have functions of their own.
        int writeId = id;
        const CommRequest r = s.RunWriteAction(t, writeId, data);
        Bus::SetPayloadText(in, data);
        // Unlike the other helpers this one reports a Cancel press as TransferCancelled, through
        // WriteStatus.
        reply.value = WriteStatus(r);
        break;
    }
    case Helper::Status: {
        QString message;
        reply.value = s.RunStatusAction(t, message);
        // An empty message also replaces the payload, unless the row drops messages.
        if (!(e.flags & MessageDropped)) Bus::SetPayloadText(in, message);
        break;
    }
    case Helper::Exchange: {
        QString text;
        const CommRequest r = s.RunExchangeAction(t, Bus::PayloadText(in), text);
        Bus::SetPayloadText(in, text);
        reply.value = r.GetStatus();
        break;
    }
    // Handled by the return above; the case keeps the switch complete over Helper.
    case Helper::Custom: break;
    }
    Bus::CopyReply(reply, out);
}

}  // namespace

// The names come from a hash and so in no fixed order; sort them where the order matters.
QStringList Commands() { return Index().keys(); }

// The match is exact and depends on upper and lower case.
bool Has(const QString& command) { return Index().contains(command); }

// Answers 1 for an unknown command too and then leaves out untouched, so a caller that must tell
// the difference asks Has first. For a known command the session must not be null, as it is
// dereferenced here.
int Run(CCommApp&, BusHandle, const std::shared_ptr<CommSession>& session, const DataStruct& in, void* out)
{
    const auto it = Index().constFind(in.Command());
    if (it != Index().constEnd()) RunEntry(*session, *it.value(), in, out);
    return 1;
}

QString SettingsListScript(const QString& path)
{
    // The path is put between the quotes as it is, so it must not contain a double quote itself.
    // For "settings.statuses.*" the script loops over the documents below that path, sorted by
    // name, and gives one element with id and name for each.
    return QStringLiteral("<root><foreach name=x path=\"") + path +
           QStringLiteral(
               "\" type=documents sort=\"_name\"><element><id><foreach[x]._id></id>"
               "<name><foreach[x]._name></name></element></foreach></root>");
}

// The return value is the request's status, and reply takes the text; SettingsList puts both into
// the caller's records.
int RunScript(CommSession& session, const QString& script, QString& reply)
{
    // Exactly as "ExecuteScript".
    return session.RunScriptAction(script, reply).GetStatus();
}

}  // namespace ServerActions
