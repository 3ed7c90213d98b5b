// The client update check at login and the staging of a verified update.
// Nothing downloaded is ever started: the update is a signed manifest and the
// module files it names, checked here and replaced by the host.
#include "Main/update/ClientUpdate.h"
#include "Main/model/update/UpdateManifest.h"
#include "Main/update/UpdateRequest.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/FileHelpers.h"
#include "Main/MainBus.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Main::Update {
namespace {
const QString kCommunicator = QStringLiteral("Communicator");

void SendToCommunicator(const char16_t* command)
{
    DataStruct d = MakeCommand(command);
    Bus::SendTo(kCommunicator, &d, nullptr);
}

// One plain GET of path on the update host through a short session; empty on
// any failure (the Communicator answers only a 200 with bytes).
QByteArray Fetch(const OpenSessionParams& base, const QString& path)
{
    OpenSessionParams params = base;
    params.path = path;
    DataStruct open = MakeCommand(u"OpenSession");
    open.value = int(sizeof(OpenSessionParams));
    open.value2 = 0;  // no feedback channel
    open.payload = &params;
    DataStruct reply = open;
    reply.handle = 0;
    Bus::SendTo(kCommunicator, &open, &reply);
    const BusHandle session = reply.handle;
    if (!session) return {};
    FileRequest request;
    DataStruct get = MakeCommand(u"GetFile");
    get.value = 1;
    get.payload = &request;
    DataStruct got = get;
    Bus::Send(session, &get, &got);
    DataStruct close = MakeCommand(u"CloseSession");
    close.value = 1;
    Bus::Send(session, &close, nullptr);
    return request.reply;
}

int LeadingNumber(const QByteArray& text)
{
    qsizetype i = 0;
    qint64 n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 1000000000) n = n * 10 + (text[i++] - '0');
    return int(std::min<qint64>(n, 1000000000));
}

// The host's private temporary folder (the same rules as the host's own: 0700,
// ours, never through a link); its descriptor or -1.
int OpenStagingFolder(QString* path)
{
    *path = QDir::tempPath() + QStringLiteral("/QUOR-TEMP");
    const QByteArray bytes = QFile::encodeName(*path);
    if (::mkdir(bytes.constData(), 0700) != 0 && errno != EEXIST) return -1;
    const int fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0077)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return ::fsync(fd) == 0;
}

bool FolderWritable(const QString& folder) { return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0; }
}  // namespace

bool UpdateSettings::Usable() const
{
    return address.startsWith(QLatin1String("https://")) && address.size() > 8 && IsUsablePublicKey(publicKeyPem);
}

UpdateSettings LoadUpdateSettings(const QString& programFolder)
{
    UpdateSettings s;
    s.programFolder = programFolder;
    const FileReadResult address = Main::ReadBoundedFile(programFolder + QStringLiteral("/update-address"), 4096);
    if (address.bytes) s.address = QString::fromUtf8(*address.bytes).section(u'\n', 0, 0).trimmed();
    const FileReadResult key = Main::ReadBoundedFile(programFolder + QStringLiteral("/update-key.pem"), 16 * 1024);
    if (key.bytes) s.publicKeyPem = *key.bytes;
    const QString ca = programFolder + QStringLiteral("/update-ca.pem");
    if (QFileInfo(ca).isFile()) s.trustedCertFile = ca;
    return s;
}

