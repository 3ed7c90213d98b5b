// A media block made the whole road in the logged-in connection window: the
// links demo document (830) opened in the built editor, the caret in its
// text, the HTML field's media-block button pressed. The window's kind choice
// and record editor are answered the way the user answers them (the row
// picked in the list, the settings typed into the editor's fields, OK), the
// fake server renders an inline kind, and the editor's save stores the block
// with its settings on the server.
#include "tests/Vellamor/EditorWindow.h"
#include "tests/Vellamor/MediaWindow.h"
#include "xcontrols/XWin.h"
#include "xcontrols/web/BridgePage.h"
#include <QAbstractButton>
#include <QRegularExpression>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QXmlStreamReader>

using namespace FrameTest;
using namespace MediaWindow;
using namespace Qt::StringLiterals;

namespace {
// The "xml" settings of the stored field's first block, decoded here on their
// own (entities resolved by the XML reader, line breaks skipped), with the
// block's kind; a description of what was wrong otherwise.
struct StoredBlock {
    QString kind;
    XmlElement settings;
    QString error;
};
StoredBlock ReadStoredBlock(const QString& body)
{
    QXmlStreamReader reader(u"<stored>"_s + body + u"</stored>"_s);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || !reader.attributes().hasAttribute(u"mediablock"_s))
            continue;
        StoredBlock block;
        block.kind = reader.attributes().value(u"mediablock"_s).toString();
        // The reader turns the line breaks between the lines into blanks.
        const QByteArray base64 = reader.attributes().value(u"xml"_s).toLatin1().simplified().replace(' ', "");
        const auto bytes = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes) return {{}, {}, u"no Base64: "_s + QString::fromLatin1(base64)};
        block.settings = XmlElement(QString::fromUtf8(*bytes));
        return block;
    }
    return {{}, {}, reader.hasError() ? u"unreadable: "_s + reader.errorString() : u"no block"_s};
}

class HtmlMediaWindow : public EditorWindowTest::EditorWindowOnBus {
protected:
    void PrepareServer() override { MediaWindow::GiveKindsASettingsForm(server); }
    // The HTML field's page, ready for editing; nullptr when it never was.
    QWebEnginePage* FieldPage() { return MediaWindow::FieldPage(editor, field); }
    static QString Attr(QWebEnginePage* page, const QString& name)
    {
        return Eval(page,
                    u"(function () { var b = document.querySelector('[mediablock]');"
                    " return b ? b.getAttribute('%1') : '<no block>'; })()"_s.arg(name))
            .toString();
    }

    // The scripts the server ran that render the kind's template.
    int RenderRequests(int kind) const
    {
        const QByteArray call = u"<[%1]._dtpl.eval("_s.arg(kind).toUtf8();
        int n = 0;
        for (const TestServer::LoggedRequest& r : server.Log())
            n += r.Action() == u"quorscript" && r.request.payload.contains(call);
        return n;
    }
    // The demo document's body as the server's store holds it, and put back.
    QString StoredBody()
    {
        QString body;
        server.WithStore([&](TestServer::ServerStore& s) {
            for (XmlElement& d : s.Root().Child(u"documents"_s).children)
                if (d.Value(u"id"_s) == QString::number(kLinksDocument)) body = d.Child(u"fields"_s).Value(u"body"_s);
        });
        return body;
    }
    void SetStoredBody(const QString& body)
    {
        server.WithStore([&](TestServer::ServerStore& s) {
            for (XmlElement& d : s.Root().Child(u"documents"_s).children)
                if (d.Value(u"id"_s) == QString::number(kLinksDocument)) d.Child(u"fields"_s).Set(u"body"_s, body);
        });
    }

    QWidget* field = nullptr;
};

