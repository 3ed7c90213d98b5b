// Shows the sample dialog on the screen and saves a picture of it:
//   xcontrols-shot <picture.png>
// Run under a virtual X server (screenshot.sh does).
#include "tests/xcontrols/SampleDialog.h"
#include "tests/support/ShotReport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    SampleDialog dialog;
    dialog.move(40, 40);
    dialog.show();
    dialog.activateWindow();
    if (QWidget* name = dialog.GetDlgItem(1001)) name->setFocus();

    // Let the window reach the screen and paint.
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
