#include "QUOR/QUORApp.h"
#include "bus/BusGlue.h"
#include "bus/ChildFrameInfo.h"
#include "bus/HelpPages.h"
#include "QUOR/HandOver.h"
#include "QUOR/HelpIndex.h"
#include "QUOR/HelpWindow.h"
#include "QUOR/CrashNotice.h"
#include "QUOR/EndSignals.h"
#include "QUOR/HostBus.h"
#include "QUOR/MainFrame.h"
#include "xcontrols/ModalSeam.h"
#include "QUOR/ParameterTree.h"
#include "QUOR/TempFolder.h"
#include "QUOR/WindowTranslator.h"
#include "bus/ProfileWrite.h"
#include "bus/ServerWait.h"
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QTranslator>
#include <QUrlQuery>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <exception>

// The host carries the module glue like every module, but registers itself
// directly instead of through its own SetPointers.
QString ModuleName = QStringLiteral("System");

namespace {
CQUORApp* g_app = nullptr;

// Calls its function once: at the first exposure of the window it filters, after that has been
// handled, or after a second, whichever comes first.
class FirstShowWatch : public QObject {
public:
    FirstShowWatch(std::function<void()> then, QObject* parent) : QObject(parent), m_then(std::move(then))
    {
        QTimer::singleShot(1000, this, &FirstShowWatch::Fire);
    }
    void Fire()
    {
        if (m_fired) return;
        m_fired = true;
        QTimer::singleShot(0, this, [this] {
            std::function<void()> then = std::move(m_then);
            deleteLater();
            then();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) Fire();
        return false;
    }

private:
    std::function<void()> m_then;
    bool m_fired = false;
};
const QString kSystem = QStringLiteral("System");

QString* StringPayload(const DataStruct& d) { return static_cast<QString*>(d.payload); }

void ReplyWith(const DataStruct& record, void* out)
{
    if (out) std::memcpy(out, &record, sizeof(DataStruct));
}
}  // namespace

ListenCom* BusModuleListener() { return g_app; }

CQUORApp::CQUORApp() : ListenCom(QStringLiteral("System"))
{
    g_app = this;
    InstallProfileReporter();
    m_programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // The desktop's browser shows the manual; a desktop without one gets the program's own window.
    m_openUrl = [this](const QUrl& url) {
        return QDesktopServices::openUrl(url) ||
               CHelpWindow::Show(QDir::cleanPath(m_programFolder + QStringLiteral("/doc")), url);
    };
}

CQUORApp::~CQUORApp()
{
    EndSignals::Uninstall();
    ProfileWrite::SetReporter({});
    // A hold on the transfers this object took is not left to the next one.
    if (m_abandoning) ServerWait::Abandon(false);
    delete m_mainFrame.data();
    UnloadModules();
    TempFolder::Clean();
    if (g_app == this) g_app = nullptr;
}

CQUORApp* CQUORApp::Instance() { return g_app; }

QSettings* CQUORApp::NewProfile() { return new QSettings(QStringLiteral("QUOR Solutions"), QStringLiteral("QUOR")); }

// ---------------------------------------------------------------- start and end

void CQUORApp::ParseCommandLine(const QStringList& arguments) { m_parameters = ParameterTree::Build(arguments); }

bool CQUORApp::InitInstance(const QStringList& arguments)
{
    ParseCommandLine(arguments);

    // A running instance of this user may take the link; then this one ends.
    if (HandOver::Offer(m_parameters.ToString())) {
        m_exitCode = 0;
        return false;
    }

    // The profile of every module, set before any module runs: QSettings()
    // means "QUOR Solutions" / "QUOR".
    QCoreApplication::setOrganizationName(QStringLiteral("QUOR Solutions"));
    QCoreApplication::setApplicationName(QStringLiteral("QUOR"));

    TempFolder::Clean();
    // The main window needs only the host's own texts: it shows first, and the modules load once
    // it is on the screen (FinishStart), before anything of theirs is asked for.
    InstallBus();
    LoadLanguageFile(m_programFolder + QStringLiteral("/QUOR.lang"));
    SetActiveLanguage(StartLanguage(QLocale::system()));

    auto* frame = new CMainFrame(this);
    m_mainFrame = frame;
    InstallEnds(frame);
    WatchForClientUpdate(frame);
    frame->show();
    AfterFirstShow(frame, [this] { FinishStart(); });
    return true;
}

void CQUORApp::AfterFirstShow(QWidget* window, std::function<void()> then)
{
    // Once the window's first exposure has been handled (it is painted then), or after a second
    // without one: a desktop that keeps the window iconified never exposes it.
    auto* watch = new FirstShowWatch(std::move(then), this);
    QWindow* handle = window->windowHandle();
    if (!handle || handle->isExposed())
        watch->Fire();
    else
        handle->installEventFilter(watch);
}

void CQUORApp::FinishStart()
{
    LoadModuleFiles(false);
    if (!StartMain()) {
        ModalSeam::MessageBox(nullptr, QStringLiteral("Main initialization fail!"), QStringLiteral("Message"),
                              MB_OK | MB_ICONWARNING);
        UnloadModules();
        m_exitCode = 1;
        QCoreApplication::exit(m_exitCode);
        return;
    }
    CrashNotice::ShowOnce([this](const QString& key) { return TranslateText(kSystem, key); });

    m_handOver = new CHandOverServer(
        [this](const QString& text) { return m_mainFrame && m_mainFrame->AcceptHandOver(text); }, this);
    m_handOver->Listen();

    QMetaObject::invokeMethod(this, &CQUORApp::OnFileNew, Qt::QueuedConnection);
}

int CQUORApp::ExitInstance()
{
    delete m_handOver;
    m_handOver = nullptr;
    // Connection windows are code of the modules: they go before the modules are told to end.
    delete m_mainFrame.data();
    if (!m_modules.empty()) {
        DataStruct d = MakeCommand(u"Exit");
        HostBus::BusSend(HostBus::BusFind(u"Main"), &d, &d);
    }
    return m_exitCode;
}

void CQUORApp::InstallBus()
{
    Bus::Install(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                 HostBus::BusReleaseHandle);
    HostBus::BusRegister(u"System", this);
}

void CQUORApp::LoadModules() { LoadModuleFiles(true); }

void CQUORApp::LoadModuleFiles(bool hostTexts)
{
    InstallBus();

    const QString dllFolder = m_programFolder + QStringLiteral("/DLL/");
    const QDir dll(dllFolder);
    const QDir::Filters files = QDir::Files | QDir::NoDotAndDotDot;
    for (const QString& name : dll.entryList({QStringLiteral("*.so")}, files, QDir::Name)) LoadModule(dllFolder + name);

    // Language files that are FIFOs or devices are listed too, so that they are
    // reported rather than passed over silently; the reader refuses them.
    if (hostTexts) LoadLanguageFile(m_programFolder + QStringLiteral("/QUOR.lang"));
    for (const QString& name : dll.entryList({QStringLiteral("*.lang")}, files | QDir::System, QDir::Name))
        LoadLanguageFile(dllFolder + name);
}

void CQUORApp::LoadModule(const QString& path)
{
    const QString caption = QStringLiteral("Error loading DLL");
    try {
        errno = 0;
        ::dlerror();
        void* library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const int code = errno;
            const char* why = ::dlerror();
            ModalSeam::MessageBox(nullptr,
                                  QStringLiteral("%1\n\nLoad failed with code: %2\n%3")
                                      .arg(path)
                                      .arg(code)
                                      .arg(QString::fromLocal8Bit(why ? why : "")),
                                  caption, MB_OK | MB_ICONWARNING);
            return;
        }
        m_modules.push_back(library);
        // A library without the export stays loaded and is never called.
        if (auto setPointers = reinterpret_cast<SetPointersFn>(::dlsym(library, "SetPointers")))
            setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                        HostBus::BusReleaseHandle);
    } catch (...) {
        ModalSeam::MessageBox(nullptr, QStringLiteral("%1\n\nLoad failed").arg(path), caption, MB_OK | MB_ICONWARNING);
    }
}

