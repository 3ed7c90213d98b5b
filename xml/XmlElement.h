#pragma once
// The system's own small XML tree: name, text, attributes and children, a
// one-pass parser and a writer. Its reading and writing rules are part of the
// system's formats (server replies, stored settings, language files), so they
// are kept exactly, quirks included.
#include <QAnyStringView>
#include <QString>
#include <QStringView>
#include <memory>
#include <utility>
#include <vector>

class XmlElement;

// Ordered children, owned by value. Each child lives at a stable address, so a
// reference returned by Child() stays valid while more children are appended.
class XmlChildren {
public:
    XmlChildren() = default;
    ~XmlChildren();  // frees deep subtrees without recursing once per level
    XmlChildren(const XmlChildren& o);
    XmlChildren& operator=(const XmlChildren& o);
    XmlChildren(XmlChildren&&) noexcept = default;
    XmlChildren& operator=(XmlChildren&&) noexcept = default;

    int size() const { return int(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    XmlElement& operator[](int i) { return *m_items[size_t(i)]; }
    const XmlElement& operator[](int i) const { return *m_items[size_t(i)]; }

    template <class It, class T>
    struct Iter {
        It it;
        T& operator*() const { return **it; }
        T* operator->() const { return it->get(); }
        Iter& operator++()
        {
            ++it;
            return *this;
        }
        bool operator==(const Iter& o) const { return it == o.it; }
        bool operator!=(const Iter& o) const { return it != o.it; }
    };
    using iterator = Iter<std::vector<std::unique_ptr<XmlElement>>::iterator, XmlElement>;
    using const_iterator = Iter<std::vector<std::unique_ptr<XmlElement>>::const_iterator, const XmlElement>;
    iterator begin() { return {m_items.begin()}; }
    iterator end() { return {m_items.end()}; }
    const_iterator begin() const { return {m_items.begin()}; }
    const_iterator end() const { return {m_items.end()}; }

    XmlElement& append(XmlElement e);
    void removeAt(int i);
    void clear() { m_items.clear(); }
    void reserve(size_t n) { m_items.reserve(n); }
    void shrink() { m_items.shrink_to_fit(); }
    std::vector<std::unique_ptr<XmlElement>>& raw() { return m_items; }

private:
    std::vector<std::unique_ptr<XmlElement>> m_items;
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
    static QString TooDeepMessage();
    static QString TooLargeMessage();
    QString ToString() const;
    static void DecodeEntities(QString& text);
    static void DecodeAttributeEntities(QString& text);
};
