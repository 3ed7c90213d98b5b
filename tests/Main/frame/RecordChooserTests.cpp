// Uploads, the document choosers with the user's profile, and the records
// edited in the record dialog (users, embedded records, media blocks) on a
// logged-in window against the fake server; every dialog through the seam.
#include "bus/CommRecords.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/SelectDocument.h"
#include "Main/dialogs/UserEdit.h"
#include "Main/frame/parts/FrameChoosers.h"
#include "Main/frame/parts/FrameOpenInsert.h"
#include "Main/frame/parts/FramePageCommands.h"
#include "Main/frame/parts/FramePanes.h"
#include "Main/MainBus.h"
#include "Main/server/ServerCatalogues.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/frame/HostileReplies.h"
#include <QDir>
#include <QFile>
#include <QFileDialog>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// A list that counts its reloads.
class CountingList : public CDocumentContainer {
public:
    // Built as a document grid that takes the keyboard focus, since the tests that use it ask
    // whether the list under the focus gets reloaded.
    CountingList() : CDocumentContainer(Kind::DocumentGrid) { setFocusPolicy(Qt::StrongFocus); }
    // Loads nothing: the argument is ignored, the call is counted, and 1 is returned to the caller
    // as the result.
    int Reload(int) override
    {
        ++reloads;
        return 1;
    }
    // Runs on for as long as the list lives, so a test that goes through several cases on one list
    // sets it back to 0 before each of them.
    int reloads = 0;
};

// Only the id is set; the other fields keep their defaults. Two keys made here from the same id
// therefore also compare equal as whole keys, which the record tests rely on.
DocumentKey Key(int id)
{
    DocumentKey key;
    key.id = id;
    return key;
}

// Keeps order and duplicates, so comparing the result with a vector also checks the order in which
// the documents came back.
std::vector<int> Ids(const DocumentKeyList& keys)
{
    std::vector<int> ids;
    for (const DocumentKey& k : keys) ids.push_back(k.id);
    return ids;
}

constexpr int kQuote = 1030;  // the seed's quote block
constexpr int kUsers = 770;   // the test's users folder under Settings (1000)

// Depth first, the element itself before its children, and the first match wins. A missing or
// non-numeric _id reads as 0, so looking for id 0 would match the first element without one. The
// result points into the caller's tree and is null when nothing matches.
XmlElement* FindObject(XmlElement& e, int id)
{
    if (e.ChildText(u"_id"_s).toInt() == id) return &e;
    for (XmlElement& c : e.children)
        if (XmlElement* found = FindObject(c, id)) return found;
    return nullptr;
}

