// Shows the publish point dialog with a stored password, in the language
// given (its texts from Main.lang), and saves a picture of it:
//   publish-point-shot <picture.png> [ru|en]
// Run under a virtual X server (screenshot.sh does).
#include "Main/dialogs/PublishPointDialog.h"
#include "tests/support/ShotReport.h"
#include "tests/Main/dialogs/LangTexts.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>

namespace {
// What "System" does with a dialog's keys, done here without a bus.
void TranslateAll(QWidget* w, const QMap<QString, QString>& texts)
{
    for (QWidget* child : XWin::Children(w)) {
        if (XWin::ClassName(child) != u"Edit") XWin::SetText(child, texts.value(XWin::Text(child), XWin::Text(child)));
        if (auto* edit = qobject_cast<QLineEdit*>(child))
            edit->setPlaceholderText(texts.value(edit->placeholderText(), edit->placeholderText()));
        TranslateAll(child, texts);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <picture.png> [ru|en]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const QMap<QString, QString> texts = MainLangTexts(argc > 2 ? argv[2] : "ru");
    CPublishPointDialog dialog;
    dialog.name = QStringLiteral("www.example.org");
    dialog.host = QStringLiteral("ftp.example.org");
    dialog.port = QStringLiteral("21");
    dialog.method = QStringLiteral("ftp_active");
    dialog.user = QStringLiteral("publisher");
    dialog.password = QStringLiteral("stored");
    dialog.htmlRoot = QStringLiteral("/var/www/html");
    dialog.active = 1;
    dialog.move(40, 40);
    dialog.show();
    dialog.setWindowTitle(texts.value(dialog.windowTitle(), dialog.windowTitle()));
    TranslateAll(&dialog, texts);
    dialog.activateWindow();

    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 700) {
        app.processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    QPixmap shot;
    if (QScreen* screen = dialog.screen()) shot = screen->grabWindow(dialog.winId());
    if (shot.isNull() || shot.toImage().pixelColor(2, 2) == QColor(0, 0, 0)) shot = dialog.grab();
    if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    if (!ShotReport::WriteBeside(QString::fromLocal8Bit(argv[1]), &dialog)) {
        std::fprintf(stderr, "cannot write the report beside %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %dx%d\n", argv[1], shot.width(), shot.height());
    return 0;
}
