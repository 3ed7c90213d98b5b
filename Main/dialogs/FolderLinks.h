#pragma once
// The links of a document type or a folder: references to folders, each a
// mount point of a link library (a folder below "settings.links" whose
// "links" field lists its mount points) or a folder chosen directly, with a
// code. Only the folder id, the code and the sort value are stored
// ("_links" of the record: link{id, code, sort}); names come from the server
// when the editor opens.
#include "Main/model/server/ServerRecords.h"
#include "bus/DataStruct.h"
#include "xml/XmlElement.h"
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QComboBox;
class QTreeWidget;

struct LinkEntry {
    QString name;       // the linked folder's name, or the library's
    DocumentKey key;    // the linked folder or library (a server object)
    QString code;       // the link's code; a library link's is its mount point's
    QString mountName;  // the mount point's name; empty for a direct link
    QString sort;       // the mount point's sort value; empty for a direct link
};
using LinkList = std::vector<LinkEntry>;

class FolderLinks {
public:
    LinkList links;
    // The libraries read, in the server's order: id = the library's folder
    // id, name = its "_name". libraryMounts holds the mount points of each,
    // under the same position.
    IdNameList libraries;
    std::vector<LinkList> libraryMounts;

    // Takes the links of a record's "_links" element, then asks the server
    // for the linked folders' names and, in one script, for every link
    // library with its name and mount points, naming library links by their
    // library and mount point. However many libraries there are, that is two
    // requests at most. Failed requests leave names and libraries missing,
    // silently.
    void Load(const XmlElement& linksElement, BusHandle session);
    // Appends a link unless one to the same folder or library is there.
    bool Add(const LinkEntry& link);
    // Removes the link at that position; nothing for a bad position.
    void Remove(int index);
    // Empties linksElement (its name stays) and writes a link{id, code, sort}
    // per link.
    void Save(XmlElement& linksElement) const;

    // A direct link as the page's fields give it: the folder id text read as
    // an integer (0 when it holds none).
    static LinkEntry Direct(const QString& name, const QString& folderId, const QString& code);

    // The two scripts. The names script is empty without links; ids go into
    // it as integers only.
    static QString NamesScript(const LinkList& links);
    static QString LibrariesScript();

    // The list of links: two columns ("link_name" and "link_code", in the
    // texts translate gives), the first half the list's width.
    static void SetUpColumns(QTreeWidget* list, const std::function<QString(const QString&)>& translate);
    // One row per link: name + " (id)", then the mount point's name and
    // code in brackets, or the code alone.
    void Refresh(QTreeWidget* list) const;
    static QString NameColumn(const LinkEntry& link);
    static QString CodeColumn(const LinkEntry& link);

    // The library box's choice puts that library's mount points into the
    // mount box, none chosen; false (boxes untouched) without a choice.
    bool FillMountPoints(QComboBox* library, QComboBox* mounts) const;
    // The mount point the two boxes choose; nullptr when either has none.
    const LinkEntry* ChosenMount(const QComboBox* library, const QComboBox* mounts) const;
    // Asks the window for a folder with its small folder chooser, starting
    // at currentId; the chosen server folder's id (its name in name), or 0.
    static int PickFolder(BusHandle window, int currentId, QString& name);
};

namespace Main {
// Runs a script in the session; the reply text, empty after a failure,
// which is not shown (for readers whose missing data simply stays missing).
QString RunQuietScript(BusHandle session, const QString& script);
}  // namespace Main