class RecordChooserTest : public FrameOnBus {
protected:
    // No window is opened here: a test first puts its profile or folders into the server's store
    // and then calls OpenWindow itself.
    void SetUp() override { FrameOnBus::SetUp(); }
    // The window goes before the base fixture is torn down, because destroying it still does work:
    // the profile held in the session is written to the server at that point.
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }
    // The order matters. The server version is set before the window opens, the fixture's standard
    // dialog answers cover the opening, and only then does Answer take over. The dialog record and
    // the request log are cleared last, so a test sees just what it caused itself.
    void OpenWindow(int serverVersion = 106)
    {
        server.SetServerInfo({serverVersion, 1000, QString()});
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString();
        frame->resize(1000, 700);
        frame->show();
        // Qt gives the keyboard focus only to widgets of the active window, so FocusedList depends
        // on this call.
        QApplication::setActiveWindow(frame.get());
        // From here on a dialog the test did not expect is cancelled and leaves its name in shown,
        // until the test installs a handler of its own.
        Answer({});
        ModalSeam::ClearShown();
        server.ClearLog();
    }
    // Every dialog is named in shown and answered by handler (Cancel without
    // one); error boxes are kept with their details.
    void Answer(std::function<int(QDialog*)> handler)
    {
        // The handler is copied into the responder and stays in force until the next Answer, so it
        // can be called long after this function returned. Error boxes and plain messages are
        // answered with OK before the handler is asked and do not appear in shown.
        ModalSeam::SetResponder([this, handler](ModalRequest& r) {
            if (r.kind == kErrorBox) {
                // Stored as message, bar, details. The upload test compares the part up to and
                // including the bar, which pins the whole message while leaving the details open.
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
                return int(IDOK);
            }
            if (r.kind == u"message") return int(IDOK);
            shown << DialogName(r.dialog);
            return handler ? handler(r.dialog) : int(IDCANCEL);
        });
    }
    // Gives the dialog classes used here a fixed label for comparing with shown. Any other dialog
    // goes by its object name, and a null pointer gives an empty string.
    static QString DialogName(QDialog* d)
    {
        if (dynamic_cast<CSelectDocument*>(d)) return u"chooser"_s;
        if (dynamic_cast<CUserEdit*>(d)) return u"record"_s;
        if (dynamic_cast<CDocumentTypeSelect*>(d)) return u"block choice"_s;
        if (dynamic_cast<QFileDialog*>(d)) return u"file"_s;
        return d ? d->objectName() : QString();
    }
    // A command of the window's list in Main, the way a module sends it.
    int Send(DataStruct& in, DataStruct& out) { return HostBus::BusSend(frame->OwnHandle(), &in, &out); }

    // Reads what the server has stored, which can differ from SessionProfile while a window is
    // open: a changed folder reaches the store only when the window goes.
    QString ServerProfile()
    {
        QString stored;
        server.WithStore([&](TestServer::ServerStore& s) { stored = s.Profile(); });
        return stored;
    }
    // Call this while no window is open, or the closing window may write its own profile over the
    // new text.
    void SetServerProfile(const QString& text)
    {
        server.WithStore([&](TestServer::ServerStore& s) { s.SetProfile(text); });
    }
    // The profile as the session holds it now.
    QString SessionProfile()
    {
        // The answer is written through the payload pointer into this local. The command goes to
        // the session's handle rather than the window's, and the session may have to fetch the
        // profile from the server first.
        QString text;
        DataStruct read = MakeCommand(u"ReadProfile");
        read.payload = &text;
        HostBus::BusSend(frame->Session().Handle(), &read, &read);
        return text;
    }
    // A page's call as the page bridge hands it to the window.
    QString Page(const QString& function, const QStringList& params)
    {
        // The parameters all carry the same name, so their order is what tells them apart: for
        // UploadFile it is document id, token and address mask.
        XmlElement call;
        call.Set(u"function"_s, function);
        XmlElement& data = call.Child(u"data"_s);
        for (const QString& p : params) data.Add(u"param"_s, p);
        PluginDataStruct in{}, out{};
        in.Prepare(u"ExecuteCommand"_s);
        in.SetText(call.ToString());
        out.Prepare(u"ExecuteCommand"_s);
        DataStruct d = MakeCommand(u"ExecuteCommand");
        d.value = 1;
        d.payload = &in;
        HostBus::BusSend(frame->OwnHandle(), &d, &out);
        // The text is copied out before the buffers are released; both structs were prepared here,
        // so both are freed here.
        const QString answer = out.GetText();
        in.FreeBuffers();
        out.FreeBuffers();
        return answer;
    }
    // The uploads the server received: the name each was sent under.
    QStringList UploadNames() const
    {
        // Other requests in the log are skipped and the order of sending is kept. Clear the log
        // before the step under test, or earlier uploads are counted too.
        QStringList names;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"uploadFile") names << r.Value(u"name"_s);
        return names;
    }
    // Puts a counting list into the window's view title and returns once it holds the focus. Needs
    // OpenWindow first. The caller gets a bare pointer for use while the window is open and does
    // not delete it.
    CountingList* FocusedList()
    {
        auto* list = new CountingList;
        frame->Panes().ViewTitle()->SetContainer(list);
        list->setFocus();
        // Focus may arrive only after events are processed, hence the wait. EXPECT is used because
        // googletest's ASSERT macros cannot stand in a function that returns a value.
        EXPECT_TRUE(WaitFor([&] { return Main::HoldsFocus(list); }));
        return list;
    }

    // Tests reset this themselves to play the logout, and look at the server's profile only
    // afterwards.
    std::unique_ptr<CChildFrame> frame;
    // Grows with each dialog until a test clears it, so tests with several cases or steps clear it
    // in between.
    QStringList shown;
};

// ---------------------------------------------------------------- uploads

