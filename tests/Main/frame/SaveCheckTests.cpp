// Every save of what the window holds open for editing checks the server's
// copy first, whether the session's key is alive or ended meanwhile: the
// built content editor (document 100, which the user saved once before) and
// the built text editor (design template 110), against the fake server with
// a second session of the same user at another machine. A copy that differs
// is never written over unseen: the conflict box names what differs and
// offers Overwrite (only the typed fields written), Reload (the server's copy
// shown, nothing written) and Cancel (nothing written; the next save checks
// again and writes once the copy is the one the editor knew).
#include "tests/Main/frame/HeldEditorsSupport.h"

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// Document 100 as another session reaches it: the title is the field the
// editor wrote before, the author one it never wrote.
const OtherHandOn kDocument = {100,
                               u"readContentTemplateExt"_s,
                               {},
                               u"writeDocument"_s,
                               u"<root><title>Theirs</title></root>"_s,
                               u"<root><author>Theirs</author></root>"_s};
// Design template 110: one text, the other's change to it.
const OtherHandOn kTemplate = {110,
                               u"readDesignTemplate"_s,
                               {{u"block"_s, u"yes"_s}},
                               u"writeDesignTemplate"_s,
                               u"<html>theirs</html>"_s,
                               u"<html>theirs</html>"_s};

class SaveCheckTest : public HeldEditorsTest {
protected:
    void SetUp() override
    {
        HeldEditorsTest::SetUp();
        seeded = Stored("documents", 100);
        seededText = Stored("templates", 110).ChildText("text");
    }
    // Document 100 and template 110 back as the seed has them, whatever a
    // case did to them.
    void Restore()
    {
        server.WithStore([&](TestServer::ServerStore& s) {
            XmlElement& documents = s.Root().Child(u"documents"_s);
            bool found = false;
            for (XmlElement& d : documents.children)
                if (d.ChildText("id") == u"100") {
                    d = seeded;
                    found = true;
                }
            if (!found) documents.AddChild(seeded);
            for (XmlElement& t : s.Root().Child(u"templates"_s).children)
                if (t.ChildText("id") == u"110") {
                    t.Set(u"text"_s, seededText);
                    for (const char* name : {"blockId", "blockKey", "blockLogin"})
                        t.RemoveChildren(QString::fromLatin1(name));
                }
        });
    }
    int Documents()
    {
        int n = 0;
        server.WithStore([&](TestServer::ServerStore& s) { n = s.Root().Child(u"documents"_s).ChildCount(); });
        return n;
    }
    QString StoredAuthor() { return Stored("documents", 100).Child(u"fields"_s).ChildText("author"); }
    // The editor's text field showing text; null when none does.
    QLineEdit* FieldShowing(BusHandle editor, const QString& text)
    {
        if (const ContentEditorSessions::Session* s = frame->Editors().Find(editor); s && s->window)
            for (QLineEdit* e : s->window->findChildren<QLineEdit*>())
                if (e->text() == text) return e;
        return nullptr;
    }
    // The design template 110 in the text editor: its session, text and Save.
    struct TextEditor {
        BusHandle handle = 0;
        const TextEditSessions::Session* session = nullptr;
        QPlainTextEdit* text = nullptr;
        QAction* save = nullptr;
    };
    TextEditor OpenTemplate()
    {
        TextEditor t;
        EXPECT_TRUE(frame->TextEditors().Open(600, 0));
        if (frame->TextEditors().Count() != 1) return t;
        t.handle = frame->TextEditors().Handles().front();
        t.session = frame->TextEditors().Find(t.handle);
        t.text = t.session->window->findChild<QPlainTextEdit*>();
        t.save = SaveAction(t.session);
        return t;
    }
    static void TypeText(const TextEditor& t, const QString& text)
    {
        t.text->setPlainText(text);
        t.text->document()->setModified(true);
    }
    void ClearBoxes()
    {
        server.ClearLog();
        errorBoxes.clear();
        conflictBoxes.clear();
    }

