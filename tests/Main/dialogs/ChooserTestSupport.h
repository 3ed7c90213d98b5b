#pragma once
// What the chooser tests share: folders of their own in the fake server's
// store (Press, 7, with documents 12 to 14 and Reports, 42, both below Site),
// a click on a folder of an embedded "Tree" view, and the view's folder names.
#include "tests/Main/frame/FrameTestSupport.h"
#include <QTest>
#include <QTreeWidget>

namespace ChooserTest {

inline DocumentKey Key(int id)
{
    DocumentKey k;
    k.id = id;
    return k;
}

inline void AddFolders(TestServer::FakeServer& server)
{
    server.WithStore([](TestServer::ServerStore& s) {
        XmlElement& folders = s.Root().Child(QStringLiteral("folders"));
        folders.AddChild(
            XmlElement(QStringLiteral("<folder><id>7</id><parent>1</parent><code>press</code>"
                                      "<name>Press</name><type>1002</type><grid>31</grid>"
                                      "<access>16</access></folder>")));
        folders.AddChild(
            XmlElement(QStringLiteral("<folder><id>42</id><parent>1</parent><code>reports</code>"
                                      "<name>Reports</name><type>1002</type><grid>31</grid>"
                                      "<access>16</access></folder>")));
        XmlElement& documents = s.Root().Child(QStringLiteral("documents"));
        for (int id : {12, 13, 14})
            documents.AddChild(XmlElement(QStringLiteral("<document><id>%1</id><parent>7</parent><type>article</type>"
                                                         "<status>1</status><sort>%1</sort><name>Press %1</name>"
                                                         "<fields><price>%2</price></fields></document>")
                                              .arg(id)
                                              .arg(id * 10)));
    });
}

inline QTreeWidget* TreeWidgetOf(QWidget* view) { return view ? view->findChild<QTreeWidget*>() : nullptr; }

inline QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& name)
{
    if (!tree) return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name) return *it;
    return nullptr;
}

inline QStringList Names(QTreeWidget* tree)
{
    QStringList names;
    if (tree)
        for (QTreeWidgetItemIterator it(tree); *it; ++it) names << (*it)->text(0);
    return names;
}

// A mouse click on the folder's line, as the user makes it.
inline bool ClickFolder(QWidget* view, const QString& name)
{
    QTreeWidget* tree = TreeWidgetOf(view);
    QTreeWidgetItem* item = ItemNamed(tree, name);
    if (!item) return false;
    tree->scrollToItem(item);
    const QRect r = tree->visualItemRect(item);
    if (r.isEmpty()) return false;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    return true;
}

// A "SelectItem" from a handle that is not the dialog's tree or list.
inline int SelectFromElsewhere(BusHandle to, BusHandle from, const DocumentKey& key)
{
    DataStruct d = MakeCommand(u"SelectItem");
    d.handle = from;
    d.key = key;
    return HostBus::BusSend(to, &d, &d);
}

}  // namespace ChooserTest