void CQUORApp::UnloadModules()
{
    // What the modules posted (a worker's hand-over to the GUI thread: the wait cursor of a
    // request that ended as the program ended) runs, and their objects waiting for deferred
    // deletion go, while their code is there: a posted call left for the application's end would
    // be taken apart by code already unmapped.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (void* library : m_modules) ::dlclose(library);
    m_modules.clear();
    HostBus::BusClearTables();
}

bool CQUORApp::StartMain()
{
    DataStruct d = MakeCommand(u"Init");
    HostBus::BusSend(HostBus::BusFind(u"Main"), &d, &d);
    for (int i = 0; i < 10; ++i) {
        if (HostBus::BusFind(u"Main")) return true;
        QThread::msleep(static_cast<unsigned long>(m_mainWait.count()));
    }
    return false;
}

void CQUORApp::OnFileNew()
{
    const BusHandle main = HostBus::BusFind(u"Main");
    if (!main || !m_mainFrame) return;
    QString className = QStringLiteral("ChildFrame");
    DataStruct d = MakeCommand(u"GetRuntimeClass");
    d.payload = &className;
    ChildFrameInfo info;
    // Without an answer the record stays empty and nothing is made from it.
    if (HostBus::BusSend(main, &d, &info) != 1 || !info.create) return;
    m_childMenuName = info.menuName ? QString::fromUtf16(info.menuName) : QString();
    m_childAcceleratorName = info.acceleratorName ? QString::fromUtf16(info.acceleratorName) : QString();
    m_mainFrame->CreateConnectionWindow(info);
}

