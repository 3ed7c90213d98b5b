#pragma once
// The HTML field's media blocks (toolbar 8288; the context menu passes the
// element under the pointer): the field finds or makes the element, the
// owner window edits the settings and describes the kind, and the server
// renders an inline kind's content.

class HtmlFieldPage;

class HtmlFieldMedia {
public:
    explicit HtmlFieldMedia(HtmlFieldPage& field) : m_field(field) {}

    // Edits the block at or above the element, or without one the DIV
    // holding the selection (it becomes a block), else inserts a new block
    // at the selection.
    void EditMediaBlock(int element = 0);
    // Removes the block at or above the element (the selection's without
    // one) with its content.
    void DeleteMediaBlock(int element = 0);

private:
    HtmlFieldPage& m_field;
};
