// The two HTML kinds placed without a record on a real view through their
// real property dialogs: what the author enters reaches the field; Cancel
// makes none.
#include "tests/support/TestSupport.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/controls/THtmlCtrl.h"
#include "Vellamor/properties/PropertiesDialogs.h"
#include "tests/Vellamor/EditorFixture.h"
#include "xcontrols/ModalSeam.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <memory>

namespace {

// Adds controls to a view with no record, so that the real property dialog comes up, and compares
// what was typed there with the control that results. The fixture installs the two dialog
// factories and later puts back what SetFactory returned. Place answers the dialog through
// ModalSeam while AddControl runs, so the view must exist before it is called. PagesLoaded stands
// between placements, and the view is released before the factories change back.
class HtmlPropertyRoads : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        html = TPropertyDialogs::SetFactory<CPropertiesHTML>(
            [](QWidget* parent) { return std::make_unique<CPropertiesHTMLDialog>(parent); });
        page = TPropertyDialogs::SetFactory<CPropertiesHTMLCtrl>(
            [](QWidget* parent) { return std::make_unique<CPropertiesHTMLCtrlDialog>(parent); });
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        // Released here and not left to the member's destructor, which would run only after
        // EditorTest::TearDown.
        view.reset();
        TPropertyDialogs::SetFactory<CPropertiesHTML>(html);
        TPropertyDialogs::SetFactory<CPropertiesHTMLCtrl>(page);
        EditorTest::TearDown();
    }

    // Places a control of the kind, the dialog filled and answered with button.
    void Place(int type, const std::function<void(QDialog*)>& fill, int button)
    {
        // The responder holds fill and button by reference, so it must not outlive this call; that
        // is why it is cleared after AddControl.
        ModalSeam::SetResponder([&](ModalRequest& r) {
            // A message raised while the dialog is open comes through the same responder. It is
            // answered at once, because fill expects the property dialog.
            if (r.kind == u"message") return int(IDOK);
            fill(r.dialog);
            // PressButton gives -1 when the dialog refuses to close. Cancel is then pressed,
            // otherwise a refused OK would leave AddControl without an answer.
            const int pressed = ModalSeam::PressButton(r.dialog, button);
            return pressed != -1 ? pressed : ModalSeam::PressButton(r.dialog, IDCANCEL);
        });
        view->AddControl(type, nullptr);
        ModalSeam::SetResponder({});
    }

    std::unique_ptr<CContentView> view;
    TPropertyDialogs::Factory<CPropertiesHTML> html;
    TPropertyDialogs::Factory<CPropertiesHTMLCtrl> page;
};

// Waits (bounded, generously) until every page placed on the view has
// loaded: the next step never runs while a page is still loading, so no
// placement depends on how fast the machine loads a page.
bool PagesLoaded(const CContentView& view)
{
    QElapsedTimer clock;
    clock.start();
    for (CTControl* c : view.controls) {
        if (auto* field = dynamic_cast<CTHTML*>(c))
            if (!field->WaitLoaded()) return false;
        // The pages of this kind share one budget of 60000 ms counted from entry: after 45000 ms,
        // 15000 are left. Past the limit max gives 0 and not a negative wait.
        if (auto* page = dynamic_cast<CTHtmlCtrl*>(c))
            if (!TestSupport::WaitUntil([&] { return !page->Loading(); },
                                        int(std::max<qint64>(0, 60000 - clock.elapsed()))))
                return false;
    }
    QCoreApplication::processEvents();
    return true;
}

const QString kNone = QStringLiteral("<none>");

TEST_F(HtmlPropertyRoads, BothHtmlKindsTakeWhatTheirDialogsGive)
{
    view = MakeView(800, 600);
    ASSERT_EQ(Load(*view, Template({})), 1);
    auto fillHtml = [](QDialog* d) {
        ModalSeam::SetControlText(d, 5000, QStringLiteral("Body"));
        ModalSeam::SetControlText(d, 5001, QStringLiteral("body"));
        ModalSeam::SetControlText(d, 5019, QStringLiteral("/css/site.css"));
        ModalSeam::SetControlText(d, 5020, QStringLiteral("img_%d"));
        ModalSeam::SetControlText(d, 5002, QStringLiteral("article"));
    };
    // Cancel is tried with the same filled fields as OK, so the empty view is due to the button
    // and not to missing input.
    Place(CT_HTML, fillHtml, IDCANCEL);
    EXPECT_TRUE(view->controls.empty());
    Place(CT_HTML, fillHtml, IDOK);
    ASSERT_EQ(view->controls.size(), 1u);
    ASSERT_TRUE(PagesLoaded(*view));
    const CTControl* field = view->controls[0];
    EXPECT_EQ(field->code, u"body");
    EXPECT_EQ(field->description, u"Body");
    EXPECT_EQ(field->data, u"/css/site.css");
    EXPECT_EQ(field->extra.ChildText("filemask", kNone), u"img_%d");
    EXPECT_EQ(field->extra.ChildText("default-style", kNone), u"article");
    // The fill never touches this setting, so the value is the one a new field starts with.
    EXPECT_EQ(field->extra.ChildText("asXml", kNone), u"1") << "a new field writes XHTML";

    Place(
        CT_HTMLCTRL,
        [](QDialog* d) {
            ModalSeam::SetControlText(d, 5000, QStringLiteral("Map"));
            ModalSeam::SetControlText(d, 5001, QStringLiteral("body"));  // taken: refused, then cancelled
        },
        IDOK);
    EXPECT_EQ(view->controls.size(), 1u);
    ASSERT_TRUE(PagesLoaded(*view));
    // The same kind again with a code that is free. The refusal before it was therefore about the
    // code "body" and not about the kind.
    Place(
        CT_HTMLCTRL,
        [](QDialog* d) {
            ModalSeam::SetControlText(d, 5000, QStringLiteral("Map"));
            ModalSeam::SetControlText(d, 5001, QStringLiteral("map"));
            ModalSeam::SetControlText(d, 5018, QStringLiteral("<#map()#>"));
            ModalSeam::SetControlCheck(d, 5045, true);
        },
        IDOK);
    ASSERT_EQ(view->controls.size(), 2u);
    ASSERT_TRUE(PagesLoaded(*view));
    const CTControl* map = view->controls[1];
    EXPECT_EQ(map->code, u"map");
    EXPECT_EQ(map->data, u"<#map()#>");
    EXPECT_EQ(map->extra.ChildText("fullscreen", kNone), u"1");
}

}  // namespace