    XmlElement seeded;
    QString seededText;
};

// ---------------------------------------------------------------- when × what happened × outcome

TEST_F(SaveCheckTest, TheContentEditorsSaveChecksTheServersCopyWithALiveKeyAndAfterANewLogin)
{
    for (const SaveCheckCase& c : kSaveChecks) {
        SCOPED_TRACE(c.what);
        Restore();
        auto [editor, title, firstLock] = OpenAndType(u"Mine before"_s);
        ASSERT_TRUE(title);
        ASSERT_EQ(Save(editor), 0) << errorBoxes.join(u',').toStdString();
        Type(title, u"Mine after"_s);
        DoDeed(server, c.when, c.deed, kDocument);
        const QString titleThen = StoredTitle(100);
        const int documents = Documents();
        ClearBoxes();

        const int saved = Save(editor);
        EXPECT_EQ(Actions(),
                  SaveRequests(c.when, c.outcome, u"readDocument"_s, u"readContentTemplateExt"_s, u"writeDocument"_s))
            << Actions().join(u' ').toStdString();
        EXPECT_FALSE(Actions().contains(u"createDocument"_s)) << "never made anew";
        EXPECT_EQ(Documents(), documents);
        switch (c.outcome) {
        case Outcome::Written:
            EXPECT_EQ(saved, 0);
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_TRUE(conflictBoxes.isEmpty()) << conflictBoxes.join(u',').toStdString();
            EXPECT_EQ(StoredTitle(100), u"Mine after"_s);
            EXPECT_EQ(StoredAuthor(), u"Ann"_s);
            break;
        case Outcome::Box: {
            EXPECT_NE(saved, 0);
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            const QString said = c.deed == Deed::WrittenField ? u"document_changed_meanwhile|title=Theirs>Mine after"_s
                                 : c.deed == Deed::OtherField ? u"document_changed_meanwhile|author=Theirs>-"_s
                                                              : u"document_moved_meanwhile"_s;
            EXPECT_EQ(conflictBoxes, QStringList{said});
            EXPECT_EQ(StoredTitle(100), titleThen) << "nothing written over it";
            EXPECT_TRUE(LockKey().isEmpty()) << "no lock kept on the other's version";
            break;
        }
        case Outcome::Gone:
            EXPECT_NE(saved, 0);
            EXPECT_TRUE(conflictBoxes.isEmpty()) << conflictBoxes.join(u',').toStdString();
            EXPECT_EQ(errorBoxes, QStringList{u"error_document_save|document_deleted_meanwhile"_s})
                << "said in the user's words, not the server's";
            break;
        }
        if (c.outcome != Outcome::Written) {
            ASSERT_TRUE(title);
            EXPECT_TRUE(title->isVisible()) << "the editor stays open";
            EXPECT_EQ(title->text(), u"Mine after"_s) << "the text is kept";
        }
        EndEditor(editor, false);
        frame.reset();
    }
    Restore();
}

