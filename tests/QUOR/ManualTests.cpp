// The user manual as the build installs it beside the program: a page for
// every place the program names, in every language its texts offer, with
// links and pictures that lead somewhere; and F1 and Help opening the page
// of where the user is, in the interface's language.
#include "bus/ChildFrameInfo.h"
#include "bus/HelpPages.h"
#include "QUOR/HostBus.h"
#include "tests/QUOR/HostFixture.h"
#include "QUOR/MainFrame.h"
#include "QUOR/QUORApp.h"
#include "tests/QUOR/TestWindow.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {
const QString kBin = QStringLiteral(QUOR_TEST_BIN_DIR);
const QString kSource = QStringLiteral(QUOR_SOURCE_DIR);
constexpr qsizetype kDocPrefix = 4;  // "/doc", which the language folder follows

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The languages the program's own texts offer: the manual must speak each.
QStringList ProgramLanguages()
{
    CQUORApp app;
    app.LoadLanguageFile(QStringLiteral(QUOR_SOURCE_LANG));
    return app.Languages().Languages();
}

// "/doc/users/x.htm" in language as the build installs it.
QString Installed(const QString& language, QStringView page)
{
    return kBin + QStringLiteral("/doc/") + language + page.mid(kDocPrefix).toString();
}

TEST(Manual, EveryPageTheProgramNamesIsInstalledInEveryLanguageItsTextsOffer)
{
    const QStringList languages = ProgramLanguages();
    ASSERT_GE(languages.size(), 2);
    static const QRegularExpression heading(QStringLiteral("<h1>([^<]+)</h1>"));
    for (QStringView page : HelpPages::kAll) {
        QSet<QString> headings;
        for (const QString& language : languages) {
            SCOPED_TRACE((language + u' ' + page.toString()).toStdString());
            const QString text = ReadText(Installed(language, page));
            ASSERT_FALSE(text.isEmpty());
            EXPECT_TRUE(text.contains(QStringLiteral("<html lang=\"%1\">").arg(language)));
            const QRegularExpressionMatch m = heading.match(text);
            ASSERT_TRUE(m.hasMatch());
            headings << m.captured(1);
        }
        // Written in each language, not one text copied.
        EXPECT_EQ(headings.size(), languages.size()) << page.toString().toStdString();
    }
}

