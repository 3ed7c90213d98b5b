#include "Main/dialogs/FolderLinks.h"
#include "Main/MainBus.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/server/ServerScripts.h"
#include <QComboBox>
#include <QHeaderView>
#include <QStringList>
#include <QTreeWidget>

namespace {
DocumentKey ServerObject(int id)
{
    DocumentKey key;
    key.id = id;
    return key;
}

// The link records of a "_links" element: its children, or, when the links
// came as escaped text, the children of the element that text holds.
std::vector<const XmlElement*> LinkRecords(const XmlElement& linksElement, XmlElement& parsedHolder)
{
    std::vector<const XmlElement*> records;
    const XmlElement* source = &linksElement;
    if (linksElement.children.empty() && !linksElement.text.isEmpty()) {
        parsedHolder = XmlElement(linksElement.text);
        source = &parsedHolder;
    }
    for (const XmlElement& child : source->children) records.push_back(&child);
    return records;
}
}  // namespace

QString Main::RunQuietScript(BusHandle session, const QString& script)
{
    const Main::DialogReply reply = Main::RunScript(session, script);
    return reply.ok ? reply.text : QString();
}

QString FolderLinks::NamesScript(const LinkList& links)
{
    if (links.empty()) return QString();
    QStringList ids;
    for (const LinkEntry& link : links) ids << QString::asprintf("%d", link.key.id);
    return QStringLiteral("<root><foreach name=x path=\"*\" where='_id in \"") + ids.join(u',') +
           QStringLiteral(
               "\"'><link><id><foreach[x]._id></id><name><foreach[x]._name.html></name></link>"
               "</foreach></root>");
}

QString FolderLinks::LibrariesScript()
{
    return QStringLiteral(
        "<root><foreach name=x path=\"settings.links.$\" type=folders><link><name><foreach[x]._id>"
        "</name><_name><foreach[x]._name.html></_name><links><foreach[x].links></links></link></foreach></root>");
}

void FolderLinks::Load(const XmlElement& linksElement, BusHandle session)
{
    links.clear();
    libraries.clear();
    libraryMounts.clear();
    XmlElement parsed;
    for (const XmlElement* record : LinkRecords(linksElement, parsed)) {
        LinkEntry link;
        const QString id = record->ChildText(QStringLiteral("id"));
        link.key = ServerObject(Main::ReplyInt(id));
        link.name = id;
        link.code = record->ChildText(QStringLiteral("code"));
        link.sort = record->ChildText(QStringLiteral("sort"));
        links.push_back(link);
    }
    if (!session) return;

    if (!links.empty()) {
        const XmlElement names = Main::ParseReply(Main::RunQuietScript(session, NamesScript(links)));
        for (const XmlElement& row : names.children) {
            const DocumentKey key = ServerObject(Main::ReplyInt(row.ChildText(QStringLiteral("id"))));
            for (LinkEntry& link : links)
                if (link.key == key) link.name = row.ChildText(QStringLiteral("name"));
        }
    }

    // Every library comes with its name and mount points in the one reply:
    // a read per library would make the dialog wait for each of them.
    const XmlElement found = Main::ParseReply(Main::RunQuietScript(session, LibrariesScript()));
    for (const XmlElement& library : found.children) {
        const int id = Main::ReplyInt(library.ChildText(QStringLiteral("name")));
        const XmlElement* named = library.Find(QStringLiteral("_name"));
        const QString name = named ? named->text : QString();
        const DocumentKey key = ServerObject(id);
        if (named)
            for (LinkEntry& link : links)
                if (link.key == key) link.name = name;
        LinkList mounts;
        if (const XmlElement* points = library.Find(QStringLiteral("links"))) {
            XmlElement parsedPoints;
            for (const XmlElement* point : LinkRecords(*points, parsedPoints)) {
                LinkEntry mount;
                mount.name = name;
                mount.key = key;
                mount.code = point->ChildText(QStringLiteral("code"));
                mount.mountName = point->ChildText(QStringLiteral("name"));
                mount.sort = point->ChildText(QStringLiteral("sort"));
                for (LinkEntry& link : links)
                    if (link.key == key && link.code == mount.code) {
                        link.mountName = mount.mountName;
                        link.sort = mount.sort;
                    }
                mounts.push_back(mount);
            }
        }
        libraries.push_back({id, name});
        libraryMounts.push_back(std::move(mounts));
    }
}

