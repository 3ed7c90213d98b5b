// The one register of a window's editors on its own: kinds announced with
// endings that record what they end. The window's close and end through it,
// with editors of every kind, are in LifecycleTests.cpp.
#include "Main/frame/EditorRegistry.h"
#include "Main/model/tree/FolderNode.h"
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// ---------------------------------------------------------------- the register alone

// A kind that records the editors it ended, and whether each had left the
// register by then.
class RecordingKind : public EditorKindHandler {
public:
    explicit RecordingKind(const EditorRegistry& registry) : m_registry(registry) {}
    void Ended(const OpenEditor& editor) override
    {
        ended << u"%1:%2"_s.arg(editor.documentKey.id).arg(editor.blockId);
        stillRegistered = stillRegistered || m_registry.Find(editor.editorHandle) != nullptr;
    }
    QStringList ended;
    bool stillRegistered = false;

private:
    const EditorRegistry& m_registry;
};

std::unique_ptr<OpenEditor> Editor(BusHandle handle, int document, int lock)
{
    auto e = std::make_unique<OpenEditor>();
    e->editorHandle = handle;
    e->documentKey = ServerKey(document);
    e->blockId = lock;
    return e;
}

TEST(EditorRegistry, AHandleReusedAfterItsEditorEndedBelongsToTheNewKindOnly)
{
    EditorRegistry registry;
    RecordingKind content(registry);
    RecordingKind text(registry);
    RecordingKind plugin(registry);
    registry.AddKind(EditorKind::Content, content, {});
    registry.AddKind(EditorKind::Text, text, {});
    registry.AddKind(EditorKind::Plugin, plugin, {.tellsOpenerAtEnd = false, .holdsWindow = false});

    registry.Add(EditorKind::Content, Editor(7, 100, 41));
    EXPECT_EQ(registry.Exit(EditorKind::Text, 7, false, false), 0) << "another kind's editor is not ended";
    EXPECT_EQ(registry.Count(EditorKind::Content), 1);
    EXPECT_EQ(registry.Exit(EditorKind::Content, 7, false, false), 1);
    EXPECT_EQ(content.ended, QStringList{u"100:41"_s});
    EXPECT_FALSE(content.stillRegistered) << "out of the register before its kind ends it";
    EXPECT_EQ(registry.Exit(EditorKind::Content, 7, false, false), 0) << "ended once";

    // The bus hands the handle out again, to a design template's editor.
    registry.Add(EditorKind::Text, Editor(7, 110, 42));
    EXPECT_EQ(registry.Find<OpenEditor>(EditorKind::Content, 7), nullptr);
    ASSERT_NE(registry.Find<OpenEditor>(EditorKind::Text, 7), nullptr);
    EXPECT_EQ(registry.Find<OpenEditor>(EditorKind::Text, 7)->documentKey.id, 110);
    EXPECT_TRUE(registry.Empty(EditorKind::Content));
    registry.EndAll(EditorKind::Content);
    EXPECT_EQ(content.ended, QStringList{u"100:41"_s}) << "the content editors' end leaves the text editor";
    EXPECT_TRUE(text.ended.isEmpty());

    // A plug-in editor neither holds the window nor is ended with it.
    registry.Add(EditorKind::Plugin, Editor(8, 5, 0));
    EXPECT_TRUE(registry.HoldsWindow());
    registry.EndAll();
    EXPECT_EQ(text.ended, QStringList{u"110:42"_s});
    EXPECT_FALSE(registry.HoldsWindow());
    EXPECT_TRUE(plugin.ended.isEmpty());
    EXPECT_EQ(registry.Count(EditorKind::Plugin), 1);
    EXPECT_EQ(registry.Exit(EditorKind::Plugin, 8, false, false), 1);
    EXPECT_EQ(plugin.ended, QStringList{u"5:0"_s});
}

// An editor its user closes hands the window the widget that had the focus
// when it opened (null once that widget is gone), whatever its kind; the
// editors ended with the window going hand over nothing.
TEST(EditorRegistry, AnEditorThatEndsByItselfHandsBackTheFocusItOpenedFrom)
{
    EditorRegistry registry;
    RecordingKind kinds(registry);
    registry.AddKind(EditorKind::Content, kinds, {});
    registry.AddKind(EditorKind::Text, kinds, {});
    registry.AddKind(EditorKind::Plugin, kinds, {.tellsOpenerAtEnd = false, .holdsWindow = false});
    std::vector<QWidget*> handed;
    registry.SetFocusReturn([&](QWidget* focusBefore) { handed.push_back(focusBefore); });

    struct Case {
        const char* what;
        EditorKind kind;
        bool openerGone;
    };
    const Case cases[] = {
        {"a content editor", EditorKind::Content, false},
        {"a text editor", EditorKind::Text, false},
        {"a plug-in's editor", EditorKind::Plugin, false},
        {"the widget gone meanwhile", EditorKind::Content, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handed.clear();
        auto opener = std::make_unique<QWidget>();
        auto e = Editor(9, 100, 41);
        e->TakeWindow({nullptr, 9, opener.get()});
        registry.Add(c.kind, std::move(e));
        if (c.openerGone) opener.reset();
        EXPECT_EQ(registry.Exit(c.kind, 9, false, false), 1);
        EXPECT_EQ(handed, std::vector<QWidget*>{opener.get()});
    }

    handed.clear();
    QWidget opener;
    for (const EditorKind kind : {EditorKind::Content, EditorKind::Text}) {
        auto e = Editor(BusHandle(10 + int(kind)), 100, 41);
        e->TakeWindow({nullptr, e->editorHandle, &opener});
        registry.Add(kind, std::move(e));
    }
    registry.EndAll();
    EXPECT_TRUE(handed.empty()) << "the window that goes takes no focus back";
}

}  // namespace
