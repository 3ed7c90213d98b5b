// The connection window's keys by where the focus is, on a logged-in window
// against the fake server with the preview open on a document with linked
// lists: each key acts on what the focused widget shows (the list's rows, a
// cell's row, the tree's folder, a preview list's rows) or on nothing,
// never on a list behind the widget the user is in. What acted is what a
// person would see of it: the rows selected, the dialogs shown, the requests
// the server heard, the documents opened and copied. The preview's page is a
// real page, so this program registers the page scheme first.
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/frame/CellEditing.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/lists/GridBar.h"
#include "Main/lists/GridContainer.h"
#include "Main/lists/PreviewPane.h"
#include "xcontrols/XTabWindow.h"
#include <QLineEdit>
#include <QTest>
#include <QWebEngineView>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

const DocumentKey kNews{2, -1, 0, 0, -1, 0};
constexpr int kPicked = 100;  // the row of the window's list the user picked, previewed
constexpr int kCopied = 300;  // the document the window holds to paste

class FocusKeysTest : public WindowOnBus {
protected:
    void SetUp() override
    {
        WindowOnBus::SetUp();
        OpenWindow(106);
        EditorCalls editors;
        editors.openDocument = [this](BusHandle, const DocumentKey& key, const DocumentKey&) {
            acted << u"open %1"_s.arg(key.id);
            return 1;
        };
        editors.openNew = [this](BusHandle, const XmlElement*, const DocumentKey& parent) {
            acted << u"new in %1"_s.arg(parent.id);
            return DocumentKey();
        };
        UseEditors(frame->OpenInsert(), editors);
        ASSERT_NO_FATAL_FAILURE(Select(kNews));
        frame->OnCommand(CChildFrame::CmdPreview);  // the page tab too
        list = qobject_cast<CGridContainer*>(frame->Panes().CurrentList());
        ASSERT_NE(list, nullptr);
        // The list reports its row as the grid does when the user stands on it.
        DataStruct row = MakeCommand(u"SelectItem");
        row.handle = list->GridHandle();
        row.key = ServerKey(kPicked);
        HostBus::BusSend(list->OwnHandle(), &row, nullptr);
        preview = frame->Panes().GetPreviewPane();
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(WaitFor([&] { return preview->ShownDocument() == ServerKey(kPicked) && PreviewList(); }));
        ASSERT_TRUE(WaitFor([&] { return ListsIdle(*frame) && PreviewList()->LastRows().size() == 2; }));
        // The server hears every change and keeps its store as it was, so
        // that each key meets the same rows.
        for (const QString& action :
             {u"deleteDocument"_s, u"deleteDocumentList"_s, u"publishDocument"_s, u"moveDocument"_s})
            server.SetAction(action, [](const TestServer::LoggedRequest&, TestServer::ServerStore&) {
                return TestServer::ReplyPlan::Status(1);
            });
        // A pasted copy is made as the document it copies.
        server.SetAction(u"createDocument"_s, [](const TestServer::LoggedRequest&, TestServer::ServerStore&) {
            TestServer::ReplyPlan made = TestServer::ReplyPlan::Status(1);
            made.head = {{u"id"_s, QString::number(kCopied)}};
            return made;
        });
        // Every dialog answered: the deletion goes ahead into the recycle
        // bin, anything else is cancelled.
        ModalSeam::SetResponder([this](ModalRequest& r) {
            acted << u"dialog "_s + r.kind;
            if (auto* d = dynamic_cast<CDeleteDocument*>(r.dialog)) {
                ModalSeam::SetControlCheck(r.dialog, 1063, true);
                return ModalSeam::PressButton(d, IDOK);
            }
            return int(IDCANCEL);
        });
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        WindowOnBus::TearDown();
    }
    // The preview's list of the document's comments, shown.
    CGridContainer* PreviewList() const
    {
        for (int i = 0; i < int(preview->Tabs().size()); ++i)
            if (auto* tab = qobject_cast<CGridContainer*>(preview->PageWindow(i));
                tab && preview->Tabs()[size_t(i)].caption == u"Comments") {
                if (preview->SelectedTab() != i) {
                    preview->TabControl().SetCurSel(i);
                    preview->OnTabSelChange();
                }
                return tab;
            }
        return nullptr;
    }
    static std::vector<int> SelectedIds(const CDocumentContainer* l)
    {
        std::vector<DocumentKey> keys;
        if (l) l->GetSelectedDocuments(keys);
        std::vector<int> ids;
        for (const DocumentKey& k : keys) ids.push_back(k.id);
        return ids;
    }
    // The page of the preview's first tab, shown.
    QWidget* PreviewPage() const
    {
        preview->TabControl().SetCurSel(0);
        preview->OnTabSelChange();
        auto* page = preview->findChild<QWebEngineView*>();
        return page && page->isVisible() ? page : nullptr;
    }
    // The preview's tab strip, its first list tab shown.
    QWidget* PreviewTabs() const
    {
        PreviewList();
        return preview->findChild<XTabWindow*>();
    }
    // The row the user picked in the window's list and the first comment in
    // the preview's, each the one row selected; the preview on its document,
    // a document copied to paste.
    void StandOnThePickedRows()
    {
        ASSERT_TRUE(WaitFor([&] { return ListsIdle(*frame); }));
        if (preview->ShownDocument() != ServerKey(kPicked)) {
            frame->Panes().PreviewDocument(true, ServerKey(kPicked));
            ASSERT_TRUE(WaitFor([&] { return ListsIdle(*frame) && PreviewList()->LastRows().size() == 2; }));
        }
        list->SetCurrentDocument(ServerKey(kPicked));
        CGridContainer* comments = PreviewList();
        comments->SetCurrentDocument(comments->LastRows().front()[0].key);
        frame->Clipboard().SetCopyList({ServerKey(kCopied)});
        ASSERT_EQ(SelectedIds(list), std::vector<int>{kPicked});
        ASSERT_EQ(SelectedIds(comments).size(), 1u);
        rowsShown = list->LastRows().size();
    }
    // The list's search emptied again and the list read anew.
    void ClearSearch()
    {
        QLineEdit* edit = list->SearchBox()->edit;
        edit->clear();
        if (list->LastRows().size() == rowsShown) return;
        Focus(edit);
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return ListsIdle(*frame) && list->LastRows().size() == rowsShown; }));
    }
    // What acted since the key: the dialogs shown, the requests that change
    // something, the documents opened; the rows selected, the documents to
    // paste, the document previewed, the rows listed where they changed;
    // the focused text field's text selected.
    QStringList WhatActed(const QLineEdit* field) const
    {
        QStringList what = acted;
        what << Writes();
        if (const std::size_t n = SelectedIds(list).size(); n != 1) what << u"rows %1"_s.arg(n);
        if (const std::size_t n = SelectedIds(PreviewList()).size(); n != 1) what << u"preview rows %1"_s.arg(n);
        const std::vector<DocumentKey>& copied = frame->Clipboard().CopyList();
        if (copied != std::vector<DocumentKey>{ServerKey(kCopied)}) {
            QStringList ids;
            for (const DocumentKey& key : copied) ids << QString::number(key.id);
            what << u"copy "_s + ids.join(u',');
        }
        if (preview->ShownDocument() != ServerKey(kPicked)) what << u"preview %1"_s.arg(preview->ShownDocument().id);
        if (list->LastRows().size() != rowsShown) what << u"searched"_s;
        if (field && !field->text().isEmpty() && field->selectedText() == field->text()) what << u"its text"_s;
        return what;
    }
    // The requests that change something, with the ids they name.
    QStringList Writes() const
    {
        QStringList out;
        for (const TestServer::LoggedRequest& r : server.Log()) {
            const QString a = r.Action();
            if (a.isEmpty() || a == u"keepAlive" || a.startsWith(u"read") || a.startsWith(u"get") ||
                a == u"quorscript" || a == u"executeScript")
                continue;
            QString line = a;
            if (!r.Value(u"id"_s).isEmpty()) line += u" id="_s + r.Value(u"id"_s);
            const XmlElement payload(QString::fromUtf8(r.request.payload));
            if (a == u"createDocument")
                line += u" parent="_s + payload.ChildText(u"_parent_id"_s);
            else if (a.startsWith(u"delete"))
                line += u" ["_s + QString::fromUtf8(r.request.payload) + u']';
            out << line;
        }
        return out;
    }

    CGridContainer* list = nullptr;
    CPreviewPane* preview = nullptr;
    QStringList acted;
    std::size_t rowsShown = 0;
};

