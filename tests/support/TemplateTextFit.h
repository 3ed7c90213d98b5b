#pragma once
// Whether every text of a dialog template, in a language, fits its control as
// the dialog is built: a label's words each fit its width and its wrapped
// lines its height (a label that does not wrap: its one line its width); a
// button's, check box's or radio button's text beside its mark, and a group
// box's title, its width. A text that does not fit is cut where the user reads
// it ("По горизонтали:" shown as "По").
#include "xcontrols/WinStyles.h"
#include "xcontrols/XDialogTemplate.h"
#include "xcontrols/XWin.h"
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QWidget>
#include <QXmlStreamReader>
#include <functional>
#include <vector>

namespace TemplateTextFit {

// The texts of a language file's section: <languages><language><context><key>text</key>….
inline QMap<QString, QString> LangTexts(const QString& path, const QString& language, const QString& context)
{
    QMap<QString, QString> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return texts;
    QXmlStreamReader xml(&file);
    QStringList where;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            where << xml.name().toString();
            if (where.size() == 4 && where[1] == language && where[2] == context)
                texts[where[3]] = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (xml.isEndElement()) where.removeLast();
        } else if (xml.isEndElement()) {
            where.removeLast();
        }
    }
    return texts;
}

// The text as a control shows it: "&x" marks a mnemonic, "&&" is an ampersand.
inline QString Shown(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// A text measured here is laid out again at other font resolutions and
// scales, where hinting makes it up to a few per cent wider: it must fit with
// that much to spare.
inline int Room(int width) { return width * 100 / 108; }

// Words wider than width, or lines wrapped at width taller than height: the
// reason, else empty.
inline QString WrapProblem(const QFontMetrics& fm, const QString& text, int fullWidth, int height)
{
    const int width = Room(fullWidth);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString& word : text.split(space, Qt::SkipEmptyParts))
        if (fm.horizontalAdvance(word) > width)
            return QStringLiteral("the word \"%1\" needs %2 of %3 pixels")
                .arg(word)
                .arg(fm.horizontalAdvance(word))
                .arg(width);
    // Lines as wrapped at width; the last one needs the font's height, each
    // before it a line spacing (the dialog units give a line exactly the height).
    const int wrapped = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height();
    const int lines = std::max(1, int(double(wrapped) / fm.lineSpacing() + 0.5));
    const int needed = (lines - 1) * fm.lineSpacing() + fm.height();
    if (needed > height) return QStringLiteral("its %1 lines need %2 of %3 pixels").arg(lines).arg(needed).arg(height);
    return {};
}

inline QString LineProblem(const QFontMetrics& fm, const QString& text, int fullWidth)
{
    const int width = Room(fullWidth);
    int widest = 0;
    for (const QString& line : text.split(u'\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest > width ? QStringLiteral("it needs %1 of %2 pixels").arg(widest).arg(width) : QString();
}

// The texts of the template that do not fit, each as "<id> <key>: \"<text>\" <reason>".
// translate gives a key's text in the language (empty: the text is no key of it).
inline QStringList Problems(const XDialogTemplate& description, const std::function<QString(const QString&)>& translate)
{
    QWidget dialog;
    XTemplate::Build(&dialog, description);
    QStringList problems;
    const QStyle* style = QApplication::style();
    const int mark =
        style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        const QString className = XWin::ClassName(w);
        if (className != u"Static" && className != u"Button") continue;
        const QString key = XWin::Text(w);
        const QString translated = key.isEmpty() ? QString() : translate(key);
        if (translated.isEmpty()) continue;
        const std::uint32_t s = XWin::Style(w);
        const QFontMetrics fm(w->font());
        const QString text = (className == u"Static" && (s & SS_NOPREFIX)) ? translated : Shown(translated);
        const int width = w->width();
        QString problem;
        if (className == u"Static") {
            const std::uint32_t type = s & SS_TYPEMASK;
            if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP &&
                type != SS_SIMPLE)
                continue;
            auto* label = qobject_cast<QLabel*>(w);
            problem =
                label && label->wordWrap() ? WrapProblem(fm, text, width, w->height()) : LineProblem(fm, text, width);
        } else {
            if (s & (BS_BITMAP | BS_ICON)) continue;
            const std::uint32_t type = s & BS_TYPEMASK;
            int room = width - 6;  // a push button's frame
            if (type == BS_GROUPBOX)
                room = width - 2 * fm.averageCharWidth() - 4;
            else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
                     type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON)
                room = width - mark;
            problem = (s & BS_MULTILINE) ? WrapProblem(fm, text, room, w->height()) : LineProblem(fm, text, room);
        }
        if (!problem.isEmpty())
            problems << QStringLiteral("%1 %2: \"%3\" %4").arg(XWin::Id(w)).arg(key, translated, problem);
    }
    return problems;
}

// A module's dialogs by name.
struct NamedTemplate {
    const char* dialog;
    std::function<XDialogTemplate()> description;
};

// Every dialog in Russian and in English (texts gives a language's texts):
// "<language> <dialog>: <problem>" for each text that does not fit.
inline QStringList ProblemsInBothLanguages(const std::vector<NamedTemplate>& dialogs,
                                           const std::function<QMap<QString, QString>(const QString&)>& texts)
{
    QStringList all;
    for (const QString& language : {QStringLiteral("ru"), QStringLiteral("en")}) {
        const QMap<QString, QString> t = texts(language);
        if (t.isEmpty()) all << language + QStringLiteral(": no texts");
        for (const NamedTemplate& d : dialogs)
            for (const QString& problem : Problems(d.description(), [&](const QString& key) { return t.value(key); }))
                all << QStringLiteral("%1 %2: %3").arg(language, QString::fromLatin1(d.dialog), problem);
    }
    return all;
}

}  // namespace TemplateTextFit
