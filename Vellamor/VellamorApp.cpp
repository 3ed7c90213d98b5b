/*
 * Answers the bus commands of the editor module. A command on the module's own handle goes
 * straight to ModuleCommand. Any other is offered first to the catcher registered under the
 * handle, then to the table of view commands, and to ModuleCommand when no row has its name. Each
 * row points to a small function that unpacks the DataStruct, calls the view and returns the
 * command's result, so a new view command needs such a function and a row.
 */
#include "Vellamor/VellamorApp.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/view/ContentView.h"
#include "Vellamor/view/Title.h"
#include "bus/WindowFactoryModule.h"
#include "bus/BusReply.h"
#include <QPixmap>

namespace {
// What a view command does with the view; the reply is written by the row.
using ViewCommandFn = int (*)(CContentView& view, const DataStruct& d, void* out);

int LoadContentTemplate(CContentView& view, const DataStruct& d, void*)
{
    view.OnLoadContentTemplate(d);
    return 1;
}

int GetTotalHeight(CContentView& view, const DataStruct& d, void* out)
{
    return Bus::ReplyValue(d, out, view.GetTotalHeight());
}

int GetValues(CContentView& view, const DataStruct& d, void* out)
{
    return Bus::ReplyValue(d, out, view.GetValues(static_cast<XmlElement*>(d.payload), 1));
}

int Save(CContentView& view, const DataStruct& d, void* out)
{
    // The reply is read from saveResult, so Save has to run first; the other way round the sender
    // would get the value from before this save.
    view.Save();
    return Bus::ReplyValue(d, out, view.saveResult);
}

int Close(CContentView& view, const DataStruct&, void*)
{
    view.Exit(0);
    return 1;
}

int AttachFile(CContentView& view, const DataStruct& d, void* out)
{
    // Without a payload the view is not asked at all and the reply is 0.
    return Bus::ReplyValue(d, out, d.payload ? view.AttachFile(Bus::PayloadText(d)) : 0);
}

int SetValues(CContentView& view, const DataStruct& d, void*)
{
    return view.SetValues(static_cast<const XmlElement*>(d.payload));
}

int SetEditMode(CContentView& view, const DataStruct& d, void*)
{
    view.SetEditMode(d.value);
    return 1;
}

int SetLanguage(CContentView& view, const DataStruct& d, void*)
{
    view.SetLanguage(d.value);
    return 1;
}

int SetHost(CContentView& view, const DataStruct& d, void*)
{
    view.host = Bus::PayloadText(d);
    return 1;
}

int SetDocumentId(CContentView& view, const DataStruct& d, void*)
{
    view.documentKey = d.key;
    return 1;
}

int SetBitmap(CContentView& view, const DataStruct& d, void*)
{
    // Without a picture, or for a view that has no caption, nothing is drawn anew, yet the command
    // still counts as handled.
    if (d.payload && view.caption) view.caption->SetBitmap(*static_cast<const QPixmap*>(d.payload));
    return 1;
}

int SetTitle(CContentView& view, const DataStruct& d, void*)
{
    if (d.payload && view.caption) view.caption->SetTitle(Bus::PayloadText(d));
    return 1;
}

struct ViewCommand {
    const char16_t* name;
    ViewCommandFn run;
};
// In the order they are compared.
// clang-format off
const ViewCommand kViewCommands[] = {
    {u"LoadContentTemplate", &LoadContentTemplate},
    {u"GetTotalHeight",      &GetTotalHeight},
    {u"GetValues",           &GetValues},
    {u"Save",                &Save},
    {u"Close",               &Close},
    {u"AttachFile",          &AttachFile},
    {u"SetValues",           &SetValues},
    {u"SetEditMode",         &SetEditMode},
    {u"SetLanguage",         &SetLanguage},
    {u"SetHost",             &SetHost},
    {u"SetDocumentId",       &SetDocumentId},
    {u"SetBitmap",           &SetBitmap},
    {u"SetTitle",            &SetTitle},
};
// clang-format on

// Any address inside this module stands for it.
const char kModuleMark = 0;
}  // namespace

QWidget* CVellamorApp::CreateFrame(QWidget* parent) { return new CContentFrame(parent); }

QWidget* CVellamorApp::CreateView(QWidget* parent)
{
    auto* view = new CContentView(parent);
    view->OnInitialUpdate();
    return view;
}

int CVellamorApp::RunViewCommand(CContentView& view, const DataStruct& d, void* out)
{
    for (const ViewCommand& row : kViewCommands)
        if (d.Is(row.name)) return row.run(view, d, out);
    return kNotAViewCommand;
}

int CVellamorApp::OnBusCommand(BusHandle handle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    // The fields as they came, used once the receiver has had its turn; payload is a pointer, so
    // what it points to is still the sender's.
    const DataStruct d = *in;
    if (handle == moduleHandle) return ModuleCommand(d, out);

    const CatcherRegistry::Hold entry = registry.Acquire(handle);
    // Any non-zero result of the receiver ends the command and is passed on as 1; a 0 lets the
    // view commands try.
    if (CCatcher* receiver = entry.Catcher(); receiver && receiver->OnBusCommand(handle, in, out)) return 1;
    CContentView* view = qobject_cast<CContentView*>(entry.Window());
    // The handle may be the view's or its frame's. A window of neither kind, or a frame without a
    // view, ends with 0 here and does not reach ModuleCommand.
    if (!view) {
        auto* frame = qobject_cast<CContentFrame*>(entry.Window());
        if (!frame || !frame->view) return 0;
        view = frame->view;
    }
    const int result = RunViewCommand(*view, d, out);
    // A row's 0 is a final answer; only -1 sends the command on, so no row may return -1 as its
    // own result.
    return result != kNotAViewCommand ? result : ModuleCommand(d, out);
}

int CVellamorApp::ModuleCommand(const DataStruct& in, void* out)
{
    if (in.Is(u"GetRuntimeClassView") || in.Is(u"GetRuntimeClass")) {
        const bool frame = in.Is(u"GetRuntimeClass");
        return Bus::ReplyWindowFactory(out, frame ? &CVellamorApp::CreateFrame : &CVellamorApp::CreateView,
                                       const_cast<char*>(&kModuleMark), frame ? u"IDR_VELLAMOR_MAINWINDOW" : nullptr);
    }
    if (in.Is(u"GetHObjectByCWnd")) return Bus::ReplyWindowHandle(in, out);
    // This module carries no toolbar pictures of its own to load.
    if (in.Is(u"LoadToolbar")) return 1;
    // "Exit" at shut-down changes nothing: editors go with their windows.
    return 0;
}
