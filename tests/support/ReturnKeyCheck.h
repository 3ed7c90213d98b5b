#pragma once
// What Return presses in a dialog template that holds two or more push
// buttons, after the focus has passed over each push button that is not the
// described default and then come to a field or a list: the described
// default alone (of the page around the field, else of the dialog), or the
// dialog's OK when it describes none — never a button the focus left. A
// template is built on the bare dialog base, a page (WS_CHILD) inside a bare
// dialog of its own, as a sheet holds its pages.
#include "tests/support/TemplateTextFit.h"
#include "xcontrols/WinStyles.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XDialogTemplate.h"
#include "xcontrols/XWin.h"
#include <QApplication>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

namespace ReturnKeyCheck {

inline bool IsPushButton(const XControlTemplate& c)
{
    const std::uint32_t type = c.style & BS_TYPEMASK;
    return c.className == u"Button" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

inline void Flatten(const QList<XControlTemplate>& controls, QList<XControlTemplate>& all)
{
    for (const XControlTemplate& c : controls) {
        all << c;
        Flatten(c.children, all);
    }
}

// How much a control is wanted to press Return in: a one-line field first,
// then a list, a tree, a drop-down; 0 for one that keeps Return (a
// multi-line field) or is no field.
inline int FieldRank(const XControlTemplate& c)
{
    if (c.className == u"Edit") return (c.style & ES_MULTILINE) ? 0 : 4;
    if (c.className == u"ListBox" || c.className == u"SysListView32") return 3;
    if (c.className == u"SysTreeView32") return 2;
    return c.className == u"ComboBox" ? 1 : 0;
}

inline bool Shown(const XControlTemplate& c) { return (c.style & WS_VISIBLE) && !(c.style & WS_DISABLED); }

// "<dialog>: <problem>" for each template whose Return presses another
// button than it should; checked counts the templates with two or more push
// buttons and a field or list to press Return in.
inline QStringList Problems(const std::vector<TemplateTextFit::NamedTemplate>& dialogs, int* checked = nullptr)
{
    QStringList problems;
    int count = 0;
    for (const TemplateTextFit::NamedTemplate& named : dialogs) {
        const XDialogTemplate description = named.description();
        const QString name = QString::fromLatin1(named.dialog);
        QList<XControlTemplate> all;
        Flatten(description.controls, all);
        QList<XControlTemplate> pushButtons;
        const XControlTemplate* field = nullptr;
        for (const XControlTemplate& c : all) {
            if (IsPushButton(c)) pushButtons << c;
            if (FieldRank(c) > (field ? FieldRank(*field) : 0) && Shown(c) && c.id != 0 && c.id != -1) field = &c;
        }
        if (pushButtons.size() < 2 || !field) continue;
        ++count;

        // What Return must press: the described default, else OK (a button
        // greyed or hidden presses nothing).
        std::optional<XControlTemplate> target;
        for (const XControlTemplate& c : pushButtons)
            if ((c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) target = c;
        const bool page = description.style & WS_CHILD;
        if (!target && !page)
            for (const XControlTemplate& c : all)
                if (c.id == IDOK) target = c;
        const QList<int> expected = !target ? QList<int>{IDOK} : Shown(*target) ? QList<int>{target->id} : QList<int>{};

        XDialogTemplate sheetDescription = XT::Dialog(QStringLiteral("SHEET"), QStringLiteral("sheet"),
                                                      description.rect.width() + 20, description.rect.height() + 20);
        auto window = std::make_unique<XDialog>(page ? sheetDescription : description);
        std::unique_ptr<XDialog> inner;
        QList<int> pressed;
        const auto record = [&pressed](int id, int code) {
            if (code == int(BN_CLICKED)) pressed << id;
        };
        QObject::connect(window.get(), &XDialog::command, record);
        if (page) {
            inner = std::make_unique<XDialog>(description, window.get());
            QObject::connect(inner.get(), &XDialog::command, record);
            inner->Create(window.get());
            inner->show();
        }
        XDialog* owner = page ? inner.get() : window.get();
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();

        QWidget* fieldWidget = owner->GetDlgItem(field->id);
        if (!fieldWidget) {
            problems << name + QStringLiteral(": no control %1").arg(field->id);
            continue;
        }
        for (const XControlTemplate& c : pushButtons) {
            if ((c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON || !Shown(c)) continue;
            if (QWidget* b = owner->GetDlgItem(c.id)) {
                b->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
                if (!static_cast<QPushButton*>(b)->isDefault())
                    problems << name + QStringLiteral(": button %1 focused is not the default").arg(c.id);
            }
        }
        fieldWidget->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (focus != fieldWidget && !fieldWidget->isAncestorOf(focus))) {
            problems << name + QStringLiteral(": control %1 takes no focus").arg(field->id);
            continue;
        }
        // The default shown is the one Return presses.
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->isDefault() && !(target && XWin::Id(b) == target->id))
                problems << name + QStringLiteral(": button %1 shown as the default").arg(XWin::Id(b));
        QTest::keyClick(focus, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (pressed != expected) {
            QStringList got, want;
            for (int id : pressed) got << QString::number(id);
            for (int id : expected) want << QString::number(id);
            problems << name + QStringLiteral(": Return in control %1 pressed [%2], not [%3]")
                                   .arg(field->id)
                                   .arg(got.join(u','), want.join(u','));
        }
        inner.reset();
    }
    if (checked) *checked = count;
    return problems;
}

}  // namespace ReturnKeyCheck
