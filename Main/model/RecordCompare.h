#pragma once
// What another session changed in a record while a holder waited for its
// user, field by field: the part of a save's check that needs no widgets.
// An editor compares the server's copy with what it last knew of every field;
// a properties sheet puts what its user changed over the server's copy as it
// is at OK and stops only where both changed the same field. The box that
// shows the differences and offers the way forward is Main/dialogs/ConflictBox.
#include "xml/XmlElement.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Main {

// A field's value as one text to compare and to show: each element of that
// name in the record as it is written out, its text or the elements inside
// it; empty when the record has no such field.
QString FieldValue(const XmlElement& record, const QString& field);

// One field whose server copy is no longer what the holder knew.
struct FieldDifference {
    QString field;                 // its name in the record (a form's code)
    QString label;                 // what the form calls it; empty: the box names it by field
    QString server;                // what the server's copy holds now
    std::optional<QString> typed;  // what the user typed into it; none: left as it was
    bool hidden = false;           // a password: the box says it differs and shows neither value
};
using FieldDifferences = QList<FieldDifference>;

// The fields named (every field of known and of now, in that order, when
// names is empty) whose value in now is not the one in known. A field one
// of them lacks counts as empty.
FieldDifferences DifferingFields(const XmlElement& known, const XmlElement& now, const QStringList& names = {});

// Each difference takes its typed value from the field of that name in
// typed (a record of what the user entered), where typed has one.
void NoteTyped(FieldDifferences& differences, const XmlElement& typed);

// A properties sheet at OK: changed holds the fields its user changed
// (ChangedFields of what it showed and what it would write now, under the
// record's field names), read the record as the sheet read it, now as the
// server holds it at OK.
struct ChangesOverCopy {
    // now with the user's changes put over it, every other field as the
    // server holds it: what OK writes where the server takes whole records
    // (changed alone is what it writes where a part will do).
    XmlElement record;
    // The fields the user changed that another session changed meanwhile to
    // another value: server theirs, typed the user's. Empty: OK may write.
    FieldDifferences conflicts;
};
ChangesOverCopy PutChangesOverCopy(const XmlElement& read, const XmlElement& now, const XmlElement& changed);

// A value in one line for a box that names it: line breaks and runs of white
// space as one blank, cut to at most max characters with an ellipsis at the
// cut (never inside a character made of two UTF-16 units).
QString ShortValue(const QString& value, int max = 60);

}  // namespace Main
