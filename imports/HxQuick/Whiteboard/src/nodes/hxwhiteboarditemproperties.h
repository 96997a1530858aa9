#pragma once

#include "hxwhiteboardproperties.h"

// The settings of every drawing tool but text.
class HxWhiteboardItemProperties : public HxWhiteboardProperties
{
    Q_OBJECT

public:
    using HxWhiteboardProperties::HxWhiteboardProperties;
};
