// "TranslateDialog" and "TranslateControl" over Qt widgets.
#include "tests/QUOR/HostFixture.h"
#include "QUOR/QUORApp.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <memory>

namespace {
// Names the section of the language file that the messages use. Send passes its address as the
// context, so it must outlive each call; at namespace scope it does.
const QString kVellamor = QStringLiteral("Vellamor");

// Builds a dialog whose texts are translation keys, apart from one combo item, and an app with a
// small language file loaded. The raw widget pointers are owned by the dialog through their Qt
// parents and dangle once it is reset.
class TranslateDialogTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        const QString dir = HostTest::PrivateDir();
        // The tags nest language, section and key. user_text does have a translation, so a field
        // that still shows user_text was skipped and not merely missing from the file.
        HostTest::WriteUtf16(dir + QStringLiteral("/v.lang"),
                             QStringLiteral("<l><en><Vellamor>"
                                            "<dlg_caption>Properties</dlg_caption><lbl_name>Name</lbl_name>"
                                            "<btn_ok>OK</btn_ok><grp_main>General</grp_main>"
                                            "<chk_bold>Bold</chk_bold><item_a>First</item_a><item_b>Second</item_b>"
                                            "<user_text>TRANSLATED</user_text></Vellamor></en></l>"));
        app = std::make_unique<CQUORApp>();
        app->LoadLanguageFile(dir + QStringLiteral("/v.lang"));
        app->SetActiveLanguage(QStringLiteral("en"));

        dialog = std::make_unique<QDialog>();
        dialog->setWindowTitle(QStringLiteral("dlg_caption"));
        label = new QLabel(QStringLiteral("lbl_name"), dialog.get());
        ok = new QPushButton(QStringLiteral("btn_ok"), dialog.get());
        group = new QGroupBox(QStringLiteral("grp_main"), dialog.get());
        bold = new QCheckBox(QStringLiteral("chk_bold"), group);  // nested one level down
        edit = new QLineEdit(QStringLiteral("user_text"), group);
        plain = new QPlainTextEdit(QStringLiteral("user_text"), dialog.get());
        spin = new QSpinBox(dialog.get());
        spin->setSuffix(QStringLiteral("user_text"));
        combo = new QComboBox(group);
        combo->addItem(QStringLiteral("item_a"), 101);
        combo->addItem(QStringLiteral("item_b"), 202);
        combo->addItem(QStringLiteral("untranslated"), 303);
        // The middle item is selected, so a rebuild of the list that fell back to index 0 or -1
        // would be noticed.
        combo->setCurrentIndex(1);
        // The number by which TranslateControl finds this widget; it travels in the message's
        // value.
        bold->setProperty("controlId", 1001);
    }
    void TearDown() override
    {
        // The widgets go first, then the app, in the reverse order of creation and before the base
        // class tears down.
        dialog.reset();
        app.reset();
        HostTestBase::TearDown();
    }
    // Hands the command straight to the app, without the bus. The parameter type turns a QDialog
    // into a QWidget pointer before it becomes the untyped payload, so the receiver can cast it
    // back to QWidget.
    int Send(const char16_t* command, QWidget* window, int value = 0)
    {
        DataStruct d = MakeCommand(QStringView(command));
        d.payload = window;
        d.value = value;
        d.context = reinterpret_cast<std::intptr_t>(&kVellamor);
        return app->OnBusCommand(0, &d, nullptr);
    }

    std::unique_ptr<CQUORApp> app;
    std::unique_ptr<QDialog> dialog;
    QLabel* label = nullptr;
    QPushButton* ok = nullptr;
    QGroupBox* group = nullptr;
    QCheckBox* bold = nullptr;
    QLineEdit* edit = nullptr;
    QPlainTextEdit* plain = nullptr;
    QSpinBox* spin = nullptr;
    QComboBox* combo = nullptr;
};

TEST_F(TranslateDialogTest, TranslatesCaptionLabelsButtonsGroupsAndNestedControls)
{
    EXPECT_EQ(Send(u"TranslateDialog", dialog.get()), 1);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Properties"));
    EXPECT_EQ(label->text(), QStringLiteral("Name"));
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(group->title(), QStringLiteral("General"));
    EXPECT_EQ(bold->text(), QStringLiteral("Bold"));
}

TEST_F(TranslateDialogTest, LeavesEditFieldsAlone)
{
    Send(u"TranslateDialog", dialog.get());
    EXPECT_EQ(edit->text(), QStringLiteral("user_text"));
    EXPECT_EQ(plain->toPlainText(), QStringLiteral("user_text"));
    EXPECT_EQ(spin->suffix(), QStringLiteral("user_text"));
}

TEST_F(TranslateDialogTest, TranslatesComboItemsKeepingSelectionAndData)
{
    int changes = 0;
    // Connected after the fixture has chosen its item, so the counter sees just what the
    // translation does.
    QObject::connect(combo, &QComboBox::currentIndexChanged, [&] { ++changes; });
    Send(u"TranslateDialog", dialog.get());
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("First"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Second"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("untranslated"));
    EXPECT_EQ(combo->itemData(0).toInt(), 101);
    EXPECT_EQ(combo->itemData(1).toInt(), 202);
    EXPECT_EQ(combo->itemData(2).toInt(), 303);
    EXPECT_EQ(combo->currentIndex(), 1);
    // Listeners on the combo must not take a translation for a choice by the user.
    EXPECT_EQ(changes, 0);
}

TEST_F(TranslateDialogTest, ComboWithoutSelectionStaysWithoutOne)
{
    combo->setCurrentIndex(-1);
    Send(u"TranslateDialog", dialog.get());
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("First"));
}

TEST_F(TranslateDialogTest, TranslateControlTouchesOnlyThatControl)
{
    // 1001 is bold's number, and bold lies inside the group box, so the search must go below the
    // dialog's direct children.
    EXPECT_EQ(Send(u"TranslateControl", dialog.get(), 1001), 1);
    EXPECT_EQ(bold->text(), QStringLiteral("Bold"));
    EXPECT_EQ(label->text(), QStringLiteral("lbl_name"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("dlg_caption"));
    // Control 0 is the window itself; an unknown number does nothing.
    Send(u"TranslateControl", dialog.get(), 0);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Properties"));
    Send(u"TranslateControl", dialog.get(), 4242);
    EXPECT_EQ(label->text(), QStringLiteral("lbl_name"));
}

TEST_F(TranslateDialogTest, NullWindowDoesNothing)
{
    // A null window is still answered with 1, the same result as for a translated one.
    EXPECT_EQ(Send(u"TranslateDialog", nullptr), 1);
    EXPECT_EQ(Send(u"TranslateControl", nullptr, 3), 1);
}

TEST_F(TranslateDialogTest, TranslationIsByTheSendersContext)
{
    // The language file has no Grid section, so the keys find no text under this context and the
    // label keeps its key.
    const QString other = QStringLiteral("Grid");
    DataStruct d = MakeCommand(u"TranslateDialog");
    d.payload = static_cast<QWidget*>(dialog.get());
    d.context = reinterpret_cast<std::intptr_t>(&other);
    app->OnBusCommand(0, &d, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("lbl_name"));
}
}  // namespace
