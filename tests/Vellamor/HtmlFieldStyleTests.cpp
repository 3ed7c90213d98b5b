// The HTML field's style classes on the whole road: the formats demo
// documents of the fake server opened in the built editor by a logged-in
// connection window. The field asks the window for its style sheet's text
// ("HttpRequest", answered for the own server), once per written page, and
// offers the sheet's described classes; a class chosen reaches the server
// with the saved document.
#include "tests/Vellamor/EditorWindow.h"
#include "xcontrols/XWin.h"
#include "xcontrols/web/BridgePage.h"
#include <QComboBox>
#include <QPointer>
#include <QWebEngineScript>
#include <QWebEngineView>

using namespace EditorWindowTest;
using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {
constexpr int kFieldWindowId = 8192 + 1;
constexpr int kStyleBox = 8450;

class HtmlFieldStyles : public EditorWindowOnBus {
protected:
    static QVariant Eval(QWebEnginePage* page, const QString& code)
    {
        return BridgePage::Evaluate(page, code, QWebEngineScript::ApplicationWorld, 30000).value_or(QVariant());
    }
    // Opens a document in the editor; its HTML field's page and style box.
    void OpenField(int document)
    {
        server.ClearLog();
        ASSERT_EQ(frame->Editors().OpenDocument(0, ServerKey(document), DocumentKey()), ContentEditorSessions::Handled);
        handle = frame->Editors().Handles().front();
        editor = frame->Editors().Find(handle)->window;
        ASSERT_TRUE(editor);
        QWidget* field = XWin::DlgItem(editor, kFieldWindowId);
        ASSERT_TRUE(field);
        const QList<QWebEngineView*> views = field->findChildren<QWebEngineView*>();
        ASSERT_EQ(views.size(), 1);
        page = views[0]->page();
        styleBox = qobject_cast<QComboBox*>(XWin::DlgItem(field, kStyleBox));
        ASSERT_TRUE(styleBox);
        ASSERT_TRUE(WaitFor([&] { return Eval(page, u"document.designMode"_s) == QVariant(u"on"_s); }, 20000));
        // The page's command 200 reads the sheet and fills the box.
        ASSERT_TRUE(WaitFor([&] { return styleBox->count() > 0; }, 20000));
    }
    // The program's requests for files under /css/ (the page's own import
    // comes from the browser, which names itself).
    QStringList SheetReads() const
    {
        QStringList paths;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.path.startsWith("/css/") && !r.Header("User-Agent").startsWith("Mozilla"))
                paths << QString::fromLatin1(r.path);
        return paths;
    }
    // Lets the event loop run for ms.
    static void Spin(int ms)
    {
        WaitFor([] { return false; }, ms);
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 1; i < styleBox->count(); ++i) rows << styleBox->itemText(i);
        return rows;
    }

    QWebEnginePage* page = nullptr;
    QComboBox* styleBox = nullptr;
};
}  // namespace

TEST_F(HtmlFieldStyles, DescribedClassesOfTheSheetAreOfferedAndSaved)
{
    OpenField(850);
    ASSERT_TRUE(WaitFor([&] { return styleBox->count() == 3; }, 30000)) << Rows().join(u'|').toStdString();
    EXPECT_EQ(Rows(), (QStringList{u"Red (.red)"_s, u"Note (P.note)"_s}));
    const QStringList reads = SheetReads();
    ASSERT_EQ(reads.size(), 1) << reads.join(u' ').toStdString();
    EXPECT_TRUE(reads[0].contains(QRegularExpression(u"^/css/formats\\.css\\?v=\\d+$"_s))) << reads[0].toStdString();
    // The page imports the same sheet (served as a style sheet) for its look.
    EXPECT_TRUE(WaitFor(
        [&] {
            return Eval(page, u"getComputedStyle(document.querySelector('span.red')).color"_s) ==
                   QVariant(u"rgb(192, 0, 0)"_s);
        },
        30000));

    // "plain" of the paragraph given the red class, and saved.
    ASSERT_EQ(Eval(page,
                   u"(function () { var p = document.querySelectorAll('p')[0], t = p.lastChild;"
                   " var at = t.data.indexOf('plain'), r = document.createRange();"
                   " r.setStart(t, at); r.setEnd(t, at + 5);"
                   " var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true; })()"_s),
              QVariant(true));
    const int red = styleBox->findText(u"Red (.red)"_s);
    styleBox->setCurrentIndex(red);
    emit styleBox->activated(red);
    DataStruct save = MakeCommand(u"Save");
    DataStruct saved = save;
    saved.value = -1;
    HostBus::BusSend(handle, &save, &saved);
    EXPECT_EQ(saved.value, 0) << errorBoxes.join(u',').toStdString();
    const std::optional<QString> text = frame->Documents().ReadDocumentText(0, ServerKey(850));
    ASSERT_TRUE(text.has_value());
    const XmlElement record(*text);
    const XmlElement* body = record.Find(u"body"_s);
    ASSERT_TRUE(body);
    // Tidy wraps long lines.
    EXPECT_TRUE(body->text.contains(QRegularExpression(u"<span\\s+class=\\s*\"red\">plain</span>"_s)))
        << body->text.toStdString();
}

TEST_F(HtmlFieldStyles, MissingSheetIsAskedForOnce)
{
    OpenField(851);
    ASSERT_TRUE(WaitFor([&] { return SheetReads().size() >= 1; }, 30000));
    // No asking again for a sheet that is not there.
    Spin(1500);
    EXPECT_EQ(SheetReads(), QStringList{u"/css/missing.css"_s});
    EXPECT_EQ(styleBox->count(), 1);
}

TEST_F(HtmlFieldStyles, NoSheetNoRequest)
{
    OpenField(852);
    Spin(800);
    EXPECT_TRUE(SheetReads().isEmpty()) << SheetReads().join(u' ').toStdString();
    EXPECT_EQ(styleBox->count(), 1);
}