// ---------------------------------------------------------------- languages

void CQUORApp::LoadLanguageFile(const QString& path)
{
    // A file that cannot be read is reported and left out; the program goes on without it.
    QString why;
    const CLanguageTree::LoadResult result = m_languages.LoadFile(path, &why);
    if (result == CLanguageTree::LoadResult::Unreadable || result == CLanguageTree::LoadResult::Refused)
        ModalSeam::MessageBox(nullptr, QStringLiteral("Error processing ") + path + QStringLiteral(": ") + why,
                              QStringLiteral("QUOR"), MB_OK | MB_ICONWARNING);
}

QString CQUORApp::TranslateText(const QString& context, const QString& text) const
{
    return m_languages.Translate(context, text);
}

void CQUORApp::TranslateWindow(const QString& context, QWidget* window, int controlId)
{
    WindowTranslator::TranslateWindow(window, controlId, [&](const QString& t) { return TranslateText(context, t); });
}

void CQUORApp::TranslateWindowTree(const QString& context, QWidget* window)
{
    WindowTranslator::TranslateWindowTree(window, [&](const QString& t) { return TranslateText(context, t); });
}

void CQUORApp::SetActiveLanguage(const QString& requested)
{
    const QString code = m_languages.Resolve(requested);
    const QString previous = m_languages.Active();
    // With no language loaded at all every text stays as it is; the saved choice is kept.
    if (!code.isEmpty()) {
        // Written only when it changes: the profile file is not rewritten at every start.
        std::unique_ptr<QSettings> profile(NewProfile());
        const QString key = QStringLiteral("locale/language");
        if (profile->value(key).toString() != code) {
            profile->setValue(key, code);
            ProfileWrite::Sync(*profile);
        }
    }
    if (previous.isEmpty()) {
        m_languages.SetActive(code);
        InstallQtTexts(code);
        // Said in the language now chosen.
        ProfileWrite::SayFailure();
        return;
    }
    ProfileWrite::SayFailure();
    // A switch while running: the program keeps its language until the next start.
    const QString message = m_languages.TranslateIn(code, kSystem, QStringLiteral("language_changed"));
    ModalSeam::MessageBox(nullptr, message, QStringLiteral("QUOR"), MB_OK);
}

