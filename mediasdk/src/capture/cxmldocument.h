#ifndef CXMLDOCUMENT_H
#define CXMLDOCUMENT_H

#include <string>
#include <vector>

// The SDK's small XML document: the whole text, a tree of element records
// that point into it, a parser that builds the tree (and reports the first
// fault of an ill-formed text) and a builder that inserts elements and
// attributes straight into the text, keeping its layout.
class CXmlDocument
{
public:
    // Node kinds the parser tells apart.
    enum NodeKind {
        NodeEndTag = 0,
        NodeStartTag = 1,
        NodeText = 2,
        NodeWhitespace = 4,
        NodeCdata = 8,
        NodeProcessingInstruction = 16,
        NodeComment = 32,
        NodeDoctype = 64,
        NodeError = -1,
        NodeEnd = -2
    };

    CXmlDocument();

    // Replaces the text, empties the result text and parses.
    void SetText(const std::string &text);
    const std::string &GetText() const { return m_text; }
    // The parse messages; empty for a well-formed text.
    const std::string &GetResult() const { return m_result; }
    bool IsWellFormed() const;

    // Adds an empty element after the current element (or as the last child
    // of the parent) and makes it the current element.
    bool AddElement(const std::string &name);
    // Makes the current element the parent, and its first child (if any)
    // the current element.
    bool IntoElement();
    // Sets an attribute of the current element; the value is escaped.
    bool SetAttribute(const std::string &name, const std::string &value);

    // "<", "&", ">", "'" and '"' as entities.
    static std::string Escape(const std::string &value);

private:
    struct Element
    {
        size_t start = 0;
        size_t length = 0;
        size_t startTagLength = 0;
        size_t endTagLength = 0;
        bool notEnded = false;
        int level = 0;
        int parent = 0;
        int firstChild = -1;
        int nextSibling = -1;
        int previousSibling = -1; // the first child's points to the last child
    };

    struct Node
    {
        int kind = NodeEnd;
        size_t start = 0;
        size_t length = 0;
        std::string name;
        bool emptyElement = false;
        std::string error;
    };

    void parse();
    Node readNode(size_t offset) const;
    int newElement(int parent);
    void appendChild(int parent, int child);
    void closeNotEnded(int element);
    void insertText(size_t at, const std::string &text);
    std::string nameOf(int element) const;

    std::string m_text;
    std::string m_result;
    std::vector<Element> m_elements; // 0 is the document
    bool m_illFormed = false;
    int m_parent = 0;
    int m_current = -1;
};

#endif // CXMLDOCUMENT_H
