#include "Main/frame/parts/FramePageCommands.h"
#include "bus/BusGlue.h"
#include "bus/CommRecords.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/ErrorBox.h"
#include "Main/model/FileHelpers.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/PartInterfaces.h"
#include "Main/frame/parts/FrameChoosers.h"
#include "Main/MainBus.h"
#include "xcontrols/ModalSeam.h"
#include "Main/plugins/PluginHost.h"
#include "Main/server/ServerCatalogues.h"
#include "Main/server/ServerScripts.h"
#include <QFile>
#include <QFileDialog>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <utility>

namespace {
// The text of child number i of e; empty when there is none.
QString ItemText(const XmlElement* e, int i) { return e && i < e->ChildCount() ? e->children[i].text : QString(); }

void SetAnswer(PluginDataStruct* out, const QString& text)
{
    if (!out) return;
    out->FreeBuffers();
    out->SetText(text);
}

const QString kPlugins = QStringLiteral("Plugins");
}  // namespace

FramePageCommands::FramePageCommands(const FrameServices& services, FolderTree& tree, DocumentStore& documents,
                                     const FrameCommandTable& table, UserRecordDialog& records)
    : m_context(services.context),
      m_session(services.connection),
      m_plugins(services.plugins),
      m_catalogues(services.catalogues),
      m_tree(tree),
      m_documents(documents),
      m_table(table),
      m_records(records)
{}

int FramePageCommands::ExecuteFrameCommand(int pluginNumber, PluginDataStruct* in, PluginDataStruct* out)
{
    if (!in) return 0;
    const QString command = in->Command();
    const QString text = in->GetText();
    if (command == u"ExecuteScript") {
        SetAnswer(out, ExecuteServerScript(text));
        return 1;
    }
    // A plug-in's part of the profile is the element named like it; a number
    // that names no plug-in has no part.
    if (command == u"ReadProfile" || command == u"WriteProfile") {
        const QString plugin = m_plugins.GetName(pluginNumber - 1);
        if (plugin.isEmpty()) return 0;
        return command == u"ReadProfile" ? PluginReadProfile(plugin, out) : PluginWriteProfile(plugin, text);
    }
    if (command == u"Translate") {
        // A plug-in's texts: the key in the context named like the plug-in,
        // which its own language file beside it (Plugins/<name>.lang) fills.
        const QString plugin = m_plugins.GetName(pluginNumber - 1);
        if (plugin.isEmpty()) return 0;
        QString translated = text;
        DataStruct translate = MakeCommand(u"Translate");
        translate.context = reinterpret_cast<std::intptr_t>(&plugin);
        translate.payload = &translated;
        Bus::Send(Bus::Find(QStringLiteral("System")), &translate, nullptr);
        SetAnswer(out, translated);
        return 1;
    }
    if (command == u"ReadDocument") {
        // A server document, read with the error box; a failed read answers
        // an empty text.
        DocumentKey key;
        key.id = Main::StoredInt(XmlElement(text).ChildText(QStringLiteral("id")));
        SetAnswer(out, m_documents.ReadDocumentText(1, key).value_or(QString()));
        return 1;
    }
    if (command == u"GetFolderData") {
        const XmlElement request(text);
        QString exchange = request.ToString();
        DataStruct read = MakeCommand(u"ReadGrid");
        read.value = Main::StoredInt(request.ChildText(QStringLiteral("id")));
        read.payload = &exchange;
        DataStruct reply = read;
        reply.value = 0;
        Bus::Send(m_session.Handle(), &read, &reply);
        if (Main::ReadSucceeded(reply.value)) {
            SetAnswer(out, exchange);
        } else {
            Main::ShowErrorBox(m_context.window, QStringLiteral("error_documents_get"), exchange);
            SetAnswer(out, QString());
        }
        return 1;
    }
    if (command == u"Refresh") {
        m_table.RunHost(CmdRefreshTree);
        return 1;
    }
    if (command == u"ReloadTree") {
        const XmlElement request(text);
        DocumentKey key;
        key.id = Main::StoredInt(request.ChildText(QStringLiteral("id")));
        const QString source = request.ChildText(QStringLiteral("plugin"));
        key.source = source.isEmpty() ? -1 : Main::StoredInt(source);
        m_tree.SelectTreeNode(key);
        m_table.RunHost(CmdRefreshList);
        if (m_context.window) m_context.window->setFocus();
        return 1;
    }
    if (command == u"RequestServerPlugin") {
        const XmlElement request(text);
        ServerPluginParams params;
        params.name = request.ChildText(QStringLiteral("program"));
        params.arguments = request.ChildText(QStringLiteral("arguments"));
        // The request element goes on as the plug-in wrote it: its markup,
        // never the parsed text, whose decoded entities would turn an escaped
        // value into markup of the request.
        if (const XmlElement* carried = request.Find(QStringLiteral("text"))) {
            if (carried->children.empty())
                params.text = carried->text;
            else
                for (const XmlElement& child : carried->children) params.text += child.ToString();
        }
        DataStruct run = MakeCommand(u"RequestServerPlugin");
        run.payload = &params;
        DataStruct reply = run;
        reply.value = 0;
        Bus::Send(m_session.Handle(), &run, &reply);
        if (reply.value == 1) {
            SetAnswer(out, params.reply);
        } else {
            Main::ShowErrorBox(m_context.window, QStringLiteral("error_execute_plugin"), params.reply);
            SetAnswer(out, QString());
        }
        return 1;
    }
    if (command == u"ExecuteCommand") return PageFunction(XmlElement(text), out);
    return 0;
}

