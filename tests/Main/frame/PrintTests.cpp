// Printing the current document: the print command's rules, the script it
// sends, and what reaches the PDF printer the print dialog is answered with
// (read back with pdftotext/pdfinfo), on a logged-in window against the fake
// server; the renderer on its own for page counts and what the printed page
// may reach.
#include "Main/HTMLRenderer.h"
#include "tests/support/ShotReport.h"
#include "Main/MainBus.h"
#include "Main/frame/parts/FramePrint.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/frame/HostileReplies.h"
#include "xcontrols/web/PageGuard.h"
#include <QAction>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// The output of a poppler tool on file; empty when it did not run.
QString Poppler(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
QString PdfText(const QString& file) { return Poppler(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s}); }
int PdfPages(const QString& file)
{
    const QRegularExpressionMatch m = QRegularExpression(u"^Pages:\\s+(\\d+)"_s, QRegularExpression::MultilineOption)
                                          .match(Poppler(u"pdfinfo"_s, {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
bool HavePoppler() { return !QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(); }

// Lines a browser's own header or footer would add: an address, a blank
// page's name, a date, a page number ("1", "1/3", "Page 1 of 3").
QStringList HeaderFooterLines(const QString& text)
{
    static const QRegularExpression kinds(
        u"(https?:|quor-page:|data:|file:|about:blank|127\\.0\\.0\\.1|\\d{1,4}[./-]\\d{1,2}[./-]\\d{2,4}|"
        "^\\s*\\d+\\s*(/\\s*\\d+)?\\s*$|page\\s+\\d)"_s,
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QString& line : text.split(u'\n'))
        if (kinds.match(line).hasMatch()) found << line;
    return found;
}

// A list whose current document the test sets.
class CurrentList : public CDocumentContainer {
public:
    CurrentList() : CDocumentContainer(Kind::DocumentGrid) { setFocusPolicy(Qt::StrongFocus); }
    DocumentKey GetCurrentDocument() const override { return current; }
    void GetSelectedDocuments(std::vector<DocumentKey>& keys) const override { keys = {current}; }
    int Reload(int) override { return 1; }
    DocumentKey current;
};

class PrintTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath(u"printed.pdf"_s);
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }
    void OpenWindow(int serverVersion = 666)
    {
        server.SetServerInfo({serverVersion, 1000, QString()});
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString();
        frame->resize(1000, 700);
        frame->show();
        QApplication::setActiveWindow(frame.get());
    }
    void Focus(QWidget* w)
    {
        ASSERT_TRUE(w);
        w->setFocus();
        ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(w); }));
    }
    // A focused list whose current document is id.
    void FocusListOn(int id)
    {
        auto* list = new CurrentList;
        list->current = ServerKey(id);
        frame->Panes().ViewTitle()->SetContainer(list);
        Focus(list);
    }
    bool PrintEnabled()
    {
        QAction action;
        action.setEnabled(false);
        EXPECT_TRUE(frame->Commands().UpdateHost(Main::CmdPrint, &action));
        return action.isEnabled();
    }
    // Answers the print dialog with a PDF printer writing to pdf (or
    // refuses it), error boxes with OK, keeping what they said.
    void AnswerPrintDialog(bool accept = true)
    {
        ModalSeam::SetResponder([=, this](ModalRequest& r) {
            if (auto* dialog = qobject_cast<QPrintDialog*>(r.dialog)) {
                ++printDialogs;
                if (!accept) return int(QDialog::Rejected);
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(pdf);
                return int(QDialog::Accepted);
            }
            if (auto* box = qobject_cast<CErrorBox*>(r.dialog)) errorBoxes << box->Message() + u'|' + box->Details();
            return int(IDOK);
        });
    }
    QStringList ScriptsSent() const
    {
        QStringList scripts;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"quorscript") scripts << QString::fromUtf8(r.request.payload);
        return scripts;
    }

    std::unique_ptr<CChildFrame> frame;
    QTemporaryDir dir;
    QString pdf;
    int printDialogs = 0;
};

// ---------------------------------------------------------------- the command

