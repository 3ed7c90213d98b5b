#pragma once
// The mnemonics of menus: the letter after a single '&' of an item's text
// (what follows a tab is the item's key and has none). A menu or a menu bar
// is reachable by keys when every item has one and no two share it.
#include <QAction>
#include <QMenu>
#include <QStringList>
#include <map>

namespace TestSupport {
// The mnemonic of a menu text, in capitals; a null character when it has none.
inline QChar MnemonicOf(const QString& text)
{
    const QString shown = text.section(u'\t', 0, 0);
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        if (shown[i] != u'&') continue;
        if (shown[i + 1] == u'&') {
            ++i;  // "&&" is an ampersand shown
            continue;
        }
        return shown[i + 1].toUpper();
    }
    return {};
}

// The faults of items (a menu's or a bar's) and of their submenus, one line
// each naming where: an item without a mnemonic, two items sharing one.
inline QStringList MnemonicFaults(const QList<QAction*>& items, const QString& where)
{
    QStringList faults;
    std::map<QChar, QString> taken;
    for (QAction* a : items) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QChar letter = MnemonicOf(a->text());
        if (!letter.isLetterOrNumber())
            faults << where + QStringLiteral(": no mnemonic in \"") + a->text() + u'"';
        else if (const auto [it, fresh] = taken.emplace(letter, a->text()); !fresh)
            faults << where + QStringLiteral(": '") + letter + QStringLiteral("' in \"") + it->second +
                          QStringLiteral("\" and \"") + a->text() + u'"';
        if (QMenu* sub = a->menu()) faults << MnemonicFaults(sub->actions(), where + QStringLiteral(" / ") + a->text());
    }
    return faults;
}
}  // namespace TestSupport
