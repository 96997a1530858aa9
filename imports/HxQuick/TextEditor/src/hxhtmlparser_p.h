#pragma once

#include "hxhtmlparser.h"

#include <htmlcxx/html/ParserDom.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// htmlcxx's DOM parser with every node kept as a child of the unnamed root.
//
// Our readers only walk the tree in pre-order, and a tree that is only ever
// appended to lists its nodes in pre-order exactly as they were found, so the
// flat tree gives the same walk. What it avoids: the stock parser looks for
// the opening tag of each closing tag by climbing the open tags one by one
// (unmatched closing tags under deep nesting took minutes), and frees its tree
// recursively, one stack frame per level (deep nesting overflowed the stack).
// The open tags are counted by name instead, so a closing tag that the stock
// parser would not match becomes, as there, a node of its own.
class HxFlatHtmlDom : public htmlcxx::HTML::ParserDom
{
public:
    // Calls visit for each node but the root, in document order.
    void walk(const std::string &html, const std::function<void(htmlcxx::HTML::Node &)> &visit);

protected:
    void beginParsing() override;
    void foundTag(htmlcxx::HTML::Node node, bool isEnd) override;

private:
    std::vector<std::string> m_open;
    std::unordered_map<std::string, int> m_openCount;
};

class HxHtmlParserPrivate
{
    Q_DECLARE_PUBLIC(HxHtmlParser)

public:
    explicit HxHtmlParserPrivate(HxHtmlParser *q)
        : q_ptr(q)
    {
    }
    virtual ~HxHtmlParserPrivate() = default;

    HxHtmlParser *const q_ptr;
    QStringList imageList;
    QStringList values;
    QStringList types;
};
