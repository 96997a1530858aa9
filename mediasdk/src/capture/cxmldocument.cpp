/*
 * Keeps an XML text and, beside it, a table of element records that hold byte offsets into that
 * text and are linked as a tree by index. SetText replaces the text and rebuilds the table in
 * parse, which takes one token after another from readNode; edits change the text in place and
 * shift the offsets instead of parsing again. The position in m_parent and m_current decides where
 * AddElement inserts and which tag SetAttribute changes. Record 0 stands for the document itself,
 * so real elements start at index 1, and -1 means no element.
 */
#include "cxmldocument.h"

#include <cstdio>
#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return c == ':' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || u >= 128;
}

// Where a tag's name ends.
size_t nameEnd(const std::string &text, size_t from)
{
    while (from < text.size() && !std::strchr(" \t\n\r/>", text[from]))
        ++from;
    return from;
}

std::string format(const char *pattern, const std::string &a, size_t b)
{
    // Needs a pattern with one %s followed by one %d. The line is cut to 511 characters, so a very
    // long name can push the offset out of the message.
    char line[512];
    std::snprintf(line, sizeof line, pattern, a.c_str(), int(b));
    return line;
}

} // namespace

CXmlDocument::CXmlDocument()
{
    // Even an empty document needs record 0, which IsWellFormed and the editing methods index
    // without checking.
    parse();
}

void CXmlDocument::SetText(const std::string &text)
{
    m_text = text;
    m_result.clear();
    parse();
}

bool CXmlDocument::IsWellFormed() const
{
    if (m_illFormed)
        return false;
    const int root = m_elements[0].firstChild;
    return root >= 0 && m_elements[size_t(root)].nextSibling < 0;
}

