// The box a save meets when the server's copy changed meanwhile, through the
// modal seam with Main's English texts: what it says of each field, and that
// each way forward is chosen only by its own button.
#include "Main/dialogs/ConflictBox.h"
#include "tests/Main/MainTestSupport.h"
#include "tests/Main/dialogs/LangTexts.h"
#include "xcontrols/ModalSeam.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kConflictBox = u"IDD_MAIN_SAVE_CONFLICT"_s;

class ConflictBoxTest : public MainOnBus {
protected:
    void SetUp() override
    {
        MainOnBus::SetUp();
        system->translations = MainLangTexts("en");
        ASSERT_FALSE(system->translations.isEmpty());
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        MainOnBus::TearDown();
    }
    static Main::ConflictQuestion Question()
    {
        Main::ConflictQuestion q;
        q.caption = u"Saving the document"_s;
        q.message = u"Changed meanwhile."_s;
        q.fields = {{u"title"_s, u"Title"_s, u"Written elsewhere"_s, u"Typed after lunch"_s},
                    {u"author"_s, u"Author"_s, u"Bob"_s, std::nullopt}};
        return q;
    }
};

TEST_F(ConflictBoxTest, EachWayForwardIsChosenByItsOwnButtonOnly)
{
    struct Case {
        const char* what;
        bool overwrite, reload;  // offered
        int press;               // the button pressed; 0: the box closed by Escape
        int ended;               // what the press ended the box with; -1: it stays open
        Main::ConflictChoice choice;
    };
    using enum Main::ConflictChoice;
    // clang-format off
    const Case cases[] = {
        {"Overwrite",                       true,  true,  CConflictBox::kOverwrite, CConflictBox::kOverwrite, Overwrite},
        {"Reload",                          true,  true,  CConflictBox::kReload,    CConflictBox::kReload,    Reload},
        {"Cancel",                          true,  true,  IDCANCEL,                 IDCANCEL,                 Cancel},
        {"Escape",                          true,  true,  0,                        IDCANCEL,                 Cancel},
        {"Overwrite where it is not offered", false, true, CConflictBox::kOverwrite, -1,                      Cancel},
        {"Reload where it is not offered",  true,  false, CConflictBox::kReload,    -1,                       Cancel},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Main::ConflictQuestion q = Question();
        q.offerOverwrite = c.overwrite;
        q.offerReload = c.reload;
        int ended = -2;
        ModalSeam::SetResponder([&](ModalRequest& r) {
            EXPECT_EQ(r.kind, kConflictBox);
            EXPECT_EQ(r.caption, u"Saving the document"_s);
            EXPECT_EQ(ModalSeam::Control(r.dialog, CConflictBox::kOverwrite)->isVisibleTo(r.dialog), c.overwrite);
            EXPECT_EQ(ModalSeam::Control(r.dialog, CConflictBox::kReload)->isVisibleTo(r.dialog), c.reload);
            if (c.press == 0) {
                const auto connection =
                    QObject::connect(r.dialog, &QDialog::finished, r.dialog, [&](int code) { ended = code; });
                QTest::keyClick(r.dialog, Qt::Key_Escape);
                QObject::disconnect(connection);
                return ended;
            }
            ended = ModalSeam::PressButton(r.dialog, c.press);
            return ended == -1 ? ModalSeam::PressButton(r.dialog, IDCANCEL) : ended;
        });
        EXPECT_EQ(Main::AskConflict(nullptr, q), c.choice);
        EXPECT_EQ(ended, c.ended);
    }
}

TEST_F(ConflictBoxTest, TheBoxNamesEveryFieldWithTheServersValueAndTheTypedOneShortened)
{
    Main::ConflictQuestion q = Question();
    q.fields << Main::FieldDifference{u"_name"_s, QString(), u"Their\u202Ename"_s, u"Mine"_s}
             << Main::FieldDifference{QString(), QString(), u"<html>\r\n  theirs\r\n</html>"_s, u"<html>mine</html>"_s}
             << Main::FieldDifference{u"body"_s, QString(), QString(100, u'x'), QString()};
    QString shown, message;
    bool cancelDefault = false;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        auto* box = qobject_cast<CConflictBox*>(r.dialog);
        EXPECT_TRUE(box);
        message = XWin::Text(ModalSeam::Control(r.dialog, CConflictBox::kMessageId));
        shown = qobject_cast<QPlainTextEdit*>(ModalSeam::Control(r.dialog, CConflictBox::kFieldsId))->toPlainText();
        cancelDefault = qobject_cast<QPushButton*>(ModalSeam::Control(r.dialog, IDCANCEL))->isDefault();
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    EXPECT_EQ(Main::AskConflict(nullptr, q), Main::ConflictChoice::Cancel);
    EXPECT_EQ(message, u"Changed meanwhile."_s);
    EXPECT_TRUE(cancelDefault) << "Return keeps the typed text and writes nothing";
    const QStringList lines = shown.split(u'\n');
    const QStringList expected = {
        u"Title"_s,
        u"    on the server now: Written elsewhere"_s,
        u"    typed here: Typed after lunch"_s,
        u"Author"_s,
        u"    on the server now: Bob"_s,
        u"    not changed here"_s,
        u"Name"_s,
        u"    on the server now: Their\uFFFDname"_s,  // a bidi control shown for what it is
        u"    typed here: Mine"_s,
        u"Text"_s,
        u"    on the server now: <html> theirs </html>"_s,
        u"    typed here: <html>mine</html>"_s,
        u"body"_s,  // no label: the field's own name
        u"    on the server now: "_s + QString(59, u'x') + u"\u2026"_s,
        u"    typed here: "_s,
    };
    EXPECT_EQ(lines, expected) << shown.toStdString();
}

TEST_F(ConflictBoxTest, ABoxWithoutFieldsShowsNoList)
{
    Main::ConflictQuestion q = Question();
    q.fields.clear();
    bool listShown = true;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        listShown = ModalSeam::Control(r.dialog, CConflictBox::kFieldsId)->isVisibleTo(r.dialog);
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    Main::AskConflict(nullptr, q);
    EXPECT_FALSE(listShown);
}

TEST_F(ConflictBoxTest, ReloadAsksBeforeTheTypedTextIsDropped)
{
    for (const int answer : {int(IDYES), int(IDNO), int(IDCANCEL)}) {
        SCOPED_TRACE(answer);
        ModalSeam::ClearShown();
        ModalSeam::SetResponder([&](ModalRequest& r) { return r.kind == u"message" ? answer : int(IDCANCEL); });
        EXPECT_EQ(Main::ConfirmReload(nullptr, u"Saving the document"_s), answer == IDYES);
        const QList<ModalRequest> shown = ModalSeam::Shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].caption, u"Saving the document"_s);
        EXPECT_EQ(shown[0].text, system->translations.value(u"conflict_reload_confirm"_s));
        EXPECT_EQ(shown[0].style & MB_TYPEMASK, unsigned(MB_YESNO));
    }
}

}  // namespace
