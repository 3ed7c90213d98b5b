// The demo forms of the fake server's Forms folder in the built editor
// (bin/DLL/Vellamor.so) opened by a logged-in connection window: the tree
// fields filled from the data script the server evaluated, the user's
// choices stored and their change scripts run on the server; the small
// fields with the template name the window hands out, and a save that stores
// the colour only when it changed and never blanks what the grid field's
// code holds.
#include "Main/model/tree/FolderNode.h"
#include "tests/Vellamor/EditorWindow.h"
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QListWidget>
#include <QTreeWidget>

using namespace EditorWindowTest;
using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

class WindowFields : public EditorWindowOnBus {
protected:
    void SetUp() override
    {
        EditorWindowOnBus::SetUp();
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        CloseEditor();
        EditorWindowOnBus::TearDown();
    }

    static QStringList Selected(QTreeWidget* tree)
    {
        QStringList s;
        for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::Selected); *it; ++it) s << (*it)->text(0);
        return s;
    }
    static void Click(QTreeWidget* tree, const QString& caption, Qt::KeyboardModifiers modifiers = {})
    {
        const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        tree->scrollToItem(found.front());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualItemRect(found.front()).center());
    }
};

TEST_F(WindowFields, TheTreeFieldsShowTheServersNodesAndStoreTheChosenIds)
{
    QWidget* window = OpenDocument(650);
    ASSERT_TRUE(window) << Kinds().join(u',').toStdString();
    const QList<QTreeWidget*> trees = window->findChildren<QTreeWidget*>();
    ASSERT_EQ(trees.size(), 2);
    QTreeWidget* section =
        trees[0]->topLevelItemCount() && trees[0]->selectionMode() == QAbstractItemView::SingleSelection ? trees[0]
                                                                                                         : trees[1];
    QTreeWidget* topics = section == trees[0] ? trees[1] : trees[0];

    // The nodes the data script gave: the site with its folders below it.
    for (QTreeWidget* treeField : {section, topics}) {
        ASSERT_EQ(treeField->topLevelItemCount(), 1);
        QTreeWidgetItem* site = treeField->topLevelItem(0);
        EXPECT_EQ(site->text(0), "Site");
        QStringList folders;
        for (int i = 0; i < site->childCount(); ++i) folders << site->child(i)->text(0);
        EXPECT_EQ(folders, (QStringList{"News", "About", "Archive", "Filtered", "Comments", "Generic list", "People",
                                        "Gallery", "Forms", "Mirevo"}));
        EXPECT_TRUE(site->isExpanded()) << "the way to the chosen nodes is open";
    }
    // The stored values chose them.
    EXPECT_EQ(Selected(section), QStringList{"Archive"});
    EXPECT_EQ(Selected(topics), (QStringList{"News", "Gallery"}));

    // Each choice of the user runs the field's change script on the server, once.
    server.ClearLog();
    Click(topics, QStringLiteral("About"), Qt::ControlModifier);
    EXPECT_EQ(Actions().count(u"quorscript"_s), 1);
    Click(topics, QStringLiteral("People"), Qt::ControlModifier);
    EXPECT_EQ(Actions().count(u"quorscript"_s), 2);
    Click(section, QStringLiteral("News"));
    EXPECT_EQ(Actions().count(u"quorscript"_s), 2) << "the first tree has no change script";

    server.ClearLog();
    EXPECT_EQ(Save(), 0);
    EXPECT_TRUE(Actions().contains(u"writeDocument"_s)) << Actions().join(u',').toStdString();
    EXPECT_EQ(StoredField(650, "section"), "2");
    EXPECT_EQ(StoredField(650, "topics"), "2,3,80,9");
    EXPECT_EQ(StoredField(650, "title"), "Where it belongs");
}

TEST_F(WindowFields, TheSmallFieldsShowTheTemplateNameAndSaveOnlyAChangedColour)
{
    QWidget* window = OpenDocument(652);
    ASSERT_TRUE(window) << Kinds().join(u',').toStdString();
    // The nested field names the template the window's list holds under its code.
    WaitFor([&] {
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->text() == u"Article form") return true;
        return false;
    });
    QStringList labels;
    for (QLabel* l : window->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(u"Article form"_s)) << labels.join(u'|').toStdString();

    // Nothing changed: nothing is written, the grid's code keeps its text.
    server.ClearLog();
    EXPECT_EQ(Save(), 0);
    EXPECT_FALSE(Actions().contains(u"writeDocument"_s)) << Actions().join(u',').toStdString();

    QLineEdit* colour = nullptr;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (e->text() == u"#3366CC") colour = e;
    ASSERT_TRUE(colour);
    colour->selectAll();
    QTest::keyClicks(colour, u"#FF0000"_s);
    server.ClearLog();
    EXPECT_EQ(Save(), 0);
    EXPECT_TRUE(Actions().contains(u"writeDocument"_s)) << Actions().join(u',').toStdString();
    EXPECT_EQ(StoredField(652, "tint"), "#FF0000");
    EXPECT_EQ(StoredField(652, "table"), "kept as it is");
    EXPECT_EQ(StoredField(652, "access"), "Roles: Editors");
    EXPECT_EQ(StoredField(652, "1050"), "<missing>");
    EXPECT_EQ(StoredField(652, "-"), "<missing>");
    EXPECT_TRUE(Kinds().isEmpty()) << Kinds().join(u',').toStdString();
}

}  // namespace

namespace {
// The linked-documents demo (document 840 links 841 and 842): the titles the
// server evaluated show in the field, and a save without a change to the
// field writes nothing under its code.
TEST_F(WindowFields, TheLinkedDocumentsShowTheirTitlesAndAnUnchangedListIsNotWritten)
{
    QWidget* window = OpenDocument(840);
    ASSERT_TRUE(window) << Kinds().join(u',').toStdString();
    QListWidget* list = nullptr;
    for (QListWidget* l : window->findChildren<QListWidget*>())
        if (l->count() > 0) list = l;
    ASSERT_TRUE(list);
    QStringList titles;
    for (int r = 0; r < list->count(); ++r) titles << list->item(r)->text();
    EXPECT_EQ(titles, (QStringList{"Annual report", "Plan: phase two"}));

    server.ClearLog();
    EXPECT_EQ(Save(), 0);
    for (const TestServer::LoggedRequest& r : server.Log())
        if (r.Action() == u"writeDocument"_s) {
            EXPECT_FALSE(r.request.payload.contains("related")) << r.request.payload.toStdString();
        }
    EXPECT_EQ(StoredField(840, "related"), "841,842");
}
}  // namespace