bool FolderLinks::Add(const LinkEntry& link)
{
    for (const LinkEntry& present : links)
        if (present.key == link.key) return false;
    links.push_back(link);
    return true;
}

void FolderLinks::Remove(int index)
{
    if (index < 0 || size_t(index) >= links.size()) return;
    links.erase(links.begin() + index);
}

void FolderLinks::Save(XmlElement& linksElement) const
{
    linksElement.children.clear();
    // A parsed element keeps its children's text too; it must not come back
    // when no link is left.
    linksElement.text.clear();
    for (const LinkEntry& link : links) {
        XmlElement record;
        record.SetName(QStringLiteral("link"));
        record.Add(QStringLiteral("id"), QString::asprintf("%d", link.key.id));
        record.Add(QStringLiteral("code"), link.code);
        record.Add(QStringLiteral("sort"), link.sort);
        linksElement.AddChild(record);
    }
}

LinkEntry FolderLinks::Direct(const QString& name, const QString& folderId, const QString& code)
{
    LinkEntry link;
    link.name = name;
    link.key = ServerObject(Main::ReplyInt(folderId));
    link.code = code;
    return link;
}

void FolderLinks::SetUpColumns(QTreeWidget* list, const std::function<QString(const QString&)>& translate)
{
    if (!list) return;
    list->setColumnCount(2);
    list->setHeaderLabels({translate(QStringLiteral("link_name")), translate(QStringLiteral("link_code"))});
    // The list's own width: it may not be laid out or shown yet.
    const int width = list->width();
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(0, width / 2);
}

QString FolderLinks::NameColumn(const LinkEntry& link) { return link.name + QString::asprintf(" (%d)", link.key.id); }

QString FolderLinks::CodeColumn(const LinkEntry& link)
{
    return link.mountName.isEmpty() ? link.code : link.mountName + QStringLiteral(" (") + link.code + u')';
}

void FolderLinks::Refresh(QTreeWidget* list) const
{
    if (!list) return;
    list->clear();
    for (const LinkEntry& link : links)
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{NameColumn(link), CodeColumn(link)}));
}

bool FolderLinks::FillMountPoints(QComboBox* library, QComboBox* mounts) const
{
    if (!library || !mounts || library->currentIndex() < 0) return false;
    const int position = library->currentData().toInt();
    mounts->clear();
    if (position < 0 || size_t(position) >= libraryMounts.size()) return true;
    const LinkList& points = libraryMounts[size_t(position)];
    for (size_t i = 0; i < points.size(); ++i) mounts->addItem(points[i].mountName, int(i));
    mounts->setCurrentIndex(-1);
    return true;
}

const LinkEntry* FolderLinks::ChosenMount(const QComboBox* library, const QComboBox* mounts) const
{
    if (!library || !mounts || library->currentIndex() < 0 || mounts->currentIndex() < 0) return nullptr;
    const int position = library->currentData().toInt();
    const int point = mounts->currentData().toInt();
    if (position < 0 || size_t(position) >= libraryMounts.size()) return nullptr;
    const LinkList& points = libraryMounts[size_t(position)];
    return point >= 0 && size_t(point) < points.size() ? &points[size_t(point)] : nullptr;
}

int FolderLinks::PickFolder(BusHandle window, int currentId, QString& name)
{
    DataStruct in = MakeCommand(u"GetMiniGrid");
    in.key.id = currentId;
    in.value = 1;
    DataStruct out = in;
    out.payload = &name;
    Bus::Send(window, &in, &out);
    return out.key.source == -1 ? out.key.id : 0;
}