TEST_F(SaveCheckTest, TheDesignTemplatesSaveChecksTheServersCopyWithALiveKeyAndAfterANewLogin)
{
    for (const SaveCheckCase& c : kSaveChecks) {
        if (!TextDeed(c.deed)) continue;  // a template stands in no folder
        SCOPED_TRACE(c.what);
        Restore();
        OpenWindow();
        const TextEditor t = OpenTemplate();
        ASSERT_TRUE(t.text && t.save);
        // "A field the holder wrote": a text it saved; "one it never
        // wrote": the text as it opened.
        if (c.deed != Deed::OtherField) {
            TypeText(t, u"<html>mine before</html>"_s);
            t.save->trigger();
            ASSERT_EQ(Stored("templates", 110).ChildText("text"), u"<html>mine before</html>"_s);
        }
        TypeText(t, u"<html>mine after</html>"_s);
        DoDeed(server, c.when, c.deed, kTemplate);
        const QString textThen = Stored("templates", 110).ChildText("text");
        ClearBoxes();

        t.save->trigger();
        EXPECT_EQ(Actions(), SaveRequests(c.when, c.outcome, u"readDesignTemplate"_s, u"readDesignTemplate"_s,
                                          u"writeDesignTemplate"_s))
            << Actions().join(u' ').toStdString();
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        if (c.outcome == Outcome::Written) {
            EXPECT_TRUE(conflictBoxes.isEmpty()) << conflictBoxes.join(u',').toStdString();
            EXPECT_EQ(Stored("templates", 110).ChildText("text"), u"<html>mine after</html>"_s);
            EXPECT_FALSE(t.text->document()->isModified()) << "saved";
        } else {
            EXPECT_EQ(conflictBoxes,
                      QStringList{u"template_changed_meanwhile|=<html>theirs</html>><html>mine after</html>"_s});
            EXPECT_EQ(Stored("templates", 110).ChildText("text"), textThen) << "nothing written over it";
            EXPECT_TRUE(Stored("templates", 110).ChildText("blockId").isEmpty()) << "no lock kept on it";
            EXPECT_EQ(t.text->toPlainText(), u"<html>mine after</html>"_s) << "the text is kept";
            EXPECT_TRUE(t.text->document()->isModified());
        }
        EndEditor(t.handle, true);
        frame.reset();
    }
    Restore();
}

// ---------------------------------------------------------------- the ways forward

