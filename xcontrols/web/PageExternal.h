#pragma once
// What a hosted page reaches as window.external (and the global "quor"): a
// list of named methods, numbered from 1, and named text properties with ids.
// A browser host implements it; the page bridge (BridgePage) turns the page's
// uses of window.external into these calls. Every value arrives as text: the
// page side converts numbers, booleans and objects with String(), and null or
// undefined become "".
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class PageExternal {
public:
    virtual ~PageExternal() = default;

    // The methods a page may call, in number order (the first is number 1).
    virtual QStringList MethodNames() const { return {}; }
    // The method's number for an exact, case-sensitive name; 0 when it is none.
    virtual int FindMethod(const QString& name) const;
    // One id per name; -1 for a name that is no property.
    virtual QList<int> GetPropertyIds(const QStringList& names);
    // The page calls method number id. nullopt answers nothing (undefined).
    virtual std::optional<QString> CallMethod(int id, const QStringList& args);
    // The page reads property id. nullopt answers nothing (undefined).
    virtual std::optional<QString> GetProperty(int id);
    // The page writes property id; the values in the page's order.
    virtual void PutProperty(int id, const QStringList& values);
};
