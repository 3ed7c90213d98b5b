#include "Main/frame/parts/FrameDocuments.h"
#include "Main/frame/HeldKeys.h"
#include "bus/BusGlue.h"
#include "bus/PluginApi.h"
#include "Main/ErrorBox.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/MainBus.h"
#include "Main/plugins/PluginHost.h"
#include "Main/model/server/FrameCaches.h"
#include "Main/server/ServerCatalogues.h"
#include "Main/server/ServerScripts.h"
#include "Main/model/tree/FolderKinds.h"
#include "Main/tree/FolderTreeFeed.h"
#include "xml/XmlElement.h"
#include <QApplication>
#include <QGuiApplication>

namespace {
const QString kLinks = QStringLiteral("_links");

bool IsServerObject(const DocumentKey& key) { return key.source == -1; }

// An element parsed from text; none when the text is no XML element.
std::optional<XmlElement> ParsedElement(const QString& text)
{
    XmlElement e(text);
    if (e.name.isEmpty()) return std::nullopt;
    return e;
}

}  // namespace

FrameDocuments::FrameDocuments(const FrameServices& services, const FolderTree& tree)
    : m_context(services.context),
      m_session(services.session),
      m_plugins(services.plugins),
      m_catalogues(services.catalogues),
      m_tree(tree)
{}

// ---------------------------------------------------------------- reading

std::optional<QString> FrameDocuments::ReadDocumentText(int showErrors, const DocumentKey& key)
{
    if (IsServerObject(key)) {
        QString text;
        const DataStruct reply = Main::SessionRequest(m_session.Handle(), u"ReadDocument", key.id, 0, text);
        if (Main::ReadSucceeded(reply.value)) return text;
        if (showErrors) Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_get"), text);
        return std::nullopt;
    }

    // A plug-in's object: the plug-in of index source, asked with the
    // settings of the server folder that shows it (second triple).
    if (key.source < 0 || key.source >= m_plugins.PluginCount()) return std::nullopt;
    const FolderNode folder = m_tree.Feed().GetNode(ServerKey(key.id2));
    XmlElement request;
    request.SetName(QStringLiteral("root"));
    request.AddInt(QStringLiteral("id"), key.id);
    // The settings element itself under the name "_plugin" (a named-child
    // wrapper would hand the plug-in the settings twice, once as escaped text).
    XmlElement settings = folder.pluginSettings;
    settings.SetName(QStringLiteral("_plugin"));
    request.AddChild(settings);
    // Its text, whatever it answered.
    return m_plugins.Ask(key.source, QStringLiteral("ReadDocument"), request.ToString()).text;
}

// ---------------------------------------------------------------- writing

DocumentKey FrameDocuments::WriteDocumentText(const QString& values, int noCheck, const DocumentKey& document,
                                              const DocumentKey& parent, QString* refusal, int* status)
{
    // What the lists keep of both folders is stale from now on.
    GridResponseCache& folderData = Main::FolderDataCache(m_session.Handle());
    Main::ForgetCachedDocument(folderData, document);
    Main::ForgetCachedDocument(folderData, parent);

    // A record goes out as "root", whatever its writer called it.
    XmlElement record(values);
    record.SetName(QStringLiteral("root"));
    record.Set(QStringLiteral("_parent_id"), QString::number(parent.id));
    record.RemoveChildren(QStringLiteral("__ext__"));
    QString text = record.ToString();

    const bool create = document.IsEmpty();
    // value2 0: the lock stays.
    const DataStruct reply = Main::SessionRequest(m_session.Handle(), create ? u"CreateDocument" : u"WriteDocument",
                                                  document.id, 0, text, noCheck);
    if (status) *status = reply.value;

    DocumentKey result;
    if (reply.value != 1) {
        if (refusal) {
            *refusal = text;
            return result;
        }
        Main::ShowErrorBox(m_context.window,
                           create ? QStringLiteral("error_document_add") : QStringLiteral("error_document_update"),
                           text);
        return result;
    }
    result = create ? ServerKey(reply.value2) : document;
    if (m_tree.FolderKind(parent) == FolderKind::MediaBlocks) m_catalogues.LoadMediaBlocks();
    return result;
}

DocumentKey FrameDocuments::WriteDocumentXml(const XmlElement& values, int noCheck, const DocumentKey& document,
                                             const DocumentKey& parent, QString* refusal, int* status)
{
    return WriteDocumentText(values.ToString(), noCheck, document, parent, refusal, status);
}

// ---------------------------------------------------------------- links

std::optional<QString> FrameDocuments::GetDocumentLinks(const DocumentKey& key)
{
    if (!IsServerObject(key)) return ReadDocumentText(1, key);
    const FolderNode* node = m_tree.Feed().FindNode(key);
    if (!node) return std::nullopt;

    XmlElement links;
    links.SetName(QStringLiteral("root"));
    std::optional<XmlElement> child;
    if (m_session.ServerVersion() < 105) {
        child = ParsedElement(QStringLiteral("<_links>") + node->links + QStringLiteral("</_links>"));
    } else if (!node->links.isEmpty()) {
        child = ParsedElement(node->links);
    } else {
        const auto type = m_catalogues.DocumentTypes.find(node->type);
        if (type != m_catalogues.DocumentTypes.end() && !type->second.links.isEmpty())
            child = ParsedElement(type->second.links);
    }
    if (child) links.AddChild(*child);
    return links.ToString();
}

// ---------------------------------------------------------------- publishing

bool FrameDocuments::PublishByKey(int id)
{
    const bool shiftHeld = Main::HeldModifiers().testFlag(Qt::ShiftModifier);
    QString text;
    if (Main::SessionRequest(m_session.Handle(), u"PublishDocument", id, 0, text, shiftHeld ? 1 : 0).value == 1)
        return true;
    Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_publish"), text);
    return false;
}

// ---------------------------------------------------------------- the window's rows

void FrameDocuments::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    // The element receives the parsed record; after a failed read it is
    // left as it was and the reply's value is 0.
    table.AddBus(Stage::Receiver, u"GetDocument", [this](const DataStruct& in, void* out) {
        const std::optional<QString> text = ReadDocumentText(in.value, in.key);
        auto* element = static_cast<XmlElement*>(in.payload);
        if (text && element) *element = XmlElement(*text);
        return Bus::ReplyValue(in, out, text ? 1 : 0);
    });
    table.AddBus(Stage::Receiver, u"GetDocumentLinks", [this](const DataStruct& in, void* out) {
        const std::optional<QString> text = GetDocumentLinks(in.key);
        auto* element = static_cast<XmlElement*>(in.payload);
        if (text && element) *element = XmlElement(*text);
        return Bus::ReplyValue(in, out, text ? 1 : 0);
    });
}