TEST_F(HtmlMediaWindow, TheToolbarMakesABlockThroughTheWindowAndTheSaveStoresIt)
{
    struct Case {
        const char* name;
        int kind;
        bool rendered;  // the server renders the settings into the block
    };
    // clang-format off
    const Case cases[] = {
        {"the inline note", kNoteKind, true},
        {"the picture box", kBoxKind,  false},
    };
    // clang-format on
    const QString title = u"Say \"hi\" \\ now\nand <x> here"_s;
    const QString text = u"Body & soul"_s;
    const QString seedBody = StoredBody();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each run starts from the document as the seed holds it.
        ASSERT_TRUE(OpenDocument(kLinksDocument));
        QWebEnginePage* page = FieldPage();
        ASSERT_TRUE(page);
        auto* button = qobject_cast<QAbstractButton*>(XWin::DlgItem(field, kMediaButton));
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << "the window offers media blocks";
        ASSERT_TRUE(CaretInParagraph(page));

        Seen seen;
        const ModalResponder login = ModalSeam::SetResponder({});
        ModalSeam::SetResponder(AnswerAsTheUser(login, c.kind, title, text, seen));
        server.ClearLog();
        button->click();
        ModalSeam::SetResponder(login);

        EXPECT_TRUE(seen.failures.isEmpty()) << seen.failures.join(u"; ").toStdString();
        EXPECT_EQ(seen.dialogs, (QStringList{u"kind"_s, u"record"_s}));
        EXPECT_EQ(seen.recordKind, c.kind);
        EXPECT_EQ(XmlElement(seen.recordText).ChildCount(), 0) << "a new block starts with no settings";
        EXPECT_EQ(RenderRequests(c.kind), c.rendered ? 1 : 0);

        // The block stands at the caret, between the two halves of the
        // paragraph it was put into.
        EXPECT_EQ(Eval(page, u"document.querySelectorAll('[mediablock]').length"_s).toInt(), 1);
        EXPECT_EQ(Attr(page, u"mediablock"_s), QString::number(c.kind));
        EXPECT_EQ(Attr(page, u"contenteditable"_s), u"false"_s);
        EXPECT_EQ(Eval(page,
                       u"(function () { var b = document.querySelector('[mediablock]');"
                       " var p = b.previousElementSibling, n = b.nextElementSibling;"
                       " return [b.parentNode.tagName, p && p.tagName, p && p.textContent,"
                       "         n && n.tagName, n && n.textContent.substr(0, 16)].join('|'); })()"_s)
                      .toString(),
                  u"BODY|P|A link to a file, one|P| back to the top"_s);
        if (c.rendered) {
            EXPECT_EQ(Eval(page, u"document.querySelector('[mediablock] .note b').textContent"_s).toString(), title);
            EXPECT_EQ(Eval(page, u"document.querySelector('[mediablock] .note p').textContent"_s).toString(), text);
            EXPECT_EQ(Eval(page, u"document.querySelectorAll('[mediablock] x').length"_s).toInt(), 0)
                << "the title starts no element";
        } else {
            EXPECT_EQ(Eval(page, u"document.querySelector('[mediablock]').innerHTML"_s).toString(), QString());
            EXPECT_TRUE(Attr(page, u"style"_s).contains(u"background-image: url(data:image/png;base64,iVBOR"_s))
                << Attr(page, u"style"_s).toStdString();
        }

        // The editor's save stores the block; its settings read back the same.
        EXPECT_EQ(Save(), 0) << errorBoxes.join(u',').toStdString();
        const QString body = StoredField(kLinksDocument, "body");
        StoredBlock stored = ReadStoredBlock(body);
        ASSERT_TRUE(stored.error.isEmpty()) << stored.error.toStdString() << "\n" << body.toStdString();
        EXPECT_EQ(stored.kind, QString::number(c.kind));
        EXPECT_EQ(stored.settings.Value(u"title"_s), title);
        EXPECT_EQ(stored.settings.Value(u"text"_s), text);
        // The text around stays, what follows the block still in a paragraph.
        EXPECT_TRUE(QRegularExpression(u"<p>A <a href=\"/files/readme.txt\">link to a file</a>, one\\s*</p>"_s)
                        .match(body)
                        .hasMatch())
            << body.toStdString();
        EXPECT_TRUE(QRegularExpression(u"<p>\\s*<a href=\"#top\">back to the top</a>"_s).match(body).hasMatch())
            << body.toStdString();

        CloseEditor();
        SetStoredBody(seedBody);
    }
}

TEST_F(HtmlMediaWindow, CancelInTheKindChoiceLeavesThePageAndTheStoredDocument)
{
    const QString seedBody = StoredBody();
    ASSERT_TRUE(OpenDocument(kLinksDocument));
    QWebEnginePage* page = FieldPage();
    ASSERT_TRUE(page);
    auto* button = qobject_cast<QAbstractButton*>(XWin::DlgItem(field, kMediaButton));
    ASSERT_TRUE(button);
    ASSERT_TRUE(CaretInParagraph(page));
    const QString before = Eval(page, u"document.body.innerHTML"_s).toString();

    Seen seen;
    const ModalResponder login = ModalSeam::SetResponder({});
    ModalSeam::SetResponder(AnswerAsTheUser(login, 0, u"unused"_s, u"unused"_s, seen));
    server.ClearLog();
    button->click();
    ModalSeam::SetResponder(login);

    EXPECT_EQ(seen.dialogs, QStringList{u"kind"_s}) << "no settings are asked for";
    EXPECT_EQ(Eval(page, u"document.body.innerHTML"_s).toString(), before);
    // Closing asks to save only a changed document; every question would be
    // answered yes, so a write here would be the refused block's.
    CloseEditor();
    EXPECT_FALSE(Actions().contains(u"writeDocument"_s)) << Actions().join(u',').toStdString();
    EXPECT_EQ(StoredBody(), seedBody);
}

}  // namespace
