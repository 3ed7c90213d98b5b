#include "QUOR/Autostart.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Autostart {
namespace {
QString ConfigHome()
{
    // A relative XDG_CONFIG_HOME is invalid and is ignored.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

// One quoted argument of an Exec line. Inside the quotes ", `, $ and \ take a
// backslash; the line is a string value, whose own escaping doubles every
// backslash again; % stands for field codes and is doubled.
QString QuoteExecArgument(const QString& argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'\\')
            quoted += QStringLiteral("\\\\\\\\");  // four: one escaped for the quotes, doubled for the value
        else if (c == u'"' || c == u'`' || c == u'$')
            quoted += QStringLiteral("\\\\") + c;  // two: one escape for the quotes, doubled for the value
        else if (c == u'%')
            quoted += QStringLiteral("%%");
        else
            quoted += c;
    }
    return u'"' + quoted + u'"';
}
}  // namespace

QString EntryPath() { return ConfigHome() + QStringLiteral("/autostart/quor.desktop"); }

bool IsEnabled() { return QFileInfo::exists(EntryPath()); }

QString EntryText(const QString& program)
{
    if (program.isEmpty() || !QDir::isAbsolutePath(program)) return {};
    for (const QChar c : program)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return {};
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=QUOR\n"
               "Exec=%1\n"
               "Icon=quor\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(QuoteExecArgument(program));
}

bool Enable(const QString& program)
{
    const QString text = EntryText(program);
    if (text.isEmpty()) return false;
    const QString path = EntryPath();
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.toUtf8());
    return file.commit();
}

bool Disable()
{
    const QString path = EntryPath();
    // A dangling link counts as absent for IsEnabled but is still ours to remove.
    if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path)) return true;
    return QFile::remove(path);
}

void Toggle(const QString& program)
{
    // Failures change nothing; the check mark shows what is on disk.
    if (IsEnabled())
        Disable();
    else
        Enable(program);
}
}  // namespace Autostart
