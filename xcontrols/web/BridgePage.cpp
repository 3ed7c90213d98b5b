/*
 * Lets the script of a web page call methods and properties of a PageExternal, and lets the
 * program call functions of the page. Requests arrive as JavaScript prompts; javaScriptPrompt
 * checks marker and origin, and Answer passes them to the external. ShowHtml and Navigate set the
 * accepted origin before they load. Renew readies a used page for another owner by way of
 * about:blank, and a show asked for while that loads waits for its end. OwnerGone defers deletion
 * while a call is running.
 */
#include "xcontrols/web/BridgePage.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/PageCall.h"
#include "xcontrols/web/PageExternal.h"
#include "xcontrols/web/PageScheme.h"
#include <QEventLoop>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>
#include <memory>
#include <utility>

namespace {
// Every bridge request starts with this; the rest of the marker is the page's secret.
const QString kMarkerPrefix = QStringLiteral("quor-bridge:");
const QString kBridgeScript = QStringLiteral("quor-bridge");
const QString kNameScript = QStringLiteral("quor-fresh-name");

QString Json(const QJsonValue& value)
{
    // A one-element array keeps any value (a bare string too) valid JSON; its brackets are cut off.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

// Runs in the page's own world at document creation, so page scripts find it in place from their
// first line. The marker is part of its source, so a changed marker needs a newly built script.
QWebEngineScript BridgeScript(const QString& marker, const QStringList& methods)
{
    QFile file(QStringLiteral(":/webbridge/bridge.js"));
    file.open(QIODevice::ReadOnly);
    QString source = QString::fromUtf8(file.readAll());
    source.replace(QStringLiteral("@MARKER@"), marker);  // hexadecimal: safe inside the quotes
    source.replace(QStringLiteral("@METHODS@"), Json(QJsonArray::fromStringList(methods)));
    QWebEngineScript script;
    script.setName(kBridgeScript);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

// Runs before the page's own scripts: the name a document before left is gone.
QWebEngineScript FreshNameScript()
{
    QWebEngineScript script;
    script.setName(kNameScript);
    script.setSourceCode(QStringLiteral("window.name = '';"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

void RemoveScripts(QWebEngineScriptCollection& scripts, const QString& name)
{
    for (const QWebEngineScript& old : scripts.find(name)) scripts.remove(old);
}
}  // namespace

BridgePage::BridgePage(PageExternal* external, QObject* parent)
    : GuardedPage(parent),
      m_external(external),
      m_marker(kMarkerPrefix + PageScheme::RandomToken()),
      m_base(PageScheme::NewBaseUrl())
{
    scripts().insert(BridgeScript(m_marker, external ? external->MethodNames() : QStringList()));
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        m_loading = true;
        if (m_blank == Blank::Asked) m_blank = Blank::Loading;
    });
    connect(this, &QWebEnginePage::loadFinished, this, [this] {
        m_loading = false;
        // The name script stays until the first own document has finished loading; the about:blank
        // of a renewal does not pass OwnDocument and so does not end it.
        if (m_clearsName && OwnDocument(url())) EndRenewal();
        if (m_blank == Blank::Loading) {
            m_blank = Blank::None;
            // The stored call is moved out and m_blank reset first: the call goes back into
            // ShowHtml or Navigate, which would queue again while the state is Loading, and which
            // empties m_afterBlank, destroying a function that was still running from there.
            if (const std::function<void()> show = std::exchange(m_afterBlank, {})) show();
        }
    });
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& committed) {
        if (!m_clearsHistory) return;
        // Cleared at each change of address up to and including the first own document, so going
        // back reaches neither the former owner's pages nor about:blank.
        history()->clear();
        if (OwnDocument(committed)) m_clearsHistory = false;
    });
    if (QWebEngineUrlScheme::schemeByName(PageScheme::Name()).name().isEmpty())
        qWarning("WebBridgeEarlyInit() was not called before the application: long pages cannot be shown");
}

BridgePage::~BridgePage() { ReleaseStoredPage(); }

// Counts the page callbacks now on the stack. Their boxes can run nested event loops, so one can
// start inside another: an alert during a bridge call raises the count to 2, and the page is
// deleted when it falls back to 0 with the owner gone.
class BridgePage::InCall {
public:
    explicit InCall(BridgePage* page) : m_page(page) { ++m_page->m_answering; }
    ~InCall()
    {
        if (--m_page->m_answering == 0 && m_page->m_ownerGone) m_page->deleteLater();
    }
    InCall(const InCall&) = delete;
    InCall& operator=(const InCall&) = delete;

private:
    BridgePage* m_page;
};

void BridgePage::OwnerGone()
{
    m_external = nullptr;
    if (m_answering == 0) return;
    // Out of the view that goes now; deleted once the last call has returned.
    setParent(nullptr);
    m_ownerGone = true;
}

// The marker is replaced together with the script that carries it, so requests from the former
// document no longer match. m_trusted stays empty until the next show, and OwnDocument answers
// false for that long.
void BridgePage::Renew(PageExternal* external)
{
    m_external = external;
    m_marker = kMarkerPrefix + PageScheme::RandomToken();
    m_base = PageScheme::NewBaseUrl();
    m_trusted.clear();
    ReleaseStoredPage();
    RemoveScripts(scripts(), kBridgeScript);
    scripts().insert(BridgeScript(m_marker, external ? external->MethodNames() : QStringList()));
    RemoveScripts(scripts(), kNameScript);
    scripts().insert(FreshNameScript());
    m_clearsHistory = true;
    m_clearsName = true;
    setZoomFactor(1.0);
    // Set before load(), because loadStarted turns Asked into Loading. A show that comes while the
    // state is still Asked goes ahead at once.
    m_blank = Blank::Asked;
    m_afterBlank = {};
    load(QUrl(QStringLiteral("about:blank")));
}

bool BridgePage::OwnDocument(const QUrl& url) const
{
    return !m_trusted.isEmpty() && PageScheme::SameOrigin(url, m_trusted);
}

void BridgePage::EndRenewal()
{
    m_clearsName = false;
    RemoveScripts(scripts(), kNameScript);
}

void BridgePage::ReleaseStoredPage()
{
    if (m_stored.isEmpty()) return;
    PageScheme::Release(m_stored);
    m_stored.clear();
}

void BridgePage::ShowHtml(const QString& html)
{
    // The new load waits until the blank page is done. There is room for one waiting request, so
    // of several the last one is shown.
    if (m_blank == Blank::Loading) {
        m_afterBlank = [this, html] { ShowHtml(html); };
        return;
    }
    m_blank = Blank::None;
    m_afterBlank = {};
    m_trusted = PageScheme::OriginOf(m_base);
    ReleaseStoredPage();
    const QByteArray utf8 = html.toUtf8();
    // setHtml() packs the text into a data URL, which has a size limit. Longer text is stored
    // under a URL of its own and loaded from there; m_stored keeps that URL for release at the
    // next show, renewal or destruction.
    if (PageScheme::FitsDataUrl(utf8)) {
        setHtml(html, m_base);
        return;
    }
    m_stored = PageScheme::Store(profile(), m_base, utf8);
    load(m_stored);
}

void BridgePage::Navigate(const QUrl& url)
{
    if (m_blank == Blank::Loading) {
        m_afterBlank = [this, url] { Navigate(url); };
        return;
    }
    m_blank = Blank::None;
    m_afterBlank = {};
    m_trusted = PageScheme::OriginOf(url);
    ReleaseStoredPage();
    load(url);
}

namespace {
// The page's global function called with text arguments: name and arguments
// travel as JSON literals, never as code.
QString FunctionCall(const QString& function, const QStringList& args)
{
    // Both placeholders are filled in one arg() call, so a %2 inside the function name is not
    // replaced again. A missing function and one that throws both come back as known = false.
    return QStringLiteral(
               "(function (n, a) {"
               " var f = window[n];"
               " if (typeof f !== 'function') return {known: false};"
               " try { return {known: true, value: f.apply(window, a)}; } catch (e) { return {known: false}; }"
               "})(%1, %2)")
        .arg(Json(function), Json(QJsonArray::fromStringList(args)));
}

QVariant FunctionResult(const QVariant& reply)
{
    const QVariantMap answer = reply.toMap();
    if (!answer.value(QStringLiteral("known")).toBool()) return 0;
    return answer.value(QStringLiteral("value"));
}
}  // namespace

QVariant BridgePage::CallScript(const QString& function, const QStringList& args, int waitMs)
{
    if (url().isEmpty()) return false;
    return FunctionResult(Evaluate(this, FunctionCall(function, args), waitMs).value_or(QVariant()));
}

void BridgePage::CallScriptLater(const QString& function, const QStringList& args,
                                 std::function<void(const QVariant&)> answer)
{
    if (url().isEmpty()) return;
    runJavaScript(FunctionCall(function, args), QWebEngineScript::MainWorld,
                  [answer = std::move(answer)](const QVariant& reply) { answer(FunctionResult(reply)); });
}

std::optional<QVariant> BridgePage::Evaluate(QWebEnginePage* page, const QString& code, int waitMs)
{
    return Evaluate(page, code, QWebEngineScript::MainWorld, waitMs);
}

// Blocks in a nested event loop until the script answers or waitMs is over. nullopt means no
// answer in time; a script without a result gives an invalid QVariant instead. Events other than
// user input are still handled meanwhile.
std::optional<QVariant> BridgePage::Evaluate(QWebEnginePage* page, const QString& code, quint32 world, int waitMs)
{
    // The answer may come after the wait gave up; it then lands here, not on a dead frame.
    struct Pending {
        bool done = false;
        QVariant value;
        QEventLoop* loop = nullptr;
    };
    auto pending = std::make_shared<Pending>();
    QEventLoop loop;
    pending->loop = &loop;
    page->runJavaScript(code, world, [pending](const QVariant& value) {
        pending->done = true;
        pending->value = value;
        if (pending->loop) pending->loop->quit();
    });
    // A quit() before exec() has no effect, so waiting after an answer already given would last
    // the full waitMs.
    if (!pending->done) {
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The loop dies with this frame; a late callback shares pending and must find no pointer to
    // it.
    pending->loop = nullptr;
    if (!pending->done) return std::nullopt;
    return pending->value;
}

QString BridgePage::Answer(const QString& request)
{
    const QJsonObject r = QJsonDocument::fromJson(request.toUtf8()).object();
    const QString kind = r.value(u"c").toString();
    if (kind == u"hello") return QStringLiteral("1");
    if (!m_external) return QString();
    const QString name = r.value(u"n").toString();
    QStringList args;
    for (const QJsonValue& a : r.value(u"a").toArray()) args << a.toString();

    std::optional<QString> out;
    const int method = m_external->FindMethod(name);
    if (kind == u"call") {
        // Only a method is called: a property's id is never taken for a method number.
        if (method > 0) out = m_external->CallMethod(method, args);
    } else if ((kind == u"get" || kind == u"put") && method == 0) {
        // The fallback of -1 covers an empty id list, so an unknown name leaves out unset.
        const int id = m_external->GetPropertyIds({name}).value(0, -1);
        if (id >= 0) {
            if (kind == u"get")
                out = m_external->GetProperty(id);
            else
                m_external->PutProperty(id, args);
        }
    }
    // The "s" tells an empty result from none: a method that returns an empty text answers "s",
    // while an unknown name or a put answers an empty string.
    return out ? QStringLiteral("s") + *out : QString();
}

QWidget* BridgePage::BoxParent() const
{
    const QWebEngineView* view = QWebEngineView::forPage(this);
    return view ? view->window() : nullptr;
}

bool BridgePage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                  QString* result)
{
    // Held from the start, since the dialog or call below can run an event loop in which the owner
    // goes; the page then outlives this call.
    const InCall inCall(this);
    if (!msg.startsWith(kMarkerPrefix)) {
        QInputDialog dialog(BoxParent());
        dialog.setWindowTitle(title());
        dialog.setLabelText(msg);
        dialog.setTextValue(defaultValue);
        if (ModalSeam::ExecDialog(&dialog) != QDialog::Accepted) return false;
        *result = dialog.textValue();
        return true;
    }
    // A frame, a page of another origin or a guess: refused without a word.
    if (msg != m_marker || !PageScheme::SameOrigin(securityOrigin, m_trusted)) return false;
    // A page calling in a loop raises each of the program's boxes once (see ModalSeam::PageCall).
    const ModalSeam::PageCall call;
    *result = Answer(defaultValue);
    return true;
}

void BridgePage::javaScriptAlert(const QUrl&, const QString& msg)
{
    const InCall inCall(this);
    ModalSeam::MessageBox(BoxParent(), msg, title(), MB_OK);
}

bool BridgePage::javaScriptConfirm(const QUrl&, const QString& msg)
{
    const InCall inCall(this);
    // Closing the box in any way other than OK counts as a refusal.
    return ModalSeam::MessageBox(BoxParent(), msg, title(), MB_OKCANCEL) == IDOK;
}
