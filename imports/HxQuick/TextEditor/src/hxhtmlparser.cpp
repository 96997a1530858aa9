/*
 * Turns HTML into flat lists of elements, either for pasting or as the JSON body of a message.
 * Both readers pass their text to HxFlatHtmlDom::walk and sort the nodes it visits into texts and
 * pictures; other tags are dropped. The private object keeps the results until the next call of
 * the same reader. Pasting fills types and values, which belong together by index, while the JSON
 * reader fills only the image list.
 */
#include "hxhtmlparser.h"
#include "hxhtmlparser_p.h"

#include "hxtexteditorglobal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHtmlParser, "Hx.TextEditor.HtmlParser")

using htmlcxx::HTML::Node;

void HxFlatHtmlDom::walk(const std::string &html, const std::function<void(Node &)> &visit)
{
    parseTree(html);
    tree<Node>::sibling_iterator root = mHtmlTree.begin();
    if (root == mHtmlTree.end())
        return;
    // The visitor gets the node in the tree by reference and may change it, as parse does before
    // reading attributes.
    for (tree<Node>::sibling_iterator it = mHtmlTree.begin(root); it != mHtmlTree.end(root); ++it)
        visit(*it);
}

void HxFlatHtmlDom::beginParsing()
{
    // The open tags of an earlier walk must not match closing tags of this one.
    m_open.clear();
    m_openCount.clear();
    ParserDom::beginParsing();
}

void HxFlatHtmlDom::foundTag(Node node, bool isEnd)
{
    // Names are compared in lower case, so a closing "b" matches an opening "B".
    std::string name = node.tagName();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(::tolower(c)); });
    if (!isEnd) {
        // mCurrentState is not moved to the new node, which keeps it at the root and the tree
        // flat.
        mHtmlTree.append_child(mCurrentState, node);
        m_open.push_back(name);
        ++m_openCount[name];
        return;
    }
    auto open = m_openCount.find(name);
    // A count above zero proves that the name is in m_open, so the loop ends before the stack is
    // empty. With "div" and then "b" open, a closing "div" pops both; a later closing "b" finds a
    // count of 0.
    if (open != m_openCount.end() && open->second > 0) {
        // Closes the innermost open tag of that name and all opened after it.
        for (;;) {
            const std::string top = m_open.back();
            m_open.pop_back();
            --m_openCount[top];
            if (top == name)
                break;
        }
        return;
    }
    // Marked as a comment, the stray closing tag is not taken for text by isTextNode.
    node.isTag(false);
    node.isComment(true);
    mHtmlTree.append_child(mCurrentState, node);
}

namespace {

QString nodeText(const Node &node)
{
    return QString::fromStdString(node.text());
}

bool isImgTag(const Node &node)
{
    const std::string &name = node.tagName();
    return name.size() == 3 && ::tolower(name[0]) == 'i' && ::tolower(name[1]) == 'm'
        && ::tolower(name[2]) == 'g';
}

bool isTextNode(const Node &node)
{
    return !node.isTag() && !node.isComment();
}

QString attribute(const Node &node, const char *name)
{
    return QString::fromStdString(node.attribute(name).second);
}

// The start marker, the end marker.
QString cutFragment(QString html)
{
    // The marker occurs with and without a space before its end; the spaced form is tried first.
    const QString start = html.contains(QLatin1String("<!--StartFragment -->"))
        ? QStringLiteral("<!--StartFragment -->")
        : QStringLiteral("<!--StartFragment-->");
    const QString end = QStringLiteral("<!--EndFragment-->");
    // Without a marker there is nothing to cut at that side: the whole text is
    // the fragment.
    const int startAt = html.indexOf(start);
    if (startAt >= 0)
        html.remove(html.left(startAt + start.size()));
    else
        qCDebug(lcHtmlParser) << "clipboard HTML without a start marker";
    // Searched only after the head is cut, so the position fits the shortened text. "a", start
    // marker, "b", end marker, "c" leaves "b".
    const int endAt = html.indexOf(end);
    if (endAt >= 0)
        html.remove(html.mid(endAt));
    else
        qCDebug(lcHtmlParser) << "clipboard HTML without an end marker";
    return html;
}

QJsonObject element(const QString &type, const QString &data)
{
    return QJsonObject {{QStringLiteral("data"), data}, {QStringLiteral("type"), type}};
}

} // namespace

