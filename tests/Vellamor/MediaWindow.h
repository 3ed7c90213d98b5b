#pragma once
// The toolbar's media block made in the logged-in window on the links demo
// document (830): the window's kind choice and record editor answered the
// way the user answers them — the kind's row picked in the list, the
// settings typed into the record editor's form, OK.
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/UserEdit.h"
#include "testserver/FakeServer.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XWin.h"
#include "xcontrols/web/BridgePage.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace MediaWindow {
using namespace Qt::StringLiterals;

constexpr int kLinksDocument = 830;
constexpr int kFieldWindowId = 8192 + 1;
constexpr int kMediaButton = 8288;
constexpr int kNoteKind = 860;  // inline: the server renders its title and text
constexpr int kBoxKind = 861;   // a box showing its kind's picture
// The settings form's fields in the record editor, in the form's order.
constexpr int kTitleField = 8192 + 0;
constexpr int kTextField = 8192 + 1;

// The settings form the server hands out for the demo kinds: a title of
// several lines and a one-line text.
inline const QString kSettingsForm =
    u"<root><0><type>1</type><code>title</code><description>Title</description><x>0</x><y>8</y>"
    "<width>100</width><height>90</height><tab>Main</tab></0>"
    "<1><type>1</type><code>text</code><description>Text</description><x>0</x><y>110</y>"
    "<width>100</width><height>36</height><tab>Main</tab></1></root>"_s;

// The server hands the record editor that form for the demo kinds.
inline void GiveKindsASettingsForm(TestServer::FakeServer& server)
{
    server.SetAction(u"readContentTemplateParsed"_s, [](const TestServer::LoggedRequest& r, TestServer::ServerStore&) {
        const int kind = r.Value(u"id"_s).toInt();
        if (kind != kNoteKind && kind != kBoxKind) return TestServer::ReplyPlan::Status(-2);
        return TestServer::ReplyPlan::Data(kSettingsForm.toUtf8());
    });
}

inline QVariant Eval(QWebEnginePage* page, const QString& code)
{
    return BridgePage::Evaluate(page, code, QWebEngineScript::ApplicationWorld, 10000).value_or(QVariant());
}

// The HTML field of the editor window and its page, ready for editing;
// nullptr when it never was.
inline QWebEnginePage* FieldPage(QWidget* editor, QWidget*& field)
{
    field = editor ? XWin::DlgItem(editor, kFieldWindowId) : nullptr;
    if (!field) return nullptr;
    const QList<QWebEngineView*> views = field->findChildren<QWebEngineView*>();
    if (views.size() != 1) return nullptr;
    QWebEnginePage* page = views[0]->page();
    if (!QTest::qWaitFor([&] { return Eval(page, u"document.designMode"_s) == QVariant(u"on"_s); }, 20000))
        return nullptr;
    return page;
}

// The caret just after "one" in the demo's second paragraph.
inline bool CaretInParagraph(QWebEnginePage* page)
{
    return Eval(page,
                u"(function () { var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;"
                " while ((n = w.nextNode()) && n.data.indexOf(', one ') < 0) {}"
                " if (!n) return false;"
                " var r = document.createRange(); r.setStart(n, n.data.indexOf('one') + 3); r.collapse(true);"
                " var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true; })()"_s) == QVariant(true);
}

// What the window's dialogs were given, and what went wrong answering them.
struct Seen {
    QStringList dialogs;
    QString recordText;  // the settings the record editor started from
    int recordKind = 0;  // the kind whose form it shows
    QStringList failures;
};

// Answers the kind choice with kind (0: Cancel), and the record editor by
// typing title (its line feed with the Return key) and text into its fields.
inline ModalResponder AnswerAsTheUser(const ModalResponder& login, int kind, const QString& title, const QString& text,
                                      Seen& seen)
{
    return [&seen, login, kind, title, text](ModalRequest& r) {
        if (auto* choice = dynamic_cast<CDocumentTypeSelect*>(r.dialog)) {
            seen.dialogs << u"kind"_s;
            if (!kind) return ModalSeam::PressButton(choice, IDCANCEL);
            int row = -1;
            for (const auto& [at, offered] : choice->positions)
                if (offered == kind) row = at;
            if (!ModalSeam::SelectControlItem(choice, CDocumentTypeSelect::kListId, row))
                seen.failures << u"kind %1 is not offered"_s.arg(kind);
            return ModalSeam::PressButton(choice, IDOK);
        }
        if (auto* record = dynamic_cast<CUserEdit*>(r.dialog)) {
            seen.dialogs << u"record"_s;
            seen.recordText = record->recordText;
            seen.recordKind = record->folderKey.id;
            record->show();
            QWidget* titleField = XWin::DlgItem(record, kTitleField);
            QWidget* textField = XWin::DlgItem(record, kTextField);
            auto* titleEdit = titleField ? titleField->findChild<QPlainTextEdit*>() : nullptr;
            auto* textEdit = textField ? textField->findChild<QLineEdit*>() : nullptr;
            if (!record->EditorReady() || !titleEdit || !textEdit) {
                seen.failures << u"the record editor has no settings form"_s;
                return ModalSeam::PressButton(record, IDCANCEL);
            }
            titleEdit->setFocus();
            const QStringList lines = title.split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i) QTest::keyClick(titleEdit, Qt::Key_Return);
                QTest::keyClicks(titleEdit, lines[i]);
            }
            textEdit->setFocus();
            QTest::keyClicks(textEdit, text);
            return ModalSeam::PressButton(record, IDOK);
        }
        return login(r);
    };
}

}  // namespace MediaWindow
