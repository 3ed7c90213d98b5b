// Fuzz target of the XML element library: any text must parse (or be refused
// for its nesting, with Check saying the same), write and parse again without
// crashing, hanging or reading out of bounds, and every string the reader made
// must end in '\0'. When every name in the tree can be written back
// unambiguously, writing the re-read tree must give the same text.
#include "xml/XmlElement.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A name the reader gives back as it was written: a start tag's name ends at
// whitespace, '>' or '/'; an attribute name also at '=' and may not start
// with '/'.
bool writableName(const QString& name, bool attribute)
{
    if (name.isEmpty()) return false;
    if (attribute && name.front() == u'/') return false;
    for (QChar c : name) {
        if (c.isSpace() || c == u'>') return false;
        if (!attribute && c == u'/') return false;
        if (attribute && c == u'=') return false;
    }
    return true;
}

bool writable(const XmlElement& e)
{
    if (!writableName(e.name, false)) return false;
    for (const auto& a : e.attributes)
        if (!writableName(a.first, true)) return false;
    for (const XmlElement& c : e.children)
        if (!writable(c)) return false;
    return true;
}

// Every string the reader made ends in '\0', as every QString does.
void checkEnds(const XmlElement& root)
{
    std::vector<const XmlElement*> work{&root};
    auto ends = [](const QString& s) {
        if (!s.isNull() && s.utf16()[s.size()] != 0) std::abort();
    };
    while (!work.empty()) {
        const XmlElement* e = work.back();
        work.pop_back();
        ends(e->name);
        ends(e->text);
        for (const auto& a : e->attributes) {
            ends(a.first);
            ends(a.second);
        }
        for (const XmlElement& c : e->children) work.push_back(&c);
    }
}

void check(const QString& input)
{
    // Check must agree with Parse; a refused text leaves no children.
    XmlElement tree;
    QString parseError, checkError;
    const bool parsed = tree.Parse(input, &parseError);
    if (XmlElement::Check(input, &checkError) != parsed || checkError != parseError) std::abort();
    if (!parsed && (tree.ChildCount() != 0 || parseError.isEmpty())) std::abort();
    checkEnds(tree);
    const QString written = tree.ToString();
    // The written text drops the texts of elements with children, so its
    // copies can outgrow its own (smaller) size: only a re-read it takes is
    // compared.
    XmlElement again;
    if (again.Parse(written) && writable(tree) && again.ToString() != written) std::abort();

    // The tree operations walk what the parser built.
    XmlElement copy = again;
    copy.Merge(tree);
    tree.Merge(tree);
    if (tree.ChildCount() > 0) {
        tree.Value(tree.children[0].name);
        tree.Merge(tree.children[0]);
    }
    (void)copy.ToString();

    // What is taken out of a parsed tree (a text, a moved subtree) outlives
    // the tree, whose elements and texts are stored together.
    QString kept;
    XmlElement taken;
    {
        XmlElement parsed(input);
        if (parsed.ChildCount() > 0) {
            kept = parsed.children[0].text;
            taken = std::move(parsed.children[parsed.ChildCount() - 1]);
        }
    }
    if (kept.toUtf8().size() < 0) std::abort();
    (void)taken.ToString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As UTF-8, the way replies and stored files arrive.
    check(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));

    // As raw UTF-16 code units, so lone surrogates and every unit reach the
    // parser (copied: the input need not be aligned for QChar).
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    if (!units.isEmpty()) std::memcpy(units.data(), data, size_t(units.size()) * sizeof(QChar));
    check(units);
    return 0;
}
