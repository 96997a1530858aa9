#pragma once

#include <QUrl>

namespace HxWhiteboardRegistration {

// The whiteboard's QML types in their registration order, under the URI the
// engine passes (version 1.0).
void registerTypes(const char *uri);
// A QML file as a type; a relative URL is refused with a warning and
// registers nothing. Returns the type id, or -1.
int registerQmlFile(const QUrl &url, const char *uri, const char *name);
// The board's text font family is not installed here: it is drawn with the
// installed CJK font, so Chinese text has glyphs.
void substituteFonts();

} // namespace HxWhiteboardRegistration