TEST_F(RecordChooserTest, APageUploadsThePickedFileUnderItsBaseNameOnly)
{
    // The folder name is part of the check: if any of the path were sent along, the name in the
    // server's log would no longer equal the bare file name.
    OpenWindow();
    const QString dir = TestSupport::ScratchDir() + u"/private folder"_s;
    ASSERT_TRUE(QDir().mkpath(dir));
    struct Case {
        const char* name;
        qint64 size;       // -1: deleted after it was picked
        QString expected;  // what the page gets
        bool sent;
        bool tooLarge;
    };
    // clang-format off
    const Case cases[] = {
        {"a b.txt",   5,                      u"/files/100/a b.txt"_s, true,  false},
        {"gone.txt",  -1,                     QString(),               false, false},
        {"empty.txt", 0,                      u"/files/100/empty.txt"_s, true, false},
        {"huge.bin",  300LL * 1024 * 1024,    QString(),               false, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + u'/' + QString::fromUtf8(c.name);
        {
            // The inner block closes the file, and so flushes it, before the page picks and
            // uploads it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Five bytes are written for size 5. Sizes 0 and -1 leave an empty file, so the one
            // deleted later still exists while it is being picked.
            if (c.size > 0 && c.size < 1024) f.write(QByteArray(c.size, 'x'));
            if (c.size >= 1024) {
                ASSERT_TRUE(f.resize(c.size));  // sparse: no disk used
            }
        }
        Answer([&](QDialog* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            if (!dialog) return int(IDCANCEL);
            dialog->selectFile(path);
            return int(QDialog::Accepted);
        });
        // The page gets a token for the picked file and hands that back to UploadFile as its
        // second parameter.
        const QString token = Page(u"SelectFile"_s, {});
        ASSERT_FALSE(token.isEmpty());
        // Removed between picking and uploading: the token is valid by then, but there is nothing
        // left to read.
        if (c.size < 0) QFile::remove(path);
        server.ClearLog();
        errorBoxes.clear();
        // The mask is filled from the document id and the base name: with 100 and "a b.txt",
        // "/files/<#_id#>/%file" becomes "/files/100/a b.txt". Where no upload takes place the
        // page gets an empty string.
        EXPECT_EQ(Page(u"UploadFile"_s, {u"100"_s, token, u"/files/<#_id#>/%file"_s}), c.expected);
        EXPECT_EQ(UploadNames(), c.sent ? QStringList{QString::fromUtf8(c.name)} : QStringList());
        if (c.sent) {
            // Starts at -1 so that a file missing from the store is not mistaken for the empty
            // one, whose expected size is 0.
            qint64 stored = -1;
            server.WithStore([&](TestServer::ServerStore& s) {
                if (const auto* file = s.File(c.expected)) stored = file->bytes.size();
            });
            EXPECT_EQ(stored, c.size);
        }
        // Must be an ASSERT, since the first entry is read right after. The vanished file is
        // expected to fail without an error box; only the oversized one shows it.
        ASSERT_EQ(errorBoxes.size(), c.tooLarge ? 1 : 0);
        if (c.tooLarge) {
            EXPECT_TRUE(errorBoxes[0].startsWith(u"error_upload_file_too_large|"_s)) << errorBoxes[0].toStdString();
        }
        QFile::remove(path);
    }
}

// Here the caller passes the bytes and a name instead of a token. The name is both input and
// output: a full path goes in, the server's address comes out, and after a refusal it is
// unchanged.
TEST_F(RecordChooserTest, AnEditorsUploadSendsTheBaseNameAndGetsTheServersName)
{
    OpenWindow();
    const QByteArray bytes = "<p>picture</p>";
    struct Case {
        QString name;
        int size;
        int result;
        QString nameAfter;
        QStringList sent;
    };
    // clang-format off
    const Case cases[] = {
        {u"/home/someone/secret project/pic 1.png"_s, int(bytes.size()), 1, u"/img/100/pic 1.png"_s, {u"pic 1.png"_s}},
        {u"plain.png"_s,                              int(bytes.size()), 1, u"/img/100/plain.png"_s, {u"plain.png"_s}},
        // Above the wire's cap: refused before a byte is touched.
        {u"/tmp/big.bin"_s, int(Main::kMaxUploadBytes + 1), 0, u"/tmp/big.bin"_s, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        server.ClearLog();
        QString name = c.name, reply;
        const QString mask = u"/img/<#_id#>/%file"_s;
        // The size travels apart from the buffer. The last case claims one byte more than the cap
        // while the buffer holds only the 14 bytes above, so the refusal has to come before
        // anything is read.
        UploadFileParams params{c.size, bytes.constData(), &name, &mask, &reply};
        DataStruct in = MakeCommand(u"VellamorUploadFile");
        in.key = Key(100);
        in.value2 = 1;
        in.payload = &params;
        // Both structs point to the same parameters. The result is preset to -1, which is neither
        // success (1) nor refusal (0), so a handler that sets nothing fails the test.
        DataStruct out = in;
        out.value = -1;
        EXPECT_EQ(Send(in, out), 1);
        EXPECT_EQ(out.value, c.result);
        EXPECT_EQ(name, c.nameAfter);
        EXPECT_EQ(UploadNames(), c.sent);
        if (!c.sent.isEmpty()) {
            EXPECT_EQ(server.Log().back().Value(u"html"_s), u"1"_s);
        }
        if (c.result == 0) {
            EXPECT_EQ(reply, Main::GetTranslation(u"error_upload_file_too_large"_s));
        }
    }
}

// ---------------------------------------------------------------- choosers

TEST_F(RecordChooserTest, AChooserStartsInTheDocumentsFolderOrTheOneChosenLast)
{
    // In the third case the profile remembers folder 3 but the chooser must open in 2, the folder
    // of document 100: a document passed in outranks the remembered folder.
    struct Case {
        const char* label;
        QString profile;
        DocumentKey start;
        int folder;  // where the chooser starts
        int current;
    };
    // clang-format off
    const Case cases[] = {
        {"remembered folder", u"<root><last_selected_folder>3</last_selected_folder></root>"_s, DocumentKey(), 3, 0},
        {"nothing remembered", u"<root><gridSort>x</gridSort></root>"_s,                 DocumentKey(), 0, 0},
        {"the document's folder", u"<root><last_selected_folder>3</last_selected_folder></root>"_s, Key(100), 2, 100},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The previous window has to go before the next profile is stored, because closing it can
        // write its own profile to the server.
        frame.reset();
        SetServerProfile(c.profile);
        OpenWindow();
        DocumentKey startFolder, startCurrent;
        Answer([&](QDialog* d) {
            auto* chooser = dynamic_cast<CSelectDocument*>(d);
            if (!chooser) return int(IDCANCEL);
            // The fields are copied while the dialog is being shown, which is when they hold the
            // starting position worked out by the caller.
            startFolder = chooser->folder;
            startCurrent = chooser->current;
            return int(IDCANCEL);
        });
        DataStruct in = MakeCommand(u"GetMiniGrid");
        in.key = c.start;
        DataStruct out = in;
        // Preset to a foreign key, so that the empty key expected after Cancel shows the command
        // cleared it and did not just leave it alone.
        out.key = Key(55);
        EXPECT_EQ(Send(in, out), 1);
        EXPECT_EQ(shown, QStringList{u"chooser"_s});
        shown.clear();
        EXPECT_EQ(startFolder.id, c.folder);
        // Without a document the tree's folder is the current key.
        if (c.current) {
            EXPECT_EQ(startCurrent.id, c.current);
        }
        EXPECT_TRUE(out.key.IsEmpty()) << "Cancel chooses nothing";
    }
}

// The profile carries an attribute, an entity and nested elements the chooser knows nothing of.
// Only the folder may change, from 3 to 2, at its old place; everything else must come back
// character for character.
TEST_F(RecordChooserTest, OkRemembersTheFolderAndTheRestOfTheProfileGoesBackAsItWas)
{
    const QString before =
        u"<root><gridSort>x</gridSort><last_selected_folder>3</last_selected_folder>"
        u"<Plugins><Other a=\"1\">kept &amp; whole</Other></Plugins></root>"_s;
    SetServerProfile(before);
    OpenWindow();
    Answer([&](QDialog* d) {
        auto* chooser = dynamic_cast<CSelectDocument*>(d);
        if (!chooser) return int(IDCANCEL);
        chooser->folder = Key(2);
        chooser->current = Key(101);
        // The list command answers with the selection, in its order, and not with the current
        // document alone.
        chooser->selected = {Key(100), Key(101)};
        return int(IDOK);
    });
    DocumentKeyList chosen;
    QString filter = u"2.$"_s;
    DataStruct in = MakeCommand(u"GetMiniGridList");
    // Input and output differ in type here: the filter string goes in through one payload and the
    // chosen keys come back through the other.
    in.payload = &filter;
    DataStruct out = in;
    out.payload = &chosen;
    EXPECT_EQ(Send(in, out), 1);
    EXPECT_EQ(Ids(chosen), (std::vector<int>{100, 101}));
    EXPECT_FALSE(Actions().contains(u"writeProfile"_s)) << "the profile waits in the session until the logout";

    // Stands for the logout. Until here no writeProfile request was sent, so the store is worth
    // comparing only after this line.
    frame.reset();
    EXPECT_EQ(ServerProfile(),
              u"<root><gridSort>x</gridSort><last_selected_folder>2</last_selected_folder>"
              u"<Plugins><Other a=\"1\">kept &amp; whole</Other></Plugins></root>"_s);
}

// The chooser keeps its folder in the profile it read: a profile that came
// back too big, cut or broken (even one the server called a success) is not
// the user's profile, and none of it goes back to the server; one that
// trickles in is the whole profile and keeps the chosen folder.
TEST_F(RecordChooserTest, AProfileThatComesBackBrokenIsNeverWrittenBack)
{
    // No folder is remembered at the start. When the read succeeds, the new element is therefore
    // appended at the end, after Plugins, which is what the second expectation below spells out.
    const QString before =
        u"<root><gridSort>x</gridSort><Plugins><Other a=\"1\">kept &amp; whole</Other></Plugins></root>"_s;
    for (const HostileReply& h : HostileReplies()) {
        SCOPED_TRACE(h.name);
        SetServerProfile(before);
        OpenWindow();
        // Set once the window is open, so the hostile answer meets the reads made from here on and
        // not the opening.
        AnswerHostile(server, u"readProfile"_s, h.plan);
        Answer([&](QDialog* d) {
            auto* chooser = dynamic_cast<CSelectDocument*>(d);
            if (!chooser) return int(IDCANCEL);
            chooser->folder = Key(2);
            chooser->current = Key(100);
            return int(IDOK);
        });
        DataStruct in = MakeCommand(u"GetMiniGrid");
        DataStruct out = in;
        EXPECT_EQ(Send(in, out), 1);
        EXPECT_EQ(out.key.id, 100) << "the chooser still answers";
        // The normal answer is back before the window closes, so the closing and the next round
        // work with a healthy server.
        server.SetAction(u"readProfile"_s, RealAction(u"readProfile"_s));
        frame.reset();
        // The reply's own flag decides: a failed read must leave the stored text identical, while
        // a read that got through in the end must show folder 2.
        if (h.fails)
            EXPECT_EQ(ServerProfile().toStdString(), before.toStdString());
        else
            EXPECT_EQ(ServerProfile().toStdString(),
                      u"<root><gridSort>x</gridSort><Plugins><Other a=\"1\">kept &amp; whole</Other>"
                      u"</Plugins><last_selected_folder>2</last_selected_folder></root>"_s.toStdString());
    }
}

// The handler moves the chooser to folder 2 before cancelling. Were the folder saved regardless of
// the button, the 3 in the session or on the server would turn into 2.
TEST_F(RecordChooserTest, CancelLeavesTheProfileAndTheCallersListAlone)
{
    const QString before = u"<root><last_selected_folder>3</last_selected_folder></root>"_s;
    SetServerProfile(before);
    OpenWindow();
    Answer([&](QDialog* d) {
        if (auto* chooser = dynamic_cast<CSelectDocument*>(d)) chooser->folder = Key(2);
        return int(IDCANCEL);
    });
    DocumentKeyList chosen;
    DataStruct in = MakeCommand(u"GetMiniGridList");
    DataStruct out = in;
    out.payload = &chosen;
    EXPECT_EQ(Send(in, out), 1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(SessionProfile(), before);
    frame.reset();
    EXPECT_EQ(ServerProfile(), before);
}

// Unlike the broken replies above, the server reports a plain error status here. The document is
// still chosen, but the folder that cannot be added to a known profile is dropped.
TEST_F(RecordChooserTest, AProfileThatCouldNotBeReadIsNeverWritten)
{
    const QString before = u"<root><gridSort>x</gridSort></root>"_s;
    SetServerProfile(before);
    OpenWindow();
    server.SetAction(u"readProfile"_s, [](const TestServer::LoggedRequest&, TestServer::ServerStore&) {
        return TestServer::ReplyPlan::Status(-2, u"profile store down"_s);
    });
    Answer([&](QDialog* d) {
        auto* chooser = dynamic_cast<CSelectDocument*>(d);
        if (!chooser) return int(IDCANCEL);
        chooser->folder = Key(2);
        chooser->current = Key(100);
        return int(IDOK);
    });
    DataStruct in = MakeCommand(u"GetMiniGrid");
    DataStruct out = in;
    EXPECT_EQ(Send(in, out), 1);
    EXPECT_EQ(out.key.id, 100) << "the chooser still answers";
    // A failed read gives an empty root and not an error, so callers can always look up elements
    // in it; this text is not the user's profile.
    EXPECT_EQ(frame->Choosers().ReadUserProfile().ToString(), u"<root></root>"_s);

    // Nothing was put in the session's hands: once the server answers again
    // the whole profile is read, not one holding only the folder.
    server.SetAction(u"readProfile"_s, [](const TestServer::LoggedRequest&, TestServer::ServerStore& s) {
        return TestServer::ReplyPlan::Data(s.Profile().toUtf8());
    });
    EXPECT_EQ(SessionProfile(), before);
    frame.reset();
    EXPECT_EQ(ServerProfile(), before);
}

// The input value is the switch: with 1 the name of document 100 is written into the caller's
// string, with 0 the string stays as it was. The key comes back either way.
TEST_F(RecordChooserTest, OneDocumentComesWithItsNameOnlyWhenAskedFor)
{
    OpenWindow();
    Answer([&](QDialog* d) {
        auto* chooser = dynamic_cast<CSelectDocument*>(d);
        if (!chooser) return int(IDCANCEL);
        chooser->folder = Key(2);
        chooser->current = Key(100);
        return int(IDOK);
    });
    for (const int value : {1, 0}) {
        SCOPED_TRACE(value);
        QString name = u"untouched"_s;
        DataStruct in = MakeCommand(u"GetMiniGrid");
        in.value = value;
        DataStruct out = in;
        out.payload = &name;
        EXPECT_EQ(Send(in, out), 1);
        EXPECT_EQ(out.key.id, 100);
        EXPECT_EQ(name, value ? u"Welcome"_s : u"untouched"_s);
    }
}

// ---------------------------------------------------------------- media blocks and records

namespace {
// The row of the block choice that offers id (-1 when none does).
int RowOf(QDialog* d, int id)
{
    // A dialog of another class also gives -1. The positions map list rows to block ids, so the
    // search goes from the id back to the row that SelectControlItem needs.
    auto* choice = dynamic_cast<CDocumentTypeSelect*>(d);
    if (choice)
        for (const auto& [row, offered] : choice->positions)
            if (offered == id) return row;
    return -1;
}
}  // namespace

// An input value2 of 0 means no block is named, so the choice comes first. The chosen id is
// returned only if the record is saved too: choosing 1030 and then cancelling the record gives 0
// and the old text. An id missing from the catalogue, such as 77, is still edited, with an empty
// title.
TEST_F(RecordChooserTest, EditingABlockChoosesOneFirstOnlyWhenNoneIsNamed)
{
    OpenWindow();
    ASSERT_TRUE(frame->Catalogues().MediaBlocks.count(kQuote));
    // What the record dialog held when it was shown. It is filled by position further down, so the
    // order of the members must match that list.
    struct Seen {
        QString caption, title, recordText;
        DocumentKey first, second;
    } seen;
    struct Case {
        const char* label;
        int value2;
        bool chooseBlock;  // OK in the block choice (the first block)
        bool saveRecord;   // OK in the record dialog
        QStringList dialogs;
        int value;
        int value2After;
        QString textAfter;
        QString title;  // the block's name the record dialog shows
    };
    const QString text = u"<root><text>old</text></root>"_s;
    const QString edited = u"<root><text>new</text></root>"_s;
    // clang-format off
    const Case cases[] = {
        {"choice cancelled",  0,      false, true,  {u"block choice"_s},             0, 0,      text,   {}},
        {"chosen and saved",  0,      true,  true,  {u"block choice"_s, u"record"_s}, 1, kQuote, edited, u"Quote"_s},
        {"chosen, cancelled", 0,      true,  false, {u"block choice"_s, u"record"_s}, 0, 0,      text,   u"Quote"_s},
        {"known block",       kQuote, false, true,  {u"record"_s},                   1, kQuote, edited, u"Quote"_s},
        {"unknown block",     77,     false, true,  {u"record"_s},                   1, 77,     edited, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        shown.clear();
        // Emptied for each case, so that values from an earlier record dialog cannot satisfy the
        // checks.
        seen = Seen();
        Answer([&](QDialog* d) {
            if (dynamic_cast<CDocumentTypeSelect*>(d)) {
                // The block choice is worked through its own list and buttons, so its code runs;
                // the record dialog below has its field set and its result returned directly.
                if (!c.chooseBlock) return ModalSeam::PressButton(d, IDCANCEL);
                ModalSeam::SelectControlItem(d, CDocumentTypeSelect::kListId, RowOf(d, kQuote));
                return ModalSeam::PressButton(d, IDOK);
            }
            if (auto* record = dynamic_cast<CUserEdit*>(d)) {
                seen = {record->caption, record->title, record->recordText, record->documentKey, record->folderKey};
                if (!c.saveRecord) return int(IDCANCEL);
                record->recordText = edited;
                return int(IDOK);
            }
            return int(IDCANCEL);
        });
        // In and out both point to this string, so the edited text comes back in the same place
        // the old one was passed in.
        QString record = text;
        DataStruct in = MakeCommand(u"EditMediaBlock");
        in.value2 = c.value2;
        // The context is the document being edited; it reaches the record dialog as the document
        // key, checked at the end of the case.
        in.context = 100;
        in.payload = &record;
        DataStruct out = in;
        EXPECT_EQ(Send(in, out), 1);
        EXPECT_EQ(shown, c.dialogs);
        EXPECT_EQ(out.value, c.value);
        EXPECT_EQ(out.value2, c.value2After);
        EXPECT_EQ(record, c.textAfter);
        if (c.dialogs.contains(u"record"_s)) {
            EXPECT_EQ(seen.caption, Main::GetTranslation(u"edit_mediablock"_s));
            EXPECT_EQ(seen.title, c.title);
            EXPECT_EQ(seen.recordText, text);
            EXPECT_EQ(seen.first.id, 100);
        }
    }
}

// The caller's string is empty but present. The dialog must then receive some text of its own, and
// after Cancel that text must not leak into the caller's string.
TEST_F(RecordChooserTest, AnEmbeddedRecordWithoutTextNeverOpensTheEditedDocument)
{
    OpenWindow();
    QString recordText;
    Answer([&](QDialog* d) {
        if (auto* record = dynamic_cast<CUserEdit*>(d)) recordText = record->recordText;
        return int(IDCANCEL);
    });
    QString record;
    DataStruct in = MakeCommand(u"EditVellamor");
    in.context = 100;
    in.value2 = kQuote;
    in.payload = &record;
    DataStruct out = in;
    EXPECT_EQ(Send(in, out), 1);
    EXPECT_EQ(out.value, 0);
    EXPECT_EQ(shown, QStringList{u"record"_s});
    EXPECT_FALSE(recordText.isEmpty()) << "an empty text would make the dialog edit document 100 itself";
    EXPECT_FALSE(Actions().contains(u"readContentTemplateExt"_s)) << Actions().join(u',').toStdString();
    EXPECT_TRUE(record.isEmpty());

    // Without a text to hand back nothing opens.
    shown.clear();
    // Output is copied again from input so that both carry the null payload.
    in.payload = nullptr;
    out = in;
    EXPECT_EQ(Send(in, out), 1);
    EXPECT_EQ(out.value, 0);
    EXPECT_TRUE(shown.isEmpty());
}

// The text must equal the catalogue's row unaltered. For an id the catalogue lacks, and for 0, the
// value is 0 and the caller's string is not touched.
TEST_F(RecordChooserTest, ABlocksInfoIsItsRowAsReceived)
{
    OpenWindow();
    const QString row = frame->Catalogues().MediaBlocks.at(kQuote).row;
    for (const char* field : {"_ctpl_id", "inline", "inline_element", "css"})
        EXPECT_TRUE(row.contains(QString::fromLatin1(field))) << field;
    struct Case {
        int id;
        int value;
        QString text;
    };
    const Case cases[] = {{kQuote, 1, row}, {77, 0, u"untouched"_s}, {0, 0, u"untouched"_s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QString text = u"untouched"_s;
        DataStruct in = MakeCommand(u"GetMediaBlockInfo");
        in.value2 = c.id;
        in.payload = &text;
        DataStruct out = in;
        EXPECT_EQ(Send(in, out), 1);
        EXPECT_EQ(out.value, c.value);
        EXPECT_EQ(text, c.text);
    }
}

// With version 105 the choice still opens under its usual caption, but its list is empty and
// nothing can be chosen.
TEST_F(RecordChooserTest, TheBlockChoiceOffersTheBlocksOnlyAndNothingBelow106)
{
    struct Case {
        int version;
        std::vector<int> offered;
        int value;
        int value2;
    };
    // The seed's three kinds of block: the inline note, the picture box, the quote.
    const Case cases[] = {{106, {860, 861, kQuote}, 1, kQuote}, {105, {}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // A fresh window for each version, since OpenWindow sets the version on the server before
        // the window is opened.
        frame.reset();
        OpenWindow(c.version);
        std::vector<int> offered;
        QString caption;
        Answer([&](QDialog* d) {
            auto* choice = dynamic_cast<CDocumentTypeSelect*>(d);
            if (!choice) return int(IDCANCEL);
            caption = choice->windowTitle();
            for (const auto& e : choice->entries) offered.push_back(e.id);
            // With an empty list RowOf gives -1, so no row is selected.
            ModalSeam::SelectControlItem(d, CDocumentTypeSelect::kListId, RowOf(d, kQuote));
            const int pressed = ModalSeam::PressButton(d, IDOK);
            // -1 is no dialog result, so it is passed on as Cancel; otherwise the caller would
            // receive a button code that does not exist.
            return pressed == -1 ? int(IDCANCEL) : pressed;
        });
        DataStruct in = MakeCommand(u"SelectMediaBlock");
        DataStruct out = in;
        EXPECT_EQ(Send(in, out), 1);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(caption, Main::GetTranslation(u"select_mediablock"_s));
        EXPECT_EQ(out.value, c.value);
        EXPECT_EQ(out.value2, c.value2);
    }
}

// Two conditions must meet for a reload: the dialog ended with OK and a folder was passed. Folder
// 5 with OK gives one reload, folder 5 with Cancel none, and document 100 without a folder none
// even after OK.
TEST_F(RecordChooserTest, ASavedUserReloadsTheFocusedListOnlyWhenAFolderWasNamed)
{
    OpenWindow();
    CountingList* list = FocusedList();
    DocumentKey first, second;
    struct Case {
        const char* label;
        DocumentKey document, folder;
        int answer;
        int reloads;
    };
    // clang-format off
    const Case cases[] = {
        {"new user saved",      DocumentKey(), Key(5), IDOK,     1},
        {"new user cancelled",  DocumentKey(), Key(5), IDCANCEL, 0},
        {"record without folder", Key(100),    DocumentKey(), IDOK, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        list->reloads = 0;
        Answer([&](QDialog* d) {
            auto* record = dynamic_cast<CUserEdit*>(d);
            if (!record) return int(IDCANCEL);
            // Both keys are copied before the document key is overwritten below, so they show what
            // the dialog was given.
            first = record->documentKey;
            second = record->folderKey;
            record->documentKey = Key(4242);  // as a creation leaves it
            return c.answer;
        });
        // The returned key is read from the dialog after it closed, whatever the button: 4242 is
        // expected in the cancelled case as well.
        EXPECT_EQ(frame->MediaBlocks().EditUserRecord(c.document, c.folder).id, 4242);
        EXPECT_EQ(first, c.document);
        EXPECT_EQ(second, c.folder);
        EXPECT_EQ(list->reloads, c.reloads);
    }
}

TEST_F(RecordChooserTest, APageOpensARecordModallyWithoutReloadingAList)
{
    OpenWindow();
    CountingList* list = FocusedList();
    // Starts with a key that is not empty, so the check for an empty folder proves the dialog was
    // really given none.
    DocumentKey first, second = Key(99);
    Answer([&](QDialog* d) {
        auto* record = dynamic_cast<CUserEdit*>(d);
        if (!record) return int(IDCANCEL);
        first = record->documentKey;
        second = record->folderKey;
        return int(IDOK);
    });
    EXPECT_EQ(Page(u"OpenDocumentModal"_s, {u"100"_s}), u"ok"_s);
    EXPECT_EQ(shown, QStringList{u"record"_s});
    EXPECT_EQ(first.id, 100);
    EXPECT_EQ(first.source, -1);
    EXPECT_TRUE(second.IsEmpty());
    EXPECT_EQ(list->reloads, 0);
}

// Covers two ways into the same dialog: opening an existing user, where document and folder are
// both passed, and inserting a new one, where the folder comes from the selection in the tree.
TEST_F(RecordChooserTest, UsersOpenAndAreMadeInTheRecordDialog)
{
    // Added before the window opens, so the folder is there when the tree is read. If folder 1000
    // were not found nothing would be added, and the check of the folder's kind below would stop
    // the test.
    server.WithStore([](TestServer::ServerStore& s) {
        if (XmlElement* settings = FindObject(s.Root().Child(u"objects"_s), 1000))
            settings->AddChild(
                XmlElement(u"<folder><_id>770</_id><_code>users</_code><_name>Users</_name>"
                           u"<_access>16</_access></folder>"_s));
    });
    OpenWindow();
    // The rest depends on the tree recognising this folder as one for users; without that a
    // document in it would not be expected to open in the record dialog.
    ASSERT_EQ(frame->Tree().FolderKind(Key(kUsers)), 10);
    DocumentKey first, second;
    DocumentKey made = Key(4242);
    Answer([&](QDialog* d) {
        auto* record = dynamic_cast<CUserEdit*>(d);
        if (!record) return int(IDCANCEL);
        first = record->documentKey;
        second = record->folderKey;
        record->documentKey = made;
        return int(IDOK);
    });
    EXPECT_EQ(frame->OpenInsert().OpenDocument(0, nullptr, FrameOpenInsert::InsertDocument, Key(771), Key(kUsers)), 1);
    EXPECT_EQ(shown, QStringList{u"record"_s});
    EXPECT_EQ(first.id, 771);
    EXPECT_EQ(second.id, kUsers);

    // A new user: the dialog gets no document and the folder.
    DataStruct select = MakeCommand(u"SelectItem");
    select.handle = frame->Tree().Handle();
    // InsertInto below takes no folder argument, so the folder has to be selected in the tree
    // first.
    select.key = Key(kUsers);
    HostBus::BusSend(frame->OwnHandle(), &select, nullptr);
    // Selecting sets off a delayed load of the list. The insert waits until neither the timer nor
    // the load is pending, so that it works on the settled selection.
    ASSERT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending() && !frame->Panes().ListLoading(); }));
    shown.clear();
    XmlElement data;
    data.SetName(u"root"_s);
    // The first key still holds 771 from the opening above, so finding it empty afterwards shows
    // that the dialog was called anew without a document.
    EXPECT_TRUE(frame->OpenInsert().InsertInto(FrameOpenInsert::InsertDocument, 0, data));
    EXPECT_EQ(shown, QStringList{u"record"_s});
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(second.id, kUsers);
}

}  // namespace
