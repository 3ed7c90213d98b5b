#pragma once
// The symbol dialog of the HTML field: a list of large characters from which
// the user picks one; the field inserts it at the selection.
#include "xcontrols/XDialog.h"
#include "xcontrols/XWnd.h"
#include <QStringList>

class QListWidget;

// The dialog's character list: single selection, icon mode, a large light
// antialiased font. A double click on a character is OK; a double click on
// empty space picks nothing and does nothing.
class BigLettersCtrl : public XWnd {
    Q_OBJECT
public:
    static constexpr int kLetterHeight = 32;
    QListWidget* List() const;

protected:
    void PreSubclassWindow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CSelectCharacter : public XDialog {
    Q_OBJECT
public:
    static constexpr int kListId = 5047;

    explicit CSelectCharacter(QWidget* owner = nullptr);
    static XDialogTemplate Description();
    // Every character offered, in list order.
    static QStringList Characters();

    // The character chosen with OK; empty when OK found no selection.
    QString GetSelectedText() const { return m_chosen; }
    BigLettersCtrl& Letters() { return m_letters; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;

private:
    QStringList m_characters;
    QString m_chosen;
    BigLettersCtrl m_letters;
};
