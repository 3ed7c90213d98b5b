#pragma once
// The nested template field: a reference to another content template, shown
// as that template's name in large letters on a hatched, read-only looking
// background. Its code is the template's id; it has no value. The names come
// from the window that embeds the editor ("GetContentTemplates"), and its
// menu item opens the template there ("EditContentTemplate").
#include "Vellamor/controls/TControl.h"
#include "bus/IdNameRecords.h"
#include <QFont>
#include <functional>
#include <memory>

class CJStatic;

// The nested template field's dialog: the template chosen from the owner's list.
class CPropertiesVellamor : public CControlProperties {
public:
    int templateId = 0;
    // Left out of the list (a template cannot hold itself).
    int excludedTemplateId = 0;
};

class CTVellamor : public CTControl {
    Q_OBJECT
public:
    static constexpr int kLabelId = 99;
    static constexpr unsigned kEditTemplateCommand = 30;

    void SetFonts(const QFont* normal, const QFont* bold) override;
    // Shows the referenced template's name, whatever the text.
    void SetCaption(QString text) override;
    void GetValue(QString& out) override { out.clear(); }
    int SetValue(const QString&) override { return 0; }
    int IsModified() override { return 0; }
    void SetModified(int) override {}
    void AddContextMenuItems(QMenu* menu) override;
    int OnContextMenuCommand(unsigned command, BusHandle owner) override;
    void SetBackColor(COLORREF colour) override;
    void SnapHeight(int& w, int& h) override;

    CJStatic* Label() const { return m_label; }
    const QString& ShownName() const { return m_shownName; }
    const IdNameList& Templates() const { return m_templates; }

protected:
    ControlType Kind() const override { return CT_VELLAMOR; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    CJStatic* m_label = nullptr;
    QFont m_large;
    const QFont* m_bold = nullptr;
    IdNameList m_templates;
    QString m_shownName;
    bool m_windows = false;
    COLORREF m_backColour = kBackColour;
};
