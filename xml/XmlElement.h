#pragma once
// The system's own small XML tree: name, text, attributes and children, a
// one-pass parser and a writer. Its reading and writing rules are part of the
// system's formats (server replies, stored settings, language files), so they
// are kept exactly, quirks included.
#include <QAnyStringView>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>  // kept for the files that take it from here
#include <utility>
#include <vector>

class XmlElement;
class XmlArena;
namespace XmlDetail {
class Builder;
}

// Ordered children. Each child lives at a stable address, so a reference
// returned by Child() stays valid while more children are appended.
//
// A parse stores all its elements together in one arena (XmlArena), which
// every list pointing into it from outside keeps alive; elements appended
// later live on the heap, one object each, owned by their list. A list may
// hold both kinds: each item says which it is (the low bit of its address).
class XmlChildren {
public:
    XmlChildren() = default;
    ~XmlChildren()
    {
        if (m_cap || m_holdsRef || m_anyOwned) release();
    }
    XmlChildren(const XmlChildren& o);
    XmlChildren& operator=(const XmlChildren& o);
    XmlChildren(XmlChildren&& o) noexcept;
    XmlChildren& operator=(XmlChildren&& o) noexcept;

    int size() const { return int(m_size); }
    bool empty() const { return m_size == 0; }
    XmlElement& operator[](int i) { return *at(m_items[i]); }
    const XmlElement& operator[](int i) const { return *at(m_items[i]); }

    template <class T>
    struct Iter {
        const std::uintptr_t* it;
        T& operator*() const { return *at(*it); }
        T* operator->() const { return at(*it); }
        Iter& operator++()
        {
            ++it;
            return *this;
        }
        bool operator==(const Iter& o) const { return it == o.it; }
        bool operator!=(const Iter& o) const { return it != o.it; }
    };
    using iterator = Iter<XmlElement>;
    using const_iterator = Iter<const XmlElement>;
    iterator begin() { return {m_items}; }
    iterator end() { return {m_items + m_size}; }
    const_iterator begin() const { return {m_items}; }
    const_iterator end() const { return {m_items + m_size}; }

    XmlElement& append(XmlElement e);
    void removeAt(int i);
    // Removes, in order, every child for which pred(child) is true.
    template <class Pred>
    void removeIf(Pred pred)
    {
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < m_size; ++i) {
            if (pred(std::as_const(*at(m_items[i]))))
                drop(m_items[i]);
            else
                m_items[kept++] = m_items[i];
        }
        m_size = kept;
    }
    void clear();
    void reserve(size_t n);
    void shrink() {}

private:
    friend class XmlArena;
    friend class XmlElement;
    friend class XmlDetail::Builder;
    // The list of an element stored in an arena, made in one go.
    struct Resident {};
    explicit XmlChildren(Resident) : m_resident(true) {}
    static XmlElement* at(std::uintptr_t item) { return reinterpret_cast<XmlElement*>(item & ~std::uintptr_t(1)); }
    void release() noexcept;
    void forget() noexcept;
    void take(XmlChildren& o) noexcept;
    static void moveItems(XmlChildren& to, XmlChildren& from) noexcept;
    static void drop(std::uintptr_t item) noexcept;

    std::uintptr_t* m_items = nullptr;  // low bit set: a heap element this list owns
    std::uint32_t m_size = 0;
    // The capacity and the flags share one word: every element has a list,
    // and a large reply has millions of elements.
    std::uint32_t m_cap : 29 = 0;  // capacity of an array this list owns; 0: none, or the arena's
    bool m_resident : 1 = false;   // this list is part of an element stored in an arena
    bool m_holdsRef : 1 = false;   // this list keeps m_arena alive
    bool m_anyOwned : 1 = false;   // some item is (or was) a heap element of this list
    XmlArena* m_arena = nullptr;   // where the items without the low bit live
};

class XmlElement {
public:
    using Attribute = std::pair<QString, QString>;

    XmlElement();                              // named "root"
    explicit XmlElement(const QString& text);  // empty name, then Parse(text)
    XmlElement(const XmlElement&) = default;
    // Copies first, so an element can be assigned one of its own ancestors.
    XmlElement& operator=(const XmlElement& o);
    XmlElement(XmlElement&&) noexcept = default;
    XmlElement& operator=(XmlElement&&) noexcept = default;

    QString name;
    QString text;
    std::vector<Attribute> attributes;
    XmlChildren children;

    // Reading. Child, ChildAt and Value append what they don't find.
    XmlElement& Child(const QString& name);
    XmlElement& ChildAt(int index);
    QString& Value(const QString& name);
    QString GetChildAt(int index, QString& outName) const;
    QString ChildText(int index) const;
    // The text of the first child with that name, exactly as stored (never
    // trimmed, nothing appended); `missing` when there is no such child.
    QString ChildText(QAnyStringView childName, const QString& missing = QString()) const;
    int HasChild(const QString& name) const;
    QString GetAttribute(const QString& name) const;
    // Non-appending lookup: the first child with that name, or null.
    const XmlElement* Find(const QString& name) const;
    int ChildCount() const { return children.size(); }

    // Writing.
    void SetName(const QString& name);
    void SetAttribute(const QString& name, const QString& value);
    int Add(const QString& name, const QString& text);
    int AddInt(const QString& name, int value);
    void Set(const QString& name, const QString& text);
    void SetInt(const QString& name, int value);
    int AddChild(const XmlElement& element);
    int AddNamedChild(const QString& name, const XmlElement& element);
    void RemoveChildAt(int index);
    void RemoveChildren(const QString& name);
    void Merge(const XmlElement& other);

    // Text. Parse refuses a text nested deeper than kMaxDepth open elements,
    // or whose elements' texts would together exceed kTextCopies times its
    // length: it returns false with the reason, and the element keeps its
    // name and text with no children and no attributes.
    static constexpr int kMaxDepth = 256;
    static constexpr int kTextCopies = 8;
    bool Parse(const QString& text, QString* error = nullptr);
    // Whether Parse would take the text, without building or copying
    // anything: for texts read elsewhere that must not be held if refused.
    static bool Check(QStringView text, QString* error = nullptr);
    // Check of a text given as its UTF-8 bytes, without decoding them: the
    // answer Check gives for the decoded text (for well-formed UTF-8).
    static bool CheckUtf8(QByteArrayView bytes, QString* error = nullptr);
    static QString TooDeepMessage();
    static QString TooLargeMessage();
    QString ToString() const;
    static void DecodeEntities(QString& text);
    static void DecodeAttributeEntities(QString& text);

private:
    friend class XmlArena;
    struct Blank {};
    // An element the reader stores in its arena, named as it is made.
    XmlElement(Blank, QString&& elementName) : name(std::move(elementName)), children(XmlChildren::Resident{}) {}
};
