// The publish point dialog through the modal seam: the record's method and
// switches in and out, the required fields in order, and the stored password
// that is never shown and kept when nothing is typed.
#include "Main/dialogs/DocumentDialogs.h"
#include "tests/Main/dialogs/LangTexts.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QLineEdit>

using namespace FrameTest;

namespace {

const QString kPublishPoint = QStringLiteral("IDD_MAIN_PUBLISH_POINT");
using Step = std::function<int(QDialog*)>;

class PublishPointTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        system->translations = MainLangTexts("ru");
        ASSERT_FALSE(system->translations.isEmpty());
        server.ClearLog();
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }
    // Runs the dialog; step works on it as the user would; message boxes
    // are answered with OK and listed in messages.
    int Run(CPublishPointDialog& dialog, const Step& step)
    {
        ModalSeam::SetResponder([&](ModalRequest& r) {
            if (r.kind == u"message") {
                messages << r.text;
                return int(IDOK);
            }
            EXPECT_EQ(r.kind, kPublishPoint);
            return step(r.dialog);
        });
        return dialog.DoModal();
    }
    static XmlElement Record(const QString& method, const QString& active, const QString& remove)
    {
        XmlElement r;
        r.SetName(QStringLiteral("root"));
        r.Add(QStringLiteral("_name"), QStringLiteral("Site"));
        r.Add(QStringLiteral("host"), QStringLiteral("ftp.example.org"));
        r.Add(QStringLiteral("port"), QStringLiteral("21"));
        r.Add(QStringLiteral("method"), method);
        r.Add(QStringLiteral("html_root"), QStringLiteral("/www"));
        r.Add(QStringLiteral("user"), QStringLiteral("web"));
        r.Add(QStringLiteral("password"), QStringLiteral("s3cret"));
        r.Add(QStringLiteral("active"), active);
        r.Add(QStringLiteral("remove"), remove);
        return r;
    }
    static bool Checked(QDialog* d, int id) { return XWin::Check(ModalSeam::Control(d, id)) == BST_CHECKED; }
    static QString Field(QDialog* d, int id) { return XWin::Text(ModalSeam::Control(d, id)); }

    std::unique_ptr<CChildFrame> frame;
    QStringList messages;
};

}  // namespace

TEST_F(PublishPointTest, TheRecordsMethodAndSwitchesInAndTheChosenOnesOut)
{
    struct Case {
        const char* method;
        const char* active;
        const char* remove;
        int checkedRadio;
        int pressRadio;  // 0: none
        const char* writtenMethod;
        bool activeBox;
        bool removeBox;
    };
    // clang-format off
    const Case cases[] = {
        {"scp",        "on",  "off", CPublishPointDialog::kScpId,       0,                                  "scp",        true,  false},
        {"scp",        "on",  "on",  CPublishPointDialog::kScpId,       CPublishPointDialog::kFtpActiveId,  "ftp_active", true,  true},
        {"sftp",       "off", "off", CPublishPointDialog::kFtpId,       0,                                  "ftp",        false, false},
        {"",           "On",  "ON",  CPublishPointDialog::kFtpId,       0,                                  "ftp",        false, false},
        {"ftp_active", "on",  "on",  CPublishPointDialog::kFtpActiveId, CPublishPointDialog::kScpId,        "scp",        true,  true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.active);
        messages.clear();
        XmlElement record =
            Record(QString::fromLatin1(c.method), QString::fromLatin1(c.active), QString::fromLatin1(c.remove));
        CPublishPointDialog dialog(frame.get());
        dialog.SetFromRecord(record);
        const int result = Run(dialog, [&](QDialog* d) {
            for (int id : {CPublishPointDialog::kFtpId, CPublishPointDialog::kFtpActiveId, CPublishPointDialog::kScpId})
                EXPECT_EQ(Checked(d, id), id == c.checkedRadio) << id;
            EXPECT_EQ(Checked(d, CPublishPointDialog::kActiveId), c.activeBox);
            EXPECT_EQ(Checked(d, CPublishPointDialog::kRemoveFilesId), c.removeBox);
            EXPECT_EQ(Field(d, CPublishPointDialog::kNameId), QStringLiteral("Site"));
            EXPECT_EQ(Field(d, CPublishPointDialog::kPortId), QStringLiteral("21"));
            if (c.pressRadio) ModalSeam::PressButton(d, c.pressRadio);
            return ModalSeam::PressButton(d, IDOK);
        });
        ASSERT_EQ(result, IDOK);
        EXPECT_TRUE(messages.isEmpty());
        dialog.WriteToRecord(record);
        EXPECT_EQ(record.Find(QStringLiteral("method"))->text, QString::fromLatin1(c.writtenMethod));
        EXPECT_EQ(record.Find(QStringLiteral("active"))->text, c.activeBox ? u"on" : u"off");
        EXPECT_EQ(record.Find(QStringLiteral("remove"))->text, c.removeBox ? u"on" : u"off");
        EXPECT_EQ(record.Find(QStringLiteral("password"))->text, QStringLiteral("s3cret"));
    }
}

