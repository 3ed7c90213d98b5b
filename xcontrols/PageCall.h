#pragma once
// A page's call to the program (through the page bridge) runs while one of
// these lives; they nest. A page can call in a loop: a box or dialog raised
// during a page's call that repeats one raised during a page's call (same
// kind, caption and texts), showing now or closed less than kPageRepeatMs
// before, is not shown again: it answers as if closed without a choice (OK
// for a plain box, else No or Cancel) and keeps the repeat window open.
// GUI thread only. Kept by the modal seam (ModalSeam.cpp), which every box
// and dialog passes.

namespace ModalSeam {
inline constexpr int kPageRepeatMs = 2000;
class PageCall {
public:
    PageCall();
    ~PageCall();
    PageCall(const PageCall&) = delete;
    PageCall& operator=(const PageCall&) = delete;
};
}  // namespace ModalSeam
