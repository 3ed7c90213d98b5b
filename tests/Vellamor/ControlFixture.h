#pragma once
// What the template control tests share: a view of their own that owns
// controls the way the editor view does, a control kind with no windows, and
// a property dialog that answers as scripted.
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/PropertyDialogs.h"
#include "Vellamor/controls/TControl.h"
#include <QFont>
#include <QWidget>
#include <memory>
#include <vector>

class FakeView : public QWidget, public CTControlHost {
public:
    FakeView();
    ~FakeView() override;
    // Constructs, numbers, places below the tab's controls (without a
    // record), gives fonts and creates the control as the view does; keeps
    // it when Create answered 1 (else deletes it) and returns it.
    CTControl* Add(CTControl* control, const XmlElement* record);

    std::vector<CTControl*> controls;
    int currentTab = 0;
    QFont normal;
    QFont bold;
};

// A kind without windows: every kind but the text field reads "x" like it.
class CTTestKind : public CTControl {
public:
    int EditProperties() override { return 0; }
    void SetFonts(const QFont*, const QFont*) override {}
    void SetCaption(QString text) override { caption = text; }
    void GetValue(QString& out) override { out = value; }
    int SetValue(const QString& v) override
    {
        value = v;
        ++setValueCalls;
        return 1;
    }
    void SnapHeight(int&, int&) override {}
    int HeightForLines(int n) override { return 10 * n; }
    int LinesForHeight(int h) override { return h / 10; }
    void SetBackColor(COLORREF) override {}

    QString caption;
    QString value;
    int setValueCalls = 0;

protected:
    ControlType Kind() const override { return CT_STATIC; }
    bool RunCreateDialog() override { return false; }
    void OnCreateWindow() override {}
};

// The text field's dialog as a test scripts it: it records what it was given
// and answers with `answer` after copying `reply` into itself.
class FakeEditDialog : public CPropertiesCEdit {
public:
    struct Script {
        int answer = 1;  // IDOK
        struct Reply {
            QString code, description, defaultText, acl;
            int password = 0, lineChoice = 0, lineCountChanged = 0;
        } reply;
        int runs = 0;
        BusHandle ownerSeen = 0;
        int indexSeen = -1;
        int lineChoiceSeen = -1;
    };
    explicit FakeEditDialog(Script* s) : m_script(s) {}
    int DoModal() override;

private:
    Script* m_script;
};

// Installs the fake dialog for the text field while it lives.
class ScopedEditDialog {
public:
    ScopedEditDialog();
    ~ScopedEditDialog();
    FakeEditDialog::Script script;

private:
    TPropertyDialogs::Factory<CPropertiesCEdit> m_previous;
};

// A record of a control from name/text pairs.
XmlElement Record(std::initializer_list<std::pair<const char*, QString>> fields);
