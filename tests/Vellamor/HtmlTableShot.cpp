// Shows the HTML field for a reviewer with a table its commands made (a
// 3 x 3 table from the table button, a column added, two cells joined, one
// split) and, beside it, the table dialog open on that table, its texts in
// English from the module's own language file.
//   vellamor-htmltable-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 30 s). Run under a virtual X server (screenshot.sh).
#include "tests/Vellamor/HtmlShotSupport.h"
#include "tests/Vellamor/ShotSupport.h"
#include "QUOR/HostBus.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/controls/TableProperties.h"
#include "Vellamor/html/EditWorld.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "xcontrols/ModalSeam.h"
#include <QApplication>

namespace {
// A handle of the n'th cell of the page.
int Cell(CTHTML* field, int n)
{
    return field->Browser()
        ->Run(QStringLiteral("(function () { var c = document.querySelectorAll('td')[%1], h = %2;"
                             " var i = h.indexOf(c); if (i < 0) { h.push(c); i = h.length - 1; } return i; })()")
                  .arg(n)
                  .arg(EditWorld::HandleTable()))
        .value_or(QVariant())
        .toInt();
}
}  // namespace

int main(int argc, char** argv)
{
    if (!Shot::ArgumentsGiven(argc, argv)) return 2;
    Shot::PrepareWebEngine();
    QApplication app(argc, argv);
    Shot::JoinHostBus();
    Shot::TextSystem system;
    if (!system.LoadLanguageFile(QStringLiteral(VELLAMOR_SOURCE_DIR "/Vellamor/Vellamor.lang"))) return 1;
    HostBus::BusRegister(u"System", &system);

    Shot::FieldView window(QStringLiteral("HTML field"), QRect(10, 10, 620, 540));

    const XmlElement record = Shot::HtmlRecord(
        QStringLiteral("Report"), QStringLiteral("<p>Sales by quarter, laid out with the table commands:</p>"
                                                 "<p>The end.</p>"));
    CTHTML* field = Shot::MakeHtmlField(window, record, QRect(10, 10, 600, 520));
    if (!field) return 1;
    if (!Shot::ShowLoaded(window, field, true)) return 1;

    // A 3 x 3 table from the table button, with a caption, at the end of the first paragraph.
    field->Browser()->Run(
        QStringLiteral("(function () { var p = document.querySelector('p'), r = document.createRange();"
                       " r.selectNodeContents(p); r.collapse(false);"
                       " getSelection().removeAllRanges(); getSelection().addRange(r); })()"));
    ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [](QDialog* d) {
        ModalSeam::SetControlText(d, CTableProperties::kRowsId, QStringLiteral("3"));
        ModalSeam::SetControlText(d, CTableProperties::kColumnsId, QStringLiteral("3"));
        ModalSeam::SetControlText(d, CTableProperties::kCaptionId, QStringLiteral("Sales 2026 <draft>"));
        ModalSeam::SetControlText(d, CTableProperties::kPaddingId, QStringLiteral("4"));
    }));
    field->OnCommand(CTHTML::kInsertTable, 0, nullptr);
    ModalSeam::SetResponder({});
    field->Browser()->Run(
        QStringLiteral("(function () { var t = ['Quarter', 'North', 'South', 'Q1', '120', '80', 'Q2', '135', '95'];"
                       " document.querySelectorAll('td').forEach(function (c, i) { c.textContent = t[i]; }); })()"));
    // A column right of "North"; its new cell below joined with "120"; a
    // row below "Q2"; "South" split, the cells under it widened.
    field->Tables().InsertColumn(Cell(field, 1), false);
    field->Browser()->Run(
        QStringLiteral("(function () { var c = document.querySelectorAll('tr')[0].cells[2];"
                       " c.textContent = 'West'; })()"));
    field->Tables().JoinCellLeft(Cell(field, 6));
    field->Tables().InsertRowBelow(Cell(field, 7));
    field->Tables().SplitCell(Cell(field, 3));
    Shot::Spin(500);

    // The table dialog, open on that table.
    XmlElement values;
    const int table = field->Browser()
                          ->Run(QStringLiteral("(function () { var h = %1; h.push(document.querySelector('table'));"
                                               " return h.length - 1; })()")
                                    .arg(EditWorld::HandleTable()))
                          .value_or(QVariant())
                          .toInt();
    if (!field->Tables().ReadTableProperties(table, values)) return 1;
    CTableProperties dialog;
    dialog.newTable = false;
    dialog.rows = values.Value(QStringLiteral("rows"));
    dialog.columns = values.Value(QStringLiteral("columns"));
    dialog.width = values.Value(QStringLiteral("width"));
    dialog.caption = values.Value(QStringLiteral("caption"));
    dialog.border = values.Value(QStringLiteral("border"));
    dialog.cellPadding = values.Value(QStringLiteral("cellpadding"));
    dialog.align = 0;
    dialog.Create();
    dialog.move(650, 60);
    dialog.show();
    field->Browser()->Run(QStringLiteral("getSelection().removeAllRanges(), 1"));
    Shot::Spin(1500);

    if (!Shot::MarkReady(argv[1])) return 1;
    Shot::RunUntilQuit(argv[2], 30000);
    HostBus::BusClearTables();
    return 0;
}
