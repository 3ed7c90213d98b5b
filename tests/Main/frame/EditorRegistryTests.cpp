// The one register of a window's editors on its own: kinds announced with
// endings that record what they end. The window's close and end through it,
// with editors of every kind, are in LifecycleTests.cpp.
#include "Main/frame/EditorRegistry.h"
#include "Main/model/tree/FolderNode.h"
#include <QStringList>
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

}  // namespace
