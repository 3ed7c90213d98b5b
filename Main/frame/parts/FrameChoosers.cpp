#include "Main/frame/parts/FrameChoosers.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/dialogs/SelectDocument.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/server/ServerScripts.h"

namespace {
const QString kRoot = QStringLiteral("root");
const QString kLastFolder = QStringLiteral("last_selected_folder");

QString FilterOf(const DataStruct& in) { return in.payload ? *static_cast<const QString*>(in.payload) : QString(); }
}  // namespace

std::optional<XmlElement> Main::ReadSessionProfile(BusHandle session)
{
    if (!session) return std::nullopt;
    QString text;
    if (!Main::ReadSucceeded(Main::SessionRequest(session, u"ReadProfile", 0, 0, text).value)) return std::nullopt;
    XmlElement profile(text);
    profile.SetName(kRoot);
    return profile;
}

FrameChoosers::FrameChoosers(const FrameServices& services, DocumentStore& documents)
    : m_context(services.context), m_session(services.session), m_documents(documents)
{}

XmlElement FrameChoosers::ReadUserProfile()
{
    if (std::optional<XmlElement> profile = Main::ReadSessionProfile(m_session.Handle())) return *profile;
    XmlElement empty;
    empty.SetName(kRoot);
    return empty;
}

void FrameChoosers::MergeUserProfile(const XmlElement& changes)
{
    std::optional<XmlElement> profile = Main::ReadSessionProfile(m_session.Handle());
    if (!profile) return;
    profile->Merge(changes);
    QString written = profile->ToString();
    DataStruct write = MakeCommand(u"WriteProfile");
    write.payload = &written;
    Bus::Send(m_session.Handle(), &write, &write);
}

DocumentKey FrameChoosers::StartFolder(const DocumentKey& start)
{
    DocumentKey folder;
    if (!start.IsEmpty()) {
        // A document that cannot be read says so and starts at the root.
        if (const std::optional<QString> text = m_documents.ReadDocumentText(1, start))
            folder.id = Main::StoredInt(XmlElement(*text).ChildText(QStringLiteral("_parent_id")));
    } else {
        folder.id = Main::StoredInt(ReadUserProfile().ChildText(kLastFolder));
    }
    return folder;
}

bool FrameChoosers::RunChooser(const QString& filter, const DocumentKey& start, CSelectDocument& dialog)
{
    dialog.sessionHandle = m_session.Handle();
    const DocumentKey folder = StartFolder(start);
    dialog.treeFilter = filter;
    dialog.SelectDocument(start, folder);
    if (dialog.DoModal() != IDOK) return false;
    XmlElement changes;
    changes.SetName(kRoot);
    changes.Set(kLastFolder, QString::number(dialog.folder.id));
    MergeUserProfile(changes);
    return true;
}

DocumentKeyList FrameChoosers::SelectDocuments(const QString& filter, const DocumentKey& start)
{
    CSelectDocument dialog(m_context.window);
    if (!RunChooser(filter, start, dialog)) return {};
    return dialog.selected;
}

DocumentKey FrameChoosers::SelectDocument(const QString& filter, const DocumentKey& start)
{
    CSelectDocument dialog(m_context.window);
    if (!RunChooser(filter, start, dialog)) return {};
    return dialog.current;
}

QString FrameChoosers::DocumentName(const DocumentKey& key)
{
    const std::optional<QString> text = m_documents.ReadDocumentText(1, key);
    return text ? XmlElement(*text).ChildText(QStringLiteral("_name")) : QString();
}

void FrameChoosers::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    table.AddBus(Stage::FrameList, u"GetMiniGrid", [this](const DataStruct& in, void* out) {
        const DocumentKey chosen = SelectDocument(FilterOf(in), in.key);
        if (!out) return 1;
        // The caller's own record comes back with the choice in key; its
        // text receives the name only when asked for with value.
        auto* reply = static_cast<DataStruct*>(out);
        reply->key = chosen;
        if (reply->payload && in.value != 0 && !chosen.IsEmpty())
            *static_cast<QString*>(reply->payload) = DocumentName(chosen);
        return 1;
    });
    table.AddBus(Stage::FrameList, u"GetMiniGridList", [this](const DataStruct& in, void* out) {
        const DocumentKeyList chosen = SelectDocuments(FilterOf(in), in.key);
        auto* reply = static_cast<DataStruct*>(out);
        if (reply && reply->payload && !chosen.empty()) *static_cast<DocumentKeyList*>(reply->payload) = chosen;
        return 1;
    });
}