HxHtmlParser::HxHtmlParser(QObject *parent)
    : HxHtmlParser(*new HxHtmlParserPrivate(this), parent)
{
}

// Takes ownership of dd through the scoped pointer.
HxHtmlParser::HxHtmlParser(HxHtmlParserPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
}

// Defined here because the scoped pointer needs the complete private class to delete it.
HxHtmlParser::~HxHtmlParser() = default;

void HxHtmlParser::parse(const QString &html)
{
    Q_D(HxHtmlParser);
    d->types.clear();
    d->values.clear();
    HxFlatHtmlDom dom;
    dom.walk(cutFragment(html).toStdString(), [d](Node &node) {
        if (isImgTag(node)) {
            std::string text = node.text();
            // A tag may be broken over several lines. The changed text is written back first
            // because parseAttributes reads it from the node.
            std::replace(text.begin(), text.end(), '\n', ' ');
            node.text(text);
            node.parseAttributes();
            d->types << QStringLiteral("image");
            // A picture without a source still adds an empty value, which keeps both lists at one
            // length.
            d->values << attribute(node, "src").replace(QLatin1Char('\\'), QLatin1Char('/'));
        } else if (isTextNode(node)) {
            d->types << QStringLiteral("text");
            d->values << nodeText(node);
        }
    });
}

QString HxHtmlParser::htmlToJson(const QString &html)
{
    Q_D(HxHtmlParser);
    d->imageList.clear();
    QString body = html;
    body.remove(kRichTextHead);
    body.remove(kRichTextTail);
    const QString base = chatPicturesBaseUrl();
    QString folder;
    QJsonArray array;
    HxFlatHtmlDom dom;
    dom.walk(body.toStdString(), [&](Node &node) {
        if (isTextNode(node)) {
            array.append(element(QStringLiteral("text"), nodeText(node)));
            return;
        }
        if (!isImgTag(node))
            return;
        node.parseAttributes();
        // Backslashes become slashes so that the last section is the file name:
        // "C:\pics\a_small.png" gives "a_small.png".
        const QString source = attribute(node, "src").replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The editor writes its own pictures as file URLs.
        const QString name = source.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
            ? QUrl(source).fileName()
            : source.section(QLatin1Char('/'), -1);
        // The kind is told by the file name alone: the folder above it may
        // hold any word.
        if (name.contains(QLatin1String("face_"))) {
            // The face test comes first: a name with "face_" is a face even if it also holds
            // "_small". Without either mark it is a mention, whose data is made from the name
            // without ".png".
            array.append(element(QStringLiteral("face"), name));
        } else if (!name.contains(QLatin1String("_small"))) {
            array.append(
                element(QStringLiteral("@"), mentionData(QString(name).remove(QStringLiteral(".png")))));
        } else {
            // The data is address, width and height joined by commas, so a picture shown at 230 x
            // 125 ends in ",230,125".
            array.append(element(QStringLiteral("image"),
                                 base + QLatin1Char('/') + name + QLatin1Char(',') + attribute(node, "width")
                                     + QLatin1Char(',') + attribute(node, "height")));
            // The folder is asked for once, and only if the body has a picture.
            if (folder.isEmpty())
                folder = picturesPath();
            d->imageList << folder + QLatin1Char('/') + name;
        }
    });
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QStringList HxHtmlParser::types() const
{
    return d_func()->types;
}

QStringList HxHtmlParser::values() const
{
    return d_func()->values;
}

QStringList HxHtmlParser::imageList() const
{
    return d_func()->imageList;
}