std::optional<XmlElement> FramePageCommands::ReadServerProfile()
{
    return Main::ReadSessionProfile(m_session.Handle());
}

int FramePageCommands::PluginReadProfile(const QString& plugin, PluginDataStruct* out)
{
    const std::optional<XmlElement> read = ReadServerProfile();
    if (!read) {
        SetAnswer(out, QString());
        return 0;
    }
    const XmlElement& profile = *read;
    const XmlElement* plugins = profile.Find(kPlugins);
    const XmlElement* mine = plugins ? plugins->Find(plugin) : nullptr;
    XmlElement answer;
    if (mine)
        answer = *mine;
    else
        answer.SetName(plugin);
    SetAnswer(out, answer.ToString());
    return 1;
}

int FramePageCommands::PluginWriteProfile(const QString& plugin, const QString& text)
{
    // The whole profile goes back: every other part is written as it was
    // read. A profile that could not be read is not written: one built from
    // nothing would replace the user's whole profile.
    std::optional<XmlElement> read = ReadServerProfile();
    if (!read) return 0;
    XmlElement& profile = *read;
    profile.SetName(QStringLiteral("root"));
    XmlElement part(text);
    part.SetName(plugin);
    XmlElement& plugins = profile.Child(kPlugins);
    plugins.RemoveChildren(plugin);
    plugins.AddChild(part);
    QString written = profile.ToString();
    DataStruct write = MakeCommand(u"WriteProfile");
    write.payload = &written;
    Bus::Send(m_session.Handle(), &write, &write);
    return 1;
}