TEST_F(PublishPointTest, TheFirstEmptyRequiredFieldIsNamedAndTheDialogStaysOpen)
{
    CPublishPointDialog dialog(frame.get());
    const int result = Run(dialog, [&](QDialog* d) {
        // A new point: FTP, both boxes clear.
        EXPECT_TRUE(Checked(d, CPublishPointDialog::kFtpId));
        EXPECT_FALSE(Checked(d, CPublishPointDialog::kScpId));
        EXPECT_FALSE(Checked(d, CPublishPointDialog::kActiveId));
        EXPECT_FALSE(Checked(d, CPublishPointDialog::kRemoveFilesId));
        // Name and host empty: only the name's message.
        EXPECT_EQ(ModalSeam::PressButton(d, IDOK), -1);
        EXPECT_EQ(messages, QStringList{QStringLiteral("Не указано название точки публикации.")});
        // Then each field in turn; the port is not checked.
        const struct {
            int id;
            const char* value;
            const char* key;
        } steps[] = {
            {CPublishPointDialog::kNameId, "Site", "error_publishpoint_not_defined_server"},
            {CPublishPointDialog::kHostId, "h", "error_publishpoint_not_defined_login"},
            {CPublishPointDialog::kUserId, "u", "error_publishpoint_not_defined_password"},
            {CPublishPointDialog::kPasswordId, "p", "error_publishpoint_not_defined_path"},
        };
        for (const auto& s : steps) {
            SCOPED_TRACE(s.key);
            messages.clear();
            ModalSeam::SetControlText(d, s.id, QString::fromLatin1(s.value));
            EXPECT_EQ(ModalSeam::PressButton(d, IDOK), -1);
            EXPECT_EQ(messages, QStringList{system->translations.value(QString::fromLatin1(s.key))});
        }
        messages.clear();
        ModalSeam::SetControlText(d, CPublishPointDialog::kPathId, QStringLiteral("/www"));
        return ModalSeam::PressButton(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(dialog.method, QStringLiteral("ftp"));
    EXPECT_EQ(dialog.password, QStringLiteral("p"));
    EXPECT_TRUE(dialog.port.isEmpty());
    EXPECT_EQ(dialog.active, 0);
    EXPECT_EQ(dialog.removeFiles, 0);
    EXPECT_EQ(Requests(), 0);  // the dialog itself neither reads nor writes the server
}

// The stored password is write-only: never in the field, nor in anything
// shown; an untouched field keeps it, a typed one replaces it.
TEST_F(PublishPointTest, AStoredPasswordIsKeptUnlessOneIsTypedAndNeverShown)
{
    const struct {
        const char* typed;
        const char* result;
    } cases[] = {{"", "s3cret"}, {"n3w", "n3w"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ModalSeam::ClearShown();
        messages.clear();
        XmlElement record = Record(QStringLiteral("ftp"), QStringLiteral("on"), QStringLiteral("off"));
        CPublishPointDialog dialog(frame.get());
        dialog.SetFromRecord(record);
        QString afterClose = QStringLiteral("unread");
        const int result = Run(dialog, [&](QDialog* d) {
            auto* field = qobject_cast<QLineEdit*>(ModalSeam::Control(d, CPublishPointDialog::kPasswordId));
            EXPECT_TRUE(field->text().isEmpty());
            EXPECT_EQ(field->echoMode(), QLineEdit::Password);
            EXPECT_EQ(field->placeholderText(),
                      system->translations.value(QStringLiteral("publish_point_password_stored")));
            for (QLineEdit* edit : d->findChildren<QLineEdit*>()) EXPECT_FALSE(edit->text().contains(u"s3cret"));
            ModalSeam::SetControlText(d, CPublishPointDialog::kPasswordId, QString::fromLatin1(c.typed));
            const int code = ModalSeam::PressButton(d, IDOK);
            afterClose = field->text();
            return code;
        });
        ASSERT_EQ(result, IDOK);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_TRUE(afterClose.isEmpty());
        EXPECT_EQ(dialog.password, QString::fromLatin1(c.result));
        dialog.WriteToRecord(record);
        EXPECT_EQ(record.Find(QStringLiteral("password"))->text, QString::fromLatin1(c.result));
        for (const ModalRequest& r : ModalSeam::Shown()) {
            const QString all = r.caption + r.text + r.texts.join(u'|') + r.buttons.join(u'|');
            EXPECT_FALSE(all.contains(u"s3cret")) << all.toStdString();
        }
    }
}

TEST_F(PublishPointTest, CancelLeavesTheFieldsAndClearsTheTypedPassword)
{
    CPublishPointDialog dialog(frame.get());
    dialog.password = QStringLiteral("s3cret");
    QString afterClose = QStringLiteral("unread");
    const int result = Run(dialog, [&](QDialog* d) {
        ModalSeam::SetControlText(d, CPublishPointDialog::kNameId, QStringLiteral("changed"));
        ModalSeam::SetControlText(d, CPublishPointDialog::kPasswordId, QStringLiteral("typed"));
        const int code = ModalSeam::PressButton(d, IDCANCEL);
        afterClose = Field(d, CPublishPointDialog::kPasswordId);
        return code;
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(afterClose.isEmpty());
    EXPECT_EQ(dialog.password, QStringLiteral("s3cret"));
    EXPECT_TRUE(dialog.name.isEmpty());
}
