// Shows the HTML field for a reviewer after its toolbar made a word bold,
// two paragraphs a bulleted list and a phrase red (the colour dialog answered
// by the modal seam).
//   vellamor-htmltoolbar-shot <ready file> <quit file>
// Touches the ready file once the page is painted and ends when the quit
// file appears (or after 30 s). Run under a virtual X server (screenshot.sh).
#include "tests/Vellamor/HtmlShotSupport.h"
#include "tests/Vellamor/ShotSupport.h"
#include "QUOR/HostBus.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XColorDialog.h"
#include <QApplication>

namespace {
// Selects from the start of the text holding first to the end of the text holding last.
QString Select(const QString& first, const QString& last)
{
    return QStringLiteral(
               "(function () {"
               "  function find(t) { var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;"
               "    while ((n = w.nextNode()) && n.data.indexOf(t) < 0) {} return n; }"
               "  var a = find('%1'), b = find('%2'); if (!a || !b) return false;"
               "  var r = document.createRange();"
               "  r.setStart(a, a.data.indexOf('%1')); r.setEnd(b, b.data.indexOf('%2') + '%2'.length);"
               "  var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true;"
               "})()")
        .arg(first, last);
}
}  // namespace

int main(int argc, char** argv)
{
    if (!Shot::ArgumentsGiven(argc, argv)) return 2;
    Shot::PrepareWebEngine();
    QApplication app(argc, argv);
    Shot::JoinHostBus();

    Shot::FieldView window(QStringLiteral("HTML field"), QRect(10, 10, 700, 470));

    const XmlElement record = Shot::HtmlRecord(
        QStringLiteral("Article"),
        QStringLiteral("<p>The toolbar made these words bold, the next two lines a list and a phrase red.</p>"
                       "<p>First item</p><p>Second item</p><p>And here the text turns red for a while.</p>"));
    CTHTML* field = Shot::MakeHtmlField(window, record, QRect(10, 10, 680, 450));
    if (!field) return 1;
    if (!Shot::ShowLoaded(window, field, true)) return 1;

    field->Browser()->Run(Select(QStringLiteral("these words"), QStringLiteral("these words")));
    field->OnCommand(8193, 0, nullptr);
    field->Browser()->Run(Select(QStringLiteral("First item"), QStringLiteral("Second item")));
    field->OnCommand(8273, 0, nullptr);
    ModalSeam::SetResponder([](ModalRequest& r) {
        if (auto* d = qobject_cast<XColorDialog*>(r.dialog)) d->setCurrentColor(QColor(255, 0, 0));
        return IDOK;
    });
    field->Browser()->Run(Select(QStringLiteral("text turns red"), QStringLiteral("text turns red")));
    field->OnCommand(CTHTML::kForeColor, 0, nullptr);
    ModalSeam::SetResponder({});
    field->Browser()->Run(QStringLiteral("getSelection().removeAllRanges(), 1"));
    Shot::Spin(1500);

    if (!Shot::MarkReady(argv[1])) return 1;
    Shot::RunUntilQuit(argv[2], 30000);
    HostBus::BusClearTables();
    return 0;
}