TEST(Manual, EveryLinkAndPictureOfThePagesLeadsToAnInstalledFile)
{
    static const QRegularExpression ref(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
    int pages = 0, refs = 0;
    for (QDirIterator it(kBin + QStringLiteral("/doc"), {QStringLiteral("*.htm")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString file = it.next();
        ++pages;
        for (const QRegularExpressionMatch& m : ref.globalMatch(ReadText(file))) {
            const QString target = m.captured(1).section(u'#', 0, 0);
            if (target.isEmpty() || target.contains(u':')) continue;  // an anchor, another site
            ++refs;
            const QString path = QDir::cleanPath(QFileInfo(file).path() + u'/' + target);
            EXPECT_TRUE(QFileInfo(path).isFile()) << file.toStdString() << " -> " << target.toStdString();
            EXPECT_TRUE(path.startsWith(kBin + QStringLiteral("/doc/"))) << target.toStdString();
        }
    }
    EXPECT_GE(pages, int(HelpPages::kAll.size()) * 2);
    EXPECT_GT(refs, pages);
}

// A page named anywhere in the program's sources but not in the table would
// have no page shipped for it.
TEST(Manual, EveryPageTheSourcesNameIsInTheTable)
{
    QSet<QString> table;
    for (QStringView page : HelpPages::kAll) table << page.toString();
    static const QRegularExpression named(QStringLiteral("doc/users/[A-Za-z0-9_/.-]+\\.htm"));
    int files = 0;
    for (const char* folder : {"Main", "Vellamor", "QUOR", "communicator", "Grid", "Tree", "TextEdit", "Spellcheck",
                               "Plugins", "xcontrols", "bus"}) {
        for (QDirIterator it(kSource + u'/' + QString::fromLatin1(folder),
                             {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString file = it.next();
            ++files;
            for (const QRegularExpressionMatch& m : named.globalMatch(ReadText(file)))
                EXPECT_TRUE(table.contains(u'/' + m.captured(0)))
                    << file.toStdString() << " names " << m.captured(0).toStdString();
        }
    }
    EXPECT_GT(files, 100);
}

// Where the user is: the page that place names, and the interface's language.
struct Place {
    const char* label;
    QStringView page;
    const char* language;
};

// The host with the installed manual, its browser replaced by a note of what it was asked to open.
class ManualHelpTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        folder = HostTest::NewProgramFolder();
        ASSERT_TRUE(QFile::link(kBin + QStringLiteral("/doc"), folder + QStringLiteral("/doc")));
    }
    // The program started in language (a switch while running waits for the next start).
    void StartIn(const char* language)
    {
        app.reset();
        app = std::make_unique<CQUORApp>();
        app->SetProgramFolder(folder);
        app->SetUrlOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        app->LoadModules();
        app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_LANG));
        app->SetActiveLanguage(QString::fromLatin1(language));
        ASSERT_EQ(app->ActiveLanguage(), QString::fromLatin1(language));
        app->SetMainFrame(new CMainFrame(app.get()));
        frame = app->MainFrame();
        frame->show();
        QApplication::setActiveWindow(frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    void TearDown() override
    {
        app.reset();
        HostTestBase::TearDown();
    }
    // What a window or dialog does when it gains the focus.
    void Announce(QStringView page)
    {
        QString text = page.toString();
        DataStruct d = MakeCommand(u"HelpSetPage");
        d.payload = &text;
        HostBus::BusSend(HostBus::BusFind(u"System"), &d, nullptr);
    }
    QString Expected(const QString& language, QStringView page) const
    {
        return folder + QStringLiteral("/doc/") + language + page.mid(kDocPrefix).toString();
    }
    QAction* HelpItem() const
    {
        for (QAction* a : frame->findChildren<QAction*>())
            if (a->property("commandId").toInt() == HostCommand::Help && !a->menu()) return a;
        return nullptr;
    }

    QString folder;
    std::unique_ptr<CQUORApp> app;
    CMainFrame* frame = nullptr;
    QStringList opened;
};

TEST_F(ManualHelpTest, F1AndTheHelpItemInTheListAndTheEditorOpenTheirPagesInTheInterfacesLanguage)
{
    const Place places[] = {
        {"the list", HelpPages::kDocuments, "en"},
        {"the list", HelpPages::kDocuments, "ru"},
        {"the editor", HelpPages::kEditor, "ru"},
        {"design mode", HelpPages::kDesignMode, "en"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(std::string(place.label) + " in " + place.language);
        ASSERT_NO_FATAL_FAILURE(StartIn(place.language));
        // The connection window (or an editor) as the host shows it; it passes
        // Help on to the frame, as the connection window does.
        ChildFrameInfo info;
        info.create = [](QWidget* parent) -> QWidget* { return new TestWindow(parent); };
        auto* window = static_cast<TestWindow*>(frame->CreateConnectionWindow(info));
        window->passOn << HostCommand::Help;
        window->setFocusPolicy(Qt::StrongFocus);
        window->setFocus();
        Announce(place.page);
        const QString page = Expected(QString::fromLatin1(place.language), place.page);
        opened.clear();
        QTest::keyClick(window, Qt::Key_F1);
        EXPECT_EQ(opened, QStringList{page});
        EXPECT_EQ(window->commands, QList<int>{HostCommand::Help});
        opened.clear();
        ASSERT_TRUE(HelpItem());
        HelpItem()->trigger();
        EXPECT_EQ(opened, QStringList{page});
    }
    EXPECT_TRUE(HostTest::Boxes().isEmpty()) << HostTest::Boxes().join(u'\n').toStdString();
}

TEST_F(ManualHelpTest, F1InADialogOpensThePageTheDialogNamed)
{
    const Place places[] = {
        {"Move documents", HelpPages::kMoveDocuments, "en"},
        {"Users and groups", HelpPages::kUsersAndGroups, "ru"},
        {"the connection list", HelpPages::kConnectionList, "ru"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.label);
        ASSERT_NO_FATAL_FAILURE(StartIn(place.language));
        // A modal dialog over the main window: the frame's own F1 does not reach past it.
        QDialog dialog(frame);
        auto* field = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(field);
        dialog.setModal(true);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        Announce(place.page);
        opened.clear();
        QTest::keyClick(field, Qt::Key_F1);
        EXPECT_EQ(opened, QStringList{Expected(QString::fromLatin1(place.language), place.page)});
        // Other keys with F1, and F1 outside a dialog's window, are not the dialog's help.
        opened.clear();
        QTest::keyClick(field, Qt::Key_F1, Qt::ShiftModifier);
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(ManualHelpTest, WithoutAPageTheContentsOpenAndAMissingPageSaysSo)
{
    StartIn("ru");
    app->ClearHelpPage();
    HelpItem()->trigger();
    EXPECT_EQ(opened, QStringList{Expected(QStringLiteral("ru"), HelpPages::kContents)});

    opened.clear();
    Announce(u"/doc/users/nowhere/index.htm");
    HelpItem()->trigger();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(HostTest::Boxes().size(), 1);
    EXPECT_TRUE(HostTest::Boxes()[0].contains(QStringLiteral("/doc/users/nowhere/index.htm")));
}
}  // namespace