// The other session changed the title the user typed into and the author
// the user left. Each answer to the box does what it says and nothing else.
TEST_F(SaveCheckTest, EachWayForwardFromTheContentEditorsBoxDoesWhatItSaysAndNothingElse)
{
    struct Case {
        const char* what;
        int answer;        // the box's button
        int reloadAnswer;  // the question before a reload
    };
    // clang-format off
    const Case cases[] = {
        {"Overwrite",            CConflictBox::kOverwrite, IDYES},
        {"Reload",               CConflictBox::kReload,    IDYES},
        {"Reload, then No",      CConflictBox::kReload,    IDNO},
        {"Cancel",               IDCANCEL,                 IDYES},
    };
    // clang-format on
    const QString theirs = u"<root><title>Their title</title><author>Their author</author></root>"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restore();
        auto [editor, title, firstLock] = OpenAndType(u"Mine"_s);
        ASSERT_TRUE(title);
        DoDeed(server, When::KeyAlive, Deed::WrittenField,
               {100, u"readContentTemplateExt"_s, {}, u"writeDocument"_s, theirs, theirs});
        ClearBoxes();
        conflictAnswer = c.answer;
        reloadAnswer = c.reloadAnswer;
        const int saved = Save(editor);
        EXPECT_EQ(conflictBoxes,
                  QStringList{u"document_changed_meanwhile|title=Their title>Mine|author=Their author>-"_s});
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        EXPECT_EQ(StoredAuthor(), u"Their author"_s) << "the author the user left is never written";

        if (c.answer == CConflictBox::kOverwrite) {
            EXPECT_EQ(saved, 0);
            // The check, its lock given back; the box; the document taken
            // anew and only the typed title written.
            EXPECT_EQ(Actions(),
                      (QStringList{u"readDocument"_s, u"unblock"_s, u"readContentTemplateExt"_s, u"writeDocument"_s}));
            const XmlElement written(QString::fromUtf8(Logged(u"writeDocument"_s).request.payload));
            QStringList fields;
            for (const XmlElement& f : written.children) fields << f.name;
            fields.sort();
            EXPECT_EQ(fields, (QStringList{u"_id"_s, u"title"_s}));
            EXPECT_EQ(StoredTitle(100), u"Mine"_s);
            EXPECT_EQ(LockKey(), WindowKey()) << "the editor holds the document again";
            // The other's author is the known one now: the next save writes at once.
            Type(title, u"Mine again"_s);
            ClearBoxes();
            EXPECT_EQ(Save(editor), 0);
            EXPECT_TRUE(conflictBoxes.isEmpty()) << conflictBoxes.join(u',').toStdString();
            EXPECT_EQ(Actions(), (QStringList{u"readDocument"_s, u"writeDocument"_s}));
            EXPECT_EQ(StoredTitle(100), u"Mine again"_s);
        } else if (c.answer == CConflictBox::kReload && c.reloadAnswer == IDYES) {
            EXPECT_NE(saved, 0) << "nothing saved";
            EXPECT_EQ(Actions(),
                      (QStringList{u"readDocument"_s, u"unblock"_s, u"readContentTemplateExt"_s, u"readDocument"_s}))
                << "the document taken anew and read, nothing written";
            EXPECT_EQ(StoredTitle(100), u"Their title"_s);
            EXPECT_EQ(LockKey(), WindowKey()) << "the editor holds the document again";
            // Shown once the save's report was answered.
            QPointer<QLineEdit> shown;
            EXPECT_TRUE(WaitFor([&] { return (shown = FieldShowing(editor, u"Their title"_s)) != nullptr; }));
            ASSERT_TRUE(shown);
            EXPECT_TRUE(FieldShowing(editor, u"Their author"_s));
            EXPECT_FALSE(FieldShowing(editor, u"Mine"_s)) << "the typed text dropped";
            // The server's copy is the editor's now: the next save writes at once.
            Type(shown, u"After reload"_s);
            ClearBoxes();
            EXPECT_EQ(Save(editor), 0);
            EXPECT_TRUE(conflictBoxes.isEmpty()) << conflictBoxes.join(u',').toStdString();
            EXPECT_EQ(Actions(), (QStringList{u"readDocument"_s, u"writeDocument"_s}));
            EXPECT_EQ(StoredTitle(100), u"After reload"_s);
            EXPECT_EQ(StoredAuthor(), u"Their author"_s);
        } else {
            // Cancel, or a reload the user would not have: nothing written,
            // no lock kept, the text kept; the next save checks again.
            EXPECT_NE(saved, 0);
            EXPECT_EQ(Actions(), (QStringList{u"readDocument"_s, u"unblock"_s}));
            EXPECT_EQ(StoredTitle(100), u"Their title"_s);
            EXPECT_TRUE(LockKey().isEmpty());
            QCoreApplication::processEvents();
            ASSERT_TRUE(title);
            EXPECT_EQ(title->text(), u"Mine"_s);
            ClearBoxes();
            conflictAnswer = IDCANCEL;
            EXPECT_NE(Save(editor), 0);
            EXPECT_EQ(conflictBoxes.size(), 1) << "still another's version";
            EXPECT_EQ(Actions(), (QStringList{u"readContentTemplateExt"_s, u"readDocument"_s, u"unblock"_s}));
            // The other puts it back as the editor knew it: the next save
            // takes the document and writes.
            DoDeed(server, When::KeyAlive, Deed::WrittenField,
                   {100,
                    u"readContentTemplateExt"_s,
                    {},
                    u"writeDocument"_s,
                    u"<root><title>Welcome</title><author>Ann</author></root>"_s,
                    QString()});
            ClearBoxes();
            EXPECT_EQ(Save(editor), 0);
            EXPECT_TRUE(conflictBoxes.isEmpty()) << conflictBoxes.join(u',').toStdString();
            EXPECT_EQ(Actions(), (QStringList{u"readContentTemplateExt"_s, u"readDocument"_s, u"writeDocument"_s}));
            EXPECT_EQ(StoredTitle(100), u"Mine"_s);
            EXPECT_EQ(LockKey(), WindowKey());
        }
        EndEditor(editor, false);
        frame.reset();
    }
    Restore();
}

