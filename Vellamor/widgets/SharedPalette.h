#pragma once
// Widgets whose painted pictures the style keeps across editors.
//
// The style keeps the pictures of scroll bars, combo boxes and the like in the
// program's pixmap cache under a key holding the palette's identity, and a
// widget's palette is a new one whenever a parent sets its own (the editor's
// grey): each editor's widgets made new pictures that outlived them, tens of
// kilobytes for every document opened and closed, until the cache was full.
// Painted with one palette for each set of colours, every editor finds the
// pictures the first one made.
#include <QPalette>

namespace SharedPalette {
// The one palette of palette's colours (at most a few sets are kept).
const QPalette& Of(const QPalette& palette);
}  // namespace SharedPalette

// Base (a widget class) painting with the shared palette of its colours;
// Option is the style option its initStyleOption fills.
template <class Base, class Option>
class SharedPaletteWidget : public Base {
public:
    using Base::Base;

protected:
    void initStyleOption(Option* option) const override
    {
        Base::initStyleOption(option);
        option->palette = SharedPalette::Of(option->palette);
    }
};
