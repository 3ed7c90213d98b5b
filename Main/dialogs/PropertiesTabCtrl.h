#pragma once
// The tab strip of a tabbed property dialog: each page is a child dialog of
// the owning dialog laid over the strip's display area, one shown at a time.
// The owning dialog creates its pages (hidden), lists them in tab order and
// hands the list over once, in its OnInitDialog; it keeps owning the pages.
#include "xcontrols/XDialogTemplate.h"
#include "xcontrols/XTabCtrl.h"
#include <QPointer>
#include <QRect>
#include <QString>
#include <vector>

class QWidget;

struct TabPage {
    QString caption;         // already translated
    QPointer<QWidget> page;  // the owning dialog's page, created before it is listed
};
using TabPageList = std::vector<TabPage>;

class CPropertiesTabCtrl : public XTabCtrl {
    Q_OBJECT
public:
    // The tab control's id in every tabbed template.
    static constexpr int kControlId = 1016;
    // The template of a properties sheet under that name: a modal frame
    // ("properties") that the tab control fills.
    static XDialogTemplate SheetDescription(const QString& name);

    // Makes these the pages: a tab per page, tab 0 selected, every page moved
    // to the display area, and the page at `current` enabled and shown.
    void SetPages(TabPageList pages);

    int Current() const { return current; }
    const TabPageList& Pages() const { return pages; }
    // Where the pages lie, in the parent's coordinates: the display area
    // widened by 2 pixels on each side and moved 2 pixels down.
    QRect PageRect() const;

protected:
    // The strip's own selection change switches the visible page.
    bool OnReflect(int code) override;

private:
    void ShowPage(int index, bool show);

    int current = 0;
    TabPageList pages;
};