std::string CXmlDocument::Escape(const std::string &value)
{
    std::string escaped;
    escaped.reserve(value.size());
    // Each input character is escaped once, so values are expected raw: an ampersand that already
    // starts an entity is escaped again.
    for (char c : value) {
        switch (c) {
        case '<':
            escaped += "&lt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Classifies the token at offset and measures it without changing the document; parse adds the
// length to reach the next token. At the end of the text the untouched node is returned, which
// ends the parse.
CXmlDocument::Node CXmlDocument::readNode(size_t offset) const
{
    Node node;
    node.start = offset;
    const std::string &t = m_text;
    const size_t size = t.size();
    if (offset >= size)
        return node;
    const auto unterminated = [&](const char *what) {
        node.kind = NodeError;
        // Takes the rest of the text, so nothing more is read after an unterminated token.
        node.length = size - offset;
        node.error = format("%s at offset %d unterminated", what, offset);
        return node;
    };
    const auto incorrect = [&](const char *what) {
        node.kind = NodeError;
        node.length = 1;
        node.error = format("Incorrect %s at offset %d", what, offset);
        return node;
    };
    const auto endingAt = [&](const char *marker, int kind, const char *what) {
        // The search starts behind the two opening characters, so in "<?>" the question mark
        // cannot serve for the closing marker as well.
        const size_t end = t.find(marker, offset + 2);
        if (end == std::string::npos)
            return unterminated(what);
        node.kind = kind;
        node.length = end + std::strlen(marker) - offset;
        return node;
    };

    if (t[offset] != '<') {
        size_t end = t.find('<', offset);
        if (end == std::string::npos)
            end = size;
        node.length = end - offset;
        node.kind = NodeWhitespace;
        for (size_t i = offset; i < end; ++i) {
            if (!isSpace(t[i])) {
                node.kind = NodeText;
                break;
            }
        }
        return node;
    }
    if (offset + 1 >= size)
        return unterminated("tag");
    const char next = t[offset + 1];
    if (next == '/') {
        const size_t nameStop = nameEnd(t, offset + 2);
        node.name = t.substr(offset + 2, nameStop - offset - 2);
        const size_t gt = t.find('>', nameStop);
        if (gt == std::string::npos)
            return unterminated("Element end tag");
        node.kind = NodeEndTag;
        node.length = gt + 1 - offset;
        return node;
    }
    if (isNameStart(next)) {
        const size_t nameStop = nameEnd(t, offset + 1);
        node.name = t.substr(offset + 1, nameStop - offset - 1);
        char quote = 0;
        size_t i = nameStop;
        for (; i < size; ++i) {
            if (quote) {
                if (t[i] == quote)
                    quote = 0;
            } else if (t[i] == '"' || t[i] == '\'') {
                quote = t[i];
            } else if (t[i] == '>') {
                break;
            }
        }
        if (i >= size)
            return unterminated("Element tag");
        node.kind = NodeStartTag;
        node.length = i + 1 - offset;
        if (t[i - 1] == '/') {
            // The slash marks an empty element only behind the name, a space or a quote. In "<a
            // b=c/>" it belongs to the unquoted value, so the element stays open.
            const size_t slash = i - 1;
            node.emptyElement
                = slash == nameStop || isSpace(t[slash - 1]) || t[slash - 1] == '"' || t[slash - 1] == '\'';
        }
        return node;
    }
    if (next == '?')
        return endingAt("?>", NodeProcessingInstruction, "Processing instruction");
    if (next != '!')
        return incorrect("tag name character");
    if (offset + 2 >= size)
        return unterminated("tag");
    const char third = t[offset + 2];
    if (third == '-') {
        if (offset + 3 >= size)
            return unterminated("tag");
        if (t[offset + 3] != '-')
            return incorrect("comment tag");
        const size_t end = t.find("-->", offset + 4);
        if (end == std::string::npos)
            return unterminated("Comment");
        node.kind = NodeComment;
        node.length = end + 3 - offset;
        return node;
    }
    if (third == '[') {
        if (offset + 3 >= size)
            return unterminated("tag");
        if (t[offset + 3] != 'C')
            return incorrect("tag");
        const size_t end = t.find("]]>", offset + 4);
        if (end == std::string::npos)
            return unterminated("CDATA Section");
        node.kind = NodeCdata;
        node.length = end + 3 - offset;
        return node;
    }
    if (third == 'D') {
        // Within the brackets of the internal subset a '>' does not end the doctype. Declarations
        // starting with "<!E", "<!A" or "<!N" are skipped up to their '>', so a ']' inside one
        // does not close the subset.
        bool subset = false;
        for (size_t i = offset + 3; i < size; ++i) {
            const char c = t[i];
            if (subset) {
                if (c == ']') {
                    subset = false;
                } else if (c == '<' && i + 2 < size && t[i + 1] == '!' && std::strchr("EAN", t[i + 2])) {
                    const size_t gt = t.find('>', i);
                    if (gt == std::string::npos)
                        break;
                    i = gt;
                }
            } else if (c == '[') {
                subset = true;
            } else if (c == '>') {
                node.kind = NodeDoctype;
                node.length = i + 1 - offset;
                return node;
            }
        }
        return unterminated("Doctype");
    }
    return incorrect("! tag");
}

int CXmlDocument::newElement(int parent)
{
    Element element;
    element.parent = parent;
    element.level = parent == 0 ? 1 : m_elements[size_t(parent)].level + 1;
    // push_back may move the records, so references into m_elements must be taken anew after this
    // call.
    m_elements.push_back(element);
    return int(m_elements.size() - 1);
}

// Appends in constant time: the first child's previousSibling holds the last child, while the
// nextSibling chain ends with -1. With children 3 and 5, adding 7 reads 5 from record 3, links 5
// to 7 and stores 7 in record 3. An only child points back to itself.
void CXmlDocument::appendChild(int parent, int child)
{
    Element &p = m_elements[size_t(parent)];
    Element &c = m_elements[size_t(child)];
    c.parent = parent;
    c.nextSibling = -1;
    if (p.firstChild < 0) {
        p.firstChild = child;
        c.previousSibling = child;
        return;
    }
    Element &first = m_elements[size_t(p.firstChild)];
    const int last = first.previousSibling;
    m_elements[size_t(last)].nextSibling = child;
    c.previousSibling = last;
    first.previousSibling = child;
}

// An element that never got its end tag holds only its start tag; what was
// inside it moves up to its parent.
void CXmlDocument::closeNotEnded(int element)
{
    Element &e = m_elements[size_t(element)];
    e.notEnded = true;
    e.length = e.startTagLength;
    // Collected first, because appendChild resets the nextSibling that the walk follows.
    std::vector<int> children;
    for (int child = e.firstChild; child >= 0; child = m_elements[size_t(child)].nextSibling)
        children.push_back(child);
    e.firstChild = -1;
    for (int child : children) {
        appendChild(e.parent, child);
        m_elements[size_t(child)].level = m_elements[size_t(element)].level;
    }
    m_illFormed = true;
}

std::string CXmlDocument::nameOf(int element) const
{
    const Element &e = m_elements[size_t(element)];
    return m_text.substr(e.start + 1, nameEnd(m_text, e.start + 1) - e.start - 1);
}

void CXmlDocument::parse()
{
    // A parse reports its own first fault; the text and the tree are new.
    m_elements.assign(1, Element());
    m_elements.reserve(m_text.size() / 64 + 8);
    m_illFormed = false;
    // The position is the top level with no current element, so an AddElement now appends at the
    // end of the text.
    m_parent = 0;
    m_current = -1;
    std::string message;
    const auto note = [&message](const std::string &text) {
        if (message.empty())
            message = text;
    };

    if (m_text.empty()) {
        note("Empty document");
    } else {
        std::vector<int> open;
        size_t offset = 0;
        for (;;) {
            const Node node = readNode(offset);
            if (node.kind == NodeEnd)
                break;
            offset = node.start + (node.length ? node.length : 1);
            if (node.kind == NodeError) {
                m_illFormed = true;
                note(node.error);
            } else if (node.kind == NodeStartTag) {
                const int element = newElement(open.empty() ? 0 : open.back());
                Element &e = m_elements[size_t(element)];
                e.start = node.start;
                e.length = e.startTagLength = node.length;
                appendChild(e.parent, element);
                if (!node.emptyElement)
                    open.push_back(element);
            } else if (node.kind == NodeEndTag) {
                // Searches outwards from the innermost open element. An end tag that matches none
                // is noted and skipped, leaving the open elements as they are.
                int match = int(open.size()) - 1;
                while (match >= 0 && nameOf(open[size_t(match)]) != node.name)
                    --match;
                if (match < 0) {
                    m_illFormed = true;
                    note(format("No start tag for end tag '%s' at offset %d", node.name, node.start));
                    continue;
                }
                if (match != int(open.size()) - 1) {
                    const int unclosed = open.back();
                    char line[512];
                    std::snprintf(line, sizeof line,
                                  "End tag '%s' at offset %d does not match start tag '%s' at offset %d",
                                  node.name.c_str(), int(node.start + 1), nameOf(unclosed).c_str(),
                                  int(m_elements[size_t(unclosed)].start));
                    note(line);
                }
                // Closed from the inside out, so moved children can move again. For
                // "<a><b><c></a>" c closes first, then b hands c up to a, which ends with the
                // children b and c.
                while (int(open.size()) - 1 > match) {
                    closeNotEnded(open.back());
                    open.pop_back();
                }
                Element &e = m_elements[size_t(open.back())];
                // With "<a>xy</a>" at offset 10 the end tag starts at 15 and is 4 long, which
                // gives 15 + 4 - 10 = 9.
                e.length = node.start + node.length - e.start;
                e.endTagLength = node.length;
                open.pop_back();
            }
        }
        if (!open.empty()) {
            const int innermost = open.back();
            note(format("Element '%s' at offset %d not ended", nameOf(innermost),
                        m_elements[size_t(innermost)].start));
            while (!open.empty()) {
                closeNotEnded(open.back());
                open.pop_back();
            }
        }
    }
    // The two messages about the root replace one noted before, while an empty text keeps its own.
    const int root = m_elements[0].firstChild;
    if (root < 0 && !m_text.empty())
        message = "No root element";
    else if (root >= 0 && m_elements[size_t(root)].nextSibling >= 0)
        message = "Root element has sibling";

    m_result = message;
}

// Replaces `removed` bytes at `at` by `inserted`, moving the records of all
// later elements and stretching those of the enclosing ones.
void CXmlDocument::insertText(size_t at, const std::string &inserted)
{
    m_text.insert(at, inserted);
    const size_t length = inserted.size();
    // A record starting at the insertion point moves, one ending there stays as it is, and one
    // around it grows: an element at 10 with length 9 moves for an insertion at 10, grows at 18
    // and is untouched at 19. The tag lengths are not adjusted here; callers that change a tag
    // must do it.
    for (size_t i = 1; i < m_elements.size(); ++i) {
        Element &e = m_elements[i];
        if (e.start >= at)
            e.start += length;
        else if (e.start + e.length > at)
            e.length += length;
    }
}

// Puts an empty element behind the current one or, when none is current, at the end of the
// parent's content, and makes it current. The text is edited first, then the record is linked into
// the same place in the tree.
bool CXmlDocument::AddElement(const std::string &name)
{
    const std::string tag = "<" + name + "/>";
    const int parent = m_parent;
    const int after = m_current;
    size_t at = 0;
    size_t start = 0;
    if (after >= 0) {
        const Element &current = m_elements[size_t(after)];
        at = current.start + current.length;
        size_t next = at;
        // Going past white space places the new tag directly in front of the next tag. If other
        // text follows, the white space belongs to it and the new tag goes right behind the
        // current element.
        while (next < m_text.size() && isSpace(m_text[next]))
            ++next;
        if (next >= m_text.size() || m_text[next] == '<')
            at = next;
        insertText(at, tag + "\r\n");
        start = at;
    } else if (parent > 0 && m_elements[size_t(parent)].endTagLength == 0) {
        // The empty parent is split: "<p/>" becomes "<p>\r\n<new/>\r\n</p>".
        const size_t slash = m_elements[size_t(parent)].start + m_elements[size_t(parent)].startTagLength - 2;
        const std::string parentName = nameOf(parent);
        m_text.erase(slash, 1);
        for (size_t i = 1; i < m_elements.size(); ++i) {
            Element &e = m_elements[i];
            if (e.start > slash)
                --e.start;
            else if (e.start + e.length > slash)
                --e.length;
        }
        // The '>' left at slash closes the inserted end tag, so the insertion stops before it. For
        // "<p/>" at 0, slash is 2 and the new element starts at 5, behind "<p>" and the line
        // break.
        insertText(slash, ">\r\n" + tag + "\r\n</" + parentName);
        Element &p = m_elements[size_t(parent)];
        p.startTagLength -= 1;
        p.endTagLength = parentName.size() + 3;
        start = slash + 3;
    } else if (parent > 0) {
        const Element &p = m_elements[size_t(parent)];
        at = p.start + p.length - p.endTagLength;
        insertText(at, "\r\n" + tag + "\r\n");
        start = at + 2;
    } else {
        at = m_text.size();
        insertText(at, tag + "\r\n");
        start = at;
    }

    // Made only now, since insertText would have shifted or stretched a record that was already in
    // the table.
    const int element = newElement(parent);
    Element &e = m_elements[size_t(element)];
    e.start = start;
    e.length = e.startTagLength = tag.size();
    if (after >= 0) {
        Element &previous = m_elements[size_t(after)];
        e.parent = previous.parent;
        e.nextSibling = previous.nextSibling;
        e.previousSibling = after;
        previous.nextSibling = element;
        // The first sibling's previousSibling names the last child, so it changes when the new
        // element goes to the end of the list.
        Element &first = m_elements[size_t(m_elements[size_t(e.parent)].firstChild)];
        if (e.nextSibling >= 0)
            m_elements[size_t(e.nextSibling)].previousSibling = element;
        else
            first.previousSibling = element;
    } else {
        appendChild(parent, element);
    }
    m_current = element;
    return true;
}

bool CXmlDocument::IntoElement()
{
    if (m_current < 0)
        return false;
    m_parent = m_current;
    // This is -1 for an element without children; the next AddElement then creates its first
    // child.
    m_current = m_elements[size_t(m_current)].firstChild;
    return true;
}

// Replaces the value of an existing attribute of the current element, or adds the attribute behind
// the others. Only the start tag is scanned, up to tagEnd, and names are compared exactly.
bool CXmlDocument::SetAttribute(const std::string &name, const std::string &value)
{
    if (m_current < 0)
        return false;
    const std::string valueText = "\"" + Escape(value) + "\"";
    Element &e = m_elements[size_t(m_current)];
    const size_t tagEnd = e.start + e.startTagLength;
    size_t i = nameEnd(m_text, e.start + 1);
    for (;;) {
        while (i < tagEnd && isSpace(m_text[i]))
            ++i;
        if (i >= tagEnd || std::strchr(">/?", m_text[i]))
            break;
        const size_t attributeStart = i;
        while (i < tagEnd && !isSpace(m_text[i]) && !std::strchr("=>/?", m_text[i]))
            ++i;
        const std::string attribute = m_text.substr(attributeStart, i - attributeStart);
        while (i < tagEnd && isSpace(m_text[i]))
            ++i;
        if (i < tagEnd && m_text[i] == '=')
            ++i;
        while (i < tagEnd && isSpace(m_text[i]))
            ++i;
        const size_t valueStart = i;
        if (i < tagEnd && (m_text[i] == '"' || m_text[i] == '\'')) {
            const size_t close = m_text.find(m_text[i], i + 1);
            i = close == std::string::npos || close >= tagEnd ? tagEnd - 1 : close + 1;
        } else {
            while (i < tagEnd && !isSpace(m_text[i]) && m_text[i] != '>')
                ++i;
        }
        if (attribute == name) {
            // The old value counts with its quotes. Replacing "1" by "abc" takes 3 bytes out and
            // puts 5 in, so the element, its start tag and the enclosing elements grow by 2.
            const size_t oldLength = i - valueStart;
            m_text.erase(valueStart, oldLength);
            for (size_t k = 1; k < m_elements.size(); ++k) {
                Element &other = m_elements[k];
                if (other.start > valueStart)
                    other.start -= oldLength;
                else if (other.start + other.length > valueStart)
                    other.length -= oldLength;
            }
            m_elements[size_t(m_current)].startTagLength -= oldLength;
            insertText(valueStart, valueText);
            m_elements[size_t(m_current)].startTagLength += valueText.size();
            return true;
        }
    }
    const std::string inserted = " " + name + "=" + valueText;
    // For "<a/>" i stands at the slash, which gives "<a b="1"/>". insertText extends the element
    // itself, but its start tag length has to follow by hand.
    insertText(i, inserted);
    m_elements[size_t(m_current)].startTagLength += inserted.size();
    return true;
}