// A refused save is not final: once the document is back as the editor knew
// it, the next save takes it and writes, whatever had made it refuse.
TEST_F(SaveCheckTest, ASaveRefusedByAMoveWritesOnceTheDocumentIsBackAsItWas)
{
    struct Case {
        const char* what;
        Deed deed;
        QString back;  // the other session's action that puts it back
        QList<QPair<QString, QString>> lines;
        QString payload;
    };
    const Case cases[] = {
        {"the recycle bin, restored", Deed::RecycleBin, u"undeleteDocument"_s, {{u"id"_s, u"100"_s}}, QString()},
        {"another folder, moved back",
         Deed::Moved,
         u"moveDocumentExt"_s,
         {},
         u"<root><to>2</to><from>100</from></root>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restore();
        auto [editor, title, firstLock] = OpenAndType(u"Mine"_s);
        ASSERT_TRUE(title);
        DoDeed(server, When::KeyAlive, c.deed, kDocument);
        ClearBoxes();
        EXPECT_NE(Save(editor), 0);
        EXPECT_EQ(conflictBoxes, QStringList{u"document_moved_meanwhile"_s});

        const QString key = server.OpenSessionFor(u"admin"_s);
        EXPECT_EQ(server.Act(key, c.back, c.lines, c.payload.toUtf8()).status, 1);
        ClearBoxes();
        EXPECT_EQ(Save(editor), 0) << conflictBoxes.join(u',').toStdString();
        EXPECT_TRUE(conflictBoxes.isEmpty());
        EXPECT_EQ(Actions(), (QStringList{u"readContentTemplateExt"_s, u"readDocument"_s, u"writeDocument"_s}));
        EXPECT_EQ(StoredTitle(100), u"Mine"_s);
        EXPECT_EQ(LockKey(), WindowKey()) << "taken with its lock";
        EndEditor(editor, false);
        frame.reset();
    }
    Restore();
}

TEST_F(SaveCheckTest, EachWayForwardFromTheDesignTemplatesBoxDoesWhatItSaysAndNothingElse)
{
    for (const int answer : {int(CConflictBox::kOverwrite), int(CConflictBox::kReload), int(IDCANCEL)}) {
        SCOPED_TRACE(answer);
        Restore();
        OpenWindow();
        const TextEditor t = OpenTemplate();
        ASSERT_TRUE(t.text && t.save);
        TypeText(t, u"<html>mine</html>"_s);
        DoDeed(server, When::KeyAlive, Deed::OtherField, kTemplate);
        ClearBoxes();
        conflictAnswer = answer;
        t.save->trigger();
        EXPECT_EQ(conflictBoxes, QStringList{u"template_changed_meanwhile|=<html>theirs</html>><html>mine</html>"_s});
        const QString stored = Stored("templates", 110).ChildText("text");
        if (answer == CConflictBox::kOverwrite) {
            EXPECT_EQ(stored, u"<html>mine</html>"_s);
            EXPECT_FALSE(t.text->document()->isModified()) << "saved";
            EXPECT_EQ(Stored("templates", 110).ChildText("blockKey"), WindowKey());
        } else if (answer == CConflictBox::kReload) {
            EXPECT_EQ(stored, u"<html>theirs</html>"_s) << "nothing written";
            EXPECT_FALSE(Actions().contains(u"writeDesignTemplate"_s));
            EXPECT_EQ(t.text->toPlainText(), u"<html>theirs</html>"_s) << "the server's text shown";
            EXPECT_FALSE(t.text->document()->isModified());
            EXPECT_EQ(Stored("templates", 110).ChildText("blockKey"), WindowKey());
            TypeText(t, u"<html>after reload</html>"_s);
            ClearBoxes();
            t.save->trigger();
            EXPECT_TRUE(conflictBoxes.isEmpty());
            EXPECT_EQ(Stored("templates", 110).ChildText("text"), u"<html>after reload</html>"_s);
        } else {
            EXPECT_EQ(stored, u"<html>theirs</html>"_s) << "nothing written";
            EXPECT_EQ(Actions(), (QStringList{u"readDesignTemplate"_s, u"unblock"_s}));
            EXPECT_EQ(t.text->toPlainText(), u"<html>mine</html>"_s);
            EXPECT_TRUE(t.text->document()->isModified());
            ClearBoxes();
            conflictAnswer = IDCANCEL;
            t.save->trigger();
            EXPECT_EQ(conflictBoxes.size(), 1) << "the next save checks again";
            EXPECT_EQ(Actions(), (QStringList{u"readDesignTemplate"_s, u"unblock"_s}));
        }
        EndEditor(t.handle, true);
        frame.reset();
    }
    Restore();
}

// ---------------------------------------------------------------- a check that reads nothing whole

// The check's read of the server's copy comes back as no copy: cut short, a
// record that is not whole, a refusal, a server error page. Nothing is ever
// written on it; the text stays, and the next save checks again and writes.
TEST_F(SaveCheckTest, ASaveWhoseCheckReadsNoWholeCopyWritesNothing)
{
    const QByteArray record =
        "<root><_id>100</_id><_name>Welcome</_name><_parent_id>2</_parent_id>"
        "<title>Welcome</title><author>Ann</author></root>";
    struct Case {
        const char* what;
        TestServer::ReplyPlan plan;
        bool box;  // told in the conflict box (a copy that proves nothing); else an error box
    };
    const Case cases[] = {
        {"a record not whole", TestServer::ReplyPlan::Data(record.left(60)), true},
        {"the transfer cut short", TestServer::ReplyPlan::Cut(TestServer::ReplyPlan::Data(record), 30), false},
        {"refused", TestServer::ReplyPlan::Status(-2, u"Access denied."_s), false},
        {"an error page", TestServer::ReplyPlan::HttpError(500), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restore();
        auto [editor, title, firstLock] = OpenAndType(u"Mine"_s);
        ASSERT_TRUE(title);
        server.EnqueueFor(u"readDocument"_s, c.plan);
        ClearBoxes();
        EXPECT_NE(Save(editor), 0);
        EXPECT_FALSE(Actions().contains(u"writeDocument"_s)) << Actions().join(u' ').toStdString();
        EXPECT_EQ(StoredTitle(100), u"Welcome"_s);
        EXPECT_EQ(conflictBoxes.size(), c.box ? 1 : 0) << conflictBoxes.join(u',').toStdString();
        EXPECT_EQ(errorBoxes.size(), c.box ? 0 : 1) << errorBoxes.join(u',').toStdString();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), u"Mine"_s);
        // The server answers whole again: the next save writes.
        ClearBoxes();
        EXPECT_EQ(Save(editor), 0) << errorBoxes.join(u',').toStdString();
        EXPECT_EQ(StoredTitle(100), u"Mine"_s);
        EndEditor(editor, false);
        frame.reset();
    }
    Restore();
}

