// The update check against an update host over HTTPS: what is asked, what the
// user is asked, and that only a signed, matching, complete update is staged.
#include "tests/Main/MainTestSupport.h"
#include "tests/Main/update/UpdateTestSupport.h"
#include "Main/update/UpdateRequest.h"
#include "xcontrols/ModalSeam.h"
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace UpdateTest;
using Main::Update::CheckForUpdate;
using Main::Update::UpdateSettings;

namespace {
// Runs the update check against an HTTPS update host that the fixture starts for each test. A test
// publishes a Release, calls Check with the build already known, and the responder answers the
// question as the answer field says. An accepted update is downloaded, staged in the temporary
// folder and passed to the System object as a list of target and source files. What happened is
// read from asked, boxes, the recorded update lists and the host's request log, so loops must
// reset the ones they compare. The last tests call the target and manifest checks directly,
// without a host.
const QString kProbe = QStringLiteral("DLL/Probe.so");
const QString kLang = QStringLiteral("Plugins/x.lang");

// Takes the place of the System object on the bus and records each update list it is handed. Other
// commands go on to the base class, so the rest of the program still gets its usual answers.
struct UpdateSystem : SystemStandIn {
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        if (in->Is(u"ClientUpdate")) {
            // The list is copied, because the payload belongs to the sender and need not outlive
            // the call.
            updates.push_back(*static_cast<const ClientUpdateList*>(in->payload));
            return 1;
        }
        return SystemStandIn::OnBusCommand(handle, in, out);
    }
    std::vector<ClientUpdateList> updates;
};

// NoTicked is a No with the "don't ask again" box ticked; a plain No leaves the box clear.
enum class Answer { Yes, No, NoTicked };

// Owns the update host, the signing key, a program folder with old files and the loaded
// communicator library. Members are set up in order of need: the settings are built from the
// running host's address and certificate, and the responder reads answer at the time of each
// question, so a test may change it between checks.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        profileDir = UseScratchProfile();
        const QString tmp = TestSupport::ScratchDir();
        ::chmod(QFile::encodeName(tmp).constData(), 0700);
        // On Unix QDir::tempPath() follows TMPDIR, so the check's staging folder and Staged() both
        // lie in the scratch directory.
        qputenv("TMPDIR", QFile::encodeName(tmp));
        // Entries of an earlier test would otherwise still be found on the bus, and they point to
        // objects that are gone.
        HostBus::BusClearTables();
        system = std::make_unique<UpdateSystem>();
        HostBus::BusRegister(u"System", system.get());
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        LoadCommunicator(library, communicator);
        // If this fails the test body is skipped but TearDown still runs, which is why it checks
        // the communicator and the library before using them.
        ASSERT_TRUE(host.Start()) << host.server->Error().toStdString();
        folder = ProgramFolder();
        settings = {host.server->Host(), key.PublicPem(), host.cert.certFile, folder};
        ModalSeam::ClearShown();
        // Only the update question counts in asked; the text of every other box goes to boxes and
        // is answered with OK. The tick is set before the button is pressed, so the dialog already
        // has it when it ends.
        ModalSeam::SetResponder([this](ModalRequest& r) {
            if (r.kind == QLatin1String("IDD_MAIN_UPDATE")) {
                ++asked;
                ModalSeam::SetControlCheck(r.dialog, UpdateRequest::kDontAskAgainId, answer == Answer::NoTicked);
                return ModalSeam::PressButton(r.dialog, answer == Answer::Yes ? IDOK : IDCANCEL);
            }
            boxes << r.text;
            return int(IDOK);
        });
    }
    void TearDown() override
    {
        // The responder captures this fixture and must be gone before the fixture is.
        ModalSeam::SetResponder({});
        // The order matters: Exit needs the communicator still on the bus, and its code lives in
        // the library, so the library is closed only after the tables have let go of it.
        if (communicator) {
            DataStruct exit = MakeCommand(u"Exit");
            HostBus::BusSend(communicator, &exit, nullptr);
        }
        HostBus::BusClearTables();
        if (library) dlclose(library);
        host.server->Stop();
    }

    // A release whose version file and manifest name the same build. The build is also part of the
    // probe's text, so builds differ in content: 1801 gives the 21 bytes "new probe, build 1801".
    Release Newer(int build = 1801) const
    {
        Release r;
        r.versionFile = build;
        r.manifestBuild = build;
        r.files = {{kProbe, QByteArray("new probe, build ") + QByteArray::number(build)}, {kLang, "new texts"}};
        return r;
    }
    // Runs one check with a default session. A caller that does not care about the declined build
    // gets a local in its place, and known is passed as the address of this call's own copy.
    bool Check(int known, int* declined = nullptr)
    {
        int unused = 0;
        return CheckForUpdate(declined ? declined : &unused, &known, OpenSessionParams(), settings);
    }
    // Lists an empty result both when the staging folder is missing and when it holds no files.
    QStringList Staged() const { return QDir(QDir::tempPath() + QStringLiteral("/QUOR-TEMP")).entryList(QDir::Files); }
    // The check itself must never touch the program folder, whether it accepts or refuses an
    // update.
    void ExpectOldFiles() const
    {
        EXPECT_EQ(ReadAll(folder + QStringLiteral("/DLL/Probe.so")), QByteArray("old probe"));
        EXPECT_EQ(ReadAll(folder + QStringLiteral("/Plugins/x.lang")), QByteArray("old texts"));
    }

    QString profileDir;
    std::unique_ptr<UpdateSystem> system;
    void* library = nullptr;
    BusHandle communicator = 0;
    UpdateHost host;
    SigningKey key;
    QString folder;
    UpdateSettings settings;
    Answer answer = Answer::Yes;
    int asked = 0;
    QStringList boxes;
};

