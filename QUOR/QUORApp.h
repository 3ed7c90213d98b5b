#pragma once
// The host's application object, "System" on the bus: the parameter tree,
// the modules of the folder "DLL", the language tree, help state, and the
// start and end of the program. The QApplication itself is made by main();
// this object lives beside it (so tests drive it in their own application).
#include "bus/Catcher.h"
#include "QUOR/LanguageTree.h"
#include "QUOR/MainFrame.h"
#include "bus/SystemRecords.h"
#include "xml/XmlElement.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

class CHandOverServer;
class QLocale;
class QSettings;
class QTranslator;
class QWidget;
struct ChildFrameInfo;

class CQUORApp : public QObject, public ListenCom {
    Q_OBJECT
public:
    CQUORApp();
    ~CQUORApp() override;  // frees the modules, empties the bus tables and the temporary folder
    static CQUORApp* Instance();

    // Start: false ends the program with ExitCode().
    bool InitInstance(const QStringList& arguments);
    // End (after the event loop): "Exit" to Main; returns the exit code.
    int ExitInstance();
    // The program ends only when the main window closes (Exit, its close button) or one of the
    // ends below, never because some other window closed last (ProgramEnd.cpp).
    // The end with nobody to ask: SIGTERM, SIGHUP or SIGINT, or a session manager that lets no
    // program ask. Every wait for a server under way ends at once, as its Cancel would end it,
    // and nothing is sent until the event loop is back at its own level (dialogs and boxes open
    // now are cancelled); every question is answered so that nothing the user has not confirmed
    // is written and nobody is waited for, and the main window closes as on Exit: editors give
    // their documents back, each connection logs out — each request within the end's short
    // bound —, the settings are written. why goes to stderr.
    void EndUnattended(const QString& why);
    // The main window is closing for good (its questions answered): every transfer under way
    // stops and those that follow (documents given back, logouts) each get the end's short
    // bound, all of them ending by the end's deadline (bus/ServerWait.h).
    void BeginServerEnd();
    // A close of the main window that came while the program waits for a server: true when the
    // close must wait; the waits under way are ended then, and the main window is closed again
    // once they have returned.
    bool CloseAfterTheWaits();
    // The desktop's session manager before it logs the user out: with leave to ask, unsaved
    // editors are asked about as on Exit (false: the user kept the program, the log-out is
    // cancelled); without it, EndUnattended.
    bool EndForSessionLogout(bool mayAsk);
    bool Ending() const { return m_ending; }
    int ExitCode() const { return m_exitCode; }

    // Start steps.
    void ParseCommandLine(const QStringList& arguments);
    // The modules of DLL/ with their language files and the host's own (QUOR.lang).
    void LoadModules();
    void LoadModule(const QString& path);
    void UnloadModules();
    // "Init" to Main, then up to 10 looks for it, MainWaitInterval() apart.
    bool StartMain();
    void OnFileNew();
    // The start's second half, once the main window is on the screen: the modules and their
    // language files, "Init" to Main (none: "Main initialization fail!" and the event loop ends
    // with 1), the crash notice, the hand-over server, then the first connection window.
    void FinishStart();

    // Client update (ClientUpdate.cpp): the list "ClientUpdate" left, applied
    // at the main window's next tick without a connection window.
    void WatchForClientUpdate(CMainFrame* frame);
    void ApplyClientUpdate();
    // Called before each file of an update is replaced (tests).
    void SetUpdateStepHook(std::function<void(int)> hook) { m_updateStepHook = std::move(hook); }

    // Languages.
    void LoadLanguageFile(const QString& path);
    QString TranslateText(const QString& context, const QString& text) const;
    void TranslateWindow(const QString& context, QWidget* window, int controlId);
    void TranslateWindowTree(const QString& context, QWidget* window);
    void SetActiveLanguage(const QString& code);
    QString ActiveLanguage() const { return m_languages.Active(); }
    // The language chosen for the next start (the active one until the user
    // chooses another).
    QString ChosenLanguage() const;
    // The language the program starts in: the one saved in the profile; at
    // the first start (none saved) the desktop's first language the loaded
    // files offer, else (empty) the files' first.
    QString StartLanguage(const QLocale& desktop) const;
    const CLanguageTree& Languages() const { return m_languages; }

