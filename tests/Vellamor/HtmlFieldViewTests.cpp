// The HTML field made by the real editor view from a template: the view's
// host and design mode reach it, and the view collects its value.
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/MyToolbar.h"
#include "xcontrols/web/PageGuard.h"
#include "tests/Vellamor/EditorFixture.h"
#include "tests/Vellamor/HtmlFixture.h"
#include "Vellamor/view/EditorBus.h"
#include "xcontrols/ModalSeam.h"
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <csignal>
#include <sys/types.h>

namespace {
using HtmlFieldInView = EditorTest;

// The HTML field "body" ("Text") with its stored value.
XmlElement BodyField()
{
    return ControlRecord({{"type", QStringLiteral("7")},
                          {"code", QStringLiteral("body")},
                          {"description", QStringLiteral("Text")},
                          {"value", QStringLiteral("<p>stored</p>")},
                          {"width", QStringLiteral("100")},
                          {"height", QStringLiteral("300")}});
}

TEST_F(HtmlFieldInView, KindSevenIsTheHtmlField)
{
    struct Case {
        const char* name;
        int design;
        QString host;
        QString base;  // the page's; empty in design mode
    };
    const Case cases[] = {
        {"https connection", 0, QStringLiteral("https://127.0.0.1:8443"), QStringLiteral("https://127.0.0.1:8443/")},
        {"bare host", 0, QStringLiteral("127.0.0.1:8080"), QStringLiteral("http://127.0.0.1:8080/")},
        {"design mode", 1, QStringLiteral("127.0.0.1:8080"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CContentView> view = MakeView();
        view->SetEditMode(c.design);
        view->host = c.host;
        view->show();
        ASSERT_EQ(Load(*view, Template({{QStringLiteral("0"), BodyField()}})), 1);
        auto* field = dynamic_cast<CTHTML*>(ControlOf(*view, QStringLiteral("body")));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->designMode, c.design);
        EXPECT_EQ(field->host, c.host);
        EXPECT_EQ(field->ownerHandle, owner.handle);
        EXPECT_EQ(view->windowIndex.value(static_cast<const QWidget*>(field->Toolbar()), -1), field->index);
        QString value;
        if (c.design) {
            EXPECT_EQ(field->Browser(), nullptr);
            field->GetValue(value);
            EXPECT_EQ(value, QString());
            continue;
        }
        ASSERT_TRUE(field->WaitLoaded());
        EXPECT_EQ(HtmlTest::AppEval(field->Browser()->Page(), QStringLiteral("document.baseURI")).toString(), c.base);
        field->GetValue(value);
        EXPECT_EQ(value, QStringLiteral("<p>stored</p>"));
        // An edit is what the view collects for saving.
        field->SetModified(1);
        XmlElement values;
        EXPECT_EQ(view->GetValues(&values, 0), 1);
        const XmlElement* body = values.Find(QStringLiteral("body"));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->text, QStringLiteral("<p>stored</p>"));
    }
}

TEST_F(HtmlFieldInView, EditCommandsReachTheFieldWhoseSelectionHasTheFocus)
{
    std::unique_ptr<CContentView> view = MakeView();
    view->host = QStringLiteral("127.0.0.1:8080");
    view->show();
    ASSERT_EQ(Load(*view, Template({{QStringLiteral("0"), BodyField()},
                                    {QStringLiteral("1"), ControlRecord({{"type", QStringLiteral("1")},
                                                                         {"code", QStringLiteral("title")},
                                                                         {"description", QStringLiteral("Title")},
                                                                         {"width", QStringLiteral("100")},
                                                                         {"height", QStringLiteral("40")}})}})),
              1);
    auto* field = dynamic_cast<CTHTML*>(ControlOf(*view, QStringLiteral("body")));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->WaitLoaded());
    QWebEnginePage* page = field->Browser()->Page();
    view->activateWindow();
    field->FocusEditor();
    ASSERT_TRUE(HtmlTest::WaitFor([&] { return QApplication::focusWidget() == field->Browser()->focusProxy(); }));
    HtmlTest::AppEval(page, QStringLiteral("(function () { var t = document.querySelector('p').firstChild;"
                                           " var r = document.createRange(); r.setStart(t, t.length);"
                                           " getSelection().removeAllRanges(); getSelection().addRange(r); })()"));
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/html"), "<b onclick=\"x()\">in</b>");
    QApplication::clipboard()->setMimeData(mime);

    EXPECT_FALSE(view->PageEditCommand(1234)) << "not an edit command";
    EXPECT_TRUE(view->PageEditCommand(CTHTML::kEditPaste));
    EXPECT_EQ(HtmlTest::AppEval(page, QStringLiteral("document.body.innerHTML")).toString(),
              QStringLiteral("<p>stored<b>in</b></p>"));

    // The focus elsewhere: the edit commands are not the HTML field's.
    ControlOf(*view, QStringLiteral("title"))->setFocus();
    ASSERT_TRUE(HtmlTest::WaitFor([&] { return QApplication::focusWidget() != field->Browser()->focusProxy(); }));
    EXPECT_FALSE(view->PageEditCommand(CTHTML::kEditPaste));
    QApplication::clipboard()->clear();
}
// A save never writes a value the field does not hold. While the field's
// page gives no answer (its process held still), the save says that the
// field could not be read, sends nothing and leaves the field modified;
// once the page answers again, the save takes what it holds.
TEST_F(HtmlFieldInView, ASaveRefusesAFieldWhosePageDoesNotAnswer)
{
    std::unique_ptr<CContentView> view = MakeView();
    view->host = QStringLiteral("127.0.0.1:8080");
    view->show();
    ASSERT_EQ(Load(*view, Template({{QStringLiteral("0"), BodyField()}})), 1);
    auto* field = dynamic_cast<CTHTML*>(ControlOf(*view, QStringLiteral("body")));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->WaitLoaded());
    QWebEnginePage* page = field->Browser()->Page();
    // The user's edit, which only the page holds.
    HtmlTest::AppEval(page, QStringLiteral("document.body.insertAdjacentHTML('beforeend', '<p>typed</p>')"));
    ASSERT_EQ(field->IsModified(), 1);
    const qint64 process = page->renderProcessPid();
    ASSERT_GT(process, 0);
    ASSERT_NE(process, QCoreApplication::applicationPid());

    QStringList messages;
    const ModalResponder before = ModalSeam::SetResponder([&](ModalRequest& r) {
        messages << r.text;
        return int(IDOK);
    });
    ::kill(pid_t(process), SIGSTOP);
    view->Save();
    const int modifiedMeanwhile = field->IsModified();
    ::kill(pid_t(process), SIGCONT);
    EXPECT_EQ(owner.Count("VellamorSaveDocument"), 0);
    EXPECT_EQ(messages,
              QStringList{Vellamor::GetTranslation(QStringLiteral("field_not_answering")).arg(QStringLiteral("Text"))});
    EXPECT_EQ(modifiedMeanwhile, 1);

    // Answering again (the answers it owed go nowhere), the page gives what it holds.
    messages.clear();
    view->Save();
    ModalSeam::SetResponder(before);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u',').toStdString();
    ASSERT_EQ(owner.Count("VellamorSaveDocument"), 1);
    const XmlElement saved(owner.payloads.back());
    EXPECT_EQ(saved.ChildText("body"), QStringLiteral("<p>stored</p>\n<p>typed</p>"));
    EXPECT_EQ(field->IsModified(), 0);
}
}  // namespace