TEST_F(UpdateCheckTest, ABuildNotNewerThanTheKnownOneAsksNothingAndDownloadsNothing)
{
    host.Publish(Newer(1800), key);
    // The host offers 1800: once the same build as the known one, once an older one. Both stop
    // after the single request for the version.
    for (int known : {1800, 1900}) {
        SCOPED_TRACE(known);
        // Without this the second round would also see the request of the first.
        host.server->ClearLog();
        EXPECT_FALSE(Check(known));
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(host.Paths(), QStringList{Main::Update::kVersionPath});
    }
    EXPECT_TRUE(system->updates.empty());
}

TEST_F(UpdateCheckTest, NoWithTheBoxDeclinesThatBuildWithoutItTheBuildIsOfferedAgain)
{
    host.Publish(Newer(1801), key);
    struct Case {
        Answer answer;
        int declined;
    };
    // Only the ticked No reports a build back: 1801 is declined, while a plain No leaves declined
    // at 0.
    for (const Case& c : {Case{Answer::NoTicked, 1801}, Case{Answer::No, 0}}) {
        SCOPED_TRACE(c.declined);
        answer = c.answer;
        asked = 0;
        host.server->ClearLog();
        int declined = 0;
        EXPECT_FALSE(Check(1800, &declined));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(declined, c.declined);
        EXPECT_EQ(host.Paths(), QStringList{Main::Update::kVersionPath}) << "no download";
        // The login knows the larger of the stored and the declined build next time.
        asked = 0;
        // After the ticked No the known build is max(1800, 1801) = 1801, so 1801 is no longer
        // newer and nothing is asked. After the plain No it is max(1800, 0) = 1800 and the
        // question comes again.
        Check(std::max(1800, declined));
        EXPECT_EQ(asked, c.declined ? 0 : 1);
    }
    EXPECT_TRUE(system->updates.empty());
    EXPECT_TRUE(Staged().isEmpty());
}