// The content template designed in the content editor, one text: Overwrite
// writes the designed text over the other's, Reload takes the server's and
// writes nothing (the next save then writes at once), Cancel writes nothing.
TEST_F(SaveCheckTest, EachWayForwardFromTheContentTemplatesBoxDoesWhatItSays)
{
    const QString seededForm = Stored("templates", 21).ChildText("text");
    for (const int answer : {int(CConflictBox::kOverwrite), int(CConflictBox::kReload), int(IDCANCEL)}) {
        SCOPED_TRACE(answer);
        OpenWindow();
        ASSERT_TRUE(frame->Editors().EditContentTemplate(false, ServerKey(100)));
        const BusHandle editor = frame->Editors().Handles().front();
        XmlElement designed(seededForm);
        designed.Set(u"note"_s, u"designed here"_s);
        const QString theirs = u"<root><0><type>1</type><code>title</code></0><note>theirs</note></root>"_s;
        DoDeed(server, When::KeyAlive, Deed::OtherField,
               {21, u"readContentTemplate"_s, {{u"block"_s, u"yes"_s}}, u"writeContentTemplate"_s, theirs, theirs});
        ClearBoxes();
        conflictAnswer = answer;
        const auto save = [&] {
            DataStruct in = MakeCommand(u"VellamorSaveTemplate");
            in.handle = editor;
            in.payload = &designed;
            DataStruct reply = Bus::FreshReply();
            HostBus::BusSend(frame->OwnHandle(), &in, &reply);
            return reply.value;
        };
        const int saved = save();
        EXPECT_EQ(conflictBoxes, QStringList{u"template_changed_meanwhile|="_s + theirs + u'>' + designed.ToString()});
        const QString stored = Stored("templates", 21).ChildText("text");
        if (answer == CConflictBox::kOverwrite) {
            EXPECT_EQ(saved, 1);
            EXPECT_EQ(stored, designed.ToString());
        } else {
            EXPECT_NE(saved, 1);
            EXPECT_EQ(stored, theirs) << "nothing written";
            EXPECT_FALSE(Actions().contains(u"writeContentTemplate"_s));
        }
        if (answer == CConflictBox::kReload) {
            EXPECT_EQ(Stored("templates", 21).ChildText("blockKey"), WindowKey()) << "taken again";
            // The server's template is the editor's now: the next save writes at once.
            QCoreApplication::processEvents();
            ClearBoxes();
            EXPECT_EQ(save(), 1);
            EXPECT_TRUE(conflictBoxes.isEmpty());
            EXPECT_EQ(Actions(), (QStringList{u"readContentTemplate"_s, u"writeContentTemplate"_s}));
        }
        EndEditor(editor, false);
        frame.reset();
        OtherHand("templates", 21, QString(), [&](XmlElement& t) { t.Set(u"text"_s, seededForm); });
    }
}