TEST_F(PrintTest, TheItemIsOfferedOnlyWithTheListFocusedAboveVersion665)
{
    struct Case {
        const char* name;
        int version;
        bool list;  // else the tree is focused
        bool enabled;
    };
    // clang-format off
    const Case cases[] = {
        {"665, list focused", 665, true,  false},
        {"666, list focused", 666, true,  true},
        {"666, tree focused", 666, false, false},
        {"900, tree focused", 900, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.reset();
        OpenWindow(c.version);
        if (c.list)
            FocusListOn(400);
        else
            Focus(frame->Tree().View());
        EXPECT_EQ(PrintEnabled(), c.enabled);
        // A disabled command is dropped by the table: no script, no dialog.
        server.ClearLog();
        AnswerPrintDialog(false);
        frame->Commands().RunHost(Main::CmdPrint);
        EXPECT_EQ(ScriptsSent().size(), c.enabled ? 1 : 0);
        EXPECT_EQ(printDialogs, c.enabled ? 1 : 0);
        printDialogs = 0;
    }
}

TEST_F(PrintTest, TheScriptSentNamesTheCurrentDocumentAndARefusedDialogPrintsNothing)
{
    OpenWindow();
    FocusListOn(1234);
    server.ClearLog();
    AnswerPrintDialog(false);
    EXPECT_FALSE(frame->Printing().OnPrint());
    EXPECT_EQ(ScriptsSent(), QStringList{u"<set plugin:_id=1234><set script=<['settings.scripts.request_print']._dtpl>>"
                                         "<var[script].eval>"_s});
    EXPECT_EQ(printDialogs, 1);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintTest, TheServersTemplatePrintsTheDocumentsNameAndFieldsWithoutHeaderOrFooter)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    OpenWindow();
    FocusListOn(400);  // "Nice start", fields article 100 and author Ann
    AnswerPrintDialog();
    ASSERT_TRUE(frame->Printing().OnPrint());
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(u"Nice start"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"author: Ann"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"article: 100"_s)) << text.toStdString();
    EXPECT_EQ(HeaderFooterLines(text), QStringList()) << text.toStdString();
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(PrintTest, ARefusedScriptShowsItsBoxThenPrintsOneEmptyPage)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    OpenWindow();
    FocusListOn(400);
    AnswerPrintDialog();
    server.EnqueueFor(u"quorscript"_s, TestServer::ReplyPlan::Status(-1, u"no printing today"_s));
    ASSERT_TRUE(frame->Printing().OnPrint());
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(errorBoxes.front(), Main::GetTranslation(u"error_execute_script"_s) + u"|no printing today"_s);
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_EQ(PdfText(pdf).trimmed(), QString());
}

// A print text that came back too big, cut on the wire or broken is shown
// as the failure it is and prints the empty page, never the half that came;
// one that trickles in prints whole. The text is HTML: a page the server
// itself cut short cannot be told from a whole one, so that row is not here.
TEST_F(PrintTest, APrintTextThatComesBackBrokenPrintsNoneOfIt)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    OpenWindow();
    FocusListOn(400);
    QString html = u"<html><body><p>First line of the print</p>"_s;
    for (int i = 0; i < 200; ++i) html += u"<p>line %1</p>"_s.arg(i);
    html += u"<p>Last line of the print</p></body></html>"_s;
    const TestServer::FakeServer::ActionHandler real = [html](const TestServer::LoggedRequest&,
                                                              TestServer::ServerStore&) {
        return TestServer::ReplyPlan::Data(html.toUtf8());
    };
    for (const HostileReply& h : HostileReplies()) {
        if (h.fails && !h.told) continue;
        SCOPED_TRACE(h.name);
        QFile::remove(pdf);
        errorBoxes.clear();
        AnswerPrintDialog();
        AnswerHostile(server, u"quorscript"_s, real, h.plan);
        ASSERT_TRUE(frame->Printing().OnPrint());
        const QString text = PdfText(pdf);
        if (h.fails) {
            EXPECT_EQ(errorBoxes.size(), 1) << errorBoxes.join(u',').toStdString();
            EXPECT_EQ(PdfPages(pdf), 1);
            EXPECT_EQ(text.trimmed(), QString());
        } else {
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_TRUE(text.contains(u"First line of the print"_s));
            EXPECT_TRUE(text.contains(u"Last line of the print"_s));
        }
    }
}

