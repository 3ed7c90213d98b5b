// Shows the editor's widgets on the screen for a reviewer: a toolbar with a
// drop-down list, a dual list, a hatched read-only label and a spell-checked
// edit with underlined words.
//   vellamor-widgets-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 20 s). Run under a virtual X server (screenshot.sh).
#include "tests/Vellamor/ShotSupport.h"
#include "QUOR/HostBus.h"
#include "Vellamor/widgets/JDualList.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/JListBox.h"
#include "Vellamor/widgets/JStatic.h"
#include "Vellamor/widgets/MyToolbar.h"
#include "tests/Vellamor/TestSpellcheck.h"
#include "tests/Vellamor/WidgetsFixture.h"
#include <QApplication>
#include <QComboBox>

int main(int argc, char** argv)
{
    if (!Shot::ArgumentsGiven(argc, argv)) return 2;
    QApplication app(argc, argv);
    Shot::JoinHostBus();
    TestSpellcheck checker;
    for (const char* w : {"The", "quick", "brown", "fox", "over", "the", "lazy", "dog", "Second", "line", "with", "a",
                          "word", "and", "known", "ones"})
        checker.known.insert(QString::fromLatin1(w));
    HostBus::BusRegister(u"Spellcheck", &checker);

    CommandLog window;
    window.setWindowTitle(QStringLiteral("Editor widgets"));
    window.setGeometry(30, 30, 660, 430);

    auto* bar = new CMyToolbar(&window);
    bar->buttonWidth = 21;
    bar->buttonHeight = 20;
    bar->spacing = 4;
    bar->vertical = 0;
    bar->setGeometry(10, 10, 640, 60);
    int id = 8193;
    for (const char* name : {"BOLD", "ITALIC", "UNDERLINE"})
        bar->AddButton(id++, QStringLiteral("IDB_VELLAMOR_DHTML_%1").arg(QLatin1String(name)), QStringLiteral("tip"),
                       false);
    bar->AddSeparator();
    for (const char* name : {"JUSTIFY_LEFT", "JUSTIFY_CENTER", "JUSTIFY_RIGHT", "JUSTIFY_FULL"})
        bar->AddButton(id++, QStringLiteral("IDB_VELLAMOR_DHTML_%1").arg(QLatin1String(name)), QStringLiteral("tip"),
                       true);
    QComboBox* format = bar->AddComboBox(QStringLiteral("Format"), 8449,
                                         {QString(), QStringLiteral("Paragraph"), QStringLiteral("Heading 1")});
    format->setCurrentIndex(1);
    bar->resize(640, bar->CalcHeight(640));
    bar->RecalcLayout();

    auto* dual = new JDualList(&window);
    dual->setGeometry(10, 80, 420, 170);
    dual->items = {{"News", "1"},    {"Sport", "2"},  {"Weather", "3"}, {"Culture", "4"},
                   {"Science", "5"}, {"Travel", "6"}, {"Business", "7"}};
    dual->SetSelectedValues({"3", "1", "6"});
    dual->LeftList()->item(1)->setSelected(true);
    dual->RightList()->SetDropLine(1);  // as during a drag onto "News"

    auto* label = new CJStatic;
    label->Create(QStringLiteral("Read-only"), WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, QRect(450, 80, 190, 40), &window,
                  99);
    label->readOnly = 1;
    label->SetBackColor(RGB(224, 224, 224));

    auto* edit = new CJEdit;
    edit->Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, QRect(10, 265, 640, 150), &window, 99);
    edit->SetWindowText(
        QStringLiteral("The quick brown fox jumpz over the lazzy dog.\n"
                       "Second line with a mispeled word and known ones."));

    window.show();
    window.activateWindow();
    Shot::Spin(800);
    if (!Shot::MarkReady(argv[1])) return 1;
    Shot::RunUntilQuit(argv[2], 20000);
    HostBus::BusClearTables();
    return 0;
}