// ---------------------------------------------------------------- line ends

// A multi-line text the server holds with CR LF comes back with CR LF once
// the user typed one letter in it, through the form, the editor and the
// save; one with LF alone keeps LF: the content editor's text field (the
// article's body) and the design template in the text editor.
TEST_F(SaveCheckTest, ATextKeepsTheLineEndsItCameWithThroughTheEditorAndTheSave)
{
    struct Case {
        const char* what;
        QString stored;
    };
    const Case cases[] = {
        {"CR LF", u"crlf one\r\nline two\r\n"_s},
        {"LF", u"lf one\nline two\n"_s},
        {"CR LF, the last line unended", u"one\r\ntwo"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restore();
        server.WithStore([&](TestServer::ServerStore& s) {
            for (XmlElement& d : s.Root().Child(u"documents"_s).children)
                if (d.ChildText("id") == u"100") d.Child(u"fields"_s).Set(u"body"_s, c.stored);
            for (XmlElement& t : s.Root().Child(u"templates"_s).children)
                if (t.ChildText("id") == u"110") t.Set(u"text"_s, c.stored);
        });
        OpenWindow();

        // The article's body, a field of several lines.
        QPointer<QLineEdit> title;
        const BusHandle editor = OpenDocument(100, title, StoredTitle(100));
        ASSERT_TRUE(title);
        QPlainTextEdit* body = nullptr;
        for (QPlainTextEdit* e : frame->Editors().Find(editor)->window->findChildren<QPlainTextEdit*>())
            if (e->toPlainText().startsWith(c.stored.left(3))) body = e;
        ASSERT_NE(body, nullptr);
        body->setFocus();
        body->moveCursor(QTextCursor::Start);
        QTest::keyClicks(body, u"Z"_s);
        ASSERT_EQ(Save(editor), 0) << errorBoxes.join(u',').toStdString();
        EXPECT_EQ(Stored("documents", 100).Child(u"fields"_s).ChildText("body"), u"Z"_s + c.stored);
        EndEditor(editor, false);

        // The design template.
        const TextEditor t = OpenTemplate();
        ASSERT_TRUE(t.text && t.save);
        t.text->setFocus();
        t.text->moveCursor(QTextCursor::Start);
        QTest::keyClicks(t.text, u"Z"_s);
        t.save->trigger();
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        EXPECT_EQ(Stored("templates", 110).ChildText("text"), u"Z"_s + c.stored);
        EndEditor(t.handle, true);
        frame.reset();
    }
    Restore();
}

}  // namespace