QString CQUORApp::ChosenLanguage() const
{
    std::unique_ptr<QSettings> profile(NewProfile());
    const QString saved = profile->value(QStringLiteral("locale/language")).toString();
    return saved.isEmpty() ? m_languages.Active() : m_languages.Resolve(saved);
}

QString CQUORApp::StartLanguage(const QLocale& desktop) const
{
    std::unique_ptr<QSettings> profile(NewProfile());
    const QVariant saved = profile->value(QStringLiteral("locale/language"));
    if (saved.isValid()) return saved.toString();
    // "en-US", "ru", …: the language part, in the files' lower case.
    for (const QString& ui : desktop.uiLanguages()) {
        const QString code = ui.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (!code.isEmpty() && m_languages.Resolve(code) == code) return code;
    }
    return QString();
}

bool CQUORApp::InstallQtTexts(const QString& code)
{
    if (m_qtTexts) return true;
    if (code.isEmpty()) return false;
    // Qt's catalogue for the language; none (English, or not installed) leaves Qt's own texts.
    auto* texts = new QTranslator(this);
    if (!texts->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(texts)) {
        delete texts;
        return false;
    }
    m_qtTexts = texts;
    return true;
}

// ---------------------------------------------------------------- help

void CQUORApp::ShowHelpPage(const QString& page) { ShowHelpIndex(page, QString()); }

void CQUORApp::ShowHelpIndex(const QString& page, const QString& keyword)
{
    // Pages live under the program folder's "doc/"; a page naming anything else is not opened.
    const QString docRoot = QDir::cleanPath(m_programFolder + QStringLiteral("/doc"));
    QString wanted = page.isEmpty() ? HelpPages::Page(HelpPages::kContents) : page;
    if (!keyword.isEmpty()) {
        // A keyword the index knows opens its page; any other opens the index page with the keyword.
        const QString found = HelpIndex::Lookup(m_programFolder + QStringLiteral("/doc/users/index.xml"), keyword);
        if (!found.isEmpty()) return ShowHelpIndex(found, QString());
        wanted = HelpPages::Page(HelpPages::kContents);
    }
    const QString file = HelpFile(wanted);
    const bool inside = file.startsWith(docRoot + u'/');
    if (!inside || !QFileInfo(file).isFile()) {
        ModalSeam::MessageBox(nullptr, TranslateText(kSystem, QStringLiteral("help_not_found")) + u'\n' + wanted,
                              QStringLiteral("QUOR"), MB_OK | MB_ICONWARNING);
        return;
    }
    QUrl url = QUrl::fromLocalFile(file);
    if (!keyword.isEmpty()) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("keyword"), keyword);
        url.setQuery(q);
    }
    if (m_openUrl) m_openUrl(url);
}

QString CQUORApp::HelpFile(const QString& page) const
{
    // The manual is written once per interface language: a page "/doc/…" is the file
    // "doc/<language>/…" when that language has it, else the page as named.
    const QString named = QDir::cleanPath(m_programFolder + u'/' + page);
    const QString docRoot = QDir::cleanPath(m_programFolder + QStringLiteral("/doc"));
    const QString language = m_languages.Active();
    if (!named.startsWith(docRoot + u'/') || language.isEmpty() || language.contains(u'/') || language.contains(u'.'))
        return named;
    const QString translated = docRoot + u'/' + language + named.mid(docRoot.size());
    return QFileInfo(translated).isFile() ? translated : named;
}

void CQUORApp::ShowHelp()
{
    if (!m_helpIndex.isEmpty())
        ShowHelpIndex(m_helpPage, m_helpIndex);
    else
        ShowHelpPage(m_helpPage);
}

// ---------------------------------------------------------------- bus commands

QString CQUORApp::ContextOf(const DataStruct& d) const
{
    // The sender's ModuleName; a request without one finds no translations.
    const auto* name = reinterpret_cast<const QString*>(d.context);
    return name ? *name : QString();
}

