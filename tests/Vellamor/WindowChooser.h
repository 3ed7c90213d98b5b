#pragma once
// The connection window's document chooser answered the way the user
// answers it: the folder clicked in the chooser's tree, the document's row
// made current in its list with the keyboard, then OK or Cancel pressed.
// Used by the editor's fields that ask the window for documents.
#include "Main/dialogs/SelectDocument.h"
#include "Main/lists/GridContainer.h"
#include "tests/Main/dialogs/ChooserTestSupport.h"
#include <QAbstractScrollArea>
#include <QTest>

namespace WindowChooser {

constexpr int kForms = 11;

// The seed's Forms folder has no list template, so its rows would come
// without columns and the chooser's list could not tell one from another: the
// test gives it one with the id and the name.
inline void GiveFormsAList(TestServer::FakeServer& server)
{
    server.WithStore([](TestServer::ServerStore& s) {
        s.Root()
            .Child(QStringLiteral("grids"))
            .AddChild(XmlElement(QStringLiteral(
                "<grid><id>1101</id><parent>11</parent><default>1</default><name>Forms</name><header/><headerData/>"
                "<columns><row><name>_id</name><fieldname>_id</fieldname><desc>Id</desc><type>number</type>"
                "<width>60</width></row><row><name>_name</name><fieldname>_name</fieldname><desc>Name</desc>"
                "<type>text</type><width>200</width></row></columns><filter></filter></grid>")));
        for (XmlElement& f : s.Root().Child(QStringLiteral("folders")).children)
            if (const XmlElement* id = f.Find(QStringLiteral("id")); id && id->text == u"11")
                f.Set(QStringLiteral("grid"), QStringLiteral("1101"));
    });
}

struct Pick {
    QString folderName;  // clicked in the tree
    int folderId = 0;    // the folder the list must show before a row is picked
    int document = 0;    // the row made current
    int button = IDOK;   // pressed at the end
};

// What the chooser held when it was shown.
struct Seen {
    int shown = 0;
    DocumentKey current;
    DocumentKey folder;
};

inline bool ListShows(CSelectDocument& dialog, int folder)
{
    return QTest::qWaitFor(
        [&] {
            auto* list = qobject_cast<CGridContainer*>(dialog.Grid());
            return list && list->FolderKey().id == folder && !list->Loading() && list->RunningWorkers() == 0;
        },
        10000);
}

// Makes the document's row current as the user would: the row above it is
// made current, then the Down key moves to it (a move of the user is what
// the list reports to the chooser). Answers what went wrong, or nothing.
inline QString PickRow(CSelectDocument& dialog, int document)
{
    auto* list = qobject_cast<CGridContainer*>(dialog.Grid());
    if (!list) return QStringLiteral("no list");
    const std::vector<GridRow>& rows = list->LastRows();
    size_t at = 0;
    while (at < rows.size() && (rows[at].empty() || rows[at][0].key.id != document)) ++at;
    if (at == rows.size()) {
        QStringList ids;
        for (const GridRow& r : rows) ids << (r.empty() ? QStringLiteral("-") : QString::number(r[0].key.id));
        return QStringLiteral("no row for %1 among %2").arg(document).arg(ids.join(u','));
    }
    if (at == 0) return QStringLiteral("the document is the first row");
    list->SetCurrentDocument(rows[at - 1][0].key);
    auto* grid = list->findChild<QAbstractScrollArea*>();
    if (!grid) return QStringLiteral("no grid");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    if (dialog.current.id != document) return QStringLiteral("current is %1").arg(dialog.current.id);
    return QString();
}

// Answers the chooser with the pick; failures are added to failures.
inline int Answer(CSelectDocument& dialog, const Pick& pick, Seen& seen, QStringList& failures)
{
    ++seen.shown;
    seen.current = dialog.current;
    seen.folder = dialog.folder;
    dialog.show();
    QWidget* tree = dialog.TreeView().View();
    if (!QTest::qWaitFor([&] { return ChooserTest::ItemNamed(ChooserTest::TreeWidgetOf(tree), pick.folderName); },
                         10000))
        failures << QStringLiteral("no folder %1 in the tree").arg(pick.folderName);
    else if (!ChooserTest::ClickFolder(tree, pick.folderName))
        failures << QStringLiteral("folder %1 not clicked").arg(pick.folderName);
    else if (!ListShows(dialog, pick.folderId))
        failures << QStringLiteral("the list does not show folder %1").arg(pick.folderId);
    else if (const QString failed = PickRow(dialog, pick.document); !failed.isEmpty())
        failures << failed;
    return ModalSeam::PressButton(&dialog, pick.button);
}

}  // namespace WindowChooser
