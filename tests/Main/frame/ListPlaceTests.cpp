// Where the user stands in the folder's list after every way the list is
// read again, on a logged-in window against the fake server: a change of
// status, a pushed refresh, a publish the server answers with its update
// message, a delete and a restore. The current and the selected rows stay on
// the documents the user picked while they are listed; a picked document
// that is gone hands the place to the one after it (else before it), never
// to the first row; and what a key would act on is what is highlighted.
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/frame/parts/FrameContextMenus.h"
#include "Main/frame/parts/FrameClipboard.h"
#include "Main/frame/parts/FrameDeletePublish.h"
#include "Main/frame/parts/FrameMoveStatus.h"
#include "Main/frame/ContextMenus.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "xcontrols/MenuSeam.h"
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QAbstractScrollArea>
#include <QTest>
#include <algorithm>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

const DocumentKey kNewsFolder = ServerKey(2);
const DocumentKey kBin = ServerKey(4);

// What the list shows picked: its current document and its selected ones.
struct Picked {
    int current = 0;
    std::vector<int> selected;  // ascending
    bool operator==(const Picked& o) const { return current == o.current && selected == o.selected; }
};

std::ostream& operator<<(std::ostream& os, const Picked& p)
{
    os << "current " << p.current << ", selected {";
    for (int id : p.selected) os << ' ' << id;
    return os << " }";
}

