#pragma once
// A connection window logged in to the fake server with the built editor
// module (bin/DLL/Vellamor.so) loaded, for tests that take the editor's
// fields the whole road: a document opened in the editor, saved, and what
// the server then holds.
#include "tests/Main/frame/FrameTestSupport.h"
#include <QPointer>

namespace EditorWindowTest {

class EditorWindowOnBus : public FrameTest::FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        PrepareServer();
        vellamor = std::make_unique<FrameTest::LoadedModule>(QStringLiteral("Vellamor.so"));
        ASSERT_NE(HostBus::BusFind(u"Vellamor"), 0u);
        server.SetServerInfo({106, 1000, QString()});
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString();
    }
    void TearDown() override
    {
        delete editor.data();
        frame.reset();
        FrameOnBus::TearDown();
        vellamor.reset();
    }
    // What a test adds to the server's store before the window logs in.
    virtual void PrepareServer() {}

    // Closes the editor as its user would and waits until the window has
    // let it go (leaving a saved document asks for its status, which the
    // login's answers still cover). The program's host deletes a closed
    // editor with the sub-window it put it in; this bus has no host that
    // takes editors, so the test deletes it, else its pages would outlive
    // the web profile.
    void CloseEditor()
    {
        if (editor) editor->close();
        WaitFor([&] { return !frame || frame->Editors().Empty(); }, 2000);
        delete editor.data();
    }
    // Opens the document in the editor, shown; its window, or nullptr.
    QWidget* OpenDocument(int id)
    {
        ContentEditorSessions& editors = frame->Editors();
        if (editors.OpenDocument(0, ServerKey(id), DocumentKey()) != ContentEditorSessions::Handled) return nullptr;
        if (editors.Count() != 1) return nullptr;
        handle = editors.Handles().front();
        editor = editors.Find(handle)->window;
        editor->resize(800, 700);
        editor->show();
        QCoreApplication::processEvents();
        return editor.data();
    }
    // "Save" sent to the editor; its answer (-1 when none came).
    int Save()
    {
        DataStruct save = MakeCommand(u"Save");
        DataStruct saved = save;
        saved.value = -1;
        HostBus::BusSend(handle, &save, &saved);
        return saved.value;
    }
    // A field of the document as the server holds it now.
    QString StoredField(int id, const char* field)
    {
        const std::optional<QString> text = frame->Documents().ReadDocumentText(0, ServerKey(id));
        if (!text) return QStringLiteral("<unread>");
        return XmlElement(*text).ChildText(QString::fromLatin1(field), QStringLiteral("<missing>"));
    }

    std::unique_ptr<FrameTest::LoadedModule> vellamor;
    std::unique_ptr<CChildFrame> frame;
    QPointer<QWidget> editor;
    BusHandle handle = 0;
};

}  // namespace EditorWindowTest