TEST_F(UpdateCheckTest, YesStagesTheVerifiedFilesPrivatelyAndHandsThemToTheHost)
{
    const Release release = Newer(1801);
    host.Publish(release, key);
    EXPECT_TRUE(Check(1800));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    ASSERT_EQ(system->updates.size(), 1u);
    const ClientUpdateList& list = system->updates[0];
    ASSERT_EQ(list.size(), 2);
    // Each pair is the file to replace and the staged copy to replace it with.
    for (const auto& [target, source] : list) {
        // Cuts off the program folder and its slash, leaving a name such as DLL/Probe.so, which is
        // the key in release.files.
        const QString relative = target.mid(folder.size() + 1);
        SCOPED_TRACE(relative.toStdString());
        ASSERT_TRUE(target.startsWith(folder + u'/'));
        EXPECT_EQ(ReadAll(source), release.files.at(relative));
        EXPECT_EQ(QFileInfo(source).absolutePath(), QDir::tempPath() + QStringLiteral("/QUOR-TEMP"));
        struct stat st {};
        // lstat does not follow a link, so the test for a regular file holds for the staged name
        // itself; mode 0600 lets only its owner read or write it.
        ASSERT_EQ(::lstat(QFile::encodeName(source).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    ExpectOldFiles();  // the host replaces them, later
    // The manifest and its signature are fetched before the files they describe.
    EXPECT_EQ(host.Paths(), (QStringList{Main::Update::kVersionPath, Main::Update::kManifestPath,
                                         Main::Update::kSignaturePath, u'/' + kProbe, u'/' + kLang}));
}

TEST_F(UpdateCheckTest, AnythingNotSignedMatchingAndWholeIsRefusedAndChangesNothing)
{
    SigningKey other;
    // One way to spoil a good release; a null signer means the fixture's own key. The wrong digest
    // keeps the length of 21 bytes, so the size alone cannot give it away, while the truncated
    // file has 9 bytes of the 21. The older build has a version file saying 1801 and a manifest
    // saying 1700.
    struct Case {
        const char* what;
        std::function<void(Release&)> change;
        const SigningKey* signer;
    };
    // Makes a manifest for a forbidden target that is otherwise in order: it is signed with the
    // right key, and size 9 and digest both fit "new probe". That leaves the target as the reason
    // to refuse it.
    auto handWritten = [this](const char* target) {
        return [this, target](Release& r) {
            r.manifest = "quor-update 1\nbuild 1801\nfile " + QByteArray(target) + " 9 " +
                         Main::Update::Sha256("new probe").toHex() + '\n';
            r.signature = key.Sign(r.manifest);
        };
    };
    // clang-format off
    const Case cases[] = {
        {"another key's signature", [](Release&) {}, &other},
        {"a changed manifest",
         [this](Release& r) {
             // The text is signed first and altered afterwards, so the signature is genuine but
             // belongs to build 1801 and not to the 1802 that is served.
             const QByteArray signedText = UpdateHost::ManifestOf(r);
             r.signature = key.Sign(signedText);
             r.manifest = signedText;
             r.manifest.replace("build 1801", "build 1802");
         },
         nullptr},
        {"a wrong digest", [](Release& r) { r.served[kProbe] = "new prob!, build 1801"; }, nullptr},
        {"a truncated file", [](Release& r) { r.served[kProbe] = "new probe"; }, nullptr},
        {"../QUOR", handWritten("../QUOR"), nullptr},
        {"lib/x.so", handWritten("lib/x.so"), nullptr},
        {"an older build", [](Release& r) { r.manifestBuild = 1700; }, nullptr},
        {"an empty download", [](Release& r) { r.manifest = QByteArray(""); }, nullptr},
        {"no signature", [](Release& r) { r.signature = QByteArray(""); }, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        Release r = Newer(1801);
        c.change(r);
        host.Publish(r, c.signer ? *c.signer : key);
        EXPECT_FALSE(Check(1800));
        EXPECT_TRUE(system->updates.empty());
        // Exactly one box: the update question is counted in asked and does not appear here.
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("update_refused"))) << boxes[0].toStdString();
        // Files fetched before the refusal must not stay behind, as with the truncated file.
        EXPECT_TRUE(Staged().isEmpty());
        ExpectOldFiles();
    }
}

TEST_F(UpdateCheckTest, WithoutAnHttpsAddressAndAnEd25519KeyNothingIsAsked)
{
    host.Publish(Newer(1801), key);
    struct Case {
        const char* what;
        std::function<void(UpdateSettings&)> change;
    };
    // clang-format off
    const Case cases[] = {
        {"no address", [](UpdateSettings& s) { s.address.clear(); }},
        {"plain http", [](UpdateSettings& s) { s.address.replace(QStringLiteral("https:"), QStringLiteral("http:")); }},
        {"no key", [](UpdateSettings& s) { s.publicKeyPem.clear(); }},
        {"not a key", [](UpdateSettings& s) { s.publicKeyPem = "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"; }},
    };
    // clang-format on
    const UpdateSettings good = settings;
    // Every round starts from the good settings, so each case has a single fault and none carries
    // over into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings = good;
        c.change(settings);
        EXPECT_FALSE(Check(1800));
        // The log is not cleared between the rounds, so 0 means that no case so far has sent even
        // the version request.
        EXPECT_EQ(host.server->RequestCount(), 0);
        EXPECT_EQ(asked, 0);
    }
}

TEST_F(UpdateCheckTest, SettingsAreFilesBesideTheProgram)
{
    // Missing files are no error here; they just give settings that are not usable.
    EXPECT_FALSE(Main::Update::LoadUpdateSettings(folder).Usable()) << "none there";
    QFile address(folder + QStringLiteral("/update-address"));
    ASSERT_TRUE(address.open(QIODevice::WriteOnly));
    // The line end is written on purpose: the loaded address must equal the host's address without
    // it.
    address.write(host.server->Host().toUtf8() + "\n");
    address.close();
    EXPECT_FALSE(Main::Update::LoadUpdateSettings(folder).Usable()) << "no key yet";
    QFile pem(folder + QStringLiteral("/update-key.pem"));
    ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
    pem.write(key.PublicPem());
    pem.close();
    const UpdateSettings loaded = Main::Update::LoadUpdateSettings(folder);
    EXPECT_TRUE(loaded.Usable());
    EXPECT_EQ(loaded.address, host.server->Host());
    // Neither file names a certificate, so the field stays empty.
    EXPECT_TRUE(loaded.trustedCertFile.isEmpty());
}

TEST_F(UpdateCheckTest, AProgramFolderTheUserCannotWriteIsLeftToThePackageManager)
{
    // Permission bits do not stop root, so the folder would count as writable and the test would
    // prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    host.Publish(Newer(1801), key);
    ::chmod(QFile::encodeName(folder + QStringLiteral("/DLL")).constData(), 0555);
    // Only the DLL folder is read-only here; one folder that cannot be written is enough to stop
    // the update.
    EXPECT_FALSE(Check(1800));
    ::chmod(QFile::encodeName(folder + QStringLiteral("/DLL")).constData(), 0755);
    // The mode is put back before this line, because a failing ASSERT leaves the test at once and
    // would leave the folder read-only.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("update_package_manager"));
    // The check stops after the version request, before any manifest is fetched.
    EXPECT_EQ(host.Paths(), QStringList{Main::Update::kVersionPath});
}

// ---------------------------------------------------------------- the manifest on its own

TEST(UpdateManifest, TargetsAreBareModuleOrLanguageNamesInDllOrPlugins)
{
    // Dots, dashes, underscores and digits are allowed inside the name, as in lib-x_1.2.so.
    for (const char* good : {"DLL/Main.so", "Plugins/Mirevo.so", "DLL/Main.lang", "DLL/lib-x_1.2.so"})
        EXPECT_TRUE(Main::Update::IsAllowedTarget(QString::fromLatin1(good))) << good;
    // The name must match as a whole: one folder in its exact case, one slash, a name that is not
    // empty and a known ending. The last entry matters because a pattern ending in $ may also
    // accept a final line break.
    for (const char* bad : {"../QUOR", "lib/x.so", "DLL/../QUOR.so", "DLL/sub/x.so", "/DLL/x.so", "DLL/x.sh", "DLL/.so",
                            "QUOR", "DLL/x.so/", "dll/x.so", "DLL/x y.so", "DLL/x.so\n"})
        EXPECT_FALSE(Main::Update::IsAllowedTarget(QString::fromLatin1(bad))) << bad;
}

TEST(UpdateManifest, OnlyAWellFormedManifestIsRead)
{
    // A SHA-256 digest is 32 bytes, written as 64 hex digits, and 'a' is a valid one.
    const QByteArray digest = QByteArray(64, 'a');
    // The first text is the well-formed one; the others show what makes the parser refuse a
    // manifest, such as a missing or repeated build line, a file listed twice, or a line it does
    // not know.
    struct Case {
        const char* what;
        QByteArray text;
        bool ok;
    };
    // clang-format off
    const Case cases[] = {
        {"good", "quor-update 1\nbuild 5\nfile DLL/a.so 3 " + digest + "\n", true},
        {"no header", "build 5\nfile DLL/a.so 3 " + digest + "\n", false},
        {"no build", "quor-update 1\nfile DLL/a.so 3 " + digest + "\n", false},
        {"two builds", "quor-update 1\nbuild 5\nbuild 6\nfile DLL/a.so 3 " + digest + "\n", false},
        {"no files", "quor-update 1\nbuild 5\n", false},
        {"twice", "quor-update 1\nbuild 5\nfile DLL/a.so 3 " + digest + "\nfile DLL/a.so 3 " + digest + "\n", false},
        {"short digest", "quor-update 1\nbuild 5\nfile DLL/a.so 3 abc\n", false},
        {"zero size", "quor-update 1\nbuild 5\nfile DLL/a.so 0 " + digest + "\n", false},
        {"huge size", "quor-update 1\nbuild 5\nfile DLL/a.so 999999999999 " + digest + "\n", false},
        {"bad target", "quor-update 1\nbuild 5\nfile ../QUOR 3 " + digest + "\n", false},
        {"unknown line", "quor-update 1\nbuild 5\nrun /bin/sh\nfile DLL/a.so 3 " + digest + "\n", false},
        {"too big", "quor-update 1\nbuild 5\n" + QByteArray(70000, '\n'), false},
        {"empty", QByteArray(), false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        const auto m = Main::Update::ParseManifest(c.text, &why);
        EXPECT_EQ(m.has_value(), c.ok) << why.toStdString();
        if (!c.ok) {
            // Every refusal must also give a reason.
            EXPECT_FALSE(why.isEmpty());
        }
    }
}
}  // namespace