// Each key from each place the focus can be: what acted, beyond the list
// standing on the row the user picked, the preview showing its document and
// the window holding a copied document to paste. A key acts on the rows of
// the list it is pressed in (a cell's editor stands on its row), on the
// tree's folder, or not at all: the search box and the preview's page take
// the key themselves, and no key reaches the list behind them.
TEST_F(FocusKeysTest, EachKeyActsOnWhatTheFocusedWidgetShowsOrOnNothing)
{
    QPoint editableCell{5, 12};
    struct Place {
        const char* name;
        std::function<QWidget*()> focus;
    };
    const Place places[] = {
        {"the list", [&]() -> QWidget* { return list; }},
        {"its cell's editor", [&]() -> QWidget* { return OpenCellEditor(list, editableCell); }},
        {"its search box", [&]() -> QWidget* { return list->SearchBox()->edit; }},
        {"the tree", [&]() -> QWidget* { return frame->Tree().View(); }},
        {"the preview pane", [&]() -> QWidget* { return PreviewTabs(); }},
        {"a preview list", [&]() -> QWidget* { return PreviewList(); }},
        {"the preview's page", [&]() -> QWidget* { return PreviewPage(); }},
    };
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    constexpr auto Ctrl = Qt::ControlModifier;
    const Key keys[] = {
        {"Ctrl+A", Qt::Key_A, Ctrl},    {"Delete", Qt::Key_Delete, {}},    {"F2", Qt::Key_F2, {}},
        {"Return", Qt::Key_Return, {}}, {"Ctrl+C", Qt::Key_C, Ctrl},       {"Ctrl+V", Qt::Key_V, Ctrl},
        {"Ctrl+P", Qt::Key_P, Ctrl},    {"Ctrl+Down", Qt::Key_Down, Ctrl}, {"Ctrl+Space", Qt::Key_Space, Ctrl},
        {"Ctrl+X", Qt::Key_X, Ctrl},    {"Insert", Qt::Key_Insert, {}},
    };
    // What acted, by place and key in the order of the tables above; empty:
    // nothing. "its text": the focused field's text selected.
    // clang-format off
    const std::vector<QStringList> expected[] = {
        // the list: its rows (the preview shows its row already)
        {{u"rows 30"_s}, {u"dialog IDD_MAIN_DELETE_DOCUMENT_NEW"_s, u"deleteDocument id=100 [100]"_s},
         {u"dialog 221"_s}, {u"open 100"_s}, {u"copy 100"_s}, {u"createDocument parent=2"_s},
         {u"publishDocument id=100"_s}, {u"moveDocument"_s}, {}, {}, {u"new in 2"_s}},
        // its cell's editor: a field's keys are its own (Ctrl+Space and
        // Insert set the cell again), the rest of the table acts on the cell's row
        {{u"its text"_s}, {}, {u"dialog 221"_s}, {}, {}, {}, {u"publishDocument id=@"_s}, {}, {u"its text"_s}, {},
         {u"its text"_s}},
        // its search box: its own keys, the list behind untouched
        {{u"its text"_s}, {}, {}, {u"rows 0"_s, u"preview 0"_s, u"searched"_s}, {}, {}, {}, {}, {}, {}, {}},
        // the tree: its folder
        {{}, {u"dialog message"_s}, {u"dialog 221"_s}, {u"dialog IDD_MAIN_ERROR_EXTENDED"_s}, {}, {},
         {u"publishDocument id=2"_s}, {}, {u"preview rows 0"_s, u"preview 2"_s}, {}, {u"new in 2"_s}},
        // the preview pane: the list it shows
        {{u"preview rows 2"_s}, {u"dialog IDD_MAIN_DELETE_DOCUMENT_NEW"_s, u"deleteDocument id=400 [400]"_s},
         {u"dialog 221"_s}, {u"open 400"_s}, {u"copy 400"_s}, {u"createDocument parent=70"_s},
         {u"publishDocument id=400"_s}, {u"moveDocument"_s}, {u"preview rows 0"_s, u"preview 400"_s}, {},
         {u"new in 70"_s}},
        // a preview list: its rows
        {{u"preview rows 2"_s}, {u"dialog IDD_MAIN_DELETE_DOCUMENT_NEW"_s, u"deleteDocument id=400 [400]"_s},
         {u"dialog 221"_s}, {u"open 400"_s}, {u"copy 400"_s}, {u"createDocument parent=70"_s},
         {u"publishDocument id=400"_s}, {u"moveDocument"_s}, {u"preview rows 0"_s, u"preview 400"_s}, {},
         {u"new in 70"_s}},
        // the preview's page: nothing of the window's
        {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
    };
    // clang-format on
    for (size_t p = 0; p < std::size(places); ++p) {
        SCOPED_TRACE(places[p].name);
        for (size_t k = 0; k < std::size(keys); ++k) {
            SCOPED_TRACE(keys[k].name);
            ASSERT_NO_FATAL_FAILURE(StandOnThePickedRows());
            QWidget* w = places[p].focus();
            ASSERT_NE(w, nullptr);
            Focus(w);
            auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (field == list->SearchBox()->edit) field->setText(u"zz"_s);
            if (field) field->deselect();
            const int cellRow = field && field != list->SearchBox()->edit ? list->GetCurrentDocument().id : 0;
            server.ClearLog();
            acted.clear();
            QTest::keyPress(QApplication::focusWidget(), keys[k].key, keys[k].modifiers);
            QTest::keyRelease(QApplication::focusWidget(), keys[k].key, keys[k].modifiers);
            if (keys[k].modifiers & Ctrl) QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
            ASSERT_TRUE(WaitFor([&] { return ListsIdle(*frame); }));
            QStringList want = expected[p][k];
            want.replaceInStrings(u"@"_s, QString::number(cellRow));
            EXPECT_EQ(WhatActed(field).join(u" | "_s).toStdString(), want.join(u" | "_s).toStdString());
            if (field == list->SearchBox()->edit) ClearSearch();
        }
    }
}

}  // namespace