int FramePageCommands::PageFunction(const XmlElement& call, PluginDataStruct* out)
{
    const QString function = call.ChildText(QStringLiteral("function"));
    const XmlElement* data = call.Find(QStringLiteral("data"));
    const QString param = data ? data->ChildText(QStringLiteral("param")) : QString();
    const QString ok = QStringLiteral("ok");
    // Ids are whole numbers or the call is refused: a rounded one would act on another object.
    auto id = [](const QString& text) { return Main::PageId(text); };
    auto optionalId = [](const QString& text) {
        return text.trimmed().isEmpty() ? std::optional<int>(0) : Main::PageId(text);
    };
    if (function == u"OpenDocument") {
        const std::optional<int> document = id(ItemText(data, 0));
        const std::optional<int> folder = optionalId(ItemText(data, 1));
        if (!document || !folder) {
            SetAnswer(out, QString());
            return 1;
        }
        // Opened as a list's "EditDocument" is, by whoever registered it.
        DataStruct edit = MakeCommand(u"EditDocument");
        edit.key.id = *document;
        edit.secondKey.id = *folder;
        DataStruct reply = edit;
        int result = 0;
        m_table.RunBus(FrameCommandTable::Stage::Receiver, edit, &reply, result);
        SetAnswer(out, ok);
        return 1;
    }
    // A function on the object param names; refused (an empty answer) without a whole-number id.
    auto onParamObject = [&](const std::function<void(const DocumentKey&)>& act) {
        const std::optional<int> objectId = id(param);
        if (!objectId) {
            SetAnswer(out, QString());
            return 1;
        }
        DocumentKey key;
        key.id = *objectId;
        act(key);
        SetAnswer(out, ok);
        return 1;
    };
    if (function == u"OpenDocumentModal") {
        // No folder: the record is only edited, no list is reloaded for it.
        return onParamObject(
            [this](const DocumentKey& document) { m_records.EditUserRecord(document, DocumentKey()); });
    }
    if (function == u"Refresh" || function == u"RefreshGrid") {
        const int command = function == u"Refresh" ? CmdRefreshTree : CmdRefreshList;
        // After the page's call has returned: the refresh may replace the
        // page. Asks that come before it runs merge into it.
        if (m_context.window && !std::exchange(m_reloadQueued[command], true))
            QMetaObject::invokeMethod(
                m_context.window,
                [this, command] {
                    m_reloadQueued[command] = false;
                    m_table.RunHost(command);
                },
                Qt::QueuedConnection);
        SetAnswer(out, ok);
        return 1;
    }
    if (function == u"ChangeFolder")
        return onParamObject([this](const DocumentKey& folder) { m_tree.SelectTreeNode(folder); });
    if (function == u"ExecuteScript") {
        SetAnswer(out, ExecuteServerScript(param));
        return 1;
    }
    if (function == u"HttpRequest") {
        SetAnswer(out, PageHttpRequest(ItemText(data, 0), ItemText(data, 1), ItemText(data, 2), ItemText(data, 3)));
        return 1;
    }
    if (function == u"UploadFile") {
        const auto chosen = m_pickedFiles.find(ItemText(data, 1));
        // Only a file the user picked in this window; anything else the page
        // names is refused without touching the file system.
        if (chosen == m_pickedFiles.end()) {
            SetAnswer(out, QString());
            return 1;
        }
        // A pick uploads once: the token is spent before the upload runs.
        const QString path = chosen->second;
        m_pickedFiles.erase(chosen);
        const std::optional<int> target = id(ItemText(data, 0));
        SetAnswer(out, target ? UploadLocalFile(path, ItemText(data, 2), *target) : QString());
        return 1;
    }
    if (function == u"SelectFile") {
        SetAnswer(out, SelectFileForPage(ItemText(data, 0)));
        return 1;
    }
    if (function == u"GetHost") {
        SetAnswer(out, m_session.Host());
        return 1;
    }
    return 0;
}

QString FramePageCommands::PageHttpRequest(const QString& host, const QString& path, const QString& body,
                                           const QString& header)
{
    // A page reaches the window's own server only, whatever it names.
    if (!IsOwnServer(host, path)) return QString();
    OpenSessionParams params;
    params.host = host;
    params.path = path;
    params.port = 80;
    params.trustedCertFile = m_session.Connection().ChildText(QStringLiteral("certfile"));
    DataStruct open = MakeCommand(u"OpenSession");
    open.value = int(sizeof(OpenSessionParams));
    open.value2 = 0;
    open.payload = &params;
    DataStruct opened = open;
    opened.handle = 0;
    Bus::Send(m_session.Handle(), &open, &opened);
    if (!opened.handle) return QString();
    FileRequest file;
    file.body = body.toUtf8();
    file.header = header;
    DataStruct get = MakeCommand(u"GetFile");
    get.value = 1;
    get.payload = &file;
    Bus::Send(opened.handle, &get, nullptr);
    DataStruct close = MakeCommand(u"CloseSession");
    close.value = 1;
    Bus::Send(opened.handle, &close, nullptr);
    return file.reply.isEmpty() ? QString() : QString::fromUtf8(file.reply);
}

bool FramePageCommands::IsOwnServer(const QString& host, const QString& path) const
{
    // The request goes to host and path written one after the other, so the
    // path may not move it elsewhere ("@other/x", ".other/x", ":1/x"): it
    // starts the address's path and holds nothing a URL reader would take
    // for a separator or the end of the line.
    if (!path.isEmpty() && !path.startsWith(u'/')) return false;
    for (const QChar c : path)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == u'\\') return false;
    // Compared as addresses: scheme (plain "host" is http), host name and port.
    auto address = [](const QString& text) {
        QString t = text.trimmed();
        if (!t.contains(QLatin1String("://"))) t = QStringLiteral("http://") + t;
        const QUrl url(t, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return QString();
        if (!url.path().isEmpty()) return QString();  // host + path is the address: no path of its own
        const int port = url.port(url.scheme() == u"https" ? 443 : 80);
        return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + u':' + QString::number(port);
    };
    const QString own = address(m_session.Host());
    return !own.isEmpty() && address(host) == own;
}