    // Help: local pages under the program folder's "doc/users/".
    void ShowHelpPage(const QString& page);
    void ShowHelpIndex(const QString& page, const QString& keyword);
    void ShowHelp();  // the help command: index lookup when an index is kept, else the page
    // The file of a page in the active language's manual, else of the page as named.
    QString HelpFile(const QString& page) const;
    QString HelpPage() const { return m_helpPage; }
    QString HelpIndex() const { return m_helpIndex; }
    void ClearHelpPage() { m_helpPage.clear(); }
    int ServerBuild() const { return m_serverBuild; }

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    // The folder of the program file; modules are in its "DLL" folder.
    QString ProgramFolder() const { return m_programFolder; }
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }
    std::chrono::milliseconds MainWaitInterval() const { return m_mainWait; }
    void SetMainWaitInterval(std::chrono::milliseconds interval) { m_mainWait = interval; }
    // How help pages are opened (the desktop's browser unless replaced).
    void SetUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }

    XmlElement& Parameters() { return m_parameters; }
    CMainFrame* MainFrame() const { return m_mainFrame; }
    void SetMainFrame(CMainFrame* frame) { m_mainFrame = frame; }
    const std::vector<void*>& LoadedModules() const { return m_modules; }
    const ClientUpdateList& PendingUpdate() const { return m_pendingUpdate; }
    // The build "GetRevision" answers: the program's own, or the build of the
    // last client update applied to this program folder when that is newer.
    static constexpr int kBuild = 1760;
    int Revision() const;
    QString ChildMenuName() const { return m_childMenuName; }
    QString ChildAcceleratorName() const { return m_childAcceleratorName; }

    // The program's profile: QSettings("QUOR Solutions", "QUOR").
    static QSettings* NewProfile();

private:
    QString ContextOf(const DataStruct& d) const;
    // Bus glue of this program and the listener "System".
    void InstallBus();
    // LoadModules; the host's own language file only when hostTexts.
    void LoadModuleFiles(bool hostTexts);
    // then() once window has been shown (see FirstShowWatch).
    void AfterFirstShow(QWidget* window, std::function<void()> then);
    // Loads and installs Qt's own catalogue for code once; false when there is none.
    bool InstallQtTexts(const QString& code);

    XmlElement m_parameters;
    CLanguageTree m_languages;
    // Qt's own texts (standard buttons, file dialogs) in the chosen language.
    QPointer<QTranslator> m_qtTexts;
    std::vector<void*> m_modules;  // library handles in load order
    ClientUpdateList m_pendingUpdate;
    int m_pendingBuild = 0;  // the build of m_pendingUpdate (the "ClientUpdate" value)
    int m_serverBuild = 0;
    QString m_helpPage;
    QString m_helpIndex;
    QString m_childMenuName;
    QString m_childAcceleratorName;
    QString m_programFolder;
    std::chrono::milliseconds m_mainWait{100};
    std::function<bool(const QUrl&)> m_openUrl;
    QPointer<CMainFrame> m_mainFrame;
    CHandOverServer* m_handOver = nullptr;
    int m_exitCode = 0;
    std::function<void(int)> m_updateStepHook;
    bool WaitForMain();
    // The program's own ends (ProgramEnd.cpp).
    void InstallEnds(CMainFrame* frame);
    void InstallProfileReporter();
    void ContinueUnattendedEnd();
    void CloseWhenTheWaitsHaveEnded();
    bool m_ending = false;
    std::atomic<bool> m_unattended{false};  // the end has nobody to ask (read by any thread)
    bool m_abandoning = false;              // this object holds ServerWait::Abandon on
    bool m_closeAfterWaits = false;         // a close waits for the waits under way
};