int CQUORApp::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    DataStruct d;
    std::memcpy(&d, in, sizeof d);
    QString* text = StringPayload(d);

    if (d.Is(u"TrayMessage")) {
        if (d.payload && m_mainFrame) m_mainFrame->AddTrayMessage(*static_cast<const TrayMessageRecord*>(d.payload));
        return 1;
    }
    if (d.Is(u"GetRevision")) {
        InitDataStruct(&d);
        d.value = Revision();
        ReplyWith(d, out);
        return 1;
    }
    if (d.Is(u"GetVersion")) {
        if (text) *text = QStringLiteral("2.1760");
        return 1;
    }
    if (d.Is(u"SetServerBuild")) {
        m_serverBuild = d.value;
        return 1;
    }
    if (d.Is(u"HelpSetPage")) {
        if (text) {
            m_helpPage = *text;
            m_helpIndex.clear();
        }
        return 1;
    }
    if (d.Is(u"GetParameters")) {
        if (text) {
            *text = m_parameters.ToString();
            // The link goes to the first reader only.
            m_parameters.Set(QStringLiteral("quor"), QString());
        }
        return 1;
    }
    if (d.Is(u"HelpSetIndex")) {
        if (text) {
            m_helpIndex = *text;
            m_helpPage.clear();
        }
        return 1;
    }
    if (d.Is(u"HelpShow")) {
        ShowHelp();
        return 1;
    }
    if (d.Is(u"HelpPage")) {
        if (text) ShowHelpPage(*text);
        return 1;
    }
    if (d.Is(u"HelpIndex")) {
        if (text) ShowHelpIndex(m_helpPage, *text);
        return 1;
    }
    if (d.Is(u"LoadLanguages")) {
        if (text) LoadLanguageFile(*text);
        return 1;
    }
    if (d.Is(u"Translate")) {
        if (text) *text = TranslateText(ContextOf(d), *text);
        return 1;
    }
    if (d.Is(u"TranslateControl")) {
        if (d.payload) TranslateWindow(ContextOf(d), static_cast<QWidget*>(d.payload), d.value);
        return 1;
    }
    if (d.Is(u"TranslateDialog")) {
        if (d.payload) TranslateWindowTree(ContextOf(d), static_cast<QWidget*>(d.payload));
        return 1;
    }
    if (d.Is(u"SetLanguage")) {
        if (text) SetActiveLanguage(*text);
        return 1;
    }
    if (d.Is(u"GetLanguages")) {
        if (auto* list = static_cast<QStringList*>(d.payload)) *list << m_languages.Languages();
        return 1;
    }
    if (d.Is(u"GetActiveLanguage")) {
        if (text) *text = m_languages.Active();
        return 1;
    }
    if (d.Is(u"AddMenuItem")) {
        if (d.payload && m_mainFrame) m_mainFrame->AddMenuItem(static_cast<QMenu*>(d.payload));
        return 1;
    }
    if (d.Is(u"CustomizeToolbar")) {
        if (m_mainFrame) m_mainFrame->CustomizeToolbar();
        return 1;
    }
    if (d.Is(u"HideToolbarIconByUI")) {
        if (d.payload && m_mainFrame) m_mainFrame->HideToolbarIcon(static_cast<QAction*>(d.payload), d.value != 0);
        return 1;
    }
    if (d.Is(u"SetToolbar")) return 1;
    if (d.Is(u"ClientUpdate")) {
        if (auto* list = static_cast<const ClientUpdateList*>(d.payload)) {
            m_pendingUpdate = *list;
            m_pendingBuild = d.value;
        }
        return 1;
    }
    if (d.Is(u"AddChildWindow")) {
        // A connection's own window (an editor) beside the connection windows.
        const bool added = m_mainFrame && m_mainFrame->AddChildWindow(static_cast<QWidget*>(d.payload));
        InitDataStruct(&d);
        d.value = added ? 1 : 0;
        ReplyWith(d, out);
        return 1;
    }
    if (d.Is(u"GetActiveSessions")) {
        InitDataStruct(&d);
        d.value = m_mainFrame ? m_mainFrame->GetActiveSessions() : -1;
        ReplyWith(d, out);
        return 1;
    }
    return 0;
}
