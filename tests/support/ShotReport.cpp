#include "tests/support/ShotReport.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

namespace ShotReport {
namespace {

// Long texts and long lists are cut: the report names what is on screen,
// it does not copy documents.
constexpr int kMaxTextChars = 200;
constexpr int kMaxItems = 100;

QString OneLine(QString text)
{
    text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return text.left(kMaxTextChars);
}

QStringList TextsOf(QWidget* w)
{
    QStringList texts;
    if (auto* label = qobject_cast<QLabel*>(w))
        texts << label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        texts << button->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // What a password field holds is never written down.
        if (edit->echoMode() == QLineEdit::Normal) texts << edit->text();
        texts << edit->placeholderText();
    } else if (auto* combo = qobject_cast<QComboBox*>(w))
        texts << combo->currentText();
    else if (auto* box = qobject_cast<QGroupBox*>(w))
        texts << box->title();
    else if (auto* tabs = qobject_cast<QTabBar*>(w))
        for (int i = 0; i < tabs->count() && i < kMaxItems; ++i) texts << tabs->tabText(i);
    else if (auto* list = qobject_cast<QListWidget*>(w))
        for (int i = 0; i < list->count() && i < kMaxItems; ++i) texts << list->item(i)->text();
    else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        for (int i = 0; i < tree->topLevelItemCount() && i < kMaxItems; ++i)
            for (int c = 0; c < tree->columnCount(); ++c) texts << tree->topLevelItem(i)->text(c);
        if (QTreeWidgetItem* header = tree->headerItem())
            for (int c = 0; c < tree->columnCount(); ++c) texts << header->text(c);
    } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
        for (int r = 0; r < table->rowCount() && r < kMaxItems; ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (QTableWidgetItem* item = table->item(r, c)) texts << item->text();
        for (int c = 0; c < table->columnCount(); ++c)
            if (QTableWidgetItem* item = table->horizontalHeaderItem(c)) texts << item->text();
    } else if (auto* text = qobject_cast<QTextEdit*>(w))
        texts << text->toPlainText();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        texts << plain->toPlainText();
    if (auto* menu = qobject_cast<QMenu*>(w))
        for (QAction* a : menu->actions())
            if (a->isVisible()) texts << a->text();
    return texts;
}

void DescribeTexts(QWidget* w, bool visibleOnly, QString& out)
{
    if (visibleOnly ? !w->isVisible() : w->isHidden()) return;
    for (const QString& text : TextsOf(w))
        if (!text.trimmed().isEmpty())
            out +=
                QStringLiteral("text\t%1\t%2\n").arg(QString::fromLatin1(w->metaObject()->className()), OneLine(text));
    for (QObject* child : w->children())
        if (child->isWidgetType()) DescribeTexts(static_cast<QWidget*>(child), visibleOnly, out);
}

QString WindowLine(QWidget* w)
{
    // The client area on the screen: what a picture of the screen shows of it.
    const QRect g = w->geometry();
    return QStringLiteral("window\t%1\t%2\t%3\t%4\t%5\t%6\n")
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height())
        .arg(QString::fromLatin1(w->metaObject()->className()), OneLine(w->windowTitle()));
}

}  // namespace

QString Describe()
{
    QString out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        out += WindowLine(w);
        DescribeTexts(w, true, out);
    }
    return out;
}

QString DescribeWindow(QWidget* window)
{
    QString out = WindowLine(window);
    DescribeTexts(window, false, out);
    return out;
}

namespace {
bool WriteText(const QString& path, const QString& report)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = report.toUtf8();
    return file.write(bytes) == bytes.size();
}
}  // namespace

bool Write(const QString& path, QWidget* window)
{
    return WriteText(path, window ? DescribeWindow(window) : Describe());
}

bool WriteBeside(const QString& picture, QWidget* window)
{
    return Write(picture + QStringLiteral(".widgets"), window);
}

bool WriteBeside(const QString& picture, const QString& report)
{
    return WriteText(picture + QStringLiteral(".widgets"), report);
}

}  // namespace ShotReport