bool StageUpdate(int build, const OpenSessionParams& sessionParams, const UpdateSettings& settings,
                 ClientUpdateList* staged, QString* error)
{
    auto fail = [error](const QString& why) {
        *error = why;
        return false;
    };
    const QByteArray manifestText = Fetch(sessionParams, kManifestPath);
    const QByteArray signature = Fetch(sessionParams, kSignaturePath);
    if (manifestText.isEmpty() || signature.isEmpty()) return fail(QStringLiteral("empty download"));
    // Not a byte of the manifest is believed before its signature is.
    if (!VerifySignature(settings.publicKeyPem, manifestText, signature))
        return fail(QStringLiteral("the manifest's signature does not verify"));
    QString why;
    const std::optional<UpdateManifest> manifest = ParseManifest(manifestText, &why);
    if (!manifest) return fail(why);
    if (manifest->build != build)
        return fail(QStringLiteral("the manifest is for build %1, not %2").arg(manifest->build).arg(build));

    std::vector<QByteArray> contents;
    for (const UpdateFile& f : manifest->files) {
        QByteArray bytes = Fetch(sessionParams, u'/' + f.target);
        if (bytes.size() != f.size) return fail(QStringLiteral("wrong size: ") + f.target);
        if (Sha256(bytes) != f.sha256) return fail(QStringLiteral("wrong digest: ") + f.target);
        contents.push_back(std::move(bytes));
    }

    QString folder;
    const int dir = OpenStagingFolder(&folder);
    if (dir < 0) return fail(QStringLiteral("no private temporary folder"));
    ClientUpdateList list;
    bool ok = true;
    for (size_t i = 0; i < contents.size() && ok; ++i) {
        const UpdateFile& f = manifest->files[i];
        const QString name = QStringLiteral("update-%1-%2")
                                 .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                                 .arg(f.target.section(u'/', 1));
        const QByteArray encoded = QFile::encodeName(name);
        const int fd = ::openat(dir, encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        ok = fd >= 0 && WriteAll(fd, contents[i]);
        if (fd >= 0) ::close(fd);
        if (!ok) {
            if (fd >= 0) ::unlinkat(dir, encoded.constData(), 0);
            why = QStringLiteral("cannot write ") + name;
        } else {
            list.append({settings.programFolder + u'/' + f.target, folder + u'/' + name});
        }
    }
    if (!ok)
        for (const auto& pair : list) ::unlinkat(dir, QFile::encodeName(pair.second.section(u'/', -1)).constData(), 0);
    ::close(dir);
    if (!ok) return fail(why);
    *staged = list;
    return true;
}

bool CheckForUpdate(int* declined, const int* knownBuild, const OpenSessionParams& sessionParams,
                    const UpdateSettings& settings)
{
    // Without an address and a key there is nothing to ask anyone.
    if (!settings.Usable() || !Bus::Find(kCommunicator)) return false;
    OpenSessionParams params = sessionParams;
    struct Wipe {
        QString& secret;
        ~Wipe() { secret.fill(QChar(0)); }
    } wipe{params.proxyPassword};
    params.host = settings.address;
    params.trustedCertFile = settings.trustedCertFile;
    params.port = 443;

    const int newest = LeadingNumber(Fetch(params, kVersionPath));
    if (newest <= *knownBuild) return false;

    SendToCommunicator(u"HideConnectionProgress");
    UpdateRequest question;
    const int answer = question.DoModal();
    if (answer != IDOK) {
        if (question.DontAskAgain()) *declined = newest;
        SendToCommunicator(u"ShowConnectionProgress");
        return false;
    }

    QWidget* owner = Main::GetMainWindow();
    const QString caption = Main::GetTranslation(QStringLiteral("update_version"));
    // The files are replaced in place: a program folder this user cannot
    // write belongs to the system's packages.
    const QString dll = settings.programFolder + QStringLiteral("/DLL");
    const QString plugins = settings.programFolder + QStringLiteral("/Plugins");
    if (!FolderWritable(dll) || (QFileInfo(plugins).isDir() && !FolderWritable(plugins))) {
        ModalSeam::MessageBox(owner, Main::GetTranslation(QStringLiteral("update_package_manager")), caption,
                              MB_OK | MB_ICONINFORMATION);
        SendToCommunicator(u"ShowConnectionProgress");
        return false;
    }

    ClientUpdateList staged;
    QString why;
    if (!StageUpdate(newest, params, settings, &staged, &why)) {
        ModalSeam::MessageBox(owner, Main::GetTranslation(QStringLiteral("update_refused")) + u'\n' + why, caption,
                              MB_OK | MB_ICONWARNING);
        SendToCommunicator(u"ShowConnectionProgress");
        return false;
    }
    // The build goes along: the host records it once the files are in place,
    // and answers "GetRevision" with it from then on.
    DataStruct update = MakeCommand(u"ClientUpdate");
    update.payload = &staged;
    update.value = newest;
    Bus::SendTo(QStringLiteral("System"), &update, nullptr);
    return true;
}

std::function<bool(int, int&, const XmlElement&)> BuiltUpdateCheck()
{
    return [](int knownBuild, int& declined, const XmlElement& proxy) {
        const QString program =
            QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        const UpdateSettings settings = LoadUpdateSettings(program);
        if (!settings.Usable()) return false;
        OpenSessionParams params;
        params.useProxy = Main::StoredInt(proxy.ChildText(QStringLiteral("useProxy")));
        params.socksProxy = Main::StoredInt(proxy.ChildText(QStringLiteral("socksProxy")));
        params.proxyHost = proxy.ChildText(QStringLiteral("url"));
        params.proxyUser = proxy.ChildText(QStringLiteral("username"));
        params.proxyPassword = proxy.ChildText(QStringLiteral("password"));
        const bool started = CheckForUpdate(&declined, &knownBuild, params, settings);
        params.proxyPassword.fill(QChar(0));
        return started;
    };
}

}  // namespace Main::Update