QString FramePageCommands::SelectFileForPage(const QString& filter)
{
    QFileDialog dialog(m_context.window);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (const QStringList filters = Main::FileDialogFilters(filter); !filter.isEmpty() && !filters.isEmpty())
        dialog.setNameFilters(filters);
    if (ModalSeam::ExecDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    // The page gets a token for the file, never a path it could make up or
    // change: only the token leads back to the file.
    const QString token = QStringLiteral("picked:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_pickedFiles[token] = dialog.selectedFiles().front();
    return token;
}

QString FramePageCommands::UploadLocalFile(const QString& path, const QString& mask, int id)
{
    // Only paths the file dialog gave come here. Opened as an existing
    // regular file, never created; its size is checked before a byte is read.
    FileReadResult read = Main::ReadBoundedFile(path, Main::kMaxUploadBytes);
    if (read.error == FileReadError::Missing)
        read = Main::ReadBoundedFile(QFile::decodeName(Main::DecodeEscapedPath(path)), Main::kMaxUploadBytes);
    if (read.error == FileReadError::TooLarge) {
        Main::ShowErrorBox(m_context.window, QStringLiteral("error_upload_file_too_large"), Main::UploadName(path));
        return QString();
    }
    if (!read.bytes) return QString();
    QString name = Main::UploadName(path);
    UploadFileParams params;
    params.size = int(read.bytes->size());
    params.bytes = read.bytes->constData();
    params.name = &name;
    params.mask = &mask;
    DataStruct upload = MakeCommand(u"UploadFile");
    upload.value = id;
    upload.value2 = 0;
    upload.payload = &params;
    DataStruct reply = upload;
    reply.value = 0;
    Bus::Send(m_session.Handle(), &upload, &reply);
    return reply.value == 1 ? name : QString();
}

QString FramePageCommands::ExecuteServerScript(const QString& script)
{
    return Main::ExecuteServerScript(m_catalogues.Session(), script);
}

int FramePageCommands::UploadFile(const DataStruct& request)
{
    auto* params = static_cast<UploadFileParams*>(request.payload);
    if (!params || !m_session.Handle()) return 0;
    if (params->size < 0 || qint64(params->size) > Main::kMaxUploadBytes) {
        // The editor shows its failure with this text.
        if (params->reply) *params->reply = Main::GetTranslation(QStringLiteral("error_upload_file_too_large"));
        return 0;
    }
    // The record's name is replaced by the server's anyway; until then it
    // carries the base name only.
    if (params->name) *params->name = Main::UploadName(*params->name);
    DataStruct upload = MakeCommand(u"UploadFile");
    upload.value = request.key.id;
    upload.value2 = request.value2;
    upload.payload = params;
    DataStruct reply = upload;
    reply.value = 0;
    Bus::Send(m_session.Handle(), &upload, &reply);
    return reply.value;
}

// ---------------------------------------------------------------- the plug-ins' and pages' commands

void FramePageCommands::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    table.AddBus(Stage::Receiver, u"GetPlugins", [this](const DataStruct&, void* out) {
        if (out) static_cast<DataStruct*>(out)->payload = &m_plugins;
        return 1;
    });
    table.AddBus(Stage::Receiver, u"ExecuteCommand", [this](const DataStruct& in, void* out) {
        return ExecuteFrameCommand(in.value, static_cast<PluginDataStruct*>(in.payload),
                                   static_cast<PluginDataStruct*>(out));
    });
    table.AddBus(Stage::Receiver, u"ExecutePlugin", [this](const DataStruct& in, void* out) {
        // An index outside the loaded plug-ins calls nothing.
        if (in.value < 0 || in.value >= m_plugins.PluginCount()) return 0;
        return m_plugins.Call(in.value, static_cast<PluginDataStruct*>(in.payload),
                              static_cast<PluginDataStruct*>(out));
    });
    table.AddBus(Stage::FrameList, u"VellamorUploadFile",
                 [this](const DataStruct& in, void* out) { return Bus::ReplyValue(in, out, UploadFile(in)); });
}
