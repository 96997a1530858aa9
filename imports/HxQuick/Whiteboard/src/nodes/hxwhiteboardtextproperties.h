#pragma once

#include "hxwhiteboardproperties.h"

// The text tool's settings; its width is the font pixel size.
class HxWhiteboardTextProperties : public HxWhiteboardProperties
{
    Q_OBJECT

public:
    using HxWhiteboardProperties::HxWhiteboardProperties;
};