class ListPlaceTest : public WindowOnBus {
protected:
    void TearDown() override
    {
        MenuSeam::SetResponder({});
        MenuSeam::ClearShown();
        WindowOnBus::TearDown();
    }
    CDocumentContainer* List() const { return frame->Panes().CurrentList(); }
    // The folder's list, read and holding the focus.
    CDocumentContainer* Show(const DocumentKey& folder)
    {
        Select(folder);
        CDocumentContainer* list = List();
        if (!list) return nullptr;
        Focus(list);
        return list;
    }
    static std::vector<int> Ids(const std::vector<DocumentKey>& keys)
    {
        std::vector<int> ids;
        for (const DocumentKey& k : keys) ids.push_back(k.id);
        return ids;
    }
    static Picked PickedIn(const CDocumentContainer* list)
    {
        std::vector<DocumentKey> keys;
        list->GetSelectedDocuments(keys);
        Picked p{list->GetCurrentDocument().id, Ids(keys)};
        std::sort(p.selected.begin(), p.selected.end());
        return p;
    }
    // The rows as the grid shows them, top down (the selection is put back).
    static std::vector<int> Rows(CDocumentContainer* list)
    {
        const Picked before = PickedIn(list);
        std::vector<DocumentKey> keys;
        list->SelectAll();
        list->GetSelectedDocuments(keys);
        list->SetCurrentDocument(ServerKey(before.current));
        return Ids(keys);
    }
    // Picks the documents as the user does: the first one, then Ctrl and a
    // click on each of the others; the last one clicked is the current one.
    void Pick(CDocumentContainer* list, const std::vector<int>& ids)
    {
        ASSERT_FALSE(ids.empty());
        const std::vector<int> rows = Rows(list);
        auto* view = list->findChild<QAbstractScrollArea*>();
        ASSERT_TRUE(view);
        list->SetCurrentDocument(ServerKey(ids.front()));
        for (size_t i = 1; i < ids.size(); ++i) {
            const auto at = std::find(rows.begin(), rows.end(), ids[i]);
            ASSERT_NE(at, rows.end()) << ids[i] << " is not listed";
            QRect cell;
            DataStruct where = MakeCommand(u"GetCellRect");
            where.value = 0;  // the id column: read-only, no editor opens
            where.value2 = int(at - rows.begin());
            where.payload = &cell;
            HostBus::BusSend(list->GridHandle(), &where, nullptr);
            ASSERT_TRUE(view->viewport()->rect().contains(cell.center())) << ids[i] << " is not in view";
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
        ASSERT_EQ(PickedIn(list).current, ids.back());
    }
    // Waits for the list the folder is shown in again (a new one, or the
    // same read once more) to have its rows.
    bool ReadAgain(int readsBefore)
    {
        return WaitFor([&] { return Reads() > readsBefore && ListsIdle(*frame) && List(); }, 10000);
    }
    int Reads() const { return int(Actions().count(u"readGridXml"_s)); }
    // The window has stopped asking the server: nothing new in its log for
    // a while (a page loads in its own process and may ask a moment later).
    bool Settled()
    {
        qsizetype seen = -1;
        QElapsedTimer quiet;
        return WaitFor([&] {
            if (const qsizetype now = qsizetype(server.Log().size()); now != seen) {
                seen = now;
                quiet.start();
            }
            return ListsIdle(*frame) && quiet.elapsed() >= 300;
        });
    }
    int Push(const QString& message)
    {
        DataStruct pushed = MakeCommand(u"CommunicatorMessage");
        QString text = message;
        pushed.payload = &text;
        return HostBus::BusSend(frame->OwnHandle(), &pushed, nullptr);
    }
    // Boxes and dialogs: the status dialog picks "Published", the others OK.
    void AnswerTheDialogs()
    {
        ModalSeam::SetResponder([this](ModalRequest& r) {
            if (auto* status = dynamic_cast<CDocumentStatusChange*>(r.dialog)) {
                ModalSeam::SelectControlItem(status, 1029, 2);
                return ModalSeam::PressButton(status, IDOK);
            }
            if (auto* box = qobject_cast<CErrorBox*>(r.dialog)) errorBoxes << box->Message() + u'|' + box->Details();
            return r.dialog ? ModalSeam::PressButton(r.dialog, IDOK) : int(IDOK);
        });
    }
    // The list's menu of the clicked document, the item with that text chosen.
    void ChooseFromTheMenu(int clicked, const QString& item)
    {
        MenuSeam::SetResponder([item](const MenuRequest& r) {
            for (const MenuItem& i : r.items)
                if (i.text == item || i.text.startsWith(item + u'\t')) return i.id;
            return 0;
        });
        frame->ContextMenus().ShowGridMenu(false, ServerKey(clicked), QPoint(10, 10));
    }
    void Bin(std::initializer_list<int> ids)
    {
        server.WithStore([&](TestServer::ServerStore& s) {
            for (XmlElement& d : s.Root().Child(u"documents"_s).children)
                if (std::find(ids.begin(), ids.end(), d.ChildText(u"id"_s).toInt()) != ids.end())
                    d.Set(u"deleted"_s, u"1"_s);
        });
    }
};

TEST_F(ListPlaceTest, EveryReloadKeepsTheRowsTheUserPicked)
{
    OpenWindow();
    frame->resize(1000, 1100);  // every row of News in view
    Bin({205, 206, 207});
    AnswerTheDialogs();
    struct Case {
        const char* name;
        DocumentKey folder;
        std::vector<int> pick;  // the last one is the current one
        std::function<void()> reload;
        Picked expected;
    };
    // clang-format off
    const Case cases[] = {
        {"a change of status of the clicked document", kNewsFolder, {202, 200},
         [this] { ChooseFromTheMenu(200, u"status_change"_s); }, {200, {200, 202}}},
        {"a refresh the server pushes", kNewsFolder, {201, 203, 209},
         [this] {
             Push(u"<message><type>refreshGrid</type><id>7</id><text>2</text></message>"_s);
         }, {209, {201, 203, 209}}},
        {"a publish, and the server's word that the documents changed", kNewsFolder, {208, 200},
         [this] {
             EXPECT_TRUE(frame->DeletePublish().OnPublish());
             Push(u"<message><type>event</type><id>8</id><text><event>UpdateDocument</event><id>200</id>"
                    "<title>Published</title><text>News 02</text></text></message>"_s);
         }, {200, {200, 208}}},
        {"a delete: the row after the deleted ones", kNewsFolder, {203, 204},
         [this] { EXPECT_TRUE(frame->DeletePublish().OnDocumentDelete()); }, {208, {208}}},
        {"a restore out of the recycle bin: the row after it", kBin, {206},
         [this] { ChooseFromTheMenu(206, u"restore"_s); }, {207, {207}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDocumentContainer* list = Show(c.folder);
        ASSERT_TRUE(list);
        Pick(list, c.pick);
        ClearRecords();
        const int reads = Reads();
        c.reload();
        ASSERT_TRUE(ReadAgain(reads)) << Actions().join(u' ').toStdString();
        EXPECT_EQ(PickedIn(List()), c.expected);
        EXPECT_TRUE(WaitFor([&] {
            // The wait's progress window can show and close within one slow
            // request; its activation then reaches the offscreen platform after
            // it is gone, and no window is left active. A window manager hands
            // the activation back to the window: so does the test, and the
            // window's own focus must still be in the list.
            if (!QApplication::activeWindow()) QApplication::setActiveWindow(frame.get());
            return Main::HoldsFocus(List());
        })) << "the keys still go to the list";
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    }
}

// The place survives a reload that is asked for while the one before is
// still on its way, and one of a list that replaced the list the user
// picked in before its rows came.
TEST_F(ListPlaceTest, ReloadsOneOnAnotherKeepThePlace)
{
    OpenWindow();
    frame->resize(1000, 1100);
    AnswerTheDialogs();
    CDocumentContainer* list = Show(kNewsFolder);
    ASSERT_TRUE(list);
    Pick(list, {210, 212});
    // The status dialog's reload makes a new list; the pushed refresh comes
    // before its rows do.
    const int reads = Reads();
    ChooseFromTheMenu(212, u"status_change"_s);
    Push(u"<message><type>refreshGrid</type><id>9</id><text>2</text></message>"_s);
    ASSERT_TRUE(WaitFor([&] { return Reads() >= reads + 2 && ListsIdle(*frame); }, 10000))
        << Actions().join(u' ').toStdString();
    EXPECT_EQ(PickedIn(List()), (Picked{212, {210, 212}}));
}

// A move and a paste each read the list once: its rows, the current
// document and the preview of it go out once apiece, not once for the
// window's refresh and again for the list's own reload.
TEST_F(ListPlaceTest, AMoveAndAPasteReadTheListTheDocumentAndThePreviewOnce)
{
    OpenWindow();
    frame->resize(1000, 1100);
    struct Case {
        const char* name;
        int picked;
        std::function<void()> act;
        int previewed;  // the current document afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"a move of the current document", 205,
         [this] {
             ModalSeam::SetResponder([this](ModalRequest& r) {
                 if (auto* move = dynamic_cast<CMoveDocuments*>(r.dialog)) {
                     move->target = ServerKey(5);
                     return int(IDOK);
                 }
                 if (auto* box = qobject_cast<CErrorBox*>(r.dialog)) errorBoxes << box->Message() + u'|' + box->Details();
                 return int(IDOK);
             });
             EXPECT_TRUE(frame->MoveStatus().OnDocumentMove());
         }, 206},
        {"Ctrl+V of the window's own copy", 201,
         [this] {
             AnswerTheDialogs();
             QGuiApplication::clipboard()->clear();
             frame->Clipboard().SetCopyList({ServerKey(200)});
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
         }, 201},
    };
    // clang-format on
    const auto previews = [this] {
        int n = 0;
        for (const TestServer::LoggedRequest& r : server.Log()) n += r.path.contains("_action=preview");
        return n;
    };
    // Documents read more than once (the preview's own and those of its
    // link tabs, the paste's copy).
    const auto readTwice = [this] {
        QStringList ids, twice;
        for (const TestServer::LoggedRequest& r : server.Log()) {
            if (r.Action() != u"readDocument") continue;
            if (ids.contains(r.Value(u"id"_s))) twice << r.Value(u"id"_s);
            ids << r.Value(u"id"_s);
        }
        return twice;
    };
    // What the window asked, in order: actions with their id, pages by address.
    const auto asked = [this] {
        QStringList all;
        for (const TestServer::LoggedRequest& r : server.Log()) {
            if (r.Action() == u"keepAlive") continue;
            all << (r.Action().isEmpty() ? QString::fromUtf8(r.path) : r.Action() + u' ' + r.Value(u"id"_s));
        }
        return all.join(u", "_s).toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDocumentContainer* list = Show(kNewsFolder);
        ASSERT_TRUE(list);
        if (!frame->Panes().PreviewSwitchedOn()) frame->OnCommand(CChildFrame::CmdPreview);
        ASSERT_TRUE(frame->Panes().LowerHoldsPreview());
        Focus(list);
        Pick(list, {c.picked});
        ASSERT_TRUE(WaitFor([&] { return previews() > 0 && ListsIdle(*frame); }));
        ASSERT_TRUE(Settled());
        ClearRecords();

        c.act();
        ASSERT_TRUE(WaitFor([&] { return Reads() > 0 && previews() > 0 && ListsIdle(*frame); }, 10000))
            << Actions().join(u' ').toStdString();
        ASSERT_TRUE(Settled());
        EXPECT_EQ(Reads(), 1) << asked();
        EXPECT_EQ(readTwice(), QStringList()) << asked();
        EXPECT_EQ(previews(), 1) << asked();
        EXPECT_EQ(List()->GetCurrentDocument().id, c.previewed);
        EXPECT_EQ(frame->Panes().PreviewedDocument().id, c.previewed);
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    }
}

}  // namespace