// The print dialog the print command opens on the Comments folder's focused
// list, with the window behind it, saved where QUOR_PRINT_SCREENSHOT names
// (tests/support/screenshot.sh runs it under a virtual X screen); skipped without it. The
// dialog is refused after the picture: nothing prints.
TEST_F(PrintTest, ScreenshotOfThePrintDialog)
{
    const QString out = qEnvironmentVariable("QUOR_PRINT_SCREENSHOT");
    if (out.isEmpty()) GTEST_SKIP() << "QUOR_PRINT_SCREENSHOT names no file";
    OpenWindow();
    DataStruct select = MakeCommand(u"SelectItem");
    select.handle = frame->Tree().Handle();
    select.key = ServerKey(70);
    HostBus::BusSend(frame->OwnHandle(), &select, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending() && !frame->Panes().ListLoading(); }));
    CDocumentContainer* list = frame->Panes().CurrentList();
    ASSERT_TRUE(list);
    list->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(list); }));
    ASSERT_TRUE(PrintEnabled());
    bool saved = false;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        auto* dialog = qobject_cast<QPrintDialog*>(r.dialog);
        if (!dialog) return int(IDOK);
        dialog->show();
        QTest::qWait(1500);
        saved = dialog->screen()->grabWindow(0).save(out) && ShotReport::WriteBeside(out);
        dialog->hide();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(frame->Commands().RunHost(Main::CmdPrint) && QFile::exists(pdf));
    EXPECT_TRUE(saved);
}

// ---------------------------------------------------------------- the renderer

class RendererTest : public PrintTest {
protected:
    // Prints html on a PDF printer of A4 writing to pdf.
    bool PrintToPdf(const QString& html)
    {
        renderer.SetServer(Host(), server.ScriptPath());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return renderer.Print(html, &printer);
    }
    // The height the text of one A4 page takes, in millimetres.
    double PageHeightMm()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return printer.pageLayout().paintRect(QPageLayout::Millimeter).height();
    }
    CHTMLRenderer renderer;
};

TEST_F(RendererTest, TheEnginePagesTheTextAndAnEmptyTextIsOneEmptyPage)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Two and a half pages' height of text: three pages.
    const QString threePages =
        u"<html><body style='margin:0'><div style='height:%1mm'>first page</div><p>last page</p></body></html>"_s.arg(
            PageHeightMm() * 2.5);
    ASSERT_TRUE(PrintToPdf(threePages));
    EXPECT_EQ(PdfPages(pdf), 3);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(u"first page"_s) && text.contains(u"last page"_s)) << text.toStdString();
    EXPECT_EQ(HeaderFooterLines(text), QStringList()) << text.toStdString();

    QFile::remove(pdf);
    ASSERT_TRUE(PrintToPdf(QString()));
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_EQ(PdfText(pdf).trimmed(), QString());
}

TEST_F(RendererTest, AnOverlongTextPrintsThroughThePageSchemeWithTheServerAsBase)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    server.WithStore([](TestServer::ServerStore& s) { s.SetFile(u"/cgi-bin/quor/mark.png"_s, {"not a picture"}); });
    // Over 2 MB: too long for a data URL. The picture's relative address
    // still reaches the server's folder.
    const QString html = u"<html><body><img src='mark.png'><p>long text ends here</p><!--%1--></body></html>"_s.arg(
        QString(2'200'000, u'x'));
    ASSERT_TRUE(PrintToPdf(html));
    EXPECT_TRUE(PdfText(pdf).contains(u"long text ends here"_s));
    bool asked = false;
    for (const TestServer::LoggedRequest& r : server.Log()) asked = asked || r.path == "/cgi-bin/quor/mark.png";
    EXPECT_TRUE(asked);
}

TEST_F(RendererTest, ThePrintedPageHasNoBridgeAndReadsNoLocalFile)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QFile local(dir.filePath(u"secret.txt"_s));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("local-secret-text");
    local.close();
    const QString url = QUrl::fromLocalFile(local.fileName()).toString();
    const QString html =
        u"<html><body>"
        "<iframe src='%1'></iframe><iframe src='file:///etc/hostname'></iframe>"
        "<script>"
        "document.body.append('scripts run');"
        "if (typeof quor !== 'undefined' || (window.external && typeof window.external.GetHost !== 'undefined'))"
        "  document.body.append('bridge');"
        "fetch('%1').then(r => r.text()).then(t => document.body.append(t)).catch(() => {});"
        "var x = new XMLHttpRequest();"
        "try { x.open('GET', '%1', false); x.send(); document.body.append(x.responseText); } catch (e) {}"
        "</script></body></html>"_s.arg(url);
    ASSERT_TRUE(PrintToPdf(html));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(u"scripts run"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"bridge"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"local-secret-text"_s)) << text.toStdString();
    QFile hostname(u"/etc/hostname"_s);
    if (hostname.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(hostname.readAll()).trimmed();
        if (name.size() >= 4) {
            EXPECT_FALSE(text.contains(name)) << text.toStdString();
        }
    }
}

}  // namespace
