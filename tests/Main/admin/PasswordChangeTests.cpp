// The password change dialog through the modal seam, with the texts of
// Main.lang: entries that differ are refused and kept, equal ones (empty
// included) end it with the text, and both entries are cleared on closing.
#include "Main/admin/AdminDialogs.h"
#include "tests/Main/MainTestSupport.h"
#include "tests/Main/dialogs/LangTexts.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XWin.h"
#include <QLineEdit>
#include <memory>

namespace {

const QString kPasswordChange = QStringLiteral("IDD_MAIN_PASSWORD_CHANGE");
using Step = std::function<int(QDialog*)>;

class PasswordChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostBus::BusClearTables();
        system = std::make_unique<SystemStandIn>();
        HostBus::BusRegister(u"System", system.get());
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        system->translations = MainLangTexts("ru");
        ASSERT_FALSE(system->translations.isEmpty());
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        ModalSeam::ClearShown();
        HostBus::BusClearTables();
    }
    int Run(CPasswordChange& dialog, const Step& step)
    {
        ModalSeam::SetResponder([&](ModalRequest& r) {
            if (r.kind == u"message") {
                messages << r.text;
                return int(IDOK);
            }
            EXPECT_EQ(r.kind, kPasswordChange);
            return step(r.dialog);
        });
        return dialog.DoModal();
    }
    static QLineEdit* Entry(QDialog* d, int id) { return qobject_cast<QLineEdit*>(ModalSeam::Control(d, id)); }

    std::unique_ptr<SystemStandIn> system;
    QStringList messages;
};

}  // namespace

TEST_F(PasswordChangeTest, EntriesThatDifferAreRefusedAndKeptWithTheFocusInTheFirst)
{
    CPasswordChange dialog;
    QStringList afterClose;
    const int result = Run(dialog, [&](QDialog* d) {
        QLineEdit* first = Entry(d, CPasswordChange::kFirstId);
        QLineEdit* repeat = Entry(d, CPasswordChange::kRepeatId);
        EXPECT_EQ(first->echoMode(), QLineEdit::Password);
        EXPECT_EQ(repeat->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d->windowTitle(), QStringLiteral(" Смена пароля"));
        first->setText(QStringLiteral("abc"));
        repeat->setText(QStringLiteral("ABC"));
        repeat->setFocus();
        EXPECT_EQ(ModalSeam::PressButton(d, IDOK), -1);
        EXPECT_EQ(messages, QStringList{QStringLiteral("Введенные пароли не совпадают!")});
        EXPECT_EQ(first->text(), QStringLiteral("abc"));
        EXPECT_EQ(repeat->text(), QStringLiteral("ABC"));
        EXPECT_TRUE(first->hasFocus() || !d->isVisible());
        EXPECT_EQ(d->focusWidget(), first);
        repeat->setText(QStringLiteral("abc"));
        const int code = ModalSeam::PressButton(d, IDOK);
        afterClose << first->text() << repeat->text();
        return code;
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dialog.newPassword, QStringLiteral("abc"));
    EXPECT_EQ(afterClose, (QStringList{QString(), QString()}));
    for (const ModalRequest& r : ModalSeam::Shown())
        EXPECT_FALSE((r.caption + r.text + r.texts.join(u'|')).contains(u"abc", Qt::CaseInsensitive));
}

TEST_F(PasswordChangeTest, EqualEntriesEndWithTheTextEmptyIncludedAndCancelClearsThem)
{
    const struct {
        const char* first;
        const char* repeat;
        int button;
        int result;
        const char* newPassword;
    } cases[] = {
        {"n3w pass", "n3w pass", IDOK, IDOK, "n3w pass"},
        {"", "", IDOK, IDOK, ""},
        {"typed", "other", IDCANCEL, IDCANCEL, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        messages.clear();
        CPasswordChange dialog;
        QStringList afterClose;
        const int result = Run(dialog, [&](QDialog* d) {
            EXPECT_TRUE(Entry(d, CPasswordChange::kFirstId)->text().isEmpty());
            Entry(d, CPasswordChange::kFirstId)->setText(QString::fromUtf8(c.first));
            Entry(d, CPasswordChange::kRepeatId)->setText(QString::fromUtf8(c.repeat));
            const int code = ModalSeam::PressButton(d, c.button);
            afterClose << Entry(d, CPasswordChange::kFirstId)->text() << Entry(d, CPasswordChange::kRepeatId)->text();
            return code;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(dialog.newPassword, QString::fromUtf8(c.newPassword));
        EXPECT_EQ(afterClose, (QStringList{QString(), QString()}));
    }
}

// Asked for the connection list's pass phrase, the dialog names a pass phrase
// in its title, labels and refusal, never a password.
TEST_F(PasswordChangeTest, ThePassPhraseKindNamesAPassPhraseThroughout)
{
    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        system->translations = MainLangTexts(language);
        messages.clear();
        CPasswordChange dialog(nullptr, CPasswordChange::Kind::PassPhrase);
        QStringList shown;
        const int result = Run(dialog, [&](QDialog* d) {
            shown << d->windowTitle();
            // The stand-in "System" translates the caption and the buttons; labels keep their keys here.
            for (QWidget* w : d->findChildren<QWidget*>())
                if (!qobject_cast<QLineEdit*>(w) && !XWin::Text(w).isEmpty())
                    shown << system->translations.value(XWin::Text(w), XWin::Text(w));
            Entry(d, CPasswordChange::kFirstId)->setText(QStringLiteral("one"));
            Entry(d, CPasswordChange::kRepeatId)->setText(QStringLiteral("two"));
            EXPECT_EQ(ModalSeam::PressButton(d, IDOK), -1);
            return int(IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        shown << messages;
        const QMap<QString, QString>& t = system->translations;
        EXPECT_TRUE(shown.contains(t.value(QStringLiteral("passphrase_change_title"))))
            << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(t.value(QStringLiteral("passphrase_change_new"))));
        EXPECT_TRUE(shown.contains(t.value(QStringLiteral("passphrase_change_mismatch"))));
        for (const char* part : {"title", "group", "new", "repeat", "mismatch"}) {
            const QString password = t.value(QStringLiteral("password_change_") + QLatin1String(part)).trimmed();
            for (const QString& text : shown) EXPECT_NE(text.trimmed(), password) << part;
        }
    }
}
